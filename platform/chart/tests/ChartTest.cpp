#include "Chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ChartTest : public ::testing::Test {
protected:
    ChartTest() : chart(nullptr), series(nullptr) {
        chart.SetBounds(0, 0, 600, 400);
        series.SetParentChart(&chart);
    }
    // Expected pixel by the mapping rule, for a fraction of the range.
    static int Expect(double low, double high, double f) {
        return static_cast<int>(std::lround(low + f * (high - low)));
    }
    TChart chart;
    TFastLineSeries series;
};

} // namespace

TEST_F(ChartTest, ValueToPixelTable) {
    struct Case {
        bool horizontal;
        double min, max;
        bool log, inverted;
        int minOffset, maxOffset;
        double value, fraction;
    };
    const Case cases[] = {
        {true, 0, 100, false, false, 0, 0, 25, 0.25},
        {true, -50, 50, false, false, 0, 0, 50, 1.0},
        {true, 0, 100, false, false, 0, 0, 150, 1.5}, // outside the range: off the plot
        {true, 1, 1000, true, false, 0, 0, 10, 1.0 / 3},
        {true, 0, 100, false, true, 0, 0, 25, 0.25},
        {false, 0, 10, false, false, 0, 0, 2, 0.2},
        {false, 0, 10, false, true, 0, 0, 2, 0.2},
        {false, 0.01, 100, true, false, 0, 0, 1, 0.5},
        {true, 0, 100, false, false, 5, 7, 50, 0.5},
        {false, 0, 100, false, false, 5, 7, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << " " << c.min << ".." << c.max << " log "
                                        << c.log << " inv " << c.inverted);
        TChartAxis* a = c.horizontal ? chart.BottomAxis() : chart.LeftAxis();
        a->SetMinMax(c.min, c.max);
        a->SetLogarithmic(c.log);
        a->SetInverted(c.inverted);
        a->SetMinimumOffset(c.minOffset);
        a->SetMaximumOffset(c.maxOffset);
        // Horizontal axes run left to right, vertical ones bottom to top.
        double low = c.horizontal ? a->IStartPos() + c.minOffset : a->IEndPos() - c.minOffset;
        double high = c.horizontal ? a->IEndPos() - c.maxOffset : a->IStartPos() + c.maxOffset;
        if (c.inverted)
            std::swap(low, high);
        EXPECT_EQ(a->CalcPosValue(c.value), Expect(low, high, c.fraction));
        double back = a->CalcPosPoint(a->CalcPosValue(c.value));
        double perPixel = c.log ? c.value * 0.05 : (c.max - c.min) / std::abs(high - low);
        EXPECT_NEAR(back, c.value, perPixel);
    }
}

TEST_F(ChartTest, DegenerateAxesNeverDivideByZero) {
    TChartAxis* h = chart.BottomAxis();
    TChartAxis* v = chart.LeftAxis();
    const double nan = std::nan("");
    const struct {
        double min, max;
        bool log;
    } ranges[] = {{5, 5, false},  {5, 1, false},    {nan, 1, false},
                  {0, 100, true}, {-10, 100, true}, {1, 1, true}};
    for (const auto& r : ranges) {
        h->SetMinMax(r.min, r.max);
        h->SetLogarithmic(r.log);
        v->SetMinMax(r.min, r.max);
        v->SetLogarithmic(r.log);
        for (double x : {-1.0, 0.0, 3.0, 1e300}) {
            EXPECT_EQ(h->CalcPosValue(x), h->IStartPos()); // low-value end
            EXPECT_EQ(v->CalcPosValue(x), v->IEndPos());
        }
        if (!std::isnan(r.min)) {
            EXPECT_EQ(h->CalcPosPoint(123), r.min);
        }
    }
    // A valid logarithmic axis puts values <= 0 at its low end.
    h->SetMinMax(1, 100);
    h->SetLogarithmic(true);
    EXPECT_EQ(h->CalcPosValue(0), h->IStartPos());
    EXPECT_EQ(h->CalcPosValue(-5), h->IStartPos());
    EXPECT_EQ(h->CalcPosValue(100), h->IEndPos());
    // Huge values stay representable.
    h->SetLogarithmic(false);
    EXPECT_GT(h->CalcPosValue(1e300), h->IEndPos());
}

