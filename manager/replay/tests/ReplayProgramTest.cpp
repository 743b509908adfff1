// The replay program itself, run as its main runs it: headless in a program
// folder laid out as scripts/replay lays it out (the meter plug-in beside the
// program, the shipped replay settings and workspace, the demo recording
// beside the workspace), for a few seconds of the manual clock. The play
// button is pressed through the screen watch once the workspace has opened
// the recording.
#include "replayprogram.h"

#include "Dialogs.h"
#include "ProgramAnswer.h"
#include "ProgramRefusal.h"
#include "ReplayDemoRunFixture.h"
#include "daqmanager.h"
#include "timelinereplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace program_run_test;

class ReplayProgramTest : public replay_demo_run::ReplayDemoRunFixtureT {
protected:
    ReplayProgramTest() : ReplayDemoRunFixtureT("replayprog") {}
};

TEST_F(ReplayProgramTest, PlaysTheDemoRecordingIntoItsMetersAndLeavesPictures) {
    std::vector<MeterReadingT> meters;
    int playState = -1;
    std::size_t commentRows = 0;
    EXPECT_EQ(RunLooking(RunKorvelReplay,
                         [&] {
                             if (Form_TimeLine) {
                                 playState = Form_TimeLine->GetState();
                                 commentRows = Form_TimeLine->comments.size();
                             }
                             meters = ReadMeters();
                         }),
              0);

    EXPECT_EQ(ProgramEdition(), 2);
    EXPECT_EQ(Form_TimeLine, nullptr);
    const std::set<std::string> pictures = Pictures();
    const std::string listed = Listed(pictures);
    // The main window's caption "Korvel - Replay    1.9.0" as a file name.
    EXPECT_TRUE(pictures.count("Korvel_-_Replay_1.9.0.png")) << listed;
    EXPECT_TRUE(pictures.count("Messkan_le.png")) << listed;
    EXPECT_EQ(MeterPictures(pictures), 4) << listed;

    // Playing at normal speed when looked at, and every meter shows
    // its replayed channel.
    EXPECT_EQ(playState, ReplayTimelineT::stNormal);
    // The recorded note and the blanked range.
    EXPECT_EQ(commentRows, 2u);
    ASSERT_EQ(meters.size(), 4u);
    // The workspace's meters show the velocity RMS in mm/s of channels 0 and
    // 1 of the R5 and then of the Q7 (100 mV per m/s², one integration).
    std::vector<double> expected;
    for (int front = 0; front < 2; ++front)
        for (const ReplayDemoSineT& sine : ReplayDemoSines) {
            const double acceleration = sine.peakMV / ReplayDemoSensitivity;
            const double velocity = acceleration / (2.0 * 3.141592653589793 * sine.hz);
            expected.push_back(velocity * 1000.0 / std::sqrt(2.0));
        }
    std::vector<MeterReadingT> inOrder = meters;
    std::sort(inOrder.begin(), inOrder.end(),
              [](const MeterReadingT& a, const MeterReadingT& b) { return a.caption < b.caption; });
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        SCOPED_TRACE(inOrder[i].caption);
        std::string text = inOrder[i].value;
        std::replace(text.begin(), text.end(), ',', '.');
        char* end = nullptr;
        const double shown = std::strtod(text.c_str(), &end);
        ASSERT_NE(end, text.c_str()) << inOrder[i].value;
        EXPECT_NEAR(shown, expected[i], expected[i] * 0.01) << inOrder[i].value;
    }
    EXPECT_TRUE(DialogService().Asked().empty());

    const std::string settings = tmp.read("prog/base/1.9.0/ConfigReplay/Pexaro.ini");
    EXPECT_NE(settings.find("ShowReplayGraph=1"), std::string::npos) << settings;
    EXPECT_FALSE(fs::exists(tmp.file("home/Documents/Pexaro")));
}

TEST_F(ReplayProgramTest, HelpAndVersionAnswerAndEndWithoutAWindow) {
    // The fixture's PX_EXIT_AFTER ends a run that did not answer.
    program_answer_test::ExpectHelpAndVersion(RunKorvelReplay, Prog(), "KorvelReplay");
    EXPECT_EQ(ProgramEdition(), 2);
    EXPECT_TRUE(Pictures().empty());
}

TEST(ReplayCommandLine, RefusedArgumentsEndTheProgramWithTheUsageAndStatus2) {
    program_refusal_test::ExpectRefusedCommandLines(PX_REPLAY_PROGRAM, "KorvelReplay");
}

} // namespace
