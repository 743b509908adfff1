// The recorder window: its controls as the form stores them, construction,
// destruction, the channel table, the message map and the type operation.
#include "RivloForm.h"

#include "ButtonGlyphs.h"
#include "ChartCursor.h"
#include "FrameOutputRvl.h"
#include "Gettext.h"
#include "InstrumentFormParts.h"
#include "RivloChannel.h"
#include "RivloDChannel.h"
#include "RivloFrames.h"
#include "RivloSignalFrame.h"
#include "ZoomGlyphs.h"

namespace {

using rivlo::T;

// Channel colours, channel 1 to 4.
constexpr TColor kChannelColors[4] = {clBlue, clPurple, clGreen, static_cast<TColor>(16512)};

// Panels of a channel's status bar: sensor, input, measurand, parameter,
// gain, underload, overload.
constexpr StatusPanelSpec kStatusPanels[RivloChannelT::kNumPanels] = {
    {"Sensor", 90}, {"Gerät", 100}, {"", 60}, {"", 112}, {"", 50}, {"<1%", 36}, {">95%", 40}};

UnicodeString Suffixed(const char* name, int i) {
    return UnicodeString(name) + "_" + IntToStr(i + 1);
}

} // namespace

int RivloEditionOf(int typeNumber) {
    if (typeNumber == 600)
        return 1;
    if (typeNumber == 610)
        return 2;
    return 0;
}

// ---------------------------------------------------------------- window

TForm_Rivlo::TForm_Rivlo(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    CreateControls();
    // The display page's speed buttons get their pictures.
    SetZoomModeGlyphs(SpeedButton_ZoomMax, SpeedButton_ZoomOneScale, SpeedButton_SplitZoomMax,
                      SpeedButton_SplitZoomOneScale);
    SetButtonGlyph(SpeedButton_tScale, bgAutoScale);
    SetButtonGlyph(SpeedButton_AutoScroll, bgAutoScroll);
    BindHandlers();
    WallClock = std::make_unique<WallClockMemoryT>();
    CursorMargin = 0.02;
    TimeAxis = Chart1->BottomAxis();
    ClockAxis = Chart1->TopAxis();
    TimeConstraints = std::make_unique<AxisConstraintsT>();
    TimeNavigator =
        std::make_unique<AxisNavigatorT>(TimeAxis, ChartTool_Arrows_t, nullptr, VrBButton_tZoomIn,
                                         VrBButton_tZoomOut, TimeConstraints.get(), Chart1, nullptr);
    YConstraints = std::make_unique<AxisConstraintsT>();
    for (UnicodeString& name : ReportVariableNames)
        name = "";
    TypeNumber = 610;

    InitTimeBase();
    Localize();
    CreateChannels();
    Localize();
    InitCursors();
    InitTimeAxis();
    CreateOutputPage();
    InitReport();
    CreateExportFrame();
    InitDefaults();
}

TForm_Rivlo::~TForm_Rivlo() {
    Destroying = true;
    for (auto& channel : AnalogChannels) {
        if (channel) {
            RemoveChannel(channel.get());
            channel.reset();
        }
    }
    if (DigitalChannel) {
        RemoveChannel(DigitalChannel.get());
        DigitalChannel.reset();
    }
    TimeNavigator.reset();
    WallClock.reset();
}

RivloChannelT* TForm_Rivlo::GetChannel(int number) const {
    if (number < 1 || number > 4)
        return nullptr;
    return AnalogChannels[number - 1].get();
}

double TForm_Rivlo::TimePerPixel() const {
    return BinWidthDays;
}

// A recorder with a channel that cannot measure (acoustic mode without a
// microphone) cannot start.
bool TForm_Rivlo::AllChannelsReady() const {
    for (const auto& channel : AnalogChannels)
        if (channel && !channel->IsUsable())
            return false;
    return true;
}

bool TForm_Rivlo::AllChannelsUsable() const {
    return AllChannelsReady();
}

int TForm_Rivlo::SetupChannel(RivloChannelT* channel) {
    if (!channel)
        return -100;
    channel->SetUp();
    return 0;
}

void TForm_Rivlo::ShowChannel(RivloChannelT* channel) {
    if (channel)
        channel->Show();
}

