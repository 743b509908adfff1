// Channel lifetime, input notifications, status bar and settings.
#include "FennicSpeedChannel.h"

#include "FennicSpeedChannelParts.h"
#include "FennicSpeedForm.h"
#include "FennicSpeedFrameSignal.h"

#include "DataSets.h"
#include "Inihelper.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

namespace {

// Number of status panels of a channel.
constexpr int StatusPanelCount = 9;

} // namespace

double AxisOrderFactor(const TForm_FennicSpeed* form, double order) {
    return form == nullptr || form->FAxisTransformation != 0 ? 1.0 : order;
}

int ValueSelectConversionT::Select(double x) const {
    if (Values.empty())
        return -1;
    for (std::size_t i = Values.size(); i-- > 0;)
        if (x >= Values[i])
            return static_cast<int>(i) + 1;
    return 0;
}

FennicSpeedChannel::FennicSpeedChannel(TForm_FennicSpeed* form)
    : InstrumentChannelT(form), Form(form) {}

FennicSpeedChannel::~FennicSpeedChannel() {
    DataSet.reset();
    AmpNavigator.reset();
    PhaseNavigator.reset();
    OwnedUnitLabel.reset();
    for (auto& series : OwnedSeries)
        series.reset();
}

void FennicSpeedChannel::FlashCallback(bool phase) {
    FlashPhase = phase;
    RepaintStatusBar();
}

// ---- Lifetime and display state ----

void FennicSpeedChannel::Init() {
    DataSet.reset();
    Shown = false;
    UnitMultiplier = 1.0;
    IsDecibel = false;
    if (Form == nullptr)
        return;
    if (OrderEndpoint == nullptr) {
        AddEndpoint(OrderEndpoint);
        OrderEndpoint->SetInstrument(Form, VAZ_DT_COMPLEX_DOUBLE);
        AddEndpoint(LevelEndpoint);
        LevelEndpoint->SetInstrument(Form, VAZ_DT_FRAME_DOUBLE);
    }
    TChart* chart = Form->Chart1;
    if (chart != nullptr && OwnedUnitLabel == nullptr) {
        OwnedUnitLabel = std::make_unique<TAnnotationTool>(nullptr);
        UnitLabel = OwnedUnitLabel.get();
        UnitLabel->SetParentChart(chart);
        UnitLabel->SetLeft(0);
        UnitLabel->SetTop(0);
        UnitLabel->Font.Color = Color;
        UnitLabel->Color = chart->Color();
        InitCurves(chart);
    }
    InitAxes();
    if (Form->PageControl_Signal != nullptr && Tab == nullptr) {
        Tab = Form->PageControl_Signal->AppendPage(&Color, true, true);
        if (Tab != nullptr)
            Tab->SetCaption(IntToStr(Index + 1));
    }
    if (Frame == nullptr) {
        Frame = new TFrame_SignalFyxS(Form);
        Frame->SetName("Frame_Signal_" + IntToStr(Index + 1));
        if (Tab != nullptr) {
            Frame->SetParent(Tab);
            Frame->SetAlign(alClient);
        }
        Frame->Bind(this);
        Frame->Init();
    }
    GetInput24()->SetSensorConnected(false);
    ResetCursorLabel(0);
    ResetCursorLabel(1);
    Hide();
    MarkIdle();
}

void FennicSpeedChannel::SetPartsVisible(bool visible) {
    Shown = visible;
    if (Tab != nullptr)
        Tab->SetTabVisible(visible);
    if (StatusBar != nullptr)
        StatusBar->SetVisible(visible);
    if (AmpAxis != nullptr)
        AmpAxis->SetVisible(visible);
    if (PhaseAxis != nullptr)
        PhaseAxis->SetVisible(visible);
    if (UnitLabel != nullptr)
        UnitLabel->SetActive(visible);
}

