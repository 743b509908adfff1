// Polar series: angles and radii to pixels on the shared circle, rotation
// and clockwise labels, circle labels, pointer styles and drawing.
#include "Chart.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace polar_test {

constexpr double kPi = std::numbers::pi;

class PolarSeriesTest : public ::testing::Test {
protected:
    PolarSeriesTest() : chart(nullptr), axes(nullptr), result(nullptr) {
        chart.SetBounds(0, 0, 500, 400);
        chart.LeftAxis()->SetMinMax(0, 2);
        axes.SetParentChart(&chart);
        axes.AddPolar(0, 0);
        result.SetParentChart(&chart);
        result.SetSeriesColor(clBlue);
    }
    std::unique_ptr<TBitmap> Drawn() {
        auto bitmap = std::make_unique<TBitmap>(500, 400);
        chart.Draw(bitmap->Canvas(), TRect{0, 0, 500, 400});
        return bitmap;
    }
    // Where the rule puts (angle in degrees, radius): on the circle of pixel
    // radii rx, ry around the plot's centre, the radius read on 0..2.
    TPoint Expected(double angleDeg, double radius, double rotationDeg, double rx,
                    double ry) const {
        const TRect plot = chart.ChartRect();
        const int cx = plot.Left + plot.Width() / 2, cy = plot.Top + plot.Height() / 2;
        const double t = (angleDeg + rotationDeg) * kPi / 180.0, f = radius / 2.0;
        return TPoint{cx + static_cast<int>(std::lround(f * rx * std::cos(t))),
                      cy - static_cast<int>(std::lround(f * ry * std::sin(t)))};
    }
    TChart chart;
    TPolarSeries axes;
    TPolarSeries result;
};

} // namespace polar_test

using polar_test::PolarSeriesTest;

TEST_F(PolarSeriesTest, PointsStandAtTheirAngleFromTheRotatedZeroOnTheCircle) {
    const TRect plot = chart.ChartRect();
    const int r = std::min(plot.Width(), plot.Height()) / 2;
    axes.Circled = true;
    ASSERT_EQ(result.XRadius(), r);
    ASSERT_EQ(result.YRadius(), r);
    EXPECT_EQ(result.CircleXCenter(), plot.Left + plot.Width() / 2);
    EXPECT_EQ(result.CircleYCenter(), plot.Top + plot.Height() / 2);

    // The zero mark points where the rotation says (0 right, 90 top, 180
    // left, 270 bottom); angles count counter-clockwise from there. A
    // clockwise display negates the angle, as its callers do.
    struct Case {
        double rotation, angle, radius;
    };
    const Case cases[] = {
        {0, 0, 2},   {90, 0, 2},    {180, 0, 2},    {270, 0, 2},     {45, 0, 2}, {0, 30, 1},
        {90, 30, 1}, {0, -30, 1.5}, {270, -120, 2}, {315, 200, 0.5}, {0, 0, 0},
    };
    result.AddPolar(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " " << c.angle << " " << c.radius);
        result.RotationAngle = c.rotation;
        result.AngleValues()->SetValue(0, c.angle);
        result.RadiusValues()->SetValue(0, c.radius);
        const TPoint want = Expected(c.angle, c.radius, c.rotation, r, r);
        EXPECT_EQ(result.CalcXPos(0), want.X);
        EXPECT_EQ(result.CalcYPos(0), want.Y);
        int x = 0, y = 0;
        result.AngleToPos(c.angle * polar_test::kPi / 180.0, r * c.radius / 2, r * c.radius / 2, x,
                          y);
        EXPECT_EQ(TPoint(x, y), want);
    }

    // The four directions spelled out: rotation 90 puts 0 at the top.
    result.RotationAngle = 90;
    int x = 0, y = 0;
    result.AngleToPos(0, r, r, x, y);
    EXPECT_EQ(TPoint(x, y), TPoint(result.CircleXCenter(), result.CircleYCenter() - r));
    result.AngleToPos(polar_test::kPi / 2, r, r, x, y); // counter-clockwise: to the left
    EXPECT_EQ(TPoint(x, y), TPoint(result.CircleXCenter() - r, result.CircleYCenter()));
}

