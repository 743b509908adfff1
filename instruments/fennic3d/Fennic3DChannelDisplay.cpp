// The channel's 2D display: set-up, visibility, colours, axis split and
// scaling, the spectrum series of the shown history entry, the
// half-value-width bands, the peak list, the status bar and the limit check.
#include "Fennic3DChannel.h"

#include "Fennic3DForm.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameChartSettings.h"
#include "Fennic3DFrameCursor.h"
#include "Fennic3DFrameDisplay.h"
#include "Fennic3DWaterfallCursors.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "FennicChannelStatus.h"
#include "FennicDisplay.h"
#include "FennicKernels.h"
#include "FennicSignalFrames.h"
#include "Graphics.h"
#include "PxDataGrid.h"
#include "StdCtrls.h"
#include "Vr.h"
#include "VrExtra.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace {

// 2D cursor i is on; false before the window has its cursor panel.
bool CursorOn(const TForm_Fennic3D* window, int i) {
    if (window == nullptr || window->cursor2DFrame == nullptr)
        return false;
    const CursorDataT* cursor = window->cursor2DFrame->cursor[static_cast<std::size_t>(i)];
    return cursor != nullptr && cursor->active;
}

constexpr int kBandCount = 20;

bool IsChecked(const TCheckBox* box) {
    return box != nullptr && box->Checked();
}

// Fills the area of one colour around (x, y) with color (4-neighbours).
void FloodFill(TBitmap& bitmap, int x, int y, TColor color) {
    const TColor from = bitmap.Pixel(x, y);
    if (from == clNone || from == color)
        return;
    std::deque<std::pair<int, int>> open{{x, y}};
    while (!open.empty()) {
        const auto [px, py] = open.front();
        open.pop_front();
        if (bitmap.Pixel(px, py) != from)
            continue;
        bitmap.SetPixel(px, py, color);
        open.emplace_back(px + 1, py);
        open.emplace_back(px - 1, py);
        open.emplace_back(px, py + 1);
        open.emplace_back(px, py - 1);
    }
}

// The channel as the shared status routines see it.
class StatusHost final : public FennicStatusHostT {
public:
    explicit StatusHost(Fennic3DChannel& channel) : channel_(channel) {}
    InstrumentChannelT* StatusChannel() override { return &channel_; }
    TStatusBar* StatusBarOfChannel() override { return channel_.StatusBar; }
    // The shared routines know the acoustics mode by the FFT analyzer's number.
    int StatusAnalysisMode() const override {
        return channel_.AnalysisMode() == Fennic3DChannel::ModeAcoustics
                   ? kWeightedAcousticsMode
                   : 0;
    }
    void RepaintStatus() override {
        if (channel_.StatusBar != nullptr)
            channel_.StatusBar->Invalidate();
    }

private:
    Fennic3DChannel& channel_;
};

} // namespace

// ---- Set-up ----

