// The axis navigator, its pixel geometry and the wall-clock labels of time
// axes.
#include "Axishelper.h"

#include "DateUtils.h"
#include "Vr.h"
#include "WallClockMemory.h"

#include <cmath>
#include <cstdlib>

namespace {

// The same factor stands in utils/Axishelper.cpp, where set_axis multiplies a logarithmic minimum
// by it. The arrow handler divides by it beforehand so that the two cancel; change both constants
// together.
constexpr double kLogNudge = 1.00001;

// Scroll step of a navigator without arrow tool, as the chart forms set it.
constexpr double kDefaultScrollPercent = 50;

// Label series points sit far below any plotted value.
constexpr double kLabelY = -20000;

// An axis whose range holds more steps than this (a step far too small
// for the range) gets no further labels: no chart shows that many.
constexpr int kMaxLabels = 100000;

// Edges belong to the rectangle.
bool PointInRect(const TRect& r, int x, int y) {
    return x >= r.Left && y >= r.Top && x <= r.Right && y <= r.Bottom;
}

} // namespace

// --------------------------------------------------------------- wiring

AxisNavigatorT::AxisNavigatorT(TChartAxis* axis_, TAxisArrowTool* arrows_, TComponent* companion_,
                               VAzBitmapButton* zoomIn, VAzBitmapButton* zoomOut,
                               AxisConstraintsT* constraints_, TChart* chart_,
                               AxisDataRangeT* dataRange) {
    set_parameter(axis_, arrows_, companion_, zoomIn, zoomOut, constraints_, chart_, dataRange);
}

// Puts the navigator back to its starting state: callbacks, cursor, mirror axis and wall clock are
// dropped, so they have to be set after this call. Mouse scrolling and zooming start out on for a
// horizontal axis and off for a vertical or null one. The scroll_enabled and zoom_enabled flags
// are not touched.
void AxisNavigatorT::set_parameter(TChartAxis* axis_, TAxisArrowTool* arrows_,
                                   TComponent* companion_, VAzBitmapButton* zoomIn,
                                   VAzBitmapButton* zoomOut, AxisConstraintsT* constraints_,
                                   TChart* chart_, AxisDataRangeT* dataRange) {
    before_change = nullptr;
    before_change_context = nullptr;
    after_change = nullptr;
    after_change_context = nullptr;
    axis = axis_;
    arrows = arrows_;
    companion = companion_;
    zoom_in_button = zoomIn;
    zoom_out_button = zoomOut;
    constraints = constraints_;
    chart = chart_;
    data_range = dataRange;
    cursor = nullptr;
    mirror_axis = nullptr;
    wall_clock = nullptr;
    label_series = nullptr;
    enabled = true;
    fixed_across = false;
    fixed_along = false;
    scroll_allowed = false;
    mouse_zoom_allowed = false;
    allow_scroll_zoom_with_mouse(axis && axis->Horizontal());
}

// The handlers capture this, so the navigator has to outlive the tools and buttons or have its
// handlers removed first. A handler already assigned to one of them is replaced.
void AxisNavigatorT::activate_std_events() {
    if (arrows)
        arrows->OnClick = [this](TAxisArrowTool* sender, bool atStart) {
            std_arrow_click_event(sender, atStart);
        };
    if (zoom_in_button)
        zoom_in_button->OnClick = [this](TObject* sender) { std_zoom_in_click_event(sender); };
    if (zoom_out_button)
        zoom_out_button->OnClick = [this](TObject* sender) { std_zoom_out_click_event(sender); };
}

