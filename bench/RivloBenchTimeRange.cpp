// The recorder's rebinning after a change of the visible time range
// (ApplyTimeRange): four shown channels, each holding one day of values at 8
// frames per second (691,200 samples), on the window's chart.
//
//   BM_RivloTimeRangeWidest: the whole day visible, every sample binned.
//   BM_RivloTimeRangeNarrowest: the narrowest range the time axis allows, at
//   the end of the day.
//   BM_PlainPass: one pass over the same samples (minimum, maximum and sum
//   per channel), the least any rebinning of all of them costs.
//
// Counter ratio_to_pass: time of one rebinning over the time of the plain
// pass, both timed in the same process after the loop.
#include "RivloRigSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

constexpr double kFrameRate = 8.0;
constexpr int kSamples = static_cast<int>(86400 * kFrameRate);

// The recorder, stopped, with four shown channels and a day of values each;
// null with a reason when a step did not take.
std::unique_ptr<RivloRig> Prepare(std::string& error) {
    RigOptions options;
    options.frameRate = kFrameRate;
    options.inputs = 4;
    auto rig = std::make_unique<RivloRig>(options, std::vector<std::string>{"NumChannels=4"});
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
        // A slow swing with a faster ripple: bins see changing extremes.
        for (int i = 0; i < kSamples; ++i) {
            const double t = i * period;
            channel->History->Append(n + std::sin(6.0 * t * n) + 0.1 * std::sin(7919.0 * t), t);
        }
    }
    return rig;
}

// Seconds per call of ApplyTimeRange over [from, to] (days), n calls.
double SecondsPerRebin(TForm_Rivlo* form, double from, double to, int n) {
    form->TimeAxis->SetMinMax(from, to);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        form->ApplyTimeRange();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / n;
}

double PlainPass(const RivloRig& rig) {
    double total = 0.0;
    for (int n = 1; n <= 4; ++n) {
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        double sum = 0.0;
        for (const auto& sample : rig.Channel(n)->History->Samples()) {
            lo = std::min(lo, sample.Value);
            hi = std::max(hi, sample.Value);
            sum += sample.Value;
        }
        total += lo + hi + sum;
    }
    return total;
}

double SecondsPerPass(const RivloRig& rig, int n) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        benchmark::DoNotOptimize(PlainPass(rig));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / n;
}

void RunRebin(benchmark::State& state, bool widest) {
    std::string error;
    std::unique_ptr<RivloRig> rig = Prepare(error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    TForm_Rivlo* form = rig->form;
    const double day = kSamples * form->FramePeriodDays;
    const double from = widest ? 0.0 : day - form->TimeConstraints->min_range;
    form->TimeAxis->SetMinMax(from, day);
    for (auto _ : state)
        form->ApplyTimeRange();
    state.counters["plot_pixels"] = form->Chart1->ChartWidth();
    const auto* bins = form->GetChannel(1)->History->BinSet();
    state.counters["bins"] = bins ? static_cast<double>(bins->Bins().size()) : 0.0;

    const int n = std::max<int>(5, std::min<int>(50, static_cast<int>(state.iterations())));
    const double rebin = SecondsPerRebin(form, from, day, n);
    state.counters["ratio_to_pass"] = rebin / SecondsPerPass(*rig, n);
}

void BM_RivloTimeRangeWidest(benchmark::State& state) {
    RunRebin(state, true);
}

void BM_RivloTimeRangeNarrowest(benchmark::State& state) {
    RunRebin(state, false);
}

void BM_PlainPass(benchmark::State& state) {
    std::string error;
    std::unique_ptr<RivloRig> rig = Prepare(error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPass(*rig));
    state.counters["samples"] = 4.0 * kSamples;
}

} // namespace

BENCHMARK(BM_RivloTimeRangeWidest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RivloTimeRangeNarrowest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);
