/*
 * Lays out and paints a chart with its axes, series, marks and tools, and turns mouse input into
 * zooming, panning and dragging. Setters tell the chart that something changed; code that needs
 * pixels calls EnsureLayout, which runs Layout again when the stored geometry is stale. Layout
 * takes ranges from the series, computes labels and gives the plot the room that is left. Draw
 * lays out for its own rectangle, paints from back to front and then drops that geometry. Chart,
 * series, axes and tools hold plain pointers to one another, so destructors and parent changes
 * must clear both sides.
 */
#include "Chart.h"

#include "DateUtils.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Bounds the loops that generate labels, so that a tiny increment on a wide range cannot produce
// millions of them. Items set by hand are not counted against it.
constexpr int kMaxLabels = 1000;

// The smallest of 1, 2, 5 times a power of ten not below x.
double NiceUp(double x) {
    // Written as a negation so that NaN is caught together with zero and negative numbers; the
    // logarithm below needs a finite value above zero.
    if (!(x > 0) || !std::isfinite(x))
        return 1;
    double e = std::pow(10.0, std::floor(std::log10(x)));
    double r = x / e;
    // For x = 30, e is 10 and r is 3, so f becomes 5 and the result 50. The margin of 1e-9 keeps a
    // ratio that rounding has pushed just above 1, 2 or 5 from jumping to the next step.
    double f = r <= 1 + 1e-9 ? 1 : r <= 2 + 1e-9 ? 2 : r <= 5 + 1e-9 ? 5 : 10;
    return f * e;
}

// A line break (CR, LF or CR LF) always starts a new line; multi-line
// labels also break at every blank.
std::vector<UnicodeString> SplitLines(const UnicodeString& text, bool multiLine) {
    std::vector<UnicodeString> lines;
    UnicodeString cur;
    // UnicodeString counts its characters from 1, so the loop runs up to and including Length().
    for (int i = 1; i <= text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n' || (multiLine && c == u' ')) {
            if (c == u'\r' && i < text.Length() && text[i + 1] == u'\n')
                ++i;
            lines.push_back(cur);
            cur = UnicodeString();
        } else {
            cur += c;
        }
    }
    // The last line is added even when it is empty. An empty text therefore gives one line, and
    // callers can rely on a count of at least 1.
    lines.push_back(cur);
    return lines;
}

} // namespace

// ------------------------------------------------------------- value lists

void TChartValueList::Touch() {
    // Marks the cached minimum and maximum as stale, then lets the series pass the change on to
    // its chart. A list without a series just refreshes its own cache.
    modified_ = true;
    if (series_)
        series_->Changed();
}

double TChartValueList::Value(int index) const {
    return index >= 0 && index < Count() ? values_[index] : 0.0;
}

void TChartValueList::SetValue(int index, double value) {
    if (index < 0 || index >= Count())
        return;
    values_[index] = value;
    Touch();
}

void TChartValueList::SetValues(int first, std::span<const double> values) {
    // Only the indices in range, as SetValue writes them.
    const long long begin = std::max(first, 0);
    // Computed as long long, because negating the smallest int would overflow. With first = -2,
    // five values and a list of four, skip is 2 and n is 3: the values at 2, 3 and 4 go to the
    // indices 0, 1 and 2.
    const long long skip = begin - first;
    const long long n = std::min(static_cast<long long>(values.size()) - skip, Count() - begin);
    if (n <= 0)
        return;
    std::copy_n(values.begin() + skip, n, values_.begin() + begin);
    // One report for the whole run, where a loop over SetValue would send one for each value.
    Touch();
}

double& TChartValueList::operator[](int index) {
    if (index < 0 || index >= Count()) {
        // An index out of range gets a reference to a spare value, reset to 0 each time, so that a
        // write through it is lost without harm to the list.
        scratch_ = 0;
        return scratch_;
    }
    // The list cannot see the write that follows through the reference, so the change is reported
    // beforehand. Use the reference at once: if the minimum is read in between, a later write goes
    // unnoticed by the cache.
    Touch();
    return values_[index];
}

double TChartValueList::MinValue() const {
    // Both ends are computed in one pass and cached until the next change. The list knows nothing
    // of null points, so their stored numbers count here, whereas MinYValue and its siblings on
    // the series skip them.
    if (modified_) {
        min_ = max_ = 0;
        if (!values_.empty()) {
            auto [lo, hi] = std::minmax_element(values_.begin(), values_.end());
            min_ = *lo;
            max_ = *hi;
        }
        modified_ = false;
    }
    return min_;
}

double TChartValueList::MaxValue() const {
    // Called for its side effect: it refreshes max_ along with min_.
    MinValue();
    return max_;
}

double TChartValueList::Total() const {
    double t = 0;
    for (double v : values_)
        t += v;
    return t;
}

TAxisItem TAxisItems::Item(int index) const {
    return index >= 0 && index < Count() ? items_[index] : TAxisItem{};
}

// ------------------------------------------------------------------- axes

TChartAxis::TChartAxis(TChart* chart, bool horizontal, bool otherSide)
    : chart_(chart), horizontal_(horizontal), otherSide_(otherSide) {
    Grid.Color = clGray;
    Grid.Style = psDot;
    MinorGrid.Color = clSilver;
    MinorGrid.Style = psDot;
    MinorGrid.Visible = false;
    title_.Font.Size = 8;
}

void TChartAxis::Changed() {
    if (chart_)
        chart_->Changed();
}

namespace {
bool SameItems(const std::vector<TAxisItem>& a, const std::vector<TAxisItem>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TAxisItem& x, const TAxisItem& y) {
                          return x.Value == y.Value && x.Text == y.Text;
                      });
}
} // namespace

// Tells whether something that has no setter was altered since the last layout. TickLength is a
// plain field, and font, items and title are handed out by reference, so a change to them can be
// found only by comparing with the copies from KeepForLayout. The longer comparison is skipped
// until touched_ is set.
bool TChartAxis::DiffersFromLayout() const {
    if (TickLength != laidTickLength_)
        return true;
    return touched_ && !(labelsFont_ == laidFont_ && SameItems(items_.items_, laidItems_) &&
                         title_.Caption == laidTitle_.Caption && title_.Font == laidTitle_.Font &&
                         title_.Visible == laidTitle_.Visible);
}

// Must take its copies before the layout uses the values, otherwise EnsureLayout compares against
// the wrong state. It leaves touched_ alone, so a reference that a caller still holds goes on
// being compared.
void TChartAxis::KeepForLayout() {
    laidTickLength_ = TickLength;
    laidFont_ = labelsFont_;
    laidItems_ = items_.items_;
    laidTitle_ = title_;
}

// Like the setters further down, it returns early when the value stays the same, so that a
// repeated assignment does not trigger a new layout.
void TChartAxis::SetOtherSide(bool v) {
    if (otherSide_ == v)
        return;
    otherSide_ = v;
    Changed();
}
void TChartAxis::SetVisible(bool v) {
    if (visible_ == v)
        return;
    visible_ = v;
    Changed();
}

double TChartAxis::Minimum() const {
    // An automatic range is known only after a layout has looked at the series. A fixed range is
    // returned directly, without the cost of a layout.
    if (automatic_ && chart_)
        chart_->EnsureLayout();
    return min_;
}

double TChartAxis::Maximum() const {
    if (automatic_ && chart_)
        chart_->EnsureLayout();
    return max_;
}

void TChartAxis::SetMinimum(double v) {
    // Reading the other end first freezes an automatic axis: its current maximum becomes a fixed
    // one together with the new minimum.
    SetMinMax(v, Maximum());
}
void TChartAxis::SetMaximum(double v) {
    SetMinMax(Minimum(), v);
}

void TChartAxis::SetMinMax(double min, double max) {
    // Equal numbers are not enough for leaving early. An automatic axis that happens to have this
    // very range must still become fixed, and a first call must still set rangeSet_.
    if (!automatic_ && rangeSet_ && min_ == min && max_ == max)
        return;
    min_ = min;
    max_ = max;
    automatic_ = false;
    // Beyond the range itself, this makes an axis on the other side visible even without a series,
    // see IsShown. The order of the two ends is not checked; a reversed range is stored and counts
    // as degenerate.
    rangeSet_ = true;
    Changed();
}

void TChartAxis::SetAutomatic(bool v) {
    if (automatic_ == v)
        return;
    // Switching to automatic keeps the old numbers until the next layout, which replaces them if
    // the series have points to offer.
    automatic_ = v;
    Changed();
}

// Inactive series are left out, so hiding a series also takes it out of the automatic range, the
// label texts and the decision whether the axis is shown.
std::vector<TChartSeries*> TChartAxis::SeriesOnAxis() const {
    std::vector<TChartSeries*> list;
    if (!chart_)
        return list;
    for (int i = 0; i < chart_->SeriesCount(); ++i) {
        TChartSeries* s = chart_->Series(i);
        if (s->Active() && s->UsesAxis(this))
            list.push_back(s);
    }
    return list;
}

