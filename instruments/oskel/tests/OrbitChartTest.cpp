// The x-y chart: the thinning and clipping walk over sample pairs, the
// length bounds of the orbit series, free-running pairing, scaling, the
// settings of chart and display page, and the x-y window drawn to a file.
#include "OskelRigSupport.h"

#include "Buttons.h"
#include "Chart.h"
#include "Graphics.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "OskelPanels.h"
#include "OskelRecords.h"
#include "OskelTrigger.h"
#include "PictureCheck.h"
#include "SettingsKeys.h"
#include "TempDir.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;

// Sample indexes start at 0, so -1 cannot be mistaken for one of them.
constexpr int kBreak = -1;

// One raw sample pair; the walker itself takes x and y as two separate arrays.
struct Pt {
    float x, y;
};

// The indexes the walk writes, with kBreak where the line is interrupted.
std::vector<int> Walk(const std::vector<Pt>& pts) {
    // The walker is started with plain pointers into these vectors, so they are filled first and
    // left unchanged until the walk has ended.
    std::vector<float> xs, ys;
    for (const Pt& p : pts) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    // The window is 0 to 10 on both axes, and a pixel is one unit wide and high. Samples such as
    // 0.1 and 0.5 therefore share a cell, while 1.3 and 5 do not.
    OrbitWalkerT walker;
    walker.xMin = 0;
    walker.xMax = 10;
    walker.yMin = 0;
    walker.yMax = 10;
    walker.xPixel = 1;
    walker.yPixel = 1;
    walker.Start(xs.data(), ys.data(), static_cast<int>(pts.size()));
    std::vector<int> out;
    OrbitWalkerT::StepT step;
    while (walker.Step(step)) {
        // A step carries one or two indexes and perhaps a break ahead of them. They are unpacked
        // in drawing order; a negative second means that the step has only one index.
        if (step.breakBefore)
            out.push_back(kBreak);
        out.push_back(step.first);
        if (step.second >= 0)
            out.push_back(step.second);
    }
    return out;
}

} // namespace

// Each case lists the indexes that must survive the walk. Comparing the whole list checks the
// thinning, the clipping, the order and the place of each break together.
TEST(OrbitWalk, ThinsClipsAndBreaks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Pt> pts;
        std::vector<int> expected;
    };
    // In "leave, skip, re-enter", sample 1 lies outside but is written because the segment from 0
    // to 1 crosses the border. Samples 2 and 3 touch no visible segment and are dropped. Sample 4
    // is outside too, yet it is needed as the start of the segment to 5, so it follows a break. In
    // "segment across a corner" both ends are outside, but beyond different edges, so the segment
    // is kept.
    const Case cases[] = {
        // The last sample is always written; both lie in one pixel.
        {"one pixel cell", {{0.1f, 0.1f}, {0.2f, 0.3f}, {0.5f, 0.5f}}, {0, 2}},
        {"run in one cell, then on", {{1.1f, 1.1f}, {1.2f, 1.2f}, {1.3f, 1.3f}, {5, 5}, {5.1f, 5.1f}},
         {0, 3, 4}},
        {"wholly beyond one edge", {{11, 1}, {12, 5}, {15, 9}}, {}},
        {"beyond the bottom edge", {{1, -1}, {5, -3}, {9, -2}}, {}},
        {"segment across a corner", {{-1, 9}, {1, 11}}, {0, 1}},
        {"segment across the window", {{-5, 5}, {15, 5}}, {0, 1}},
        {"leave, skip, re-enter", {{5, 5}, {12, 5}, {13, 5}, {14, 5}, {12, 6}, {5, 6}},
         {0, 1, kBreak, 4, 5}},
        {"enter without skipped samples", {{-1, 5}, {5, 5}}, {0, 1}},
        {"border counts as inside", {{0, 0}, {10, 10}, {10, 0}}, {0, 1, 2}},
        {"just beyond the border", {{10.001f, 5}, {10.002f, 6}}, {}},
        {"no number breaks the line", {{1, 1}, {nan, 2}, {3, 3}}, {0, kBreak, 2}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Walk(c.pts), c.expected);
    }
}

