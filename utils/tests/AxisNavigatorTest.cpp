/*
 * Checks the axis navigator through a real chart: a fixture gives the bottom axis a range, calls
 * the navigator or sends it chart events and button clicks, then compares the resulting range,
 * step, visibility and positions. SetAxis writes a range straight to the axis without the
 * callbacks, so whatever CallLog records comes from the navigator. Many expected numbers follow
 * from the fixture's rules of limits 0 to 100 and spans 1 to 100. The last two tests cover
 * wall-clock labels, first through LabelWallClockAxis and then through a navigator that relabels
 * after a change.
 */
#include "Axishelper.h"
#include "UtilsTestSupport.h"

#include "DateUtils.h"
#include "Vr.h"
#include "WallClockMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using utils_test::Range;

// Records the callbacks with the axis maximum at the time of the call.
struct CallLog {
    // Must be set before the first callback, because Add reads the maximum through it.
    TChartAxis* axis = nullptr;
    std::vector<std::string> calls;
    std::vector<double> maxima;
    // Before and After are static so that they fit plain function pointers; the context given to
    // the navigator must be the CallLog itself, as it is cast back unchecked.
    static void Before(void* context) { static_cast<CallLog*>(context)->Add("before"); }
    static void After(void* context) { static_cast<CallLog*>(context)->Add("after"); }
    // Both lists grow together, so calls[i] and maxima[i] describe the same callback.
    void Add(const char* what) {
        calls.push_back(what);
        maxima.push_back(axis->Maximum());
    }
};

// Applies neither limits nor grid, so a test can start from a range the rules would change, such
// as 3.3 to 7.1 with step 0. A step of 0 also means that a later non-zero step was worked out by
// the navigator.
void SetAxis(TChartAxis* axis, double min, double max, double increment) {
    AxisParmsT p(min, max);
    p.increment = increment;
    p.set_axis(axis);
}

// A chart (placed away from the screen origin) with a series, an arrow
// tool and two zoom buttons; the navigator works on the bottom axis under
// the limits 0 to 100.
class AxisNavigatorTest : public ::testing::Test {
protected:
    // The axis ranges are set before the navigator is built, and the callbacks are attached last,
    // so the log is empty when a test body starts.
    void SetUp() override {
        chart = std::make_unique<TChart>(nullptr);
        // With an offset of 100, 50 a client point and its screen point differ, so a hit test that
        // skipped the conversion would give another answer.
        chart->SetBounds(100, 50, 600, 400);
        // The series, tools and buttons get the chart as their owner; the fixture keeps plain
        // pointers and does not delete them.
        series = new TFastLineSeries(chart.get());
        series->SetParentChart(chart.get());
        // The y values run from 0 to 100, the range MouseZoomAndDoubleClick expects after scaling
        // to the data.
        for (int i = 0; i <= 10; ++i)
            series->AddXY(i * 10, i * i);
        arrows = MakeArrows(chart->BottomAxis());
        zoomIn = new VAzBitmapButton(chart.get());
        zoomOut = new VAzBitmapButton(chart.get());
        // The last four arguments are the limits 0 and 100 and the smallest and largest span, 1
        // and 100. Widths come from the grid 1, 2, 4, 5, 8 times a power of ten, and the step is a
        // tenth of the width: 7.3 needs a width of 8 and a step of 0.8.
        constraints.init(10, grid_1_2_4_5_8, 0, 100, 1, 100);
        SetAxis(chart->BottomAxis(), 20, 30, 1);
        SetAxis(chart->LeftAxis(), 20, 30, 1);
        nav = std::make_unique<AxisNavigatorT>(chart->BottomAxis(), arrows, nullptr, zoomIn,
                                               zoomOut, &constraints, chart.get(), nullptr);
        log.axis = chart->BottomAxis();
        nav->before_change = CallLog::Before;
        nav->before_change_context = &log;
        nav->after_change = CallLog::After;
        nav->after_change_context = &log;
    }

    TAxisArrowTool* MakeArrows(TChartAxis* axis) {
        auto* tool = new TAxisArrowTool(chart.get());
        tool->SetParentChart(chart.get());
        tool->SetAxis(axis);
        return tool;
    }

    // The chart's events go to the navigator, as the chart forms wire them.
    void WireChartEvents() {
        // The lambdas look up nav when the event fires, so they stay valid when a test points the
        // same navigator at another axis. min, max and allow are references through which the
        // navigator answers the chart.
        chart->OnAllowScroll = [this](TChartAxis* sender, double& min, double& max, bool& allow) {
            nav->allow_scroll(sender, min, max, allow);
        };
        chart->OnScroll = [this](TObject*) { nav->mouse_scroll(); };
        chart->OnZoom = [this](TObject*) { nav->mouse_zoom(); };
        // Needed before a test clicks the zoom buttons; the assignments above cover the scroll and
        // zoom events of the chart alone.
        nav->activate_std_events();
    }

    TChartAxis* Axis() { return chart->BottomAxis(); }
    // The tolerance is relative above 1 and absolute below: 1e-9 for a bound of 0, but 1e-4 for
    // 100000, where rounding in the logarithmic cases is larger.
    void ExpectAxis(TChartAxis* axis, Range r, const char* what) {
        AxisParmsT p(axis);
        EXPECT_NEAR(p.min, r.min, 1e-9 * std::max(1.0, std::fabs(r.min))) << what;
        EXPECT_NEAR(p.max, r.max, 1e-9 * std::max(1.0, std::fabs(r.max))) << what;
    }

