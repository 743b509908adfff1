// One plane of a balancing window, for driving its rotor, test mass and
// tolerance frames as the user and the channel drive them.
#pragma once

#include "EquonChannel.h"
#include "EquonTestWindow.h"
#include "TForm_Equon.h"
#include "TFrame_Cal.h"
#include "TFrame_Rotor.h"
#include "TFrame_Tolerance.h"

namespace rotorsetup {

constexpr double kPi = 3.14159265358979323846;

// The plane's frames of a window of its own; fixed positions numbered from
// firstNumber, the unbalance aim.
struct Plane {
    explicit Plane(int plane = 0, int firstNumber = 1) {
        window.MainParams.FixPosStartIndex = firstNumber;
        window.MainParams.BalanceAim = 1;
        ch = window.Channels[plane].get();
        rotor = ch->Frame_Rotor;
        cal = ch->Frame_CalPreset;
        tolerance = ch->Frame_Tolerance;
        // The number of the first position holds from the start.
        rotor->SetChannel(ch);
        cal->Setup(ch);
        rotor->UnitsChanged();
        cal->UnitsChanged();
        tolerance->ApplyBalanceAim();
        tolerance->UnitsChanged();
    }

    BalanceQuantityT& row(int r) { return *window.Frame_Unit.FindQuantity(r); }
    static void Type(VrNumEdit* e, const char* text) { equontest::Type(e, text); }

    TForm_Equon window;
    EquonChannel* ch = nullptr;
    TFrame_Rotor* rotor = nullptr;
    TFrame_Cal* cal = nullptr;
    TFrame_Tolerance* tolerance = nullptr;
};

} // namespace rotorsetup
