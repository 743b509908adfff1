#include "IniFiles.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TFrame_Rotor.h"
#include "TFrame_Tolerance.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace runtest {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// A balancing window with its run list; runs are appended as the run
// manager appends them and measured through the acquisition road.
struct Job {
    Job() {
        // Built by hand, run after run: the tree's focus stays where the test
        // puts it and interrupted values are kept.
        window.MainParams.SwitchPanels = false;
        window.MainParams.ClearInterrupted = false;
    }

    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;

    template <class R, class... A> R* Add(A... args) {
        auto run = std::make_unique<R>(&window, args...);
        R* raw = run.get();
        manager.Runs.push_back(std::move(run));
        raw->Node = manager.cxTreeList_Runs->Add();
        raw->Node->Data = raw;
        raw->CreateFirstStage();
        return raw;
    }

    // Measures the run: every revolution at f Hz, every plane delivers its
    // value per revolution, `perCycle` values an acquisition cycle.
    void Measure(BalanceRunT* run, const Complex vib[2], double f = 25.0, int rounds = 10,
                 int perCycle = 4) {
        window.VrNumEdit_Rounds->SetValue(rounds);
        run->StartMeasurement();
        window.MeasurementState = 4;
        for (int cycle = 0; cycle < 100 && window.MeasurementState == 4; ++cycle) {
            for (int i = 0; i < perCycle; ++i) {
                run->RevFrequencies.push_back(f);
                run->Speed.Mean.Mean += f;
                run->Speed.Mean.Count += 1;
            }
            for (int c = 0; c < window.GetVibChannelCount(); ++c) {
                EquonChannel* channel = window.GetVibChannel(c);
                for (int i = 0; i < perCycle; ++i)
                    channel->NewValues.push_back(vib[channel->GetPlane()]);
            }
            run->ProcessVibration();
        }
    }
};

TEST(RunBalancing, WorkedOnePlaneExampleGivesTheInfluenceAndClassZero) {
    Job job;
    auto* initial = job.Add<InitialBalanceRunT>();
    const Complex v0[2] = {Complex(2, 0), Complex()};
    job.Measure(initial, v0);
    EXPECT_EQ(initial->State, ProcedureItemStateT::Done);

    auto* test = job.Add<TestBalanceRunT>(1, true);
    test->UAdd[0] = Complex(0, 10);
    test->URem[0] = test->UAdd[0];
    test->Stages[0]->SetDone();
    ASSERT_NE(test->GetStage(1), nullptr);
    const Complex v1[2] = {Complex(2, 2), Complex()};
    job.Measure(test, v1);

    ASSERT_NE(test->GetStage(2), nullptr);
    EXPECT_EQ(test->CalculationResult, 0);
    EXPECT_NEAR(std::abs(test->UCalc[0] - Complex(10, 10)), 0.0, 1e-9);
    // The earlier run is solved again with the same rows: c1 x 2 = 10.
    EXPECT_NEAR(std::abs(initial->UCalc[0] - Complex(10, 0)), 0.0, 1e-9);

    // Taking the test mass back leaves the rotor's own unbalance.
    test->MassChangeRev[0] = true;
    test->UpdateAddedUnbalance(0);
    test->UpdateResult();
    EXPECT_NEAR(std::abs(test->UAim[1][0] - Complex(10, 0)), 0.0, 1e-9);
    // Predicted vibration without the test mass is the initial one, RMS by
    // default, pointing along the residual unbalance.
    EXPECT_NEAR(std::abs(test->UAim[5][0] - Complex(2 / std::sqrt(2.0), 0)), 0.0, 1e-9);
    const double velocity = 2 / (2 * kPi * 25.0) / std::sqrt(2.0);
    EXPECT_NEAR(std::abs(test->UAim[4][0]), velocity, 1e-12);
    EXPECT_NEAR(std::arg(test->UAim[4][0]), 0.0, 1e-9);
}

