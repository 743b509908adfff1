// Marks with upright text and marks at a custom place with their own arrow.
#include "Chart.h"

#include <gtest/gtest.h>

namespace {

class MarkPlacementTest : public ::testing::Test {
protected:
    MarkPlacementTest() : chart(nullptr), series(nullptr) {
        chart.SetBounds(0, 0, 600, 400);
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(0, 10);
        series.SetParentChart(&chart);
        series.Marks()->Visible = true;
        series.Marks()->ArrowLength = 20;
        series.Marks()->Arrow.Color = clBlack;
        series.AddXY(50, 5, "a long mark text");
    }
    std::unique_ptr<TBitmap> Draw() { return chart.TeeCreateBitmap(clWhite, TRect{}); }
    TChart chart;
    TFastLineSeries series;
};

TEST_F(MarkPlacementTest, UprightTextSwapsTheBoxesSides) {
    Draw();
    const TRect flat = series.Marks()->Positions(0);
    series.Marks()->Angle = 90;
    Draw();
    const TRect upright = series.Marks()->Positions(0);
    EXPECT_GT(flat.Width(), flat.Height());
    EXPECT_EQ(upright.Width(), flat.Height());
    EXPECT_EQ(upright.Height(), flat.Width());
    // Still centred above the point, the arrow's length below it.
    EXPECT_LE(std::abs((upright.Left + upright.Right) / 2 - series.CalcXPos(0)), 1);
    EXPECT_EQ(upright.Bottom, series.CalcYPos(0) - 20);
}

TEST_F(MarkPlacementTest, CustomPlaceTakesTheBoxAndTheArrow) {
    TMarksItem& item = series.Marks()->Item(0);
    item.Custom = true;
    item.Bounds = TRect{100, 40, 130, 160};
    item.ArrowFrom = TPoint{115, 300};
    item.ArrowTo = TPoint{115, 160};
    series.Marks()->Color = clYellow;
    auto picture = Draw();
    EXPECT_EQ(series.Marks()->Positions(0), item.Bounds);
    EXPECT_EQ(picture->Pixel(110, 50), clYellow);
    EXPECT_EQ(picture->Pixel(115, 250), clBlack); // on the arrow
    // Nothing of the mark above its point any more: the place looks as
    // without marks.
    series.Marks()->Visible = false;
    auto plain = Draw();
    const int x = series.CalcXPos(0), y = series.CalcYPos(0);
    for (int dy : {5, 10, 25})
        for (int dx : {-20, -3, 0, 3, 20})
            EXPECT_EQ(picture->Pixel(x + dx, y - dy), plain->Pixel(x + dx, y - dy)) << dx << " " << dy;
}

} // namespace
