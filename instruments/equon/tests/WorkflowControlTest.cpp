// The window follows the job: which work area the selected step shows, the
// measurement progress in the measurement area's caption, the blocking of
// the setting areas, the measurement problem area and whether the aim's
// result exists.
#include "Buttons.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "CategoryPanels.h"
#include "Formathelper.h"
#include "PxPanels.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheckRun.h"
#include "TForm_Equon.h"
#include "TreeList.h"
#include "TFrame_MainPanelBalanceMeasurement.h"
#include "TFrame_Journey.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TFrame_Rotor.h"
#include "TFrame_Speed.h"
#include "TFrame_Vibration.h"
#include "VrExtra.h"
#include "Workflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace workflowcontrol_test {

using State = ProcedureItemStateT;

// A one-plane job with its work areas, blocking panels and power button.
struct Job {
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;

    explicit Job(int aim = 1) {
        window.CreateWorkAreas();
        window.VrPowerButton = new TVrPowerButton(&window);
        equontest::ResetOnePlaneJob(window, aim);
        window.CreateBlockingPanels();
    }
    BalanceRunT* Run(int n) const { return dynamic_cast<BalanceRunT*>(manager.GetRun(n)); }
    static void Measure(BalanceRunT* run) { equontest::CompleteMeasurement(run); }
    // The same, and a result stage (of a vibration aim) accepted, so that
    // the next run follows.
    static void Complete(BalanceRunT* run) {
        Measure(run);
        if (RunStageT* result = run->GetStage(2))
            result->SetDone();
    }
    static void Select(ProcedureItemT* item) { item->Node->SetFocused(true); }
    // Which of setup (S), measurement (M) and result (R) areas show.
    std::string Areas() const {
        std::string shown;
        if (window.CategoryPanel_Setup->Visible())
            shown += "S";
        if (window.CategoryPanel_Measurement->Visible())
            shown += "M";
        if (window.CategoryPanel_Result->Visible())
            shown += "R";
        return shown;
    }
};

int VisibleCount(const std::vector<TBlockingPanel*>& panels) {
    int n = 0;
    for (const TBlockingPanel* panel : panels)
        n += panel->Visible() ? 1 : 0;
    return n;
}

// Whether two images have the same size and pixels.
bool SameImage(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

} // namespace workflowcontrol_test

TEST(WorkflowControl, TheSelectedStepShowsItsWorkAreaAndThePowerButtonOnlyWhileToDo) {
    workflowcontrol_test::Job job(3);
    RunT* check = job.manager.SpeedCheckRun.get();
    BalanceRunT* initial = job.Run(0);

    workflowcontrol_test::Job::Select(check->GetStage(0));
    EXPECT_EQ(job.Areas(), "");
    check->GetStage(0)->SetDone();
    workflowcontrol_test::Job::Select(check->GetStage(1));
    EXPECT_EQ(job.Areas(), "M");

    workflowcontrol_test::Job::Select(initial->GetStage(1));
    EXPECT_EQ(job.Areas(), "M");
    EXPECT_TRUE(job.window.VrPowerButton->Enabled());
    // Before the initial run the plane choice may still change.
    EXPECT_TRUE(job.window.BitBtn_MoreActions->Visible());

    workflowcontrol_test::Job::Measure(initial);
    workflowcontrol_test::Job::Select(initial->GetStage(1));
    EXPECT_EQ(job.Areas(), "M");
    EXPECT_FALSE(job.window.VrPowerButton->Enabled());
    workflowcontrol_test::Job::Select(initial->GetStage(2));
    EXPECT_EQ(job.Areas(), "R");
    initial->GetStage(2)->SetDone();

    BalanceRunT* test = job.Run(1);
    ASSERT_NE(test, nullptr);
    workflowcontrol_test::Job::Select(test->GetStage(0));
    EXPECT_EQ(job.Areas(), "S");
    // A run's own row has no work area.
    workflowcontrol_test::Job::Select(test);
    EXPECT_EQ(job.Areas(), "");

    // Once the test mass is on, one plane without fixed positions offers
    // nothing more.
    test->GetStage(0)->SetDone();
    job.window.UpdateCategoryPanels();
    EXPECT_FALSE(job.window.BitBtn_MoreActions->Visible());

    // The problem area stands in for the work areas until it goes.
    workflowcontrol_test::Job::Select(test->GetStage(1));
    job.window.ShowMeasurementError();
    EXPECT_TRUE(job.window.CategoryPanel_Error->Visible());
    EXPECT_FALSE(job.window.CategoryPanel_Procedure->Visible());
    EXPECT_EQ(job.Areas(), "");
    job.window.UpdateCategoryPanels();
    EXPECT_EQ(job.Areas(), "");
    job.window.HideMeasurementError();
    EXPECT_FALSE(job.window.CategoryPanel_Error->Visible());
    EXPECT_TRUE(job.window.CategoryPanel_Procedure->Visible());
    EXPECT_EQ(job.Areas(), "M");
    EXPECT_EQ(job.window.CategoryPanel_Procedure->Top(), 0);
}