void Fennic3DChannel::InitDisplay() {
    TChart* chart = Window != nullptr ? Window->Chart1 : nullptr;
    if (chart != nullptr && LimitSeries == nullptr) {
        LimitSeries = new TFastLineSeries(Window);
        chart->AddSeries(LimitSeries);
    }
    for (TFastLineSeries* series : {SpectrumSeries, PhaseSeries, LimitSeries}) {
        if (series == nullptr)
            continue;
        series->SetSeriesColor(Color);
        series->LinePen.Width = 1;
        series->Stairs = false;
    }
    if (LimitSeries != nullptr) {
        LimitSeries->SetSeriesColor(clRed);
        LimitSeries->LinePen.Width = 2;
        LimitSeries->TreatNulls = tnDontPaint;
    }
    if (SpectrumSeries != nullptr) {
        StylePeakMarks(SpectrumSeries, Color);
        SpectrumSeries->OnBeforeDrawValues = [this](TObject* sender) {
            ArrangePeakMarks(dynamic_cast<TChartSeries*>(sender));
        };
    }
    if (chart != nullptr && Annotation == nullptr) {
        Annotation = new TAnnotationTool(Window);
        Annotation->SetParentChart(chart);
        Annotation->Font.Color = Color;
        Annotation->Color = chart->Color();
    }
    if (SpectrumSeries != nullptr && ValueAxis != nullptr)
        SpectrumSeries->SetCustomVertAxis(ValueAxis);
    if (LimitSeries != nullptr && ValueAxis != nullptr)
        LimitSeries->SetCustomVertAxis(ValueAxis);
    if (PhaseSeries != nullptr && PhaseAxis != nullptr)
        PhaseSeries->SetCustomVertAxis(PhaseAxis);

    AxisConstraintsT* valueRules =
        Window != nullptr ? Window->amplitudeConstraintsLin.get() : nullptr;
    AxisConstraintsT* phaseRules = Window != nullptr ? Window->phaseConstraints.get() : nullptr;
    PhaseRange = 0;
    ValueRange.anchor = 1;
    PhaseDataRange.anchor = 0;
    if (ValueAxis != nullptr) {
        AxisParmsT value(0.0, 10.0);
        if (valueRules != nullptr)
            valueRules->bound_minmax(value);
        value.set_axis(ValueAxis);
        ValueNavigator = std::make_unique<AxisNavigatorT>(ValueAxis, ValueArrows, Annotation,
                                                          ValueZoomIn, ValueZoomOut, valueRules,
                                                          chart, &ValueRange);
        ValueNavigator->activate_std_events();
        ValueNavigator->after_change = [](void* self) {
            auto* channel = static_cast<Fennic3DChannel*>(self);
            // The unit box keeps below the labels of the new scale.
            channel->PlaceUnitBox();
            channel->OnAmplitudeAxisChanged();
        };
        ValueNavigator->after_change_context = this;
    }
    if (PhaseAxis != nullptr) {
        AxisParmsT phase(-180.0, 180.0);
        if (phaseRules != nullptr)
            phaseRules->bound_minmax(phase);
        phase.set_axis(PhaseAxis);
        PhaseNavigator = std::make_unique<AxisNavigatorT>(PhaseAxis, PhaseArrows, nullptr,
                                                          PhaseZoomIn, PhaseZoomOut, phaseRules,
                                                          chart, &PhaseDataRange);
        PhaseNavigator->activate_std_events();
    }
    if (chart != nullptr && Bands.empty()) {
        for (int k = 0; k < kBandCount; ++k) {
            auto* band = new TColorBandTool(Window);
            band->SetParentChart(chart);
            band->SetAxis(chart->BottomAxis());
            band->SetActive(false);
            band->Color = Color;
            band->Transparency = 85;
            band->StartLine.Visible = false;
            band->EndLine.Visible = false;
            Bands.push_back(band);
        }
    }
}

// ---- Visibility and colours ----

void Fennic3DChannel::ShowChannel() {
    if (SignalTab != nullptr)
        SignalTab->SetTabVisible(true);
    if (StatusBar != nullptr)
        StatusBar->SetVisible(true);
    if (ValueAxis != nullptr)
        ValueAxis->SetVisible(true);
    if (PhaseAxis != nullptr)
        PhaseAxis->SetVisible(true);
    if (Annotation != nullptr)
        Annotation->SetActive(true);
    if (ValueNavigator)
        ValueNavigator->set_enabled(true);
    ArrangeZoomButtons();
    ApplyAxisSplit();
    // The cursor labels exist once the window has its 2D cursor panel (the
    // window makes its channel first).
    if (Window != nullptr && Window->cursor2DFrame != nullptr) {
        for (TLabel* label : CursorLabels)
            if (label != nullptr)
                label->SetVisible(true);
        for (int i = 0; i < 2; ++i) {
            if (CursorOn(Window, i))
                EnableCursorLabel(i);
            else
                ClearCursorLabel(i);
        }
    }
    Shown = true;
    if (Window == nullptr)
        return;
    if (TComboBoxWithIndex* trigger = Window->ComboBoxWithIndex_Trigger)
        trigger->SetVisibility(0, GetIndex() + 1, true);
    AddGridColumns();
    DrawLimitLines();
}

void Fennic3DChannel::AddGridColumns() {
    TPxDataGrid* peaks = Window != nullptr ? Window->PxDataGrid_PeakList : nullptr;
    TPxDataGrid* widths = Window != nullptr ? Window->PxDataGrid_HW : nullptr;
    if (GridColumnsAdded || peaks == nullptr || widths == nullptr)
        return;
    const auto index = static_cast<unsigned>(GetIndex());
    const UnicodeString source = SignalFrame != nullptr && SignalFrame->ComboBox_Inputs != nullptr
                                     ? SignalFrame->ComboBox_Inputs->Text()
                                     : UnicodeString();
    const UnicodeString frequencyUnit =
        Window->ComboBox_fUnit != nullptr ? Window->ComboBox_fUnit->Text() : UnicodeString();
    const UnicodeString amplitudeUnit =
        SignalFrame != nullptr ? SignalFrame->GetUnitTextSingleLine() : UnicodeString();
    GridColumnsAdded =
        AddPeakGridColumns(peaks, widths, index, Color, source, frequencyUnit, amplitudeUnit);
}

