/*
 * Measures how fast a recorded signal dies away and shows the outcome in a table and on the chart.
 * MeasureDecay turns the samples into a falling envelope, finds where it crosses two limits, and
 * derives the decay time, time constant and logarithmic decrement. DecayT does this for one
 * channel: SwitchOn allocates the envelope, Evaluate measures into it, and UpdateChart draws from
 * the stored result. The cells of the channel's row in TFrame_Decay are shared state: limits and
 * check boxes are read from them, results are written back, and edits call into the focused
 * channel's DecayT. LayoutCurve has to follow each allocation, because UpdateChart takes the range
 * of samples to draw from it.
 */
#include "OskelDecay.h"

#include "Chart.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelRecords.h"

#include <algorithm>
#include <cmath>

namespace {

// Limits in percent of the record's peak. They fill a new row and also stand in when a cell is
// missing or Null.
constexpr double kDefaultUpper = 90.0;
constexpr double kDefaultLower = 10.0;
constexpr TColor kCurveColour = static_cast<TColor>(0x4080FF);
const char* const kNoResult = "--";

// Leading samples of the non-increasing envelope at or above the threshold
// (compared as float).
int CountAtOrAbove(const float* env, int n, double threshold) {
    // The binary search relies on env never rising. The threshold is narrowed to float so that it
    // is rounded like the samples it is compared with. For env {5, 5, 3, 1} and threshold 3 the
    // result is 3.
    const float t = static_cast<float>(threshold);
    return static_cast<int>(std::partition_point(env, env + n, [t](float v) { return v >= t; }) -
                            env);
}

// First index in [from, to) where x lies at or beyond the threshold on the
// other side of the half-wave starting at from; to when there is none.
int HalfWaveEnd(const float* x, int from, int to, bool positive, double L) {
    // Samples between -L and L never end a half-wave, so small ripple around zero does not split
    // it.
    for (int i = from; i < to; ++i)
        if (positive ? x[i] <= -L : x[i] >= L)
            return i;
    return to;
}

} // namespace

// Fits a straight line through the logarithms of successive half-wave peaks by least squares; the
// negated slope is the decrement. L must be above zero, otherwise a zero sample would end its own
// half-wave at once and the loop would not advance. MeasureDecay ensures this, as its lower
// threshold has to exceed an absolute value.
double DecayLogDecrement(const float* x, int n, int k1, int k2, double L) {
    if (x == nullptr || k1 < 0 || k2 > n || k1 >= k2)
        return -1.0;
    // The half-wave holding t1 is cut by the upper crossing: skip it.
    int i = HalfWaveEnd(x, k1, k2, x[k1] > 0, L);
    int previous = 0;
    double count = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
    // Here x[i] lies at or beyond L on its own side, so each half-wave holds at least one sample
    // and its peak is positive.
    while (i < k2) {
        const bool positive = x[i] > 0;
        const int e = HalfWaveEnd(x, i, k2, positive, L);
        const auto [lo, hi] = std::minmax_element(x + i, x + e);
        double peak = positive ? *hi : -*lo;
        const int length = e - i;
        // Lengths are compared with the half-wave just before, so a slow drift of the period
        // passes. The last one has the tighter tolerance but is merely left out, while a jump in
        // the middle gives up the whole fit. After a length of 10, a last half-wave of 13 is
        // dropped, and one of 14 in the middle leads to -1.
        const bool jumps = previous != 0 && (length < 0.8 * previous || length > 1.2 * previous);
        if (e == k2) {
            // A half-wave still running at t2 has no true peak yet.
            const bool beyond = k2 < n && (positive ? x[k2] > L : x[k2] < -L);
            if (beyond || jumps)
                peak = -1;
        } else if (previous != 0 && (length < 0.7 * previous || length > 1.3 * previous)) {
            // A zero count makes the check after the loop return -1, whatever the sums already
            // hold.
            count = 0;
            break;
        } else {
            previous = length;
        }
        if (peak > 0) {
            // Neighbouring peaks are half a period apart, so counting in steps of 0.5 gives the
            // slope per full period.
            const double px = count * 0.5, py = std::log(peak);
            sx += px;
            sy += py;
            sxy += px * py;
            sxx += px * px;
            count += 1;
        }
        i = e;
    }
    // Denominator of the least-squares slope. Peaks 8, 4, 2 at 0, 0.5 and 1 give sx = 1.5, sxx =
    // 1.25 and D = 3 * 1.25 - 2.25 = 1.5; the slope is -2 ln 2, so about 1.386 is returned.
    const double D = count * sxx - sx * sx;
    if (count <= 2 || std::fabs(D) < 1e-50)
        return -1.0;
    const double slope = (count * sxy - sx * sy) / D;
    return -slope;
}