void AxisNavigatorT::set_constraints(AxisConstraintsT* c) {
    constraints = c;
    if (!c || !axis)
        return;
    // Logarithmic mode is switched off before the axis is read, because AxisParmsT takes the nudge
    // off the minimum when the axis is logarithmic.
    bool log = c->is_log();
    if (!log)
        axis->SetLogarithmic(false);
    AxisParmsT p(axis);
    c->bound_axis_parameters(p);
    // The bounded range is written before the axis turns logarithmic, so the switch happens on
    // values the constraints have already limited.
    p.set_axis(axis);
    if (log) {
        axis->SetLogarithmic(true);
        // Again, so that the minimum gets the logarithmic nudge.
        p.set_axis(axis);
    }
    if (mirror_axis) {
        // The mode comes first: set_axis looks at the mirror's own mode to decide on the nudge,
        // the increment and the label format.
        mirror_axis->SetLogarithmic(axis->Logarithmic());
        p.set_axis(mirror_axis);
    }
    axis->SetMinorTickCount(log ? 8 : 4);
}

// Copies the current range at once, without waiting for the next change. The mirror's logarithmic
// mode is left alone here; set_constraints is where it is matched to the axis.
void AxisNavigatorT::set_mirror_axis(TChartAxis* mirror) {
    mirror_axis = mirror;
    if (mirror && axis)
        AxisParmsT(axis).set_axis(mirror);
}

void AxisNavigatorT::add_cursor(TCursorTool* c) {
    cursor = c;
}

void AxisNavigatorT::set_enabled(bool v) {
    enabled = v;
    update_visibility();
}

void AxisNavigatorT::set_zoom_enabled(bool v) {
    zoom_enabled = v;
    update_visibility();
}

void AxisNavigatorT::set_scroll_enabled(bool v) {
    scroll_enabled = v;
    update_visibility();
}

// Stores the wish without applying it; the chart's panning and zooming follow at the next
// update_visibility.
void AxisNavigatorT::allow_scroll_zoom_with_mouse(bool v) {
    mouse_scroll_zoom = v;
}

// Fixed buttons keep the position they have when arrange_elements runs. Across the axis they are
// fixed in either case, along it on request; set_parameter clears both flags.
void AxisNavigatorT::set_inout_buttons_fixed(bool along) {
    fixed_across = true;
    if (along)
        fixed_along = true;
}

void AxisNavigatorT::set_wall_clock(WallClockMemoryT* memory, TFastLineSeries* series) {
    // The old series is emptied before it is replaced, since later relabelling reaches the new one
    // alone and the old labels would stay.
    if (label_series)
        label_series->Clear();
    wall_clock = memory;
    label_series = series;
    if (memory)
        LabelWallClockAxis(axis, series, memory);
    else if (axis)
        axis->SetLabelStyle(talValue);
}

void AxisNavigatorT::relabel_axis() {
    if (!label_series || !axis)
        return;
    // Without a wall clock, the labels are still rebuilt for an axis with a date-time format; a
    // plain value axis keeps the labels the chart makes itself.
    if (!wall_clock && axis->DateTimeFormat().IsEmpty())
        return;
    LabelWallClockAxis(axis, label_series, wall_clock);
}

// -------------------------------------------------------------- actions

void AxisNavigatorT::change_axis(AxisParmsT& p, bool copy_to_mirror) {
    if (!axis)
        return;
    // Zooming, scrolling, centring and scaling all end in this method. This callback runs before p
    // is written, and after_change runs once labels and buttons match the new range.
    if (before_change)
        before_change(before_change_context);
    p.set_axis(axis);
    relabel_axis();
    update_visibility();
    if (after_change)
        after_change(after_change_context);
    // The mirror follows after the after_change callback, and its values are read back from the
    // axis, so a change made in that callback reaches it too. copy_from_mirror_axis passes false,
    // as its range came from the mirror in the first place.
    if (mirror_axis && copy_to_mirror) {
        AxisParmsT(axis).set_axis(mirror_axis);
        mirror_axis->SetMaximumOffset(axis->MaximumOffset());
        mirror_axis->SetMinimumOffset(axis->MinimumOffset());
    }
}

double AxisNavigatorT::scroll_percent() const {
    return arrows ? arrows->ScrollPercent : kDefaultScrollPercent;
}

void AxisNavigatorT::zoom_in() {
    if (!ready())
        return;
    // The constraints work on a copy of the range, and the axis is written once, in change_axis.
    AxisParmsT p(axis);
    constraints->zoom(p, false);
    change_axis(p);
}

