// The x-y chart's orbit update on two full records (1 s at the device's
// highest sample rate, 96 kHz, per channel): a noisy elliptic orbit of a few
// turns filling about half of the visible window, so that thinning and
// clipping both work.
//
//   BM_OskelOrbitUpdate: one full update of the orbit (walk, series writes,
//   padding) as the display cycle runs it with "one trigger per display
//   cycle" ticked. Counters: points (in the orbit series after the update) and
//   ratio_to_one_pass: its time over the time of one pass over the same
//   sample pairs (their smallest and largest values), the fastest of
//   alternating rounds of each.
#include "BenchTiming.h"
#include "OskelBenchSupport.h"

#include "OskelPanels.h"
#include "OskelTrigger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_timing::FastestRatio;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;
using oskel_rig::OskelRig;

constexpr int kSamples = 96000;

// Raw samples of an orbit of frequency f (Hz) with reproducible noise.
void OrbitRecords(std::vector<float>& x, std::vector<float>& y) {
    x.resize(kSamples);
    y.resize(kSamples);
    std::uint32_t state = 4711u;
    auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.02;
    };
    for (int i = 0; i < kSamples; ++i) {
        const double phase = 2.0 * M_PI * 25.0 * i / 96000.0;
        x[static_cast<std::size_t>(i)] = static_cast<float>(1.0 * std::cos(phase) + noise());
        y[static_cast<std::size_t>(i)] = static_cast<float>(0.6 * std::sin(phase + 0.3) + noise());
    }
}

void Load(OskelChannel* c, const std::vector<float>& values) {
    c->records.assign(1, values);
    c->recordLength = kSamples;
    c->completeRecords = 1;
    c->fillPosition = 0;
    c->displayBuffer = values;
    c->displayCount = kSamples;
}

std::unique_ptr<OskelRig> Prepare(std::string& error) {
    auto rig = std::make_unique<OskelRig>();
    TForm_Oskel* form = rig->form;
    form->cxButton_Mode_xyClick(nullptr);
    if (form->displayMode != 1 || form->orbitChartFrame == nullptr) {
        error = "the window did not switch to x-y mode";
        return nullptr;
    }
    if (form->triggerChannel == nullptr) {
        error = "no trigger channel";
        return nullptr;
    }
    std::vector<float> x, y;
    OrbitRecords(x, y);
    Load(form->GetChannel(0), x);
    Load(form->GetChannel(1), y);
    form->triggerMode = 1;
    form->triggerChannel->found = true;
    form->CheckBox_OneTriggerPerFrame->SetChecked(true);
    TFrame_OrbitChart* chart = form->orbitChartFrame;
    const double sx = form->GetChannel(0)->DisplayScale();
    const double sy = form->GetChannel(1)->DisplayScale();
    if (!(sx > 0) || !(sy > 0)) {
        error = "no display scale";
        return nullptr;
    }
    // The orbit fills about half of the window; its right end is clipped.
    chart->xAxis->SetMinMax(-2.0 * sx, 0.8 * sx);
    chart->yAxis->SetMinMax(-1.2 * sy, 1.2 * sy);
    return rig;
}

void BM_OskelOrbitUpdate(benchmark::State& state) {
    std::string error;
    std::unique_ptr<OskelRig> rig = Prepare(error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    TFrame_OrbitChart* chart = rig->form->orbitChartFrame;
    const double perUpdate = TimedLoop(state, [chart] { chart->UpdateOrbit(true); });
    // The write position starts again after a complete record; the series
    // keeps what the update wrote.
    state.counters["points"] = chart->Series1->Count();
    state.counters["seconds_per_update"] = perUpdate;

    const std::vector<float>& x = rig->Channel(0)->displayBuffer;
    const std::vector<float>& y = rig->Channel(1)->displayBuffer;
    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    state.counters["ratio_to_one_pass"] = FastestRatio(
        [chart] { chart->UpdateOrbit(true); },
        [&x, &y](int steps) {
            return SecondsPer(
                [&x, &y] {
                    const auto [xl, xh] = std::minmax_element(x.begin(), x.end());
                    const auto [yl, yh] = std::minmax_element(y.begin(), y.end());
                    benchmark::DoNotOptimize(*xl + *xh + *yl + *yh);
                },
                steps);
        },
        n);
}

} // namespace

BENCHMARK(BM_OskelOrbitUpdate)->Unit(benchmark::kMillisecond);
