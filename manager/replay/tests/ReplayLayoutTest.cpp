// Every window of the replay demo as a user sees it while it plays: the
// program started as scripts/replay starts it, the demo recording playing,
// and each window that is showing shortly before the program closes itself
// walked by the layout check.
#include "replayprogram.h"

#include "HVKCipher.h"
#include "ProgramRunFixture.h"
#include "ReplayDemoRecording.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace program_run_test;

class ReplayLayoutTest : public ProgramRunFixtureT {
protected:
    ReplayLayoutTest()
        : ProgramRunFixtureT("replaylayout", "ConfigReplay", PX_REPLAY_DEMO_DIR,
                             {"Pexaro.ini", "ReplayDemo.pws"}) {}
    void SetUp() override {
        ProgramRunFixtureT::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(WriteReplayDemoRecording(UnicodeString(Config() + "/ReplayDemo.hvk"), 10), 0);
        FreeStreamKeys();
    }

    ScopedEnvT click{"PX_CLICK", "Form_TimeLine.VrMediaButton_Play"};
};

// Findings not fixed yet, each with why; the test fails when one is gone,
// so the list only shrinks.
const std::set<std::string> Allowed = {};

TEST_F(ReplayLayoutTest, NoWindowOfTheReplayHasOverlappingCutOrStrayControls) {
    std::set<std::string> seen, walked;
    EXPECT_EQ(RunLooking(RunKorvelReplay,
                         [&] {
                             for (int i = 0; i < Screen->FormCount(); ++i)
                                 if (Screen->Forms(i)->Showing())
                                     walked.insert(Screen->Forms(i)->Name().ToUtf8());
                             seen = ExpectCleanLayoutOfShownWindows(Allowed);
                         }),
              0);
    EXPECT_TRUE(walked.count("Form_Korvel_RT"));
    for (const std::string& key : Allowed)
        EXPECT_TRUE(seen.count(key)) << "fixed, take it off the list: " << key;
}

} // namespace