void AxisNavigatorT::zoom_out() {
    if (!ready())
        return;
    AxisParmsT p(axis);
    constraints->zoom(p, true);
    change_axis(p);
}

// Moves the axis towards smaller values: it asks can_scroll_down and passes true for down. At 50
// percent, 100..200 becomes 50..150 if the limits allow it.
void AxisNavigatorT::scroll_up() {
    if (!ready() || !constraints->can_scroll_down(axis))
        return;
    // This writes the axis directly. check_scrolled then reads it back and goes through
    // change_axis for labels, buttons, callbacks and mirror, so before_change already sees the
    // moved range.
    constraints->scroll(axis, scroll_percent(), true);
    check_scrolled();
}

// The counterpart of scroll_up, towards larger values.
void AxisNavigatorT::scroll_down() {
    if (!ready() || !constraints->can_scroll_up(axis))
        return;
    constraints->scroll(axis, scroll_percent(), false);
    check_scrolled();
}

void AxisNavigatorT::check_scrolled() {
    if (!ready())
        return;
    AxisParmsT p(axis);
    // Shifts the range back inside the limits and keeps the increment, since scrolling does not
    // change the width.
    constraints->bound_minmax(p);
    change_axis(p);
}

void AxisNavigatorT::force_visible(double x) {
    if (!ready())
        return;
    // A value on either end counts as visible and leaves the axis alone.
    if (axis->Minimum() <= x && x <= axis->Maximum())
        return;
    // A range of zero width at x, so centring moves the axis without changing its width. With no
    // anchor and a grid step of 1, an axis at 0..10 moves to 20..30 for x = 25.
    AxisDataRangeT r(x, 0.0);
    r.anchor = anchor();
    center_data(r, AxisPartT{0, 1});
}

void AxisNavigatorT::auto_scale(AxisDataRangeT* r, const AxisPartT& part) {
    if (!ready() || !r)
        return;
    AxisParmsT p(axis);
    // An invalid range leaves p as it was read, and change_axis then writes the old values again.
    constraints->auto_scale(p, *r, part);
    change_axis(p);
}

void AxisNavigatorT::auto_scale(AxisDataRangeT* r) {
    auto_scale(r, AxisPartT{0, 1});
}

void AxisNavigatorT::auto_scale(double min, double max) {
    // A stored data range is overwritten, so a later auto_scale() or a double click on the axis
    // returns to these values. Without one, they are used once. If min is greater than max, the
    // range becomes invalid and the axis keeps its values.
    if (data_range) {
        data_range->set_minmax(min, max);
        auto_scale(data_range);
        return;
    }
    AxisDataRangeT r;
    r.set_minmax(min, max);
    auto_scale(&r);
}

void AxisNavigatorT::auto_scale() {
    if (data_range)
        auto_scale(data_range);
}

void AxisNavigatorT::center_data(double x) {
    if (!ready())
        return;
    AxisParmsT p(axis);
    constraints->center_data(p, x, static_cast<char>(anchor()), AxisPartT{0, 1});
    change_axis(p);
}

void AxisNavigatorT::center_data(const AxisDataRangeT& r, const AxisPartT& part) {
    if (!ready())
        return;
    AxisParmsT p(axis);
    center_data(p, r, part);
}

// The caller's p supplies the width and grid step of the new axis, and r decides where it lies.
// The overload without p uses the axis as it stands.
void AxisNavigatorT::center_data(AxisParmsT& p, const AxisDataRangeT& r, const AxisPartT& part) {
    if (!ready())
        return;
    constraints->center_data(p, r, part);
    change_axis(p);
}

void AxisNavigatorT::center_data(AxisDataRangeT* r) {
    if (r)
        center_data(*r, AxisPartT{0, 1});
}

// A factor of 1 sends the current range through auto_scale, which applies limits and grid to it.
void AxisNavigatorT::obey_constraints() {
    rescale(1);
}