void TForm_Rivlo::HideChannel(RivloChannelT* channel) {
    if (channel)
        channel->Hide();
}

int TForm_Rivlo::StartChannel(RivloChannelT* channel) {
    if (!channel)
        return -100;
    return channel->Start(FramePeriodDays);
}

void TForm_Rivlo::CreateChannels() {
    for (int i = 0; i < 4; ++i) {
        auto channel = std::make_unique<RivloChannelT>(this);
        RivloChannelT* ch = channel.get();
        AnalogChannels[i] = std::move(channel);
        AddChannel(ch);
        ch->SetIndex(i);
        ch->Form = this;
        ch->Color = kChannelColors[i];
        ch->Series = Series[i];
        ch->Axis = Chart1->CustomAxes()->Items(i);
        ch->StatusBar = StatusBars[i];
        ch->ZoomInButton = VrBButton_YZoomIn[i];
        ch->ZoomOutButton = VrBButton_YZoomOut[i];
        ch->ArrowTool = ChartTool_YArrows[i];
        ch->CursorLabels[RivloChannelT::kCursor1] = Label_Cursor1[i];
        ch->CursorLabels[RivloChannelT::kCursor2] = Label_Cursor2[i];
        ch->CursorLabels[RivloChannelT::kCursorDiff] = Label_CursorDiff[i];
        ch->StatColumn = cxCol_Ch[i];
        ch->SetUp();
    }
    NumChannels = 1;
    AnalogChannels[0]->Show();

    DigitalChannel = std::make_unique<RivloDChannelT>(this);
    AddChannel(DigitalChannel.get());
    DigitalChannel->SetUp();
}