TEST_F(PolarSeriesTest, RadiusAxisAndWritableValuesPlaceThePoints) {
    const TRect plot = chart.ChartRect();
    const int rx = plot.Width() / 2, ry = plot.Height() / 2;
    // Not circled: an ellipse filling the plot.
    EXPECT_EQ(result.XRadius(), rx);
    EXPECT_EQ(result.YRadius(), ry);
    result.AddPolar(0, 1);
    result.AddPolar(90, 2);
    EXPECT_EQ(TPoint(result.CalcXPos(0), result.CalcYPos(0)), Expected(0, 1, 0, rx, ry));
    EXPECT_EQ(TPoint(result.CalcXPos(1), result.CalcYPos(1)), Expected(90, 2, 0, rx, ry));

    // Values written in place move the points.
    (*result.AngleValues())[1] = 180;
    (*result.RadiusValues())[1] = 0.5;
    EXPECT_EQ(TPoint(result.CalcXPos(1), result.CalcYPos(1)), Expected(180, 0.5, 0, rx, ry));

    // Beyond the maximum the point lies outside the circle; below the
    // minimum, not a number or on an empty axis it stays at the centre.
    result.RadiusValues()->SetValue(0, 3);
    EXPECT_EQ(result.CalcXPos(0), Expected(0, 3, 0, rx, ry).X);
    const TPoint centre{result.CircleXCenter(), result.CircleYCenter()};
    for (double radius : {-1.0, std::nan("")}) {
        result.RadiusValues()->SetValue(0, radius);
        EXPECT_EQ(TPoint(result.CalcXPos(0), result.CalcYPos(0)), centre) << radius;
    }
    result.RadiusValues()->SetValue(0, 1);
    for (auto [lo, hi] : {std::pair{2.0, 2.0}, std::pair{3.0, 1.0}}) {
        chart.LeftAxis()->SetMinMax(lo, hi);
        EXPECT_EQ(TPoint(result.CalcXPos(0), result.CalcYPos(0)),
                  TPoint(result.CircleXCenter(), result.CircleYCenter()))
            << lo << " " << hi;
    }
}