void AxisNavigatorT::rescale(double factor) {
    if (!ready())
        return;
    AxisDataRangeT r(axis);
    r.anchor = anchor();
    // Both ends are multiplied, so the range moves as well as grows: 10..20 with factor 2 becomes
    // 20..40 before auto_scale rounds it.
    r.rescale(factor);
    auto_scale(&r, AxisPartT{0, 1});
}

void AxisNavigatorT::copy_from_mirror_axis() {
    if (!mirror_axis || !ready())
        return;
    AxisParmsT p(mirror_axis);
    change_axis(p, false);
}

// ----------------------------------------------------------- visibility

void AxisNavigatorT::update_visibility() {
    if (!ready())
        return;
    bool horizontal = axis->Horizontal();
    if (arrows) {
        bool active = scroll_enabled && enabled;
        bool up = active && constraints->can_scroll_up(axis);
        bool down = active && constraints->can_scroll_down(axis);
        // Encodes the free directions. Horizontal: 3 for both, 2 if just larger values are left, 1
        // if just smaller ones, 0 for none; vertical swaps 1 and 2. std_arrow_click_event has the
        // matching rule for which arrow leads to smaller values, so the two must be changed
        // together.
        int a = horizontal ? (up ? 3 : 1) - (down ? 0 : 1) : (up ? 3 : 2) - (down ? 0 : 2);
        if (a == 0) {
            arrows->SetActive(false);
        } else {
            arrows->SetActive(true);
            arrows->SetPosition(a == 1 ? aaEnd : a == 2 ? aaStart : aaBoth);
        }
    }
    if (zoom_in_button) {
        bool show = enabled && zoom_enabled;
        zoom_in_button->SetVisible(show && constraints->can_zoom_in(axis));
        if (zoom_out_button)
            zoom_out_button->SetVisible(show && constraints->can_zoom_out(axis));
    }
    // The companion may be a window control or a chart tool, and the two are hidden by different
    // calls. A null companion fails both casts.
    if (auto* control = dynamic_cast<TControl*>(companion))
        control->SetVisible(enabled);
    else if (auto* tool = dynamic_cast<TTeeCustomTool*>(companion))
        tool->SetActive(enabled);
    if (chart) {
        // Bit 1 stands for horizontal and bit 2 for vertical. Two navigators can share a chart
        // because this one changes its own bit and carries the other over.
        int bit = horizontal ? 1 : 2;
        int other = 3 - bit;
        int panning = static_cast<int>(chart->AllowPanning()) & other;
        if (mouse_scroll_zoom && arrows && arrows->Active())
            panning |= bit;
        chart->SetAllowPanning(panning);

        int zoom = 0;
        if (chart->Zoom.Allow)
            zoom = chart->Zoom.Direction == tzdHorizontal ? 1
                   : chart->Zoom.Direction == tzdVertical ? 2
                                                          : 3;
        // Example for a horizontal axis that cannot be zoomed in further, on a chart that zooms
        // both ways: 3 & 2 leaves 2, so the chart goes on zooming vertically.
        zoom &= other;
        bool zoomVisible = zoom_in_button && zoom_in_button->Visible();
        if (mouse_scroll_zoom && zoomVisible)
            zoom |= bit;
        // Checked by mouse_zoom. It follows the zoom-in button alone, not the mouse_scroll_zoom
        // setting.
        mouse_zoom_allowed = zoomVisible;
        chart->Zoom.Allow = zoom != 0;
        if (zoom != 0)
            chart->Zoom.Direction = zoom == 1 ? tzdHorizontal : zoom == 2 ? tzdVertical : tzdBoth;

        TChart* mirrorChart = mirror_axis ? mirror_axis->ParentChart() : nullptr;
        // Nothing to copy when both axes belong to the same chart.
        if (mirrorChart && mirrorChart != chart) {
            mirrorChart->Zoom.Allow = chart->Zoom.Allow;
            mirrorChart->Zoom.Direction = chart->Zoom.Direction;
            mirrorChart->SetAllowPanning(chart->AllowPanning());
        }
    }
    // A cursor outside the visible range is switched off and comes back once the range covers it
    // again. The state is set on a change alone.
    if (cursor) {
        double pos = horizontal ? cursor->XValue() : cursor->YValue();
        bool onAxis = axis->Minimum() <= pos && pos <= axis->Maximum();
        if (onAxis && !cursor->Active())
            cursor->SetActive(true);
        else if (!onAxis && cursor->Active())
            cursor->SetActive(false);
    }
}

