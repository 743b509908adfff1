// The correction display of a check run, driven through a one-plane job of
// a simulated rotor (v = h (U0 + added)): the measures built from the last
// finished run, marking them done, the worker's own values against vectors
// computed here, the reversion choice, the hand-over to the run and the
// set-up carried from run to run; the tolerance circle; one picture.
#include "BalancerValues.h"
#include "Classes.h"
#include "Correction.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "ParamsCorrectionSetup.h"
#include "PictureCheck.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "SysUtils.h"
#include "EquonTestWindow.h"
#include "TForm_Equon.h"
#include "TFrame_Tolerance.h"
#include "TFrame_CorrectionPerRun.h"
#include "TFrame_CorrectionPreset.h"
#include "TFrame_MainPanelCorrectionSetup.h"
#include "TempDir.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace cdisplay_test {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// A control shown on a parent that does not own it, taken off again before
// the parent goes.
struct Borrowed {
    Borrowed(TControl* c, TWinControl* parent) : control(c) { control->SetParent(parent); }
    ~Borrowed() { control->SetParent(nullptr); }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    TControl* control;
};

// A one-plane balancing job up to its first check run: the initial run and
// the test run measured on a rotor with influence h and own unbalance u0,
// the test mass taken back.
struct CheckJob {
    CheckJob() {
        // Runs are added by hand: none follows on its own.
        window.MainParams.SwitchPanels = false;
        channel().Frame_Rotor->RotorRadius.Value = r;

        auto* initial = Add<InitialBalanceRunT>();
        Measure(initial, h * u0);
        auto* test = Add<TestBalanceRunT>(1, true);
        equontest::TakeBackTestMass(test, testMass);
        Measure(test, h * (u0 + testMass));
        test->Stages[2]->SetDone();
    }

    EquonChannel& channel() { return *window.Channels[0]; }

    template <class R, class... A> R* Add(A... args) {
        return equontest::AppendRun<R>(window, args...);
    }

    void Measure(BalanceRunT* run, Complex vib) {
        equontest::MeasureChannel(window, run, channel(), vib, 8, 30.0);
    }

    // A check run and the mass-change panel its first stage made.
    TFrame_MainPanelCorrectionSetup* AddCheckRun(int index) {
        return Add<CorrectionBalanceRunT>(index)->CorrectionSetupPanel();
    }

    // Puts the proposals of the check run on the rotor and measures it.
    void CarryOutAndMeasure(TFrame_MainPanelCorrectionSetup* panel) {
        TFrame_CorrectionPerRun* frame = panel->Frame_CorrectionPerRun1;
        for (std::size_t i = 0; i < frame->Measures.size(); ++i)
            if (!frame->Current()->Finished)
                frame->cxButton_EditMeasure->Click();
        auto* run = frame->CorrectionRun;
        Measure(run, h * (u0 + run->UAdd[0]));
        run->Stages[2]->SetDone();
    }

    const Complex h{0.3, -0.4};
    const Complex u0{0.002, 0.001};
    const Complex testMass{0.0, 0.004};
    const double r = 0.1;
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    TFrame_CorrectionPreset& preset = *window.Frame_CorrectionPreset_1;
};

// The vector a measure puts on the rotor as applied.
Complex Applied(const CorrectionT* c) {
    const Complex v = std::polar(c->CorrectionUnbalance, c->UserAngle);
    return c->MassChangeMode == 1 ? -v : v;
}

std::vector<UnicodeString> Lines(const TStringList& list) {
    std::vector<UnicodeString> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

UnicodeString Percent(double p) {
    return FloatToStrF(p, ffFixed, 4, 0) + " %";
}

} // namespace cdisplay_test

using cdisplay_test::CheckJob;
using cdisplay_test::Complex;