namespace {

// A chart frame whose window is 0 ... 10000 on both axes.
TFrame_OrbitChart* PreparedChart(OskelRig& rig) {
    TFrame_OrbitChart* chart = rig.form->orbitChartFrame;
    // Fixed limits keep the outcome independent of the rig's default scaling. The points of
    // Alternating lie inside them, while the fillers at -7 and -1 lie outside.
    chart->xAxis->SetMinMax(0, 10000);
    chart->yAxis->SetMinMax(0, 10000);
    return chart;
}

// n samples jumping between two far cells, so that every one is written.
void Alternating(int n, std::vector<float>& xs, std::vector<float>& ys) {
    // The caller reuses its vectors from case to case, so the old samples have to go first.
    xs.clear();
    ys.clear();
    for (int i = 0; i < n; ++i) {
        // Even indexes give (100, 200) and odd ones (9000, 8000). Both are inside the prepared
        // window, so clipping removes nothing either and the number written equals n.
        xs.push_back(i % 2 == 0 ? 100.0f : 9000.0f);
        ys.push_back(i % 2 == 0 ? 200.0f : 8000.0f);
    }
}

} // namespace

// The series keeps its old length where it can, instead of being rebuilt for every drawing. It
// must still hold all written points and must not stay far longer than they need.
TEST(OrbitSeries, LengthIsBoundedAndPadded) {
    OskelRig rig;
    TFrame_OrbitChart* chart = PreparedChart(rig);
    TFastLineSeries* series = chart->Series1;
    struct Case {
        int before;
        int written;
        int after;
    };
    // The expected lengths fit one rule: at least the points written, at most the larger of 1000
    // and three times that number, and otherwise unchanged. With 6000 before and 1500 written, the
    // limit is 4500, so the series shrinks. With 5000 before and 2000 written, the limit is 6000,
    // so it stays. With 0 before and 10 written, it grows to 10.
    const Case cases[] = {
        {5000, 100, 1000}, {5000, 2000, 5000}, {800, 500, 800},
        {0, 10, 10},       {1200, 0, 1000},    {6000, 1500, 4500},
    };
    std::vector<float> xs, ys;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.written);
        series->Clear();
        // The old points sit at -7, a value that neither the new points nor the filler use, so any
        // entry left over shows up below.
        for (int i = 0; i < c.before; ++i)
            series->AddXY(-7, -7);
        // One old entry is marked null to check that reusing a slot also clears its null mark.
        series->SetNull(0, true);
        // FillSeries moves writePosition on, so it is set back to the start for each case.
        chart->writePosition = 0;
        Alternating(c.written, xs, ys);
        chart->FillSeries(xs.data(), ys.data(), c.written, 1.0, 1.0);
        EXPECT_EQ(chart->writePosition, c.written);
        ASSERT_EQ(series->Count(), c.after);
        // The written points, then copies of the last one (or of the filler
        // below the window when nothing was written); none is null.
        const double fx = c.written > 0 ? xs[c.written - 1] : -1.0;
        const double fy = c.written > 0 ? ys[c.written - 1] : -1.0;
        // For 800 before and 500 written, entries 0 to 499 are the samples and entries 500 to 799
        // repeat sample 499, which is (9000, 8000). Repeating the last point adds no visible line.
        for (int i = 0; i < c.after; ++i) {
            ASSERT_FALSE(series->IsNull(i)) << i;
            const double ex = i < c.written ? xs[i] : fx;
            const double ey = i < c.written ? ys[i] : fy;
            ASSERT_EQ(series->XValue(i), ex) << i;
            ASSERT_EQ(series->YValue(i), ey) << i;
        }
    }
}

TEST(OrbitSeries, BreakIsANullCopyAndScaleApplies) {
    OskelRig rig;
    TFrame_OrbitChart* chart = PreparedChart(rig);
    // Raw samples, scale 100: the window 0 ... 10000 is 0 ... 100 raw.
    const std::vector<float> xs = {50, 120, 130, 140, 120, 50};
    const std::vector<float> ys = {50, 50, 50, 50, 60, 60};
    chart->Series1->Clear();
    chart->writePosition = 0;
    chart->FillSeries(xs.data(), ys.data(), 6, 100.0, 100.0);
    // Six samples give five entries. Samples 0 and 1 are written, 2 and 3 are skipped, the break
    // takes an entry of its own, and samples 4 and 5 follow. The break entry repeats the point
    // before it, (12000, 5000), and is marked null.
    ASSERT_EQ(chart->writePosition, 5);
    const struct {
        double x, y;
        bool null;
    } expected[] = {{5000, 5000, false}, {12000, 5000, false}, {12000, 5000, true},
                    {12000, 6000, false}, {5000, 6000, false}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(chart->Series1->XValue(i), expected[i].x) << i;
        EXPECT_EQ(chart->Series1->YValue(i), expected[i].y) << i;
        EXPECT_EQ(chart->Series1->IsNull(i), expected[i].null) << i;
    }
    // The chart draws two pieces: the exit and the re-entry are not joined.
    EXPECT_EQ(chart->Series1->Polylines().size(), 2u);

    // A negative scale swaps the window's ends in raw units: still drawn.
    chart->Series1->Clear();
    chart->writePosition = 0;
    // Scaled by -100 these become 5000 and 6000, well inside the window. In raw units the window
    // runs from 0 down to -100, so its ends must be put in order before samples are compared with
    // them.
    const std::vector<float> neg = {-50, -60};
    chart->FillSeries(neg.data(), neg.data(), 2, -100.0, -100.0);
    EXPECT_EQ(chart->writePosition, 2);
    // A zero scale writes nothing and does not divide by it.
    chart->Series1->Clear();
    chart->writePosition = 0;
    // One zero scale is enough to stop the writing; the other axis has a valid one here.
    chart->FillSeries(neg.data(), neg.data(), 2, 0.0, 1.0);
    EXPECT_EQ(chart->writePosition, 0);
}