// ---------------------------------------------------------- chart events

void AxisNavigatorT::allow_scroll(TChartAxis* sender, double& new_min, double& new_max,
                                  bool& allow) {
    if (!ready() || !sender || (sender != axis && sender != mirror_axis))
        return;
    double lo = axis->Minimum(), hi = axis->Maximum();
    // Already at a limit and asked to go beyond it: the scroll is refused, and mouse_scroll will
    // then do nothing.
    if ((lo <= constraints->min && new_min < lo) || (hi >= constraints->max && new_max > hi)) {
        allow = false;
        scroll_allowed = false;
        return;
    }
    // Kept so that the arrow handler can undo the tool's move on a grid_log axis.
    saved_min = lo;
    saved_max = hi;
    bool log = axis->Logarithmic();
    double s = log ? hi / lo : hi - lo;
    // On a logarithmic axis, an end within about 0.1 percent of its limit is put onto the limit:
    // with a minimum of 1, a proposed 1.0005 becomes 1.
    double g = log ? 0.999 : 1;
    if (new_min * g < constraints->min) {
        // The width is kept. With limits 0..100 and an axis at 10..30, a proposed -5..15 becomes
        // 0..20.
        new_min = constraints->min;
        new_max = log ? new_min * s : new_min + s;
    }
    if (new_max / g > constraints->max) {
        new_max = constraints->max;
        new_min = log ? new_max / s : new_max - s;
    }
    allowed_min = new_min;
    allowed_max = new_max;
    allow = true;
    scroll_allowed = true;
}

void AxisNavigatorT::mouse_scroll() {
    if (scroll_allowed)
        check_scrolled();
}

void AxisNavigatorT::mouse_zoom() {
    if (!mouse_zoom_allowed || !ready())
        return;
    AxisParmsT p(axis);
    // The chart has already set a new width, so this also bounds the width and picks a new grid
    // step, which check_scrolled does not do.
    constraints->bound_axis_parameters(p);
    change_axis(p);
}

void AxisNavigatorT::double_click(TPoint p) {
    if (is_on_axis(p, true))
        auto_scale();
}

void AxisNavigatorT::std_arrow_click_event(TAxisArrowTool* sender, bool at_start) {
    if (!ready())
        return;
    if (!constraints->is_log()) {
        // The arrow tool moved the axis itself.
        check_scrolled();
        return;
    }
    // On logarithmic grids the tool's linear move is replaced: it is undone
    // (when the tool made one) and the axis scrolled by ratios.
    bool towardsSmaller = axis->Horizontal() ? !at_start : at_start;
    if (scroll_allowed) {
        if (constraints->grid_type == grid_log) {
            // saved_min was read straight from the axis and still holds the nudge; dividing makes
            // set_axis arrive at the same number again.
            AxisParmsT(saved_min / kLogNudge, saved_max).set_axis(axis);
        } else {
            AxisParmsT p(axis);
            // Gives the raw axis minimum back. A linear move keeps b - a, so the size of the
            // tool's step can be worked out afterwards: at 50 percent, 60..160 gives e = 50, and a
            // move towards smaller values is undone to 110..210.
            double a = p.min * kLogNudge, b = p.max;
            double percent = sender ? sender->ScrollPercent : scroll_percent();
            double e = (b - a) * percent * 0.01;
            if (towardsSmaller)
                AxisParmsT((a + e) / kLogNudge, b + e).set_axis(axis);
            else
                AxisParmsT((a - e) / kLogNudge, b - e).set_axis(axis);
        }
    }
    if (towardsSmaller)
        scroll_up();
    else
        scroll_down();
}

void AxisNavigatorT::std_zoom_in_click_event(TObject*) {
    zoom_in();
}

void AxisNavigatorT::std_zoom_out_click_event(TObject*) {
    zoom_out();
}

