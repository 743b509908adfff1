// What a channel shows: its six curves with the certainty classes, colours,
// axis controls, cursor labels, status text, and its share of the exports.
#include "FennicSpeedChannel.h"

#include "FennicSpeedChannelParts.h"
#include "FennicSpeedForm.h"
#include "FennicSpeedFrameSignal.h"

#include "DataSets.h"
#include "FennicAbscissa.h"
#include "FennicKernels.h"
#include "FrequencyHistory.h"
#include "Filehelper.h"
#include "Formathelper.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "VAZInput.h"
#include "WriteUtf8.h"
#include "Graphics.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <ostream>
#include <sstream>
#include <vector>

namespace {

// Y of an amplitude of 0 in decibels.
constexpr double NoDecibel = -1000000.0;
// More steps than this in one drawing means a broken range; nothing drawn.
constexpr double MaxSteps = 20000000.0;

void Reposition(TControl* control, int left, int top) {
    if (control != nullptr)
        control->SetBounds(left, top, control->Width(), control->Height());
}

} // namespace

std::array<TFastLineSeries*, 6> FennicSpeedChannel::AllSeries() const {
    return {AmpSeries[0],   AmpSeries[1],   AmpSeries[2],
            PhaseSeries[0], PhaseSeries[1], PhaseSeries[2]};
}

void FennicSpeedChannel::InitCurves(TChart* chart) {
    for (std::size_t i = 0; i < OwnedSeries.size(); ++i) {
        OwnedSeries[i] = std::make_unique<TFastLineSeries>(nullptr);
        OwnedSeries[i]->SetParentChart(chart);
    }
    AmpSeries[1] = OwnedSeries[0].get();
    AmpSeries[2] = OwnedSeries[1].get();
    PhaseSeries[1] = OwnedSeries[2].get();
    PhaseSeries[2] = OwnedSeries[3].get();
    for (std::size_t i = 0; i < 6; ++i) {
        TFastLineSeries* series = AllSeries()[i];
        if (series == nullptr)
            continue;
        series->LinePen.Width = 1;
        series->SetSeriesColor(Color);
        series->Stairs = true;
        series->TreatNulls = tnDontPaint;
        series->SetCustomVertAxis(i < 3 ? AmpAxis : PhaseAxis);
        series->OnBeforeDrawValues = [form = Form](TObject* sender) {
            form->SeriesBeforeDrawValues(sender);
        };
        series->OnAfterDrawValues = [form = Form](TObject* sender) {
            form->SeriesAfterDrawValues(sender);
        };
    }
    for (TFastLineSeries* high : {AmpSeries[0], PhaseSeries[0]})
        if (high != nullptr)
            high->LinePen.Width = 2;
    for (std::size_t kind = 0; kind < 2; ++kind) {
        TFastLineSeries* complete = kind == 0 ? AmpSeries[2] : PhaseSeries[2];
        TFastLineSeries* high = kind == 0 ? AmpSeries[0] : PhaseSeries[0];
        complete->TreatNulls = tnIgnore;
        complete->SetSeriesColor(CompleteCurveGrey);
        if (high != nullptr && high->ParentChart() == chart)
            chart->ExchangeSeries(complete, high);
    }
}

void FennicSpeedChannel::SetAxisRange(TChartAxis* axis, AxisConstraintsT* constraints,
                                      AxisParmsT parms) {
    if (axis == nullptr)
        return;
    parms.valid = true;
    if (constraints != nullptr) {
        constraints->bound_minmax(parms);
        parms.set_axis(axis);
    } else if (parms.min < parms.max) {
        axis->SetMinMax(parms.min, parms.max);
    }
}

void FennicSpeedChannel::InitAxes() {
    if (Form == nullptr)
        return;
    SetAxisRange(AmpAxis, Form->AmplitudeAxisConstraints.get(), AxisParmsT(0.0, 10.0));
    SetAxisRange(PhaseAxis, Form->PhaseAxisConstraints.get(), AxisParmsT(-180.0, 180.0));
    PhaseRange = 0;
    if (AmpNavigator == nullptr && AmpAxis != nullptr) {
        AmpNavigator = std::make_unique<AxisNavigatorT>(
            AmpAxis, AmpArrows, UnitLabel, YZoomIn, YZoomOut, Form->AmplitudeAxisConstraints.get(),
            Form->Chart1, &AmpDataRange);
        AmpNavigator->activate_std_events();
    }
    if (PhaseNavigator == nullptr && PhaseAxis != nullptr) {
        PhaseNavigator = std::make_unique<AxisNavigatorT>(
            PhaseAxis, PhaseArrows, nullptr, PZoomIn, PZoomOut, Form->PhaseAxisConstraints.get(),
            Form->Chart1, &PhaseDataRange);
        PhaseNavigator->activate_std_events();
    }
}