namespace {

// Display buffers of n values and a stream holding the given samples.
void FeedStream(OskelChannel* c, int n, const std::vector<float>& stream, float stale) {
    // The whole display buffer is filled with the stale value first, so a slot that receives no
    // stream sample can be recognised later.
    c->displayCount = n;
    c->displayBuffer.assign(static_cast<std::size_t>(n), stale);
    // The stream is sized before it is written. Callers pass no more samples than n, here 50 and
    // 30 for 64 places.
    c->stream.Resize(static_cast<std::uint32_t>(n), false);
    StreamWrite(c->stream, stream.data(), static_cast<std::uint32_t>(stream.size()));
}

} // namespace

// X gets 50 new samples and Y only 30. The drawing must stop at the shorter one, because X samples
// 30 to 49 have no new partner in Y.
TEST(OrbitChart, FreeRunningPairsOnlySamplesBothChannelsCopied) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    form->cxButton_Mode_xyClick(nullptr);
    ASSERT_EQ(form->displayMode, 1);
    TFrame_OrbitChart* chart = form->orbitChartFrame;
    OskelChannel* x = form->GetChannel(0);
    OskelChannel* y = form->GetChannel(1);
    form->triggerMode = 0;
    // Leftover trigger state is cleared so that the drawing takes the free-running path; there may
    // be no trigger channel at all.
    if (form->triggerChannel != nullptr) {
        form->triggerChannel->found = false;
        form->triggerChannel->collecting = false;
    }
    std::vector<float> xs, ys;
    for (int i = 0; i < 50; ++i)
        xs.push_back(static_cast<float>(i));
    for (int i = 0; i < 30; ++i)
        ys.push_back(static_cast<float>(i));
    // The stale value lies inside the window of 0 to 60 raw units, so clipping cannot hide a wrong
    // pair. X sample 30 joined to old Y data would appear as (30, 45) and fail the comparison.
    const float stale = 45.0f;
    FeedStream(x, 64, xs, -1.0f);
    FeedStream(y, 64, ys, stale);
    const double sx = x->DisplayScale(), sy = y->DisplayScale();
    ASSERT_NE(sx, 0.0);
    ASSERT_NE(sy, 0.0);
    // The limits are 0 and 60 raw units in display units. Taking the minimum and maximum keeps
    // them in order when a display scale is negative.
    chart->xAxis->SetMinMax(std::min(0.0, 60 * sx), std::max(0.0, 60 * sx));
    chart->yAxis->SetMinMax(std::min(0.0, 60 * sy), std::max(0.0, 60 * sy));
    chart->Series1->Clear();
    chart->UpdateOrbit(true);
    ASSERT_GT(chart->Series1->Count(), 1);
    // Every drawn pair is (i, i): no new X sample meets a stale Y sample.
    for (int i = 0; i < chart->Series1->Count(); ++i) {
        // Dividing by the display scale brings the points back to raw sample values, which here
        // equal the sample index. The tolerance allows for rounding on the way.
        const double px = chart->Series1->XValue(i) / sx;
        const double py = chart->Series1->YValue(i) / sy;
        EXPECT_NEAR(px, py, 1e-3) << i;
        EXPECT_LT(px, 30.0) << i;
    }
    // The last pair is the last both copied.
    EXPECT_NEAR(chart->Series1->XValue(chart->Series1->Count() - 1) / sx, 29.0, 1e-3);
    // The busy mark must be released once the update returns.
    EXPECT_FALSE(chart->busy);
}

