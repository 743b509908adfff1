// The balancer's speed check on the scripted device at its highest sample
// rate (96 kHz), 16 frames per second, two planes, driven as the manager
// drives it: the inputs' acquisition pass and command 407. The data sets of
// both planes are full over the range 2 .. 101 Hz (every bin of 0.495 Hz
// holds twelve vectors and a level, the phase drifting slowly with the
// speed), and the shaft turns at 50 Hz with one pulse a revolution, so every
// cycle adds about three vectors a plane and evaluates and redraws the
// whole range.
//
//   BM_EquonSpeedCheckCycle: one iteration is one such cycle.
//
// Counters: realtime_factor, bins (per plane), and ratio_to_chains: time of
// the cycle over the time of the chains' pass alone (the same endpoints
// handed to a quiet instrument), both timed on the same rig after the loop,
// the fastest of alternating rounds of each.
#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "InstrumentRig.h"

#include "RunManager.h"
#include "SpeedCheckRun.h"
#include "TForm_Equon.h"
#include "Vr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>

namespace {

using bench_chains::RatioToChainsAlone;
using bench_timing::TimedLoop;

constexpr double kFrameRate = 16.0;
constexpr double kShaftHz = 50.0;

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

void Enter(VAzNumEdit* edit, const char* text) {
    edit->UserEnter();
    edit->UserTypes(text);
    edit->UserExit();
}

// The speed check measuring on two planes with full data sets; null with
// the reason when a step did not take.
std::unique_ptr<EquonRig> Prepare(int& bins, std::string& error) {
    auto rig = std::make_unique<EquonRig>();
    rig->PrecomputeTones();
    TForm_Equon* form = rig->form;
    form->Frame_RunManager->SetPlaneCount(2);
    form->Channels[0]->GetInput24()->ChangeInput(0);
    form->TriggerInput->ChangeInput(0);
    form->ActivateInput(form->Channels[1]->GetInput24());
    form->Channels[1]->GetInput24()->ChangeInput(1);
    const double rate = rig->GetOptions().sampleRate;
    rig->device.SetTrigger(0, [rate](std::int64_t i) {
        const double p = kShaftHz * static_cast<double>(i) / rate;
        return p - std::floor(p) < 0.5;
    });
    rig->SetSine(0, 500.0, kShaftHz);
    rig->SetSine(1, 300.0, kShaftHz);

    TFrame_RunManager& manager = *form->Frame_RunManager;
    manager.AddRun(0, 0);
    auto* run = dynamic_cast<SpeedCheckRunT*>(manager.SpeedCheckRun.get());
    if (run == nullptr || run->SetupPanel == nullptr) {
        error = "no speed check";
        return nullptr;
    }
    Enter(run->SetupPanel->Setup.VrNumEdit_max, "101");
    Enter(run->SetupPanel->Setup.VrNumEdit_min, "2");
    run->GetStage(0)->SetDone();
    // The user confirms the settings before the power button measures.
    form->SetEditFinished(true);
    if (rig->SwitchOn() != 0 || !form->SwitchedOn || run->MeasurementPanel == nullptr) {
        error = "the speed check did not start";
        return nullptr;
    }
    const SpeedRangeT range = run->Collection.Range();
    const SpeedCheckPlanesT planes = run->Collection.Planes(2);
    if (planes.size() != 2 || planes[1].Vector == nullptr) {
        error = "the second plane has no data sets";
        return nullptr;
    }
    bins = 0;
    for (double f = range.fMin + 0.5 * range.wExact; f < range.fMax; f += range.wExact, ++bins)
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 12; ++k) {
                const std::complex<double> v = std::polar(1.0 + 0.2 * p, 0.02 * f + 0.5 * p);
                planes[static_cast<std::size_t>(p)].Vector->Add(f, v.real(), v.imag());
                planes[static_cast<std::size_t>(p)].Rms->Add(f, 2.0 + 0.2 * p);
            }
    if (form->Channels[1]->VectorEndpoint->GetParent() == nullptr) {
        error = "plane B has no check chain";
        return nullptr;
    }
    return rig;
}

void BM_EquonSpeedCheckCycle(benchmark::State& state) {
    int bins = 0;
    std::string error;
    std::unique_ptr<EquonRig> rig = Prepare(bins, error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Past the first pulses: every cycle then carries vectors.
    rig->Cycles(4);
    auto* run = dynamic_cast<SpeedCheckRunT*>(rig->form->Frame_RunManager->SpeedCheckRun.get());
    if (!run->MeasurementPanel->HasRecommendations()) {
        state.SkipWithError("the full data sets gave no recommendation");
        return;
    }
    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["bins"] = bins;

    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    state.counters["ratio_to_chains"] = RatioToChainsAlone(
        *rig, [&rig] { rig->Cycle(); }, n);
}

} // namespace

BENCHMARK(BM_EquonSpeedCheckCycle)->Unit(benchmark::kMillisecond);