TEST_F(PolarSeriesTest, CircleLabelsNameTheirAnglesAndKeepTheCircleClearOfThem) {
    axes.Circled = true;
    axes.CircleLabels = true;
    axes.CircleLabelsFont.SetHeight(-13);
    axes.CircleLabelsFont.Style << fsBold;
    axes.CircleLabelsMargin = 14;
    axes.AngleIncrement = 45;

    // Room beside the circle: the widest angle text and the margin on each
    // side, the text height and the margin above and below.
    TCanvas measure;
    measure.Font = axes.CircleLabelsFont;
    const TRect plot = chart.ChartRect();
    const int roomX = measure.TextWidth("360\u00B0") + 14, roomY = measure.TextHeight("0") + 14;
    const int r = std::min((plot.Width() - 2 * roomX) / 2, (plot.Height() - 2 * roomY) / 2);
    EXPECT_EQ(axes.XRadius(), r);
    // Every polar series of the chart shares the circle of the first one.
    EXPECT_EQ(result.XRadius(), r);
    EXPECT_EQ(result.CircleRect(), axes.CircleRect());
    EXPECT_TRUE(result.CircleLabelList().empty());

    const int cx = axes.CircleXCenter(), cy = axes.CircleYCenter();
    struct Case {
        bool clockwise;
        double rotation;
        std::vector<double> named; // angle named by label j
    };
    const Case cases[] = {
        {false, 0, {0, 45, 90, 135, 180, 225, 270, 315}},
        {true, 0, {0, 315, 270, 225, 180, 135, 90, 45}},
        {true, 90, {0, 315, 270, 225, 180, 135, 90, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clockwise << " " << c.rotation);
        axes.ClockWiseLabels = c.clockwise;
        axes.RotationAngle = c.rotation;
        const std::vector<TPolarCircleLabel> labels = axes.CircleLabelList();
        ASSERT_EQ(labels.size(), c.named.size());
        for (std::size_t j = 0; j < labels.size(); ++j) {
            EXPECT_EQ(labels[j].Index, static_cast<int>(j));
            EXPECT_DOUBLE_EQ(labels[j].Angle, c.named[j]);
            EXPECT_EQ(labels[j].Text, FormatFloat("0", c.named[j]) + "\u00B0");
        }
        // The label naming 90 stands where a point of angle 90 (negated
        // when clockwise) stands: its box's side facing the circle lies
        // margin pixels beyond it on that ray.
        const int j90 = c.clockwise ? 6 : 2;
        const TRect box = labels[static_cast<std::size_t>(j90)].Bounds;
        if (c.rotation == 0 && !c.clockwise) { // above the circle
            EXPECT_EQ(box.Bottom, cy - r - 14);
            EXPECT_NEAR((box.Left + box.Right) / 2.0, cx, 1.0);
        } else if (c.rotation == 0) { // below
            EXPECT_EQ(box.Top, cy + r + 14);
            EXPECT_NEAR((box.Left + box.Right) / 2.0, cx, 1.0);
        } else { // rotated by 90: clockwise 90 lies to the right
            EXPECT_EQ(box.Left, cx + r + 14);
            EXPECT_NEAR((box.Top + box.Bottom) / 2.0, cy, 1.0);
        }
    }

    // The label handler sees the named angle and the index and may change
    // or drop the text (fixed positions: clockwise, 8 positions, label 1
    // names position 7).
    axes.ClockWiseLabels = true;
    axes.RotationAngle = 0;
    std::vector<std::pair<double, int>> asked;
    axes.OnGetCircleLabel = [&](TPolarSeries*, double angle, int index, UnicodeString& text) {
        asked.emplace_back(angle, index);
        const int position = (8 - index) % 8;
        text = index % 2 == 0 ? IntToStr(position) : UnicodeString();
    };
    const std::vector<TPolarCircleLabel> labels = axes.CircleLabelList();
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_DOUBLE_EQ(asked[1].first, 315);
    EXPECT_EQ(asked[1].second, 1);
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[1].Text, "6");
    EXPECT_EQ(labels[1].Index, 2);

    // Increments that do not divide the turn, and none at all.
    axes.OnGetCircleLabel = nullptr;
    for (auto [increment, count] : {std::pair{360.0 / 7, 7}, std::pair{100.0, 4}, std::pair{0.0, 0},
                                    std::pair{-30.0, 0}, std::pair{400.0, 1}}) {
        axes.AngleIncrement = increment;
        EXPECT_EQ(axes.CircleLabelList().size(), static_cast<std::size_t>(count)) << increment;
    }
}

TEST_F(PolarSeriesTest, PointerStyleEventLeavesTheCentreWithoutAMarker) {
    chart.LeftAxis()->Grid.Visible = false;
    chart.BottomAxis()->Grid.Visible = false;
    axes.CirclePen.Visible = false;
    result.LinePen.Visible = false;
    result.Pointer().Visible = true;
    result.Pointer().Style = psCircle;
    result.Pointer().HorizSize = result.Pointer().VertSize = 3;
    result.AddPolar(0, 0);
    result.AddPolar(90, 1);
    const TPoint centre{result.CalcXPos(0), result.CalcYPos(0)};
    const TPoint tip{result.CalcXPos(1), result.CalcYPos(1)};

    auto shown = Drawn();
    EXPECT_EQ(shown->Pixel(centre.X, centre.Y), ColorToRGB(clBlue)); // both have markers
    EXPECT_EQ(shown->Pixel(tip.X, tip.Y), ColorToRGB(clBlue));

    std::vector<int> asked;
    result.OnGetPointerStyle = [&](TChartSeries* sender, int index) {
        EXPECT_EQ(sender, &result);
        asked.push_back(index);
        return index == 0 ? psNothing : psCircle;
    };
    shown = Drawn();
    EXPECT_NE(shown->Pixel(centre.X, centre.Y), ColorToRGB(clBlue));
    EXPECT_EQ(shown->Pixel(tip.X, tip.Y), ColorToRGB(clBlue));
    EXPECT_NE(std::find(asked.begin(), asked.end(), 0), asked.end());
    // No marker, no marker area: a click near the centre finds the point
    // only within the few pixels around it.
    EXPECT_EQ(result.Clicked(tip.X + 3, tip.Y), 1);
    EXPECT_EQ(result.Clicked(centre.X + 3, centre.Y), 0);
    EXPECT_EQ(result.Clicked(centre.X + 6, centre.Y), -1);
}