    // Members are destroyed in reverse order, so the navigator goes before the constraints and the
    // chart it refers to. Keep nav declared after both.
    std::unique_ptr<TChart> chart;
    TFastLineSeries* series = nullptr;
    TAxisArrowTool* arrows = nullptr;
    VAzBitmapButton* zoomIn = nullptr;
    VAzBitmapButton* zoomOut = nullptr;
    AxisConstraintsT constraints;
    std::unique_ptr<AxisNavigatorT> nav;
    CallLog log;
};

} // namespace

TEST_F(AxisNavigatorTest, ConstructionDefaults) {
    EXPECT_TRUE(nav->enabled);
    EXPECT_TRUE(nav->zoom_enabled);
    EXPECT_TRUE(nav->scroll_enabled);
    // Both flags start false because they are results, not settings: allow_scroll sets the first
    // and update_visibility the second.
    EXPECT_FALSE(nav->scroll_allowed);
    EXPECT_FALSE(nav->mouse_zoom_allowed);
    EXPECT_TRUE(nav->mouse_scroll_zoom); // a horizontal axis
    AxisNavigatorT vertical(chart->LeftAxis(), nullptr, nullptr, nullptr, nullptr, &constraints,
                            chart.get(), nullptr);
    EXPECT_FALSE(vertical.mouse_scroll_zoom);

    // Re-targeting keeps the zoom and scroll switches.
    nav->set_zoom_enabled(false);
    // Both switches start as true, so finding them false after set_parameter shows that they were
    // carried over and not reset.
    nav->set_scroll_enabled(false);
    nav->set_parameter(chart->LeftAxis(), nullptr, nullptr, nullptr, nullptr, &constraints,
                       chart.get(), nullptr);
    EXPECT_FALSE(nav->zoom_enabled);
    EXPECT_FALSE(nav->scroll_enabled);
    // Unlike the switches, the callback set in SetUp is dropped, so code that re-targets a
    // navigator has to attach it again.
    EXPECT_EQ(nav->before_change, nullptr);
    EXPECT_FALSE(nav->mouse_scroll_zoom);
}

TEST_F(AxisNavigatorTest, AutoScaleNeedsDataRange) {
    nav->auto_scale();
    EXPECT_TRUE(log.calls.empty());
    ExpectAxis(Axis(), {20, 30}, "without data range");

    AxisDataRangeT range;
    // Anchor 1 holds the minimum: the axis keeps 0 and the width 7.3 grows to 8 at the upper end.
    range.anchor = 1;
    nav->data_range = &range;
    // The values passed in are also stored in the data range and make it valid, as the next three
    // checks show.
    nav->auto_scale(0, 7.3);
    EXPECT_TRUE(range.valid);
    EXPECT_EQ(range.min, 0);
    EXPECT_EQ(range.max, 7.3);
    ExpectAxis(Axis(), {0, 8}, "anchored at the minimum");
    EXPECT_DOUBLE_EQ(Axis()->Increment(), 0.8);
    ASSERT_EQ(log.calls, (std::vector<std::string>{"before", "after"}));
    // The old maximum 30 proves that before_change runs while the axis is still untouched; a
    // handler can save the old range there.
    EXPECT_EQ(log.maxima[0], 30); // before the change
    EXPECT_DOUBLE_EQ(log.maxima[1], 8);

    // Without a data range the values are centred: step 0.8 gives -0.8 to
    // 7.2, which the lower limit 0 moves to 0 to 8, where they fit.
    nav->data_range = nullptr;
    nav->auto_scale(0, 7.3);
    ExpectAxis(Axis(), {0, 8}, "centred");
    EXPECT_DOUBLE_EQ(Axis()->Increment(), 0.8);
}

TEST_F(AxisNavigatorTest, ForceVisibleAndCentre) {
    SetAxis(Axis(), 0, 10, 1);
    // A value exactly on the end of the axis counts as visible, so nothing moves and no callback
    // fires.
    nav->force_visible(10);
    EXPECT_TRUE(log.calls.empty());
    // The width of 10 is kept: 42 minus 5 and plus 5 gives 37 to 47. One change makes two log
    // entries, one before and one after.
    nav->force_visible(42);
    ExpectAxis(Axis(), {37, 47}, "centred on 42");
    EXPECT_EQ(log.calls.size(), 2u);

    AxisDataRangeT range;
    range.anchor = 2;
    nav->data_range = &range;
    nav->center_data(60.0);
    ExpectAxis(Axis(), {55, 65}, "held at the maximum");

    // The expected result reads the arguments as a start of 90 and a width of 6: the middle is 93,
    // and 5 on either side gives 88 to 98.
    AxisDataRangeT data = AxisDataRangeT(90.0, 6.0);
    nav->center_data(&data);
    ExpectAxis(Axis(), {88, 98}, "data centred");
    nav->center_data(static_cast<AxisDataRangeT*>(nullptr));
    ExpectAxis(Axis(), {88, 98}, "nothing to centre");
}