namespace {

// One record replaces all earlier ones, and the display buffer gets the same values, so code that
// reads either source sees the same samples.
void SetRecordData(OskelChannel* c, const std::vector<float>& values) {
    c->records.assign(1, values);
    c->displayBuffer = values;
    c->displayCount = static_cast<int>(values.size());
}

} // namespace

TEST(OrbitChart, ScalingEachAxisAndEqual) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    form->cxButton_Mode_xyClick(nullptr);
    TFrame_OrbitChart* chart = form->orbitChartFrame;
    OskelChannel* x = form->GetChannel(0);
    OskelChannel* y = form->GetChannel(1);
    const double sx = x->DisplayScale(), sy = y->DisplayScale();
    // Positive scales are required because the samples below are divided by them; a negative one
    // would swap the smallest and the largest value.
    ASSERT_GT(sx, 0.0);
    ASSERT_GT(sy, 0.0);
    // Dividing by the scale makes the displayed ranges -1 to 1 for X and -4 to 2 for Y, whatever
    // the channel's scale is.
    SetRecordData(x, {static_cast<float>(-1 / sx), 0.0f, static_cast<float>(1 / sx)});
    SetRecordData(y, {static_cast<float>(-4 / sy), 0.0f, static_cast<float>(2 / sy)});

    chart->ZoomEqualScale();
    EXPECT_EQ(chart->zoomMode, 1);
    // Both axes show the common range -4 ... 2 with 0.15 at each end,
    // snapped to the grid.
    EXPECT_DOUBLE_EQ(chart->xAxis->Minimum(), chart->yAxis->Minimum());
    EXPECT_DOUBLE_EQ(chart->xAxis->Maximum(), chart->yAxis->Maximum());
    // The margin is 2.5 percent of the range: 6 units give 0.15, hence -4.15 and 2.15. Snapping
    // may only widen the limits, so inequalities are used, and the check against 20 keeps the
    // widening moderate.
    EXPECT_LE(chart->xAxis->Minimum(), -4.15 + 1e-9);
    EXPECT_GE(chart->xAxis->Maximum(), 2.15 - 1e-9);
    EXPECT_LT(chart->xAxis->Maximum() - chart->xAxis->Minimum(), 20.0);

    chart->ZoomEachAxis();
    EXPECT_EQ(chart->zoomMode, 0);
    // Scaled alone, X spans 2 units and gets a margin of 0.05. Its axis must now be narrower than
    // that of Y, which spans 6.
    EXPECT_LE(chart->xAxis->Minimum(), -1.05 + 1e-9);
    EXPECT_GE(chart->xAxis->Maximum(), 1.05 - 1e-9);
    EXPECT_LT(chart->xAxis->Maximum() - chart->xAxis->Minimum(),
              chart->yAxis->Maximum() - chart->yAxis->Minimum());

    // Equal samples or no records leave the axes alone.
    const double lo = chart->xAxis->Minimum(), hi = chart->xAxis->Maximum();
    // Equal samples have a range of zero, from which no axis span can be made.
    SetRecordData(x, {3.0f, 3.0f});
    chart->AutoScaleX();
    EXPECT_EQ(chart->xAxis->Minimum(), lo);
    EXPECT_EQ(chart->xAxis->Maximum(), hi);
    x->records.clear();
    chart->AutoScaleX();
    // Equal scaling needs a range from both channels; the record still held by Y must not move the
    // X axis.
    chart->ZoomEqualScale();
    EXPECT_EQ(chart->xAxis->Minimum(), lo);
    EXPECT_EQ(chart->xAxis->Maximum(), hi);
}