TEST(WorkflowControl, TheMeasurementAreaCaptionTellsTheProgress) {
    workflowcontrol_test::Job job;
    BalanceRunT* initial = job.Run(0);
    workflowcontrol_test::Job::Select(initial->GetStage(1));
    initial->MaxRounds = 100;
    initial->VibVectors[0].assign(12, {1.0, 0.0});
    const auto caption = [&] {
        job.window.UpdateMeasurementProgress();
        return job.window.CategoryPanel_Measurement->Caption();
    };

    // The speed view is paused while pausing is allowed and its pause
    // button was pressed last.
    const struct Row {
        bool on;
        bool allowPause;
        bool pausePressed;
        int state;
        const char16_t* text;
    } rows[] = {
        {true, true, true, 4,
         u"Messvorgang pausiert. 12 / 100 eingelesen. Fortsetzen mit Taste \u25CF"},
        {true, true, true, 2,
         u"Messvorgang pausiert. 12 / 100 eingelesen. Fortsetzen mit Taste \u25CF"},
        {true, false, true, 4, u"Messvorgang: Messung läuft, 12 von 100 Umdrehungen eingelesen"},
        {true, true, false, 4, u"Messvorgang: Messung läuft, 12 von 100 Umdrehungen eingelesen"},
        {true, false, false, 1, u"Messvorgang: Suche Drehzahlsignal ..."},
        {true, false, false, 2, u"Messvorgang: Warte auf konstante Drehzahl ..."},
        {true, false, false, 3, u"Messvorgang: Messung steht bevor ..."},
        {true, false, false, 4, u"Messvorgang: Messung läuft, 12 von 100 Umdrehungen eingelesen"},
    };
    // The window's speed view, bound as Init binds it.
    TFrame_Speed& speed = *job.window.Frame_Speed;
    speed.Bind(&job.window);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.state << (row.allowPause ? " pause allowed" : "")
                                        << (row.pausePressed ? " pause pressed" : ""));
        job.window.SwitchedOn = row.on;
        job.window.MainParams.AllowPause = row.allowPause;
        if (row.pausePressed)
            speed.cxButton_PauseClick(speed.cxButton_Pause);
        else
            speed.cxButton_RecordClick(speed.cxButton_Record);
        job.window.MeasurementState = row.state;
        EXPECT_EQ(caption(), UnicodeString(row.text));
    }

    // Switched off, by the state of the current run.
    job.window.SwitchedOn = false;
    job.window.MeasurementState = 0;
    job.manager.SpeedCheckRun->GetStage(1);
    job.manager.SpeedCheckRun->State = workflowcontrol_test::State::Done;
    const struct Off {
        workflowcontrol_test::State state;
        const char* text;
    } off[] = {
        {workflowcontrol_test::State::Pending, "Messvorgang"},
        {workflowcontrol_test::State::Done, "Messvorgang beendet."},
        {workflowcontrol_test::State::Interrupted, "Messvorgang unterbrochen."},
        {workflowcontrol_test::State::Running, ""},
        {workflowcontrol_test::State::Discarded, ""},
    };
    for (const Off& row : off) {
        SCOPED_TRACE(static_cast<int>(row.state));
        ASSERT_EQ(job.window.CurrentRun(), initial);
        initial->State = row.state;
        EXPECT_EQ(caption(), UnicodeString(row.text));
    }
}

