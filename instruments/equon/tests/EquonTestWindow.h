// Driving a balancing window's plane frames as the user does.
#pragma once

#include "EquonChannel.h"
#include "RunManager.h"
#include "Runs.h"
#include "ListCtrls.h"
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

// A window after Init holds the job it starts with: a pending speed check,
// then the initial run. Tests that build a job by hand leave the speed
// check out (discarded, without the workflow's follow-ups) and take the
// initial run as theirs; null when the job has moved on.
inline InitialBalanceRunT* StartJobsInitialRun(TForm_Equon& window) {
    TFrame_RunManager& manager = *window.Frame_RunManager;
    if (RunT* check = manager.SpeedCheckRun.get())
        check->State = ProcedureItemStateT::Discarded;
    if (manager.Runs.size() != 1)
        return nullptr;
    return dynamic_cast<InitialBalanceRunT*>(manager.Runs.front().get());
}

// The planes measure acceleration, the quantity the sensors deliver.
inline void MeasureAcceleration(TForm_Equon& window) {
    window.ComboBox_VibQuantity->SetItemIndex(0);
    window.ComboBox_VibQuantityChange(window.ComboBox_VibQuantity);
}

} // namespace equontest
