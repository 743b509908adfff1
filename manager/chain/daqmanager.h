// The channel manager window "Messkanäle": it owns every open front end, one
// channel input per front-end channel, the device list file, the
// acquisition timer loop and the health monitor, and shows the channel tree.
//
// The training build runs the same class on simulated front ends; where it
// differs, the operation asks ProgramEdition().
//
// Everything here runs on the main thread.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "DeviceMapT.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "WallClockMemory.h"
#include "channelressource.h"
#include "ReplayHost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class HVKChannelT;
class Sensor;
class TCustomImageList;
class TLabel;
class TMemIniFile;
class TStringList;
class USBTopologyT;
class VAZInput;

// Which manager program runs: 0 real-time, 1 training (2 replay, 3
// configuration). The program sets it before it creates its main window.
int ProgramEdition();
void SetProgramEdition(int edition);
inline bool IsTrainingEdition() {
    return ProgramEdition() == 1;
}
// ---- replay (LP) ----
inline bool IsReplayEdition() {
    return ProgramEdition() == 2;
}

// What the channel manager needs of the main window and of the instrument
// manager. The main window implements it; tests give their own. Without a
// host the manager still works (nothing is shown or sent).
class DAQManagerHostT {
public:
    virtual ~DAQManagerHostT() = default;

    // ---- main window ----
    // The configuration directory without a trailing delimiter.
    virtual UnicodeString GetConfigDir() const = 0;
    // Frames per second: 1, 8 or 16.
    virtual int GetDisplayRate() = 0;
    // TForm_Korvel_RT::ShowInfo.
    virtual int ShowInfo(const UnicodeString& text, int level) = 0;
    virtual int UpdateLoadMeter(double load) = 0;
    virtual void UpdateFpsDisplay(int passes) = 0;
    // Load text "0%" and load bar 0 (the last front end went away).
    virtual void ResetLoadDisplay() = 0;
    virtual void CheckRawDataSpace() = 0;
    virtual void UpdateRawRecording() = 0;
    // CheckBox_SystemRestart ("Nach Unterbrechung neu starten") is ticked.
    virtual bool IsSystemRestart() = 0;
    // CheckBox_Throttle is ticked.
    virtual bool IsThrottleChecked() = 0;
    // Whether the user has chosen a language (first translation or
    // retranslation).
    virtual bool IsLanguageChosen() = 0;
    // The main window's node pictures (indexes 0 to 4 for the channel tree).
    virtual TCustomImageList* GetNodeImages() = 0;
    // WM_MOVE of the channel manager window.
    virtual void ManagerWindowMoved(TForm* window) = 0;
    // FormShow: places the window above the main window.
    virtual int PlaceManagerWindow(TForm* window, bool force) = 0;
    // FormClose: SpeedButton_Channels up and its remembered state cleared.
    virtual void ChannelsWindowClosed() = 0;

    // ---- instrument manager ----
    virtual int SendToAllInstruments(int code, void* arg) = 0;
    virtual int SendToInstrumentsOfInput(int code, void* arg, VAZInput* input) = 0;
    virtual void StopRunningInstruments() = 0;
    virtual void RestartStoppedInstruments() = 0;
    // Cleared at the channel manager's destruction: the instrument manager
    // stops rebuilding its tree.
    virtual void SetInstrumentsReady(bool ready) = 0;
    // The set of front ends changed: each instrument type's input lists are
    // refilled from `inputs` (every channel input in the manager's order),
    // `removed` go to the removed lists, every type is refreshed and the
    // instrument tree rebuilt. Runs before removed inputs are freed.
    virtual void ChannelInputsChanged(const std::vector<VAZInput*>& inputs,
                                      const std::vector<VAZInput*>& removed) = 0;
};

class TForm_DAQManager : public TForm {
public:
    // One row of the type table; rows are indexed by type code - 2.
    struct ZDTypeT {
        UnicodeString Name;
        TTreeNode* Node = nullptr;
        int OpenCount = 0;
        int ListedCount = 0;
    };
    static constexpr int TypeRows = 7;
    // The type-table row of a type code, or -1 outside the table.
    static int TypeRow(int typeCode);
    // A channel's key in the device list: "Ch1" + suffix for channel 0.
    static UnicodeString ChannelKey(int channel, const char* suffix);

    // Channel node record: data of a level-2 node, owned by the node.
    struct ChannelNodeT {
        TTreeNode* Node = nullptr;
        VAZInput* Input = nullptr;
        // No further node of the same input follows.
        bool LastNode = false;
        bool Analog = false;
    };

