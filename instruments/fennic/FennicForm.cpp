// The analyzer window: its controls as the form stores them, construction,
// destruction and the window's message map.
#include "FennicForm.h"

#include "ButtonGlyphs.h"
#include "ExampleReport.h"
#include "FennicChannel.h"
#include "FennicFrameFFT.h"
#include "FennicSignalFrames.h"
#include "Gettext.h"
#include "InstrumentFormParts.h"
#include "Printers.h"
#include "VAZEndpoint.h"
#include "ZoomGlyphs.h"

#include <algorithm>

namespace {

using fennic::T;

// Channel colours, channel 1 to 4.
constexpr TColor kChannelColors[4] = {clBlue, clPurple, clGreen, static_cast<TColor>(16512)};

// Panels of a channel's status bar and their widths.
constexpr StatusPanelSpec kStatusPanels[8] = {{"Sensor", 90}, {"Gerät", 90}, {"Acc", 50},
                                              {"RMS", 40},    {"V:", 50},    {"<1%", 40},
                                              {">95%", 40},   {"Aus", 90}};

UnicodeString Suffixed(const char* name, int i) {
    return UnicodeString(name) + "_" + IntToStr(i + 1);
}

} // namespace

// ---------------------------------------------------------------- window

TForm_Fennic::TForm_Fennic(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    CreateControls();
    // The axes' zoom buttons get their pictures.
    SetZoomGlyphsOf(this);
    // So do the display page's speed buttons.
    SetZoomModeGlyphs(SpeedButton_ZoomMax, SpeedButton_ZoomOneScale, SpeedButton_SplitZoomMax,
                      SpeedButton_SplitZoomOneScale);
    SetButtonGlyph(SpeedButton_fScale, bgAutoScale);

    NumChannels = 0;
    FreqConstraints = std::make_unique<AxisConstraintsT>(10, grid_1_2_5, 0.0, 2000.0, 10.0, 2000.0);
    FreqNavigator = std::make_unique<AxisNavigatorT>(Chart1->BottomAxis(), ChartTool_Arrows_f,
                                                     nullptr, VrBButton_fZoomIn, VrBButton_fZoomOut,
                                                     FreqConstraints.get(), Chart1, nullptr);
    YLinConstraints = std::make_unique<AxisConstraintsT>();
    YLogConstraints =
        std::make_unique<AxisConstraintsT>(1, grid_log_decades, 1e-12, 1e12, 100.0, 1e10);
    PhaseConstraints = std::make_unique<AxisConstraintsT>();
    GraphicVariables.clear();
    OfferedReportVariables.clear();
    for (UnicodeString& name : ReportVariableNames)
        name = "";
    OutputTree.clear();
    UsedOutputs.clear();

    Localize();

    TypeNumber = 410;
    SetMinorVersion(MinorVersion);

    ExportRequest = false;
    NumChannels = 0;
    DrawChart();

    CreateUnitsAndFftFrame();
    CreateChannels();

    Channels[0]->AddEndpoint(TriggerEndpoint);
    Channels[0]->AddEndpoint(SpeedEndpoint);
    TriggerEndpoint->SetInstrument(this, 0);
    SpeedEndpoint->SetInstrument(this, 6);

    InitOutputs();
    InitCursors();
    InitFrequencyAxis();

    SetupReport();

    CreateSettingsFrames();

    InitTriggerControls();
    InitDisplayControls();

    Localize();
    FitStatusBars();
}

TForm_Fennic::~TForm_Fennic() {
    Destroying = true;
    for (auto& channel : Channels) {
        if (!channel)
            continue;
        RemoveChannel(channel.get());
        channel.reset();
    }
    // The endpoints went with channel 1.
    TriggerEndpoint = nullptr;
    SpeedEndpoint = nullptr;
    UsedOutputs.clear();
    OutputTree.clear();
    FreqNavigator.reset();
    FreqConstraints.reset();
    YLinConstraints.reset();
    YLogConstraints.reset();
    PhaseConstraints.reset();
}

FennicChannel* TForm_Fennic::GetChannel(int index) const {
    if (index < 0 || index > 3)
        return nullptr;
    return Channels[index].get();
}

void TForm_Fennic::DrawChart() {
    if (!Chart1)
        return;
    TBitmap bitmap(std::max(1, Chart1->Width()), std::max(1, Chart1->Height()));
    Chart1->Draw(bitmap.Canvas(), TRect{0, 0, bitmap.Width(), bitmap.Height()});
}

