/*
 * Builds the program's main window in code and runs it together with four manager windows for
 * sensors, channels, instruments and outputs, which dock above its top edge. Construction creates
 * the controls first, then the settings, then the managers, and applies the defaults last;
 * BeginStart then arms a one-shot timer that scans plug-ins, starts outputs and devices and loads
 * the last workspace. The manager buttons, the settings panel and the password question share one
 * path, in which a button's Down state or the settings button's Tag holds what is wanted and a
 * handler carries it out. Window messages pass through Dispatch to HandleMessage, which also
 * serves a remote controller. The destructor takes everything down in an order fixed by who points
 * at whom.
 */
#include "korvelmain.h"
#include "MasterText.h"

#include "Dialogs.h"
#include "Dirhelper.h"
#include "Formhelper.h"
#include "Gettext.h"
#include "Logger.h"
#include "OutStreamer.h"
#include "RemoteDataArea.h"
#include "SysUtils.h"
#include "Translate.h"
#include "daqmanager.h"
#include "dialogbuild.h"
#include "formedit.h"
#include "outputmanager.h"
#include "sensormanager.h"
#include "timelinereplay.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

TForm_Korvel_RT* Form_Korvel_RT = nullptr;

namespace {

// Marks a remembered window position that has no value yet. PlaceWindow tests for it and falls
// back to the screen's centre or bottom edge, so no real coordinate may equal it.
constexpr int Unset = 1000000000;
// The remote-control mapping is the instruments' remote data area.
constexpr std::size_t MappingSize = RemoteDataAreaSize;
constexpr const char* Greeting = "You are connected to FileMapping of Korvel.";

using master::Tr;

// The controller's window handle: a decimal number of a 32-bit window id,
// not 0. false for anything else.
bool ParseWindowHandle(const UnicodeString& text, HWND& handle) {
    std::string s = text.ToUtf8();
    // The length limit comes before the arithmetic: ten digits give at most 9999999999, which fits
    // the 64-bit value, so the loop below cannot overflow. The exact range is tested afterwards.
    // "4294967295" passes, "4294967296" fails although it also has ten digits, and a sign or a
    // blank fails at the digit test. On failure the caller's handle keeps its old value.
    if (s.empty() || s.size() > 10)
        return false;
    unsigned long long value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 0xFFFFFFFFull)
        return false;
    handle = static_cast<HWND>(value);
    return true;
}

// Creates a control, names it, puts it into its parent and sizes it. The parent decides where it
// shows, while the owner, here the main window, frees it, so callers need not keep the pointer. An
// empty caption is not passed on. The call to SetCaption is compiled for each T all the same, so a
// control class without that method cannot be used here.
template <class T>
T* Make(TWinControl* parent, TComponent* owner, const UnicodeString& name, int left, int top,
        int width, int height, const UnicodeString& caption = UnicodeString()) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    if (!caption.IsEmpty())
        c->SetCaption(caption);
    return c;
}

// A page joins its page control through SetPageControl, where Make uses SetParent. Pages line up
// in the order they are added, so the order of the calls in CreateControls is the order of the
// tabs.
TTabSheet* MakePage(TPageControl* pages, TComponent* owner, const UnicodeString& name,
                    const UnicodeString& caption) {
    auto* page = new TTabSheet(owner);
    page->SetName(name);
    page->SetPageControl(pages);
    page->SetCaption(caption);
    return page;
}

// Where a manager window stands above the main window, from its left edge.
int ManagerWindowOffset(TForm* window) {
    // A window that is none of the first three gets 600, the place of the output manager. With the
    // main window's left edge at 300, the four stand at 300, 500, 700 and 900. SyncManagerButtons
    // subtracts the same offset to find the main window from a manager, so both directions must
    // use this function.
    return window == Form_SManager                          ? 0
           : window == Form_DAQManager                      ? 200
           : window == static_cast<TForm*>(Form_InsManager) ? 400
                                                            : 600;
}

} // namespace

// Starts with an empty KorvelStartT. Construct then takes the directory of the executable as the
// program directory, and with no arguments in it no controller window is set.
TForm_Korvel_RT::TForm_Korvel_RT(TComponent* AOwner) : TForm_Korvel_RT(AOwner, KorvelStartT{}) {}

TForm_Korvel_RT::TForm_Korvel_RT(TComponent* AOwner, const KorvelStartT& start) : TForm(AOwner) {
    Construct(start);
}

// The order of the steps matters. The global pointer is set first, so code called from here can
// reach the window. InitSettings fills grids that CreateControls made and uses the edition that
// InitEdition read. InitDefaults places and sizes manager windows, so it has to follow
// CreateManagers.
void TForm_Korvel_RT::Construct(const KorvelStartT& start) {
    Form_Korvel_RT = this;
    programDir_ = start.ProgramDir.IsEmpty() ? GetExeDir() : start.ProgramDir;
    CreateControls();
    InitEdition();
    CheckBox_CompressOutStream->SetVisible(false);
    diskCountdown_ = 0;
    for (bool& state : buttonStates_)
        state = false;
    memoCleared_ = false;
    InitSettings(start);
    CreateManagers();
    // The training loop runs unthrottled unless the user asks for it.
    if (IsTraining())
        CheckBox_Throttle->SetChecked(false);
    // From here on MainWindowMoved may place the manager windows. Earlier moves record just the
    // position, since the managers do not exist until CreateManagers has run.
    constructed_ = true;
    // Keeps the entries of combo boxes out of the translation, among them the language names and
    // the names of saved views. It has to be registered before ApplyLanguage runs.
    TP_GlobalIgnoreClassProperty(MasterDomain, "TComboBox", "Items");
    // The timeline chart's series keep their formats and values.
    if (IsReplay())
        for (const char* property :
             {"PercentFormat", "ValueFormat", "Title", "XValues", "YValues", "Marks"})
            TP_GlobalIgnoreClassProperty(MasterDomain, "TFastLineSeries", property);
    ComboBox_Lang->SetItemIndex(0);
    lastLanguageItem_ = 0;
    ApplyLanguage();
    InitDefaults();
    FillAboutText();
    PlaceManagerWindows();
}

