// Every window of the training demo as a user sees it while it runs: the
// program started as scripts/run starts it, with all instrument plug-ins
// beside it, and each window that is showing shortly before the program
// closes itself walked by the layout check, and each brand footer drawn as
// the program draws it.
#include "trainerprogram.h"

#include "BrandFooterCheck.h"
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
    // The plug-ins were loaded, the analyzers' with their database library:
    // every instrument window of the demo was walked.
    for (const char* name :
         {"Form_Korvel_RT", "Form_Oskel", "Form_Tabrin", "Form_PellamMulti", "Form_Equon",
          "Form_FennicSpeed", "Form_FennicBand", "Form_HVK_Controller", "TForm_Pellam",
          "TForm_Fennic", "TForm_Fennic3D", "TForm_Rivlo", "TForm_Calibrator"})
        EXPECT_TRUE(walked.count(name)) << name << " in " << Listed(walked);
}

// Every setting of every page of every window of the demo, compressed and
// expanded, lies whole where it shows or in a frame or box that scrolls to
// it: a person can reach it at the size the window opens with.
TEST_F(TrainerLayoutTest, EverySettingOfTheDemoIsWithinReach) {
    std::set<std::string> walked;
    EXPECT_EQ(
        RunLooking(RunKorvelTrainer, [&] { walked = ExpectEverySettingOfShownWindowsInReach(); }),
        0);
    for (const char* name : {"Form_Oskel", "Form_Tabrin", "TForm_Rivlo", "TForm_Fennic",
                             "Form_FennicBand", "Form_FennicSpeed", "TForm_Fennic3D"})
        EXPECT_TRUE(walked.count(name)) << name << " in " << Listed(walked);
}

// The real-time build on a PC without a front end, as KorvelRT starts there:
// its main window and the manager windows it shows.
class RealTimeLayoutTest : public ProgramRunFixtureT {
protected:
    RealTimeLayoutTest() : ProgramRunFixtureT("rtlayout", "ConfigRT", PX_TRAINER_DEMO_DIR, {}) {}
};

// Findings not fixed yet, each with why (the list only shrinks).
const std::set<std::string> AllowedRealTime = {};

TEST_F(RealTimeLayoutTest, NoWindowOfTheRealTimeBuildHasOverlappingCutOrStrayControls) {
    const std::set<std::string> walked = RunWalkingLayouts(RunKorvelProgram, AllowedRealTime);
    EXPECT_TRUE(walked.count("Form_Korvel_RT")) << Listed(walked);
}

TEST_F(RealTimeLayoutTest, EverySettingOfTheRealTimeBuildIsWithinReach) {
    std::set<std::string> walked;
    EXPECT_EQ(
        RunLooking(RunKorvelProgram, [&] { walked = ExpectEverySettingOfShownWindowsInReach(); }),
        0);
    EXPECT_TRUE(walked.count("Form_Korvel_RT")) << Listed(walked);
}

// The footer's logo: the first picture showing in it, none when none shows.
TImage* FooterLogo(TWinControl* footer) {
    for (int i = 0; i < footer->ControlCount(); ++i)
        if (auto* image = dynamic_cast<TImage*>(footer->Controls(i)); image && image->Visible())
            return image;
    return nullptr;
}

TEST_F(TrainerLayoutTest, EveryBrandFooterOfTheDemoShowsItsTextsWhole) {
    std::set<std::string> checked;
    EXPECT_EQ(
        RunLooking(
            RunKorvelTrainer,
            [&] {
                for (int i = 0; i < Screen->FormCount(); ++i) {
                    TForm* form = Screen->Forms(i);
                    auto* footer = dynamic_cast<TPanel*>(form->FindComponent("Panel_Copyright"));
                    auto* web = dynamic_cast<TControl*>(form->FindComponent("VrWebLabel1"));
                    auto* notice = dynamic_cast<TControl*>(form->FindComponent("Label_Copyright"));
                    if (!form->Showing() || !footer || !footer->Showing() || !web || !notice)
                        continue;
                    const std::string name = form->Name().ToUtf8();
                    checked.insert(name);
                    ExpectReadableBrandFooter(form, footer, FooterLogo(footer), web, notice, name);
                }
            }),
        0);
    // The data logger's footer shares the window with status bars that
    // draw centred texts.
    for (const char* name : {"Form_Tabrin", "Form_Oskel"})
        EXPECT_TRUE(checked.count(name)) << name;
}

} // namespace
