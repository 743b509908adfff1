// Recorder analog channel: set-up, showing, measuring mode, start and stop.
#include "RivloChannel.h"

#include "RivloForm.h"
#include "RivloFrames.h"
#include "RivloSignalFrame.h"

#include "Chart.h"
#include "ChartCursor.h"
#include "ColorTabPageControl.h"
#include "FrameOutputRvl.h"
#include "ComCtrls.h"
#include "Sensor.h"
#include "StdCtrls.h"
#include "Translate.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "Vr.h"

namespace {
// Channel colours by index.
constexpr TColor kChannelColors[4] = {clBlue, clPurple, clGreen, static_cast<TColor>(16512)};
// Endpoint data types: one double per frame, spectra.
constexpr unsigned kValueDataType = 6;
constexpr unsigned kSpectralDataType = 4;
constexpr unsigned kSpectralEndpointKind = 999;
// Sound pressure.
constexpr int kQuantitySoundPressure = 6;
} // namespace

RivloChannelT::RivloChannelT(TForm_Rivlo* form) : InstrumentChannelT(form), Form(form) {}

// The chart owns the value label; the navigator goes before the axis.
RivloChannelT::~RivloChannelT() {
    FreeHistory();
    Navigator.reset();
    if (StatColumn != nullptr && StatColumn->Styles.Content == OwnStatStyle.get())
        StatColumn->Styles.Content = nullptr;
}

int RivloChannelT::MeasMode() const { return SignalFrame != nullptr ? SignalFrame->GetMode() : 0; }

void RivloChannelT::SetUp() {
    const int i = GetIndex();
    const int n = i + 1;
    if (i >= 0 && i < 4)
        Color = kChannelColors[i];

    AddEndpoint(ValueEndpoint);
    AddEndpoint(SpectralEndpoint);
    SpectralEndpoint->SetType(kSpectralEndpointKind);
    if (Form != nullptr) {
        ValueEndpoint->SetInstrument(Form, kValueDataType);
        SpectralEndpoint->SetInstrument(Form, kSpectralDataType);
    }
    if (Form == nullptr || i < 0 || i >= 4)
        return;

    // The form's components of this channel number, unless handed over already.
    auto take = [](auto*& member, auto* control) {
        if (member == nullptr)
            member = control;
    };
    take(Series, Form->Series[i]);
    take(StatusBar, Form->StatusBars[i]);
    take(ZoomInButton, Form->VrBButton_YZoomIn[i]);
    take(ZoomOutButton, Form->VrBButton_YZoomOut[i]);
    take(ArrowTool, Form->ChartTool_YArrows[i]);
    take(CursorLabels[kCursor1], Form->Label_Cursor1[i]);
    take(CursorLabels[kCursor2], Form->Label_Cursor2[i]);
    take(CursorLabels[kCursorDiff], Form->Label_CursorDiff[i]);
    take(StatColumn, Form->cxCol_Ch[i]);

    TChart* chart = Form->Chart1;
    if (chart != nullptr && Axis == nullptr) {
        while (chart->CustomAxes()->Count() <= i)
            chart->CustomAxes()->Add();
        Axis = chart->CustomAxes()->Items(i);
    }

    // Trace.
    if (Series != nullptr) {
        if (Axis != nullptr)
            Series->SetCustomVertAxis(Axis);
        Series->SetSeriesColor(Color);
        Series->LinePen.Color = Color;
        Series->LinePen.Width = 1;
        Series->LinePen.Style = psSolid;
        Series->Marks()->Arrow.Color = clBlack;
        Series->Marks()->Frame.Visible = false;
    }

    // Value label.
    if (chart != nullptr && ValueLabel == nullptr) {
        ValueLabel = new TAnnotationTool(Form);
        ValueLabel->SetParentChart(chart);
        ValueLabel->SetLeft(0);
        ValueLabel->SetTop(2);
        ValueLabel->Font.Color = Color;
        ValueLabel->Color = chart->Color();
    }

    // Axis range within the window's shared rules, and its navigation.
    if (Axis != nullptr) {
        AxisParmsT range(Axis->Minimum(), Axis->Maximum());
        if (Form->YConstraints != nullptr)
            Form->YConstraints->bound_minmax(range);
        range.set_axis(Axis);
        Navigator = std::make_unique<AxisNavigatorT>(Axis, ArrowTool, ValueLabel, ZoomInButton,
                                                     ZoomOutButton, Form->YConstraints.get(),
                                                     chart, &DataRange);
        Navigator->activate_std_events();
    }

    // Settings pages.
    const UnicodeString caption(n);
    if (Form->PageControl_Signal != nullptr) {
        SignalPage = Form->PageControl_Signal->AppendPage(&Color, true, true);
        SignalPage->SetCaption(caption);
        SignalFrame = new TSignalFrame_Rvl(SignalPage);
        SignalFrame->SetName("Frame_Signal_" + caption);
        SignalFrame->SetParent(SignalPage);
        SignalFrame->SetAlign(alClient);
        SignalFrame->SetChannel(this);
        SignalFrame->Init();
    }
    SetUpLimitAndOutputPages(caption);

    if (SignalInput() != nullptr)
        SignalInput()->SetSensorConnected(false);
    ResetCursorLabel(kCursor1);
    ResetCursorLabel(kCursor2);
    // The band of the channel's column.
    if (StatBand == nullptr && StatColumn != nullptr)
        StatBand = StatColumn->Band();
    // The column's text style; the channel keeps one when the form has none.
    if (StatStyle == nullptr && StatColumn != nullptr) {
        if (StatColumn->Styles.Content == nullptr) {
            OwnStatStyle = std::make_unique<TcxStyle>();
            StatColumn->Styles.Content = OwnStatStyle.get();
        }
        StatStyle = StatColumn->Styles.Content;
    }
    ColourStatistics();
    // Axis, label, buttons and limit lines in the channel colour from the
    // start, not only once settings were read.
    ApplyColour();

    Hide();
    ShowStopped();
}

