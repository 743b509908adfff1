// A recorder window on a scripted device, driven the way the manager drives
// it: created through the plug-in's constructor, then the creation commands
// (410, 112, 114, 110, 102, 107, 106, 109, 111, the settings passes 0 to 2 of
// command 101, 100, 104, 105), 400 to switch on, per acquisition cycle the
// inputs' acquisition pass followed by 407, 401 to switch off and 200 for the
// settings the window writes.
//
// Up to four analog inputs of one device share the device's sample clock.
// The signals are functions of the sample index in physical units of the
// connected sensor.
#pragma once

#include "InstrumentRig.h"
#include "RivloChannel.h"
#include "RivloForm.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace rivlo_rig {

using instrument_rig::RigDevice;
using instrument_rig::ToneT;
using instrument_rig::Tones;
using ::ReporterLog;

struct RigOptions {
    unsigned type = 610;
    int inputs = 4;
    double sampleRate = 2048.0;
    // Acquisition frames per second (both rates of command 105).
    double frameRate = 8.0;
    std::uint8_t filterOrder = 4;
    // Microphones in place of accelerometers (the acoustic modes need them).
    bool microphones = false;
    // Anti-aliasing cut-off the inputs report, Hz.
    double cutOff = 40000.0;
    // Size of the manager's export area for command 109 (0: none sent).
    std::size_t exportArea = 0;
};

// ---- The rig ----

class RivloRig : public instrument_rig::InstrumentRigT<TForm_Rivlo, RigOptions> {
public:
    using InstrumentRigT::InstrumentRigT;

    // ---- Results ----
    // Channel 1 to 4.
    RivloChannelT* Channel(int number) const { return form->GetChannel(number); }

    const RigOptions& Options() const { return GetOptions(); }
};

} // namespace rivlo_rig
