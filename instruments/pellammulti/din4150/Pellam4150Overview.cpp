// The overview chart of the graphics page: every result of the measurement
// shown is a bar over its time span, coloured by its rating, and the time
// navigation around it (typed periods, cursor on the store row, zoom).
#include "Pellam4150Form.h"

#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "DateUtils.h"
#include "ExtCtrls.h"
#include "ListCtrls.h"
#include "MaskEdit.h"
#include "MultiText.h"
#include "Timehelper.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions on the time axis are in days, while results carry seconds, so 86400 converts between
// the two throughout.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinRange = 3.0 * kSecond;
constexpr double kMaxRange = 31.0;

int Rating(const ResultT* r) {
    return static_cast<int>(r->flags & resultRatingMask);
}

long long Column(double x, double axis_min, double days_per_pixel) {
    return static_cast<long long>(std::trunc((x - axis_min) / days_per_pixel));
}

// The last point of the bars at or before t (days); -1 when there is none.
std::ptrdiff_t LastPointAtOrBefore(const TForm_Pellam4150::OverviewBarsT& bars, double t) {
    // The whole list is scanned, so of several points with the same x the last one is returned.
    std::ptrdiff_t k = -1;
    for (std::size_t i = 0; i < bars.size(); ++i)
        if (bars.x[i] <= t)
            k = static_cast<std::ptrdiff_t>(i);
    return k;
}

} // namespace

// ---------------------------------------------------------------- bar points

void TForm_Pellam4150::AddBarPoints(OverviewBarsT& bars, double start, double end, double height,
                                    double axis_min, double axis_max, double days_per_pixel) {
    // A bar list is a staircase: each point holds its height until the next point, and a closing
    // point of height 0 ends the last bar. A new bar is appended, joined to the last one or merged
    // into it, depending on the pixel columns. The negated comparison also catches NaN, and the
    // fallback keeps Column from dividing by zero.
    if (!(days_per_pixel > 0))
        days_per_pixel = 1.0;
    // A bar is at least one pixel wide, or short results would vanish: at 0.01 days per pixel, 2.0
    // to 2.001 becomes 2.0 to 2.01.
    end = start + std::max(end - start, days_per_pixel);
    // Bars wholly beside the axis are dropped. One that is partly visible keeps its full extent
    // and is left to the chart to clip.
    if (end < axis_min || start > axis_max)
        return;
    const std::size_t n = bars.size();
    // True when the new bar starts no later than the column in which the last bar ends, so that no
    // gap would be visible between them. Point n - 2 is the start of the last bar and n - 1 its
    // closing point.
    if (n >= 2 && Column(start, axis_min, days_per_pixel) <=
                      Column(bars.x[n - 1], axis_min, days_per_pixel)) {
        // Both bars start in the same column, so they share one bar with the greater height. At
        // one day per pixel from 0, adding 2.5 to 3.5 with height 7 to (2.1, 5), (3.1, 0) gives
        // (2.1, 7), (3.5, 0).
        if (Column(bars.x[n - 2], axis_min, days_per_pixel) >=
            Column(start, axis_min, days_per_pixel)) {
            bars.y[n - 2] = std::max(bars.y[n - 2], height);
            bars.x[n - 2] = std::min(bars.x[n - 2], start);
            // The merged bar never ends before what it already covered.
            bars.x[n - 1] = std::max(bars.x[n - 1], end);
        } else {
            // The old closing point turns into the start of the new bar. Adding 6 to 9 with height
            // 3 to (2, 5), (6, 0) gives (2, 5), (6, 3), (9, 0), so a list may hold an odd number
            // of points.
            bars.x[n - 1] = start;
            bars.y[n - 1] = height;
            bars.x.push_back(end);
            bars.y.push_back(0);
        }
        return;
    }
    // There is a visible gap: the previous closing point stays and holds the height at 0 up to the
    // new start.
    bars.x.push_back(start);
    bars.y.push_back(height);
    bars.x.push_back(end);
    bars.y.push_back(0);
}

// Ends the bars at t and discards what lies behind it. The bar that contains t is shortened, in
// contrast to RemoveBarsFrom, which keeps that bar's end.
void TForm_Pellam4150::CutBarsAt(OverviewBarsT& bars, double t) {
    const std::size_t n = bars.size();
    if (n < 2)
        return;
    const std::ptrdiff_t k = LastPointAtOrBefore(bars, t);
    // Even the first bar starts after t, so nothing is left.
    if (k < 0) {
        bars.clear();
        return;
    }
    const auto uk = static_cast<std::size_t>(k);
    // The bars already end at or before t, and a cut must not lengthen them.
    if (uk == n - 1)
        return;
    bars.x[uk + 1] = t;
    // The point after k moves to t, and one more point closes the list at height 0 if there is
    // room. Cutting (2, 5), (6, 3), (9, 0) at 4 gives (2, 5), (4, 3), (4, 0), whereas a cut at 7
    // only moves the closing point: (2, 5), (6, 3), (7, 0).
    if (uk + 2 < n) {
        bars.x[uk + 2] = t;
        bars.y[uk + 2] = 0;
        bars.x.resize(uk + 3);
        bars.y.resize(uk + 3);
    } else {
        bars.y[uk + 1] = 0;
    }
}

