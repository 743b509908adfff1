// What the oscilloscope's benchmarks share: the window with four shown
// channels at the device's highest sample rate.
#pragma once

#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "OskelRigSupport.h"

#include "OskelMemoryDepth.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace oskel_bench {

constexpr double kFrameRate = 8.0;

// Four channels on the four inputs, each a different sine, with the settings
// lines `extra` after them; null with the reason when the channels or the
// sample rate were not set up.
inline std::unique_ptr<oskel_rig::OskelRig> FourChannels(const std::vector<std::string>& extra,
                                                         std::string& error) {
    oskel_rig::RigOptions options;
    options.sampleRate = oskel_rig::RigDevice::kHighestRate;
    options.frameRate = kFrameRate;
    options.inputs = 4;
    auto rig = std::make_unique<oskel_rig::OskelRig>(options);
    rig->PrecomputeTones();
    std::vector<std::string> lines = {"NumChannels=4"};
    for (int ch = 0; ch < 4; ++ch) {
        lines.push_back(rig->InputLine(ch, ch));
        rig->SetTones(ch, {{1.0 + ch, 50.0 * (ch + 1), 0.0}, {0.2, 3000.0, 0.3 * ch}});
    }
    lines.insert(lines.end(), extra.begin(), extra.end());
    rig->Apply(lines);
    if (rig->form->channelCount != 4) {
        error = "four channels were not shown";
        return nullptr;
    }
    // The window's statistics choice reaches the channels only through its
    // combo box's handler, which does not pass it on yet; ask each channel.
    for (int ch = 0; ch < 4; ++ch)
        rig->Channel(ch)->UpdateStatisticsMode();
    if (rig->form->memSizeFrame == nullptr ||
        rig->form->memSizeFrame->GetSampleRate() != oskel_rig::RigDevice::kHighestRate) {
        error = "the memory depth is not at the highest sample rate";
        return nullptr;
    }
    return rig;
}

// The rig's chains delivering to a quiet instrument for the object's life.
using ChainsAlone = bench_chains::ChainsAloneT<oskel_rig::OskelRig>;

using bench_timing::FastestRatio;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;

} // namespace oskel_bench
