/*
 * Works out which range and grid step a chart axis shows, within set limits, and writes them to
 * the axis. An axis is read into an AxisParmsT, the const methods of AxisConstraintsT change that
 * copy, and set_axis writes it back; AxisDataRangeT carries the data to be shown. Linear and
 * logarithmic grids share one set of algorithms, because span, move_up and move_down turn
 * differences into ratios for the latter. Widths are bounded before positions, since shifting a
 * range into the limits needs a width that fits. Changing a limit has to end in ascert_validity,
 * which repairs contradictions and derives the tolerance used by the comparisons.
 */
#include "Axishelper.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// set_axis nudges a logarithmic minimum up by this factor; reading an axis
// takes it off again.
constexpr double kLogNudge = 1.00001;

// A scaling loop ends at the latest after this many passes, whatever the
// numbers (a NaN step never compares as settled).
constexpr int kMaxScalePasses = 1000;

// A part of zero or negative size would divide by zero: the whole axis then.
AxisPartT sane_part(const AxisPartT& part) {
    // Written as a negation so that a NaN also selects the whole axis. Parts are fractions of the
    // axis length.
    if (!(part.hi - part.lo > 0))
        return AxisPartT{0, 1};
    return part;
}

} // namespace

// ------------------------------------------------------------ AxisDataRangeT

AxisDataRangeT::AxisDataRangeT(TChartValueList* values) {
    include(values);
}

AxisDataRangeT::AxisDataRangeT(TChartAxis* axis) {
    if (!axis)
        return;
    // Taken as the axis holds it: unlike AxisParmsT, this leaves the logarithmic nudge in the
    // minimum.
    min = axis->Minimum();
    max = axis->Maximum();
    valid = true;
}

AxisDataRangeT::AxisDataRangeT(double start, double width) {
    set_minmax(start, start + width);
}

void AxisDataRangeT::set_minmax(double lo, double hi) {
    // Equal ends are a valid range of zero width. Reversed ends or a NaN make the range invalid,
    // and the old numbers stay behind unused.
    if (lo <= hi) {
        min = lo;
        max = hi;
        valid = true;
    } else {
        valid = false;
    }
}

void AxisDataRangeT::rescale(double factor) {
    double lo = min * factor, hi = max * factor;
    // A negative factor would swap the ends, so the range then stays as it is.
    if (lo > hi)
        return;
    min = lo;
    max = hi;
}

void AxisDataRangeT::include(TChartValueList* values) {
    if (!values || values->Count() == 0)
        return;
    // Makes the list work out its minimum and maximum anew instead of handing back stored ones.
    values->SetModified(true);
    double lo = values->GetMinValue(), hi = values->GetMaxValue();
    if (valid) {
        if (lo < min)
            min = lo;
        if (hi > max)
            max = hi;
    } else {
        min = lo;
        max = hi;
        valid = true;
    }
}

void AxisDataRangeT::add_margin() {
    if (!valid)
        return;
    // The margin is 2.5 percent of the width and is left out on the anchored end. 0..200 becomes
    // -5..205, or 0..205 with anchor 1, which holds the minimum; anchor 2 holds the maximum.
    double d = (max - min) * 0.025;
    if (anchor != 2)
        max += d;
    if (anchor != 1)
        min -= d;
}

void AxisDataRangeT::include_zero() {
    if (!valid)
        return;
    if (min > 0)
        min = 0;
    else if (max < 0)
        max = 0;
}

void AxisDataRangeT::add_securezone(double percent) {
    // A percentage outside 0..100 counts as no extra room. Otherwise space is added at the top
    // alone: 0..50 with 10 percent becomes 0..55.
    if (percent < 0 || percent > 100)
        percent = 0;
    if (valid)
        max += (max - min) * percent * 0.01;
}

// ---------------------------------------------------------------- AxisParmsT

AxisParmsT::AxisParmsT(TChartAxis* axis) {
    if (!axis)
        return;
    min = axis->Minimum();
    max = axis->Maximum();
    increment = axis->Increment();
    valid = true;
    if (axis->Logarithmic())
        min *= 1.0 / kLogNudge;
}