// Drops every bar that starts after t. A bar begun earlier keeps its own end, so the caller passes
// a t slightly before the start of the bar to be removed.
void TForm_Pellam4150::RemoveBarsFrom(OverviewBarsT& bars, double t) {
    const std::size_t n = bars.size();
    if (n < 2)
        return;
    const std::ptrdiff_t k = LastPointAtOrBefore(bars, t);
    if (k < 0) {
        bars.clear();
        return;
    }
    const auto uk = static_cast<std::size_t>(k);
    // Point k is the start of a bar that stays. The next point becomes its closing point, even if
    // it was the start of a joined bar: (2, 5), (6, 3), (9, 0) with t = 5.99 becomes (2, 5), (6,
    // 0).
    if (bars.y[uk] > 0 && uk + 1 < n) {
        bars.y[uk + 1] = 0;
        bars.x.resize(std::min(n, uk + 2));
        bars.y.resize(std::min(n, uk + 2));
    } else {
        // Point k has height 0 and already closes the bar before it, so the list simply ends
        // there.
        bars.x.resize(uk + 1);
        bars.y.resize(uk + 1);
    }
}

// Ties each series to its list: 0 good, 1 warning, 2 alarm. The test for null keeps a null
// argument from matching a series member that has not been set yet, and callers take a null result
// as nothing to draw.
TForm_Pellam4150::OverviewBarsT* TForm_Pellam4150::BarsOf(TAreaSeries* series) {
    if (series && series == overview_good_series)
        return &overview_bars[0];
    if (series && series == overview_warning_series)
        return &overview_bars[1];
    if (series && series == overview_alarm_series)
        return &overview_bars[2];
    return nullptr;
}

namespace {

// The series shows exactly the points of its bar list.
void CopyBarsToSeries(const TForm_Pellam4150::OverviewBarsT& bars, TAreaSeries* series) {
    if (!series)
        return;
    // The series is rebuilt completely, because merging and cutting also change points that were
    // copied before.
    series->Clear();
    for (std::size_t i = 0; i < bars.size(); ++i)
        series->AddXY(bars.x[i], bars.y[i], "", clTeeColor);
}

} // namespace

// ---------------------------------------------------------------- controls

