// A whole two-plane balancing job on the instrument rig, on the simulated
// rotor of the model tests (v = H (U0 + masses on the rotor)): the scripted
// device delivers each plane's 1x sine from H, U0 and the masses the user has
// put on, with the pulse in bit 0 of the trigger input once a revolution. The
// window is driven as a user drives it: the power button for each run, the
// test-mass advice taken over and confirmed in the test-run panels, the
// result confirmed, the proposed correction carried out measure by measure
// in the check run's panels. Its calculated unbalance must be the rotor's,
// and the check run must end within the tolerance.
#include "DataTable.h"
#include "EquonChannel.h"
#include "EquonRig.h"
#include "EquonTestWindow.h"
#include "InstrumentRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_Cal.h"
#include "TFrame_CorrectionPerRun.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "TFrame_MainPanelCorrectionSetup.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TFrame_SidePanel.h"
#include "TFrame_Tolerance.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>

namespace rotor_job_rig {

using Complex = std::complex<double>;

// Two planes on inputs 0 and 1 at 2400 Hz and 10 frames a second: 96 samples
// a revolution at 25 Hz, few enough to measure four runs quickly.
struct JobRigOptions {
    unsigned type = 710;
    int inputs = 2;
    double sampleRate = 2400.0;
    double frameRate = 10.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    std::size_t exportArea = 0;
};
using Rig = instrument_rig::InstrumentRigT<TForm_Equon, JobRigOptions>;

constexpr double kRotation = 25.0;
constexpr std::int64_t kSamplesPerRevolution = 96;
constexpr int kRounds = 20;
// The permissible residual mass at the rotor radius, the window's default
// aim: 10 g in each plane.
constexpr double kTolerance = 0.01;

// H and U0 of the two-plane rotor the model tests solve.
struct RotorT {
    Complex h[2][2];
    Complex u0[2];
};

RotorT ReadRotor() {
    RotorT rotor;
    bool found = false;
    const bool read = testdata::ForEachRow(PX_TEST_DATA_DIR "/rotor_reference.txt",
                                           [&](const std::string& tag, std::istream& in) {
                                               std::string name;
                                               in >> name;
                                               if (tag != "rotor" || name != "two_planes")
                                                   return;
                                               const auto next = [&in] {
                                                   double re = 0.0;
                                                   double im = 0.0;
                                                   in >> re >> im;
                                                   return Complex(re, im);
                                               };
                                               for (auto& row : rotor.h)
                                                   for (Complex& x : row)
                                                       x = next();
                                               for (Complex& u : rotor.u0)
                                                   u = next();
                                               found = true;
                                           });
    EXPECT_TRUE(read && found);
    return rotor;
}

// The vector a measure puts on the rotor.
Complex Applied(const CorrectionT* c) {
    const Complex v = std::polar(c->CorrectionUnbalance, c->UserAngle);
    return c->MassChangeMode == 1 ? -v : v;
}

struct JobOnTheRig {
    JobOnTheRig() {
        TForm_Equon& w = window();
        equontest::MeasureAcceleration(w);
        equontest::UsePlanes(w, 2, 1);
        for (int p = 0; p < 2; ++p) {
            // A sensitive pick-up: the rotor's few mm/s² span some 10^4
            // counts of the converter.
            rig.sensors[static_cast<std::size_t>(p)]->SetSensitivity(1.0e6, true);
            rig.inputs[static_cast<std::size_t>(p)]->ConnectSensor(
                rig.sensors[static_cast<std::size_t>(p)].get());
            w.VirtF(304, rig.inputs[static_cast<std::size_t>(p)].get());
            // The revolution starts at the pulse; the sine's vector over
            // it, (2/n) sum x[i] e^(j 2 pi i / n), is v.
            rig.SetSignal(p, [this, p](std::int64_t i, double) {
                const double theta = 2.0 * std::numbers::pi *
                                     static_cast<double>(i % kSamplesPerRevolution) /
                                     static_cast<double>(kSamplesPerRevolution);
                return std::real(Vibration(p) * std::polar(1.0, -theta));
            });
        }
        rig.device.SetTrigger(0, [](std::int64_t i) {
            return i % kSamplesPerRevolution < kSamplesPerRevolution / 2;
        });
        w.VrNumEdit_Rounds->SetValue(kRounds);
        w.SetEditFinished(true);
    }

    TForm_Equon& window() { return *rig.form; }

    // The vibration of plane p with the masses on the rotor now.
    Complex Vibration(int p) const {
        Complex v;
        for (int q = 0; q < 2; ++q)
            v += rotor.h[p][q] * (rotor.u0[q] + onRotor[q]);
        return v;
    }