void TForm_Korvel_RT::CreateControls() {
    SetName("Form_Korvel_RT");
    BorderStyle = bsSingle;
    SetClientWidth(792);
    SetClientHeight(232);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDblClick = [this](TObject* s) { FormDblClick(s); };

    GroupBox_Chain = Make<TGroupBox>(this, this, "GroupBox_Chain", 0, 0, 792, 68, " Messkette ");
    GroupBox_Chain->OnDblClick = OnDblClick;
    // The chain box spans the window, collapsed or open.
    GroupBox_Chain->SetAnchors(TAnchors{akLeft, akTop, akRight});
    // Builds one manager button. Each gets a group index of its own together with AllowAllUp,
    // which makes it an independent toggle: a click flips Down, and pressing one leaves the others
    // as they are. The handler comes as a member pointer, so one lambda serves all four buttons.
    auto button = [this](const char* name, int left, int group, const char* caption,
                         void (TForm_Korvel_RT::*handler)(TObject*)) {
        auto* b = Make<TSpeedButton>(GroupBox_Chain, this, name, left, 16, 80, 40, caption);
        b->SetGroupIndex(group);
        b->SetAllowAllUp(true);
        b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
        return b;
    };
    SpeedButton_Sensors =
        button("SpeedButton_Sensors", 8, 1, "Sensoren", &TForm_Korvel_RT::SpeedButton_SensorsClick);
    SpeedButton_Channels = button("SpeedButton_Channels", 92, 2, "Messkanäle",
                                  &TForm_Korvel_RT::SpeedButton_ChannelsClick);
    SpeedButton_Instruments = button("SpeedButton_Instruments", 176, 3, "Instrumente",
                                     &TForm_Korvel_RT::SpeedButton_InstrumentsClick);
    SpeedButton_Outputs = button("SpeedButton_Outputs", 600, 4, "Ereignismelder",
                                 &TForm_Korvel_RT::SpeedButton_OutputsClick);
    SpeedButton_Outputs->SetWidth(88);
    Button_Instruments2 = Make<TButton>(GroupBox_Chain, this, "Button_Instruments2", 176, 56, 80,
                                        10, "           Instrumente");
    Button_Instruments2->SetVisible(false);
    // A click here does not press the speed button, so its Down state is flipped by hand before
    // the handler is called. ManagerButtonClick reads Down to tell opening from closing, and
    // without the flip it would take the wrong branch.
    Button_Instruments2->OnClick = [this](TObject*) {
        SpeedButton_Instruments->SetDown(!SpeedButton_Instruments->Down());
        SpeedButton_InstrumentsClick(SpeedButton_Instruments);
    };
    Button_Settings = Make<TButton>(GroupBox_Chain, this, "Button_Settings", 262, 16, 104, 40,
                                    "Einstellungen >>");
    Button_Settings->OnClick = [this](TObject* s) { Button_SettingsClick(s); };
    VrPowerButton_StartStop = Make<TVrPowerButton>(GroupBox_Chain, this, "VrPowerButton_StartStop",
                                                   370, 16, 154, 40, "Alle Instrumente starten");
    VrPowerButton_StartStop->OnClick = [this](TObject* s) { VrPowerButton_StartStopClick(s); };
    VrPowerButton_OutpStartStop =
        Make<TVrPowerButton>(GroupBox_Chain, this, "VrPowerButton_OutpStartStop", 692, 16, 96, 40,
                             "Alle Melder starten");
    VrPowerButton_OutpStartStop->OnClick = [this](TObject* s) {
        VrPowerButton_OutpStartStopClick(s);
    };
    Label_LoadCaption =
        Make<TLabel>(GroupBox_Chain, this, "Label_LoadCaption", 527, 16, 54, 13, "CPU Last:");
    Label_Load = Make<TLabel>(GroupBox_Chain, this, "Label_Load", 527, 32, 54, 13, "0%");
    VrLevelBar_Load = Make<TVrLevelBar>(GroupBox_Chain, this, "VrLevelBar_Load", 584, 16, 12, 44);

    // The top of 70 and the height of 162 are the source of the window's two heights.
    // OpenSettingsPanel adds them to 232, and the collapsed window gets 70 - 1 = 69, which just
    // covers the chain box of 68.
    PageControl_Settings = Make<TPageControl>(this, this, "PageControl_Settings", 0, 70, 792, 162);

    // Page "Anzeige".
    TabSheet_Display = MakePage(PageControl_Settings, this, "TabSheet_Display", "Anzeige");
    GroupBox_Rate = Make<TGroupBox>(TabSheet_Display, this, "GroupBox_Rate", 4, 4, 300, 120,
                                    " Aktualisierung ");
    GroupBox_Rate->OnDblClick = OnDblClick;
    TrackBar_ActSpeed = Make<TTrackBar>(GroupBox_Rate, this, "TrackBar_ActSpeed", 8, 16, 132, 30);
    // Positions run from 0 to 2 and match the three captions below the bar, so the start position
    // 2 means "schnell".
    TrackBar_ActSpeed->SetMax(2);
    TrackBar_ActSpeed->SetPosition(2);
    TrackBar_ActSpeed->OnChange = [this](TObject* s) { TrackBar_ActSpeedChange(s); };
    TrackBar_ActSpeed->OnEnter = [this](TObject* s) { TrackBar_ActSpeedEnter(s); };
    Make<TLabel>(GroupBox_Rate, this, "Label_Slow", 8, 46, 40, 13, "langsam");
    Make<TLabel>(GroupBox_Rate, this, "Label_Medium", 58, 46, 40, 13, "mittel");
    Make<TLabel>(GroupBox_Rate, this, "Label_Fast", 94, 46, 40, 13, "schnell");
    Make<TLabel>(GroupBox_Rate, this, "Label_NumericCaption", 146, 16, 112, 13,
                 "Kennwert Anzeigen:");
    Label_fpsNumeric = Make<TLabel>(GroupBox_Rate, this, "Label_fpsNumeric", 260, 16, 36, 13);
    Make<TLabel>(GroupBox_Rate, this, "Label_GraficCaption", 146, 32, 112, 13,
                 "Grafische Anzeigen:");
    Label_fpsGrafic = Make<TLabel>(GroupBox_Rate, this, "Label_fpsGrafic", 260, 32, 36, 13);
    Make<TLabel>(GroupBox_Rate, this, "Label_CurrentCaption", 146, 48, 112, 13, "Aktuell:");
    Label_fpsCurrent = Make<TLabel>(GroupBox_Rate, this, "Label_fpsCurrent", 260, 48, 36, 13);
    CheckBox_Throttle = Make<TCheckBox>(GroupBox_Rate, this, "CheckBox_Throttle", 8, 70, 284, 17,
                                        "Anzeigegeschwindigkeit  drosseln");
    // The start value is set before the handler is attached, so it cannot run the handler while
    // the window is still being built. The raw-data check boxes and the filter limits below keep
    // the same order.
    CheckBox_Throttle->SetChecked(true);
    CheckBox_Throttle->OnClick = [this](TObject* s) { CheckBox_ThrottleClick(s); };

    GroupBox_Views =
        Make<TGroupBox>(TabSheet_Display, this, "GroupBox_Views", 308, 4, 170, 70, " Ansichten ");
    GroupBox_Views->OnDblClick = OnDblClick;
    ComboBox_Views = Make<TComboBox>(GroupBox_Views, this, "ComboBox_Views", 8, 16, 154, 21);
    Button_SaveView =
        Make<TButton>(GroupBox_Views, this, "Button_SaveView", 8, 40, 75, 22, "Speichern");
    Button_DeleteView =
        Make<TButton>(GroupBox_Views, this, "Button_DeleteView", 87, 40, 75, 22, "Löschen");
    Button_SaveView->OnClick = [this](TObject* s) { Button_SaveViewClick(s); };
    ComboBox_Views->OnChange = [this](TObject* s) { ComboBox_ViewsChange(s); };
    Button_DeleteView->OnClick = [this](TObject* s) { Button_DeleteViewClick(s); };

    Label_Lang = Make<TLabel>(TabSheet_Display, this, "Label_Lang", 486, 8, 150, 13,
                              "Sprache (startet neu)");
    ComboBox_Lang = Make<TComboBox>(TabSheet_Display, this, "ComboBox_Lang", 486, 24, 150, 21);
    ComboBox_Lang->SetStyle(csDropDownList);
    for (const char* item : {"System", "Deutsch", "English", "中国的"})
        ComboBox_Lang->Items()->Add(item);
    ComboBox_Lang->OnChange = [this](TObject* s) { ComboBox_LangChange(s); };
    CheckBox_ForeGround = Make<TCheckBox>(TabSheet_Display, this, "CheckBox_ForeGround", 486, 52,
                                          296, 17, "Korvel immer im Vordergrund");
    CheckBox_ForeGround->OnClick = [this](TObject* s) { CheckBox_ForeGroundClick(s); };
    CheckBox_ShowOutputs = Make<TCheckBox>(TabSheet_Display, this, "CheckBox_ShowOutputs", 486, 72,
                                           296, 17, "Verwaltung der Ereignismelder anzeigen");
    CheckBox_ShowOutputs->OnClick = [this](TObject* s) { CheckBox_ShowOutputsClick(s); };
    CheckBox_ShowSignalProcess =
        Make<TCheckBox>(TabSheet_Display, this, "CheckBox_ShowSignalProcess", 486, 92, 296, 17,
                        "Verwaltung der Signalverarbeitung anzeigen");
    CheckBox_ShowSignalProcess->OnClick = [this](TObject* s) {
        CheckBox_ShowSignalProcessClick(s);
    };
    CheckBox_MagneticFunction = Make<TCheckBox>(TabSheet_Display, this, "CheckBox_MagneticFunction",
                                                308, 80, 170, 17, "Magnetfunktion aktiv");
    CheckBox_MagneticFunction->OnClick = [this](TObject* s) { CheckBox_MagneticFunctionClick(s); };

    // Page "Signalverarbeitung".
    TabSheet_SignalProcess =
        MakePage(PageControl_Settings, this, "TabSheet_SignalProcess", "Signalverarbeitung");
    GroupBox_Filter = Make<TGroupBox>(TabSheet_SignalProcess, this, "GroupBox_Filter", 4, 4, 232,
                                      120, " Filtersteilheit ");
    GroupBox_Filter->OnDblClick = OnDblClick;
    TrackBar_FilterOrder =
        Make<TTrackBar>(GroupBox_Filter, this, "TrackBar_FilterOrder", 30, 16, 160, 30);
    // Positions run from 0 to 3, one for each caption below the bar, and the start position 1 is
    // "Standard".
    TrackBar_FilterOrder->SetMax(3);
    TrackBar_FilterOrder->SetPosition(1);
    TrackBar_FilterOrder->OnChange = [this](TObject* s) { TrackBar_FilterOrderChange(s); };
    Make<TLabel>(GroupBox_Filter, this, "Label_FilterLow", 8, 48, 50, 13, "niedrig");
    Make<TLabel>(GroupBox_Filter, this, "Label_FilterStandard", 60, 48, 50, 13, "Standard");
    Make<TLabel>(GroupBox_Filter, this, "Label_FilterHigh", 112, 48, 50, 13, "hoch");
    Make<TLabel>(GroupBox_Filter, this, "Label_FilterVeryHigh", 164, 48, 60, 13, "sehr hoch");
    auto* low = Make<TImage>(GroupBox_Filter, this, "Image_FilterStandard", 8, 16, 20, 20);
    low->OnClick = [this](TObject* s) { Image_FilterStandardClick(s); };
    auto* high = Make<TImage>(GroupBox_Filter, this, "Image_FilterHigh", 194, 16, 20, 20);
    high->OnClick = [this](TObject* s) { Image_FilterHighClick(s); };
    Label_Filterorder = Make<TLabel>(GroupBox_Filter, this, "Label_Filterorder", 8, 70, 40, 13);
    Label_dBperDecade = Make<TLabel>(GroupBox_Filter, this, "Label_dBperDecade", 60, 70, 120, 13);

    GroupBox_FilterLimits = Make<TGroupBox>(TabSheet_SignalProcess, this, "GroupBox_FilterLimits",
                                            240, 4, 392, 70, " Filtergrenzen ");
    RadioButton_LimitFilter =
        Make<TRadioButton>(GroupBox_FilterLimits, this, "RadioButton_LimitFilter", 8, 16, 376, 17);
    RadioButton_WatchFilter =
        Make<TRadioButton>(GroupBox_FilterLimits, this, "RadioButton_WatchFilter", 8, 40, 376, 17);
    RadioButton_LimitFilter->SetChecked(true);
    RadioButton_LimitFilter->OnClick = [this](TObject* s) { RadioButton_FilterClick(s); };
    RadioButton_WatchFilter->OnClick = [this](TObject* s) { RadioButton_FilterClick(s); };

    auto* dB = Make<TGroupBox>(TabSheet_SignalProcess, this, "GroupBox_dBReference", 636, 4, 144,
                               120, " dB-Bezug ");
    // Makes one row of the dB box: caption, number field and unit. The names of both labels are
    // derived from the field's name, as in VrNumEdit_dBa_Caption, which keeps them unique under
    // the one owner. The value is handed to the handler's code when the field loses the focus, not
    // at each key.
    auto numEdit = [this, dB](const char* name, int top, const char* caption, const char* unit,
                              double value, void (TForm_Korvel_RT::*exit)(TObject*)) {
        Make<TLabel>(dB, this, UnicodeString(name) + "_Caption", 8, top + 4, 20, 13, caption);
        auto* e = Make<VAzNumEdit>(dB, this, name, 30, top, 60, 21);
        e->SetupValues(24, value, -24);
        Make<TLabel>(dB, this, UnicodeString(name) + "_Unit", 96, top + 4, 40, 13, unit);
        e->OnExit = [this, exit](TObject* s) { (this->*exit)(s); };
        return e;
    };
    VrNumEdit_dBa =
        numEdit("VrNumEdit_dBa", 16, "a:", "m/s²", -6, &TForm_Korvel_RT::VrNumEdit_dBaExit);
    VrNumEdit_dBv =
        numEdit("VrNumEdit_dBv", 44, "v:", "m/s", -9, &TForm_Korvel_RT::VrNumEdit_dBvExit);
    VrNumEdit_dBx =
        numEdit("VrNumEdit_dBx", 72, "x:", "m", -12, &TForm_Korvel_RT::VrNumEdit_dBxExit);

    // Page "Arbeitsplatz".
    TabSheet_Workspace = MakePage(PageControl_Settings, this, "TabSheet_Workspace", "Arbeitsplatz");
    Label_Workspace = Make<TLabel>(TabSheet_Workspace, this, "Label_Workspace", 8, 8, 384, 13);
    CheckBox_Templates = Make<TCheckBox>(TabSheet_Workspace, this, "CheckBox_Templates", 8, 30, 360,
                                         17, "Vorzugsweise Vorlagen verwenden");
    CheckBox_Templates->OnClick = [this](TObject* s) { CheckBox_TemplatesClick(s); };
    CheckBox_LoadLastWorkspace =
        Make<TCheckBox>(TabSheet_Workspace, this, "CheckBox_LoadLastWorkspace", 8, 50, 360, 17,
                        "Letzten Arbeitsplatz beim Start wieder laden");
    CheckBox_OfferSaving =
        Make<TCheckBox>(TabSheet_Workspace, this, "CheckBox_OfferSaving", 8, 70, 360, 17,
                        "Beim Beenden Speichern des Arbeitsplatzes anbieten");
    Button_SaveWorkspaceAs = Make<TButton>(TabSheet_Workspace, this, "Button_SaveWorkspaceAs", 400,
                                           30, 200, 25, "Arbeitsplatz speichern unter...");
    CreateWorkspaceControls();

    // Page "Rohdaten".
    TabSheet_RawData = MakePage(PageControl_Settings, this, "TabSheet_RawData", "Rohdaten");
    CheckBox_OutStream = Make<TCheckBox>(TabSheet_RawData, this, "CheckBox_OutStream", 8, 8, 200,
                                         17, "Rohdaten in Datei speichern");
    CheckBox_OutStream->OnClick = [this](TObject* s) { CheckBox_OutStreamClick(s); };
    CheckBox_OutStream2GB = Make<TCheckBox>(TabSheet_RawData, this, "CheckBox_OutStream2GB", 8, 28,
                                            200, 17, "Bei 2 GB neue Datei starten");
    CheckBox_OutStream2GB->SetChecked(true);
    CheckBox_OutStream2GB->OnClick = [this](TObject* s) { CheckBox_OutStream2GBClick(s); };
    CheckBox_CompressOutStream = Make<TCheckBox>(
        TabSheet_RawData, this, "CheckBox_CompressOutStream", 8, 48, 200, 17, "Datenkompression");
    CheckBox_CompressOutStream->SetChecked(true);
    CheckBox_CompressOutStream->OnClick = [this](TObject* s) {
        CheckBox_CompressOutStreamClick(s);
    };
    Make<TLabel>(TabSheet_RawData, this, "Label_OutStreamFile", 8, 70, 60, 13, "Dateiname");
    VrStrEdit_OutStream_File =
        Make<VrStrEdit>(TabSheet_RawData, this, "VrStrEdit_OutStream_File", 70, 66, 300, 21);
    VrStrEdit_OutStream_File->SetText("Rohdaten");
    VrStrEdit_OutStream_File->Hint = "%J Jahr  %M Monat   %d Tag  %h Stunde  %m Minute  %s Sekunde";
    VrStrEdit_OutStream_File->ShowHint = true;
    Button_OutStream_ChoosePath = Make<TButton>(
        TabSheet_RawData, this, "Button_OutStream_ChoosePath", 374, 66, 24, 21, "...");
    Button_OutStream_ChoosePath->OnClick = [this](TObject* s) {
        Button_OutStream_ChoosePathClick(s);
    };
    Label_OutStream = Make<TLabel>(TabSheet_RawData, this, "Label_OutStream", 8, 92, 390, 40);
    Label_OutStream->SetAutoSize(false);
    Label_OutStream->WordWrap = true;
    Label_OutStream->Font().Color = clBlue;
    Memo_Msg = Make<TMemo>(TabSheet_RawData, this, "Memo_Msg", 410, 8, 280, 90);
    Memo_Msg->SetText("Hier können Sie Notizen eintragen und mit automatischem Zeitstempel in den "
                      "Rohdaten speichern.");
    // Enter stores the note (Memo_MsgKeyUp) and makes no new line.
    Memo_Msg->WantReturns = false;
    Memo_Msg->OnEnter = [this](TObject* s) { Memo_MsgEnter(s); };
    Memo_Msg->OnKeyUp = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
        Memo_MsgKeyUp(s, k, sh);
    };
    Button_SaveMsg =
        Make<TButton>(TabSheet_RawData, this, "Button_SaveMsg", 694, 8, 90, 25, "Speichern");
    Button_SaveMsg->SetEnabled(false);
    Button_SaveMsg->OnClick = [this](TObject* s) { Button_SaveMsgClick(s); };
    Make<TLabel>(TabSheet_RawData, this, "Label_FreeSpaceCaption", 410, 104, 110, 13,
                 "Freier Speicherplatz:");
    VrLevelBar_FreeSpace =
        Make<TVrLevelBar>(TabSheet_RawData, this, "VrLevelBar_FreeSpace", 524, 104, 160, 14);
    Label_FreeSpaceValue =
        Make<TLabel>(TabSheet_RawData, this, "Label_FreeSpaceValue", 690, 104, 90, 13, "543,1 min");

    // Page "Platzhalter".
    TabSheet_Placeholders =
        MakePage(PageControl_Settings, this, "TabSheet_Placeholders", "Platzhalter");
    Make<TLabel>(TabSheet_Placeholders, this, "Label_PlaceholderOverview", 8, 4, 90, 13,
                 "Überblick");
    auto* overview =
        Make<TLabel>(TabSheet_Placeholders, this, "Label_PlaceholderText", 8, 20, 200, 100,
                     "Diese Platzhalter können in Dateinamen integriert werden. Sie werden zum "
                     "Zeitpunkt des Speicherns mit ihrem Wert ausgefüllt und bilden dann einen "
                     "Teil des Dateinamens.");
    // Wrapped in its column: the caption sized the label to one line.
    overview->SetAutoSize(false);
    overview->WordWrap = true;
    overview->SetBounds(8, 20, 200, 110);
    Make<TLabel>(TabSheet_Placeholders, this, "Label_DefaultFileVars", 216, 4, 200, 13,
                 "Eingebaute Platzhalter");
    StringGrid_DefaultFileVars = Make<TStringGrid>(TabSheet_Placeholders, this,
                                                   "StringGrid_DefaultFileVars", 216, 20, 270, 110);
    Make<TLabel>(TabSheet_Placeholders, this, "Label_UserFileVars", 494, 4, 200, 13,
                 "Eigene Platzhalter");
    StringGrid_UserFileVars = Make<TStringGrid>(TabSheet_Placeholders, this,
                                                "StringGrid_UserFileVars", 494, 20, 270, 110);

    // Page "System".
    TabSheet_System = MakePage(PageControl_Settings, this, "TabSheet_System", "System");
    PageControl_System =
        Make<TPageControl>(TabSheet_System, this, "PageControl_System", 0, 0, 784, 134);
    PageControl_System->SetAlign(alClient);
    TabSheet_Info = MakePage(PageControl_System, this, "TabSheet_Info", "Info");
    Memo_SystemInfo = Make<TMemo>(TabSheet_Info, this, "Memo_SystemInfo", 0, 0, 776, 106);
    Memo_SystemInfo->SetAlign(alClient);
    Memo_SystemInfo->ReadOnly = true;
    TabSheet_SystemSettings =
        MakePage(PageControl_System, this, "TabSheet_SystemSettings", "Einstellungen");
    auto* logBox = Make<TGroupBox>(TabSheet_SystemSettings, this, "GroupBox_LogFile", 4, 4, 300, 70,
                                   " Log-Datei ");
    CheckBox_SystemLog =
        Make<TCheckBox>(logBox, this, "CheckBox_SystemLog", 8, 16, 280, 17, "In Datei loggen");
    CheckBox_SystemLog->OnClick = [this](TObject* s) { CheckBox_SystemLogClick(s); };
    CheckBox_ClearSystemLog = Make<TCheckBox>(logBox, this, "CheckBox_ClearSystemLog", 8, 40, 280,
                                              17, "Log-Datei beim Start leeren");
    CheckBox_AutoRestart = Make<TCheckBox>(TabSheet_SystemSettings, this, "CheckBox_AutoRestart",
                                           312, 20, 300, 17, "Nach Unterbrechung neu starten");
    TabSheet_Log = MakePage(PageControl_System, this, "TabSheet_Log", "Log");
    LogGrid = new TPxLogGrid(this);
    LogGrid->SetName("LogGrid");
    LogGrid->SetParent(TabSheet_Log);
    LogGrid->SetAlign(alClient);
    LogGrid->OnLoggedError = [this](TObject* s) { LogGridLoggedError(s); };
    const int logWidths[] = {40, 60, 50, 50, 552};
    // The second bound keeps the loop inside the grid if it has fewer columns than there are
    // widths.
    for (int col = 0; col < 5 && col < LogGrid->ColCount(); ++col)
        LogGrid->ColWidths[col] = logWidths[col];
    PageControl_Settings->SetActivePage(TabSheet_Display);

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    // The timer stays off until BeginStart switches it on, so none of the start work can run while
    // the constructor is still busy.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(10);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->SetName("TrayIcon1");
    TrayIcon1->Hint = "Korvel";
    // A single click restores the window just as a double click does, through the same handler.
    TrayIcon1->OnClick = [this](TObject* s) { TrayIcon1DblClick(s); };
    TrayIcon1->OnDblClick = [this](TObject* s) { TrayIcon1DblClick(s); };
    VrRunOnce1 = new TVrRunOnce(this);
    VrRunOnce1->SetName("VrRunOnce1");
    VrRunOnce1->Identifier = "Korvel";
    VrRunOnce1->ClassText = "TForm_Korvel_RT";
    VrRunOnce1->OnExists = [this](TObject* s, HWND existing) { VrRunOnce1Exists(s, existing); };
}