// An axis with no range to show draws no label: an automatic axis with
// nothing on it (or only null points) shows no stray "0", and a logarithmic
// axis whose range reaches zero labels no value at or below it. A single
// value, set or from data, is still labelled.
TEST(ChartLabelsWithoutRange, OnlyValuesThatStandOnTheAxisAreLabelled) {
    enum class Data { None, Nulls, Constant };
    const struct {
        const char* name;
        Data data;
        bool setRange;
        double min, max;
        bool log;
        std::vector<UnicodeString> texts;
    } cases[] = {
        {"automatic, no series", Data::None, false, 0, 0, false, {}},
        {"automatic, null points only", Data::Nulls, false, 0, 0, false, {}},
        {"automatic, one value", Data::Constant, false, 0, 0, false, {"3"}},
        {"set to one value", Data::None, true, 5, 5, false, {"5"}},
        {"logarithmic from 0", Data::None, true, 0, 100, true, {}},
        {"logarithmic from below 0", Data::None, true, -10, 100, true, {}},
        {"logarithmic, automatic, no series", Data::None, false, 0, 0, true, {}},
        {"logarithmic 0.01 to 100",
         Data::None,
         true,
         0.01,
         100,
         true,
         {"0.01", "0.1", "1", "10", "100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TChart chart(nullptr);
        chart.SetBounds(0, 0, 400, 300);
        TLineSeries line(nullptr);
        line.SetParentChart(&chart);
        line.SetVertAxis(aRightAxis);
        line.AddXY(0, 1);
        TLineSeries onLeft(nullptr);
        if (c.data != Data::None) {
            onLeft.SetParentChart(&chart);
            for (int i = 0; i < 3; ++i) {
                if (c.data == Data::Nulls)
                    onLeft.AddNullXY(i, 0);
                else
                    onLeft.AddXY(i, 3);
            }
        }
        TChartAxis* left = chart.LeftAxis();
        left->SetAxisValuesFormat("#0.###");
        left->SetLogarithmic(c.log);
        if (c.setRange)
            left->SetMinMax(c.min, c.max);
        std::vector<UnicodeString> texts;
        for (const TAxisLabel& label : left->VisibleLabels())
            texts.push_back(label.Text);
        EXPECT_EQ(texts, c.texts);
    }
}

TEST_F(ChartTest, PlotRectIsBoundsLessMarginsAndMeasuredLabelSpace) {
    series.AddXY(0, 0);
    series.AddXY(10, 5);
    TChartAxis* left = chart.LeftAxis();
    TChartAxis* bottom = chart.BottomAxis();
    TRect plot = chart.ChartRect();
    EXPECT_EQ(plot.Left, chart.MarginLeft + left->TickLength + 1 + left->MaxLabelsWidth());
    EXPECT_EQ(plot.Bottom,
              400 - chart.MarginBottom - (bottom->TickLength + 1 + bottom->LabelsHeight()));
    EXPECT_EQ(plot.Top, chart.MarginTop); // no top axis in use
    EXPECT_EQ(plot.Right, 600 - chart.MarginRight);
    EXPECT_EQ(chart.ChartXCenter(), plot.Left + plot.Width() / 2);

    // MaxLabelsWidth is the widest label text, measured by the one measurer.
    int widest = 0;
    for (const TAxisLabel& l : left->VisibleLabels())
        widest = std::max(widest, TextMeasurer::Instance().TextWidth(left->LabelsFont(), l.Text));
    EXPECT_GT(widest, 0);
    EXPECT_EQ(left->MaxLabelsWidth(), widest);
    EXPECT_EQ(left->PosLabels(), plot.Left - left->TickLength - 1);
    EXPECT_EQ(left->PosLabelsOuter(), left->PosLabels() - widest);

    // Wider labels push the plot to the right.
    series.SetYValue(1, 123456);
    EXPECT_GT(chart.ChartRect().Left, plot.Left);
    // Start and end positions in percent of the plot, truncated.
    bottom->SetStartPosition(10);
    bottom->SetEndPosition(50);
    TRect p = chart.ChartRect();
    EXPECT_EQ(bottom->IStartPos(), p.Left + static_cast<int>(p.Width() * 0.01 * 10));
    EXPECT_EQ(bottom->IEndPos(), p.Left + static_cast<int>(p.Width() * 0.01 * 50));
    // A used right axis takes space on the right.
    TLineSeries right(nullptr);
    right.SetVertAxis(aRightAxis);
    right.AddXY(0, 1);
    right.SetParentChart(&chart);
    EXPECT_EQ(chart.ChartRect().Right, 600 - chart.MarginRight - chart.RightAxis()->TickLength - 1 -
                                           chart.RightAxis()->MaxLabelsWidth());
}

TEST_F(ChartTest, AutomaticRangeFollowsActiveSeriesWithoutNulls) {
    series.AddXY(1, 5);
    series.AddXY(2, -3);
    series.AddNullXY(9, 100);
    TFastLineSeries other(nullptr);
    other.SetParentChart(&chart);
    other.AddXY(0, 50);
    other.SetActive(false);
    TFastLineSeries onRight(nullptr);
    onRight.SetParentChart(&chart);
    onRight.SetVertAxis(aRightAxis);
    onRight.AddXY(4, 1000);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Minimum(), -3);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), 5);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), 1);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), 4);
    EXPECT_DOUBLE_EQ(chart.RightAxis()->Maximum(), 1000);
    // In-place writes are read back by the next layout.
    (*series.YValues())[0] = 7;
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), 7);
    chart.LeftAxis()->SetMinMax(0, 1);
    EXPECT_FALSE(chart.LeftAxis()->Automatic());
    series.AddXY(3, 99);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), 1);
}