    explicit TForm_DAQManager(TComponent* AOwner, DAQManagerHostT* host = nullptr);
    ~TForm_DAQManager() override;
    UnicodeString ClassName() const override { return "TForm_DAQManager"; }

    // ---- controls ----
    TTreeView* TreeView_Devs = nullptr;
    // Below the tree while the real-time build has found no front end: how
    // one is connected.
    TLabel* Label_NoDevice = nullptr;
    TSpeedButton* SpeedButton_AllOn = nullptr;
    TSpeedButton* SpeedButton_OnlineOnly = nullptr;
    TSpeedButton* SpeedButton_ActiveOnly = nullptr;
    TSpeedButton* SpeedButton_DigChannel = nullptr;
    TPopupMenu* PopupMenu_DevTree = nullptr;
    TMenuItem* MenuItem_DeleteDevice = nullptr; // "Löschen"
    TMenuItem* MenuItem_Props = nullptr;        // "Eigenschaften"
    TMenuItem* MenuItem_RemoveSensor = nullptr; // "Sensor lösen"
    TTimer* Timer1 = nullptr;                   // acquisition tick
    TTimer* Timer2 = nullptr;                   // sensor plug poll, 200 ms

    // ---- window and small operations (daqmanager.cpp) ----
    // One line to the process log (source and level as MsgToLogger takes them).
    static void LogLine(int source, int level, const UnicodeString& text);
    DAQManagerHostT* GetHost() const { return host_; }
    void SetHost(DAQManagerHostT* host) { host_ = host; }
    void TranslateForm();
    void SetStayOnTop(TFormStyle style);
    void CloseDialogWhenDisabled();
    void DisconnectAllSensors();
    const DeviceMapT& GetDevices() const { return DeviceMap; }
    int GetDeviceCount() const { return static_cast<int>(DeviceMap.size()); }
    // The number of front ends in the device map (remote-control reply).
    int GetState() const { return GetDeviceCount(); }
    // Open front ends whose short description contains "ZD" + model.
    int CountDevicesOfModel(const UnicodeString& model) const;
    WallClockT* GetWallClock() { return &WallClock; }
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // ---- device list file "Devices.ini" (daqdevices.cpp) ----
    int UpdateDeviceList();
    // 0; -105 when the section has no "Type".
    int ReadDeviceEntry(const UnicodeString& section);
    // The open device list (null before UpdateDeviceList).
    TMemIniFile* GetDeviceList() const { return deviceList_.get(); }
    // Writes the device list to its file; false when that fails.
    bool WriteDeviceList();

    // ---- discovery, opening, removal (daqdevices.cpp) ----
    // Real-time: registers for arrival and removal and opens what is there.
    // Training: opens the four simulated front ends.
    int StartDevices();
    int OpenAllDevices();
    void OnDeviceArrival(const UnicodeString& path);
    // 0; -100 already open or same device description; -105 unknown type;
    // else the front-end library's code.
    int OpenDevice(const UnicodeString& path, const USBTopologyT* topology);
    // 0; -100 when the path is not open.
    int OnDeviceRemoved(const UnicodeString& path);
    const std::map<UnicodeString, DeviceInfo>& GetKnownDevices() const { return knownDevices_; }
    const std::vector<VAZInput*>& GetInputList() const { return inputList_; }
    const std::array<ZDTypeT, TypeRows>& GetTypeTable() const { return typeTable_; }
    int GetFamilyType() const { return familyType_; }
    int GetFamilyRow() const { return familyRow_; }
    int GetSyncGroupCounter() const { return syncGroupCounter_; }
    bool IsStarted() const { return started_; }

    // ---- training edition (daqdevices.cpp; demo sections in daqworkspace.cpp) ----
    int OpenDemoDevices();
    // name: "1" to "4"; the int is ignored. 0 or -100.
    int OpenDevice(const UnicodeString& name, int ignored);
    int SaveDemoDevices(TMemIniFile* ini);
    void LoadDemoDevices(TMemIniFile* ini);
    void SetDemoDevicesCompany(int companyIndex);
    int GetDemoDevicesCompany() const { return demoCompany_; }
    // Inputs of the list whose device type passes the type filter.
    void CollectShownInputs(const std::vector<VAZInput*>& inputs,
                            std::vector<VAZInput*>& shown) const;

