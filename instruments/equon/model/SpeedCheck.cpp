/*
 * Collects rotor vibration into bins over speed, finds speed ranges in which the phase stays
 * steady, and shows them ranked in a chart and a grid. SpeedCheckSetupT supplies the range and the
 * two widths. SpeedCheckCollectionT creates its data sets in Start; in each cycle AddSpeedRecords
 * has to deliver the speeds before ProcessVibration pairs them by index with the vectors.
 * SpeedCheckMeasurementT reads those sets through its source, groups the bins, runs the three
 * evaluations, ranks the ranges and draws. Speeds are held in Hz and multiplied by the display
 * factor only when shown. A data set remembers its selected range, so amplitude and phase are read
 * after a SelectRange.
 */
#include "SpeedCheck.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "Chart.h"
#include "Formathelper.h"
#include "Grids.h"
#include "Params.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double Sqrt2 = 1.4142135623730951;

double SpeedFactor(const BalanceQuantityT* unit) {
    return DisplayFactor(unit);
}

// A null unit or a display index outside Units falls back to Hz, the unit in which the speeds are
// stored.
UnicodeString SpeedUnitText(const BalanceQuantityT* unit) {
    if (unit == nullptr || unit->DisplayUnitIndex < 0 ||
        static_cast<std::size_t>(unit->DisplayUnitIndex) >= unit->Units.size())
        return "Hz";
    return unit->Units[static_cast<std::size_t>(unit->DisplayUnitIndex)];
}

// Limits must be passed in ascending order. The comparisons are strict, so a value exactly on a
// limit gets the better rating: a share of 10 rates 0 against the limit 10. NaN fails all three
// tests and would come out as 0, the best, which is why a caller that can produce NaN has to catch
// it first.
int Rating(double value, double limit3, double limit2, double limit1) {
    if (value < limit3)
        return 3;
    if (value < limit2)
        return 2;
    if (value < limit1)
        return 1;
    return 0;
}

} // namespace

// Reads ToleranceClass, Start, End and Share, so these must be final before the call. Example with
// q0 = 0.01: a ±15° range from 10.0 to 10.3 Hz with a share of 5 percent gets 1 for its class, 1
// for the share and 0 for the width, giving WorstRating 1 and MeanRating 2/3.
void AreaT::Rate(AreaT& area, double q0) {
    const int r0 = area.ToleranceClass;
    const int r1 = Rating(area.Share, 0.1, 1.0, 10.0);
    // Width relative to the centre speed, in multiples of the permitted deviation: 10.0 to 10.3 Hz
    // is 0.3 / 10.15, about 0.0296, and with q0 = 0.01 that is about 2.96. With q0 at 0 a real
    // width gives infinity, which rates 0.
    const double q = ((area.End - area.Start) / ((area.Start + area.End) * 0.5)) / q0;
    // A width that gives no number (no permitted deviation and no width)
    // earns nothing.
    const int r2 = std::isnan(q) ? 3 : Rating(q, 0.5, 1.0, 2.0);
    area.WorstRating = std::max({r0, r1, r2});
    area.MeanRating = (r0 + r1 + r2) * (1.0 / 3.0);
}

// Example for 1 to 50 Hz: a = 200 gives a width of 0.245 Hz and c = 2, hence a ramp of about
// 0.1525 Hz/s and 321 s, shown as "5 min, 21 s". With a = 20 the width is 2.45 Hz and the duration
// about 11.6 s, shown as "12 s".
RampAdviceT SpeedCheckRampAdvice(double fmin, double fmax, double a) {
    RampAdviceT advice;
    double w = (fmax - fmin) / a;
    // The negated comparison also catches NaN, which would pass an ordinary w < 0.01 test. The
    // floor keeps the width positive even for an empty or reversed range, so it can serve as a bin
    // width and as a divisor.
    if (!(w >= 0.01))
        w = 0.01;
    advice.Width = w;
    // Clamped as a double: a range read from a damaged file (fmax 0) gives
    // no integer here.
    double c = std::ceil(100.0 * fmin / fmax - 0.5);
    // NaN from 0 / 0 ends up at 2 through the negated test, and infinity from a zero fmax at 10
    // through the next one, so c is a finite number from 2 to 10 afterwards.
    if (!(c >= 2.0))
        c = 2.0;
    if (c > 10.0)
        c = 10.0;
    // While the speed climbs at r Hz/s from s to s + w, the rotor makes w * (2s + w) / (2r)
    // revolutions. Solved for r with s = fmin + w / 2, this gives the ramp at which c revolutions
    // fall into a width near the slow end, where a width holds the fewest.
    const double r = w * (2.0 * (fmin + w / 2.0) + w) / (2.0 * c);
    const double d = (fmax - fmin) / r;
    advice.Duration = d;
    // A reversed or unusable range returns here with Width set and Text empty, so the widths stay
    // available although there is no duration to show.
    if (!std::isfinite(d) || d < 0.0)
        return advice;
    const double minutes = std::floor(d / 60.0);
    const double seconds = std::fmod(d, 60.0);
    UnicodeString text;
    if (minutes > 0.0)
        text = FloatToStrF(minutes, ffFixed, 15, 0) + " min";
    if (seconds > 0.5) {
        if (!text.IsEmpty())
            text += ", ";
        text += FloatToStrF(seconds, ffFixed, 15, 0) + " s";
    }
    advice.Text = text;
    return advice;
}

