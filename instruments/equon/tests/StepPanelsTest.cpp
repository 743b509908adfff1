// The step panels: the kind each workflow item of a job gets, the side
// panels' closed and open looks per state, confirmation with the edit
// button, locking by the next step, and the input-finished keys of a run
// file.
#include "Buttons.h"
#include "CategoryPanels.h"
#include "ExtCtrls.h"
#include "IniFiles.h"
#include "ImgList.h"
#include "PxPanels.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheckRun.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "TFrame_SidePanels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace steppanels_test {

using State = ProcedureItemStateT;

// A one-plane job with its work areas: the speed check and the initial run
// of a job just reset.
struct Job {
    // window has to stay declared ahead of manager: members are initialised in declaration order,
    // and manager is bound by dereferencing a pointer held by window.
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;

    // The work areas are created before the reset, as the tests expect the panels of the job's
    // items to sit on those areas. Most tests take the default aim of 1; aim 3 adds the result
    // stage.
    explicit Job(int aim = 1) {
        window.CreateWorkAreas();
        equontest::ResetOnePlaneJob(window, aim);
    }
    // Gives null both for a number without a run and for a run that is not a balance run, so tests
    // assert the result for runs that appear only as the workflow advances.
    BalanceRunT* Run(int n) const { return dynamic_cast<BalanceRunT*>(manager.GetRun(n)); }
    // The run's measurement of plane A complete with three revolutions.
    static void Measure(BalanceRunT* run) { equontest::CompleteMeasurement(run); }
};

} // namespace steppanels_test

