// The order analyzer window: its controls as the form stores them,
// construction and destruction, and the base interface it answers itself.
#include "FennicSpeedForm.h"

#include "FennicSpeedChannel.h"
#include "InstrumentFormParts.h"
#include "RemoteDataArea.h"
#include "Translate.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "ZoomGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using fennicspeed::T;

UnicodeString Suffixed(const char* name, int i) {
    return UnicodeString(name) + "_" + IntToStr(i + 1);
}

// The nine owner-drawn panels of a channel's status bar.
constexpr StatusPanelSpec kStatusPanels[9] = {{"Sensor", 90}, {"Gerät", 90}, {"Acc", 50},
                                              {"RMS", 40},    {"V:", 50},    {"<1%", 36},
                                              {">95%", 40},   {"1f", 50},    {"Aus", 56}};

// Report words per channel and the window's own report words (entries 24
// to 33; 31 stays empty).
constexpr const char* kChannelReportWords[6] = {"Sensor",   "Signalquelle", "Filter",
                                                "Messgröße", "Einheit",      "Kennwert"};
constexpr const char* kWindowReportWords[10] = {"Messmethode",     "Kleinste Drehzahl",
                                                "Größte Drehzahl", "Datum",
                                                "Zeit",            "Programmversion",
                                                "Messgrafik",      nullptr,
                                                "Messdatum",       "Messzeit"};
constexpr const char* kValueKinds[6] = {"Mom", "Sp", "Sp+", "Sp-", "SpSp", "Eff"};

} // namespace

TForm_FennicSpeed::TForm_FennicSpeed(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    CreateControls();
    // The axes' zoom buttons get their pictures.
    SetZoomGlyphsOf(this);
    CycleSpeeds.clear();
    FreqAxis = Chart1->BottomAxis();
    TimeAxis = Chart_Time->TopAxis();

    FreqAxisConstraints =
        std::make_unique<AxisConstraintsT>(10, grid_1_2_5, 0.0, 2000.0, 10.0, 2000.0);
    FreqAxisNavigator =
        std::make_unique<AxisNavigatorT>(FreqAxis, ChartTool_Arrows_f, nullptr, VrBButton_fZoomIn,
                                         VrBButton_fZoomOut, FreqAxisConstraints.get(), Chart1);
    TimeAxisConstraints = std::make_unique<AxisConstraintsT>(constraint_days);
    AmplitudeAxisConstraints = std::make_unique<AxisConstraintsT>();
    PhaseAxisConstraints = std::make_unique<AxisConstraintsT>(static_cast<AxisConstraintTypeT>(1));

    Localize();
    TypeNumber = 420;

    UnicodeString allowed;
    for (char16_t c = 32; c <= 254; ++c)
        if (FileNameCharAllowed(c))
            allowed += UnicodeString(std::u16string(1, c));
    VrStrEdit_File->SetValidChars(allowed);

    // Speed range in Hz; the unit and the resolution list follow.
    UnitFactor = 1.0;
    UnitScale = 1.0;
    VrNumEdit_RotFmin->SetMinValue(0.1);
    VrNumEdit_RotFmin->SetMaxValue(49.0);
    VrNumEdit_RotFmin->SetValue(1.0);
    VrNumEdit_RotFmax->SetMinValue(2.0);
    VrNumEdit_RotFmax->SetMaxValue(40000.0);
    VrNumEdit_RotFmax->SetValue(50.0);
    SpeedRangeInput = std::make_unique<RangeInputT>();
    SpeedRangeInput->SetValues(VrNumEdit_RotFmin, VrNumEdit_RotFmax, 1.0);
    MinSpeedHz = 1.0;
    MaxSpeedHz = 50.0;
    SpeedFactor = 1.0;
    InitRunUp();

    CreateChannels();
    InitCursors();

    Channels[0]->AddEndpoint(VectorEndpoint);
    VectorEndpoint->SetInstrument(this, 5);
    Channels[0]->AddEndpoint(SpeedEndpoint);
    SpeedEndpoint->SetInstrument(this, 6);

    NumChannels = 1;
    Panel_NumChannels->SetCaption(IntToStr(NumChannels) + T(" Kanal"));
    Button_RemoveChannel->SetEnabled(false);
    Channels[0]->Show();
    InitLayout();
    InitReport();

    MaxMeasuringTime = 1000000000.0;
    VrPowerButton1->SetCaption(T("Start"));
    VrPowerButton1->SetActive(false);
    for (int i = 0; i < NumChannels; ++i)
        Channels[static_cast<std::size_t>(i)]->MarkIdle();
    BindHandlers();
}

