// Runs fed by the engine: a balancing window on the instrument rig, a
// once-per-revolution pulse on the trigger line of an input and a vibration
// at the rotation frequency on its analog signal, measured through the
// plane channels' chains into the runs.
#include "EquonTestWindow.h"
#include "InstrumentRig.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheckRun.h"
#include "TForm_Equon.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInput.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <type_traits>
#include <vector>

namespace run_engine {

using Complex = std::complex<double>;
constexpr double Pi = 3.14159265358979323846;

// The trigger line and the vibration (m/s^2) as functions of the sample
// index, built on whole samples a revolution so that every pulse falls on
// the sample it is meant for.
struct ShaftT {
    std::function<bool(std::int64_t)> Pulse;
    std::function<double(std::int64_t)> Vibration;
};

// A constant speed of n samples a revolution; the revolution starts at a
// rising edge (high for its first half).
ShaftT SteadyShaft(std::int64_t n, double amplitude, double phase) {
    return {[n](std::int64_t i) { return i % n < n / 2; },
            [n, amplitude, phase](std::int64_t i) {
                return amplitude *
                       std::sin(2.0 * Pi * static_cast<double>(i % n) / static_cast<double>(n) +
                                phase);
            }};
}

// The rig's 12 kHz gives whole samples per revolution at every speed the
// tests use.
class EquonRig : public equontest::RigT<> {
public:
    using InstrumentRigT::InstrumentRigT;

    double Rate() const { return GetOptions().sampleRate; }
    // The settings are confirmed before the power button measures.
    int SwitchOn() {
        form->SetEditFinished(true);
        return InstrumentRigT::SwitchOn();
    }