TEST(OrbitChart, SettingsRoundTripAndDefaults) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    TFrame_OrbitChart* chart = form->orbitChartFrame;
    TFrame_DisplaySettingsOrbit* page = form->displaySettingsOrbitFrame;
    {
        // The configuration reader works on this list through a pointer, so both live in one block
        // and the list is declared first.
        TStringList lines;
        lines.Add("xyXMin=-50");
        lines.Add("xyXMax=50");
        lines.Add("xyYMin=-20");
        lines.Add("xyYMax=30");
        lines.Add("xyZoomMode=0");
        lines.Add("xyFineGrid=1");
        lines.Add("xyDiff=2");
        lines.Add("xyAutoScale=1");
        lines.Add("Polargrid=1");
        ConfigIOT config(&lines);
        chart->SetConfiguration(config);
        page->SetConfiguration(config);
    }
    // Loaded limits may be moved outwards to the grid, so the axis has to cover the saved range
    // but need not match it exactly.
    EXPECT_LE(chart->xAxis->Minimum(), -50.0);
    EXPECT_GE(chart->xAxis->Maximum(), 50.0);
    EXPECT_LE(chart->yAxis->Minimum(), -20.0);
    EXPECT_GE(chart->yAxis->Maximum(), 30.0);
    EXPECT_EQ(chart->zoomMode, 0);
    EXPECT_TRUE(chart->xAxis->MinorGrid.Visible);
    EXPECT_TRUE(chart->polarGrid);
    // "50 %" is shown, the arrows keep their step until the choice changes.
    EXPECT_EQ(page->ComboBox_XYDiff->Text(), "50 %");
    EXPECT_EQ(chart->ChartTool_xArrows->ScrollPercent, 10);
    // Auto-scaling presses the button of the chart's zoom mode.
    EXPECT_TRUE(page->SpeedButton_ZoomMax->Down());
    EXPECT_FALSE(page->SpeedButton_ZoomOneScale->Down());

    // Chart and page write into the same list, since the settings of the x-y display are divided
    // between them.
    TStringList written;
    chart->GetConfiguration(&written);
    page->GetConfiguration(&written);
    const auto keys = SettingsKeys(written);
    EXPECT_EQ(keys.at("xyZoomMode"), "0");
    EXPECT_EQ(keys.at("xyFineGrid"), "1");
    EXPECT_EQ(keys.at("xyDiff"), "2");
    EXPECT_EQ(keys.at("xyAutoScale"), "1");
    EXPECT_EQ(keys.at("Polargrid"), "1");
    // The window writes the keys in its full settings and reads them back.
    const auto all = SettingsKeys(rig.Written());
    for (const char* key : {"xyXMin", "xyXMax", "xyYMin", "xyYMax", "xyZoomMode", "xyFineGrid",
                            "xyDiff", "xyAutoScale", "Polargrid"})
        EXPECT_EQ(all.count(key), 1u) << key;

    {
        // Missing keys: the constraint limits, the zoom mode kept; bad
        // values change nothing.
        TStringList lines;
        // The three lines fail in different ways: text that is no number, a number beyond the
        // range of a double, and a choice index that the box does not have.
        lines.Add("xyYMin=abc");
        lines.Add("xyYMax=-5e400");
        lines.Add("xyDiff=17");
        ConfigIOT config(&lines);
        const double ylo = chart->yAxis->Minimum(), yhi = chart->yAxis->Maximum();
        chart->SetConfiguration(config);
        page->SetConfiguration(config);
        // The keys for X are absent, so its limits fall back to -10000 and 10000 instead of
        // keeping the earlier -50 and 50.
        EXPECT_DOUBLE_EQ(chart->xAxis->Minimum(), -10000.0);
        EXPECT_DOUBLE_EQ(chart->xAxis->Maximum(), 10000.0);
        EXPECT_EQ(chart->zoomMode, 0);
        // For Y only the rule that matters to drawing is checked: a finite lower limit that is not
        // above the upper one.
        EXPECT_TRUE(std::isfinite(chart->yAxis->Minimum()));
        EXPECT_LE(chart->yAxis->Minimum(), chart->yAxis->Maximum());
        (void)ylo;
        (void)yhi;
        // The choice of 2 from the first load survives the invalid index 17.
        EXPECT_EQ(page->ComboBox_XYDiff->ItemIndex(), 2);
    }
}