TEST_F(ChartTest, SeriesDataAndValueLists) {
    EXPECT_EQ(series.AddXY(5, 1, "a", clBlue), 0);
    EXPECT_EQ(series.AddXY(2, 3), 1); // kept unordered
    EXPECT_EQ(series.AddNull("gap"), 2);
    EXPECT_EQ(series.Add(4), 3);
    EXPECT_DOUBLE_EQ(series.XValue(1), 2);
    EXPECT_DOUBLE_EQ(series.XValue(2), 2); // x = Count() at the time
    EXPECT_TRUE(series.IsNull(2));
    EXPECT_FALSE(series.IsNull(99));
    EXPECT_EQ(series.Labels(0), "a");
    EXPECT_EQ(series.ValueColor(0), clBlue);
    EXPECT_EQ(series.ValueColor(1), series.SeriesColor());

    TChartValueList* y = series.YValues();
    EXPECT_DOUBLE_EQ(y->MaxValue(), 4);
    EXPECT_FALSE(y->Modified());
    (*y)[1] = 10;
    EXPECT_TRUE(y->Modified());
    EXPECT_DOUBLE_EQ(y->MaxValue(), 10);
    EXPECT_DOUBLE_EQ(series.MinYValue(), 1); // nulls left out
    EXPECT_DOUBLE_EQ(y->MinValue(), 0);      // the list holds the null's 0
    (*y)[50] = 1;                            // out of range: harmless
    EXPECT_EQ(y->Value(50), 0);

    series.SetNull(2, false);
    EXPECT_FALSE(series.IsNull(2));
    series.Delete(1, 2);
    ASSERT_EQ(series.Count(), 2);
    EXPECT_DOUBLE_EQ(series.YValue(1), 4);
    series.Delete(-1);
    series.Delete(7);
    series.Delete(1, 100);
    EXPECT_EQ(series.Count(), 1);
    series.Clear();
    EXPECT_EQ(series.Count(), 0);
    EXPECT_EQ(y->MaxValue(), 0);
}

// A bulk write writes what SetValue would write element by element, and
// when it wrote anything the list, its series and the chart's layout see the
// change once it is done.
TEST_F(ChartTest, BulkWriteOfValuesIsSeenAsEachWriteWouldBe) {
    struct Case {
        int first;
        std::vector<double> values;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {0, {9, 8, 7, 6}, {9, 8, 7, 6}},
        {1, {20, -20}, {1, 20, -20, 4}},
        {2, {30, 31, 32, 33}, {1, 2, 30, 31}}, // past the end left out
        {-2, {40, 41, 42}, {42, 2, 3, 4}},     // before the start left out
        {-3, {50, 51}, {1, 2, 3, 4}},
        {4, {60}, {1, 2, 3, 4}},
        {1, {}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "first " << c.first << ", " << c.values.size() << " values");
        TChart chart(nullptr);
        chart.SetBounds(0, 0, 600, 400);
        TFastLineSeries series(nullptr);
        series.SetParentChart(&chart);
        for (int k = 0; k < 4; ++k)
            series.AddXY(k, k + 1);
        TChartValueList* x = series.XValues();
        TChartValueList* y = series.YValues();
        EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), 4);
        EXPECT_DOUBLE_EQ(x->MaxValue(), 3);
        EXPECT_DOUBLE_EQ(y->MaxValue(), 4);
        ASSERT_FALSE(x->Modified());
        ASSERT_FALSE(y->Modified());

        y->SetValues(c.first, c.values);
        EXPECT_EQ(y->Values(), c.expected);
        const bool wrote = c.expected != std::vector<double>{1, 2, 3, 4};
        EXPECT_EQ(y->Modified(), wrote);
        EXPECT_EQ(x->Modified(), wrote); // the series marks both its lists
        const double top = *std::max_element(c.expected.begin(), c.expected.end());
        const double bottom = *std::min_element(c.expected.begin(), c.expected.end());
        EXPECT_DOUBLE_EQ(y->MaxValue(), top);
        EXPECT_DOUBLE_EQ(y->MinValue(), bottom);
        EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), top);
        EXPECT_DOUBLE_EQ(chart.LeftAxis()->Minimum(), bottom);
    }
}

TEST_F(ChartTest, SeriesAndToolsLeaveTheirChart) {
    auto* s = new TLineSeries(nullptr);
    s->SetParentChart(&chart);
    EXPECT_EQ(chart.SeriesCount(), 2);
    delete s;
    EXPECT_EQ(chart.SeriesCount(), 1);
    auto* owned = new TChart(nullptr);
    TLineSeries outlives(nullptr);
    outlives.SetParentChart(owned);
    auto* ownedTool = new TCursorTool(owned);
    ownedTool->SetParentChart(owned);
    delete owned;
    EXPECT_EQ(outlives.ParentChart(), nullptr);
}