// ---- Curves ----

bool FennicSpeedChannel::GetSpeedRange(SpeedRangeT& range, bool forExport) const {
    if (Form == nullptr || Form->FreqAxis == nullptr)
        return false;
    const double g = AxisOrderFactor(Form, Order);
    if (!(g > 0.0))
        return false;
    range.lo = Form->FreqAxis->Minimum() * Form->UnitScale / g;
    range.hi = Form->FreqAxis->Maximum() * Form->UnitScale / g;
    range.step = (forExport ? Form->SpeedResolution : Form->PixelStepHz) / g;
    range.step = std::max(range.step, BinWidth);
    range.xMultiplier = g * Form->UnitFactor;
    range.ampMultiplier = UnitMultiplier * ParameterFactor;
    range.positive = PhaseRange != 0;
    range.continuous = PhaseRange == 2;
    range.method = Form->Method;
    return range.step > 0.0 && std::isfinite(range.lo) && std::isfinite(range.hi) &&
           (range.hi - range.lo) / range.step < MaxSteps;
}

double FennicSpeedChannel::ScaledAmplitude(double amplitude, const SpeedRangeT& range) const {
    const double a = amplitude * range.ampMultiplier;
    if (!IsDecibel)
        return a;
    return a > 0.0 ? 20.0 * std::log10(a) : NoDecibel;
}

void FennicSpeedChannel::PreRollPhase(double x, const SpeedRangeT& range,
                                      double& accumulator) const {
    const double start = DataSet->GetStart(range.method);
    double x0 = x - std::max(0.0, std::ceil((x - start) / range.step)) * range.step;
    for (; x0 < x - range.step / 2; x0 += range.step)
        if (DataSet->SelectRange(x0, range.step, range.method) && range.continuous)
            UnwrapPhase(accumulator, DataSet->GetPhase(range.positive));
}

void FennicSpeedChannel::AddStepPoints(int& p, double x1, double x2, double amplitude, double phase,
                                       double count, double& accumulator) const {
    SpeedRangeT range;
    GetSpeedRange(range, false);
    const double ya = ScaledAmplitude(amplitude, range);
    const double yp = range.continuous ? UnwrapPhase(accumulator, phase) : phase;
    const int cls = Thresholds.Select(count);
    const auto series = AllSeries();
    const bool marking = AmpSeries[1] != nullptr && AmpSeries[1]->Active();
    for (double x : {x1, x2}) {
        const double px = x * range.xMultiplier;
        const bool overwrite = p < AmpSeries[0]->Count();
        for (std::size_t i = 0; i < series.size(); ++i) {
            const double y = i < 3 ? ya : yp;
            if (overwrite) {
                series[i]->SetXValue(p, px);
                series[i]->SetYValue(p, y);
            } else {
                series[i]->AddXY(px, y);
            }
        }
        if (marking && cls >= 0) {
            for (std::size_t kind = 0; kind < 2; ++kind) {
                TFastLineSeries* high = series[kind * 3];
                TFastLineSeries* low = series[kind * 3 + 1];
                high->SetNull(p, cls != 2);
                low->SetNull(p, cls != 1);
            }
        }
        ++p;
    }
}

