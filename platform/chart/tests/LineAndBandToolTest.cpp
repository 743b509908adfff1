// The colour line on a vertical axis and the band between two series.
#include "Chart.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LineAndBandToolTest : public ::testing::Test {
protected:
    LineAndBandToolTest() : chart(nullptr) {
        chart.SetBounds(0, 0, 600, 400);
        chart.MarginLeft = chart.MarginRight = 70;
        chart.LeftAxis()->SetVisible(false);
        chart.LeftAxis()->Grid.Visible = false;
        chart.BottomAxis()->Grid.Visible = false;
        chart.BottomAxis()->SetMinMax(0, 100);
        axis = chart.CustomAxes()->Add();
        axis->SetMinMax(-10, 10);
        axis->Grid.Visible = false;
    }
    std::unique_ptr<TBitmap> Drawn() {
        auto bitmap = std::make_unique<TBitmap>(600, 400);
        chart.Draw(bitmap->Canvas(), TRect{0, 0, 600, 400});
        return bitmap;
    }
    int Px(double x) { return chart.BottomAxis()->CalcPosValue(x); }
    int Py(double y) { return axis->CalcPosValue(y); }
    TChart chart;
    TChartAxis* axis;
};

} // namespace

TEST_F(LineAndBandToolTest, ColorLineCrossesThePlotOverTheSeriesAtItsValue) {
    TFastLineSeries series(nullptr);
    series.SetParentChart(&chart);
    series.SetCustomVertAxis(axis);
    series.SetSeriesColor(clBlue);
    series.AddXY(50, -10);
    series.AddXY(50, 10); // a vertical trace the line crosses
    TColorLineTool line(nullptr);
    line.SetParentChart(&chart);
    line.SetAxis(axis);
    line.Pen.Color = clRed;
    line.Value = 4;
    const TRect plot = chart.ChartRect();
    ASSERT_EQ(line.LinePos(), Py(4));
    auto shown = Drawn();
    EXPECT_EQ(shown->Pixel(plot.Left + 3, Py(4)), ColorToRGB(clRed));
    EXPECT_EQ(shown->Pixel(plot.Right - 3, Py(4)), ColorToRGB(clRed));
    EXPECT_EQ(shown->Pixel(Px(50), Py(4)), ColorToRGB(clRed)); // over the series
    EXPECT_EQ(shown->Pixel(Px(50), Py(0)), ColorToRGB(clBlue));

    // No line: inactive, value beyond the visible range, no axis; an axis
    // removed from the chart lets go of the tool.
    struct Case {
        const char* what;
        bool active;
        double value;
        TChartAxis* on;
    };
    const Case cases[] = {
        {"inactive", false, 4, axis},
        {"above", true, 10.5, axis},
        {"below", true, -11, axis},
        {"no axis", true, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line.SetActive(c.active);
        line.Value = c.value;
        line.SetAxis(c.on);
        EXPECT_EQ(line.LinePos(), -1);
        auto bitmap = Drawn();
        for (int y = plot.Top; y < plot.Bottom; ++y)
            ASSERT_NE(bitmap->Pixel(plot.Left + 3, y), ColorToRGB(clRed)) << y;
    }
    line.SetActive(true);
    line.Value = 4;
    line.SetAxis(axis);
    chart.CustomAxes()->Remove(axis);
    EXPECT_EQ(line.Axis(), nullptr);
    EXPECT_EQ(line.LinePos(), -1);
}

TEST_F(LineAndBandToolTest, ColorLineOnTheTimeAxisStandsUprightAtItsValue) {
    TFastLineSeries series(nullptr);
    series.SetParentChart(&chart);
    series.SetCustomVertAxis(axis);
    series.SetSeriesColor(clBlue);
    series.AddXY(0, 2);
    series.AddXY(100, 2); // a horizontal trace the line crosses
    TColorLineTool line(nullptr);
    line.SetParentChart(&chart);
    line.SetAxis(chart.BottomAxis());
    line.Pen.Color = clRed;
    line.Value = 30;
    const TRect plot = chart.ChartRect();
    ASSERT_EQ(line.LinePos(), Px(30));
    auto shown = Drawn();
    EXPECT_EQ(shown->Pixel(Px(30), plot.Top + 3), ColorToRGB(clRed));
    EXPECT_EQ(shown->Pixel(Px(30), plot.Bottom - 3), ColorToRGB(clRed));
    EXPECT_EQ(shown->Pixel(Px(30), Py(2)), ColorToRGB(clRed)); // over the series
    EXPECT_EQ(shown->Pixel(Px(60), Py(2)), ColorToRGB(clBlue));
    EXPECT_NE(shown->Pixel(Px(60), plot.Top + 3), ColorToRGB(clRed));

    // Moving the axis moves the line; a value outside the range draws none.
    chart.BottomAxis()->SetMinMax(20, 40);
    EXPECT_EQ(line.LinePos(), Px(30));
    EXPECT_EQ(Drawn()->Pixel(Px(30), plot.Top + 3), ColorToRGB(clRed));
    chart.BottomAxis()->SetMinMax(40, 100);
    EXPECT_EQ(line.LinePos(), -1);
    auto bitmap = Drawn();
    for (int x = plot.Left; x < plot.Right; ++x)
        ASSERT_NE(bitmap->Pixel(x, plot.Top + 3), ColorToRGB(clRed)) << x;
}

TEST_F(LineAndBandToolTest, WideColorLineAtASpeedStandsOverAnArea) {
    // A filled band over the whole speed range; the line at one speed, three
    // pixels wide, lies over it and is gone while inactive.
    TAreaSeries band(nullptr);
    band.SetParentChart(&chart);
    band.SetCustomVertAxis(axis);
    band.SetSeriesColor(clLime);
    band.LinePen.Visible = false;
    band.AddXY(0, 5);
    band.AddXY(100, 5);
    TColorLineTool line(nullptr);
    line.SetParentChart(&chart);
    line.SetAxis(chart.BottomAxis());
    line.Pen.Color = clBlue;
    line.Pen.Width = 3;
    line.Value = 62.5;
    const int x = chart.BottomAxis()->CalcPosValue(62.5);
    ASSERT_EQ(line.LinePos(), x);
    auto shown = Drawn();
    for (int dx : {-1, 0, 1})
        EXPECT_EQ(shown->Pixel(x + dx, Py(2)), ColorToRGB(clBlue)) << dx;
    EXPECT_EQ(shown->Pixel(x + 3, Py(2)), ColorToRGB(clLime));
    EXPECT_EQ(shown->Pixel(x - 3, Py(2)), ColorToRGB(clLime));
    line.SetActive(false);
    EXPECT_EQ(Drawn()->Pixel(x, Py(2)), ColorToRGB(clLime));
}

TEST_F(LineAndBandToolTest, BandFillsBetweenTwoSeriesBehindTheirLines) {
    TFastLineSeries minSeries(nullptr), maxSeries(nullptr);
    for (TFastLineSeries* s : {&minSeries, &maxSeries}) {
        s->SetParentChart(&chart);
        s->SetCustomVertAxis(axis);
        s->SetSeriesColor(clBlue);
    }
    for (int x = 0; x <= 100; x += 10) {
        minSeries.AddXY(x, -5);
        maxSeries.AddXY(x, x < 50 ? 5 : 8);
    }
    TSeriesBandTool band(nullptr);
    band.SetParentChart(&chart);
    band.SetSeries(&maxSeries);
    band.SetSeries2(&minSeries);
    band.Brush.Color = clAqua;
    band.Pen.Visible = false;
    ASSERT_EQ(band.BandPolygons().size(), 1u);
    auto shown = Drawn();
    const TColor fill = ColorToRGB(clAqua), white = ColorToRGB(clWhite);
    EXPECT_EQ(shown->Pixel(Px(20), Py(0)), fill);
    EXPECT_EQ(shown->Pixel(Px(80), Py(7)), fill); // follows the step of the maxima
    EXPECT_EQ(shown->Pixel(Px(20), Py(7)), white);
    EXPECT_EQ(shown->Pixel(Px(20), Py(-7)), white);
    EXPECT_EQ(shown->Pixel(Px(20), Py(5)), ColorToRGB(clBlue)); // the line on top
    EXPECT_EQ(shown->Pixel(Px(20), Py(-5)), ColorToRGB(clBlue));

    // A null point breaks the band into the runs around it.
    maxSeries.SetNull(5);
    EXPECT_EQ(band.BandPolygons().size(), 2u);
    EXPECT_EQ(Drawn()->Pixel(Px(50), Py(0)), white);
    maxSeries.SetNull(5, false);

    // Nothing without both series, while one is inactive or belongs to
    // another chart, or while the tool is inactive.
    maxSeries.SetActive(false);
    EXPECT_TRUE(band.BandPolygons().empty());
    maxSeries.SetActive(true);
    band.SetActive(false);
    EXPECT_TRUE(band.BandPolygons().empty());
    band.SetActive(true);
    TChart other(nullptr);
    minSeries.SetParentChart(&other);
    EXPECT_TRUE(band.BandPolygons().empty());
    minSeries.SetParentChart(&chart);
    minSeries.SetCustomVertAxis(axis);
    EXPECT_EQ(band.BandPolygons().size(), 1u);
}

TEST_F(LineAndBandToolTest, BandLetsGoOfSeriesThatGo) {
    TSeriesBandTool band(nullptr);
    band.SetParentChart(&chart);
    TFastLineSeries kept(nullptr);
    kept.SetParentChart(&chart);
    kept.AddXY(0, 0);
    kept.AddXY(10, 1);
    {
        TFastLineSeries gone(nullptr);
        gone.SetParentChart(&chart);
        gone.AddXY(0, 1);
        gone.AddXY(10, 2);
        band.SetSeries(&gone);
        band.SetSeries2(&gone); // one series in both places
        band.SetSeries2(&kept);
        EXPECT_EQ(band.BandPolygons().size(), 1u);
    }
    EXPECT_EQ(band.Series(), nullptr);
    EXPECT_EQ(band.Series2(), &kept);
    EXPECT_TRUE(band.BandPolygons().empty());
    Drawn();
    // A series outliving the tool keeps no pointer to it.
    {
        TSeriesBandTool shortLived(nullptr);
        shortLived.SetSeries(&kept);
        shortLived.SetSeries2(&kept);
    }
    band.SetSeries(&kept);
}
