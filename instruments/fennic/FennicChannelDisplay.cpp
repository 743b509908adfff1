// The analyzer channel's display: spectrum series, scaling, peaks, cursor
// readouts and export columns.
#include "FennicChannel.h"

#include "FennicForm.h"
#include "FennicKernels.h"
#include "FennicFrameFFT.h"
#include "FennicSignalFrames.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "ColorTabPageControl.h"
#include "Inihelper.h"
#include "PxDataGrid.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "Formathelper.h"
#include "VAZFFTPro.h"
#include "VAZGate.h"

#include <cmath>

using fennic::T;

// ---- Export ----

// Rows for the lines of the visible frequency range, as many as
// CountLinesInRange gives for that range (the caller sizes the arrays so).
void FennicChannel::FillExportColumns(float* abscissa, float* amplitude, float* phase) {
    if (Window == nullptr || Window->Chart1 == nullptr || CurrentResult == nullptr ||
        !CurrentResult->Data || CurrentResult->Data->Spacing() <= 0.0)
        return;
    const DataSetT<float>& data = *CurrentResult->Data;
    const double toHz = Window->GetFrequencyUnitFactor();
    const double lo = Window->Chart1->BottomAxis()->Minimum() * toHz;
    const double hi = Window->Chart1->BottomAxis()->Maximum() * toHz;
    const int count = CountLinesInRange(data, lo, hi);
    if (count <= 0)
        return;
    const double scale =
        UnitFactor * ParameterFactor * CurrentResult->SIMultiplier * Window->EnvelopeFactor;
    ConvertSpectrumLines(data, static_cast<long long>(std::floor(lo / data.Spacing())),
                         static_cast<unsigned>(count), abscissa, amplitude, phase,
                         Window->GetOrderFactor(), scale, DBDisplay);
}

// A flat zero line in place of the spectrum, no peaks, no marks.
void FennicChannel::ClearSpectrum() {
    for (TChartSeries* series : {static_cast<TChartSeries*>(SpectrumSeries),
                                 static_cast<TChartSeries*>(PhaseSeries)}) {
        if (series == nullptr)
            continue;
        series->Clear();
        series->AddXY(0.0, 0.0);
        series->AddXY(100000.0, 0.0);
    }
    if (SpectrumSeries != nullptr) {
        SpectrumSeries->Marks()->Item(0).Text = UnicodeString();
        SpectrumSeries->Marks()->Item(1).Text = UnicodeString();
        SpectrumSeries->Marks()->Visible = false;
    }
    Peaks.clear();
    if (Window != nullptr) {
        const auto index = static_cast<unsigned>(GetIndex());
        for (TPxDataGrid* grid : {Window->PxDataGrid_PeakList, Window->PxDataGrid_HW})
            if (grid != nullptr)
                grid->ClearData(index);
    }
}

// The channel colour on its curves, axes, running status and the readouts of
// active cursors.
void FennicChannel::ApplyColor() {
    if (SpectrumSeries != nullptr)
        SpectrumSeries->SetSeriesColor(Color);
    if (PhaseSeries != nullptr)
        PhaseSeries->SetSeriesColor(Color);
    for (TChartAxis* axis : {ValueAxis, PhaseAxis}) {
        if (axis == nullptr)
            continue;
        axis->AxisPen.Color = Color;
        axis->LabelsFont().Color = Color;
    }
    if (StatusBar != nullptr && Window != nullptr && Window->SwitchedOn)
        StatusBar->Font().Color = Color;
    if (Window != nullptr)
        for (int i = 0; i < 2; ++i)
            if (Window->Cursors[static_cast<std::size_t>(i)].Active)
                ColorCursorLabel(i);
    if (SignalTab != nullptr)
        SignalTab->Invalidate();
}

// ---- Display, peaks, cursors and limit curves: later parts ----

void FennicChannel::ResetResults() {
    ClearDataSets();
    ClearSpectrum();
}
void FennicChannel::ComputeViewArrays(float* /*x*/, float* /*y*/, float* /*phase*/) {}
void FennicChannel::AutoScaleY() {}
void FennicChannel::AutoScalePhase() {}
void FennicChannel::ApplyPhaseSplit() {}
void FennicChannel::ArrangeAnnotations() {}
void FennicChannel::ShowHalfValueBands() {}
void FennicChannel::HideBands() {}
void FennicChannel::ResolveMarkOverlaps(TChartSeries* /*series*/) {}
void FennicChannel::ColorCursorLabel(int index) {
    if (index >= 0 && index < 3 && CursorLabels[index] != nullptr)
        CursorLabels[index]->Font().Color = Color;
}
void FennicChannel::ClearCursorLabel(int index) {
    if (index < 0 || index > 2)
        return;
    CursorValues[index] = 0.0;
    if (TLabel* label = CursorLabels[index]) {
        label->SetCaption(T("K") + IntToStr(GetIndex() + 1) + ": --");
        label->Font().Color = clGray;
    }
}
void FennicChannel::FormatCursorValue(int /*index*/) {}
void FennicChannel::UpdateCursorLabel(int /*index*/) {}
void FennicChannel::ShowStarted() {
    ResetStatus();
}
void FennicChannel::UpdatePeakList() {}
void FennicChannel::CycleDisplayStyle() {
    DisplayStyle = (DisplayStyle + 1) % 3;
}
void FennicChannel::CyclePhaseRange() {
    PhaseRange = (PhaseRange + 1) % 3;
}
void FennicChannel::Redraw() {}
// Per display refresh; the spectrum itself is drawn by UpdateSpectrumSeries.
void FennicChannel::RefreshDisplay() {
    UpdateStatus();
}
void FennicChannel::UpdateSpectrumSeries() {}
void FennicChannel::TransferSpectrum(double /*lo*/, double /*hi*/, double /*step*/,
                                     bool /*labelFrequency*/, bool /*labelAmplitude*/,
                                     const UnicodeString& /*frequencyPrefix*/,
                                     const UnicodeString& /*amplitudePrefix*/,
                                     double /*xscale*/, double /*ampScale*/,
                                     double& /*phaseReference*/) {}
void FennicChannel::SetAnnotationText(const UnicodeString& /*text*/) {}
void FennicChannel::SetPeakListUnitCaption(const UnicodeString& /*text*/) {}