TEST(CorrectionDisplay, CheckRunProposesTheMassThatCancelsTheUnbalanceAndOwnsIt) {
    CheckJob job;
    auto* panel = job.AddCheckRun(0);
    TFrame_CorrectionPerRun* frame = panel->Frame_CorrectionPerRun1;
    ASSERT_NE(frame->CorrectionRun, nullptr);
    ASSERT_NE(frame->UnbalanceRun, nullptr);
    EXPECT_EQ(frame->UnbalanceRun->Group, 1);
    EXPECT_EQ(frame->UnbalanceRun->Index, 1);
    // The test mass came off again: what is left to correct is the rotor's own.
    EXPECT_NEAR(std::abs(frame->GetUnbalanceVector() - job.u0), 0.0, 1e-12);
    // So the display opens on the reversion page, waiting for that
    // confirmation, with the test mass's reversion lines.
    EXPECT_TRUE(frame->RevertLastMeasures);
    EXPECT_FALSE(frame->ReversionFinished);
    EXPECT_EQ(frame->PageControl_Correction->ActivePage(), frame->TabSheet_Revert);
    EXPECT_TRUE(frame->TabSheet_Revert->TabVisible());
    frame->cxButton_Revert->Click();
    EXPECT_TRUE(frame->ReversionFinished);
    EXPECT_TRUE(frame->TabSheet_Execution->TabVisible());
    EXPECT_TRUE(frame->Panel_Output->Visible());

    ASSERT_EQ(frame->Measures.size(), 1u);
    auto& owned = frame->CorrectionRun->Measures[0];
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].get(), frame->Measures[0]);
    const CorrectionT* m = frame->Measures[0];
    EXPECT_NEAR(m->CorrectionMass, std::abs(job.u0) / job.r, 1e-12);
    EXPECT_NEAR(std::abs(cdisplay_test::Applied(m) + job.u0), 0.0, 1e-12);
    EXPECT_EQ(frame->Label_RemainingValue->Caption(), UnicodeString("0 %"));
    EXPECT_EQ(frame->Label_CorrectionValue->Caption(), UnicodeString("100 %"));
    EXPECT_EQ(frame->Panel_Measure->Caption(), UnicodeString("Maßnahme 1 von 1: durchführen"));
    // Proposed, not done: nothing on the rotor yet, the set-up still open.
    EXPECT_EQ(frame->CorrectionRun->UAdd[0], Complex());
    EXPECT_TRUE(frame->cxButton_CorrectionEdit->Enabled());
    EXPECT_FALSE(frame->BlockingPanel_Execution->Visible());

    frame->cxButton_EditMeasure->Click();
    EXPECT_TRUE(m->Finished);
    EXPECT_NEAR(std::abs(frame->CorrectionRun->UAdd[0] + job.u0), 0.0, 1e-12);
    EXPECT_EQ(frame->CorrectionRun->CountFinishedMeasures(), 1);
    EXPECT_EQ(frame->Panel_Measure->Caption(), UnicodeString("Maßnahme 1 von 1: erledigt"));
    EXPECT_TRUE(frame->BlockingPanel_Execution->Visible());
    EXPECT_FALSE(frame->cxButton_CorrectionEdit->Enabled());
    EXPECT_FALSE(frame->cxButton_Revert->Enabled());

    // Open again: the run's applied correction follows.
    frame->cxButton_EditMeasure->Click();
    EXPECT_EQ(frame->CorrectionRun->UAdd[0], Complex());
    EXPECT_TRUE(frame->cxButton_CorrectionEdit->Enabled());
}