void Fennic3DChannel::Hide() {
    Shown = false;
    if (SignalTab != nullptr)
        SignalTab->SetTabVisible(false);
    if (StatusBar != nullptr)
        StatusBar->SetVisible(false);
    if (ValueAxis != nullptr)
        ValueAxis->SetVisible(false);
    if (PhaseAxis != nullptr)
        PhaseAxis->SetVisible(false);
    if (Annotation != nullptr)
        Annotation->SetActive(false);
    for (VAzBitmapButton* button : {ValueZoomIn, ValueZoomOut, PhaseZoomIn, PhaseZoomOut})
        if (button != nullptr)
            button->SetVisible(false);
    for (TLabel* label : CursorLabels)
        if (label != nullptr)
            label->SetVisible(false);
    if (ValueNavigator)
        ValueNavigator->set_enabled(false);
    for (TAxisArrowTool* arrows : {ValueArrows, PhaseArrows})
        if (arrows != nullptr)
            arrows->SetActive(false);
    for (TFastLineSeries* series : {SpectrumSeries, PhaseSeries, LimitSeries})
        if (series != nullptr)
            series->Clear();
    if (Window != nullptr) {
        if (TComboBoxWithIndex* trigger = Window->ComboBoxWithIndex_Trigger)
            trigger->SetVisibility(0, GetIndex() + 1, false);
        if (GridColumnsAdded)
            for (TPxDataGrid* grid : {Window->PxDataGrid_PeakList, Window->PxDataGrid_HW})
                if (grid != nullptr)
                    grid->RemoveLastChannel();
    }
    GridColumnsAdded = false;
}

void Fennic3DChannel::ShowRunning() {
    if (StatusBar != nullptr) {
        StatusBar->Font().Color = Color;
        StatusBar->Invalidate();
    }
    for (TFastLineSeries* series : {SpectrumSeries, PhaseSeries})
        if (series != nullptr)
            series->SetSeriesColor(Color);
}

void Fennic3DChannel::ShowIdle() {
    if (StatusBar != nullptr) {
        StatusBar->Font().Color = clGray;
        StatusBar->Invalidate();
    }
}

void Fennic3DChannel::ApplyColor() {
    for (TFastLineSeries* series : {SpectrumSeries, PhaseSeries})
        if (series != nullptr)
            series->SetSeriesColor(Color);
    for (TChartAxis* axis : {ValueAxis, PhaseAxis}) {
        if (axis == nullptr)
            continue;
        axis->AxisPen.Color = Color;
        axis->Grid.Color = Color;
        axis->LabelsFont().Color = Color;
    }
    if (Annotation != nullptr)
        Annotation->Font.Color = Color;
    for (int i = 0; i < 2; ++i)
        if (CursorOn(Window, i))
            EnableCursorLabel(i);
    if (StatusBar != nullptr && Window != nullptr && Window->SwitchedOn)
        StatusBar->Font().Color = Color;
    if (Window != nullptr && Window->chartFrame != nullptr)
        Window->chartFrame->SetChannelColour();
    for (VAzBitmapButton* button : {ValueZoomIn, ValueZoomOut, PhaseZoomIn, PhaseZoomOut})
        if (button != nullptr && button->Glyph.Width() > 9 && button->Glyph.Height() > 4) {
            FloodFill(button->Glyph, 9, 4, Color);
            button->Invalidate();
        }
    for (TColorBandTool* band : Bands)
        if (band != nullptr)
            band->Color = Color;
    if (SpectrumSeries != nullptr) {
        TSeriesMarks* marks = SpectrumSeries->Marks();
        marks->Frame.Color = Color;
        marks->Font.Color = Color;
        for (int i = 0; i < SpectrumSeries->Count(); ++i)
            if (marks->ItemOf(i).FrameColor != clTeeColor)
                marks->Item(i).FrameColor = Color;
    }
    if (Window == nullptr)
        return;
    if (GridColumnsAdded)
        for (TPxDataGrid* grid : {Window->PxDataGrid_PeakList, Window->PxDataGrid_HW})
            if (grid != nullptr)
                grid->SetChannelColor(static_cast<unsigned>(GetIndex()), Color);
    if (Window->triggerMode != 0 && Window->triggerChannel == GetIndex() &&
        Window->RadioButton_analog != nullptr &&
        Window->RadioButton_analog->Checked() && Window->VrPowerMeter_TriggerLevel != nullptr)
        Window->VrPowerMeter_TriggerLevel->FillColor = Color;
    if (Window->Chart1 != nullptr)
        Window->Chart1->Invalidate();
}