// Valid at once, with a tenth of the range as its step.
AxisParmsT::AxisParmsT(double lo, double hi)
    : valid(true), min(lo), max(hi), increment((hi - lo) * 0.1) {}

void AxisParmsT::set_axis(TChartAxis* axis) const {
    if (!valid || !axis)
        return;
    axis->SetMinMax(min, max);
    bool log = axis->Logarithmic();
    if (log) {
        // A logarithmic minimum is nudged up a little; reading the axis
        // back (AxisParmsT) takes the nudge off again.
        axis->SetMinMax(min * kLogNudge, max);
        // Zero leaves the step to the chart, as a linear increment makes no sense on a logarithmic
        // axis.
        axis->SetDesiredIncrement(0);
    } else {
        axis->SetDesiredIncrement(increment);
    }
    axis->AdjustMaxMin();
    // A date-time axis keeps its own label format; what follows is for numbers.
    if (!axis->DateTimeFormat().IsEmpty())
        return;
    axis->SetLabelsSeparation(0);
    if (axis->Horizontal()) {
        axis->SetAxisValuesFormat("#0.###");
        return;
    }
    double m = std::max(std::fabs(min), std::fabs(max));
    int digits = 1;
    // An infinite value would never drop below 10, and the loop would not end.
    if (std::isfinite(m)) {
        while (m >= 10) {
            m *= 0.1;
            ++digits;
        }
    }
    int fraction = 0;
    // Counts the decimals a step needs: 0.05 takes two multiplications to reach 5. A zero step
    // would never get to 1, hence the check. With values up to 250 there are three digits and two
    // decimals, more than four together, and the label is split.
    if (!log && increment > 0 && std::isfinite(increment)) {
        double v = increment;
        while (v < 1) {
            v *= 10;
            ++fraction;
        }
    }
    if (fraction > 0 && fraction + digits > 4) {
        // The blank in the format breaks the label into two lines.
        axis->SetLabelsMultiLine(true);
        axis->SetAxisValuesFormat("#0. ###");
    } else {
        axis->SetLabelsMultiLine(false);
        axis->SetAxisValuesFormat(log ? "#0.#####" : "#0.###");
    }
}

// ---------------------------------------------------------- AxisConstraintsT

AxisConstraintsT::AxisConstraintsT() {
    init_preset(constraint_standard);
}

AxisConstraintsT::AxisConstraintsT(AxisConstraintTypeT type) {
    init_preset(type);
}

AxisConstraintsT::AxisConstraintsT(int n, AxisGridT grid, double lo, double hi, double minRange,
                                   double maxRange) {
    init(n, grid, lo, hi, minRange, maxRange);
}

// The list is not copied: the caller's vector has to live as long as this object and any copy of
// it. The overload with an array keeps its own copy.
AxisConstraintsT::AxisConstraintsT(int n, double lo, double hi, const std::vector<double>* list) {
    init(n, lo, hi, list);
}

AxisConstraintsT::AxisConstraintsT(int n, double lo, double hi, const double* list, int count) {
    init(n, lo, hi, list, count);
}

AxisConstraintsT::AxisConstraintsT(const AxisConstraintsT& other) {
    *this = other;
}

// Copying member by member would leave steps pointing into the other object's own_steps, and so
// dangling once that object is gone.
AxisConstraintsT& AxisConstraintsT::operator=(const AxisConstraintsT& other) {
    if (this == &other)
        return *this;
    num_grid_fields = other.num_grid_fields;
    grid_type = other.grid_type;
    fixed_grid = other.fixed_grid;
    grid_origin = other.grid_origin;
    own_steps = other.own_steps;
    // An owned list is copied; a caller's list stays shared.
    steps = other.steps == &other.own_steps ? &own_steps : other.steps;
    min = other.min;
    max = other.max;
    min_range = other.min_range;
    max_range = other.max_range;
    tolerance = other.tolerance;
    return *this;
}

