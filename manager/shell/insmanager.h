// The instrument manager window: loads the instrument plug-ins, keeps the
// registry of instrument types, creates and numbers the instrument windows,
// answers their WM_USER+1 requests and sends commands to chosen sets of them.
//
// Everything runs on the main thread. Requests arrive as sent messages, often
// from inside a command the manager itself is sending, so every walk over the
// instances works on a snapshot of the list.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "Heartbeat.h"
#include "Menus.h"
#include "PluginExports.h"
#include "UnicodeString.h"
#include "VAZInstrument.h"
#include "openerror.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

class OutputGenericT;
class Sensor;
class SoftwareNumbers;
class TCustomIniFile;
class TMemIniFile;
class TStringList;
class VAZInput;
class WallClockT;

// One loaded plug-in file; shared by every type it offers and never unloaded
// while the program runs.
struct InstrumentDLLDataT {
    UnicodeString FileName;
    void* Module = nullptr;
    bool Loaded = false;
    CreateInstrumentFuncT Create = nullptr;
};

// One instrument type with its inputs and its live instances.
struct InstrumentDataT {
    // Null only in a record that a look-up of an unregistered number made.
    InstrumentDLLDataT* DLL = nullptr;
    std::uint32_t SoftwareNumber = 0;
    // Product name, a blank, major "." minor.
    UnicodeString Name;
    // Pointers into the channel manager's inputs; never freed here.
    std::vector<VAZInput*> AnalogInputs;
    std::vector<VAZInput*> DigitalInputs;
    std::vector<VAZInput*> RemovedInputs;
    // Creation order; position 1, 2, ... is the instance number.
    std::list<TComInstrument*> Instances;
    TTreeNode* Node = nullptr;
    std::int32_t MajorVersion = 0;
    std::int32_t MinorVersion = 0;
};

// What the instrument manager needs of the main window and of the other
// manager windows. The main window implements it; tests give their own.
class InsManagerHostT {
public:
    virtual ~InsManagerHostT() = default;

    // ---- channel manager ----
    virtual VAZInput* FindInputByChannelID(const UnicodeString& channelID) = 0;
    // true: the acquisition loop runs no cycle.
    virtual void SetLoopLock(bool locked) = 0;
    virtual WallClockT* GetWallClock() = 0;

    // ---- sensor manager ----
    // Appends every sensor of the sensor database (not owned).
    virtual void GetAllSensors(std::vector<Sensor*>& sensors) = 0;
    virtual int SaveSensorDatabase() = 0;

    // ---- output manager ----
    // Appends every event reporter (not owned).
    virtual void GetOutputList(std::vector<OutputGenericT*>& outputs) = 0;
    // A reporter was switched on or off.
    virtual void OutputStateChanged(OutputGenericT* output) = 0;

    // ---- main window ----
    // 0 real-time, 1 training, 2 replay.
    virtual int GetEdition() = 0;
    // RadioButton_LimitFilter is selected.
    virtual bool IsLimitFilter() = 0;
    // CheckBox_MagneticFunction is ticked.
    virtual bool IsMagneticFunction() = 0;
    // 2, 3, 16 or 64 from the filter quality setting.
    virtual std::uint8_t GetFilterOrder() = 0;
    // Frames per second.
    virtual float GetNumericRate() = 0;
    virtual float GetGraphicRate() = 0;
    // The remote-control shared memory while remote control is active, else
    // null.
    virtual void* GetRemoteControlMemory() = 0;
    // VrPowerButton_StartStop: light and caption.
    virtual void SetStartStopButton(bool active, const UnicodeString& caption) = 0;
    virtual void UpdateRawRecording() = 0;
    // Appends the user file-name variables.
    virtual void GetUserFileVars(TStringList* list) = 0;
    // Kept in memory only, never logged or written.
    virtual void SetManagerPassword(const AnsiString& password) = 0;
    // The instrument window was closed: SpeedButton_Instruments up and the
    // "shown" note cleared.
    virtual void InstrumentWindowClosed() = 0;
    // ComboBox_Views: remove one name, or all of them.
    virtual void RemoveViewName(const UnicodeString& name) = 0;
    virtual void ClearViewNames() = 0;
    // The manager window moved (WM_MOVE): the main window re-arranges.
    virtual void ManagerWindowMoved(TForm* window) = 0;
    // ComboBox_Views as a workspace reads and writes it: append a name, the
    // selected item (-1 none), select an item and show its text.
    virtual void AddViewName(const UnicodeString& /*name*/) {}
    virtual int GetViewIndex() { return -1; }
    virtual void SelectViewIndex(int /*index*/) {}
    // The main window's node pictures, shown by the state of each type.
    virtual TCustomImageList* GetNodeImages() { return nullptr; }
};

