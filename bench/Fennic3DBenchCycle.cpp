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
#include "Fennic3DRigSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_timing::FastestRatio;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;
using fennic3d_rig::Fennic3DRig;
using ChainsAlone = bench_chains::ChainsAloneT<Fennic3DRig>;

constexpr double kFrameRate = 16.0;
// Lines × spectra kept at a memory load of exactly 100 %.
constexpr long long kLargestHistory = 1LL << 22;

// The window in FFT mode, 2D view, analysed up to 40 kHz (no decimation at
// 96 kHz), the time window item given, 99 % overlap, peak list on; switched
// on. Null with the reason when a step did not take.
std::unique_ptr<Fennic3DRig> Prepare(int timeWindowItem, std::string& error) {
    fennic3d_rig::RigOptions options;
    options.sampleRate = fennic3d_rig::RigDevice::kHighestRate;
    options.frameRate = kFrameRate;
    options.inputs = 1;
    auto rig = std::make_unique<Fennic3DRig>(options);
    rig->SetTones(0, {{1.0, 120.0, 0.0}, {0.3, 1234.5, 0.4}, {0.05, 17500.0, 1.1}});
    std::vector<std::string> lines = {rig->InputLine(0, 0), "3D=0", "Mode=0", "fminAnalyze=10",
                                      "fmaxAnalyze=40000",
                                      "TimeWindow=" + std::to_string(timeWindowItem),
                                      "Overlapping=99", "NumFFTs=4", "PeakMode=1", "PeakXValue=1",
                                      "PeakYValue=1"};
    rig->Apply(lines);
    TForm_Fennic3D* form = rig->form;
    // The largest history the memory allows for these lines.
    if (form->linesInternal <= 0) {
        error = "no FFT settings";
        return nullptr;
    }
    const long long kept = std::min<long long>(1000, kLargestHistory / form->linesInternal);
    // The reader takes a key's first line: replace the first guess.
    std::replace(lines.begin(), lines.end(), std::string("NumFFTs=4"),
                 "NumFFTs=" + std::to_string(kept));
    rig->Apply(lines);
    if (static_cast<long long>(form->linesInternal) * form->spectraKept != kLargestHistory) {
        error = "the history is " + std::to_string(form->linesInternal) + " lines x " +
                std::to_string(form->spectraKept) + " spectra, not 2^22";
        return nullptr;
    }
    if (!form->fftSettingsValid || form->view3D || form->mode != 0) {
        error = "the settings were refused or the window is not in the 2D FFT view";
        return nullptr;
    }
    if (rig->SwitchOn() != 0 || !form->SwitchedOn) {
        error = "the analyzer did not switch on";
        return nullptr;
    }
    return rig;
}

void BM_Fennic3DCycle(benchmark::State& state) {
    std::string error;
    std::unique_ptr<Fennic3DRig> rig = Prepare(static_cast<int>(state.range(0)), error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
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