TEST_F(PolarSeriesTest, DrawnLinesFillsAndGrid) {
    chart.LeftAxis()->SetMinMax(0, 2);
    chart.LeftAxis()->SetIncrement(1);
    chart.LeftAxis()->Grid.Style = psSolid;
    axes.Circled = true; // leaves the plot's sides outside the circle
    axes.CirclePen.Color = clBlack;
    // The tolerance circle: a filled polygon, mixed with the plot colour.
    TPolarSeries tolerance(nullptr);
    tolerance.SetParentChart(&chart);
    tolerance.SetSeriesColor(clGreen);
    tolerance.Brush.Style = bsSolid;
    tolerance.Brush.Color = static_cast<TColor>(14024661);
    tolerance.Transparency = 80;
    for (int a = 0; a < 360; ++a)
        tolerance.AddPolar(a, 0.5);
    chart.ExchangeSeries(&tolerance, &result); // result drawn last
    result.LinePen.Width = 1;
    result.AddPolar(0, 0);
    result.AddPolar(0, 1.5);
    const int cx = result.CircleXCenter(), cy = result.CircleYCenter();
    const int rx = result.XRadius();

    auto shown = Drawn();
    const TColor fill = ColorToRGB(static_cast<TColor>(14024661)), plot = ColorToRGB(clWhite);
    auto mix = [&](int shift) {
        const double v = ((fill >> shift) & 0xFF) * 0.2 + ((plot >> shift) & 0xFF) * 0.8;
        return static_cast<TColor>(std::lround(v)) << shift;
    };
    // Inside the tolerance polygon off the line and the spokes: the mix.
    const int inside = static_cast<int>(std::lround(0.25 * result.YRadius() / 2.0));
    EXPECT_EQ(shown->Pixel(cx - 4, cy + inside), mix(0) | mix(8) | mix(16));
    // The result line from the centre to 0 degrees, 1.5 of 2.
    const int end = cx + static_cast<int>(std::lround(0.75 * rx));
    EXPECT_EQ(shown->Pixel((cx + end) / 2, cy), ColorToRGB(clBlue));
    EXPECT_NE(shown->Pixel(end + 3, cy), ColorToRGB(clBlue));

    // No straight grid for the polar axes: beside the circle, on the row a
    // left-axis label would draw its grid line, the plot stays clear; a
    // line series on the same axis brings the grid line back.
    const TRect plotRect = chart.ChartRect();
    const int row = chart.LeftAxis()->CalcPosValue(1);
    ASSERT_LT(plotRect.Left + 2, result.CircleRect().Left);
    EXPECT_EQ(shown->Pixel(plotRect.Left + 2, row), plot);
    {
        TFastLineSeries line(nullptr);
        line.SetParentChart(&chart);
        EXPECT_NE(Drawn()->Pixel(plotRect.Left + 2, row), plot);
    }

    // A closed outline joins the last point to the first.
    TPolarSeries path(nullptr);
    path.SetParentChart(&chart);
    path.SetSeriesColor(clRed);
    path.AddPolar(90, 2);
    path.AddPolar(180, 2);
    path.AddPolar(270, 2);
    const TPoint first{path.CalcXPos(0), path.CalcYPos(0)},
        last{path.CalcXPos(2), path.CalcYPos(2)};
    ASSERT_EQ(first.X, last.X);
    const int midY = (first.Y + last.Y) / 2 + 7; // on the closing line, off the centre
    EXPECT_NE(Drawn()->Pixel(first.X, midY), ColorToRGB(clRed));
    path.CloseCircle = true;
    EXPECT_EQ(Drawn()->Pixel(first.X, midY), ColorToRGB(clRed));
}