void AxisConstraintsT::init_preset(AxisConstraintTypeT type) {
    // Both lists must stay in ascending order: snap_grid takes the first step that is large
    // enough, and init derives the range limits from the first and last entries.
    static const double degrees[] = {1, 2, 5, 10, 15, 30, 45, 90, 180, 360, 720, 1440};
    static const double days[] = {
        // seconds
        1.0 / 86400, 2.0 / 86400, 5.0 / 86400, 10.0 / 86400, 20.0 / 86400, 30.0 / 86400,
        // minutes
        60.0 / 86400, 90.0 / 86400, 120.0 / 86400, 180.0 / 86400, 300.0 / 86400, 450.0 / 86400,
        600.0 / 86400, 900.0 / 86400, 1200.0 / 86400, 1800.0 / 86400, 2700.0 / 86400,
        // hours
        3600.0 / 86400, 5400.0 / 86400, 7200.0 / 86400, 10800.0 / 86400, 14400.0 / 86400,
        21600.0 / 86400, 28800.0 / 86400, 43200.0 / 86400,
        // days
        1, 2, 3, 4, 5, 6, 7};
    switch (type) {
    case constraint_degrees:
        init(10, -7200, 7200, degrees, static_cast<int>(std::size(degrees)));
        break;
    case constraint_0_1000:
        init(10, grid_1_2_4_5_8, 0, 1000, 1, 1000);
        break;
    case constraint_days:
        // Five fields give widths from 5 seconds to 35 days, but bound_interval also keeps to the
        // whole span of 14 days.
        init(5, 0, 14, days, static_cast<int>(std::size(days)));
        break;
    case constraint_standard:
    default:
        init(10, grid_1_2_4_5_8, -10000, 10000, 0.01, 20000);
        break;
    }
}

void AxisConstraintsT::init(int n, AxisGridT grid, double lo, double hi, double minRange,
                            double maxRange) {
    num_grid_fields = n;
    grid_type = grid;
    min = lo;
    max = hi;
    min_range = minRange;
    max_range = maxRange;
    fixed_grid = true;
    grid_origin = 0;
    // A starting value for ascert_validity, which uses it when min_range is negative (giving
    // 0.001) and then derives the real one.
    tolerance = 1e-6;
    steps = nullptr;
    own_steps.clear();
    ascert_validity();
}

void AxisConstraintsT::init(int n, double lo, double hi, const std::vector<double>* list) {
    if (list && list->empty())
        list = nullptr;
    // Without a list every step is 1.
    double first = list ? list->front() : 1, last = list ? list->back() : 1;
    // The narrowest axis shows n of the smallest steps, the widest n of the largest. This call
    // also resets steps, so the list has to be stored after it.
    init(n, grid_list, lo, hi, n * first, n * last);
    steps = list;
}

void AxisConstraintsT::init(int n, double lo, double hi, const double* list, int count) {
    std::vector<double> values;
    if (list && count > 0)
        values.assign(list, list + count);
    init(n, lo, hi, values.empty() ? nullptr : &values);
    own_steps = std::move(values);
    // The call above left steps pointing at the local vector, which dies on return, so it is
    // redirected to the object's own copy.
    steps = own_steps.empty() ? nullptr : &own_steps;
}

void AxisConstraintsT::set_grid_type(AxisGridT grid) {
    grid_type = grid;
    // The tolerance is worked out differently for logarithmic grids, so it has to be renewed with
    // the type.
    ascert_validity();
}

void AxisConstraintsT::set_fixed_grid(double origin) {
    fixed_grid = true;
    grid_origin = origin;
}

void AxisConstraintsT::set_free_grid() {
    fixed_grid = false;
}

void AxisConstraintsT::rescale(double factor) {
    min *= factor;
    max *= factor;
    min_range *= factor;
    max_range *= factor;
    ascert_validity();
}

void AxisConstraintsT::set_minmax(double lo, double hi) {
    min = lo;
    max = hi;
    ascert_validity();
}

void AxisConstraintsT::set_num_grid_fields(int n) {
    num_grid_fields = n;
}

void AxisConstraintsT::set_min_range(double v) {
    min_range = v;
    ascert_validity();
}

void AxisConstraintsT::set_max_range(double v) {
    max_range = v;
    // Lowered first, because ascert_validity settles a conflict in favour of min_range and would
    // raise the new maximum again.
    if (min_range > v)
        min_range = v;
    ascert_validity();
}