void TForm_Rivlo::CreateControls() {
    SetCaption("Rivlo");
    SetClientWidth(504);
    SetClientHeight(613);
    Constraints.MinWidth = 512;
    Constraints.MinHeight = 615;

    // ---- lower area ----
    Panel_Controls = PlaceControl<TPanel>(this, this, "Panel_Controls", 0, 373, 504, 240);
    Panel_Controls->SetAlign(alBottom);
    Panel_Controls->BevelOuter = bvNone;

    VrPowerButton_Start =
        PlaceButtonRowOf(*this, Panel_Controls, 504, "Erweitert >>", "VrPowerButton_Start", 424);

    PageControl_Settings =
        PlaceControl<TPageControl>(this, Panel_Controls, "PageControl_Settings", 0, 30, 504, 190);
    PageControl_Settings->SetAlign(alTop);
    TabSheet_Signal = PlacePage(this, PageControl_Settings, "TabSheet_Signal", "Signal");
    TabSheet_Alarm = PlacePage(this, PageControl_Settings, "TabSheet_Alarm", "Grenzwerte");
    TabSheet_Display = PlacePage(this, PageControl_Settings, "TabSheet_Display", "Anzeige");
    TabSheet_Cursor = PlacePage(this, PageControl_Settings, "TabSheet_Cursor", "Cursor");
    TabSheet_Statistics = PlacePage(this, PageControl_Settings, "TabSheet_Statistics", "Statistik");
    TabSheet_DataTransfer =
        PlacePage(this, PageControl_Settings, "TabSheet_DataTransfer", "Datentransfer");
    TabSheet_Report = PlacePage(this, PageControl_Settings, "TabSheet_Report", "Bericht");
    TabSheet_Output = PlacePage(this, PageControl_Settings, "TabSheet_Output", "Melder");
    PageControl_Settings->SetActivePage(TabSheet_Signal);

    PageControl_Signal = PlaceControl<TColorTabPageControl>(this, TabSheet_Signal,
                                                            "PageControl_Signal", 0, 0, 496, 162);
    PageControl_Signal->SetAlign(alClient);
    PageControl_Alarm = PlaceControl<TColorTabPageControl>(this, TabSheet_Alarm,
                                                           "PageControl_Alarm", 0, 0, 496, 140);
    PageControl_Alarm->SetAlign(alClient);
    auto* alarmCombine =
        PlaceControl<TPanel>(this, TabSheet_Alarm, "Panel_AlarmCombine", 0, 140, 496, 22);
    alarmCombine->SetAlign(alBottom);
    alarmCombine->BevelOuter = bvNone;
    Label_AlarmLogic = PlaceControl<TLabel>(this, alarmCombine, "Label_AlarmLogic", 8, 3, 180, 16,
                                            "Verknüpfung für Gesamtstatus:");
    RadioButton_AlarmAnd = PlaceControl<TRadioButton>(this, alarmCombine, "RadioButton_AlarmAnd",
                                                      196, 2, 70, 17, "UND");
    RadioButton_AlarmOr = PlaceControl<TRadioButton>(this, alarmCombine, "RadioButton_AlarmOr", 270,
                                                     2, 70, 17, "ODER");
    RadioButton_AlarmOr->SetChecked(true);
    PageControl_Output = PlaceControl<TColorTabPageControl>(this, TabSheet_Output,
                                                            "PageControl_Output", 0, 0, 496, 162);
    PageControl_Output->SetAlign(alClient);

    Image_Brannok = PlaceBrandPanelOf(*this, Panel_Controls, 220, 504, "Image_Brannok");

    // ---- display page: value axes on the left, time axis on the right ----
    CheckBox_YGridFine = PlaceControl<TCheckBox>(this, TabSheet_Display, "CheckBox_YGridFine", 8,
                                                 8, 100, 17, "Gitter fein");
    Label_YMove =
        PlaceControl<TLabel>(this, TabSheet_Display, "Label_YMove", 8, 33, 80, 16, "Bewegung um");
    ComboBox_YDiff =
        PlaceControl<TComboBox>(this, TabSheet_Display, "ComboBox_YDiff", 92, 30, 70, 22);
    for (const char* item : {"  10 %", "  20 %", "  50 %", "100 %"})
        ComboBox_YDiff->Items()->Add(item);
    VrSpinner_Y = PlaceControl<TVrSpinner>(this, TabSheet_Display, "VrSpinner_Y", 168, 30, 20, 22);
    CheckBox_YLockAutoscale = PlaceControl<TCheckBox>(
        this, TabSheet_Display, "CheckBox_YLockAutoscale", 8, 56, 110, 17, "Autoskalierung");
    BitBtn_YZoomIn = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_YZoomIn", 8, 108, 60,
                                           24, "Spreizen");
    BitBtn_YZoomOut = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_YZoomOut", 72, 108, 60,
                                            24, "Stauchen");
    const char* zoomNames[4] = {"SpeedButton_ZoomMax", "SpeedButton_ZoomOneScale",
                                "SpeedButton_SplitZoomMax", "SpeedButton_SplitZoomOneScale"};
    for (int z = 0; z < 4; ++z) {
        YScaleButtons[z] = PlaceControl<TSpeedButton>(this, TabSheet_Display, zoomNames[z],
                                                      8 + 28 * z, 80, 24, 24);
        YScaleButtons[z]->Tag = z;
    }
    SpeedButton_ZoomMax = YScaleButtons[0];
    SpeedButton_ZoomOneScale = YScaleButtons[1];
    SpeedButton_SplitZoomMax = YScaleButtons[2];
    SpeedButton_SplitZoomOneScale = YScaleButtons[3];

    CheckBox_tGridFine = PlaceControl<TCheckBox>(this, TabSheet_Display, "CheckBox_tGridFine", 250,
                                                 8, 100, 17, "Gitter fein");
    Label_tMove =
        PlaceControl<TLabel>(this, TabSheet_Display, "Label_tMove", 250, 33, 80, 16, "Bewegung um");
    ComboBox_tDiff =
        PlaceControl<TComboBox>(this, TabSheet_Display, "ComboBox_tDiff", 334, 30, 70, 22);
    for (const char* item : {"       1 %", "    10 %", "  100 %", "1000 %"})
        ComboBox_tDiff->Items()->Add(item);
    VrSpinner_t = PlaceControl<TVrSpinner>(this, TabSheet_Display, "VrSpinner_t", 410, 30, 20, 22);
    CheckBox_tLockAutoscale = PlaceControl<TCheckBox>(
        this, TabSheet_Display, "CheckBox_tLockAutoscale", 250, 56, 110, 17, "Autoskalierung");
    SpeedButton_tScale =
        PlaceControl<TSpeedButton>(this, TabSheet_Display, "SpeedButton_tScale", 250, 80, 24, 24);
    SpeedButton_AutoScroll = PlaceControl<TSpeedButton>(this, TabSheet_Display,
                                                        "SpeedButton_AutoScroll", 278, 80, 24, 24);
    SpeedButton_AutoScroll->Hint = "Automatisch rollen";
    // A latched button: it stays down until clicked again.
    SpeedButton_AutoScroll->SetGroupIndex(3);
    SpeedButton_AutoScroll->SetAllowAllUp(true);
    Button_Scale_t = PlaceControl<TButton>(this, TabSheet_Display, "Button_Scale_t", 306, 80, 150,
                                           24, "Automatisch skalieren");
    BitBtn_tZoomIn = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_tZoomIn", 250, 108, 60,
                                           24, "Spreizen");
    BitBtn_tZoomOut = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_tZoomOut", 314, 108,
                                            60, 24, "Stauchen");

    // ---- cursor page ----
    GroupBox_Cursor1 = PlaceControl<TGroupBox>(this, TabSheet_Cursor, "GroupBox_Cursor1", 4, 4, 160,
                                               120, " Cursor 1 ");
    GroupBox_Cursor2 = PlaceControl<TGroupBox>(this, TabSheet_Cursor, "GroupBox_Cursor2", 168, 4,
                                               160, 120, " Cursor 2 ");
    GroupBox_CursorDiff = PlaceControl<TGroupBox>(this, TabSheet_Cursor, "GroupBox_CursorDiff", 332,
                                                  4, 160, 120, " Cursor 2 - Cursor 1 ");
    GroupBox_CursorDiff->SetVisible(false);
    CheckBox_Cursor1_Active = PlaceControl<TCheckBox>(
        this, GroupBox_Cursor1, "CheckBox_Cursor1_Active", 8, 16, 60, 17, "Ein");
    CheckBox_Cursor2_Active = PlaceControl<TCheckBox>(
        this, GroupBox_Cursor2, "CheckBox_Cursor2_Active", 8, 16, 60, 17, "Ein");
    VrSpinner_Cursor1 =
        PlaceControl<TVrSpinner>(this, GroupBox_Cursor1, "VrSpinner_Cursor1", 120, 14, 32, 18);
    VrSpinner_Cursor2 =
        PlaceControl<TVrSpinner>(this, GroupBox_Cursor2, "VrSpinner_Cursor2", 120, 14, 32, 18);
    CheckBox_Cursor1_Active->Tag = 0;
    CheckBox_Cursor2_Active->Tag = 1;
    GroupBox_Cursor1->Tag = 0;
    GroupBox_Cursor2->Tag = 1;
    VrSpinner_Cursor1->Tag = 0;
    VrSpinner_Cursor2->Tag = 1;
    Label_t1 = PlaceControl<TLabel>(this, GroupBox_Cursor1, "Label_t1", 8, 36, 144, 16, "t    : --");
    Label_t2 = PlaceControl<TLabel>(this, GroupBox_Cursor2, "Label_t2", 8, 36, 144, 16, "t    : --");
    Label_tDiff = PlaceControl<TLabel>(this, GroupBox_CursorDiff, "Label_tDiff", 8, 36, 144, 16);
    CheckBox_ShowCursorTab =
        PlaceControl<TCheckBox>(this, TabSheet_Cursor, "CheckBox_ShowCursorTab", 4, 130, 300, 17,
                                "Bei Cursorbewegung diese Tafel aufklappen");
    for (int i = 0; i < 4; ++i) {
        Label_Cursor1[i] = PlaceControl<TLabel>(
            this, GroupBox_Cursor1, Suffixed("Label_Cursor1", i), 8, 54 + 15 * i, 144, 14);
        Label_Cursor2[i] = PlaceControl<TLabel>(
            this, GroupBox_Cursor2, Suffixed("Label_Cursor2", i), 8, 54 + 15 * i, 144, 14);
        Label_CursorDiff[i] = PlaceControl<TLabel>(
            this, GroupBox_CursorDiff, Suffixed("Label_CursorDiff", i), 8, 54 + 15 * i, 144, 14);
    }

    // ---- statistics page: one column per channel ----
    cxTreeList_Statistics = PlaceControl<TcxTreeList>(this, TabSheet_Statistics,
                                                      "cxTreeList_Statistics", 0, 0, 496, 162);
    cxTreeList_Statistics->SetAlign(alClient);
    // The shown channels share the width: their heads carry the input names.
    cxTreeList_Statistics->ColumnAutoWidth = true;
    // Row captions in a band of their own, then one band per channel; the
    // rows are maximum, mean and minimum (captions by the localisation).
    // Wide enough for "Mittel (arithm.)".
    cxTreeList_Statistics->CreateColumn(cxTreeList_Statistics->CreateBand())->Width = 100;
    for (int i = 0; i < 4; ++i)
        cxCol_Ch[i] = cxTreeList_Statistics->CreateColumn(cxTreeList_Statistics->CreateBand());
    for (const char* row : {"Maximum", "Mittel (arithm.)", "Minimum"})
        cxTreeList_Statistics->Add()->SetValues(0, TcxValue(UnicodeString(row)));

    // ---- report page ----
    ReportTree1 = PlaceControl<TReportTree>(this, TabSheet_Report, "ReportTree1", 4, 4, 300, 154);
    Label_Reports = PlaceControl<TLabel>(this, TabSheet_Report, "Label_Reports", 312, 4, 180, 14,
                                         "Diesen Bericht verwenden:");
    ComboBox_Reports =
        PlaceControl<TComboBox>(this, TabSheet_Report, "ComboBox_Reports", 312, 20, 180, 22);
    Button_PrinterSettings = PlaceControl<TButton>(this, TabSheet_Report, "Button_PrinterSettings",
                                                   312, 48, 180, 24, "Drucker einstellen");
    Button_Print = PlaceControl<TButton>(this, TabSheet_Report, "Button_Print", 312, 76, 180, 24,
                                         "Bericht drucken");
    Label_Printer = PlaceControl<TLabel>(this, TabSheet_Report, "Label_Printer", 312, 106, 180, 16);
    PrinterSetupDialog1 = new TPrinterSetupDialog(this);
    PrinterSetupDialog1->SetName("PrinterSetupDialog1");

    // ---- chart area ----
    auto* chartPanel = PlaceControl<TPanel>(this, this, "Panel_ChartExt", 0, 0, 504, 373);
    chartPanel->SetAlign(alClient);
    chartPanel->BevelOuter = bvNone;
    Panel_Channels = PlaceControl<TPanel>(this, chartPanel, "Panel_Channels", 0, 293, 504, 80);
    Panel_Channels->SetAlign(alBottom);
    Panel_Channels->BevelOuter = bvNone;
    PlaceChannelStatusBars(
        this, Panel_Channels, 504, kStatusPanels,
        [this](TStatusBar* b, TStatusPanel* p, const TRect& r) { StatusBar_DrawPanel(b, p, r); },
        false, StatusBars);

    Chart1 = PlaceControl<TChart>(this, chartPanel, "Chart1", 0, 0, 504, 293);
    Chart1->SetAlign(alClient);
    Chart1->MarginLeft = 70;
    Chart1->MarginRight = 70;
    // One value axis per channel; channels 3 and 4 stand on the right.
    for (int a = 0; a < 4; ++a) {
        TChartAxis* axis = Chart1->CustomAxes()->Add();
        axis->SetOtherSide(a >= 2);
    }
    ChartTool_Arrows_t = new TAxisArrowTool(this);
    ChartTool_Arrows_t->SetName("ChartTool_Arrows_t");
    ChartTool_Arrows_t->SetParentChart(Chart1);
    ChartTool_Arrows_t->SetAxis(Chart1->BottomAxis());
    VrBButton_tZoomIn =
        PlaceControl<VrBButton>(this, chartPanel, "VrBButton_tZoomIn", 440, 270, 16, 16);
    VrBButton_tZoomOut =
        PlaceControl<VrBButton>(this, chartPanel, "VrBButton_tZoomOut", 70, 270, 16, 16);
    SetZoomGlyphs(VrBButton_tZoomIn, VrBButton_tZoomOut);
    for (int c = 0; c < 2; ++c) {
        auto* tool = new TCursorTool(this);
        tool->SetName(c == 0 ? "ChartTool_Cursor1" : "ChartTool_Cursor2");
        tool->SetParentChart(Chart1);
        tool->Tag = c;
        tool->SetActive(false);
        (c == 0 ? ChartTool_Cursor1 : ChartTool_Cursor2) = tool;
    }
    for (int i = 0; i < 4; ++i) {
        Series[i] = new TFastLineSeries(this);
        Series[i]->SetName(UnicodeString("Series") + IntToStr(i + 1));
        Chart1->AddSeries(Series[i]);
        ChartTool_YArrows[i] = new TAxisArrowTool(this);
        ChartTool_YArrows[i]->SetName(Suffixed("ChartTool_YArrows", i));
        ChartTool_YArrows[i]->SetParentChart(Chart1);
        ChartTool_YArrows[i]->SetAxis(Chart1->CustomAxes()->Items(i));
        VrBButton_YZoomIn[i] = PlaceControl<VrBButton>(
            this, chartPanel, Suffixed("VrBButton_YZoomIn", i), 0, 0, 16, 16);
        VrBButton_YZoomOut[i] = PlaceControl<VrBButton>(
            this, chartPanel, Suffixed("VrBButton_YZoomOut", i), 0, 0, 16, 16);
        SetZoomGlyphs(VrBButton_YZoomIn[i], VrBButton_YZoomOut[i]);
    }
    // The wall-clock series on the top axis and the digital stairs.
    ClockSeries = new TFastLineSeries(this);
    ClockSeries->SetName("Series5");
    Chart1->AddSeries(ClockSeries);
    Series6 = new TAreaSeries(this);
    Series6->SetName("Series6");
    Chart1->AddSeries(Series6);
    TimerPanel1 = PlaceControl<TTimerPanel>(this, chartPanel, "TimerPanel1", 150, 100, 200, 30);
    TimerPanel1->SetVisible(false);
}

