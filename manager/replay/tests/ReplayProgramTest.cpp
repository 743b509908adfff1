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
#include "TempDir.h"
#include "daqmanager.h"
#include "timelinereplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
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

// The demo workspace's recording replaced by something that does not replay:
// before the file box, a box names the file the workspace wanted and why it
// did not open; no instrument is restored (it would ask for the USB front
// ends that only the recording brings).
struct UnusableRecordingT {
    const char* what;
    void (*make)(const std::string& path);
    const char* reason; // follows the file's name
};

class ReplayUnusableRecordingTest : public replay_demo_run::ReplayDemoRunFixtureT,
                                    public testing::WithParamInterface<UnusableRecordingT> {
protected:
    ReplayUnusableRecordingTest() : ReplayDemoRunFixtureT("replayunusable") {}
};

TEST_P(ReplayUnusableRecordingTest, IsNamedWithItsReasonBeforeTheFileBox) {
    const std::string recording = Config() + "/ReplayDemo.hvk";
    fs::remove(recording);
    GetParam().make(recording);
    bool open = true;
    std::vector<MeterReadingT> meters;
    EXPECT_EQ(RunLooking(RunKorvelReplay,
                         [&] {
                             open = Form_TimeLine && Form_TimeLine->IsRecordingOpen();
                             meters = ReadMeters();
                         }),
              0);
    EXPECT_FALSE(open);
    EXPECT_TRUE(meters.empty());

    const std::vector<TDialogQuestion>& asked = DialogService().Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Kind, "MessageBox");
    EXPECT_EQ(asked[0].Caption, "Messdatei einlesen");
    EXPECT_EQ(asked[0].Text.ToUtf8(),
              "Die Messdatei des Arbeitsplatzes lässt sich nicht öffnen.\nDie Datei \"" +
                  recording + "\"" + GetParam().reason + "\n\nBitte wählen Sie die Messdatei aus.");
    // The file box offers the name the workspace wanted.
    EXPECT_EQ(asked[1].Kind, "OpenDialog");
    EXPECT_EQ(asked[1].Initial, "ReplayDemo.hvk");
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, ReplayUnusableRecordingTest,
    testing::Values(
        UnusableRecordingT{"missing", [](const std::string&) {},
                           " kann nicht erfolgreich gelesen werden: Datei nicht gefunden."},
        UnusableRecordingT{"empty", [](const std::string& path) { WriteFileBytes(path, ""); },
                           " enthält keine Daten."},
        UnusableRecordingT{
            "fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
            " kann nicht erfolgreich gelesen werden: Das ist keine gewöhnliche "
            "Datei, sondern eine benannte Pipe (FIFO)."}),
    [](const testing::TestParamInfo<UnusableRecordingT>& info) { return info.param.what; });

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
