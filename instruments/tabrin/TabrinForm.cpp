// The data logger window: its controls as the form stores them, construction
// and destruction.
#include "TabrinForm.h"

#include "InstrumentFormParts.h"
#include "TabrinAlarmFrame.h"
#include "TabrinChannel.h"
#include "TabrinOutputFrame.h"
#include "TabrinSignalFrame.h"
#include "VAZEndpoint.h"

#include <algorithm>

namespace {

using tabrin::T;

UnicodeString Numbered(const char* name, int i) {
    return UnicodeString(name) + IntToStr(i + 1);
}

// Channel colours, channel 1 to 4 (blue, purple, green, brown).
// TColor is 0x00BBGGRR.
constexpr TColor kChannelColors[4] = {static_cast<TColor>(0xFF0000), static_cast<TColor>(0x800080),
                                      static_cast<TColor>(0x008000), static_cast<TColor>(0x004080)};

// Geometry of the design: channel panels 73 pixels high, 80 apart, below the
// top row.
constexpr int kFormWidth = 504;
constexpr int kTopRow = 24;
constexpr int kPanelHeight = 73;
constexpr int kPanelPitch = 80;
// The signal pages of the extended logger take a channel's whole signal input and
// its measuring settings one under the other.
constexpr int kSettingsHeight = 378;
constexpr int kBrandHeight = 24;

// The eight owner-drawn panels of a channel's status bar. The sensor's
// name ("DemoAcc 1001", "<kein Sensor>") takes the room that the eighth
// panel, which the channel leaves blank, does not need.
// The input's panel holds a tacho input's name too ("Sys1 ZDQ7D #1").
constexpr StatusPanelSpec kSettingsPanels[8] = {{"Sensor", 110}, {"Input", 96}, {"Wert", 70},
                                                {"Filter", 60},  {"<1%", 44},   {">95%", 40},
                                                {"Alarm", 44},   {"", 26}};

} // namespace

TForm_Tabrin::TForm_Tabrin(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    HeaderBlockSize = 4096;
    savedPosttriggerText = "";
    // The manager's command 102 gives the real type.
    TypeNumber = 210;
    CreateControls();
    BindHandlers();
    CreateChannels();
    Localize();
    CreateOutputPage();
    ResetRecordState();
    InitLists();
    UpdateEstimate();
    // Sizes the window for both views and leaves it compressed.
    Expanded = true;
    CompressView();
    ExpandView();
    CompressView();
}

TForm_Tabrin::~TForm_Tabrin() {
    closing = true;
    Destroying = true;
    for (auto& channel : channels)
        if (channel) {
            RemoveChannel(channel.get());
            channel.reset();
        }
    if (digitalChannel) {
        RemoveChannel(digitalChannel.get());
        digitalChannel.reset();
    }
}

TabrinChannel* TForm_Tabrin::GetChannel(int index) const {
    if (index < 0 || index >= TabrinChannelCount)
        return nullptr;
    return channels[static_cast<std::size_t>(index)].get();
}