    // The power button, then cycles until the window switches itself off
    // (at most 20 s of signal).
    void Measure(BalanceRunT* run) {
        ASSERT_EQ(window().CurrentRun(), run);
        ASSERT_EQ(rig.SwitchOn(), 0);
        for (int cycle = 0; cycle < 200 && window().SwitchedOn; ++cycle)
            rig.Cycle();
        ASSERT_FALSE(window().SwitchedOn);
        ASSERT_EQ(run->GetStage(1)->State, ProcedureItemStateT::Done);
        for (int p = 0; p < 2; ++p)
            EXPECT_EQ(run->GetMeasurementCount(p), kRounds) << p;
    }

    // The next run the window made for the user, of the expected kind.
    template <class R> R* Next(int group, int index) {
        auto* run = dynamic_cast<R*>(window().CurrentRun());
        EXPECT_NE(run, nullptr);
        if (run != nullptr) {
            EXPECT_EQ(run->Group, group);
            EXPECT_EQ(run->Index, index);
        }
        return run;
    }

    // Test run of plane p: the advice taken over and confirmed; the mass goes
    // on the rotor. Returns the test mass as the user put it on.
    Complex PutOnTestMass(TestBalanceRunT* run, int p) {
        TFrame_MainPanelTestSetup* panel = run->TestSetupPanel();
        EXPECT_NE(panel, nullptr);
        if (panel == nullptr)
            return {};
        EXPECT_EQ(panel->Plane, p);
        EXPECT_TRUE(panel->AdviceAvailable);
        panel->cxButton_AcceptAdvice->Click();
        TFrame_Cal& cal = *panel->Frame_Cal;
        const Complex unbalance =
            std::polar(cal.CalRadius.Value * cal.CalMass.Value, cal.CalAngle.Value);
        const Complex mass = cal.RadioButton_Remove->Checked() ? -unbalance : unbalance;
        // The advice for the residual-mass aim: twice the tolerance at the
        // rotor radius, shared by the two planes.
        const double a =
            window().Channels[static_cast<std::size_t>(p)]->Frame_Rotor->RotorRadius.Value;
        EXPECT_NEAR(std::abs(mass), 2.0 * kTolerance * a / 2.0, 1e-12);
        panel->cxButton_Edit->Click();
        EXPECT_EQ(run->Stages[0]->State, ProcedureItemStateT::Done);
        onRotor[p] += mass;
        return mass;
    }

    RotorT rotor = ReadRotor();
    // Masses on the rotor besides its own unbalance, per plane.
    Complex onRotor[2];
    Rig rig;
};

} // namespace rotor_job_rig