SpeedRangeT SpeedCheckRange(double fmin, double fmax) {
    SpeedRangeT range;
    range.fMin = fmin;
    range.fMax = fmax;
    range.wFast = SpeedCheckRampAdvice(fmin, fmax, 20.0).Width;
    range.wExact = SpeedCheckRampAdvice(fmin, fmax, 200.0).Width;
    return range;
}

// wExact must not be 0, since it is a divisor here; AddSpeedRecords checks that before calling.
// Example with wExact = 0.245, where the margin is 2.45e-7: a speed of 0.49 lies on edge 2 and is
// moved up into the bin that starts there, while 0.4899999 lies just below the edge and is moved
// further down, staying in its own bin.
double SpeedCheckBinSpeed(double f, double wExact) {
    const double lo = 1e-6 * wExact;
    // The signed distance to the nearest edge. A remainder taken with fmod
    // would put a speed that lies on an edge as far as doubles tell (k x w
    // rounded below the true multiple) just under it and move it down into
    // the bin below.
    const double k = std::round(f / wExact);
    const double r = f - k * wExact;
    // Within this much smaller tolerance the speed counts as lying on the edge whatever the sign
    // of r, and goes to the upper bin. This test has to come before the sign tests, which would
    // otherwise send a speed rounded slightly low into the lower bin.
    if (std::fabs(r) <= 1e-9 * wExact)
        return k * wExact + lo;
    if (r > 0.0 && r < lo)
        return f + lo;
    if (r < 0.0 && r > -lo)
        return f - lo;
    return f;
}

// ------------------------------------------------------- SpeedCheckSetupT

SpeedCheckSetupT::SpeedCheckSetupT(TComponent* owner, BalanceQuantityT* speedUnit) {
    // The starting limits agree with MinGap and the default values of 1 and 50 Hz: the upper value
    // may not go below 1 + 1 = 2, nor the lower one above 50 - 1 = 49. The exit handlers move
    // these two limits as the values change.
    SpeedUp_fMinHz.Key = "SpeedUp_fMinHz";
    SpeedUp_fMinHz.Lower = 0.1;
    SpeedUp_fMinHz.Upper = 49.0;
    SpeedUp_fMinHz.Unit = speedUnit;
    SpeedUp_fMaxHz.Key = "SpeedUp_fMaxHz";
    SpeedUp_fMaxHz.Lower = 2.0;
    SpeedUp_fMaxHz.Upper = 10000.0;
    SpeedUp_fMaxHz.Unit = speedUnit;

    VrNumEdit_min = new VAzNumEdit(owner);
    VrNumEdit_min->SetName("VrNumEdit_min");
    // The handlers capture this, so the object must stay at its address and outlive any exit event
    // of the editors; copying is disabled for the class.
    VrNumEdit_min->OnExit = [this](TObject*) { VrNumEdit_minExit(); };
    VrNumEdit_max = new VAzNumEdit(owner);
    VrNumEdit_max->SetName("VrNumEdit_max");
    VrNumEdit_max->OnExit = [this](TObject*) { VrNumEdit_maxExit(); };
    Label_minUnit = new TLabel(owner);
    Label_minUnit->SetName("Label_minUnit");
    Label_maxUnit = new TLabel(owner);
    Label_maxUnit->SetName("Label_maxUnit");
    Label_FastValue = new TLabel(owner);
    Label_FastValue->SetName("Label_FastValue");
    Label_ExactValue = new TLabel(owner);
    Label_ExactValue->SetName("Label_ExactValue");

    ShowEditors();
    UpdateAdvice();
    UnitsChanged();
}

void SpeedCheckSetupT::ShowEditors() {
    GUIParamT<double>::ToEdit(&SpeedUp_fMinHz, VrNumEdit_min);
    GUIParamT<double>::ToEdit(&SpeedUp_fMaxHz, VrNumEdit_max);
}

void SpeedCheckSetupT::UnitsChanged() {
    ShowEditors();
    const UnicodeString unit = SpeedUnitText(SpeedUp_fMinHz.Unit);
    Label_minUnit->SetCaption(unit);
    Label_maxUnit->SetCaption(unit);
}