void FennicSpeedChannel::RedrawCurves() {
    if (AmpSeries[0] == nullptr || AmpSeries[1] == nullptr)
        return;
    SpeedRangeT r;
    if (DataSet == nullptr || !GetSpeedRange(r, false)) {
        ClearSeries();
        return;
    }
    speedsets::DataSetT& data = *DataSet;
    const int m = r.method;
    int p = 0;
    double u = 0.0;
    double lastAmp = 0.0;
    double lastPhase = 0.0;
    bool gap = false;

    double x = std::floor(r.lo / r.step) * r.step;
    if (data.SelectFirstFrom(x, m) && data.SelectLastBefore(x, m)) {
        PreRollPhase(x, r, u);
        data.SelectRange(x - r.step, r.step, m);
        lastAmp = data.GetAmplitude();
        lastPhase = data.GetPhase(r.positive);
    } else {
        data.ClearSelection();
        gap = true;
    }
    AddStepPoints(p, x - r.step, x, data.GetAmplitude(), data.GetPhase(r.positive), data.GetCount(),
                  u);
    double lastPosition = x - r.step;
    for (; x <= r.hi; x += r.step) {
        if (data.SelectRange(x, r.step, m)) {
            lastAmp = data.GetAmplitude();
            lastPhase = data.GetPhase(r.positive);
            AddStepPoints(p, x, x + r.step, lastAmp, lastPhase, data.GetCount(), u);
            lastPosition = x;
            gap = false;
        } else if (!gap) {
            // A gap is drawn once, at the last level, as a segment of class 0.
            AddStepPoints(p, x, x + r.step, lastAmp, lastPhase, 0.0, u);
            lastPosition = x;
            gap = true;
        }
    }
    if (data.SelectFirstFrom(r.hi, m)) {
        AddStepPoints(p, r.hi + r.step, r.hi + r.step, data.GetAmplitude(),
                      data.GetPhase(r.positive), data.GetCount(), u);
    } else {
        data.ClearSelection();
        u = 0.0;
        x = lastPosition + r.step;
        AddStepPoints(p, x, x + r.step, data.GetAmplitude(), data.GetPhase(r.positive),
                      data.GetCount(), u);
        if (x < r.hi)
            AddStepPoints(p, r.hi, r.hi, data.GetAmplitude(), data.GetPhase(r.positive),
                          data.GetCount(), u);
    }
    // Points of earlier drawings stay but move out of sight.
    const double hidden = (r.hi + r.step) * r.xMultiplier;
    for (TFastLineSeries* series : AllSeries()) {
        for (int i = p; i < series->Count(); ++i) {
            series->SetXValue(i, hidden);
            series->SetYValue(i, 0.0);
        }
    }
    if (Form != nullptr && Form->Chart1 != nullptr)
        Form->Chart1->Invalidate();
}

void FennicSpeedChannel::ClearSeries() {
    if (Form == nullptr || Form->FreqAxis == nullptr)
        return;
    const double lo = Form->FreqAxis->Minimum();
    const double hi = Form->FreqAxis->Maximum();
    const auto series = AllSeries();
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (series[i] == nullptr)
            continue;
        series[i]->Clear();
        // Only the low-certainty curves show a zero line.
        const bool null = i % 3 != 1;
        for (double x : {lo, hi}) {
            const int k = series[i]->AddXY(x, 0.0);
            series[i]->SetNull(k, null);
        }
    }
}

void FennicSpeedChannel::ShowCertainty(bool on) {
    CertaintyShown = on;
    for (TFastLineSeries* complete : {AmpSeries[2], PhaseSeries[2]})
        if (complete != nullptr)
            complete->SetSeriesColor(on ? CompleteCurveGrey : Color);
    for (TFastLineSeries* series : {AmpSeries[0], AmpSeries[1], PhaseSeries[0], PhaseSeries[1]})
        if (series != nullptr)
            series->SetActive(on && Shown);
}

void FennicSpeedChannel::ApplyColor() {
    for (TFastLineSeries* series : {AmpSeries[0], AmpSeries[1], PhaseSeries[0], PhaseSeries[1]})
        if (series != nullptr)
            series->SetSeriesColor(Color);
    if (!CertaintyShown)
        for (TFastLineSeries* complete : {AmpSeries[2], PhaseSeries[2]})
            if (complete != nullptr)
                complete->SetSeriesColor(Color);
    for (TChartAxis* axis : {AmpAxis, PhaseAxis}) {
        if (axis == nullptr)
            continue;
        axis->AxisPen.Color = Color;
        axis->Ticks.Color = Color;
        axis->MinorTicks.Color = Color;
        axis->LabelsFont().Color = Color;
    }
    for (TAxisArrowTool* arrows : {AmpArrows, PhaseArrows})
        if (arrows != nullptr)
            arrows->Brush.Color = Color;
    if (UnitLabel != nullptr)
        UnitLabel->Font.Color = Color;
    if (StatusBar != nullptr && Running)
        StatusBar->Font().Color = Color;
    for (int k = 0; k < 3; ++k)
        if (CursorActive(k))
            ActivateCursorLabel(k);
    for (VAzBitmapButton* button : {YZoomIn, YZoomOut, PZoomIn, PZoomOut})
        if (button != nullptr)
            FillGlyphArea(button, 9, 4, Color);
    RepaintStatusBar();
}

