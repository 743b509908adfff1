// Helpers for the human and ship vibration windows on the shared rig:
//
//   ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));  // 8000 samples/s, 8 cycles/s
//   mode_rig::AssignAll(rig);                            // inputs 0..2 on X, Y, Z
//   mode_rig::Choose(rig, 79);                           // mode by catalogue id
#pragma once

#include "PellamMultiRig.h"
#include "Pellam20283Form.h"
#include "Pellam2631Form.h"
#include "Pellam5349Form.h"
#include "Pellam6954Form.h"

#include <string>

namespace mode_rig {

template <class Window> using ModeRig = pellam_multi_rig::PellamMultiRig<Window>;

// Three inputs at 8000 samples/s and 8 acquisition cycles per second.
inline pellam_multi_rig::RigOptions ModeRigOptions(unsigned type) {
    pellam_multi_rig::RigOptions options;
    options.type = type;
    options.inputs = 3;
    options.sampleRate = 8000.0;
    options.frameRate = 8.0;
    return options;
}

// Axis a takes input `input` (-1: none) and is ticked.
template <class Rig> void Assign(Rig& rig, int axis, int input) {
    const std::string digit = std::to_string(axis);
    const std::string id = input < 0 ? std::string() : rig.InputID(input).ToUtf8();
    rig.Apply({"Input " + digit + "=" + id, "Active " + digit + "=1"});
}

// Inputs 0, 1, 2 on X, Y, Z.
template <class Rig> void AssignAll(Rig& rig) {
    for (int a = 0; a < 3; ++a)
        Assign(rig, a, a);
}

// The catalogue mode chosen in the tree and applied, with a planned duration.
template <class Rig> void Choose(Rig& rig, int modeId, const std::string& duration = "00:00:05") {
    rig.Apply({"MeasurementType=" + std::to_string(modeId), "Duration=" + duration,
               "DurationInfinite=0"});
    rig.form->ChooseMeasurement();
}

// A timed run of `mode` ready to switch on: results stored in `folder`,
// inputs 0, 1, 2 on X, Y, Z and the planned duration set.
template <class Rig>
void ReadyTimedRun(Rig& rig, const UnicodeString& folder, MeasurementModeT& mode,
                   const char* duration) {
    rig.form->storageFolder = folder + "/";
    AssignAll(rig);
    rig.form->MaskEdit_Duration->SetText(duration);
    pellam_multi_rig::ReadyToStart(rig.form, &mode);
}

} // namespace mode_rig