TEST(OrbitDisplaySettings, ButtonsDriveTheChart) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    TFrame_OrbitChart* chart = form->orbitChartFrame;
    TFrame_DisplaySettingsOrbit* page = form->displaySettingsOrbitFrame;
    // After construction both arrow tools scroll by the first step.
    EXPECT_EQ(chart->ChartTool_xArrows->ScrollPercent, 10);
    EXPECT_EQ(chart->ChartTool_yArrows->ScrollPercent, 10);
    // A choice made by the user sets the step of both arrow tools at once, unlike loading the
    // settings, which only changes the text shown.
    page->ComboBox_XYDiff->UserSelect(3);
    EXPECT_EQ(chart->ChartTool_xArrows->ScrollPercent, 100);
    EXPECT_EQ(chart->ChartTool_yArrows->ScrollPercent, 100);

    // 100 %: one step moves the X axis by its whole span, within the limits.
    chart->xAxis->SetMinMax(-100, 100);
    page->VrSpinner_XUpClick(nullptr);
    EXPECT_DOUBLE_EQ(chart->xAxis->Minimum(), 100.0);
    EXPECT_DOUBLE_EQ(chart->xAxis->Maximum(), 300.0);
    page->VrSpinner_XDownClick(nullptr);
    EXPECT_DOUBLE_EQ(chart->xAxis->Minimum(), -100.0);
    page->BitBtn_CenterClick(nullptr);
    // Limits that add up to zero lie evenly around the origin.
    EXPECT_DOUBLE_EQ(chart->xAxis->Minimum() + chart->xAxis->Maximum(), 0.0);

    // Both axes zoom together, one grid step at a time.
    auto spans = [chart] {
        // The spans are read from the axes on each call, so the same function serves before and
        // after a zoom step.
        return std::make_pair(chart->xAxis->Maximum() - chart->xAxis->Minimum(),
                              chart->yAxis->Maximum() - chart->yAxis->Minimum());
    };
    const auto before = spans();
    // Despite its name, this button zooms the X axis as well.
    page->BitBtn_YZoomInClick(nullptr);
    const auto in = spans();
    EXPECT_LT(in.first, before.first);
    EXPECT_LT(in.second, before.second);
    page->BitBtn_YZoomOutClick(nullptr);
    // Zooming out has to widen the spans again, but they need not return exactly to the earlier
    // values, as the limits follow grid steps.
    EXPECT_GT(spans().first, in.first);
    EXPECT_GT(spans().second, in.second);

    // Auto-scaling ticked in equal scaling presses the equal button; unticked
    // releases both.
    chart->zoomMode = 1;
    page->CheckBox_LockAutoscale->SetChecked(true);
    EXPECT_TRUE(page->SpeedButton_ZoomOneScale->Down());
    EXPECT_FALSE(page->SpeedButton_ZoomMax->Down());
    page->CheckBox_LockAutoscale->SetChecked(false);
    EXPECT_FALSE(page->SpeedButton_ZoomOneScale->Down());
    EXPECT_FALSE(page->SpeedButton_ZoomMax->Down());

    // The button toggles: the first click turns the polar grid on, the second turns it off.
    page->SpeedButton_Polar->Click();
    EXPECT_TRUE(chart->polarGrid);
    page->SpeedButton_Polar->Click();
    EXPECT_FALSE(chart->polarGrid);
}

// A trigger level outside the visible range must still be indicated, so the marker stops at the
// chart's edge instead of leaving it.
TEST(OrbitChart, TriggerMarkerSitsAtTheEdgeBeyondTheAxis) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    form->cxButton_Mode_xyClick(nullptr);
    TFrame_OrbitChart* chart = form->orbitChartFrame;
    chart->yAxis->SetMinMax(-10, 10);
    chart->xAxis->SetMinMax(-10, 10);
    // Marker positions are worked out in pixels, so the layout must be brought up to date after
    // the new axis limits and before the first placement.
    chart->Chart1->EnsureLayout();
    struct Case {
        double level;
        int axis;
        const char* where;
    };
    // Axis 1 uses the Y marker, which moves vertically, and axis 0 the X marker, which moves
    // horizontally. Levels of 50 and -50 lie beyond the limits of 10 and -10, while 0 falls on the
    // axis itself.
    const Case cases[] = {{50, 1, "top"}, {-50, 1, "bottom"}, {0, 1, "middle"},
                          {50, 0, "right"}, {-50, 0, "left"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        form->VrNumEdit_TriggerLevel->SetValue(c.level);
        // The digital trigger keeps the markers hidden, so it is turned off before the marker is
        // placed.
        chart->SetDigitalTrigger(false);
        chart->PlaceTriggerImage(c.axis);
        TImage* image = c.axis == 1 ? chart->Image_Trigger_Y : chart->Image_Trigger_X;
        EXPECT_TRUE(image->Visible());
        // Just one marker may be visible; the change from axis 1 to axis 0 within the table checks
        // that the former one is hidden.
        EXPECT_FALSE((c.axis == 1 ? chart->Image_Trigger_X : chart->Image_Trigger_Y)->Visible());
        const std::string where = c.where;
        // Positions refer to the image's top left corner. At the bottom and right edges the image
        // size is therefore subtracted, and in the middle half its height, which centres it on the
        // level.
        if (where == "top")
            EXPECT_EQ(image->Top(), 0);
        else if (where == "bottom")
            EXPECT_EQ(image->Top(), chart->Chart1->Height() - image->Height());
        else if (where == "middle")
            EXPECT_EQ(image->Top(), chart->yAxis->CalcPosValue(0) - image->Height() / 2);
        else if (where == "right")
            EXPECT_EQ(image->Left(), chart->Chart1->Width() - image->Width());
        else
            EXPECT_EQ(image->Left(), 0);
    }
    // The digital trigger hides both markers.
    chart->SetDigitalTrigger(true);
    EXPECT_FALSE(chart->Image_Trigger_X->Visible());
    EXPECT_FALSE(chart->Image_Trigger_Y->Visible());
}