TEST_F(AxisNavigatorTest, ScrollWithinLimits) {
    // The minimum within tolerance of the lower limit: no scrolling down.
    SetAxis(Axis(), 0.00005, 10, 1);
    // scroll_up moves the range towards smaller values and scroll_down towards larger ones,
    // whatever the names suggest on a horizontal axis.
    nav->scroll_up();
    EXPECT_TRUE(log.calls.empty());
    // Compared exactly: a refused scroll must not even snap the minimum to 0.
    EXPECT_EQ(Axis()->Minimum(), 0.00005);

    arrows->ScrollPercent = 10;
    SetAxis(Axis(), 20, 30, 1);
    // ScrollPercent is a share of the visible span: 10 percent of 10 is 1, hence 19 to 29.
    nav->scroll_up();
    ExpectAxis(Axis(), {19, 29}, "arrow percentage");
    nav->scroll_down();
    ExpectAxis(Axis(), {20, 30}, "back");
    // At the upper limit the step is held there.
    SetAxis(Axis(), 88, 98, 1);
    arrows->ScrollPercent = 50;
    // Half the span would give 93 to 103; the range is shifted back to 90 to 100, keeping its
    // width instead of being cut at 100.
    nav->scroll_down();
    ExpectAxis(Axis(), {90, 100}, "held at the limit");

    // Without an arrow tool: half the span.
    nav->arrows = nullptr;
    SetAxis(Axis(), 20, 30, 1);
    nav->scroll_up();
    ExpectAxis(Axis(), {15, 25}, "default percentage");
}

TEST_F(AxisNavigatorTest, ArrowPositionsFollowScrollLimits) {
    TAxisArrowTool* leftArrows = MakeArrows(chart->LeftAxis());
    AxisNavigatorT vertical(chart->LeftAxis(), leftArrows, nullptr, nullptr, nullptr, &constraints,
                            chart.get(), nullptr);
    const struct {
        Range axis;
        bool active;
        TAxisArrowToolPosition horizontal, vertical;
    } cases[] = {
        {{20, 30}, true, aaBoth, aaBoth},
        {{0, 10}, true, aaStart, aaEnd}, // towards larger values only
        {{90, 100}, true, aaEnd, aaStart},
        {{0, 100}, false, aaBoth, aaBoth},
    };
    // Both axes get the same range, but the start arrow scrolls the horizontal one up and the
    // vertical one down, so a one-sided limit shows opposite arrows. With 0 to 100 there is
    // nowhere to go and the tool is switched off.
    for (const auto& c : cases) {
        SetAxis(Axis(), c.axis.min, c.axis.max, 1);
        SetAxis(chart->LeftAxis(), c.axis.min, c.axis.max, 1);
        nav->update_visibility();
        vertical.update_visibility();
        EXPECT_EQ(arrows->Active(), c.active) << c.axis.min;
        EXPECT_EQ(leftArrows->Active(), c.active) << c.axis.min;
        if (c.active) {
            EXPECT_EQ(arrows->Position(), c.horizontal) << c.axis.min;
            EXPECT_EQ(leftArrows->Position(), c.vertical) << c.axis.min;
        }
    }
    // The last case left the arrows off. They must be able to show again, or the check after
    // set_scroll_enabled(false) would pass without testing anything.
    SetAxis(Axis(), 20, 30, 1);
    nav->set_scroll_enabled(false);
    EXPECT_FALSE(arrows->Active());
    nav->set_scroll_enabled(true);
    EXPECT_TRUE(arrows->Active());
    nav->set_enabled(false);
    EXPECT_FALSE(arrows->Active());
}

TEST_F(AxisNavigatorTest, ChartPanningAndZoomModes) {
    AxisNavigatorT vertical(chart->LeftAxis(), nullptr, nullptr, nullptr, nullptr, &constraints,
                            chart.get(), nullptr);
    const struct {
        Range axis;  // of the bottom axis
        // A bit mask: 1 is horizontal panning, 2 vertical, 3 both and 0 none. A navigator changes
        // the bit of its own direction and leaves the other alone, so 3 becomes 2 when the bottom
        // axis cannot scroll.
        int panning; // chart mode before
        bool zoomAllow;
        // The direction counts only while zooming is allowed. With zoomAllow false, tzdBoth is
        // taken as no direction at all, so adding the horizontal one gives tzdHorizontal.
        TTeeZoomDirection zoomDirection;
        int panningAfter;
        bool zoomAllowAfter;
        TTeeZoomDirection zoomAfter;
    } cases[] = {
        // Not scrollable (the arrows are off): no panning in this direction;
        // zoomable: mouse zoom in this direction.
        {{0, 100}, 3, true, tzdBoth, 2, true, tzdBoth},
        {{0, 100}, 1, false, tzdBoth, 0, true, tzdHorizontal},
        // Scrollable and zoomable: both added.
        {{20, 30}, 0, false, tzdBoth, 1, true, tzdHorizontal},
        {{20, 30}, 2, true, tzdVertical, 3, true, tzdBoth},
        // At the smallest span: no mouse zoom in this direction.
        {{20, 21}, 3, true, tzdBoth, 3, true, tzdVertical},
        {{20, 21}, 1, true, tzdHorizontal, 1, false, tzdHorizontal},
    };
    for (const auto& c : cases) {
        SetAxis(Axis(), c.axis.min, c.axis.max, 1);
        // The chart modes are set again for each case because update_visibility edits the current
        // modes instead of building them from nothing.
        chart->SetAllowPanning(c.panning);
        chart->Zoom.Allow = c.zoomAllow;
        chart->Zoom.Direction = c.zoomDirection;
        nav->update_visibility();
        EXPECT_EQ(static_cast<int>(chart->AllowPanning()), c.panningAfter) << c.axis.max;
        EXPECT_EQ(chart->Zoom.Allow, c.zoomAllowAfter) << c.axis.max;
        // When the last direction is taken out, Allow turns false and the direction left behind is
        // not checked.
        if (c.zoomAllowAfter) {
            EXPECT_EQ(chart->Zoom.Direction, c.zoomAfter) << c.axis.max;
        }
        EXPECT_EQ(nav->mouse_zoom_allowed, zoomIn->Visible());
    }
    // A vertical axis without mouse panning and zooming takes its direction
    // out of both modes.
    chart->SetAllowPanning(3);
    chart->Zoom.Allow = true;
    chart->Zoom.Direction = tzdBoth;
    // On a vertical axis mouse_scroll_zoom starts false, so the vertical bit goes although 20 to
    // 30 could scroll and zoom: 3 becomes 1 and tzdBoth becomes tzdHorizontal.
    vertical.update_visibility();
    EXPECT_EQ(static_cast<int>(chart->AllowPanning()), 1);
    EXPECT_EQ(chart->Zoom.Direction, tzdHorizontal);
}