TEST(CorrectionDisplay, WorkersValuesGiveTheShareTheirVectorCompensates) {
    struct Case {
        const char* Name;
        const char* Grams;   // typed into the size editor, or null
        const char* Degrees; // typed into the angle editor, or null
    };
    const Case cases[] = {
        {"less mass", "12", nullptr},
        {"more mass", "40", nullptr},
        {"turned", nullptr, "100"},
        {"both", "10", "250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CheckJob job;
        TFrame_CorrectionPerRun* frame = job.AddCheckRun(0)->Frame_CorrectionPerRun1;
        ASSERT_EQ(frame->Measures.size(), 1u);
        const CorrectionT* m = frame->Measures[0];
        double mass = m->CorrectionMass;
        double angle = m->UserAngle;
        if (c.Grams) {
            frame->VrNumEdit_UsedMag->UserEnter();
            frame->VrNumEdit_UsedMag->UserTypes(c.Grams);
            frame->VrNumEdit_UsedMag->UserExit();
            mass = std::atof(c.Grams) / 1000.0;
        }
        if (c.Degrees) {
            frame->VrNumEdit_UsedAng->UserEnter();
            frame->VrNumEdit_UsedAng->UserTypes(c.Degrees);
            frame->VrNumEdit_UsedAng->UserExit();
            angle = std::atof(c.Degrees) * cdisplay_test::kPi / 180.0;
        }
        const Complex left = job.u0 + std::polar(mass * job.r, angle);
        const double remaining = std::abs(left) / std::abs(job.u0) * 100.0;
        EXPECT_NEAR(frame->RemainingPercent, remaining, 1e-9);
        EXPECT_NEAR(frame->CorrectionPercent, 100.0 - remaining, 1e-9);
        EXPECT_EQ(frame->Label_RemainingValue->Caption(), cdisplay_test::Percent(remaining));
        EXPECT_NEAR(frame->ResultSeries->YValue(1), std::abs(left), 1e-12);

        // Marked done, the run counts what was really applied.
        frame->cxButton_EditMeasure->Click();
        EXPECT_NEAR(std::abs(frame->CorrectionRun->UAdd[0] - std::polar(mass * job.r, angle)), 0.0,
                    1e-12);
        frame->cxButton_EditMeasure->Click();

        // The proposal comes back on request.
        frame->cxButton_DefaultValues->Click();
        EXPECT_NEAR(frame->RemainingPercent, 0.0, 1e-9);
    }
}

TEST(CorrectionDisplay, SetupComesFromThePresetFirstThenFromThePreviousCheckRun) {
    CheckJob job;
    // Remove material: the first check run takes the method and its values.
    job.preset.Frame_CorrectionSetup->SetCorrectionMode(0, 1);
    job.preset.Frame_CorrectionSetup->Params->MaxRemMass = 0.005;
    auto* first = job.AddCheckRun(0);
    TFrame_CorrectionPerRun* frame = first->Frame_CorrectionPerRun1;
    int mode = -1, change = -1;
    frame->Frame_Setup->GetCorrectionMode(mode, change);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(change, 1);
    ASSERT_EQ(frame->Measures.size(), 1u);
    const CorrectionT* m = frame->Measures[0];
    EXPECT_EQ(m->MassChangeMode, 1);
    EXPECT_DOUBLE_EQ(frame->Frame_Setup->Params->MaxRemMass, 0.005);
    // Taken away at the unbalance itself.
    EXPECT_NEAR(m->CorrectionMass, std::abs(job.u0) / job.r, 1e-12);
    EXPECT_NEAR(std::remainder(m->UserAngle - std::arg(job.u0), 2 * cdisplay_test::kPi), 0.0,
                1e-12);
    EXPECT_NEAR(std::abs(cdisplay_test::Applied(m) + job.u0), 0.0, 1e-12);
    EXPECT_NEAR(frame->RemainingPercent, 0.0, 1e-9);
    job.CarryOutAndMeasure(first);

    // The preset changes meanwhile; the second check run keeps the first's.
    job.preset.Frame_CorrectionSetup->SetCorrectionMode(1, 1);
    auto* second = job.AddCheckRun(1);
    TFrame_CorrectionPerRun* next = second->Frame_CorrectionPerRun1;
    EXPECT_EQ(next->UnbalanceRun, frame->CorrectionRun);
    next->Frame_Setup->GetCorrectionMode(mode, change);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(change, 1);
    EXPECT_DOUBLE_EQ(next->Frame_Setup->Params->MaxRemMass, 0.005);
}

TEST(CorrectionDisplay, TakingThePreviousMeasuresBackCorrectsTheRotorsOwnUnbalanceAgain) {
    CheckJob job;
    // Half the proposal is carried out in the first check run.
    auto* first = job.AddCheckRun(0);
    TFrame_CorrectionPerRun* frame = first->Frame_CorrectionPerRun1;
    frame->VrNumEdit_UsedMag->UserEnter();
    frame->VrNumEdit_UsedMag->UserTypes(
        FloatToStr(frame->Measures[0]->CorrectionMass * 500.0, UserFormatSettings()));
    frame->VrNumEdit_UsedMag->UserExit();
    job.CarryOutAndMeasure(first);
    BalanceRunT* previous = frame->CorrectionRun;
    const Complex applied = previous->UAdd[0];
    ASSERT_GT(std::abs(applied), 1e-6);
    // Kept on the rotor, the measured total is what is left to correct.
    EXPECT_NEAR(std::abs(previous->UAim[1][0] - (job.u0 + applied)), 0.0, 1e-12);

    auto* second = job.AddCheckRun(1);
    TFrame_CorrectionPerRun* next = second->Frame_CorrectionPerRun1;
    EXPECT_TRUE(next->TabSheet_Revert->TabVisible());
    EXPECT_TRUE(next->ReversionFinished);
    EXPECT_TRUE(next->RadioButton_KeepMeasures->Checked());
    EXPECT_FALSE(next->Memo_LastMeasures->Visible());
    ASSERT_EQ(next->Measures.size(), 1u);
    EXPECT_NEAR(std::abs(cdisplay_test::Applied(next->Measures[0]) + job.u0 + applied), 0.0, 1e-12);

    // Reopen, choose to take them back, confirm.
    next->cxButton_Revert->Click();
    EXPECT_FALSE(next->ReversionFinished);
    EXPECT_FALSE(next->TabSheet_Setup->TabVisible());
    EXPECT_FALSE(next->TabSheet_Execution->TabVisible());
    next->RadioButton_RevertMeasures->Click();
    EXPECT_TRUE(next->Memo_LastMeasures->Visible());
    next->cxButton_Revert->Click();
    EXPECT_TRUE(next->ReversionFinished);
    EXPECT_TRUE(previous->MassChangeRev[0]);
    EXPECT_EQ(previous->URem[0], Complex());
    EXPECT_NEAR(std::abs(next->GetUnbalanceVector() - job.u0), 0.0, 1e-12);
    ASSERT_EQ(next->Measures.size(), 1u);
    ASSERT_EQ(next->CorrectionRun->Measures[0].size(), 1u);
    EXPECT_EQ(next->CorrectionRun->Measures[0][0].get(), next->Measures[0]);
    EXPECT_NEAR(std::abs(cdisplay_test::Applied(next->Measures[0]) + job.u0), 0.0, 1e-12);
    EXPECT_TRUE(next->BlockingPanel_Reversion->Visible());
}

TEST(CorrectionDisplay, MeasuresToTakeBackOpenTheReversionPageWithTheirLines) {
    CheckJob job;
    auto* first = job.AddCheckRun(0);
    job.CarryOutAndMeasure(first);
    BalanceRunT* previous = first->Frame_CorrectionPerRun1->CorrectionRun;
    previous->MassChangeRev[0] = true;

    auto* second = job.AddCheckRun(1);
    TFrame_CorrectionPerRun* next = second->Frame_CorrectionPerRun1;
    EXPECT_TRUE(next->RevertLastMeasures);
    EXPECT_FALSE(next->ReversionFinished);
    EXPECT_EQ(next->PageControl_Correction->ActivePage(), next->TabSheet_Revert);
    EXPECT_FALSE(next->TabSheet_Setup->TabVisible());
    EXPECT_FALSE(next->TabSheet_Execution->TabVisible());
    EXPECT_FALSE(next->Panel_Output->Visible());
    EXPECT_TRUE(next->RadioButton_RevertMeasures->Checked());
    TStringList expected;
    previous->WriteCorrections(&expected, 0);
    ASSERT_GT(expected.Count(), 0);
    EXPECT_EQ(cdisplay_test::Lines(next->Memo_LastMeasures->Lines), cdisplay_test::Lines(expected));

    // New display units: the same lines in the new unit.
    job.window.Frame_Unit.FindQuantity(0)->DisplayUnitIndex = 1; // kg
    previous->UnitsChanged();
    second->UnitsChanged();
    TStringList inKg;
    previous->WriteCorrections(&inKg, 0);
    EXPECT_NE(cdisplay_test::Lines(inKg), cdisplay_test::Lines(expected));
    EXPECT_EQ(cdisplay_test::Lines(next->Memo_LastMeasures->Lines), cdisplay_test::Lines(inKg));

    next->cxButton_Revert->Click();
    EXPECT_TRUE(next->TabSheet_Setup->TabVisible());
    EXPECT_TRUE(next->TabSheet_Execution->TabVisible());
}

TEST(CorrectionDisplay, NothingAppliedBeforeLeavesNoReversionTab) {
    CheckJob job;
    auto* first = job.AddCheckRun(0);
    // Measured without carrying anything out.
    BalanceRunT* run = first->Frame_CorrectionPerRun1->CorrectionRun;
    run->Stages[0]->SetDone();
    job.Measure(run, job.h * job.u0);
    run->Stages[2]->SetDone();
    auto* second = job.AddCheckRun(1);
    EXPECT_FALSE(second->Frame_CorrectionPerRun1->TabSheet_Revert->TabVisible());
    EXPECT_TRUE(second->Frame_CorrectionPerRun1->TabSheet_Execution->TabVisible());
}

TEST(CorrectionDisplay, ToleranceCircleScalesTheToleranceIntoTheUnbalanceAndHidesWithoutAim) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* Name;
        int Aim;
        Complex AimValue;
        Complex Unbalance;
        double Tolerance;
        double Radius; // negative: hidden
    };
    const Case cases[] = {
        {"unbalance aim", 1, {}, {0.003, 0.004}, 0.001, 0.001},
        {"mass aim", 2, {0.03, 0.04}, {0.003, 0.004}, 0.002, 0.005 * 0.002 / 0.05},
        {"zero aim", 2, {}, {0.003, 0.004}, 0.002, -1},
        {"not finite", 2, {1e-300, 0}, {1e300, 0}, 1e10, -1},
        {"infinite unbalance", 2, {0.03, 0.04}, {inf, 0}, 0.002, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CheckJob job;
        TFrame_CorrectionPerRun* frame = job.AddCheckRun(0)->Frame_CorrectionPerRun1;
        job.window.MainParams.BalanceAim = c.Aim;
        job.channel().Frame_Tolerance->Tolerance.Value = c.Tolerance;
        frame->UnbalanceRun->UAim[1][0] = c.Unbalance;
        if (c.Aim != 1)
            frame->UnbalanceRun->UAim[c.Aim][0] = c.AimValue;
        frame->ShowTolerance();
        if (c.Radius < 0) {
            EXPECT_FALSE(frame->ToleranceSeries->Active());
            EXPECT_EQ(frame->ToleranceRadius(), 0.0);
        } else {
            EXPECT_TRUE(frame->ToleranceSeries->Active());
            ASSERT_EQ(frame->ToleranceSeries->Count(), 360);
            EXPECT_NEAR(frame->ToleranceSeries->YValue(0), c.Radius, 1e-15);
            EXPECT_NEAR(frame->ToleranceSeries->YValue(359), c.Radius, 1e-15);
        }
        EXPECT_TRUE(std::isfinite(frame->Chart->LeftAxis()->Maximum()));
    }
}