    // ---- acquisition loop (daqloop.cpp) ----
    void Timer1Timer(TObject* Sender);
    int ApplyDisplayRate();
    void ApplyThrottle();
    // Pauses (true) or resumes the loop for an instrument; separate from the
    // tick's own busy state.
    void SetLoopLock(bool locked);
    // Called when the first front end is opened (both editions): reads the
    // performance counter as the last reading, clears the stored process
    // times and the health state and sets Timer1's interval to
    // trunc(1000 / display rate). Enabling the timers is the caller's.
    void StartLoopClock();
    bool LoopLocked() const { return loopPaused_; }
    bool LoopBusy() const { return loopBusy_; }
    std::int64_t GetSampleClock() const { return sampleClock_; }
    void ResetSampleClock() { sampleClock_ = 0; }
    bool IsThrottleEnabled() const { return throttleEnabled_; }
    bool IsThrottled() const { return throttled_; }

    // ---- replay (LP) ----
    // One timer event of the replay build: plays the open recording for as
    // many cycles as the timeline's play state asks (daqreplayloop.cpp).
    void ReplayTick();
    // Replay tree (daqreplaytree.cpp): whether the input shows a trigger
    // node: every channel of a replayed Q7, the first shown channel of each
    // trigger input of a replayed eight-channel unit.
    bool ReplayTriggerNodeShown(const VAZInput* input) const;
    // The replayed Q7 and eight-channel units carry trigger nodes.
    static bool ReplayHasTriggerNodes(const ZDDevice* device);
    UnicodeString ReplayTriggerCaption(const VAZInput* input) const;
    // Order of two primary channel nodes: -1, 0 or 1.
    int ReplayChannelOrder(const ChannelNodeT& a, const ChannelNodeT& b) const;
    // Two entries per input (analog, then digital), sorted by device type,
    // serial number, channel and input type.
    void FillChannelResources(ChannelRessourceListT& list);

    // ---- health monitor (daqhealth.cpp) ----
    void CheckHealth();
    int GetHealthState() const { return healthState_; }

    // ---- requests (daqrequests.cpp) ----
    // WM_USER+1 from the channel inputs: code in wParam, argument in lParam;
    // returns the message result.
    LRESULT HandleRequest(WPARAM code, LPARAM arg);
    int ChooseSyncInput(VAZInput* input, const UnicodeString& deviceName);
    int OnInputActivityChanged(VAZInput* input, const UnicodeString& deviceName);
    int OnSensorConnected(VAZInput* input, Sensor* sensor);
    // Training: request 4 answered without a partner.
    int ClearSyncInput(VAZInput* input);

    // ---- channel tree (daqtree.cpp) ----
    // 0; -105 before StartDevices.
    int FillDeviceTree();
    int UpdateInputNodes(VAZInput* input);
    UnicodeString ChannelCaption(const ChannelNodeT* record) const;
    bool PassesStateFilter(int state) const;
    bool MatchesFamilyRow(int row) const;
    // Whether trigger (digital) channel nodes exist in this edition.
    bool ShowsDigitalChannels() const;
    void SpeedButton_Click(TObject* Sender);
    void TreeView_DevsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void MenuItem_DeleteDeviceClick(TObject* Sender);
    void MenuItem_PropsClick(TObject* Sender);
    void MenuItem_RemoveSensorClick(TObject* Sender);
    void TreeView_DevsDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                               bool& Accept);
    void TreeView_DevsDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void TreeView_DevsDblClick(TObject* Sender);
    void TreeView_DevsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);
    void TreeView_DevsExpanding(TObject* Sender, TTreeNode* Node, bool& AllowExpansion);
    void TreeView_DevsCollapsing(TObject* Sender, TTreeNode* Node, bool& AllowCollapse);
    void TreeView_DevsCustomDrawItem(TTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                     bool& DefaultDraw);
    void TreeView_DevsCompare(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data,
                              int& Compare);
    void TreeView_DevsDeletion(TObject* Sender, TTreeNode* Node);
    VAZInput* GetDroppingInput() const { return droppingInput_; }

    // ---- sensor plug poll (daqpoll.cpp) ----
    void Timer2Timer(TObject* Sender);

    // ---- workspaces (daqworkspace.cpp) ----
    // Two entries per input in input order (analog, then digital), channel
    // index from 0, unsorted.
    void GetChannelResources(ChannelRessourceListT& list);
    void SaveSensorAssignments(TMemIniFile* ini, const ChannelRessourceListT* filter);
    int SaveChannelSettings(TMemIniFile* ini, const ChannelRessourceListT* filter);
    // Loading the sensor assignments starts a workspace read: it empties
    // SkippedWorkspaceLines, which then collects "[section] key=value" of
    // every line skipped for a bad number.
    int LoadSensorAssignments(TMemIniFile* ini);
    int LoadChannelSettings(TMemIniFile* ini);
    std::vector<UnicodeString> SkippedWorkspaceLines;
    int ListChannelIDs(TStringList* list);
    VAZInput* FindInputByChannelID(const UnicodeString& channelID);
    // Splits a "ChannelDescriptions" key naming a device-list section:
    // false when there is no such section.
    bool ParseChannelID(const UnicodeString& key, UnicodeString& section,
                        std::uint8_t& channel) const;

    // ---- replay (RM) ----
    // Replay edition: devices and inputs from the recorded channels of the
    // timeline's reader (daqreplay.cpp). Without a reader nothing happens.
    void CreateDevicesFromStream();
    // Always 0; a channel whose device cannot be made, or whose channel
    // number lies outside its device, gets no input and no mapping.
    int AttachRecordedChannel(HVKChannelT* channel);
    void MarkDeviceChanged(std::uint32_t deviceType, std::uint32_t serialNumber);
    void ApplyDeviceChanges();
    const std::set<std::pair<std::uint32_t, std::uint32_t>>& GetChangedDevices() const {
        return changedDevices_;
    }
    // ---- end replay (RM) ----

    // The properties dialog opened from the tree, or none.
    TForm* OpenDialog = nullptr;