TForm_FennicSpeed::~TForm_FennicSpeed() {
    Destroying = true;
    History.reset();
    SpeedRangeInput.reset();
    for (auto& channel : Channels) {
        if (channel) {
            RemoveChannel(channel.get());
            channel.reset();
        }
    }
    FreqAxisNavigator.reset();
}

FennicSpeedChannel* TForm_FennicSpeed::GetChannel(int index) const {
    if (index < 0 || index > 3)
        return nullptr;
    return Channels[static_cast<std::size_t>(index)].get();
}

bool TForm_FennicSpeed::FileNameCharAllowed(char16_t c) {
    return c >= 32 && c <= 254 && c != u'*' && c != u'/' && c != u'?';
}

void TForm_FennicSpeed::CreateControls() {
    SetUniqueName("Form_FennicSpeed");
    SetCaption("FennicSpeed");
    SetClientWidth(502);
    SetClientHeight(697);
    Constraints.MinWidth = 510;
    Constraints.MinHeight = 724;

    // ---- lower area: buttons, settings pages, brand row ----
    // Button row (30), settings pages (176), the line (1) and the footer (20)
    // one under the other: compressed, the row stands whole above the footer.
    Panel_Controls = PlaceControl<TPanel>(this, this, "Panel_Controls", 0, 470, 502, 227);
    Panel_Controls->SetAlign(alBottom);
    Panel_Controls->BevelOuter = bvNone;
    VrPowerButton1 =
        PlaceButtonRowOf(*this, Panel_Controls, 502, "Erweitert >>", "VrPowerButton1", 421);

    PageControl_Settings =
        PlaceControl<TPageControl>(this, Panel_Controls, "PageControl_Settings", 0, 30, 502, 176);
    PageControl_Settings->SetAlign(alTop);
    const SettingsPageSpec pages[] = {
        {&TabSheet_Signal, "TabSheet_Signal", "Signal"},
        {&TabSheet_Run, "TabSheet_Run", "Messlauf"},
        {&TabSheet_Display, "TabSheet_Display", "Anzeige"},
        {&TabSheet_Cursor, "TabSheet_Cursor", "Cursoren"},
        {&TabSheet_DataTransfer, "TabSheet_DataTransfer", "Datentransfer"},
        {&TabSheet_Report, "TabSheet_Report", "Bericht"},
    };
    PlaceSettingsPages(this, PageControl_Settings, pages);

    Shape_CopyrightLine =
        PlaceControl<TShape>(this, Panel_Controls, "Shape_CopyrightLine", 0, 206, 502, 1);
    Shape_CopyrightLine->SetAlign(alBottom);
    Image_Brannok = PlaceBrandPanelOf(*this, Panel_Controls, 207, 502, "Image_Brannok");

    // ---- signal page ----
    TTabSheet* s = TabSheet_Signal;
    PageControl_Signal =
        PlaceControl<TColorTabPageControl>(this, s, "PageControl_Signal", 0, 0, 494, 120);
    Label_Trigger = PlaceControl<TLabel>(this, s, "Label_Trigger", 4, 126, 150, 14,
                                         "Signalquelle für Drehzahl");
    ComboBox_Trigger = PlaceControl<TComboBox>(this, s, "ComboBox_Trigger", 156, 122, 150, 22);
    ComboBox_Trigger->SetStyle(csDropDownList);
    Label_SpeedFactor =
        PlaceControl<TLabel>(this, s, "Label_SpeedFactor", 316, 126, 80, 14, "Drehzahlfaktor");
    VrNumEdit_SpeedNom = PlaceControl<VrNumEdit>(this, s, "VrNumEdit_SpeedNom", 398, 122, 40, 22);
    PlaceControl<TLabel>(this, s, "Label_SpeedColon", 440, 126, 6, 14, ":");
    VrNumEdit_SpeedDenom =
        PlaceControl<VrNumEdit>(this, s, "VrNumEdit_SpeedDenom", 448, 122, 40, 22);
    for (VrNumEdit* edit : {VrNumEdit_SpeedNom, VrNumEdit_SpeedDenom}) {
        edit->SetDecimals(0);
        edit->SetMinValue(1.0);
        edit->SetMaxValue(1000.0);
        edit->SetValue(1.0);
    }

    // ---- run page ----
    TTabSheet* r = TabSheet_Run;
    PlaceControl<TLabel>(this, r, "Label_Mode", 4, 6, 90, 14, "Messmethode");
    ComboBox_Mode = PlaceControl<TComboBoxWithIndex>(this, r, "ComboBox_Mode", 4, 22, 150, 22);
    ComboBox_Mode->SetStyle(csDropDownList);
    PlaceControl<TLabel>(this, r, "Label_deltafmin", 4, 50, 120, 14, "Drehzahlauflösung");
    ComboBox_DeltaFMin = PlaceControl<TComboBox>(this, r, "ComboBox_DeltaFMin", 4, 66, 150, 22);
    ComboBox_DeltaFMin->SetStyle(csDropDownList);
    // The speed range is narrow enough to leave the ramp suggestion the
    // width of its tab; the check boxes stand below the suggestion.
    GroupBox_SpeedRange = PlaceControl<TGroupBox>(this, r, "GroupBox_SpeedRange", 160, 4, 146, 84,
                                                  " Drehzahlbereich ");
    PlaceControl<TLabel>(this, GroupBox_SpeedRange, "Label_RotUnitMin", 8, 16, 64, 14,
                         "min [1/min]");
    PlaceControl<TLabel>(this, GroupBox_SpeedRange, "Label_RotUnitMax", 76, 16, 64, 14,
                         "max [1/min]");
    VrNumEdit_RotFmin =
        PlaceControl<VrNumEdit>(this, GroupBox_SpeedRange, "VrNumEdit_RotFmin", 8, 32, 64, 22);
    VrNumEdit_RotFmax =
        PlaceControl<VrNumEdit>(this, GroupBox_SpeedRange, "VrNumEdit_RotFmax", 76, 32, 64, 22);
    TrackBar_NumRev = PlaceControl<TTrackBar>(this, r, "TrackBar_NumRev", 330, 22, 160, 30);
    CheckBox_SpeedAveraging =
        PlaceControl<TCheckBox>(this, r, "CheckBox_SpeedAveraging", 4, 102, 320, 17,
                                "Drehzahlmittelung innerhalb eines Anzeigetakts");
    CheckBox_IgnoreSpeedArtefacts = PlaceControl<TCheckBox>(
        this, r, "CheckBox_IgnoreSpeedArtefacts", 4, 126, 200, 17, "Drehzahlsprünge ignorieren");
    Panel_MaxSpeedChange = PlaceControl<TPanel>(this, r, "Panel_MaxSpeedChange", 210, 122, 280, 26);
    Panel_MaxSpeedChange->BevelOuter = bvNone;
    Panel_MaxSpeedChange->SetVisible(false);
    PlaceControl<TLabel>(this, Panel_MaxSpeedChange, "Label_MaxSpeedChange", 0, 4, 190, 14,
                         "Maximal zulässige Drehzahländerung");
    VrNumEdit_MaxSpeedChange = PlaceControl<VrNumEdit>(this, Panel_MaxSpeedChange,
                                                       "VrNumEdit_MaxSpeedChange", 192, 0, 50, 22);
    PlaceControl<TLabel>(this, Panel_MaxSpeedChange, "Label_MaxSpeedChangeUnit", 246, 4, 34, 14,
                         "1/min / s");

    // ---- display page ----
    TTabSheet* d = TabSheet_Display;
    ComboBox_PhaseSize = PlaceControl<TComboBox>(this, d, "ComboBox_PhaseSize", 4, 8, 200, 22);
    ComboBox_PhaseSize->SetStyle(csDropDownList);
    ComboBox_YDiff = PlaceControl<TComboBox>(this, d, "ComboBox_YDiff", 212, 8, 70, 22);
    ComboBox_YDiff->SetStyle(csDropDownList);
    ComboBox_fDiff = PlaceControl<TComboBox>(this, d, "ComboBox_fDiff", 290, 8, 70, 22);
    ComboBox_fDiff->SetStyle(csDropDownList);

    // ---- data transfer page ----
    TTabSheet* x = TabSheet_DataTransfer;
    RadioButton_ToClipboard = PlaceControl<TRadioButton>(this, x, "RadioButton_ToClipboard", 8, 8,
                                                         200, 17, "Zwischenablage");
    RadioButton_ToClipboard->SetChecked(true);
    RadioButton_ToFile =
        PlaceControl<TRadioButton>(this, x, "RadioButton_ToFile", 8, 28, 200, 17, "Datei");
    auto* formats =
        PlaceControl<TGroupBox>(this, x, "GroupBox_Format", 216, 4, 150, 96, " Format ");
    RadioButton_Bitmap =
        PlaceControl<TRadioButton>(this, formats, "RadioButton_Bitmap", 8, 16, 130, 17, "Bitmap");
    RadioButton_PNG =
        PlaceControl<TRadioButton>(this, formats, "RadioButton_PNG", 8, 34, 130, 17, "PNG");
    RadioButton_Metafile = PlaceControl<TRadioButton>(this, formats, "RadioButton_Metafile", 8,
                                                      52, 130, 17, "Enhanced Metafile");
    RadioButton_Text =
        PlaceControl<TRadioButton>(this, formats, "RadioButton_Text", 8, 70, 130, 17, "Text");
    RadioButton_Text->SetChecked(true);
    VrStrEdit_File = PlaceControl<VrStrEdit>(this, x, "VrStrEdit_File", 8, 104, 318, 22);
    MaskEdit_StorageClock =
        PlaceControl<TMaskEdit>(this, x, "MaskEdit_StorageClock", 334, 20, 80, 22);
    MaskEdit_StorageClock->SetEditMask("!90:00:00;1;");
    MaskEdit_StorageClock->SetText("00:01:00");

    // ---- report page ----
    ReportTree1 = PlaceControl<TReportTree>(this, TabSheet_Report, "ReportTree1", 4, 4, 300, 140);
    Button_PrinterSettings = PlaceControl<TButton>(this, TabSheet_Report, "Button_PrinterSettings",
                                                   312, 48, 180, 24, "Drucker einstellen");
    PrinterSetupDialog1 = new TPrinterSetupDialog(this);
    PrinterSetupDialog1->SetName("PrinterSetupDialog1");
    Timer_Storage = new TTimer(this);
    Timer_Storage->SetName("Timer_Storage");
    Timer_Storage->SetEnabled(false);

    // ---- chart area ----
    Panel_Charts = PlaceControl<TPanel>(this, this, "Panel_Charts", 0, 0, 502, 470);
    Panel_Charts->SetAlign(alClient);
    Panel_Charts->BevelOuter = bvNone;
    Panel_Channels = PlaceControl<TPanel>(this, Panel_Charts, "Panel_Channels", 0, 461, 502, 20);
    Panel_Channels->SetAlign(alBottom);
    Panel_Channels->BevelOuter = bvNone;
    PlaceChannelStatusBars(
        this, Panel_Channels, 502, kStatusPanels,
        [this](TStatusBar* b, TStatusPanel* p, const TRect& rc) { StatusBar_DrawPanel(b, p, rc); },
        true, StatusBars);

    Chart_Time = PlaceControl<TChart>(this, Panel_Charts, "Chart_Time", 0, 341, 502, 120);
    Chart_Time->SetAlign(alBottom);
    Chart_Time->Title.Visible = false;
    Series_Time = new TFastLineSeries(this);
    Series_Time->SetName("Series_Time");
    Chart_Time->AddSeries(Series_Time);
    Chart1 = PlaceControl<TChart>(this, Panel_Charts, "Chart1", 0, 0, 502, 341);
    Chart1->SetAlign(alClient);
    Chart1->Title.Visible = false;
    for (int a = 0; a < 8; ++a)
        Chart1->CustomAxes()->Add();
    ChartTool_Arrows_f = new TAxisArrowTool(this);
    ChartTool_Arrows_f->SetName("ChartTool_Arrows_f");
    ChartTool_Arrows_f->SetParentChart(Chart1);
    ChartTool_Arrows_f->SetAxis(Chart1->BottomAxis());
    VrBButton_fZoomIn =
        PlaceControl<VrBButton>(this, Panel_Charts, "VrBButton_fZoomIn", 440, 320, 16, 16);
    VrBButton_fZoomOut =
        PlaceControl<VrBButton>(this, Panel_Charts, "VrBButton_fZoomOut", 70, 320, 16, 16);
    for (int i = 0; i < 8; ++i) {
        Series[static_cast<std::size_t>(i)] = new TFastLineSeries(this);
        Series[static_cast<std::size_t>(i)]->SetName(UnicodeString("Series") + IntToStr(i + 1));
        Chart1->AddSeries(Series[static_cast<std::size_t>(i)]);
        Series[static_cast<std::size_t>(i)]->SetCustomVertAxis(Chart1->CustomAxes()->Items(i));
    }
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ChartTool_YArrows[k] = new TAxisArrowTool(this);
        ChartTool_YArrows[k]->SetName(Suffixed("ChartTool_YArrows", i));
        ChartTool_YArrows[k]->SetParentChart(Chart1);
        ChartTool_YArrows[k]->SetAxis(Chart1->CustomAxes()->Items(i));
        ChartTool_PhaseArrows[k] = new TAxisArrowTool(this);
        ChartTool_PhaseArrows[k]->SetName(Suffixed("ChartTool_PhaseArrows", i));
        ChartTool_PhaseArrows[k]->SetParentChart(Chart1);
        ChartTool_PhaseArrows[k]->SetAxis(Chart1->CustomAxes()->Items(i + 4));
        VrBButton_YZoomIn[k] = PlaceControl<VrBButton>(this, Panel_Charts,
                                                       Suffixed("VrBButton_YZoomIn", i), 0, 0, 16, 16);
        VrBButton_YZoomOut[k] = PlaceControl<VrBButton>(
            this, Panel_Charts, Suffixed("VrBButton_YZoomOut", i), 0, 0, 16, 16);
        VrBButton_PZoomIn[k] = PlaceControl<VrBButton>(this, Panel_Charts,
                                                       Suffixed("VrBButton_PZoomIn", i), 0, 0, 16, 16);
        VrBButton_PZoomOut[k] = PlaceControl<VrBButton>(
            this, Panel_Charts, Suffixed("VrBButton_PZoomOut", i), 0, 0, 16, 16);
    }
    struct CursorToolT {
        TCursorTool** tool;
        TChart* chart;
        const char* name;
    };
    const CursorToolT cursorTools[] = {
        {&ChartTool_Cursor1, Chart1, "ChartTool_Cursor1"},
        {&ChartTool_Cursor2, Chart1, "ChartTool_Cursor2"},
        {&ChartTool_CursorTime1, Chart_Time, "ChartTool_CursorTime1"},
        {&ChartTool_CursorTime2, Chart_Time, "ChartTool_CursorTime2"},
    };
    for (const CursorToolT& c : cursorTools) {
        *c.tool = new TCursorTool(this);
        (*c.tool)->SetName(c.name);
        (*c.tool)->SetParentChart(c.chart);
        (*c.tool)->SetActive(false);
    }

    // ---- cursor page: the per-channel readings ----
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Label_Cursor1[k] = PlaceControl<TLabel>(this, TabSheet_Cursor, Suffixed("Label_Cursor1", i),
                                                8, 60 + 15 * i, 150, 14);
        Label_Cursor2[k] = PlaceControl<TLabel>(this, TabSheet_Cursor, Suffixed("Label_Cursor2", i),
                                                170, 60 + 15 * i, 150, 14);
        Label_CursorDiff[k] = PlaceControl<TLabel>(
            this, TabSheet_Cursor, Suffixed("Label_CursorDiff", i), 332, 60 + 15 * i, 150, 14);
    }
}

