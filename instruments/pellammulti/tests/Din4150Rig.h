// Helpers for the building-vibration window on the shared rig:
//
//   din4150_rig::Rig rig(din4150_rig::Options(131));   // 8000 samples/s, 8 cycles/s
//   mode_rig::AssignAll(rig);                          // inputs 0..2 on X, Y, Z
//   mode_rig::Choose(rig, 71);                         // mode by catalogue id
#pragma once

#include "ModeWindowRig.h"
#include "Pellam4150Form.h"

namespace din4150_rig {

using Rig = pellam_multi_rig::PellamMultiRig<TForm_Pellam4150>;

inline pellam_multi_rig::RigOptions Options(unsigned type) {
    return mode_rig::ModeRigOptions(type);
}

} // namespace din4150_rig