TEST(RunBalancing, EqualVectorsLeaveTheSystemRankDeficientAndUnsolved) {
    Job job;
    auto* initial = job.Add<InitialBalanceRunT>();
    const Complex v[2] = {Complex(2, 0), Complex()};
    job.Measure(initial, v);
    auto* test = job.Add<TestBalanceRunT>(1, true);
    test->UAdd[0] = Complex(0, 10);
    test->Stages[0]->SetDone();
    job.Measure(test, v);
    EXPECT_EQ(test->CalculationResult, 3);
    EXPECT_EQ(test->UCalc[0], Complex());
    EXPECT_FALSE(test->IsCalculationValid());
}

// A test mass that changes a vibration of 300 by 1: the job is calculated
// whatever the unit and level of the vibration (the rank follows the
// relative effect, 1/300), and the result is exact: K = 5i / 1 per unit of
// the level, so the test run's total unbalance is K times its vibration.
TEST(RunBalancing, TheVerdictOnATestMassDoesNotDependOnTheVibrationsUnit) {
    for (const double level : {1.0, 1000.0, 0.01}) {
        SCOPED_TRACE(level);
        Job job;
        auto* initial = job.Add<InitialBalanceRunT>();
        const Complex v0[2] = {Complex(300.0 * level, 0), Complex()};
        job.Measure(initial, v0);
        auto* test = job.Add<TestBalanceRunT>(1, true);
        test->UAdd[0] = Complex(0, 5);
        test->Stages[0]->SetDone();
        const Complex v1[2] = {Complex(301.0 * level, 0), Complex()};
        job.Measure(test, v1);
        ASSERT_TRUE(test->IsCalculationValid());
        EXPECT_EQ(test->CalculationResult, 0);
        EXPECT_EQ(test->OnePlaneCalculation.rank, 2);
        EXPECT_FALSE(test->IsCalculationUncertain());
        EXPECT_NEAR(std::abs(test->UCalc[0] - Complex(0, 5.0 * 301.0)), 0.0, 1e-9);
    }
}