TEST_F(AxisNavigatorTest, ButtonsCompanionAndCursor) {
    auto* note = new TAnnotationTool(chart.get());
    note->SetParentChart(chart.get());
    auto* cursor = new TCursorTool(chart.get());
    cursor->SetParentChart(chart.get());
    nav->companion = note;
    nav->add_cursor(cursor);
    const struct {
        Range axis;
        bool in, out;
    } cases[] = {{{20, 30}, true, true}, {{20, 21}, false, true}, {{0, 100}, true, false}};
    // Span 1 is the smallest allowed, so zoom-in is hidden; span 100 is the largest, so zoom-out
    // is hidden.
    for (const auto& c : cases) {
        SetAxis(Axis(), c.axis.min, c.axis.max, 1);
        nav->update_visibility();
        EXPECT_EQ(zoomIn->Visible(), c.in) << c.axis.max;
        EXPECT_EQ(zoomOut->Visible(), c.out) << c.axis.max;
    }
    nav->set_zoom_enabled(false);
    EXPECT_FALSE(zoomIn->Visible());
    EXPECT_FALSE(zoomOut->Visible());
    // Switching off zoom hides the buttons but not the companion; set_enabled(false) hides them
    // all.
    EXPECT_TRUE(note->Active());
    nav->set_zoom_enabled(true);
    nav->set_enabled(false);
    EXPECT_FALSE(zoomIn->Visible());
    EXPECT_FALSE(note->Active());

    // A control as companion is hidden and shown.
    auto* label = new VAzBitmapButton(chart.get());
    nav->companion = label;
    // The navigator is still disabled from above, which is why the label disappears here and
    // returns with set_enabled(true). A tool as companion is switched by Active, a control by
    // Visible.
    nav->update_visibility();
    EXPECT_FALSE(label->Visible());
    nav->set_enabled(true);
    EXPECT_TRUE(label->Visible());

    // The cursor is shown only while its position is on the axis.
    SetAxis(Axis(), 20, 30, 1);
    cursor->SetXValue(25);
    // Switched off by hand first, so that finding it active afterwards is the navigator's doing.
    cursor->SetActive(false);
    nav->update_visibility();
    EXPECT_TRUE(cursor->Active());
    cursor->SetXValue(35);
    nav->update_visibility();
    EXPECT_FALSE(cursor->Active());
}

TEST_F(AxisNavigatorTest, ChartScrollRequests) {
    WireChartEvents();
    SetAxis(Axis(), 2, 12, 1);
    // The request for -3 to 7 crosses the lower limit, so the handler shifts it to 0 to 10 with
    // the width kept. The saved pair holds the range before the request, the allowed pair the
    // corrected one.
    EXPECT_TRUE(chart->RequestScroll(Axis(), -3, 7));
    EXPECT_TRUE(nav->scroll_allowed);
    EXPECT_EQ(nav->saved_min, 2);
    EXPECT_EQ(nav->saved_max, 12);
    EXPECT_EQ(nav->allowed_min, 0);
    EXPECT_EQ(nav->allowed_max, 10);
    ExpectAxis(Axis(), {0, 10}, "corrected");

    // Already at the lower limit: refused.
    EXPECT_FALSE(chart->RequestScroll(Axis(), -3, 7));
    EXPECT_FALSE(nav->scroll_allowed);
    ExpectAxis(Axis(), {0, 10}, "refused");
    // Away from the limit: allowed.
    EXPECT_TRUE(chart->RequestScroll(Axis(), 5, 15));

    SetAxis(Axis(), 85, 95, 1);
    EXPECT_TRUE(chart->RequestScroll(Axis(), 92, 102));
    ExpectAxis(Axis(), {90, 100}, "upper limit");

    // Another axis is none of the navigator's business.
    SetAxis(chart->LeftAxis(), 2, 12, 1);
    double min = -3, max = 7;
    bool allow = true;
    nav->allow_scroll(chart->LeftAxis(), min, max, allow);
    EXPECT_TRUE(allow);
    EXPECT_EQ(min, -3);
    EXPECT_EQ(max, 7);

    // Mouse panning through the chart ends in the rules (bound_minmax).
    SetAxis(Axis(), 40, 50, 1);
    // Earlier steps may have logged calls; clearing them ties the final check to the panning
    // alone.
    log.calls.clear();
    chart->PanBy(-200, 0);
    EXPECT_GE(Axis()->Minimum(), 0);
    EXPECT_LE(Axis()->Maximum(), 100);
    EXPECT_FALSE(log.calls.empty());
}