void TForm_Korvel_RT::InitEdition() {
    // The program chose its edition before it created the window.
    edition_ = ProgramEdition();
}

void TForm_Korvel_RT::InitSettings(const KorvelStartT& start) {
    // Placeholder grids.
    auto* builtIn = StringGrid_DefaultFileVars;
    builtIn->SetColCount(2);
    builtIn->SetRowCount(8);
    builtIn->SetFixedCols(0);
    builtIn->SetFixedRows(0);
    // With default drawing off the grid paints no cells itself, so
    // StringGrid_DefaultFileVarsDrawCell has to paint both background and text.
    builtIn->DefaultDrawing = false;
    builtIn->OnDrawCell = [this](TObject* sender, int col, int row, TRect& rect,
                                 TGridDrawState state) {
        StringGrid_DefaultFileVarsDrawCell(sender, col, row, rect, state);
    };
    builtIn->ColWidths[0] = 30;
    // The second column takes what the first leaves, less a margin of 20: at a width of 270 that
    // is 270 - 30 - 20 = 220. The user's grid below goes without the margin and gets 240.
    builtIn->ColWidths[1] = builtIn->Width() - 30 - 20;
    const char* names[] = {"%J", "%M", "%d", "%h", "%m", "%s", "%n", "%i"};
    for (int row = 0; row < 8; ++row)
        builtIn->SetCell(0, row, names[row]);
    auto* user = StringGrid_UserFileVars;
    user->SetColCount(2);
    user->SetRowCount(5);
    user->SetFixedCols(0);
    user->SetFixedRows(0);
    user->ColWidths[0] = 30;
    user->ColWidths[1] = user->Width() - 30;
    // Fills the first column with the names %0 to %4, and goEditing lets the user type into the
    // grid.
    for (int row = 0; row < 5; ++row)
        user->SetCell(0, row, "%" + IntToStr(row));
    user->Options << goEditing;

    // The window starts narrow, without the output buttons, which stand at 600 and beyond. The
    // width has to be set before the next lines centre the window with it: on a screen 1920 wide
    // the left edge becomes (1920 - 600) / 2 = 660.
    SetWidth(600);
    SpeedButton_Outputs->SetVisible(false);
    VrPowerButton_OutpStartStop->SetVisible(false);
    rememberedLeft_ = (Screen->Width() - Width()) / 2;
    rememberedBottom_ = Screen->Height();
    // Both rates start at 1 and not at 0 because UpdateLoadMeter divides by graphicRate_.
    graphicRate_ = 1;
    numericRate_ = 1;
    // One mutex guards the rings of both meters and is created unowned. The rings start empty, and
    // while they are empty UpdateLoadMeter and UpdateFpsDisplay leave their labels alone.
    loadMeterMutex_ = CreateMutex(nullptr, FALSE);
    loadRing_.clear();
    frameRing_.clear();
    controllerWindow_ = 0;
    mappedView_ = nullptr;

    // "-RemoteHandle" anywhere in an argument takes the next one as the
    // controller's window; the last argument is never the option.
    const auto& args = start.Args;
    // The bound is written as i + 1 < size because size() - 1 would wrap to a huge number for an
    // empty list. Pos returns 0 when the text is not found. The loop does not stop at a hit, so
    // with several options the last one counts, and an unreadable handle there clears one that was
    // read before.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i].Pos("-RemoteHandle") == 0)
            continue;
        HWND handle = 0;
        if (ParseWindowHandle(args[i + 1], handle)) {
            controllerWindow_ = handle;
        } else {
            controllerWindow_ = 0;
            // The logger is not installed yet: the entry waits in the
            // pending list for the log grid.
            std::wstring text = (Tr("Ungültiges Fenster-Handle nach -RemoteHandle, Start ohne "
                                    "Fernsteuerung: ") +
                                 args[i + 1])
                                    .ToWString();
            LogCallback(3, 2, text.data());
        }
    }

    infoLevel_ = 0;
    Application->HelpFile = programDir_ + "/Pexaro";
    languageSwitchRunning_ = false;
    SetDefaultBaseDir(GetBaseDir(true));
    SetWorkspaceDirs(GetEditionConfigDir(edition_), GetDefaultConfigDir());
    templateMessages_.Clear();
}