// A rotor of one plane without noise: v = h (U0 + added). Every run's
// calculated unbalance is the rotor's true total unbalance.
TEST(RunBalancing, SimulatedOnePlaneRotorGivesTheTrueUnbalanceInEveryRun) {
    const Complex h(0.3, -0.4);
    const Complex u0(0.002, 0.001);
    const Complex testMass(0.0, 0.004);
    const Complex correction(-0.0015, -0.0012);

    Job job;
    auto* initial = job.Add<InitialBalanceRunT>();
    const Complex v0[2] = {h * u0, Complex()};
    job.Measure(initial, v0, 30.0);

    auto* test = job.Add<TestBalanceRunT>(1, true);
    test->UAdd[0] = testMass;
    test->MassChangeRev[0] = true;
    test->UpdateAddedUnbalance(0);
    test->Stages[0]->SetDone();
    const Complex v1[2] = {h * (u0 + testMass), Complex()};
    job.Measure(test, v1, 30.0);
    EXPECT_NEAR(std::abs(test->UCalc[0] - (u0 + testMass)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(initial->UCalc[0] - u0), 0.0, 1e-12);
    // The test mass comes off again: the residual is the rotor's own.
    EXPECT_NEAR(std::abs(test->UAim[1][0] - u0), 0.0, 1e-12);

    test->Stages[2]->SetDone(); // the user confirms the result
    EXPECT_EQ(test->State, ProcedureItemStateT::Done);
    auto* check = job.Add<CorrectionBalanceRunT>(0);
    check->UAdd[0] = correction;
    check->UpdateAddedUnbalance(0);
    check->Stages[0]->SetDone();
    const Complex v2[2] = {h * (u0 + correction), Complex()};
    job.Measure(check, v2, 30.0);
    EXPECT_NEAR(std::abs(check->UPre[0]), 0.0, 1e-15);
    EXPECT_EQ(check->CalculationResult, 0);
    EXPECT_NEAR(std::abs(check->UCalc[0] - (u0 + correction)), 0.0, 1e-12);
}

// Two planes without noise: v = H (U0 + added). The last test run and the
// earlier runs it solves again all get the true total unbalance.
TEST(RunBalancing, SimulatedTwoPlaneRotorGivesTheTrueUnbalanceInEveryRun) {
    const Complex h[2][2] = {{Complex(0.3, -0.4), Complex(0.05, 0.1)},
                             {Complex(-0.08, 0.02), Complex(0.25, 0.35)}};
    const Complex u0[2] = {Complex(0.002, 0.001), Complex(-0.001, 0.0015)};
    auto vib = [&](const Complex u[2], Complex v[2]) {
        for (int p = 0; p < 2; ++p)
            v[p] = h[p][0] * u[0] + h[p][1] * u[1];
    };

    Job job;
    job.manager.PlaneCount = 2;
    auto* initial = job.Add<InitialBalanceRunT>();
    Complex v[2];
    vib(u0, v);
    job.Measure(initial, v);

    const Complex t0(0.0, 0.004);
    auto* test1 = job.Add<TestBalanceRunT>(1, false);
    test1->UAdd[0] = t0;
    test1->MassChangeRev[0] = true;
    test1->UpdateAddedUnbalance(0);
    test1->Stages[0]->SetDone();
    const Complex u1[2] = {u0[0] + t0, u0[1]};
    vib(u1, v);
    job.Measure(test1, v);
    EXPECT_EQ(test1->State, ProcedureItemStateT::Done);
    EXPECT_EQ(test1->GetStage(2), nullptr);

    const Complex t1(0.003, 0.0);
    auto* test2 = job.Add<TestBalanceRunT>(2, true);
    test2->UAdd[1] = t1;
    test2->URem[1] = t1;
    test2->Stages[0]->SetDone();
    const Complex u2[2] = {u0[0], u0[1] + t1};
    vib(u2, v);
    job.Measure(test2, v);

    EXPECT_EQ(test2->CalculationResult, 0);
    for (int p = 0; p < 2; ++p) {
        EXPECT_NEAR(std::abs(test2->UCalc[p] - u2[p]), 0.0, 1e-12) << p;
        EXPECT_NEAR(std::abs(test1->UCalc[p] - u1[p]), 0.0, 1e-12) << p;
        EXPECT_NEAR(std::abs(initial->UCalc[p] - u0[p]), 0.0, 1e-12) << p;
    }

    // A check run after a correction in both planes.
    test2->Stages[2]->SetDone();
    const Complex c[2] = {Complex(-0.002, -0.001), Complex(0.001, -0.0015)};
    auto* check = job.Add<CorrectionBalanceRunT>(0);
    check->UAdd[0] = c[0];
    check->UAdd[1] = c[1];
    check->Stages[0]->SetDone();
    // The second test mass stays on the rotor.
    const Complex u3[2] = {u0[0] + c[0], u0[1] + t1 + c[1]};
    vib(u3, v);
    job.Measure(check, v);
    EXPECT_EQ(check->CalculationResult, 0);
    for (int p = 0; p < 2; ++p)
        EXPECT_NEAR(std::abs(check->UCalc[p] - u3[p]), 0.0, 1e-12) << p;

    // Taken as measured with one plane only, the run cannot be solved in a
    // two-plane job, and its last result stays.
    check->MeasuredPlanes = 1;
    check->Recalculate();
    EXPECT_EQ(check->CalculationResult, 3);
    EXPECT_NEAR(std::abs(check->UCalc[1] - u3[1]), 0.0, 1e-12);
}

TEST(RunBalancing, TwoPlanesWithTwoRunsFail) {
    const Complex v[2] = {Complex(1, 0), Complex(0, 1)};
    // Measured with two planes, but two rows are fewer than three.
    Job two;
    two.manager.PlaneCount = 2;
    auto* first = two.Add<InitialBalanceRunT>();
    two.Measure(first, v);
    auto* second = two.Add<CorrectionBalanceRunT>(0);
    second->UAdd[0] = Complex(0.001, 0);
    second->Stages[0]->SetDone();
    const Complex w[2] = {Complex(2, 0), Complex(0, 3)};
    two.Measure(second, w);
    EXPECT_EQ(second->MeasuredPlanes, 2);
    EXPECT_EQ(second->CalculationResult, 3);
}

TEST(RunBalancing, BalanceQualityFollowsEccentricityTimesAngularSpeed) {
    Job job;
    auto* run = job.Add<CorrectionBalanceRunT>(0);
    run->UCalc[0] = std::polar(0.0004, 1.0); // kg m
    auto& params = job.window.MainParams;

    run->UpdateResult();
    EXPECT_EQ(run->UAim[0][0], Complex()); // neither mass nor speed known

    params.RotorMassKnown = true;
    params.OperationSpeedKnown = true;
    params.mRot = 20.0;    // kg
    params.OpSpeed = 50.0; // Hz = 3000 rpm
    run->UpdateResult();
    const double e = 0.0004 / 20.0;               // m
    const double omega = 3000.0 / 60.0 * 2 * kPi; // rad/s
    EXPECT_NEAR(std::abs(run->UAim[0][0]), e * omega, 1e-12);
    EXPECT_NEAR(std::arg(run->UAim[0][0]), 1.0, 1e-12);
    EXPECT_NEAR(std::abs(run->UAim[2][0]), 0.0004 / 0.1, 1e-12);

    // Degenerate settings give 0, never a NaN or an infinity.
    params.mRot = 0.0;
    job.window.Channels[0]->Frame_Rotor->RotorRadius.Value = 0.0;
    run->UpdateResult();
    EXPECT_EQ(run->UAim[0][0], Complex());
    EXPECT_EQ(run->UAim[2][0], Complex());
    for (int aim = 0; aim < 6; ++aim)
        EXPECT_TRUE(std::isfinite(std::abs(run->UAim[aim][0]))) << aim;

    job.window.Channels[0]->Frame_Tolerance->Tolerance.Value = 0.0004;
    params.BalanceAim = 1;
    EXPECT_TRUE(run->IsPlaneInTolerance(0)); // equal counts as within
    job.window.Channels[0]->Frame_Tolerance->Tolerance.Value = 0.00039;
    EXPECT_FALSE(run->AllPlanesInTolerance());
}

TEST(RunBalancing, MeasurementTakesFourValuesACycleUpToMaxRoundsAndCompensatesTheChain) {
    Job job;
    EquonChannel& channel = *job.window.Channels[0];
    channel.SIMultiplier = 0.001;
    channel.PhaseShift = 0.5;
    channel.AmplitudeResponse = 2.0;
    auto* run = job.Add<InitialBalanceRunT>();
    // Shown exact, as the window shows a stored count that rounding would
    // change too much: the run truncates it.
    job.window.VrNumEdit_Rounds->SetFullPrecision(true);
    job.window.VrNumEdit_Rounds->SetValue(10.9);
    ASSERT_DOUBLE_EQ(job.window.VrNumEdit_Rounds->Value(), 10.9);
    run->StartMeasurement();
    job.window.MeasurementState = 4;
    EXPECT_EQ(run->MaxRounds, 10);

    // No revolution yet: the values wait.
    channel.NewValues.assign(4, Complex(1, 0));
    run->ProcessVibration();
    EXPECT_EQ(run->GetCurrentMeasurementCount(), 0);
    EXPECT_EQ(channel.NewValues.size(), 4u);

    run->RevFrequencies.push_back(20.0);
    const int expected[3] = {4, 8, 10};
    for (int cycle = 0; cycle < 3; ++cycle) {
        channel.NewValues.assign(4, Complex(1000, 0));
        run->ProcessVibration();
        EXPECT_EQ(run->GetCurrentMeasurementCount(), expected[cycle]);
        EXPECT_TRUE(channel.NewValues.empty());
    }
    EXPECT_EQ(job.window.MeasurementState, 0);
    EXPECT_EQ(run->GetStage(1)->State, ProcedureItemStateT::Done);
    const Complex want = std::polar(1000 * 0.001 / 2.0, -0.5);
    EXPECT_NEAR(std::abs(run->MeanVib[0] - want), 0.0, 1e-12);
    EXPECT_NEAR(run->NormSum, std::norm(want), 1e-12);
    EXPECT_EQ(run->GetStatistics(0).Count, 10u);
}

TEST(RunBalancing, StoppingEarlyKeepsOrClearsTheValues) {
    for (bool clear : {false, true}) {
        Job job;
        job.window.MainParams.ClearInterrupted = clear;
        auto* run = job.Add<InitialBalanceRunT>();
        run->StartMeasurement();
        job.window.MeasurementState = 4;
        run->RevFrequencies.push_back(20.0);
        job.window.Channels[0]->NewValues.assign(3, Complex(1, 1));
        run->ProcessVibration();
        job.window.SwitchOff();
        EXPECT_EQ(run->GetStage(1)->State,
                  clear ? ProcedureItemStateT::Pending : ProcedureItemStateT::Interrupted);
        EXPECT_EQ(run->GetCurrentMeasurementCount(), clear ? 0 : 3);
        // The measurement stage is the initial run's last: it is interrupted
        // itself and a new start continues the stored series.
        if (!clear) {
            EXPECT_EQ(run->State, ProcedureItemStateT::Interrupted);
            run->StartMeasurement();
            EXPECT_EQ(run->GetCurrentMeasurementCount(), 3);
        }
    }
}

TEST(RunBalancing, AnInterruptedStageBeforeTheResultStartsAgainEmpty) {
    Job job;
    auto* test = job.Add<TestBalanceRunT>(1, true);
    test->Stages[0]->SetDone();
    test->StartMeasurement();
    job.window.MeasurementState = 4;
    test->RevFrequencies.push_back(20.0);
    job.window.Channels[0]->NewValues.assign(3, Complex(1, 1));
    test->ProcessVibration();
    job.window.SwitchOff();
    EXPECT_EQ(test->GetStage(1)->State, ProcedureItemStateT::Interrupted);
    EXPECT_EQ(test->State, ProcedureItemStateT::Running);
    test->StartMeasurement();
    EXPECT_EQ(test->GetCurrentMeasurementCount(), 0);
}

TEST(RunBalancing, ConvertVectorIntegratesByRowAndScalesByMagnitudeKind) {
    Job job;
    auto* run = job.Add<InitialBalanceRunT>();
    const Complex v(3, 4);
    // No speed: integrated values are 0, acceleration only scaled.
    EXPECT_EQ(run->ConvertVector(1, 7, v), Complex());
    EXPECT_EQ(run->ConvertVector(1, 6, v), Complex());
    EXPECT_NEAR(std::abs(run->ConvertVector(2, 8, v) - 2.0 * v), 0.0, 1e-15);
    EXPECT_EQ(run->ConvertVector(0, 2, v), v);

    run->Speed.Mean.Mean = 100.0;
    run->Speed.Mean.Count = 2; // 50 Hz
    const double w = 2 * kPi * 50.0;
    EXPECT_NEAR(std::abs(run->ConvertVector(1, 7, v) - v * Complex(0, 1) / w), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(run->ConvertVector(0, 6, v) - (-v / (w * w) / std::sqrt(2.0))), 0.0,
                1e-15);
}

TEST(RunBalancing, PlanesOutsideTheArraysGiveEmptyAnswers) {
    Job job;
    auto* run = job.Add<InitialBalanceRunT>();
    run->VibVectors[1].push_back(Complex(1, 1));
    for (int plane : {-1, 2, 3}) {
        EXPECT_EQ(run->GetMeasurement(plane, 0), Complex());
        EXPECT_EQ(run->GetStatistics(plane).Count, 0u);
        EXPECT_EQ(run->GetMaxMagnitude(plane), -1.0);
        EXPECT_FALSE(run->IsPlaneMeasured(plane));
    }
    EXPECT_FALSE(run->IsPlaneMeasured(1)); // one plane: only the first channel's
    EXPECT_TRUE(run->IsPlaneMeasured(0));
}

// A run's mean vibration is shown only once it is measured; while a history
// file is read the runs' vectors are taken as stored.
TEST(RunBalancing, MeanVectorOnlyOfMeasuredPlanesOrWhileReading) {
    const struct {
        const char* what;
        int plane;
        ProcedureItemStateT stage;
        bool reading;
        Complex want;
    } cases[] = {
        {"pending", 0, ProcedureItemStateT::Pending, false, Complex()},
        {"pending, reading", 0, ProcedureItemStateT::Pending, true, Complex(1, 2)},
        {"interrupted", 0, ProcedureItemStateT::Interrupted, false, Complex(1, 2)},
        {"done", 0, ProcedureItemStateT::Done, false, Complex(1, 2)},
        {"plane not measured", 1, ProcedureItemStateT::Done, false, Complex()},
        {"plane not measured, reading", 1, ProcedureItemStateT::Done, true, Complex(-3, 0.5)},
    };
    TMemIniFile file("history.eqhist");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        auto* run = job.Add<InitialBalanceRunT>();
        const Complex sums[2] = {Complex(2, 4), Complex(-6, 1)};
        for (int p = 0; p < 2; ++p) {
            run->VibVector[p].Mean = sums[p];
            run->VibVector[p].Count = 2;
        }
        run->GetStage(1)->State = c.stage;
        job.manager.LoadingFile = c.reading ? &file : nullptr;
        // Row 3 (a length) is no vibration row: the mean as it is.
        EXPECT_EQ(run->GetVector(c.plane, 1, 3), c.want);
        double magnitude = -7.0, angle = -7.0;
        run->GetVectorPolarDeg(c.plane, 1, 3, magnitude, angle);
        if (c.plane == 1) {
            // Nothing is written for a plane the run did not measure.
            EXPECT_EQ(magnitude, -7.0);
            EXPECT_EQ(angle, -7.0);
        } else {
            EXPECT_NEAR(magnitude, std::abs(c.want), 1e-15);
        }
        job.manager.LoadingFile = nullptr;
    }
}

