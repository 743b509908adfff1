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
const std::set<std::string> Allowed = {};

TEST_F(ReplayLayoutTest, NoWindowOfTheReplayHasOverlappingCutOrStrayControls) {
    const std::set<std::string> walked = RunWalkingLayouts(RunKorvelReplay, Allowed);
    EXPECT_TRUE(walked.count("Form_Korvel_RT"));
}

} // namespace