TEST(CorrectionDisplay, FixedPositionsShareTheCorrectionAndTheEditorSetsTheAngle) {
    CheckJob job;
    equontest::UseFixedPositions(job.channel(), "6", "10");
    // Positions numbered from 1, as the numbers below are.
    job.window.MainParams.FixPosStartIndex = 1;
    TFrame_CorrectionPerRun* frame = job.AddCheckRun(0)->Frame_CorrectionPerRun1;
    EXPECT_TRUE(frame->FixedPositionMode);
    EXPECT_TRUE(frame->VrNumEdit_FixedPosition->Visible());
    EXPECT_FALSE(frame->VrNumEdit_UsedAng->Enabled());
    EXPECT_DOUBLE_EQ(frame->AxisSeries->AngleIncrement, 60.0);
    ASSERT_GE(frame->Measures.size(), 2u);
    Complex sum;
    for (const CorrectionT* c : frame->Measures)
        sum += cdisplay_test::Applied(c);
    EXPECT_NEAR(std::abs(sum + job.u0), 0.0, 1e-12);
    EXPECT_NEAR(frame->RemainingPercent, 0.0, 1e-9);

    // "<<" on the first shows the last, ">>" on the last the first.
    const int n = static_cast<int>(frame->Measures.size());
    frame->Button_PreviousMeasure->Click();
    EXPECT_EQ(frame->CurrentMeasure, n - 1);
    frame->Button_NextMeasure->Click();
    EXPECT_EQ(frame->CurrentMeasure, 0);

    // The editor takes positions 1 to 6 only; the angle follows the position.
    struct Entry {
        const char* Typed;
        int Position;
    };
    for (const Entry e : {Entry{"3", 3}, Entry{"9", 6}, Entry{"0", 1}}) {
        SCOPED_TRACE(e.Typed);
        frame->VrNumEdit_FixedPosition->UserEnter();
        frame->VrNumEdit_FixedPosition->UserTypes(e.Typed);
        frame->VrNumEdit_FixedPosition->UserExit();
        const CorrectionT* c = frame->Current();
        EXPECT_EQ(c->UserFP, e.Position);
        const double angle =
            2 * cdisplay_test::kPi * (e.Position - 1) / 6 + 10.0 * cdisplay_test::kPi / 180.0;
        EXPECT_NEAR(c->UserAngle, angle, 1e-12);
        EXPECT_NEAR(frame->VrNumEdit_UsedAng->Value(), angle * 180.0 / cdisplay_test::kPi, 0.5);
    }
}