// Walks the job through speed check, initial run, test run and check run first, so that an item of
// each kind exists at once, then compares them all with one table.
TEST(StepPanels, EveryItemOfAJobGetsThePanelsOfItsKindOnItsArea) {
    // With a vibration aim every balance run has its result stage.
    steppanels_test::Job job(3);
    RunT* check = job.manager.SpeedCheckRun.get();
    check->GetStage(0)->SetDone();
    job.Measure(job.Run(0));
    // Stops the test here if the aim did not bring a result stage, as the stage is dereferenced
    // right after.
    ASSERT_NE(job.Run(0)->GetStage(2), nullptr);
    job.Run(0)->GetStage(2)->SetDone();
    BalanceRunT* test = job.Run(1);
    ASSERT_NE(test, nullptr);
    // The order of a run with a mass change is set-up, measurement, result. The next run is
    // fetched only after the last of these is done, and the ASSERT on it shows that the hand-over
    // took place.
    test->GetStage(0)->SetDone();
    job.Measure(test);
    test->GetStage(2)->SetDone();
    BalanceRunT* correction = job.Run(2);
    ASSERT_NE(correction, nullptr);
    // This run belongs to group 2, and the panel names expected for it end in 20, while the
    // initial run has 10 and the test run 11.
    ASSERT_EQ(correction->Group, 2);
    correction->GetStage(0)->SetDone();
    job.Measure(correction);

    // A null main means the item must have no main panel, and then name and area are not looked
    // at. A null name leaves the panel's name unchecked, as for the speed check measurement.
    const struct Row {
        const char* what;
        ProcedureItemT* item;
        const char* side;
        const char* main;
        const char* name;
        TPanel* area;
    } rows[] = {
        {"speed check", check, "TFrame_SidePanelNoSetup", nullptr, nullptr, nullptr},
        {"speed check settings", check->GetStage(0), "TFrame_SidePanelSpeedCheckSetup", nullptr,
         nullptr, nullptr},
        {"speed check measurement", check->GetStage(1), "TFrame_SidePanelMeasurement",
         "TFrame_MainPanelSpeedCheckMeasurement", nullptr,
         job.window.CategoryPanel_Measurement.get()},
        {"initial run", job.Run(0), "TFrame_SidePanelBalanceRun", nullptr, nullptr, nullptr},
        {"initial measurement", job.Run(0)->GetStage(1), "TFrame_SidePanelMeasurement",
         "TFrame_MainPanelBalanceMeasurement", "Panel_Measurement_10",
         job.window.CategoryPanel_Measurement.get()},
        {"initial result", job.Run(0)->GetStage(2), "TFrame_SidePanelBalanceResult",
         "TFrame_MainPanelBalanceResult", "Panel_Result_10", job.window.CategoryPanel_Result.get()},
        {"test run", test, "TFrame_SidePanelBalanceRun", nullptr, nullptr, nullptr},
        {"test mass change", test->GetStage(0), "TFrame_SidePanelTestSetup",
         "TFrame_MainPanelTestSetup", "Panel_Test_11", job.window.CategoryPanel_Setup.get()},
        {"test measurement", test->GetStage(1), "TFrame_SidePanelMeasurement",
         "TFrame_MainPanelBalanceMeasurement", "Panel_Measurement_11",
         job.window.CategoryPanel_Measurement.get()},
        {"check run mass change", correction->GetStage(0), "TFrame_SidePanelCorrectionSetup",
         "TFrame_MainPanelCorrectionSetup", "Panel_Setup_20", job.window.CategoryPanel_Setup.get()},
        {"check run result", correction->GetStage(2), "TFrame_SidePanelBalanceResult",
         "TFrame_MainPanelBalanceResult", "Panel_Result_20", job.window.CategoryPanel_Result.get()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.item, nullptr);
        ASSERT_NE(row.item->SidePanel, nullptr);
        EXPECT_EQ(row.item->SidePanel->ClassName(), UnicodeString(row.side));
        EXPECT_EQ(row.item->SidePanel->Parent(), job.window.CategoryPanel_Procedure.get());
        // The side panel points back to its item and to the run the item belongs to. Both links
        // are compared by address, so a panel bound to a similar item of another run would fail.
        EXPECT_EQ(row.item->SidePanel->Item, row.item);
        EXPECT_EQ(row.item->SidePanel->BoundRun, row.item->GetRun());
        if (row.main == nullptr) {
            EXPECT_EQ(row.item->MainPanel, nullptr);
            continue;
        }
        ASSERT_NE(row.item->MainPanel, nullptr);
        EXPECT_EQ(row.item->MainPanel->ClassName(), UnicodeString(row.main));
        EXPECT_EQ(row.item->MainPanel->Parent(), row.area);
        if (row.name) {
            EXPECT_EQ(row.item->MainPanel->Name(), UnicodeString(row.name));
        }
        EXPECT_EQ(row.item->MainPanel->Stage, row.item);
    }
    // The work areas are the measurement group's category panels.
    EXPECT_EQ(dynamic_cast<TCategoryPanel*>(job.window.CategoryPanel_Result.get())->PanelGroup(),
              job.window.CategoryPanelGroup_Measurement);
}

// One click closes the step and a second one opens it again. In between, the state of the
// following measurement decides whether the button can be used at all.
TEST(StepPanels, TheEditButtonConfirmsAndReopensAStepAndTheNextStepLocksIt) {
    steppanels_test::Job job;
    RunStageT* settings = job.manager.SpeedCheckRun->GetStage(0);
    TFrame_SidePanel* panel = settings->SidePanel.get();
    // These three lines are the open look: flag not set, glyph 1, no cover over the inputs. The
    // closed look after the first click is the exact reverse.
    EXPECT_FALSE(panel->Input_Finished.Value);
    EXPECT_EQ(panel->EditGlyph, 1);
    EXPECT_FALSE(panel->BlockingPanel->Visible());

    panel->cxButton_RunEdit->Click();
    EXPECT_TRUE(panel->Input_Finished.Value);
    // The click changes more than the look: it also sets the stage to Done, which is what makes
    // the measurement stage available further down.
    EXPECT_EQ(settings->State, steppanels_test::State::Done);
    EXPECT_EQ(panel->EditGlyph, 0);
    EXPECT_TRUE(panel->BlockingPanel->Visible());
    // The glyph is the window's closed-step image.
    TBitmap closed;
    // Image 0 of the window's list belongs to EditGlyph 0. One pixel near the middle is compared,
    // not the whole picture.
    ASSERT_TRUE(job.window.ImageList_ButtonIcons->GetBitmap(0, closed));
    EXPECT_EQ(panel->cxButton_RunEdit->Glyph.Pixel(8, 8), closed.Pixel(8, 8));
    // The measurement stage that followed is to do.
    RunStageT* measurement = job.manager.SpeedCheckRun->GetStage(1);
    ASSERT_NE(measurement, nullptr);

    // A done measurement locks the settings; any other state unlocks them.
    measurement->SetDone();
    // The lock travels backwards: the state change of the measurement reaches the panel of the
    // stage before it, so finished settings cannot be reopened under a valid measurement.
    EXPECT_FALSE(panel->cxButton_RunEdit->Enabled());
    measurement->SetDiscarded();
    EXPECT_TRUE(panel->cxButton_RunEdit->Enabled());

    // This click needs the button enabled again by the discarded measurement. Reopening puts the
    // settings to Running, not back to the state of a step never started.
    panel->cxButton_RunEdit->Click();
    EXPECT_FALSE(panel->Input_Finished.Value);
    EXPECT_EQ(settings->State, steppanels_test::State::Running);
    EXPECT_EQ(panel->EditGlyph, 1);
    EXPECT_FALSE(panel->BlockingPanel->Visible());
}