// The order matters: the new minimum is read first, then the maximum's lower limit is derived from
// it, and only then is the other editor shown again. With a minimum of 10 Hz the maximum's limit
// becomes 11 Hz. VrNumEdit_maxExit mirrors this with the upper limit of the minimum.
void SpeedCheckSetupT::VrNumEdit_minExit() {
    GUIParamT<double>::FromEdit(&SpeedUp_fMinHz, VrNumEdit_min);
    SpeedUp_fMaxHz.Lower = SpeedUp_fMinHz.Value + MinGap;
    GUIParamT<double>::ToEdit(&SpeedUp_fMaxHz, VrNumEdit_max);
    UpdateAdvice();
}

void SpeedCheckSetupT::VrNumEdit_maxExit() {
    GUIParamT<double>::FromEdit(&SpeedUp_fMaxHz, VrNumEdit_max);
    SpeedUp_fMinHz.Upper = SpeedUp_fMaxHz.Value - MinGap;
    GUIParamT<double>::ToEdit(&SpeedUp_fMinHz, VrNumEdit_min);
    UpdateAdvice();
}

void SpeedCheckSetupT::GetConfiguration(TStringList* lines, const UnicodeString& prefix) {
    SpeedUp_fMinHz.WriteConfig(lines, "", prefix);
    SpeedUp_fMaxHz.WriteConfig(lines, "", prefix);
}

void SpeedCheckSetupT::SetConfiguration(ConfigIOT& config, const UnicodeString& prefix) {
    SpeedUp_fMinHz.ReadConfig(&config, "", prefix);
    SpeedUp_fMaxHz.ReadConfig(&config, "", prefix);
    ShowEditors();
    UpdateAdvice();
}

// The widths are the ones cached by the last UpdateAdvice, so code that changes either speed
// parameter has to call UpdateAdvice before the range is read.
SpeedRangeT SpeedCheckSetupT::GetSpeedRange() const {
    SpeedRangeT range;
    range.fMin = SpeedUp_fMinHz.Value;
    range.fMax = SpeedUp_fMaxHz.Value;
    range.wExact = wExact;
    range.wFast = wFast;
    return range;
}

void SpeedCheckSetupT::UpdateAdvice() {
    const double fmin = SpeedUp_fMinHz.Value;
    const double fmax = SpeedUp_fMaxHz.Value;
    const RampAdviceT fast = SpeedCheckRampAdvice(fmin, fmax, 20.0);
    const RampAdviceT exact = SpeedCheckRampAdvice(fmin, fmax, 200.0);
    wFast = fast.Width;
    wExact = exact.Width;
    Label_FastValue->SetCaption(fast.Text);
    Label_ExactValue->SetCaption(exact.Text);
}

// Example with wExact = 0.245: three adjoining bins holding 4, 5 and 3 values reach 12, so a group
// is closed with a width of 0.735. Values at the end that do not reach 10 form no group. Both
// output vectors are emptied first and grow together, so equal indices belong to the same group.
void BuildEvaluationPoints(const equon::DataSetT& vectorSet, double wExact, double wFast,
                           std::vector<double>& starts, std::vector<double>& widths) {
    starts.clear();
    widths.clear();
    // The search moves on by wExact, so a zero or negative width could keep it from advancing; the
    // negated test turns NaN away as well.
    if (!(wExact > 0.0))
        return;
    double pos = vectorSet.GetOrigin();
    double start = pos;
    long long sum = 0;
    int n = 0;
    double xb = 0.0;
    while (vectorSet.GetNextFrom(pos, n, xb)) {
        // A new group begins at the next filled bin rather than at the end of the previous group,
        // so empty bins between groups do not add to its width.
        if (sum == 0)
            start = xb;
        // Width from the group's start to the upper edge of the current bin, so that the bin
        // itself is included.
        const double d = xb + wExact - start;
        // A bin on its own always makes a start: with the search begun at
        // that very bin again, the loop would never end (a bin that rounding
        // or a stored width makes wider than wFast).
        if (d > wFast && sum > 0) {
            // The values gathered so far are too sparse for one group: slide
            // its start on by a bin and search again from there.
            start += wExact;
            pos = start;
            continue;
        }
        sum += n;
        if (sum >= 10) {
            starts.push_back(start);
            widths.push_back(d);
            sum = 0;
        }
        pos = xb + wExact;
    }
}