int AxisConstraintsT::fields() const {
    // No field count divides the span into one field rather than by zero.
    return num_grid_fields < 1 ? 1 : num_grid_fields;
}

double AxisConstraintsT::clip(double v) const {
    // Only the logarithmic grids limit values (their spans are ratios,
    // which need positive ends).
    if (!is_log())
        return v;
    if (v < min)
        return min;
    if (v > max)
        return max;
    return v;
}

// The width of a range: 1000 over 10 is 990 on a linear grid and 100 on a logarithmic one.
// Logarithmic grids need a positive min, since clip lifts zero or negative data to it before the
// division.
double AxisConstraintsT::span(double upper, double lower) const {
    return is_log() ? clip(upper) / clip(lower) : upper - lower;
}

// The inverse of span: moving the lower end up by the span gives the upper end, as long as clip
// changed neither.
double AxisConstraintsT::move_up(double v, double d) const {
    return is_log() ? v * d : v + d;
}

double AxisConstraintsT::move_down(double v, double d) const {
    return is_log() ? v / d : v - d;
}

void AxisConstraintsT::ascert_validity() {
    if (min_range < 0)
        min_range = 1000 * tolerance;
    // Limits closer together than the smallest range are widened at the top. The order matters,
    // since the later checks and the tolerance build on the corrected min_range.
    if (span(max, min) < min_range)
        max = move_up(min, min_range);
    if (max_range < min_range)
        max_range = min_range;
    tolerance = is_log() ? 0.001 * min : 0.0001 * min_range;
}

void AxisConstraintsT::make_default_axis_parms(AxisParmsT& p) const {
    // Starts at zero if that lies between the limits, otherwise at the lower limit, with the
    // smallest allowed width.
    p.min = (min < 0 && 0 < max) ? 0 : min;
    p.max = move_up(p.min, min_range);
    p.increment = 0;
    p.valid = true;
}

double AxisConstraintsT::bound_grid(double step) const {
    int n = fields();
    // Keeps n steps within the allowed widths, even if the step is then no round number. With ten
    // fields and widths 0.01..20000, a step of 5000 becomes 2000.
    if (n * step < min_range)
        return min_range / n;
    if (n * step > max_range)
        return max_range / n;
    return step;
}

double AxisConstraintsT::snap_grid(double g, bool up) const {
    if (steps && !steps->empty()) {
        const std::vector<double>& list = *steps;
        // A list takes precedence over grid_type. Upwards it gives the first step that is not
        // below g, downwards the last one not above it; past either end, the nearest entry.
        if (up) {
            for (double s : list)
                if (s > g - tolerance)
                    return s;
            return list.back();
        }
        double result = list.front();
        for (double s : list)
            if (!(s > g + tolerance))
                result = s;
        return result;
    }
    g = bound_grid(g);
    // The tolerance keeps a step that is already on the grid: 5 rounded up becomes just under 5
    // and gives 5 again, where an exact 5 would go on to 8.
    double h = up ? g - tolerance : g + tolerance;
    double result = 1;
    // A step that is not positive has no decade: it stays as bounded.
    bool decade = h > 0 && std::isfinite(h);
    // Splits h into a power of ten and a factor from 1 to below 10. 37 gives e = 10 and r = 3.7,
    // so on the 1-2-4-5-8 grid it becomes 40 upwards and 20 downwards.
    double e = decade ? std::pow(10.0, std::floor(std::log10(h))) : 1;
    double r = h / e;
    switch (grid_type) {
    case grid_1_2_4_5_8:
        if (!decade)
            result = g;
        else if (up)
            result = e * (r < 2 ? 2 : r < 4 ? 4 : r < 5 ? 5 : r < 8 ? 8 : 10);
        else
            result = e * (r >= 8 ? 8 : r >= 5 ? 5 : r >= 4 ? 4 : r >= 2 ? 2 : 1);
        break;
    case grid_1_2_5:
        if (!decade)
            result = g;
        else if (up)
            result = e * (r < 2 ? 2 : r < 5 ? 5 : 10);
        else
            result = e * (r >= 5 ? 5 : r >= 2 ? 2 : 1);
        break;
    case grid_integer:
        result = up ? std::ceil(h) : std::floor(h);
        if (!(result >= 1))
            result = 1;
        break;
    case grid_log_decades:
    case grid_log:
        result = !decade ? g : up ? 10 * e : e;
        break;
    default:
        result = 1;
        break;
    }
    // Bounded a second time, as rounding may have left the allowed widths again.
    return bound_grid(result);
}

