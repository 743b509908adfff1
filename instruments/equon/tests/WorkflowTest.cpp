#include "Buttons.h"
#include "ComCtrls.h"
#include "RunManager.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "StdCtrls.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TFrame_MainPanel.h"
#include "TFrame_MainPanelCorrectionSetup.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TFrame_SidePanel.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace workflowtest {

// A side panel that counts what its item tells it.
struct CountingPanel : TFrame_SidePanel {
    CountingPanel() : TFrame_SidePanel(nullptr) {}
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }
    void StateChanged() override { ++stateChanges; }
    int locks = 0;
    int unlocks = 0;
    int stateChanges = 0;
};

CountingPanel* Count(RunStageT* stage) {
    auto panel = std::make_unique<CountingPanel>();
    CountingPanel* raw = panel.get();
    stage->SidePanel = std::move(panel);
    return raw;
}

// An initial run and a one-plane test run, as a job starts.
struct Job {
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    InitialBalanceRunT* initial = nullptr;
    TestBalanceRunT* test = nullptr;

    template <class R, class... A> R* Add(A... args) {
        auto run = std::make_unique<R>(&window, args...);
        R* raw = run.get();
        manager.Runs.push_back(std::move(run));
        raw->Node = manager.cxTreeList_Runs->Add();
        raw->Node->Data = raw;
        raw->CreateFirstStage();
        return raw;
    }

    Job() {
        // Built by hand: panels stay hidden until the test shows them.
        window.MainParams.SwitchPanels = false;
        initial = Add<InitialBalanceRunT>();
        test = Add<TestBalanceRunT>(1, true);
    }
};

TEST(Workflow, StagesAreCreatedWithTheirCaptionsPanelsAndRows) {
    Job job;
    // The initial run starts at its measurement stage and never has stage 0.
    EXPECT_EQ(job.initial->GetStage(0), nullptr);
    RunStageT* measurement = job.initial->GetStage(1);
    ASSERT_NE(measurement, nullptr);
    EXPECT_EQ(measurement->Position, 2);
    EXPECT_EQ(measurement->Caption, UnicodeString("Schwingungsmessung"));
    EXPECT_EQ(measurement->HelpContext, 4497);
    EXPECT_EQ(measurement->MainPanel->Name(), UnicodeString("Panel_Measurement_10"));
    EXPECT_EQ(measurement->MainPanel->Parent(), job.window.CategoryPanel_Measurement.get());
    EXPECT_EQ(measurement->Node->Parent(), job.initial->Node);
    EXPECT_EQ(measurement->Node->Values(0).AsString(), UnicodeString("Schwingungsmessung"));
    EXPECT_EQ(measurement->Node->Data, measurement);

    RunStageT* setup = job.test->GetStage(0);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->Caption, UnicodeString("Masseänderung"));
    EXPECT_EQ(setup->MainPanel->Name(), UnicodeString("Panel_Test_11"));
    EXPECT_EQ(setup->HelpContext, 4581);

    // Side panels: unique names on the procedure list, hidden until shown.
    TFrame_SidePanel* a = job.initial->SidePanel.get();
    TFrame_SidePanel* b = measurement->SidePanel.get();
    EXPECT_TRUE(a->Name().Pos("SidePanel_") == 1);
    EXPECT_NE(a->Name(), b->Name());
    EXPECT_EQ(b->Parent(), job.window.CategoryPanel_Procedure.get());
    EXPECT_FALSE(b->Visible());
    EXPECT_EQ(b->Item, measurement);
    EXPECT_TRUE(job.initial->IsUsedForCalculation());
    // Check runs take the main parameter; initial and test runs are always used.
    job.window.MainParams.UseCorrectionForOpt = false;
    CorrectionBalanceRunT check(&job.window, 0);
    EXPECT_FALSE(check.IsUsedForCalculation());
    EXPECT_TRUE(TestBalanceRunT(&job.window, 1, true).IsUsedForCalculation());

    measurement->Show();
    EXPECT_TRUE(b->Visible());
    EXPECT_TRUE(measurement->MainPanel->Visible());
    EXPECT_EQ(job.window.TabSheet_Measurement.HelpContext, 4497);
    measurement->FocusPanel = 2;
    measurement->ScrollIntoView();
    EXPECT_EQ(job.window.ScrolledIntoView, b);
}