// The cover that blocks the inputs must follow the panel's size and still leave the strip with the
// edit button clear, or a closed step could not be reopened.
TEST(StepPanels, TheBlockingPanelLeavesTheEditButtonFree) {
    steppanels_test::Job job;
    TFrame_SidePanel* panel = job.manager.SpeedCheckRun->GetStage(0)->SidePanel.get();
    panel->SetBounds(0, 0, 300, 215);
    // A second, different size makes this a real resize, so the cover's bounds must be worked out
    // anew.
    panel->SetBounds(0, 0, 320, 260);
    // The base panel is measured after the resize, so the expected cover size does not depend on
    // margins between the frame and its base.
    const int baseWidth = panel->Panel_Base->Width();
    const int baseHeight = panel->Panel_Base->Height();
    EXPECT_EQ(panel->BlockingPanel->Left(), 0);
    EXPECT_EQ(panel->BlockingPanel->Top(), 0);
    EXPECT_EQ(panel->BlockingPanel->Width(), baseWidth - 2);
    // The 40 pixels left free at the bottom hold the button. With a base 260 high, for instance,
    // the cover would end at 220.
    EXPECT_EQ(panel->BlockingPanel->Height(), baseHeight - 40);
    // The cover starts at 0, so its height is also its lower edge, which may touch the button's
    // top but not pass it.
    EXPECT_LE(panel->BlockingPanel->Height(), panel->cxButton_RunEdit->Top());
}

