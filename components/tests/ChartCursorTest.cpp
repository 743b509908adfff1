#include "ChartCursor.h"

#include "Chart.h"
#include "GridsTestSupport.h"
#include "Inihelper.h"
#include "StdCtrls.h"

#include <memory>

namespace {

class ChartCursorTest : public ComponentsTest {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        owner = std::make_unique<TComponent>(nullptr);
        tool = new TCursorTool(owner.get());
        box = new TCheckBox(owner.get());
        box->OnClick = [this](TObject*) { ++clicks; };
        cursor = ChartCursorT(tool, nullptr, box, nullptr, nullptr);
    }
    void TearDown() override {
        owner.reset();
        ComponentsTest::TearDown();
    }
    std::unique_ptr<TComponent> owner;
    TCursorTool* tool = nullptr;
    TCheckBox* box = nullptr;
    ChartCursorT cursor;
    int clicks = 0;
};

} // namespace

TEST_F(ChartCursorTest, KeysRoundTripWithTheSuffixOfEachCursor) {
    tool->SetXValue(0.5000123456789);
    box->SetChecked(true);
    TStringList lines;
    cursor.GetConfiguration(&lines, " 1=");
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], "CursorOn 1=1");
    EXPECT_EQ(lines[1].Pos("Cursor_t 1="), 1);

    tool->SetXValue(0);
    box->SetChecked(false);
    clicks = 0;
    ConfigIOT reader(&lines);
    cursor.SetConfiguration(reader, " 1");
    EXPECT_NEAR(tool->XValue(), 0.5000123456789, 1e-12);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1); // the box's handler shows the cursor

    // The other cursor's suffix finds none of these keys.
    ChartCursorT second(tool, nullptr, box, nullptr, nullptr);
    ConfigIOT again(&lines);
    tool->SetXValue(0.25);
    second.SetConfiguration(again, " 0");
    EXPECT_EQ(tool->XValue(), 0.25);
    EXPECT_TRUE(box->Checked());
}

TEST_F(ChartCursorTest, MissingOrDamagedKeysKeepPositionAndState) {
    struct Case {
        const char* lines;
        double x;
        bool on;
    };
    const Case cases[] = {
        {"", 0.3, true},
        {"Cursor_t 0=abc\nCursorOn 0=maybe", 0.3, true},
        {"Cursor_t 0=nan", 0.3, true},
        {"CursorOn 0=0", 0.3, false},
        {"Cursor_t 0=0.75", 0.75, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        tool->SetXValue(0.3);
        box->SetChecked(true);
        TStringList lines;
        lines.SetText(c.lines);
        ConfigIOT reader(&lines);
        cursor.SetConfiguration(reader, " 0");
        EXPECT_DOUBLE_EQ(tool->XValue(), c.x);
        EXPECT_EQ(box->Checked(), c.on);
    }
}

TEST_F(ChartCursorTest, WithoutControlsNothingIsTouched) {
    ChartCursorT bare;
    TStringList lines;
    bare.GetConfiguration(&lines, " 0=");
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], "CursorOn 0=0");
    EXPECT_EQ(lines[1], "Cursor_t 0=0");
    ConfigIOT reader(&lines);
    bare.SetConfiguration(reader, " 0");
    EXPECT_FALSE(bare.IsOn());
}
