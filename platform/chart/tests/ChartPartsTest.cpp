// Custom axes, stairs, marks, bars and colour bands.
#include "Chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class ChartPartsTest : public ::testing::Test {
protected:
    ChartPartsTest() : chart(nullptr), series(nullptr) {
        chart.SetBounds(0, 0, 600, 400);
        chart.MarginLeft = chart.MarginRight = 70;
        chart.LeftAxis()->SetVisible(false);
        chart.BottomAxis()->SetMinMax(0, 100);
        series.SetParentChart(&chart);
    }
    TChart chart;
    TFastLineSeries series;
};

// Whether any pixel of r differs between the two bitmaps.
bool Differs(const TBitmap& a, const TBitmap& b, const TRect& r) {
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return true;
    return false;
}

} // namespace

TEST_F(ChartPartsTest, CustomAxesArePlacedByPositionsAndMapTheirSeries) {
    struct Case {
        bool otherSide;
        double start, end, percent;
    };
    const Case cases[] = {
        {false, 40, 100, 0},   // value part below a phase part
        {false, 0, 40, -35},   // outwards by 35 % of the plot width
        {true, 40, 100, 0},    // right side
        {true, 0, 40, -35},    // right side, outwards
        {false, 0, 100, 50},   // into the plot
    };
    TChartAxis* axis = chart.CustomAxes()->Add();
    series.SetCustomVertAxis(axis);
    series.AddXY(10, -2);
    series.AddXY(90, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.otherSide << " " << c.start << ".." << c.end << " @"
                                        << c.percent);
        axis->SetOtherSide(c.otherSide);
        axis->SetStartPosition(c.start);
        axis->SetEndPosition(c.end);
        axis->SetPositionPercent(c.percent);
        const TRect plot = chart.ChartRect();
        EXPECT_EQ(axis->IStartPos(), plot.Top + static_cast<int>(plot.Height() * c.start / 100));
        EXPECT_EQ(axis->IEndPos(), plot.Top + static_cast<int>(plot.Height() * c.end / 100));
        const int shift = static_cast<int>(std::lround(plot.Width() * c.percent / 100));
        EXPECT_EQ(axis->PosAxis(), c.otherSide ? plot.Right - shift : plot.Left + shift);
        // The automatic range follows the series; its ends map to the axis ends.
        EXPECT_EQ(axis->Minimum(), -2);
        EXPECT_EQ(axis->Maximum(), 6);
        EXPECT_EQ(series.CalcYPos(0), axis->IEndPos());
        EXPECT_EQ(series.CalcYPos(1), axis->IStartPos());
        EXPECT_EQ(series.CalcYPosValue(2),
                  static_cast<int>(std::lround(axis->IEndPos() - 0.5 * axis->IAxisSize())));
        // Labels stand beside the axis line, outside the axis' own side.
        ASSERT_FALSE(axis->VisibleLabels().empty());
        EXPECT_EQ(axis->PosLabels(), axis->PosAxis() + (c.otherSide ? 1 : -1) * (axis->TickLength + 1));
    }
    // The standard left axis no longer takes this series' values.
    EXPECT_FALSE(series.UsesAxis(chart.LeftAxis()));
    EXPECT_TRUE(series.UsesAxis(axis));
    EXPECT_EQ(series.GetVertAxis(), axis);
}

