// The window's FFT settings (time window, evaluation window, overlap,
// analysed range, spectra kept) turned into the channel's FFT parameters and
// the process data of the page "FFT"; the display defaults, the 2D/3D view
// switch, the visible settings pages and the mode-dependent restrictions.
//
// The waterfall, chart settings, cursor and bearing frames come with the next
// stage: their pointers are null and every step that needs them is skipped.
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "FennicFrameBearing.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameChartSettings.h"
#include "Fennic3DFrameCursor.h"

#include "FennicSettingsPieces.h"
#include "Numinputhelper.h"
#include "SysUtils.h"
#include "VAZDecimCascade.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

using fennic3d::T;

namespace {

// Stored lines (lines x spectra) the spectrum history may hold: 100 %.
constexpr double kHistoryLineBudget = 4194304.0;

constexpr double kTimeWindows[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100};
constexpr int kDefaultTimeWindow = 3;

// The time-window entry: the digits lined up in the list's font (a digit is
// as wide as two blanks), e.g. ">     0,1 s" and "> 100    s".
UnicodeString TimeWindowText(double seconds) {
    const bool fraction = seconds < 1.0;
    const UnicodeString whole = IntToStr(static_cast<int>(seconds));
    const int pad = 1 + 2 * (3 - static_cast<int>(whole.Length()));
    UnicodeString text = ">" + UnicodeString(std::string(static_cast<std::size_t>(pad), ' ').c_str()) + whole;
    if (fraction)
        text += "," + IntToStr(static_cast<int>(std::lround(seconds * 10.0))) + " s";
    else
        text += "    s";
    return text;
}

// The process-data labels of the FFT page (tag 1): grey while the settings
// are refused, else window text on the button face.
void GreyProcessData(TWinControl* page, bool grey) {
    for (int i = 0; i < page->ControlCount(); ++i) {
        auto* label = dynamic_cast<TLabel*>(page->Controls(i));
        if (!label || label->Tag != 1)
            continue;
        if (grey) {
            label->Font().Color = clGray;
        } else {
            label->Font().Color = clWindowText;
            label->SetColor(clBtnFace);
        }
    }
}

void SelectFirst(TComboBox* box, int index) {
    if (index >= 0 && index < box->Items()->Count())
        box->SetItemIndex(index);
}

} // namespace

// ---------------------------------------------------------------- FFT settings

