// The main window of the real-time manager: it creates and owns the four
// manager windows and the raw-data writer, runs the one-shot start sequence,
// keeps the program settings and directories, shows the system log and
// controls the raw-data recording.
//
// Everything here runs on the main thread.
#pragma once

#include "Buttons.h"
#include "Classes.h"
#include "CopyData.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "Sync.h"
#include "TrayIcon.h"
#include "Vr.h"
#include "VrExtra.h"
#include "MasterText.h"
#include "daqmanager.h"
#include "insmanager.h"
#include "outputmanager.h"
#include "PxLogGrid.h"
#include "SharedMapping.h"
#include "TimelineHost.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class OutStreamerT;
class TForm_DAQManager;
class TForm_InsManager;
class TForm_OutManager;
class TForm_SManager;
class TMemIniFile;
class TForm_OpenWorkspace;

// Window messages and system commands of the main window beyond those the
// platform layer names.
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr WPARAM SC_MINIMIZE = 0xF020;

// What the program start hands the main window: the command-line arguments
// (without the program name) and the program directory (where "Pexaro.ini"
// may name the base directory and the plug-ins live). Tests pass their own.
struct KorvelStartT {
    std::vector<UnicodeString> Args;
    // Empty: the directory of the running executable.
    UnicodeString ProgramDir;
    // Opens the desktop when the environment asks for it (TDesktop::Start of
    // the programs); true when the windows show on it. Run once the options
    // are answered, before the main window exists. Unset: headless.
    bool (*StartDisplay)() = nullptr;
};

