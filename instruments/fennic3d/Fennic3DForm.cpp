// The analyzer window with 3D views: its controls, construction and
// destruction, the instrument types, texts, layouts and the hand-over of
// inputs and outputs from the manager.
#include "Fennic3DForm.h"
#include "FennicFrameBearing.h"
#include "FennicFrameMarkers.h"

#include "ButtonGlyphs.h"
#include "ExampleReport.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameChartSettings.h" // V
#include "Fennic3DFrameChartView.h"     // V
#include "Fennic3DFrameExport.h"
#include "Fennic3DFrameSignal.h"
#include "FennicSignalFrames.h"
#include "Fennic3DChannel.h"
#include "InstrumentFormParts.h"
#include "Numinputhelper.h"
#include "OutputGeneric.h"
#include "Printers.h"
#include "Translate.h"
#include "VAZEndpoint.h"
#include "WallClockMemory.h"
#include "ZoomGlyphs.h"

#include <algorithm>

namespace {

using fennic3d::T;

} // namespace

// ---------------------------------------------------------------- window

TForm_Fennic3D::TForm_Fennic3D(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    CreateControls();
    // The axes' zoom buttons get their pictures.
    SetZoomGlyphsOf(this);
    SetButtonGlyph(SpeedButton_fScale, bgAutoScale);
    channelCount = 0;
    frequencyAxis = Chart1->BottomAxis();

    frequencyConstraints =
        std::make_unique<AxisConstraintsT>(10, grid_1_2_5, 0.0, 1000.0, 1.0, 1000.0);
    frequencyNavigator = std::make_unique<AxisNavigatorT>(
        frequencyAxis, ChartTool_Arrows_f, nullptr, VrBButton_fZoomIn, VrBButton_fZoomOut,
        frequencyConstraints.get(), Chart1, nullptr);
    amplitudeConstraintsLin = std::make_unique<AxisConstraintsT>();
    amplitudeConstraintsLog =
        std::make_unique<AxisConstraintsT>(1, grid_log_decades, 1e-12, 1e12, 100.0, 1e10);
    rangeInput = std::make_unique<RangeInputT>();

    Localize();
    TypeNumber = 450;
    DrawChart();

    InitClock();
    InitFrequencyRange();
    CreateChannel();
    CreateEndpoints();
    InitOutputs();
    InitChart();
    InitReport();
    CreateFrames();
    InitTrigger();
    InitLimits();
    InitDefaults();
    BindHandlers();

    Localize();
    CompressView();
}

TForm_Fennic3D::~TForm_Fennic3D() {
    Destroying = true;
    rangeInput.reset();
    if (channels[0]) {
        RemoveChannel(channels[0].get());
        channels[0].reset();
    }
    // The endpoints went with the channel.
    speedEndpoint = nullptr;
    digitalLevelEndpoint = nullptr;
    usedOutputs.clear();
    outputInfos.clear();
    frequencyNavigator.reset();
}

void TForm_Fennic3D::DrawChart() {
    TBitmap bitmap(std::max(1, Chart1->Width()), std::max(1, Chart1->Height()));
    Chart1->Draw(bitmap.Canvas(), TRect{0, 0, bitmap.Width(), bitmap.Height()});
}

FennicChannelHost* TForm_Fennic3D::GetChannel(int index) const {
    return index == 0 ? channels[0].get() : nullptr;
}

void TForm_Fennic3D::RedrawAllChannels() {
    RedrawViews();
}

// ---------------------------------------------------------------- construction steps

void TForm_Fennic3D::InitClock() {
    GetCentralWallClock();
    wallClock = CentralWallClock;
    startTime = wallClock ? static_cast<double>(wallClock->now()) : static_cast<double>(Now());
}