TEST_F(ChartPartsTest, RemovedCustomAxesAreLetGoBySeriesAndTools) {
    TChartAxis* a = chart.CustomAxes()->Add();
    TChartAxis* b = chart.CustomAxes()->Add();
    EXPECT_EQ(chart.CustomAxes()->Count(), 2);
    EXPECT_EQ(chart.CustomAxes()->Items(1), b);
    EXPECT_EQ(chart.CustomAxes()->Items(2), nullptr);
    series.SetCustomVertAxis(a);
    TColorBandTool band(nullptr);
    band.SetParentChart(&chart);
    band.SetAxis(a);
    chart.CustomAxes()->Remove(a);
    EXPECT_EQ(chart.CustomAxes()->Count(), 1);
    EXPECT_EQ(series.CustomVertAxis(), nullptr);
    EXPECT_EQ(series.GetVertAxis(), chart.LeftAxis());
    EXPECT_EQ(band.Axis(), nullptr);
    chart.CustomAxes()->Remove(a); // no longer the chart's: ignored

    // An axis of another chart is refused.
    TChart other(nullptr);
    series.SetCustomVertAxis(other.CustomAxes()->Add());
    EXPECT_EQ(series.CustomVertAxis(), nullptr);

    // A series that outlives its chart keeps no pointer to the chart's axes.
    TLineSeries survivor(nullptr);
    {
        TChart shortLived(nullptr);
        survivor.SetParentChart(&shortLived);
        survivor.SetCustomVertAxis(shortLived.CustomAxes()->Add());
    }
    EXPECT_EQ(survivor.CustomVertAxis(), nullptr);
    EXPECT_EQ(survivor.GetVertAxis(), nullptr);
}

TEST_F(ChartPartsTest, CustomAxisLabelsGoThroughOnDrawLabel) {
    TChartAxis* axis = chart.CustomAxes()->Add();
    axis->SetMinMax(-180, 180);
    axis->SetIncrement(30);
    axis->SetLabelsSeparation(0);
    axis->SetEndPosition(40);
    series.SetCustomVertAxis(axis);
    series.AddXY(0, 0);
    std::vector<std::string> texts;
    auto draw = [&](bool hide) {
        texts.clear();
        axis->OnDrawLabel = [&, hide](TChartAxis* sender, int&, int&, int&, UnicodeString& text,
                                      bool& drawLabel) {
            EXPECT_EQ(sender, axis);
            texts.push_back(text.ToUtf8());
            drawLabel = !hide;
        };
        auto bitmap = std::make_unique<TBitmap>(600, 400);
        chart.Draw(bitmap->Canvas(), TRect{0, 0, 600, 400});
        return bitmap;
    };
    auto shown = draw(false);
    auto hidden = draw(true);
    EXPECT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts.front(), "-180");
    EXPECT_EQ(texts.back(), "180");
    // The labels' band beside the axis line differs only by the label texts.
    TRect band{axis->PosLabelsOuter(), axis->IStartPos(), axis->PosLabels(), axis->IEndPos()};
    EXPECT_TRUE(Differs(*shown, *hidden, band));
    // Grid lines stay in the axis' part of the plot: none below its end.
    const TRect plot = chart.ChartRect();
    for (int y = axis->IEndPos() + 2; y < plot.Bottom; ++y)
        ASSERT_EQ(shown->Pixel(plot.Left + 40, y), ColorToRGB(chart.PlotColor)) << y;
}