void TForm_Korvel_RT::CreateManagers() {
    // The training and replay builds have no raw-data writer at all: channel
    // events go to the built-in discarding one.
    if (!IsTraining() && !IsReplay())
        InstallNoopWriter();
    // The timeline comes first: the managers find its reader.
    if (IsReplay())
        CreateReplayTimeline();
    // One set of node pictures for the instrument, sensor and channel trees.
    ImageList_Nodes = new TImageList(this);
    ImageList_Nodes->SetName("ImageList_Nodes");
    dialogbuild::AddNodeImages(*ImageList_Nodes);
    Form_InsManager = new TForm_InsManager(nullptr, this);
    Form_InsManager->SetPluginDirectory(programDir_);
    Form_InsManager->SetPluginPassedFile(GetConfigDir() + "/PluginsPassed.txt");
    Form_OutManager = new TForm_OutManager(nullptr, this);
    // The sensor manager reads its database from the configuration directory
    // and hands the sensors to the instruments.
    SManagerHost.ConfigDir = [this] { return GetConfigDir(); };
    // These callbacks look up the instrument manager at the time of the call and do not capture
    // it. The destructor sets that pointer to null while the sensor manager still exists, and a
    // call in between then returns 0.
    SManagerHost.SendToAllInstruments = [](int code, void* arg) {
        return Form_InsManager ? Form_InsManager->SendToAllInstruments(code, arg) : 0;
    };
    SManagerHost.SendToInstrumentsOfInput = [](int code, void* arg, VAZInput* input) {
        return Form_InsManager ? Form_InsManager->SendToInstrumentsOfInput(code, arg, input) : 0;
    };
    SManagerHost.LanguageChosen = [this] { return !language_.IsEmpty(); };
    SManagerHost.NodeImages = ImageList_Nodes;
    // When the sensor window closes by itself, its button has to come up and its recorded state,
    // index 2, has to be cleared. SyncManagerButtons then treats the next opening as a new one.
    SManagerHost.ManagerWindowClosed = [this](TForm*) {
        SpeedButton_Sensors->SetDown(false);
        buttonStates_[2] = false;
    };
    // The host is filled before the sensor manager is created, so its callbacks are already there
    // for the constructor. This manager and the other three get no owner, which is why the
    // destructor frees each of them itself.
    Form_SManager = new TForm_SManager(nullptr);
    Form_DAQManager = new TForm_DAQManager(nullptr, this);
}

