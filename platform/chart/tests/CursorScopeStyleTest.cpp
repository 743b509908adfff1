// The cursor tool's scope style: a cross-hair whose lines stop at a small
// frame around the crossing point; the frame takes the cursor for a drag.
#include "Chart.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CursorScopeStyleTest : public ::testing::Test {
protected:
    CursorScopeStyleTest() : chart(nullptr), cursor(nullptr) {
        chart.SetBounds(0, 0, 600, 400);
        chart.Zoom.Allow = false;
        chart.LeftAxis()->Grid.Visible = false;
        chart.BottomAxis()->Grid.Visible = false;
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(-10, 10);
        cursor.SetParentChart(&chart);
        cursor.Pen.Color = clRed;
        cursor.Style = cssScope;
        cursor.ScopeSize = 5;
        cursor.SetXValue(40);
        cursor.SetYValue(2);
        chart.EnsureLayout();
    }
    std::unique_ptr<TBitmap> Drawn() {
        auto bitmap = std::make_unique<TBitmap>(600, 400);
        chart.Draw(bitmap->Canvas(), TRect{0, 0, 600, 400});
        return bitmap;
    }
    // The crossing point from the axes' own mapping.
    int Cx() { return chart.BottomAxis()->CalcPosValue(cursor.XValue()); }
    int Cy() { return chart.LeftAxis()->CalcPosValue(cursor.YValue()); }

    TChart chart;
    TCursorTool cursor;
};

bool IsRed(const TBitmap& b, int x, int y) {
    return b.Pixel(x, y) == ColorToRGB(clRed);
}

TEST_F(CursorScopeStyleTest, DrawsTheFrameAndLinesThatStopAtIt) {
    const TRect plot = chart.ChartRect();
    const int cx = Cx(), cy = Cy();
    ASSERT_GT(cx - 20, plot.Left);
    ASSERT_LT(cy + 20, plot.Bottom);
    EXPECT_EQ(cursor.ScopeRect(), (TRect{cx - 5, cy - 5, cx + 6, cy + 6}));

    auto shown = Drawn();
    // The frame: every pixel of its four sides.
    for (int d = -5; d <= 5; ++d) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(IsRed(*shown, cx + d, cy - 5));
        EXPECT_TRUE(IsRed(*shown, cx + d, cy + 5));
        EXPECT_TRUE(IsRed(*shown, cx - 5, cy + d));
        EXPECT_TRUE(IsRed(*shown, cx + 5, cy + d));
    }
    // Inside it nothing: the point under the cursor stays visible.
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            ASSERT_FALSE(IsRed(*shown, cx + dx, cy + dy)) << dx << "," << dy;
    // The four arms run from the frame to the plot's edges.
    for (int y : {plot.Top + 2, cy - 20, cy - 6, cy + 6, cy + 20, plot.Bottom - 2})
        EXPECT_TRUE(IsRed(*shown, cx, y)) << y;
    for (int x : {plot.Left + 2, cx - 20, cx - 6, cx + 6, cx + 20, plot.Right - 2})
        EXPECT_TRUE(IsRed(*shown, x, cy)) << x;
    // Nothing beside the arms.
    EXPECT_FALSE(IsRed(*shown, cx + 3, cy - 20));
    EXPECT_FALSE(IsRed(*shown, cx - 20, cy + 3));

    // The plain cross-hair has no frame and crosses at the point.
    cursor.Style = cssBoth;
    EXPECT_TRUE(cursor.ScopeRect().IsEmpty());
    auto plain = Drawn();
    EXPECT_TRUE(IsRed(*plain, cx, cy));
    EXPECT_FALSE(IsRed(*plain, cx + 5, cy - 5));
    EXPECT_FALSE(IsRed(*plain, cx - 5, cy + 3));
}

