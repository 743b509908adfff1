// The order analyzer on the scripted four-input device at its highest sample
// rate (96 kHz), 16 frames per second, driven as the manager drives it: the
// inputs' acquisition pass and command 407. Four channels in order mode on
// the four inputs, all with the tacho of input 0: 60 pulses per revolution
// at 50 Hz and slowly rising, so about 190 order vectors per channel and
// cycle.
//
//   BM_FennicSpeedCycle: one iteration is one such cycle (speed records,
//   history, binning of four channels, curves and time chart redrawn).
//   BM_FennicSpeedRedraw: RedrawCurves of the four channels and the time
//   chart with data over 1 to 1000 Hz at the finest resolution (0.05 Hz:
//   about 20000 bins per channel and method), the axis over the whole range.
//
// Counters: realtime_factor for the cycle, bins for the redraw, and for both
// ratio_to_chains: time of the step over the time of the chains' pass alone
// (the same endpoints handed to a quiet instrument), both timed on the same
// rig after the loop, the fastest of alternating rounds of each. For the
// redraw also ratio_to_pass: time of the redraw over one pass over the bins
// it draws (every bin of the shown method of the four channels: the axis
// spans the data and the curves' phase is rolled up from the data's start),
// each bin's complex sum and count added up in two independent
// accumulators, the least a redraw of them costs; timed the same way.
#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "FennicSpeedRigSupport.h"

#include "DataSets.h"
#include "FrequencyHistory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_chains::RatioToChainsAlone;
using bench_timing::TimedLoop;
using fennicspeed_rig::FennicSpeedRig;

constexpr double kFrameRate = 16.0;
constexpr int kPulses = 60;
constexpr double kStartHz = 50.0;
constexpr double kSlope = 0.5;

// Four order channels on the four inputs with the tacho on input 0, the
// given resolution index and speed range, switched on; null with the reason
// when a step did not take.
std::unique_ptr<FennicSpeedRig> Prepare(int resolutionItem, double maxHz, std::string& error) {
    fennicspeed_rig::RigOptions options;
    options.sampleRate = fennicspeed_rig::RigDevice::kHighestRate;
    options.frameRate = kFrameRate;
    options.inputs = 4;
    auto rig = std::make_unique<FennicSpeedRig>(options);
    rig->PrecomputeTones();
    // Speeds in Hz ("fUnit" 0).
    std::vector<std::string> lines = {"NumChannels=4",
                                      "fUnit=0",
                                      "SpeedSourceNom=1",
                                      "SpeedSourceDenom=" + std::to_string(kPulses),
                                      "MinFreq=1",
                                      "MaxFreq=" + std::to_string(static_cast<int>(maxHz)),
                                      "FreqResolution=" + std::to_string(resolutionItem)};
    for (int ch = 0; ch < 4; ++ch) {
        lines.push_back(rig->InputLine(ch, ch));
        rig->SetTones(ch, {{1.0 + ch, 37.0 * (ch + 1), 0.0}, {0.1, 2500.0, 0.5 * ch}});
    }
    rig->Apply(lines);
    rig->SetRamp(0, kStartHz, kSlope, kPulses);
    TForm_FennicSpeed* form = rig->form;
    if (form->NumChannels != 4) {
        error = "four channels were not shown";
        return nullptr;
    }
    if (std::fabs(form->SpeedFactor * kPulses - 1.0) > 1e-9) {
        error = "the speed factor was not taken";
        return nullptr;
    }
    if (form->UnitFactor != 1.0 || form->MaxSpeedHz != maxHz) {
        error = "the speed range is not 1 to " + std::to_string(maxHz) + " Hz";
        return nullptr;
    }
    if (rig->SwitchOn() != 0 || !form->SwitchedOn) {
        error = "the analyzer did not switch on";
        return nullptr;
    }
    for (int ch = 0; ch < 4; ++ch)
        if (rig->Channel(ch)->OpMode != FennicSpeedChannel::ModeOrder ||
            rig->Channel(ch)->OrderEndpoint->GetParent() == nullptr) {
            error = "channel " + std::to_string(ch) + " has no order chain";
            return nullptr;
        }
    return rig;
}