void AxisConstraintsT::bound_interval(AxisParmsT& p) const {
    if (!p.valid) {
        make_default_axis_parms(p);
        return;
    }
    double s = span(p.max, p.min);
    // Too narrow a range grows at its upper end; too wide a range gives way at its lower end. The
    // position may lie outside the limits afterwards, which bound_minmax puts right.
    if (s < min_range)
        p.max = move_up(p.min, min_range);
    double limit = max_range;
    double whole = span(max, min);
    if (whole < limit)
        limit = whole;
    if (s > limit)
        p.min = move_down(p.max, limit);
}

void AxisConstraintsT::bound_minmax(AxisParmsT& p) const {
    if (!p.valid) {
        make_default_axis_parms(p);
        return;
    }
    bool grid = fixed_grid && !is_log() && p.increment > 0;
    if (p.max > max) {
        double s = span(p.max, p.min);
        double g = 0;
        bool onGrid = true;
        if (grid) {
            // The grid line next to the limit. With max 1000 and step 300 it is 900, off the
            // limit, so the axis may reach up to 1200 and still end on a grid line.
            g = std::ceil(max / p.increment - 0.5) * p.increment;
            onGrid = !(std::fabs(g - max) > 0.0001 * std::fabs(max));
        }
        if (grid && !onGrid) {
            // The limit lies between grid lines: the axis may end on the
            // grid line above it.
            double top = g + p.increment;
            if (p.max > top) {
                p.max = top;
                p.min = p.max - s;
            }
        } else {
            // The range is shifted, not cut, so its width stays.
            p.max = max;
            p.min = move_down(max, s);
        }
    }
    // Checked after the upper limit, so the lower one wins if the range is too wide for both.
    if (p.min < min) {
        double s = span(p.max, p.min);
        double g = 0;
        bool onGrid = true;
        if (grid) {
            g = std::floor(min / p.increment + 0.5) * p.increment;
            onGrid = !(std::fabs(g - min) > 0.0001 * std::fabs(min));
        }
        if (grid && !onGrid) {
            double bottom = g - p.increment;
            if (p.min < bottom) {
                p.min = bottom;
                p.max = p.min + s;
            }
        } else {
            p.min = min;
            p.max = move_up(min, s);
        }
    }
    // An empty range or a NaN would be no usable axis, so 0..1 takes its place.
    if (!(p.min < p.max)) {
        p.min = 0;
        p.max = 1;
    }
}

void AxisConstraintsT::bound_axis_parameters(AxisParmsT& p) const {
    bound_interval(p);
    bound_minmax(p);
    // The step comes last because it depends on the final width: 0..37 with ten fields gives 3.7,
    // rounded up to 4 on the 1-2-4-5-8 grid.
    p.increment = snap_grid(span(p.max, p.min) / fields(), true);
}

bool AxisConstraintsT::can_zoom_in(TChartAxis* axis) const {
    if (!axis)
        return false;
    return span(axis->Maximum(), axis->Minimum()) - tolerance > min_range;
}

bool AxisConstraintsT::can_zoom_out(TChartAxis* axis) const {
    if (!axis)
        return false;
    double s = span(axis->Maximum(), axis->Minimum());
    // The axis minimum includes the nudge, which makes the ratio slightly too small; the factor
    // makes up for it.
    double m = tolerance + (is_log() ? s * kLogNudge : s);
    return max_range > m && span(max, min) > m;
}

bool AxisConstraintsT::can_scroll_up(TChartAxis* axis) const {
    return axis && axis->Maximum() + tolerance < max;
}

