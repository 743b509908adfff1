// Settings of the display stand-in that let a person watch a headless
// run, read from the environment when the application's message loop starts:
//
// - PX_SCREEN_DIR: once per second every visible form is drawn to a PNG in
//   that directory, named after its caption cleaned to a safe file name; a
//   form keeps its name for the run, and two forms never share one. A form
//   whose drawing fails is said once on standard error and skipped; the
//   others are drawn.
// - PX_EXIT_AFTER: seconds (a number above 0) after which the application's
//   OnExitAfter runs, or, without one, its main form is closed.
// - PX_CLICK: "form name.control name" (component names): that control is
//   clicked once, the first time it is showing and enabled; never when it
//   never is.
// - PX_SCREEN_PAGES: picture names (as PX_SCREEN_DIR names them, without
//   ".png"), separated by commas: those forms are also drawn with each other
//   page of their page control shown, to "<name>-<page caption>.png"; the
//   page a user chose is shown again at once (code sets pages without the
//   page control's change events).
//
// All run as timers of the message loop, so a manual clock drives them.
#pragma once

#include "Controls.h"

#include <map>
#include <memory>
#include <set>

class TWindowTimer;

// The caption as a file name: letters, digits, "-", "_" and "." are kept,
// every other run of characters becomes one "_", leading and trailing "_" and
// "." go, at most 64 characters; "window" when nothing is left.
UnicodeString SafeScreenFileName(const UnicodeString& caption);

class TScreenWatch {
public:
    // Reads the settings; with none, nothing runs.
    TScreenWatch();
    ~TScreenWatch();
    TScreenWatch(const TScreenWatch&) = delete;
    TScreenWatch& operator=(const TScreenWatch&) = delete;

    // Draws every visible form now; the number of files written.
    int DrawForms();
    UnicodeString ScreenDir() const { return screenDir_; }
    // 0 when no exit is due.
    unsigned ExitAfterMs() const { return exitAfterMs_; }
    // Clicks the control of PX_CLICK when it is showing and enabled and was
    // not clicked yet; whether it clicked now.
    bool TryClick();
    bool Clicked() const { return clicked_; }

private:
    UnicodeString NameFor(TForm* form);
    // The pictures of the form's other pages; how many were written.
    int DrawPages(TForm* form, const UnicodeString& name);

    UnicodeString screenDir_;
    unsigned exitAfterMs_ = 0;
    std::unique_ptr<TWindowTimer> drawTimer_;
    std::unique_ptr<TWindowTimer> exitTimer_;
    UnicodeString clickForm_;
    UnicodeString clickControl_;
    bool clicked_ = false;
    std::unique_ptr<TWindowTimer> clickTimer_;
    std::map<const TForm*, UnicodeString> names_;
    std::set<UnicodeString> used_;
    std::set<UnicodeString> pageForms_;
    // Forms whose last drawing failed, said once.
    std::set<const TForm*> failed_;
};