// ------------------------------------------------------------- geometry

TRect AxisNavigatorT::plot_rect() const {
    // Callers have to make sure that chart is not null. The rectangle is rebuilt from the centre
    // and size of the plot area.
    int w = chart->ChartWidth(), h = chart->ChartHeight();
    int left = chart->ChartXCenter() - w / 2, top = chart->ChartYCenter() - h / 2;
    return TRect{left, top, left + w, top + h};
}

void AxisNavigatorT::arrange_elements() {
    if (!zoom_in_button || !axis || !chart)
        return;
    TRect R = plot_rect();
    auto* control = dynamic_cast<TControl*>(companion);
    auto* note = dynamic_cast<TAnnotationTool*>(companion);
    // The buttons go outside the labels: beyond their outer edge.
    if (axis->Horizontal()) {
        if (!fixed_along) {
            if (zoom_out_button)
                zoom_out_button->SetLeft(R.Left);
            zoom_in_button->SetLeft(R.Right - zoom_in_button->Width());
        }
        if (!fixed_across) {
            // Labels on the other side lie above the plot, so the button's own height is taken off
            // to keep it clear of them.
            int outer = axis->PosLabelsOuter();
            int top = axis->OtherSide() ? outer - zoom_in_button->Height() : outer;
            zoom_in_button->SetTop(top);
            if (zoom_out_button)
                zoom_out_button->SetTop(top);
        }
        return;
    }
    if (!fixed_along) {
        zoom_in_button->SetTop(R.Top);
        if (zoom_out_button) {
            zoom_out_button->SetTop(R.Bottom - zoom_out_button->Height());
            // On a vertical axis the companion sits ten pixels below the zoom-out button, so that
            // button has to be placed first.
            int below = zoom_out_button->Top() + zoom_out_button->Height() + 10;
            if (control)
                control->SetTop(below);
            else if (note)
                note->SetTop(below);
        }
    }
    if (!fixed_across) {
        int left = axis->OtherSide() ? axis->MaxLabelsWidth() + axis->PosLabels()
                                     : axis->PosLabelsOuter() - zoom_in_button->Width();
        zoom_in_button->SetLeft(left);
        if (zoom_out_button)
            zoom_out_button->SetLeft(left);
        if (control)
            control->SetLeft(left);
        else if (note)
            note->SetLeft(left);
    }
}

bool AxisNavigatorT::is_on_axis(TPoint p, bool screen) {
    if (!axis || !chart)
        return false;
    if (screen)
        p = chart->ScreenToClient(p);
    TRect R = plot_rect();
    int L = axis->PosLabels();
    TRect band;
    if (axis->Horizontal()) {
        double f = (R.Right - R.Left) * 0.01;
        // The right end is cut first, because both ends are measured from the full rectangle's
        // left edge. From 50 to 450 with positions 25 and 75, it gives 350, then 150 for the left.
        if (axis->EndPosition() < 100)
            R.Right = R.Left + static_cast<int>(f * axis->EndPosition());
        if (axis->StartPosition() > 0)
            R.Left = R.Left + static_cast<int>(f * axis->StartPosition());
        // The arrows take up the ends of the axis, so a double click on them is not taken for one
        // on the labels.
        if (arrows) {
            R.Left += arrows->Length;
            R.Right -= arrows->Length;
        }
        int hf = axis->LabelsFont().Height();
        // A negative VCL font height leaves out the internal leading, so a few pixels are added
        // for it.
        if (hf < 0)
            hf = -hf + 3;
        band = axis->OtherSide() ? TRect{R.Left, L - hf, R.Right, L}
                                 : TRect{R.Left, L, R.Right, L + hf};
    } else {
        double f = (R.Bottom - R.Top) * 0.01;
        if (axis->EndPosition() < 100)
            R.Bottom = R.Top + static_cast<int>(f * axis->EndPosition());
        if (axis->StartPosition() > 0)
            R.Top = R.Top + static_cast<int>(f * axis->StartPosition());
        if (arrows) {
            R.Top += arrows->Length;
            R.Bottom -= arrows->Length;
        }
        int w = axis->MaxLabelsWidth();
        band =
            axis->OtherSide() ? TRect{L, R.Top, L + w, R.Bottom} : TRect{L - w, R.Top, L, R.Bottom};
    }
    return PointInRect(band, p.X, p.Y);
}