void FennicSpeedChannel::Show() {
    SetPartsVisible(true);
    for (int k = 0; k < 3; ++k) {
        if (CursorLabels[static_cast<std::size_t>(k)] == nullptr)
            continue;
        CursorLabels[static_cast<std::size_t>(k)]->SetVisible(true);
        if (CursorActive(k))
            ActivateCursorLabel(k);
        else
            ResetCursorLabel(k);
    }
    ClearSeries();
    for (TFastLineSeries* series : AllSeries())
        if (series != nullptr)
            series->SetActive(true);
    ShowCertainty(CertaintyShown);
    PlaceAxisButtons();
}

void FennicSpeedChannel::Hide() {
    SetPartsVisible(false);
    for (VAzBitmapButton* button : {YZoomIn, YZoomOut, PZoomIn, PZoomOut})
        if (button != nullptr)
            button->SetVisible(false);
    for (TLabel* label : CursorLabels)
        if (label != nullptr)
            label->SetVisible(false);
    for (TAxisArrowTool* arrows : {AmpArrows, PhaseArrows})
        if (arrows != nullptr)
            arrows->SetActive(false);
    for (TFastLineSeries* series : AllSeries()) {
        if (series != nullptr) {
            series->Clear();
            series->SetActive(false);
        }
    }
}

void FennicSpeedChannel::MarkRunning() {
    Running = true;
    if (StatusBar != nullptr)
        StatusBar->Font().Color = Color;
    for (auto* series : {AmpSeries[0], AmpSeries[1], PhaseSeries[0], PhaseSeries[1]})
        if (series != nullptr)
            series->SetSeriesColor(Color);
    RepaintStatusBar();
}

void FennicSpeedChannel::MarkIdle() {
    Running = false;
    if (StatusBar != nullptr)
        StatusBar->Font().Color = clGray;
    RepaintStatusBar();
}

void FennicSpeedChannel::ResetData() {
    DataSet.reset();
    for (TFastLineSeries* series : AllSeries())
        if (series != nullptr)
            series->Clear();
    RedrawCurves();
    for (int k = 0; k < 3; ++k)
        ResetCursorLabel(k);
}

// ---- Input notifications ----

void FennicSpeedChannel::UpdateInputName(VAZInput* input) {
    TComboBox* box = Frame != nullptr ? Frame->ComboBox_Inputs : nullptr;
    GetInput24()->UpdateInputBox(box);
    if (input != nullptr && input == GetInput24()->GetCurrentInput() && box != nullptr)
        SetStatusText(1, box->Text());
}

void FennicSpeedChannel::UpdateOverload(VAZInput* input) {
    if (input == nullptr || input != GetInput24()->GetCurrentInput())
        return;
    if (GetInput24()->SetOverload(input->IsOverload()))
        RepaintStatusBar();
}

void FennicSpeedChannel::UpdateUnderload(VAZInput* input) {
    if (input == nullptr || input != GetInput24()->GetCurrentInput())
        return;
    if (GetInput24()->SetUnderload(input->IsUnderload()))
        RepaintStatusBar();
}

void FennicSpeedChannel::UpdateValidity(VAZInput* input) {
    if (input == nullptr || !IsInputActive(input))
        return;
    if (SetValid(input->IsValid()))
        RepaintStatusBar();
}

void FennicSpeedChannel::UpdateSensorStatus() {
    VAZInput* input = GetInput24()->GetCurrentInput();
    if (input == nullptr)
        return;
    Sensor* sensor = input->GetSensor();
    const UnicodeString description = sensor != nullptr ? sensor->GetDescription() : UnicodeString();
    GetInput24()->SetSensorConnected(!description.IsEmpty());
    UnicodeString text = description.IsEmpty() ? fennicspeed::T("<kein Sensor>") : description;
    if (OpMode == ModeAcoustic && (sensor == nullptr || sensor->GetQuantityID() != SoundPressureQuantity))
        text = fennicspeed::T("<kein Mikro>");
    SetStatusText(0, text);
}

void FennicSpeedChannel::UpdateCorners() {
    if (Form != nullptr && Frame != nullptr)
        Form->UpdateCorners(Frame->EdgeRange.get(), GetInput24()->GetCurrentInput());
}

// ---- Status bar ----