TEST(WorkflowControl, ConfirmedSettingsCoverEverySettingAreaAndUsedOnesCloseOpenSettings) {
    workflowcontrol_test::Job job;
    TForm_Equon& w = job.window;
    const int areas = w.CategoryPanelGroup_Setup->PanelCount();
    ASSERT_EQ(areas, 10);
    ASSERT_EQ(static_cast<int>(w.BlockingPanels_Confirmed.size()), areas);
    // Each cover spans its area below the header as the area is when open,
    // folded or not.
    w.CategoryPanel_Units->Collapse();
    const TBlockingPanel* units = w.BlockingPanels_Confirmed[8];
    EXPECT_EQ(units->Parent(), w.CategoryPanel_Units);
    EXPECT_EQ(units->Top(), w.CategoryPanel_Units->HeaderHeight());
    EXPECT_EQ(units->Top() + units->Height(), w.CategoryPanel_Units->ExpandedHeight());
    EXPECT_EQ(units->Width(), w.CategoryPanel_Units->Width());

    // finished, first run measured, first test mass on: shown covers of C,
    // S, R and whether P shows.
    const auto check = [&](bool finished, int c, int s, int r, bool p) {
        w.SetEditFinished(finished);
        EXPECT_EQ(w.SetupFinished, finished);
        EXPECT_EQ(workflowcontrol_test::VisibleCount(w.BlockingPanels_Confirmed), c);
        EXPECT_EQ(workflowcontrol_test::VisibleCount(w.BlockingPanels_Used), s);
        EXPECT_EQ(workflowcontrol_test::VisibleCount(w.BlockingPanels_Rotor), r);
        EXPECT_EQ(w.BlockingPanel_PlaneChoice->Visible(), p);
        EXPECT_EQ(w.cxButton_EditFinished->Caption(),
                  UnicodeString(finished ? "Eingaben bearbeiten" : "Eingaben bestätigen"));
    };
    {
        SCOPED_TRACE("new job");
        check(false, 0, 0, 0, false);
        check(true, areas, 0, 0, false);
    }
    workflowcontrol_test::Job::Measure(job.Run(0));
    {
        SCOPED_TRACE("initial run measured");
        // One plane measured: the plane choice is closed.
        check(false, 0, 3, 0, true);
        check(true, areas, 0, 0, false);
    }
    ASSERT_NE(job.Run(1), nullptr);
    job.Run(1)->GetStage(0)->SetDone();
    {
        SCOPED_TRACE("first test mass on");
        check(false, 0, 3, 2, true);
        check(true, areas, 0, 0, false);
    }
    // The cover of the rotor data starts where plane A's rotor frame does.
    EXPECT_EQ(w.BlockingPanel_PlaneChoice->Width(), w.Frame_Rotor_1->Left());
    EXPECT_EQ(w.BlockingPanels_Rotor[0]->Left(), w.Frame_Rotor_1->Left());
}