bool SpeedCheckShare(const SpeedCheckPlaneT& plane, double x, double dx, double& share) {
    if (plane.Vector == nullptr || plane.Rms == nullptr)
        return false;
    // Both selections are made before either result is tested, so the two sets always cover the
    // same range. The sets stay on x .. x + dx afterwards, also on failure, so a caller that needs
    // another range has to select it again.
    const bool vectors = plane.Vector->SelectRange(x, dx);
    const bool levels = plane.Rms->SelectRange(x, dx);
    if (!vectors || !levels)
        return false;
    const double a = plane.Vector->GetAmplitude() / Sqrt2;
    const double r = plane.Rms->GetAmplitude();
    if (!(a > 0.0 && r > 0.0))
        return false;
    // The level is a maximum while the vector is a mean, so the quotient is limited to 100 rather
    // than relied on to stay below it. A value of 0.5 for a and 2 for r gives 25 percent. On every
    // false return share is left untouched, and callers preset it.
    share = std::min(a / r * 100.0, 100.0);
    return true;
}

// ------------------------------------------------------------ EvaluationT

EvaluationT::EvaluationT(TChart* chart, double tolerance, int index)
    : Tolerance(tolerance), Index(index), Top(3 - index), Bottom(2 - index) {
    static constexpr TColor bandColours[3] = {
        static_cast<TColor>(65280), static_cast<TColor>(65535), static_cast<TColor>(33023)};
    Series = new TAreaSeries(chart);
    Series->SetParentChart(chart);
    Series->SetSeriesColor(bandColours[std::clamp(index, 0, 2)]);
    Series->SetVertAxis(aLeftAxis);
    Series->SetHorizAxis(aBottomAxis);
    Series->TreatNulls = tnDontPaint;
    Series->UseYOrigin = true;
    Series->YOrigin = Bottom;
}

// Here i counts the groups in the current run, the reference group included. Example with a
// tolerance of 5 and phases 10, 12, 14, 16: the second group opens a range at the first, the third
// extends it, and the fourth is 6 away, so the range is closed and the fourth group becomes the
// new reference. A deviation equal to the tolerance also ends the run.
void EvaluationT::Evaluate(const std::vector<double>& starts, const std::vector<double>& widths,
                           const SpeedCheckPlanesT& planes) {
    Areas.clear();
    std::vector<double> reference(planes.size(), 0.0);
    const std::size_t groups = std::min(starts.size(), widths.size());
    int i = 0;
    for (std::size_t j = 0; j < groups; ++j) {
        for (const SpeedCheckPlaneT& plane : planes)
            if (plane.Vector != nullptr)
                plane.Vector->SelectRange(starts[j], widths[j]);
        if (i > 0) {
            double m = 0.0;
            for (std::size_t p = 0; p < planes.size(); ++p) {
                if (planes[p].Vector == nullptr)
                    continue;
                double d = std::fabs(planes[p].Vector->GetPhase(true) - reference[p]);
                // Phases wrap at a full turn: 350 against a reference of 10 differs by 340, which
                // is really 20.
                if (d > 180.0)
                    d = 360.0 - d;
                m = std::max(m, d);
            }
            if (m < Tolerance) {
                // A range is only created once a second group agrees, so a lone group never
                // appears in Areas. From then on i is above 1, and Areas.back() below is the range
                // of this run.
                if (i == 1) {
                    AreaT area;
                    area.ToleranceClass = Index;
                    area.Start = starts[j - 1];
                    Areas.push_back(area);
                }
                Areas.back().End = starts[j];
            } else {
                if (i > 1)
                    Areas.back().Complete = true;
                // Resetting i lets the group that broke the run serve as the next reference in
                // this same pass, instead of being skipped.
                i = 0;
            }
        }
        if (i == 0)
            for (std::size_t p = 0; p < planes.size(); ++p)
                if (planes[p].Vector != nullptr)
                    reference[p] = planes[p].Vector->GetPhase(true);
        ++i;
    }
    if (!Areas.empty())
        Areas.back().Complete = true;
    // Shares are taken after the ranges are final, because each covers the whole span from Start
    // to End and selects that span in the data sets again.
    for (AreaT& area : Areas) {
        area.Share = 0.0;
        for (const SpeedCheckPlaneT& plane : planes) {
            double g = 0.0;
            if (SpeedCheckShare(plane, area.Start, area.End - area.Start, g))
                area.Share = std::max(area.Share, g);
        }
    }
}

void EvaluationT::Draw(const BalanceQuantityT* speedUnit) {
    const double factor = SpeedFactor(speedUnit);
    int k = 0;
    for (const AreaT& area : Areas) {
        if (!area.Complete)
            break;
        const double x1 = area.Start * factor;
        const double x2 = area.End * factor;
        TChartSeries_AddPolarPoint(Series, k, x1, Bottom);
        TChartSeries_AddPolarPoint(Series, k, x1, Top);
        TChartSeries_AddPolarPoint(Series, k, x2, Top);
        TChartSeries_AddPolarPoint(Series, k, x2, Bottom);
    }
    // Points left from a drawing with more ranges are flattened onto the bottom of the band rather
    // than removed, so they enclose no area.
    for (; k < Series->Count(); ++k)
        Series->SetYValue(k, Bottom);
}