void TForm_Fennic3D::CreateChannel() {
    const int list = ComboBoxWithIndex_Trigger->AppendList();
    channelCount = 1;
    channels[0] = std::make_unique<Fennic3DChannel>(this);
    Fennic3DChannel* channel = channels[0].get();
    AddChannel(channel);
    channel->SetIndex(0);
    channel->Color = static_cast<TColor>(0xFF0000);
    channel->ValueAxis = Chart1->CustomAxes()->Items(0);
    channel->PhaseAxis = Chart1->CustomAxes()->Items(1);
    channel->SpectrumSeries = Series_1;
    channel->PhaseSeries = SeriesPhase_1;
    channel->StatusBar = StatusBar_1;
    channel->ValueZoomIn = VrBButton_YZoomIn_1;
    channel->ValueZoomOut = VrBButton_YZoomOut_1;
    channel->PhaseZoomIn = VrBButton_PZoomIn_1;
    channel->PhaseZoomOut = VrBButton_PZoomOut_1;
    channel->ValueArrows = ChartTool_YArrows_1;
    channel->PhaseArrows = ChartTool_PhaseArrows_1;
    channel->Init();
    ComboBoxWithIndex_Trigger->AppendItem(list, "1", 0, static_cast<TColor>(0xFFFFFF),
                                          channel->Color, false);
    ShowChannelAfterCreation();
}

void TForm_Fennic3D::CreateEndpoints() {
    Fennic3DChannel* channel = Channel();
    channel->AddEndpoint(digitalLevelEndpoint);
    digitalLevelEndpoint->SetInstrument(this, 0);
    channel->AddEndpoint(speedEndpoint);
    speedEndpoint->SetInstrument(this, 5);
}

void TForm_Fennic3D::InitOutputs() {
    TTreeNode* used = nullptr;
    InitTree(TreeView_Outputs, outputRoot, used);
    usedOutputRoot = used;
    popupTree = nullptr;
    pressOutsideText = false;
    // E-mail, large display, radio socket, digital output.
    for (int kind : {1, 2, 3, 4})
        SupportedOutputKinds.push_back(kind);
}

// The report tree gets its variables; the example report and the order of
// the variables come with the report itself. No printer driver gets a set-up
// of its own and no keys are sent to any window.
void TForm_Fennic3D::InitReport() {
    ReportTree1->SetReportComboBox(ComboBox_Reports);
    ReportTree1->SetVariableNameArray(reportVariableNames.data(),
                                      static_cast<int>(reportVariableNames.size()));
    ReportTree1->SetConfigName("");
    SetUpReportVariableOrder(); // R
    graphicVariables = {9, 10};
    ReportTree1->SetGraphicVariablesIndexArray(graphicVariables.data(),
                                               static_cast<int>(graphicVariables.size()));
    AddExampleReport();   // R
    BindReportControls(); // R
    printer = ChooseReportPrinter(Caption(), Label_Printer);
    if (printer == nullptr)
        TabSheet_Report->SetTabVisible(false);
}

// The markers, export, bearing, waterfall, chart settings and cursor frames
// come with the next stage; until then their pages stay empty. The signal
// pages are initialised where the bearing catalogue frame would be made.
// The frames in the order of the window's frame table; then the set-ups in
// their order: the waterfall (knowing the 3D cursor panel), the chart view,
// the chart settings (which call into the view), the cursor panels.
void TForm_Fennic3D::CreateFrames() {
    // L: markers first, then the limit table of the limits page
    CreateLimitAndMarkerFrames();
    // R: export frame
    CreateExportFrame();
    // end R
    // B: bearing frame and catalogue
    CreateBearingFrames();
    // The signal pages follow the bearing catalogue.
    Frame_Signals->Init();
    // W: waterfall chart
    chartFrame = new TFrame_Chart(this);
    chartFrame->SetParent(Panel_ChartExt);
    chartFrame->SetName("Frame_Chart");
    chartFrame->SetAlign(alClient);
    chartFrame->SetVisible(view3D);
    // end W
    // V: chart view and settings frames (the settings' set-up calls into the view)
    chartViewFrame = new TChartView_Fyx3D(this);
    chartViewFrame->SetParent(TabSheet_View3D);
    chartViewFrame->SetName("Frame_ChartView");
    chartViewFrame->SetAlign(alClient);
    chartSettingsFrame = new TChartSettings_Fyx3D(this);
    chartSettingsFrame->SetParent(TabSheet_Display);
    chartSettingsFrame->SetName("Frame_ChartSettings");
    chartSettingsFrame->SetLeft(0);
    chartSettingsFrame->SetTop(0);
    chartSettingsFrame->SetVisible(view3D);
    // end V
    // C: cursor panels (made here; initialised after the chart frame's set-up)
    CreateCursorFrames();
    // end C
    chartFrame->cursorFrame = cursor3DFrame;
    chartFrame->Init();
    chartViewFrame->Init();
    chartSettingsFrame->Init();
    // C: cursor panels' set-up and links
    InitCursorFrames();
    // end C
}