void TChartAxis::AdjustMaxMin() {
    if (!automatic_)
        return;
    bool any = false;
    double lo = 0, hi = 0;
    for (TChartSeries* s : SeriesOnAxis()) {
        // The flag for the depth axis is tested first, because that axis is constructed as
        // horizontal and would otherwise take the x values.
        const TChartValueList* values = depth_        ? s->DepthValues()
                                        : horizontal_ ? s->XValues()
                                                      : s->YValues();
        if (!values)
            continue;
        for (int i = 0; i < s->Count(); ++i) {
            if (s->IsNull(i))
                continue;
            double v = values->Value(i);
            if (!any) {
                lo = hi = v;
                any = true;
            } else {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    // Without a single point the previous range stays, and rangeFromData_ records that it does not
    // come from data. ComputeLabels needs this to avoid labelling a range that nobody chose.
    if (any) {
        min_ = lo;
        max_ = hi;
    }
    rangeFromData_ = any;
}

void TChartAxis::SetIncrement(double v) {
    if (increment_ == v)
        return;
    increment_ = v;
    Changed();
}
void TChartAxis::SetLogarithmic(bool v) {
    if (logarithmic_ == v)
        return;
    logarithmic_ = v;
    Changed();
}
void TChartAxis::SetInverted(bool v) {
    if (inverted_ == v)
        return;
    inverted_ = v;
    Changed();
}
void TChartAxis::SetStartPosition(double v) {
    if (startPosition_ == v)
        return;
    startPosition_ = v;
    Changed();
}
void TChartAxis::SetEndPosition(double v) {
    if (endPosition_ == v)
        return;
    endPosition_ = v;
    Changed();
}
void TChartAxis::SetMinimumOffset(int v) {
    if (minimumOffset_ == v)
        return;
    minimumOffset_ = v;
    Changed();
}
void TChartAxis::SetMaximumOffset(int v) {
    if (maximumOffset_ == v)
        return;
    maximumOffset_ = v;
    Changed();
}
void TChartAxis::SetDateTimeFormat(const UnicodeString& v) {
    if (dateTimeFormat_ == v)
        return;
    dateTimeFormat_ = v;
    Changed();
}
void TChartAxis::SetAxisValuesFormat(const UnicodeString& v) {
    if (valuesFormat_ == v)
        return;
    valuesFormat_ = v;
    Changed();
}
void TChartAxis::SetLabelsSeparation(int v) {
    if (labelsSeparation_ == v)
        return;
    labelsSeparation_ = v;
    Changed();
}
void TChartAxis::SetLabelsMultiLine(bool v) {
    if (labelsMultiLine_ == v)
        return;
    labelsMultiLine_ = v;
    Changed();
}
void TChartAxis::SetLabels(bool v) {
    if (labels_ == v)
        return;
    labels_ = v;
    Changed();
}
void TChartAxis::SetLabelStyle(TAxisLabelStyle v) {
    if (labelStyle_ == v)
        return;
    labelStyle_ = v;
    Changed();
}
TFont& TChartAxis::LabelsFont() {
    // The caller may change the font through the reference without a further call, so access
    // itself is noted first. Items and Title work the same way.
    Touched();
    return labelsFont_;
}
TAxisItems& TChartAxis::Items() {
    Touched();
    return items_;
}
TChartAxisTitle& TChartAxis::Title() {
    Touched();
    return title_;
}

namespace {
// A number text without a digit other than zero.
bool ReadsAsZero(const UnicodeString& text) {
    // Looks for a digit from 1 to 9, so "0.00" and "-0" count as zero, and so does a text without
    // digits.
    for (char16_t c : text.u16())
        if (c >= u'1' && c <= u'9')
            return false;
    return true;
}
} // namespace

UnicodeString TChartAxis::LabelText(double value) const {
    // Negative zero compares equal to 0 as well, and the assignment replaces it with the positive
    // one before it reaches the format.
    if (value == 0)
        value = 0; // no "-0"
    // A date format takes precedence over the number format; the value is then read as a date and
    // time.
    if (!dateTimeFormat_.IsEmpty())
        return FormatDateTime(dateTimeFormat_, value);
    UnicodeString text = FormatFloat(valuesFormat_, value);
    // On a logarithmic axis every label stands for a value above zero: one
    // that the format rounds to a zero gets the decimals that show it.
    if (logarithmic_ && value > 0 && std::isfinite(value) && ReadsAsZero(text)) {
        // The number of decimals that reaches the first non-zero digit: for 0.03, -log10 is about
        // 1.52 and rounds up to 2, which gives "0.##" and the text 0.03. Subtracting 1e-9 keeps an
        // exact 0.001 at 3 places. The clamp stops at 15 decimals.
        const int places =
            std::clamp(static_cast<int>(std::ceil(-std::log10(value) - 1e-9)), 1, 15);
        text = FormatFloat("0." + UnicodeString(u'#', places), value);
    }
    return text;
}

// Generates getters that bring the layout up to date before they read the member. While a layout
// or a drawing is running, EnsureLayout returns at once, so they then give the values of that run
// as far as it has come.
#define PX_AXIS_GEOMETRY(name, member)                                                             \
    int TChartAxis::name() const {                                                                 \
        if (chart_)                                                                                \
            chart_->EnsureLayout();                                                                \
        return member;                                                                             \
    }
PX_AXIS_GEOMETRY(MaxLabelsWidth, maxLabelsWidth_)
PX_AXIS_GEOMETRY(LabelsHeight, labelsHeight_)
PX_AXIS_GEOMETRY(IStartPos, iStart_)
PX_AXIS_GEOMETRY(IEndPos, iEnd_)
PX_AXIS_GEOMETRY(PosAxis, posAxis_)
PX_AXIS_GEOMETRY(PosLabels, posLabels_)
PX_AXIS_GEOMETRY(PosLabelsOuter, posLabelsOuter_)
PX_AXIS_GEOMETRY(PosTitle, posTitle_)
#undef PX_AXIS_GEOMETRY

std::vector<TAxisLabel> TChartAxis::VisibleLabels() const {
    if (chart_)
        chart_->EnsureLayout();
    return labelsPlaced_;
}

bool TChartAxis::IsShown() const {
    if (!visible_ || (chart_ && !chart_->AxisVisible))
        return false;
    if (depth_)
        return chart_ && chart_->View3D;
    // Custom axes and axes on the near side show even when empty. A top or right axis appears once
    // it has a fixed range or an active series, so an unused one takes no room from the plot.
    if (custom_ || !otherSide_ || rangeSet_)
        return true;
    return !SeriesOnAxis().empty();
}

// A range that cannot be mapped to pixels: not finite, empty, reversed, or reaching zero or below
// on a logarithmic axis. The conversions test this first, which keeps them from dividing by zero
// or taking the logarithm of a number that has none.
bool TChartAxis::Degenerate() const {
    if (!std::isfinite(min_) || !std::isfinite(max_) || !(max_ > min_))
        return true;
    return logarithmic_ && min_ <= 0;
}

// The pixels of the minimum and the maximum.
double TChartAxis::LowEnd() const {
    // The offsets belong to sides of the screen and not to values: minimumOffset_ stays at the
    // left or bottom, maximumOffset_ at the right or top. With a run from 50 to 250 and a minimum
    // offset of 10, the minimum stands at 60; inverted, the maximum stands there.
    if (inverted_)
        return horizontal_ ? iEnd_ - maximumOffset_ : iStart_ + maximumOffset_;
    return horizontal_ ? iStart_ + minimumOffset_ : iEnd_ - minimumOffset_;
}
double TChartAxis::HighEnd() const {
    if (inverted_)
        return horizontal_ ? iStart_ + minimumOffset_ : iEnd_ - minimumOffset_;
    return horizontal_ ? iEnd_ - maximumOffset_ : iStart_ + maximumOffset_;
}

double TChartAxis::PosOfD(double value) const {
    double low = LowEnd();
    if (Degenerate())
        return low;
    double lo = min_, hi = max_, x = value;
    if (logarithmic_) {
        // Zero and negative values have no logarithm; they are placed at the low end so that a
        // line or bar leading to them can still be drawn.
        if (!(value > 0))
            return low;
        lo = std::log10(min_);
        hi = std::log10(max_);
        x = std::log10(value);
    }
    if (std::isnan(x))
        return low;
    // Linear between the two ends, after taking logarithms where needed. With a range of 0 to 10,
    // the low end at pixel 250 and the high end at 50, the value 2.5 gives 250 + 0.25 * -200 =
    // 200.
    double p = low + (x - lo) / (hi - lo) * (HighEnd() - low);
    // Values far outside the range would give pixels beyond what an int holds. The limit keeps the
    // rounding in PosOf and later sums of coordinates within range.
    return std::clamp(p, -1.0e6, 1.0e6);
}

int TChartAxis::PosOf(double value) const {
    return static_cast<int>(std::lround(PosOfD(value)));
}

// The inverse of PosOfD, used for dragging, panning and zooming. A degenerate axis answers with
// its minimum.
double TChartAxis::ValueOfD(double pos) const {
    if (Degenerate())
        return min_;
    double low = LowEnd(), high = HighEnd();
    // Offsets can use up the whole run, so that both ends fall on one pixel; the fraction is then
    // 0 instead of a division by zero.
    double f = high != low ? (pos - low) / (high - low) : 0.0;
    if (logarithmic_) {
        double lo = std::log10(min_), hi = std::log10(max_);
        // Halfway along a logarithmic axis from 1 to 100 the exponent is 1, so the value is 10 and
        // not 50.5.
        return std::pow(10.0, lo + f * (hi - lo));
    }
    return min_ + f * (max_ - min_);
}

// For callers from outside, who need a current layout. ComputeLabels uses PosOf directly, since it
// runs as part of the layout.
int TChartAxis::CalcPosValue(double value) const {
    if (chart_)
        chart_->EnsureLayout();
    return PosOf(value);
}

double TChartAxis::CalcPosPoint(int pos) const {
    if (chart_)
        chart_->EnsureLayout();
    return ValueOfD(pos);
}

bool TChartAxis::Clicked(int x, int y) const {
    if (chart_)
        chart_->EnsureLayout();
    // The outer edge of the labels lies above or left of the inner one on some axes, so the two
    // are put in order before the clickable band is built.
    int a = std::min(posLabels_, posLabelsOuter_), b = std::max(posLabels_, posLabelsOuter_);
    TRect band = horizontal_ ? TRect{iStart_, a, iEnd_, b + 1} : TRect{a, iStart_, b + 1, iEnd_};
    return band.Contains(TPoint{x, y});
}

// Chooses the labels, measures them and gives them their pixels. Items set by hand come first,
// then texts of the points, then computed values. The axis range and the run from iStart_ to iEnd_
// must be set beforehand, because both the number of labels that fit and their positions depend on
// them.
void TChartAxis::ComputeLabels(TCanvas& measure) {
    labelsPlaced_.clear();
    maxLabelsWidth_ = 0;
    labelsHeight_ = 0;
    // Leaves the sizes at 0, so Layout keeps no room for label text.
    if (!labels_ || !visible_)
        return;
    measure.Font = labelsFont_;
    int lineHeight = measure.TextHeight("0");

    std::vector<std::pair<double, UnicodeString>> labels;
    auto inRange = [&](double v) {
        // A billionth of the range as margin, so that a label exactly at an end is not lost to
        // rounding. The min and max also cover a reversed range.
        double tol = std::abs(max_ - min_) * 1e-9;
        return v >= std::min(min_, max_) - tol && v <= std::max(min_, max_) + tol;
    };
    TAxisLabelStyle style = labelStyle_;
    std::vector<TChartSeries*> series = SeriesOnAxis();
    // Automatic style means values, unless a point of a series on this axis carries a label; then
    // the texts are shown. An empty label does not count.
    if (style == talAuto) {
        style = talValue;
        for (TChartSeries* s : series)
            for (int i = 0; i < s->Count() && style == talValue; ++i)
                if (!s->Labels(i).IsEmpty())
                    style = talText;
    }
    if (items_.Count() > 0) {
        // Items beyond the axis' ends are scrolled out of view: drawn, they
        // would stand over the neighbouring axis' labels.
        for (int i = 0; i < items_.Count(); ++i)
            if (Degenerate() || inRange(items_.Item(i).Value))
                labels.emplace_back(items_.Item(i).Value, items_.Item(i).Text);
    } else if (style == talText || style == talMark) {
        // A null point keeps its label on the horizontal axis: it has a place
        // there, only no value. Series that carry the same labels at the same
        // places (bars over bars) give each label once.
        std::multimap<double, size_t> placed;
        for (TChartSeries* s : series)
            for (int i = 0; i < s->Count() && int(labels.size()) < kMaxLabels; ++i) {
                // On a vertical axis a null point has no place, so its label is dropped there.
                if (s->Labels(i).IsEmpty() || (!horizontal_ && s->IsNull(i)))
                    continue;
                double v = horizontal_ ? s->XValue(i) : s->YValue(i);
                if (!inRange(v))
                    continue;
                // Maps a value to the labels already put there. A different text at the same value
                // is kept; the pair of value and text has to match for a label to count as a
                // repetition.
                auto [from, to] = placed.equal_range(v);
                bool seen = false;
                for (auto it = from; it != to && !seen; ++it)
                    seen = labels[it->second].second == s->Labels(i);
                if (!seen) {
                    placed.emplace(v, labels.size());
                    labels.emplace_back(v, s->Labels(i));
                }
            }
    } else if (style != talNone) {
        std::vector<double> values;
        if (Degenerate()) {
            // A single value is labelled where it stands; an automatic axis
            // without a value has no range to label (not a stray "0"), and a
            // logarithmic one none at or below zero.
            const bool noValue = automatic_ && !rangeSet_ && !rangeFromData_;
            if (std::isfinite(min_) && !logarithmic_ && !noValue)
                values.push_back(min_);
        } else if (logarithmic_) {
            // Whole powers of ten within the range. From 0.5 to 2000 the exponents run from 0 to 3
            // and give 1, 10, 100 and 1000. The small margin keeps a power that is itself an end
            // of the range.
            double k0 = std::ceil(std::log10(min_) - 1e-9),
                   k1 = std::floor(std::log10(max_) + 1e-9);
            for (double k = k0; k <= k1 && int(values.size()) < kMaxLabels; ++k)
                values.push_back(std::pow(10.0, k));
        } else {
            double range = max_ - min_;
            double size = std::abs(HighEnd() - LowEnd());
            double step;
            // A separation of 0 means that the increment is taken as given, even if the labels
            // then overlap. Other cases work out how many labels have room.
            if (increment_ > 0 && labelsSeparation_ == 0) {
                step = increment_;
            } else {
                double labelSize;
                if (horizontal_) {
                    // The texts at the two ends stand in for the widest label, which spares
                    // formatting the others before the step is known.
                    labelSize = std::max(measure.TextWidth(LabelText(min_)),
                                         measure.TextWidth(LabelText(max_)));
                } else {
                    size_t lines = std::max(SplitLines(LabelText(min_), labelsMultiLine_).size(),
                                            SplitLines(LabelText(max_), labelsMultiLine_).size());
                    labelSize = double(lineHeight) * lines;
                }
                // Depth labels are spaced by their room on the screen.
                if (depth_ && chart_)
                    labelSize = chart_->DepthLabelSize(labelSize, lineHeight);
                // The separation is a percentage of the label's own size: 25 makes a label of 40
                // pixels claim 50.
                labelSize *= 1 + std::max(0, labelsSeparation_) / 100.0;
                // At least one label is assumed to fit, so that range / maxCount below never
                // divides by zero on a very short axis.
                double maxCount = std::max(1.0, std::floor(size / std::max(1.0, labelSize)));
                if (increment_ > 0) {
                    static const double factors[] = {1, 2, 5};
                    // Coarsens the increment through 1, 2, 5, 10, 20 and so on until the labels
                    // fit. With increment 1, range 100 and room for 8, the steps 1, 2, 5 and 10
                    // are too fine and 20 is taken. The integer division (k + 1) / 3 raises the
                    // power of ten after three factors.
                    step = increment_;
                    for (int k = 0; range / step > maxCount && k < 60; ++k)
                        step = increment_ * factors[(k + 1) % 3] * std::pow(10.0, (k + 1) / 3);
                } else {
                    // Range 100 with room for 8 labels asks for 12.5 per label, which NiceUp turns
                    // into 20.
                    step = NiceUp(range / maxCount);
                }
            }
            // Holds for a fixed increment too: one that would need more than kMaxLabels labels is
            // replaced by a round step that does not.
            if (range / step > kMaxLabels)
                step = NiceUp(range / kMaxLabels);
            // The first multiple of the step inside the range, counted in steps: a minimum of 3
            // with step 5 gives 1, so the first label is 5. Multiplying below, rather than adding
            // the step each time, keeps rounding errors from piling up along the axis.
            double first = std::ceil(min_ / step - 1e-9);
            for (int n = 0; n < kMaxLabels; ++n) {
                double v = (first + n) * step;
                if (v > max_ + step * 1e-9)
                    break;
                values.push_back(v);
            }
        }
        for (double v : values)
            labels.emplace_back(v, LabelText(v));
    }

    size_t maxLines = 1;
    // Width follows the widest single line and height the label with most lines. Layout reserves
    // room from these two numbers.
    for (auto& [value, text] : labels) {
        std::vector<UnicodeString> lines = SplitLines(text, labelsMultiLine_);
        maxLines = std::max(maxLines, lines.size());
        for (const UnicodeString& line : lines)
            maxLabelsWidth_ = std::max(maxLabelsWidth_, measure.TextWidth(line));
        labelsPlaced_.push_back(TAxisLabel{value, text, PosOf(value)});
    }
    labelsHeight_ = lineHeight * static_cast<int>(maxLines);
}

// ----------------------------------------------------------------- series

TChartSeries::TChartSeries(TComponent* AOwner) : TComponent(AOwner) {
    XValues_.Name = "X";
    YValues_.Name = "Y";
    // The lists need the way back to the series, since a write to a list must reach the chart
    // through it.
    XValues_.series_ = this;
    YValues_.series_ = this;
}

TChartSeries::~TChartSeries() {
    // Tools keep plain pointers to the series and would be left with a dead one. Their index goes
    // as well, because it names a point of this series.
    for (TDragPointTool* t : dragTools_) {
        t->series_ = nullptr;
        t->index_ = -1;
    }
    // A band tool is registered once even when both of its slots hold this series, so both are
    // checked.
    for (TSeriesBandTool* t : bandTools_)
        for (TChartSeries*& bound : t->series_)
            if (bound == this)
                bound = nullptr;
    SetParentChart(nullptr);
}

void TChartSeries::SetParentChart(TChart* chart) {
    if (chart == chart_)
        return;
    if (chart_) {
        // Membership is kept on both sides: the chart's list and chart_ here have to change
        // together. A null chart just detaches the series.
        auto& list = chart_->series_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        chart_->Changed();
    }
    // A custom axis belongs to the chart left behind.
    customVert_ = nullptr;
    chart_ = chart;
    if (chart_) {
        // New series go to the end of the list, which means they are drawn last and lie on top.
        chart_->series_.push_back(this);
        chart_->Changed();
    }
}

void TChartSeries::Changed() {
    // Both caches are dropped, because a caller may have altered points as a whole and not just
    // one list.
    XValues_.modified_ = true;
    YValues_.modified_ = true;
    if (chart_)
        chart_->Changed();
}

int TChartSeries::AddXY(double x, double y, const UnicodeString& label, TColor color) {
    // Coordinates, labels, colours and null flags are parallel arrays with one entry for each
    // point. Code that adds or removes points must treat all five alike, since the other methods
    // check an index against Count() once and then use it for whichever array they need.
    XValues_.values_.push_back(x);
    YValues_.values_.push_back(y);
    labels_.push_back(label);
    colors_.push_back(color);
    nulls_.push_back(false);
    Changed();
    return Count() - 1;
}

int TChartSeries::Add(double y, const UnicodeString& label, TColor color) {
    // The x of a point added by y alone is the number of points before it, so the first stands at
    // 0.
    return AddXY(Count(), y, label, color);
}

int TChartSeries::AddNull(const UnicodeString& label) {
    return AddNullXY(Count(), 0, label);
}

int TChartSeries::AddNullXY(double x, double y, const UnicodeString& label) {
    int i = AddXY(x, y, label, clNone);
    // The coordinates stay stored although the point has no value: x still gives it a place on the
    // axis. AdjustMaxMin and Extreme skip it, so a placeholder y of 0 does not widen the range.
    nulls_[i] = true;
    return i;
}

void TChartSeries::SetNull(int index, bool isNull) {
    if (index < 0 || index >= Count())
        return;
    nulls_[index] = isNull;
    Changed();
}

bool TChartSeries::IsNull(int index) const {
    return index >= 0 && index < Count() && nulls_[index];
}

void TChartSeries::Delete(int index) {
    Delete(index, 1);
}

void TChartSeries::Delete(int start, int count) {
    if (start < 0 || start >= Count() || count <= 0)
        return;
    // The count is cut to what is left before it is added, so a huge count cannot overflow. With
    // five points, Delete(3, 10) gives end = 3 + min(10, 2) = 5.
    int end = start + std::min(count, Count() - start);
    // A generic lambda, because the arrays have different element types.
    auto cut = [&](auto& v) { v.erase(v.begin() + start, v.begin() + end); };
    cut(XValues_.values_);
    cut(YValues_.values_);
    cut(labels_);
    cut(colors_);
    cut(nulls_);
    // Mark items belong to their points.
    auto& items = marks_.items_;
    if (start < static_cast<int>(items.size()))
        items.erase(items.begin() + start,
                    items.begin() + std::min(end, static_cast<int>(items.size())));
    // The stored boxes are those of the last drawing and no longer match the indices. Positions
    // returns an empty rectangle until the marks are drawn again.
    marks_.positions_.clear();
    Changed();
}

void TChartSeries::Clear() {
    XValues_.values_.clear();
    YValues_.values_.clear();
    labels_.clear();
    colors_.clear();
    nulls_.clear();
    marks_.items_.clear();
    marks_.positions_.clear();
    Changed();
}

void TChartSeries::SetXValue(int index, double v) {
    XValues_.SetValue(index, v);
}
void TChartSeries::SetYValue(int index, double v) {
    YValues_.SetValue(index, v);
}

UnicodeString TChartSeries::Labels(int index) const {
    return index >= 0 && index < Count() ? labels_[index] : UnicodeString();
}

void TChartSeries::SetLabels(int index, const UnicodeString& text) {
    if (index < 0 || index >= Count())
        return;
    labels_[index] = text;
    Changed();
}

TColor TChartSeries::ValueColor(int index) const {
    if (index < 0 || index >= Count())
        return color_;
    // clTeeColor stands for "no colour of its own". It is resolved on reading, so a later change
    // of the series colour reaches these points as well.
    return colors_[index] == clTeeColor ? color_ : colors_[index];
}

void TChartSeries::SetValueColor(int index, TColor color) {
    // Unlike the other setters, this one does not report to the chart; the layout does not depend
    // on point colours.
    if (index >= 0 && index < Count())
        colors_[index] = color;
}

namespace {
// Extreme of the non-null values; 0 without any.
double Extreme(const TChartSeries& s, const TChartValueList& list, bool max) {
    bool any = false;
    double r = 0;
    for (int i = 0; i < s.Count(); ++i) {
        if (s.IsNull(i))
            continue;
        double v = list.Value(i);
        if (!any || (max ? v > r : v < r))
            r = v;
        any = true;
    }
    return r;
}
} // namespace

double TChartSeries::MinXValue() const {
    return Extreme(*this, XValues_, false);
}
double TChartSeries::MaxXValue() const {
    return Extreme(*this, XValues_, true);
}
double TChartSeries::MinYValue() const {
    return Extreme(*this, YValues_, false);
}
double TChartSeries::MaxYValue() const {
    return Extreme(*this, YValues_, true);
}

void TChartSeries::SetActive(bool v) {
    if (active_ == v)
        return;
    active_ = v;
    if (chart_)
        chart_->Changed();
}

void TChartSeries::SetVertAxis(TVertAxis v) {
    if (vertAxis_ == v)
        return;
    vertAxis_ = v;
    if (chart_)
        chart_->Changed();
}

void TChartSeries::SetHorizAxis(THorizAxis v) {
    if (horizAxis_ == v)
        return;
    horizAxis_ = v;
    if (chart_)
        chart_->Changed();
}

TChartAxis* TChartSeries::GetVertAxis() const {
    if (!chart_)
        return nullptr;
    // A custom axis takes precedence over the left and right ones. A series assigned to both
    // standard axes gets its pixels from the left one.
    if (customVert_)
        return customVert_;
    return vertAxis_ == aRightAxis ? chart_->RightAxis() : chart_->LeftAxis();
}

TChartAxis* TChartSeries::GetHorizAxis() const {
    if (!chart_)
        return nullptr;
    return horizAxis_ == aTopAxis ? chart_->TopAxis() : chart_->BottomAxis();
}

bool TChartSeries::UsesAxis(const TChartAxis* axis) const {
    if (!chart_ || !axis)
        return false;
    // With a custom axis the series no longer counts for left or right, so it does not affect
    // their ranges either. Horizontal axes are unaffected and are decided below.
    if (customVert_ && !axis->Horizontal())
        return axis == customVert_;
    if (axis == chart_->LeftAxis())
        return vertAxis_ != aRightAxis;
    if (axis == chart_->RightAxis())
        return vertAxis_ != aLeftAxis;
    if (axis == chart_->BottomAxis())
        return horizAxis_ != aTopAxis;
    if (axis == chart_->TopAxis())
        return horizAxis_ != aBottomAxis;
    if (axis == &chart_->depth_)
        return DepthValues() != nullptr;
    return false;
}

int TChartSeries::CalcXPos(int index) const {
    return CalcXPosValue(XValue(index));
}
int TChartSeries::CalcYPos(int index) const {
    return CalcYPosValue(YValue(index));
}
int TChartSeries::CalcXPosValue(double v) const {
    TChartAxis* a = GetHorizAxis();
    // Without a chart there is no axis, and the position is 0.
    return a ? a->CalcPosValue(v) : 0;
}
int TChartSeries::CalcYPosValue(double v) const {
    TChartAxis* a = GetVertAxis();
    return a ? a->CalcPosValue(v) : 0;
}

// Turns the points into connected runs of pixels. Null points either count as normal points, end
// the current run, or are skipped so that their neighbours are joined, depending on TreatNulls.
std::vector<std::vector<TPoint>> TChartSeries::Polylines(bool stairs) const {
    std::vector<std::vector<TPoint>> lines;
    std::vector<TPoint> line;
    auto flush = [&] {
        // A run of a single point gets a second one a pixel to the right, since a line without
        // length would leave nothing visible.
        if (line.size() == 1)
            line.push_back(TPoint{line[0].X + 1, line[0].Y});
        if (!line.empty())
            lines.push_back(std::move(line));
        // After the move the vector's content is unspecified; clearing it gives the next run a
        // defined start.
        line.clear();
    };
    for (int i = 0; i < Count(); ++i) {
        if (IsNull(i) && TreatNulls != tnIgnore) {
            if (TreatNulls == tnDontPaint)
                flush();
            continue;
        }
        // In stairs mode the points (10, 50) and (20, 30) become (10, 50), (20, 50), (20, 30).
        // Between points of equal height the extra corner is left out.
        TPoint p{CalcXPos(i), CalcYPos(i)};
        // A step: along at the old height to the new x, then to the new y.
        if (stairs && !line.empty() && line.back().Y != p.Y)
            line.push_back(TPoint{p.X, line.back().Y});
        line.push_back(p);
    }
    flush();
    return lines;
}

void TChartSeries::DrawLines(TCanvas& canvas, bool stairs) {
    if (!active_ || Count() == 0 || !LinePen.Visible)
        return;
    canvas.Pen.Assign(LinePen);
    // Assign has just copied the colour of LinePen as well, so the series colour has to be set
    // after it.
    canvas.Pen.Color = color_;
    for (const std::vector<TPoint>& line : Polylines(stairs))
        canvas.Polyline(line);
}

void TChartSeries::DrawSeries(TCanvas& canvas) {
    DrawLines(canvas, false);
}

TRect TChartSeries::PointerRect(int) const {
    // A plain series has no pointers. The empty rectangle tells PointHitRect to use its own small
    // square instead.
    return TRect{};
}

namespace {
// Squared distance from p to the segment a-b.
double SegmentDistance2(TPoint p, TPoint a, TPoint b) {
    double dx = b.X - a.X, dy = b.Y - a.Y;
    double len2 = dx * dx + dy * dy;
    // The position of the nearest point along the segment, 0 at a and 1 at b; the clamp on the
    // next line stops it at the ends. If both ends coincide, t is 0 and the result is the distance
    // to a. For p (5, 3) and a segment from (0, 0) to (10, 0), t is 0.5 and the result 9.
    double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    double ex = a.X + t * dx - p.X, ey = a.Y + t * dy - p.Y;
    return ex * ex + ey * ey;
}
constexpr int kHitTolerance = 3;
} // namespace

bool TChartSeries::IsPainted(int index) const {
    return !IsNull(index) || TreatNulls == tnIgnore;
}

// The index pairs that a line joins, by the same rules as Polylines. With point 2 of 0 to 3 null,
// tnDontPaint gives (0, 1); skipping gives (0, 1) and (1, 3); tnIgnore gives (0, 1), (1, 2) and
// (2, 3).
std::vector<std::pair<int, int>> TChartSeries::PaintedSegments() const {
    std::vector<std::pair<int, int>> segments;
    int prev = -1;
    for (int i = 0; i < Count(); ++i) {
        if (!IsPainted(i)) {
            if (TreatNulls == tnDontPaint)
                prev = -1;
            continue;
        }
        if (prev >= 0)
            segments.emplace_back(prev, i);
        prev = i;
    }
    return segments;
}

TRect TChartSeries::PointHitRect(int index) const {
    TRect r = PointerRect(index);
    if (r.IsEmpty()) {
        int px = CalcXPos(index), py = CalcYPos(index);
        // A square of 7 x 7 pixels around the point, so that a series without pointers can still
        // be hit.
        r = TRect{px - kHitTolerance, py - kHitTolerance, px + kHitTolerance + 1,
                  py + kHitTolerance + 1};
    }
    return r;
}

// Returns the index of the point hit, or for a line piece the index of the point it starts from. A
// caller that needs a true hit on a point has to check PointHitRect afterwards, as TDragPointTool
// does. Points are searched from the last one down, so the one drawn on top wins.
int TChartSeries::Clicked(int x, int y) const {
    if (!active_ || !chart_)
        return -1;
    chart_->EnsureLayout();
    const TPoint p{x, y};
    // Points first, so that a junction wins over the lines that meet there.
    for (int i = Count() - 1; i >= 0; --i) {
        if (!IsPainted(i))
            continue;
        if (PointHitRect(i).Contains(p))
            return i;
    }
    if (!LinePen.Visible)
        return -1;
    for (const auto& [prev, i] : PaintedSegments()) {
        TPoint a{CalcXPos(prev), CalcYPos(prev)}, b{CalcXPos(i), CalcYPos(i)};
        // Both sides are squared, which saves the root.
        if (SegmentDistance2(p, a, b) <= kHitTolerance * kHitTolerance)
            return prev;
    }
    return -1;
}

TSeriesPointerStyle TCustomLineSeries::PointerStyle(int index) const {
    // The handler decides for the individual point; without one the common style applies. It takes
    // a non-const series, hence the cast.
    if (OnGetPointerStyle)
        return OnGetPointerStyle(const_cast<TCustomLineSeries*>(this), index);
    return pointer_.Style;
}

TRect TCustomLineSeries::PointerRect(int index) const {
    if (!pointer_.Visible || index < 0 || index >= Count() || PointerStyle(index) == psNothing)
        return TRect{};
    int x = CalcXPos(index), y = CalcYPos(index);
    int h = std::max(0, pointer_.HorizSize), v = std::max(0, pointer_.VertSize);
    // The sizes are half-widths around the centre pixel: 4 gives a box 9 pixels wide, since right
    // and bottom are exclusive.
    return TRect{x - h, y - v, x + h + 1, y + v + 1};
}

void TCustomLineSeries::DrawSeries(TCanvas& canvas) {
    // The line comes first, so that the pointers cover it where they meet.
    DrawLines(canvas, Stairs);
    if (!Active() || !pointer_.Visible)
        return;
    for (int i = 0; i < Count(); ++i) {
        if (IsNull(i) && TreatNulls != tnIgnore)
            continue;
        const TSeriesPointerStyle style = PointerStyle(i);
        if (style == psNothing)
            continue;
        TRect r = PointerRect(i);
        // The pointer's own colour comes first, then the colour of the point, then that of the
        // series.
        TColor fill = pointer_.Color == clTeeColor ? ValueColor(i) : pointer_.Color;
        if (fill == clTeeColor)
            fill = SeriesColor();
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = fill;
        canvas.Pen.Assign(pointer_.Pen);
        if (!pointer_.Pen.Visible)
            canvas.Pen.Style = psClear;
        // The exclusive right edge is taken back by 1 before halving: a box from 46 to 55 has its
        // centre at 50, exactly on the point.
        int cx = (r.Left + r.Right - 1) / 2, cy = (r.Top + r.Bottom - 1) / 2;
        switch (style) {
        case psCircle:
            canvas.Ellipse(r);
            break;
        case psTriangle:
            canvas.Polygon({{cx, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}});
            break;
        case psDownTriangle:
            canvas.Polygon({{r.Left, r.Top}, {r.Right - 1, r.Top}, {cx, r.Bottom - 1}});
            break;
        case psDiamond:
            canvas.Polygon({{cx, r.Top}, {r.Right - 1, cy}, {cx, r.Bottom - 1}, {r.Left, cy}});
            break;
        case psCross:
            // A cross consists of lines alone, so the fill colour has to go to the pen.
            canvas.Pen.Color = fill;
            canvas.MoveTo(r.Left, cy);
            canvas.LineTo(r.Right, cy);
            canvas.MoveTo(cx, r.Top);
            canvas.LineTo(cx, r.Bottom);
            break;
        case psRectangle:
        default:
            canvas.Rectangle(r);
            break;
        }
    }
}

// ---------------------------------------------------------- drag point tool

TDragPointTool::~TDragPointTool() {
    SetSeries(nullptr);
}

void TDragPointTool::SetSeries(TChartSeries* series) {
    if (series == series_)
        return;
    if (series_) {
        // The series keeps a list of its drag tools so that its destructor can clear their
        // pointers. The tool must therefore leave the old list before it joins the new one.
        auto& list = series_->dragTools_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    series_ = series;
    index_ = -1;
    if (series_)
        series_->dragTools_.push_back(this);
}

bool TDragPointTool::MouseDown(TMouseButton button, int x, int y) {
    index_ = -1;
    // The series must belong to the tool's own chart, because the mouse position is in the pixels
    // of that chart. A false result lets the chart offer the press to the next tool.
    if (button != mbLeft || !series_ || !chart_ || series_->ParentChart() != chart_)
        return false;
    int i = series_->Clicked(x, y);
    if (i < 0)
        return false;
    // A press on a line piece is no press on a point.
    if (!series_->PointHitRect(i).Contains(TPoint{x, y}))
        return false;
    // Set before the handler runs, so that the tool is already dragging this point when OnSelect
    // is called.
    index_ = i;
    if (OnSelect)
        OnSelect(this, i);
    return true;
}

bool TDragPointTool::MouseMove(int x, int y) {
    // Points may have been deleted during the drag, so the index is checked again on each move.
    if (index_ < 0 || !series_ || index_ >= series_->Count())
        return false;
    TChartAxis* h = series_->GetHorizAxis();
    TChartAxis* v = series_->GetVertAxis();
    if (!h || !v)
        return false;
    chart_->EnsureLayout();
    // Changing the value through the setter reports it to the chart, so the next query lays out
    // again. A style limited to one direction leaves the other coordinate as it was.
    if (DragStyle != dsY)
        series_->SetXValue(index_, h->CalcPosPoint(x));
    if (DragStyle != dsX)
        series_->SetYValue(index_, v->CalcPosPoint(y));
    int i = index_;
    if (OnDrag)
        OnDrag(this, i);
    return true;
}

bool TDragPointTool::MouseUp(TMouseButton, int, int) {
    bool was = index_ >= 0;
    index_ = -1;
    return was;
}

// ------------------------------------------------------------------ tools

TTeeCustomTool::TTeeCustomTool(TComponent* AOwner) : TComponent(AOwner) {}
TTeeCustomTool::~TTeeCustomTool() {
    // At this point the derived part of the tool is already destroyed, so the dynamic_cast inside
    // SetParentChart yields null. What remains to do is to remove the entry from the chart's list.
    SetParentChart(nullptr);
}

void TTeeCustomTool::SetParentChart(TChart* chart) {
    if (chart == chart_)
        return;
    if (chart_) {
        auto& list = chart_->tools_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // An axis of the chart left behind would dangle once that chart goes.
        if (auto* self = dynamic_cast<TTeeCustomToolAxis*>(this);
            self && self->Axis() && self->Axis()->ParentChart() == chart_)
            self->SetAxis(nullptr);
    }
    chart_ = chart;
    if (chart_)
        chart_->tools_.push_back(this);
}

void TTeeCustomTool::SetActive(bool v) {
    active_ = v;
}

void TAxisArrowTool::Click(bool atStart) {
    if (axis_ && chart_) {
        double mn = axis_->Minimum(), mx = axis_->Maximum();
        // With a range of 0 to 100 and ScrollPercent 10, d is 10. The arrow at the start of a
        // horizontal axis moves the range to 10 to 110, the one at the start of a vertical axis to
        // -10 to 90.
        double d = (mx - mn) * ScrollPercent * 0.01;
        bool larger = axis_->Horizontal() ? atStart : !atStart;
        // Inversion of the axis and of the scrolling each flip the direction, so together they
        // cancel out.
        if (axis_->Inverted())
            larger = !larger;
        if (ScrollInverted)
            larger = !larger;
        if (!larger)
            d = -d;
        // An empty or infinite range yields no usable shift. OnScroll follows only if
        // RequestScroll was allowed to apply the new range.
        if (d != 0 && std::isfinite(d) && chart_->RequestScroll(axis_, mn + d, mx + d) &&
            chart_->OnScroll)
            chart_->OnScroll(chart_);
    }
    // The click is reported even when no scrolling took place, for example because it was refused.
    if (OnClick)
        OnClick(this, atStart);
}

TRect TAxisArrowTool::ArrowRect(bool atStart) const {
    if (!axis_ || !chart_)
        return TRect{};
    int s = axis_->IStartPos(), e = axis_->IEndPos(), l = axis_->PosLabels();
    // Each arrow owns Length pixels at its end of the axis. Across the axis the rectangle covers
    // 21 pixels around the inner edge of the labels.
    int a = atStart ? s : e - Length, b = atStart ? s + Length : e;
    return axis_->Horizontal() ? TRect{a, l - 10, b, l + 11} : TRect{l - 10, a, l + 11, b};
}

void TAxisArrowTool::Draw(TCanvas& canvas) {
    if (!active_ || !axis_)
        return;
    canvas.Brush = Brush;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    int across = axis_->PosAxis();
    auto arrow = [&](bool atStart) {
        TRect r = ArrowRect(atStart);
        int h = std::max(2, Length / 3);
        std::vector<TPoint> p;
        if (axis_->Horizontal()) {
            int tip = atStart ? r.Left : r.Right - 1, base = atStart ? r.Right - 1 : r.Left;
            p = {{tip, across}, {base, across - h}, {base, across + h}};
        } else {
            int tip = atStart ? r.Top : r.Bottom - 1, base = atStart ? r.Bottom - 1 : r.Top;
            p = {{across, tip}, {across - h, base}, {across + h, base}};
        }
        canvas.Polygon(p);
    };
    // Testing against the opposite end lets the setting for both ends draw both arrows; MouseDown
    // uses the same tests.
    if (position_ != aaEnd)
        arrow(true);
    if (position_ != aaStart)
        arrow(false);
}

bool TAxisArrowTool::MouseDown(TMouseButton button, int x, int y) {
    if (!active_ || !axis_ || button != mbLeft)
        return false;
    if (position_ != aaEnd && ArrowRect(true).Contains(TPoint{x, y})) {
        Click(true);
        return true;
    }
    if (position_ != aaStart && ArrowRect(false).Contains(TPoint{x, y})) {
        Click(false);
        return true;
    }
    return false;
}

TChartAxis* TCursorTool::HorizAxis() const {
    // The axes of the attached series decide, so that the cursor reads its values on the scale of
    // that series. Without a series in a chart, the chart's own bottom and left axes serve.
    if (Series && Series->ParentChart())
        return Series->GetHorizAxis();
    return chart_ ? chart_->BottomAxis() : nullptr;
}

TChartAxis* TCursorTool::VertAxis() const {
    if (Series && Series->ParentChart())
        return Series->GetVertAxis();
    return chart_ ? chart_->LeftAxis() : nullptr;
}

void TCursorTool::MoveTo(int x, int y) {
    TChartAxis* h = HorizAxis();
    TChartAxis* v = VertAxis();
    if (!h || !v)
        return;
    if (chart_ && chart_->View3D) {
        // The cursor stands on the front plane: the screen point is mapped
        // back onto it first.
        double px = x, py = y;
        if (!chart_->UnprojectOnPlaneZ(x, y, 0, px, py))
            return;
        x = static_cast<int>(std::lround(std::clamp(px, -1.0e6, 1.0e6)));
        y = static_cast<int>(std::lround(std::clamp(py, -1.0e6, 1.0e6)));
    }
    // A horizontal cursor has just a y and a vertical one just an x; the other coordinate keeps
    // its last value.
    if (Style != cssHorizontal)
        x_ = h->CalcPosPoint(x);
    if (Style != cssVertical)
        y_ = v->CalcPosPoint(y);
    // Remembered before the search, so that OnSnapChange fires when the cursor reaches another
    // point and not on each movement at the same one.
    const int previous = snapIndex_;
    snapIndex_ = -1;
    if (Snap && Series) {
        double best = std::numeric_limits<double>::infinity();
        for (int i = 0; i < Series->Count(); ++i) {
            if (Series->IsNull(i))
                continue;
            // Distance counts along x alone, in pixels. With two points equally near, the one with
            // the lower index wins, because the comparison is strict.
            double d = std::abs(Series->CalcXPos(i) - x);
            if (d < best) {
                best = d;
                snapIndex_ = i;
            }
        }
        if (snapIndex_ >= 0) {
            // Snapping replaces both coordinates with the exact values of the point, whatever the
            // style. The handler below still gets the mouse pixel along with them.
            x_ = Series->XValue(snapIndex_);
            y_ = Series->YValue(snapIndex_);
        }
    }
    if (OnChange)
        OnChange(this, x, y, x_, y_, Series, snapIndex_);
    if (OnSnapChange && snapIndex_ >= 0 && snapIndex_ != previous)
        OnSnapChange(this, snapIndex_);
}

bool TCursorTool::MouseDown(TMouseButton button, int x, int y) {
    dragging_ = false;
    TChartAxis* h = HorizAxis();
    TChartAxis* v = VertAxis();
    if (button != mbLeft || !h || !v)
        return false;
    if (chart_->View3D) {
        dragging_ = Near3D(x, y) || NearScope(x, y);
    } else {
        if (!chart_->ChartRect().Contains(TPoint{x, y}))
            return false;
        // The lines can be grabbed within ClickTolerance pixels, and just those that the style
        // draws.
        const bool nearX =
            Style != cssHorizontal && std::abs(h->CalcPosValue(x_) - x) <= ClickTolerance;
        const bool nearY =
            Style != cssVertical && std::abs(v->CalcPosValue(y_) - y) <= ClickTolerance;
        dragging_ = nearX || nearY || NearScope(x, y);
    }
    // OnDragChange gets 1 when a drag begins and 2 when it ends; MouseUp sends the 2 only after a
    // drag that did begin.
    if (dragging_ && OnDragChange)
        OnDragChange(this, 1);
    return dragging_;
}

bool TCursorTool::MouseMove(int x, int y) {
    if (!dragging_)
        return false;
    MoveTo(x, y);
    return true;
}

bool TCursorTool::MouseUp(TMouseButton, int, int) {
    bool was = dragging_;
    dragging_ = false;
    if (was && OnDragChange)
        OnDragChange(this, 2);
    return was;
}

void TCursorTool::Draw(TCanvas& canvas) {
    TChartAxis* h = HorizAxis();
    TChartAxis* v = VertAxis();
    if (!active_ || !h || !v || !Pen.Visible)
        return;
    canvas.Pen.Assign(Pen);
    DrawLines(canvas);
}

void TAnnotationTool::SetLeft(int v) {
    if (!custom_) {
        // The other coordinate has to be read while custom_ is still false: then Top() works out
        // the automatic position. Afterwards it would return the unset field, and the box would
        // jump. SetTop does the same with the roles swapped.
        top_ = Top();
        custom_ = true;
    }
    left_ = v;
}

void TAnnotationTool::SetTop(int v) {
    if (!custom_) {
        left_ = Left();
        custom_ = true;
    }
    top_ = v;
}

namespace {

// An annotation's lines: its text split at CR, LF or CR LF (units such as
// "(m/s²)²" over "/Hz" come as two lines).
std::vector<UnicodeString> AnnotationLines(const UnicodeString& text) {
    std::vector<UnicodeString> lines(1);
    for (int i = 1; i <= text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i < text.Length() && text[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

} // namespace

int TAnnotationTool::Width() const {
    int w = 0;
    for (const UnicodeString& line : AnnotationLines(text_))
        w = std::max(w, TextMeasurer::Instance().TextWidth(Font, line));
    // Room for 4 pixels on both sides of the text; Height adds 3 above and 3 below. Draw places
    // the text with the same margins, so the numbers have to change together.
    return w + 8;
}
int TAnnotationTool::Height() const {
    int h = 0;
    for (const UnicodeString& line : AnnotationLines(text_))
        h += TextMeasurer::Instance().TextHeight(Font, line);
    return h + 6;
}

int TAnnotationTool::Left() const {
    if (custom_)
        return left_;
    int w = chart_ ? chart_->Width() : 0;
    // Automatic positions keep 10 pixels from the chart's edge. They are worked out on each call,
    // so the box follows a new text or chart size.
    return Position == ppLeftTop || Position == ppLeftBottom ? 10 : w - Width() - 10;
}

int TAnnotationTool::Top() const {
    if (custom_)
        return top_;
    int h = chart_ ? chart_->Height() : 0;
    return Position == ppLeftTop || Position == ppRightTop ? 10 : h - Height() - 10;
}

TRect TAnnotationTool::Bounds() const {
    int l = Left(), t = Top();
    return TRect{l, t, l + Width(), t + Height()};
}

void TAnnotationTool::Draw(TCanvas& canvas) {
    // Cleared first, so that an inactive or empty annotation leaves no rectangle from an earlier
    // drawing behind.
    drawn_ = TRect{};
    if (!active_ || text_.IsEmpty())
        return;
    TRect r = Bounds();
    drawn_ = r;
    canvas.Brush.Color = Color;
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Rectangle(r);
    canvas.Font = Font;
    canvas.Brush.Style = bsClear;
    int y = r.Top + 3;
    for (const UnicodeString& line : AnnotationLines(text_)) {
        canvas.TextOut(r.Left + 4, y, line);
        y += TextMeasurer::Instance().TextHeight(Font, line);
    }
}

// ------------------------------------------------------------------ chart

TChart::TChart(TComponent* AOwner)
    : TCustomControl(AOwner), left_(this, false, false), top_(this, true, true),
      right_(this, false, true), bottom_(this, true, false), depth_(this, true, false) {
    // The depth axis is built as a horizontal one; this flag tells it apart wherever the kind of
    // axis matters.
    depth_.depth_ = true;
    SetColor(clBtnFace);
    Title.Visible = false;
    Title.Font.Size = 10;
    SetBounds(0, 0, 400, 250);
}

TChart::~TChart() {
    // Has to run while series and tools are still listed, since ForgetAxis finds them through
    // those lists. The axes are members and go with the chart, whereas the series and tools live
    // on.
    for (TChartAxis* a : AllAxes())
        ForgetAxis(a);
    // The pointer is cleared directly. SetParentChart would remove the entry from the very list
    // that this loop walks through.
    for (TChartSeries* s : series_)
        s->chart_ = nullptr;
    for (TTeeCustomTool* t : tools_)
        t->chart_ = nullptr;
    series_.clear();
    tools_.clear();
}

TChartAxis* TChart::Axes(int index) {
    switch (index) {
    case 0:
        return &left_;
    case 1:
        return &top_;
    case 2:
        return &right_;
    case 3:
        return &bottom_;
    default:
        return nullptr;
    }
}

TChartSeries* TChart::Series(int index) const {
    return index >= 0 && index < SeriesCount() ? series_[index] : nullptr;
}

void TChart::RemoveSeries(TChartSeries* series) {
    if (series && series->ParentChart() == this)
        series->SetParentChart(nullptr);
}

void TChart::ExchangeSeries(int a, int b) {
    if (a < 0 || b < 0 || a >= SeriesCount() || b >= SeriesCount() || a == b)
        return;
    // The order in the list decides which series is painted on top and which one gets a click
    // first.
    std::swap(series_[std::size_t(a)], series_[std::size_t(b)]);
    Changed();
    Invalidate();
}

void TChart::ExchangeSeries(TChartSeries* a, TChartSeries* b) {
    auto indexOf = [this](TChartSeries* s) {
        auto it = std::find(series_.begin(), series_.end(), s);
        return it == series_.end() ? -1 : static_cast<int>(it - series_.begin());
    };
    // A series that is not in this chart, or null, gives -1, and the other overload ignores that.
    ExchangeSeries(indexOf(a), indexOf(b));
}

TTeeCustomTool* TChart::Tools(int index) const {
    return index >= 0 && index < ToolsCount() ? tools_[index] : nullptr;
}

TRect TChart::ChartRect() const {
    EnsureLayout();
    return plot_;
}

int TChart::ChartXCenter() const {
    TRect r = ChartRect();
    return r.Left + r.Width() / 2;
}

int TChart::ChartYCenter() const {
    TRect r = ChartRect();
    return r.Top + r.Height() / 2;
}

void TChart::Resize() {
    TCustomControl::Resize();
    Changed();
}

void TChart::EnsureLayout() const {
    // Layout asks the axes for positions, and their getters come back here: without the first test
    // this would recurse without end. While drawing, the geometry belongs to the drawn rectangle
    // and must not be replaced by that of the control.
    if (inLayout_ || drawing_)
        return;
    TRect bounds = ClientRect();
    // Title, margins and the 3D settings are fields without a setter, so nothing reports a change
    // to them. They are compared with the copies that the last layout left. A field that affects
    // the geometry has to be added here and in Layout.
    bool stale = !layoutValid_ || !(layoutBounds_ == bounds) || layoutView3D_ != View3D ||
                 layoutDepthPercent_ != Chart3DPercent || layoutMargins_[0] != MarginLeft ||
                 layoutMargins_[1] != MarginTop || layoutMargins_[2] != MarginRight ||
                 layoutMargins_[3] != MarginBottom || layoutTitle_.Visible != Title.Visible ||
                 layoutTitle_.Text != Title.Text || !(layoutTitle_.Font == Title.Font);
    for (const TChartAxis* a : {&left_, &top_, &right_, &bottom_, &depth_})
        stale = stale || a->DiffersFromLayout();
    for (int i = 0; !stale && i < custom_.Count(); ++i)
        stale = custom_.Items(i)->DiffersFromLayout();
    if (stale)
        Layout(bounds);
}

// Works in two passes. The first measures labels to find out how much the plot must shrink; the
// second places the axes and labels on the final plot.
void TChart::Layout(const TRect& bounds) const {
    // Set before anything else, because the calls below lead back to EnsureLayout.
    inLayout_ = true;
    layoutValid_ = true;
    layoutBounds_ = bounds;
    TCanvas measure;
    const std::vector<TChartAxis*> axes = AllAxes();
    for (TChartAxis* a : axes) {
        // The copies come first, then the range; ComputeLabels further down needs the range to be
        // complete.
        a->KeepForLayout();
        a->AdjustMaxMin();
    }
    // The depth axis is not part of AllAxes and gets its copy separately, as EnsureLayout compares
    // it too.
    depth_.KeepForLayout();
    layoutMargins_[0] = MarginLeft;
    layoutMargins_[1] = MarginTop;
    layoutMargins_[2] = MarginRight;
    layoutMargins_[3] = MarginBottom;
    layoutTitle_ = Title;

    TRect r{bounds.Left + MarginLeft, bounds.Top + MarginTop, bounds.Right - MarginRight,
            bounds.Bottom - MarginBottom};
    if (Title.Visible && !Title.Text.IsEmpty()) {
        measure.Font = Title.Font;
        r.Top += measure.TextHeight(Title.Text) + 4;
    }
    // The height of a title line plus 2 pixels. It also serves vertical axes, whose title is
    // turned so that its height takes up width.
    auto titleSize = [&](TChartAxis& a) {
        if (!a.title_.Visible || a.title_.Caption.IsEmpty())
            return 0;
        measure.Font = a.title_.Font;
        return measure.TextHeight(a.title_.Caption) + 2;
    };
    auto place = [&](TChartAxis& a, const TRect& plot) {
        int size = a.horizontal_ ? plot.Width() : plot.Height();
        int origin = a.horizontal_ ? plot.Left : plot.Top;
        // Start and end are percentages of the plot: on a plot from 50 with a width of 200, the
        // positions 0 and 50 make the axis run from 50 to 150. Several axes can share one side of
        // the plot in this way.
        a.iStart_ = origin + static_cast<int>(size * 0.01 * a.startPosition_);
        a.iEnd_ = origin + static_cast<int>(size * 0.01 * a.endPosition_);
    };
    // Label heights of the horizontal axes do not depend on the plot, the
    // label widths of the vertical axes depend on its height only.
    for (TChartAxis* a : {&top_, &bottom_}) {
        place(*a, r);
        a->ComputeLabels(measure);
        // A hidden axis takes no room. Custom axes do not appear in these two loops, so the plot
        // does not shrink for them either.
        if (!a->IsShown())
            continue;
        int space = a->TickLength + 1 + a->labelsHeight_ + titleSize(*a);
        if (a->otherSide_)
            r.Top += space;
        else
            r.Bottom -= space;
    }
    // In a very small chart the labels need more than there is; the plot then ends up empty, but
    // not with a negative height.
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    for (TChartAxis* a : {&left_, &right_}) {
        place(*a, r);
        a->ComputeLabels(measure);
        if (!a->IsShown())
            continue;
        int space = a->TickLength + 1 + a->maxLabelsWidth_ + titleSize(*a);
        if (a->otherSide_)
            r.Right -= space;
        else
            r.Left += space;
    }
    if (r.Right < r.Left)
        r.Right = r.Left;
    plot_ = r;

    for (TChartAxis* a : axes) {
        // The run has changed since the first pass, so the labels are computed anew for the final
        // plot.
        place(*a, r);
        a->ComputeLabels(measure);
        int gap = a->TickLength + 1;
        // The direction away from the plot: -1 for left and top, 1 for right and bottom. Ticks,
        // labels and title are added along it, which spares a separate case for each side.
        int outward = a->otherSide_ ? (a->horizontal_ ? -1 : 1) : (a->horizontal_ ? 1 : -1);
        if (a->horizontal_)
            a->posAxis_ = a->otherSide_ ? r.Top : r.Bottom;
        else
            a->posAxis_ = a->otherSide_ ? r.Right : r.Left;
        // Positive positions move the axis into the plot.
        int across = a->horizontal_ ? r.Height() : r.Width();
        // For a left-hand axis with position 25 percent on a plot 200 pixels wide, the shift is
        // 50; outward is -1, so the axis moves to 50 pixels right of the plot's edge.
        double shift = a->positionUnits_ == muPixels ? a->positionPercent_
                                                     : across * 0.01 * a->positionPercent_;
        a->posAxis_ -= outward * static_cast<int>(std::lround(shift));
        a->posLabels_ = a->posAxis_ + outward * gap;
        int band = a->horizontal_ ? a->labelsHeight_ : a->maxLabelsWidth_;
        a->posLabelsOuter_ = a->posLabels_ + outward * band;
        a->posTitle_ = a->posLabelsOuter_ + outward * titleSize(*a);
    }
    layoutView3D_ = View3D;
    layoutDepthPercent_ = Chart3DPercent;
    // Comes after the flat geometry is finished and while inLayout_ still blocks a nested layout.
    LayoutDepth(measure);
    inLayout_ = false;
}

void TChart::DrawAxis(TCanvas& canvas, TChartAxis& a) {
    // Cleared before the early return, so that a hidden axis does not keep the labels of an
    // earlier drawing.
    a.labelsDrawn_.clear();
    // An axis squeezed to no length (a split giving all room to the other
    // axis) has nowhere to put its line or labels.
    if (!a.IsShown() || a.iStart_ == a.iEnd_)
        return;
    bool h = a.horizontal_;
    int outward = a.otherSide_ ? (h ? -1 : 1) : (h ? 1 : -1);
    if (a.AxisPen.Visible) {
        canvas.Pen.Assign(a.AxisPen);
        if (h) {
            canvas.MoveTo(a.iStart_, a.posAxis_);
            canvas.LineTo(a.iEnd_, a.posAxis_);
        } else {
            canvas.MoveTo(a.posAxis_, a.iStart_);
            canvas.LineTo(a.posAxis_, a.iEnd_);
        }
    }
    canvas.Font = a.labelsFont_;
    canvas.Brush.Style = bsClear;
    int lineHeight = canvas.TextHeight("0");
    for (const TAxisLabel& l : a.labelsPlaced_) {
        // Assigned again for each label, because a handler may have changed the pen during the one
        // before.
        canvas.Pen.Assign(a.AxisPen);
        if (a.Ticks.Visible && h) {
            canvas.MoveTo(l.Pos, a.posAxis_);
            canvas.LineTo(l.Pos, a.posAxis_ + outward * a.TickLength);
        } else if (a.Ticks.Visible) {
            canvas.MoveTo(a.posAxis_, l.Pos);
            canvas.LineTo(a.posAxis_ + outward * a.TickLength, l.Pos);
        }
        UnicodeString text = l.Text;
        // The anchor of the label: its tick along the axis, the inner edge of the label band
        // across it. OnDrawLabel may change the anchor, the text and whether the label is drawn.
        int ax = h ? l.Pos : a.posLabels_, ay = l.Pos, az = 0;
        if (h) {
            size_t n = SplitLines(text, a.labelsMultiLine_).size();
            // Above a top axis the lines grow upwards, so the first one starts as many line
            // heights higher as there are lines.
            ay = a.otherSide_ ? a.posLabels_ - lineHeight * static_cast<int>(n) : a.posLabels_;
        }
        bool drawLabel = true;
        // The alignment that fits the anchor; a handler may change it.
        canvas.TextAlign = h ? TA_CENTER : a.otherSide_ ? TA_LEFT : TA_RIGHT;
        if (a.OnDrawLabel)
            a.OnDrawLabel(&a, ax, ay, az, text, drawLabel);
        // The alignment is read back after the handler and then reset to left, since the x of each
        // line is worked out below by hand.
        const int align = canvas.TextAlign;
        canvas.TextAlign = TA_LEFT;
        if (!drawLabel)
            continue;
        canvas.Font = a.labelsFont_;
        canvas.Brush.Style = bsClear;
        // Split again, because the handler may have replaced the text.
        std::vector<UnicodeString> lines = SplitLines(text, a.labelsMultiLine_);
        int total = lineHeight * static_cast<int>(lines.size());
        // A label kept inside the chart's edge that then runs into the label
        // drawn before it is left out: the two would be read as one.
        if (h && align == TA_CENTER && !lines.empty() && !a.labelsDrawn_.empty()) {
            int left = ax, right = ax;
            for (const UnicodeString& line : lines) {
                const int w = canvas.TextWidth(line);
                left = std::min(left, ax - w / 2);
                right = std::max(right, ax - w / 2 + w);
            }
            // How far the label must move to stay inside the chart: a label ending at 412 in a
            // chart 400 wide gives -12. The test below applies to moved labels alone; those that
            // overlap at their own place are still drawn.
            const int shift = std::min(0, layoutBounds_.Right - right) +
                              std::max(0, layoutBounds_.Left - left);
            const TRect& before = a.labelsDrawn_.back().Bounds;
            if (shift != 0 && left + shift < before.Right && right + shift > before.Left)
                continue;
        }
        TAxisDrawnLabel drawn{text, TRect{}};
        for (size_t i = 0; i < lines.size(); ++i) {
            int w = canvas.TextWidth(lines[i]);
            int x = align == TA_RIGHT ? ax - w : align == TA_CENTER ? ax - w / 2 : ax;
            // A label centred on a horizontal axis' end would reach past the
            // chart's edge and be cut there: it keeps its text whole inside.
            if (h && align == TA_CENTER)
                x = std::max(layoutBounds_.Left, std::min(x, layoutBounds_.Right - w));
            // Beside a vertical axis the block of lines is centred on the tick, hence half of the
            // total height.
            int y = h ? ay + int(i) * lineHeight : ay - total / 2 + int(i) * lineHeight;
            canvas.TextOut(x, y, lines[i]);
            const TRect box{x, y, x + w, y + lineHeight};
            if (i == 0)
                drawn.Bounds = box;
            // The stored box grows to the union of the lines, which the next label is tested
            // against.
            drawn.Bounds.Left = std::min(drawn.Bounds.Left, box.Left);
            drawn.Bounds.Right = std::max(drawn.Bounds.Right, box.Right);
            drawn.Bounds.Bottom = box.Bottom;
        }
        a.labelsDrawn_.push_back(drawn);
    }
    if (a.title_.Visible && !a.title_.Caption.IsEmpty()) {
        canvas.Font = a.title_.Font;
        int w = canvas.TextWidth(a.title_.Caption);
        int th = canvas.TextHeight(a.title_.Caption);
        int mid = (a.iStart_ + a.iEnd_) / 2;
        if (h) {
            canvas.TextOut(mid - w / 2, a.otherSide_ ? a.posTitle_ : a.posTitle_ - th,
                           a.title_.Caption);
        } else {
            // Orientation counts in tenths of a degree. At 900 the text runs upwards from its
            // starting point, so it has to begin half its length below the middle; at -900 it runs
            // down and begins above it.
            canvas.Font.Orientation = a.otherSide_ ? -900 : 900;
            if (a.otherSide_)
                canvas.TextOut(a.posTitle_, mid - w / 2, a.title_.Caption);
            else
                canvas.TextOut(a.posTitle_, mid + w / 2, a.title_.Caption);
            // The canvas is shared with what is drawn next, so the rotation must not stay behind.
            canvas.Font.Orientation = 0;
        }
    }
}

void TChart::Draw(TCanvas& canvas, const TRect& r) {
    // Laid out for the size of the target and not of the control, so a bitmap or metafile of
    // another size gets its own label spacing.
    Layout(TRect{0, 0, r.Width(), r.Height()});
    // A box this drawing leaves out is not on the chart any more.
    for (TTeeCustomTool* t : tools_)
        if (auto* note = dynamic_cast<TAnnotationTool*>(t))
            note->drawn_ = TRect{};
    // From here on EnsureLayout does nothing, so series, tools and handlers work with this
    // drawing's geometry.
    drawing_ = true;
    canvas_ = &canvas;
    // The caller's alignment is restored at the end; the code below expects left alignment.
    const int savedAlign = canvas.TextAlign;
    canvas.TextAlign = TA_LEFT;
    // Moves the origin to the corner of r, so that the rest can draw from (0, 0).
    canvas.PushView(r);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(TRect{0, 0, r.Width(), r.Height()});
    if (Title.Visible && !Title.Text.IsEmpty()) {
        canvas.Font = Title.Font;
        canvas.Brush.Style = bsClear;
        canvas.TextOut((r.Width() - canvas.TextWidth(Title.Text)) / 2, MarginTop, Title.Text);
    }
    // The 3D branch returns early and therefore needs the same closing steps as the end of this
    // method. A new step there has to be added here too.
    if (View3D) {
        Draw3D(canvas, r);
        canvas.PopView();
        drawing_ = false;
        canvas_ = nullptr;
        canvas.TextAlign = savedAlign;
        layoutValid_ = false;
        return;
    }
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = PlotColor;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.FillRect(plot_);

    // Bands lie below grid and series.
    for (TTeeCustomTool* t : tools_)
        if (auto* band = dynamic_cast<TColorBandTool*>(t); band && band->DrawBehind)
            t->Draw(canvas);
    const std::vector<TChartAxis*> axes = AllAxes();
    // Polar series draw their own rings and spokes for the axes they use.
    auto polarOnly = [](const TChartAxis& axis) {
        const std::vector<TChartSeries*> on = axis.SeriesOnAxis();
        // The empty list is tested separately, because all_of is true for it and would take the
        // grid away from an axis without series.
        return !on.empty() && std::all_of(on.begin(), on.end(), [](const TChartSeries* s) {
            return dynamic_cast<const TPolarSeries*>(s) != nullptr;
        });
    };
    for (TChartAxis* a : axes) {
        if (!a->IsShown() || polarOnly(*a))
            continue;
        int from = a->horizontal_ ? plot_.Top : plot_.Left;
        int to = a->horizontal_ ? plot_.Bottom : plot_.Right;
        auto line = [&](int pos) {
            if (a->horizontal_) {
                canvas.MoveTo(pos, from);
                canvas.LineTo(pos, to);
            } else {
                canvas.MoveTo(from, pos);
                canvas.LineTo(to, pos);
            }
        };
        const int lo = std::min(a->iStart_, a->iEnd_), hi = std::max(a->iStart_, a->iEnd_);
        if (a->MinorGrid.Visible && a->minorTickCount_ > 0) {
            // Evenly between neighbouring labels, within the axis' run.
            canvas.Pen.Assign(a->MinorGrid);
            const std::vector<TAxisLabel>& placed = a->labelsPlaced_;
            for (std::size_t i = 1; i < placed.size(); ++i) {
                const int p0 = placed[i - 1].Pos, p1 = placed[i].Pos;
                for (int k = 1; k <= a->minorTickCount_; ++k) {
                    // With labels at 100 and 140 and three minor ticks, the lines fall on 110, 120
                    // and 130. Multiplying before dividing keeps the rounding error below one
                    // pixel.
                    const int pos = p0 + (p1 - p0) * k / (a->minorTickCount_ + 1);
                    if (pos >= lo && pos <= hi)
                        line(pos);
                }
            }
        }
        if (!a->Grid.Visible)
            continue;
        canvas.Pen.Assign(a->Grid);
        for (const TAxisLabel& l : a->labelsPlaced_) {
            // Grid lines only where the axis runs (custom labels may lie beyond).
            if (l.Pos < std::min(a->iStart_, a->iEnd_) || l.Pos > std::max(a->iStart_, a->iEnd_))
                continue;
            if (a->horizontal_) {
                canvas.MoveTo(l.Pos, from);
                canvas.LineTo(l.Pos, to);
            } else {
                canvas.MoveTo(from, l.Pos);
                canvas.LineTo(to, l.Pos);
            }
        }
    }
    if (OnBeforeDrawSeries) {
        // Runs with the plot's background and grid painted and before the plot clip is set. Clips
        // that the handler left open are closed right after it.
        OnBeforeDrawSeries(this);
        while (clipDepth_ > 0)
            UnClipCanvas();
    }
    // Series and cursors are clipped to the plot, in chart coordinates.
    canvas.PushView(plot_);
    // The view above clips to the plot but also moves the origin to its corner. This second one,
    // placed at minus that corner, moves the origin back: with the plot at 50, a series pixel 60
    // lands at 60 again.
    canvas.PushView(TRect{-plot_.Left, -plot_.Top, r.Width() - plot_.Left, r.Height() - plot_.Top});
    // Handlers may change the series list while it is drawn.
    const std::vector<TChartSeries*> series = series_;
    for (TTeeCustomTool* t : tools_)
        if (t->DrawsBehindSeries())
            t->Draw(canvas);
    for (TChartSeries* s : series)
        DrawSeriesWithHandlers(canvas, s);
    // Marks above all series: the clipped ones first (this pass also
    // forgets the positions of the last drawing).
    drawnMarks_.clear();
    for (TChartSeries* s : series)
        if (HoldsSeries(s))
            s->DrawMarks(canvas, true);
    for (TTeeCustomTool* t : tools_)
        if (dynamic_cast<TCursorTool*>(t))
            t->Draw(canvas);
    // Two views were pushed for the plot clip, so two have to go before the unclipped marks are
    // drawn.
    canvas.PopView();
    canvas.PopView();
    for (TChartSeries* s : series)
        if (HoldsSeries(s))
            s->DrawMarks(canvas, false);

    // The axes come after the series, so their lines and labels stay readable over curves that
    // touch the edge.
    for (TChartAxis* a : AllAxes())
        DrawAxis(canvas, *a);
    for (TTeeCustomTool* t : tools_) {
        auto* band = dynamic_cast<TColorBandTool*>(t);
        // Leaves out what has been painted already: cursors, bands behind the grid and tools drawn
        // behind the series. The conditions must mirror those of the earlier loops, or a tool is
        // painted twice or not at all.
        if (!dynamic_cast<TCursorTool*>(t) && (!band || !band->DrawBehind) &&
            !t->DrawsBehindSeries())
            t->Draw(canvas);
    }
    // Handlers draw on this drawing's canvas, in chart pixels and with this
    // drawing's geometry, as the 3D view lets them.
    Fire(OnAfterDraw);
    while (clipDepth_ > 0)
        UnClipCanvas();
    canvas.PopView();
    drawing_ = false;
    canvas_ = nullptr;
    canvas.TextAlign = savedAlign;
    // The geometry stays that of the control, not of the drawn rectangle.
    layoutValid_ = false;
}

void TChart::ClipCanvas(const TRect& r) {
    // Works during a drawing alone, when there is a canvas to clip.
    if (!drawing_ || canvas_ == nullptr)
        return;
    // A view moves the origin to its corner: the second one moves it back.
    canvas_->PushView(r);
    // Its size of 1 << 20 is large enough not to narrow the clip any further.
    canvas_->PushView(TRect{-r.Left, -r.Top, 1 << 20, 1 << 20});
    // Counts pairs of views. Draw uses the number to close what handlers left open, so ClipCanvas
    // and UnClipCanvas must change it together with their two views.
    ++clipDepth_;
}

void TChart::UnClipCanvas() {
    if (!drawing_ || canvas_ == nullptr || clipDepth_ <= 0)
        return;
    canvas_->PopView();
    canvas_->PopView();
    --clipDepth_;
}

void TChart::Paint(TCanvas& canvas) {
    Draw(canvas, ClientRect());
}

namespace {
// The chart's colour replaced for one drawing.
class BackColorScope {
public:
    BackColorScope(TChart& chart, TColor color) : chart_(chart), saved_(chart.Color()) {
        chart_.SetColor(color);
    }
    ~BackColorScope() { chart_.SetColor(saved_); }
    BackColorScope(const BackColorScope&) = delete;
    BackColorScope& operator=(const BackColorScope&) = delete;

private:
    TChart& chart_;
    TColor saved_;
};
} // namespace

std::unique_ptr<TBitmap> TChart::TeeCreateBitmap(TColor backColor, const TRect& r) {
    // An empty rectangle means the size of the whole control. Otherwise only width and height of r
    // count; the picture itself starts at (0, 0).
    TRect area = r.IsEmpty() ? TRect{0, 0, Width(), Height()} : r;
    auto bitmap = std::make_unique<TBitmap>(std::max(0, area.Width()), std::max(0, area.Height()));
    // A picture without area is returned as it is, without an attempt to draw.
    if (bitmap->Width() > 0 && bitmap->Height() > 0) {
        BackColorScope scope(*this, backColor);
        Draw(bitmap->Canvas(), TRect{0, 0, bitmap->Width(), bitmap->Height()});
    }
    return bitmap;
}

std::unique_ptr<TVectorPicture> TChart::TeeCreateVectorPicture(TColor backColor, const TRect& r) {
    TRect area = r.IsEmpty() ? TRect{0, 0, Width(), Height()} : r;
    auto picture = std::make_unique<TVectorPicture>(area.Width(), area.Height());
    if (picture->Width() > 0 && picture->Height() > 0) {
        BackColorScope scope(*this, backColor);
        Draw(picture->Canvas(), TRect{0, 0, picture->Width(), picture->Height()});
    }
    return picture;
}

std::unique_ptr<TMetafile> TChart::TeeCreateMetafile(const TRect& r) {
    TRect area = r.IsEmpty() ? TRect{0, 0, Width(), Height()} : r;
    auto picture = std::make_unique<TMetafile>();
    picture->SetSize(area.Width(), area.Height());
    if (!picture->Empty()) {
        // The canvas lives in this inner block, so it is destroyed, and its recording finished,
        // before the picture is returned.
        TMetafileCanvas canvas(*picture);
        Draw(canvas, TRect{0, 0, picture->Width(), picture->Height()});
    }
    return picture;
}

bool TChart::RequestScroll(TChartAxis* axis, double newMin, double newMax) {
    if (!axis)
        return false;
    // Scrolling is allowed unless the handler objects. The result tells the caller whether the
    // axis really got the new range.
    bool allow = true;
    if (OnAllowScroll)
        OnAllowScroll(axis, newMin, newMax, allow);
    if (allow)
        axis->SetMinMax(newMin, newMax);
    return allow;
}

void TChart::PanBy(int dx, int dy) {
    if (dx == 0 && dy == 0)
        return;
    EnsureLayout();
    TChartAxis* axes[4] = {&left_, &top_, &right_, &bottom_};
    struct Move {
        TChartAxis* axis;
        double min, max;
    };
    std::vector<Move> moves;
    for (TChartAxis* a : axes) {
        bool h = a->horizontal_;
        // Directions are bits of panning_. A degenerate axis is left out because its pixels cannot
        // be turned into values.
        if (!(panning_ & (h ? pmHorizontal : pmVertical)) || !a->IsShown() || a->Degenerate())
            continue;
        int d = h ? dx : dy;
        if (d == 0)
            continue;
        // Both ends are moved in pixels and turned back into values, which also works on
        // logarithmic axes. With 0 to 100 over 200 pixels, dragging 20 to the right gives -10 to
        // 90, so the data follow the mouse.
        moves.push_back(
            {a, a->ValueOfD(a->PosOfD(a->min_) - d), a->ValueOfD(a->PosOfD(a->max_) - d)});
    }
    // Applied after all new ranges are known, so that the handlers called here cannot disturb the
    // geometry the others are computed from.
    for (const Move& m : moves)
        RequestScroll(m.axis, m.min, m.max);
    Fire(OnScroll);
}

void TChart::ZoomRect(const TRect& r) {
    EnsureLayout();
    TChartAxis* axes[4] = {&left_, &top_, &right_, &bottom_};
    // Saved on the first zoom only. After several zooms in a row, UndoZoom thus returns to the
    // range before the first one.
    if (!zoomed_) {
        for (int i = 0; i < 4; ++i)
            saved_[i] = SavedRange{axes[i]->automatic_, axes[i]->min_, axes[i]->max_};
        zoomed_ = true;
    }
    struct Move {
        TChartAxis* axis;
        double a, b;
    };
    std::vector<Move> moves;
    for (TChartAxis* a : axes) {
        bool h = a->horizontal_;
        if (Zoom.Direction != tzdBoth && (Zoom.Direction == tzdHorizontal) != h)
            continue;
        if (a->Degenerate())
            continue;
        // On a vertical axis the minimum normally lies at the bottom. The min and max that follow
        // also cover inverted axes, where the two values come out the other way round.
        double v1 = a->ValueOfD(h ? r.Left : r.Bottom), v2 = a->ValueOfD(h ? r.Right : r.Top);
        moves.push_back({a, std::min(v1, v2), std::max(v1, v2)});
    }
    for (const Move& m : moves)
        m.axis->SetMinMax(m.a, m.b);
    Fire(OnZoom);
}

void TChart::UndoZoom() {
    if (zoomed_) {
        TChartAxis* axes[4] = {&left_, &top_, &right_, &bottom_};
        for (int i = 0; i < 4; ++i) {
            // An automatic axis goes back to automatic instead of to its old numbers, so that
            // points added in the meantime are included.
            if (saved_[i].automatic)
                axes[i]->SetAutomatic(true);
            else
                axes[i]->SetMinMax(saved_[i].min, saved_[i].max);
        }
        zoomed_ = false;
    }
    // Fires even when nothing was zoomed, so a handler can use the gesture for its own purpose.
    Fire(OnUndoZoom);
}

void TChart::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    mouseDown_ = TPoint{x, y};
    // Cleared before the inherited call, during which the handler may set it to keep the press
    // away from the chart.
    CancelMouse = false;
    TCustomControl::MouseDown(button, shift, x, y);
    if (CancelMouse) {
        drag_ = Drag::None;
        toolDrag_ = false;
        return;
    }
    // A double click starts no drag. The states are reset so that the following moves and the
    // release have no effect.
    if (button == mbLeft && shift.Contains(ssDouble)) {
        drag_ = Drag::None;
        toolDrag_ = false;
        DblClick();
        return;
    }
    // Handlers of a tool may add or remove tools. The loop therefore runs over a copy and looks
    // each tool up in the current list before using it.
    std::vector<TTeeCustomTool*> tools = tools_;
    drag_ = Drag::None;
    toolDrag_ = false;
    for (TTeeCustomTool* t : tools)
        if (std::find(tools_.begin(), tools_.end(), t) != tools_.end() && t->Active() &&
            t->MouseDown(button, x, y)) {
            toolDrag_ = true;
            return;
        }
    // The topmost series under the mouse gets the click.
    const std::vector<TChartSeries*> series = series_;
    // Backwards, since the last series is painted on top. The search ends at the first hit, even
    // if that series has no handler.
    for (auto it = series.rbegin(); it != series.rend(); ++it) {
        if (std::find(series_.begin(), series_.end(), *it) == series_.end())
            continue;
        int index = (*it)->Clicked(x, y);
        if (index < 0)
            continue;
        if ((*it)->OnClick)
            (*it)->OnClick(*it, index, button, shift, x, y);
        break;
    }
    if (Zoom.Allow && button == Zoom.MouseButton)
        drag_ = Drag::Zoom;
    else if (panning_ != pmNone && button == ScrollMouseButton)
        drag_ = Drag::Pan;
    // Reached also after a click on a series, so a zoom or pan can begin on top of a curve. A
    // press taken by a tool has returned before.
    dragStart_ = dragLast_ = TPoint{x, y};
}

void TChart::MouseMove(TShiftState shift, int x, int y) {
    CancelMouse = false;
    TCustomControl::MouseMove(shift, x, y);
    if (CancelMouse)
        return;
    if (toolDrag_) {
        // A tool drag keeps the moves away from panning, even if no tool wants this one.
        std::vector<TTeeCustomTool*> tools = tools_;
        for (TTeeCustomTool* t : tools)
            if (std::find(tools_.begin(), tools_.end(), t) != tools_.end() && t->Active() &&
                t->MouseMove(x, y))
                break;
        return;
    }
    if (drag_ == Drag::Pan) {
        // Panning goes in small steps from the last position. A zoom, in contrast, is evaluated
        // only on release.
        PanBy(x - dragLast_.X, y - dragLast_.Y);
        dragLast_ = TPoint{x, y};
    }
}

void TChart::ReleaseToolDrag(TMouseButton button, int x, int y) {
    toolDrag_ = false;
    const std::vector<TTeeCustomTool*> tools = tools_;
    // The chart does not record which tool took the press, so the release goes to all that are
    // still listed. Inactive tools get it too: one switched off in mid-drag would otherwise stay
    // in its dragging state.
    for (TTeeCustomTool* t : tools)
        if (std::find(tools_.begin(), tools_.end(), t) != tools_.end())
            t->MouseUp(button, x, y);
}

bool TChart::HoldsSeries(const TChartSeries* s) const {
    // Compares pointers without following them, so it can be asked about a series that has been
    // destroyed meanwhile.
    return std::find(series_.begin(), series_.end(), s) != series_.end();
}

void TChart::DrawSeriesWithHandlers(TCanvas& canvas, TChartSeries* s) {
    if (!HoldsSeries(s))
        return;
    if (s->OnBeforeDrawValues)
        s->OnBeforeDrawValues(s);
    // Asked again, because the handler above may have removed the very series that is about to be
    // drawn.
    if (!HoldsSeries(s))
        return;
    s->DrawSeries(canvas);
    if (s->OnAfterDrawValues)
        s->OnAfterDrawValues(s);
    // A clip a handler left behind would cut the next series and pop the
    // plot's own clip in its place.
    while (clipDepth_ > 0)
        UnClipCanvas();
}

void TChart::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    CancelMouse = false;
    TCustomControl::MouseUp(button, shift, x, y);
    // The tool that took the press still gets its release when the handler
    // cancelled the mouse.
    if (CancelMouse || toolDrag_) {
        if (toolDrag_)
            ReleaseToolDrag(button, x, y);
        drag_ = Drag::None;
        return;
    }
    if (drag_ == Drag::Zoom) {
        int dx = x - dragStart_.X, dy = y - dragStart_.Y;
        // With both directions free, the shorter side counts: a drag of 40 x 5 pixels with a
        // minimum of 10 does nothing. With horizontal zooming alone, the same drag has a reach of
        // 40 and zooms.
        int reach = Zoom.Direction == tzdHorizontal ? dx
                    : Zoom.Direction == tzdVertical ? dy
                                                    : std::min(dx, dy);
        // With UpLeftZooms a rectangle may be drawn in any direction and its corners are sorted.
        // Without it, a drag to the left or upwards undoes the zoom, provided it is long enough
        // not to be a shaky click.
        if (Zoom.UpLeftZooms) {
            const int ax = std::abs(dx), ay = std::abs(dy);
            reach = Zoom.Direction == tzdHorizontal ? ax
                    : Zoom.Direction == tzdVertical ? ay
                                                    : std::min(ax, ay);
            if (reach >= Zoom.MinimumPixels)
                ZoomRect(TRect{std::min(x, dragStart_.X), std::min(y, dragStart_.Y),
                               std::max(x, dragStart_.X), std::max(y, dragStart_.Y)});
        } else if (dx < 0 || dy < 0) {
            if (std::max(std::abs(dx), std::abs(dy)) >= Zoom.MinimumPixels)
                UndoZoom();
        } else if (reach >= Zoom.MinimumPixels) {
            ZoomRect(TRect{dragStart_.X, dragStart_.Y, x, y});
        }
    }
    drag_ = Drag::None;
}

// ------------------------------------------------------------ custom axes

void TChartAxis::SetPositionPercent(double v) {
    if (positionPercent_ == v)
        return;
    positionPercent_ = v;
    Changed();
}

void TChartAxis::SetPositionUnits(TAxisPositionUnits v) {
    positionUnits_ = v;
    Changed();
}

TChartAxis* TChartCustomAxes::Add() {
    // The axes are held by pointer, so their addresses stay valid while the vector grows. Series
    // and tools keep those addresses.
    axes_.push_back(std::make_unique<TChartAxis>(chart_, false, false));
    axes_.back()->custom_ = true;
    chart_->Changed();
    return axes_.back().get();
}

TChartAxis* TChartCustomAxes::Items(int index) const {
    return index >= 0 && index < Count() ? axes_[index].get() : nullptr;
}

int TChartCustomAxes::IndexOf(const TChartAxis* axis) const {
    for (int i = 0; i < Count(); ++i)
        if (axes_[i].get() == axis)
            return i;
    return -1;
}

void TChartCustomAxes::Remove(TChartAxis* axis) {
    int i = IndexOf(axis);
    if (i < 0)
        return;
    // Series and tools must drop the axis before the next line destroys it.
    chart_->ForgetAxis(axis);
    axes_.erase(axes_.begin() + i);
    chart_->Changed();
}

void TChartCustomAxes::Clear() {
    // Goes through Remove, so that the references to each axis are cleared as well.
    while (Count() > 0)
        Remove(axes_.back().get());
}

void TChart::ForgetAxis(const TChartAxis* axis) {
    for (TChartSeries* s : series_)
        if (s->customVert_ == axis)
            s->customVert_ = nullptr;
    for (TTeeCustomTool* t : tools_)
        if (auto* ta = dynamic_cast<TTeeCustomToolAxis*>(t); ta && ta->Axis() == axis)
            ta->SetAxis(nullptr);
}

std::vector<TChartAxis*> TChart::AllAxes() const {
    // The depth axis is not in this list; code that needs it has to name it in addition.
    std::vector<TChartAxis*> list{&left_, &top_, &right_, &bottom_};
    for (int i = 0; i < custom_.Count(); ++i)
        list.push_back(custom_.Items(i));
    return list;
}

void TChartSeries::SetCustomVertAxis(TChartAxis* axis) {
    // Only a custom axis of this series' chart; anything else would dangle.
    if (axis && (!chart_ || chart_->custom_.IndexOf(axis) < 0))
        axis = nullptr;
    // A series has to join its chart before it gets a custom axis; set earlier, the axis becomes
    // null here and the standard ones stay in use.
    customVert_ = axis;
    if (chart_)
        chart_->Changed();
}

// ------------------------------------------------------------------ marks

namespace {

// Mark items beyond the points are kept up to this many.
constexpr int kMarkItemsAhead = 4096;

// Breaks at line ends alone; unlike SplitLines for the axes, it has no mode that splits at blanks.
std::vector<UnicodeString> MarkLines(const UnicodeString& text) {
    std::vector<UnicodeString> lines;
    UnicodeString cur;
    for (int i = 1; i <= text.Length(); ++i) {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            // CR LF is one break.
            if (c == u'\r' && i < text.Length() && text[i + 1] == u'\n')
                ++i;
            lines.push_back(cur);
            cur = UnicodeString();
        } else {
            cur += c;
        }
    }
    lines.push_back(cur);
    return lines;
}

} // namespace

TMarksItem& TSeriesMarks::Item(int index) {
    // Items can be set up before their points exist, but not without bound: with 100 points and no
    // items, indices up to 4195 are accepted. Beyond that the caller gets a spare item whose
    // settings are lost.
    int limit = std::max(series_->Count(), static_cast<int>(items_.size())) + kMarkItemsAhead;
    if (index < 0 || index >= limit) {
        scratch_ = TMarksItem{};
        return scratch_;
    }
    if (index >= static_cast<int>(items_.size()))
        items_.resize(index + 1);
    // The reference points into a vector that grows on demand, so it must not be kept across a
    // call with a higher index.
    return items_[index];
}

TMarksItem TSeriesMarks::ItemOf(int index) const {
    // The reading counterpart of Item: it returns a copy, and defaults for an index without an
    // item, and never enlarges the list.
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index] : TMarksItem{};
}

void TSeriesMarks::ResetPositions() {
    // Clears the hand-set placement alone; texts, colours and visibility of the items stay.
    for (TMarksItem& item : items_)
        item.Custom = false;
    positions_.clear();
}

TRect TSeriesMarks::Positions(int index) const {
    return index >= 0 && index < static_cast<int>(positions_.size()) ? positions_[index] : TRect{};
}

UnicodeString TSeriesMarks::DefaultText(int index) const {
    if (index < 0 || index >= series_->Count())
        return UnicodeString();
    // The mark's own text comes first, then the label, then the formatted value. In the pure label
    // style an empty label gives an empty text, and DrawMarks then leaves the mark out.
    UnicodeString own = ItemOf(index).Text;
    if (!own.IsEmpty())
        return own;
    UnicodeString label = series_->Labels(index);
    if (Style == smsLabel || (Style == smsLabelOrValue && !label.IsEmpty()))
        return label;
    double y = series_->YValue(index);
    // Comparing with 0 also catches negative zero, which could otherwise appear as "-0".
    return FormatFloat(ValueFormat, y == 0 ? 0.0 : y);
}

TRect TSeriesMarks::Placed(int index, const TRect& box) const {
    TChart* chart = series_->chart_;
    if (!(InsidePlot || BesideCursors) || chart == nullptr || chart->View3D || index < 0 ||
        index >= series_->Count())
        return box;
    TRect plot = chart->ChartRect();
    const int px = series_->CalcXPos(index);
    // A point beside the plot keeps its mark there (clipped marks vanish).
    if (px < plot.Left || px >= plot.Right)
        return box;
    // One pixel in from the edges, where axis lines may stand over the plot.
    plot = TRect{plot.Left + 1, plot.Top + 1, plot.Right - 1, plot.Bottom};
    TRect r = box;
    auto moveX = [&r](int left) {
        r.Right += left - r.Left;
        r.Left = left;
    };
    auto keepInside = [&] {
        if (!InsidePlot)
            return;
        // The right edge is treated before the left one, so a box wider than the plot ends up with
        // its beginning visible.
        if (r.Right > plot.Right)
            moveX(plot.Right - r.Width());
        if (r.Left < plot.Left)
            moveX(plot.Left);
        if (r.Top < plot.Top) {
            r.Bottom += plot.Top - r.Top;
            r.Top = plot.Top;
        }
    };
    keepInside();
    for (int k = 0; BesideCursors && k < chart->ToolsCount(); ++k) {
        const auto* cursor = dynamic_cast<const TCursorTool*>(chart->Tools(k));
        if (cursor == nullptr || !cursor->Active() || !cursor->Pen.Visible)
            continue;
        const int width = std::max(1, cursor->Pen.Width);
        for (const auto& [a, b] : cursor->ScreenLines()) {
            // Considers vertical lines that cross the height of the box; horizontal ones are
            // passed over.
            if (a.X != b.X || std::max(a.Y, b.Y) <= r.Top || std::min(a.Y, b.Y) >= r.Bottom)
                continue;
            // The pixel columns the line covers, and one free on each side.
            const int lineLeft = a.X - width / 2 - 1;
            // Right is exclusive: a line one pixel wide at 100 gives 99 and 102. A box starting at
            // 102 leaves column 101 free, and one ending before 99 has 98 as its last column.
            const int lineRight = a.X - width / 2 + width + 1;
            if (r.Right <= lineLeft || r.Left >= lineRight)
                continue;
            // The right of the line unless the box fits only on its left.
            const bool fitsRight = lineRight + r.Width() <= plot.Right;
            const bool fitsLeft = lineLeft - r.Width() >= plot.Left;
            moveX(fitsRight || !fitsLeft ? lineRight : lineLeft - r.Width());
        }
    }
    // Stepping aside from a cursor may have pushed the box out of the plot. Staying inside wins,
    // even if the box then covers the line.
    keepInside();
    return r;
}

bool MarksMeet(const TRect& a, const TRect& b, int gap) {
    // Boxes that just touch do not meet when the gap is 0, because right and bottom are exclusive.
    // A larger gap demands that much free space between them.
    return a.Left < b.Right + gap && b.Left < a.Right + gap && a.Top < b.Bottom + gap &&
           b.Top < a.Bottom + gap;
}

TRect MarkClearOf(TRect box, const std::vector<TRect>& placed, bool down, int gap) {
    const int h = box.Height();
    // Each move takes the box past one of placed for good, so this ends.
    for (bool moved = true; moved;) {
        moved = false;
        for (const TRect& other : placed)
            if (MarksMeet(box, other, gap)) {
                // With a gap of 2, a box from 10 to 20 that meets one from 15 to 25 moves down to
                // 27 to 37. After a move the earlier boxes are checked again, as the new place may
                // collide with one of them.
                box.Top = down ? other.Bottom + gap : other.Top - gap - h;
                box.Bottom = box.Top + h;
                moved = true;
            }
    }
    return box;
}

TRect TSeriesMarks::Apart(const TRect& box, int pointY, const std::vector<TRect>& drawn) const {
    if (std::none_of(drawn.begin(), drawn.end(),
                     [&](const TRect& other) { return MarksMeet(box, other); }))
        return box;
    const TRect plot = series_->chart_->ChartRect();
    // A box above its point stays above it.
    const int floor = box.Bottom <= pointY ? std::min(plot.Bottom, pointY) : plot.Bottom;
    const TRect down = MarkClearOf(box, drawn, true);
    if (down.Bottom <= floor)
        return down;
    // One pixel in from the top, where an axis line may stand, as in Placed.
    const TRect up = MarkClearOf(box, drawn, false);
    if (up.Top >= plot.Top + 1)
        return up;
    // Neither direction has room. The box stays where it was and overlaps, which is preferred to a
    // mark far from its point.
    return box;
}

void TChartSeries::DrawMarks(TCanvas& canvas, bool clipped) {
    // Runs twice in a 2D drawing: with clipped set first, then without. The positions are reset in
    // the first pass only, and marks_.Clip decides which of the two passes draws this series.
    if (clipped)
        marks_.positions_.assign(Count(), TRect{});
    if (!active_ || !marks_.Visible || marks_.Clip != clipped || !chart_)
        return;
    const TRect plot = chart_->plot_;
    for (int i = 0; i < Count(); ++i) {
        if (IsNull(i))
            continue;
        if (!marks_.ItemOf(i).Visible)
            continue;
        UnicodeString text = marks_.DefaultText(i);
        if (OnGetMarkText)
            OnGetMarkText(this, i, text);
        if (text.IsEmpty())
            continue;
        // The text event may give the mark its look for this very drawing.
        const TMarksItem item = marks_.ItemOf(i);
        // Set afresh for each mark, so that bold type or a colour of the previous one does not
        // carry over.
        canvas.Font = marks_.Font;
        if (item.Bold)
            canvas.Font.Style << fsBold;
        if (item.FontColor != clTeeColor)
            canvas.Font.Color = item.FontColor;
        std::vector<UnicodeString> lines = MarkLines(text);
        int lineHeight = canvas.TextHeight("0");
        int w = 0;
        for (const UnicodeString& line : lines)
            w = std::max(w, canvas.TextWidth(line));
        w += marks_.MarginLeft + marks_.MarginRight;
        int h =
            lineHeight * static_cast<int>(lines.size()) + marks_.MarginTop + marks_.MarginBottom;
        const bool upright = marks_.Angle == 90;
        // Width and height were measured for level text; upright text swaps them, margins
        // included.
        if (upright)
            std::swap(w, h);
        const int px = CalcXPos(i), py = CalcYPos(i);
        const int bottom = py - std::max(0, marks_.ArrowLength);
        // With the point at y = 100, an arrow of 8 and a height of 14, the box runs from 78 to 92
        // and the arrow from 100 to 92. Custom items bring their own box and arrow and are not
        // moved.
        TRect r = item.Custom
                      ? item.Bounds
                      : marks_.Placed(i, TRect{px - w / 2, bottom - h, px - w / 2 + w, bottom});
        const TPoint from = item.Custom ? item.ArrowFrom : TPoint{px, py};
        TPoint to = item.Custom ? item.ArrowTo : TPoint{px, bottom};
        if (!item.Custom && marks_.KeepApart && !chart_->View3D) {
            const TRect apart = marks_.Apart(r, py, chart_->drawnMarks_);
            if (apart != r) {
                r = apart;
                // After a move the arrow ends at the edge that faces the point: the bottom of a
                // box above it, the top of one below.
                to = TPoint{px, r.Bottom <= py ? r.Bottom : r.Top};
            }
        }
        // A mark outside the plot gets no entry, so it neither claims room from later marks nor
        // reports a position.
        if (clipped && IntersectRect(r, plot).IsEmpty())
            continue;
        // Shared by the series of the chart, so that marks of different series keep apart from one
        // another too.
        chart_->drawnMarks_.push_back(r);
        if (i >= static_cast<int>(marks_.positions_.size()))
            marks_.positions_.resize(i + 1);
        marks_.positions_[i] = r;
        if (marks_.Arrow.Visible && !(from == to)) {
            canvas.Pen.Assign(marks_.Arrow);
            canvas.MoveTo(from.X, from.Y);
            canvas.LineTo(to.X, to.Y);
        }
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = item.Color != clTeeColor ? item.Color : marks_.Color;
        canvas.FillRect(r);
        if (marks_.Frame.Visible) {
            canvas.Pen.Assign(marks_.Frame);
            if (item.FrameColor != clTeeColor)
                canvas.Pen.Color = item.FrameColor;
            canvas.Brush.Style = bsClear;
            canvas.Rectangle(r);
        }
        canvas.Brush.Style = bsClear;
        if (upright) {
            // Lines run upwards from the box's bottom, the first one leftmost.
            canvas.Font.Orientation = 900;
            // The text starts from the bottom edge and rises, centred along the height of the box;
            // the lines follow one another to the right.
            for (size_t k = 0; k < lines.size(); ++k) {
                int lw = canvas.TextWidth(lines[k]);
                canvas.TextOut(r.Left + marks_.MarginTop + static_cast<int>(k) * lineHeight,
                               r.Bottom - (r.Height() - lw) / 2, lines[k]);
            }
            canvas.Font.Orientation = 0;
            continue;
        }
        for (size_t k = 0; k < lines.size(); ++k) {
            int lw = canvas.TextWidth(lines[k]);
            canvas.TextOut(r.Left + (r.Width() - lw) / 2,
                           r.Top + marks_.MarginTop + static_cast<int>(k) * lineHeight, lines[k]);
        }
    }
}

// ------------------------------------------------------------------- bars

TRect TBarSeries::BarBounds(int index) const {
    if (index < 0 || index >= Count() || IsNull(index) || !ParentChart())
        return TRect{};
    // A positive BarWidth is taken in pixels. Otherwise the width follows from the spacing of the
    // points.
    int width = BarWidth;
    if (width <= 0) {
        // The narrowest gap to a neighbour (the plot width for one point).
        int gap = ParentChart()->ChartRect().Width();
        const int x = CalcXPos(index);
        for (int j : {index - 1, index + 1})
            if (j >= 0 && j < Count() && !IsNull(j) && CalcXPos(j) != x)
                gap = std::min(gap, std::abs(CalcXPos(j) - x));
        // With neighbours at 100 and 170 and the bar at 140, the narrowest gap is 30; 70 percent
        // of it gives 21 pixels.
        width = static_cast<int>(std::lround(gap * std::clamp(BarWidthPercent, 0, 100) / 100.0));
    }
    width = std::max(1, width);
    // The foot: 0, or the nearer end of the axis when 0 lies outside it.
    double foot = 0.0;
    if (const TChartAxis* axis = GetVertAxis()) {
        const double lo = std::min(axis->Minimum(), axis->Maximum());
        const double hi = std::max(axis->Minimum(), axis->Maximum());
        // On a logarithmic axis the foot stays 0, which PosOfD places at the low end.
        if (!axis->Logarithmic())
            foot = std::clamp(foot, lo, hi);
    }
    const int x = CalcXPos(index), y = CalcYPos(index), base = CalcYPosValue(foot);
    const int left = x - width / 2;
    // Top and bottom are sorted, so that a negative value hangs below the foot. A bar as high as
    // its foot gets one pixel, since an empty rectangle would not be drawn.
    return TRect{left, std::min(y, base), left + width, std::max(y, base) + (y == base ? 1 : 0)};
}

void TBarSeries::DrawSeries(TCanvas& canvas) {
    if (!Active())
        return;
    for (int i = 0; i < Count(); ++i) {
        TRect r = BarBounds(i);
        if (r.IsEmpty())
            continue;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = ValueColor(i);
        canvas.FillRect(r);
        if (BarPen.Visible) {
            canvas.Pen.Assign(BarPen);
            canvas.Brush.Style = bsClear;
            canvas.Rectangle(r);
        }
    }
}

// ------------------------------------------------------------ area

std::vector<TAreaPiece> TAreaSeries::AreaPieces() const {
    std::vector<TAreaPiece> pieces;
    const TChartAxis* axis = GetVertAxis();
    if (!Active() || axis == nullptr)
        return pieces;
    double base = UseYOrigin ? YOrigin : 0.0;
    const double lo = std::min(axis->Minimum(), axis->Maximum());
    const double hi = std::max(axis->Minimum(), axis->Maximum());
    // Negated, so that a NaN origin ends up at the lower end instead of passing through. The base
    // is kept within the axis, which stops the area from reaching beyond the plot.
    if (!(base >= lo))
        base = lo;
    else if (!(base <= hi))
        base = hi;
    const int baseY = CalcYPosValue(base);
    for (const auto& [prev, i] : PaintedSegments()) {
        const int x0 = CalcXPos(prev), y0 = CalcYPos(prev);
        // In stairs mode the top keeps the height of the left point up to the next x.
        const int x1 = CalcXPos(i), y1 = Stairs ? y0 : CalcYPos(i);
        if (x0 != x1) {
            TColor colour = ColorEachPoint ? ValueColor(prev) : SeriesColor();
            if (colour == clTeeColor)
                colour = SeriesColor();
            // The order matters: points 0 and 1 are the upper edge, 2 and 3 the base. DrawSeries
            // reads them by these indices.
            pieces.push_back(TAreaPiece{{{x0, y0}, {x1, y1}, {x1, baseY}, {x0, baseY}}, colour});
        }
    }
    return pieces;
}

void TAreaSeries::DrawSeries(TCanvas& canvas) {
    if (!Active())
        return;
    for (const TAreaPiece& piece : AreaPieces()) {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = piece.Color;
        const TPoint& a = piece.Points[0];
        const TPoint& b = piece.Points[1];
        if (a.Y == b.Y) {
            // A step: exactly the columns up to the next point, so that
            // neighbouring steps tile without overlap.
            const int base = piece.Points[2].Y;
            canvas.FillRect(TRect{std::min(a.X, b.X), std::min(a.Y, base), std::max(a.X, b.X),
                                  std::max(a.Y, base)});
        } else {
            // No outline here, as it would show the seams between neighbouring pieces.
            canvas.Pen.Style = psClear;
            canvas.Polygon(piece.Points);
        }
    }
    // Line and pointers go over the filled area.
    TCustomLineSeries::DrawSeries(canvas);
}

// ------------------------------------------------------------ colour band

TRect TColorBandTool::BandRect() const {
    if (!active_ || !chart_ || !axis_)
        return TRect{};
    TRect plot = chart_->ChartRect();
    int a = axis_->CalcPosValue(StartValue), b = axis_->CalcPosValue(EndValue);
    // Start and end may come in either order. The added 1 includes the pixel of the far edge, so a
    // band with equal ends is still one pixel wide.
    TRect r = axis_->Horizontal()
                  ? TRect{std::min(a, b), plot.Top, std::max(a, b) + 1, plot.Bottom}
                  : TRect{plot.Left, std::min(a, b), plot.Right, std::max(a, b) + 1};
    return IntersectRect(r, plot);
}

void TColorBandTool::Draw(TCanvas& canvas) {
    TRect r = BandRect();
    if (r.IsEmpty())
        return;
    // Mixed with the plot's colour: the band lies below grid and series.
    const double t = std::clamp(Transparency, 0, 100) / 100.0;
    const TColor c = ColorToRGB(Color), under = ColorToRGB(chart_->PlotColor);
    auto mix = [&](int shift) {
        // Done for each colour channel: 200 over a plot channel of 100 at 25 percent transparency
        // gives 150 + 25 = 175. At 100 percent the plot's own colour remains.
        double v = ((c >> shift) & 0xFF) * (1 - t) + ((under >> shift) & 0xFF) * t;
        return static_cast<TColor>(std::lround(v)) << shift;
    };
    if (DrawBehind) {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = mix(0) | mix(8) | mix(16);
        canvas.FillRect(r);
    } else {
        // Pixels cannot be read back, so a band in front is a frame in the
        // full colour: what lies below stays visible.
        canvas.Brush.Style = bsClear;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = 2;
        canvas.Pen.Color = c;
        canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        canvas.Brush.Style = bsSolid;
    }
    const bool h = axis_->Horizontal();
    const TRect plot = chart_->ChartRect();
    for (auto [pen, value] : {std::pair<const TChartPen*, double>{&StartLine, StartValue},
                              std::pair<const TChartPen*, double>{&EndLine, EndValue}}) {
        if (!pen->Visible)
            continue;
        canvas.Pen.Assign(*pen);
        int p = axis_->CalcPosValue(value);
        if (h) {
            canvas.MoveTo(p, plot.Top);
            canvas.LineTo(p, plot.Bottom);
        } else {
            canvas.MoveTo(plot.Left, p);
            canvas.LineTo(plot.Right, p);
        }
    }
}

// ------------------------------------------------------------ colour line

TColorLineTool::TColorLineTool(TComponent* AOwner) : TTeeCustomToolAxis(AOwner) {
    Pen.Color = clRed;
}

int TColorLineTool::LinePos() const {
    if (!active_ || !chart_ || !axis_ || !Pen.Visible)
        return -1;
    chart_->EnsureLayout();
    const double lo = std::min(axis_->Minimum(), axis_->Maximum());
    const double hi = std::max(axis_->Minimum(), axis_->Maximum());
    // Written so that a NaN fails the test too. -1 means that no line is to be drawn, both outside
    // the range and for an inactive tool.
    if (!(Value >= lo && Value <= hi))
        return -1;
    return axis_->CalcPosValue(Value);
}

void TColorLineTool::Draw(TCanvas& canvas) {
    const int y = LinePos();
    if (y < 0)
        return;
    const TRect plot = chart_->ChartRect();
    canvas.Pen.Assign(Pen);
    if (axis_->Horizontal()) {
        // y is the pixel column here: a vertical line at a time or frequency.
        canvas.MoveTo(y, plot.Top);
        canvas.LineTo(y, plot.Bottom);
        return;
    }
    canvas.MoveTo(plot.Left, y);
    canvas.LineTo(plot.Right, y);
}

// ------------------------------------------------------------ series band

TSeriesBandTool::TSeriesBandTool(TComponent* AOwner) : TTeeCustomTool(AOwner) {
    Brush.Style = bsSolid;
}

TSeriesBandTool::~TSeriesBandTool() {
    // Leaves the lists of both series, whose destructors would otherwise write into this tool.
    Bind(0, nullptr);
    Bind(1, nullptr);
}

void TSeriesBandTool::Bind(int which, TChartSeries* series) {
    TChartSeries*& slot = series_[which];
    if (slot == series)
        return;
    TChartSeries* old = slot;
    // The slot is changed first, so that the checks below look at the other slot alone to see
    // whether the old series is still in use or the new one is registered already. which must be 0
    // or 1.
    slot = series;
    // A series is registered once however many slots it fills.
    if (old && series_[1 - which] != old) {
        auto& list = old->bandTools_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (series && series_[1 - which] != series)
        series->bandTools_.push_back(this);
}

std::vector<std::vector<TPoint>> TSeriesBandTool::BandPolygons() const {
    std::vector<std::vector<TPoint>> pieces;
    TChartSeries* a = series_[0];
    TChartSeries* b = series_[1];
    if (!active_ || !chart_ || !a || !b || a->ParentChart() != chart_ ||
        b->ParentChart() != chart_ || !a->Active() || !b->Active())
        return pieces;
    chart_->EnsureLayout();
    // The two series are paired by index and not by x; surplus points of the longer one are
    // ignored.
    const int n = std::min(a->Count(), b->Count());
    auto flush = [&](int from, int to) {
        // The range excludes to. A single pair of points encloses no area.
        if (to - from < 2)
            return;
        std::vector<TPoint> poly;
        poly.reserve(2 * static_cast<std::size_t>(to - from));
        for (int i = from; i < to; ++i)
            poly.push_back(TPoint{a->CalcXPos(i), a->CalcYPos(i)});
        // Forwards along the first series and backwards along the second gives a closed outline
        // that does not cross itself between the ends.
        for (int i = to - 1; i >= from; --i)
            poly.push_back(TPoint{b->CalcXPos(i), b->CalcYPos(i)});
        pieces.push_back(std::move(poly));
    };
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (a->IsPainted(i) && b->IsPainted(i))
            continue;
        // A point missing in either series ends the piece: with six pairs and pair 2 missing, the
        // pieces cover 0 to 1 and 3 to 5.
        flush(start, i);
        start = i + 1;
    }
    flush(start, n);
    return pieces;
}

void TSeriesBandTool::Draw(TCanvas& canvas) {
    canvas.Brush = Brush;
    if (Pen.Visible)
        canvas.Pen.Assign(Pen);
    else
        canvas.Pen.Style = psClear;
    for (const std::vector<TPoint>& poly : BandPolygons())
        canvas.Polygon(poly);
    // Undoes psClear, so that later drawing on this canvas has a visible pen again.
    canvas.Pen.Style = psSolid;
}

bool TColorBandTool::MouseDown(TMouseButton button, int x, int y) {
    // 0 means no drag, 1 the start edge and 2 the end edge. An edge can be taken within 3 pixels,
    // and only if its resize flag allows it.
    dragEdge_ = 0;
    if (button != mbLeft || !active_ || !chart_ || !axis_)
        return false;
    const int along = axis_->Horizontal() ? x : y;
    const TRect plot = chart_->ChartRect();
    if (!plot.Contains(TPoint{x, y}))
        return false;
    // The end wins when both edges lie within reach (a band just placed).
    if (ResizeEnd && std::abs(along - axis_->CalcPosValue(EndValue)) <= 3)
        dragEdge_ = 2;
    else if (ResizeStart && std::abs(along - axis_->CalcPosValue(StartValue)) <= 3)
        dragEdge_ = 1;
    return dragEdge_ != 0;
}

bool TColorBandTool::MouseMove(int x, int y) {
    if (dragEdge_ == 0 || !axis_)
        return false;
    // The edges may be dragged past each other; BandRect sorts them when drawing. The assignment
    // goes to a plain field, so the chart has to be told separately.
    const double v = axis_->CalcPosPoint(axis_->Horizontal() ? x : y);
    (dragEdge_ == 1 ? StartValue : EndValue) = v;
    if (chart_)
        chart_->Changed();
    if (OnResized)
        OnResized(this);
    return true;
}

bool TColorBandTool::MouseUp(TMouseButton, int, int) {
    const bool took = dragEdge_ != 0;
    dragEdge_ = 0;
    return took;
}
