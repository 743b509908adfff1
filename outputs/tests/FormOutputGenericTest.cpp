// The panel base: its settings lines and reading them back onto the desktop.
#include "FormOutputGeneric.h"

#include "Classes.h"
#include "Inihelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Replaces the two view changes with recorders, so the test can see which one SetConfiguration
// calls. One panel is written out, then read back twice, and the second read starts from the state
// the first one left.
class ViewPanel : public TFormGenericOutput {
public:
    ViewPanel() : TFormGenericOutput(nullptr) {}
    // Sets Expanded itself because the override replaces the base's handling.
    void ExpandView() override {
        views.push_back("expand");
        Expanded = true;
    }
    void CompressView() override {
        views.push_back("compress");
        Expanded = false;
    }
    std::vector<std::string> views;
};

TEST(FormOutputGenericTest, LinesReadBackWithTheViewAndOnTheDesktop) {
    ViewPanel panel;
    panel.SetBounds(30, 40, 200, 100);
    TStringList lines;
    panel.GetConfiguration(&lines);
    ASSERT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines[0], "Top=40");
    EXPECT_EQ(lines[1], "Left=30");
    EXPECT_EQ(lines[2], "Visible=0");
    EXPECT_EQ(lines[3], "Expanded=0");

    TStringList in;
    in.Add("Top=60");
    in.Add("Left=70");
    in.Add("Visible=1");
    in.Add("Expanded=1");
    ConfigIOT config(&in);
    panel.SetConfiguration(config, 7); // the base ignores the version
    EXPECT_EQ(panel.Top(), 60);
    EXPECT_EQ(panel.Left(), 70);
    EXPECT_TRUE(panel.Visible());
    // One entry shows that the view was changed once, without a compress first.
    EXPECT_EQ(panel.views, (std::vector<std::string>{"expand"}));

    TStringList far;
    far.Add("Left=-100000");
    far.Add("Top=-100000");
    ConfigIOT farConfig(&far);
    // This list has no Visible or Expanded line. Both then count as off, so the panel hides and
    // compresses instead of keeping the earlier 1.
    panel.SetConfiguration(farConfig, 1);
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(panel.views.back(), "compress");
    EXPECT_GT(panel.Left(), -100000) << "moved back onto the desktop";
    EXPECT_GT(panel.Top(), -100000);
}

} // namespace