// The limit curves come with the next stage: the limit check stays off.
void TForm_Fennic3D::InitLimits() {
    CheckBox_LimitsOn->SetChecked(false);
    limitsOn = false;
    limitViolated = false;
}

// ---------------------------------------------------------------- type

int TForm_Fennic3D::ApplyTypeNumber(unsigned typeNumber) {
    if (typeNumber > 1000)
        return -100;
    return SetInstrumentType(static_cast<int>(typeNumber));
}

int TForm_Fennic3D::SetInstrumentType(int type) {
    if (type != 440 && type != 450)
        return -100;
    if (type == 440) {
        // Envelope and acoustics go; "FFT Frequenzanalyse" stays.
        while (cxComboBox_Mode->Items()->Count() > 1)
            cxComboBox_Mode->Items()->Delete(1);
        TabSheet_Limits->SetTabVisible(false);
        featureLevel = 1;
    } else {
        featureLevel = 2;
    }
    // R: the export frame's storage methods follow the level.
    if (exportFrame)
        exportFrame->FillStorageMethods(featureLevel);

    // The brand controls are aligned again by ApplyCompany.
    VrWebLabel1->SetAlign(alNone);
    Label_Copyright->SetAlign(alNone);
    Image_Company->SetAlign(alNone);
    Label_Copyright->SetTop(Label_Copyright->Top() + 1);
    Image_Company->SetTop(Image_Company->Top() + 1);
    TypeNumber = type;
    if (Channel())
        ActivateInput(Channel()->GetInput24());
    SetCaption();
    ReportTree1->InstrumentID = type;
    ReportTree1->PrintJobTitle = Caption();
    ComboBox_ModeChange(cxComboBox_Mode);
    return 0;
}

// ---------------------------------------------------------------- texts

void TForm_Fennic3D::Localize() {
    TForm_VAZInstrument::Localize();
    TranslateComponent(this, Analyzer3DDomain);
    const UnicodeString channel = T(" Kanal ");
    const char* bound[5] = {"Sensor", "Signalquelle", "Messgröße", "Einheit", "Kennwert"};
    for (int b = 0; b < 5; ++b)
        reportVariableNames[b] = T(bound[b]) + channel + "1";
    const char* single[8] = {"FFT-Methode",   "Datum",         "Zeit",      "Programmversion",
                             "Messgrafik 2D", "Messgrafik 3D", "Messdatum", "Messzeit"};
    for (int s = 0; s < 8; ++s)
        reportVariableNames[5 + s] = T(single[s]);
    if (bearingFrame) // B
        bearingFrame->Localize();
    if (ReportTree1)
        ReportTree1->Localize();
}

// ---------------------------------------------------------------- view

void TForm_Fennic3D::SetSettingsReadOnly(bool readOnly) {
    const bool e = !readOnly;
    if (TPageControl* pages = Frame_Signals ? Frame_Signals->PageControl_Signal : nullptr) {
        for (int i = 0; i < pages->PageCount(); ++i)
            pages->Pages(i)->SetEnabled(e);
    }
    cxComboBox_Mode->SetEnabled(e);
    if (bearingFrame) // B
        bearingFrame->SetReadOnly(readOnly);
    TabSheet_Trigger->SetEnabled(e);
    TabSheet_ExtendedFFT->SetEnabled(e);
    TabSheet_Display->SetEnabled(e);
    Chart1->SetEnabled(e);
    for (int i = 0; i < PageControl_Peak->PageCount(); ++i)
        PageControl_Peak->Pages(i)->SetEnabled(e);
    TabSheet_Limits->SetEnabled(e);
    TabSheet_Cursor->SetEnabled(e);
    TabSheet_DataTransfer->SetEnabled(e);
    ReportTree1->SetEnabled(e);
    Button_PrinterSettings->SetEnabled(e);
    TabSheet_Output->SetEnabled(e);
}