// Example with limits 90 and 10, dt = 0.1 and x = {10, -8, 6, -4, 2, -0.5}: the thresholds are 9
// and 1, k1 = 0 and k2 = 5, so the decay time is 0.5 ms and the time constant 0.5 / ln 9, about
// 0.228 ms.
DecayResultT MeasureDecay(const float* x, int n, double dt, double upperPercent,
                          double lowerPercent, float* env) {
    DecayResultT r;
    // The negated comparison also turns away a NaN interval. The default result, not valid and
    // with -1 in its times, goes back and env stays untouched.
    if (x == nullptr || env == nullptr || n <= 0 || !(dt > 0.0))
        return r;
    // Running backwards makes each value the largest magnitude from there to the end, so the
    // envelope never rises and env[0] is the record's peak. {1, -4, 2, -1} becomes {4, 4, 2, 1}.
    env[n - 1] = std::fabs(x[n - 1]);
    for (int i = n - 2; i >= 0; --i)
        env[i] = std::max(std::fabs(x[i]), env[i + 1]);
    const double peak = env[0];
    r.upperThreshold = upperPercent * peak * 0.01;
    r.lowerThreshold = lowerPercent * peak * 0.01;

    // The signal must have fallen below the lower threshold by the last sample, otherwise there is
    // no second crossing. A silent record or a lower limit of 0 therefore gives no valid result.
    // The factor lets an upper limit of 100 % pass in spite of rounding.
    if (r.upperThreshold * 0.999999 < env[0] && r.lowerThreshold > env[n - 1]) {
        int k1 = 0;
        // With the upper threshold at the peak itself, time counts from the first sample.
        // Otherwise k1 is the last sample whose envelope still reaches the threshold.
        if (env[0] > r.upperThreshold * 1.000001)
            k1 = std::max(CountAtOrAbove(env, n, r.upperThreshold) - 1, 0);
        // First sample whose envelope is below the lower threshold; it lies inside the record
        // because env[n - 1] is below it too.
        const int k2 = CountAtOrAbove(env, n, r.lowerThreshold);
        r.t1 = k1 * dt;
        r.t2 = k2 * dt;
        r.decayTime = r.t2 - r.t1;
        r.valid = true;
        // An exponential decay needs timeConstant * ln(upper / lower) to fall from one limit to
        // the other. For 90 and 10 % the divisor is ln 9, about 2.197. Equal or swapped limits
        // give a logarithm of zero or less, and the time constant stays -1.
        const double ratio =
            r.lowerThreshold > 0 ? std::log(r.upperThreshold / r.lowerThreshold) : 0.0;
        if (r.decayTime > 0 && ratio > 0)
            r.timeConstant = r.decayTime / ratio;
        // A positive time constant implies k1 < k2 and a lower threshold above zero, both of which
        // the decrement needs.
        if (r.timeConstant > 0)
            r.logDecrement = DecayLogDecrement(x, n, k1, k2, r.lowerThreshold);
    }
    return r;
}

