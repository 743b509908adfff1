// The native window behind an SDL window. Kept apart from Desktop.cpp: the
// X11 headers that SDL_syswm.h brings define names (Screen) that the forms'
// unit defines too.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

std::uint64_t DesktopNativeWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return static_cast<std::uint64_t>(info.info.x11.window);
#endif
    return 0;
}