TEST_F(AxisNavigatorTest, MirrorAxisFollows) {
    TChartAxis* mirror = chart->TopAxis();
    nav->set_mirror_axis(mirror);
    ExpectAxis(mirror, {20, 30}, "copied when set");

    // The offsets are set on the axis directly, so the mirror receives them with the next change
    // made through the navigator.
    Axis()->SetMaximumOffset(7);
    Axis()->SetMinimumOffset(3);
    // The next width above 10 is 20. About the middle 25 that would be 15 to 35, but the bounds
    // lie on multiples of the step 2, which gives 14 to 34.
    nav->zoom_out();
    ExpectAxis(Axis(), {14, 34}, "zoomed out about the middle");
    ExpectAxis(mirror, {14, 34}, "mirror follows");
    EXPECT_EQ(mirror->MaximumOffset(), 7);
    EXPECT_EQ(mirror->MinimumOffset(), 3);

    // Copying from the mirror does not write back to it.
    SetAxis(mirror, 0, 50, 5);
    // Makes the offsets differ: the axis has 9, the mirror 7. A write-back during the copy would
    // show up as 9 on the mirror.
    Axis()->SetMaximumOffset(9);
    nav->copy_from_mirror_axis();
    ExpectAxis(Axis(), {0, 50}, "from the mirror");
    EXPECT_EQ(mirror->MaximumOffset(), 7);

    // A mirror on another chart gets the same mouse modes.
    TChart other(nullptr);
    nav->set_mirror_axis(other.BottomAxis());
    chart->SetAllowPanning(3);
    // Starts with modes unlike the first chart's, so that equal values afterwards must have been
    // copied.
    other.SetAllowPanning(0);
    other.Zoom.Allow = false;
    nav->update_visibility();
    EXPECT_EQ(other.AllowPanning(), chart->AllowPanning());
    EXPECT_EQ(other.Zoom.Allow, chart->Zoom.Allow);
    EXPECT_EQ(other.Zoom.Direction, chart->Zoom.Direction);
    // The other chart is a local and is destroyed before the fixture's navigator, so the pointer
    // to its axis is cleared first.
    nav->mirror_axis = nullptr;
}

TEST_F(AxisNavigatorTest, RescaleAndObeyConstraints) {
    SetAxis(Axis(), 3.3, 7.1, 0);
    // The width 3.8 grows to 4, the step is 0.4, and the bounds move outwards to multiples of it:
    // 3.2 and 7.2.
    nav->obey_constraints();
    ExpectAxis(Axis(), {3.2, 7.2}, "onto the grid");
    EXPECT_DOUBLE_EQ(Axis()->Increment(), 0.4);
    SetAxis(Axis(), 3.3, 7.1, 0);
    // The range is multiplied first and fitted afterwards: 33 to 71 is 38 wide, which becomes 40
    // with step 4, from 32 to 72.
    nav->rescale(10);
    ExpectAxis(Axis(), {32, 72}, "ten times");
    EXPECT_DOUBLE_EQ(Axis()->Increment(), 4);
    // A negative factor keeps the range.
    SetAxis(Axis(), 3.3, 7.1, 0);
    nav->rescale(-1);
    ExpectAxis(Axis(), {3.2, 7.2}, "as obey_constraints");
}

TEST_F(AxisNavigatorTest, SetConstraintsSwitchesLogarithmic) {
    nav->set_mirror_axis(chart->TopAxis());
    // This local hides the fixture's call log of the same name. For a logarithmic grid the spans
    // are ratios, here 10 to 1e9, which matches the limits 0.001 to 1e6.
    AxisConstraintsT log(10, grid_log_decades, 0.001, 1e6, 10, 1e9);
    SetAxis(Axis(), 1, 1000, 0);
    nav->set_constraints(&log);
    EXPECT_EQ(nav->constraints, &log);
    EXPECT_TRUE(Axis()->Logarithmic());
    EXPECT_TRUE(chart->TopAxis()->Logarithmic());
    // Eight minor ticks mark 2 to 9 times a power of ten between two decades; back on the linear
    // grid, 4 ticks divide a step into five.
    EXPECT_EQ(Axis()->MinorTickCount(), 8);
    // The minimum is stored slightly above the decade, while the maximum stays exactly 1000. Both
    // are read from the axis itself, not through AxisParmsT.
    EXPECT_DOUBLE_EQ(Axis()->Minimum(), 1.00001);
    EXPECT_EQ(Axis()->Maximum(), 1000);

    nav->set_constraints(&constraints);
    EXPECT_FALSE(Axis()->Logarithmic());
    EXPECT_FALSE(chart->TopAxis()->Logarithmic());
    EXPECT_EQ(Axis()->MinorTickCount(), 4);
    // Bounded to the linear rules: at most 100 wide, inside 0 to 100.
    EXPECT_GE(Axis()->Minimum(), 0);
    EXPECT_LE(Axis()->Maximum(), 100);
    EXPECT_GT(Axis()->Increment(), 0);
}

TEST_F(AxisNavigatorTest, ArrowClicksOnLinearGridOnlyCheck) {
    WireChartEvents();
    arrows->ScrollPercent = 50;
    SetAxis(Axis(), 10, 20, 1);
    // The start arrow of a horizontal axis moves towards larger values.
    arrows->Click(true);
    ExpectAxis(Axis(), {15, 25}, "moved by the tool");
    SetAxis(Axis(), 2, 12, 1);
    // The end arrow moves by half the span to -3 to 7, and the navigator's check shifts that to 0
    // to 10.
    arrows->Click(false);
    ExpectAxis(Axis(), {0, 10}, "held at the limit");
}