void TForm_Pellam4150::BuildOverviewControls() {
    // The order of the steps counts here: the page comes before the panel and the chart that stand
    // on it, and the axes and series before the tools and handlers that use them.
    TabSheet_Graphics = PlacePage(this, PageControl1, "TabSheet_Graphics", "Messgrafik");
    if (TabSheet_Storage)
        TabSheet_Graphics->SetPageIndex(TabSheet_Storage->PageIndex() + 1);
    // The new page takes over the bounds of the page being shown, so that the width read next is
    // that of a real page. If it is still not positive, 584 serves instead.
    if (TTabSheet* shown = PageControl1->ActivePage())
        TabSheet_Graphics->SetBoundsRect(shown->BoundsRect());
    const int width = TabSheet_Graphics->ClientWidth() > 0 ? TabSheet_Graphics->ClientWidth() : 584;

    Panel_OverviewTop =
        PlaceControl<TPanel>(this, TabSheet_Graphics, "Panel_OverviewTop", 0, 0, width, 54);
    Panel_OverviewTop->SetAlign(alTop);
    Label_OverviewPeriod = PlaceControl<TLabel>(this, Panel_OverviewTop, "Label_OverviewPeriod", 4,
                                                6, 150, 14, "Anzuzeigender Zeitraum:      von");
    ComboBox_OverviewDateFrom = PlaceControl<TComboBox>(
        this, Panel_OverviewTop, "ComboBox_OverviewDateFrom", 160, 2, 90, 21);
    MaskEdit_OverviewTimeFrom = PlaceControl<TMaskEdit>(
        this, Panel_OverviewTop, "MaskEdit_OverviewTimeFrom", 254, 2, 60, 21);
    Label_OverviewTo =
        PlaceControl<TLabel>(this, Panel_OverviewTop, "Label_OverviewTo", 320, 6, 20, 14, "bis");
    ComboBox_OverviewDateTo =
        PlaceControl<TComboBox>(this, Panel_OverviewTop, "ComboBox_OverviewDateTo", 344, 2, 90, 21);
    MaskEdit_OverviewTimeTo =
        PlaceControl<TMaskEdit>(this, Panel_OverviewTop, "MaskEdit_OverviewTimeTo", 438, 2, 60, 21);
    for (TMaskEdit* edit : {MaskEdit_OverviewTimeFrom, MaskEdit_OverviewTimeTo}) {
        // The 1 in the mask keeps the colons in Text, so the text can be read as hours, minutes
        // and seconds. Mask and text are set before OnChange is assigned, so these first values do
        // not start the handler.
        edit->SetEditMask("!90:00:00;1;");
        edit->SetText("00:00:00");
        edit->OnChange = [this](TObject* s) { OverviewMaskEditTimeChange(s); };
        edit->OnEnter = [this](TObject* s) { MaskEdit_Enter(s); };
        edit->OnExit = [this](TObject* s) { MaskEdit_Exit(s); };
        edit->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
            MaskEdit_KeyDown(s, k, sh);
        };
    }
    for (TComboBox* combo : {ComboBox_OverviewDateFrom, ComboBox_OverviewDateTo})
        combo->OnChange = [this](TObject* s) { OverviewComboBoxDateChange(s); };
    SpeedButton_OverviewFollowsFocus =
        PlaceControl<TSpeedButton>(this, Panel_OverviewTop, "SpeedButton_OverviewFollowsFocus", 4,
                                   28, 220, 22, "Zeile im Messwertspeicher entspricht Cursor");
    // A group of its own together with AllowAllUp makes the button a switch: it stays down until
    // the next click. The same holds for the button in group 12.
    SpeedButton_OverviewFollowsFocus->SetGroupIndex(11);
    SpeedButton_OverviewFollowsFocus->SetAllowAllUp(true);
    SpeedButton_OverviewFollowsFocus->OnClick = [this](TObject* s) {
        SpeedButton_OverviewFollowsFocusClick(s);
    };
    SpeedButton_Overview_NoWarn =
        PlaceControl<TSpeedButton>(this, Panel_OverviewTop, "SpeedButton_Overview_NoWarn", 228, 28,
                                   130, 22, "Nur Alarme anzeigen");
    SpeedButton_Overview_NoWarn->SetGroupIndex(12);
    SpeedButton_Overview_NoWarn->SetAllowAllUp(true);
    // The handler passes no state on, because DrawResultInOverview reads the button's position
    // while the bars are redrawn.
    SpeedButton_Overview_NoWarn->OnClick = [this](TObject*) { RedrawOverview(); };
    Label_SavePeriod =
        PlaceControl<TLabel>(this, Panel_OverviewTop, "Label_SavePeriod", 364, 32, 60, 14, "alle");
    MaskEdit_SavePeriod =
        PlaceControl<TMaskEdit>(this, Panel_OverviewTop, "MaskEdit_SavePeriod", 430, 28, 60, 21);
    MaskEdit_SavePeriod->SetEditMask("!90:00:00;1;");
    MaskEdit_SavePeriod->SetText("24:00:00");
    MaskEdit_SavePeriod->OnChange = [this](TObject* s) { MaskEdit_SavePeriodChange(s); };
    MaskEdit_SavePeriod->OnEnter = [this](TObject* s) { MaskEdit_SavePeriodEnter(s); };
    MaskEdit_SavePeriod->OnExit = [this](TObject* s) { MaskEdit_SavePeriodExit(s); };
    MaskEdit_SavePeriod->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
        MaskEdit_SavePeriodKeyDown(s, k, sh);
    };
    BitBtn_Print_Graphics = PlaceControl<TBitBtn>(this, Panel_OverviewTop, "BitBtn_Print_Graphics",
                                                  width - 36, 2, 32, 25);
    BitBtn_Print_Graphics->OnClick = [this](TObject* s) { BitBtn_Print_GraphicsClick(s); };
    // The tool bar's texts take the room they need: each control stands 4
    // pixels after the one before it.
    auto after = [](TControl* before, TControl* next) {
        next->SetLeft(before->Left() + before->Width() + 4);
    };
    auto fitCaption = [](TControl* c, int room) {
        // Only widens a control, never narrows it; room is the space beside the text.
        c->SetWidth(std::max(c->Width(),
                             TextMeasurer::Instance().TextWidth(c->Font(), c->Caption()) + room));
    };
    // Widths come before positions, since each position is worked out from the width of the
    // control to its left.
    fitCaption(SpeedButton_OverviewFollowsFocus, 12);
    fitCaption(SpeedButton_Overview_NoWarn, 12);
    // The calls run from left to right, because each one reads the place that the call before it
    // has set. The first control of each row keeps its own place.
    after(Label_OverviewPeriod, ComboBox_OverviewDateFrom);
    after(ComboBox_OverviewDateFrom, MaskEdit_OverviewTimeFrom);
    after(MaskEdit_OverviewTimeFrom, Label_OverviewTo);
    after(Label_OverviewTo, ComboBox_OverviewDateTo);
    after(ComboBox_OverviewDateTo, MaskEdit_OverviewTimeTo);
    after(SpeedButton_OverviewFollowsFocus, SpeedButton_Overview_NoWarn);
    after(SpeedButton_Overview_NoWarn, Label_SavePeriod);
    after(Label_SavePeriod, MaskEdit_SavePeriod);
    Timer_SavePeriod = new TTimer(this);
    Timer_SavePeriod->SetName("Timer_SavePeriod");
    // Created stopped. The interval of 86,400,000 milliseconds is 24 hours and matches the text
    // "24:00:00" of the edit field.
    Timer_SavePeriod->SetEnabled(false);
    Timer_SavePeriod->SetInterval(86400u * 1000u);
    Timer_SavePeriod->OnTimer = [this](TObject* s) { Timer_SavePeriodTimer(s); };

    Chart_Overview =
        PlaceControl<TChart>(this, TabSheet_Graphics, "Chart_Overview", 0, 54, width, 400);
    Chart_Overview->SetAlign(alClient);
    Chart_Overview->SetColor(static_cast<TColor>(14737632));
    Chart_Overview->Title.Visible = false;
    Chart_Overview->MarginLeft = 44;
    // Room for half a time label past the axis end.
    Chart_Overview->MarginRight = 28;
    // Kept in members because the range, the bars and the cursor all read the axis limits through
    // them.
    overview_time_axis = Chart_Overview->BottomAxis();
    overview_value_axis = Chart_Overview->LeftAxis();
    overview_value_axis->Title().Caption = "mm/s";
    // The navigator writes the time labels as texts of a series on both axes;
    // the value axis keeps its numbers.
    overview_value_axis->SetLabelStyle(talValue);
    auto area = [this](const char* name, TColor colour) {
        auto* s = new TAreaSeries(this);
        s->SetName(name);
        s->SetParentChart(Chart_Overview);
        // Stairs make each value hold until the next point, and the bar lists are built on that.
        // Without them the bars would become slopes.
        s->Stairs = true;
        s->XValues()->DateTime = true;
        s->LinePen.Visible = false;
        s->Marks()->Visible = false;
        s->SetSeriesColor(colour);
        // Stays inactive until RedrawOverview has drawn a measurement.
        s->SetActive(false);
        return s;
    };
    // The series join the chart from good to alarm. TeeChart paints them in that order, so an
    // alarm lies over a warning and a warning over a good result.
    Series4 = area("Series4", clLime);
    Series1 = area("Series1", clYellow);
    Series2 = area("Series2", clRed);
    Series3 = new TFastLineSeries(this);
    Series3->SetName("Series3");
    Series3->SetParentChart(Chart_Overview);
    // The rest of the code works with these names; BarsOf compares against the first three.
    overview_good_series = Series4;
    overview_warning_series = Series1;
    overview_alarm_series = Series2;
    overview_label_series = Series3;

    ChartTool_Arrows_t = new TAxisArrowTool(this);
    ChartTool_Arrows_t->SetName("ChartTool_Arrows_t");
    ChartTool_Arrows_t->SetParentChart(Chart_Overview);
    ChartTool_Arrows_t->SetAxis(overview_time_axis);
    ChartTool_Arrows_t->OnClick = [this](TAxisArrowTool*, bool) {
        overview_time_nav.check_scrolled();
    };
    ChartTool_Cursor = new TCursorTool(this);
    ChartTool_Cursor->SetName("ChartTool_Cursor");
    ChartTool_Cursor->SetParentChart(Chart_Overview);
    ChartTool_Cursor->Style = cssVertical;
    ChartTool_Cursor->Pen.Color = clTeal;
    ChartTool_Cursor->Pen.Width = 2;
    // The cursor appears only while the button that ties it to the store row is down.
    ChartTool_Cursor->SetActive(false);
    ChartTool_Cursor->OnChange = [this](TCursorTool*, int, int, double x, double, TChartSeries*,
                                        int) { ChartTool_CursorChange(x); };
    auto button = [this](const char* name) {
        return PlaceControl<VAzBitmapButton>(this, Chart_Overview, name, 0, 0, 16, 16);
    };
    VrBButton_tZoomIn = button("VrBButton_tZoomIn");
    VrBButton_tZoomOut = button("VrBButton_tZoomOut");
    VrBButton_YZoomIn = button("VrBButton_YZoomIn");
    VrBButton_YZoomOut = button("VrBButton_YZoomOut");
    // The navigators place the buttons along their axes; across them they
    // stay where they are put here: the time buttons on the chart's lower
    // edge, below the time labels, the value buttons at its left edge.
    for (VAzBitmapButton* b : {VrBButton_tZoomIn, VrBButton_tZoomOut}) {
        // The anchor at the bottom preserves this distance to the lower edge when the chart
        // changes its height.
        b->SetTop(Chart_Overview->ClientHeight() - 17);
        b->SetAnchors({akLeft, akBottom});
    }
    for (VAzBitmapButton* b : {VrBButton_YZoomIn, VrBButton_YZoomOut})
        b->SetLeft(1);
    VrBButton_tZoomIn->OnClick = [this](TObject*) { overview_time_nav.zoom_in(); };
    VrBButton_tZoomOut->OnClick = [this](TObject*) { overview_time_nav.zoom_out(); };
    VrBButton_YZoomIn->OnClick = [this](TObject*) { overview_value_nav.zoom_in(); };
    VrBButton_YZoomOut->OnClick = [this](TObject*) { overview_value_nav.zoom_out(); };

    // The limits and the permission are passed by reference, so the navigator can change or refuse
    // a scroll before it takes place.
    Chart_Overview->OnAllowScroll = [this](TChartAxis* a, double& mn, double& mx, bool& allow) {
        overview_time_nav.allow_scroll(a, mn, mx, allow);
    };
    Chart_Overview->OnScroll = [this](TObject*) { overview_time_nav.mouse_scroll(); };
    Chart_Overview->OnZoom = [this](TObject*) { overview_time_nav.mouse_zoom(); };
    Chart_Overview->OnDblClick = [this](TObject*) {
        // The double-click event carries no position, so the point of the last mouse press stands
        // in for it.
        Chart_OverviewDblClick(Chart_Overview->MouseDownPoint());
    };
    Chart_Overview->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
        Chart_OverviewMouseDown(b, x, y);
    };
    Chart_Overview->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
        Chart_OverviewMouseUp(b, x, y);
    };
    // Needed for the first paint only; the handler removes itself.
    Chart_Overview->OnAfterDraw = [this](TObject* s) { Chart_OverviewAfterDraw(s); };

    // The navigators are bound to these controls by the window's construction.
}

