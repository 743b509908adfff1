// The building-vibration window (DIN 4150-3, type 132 with spectra) at its
// largest load: three axes at 96000 samples per second, 10 cycles per
// second, level-controlled archiving with the time signal recorded at
// warnings and limits, and a signal above the guide value, so every cycle
// detects and merges an event and writes its time-data and spectrum files.
//
// BM_Din4150Cycle: one iteration is one cycle. Counters: realtime_factor (a
// cycle's share of real time) and ratio_to_chains: a cycle over the same
// chains delivering to a quiet instrument, timed on the same rig.
// BM_Din4150OverviewBars: the overview's per-pixel bar list of 100000
// events; ratio_to_copy: building the list over copying the same points.
#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "Din4150Rig.h"
#include "TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_chains::RatioToChainsAlone;
using bench_timing::FastestRatio;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;

constexpr double kFrameRate = 10.0;
// DIN 4150-3:1999, short-term vibration.
constexpr int kShortTermMode = 62;

std::unique_ptr<din4150_rig::Rig> Prepare(benchmark::State& state) {
    pellam_multi_rig::RigOptions options = din4150_rig::Options(132);
    options.sampleRate = 96000.0;
    options.frameRate = kFrameRate;
    auto rig = std::make_unique<din4150_rig::Rig>(options);
    rig->PrecomputeTones();
    mode_rig::AssignAll(*rig);
    mode_rig::Choose(*rig, kShortTermMode);
    // Recording at warnings and limits; level-controlled archiving.
    rig->Apply({"DurationInfinite=1", "RawDataSavingLevel=2", "EventArchiving=0"});
    // About 60 mm/s at 8 Hz, above every guide value of the mode.
    for (int a = 0; a < 3; ++a)
        rig->SetSine(a, 3.0, 8.0 + a);
    static const TempDirT folder("din4150bench");
    rig->form->storageFolder = folder.upath() + "/";
    rig->Command(400);
    if (!rig->form->SwitchedOn) {
        state.SkipWithError("the window did not start");
        return nullptr;
    }
    return rig;
}

void BM_Din4150Cycle(benchmark::State& state) {
    std::unique_ptr<din4150_rig::Rig> rig = Prepare(state);
    if (!rig)
        return;
    // Start delay, then monitoring with its first event and files.
    rig->Run(10.0);
    if (rig->form->overall_result == nullptr) {
        state.SkipWithError("the monitoring did not start");
        return;
    }
    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    state.counters["ratio_to_chains"] = RatioToChainsAlone(
        *rig, [&rig] { rig->Cycle(); }, n);
}
BENCHMARK(BM_Din4150Cycle)->Unit(benchmark::kMillisecond);

void BM_Din4150OverviewBars(benchmark::State& state) {
    // 100000 events of 2 s every 10 s over about 11.6 days, on a chart of
    // 800 pixel columns.
    constexpr int kEvents = 100000;
    constexpr double kDay = 86400.0;
    std::vector<double> start(kEvents), end(kEvents), height(kEvents);
    for (int i = 0; i < kEvents; ++i) {
        start[i] = i * 10.0 / kDay;
        end[i] = (i * 10.0 + 2.0) / kDay;
        height[i] = 1.0 + (i * 7919 % 100) / 10.0;
    }
    const double axisMax = end.back();
    const double daysPerPixel = axisMax / 800.0;
    auto build = [&] {
        TForm_Pellam4150::OverviewBarsT bars;
        for (int i = 0; i < kEvents; ++i)
            TForm_Pellam4150::AddBarPoints(bars, start[i], end[i], height[i], 0.0, axisMax,
                                           daysPerPixel);
        return bars.size();
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(build());
    // The same number of points copied as they come, two per event.
    auto copy = [&] {
        std::vector<double> x, y;
        for (int i = 0; i < kEvents; ++i) {
            x.push_back(start[i]);
            y.push_back(height[i]);
            x.push_back(end[i]);
            y.push_back(0.0);
        }
        return x.size();
    };
    state.counters["ratio_to_copy"] = FastestRatio(
        [&] { benchmark::DoNotOptimize(build()); },
        [&](int steps) { return SecondsPer([&] { benchmark::DoNotOptimize(copy()); }, steps); }, 5);
}
BENCHMARK(BM_Din4150OverviewBars)->Unit(benchmark::kMillisecond);

} // namespace
