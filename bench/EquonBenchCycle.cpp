// The balancer measuring a two-plane initial run on the scripted device at
// its highest sample rate (96 kHz), 16 frames per second, driven as the
// manager drives it: the inputs' acquisition pass and command 407. The shaft
// turns at 25 Hz (1500 1/min) with one pulse a revolution on input 0's
// trigger line, the planes' vibrations are sines at the rotation frequency on
// inputs 0 and 1, and the run measures 60000 revolutions. Each cycle: the
// speed view's evaluation, the measurement state machine, the run's
// collection of the revolutions' speeds and both planes' vectors, and both
// vibration views with the spread shown, whose thinning takes the cycle's
// new vectors. The run already holds close to 60000 vectors a plane: a
// normal scatter of 5 % around the measured mean, its largest vector first,
// so that the axis stays put.
//
//   BM_EquonBalanceCycle: one iteration is one such cycle (a fixed number,
//   so that the run stays short of its last revolution).
//
// Counters: realtime_factor; ratio_to_chains: time of the cycle over the
// time of the chains' pass alone (the same endpoints handed to a quiet
// instrument), both timed on the same rig after the loop, the fastest of
// alternating rounds of each; ratio_to_short_history: time of a cycle with
// the long history (57000 vectors a plane and more) over the time of a cycle
// with a short one (600), the same scatter, both timed before the loop, the
// fastest of five rounds of each; history (vectors a plane at the end),
// drawn_short and drawn (plane A's spread dots with the short and the long
// history).
//
// Goals: realtime_factor above 1 (a cycle takes less than its 62.5 ms);
// ratio_to_chains below 2 (the window's own work costs less than the chains
// that feed it); ratio_to_short_history below 1.2 (the spread's cost does not
// grow with the revolutions already drawn).
#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "InstrumentRig.h"

#include "Buttons.h"
#include "EquonChannel.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_MainPanelBalanceMeasurement.h"
#include "TFrame_Speed.h"
#include "TFrame_Vibration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <string>