UnicodeString FennicSpeedChannel::GetStatusText(int panel) const {
    if (StatusBar == nullptr)
        return {};
    TStatusPanel* item = StatusBar->Panels()->Items(panel);
    return item != nullptr ? item->Text() : UnicodeString();
}

void FennicSpeedChannel::SetStatusText(int panel, const UnicodeString& text) {
    if (StatusBar == nullptr || panel < 0 || panel >= StatusPanelCount)
        return;
    if (TStatusPanel* item = StatusBar->Panels()->Items(panel))
        item->SetText(text);
}

void FennicSpeedChannel::RepaintStatusBar() {
    if (StatusBar != nullptr)
        StatusBar->Invalidate();
}

// ---- Settings ----

void FennicSpeedChannel::GetConfiguration(TStringList* list, int n) {
    if (list == nullptr)
        return;
    if (n < 0)
        n = Index;
    const UnicodeString suffix = " " + IntToStr(n);
    if (Frame != nullptr)
        Frame->GetConfiguration(list, suffix);
    const double ampMin = AmpAxis != nullptr ? AmpAxis->Minimum() : 0.0;
    const double ampMax = AmpAxis != nullptr ? AmpAxis->Maximum() : 10.0;
    const double phaseMin = PhaseAxis != nullptr ? PhaseAxis->Minimum() : -180.0;
    const double phaseMax = PhaseAxis != nullptr ? PhaseAxis->Maximum() : 180.0;
    list->Add("YMin" + suffix + "=" + FloatToStr(ampMin));
    list->Add("YMax" + suffix + "=" + FloatToStr(ampMax));
    list->Add("PhaseMin" + suffix + "=" + FloatToStr(phaseMin));
    list->Add("PhaseMax" + suffix + "=" + FloatToStr(phaseMax));
    list->Add("PhaseRange" + suffix + "=" + IntToStr(PhaseRange));
    list->Add("Color" + suffix + "=" + IntToStr(static_cast<int>(Color)));
}

void FennicSpeedChannel::SetConfiguration(ConfigIOT* config) {
    if (config == nullptr || Form == nullptr)
        return;
    const UnicodeString suffix = " " + IntToStr(Index);
    if (Frame != nullptr)
        Frame->SetConfiguration(config, suffix);
    AxisParmsT amp;
    AxisParmsT phase;
    if (Form->AmplitudeAxisConstraints != nullptr)
        Form->AmplitudeAxisConstraints->make_default_axis_parms(amp);
    else
        amp = AxisParmsT(0.0, 10.0);
    if (Form->PhaseAxisConstraints != nullptr)
        Form->PhaseAxisConstraints->make_default_axis_parms(phase);
    else
        phase = AxisParmsT(-180.0, 180.0);
    amp.min = config->Read("YMin" + suffix, amp.min);
    amp.max = config->Read("YMax" + suffix, amp.max);
    SetAxisRange(AmpAxis, Form->AmplitudeAxisConstraints.get(), amp);
    if (AmpNavigator != nullptr)
        AmpNavigator->update_visibility();
    phase.min = config->Read("PhaseMin" + suffix, phase.min);
    phase.max = config->Read("PhaseMax" + suffix, phase.max);
    PhaseRange = config->Read("PhaseRange" + suffix, PhaseRange);
    SetAxisRange(PhaseAxis, Form->PhaseAxisConstraints.get(), phase);
    if (PhaseNavigator != nullptr)
        PhaseNavigator->update_visibility();
    const int color = config->Read("Color" + suffix, static_cast<int>(Color));
    if (Form->PageControl_Signal != nullptr && Tab != nullptr) {
        Form->PageControl_Signal->SetTabColor(Tab, static_cast<TColor>(color));
    } else {
        Color = static_cast<TColor>(color);
        ApplyColor();
    }
}

void FennicSpeedChannel::CopySettingsFrom(FennicSpeedChannel& source) {
    if (&source == this)
        return;
    TStringList lines;
    source.GetConfiguration(&lines, Index);
    const TColor own = Color;
    ConfigIOT reader(&lines);
    SetConfiguration(&reader);
    Color = own;
    ApplyColor();
}