void TForm_Fennic3D::UpdateFFTSettings() {
    TTabSheet* page = TabSheet_ExtendedFFT;
    if (!fftSettingsValid) {
        ComboBox_TimeWindow->SetColor(clWindow);
        VrNumEdit_NumFFTs->SetColor(clWindow);
        Image_TimeWindowDir->SetImageIndex(-1);
        Image_fmaxDir->SetImageIndex(-1);
        Image_NumFFTsDir->SetImageIndex(-1);
        GreyProcessData(page, false);
        fftSettingsValid = true;
    }

    spectraKept = static_cast<int>(std::trunc(VrNumEdit_NumFFTs->Value()));
    double fs = inputSampleRate;
    double half = fs * 0.5;
    // Envelope mode: the upper envelope edge decimates first. It is the
    // bearing frame's; until that frame exists, the band the channel's
    // envelope chain uses.
    if (mode == 1 && (bearingFrame || Channel())) {
        const double edge = bearingFrame ? bearingFrame->GetEnvelopeMax() // B
                                         : Channel()->EnvelopeHigh;
        if (edge < half) {
            fs /= TVRTPFIRd::GetDownFactor(fs, edge);
            half = fs * 0.5;
        }
    }
    if (analysedMax < half)
        fs /= TVRTPFIRd::GetDownFactor(fs, analysedMax);

    const int item = ComboBox_TimeWindow->ItemIndex();
    const double requested =
        item >= 0 && item < static_cast<int>(timeWindows.size()) ? timeWindows[item] : 0.0;
    const int lines = LinesForBlock(requested * fs);

    auto refuse = [this, page] {
        ComboBox_TimeWindow->SetColor(clYellow);
        GreyProcessData(page, true);
        if (SwitchedOn)
            SwitchOff();
        fftSettingsValid = false;
        UpdateStartAllowed();
    };
    if (lines < 2) {
        Image_TimeWindowDir->SetImageIndex(0);
        Image_fmaxDir->SetImageIndex(0);
        refuse();
        settingsframe::MarkTooFewLines(Label_NumLines, Label_NumLinesValue);
        return;
    }

    const double load = MemoryLoadPercent(lines, spectraKept, kHistoryLineBudget);
    Label_MemLoadValue->SetCaption(settingsframe::PercentText(load));
    if (load > 100.0) {
        if (spectraKept > 1) {
            VrNumEdit_NumFFTs->SetColor(clYellow);
            Image_NumFFTsDir->SetImageIndex(1);
        }
        Image_TimeWindowDir->SetImageIndex(1);
        Image_fmaxDir->SetImageIndex(1);
        refuse();
        settingsframe::MarkMemory(Label_MemLoad, Label_MemLoadValue, Label_MemLoadUnit);
        return;
    }

    linesInternal = lines;
    effectiveSampleRate = fs;
    blockTime = 2.0 * lines / fs;
    VrNumEdit_Posttrigger->SetValue(blockTime - pretriggerTime);
    hopTime = (1.0 - overlap) * blockTime;
    measuringDuration = spectraKept * hopTime;
    lineSpacing = 1.0 / blockTime;

    settingsframe::ShowScaled(Label_fresValue, Label_fresUnit, lineSpacing, "Hz", "mHz");
    Label_NumLinesValue->SetCaption(IntToStr(linesInternal));
    Label_fsampValue->SetCaption(settingsframe::Whole(fs));
    Label_fmaxFFTValue->SetCaption(settingsframe::Whole(fs * 0.5));
    Label_fmaxFFTViewValue->SetCaption(
        settingsframe::Whole(VrNumEdit_fAnalyzedMax->Value() * unitToHz));
    spectraPerSecond = lineSpacing / (1.0 - overlap);
    Label_FFTpsValue->SetCaption(spectraPerSecond < 1.0 ? UnicodeString("< 1")
                                                        : settingsframe::Fixed(spectraPerSecond, 1));
    settingsframe::ShowScaled(Label_OverallTimeValue, Label_OverallTimeUnit, measuringDuration, "s",
                              "ms");

    UpdateVisibleLines();
    UpdateStartAllowed();
}

void TForm_Fennic3D::UpdateDisplayResolution() {
    const int width = Chart1->ChartWidth();
    if (width <= 0)
        return;
    const double span = std::fabs(frequencyAxis->Maximum() - frequencyAxis->Minimum());
    displayResolution = std::max(span / width * unitToHz, lineSpacing);
    UpdateVisibleLines();
}

void TForm_Fennic3D::UpdateVisibleLines() {
    if (!(lineSpacing > 0.0)) {
        Label_NumVisibleLinesValue->SetCaption("--");
        return;
    }
    const double lines = std::floor(
        (frequencyAxis->Maximum() - frequencyAxis->Minimum()) * unitToHz / lineSpacing + 0.5);
    Label_NumVisibleLinesValue->SetCaption(settingsframe::Whole(lines));
}

// ---------------------------------------------------------------- analysed range

void TForm_Fennic3D::ApplyFrequencyRange() {
    // The range takes the edits; refused values are put back into them.
    rangeInput->ChangeLoHi(VrNumEdit_fAnalyzedMin->Value(), VrNumEdit_fAnalyzedMax->Value());
    rangeInput->FillValues();
    analysedMax = VrNumEdit_fAnalyzedMax->Value() * unitToHz;
    analysedMin = VrNumEdit_fAnalyzedMin->Value() * unitToHz;
    UpdateFFTSettings();
    // The cursor frames' synchronisation across the views comes with
    // those frames.
    FitFrequencyAxis();
    if (chartFrame) // W
        chartFrame->ApplyAnalysedRange();
    if (SwitchedOn)
        SwitchOn();
    else
        ResetViews();
}

void TForm_Fennic3D::ResetFrequencyLimit() {
    rangeInput->ChangeHiMax(frequencyLimit * hzToUnit);
    rangeInput->FillValues();
}

