// Area series: the filled pieces between the line and the axis origin, as
// stairs with a colour per point (a state band) or as slopes.
#include "Chart.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class AreaSeriesTest : public ::testing::Test {
protected:
    AreaSeriesTest() : chart(nullptr), area(nullptr) {
        chart.SetBounds(0, 0, 600, 400);
        chart.BottomAxis()->SetMinMax(0, 10);
        chart.LeftAxis()->SetMinMax(0, 4);
        // Grid lines would cover the pixels looked at.
        chart.BottomAxis()->Grid.Visible = false;
        chart.LeftAxis()->Grid.Visible = false;
        area.SetParentChart(&chart);
        area.SetSeriesColor(clBlue);
        area.LinePen.Visible = false;
    }
    // The colour drawn at (x, y) in axis values.
    TColor PixelAt(double x, double y) {
        TBitmap bitmap(600, 400);
        chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
        return bitmap.Pixel(area.CalcXPosValue(x), area.CalcYPosValue(y));
    }
    TChart chart;
    TAreaSeries area;
};

} // namespace

TEST_F(AreaSeriesTest, StairsTakeTheColourOfThePointThatStartsThem) {
    area.Stairs = true;
    area.ColorEachPoint = true;
    area.AddXY(1, 1, "", clRed);
    area.AddXY(4, 1, "", clLime);
    // A change of colour at one x: the second point opens the next step.
    area.AddXY(7, 1, "", clLime);
    area.AddXY(7, 1, "", clYellow);
    area.AddXY(9, 1, "", clFuchsia);

    const std::vector<TAreaPiece> pieces = area.AreaPieces();
    ASSERT_EQ(pieces.size(), 3u); // no piece without width
    const int base = area.CalcYPosValue(0), top = area.CalcYPosValue(1);
    const struct {
        double from, to;
        TColor colour;
    } want[] = {{1, 4, clRed}, {4, 7, clLime}, {7, 9, clYellow}};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].Color, want[i].colour);
        ASSERT_EQ(pieces[i].Points.size(), 4u);
        EXPECT_EQ(pieces[i].Points[0], (TPoint{area.CalcXPosValue(want[i].from), top}));
        EXPECT_EQ(pieces[i].Points[1], (TPoint{area.CalcXPosValue(want[i].to), top}));
        EXPECT_EQ(pieces[i].Points[2], (TPoint{area.CalcXPosValue(want[i].to), base}));
        EXPECT_EQ(pieces[i].Points[3], (TPoint{area.CalcXPosValue(want[i].from), base}));
    }

    // Drawn: each step in its colour, nothing above the band or after the
    // last point.
    const TColor plot = PixelAt(9.5, 0.5);
    EXPECT_NE(plot, ColorToRGB(clFuchsia));
    const struct {
        double x, y;
        TColor colour;
    } drawn[] = {{2, 0.5, clRed}, {5.5, 0.5, clLime}, {8, 0.5, clYellow},
                 {2, 2.0, plot},  {0.5, 0.5, plot}};
    for (const auto& d : drawn) {
        SCOPED_TRACE(d.x);
        EXPECT_EQ(PixelAt(d.x, d.y), ColorToRGB(d.colour));
    }
}

TEST_F(AreaSeriesTest, NeighbouringStepsShareNoColumn) {
    area.Stairs = true;
    area.ColorEachPoint = true;
    area.AddXY(2, 1, "", clRed);
    area.AddXY(5, 1, "", clLime);
    area.AddXY(8, 1, "", clLime);
    const int edge = area.CalcXPosValue(5), y = area.CalcYPosValue(0.5);
    TBitmap bitmap(600, 400);
    chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
    EXPECT_EQ(bitmap.Pixel(edge - 1, y), ColorToRGB(clRed));
    EXPECT_EQ(bitmap.Pixel(edge, y), ColorToRGB(clLime));
}