UnicodeString DecayTimeText(double ms) {
    // Seconds from 1000 ms upwards. Zero, negative values and NaN all fail both comparisons and
    // end as the placeholder.
    if (ms >= 1000.0)
        return DoubleToAmp(ms * 0.001) + " s";
    if (ms > 0.0)
        return DoubleToAmp(ms) + " ms";
    return kNoResult;
}

// ---- DecayT ----

void DecayT::Init(OskelChannel* owner) {
    // Binds the evaluation to its channel, table row and chart. Whatever is not available stays
    // null, and the other methods check for that, so the measurement also works without a panel or
    // a chart.
    channel = owner;
    window = owner != nullptr ? owner->window : nullptr;
    if (window == nullptr)
        return;
    if (TFrame_Decay* frame = window->decayFrame) {
        row = frame->Row(owner->index);
        colUpperLimit = frame->cxCol_UpperLimit;
        colLowerLimit = frame->cxCol_LowerLimit;
        colTime = frame->cxCol_t;
        colTimeConstant = frame->cxCol_texp;
        colLogDecrement = frame->cxCol_LogDecrement;
        colShowDecay = frame->cxCol_ShowDecay;
        colShowRange = frame->cxCol_ShowRange;
    }
    // A row can only come from the frame, so the column pointers used here were set along with it.
    if (row != nullptr) {
        row->SetValues(colUpperLimit->ItemIndex(), kDefaultUpper);
        row->SetValues(colLowerLimit->ItemIndex(), kDefaultLower);
        for (TcxTreeListColumn* c : {colTime, colTimeConstant, colLogDecrement})
            SetCell(c, kNoResult);
        row->SetValues(colShowDecay->ItemIndex(), 1);
        row->SetValues(colShowRange->ItemIndex(), 1);
    }

    timeAxis = window->timeAxis;
    TFastLineSeries* series = owner->mainSeries;
    TChart* chart = series != nullptr ? series->ParentChart() : nullptr;
    if (chart == nullptr)
        return;
    // The curves belong to the series and the tools below to the chart, so DecayT does not delete
    // them. They start inactive and appear once UpdateChart finds a valid result.
    for (TLineSeries** curve : {&positiveCurve, &negativeCurve}) {
        *curve = new TLineSeries(series);
        (*curve)->SetParentChart(chart);
        (*curve)->SetSeriesColor(kCurveColour);
        (*curve)->LinePen.Width = 3;
        (*curve)->SetCustomVertAxis(owner->axis);
        (*curve)->SetActive(false);
    }
    for (TColorBandTool** band : {&upperBand, &lowerBand}) {
        *band = new TColorBandTool(chart);
        (*band)->SetParentChart(chart);
        (*band)->SetAxis(owner->axis);
        (*band)->Color = series->SeriesColor();
        (*band)->Transparency = 50;
        (*band)->StartLine.Visible = false;
        (*band)->EndLine.Visible = false;
        (*band)->SetActive(false);
    }
    for (TColorLineTool** marker : {&t1Marker, &t2Marker}) {
        *marker = new TColorLineTool(chart);
        (*marker)->SetParentChart(chart);
        (*marker)->SetAxis(timeAxis);
        (*marker)->Pen.Color = clRed;
        (*marker)->Pen.Width = 1;
        (*marker)->SetActive(false);
    }
}

void DecayT::SwitchOn() {
    // Must come first, since AllocateBuffer does nothing while inactive. LayoutCurve in turn needs
    // the allocated envelope.
    active = true;
    AllocateBuffer();
    LayoutCurve();
    if (row != nullptr)
        row->Visible = true;
}

void DecayT::SwitchOff() {
    FreeBuffer();
    active = false;
    if (row != nullptr)
        row->Visible = false;
    // With valid cleared, the next UpdateChart hides the bands, markers and curves, and the
    // caption of an exported picture leaves out the decay line.
    valid = false;
    result = DecayResultT();
}

