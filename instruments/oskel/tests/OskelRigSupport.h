// An oscilloscope window on the shared instrument rig: created through the
// plug-in's constructor and driven by the manager's commands on a scripted
// device with a manual clock.
#pragma once

#include "InstrumentRig.h"
#include "OskelChannel.h"
#include "OskelForm.h"

#include <gtest/gtest.h>

namespace oskel_rig {

using instrument_rig::RigDevice;
using instrument_rig::ToneT;
using instrument_rig::Tones;

struct RigOptions {
    unsigned type = 310;
    int inputs = 4;
    double sampleRate = RigDevice::kHighestRate;
    // Acquisition frames per second (both rates of command 105).
    double frameRate = 8.0;
    std::uint8_t filterOrder = 4;
    // Microphones in place of accelerometers.
    bool microphones = false;
    // Anti-aliasing cut-off the inputs report, Hz.
    double cutOff = 40000.0;
    // Size of the manager's export area for command 109 (0: none sent).
    std::size_t exportArea = 0;
};

// Options of a four-input rig of the given variant; exportArea as in RigOptions.
inline RigOptions OfType(unsigned type, std::size_t exportArea = 0) {
    RigOptions options;
    options.type = type;
    options.inputs = 4;
    options.exportArea = exportArea;
    return options;
}

class OskelRig : public instrument_rig::InstrumentRigT<TForm_Oskel, RigOptions> {
public:
    using InstrumentRigT::InstrumentRigT;
    // Channel 0 to 3.
    OskelChannel* Channel(int index) const { return form->GetChannel(index); }
    const RigOptions& Options() const { return GetOptions(); }
};

} // namespace oskel_rig