TEST_F(CursorScopeStyleTest, FrameTakesTheCursorAndTheDragMovesBothValues) {
    cursor.ClickTolerance = 3;
    std::vector<int> states;
    cursor.OnDragChange = [&](TCursorTool*, int state) { states.push_back(state); };
    const int cx = Cx(), cy = Cy();
    struct Case {
        int dx, dy;
        TCursorToolStyle style;
        bool taken;
    };
    const Case cases[] = {
        {4, 4, cssScope, true},  // inside the frame, away from both lines
        {-4, 3, cssScope, true}, // another corner's side
        {8, -8, cssScope, true}, // frame side 5 plus the tolerance
        {9, 9, cssScope, false}, // beyond it
        {0, 60, cssScope, true}, // on the lower arm
        {60, 2, cssScope, true}, // near the right arm
        {4, 4, cssBoth, false},  // no frame in the plain style
        {0, 60, cssBoth, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy << " style " << c.style);
        cursor.Style = c.style;
        states.clear();
        chart.MouseDown(mbLeft, TShiftState(), cx + c.dx, cy + c.dy);
        chart.MouseUp(mbLeft, TShiftState(), cx + c.dx, cy + c.dy);
        EXPECT_EQ(states, c.taken ? (std::vector<int>{1, 2}) : std::vector<int>{});
    }

    // Dragging by the frame: both values follow the pointer.
    cursor.Style = cssScope;
    states.clear();
    chart.MouseDown(mbLeft, TShiftState(), cx + 4, cy - 4);
    const int toX = chart.BottomAxis()->CalcPosValue(70);
    const int toY = chart.LeftAxis()->CalcPosValue(-6);
    chart.MouseMove(TShiftState(), toX, toY);
    chart.MouseUp(mbLeft, TShiftState(), toX, toY);
    EXPECT_EQ(states, (std::vector<int>{1, 2}));
    const TRect plot = chart.ChartRect();
    // One pixel's worth of value on each axis.
    EXPECT_NEAR(cursor.XValue(), 70, 100.0 / plot.Width());
    EXPECT_NEAR(cursor.YValue(), -6, 20.0 / plot.Height());
    EXPECT_EQ(cursor.ScopeRect(), (TRect{toX - 5, toY - 5, toX + 6, toY + 6}));
}

TEST(CursorScopeStyle3D, FrameSitsAroundTheProjectedPointAndTakesTheCursor) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 500, 400);
    chart.View3D = true;
    chart.Zoom.Allow = false;
    chart.BottomAxis()->SetMinMax(0, 100);
    chart.LeftAxis()->SetMinMax(0, 10);
    chart.View3DOptions.Rotation = 340;
    chart.View3DOptions.Elevation = 340;
    TCursorTool cursor(nullptr);
    cursor.SetParentChart(&chart);
    cursor.Style = cssScope;
    cursor.ScopeSize = 5;
    cursor.ClickTolerance = 2;
    cursor.SetXValue(40);
    cursor.SetYValue(5);
    chart.EnsureLayout();
    const TPoint c = chart.Calculate3DPosition(chart.BottomAxis()->CalcPosValue(40),
                                               chart.LeftAxis()->CalcPosValue(5), 0);
    EXPECT_EQ(cursor.ScopeRect(), (TRect{c.X - 5, c.Y - 5, c.X + 6, c.Y + 6}));
    // The arms end at the frame, not inside it.
    const auto lines = cursor.ScreenLines();
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& [a, b] : lines)
        for (const TPoint& p : {a, b})
            EXPECT_GE(std::max(std::abs(p.X - c.X), std::abs(p.Y - c.Y)), 4) << p.X << "," << p.Y;
    int taken = 0;
    cursor.OnDragChange = [&](TCursorTool*, int state) { taken += state == 1; };
    // Inside the frame, off both lines: only the scope style takes it.
    for (const TCursorToolStyle style : {cssBoth, cssScope}) {
        cursor.Style = style;
        chart.MouseDown(mbLeft, TShiftState(), c.X + 3, c.Y + 4);
        chart.MouseUp(mbLeft, TShiftState(), c.X + 3, c.Y + 4);
    }
    EXPECT_EQ(taken, 1);
}

} // namespace