void TForm_Fennic3D::ApplyFrequencyLimit() {
    rangeInput->ChangeHiMax(frequencyLimit * hzToUnit);
    rangeInput->FillValues();
    if (bearingFrame) // B
        bearingFrame->SetEnvelopeMax(frequencyLimit);
    analysedMax = VrNumEdit_fAnalyzedMax->Value() * unitToHz;
    frequencyConstraints->set_max_range(frequencyLimit);
    if (chartFrame) // W
        chartFrame->SetFrequencyConstraints(*frequencyConstraints);
    FitFrequencyAxis();
    if (chartFrame) // W
        chartFrame->ApplyAnalysedRange();
}

void TForm_Fennic3D::FitFrequencyAxis() {
    const double lo = analysedMin * hzToUnit;
    const double hi = analysedMax * hzToUnit;
    frequencyConstraints->set_minmax(lo, hi);
    const double min = frequencyAxis->Minimum();
    const double max = frequencyAxis->Maximum();
    const bool minInside = min >= lo && min <= hi;
    const bool maxInside = max >= lo && max <= hi;
    if (minInside && maxInside)
        frequencyNavigator->update_visibility();
    else if (maxInside)
        frequencyNavigator->auto_scale(lo, max);
    else if (minInside)
        frequencyNavigator->auto_scale(min, hi);
    else
        frequencyNavigator->auto_scale(lo, hi);
}

void TForm_Fennic3D::SetFrequencyWindow(double min, double max) {
    frequencyNavigator->auto_scale(min, max);
    UpdateDisplayResolution();
    RedrawViews();
}

void TForm_Fennic3D::SetAmplitudeWindow(double min, double max) {
    if (Fennic3DChannel* channel = Channel(); channel && channel->ValueNavigator)
        channel->ValueNavigator->auto_scale(min, max);
}

void TForm_Fennic3D::AutoScaleAmplitudeAxis() {
    Fennic3DChannel* channel = Channel();
    if (!channel || !channel->ValueAxis)
        return;
    const bool amplitude = channel->ValueAxis->StartPosition() < 50.0;
    TChartSeries* series = amplitude ? static_cast<TChartSeries*>(channel->SpectrumSeries)
                                     : static_cast<TChartSeries*>(channel->PhaseSeries);
    AxisNavigatorT* navigator =
        amplitude ? channel->ValueNavigator.get() : channel->PhaseNavigator.get();
    if (!series || !navigator)
        return;
    AxisDataRangeT range;
    // Before the first spectrum the series shows the history's start values:
    // no data, which would scale the axis to their tiny span.
    if (channel->HasLastEntry())
        range.include(series->YValues());
    const AxisConstraintsT* rules = navigator->constraints;
    const bool log = amplitude && rules &&
                     (rules->grid_type == grid_log_decades || rules->grid_type == grid_log);
    if (log) {
        range.anchor = 2;
        if (!range.valid || (range.min == 0.0 && range.max == 0.0))
            range.set_minmax(0.1, 100.0);
    }
    if (!range.valid)
        return;
    if (!log)
        range.include_zero();
    if (amplitude) {
        const int height = Chart1->ChartHeight();
        const double margin = peakListActive && height > 0 ? 2500.0 / height : 0.0;
        navigator->auto_scale(&range, AxisPartT{0.0, std::max(1.0 - margin / 100.0, 1e-6)});
    } else {
        navigator->auto_scale(&range);
    }
}

// ---------------------------------------------------------------- views and pages

void TForm_Fennic3D::Show3D() {
    view3D = true;
    Chart1->SetVisible(false);
    if (chartFrame) {
        chartFrame->SetVisible(true);
        // Hidden, it was not drawn: it shows the history as it is now.
        if (resized2D)
            chartFrame->ChartResize(chartFrame->Chart);
        else if (Fennic3DChannel* channel = Channel(); channel && channel->Initialised)
            chartFrame->Redraw();
    }
    Button_3D->SetCaption("2D");
    if (chartSettingsFrame)
        chartSettingsFrame->SetVisible(true);
    ShowDisplayControls2D(false);
    TabSheet_View3D->SetTabVisible(true);
    if (cursor2DFrame)
        cursor2DFrame->SetVisible(false);
    if (cursor3DFrame)
        cursor3DFrame->SetVisible(true);
    TTabSheet* active = PageControl_Settings->ActivePage();
    if (active == TabSheet_Peak || active == TabSheet_Markers || active == TabSheet_Limits)
        PageControl_Settings->SetActivePage(TabSheet_Display);
    UpdatePageVisibility();
}