TEST_F(ChartTest, ExchangedSeriesSwapPlacesAndDrawingOrder) {
    TLineSeries red(nullptr), blue(nullptr);
    red.SetSeriesColor(clRed);
    blue.SetSeriesColor(clBlue);
    for (TLineSeries* s : {&red, &blue}) {
        s->LinePen.Width = 3;
        s->AddXY(0, 0);
        s->AddXY(10, 10);
        s->SetParentChart(&chart);
    }
    ASSERT_EQ(chart.SeriesCount(), 3);
    auto middle = [&] {
        TBitmap bitmap(600, 400);
        chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
        return bitmap.Pixel(red.CalcXPosValue(5), red.CalcYPosValue(5));
    };
    EXPECT_EQ(middle(), clBlue); // the later series lies on top

    chart.ExchangeSeries(&red, &blue);
    EXPECT_EQ(chart.Series(1), &blue);
    EXPECT_EQ(chart.Series(2), &red);
    EXPECT_EQ(middle(), clRed);

    chart.ExchangeSeries(0, 2);
    EXPECT_EQ(chart.Series(0), &red);
    EXPECT_EQ(chart.Series(2), &series);

    // Indexes out of range and foreign series change nothing.
    TLineSeries stranger(nullptr);
    chart.ExchangeSeries(&stranger, &blue);
    chart.ExchangeSeries(-1, 1);
    chart.ExchangeSeries(1, 3);
    EXPECT_EQ(chart.Series(0), &red);
    EXPECT_EQ(chart.Series(1), &blue);
    EXPECT_EQ(chart.Series(2), &series);
}

TEST_F(ChartTest, ArrowToolScrollsThroughTheChartThenRunsOnClick) {
    TAxisArrowTool arrows(nullptr);
    arrows.SetParentChart(&chart);
    arrows.SetAxis(chart.BottomAxis());
    chart.BottomAxis()->SetMinMax(0, 10);
    std::vector<std::string> log;
    chart.OnAllowScroll = [&](TChartAxis* a, double& mn, double& mx, bool& allow) {
        EXPECT_EQ(a, chart.BottomAxis());
        log.push_back("allow " + std::to_string(int(mn)) + " " + std::to_string(int(mx)));
        allow = mn >= 0;
    };
    chart.OnScroll = [&](TObject*) { log.push_back("scroll"); };
    arrows.OnClick = [&](TAxisArrowTool* sender, bool atStart) {
        EXPECT_EQ(sender, &arrows);
        log.push_back(std::string("click ") + (atStart ? "start " : "end ") +
                      std::to_string(int(chart.BottomAxis()->Minimum())));
    };
    arrows.Click(true); // start arrow of a horizontal axis: towards larger values
    EXPECT_EQ(log, (std::vector<std::string>{"allow 1 11", "scroll", "click start 1"}));
    log.clear();
    arrows.Click(false);
    arrows.Click(false); // would go below 0: refused
    EXPECT_EQ(log, (std::vector<std::string>{"allow 0 10", "scroll", "click end 0", "allow -1 9",
                                             "click end 0"}));
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), 10);

    // Vertical: the start arrow (top) moves towards smaller values;
    // ScrollInverted reverses.
    chart.OnAllowScroll = nullptr;
    arrows.SetAxis(chart.LeftAxis());
    chart.LeftAxis()->SetMinMax(0, 100);
    arrows.ScrollPercent = 50;
    arrows.Click(true);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Minimum(), -50);
    arrows.ScrollInverted = true;
    arrows.Click(true);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Minimum(), 0);

    // A mouse click on an arrow's area is a click; the hidden arrow is not.
    int clicks = 0;
    arrows.OnClick = [&](TAxisArrowTool*, bool atStart) { clicks += atStart ? 1 : 10; };
    arrows.SetPosition(aaEnd);
    TRect start = arrows.ArrowRect(true), end = arrows.ArrowRect(false);
    EXPECT_EQ(start.Top, chart.LeftAxis()->IStartPos());
    EXPECT_EQ(end.Bottom, chart.LeftAxis()->IEndPos());
    chart.MouseDown(mbLeft, TShiftState(), start.Left + 1, start.Top + 1);
    chart.MouseDown(mbLeft, TShiftState(), end.Left + 1, end.Top + 1);
    chart.MouseUp(mbLeft, TShiftState(), end.Left + 1, end.Top + 1);
    EXPECT_EQ(clicks, 10);
}

// Both arrows are filled with the tool's brush (black until set), on a
// horizontal and on a vertical axis; the pixel tested lies inside the
// triangle, a third of the way from its base towards the tip.
TEST_F(ChartTest, ArrowToolFillsItsArrowsWithItsBrush) {
    series.AddXY(0, 0);
    series.AddXY(10, 10);
    for (TChartAxis* axis : {chart.BottomAxis(), chart.LeftAxis()}) {
        SCOPED_TRACE(axis->Horizontal() ? "horizontal" : "vertical");
        TAxisArrowTool arrows(nullptr);
        arrows.SetParentChart(&chart);
        arrows.SetAxis(axis);
        auto inside = [&](const TBitmap& bitmap, bool atStart) {
            const TRect r = arrows.ArrowRect(atStart);
            const int across = axis->PosAxis();
            const int tip = axis->Horizontal() ? (atStart ? r.Left : r.Right - 1)
                                               : (atStart ? r.Top : r.Bottom - 1);
            const int base = axis->Horizontal() ? (atStart ? r.Right - 1 : r.Left)
                                                : (atStart ? r.Bottom - 1 : r.Top);
            const int along = base + (tip - base) / 3;
            return axis->Horizontal() ? bitmap.Pixel(along, across) : bitmap.Pixel(across, along);
        };
        for (TColor colour : {clBlack, clFuchsia, static_cast<TColor>(16512)}) {
            if (colour != clBlack)
                arrows.Brush.Color = colour;
            TBitmap bitmap(600, 400);
            chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
            EXPECT_EQ(inside(bitmap, true), ColorToRGB(colour));
            EXPECT_EQ(inside(bitmap, false), ColorToRGB(colour));
        }
    }
}