TEST(Workflow, ADoneStageLocksTheOneBeforeAndOpensTheNext) {
    Job job;
    CountingPanel* before = Count(job.initial->GetStage(1));
    job.initial->GetStage(1)->SetDone();
    EXPECT_EQ(job.initial->State, ProcedureItemStateT::Done);

    RunStageT* setup = job.test->GetStage(0);
    CountingPanel* panel = Count(setup);
    setup->SetDone();
    EXPECT_EQ(before->locks, 1); // the initial run's last stage
    EXPECT_EQ(panel->stateChanges, 1);
    RunStageT* measurement = job.test->GetStage(1);
    ASSERT_NE(measurement, nullptr);
    EXPECT_TRUE(measurement->Node->Visible);
    EXPECT_EQ(job.test->State, ProcedureItemStateT::Running);

    // Reopened: the stage before is unlocked, the one after leaves the tree.
    setup->SetPending();
    EXPECT_EQ(before->unlocks, 1);
    EXPECT_FALSE(measurement->Node->Visible);
    EXPECT_EQ(job.test->State, ProcedureItemStateT::Pending);

    // The same state again still hands over and notifies.
    setup->SetPending();
    EXPECT_EQ(before->unlocks, 2);
    EXPECT_EQ(panel->stateChanges, 3);
}

TEST(Workflow, AnOpenStageHidesTheNextRun) {
    Job job;
    job.test->SecondNode = job.manager.cxTreeList_Runs->Add();
    RunStageT* measurement = job.initial->GetStage(1);
    measurement->SetDone();
    EXPECT_TRUE(job.test->Node->Visible);
    measurement->SetRunning();
    EXPECT_FALSE(job.test->Node->Visible);
    EXPECT_FALSE(job.test->SecondNode->Visible);
    EXPECT_EQ(job.initial->State, ProcedureItemStateT::Running);
    measurement->SetDone();
    EXPECT_TRUE(job.test->Node->Visible);
    EXPECT_TRUE(job.test->SecondNode->Visible);
}

TEST(Workflow, TheFirstAndLastStagesHaveNoNeighbours) {
    TForm_Equon window;
    auto run = std::make_unique<CorrectionBalanceRunT>(&window, 0);
    CorrectionBalanceRunT* raw = run.get();
    window.Frame_RunManager->Runs.push_back(std::move(run));
    raw->CreateFirstStage();
    EXPECT_EQ(raw->GetPreviousStage(0), nullptr);
    // Stage 1 is not made yet: nothing to show or hide.
    EXPECT_EQ(raw->GetNextStage(0), nullptr);
    raw->Stages[0]->SetDone();
    raw->Stages[0]->SetPending();
    ASSERT_NE(raw->GetStage(1), nullptr);
    raw->Stages[0]->SetDone();
    raw->GetStage(1)->SetDone();
    raw->GetStage(2)->SetDone();
    EXPECT_EQ(raw->GetNextStage(2), nullptr);
    EXPECT_EQ(raw->State, ProcedureItemStateT::Done);
    EXPECT_EQ(raw->MaxStage, 2);
}

// A main panel that keeps the fixed-position count it was told.
struct CountMainPanel : TFrame_MainPanel {
    CountMainPanel() : TFrame_MainPanel(nullptr) {}
    void FixedPositionCountChanged(int plane, int count) override {
        lastPlane = plane;
        lastCount = count;
    }
    int lastPlane = -1;
    int lastCount = -1;
};

TEST(Workflow, PlaneChangesReachTheMainPanelOfEveryExistingStage) {
    Job job;
    job.test->GetStage(0)->SetDone(); // stage 1 now exists, stage 2 not yet
    CountMainPanel* panels[2];
    for (int i = 0; i < 2; ++i) {
        auto panel = std::make_unique<CountMainPanel>();
        panels[i] = panel.get();
        job.test->Stages[i]->MainPanel = std::move(panel);
    }
    job.test->NotifyFixedPositionCountChanged(1, 8);
    for (CountMainPanel* panel : panels) {
        EXPECT_EQ(panel->lastPlane, 1);
        EXPECT_EQ(panel->lastCount, 8);
    }
}

} // namespace workflowtest

