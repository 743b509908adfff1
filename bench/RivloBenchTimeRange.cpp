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
#include "RivloBenchSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using rivlo_bench::kDaySamples;
using rivlo_bench::SecondsPer;
using rivlo_rig::RivloRig;

// A slow swing with a faster ripple: bins see changing extremes.
std::unique_ptr<RivloRig> Prepare(std::string& error) {
    return rivlo_bench::RecorderWithADay(error, [](int n, int, double t) {
        return n + std::sin(6.0 * t * n) + 0.1 * std::sin(7919.0 * t);
    });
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

void RunRebin(benchmark::State& state, bool widest) {
    std::string error;
    std::unique_ptr<RivloRig> rig = Prepare(error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    TForm_Rivlo* form = rig->form;
    const double day = kDaySamples * form->FramePeriodDays;
    const double from = widest ? 0.0 : day - form->TimeConstraints->min_range;
    form->TimeAxis->SetMinMax(from, day);
    for (auto _ : state)
        form->ApplyTimeRange();
    state.counters["plot_pixels"] = form->Chart1->ChartWidth();
    const auto* bins = form->GetChannel(1)->History->BinSet();
    state.counters["bins"] = bins ? static_cast<double>(bins->Bins().size()) : 0.0;

    const int n = std::max<int>(5, std::min<int>(50, static_cast<int>(state.iterations())));
    const double rebin = SecondsPer([form] { form->ApplyTimeRange(); }, n);
    const double pass = SecondsPer([&rig] { benchmark::DoNotOptimize(PlainPass(*rig)); }, n);
    state.counters["ratio_to_pass"] = rebin / pass;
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
    state.counters["samples"] = 4.0 * kDaySamples;
}

} // namespace

BENCHMARK(BM_RivloTimeRangeWidest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RivloTimeRangeNarrowest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);