// ---------------------------------------------------------------- period

void TForm_Pellam4150::ComputeOverviewRange() {
    // Works out two ranges in turn. The first spans the whole measurement with a margin and
    // becomes the limit for navigation; the second, used only while switched on, is the window to
    // show. Both are stored in overview_data_from and overview_data_to, where the second replaces
    // the first.
    double from, to;
    if (overview_result) {
        from = overview_result->timeSinceStart / 86400.0;
        to = (overview_result->timeSinceStart + overview_result->duration) / 86400.0;
    } else {
        // Without a result the range starts now and lasts ten minutes.
        from = ClockNow();
        to = from + 10 * 60 * kSecond;
    }
    if (overview_result && overview_result == overall_result)
        to += 1.0;
    // A tenth of the length is added on each side: ten minutes gain one minute before and one
    // after.
    const double margin = 0.1 * (to - from);
    from -= margin;
    to += margin;
    // A result without a duration would otherwise give an axis of no length.
    if (from + kMinRange > to)
        to = from + kMinRange;
    overview_data_from = from;
    overview_data_to = to;
    // The limits have to be passed on here, while from and to still hold the wide range.
    overview_time_constraints.set_minmax(from, to);
    overview_time_nav.update_visibility();

    if (!SwitchedOn)
        return;
    // While measuring, the window keeps the length that the axis shows at present, so a zoom
    // chosen by the user survives.
    const double span = overview_time_axis->Maximum() - overview_time_axis->Minimum();
    if (overview_result) {
        from = overview_result->timeSinceStart / 86400.0;
        to = from + span;
    } else {
        from = ClockNow();
        // The flag is used up by the first call that has no result: that one opens ten minutes,
        // later ones keep the visible length.
        if (live_window_pending) {
            to = from + 10 * 60 * kSecond;
            live_window_pending = false;
        } else {
            to = from + span;
        }
    }
    // Both ends move back by a tenth, so the length stays the same and the start stands clear of
    // the left edge: a window of 600 seconds runs from 60 before the start to 540 after it.
    const double shift = 0.1 * (to - from);
    from -= shift;
    to -= shift;
    if (from + kMinRange > to)
        to = from + kMinRange;
    overview_data_from = from;
    overview_data_to = to;
}