void TForm_Rivlo::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_QUERYENDSESSION || msg == WM_ENTERSIZEMOVE || msg == WM_EXITSIZEMOVE) {
        TMessage message{msg, wParam, lParam, 0};
        ProcessMessage(message);
        result = message.Result;
        return;
    }
    TForm_VAZInstrument::Dispatch(msg, wParam, lParam, result);
}

void TForm_Rivlo::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}

// ---------------------------------------------------------------- type

int TForm_Rivlo::ApplyTypeNumber(unsigned typeNumber) {
    ActivateInputs(static_cast<int>(typeNumber));
    return 0;
}

void TForm_Rivlo::ActivateInputs(int typeNumber) {
    TypeNumber = typeNumber;
    Edition = RivloEditionOf(typeNumber);
    // Report and reporters from the standard edition on, limits and
    // statistics in the Pro edition only.
    TabSheet_Report->SetTabVisible(Edition >= 1 && Printer != nullptr);
    TabSheet_Output->SetTabVisible(Edition >= 1);
    TabSheet_Alarm->SetTabVisible(Edition == 2);
    TabSheet_Statistics->SetTabVisible(Edition == 2);
    // The accepted reporter kinds were set once at construction for every
    // edition; the reporter panels filter by edition.
    if (Frame_Output)
        Frame_Output->SetEdition(Edition);
    if (ExportFrame)
        ExportFrame->SetEdition(Edition);
    for (auto& channel : AnalogChannels)
        if (channel)
            channel->ActivateInputs();
    // The brand line: both labels free of their alignment, the notice and
    // the logo one pixel lower.
    VrWebLabel1->SetAlign(alNone);
    Label_Copyright->SetAlign(alNone);
    Label_Copyright->SetTop(Label_Copyright->Top() + 1);
    Image_Brannok->SetTop(Image_Brannok->Top() + 1);
    if (RivloChannelT* first = GetChannel(1))
        ActivateInput(first->SignalInput());
    ReportTree1->InstrumentID = typeNumber;
    UpdateReportVariables();
    SetCaption();
    // After the caption is set: the job, and so its PDF, is named after it.
    ReportTree1->PrintJobTitle = Caption();
}
