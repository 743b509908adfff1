// Every window of the training demo as a user sees it while it runs: the
// program started as scripts/run starts it, with all instrument plug-ins
// beside it, and each window that is showing shortly before the program
// closes itself walked by the layout check.
#include "trainerprogram.h"

#include "ProgramRunFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace program_run_test;

class TrainerLayoutTest : public ProgramRunFixtureT {
protected:
    TrainerLayoutTest()
        : ProgramRunFixtureT("trainerlayout", "ConfigTrainer", PX_TRAINER_DEMO_DIR,
                             {"Pexaro.ini", "Sensors.Template.ini", "TrainerDemo.pws"}) {}
    void SetUp() override {
        ProgramRunFixtureT::SetUp();
        AddAllPlugins(PX_PLUGIN_DIR);
    }
};

// Findings not fixed yet, each with why; the test fails when one is gone,
// so the list only shrinks.
const std::set<std::string> Allowed = {};

TEST_F(TrainerLayoutTest, NoWindowOfTheDemoHasOverlappingCutOrStrayControls) {
    const std::set<std::string> walked = RunWalkingLayouts(RunKorvelTrainer, Allowed);
    // The plug-ins were loaded: windows of several instruments were walked.
    for (const char* name : {"Form_Korvel_RT", "Form_Oskel", "Form_Tabrin", "Form_PellamMulti"})
        EXPECT_TRUE(walked.count(name)) << name;
}

} // namespace