// An index outside the store is not an error: it detaches the measurement, and the range then
// starts at the current time.
void TForm_Pellam4150::ShowMeasurementInOverview(int store_index) {
    const int count = static_cast<int>(measurementStorage.size());
    if (store_index < 0 || store_index >= count) {
        overview_time_nav.set_wall_clock(nullptr, nullptr);
        overview_result = overview_first = overview_last = nullptr;
    } else {
        ResultT* r = measurementStorage[static_cast<std::size_t>(store_index)].get();
        // Rows with an event number above 0 do not stand for a measurement of their own. For them,
        // and for the measurement already on show, range and axis stay as they are.
        if (r->eventNumber > 0 || r == overview_result)
            return;
        overview_result = r;
        overview_time_nav.set_wall_clock(r->wallClock.get(), overview_label_series);
        overview_first = overview_last = nullptr;
        // The results of a measurement follow its row without a gap and share its number, so the
        // first other number ends the search. Without any, both pointers stay null.
        for (int i = store_index + 1; i < count; ++i) {
            ResultT* e = measurementStorage[static_cast<std::size_t>(i)].get();
            if (e->number != r->number)
                break;
            if (!overview_first)
                overview_first = e;
            overview_last = e;
        }
    }
    ComputeOverviewRange();
    double from = overview_data_from, to = overview_data_to;
    // The axis runs in measurement time, but the date lists need the time on the clock. The swap
    // keeps the loop below from running empty should the conversion reverse the two ends.
    if (overview_result && overview_result->wallClock) {
        from = overview_result->wallClock->axis_to_wall_clock(from);
        to = overview_result->wallClock->axis_to_wall_clock(to);
        if (to < from)
            std::swap(from, to);
    }
    // While this is set, OverviewComboBoxDateChange returns at once, so rebuilding the lists
    // cannot move the axis.
    overview_edit_lock = true;
    ComboBox_OverviewDateFrom->Items()->Clear();
    ComboBox_OverviewDateTo->Items()->Clear();
    // Starting at midnight makes sure that the last day is listed. From 10.9 to 12.1 the loop
    // gives days 10, 11 and 12; without floor it would stop after 11.9.
    for (double d = std::floor(from); d <= to; d += 1.0) {
        ComboBox_OverviewDateFrom->Items()->Add(DateToStr(TDateTime(d)));
        ComboBox_OverviewDateTo->Items()->Add(DateToStr(TDateTime(d)));
    }
    overview_edit_lock = false;
    // The axis is set last because OnOverviewTimeAxisChanged looks its dates up in the lists
    // filled above.
    overview_time_nav.auto_scale(overview_data_from, overview_data_to);
}

// ---------------------------------------------------------------- bars

void TForm_Pellam4150::RedrawOverview() {
    // Builds all bars anew from the store. This is needed whenever the axis, the unit or the
    // choice of ratings changes, because the points are merged by pixel and already hold the
    // height in the unit shown.
    for (auto& bars : overview_bars)
        bars.clear();
    for (TAreaSeries* s : {overview_good_series, overview_warning_series, overview_alarm_series})
        s->Clear();
    if (overview_in_percent)
        overview_value_axis->Title().Caption = "%";
    else
        overview_value_axis->Title().Caption = IsDin4150Part2() ? UnicodeString() : "mm/s";
    // The plot's width is only known after the layout. If it is still missing, it is estimated
    // from the control's width less the margins and another 44 pixels.
    Chart_Overview->EnsureLayout();
    double w = Chart_Overview->ChartWidth();
    if (w < 0.1)
        w = Chart_Overview->Width() - Chart_Overview->MarginLeft - Chart_Overview->MarginRight - 44;
    // Without any width there is nothing to draw on; the scale still gets a value that can be
    // divided by.
    if (w <= 0) {
        overview_days_per_pixel = 1.0;
        return;
    }
    // One day across 480 pixels gives 1/480 day, that is 3 minutes, for each pixel, and shorter
    // results are widened to that.
    overview_days_per_pixel =
        std::fabs(overview_time_axis->Maximum() - overview_time_axis->Minimum()) / w;
    if (!(overview_days_per_pixel > 0))
        overview_days_per_pixel = 1.0;
    if (!overview_result)
        return;
    const int count = static_cast<int>(measurementStorage.size());
    overview_first = overview_last = nullptr;
    // The search starts at the measurement's own row, which is skipped, and ends at the first
    // result with another number. A negative row counts as 0.
    for (int i = std::max(0, overview_result->gridRow); i < count; ++i) {
        ResultT* r = measurementStorage[static_cast<std::size_t>(i)].get();
        if (r == overview_result)
            continue;
        if (r->number != overview_result->number)
            break;
        if (!overview_first)
            overview_first = r;
        overview_last = r;
        // Hidden results still count for overview_first and overview_last; they are merely not
        // drawn.
        if (!r->hidden)
            DrawResultInOverview(r);
    }
    for (TAreaSeries* s : {overview_good_series, overview_warning_series, overview_alarm_series})
        s->SetActive(true);
    Chart_Overview->Invalidate();
}