// ---- Layout by the split position ----

void Fennic3DChannel::ArrangeZoomButtons() {
    if (ValueAxis == nullptr || PhaseAxis == nullptr || Window == nullptr ||
        Window->Chart1 == nullptr)
        return;
    TChart* chart = Window->Chart1;
    const double end = PhaseAxis->EndPosition();
    if (std::isfinite(end)) {
        const int e = static_cast<int>(std::trunc(end));
        if (SpectrumSeries != nullptr)
            SpectrumSeries->SetActive(e < 100);
        if (PhaseSeries != nullptr)
            PhaseSeries->SetActive(e > 0);
    }
    chart->EnsureLayout();
    const TRect plot = chart->ChartRect();
    const int T = plot.Top;
    const int H = plot.Height();
    const double p = ValueAxis->StartPosition();
    const int y = T + (std::isfinite(p) ? static_cast<int>(std::trunc(H * p * 0.01)) : 0);
    const int L = ValueAxis->PosAxis();
    int left = L;
    if (ValueZoomIn != nullptr) {
        left = L - ValueZoomIn->Width() - 4;
        ValueZoomIn->SetLeft(left);
        ValueZoomIn->SetTop(y);
    }
    PlaceUnitBox();
    if (ValueZoomOut != nullptr) {
        ValueZoomOut->SetLeft(left);
        ValueZoomOut->SetTop(T + H - ValueZoomOut->Height());
    }
    if (PhaseZoomIn != nullptr) {
        PhaseZoomIn->SetLeft(left);
        PhaseZoomIn->SetTop(T);
    }
    if (PhaseZoomOut != nullptr) {
        PhaseZoomOut->SetLeft(left);
        PhaseZoomOut->SetTop(y - PhaseZoomOut->Height());
    }
}

void Fennic3DChannel::PlaceUnitBox() {
    if (Annotation == nullptr || ValueAxis == nullptr || Window == nullptr ||
        Window->Chart1 == nullptr)
        return;
    TChart* chart = Window->Chart1;
    chart->EnsureLayout();
    const int width = ValueZoomIn != nullptr ? ValueZoomIn->Width() : 0;
    int left = ValueAxis->PosAxis() - width - 4 - 15;
    int top = chart->ChartRect().Bottom + 1;
    // The box lies below the value axis' lowest label, which reaches below
    // the plot, and ends before the frequency axis' first label, which
    // shares its row; where a wide box finds no room before that label it
    // goes below the row.
    const int half = (TextMeasurer::Instance().TextHeight(ValueAxis->LabelsFont(), "0") + 1) / 2;
    for (const TAxisLabel& label : ValueAxis->VisibleLabels())
        top = std::max(top, label.Pos + half + 1);
    TChartAxis* freq = chart->BottomAxis();
    const std::vector<TAxisLabel> labels = freq->VisibleLabels();
    const auto first =
        std::min_element(labels.begin(), labels.end(),
                         [](const TAxisLabel& a, const TAxisLabel& b) { return a.Pos < b.Pos; });
    if (first != labels.end()) {
        const int labelLeft =
            first->Pos - TextMeasurer::Instance().TextWidth(freq->LabelsFont(), first->Text) / 2;
        const int beforeLabel = labelLeft - Annotation->Width() - 1;
        if (beforeLabel >= 0)
            left = std::min(left, beforeLabel);
        else
            top = std::max(top, freq->PosLabelsOuter() + 1);
        left = std::max(0, left);
    }
    Annotation->SetLeft(left);
    Annotation->SetTop(top);
}

void Fennic3DChannel::ApplyAxisSplit() {
    if (ValueAxis == nullptr)
        return;
    ::ApplyAxisSplit(ValueAxis->StartPosition(), ValueNavigator.get(), PhaseNavigator.get(),
                     GetIndex() == 0, Window != nullptr && IsChecked(Window->CheckBox_YGridFine));
}

// ---- Scaling ----

