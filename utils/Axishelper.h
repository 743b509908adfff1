// Scaling and navigation of chart value axes: the data range an axis has to
// show, the parameters written to an axis, the scaling rules of an axis and
// the navigator that lets the user scroll and zoom it within those rules.
//
// Nothing here reports errors: invalid ranges are skipped and impossible
// spans repaired. On the logarithmic grids spans are ratios and moving a
// value multiplies it.
#pragma once

#include "Chart.h"

#include <vector>

class VAzBitmapButton;
class WallClockMemoryT;

// The part of an axis, as fractions of its span, in which data must lie;
// (0, 1) is the whole axis.
struct AxisPartT {
    double lo = 0;
    double hi = 1;
};

// The span of the data an axis has to show.
struct AxisDataRangeT {
    double min = 0;
    double max = 0;
    // min and max hold a range.
    bool valid = false;
    // 0 free (centred), 1 held at the minimum, 2 held at the maximum.
    signed char anchor = 0;

    AxisDataRangeT() = default;
    // The range of the values; invalid for an empty list.
    explicit AxisDataRangeT(TChartValueList* values);
    // The axis' current minimum and maximum.
    explicit AxisDataRangeT(TChartAxis* axis);
    // From start over width (not a maximum).
    AxisDataRangeT(double start, double width);

    // Stores both when min <= max; otherwise only makes the range invalid.
    void set_minmax(double min, double max);
    // A negative factor (which would swap the ends) leaves the range as it was.
    void rescale(double factor);
    // Widens the range to the values (or takes them when invalid).
    void include(TChartValueList* values);
    // 2.5 % of the span at the free ends.
    void add_margin();
    void include_zero();
    // Grows the upper end by percent of the span (0 to 100; others count as 0).
    void add_securezone(double percent);
};

// Data that all lie at or above zero (magnitudes, RMS, peaks, levels) are
// scaled from their minimum upwards, so their axis never reaches below zero;
// others keep the centred scale.
inline void HoldAtZeroWhenPositive(AxisDataRangeT& range) {
    range.anchor = range.valid && range.min >= 0.0 ? 1 : 0;
}

// Minimum, maximum and label step written to a chart axis.
struct AxisParmsT {
    bool valid = false;
    double min = 0;
    double max = 0;
    // 0 lets the chart choose.
    double increment = 0;

    AxisParmsT() = default;
    // Reads the axis; a logarithmic minimum is read back without the nudge
    // that set_axis gives it.
    explicit AxisParmsT(TChartAxis* axis);
    // Ten grid fields.
    AxisParmsT(double min, double max);

    // Writes range and increment and chooses the label format.
    void set_axis(TChartAxis* axis) const;
};

enum AxisGridT {
    grid_list = 0,
    grid_1_2_4_5_8 = 1,
    grid_1_2_5 = 2,
    grid_integer = 3,
    grid_log_decades = 4,
    grid_log = 5,
};

enum AxisConstraintTypeT {
    constraint_standard = 0,
    constraint_degrees = 1,
    constraint_0_1000 = 2,
    constraint_days = 3,
};

// The scaling rules of one axis and the operations that move and scale an
// axis under them.
class AxisConstraintsT {
public:
    int num_grid_fields = 10;
    AxisGridT grid_type = grid_1_2_4_5_8;
    bool fixed_grid = true;
    double grid_origin = 0;
    // Allowed grid steps, ascending; null for none.
    const std::vector<double>* steps = nullptr;
    std::vector<double> own_steps;
    double min = -10000;
    double max = 10000;
    double min_range = 0.01;
    double max_range = 20000;
    double tolerance = 1e-6;

    AxisConstraintsT();
    explicit AxisConstraintsT(AxisConstraintTypeT type);
    AxisConstraintsT(int n, AxisGridT grid, double min, double max, double min_range,
                     double max_range);
    // The list stays the caller's and must outlive the constraints.
    AxisConstraintsT(int n, double min, double max, const std::vector<double>* steps);
    AxisConstraintsT(int n, double min, double max, const double* steps, int count);
    AxisConstraintsT(const AxisConstraintsT& other);
    AxisConstraintsT& operator=(const AxisConstraintsT& other);