TEST(WorkflowControl, TheAimsResultExistsAfterTheTestRunsOrTheSelectedMeasurement) {
    for (int aim : {0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(aim);
        workflowcontrol_test::Job job(aim);
        EXPECT_FALSE(job.window.IsAimResultAvailable());
        BalanceRunT* initial = job.Run(0);
        workflowcontrol_test::Job::Select(initial->GetStage(1));
        workflowcontrol_test::Job::Measure(initial);
        workflowcontrol_test::Job::Select(initial->GetStage(1));
        // A vibration aim has it with the selected run's measurement.
        EXPECT_EQ(job.window.IsAimResultAvailable(), aim >= 3 && aim <= 5);
        if (RunStageT* result = initial->GetStage(2))
            result->SetDone();
        BalanceRunT* test = job.Run(1);
        ASSERT_NE(test, nullptr);
        test->GetStage(0)->SetDone();
        workflowcontrol_test::Job::Complete(test);
        // The last test run measured: phase 2 gives every unbalance aim; a
        // vibration aim asks the selected run, here the check run to do.
        ASSERT_GT(job.manager.GetCurrentRunPhase(), 1);
        EXPECT_EQ(job.window.IsAimResultAvailable(), aim <= 2);
        workflowcontrol_test::Job::Select(test->GetStage(1));
        EXPECT_EQ(job.window.IsAimResultAvailable(), aim <= 5);
    }
}

TEST(WorkflowControl, JourneyMassTextsShowEachRunsMassChange) {
    workflowcontrol_test::Job job;
    BalanceRunT* initial = job.Run(0);
    workflowcontrol_test::Job::Measure(initial);
    BalanceRunT* test = job.Run(1);
    ASSERT_NE(test, nullptr);
    // The initial run has no mass change; the test mass is still to do.
    EXPECT_EQ(job.window.JourneyMassText(0, 0), UnicodeString("--"));
    EXPECT_EQ(job.window.JourneyMassText(1, 0), UnicodeString("--\r\n--"));

    test->GetStage(0)->SetDone();
    const double r = test->GetCorrectionRadius(0);
    ASSERT_GT(r, 0.0);
    const double deg = std::numbers::pi / 180.0;
    // 5 g added at 30°.
    test->UAdd[0] = std::polar(0.005 * r, 30.0 * deg);
    test->MassChangeAdd[0] = true;
    EXPECT_EQ(job.window.JourneyMassText(1, 0), UnicodeString(u"--\r\n+5.000 / 30.0°"));
    // 5 g taken off where the mass would have been added at 30°: the mass
    // text names the place it came from, opposite.
    test->MassChangeAdd[0] = false;
    EXPECT_EQ(job.window.JourneyMassText(1, 0), UnicodeString(u"--\r\n-5.000 / 210.0°"));
    test->UAdd[0] = std::polar(0.002 * r, 200.0 * deg);
    EXPECT_EQ(job.window.JourneyMassText(1, 0), UnicodeString(u"--\r\n-2.000 / 20.0°"));

    // The next run names the test mass again when it was taken back, with
    // the opposite sign, over the rotor radius.
    test->UAdd[0] = std::polar(0.005 * r, 30.0 * deg);
    test->MassChangeAdd[0] = true;
    test->MassChangeRev[0] = true;
    job.window.Frame_Rotor_1->RotorRadius.Value = r;
    workflowcontrol_test::Job::Complete(test);
    ASSERT_NE(job.Run(2), nullptr);
    EXPECT_EQ(job.window.JourneyMassText(2, 0), UnicodeString(u"-5.000 / 30.0°\r\n--"));
}

TEST(WorkflowControl, MassTextsNameTheRadiusOfATestMassInsideTheRotor) {
    workflowcontrol_test::Job job;
    workflowcontrol_test::Job::Measure(job.Run(0));
    BalanceRunT* test = job.Run(1);
    ASSERT_NE(test, nullptr);
    test->GetStage(0)->SetDone();
    const double a = test->GetCorrectionRadius(0);
    test->UAdd[0] = std::polar(0.005 * a, 0.0);
    test->MassChangeRev[0] = true;
    workflowcontrol_test::Job::Complete(test);
    ASSERT_GT(job.manager.GetCurrentRunPhase(), 2);
    // R = a: the test mass sat on the rotor's edge.
    job.window.Frame_Rotor_1->RotorRadius.Value = a;
    EXPECT_FALSE(job.window.IsRadiusShown(0));
    job.window.Frame_Rotor_1->RotorRadius.Value = a * 1.0009;
    EXPECT_FALSE(job.window.IsRadiusShown(0));
    job.window.Frame_Rotor_1->RotorRadius.Value = 2.0 * a;
    EXPECT_TRUE(job.window.IsRadiusShown(0));
    EXPECT_FALSE(job.window.IsRadiusShown(1));
    // Over the rotor radius: half the mass; the radius is the test mass's.
    EXPECT_EQ(job.window.JourneyMassText(2, 0),
              "-2.500 / 0.0°\r\n(r = " + DoubleToAmp(a * 1000.0) + " mm)\r\n--");
}

TEST(WorkflowControl, ZeroAngleAndAimChoicesFollowTheSettingsButtons) {
    workflowcontrol_test::Job job;
    TForm_Equon& w = job.window;
    TPanel circle(nullptr);
    std::vector<TRadioButton*> zero;
    for (const char* name : {"RadioButton_Zero0", "RadioButton_Zero45", "RadioButton_Zero90",
                             "RadioButton_Zero135", "RadioButton_Zero180", "RadioButton_Zero225",
                             "RadioButton_Zero270", "RadioButton_Zero315"}) {
        auto* button = new TRadioButton(&w);
        button->SetName(name);
        button->SetParent(&circle);
        zero.push_back(button);
    }
    w.MainParams.AngleRotation = 90;
    w.SetZeroAngle();
    EXPECT_EQ(w.MainParams.AngleRotation, 90);
    for (int i : {3, 0, 7}) {
        zero[static_cast<std::size_t>(i)]->SetChecked(true);
        w.SetZeroAngle();
        EXPECT_EQ(w.MainParams.AngleRotation, 45 * i);
        EXPECT_EQ(w.Channels[1]->ZeroAngleRotation, 45 * i);
    }

    TPanel aims(nullptr);
    auto* quality = new TRadioButton(&w);
    quality->SetName("RadioButton_AimQuality");
    quality->SetParent(&aims);
    auto* unbalance = new TRadioButton(&w);
    unbalance->SetName("RadioButton_AimUnbalance");
    unbalance->SetParent(&aims);
    auto* q = new TSpeedButton(&w);
    q->SetName("SpeedButton_Q");
    int aimClicks = 0;
    unbalance->OnClick = [&](TObject*) { ++aimClicks; };
    const struct Row {
        bool mass, speed;
        int aim;
        bool enabled, switched;
    } rows[] = {
        {true, true, 0, true, false},  {false, true, 0, false, true},
        {true, false, 0, false, true}, {false, false, 2, false, false},
        {true, true, 2, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mass * 100 + row.speed * 10 + row.aim);
        quality->SetChecked(true);
        aimClicks = 0;
        w.MainParams.RotorMassKnown = row.mass;
        w.MainParams.OperationSpeedKnown = row.speed;
        w.MainParams.BalanceAim = row.aim;
        w.UpdateAimChoices();
        EXPECT_EQ(quality->Enabled(), row.enabled);
        EXPECT_EQ(q->Enabled(), row.enabled);
        EXPECT_EQ(unbalance->Checked(), row.switched);
        EXPECT_EQ(aimClicks, row.switched ? 1 : 0);
    }
}

TEST(WorkflowControl, HiddenRunsWithDataAreOfferedForSavingBeforeTheyGo) {
    for (int answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer);
        workflowcontrol_test::Job job;
        // The history is saved through the window's button.
        int saved = 0;
        job.window.BitBtn_SaveHistory->OnClick = [&](TObject*) { ++saved; };
        BalanceRunT* initial = job.Run(0);
        workflowcontrol_test::Job::Measure(initial);
        job.Run(1)->GetStage(0)->SetDone();
        workflowcontrol_test::Job::Complete(job.Run(1));
        ASSERT_EQ(job.manager.Runs.size(), 3u);
        // The initial run becomes current again; the test run behind it
        // holds its measurement.
        initial->GetStage(1)->SetInterrupted();
        ASSERT_EQ(job.manager.FindCurrentRun(), initial);

        DialogService().Reset();
        DialogService().PushAnswer(answer);
        job.window.SetLeft(140);
        job.window.SetTop(70);
        job.window.ConfirmOverwriteHiddenRuns();
        ASSERT_EQ(DialogService().Asked().size(), 1u);
        EXPECT_EQ(DialogService().Asked()[0].Text,
                  UnicodeString("Es befinden sich noch Messdaten in derzeit verborgenen "
                                "Messläufen. Diese Messläufe und damit auch die Messdaten werden "
                                "nun überschrieben werden. Möchten Sie die Messläufe vorher "
                                "sichern?"));
        // Placed below the run list: the window's corner moved by the
        // list panel's left and bottom.
        const TControl& list = *job.window.Panel_RunManager;
        ASSERT_TRUE(DialogService().Asked()[0].Position.has_value());
        EXPECT_EQ(DialogService().Asked()[0].Position->X, 140 + list.Left());
        EXPECT_EQ(DialogService().Asked()[0].Position->Y, 70 + list.Top() + list.Height());
        EXPECT_GT(list.Height(), 0);
        EXPECT_EQ(saved, answer == mrYes ? 1 : 0);
        EXPECT_EQ(job.manager.Runs.size(), 1u);

        // Nothing measured after it: no question, the empty runs go.
        job.manager.CreateNextRun();
        DialogService().Reset();
        job.window.ConfirmOverwriteHiddenRuns();
        EXPECT_TRUE(DialogService().Asked().empty());
        EXPECT_EQ(job.manager.Runs.size(), 1u);
    }
}