void TForm_Tabrin::CreateControls() {
    SetUniqueName("Form_Tabrin");
    SetCaption("Tabrin");
    SetClientWidth(kFormWidth);
    SetClientHeight(621);
    BorderStyle = bsSingle;

    // ---- top row ----
    StatusBar_Record = PlaceControl<TStatusBar>(this, this, "StatusBar_Record", 0, 0, 340, 20);
    // A status bar sits at the bottom unless told otherwise; this one shares
    // the top row with the channel count. Its bottom alignment has already
    // moved it, so it is put back once it no longer follows the bottom.
    StatusBar_Record->SetAlign(alNone);
    StatusBar_Record->SetBounds(0, 0, 340, 20);
    StatusBar_Record->SizeGrip = false;
    for (int width : {224, 65, 50}) {
        TStatusPanel* panel = StatusBar_Record->Panels()->Add();
        panel->SetWidth(width);
        panel->Style = psOwnerDraw;
    }
    Panel_NumChannels = PlaceControl<TPanel>(this, this, "Panel_NumChannels", 344, 0, 160, 22);
    Panel_NumChannels->BevelOuter = bvNone;
    Button_RemoveChannel =
        PlaceControl<TButton>(this, Panel_NumChannels, "Button_RemoveChannel", 0, 0, 22, 22, "-");
    Label_NumChannels =
        PlaceControl<TLabel>(this, Panel_NumChannels, "Label_NumChannels", 28, 4, 100, 16);
    Label_NumChannels->Alignment = taCenter;
    Button_AddChannel =
        PlaceControl<TButton>(this, Panel_NumChannels, "Button_AddChannel", 134, 0, 22, 22, "+");

    // ---- channel panels ----
    for (int i = 0; i < TabrinChannelCount; ++i) {
        const auto s = static_cast<std::size_t>(i);
        TPanel* panel =
            PlaceControl<TPanel>(this, this, Numbered("Panel_", i), 4, kTopRow + kPanelPitch * i,
                                 kFormWidth - 8, kPanelHeight);
        panel->BevelOuter = bvLowered;
        Panel[s] = panel;
        // Its box keeps its size: the large type comes after the caption.
        Label_ChannelNum[s] =
            PlaceFixedLabel(this, panel, Numbered("Label_ChannelNum", i), 4, 4, 24, 24, nullptr);
        Label_ChannelNum[s]->SetCaption(IntToStr(i + 1));
        Label_ChannelNum[s]->Font().Style = {fsBold};
        Label_ChannelNum[s]->Font().SetHeight(19);
        Label_ChannelNum[s]->Transparent = false;
        // The bar with the values of its scale below it, so that the limit
        // marks and the fill can be read.
        VrPowerMeter[s] =
            PlaceControl<TVrPowerMeter>(this, panel, Numbered("VrPowerMeter", i), 32, 4, 290, 40);
        VrPowerMeter[s]->BarWidth = 22;
        VrPowerMeter[s]->ScaleValues = true;
        Label_Value[s] =
            PlaceControl<TLabel>(this, panel, Numbered("Label_Value", i), 330, 6, 100, 20);
        Label_Value[s]->Alignment = taRightJustify;
        Label_Value[s]->Font().Style = {fsBold};
        Label_Value[s]->Font().SetHeight(16);
        Label_Unit[s] =
            PlaceControl<TLabel>(this, panel, Numbered("Label_Unit", i), 436, 6, 56, 20);
        Label_Unit[s]->Font().Style = {fsBold};
        Label_Unit[s]->Font().SetHeight(16);
        TStatusBar* bar = PlaceControl<TStatusBar>(this, panel, Numbered("StatusBar_Settings", i),
                                                   0, kPanelHeight - 22, kFormWidth - 8, 20);
        bar->SetAlign(alBottom);
        bar->SizeGrip = false;
        bar->Tag = i;
        for (const StatusPanelSpec& p : kSettingsPanels) {
            TStatusPanel* sp = bar->Panels()->Add();
            sp->SetText(p.text);
            sp->SetWidth(p.width);
            sp->Style = psOwnerDraw;
        }
        StatusBar_Settings[s] = bar;
        panel->SetVisible(i == 0);
    }

    // ---- buttons ----
    const int buttonTop = kTopRow + kPanelHeight + 10;
    Button_Settings =
        PlaceControl<TButton>(this, this, "Button_Settings", 4, buttonTop, 110, 25, "Erweitert >>");
    Button_Clone =
        PlaceControl<TButton>(this, this, "Button_Clone", 120, buttonTop, 80, 25, "Klonen");
    VrPowerButton_Start = PlaceControl<TVrPowerButton>(this, this, "VrPowerButton_Start", 414,
                                                       buttonTop, 86, 25, "Start");

    // ---- settings pages ----
    PageControl_Settings = PlaceControl<TPageControl>(this, this, "PageControl_Settings", 0,
                                                      buttonTop + 31, kFormWidth, kSettingsHeight);
    const SettingsPageSpec pages[] = {
        {&TabSheet_Mode, "TabSheet_Mode", "Betriebsart"},
        {&TabSheet_Signal, "TabSheet_Signal", "Signal"},
        {&TabSheet_Alarm, "TabSheet_Alarm", "Grenzwerte"},
        {&TabSheet_Record, "TabSheet_Record", "Aufzeichnung"},
        {&TabSheet_Output, "TabSheet_Output", "Melder"},
    };
    PlaceSettingsPages(this, PageControl_Settings, pages);

    // mode page
    RadioButton_SpeedFrame = PlaceControl<TRadioButton>(
        this, TabSheet_Mode, "RadioButton_SpeedFrame", 8, 8, 120, 18, "Kennwerte");
    Label_SpeedFrame = PlaceControl<TLabel>(
        this, TabSheet_Mode, "Label_SpeedFrame", 28, 28, 460, 16,
        "Aufzeichnung von Kennwerten (Effektivwert, Spitzenwert, ...) der Signale");
    RadioButton_SpeedSample = PlaceControl<TRadioButton>(
        this, TabSheet_Mode, "RadioButton_SpeedSample", 8, 52, 120, 18, "Signale");
    Label_SpeedSample = PlaceControl<TLabel>(this, TabSheet_Mode, "Label_SpeedSample", 28, 72, 300,
                                             16, "Aufzeichnung der Zeitsignale");
    ComboBox_SampleRate =
        PlaceControl<TComboBox>(this, TabSheet_Mode, "ComboBox_SampleRate", 330, 68, 160, 21);
    ComboBox_SampleRate->SetStyle(csDropDownList);
    GroupBox_DInput = PlaceControl<TGroupBox>(this, TabSheet_Mode, "GroupBox_DInput", 8, 100, 482,
                                              70, "Digitaleingang schaltet Start/Stop");
    CheckBox_DInput = PlaceControl<TCheckBox>(this, GroupBox_DInput, "CheckBox_DInput", 10, 20, 260,
                                              18, "Digitaleingang schaltet Start/Stop");
    Label_DInputSource = PlaceControl<TLabel>(this, GroupBox_DInput, "Label_DInputSource", 10, 44,
                                              90, 16, "Signalquelle");
    ComboBox_DInputs =
        PlaceControl<TComboBox>(this, GroupBox_DInput, "ComboBox_DInputs", 110, 40, 200, 21);
    ComboBox_DInputs->SetStyle(csDropDownList);

    // channel pages
    PageControl_Signal = PlaceControl<TColorTabPageControl>(this, TabSheet_Signal,
                                                            "PageControl_Signal", 0, 0, 496, 222);
    PageControl_Signal->SetAlign(alClient);
    PageControl_Alarm = PlaceControl<TColorTabPageControl>(this, TabSheet_Alarm,
                                                           "PageControl_Alarm", 0, 0, 496, 190);
    Label_Logic = PlaceControl<TLabel>(this, TabSheet_Alarm, "Label_Logic", 8, 198, 180, 16,
                                       "Verknüpfung für Gesamtstatus:");
    RadioButton_And = PlaceControl<TRadioButton>(this, TabSheet_Alarm, "RadioButton_And", 200, 196,
                                                 60, 18, "UND");
    RadioButton_Or = PlaceControl<TRadioButton>(this, TabSheet_Alarm, "RadioButton_Or", 270, 196,
                                                60, 18, "ODER");
    RadioButton_Or->SetChecked(true);
    PageControl_Output = PlaceControl<TColorTabPageControl>(this, TabSheet_Output,
                                                            "PageControl_Output", 0, 0, 496, 222);
    PageControl_Output->SetAlign(alClient);

    // record page
    PageControl_Record =
        PlaceControl<TPageControl>(this, TabSheet_Record, "PageControl_Record", 0, 0, 496, 222);
    PageControl_Record->SetAlign(alClient);
    TabSheet_File = PlacePage(this, PageControl_Record, "TabSheet_File", "Datei");
    TabSheet_Block = PlacePage(this, PageControl_Record, "TabSheet_Block", "Sperre");
    TabSheet_Options = PlacePage(this, PageControl_Record, "TabSheet_Options", "Optionen");
    CheckBox_DefaultFilename = PlaceControl<TCheckBox>(
        this, TabSheet_File, "CheckBox_DefaultFilename", 8, 8, 200, 18, "Standardnamen erzeugen");
    Label_Filename =
        PlaceControl<TLabel>(this, TabSheet_File, "Label_Filename", 8, 34, 40, 16, "Name");
    Edit_Filename = PlaceControl<VrStrEdit>(this, TabSheet_File, "Edit_Filename", 52, 30, 400, 21);
    Button_ChoosePath =
        PlaceControl<TButton>(this, TabSheet_File, "Button_ChoosePath", 456, 30, 24, 21, "...");
    PlaceControl<TLabel>(this, TabSheet_File, "Label_Format", 8, 62, 60, 16, "Format");
    ComboBox_Format =
        PlaceControl<TComboBox>(this, TabSheet_File, "ComboBox_Format", 100, 58, 200, 21);
    ComboBox_Format->SetStyle(csDropDownList);
    PlaceControl<TLabel>(this, TabSheet_File, "Label_LogEvent", 8, 90, 80, 16, "Ereignis");
    ComboBox_LogEvent =
        PlaceControl<TComboBox>(this, TabSheet_File, "ComboBox_LogEvent", 100, 86, 200, 21);
    ComboBox_LogEvent->SetStyle(csDropDownList);
    PlaceControl<TLabel>(this, TabSheet_File, "Label_Pretrigger", 8, 118, 90, 16, "Vorgeschichte");
    VrNumEdit_Pretrigger_s =
        PlaceControl<VrNumEdit>(this, TabSheet_File, "VrNumEdit_Pretrigger_s", 100, 114, 60, 21);
    VrNumEdit_Pretrigger_s->SetDecimals(1);
    VrNumEdit_Pretrigger_s->SetupValues(30, 0, 0);
    PlaceControl<TLabel>(this, TabSheet_File, "Label_Pretrigger_s", 164, 118, 20, 16, "s");
    PlaceControl<TLabel>(this, TabSheet_File, "Label_Posttrigger", 200, 118, 100, 16,
                         "Nachgeschichte");
    MaskEdit_Posttrigger =
        PlaceControl<TMaskEdit>(this, TabSheet_File, "MaskEdit_Posttrigger", 300, 114, 70, 21);
    MaskEdit_Posttrigger->SetEditMask("!90:00:00;1;");
    // Four lines: duration, data rate, file size and free storage.
    Label_Estimate =
        PlaceFixedLabel(this, TabSheet_File, "Label_Estimate", 8, 146, 470, 62, nullptr);

    struct RuleT {
        TCheckBox** box;
        VrNumEdit** edit;
        TLabel** label;
        const char* boxName;
        const char* caption;
        const char* editName;
        const char* labelName;
        const char* unit;
        double min;
        double max;
    };
    const RuleT rules[] = {
        {&CheckBox_MaxFileCount, &VrNumEdit_MaxFileCount, &Label_MaxFileCount,
         "CheckBox_MaxFileCount", "Nach einer Aufzeichnung von", "VrNumEdit_MaxFileCount",
         "Label_MaxFileCount", "Dateien.", 1, 1000},
        {&CheckBox_LowMem, &VrNumEdit_LowMem, &Label_LowMem, "CheckBox_LowMem",
         "Wenn der Datenträger weniger als", "VrNumEdit_LowMem", "Label_LowMem",
         "MB freien Speicher hat.", 1, 10000},
        {&CheckBox_DeadTime, &VrNumEdit_DeadTime, &Label_DeadTime, "CheckBox_DeadTime",
         "Wenn die letzte Aufzeichnung weniger als ", "VrNumEdit_DeadTime", "Label_DeadTime",
         "Sekunden zurück liegt.", 1, 3600},
    };
    int top = 8;
    for (const RuleT& r : rules) {
        *r.box =
            PlaceControl<TCheckBox>(this, TabSheet_Block, r.boxName, 8, top, 256, 18, r.caption);
        *r.edit = PlaceControl<VrNumEdit>(this, TabSheet_Block, r.editName, 266, top - 2, 64, 21);
        (*r.edit)->SetDecimals(0);
        (*r.edit)->SetupValues(r.max, 10, r.min);
        *r.label =
            PlaceControl<TLabel>(this, TabSheet_Block, r.labelName, 336, top, 160, 16, r.unit);
        top += 30;
    }
    Timer_DeadTime = new TTimer(this);
    Timer_DeadTime->SetName("Timer_DeadTime");
    Timer_DeadTime->SetEnabled(false);

    CheckBox_DeleteIncomplete =
        PlaceControl<TCheckBox>(this, TabSheet_Options, "CheckBox_DeleteIncomplete", 8, 8, 320, 18,
                                "Unvollständige Aufzeichnungen löschen");
    CheckBox_LastValueOnly =
        PlaceControl<TCheckBox>(this, TabSheet_Options, "CheckBox_LastValueOnly", 8, 34, 320, 18,
                                "Nur letzten Messwert aufzeichnen");

    // ---- brand strip ----
    Shape_CopyrightLine =
        PlaceControl<TShape>(this, this, "Shape_CopyrightLine", 0, 0, kFormWidth, 1);
    Image_Brannok = PlaceBrandPanelOf(*this, this, 0, kFormWidth, "Image_Brannok");
    Panel_Copyright->SetHeight(kBrandHeight);
    Panel_Copyright->SetAlign(alBottom);
}

