// Orbit evaluation: a common sine fitted to the X and Y blocks.
#include "OskelOrbitPanels.h"

#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelOrbitChart.h"
#include "OskelSignalFrame.h"

#include "Chart.h"
#include "ExtCtrls.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "VAZEndpoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Results with a larger phase deviation are not shown (18 degrees).
constexpr double kMaxPhaseDeviation = 0.3141592653589793;

// The frequency from the returns of the path to its end point; 0 when the
// block holds no complete return.
double ReturnFrequency(const float* x, const float* y, int n, double T) {
    // The walk runs backwards from the last sample. Distances are compared as squares with r2, the
    // summed squares of both peak values, so the thresholds scale with the signal.
    double ax = 0.0, ay = 0.0;
    for (int i = 0; i < n; ++i) {
        ax = std::max(ax, std::fabs(static_cast<double>(x[i])));
        ay = std::max(ay, std::fabs(static_cast<double>(y[i])));
    }
    const double r2 = ax * ax + ay * ay;
    const double xe = x[n - 1], ye = y[n - 1];
    // The path must move out beyond r2 before coming within 0.1 * r2 counts as a new return, so
    // noise at one threshold is not counted twice. k starts at -1 because the run around the end
    // point itself is no return.
    bool near = true, far = false;
    int a = n - 1, b = n - 1, k = -1;
    double s1 = 0.0, s2 = 0.0;
    for (int i = n - 2; i >= 0; --i) {
        const double dx = x[i] - xe, dy = y[i] - ye;
        const double d2 = dx * dx + dy * dy;
        if (d2 < 0.1 * r2) {
            if (!near) {
                near = true;
                far = false;
                a = i;
            }
            b = i;
        }
        if (!far && d2 > r2) {
            far = true;
            near = false;
            ++k;
            if (k > 0) {
                // A close run is evaluated once the path leaves it, when its middle is known. t is
                // the distance to that middle in samples, and the sums fit t = k * period by least
                // squares.
                const double t = (n - 1) - (a + b) / 2.0;
                s1 += static_cast<double>(k) * k;
                s2 += k * t;
            }
        }
    }
    if (k <= 0 || !(s2 > 0.0))
        return 0.0;
    // s2 / s1 is the fitted period in samples. Returns 100 and 200 samples back give s1 = 1 + 4 =
    // 5 and s2 = 100 + 400 = 500, so T = 0.001 s yields 5 / 0.5 = 10 Hz.
    return s1 / (T * s2);
}

} // namespace

// The result lies above -180 and up to 180. fmod leaves less than one turn, so each loop runs at
// most once: 3.5 pi is 630 degrees, fmod gives 270, and the second loop -90.
double WrapDegrees(double radians) {
    double d = radians * 180.0 / kPi;
    if (!std::isfinite(d))
        return 0.0;
    d = std::fmod(d, 360.0);
    while (d <= -180.0)
        d += 360.0;
    while (d > 180.0)
        d -= 360.0;
    return d;
}

// A negative deviation marks a fit without a usable error estimate; NaN fails both comparisons.
bool OrbitFitValid(const OrbitFitT& fit) {
    return fit.phaseDeviation >= 0.0 && fit.phaseDeviation < kMaxPhaseDeviation;
}

