// The run list as a job grows: runs appended after each other with their
// captions, the current and last measured run, deleting from the end and the
// gate of the plane choice.
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rmrunstest {

std::vector<std::string> Captions(const TFrame_RunManager& manager) {
    std::vector<std::string> captions;
    for (const auto& run : manager.Runs)
        captions.push_back(run->Caption.ToUtf8() + "/" + run->ShortCaption.ToUtf8());
    return captions;
}

// Appends the runs a job of the given planes gets until its second check
// run, each after the one before it.
void Grow(TFrame_RunManager& manager, int count) {
    manager.AddRun(1, 0);
    while (static_cast<int>(manager.Runs.size()) < count) {
        manager.SelectedRun = manager.Runs.back().get();
        manager.CreateNextRun();
    }
}

void SetMeasured(BalanceRunT* run, ProcedureItemStateT state) {
    if (run->GetStage(1) == nullptr)
        run->CreateStage(1);
    run->GetStage(1)->State = state;
}

} // namespace rmrunstest

TEST(RunManagerRuns, JobGrowsByPlanesThenCheckRuns) {
    struct Case {
        const char* name;
        int planes;
        bool swapped;
        std::vector<std::string> captions;
    } cases[] = {
        {"one plane",
         1,
         false,
         {"Urlauf/Ur", "Testlauf Ebene A/TA", "Kontrollmesslauf 1/K1", "Kontrollmesslauf 2/K2"}},
        {"two planes",
         2,
         false,
         {"Urlauf/Ur", "Testlauf Ebene A/TA", "Testlauf Ebene B/TB", "Kontrollmesslauf 1/K1"}},
        {"two planes, B first",
         2,
         true,
         {"Urlauf/Ur", "Testlauf Ebene B/TB", "Testlauf Ebene A/TA", "Kontrollmesslauf 1/K1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm_Equon window;
        TFrame_RunManager& manager = *window.Frame_RunManager;
        manager.PlaneCount = c.planes;
        if (c.swapped) {
            window.Channels[0]->Plane = 1;
            window.Channels[1]->Plane = 0;
        }
        manager.AddRun(1, 0);
        ASSERT_NE(manager.Node_CheckRuns, nullptr);
        EXPECT_FALSE(manager.Node_CheckRuns->Visible);
        rmrunstest::Grow(manager, 4);
        EXPECT_EQ(rmrunstest::Captions(manager), c.captions);
        EXPECT_TRUE(manager.Node_CheckRuns->Visible);
        // The last test run ends with a result stage; with two planes the
        // first one does not.
        auto* first = dynamic_cast<TestBalanceRunT*>(manager.Runs[1].get());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->WithResultStage, c.planes == 1);
        // Rows: initial and test runs below the first group row.
        EXPECT_EQ(manager.Node_TestRuns->Count(), c.planes + 1);
        EXPECT_EQ(manager.Runs[0]->Node->Parent(), manager.Node_TestRuns);
        EXPECT_EQ(manager.Runs.back()->Node->Parent(), manager.Node_CheckRuns);
        EXPECT_EQ(manager.Runs.back()->Node->Texts(0), manager.Runs.back()->Caption);
    }
}

TEST(RunManagerRuns, AddRunFindsExistingRunsAndRefusesUnknownOnes) {
    TForm_Equon window;
    // The new runs' rows take no focus, so no run is selected.
    window.MainParams.SwitchPanels = false;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    manager.AddRun(1, 0);
    TcxTreeListNode* row = manager.AddRun(1, 1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(manager.AddRun(1, 1), row);
    EXPECT_EQ(manager.Runs.size(), 2u);
    EXPECT_EQ(manager.FindRunByGroupIndex(1, 1), manager.Runs[1].get());
    for (auto [g, i] : {std::pair{1, 5}, {1, -1}, {2, -1}, {3, 0}, {-1, -1}, {0, 1}})
        EXPECT_EQ(manager.AddRun(g, i), nullptr) << g << "," << i;
    EXPECT_EQ(manager.Runs.size(), 2u);
    // Without a selected run there is nothing to follow.
    manager.CreateNextRun();
    EXPECT_EQ(manager.Runs.size(), 2u);
    EXPECT_EQ(manager.FindRunByGroupIndex(2, 0), nullptr);
    EXPECT_EQ(manager.FindRunByGroupIndex(0, 1), nullptr);
}

TEST(RunManagerRuns, CurrentAndLastMeasuredRun) {
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    EXPECT_EQ(manager.FindCurrentBalanceRun(), nullptr);
    rmrunstest::Grow(manager, 3);
    EXPECT_EQ(manager.FindCurrentRun(), manager.Runs[0].get());
    EXPECT_EQ(manager.FindCurrentBalanceRun(), nullptr);
    rmrunstest::SetMeasured(manager.Runs[0].get(), ProcedureItemStateT::Done);
    EXPECT_EQ(manager.FindCurrentBalanceRun(), manager.Runs[0].get());
    // A gap ends the sequence even when a later run is measured.
    rmrunstest::SetMeasured(manager.Runs[2].get(), ProcedureItemStateT::Done);
    EXPECT_EQ(manager.FindCurrentBalanceRun(), manager.Runs[0].get());
    rmrunstest::SetMeasured(manager.Runs[1].get(), ProcedureItemStateT::Done);
    EXPECT_EQ(manager.FindCurrentBalanceRun(), manager.Runs[2].get());
    for (auto& run : manager.Runs)
        run->State = ProcedureItemStateT::Done;
    EXPECT_EQ(manager.FindCurrentRun(), manager.Runs[2].get());
}

TEST(RunManagerRuns, MeasuredRunAfterAndDeletingFromTheEnd) {
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    rmrunstest::Grow(manager, 4);
    RunT* initial = manager.Runs[0].get();
    // The test run has no measurement stage yet: the walk stops there.
    rmrunstest::SetMeasured(manager.Runs[2].get(), ProcedureItemStateT::Running);
    EXPECT_FALSE(manager.HasMeasuredRunAfter(initial));
    EXPECT_TRUE(manager.HasMeasuredRunAfter(manager.Runs[1].get()));
    rmrunstest::SetMeasured(manager.Runs[1].get(), ProcedureItemStateT::Pending);
    EXPECT_TRUE(manager.HasMeasuredRunAfter(initial));
    EXPECT_FALSE(manager.HasMeasuredRunAfter(manager.Runs[3].get()));
    // A run not in the list walks from the first run on.
    rmrunstest::SetMeasured(manager.Runs[0].get(), ProcedureItemStateT::Done);
    CorrectionBalanceRunT stranger(&window, 9);
    EXPECT_TRUE(manager.HasMeasuredRunAfter(&stranger));
    EXPECT_TRUE(manager.HasMeasuredRunAfter(nullptr));

    manager.SelectedRun = manager.Runs[3].get();
    manager.DeleteRunsAfter(&stranger);
    manager.DeleteRunsAfter(manager.Runs[3].get());
    EXPECT_EQ(manager.Runs.size(), 4u);
    manager.DeleteRunsAfter(manager.Runs[1].get());
    ASSERT_EQ(manager.Runs.size(), 2u);
    EXPECT_EQ(manager.SelectedRun, nullptr);
    EXPECT_EQ(manager.Node_TestRuns->Count(), 2);
    EXPECT_EQ(manager.Node_CheckRuns->Count(), 0);
    // The job grows again from its end.
    manager.SelectedRun = manager.Runs[1].get();
    manager.CreateNextRun();
    EXPECT_EQ(manager.Runs.back()->Group, 2);
    EXPECT_EQ(manager.Runs.back()->Index, 0);
}

TEST(RunManagerRuns, PlaneChoiceClosesOnceTheTestRunsBegin) {
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    manager.PlaneCount = 2;
    rmrunstest::Grow(manager, 4);
    BalanceRunT* initial = manager.Runs[0].get();
    EXPECT_TRUE(manager.CanChangePlaneChoice());
    // The initial run measured with two planes: the first test run is
    // current, its setup still open.
    rmrunstest::SetMeasured(initial, ProcedureItemStateT::Done);
    initial->State = ProcedureItemStateT::Done;
    initial->MeasuredPlanes = 2;
    EXPECT_EQ(manager.GetCurrentRunPhase(), 1);
    EXPECT_TRUE(manager.CanChangePlaneChoice());
    // Measured with one plane while one is in use.
    manager.PlaneCount = 1;
    initial->MeasuredPlanes = 1;
    EXPECT_FALSE(manager.CanChangePlaneChoice());
    manager.PlaneCount = 2;
    initial->MeasuredPlanes = 2;
    // The first test run's setup confirmed.
    manager.Runs[1]->GetStage(0)->State = ProcedureItemStateT::Done;
    EXPECT_FALSE(manager.CanChangePlaneChoice());
    manager.Runs[1]->GetStage(0)->State = ProcedureItemStateT::Pending;
    // The second test run is current.
    manager.Runs[1]->State = ProcedureItemStateT::Done;
    EXPECT_FALSE(manager.CanChangePlaneChoice());
}

TEST(RunManagerRuns, RunPredicatesExcludeTheListedStates) {
    using S = ProcedureItemStateT;
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    rmrunstest::Grow(manager, 2);
    RunT* run = manager.Runs[1].get();
    const FindRunByStatesExclude unfinished{S::Done, S::Discarded};
    const FindRunByStageStatesExclude unmeasured(1, {S::Done, S::Discarded});
    const FindRunByStageStatesExclude noResult(2, {S::Pending});
    // A missing run, and a run without the stage asked for, are selected.
    EXPECT_TRUE(unfinished(nullptr));
    EXPECT_TRUE(unmeasured(nullptr));
    ASSERT_EQ(run->GetStage(1), nullptr);
    EXPECT_TRUE(unmeasured(run));
    rmrunstest::SetMeasured(static_cast<BalanceRunT*>(run), S::Pending);
    ASSERT_EQ(run->GetStage(2), nullptr);
    EXPECT_TRUE(noResult(run));
    const struct {
        S state;
        bool selected;
    } cases[] = {{S::Pending, true},
                 {S::Running, true},
                 {S::Done, false},
                 {S::Discarded, false},
                 {S::Interrupted, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        run->State = c.state;
        EXPECT_EQ(unfinished(run), c.selected);
        run->GetStage(1)->State = c.state;
        EXPECT_EQ(unmeasured(run), c.selected);
    }
}
