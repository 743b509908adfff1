// The screen's size on the desktop: while the forms show there, Screen
// tells the size of the display they show on and the part of it that the
// desktop leaves to windows, so that forms placed by the screen's size
// (centred, at its bottom edge, kept inside it) land on it. Headless, and
// again after the desktop stops, Screen keeps the size it had.
#include "Controls.h"

#include <SDL.h>

#include <optional>

namespace {

struct SavedScreenT {
    int width = 0;
    int height = 0;
    TRect workArea;
};
std::optional<SavedScreenT> g_saved;

} // namespace

void DesktopScreenStart() {
    if (!Screen)
        return;
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return;
    SDL_Rect usable = bounds;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = bounds;
    if (!g_saved)
        g_saved = SavedScreenT{Screen->Width(), Screen->Height(), Screen->WorkAreaRect()};
    Screen->SetSize(bounds.x + bounds.w, bounds.y + bounds.h);
    Screen->SetWorkArea(TRect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h});
}

void DesktopScreenStop() {
    if (!g_saved || !Screen)
        return;
    Screen->SetSize(g_saved->width, g_saved->height);
    Screen->SetWorkArea(g_saved->workArea);
    g_saved.reset();
}