void TForm_Tabrin::CreateChannels() {
    for (int i = 0; i < TabrinChannelCount; ++i) {
        const auto s = static_cast<std::size_t>(i);
        channels[s] = std::make_unique<TabrinChannel>(this);
        TabrinChannel* ch = channels[s].get();
        AddChannel(ch);
        ch->Index = static_cast<unsigned char>(i);
        ch->Form = this;
        ch->Colour = kChannelColors[i];
        ch->ChannelPanel = Panel[s];
        ch->LevelBar = VrPowerMeter[s];
        ch->NumberLabel = Label_ChannelNum[s];
        ch->ValueLabel = Label_Value[s];
        ch->UnitLabel = Label_Unit[s];
        ch->StatusBar = StatusBar_Settings[s];
        ch->Init();
    }
    numChannels = 1;
    ArrangeControls();
    channels[0]->Show();
    Label_NumChannels->SetCaption(ChannelCountCaption(1));
    Button_RemoveChannel->SetEnabled(false);

    digitalChannel = std::make_unique<InstrumentChannelT>(this);
    AddChannel(digitalChannel.get());
    digitalChannel->AddEndpoint(digitalEndpoint);
    // The start/stop line arrives as the digital input's own words.
    if (digitalEndpoint != nullptr) {
        digitalEndpoint->SetInstrument(this, VAZ_DT_DIGITAL);
        digitalEndpoint->SetNativeInput(VAZ_DT_DIGITAL);
    }
}