namespace workflowtest {

// A one-plane job whose initial and test runs are done and whose first check
// run has reached its result stage.
struct CheckJob : Job {
    CorrectionBalanceRunT* check = nullptr;

    CheckJob() {
        for (BalanceRunT* run :
             {static_cast<BalanceRunT*>(initial), static_cast<BalanceRunT*>(test)})
            run->State = ProcedureItemStateT::Done;
        check = Add<CorrectionBalanceRunT>(0);
        manager.SelectedRun = check;
        check->Stages[0]->SetDone();
        check->Stages[1]->SetDone();
    }

    // The result side panel's choice between finishing and going on.
    void Choose(bool finish) {
        auto* panel =
            dynamic_cast<TFrame_SidePanelBalanceResult*>(check->GetStage(2)->SidePanel.get());
        ASSERT_NE(panel, nullptr);
        (finish ? panel->Button_Finish : panel->Button_Continue)->SetChecked(true);
    }
};

} // namespace workflowtest

// Confirming the result stage with "finish" ends the job: the run after it
// stays out of the tree and no further run is appended; going on shows it or
// appends one.
TEST(Workflow, AResultConfirmedAsFinishedOpensNothingBehindIt) {
    const struct {
        bool finish;
        bool nextExists;
        bool nextVisible;
        std::size_t runs;
    } cases[] = {
        {true, true, false, 4},
        {false, true, true, 4},
        {true, false, false, 3},
        {false, false, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "finish " << c.finish << ", next " << c.nextExists);
        workflowtest::CheckJob job;
        RunStageT* result = job.check->GetStage(2);
        ASSERT_NE(result, nullptr);
        if (c.nextExists) {
            job.Add<CorrectionBalanceRunT>(1);
            // Reopening the result stage takes the next run out of the tree.
            result->SetPending();
            ASSERT_FALSE(job.manager.Runs.back()->Node->Visible);
        }
        job.Choose(c.finish);
        result->SetDone();
        EXPECT_EQ(job.check->State, ProcedureItemStateT::Done);
        ASSERT_EQ(job.manager.Runs.size(), c.runs);
        if (job.manager.Runs.size() > 3) {
            EXPECT_EQ(job.manager.Runs.back()->Node->Visible, c.nextVisible);
        }
    }
}

