// The analyzer with 3D views on the scripted device at its highest sample
// rate (96 kHz), 16 frames per second, driven as the manager drives it: the
// inputs' acquisition pass and command 407. The largest accepted history
// (internal lines × spectra kept = 2^22, a memory load of 100 %) at the
// highest spectra rate (99 % overlap), in the 2D view with the peak list on,
// over a sum of tones on the one channel:
//
//   BM_Fennic3DCycle/0: time window 0.1 s: 8192 lines, 512 spectra kept,
//     about 586 spectra per second (some 37 per cycle).
//   BM_Fennic3DCycle/7: time window 20 s: 1048576 lines, 4 spectra kept,
//     about 4.6 spectra per second.
//
// One iteration is one cycle. Counters: spectra_per_cycle, realtime_factor,
// and ratio_to_chains: time of the cycle (the FFT chain, storing every
// spectrum in the history, the 2D fill, peak search and limit check of the
// shown one) over the time of the chain's pass alone (the same endpoints
// handed to a quiet instrument), both timed on the same rig after the loop,
// the fastest of alternating rounds of each; window_us_per_spectrum is the
// difference per spectrum.
#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "Fennic3DBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

using bench_timing::FastestRatio;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;
using fennic3d_bench::kFrameRate;
using fennic3d_rig::Fennic3DRig;
using ChainsAlone = bench_chains::ChainsAloneT<Fennic3DRig>;

void BM_Fennic3DCycle(benchmark::State& state) {
    std::unique_ptr<Fennic3DRig> rig = fennic3d_bench::Prepare(state, false);
    if (!rig)
        return;
    TForm_Fennic3D* form = rig->form;
    // Past the first block: every later cycle carries spectra.
    rig->Run(form->blockTime + 1.0);
    if (rig->Channel()->History.Received() == 0) {
        state.SkipWithError("no spectrum arrived");
        return;
    }
    const int before = rig->Channel()->History.Received();
    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    const double spectra = static_cast<double>(rig->Channel()->History.Received() - before) /
                           static_cast<double>(state.iterations());
    state.counters["spectra_per_cycle"] = spectra;
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["lines"] = form->linesInternal;
    state.counters["spectra_kept"] = form->spectraKept;

    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    double alone = 0.0;
    const double ratio = FastestRatio(
        [&rig] { rig->Cycle(); },
        [&rig, &alone](int steps) {
            const ChainsAlone quiet(*rig);
            const double s = SecondsPer([&rig] { rig->AcquisitionPass(); }, steps);
            alone = alone == 0.0 ? s : std::min(alone, s);
            return s;
        },
        n);
    state.counters["ratio_to_chains"] = ratio;
    if (spectra > 0.0)
        state.counters["window_us_per_spectrum"] = (ratio - 1.0) * alone / spectra * 1e6;
}
BENCHMARK(BM_Fennic3DCycle)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

} // namespace