// ------------------------------------------------- SpeedCheckMeasurementT

SpeedCheckMeasurementT::SpeedCheckMeasurementT(TComponent* owner, SpeedCheckSourceT* source)
    : source_(source) {
    Chart = new TChart(owner);
    Chart->SetName("Chart");
    Chart->SetColor(static_cast<TColor>(15138815));
    Chart->Title.Visible = false;
    Chart->SetAllowPanning(pmNone);
    Chart->Zoom.Allow = false;

    BottomAxis = Chart->BottomAxis();
    BottomAxis->Title().Caption = BalancerTr("Drehzahl in 1/min");
    BottomAxis->SetAxisValuesFormat("###0.###");
    BottomAxis->MinorGrid.Visible = true;
    BottomAxis->MinorGrid.Color = clSilver;
    BottomAxis->SetMinorTickCount(4);

    TChartAxis* left = Chart->LeftAxis();
    left->SetMinMax(0.0, 3.0);
    left->SetIncrement(1.0);
    left->Grid.Visible = false;
    left->SetAxisValuesFormat("0");
    left->Title().Caption = "Δφ";
    // Positions are percentages of the chart's height: the phase bands use 0 to 35 and the share
    // axis below uses 50 to 100, so the two plots share the speed axis without overlapping.
    left->SetStartPosition(0.0);
    left->SetEndPosition(35.0);
    left->OnDrawLabel = [this](TChartAxis* axis, int&, int&, int&, UnicodeString& text, bool&) {
        ChartGetAxisLabel(axis, text);
    };

    ShareAxis = Chart->CustomAxes()->Add();
    ShareAxis->SetLogarithmic(true);
    ShareAxis->SetMinMax(0.01, 100.0);
    ShareAxis->SetAxisValuesFormat("0.###%");
    ShareAxis->Title().Caption = "U/E";
    ShareAxis->SetStartPosition(50.0);
    ShareAxis->SetEndPosition(100.0);

    ShareSeries = new TAreaSeries(Chart);
    ShareSeries->SetParentChart(Chart);
    ShareSeries->SetSeriesColor(static_cast<TColor>(8421504));
    ShareSeries->SetCustomVertAxis(ShareAxis);
    ShareSeries->SetHorizAxis(aBottomAxis);
    ShareSeries->TreatNulls = tnDontPaint;

    ChartTool_Line = new TColorLineTool(Chart);
    ChartTool_Line->SetParentChart(Chart);
    ChartTool_Line->SetAxis(BottomAxis);
    ChartTool_Line->Pen.Color = clBlue;
    ChartTool_Line->Pen.Width = 3;
    ChartTool_Line->SetActive(false);

    StringGrid = new TStringGrid(owner);
    StringGrid->SetName("StringGrid");
    StringGrid->SetRowCount(1);
    StringGrid->SetFixedRows(0);
    StringGrid->SetDefaultColWidth(150);
    StringGrid->SetColCount(5);
    StringGrid->ColWidths[0] = 60;
    StringGrid->OnSelectCell = [this](TObject*, int col, int, bool&) { StringGridSelectCell(col); };
    // With default drawing off, StringGridDrawCell has to paint the background and the text of
    // every cell.
    StringGrid->DefaultDrawing = false;
    StringGrid->OnDrawCell = [this](TObject*, int col, int row, TRect& rect, TGridDrawState state) {
        StringGridDrawCell(col, row, rect, state);
    };

    // The position in this table becomes Index, which serves as ToleranceClass, as a rating and as
    // the choice of band. The values therefore have to stay ascending, and the fixed texts in
    // ChartGetAxisLabel have to be changed along with them.
    static constexpr double tolerances[3] = {5.0, 15.0, 30.0};
    for (int i = 0; i < 3; ++i)
        Evaluations[static_cast<std::size_t>(i)] =
            std::make_unique<EvaluationT>(Chart, tolerances[i], i);
}

SpeedCheckMeasurementT::~SpeedCheckMeasurementT() = default;

// UpdateDisplay draws the ranges and shares it holds even when there are fewer than two groups, so
// results of the previous run would reappear at the start of a new one if they were not emptied
// here.
void SpeedCheckMeasurementT::MeasurementStarted() {
    Shares.clear();
    Ranked.clear();
    for (auto& evaluation : Evaluations)
        evaluation->Areas.clear();
    ResetDisplay();
}

