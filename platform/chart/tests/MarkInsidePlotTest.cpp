// Marks kept inside the plot: boxes at the plot's edges and beside cursor
// lines, laid out as the analyzers' peak labels (clipped line series and
// unclipped bars).
#include "Chart.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr TColor kFrame = static_cast<TColor>(0x0000C0);

bool Inside(const TRect& r, const TRect& plot) {
    return r.Left >= plot.Left && r.Right <= plot.Right && r.Top >= plot.Top &&
           r.Bottom <= plot.Bottom;
}

class MarkInsidePlotTest : public ::testing::TestWithParam<bool> {
protected:
    MarkInsidePlotTest() : chart(nullptr), series(nullptr) {
        chart.SetBounds(0, 0, 500, 300);
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(0, 10);
        series.SetParentChart(&chart);
        TSeriesMarks* marks = series.Marks();
        marks->Visible = true;
        marks->Style = smsLabel;
        marks->Clip = GetParam();
        marks->Arrow.Visible = false;
        marks->ArrowLength = 2;
        marks->Frame.Color = kFrame;
        marks->Frame.Width = 1;
        marks->BesideCursors = true;
        // A peak at the left edge, one at the top, one at the right edge and
        // one in the middle.
        for (const auto& [x, y] : {std::pair{0.5, 6.0}, {40.0, 10.0}, {99.5, 4.0}, {60.0, 3.0}}) {
            const int i = series.AddXY(x, y);
            marks->Item(i).Text = "f: 4.902\rA: 1.371";
        }
    }
    std::unique_ptr<TBitmap> Draw() { return chart.TeeCreateBitmap(clWhite, TRect{}); }
    // The boxes as drawn where they stand above their points.
    std::vector<TRect> Unmoved() {
        series.Marks()->InsidePlot = false;
        const bool clip = series.Marks()->Clip;
        series.Marks()->Clip = false; // positions of cut boxes stay recorded whole
        Draw();
        std::vector<TRect> boxes;
        for (int i = 0; i < series.Count(); ++i)
            boxes.push_back(series.Marks()->Positions(i));
        series.Marks()->Clip = clip;
        series.Marks()->InsidePlot = true;
        return boxes;
    }
    TChart chart;
    TFastLineSeries series;
};

TEST_P(MarkInsidePlotTest, BoxesAtTheEdgesMoveInsideWhole) {
    const std::vector<TRect> before = Unmoved();
    const TRect plot = chart.ChartRect();
    ASSERT_LT(before[0].Left, plot.Left);
    ASSERT_LT(before[1].Top, plot.Top);
    ASSERT_GT(before[2].Right, plot.Right);
    ASSERT_TRUE(Inside(before[3], plot));
    auto picture = Draw();
    for (int i = 0; i < series.Count(); ++i) {
        SCOPED_TRACE(i);
        const TRect r = series.Marks()->Positions(i);
        EXPECT_TRUE(Inside(r, plot)) << r.Left << " " << r.Top << " " << r.Right << " " << r.Bottom;
        // Same size: nothing of the text is cut away.
        EXPECT_EQ(r.Width(), before[i].Width());
        EXPECT_EQ(r.Height(), before[i].Height());
        // The whole frame is drawn, corners included.
        for (const TPoint& p : {TPoint{r.Left, r.Top}, TPoint{r.Right - 1, r.Top},
                                TPoint{r.Left, r.Bottom - 1}, TPoint{r.Right - 1, r.Bottom - 1}})
            EXPECT_EQ(picture->Pixel(p.X, p.Y), kFrame) << p.X << " " << p.Y;
    }
    // Only the sides that crossed move: the top one keeps its x, the left
    // one its height above the point.
    EXPECT_EQ(series.Marks()->Positions(1).Left, before[1].Left);
    EXPECT_EQ(series.Marks()->Positions(0).Top, before[0].Top);
    EXPECT_EQ(series.Marks()->Positions(3), before[3]);
}

TEST_P(MarkInsidePlotTest, ACursorLineRunsBesideTheBoxNotThroughIt) {
    const std::vector<TRect> before = Unmoved();
    auto* cursor = new TCursorTool(&chart);
    cursor->SetParentChart(&chart);
    cursor->Style = cssVertical;
    cursor->Pen.Color = clRed;
    cursor->Pen.Width = 2;
    const TRect plot = chart.ChartRect();
    // On the middle peak, on the right edge one (no room right of the line)
    // and through the left half of the top one.
    for (const auto& [point, x] : {std::pair{3, 60.0}, {2, 99.5}, {1, 39.0}}) {
        SCOPED_TRACE(point);
        cursor->SetXValue(x);
        auto picture = Draw();
        EXPECT_EQ(cursor->XValue(), x);
        const int lineX = chart.BottomAxis()->CalcPosValue(x);
        const TRect r = series.Marks()->Positions(point);
        EXPECT_TRUE(Inside(r, plot));
        EXPECT_EQ(r.Width(), before[point].Width());
        EXPECT_TRUE(r.Right < lineX - 1 || r.Left > lineX)
            << r.Left << " " << r.Right << " " << lineX;
        // No red in the box.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int px = r.Left; px < r.Right; ++px)
                ASSERT_NE(picture->Pixel(px, y), clRed) << px << " " << y;
    }
    delete cursor;
}

INSTANTIATE_TEST_SUITE_P(ClippedOrNot, MarkInsidePlotTest, ::testing::Bool());

// Unclipped labels on bars, as the band analyzer draws them: the top bar's
// label would stand above the plot, the first bar's beside it.
TEST(MarkInsidePlot, BarLabelsAtTheTopAndTheLeftStandInsideThePlot) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 500, 300);
    chart.BottomAxis()->SetMinMax(0, 10);
    chart.LeftAxis()->SetMinMax(0, 100);
    TBarSeries bars(nullptr);
    bars.SetParentChart(&chart);
    bars.Marks()->Visible = true;
    bars.Marks()->Style = smsLabel;
    bars.Marks()->InsidePlot = true;
    for (const auto& [x, y] : {std::pair{0.0, 40.0}, {5.0, 100.0}, {8.0, 20.0}}) {
        const int i = bars.AddXY(x, y);
        bars.Marks()->Item(i).Text = "Nr: 12\rfn: 16\rA: 6540";
    }
    chart.TeeCreateBitmap(clWhite, TRect{});
    const TRect plot = chart.ChartRect();
    for (int i = 0; i < bars.Count(); ++i) {
        SCOPED_TRACE(i);
        const TRect r = bars.Marks()->Positions(i);
        ASSERT_FALSE(r.IsEmpty());
        EXPECT_TRUE(Inside(r, plot)) << r.Left << " " << r.Top << " " << r.Right << " " << r.Bottom;
    }
    // The middle one still stands centred over its bar.
    const TRect middle = bars.Marks()->Positions(1);
    EXPECT_LE(std::abs((middle.Left + middle.Right) / 2 - bars.CalcXPos(1)), 1);
}

} // namespace