void TForm_Pellam4150::DrawResultInOverview(ResultT* r) {
    if (!r)
        return;
    // The bits are tested from worst to best, so the worst one decides: 0x28 counts as bad and
    // 0x18 as acceptable. A result with none of the three gets no series and is not drawn.
    const int rating = Rating(r);
    const bool bad = (rating & 0x20) != 0;
    const bool acceptable = !bad && (rating & 0x10) != 0;
    const bool good = !bad && !acceptable && (rating & 0x08) != 0;
    // A worse result ends the bars of the better ratings at its own start. This happens before the
    // alarm filter and the test for visibility, so it also applies to a result that is not drawn
    // itself.
    if (r->eventSeparation == 1) {
        if (acceptable || bad)
            CutOverviewSeriesAt(r, overview_good_series);
        if (bad)
            CutOverviewSeriesAt(r, overview_warning_series);
    }
    const bool alarms_only = SpeedButton_Overview_NoWarn->Down();
    TAreaSeries* series = nullptr;
    if (bad)
        series = overview_alarm_series;
    else if (acceptable && !alarms_only)
        series = overview_warning_series;
    else if (good && !alarms_only)
        series = overview_good_series;
    if (!series)
        return;
    const double axis_min = overview_time_axis->Minimum();
    const double axis_max = overview_time_axis->Maximum();
    const double start = r->timeSinceStart / 86400.0;
    // The visibility test uses the drawn length of at least one pixel, so that it agrees with
    // AddBarPoints.
    const double length = std::max(r->duration / 86400.0, overview_days_per_pixel);
    if (start + length < axis_min || start > axis_max)
        return;
    const double end_s = r->timeSinceStart + r->duration;
    const ValueListT* list = r->valueList.get();
    // Without at least two entries there is no course over time, and the result becomes one bar
    // from its total value.
    if (!list || list->GetCount() < 2) {
        AddOverviewBar(series, r->total, r->ratio, r->timeSinceStart, end_s);
        return;
    }
    const OverviewBarsT& bars = *BarsOf(series);
    // Intervals that end before the series' last bar begins are taken as drawn already. If the
    // result is drawn again with a longer list, only the last bar and what follows it are added.
    // An empty series starts at the left end of the axis.
    double t0 = axis_min;
    if (bars.size() >= 2)
        t0 = bars.x[bars.size() - 2];
    if (t0 >= axis_max)
        return;
    // The millisecond absorbs rounding between days and seconds. With a last bar starting at 120 s
    // the interval from 60 to 120 is skipped, while the one from 120 to 180 is added again and
    // merged.
    const double t0s = t0 * 86400.0 + 0.001;
    const int n = list->GetCount();
    // Entry i lasts from its own time to that of entry i + 1. Entry 0 starts with the result and
    // the last entry ends with it: with times 60 and 120 for entries 1 and 2 in a result from 0 to
    // 180, the bars are 0 to 60, 60 to 120 and 120 to 180.
    double prev = list->TimeAt(1);
    if (t0s < prev)
        AddOverviewBar(series, list->FirstValueAt(0), list->SecondValueAt(0), r->timeSinceStart,
                       prev);
    for (int i = 1; i <= n - 2; ++i) {
        const double next = list->TimeAt(i + 1);
        if (t0s < next)
            AddOverviewBar(series, list->FirstValueAt(i), list->SecondValueAt(i), prev, next);
        // Moves on even when the interval was skipped, or the next bar would start too early.
        prev = next;
    }
    if (t0s < end_s)
        AddOverviewBar(series, list->FirstValueAt(n - 1), list->SecondValueAt(n - 1), prev, end_s);
}

void TForm_Pellam4150::AddOverviewBar(TAreaSeries* series, double value, double ratio,
                                      double start_s, double end_s) {
    OverviewBarsT* bars = BarsOf(series);
    if (!bars)
        return;
    // The unit is fixed when the bar is added: a ratio of 0.8 is stored as 80. Bars of both units
    // must not mix in one list, so a change of unit calls for RedrawOverview.
    const double height = overview_in_percent ? ratio * 100.0 : value;
    AddBarPoints(*bars, start_s / 86400.0, end_s / 86400.0, height, overview_time_axis->Minimum(),
                 overview_time_axis->Maximum(), overview_days_per_pixel);
    CopyBarsToSeries(*bars, series);
}

void TForm_Pellam4150::CutOverviewSeriesAt(ResultT* r, TAreaSeries* series) {
    OverviewBarsT* bars = BarsOf(series);
    if (!r || !bars)
        return;
    // One millisecond before the result's start, so that a bar beginning at exactly the same time
    // is cut away as well.
    CutBarsAt(*bars, (r->timeSinceStart - 0.001) / 86400.0);
    CopyBarsToSeries(*bars, series);
}

// Takes away the result's bars and everything later in the same series, because RemoveBarsFrom
// shortens the list from that point to its end.
void TForm_Pellam4150::RemoveResultFromOverview(ResultT* r) {
    if (!r)
        return;
    const double t = (r->timeSinceStart - 0.001) / 86400.0;
    const double length = std::max(r->duration / 86400.0, overview_days_per_pixel);
    // A result outside the visible axis has no bars in the list.
    if (t + length < overview_time_axis->Minimum() || t > overview_time_axis->Maximum())
        return;
    const int rating = Rating(r);
    TAreaSeries* series = nullptr;
    if (rating & 0x20)
        series = overview_alarm_series;
    else if (rating & 0x10)
        series = overview_warning_series;
    else if (rating & 0x08)
        series = overview_good_series;
    // An unrated result leaves series null, for which BarsOf returns null too. The size test
    // covers a series that has no bars, such as the warnings while only alarms are shown.
    OverviewBarsT* bars = BarsOf(series);
    if (!bars || bars->size() < 2)
        return;
    RemoveBarsFrom(*bars, t);
    CopyBarsToSeries(*bars, series);
}

// ---------------------------------------------------------------- fitting

void TForm_Pellam4150::FitOverviewTimeAxis() {
    // A measurement is fitted from its start to its end without a margin. Otherwise the range is
    // worked out afresh first, since it depends on the current time.
    if (overview_result) {
        const double from = overview_result->timeSinceStart / 86400.0;
        overview_time_nav.auto_scale(from, from + overview_result->duration / 86400.0);
        return;
    }
    ComputeOverviewRange();
    overview_time_nav.auto_scale(overview_data_from, overview_data_to);
}

