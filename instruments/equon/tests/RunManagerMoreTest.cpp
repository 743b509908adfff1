// The run manager as the window drives it: a new job, the focus on the run
// tree and the run it selects, recreating and starting runs, the plane count,
// the finished phase and the changes it passes on to every run.
#include "ImgList.h"
#include "RunManager.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_MainPanel.h"
#include "TFrame_SidePanel.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rmmoretest {

// The job the window starts when its inputs are activated.
struct Job {
    explicit Job(int planes = 1) {
        // The test moves the tree's focus itself.
        window.MainParams.SwitchPanels = false;
        manager.PlaneCount = planes;
        manager.UpdateRunSettings();
        manager.ResetRuns();
    }

    // Focuses the last run's row and appends the run after it.
    void Grow(int count) {
        while (static_cast<int>(manager.Runs.size()) < count) {
            tree().SetFocusedNode(manager.Runs.back()->Node);
            manager.CreateNextRun();
        }
    }

    TcxTreeList& tree() { return *manager.cxTreeList_Runs; }

    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const auto& run : manager.Runs)
            captions.push_back(run->Caption.ToUtf8());
        return captions;
    }

    // Whether the pointer is the selected run and a run of the list.
    bool SelectedIsListed() const {
        for (const auto& run : manager.Runs)
            if (run.get() == manager.SelectedRun)
                return true;
        return false;
    }

    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
};

// Records the calls a run passes to its stage panels.
class RecordingMainPanel : public TFrame_MainPanel {
public:
    RecordingMainPanel(std::vector<std::string>& log, std::string name)
        : TFrame_MainPanel(nullptr), log_(log), name_(std::move(name)) {}
    void AngleConventionChanged(int plane) override { Note("angle", plane); }
    void FixedPositionsOn(int plane) override { Note("on", plane); }
    void FixedPositionsOff(int plane) override { Note("off", plane); }
    void FixedPositionCountChanged(int plane, int count) override {
        Note("count" + std::to_string(count), plane);
    }
    void SetPlaneVisible(int plane, bool visible) override {
        Note(visible ? "show" : "hide", plane);
    }
    void UnitsChanged() override { Note("units", -1); }
    void UpdateSettings() override { Note("settings", -1); }

private:
    void Note(const std::string& what, int plane) {
        log_.push_back(name_ + ":" + what + (plane >= 0 ? std::to_string(plane) : ""));
    }
    std::vector<std::string>& log_;
    std::string name_;
};

} // namespace rmmoretest

TEST(RunManagerMore, NewJobShowsInitialRunFocusedAndDropsTheOldOne) {
    rmmoretest::Job job(2);
    TFrame_RunManager& m = job.manager;
    // The speed-check run stands first, then the two groups.
    ASSERT_EQ(job.tree().Count(), 3);
    ASSERT_NE(m.SpeedCheckRun, nullptr);
    EXPECT_EQ(job.tree().Items(0), m.SpeedCheckRun->Node);
    EXPECT_EQ(m.SpeedCheckRun->Node->Texts(0).ToUtf8(), "Voruntersuchung");
    EXPECT_EQ(job.tree().Items(1), m.Node_TestRuns);
    EXPECT_EQ(m.Node_TestRuns->Texts(0).ToUtf8(), "Testläufe");
    EXPECT_EQ(m.Node_CheckRuns->Texts(0).ToUtf8(), "Kontrollmessläufe");
    EXPECT_FALSE(m.Node_CheckRuns->Visible);
    ASSERT_EQ(m.Runs.size(), 1u);
    BalanceRunT* initial = m.Runs[0].get();
    EXPECT_EQ(initial->Node->Parent(), m.Node_TestRuns);
    EXPECT_EQ(initial->Node->Texts(0).ToUtf8(), "Urlauf");
    // The initial run's first stage is focused, shown and selects its run.
    ASSERT_NE(initial->Node->getFirstChild(), nullptr);
    EXPECT_EQ(job.tree().FocusedNode(), initial->Node->getFirstChild());
    EXPECT_EQ(m.FocusedItem, initial->GetStage(1));
    EXPECT_EQ(m.SelectedRun, initial);
    EXPECT_TRUE(initial->GetStage(1)->SidePanel->Visible());
    EXPECT_EQ(m.GetCurrentRunPhase(), 0);
    EXPECT_EQ(m.FindRunByGroupIndex(0, 0), m.SpeedCheckRun.get());

    // A grown job with its check group open starts over the same way.
    job.Grow(4);
    EXPECT_TRUE(m.Node_CheckRuns->Visible);
    EXPECT_EQ(m.SelectedRun, m.Runs[2].get());
    m.ResetRuns();
    ASSERT_EQ(m.Runs.size(), 1u);
    EXPECT_EQ(job.tree().Count(), 3);
    EXPECT_FALSE(m.Node_CheckRuns->Visible);
    EXPECT_EQ(m.Node_TestRuns->Count(), 1);
    EXPECT_EQ(m.SelectedRun, m.Runs[0].get());
    EXPECT_EQ(job.tree().FocusedNode(), m.Runs[0]->Node->getFirstChild());
    // The new job grows again after its plane count.
    job.Grow(4);
    EXPECT_EQ(job.Captions(), (std::vector<std::string>{"Urlauf", "Testlauf Ebene A",
                                                        "Testlauf Ebene B", "Kontrollmesslauf 1"}));
}