// Each stage change of a balance run settles the summary tab (shown for a
// job about to start and for a finished one) and the edit buttons of the
// check runs' own side panels (open once a stage after the first changed and
// the run's measurement is done). The steps go through one job in order.
TEST(Workflow, AStageChangeSettlesTheSummaryTabAndTheCheckRunsEditButtons) {
    workflowtest::Job job;
    TTabSheet* summary = job.window.TabSheet_Summary;
    ASSERT_NE(summary, nullptr);
    CorrectionBalanceRunT* check = nullptr;
    const auto checkEditable = [&] {
        return check && check->SidePanel->cxButton_RunEdit->Enabled();
    };
    const struct {
        const char* step;
        std::function<void()> act;
        int phase;
        bool summaryShown;
        bool checkEditable;
    } steps[] = {
        {"the initial run's measurement still to do",
         [&] { job.initial->GetStage(1)->SetPending(); }, 0, true, false},
        {"the initial run measuring", [&] { job.initial->GetStage(1)->SetRunning(); }, 0, false,
         false},
        {"the initial run measured", [&] { job.initial->GetStage(1)->SetDone(); }, 1, false, false},
        {"a check run after the test run",
         [&] {
             job.test->State = ProcedureItemStateT::Done;
             check = job.Add<CorrectionBalanceRunT>(0);
             job.manager.SelectedRun = check;
             check->GetStage(0)->SetDone();
         },
         3, false, false},
        {"the check run measured", [&] { check->GetStage(1)->SetDone(); }, 3, false, true},
        {"its measurement given up", [&] { check->GetStage(1)->SetPending(); }, 3, false, false},
        {"measured again", [&] { check->GetStage(1)->SetDone(); }, 3, false, true},
        {"its measures reopened", [&] { check->GetStage(0)->SetRunning(); }, 3, false, false},
        {"its measures confirmed and the result taken as the end",
         [&] {
             check->GetStage(0)->SetDone();
             auto* result =
                 dynamic_cast<TFrame_SidePanelBalanceResult*>(check->GetStage(2)->SidePanel.get());
             ASSERT_NE(result, nullptr);
             result->Button_Finish->SetChecked(true);
             check->GetStage(2)->SetDone();
         },
         4, true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(job.manager.GetCurrentRunPhase(), s.phase);
        EXPECT_EQ(summary->TabVisible(), s.summaryShown);
        EXPECT_EQ(checkEditable(), s.checkEditable);
    }
}

// Place in the job, stage range, starting class and help topic of every
// kind, by the balancing aim: a vibration aim gives initial and test runs a
// result stage and a result from the start.
TEST(Workflow, EachKindOfRunIsSetUpByItsPlaceAndTheAim) {
    const struct {
        const char* kind;
        int aim;
        int index; // for test and check runs
        bool withResult;
        int group, first, last, result, help;
    } cases[] = {
        {"initial", 1, 0, false, 1, 1, 1, 3, 4396}, {"initial", 4, 0, false, 1, 1, 2, 0, 4396},
        {"test", 2, 1, false, 1, 0, 1, 3, 4474},    {"test", 0, 2, true, 1, 0, 2, 3, 4474},
        {"test", 5, 1, false, 1, 0, 2, 0, 4474},    {"check", 3, 3, false, 2, 0, 2, 3, 4961},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << ", aim " << c.aim);
        TForm_Equon window;
        window.MainParams.BalanceAim = c.aim;
        // The test finishes the stages itself: no run follows on its own.
        window.MainParams.SwitchPanels = false;
        std::unique_ptr<BalanceRunT> run;
        const std::string kind = c.kind;
        if (kind == "initial")
            run = std::make_unique<InitialBalanceRunT>(&window);
        else if (kind == "test")
            run = std::make_unique<TestBalanceRunT>(&window, c.index, c.withResult);
        else
            run = std::make_unique<CorrectionBalanceRunT>(&window, c.index);
        EXPECT_EQ(run->Group, c.group);
        EXPECT_EQ(run->Index, kind == "initial" ? 0 : c.index);
        EXPECT_EQ(run->FirstStage, c.first);
        EXPECT_EQ(run->LastStage, c.last);
        EXPECT_EQ(run->CalculationResult, c.result);
        EXPECT_EQ(run->HelpContext, c.help);
        EXPECT_EQ(run->Position, 0);
        EXPECT_EQ(run->GetRun(), run.get());
    }
}

// The initial run's result stage exists only for a vibration aim; without
// one, confirming the measurement finishes the run and asking for stage 2
// does nothing at all.
TEST(Workflow, TheInitialRunHasAResultStageOnlyForAVibrationAim) {
    for (const int aim : {1, 3}) {
        SCOPED_TRACE(aim);
        TForm_Equon window;
        window.MainParams.BalanceAim = aim;
        // The test finishes the stages itself: no run follows on its own.
        window.MainParams.SwitchPanels = false;
        auto run = std::make_unique<InitialBalanceRunT>(&window);
        InitialBalanceRunT* initial = run.get();
        window.Frame_RunManager->Runs.push_back(std::move(run));
        initial->Node = window.Frame_RunManager->cxTreeList_Runs->Add();
        initial->CreateFirstStage();
        initial->GetStage(1)->SetDone();
        if (aim == 1) {
            EXPECT_EQ(initial->State, ProcedureItemStateT::Done);
            initial->CreateStage(2);
            EXPECT_EQ(initial->Stages[2], nullptr);
            EXPECT_EQ(initial->MaxStage, 1);
            continue;
        }
        EXPECT_EQ(initial->State, ProcedureItemStateT::Running);
        RunStageT* result = initial->GetStage(2);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Position, 3);
        EXPECT_EQ(result->Caption, UnicodeString("Unwuchtergebnis"));
        EXPECT_EQ(result->HelpContext, 4904);
        EXPECT_EQ(result->FocusPanel, 2);
        EXPECT_EQ(result->MainPanel->Name(), UnicodeString("Panel_Result_10"));
        EXPECT_EQ(result->MainPanel->Parent(), window.CategoryPanel_Result.get());
        EXPECT_FALSE(result->MainPanel->Visible());
        EXPECT_EQ(result->Node->Parent(), initial->Node);
        result->SetDone();
        EXPECT_EQ(initial->State, ProcedureItemStateT::Done);
    }
}