void FennicSpeedChannel::PlaceAxisButtons() {
    if (Form == nullptr || Form->Chart1 == nullptr || AmpAxis == nullptr || PhaseAxis == nullptr)
        return;
    TChart* chart = Form->Chart1;
    const double s = PhaseAxis->EndPosition();
    if (s >= 0) {
        for (TFastLineSeries* series : {AmpSeries[0], AmpSeries[1], AmpSeries[2]})
            if (series != nullptr && Shown)
                series->SetActive(s < 100 && (series == AmpSeries[2] || CertaintyShown));
        for (TFastLineSeries* series : {PhaseSeries[0], PhaseSeries[1], PhaseSeries[2]})
            if (series != nullptr && Shown)
                series->SetActive(s > 0 && (series == PhaseSeries[2] || CertaintyShown));
    }
    if (YZoomIn == nullptr)
        return;
    const TRect plot = chart->ChartRect();
    const int left = ButtonColumnLeft();
    const int m = plot.Top;
    const int h = plot.Height();
    const int y = m + static_cast<int>(h * AmpAxis->StartPosition() / 100.0);
    // The splitter between the sections lies across the buttons' column at
    // y: the amplitude zoom-in starts below it.
    const TControl* splitter = Form->Panel_PhaseSplitter;
    Reposition(YZoomIn, left,
               y + (splitter != nullptr && splitter->Visible() ? splitter->Height() : 0));
    if (YZoomOut != nullptr)
        Reposition(YZoomOut, left, m + h - YZoomOut->Height());
    if (PZoomIn != nullptr)
        Reposition(PZoomIn, left, m);
    if (PZoomOut != nullptr)
        Reposition(PZoomOut, left, y - PZoomOut->Height());
    PlaceUnitLabel();
}

int FennicSpeedChannel::ButtonColumnLeft() const {
    const TChart* chart = Form->Chart1;
    const TRect plot = chart->ChartRect();
    // The axes stand off the plot by pixels (percent of the plot only in
    // the chart's default unit).
    const double position = AmpAxis->PositionPercent();
    const int offset = static_cast<int>(
        AmpAxis->PositionUnits() == muPixels ? position : position * plot.Width() / 100.0);
    return Index < 2 ? chart->MarginLeft + offset - YZoomIn->Width() - 4
                     : chart->Width() - chart->MarginRight - offset + 5;
}

void FennicSpeedChannel::PlaceUnitLabel() {
    if (UnitLabel == nullptr || YZoomIn == nullptr || AmpAxis == nullptr || Form == nullptr ||
        Form->Chart1 == nullptr)
        return;
    TChart* chart = Form->Chart1;
    const TRect plot = chart->ChartRect();
    int left = ButtonColumnLeft() - (Index < 2 ? 5 : 1);
    int top = plot.Bottom + 6;
    // Below the plot the box lies below the amplitude axis' lowest label,
    // which reaches below the plot, and clear of the frequency axis' first
    // (left) or last (right) label, which shares its row.
    const int half = (TextMeasurer::Instance().TextHeight(AmpAxis->LabelsFont(), "0") + 1) / 2;
    for (const TAxisLabel& label : AmpAxis->VisibleLabels())
        top = std::max(top, label.Pos + half + 1);
    TChartAxis* freq = chart->BottomAxis();
    const std::vector<TAxisLabel> labels = freq->VisibleLabels();
    const auto [first, last] =
        std::minmax_element(labels.begin(), labels.end(),
                            [](const TAxisLabel& a, const TAxisLabel& b) { return a.Pos < b.Pos; });
    auto halfWidth = [&](const TAxisLabel& label) {
        return TextMeasurer::Instance().TextWidth(freq->LabelsFont(), label.Text) / 2;
    };
    if (first != labels.end()) {
        if (Index < 2)
            left = std::min(left, first->Pos - halfWidth(*first) - UnitLabel->Width() - 1);
        else
            left = std::max(left, last->Pos + halfWidth(*last) + 2);
    }
    left = std::max(0, std::min(left, chart->Width() - UnitLabel->Width()));
    UnitLabel->SetLeft(left);
    UnitLabel->SetTop(top);
}

