// Helpers the reporters' panels and the device dialogs share: the library's
// translation, a named control made in one call, "1"/"0" settings values,
// the per-state switch settings and the four-part status bar of the panels
// that send something.
#pragma once

#include "Controls.h"
#include "Gettext.h"
#include "OutputGeneric.h"

#include <initializer_list>

class ConfigIOT;
class TCheckBox;
class TStatusBar;
class TStringList;

// In a namespace of its own: other libraries have helpers of the same names.
namespace OutputUi {

// A text translated in the library's domain.
inline UnicodeString Tr(const char* text) {
    return dgettext(OutputTextDomain, text);
}

// "1" or "0", as the settings lines keep flags.
inline UnicodeString Flag(bool b) {
    return b ? "1" : "0";
}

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

// Fills the rectangle with the brush colour and draws the text in the bar's
// font name and height, centred, or at the left edge when it does not fit.
void DrawStatusPanel(TStatusBar* bar, const TRect& rect, const StatusLookT& look);

} // namespace OutputUi