    void init(int n, AxisGridT grid, double min, double max, double min_range, double max_range);
    void init(int n, double min, double max, const std::vector<double>* steps);
    void init(int n, double min, double max, const double* steps, int count);

    void set_grid_type(AxisGridT grid);
    void set_fixed_grid(double origin);
    void set_free_grid();
    void rescale(double factor);
    void set_minmax(double min, double max);
    void set_num_grid_fields(int n);
    void set_min_range(double v);
    void set_max_range(double v);

    // Repairs the rules so that the allowed spans fit the limits.
    void ascert_validity();
    // The smallest allowed axis.
    void make_default_axis_parms(AxisParmsT& p) const;
    double bound_grid(double step) const;
    // The allowed grid step nearest to step, upwards or downwards.
    double snap_grid(double step, bool up) const;
    void bound_interval(AxisParmsT& p) const;
    void bound_minmax(AxisParmsT& p) const;
    void bound_axis_parameters(AxisParmsT& p) const;
    bool can_zoom_in(TChartAxis* axis) const;
    bool can_zoom_out(TChartAxis* axis) const;
    bool can_scroll_up(TChartAxis* axis) const;
    bool can_scroll_down(TChartAxis* axis) const;

    // Moves p, keeping its span, so that the data lie in the part.
    void center_data(AxisParmsT& p, const AxisDataRangeT& r, const AxisPartT& part) const;
    void center_data(TChartAxis* axis, const AxisDataRangeT& r, const AxisPartT& part) const;
    // Centres the current span of p around x.
    void center_data(AxisParmsT& p, double x, char anchor, const AxisPartT& part) const;
    // A whole scale that shows the data in the part.
    void auto_scale(AxisParmsT& p, const AxisDataRangeT& r, const AxisPartT& part) const;
    void auto_scale(TChartAxis* axis, const AxisDataRangeT& r, const AxisPartT& part) const;
    // One step in, or out.
    void zoom(AxisParmsT& p, bool out) const;
    void zoom(TChartAxis* axis, bool out) const;
    // By percent of the span towards larger values, or smaller when down.
    void scroll(AxisParmsT& p, double percent, bool down) const;
    void scroll(TChartAxis* axis, double percent, bool down) const;

    bool is_log() const { return grid_type == grid_log_decades || grid_type == grid_log; }

private:
    void init_preset(AxisConstraintTypeT type);
    int fields() const;
    double clip(double v) const;
    double span(double upper, double lower) const;
    double move_up(double v, double d) const;
    double move_down(double v, double d) const;
};

// Makes one value axis of a chart navigable within its rules: arrows that
// scroll, buttons that zoom, the chart's mouse panning and zooming, a
// mirror axis that follows, a cursor shown while on the axis, and wall-clock
// labels on time axes. Owns none of the objects it points to.
class AxisNavigatorT {
public:
    using CallbackT = void (*)(void*);

    CallbackT before_change = nullptr;
    void* before_change_context = nullptr;
    CallbackT after_change = nullptr;
    void* after_change_context = nullptr;
    TChartAxis* axis = nullptr;
    TAxisArrowTool* arrows = nullptr;
    // A control or an annotation tool shown and placed with the buttons.
    TComponent* companion = nullptr;
    VAzBitmapButton* zoom_in_button = nullptr;
    VAzBitmapButton* zoom_out_button = nullptr;
    AxisConstraintsT* constraints = nullptr;
    TChart* chart = nullptr;
    AxisDataRangeT* data_range = nullptr;
    TCursorTool* cursor = nullptr;
    TChartAxis* mirror_axis = nullptr;
    bool zoom_enabled = true;
    bool scroll_enabled = true;
    bool scroll_allowed = false;
    bool mouse_zoom_allowed = false;
    bool enabled = true;
    bool fixed_across = false;
    bool fixed_along = false;
    bool mouse_scroll_zoom = false;
    double saved_min = 0, saved_max = 0;
    double allowed_min = 0, allowed_max = 0;
    WallClockMemoryT* wall_clock = nullptr;
    TFastLineSeries* label_series = nullptr;