void TForm_FennicSpeed::BindHandlers() {
    OnShow = [this](TObject* sender) { FormShow(sender); };
    Button_Settings->OnClick = [this](TObject* sender) { Button_SettingsClick(sender); };
    Button_Clone->OnClick = [this](TObject* sender) { Button_CloneClick(sender); };
    BitBtn_Copy->OnClick = [this](TObject* sender) { BitBtn_CopyClick(sender); };
    VrPowerButton1->OnClick = [this](TObject* sender) { VrPowerButton1Click(sender); };
    Button_AddChannel->OnClick = [this](TObject* sender) { Button_AddChannelClick(sender); };
    Button_RemoveChannel->OnClick = [this](TObject* sender) { Button_RemoveChannelClick(sender); };
    PageControl_Signal->OnUpdateTabColor = [this](TObject*, int index) {
        PageControl_SignalUpdateTabColor(index);
    };
    PageControl_Signal->OnCopySettings = [this](TObject*, int index) {
        PageControl_SignalCopySettings(index);
    };
    ComboBox_Trigger->OnChange = [this](TObject* sender) { ComboBox_TriggerChange(sender); };
    VrNumEdit_SpeedNom->OnExit = [this](TObject* sender) { VrNumEdit_SpeedFactorExit(sender); };
    VrNumEdit_SpeedDenom->OnExit = [this](TObject* sender) { VrNumEdit_SpeedFactorExit(sender); };
    CheckBox_IgnoreSpeedArtefacts->OnClick = [this](TObject* sender) {
        CheckBox_IgnoreSpeedArtefactsClick(sender);
    };
    VrNumEdit_RotFmin->OnExit = [this](TObject* sender) { VrNumEdit_RotFminExit(sender); };
    VrNumEdit_RotFmax->OnExit = [this](TObject* sender) { VrNumEdit_RotFmaxExit(sender); };
    TrackBar_NumRev->OnChange = [this](TObject* sender) { TrackBar_NumRevChange(sender); };
    ComboBox_Mode->OnChange = [this](TObject* sender) { ComboBox_ModeChange(sender); };
    MaskEdit_StorageClock->OnEnter = [this](TObject* sender) { MaskEdit_Enter(sender); };
    MaskEdit_StorageClock->OnExit = [this](TObject* sender) { MaskEdit_Exit(sender); };
    MaskEdit_StorageClock->OnKeyDown = [this](TObject* sender, std::uint16_t& key,
                                              TShiftState shift) {
        MaskEdit_KeyDown(sender, key, shift);
    };
}