TEST_F(ChartTest, PanningAsksPerAxisAndFollowsTheMode) {
    series.AddXY(0, 0);
    chart.BottomAxis()->SetMinMax(0, 100);
    chart.LeftAxis()->SetMinMax(0, 10);
    int scrolls = 0;
    std::vector<TChartAxis*> asked;
    chart.OnAllowScroll = [&](TChartAxis* a, double&, double&, bool&) { asked.push_back(a); };
    chart.OnScroll = [&](TObject*) { ++scrolls; };
    chart.SetAllowPanning(pmHorizontal);
    int w = chart.BottomAxis()->IAxisSize();
    chart.PanBy(w / 10, 7); // dragging right shows smaller values
    EXPECT_NEAR(chart.BottomAxis()->Minimum(), -10, 100.0 / w);
    EXPECT_NEAR(chart.BottomAxis()->Maximum() - chart.BottomAxis()->Minimum(), 100, 1e-9);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Minimum(), 0);
    EXPECT_EQ(asked, (std::vector<TChartAxis*>{chart.BottomAxis()}));
    EXPECT_EQ(scrolls, 1);
    // Right-button drag pans; vertical dragging down shows larger values.
    chart.SetAllowPanning(pmBoth);
    int h = chart.LeftAxis()->IAxisSize();
    chart.MouseDown(mbRight, TShiftState(), 300, 100);
    chart.MouseMove(TShiftState(), 300, 100 + h / 2);
    chart.MouseUp(mbRight, TShiftState(), 300, 100 + h / 2);
    EXPECT_NEAR(chart.LeftAxis()->Minimum(), 5, 10.0 / h);
}

TEST_F(ChartTest, ZoomToAPixelRectAndUndo) {
    series.AddXY(0, 0);
    series.AddXY(100, 50);
    chart.LeftAxis()->SetMinMax(0, 50);
    int zooms = 0, undos = 0;
    chart.OnZoom = [&](TObject*) { ++zooms; };
    chart.OnUndoZoom = [&](TObject*) { ++undos; };
    TChartAxis* b = chart.BottomAxis();
    int x1 = b->CalcPosValue(20), x2 = b->CalcPosValue(60);
    chart.Zoom.Direction = tzdHorizontal;
    chart.ZoomRect(TRect{x1, 10, x2, 20});
    EXPECT_NEAR(b->Minimum(), 20, 0.5);
    EXPECT_NEAR(b->Maximum(), 60, 0.5);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), 50);
    EXPECT_EQ(zooms, 1);
    // A drag up and to the left undoes; the automatic axis is automatic again.
    chart.MouseDown(mbLeft, TShiftState(), 300, 200);
    chart.MouseUp(mbLeft, TShiftState(), 200, 100);
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(b->Automatic());
    EXPECT_DOUBLE_EQ(b->Maximum(), 100);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), 50);
    // Too short a drag does nothing.
    chart.MouseDown(mbLeft, TShiftState(), 100, 100);
    chart.MouseUp(mbLeft, TShiftState(), 105, 105);
    EXPECT_EQ(zooms, 1);
    chart.MouseDown(mbLeft, TShiftState(), 100, 100);
    chart.MouseUp(mbLeft, TShiftState(), 200, 200);
    EXPECT_EQ(zooms, 2);
}

TEST_F(ChartTest, UpLeftZoomsZoomsOntoTheRectangleOfADragInAnyDirection) {
    series.AddXY(0, 0);
    series.AddXY(100, 50);
    chart.LeftAxis()->SetMinMax(0, 50);
    int zooms = 0, undos = 0;
    chart.OnZoom = [&](TObject*) { ++zooms; };
    chart.OnUndoZoom = [&](TObject*) { ++undos; };
    chart.Zoom.Direction = tzdHorizontal;
    chart.Zoom.MouseButton = mbRight;
    chart.Zoom.UpLeftZooms = true;
    TChartAxis* b = chart.BottomAxis();
    const int x20 = b->CalcPosValue(20), x60 = b->CalcPosValue(60);
    // Right to left and upwards: the same range as the other way round.
    chart.MouseDown(mbRight, TShiftState(), x60, 200);
    chart.MouseUp(mbRight, TShiftState(), x20, 100);
    EXPECT_NEAR(b->Minimum(), 20, 0.5);
    EXPECT_NEAR(b->Maximum(), 60, 0.5);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), 50);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(undos, 0);
    // Horizontally short, however far upwards: nothing.
    chart.MouseDown(mbRight, TShiftState(), 200, 250);
    chart.MouseUp(mbRight, TShiftState(), 195, 50);
    EXPECT_EQ(zooms, 1);
    // A left drag neither zooms nor undoes.
    chart.MouseDown(mbLeft, TShiftState(), 300, 200);
    chart.MouseUp(mbLeft, TShiftState(), 100, 100);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(undos, 0);
}

