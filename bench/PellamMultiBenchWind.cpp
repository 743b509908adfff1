// The wind-turbine channels at their largest load: three axes at 96000
// samples per second, 10 cycles per second, the gearbox's combined mode with
// its three bands (two acceleration bands and the velocity band), spectra and
// raw-data rings (type 171), each cycle copying every band's new samples
// into its ring as the window does.
//
// BM_Wind3834Cycle: one iteration is one cycle. Counters: realtime_factor (a
// cycle's share of real time) and ratio_to_chains: a cycle over the same
// chains delivering to a quiet instrument, timed on the same rig.
#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "Wind3834ChannelRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using bench_timing::FastestRatio;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;

// The rig as the chains' helper sees an instrument rig.
struct WindChainsRig {
    const wind3834_channel_rig::Rig& rig;
    TForm_PellamMulti* form;
    std::vector<VAZInput*> Inputs() const { return rig.Inputs(); }
};
using ChainsAlone = bench_chains::ChainsAloneT<WindChainsRig>;

constexpr double kFrameRate = 10.0;
constexpr int kGearboxCombined = 140;

void BM_Wind3834Cycle(benchmark::State& state) {
    auto rig = std::make_unique<wind3834_channel_rig::Rig>(
        wind3834_channel_rig::RigOptions{171, 96000.0, kFrameRate, "KS80"});
    for (int axis = 0; axis < 3; ++axis) {
        if (rig->Choose(kGearboxCombined, axis) != 0) {
            state.SkipWithError("no chain");
            return;
        }
        rig->SetSine(0.5, 100.0 + 10.0 * axis);
    }
    auto cycle = [&rig] {
        rig->Cycle();
        for (int axis = 0; axis < 3; ++axis) {
            Pellam3834Channel* c = rig->window->Axis(axis);
            for (int i = 0; i < 3; ++i)
                if (c->Bands[i].rawReady)
                    c->ReadBandBuffer(static_cast<int>(rig->state.bands[i].rawSampleRate),
                                      c->Bands[i].rawNewCount, 14 + i);
        }
    };
    // The filters settle and the rings fill for a while first.
    for (int i = 0; i < 20; ++i)
        cycle();
    const double perCycle = TimedLoop(state, cycle);
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    const WindChainsRig chains{*rig, rig->window.get()};
    state.counters["ratio_to_chains"] = FastestRatio(
        cycle,
        [&](int steps) {
            const ChainsAlone quiet(chains);
            return SecondsPer([&rig] { rig->Cycle(); }, steps);
        },
        n);
}
BENCHMARK(BM_Wind3834Cycle)->Unit(benchmark::kMillisecond);

} // namespace