// ---------------------------------------------------------------- texts

void TForm_FennicSpeed::Localize() {
    // The base switches to the manager's language when one is set.
    TForm_VAZInstrument::Localize();
    TranslateComponent(this, SpeedDomain);

    for (int n = 1; n <= 4; ++n) {
        const UnicodeString suffix = T(" Kanal ") + IntToStr(n);
        for (int k = 0; k < 6; ++k)
            ReportLabels[static_cast<std::size_t>(4 * k + n - 1)] =
                T(kChannelReportWords[k]) + suffix;
    }
    for (int k = 0; k < 10; ++k)
        ReportLabels[static_cast<std::size_t>(24 + k)] =
            kWindowReportWords[k] ? T(kWindowReportWords[k]) : UnicodeString();
    for (int k = 0; k < 6; ++k)
        ValueKindNames[static_cast<std::size_t>(k)] = T(kValueKinds[k]);

    if (ReportTree1)
        ReportTree1->Localize();
}

// ---------------------------------------------------------------- type, inputs

int TForm_FennicSpeed::ApplyTypeNumber(unsigned typeNumber) {
    if (typeNumber != 420 && typeNumber != 430) {
        Variant = 0;
        return -100;
    }
    Variant = typeNumber == 420 ? 1 : 2;
    TypeNumber = static_cast<int>(typeNumber);
    ReportTree1->InstrumentID = static_cast<int>(typeNumber);
    ActivateInput(Channels[0]->GetInput24());
    ActivateInput(Channels[0]->GetInput1());
    SetCaption();
    // The printer is the process's own: without a title of the report tree's
    // the job would carry whatever window printed last.
    ReportTree1->PrintJobTitle = Caption();
    return 0;
}