namespace workflowtest {

// A main panel that notes the measurement calls and the stage's state at
// each.
struct MeasurementPanel : TFrame_MainPanel {
    MeasurementPanel() : TFrame_MainPanel(nullptr) {}
    void MeasurementStarted() override { calls.push_back({"started", Stage->State}); }
    void MeasurementStopped() override { calls.push_back({"stopped", Stage->State}); }
    std::vector<std::pair<std::string, ProcedureItemStateT>> calls;
};

} // namespace workflowtest

TEST(Workflow, EachMassChangeStageHasItsKindsPanelBoundToIt) {
    workflowtest::Job job;
    auto* check = job.Add<CorrectionBalanceRunT>(0);
    struct Case {
        BalanceRunT* run;
        const char* kind;
        const char* name;
    };
    const Case cases[] = {
        {job.test, "TFrame_MainPanelTestSetup", "Panel_Test_11"},
        {check, "TFrame_MainPanelCorrectionSetup", "Panel_Setup_20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunStageT* stage = c.run->GetStage(0);
        ASSERT_NE(stage, nullptr);
        ASSERT_NE(stage->MainPanel, nullptr);
        EXPECT_EQ(stage->MainPanel->ClassName(), UnicodeString(c.kind));
        EXPECT_EQ(stage->MainPanel->Name(), UnicodeString(c.name));
        EXPECT_EQ(stage->MainPanel->Parent(), job.window.CategoryPanel_Setup.get());
        EXPECT_EQ(stage->MainPanel->Stage, stage);
        EXPECT_FALSE(stage->MainPanel->Visible());
    }
    // The test mass is that of the first channel's plane.
    TFrame_MainPanelTestSetup* test = job.test->TestSetupPanel();
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->Run, job.test);
    EXPECT_EQ(test->Channel, job.window.Channels[0].get());
    EXPECT_EQ(test->Frame_Cal->Channel, job.window.Channels[0].get());
    // The check run's displays lead to each other and show this run.
    TFrame_MainPanelCorrectionSetup* setup = check->CorrectionSetupPanel();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->Run, check);
    EXPECT_EQ(setup->Frame_CorrectionPerRun1->CorrectionRun, check);
    EXPECT_EQ(setup->Frame_CorrectionPerRun1->OtherPlaneFrame, setup->Frame_CorrectionPerRun2);
    EXPECT_EQ(setup->GetPlaneFrame(0), setup->Frame_CorrectionPerRun1);
    // The initial run has no mass change; its measurement has the panel of
    // the vibration views.
    EXPECT_EQ(job.initial->GetStage(1)->MainPanel->ClassName(),
              UnicodeString("TFrame_MainPanelBalanceMeasurement"));
}

TEST(Workflow, TheMeasurementPanelHearsTheStartAndTheSettledStop) {
    workflowtest::Job job;
    auto panel = std::make_unique<workflowtest::MeasurementPanel>();
    workflowtest::MeasurementPanel* raw = panel.get();
    RunStageT* measurement = job.initial->GetStage(1);
    measurement->MainPanel = std::move(panel);
    raw->SetStage(measurement);
    job.initial->StartMeasurement();
    job.initial->StopMeasurement();
    // Told before the stage runs, and after it has settled: without values
    // it is pending again.
    using S = ProcedureItemStateT;
    const std::vector<std::pair<std::string, S>> expected = {{"started", S::Pending},
                                                             {"stopped", S::Pending}};
    EXPECT_EQ(raw->calls, expected);
    EXPECT_EQ(measurement->State, S::Pending);
}