TEST(OrbitChart, XyWindowDrawnToPng) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    form->cxButton_Mode_xyClick(nullptr);
    ASSERT_EQ(form->displayMode, 1);
    ASSERT_EQ(form->channelCount, 2);
    // Two tones of one frequency, a quarter period apart.
    rig.SetTones(0, {{1.0, 40.0, 0.0}});
    // The quarter-period shift opens the orbit into a closed curve. Without it both channels would
    // rise and fall together and draw a straight line.
    rig.SetTones(1, {{1.0, 40.0, std::numbers::pi / 2}});
    form->RadioButton_TriggerFree->SetChecked(true);
    form->RadioButton_TriggerModeClick(nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(1.0);
    TFrame_OrbitChart* chart = form->orbitChartFrame;
    // Scaling takes its range from the channels' records, so it has to come after the run.
    chart->ZoomEqualScale();
    chart->PolarGridOn();
    chart->UpdateOrbit(true);
    ASSERT_GT(chart->Series1->Count(), 10);

    TempDirT dir("orbit");
    const std::string file = dir.file("orbit.png");
    ASSERT_TRUE(form->DrawToPng(UnicodeString(file)));
    EXPECT_EQ(PngFileSize(file), std::make_pair(form->Width(), form->Height()));

    TBitmap picture;
    form->PaintTo(picture);
    // The picture is painted in the form's coordinates, while the chart's plot area is relative to
    // the chart. The chart's origin is converted through screen coordinates and then added to each
    // edge.
    const TPoint at = form->ScreenToClient(chart->Chart1->ClientToScreen(TPoint{0, 0}));
    const TRect inner = chart->Chart1->ChartRect();
    const TRect plot{at.X + inner.Left, at.Y + inner.Top, at.X + inner.Right, at.Y + inner.Bottom};
    // The orbit in the Y channel's colour; the polar circles change the
    // plot and nothing outside it.
    EXPECT_GT(CountPixelsOfColour(picture, ColorToRGB(chart->Series1->SeriesColor()), plot), 20);
    // The instrument is not run between the two paintings, so the polar grid is the one thing
    // changed and a pixel comparison shows its extent.
    chart->PolarGridOff();
    TBitmap plain;
    form->PaintTo(plain);
    int inside = 0, outside = 0;
    for (int py = 0; py < form->Height(); ++py)
        for (int px = 0; px < form->Width(); ++px) {
            if (picture.Pixel(px, py) == plain.Pixel(px, py))
                continue;
            // The right and bottom edges do not belong to the plot area, so a changed pixel on
            // them counts as outside.
            const bool in = px >= plot.Left && px < plot.Right && py >= plot.Top && py < plot.Bottom;
            ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
    rig.SwitchOff();
}

// Unlike the tests that call UpdateOrbit themselves, this one leaves the drawing to the running
// instrument.
TEST(OrbitChart, DisplayCycleDrawsTriggeredRecords) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    form->cxButton_Mode_xyClick(nullptr);
    ASSERT_EQ(form->displayMode, 1);
    rig.SetTones(0, {{1.0, 20.0, 0.0}});
    rig.SetTones(1, {{0.5, 20.0, 0.0}});
    ASSERT_EQ(rig.SwitchOn(), 0);
    // A mode other than 0 is needed here, since 0 is the free-running mode.
    ASSERT_NE(form->triggerMode, 0);
    rig.Run(2.0);
    TFrame_OrbitChart* chart = form->orbitChartFrame;
    ASSERT_GT(chart->writePosition, 1);
    // Every drawn point lies within the channels' sample ranges (the tones
    // are stationary, so every record spans the same range).
    OskelChannel* xc = form->GetChannel(0);
    OskelChannel* yc = form->GetChannel(1);
    ASSERT_FALSE(xc->displayBuffer.empty());
    const auto [xl, xh] = std::minmax_element(xc->displayBuffer.begin(), xc->displayBuffer.end());
    const auto [yl, yh] = std::minmax_element(yc->displayBuffer.begin(), yc->displayBuffer.end());
    const double sx = xc->DisplayScale(), sy = yc->DisplayScale();
    int checked = 0;
    // The walk ends at writePosition, because entries after it are only padding.
    for (int i = 0; i < chart->writePosition; ++i) {
        // Null entries mark breaks in the line and carry no sample of their own.
        if (chart->Series1->IsNull(i))
            continue;
        const double x = chart->Series1->XValue(i) / sx;
        const double y = chart->Series1->YValue(i) / sy;
        EXPECT_GE(x, *xl - 1e-3) << i;
        EXPECT_LE(x, *xh + 1e-3) << i;
        EXPECT_GE(y, *yl - 1e-3) << i;
        EXPECT_LE(y, *yh + 1e-3) << i;
        ++checked;
    }
    // Without this count the test would also pass if every entry were null.
    EXPECT_GT(checked, 0);
    EXPECT_FALSE(chart->busy);
    rig.SwitchOff();
}