void TForm_Korvel_RT::InitDefaults() {
    // Tag 0 means collapsed, and a null sender tells Button_SettingsClick to apply the Tag without
    // flipping it.
    Button_Settings->Tag = 0;
    Button_SettingsClick(nullptr);
    TabSheet_SignalProcess->SetTabVisible(false);
    if (IsTraining())
        TabSheet_RawData->SetTabVisible(false);
    CheckBox_Templates->SetChecked(true);
    // A replay starts with no workspace: its recording may be gone.
    CheckBox_LoadLastWorkspace->SetChecked(!IsReplay());
    CheckBox_OfferSaving->SetChecked(false);
    CheckBox_TemplatesClick(CheckBox_Templates);
    PageControl_Settings->SetActivePage(TabSheet_Display);
    // -1 is no position of the track bar, so the handler called next cannot mistake the current
    // position for one it has already dealt with. The filter bar below is treated the same way.
    lastRatePosition_ = -1;
    TrackBar_ActSpeedChange(TrackBar_ActSpeed);
    lastFilterPosition_ = -1;
    TrackBar_FilterOrderChange(TrackBar_FilterOrder);
    lastWorkspace_ = UnicodeString();
    // Reachable by other processes of the user: a controller may attach
    // later, and a second start asks this one to the front.
    remoteAddress_ = PublishCopyDataWindow(Handle());
    if (IsRemoteControlled())
        CreateMapping();
    ReadOnlyWorkspace = false;
    configDir_ = GetConfigDir() + "/";
    // Collapsing the panel above has already run PlaceWindow, and its move report overwrote the
    // remembered position. Both values are therefore set anew from the current width before the
    // window is finally placed.
    rememberedLeft_ = (Screen->Width() - Width()) / 2;
    rememberedBottom_ = Screen->Height();
    Form_OutManager->SetHeight(Form_SManager->Height());
    ReadSettings();
    PlaceWindow();
}

void TForm_Korvel_RT::CreateMapping() {
    // Owner-only shared memory under a name nobody can take beforehand; the
    // controller learns it with command 1009.
    if (mapping_.Create("PX_MapFile", MappingSize)) {
        mappedView_ = mapping_.View();
        mappingName_ = UnicodeString(mapping_.Name());
        // The length plus 1 copies the closing zero as well: 43 characters make 44 bytes. A reader
        // of the mapping can thus take the greeting as a C string.
        std::memcpy(mappedView_, Greeting, std::strlen(Greeting) + 1);
    }
    DWORD own = remoteAddress_;
    COPYDATASTRUCT data{1000, sizeof(own), &own};
    SendCopyData(controllerWindow_, remoteAddress_, data);
}

void TForm_Korvel_RT::BeginStart() {
    SetCaption(EditionCaption());
    // The window takes no input until Timer1Timer has finished the start and enables it again, so
    // the user cannot press a manager button between the two.
    SetEnabled(false);
    Timer1->SetEnabled(true);
}

void TForm_Korvel_RT::Timer1Timer(TObject*) {
    // The timer is stopped first, which makes it fire once. With its interval of 10 ms it could
    // otherwise come due again and repeat the start.
    Timer1->SetEnabled(false);
    Form_InsManager->ScanPlugins();
    Form_OutManager->Start();
    Form_DAQManager->StartDevices();
    // The workspace comes last, after the plug-ins are scanned and the outputs and devices are
    // started. A name of three characters or fewer, the empty one included, counts as no
    // workspace. Templates are looked for in their own directory, which IsTemplateFile decides
    // from the name.
    if (lastWorkspace_.Length() > 3)
        LoadWorkspace((IsTemplateFile(lastWorkspace_) ? templateDir_ : workspaceDir_) +
                      lastWorkspace_);
    SetEnabled(true);
}

// Decides whether the window may close. Under remote control a close is refused until
// closingAllowed_ is set, which the end of a session and AutoExit do. Otherwise the user may be
// asked to save, but not when there are no instruments, when the question was already answered
// with yes, or in a headless run, where nobody could answer. The answer no falls through to
// closing.
void TForm_Korvel_RT::FormClose(TObject*, TCloseAction& Action) {
    if (IsRemoteControlled() && !closingAllowed_) {
        Action = caNone;
        return;
    }
    if (!closedByController_ && !closingAllowed_) {
        const bool anyInstrument =
            Form_InsManager && !Form_InsManager->GetInstrumentForms().empty();
        if (CheckBox_OfferSaving->Checked() && !saveAnswered_ && anyInstrument && !autoExit_) {
            int answer =
                MessageBox(0, Tr("Möchten Sie den Arbeitsplatz speichern?"),
                           "Pexaro" + Tr(" wird beendet"), MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) {
                Action = caNone;
                return;
            }
            if (answer == IDYES) {
                // Yes ends this attempt to close and starts the saving instead. The flag is set
                // before the click, so a later attempt passes without asking again.
                saveAnswered_ = true;
                Button_SaveWorkspaceAs->Click();
                Action = caNone;
                return;
            }
        }
    }
    if (writer_)
        writer_->Close();
    Action = caFree;
}

TForm_Korvel_RT::~TForm_Korvel_RT() {
    // The settings are written first, while the controls and managers they may be read from still
    // exist.
    WriteSettings();
    // Instruments hang under the channel manager's inputs: they go first.
    if (Form_InsManager)
        Form_InsManager->DeleteAllInstruments();
    // The reader's channels point at the channel manager's inputs: it lets
    // go of them while they are there.
    if (IsReplay() && Form_TimeLine)
        Form_TimeLine->CloseRecording();
    if (Form_DAQManager) {
        // Each manager is freed and its pointer set to null at once. The forwarding methods of
        // this class test these pointers, so a late call from a remaining manager gets an empty
        // result and does not reach a freed window.
        Form_DAQManager->Free();
        Form_DAQManager = nullptr;
    }
    if (Form_InsManager) {
        Form_InsManager->Free();
        Form_InsManager = nullptr;
    }
    if (Form_SManager) {
        Form_SManager->Free();
        Form_SManager = nullptr;
    }
    // Some of the host's callbacks capture this window. Replacing the host with an empty one keeps
    // them from being called after the window is gone.
    SManagerHost = SManagerHostT();
    if (Form_OutManager) {
        Form_OutManager->Free();
        Form_OutManager = nullptr;
    }
    FreeReplayTimeline();
    if (writer_) {
        writer_->Close();
        // The global streamer is taken back before the writer is destroyed, so no channel can
        // write through a dangling pointer.
        SetOutStreamer(nullptr);
        writer_.reset();
    }
    if (loadMeterMutex_)
        CloseHandle(loadMeterMutex_);
    loadMeterMutex_ = nullptr;
    loadRing_.clear();
    frameRing_.clear();
    descriptionLines_.Clear();
    WithdrawCopyDataWindow(Handle());
    mapping_.Close();
    // The view points into the mapping that was just closed and must not be used any more.
    mappedView_ = nullptr;
    LogMaster(0, "Program closed.");
    // From here on entries wait in the pending list.
    LogGrid = nullptr;
    // The global is cleared just when it still points here, so a window created in the meantime
    // keeps its entry.
    if (Form_Korvel_RT == this)
        Form_Korvel_RT = nullptr;
}