// Fits ax * cos(wt) + bx * sin(wt) to x, and likewise ay and by to y, at one common frequency;
// amplitudes, phases and ellipse axes follow from these four coefficients.
OrbitFitT ComputeOrbitFit(const float* x, const float* y, int n, double T) {
    OrbitFitT r;
    // The residual variance divides by n - 4.
    if (x == nullptr || y == nullptr || n <= 4 || !(T > 0.0) || !std::isfinite(T))
        return r;
    const double f = ReturnFrequency(x, y, n, T);
    const double L = n * T;
    const double w = 2.0 * kPi * f;
    const double Phi = w * L;
    const double nu = f * T;
    // nu is in cycles per sample: from 0.5 on there are at most two samples per period, and 0
    // would make w a zero divisor below.
    if (!(nu > 0.0) || nu >= 0.5 || !std::isfinite(f))
        return r;

    double cx = 0.0, sx = 0.0, cy = 0.0, sy = 0.0, e = 0.0;
    for (int i = 0; i < n; ++i) {
        const double arg = 2.0 * kPi * nu * i;
        const double c = std::cos(arg), s = std::sin(arg);
        const double xi = x[i], yi = y[i];
        cx += xi * c;
        sx += xi * s;
        cy += yi * c;
        sy += yi * s;
        e += xi * xi + yi * yi;
    }
    // The factor T turns the sums into approximate integrals over the block length L.
    cx *= T;
    sx *= T;
    cy *= T;
    sy *= T;
    e *= T;

    // The block need not hold whole periods, so cosine and sine are not orthogonal over it. q
    // carries the correction: Lp / 2 and Lm / 2 are the integrals of the squared cosine and sine,
    // q * s / 2 that of their product. With whole periods q is 0 and ax becomes 2 * cx / L.
    const double s = std::sin(Phi), c = std::cos(Phi);
    const double q = s / w;
    const double D = L * L - q * q;
    if (!(D > 0.0))
        return r;
    const double g = 2.0 / D;
    const double Lp = L + q * c, Lm = L - q * c;
    const double ax = g * (Lm * cx - q * s * sx), bx = g * (Lp * sx - q * s * cx);
    const double ay = g * (Lm * cy - q * s * sy), by = g * (Lp * sy - q * s * cy);

    r.frequency = f;
    r.amplitudeX = std::sqrt(ax * ax + bx * bx);
    r.amplitudeY = std::sqrt(ay * ay + by * by);
    // A * sin(wt + phase) has the cosine part A * sin(phase) = ax and the sine part A * cos(phase)
    // = bx, hence this argument order; ax = 1, bx = 0 gives 90 degrees.
    r.phaseX = ax == 0.0 && bx == 0.0 ? 0.0 : std::atan2(ax, bx);
    r.phaseY = ay == 0.0 && by == 0.0 ? 0.0 : std::atan2(ay, by);
    // Not wrapped here: Evaluate wraps it for the label, GetResults hands it out as it is.
    r.phaseDifference = r.phaseY - r.phaseX;

    const double P = ax * ax + ay * ay, Q = bx * bx + by * by, C = ax * bx + ay * by;
    // The signal energy left after the fitted sines are taken out.
    const double res = e - 0.5 * L * (P + Q) + q * (0.5 * c * (Q - P) - s * C);
    const double sigma2 = 2.0 * res / (n - 4);

    // A circle has no axis direction: when both terms are rounding noise of
    // the float samples, take the direction the exact circle gives (0).
    const double roundoff = 1e-6 * (P + Q);
    // theta shifts the time origin so that the cosine and sine vectors become perpendicular; they
    // are then the semi-axes, and the sine one is not the shorter.
    const double theta = std::fabs(2.0 * C) <= roundoff && std::fabs(Q - P) <= roundoff
                             ? 0.0
                             : 0.5 * std::atan2(2.0 * C, Q - P);
    const double tt = std::tan(theta);
    double psi = std::atan2(ay * tt + by, ax * tt + bx);
    // An axis has no sense of direction, so the angle is folded into half a turn: 135 degrees
    // becomes -45.
    if (psi > kPi / 2)
        psi -= kPi;
    else if (psi <= -kPi / 2)
        psi += kPi;
    r.axisAngle = psi;

    // These are full lengths, twice the semi-axes, and the tests keep rounding from putting a
    // negative value into sqrt. ax = 1, by = 2 and the rest 0 give theta = 0, a minor axis of 2, a
    // major axis of 4 and an angle of 90 degrees.
    const double st = std::sin(theta), ct = std::cos(theta);
    const double m = 2.0 * C * st * ct;
    const double u = Q * st * st + P * ct * ct;
    const double v = Q * ct * ct + P * st * st;
    const double l1 = u > m ? 2.0 * std::sqrt(u - m) : 0.0;
    const double l2 = v + m > 0.0 ? 2.0 * std::sqrt(v + m) : 0.0;
    r.minorAxis = std::min(l1, l2);
    r.majorAxis = std::max(l1, l2);

    // The phase variances of X and Y add up; each falls with the squared amplitude. A channel
    // without amplitude is left out, which avoids a division by zero.
    double acc = 0.0;
    if (ax * ax + bx * bx > 0.0)
        acc += (L - q * std::cos(2.0 * r.phaseX + Phi)) / (ax * ax + bx * bx);
    if (ay * ay + by * by > 0.0)
        acc += (L - q * std::cos(2.0 * r.phaseY + Phi)) / (ay * ay + by * by);
    acc = acc / D * sigma2;
    // Rounding can push the residual of a near perfect fit below zero, which counts as no
    // deviation. An infinite one becomes -1, which OrbitFitValid refuses.
    r.phaseDeviation = acc > 0.0 ? std::sqrt(acc) : 0.0;
    if (!std::isfinite(r.phaseDeviation))
        r.phaseDeviation = -1.0;
    return r;
}