void TForm_Fennic::CreateUnitsAndFftFrame() {
    const int list = ComboBox_fUnit->AppendList();
    ComboBox_fUnit->AppendItem(list, "Hz", 0, clWindowText, clWindow, true);
    ComboBox_fUnit->AppendItem(list, "1/min", 1, clWindowText, clWindow, true);
    ComboBox_fUnit->AppendItem(list, T("Ordnung, Hz"), 2, clWindowText, clWindow, true);
    ComboBox_fUnit->AppendItem(list, T("Ordnung, 1/min"), 3, clWindowText, clWindow, true);
    ComboBox_fUnit->ActivateList(list);
    ComboBox_fUnit->SetItemIndexOf(0);
    FreqUnit = 0;
    OrderAxis = false;
    InputSampleRate = 1.0;
    InputLowPass = 40000.0;
    UnitText = "Hz";
    UnitSymbol = "f";
    UnitName = T("Frequenz");
    OrderUnitText = "";
    OrderSymbol = "";
    OrderName = "";
    UnitToHz = 1.0;
    HzToUnit = 1.0;
    EditDecimals = 3;
    CursorDecimals = 3;

    FftFrame = new TFrame_FFT(this);
    FftFrame->SetName("Frame_FFT");
    FftFrame->SetParent(TabSheet_ExtendedFFT);
    FftFrame->SetAlign(alClient);
    FftFrame->Initialize();
    FftFrame->SetupAnalysisRange(0.1, 10.0, 1000.0, 40000.0, 1.0);
    Speed = 0.0;
}

void TForm_Fennic::CreateChannels() {
    const int list = ComboBoxWithIndex_Trigger->AppendList();
    ComboBoxWithIndex_Trigger->InsertItem(list, 0, "In", 3, clWhite, clBlack, false);
    NumChannels = 1;
    for (int i = 0; i < 4; ++i) {
        ComboBoxWithIndex_Trigger->AppendItem(list, IntToStr(i + 1), i, clWhite, kChannelColors[i],
                                              false);
        Channels[i] = std::make_unique<FennicChannel>(this);
        FennicChannel* channel = Channels[i].get();
        AddChannel(channel);
        channel->SetIndex(i);
        channel->Color = kChannelColors[i];
        channel->ValueAxis = Chart1->CustomAxes()->Items(i);
        channel->PhaseAxis = Chart1->CustomAxes()->Items(i + 4);
        channel->SpectrumSeries = Series[i];
        channel->PhaseSeries = SeriesPhase[i];
        channel->StatusBar = StatusBars[i];
        channel->ValueZoomIn = VrBButton_YZoomIn[i];
        channel->ValueZoomOut = VrBButton_YZoomOut[i];
        channel->PhaseZoomIn = VrBButton_PZoomIn[i];
        channel->PhaseZoomOut = VrBButton_PZoomOut[i];
        channel->ValueArrows = ChartTool_YArrows[i];
        channel->PhaseArrows = ChartTool_PhaseArrows[i];
        channel->CursorLabels = {Label_Cursor1[i], Label_Cursor2[i], Label_CursorDiff[i]};
        channel->SetupSeries();
        // Axes, arrows and buttons carry the channel colour from the start,
        // not only after the first colour change.
        channel->ApplyColor();
    }
    Channels[0]->ShowChannel();
    Panel_NumChannels->SetCaption(IntToStr(NumChannels) + " " + T("Kanal"));
}

void TForm_Fennic::SetupReport() {
    ReportTree1->SetReportComboBox(ComboBox_Reports);
    ReportTree1->SetVariableNameArray(ReportVariableNames.data(),
                                      static_cast<int>(ReportVariableNames.size()));
    ReportTree1->SetConfigName("");
    ReportTree1->OnPrintVariable = [this](TObject* sender, int index,
                                          PrintableReportVariable*& var) {
        ReportTree1PrintVariable(sender, index, var);
    };
    UpdateReportVariableList();
    GraphicVariables = {24};
    ReportTree1->SetGraphicVariablesIndexArray(GraphicVariables.data(),
                                               static_cast<int>(GraphicVariables.size()));
    CreateExampleReport();

    // The printer set-up dialog is never run on its own here: a printer
    // that needed it is treated like any other.
    Printer = ChooseReportPrinter(Caption(), Label_Printer);
    if (Printer == nullptr)
        TabSheet_Report->SetTabVisible(false);
}