// A measurement has no inputs to confirm. Its panel therefore reports the stage's state in words
// and offers a button that switches between discarding and restoring.
TEST(StepPanels, TheMeasurementPanelShowsEachStateAndDiscardsOrRestores) {
    steppanels_test::Job job;
    BalanceRunT* initial = job.Run(0);
    RunStageT* stage = initial->GetStage(1);
    auto* panel = dynamic_cast<TFrame_SidePanelMeasurement*>(stage->SidePanel.get());
    ASSERT_NE(panel, nullptr);
    // The flag is set from the start, yet no cover is shown. Here a finished flag does not mean
    // the closed look, unlike on the settings panel.
    EXPECT_TRUE(panel->Input_Finished.Value);
    EXPECT_FALSE(panel->cxButton_RunEdit->Visible());
    EXPECT_FALSE(panel->BlockingPanel->Visible());
    // The header is built from the run's caption, so renaming the run must reach the panels of its
    // stages.
    initial->SetCaption("Urlauf");
    EXPECT_EQ(panel->Panel_Header->Caption(), UnicodeString("Schwingungsmessung für Urlauf"));

    // glyph and caption count only where enabled is true. In the Pending and Running rows they are
    // mere fillers and are never compared.
    const struct Row {
        steppanels_test::State state;
        const char* text;
        bool enabled;
        int glyph;
        const char* caption;
    } rows[] = {
        {steppanels_test::State::Pending,
         "Diese Messung ist noch durchzuführen. Bringen Sie den Rotor auf Wuchtdrehzahl und "
         "starten Sie die Messung.",
         false, 0, ""},
        {steppanels_test::State::Running, "Diese Messung wird gerade durchgeführt.", false, 0, ""},
        {steppanels_test::State::Done, "Diese Messung wurde bereits durchgeführt.", true, 0,
         "Messung verwerfen"},
        {steppanels_test::State::Discarded, "Diese Messung wurde verworfen.", true, 1,
         "Messung wiederherstellen"},
        {steppanels_test::State::Interrupted, "Diese Messung wurde unterbrochen.", true, 0,
         "Messung verwerfen"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.state));
        // The item's own setters would hand over to the next run; the panel
        // only reads the state.
        stage->State = row.state;
        // Assigning State directly notifies nobody, so the panel has to be told by hand before its
        // label and button are read.
        panel->StateChanged();
        EXPECT_EQ(panel->Label_State->Caption(), UnicodeString(row.text));
        EXPECT_EQ(panel->cxButton_LitterBin->Enabled(), row.enabled);
        if (row.enabled) {
            EXPECT_EQ(panel->LitterGlyph, row.glyph);
            EXPECT_EQ(panel->cxButton_LitterBin->Caption(), UnicodeString(row.caption));
        }
    }

    // Discarding a complete measurement, then restoring it from the data.
    stage->State = steppanels_test::State::Pending;
    // The stage was put back to Pending because the table left it at Interrupted. From there the
    // completed measurement must bring it to Done by itself.
    job.Measure(initial);
    ASSERT_EQ(stage->State, steppanels_test::State::Done);
    panel->cxButton_LitterBin->Click();
    EXPECT_EQ(stage->State, steppanels_test::State::Discarded);
    EXPECT_EQ(panel->LitterGlyph, 1);
    // The second click finds the run's vibration data still present and so returns the stage to
    // Done without a new measurement.
    panel->cxButton_LitterBin->Click();
    EXPECT_EQ(stage->State, steppanels_test::State::Done);
    EXPECT_EQ(panel->LitterGlyph, 0);
    // The next run's step locks the discard button whatever this state.
    panel->Lock();
    // The stage is Done here, a state in which the button is normally enabled, so only the lock
    // can have disabled it.
    EXPECT_FALSE(panel->cxButton_LitterBin->Enabled());
    panel->Unlock();
    EXPECT_TRUE(panel->cxButton_LitterBin->Enabled());

    // A discarded measurement without data goes back to be done.
    initial->VibVectors[0].clear();
    stage->SetDiscarded();
    // With the vectors of plane A emptied there is nothing to restore, and the same click now
    // leads to Pending where it led to Done before.
    panel->cxButton_LitterBin->Click();
    EXPECT_EQ(stage->State, steppanels_test::State::Pending);
}