protected:
    // The open-device map: device path -> front end; read by the raw-data
    // writer through GetOpenDeviceMap().
    DeviceMapT DeviceMap;
    WallClockT WallClock;

private:
    friend class DAQManagerTestAccess;

    // ---- replay (RM) ----
    // (device type number, serial number) of the replay devices touched
    // since the last ApplyDeviceChanges.
    std::set<std::pair<std::uint32_t, std::uint32_t>> changedDevices_;
    // Inputs were made or renamed since the instruments last heard of them.
    bool replayInputsChanged_ = false;
    // The engine input of a replay device channel, set up as the device
    // tables make them.
    std::unique_ptr<VAZInput> MakeReplayInput(ZDDevice* device, unsigned char channel,
                                              double sampleRate);
    // ---- end replay (RM) ----

    DAQManagerHostT* host_ = nullptr;
    // Device list section name -> listed front end that is not open.
    std::map<UnicodeString, DeviceInfo> knownDevices_;
    // Every channel input of every open front end, opening order (owned by
    // the DeviceInfo).
    std::vector<VAZInput*> inputList_;
    std::array<ZDTypeT, TypeRows> typeTable_;
    int familyType_ = -1;
    int familyRow_ = -1;
    // Held while the open-device map changes (2000 ms wait, then regardless).
    std::timed_mutex deviceMutex_;
    int syncGroupCounter_ = 0;
    VAZInput* droppingInput_ = nullptr;
    bool started_ = false;
    bool clickBesideItem_ = false;
    bool rebuildExpanding_ = false;
    bool throttleEnabled_ = true;
    bool throttled_ = false;
    std::int64_t sampleClock_ = 0;
    // The loop's performance counter is the process clock's monotonic
    // microseconds.
    static constexpr double kCounterPeriod = 1e-6;
    double counterPeriod_ = -1.0;
    std::int64_t lastCounter_ = 0;
    std::uint64_t lastKernelTime_ = 0;
    std::uint64_t lastUserTime_ = 0;
    int healthState_ = 0;
    double loadScale_ = 0.0;
    double busySeconds_ = 0.0;
    std::unique_ptr<TMemIniFile> deviceList_;
    // A tick is running (re-entrancy guard).
    bool loopBusy_ = false;
    // An instrument paused the loop (request 5).
    bool loopPaused_ = false;
    // Training build: the counter reading and sample clock the simulated time
    // is kept to; unset (the next complete pass sets it) after a pause or a
    // tick without a complete frame, so no missed time is made up.
    bool trainingPaceSet_ = false;
    std::int64_t trainingPaceCounter_ = 0;
    std::int64_t trainingPaceClock_ = 0;
    int demoCompany_ = 0;

    // ---- daqloop.cpp internals ----
    int LoopDisplayRate() const;
    // Counter, process times and the delay check at the start of a pass;
    // returns the counter reading.
    std::int64_t BeginLoopPass();
    // Synchronisation, one frame per active input and, when every active
    // input is ready, the clock step and the processing.
    void AcquireLoopFrames(int rate, bool& anyActive, bool& allReady);
    double LoopSecondsSince(std::int64_t counter) const;
    void SetLoopThrottled(bool throttled);
    // Load display: the value, the bookkeeping reset for the next period,
    // the achieved passes when not negative, the raw-data space check.
    void ShowLoopLoad(double load, int rate, int passes);
    void RunTrainingTick();
    // ---- replay (LP) ----
    // Every input of every device, device keys in order, inputs in list
    // order, empty slots passed over.
    void CollectReplayInputs(std::vector<VAZInput*>& inputs) const;
    // Synchronise and acquire; when every synchronised active input is
    // ready, the frames go through the engine.
    void RunReplayCycle(const std::vector<VAZInput*>& inputs, bool& anyActive, bool& allReady);
    // Runs the pending window messages inside a tick; false when they
    // destroyed the manager (the tick must then leave without touching it).
    bool ProcessLoopMessages();
    struct LoopLifeT {
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        ~LoopLifeT() { *alive = false; }
    };
    LoopLifeT loopLife_;
    // daqhealth.cpp: keeps one synchronisation failure from being logged on
    // every pass.
    bool syncFailureReported_ = false;

    // ---- daqtree.cpp internals ----
    // A channel node under the device node; the record goes with the node.
    TTreeNode* AddChannelNode(TTreeNode* deviceNode, VAZInput* input, bool lastNode, bool analog,
                              int state);
    // Offline front ends of the device list with one placeholder per channel.
    void AddOfflineDevices();
    // Label_NoDevice shown, and the tree shortened for it, while the
    // real-time build has searched and holds no front end.
    void ShowNoDeviceHint();
    // The mouse's client x at the last press in the tree.
    int treeMouseX_ = 0;

    // ---- daqdevices.cpp internals ----
    // The steps of an opening after the device object has opened: duplicate
    // check, device list, channel inputs, maps and counts, loop start.
    int AddOpenedDevice(const UnicodeString& key, std::unique_ptr<ZDDevice> device, int syncMethod,
                        const USBTopologyT* topology);
    // The synchronisation group of a new type-2 front end; sets its driver
    // key when it can join one.
    int ChooseSyncGroup(const UnicodeString& path, ZDDevice* device, const USBTopologyT* topology,
                        UnicodeString& driverKey);
    // Makes the device object of the second front-end family (type 2). That
    // family's library lies outside; without one, type 2 is refused as
    // unknown.
    static std::function<std::unique_ptr<ZDDevice>()> makeSecondFamilyDevice_;
};