TEST_F(AxisNavigatorTest, ArrowClicksOnLogarithmicGrids) {
    WireChartEvents();
    AxisConstraintsT log(10, grid_log, 1, 1e6, 10, 1e6);
    AxisConstraintsT decades(10, grid_log_decades, 1, 1e6, 10, 1e6);
    const struct {
        AxisConstraintsT* c;
        double percent;
        bool atStart;
        Range out;
    } cases[] = {
        // Half of the two decades shown: one decade.
        {&log, 50, false, {10, 1000}},
        {&log, 50, true, {1000, 100000}},
        {&log, 25, false, {std::sqrt(10.0) * 10, std::sqrt(10.0) * 1000}},
        // One whole decade, whatever the percentage.
        {&decades, 0.5, false, {10, 1000}},
        {&decades, 90, true, {1000, 100000}},
    };
    for (const auto& c : cases) {
        nav->set_constraints(c.c);
        // The range is set after the constraints, because set_constraints fits the current range
        // to the new rules and could change the starting point. On this scale a percentage is a
        // share of the decades shown: 25 percent of two is half a decade, a factor of sqrt(10).
        SetAxis(Axis(), 100, 10000, 0);
        arrows->ScrollPercent = c.percent;
        arrows->Click(c.atStart);
        ExpectAxis(Axis(), c.out, c.c == &log ? "grid 5" : "grid 4");
    }
    // A vertical axis scrolls the other way round.
    TAxisArrowTool* leftArrows = MakeArrows(chart->LeftAxis());
    nav->set_parameter(chart->LeftAxis(), leftArrows, nullptr, nullptr, nullptr, &log, chart.get(),
                       nullptr);
    // Follows the re-targeting because the left axis must itself be switched to a logarithmic
    // scale.
    nav->set_constraints(&log);
    // Run again for the new arrow tool, which was not part of the navigator at the first call.
    WireChartEvents();
    SetAxis(chart->LeftAxis(), 100, 10000, 0);
    leftArrows->ScrollPercent = 50;
    leftArrows->Click(true);
    ExpectAxis(chart->LeftAxis(), {10, 1000}, "vertical start arrow");
}

TEST_F(AxisNavigatorTest, MouseZoomAndDoubleClick) {
    SetAxis(Axis(), 3.3, 7.1, 0);
    // mouse_zoom relies on mouse_zoom_allowed, which update_visibility sets along with the zoom-in
    // button. Without that call it does nothing.
    nav->mouse_zoom(); // the zoom-in button was never seen visible
    EXPECT_TRUE(log.calls.empty());
    nav->update_visibility();
    ASSERT_TRUE(nav->mouse_zoom_allowed);
    nav->mouse_zoom();
    // The range chosen with the mouse is left off the grid; only the step is renewed, from 0 to
    // 0.4.
    ExpectAxis(Axis(), {3.3, 7.1}, "kept");
    EXPECT_DOUBLE_EQ(Axis()->Increment(), 0.4);

    AxisDataRangeT range(series->YValues());
    nav->data_range = &range;
    TRect plot = chart->ChartRect();
    int l = Axis()->PosLabels();
    // double_click takes screen coordinates. The point lies 2 pixels below the label line, inside
    // the band IsOnAxis measures; 30 pixels higher it is in the plot and is ignored.
    TPoint onAxis = chart->ClientToScreen(TPoint{(plot.Left + plot.Right) / 2, l + 2});
    nav->double_click(TPoint{onAxis.X, onAxis.Y - 30});
    ExpectAxis(Axis(), {3.3, 7.1}, "a click in the plot");
    nav->double_click(onAxis);
    ExpectAxis(Axis(), {0, 100}, "scaled to the data");
}

TEST_F(AxisNavigatorTest, IsOnAxis) {
    TRect R = chart->ChartRect();
    int L = Axis()->PosLabels();
    int mid = (R.Left + R.Right) / 2;
    // The pixel limits in the table depend on this font height, so another font stops the test
    // here instead of giving puzzling failures below.
    ASSERT_EQ(Axis()->LabelsFont().Height(), -11);
    const struct {
        TPoint p;
        bool withArrows, onAxis;
    } cases[] = {
        {{mid, L + 1}, true, true},         {{mid, L + 14}, true, true}, // a band of 11 + 3 pixels
        {{mid, L + 15}, true, false},       {{mid, L - 1}, true, false},
        {{R.Left + 5, L + 1}, true, false}, // on the start arrow
        {{R.Left + 5, L + 1}, false, true}, {{R.Right - 5, L + 1}, true, false},
    };
    for (const auto& c : cases) {
        // The arrow area is cut out of the axis only while the navigator has an arrow tool: the
        // same point, 5 pixels from the left, is off the axis with it and on it without.
        nav->arrows = c.withArrows ? arrows : nullptr;
        EXPECT_EQ(nav->is_on_axis(c.p, false), c.onAxis) << c.p.X << "," << c.p.Y;
        TPoint screen = chart->ClientToScreen(c.p);
        EXPECT_EQ(nav->is_on_axis(screen, true), c.onAxis) << c.p.X << "," << c.p.Y;
    }
    // Only the part of the plot the axis covers.
    nav->arrows = nullptr;
    // The axis now ends at the middle of the plot, so points 5 pixels either side of mid fall on
    // different sides of its end.
    Axis()->SetEndPosition(50);
    EXPECT_FALSE(nav->is_on_axis(TPoint{mid + 5, L + 1}, false));
    EXPECT_TRUE(nav->is_on_axis(TPoint{mid - 5, L + 1}, false));
    Axis()->SetEndPosition(100);

    // A vertical axis: its labels lie left of L.
    AxisNavigatorT vertical(chart->LeftAxis(), nullptr, nullptr, nullptr, nullptr, &constraints,
                            chart.get(), nullptr);
    R = chart->ChartRect();
    int vl = chart->LeftAxis()->PosLabels();
    int w = chart->LeftAxis()->MaxLabelsWidth();
    ASSERT_GT(w, 0);
    int vmid = (R.Top + R.Bottom) / 2;
    // The band includes both ends of the label width: vl - w is a hit, one pixel further left or
    // right of vl is not.
    EXPECT_TRUE(vertical.is_on_axis(TPoint{vl - w, vmid}, false));
    EXPECT_FALSE(vertical.is_on_axis(TPoint{vl - w - 1, vmid}, false));
    EXPECT_FALSE(vertical.is_on_axis(TPoint{vl + 1, vmid}, false));
    // An axis on the other side: above L.
    AxisNavigatorT top(chart->TopAxis(), nullptr, nullptr, nullptr, nullptr, &constraints,
                       chart.get(), nullptr);
    SetAxis(chart->TopAxis(), 0, 10, 1);
    int tl = chart->TopAxis()->PosLabels();
    R = chart->ChartRect();
    mid = (R.Left + R.Right) / 2;
    EXPECT_TRUE(top.is_on_axis(TPoint{mid, tl - 14}, false));
    EXPECT_FALSE(top.is_on_axis(TPoint{mid, tl + 1}, false));
}