class TForm_Korvel_RT : public TForm,
                        public InsManagerHostT,
                        public OutManagerHostT,
                        public DAQManagerHostT {
public:
    explicit TForm_Korvel_RT(TComponent* AOwner);
    TForm_Korvel_RT(TComponent* AOwner, const KorvelStartT& start);
    ~TForm_Korvel_RT() override;
    UnicodeString ClassName() const override { return "TForm_Korvel_RT"; }

    // ---- controls ----
    TGroupBox* GroupBox_Chain = nullptr; // " Messkette "
    TSpeedButton* SpeedButton_Sensors = nullptr;
    TSpeedButton* SpeedButton_Channels = nullptr;
    TSpeedButton* SpeedButton_Instruments = nullptr;
    TSpeedButton* SpeedButton_Outputs = nullptr;
    TButton* Button_Instruments2 = nullptr; // "           Instrumente"
    TButton* Button_Settings = nullptr;
    TVrPowerButton* VrPowerButton_StartStop = nullptr;
    TVrPowerButton* VrPowerButton_OutpStartStop = nullptr;
    TVrLevelBar* VrLevelBar_Load = nullptr;
    TLabel* Label_LoadCaption = nullptr;
    TLabel* Label_Load = nullptr;
    TPageControl* PageControl_Settings = nullptr;
    TTimer* Timer1 = nullptr;
    TTrayIcon* TrayIcon1 = nullptr;
    TVrRunOnce* VrRunOnce1 = nullptr;

    // Page "Anzeige".
    TTabSheet* TabSheet_Display = nullptr;
    TGroupBox* GroupBox_Rate = nullptr; // " Aktualisierung "
    TTrackBar* TrackBar_ActSpeed = nullptr;
    TLabel* Label_fpsNumeric = nullptr;
    TLabel* Label_fpsGrafic = nullptr;
    TLabel* Label_fpsCurrent = nullptr;
    TCheckBox* CheckBox_Throttle = nullptr;
    TGroupBox* GroupBox_Views = nullptr; // " Ansichten "
    TComboBox* ComboBox_Views = nullptr;
    TButton* Button_SaveView = nullptr;
    TButton* Button_DeleteView = nullptr;
    TLabel* Label_Lang = nullptr;
    TComboBox* ComboBox_Lang = nullptr;
    TCheckBox* CheckBox_ForeGround = nullptr;
    TCheckBox* CheckBox_ShowOutputs = nullptr;
    TCheckBox* CheckBox_ShowSignalProcess = nullptr;
    TCheckBox* CheckBox_MagneticFunction = nullptr;

    // Page "Signalverarbeitung".
    TTabSheet* TabSheet_SignalProcess = nullptr;
    TGroupBox* GroupBox_Filter = nullptr; // " Filtersteilheit "
    TTrackBar* TrackBar_FilterOrder = nullptr;
    TLabel* Label_Filterorder = nullptr;
    TLabel* Label_dBperDecade = nullptr;
    TGroupBox* GroupBox_FilterLimits = nullptr; // " Filtergrenzen "
    TRadioButton* RadioButton_LimitFilter = nullptr;
    TRadioButton* RadioButton_WatchFilter = nullptr;
    VAzNumEdit* VrNumEdit_dBa = nullptr;
    VAzNumEdit* VrNumEdit_dBv = nullptr;
    VAzNumEdit* VrNumEdit_dBx = nullptr;

    // Page "Arbeitsplatz".
    TTabSheet* TabSheet_Workspace = nullptr;
    TLabel* Label_Workspace = nullptr;
    TCheckBox* CheckBox_Templates = nullptr;         // "Vorzugsweise Vorlagen verwenden"
    TCheckBox* CheckBox_LoadLastWorkspace = nullptr; // "Letzten Arbeitsplatz beim Start ..."
    TCheckBox* CheckBox_OfferSaving = nullptr;       // "Beim Beenden Speichern ... anbieten"
    TButton* Button_SaveWorkspaceAs = nullptr;       // "Arbeitsplatz speichern unter..."

    // Page "Rohdaten".
    TTabSheet* TabSheet_RawData = nullptr;
    TCheckBox* CheckBox_OutStream = nullptr;
    TCheckBox* CheckBox_OutStream2GB = nullptr;
    TCheckBox* CheckBox_CompressOutStream = nullptr;
    VrStrEdit* VrStrEdit_OutStream_File = nullptr;
    TButton* Button_OutStream_ChoosePath = nullptr;
    TLabel* Label_OutStream = nullptr;
    TMemo* Memo_Msg = nullptr;
    TButton* Button_SaveMsg = nullptr;
    TVrLevelBar* VrLevelBar_FreeSpace = nullptr;
    TLabel* Label_FreeSpaceValue = nullptr;

    // Page "Platzhalter".
    TTabSheet* TabSheet_Placeholders = nullptr;
    TStringGrid* StringGrid_DefaultFileVars = nullptr;
    TStringGrid* StringGrid_UserFileVars = nullptr;

    // Page "System" with its sub-pages.
    TTabSheet* TabSheet_System = nullptr;
    TPageControl* PageControl_System = nullptr;
    TTabSheet* TabSheet_Info = nullptr;
    TTabSheet* TabSheet_SystemSettings = nullptr;
    TTabSheet* TabSheet_Log = nullptr;
    TMemo* Memo_SystemInfo = nullptr;
    TCheckBox* CheckBox_SystemLog = nullptr;      // "In Datei loggen"
    TCheckBox* CheckBox_ClearSystemLog = nullptr; // "Log-Datei beim Start leeren"
    TCheckBox* CheckBox_AutoRestart = nullptr;    // "Nach Unterbrechung neu starten"
    TPxLogGrid* LogGrid = nullptr;

    // ---- program start, window events and shut-down ----
    void Timer1Timer(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void SpeedButton_SensorsClick(TObject* Sender);
    void SpeedButton_ChannelsClick(TObject* Sender);
    void SpeedButton_InstrumentsClick(TObject* Sender);
    void SpeedButton_OutputsClick(TObject* Sender);
    void Button_SettingsClick(TObject* Sender);
    void FormDblClick(TObject* Sender);
    void TrayIcon1DblClick(TObject* Sender);
    void CheckBox_ShowOutputsClick(TObject* Sender);
    void CheckBox_ShowSignalProcessClick(TObject* Sender);
    void CheckBox_ForeGroundClick(TObject* Sender);
    void VrPowerButton_StartStopClick(TObject* Sender);
    void VrPowerButton_OutpStartStopClick(TObject* Sender);
    void LogGridLoggedError(TObject* Sender);

    // ---- operations other windows call ----
    bool IsRemoteControlled() const { return controllerWindow_ != 0; }
    void* GetSharedMemory() const { return mappedView_; }
    // Shows the text in an "Info" box when level does not exceed the info
    // level (0); 0.
    int ShowInfo(const UnicodeString& text, int level);
    // -100 for a null text; else closes the settings panel and keeps the
    // password in memory only; 0.
    int SetManagerPassword(const char* password);
    int PlaceWindow();
    void PlaceManagerWindows();
    // -105 when the window is hidden and force is false; else 0.
    int PlaceManagerWindow(TForm* window, bool force) override;
    void SyncManagerButtons(TForm* window);
    void SaveManagerButtonStates();
    // load: fraction of the time per frame; 0, or -105 when the load-meter
    // mutex is not free within 100 ms.
    int UpdateLoadMeter(double load);
    void UpdateFpsDisplay(int passes);
    void MinimizeToTray();
    void EnableManagerButtons();
    TStringList* GetTemplateMessages() { return &templateMessages_; }
    void GetWorkspaceDirs(UnicodeString& workspaceBase, UnicodeString& templateBase) const;
    UnicodeString GetLastWorkspace() const { return lastWorkspace_; }
    // The instrument manager notes whether its window is shown.
    bool InstrumentWindowShown = false;

    // ---- settings, directories and language ----
    // reportRefusal: a "BaseDir" that is refused goes to the log (once, at
    // the start).
    UnicodeString GetBaseDir(bool reportRefusal = false) const;
    UnicodeString GetVersionDir() const;
    UnicodeString GetEditionConfigDir(int edition) const;
    UnicodeString GetConfigDir() const;
    void SetWorkspaceDirs(const UnicodeString& workspaceBase, const UnicodeString& templateBase);
    void ReadSettings();
    void WriteSettings();
    // The window caption of the running edition.
    UnicodeString EditionCaption() const;
    // The training edition: no raw-data writer, no system log, the brand
    // code in the settings, workspaces without raw-data keys.
    bool IsTraining() const { return edition_ == 1; }
    UnicodeString GetLanguageCode() const;
    void ApplyLanguage();
    void ComboBox_LangChange(TObject* Sender);
    void TrackBar_ActSpeedEnter(TObject* Sender);
    void TrackBar_ActSpeedChange(TObject* Sender);
    void ShowDisplayRates();
    void TrackBar_FilterOrderChange(TObject* Sender);
    void Image_FilterStandardClick(TObject* Sender);
    void Image_FilterHighClick(TObject* Sender);
    void Image_FilterMediumClick(TObject* Sender);
    unsigned GetChosenFilterOrder() const;
    void ShowFilterOrder();
    // The scale labels under a track bar in the present language's widths.
    void PlaceScaleLabels();
    void RadioButton_FilterClick(TObject* Sender);
    void VrNumEdit_dBaExit(TObject* Sender);
    void VrNumEdit_dBvExit(TObject* Sender);
    void VrNumEdit_dBxExit(TObject* Sender);
    void CheckBox_ThrottleClick(TObject* Sender);
    void CheckBox_MagneticFunctionClick(TObject* Sender);
    void CheckBox_TemplatesClick(TObject* Sender);
    void VrRunOnce1Exists(TObject* Sender, HWND existing);
    // The single-instance lock could not be taken (VrRunOnce1->Failure):
    // said on standard error and in the log; the program starts anyway.
    void ReportNoSingleInstanceLock();

    // ---- workspaces (korvelworkspace.cpp, korveltemplate.cpp) ----
    TButton* Button_OpenWorkspace = nullptr;   // "Arbeitsplatz öffnen..."
    TButton* Button_SaveWorkspace = nullptr;   // "Arbeitsplatz speichern"
    TButton* Button_DeleteWorkspace = nullptr; // "Arbeitsplatz löschen..."
    // Replaces the present state by the file's: 0; -103 no "General" (also a
    // missing or unreadable file) or a template that does not fit; -102 the
    // workspace made from a template cannot be written. Nothing changes on
    // failure.
    int LoadWorkspace(const UnicodeString& fileName);
    // Writes the present state (a template for ".px_wst"): 0; -102 when the
    // file cannot be written, the old file then stays as it was.
    int SaveWorkspace(const UnicodeString& fileName);
    // Deletes the file; for the current workspace the present state goes to
    // the standard workspace. 0; -102 when that save fails.
    int DeleteWorkspace(const UnicodeString& fileName);
    static bool IsTemplateFile(const UnicodeString& fileName);
    bool PreferTemplates() const;
    void Button_OpenWorkspaceClick(TObject* Sender);
    void Button_SaveWorkspaceClick(TObject* Sender);
    void Button_SaveWorkspaceAsClick(TObject* Sender);
    void Button_DeleteWorkspaceClick(TObject* Sender);
    // The template part of a save: used channels and sensors made device
    // independent.
    void SaveTemplate(TMemIniFile* ini);
    // Maps a template onto the present channels and sensors by rewriting the
    // document: 0, or -103 (the document then stays as it was). A damaged
    // channel count is added to skipped.
    int ApplyTemplate(TMemIniFile* ini, std::vector<UnicodeString>& skipped);
    UnicodeString CurrentWorkspace() const { return lastWorkspace_; }
    TStringList* GetDescriptionLines() { return &descriptionLines_; }
    // Whether the close question was answered with Yes.
    bool SaveAnswered() const { return saveAnswered_; }
    // The save the close question asked for failed: the close is dropped.
    void DropPendingClose() { saveAnswered_ = false; }
    // Value of "ReadOnly" of the last workspace loaded.
    bool ReadOnlyWorkspace = false;
    // "WriteProtect" and "SettingsReadOnly" of the last workspace loaded: in
    // force until the next load. Ordinary saves never write them; the
    // language change's temporary workspace carries them over.
    bool WriteProtect = false;
    bool SettingsReadOnly = false;
    // The open-workspace dialog while it is open (it owns itself).
    TForm_OpenWorkspace* OpenWorkspaceDialog = nullptr;
    void AddViewName(const UnicodeString& name) override;
    int GetViewIndex() override;
    void SelectViewIndex(int index) override;

    // ---- system log ----
    static void LogCallback(int source, int level, wchar_t* text);
    void FillAboutText();
    void CheckBox_SystemLogClick(TObject* Sender);
    UnicodeString GetLogFileName() const;

    // ---- raw-data recording ----
    void UpdateRawRecording() override;
    // What the acquisition loop does with the writer's WriteCycle result:
    // positive asks for the next file, negative ends the recording as a
    // failure; returns the result.
    int OnWriteCycleResult(int result);
    // The file being written; empty while idle.
    UnicodeString GetRawFileName() const { return rawFileName_; }
    // 0, or -102 when the directory cannot be created.
    int ExpandFileNamePattern(UnicodeString& fileName);
    void CheckRawDataSpace();
    void CheckBox_OutStreamClick(TObject* Sender);
    void CheckBox_CompressOutStreamClick(TObject* Sender);
    void CheckBox_OutStream2GBClick(TObject* Sender);
    void Button_OutStream_ChoosePathClick(TObject* Sender);
    void Memo_MsgEnter(TObject* Sender);
    void Memo_MsgKeyUp(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void Button_SaveMsgClick(TObject* Sender);
    void StringGrid_DefaultFileVarsDrawCell(TObject* Sender, int ACol, int ARow, TRect& Rect,
                                            TGridDrawState State);
    // Makes the writer of a recording; tests put in their own.
    std::function<OutStreamerT*(const UnicodeString& fileName)> MakeStreamWriter;

    // ---- what the instrument manager asks of the main window and the
    // other manager windows ----
    VAZInput* FindInputByChannelID(const UnicodeString& channelID) override;
    void SetLoopLock(bool locked) override;
    WallClockT* GetWallClock() override;
    void GetAllSensors(std::vector<Sensor*>& sensors) override;
    int SaveSensorDatabase() override;
    void GetOutputList(std::vector<OutputGenericT*>& outputs) override;
    void OutputStateChanged(OutputGenericT* output) override;
    int GetEdition() override { return edition_; }
    // Where the program lives: "Pexaro.ini" may name the base directory there
    // and the instrument plug-ins are loaded from it.
    UnicodeString GetProgramDir() const { return programDir_; }
    bool IsLimitFilter() override;
    bool IsMagneticFunction() override;
    std::uint8_t GetFilterOrder() override;
    float GetNumericRate() override { return static_cast<float>(numericRate_); }
    float GetGraphicRate() override { return static_cast<float>(graphicRate_); }
    void* GetRemoteControlMemory() override;
    void SetStartStopButton(bool active, const UnicodeString& caption) override;
    void GetUserFileVars(TStringList* list) override;
    void SetManagerPassword(const AnsiString& password) override;
    void InstrumentWindowClosed() override;
    void RemoveViewName(const UnicodeString& name) override;
    void ClearViewNames() override;
    void ManagerWindowMoved(TForm* window) override;

    // ---- what the output manager asks of the main window ----
    int SendToAllInstruments(int code, void* arg) override;
    void SetOutputsButton(bool active, const UnicodeString& caption) override;
    void OutputsWindowClosed() override;
    bool IsLanguageChosen() override { return !language_.IsEmpty(); }

    // ---- what the channel manager asks of the main window and the
    // instrument manager (korveldaqhost.cpp) ----
    // Node pictures of the channel and sensor trees.
    TImageList* ImageList_Nodes = nullptr;
    int GetDisplayRate() override;
    void ResetLoadDisplay() override;
    bool IsSystemRestart() override;
    bool IsThrottleChecked() override;
    TCustomImageList* GetNodeImages() override;
    void ChannelsWindowClosed() override;
    int SendToInstrumentsOfInput(int code, void* arg, VAZInput* input) override;
    void StopRunningInstruments() override;
    void RestartStoppedInstruments() override;
    void SetInstrumentsReady(bool ready) override;
    void ChannelInputsChanged(const std::vector<VAZInput*>& inputs,
                              const std::vector<VAZInput*>& removed) override;

    // ---- remote control ----
    // The main window's address for other processes (WM_COPYDATA); 0 when
    // it could not be published.
    HWND GetRemoteAddress() const;
    // The identifier a controller names the instrument by: never 0, never
    // given to another instrument in this run. 0 for null.
    std::uint32_t GetRemoteInstrumentID(TComInstrument* instrument);
    // The live instrument of an identifier; null when none.
    TComInstrument* FindRemoteInstrument(std::uint32_t id);
    TComInstrument* InstrumentOfKey(const UnicodeString& id, LRESULT& result);

private:
    struct RemoteInstrumentT {
        TComInstrument* Instrument = nullptr;
        // Tells a new instrument at a freed address from the old one.
        HWND Handle = 0;
    };
    void HandleCopyData(WPARAM sender, const COPYDATASTRUCT* data, LRESULT& result);
    void SendReply(std::uint32_t code, const UnicodeString& text);
    void SendValueReply(std::uint32_t code, std::int32_t value);
    void WriteStatusWords(const std::vector<std::int32_t>& values);
    void PruneRemoteInstruments();
    HWND remoteAddress_ = 0;
    SharedMappingT mapping_;
    std::map<std::uint32_t, RemoteInstrumentT> remoteInstruments_;
    std::uint32_t nextRemoteID_ = 1;
    // ---- end of remote control ----

public:
    // Caption, disabled window and the start timer: the last steps of the
    // program start before the message loop runs.
    void BeginStart();

    // ---- a headless run ----
    // Shuts down as a close does, answering the save question with No;
    // under remote control it allows closing first.
    void AutoExit();

private:
    void Construct(const KorvelStartT& start);
    void CreateControls();
    void InitEdition();
    void InitSettings(const KorvelStartT& start);
    void CreateManagers();
    void InitDefaults();
    void CreateMapping();
    void HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // workspaces
    void CreateWorkspaceControls();
    void Button_SaveViewClick(TObject* Sender);
    void ComboBox_ViewsChange(TObject* Sender);
    void Button_DeleteViewClick(TObject* Sender);
    bool CarryOverLocks(const UnicodeString& fileName);
    // The stored instruments whose plug-in is not loaded: named in skipped
    // and kept as read, so that saves do not drop them.
    void KeepInstrumentsWithoutPlugin(TMemIniFile* ini, std::vector<UnicodeString>& skipped);
    // Appends the kept sections after the live instruments' ones.
    void WriteKeptInstruments(TMemIniFile* ini) const;
    void ShowManagerFromWorkspace(TMemIniFile* ini, const char* key, TSpeedButton* button,
                                  void (TForm_Korvel_RT::*click)(TObject*));
    void MainWindowMoved();
    void ManagerButtonClick(TSpeedButton* button, TForm* window);
    // Shows the window in its place above the main window.
    void ShowManagerWindow(TForm* window);
    void AskPassword(TControl* asking);
    void PasswordAnswered();
    void OpenSettingsPanel();
    void InstallNoopWriter();
    void RawRecordingFailed(const UnicodeString& status);
    void SetRawStatus(const UnicodeString& text, bool failed);
    void ApplyDBReference(VAzNumEdit* edit, double& last, int quantityKind);
    void WriteLogEntry(const LogMessageT& entry);

    int edition_ = 0;
    int graphicRates_[3] = {1, 8, 16};
    int numericRates_[3] = {1, 2, 4};
    int graphicRate_ = 1;
    int numericRate_ = 1;
    double loadSum_ = 0.0;
    std::vector<double> loadRing_;
    int loadIndex_ = 0;
    int frameSum_ = 0;
    std::vector<int> frameRing_;
    int frameIndex_ = 0;
    int diskCountdown_ = 0;
    UnicodeString lastWorkspace_;
    UnicodeString configDir_;
    UnicodeString workspaceDir_;
    UnicodeString templateDir_;
    UnicodeString mappingName_;
    UnicodeString managerPassword_;
    UnicodeString enteredPassword_;
    UnicodeString workspaceBaseDir_;
    UnicodeString templateBaseDir_;
    // What ReadSettings made of "Pexaro.ini": written over as usual, never
    // written (a newer version, or a damaged one that could not be kept
    // aside), or written anew (a damaged one, kept as a numbered backup).
    enum class SettingsFileState { Usable, Refused, Anew };
    SettingsFileState settingsFile_ = SettingsFileState::Usable;
    TStringList templateMessages_;
    TStringList descriptionLines_;
    // Keys and values of each kept instrument section, in file order.
    std::vector<std::vector<std::pair<UnicodeString, UnicodeString>>> keptInstruments_;
    TControl* askingControl_ = nullptr;
    int lastRatePosition_ = -1;
    int lastFilterPosition_ = -1;
    int rememberedLeft_ = 1000000000;
    int rememberedBottom_ = 1000000000;
    int infoLevel_ = 0;
    bool constructed_ = false;
    bool closingAllowed_ = false;
    bool languageSwitchRunning_ = false;
    bool rateChangeRunning_ = false;
    HANDLE loadMeterMutex_ = nullptr;
    HWND controllerWindow_ = 0;
    void* mappedView_ = nullptr;
    bool closedByController_ = false;
    bool memoCleared_ = false;
    bool buttonStates_[4] = {};
    UnicodeString language_;
    bool saveAnswered_ = false;

    UnicodeString programDir_;
    std::unique_ptr<OutStreamerT> writer_;
    double lastDBa_ = -6.0;
    double lastDBv_ = -9.0;
    double lastDBx_ = -12.0;
    int lastLanguageItem_ = 0;
    bool autoExit_ = false;
    UnicodeString rawFileName_;

public:
    // ---- replay (PG) ----
    // The replay edition: the timeline window stands in for the raw-data
    // writer, channels and sensors come from the recording.
    bool IsReplay() const { return edition_ == 2; }
    // What the timeline asks of the main window; null outside the replay
    // edition.
    TimelineHostT* GetTimelineHost() const { return timelineHost_.get(); }

private:
    // Hides what the replay edition does not use (load display, raw-data
    // controls, overload reaction), creates the timeline window and puts
    // its panels onto the "Rohdaten" page and onto the main window.
    void CreateReplayTimeline();
    // The timeline window goes last, after the manager windows.
    void FreeReplayTimeline();
    // The keys "ShowReplayGraph" and "ReplayBlankedBehavior" of "Pexaro.ini".
    void ReadReplaySettings(TMemIniFile& ini);
    void WriteReplaySettings(TMemIniFile& ini);
    // Workspace parts of the replay edition (korvelworkspacereplay.cpp).
    void WriteExpandedSize(TMemIniFile* ini);
    void ReadExpandedSize(TMemIniFile* ini);
    void SaveReplaySection(TMemIniFile* ini, const UnicodeString& fileName);
    // Opens the recording the workspace names; whether one is open then.
    bool LoadReplaySection(TMemIniFile* ini, const UnicodeString& fileName);
    std::unique_ptr<TimelineHostT> timelineHost_;
    std::unique_ptr<ReplayWindowsHostT> replayWindowsHost_;
    // ---- end replay (PG) ----
};

// The main window, reachable process-wide.
extern TForm_Korvel_RT* Form_Korvel_RT;

// Logs a text with source Master (level 0 INFO, 1 WARN, 2 ERR).
void LogMaster(int level, const UnicodeString& text);
// The logger callback of the training edition: every message is dropped.
void DiscardLogCallback(int source, int level, wchar_t* text);
// The brand index 0 to 3 of a brand code of the program settings (exact
// compare); 0 for an empty or unknown code.
int CompanyIndexFromCode(const UnicodeString& code);
// The program entry of a manager program: creates the main window of the
// edition set with SetProgramEdition, starts it and runs the message loop
// until the window closes. A second instance hands over to the first and
// ends at once. "--help" and "--version" among the arguments print their
// text to standard output and end at once, with no window. A command line
// refused by RefusedProgramArgument is said with the usage on standard error
// and ends at once with 2, with no window. Returns 0 otherwise.
int RunKorvelProgram(const KorvelStartT& start);
// Why the manager programs refuse the command line: an argument other than
// "--help", "--version" and "-RemoteHandle" with the value after it (an
// argument containing "-RemoteHandle" counts as the option), or the option
// without a value. Empty when every argument is taken.
std::string RefusedProgramArgument(const std::vector<UnicodeString>& args);
// The version the programs give and keep their settings under ("1.9.0").
const char* KorvelVersionText();
// Entries logged while the main window or its log grid is not reachable;
// handed on with the next entry that finds the grid.
std::vector<LogMessageT>& PendingLogEntries();