// Takes five messages out of the normal handling. The base class does not see them, except for
// those system commands that HandleMessage passes back to it.
void TForm_Korvel_RT::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_MOVE || msg == WM_QUERYENDSESSION || msg == WM_COPYDATA || msg == WM_SYSCOMMAND ||
        msg == WM_USER + 1) {
        HandleMessage(msg, wParam, lParam, result);
        return;
    }
    TForm::Dispatch(msg, wParam, lParam, result);
}

void TForm_Korvel_RT::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (msg) {
    case WM_MOVE:
        MainWindowMoved();
        break;
    case WM_QUERYENDSESSION:
        // A session that ends may not be held up: this flag makes FormClose skip both the
        // remote-control refusal and the question about saving. The result 1 agrees to the end of
        // the session.
        closingAllowed_ = true;
        result = 1;
        break;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, so they are masked off before
        // the comparison: 0xF022 becomes 0xF020, which is SC_MINIMIZE. Other commands go to
        // TForm::Dispatch by its full name, since a plain Dispatch would come straight back here
        // without end.
        if ((wParam & 0xFFF0) == SC_MINIMIZE)
            MinimizeToTray();
        else
            TForm::Dispatch(msg, wParam, lParam, result);
        break;
    case WM_USER + 1:
        if (wParam == 2)
            PasswordAnswered();
        break;
    case WM_COPYDATA:
        HandleCopyData(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam), result);
        break;
    default:
        break;
    }
}

void TForm_Korvel_RT::MainWindowMoved() {
    // Keeps the left and the bottom edge, not the top, because PlaceWindow lets the window grow
    // and shrink above a fixed bottom. The managers then follow, once they exist.
    rememberedLeft_ = Left();
    rememberedBottom_ = Top() + Height();
    if (constructed_)
        PlaceManagerWindows();
}

// ---- manager buttons and the password ----

void TForm_Korvel_RT::ManagerButtonClick(TSpeedButton* button, TForm* window) {
    if (!window)
        return;
    // Down has already changed when this runs, so a raised button means close. Closing asks for no
    // password. The recorded state is cleared under the same index that SaveManagerButtonStates
    // uses: 0 instruments, 1 channels, 2 sensors, 3 outputs.
    if (!button->Down()) {
        int index = button == SpeedButton_Instruments ? 0
                    : button == SpeedButton_Channels  ? 1
                    : button == SpeedButton_Sensors   ? 2
                                                      : 3;
        buttonStates_[index] = false;
        window->Close();
        return;
    }
    // With a password set, the button stays down while the question is open. PasswordAnswered then
    // shows the window or lets the button up again.
    if (!managerPassword_.IsEmpty()) {
        AskPassword(button);
        return;
    }
    ShowManagerWindow(window);
}

void TForm_Korvel_RT::ShowManagerWindow(TForm* window) {
    window->Show();
    if (window == Form_InsManager)
        InstrumentWindowShown = true;
    // The position is forced, so it is set whatever the window says about its visibility.
    // SyncManagerButtons then finds a button that is down but not yet recorded, records it and
    // returns. Without that, the main window would be moved to fit the manager.
    PlaceManagerWindow(window, true);
    SyncManagerButtons(window);
}

void TForm_Korvel_RT::SpeedButton_SensorsClick(TObject*) {
    ManagerButtonClick(SpeedButton_Sensors, Form_SManager);
}

void TForm_Korvel_RT::SpeedButton_ChannelsClick(TObject*) {
    ManagerButtonClick(SpeedButton_Channels, Form_DAQManager);
}

void TForm_Korvel_RT::SpeedButton_InstrumentsClick(TObject*) {
    ManagerButtonClick(SpeedButton_Instruments, Form_InsManager);
}

void TForm_Korvel_RT::SpeedButton_OutputsClick(TObject*) {
    ManagerButtonClick(SpeedButton_Outputs, Form_OutManager);
}

void TForm_Korvel_RT::AskPassword(TControl* asking) {
    // Remembers who asked, because the comparison is not made here. The dialog works on
    // enteredPassword_, and the answer is dealt with in PasswordAnswered when WM_USER + 1 arrives
    // with wParam 2.
    askingControl_ = asking;
    enteredPassword_ = UnicodeString();
    auto* dialog = new TFormEdit(this, enteredPassword_);
    dialog->SetCaption(Tr("Passwort"));
    dialog->Edit->PasswordChar = u'*';
    dialog->Open();
}

void TForm_Korvel_RT::PasswordAnswered() {
    // The asking control is taken and cleared at the start, so a second message without a new
    // question does nothing. The typed text is wiped as soon as it has been compared.
    TControl* asking = askingControl_;
    askingControl_ = nullptr;
    if (!asking)
        return;
    bool match = enteredPassword_ == managerPassword_;
    enteredPassword_ = UnicodeString();
    if (asking == Button_Settings) {
        if (match) {
            OpenSettingsPanel();
        } else {
            // A wrong answer has to undo the Tag that the click had already set to 1; otherwise
            // the next click would flip it to 0 and seem to do nothing.
            Button_Settings->Tag = 0;
            Button_SettingsClick(nullptr);
        }
        return;
    }
    auto* button = dynamic_cast<TSpeedButton*>(asking);
    if (!button)
        return;
    TForm* window = button == SpeedButton_Sensors       ? static_cast<TForm*>(Form_SManager)
                    : button == SpeedButton_Channels    ? static_cast<TForm*>(Form_DAQManager)
                    : button == SpeedButton_Instruments ? static_cast<TForm*>(Form_InsManager)
                                                        : static_cast<TForm*>(Form_OutManager);
    if (!match || !window) {
        button->SetDown(false);
        return;
    }
    ShowManagerWindow(window);
}

void TForm_Korvel_RT::OpenSettingsPanel() {
    // Both sizes are set while the pages are still anchored at left and top. With the right and
    // bottom anchors already in place, resizing the window would stretch the pages from which
    // these sizes are taken.
    SetClientHeight(PageControl_Settings->Top() + PageControl_Settings->Height());
    Button_Settings->SetCaption(Tr("<< Einstellungen"));
    // The open window takes the pages' width; they follow it from there.
    SetClientWidth(PageControl_Settings->Width());
    PageControl_Settings->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    PageControl_Settings->SetVisible(true);
    PlaceWindow();
}

void TForm_Korvel_RT::Button_SettingsClick(TObject* Sender) {
    // A real click flips the Tag, and a null sender applies the Tag as it stands. So callers set
    // the Tag to 0 or 1 and pass null to reach a given state whatever it was before.
    if (Sender)
        Button_Settings->Tag = Button_Settings->Tag == 1 ? 0 : 1;
    if (Button_Settings->Tag != 1) {
        PageControl_Settings->SetVisible(false);
        // The pages let go of the right and bottom edges before the window shrinks, and so keep
        // the size that OpenSettingsPanel needs when it opens them again.
        PageControl_Settings->SetAnchors(TAnchors{akLeft, akTop});
        SetClientWidth(SpeedButton_Outputs->Visible() ? 800 : 600);
        SetClientHeight(PageControl_Settings->Top() - 1);
        Button_Settings->SetCaption(Tr("Einstellungen >>"));
        PlaceWindow();
    } else if (!managerPassword_.IsEmpty()) {
        // The panel stays closed here although the Tag is already 1. PasswordAnswered opens it on
        // a match and sets the Tag back to 0 otherwise.
        AskPassword(Button_Settings);
        PlaceWindow();
    } else {
        OpenSettingsPanel();
    }
}

void TForm_Korvel_RT::FormDblClick(TObject*) {
    // Showing a visible window again brings it to the front. Managers that are closed stay closed.
    for (TForm* window :
         {static_cast<TForm*>(Form_SManager), static_cast<TForm*>(Form_DAQManager),
          static_cast<TForm*>(Form_InsManager), static_cast<TForm*>(Form_OutManager)})
        if (window && window->Visible())
            window->Show();
}