void RivloChannelT::Localize() {
    if (SignalFrame != nullptr)
        TranslateComponent(SignalFrame, PlotterDomain);
    // Tree list columns are no components: the panel words them itself.
    if (SignalFrame != nullptr && SignalFrame->Frame_Acoustic != nullptr)
        SignalFrame->Frame_Acoustic->Localize();
    LocalizeLimitAndOutputFrames();
}

void RivloChannelT::ActivateInputs() {
    if (SignalFrame != nullptr)
        SignalFrame->ApplyEdition();
    // The reporters offered follow the edition too.
    if (OutputFrame != nullptr && Form != nullptr)
        OutputFrame->SetEdition(Form->Edition);
}

void RivloChannelT::Show() {
    for (TColorTabSheet* page : {SignalPage, AlarmPage, OutputPage})
        if (page != nullptr)
            page->SetTabVisible(true);
    if (StatusBar != nullptr)
        StatusBar->Show();
    if (Axis != nullptr)
        Axis->SetVisible(true);
    if (ValueLabel != nullptr)
        ValueLabel->SetActive(true);
    ShowBand(true);
    PlaceAxisButtons();
    if (Navigator != nullptr)
        Navigator->update_visibility();
    for (TLabel* label : CursorLabels)
        if (label != nullptr)
            label->Show();
    for (int c = kCursor1; c <= kCursor2; ++c) {
        if (CursorActive(c))
            ShowCursorLabel(c);
        else
            ResetCursorLabel(c);
    }
    Shown = true;
}

void RivloChannelT::Hide() {
    Shown = false;
    for (TColorTabSheet* page : {SignalPage, AlarmPage, OutputPage})
        if (page != nullptr)
            page->SetTabVisible(false);
    if (StatusBar != nullptr)
        StatusBar->Hide();
    if (Axis != nullptr)
        Axis->SetVisible(false);
    if (ValueLabel != nullptr)
        ValueLabel->SetActive(false);
    for (VAzBitmapButton* button : {ZoomInButton, ZoomOutButton})
        if (button != nullptr)
            button->Hide();
    if (ArrowTool != nullptr)
        ArrowTool->SetActive(false);
    ShowBand(false);
    for (TLabel* label : CursorLabels)
        if (label != nullptr)
            label->Hide();
    ClearData();
}

void RivloChannelT::ShowStarted() {
    if (StatusBar != nullptr)
        StatusBar->Font().Color = Color;
    if (Series != nullptr)
        Series->SetSeriesColor(Color);
    ActivateReporters();
    if (StatusBar != nullptr)
        StatusBar->Invalidate();
}

void RivloChannelT::ShowStopped() {
    if (StatusBar != nullptr) {
        StatusBar->Font().Color = clGray;
        StatusBar->Invalidate();
    }
    DeactivateReporters();
}