void TForm_Tabrin::CreateOutputPage() {
    SupportedOutputKinds = TFrameOutput::LoggerKinds();
    TabSheet_OutputAll = new TTabSheet(this);
    TabSheet_OutputAll->SetName("TabSheet_OutputAll");
    TabSheet_OutputAll->SetPageControl(PageControl_Output);
    TabSheet_OutputAll->SetCaption(T("G"));
    Frame_Output = new TFrameOutput(this);
    Frame_Output->SetName("Frame_Output");
    Frame_Output->SetParent(TabSheet_OutputAll);
    Frame_Output->SetAlign(alClient);
    Frame_Output->BindWindow(this);
    Frame_Output->MakeInstrumentPanel([this] { return GetOverallState(); });
}

void TForm_Tabrin::ResetRecordState() {
    PostTriggerCount = 0;
    PostTriggerTarget = 0;
    RecordCount = 0;
}

bool TForm_Tabrin::FileNameCharAllowed(char16_t c) {
    return c >= 32 && c <= 254 && c != u'*' && c != u'/' && c != u'?';
}

UnicodeString TForm_Tabrin::ChannelCountCaption(int n) const {
    return IntToStr(n) + " " + T(n == 1 ? "Kanal" : "Kanäle");
}

void TForm_Tabrin::ArrangeControls() {
    const int last = std::clamp(numChannels, 1, TabrinChannelCount) - 1;
    const TPanel* panel = Panel[static_cast<std::size_t>(last)];
    const int top = panel->Top() + panel->Height() + 10;
    Button_Settings->SetTop(top);
    Button_Clone->SetTop(top);
    VrPowerButton_Start->SetTop(top);
    if (!Expanded)
        PageControl_Settings->SetTop(top + Button_Settings->Height() + 6);
}