TEST(WorkflowControl, TheRotorAreaFitsThePlaneImagesRotorDataAndQualityData) {
    workflowcontrol_test::Job job;
    TForm_Equon& w = job.window;
    const auto place = [&](TControl* control, int top, int height) {
        control->SetParent(w.Panel_RotorInput);
        control->SetBounds(0, top, 100, height);
        return control;
    };
    TControl* two = place(w.Image_TwoPlanes, 10, 120);
    place(w.Image_OnePlane, 10, 60);
    TControl* quality = place(w.GroupBox_Quality, 0, 50);
    w.Frame_Rotor_1->SetBounds(160, 0, 300, 100);
    const int header = w.CategoryPanelGroup_Setup->HeaderHeight();
    // Bottoms: two planes 130, one plane 70, rotor data 100.
    const struct {
        bool twoShown;
        int rotorHeight;
        int qualityTop;
    } rows[] = {{true, 100, 138}, {false, 100, 108}, {false, 20, 78}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.qualityTop);
        two->SetVisible(row.twoShown);
        w.Frame_Rotor_1->SetHeight(row.rotorHeight);
        w.UpdateRotorPanelHeight();
        EXPECT_EQ(quality->Top(), row.qualityTop);
        EXPECT_EQ(w.CategoryPanel_Rotor->Height(), row.qualityTop + 50 + header + 12);
    }
}