int TForm_Korvel_RT::SetManagerPassword(const char* password) {
    // Null is refused with -100 and leaves the password as it was. An open panel is collapsed
    // before the new password is stored. An empty password means that no question is asked,
    // neither for the managers nor for the panel.
    if (!password)
        return -100;
    if (Button_Settings->Tag == 1) {
        Button_Settings->Tag = 0;
        Button_SettingsClick(nullptr);
    }
    managerPassword_ = UnicodeString(AnsiString(password));
    return 0;
}

void TForm_Korvel_RT::SetManagerPassword(const AnsiString& password) {
    SetManagerPassword(password.c_str());
}

int TForm_Korvel_RT::ShowInfo(const UnicodeString& text, int level) {
    // Lower levels are more important. With infoLevel_ at its start value 0, a text of level 0
    // appears and one of level 1 is dropped, and the result is 0 either way.
    if (level <= infoLevel_)
        MessageBox(0, text, "Info", MB_OK);
    return 0;
}

// ---- placement ----

int TForm_Korvel_RT::PlaceWindow() {
    // The top is derived from the remembered bottom edge, so opening the panel makes the window
    // grow upwards. With the bottom at 1080, a height of 300 gives a top of 780 and a height of
    // 140 gives 940. CorrectFormPosition may still shift the result, and the move report stores
    // the final position.
    int bottom = rememberedBottom_ != Unset ? rememberedBottom_ : Screen->Height();
    int left = rememberedLeft_ != Unset ? rememberedLeft_ : (Screen->Width() - Width()) / 2;
    SetBounds(left, bottom - Height(), Width(), Height());
    CorrectFormPosition(this);
    // The window system reports the move.
    Perform(WM_MOVE, 0, 0);
    return 0;
}

int TForm_Korvel_RT::PlaceManagerWindow(TForm* window, bool force) {
    if (!window)
        return -105;
    // A hidden window is left alone unless the caller forces the placement. The result -105 covers
    // this case and a null window.
    if (!window->Visible() && !force)
        return -105;
    // The manager's bottom edge lies on the main window's top edge, and its own size is kept. With
    // the main window's top at 700, a manager 400 high gets the top 300.
    window->SetBounds(Left() + ManagerWindowOffset(window), Top() - window->Height(),
                      window->Width(), window->Height());
    return 0;
}

void TForm_Korvel_RT::PlaceManagerWindows() {
    for (TForm* window : {static_cast<TForm*>(Form_SManager), static_cast<TForm*>(Form_DAQManager),
                          static_cast<TForm*>(Form_InsManager)})
        if (window && window->Visible())
            PlaceManagerWindow(window, false);
    // The output manager is moved along just while its administration is switched on.
    // PlaceManagerWindow itself deals with a null or hidden window here.
    if (CheckBox_ShowOutputs->Checked())
        PlaceManagerWindow(Form_OutManager, false);
}

void TForm_Korvel_RT::SaveManagerButtonStates() {
    buttonStates_[0] = SpeedButton_Instruments->Down();
    buttonStates_[1] = SpeedButton_Channels->Down();
    buttonStates_[2] = SpeedButton_Sensors->Down();
    buttonStates_[3] = SpeedButton_Outputs->Down();
}

void TForm_Korvel_RT::SyncManagerButtons(TForm* window) {
    // A button that is down but not yet recorded means a manager is just opening. The move
    // reported then comes from the program and not from the user, so the main window must not
    // follow it.
    bool justOpened = (SpeedButton_Instruments->Down() && !buttonStates_[0]) ||
                      (SpeedButton_Channels->Down() && !buttonStates_[1]) ||
                      (SpeedButton_Sensors->Down() && !buttonStates_[2]) ||
                      (SpeedButton_Outputs->Down() && !buttonStates_[3]);
    SaveManagerButtonStates();
    if (justOpened || !window)
        return;
    // Turns the sum in PlaceManagerWindow round: a channel manager at left 500, top 300 and height
    // 400 puts the main window at left 500 - 200 = 300 and top 700. The move report then places
    // all visible managers, and the dragged one lands where it already stands, so the two do not
    // keep pushing each other.
    SetBounds(window->Left() - ManagerWindowOffset(window), window->Top() + window->Height(),
              Width(), Height());
    Perform(WM_MOVE, 0, 0);
}

void TForm_Korvel_RT::ManagerWindowMoved(TForm* window) {
    SyncManagerButtons(window);
}

// ---- meters ----

int TForm_Korvel_RT::UpdateLoadMeter(double load) {
    // An abandoned mutex counts as acquired, since the wait then hands over ownership too. Any
    // other result, such as the end of the 100 ms, drops this value and must not release the
    // mutex.
    DWORD wait = WaitForSingleObject(loadMeterMutex_, 100);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
        return -105;
    if (!loadRing_.empty()) {
        // Keeps the sum without adding up the whole ring: the new value goes in and the oldest
        // comes out. With 0.2 and 0.3 in the ring and 0.4 replacing 0.2, the sum goes from 0.5 to
        // 0.7.
        loadSum_ += load - loadRing_[loadIndex_];
        loadRing_[loadIndex_] = load;
        if (++loadIndex_ >= static_cast<int>(loadRing_.size())) {
            loadIndex_ = 0;
            // The display changes once per round of the ring. A sum of 5 at a graphicRate_ of 25
            // shows 20 percent. Repeated adding and subtracting can leave the sum a little below
            // 0, which the next test catches.
            double percent = loadSum_ / graphicRate_ * 100.0;
            if (percent < 0)
                percent = 0;
            VrLevelBar_Load->SetPosition(static_cast<int>(std::trunc(percent)));
            Label_Load->SetCaption(FloatToStrF(percent, ffFixed, 3, 1) + "%");
        }
    }
    ReleaseMutex(loadMeterMutex_);
    return 0;
}

void TForm_Korvel_RT::UpdateFpsDisplay(int passes) {
    DWORD wait = WaitForSingleObject(loadMeterMutex_, 100);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
        return;
    if (!frameRing_.empty()) {
        frameSum_ += passes - frameRing_[frameIndex_];
        frameRing_[frameIndex_] = passes;
        if (++frameIndex_ >= static_cast<int>(frameRing_.size())) {
            frameIndex_ = 0;
            double r = graphicRate_;
            // The more passes the ring holds, the lower the rate. At a graphicRate_ of 30, a sum
            // of 90 gives 900 / 90 = 10 fps. Above two thirds of the set rate the full rate is
            // shown: a sum of 40 gives 22.5, which is over 20, and the label reads 30. A sum of 0
            // shows 0 and avoids the division.
            double fps = frameSum_ > 0 ? r * r / frameSum_ : 0.0;
            if (fps > r * 2.0 / 3.0)
                fps = r;
            Label_fpsCurrent->SetCaption(IntToStr(static_cast<long long>(std::floor(fps + 0.5))) +
                                         " fps");
        }
    }
    ReleaseMutex(loadMeterMutex_);
}

// ---- display options and the tray ----

void TForm_Korvel_RT::MinimizeToTray() {
    struct Entry {
        TForm* window;
        TSpeedButton* button;
        void (TForm_Korvel_RT::*handler)(TObject*);
    };
    Entry entries[] = {
        {Form_SManager, SpeedButton_Sensors, &TForm_Korvel_RT::SpeedButton_SensorsClick},
        {Form_DAQManager, SpeedButton_Channels, &TForm_Korvel_RT::SpeedButton_ChannelsClick},
        {Form_InsManager, SpeedButton_Instruments, &TForm_Korvel_RT::SpeedButton_InstrumentsClick},
        {Form_OutManager, SpeedButton_Outputs, &TForm_Korvel_RT::SpeedButton_OutputsClick},
    };
    // Closes each visible manager the way a click on its button would: the button is raised first,
    // so the handler takes the closing branch of ManagerButtonClick. Dialogs that the sensor,
    // channel and output managers may have open are dealt with before their windows close.
    for (const Entry& e : entries) {
        if (!e.window || !e.window->Visible())
            continue;
        if (e.window == Form_SManager)
            Form_SManager->CloseDialogWhenDisabled();
        else if (e.window == Form_DAQManager)
            Form_DAQManager->CloseDialogWhenDisabled();
        else if (e.window == Form_OutManager)
            Form_OutManager->CloseDialogWhenDisabled();
        e.button->SetDown(false);
        (this->*e.handler)(e.button);
    }
    SetWindowState(wsMinimized);
    TrayIcon1->SetVisible(true);
}

void TForm_Korvel_RT::TrayIcon1DblClick(TObject*) {
    TrayIcon1->SetVisible(false);
    Show();
    SetWindowState(wsNormal);
    Application->BringToFront();
}