TEST_F(AxisNavigatorTest, IsOnArrows) {
    TRect R = chart->ChartRect();
    int L = Axis()->PosLabels();
    // The points lie on opposite sides of the axis line, 3 pixels below and 3 above, so both
    // halves of the arrow area are tested.
    TPoint start{R.Left + 2, L + 3}, end{R.Right - 2, L - 3}, middle{(R.Left + R.Right) / 2, L};
    const struct {
        TAxisArrowToolPosition position;
        bool start, end;
    } cases[] = {{aaStart, true, false}, {aaEnd, false, true}, {aaBoth, true, true}};
    for (const auto& c : cases) {
        arrows->SetPosition(c.position);
        EXPECT_EQ(nav->is_on_arrows(start, false), c.start) << c.position;
        EXPECT_EQ(nav->is_on_arrows(end, false), c.end) << c.position;
        EXPECT_FALSE(nav->is_on_arrows(middle, false));
        EXPECT_EQ(nav->is_on_arrows(chart->ClientToScreen(start), true), c.start);
    }
    // The last case left both arrows shown, so this miss comes from the distance of 11 pixels
    // alone, and the next one from the inactive tool.
    EXPECT_FALSE(nav->is_on_arrows(TPoint{R.Left + 2, L + 11}, false));
    arrows->SetActive(false);
    EXPECT_FALSE(nav->is_on_arrows(start, false));
    nav->arrows = nullptr;
    EXPECT_FALSE(nav->is_on_arrows(start, false));
}

TEST_F(AxisNavigatorTest, ArrangeElements) {
    zoomIn->SetBounds(1, 2, 20, 18);
    zoomOut->SetBounds(1, 2, 20, 18);
    TRect R = chart->ChartRect();
    nav->arrange_elements();
    // On a horizontal axis zoom-out sits at the low end and zoom-in at the high end, with its
    // right edge on the plot edge: R.Right less the width 20.
    EXPECT_EQ(zoomOut->Left(), R.Left);
    EXPECT_EQ(zoomIn->Left(), R.Right - 20);
    EXPECT_EQ(zoomIn->Top(), Axis()->PosLabelsOuter()); // below the labels
    EXPECT_EQ(zoomOut->Top(), zoomIn->Top());

    // A vertical axis with a companion below the zoom-out button.
    auto* note = new TAnnotationTool(chart.get());
    note->SetParentChart(chart.get());
    AxisNavigatorT vertical(chart->LeftAxis(), nullptr, note, zoomIn, zoomOut, &constraints,
                            chart.get(), nullptr);
    vertical.arrange_elements();
    R = chart->ChartRect();
    // On a vertical axis the high end is at the top, so zoom-in goes there and zoom-out ends at
    // the bottom edge, 18 pixels high. The companion follows 10 pixels below the plot.
    EXPECT_EQ(zoomIn->Top(), R.Top);
    EXPECT_EQ(zoomOut->Top(), R.Bottom - 18);
    EXPECT_EQ(note->Top(), R.Bottom + 10);
    int left = chart->LeftAxis()->PosLabelsOuter() - 20; // left of the labels
    EXPECT_EQ(zoomIn->Left(), left);
    EXPECT_EQ(zoomOut->Left(), left);
    EXPECT_EQ(note->Left(), left);

    // Fixed along the axis: only moved across it.
    vertical.fixed_along = true;
    // Put back to 1, 2 so that a coordinate that was not arranged can be recognised by its old
    // value.
    zoomIn->SetBounds(1, 2, 20, 18);
    vertical.arrange_elements();
    EXPECT_EQ(zoomIn->Top(), 2);
    EXPECT_EQ(zoomIn->Left(), left);
    // Fixed both ways: nothing moves.
    vertical.set_inout_buttons_fixed(true);
    zoomIn->SetBounds(1, 2, 20, 18);
    vertical.arrange_elements();
    EXPECT_EQ(zoomIn->Left(), 1);
    EXPECT_EQ(zoomIn->Top(), 2);
    // Fixed across only.
    vertical.fixed_along = false;
    // After this call with false the buttons are still held across the axis: Left stays 1 while
    // Top goes back to the plot's top edge.
    vertical.set_inout_buttons_fixed(false);
    vertical.arrange_elements();
    EXPECT_EQ(zoomIn->Left(), 1);
    EXPECT_EQ(zoomIn->Top(), R.Top);

    // An axis on the other side: right of its labels, or above them.
    SetAxis(chart->RightAxis(), 0, 10, 1);
    // Shares the buttons with the earlier navigators, but the fixed flags belong to each
    // navigator, so this one moves them freely.
    AxisNavigatorT right(chart->RightAxis(), nullptr, nullptr, zoomIn, zoomOut, &constraints,
                         chart.get(), nullptr);
    right.arrange_elements();
    EXPECT_EQ(zoomIn->Left(),
              chart->RightAxis()->PosLabels() + chart->RightAxis()->MaxLabelsWidth());
    SetAxis(chart->TopAxis(), 0, 10, 1);
    AxisNavigatorT top(chart->TopAxis(), nullptr, nullptr, zoomIn, zoomOut, &constraints,
                       chart.get(), nullptr);
    top.arrange_elements();
    EXPECT_EQ(zoomIn->Top(), chart->TopAxis()->PosLabelsOuter() - 18);
}