TEST(CorrectionDisplay, APositionBeyondAFullTurnShowsItsAngleWithinOneTurn) {
    CheckJob job;
    // Positions numbered from 1, as the numbers below are.
    job.window.MainParams.FixPosStartIndex = 1;
    // Positions at 350°, 50°, 110°, 170°, 230°, 290°.
    equontest::UseFixedPositions(job.channel(), "6", "350");
    TFrame_CorrectionPerRun* frame = job.AddCheckRun(0)->Frame_CorrectionPerRun1;
    ASSERT_NE(frame->Current(), nullptr);
    struct Entry {
        const char* Typed;
        double Degrees;
    };
    for (const Entry e : {Entry{"6", 290.0}, Entry{"2", 50.0}, Entry{"1", 350.0}}) {
        SCOPED_TRACE(e.Typed);
        frame->VrNumEdit_FixedPosition->UserEnter();
        frame->VrNumEdit_FixedPosition->UserTypes(e.Typed);
        frame->VrNumEdit_FixedPosition->UserExit();
        const double angle = e.Degrees * cdisplay_test::kPi / 180.0;
        EXPECT_NEAR(frame->UsedAng.Value, angle, 1e-12);
        EXPECT_NEAR(frame->Current()->UserAngle, angle, 1e-12);
        // Shown rounded to the angle's decimals, inside the editor's range.
        EXPECT_FALSE(frame->VrNumEdit_UsedAng->FullPrecision());
        EXPECT_NEAR(frame->VrNumEdit_UsedAng->Value(), e.Degrees, 1e-9);
    }
}