void TForm_Korvel_RT::CheckBox_ShowOutputsClick(TObject*) {
    if (CheckBox_ShowOutputs->Checked()) {
        SpeedButton_Outputs->SetVisible(true);
        VrPowerButton_OutpStartStop->SetVisible(true);
        // The window is widened just when it is too narrow for the output buttons; the open panel
        // with its 792 counts as too narrow as well.
        if (ClientWidth() < 800)
            SetClientWidth(800);
        if (!SpeedButton_Outputs->Down()) {
            // Pressing the button and calling its handler opens the manager as a click does,
            // password question included. The branch below closes it in the same way.
            SpeedButton_Outputs->SetDown(true);
            SpeedButton_OutputsClick(SpeedButton_Outputs);
        }
    } else {
        SpeedButton_Outputs->SetVisible(false);
        VrPowerButton_OutpStartStop->SetVisible(false);
        // The open panel keeps the width its pages need.
        if (Button_Settings->Tag != 1)
            SetClientWidth(600);
        if (SpeedButton_Outputs->Down()) {
            SpeedButton_Outputs->SetDown(false);
            SpeedButton_OutputsClick(SpeedButton_Outputs);
        }
    }
    if (constructed_ && IsReplay() && Form_TimeLine)
        Form_TimeLine->RequestRelayout();
    if (constructed_ && SpeedButton_Outputs->Down())
        PlaceManagerWindows();
}

void TForm_Korvel_RT::CheckBox_ShowSignalProcessClick(TObject*) {
    bool show = CheckBox_ShowSignalProcess->Checked();
    TabSheet_SignalProcess->SetTabVisible(show);
    if (show)
        PageControl_Settings->SetActivePage(TabSheet_SignalProcess);
}

void TForm_Korvel_RT::CheckBox_ForeGroundClick(TObject*) {
    TFormStyle style = CheckBox_ForeGround->Checked() ? fsStayOnTop : fsNormal;
    FormStyle = style;
    // Each manager takes over the main window's style, because one left at the normal style could
    // disappear behind other programs while the main window stays on top.
    if (Form_InsManager)
        Form_InsManager->FormStyle = style;
    if (Form_DAQManager)
        Form_DAQManager->SetStayOnTop(style);
    if (Form_SManager)
        Form_SManager->SetStayOnTop(style);
    if (Form_OutManager)
        Form_OutManager->SetStayOnTop(style);
}

void TForm_Korvel_RT::VrPowerButton_StartStopClick(TObject*) {
    if (!Form_InsManager)
        return;
    // One running instrument is enough for the button to mean stop, so a mixed state is first
    // brought to all stopped and the next click starts them all. The output button decides by
    // AreOutputsRunning.
    if (Form_InsManager->IsAnySwitchedOn())
        Form_InsManager->StopAllInstruments();
    else
        Form_InsManager->StartAllInstruments();
}

void TForm_Korvel_RT::VrPowerButton_OutpStartStopClick(TObject*) {
    if (!Form_OutManager)
        return;
    if (Form_OutManager->AreOutputsRunning())
        Form_OutManager->StopAllOutputs();
    else
        Form_OutManager->StartAllOutputs();
}

void TForm_Korvel_RT::LogGridLoggedError(TObject*) {
    if (WindowState() == wsMinimized)
        TrayIcon1DblClick(nullptr);
    // An open panel is left as it is. With a password set, opening it brings up the question
    // first; the two pages below are chosen all the same and show once the panel opens.
    if (Button_Settings->Tag != 1) {
        Button_Settings->Tag = 1;
        Button_SettingsClick(nullptr);
    }
    PageControl_Settings->SetActivePage(TabSheet_System);
    PageControl_System->SetActivePage(TabSheet_Log);
}

void TForm_Korvel_RT::EnableManagerButtons() {
    // A read-only workspace blocks the settings, all manager buttons and both start buttons. It
    // has to be called again after ReadOnlyWorkspace changes, since nothing here watches the flag.
    bool enabled = !ReadOnlyWorkspace;
    for (TControl* c : std::initializer_list<TControl*>{
             Button_Settings, SpeedButton_Sensors, SpeedButton_Channels, SpeedButton_Instruments,
             SpeedButton_Outputs, VrPowerButton_StartStop, VrPowerButton_OutpStartStop})
        c->SetEnabled(enabled);
}

void TForm_Korvel_RT::GetWorkspaceDirs(UnicodeString& workspaceBase,
                                       UnicodeString& templateBase) const {
    workspaceBase = workspaceBaseDir_;
    templateBase = templateBaseDir_;
}

// ---- what the instrument manager asks ----

VAZInput* TForm_Korvel_RT::FindInputByChannelID(const UnicodeString& channelID) {
    // This and the following forwarding methods also work while their manager does not exist,
    // before CreateManagers and late in the destructor. They then return null or 0 or leave the
    // caller's list untouched.
    return Form_DAQManager ? Form_DAQManager->FindInputByChannelID(channelID) : nullptr;
}

void TForm_Korvel_RT::SetLoopLock(bool locked) {
    if (Form_DAQManager)
        Form_DAQManager->SetLoopLock(locked);
}

WallClockT* TForm_Korvel_RT::GetWallClock() {
    return Form_DAQManager ? Form_DAQManager->GetWallClock() : nullptr;
}

void TForm_Korvel_RT::GetAllSensors(std::vector<Sensor*>& sensors) {
    if (Form_SManager)
        Form_SManager->GetAllSensors(sensors);
}

int TForm_Korvel_RT::SaveSensorDatabase() {
    return Form_SManager ? Form_SManager->SaveSensorDatabase() : 0;
}

void TForm_Korvel_RT::GetOutputList(std::vector<OutputGenericT*>& outputs) {
    if (Form_OutManager)
        Form_OutManager->GetOutputList(outputs);
}

void TForm_Korvel_RT::OutputStateChanged(OutputGenericT* output) {
    if (Form_OutManager)
        Form_OutManager->OutputStateChanged(output);
}

bool TForm_Korvel_RT::IsLimitFilter() {
    return RadioButton_LimitFilter->Checked();
}

bool TForm_Korvel_RT::IsMagneticFunction() {
    return CheckBox_MagneticFunction->Checked();
}

std::uint8_t TForm_Korvel_RT::GetFilterOrder() {
    // The chosen order is cut to 8 bits, so it has to lie between 0 and 255.
    return static_cast<std::uint8_t>(GetChosenFilterOrder());
}

void* TForm_Korvel_RT::GetRemoteControlMemory() {
    return IsRemoteControlled() ? mappedView_ : nullptr;
}

void TForm_Korvel_RT::SetStartStopButton(bool active, const UnicodeString& caption) {
    VrPowerButton_StartStop->SetActive(active);
    VrPowerButton_StartStop->SetCaption(caption);
}

int TForm_Korvel_RT::SendToAllInstruments(int code, void* arg) {
    return Form_InsManager ? Form_InsManager->SendToAllInstruments(code, arg) : 0;
}

void TForm_Korvel_RT::SetOutputsButton(bool active, const UnicodeString& caption) {
    VrPowerButton_OutpStartStop->SetActive(active);
    VrPowerButton_OutpStartStop->SetCaption(caption);
}

void TForm_Korvel_RT::OutputsWindowClosed() {
    // Called when the output window closes without its button. The recorded state is cleared too;
    // left at true, the next opening would not count as new, and SyncManagerButtons would move the
    // main window to the manager.
    SpeedButton_Outputs->SetDown(false);
    buttonStates_[3] = false;
}

void TForm_Korvel_RT::InstrumentWindowClosed() {
    SpeedButton_Instruments->SetDown(false);
    // Counterpart to ShowManagerWindow, which sets this flag when it shows the instrument window.
    InstrumentWindowShown = false;
}

void TForm_Korvel_RT::RemoveViewName(const UnicodeString& name) {
    // IndexOf gives a negative index for a name that is not in the list, and the call then changes
    // nothing.
    int index = ComboBox_Views->Items()->IndexOf(name);
    if (index >= 0)
        ComboBox_Views->Items()->Delete(index);
}

void TForm_Korvel_RT::ClearViewNames() {
    ComboBox_Views->Items()->Clear();
}

// ---- the built-in placeholder grid draws its own cells ----

void TForm_Korvel_RT::StringGrid_DefaultFileVarsDrawCell(TObject*, int col, int row, TRect& rect,
                                                         TGridDrawState) {
    auto* grid = StringGrid_DefaultFileVars;
    TCanvas& canvas = grid->Canvas();
    // The background is filled first because the grid does not clear its cells itself; otherwise
    // new text would be drawn over the old.
    canvas.Brush.Color = grid->Color();
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + 2, rect.Top, grid->GetCell(col, row));
}

// ---- a headless run ----

void TForm_Korvel_RT::AutoExit() {
    // As the end of a session does: a controller's lock is lifted.
    if (IsRemoteControlled())
        closingAllowed_ = true;
    // Both flags have to be set before Close, because FormClose reads them during that call. This
    // one suppresses the question about saving.
    autoExit_ = true;
    Close();
}
