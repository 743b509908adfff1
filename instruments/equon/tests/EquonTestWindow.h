// Driving a balancing window's plane frames as the user does.
#pragma once

#include "EquonChannel.h"
#include "TForm_Equon.h"
#include "TFrame_Rotor.h"
#include "TFrame_Tolerance.h"
#include "Vr.h"

namespace equontest {

// The user types into an edit and leaves it.
inline void Type(VrNumEdit* e, const char* text) {
    e->UserEnter();
    e->UserTypes(text);
    e->UserExit();
}

// The plane's rotor frame set to n fixed positions, the first at start (in
// the angle row's display unit), and switched to fixed positions.
inline void UseFixedPositions(EquonChannel& channel, const char* n, const char* start) {
    TFrame_Rotor* rotor = channel.Frame_Rotor;
    Type(rotor->VrNumEdit_NumFixed, n);
    Type(rotor->VrNumEdit_FixedStartPos, start);
    rotor->RadioButton_FixedPositions->SetChecked(true);
}

// The unbalance aim, with the tolerance frames showing its unit (the
// frames take the aim the window was made with).
inline void UseUnbalanceAim(TForm_Equon& window) {
    window.MainParams.BalanceAim = 1;
    for (auto& channel : window.Channels)
        channel->Frame_Tolerance->ApplyBalanceAim();
}

// A control's left top corner in the coordinates of its form.
inline TPoint OriginInForm(const TControl* control) {
    TPoint p{0, 0};
    for (const TControl* c = control; c != nullptr && c->Parent() != nullptr; c = c->Parent()) {
        p.X += c->Left();
        p.Y += c->Top();
    }
    return p;
}

} // namespace equontest