// Two planes, three usable runs whose third vibration is the mean of the
// first two: the rows have rank 2, no further run exists, so the deficiency
// of one is accepted and the fit is classified by its defect.
TEST(RunBalancing, TwoPlanesAcceptARankDeficiencyOfOneWhenNoRunIsLeft) {
    Job job;
    job.manager.PlaneCount = 2;
    const Complex a[2] = {Complex(1, 0), Complex(0, 1)};
    const Complex b[2] = {Complex(3, 1), Complex(1, 0)};
    const Complex m[2] = {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0};
    auto* initial = job.Add<InitialBalanceRunT>();
    job.Measure(initial, a);
    const Complex t0(1, 0);
    auto* test1 = job.Add<TestBalanceRunT>(1, false);
    test1->UAdd[0] = t0;
    test1->URem[0] = t0;
    test1->Stages[0]->SetDone();
    job.Measure(test1, b);
    auto* test2 = job.Add<TestBalanceRunT>(2, true);
    test2->UAdd[0] = Complex(-0.5, 0);
    test2->UAdd[1] = Complex(0.1, 0);
    test2->Stages[0]->SetDone();
    job.Measure(test2, m);

    // The unbalance rows are (0, 0), (t0, 0) and u3 = t0 + UAdd. With the
    // third coefficient row the mean of the first two, the residual is the
    // part of each unbalance column along w = (1, 1, -2) / sqrt(6).
    const Complex u3[2] = {t0 + test2->UAdd[0], test2->UAdd[1]};
    const double residual2 = (std::norm(t0 - 2.0 * u3[0]) + std::norm(2.0 * u3[1])) / 6.0;
    const double rhs2 = std::norm(t0) + std::norm(u3[0]) + std::norm(u3[1]);
    const double d = std::sqrt(residual2 / rhs2);
    ASSERT_GT(d, 0.01);
    ASSERT_LE(d, 0.1);
    EXPECT_EQ(test2->TwoPlaneCalculation.rank, 2);
    EXPECT_NEAR(test2->TwoPlaneCalculation.get_relative_defect_of_solution(), d, 1e-9);
    EXPECT_EQ(test2->CalculationResult, 1);
}

} // namespace runtest