// Groups are built from the first plane alone and applied to all planes, so every plane is judged
// over the same speeds. Range is the copy taken by ResetDisplay, so edits to the settings do not
// alter the grouping of a run in progress. With fewer than two groups the earlier results stay and
// are drawn again.
void SpeedCheckMeasurementT::UpdateDisplay() {
    const SpeedCheckPlanesT planes = source_->GetPlanes();
    GroupStarts.clear();
    GroupWidths.clear();
    if (!planes.empty() && planes.front().Vector != nullptr)
        BuildEvaluationPoints(*planes.front().Vector, Range.wExact, Range.wFast, GroupStarts,
                              GroupWidths);
    if (GroupStarts.size() > 1) {
        for (auto& evaluation : Evaluations)
            evaluation->Evaluate(GroupStarts, GroupWidths, planes);
        RankAreas();
        BuildShares();
    }
    const BalanceQuantityT* unit = source_->GetSpeedUnit();
    for (auto& evaluation : Evaluations)
        evaluation->Draw(unit);
    DrawShares();
    Chart->Refresh();
}

void SpeedCheckMeasurementT::ResetDisplay() {
    StringGrid->SetColCount(5);
    for (int c = 0; c < StringGrid->ColCount(); ++c)
        StringGrid->SetCell(c, 0, "");
    const BalanceQuantityT* unit = source_->GetSpeedUnit();
    StringGrid->SetCell(0, 0, SpeedUnitText(unit));
    Range = source_->GetSpeedRange();
    for (int s = 0; s < Chart->SeriesCount(); ++s)
        Chart->Series(s)->Clear();
    ChartTool_Line->SetActive(false);
    const double factor = SpeedFactor(unit);
    BottomAxis->SetMinMax(Range.fMin * factor, Range.fMax * factor);
    Chart->Refresh();
}

void SpeedCheckMeasurementT::UnitsChanged() {
    BottomAxis->Title().Caption = SpeedUnitText(source_->GetSpeedUnit());
}

void SpeedCheckMeasurementT::RankAreas() {
    const BalanceQuantityT* unit = source_->GetSpeedUnit();
    for (int c = 0; c < StringGrid->ColCount(); ++c)
        StringGrid->SetCell(c, 0, "");
    StringGrid->SetCell(0, 0, SpeedUnitText(unit));

    // Ranked holds copies: rating and sorting them leaves the lists in the evaluations in speed
    // order, as Draw needs them.
    Ranked.clear();
    for (auto& evaluation : Evaluations)
        Ranked.insert(Ranked.end(), evaluation->Areas.begin(), evaluation->Areas.end());
    const double q0 = source_->GetSpeedDeviation() * 0.01;
    for (AreaT& area : Ranked)
        AreaT::Rate(area, q0);
    // std::list::sort is stable: equal ranges keep the 5°, 15°, 30° order.
    Ranked.sort(AreaOrder<AreaT>);

    if (Ranked.empty()) {
        StringGrid->SetCell(1, 0, "-/-");
        ChartTool_Line->SetActive(false);
        return;
    }
    const int n = static_cast<int>(Ranked.size());
    // Column 0 holds the unit, so n ranges need n + 1 columns, but never fewer than five: 3 ranges
    // give 5 columns and 7 give 8.
    StringGrid->SetColCount(n >= 4 ? n + 1 : 5);
    const double factor = SpeedFactor(unit);
    int column = 1;
    for (const AreaT& area : Ranked) {
        const double centre = area.Start + (area.End - area.Start) * 0.5;
        StringGrid->SetCell(column, 0,
                            DoubleToRpm(area.Start * factor) + ".." + DoubleToRpm(centre * factor) +
                                ".." + DoubleToRpm(area.End * factor));
        ++column;
    }
    StringGrid->SetCol(1);
    // Called directly so that the line is placed on the best range whether or not SetCol raises
    // the selection event.
    StringGridSelectCell(1);
    ChartTool_Line->SetActive(true);
}

// Groups without a positive share leave no record, so neighbours in Shares need not adjoin in
// speed; DrawShares finds such gaps by comparing the speeds.
void SpeedCheckMeasurementT::BuildShares() {
    Shares.clear();
    const SpeedCheckPlanesT planes = source_->GetPlanes();
    const std::size_t groups = std::min(GroupStarts.size(), GroupWidths.size());
    for (std::size_t j = 0; j < groups; ++j) {
        double share = -1.0;
        for (const SpeedCheckPlaneT& plane : planes) {
            double g = 0.0;
            if (SpeedCheckShare(plane, GroupStarts[j], GroupWidths[j], g))
                share = g;
        }
        if (share > 0.0) {
            AreaT record;
            record.Start = GroupStarts[j];
            record.End = GroupStarts[j] + GroupWidths[j];
            record.Share = share;
            Shares.push_back(record);
        }
    }
}