TEST(RunManagerMore, GroupRowsNeverTakeTheFocus) {
    rmmoretest::Job job(1);
    job.Grow(3);
    TFrame_RunManager& m = job.manager;
    TcxTreeListNode* stageRow = m.Runs[1]->Node->getFirstChild();
    ASSERT_NE(stageRow, nullptr);
    job.tree().SetFocusedNode(stageRow);
    ASSERT_EQ(job.tree().FocusedNode(), stageRow);
    for (TcxTreeListNode* group : {m.Node_TestRuns, m.Node_CheckRuns}) {
        bool allow = true;
        m.cxTreeList_RunsCanFocusNode(&job.tree(), group, allow);
        EXPECT_FALSE(allow);
        job.tree().SetFocusedNode(group);
        EXPECT_EQ(job.tree().FocusedNode(), stageRow);
        EXPECT_EQ(m.SelectedRun, m.Runs[1].get());
    }
    // Run rows and stage rows below the groups may take it.
    for (TcxTreeListNode* row : {m.Runs[0]->Node, m.Runs[2]->Node, stageRow}) {
        bool allow = true;
        m.cxTreeList_RunsCanFocusNode(&job.tree(), row, allow);
        EXPECT_TRUE(allow);
    }
}

TEST(RunManagerMore, FocusHidesTheOldItemAndShowsTheNewOne) {
    rmmoretest::Job job(2);
    job.Grow(3);
    TFrame_RunManager& m = job.manager;
    RunStageT* initialStage = m.Runs[0]->GetStage(1);
    BalanceRunT* second = m.Runs[2].get();
    // Growing focused the first test run's row last.
    EXPECT_EQ(m.FocusedItem, m.Runs[1].get());
    job.tree().SetFocusedNode(initialStage->Node);
    EXPECT_TRUE(initialStage->MainPanel->Visible());
    RunStageT* setup = second->GetStage(0);
    ASSERT_NE(setup, nullptr);
    job.tree().SetFocusedNode(setup->Node);
    EXPECT_FALSE(initialStage->MainPanel->Visible());
    EXPECT_FALSE(initialStage->SidePanel->Visible());
    EXPECT_TRUE(setup->SidePanel->Visible());
    EXPECT_TRUE(setup->MainPanel->Visible());
    EXPECT_EQ(m.FocusedItem, setup);
    EXPECT_EQ(m.SelectedRun, second);
    EXPECT_EQ(m.GetSelectedBalanceRun(), second);
}