bool Fennic3DChannel::ValueAxisLogarithmic() const {
    return ValueNavigator && ValueNavigator->constraints != nullptr &&
           ValueNavigator->constraints->is_log();
}

void Fennic3DChannel::AutoScaleAmplitude() {
    const FFTDataT* entry = GetShownEntry();
    if (entry == nullptr || !entry->data || SpectrumSeries == nullptr || !ValueNavigator)
        return;
    ValueRange.set_minmax(1.0, 0.0);
    ValueRange.include(SpectrumSeries->YValues());
    if (!ValueRange.valid)
        return;
    ValueRange.add_margin();
    const bool marks = Window != nullptr && Window->peakListActive;
    if (marks)
        ValueRange.add_securezone(15);
    if (!ValueAxisLogarithmic()) {
        ValueNavigator->auto_scale(&ValueRange);
        return;
    }
    const int height =
        Window != nullptr && Window->Chart1 != nullptr ? Window->Chart1->Height() : 0;
    AxisPartT part;
    const double z = marks && height > 0 ? 2500.0 / height : 0.0;
    part.hi = std::max(1e-6, 1.0 - z / 100.0);
    AxisDataRangeT copy = ValueRange;
    // The largest value sits at the top of the part; the room for the marks
    // lies above it.
    copy.anchor = 2;
    ValueNavigator->center_data(copy, part);
}

void Fennic3DChannel::AutoScalePhase() {
    const FFTDataT* entry = GetShownEntry();
    if (entry == nullptr || !entry->data || PhaseSeries == nullptr || !PhaseNavigator)
        return;
    PhaseDataRange.set_minmax(1.0, 0.0);
    PhaseDataRange.include(PhaseSeries->YValues());
    if (!PhaseDataRange.valid)
        return;
    PhaseDataRange.add_margin();
    PhaseNavigator->auto_scale(&PhaseDataRange);
}

void Fennic3DChannel::OnAmplitudeAxisChanged() {
    // A zoom or scroll on the 2D amplitude axis reaches the waterfall while
    // the views are coupled, the 2D view is shown and the waterfall does not
    // scale itself.
    if (Window == nullptr || ValueAxis == nullptr || Window->view3D ||
        !IsChecked(Window->CheckBox_Sync3D) || Window->chartFrame == nullptr)
        return;
    if (const TChartSettings_Fyx3D* settings = Window->chartSettingsFrame;
        settings != nullptr && IsChecked(settings->CheckBox_YLockAutoscale))
        return;
    Window->chartFrame->SetAmplitudeRange(ValueAxis->Minimum(), ValueAxis->Maximum());
}

// ---- Spectrum series ----

void Fennic3DChannel::UpdateSpectrumSeries() {
    TChart* chart = Window != nullptr ? Window->Chart1 : nullptr;
    FFTDataT* entry = GetShownEntry();
    if (entry == nullptr || !entry->data || Window == nullptr || Window->frequencyAxis == nullptr) {
        if (chart != nullptr)
            chart->Invalidate();
        return;
    }
    DataSetT<float>& data = *entry->data;
    const double lo = Window->frequencyAxis->Minimum() * Window->unitToHz;
    const double hi = Window->frequencyAxis->Maximum() * Window->unitToHz;
    // The waterfall bins the same entries at its own, usually coarser step;
    // combined at the 2D step, such bins would leave gaps and spikes.
    if (data.BinWidth() != data.Spacing())
        entry->SetBinWidth(data.Spacing());
    data.FillBins(lo, hi);
    const bool searched = SearchPeaks(entry);
    const bool showFrequency = searched && IsChecked(Window->CheckBox_DrawPeak_f);
    const bool showAmplitude = searched && IsChecked(Window->CheckBox_DrawPeak_A);
    const UnicodeString frequencyLabel =
        Window->unitIndex >= 0 && Window->unitIndex < static_cast<int>(Window->unitSymbols.size())
            ? Window->unitSymbols[static_cast<std::size_t>(Window->unitIndex)]
            : UnicodeString();
    // A step of one line while the chart has no pixel width yet.
    double step = Window->displayResolution;
    if (!(step > 0))
        step = data.Spacing();
    double hzToUnit = Window->hzToUnit;
    double scale = AmplitudeScale();
    double phaseState = 0.0;
    const bool wrap = PhaseRange != 0;
    auto fill = DBDisplay ? (PhaseRange == 2 ? &FillSpectrumSeriesDbUnwrapped : &FillSpectrumSeriesDb)
                          : (PhaseRange == 2 ? &FillSpectrumSeriesLinUnwrapped
                                             : &FillSpectrumSeriesLin);
    if (SpectrumSeries != nullptr && PhaseSeries != nullptr)
        fill(lo, hi, step, SpectrumSeries, PhaseSeries, data, wrap, Peaks, showFrequency,
             showAmplitude, frequencyLabel, "A", &hzToUnit, &scale, &phaseState);
    if (chart != nullptr)
        chart->Invalidate();
    ShowBandwidthBands();
}