    AxisNavigatorT(TChartAxis* axis = nullptr, TAxisArrowTool* arrows = nullptr,
                   TComponent* companion = nullptr, VAzBitmapButton* zoom_in_button = nullptr,
                   VAzBitmapButton* zoom_out_button = nullptr,
                   AxisConstraintsT* constraints = nullptr, TChart* chart = nullptr,
                   AxisDataRangeT* data_range = nullptr);
    // The standard handlers point at this navigator.
    AxisNavigatorT(const AxisNavigatorT&) = delete;
    AxisNavigatorT& operator=(const AxisNavigatorT&) = delete;

    // As the constructor, keeping zoom_enabled and scroll_enabled.
    void set_parameter(TChartAxis* axis, TAxisArrowTool* arrows, TComponent* companion,
                       VAzBitmapButton* zoom_in_button, VAzBitmapButton* zoom_out_button,
                       AxisConstraintsT* constraints, TChart* chart, AxisDataRangeT* data_range);
    void activate_std_events();
    void set_constraints(AxisConstraintsT* constraints);
    void set_mirror_axis(TChartAxis* mirror);
    void add_cursor(TCursorTool* cursor);
    void set_enabled(bool v);
    void set_zoom_enabled(bool v);
    void set_scroll_enabled(bool v);
    void allow_scroll_zoom_with_mouse(bool v);
    void set_inout_buttons_fixed(bool along);
    void set_wall_clock(WallClockMemoryT* memory, TFastLineSeries* series);
    WallClockMemoryT* get_wall_clock() const { return wall_clock; }
    void relabel_axis();

    void zoom_in();
    void zoom_out();
    void scroll_up();
    void scroll_down();
    void check_scrolled();
    void force_visible(double x);
    void auto_scale(AxisDataRangeT* r, const AxisPartT& part);
    void auto_scale(AxisDataRangeT* r);
    void auto_scale(double min, double max);
    void auto_scale();
    void center_data(double x);
    void center_data(const AxisDataRangeT& r, const AxisPartT& part);
    void center_data(AxisParmsT& p, const AxisDataRangeT& r, const AxisPartT& part);
    void center_data(AxisDataRangeT* r);
    void obey_constraints();
    void rescale(double factor);
    void copy_from_mirror_axis();

    // Brings arrows, buttons, companion, the chart's mouse modes and the
    // cursor in line with the rules.
    void update_visibility();

    // Chart events.
    void allow_scroll(TChartAxis* sender, double& new_min, double& new_max, bool& allow);
    void mouse_scroll();
    void mouse_zoom();
    void double_click(TPoint p);

    void std_arrow_click_event(TAxisArrowTool* sender, bool at_start);
    void std_zoom_in_click_event(TObject* sender);
    void std_zoom_out_click_event(TObject* sender);

    // Pixel geometry in the chart's client pixels (screen pixels when screen).
    void arrange_elements();
    bool is_on_axis(TPoint p, bool screen);
    bool is_on_arrows(TPoint p, bool screen);

private:
    bool ready() const { return axis && constraints; }
    signed char anchor() const { return data_range ? data_range->anchor : 0; }
    double scroll_percent() const;
    void change_axis(AxisParmsT& p, bool copy_to_mirror = true);
    TRect plot_rect() const;
};

// Writes date or time labels onto a time axis through the point labels of a
// hidden series, from the wall-clock memory of a recording or, without one,
// from axis values that are date-times themselves.
void LabelWallClockAxis(TChartAxis* axis, TFastLineSeries* series, WallClockMemoryT* memory);