TEST(WorkflowControl, TheAimAreaHoldsItsVisibleToleranceAreas) {
    workflowcontrol_test::Job job;
    TForm_Equon& w = job.window;
    w.CategoryPanel_Tolerance->SetHeight(100);
    w.CategoryPanel_Assessment->SetHeight(80);
    w.CategoryPanel_Target->SetHeight(60);
    w.CategoryPanel_Target->SetVisible(false);
    w.CategoryPanel_Assessment->Collapse();
    const int header = w.CategoryPanelGroup_Setup->HeaderHeight();
    // A 300 px view of the group, wherever the page puts it.
    w.CategoryPanelGroup_Setup->SetAlign(alNone);
    w.CategoryPanelGroup_Setup->SetBounds(0, 0, 400, 300);
    w.UpdateAimPanelHeight(true);
    const int group = 100 + 2 + w.CategoryPanelGroup_Tolerance->HeaderHeight() + 2;
    EXPECT_EQ(w.CategoryPanelGroup_Tolerance->Height(), group);
    EXPECT_EQ(w.CategoryPanel_Aim->Height(), group + header);
    // Scrolled so that the aim area, below the rotor list and the rotor
    // data, is in the 300 px view.
    const int top = w.CategoryPanel_Aim->Top();
    EXPECT_GE(top, 0);
    EXPECT_LE(top + w.CategoryPanel_Aim->Height(), 300);
    EXPECT_GT(w.CategoryPanelGroup_Setup->VertScrollPosition(), 0);
}