int TForm_FennicSpeed::SetInputList24(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList24(inputs);
    for (auto& channel : Channels)
        channel->UpdateInputName(nullptr);
    return 0;
}

int TForm_FennicSpeed::SetInputList1(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList1(inputs);
    Channels[0]->GetInput1()->UpdateInputBox(ComboBox_Trigger);
    return 0;
}

int TForm_FennicSpeed::NotifyInputDescriptionChange(VAZInput* input) {
    for (auto& channel : Channels)
        channel->UpdateInputName(input);
    return 0;
}

int TForm_FennicSpeed::NotifyOverload(VAZInput* input) {
    for (auto& channel : Channels)
        channel->UpdateOverload(input);
    return 0;
}

int TForm_FennicSpeed::NotifyUnderload(VAZInput* input) {
    for (auto& channel : Channels)
        channel->UpdateUnderload(input);
    return 0;
}

int TForm_FennicSpeed::NotifyChannelValidChange(VAZInput* input) {
    for (auto& channel : Channels)
        channel->UpdateValidity(input);
    return 0;
}

void TForm_FennicSpeed::NotifyFrequencyRange() {
    VAZInput* input = Channels[0]->GetInput24()->GetCurrentInput();
    if (input == nullptr)
        return;
    SignalSampleRate = input->GetSampleRate();
    SpeedRangeInput->ChangeHiMax(static_cast<double>(input->GetfLP()) * UnitFactor);
    SpeedRangeInput->FillValues();
    MaxSpeedHz = VrNumEdit_RotFmax->Value() * UnitScale;
    ApplySpeedRange();
    for (auto& channel : Channels)
        channel->UpdateCorners();
}

