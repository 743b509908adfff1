// Helpers the reporters' panels and the device dialogs share: the library's
// translation, the messages to the owner window, a named control made in one
// call, "1"/"0" settings values, the per-state switch settings and the
// four-part status bar of the panels that send something.
#pragma once

#include "Controls.h"
#include "Gettext.h"
#include "OutputGeneric.h"

#include <functional>
#include <initializer_list>

class ConfigIOT;
class TButton;
class TCheckBox;
class TStatusBar;
class TStringList;

// In a namespace of its own: other libraries have helpers of the same names.
namespace OutputUi {

// A text translated in the library's domain.
inline UnicodeString Tr(const char* text) {
    return dgettext(OutputTextDomain, text);
}

// A line of the library in the process log (source Master; level 0 INFO,
// 1 WARN, 2 ERR).
void LogMessage(int level, const UnicodeString& text);

// "1" or "0", as the settings lines keep flags.
inline UnicodeString Flag(bool b) {
    return b ? "1" : "0";
}

// WM_USER+1 with the request and its argument to the window (the owner or
// manager), when there is one.
void SendRequest(TComponent* window, WPARAM request, LPARAM argument);

// How the device and settings dialogs close: the owner window is enabled
// again and told (request 2, the dialog) that the dialog goes, which then
// frees itself.
void CloseDialog(TForm* dialog, TCloseAction& action);

// The connect button of the device dialogs: while connected a small
// reconnect button that uncovers the connection label, else the whole width
// with the caption.
void ShowConnectButton(TButton* button, bool connected, const UnicodeString& caption);

// A control owned by owner, placed in parent; the caption only when given
// (a label then takes the size of its text).
template <class C>
C* Make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
        int height, const char* caption = nullptr) {
    auto* c = new C(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    if (caption != nullptr)
        c->SetCaption(caption);
    return c;
}

// The "SwitchAtState_" settings of the panels that switch an output: 1 or 0
// for the box of each state (0 OK, 1 warning, 2 alarm), unticked by default.
void AddSwitchStates(TStringList* lines, TCheckBox* const (&boxes)[3]);
void ReadSwitchStates(ConfigIOT& config, TCheckBox* const (&boxes)[3]);

// What a panel of the status bar shows.
struct StatusLookT {
    UnicodeString text;
    TColor brush = clBtnFace;
    TColor colour = clBlack;
};

// The state behind the status bar: panel 0 on or off, 1 the kind's own text
// (or "Störung!" in red while not valid), 2 the sent and 3 the error count;
// the texts are black while switched on, else in the off colour.
struct CounterStatusT {
    bool switchedOn = false;
    bool valid = false;
    UnicodeString detail;
    int sent = 0;
    int errors = 0;
    TColor offColour = clGrayText;
};

StatusLookT CounterStatusLook(const CounterStatusT& status, int index);

// "Zuletzt gesendet: " and "--" (nothing yet, last < 0), "Aus" (0) or "An".
UnicodeString LastSentText(int last);

// Owner-drawn panels of the given widths, with the texts they start with
// (none when no texts are given).
void AddStatusPanels(TStatusBar* bar, std::initializer_list<int> widths,
                     std::initializer_list<const char*> texts = {});

// Puts each panel's text on the panel (where tests and readers see it) and
// repaints the bar.
void ShowStatusTexts(TStatusBar* bar, const std::function<StatusLookT(int)>& look);

// Fills the rectangle with the brush colour and draws the text in the bar's
// font name and height, centred, or at the left edge when it does not fit.
void DrawStatusPanel(TStatusBar* bar, const TRect& rect, const StatusLookT& look);

} // namespace OutputUi