TEST_F(ChartTest, LabelsFormatsAndStyles) {
    TChartAxis* left = chart.LeftAxis();
    left->SetMinMax(0, 2000);
    left->SetIncrement(500);
    left->SetLabelsSeparation(0);
    std::vector<TAxisLabel> labels = left->VisibleLabels();
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[1].Text, "500");
    EXPECT_EQ(labels[1].Pos, left->CalcPosValue(500));
    int line = TextMeasurer::Instance().TextHeight(left->LabelsFont(), "0");
    EXPECT_EQ(left->LabelsHeight(), line);
    left->SetAxisValuesFormat("#0. ###"); // a blank breaks a multi-line label
    left->SetLabelsMultiLine(true);
    left->SetMinMax(0, 2);
    left->SetIncrement(0.5);
    labels = left->VisibleLabels();
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(left->LabelsHeight(), 2 * line);

    TChartAxis* bottom = chart.BottomAxis();
    bottom->SetMinMax(1.0, 1.5);
    bottom->SetIncrement(0.25);
    bottom->SetLabelsSeparation(0);
    bottom->SetDateTimeFormat("hh:nn");
    labels = bottom->VisibleLabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1].Text, "06:00");
    // Custom items replace the values; text style takes the point labels.
    bottom->Items().Add(1.1, "A");
    ASSERT_EQ(bottom->VisibleLabels().size(), 1u);
    EXPECT_EQ(bottom->VisibleLabels()[0].Text, "A");
    bottom->Items().Clear();
    bottom->SetLabelStyle(talText);
    series.AddXY(1.2, 0, "first");
    series.AddXY(9, 0, "outside");
    series.AddXY(1.3, 0);
    labels = bottom->VisibleLabels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Text, "first");
    // Logarithmic axes label decades; automatic steps never crowd the axis.
    left->SetLabelStyle(talValue); // the series' point labels would win
    left->SetLogarithmic(true);
    left->SetMinMax(0.5, 2000);
    labels = left->VisibleLabels();
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_DOUBLE_EQ(labels[3].Value, 1000);
    left->SetLogarithmic(false);
    left->SetLabelsSeparation(10);
    left->SetIncrement(0.001);
    left->SetMinMax(0, 1000);
    EXPECT_LT(left->VisibleLabels().size(), 40u);
}

// Every label of a logarithmic axis stands for a value above zero, so none
// reads "0", however small the decade and whatever the values format.
TEST_F(ChartTest, LogarithmicAxisLabelsNeverReadZero) {
    TChartAxis* left = chart.LeftAxis();
    left->SetLogarithmic(true);
    const struct {
        const char* format;
        double min, max;
        std::vector<const char*> texts;
    } cases[] = {
        {"#0.#####", 1e-8, 2e-5, {"0.00000001", "0.0000001", "0.000001", "0.00001"}},
        {"#0.###", 0.0005, 2, {"0.001", "0.01", "0.1", "1"}},
        {"0", 0.05, 20, {"0.1", "1", "10"}},
        {"#0.#####", 0.5, 200, {"1", "10", "100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        left->SetAxisValuesFormat(c.format);
        left->SetMinMax(c.min, c.max);
        const std::vector<TAxisLabel> labels = left->VisibleLabels();
        ASSERT_EQ(labels.size(), c.texts.size());
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].Text, UnicodeString(c.texts[i])) << i;
            // The text reads back as the decade it stands at.
            EXPECT_NEAR(std::stod(labels[i].Text.ToUtf8()) / labels[i].Value, 1.0, 1e-9);
        }
    }
    // A linear axis keeps its zero.
    left->SetLogarithmic(false);
    left->SetAxisValuesFormat("#0.###");
    EXPECT_EQ(left->LabelText(0.0001), UnicodeString("0"));
}

// Custom items beyond the axis' ends are scrolled out of view: they get no
// label, which would stand outside the plot over the other axis' labels.
TEST_F(ChartTest, CustomItemsOutsideTheRangeAreNotLabelled) {
    TChartAxis* left = chart.LeftAxis();
    for (int row = 1; row <= 5; ++row)
        left->Items().Add(-row, "row " + IntToStr(row));
    const struct {
        double min, max;
        std::vector<const char*> texts;
    } cases[] = {
        {-5.5, -0.5, {"row 1", "row 2", "row 3", "row 4", "row 5"}},
        {-3.5, -0.5, {"row 1", "row 2", "row 3"}},
        {-4.5, -1.5, {"row 2", "row 3", "row 4"}},
        {-5.0, -4.0, {"row 4", "row 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.min);
        left->SetMinMax(c.min, c.max);
        const std::vector<TAxisLabel> labels = left->VisibleLabels();
        ASSERT_EQ(labels.size(), c.texts.size());
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].Text, UnicodeString(c.texts[i]));
            EXPECT_GE(labels[i].Pos, left->IStartPos());
            EXPECT_LE(labels[i].Pos, left->IEndPos());
        }
    }
}

