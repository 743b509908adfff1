// What the recorder's benchmarks share: the window with a day of values on
// four channels, and the timing of a step.
#pragma once

#include "BenchTiming.h"
#include "RivloRigSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rivlo_bench {

constexpr double kFrameRate = 8.0;
// One day of frames.
constexpr int kDaySamples = static_cast<int>(86400 * kFrameRate);

// The recorder, stopped, with four shown channels holding a day of values
// each: value(n, i, t) is sample i of channel n (1 to 4) at t days. Null with
// the reason when a step did not take.
inline std::unique_ptr<rivlo_rig::RivloRig>
RecorderWithADay(std::string& error, const std::function<double(int, int, double)>& value) {
    rivlo_rig::RigOptions options;
    options.frameRate = kFrameRate;
    options.inputs = 4;
    auto rig = std::make_unique<rivlo_rig::RivloRig>(options,
                                                     std::vector<std::string>{"NumChannels=4"});
    TForm_Rivlo* form = rig->form;
    if (form->NumChannels != 4 || !(form->FramePeriodDays > 0.0)) {
        error = "four channels with a frame period were not set up";
        return nullptr;
    }
    const double period = form->FramePeriodDays;
    for (int n = 1; n <= 4; ++n) {
        RivloChannelT* channel = rig->Channel(n);
        channel->NewHistory(period);
        if (!channel->History) {
            error = "no value history on channel " + std::to_string(n);
            return nullptr;
        }
        for (int i = 0; i < kDaySamples; ++i) {
            const double t = i * period;
            channel->History->Append(value(n, i, t), t);
        }
    }
    return rig;
}

using bench_timing::SecondsPer;
using bench_timing::TimedLoop;

} // namespace rivlo_bench