TEST_F(AxisNavigatorTest, StandardButtonHandlers) {
    WireChartEvents();
    SetAxis(Axis(), 0, 10, 1);
    // From width 10 the next smaller grid width is 8, and zooming out returns to 10, with the
    // lower limit 0 still held.
    zoomIn->Click();
    ExpectAxis(Axis(), {0, 8}, "zoomed in");
    zoomOut->Click();
    ExpectAxis(Axis(), {0, 10}, "zoomed out");
}

// ------------------------------------------------------------ time labels

namespace {

struct Label {
    double x;
    std::string text;
};

// Also checks that the label points lie at y -20000, far outside the 0 to 100 of the chart data,
// so the labels' x and text are what matters.
std::vector<Label> Labels(TFastLineSeries* s) {
    std::vector<Label> list;
    for (int i = 0; i < s->Count(); ++i) {
        EXPECT_EQ(s->YValue(i), -20000);
        list.push_back({s->XValue(i), s->Labels(i).ToUtf8()});
    }
    return list;
}

} // namespace

TEST_F(AxisNavigatorTest, WallClockLabelsFromDateTimeValues) {
    auto* labels = new TFastLineSeries(chart.get());
    SetAxis(Axis(), 0.1, 1.5, 0.25);
    // The axis counts days, so a step of 0.25 is six hours. Labels start at the first multiple of
    // the step inside the range, 0.25 and not 0.1, and include the end 1.5. A whole day, 1.0,
    // shows the date instead of the time.
    LabelWallClockAxis(Axis(), labels, nullptr);
    EXPECT_EQ(Axis()->LabelStyle(), talText);
    const double xs[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5};
    auto list = Labels(labels);
    ASSERT_EQ(list.size(), std::size(xs));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_NEAR(list[i].x, xs[i], 1e-12);
        bool date = xs[i] == 1.0;
        EXPECT_EQ(list[i].text,
                  (date ? DateToStr(TDateTime(xs[i])) : TimeToStr(TDateTime(xs[i]))).ToUtf8());
    }

    // No step to count by: cleared and no labels.
    for (double increment : {0.0, -0.25}) {
        SetAxis(Axis(), 0.1, 1.5, increment);
        // Set to another style first, so that talText afterwards shows the call sets it even when
        // it makes no labels. The count of 0 shows the six earlier labels were removed.
        Axis()->SetLabelStyle(talValue);
        LabelWallClockAxis(Axis(), labels, nullptr);
        EXPECT_EQ(labels->Count(), 0);
        EXPECT_EQ(Axis()->LabelStyle(), talText);
    }
    // A step too small to advance t.
    SetAxis(Axis(), 1, 2, 1e-17);
    LabelWallClockAxis(Axis(), labels, nullptr);
    EXPECT_EQ(labels->Count(), 0);
}

TEST_F(AxisNavigatorTest, WallClockLabelsFromMemory) {
    TDateTime day = EncodeDate(2021, 3, 4);
    // Second 0 of the recording is 10:07:13. The axis is 0.19 days long, about 4 h 34 min, and so
    // ends near 14:41: the full hours 11, 12, 13 and 14 get labels, placed by clock time and not
    // at round axis values.
    WallClockMemoryT memory(SecondsT(0.0), TDateTime(day + EncodeTime(10, 7, 13, 0)));
    auto* labels = new TFastLineSeries(chart.get());
    SetAxis(Axis(), 0, 0.19, 1.0 / 24);
    LabelWallClockAxis(Axis(), labels, &memory);
    auto list = Labels(labels);
    ASSERT_EQ(list.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // 11:00 lies 52 min 47 s after the start of the recording.
        EXPECT_NEAR(list[i].x, (3167 + 3600.0 * i) / 86400, 1e-9);
        EXPECT_EQ(list[i].text, TimeToStr(day + EncodeTime(11 + i, 0, 0, 0)).ToUtf8());
    }

    // Through the navigator: labelled when set, again after every change.
    nav->set_wall_clock(&memory, labels);
    EXPECT_EQ(nav->get_wall_clock(), &memory);
    EXPECT_EQ(labels->Count(), 4);
    nav->zoom_out();
    EXPECT_EQ(Axis()->LabelStyle(), talText);
    ASSERT_GT(labels->Count(), 0);
    EXPECT_GE(labels->XValue(0), Axis()->Minimum());
    int afterZoom = labels->Count();
    // A different count shows that the labels were rebuilt for the wider range and not left over.
    EXPECT_NE(afterZoom, 4);

    // Taking the memory away clears the old labels and shows plain values.
    auto* other = new TFastLineSeries(chart.get());
    // The series changes together with the memory, so the navigator has to clear the old series
    // before it lets go of it; otherwise its labels would stay on the chart.
    nav->set_wall_clock(nullptr, other);
    EXPECT_EQ(labels->Count(), 0);
    EXPECT_EQ(Axis()->LabelStyle(), talValue);
    nav->relabel_axis(); // no memory, no date-time format: nothing
    EXPECT_EQ(other->Count(), 0);
}