TEST(WorkflowControl, AFirstTestRunMadeForAnotherPlaneIsBuiltAgain) {
    workflowcontrol_test::Job job;
    TForm_Equon& w = job.window;
    job.manager.PlaneCount = 2;
    BalanceRunT* initial = job.Run(0);
    initial->VibVectors[1] = {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}};
    workflowcontrol_test::Job::Measure(initial);
    auto* test = dynamic_cast<TestBalanceRunT*>(job.Run(1));
    ASSERT_NE(test, nullptr);
    ASSERT_EQ(test->TestSetupPanel()->Plane, 0);
    // Still plane A first: nothing changes.
    w.RebuildTestRunForPlane();
    EXPECT_EQ(job.Run(1), test);

    // Plane B becomes the first active plane.
    w.Channels[0]->Plane = 1;
    w.Channels[1]->Plane = 0;
    w.RebuildTestRunForPlane();
    auto* rebuilt = dynamic_cast<TestBalanceRunT*>(job.Run(1));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->TestSetupPanel()->Plane, 1);

    // Once its test mass is on, the run stays.
    rebuilt->GetStage(0)->SetDone();
    w.Channels[0]->Plane = 0;
    w.Channels[1]->Plane = 1;
    w.RebuildTestRunForPlane();
    EXPECT_EQ(job.Run(1), rebuilt);
    EXPECT_EQ(rebuilt->TestSetupPanel()->Plane, 1);
    EXPECT_EQ(rebuilt->GetStage(0)->State, ProcedureItemStateT::Done);
}

TEST(WorkflowControl, TwoPlanesShowTheJourneyChartsSideBySide) {
    workflowcontrol_test::Job job;
    TForm_Equon& w = job.window;
    // The window's journey panel, 641 px wide.
    TPanel* panel = w.Panel_JourneyPolar;
    ASSERT_NE(panel, nullptr);
    panel->SetParent(w.TabSheet_Journey);
    panel->SetAlign(alNone);
    panel->SetBounds(0, 0, 641, 300);
    TControl* chartA = w.Frame_Journey_1;
    ASSERT_EQ(chartA->Parent(), panel);
    TControl* splitter = w.Splitter_Vert;
    ASSERT_EQ(splitter->Parent(), panel);

    job.manager.PlaneCount = 2;
    w.UpdateJourneyLayout();
    EXPECT_EQ(chartA->Align(), alLeft);
    EXPECT_EQ(chartA->Width(), 320);
    EXPECT_TRUE(splitter->Visible());
    EXPECT_EQ(splitter->Left(), 320);

    job.manager.PlaneCount = 1;
    w.UpdateJourneyLayout();
    EXPECT_FALSE(splitter->Visible());
    EXPECT_EQ(chartA->Align(), alClient);
    EXPECT_EQ(chartA->Width(), 641);
}