class TForm_InsManager : public TForm {
public:
    // One entry of a view.
    struct InsFormAppearance {
        TComInstrument* Window = nullptr;
        std::uint8_t State = 0;
        std::int32_t Left = 0;
        std::int32_t Top = 0;
        std::int32_t Expanded = 0;
    };
    using TypeMapT = std::map<std::uint32_t, InstrumentDataT>;
    using ViewMapT = std::map<UnicodeString, std::list<InsFormAppearance>>;

    // Without a host there are no inputs, sensors or reporters and the
    // main window's settings take their defaults.
    explicit TForm_InsManager(TComponent* AOwner, InsManagerHostT* host = nullptr);
    ~TForm_InsManager() override;

    UnicodeString ClassName() const override { return "TForm_InsManager"; }

    // ---- controls ----
    TTreeView* TreeView_Ins = nullptr;
    TSpeedButton* SpeedButton_AllOn = nullptr;
    TSpeedButton* SpeedButton_OnlineOnly = nullptr;
    TSpeedButton* SpeedButton_ActiveOnly = nullptr;
    TPopupMenu* PopupMenu_InsTree = nullptr;
    TMenuItem* MenuItem_New = nullptr;
    TMenuItem* MenuItem_NewAtChannel = nullptr;

    // ---- state ----
    TypeMapT Types;
    ViewMapT Views;
    OpenErrorT OpenErrors;
    std::unique_ptr<SoftwareNumbers> SoftwareNames;
    bool Scanned = false;
    bool AnySwitchedOn = false;
    bool StartStopBusy = false;
    // The last mouse press in the tree was not on an item.
    bool LastPressOffItem = false;
    std::list<TComInstrument*> RestartList;
    std::unique_ptr<HeartBeatT> HeartBeat;

    // Where the plug-ins are loaded from; the program's own directory unless
    // the program passes another before the scan.
    UnicodeString PluginDirectory;
    void SetPluginDirectory(const UnicodeString& directory) { PluginDirectory = directory; }
    // Where the plug-in files that passed a trial load are remembered (path,
    // size, modification time, SHA-256 of the content); empty: every scan
    // tries every file.
    UnicodeString PluginPassedFile;
    void SetPluginPassedFile(const UnicodeString& file) { PluginPassedFile = file; }
    // The files the last scan tried in a child process.
    std::vector<UnicodeString> ProbedPlugins;

    // ---- plug-ins and types ----
    int ScanPlugins();
    int LoadPlugins();
    // The type's record, or null. Look-ups never insert records.
    InstrumentDataT* FindType(std::uint32_t number);
    // Translates the window's texts again after a language change.
    void TranslateForm();
    void FormClose(TObject* Sender, TCloseAction& Action);

    // ---- instances ----
    // 0 (out set); -105 refused; -130 no plug-in for the type.
    int CreateInstrument(std::uint32_t number, TStringList* settings, TComInstrument*& out,
                         bool secondPass);
    TComInstrument* CreateInstrumentOfType(std::uint32_t number);
    int CreateInstrumentByName(const UnicodeString& name, TStringList* settings,
                               TComInstrument*& out);
    int DuplicateInstrument(TComInstrument* source);
    int RemoveInstrument(TComInstrument* instrument);
    int DetachInstrument(TComInstrument* instrument, bool close);
    TComInstrument* GetInstrumentInstance(std::uint32_t number, int n);
    int DeleteAllInstruments();
    void RefreshTypeInputs(InstrumentDataT& type);
    // The channel manager's front ends changed: every type's analog and
    // digital input lists are refilled from `inputs`, `removed` go to the
    // removed lists, every type is refreshed and the tree rebuilt
    // (insinputs.cpp).
    void OnChannelInputsChanged(const std::vector<VAZInput*>& inputs,
                                const std::vector<VAZInput*>& removed);
    // -100 when the number is not registered.
    int GetInstancesOfType(std::uint32_t number, std::vector<TComInstrument*>& instances);
    int GetTypeNames(TStringList* list);
    int GetTypeNamesForInput(VAZInput* input, TStringList* list);
    // An empty list for a name that no registered type has.
    const std::vector<VAZInput*>* GetAnalogInputsOfType(const UnicodeString& name);
    std::uint16_t GetSoftwareNumberOfName(const UnicodeString& name);
    UnicodeString GetSoftwareNameOfNumber(std::uint32_t number);