int TForm_Fennic3D::ExpandView() {
    if (Expanded)
        return 0;
    GrowForSettingsPagesOf(*this, T("<< Nur Anzeige"));
    Panel_Copyright->SetTop(1000);
    Expanded = true;
    return 0;
}

int TForm_Fennic3D::CompressView() {
    if (!Expanded)
        return 0;
    ShrinkForSettingsPagesOf(*this, T("Erweitert >>"));
    Expanded = false;
    return 0;
}

int TForm_Fennic3D::ApplyCompany(int brand) {
    ApplyBrandOf(*this, brand, 2002, Image_Company);
    return 0;
}

// ---------------------------------------------------------------- inputs and outputs

int TForm_Fennic3D::SetFilterOrder(std::uint8_t order) {
    if (order == FilterOrder)
        return 0;
    FilterOrder = order;
    UpdateFFTSettings();
    if (SwitchedOn)
        SwitchOn();
    return 0;
}

int TForm_Fennic3D::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    if (Destroying)
        return -105;
    TForm_VAZInstrument::SetOutputList(outputs);
    if (outputRoot)
        outputRoot->DeleteChildren();
    outputInfos.clear();
    for (OutputGenericT* output : AvailableOutputs) {
        const int kind = output ? output->GetType() : 0;
        if (kind < 1 || kind > 4)
            continue;
        TTreeNode* node = nullptr;
        AddOutput(TreeView_Outputs, outputInfos, outputRoot, node, output);
    }
    outputStateSent = false;
    return 0;
}

int TForm_Fennic3D::NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) {
    if (Destroying)
        return -105;
    if (TForm_VAZInstrument::NotifyOutputLoss(lost) == 1)
        CheckUsedOutputs(outputInfos, usedOutputs);
    return 0;
}

int TForm_Fennic3D::SetInputList24(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList24(inputs);
    if (Channel())
        Channel()->UpdateInputStatus(Channel()->AnalogInput());
    return 0;
}

// The markers and bearing frames keep their own speed lists once they exist;
// the window's list is filled here.
int TForm_Fennic3D::SetInputList1(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList1(inputs);
    if (Channel() && Channel()->GetInput1()) {
        Channel()->GetInput1()->UpdateInputBox(ComboBox_SpeedInputs);
        if (markersFrame) // L
            Channel()->GetInput1()->UpdateInputBox(markersFrame->ComboBox_SpeedInputs);
        if (bearingFrame) // B
            Channel()->GetInput1()->UpdateInputBox(bearingFrame->ComboBox_SpeedInputs);
    }
    return 0;
}

int TForm_Fennic3D::NotifyInputDescriptionChange(VAZInput* input) {
    if (Channel())
        Channel()->UpdateInputStatus(input);
    return 0;
}

int TForm_Fennic3D::NotifyGainChange(VAZInput* input) {
    if (TFrame_SignalFyx* frame = SignalFrame())
        frame->OnGainChange(input);
    return 0;
}

int TForm_Fennic3D::NotifyAutoRangeChange(VAZInput* input) {
    if (TFrame_SignalFyx* frame = SignalFrame())
        frame->OnAutoRangeChange(input);
    return 0;
}

int TForm_Fennic3D::ReconfigureInput(VAZInput* input) {
    if (TFrame_SignalFyx* frame = SignalFrame())
        frame->OnSensorChange(input);
    UpdateStartAllowed();
    return 0;
}

int TForm_Fennic3D::NotifySensorChangeCh(VAZInput* input, int channel) {
    if (channel == 0)
        if (TFrame_SignalFyx* frame = SignalFrame())
            frame->OnSensorChange(input);
    UpdateStartAllowed();
    return 0;
}

int TForm_Fennic3D::NotifydBChange(int kind) {
    if (TFrame_SignalFyx* frame = SignalFrame())
        frame->OnDbReferenceChange(kind);
    return 0;
}

TFrame_SignalFyx* TForm_Fennic3D::SignalFrame() const {
    return Channel() ? Channel()->GetSignalFrame() : nullptr;
}

void TForm_Fennic3D::NotifyFrequencyRange() {
    if (Channel() && Channel()->AnalogInput())
        ApplyFrequencyLimit();
}