// The tolerance hides rounding errors and, on logarithmic grids, the nudge: a thousandth of min is
// far more than the nudge adds, so an axis at its lower limit does not seem to have room.
bool AxisConstraintsT::can_scroll_down(TChartAxis* axis) const {
    return axis && axis->Minimum() - tolerance > min;
}

// ------------------------------------------------------- scaling operations

void AxisConstraintsT::center_data(AxisParmsT& p, const AxisDataRangeT& r,
                                   const AxisPartT& partIn) const {
    if (!r.valid)
        return;
    AxisPartT part = sane_part(partIn);
    bool log = is_log();
    double W = span(p.max, p.min);
    // The share of the axis the data may use: 60 out of 100 for the part 0.2..0.8. Ratios need a
    // power instead, so a span of 10000 and half the axis give 100.
    double d = log ? std::pow(W, part.hi - part.lo) : W * (part.hi - part.lo);
    double o = span(r.max, r.min);
    double c;
    // c is where the part begins: at the data's minimum for anchor 1, one part width below its
    // maximum for anchor 2, otherwise so that both middles meet.
    if (r.anchor == 1) {
        c = clip(r.min);
    } else if (r.anchor == 2) {
        c = clip(move_down(clip(r.max), d));
    } else {
        double m = move_up(clip(r.min), log ? std::sqrt(o) : o * 0.5);
        c = clip(move_down(m, log ? std::sqrt(d) : d * 0.5));
    }
    if (part.lo > 0)
        c = clip(move_down(c, log ? std::pow(W, part.lo) : W * part.lo));
    if (fixed_grid) {
        // Anchor 2 rounds the start up, so that the upper end does not fall below the data; the
        // others round down to keep the low values in view. With step 5, a start at 17 becomes 20
        // or 15. The tolerance stops 15 from slipping to 10 through rounding errors.
        bool down = r.anchor != 2;
        if (log) {
            double v = down ? c + tolerance : c - tolerance;
            if (v > 0) {
                double k = down ? std::floor(std::log10(v) - grid_origin) + grid_origin
                                : std::ceil(std::log10(v));
                c = std::pow(10.0, k);
            }
        } else if (p.increment > 0) {
            // Without an increment there is no grid to pull onto.
            double k = down ? std::floor((c + tolerance) / p.increment - grid_origin) + grid_origin
                            : std::ceil((c - tolerance) / p.increment);
            c = p.increment * k;
        }
    }
    p.min = c;
    p.max = move_up(c, W);
    p.valid = true;
    bound_minmax(p);
}

void AxisConstraintsT::center_data(TChartAxis* axis, const AxisDataRangeT& r,
                                   const AxisPartT& part) const {
    if (!axis)
        return;
    AxisParmsT p(axis);
    center_data(p, r, part);
    if (r.valid)
        p.set_axis(axis);
}

void AxisConstraintsT::center_data(AxisParmsT& p, double x, char anchor,
                                   const AxisPartT& part) const {
    double W = span(p.max, p.min);
    double half = is_log() ? std::sqrt(W) : W * 0.5;
    AxisDataRangeT r;
    // A range as wide as the axis with x in its middle: x = 25 and width 10 give 20..30. With the
    // whole axis as the part, the anchor then mainly decides the rounding direction.
    r.set_minmax(move_down(x, half), move_up(x, half));
    r.anchor = static_cast<signed char>(anchor);
    center_data(p, r, part);
}