void RivloChannelT::UpdateParameterPanel() {
    if (SignalFrame != nullptr)
        SetPanelText(kPanelParameter, SignalFrame->GetParameterText());
}

void RivloChannelT::ClearData() {
    ValuePresent = false;
    if (Series != nullptr)
        Series->Clear();
    FreeHistory();
    ResetLimitHistories();
    for (int c = 0; c < kNumCursorLabels; ++c)
        ResetCursorLabel(c);
}

bool RivloChannelT::ApplyMeasMode() {
    if (!Shown || SignalFrame == nullptr)
        return false;
    const int before = SignalFrame->GetMode();
    int mode = before;
    TTabSheet* page =
        SignalFrame->PageControl_Signal != nullptr ? SignalFrame->PageControl_Signal->ActivePage() : nullptr;
    if (page != nullptr && page == SignalFrame->TabSheet_Overall)
        mode = 0;
    else if (page != nullptr && page == SignalFrame->TabSheet_fs)
        mode = 1;
    else if (page != nullptr && page == SignalFrame->TabSheet_Speed)
        mode = 2;
    else if (page != nullptr && page == SignalFrame->TabSheet_Acoustic)
        mode = 3;
    else
        mode = -1;

    if (mode >= 0) {
        SignalFrame->SetMode(mode);
        // Activation of the inputs the mode reads.
        auto use = [this](InstrumentInputT* selection, bool on) {
            if (selection == nullptr || Form == nullptr)
                return;
            if (on)
                Form->ActivateInput(selection);
            else
                Form->DeactivateInput(selection);
        };
        switch (mode) {
        case 0:
        case 3:
            use(SignalInput(), true);
            use(SpeedInput(), false);
            RefreshSignalInput();
            SignalFrame->ApplyParameter();
            break;
        case 1:
            use(SpeedInput(), true);
            use(SignalInput(), true);
            SignalFrame->ApplySpeedInput();
            RefreshSignalInput();
            SignalFrame->ApplyOrderParameter();
            break;
        case 2:
            use(SpeedInput(), true);
            use(SignalInput(), false);
            SignalFrame->ApplySpeedInput();
            SignalFrame->ApplySpeedParameter();
            SignalFrame->ApplySpeedUnit();
            break;
        }
    }
    SignalFrame->ArrangePage();
    UpdateParameterPanel();
    UpdateBandCaption();
    return mode >= 0 && mode != before;
}

void RivloChannelT::RefreshSignalInput() {
    if (SignalFrame == nullptr)
        return;
    SignalFrame->ApplyInput(false);
    VAZInput* input = SignalInput() != nullptr ? SignalInput()->GetCurrentInput() : nullptr;
    if (input == nullptr)
        return;
    NotifyInputDescriptionChange(input);
    ReconfigureInput(input);
    NotifyOverload(input);
    NotifyUnderload(input);
    SignalFrame->ApplyGain(nullptr);
}

bool RivloChannelT::IsUsable() {
    if (MeasMode() != 3)
        return true;
    Sensor* sensor = SignalSensor();
    return sensor != nullptr && sensor->GetQuantityID() == kQuantitySoundPressure;
}

Sensor* RivloChannelT::SignalSensor() const {
    VAZInput* input = SignalInput() != nullptr ? SignalInput()->GetCurrentInput() : nullptr;
    return input != nullptr ? input->GetSensor() : nullptr;
}

int RivloChannelT::Start(double cycleLength) {
    if (!Shown)
        return -105;
    switch (MeasMode()) {
    case 0:
        BuildWidebandChain();
        break;
    case 1:
        BuildOrderChain();
        break;
    case 2:
        BuildSpeedChain();
        break;
    case 3:
        BuildAcousticChain();
        break;
    }
    NewHistory(cycleLength);
    StartLimits();
    GainChanged = 0;
    ValuePresent = false;
    return 0;
}

int RivloChannelT::Stop() {
    for (VAZEndpoint* endpoint : {ValueEndpoint, SpectralEndpoint})
        if (endpoint != nullptr)
            endpoint->DisconnectFromParent();
    ShowStopped();
    ValuePresent = true;
    return 0;
}

void RivloChannelT::ShowBand(bool visible) {
    if (StatBand != nullptr)
        StatBand->Visible = visible;
}

void RivloChannelT::ColourStatistics() {
    if (StatStyle != nullptr)
        StatStyle->TextColor = Color;
}