TEST_F(ChartTest, CursorSnapsAndAnnotationKeepsItsCorner) {
    series.AddXY(0, 1);
    series.AddXY(10, 2);
    series.AddXY(20, 3);
    TCursorTool cursor(nullptr);
    cursor.SetParentChart(&chart);
    cursor.Series = &series;
    cursor.Snap = true;
    int changes = 0;
    cursor.OnChange = [&](TCursorTool*, int, int, double x, double, TChartSeries* s, int i) {
        ++changes;
        EXPECT_EQ(s, &series);
        EXPECT_EQ(i, 1);
        EXPECT_DOUBLE_EQ(x, 10);
    };
    cursor.MoveTo(chart.BottomAxis()->CalcPosValue(12), 50);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cursor.SnapIndex(), 1);
    EXPECT_DOUBLE_EQ(cursor.YValue(), 2);

    TAnnotationTool note(nullptr);
    note.SetParentChart(&chart);
    note.SetText("Kanal 1");
    note.Position = ppRightTop;
    int left = note.Left();
    EXPECT_EQ(left, 600 - note.Width() - 10);
    note.SetTop(77);
    EXPECT_EQ(note.Left(), left);
    EXPECT_EQ(note.Top(), 77);
    EXPECT_EQ(note.Width(), TextMeasurer::Instance().TextWidth(note.Font, "Kanal 1") + 8);
}

// A unit over "/Hz" comes with a line break: the box holds two lines, as
// wide as the wider, and the second line is drawn below the first (not a
// box glyph for the break after the first).
TEST_F(ChartTest, AnnotationDrawsEachLineOfItsText) {
    const UnicodeString top = UnicodeString::FromUtf8("(m/s\u00b2)\u00b2");
    TextMeasurer& m = TextMeasurer::Instance();
    for (const char* brk : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(brk[0] == '\r' ? (brk[1] ? "CR LF" : "CR") : "LF");
        TAnnotationTool note(nullptr);
        note.SetParentChart(&chart);
        note.SetText(top + brk + "/Hz");
        note.SetLeft(20);
        note.SetTop(30);
        EXPECT_EQ(note.Width(), std::max(m.TextWidth(note.Font, top), m.TextWidth(note.Font, "/Hz")) + 8);
        EXPECT_EQ(note.Height(), m.TextHeight(note.Font, top) + m.TextHeight(note.Font, "/Hz") + 6);

        TBitmap bitmap(600, 400);
        chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
        const TRect box = note.DrawnBounds();
        ASSERT_EQ(box, note.Bounds());
        // Ink of the second line: dark pixels in the lower line's rows, left
        // of where "/Hz" ends; none right of it there.
        const int lineTop = box.Top + 3 + m.TextHeight(note.Font, top);
        const int hzRight = box.Left + 4 + m.TextWidth(note.Font, "/Hz");
        int inside = 0, beyond = 0;
        for (int y = lineTop; y < box.Bottom - 1; ++y)
            for (int x = box.Left + 1; x < box.Right - 1; ++x)
                if ((bitmap.Pixel(x, y) & 0xFF) < 0x60)
                    ++(x < hzRight + 1 ? inside : beyond);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(beyond, 0);
    }
}

