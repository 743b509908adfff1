// The analyzer channel: life, result sets, endpoint data, status and
// settings. The chains are in FennicChannelChains.cpp.
#include "FennicChannel.h"

#include "FennicForm.h"
#include "FennicDisplay.h"
#include "FennicKernels.h"
#include "FennicFrameFFT.h"
#include "FennicFrameLimit.h"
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

// Runs one analyzer channel: it creates its chart objects and endpoints, files incoming endpoint
// data into result sets, reports progress in the status bar and carries its settings. SetupSeries
// must run once before the channel is shown and leaves it hidden; ShowChannel and Hide then switch
// its visible parts. Data arrives through ProcessEndpointData, which fills either the order set or
// the five frequency sets, depending on the window's OrderAxis. ShowEstimator, ShowOrderData and
// ShowFrequencyData choose which set is current, moving CurrentResult and CurrentEndpoint
// together. The window pointer may be null, so window access is guarded.
FennicChannel::FennicChannel(TForm_Fennic* window)
    : InstrumentChannelT(window), Window(window) {
    for (int i = 0; i < kOrder; ++i)
        ResultSets[i] = std::make_unique<FFTDataT>(this, i);
    // The order spectrum keeps index 0: it stands in for the spectrum.
    ResultSets[kOrder] = std::make_unique<FFTDataT>(this, 0);
    CurrentResult = ResultSets[kSpectrum].get();
    CurrentEndpoint = CurrentResult->Endpoint;
    FrameFFT = window != nullptr ? window->FftFrame : nullptr;
}

// The result sets go first; the endpoints they used belong to the base,
// which deletes them (each leaves its chain) afterwards.
FennicChannel::~FennicChannel() = default;

// ---- Life ----