TEST(RotorJobRig, InitialRunTestRunsAndCheckRunBalanceTheSimulatedRotor) {
    using namespace rotor_job_rig;
    JobOnTheRig job;
    TForm_Equon& w = job.window();
    ASSERT_EQ(w.GetVibChannelCount(), 2);
    for (int p = 0; p < 2; ++p) {
        EquonChannel& channel = *w.Channels[static_cast<std::size_t>(p)];
        // Typed in the plane's tolerance frame, in grams.
        ASSERT_EQ(channel.Frame_Tolerance->Label_ToleranceUnit->Caption(), UnicodeString("g"));
        equontest::Type(channel.Frame_Tolerance->VrNumEdit_Tolerance, "10");
        ASSERT_NEAR(channel.GetTolerance(), kTolerance, 1e-15);
        const double peak = std::abs(job.Vibration(p));
        ASSERT_GT(peak / job.rig.inputs[static_cast<std::size_t>(p)]->GetSIMultiplier(), 2000.0);
    }
    const double radius = w.Channels[0]->Frame_Rotor->RotorRadius.Value;
    // The rotor as it comes is out of tolerance in both planes.
    for (const Complex& u : job.rotor.u0)
        ASSERT_GT(std::abs(u) / radius, kTolerance);

    // Initial run: the rotor as it is.
    auto* initial = job.Next<InitialBalanceRunT>(1, 0);
    ASSERT_NE(initial, nullptr);
    job.Measure(initial);

    // Test run A with the advised test mass.
    auto* testA = job.Next<TestBalanceRunT>(1, 1);
    ASSERT_NE(testA, nullptr);
    const Complex massA = job.PutOnTestMass(testA, 0);
    ASSERT_GT(std::abs(massA), 0.0);
    const bool keepA = testA->TestSetupPanel()->Frame_Cal->RadioButton_Remain->Checked();
    job.Measure(testA);
    if (!keepA)
        job.onRotor[0] -= massA;

    // Test run B: the panel asks whether test mass A stays, as chosen for A.
    auto* testB = job.Next<TestBalanceRunT>(1, 2);
    ASSERT_NE(testB, nullptr);
    EXPECT_EQ(testB->TestSetupPanel()->RadioButton_Revert->Checked(), !keepA);
    const Complex massB = job.PutOnTestMass(testB, 1);
    const bool keepB = testB->TestSetupPanel()->Frame_Cal->RadioButton_Remain->Checked();
    const Complex during[2] = {job.onRotor[0], job.onRotor[1]};
    job.Measure(testB);

    // The calculation finds the rotor's total unbalance in that run. The
    // chains' compensated vectors agree with the sines within 0.2 % (the
    // engine's run tests); through the two test masses, half the rotor's own
    // unbalance each, that grows to at most about 1 % of U0 and 1 degree.
    ASSERT_NE(testB->GetStage(2), nullptr);
    EXPECT_EQ(testB->CalculationResult, 0);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const Complex want = job.rotor.u0[p] + during[p];
        EXPECT_LT(std::abs(testB->UCalc[p] - want), 0.01 * std::abs(want));
        EXPECT_LT(std::abs(std::arg(testB->UCalc[p] / want)), std::numbers::pi / 180.0);
    }
    // With the rotor's own unbalance far over the tolerance, the result asks
    // to go on; the user confirms it.
    EXPECT_FALSE(testB->AllPlanesInTolerance());
    TFrame_SidePanel* resultSide = testB->Stages[2]->SidePanel.get();
    ASSERT_NE(resultSide, nullptr);
    resultSide->cxButton_RunEdit->Click();
    ASSERT_EQ(testB->Stages[2]->State, ProcedureItemStateT::Done);

    // Check run: each plane's display takes back the test mass that is still
    // on, then the user carries out the proposed measures.
    auto* check = job.Next<CorrectionBalanceRunT>(2, 0);
    ASSERT_NE(check, nullptr);
    TFrame_MainPanelCorrectionSetup* setup = check->CorrectionSetupPanel();
    ASSERT_NE(setup, nullptr);
    const bool kept[2] = {keepA, keepB};
    const Complex testMass[2] = {massA, massB};
    // Test run B changed plane B alone: what its reversion takes back.
    const Complex leftByTestB[2] = {Complex(), keepB ? Complex() : massB};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        TFrame_CorrectionPerRun* frame = setup->GetPlaneFrame(p);
        ASSERT_NE(frame, nullptr);
        // What is left to correct: U0 once the test masses are off.
        const Complex left = job.rotor.u0[p] + (kept[p] ? testMass[p] : Complex());
        EXPECT_LT(std::abs(frame->GetUnbalanceVector() - left), 0.01 * std::abs(left));
        if (frame->RevertLastMeasures) {
            frame->cxButton_Revert->Click();
            job.onRotor[p] -= leftByTestB[p];
        }
        Complex applied;
        ASSERT_FALSE(frame->Measures.empty());
        for (std::size_t i = 0; i < frame->Measures.size(); ++i) {
            CorrectionT* measure = frame->Current();
            ASSERT_NE(measure, nullptr);
            if (!measure->Finished) {
                frame->cxButton_EditMeasure->Click();
                applied += Applied(measure);
            }
        }
        EXPECT_LT(std::abs(check->UAdd[p] - applied), 1e-12 * std::abs(applied));
        job.onRotor[p] += applied;
    }
    ASSERT_EQ(check->Stages[0]->State, ProcedureItemStateT::Done);
    job.Measure(check);

    // Within the tolerance: the window's verdict, and independently the
    // residual unbalance on the rotor and the vibration it leaves, at most
    // what a residual at the tolerance could cause.
    ASSERT_NE(check->GetStage(2), nullptr);
    EXPECT_TRUE(check->AllPlanesInTolerance());
    auto* verdict = dynamic_cast<TFrame_SidePanelBalanceResult*>(check->Stages[2]->SidePanel.get());
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->Panel_Result->Caption(), UnicodeString("Toleranzgrenze eingehalten"));
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const Complex residual = job.rotor.u0[p] + job.onRotor[p];
        EXPECT_LE(std::abs(residual) / radius, kTolerance);
        double allowed = 0.0;
        for (int q = 0; q < 2; ++q)
            allowed += std::abs(job.rotor.h[p][q]) * kTolerance * radius;
        const Complex v = job.Vibration(p);
        EXPECT_LE(std::abs(v), allowed);
        // The check run measured that vibration: within the chains' 0.2 %
        // and a count of the converter.
        const double si = job.rig.inputs[static_cast<std::size_t>(p)]->GetSIMultiplier();
        EXPECT_LT(std::abs(check->MeanVib[p] - v), 0.002 * std::abs(v) + si);
    }
}