void TForm_Fennic3D::Show2D() {
    view3D = false;
    if (chartFrame)
        chartFrame->SetVisible(false);
    Chart1->SetVisible(true);
    if (resized3D)
        UpdateDisplayResolution();
    Button_3D->SetCaption("3D");
    if (chartSettingsFrame)
        chartSettingsFrame->SetVisible(false);
    ShowDisplayControls2D(true);
    if (PageControl_Settings->ActivePage() == TabSheet_View3D)
        PageControl_Settings->SetActivePage(TabSheet_Display);
    if (cursor3DFrame)
        cursor3DFrame->SetVisible(false);
    if (cursor2DFrame)
        cursor2DFrame->SetVisible(true);
    UpdatePageVisibility();
}

void TForm_Fennic3D::ShowDisplayControls2D(bool show) {
    for (int i = 0; i < TabSheet_Display->ControlCount(); ++i)
        if (TControl* c = TabSheet_Display->Controls(i); c != chartSettingsFrame)
            c->SetVisible(show);
}

void TForm_Fennic3D::UpdatePageVisibility() {
    const bool level = featureLevel != 0;
    const bool view2D = !view3D;
    TabSheet_BearingDiagnostics->SetTabVisible(mode == 1);
    TabSheet_ExtendedFFT->SetTabVisible(true);
    TabSheet_Trigger->SetTabVisible(mode != 0 || level);
    TabSheet_Peak->SetTabVisible(view2D && (mode != 0 || level));
    TabSheet_Markers->SetTabVisible(view2D && (mode == 2 || (mode == 0 && level)));
    TabSheet_View3D->SetTabVisible(view3D);
    // Type 440 has no limit curves: its limits page stays hidden.
    TabSheet_Limits->SetTabVisible(view2D && featureLevel != 1);
}

// The waterfall takes the 2D view's amplitude settings and range (and its
// frequency range); the guard keeps its hand-over back from re-entering.
void TForm_Fennic3D::SyncSettingsTo3D(bool withFrequency) {
    if (syncGuard)
        return;
    syncGuard = true;
    if (chartSettingsFrame) {
        chartSettingsFrame->CheckBox_YLockAutoscale->SetChecked(CheckBox_YLockAutoscale->Checked());
        chartSettingsFrame->CheckBox_YGridFine->SetChecked(CheckBox_YGridFine->Checked());
        chartSettingsFrame->CheckBox_yLogAxis->SetChecked(CheckBox_yLogAxis->Checked());
    }
    if (chartFrame) {
        if (Fennic3DChannel* channel = Channel(); channel && channel->ValueAxis)
            chartFrame->SetAmplitudeRange(channel->ValueAxis->Minimum(),
                                          channel->ValueAxis->Maximum());
        if (withFrequency)
            chartFrame->ShowFrequencyRange(frequencyAxis->Minimum(), frequencyAxis->Maximum());
    }
    syncGuard = false;
}

void TForm_Fennic3D::SetSync3D(bool on) {
    if (cursor2DFrame)
        cursor2DFrame->SetSync(on);
    CheckBox_Sync3D->SetChecked(on);
    if (on)
        SyncSettingsTo3D(true);
}

// The 3D panel's cursors follow the 2D ones; the waterfall hands its
// amplitude settings and window to the 2D chart when switched on.
void TForm_Fennic3D::SetSync2D(bool on) {
    if (cursor3DFrame)
        cursor3DFrame->SetSync(on);
    if (chartSettingsFrame) {
        chartSettingsFrame->CheckBox_Sync2D->SetChecked(on);
        if (on)
            chartSettingsFrame->SyncSettingsTo2D(true);
    }
}

// ---------------------------------------------------------------- restrictions

void TForm_Fennic3D::FixFrequencyUnitToHz() {
    ComboBox_fUnit->SetItemIndexOf(0);
    ComboBox_fUnit->SetEnabled(false);
}