// ---------------------------------------------------------------- panel

namespace {

TLabel* MakeLabel(TWinControl* parent, const char* caption) {
    auto* label = new TLabel(parent);
    label->SetParent(parent);
    label->SetCaption(caption);
    return label;
}

TLabel* MakeResultLabel(TWinControl* parent, const char* caption) {
    TLabel* label = MakeLabel(parent, caption);
    label->Font().Color = clPurple;
    label->Font().Style << fsBold;
    return label;
}

UnicodeString Engineering(double value) {
    UnicodeString text;
    DoubleToEngineering(value, text);
    return text;
}

} // namespace

TFrame_EvalOrbit::TFrame_EvalOrbit(TComponent* AOwner) : OskelOrbitFrame(AOwner) {
    ComboBox_Evaluation = new TComboBox(this);
    ComboBox_Evaluation->SetParent(this);
    ComboBox_Evaluation->SetStyle(csDropDownList);
    ComboBox_Evaluation->OnChange = [this](TObject* s) { ComboBox_EvaluationChange(s); };
    Panel = new TPanel(this);
    Panel->SetParent(this);
    Panel->SetAlign(alBottom);
    Panel->SetVisible(false);
    Label_Frequency = MakeLabel(Panel, "Frequenz");
    Label_FreqResult = MakeResultLabel(Panel, "+100,00 Hz");
    Label_Phase = MakeLabel(Panel, "Phase");
    Label_PhaseResult = MakeResultLabel(Panel, "360,0 \u00b0");
    Label_PhaseTolerance = MakeResultLabel(Panel, "");
    Label_PhaseTolerance->SetVisible(false);
    Label_Angle = MakeLabel(Panel, "Winkel");
    Label_AngleResult = MakeResultLabel(Panel, "360,0 \u00b0");
    CheckBox_ShowEllipse = new TCheckBox(Panel);
    CheckBox_ShowEllipse->SetParent(Panel);
    CheckBox_ShowEllipse->SetCaption("Ellipse zeigen");
    CheckBox_ShowEllipse->OnClick = [this](TObject* s) { CheckBox_ShowEllipseClick(s); };
    CheckBox_KeepEval = new TCheckBox(Panel);
    CheckBox_KeepEval->SetParent(Panel);
    CheckBox_KeepEval->SetCaption("Letztes Ergebnis halten");
}

// The order of the entries is fixed, since other methods test for index 0 (no evaluation) and
// index 1 (phase).
void TFrame_EvalOrbit::Localize() {
    ComboBox_Evaluation->Items()->Clear();
    ComboBox_Evaluation->Items()->Add(oskel::T("Keine Auswertung"));
    ComboBox_Evaluation->Items()->Add(oskel::T("Phasenlage X-Y"));
    ComboBox_Evaluation->SetItemIndex(0);
}

// The ellipse series is created once, on the first call that finds the chart, and then reused.
// Results are reset each time, as they belong to the former channels.
void TFrame_EvalOrbit::SetChannels(OskelChannel* x, OskelChannel* y) {
    OskelOrbitFrame::SetChannels(x, y);
    if (ellipseSeries == nullptr && window != nullptr && window->orbitChartFrame != nullptr &&
        window->orbitChartFrame->Chart1 != nullptr) {
        orbitChart = window->orbitChartFrame;
        ellipseSeries = new TFastLineSeries(orbitChart);
        ellipseSeries->SetName("EllipseSeries");
        orbitChart->Chart1->AddSeries(ellipseSeries);
        ellipseSeries->SetSeriesColor(static_cast<TColor>(0xFF00FF));
        ellipseSeries->LinePen.Width = 3;
        if (orbitChart->yAxis != nullptr)
            ellipseSeries->SetCustomVertAxis(orbitChart->yAxis);
        ellipseSeries->SetActive(false);
    }
    ResetResults();
}

void TFrame_EvalOrbit::ClearEllipse() {
    if (ellipseSeries != nullptr)
        ellipseSeries->Clear();
}