void Fennic3DChannel::NextPhaseRange() {
    PhaseRange = ::NextPhaseRange(PhaseRange);
    UpdateSpectrumSeries();
}

void Fennic3DChannel::ShowBandwidthBands() {
    if (Window == nullptr || !IsChecked(Window->CheckBox_DrawHW))
        return;
    for (std::size_t k = 0; k < Bands.size(); ++k) {
        TColorBandTool* band = Bands[k];
        if (band == nullptr)
            continue;
        if (k < Peaks.size()) {
            band->StartValue = Peaks[k].lowerEdge * Window->hzToUnit;
            band->EndValue = Peaks[k].upperEdge * Window->hzToUnit;
            band->SetActive(true);
        } else {
            band->SetActive(false);
        }
    }
}

void Fennic3DChannel::HideBandwidthBands() {
    for (TColorBandTool* band : Bands)
        if (band != nullptr)
            band->SetActive(false);
}

void Fennic3DChannel::ArrangePeakMarks(TChartSeries* series) {
    if (series == nullptr || series != SpectrumSeries || Window == nullptr ||
        Window->frequencyAxis == nullptr)
        return;
    ::ArrangePeakMarks(series, Peaks, Window->frequencyAxis->Minimum(),
                       Window->frequencyAxis->Maximum());
}

void Fennic3DChannel::ClearDisplay() {
    for (TFastLineSeries* series : {SpectrumSeries, PhaseSeries}) {
        if (series == nullptr)
            continue;
        series->Clear();
        series->AddXY(0.0, 0.0);
        series->AddXY(100000.0, 0.0);
    }
    if (SpectrumSeries != nullptr) {
        TSeriesMarks* marks = SpectrumSeries->Marks();
        for (int i = 0; i < 2; ++i)
            marks->Item(i).Text = UnicodeString();
        marks->Visible = false;
    }
    Peaks.clear();
    if (Window == nullptr)
        return;
    const auto index = static_cast<unsigned>(GetIndex());
    for (TPxDataGrid* grid : {Window->PxDataGrid_PeakList, Window->PxDataGrid_HW})
        if (grid != nullptr) {
            grid->ClearData(index);
            grid->Invalidate();
        }
}

void Fennic3DChannel::UpdatePeakList() {
    if (Window == nullptr || !Shown)
        return;
    ::UpdatePeakList(Window->PxDataGrid_PeakList, Window->PxDataGrid_HW,
                     static_cast<unsigned>(GetIndex()), Window->peakListMode, Peaks);
}

// ---- Status ----

void Fennic3DChannel::SetAmplitudeMode(int kind) {
    StatusHost host(*this);
    ::SetAmplitudeMode(host, kind, AmplitudeFactor, Analyzer3DDomain);
}

void Fennic3DChannel::UpdateSensorStatus() {
    StatusHost host(*this);
    ::UpdateSensorStatus(host, Analyzer3DDomain);
}

void Fennic3DChannel::UpdateOverload(VAZInput* input) {
    StatusHost host(*this);
    ::UpdateOverload(host, input);
}

void Fennic3DChannel::UpdateUnderload(VAZInput* input) {
    StatusHost host(*this);
    ::UpdateUnderload(host, input);
}

void Fennic3DChannel::UpdateValidity(VAZInput* input) {
    StatusHost host(*this);
    ::UpdateValidity(host, input);
}

// ---- Limit check ----

bool Fennic3DChannel::CheckLimits(std::span<const LimitRowT> rows) {
    const FFTDataT* entry = GetShownEntry();
    if (entry == nullptr || !entry->data)
        return false;
    const auto segments = LimitSegments(rows, DBDisplay, AmplitudeScale());
    if (segments.empty())
        return false;
    return CheckLimitSegments(*entry->data, segments, ValueAxisLogarithmic());
}

bool Fennic3DChannel::CheckLimits() {
    return CheckLimits(LimitTableRows());
}
