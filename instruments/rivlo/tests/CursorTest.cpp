// Cursor read-outs, the statistics refresh and the axis arrangement of the
// recorder window.
#include "ChartCursor.h"
#include "Graphics.h"
#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloHistory.h"
#include "TimeDisplaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using time_display::kSecond;

namespace {

class CursorTest : public time_display::WindowTest {
protected:
    // Both cursors on at the given times, the difference box shown.
    void Place(double x1, double x2) {
        form->ChartTool_Cursor1->SetActive(true);
        form->ChartTool_Cursor2->SetActive(true);
        form->Cursors[0]->SetXValue(x1);
        form->Cursors[1]->SetXValue(x2);
        form->GroupBox_CursorDiff->SetVisible(true);
    }
};

} // namespace

TEST_F(CursorTest, AxisTableByChannelCount) {
    struct Case {
        int n, left, right;
        double pos[4];
    };
    const Case cases[] = {
        {1, 40, 15, {0}},
        {2, 80, 15, {-40, 0}},
        {3, 80, 55, {-40, 0, 0}},
        {4, 80, 95, {-40, 0, 0, -40}},
    };
    // The right margin leaves room for half the time axes' last label, which
    // stands centred on the plot's right end: more than the table's 15.
    const int labelRoom =
        TextMeasurer::Instance().TextWidth(form->Chart1->TopAxis()->LabelsFont(), "00:00:00") / 2 +
        4;
    ASSERT_GT(labelRoom, 15);
    ASSERT_LT(labelRoom, 55);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        form->NumChannels = c.n;
        form->ArrangeAxes();
        EXPECT_EQ(form->Chart1->MarginLeft, c.left);
        EXPECT_EQ(form->Chart1->MarginRight, std::max(c.right, labelRoom));
        for (int i = 0; i < c.n; ++i) {
            TChartAxis* axis = rig.Channel(i + 1)->Axis;
            ASSERT_NE(axis, nullptr);
            EXPECT_EQ(axis->PositionUnits(), muPixels);
            EXPECT_EQ(axis->PositionPercent(), c.pos[i]) << "channel " << i + 1;
        }
    }
    // Any other count changes nothing.
    form->NumChannels = 0;
    form->ArrangeAxes();
    EXPECT_EQ(form->Chart1->MarginLeft, 80);
    EXPECT_EQ(form->Chart1->MarginRight, 95);
}

TEST_F(CursorTest, ReadoutsShowTheClockTextAndANegativeDifference) {
    form->CycleCounter = 0;
    Place(0.5 + 30 * kSecond, 0.5 + 10 * kSecond); // cursor 2 left of cursor 1
    form->UpdateCursorReadouts();
    EXPECT_EQ(form->Label_t1->Caption(), "t: " + form->FormatClockTime(0.5 + 30 * kSecond));
    EXPECT_EQ(form->Label_t2->Caption(), "t: " + form->FormatClockTime(0.5 + 10 * kSecond));
    EXPECT_EQ(form->Label_tDiff->Caption(),
              "t: " + form->FormatClockTime(form->Cursors[1]->XValue() - form->Cursors[0]->XValue()));

    // A hidden difference box keeps its last text; an inactive cursor too.
    form->GroupBox_CursorDiff->SetVisible(false);
    form->ChartTool_Cursor2->SetActive(false);
    const UnicodeString diff = form->Label_tDiff->Caption();
    const UnicodeString second = form->Label_t2->Caption();
    form->Cursors[1]->SetXValue(0.75);
    form->UpdateCursorReadouts();
    EXPECT_EQ(form->Label_tDiff->Caption(), diff);
    EXPECT_EQ(form->Label_t2->Caption(), second);
}

TEST_F(CursorTest, WhileRecordingReadoutsWaitForTheNumericUpdateOrAUserAction) {
    form->CycleCounter = 0;
    Place(10 * kSecond, 20 * kSecond);
    form->UpdateCursorReadouts();
    const UnicodeString before = form->Label_t1->Caption();

    form->CycleCounter = 3;
    form->CursorChanged = false;
    form->Cursors[0]->SetXValue(15 * kSecond);
    form->UpdateCursorReadouts();
    EXPECT_EQ(form->Label_t1->Caption(), before);

    form->CursorChanged = true; // a cursor handler asks for the redraw
    form->UpdateCursorReadouts();
    EXPECT_EQ(form->Label_t1->Caption(), "t: " + form->FormatClockTime(15 * kSecond));
}

TEST_F(CursorTest, StatisticsFollowOnlyOnTheNumericUpdate) {
    RivloChannelT* channel = rig.Channel(1);
    ASSERT_NE(PrepareStatistics(channel, kSecond), nullptr);
    for (int k = 0; k < 60; ++k)
        channel->History->Append(k % 7, k * kSecond);
    form->ApplyTimeRange();

    form->CycleCounter = 2;
    SetMaximumCell(channel, "old");
    form->UpdateStatistics();
    EXPECT_EQ(MaximumCell(channel), "old");

    form->CycleCounter = 0;
    form->UpdateStatistics();
    EXPECT_NE(MaximumCell(channel), "old");
    EXPECT_NE(MaximumCell(channel), "--");
}
