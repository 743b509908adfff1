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
//   BM_FennicCycleLargest: the largest analysis the settings allow, four
//   plain FFT channels of 2^20 lines each (time window 20 s: 960,000 line
//   pairs round up to 2^20 lines of a 2^21-point transform, the whole budget
//   of 2^20 stored lines, so the averaging runs "dauernd"), arithmetic
//   averaging and the largest overlap (99 %: a spectrum every 0.2 s), over
//   the largest analysis range (10 Hz to 40 kHz) with the frequency axis as
//   that range sets it.
//
// Modes 1 and 4 analyse 0 to 40 kHz (no decimation; 8192 lines of a
// 16384-point transform) without overlap, since mode 4 always runs without
// it. Counters: realtime_factor (seconds of signal per second of wall time)
// and, for mode 4, ratio_to_mode1 (time of a mode-4 cycle over a mode-1
// cycle on the same inputs, the fastest of alternating rounds of each in the
// same process after the benchmark loop).
#include "BenchTiming.h"
#include "FennicRigSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// What a bench sets up: the analysis mode, the settings that differ from
// modes 1 and 4's, the seconds of signal until every channel's first result
// and whether the whole analysis range is shown.
struct CaseT {
    int mode = 1;
    std::vector<std::string> settings;
    double settle = 2.0;
    unsigned lines = 8192;
};

CaseT ModeCase(int mode) {
    CaseT c;
    c.mode = mode;
    return c;
}

CaseT LargestCase() {
    CaseT c;
    c.mode = 1;
    // Time window 20 s (list position 7), "dauernd", 99 % overlap.
    c.settings = {"TimeWindow=7", "Overlapping=99", "StatInfinite=1"};
    // The first spectrum closes its 20 s window.
    c.settle = 21.0;
    c.lines = 1u << 20;
    return c;
}

// The analyzer in the case's mode with signals on all four inputs, switched
// on and run until its averaging stages are in place; null on failure.
std::unique_ptr<FennicRig> Prepare(const CaseT& bench, std::string& error) {
    const int mode = bench.mode;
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
    // The case's lines take the place of those with the same key.
    for (const std::string& line : bench.settings) {
        const std::string key = line.substr(0, line.find('=') + 1);
        auto same = std::find_if(settings.begin(), settings.end(),
                                 [&key](const std::string& s) { return s.rfind(key, 0) == 0; });
        if (same != settings.end())
            *same = line;
        else
            settings.push_back(line);
    }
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
    if (rig->form->GetNumLines() != static_cast<int>(bench.lines)) {
        error = "the analysis has " + std::to_string(rig->form->GetNumLines()) + " lines, not " +
                std::to_string(bench.lines);
        return nullptr;
    }
    rig->Run(bench.settle);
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

double RunCycles(benchmark::State& state, const CaseT& bench) {
    std::string error;
    std::unique_ptr<FennicRig> rig = Prepare(bench, error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return 0.0;
    }
    const double perCycle =
        bench_timing::TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["sample_rate_hz"] = RigDevice::kHighestRate;
    state.counters["lines"] = bench.lines;
    return perCycle;
}

void BM_FennicCycleMode1(benchmark::State& state) {
    RunCycles(state, ModeCase(1));
}

void BM_FennicCycleMode4(benchmark::State& state) {
    std::string error;
    std::unique_ptr<FennicRig> mode4 = Prepare(ModeCase(4), error);
    std::unique_ptr<FennicRig> mode1 = mode4 ? Prepare(ModeCase(1), error) : nullptr;
    if (!mode4 || !mode1) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double perCycle =
        bench_timing::TimedLoop(state, [&mode4] { benchmark::DoNotOptimize(mode4->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["sample_rate_hz"] = RigDevice::kHighestRate;
    state.counters["lines"] = 8192;
    // As many cycles as the loop ran, at least 50, so that the averaging and
    // FFT blocks fall into the timed spans in the same proportion.
    const int n = std::max<int>(50, static_cast<int>(state.iterations()));
    state.counters["ratio_to_mode1"] = bench_timing::FastestRatio(
        [&mode4] { benchmark::DoNotOptimize(mode4->Cycle()); },
        [&mode1](int steps) {
            return bench_timing::SecondsPer([&mode1] { benchmark::DoNotOptimize(mode1->Cycle()); },
                                            steps);
        },
        n);
}

void BM_FennicCycleLargest(benchmark::State& state) {
    RunCycles(state, LargestCase());
}

} // namespace

// One iteration is one acquisition cycle (0.1 s of four inputs).
BENCHMARK(BM_FennicCycleMode1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FennicCycleMode4)->Unit(benchmark::kMillisecond);
// A spectrum every other cycle: at least 2 s of timed cycles, so that a
// good many spectra fall into the loop.
BENCHMARK(BM_FennicCycleLargest)->MinTime(2.0)->Unit(benchmark::kMillisecond);