void SpeedCheckMeasurementT::DrawShares() {
    const double factor = SpeedFactor(source_->GetSpeedUnit());
    int k = 0;
    bool closed = false;
    for (std::size_t j = 0; j < Shares.size(); ++j) {
        const double a = Shares[j].Start * factor;
        const double b = Shares[j].End * factor;
        if (closed)
            TChartSeries_AddPolarPoint(ShareSeries, k, a, 0.0);
        TChartSeries_AddPolarPoint(ShareSeries, k, a, Shares[j].Share);
        const bool last = j + 1 == Shares.size();
        // A stretch is closed after the last record or before a gap wider than one bin; smaller
        // gaps are bridged. Closing adds the record's end and a drop to zero, so the fill does not
        // run across speeds without data. The next stretch then rises from zero at its own start.
        closed = last || Shares[j + 1].Start - Shares[j].End > Range.wExact;
        if (closed) {
            TChartSeries_AddPolarPoint(ShareSeries, k, b, Shares[j].Share);
            TChartSeries_AddPolarPoint(ShareSeries, k, b, 0.0);
        }
    }
    for (; k < ShareSeries->Count(); ++k)
        ShareSeries->SetYValue(k, 0.0);
}

void SpeedCheckMeasurementT::ChartGetAxisLabel(TChartAxis* axis, UnicodeString& text) const {
    if (axis != Chart->LeftAxis())
        return;
    // The comparison relies on the left axis being formatted with "0" and stepped by 1. Each label
    // belongs to the band whose top lies at that value.
    if (text == "1")
        text = "\r±30°";
    else if (text == "2")
        text = "\r±15°";
    else if (text == "3")
        text = "\r±5°";
    else
        text = "";
}

void SpeedCheckMeasurementT::StringGridSelectCell(int column) {
    const int n = static_cast<int>(Ranked.size());
    // The grid can have more columns than there are ranges, so empty columns are ignored and the
    // line stays where it was. Column c shows element c - 1 of Ranked, an order that RankAreas
    // sets up.
    if (n <= 0 || column < StringGrid->FixedCols() || column > n)
        return;
    auto it = Ranked.begin();
    std::advance(it, column - 1);
    ChartTool_Line->Value =
        (it->Start + (it->End - it->Start) * 0.5) * SpeedFactor(source_->GetSpeedUnit());
}

void SpeedCheckMeasurementT::StringGridDrawCell(int column, int row, const TRect& rect,
                                                TGridDrawState state) {
    TCanvas& canvas = StringGrid->Canvas();
    // The canvas is shared by all cells, so each branch sets both colours anew; otherwise a cell
    // would inherit those of the cell drawn before it. Fixed is tested first and wins over
    // selected or focused.
    canvas.Brush.Style = bsSolid;
    if (state.Contains(gdFixed)) {
        canvas.Brush.Color = StringGrid->FixedColor;
        canvas.Font.Color = StringGrid->Font().Color;
    } else if (state.Contains(gdSelected) || state.Contains(gdFocused)) {
        canvas.Brush.Color = clHighlight;
        canvas.Font.Color = clHighlightText;
    } else {
        canvas.Brush.Color = StringGrid->Color();
        canvas.Font.Color = StringGrid->Font().Color;
    }
    canvas.FillRect(rect);
    const UnicodeString text = StringGrid->GetCell(column, row);
    const int x = rect.Left + (rect.Width() - canvas.TextWidth(text)) / 2;
    const int y = rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2;
    canvas.TextOut(x, y, text);
}

// -------------------------------------------------- SpeedCheckCollectionT

void SpeedCheckCollectionT::Start(const SpeedRangeT& range, int planeCount) {
    range_ = range;
    lo_ = 1e-6 * range.wExact;
    hi_ = range.wExact - lo_;
    speeds_.clear();
    const int planes = std::clamp(planeCount, 0, MaxPlanes);
    for (int i = 0; i < MaxPlanes; ++i) {
        const auto p = static_cast<std::size_t>(i);
        previousRms_[p] = 0.0;
        currentRms_[p] = 0.0;
        if (i < planes) {
            vectorSets_[p] = std::make_unique<VectorSetT>(range.wExact);
            rmsSets_[p] = std::make_unique<RmsSetT>(range.wExact);
        }
    }
}

// Adds to the speeds already held for this cycle; 40 bytes yield two records. The speed is moved
// off the bin edges here, once, so that the vector set and the RMS set receive the same value and
// agree on the bin.
void SpeedCheckCollectionT::AddSpeedRecords(const void* data, std::size_t bytes) {
    if (data == nullptr)
        return;
    const auto* bytesIn = static_cast<const unsigned char*>(data);
    for (std::size_t offset = 0; offset + 16 <= bytes; offset += 16) {
        double f = 0.0;
        // Copied bytewise because the buffer need not be aligned for a double.
        std::memcpy(&f, bytesIn + offset, sizeof f);
        if (range_.wExact > 0.0)
            f = SpeedCheckBinSpeed(f, range_.wExact);
        speeds_.push_back(f);
    }
}

