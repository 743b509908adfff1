// The calibrator on the scripted device at its highest sample rate (96 kHz),
// 16 frames per second, driven as the manager drives it: the input's
// acquisition pass, whose chain ends in the calibrator's two endpoints.
//
//   BM_CalibratorCycle: one iteration is one such cycle: the band filters,
//   the RMS value and the 1 Hz spectrum of the input, then the window's
//   per-frame work, the quality scan of the spectrum and the value update.
//   BM_CalibratorQualityScan: the quality scan alone on a spectrum of the
//   lines the 1 Hz resolution gives at 96 kHz.
//
// Counters: realtime_factor, lines, and ratio_to_chains: time of the cycle
// over the time of the chain's pass alone (the same endpoints handed to a
// quiet instrument), both timed on the same rig after the loop, the fastest
// of alternating rounds of each.
#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "CalibratorRigSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_chains::RatioToChainsAlone;
using bench_timing::TimedLoop;
using calibrator_rig::Rig;

constexpr double kFrameRate = 16.0;

// Switched on over a steady 160 Hz tone with a weak side tone, past the
// filters' settling and the RMS buffer; null with the reason when a step did
// not take.
std::unique_ptr<Rig> Prepare(std::string& error) {
    calibrator_rig::Options options;
    options.sampleRate = instrument_rig::RigDevice::kHighestRate;
    options.frameRate = kFrameRate;
    options.inputs = 1;
    auto rig = std::make_unique<Rig>(options);
    rig->PrecomputeTones();
    rig->SetTones(0, {{10.0, 160.0, 0.0}, {0.2, 630.0, 0.4}});
    if (rig->SwitchOn() != 0 || !rig->form->SwitchedOn) {
        error = "the calibrator did not switch on";
        return nullptr;
    }
    rig->Run(2.5);
    if (!rig->form->hasValue || rig->form->quality <= 0) {
        error = "no value or quality after 2.5 s";
        return nullptr;
    }
    return rig;
}

void BM_CalibratorCycle(benchmark::State& state) {
    std::string error;
    std::unique_ptr<Rig> rig = Prepare(error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    unsigned lines = 0;
    rig->form->channel->spectrumEndpoint->GetOutBuffer(VAZ_DT_FLOAT, lines);
    state.counters["lines"] = lines;

    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    state.counters["ratio_to_chains"] = RatioToChainsAlone(
        *rig, [&rig] { rig->Cycle(); }, n);
}

void BM_CalibratorQualityScan(benchmark::State& state) {
    // 2^17 samples give 1 Hz lines or finer at 96 kHz.
    const unsigned n = (1u << 16) + 1u;
    std::vector<float> lines(n);
    for (unsigned k = 0; k < n; ++k)
        lines[k] = 1e-3f * static_cast<float>(1 + (k * 7919u) % 97u);
    lines[218] = 1.0f;
    int quality = 0;
    TimedLoop(state, [&] {
        quality = calibrator::ExcitationQuality(lines.data(), n);
        benchmark::DoNotOptimize(quality);
    });
    state.counters["lines"] = n;
    state.counters["quality"] = quality;
}

} // namespace

BENCHMARK(BM_CalibratorCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalibratorQualityScan)->Unit(benchmark::kMicrosecond);