int TForm_FennicSpeed::SetFilterOrder(std::uint8_t order) {
    if (order == FilterOrder)
        return 0;
    FilterOrder = order;
    if (!SwitchedOn)
        return 0;
    for (int i = 0; i < NumChannels; ++i) {
        if (Channels[static_cast<std::size_t>(i)]->OpMode != 0) {
            SwitchOn();
            break;
        }
    }
    return 0;
}

void TForm_FennicSpeed::SetSettingsReadOnly(bool readOnly) {
    const bool enabled = !readOnly;
    for (int p = 0; p < PageControl_Signal->PageCount(); ++p)
        PageControl_Signal->Pages(p)->SetEnabled(enabled);
    for (TControl* control : std::initializer_list<TControl*>{
             ComboBox_Trigger, TabSheet_Run, TabSheet_Display, Chart1, TabSheet_Cursor,
             TabSheet_DataTransfer, ReportTree1, Button_PrinterSettings, Panel_NumChannels})
        control->SetEnabled(enabled);
}

int TForm_FennicSpeed::ApplyCompany(int brand) {
    if (brand < 0)
        return 0;
    const auto b = static_cast<unsigned>(brand);
    GetCompanyLogo(b, Image_Brannok);
    const TColor colour = GetCompanyColor(b);
    Label_Copyright->SetCaption(GetCompanyCopyright(b, 2003));
    Label_Copyright->Font().Color = colour;
    VrWebLabel1->SetCaption(GetCompanyWebAddress(b));
    VrWebLabel1->URL = GetCompanyURL(b);
    VrWebLabel1->Font().Color = colour;
    VrWebLabel1->HotFont.Color = colour;
    LayOutBrandFooterOf(*this, Image_Brannok);
    return 0;
}