bool RivloChannelT::CursorActive(int which) const {
    if (Form == nullptr || which < 0 || which > 1 || Form->Cursors[which] == nullptr)
        return false;
    return Form->Cursors[which]->IsOn();
}

bool RivloChannelT::ReadoutOn(int which) const {
    if (which == kCursorDiff)
        return Form != nullptr && Form->GroupBox_CursorDiff != nullptr &&
               Form->GroupBox_CursorDiff->Visible();
    return CursorActive(which);
}

// ---- The limit and reporter frames ----

void RivloChannelT::SetUpLimitAndOutputPages(const UnicodeString& caption) {
    if (Form->PageControl_Alarm != nullptr) {
        AlarmPage = Form->PageControl_Alarm->AppendPage(&Color, true, true);
        AlarmPage->SetCaption(caption);
        AlarmFrame = new TFrame_Alarm(Form);
        AlarmFrame->SetName("Frame_Alarm_" + caption);
        AlarmFrame->SetParent(AlarmPage);
        AlarmFrame->SetAlign(alClient);
        AlarmFrame->SetChannel(this);
    }
    if (Form->PageControl_Output != nullptr) {
        OutputPage = Form->PageControl_Output->AppendPage(&Color, true, false);
        OutputPage->SetCaption(caption);
        OutputFrame = new TFrameOutput_Rvl(OutputPage);
        OutputFrame->SetName("Frame_Output_" + caption);
        OutputFrame->SetParent(OutputPage);
        OutputFrame->SetAlign(alClient);
        Form->BindReporterPanel(*OutputFrame, this);
        OutputFrame->InitTree();
    }
}

void RivloChannelT::LocalizeLimitAndOutputFrames() {
    if (AlarmFrame != nullptr)
        TranslateComponent(AlarmFrame, PlotterDomain);
    if (OutputFrame != nullptr) {
        TranslateComponent(OutputFrame, PlotterDomain);
        OutputFrame->Localize();
    }
}

void RivloChannelT::BuildAcousticChain() {
    if (SignalFrame != nullptr && SignalFrame->Frame_Acoustic != nullptr)
        SignalFrame->Frame_Acoustic->BuildChain();
}

void RivloChannelT::StartLimits() {
    if (AlarmFrame != nullptr)
        AlarmFrame->Start();
}

void RivloChannelT::ResetLimitHistories() {
    if (AlarmFrame != nullptr)
        AlarmFrame->Reset();
}

void RivloChannelT::ActivateReporters() {
    if (OutputFrame != nullptr)
        OutputFrame->ActivateOutputs(AlarmState());
}

void RivloChannelT::DeactivateReporters() {
    if (OutputFrame != nullptr)
        OutputFrame->DeactivateOutputs();
}

int RivloChannelT::AlarmState() const { return AlarmFrame != nullptr ? AlarmFrame->GetState() : 0; }

void RivloChannelT::IncludeLimitLines(AxisDataRangeT& range) {
    if (AlarmFrame == nullptr)
        return;
    for (TChartSeries* line : {AlarmFrame->GetAlarmSeries(), AlarmFrame->GetWarningSeries()})
        if (line != nullptr && line->Count() > 0)
            range.include(line->YValues());
}

void RivloChannelT::ColourLimitLines() {
    if (AlarmFrame != nullptr)
        AlarmFrame->ApplyColour();
}

void RivloChannelT::GetLimitConfiguration(TStringList* lines, int index) {
    if (AlarmFrame != nullptr)
        AlarmFrame->GetConfiguration(lines, index);
}

void RivloChannelT::SetLimitConfiguration(ConfigIOT& config) {
    if (AlarmFrame != nullptr)
        AlarmFrame->SetConfiguration(config, GetIndex());
}

void RivloChannelT::GetOutputConfiguration(TStringList* lines, int index) {
    if (OutputFrame != nullptr)
        OutputFrame->GetConfiguration(lines, index);
}

void RivloChannelT::SetOutputConfiguration(ConfigIOT& config) {
    if (OutputFrame != nullptr)
        OutputFrame->SetConfiguration(config, GetIndex());
}

void RivloChannelT::SetPanelText(int panel, const UnicodeString& text) {
    if (StatusBar == nullptr || panel < 0 || panel >= StatusBar->Panels()->Count())
        return;
    StatusBar->Panels()->Items(panel)->SetText(text);
}