void TForm_Fennic::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    case WM_MOVE:
        AlignMainInstrument();
        result = 0;
        return;
    case WM_COPYDATA:
    case WM_EXITSIZEMOVE: {
        TMessage message{msg, wParam, lParam, 0};
        ProcessMessage(message);
        result = message.Result;
        return;
    }
    default:
        TForm::Dispatch(msg, wParam, lParam, result);
    }
}

void TForm_Fennic::FitStatusBars() {
    int height = 0;
    for (TStatusBar* bar : StatusBars)
        if (bar && bar->Visible())
            height += bar->Height();
    Panel_Channels->SetHeight(height);
}

// Colours of a status panel by the state of its channel: sensor and source
// turn red when missing or invalid while measuring, the range panels show
// under- and overload, the flash state marks the source.
void TForm_Fennic::StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect) {
    if (!bar || !panel)
        return;
    const int index = static_cast<int>(bar->Tag);
    FennicChannel* channel = GetChannel(index);
    if (!channel)
        return;
    const InstrumentInputT* input = channel->GetInput24();
    const bool on = SwitchedOn;
    TCanvas& canvas = bar->Canvas();
    canvas.Brush.Style = bsSolid;
    TColor back = bar->Color();
    TColor text = bar->Font().Color;
    switch (panel->Index()) {
    case 5:
        back = on && input->IsUnderload() ? clYellow : clWindow;
        text = on && input->IsUnderload() ? clBlack : clGrayText;
        break;
    case 6:
        back = on && input->IsOverload() ? clRed : clWindow;
        text = on && input->IsOverload() ? clWhite : clGrayText;
        break;
    case 0:
        if (on) {
            back = input->IsSensorConnected() ? clWindow : clRed;
            text = input->IsSensorConnected() ? bar->Font().Color : clWhite;
        }
        break;
    case 1:
        if (channel->FlashState) {
            back = clYellow;
        } else if (on) {
            const bool valid = GetChannelValid(index) != 0;
            back = valid ? clWindow : clRed;
            text = valid ? bar->Font().Color : clWhite;
        }
        break;
    default:
        back = clBtnFace;
        break;
    }
    DrawStatusPanelText(canvas, rect, bar, back, text, panel->Text());
}

// ---------------------------------------------------------------- controls