namespace {

using bench_chains::RatioToChainsAlone;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;
using Complex = std::complex<double>;

constexpr double kFrameRate = 16.0;
constexpr double kShaftHz = 25.0;
constexpr int kRounds = 60000;
constexpr int kShortHistory = 600;
// After the long history is in, about 1040 cycles of 1.56 revolutions follow
// (the comparison's rounds, the loop and the chains' ratio): the long
// history leaves room for almost twice as many.
constexpr int kLoopCycles = 400;
constexpr int kHistoryRounds = 5;
constexpr int kCyclesPerHistoryRound = 40;
constexpr int kLongHistory = kRounds - 3000;

struct RigOptions {
    unsigned type = 710;
    int inputs = 2;
    double sampleRate = instrument_rig::RigDevice::kHighestRate;
    double frameRate = kFrameRate;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    std::size_t exportArea = 0;
};
using EquonRig = instrument_rig::InstrumentRigT<TForm_Equon, RigOptions>;

struct Bench {
    std::unique_ptr<EquonRig> rig;
    BalanceRunT* run = nullptr;
    TFrame_Vibration* views[2] = {};
    // The centre of each plane's scatter: the mean of the vectors the chains
    // measured.
    Complex centre[2];
    std::mt19937_64 random{20240607};
};

BalanceRunT* CurrentBalanceRun(const EquonRig& rig) {
    return dynamic_cast<BalanceRunT*>(rig.form->CurrentRun());
}

// A measured vector appended to the run as its collection appends one.
void AddVector(BalanceRunT& run, int plane, Complex v) {
    run.VibVectors[plane].push_back(v);
    MeanSigmaValueT<Complex>& stats = run.VibVector[plane];
    stats.Count += 1;
    stats.Mean += v;
    stats.Spread1 += v.real() * v.real();
    stats.Spread2 += v.real() * v.imag();
    stats.Spread3 += v.imag() * v.imag();
    MaxValueT<Complex>& largest = run.MaxVector[plane];
    if (std::abs(v) > std::abs(largest.First))
        largest.First = v;
    largest.Second += v;
    largest.Count += 1;
}

// The history of both planes grown to n vectors: a normal scatter of 5 % of
// the mean's magnitude, cut at 4 standard deviations.
void GrowHistory(Bench& b, int n) {
    std::normal_distribution<double> noise(0.0, 0.05);
    for (int p = 0; p < 2; ++p) {
        const double m = std::abs(b.centre[p]);
        while (static_cast<int>(b.run->VibVectors[p].size()) < n) {
            const Complex d(noise(b.random), noise(b.random));
            if (std::abs(d) < 0.2)
                AddVector(*b.run, p, b.centre[p] + m * d);
        }
    }
}

// The initial run of a two-plane job measuring with both spreads shown and
// the short history in; the reason when a step did not take.
bool Prepare(Bench& b, std::string& error) {
    b.rig = std::make_unique<EquonRig>();
    EquonRig& rig = *b.rig;
    rig.PrecomputeTones();
    TForm_Equon* form = rig.form;
    form->RadioButton_TwoPlanes->SetChecked(true);
    if (form->GetVibChannelCount() != 2) {
        error = "the job has no second plane";
        return false;
    }
    form->Channels[0]->GetInput24()->ChangeInput(0);
    form->Channels[1]->GetInput24()->ChangeInput(1);
    form->TriggerInput->ChangeInput(0);
    const double rate = rig.GetOptions().sampleRate;
    rig.device.SetTrigger(0, [rate](std::int64_t i) {
        const double p = kShaftHz * static_cast<double>(i) / rate;
        return p - std::floor(p) < 0.5;
    });
    rig.SetSine(0, 20.0, kShaftHz);
    rig.SetSine(1, 15.0, kShaftHz);

    TFrame_RunManager& manager = *form->Frame_RunManager;
    // The first job, as activating the window builds it.
    if (manager.Runs.empty())
        manager.ResetRuns();
    // The job goes straight to its initial run.
    if (manager.SpeedCheckRun)
        manager.SpeedCheckRun->SetDiscarded();
    b.run = CurrentBalanceRun(rig);
    if (b.run == nullptr || b.run->Group != 1 || b.run->Index != 0) {
        error = "the initial run is not the current run";
        return false;
    }
    form->VrNumEdit_Rounds->SetValue(kRounds);
    form->SetEditFinished(true);
    if (rig.SwitchOn() != 0 || !form->SwitchedOn) {
        error = "the window did not switch on";
        return false;
    }
    for (int cycle = 0; cycle < 100 && b.run->GetMeasurementCount(1) < 16; ++cycle)
        rig.Cycle();
    if (form->MeasurementState != 4 || b.run->GetMeasurementCount(0) < 16 ||
        b.run->GetMeasurementCount(1) < 16) {
        error = "the run does not measure both planes";
        return false;
    }
    if (form->Frame_Speed->Endpoints[0] == nullptr ||
        form->Frame_Speed->Endpoints[0]->GetParent() == nullptr) {
        error = "the speed view does not measure";
        return false;
    }
    auto* panel =
        dynamic_cast<TFrame_MainPanelBalanceMeasurement*>(b.run->GetStage(1)->MainPanel.get());
    if (panel == nullptr) {
        error = "the run has no measurement panel";
        return false;
    }
    for (int p = 0; p < 2; ++p) {
        b.views[p] = panel->View(p);
        if (b.views[p] == nullptr) {
            error = "a plane has no vibration view";
            return false;
        }
        b.centre[p] = b.run->VibVector[p].Mean / static_cast<double>(b.run->VibVector[p].Count);
        // The largest vector of the whole history first: the axis is scaled
        // once.
        AddVector(*b.run, p, b.centre[p] * 1.21);
    }
    // The measurement area as high as the views, where the window's layout
    // has not sized it.
    if (b.views[0]->Chart->Height() <= 0)
        form->CategoryPanel_Measurement->SetBounds(0, 0, 600, 342);
    GrowHistory(b, kShortHistory);
    for (TFrame_Vibration* view : b.views)
        view->cxButton_Spread->Click();
    rig.Cycle();
    for (TFrame_Vibration* view : b.views)
        if (!view->cxButton_Spread->Down() || view->PixelRadius <= 0 ||
            view->DrawnRecords.empty()) {
            error = "a spread is not drawn";
            return false;
        }
    return true;
}

// Seconds per cycle, the fastest of the rounds.
double FastestCycle(EquonRig& rig) {
    double best = 1e300;
    for (int round = 0; round < kHistoryRounds; ++round)
        best = std::min(best, SecondsPer([&rig] { rig.Cycle(); }, kCyclesPerHistoryRound));
    return best;
}

void BM_EquonBalanceCycle(benchmark::State& state) {
    Bench b;
    std::string error;
    if (!Prepare(b, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    EquonRig& rig = *b.rig;
    // Both histories timed after cycles of their own, untimed.
    rig.Cycles(kCyclesPerHistoryRound);
    const double shortCycle = FastestCycle(rig);
    const auto drawnShort = b.views[0]->DrawnRecords.size();
    GrowHistory(b, kLongHistory);
    // The long history thinned once, outside the timing.
    rig.Cycles(kCyclesPerHistoryRound);
    const double longCycle = FastestCycle(rig);
    if (rig.form->MeasurementState != 4) {
        state.SkipWithError("the measurement stopped");
        return;
    }

    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig.Cycle()); });
    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    const double ratio = RatioToChainsAlone(
        rig, [&rig] { rig.Cycle(); }, n);
    if (rig.form->MeasurementState != 4 || b.run->GetMeasurementCount(0) >= kRounds) {
        state.SkipWithError("the run reached its last revolution while timed");
        return;
    }
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["ratio_to_chains"] = ratio;
    state.counters["ratio_to_short_history"] = longCycle / shortCycle;
    state.counters["drawn_short"] = static_cast<double>(drawnShort);
    state.counters["drawn"] = static_cast<double>(b.views[0]->DrawnRecords.size());
    state.counters["history"] = b.run->GetMeasurementCount(0);
}

} // namespace

BENCHMARK(BM_EquonBalanceCycle)->Unit(benchmark::kMillisecond)->Iterations(kLoopCycles);