void FennicSpeedChannel::UpdateAxisNavigation() {
    if (AmpAxis == nullptr || PhaseAxis == nullptr)
        return;
    const int s = static_cast<int>(AmpAxis->StartPosition());
    if (AmpNavigator != nullptr) {
        AmpNavigator->set_enabled(s < 90);
        AmpNavigator->set_zoom_enabled(s < 50);
    }
    if (PhaseNavigator != nullptr) {
        PhaseNavigator->set_enabled(s > 10);
        PhaseNavigator->set_zoom_enabled(s > 50);
    }
    AmpAxis->Grid.Visible = s < 50;
    PhaseAxis->Grid.Visible = s > 50;
    const bool fine = IsTicked(Form != nullptr ? Form->CheckBox_YGridFine : nullptr);
    AmpAxis->MinorGrid.Visible = fine && s <= 50;
    PhaseAxis->MinorGrid.Visible = fine && s > 50;
}

void FennicSpeedChannel::AutoScaleAxis(AxisNavigatorT* navigator, AxisDataRangeT& range,
                                       TFastLineSeries* curve, bool amplitude) {
    if (!HasData() || navigator == nullptr || curve == nullptr)
        return;
    range.set_minmax(1.0, 0.0);
    range.include(curve->YValues());
    if (!range.valid)
        return;
    // Amplitudes start at zero, phases are centred.
    if (amplitude)
        HoldAtZeroWhenPositive(range);
    range.add_margin();
    navigator->auto_scale(&range);
}

void FennicSpeedChannel::AutoScaleAmplitude() {
    AutoScaleAxis(AmpNavigator.get(), AmpDataRange, AmpSeries[0], true);
}

void FennicSpeedChannel::AutoScalePhase() {
    AutoScaleAxis(PhaseNavigator.get(), PhaseDataRange, PhaseSeries[0], false);
}

void FennicSpeedChannel::ApplyUnitText() {
    const UnicodeString unit = Frame != nullptr ? Frame->ComboBox_Unit->Text() : UnicodeString();
    IsDecibel = unit == "dB";
    if (UnitLabel != nullptr)
        UnitLabel->SetText(unit);
    RedrawCurves();
}

void FennicSpeedChannel::ApplyParameter() {
    const int v = Frame != nullptr ? Frame->ValueKind : 5;
    if (OpMode == ModeOrder || OpMode == ModeOrderPrefilter) {
        if (v == 1)
            ParameterFactor = 1.0;
        else if (v == 4)
            ParameterFactor = 2.0;
        else if (v == 5)
            ParameterFactor = std::sqrt(0.5);
    } else {
        ParameterFactor = 1.0;
    }
    if (Form != nullptr && v >= 0 && v < static_cast<int>(Form->ValueKindNames.size()))
        SetStatusText(3, Form->ValueKindNames[static_cast<std::size_t>(v)]);
}

void FennicSpeedChannel::ForceDecibel() {
    VAZInput* input = GetInput24()->GetCurrentInput();
    Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
    if (OpMode != ModeAcoustic || sensor == nullptr ||
        sensor->GetQuantityID() != SoundPressureQuantity)
        return;
    if (GetInput24()->GetActiveTimeIndex() != 0)
        GetInput24()->SetActiveTimeIndex(0);
    if (Frame == nullptr)
        return;
    const int position = Frame->ComboBox_Unit->Items()->IndexOf("dB");
    if (position < 0)
        return;
    Frame->ComboBox_Unit->SetItemIndex(position);
    Frame->UnitChanged();
}

void FennicSpeedChannel::CyclePhaseRange() {
    PhaseRange = PhaseRange == 0 ? 1 : PhaseRange == 1 ? 2 : 0;
    RedrawCurves();
}