bool SpeedCheckCollectionT::ProcessVibration(bool synchronized,
                                             std::vector<SpeedCheckChannelCycleT>& channels,
                                             int integrations) {
    const std::size_t planes = std::min<std::size_t>(channels.size(), MaxPlanes);
    for (std::size_t i = 0; i < planes; ++i) {
        SpeedCheckChannelCycleT& channel = channels[i];
        if (!synchronized) {
            previousRms_[i] = 0.0;
        } else if (channel.Vectors != nullptr) {
            const std::vector<std::complex<double>>& records = *channel.Vectors;
            for (std::size_t j = 0; j < records.size() && j < speeds_.size(); ++j) {
                const double f = speeds_[j];
                // Besides limiting the sweep, this rejects zero and negative speeds as long as
                // fMin is positive, which keeps omega usable as a divisor below.
                if (f < range_.fMin || f > range_.fMax)
                    continue;
                std::complex<double> v = records[j];
                const double omega = 6.283185307179586 * f;
                // Each integration divides the amplitude by omega; one turns the phase by 90
                // degrees, two by 180.
                if (integrations == 1)
                    v *= std::complex<double>(0.0, 1.0 / omega);
                else if (integrations == 2)
                    v *= -1.0 / (omega * omega);
                v *= channel.VectorSI / Sqrt2;
                if (vectorSets_[i])
                    vectorSets_[i]->Add(f, v.real(), v.imag());
                if (channel.HasLevel) {
                    currentRms_[i] = channel.Level;
                    // The level is combined by root sum of squares with the one kept before: 3
                    // kept and 4 now give 5, before LevelSI is applied. A kept value of 0 leaves
                    // the new level on its own.
                    const double s = std::sqrt(currentRms_[i] * currentRms_[i] +
                                               previousRms_[i] * previousRms_[i]) *
                                     channel.LevelSI;
                    if (rmsSets_[i])
                        rmsSets_[i]->Add(f, s);
                    previousRms_[i] = 0.0;
                }
                if (previousRms_[i] == 0.0)
                    previousRms_[i] = currentRms_[i];
            }
        }
        // Vectors are emptied even in an unsynchronised cycle, and the speeds below likewise.
        // Records left over on either side would shift the pairing by index in the next cycle.
        if (channel.Vectors != nullptr)
            channel.Vectors->clear();
    }
    speeds_.clear();
    // A dropped cycle brought nothing new to show.
    return synchronized && vectorSets_[0] && !vectorSets_[0]->IsEmpty();
}

void SpeedCheckCollectionT::Save(TStringList* lines, int planeCount) const {
    const int planes = std::clamp(planeCount, 0, MaxPlanes);
    for (int i = 0; i < planes; ++i) {
        const auto p = static_cast<std::size_t>(i);
        if (vectorSets_[p])
            vectorSets_[p]->Save(lines, "VectorSet_Ch" + IntToStr(i));
        if (rmsSets_[p])
            rmsSets_[p]->Save(lines, "RmsSet_Ch" + IntToStr(i));
    }
}

// A set created here takes its bin width from range_, which is the range given to Start or, before
// any Start, the default with 0.245 Hz. Existing sets are reused, so pointers to them stay valid.
void SpeedCheckCollectionT::Load(ConfigIOT& config, int planeCount) {
    const int planes = std::clamp(planeCount, 0, MaxPlanes);
    for (int i = 0; i < planes; ++i) {
        const auto p = static_cast<std::size_t>(i);
        if (!vectorSets_[p])
            vectorSets_[p] = std::make_unique<VectorSetT>(range_.wExact);
        vectorSets_[p]->Load(config, "VectorSet_Ch" + IntToStr(i));
        if (!rmsSets_[p])
            rmsSets_[p] = std::make_unique<RmsSetT>(range_.wExact);
        rmsSets_[p]->Load(config, "RmsSet_Ch" + IntToStr(i));
    }
}

// A plane without sets still gets an entry, with null pointers, so the position in the result
// remains the plane number; users test the pointers. The sets stay owned here.
SpeedCheckPlanesT SpeedCheckCollectionT::Planes(int planeCount) const {
    SpeedCheckPlanesT planes;
    const int n = std::clamp(planeCount, 0, MaxPlanes);
    for (int i = 0; i < n; ++i) {
        const auto p = static_cast<std::size_t>(i);
        planes.push_back({vectorSets_[p].get(), rmsSets_[p].get()});
    }
    return planes;
}