void AxisConstraintsT::auto_scale(AxisParmsT& p, const AxisDataRangeT& r,
                                  const AxisPartT& partIn) const {
    if (!r.valid)
        return;
    AxisPartT part = sane_part(partIn);
    bool log = is_log();
    int n = fields();
    double o = span(r.max, r.min);
    double f = part.hi - part.lo;
    // The width the whole axis needs for the data to fit into its part: data 60 wide in a part of
    // 0.6 need 100.
    double needed = log ? std::pow(o, 1 / f) : o / f;
    double step = snap_grid(needed / n, true);
    // Rounding the start to the grid can push data out at an end, so larger steps are tried until
    // it fits. With ten fields, 1-2-4-5-8 steps and no anchor, 0.7..10.5 first gets step 1 and
    // 0..10, which is too short, then step 2 and -6..14.
    for (int pass = 0; pass < kMaxScalePasses; ++pass) {
        p.min = min;
        p.max = move_up(p.min, fixed_grid ? n * step : o);
        p.increment = step;
        p.valid = true;
        center_data(p, r, part);
        if (!fixed_grid)
            break;
        double W = span(p.max, p.min);
        double lower = move_up(p.min, log ? std::pow(W, part.lo) : W * part.lo);
        double upper = move_up(p.min, log ? std::pow(W, part.hi) : W * part.hi);
        if (!(clip(r.min) < lower) && !(clip(r.max) > upper))
            break;
        // The extra percent lifts the step off its grid value, so that rounding up finds the next
        // one.
        double next = snap_grid(step * 1.01, true);
        // The step cannot grow any further.
        if (!(std::fabs(next - step) >= tolerance))
            break;
        step = next;
    }
    bound_interval(p);
    bound_minmax(p);
}

void AxisConstraintsT::auto_scale(TChartAxis* axis, const AxisDataRangeT& r,
                                  const AxisPartT& part) const {
    if (!axis)
        return;
    AxisParmsT p;
    auto_scale(p, r, part);
    p.set_axis(axis);
}

void AxisConstraintsT::zoom(AxisParmsT& p, bool out) const {
    bool log = is_log();
    double W = span(p.max, p.min);
    // The two percent push the width past the current step, so that snap_grid reaches the next
    // one. With ten fields on the 1-2-4-5-8 grid, 0..100 becomes 200 wide zooming out and 80
    // zooming in.
    double target = W * (out ? 1.02 : 0.98);
    double step = snap_grid(target / fields(), out);
    double S = fields() * step;
    double a;
    if (log) {
        a = clip(p.min);
        // If the upper end would pass the limit, the start is moved down instead, so that the span
        // S is kept.
        if (out && clip(a * S) < a * S)
            a = clip(a * S) / S;
    } else {
        // An axis that contains or touches zero is scaled about zero.
        double fixed = p.min * p.max > 0 ? (p.min + p.max) * 0.5 : 0;
        a = W > 0 ? (p.min - fixed) * S / W + fixed : p.min;
    }
    AxisDataRangeT r;
    r.set_minmax(a, move_up(a, S));
    // Set before center_data runs, since that aligns the axis to this step.
    p.increment = step;
    p.min = r.min;
    p.max = r.max;
    if (!fixed_grid) {
        bound_interval(p);
        bound_minmax(p);
    }
    center_data(p, r, AxisPartT{0, 1});
}

void AxisConstraintsT::zoom(TChartAxis* axis, bool out) const {
    if (!axis)
        return;
    AxisParmsT p(axis);
    zoom(p, out);
    p.set_axis(axis);
}

void AxisConstraintsT::scroll(AxisParmsT& p, double percent, bool down) const {
    if (is_log()) {
        double factor;
        if (grid_type == grid_log_decades) {
            // Moves by a whole decade, whatever the percentage.
            factor = down ? 0.1 : 10;
        } else {
            // The percentage applies to the exponent: 10..1000 at 50 percent gives a factor of 10
            // and moves to 100..10000. Multiplying both ends keeps their ratio.
            factor = std::pow(p.max / p.min, percent * 0.01);
            if (down)
                factor = 1 / factor;
        }
        p.min *= factor;
        p.max *= factor;
        if (grid_type == grid_log) {
            if (p.min < min) {
                // The upper end is corrected first, because it needs the old minimum.
                p.max = p.max * min / p.min;
                p.min = min;
            }
            if (p.max > max) {
                p.min = p.min * max / p.max;
                p.max = max;
            }
        }
    } else {
        double shift = percent * 0.01 * (p.max - p.min);
        if (down)
            shift = -shift;
        p.min += shift;
        p.max += shift;
    }
    bound_minmax(p);
}

void AxisConstraintsT::scroll(TChartAxis* axis, double percent, bool down) const {
    if (!axis)
        return;
    AxisParmsT p(axis);
    scroll(p, percent, down);
    p.set_axis(axis);
}