void FennicSpeedChannel::UpdateStatusText() {
    if (!HasData()) {
        SetStatusText(8, fennicspeed::T("Keine Daten"));
        return;
    }
    if (Index != 0) {
        SetStatusText(8, "");
        return;
    }
    double s = 0.0;
    double t = 0.0;
    if (Form->History != nullptr && Form->History->Count() > 0) {
        s = Form->History->Speeds.back();
        t = Form->History->Times.back();
        const double rate = Form->FrameRate > 0.0f ? Form->FrameRate : 1.0;
        const double minSpeed = Form->MinSpeedHz > 0.0 ? Form->MinSpeedHz : 1.0;
        if (Form->MeasurementClock - t > std::max(1.1 / rate, 2.0 / minSpeed))
            s = 0.0;
    } else {
        s = 0.0;
    }
    const int decimals = Form->SpeedDecimals;
    const std::size_t unit = Form->UnitIndex == 0 ? 0 : 1;
    SetStatusText(8, FloatToStrF(s * Form->UnitFactor, ffFixed, 6, decimals) + " " +
                         Form->UnitNames[unit]);
}

// ---- Cursor labels ----

void FennicSpeedChannel::ResetCursorLabel(int k) {
    if (k < 0 || k > 2)
        return;
    CursorLabelActive[static_cast<std::size_t>(k)] = false;
    if (k < 2)
        CursorAmplitude[static_cast<std::size_t>(k)] = 0.0;
    TLabel* label = CursorLabels[static_cast<std::size_t>(k)];
    if (label == nullptr)
        return;
    label->SetCaption(fennicspeed::T("K ") + IntToStr(Index + 1) + ": --");
    label->Font().Color = clGray;
}

void FennicSpeedChannel::ActivateCursorLabel(int k) {
    if (k < 0 || k > 2)
        return;
    CursorLabelActive[static_cast<std::size_t>(k)] = true;
    if (TLabel* label = CursorLabels[static_cast<std::size_t>(k)])
        label->Font().Color = Color;
}

void FennicSpeedChannel::UpdateCursorLabel(int k) {
    if (k < 0 || k > 2 || Form == nullptr || (!Running && !HasData()))
        return;
    double amplitude = 0.0;
    double phase = 0.0;
    if (k < 2) {
        const TCursorTool* cursor = k == 0 ? Form->ChartTool_Cursor1 : Form->ChartTool_Cursor2;
        const double x = cursor != nullptr ? cursor->XValue() : 0.0;
        const TFastLineSeries* curve = AmpSeries[0];
        const int count = curve != nullptr ? curve->Count() : 0;
        int i = count;
        for (int j = 0; j < count; ++j) {
            if (curve->XValue(j) > x) {
                i = j;
                break;
            }
        }
        i -= 1;
        if (i >= 1 && i < count - 1) {
            amplitude = curve->YValue(i);
            phase = PhaseSeries[0]->YValue(i);
        }
        CursorAmplitude[static_cast<std::size_t>(k)] = amplitude;
        CursorPhase[static_cast<std::size_t>(k)] = phase;
    } else {
        amplitude = CursorAmplitude[1] - CursorAmplitude[0];
        phase = CursorPhase[1] - CursorPhase[0];
    }
    UnicodeString ampText;
    DoubleToEngineering(amplitude, ampText);
    const int s = PhaseAxis != nullptr ? static_cast<int>(PhaseAxis->EndPosition()) : 0;
    const bool showAmp = s < 90;
    const bool showPhase = s > 10;
    if (!showAmp && !showPhase)
        return;
    const UnicodeString prefix = "K " + IntToStr(Index + 1) + ": ";
    const UnicodeString unit = Frame != nullptr ? Frame->ComboBox_Unit->Text() : UnicodeString();
    const UnicodeString ampPart = ampText + " " + unit;
    const UnicodeString phasePart = IntToStr(static_cast<int>(phase)) + u"°";
    UnicodeString text = prefix;
    if (showAmp && showPhase)
        text += ampPart + "   " + phasePart;
    else if (showAmp)
        text += ampPart;
    else
        text += phasePart;
    if (TLabel* label = CursorLabels[static_cast<std::size_t>(k)])
        label->SetCaption(text);
}

// ---- Exports ----