// Drops the measurement but keeps the evaluation switched on and its buffer allocated, so the next
// Evaluate can start straight away.
void DecayT::Reset() {
    valid = false;
    result = DecayResultT();
    if (row != nullptr)
        for (TcxTreeListColumn* c : {colTime, colTimeConstant, colLogDecrement})
            SetCell(c, kNoResult);
    ShowChartObjects(false, false);
}

void DecayT::Evaluate() {
    if (!active || channel == nullptr || !channel->evalReady || window == nullptr)
        return;
    // evalLength may exceed the samples really held, so the smaller count is used. The envelope's
    // size limits it again in the call below, as MeasureDecay writes one value per sample.
    const int n = std::min(channel->evalLength, static_cast<int>(channel->evalBuffer.size()));
    if (static_cast<int>(envelope.size()) != std::max(n, 0))
        AllocateBuffer();
    const DecayResultT measured =
        MeasureDecay(channel->evalBuffer.data(), std::min(n, static_cast<int>(envelope.size())),
                     window->sampleIntervalMs, Cell(colUpperLimit, kDefaultUpper),
                     Cell(colLowerLimit, kDefaultLower), envelope.data());
    result = measured;
    valid = result.valid;
    ShowResults();
}

void DecayT::ShowResults() {
    // The flag decides, not the numbers: without a valid measurement all three cells show the
    // placeholder.
    if (!valid) {
        result.decayTime = -1.0;
        result.timeConstant = -1.0;
        result.logDecrement = -1.0;
    }
    SetCell(colTime, DecayTimeText(result.decayTime));
    SetCell(colTimeConstant, DecayTimeText(result.timeConstant));
    // Growing peaks give a negative decrement, which is shown like a missing one.
    SetCell(colLogDecrement,
            result.logDecrement > 0 ? DoubleTo10PPM(result.logDecrement) : kNoResult);
}

void DecayT::ShowChartObjects(bool range, bool curve) {
    for (TColorBandTool* band : {upperBand, lowerBand})
        if (band != nullptr)
            band->SetActive(range);
    for (TColorLineTool* marker : {t1Marker, t2Marker})
        if (marker != nullptr)
            marker->SetActive(range);
    for (TLineSeries* c : {positiveCurve, negativeCurve})
        if (c != nullptr)
            c->SetActive(curve);
}

void DecayT::UpdateChart() {
    if (channel == nullptr)
        return;
    const double scale = channel->DisplayScale();
    // A greyed check box holds -1 and so counts as on; only 0 hides the objects.
    const bool range = valid && Cell(colShowRange, 1) != 0;
    const bool curve = valid && Cell(colShowDecay, 1) != 0;
    // Called before any early return below, so that objects of an earlier result disappear even
    // when nothing is drawn.
    ShowChartObjects(range, curve);
    if (range) {
        if (upperBand != nullptr) {
            // The bands cover the range between the limits on both sides of zero. With thresholds
            // 9 and 1 and a scale of 1 they run from 1 to 9 and from -9 to -1; the swapped order
            // below keeps the start under the end.
            upperBand->StartValue = result.lowerThreshold * scale;
            upperBand->EndValue = result.upperThreshold * scale;
        }
        if (lowerBand != nullptr) {
            lowerBand->StartValue = result.upperThreshold * -scale;
            lowerBand->EndValue = result.lowerThreshold * -scale;
        }
        if (t1Marker != nullptr)
            t1Marker->Value = result.t1;
        if (t2Marker != nullptr)
            t2Marker->Value = result.t2;
    }
    if (!curve || window == nullptr || timeAxis == nullptr || envelope.empty())
        return;
    const double bw = window->GetTimeResolution();
    const double dt = window->sampleIntervalMs;
    if (!(bw > 0.0) || !(dt > 0.0))
        return;
    // Rounded down to a whole resolution step, so the grid stays put while the axis scrolls by
    // less than a step. A minimum of 12.7 with a step of 5 starts at 10.
    const double start = std::max(std::floor(timeAxis->Minimum() / bw) * bw, 0.0);
    // The range was computed by LayoutCurve; it is limited again to the envelope as it is now, so
    // the pointer and count stay inside it.
    const int first = std::clamp(firstDisplayed, 0, static_cast<int>(envelope.size()));
    const int count = std::min(displayedCount, static_cast<int>(envelope.size()) - first);
    const float* samples = envelope.data() + first;
    DrawEnvelope(start, timeAxis->Maximum(), bw, positiveCurve, true, true, samples, count,
                 firstDisplayedTime, dt, scale);
    // The same samples with the sign of the scale reversed give the mirrored lower curve.
    DrawEnvelope(start, timeAxis->Maximum(), bw, negativeCurve, true, true, samples, count,
                 firstDisplayedTime, dt, -scale);
}