bool AxisNavigatorT::is_on_arrows(TPoint p, bool screen) {
    if (!arrows || !arrows->Active() || !axis || !chart)
        return false;
    if (screen)
        p = chart->ScreenToClient(p);
    TRect R = plot_rect();
    int L = axis->PosLabels();
    int len = arrows->Length;
    // Here 0 is the arrow at the low pixel end (left or top), 1 the one at the high end, and 2
    // both.
    int position = static_cast<int>(arrows->Position());
    bool horizontal = axis->Horizontal();
    int lo = horizontal ? R.Left : R.Top, hi = horizontal ? R.Right : R.Bottom;
    double f = (hi - lo) * 0.01;
    if (axis->EndPosition() < 100)
        hi = lo + static_cast<int>(f * axis->EndPosition());
    if (axis->StartPosition() > 0)
        lo = lo + static_cast<int>(f * axis->StartPosition());
    auto hit = [&](int a, int b) {
        TRect r = horizontal ? TRect{a, L - 10, b, L + 10} : TRect{L - 10, a, L + 10, b};
        return PointInRect(r, p.X, p.Y);
    };
    if ((position == 0 || position == 2) && hit(lo, lo + len))
        return true;
    if ((position == 1 || position == 2) && hit(hi - len, hi))
        return true;
    return false;
}

// ------------------------------------------------------ wall-clock labels

namespace {

// Ticks within half a step of midnight show the date, the others the time.
UnicodeString WallClockLabel(double v, double step) {
    // TDateTime counts days, so whole numbers are midnights. With a step of 0.25, 10.1 lies within
    // 0.125 of midnight and shows the date, while 10.25 shows the time. From a step of one day on,
    // the labels are dates.
    double midnight = std::floor(v + 0.5);
    return std::fabs(v - midnight) > step * 0.5 ? TimeToStr(TDateTime(v)) : DateToStr(TDateTime(v));
}

} // namespace

void LabelWallClockAxis(TChartAxis* axis, TFastLineSeries* series, WallClockMemoryT* memory) {
    if (!axis || !series)
        return;
    // The labels are points of this series, shown through the talText style. It is emptied before
    // the step is checked, so an unusable step leaves no old labels behind.
    series->Clear();
    double t = axis->Minimum();
    double step = axis->Increment();
    axis->SetLabelStyle(talText);
    double last = axis->Maximum();
    // Without a step that advances t there is nothing to count by.
    if (!(step > 0) || !std::isfinite(t) || t + step == t)
        return;
    int count = 0;
    if (memory) {
        while (t <= last && count++ < kMaxLabels) {
            TDateTime at(t);
            TDateTime w = memory->next_round_wall_clock_value(at, step);
            // The point lies at the axis time at.Val while its text shows the wall-clock time w.
            series->AddXY(at.Val, kLabelY, WallClockLabel(w, step), clTeeColor);
            // The search resumes a little short of a full step, so that a round value slightly
            // nearer than one step is not passed over. After a label at 10:00 with hourly steps it
            // goes on from 10:54.
            double next = at.Val + step * 0.9;
            if (!(next > t))
                break;
            t = next;
        }
        return;
    }
    // Moves t up to the next multiple of the step: 10.1 with step 0.25 starts at 10.25. A
    // remainder of up to a thousandth of a step counts as being on the grid already.
    double r = std::fmod(t, step);
    if (r > step * 0.001)
        t += step - r;
    while (t <= last && count++ < kMaxLabels) {
        series->AddXY(t, kLabelY, WallClockLabel(t, step), clTeeColor);
        // As t grows, a tiny step can be lost in rounding, and the same label would then be added
        // over and over.
        if (t + step == t)
            break;
        t += step;
    }
}