void TFrame_EvalOrbit::ShowEllipse(bool on) {
    if (ellipseSeries != nullptr)
        ellipseSeries->SetActive(on);
}

// fit stays as it is; clearing resultValid keeps DrawEllipse and GetResults from using it.
void TFrame_EvalOrbit::ResetResults() {
    resultValid = false;
    for (TLabel* label : {Label_PhaseResult, Label_FreqResult, Label_AngleResult, Label_PhaseTolerance})
        label->SetCaption("--");
    ClearEllipse();
}

bool TFrame_EvalOrbit::EvaluationChosen() const {
    return ComboBox_Evaluation->ItemIndex() > 0;
}

bool TFrame_EvalOrbit::EllipseWanted() const {
    return EvaluationChosen() && CheckBox_ShowEllipse->Checked();
}

void TFrame_EvalOrbit::EvaluateIfEnabled() {
    if (ComboBox_Evaluation->ItemIndex() == 1 && xChannel != nullptr && !xChannel->evalBuffer.empty())
        Evaluate();
}

void TFrame_EvalOrbit::ComputeOrbitFit() {
    fit = OrbitFitT();
    if (xChannel == nullptr || yChannel == nullptr || window == nullptr)
        return;
    // Both blocks must hold the X channel's evaluation length.
    const int n = xChannel->evalLength;
    if (n <= 0 || xChannel->evalBuffer.size() < static_cast<std::size_t>(n) ||
        yChannel->evalBuffer.size() < static_cast<std::size_t>(n))
        return;
    // The leading :: picks the free function, which the member of the same name hides.
    // Milliseconds become seconds, so the frequency comes out in hertz.
    fit = ::ComputeOrbitFit(xChannel->evalBuffer.data(), yChannel->evalBuffer.data(), n,
                            window->sampleIntervalMs * 0.001);
}

void TFrame_EvalOrbit::Evaluate() {
    // A held result keeps its numbers too, so that the export and the
    // ellipse still describe what the labels show.
    const OrbitFitT previous = fit;
    ComputeOrbitFit();
    if (OrbitFitValid(fit)) {
        Label_FreqResult->SetCaption(Engineering(fit.frequency) + " Hz");
        Label_PhaseResult->SetCaption(Engineering(WrapDegrees(fit.phaseDifference)) + "\u00b0");
        Label_AngleResult->SetCaption(Engineering(WrapDegrees(fit.axisAngle)) + "\u00b0");
        // Must be set before DrawEllipse, which returns at once without a valid result.
        resultValid = true;
        DrawEllipse();
    } else if (!CheckBox_KeepEval->Checked()) {
        Label_FreqResult->SetCaption(oskel::T("Kein Ergebnis"));
        Label_PhaseResult->SetCaption("");
        Label_PhaseTolerance->SetCaption("");
        Label_AngleResult->SetCaption("");
        resultValid = false;
    } else {
        fit = previous;
    }
    ShowEllipse(resultValid && CheckBox_ShowEllipse->Checked());
}

// Factor from sample values to displayed units, taken from the X channel for both axes: a
// multiplier of 0.01 and a unit factor of 1000 give 10.
double TFrame_EvalOrbit::Scale() const {
    if (xChannel == nullptr)
        return 1.0;
    double k = xChannel->streamEndpoint != nullptr ? xChannel->streamEndpoint->GetSIMultiplier() : 1.0;
    if (xChannel->signalFrame != nullptr)
        k *= xChannel->signalFrame->UnitFactor();
    return k;
}

void TFrame_EvalOrbit::DrawEllipse() {
    if (!resultValid || !CheckBox_ShowEllipse->Checked() || !OrbitFitValid(fit))
        return;
    if (ellipseSeries == nullptr)
        return;
    const double k = Scale();
    // A series that already has the full number of points is overwritten; otherwise it is rebuilt
    // from empty.
    const bool inPlace = ellipseSeries->Count() == kEllipsePoints;
    if (!inPlace)
        ellipseSeries->Clear();
    for (int i = 0; i < kEllipsePoints; ++i) {
        // Dividing by one less than the point count puts the last point on the first, which closes
        // the curve.
        const double t = i * 2.0 * kPi / (kEllipsePoints - 1);
        const double x = k * fit.amplitudeX * std::sin(t + fit.phaseX);
        const double y = k * fit.amplitudeY * std::sin(t + fit.phaseY);
        if (inPlace) {
            ellipseSeries->SetXValue(i, x);
            ellipseSeries->SetYValue(i, y);
        } else {
            ellipseSeries->AddXY(x, y, "", clTeeColor);
        }
    }
    if (orbitChart != nullptr && orbitChart->Chart1 != nullptr)
        orbitChart->Chart1->Invalidate();
}