// Chooses the samples that cover the visible time axis and prepares the points of both curves. It
// depends on the axis limits, the resolution and the envelope's size, so it has to run again when
// one of them changes.
void DecayT::LayoutCurve() {
    if (envelope.empty() || window == nullptr || timeAxis == nullptr)
        return;
    const double bw = window->GetTimeResolution();
    const double dt = window->sampleIntervalMs;
    if (!(bw > 0.0) || !(dt > 0.0))
        return;
    const int n = static_cast<int>(envelope.size());
    // One step of margin on either side lets the curve reach past the edges of the visible range.
    const double start = std::max(std::floor(timeAxis->Minimum() / bw) * bw - bw, 0.0);
    const double end = timeAxis->Maximum() + bw;
    // Limited while still a double, because converting a value outside the range of int is
    // undefined.
    const double firstIndex = std::clamp(std::floor(start / dt), 0.0, static_cast<double>(n));
    firstDisplayed = static_cast<int>(firstIndex);
    firstDisplayedTime = firstDisplayed * dt;
    const double wanted = std::ceil(std::max(end - start, 0.0) / dt);
    displayedCount = static_cast<int>(std::min(wanted, static_cast<double>(n - firstDisplayed)));
    // Two points per resolution step. 1000 samples at 0.5 ms with a step of 2 ms make 4 samples
    // per step, 250 steps and 500 points.
    const int points = 2 * static_cast<int>(std::floor(displayedCount / (bw / dt)));
    for (TLineSeries* c : {positiveCurve, negativeCurve})
        LayoutSeriesPoints(c, points, bw, start);
}

void DecayT::AllocateBuffer() {
    if (!active)
        return;
    // Also clears the displayed range, so the curves have no samples to draw until LayoutCurve has
    // run again.
    FreeBuffer();
    const int n = channel != nullptr ? channel->evalLength : 0;
    if (n > 0)
        envelope.assign(static_cast<std::size_t>(n), 0.0f);
}

void DecayT::FreeBuffer() {
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<float>().swap(envelope);
    firstDisplayed = 0;
    displayedCount = 0;
}

UnicodeString DecayT::GetReportText() const {
    if (row == nullptr)
        return UnicodeString();
    // Takes the texts as the table shows them, so report and panel agree in rounding and units.
    auto text = [this](TcxTreeListColumn* c) { return row->Texts(c->ItemIndex()); };
    return oskel::T("Abklingzeit") + " " + oskel::T("von") + " " + text(colUpperLimit) + " " +
           oskel::T("bis") + " " + text(colLowerLimit) + " %" + " = " + text(colTime) + " (" +
           oskel::T("exp. Konst.") + " " + text(colTimeConstant) + ")";
}