// The one channel manager of the process, or null.
extern TForm_DAQManager* Form_DAQManager;

// ---- replay (RM) ----
// The key of a replay device: type number and serial number in decimal,
// joined by "-" (3-1234).
UnicodeString MakeDeviceKey(std::uint32_t deviceType, std::uint32_t serialNumber);
// The device type number of a recorded device type code: its low 16 bits,
// every unit of the SRX line (16 to 31) counted as 8.
std::uint32_t ReplayDeviceTypeNumber(std::uint32_t typeCode);
// The trigger settings a workspace keeps for a replayed channel, from the
// start values analog 0, falling 0, threshold 2, hysteresis 1: 0 when the
// device answered; -107 for a device without trigger settings, or the
// device's code (-100 for a channel it does not have).
int ReplayTriggerSettings(ZDDevice* device, unsigned char channel, bool& analog, bool& falling,
                          double& threshold, double& hysteresis);
// ---- end replay (RM) ----

// ---- replay (IS) ----
// The replay build's windows as the stream reader's host: the channel
// manager, the instruments through the channel manager's host and the sensor
// manager, each only while it exists (sensorreplay.cpp).
class ReplayWindowsHostT : public ReplayHostT {
public:
    void MarkDeviceChanged(std::uint32_t deviceType, std::uint32_t serialNumber) override;
    void UpdateInputNodes(VAZInput* input) override;
    void SendToInstrumentsOfInput(int code, VAZInput* input) override;
    void UpdateChannelLabel(VAZInput* input) override;
    Sensor* FindSensor(const UnicodeString& description) override;
    Sensor* AddRecordedSensor(int group, const UnicodeString& type,
                              const UnicodeString& serial) override;
    // The timeline's row label of an input; unset until there is a timeline.
    std::function<void(VAZInput*)> ChannelLabelChanged;
};
// ---- end replay (IS) ----

// Holds the process-wide decimal and thousands separators; the destructor
// puts both back.
class TransientNumFormatT {
public:
    TransientNumFormatT();
    ~TransientNumFormatT();
    TransientNumFormatT(const TransientNumFormatT&) = delete;
    TransientNumFormatT& operator=(const TransientNumFormatT&) = delete;

private:
    char16_t decimal_;
    char16_t thousands_;
};