void TForm_Pellam4150::FitOverviewValueAxis() {
    AxisDataRangeT range;
    // Only series with points count; the range grows to cover the values of all three.
    for (TAreaSeries* s : {overview_warning_series, overview_alarm_series, overview_good_series})
        if (s && s->Count() > 0)
            range.include(s->YValues());
    // With no bars at all the axis runs from 0 to 100.
    if (!range.valid)
        range.set_minmax(0, 100);
    // Bars stand on zero, so zero has to be on the axis even if all values lie far above it.
    range.include_zero();
    overview_value_nav.auto_scale(&range);
}

void TForm_Pellam4150::OnOverviewTimeAxisChanged() {
    // A label step below one day means that the labels show times; from one day on they show
    // dates.
    overview_time_axis->Title().Caption =
        overview_time_axis->Increment() < 1.0 ? MultiTr("Uhrzeit") : MultiTr("Datum");
    if (!overview_edit_lock) {
        // The fields are filled from the axis here. Without the lock their change handlers would
        // take this for typing and scale the axis again.
        overview_edit_lock = true;
        double lo = overview_time_axis->Minimum(), hi = overview_time_axis->Maximum();
        if (overview_result && overview_result->wallClock) {
            lo = overview_result->wallClock->axis_to_wall_clock(lo);
            hi = overview_result->wallClock->axis_to_wall_clock(hi);
        }
        // IndexOf gives -1 for a date outside the list, which leaves the box without a selection.
        ComboBox_OverviewDateFrom->SetItemIndex(
            ComboBox_OverviewDateFrom->Items()->IndexOf(DateToStr(TDateTime(lo))));
        MaskEdit_OverviewTimeFrom->SetText(TimeToStr(TDateTime(lo)));
        ComboBox_OverviewDateTo->SetItemIndex(
            ComboBox_OverviewDateTo->Items()->IndexOf(DateToStr(TDateTime(hi))));
        MaskEdit_OverviewTimeTo->SetText(TimeToStr(TDateTime(hi)));
        overview_edit_lock = false;
    }
    // The bars depend on the axis limits and the days per pixel, so they cannot simply be kept.
    RedrawOverview();
    if (ChartTool_Cursor->Active()) {
        // The cursor is held inside the visible part; one that was passed by the left edge stops
        // at that edge.
        const double x = std::clamp(ChartTool_Cursor->XValue(), overview_time_axis->Minimum(),
                                    overview_time_axis->Maximum());
        ChartTool_Cursor->SetXValue(x);
    }
}

// ---------------------------------------------------------------- typed period

void TForm_Pellam4150::OverviewMaskEditTimeChange(TObject* Sender) {
    if (overview_edit_lock)
        return;
    auto* edit = dynamic_cast<TMaskEdit*>(Sender);
    if (!edit)
        return;
    // The double remainder brings any number of seconds into one day, negative ones included:
    // 25:00:00 is 90000 and becomes 3600, and -60 becomes 86340.
    const int s = ((TimeStringToSeconds(edit->Text()) % 86400) + 86400) % 86400;
    // Writing the normalised text back must not call this handler again.
    overview_edit_lock = true;
    edit->SetText(SecondsToTimeString(s));
    overview_edit_lock = false;
    ApplyOverviewTimeEdit(edit == MaskEdit_OverviewTimeFrom);
}

void TForm_Pellam4150::OverviewComboBoxDateChange(TObject* Sender) {
    if (overview_edit_lock)
        return;
    ApplyOverviewTimeEdit(Sender == ComboBox_OverviewDateFrom);
}

// Turns the four fields into an axis range. The end that was edited leads; where the two do not
// fit together, the other end is moved.
void TForm_Pellam4150::ApplyOverviewTimeEdit(bool from_changed) {
    TDateTime dateFrom, dateTo;
    // If either date cannot be read, the axis stays as it is.
    if (!TryStrToDateTime(ComboBox_OverviewDateFrom->Text(), dateFrom) ||
        !TryStrToDateTime(ComboBox_OverviewDateTo->Text(), dateTo))
        return;
    // Floor removes any time from the date, as the time comes from its own field: day 45000 with
    // 06:00:00 gives 45000.25.
    double from = TimeStringToSeconds(MaskEdit_OverviewTimeFrom->Text()) / 86400.0 +
                  std::floor(double(dateFrom));
    double to =
        TimeStringToSeconds(MaskEdit_OverviewTimeTo->Text()) / 86400.0 + std::floor(double(dateTo));
    // The fields hold clock time, the limits and the axis measurement time, so the conversion has
    // to come before any comparison.
    if (overview_result && overview_result->wallClock) {
        from = overview_result->wallClock->wall_clock_to_axis_first(from);
        to = overview_result->wallClock->wall_clock_to_axis_last(to);
    }
    if (from_changed) {
        from = std::min(std::max(from, overview_data_from), overview_data_to - kMinRange);
    } else {
        to = std::min(std::max(to, overview_data_from), overview_data_to - kMinRange);
    }
    if (to < from) {
        // The ends are reversed, so the other end follows at the length now visible. With 10:00 to
        // 11:00 on show, a typed start of 12:00 gives 12:00 to 13:00.
        const double span = overview_time_axis->Maximum() - overview_time_axis->Minimum();
        if (from_changed)
            to = from + span;
        else
            from = to - span;
    }
    if (to - from < kMinRange) {
        if (from_changed)
            to = std::min(from + kMinRange, overview_data_to);
        else
            from = std::max(to - kMinRange, overview_data_from);
    }
    // No more than the stored range may be shown, and at most 31 days of it.
    const double limit = std::min(overview_data_to - overview_data_from, kMaxRange);
    if (to - from > limit) {
        if (from_changed)
            to = std::min(from + limit, overview_data_to);
        else
            from = std::max(to - limit, overview_data_from);
    }
    overview_time_nav.auto_scale(from, to);
}