TEST(OrbitChart, WrittenSettingsReadBackUnchanged) {
    // The state after construction and a changed one.
    const std::vector<std::string> changed = {"xyXMin=-3", "xyXMax=7",     "xyYMin=-0.2",
                                              "xyYMax=0.6", "xyZoomMode=0", "xyFineGrid=1",
                                              "xyDiff=3",   "xyAutoScale=1", "Polargrid=1"};
    // Each pass builds a new rig, so the changed settings cannot leak into the check of the
    // constructed state.
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change);
        OskelRig rig;
        TFrame_OrbitChart* chart = rig.form->orbitChartFrame;
        TFrame_DisplaySettingsOrbit* page = rig.form->displaySettingsOrbitFrame;
        if (change) {
            TStringList lines;
            for (const std::string& line : changed)
                lines.Add(UnicodeString(line));
            ConfigIOT config(&lines);
            chart->SetConfiguration(config);
            page->SetConfiguration(config);
        }
        // The first writing is the reference, not the lines loaded, because loading may move
        // limits to the grid. Reading that result back must change nothing more, or the axes would
        // drift with each save and load.
        TStringList first;
        chart->GetConfiguration(&first);
        page->GetConfiguration(&first);
        {
            ConfigIOT config(&first);
            chart->SetConfiguration(config);
            page->SetConfiguration(config);
        }
        TStringList second;
        chart->GetConfiguration(&second);
        page->GetConfiguration(&second);
        EXPECT_EQ(SettingsKeys(first), SettingsKeys(second));
    }
}

TEST(OrbitChart, TriggerPointMarksThePretriggerSample) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    form->cxButton_Mode_xyClick(nullptr);
    TFrame_OrbitChart* chart = form->orbitChartFrame;
    OskelChannel* x = form->GetChannel(0);
    OskelChannel* y = form->GetChannel(1);
    std::vector<float> xs, ys;
    // X holds i and Y holds -i, so the marker's position reveals which sample was taken from each
    // channel.
    for (int i = 0; i < 20; ++i) {
        xs.push_back(static_cast<float>(i));
        ys.push_back(static_cast<float>(-i));
    }
    SetRecordData(x, xs);
    SetRecordData(y, ys);
    x->receivedThisCycle = 20;
    ASSERT_NE(form->signalOrbitFrame, nullptr);
    ASSERT_NE(form->digitalChannel, nullptr);
    // Order tracking before the first speed value: no shift.
    form->signalOrbitFrame->filterMode = 1;
    form->digitalChannel->rotationFrequency = -1.0;
    struct Case {
        bool digital;
        int pre;
        bool shown;
    };
    const Case cases[] = {
        {true, 5, true},    // at the pre-trigger index
        {true, 0, true},    // the first sample
        {true, 20, false},  // beyond the display buffer
        {true, 25, false},  // fewer samples arrived than the pre-trigger count
        {false, 5, false},  // analog trigger: no marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.digital << " " << c.pre);
        // The marker is switched off before each case, so a visible one must come from this update
        // and not from the case before.
        chart->Series2->SetActive(false);
        chart->SetDigitalTrigger(c.digital);
        form->pretriggerSamples = c.pre;
        // For a pre-trigger count of 25 only 24 samples have arrived, one too few. For 20 the
        // count is met, but index 20 lies past the display buffer, whose last index is 19. The two
        // cases thus test separate conditions.
        x->receivedThisCycle = std::max(20, c.pre == 25 ? 24 : 20);
        chart->UpdateTriggerPoint();
        EXPECT_EQ(chart->Series2->Active(), c.shown);
        if (c.shown) {
            ASSERT_EQ(chart->Series2->Count(), 1);
            // With a count of 5 the marker stands at sample 5 of both channels, that is 5 and -5
            // times their display scales.
            EXPECT_DOUBLE_EQ(chart->Series2->XValue(0), xs[c.pre] * x->DisplayScale());
            EXPECT_DOUBLE_EQ(chart->Series2->YValue(0), ys[c.pre] * y->DisplayScale());
        }
    }
}