void TForm_Fennic3D::FixAmplitudeOnly() {
    SelectFirst(ComboBox_PhaseSize, 0);
    ComboBox_PhaseSize->SetEnabled(false);
}

void TForm_Fennic3D::UpdateOverlapEnabled() {
    const bool enabled = triggerMode == 0 && !MainInstrument;
    Label_Overlapping->SetEnabled(enabled);
    VrNumEdit_Overlapping->SetEnabled(enabled);
    Label_OverlappingPercent->SetEnabled(enabled);
    if (!enabled)
        VrNumEdit_Overlapping->SetValue(0);
}

// ---------------------------------------------------------------- construction

void TForm_Fennic3D::InitFrequencyRange() {
    inputSampleRate = 1.0;
    frequencyLimit = 40000.0;
    if (ComboBox_fUnit->ListCount() == 0) {
        ComboBox_fUnit->AppendList();
        ComboBox_fUnit->AppendItem("Hz", 0);
        ComboBox_fUnit->AppendItem("1/min", 1);
        ComboBox_fUnit->ActivateList(0);
    }
    ComboBox_fUnit->SetItemIndexOf(0);
    unitIndex = 0;
    unitToHz = 1.0;
    hzToUnit = 1.0;
    unitDecimals = 3;
    unitNames = {"Hz", "1/min"};
    unitSymbols = {"f", "n"};
    quantityNames = {T("Frequenz"), T("Drehzahl")};
    analysedMin = 10.0;
    analysedMax = 1000.0;
    VrNumEdit_fAnalyzedMin->SetDecimals(unitDecimals);
    VrNumEdit_fAnalyzedMax->SetDecimals(unitDecimals);
    VrNumEdit_fAnalyzedMin->SetupValues(999.0, 10.0, 0.1);
    VrNumEdit_fAnalyzedMax->SetupValues(40000.0, 1000.0, 11.0);
    rangeInput = std::make_unique<RangeInputT>();
    rangeInput->SetValues(VrNumEdit_fAnalyzedMin, VrNumEdit_fAnalyzedMax, 1.0);
    speed = 0.0;

    // The process data the refusals grey (tag 1).
    for (TLabel* label :
         {Label_fsampValue, Label_NumLines, Label_NumLinesValue, Label_NumVisibleLinesValue,
          Label_fresValue, Label_fresUnit, Label_fmaxFFTValue, Label_fmaxFFTViewValue,
          Label_FFTpsValue, Label_OverallTimeValue, Label_OverallTimeUnit, Label_MemLoad,
          Label_MemLoadValue, Label_MemLoadUnit})
        label->Tag = 1;
}

void TForm_Fennic3D::InitChart() {
    // The frequency zoom buttons sit at the plot's ends.
    Chart1->MarginLeft = 40;
    Chart1->MarginRight = 15;
    if (Fennic3DChannel* channel = Channel()) {
        if (channel->ValueAxis)
            channel->ValueAxis->SetPositionPercent(0);
        if (channel->PhaseAxis)
            channel->PhaseAxis->SetPositionPercent(0);
    }
    DrawChart();
    VrBButton_fZoomOut->SetLeft(Chart1->MarginLeft);
    VrBButton_fZoomIn->SetLeft(Chart1->Width() - Chart1->MarginRight - VrBButton_fZoomIn->Width());

    frequencyConstraints->set_free_grid();
    // Over a change of the frequency axis a 2D cursor that would leave the
    // plot keeps its place on it (the cursor panel comes after the chart,
    // so it is looked up at each change); the page's zoom buttons follow
    // the chart's.
    frequencyNavigator->before_change = [](void* window) {
        auto* self = static_cast<TForm_Fennic3D*>(window);
        if (self->cursor2DFrame)
            self->cursor2DFrame->StorePixelPositions();
    };
    frequencyNavigator->before_change_context = this;
    frequencyNavigator->after_change = [](void* window) {
        auto* self = static_cast<TForm_Fennic3D*>(window);
        if (self->cursor2DFrame)
            self->cursor2DFrame->KeepCursorsVisible();
        // The unit box keeps clear of the first frequency label.
        if (Fennic3DChannel* channel = self->Channel())
            channel->PlaceUnitBox();
        self->BitBtn_fZoomOut->SetEnabled(self->VrBButton_fZoomOut->Visible());
        self->BitBtn_fZoomIn->SetEnabled(self->VrBButton_fZoomIn->Visible());
    };
    frequencyNavigator->after_change_context = this;
    frequencyNavigator->auto_scale(analysedMin, analysedMax);
    BitBtn_fZoomOut->SetEnabled(VrBButton_fZoomOut->Visible());
    BitBtn_fZoomIn->SetEnabled(VrBButton_fZoomIn->Visible());
    lastScrollAxis = nullptr;
}