// ---------------------------------------------------------------- cursor

void TForm_Pellam4150::SpeedButton_OverviewFollowsFocusClick(TObject*) {
    const bool down = SpeedButton_OverviewFollowsFocus->Down();
    ChartTool_Cursor->SetActive(down);
    if (!down)
        return;
    // A position of 0 means that the cursor has not been placed yet; it then goes to the result in
    // the selected row.
    if (ChartTool_Cursor->XValue() == 0) {
        const int row = StringGrid_Storage->Row();
        // Row 0 of the grid is its heading, so row 1 belongs to index 0 of the store.
        if (row < 1 || StringGrid_Storage->Tag == 0 || measurementStorage.empty())
            return;
        if (static_cast<std::size_t>(row - 1) < measurementStorage.size())
            PlaceCursorOnResult(measurementStorage[static_cast<std::size_t>(row - 1)].get());
    }
    const double lo = overview_time_axis->Minimum(), hi = overview_time_axis->Maximum();
    // A cursor on or beyond an end of the axis could hardly be seen or grasped, so it moves to the
    // middle.
    if (ChartTool_Cursor->XValue() <= lo || ChartTool_Cursor->XValue() >= hi)
        ChartTool_Cursor->SetXValue((lo + hi) * 0.5);
    SelectRowAtCursor(ChartTool_Cursor->XValue() * 86400.0);
}

void TForm_Pellam4150::ChartTool_CursorChange(double x) {
    SelectRowAtCursor(x * 86400.0);
}

void TForm_Pellam4150::SelectRowAtCursor(double cursor_s) {
    // The lock breaks the circle in which the cursor selects a row and the row places the cursor.
    if (!SpeedButton_OverviewFollowsFocus->Down() || cursor_sync_lock || !overview_result)
        return;
    const int count = static_cast<int>(measurementStorage.size());
    int i = std::max(0, overview_result->gridRow);
    // Stops at the first result that does not start before the cursor, so i - 1 is the last one
    // that does. With starts at 0, 10 and 20 s in rows 4, 5 and 6, a cursor at 15 s stops the loop
    // at 6 and selects 5. This relies on the results being stored in order of time.
    while (i < count) {
        const ResultT* r = measurementStorage[static_cast<std::size_t>(i)].get();
        if (r->number != overview_result->number || !(r->timeSinceStart < cursor_s))
            break;
        ++i;
    }
    cursor_sync_lock = true;
    SelectStorageRow(std::max(0, i - 1));
    cursor_sync_lock = false;
}

void TForm_Pellam4150::PlaceCursorOnResult(ResultT* r) {
    // A result of another measurement has no place on this axis and leaves the cursor alone.
    if (!SpeedButton_OverviewFollowsFocus->Down() || cursor_sync_lock || !overview_result || !r ||
        r->number != overview_result->number)
        return;
    // Set before the cursor moves, because its change event leads to SelectRowAtCursor, which
    // would then choose a row itself.
    cursor_sync_lock = true;
    double x = r->timeSinceStart / 86400.0;
    if (r->eventNumber == 0 && !measurementStorage.empty()) {
        const double ratio = measurementStorage[0]->ratio;
        for (std::size_t i = 1; i < measurementStorage.size(); ++i)
            if (measurementStorage[i]->ratio == ratio) {
                x = measurementStorage[i]->timeSinceStart / 86400.0;
                break;
            }
    }
    ChartTool_Cursor->SetXValue(x);
    // The axis moves only if the cursor would otherwise be out of sight.
    if (x < overview_time_axis->Minimum() || x > overview_time_axis->Maximum())
        overview_time_nav.center_data(AxisDataRangeT(x, kSecond), AxisPartT{});
    cursor_sync_lock = false;
}

// ---------------------------------------------------------------- mouse

void TForm_Pellam4150::Chart_OverviewMouseDown(TMouseButton button, int x, int y) {
    // Cleared on every press, so that a press elsewhere or with another button cannot complete an
    // earlier one.
    value_label_pressed = false;
    if (button != mbRight)
        return;
    const TRect plot = Chart_Overview->ChartRect();
    const int pos = overview_value_axis->PosAxis();
    // The sensitive strip reaches from the axis line to the left by the width of the widest label,
    // over the height of the plot.
    value_label_pressed = x >= pos - overview_value_axis->MaxLabelsWidth() && x <= pos &&
                          y >= plot.Top && y <= plot.Bottom;
}

void TForm_Pellam4150::Chart_OverviewMouseUp(TMouseButton button, int x, int y) {
    // The unit changes only if the right button was both pressed and released on the labels;
    // dragging off them cancels it.
    if (button == mbRight && value_label_pressed) {
        const TRect plot = Chart_Overview->ChartRect();
        const int pos = overview_value_axis->PosAxis();
        if (x >= pos - overview_value_axis->MaxLabelsWidth() && x <= pos && y >= plot.Top &&
            y <= plot.Bottom) {
            overview_in_percent = !overview_in_percent;
            // The stored heights are in the old unit, so the bars must be built again.
            RedrawOverview();
        }
    }
    value_label_pressed = false;
}

void TForm_Pellam4150::Chart_OverviewDblClick(TPoint p) {
    // The time axis is asked first, so it wins where both would claim the point.
    if (overview_time_nav.is_on_axis(p, false))
        FitOverviewTimeAxis();
    else if (overview_value_nav.is_on_axis(p, false))
        FitOverviewValueAxis();
}

void TForm_Pellam4150::Chart_OverviewAfterDraw(TObject*) {
    overview_painted = true;
    // Detaches itself, so the flag is set by the first paint and later paints cost nothing.
    Chart_Overview->OnAfterDraw = nullptr;
}
