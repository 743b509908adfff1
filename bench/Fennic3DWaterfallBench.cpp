// The analyzer with 3D views drawing its waterfall after every display cycle:
// the set-up of the cycle benchmark (96 kHz, 16 frames per second, the
// largest accepted history of 2^22 lines × spectra, 99 % overlap) in the 3D
// view on a wide window (1920 × 1000 pixels), so that every cycle bins the
// visible range of the spectra that arrived and rewrites the series' points
// of every row:
//
//   BM_Fennic3DWaterfall/0: 8192 lines, 512 spectra kept (rows).
//   BM_Fennic3DWaterfall/7: 1048576 lines, 4 spectra kept.
//
// One iteration is one cycle. Counters: points (waterfall points per redraw),
// redraw_ms (one waterfall redraw alone after a cycle's spectra arrived with
// the waterfall not drawn, the fastest of a few; new_rows the rows it built),
// full_redraw_ms (the same redraw building every row, as it did before rows
// were kept: the picture is the same), and ratio_to_chains: time of the
// cycle (chain, history, 2D fill and the waterfall redraw) over the time of
// the chain's pass alone (the same endpoints handed to a quiet instrument),
// both timed on the same rig after the loop, the fastest of alternating
// rounds of each.
#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "Chart3D.h"
#include "Fennic3DBenchSupport.h"
#include "Fennic3DFrameChart.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using bench_timing::FastestRatio;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;
using fennic3d_bench::kFrameRate;
using fennic3d_rig::Fennic3DRig;
using ChainsAlone = bench_chains::ChainsAloneT<Fennic3DRig>;

void BM_Fennic3DWaterfall(benchmark::State& state) {
    std::unique_ptr<Fennic3DRig> rig = fennic3d_bench::Prepare(state, true);
    if (!rig)
        return;
    TForm_Fennic3D* form = rig->form;
    TFrame_Chart* frame = form->chartFrame;
    if (frame == nullptr) {
        state.SkipWithError("the window has no waterfall");
        return;
    }
    form->SetBounds(0, 0, 1920, 1000);
    frame->Rebuild();
    // Past the first block, and until the ring is full, so that every row
    // is drawn.
    rig->Run(form->blockTime + 1.0);
    for (int i = 0; i < 100000 && !rig->Channel()->History.Full(); ++i)
        rig->Cycle();
    if (rig->Channel()->History.Received() == 0) {
        state.SkipWithError("no spectrum arrived");
        return;
    }
    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["points"] = frame->Series->Count();
    state.counters["rows"] = form->spectraKept;
    state.counters["chart_width"] = frame->Chart->ChartWidth();
    // A cycle's spectra arrive while the waterfall is not drawn; the redraw
    // timed then builds what the cycle's own redraw would.
    auto redrawAfterCycle = [&rig, form, frame](bool everyRow) {
        form->view3D = false;
        rig->Cycle();
        form->view3D = true;
        frame->buildEveryRow = everyRow;
        const double seconds = SecondsPer([frame] { frame->Redraw(); }, 1);
        frame->buildEveryRow = false;
        return seconds;
    };
    double kept = 1e30;
    double full = 1e30;
    int newRows = 0;
    for (int round = 0; round < 5; ++round) {
        kept = std::min(kept, redrawAfterCycle(false));
        newRows = std::max(newRows, frame->builtRows);
        full = std::min(full, redrawAfterCycle(true));
    }
    state.counters["redraw_ms"] = kept * 1e3;
    state.counters["new_rows"] = newRows;
    state.counters["full_redraw_ms"] = full * 1e3;

    const int n = std::max<int>(20, static_cast<int>(state.iterations()));
    const double ratio = FastestRatio(
        [&rig] { rig->Cycle(); },
        [&rig](int steps) {
            const ChainsAlone quiet(*rig);
            return SecondsPer([&rig] { rig->AcquisitionPass(); }, steps);
        },
        n);
    state.counters["ratio_to_chains"] = ratio;
}
BENCHMARK(BM_Fennic3DWaterfall)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

} // namespace