TEST(CorrectionDisplay, ADamagedPositionCountIsUsedUpToTheRotorsLimit) {
    // A number of positions far beyond the rotor's 360, as damaged settings
    // can hold it: the display works with 360 positions, not with a million
    // measures.
    CheckJob job;
    // Positions numbered from 1, as the numbers below are.
    job.window.MainParams.FixPosStartIndex = 1;
    TStringList keys;
    keys.Add("FixPosEnabled_Pl0=1");
    keys.Add("NumFixed_Pl0=1000000");
    ConfigIOT damaged(&keys);
    job.channel().Frame_Rotor->ReadConfig(&damaged, "_Pl0");
    ASSERT_TRUE(job.channel().FixedPositions);
    TFrame_CorrectionPerRun* frame = job.AddCheckRun(0)->Frame_CorrectionPerRun1;
    EXPECT_DOUBLE_EQ(frame->AxisSeries->AngleIncrement, 1.0);
    EXPECT_EQ(frame->UsedFP.Lower, 1);
    EXPECT_EQ(frame->UsedFP.Upper, 360);
    ASSERT_FALSE(frame->Measures.empty());
    Complex sum;
    for (const CorrectionT* c : frame->Measures) {
        EXPECT_LE(c->FPIndex, 360);
        sum += cdisplay_test::Applied(c);
    }
    EXPECT_NEAR(std::abs(sum + job.u0), 0.0, 1e-12);

    // The same count passed on by the panel, and the largest one.
    auto* panel = dynamic_cast<TFrame_MainPanelCorrectionSetup*>(
        frame->CorrectionRun->Stages[0]->MainPanel.get());
    ASSERT_NE(panel, nullptr);
    for (const int count : {1000000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(count);
        panel->FixedPositionCountChanged(0, count);
        EXPECT_EQ(frame->UsedFP.Upper, 360);
        EXPECT_DOUBLE_EQ(frame->AxisSeries->AngleIncrement, 1.0);
    }
}

TEST(CorrectionDisplay, ASetupThatGivesNoMeasureLeavesTheRunWithoutTheOldOnes) {
    CheckJob job;
    equontest::UseFixedPositions(job.channel(), "6", "0");
    TFrame_CorrectionPerRun* frame = job.AddCheckRun(0)->Frame_CorrectionPerRun1;
    frame->cxButton_Revert->Click();
    ASSERT_FALSE(frame->Measures.empty());
    ASSERT_FALSE(frame->CorrectionRun->Measures[0].empty());

    // Opened again and read back with radial drillings in material of no
    // density (damaged settings): no drilling removes anything, so every
    // share is dropped.
    frame->cxButton_CorrectionEdit->Click();
    ASSERT_FALSE(frame->SetupFinished);
    TStringList lines;
    frame->Frame_Setup->WriteConfig(&lines, "", "");
    lines.SetValue("CorrectionMode", "1");
    lines.SetValue("MassChangeMode", "1");
    lines.SetValue("Density", "0");
    ConfigIOT config(&lines);
    frame->Frame_Setup->ReadConfig(&config, "", "");
    frame->cxButton_CorrectionEdit->Click();
    ASSERT_TRUE(frame->SetupFinished);
    EXPECT_TRUE(frame->Measures.empty());
    // The run holds what the frame shows: nothing.
    EXPECT_TRUE(frame->CorrectionRun->Measures[0].empty());
    EXPECT_EQ(frame->CorrectionRun->CountMeasures(), 0);
}

TEST(CorrectionDisplay, FramesNameTheirPlaneAndTheOtherOne) {
    CheckJob job;
    auto* panel = job.AddCheckRun(0);
    EXPECT_EQ(panel->Frame_CorrectionPerRun1->Panel_Header->Caption(),
              UnicodeString("Ausgleich in Ebene A"));
    EXPECT_EQ(panel->Frame_CorrectionPerRun1->cxButton_NextPlane->Caption(), UnicodeString("B>>"));
    EXPECT_EQ(panel->Frame_CorrectionPerRun2->Panel_Header->Caption(),
              UnicodeString("Ausgleich in Ebene B"));
    EXPECT_EQ(panel->Frame_CorrectionPerRun2->cxButton_NextPlane->Caption(), UnicodeString("A>>"));
    // A one-plane job: plane B's frame and the way to it are hidden, and the
    // run hands out no frame for it.
    EXPECT_FALSE(panel->Frame_CorrectionPerRun2->Visible());
    EXPECT_FALSE(panel->Frame_CorrectionPerRun1->cxButton_NextPlane->Visible());
    EXPECT_EQ(panel->GetPlaneFrame(0), panel->Frame_CorrectionPerRun1);
    EXPECT_EQ(panel->GetPlaneFrame(1), nullptr);

    // The settings keys of plane A.
    TStringList lines;
    panel->GetConfiguration(&lines, "");
    ASSERT_GE(lines.Count(), 2);
    EXPECT_EQ(lines[lines.Count() - 2], UnicodeString("SetupFinished_Pl0=1"));
    // The test mass came off: that reversion still waits for its confirmation.
    EXPECT_EQ(lines[lines.Count() - 1], UnicodeString("ReversionFinished_Pl0=0"));
}

TEST(CorrectionDisplay, ASetupReadAsOpenIsEditableAgainAndOneReadAsConfirmedIsCovered) {
    CheckJob job;
    auto* panel = job.AddCheckRun(0);
    TFrame_CorrectionPerRun* frame = panel->Frame_CorrectionPerRun1;
    frame->cxButton_Revert->Click();
    ASSERT_TRUE(frame->SetupFinished);
    ASSERT_TRUE(frame->BlockingPanel_Setup->Visible());

    struct Case {
        const char* Value;
        bool Finished;
    };
    for (const Case c : {Case{"0", false}, Case{"1", true}}) {
        SCOPED_TRACE(c.Value);
        TStringList lines;
        panel->GetConfiguration(&lines, "");
        lines.SetValue("SetupFinished_Pl0", c.Value);
        ConfigIOT config(&lines);
        panel->SetConfiguration(&config, "");
        EXPECT_EQ(frame->SetupFinished, c.Finished);
        // The set-up is covered exactly while it is confirmed; execution and
        // chart wait for it.
        EXPECT_EQ(frame->BlockingPanel_Setup->Visible(), c.Finished);
        EXPECT_EQ(frame->TabSheet_Execution->TabVisible(), c.Finished);
        EXPECT_EQ(frame->Panel_Output->Visible(), c.Finished);
    }
}

TEST(CorrectionDisplay, DrawsTheDisplayWithItsChart) {
    TempDirT dir("cdisplay");
    CheckJob job;
    equontest::UseUnbalanceAim(job.window);
    job.channel().Frame_Tolerance->Tolerance.Value = 0.0008;
    TForm form(nullptr);
    form.SetBounds(0, 0, 640, 420);
    TFrame_MainPanelCorrectionSetup* panel = job.AddCheckRun(0);
    // The run owns its panel; the form only shows it while the test draws.
    const cdisplay_test::Borrowed shown(panel, &form);
    panel->SetAlign(alClient);
    panel->SetVisible(true);
    TFrame_CorrectionPerRun* frame = panel->Frame_CorrectionPerRun1;
    // The test mass's reversion confirmed: execution page and chart.
    frame->cxButton_Revert->Click();
    ASSERT_TRUE(frame->Panel_Output->Visible());
    ASSERT_GT(frame->ToleranceRadius(), 0.0);

    const std::string png = dir.file("correction.png");
    ASSERT_TRUE(form.DrawToPng(UnicodeString(png.c_str())));
    EXPECT_EQ(PngFileSize(png), std::make_pair(form.Width(), form.Height()));
    if (const char* keep = std::getenv("CORRECTION_DISPLAY_PNG_DIR"))
        form.DrawToPng(UnicodeString((std::string(keep) + "/correction.png").c_str()));
    // The remaining-unbalance legend is a disc in the plane's colour.
    const TBitmap& legend = frame->Image_LegendRemaining->Picture.Bitmap();
    EXPECT_EQ(legend.Pixel(6, 6), clBlue);

    // The open measures' numbers sit in silver boxes on the chart: the
    // picture without them has none of those pixels.
    ASSERT_FALSE(frame->Measures.empty());
    ASSERT_FALSE(frame->Measures.front()->Finished);
    const auto silver = [](const TBitmap& b) {
        int n = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                n += b.Canvas().Pixel(x, y) == clSilver ? 1 : 0;
        return n;
    };
    const int withNumbers = silver(*frame->Chart->TeeCreateBitmap(clWhite, TRect{}));
    const TNotifyEvent numbers = frame->Chart->OnAfterDraw;
    frame->Chart->OnAfterDraw = nullptr;
    const int without = silver(*frame->Chart->TeeCreateBitmap(clWhite, TRect{}));
    frame->Chart->OnAfterDraw = numbers;
    EXPECT_GT(withNumbers, without);
}

TEST(CorrectionDisplay, RadiusAndToleranceTypedInThePlaneFramesAreTheDisplays) {
    CheckJob job;
    equontest::UseUnbalanceAim(job.window);
    // The rotor radius in mm, kept in m: the check run and its display
    // place the correction there.
    equontest::Type(job.channel().Frame_Rotor->VrNumEdit_RotorRadius, "250");
    TFrame_CorrectionPerRun* frame = job.AddCheckRun(0)->Frame_CorrectionPerRun1;
    EXPECT_DOUBLE_EQ(frame->CorrectionRun->GetCorrectionRadius(0), 0.25);
    frame->cxButton_Revert->Click();
    ASSERT_EQ(frame->Measures.size(), 1u);
    EXPECT_NEAR(frame->Measures[0]->CorrectionMass, std::abs(job.u0) / 0.25, 1e-12);
    EXPECT_DOUBLE_EQ(frame->Measures[0]->Radius, 0.25);

    // The unbalance aim's tolerance in g·mm: the display's circle follows
    // at once; for this aim the circle's radius is the tolerance itself.
    const double before = frame->ToleranceRadius();
    equontest::Type(job.channel().Frame_Tolerance->VrNumEdit_Tolerance, "800");
    EXPECT_NEAR(job.channel().GetTolerance(), 800e-6, 1e-18);
    EXPECT_NE(frame->ToleranceRadius(), before);
    EXPECT_NEAR(frame->ToleranceRadius(), 800e-6, 1e-15);
    EXPECT_NEAR(frame->ToleranceSeries->YValue(0), 800e-6, 1e-15);
}

TEST(CorrectionDisplay, AHistoryFileGivesTheCheckRunsMeasuresBackToItsDisplay) {
    using cdisplay_test::CheckJob;
    CheckJob job;
    TFrame_CorrectionPerRun* frame = job.AddCheckRun(0)->Frame_CorrectionPerRun1;
    frame->cxButton_Revert->Click();
    ASSERT_EQ(frame->Measures.size(), 1u);
    frame->cxButton_EditMeasure->Click();
    ASSERT_TRUE(frame->Measures[0]->Finished);

    TStringList lines;
    job.manager.SaveRuns(&lines);
    // The display's confirmations are among the set-up stage's keys, with
    // the plane's suffix and without the stage's prefix.
    EXPECT_GE(lines.IndexOf("ReversionFinished_Pl0=1"), 0);
    EXPECT_GE(lines.IndexOf("SetupFinished_Pl0=1"), 0);
    TStringList file;
    file.Add("[General]");
    file.Add("Version=1.9");
    for (int i = 0; i < lines.Count(); ++i)
        file.Add(lines[i]);
    TMemIniFile ini("");
    ini.SetStrings(&file);

    TForm_Equon fresh;
    TFrame_RunManager& manager = *fresh.Frame_RunManager;
    manager.LoadRuns(&ini);
    EXPECT_EQ(manager.LoadingFile, nullptr);
    ASSERT_EQ(manager.Runs.size(), 3u);
    auto* check = dynamic_cast<CorrectionBalanceRunT*>(manager.Runs[2].get());
    ASSERT_NE(check, nullptr);
    ASSERT_NE(check->CorrectionSetupPanel(), nullptr);
    TFrame_CorrectionPerRun* read = check->CorrectionSetupPanel()->Frame_CorrectionPerRun1;
    EXPECT_EQ(read->CorrectionRun, check);
    EXPECT_TRUE(read->ReversionFinished);
    EXPECT_TRUE(read->SetupFinished);
    // The display shows the measures the run owns, as they were written.
    ASSERT_EQ(read->Measures.size(), 1u);
    ASSERT_EQ(check->Measures[0].size(), 1u);
    EXPECT_EQ(read->Measures[0], check->Measures[0][0].get());
    const CorrectionT& m = *read->Measures[0];
    const CorrectionT& o = *frame->Measures[0];
    EXPECT_TRUE(m.Finished);
    EXPECT_DOUBLE_EQ(m.CorrectionMass, o.CorrectionMass);
    EXPECT_DOUBLE_EQ(m.AbsAngle, o.AbsAngle);
    EXPECT_DOUBLE_EQ(m.Radius, o.Radius);
    EXPECT_EQ(read->Panel_Measure->Caption(), UnicodeString("Maßnahme 1 von 1: erledigt"));
    EXPECT_NEAR(std::abs(check->UAdd[0] + job.u0), 0.0, 1e-12);
    // Written again, the balance runs are the same.
    TStringList again;
    manager.SaveRuns(&again);
    const auto runs = [](const TStringList& l) {
        const UnicodeString text = l.Text();
        return text.SubString(text.Pos("[BalanceRun_0]"), text.Length());
    };
    EXPECT_EQ(runs(again), runs(lines));
}

TEST(CorrectionDisplay, AListTheRunTakesFromElsewhereIsTheOneShown) {
    // A run file's measure sections reach the run before its panels read
    // their keys; the display must not keep the measures the run dropped.
    cdisplay_test::CheckJob job;
    TFrame_CorrectionPerRun* frame = job.AddCheckRun(0)->Frame_CorrectionPerRun1;
    frame->cxButton_Revert->Click();
    ASSERT_EQ(frame->Measures.size(), 1u);
    BalanceRunT* run = frame->CorrectionRun;

    run->ClearCorrections(CorrectionListT{}, 0);
    EXPECT_TRUE(frame->Measures.empty());
    run->UnitsChanged(); // reaches the display; nothing freed is touched

    CorrectionListT list;
    auto m = std::make_unique<CorrectionByMassT>();
    m->Units = &job.window.Frame_Unit;
    m->Index = 1;
    m->Radius = 0.1;
    m->Unbalance = 0.002;
    m->Calculate();
    m->Finished = true;
    const CorrectionT* raw = m.get();
    list.push_back(std::move(m));
    run->SetMeasures(std::move(list), 0);
    ASSERT_EQ(frame->Measures.size(), 1u);
    EXPECT_EQ(frame->Measures[0], raw);
    EXPECT_EQ(frame->Current(), raw);
    EXPECT_EQ(frame->Panel_Measure->Caption(), UnicodeString("Maßnahme 1 von 1: erledigt"));
    run->UnitsChanged();
}