// ---------------------------------------------------------------- view

int TForm_FennicSpeed::ExpandView() {
    if (Expanded)
        return 0;
    GrowForSettingsPagesOf(*this, T("<< Nur Anzeige"));
    // Top, then bottom: this re-runs the layout of the control panel.
    PageControl_Settings->SetAlign(alTop);
    PageControl_Settings->SetAlign(alBottom);
    Panel_Charts->Invalidate();
    Expanded = true;
    return 0;
}

int TForm_FennicSpeed::CompressView() {
    if (!Expanded)
        return 0;
    ShrinkForSettingsPagesOf(*this, T("Erweitert >>"));
    Panel_Charts->Invalidate();
    Expanded = false;
    return 0;
}

// ---------------------------------------------------------------- remote export

int TForm_FennicSpeed::ExportData(int destination) {
    if (destination == 1 || destination == 2) {
        // The command forces the destination for one copy, then restores it.
        TRadioButton* forced = destination == 1 ? RadioButton_ToClipboard : RadioButton_ToFile;
        TRadioButton* other = destination == 1 ? RadioButton_ToFile : RadioButton_ToClipboard;
        const bool otherWasChecked = other->Checked();
        // The storage timer keeps running through the forced copy: switching
        // it off and on would restart its period at every command, and a
        // manager asking more often than the period would stop the periodic
        // storage altogether.
        HoldStorageTimer = true;
        forced->SetChecked(true);
        BitBtn_CopyClick(BitBtn_Copy);
        if (otherWasChecked)
            other->SetChecked(true);
        HoldStorageTimer = false;
        UpdateStorageTimer();
        return 0;
    }
    if (destination != 0)
        return 0;
    // Without an area from the manager there is nowhere to write.
    if (RemoteControlMemory == nullptr)
        return -105;
    WriteRemoteTable(static_cast<char*>(RemoteControlMemory), RemoteDataAreaSize);
    return 0;
}