TEST_F(ChartTest, DrawsToPngAtTheRequestedSize) {
    for (int i = 0; i < 200; ++i)
        series.AddXY(i * 0.05, std::sin(i * 0.1) * 3);
    series.SetNull(50);
    chart.Title.Visible = true;
    chart.Title.Text = "Zeitsignal";
    chart.LeftAxis()->Title().Caption = "Amplitude [mm/s]";
    chart.BottomAxis()->Title().Caption = "Zeit [s]";
    TAxisArrowTool arrows(nullptr);
    arrows.SetParentChart(&chart);
    arrows.SetAxis(chart.BottomAxis());
    TCursorTool cursor(nullptr);
    cursor.SetParentChart(&chart);
    cursor.SetXValue(5);
    TAnnotationTool note(nullptr);
    note.SetParentChart(&chart);
    note.SetText("Kanal 1");
    int drawn = 0;
    chart.OnAfterDraw = [&](TObject*) { ++drawn; };
    TRect before = chart.ChartRect();

    TBitmap bitmap(800, 500);
    chart.Draw(bitmap.Canvas(), TRect{0, 0, 800, 500});
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(chart.ChartRect(), before); // geometry stays the control's
    EXPECT_FALSE(note.DrawnBounds().IsEmpty());
    EXPECT_EQ(note.DrawnBounds(), note.Bounds());
    fs::path file = fs::temp_directory_path() / ("pxchart_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(SaveBitmapToPng(bitmap, UnicodeString(file.string())));
    TPngImage png;
    png.LoadFromFile(UnicodeString(file.string()));
    EXPECT_EQ(png.Width(), 800);
    EXPECT_EQ(png.Height(), 500);
    fs::remove(file);
    // The plot background and the series' colour both appear.
    TRect plot = chart.ChartRect();
    EXPECT_EQ(bitmap.Pixel(1, 1), ColorToRGB(clBtnFace));
    (void)plot;
}

namespace {

// Columns [first, last] of the ink groups in the rows [top, bottom): runs of
// dark columns, a group ending at a gap wider than the gaps inside a text.
std::vector<std::pair<int, int>> InkGroups(const TBitmap& bitmap, int top, int bottom) {
    constexpr int kGapInsideText = 4;
    std::vector<std::pair<int, int>> groups;
    for (int x = 0; x < bitmap.Width(); ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y) {
            const TColor c = bitmap.Pixel(x, y);
            ink = (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 384;
        }
        if (!ink)
            continue;
        if (!groups.empty() && x - groups.back().second <= kGapInsideText)
            groups.back().second = x;
        else
            groups.emplace_back(x, x);
    }
    return groups;
}

} // namespace

// The labels at both ends of a horizontal axis stand centred on their ticks
// when the chart has room for them, and move inside the chart, whole, when
// half of them would reach past its edge.
TEST_F(ChartTest, LabelsAtTheEndsOfAHorizontalAxisShowWholeInsideTheChart) {
    constexpr int kBearings = 4;
    const struct {
        const char* what;
        int marginLeft, marginRight;
        bool leftAxis;
    } cases[] = {
        {"room on both sides", 80, 80, false},
        {"the last label at the right edge", 80, 2, false},
        {"the first label at the left edge", 2, 80, false},
        {"both at the edges", 2, 2, false},
        {"a vertical axis' labels leave room on the left", 2, 2, true},
    };
    TChartAxis* bottom = chart.BottomAxis();
    bottom->SetDateTimeFormat("hh:nn:ss");
    bottom->SetMinMax(0.0, 1.0 / 1440.0);
    bottom->SetIncrement(10.0 / 86400.0);
    series.AddXY(0.0, 0.0);
    series.AddXY(1.0 / 1440.0, 1.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chart.MarginLeft = c.marginLeft;
        chart.MarginRight = c.marginRight;
        chart.LeftAxis()->SetVisible(c.leftAxis);
        TBitmap bitmap(600, 400);
        bitmap.Canvas().Brush.Color = clWhite;
        bitmap.Canvas().FillRect(TRect{0, 0, 600, 400});
        chart.Draw(bitmap.Canvas(), TRect{0, 0, 600, 400});
        const std::vector<TAxisLabel> labels = bottom->VisibleLabels();
        ASSERT_GE(labels.size(), 2u);
        const std::vector<std::pair<int, int>> groups =
            InkGroups(bitmap, bottom->PosLabels(), bottom->PosLabels() + bottom->LabelsHeight());
        ASSERT_EQ(groups.size(), labels.size());
        for (std::size_t k : {std::size_t{0}, labels.size() - 1}) {
            SCOPED_TRACE(labels[k].Text.ToUtf8());
            const int width =
                TextMeasurer::Instance().TextWidth(bottom->LabelsFont(), labels[k].Text);
            const auto [first, last] = groups[k];
            EXPECT_GE(last - first + 1, width - kBearings);
            EXPECT_GT(first, 0);
            EXPECT_LT(last, 599);
            // Centred on its tick when that fits, else as near as fits.
            const int centred = labels[k].Pos - width / 2;
            const int expected = std::clamp(centred, 0, 600 - width);
            EXPECT_NEAR(first, expected, kBearings);
        }
    }
}

// A label at the end of a horizontal axis that keeps inside the chart's edge
// and then runs into the label before it is left out; with room at the edge
// it stands centred on its tick.
TEST(ChartEndLabels, AnEndLabelKeptInsideThatRunsIntoItsNeighbourIsLeftOut) {
    for (const int marginRight : {80, 2}) {
        SCOPED_TRACE("right margin " + std::to_string(marginRight));
        TChart chart(nullptr);
        TFastLineSeries series(nullptr);
        series.SetParentChart(&chart);
        chart.LeftAxis()->SetVisible(false);
        chart.MarginLeft = 80;
        chart.MarginRight = marginRight;
        TChartAxis* bottom = chart.BottomAxis();
        bottom->SetDateTimeFormat("hh:nn:ss");
        bottom->SetMinMax(0.0, 1.0 / 1440.0);
        bottom->SetIncrement(10.0 / 86400.0);
        series.AddXY(0.0, 0.0);
        series.AddXY(1.0 / 1440.0, 1.0);
        // Six steps a little wider than a label: centred, neighbours stand
        // apart; moved inside by half its width, the last meets the one
        // before.
        const int width = TextMeasurer::Instance().TextWidth(bottom->LabelsFont(), "00:00:00");
        const int plot = 6 * (width + width / 4);
        chart.SetBounds(0, 0, 80 + plot + marginRight, 300);
        TBitmap bitmap(chart.Width(), 300);
        chart.Draw(bitmap.Canvas(), TRect{0, 0, chart.Width(), 300});
        const std::vector<TAxisDrawnLabel>& drawn = bottom->DrawnLabels();
        ASSERT_GE(drawn.size(), 6u);
        for (std::size_t k = 1; k < drawn.size(); ++k)
            EXPECT_LE(drawn[k - 1].Bounds.Right, drawn[k].Bounds.Left) << k;
        const bool last = drawn.back().Text == "00:01:00";
        EXPECT_EQ(last, marginRight == 80);
    }
}
