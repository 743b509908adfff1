// Which run the window serves: the speed check while it is under way (its
// settings confirmed, not yet done or discarded), otherwise the run manager's current balance run;
// the job's phase is the balance runs' alone.
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheckRun.h"
#include "TForm_Equon.h"

#include <gtest/gtest.h>

TEST(CurrentRun, ASpeedCheckUnderWayIsTheWindowsRunWithoutChangingThePhase) {
    TForm_Equon window;
    TFrame_RunManager& m = *window.Frame_RunManager;
    m.PlaneCount = 1;
    m.UpdateRunSettings();
    m.ResetRuns();
    RunT* check = m.SpeedCheckRun.get();
    RunT* initial = m.Runs[0].get();
    ASSERT_NE(check, nullptr);
    const struct {
        const char* what;
        void (*step)(RunT&);
        bool checkIsCurrent;
    } steps[] = {
        // A speed check never set up leaves the job to its initial run.
        {"new job", [](RunT&) {}, false},
        {"settings confirmed", [](RunT& r) { r.GetStage(0)->SetDone(); }, true},
        {"measuring", [](RunT& r) { r.GetStage(1)->SetRunning(); }, true},
        {"interrupted", [](RunT& r) { r.GetStage(1)->SetInterrupted(); }, true},
        {"done", [](RunT& r) { r.GetStage(1)->SetDone(); }, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step(*check);
        EXPECT_EQ(window.CurrentRun(), s.checkIsCurrent ? check : initial);
        // The run list holds the balance runs only: the initial run stays
        // current there and the job is still before its initial run.
        EXPECT_EQ(m.FindCurrentRun(), initial);
        EXPECT_EQ(m.GetCurrentRunPhase(), 0);
    }
}