// A wrong count or a null array returns -100 and writes nothing. Without a valid result the array
// is filled with zeros and the return value is still 0. Angles are in radians, axis lengths and
// amplitudes in displayed units.
int TFrame_EvalOrbit::GetResults(double* results, int count) const {
    if (count != kResultCount || results == nullptr)
        return -100;
    std::fill(results, results + kResultCount, 0.0);
    if (!resultValid)
        return 0;
    const double k = Scale();
    const double values[kResultCount] = {0.0,
                                         window != nullptr ? window->posttriggerTime : 0.0,
                                         fit.frequency,
                                         fit.phaseDifference,
                                         fit.phaseDeviation,
                                         fit.axisAngle,
                                         k * fit.amplitudeX,
                                         k * fit.amplitudeY,
                                         fit.phaseX,
                                         fit.phaseY,
                                         k * fit.majorAxis,
                                         k * fit.minorAxis};
    std::copy(values, values + kResultCount, results);
    return 0;
}

void TFrame_EvalOrbit::PrintResults(TCanvas& canvas, int x, int y) const {
    if (!EvaluationChosen())
        return;
    const UnicodeString gap = "     ";
    canvas.Font.Color = Label_FreqResult->Font().Color;
    canvas.TextOut(x, y,
                   Label_Frequency->Caption() + ": " + Label_FreqResult->Caption() + gap +
                       Label_Phase->Caption() + ": " + Label_PhaseResult->Caption() + gap +
                       Label_Angle->Caption() + ": " + Label_AngleResult->Caption());
}

void TFrame_EvalOrbit::ApplyResultColor() {
    if (yChannel == nullptr)
        return;
    for (TLabel* label : {Label_FreqResult, Label_PhaseResult, Label_AngleResult, Label_PhaseTolerance})
        label->Font().Color = yChannel->colour;
}

void TFrame_EvalOrbit::ComboBox_EvaluationChange(TObject* /*Sender*/) {
    Panel->SetVisible(ComboBox_Evaluation->ItemIndex() != 0);
    ShowEllipse(EllipseWanted());
    if (ComboBox_Evaluation->ItemIndex() == 0)
        ResetResults();
}

// Ticking the box draws from the stored fit, so the ellipse appears without waiting for a new
// block.
void TFrame_EvalOrbit::CheckBox_ShowEllipseClick(TObject* /*Sender*/) {
    ShowEllipse(EllipseWanted());
    if (EllipseWanted())
        DrawEllipse();
    else
        ClearEllipse();
}

void TFrame_EvalOrbit::GetConfiguration(TStringList* list) const {
    if (list == nullptr)
        return;
    list->Add("xyEvalType=" + IntToStr(ComboBox_Evaluation->ItemIndex()));
    list->Add("xyShowEllipse=" + IntToStr(CheckBox_ShowEllipse->Checked() ? 1 : 0));
    list->Add("xyHoldResult=" + IntToStr(CheckBox_KeepEval->Checked() ? 1 : 0));
}

// The evaluation type comes first because EllipseWanted depends on it, and an index outside the
// list keeps the current choice. The handlers are called directly so that panel and ellipse follow
// even when a value did not change.
void TFrame_EvalOrbit::SetConfiguration(ConfigIOT& config) {
    const int type = config.Read("xyEvalType", ComboBox_Evaluation->ItemIndex());
    if (type >= 0 && type < ComboBox_Evaluation->Items()->Count())
        ComboBox_Evaluation->SetItemIndex(type);
    ComboBox_EvaluationChange(ComboBox_Evaluation);
    CheckBox_ShowEllipse->SetChecked(config.Read("xyShowEllipse", CheckBox_ShowEllipse->Checked()));
    CheckBox_ShowEllipseClick(CheckBox_ShowEllipse);
    CheckBox_KeepEval->SetChecked(config.Read("xyHoldResult", CheckBox_KeepEval->Checked()));
}