TEST(RunManagerMore, RecreatedRunReplacesItAndTheRunsAfterIt) {
    struct Case {
        const char* name;
        // 0 the test run's first stage, 1 the test run's row, 2 the check
        // run's row is focused.
        int focus;
    } cases[] = {{"its first stage focused", 0}, {"its row focused", 1}, {"a later run", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rmmoretest::Job job(1);
        job.Grow(4);
        TFrame_RunManager& m = job.manager;
        BalanceRunT* test = m.Runs[1].get();
        TcxTreeListNode* focus = c.focus == 0   ? test->Node->getFirstChild()
                                 : c.focus == 1 ? test->Node
                                                : m.Runs[3]->Node;
        job.tree().SetFocusedNode(focus);
        ASSERT_EQ(job.tree().FocusedNode(), focus);
        m.RecreateRun(test);
        EXPECT_EQ(job.Captions(), (std::vector<std::string>{"Urlauf", "Testlauf Ebene A"}));
        EXPECT_EQ(m.Node_CheckRuns->Count(), 0);
        BalanceRunT* fresh = m.Runs[1].get();
        EXPECT_EQ(fresh->Group, 1);
        EXPECT_EQ(fresh->Index, 1);
        EXPECT_EQ(fresh->GetStage(1), nullptr);
        // The selection never points at a run that went: a focused check
        // row went with its group, which cannot take the focus.
        EXPECT_EQ(job.SelectedIsListed(), c.focus != 2);
        if (c.focus == 0) {
            EXPECT_EQ(job.tree().FocusedNode(), fresh->Node->getFirstChild());
        } else if (c.focus == 1) {
            EXPECT_EQ(job.tree().FocusedNode(), fresh->Node);
        }
        EXPECT_EQ(m.SelectedRun, c.focus == 2 ? nullptr : fresh);
        EXPECT_EQ(m.FocusedItem == nullptr, c.focus == 2);
        // Growing goes on from the new run.
        job.Grow(3);
        EXPECT_EQ(m.Runs[2]->Caption.ToUtf8(), "Kontrollmesslauf 1");
    }
    // The initial run starts the job over.
    rmmoretest::Job job(1);
    job.Grow(3);
    job.manager.RecreateRun(job.manager.Runs[0].get());
    EXPECT_EQ(job.Captions(), (std::vector<std::string>{"Urlauf"}));
    EXPECT_TRUE(job.SelectedIsListed());
}

TEST(RunManagerMore, StartingTheSelectedRunDropsTheRunsAfterIt) {
    rmmoretest::Job job(2);
    job.Grow(4);
    TFrame_RunManager& m = job.manager;
    BalanceRunT* test = m.Runs[1].get();
    test->CreateStage(1);
    job.tree().SetFocusedNode(test->GetStage(1)->Node);
    m.StartSelectedRun();
    EXPECT_EQ(test->GetStage(1)->State, ProcedureItemStateT::Running);
    EXPECT_EQ(job.Captions(), (std::vector<std::string>{"Urlauf", "Testlauf Ebene A"}));
    EXPECT_EQ(m.SelectedRun, test);
    // Without a selected run nothing starts.
    m.SelectedRun = nullptr;
    m.StartSelectedRun();
    EXPECT_EQ(m.Runs.size(), 2u);
}

TEST(RunManagerMore, PlaneCountReachesRunsStillToMeasure) {
    rmmoretest::Job job(1);
    job.Grow(2);
    TFrame_RunManager& m = job.manager;
    BalanceRunT* initial = m.Runs[0].get();
    BalanceRunT* test = m.Runs[1].get();
    test->CreateStage(1);
    initial->GetStage(1)->State = ProcedureItemStateT::Done;
    initial->MeasuredPlanes = 1;
    m.SetPlaneCount(2);
    EXPECT_EQ(m.PlaneCount, 2);
    EXPECT_EQ(initial->MeasuredPlanes, 1);
    EXPECT_EQ(test->MeasuredPlanes, 2);
    // The window's count is 1 or 2.
    m.SetPlaneCount(0);
    EXPECT_EQ(m.PlaneCount, 1);
    EXPECT_EQ(test->MeasuredPlanes, 1);
}

TEST(RunManagerMore, FinishedOnlyWithResultDoneAndFinishChosen) {
    struct Case {
        const char* name;
        bool resultDone;
        bool finish;
        int phase;
    } cases[] = {
        {"finish chosen", true, true, 4},
        {"continue chosen", true, false, 3},
        {"result not done", false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rmmoretest::Job job(1);
        job.Grow(3);
        TFrame_RunManager& m = job.manager;
        for (int i = 0; i < 2; ++i)
            m.Runs[i]->State = ProcedureItemStateT::Done;
        BalanceRunT* check = m.Runs[2].get();
        check->CreateStage(1);
        check->CreateStage(2);
        RunStageT* result = check->GetStage(2);
        ASSERT_NE(result, nullptr);
        // The result side panel's own choice.
        auto* panel = dynamic_cast<TFrame_SidePanelBalanceResult*>(result->SidePanel.get());
        ASSERT_NE(panel, nullptr);
        (c.finish ? panel->Button_Finish : panel->Button_Continue)->SetChecked(true);
        result->State = c.resultDone ? ProcedureItemStateT::Done : ProcedureItemStateT::Pending;
        check->State = c.resultDone ? ProcedureItemStateT::Done : ProcedureItemStateT::Running;
        EXPECT_EQ(m.FindCurrentRun(), check);
        EXPECT_EQ(m.GetCurrentRunPhase(), c.phase);
    }
}

TEST(RunManagerMore, PlaneChangesReachEveryRunInListOrder) {
    rmmoretest::Job job(2);
    job.Grow(3);
    TFrame_RunManager& m = job.manager;
    std::vector<std::string> log;
    // One recording panel per run, on its first stage.
    for (const auto& run : m.Runs) {
        RunStageT* stage = run->GetStage(run->FirstStage);
        ASSERT_NE(stage, nullptr);
        stage->MainPanel =
            std::make_unique<rmmoretest::RecordingMainPanel>(log, run->ShortCaption.ToUtf8());
    }
    m.NotifyAngleConventionChanged(1);
    m.NotifyFixedPositionsOn(0);
    m.NotifyFixedPositionsOff(1);
    m.NotifyFixedPositionCountChanged(0, 8);
    m.ForEachRunSet2(1, false);
    m.ForEachRunSet2(0, true);
    m.UpdateUnits();
    m.UpdateRunSettings();
    std::vector<std::string> expected;
    for (const char* call :
         {"angle1", "on0", "off1", "count80", "hide1", "show0", "units", "settings"})
        for (const char* run : {"Ur", "TA", "TB"})
            expected.push_back(std::string(run) + ":" + call);
    EXPECT_EQ(log, expected);
}

TEST(RunManagerMore, ReadyColumnDrawsTheStatePictureCentred) {
    rmmoretest::Job job(1);
    job.Grow(2);
    TFrame_RunManager& m = job.manager;
    BalanceRunT* initial = m.Runs[0].get();
    initial->State = ProcedureItemStateT::Done;
    const TRect cell(40, 10, 100, 35);
    for (auto [row, state] : {std::pair{initial->Node, 2}, {m.Runs[1]->Node, 0}}) {
        TBitmap target;
        target.SetSize(120, 40);
        bool done = false;
        m.cxTreeList_RunsCustomDrawDataCell(target.Canvas(), row, m.cxCol_Ready, cell, done);
        EXPECT_TRUE(done);
        TBitmap picture;
        ASSERT_TRUE(m.cxImageList_Doc->GetBitmap(state, picture));
        // Placed at (40 + (60 - 20) / 2, 10 + 2).
        for (auto [x, y] : {std::pair{10, 10}, {0, 0}, {19, 19}, {4, 10}})
            EXPECT_EQ(target.Canvas().Pixel(60 + x, 12 + y), picture.Canvas().Pixel(x, y))
                << state << " at " << x << "," << y;
    }
    // Pictures of different states differ where the tests look.
    TBitmap pending, done;
    m.cxImageList_Doc->GetBitmap(0, pending);
    m.cxImageList_Doc->GetBitmap(2, done);
    EXPECT_NE(pending.Canvas().Pixel(10, 10), done.Canvas().Pixel(10, 10));
}

TEST(RunManagerMore, GroupAndFocusedRowsGetTheirLook) {
    rmmoretest::Job job(1);
    TFrame_RunManager& m = job.manager;
    TBitmap target;
    target.SetSize(50, 30);
    const TRect cell(0, 0, 50, 25);
    TCanvas& canvas = target.Canvas();
    bool done = true;
    m.cxTreeList_RunsCustomDrawDataCell(canvas, m.Node_TestRuns, m.cxCol_Run, cell, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(canvas.Font.Size, 12);
    EXPECT_TRUE(canvas.Font.Style.Contains(fsBold));
    EXPECT_EQ(canvas.Brush.Color, clBtnFace);
    // A group row holds no item: no picture in the ready column.
    m.cxTreeList_RunsCustomDrawDataCell(canvas, m.Node_TestRuns, m.cxCol_Ready, cell, done);
    EXPECT_FALSE(done);
    TCanvas focused;
    m.cxTreeList_RunsCustomDrawDataCell(focused, job.tree().FocusedNode(), m.cxCol_Run, cell, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(focused.Font.Color, clHighlightText);
    EXPECT_EQ(focused.Brush.Color, clHighlight);
    // A hidden row is left alone.
    TCanvas hidden;
    const TCanvas untouched;
    m.cxTreeList_RunsCustomDrawDataCell(hidden, m.Node_CheckRuns, m.cxCol_Run, cell, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(hidden.Font, untouched.Font);
    EXPECT_EQ(hidden.Brush, untouched.Brush);
}

namespace rmmoretest {

// Confirms every stage of the current run from its first on, each focused
// first as the user does, and notes the phase after each.
std::vector<int> ConfirmCurrentRun(Job& job) {
    std::vector<int> phases;
    RunT* run = job.manager.FindCurrentRun();
    for (int k = run->FirstStage; k <= run->LastStage; ++k) {
        RunStageT* stage = run->GetStage(k);
        if (stage == nullptr)
            break;
        job.tree().SetFocusedNode(stage->Node);
        stage->SetDone();
        phases.push_back(job.manager.GetCurrentRunPhase());
    }
    return phases;
}

} // namespace rmmoretest

TEST(RunManagerMore, ConfirmedStagesGrowTheJobThroughItsPhases) {
    struct Case {
        int planes;
        std::vector<std::string> captions;
        std::vector<int> phases;
    } cases[] = {
        // Initial run (measurement), test run A (setup, measurement, result).
        {1, {"Urlauf", "Testlauf Ebene A", "Kontrollmesslauf 1"}, {1, 1, 2, 3}},
        // Test run A has no result stage; B's measurement is the last.
        {2,
         {"Urlauf", "Testlauf Ebene A", "Testlauf Ebene B", "Kontrollmesslauf 1"},
         {1, 1, 1, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planes);
        rmmoretest::Job job(c.planes);
        std::vector<int> phases;
        while (job.manager.Runs.size() < c.captions.size()) {
            const std::size_t before = job.manager.Runs.size();
            for (int phase : rmmoretest::ConfirmCurrentRun(job))
                phases.push_back(phase);
            ASSERT_EQ(job.manager.Runs.size(), before + 1);
        }
        EXPECT_EQ(job.Captions(), c.captions);
        EXPECT_EQ(phases, c.phases);
        EXPECT_EQ(job.manager.FindCurrentRun(), job.manager.Runs.back().get());
        EXPECT_TRUE(job.manager.Node_CheckRuns->Visible);
    }
}