TEST_F(ChartPartsTest, StairsStepAlongThenUpOrDown) {
    chart.LeftAxis()->SetMinMax(-1, 10);
    const double xs[] = {0, 10, 20, 30, 40};
    const double ys[] = {0, 5, 5, 2, 8};
    for (int i = 0; i < 5; ++i)
        series.AddXY(xs[i], ys[i]);
    series.SetNull(4);
    auto px = [&](double x) { return chart.BottomAxis()->CalcPosValue(x); };
    auto py = [&](double y) { return chart.LeftAxis()->CalcPosValue(y); };
    struct Case {
        bool stairs;
        TTreatNullsStyle nulls;
        std::vector<std::vector<TPoint>> expected;
    };
    const Case cases[] = {
        {false, tnDontPaint, {{{px(0), py(0)}, {px(10), py(5)}, {px(20), py(5)}, {px(30), py(2)}}}},
        {true,
         tnDontPaint,
         {{{px(0), py(0)},
           {px(10), py(0)},
           {px(10), py(5)},
           {px(20), py(5)},
           {px(30), py(5)},
           {px(30), py(2)}}}},
        {true,
         tnIgnore,
         {{{px(0), py(0)},
           {px(10), py(0)},
           {px(10), py(5)},
           {px(20), py(5)},
           {px(30), py(5)},
           {px(30), py(2)},
           {px(40), py(2)},
           {px(40), py(8)}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stairs << " " << c.nulls);
        series.TreatNulls = c.nulls;
        EXPECT_EQ(series.Polylines(c.stairs), c.expected);
    }
    // Drawn as steps: the corner after the first point is in the series colour.
    series.Stairs = true;
    series.TreatNulls = tnDontPaint;
    series.SetSeriesColor(clBlue);
    TBitmap bitmap(600, 400);
    chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
    EXPECT_EQ(bitmap.Pixel((px(0) + px(10)) / 2, py(0)), ColorToRGB(clBlue));
    EXPECT_EQ(bitmap.Pixel(px(10), (py(0) + py(5)) / 2), ColorToRGB(clBlue));
    EXPECT_NE(bitmap.Pixel((px(0) + px(10)) / 2, (py(0) + py(5)) / 2), ColorToRGB(clBlue));
}

TEST_F(ChartPartsTest, MarkTextsFollowItemLabelValueAndHandler) {
    series.AddXY(10, 1.5, "Lager");
    series.AddXY(20, 2.25);
    series.AddXY(30, 3);
    TSeriesMarks* marks = series.Marks();
    marks->Item(2).Text = "f: 30\rA: 3";
    struct Case {
        TSeriesMarksStyle style;
        const char* texts[3];
    };
    const Case cases[] = {
        {smsLabelOrValue, {"Lager", "2.25", "f: 30\rA: 3"}},
        {smsLabel, {"Lager", "", "f: 30\rA: 3"}},
        {smsValue, {"1.5", "2.25", "f: 30\rA: 3"}},
    };
    for (const Case& c : cases) {
        marks->Style = c.style;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(marks->DefaultText(i).ToUtf8(), c.texts[i]) << c.style << " " << i;
    }
    // Items are kept for points added later, and go with deleted points.
    marks->Item(5).Text = "later";
    EXPECT_EQ(marks->ItemOf(5).Text.ToUtf8(), "later");
    series.Delete(0);
    EXPECT_EQ(marks->ItemOf(1).Text.ToUtf8(), "f: 30\rA: 3");
    EXPECT_EQ(marks->ItemOf(4).Text.ToUtf8(), "later");
    // Nonsense indexes give a scratch item and keep nothing.
    marks->Item(-1).Text = "x";
    marks->Item(1 << 30).Text = "x";
    EXPECT_TRUE(marks->ItemOf(-1).Text.IsEmpty());
    series.Clear();
    EXPECT_TRUE(marks->ItemOf(1).Text.IsEmpty());
}

TEST_F(ChartPartsTest, MarksAreDrawnAboveTheirPointsAfterTheValues) {
    chart.LeftAxis()->SetMinMax(0, 10);
    series.AddXY(20, 5, "Spitze 1234");
    series.AddXY(40, 5, "b");
    series.AddXY(60, 5, "c");
    series.AddXY(80, 9.9, "top");
    series.AddNullXY(90, 5, "null");
    TSeriesMarks* marks = series.Marks();
    marks->Visible = true;
    marks->ArrowLength = 6;
    marks->Item(1).Visible = false;
    std::vector<std::string> events;
    series.OnBeforeDrawValues = [&](TObject* s) {
        EXPECT_EQ(s, &series);
        events.push_back("before");
    };
    series.OnAfterDrawValues = [&](TObject*) { events.push_back("after"); };
    series.OnGetMarkText = [&](TChartSeries* s, int index, UnicodeString& text) {
        EXPECT_EQ(s, &series);
        events.push_back("text " + std::to_string(index));
        if (index == 2)
            text = ""; // no mark
    };
    auto draw = [&] {
        events.clear();
        TBitmap bitmap(600, 400);
        chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
    };
    draw();
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after", "text 0", "text 2", "text 3"}));
    const TRect r0 = marks->Positions(0);
    const int x0 = chart.BottomAxis()->CalcPosValue(20), y0 = chart.LeftAxis()->CalcPosValue(5);
    const int textWidth = TextMeasurer::Instance().TextWidth(marks->Font, "Spitze 1234");
    EXPECT_EQ(r0.Width(), textWidth + marks->MarginLeft + marks->MarginRight);
    EXPECT_EQ(r0.Bottom, y0 - 6);
    EXPECT_LE(std::abs((r0.Left + r0.Right) / 2 - x0), 1);
    EXPECT_TRUE(marks->Positions(1).IsEmpty()); // item hidden
    EXPECT_TRUE(marks->Positions(2).IsEmpty()); // empty text
    EXPECT_TRUE(marks->Positions(4).IsEmpty()); // null point
    EXPECT_FALSE(marks->Positions(3).IsEmpty());

    // Clipped: the mark of the top point lies above the plot and is dropped.
    marks->Clip = true;
    draw();
    EXPECT_TRUE(marks->Positions(3).IsEmpty());
    EXPECT_EQ(marks->Positions(0), r0);

    // A bold item takes a wider box; hiding the marks forgets the boxes.
    marks->Item(0).Bold = true;
    draw();
    EXPECT_GT(marks->Positions(0).Width(), r0.Width());
    // Lines of a mark text (CR as the peak labels break them) stack up.
    const int lineHeight = TextMeasurer::Instance().TextHeight(marks->Font, "0");
    EXPECT_EQ(r0.Height(), lineHeight + marks->MarginTop + marks->MarginBottom);
    marks->Item(0).Text = "f: 20\rA: 5";
    draw();
    EXPECT_EQ(marks->Positions(0).Height(), 2 * lineHeight + marks->MarginTop + marks->MarginBottom);
    EXPECT_EQ(marks->Positions(0).Bottom, r0.Bottom);
    marks->Visible = false;
    draw();
    EXPECT_TRUE(marks->Positions(0).IsEmpty());
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
}

// A look the text event gives a mark item is drawn in that same drawing.
TEST_F(ChartPartsTest, MarkLookSetByTheTextEventIsDrawnAtOnce) {
    TLineSeries line(nullptr);
    line.SetParentChart(&chart);
    chart.LeftAxis()->SetMinMax(0, 10);
    line.AddXY(50, 5, "p");
    line.Marks()->Visible = true;
    line.Marks()->Item(0).Text = "peak";
    line.OnGetMarkText = [](TChartSeries* s, int index, UnicodeString&) {
        s->Marks()->Item(index).Color = clYellow;
    };
    TBitmap bitmap(600, 400);
    chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
    const TRect r = line.Marks()->Positions(0);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(bitmap.Pixel(r.Left + 1, (r.Top + r.Bottom) / 2), ColorToRGB(clYellow));
}

TEST_F(ChartPartsTest, BarsStandOnZeroWithPixelOrPercentWidth) {
    TBarSeries bars(nullptr);
    bars.SetParentChart(&chart);
    chart.LeftAxis()->SetMinMax(0, 10);
    bars.AddXY(20, 4);
    bars.AddXY(30, 8);
    bars.AddNullXY(40, 3);
    const int x20 = chart.BottomAxis()->CalcPosValue(20), x30 = chart.BottomAxis()->CalcPosValue(30);
    const int zero = chart.LeftAxis()->CalcPosValue(0);
    struct Case {
        int width, percent, expectedWidth;
    };
    const Case cases[] = {{5, 70, 5}, {0, 50, (int)std::lround((x30 - x20) * 0.5)}, {0, 0, 1}};
    for (const Case& c : cases) {
        bars.BarWidth = c.width;
        bars.BarWidthPercent = c.percent;
        TRect r = bars.BarBounds(0);
        EXPECT_EQ(r.Width(), c.expectedWidth) << c.width << " " << c.percent;
        EXPECT_EQ(r.Left, x20 - c.expectedWidth / 2);
        EXPECT_EQ(r.Top, chart.LeftAxis()->CalcPosValue(4));
        EXPECT_EQ(r.Bottom, zero);
    }
    EXPECT_TRUE(bars.BarBounds(2).IsEmpty());
    EXPECT_TRUE(bars.BarBounds(3).IsEmpty());
    bars.BarWidth = 9;
    bars.SetSeriesColor(clGreen);
    TBitmap bitmap(600, 400);
    chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
    TRect r = bars.BarBounds(1);
    EXPECT_EQ(bitmap.Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), ColorToRGB(clGreen));
}

TEST_F(ChartPartsTest, ColourBandsSpanTheirValuesAcrossThePlot) {
    chart.LeftAxis()->SetMinMax(0, 10);
    chart.LeftAxis()->Grid.Visible = false;
    chart.BottomAxis()->Grid.Visible = false;
    TColorBandTool band(nullptr);
    band.SetParentChart(&chart);
    band.SetAxis(chart.BottomAxis());
    band.Color = clBlue;
    band.StartLine.Visible = band.EndLine.Visible = false;
    const TRect plot = chart.ChartRect();
    auto px = [&](double x) { return chart.BottomAxis()->CalcPosValue(x); };
    struct Case {
        double start, end;
        int transparency;
        TColor inside;
    };
    const Case cases[] = {
        {30, 50, 0, clBlue},
        {50, 30, 0, clBlue},                     // ends in any order
        {30, 50, 100, clWhite},                  // fully transparent
        {30, 50, 50, RGB(128, 128, 255)},        // half and half with the white plot
        {30, 50, 85, RGB(217, 217, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " t" << c.transparency);
        band.StartValue = c.start;
        band.EndValue = c.end;
        band.Transparency = c.transparency;
        EXPECT_EQ(band.BandRect(), (TRect{px(30), plot.Top, px(50) + 1, plot.Bottom}));
        TBitmap bitmap(600, 400);
        chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
        EXPECT_EQ(bitmap.Pixel(px(40), plot.Top + 5), ColorToRGB(c.inside));
        EXPECT_EQ(bitmap.Pixel(px(60), plot.Top + 5), ColorToRGB(clWhite));
    }
    // Beyond the axis range the band is cut at the plot; inactive draws nothing.
    band.StartValue = -50;
    band.EndValue = 20;
    EXPECT_EQ(band.BandRect().Left, plot.Left);
    band.SetActive(false);
    EXPECT_TRUE(band.BandRect().IsEmpty());
    // On a vertical axis the band runs across the plot's width.
    band.SetActive(true);
    band.SetAxis(chart.LeftAxis());
    band.StartValue = 2;
    band.EndValue = 4;
    const TRect v = band.BandRect();
    EXPECT_EQ(v.Left, plot.Left);
    EXPECT_EQ(v.Right, plot.Right);
    EXPECT_EQ(v.Top, chart.LeftAxis()->CalcPosValue(4));
}

TEST_F(ChartPartsTest, SeriesAndToolsMovedAwayDropTheOldChartsAxes) {
    auto* first = new TChart(nullptr);
    TChart second(nullptr);
    TLineSeries line(nullptr);
    TColorBandTool band(nullptr);
    line.SetParentChart(first);
    line.SetCustomVertAxis(first->CustomAxes()->Add());
    band.SetParentChart(first);
    band.SetAxis(first->CustomAxes()->Items(0));
    line.SetParentChart(&second);
    band.SetParentChart(&second);
    delete first;
    EXPECT_EQ(line.CustomVertAxis(), nullptr);
    EXPECT_EQ(line.GetVertAxis(), second.LeftAxis());
    EXPECT_EQ(band.Axis(), nullptr);
    TBitmap bitmap(400, 250);
    second.Draw(bitmap.Canvas(), TRect{0, 0, 400, 250});
    // A series the handler removes while the chart draws is left alone.
    TLineSeries other(nullptr);
    other.SetParentChart(&second);
    other.AddXY(1, 1);
    line.OnBeforeDrawValues = [&](TObject*) { other.SetParentChart(nullptr); };
    line.AddXY(0, 0);
    second.Draw(bitmap.Canvas(), TRect{0, 0, 400, 250});
    EXPECT_EQ(second.SeriesCount(), 1);
}

// The minor grid stands evenly between the labels, MinorTickCount lines
// per gap, and is drawn only when switched on.
TEST_F(ChartPartsTest, MinorGridLinesBetweenLabels) {
    TChartAxis* axis = chart.BottomAxis();
    axis->SetIncrement(20);
    axis->Grid.Visible = false;
    axis->SetMinorTickCount(1);
    axis->MinorGrid.Color = clRed;
    axis->MinorGrid.Style = psSolid;
    auto redColumns = [&]() {
        TBitmap bitmap(600, 400);
        chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
        const TRect plot = chart.ChartRect();
        std::vector<int> columns;
        for (int x = plot.Left; x < plot.Right; ++x)
            if (bitmap.Pixel(x, plot.Top + plot.Height() / 2) == clRed)
                columns.push_back(x);
        return columns;
    };
    EXPECT_TRUE(redColumns().empty());
    axis->MinorGrid.Visible = true;
    const std::vector<int> columns = redColumns();
    const std::vector<TAxisLabel> labels = axis->VisibleLabels();
    ASSERT_GE(labels.size(), 2u);
    std::vector<int> expected;
    for (std::size_t i = 1; i < labels.size(); ++i)
        expected.push_back(labels[i - 1].Pos + (labels[i].Pos - labels[i - 1].Pos) / 2);
    EXPECT_EQ(columns, expected);
}

TEST_F(ChartPartsTest, CustomAxesPlacedInPixelsKeepTheirDistanceWhenTheChartResizes) {
    // Two axes on each side, the outer ones 40 pixels out from the plot.
    struct Case {
        bool otherSide;
        double pixels;
    };
    const Case cases[] = {{false, -40}, {false, 0}, {true, 0}, {true, -40}, {false, 12}};
    std::vector<TChartAxis*> axes;
    for (const Case& c : cases) {
        TChartAxis* axis = chart.CustomAxes()->Add();
        axis->SetOtherSide(c.otherSide);
        axis->SetPositionUnits(muPixels);
        axis->SetPositionPercent(c.pixels);
        axis->SetMinMax(-10, 10);
        axes.push_back(axis);
    }
    chart.MarginLeft = chart.MarginRight = 90;
    for (int width : {600, 900}) {
        chart.SetBounds(0, 0, width, 400);
        const TRect plot = chart.ChartRect();
        for (size_t i = 0; i < axes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "width " << width << " axis " << i);
            const int shift = static_cast<int>(cases[i].pixels);
            EXPECT_EQ(axes[i]->PosAxis(), cases[i].otherSide ? plot.Right - shift : plot.Left + shift);
            // Value and pixel map into each other as on the standard axes.
            EXPECT_EQ(axes[i]->CalcPosValue(10), axes[i]->IStartPos());
            EXPECT_EQ(axes[i]->CalcPosValue(-10), axes[i]->IEndPos());
            EXPECT_NEAR(axes[i]->CalcPosPoint(axes[i]->CalcPosValue(2.5)), 2.5,
                        20.0 / axes[i]->IAxisSize());
        }
    }
    // Back to percent: the same number is a share of the plot width again.
    axes[0]->SetPositionUnits(muPercent);
    const TRect plot = chart.ChartRect();
    EXPECT_EQ(axes[0]->PosAxis(), plot.Left - static_cast<int>(std::lround(plot.Width() * 0.4)));
}
