// The whole window configuration with the keys of its frames: a second
// window reads back what the first wrote and writes the same text again; the
// frames' key groups stand at their places; limit points and reporters
// survive a re-save; read values reach the handlers of their controls.
#include "Fennic3DRigSupport.h"
#include "SettingsKeys.h"

#include "ReporterLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

// Index of the first line whose key starts with prefix; -1 when none.
int FirstWith(const std::vector<std::string>& text, const std::string& prefix) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i].rfind(prefix, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

// The text without the report tree's keys: a report variable read back
// always carries a font, so the first save of a picture variable differs
// from every later one by its font keys.
std::vector<std::string> WithoutReportKeys(const std::vector<std::string>& text) {
    std::vector<std::string> kept;
    for (const std::string& line : text)
        if (line.rfind("Report", 0) != 0)
            kept.push_back(line);
    return kept;
}

// Every line of the first text comes back in the second at the same place.
void ExpectSameText(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    EXPECT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        EXPECT_EQ(a[i], b[i]) << "line " << i;
}

TEST(Fennic3DConfig, WholeConfigurationComesBackThroughASecondWindow) {
    const std::vector<std::string> saved = {
        "3D=0",          "fUnit=1",       "YLog=1",          "PhaseChartSize=2",
        "PeakMode=1",    "PeakValley=3",  "TriggerOn=1",     "TriggerMode=0",
        "LimitsOn=1",    "LimitCount=3",  "xLimit_0=10.000", "yLimit_0=1.500",
        "LimitOn_0=1",   "xLimit_1=100.000", "yLimit_1=2.000", "LimitOn_1=0",
        "xLimit_2=400.000", "yLimit_2=0.500", "LimitOn_2=1",
    };
    Fennic3DRig first(RigOptions{}, saved);
    const std::vector<std::string> text = SettingsLines(first.Written());
    Fennic3DRig second(RigOptions{}, text);
    const std::vector<std::string> again = SettingsLines(second.Written());
    ExpectSameText(WithoutReportKeys(text), WithoutReportKeys(again));
    // From the second save on the text is stable, report keys included.
    Fennic3DRig third(RigOptions{}, again);
    ExpectSameText(again, SettingsLines(third.Written()));

    const auto keys = SettingsKeys(text);
    EXPECT_EQ(keys.at("LimitCount"), "3");
    EXPECT_DOUBLE_EQ(std::stod(keys.at("xLimit_2")), 400.0);
    EXPECT_DOUBLE_EQ(std::stod(keys.at("yLimit_0")), 1.5);
    EXPECT_EQ(keys.at("LimitOn_1"), "0");
    EXPECT_EQ(keys.at("fUnit"), "1");

    // The frames' key groups at their places in the window's sequence.
    const int mode = FirstWith(text, "Mode=");
    const int limitsOn = FirstWith(text, "LimitsOn=");
    const int limitFile = FirstWith(text, "LimitFileName=");
    const int timeWindow = FirstWith(text, "TimeWindow=");
    const int triggerLevel = FirstWith(text, "TriggerLevel=");
    const int digital = FirstWith(text, "DInput 0=");
    const int outputs = FirstWith(text, "Outputs=");
    ASSERT_GE(mode, 0);
    EXPECT_LT(mode, limitsOn);
    EXPECT_LT(limitsOn, limitFile);
    EXPECT_LT(FirstWith(text, "xLimit_0="), timeWindow);
    EXPECT_LT(triggerLevel, digital);
    EXPECT_LT(digital, outputs);
    // Markers stand between the trigger and the digital input, the frames of
    // cursors, waterfall, view, chart settings and export after it.
    EXPECT_GT(digital - triggerLevel, 1);
    EXPECT_GT(outputs - digital, 1);
}

// The read values reach the handlers: unit factors, axis scale, split, peak
// search and trigger follow the keys, not just their controls.
TEST(Fennic3DConfig, ReadValuesRunTheirHandlers) {
    Fennic3DRig rig(RigOptions{}, {"Version=1.9", "fUnit=1", "YLog=1", "PhaseChartSize=3", "PeakMode=2",
                                   "PeakSeaLevel=4", "TriggerOn=1", "TriggerMode=0"});
    TForm_Fennic3D* form = rig.form;
    EXPECT_EQ(form->unitIndex, 1);
    EXPECT_DOUBLE_EQ(form->hzToUnit, 60.0);
    EXPECT_EQ(form->frequencyAxis->Title().Caption, "n in 1/min");
    EXPECT_TRUE(form->CheckBox_yLogAxis->Checked());
    EXPECT_EQ(rig.Channel()->ValueNavigator->constraints, form->amplitudeConstraintsLog.get());
    EXPECT_NEAR(rig.Channel()->PhaseAxis->EndPosition(), 100.0, 1e-9);
    EXPECT_EQ(form->peakListMode, 2);
    EXPECT_TRUE(form->peakListActive);
    EXPECT_DOUBLE_EQ(form->valleyPercent, 100.0 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(form->seaLevelPercent, 40.0);
    EXPECT_EQ(form->triggerMode, 2);
}

// A used reporter is written by name and identifier and used again by the
// next window that is offered it.
TEST(Fennic3DConfig, UsedReporterSurvivesARe_Save) {
    ReporterLog reporter(4, "Digital");
    std::vector<std::string> text;
    {
        Fennic3DRig first;
        TForm_Fennic3D* form = first.form;
        std::vector<OutputGenericT*> offered{&reporter};
        ASSERT_EQ(form->SetOutputList(offered), 0);
        TTreeNode* node = ReporterNode(form->outputRoot, &reporter);
        ASSERT_NE(node, nullptr);
        form->TreeView_Outputs->SetSelected(node);
        form->popupTree = form->TreeView_Outputs;
        form->MenuItem_UseClick(nullptr);
        ASSERT_EQ(form->usedOutputs.size(), 1u);
        // Read once, so that both windows have clamped their settings alike.
        first.Apply(SettingsLines(first.Written()), 1);
        ASSERT_EQ(form->usedOutputs.size(), 1u);
        text = SettingsLines(first.Written());
        form->MenuItem_ReleaseClick(nullptr);
    }
    const auto keys = SettingsKeys(text);
    EXPECT_EQ(keys.at("Outputs"), "1");
    EXPECT_EQ(keys.at("Output_0"), reporter.GetFullName().ToUtf8());

    Fennic3DRig second;
    std::vector<OutputGenericT*> offered{&reporter};
    ASSERT_EQ(second.form->SetOutputList(offered), 0);
    second.Apply(text, 1);
    ASSERT_EQ(second.form->usedOutputs.size(), 1u);
    EXPECT_EQ(second.form->usedOutputs.front().Output, &reporter);
    EXPECT_TRUE(reporter.IsInUse());
    ExpectSameText(WithoutReportKeys(text), WithoutReportKeys(SettingsLines(second.Written())));
    second.form->MenuItem_ReleaseClick(nullptr);
}

} // namespace