void DecayT::GetConfiguration(TStringList* list, const UnicodeString& suffix) const {
    if (list == nullptr || row == nullptr)
        return;
    // These keys differ from the ones TFrame_Decay::GetConfiguration writes for the same cells;
    // renaming one set does not affect the other.
    list->Add("DecayThreshH" + suffix + "=" + row->Texts(colUpperLimit->ItemIndex()));
    list->Add("DecayThreshL" + suffix + "=" + row->Texts(colLowerLimit->ItemIndex()));
    list->Add("DecayShowLimits" + suffix + "=" + row->Texts(colShowRange->ItemIndex()));
    list->Add("DecayShowCurve" + suffix + "=" + row->Texts(colShowDecay->ItemIndex()));
}

namespace {

// Settings values: limits within 0..100 %, check boxes -1/0/1; anything else
// keeps the cell's value.
void ReadLimit(ConfigIOT& config, const UnicodeString& key, TcxTreeListNode* row, int index) {
    // The present value is the default for the read, so a missing key changes nothing.
    const double current = row->Values(index).AsFloat();
    const double v = config.Read(key, current);
    if (std::isfinite(v) && v >= 0.0 && v <= 100.0)
        row->SetValues(index, v);
}

void ReadCheck(ConfigIOT& config, const UnicodeString& key, TcxTreeListNode* row, int index) {
    const int v = config.Read(key, row->Values(index).AsInteger());
    if (v >= -1 && v <= 1)
        row->SetValues(index, v);
}

} // namespace

// Only fills the cells. New limits count from the next Evaluate, new check box states from the
// next UpdateChart.
void DecayT::SetConfiguration(ConfigIOT& config, const UnicodeString& suffix) {
    if (row == nullptr)
        return;
    ReadLimit(config, "DecayThreshH" + suffix, row, colUpperLimit->ItemIndex());
    ReadLimit(config, "DecayThreshL" + suffix, row, colLowerLimit->ItemIndex());
    ReadCheck(config, "DecayShowLimits" + suffix, row, colShowRange->ItemIndex());
    ReadCheck(config, "DecayShowCurve" + suffix, row, colShowDecay->ItemIndex());
}

double DecayT::Cell(const TcxTreeListColumn* column, double fallback) const {
    if (row == nullptr || column == nullptr)
        return fallback;
    const TcxValue v = row->Values(column->ItemIndex());
    return v.IsNull() ? fallback : v.AsFloat();
}

void DecayT::SetCell(TcxTreeListColumn* column, const UnicodeString& text) {
    // Without a row or column the text is dropped, which lets Evaluate and ShowResults run without
    // a panel.
    if (row != nullptr && column != nullptr)
        row->SetValues(column->ItemIndex(), text);
}

// ---- TFrame_Decay ----