    // The shaft on input 0's trigger line (high for the first half of each
    // revolution, so a revolution starts at a rising edge) and its vibration
    // on the analog signal of `input`.
    void SetShaft(const ShaftT& shaft, int input = 0) {
        device.SetTrigger(0, shaft.Pulse);
        SetSignal(input,
                  [vibration = shaft.Vibration](std::int64_t i, double) { return vibration(i); });
    }
    // Plane A on input 0 and, with two planes, plane B on input 1; the speed
    // from input 0's trigger line.
    void UsePlanes(int planes) { equontest::UsePlanes(*form, planes, 1); }
    template <class R, class... A> R* AddRun(A... args) {
        equontest::MeasureAcceleration(*form);
        if constexpr (std::is_same_v<R, InitialBalanceRunT> && sizeof...(A) == 0)
            if (InitialBalanceRunT* initial = equontest::StartJobsInitialRun(*form))
                return initial;
        equontest::StartJobsInitialRun(*form);
        return equontest::AppendRun<R>(*form, args...);
    }
};

// The peak vector of the signal at the rotation frequency over one
// revolution of n samples from `start`, against a unit tone that starts at
// the revolution's pulse: (2/n) sum x[i] e^(j 2 pi i / n).
Complex RevolutionVector(const std::function<double(std::int64_t)>& x, std::int64_t start, int n) {
    Complex sum;
    for (int i = 0; i < n; ++i)
        sum += x(start + i) * std::polar(1.0, 2.0 * Pi * i / n);
    return sum * (2.0 / n);
}

// A sample of the signal as the converter delivers it on an input whose
// lowest bit carries the trigger line: whole counts of si, that bit
// cleared.
double Delivered(double x, double si) {
    const auto counts = static_cast<int>(std::round(x / si));
    return static_cast<double>(counts & ~1) * si;
}

void Enter(VAzNumEdit* edit, const char* text) {
    edit->UserEnter();
    edit->UserTypes(text);
    edit->UserExit();
}

// ---- The balance run: vectors through the measurement chain ----

TEST(RunEngine, BalanceRunMeasuresTheCompensatedVectorThroughTheMeasurementChain) {
    // 40 Hz at 12 kHz: 300 samples a revolution, 4 revolutions a cycle.
    // Plane B's vibration is on input 1; the pulse on input 0 serves both.
    constexpr double f = 40.0;
    // About 3000 and 1300 counts of the converter at the rig's sensitivity.
    const double amplitude[2] = {900.0, 400.0};
    const ShaftT shafts[2] = {SteadyShaft(300, amplitude[0], 0.7),
                              SteadyShaft(300, amplitude[1], 2.0)};
    for (int planes : {1, 2}) {
        SCOPED_TRACE(planes);
        EquonRig rig;
        rig.SetShaft(shafts[0]);
        rig.SetSignal(1, [&shafts](std::int64_t i, double) { return shafts[1].Vibration(i); });
        rig.UsePlanes(planes);
        TForm_Equon& window = *rig.form;
        auto* run = rig.AddRun<InitialBalanceRunT>();
        window.VrNumEdit_Rounds->SetValue(10);
        ASSERT_EQ(rig.SwitchOn(), 0);
        EXPECT_EQ(run->GetStage(1)->State, ProcedureItemStateT::Running);

        // A steady speed, the reference taken a little above it: the band
        // around the reference, the chains, the settling.
        window.ReferenceSpeed = 1.015 * f;
        window.ComputeSpeedBand();
        for (int p = 0; p < planes; ++p) {
            EquonChannel& channel = *window.Channels[p];
            channel.ConnectMeasurementChain();
            ASSERT_NE(channel.VectorEndpoint->GetParent(), nullptr);
            // Both band filters are in front of the vector and turn and damp
            // it at f.
            EXPECT_GT(std::abs(channel.GetPhaseShift(f)), 0.02);
            EXPECT_LT(channel.GetAmplitudeResponse(f), 0.99);
        }
        run->ConnectSpeedChain();
        ASSERT_NE(run->RevEndpoint->GetParent(), nullptr);
        window.MeasurementState = 3;
        rig.Run(std::max(1.0, 3.0 * window.Band.SettleTime));

        window.MeasurementState = 4;
        const int expected[3] = {4, 8, 10};
        for (int cycle = 0; cycle < 3; ++cycle) {
            rig.Cycle();
            for (int p = 0; p < planes; ++p)
                EXPECT_EQ(run->GetMeasurementCount(p), expected[cycle]) << "cycle " << cycle;
        }
        EXPECT_EQ(run->RevFrequencies.size(), 10u);
        for (double rev : run->RevFrequencies)
            EXPECT_NEAR(rev, f, 1e-9);
        EXPECT_NEAR(run->Speed.Min, f, 1e-9);
        EXPECT_NEAR(run->Speed.Max, f, 1e-9);
        // Complete: the window switched itself off and the chains are gone.
        EXPECT_EQ(window.MeasurementState, 0);
        EXPECT_FALSE(window.SwitchedOn);
        EXPECT_EQ(run->GetStage(1)->State, ProcedureItemStateT::Done);
        EXPECT_EQ(run->RevEndpoint->GetParent(), nullptr);
        EXPECT_EQ(run->MeasuredPlanes, planes);

        for (int p = 0; p < planes; ++p) {
            EXPECT_EQ(window.Channels[p]->VectorEndpoint->GetParent(), nullptr);
            const Complex want = RevolutionVector(shafts[p].Vibration, 0, 300);
            EXPECT_NEAR(std::abs(want), amplitude[p], 1e-9);
            for (int n = 0; n < 10; ++n)
                EXPECT_LT(std::abs(run->GetMeasurement(p, n) - want), 2e-3 * amplitude[p])
                    << "plane " << p << " value " << n;
            EXPECT_LT(std::abs(run->MeanVib[p] - want), 2e-3 * amplitude[p]) << "plane " << p;
        }
    }
}

TEST(RunEngine, RevolutionsOutsideTheMeasuringStateAreNotCounted) {
    constexpr double f = 40.0;
    EquonRig rig;
    rig.SetShaft(SteadyShaft(300, 900.0, 0.0));
    rig.UsePlanes(1);
    TForm_Equon& window = *rig.form;
    auto* run = rig.AddRun<InitialBalanceRunT>();
    rig.SwitchOn();
    window.ReferenceSpeed = f;
    window.ComputeSpeedBand();
    window.Channels[0]->ConnectMeasurementChain();
    run->ConnectSpeedChain();
    window.MeasurementState = 3;
    rig.Cycles(5);
    EXPECT_TRUE(run->RevFrequencies.empty());
    EXPECT_EQ(run->GetCurrentMeasurementCount(), 0);
}

TEST(RunEngine, TheSpeedBandWithFilterOrderFourSpansAbout0613To1631TimesTheSpeed) {
    TForm_Equon window;
    window.FilterOrder = 4;
    window.ReferenceSpeed = 40.0;
    window.MainParams.SpeedDeviation = 2.0;
    window.ComputeSpeedBand();
    EXPECT_NEAR(window.Band.Lower / (0.98 * 40.0), 0.6132, 1e-4);
    EXPECT_NEAR(window.Band.Upper / (1.02 * 40.0), 1.631, 5e-4);
    EXPECT_EQ(window.Band.FilterOrder, 4);
    // -ln(0.001) x 4 / (lower edge x pi^2) seconds.
    EXPECT_NEAR(window.Band.SettleTime, 6.9078 * 4 / (window.Band.Lower * 9.8696), 1e-4);
}

// ---- Chains ----

// The modules between an endpoint and the input, from the endpoint up.
std::vector<VAZModule*> ChainAbove(const VAZModule* endpoint) {
    std::vector<VAZModule*> chain;
    for (VAZModule* m = endpoint->GetParent(); m != nullptr; m = m->GetParent())
        chain.push_back(m);
    return chain;
}

TEST(RunEngine, TheCheckChainFiltersTheLevelAndNotTheVector) {
    // The rig's inputs pass up to 0.45 x 12 kHz.
    const struct {
        double fMin, fMax;
        double lowPass; // 0: none
        double highPass;
    } cases[] = {
        {10.0, 50.0, 500.0, 5.0},
        {10.0, 600.0, 0.0, 5.0},
        {2.0, 101.0, 1010.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fMax);
        EquonRig rig;
        rig.UsePlanes(1);
        EquonChannel& channel = *rig.form->Channels[0];
        VAZInput* input = rig.inputs[0].get();
        ASSERT_GT(input->GetfLP(), 5000.0);
        ASSERT_LT(input->GetfHP(), 0.5 * c.fMin);
        channel.ConnectCheckChain(c.fMin, c.fMax);

        const auto vector = ChainAbove(channel.VectorEndpoint);
        ASSERT_EQ(vector.size(), 2u);
        const auto* module = dynamic_cast<VAZVector*>(vector[0]);
        ASSERT_NE(module, nullptr);
        EXPECT_DOUBLE_EQ(module->GetProcessTime(), 1.1 / c.fMin);
        EXPECT_EQ(module->GetOrder(), 1);
        EXPECT_EQ(module->GetPulsesPerRevolution(), 1);
        EXPECT_EQ(vector[1], input);

        const auto level = ChainAbove(channel.LevelEndpoint);
        ASSERT_EQ(level.size(), c.lowPass > 0.0 ? 4u : 3u);
        EXPECT_NE(dynamic_cast<TVRTRMS*>(level[0]), nullptr);
        const auto* hp = dynamic_cast<TVRHPIIR*>(level[1]);
        ASSERT_NE(hp, nullptr);
        EXPECT_DOUBLE_EQ(hp->GetCutOffFrequency1(), c.highPass);
        EXPECT_EQ(hp->GetFilterOrder(), 4);
        if (c.lowPass > 0.0) {
            const auto* lp = dynamic_cast<TVRTPIIR*>(level[2]);
            ASSERT_NE(lp, nullptr);
            EXPECT_DOUBLE_EQ(lp->GetCutOffFrequency1(), c.lowPass);
        }
        EXPECT_EQ(level.back(), input);
    }
}

TEST(RunEngine, ThePlaneNotInUseBuildsNoCheckChain) {
    EquonRig rig;
    rig.UsePlanes(1);
    rig.form->Channels[1]->GetInput24()->ChangeInput(1);
    rig.form->Channels[1]->ConnectCheckChain(10.0, 50.0);
    EXPECT_EQ(rig.form->Channels[1]->VectorEndpoint->GetParent(), nullptr);
    EXPECT_EQ(rig.form->Channels[1]->LevelEndpoint->GetParent(), nullptr);
}

// ---- Endpoints ----

TEST(RunEngine, AChannelTakesOnlyItsOwnEndpoints) {
    TForm_Equon window;
    auto run = std::make_unique<InitialBalanceRunT>(&window);
    EquonChannel& a = *window.Channels[0];
    EquonChannel& b = *window.Channels[1];
    const struct {
        VAZModule* endpoint;
        int result;
    } cases[] = {
        {a.VectorEndpoint, 0},
        {a.LevelEndpoint, 0},
        {b.VectorEndpoint, -100},
        {b.LevelEndpoint, -100},
        // The run's endpoint lives on channel A but is not one of its two.
        {run->RevEndpoint, -100},
        {nullptr, -100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.TakeEndpointData(c.endpoint), c.result);
    // An endpoint with no output leaves no values and no level.
    EXPECT_TRUE(a.NewValues.empty());
    EXPECT_FALSE(a.HasLevel);
}

// ---- The speed check: a run-up through the check chain ----

// Steps of constant speed, one second each, that change at whole
// revolutions and at cycle boundaries (12 kHz, 10 cycles a second). Each
// step doubles the speed, so the speed vector's estimate follows at once.
struct StepT {
    double Hz;
    double Amplitude;
};
struct RunUpT {
    std::vector<StepT> Steps;
    double Phase = 0.0;
    std::int64_t Rate = 12000;

    // The step of a sample (the last one goes on) and the revolution's
    // length in samples.
    std::size_t StepOf(std::int64_t i) const {
        return std::min<std::size_t>(static_cast<std::size_t>(i / Rate), Steps.size() - 1);
    }
    std::int64_t Samples(std::size_t k) const {
        return std::llround(static_cast<double>(Rate) / Steps[k].Hz);
    }
    // Samples since the revolution's pulse.
    std::int64_t Place(std::int64_t i) const {
        const std::size_t k = StepOf(i);
        return (i - static_cast<std::int64_t>(k) * Rate) % Samples(k);
    }
    ShaftT Shaft() const {
        return {[this](std::int64_t i) { return Place(i) < Samples(StepOf(i)) / 2; },
                [this](std::int64_t i) {
                    const std::size_t k = StepOf(i);
                    return Steps[k].Amplitude * std::sin(2.0 * Pi * static_cast<double>(Place(i)) /
                                                             static_cast<double>(Samples(k)) +
                                                         Phase);
                }};
    }
};

// The bin of a bin set that holds speed f; an empty record when the set
// does not reach it.
template <class V> V BinAt(const equon::IniDataBinSetT<V>& bins, double f) {
    const double k = std::floor((f - bins.Origin()) / bins.Width());
    if (!(k >= 0.0) || k >= static_cast<double>(bins.Bins().size()))
        return V{};
    return bins.Bins()[static_cast<std::size_t>(k)];
}

using VectorSetT = equon::DataSetImplT<speedsets::MeanValueT<double>>;
using RmsSetT = equon::DataSetImplT<speedsets::MaxValueT<double>>;

// A speed check over 2 .. 101 Hz (bins of 0.495 Hz; the level's high-pass
// at 1 Hz) on the rig, its settings confirmed.
struct SpeedCheckJob {
    explicit SpeedCheckJob(int planes) {
        equontest::MeasureAcceleration(*rig.form);
        rig.UsePlanes(planes);
        TFrame_RunManager& manager = *rig.form->Frame_RunManager;
        manager.AddRun(0, 0);
        run = dynamic_cast<SpeedCheckRunT*>(manager.SpeedCheckRun.get());
        Enter(run->SetupPanel->Setup.VrNumEdit_max, "101");
        Enter(run->SetupPanel->Setup.VrNumEdit_min, "2");
        run->GetStage(0)->SetDone();
    }
    const VectorSetT& Vectors(int p) const {
        return *dynamic_cast<const VectorSetT*>(Plane(p).Vector);
    }
    const RmsSetT& Rms(int p) const { return *dynamic_cast<const RmsSetT*>(Plane(p).Rms); }
    SpeedCheckPlaneT Plane(int p) const {
        return run->Collection.Planes(2)[static_cast<std::size_t>(p)];
    }
    int Count(int p) const {
        int n = 0;
        for (const auto& bin : Vectors(p).Bins().Bins())
            n += bin.Count;
        return n;
    }

    EquonRig rig;
    SpeedCheckRunT* run = nullptr;
};

TEST(RunEngine, ARunUpThroughTheCheckChainFillsTheSpeedBins) {
    const RunUpT runUp{{{10.0, 600.0}, {20.0, 600.0}, {40.0, 600.0}, {80.0, 600.0}}, 0.4};
    SpeedCheckJob job(1);
    const ShaftT shaft = runUp.Shaft();
    job.rig.SetShaft(shaft);
    ASSERT_EQ(job.rig.SwitchOn(), 0);
    EXPECT_EQ(job.run->GetStage(1)->State, ProcedureItemStateT::Running);
    EXPECT_EQ(job.run->Collection.Range().wExact, 0.495);
    const EquonChannel& channel = *job.rig.form->Channels[0];
    ASSERT_NE(channel.VectorEndpoint->GetParent(), nullptr);
    ASSERT_NE(channel.LevelEndpoint->GetParent(), nullptr);
    job.rig.Cycles(40);
    const double si = job.rig.inputs[0]->GetSIMultiplier();
    const auto delivered = [&shaft, si](std::int64_t i) {
        return Delivered(shaft.Vibration(i), si);
    };

    // One vector a revolution, in the bin of its step's speed: every
    // revolution that ended within the 40 cycles, but the first (the pulse
    // train starts high) and the last (its closing pulse comes in cycle 41).
    const double rate = job.rig.Rate();
    for (std::size_t k = 0; k < runUp.Steps.size(); ++k) {
        const StepT& step = runUp.Steps[k];
        SCOPED_TRACE(step.Hz);
        const auto revolutions = static_cast<int>(step.Hz);
        const int lost = (k == 0 ? 1 : 0) + (k + 1 == runUp.Steps.size() ? 1 : 0);
        const auto vector = BinAt(job.Vectors(0).Bins(), step.Hz);
        EXPECT_EQ(vector.Count, revolutions - lost);
        const auto n = static_cast<int>(std::lround(rate / step.Hz));
        const auto start = static_cast<std::int64_t>(k) * static_cast<std::int64_t>(rate);
        const Complex want = RevolutionVector(delivered, start, n) / std::sqrt(2.0);
        EXPECT_NEAR(std::abs(want), step.Amplitude / std::sqrt(2.0), 1e-3 * step.Amplitude);
        EXPECT_LT(std::abs(vector.Mean() - want), 1e-9 * std::abs(want));

        // The level: the true RMS of a cycle (a whole number of periods)
        // combined with the one before, sqrt(2) x A / sqrt(2), within what
        // the level's high-pass leaves of each change of speed. The first
        // step holds the high-pass's start.
        const auto rms = BinAt(job.Rms(0).Bins(), step.Hz);
        EXPECT_EQ(rms.Count, vector.Count);
        if (k > 0) {
            EXPECT_NEAR(rms.Maximum, step.Amplitude, 0.02 * step.Amplitude);
        }
    }
    EXPECT_EQ(job.Count(0), 9 + 20 + 40 + 79);

    job.rig.SwitchOff();
    EXPECT_EQ(job.run->RevEndpoint->GetParent(), nullptr);
    EXPECT_EQ(channel.VectorEndpoint->GetParent(), nullptr);
    EXPECT_EQ(channel.LevelEndpoint->GetParent(), nullptr);
}

// A cycle in which the input of plane B delivered nothing: plane A's
// vectors of that cycle are dropped and the level combination starts again.
// The last 20 Hz revolution closes in the first 40 Hz cycle; its level, the
// loud 40 Hz one, is combined with the quiet 20 Hz level of the cycle
// before, unless that cycle failed.
TEST(RunEngine, ACycleThatFailsToSynchroniseDropsItsVectorsAndRestartsTheLevels) {
    const RunUpT runUp{{{10.0, 300.0}, {20.0, 300.0}, {40.0, 900.0}}, 0.0};
    const double l20 = 300.0 / std::sqrt(2.0);
    const double l40 = 900.0 / std::sqrt(2.0);
    // The failure, if any, in the last 20 Hz cycle (cycle 19, counted from
    // 0), which holds two revolutions.
    const struct {
        bool fail;
        int count20;
        double max20;
    } cases[] = {
        {false, 20, std::hypot(l40, l20)},
        {true, 18, l40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fail ? "failed cycle" : "complete cycles");
        SpeedCheckJob job(2);
        job.rig.SetShaft(runUp.Shaft());
        job.rig.SetSine(1, 100.0, 20.0);
        job.rig.SwitchOn();
        job.rig.Cycles(19);
        if (c.fail)
            job.rig.device.FailNextGetData(1, -1);
        job.rig.AcquisitionPass();
        EquonChannel& a = *job.rig.form->Channels[0];
        // Plane A's input delivered its two revolutions either way.
        EXPECT_EQ(a.NewValues.size(), 2u);
        job.rig.form->VirtF(407, nullptr);
        EXPECT_TRUE(a.NewValues.empty());
        job.rig.Cycles(5);
        const auto vectors = BinAt(job.Vectors(0).Bins(), 20.0);
        EXPECT_EQ(vectors.Count, c.count20);
        EXPECT_NEAR(BinAt(job.Rms(0).Bins(), 20.0).Maximum, c.max20, 0.01 * c.max20);
    }
}

} // namespace run_engine
