// The forms on a desktop: every shown form is one top-level window (SDL2,
// X11 or Wayland) whose pixels come from TForm::PaintTo, driven by the
// mouse and the keyboard. Without a desktop the forms stay headless as
// before.
//
// Mode: the desktop when DISPLAY or WAYLAND_DISPLAY is set and PX_SCREEN_DIR
// is not; PX_HEADLESS=1 forces headless. A display that cannot be opened is
// said once on standard error and the program runs headless. When the
// display's connection breaks while the program runs (the X server gone),
// that is said once too: the windows go, and the forms and the message loop
// go on headless until the program ends. A window whose drawing fails keeps
// its last picture; that is said once on standard error (again only after
// it drew in between), and the other windows go on.
//
// Linking this unit makes TApplication::Run choose the mode when it starts.
#pragma once

#include "Controls.h"

#include <cstdint>
#include <memory>

enum class TDisplayMode { Headless, Desktop };

// The mode the environment asks for (each value nullptr when unset).
TDisplayMode ChooseDisplayMode(const char* display, const char* waylandDisplay,
                               const char* screenDir, const char* headless);
// The same from the process environment.
TDisplayMode DisplayModeFromEnvironment();

class TDesktop {
public:
    // Opens the display when the environment asks for the desktop; true
    // when the forms now show on it. Forms already visible get their
    // windows. A second call while running changes nothing.
    static bool Start();
    // Closes every window and the display; the forms stay as they are.
    static void Stop();
    // False after Stop and after a lost display (Start then stays false).
    static bool Running();

    // The native window of a shown form (the X11 window id), 0 when it has
    // none.
    static std::uint64_t WindowId(const TForm* form);
    // How often the form's window was drawn.
    static int DrawCount(const TForm* form);
    // Draws the form's window now, as a pass of the loop does for a dirty
    // form; false when the form has no window.
    static bool DrawNow(TForm* form);

    // The open menu or dropped-down list: level 0 is the first, each
    // sub-menu one more. The native window (0 when the level is not open)
    // and its screen rectangle.
    static std::uint64_t PopupWindowId(int level = 0);
    static TRect PopupBounds(int level = 0);

    // For the tests that drive the windows from outside: a marker sent
    // through the display's server to the program itself, which the server
    // delivers behind every event it had for the program by then. Its
    // number, 0 where it cannot be sent (no window, not X11); MarkerHandled
    // holds once the message loop has come to it.
    static std::uint64_t SendMarker();
    static bool MarkerHandled(std::uint64_t marker);
};
