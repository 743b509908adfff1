// The training program itself, run as its main runs it: headless in a
// program folder laid out as scripts/run lays it out (the meter plug-in
// beside the program, the shipped demo settings, sensors and workspace), for
// a few seconds of the manual clock, which the message loop advances from
// timer to timer.
#include "trainerprogram.h"

#include "Dialogs.h"
#include "ProgramAnswer.h"
#include "ProgramRefusal.h"
#include "ProgramRunFixture.h"
#include "daqmanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace program_run_test;

class TrainerProgramTest : public ProgramRunFixtureT {
protected:
    TrainerProgramTest()
        : ProgramRunFixtureT("trainer", "ConfigTrainer", PX_TRAINER_DEMO_DIR,
                             {"Pexaro.ini", "Sensors.Template.ini", "TrainerDemo.pws"}) {}
};

TEST_F(TrainerProgramTest, RunsTheDemoWorkspaceHeadlessAndLeavesPicturesOfItsWindows) {
    // Looks at the meters shortly before the program closes itself.
    std::vector<MeterReadingT> meters;
    EXPECT_EQ(RunLooking(RunKorvelTrainer, [&] { meters = ReadMeters(); }), 0);

    EXPECT_EQ(ProgramEdition(), 1);
    const std::set<std::string> pictures = Pictures();
    const std::string listed = Listed(pictures);
    // The main window's caption "Korvel - RT    Trainer    1.9.0" as a file name.
    EXPECT_TRUE(pictures.count("Korvel_-_RT_Trainer_1.9.0.png")) << listed;
    // "Messkanäle", shown by the workspace.
    EXPECT_TRUE(pictures.count("Messkan_le.png")) << listed;
    EXPECT_EQ(MeterPictures(pictures), 3) << listed;

    // Every meter of the workspace measures its simulated channel.
    ASSERT_EQ(meters.size(), 3u);
    for (const MeterReadingT& meter : meters) {
        SCOPED_TRACE(meter.caption);
        EXPECT_NE(meter.value, "0");
        EXPECT_NE(meter.value.find_first_of("123456789"), std::string::npos) << meter.value;
    }
    EXPECT_TRUE(DialogService().Asked().empty());

    // The shut-down wrote the settings back and kept the sensors.
    const std::string settings = tmp.read("prog/base/1.9.0/ConfigTrainer/Pexaro.ini");
    EXPECT_NE(settings.find("LastWorkspace=TrainerDemo.pws"), std::string::npos) << settings;
    EXPECT_NE(tmp.read("prog/base/1.9.0/ConfigTrainer/Sensors.ini").find("Serial=1003"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(tmp.file("home/Documents/Pexaro")));
}

TEST_F(TrainerProgramTest, HelpAndVersionAnswerAndEndWithoutAWindow) {
    // The fixture's PX_EXIT_AFTER ends a run that did not answer.
    program_answer_test::ExpectHelpAndVersion(RunKorvelTrainer, Prog(), "KorvelTrainer");
    EXPECT_EQ(ProgramEdition(), 1);
    EXPECT_TRUE(Pictures().empty());
}

TEST(TrainerCommandLine, RefusedArgumentsEndTheProgramWithTheUsageAndStatus2) {
    program_refusal_test::ExpectRefusedCommandLines(PX_TRAINER_PROGRAM, "KorvelTrainer");
}

} // namespace