TFrame_Decay::TFrame_Decay(TComponent* AOwner) : OskelPanelFrame(AOwner) {
    cxTreeList_Decay = new TcxTreeList(this);
    cxTreeList_Decay->SetParent(this);
    cxTreeList_Decay->SetAlign(alClient);
    cxTreeList_Decay->ColumnAutoWidth = true;
    TcxTreeListBand* limits = cxTreeList_Decay->CreateBand(oskel::T("Y-Grenzwerte [%]"));
    TcxTreeListBand* times = cxTreeList_Decay->CreateBand(oskel::T("Gemessene Zeit"));
    TcxTreeListBand* parameter = cxTreeList_Decay->CreateBand(oskel::T("Parameter"));
    TcxTreeListBand* show = cxTreeList_Decay->CreateBand(oskel::T("Anzeigen"));
    // The columns share the width in these proportions, so that the long
    // heads of the measured times keep their text whole.
    auto column = [this](TcxTreeListBand* band, const char* caption, TcxColumnKind kind,
                         int width) {
        TcxTreeListColumn* c = cxTreeList_Decay->CreateColumn(band);
        c->Caption = oskel::T(caption);
        c->Kind = kind;
        c->Width = width;
        return c;
    };
    cxCol_UpperLimit = column(limits, "Oben", ckSpinFloat, 56);
    cxCol_LowerLimit = column(limits, "Unten", ckSpinFloat, 56);
    for (TcxTreeListColumn* c : {cxCol_UpperLimit, cxCol_LowerLimit}) {
        c->MaxValue = 100;
        c->DisplayFormat = "#0.0";
        c->OnEditValueChanged = [this](TObject* s) { cxCol_LimitPropertiesEditValueChanged(s); };
    }
    cxCol_t = column(times, "zwischen Grenzen", ckText, 112);
    cxCol_texp = column(times, "Exp. Abklingzeit", ckText, 100);
    cxCol_LogDecrement = column(parameter, "Log. Dekrement", ckText, 100);
    for (TcxTreeListColumn* c : {cxCol_t, cxCol_texp, cxCol_LogDecrement}) {
        c->ReadOnly = true;
        c->ContentColor = clBtnFace;
    }
    cxCol_ShowDecay = column(show, "Abkling.", ckCheckBox, 60);
    cxCol_ShowRange = column(show, "Bereich", ckCheckBox, 56);
    for (TcxTreeListColumn* c : {cxCol_ShowDecay, cxCol_ShowRange}) {
        // Permits the third state, stored as -1, which ReadCheck accepts as well.
        c->AllowGrayed = true;
        c->OnEditValueChanged = [this](TObject* s) {
            cxCol_ShowDecayPropertiesEditValueChanged(s);
        };
    }
    // One row for each of the four channel slots, hidden until the channel's SwitchOn shows it.
    // The row index doubles as the channel index throughout.
    for (int i = 0; i < 4; ++i)
        cxTreeList_Decay->Add()->Visible = false;
    cxTreeList_Decay->OnCustomDrawDataCell = [this](TcxTreeList* s, TCanvas& canvas,
                                                    TcxTreeListNode* node, TcxTreeListColumn* c,
                                                    const TRect& r, bool& done) {
        cxTreeList_DecayCustomDrawDataCell(s, canvas, node, c, r, done);
    };
    cxTreeList_Decay->OnInitEdit = [this](TcxTreeList* s, TcxTreeListColumn* c,
                                          TcxEditProperties& p) {
        cxTreeList_DecayInitEdit(s, c, p);
    };
}

TcxTreeListNode* TFrame_Decay::Row(int index) const {
    if (index < 0 || index >= cxTreeList_Decay->Count())
        return nullptr;
    return cxTreeList_Decay->Items(index);
}

UnicodeString TFrame_Decay::CellText(int row, int column) const {
    TcxTreeListNode* node = Row(row);
    // The order is the column numbering callers pass in, and the bound of 5 below must match the
    // array's length.
    const TcxTreeListColumn* const columns[] = {cxCol_UpperLimit, cxCol_LowerLimit, cxCol_t,
                                                cxCol_texp, cxCol_LogDecrement};
    if (node == nullptr || column < 0 || column >= 5)
        return UnicodeString();
    return node->Texts(columns[column]->ItemIndex());
}

void TFrame_Decay::RefreshTree() {
    cxTreeList_Decay->Invalidate();
}

void TFrame_Decay::cxTreeList_DecayCustomDrawDataCell(TcxTreeList* /*Sender*/, TCanvas& ACanvas,
                                                      TcxTreeListNode* ANode,
                                                      TcxTreeListColumn* /*AColumn*/,
                                                      const TRect& /*ARect*/, bool& /*Done*/) {
    OskelChannel* channel =
        window != nullptr && ANode != nullptr ? window->GetChannel(ANode->Index()) : nullptr;
    if (channel == nullptr)
        return;
    // Only the colours are set and Done is left alone, so the tree still draws the cell's text
    // itself.
    ACanvas.Font.Color = channel->colour;
    ACanvas.Brush.Color = clWhite;
}

