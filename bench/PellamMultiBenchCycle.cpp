// One acquisition cycle of the whole-body window with spectra (type 161):
// three axes at 96000 samples per second, 10 cycles per second, past the
// spectrum wait, so the cycles carry the weighted values, the averaged
// spectra, their charts and peak tables, the total value and its rating.
//
// One iteration is one cycle. Counters: realtime_factor (a cycle's share of
// real time), and ratio_to_chains: the time of a cycle over the time of the
// same chains delivering to a quiet instrument, both timed on the same rig
// after the loop, the fastest of alternating rounds of each.
#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "PellamMultiBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using bench_chains::RatioToChainsAlone;
using bench_timing::TimedLoop;
using pellam_multi_bench::kFrameRate;
using pellam_multi_bench::WholeBodyRig;

void BM_PellamMultiCycle(benchmark::State& state) {
    std::unique_ptr<WholeBodyRig> rig = pellam_multi_bench::Prepare(state);
    if (!rig)
        return;
    // Start delay, spectrum wait and the first averaged spectra.
    rig->Run(14.0);
    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;

    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    state.counters["ratio_to_chains"] = RatioToChainsAlone(
        *rig, [&rig] { rig->Cycle(); }, n);
}
BENCHMARK(BM_PellamMultiCycle)->Unit(benchmark::kMillisecond);

} // namespace