TEST_F(AreaSeriesTest, SeriesColourSlopesNullBreaksAndAxisBase) {
    // Without a colour per point every piece takes the series colour; a
    // null point (not painted) breaks the area.
    area.AddXY(1, 1, "", clRed);
    area.AddXY(3, 2, "", clLime);
    area.AddNullXY(5, 0);
    area.AddXY(7, 3);
    area.AddXY(9, 3);
    std::vector<TAreaPiece> pieces = area.AreaPieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].Color, clBlue);
    // Not stairs: the top edge follows the line.
    EXPECT_EQ(pieces[0].Points[0].Y, area.CalcYPosValue(1));
    EXPECT_EQ(pieces[0].Points[1].Y, area.CalcYPosValue(2));
    EXPECT_EQ(pieces[1].Points[0].X, area.CalcXPosValue(7));
    EXPECT_EQ(PixelAt(8, 1), ColorToRGB(clBlue));
    EXPECT_NE(PixelAt(5, 0.2), ColorToRGB(clBlue));

    // An axis above 0 fills down to its minimum; below 0, down to its
    // maximum.
    chart.LeftAxis()->SetMinMax(0.5, 4);
    pieces = area.AreaPieces();
    EXPECT_EQ(pieces[1].Points[2].Y, area.CalcYPosValue(0.5));
    chart.LeftAxis()->SetMinMax(-4, -1);
    pieces = area.AreaPieces();
    EXPECT_EQ(pieces[1].Points[2].Y, area.CalcYPosValue(-1));

    // Inactive: nothing.
    area.SetActive(false);
    EXPECT_TRUE(area.AreaPieces().empty());
}

namespace area_origin_test {

// Three bands on one chart, each an area series whose origin is its band's
// bottom: index i fills between 2 - i and 3 - i.
struct Band {
    double start, end;
    TColor colour;
};

} // namespace area_origin_test

TEST_F(AreaSeriesTest, OriginFillsEachRangeDownToItsBandsBottom) {
    chart.LeftAxis()->SetMinMax(0, 3);
    area.SetActive(false);
    const area_origin_test::Band bands[] = {{2, 4, clLime}, {5, 6, clYellow}, {1, 9, clRed}};
    std::vector<std::unique_ptr<TAreaSeries>> series;
    for (int i = 0; i < 3; ++i) {
        auto s = std::make_unique<TAreaSeries>(nullptr);
        s->SetParentChart(&chart);
        s->SetSeriesColor(bands[i].colour);
        s->LinePen.Visible = false;
        s->UseYOrigin = true;
        s->YOrigin = 2 - i;
        const double top = 3 - i, bottom = 2 - i;
        s->AddXY(bands[i].start, bottom);
        s->AddXY(bands[i].start, top);
        s->AddXY(bands[i].end, top);
        s->AddXY(bands[i].end, bottom);
        series.push_back(std::move(s));
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TAreaSeries& s = *series[static_cast<std::size_t>(i)];
        const std::vector<TAreaPiece> pieces = s.AreaPieces();
        // The edges up and down have no width: one rectangle between bottom
        // and top.
        ASSERT_EQ(pieces.size(), 1u);
        const TAreaPiece& box = pieces[0];
        EXPECT_EQ(box.Points[0], (TPoint{s.CalcXPosValue(bands[i].start), s.CalcYPosValue(3 - i)}));
        EXPECT_EQ(box.Points[1], (TPoint{s.CalcXPosValue(bands[i].end), s.CalcYPosValue(3 - i)}));
        EXPECT_EQ(box.Points[2], (TPoint{s.CalcXPosValue(bands[i].end), s.CalcYPosValue(2 - i)}));
    }

    // Drawn: each band's range in its colour, the other bands untouched.
    TBitmap bitmap(600, 400);
    chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
    auto at = [&](double x, double y) {
        return bitmap.Pixel(area.CalcXPosValue(x), area.CalcYPosValue(y));
    };
    const TColor empty = ColorToRGB(chart.PlotColor);
    const struct {
        double x, y;
        TColor colour;
    } drawn[] = {{3, 2.5, clLime}, {5.5, 1.5, clYellow}, {5.5, 0.5, clRed}, {8.5, 0.5, clRed},
                 {3, 1.5, empty},  {7, 2.5, empty},      {5.5, 2.5, empty}, {9.5, 0.5, empty}};
    for (const auto& d : drawn) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y);
        EXPECT_EQ(at(d.x, d.y), ColorToRGB(d.colour));
    }

    // Without the origin the same points fill down to 0; an origin beyond
    // the axis fills to the axis' nearer end.
    TAreaSeries& upper = *series[0];
    upper.UseYOrigin = false;
    EXPECT_EQ(upper.AreaPieces()[0].Points[2].Y, upper.CalcYPosValue(0));
    upper.UseYOrigin = true;
    upper.YOrigin = 7;
    EXPECT_EQ(upper.AreaPieces()[0].Points[2].Y, upper.CalcYPosValue(3));
}