    // ---- requests ----
    void HandleRequest(TMessage& message);

    // ---- replay (IS) ----
    // The replay build's answers where they differ from the shared ones;
    // false leaves the request to the shared handler (instrumentsreplay.cpp).
    bool HandleReplayRequest(TMessage& message);
    // Request 6: the engine input and the type's software number; the answer
    // is 1 when the type's channel list holds the input.
    using TypeListsRequestT = std::pair<VAZInput*, unsigned*>;
    LRESULT TypeListsValue(const TypeListsRequestT* request);
    // Every type's digital input list rebuilt and sent (command 114) to its
    // instruments; 0. Called after replay devices came or went.
    int RefreshDigitalInputs();
    // One type's digital inputs from its channel list: one input per trigger
    // input of a replayed unit, ordered by trigger number, every other input
    // as it is.
    void BuildDigitalInputList(InstrumentDataT& type);
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // ---- fan-out, start and stop ----
    int SendToAllInstruments(int code, void* arg);
    int SendToInstrumentType(int code, void* arg, std::uint32_t number);
    int SendToInstrumentsOfInput(int code, void* arg, VAZInput* input);
    int SendFrameRates();
    int GetMaxLostTime(void* arg);
    void StartAllInstruments();
    void StopAllInstruments();
    void UpdateStartStopButton();
    bool IsAnySwitchedOn() const { return AnySwitchedOn; }
    void StopRunningInstruments();
    void RestartStoppedInstruments();

    // ---- tree (as far as types and instances show in it) ----
    // "Neu": a new instrument of the selected node's type.
    void MenuItem_NewClick(TObject* Sender);
    // 0; -105 before the plug-in scan.
    int FillInstrumentTree();
    int UpdateTypeNode(InstrumentDataT& type);
    int UpdateTypeNodeOfInstrument(TComInstrument* instrument);
    // 0 offline, 1 online, 2 active.
    int GetTypeState(const InstrumentDataT& type);
    bool PassesFilter(int state) const;
    // Every instance, types ascending, instances in list order; 0.
    int GetInstrumentForms(std::vector<TComInstrument*>& forms,
                           std::vector<std::uint32_t>& numbers);
    // The same instances without their numbers.
    std::vector<TComInstrument*> GetInstrumentForms();
    void TreeView_InsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                               int Y);
    void TreeView_InsDblClick(TObject* Sender);
    void TreeView_InsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void TreeView_InsCustomDrawItem(TTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                    bool& DefaultDraw);

    // ---- views ----
    // 0; -105 for an empty name or without instruments (the name then
    // stays entered with no entries).
    int SaveView(const UnicodeString& name);
    // 0; -100 when there is no such view.
    int ShowView(const UnicodeString& name);
    int DeleteView(const UnicodeString& name);

    // ---- workspace sections ----
    // "OpenInstruments" and one section "Instrument k" per instrument; 0.
    int SaveInstruments(TCustomIniFile* ini);
    // "Views", "ViewIndex" and one section "View j" per view; 0.
    int SaveViews(TCustomIniFile* ini);
    // Re-creates the stored instruments and views (after
    // DeleteAllInstruments); missing front ends are reported once at the
    // end. 0.
    // skipped: what the workspace loader already skipped in the file; it
    // joins the open-error log.
    int LoadInstruments(TMemIniFile* ini, const std::vector<UnicodeString>& skipped = {});

private:
    // Calls the function for every instance still listed when its turn
    // comes, types ascending, each type on a snapshot of its list.
    void ForEachInstance(InstrumentDataT& type, const std::function<void(TComInstrument*)>& f);
    void ForEachInstrument(const std::function<void(TComInstrument*)>& f);
    void SendToType(InstrumentDataT& type, int code, void* arg);
    void RenumberInstances(InstrumentDataT& type);
    void SpeedButton_Click(TObject* Sender);
    void Log(int level, const UnicodeString& text);
    // A plug-in that is not loaded, with the file and why.
    void LogNotLoaded(const UnicodeString& file, const UnicodeString& reason);

    InsManagerHostT* host_;
    const std::vector<VAZInput*> noInputs_;
};

// The program's instrument manager (set by the main window).
extern TForm_InsManager* Form_InsManager;
