// The FFT analyzer's acquisition cycle on the scripted four-input device at
// its highest sample rate (96 kHz, 10 frames per second), driven as the
// manager drives it: the inputs' acquisition pass and command 407.
//
//   BM_FennicCycleMode4: transfer-function mode, channel 4 the reference and
//   channels 1 to 3 the responses, each with its five result sets (H0, H1,
//   H2, H4, coherence), arithmetic averaging of 3 spectra. All four inputs
//   carry the rig's accelerometers, so the pairs are checked for equal
//   measurands (FRF mode 6); the default force-based mode would keep the
//   start disabled.
//   BM_FennicCycleMode1: the same four inputs as four plain FFT channels with
//   the same averaging.
//
// Both analyse 0 to 40 kHz (no decimation; 8192 lines of a 16384-point
// transform) without overlap, since mode 4 always runs without it. Counters:
// realtime_factor (seconds of signal per second of wall time) and, for mode
// 4, ratio_to_mode1 (time of a mode-4 cycle over a mode-1 cycle on the same
// inputs, timed in the same process after the benchmark loop).
#include "FennicRigSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using fennic_rig::FennicRig;
using fennic_rig::RigDevice;
using fennic_rig::RigOptions;

constexpr double kFrameRate = 10.0;
constexpr std::size_t kRecord = 1u << 16;

RigOptions BenchOptions() {
    RigOptions o;
    o.sampleRate = RigDevice::kHighestRate;
    o.frameRate = kFrameRate;
    o.inputs = 4;
    return o;
}

// The analyzer in the given mode with signals on all four inputs, switched
// on and run until its averaging stages are in place; null on failure.
std::unique_ptr<FennicRig> Prepare(int mode, std::string& error) {
    auto rig = std::make_unique<FennicRig>(BenchOptions());
    std::vector<std::string> settings = {
        "NumChannels=" + std::to_string(mode == 4 ? 3 : 4),
        "Mode=" + std::to_string(mode),
        "TimeWindow=0",
        "Window=1",
        "Overlapping=0",
        "fmaxAnalyze=40000",
        "fminAnalyze=10",
        "StatOn=1",
        "StatInfinite=0",
        "Function=0",
        "NumFFTs=3",
    };
    if (mode == 4)
        settings.push_back("FRFMode=6");
    for (int ch = 0; ch < 4; ++ch)
        settings.push_back(rig->InputLine(ch, ch));
    rig->Apply(settings);
    if (rig->form->AnalysisMode != mode) {
        error = "mode " + std::to_string(mode) + " not taken";
        return nullptr;
    }

    // A reference noise and three filtered versions of it.
    const std::vector<double> reference = fennic_rig::PeriodicNoise(4711, kRecord);
    const std::vector<std::vector<double>> taps = {
        {0.5, 0.3, -0.1}, {0.2, 0.2, 0.2, 0.2}, {0.6, -0.4, 0.1}};
    for (int ch = 0; ch < 3; ++ch)
        rig->SetRecord(ch, fennic_rig::CircularFir(reference, taps[static_cast<std::size_t>(ch)]),
                       5000.0 * rig->inputs[static_cast<std::size_t>(ch)]->GetSIMultiplier());
    rig->SetRecord(3, reference, 5000.0 * rig->inputs[3]->GetSIMultiplier());

    if (!rig->form->UpdateStartEnabled()) {
        error = "the analyzer's start stays disabled in mode " + std::to_string(mode) +
                " (the inputs fail the mode's signal check)";
        return nullptr;
    }
    if (rig->SwitchOn() != 0 || !rig->form->SwitchedOn) {
        error = "the analyzer did not switch on in mode " + std::to_string(mode);
        return nullptr;
    }
    rig->Run(2.0);
    // Every channel's sets deliver: five per response in mode 4, one else.
    const int channels = mode == 4 ? 3 : 4;
    const int sets = mode == 4 ? 5 : 1;
    for (int ch = 0; ch < channels; ++ch)
        for (int set = 0; set < sets; ++set)
            if (!rig->Result(ch, set) || !rig->Result(ch, set)->HasData) {
                error = "no result set " + std::to_string(set) + " on channel " +
                        std::to_string(ch + 1) + " in mode " + std::to_string(mode);
                return nullptr;
            }
    return rig;
}

// Seconds per cycle over n cycles of a prepared rig.
double SecondsPerCycle(FennicRig& rig, int n) {
    const auto start = std::chrono::steady_clock::now();
    rig.Cycles(n);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / n;
}

double RunCycles(benchmark::State& state, int mode) {
    std::string error;
    std::unique_ptr<FennicRig> rig = Prepare(mode, error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return 0.0;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(rig->Cycle());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double perCycle = took.count() / static_cast<double>(state.iterations());
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["sample_rate_hz"] = RigDevice::kHighestRate;
    return perCycle;
}

void BM_FennicCycleMode1(benchmark::State& state) {
    RunCycles(state, 1);
}

void BM_FennicCycleMode4(benchmark::State& state) {
    const double mode4 = RunCycles(state, 4);
    if (mode4 <= 0.0)
        return;
    std::string error;
    std::unique_ptr<FennicRig> rig = Prepare(1, error);
    if (!rig) {
        state.SkipWithError(("mode-1 comparison: " + error).c_str());
        return;
    }
    // As many cycles as the loop ran, at least 50: the averaging and FFT
    // blocks fall into the timed span in the same proportion.
    const int n = std::max<int>(50, static_cast<int>(state.iterations()));
    state.counters["ratio_to_mode1"] = mode4 / SecondsPerCycle(*rig, n);
}

} // namespace

// One iteration is one acquisition cycle (0.1 s of four inputs).
BENCHMARK(BM_FennicCycleMode1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FennicCycleMode4)->Unit(benchmark::kMillisecond);