void TFrame_Decay::cxTreeList_DecayInitEdit(TcxTreeList* Sender, TcxTreeListColumn* AColumn,
                                            TcxEditProperties& AEdit) {
    TcxTreeListNode* node = Sender != nullptr ? Sender->FocusedNode() : nullptr;
    if (node == nullptr)
        return;
    if (AColumn == cxCol_LowerLimit) {
        // Keeps the limits at least one percentage point apart while typing: with 90 and 10 in the
        // row, the lower one can go up to 89 and the upper one down to 11.
        AEdit.MaxValue = node->Values(cxCol_UpperLimit->ItemIndex()).AsFloat() - 1;
        AEdit.Limited = true;
    } else if (AColumn == cxCol_UpperLimit) {
        AEdit.MinValue = node->Values(cxCol_LowerLimit->ItemIndex()).AsFloat() + 1;
        AEdit.Limited = true;
    }
}

DecayT* TFrame_Decay::FocusedDecay() const {
    TcxTreeListNode* node = cxTreeList_Decay->FocusedNode();
    OskelChannel* channel =
        window != nullptr && node != nullptr ? window->GetChannel(node->Index()) : nullptr;
    return channel != nullptr ? channel->decay.get() : nullptr;
}

void TFrame_Decay::cxCol_LimitPropertiesEditValueChanged(TObject* /*Sender*/) {
    // Evaluate reads the limits from the cells, so the typed value has to be posted before it.
    // UpdateChart comes last, as it draws the thresholds Evaluate has just stored.
    cxTreeList_Decay->PostEditValue();
    if (DecayT* decay = FocusedDecay()) {
        decay->Evaluate();
        decay->UpdateChart();
    }
}

void TFrame_Decay::cxCol_ShowDecayPropertiesEditValueChanged(TObject* /*Sender*/) {
    // The chart reads the cell: post the new state first.
    cxTreeList_Decay->PostEditValue();
    // The check boxes affect only what is drawn, so the stored result is reused without a new
    // measurement.
    if (DecayT* decay = FocusedDecay())
        decay->UpdateChart();
}

void TFrame_Decay::GetConfiguration(TStringList* list) const {
    if (list == nullptr)
        return;
    for (int i = 0; i < cxTreeList_Decay->Count(); ++i) {
        TcxTreeListNode* row = cxTreeList_Decay->Items(i);
        // Rows of evaluations that are switched off are hidden and not saved.
        if (!row->Visible)
            continue;
        // The equals sign is part of the suffix here, giving lines such as "DecayUpperLimit_2="
        // followed by the cell's text. The reading side below builds its keys without it.
        const UnicodeString suffix = "_" + IntToStr(i) + "=";
        list->Add("DecayUpperLimit" + suffix + row->Texts(cxCol_UpperLimit->ItemIndex()));
        list->Add("DecayLowerLimit" + suffix + row->Texts(cxCol_LowerLimit->ItemIndex()));
        list->Add("ShowDecay" + suffix + row->Texts(cxCol_ShowDecay->ItemIndex()));
        list->Add("ShowDecayRange" + suffix + row->Texts(cxCol_ShowRange->ItemIndex()));
    }
}

void TFrame_Decay::SetConfiguration(ConfigIOT& config) {
    // Hidden rows are filled too, so a channel switched on later finds its settings. Rows that
    // were not saved keep their present values.
    for (int i = 0; i < cxTreeList_Decay->Count(); ++i) {
        TcxTreeListNode* row = cxTreeList_Decay->Items(i);
        const UnicodeString suffix = "_" + IntToStr(i);
        ReadLimit(config, "DecayUpperLimit" + suffix, row, cxCol_UpperLimit->ItemIndex());
        ReadLimit(config, "DecayLowerLimit" + suffix, row, cxCol_LowerLimit->ItemIndex());
        ReadCheck(config, "ShowDecay" + suffix, row, cxCol_ShowDecay->ItemIndex());
        ReadCheck(config, "ShowDecayRange" + suffix, row, cxCol_ShowRange->ItemIndex());
    }
}
