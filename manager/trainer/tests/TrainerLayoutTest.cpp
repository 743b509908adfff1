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
const std::set<std::string> Allowed = {
    // The meter's compact view ends at 179 px, through the boxes below the
    // value; its height has to follow the boxes it shows.
    "outside TForm_Pellam.GroupBox_Input",
    "outside TForm_Pellam.Panel_Mode",
    "outside TForm_Pellam.Panel_Statistics",
    // The three-axis meters' second value bar is placed a row lower than the
    // axis panels leave room for.
    "overlap Form_PellamMulti.PageControl1.TabSheet_Measurement.Panel_X.StatusBar_ExtraValues_X / "
    "Form_PellamMulti.PageControl1.TabSheet_Measurement.Panel_X.StatusBar_ExtraValues2_X",
    "overlap Form_PellamMulti.PageControl1.TabSheet_Measurement.Panel_Y.StatusBar_ExtraValues_Y / "
    "Form_PellamMulti.PageControl1.TabSheet_Measurement.Panel_Y.StatusBar_ExtraValues2_Y",
    "overlap Form_PellamMulti.PageControl1.TabSheet_Measurement.Panel_Z.StatusBar_ExtraValues_Z / "
    "Form_PellamMulti.PageControl1.TabSheet_Measurement.Panel_Z.StatusBar_ExtraValues2_Z",
    "outside Form_PellamMulti.PageControl1.TabSheet_Measurement.Panel_X.StatusBar_ExtraValues2_X",
    "outside Form_PellamMulti.PageControl1.TabSheet_Measurement.Panel_Y.StatusBar_ExtraValues2_Y",
    "outside Form_PellamMulti.PageControl1.TabSheet_Measurement.Panel_Z.StatusBar_ExtraValues2_Z",
    "outside Form_PellamMulti_2.PageControl1.TabSheet_Measurement.Panel_X.StatusBar_ExtraValues_X",
    "outside Form_PellamMulti_2.PageControl1.TabSheet_Measurement.Panel_Y.StatusBar_ExtraValues_Y",
    "outside Form_PellamMulti_2.PageControl1.TabSheet_Measurement.Panel_Z.StatusBar_ExtraValues_Z",
    // The elapsed time sits on the long sensor caption below it.
    "overlap Form_PellamMulti_2.PageControl1.TabSheet_Measurement.Panel_TimeGone / "
    "Form_PellamMulti_2.PageControl1.TabSheet_Measurement.Label_Measurement",
};

TEST_F(TrainerLayoutTest, NoWindowOfTheDemoHasOverlappingCutOrStrayControls) {
    std::set<std::string> seen, walked;
    EXPECT_EQ(RunLooking(RunKorvelTrainer,
                         [&] {
                             for (int i = 0; i < Screen->FormCount(); ++i)
                                 if (Screen->Forms(i)->Showing())
                                     walked.insert(Screen->Forms(i)->Name().ToUtf8());
                             seen = ExpectCleanLayoutOfShownWindows(Allowed);
                         }),
              0);
    // The plug-ins were loaded: windows of several instruments were walked.
    for (const char* name : {"Form_Korvel_RT", "Form_Oskel", "Form_Tabrin", "Form_PellamMulti"})
        EXPECT_TRUE(walked.count(name)) << name;
    for (const std::string& key : Allowed)
        EXPECT_TRUE(seen.count(key)) << "fixed, take it off the list: " << key;
}

} // namespace
