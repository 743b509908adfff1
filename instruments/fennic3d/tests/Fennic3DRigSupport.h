// An analyzer window with 3D views on a scripted device, driven the way the
// manager drives it: created through the window's constructor, then the
// creation commands (410, 112, 114, 110, 102, 107, 106, 109, 111, the settings
// passes of command 101, 100, 104, 105), 400 to switch on, per acquisition
// cycle the inputs' acquisition pass followed by 407, and 401 to switch off.
#pragma once

#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "InstrumentRig.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstddef>
#include <cstdint>

namespace fennic3d_rig {

using instrument_rig::RigDevice;
using instrument_rig::Tones;
using instrument_rig::ToneT;

struct RigOptions {
    unsigned type = 450;
    int inputs = 4;
    double sampleRate = 2048.0;
    // Acquisition frames per second (both rates of command 105).
    double frameRate = 8.0;
    std::uint8_t filterOrder = 4;
    // Microphones in place of accelerometers (the acoustics mode needs them).
    bool microphones = false;
    // Size of the manager's export area for command 109 (0: none sent).
    std::size_t exportArea = 0;
};

class Fennic3DRig : public instrument_rig::InstrumentRigT<TForm_Fennic3D, RigOptions> {
public:
    using InstrumentRigT::InstrumentRigT;

    Fennic3DChannel* Channel() const { return form->Channel(); }
    const RigOptions& Options() const { return GetOptions(); }

    // Numeric commands of the base window.
    int Command(int code, void* arg = nullptr) { return form->VirtF(code, arg); }
    int SwitchOn() { return Command(400); }
    int SwitchOff() { return Command(401); }
};

// Chooses an analysis mode as the user does, through the mode list.
inline void ChooseMode(TForm_Fennic3D* form, int mode) {
    const int index = form->cxComboBox_Mode->Items()->IndexOfValue(mode);
    ASSERT_GE(index, 0) << "mode " << mode << " not offered";
    form->cxComboBox_Mode->UserSelect(index);
}

} // namespace fennic3d_rig
