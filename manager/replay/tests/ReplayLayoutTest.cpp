// Every window of the replay demo as a user sees it while it plays: the
// program started as scripts/replay starts it, the demo recording playing,
// and each window that is showing shortly before the program closes itself
// walked by the layout check.
#include "replayprogram.h"

#include "ReplayDemoRunFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace program_run_test;

class ReplayLayoutTest : public replay_demo_run::ReplayDemoRunFixtureT {
protected:
    ReplayLayoutTest() : ReplayDemoRunFixtureT("replaylayout") {}
};

// Findings not fixed yet, each with why; the test fails when one is gone,
// so the list only shrinks.
const std::set<std::string> Allowed = {
    // The log's text column cuts a long message at its edge by design; its
    // hint shows the message whole.
    "cut Form_Korvel_RT.PageControl_Settings.TabSheet_System.PageControl_System.TabSheet_Log."
    "LogGrid",
};

TEST_F(ReplayLayoutTest, NoWindowOfTheReplayHasOverlappingCutOrStrayControls) {
    const std::set<std::string> walked = RunWalkingLayouts(RunKorvelReplay, Allowed);
    EXPECT_TRUE(walked.count("Form_Korvel_RT"));
}

// Every setting of every page of the replay's windows, compressed and
// expanded, lies within reach at the size each window opens with.
TEST_F(ReplayLayoutTest, EverySettingOfTheReplayIsWithinReach) {
    std::set<std::string> walked;
    EXPECT_EQ(
        RunLooking(RunKorvelReplay, [&] { walked = ExpectEverySettingOfShownWindowsInReach(); }),
        0);
    EXPECT_TRUE(walked.count("Form_Korvel_RT"));
}

} // namespace