// Compares the initial run of the job with a check run: both panels start closed, but only the
// check run's panel can be opened by its button.
TEST(StepPanels, ARunsSidePanelFollowsItsOwnConfirmationAndOnlyCheckRunsReopen) {
    steppanels_test::Job job;
    BalanceRunT* initial = job.Run(0);
    auto* panel = dynamic_cast<TFrame_SidePanelBalanceRun*>(initial->SidePanel.get());
    ASSERT_NE(panel, nullptr);
    // Closed from the start, whatever the run's state.
    EXPECT_TRUE(panel->Input_Finished.Value);
    EXPECT_TRUE(panel->BlockingPanel->Visible());
    EXPECT_EQ(panel->EditGlyph, 0);
    EXPECT_FALSE(panel->cxButton_RunEdit->Enabled());
    // The run holds the panel's own check box, not a second one, so ticking it on the panel
    // directly changes what the run reports.
    EXPECT_EQ(initial->CheckBox_UseRun, panel->CheckBox_UseRun);
    panel->Unlock();
    // Unlocking does not give the initial run a usable edit button; for this kind of run it stays
    // disabled.
    EXPECT_FALSE(panel->cxButton_RunEdit->Enabled());

    // This run is made directly and not by the manager, and brings its own side panel. It is
    // declared after job, so it is destroyed first, while the window it was given still exists.
    auto check = std::make_unique<CorrectionBalanceRunT>(&job.window, 0);
    auto* checkPanel = dynamic_cast<TFrame_SidePanelBalanceRun*>(check->SidePanel.get());
    ASSERT_NE(checkPanel, nullptr);
    checkPanel->Unlock();
    EXPECT_TRUE(checkPanel->cxButton_RunEdit->Enabled());
    checkPanel->Lock();
    EXPECT_FALSE(checkPanel->cxButton_RunEdit->Enabled());
    // Leaves the panel unlocked, since the clicks that follow need an enabled button.
    checkPanel->Unlock();

    // The panel starts closed, so the first click opens it, the reverse of the order on the speed
    // check's settings panel.
    checkPanel->cxButton_RunEdit->Click();
    EXPECT_FALSE(checkPanel->Input_Finished.Value);
    EXPECT_FALSE(checkPanel->BlockingPanel->Visible());
    EXPECT_EQ(checkPanel->EditGlyph, 1);
    // The run's state is not the panel's business.
    EXPECT_EQ(check->State, steppanels_test::State::Pending);
    checkPanel->CheckBox_UseRun->SetChecked(false);
    // Closing the panel must keep the choice made while it was open: the run remains excluded from
    // the calculation.
    checkPanel->cxButton_RunEdit->Click();
    EXPECT_TRUE(checkPanel->BlockingPanel->Visible());
    EXPECT_FALSE(check->IsUsedForCalculation());
}

// Covers the panels that carry no edit button. Finishing their item must not put the blocking
// cover over them, since there would be no button to take it away.
TEST(StepPanels, MassChangeAndSpeedCheckPanelsNeverClose) {
    steppanels_test::Job job;
    // With the default aim the completed measurement alone is enough to bring up the test run; no
    // result stage has to be finished in between as in the first test.
    job.Measure(job.Run(0));
    BalanceRunT* test = job.Run(1);
    ASSERT_NE(test, nullptr);
    test->SetCaption("Testlauf Ebene A");
    auto* side = dynamic_cast<TFrame_SidePanelTestSetup*>(test->GetStage(0)->SidePanel.get());
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->Panel_Header->Caption(), UnicodeString("Masseänderung für Testlauf Ebene A"));
    EXPECT_FALSE(side->cxButton_RunEdit->Visible());
    test->GetStage(0)->SetDone();
    EXPECT_FALSE(side->BlockingPanel->Visible());
    EXPECT_EQ(side->Label_LinkToCorrection->Caption(), UnicodeString("Zu den Einstellungen"));

    // The link brings the set-up area into view in a short group.
    TCategoryPanelGroup* group = job.window.CategoryPanelGroup_Measurement;
    // The alignment is removed so that the height of 150 set next is kept and not overridden by
    // the parent's layout.
    group->SetAlign(alNone);
    group->SetBounds(0, 0, 600, 150);
    group->SetVertScrollPosition(0);
    job.window.CategoryPanel_Procedure->SetHeight(400);
    job.window.CategoryPanel_Setup->SetVisible(true);
    job.window.CategoryPanel_Setup->SetHeight(100);
    // Makes sure the height and visibility changes have not scrolled the group already, so any
    // later movement comes from the click.
    ASSERT_EQ(group->VertScrollPosition(), 0);
    side->Label_LinkToCorrection->Click();
    // The two areas are 400 and 100 high, 500 together, and the group shows 150. Scrolled to the
    // end, at 350, the set-up area starts at 400 - 350 = 50 and just fits.
    EXPECT_EQ(job.window.CategoryPanel_Setup->Top(), 50);
    EXPECT_EQ(group->VertScrollPosition(), 400 + 100 - 150);

    RunT* check = job.manager.SpeedCheckRun.get();
    auto* own = dynamic_cast<TFrame_SidePanelNoSetup*>(check->SidePanel.get());
    ASSERT_NE(own, nullptr);
    check->SetCaption("Voruntersuchung");
    EXPECT_EQ(own->Panel_Header->Caption(), UnicodeString("Voruntersuchung"));
    check->SetDone();
    EXPECT_FALSE(own->BlockingPanel->Visible());
    // The glyph is that of a closed step although no cover is shown, so the glyph alone does not
    // tell whether a panel is blocked.
    EXPECT_EQ(own->EditGlyph, 0);
    EXPECT_FALSE(own->cxButton_RunEdit->Visible());
}

