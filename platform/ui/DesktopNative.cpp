// The native window behind an SDL window, the watch on the X server's
// connection and the tests' marker through the server. Kept apart from
// Desktop.cpp: the X11 headers that SDL_syswm.h brings define names
// (Screen) that the forms' unit defines too.
#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>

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

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

void (*g_connectionLost)() = nullptr;

// Xlib's own handler would print several lines; the desktop says one.
int QuietIOError(Display*) {
    return 0;
}

// Runs in place of Xlib's exit: the program goes on without the display.
void ConnectionLost(Display*, void*) {
    if (g_connectionLost)
        g_connectionLost();
}

// Xlib's own handler ends the process on any request the server refuses,
// such as SDL waking the loop through a window that the main thread has
// just closed. Such a refusal costs one request, not the measurement: it is
// said, the first few times, and the program goes on.
int RefusedRequest(Display*, XErrorEvent* error) {
    static std::atomic<int> said{0};
    if (said.fetch_add(1) < 5)
        std::fprintf(stderr,
                     "Die Anzeige hat eine Anfrage abgelehnt (Anfrage %d, Fehler %d); das "
                     "Programm läuft weiter.\n",
                     static_cast<int>(error->request_code), static_cast<int>(error->error_code));
    return 0;
}

} // namespace
#endif

// Asks the X library that SDL opened (libX11 of Debian 12 and later) to
// call lost, and return, when the connection of the window's display
// breaks, and to go on after a refused request, instead of ending the
// process. False where it cannot (another
// window system, an older libX11).
bool DesktopWatchConnection(SDL_Window* window, void (*lost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return false;
    // SDL loads libX11 itself; only the library already there is asked.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11)
        return false;
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    using SetExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    auto setHandler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"));
    auto setExitHandler = reinterpret_cast<SetExitHandler>(dlsym(x11, "XSetIOErrorExitHandler"));
    auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
    // The library stays loaded while SDL holds it; this reference goes.
    dlclose(x11);
    if (setErrorHandler)
        setErrorHandler(RefusedRequest);
    if (!setHandler || !setExitHandler)
        return false;
    g_connectionLost = lost;
    setHandler(QuietIOError);
    setExitHandler(info.info.x11.display, ConnectionLost, nullptr);
    return true;
#else
    (void)window;
    (void)lost;
    return false;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The marker's message type, on the connection that sent the last marker.
Atom g_markerType = None;

} // namespace
#endif

// Sends the window's own connection a client message with the number
// through the X server (to the client that made the window: the program);
// false where it cannot.
bool DesktopSendMarker(SDL_Window* window, std::uint64_t number) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return false;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11)
        return false;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using SendEvent = Status (*)(Display*, Window, Bool, long, XEvent*);
    using Flush = int (*)(Display*);
    auto internAtom = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    auto sendEvent = reinterpret_cast<SendEvent>(dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
    dlclose(x11);
    if (!internAtom || !sendEvent || !flush)
        return false;
    Display* display = info.info.x11.display;
    g_markerType = internAtom(display, "_PX_DESKTOP_MARKER", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = g_markerType;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(number);
    if (!sendEvent(display, info.info.x11.window, False, NoEventMask, &event))
        return false;
    flush(display);
    return true;
#else
    (void)window;
    (void)number;
    return false;
#endif
}

// The number of the marker that the window system's event is, 0 when it is
// none.
std::uint64_t DesktopMarkerNumber(const SDL_SysWMmsg* msg) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (msg->subsystem != SDL_SYSWM_X11 || g_markerType == None)
        return 0;
    const XEvent& e = msg->msg.x11.event;
    if (e.type != ClientMessage || e.xclient.message_type != g_markerType ||
        e.xclient.format != 32 || e.xclient.data.l[0] <= 0)
        return 0;
    return static_cast<std::uint64_t>(e.xclient.data.l[0]);
#else
    (void)msg;
    return 0;
#endif
}
