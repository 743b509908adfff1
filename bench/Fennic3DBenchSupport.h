// The analyzer with 3D views set up for its benchmarks: the scripted device
// at its highest sample rate (96 kHz), 16 frames per second, a sum of tones
// on the one channel, FFT mode analysed up to 40 kHz at 99 % overlap with the
// peak list on, and the largest accepted history (internal lines × spectra
// kept = 2^22, a memory load of 100 %).
#pragma once

#include "Fennic3DRigSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace fennic3d_bench {

using fennic3d_rig::Fennic3DRig;

constexpr double kFrameRate = 16.0;
// Lines × spectra kept at a memory load of exactly 100 %.
constexpr long long kLargestHistory = 1LL << 22;

// The window with the time window item given, in the 3D view or the 2D
// view, switched on. Null with the reason when a step did not take.
inline std::unique_ptr<Fennic3DRig> Prepare(int timeWindowItem, bool view3D, std::string& error) {
    fennic3d_rig::RigOptions options;
    options.sampleRate = fennic3d_rig::RigDevice::kHighestRate;
    options.frameRate = kFrameRate;
    options.inputs = 1;
    auto rig = std::make_unique<Fennic3DRig>(options);
    rig->PrecomputeTones();
    rig->SetTones(0, {{1.0, 120.0, 0.0}, {0.3, 1234.5, 0.4}, {0.05, 17500.0, 1.1}});
    std::vector<std::string> lines = {rig->InputLine(0, 0),
                                      view3D ? "3D=1" : "3D=0",
                                      "Mode=0",
                                      "fminAnalyze=10",
                                      "fmaxAnalyze=40000",
                                      "TimeWindow=" + std::to_string(timeWindowItem),
                                      "Overlapping=99",
                                      "NumFFTs=4",
                                      "PeakMode=1",
                                      "PeakXValue=1",
                                      "PeakYValue=1"};
    rig->Apply(lines);
    TForm_Fennic3D* form = rig->form;
    // The largest history the memory allows for these lines.
    if (form->linesInternal <= 0) {
        error = "no FFT settings";
        return nullptr;
    }
    const long long kept = std::min<long long>(1000, kLargestHistory / form->linesInternal);
    // The reader takes a key's first line: replace the first guess.
    std::replace(lines.begin(), lines.end(), std::string("NumFFTs=4"),
                 "NumFFTs=" + std::to_string(kept));
    rig->Apply(lines);
    if (static_cast<long long>(form->linesInternal) * form->spectraKept != kLargestHistory) {
        error = "the history is " + std::to_string(form->linesInternal) + " lines x " +
                std::to_string(form->spectraKept) + " spectra, not 2^22";
        return nullptr;
    }
    if (!form->fftSettingsValid || form->view3D != view3D || form->mode != 0) {
        error = "the settings were refused or the window is not in the FFT mode and view asked for";
        return nullptr;
    }
    if (rig->SwitchOn() != 0 || !form->SwitchedOn) {
        error = "the analyzer did not switch on";
        return nullptr;
    }
    return rig;
}

// The window with the benchmark's time window item (its first argument);
// null, with the benchmark skipped and told why, when a step did not take.
inline std::unique_ptr<Fennic3DRig> Prepare(benchmark::State& state, bool view3D) {
    std::string error;
    std::unique_ptr<Fennic3DRig> rig = Prepare(static_cast<int>(state.range(0)), view3D, error);
    if (!rig)
        state.SkipWithError(error.c_str());
    return rig;
}

} // namespace fennic3d_bench