// Saves a job whose flags differ from those of a new job, changes some in the text, loads it into
// a new job and saves again. Each flag must survive the whole way.
TEST(StepPanels, RunFilesKeepEachSidePanelsInputFinishedFlag) {
    steppanels_test::Job job;
    // Closes the settings, which start open. The 1 expected for RS0 below comes from this click,
    // while RS1 is 1 without any action.
    job.manager.SpeedCheckRun->GetStage(0)->SidePanel->cxButton_RunEdit->Click();
    BalanceRunT* initial = job.Run(0);
    initial->CheckBox_UseRun->SetChecked(false);
    TStringList lines;
    job.manager.SaveRuns(&lines);
    const std::vector<std::string> written = equontest::Utf8Lines(lines);
    // The keys of the items' panels, in the order written.
    std::vector<std::string> panelKeys;
    // Keeps the section headers along with the flags, so the comparison also shows which run each
    // flag was written under. An empty line drops out, as line[0] then reads the terminating null
    // character.
    for (const std::string& line : written)
        if (line.find("Input_Finished") != std::string::npos ||
            line.find("UseRunForCalculation") != std::string::npos || line[0] == '[')
            panelKeys.push_back(line);
    // Keys without a prefix belong to the run's own panel, and RS with a number to the stage of
    // that index. The initial run has no RS0 key.
    EXPECT_EQ(panelKeys,
              (std::vector<std::string>{"[Runs]", "[SpeedCheckRun]", "Input_Finished=0",
                                        "RS0_Input_Finished=1", "RS1_Input_Finished=1",
                                        "[BalanceRun_0]", "Input_Finished=1",
                                        "UseRunForCalculation=0", "RS1_Input_Finished=1"}));

    // Read into a fresh job: the speed check's settings are closed again
    // and the initial run is not used; a flag stored as "0" opens a panel.
    TStringList file;
    file.Add("[General]");
    file.Add("Version=1.9");
    // The replacement hits both RS1 lines, that of the speed check and that of the initial run.
    for (const std::string& line : written)
        file.Add(line == "RS1_Input_Finished=1" ? UnicodeString("RS1_Input_Finished=0")
                                                : UnicodeString::FromUtf8(line));
    TMemIniFile ini("");
    ini.SetStrings(&file);
    steppanels_test::Job fresh;
    fresh.manager.LoadRuns(&ini);
    RunStageT* settings = fresh.manager.SpeedCheckRun->GetStage(0);
    // A new job has this flag unset, so a set flag and a visible cover can only come from the
    // file.
    EXPECT_TRUE(settings->SidePanel->Input_Finished.Value);
    EXPECT_TRUE(settings->SidePanel->BlockingPanel->Visible());
    EXPECT_FALSE(fresh.Run(0)->CheckBox_UseRun->Checked());
    // Measurement panels start with the flag set, so finding it cleared shows that a stored 0 is
    // really read and not just ignored.
    EXPECT_FALSE(fresh.Run(0)->GetStage(1)->SidePanel->Input_Finished.Value);
    TStringList again;
    fresh.manager.SaveRuns(&again);
    // The second save must equal the first in every line and in order, apart from the two flags
    // changed above. The General section added by hand is not expected back.
    std::vector<std::string> expected = written;
    for (std::string& line : expected)
        if (line == "RS1_Input_Finished=1")
            line = "RS1_Input_Finished=0";
    EXPECT_EQ(equontest::Utf8Lines(again), expected);
}