void TForm_FennicSpeed::WriteRemoteTable(char* area, std::size_t size) {
    const bool phase = ComboBox_PhaseSize->ItemIndex() != 0;
    const int columns = phase ? 2 * NumChannels + 2 : NumChannels + 2;
    const double lo = FreqAxis->Minimum() * UnitScale;
    const double hi = FreqAxis->Maximum() * UnitScale;
    const double span = hi > lo ? (hi - lo) / SpeedResolution : 0.0;
    const auto bound = static_cast<std::size_t>(std::floor(span)) + 2;

    // Every channel fills its columns over the same speed steps; a column
    // holds at most `bound` entries.
    std::vector<std::vector<float>> table;
    int rows = 0;
    for (int c = 0; c < NumChannels; ++c) {
        std::vector<float> speed(bound), count(bound), amplitude(bound), phaseValues(bound);
        int n = 0;
        Channels[static_cast<std::size_t>(c)]->ExportValues(
            c == 0 ? speed.data() : nullptr, c == 0 ? count.data() : nullptr, amplitude.data(),
            phase ? phaseValues.data() : nullptr, n);
        n = std::clamp(n, 0, static_cast<int>(bound));
        for (auto* column : {&speed, &count, &amplitude, &phaseValues})
            column->resize(static_cast<std::size_t>(n));
        if (c == 0) {
            rows = n;
            table.push_back(std::move(speed));
            table.push_back(std::move(count));
        }
        table.push_back(std::move(amplitude));
        if (phase)
            table.push_back(std::move(phaseValues));
    }

    std::size_t words = 4;
    for (const std::vector<float>& column : table)
        words += column.size();
    // A table beyond the area is not written at all.
    if (words * sizeof(std::int32_t) > size)
        return;
    const std::int32_t head[4] = {4, 2, columns, rows};
    std::memcpy(area, head, sizeof head);
    std::size_t offset = sizeof head;
    for (const std::vector<float>& column : table) {
        if (!column.empty())
            std::memcpy(area + offset, column.data(), column.size() * sizeof(float));
        offset += column.size() * sizeof(float);
    }
}