void TForm_Fennic3D::InitDefaults() {
    // 1. width and the 3D view
    SetClientWidth(512);
    view3D = true;
    Show3D();

    // 2. time windows
    timeWindows.assign(std::begin(kTimeWindows), std::end(kTimeWindows));
    if (ComboBox_TimeWindow->Items()->Count() == 0)
        for (double seconds : timeWindows)
            ComboBox_TimeWindow->Items()->Add(TimeWindowText(seconds));
    SelectFirst(ComboBox_TimeWindow, kDefaultTimeWindow);
    VrNumEdit_NumFFTs->SetupValues(1000.0, 32.0, 4.0);

    // 3. mode
    fftSettingsValid = true;
    cxComboBox_Mode->SetItemIndex(0);
    ComboBox_ModeChange(nullptr);
    mode = 0;

    // 4. trigger off (its click handler comes with the page's handlers)
    CheckBox_TriggerOn->SetChecked(false);

    // 5. zoom steps
    rectifierFactor = 1.0;
    zoomSteps = {10, 20, 50, 100};
    for (TComboBox* box : {ComboBox_YDiff, ComboBox_fDiff})
        if (box->Items()->Count() == 0)
            for (const char* step : {"  10 %", "  20 %", "  50 %", "100 %"})
                box->Items()->Add(step);
    SelectFirst(ComboBox_YDiff, 0);
    SelectFirst(ComboBox_fDiff, 2);

    // 6. display modes
    ComboBox_PhaseSize->Items()->Clear();
    for (const char* text : {"nur Amplitude anzeigen", "vorwiegend Amplitude anzeigen",
                             "vorwiegend Phase anzeigen", "nur Phase anzeigen"})
        ComboBox_PhaseSize->Items()->Add(T(text));
    SelectFirst(ComboBox_PhaseSize, 0);

    // 7. evaluation window
    windowIndex = 1;
    if (ComboBox_Win->Items()->Count() == 0)
        for (const char* name : {"Hann", "Flattop", "Blackman", "Hamming", "Bartlett"})
            ComboBox_Win->Items()->Add(name);
    ComboBox_Win->Items()->Insert(0, T("Rechteck"));
    SelectFirst(ComboBox_Win, windowIndex);

    // 8. overlap
    VrNumEdit_Overlapping->SetupValues(99.0, 0.0, 0.0);
    overlap = 0.0;

    // 9. pages of the envelope mode and of the peak list
    TabSheet_BearingDiagnostics->SetTabVisible(false);
    TabSheet_PeakList->SetTabVisible(false);

    // 10. peak search track bars
    TrackBar_Valley->SetMin(0);
    TrackBar_Valley->SetMax(9);
    TrackBar_SeaLevel->SetPosition(TrackBar_SeaLevel->Min());
    TrackBar_Valley->SetPosition(TrackBar_Valley->Max() / 2);
    CheckBox_MarksOverlapAxes->SetChecked(false);

    // 11. peak list modes
    ComboBox_PeakListMode->Items()->Clear();
    for (const char* text : {"ausgeschaltet", "normal", "Halbwertsbreite"})
        ComboBox_PeakListMode->Items()->Add(T(text));
    SelectFirst(ComboBox_PeakListMode, 0);
    CheckBox_HWInterpolation->SetChecked(false);

    // 12. settling countdown
    TimerPanel1->SetPreString(T("Einschwingen:"));

    // 13. pages shown first
    PageControl_Peak->SetActivePage(TabSheet_PeakSettings);
    PageControl_Settings->SetActivePage(TabSheet_Mode);

    // 14. compressed
    Expanded = true;
    CompressView();
    SetClientHeight(Constraints.MinHeight);
    resized3D = false;
    resized2D = false;
}