void FennicSpeedChannel::ExportValues(float* speed, float* count, float* amplitude, float* phase,
                                      int& number, double* exactSpeed) {
    number = 0;
    SpeedRangeT r;
    if (DataSet == nullptr || !GetSpeedRange(r, true))
        return;
    speedsets::DataSetT& data = *DataSet;
    double u = 0.0;
    // Each step from its index: a running sum drifts off the grid.
    const double first = std::ceil(r.lo / r.step);
    if (data.SelectLastBefore(first * r.step, r.method))
        PreRollPhase(first * r.step, r, u);
    for (double m = first; m * r.step <= r.hi; m += 1.0) {
        const double x = m * r.step;
        if (!data.SelectRange(x, r.step, r.method))
            continue;
        const auto k = static_cast<std::size_t>(number);
        if (speed != nullptr)
            speed[k] = static_cast<float>(x * r.xMultiplier);
        if (exactSpeed != nullptr)
            exactSpeed[k] = x * r.xMultiplier;
        if (count != nullptr)
            count[k] = static_cast<float>(data.GetCount());
        if (amplitude != nullptr)
            amplitude[k] = static_cast<float>(ScaledAmplitude(data.GetAmplitude(), r));
        const double ph = data.GetPhase(r.positive);
        const double shown = r.continuous ? UnwrapPhase(u, ph) : ph;
        if (phase != nullptr)
            phase[k] = static_cast<float>(shown);
        ++number;
    }
}

void FennicSpeedChannel::WriteTextBlock(std::ostream& out) {
    if (Form == nullptr)
        return;
    const bool phase = PhaseAxis != nullptr && PhaseAxis->EndPosition() > 0;
    const UnicodeString end = phase ? UnicodeString("\t\n") : UnicodeString("\n");
    const bool hz = Form->UnitIndex == 0;
    auto text = [](const TComboBox* box) { return box != nullptr ? box->Text() : UnicodeString(); };
    const TComboBox* unitBox = Frame != nullptr ? Frame->ComboBox_Unit : nullptr;
    WriteUtf8(out, "\t\t" + GetStatusText(0) + end);
    WriteUtf8(out, text(Form->ComboBox_Trigger) + "\t\t" + GetStatusText(1) + end);
    WriteUtf8(out, "\t\t");
    if (OpMode == ModeOrder || OpMode == ModeOrderPrefilter) {
        WriteUtf8(out, fennicspeed::T("Ordnung") + " ");
        out << Order;
    } else {
        out << "BP " << (Frame != nullptr ? Frame->VrNumEdit_fmin->Value() : 0.0) << ".."
            << (Frame != nullptr ? Frame->VrNumEdit_fmax->Value() : 0.0) << " Hz";
    }
    WriteUtf8(out, end);
    WriteUtf8(out, UnicodeString(hz ? "f" : "n") + "\tU\t" +
                       text(Frame != nullptr ? Frame->ComboBox_Measurand : nullptr) +
                       (phase ? "\tPhase\n" : "\n"));
    WriteUtf8(out, UnicodeString(hz ? "Hz" : "1/min") + "\t\t" + text(unitBox) +
                       (phase ? u"\t°\n" : u"\n"));
    WriteUtf8(out, text(Frame != nullptr ? Frame->ComboBox_Parameter : nullptr) + "\t" + end);

    const double span =
        Form->FreqAxis != nullptr
            ? (Form->FreqAxis->Maximum() - Form->FreqAxis->Minimum()) * Form->UnitScale
            : 0.0;
    const double size = Form->SpeedResolution > 0.0 ? span / Form->SpeedResolution + 2.0 : 0.0;
    if (size >= 2.0 && size < 2.0e7) {
        const auto n = static_cast<std::size_t>(size);
        std::vector<float> count(n), amplitude(n), phases(n);
        std::vector<double> speed(n);
        int number = 0;
        ExportValues(nullptr, count.data(), amplitude.data(), phases.data(), number, speed.data());
        SpeedRangeT r;
        if (number > 0 && GetSpeedRange(r, true)) {
            // The speed column in double with the decimals its step needs,
            // so neighbouring steps high up keep their own values.
            const float* columns[3] = {count.data(), amplitude.data(), phases.data()};
            std::ostringstream numbers;
            numbers.imbue(std::locale::classic());
            VectorsToFile(columns, phase ? 3 : 2, number, numbers);
            const auto last = static_cast<std::size_t>(number - 1);
            const double largest = std::max(std::fabs(speed[0]), std::fabs(speed[last]));
            const int decimals = fennic::AbscissaDecimals(r.step * r.xMultiplier, largest);
            out << fennic::PrependAbscissa(numbers.str(), number, decimals, [&](int k) {
                return speed[static_cast<std::size_t>(k)];
            });
        }
    }
    out << "\n\n";
}