void BM_FennicSpeedCycle(benchmark::State& state) {
    std::string error;
    std::unique_ptr<FennicSpeedRig> rig = Prepare(2, 400.0, error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Past the first pulses: every cycle then carries vectors.
    rig->Cycles(8);
    if (rig->Channel(3)->DataSet == nullptr || !rig->Channel(3)->HasData()) {
        state.SkipWithError("channel 4 collected nothing");
        return;
    }
    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["history"] = static_cast<double>(rig->form->History->Count());

    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    state.counters["ratio_to_chains"] = RatioToChainsAlone(
        *rig, [&rig] { rig->Cycle(); }, n);
}

// The shown method's bins of a channel; null when its data set does not
// keep complex means.
const speedsets::DataSetComplexT::BinSetT* ShownBins(const FennicSpeedRig& rig, int ch) {
    const auto* set = dynamic_cast<const speedsets::DataSetComplexT*>(rig.Channel(ch)->DataSet.get());
    return set != nullptr ? &set->Bins(rig.form->Method) : nullptr;
}

// One pass over the shown bins of the four channels: the sums of their
// complex sums and of their counts, every fourth bin in its own accumulator.
double PassOverBins(const FennicSpeedRig& rig) {
    constexpr int kLanes = 4;
    double total = 0.0;
    for (int ch = 0; ch < 4; ++ch) {
        const auto& bins = ShownBins(rig, ch)->Bins();
        std::complex<double> sum[kLanes];
        std::int64_t count[kLanes] = {};
        auto it = bins.begin();
        for (std::size_t rounds = bins.size() / kLanes; rounds > 0; --rounds)
            for (int k = 0; k < kLanes; ++k, ++it) {
                sum[k] += it->Sum;
                count[k] += it->Count;
            }
        for (int k = 0; it != bins.end(); ++k, ++it) {
            sum[k] += it->Sum;
            count[k] += it->Count;
        }
        for (int k = 0; k < kLanes; ++k)
            total += sum[k].real() + sum[k].imag() + static_cast<double>(count[k]);
    }
    return total;
}

void BM_FennicSpeedRedraw(benchmark::State& state) {
    constexpr double kLow = 1.0;
    constexpr double kHigh = 1000.0;
    std::string error;
    // Resolution item 0: 0.05 Hz.
    std::unique_ptr<FennicSpeedRig> rig = Prepare(0, kHigh, error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    TForm_FennicSpeed* form = rig->form;
    const double width = form->SpeedResolution;
    // A run-up over the whole range, a value in every bin of every channel.
    int bins = 0;
    for (double speed = kLow + 0.5 * width; speed < kHigh; speed += width, ++bins)
        for (int ch = 0; ch < 4; ++ch)
            rig->Channel(ch)->DataSet->AddAmplitudePhase(
                speed, form->SignalSampleRate,
                std::polar(1.0 + std::sin(speed * 0.01 * (ch + 1)), speed * 0.001), 1);
    for (int k = 0; k < 400; ++k)
        form->History->Add(kLow + (kHigh - kLow) * k / 400.0, k * 0.25);
    form->Button_Scale_fClick(nullptr);
    form->UpdatePixelStep();
    if (form->FreqAxis->Maximum() < 0.9 * kHigh * form->UnitFactor) {
        error = "the frequency axis does not span the data: " +
                std::to_string(form->FreqAxis->Minimum()) + " to " +
                std::to_string(form->FreqAxis->Maximum()) + ", speeds " +
                std::to_string(form->MinSpeedHz) + " to " + std::to_string(form->MaxSpeedHz);
        state.SkipWithError(error.c_str());
        return;
    }
    std::size_t shown = 0;
    for (int ch = 0; ch < 4; ++ch) {
        if (ShownBins(*rig, ch) == nullptr) {
            state.SkipWithError("a channel keeps no complex means");
            return;
        }
        shown += ShownBins(*rig, ch)->Bins().size();
    }
    TimedLoop(state, [form] { form->RedrawCurves(); });
    state.counters["bins"] = bins;
    state.counters["shown_bins"] = static_cast<double>(shown);

    const int n = std::max<int>(20, static_cast<int>(state.iterations()));
    state.counters["ratio_to_chains"] = RatioToChainsAlone(
        *rig, [form] { form->RedrawCurves(); }, n);
    state.counters["ratio_to_pass"] = bench_timing::FastestRatio(
        [form] { form->RedrawCurves(); },
        [&rig](int steps) {
            return bench_timing::SecondsPer(
                [&rig] { benchmark::DoNotOptimize(PassOverBins(*rig)); }, steps);
        },
        n);
}

} // namespace

BENCHMARK(BM_FennicSpeedCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FennicSpeedRedraw)->Unit(benchmark::kMillisecond);