void FennicChannel::SetupSeries() {
    // Factors return to neutral 1.0 here; the signal pages change the unit and level factors later
    // through the host setters.
    Active = true;
    Shown = false;
    DBDisplay = false;
    ParameterFactor = 1.0;
    UnitFactor = 1.0;
    LevelFactor = 1.0;
    LowerFrequency = 0.0;
    // Without an FFT frame the upper limit is 0, the same as the lower one, so the band is empty.
    UpperFrequency = FrameFFT != nullptr ? FrameFFT->AnalysisFmax : 0.0;

    // The null tests here and on the chart objects below keep a repeated call from creating them
    // twice. AddEndpoint fills the member passed to it, which is why it can be used right after.
    if (OverviewEndpoint == nullptr) {
        AddEndpoint(OverviewEndpoint);
        OverviewEndpoint->SetType(VAZModuleType::VAZEndpointFreq);
        if (GetInstrument() != nullptr)
            OverviewEndpoint->SetInstrument(GetInstrument(), VAZ_DT_FLOAT);
    }
    // The level path delivers one double per frame. ProcessEndpointData asks for its buffer with
    // this same data type, so the two places must change together.
    if (LevelEndpoint == nullptr) {
        AddEndpoint(LevelEndpoint);
        if (GetInstrument() != nullptr)
            LevelEndpoint->SetInstrument(GetInstrument(), VAZ_DT_FRAME_DOUBLE);
    }

    // The window may have handed over its per-channel controls already.
    const int i = GetIndex();
    // The window's control arrays are read by channel index, so an index outside 0 to 3 takes
    // nothing and leaves the members as they were.
    if (Window != nullptr && i >= 0 && i < 4) {
        // Fills only members that are still null, so a control assigned earlier is not replaced.
        auto take = [](auto*& member, auto* control) {
            if (member == nullptr)
                member = control;
        };
        take(SpectrumSeries, Window->Series[i]);
        take(PhaseSeries, Window->SeriesPhase[i]);
        take(StatusBar, Window->StatusBars[i]);
        take(ValueArrows, Window->ChartTool_YArrows[i]);
        take(PhaseArrows, Window->ChartTool_PhaseArrows[i]);
        take(ValueZoomIn, Window->VrBButton_YZoomIn[i]);
        take(ValueZoomOut, Window->VrBButton_YZoomOut[i]);
        take(PhaseZoomIn, Window->VrBButton_PZoomIn[i]);
        take(PhaseZoomOut, Window->VrBButton_PZoomOut[i]);
        take(CursorLabels[0], Window->Label_Cursor1[i]);
        take(CursorLabels[1], Window->Label_Cursor2[i]);
        take(CursorLabels[2], Window->Label_CursorDiff[i]);
    }
    TChart* chart = Window != nullptr ? Window->Chart1 : nullptr;
    if (chart != nullptr && ValueAxis == nullptr) {
        ValueAxis = chart->CustomAxes()->Add();
        // Channels 3 and 4 keep their axes at the right.
        ValueAxis->SetOtherSide(i > 1);
    }
    if (chart != nullptr && PhaseAxis == nullptr) {
        PhaseAxis = chart->CustomAxes()->Add();
        PhaseAxis->SetOtherSide(i > 1);
    }
    if (chart != nullptr && LabelTool == nullptr) {
        // The chart tools and series created here are kept as raw pointers with the window passed
        // to their constructors; the channel's destructor deletes none of them.
        LabelTool = new TAnnotationTool(Window);
        LabelTool->SetParentChart(chart);
        LabelTool->SetLeft(0);
        LabelTool->SetTop(0);
        LabelTool->Font.Color = Color;
        LabelTool->Color = chart->Color();
    }
    if (chart != nullptr && BarSeries == nullptr) {
        BarSeries = new TBarSeries(Window);
        chart->AddSeries(BarSeries);
        if (ValueAxis != nullptr)
            BarSeries->SetCustomVertAxis(ValueAxis);
        BarSeries->SetSeriesColor(Color);
    }
    AxisConstraintsT* valueRules = Window != nullptr ? Window->YLinConstraints.get() : nullptr;
    AxisConstraintsT* phaseRules = Window != nullptr ? Window->PhaseConstraints.get() : nullptr;
    if (ValueAxis != nullptr) {
        // The default range 0 to 10 first passes through the window's axis rules, if there are
        // any, and is set on the axis before the navigator is built on it.
        AxisParmsT value(0.0, 10.0);
        if (valueRules != nullptr)
            valueRules->bound_minmax(value);
        value.set_axis(ValueAxis);
        // The navigator receives the address of ValueRange, so the channel must stay at the same
        // place in memory while the navigator exists.
        ValueNavigator = std::make_unique<AxisNavigatorT>(ValueAxis, ValueArrows, LabelTool,
                                                          ValueZoomIn, ValueZoomOut, valueRules,
                                                          chart, &ValueRange);
        // The buttons and the unit box keep clear of the labels of the new
        // scale.
        ValueNavigator->after_change = [](void* channel) {
            static_cast<FennicChannel*>(channel)->PlaceAxisControls();
        };
        // The callback captures nothing and finds the channel only through this pointer, so it
        // must be set along with after_change. The channel owns the navigator, so the pointer
        // stays valid for the navigator's life.
        ValueNavigator->after_change_context = this;
    }
    if (PhaseAxis != nullptr) {
        AxisParmsT phase(-180.0, 180.0);
        if (phaseRules != nullptr)
            phaseRules->bound_minmax(phase);
        phase.set_axis(PhaseAxis);
        // The phase navigator gets no label tool and no after_change callback; only a change of
        // the value scale moves the axis controls from here.
        PhaseNavigator = std::make_unique<AxisNavigatorT>(PhaseAxis, PhaseArrows, nullptr,
                                                          PhaseZoomIn, PhaseZoomOut, phaseRules,
                                                          chart, &PhaseDataRange);
    }
    // Events are activated only once the callback and its context are in place. A navigator is
    // null when its axis could not be created for lack of a chart.
    for (AxisNavigatorT* navigator : {ValueNavigator.get(), PhaseNavigator.get()})
        if (navigator != nullptr)
            navigator->activate_std_events();
    ValueAutoScale = true;
    PhaseAutoScale = true;
    // The series can be bound only now, because the custom axes are created further up in this
    // method.
    if (SpectrumSeries != nullptr && ValueAxis != nullptr)
        SpectrumSeries->SetCustomVertAxis(ValueAxis);
    if (PhaseSeries != nullptr && PhaseAxis != nullptr)
        PhaseSeries->SetCustomVertAxis(PhaseAxis);
    for (TCustomLineSeries* series : {static_cast<TCustomLineSeries*>(SpectrumSeries),
                                      static_cast<TCustomLineSeries*>(PhaseSeries)}) {
        if (series == nullptr)
            continue;
        series->SetSeriesColor(Color);
        series->LinePen.Width = 1;
    }
    if (SpectrumSeries != nullptr) {
        StylePeakMarks(SpectrumSeries, Color);
        // Peak marks are rearranged each time the series is about to draw, so their positions
        // follow the current scale rather than the one at the last data update.
        SpectrumSeries->OnBeforeDrawValues = [this](TObject* sender) {
            ResolveMarkOverlaps(dynamic_cast<TChartSeries*>(sender));
        };
    }
    if (chart != nullptr && Bands.empty()) {
        // A fixed pool of 20 bands is created inactive, so that showing bands later needs no new
        // chart tools. The emptiness test above keeps a second call from adding another 20.
        for (int k = 0; k < 20; ++k) {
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
    DisplayStyle = 0;
    // Limit frames are set up before the Hide call below, so that whatever limit tab and series
    // exist by then are hidden with the rest.
    SetupLimitFrames();
    if (Window != nullptr && Window->Frame_Signals != nullptr)
        Window->Frame_Signals->AddChannel(this);
    GetInput24()->SetSensorConnected(false);
    ClearCursorLabel(0);
    ClearCursorLabel(1);
    Hide();
    GreyStatus();
}

// Counterpart of Hide. Shown is set first so that the helpers called below already see a visible
// channel. Hide empties the curves, and this method does not refill the spectrum and phase series
// itself.
void FennicChannel::ShowChannel() {
    Shown = true;
    if (SignalTab != nullptr)
        SignalTab->SetTabVisible(true);
    if (LimitsTab != nullptr)
        LimitsTab->SetTabVisible(true);
    if (StatusBar != nullptr)
        StatusBar->SetVisible(true);
    if (ValueAxis != nullptr)
        ValueAxis->SetVisible(true);
    if (PhaseAxis != nullptr)
        PhaseAxis->SetVisible(true);
    if (LabelTool != nullptr)
        LabelTool->SetActive(true);
    // The zoom buttons and arrow tools that Hide switches off are not switched on directly here;
    // only their navigator is enabled again.
    if (ValueNavigator)
        ValueNavigator->set_enabled(true);
    ArrangeAnnotations();
    ApplyPhaseSplit();
    for (int i = 0; i < 3; ++i) {
        TLabel* label = CursorLabels[static_cast<std::size_t>(i)];
        if (label == nullptr)
            continue;
        label->SetVisible(true);
        // Labels 0 and 1 follow their own cursor, while label 2, the difference, needs both. With
        // only the first cursor active, label 0 is coloured and labels 1 and 2 are cleared.
        const bool active = Window != nullptr && (i < 2 ? Window->Cursors[static_cast<std::size_t>(i)].Active
                                                        : Window->Cursors[0].Active && Window->Cursors[1].Active);
        if (active)
            ColorCursorLabel(i);
        else
            ClearCursorLabel(i);
    }
    ShowTriggerItem(true);
    AddGridColumns();
    DrawLimitCurve();
}

// Takes everything of the channel off the screen but leaves the result sets alone, so measured
// data survives. SetupSeries also calls it, at a time when many of these objects may be null,
// hence the test before each use.
void FennicChannel::Hide() {
    Shown = false;
    if (SignalTab != nullptr)
        SignalTab->SetTabVisible(false);
    if (LimitsTab != nullptr)
        LimitsTab->SetTabVisible(false);
    if (StatusBar != nullptr)
        StatusBar->SetVisible(false);
    if (ValueAxis != nullptr)
        ValueAxis->SetVisible(false);
    if (PhaseAxis != nullptr)
        PhaseAxis->SetVisible(false);
    for (VAzBitmapButton* button : {ValueZoomIn, ValueZoomOut, PhaseZoomIn, PhaseZoomOut})
        if (button != nullptr)
            button->SetVisible(false);
    if (LabelTool != nullptr)
        LabelTool->SetActive(false);
    for (TAxisArrowTool* arrows : {ValueArrows, PhaseArrows})
        if (arrows != nullptr)
            arrows->SetActive(false);
    if (DragTool != nullptr)
        DragTool->SetActive(false);
    if (ValueNavigator)
        ValueNavigator->set_enabled(false);
    for (TLabel* label : CursorLabels)
        if (label != nullptr)
            label->SetVisible(false);
    ShowTriggerItem(false);
    if (SpectrumSeries != nullptr)
        SpectrumSeries->Clear();
    if (PhaseSeries != nullptr)
        PhaseSeries->Clear();
    // Clearing removes the points; the point markers are a separate setting and are switched off
    // as well.
    if (LimitSeries != nullptr) {
        LimitSeries->Clear();
        LimitSeries->Pointer().Visible = false;
    }
    HideBands();
    RemoveGridColumns();
}

// The channel's entry in the trigger source list (internal index + 1).
void FennicChannel::ShowTriggerItem(bool visible) {
    TComboBoxWithIndex* trigger = Window != nullptr ? Window->ComboBoxWithIndex_Trigger : nullptr;
    // A negative active list means there is no list whose entry could be changed.
    if (trigger != nullptr && trigger->ActiveList() >= 0)
        trigger->SetVisibility(trigger->ActiveList(), GetIndex() + 1, visible);
}

// ---- Result sets and endpoint data ----

FFTDataT* FennicChannel::ResultSet(int index) const {
    // The set stays owned by the channel, so callers must not delete the result. An index such as
    // -1 or 6 gives null.
    return index >= 0 && index < kNumResultSets ? ResultSets[index].get() : nullptr;
}

// Only the group in use is cleared, so switching the abscissa does not by itself discard the data
// of the other group.
void FennicChannel::ClearDataSets() {
    if (Window != nullptr && Window->OrderAxis) {
        ResultSets[kOrder]->Clear();
        return;
    }
    for (int i = 0; i < kOrder; ++i)
        ResultSets[i]->Clear();
}

// Uses the same OrderAxis test as ClearDataSets and ProcessEndpointData. The three must agree, or
// data would reach sets that were not allocated for it.
void FennicChannel::AllocateDataSets(double spacing, int count) {
    if (Window != nullptr && Window->OrderAxis) {
        ResultSets[kOrder]->Allocate(spacing, count);
        return;
    }
    for (int i = 0; i < kOrder; ++i)
        ResultSets[i]->Allocate(spacing, count);
}

// Every set of the active group is offered the endpoint, the level endpoint included, and the
// level value is evaluated afterwards. An inactive channel returns before any set is touched,
// whereas a missing level buffer is reported only after the sets have been offered the data.
int FennicChannel::ProcessEndpointData(VAZModule* endpoint) {
    if (!Active)
        return -105;
    if (Window != nullptr && Window->OrderAxis) {
        ResultSets[kOrder]->TakeData(endpoint);
    } else {
        for (int i = 0; i < kOrder; ++i)
            ResultSets[i]->TakeData(endpoint);
    }
    // Marks are switched on only when data arrives, and only if they are not visible yet; this
    // method never switches them off.
    if (Window != nullptr && Window->PeakMarks && SpectrumSeries != nullptr &&
        !SpectrumSeries->Marks()->Visible)
        SpectrumSeries->Marks()->Visible = true;
    if (endpoint != nullptr && endpoint == LevelEndpoint) {
        unsigned int n = 0;
        // Only the first value of the buffer is used; n is filled by the call and guards against
        // an empty one.
        auto* value = static_cast<double*>(LevelEndpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, n));
        if (value == nullptr || n == 0)
            return -105;
        // Example: a raw value of 0.5 with LevelFactor 20 and SI multiplier 1 gives 10, shown as
        // 20 when the unit is dB. The logarithm is skipped for levels of zero or below, which give
        // 0.
        double level = value[0] * LevelFactor * LevelEndpoint->GetSIMultiplier();
        if (SignalFrame != nullptr && SignalFrame->GetUnitText() == "dB")
            level = level > 0 ? 20.0 * std::log10(level) : 0.0;
        if (Window != nullptr)
            Window->TriggerLevelValue = level;
    }
    return 0;
}

// Turns the level entered in the window back into channel units: dB is first made linear, then
// LevelFactor is divided out. Example: 20 dB becomes 10, and with LevelFactor 2 the result is 5. A
// factor of 0 skips the division.
double FennicChannel::GetTriggerLevel() {
    if (Window == nullptr)
        return 0.0;
    double level = Window->TriggerLevel;
    if (SignalFrame != nullptr && SignalFrame->GetUnitText() == "dB")
        level = std::pow(10.0, level / 20.0);
    return LevelFactor != 0.0 ? level / LevelFactor : level;
}

int FennicChannel::AnalysisMode() const {
    return Window != nullptr ? Window->AnalysisMode : 0;
}

VAZInput* FennicChannel::AnalogInput() const {
    return GetInput24()->GetCurrentInput();
}

// ---- Input state and status bar ----

int FennicChannel::StatusAnalysisMode() const {
    return AnalysisMode();
}

void FennicChannel::RepaintStatus() {
    if (StatusBar != nullptr)
        StatusBar->Invalidate();
}

// A missing status bar or a panel number outside the bar is ignored, so callers need not check
// either.
void FennicChannel::SetStatusText(int panel, const UnicodeString& text) {
    if (StatusBar == nullptr || panel < 0 || panel >= StatusBar->Panels()->Count())
        return;
    StatusBar->Panels()->Items(panel)->SetText(text);
}

// The leading :: selects the free function. Without it the member of the same name would hide that
// function and the call would not compile; the overload, underload and validity methods below rely
// on the same rule.
void FennicChannel::UpdateSensorStatus() {
    ::UpdateSensorStatus(*this);
}

void FennicChannel::SetAmplitudeParameter(int parameter) {
    SetAmplitudeMode(*this, parameter, ParameterFactor);
}

// The state is stored before the repaint is requested, so the next paint can already use it.
void FennicChannel::FlashCallback(bool state) {
    FlashState = state;
    RepaintStatus();
}

// Refreshes the input box and then passes the input's name on to the status bar, the peak tables
// and the trigger list. The text is read before the refill because refilling can change what the
// box shows.
void FennicChannel::UpdateInputStatus(VAZInput* input) {
    TComboBox* box = SignalFrame != nullptr ? SignalFrame->ComboBox_Inputs : nullptr;
    // The text shown before the refill.
    const UnicodeString text = box != nullptr ? box->Text() : UnicodeString();
    GetInput24()->UpdateInputBox(box);
    // The box is refilled for any input, but the captions change only when the reporting input is
    // the one currently selected.
    if (input == nullptr || input != GetInput24()->GetCurrentInput())
        return;
    SetStatusText(StatusPanel::Input, text);
    if (Window == nullptr)
        return;
    SetPeakGridChannelCaption(Window->PxDataGrid_PeakList, Window->PxDataGrid_HW,
                              static_cast<unsigned>(GetIndex()), text);
    if (TComboBoxWithIndex* trigger = Window->ComboBoxWithIndex_Trigger) {
        // Entries are shifted by one because item 0 is not a channel entry. Channel index 1 with
        // the text "Mic" writes "2 - Mic" to item 2.
        trigger->SetString(0, GetIndex() + 1, IntToStr(GetIndex() + 1) + " - " + text);
        // The channel with index 3 also labels item 0, so with the text "Mic" that item reads "In:
        // Mic".
        if (GetIndex() == 3)
            trigger->SetString(0, 0, "In: " + text);
    }
}

void FennicChannel::UpdateOverload(VAZInput* input) {
    ::UpdateOverload(*this, input);
}

void FennicChannel::UpdateUnderload(VAZInput* input) {
    ::UpdateUnderload(*this, input);
}

void FennicChannel::UpdateValidity(VAZInput* input) {
    ::UpdateValidity(*this, input);
}

// ---- Status bar panel 7: data and trigger progress ----

void FennicChannel::GreyStatus() {
    if (StatusBar != nullptr)
        StatusBar->Font().Color = clGray;
}

// Undoes GreyStatus and gives both curves the channel colour again. It resets only the displayed
// text to 0 %, not SampleCounter or DataComplete.
void FennicChannel::ResetStatus() {
    if (StatusBar != nullptr)
        StatusBar->Font().Color = Color;
    if (SpectrumSeries != nullptr)
        SpectrumSeries->SetSeriesColor(Color);
    if (PhaseSeries != nullptr)
        PhaseSeries->SetSeriesColor(Color);
    SetStatusText(StatusPanel::Progress, T("Daten") + ": 0 %");
}


// With write false the progress is still computed, so DataComplete can be set while the trigger
// text occupies the panel. Once DataComplete is set, later calls return at once and leave the
// panel alone.
void FennicChannel::ShowDataProgress(bool write) {
    if (DataComplete || Window == nullptr || FrameFFT == nullptr)
        return;
    // Samples already counted are joined by those the chain's FFT reports as filled, so progress
    // also moves between finished blocks.
    double samples = static_cast<double>(SampleCounter);
    if (ChainFFT != nullptr)
        samples += ChainFFT->GetFilled();
    const double rate = Window->GetSampleRateUsed();
    const double time = Window->GetMeasuringTime();
    double percent = 0.0;
    // Overlapping blocks reuse samples, so the time is reduced by the overlap share. Example:
    // 48000 samples at 48000 per second with overlap 0.5 count as 0.5 s, which is 25 % of a 2 s
    // measurement. A zero rate or time leaves 0 %.
    if (rate > 0.0 && time > 0.0)
        percent = samples / rate * (1.0 - FrameFFT->Overlap) / time * 100.0;
    UnicodeString value;
    if (percent >= 100.0) {
        DataComplete = true;
        value = "100";
    } else {
        DoubleToEngineering(percent, value);
    }
    if (write)
        SetStatusText(StatusPanel::Progress, T("Daten") + ": " + value + " %");
}

// Returns true only if it wrote the panel, which tells UpdateStatus whether the data progress may
// use it.
bool FennicChannel::ShowTriggerStatus() {
    if (Window == nullptr || Window->TriggerMode == 0 || ChainGate == nullptr)
        return false;
    const int total = ChainGate->GetNumValuesToCopy();
    const double percent = total > 0 ? ChainGate->GetNumCopied() * 100.0 / total : 0.0;
    // While data is still being collected, a gate that has copied nothing or everything leaves the
    // panel to the data progress. With 250 of 1000 values copied the trigger shows 25 % in either
    // case; once the data is complete, 0 % and the ready text are shown too.
    if ((percent == 0.0 || percent >= 100.0) && !DataComplete)
        return false;
    UnicodeString text = T("Trigger") + ": ";
    if (percent >= 100.0) {
        text += T("Bereit");
    } else {
        UnicodeString value;
        DoubleToEngineering(percent, value);
        text += value + " %";
    }
    SetStatusText(StatusPanel::Progress, text);
    return true;
}

void FennicChannel::UpdateStatus() {
    if (!Active)
        return;
    // The trigger status is evaluated first, and ShowDataProgress runs whatever it returns. A
    // DataComplete set by this call therefore influences the trigger text only from the next
    // update on.
    ShowDataProgress(!ShowTriggerStatus());
}

// ---- Channel host of the signal pages ----

FennicWindowHost* FennicChannel::GetWindowHost() const {
    return Window;
}

void FennicChannel::SetSignalPage(TColorTabSheet* page, TFrame_SignalFyx* signal,
                                  TFrame_SignalAcousticsFyx* acoustics,
                                  TFrame_SignalAcousticsFyx* acousticsLF) {
    SignalTab = page;
    SignalFrame = signal;
    AcousticFrame = acoustics;
    AcousticLFFrame = acousticsLF;
    // The tab receives the address of Color, not its value, so it sees later colour changes but
    // needs an Invalidate to show them. The channel must outlive the tab's use of that pointer.
    if (SignalTab != nullptr)
        SignalTab->TabColor = &Color;
}

void FennicChannel::ShowEstimator(int estimator) {
    // The range test relies on the estimator indexes running without gaps from 0 to 4; the order
    // set, index 5, is refused and the current set stays.
    if (estimator < kSpectrum || estimator > kCoherence)
        return;
    // The choice is remembered so that ShowFrequencyData can return to it after order data has
    // been shown.
    Estimator = estimator;
    CurrentResult = ResultSets[estimator].get();
    CurrentEndpoint = CurrentResult->Endpoint;
}

// ---- Settings ----

UnicodeString FennicChannel::KeySuffix(int index) {
    return " " + IntToStr(index);
}

// Passing another channel's index writes this channel's values under that channel's keys, which
// CopySettingsTo depends on.
void FennicChannel::WriteSettings(TStringList* lines, int index) {
    if (lines == nullptr)
        return;
    const UnicodeString suffix = KeySuffix(index < 0 ? GetIndex() : index);
    if (SignalFrame != nullptr)
        SignalFrame->WriteConfig(lines, suffix);
    // ReadSettings applies the same test and order of frames; keep the two in step so that what is
    // written is also read back.
    if (Window != nullptr && Window->FeatureLevel == 2) {
        if (AcousticFrame != nullptr)
            AcousticFrame->WriteConfig(lines, suffix);
        for (TFrame_LimitFyx* frame : {FrequencyLimitFrame, OrderLimitFrame})
            if (frame != nullptr)
                frame->WriteConfig(lines, suffix);
    }
    WriteChannelDisplayKeys(lines, suffix, DisplayKeys());
}

// Keys are looked up under the channel's own index only, so lines meant for a different channel
// must already carry that channel's suffix.
void FennicChannel::ReadSettings(ConfigIOT& reader) {
    const UnicodeString suffix = KeySuffix(GetIndex());
    if (SignalFrame != nullptr)
        SignalFrame->ReadConfig(reader, suffix);
    if (Window != nullptr && Window->FeatureLevel == 2) {
        if (AcousticFrame != nullptr)
            AcousticFrame->ReadConfig(reader, suffix);
        for (TFrame_LimitFyx* frame : {FrequencyLimitFrame, OrderLimitFrame})
            if (frame != nullptr)
                frame->ReadConfig(reader, suffix);
    }

    ReadChannelDisplayKeys(reader, suffix, DisplayKeys());
    // Reading the display keys can change Color through the pointer in DisplayKeys, so the tab has
    // to be repainted afterwards.
    if (SignalTab != nullptr) {
        SignalTab->TabColor = &Color;
        SignalTab->Invalidate();
    }
}

// The structure holds pointers into the channel, so a reader writes straight into its colours and
// phase range. Use it at once: it becomes stale when the channel goes or a navigator is rebuilt.
ChannelDisplayKeysT FennicChannel::DisplayKeys() {
    ChannelDisplayKeysT keys;
    keys.ValueAxis = ValueAxis;
    keys.ValueNavigator = ValueNavigator.get();
    keys.PhaseAxis = PhaseAxis;
    keys.PhaseNavigator = PhaseNavigator.get();
    keys.PhaseConstraints = Window != nullptr ? Window->PhaseConstraints.get() : nullptr;
    keys.PhaseRange = &PhaseRange;
    keys.Color = &Color;
    keys.Color2 = &Color2;
    return keys;
}

// Copies by writing the settings to a temporary list and letting the target read them, so both
// sides go through the normal settings code.
void FennicChannel::CopySettingsTo(FennicChannel* target) {
    if (target == nullptr || target == this || Window == nullptr)
        return;
    TStringList lines;
    // The qualified call runs the base form's version even if the window's class overrides it, so
    // the list starts with the base form's configuration.
    Window->TForm_VAZInstrument::GetConfiguration(&lines);
    // The target's main colour is saved because reading the copied keys may overwrite it; it is
    // restored and reapplied at the end, so channels stay distinguishable.
    const TColor kept = target->Color;
    // Written with the target's index: copying channel 0 to channel 2 produces keys ending in "
    // 2", which are the ones the target looks up.
    WriteSettings(&lines, target->GetIndex());
    ConfigIOT reader(&lines);
    target->ReadSettings(reader);
    target->Color = kept;
    target->ApplyColor();
}

void FennicChannel::CopySignalSettingsTo(FennicChannelHost* target) {
    // The comparison with this converts to the host base class first, so it also recognises this
    // channel when it is passed as a host pointer.
    if (target == nullptr || target == this || Window == nullptr || SignalFrame == nullptr ||
        target->GetSignalFrame() == nullptr)
        return;
    TStringList lines;
    Window->TForm_VAZInstrument::GetConfiguration(&lines);
    // Writer and reader use the same suffix, so the target finds the keys whatever its channel
    // index is.
    SignalFrame->WriteConfig(&lines, UnicodeString());
    ConfigIOT reader(&lines);
    target->GetSignalFrame()->ReadConfig(reader, UnicodeString());
}


// Makes the order set current whatever estimator was chosen, and leaves Estimator unchanged.
// Without an order limit frame, CurrentLimitFrame keeps its previous value.
void FennicChannel::ShowOrderData() {
    CurrentResult = ResultSets[kOrder].get();
    CurrentEndpoint = CurrentResult->Endpoint;
    if (OrderLimitFrame != nullptr)
        CurrentLimitFrame = OrderLimitFrame;
    if (FrequencyLimitFrame != nullptr)
        FrequencyLimitFrame->Hide();
    if (OrderLimitFrame != nullptr)
        OrderLimitFrame->Show();
}

// Reverses ShowOrderData: the estimator chosen last becomes current again. The order limit frame
// is hidden before the frequency one is shown, so the two are not visible together.
void FennicChannel::ShowFrequencyData() {
    CurrentResult = ResultSets[Estimator].get();
    CurrentEndpoint = CurrentResult->Endpoint;
    if (FrequencyLimitFrame != nullptr)
        CurrentLimitFrame = FrequencyLimitFrame;
    if (OrderLimitFrame != nullptr)
        OrderLimitFrame->Hide();
    if (FrequencyLimitFrame != nullptr)
        FrequencyLimitFrame->Show();
}