// The controls as the form stores them: the chart area on top, the button
// row and the settings pages below, the brand line at the bottom.
void TForm_Fennic::CreateControls() {
    SetCaption("Fennic");
    SetClientWidth(504);
    SetClientHeight(613);
    Constraints.MinWidth = 512;
    Constraints.MinHeight = 615;

    // ---- lower area ----
    Panel_Controls = PlaceControl<TPanel>(this, this, "Panel_Controls", 0, 373, 504, 240);
    Panel_Controls->SetAlign(alBottom);
    Panel_Controls->BevelOuter = bvNone;

    VrPowerButton1 =
        PlaceButtonRowOf(*this, Panel_Controls, 504, "Erweitert", "VrPowerButton1", 424);

    PageControl_Settings =
        PlaceControl<TPageControl>(this, Panel_Controls, "PageControl_Settings", 0, 30, 504, 190);
    PageControl_Settings->SetAlign(alTop);
    TabSheet_Mode = PlacePage(this, PageControl_Settings, "TabSheet_Mode", "Betriebsart");
    TabSheet_Signal = PlacePage(this, PageControl_Settings, "TabSheet_Signal", "Signal");
    TabSheet_BearingDiagnostics =
        PlacePage(this, PageControl_Settings, "TabSheet_BearingDiagnostics", "Wälzlagerdiagnose");
    TabSheet_Trigger = PlacePage(this, PageControl_Settings, "TabSheet_Trigger", "Trigger");
    TabSheet_Resampling =
        PlacePage(this, PageControl_Settings, "TabSheet_Resampling", "FFT/Ordnung");
    TabSheet_ExtendedFFT = PlacePage(this, PageControl_Settings, "TabSheet_ExtendedFFT", "FFT");
    TabSheet_Display = PlacePage(this, PageControl_Settings, "TabSheet_Display", "Anzeige");
    TabSheet_Peak = PlacePage(this, PageControl_Settings, "TabSheet_Peak", "Amplitudenliste");
    TabSheet_Markers = PlacePage(this, PageControl_Settings, "TabSheet_Markers", "Markierung");
    TabSheet_Limits = PlacePage(this, PageControl_Settings, "TabSheet_Limits", "Grenzwerte");
    TabSheet_Cursor = PlacePage(this, PageControl_Settings, "TabSheet_Cursor", "Cursoren");
    TabSheet_DataTransfer =
        PlacePage(this, PageControl_Settings, "TabSheet_DataTransfer", "Datentransfer");
    TabSheet_Report = PlacePage(this, PageControl_Settings, "TabSheet_Report", "Bericht");
    TabSheet_Output = PlacePage(this, PageControl_Settings, "TabSheet_Output", "Melder");
    PageControl_Settings->SetActivePage(TabSheet_ExtendedFFT);

    Image_Company = PlaceBrandPanelOf(*this, Panel_Controls, 220, 504, "Image_Company");
    Shape_CopyrightLine =
        PlaceControl<TShape>(this, Panel_Controls, "Shape_CopyrightLine", 0, 218, 504, 1);

    // ---- mode page ----
    cxComboBox_Mode =
        PlaceControl<TImageComboBox>(this, TabSheet_Mode, "cxComboBox_Mode", 8, 8, 380, 22);
    ImageList_Modes = new TImageList(this);
    ImageList_Modes->SetName("ImageList_Modes");
    // The list holds no pictures: the box shows its texts alone, without an
    // empty picture place before them.
    const char* modes[7] = {"FFT mit automatischer Einstellung nach Frequenzachse",
                            "FFT mit manueller Einstellung",
                            "Hüllkurvenanalyse zur Wälzlagerdiagnose",
                            "Spektrale Leistungsdichte",
                            "Frequenzgangfunktion (Übertragungsfunktion)",
                            "Akustik (FFT mit Bewertungsfilter)",
                            "Akustik (niederfrequent, linear)"};
    for (int m = 0; m < 7; ++m)
        cxComboBox_Mode->Items()->Add(T(modes[m]), m, m);
    cxComboBox_Mode->SelectByValue(0);
    ComboBox_SpeedInputs =
        PlaceControl<TComboBox>(this, TabSheet_Mode, "ComboBox_SpeedInputs", 8, 40, 240, 22);
    Label_Bearing = PlaceControl<TLabel>(this, TabSheet_Mode, "Label_Bearing", 8, 70, 380, 16);

    // ---- signal page ----
    // The page is too low for the input and the measurement group one
    // above the other.
    SignalFramesProfileT signalProfile;
    signalProfile.GroupsSideBySide = true;
    Frame_Signals = new TFrame_SignalsFyx(this, signalProfile);
    Frame_Signals->SetName("Frame_Signals");
    Frame_Signals->SetParent(TabSheet_Signal);
    Frame_Signals->SetAlign(alClient);

    // ---- trigger page ----
    CheckBox_TriggerOn = PlaceControl<TCheckBox>(this, TabSheet_Trigger, "CheckBox_TriggerOn", 8, 8,
                                                 120, 17, "Trigger ein");
    // Repetition and source are two groups of radio buttons.
    auto* modeGroup =
        PlaceControl<TPanel>(this, TabSheet_Trigger, "Panel_TriggerMode", 8, 28, 150, 44);
    modeGroup->BevelOuter = bvNone;
    RadioButton_TriggerRepeat = PlaceControl<TRadioButton>(
        this, modeGroup, "RadioButton_TriggerRepeat", 0, 4, 140, 17, "Wiederholt triggern");
    RadioButton_TriggerSingle = PlaceControl<TRadioButton>(
        this, modeGroup, "RadioButton_TriggerSingle", 0, 24, 140, 17, "Einmalig triggern");
    RadioButton_TriggerRepeat->SetChecked(true);
    auto* sourceGroup =
        PlaceControl<TPanel>(this, TabSheet_Trigger, "Panel_TriggerSource", 160, 4, 84, 44);
    sourceGroup->BevelOuter = bvNone;
    RadioButton_analog =
        PlaceControl<TRadioButton>(this, sourceGroup, "RadioButton_analog", 0, 4, 80, 17, "Analog");
    RadioButton_digital = PlaceControl<TRadioButton>(this, sourceGroup, "RadioButton_digital", 0,
                                                     24, 80, 17, "Digital");
    RadioButton_analog->SetChecked(true);
    ComboBoxWithIndex_Trigger = PlaceControl<TComboBoxWithIndex>(
        this, TabSheet_Trigger, "ComboBoxWithIndex_Trigger", 250, 8, 60, 22);
    VrNumEdit_Pretrigger =
        PlaceControl<VrNumEdit>(this, TabSheet_Trigger, "VrNumEdit_Pretrigger", 160, 56, 70, 21);
    VrNumEdit_Posttrigger =
        PlaceControl<VrNumEdit>(this, TabSheet_Trigger, "VrNumEdit_Posttrigger", 160, 80, 70, 21);
    GroupBox_TriggerLevel = PlaceControl<TGroupBox>(this, TabSheet_Trigger, "GroupBox_TriggerLevel",
                                                    320, 4, 170, 100, " Pegel ");
    VrNumEdit_TriggerLevel = PlaceControl<VrNumEdit>(this, GroupBox_TriggerLevel,
                                                     "VrNumEdit_TriggerLevel", 8, 20, 70, 21);
    Label_CurrentLevel = PlaceControl<TLabel>(this, GroupBox_TriggerLevel, "Label_CurrentLevel", 86,
                                              22, 76, 16, "--");
    VrPowerMeter_TriggerLevel = PlaceControl<TVrPowerMeter>(
        this, GroupBox_TriggerLevel, "VrPowerMeter_TriggerLevel", 8, 50, 154, 20);

    // ---- display page ----
    ComboBox_fUnit =
        PlaceControl<TComboBoxWithIndex>(this, TabSheet_Display, "ComboBox_fUnit", 8, 8, 120, 22);
    CheckBox_fGridFine = PlaceControl<TCheckBox>(this, TabSheet_Display, "CheckBox_fGridFine", 8,
                                                 36, 100, 17, "Gitter fein");
    ComboBox_fDiff =
        PlaceControl<TComboBox>(this, TabSheet_Display, "ComboBox_fDiff", 8, 58, 70, 22);
    CheckBox_fLockAutoscale = PlaceControl<TCheckBox>(
        this, TabSheet_Display, "CheckBox_fLockAutoscale", 8, 86, 110, 17, "Autoskalierung");
    SpeedButton_fScale =
        PlaceControl<TSpeedButton>(this, TabSheet_Display, "SpeedButton_fScale", 8, 108, 24, 24);
    SpeedButton_fScale->Hint = "Automatisch skalieren";
    BitBtn_fZoomIn = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_fZoomIn", 36, 108, 60,
                                           24, "Spreizen");
    BitBtn_fZoomOut = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_fZoomOut", 100, 108, 60,
                                            24, "Stauchen");
    CheckBox_YGridFine = PlaceControl<TCheckBox>(this, TabSheet_Display, "CheckBox_YGridFine", 180,
                                                 8, 100, 17, "Gitter fein");
    ComboBox_YDiff =
        PlaceControl<TComboBox>(this, TabSheet_Display, "ComboBox_YDiff", 180, 30, 70, 22);
    CheckBox_YLockAutoscale = PlaceControl<TCheckBox>(
        this, TabSheet_Display, "CheckBox_YLockAutoscale", 180, 56, 110, 17, "Autoskalierung");
    CheckBox_yLogAxis = PlaceControl<TCheckBox>(this, TabSheet_Display, "CheckBox_yLogAxis", 180,
                                                76, 110, 17, "Log Amplitude");
    BitBtn_YZoomIn = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_YZoomIn", 180, 108, 60,
                                           24, "Spreizen");
    BitBtn_YZoomOut = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_YZoomOut", 244, 108, 60,
                                            24, "Stauchen");
    const char* zoomNames[4] = {"SpeedButton_ZoomMax", "SpeedButton_ZoomOneScale",
                                "SpeedButton_SplitZoomMax", "SpeedButton_SplitZoomOneScale"};
    const char* zoomHints[4] = {"Jede Kurve maximiert", "Gleiche Nulllinie, gleiche Skalierung",
                                "Übereinander, jede Kurve maximiert",
                                "Übereinander, gleiche Skalierung"};
    for (int z = 0; z < 4; ++z) {
        ZoomButtons[z] = PlaceControl<TSpeedButton>(this, TabSheet_Display, zoomNames[z],
                                                    310 + 28 * z, 8, 24, 24);
        ZoomButtons[z]->Hint = zoomHints[z];
    }
    SpeedButton_ZoomMax = ZoomButtons[0];
    SpeedButton_ZoomOneScale = ZoomButtons[1];
    SpeedButton_SplitZoomMax = ZoomButtons[2];
    SpeedButton_SplitZoomOneScale = ZoomButtons[3];
    ComboBox_PhaseSize =
        PlaceControl<TComboBox>(this, TabSheet_Display, "ComboBox_PhaseSize", 310, 40, 180, 22);

    // ---- peak list page ----
    PageControl_Peak =
        PlaceControl<TPageControl>(this, TabSheet_Peak, "PageControl_Peak", 0, 0, 496, 162);
    PageControl_Peak->SetAlign(alClient);
    TabSheet_PeakSettings =
        PlacePage(this, PageControl_Peak, "TabSheet_PeakSettings", "Einstellungen");
    TTabSheet* peakSettings = TabSheet_PeakSettings;
    TTabSheet* peakList = PlacePage(this, PageControl_Peak, "TabSheet_PeakList", "Amplitudenliste");
    TTabSheet* hwList = PlacePage(this, PageControl_Peak, "TabSheet_HW", "Halbwertsbreite");
    ComboBox_PeakListMode =
        PlaceControl<TComboBox>(this, peakSettings, "ComboBox_PeakListMode", 8, 8, 140, 22);
    CheckBox_DrawPeak_f = PlaceControl<TCheckBox>(this, peakSettings, "CheckBox_DrawPeak_f", 8, 36,
                                                  120, 17, "Frequenz");
    CheckBox_DrawPeak_A = PlaceControl<TCheckBox>(this, peakSettings, "CheckBox_DrawPeak_A", 8, 56,
                                                  120, 17, "Amplitude");
    CheckBox_MarksOverlapAxes = PlaceControl<TCheckBox>(
        this, peakSettings, "CheckBox_MarksOverlapAxes", 8, 76, 160, 17, "Über Achsen zeichnen");
    CheckBox_HWInterpolation = PlaceControl<TCheckBox>(
        this, peakSettings, "CheckBox_HWInterpolation", 8, 96, 160, 17, "Lineare Interpolation");
    TrackBar_Valley =
        PlaceControl<TTrackBar>(this, peakSettings, "TrackBar_Valley", 200, 8, 150, 30);
    TrackBar_SeaLevel =
        PlaceControl<TTrackBar>(this, peakSettings, "TrackBar_SeaLevel", 200, 56, 150, 30);
    PxDataGrid_PeakList =
        PlaceControl<TPxDataGrid>(this, peakList, "PxDataGrid_PeakList", 0, 0, 488, 134);
    PxDataGrid_PeakList->SetAlign(alClient);
    PxDataGrid_HW = PlaceControl<TPxDataGrid>(this, hwList, "PxDataGrid_HW", 0, 0, 488, 134);
    PxDataGrid_HW->SetAlign(alClient);

    // ---- limits page ----
    PageControl_Limits = PlaceControl<TColorTabPageControl>(this, TabSheet_Limits,
                                                            "PageControl_Limits", 0, 0, 496, 162);
    PageControl_Limits->SetAlign(alClient);

    // ---- cursor page ----
    GroupBox_Cursor1 = PlaceControl<TGroupBox>(this, TabSheet_Cursor, "GroupBox_Cursor1", 4, 4, 160,
                                               120, " Cursor 1 ");
    GroupBox_Cursor2 = PlaceControl<TGroupBox>(this, TabSheet_Cursor, "GroupBox_Cursor2", 168, 4,
                                               160, 120, " Cursor 2 ");
    GroupBox_CursorDiff = PlaceControl<TGroupBox>(this, TabSheet_Cursor, "GroupBox_CursorDiff", 332,
                                                  4, 160, 120, " Differenz ");
    CheckBox_Cursor1_Active = PlaceControl<TCheckBox>(
        this, GroupBox_Cursor1, "CheckBox_Cursor1_Active", 8, 16, 60, 17, "Ein");
    CheckBox_Cursor2_Active = PlaceControl<TCheckBox>(
        this, GroupBox_Cursor2, "CheckBox_Cursor2_Active", 8, 16, 60, 17, "Ein");
    CheckBox_Cursor1_Active->Tag = 0;
    CheckBox_Cursor2_Active->Tag = 1;
    GroupBox_Cursor1->Tag = 0;
    GroupBox_Cursor2->Tag = 1;
    Label_f1 = PlaceControl<TLabel>(this, GroupBox_Cursor1, "Label_f1", 8, 36, 144, 16);
    Label_f2 = PlaceControl<TLabel>(this, GroupBox_Cursor2, "Label_f2", 8, 36, 144, 16);
    Label_fDiff = PlaceControl<TLabel>(this, GroupBox_CursorDiff, "Label_fDiff", 8, 36, 144, 16);
    CheckBox_ShowCursorTab =
        PlaceControl<TCheckBox>(this, TabSheet_Cursor, "CheckBox_ShowCursorTab", 4, 130, 300, 17,
                                "Seite beim Verschieben öffnen");
    for (int i = 0; i < 4; ++i) {
        Label_Cursor1[i] = PlaceControl<TLabel>(
            this, GroupBox_Cursor1, Suffixed("Label_Cursor1", i), 8, 54 + 15 * i, 144, 14);
        Label_Cursor2[i] = PlaceControl<TLabel>(
            this, GroupBox_Cursor2, Suffixed("Label_Cursor2", i), 8, 54 + 15 * i, 144, 14);
        Label_CursorDiff[i] = PlaceControl<TLabel>(
            this, GroupBox_CursorDiff, Suffixed("Label_CursorDiff", i), 8, 54 + 15 * i, 144, 14);
    }

    // ---- report page ----
    ReportTree1 = PlaceControl<TReportTree>(this, TabSheet_Report, "ReportTree1", 4, 4, 300, 154);
    ComboBox_Reports =
        PlaceControl<TComboBox>(this, TabSheet_Report, "ComboBox_Reports", 312, 4, 180, 22);
    Button_PrinterSettings = PlaceControl<TButton>(this, TabSheet_Report, "Button_PrinterSettings",
                                                   312, 32, 180, 24, "Druckereinstellungen");
    Button_Print =
        PlaceControl<TButton>(this, TabSheet_Report, "Button_Print", 312, 60, 180, 24, "Drucken");
    Label_Printer = PlaceControl<TLabel>(this, TabSheet_Report, "Label_Printer", 312, 90, 180, 16);

    // ---- reporter page ----
    TreeView_Outputs =
        PlaceControl<TTreeView>(this, TabSheet_Output, "TreeView_Outputs", 0, 0, 496, 162);
    TreeView_Outputs->SetAlign(alClient);
    ImageList_Outputs = new TImageList(this);
    ImageList_Outputs->SetName("ImageList_Outputs");
    PopupMenu_Tree = new TPopupMenu(this);
    PopupMenu_Tree->SetName("PopupMenu_Tree");
    for (const char* caption : {"Verwenden", "Freigeben", "Eigenschaften"}) {
        auto* item = new TMenuItem(this);
        item->SetCaption(caption);
        PopupMenu_Tree->Items()->Add(item);
    }
    PrinterSetupDialog1 = new TPrinterSetupDialog(this);
    PrinterSetupDialog1->SetName("PrinterSetupDialog1");

    // ---- chart area ----
    Panel_ChartExt = PlaceControl<TPanel>(this, this, "Panel_ChartExt", 0, 0, 504, 373);
    Panel_ChartExt->SetAlign(alClient);
    Panel_ChartExt->BevelOuter = bvNone;
    Panel_Channels = PlaceControl<TPanel>(this, Panel_ChartExt, "Panel_Channels", 0, 293, 504, 80);
    Panel_Channels->SetAlign(alBottom);
    Panel_Channels->BevelOuter = bvNone;
    PlaceChannelStatusBars(
        this, Panel_Channels, 504, kStatusPanels,
        [this](TStatusBar* b, TStatusPanel* p, const TRect& r) { StatusBar_DrawPanel(b, p, r); },
        true, StatusBars);

    Chart1 = PlaceControl<TChart>(this, Panel_ChartExt, "Chart1", 0, 0, 504, 293);
    Chart1->SetAlign(alClient);
    Chart1->BottomAxis()->SetAxisValuesFormat("#0.###");
    Chart1->BottomAxis()->Title().Caption = "f in Hz";
    // The last frequency label, centred on the plot's right end, can reach
    // past the narrow right margin; the chart keeps it inside its own edge,
    // which is the window's, where it reads as cut: it ends two pixels in.
    Chart1->BottomAxis()->OnDrawLabel = [this](TChartAxis* axis, int& X, int&, int&,
                                               UnicodeString& text, bool&) {
        const int half = TextMeasurer::Instance().TextWidth(axis->LabelsFont(), text) / 2;
        X = std::min(X, Chart1->Width() - 2 - half);
    };
    Chart1->MarginLeft = 70;
    Chart1->MarginRight = 70;
    // Custom axes: 0 to 3 the amplitude axes of the channels, 4 to 7 their
    // phase axes; channels 3 and 4 stand on the right.
    for (int a = 0; a < 8; ++a) {
        TChartAxis* axis = Chart1->CustomAxes()->Add();
        axis->SetOtherSide((a % 4) >= 2);
    }
    ChartTool_Arrows_f = new TAxisArrowTool(this);
    ChartTool_Arrows_f->SetName("ChartTool_Arrows_f");
    ChartTool_Arrows_f->SetParentChart(Chart1);
    ChartTool_Arrows_f->SetAxis(Chart1->BottomAxis());
    VrBButton_fZoomIn =
        PlaceControl<VrBButton>(this, Panel_ChartExt, "VrBButton_fZoomIn", 440, 270, 16, 16);
    VrBButton_fZoomOut =
        PlaceControl<VrBButton>(this, Panel_ChartExt, "VrBButton_fZoomOut", 70, 270, 16, 16);
    Label_Resolution =
        PlaceControl<TLabel>(this, Panel_ChartExt, "Label_Resolution", 92, 271, 150, 14);
    Label_Resolution->Transparent = true;
    Label_Resolution->SetAutoSize(true);
    Label_Resolution->SetVisible(false);
    for (int c = 0; c < 2; ++c) {
        auto* tool = new TCursorTool(this);
        tool->SetName(c == 0 ? "ChartTool_Cursor1" : "ChartTool_Cursor2");
        tool->SetParentChart(Chart1);
        tool->Tag = c;
        (c == 0 ? ChartTool_Cursor1 : ChartTool_Cursor2) = tool;
    }
    for (int i = 0; i < 4; ++i) {
        Series[i] = new TFastLineSeries(this);
        Series[i]->SetName(Suffixed("Series", i));
        Chart1->AddSeries(Series[i]);
        SeriesPhase[i] = new TFastLineSeries(this);
        SeriesPhase[i]->SetName(Suffixed("SeriesPhase", i));
        Chart1->AddSeries(SeriesPhase[i]);
        ChartTool_YArrows[i] = new TAxisArrowTool(this);
        ChartTool_YArrows[i]->SetName(Suffixed("ChartTool_YArrows", i));
        ChartTool_YArrows[i]->SetParentChart(Chart1);
        ChartTool_YArrows[i]->SetAxis(Chart1->CustomAxes()->Items(i));
        ChartTool_PhaseArrows[i] = new TAxisArrowTool(this);
        ChartTool_PhaseArrows[i]->SetName(Suffixed("ChartTool_PhaseArrows", i));
        ChartTool_PhaseArrows[i]->SetParentChart(Chart1);
        ChartTool_PhaseArrows[i]->SetAxis(Chart1->CustomAxes()->Items(i + 4));
        VrBButton_YZoomIn[i] = PlaceControl<VrBButton>(
            this, Panel_ChartExt, Suffixed("VrBButton_YZoomIn", i), 0, 0, 16, 16);
        VrBButton_YZoomOut[i] = PlaceControl<VrBButton>(
            this, Panel_ChartExt, Suffixed("VrBButton_YZoomOut", i), 0, 0, 16, 16);
        VrBButton_PZoomIn[i] = PlaceControl<VrBButton>(
            this, Panel_ChartExt, Suffixed("VrBButton_PZoomIn", i), 0, 0, 16, 16);
        VrBButton_PZoomOut[i] = PlaceControl<VrBButton>(
            this, Panel_ChartExt, Suffixed("VrBButton_PZoomOut", i), 0, 0, 16, 16);
    }
    TimerPanel1 = PlaceControl<TTimerPanel>(this, Panel_ChartExt, "TimerPanel1", 150, 100, 200, 30);
    TimerPanel1->SetVisible(false);
}