TEST(WorkflowControl, TheMeasurementAreaFitsTheFirstVibrationView) {
    workflowcontrol_test::Job job;
    TForm_Equon& w = job.window;
    RunStageT* stage = job.Run(0)->GetStage(1);
    workflowcontrol_test::Job::Select(stage);
    auto* panel = dynamic_cast<TFrame_MainPanelBalanceMeasurement*>(stage->MainPanel.get());
    ASSERT_NE(panel, nullptr);
    // The panel below the area's header; its view as high as it is.
    panel->SetAlign(alNone);
    panel->SetBounds(0, 30, 616, 400);
    panel->Frame_Vibration1->SetAlign(alNone);
    panel->Frame_Vibration1->SetBounds(0, 0, 300, 342);
    // Its top counts from the area's top edge, the header included: the
    // area ends 4 pixels below the view.
    ASSERT_GT(30, w.CategoryPanelGroup_Measurement->HeaderHeight());
    w.CategoryPanel_Measurement->SetHeight(100);
    w.FitMeasurementArea();
    EXPECT_EQ(w.CategoryPanel_Measurement->Height(), 30 + 342 + 4);
    // Only the selected run's panel counts.
    workflowcontrol_test::Job::Select(job.manager.SpeedCheckRun->GetStage(0));
    w.CategoryPanel_Measurement->SetHeight(100);
    w.FitMeasurementArea();
    EXPECT_EQ(w.CategoryPanel_Measurement->Height(), 100);
}

// The journey rows: every plane's mass text and, once a run is measured, its
// vibration in the history quantity; a result quantity waits for the
// calculation.
TEST(WorkflowControl, JourneyRowsShowMassChangesAndMeasuredVibrations) {
    workflowcontrol_test::Job job;
    TForm_Equon& w = job.window;
    // Acceleration as its peak: the run's mean vector itself.
    w.MainParams.HistoryMeasurand = 5;
    w.MainParams.VibMagParameter = 1;
    BalanceRunT* initial = job.Run(0);
    workflowcontrol_test::Job::Measure(initial);
    // Three values whose mean is 0.3 + 0.4i m/s²: 0.5 at atan2(0.4, 0.3).
    initial->VibVector[0].Mean = {0.9, 1.2};
    initial->VibVector[0].Count = 3;
    BalanceRunT* test = job.Run(1);
    ASSERT_NE(test, nullptr);
    ASSERT_NE(initial->SecondNode, nullptr);
    ASSERT_NE(test->SecondNode, nullptr);
    const int mass = w.JourneyMassColumn(0)->ItemIndex();
    const int vib = w.JourneyVibColumn(0)->ItemIndex();
    const double deg = std::atan2(0.4, 0.3) * 180.0 / std::numbers::pi;
    w.UpdatePolarText();
    EXPECT_EQ(initial->SecondNode->Texts(mass), w.JourneyMassText(0, 0));
    EXPECT_EQ(test->SecondNode->Texts(mass), UnicodeString("--\r\n--"));
    EXPECT_EQ(initial->SecondNode->Texts(vib), DoubleToAmp(0.5) + " / " + DoubleToDeg(deg) + u"°");
    // Not measured yet.
    EXPECT_EQ(test->SecondNode->Texts(vib), UnicodeString("--"));
    // The unbalance is known only once the job is calculated.
    ASSERT_LE(job.manager.GetCurrentRunPhase(), 1);
    w.MainParams.HistoryMeasurand = 1;
    w.UpdatePolarText();
    EXPECT_EQ(initial->SecondNode->Texts(vib), UnicodeString("--"));
}

// The confirm button of the settings shows the closed image while they are
// confirmed and the open one while they are edited.
TEST(WorkflowControl, TheConfirmButtonShowsTheClosedOrOpenImage) {
    workflowcontrol_test::Job job;
    TForm_Equon& w = job.window;
    TBitmap closed;
    TBitmap open;
    ASSERT_TRUE(w.ImageList_ButtonIcons->GetBitmap(0, closed));
    ASSERT_TRUE(w.ImageList_ButtonIcons->GetBitmap(1, open));
    ASSERT_FALSE(workflowcontrol_test::SameImage(closed, open));
    auto* button = dynamic_cast<TBitBtn*>(w.cxButton_EditFinished);
    ASSERT_NE(button, nullptr);
    for (const bool finished : {true, false, true}) {
        SCOPED_TRACE(finished);
        w.SetEditFinished(finished);
        EXPECT_TRUE(workflowcontrol_test::SameImage(button->Glyph, finished ? closed : open));
    }
}
