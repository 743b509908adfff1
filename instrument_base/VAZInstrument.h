// The window base of every measuring instrument. The manager knows no
// concrete instrument class: it drives each one through the numeric command
// (VirtF) and query (InternalF) interface, and the instrument asks the manager
// for services by sending WM_USER+1 requests to the manager's window.
//
// Everything here runs on the main thread; requests are synchronous
// SendMessage calls and often arrive nested inside a command.
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "UnicodeString.h"
#include "Windows.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class ConfigIOT;
class InstrumentChannelT;
class InstrumentInputT;
class OutputGenericT;
class RangeInputT;
class RemoteInstrumentManagerT;
class Sensor;
class SoftwareNumbers;
class TComboBox;
class TImage;
class TStringList;
class TTreeNode;
class TTreeView;
class VAZEndpoint;
class VAZInput;
class WallClockT;
struct OutputInfo;

// Text domain of the instrument base.
inline constexpr const char* FundelDomain = "Fundel";

// The language code the manager chose for every instrument; empty when none.
extern UnicodeString _FundelLanguageID;
UnicodeString GetFundelLanguageID();

// The message that carries a request to the instrument manager's window:
// request code in wParam, argument in lParam, answer in the result.
constexpr UINT WM_INSTRUMENT_REQUEST = WM_USER + 1;

// Sends a request to the manager's window; 0 when there is none (or it is
// being destroyed). Instruments travel in lParam as TComInstrument*, and
// answers that are windows come back as TComInstrument*.
LRESULT SendInstrumentRequest(TControl* managerWindow, WPARAM code, LPARAM arg);

// Request codes an instrument sends to the manager.
namespace InstrumentRequest {
constexpr WPARAM Clone = 1;         // lParam the instrument; answer passed on
constexpr WPARAM Remove = 2;        // lParam the instrument leaving
constexpr WPARAM OnOffChanged = 3;  // lParam the instrument switched on or off
constexpr WPARAM HoldTick = 5;      // lParam 1 holds the acquisition tick, 0 releases it
constexpr WPARAM ManagerKind = 11;  // answer 0 real-time, 1 training, 2 replay
constexpr WPARAM CreateOfType = 12; // lParam type number; answer new window or 0
constexpr WPARAM FindInstance = 13; // lParam InstanceRequestT*; answer window or 0
constexpr WPARAM WallClock = 14;    // answer the manager's WallClockT*
constexpr WPARAM OutputState = 16;  // lParam an OutputGenericT*
constexpr WPARAM OutputUse = 17;    // lParam an OutputGenericT*; 0 allows its use
constexpr WPARAM Dock = 22;         // lParam the instrument; non-zero: may dock
constexpr WPARAM Placeholders = 24; // lParam a TStringList* the manager fills
} // namespace InstrumentRequest

// Argument records of commands and requests (the caller keeps ownership).
// Command 101: the settings reader and the pass number.
using ConfigPassArgT = std::pair<ConfigIOT*, unsigned*>;
// Command 111: limit mode, corner kind.
using CornerModeArgT = std::pair<unsigned*, unsigned*>;
// Request 13: type number, instance number (1-based).
using InstanceRequestT = std::pair<unsigned*, int*>;
// Command 208: channel identifier to the type numbers using it.
using InputUsageMapT = std::map<UnicodeString, std::vector<int>>;

// A window message as the instrument's message handler sees it.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// The interface the manager holds every instrument by.
class TComInstrument : public TForm {
public:
    explicit TComInstrument(TComponent* AOwner);
    ~TComInstrument() override;

    UnicodeString ClassName() const override { return "TComInstrument"; }

    // All instrument windows of the process, as last handed over (not owned).
    std::vector<TComInstrument*> Forms;
    int MajorVersion = 0;
    int MinorVersion = 0;
    UnicodeString MajorVersionText;
    UnicodeString MinorVersionText;

    void SetForms(const std::vector<TComInstrument*>& forms);
    void SetMajorVersion(int version);
    void SetMinorVersion(int version);

    virtual void FormClose(TObject* Sender, TCloseAction& Action) = 0;
    // Command with a numeric code; the argument's meaning depends on it.
    virtual int VirtF(int code, void* arg) = 0;
    // Query with a numeric code; pointer-sized, as query 205 answers with a
    // window.
    virtual std::intptr_t InternalF(int code, void* arg) = 0;
};

class TForm_VAZInstrument : public TComInstrument {
public:
    // AOwner must be the instrument manager's window: it receives every
    // request. Sends requests 11 and 14.
    explicit TForm_VAZInstrument(TComponent* AOwner);
    ~TForm_VAZInstrument() override;

    UnicodeString ClassName() const override { return "TForm_VAZInstrument"; }

    // Brand logos: hidden picture sources, owned by the form (brands 0 to 3
    // use the first four).
    TImage* LogoImages[5] = {};

    // Created and freed by the derived instrument.
    std::vector<InstrumentChannelT*> Channels;
    bool Magnetic = false;
    int DockDistance = 50;
    // The instrument manager's window (the owner when it is a control).
    TControl* ManagerWindow = nullptr;
    int ManagerKind = 0;
    WallClockT* CentralWallClock = nullptr;
    std::vector<VAZInput*> Inputs24;
    std::vector<VAZInput*> Inputs10;
    std::vector<VAZInput*> Inputs1;
    TForm_VAZInstrument* MainInstrument = nullptr;
    std::unique_ptr<RemoteInstrumentManagerT> RemoteInstruments;
    std::vector<OutputGenericT*> AvailableOutputs;
    std::list<OutputGenericT*> UsedOutputs;
    std::vector<int> SupportedOutputKinds;
    std::unique_ptr<SoftwareNumbers> TypeNames;
    UnicodeString CaptionBase;
    bool SwitchedOn = false;
    bool Expanded = false;
    bool Throttled = false;
    bool ThrottleChanged = false;
    bool Destroying = false;
    bool BalancerFlag = true;
    int CornerKind = -1;
    int CornerLimitMode = -1;
    std::uint8_t FilterOrder = 4;
    int TypeNumber = -1;
    int EnumIndex = 0;
    double MeasuringTime = 0.0;
    double MaxMeasuringTime = 0.0;
    int FramesPerNumericUpdate = 1;
    float NumericRate = 1.0f;
    float FrameRate = 1.0f;
    void* RemoteControlMemory = nullptr;
    bool SessionEnding = false;

    // Window snapping: written together with Magnetic by command 100.
    bool ScreenSnap = true;
    int SnapBuffer = 20;

    // ---- virtual interface, in slot order ----
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    int VirtF(int code, void* arg) override;
    std::intptr_t InternalF(int code, void* arg) override;
    virtual void Init() {}
    virtual void Localize();
    virtual void SetSettingsReadOnly(bool readOnly);
    virtual int SetFilterOrder(std::uint8_t order);
    virtual int SetInputList24(const std::vector<VAZInput*>& inputs);
    virtual int SetInputList10(const std::vector<VAZInput*>& inputs);
    virtual int SetInputList1(const std::vector<VAZInput*>& inputs);
    virtual int SetOutputList(const std::vector<OutputGenericT*>& outputs);
    virtual int SetSensorList(std::vector<Sensor*>* /*sensors*/) { return 0; }
    virtual void RefreshBearingDB() {}
    virtual void NotifyFrequencyRange() {}
    virtual int NotifyFrameRateChange() { return 0; }
    virtual int NotifyOutputLoss(const std::vector<OutputGenericT*>& lost);
    virtual int NotifydBChange(int /*kind*/) { return 0; }
    virtual int NotifySensorChangeCh(VAZInput* input, int channel);
    virtual int ExportData(int /*kind*/) { return 0; }
    virtual bool Synchronize();
    virtual int AddToClipboard() { return 0; }
    virtual void ExitSizeMove() {}
    virtual void EnterSizeMove() {}
    virtual int ExpandView() { return 0; }
    virtual int CompressView() { return 0; }
    virtual double GetLostMTime(int reason);
    virtual bool UsesInput(VAZInput* input);
    virtual int NotifyInputDescriptionChange(VAZInput* input) = 0;
    virtual int NotifyOverload(VAZInput* input) = 0;
    virtual int NotifyUnderload(VAZInput* input) = 0;
    virtual int NotifyGainChange(VAZInput* input) = 0;
    virtual int NotifyAutoRangeChange(VAZInput* input) = 0;
    virtual int ReconfigureInput(VAZInput* input) = 0;
    virtual int NotifyChannelValidChange(VAZInput* /*input*/) { return 0; }
    virtual void NotifyGlobalOutputOn();
    virtual int SwitchOn() = 0;
    virtual int SwitchOff() = 0;
    virtual int ApplyTypeNumber(unsigned typeNumber) = 0;
    virtual int ProcessEndpointData(VAZEndpoint* endpoint) = 0;
    virtual int ApplyCompany(int brand) = 0;
    virtual int GetRessources(TStringList* list);
    virtual int SwitchOnExt(int reason);
    virtual int SwitchOffExt(int reason);
    virtual int GetConfiguration(TStringList* list);
    virtual void SetConfiguration(ConfigIOT* config, unsigned pass);
    virtual int SetMI(TForm_VAZInstrument* main);
    virtual int UnSetMI();
    virtual int NotifyRIClose(TForm_VAZInstrument* remote);

    // ---- requests and small services ----
    // Sends a request to the manager's window; 0 without one.
    LRESULT SendRequest(WPARAM code, LPARAM arg);
    int SendOnOffNotification();
    int Clone();
    int GetIMType();
    int GetCentralWallClock();
    int SetFrameRate(float numericRate, float frameRate);
    int SetCornerFrequencyMode(unsigned limitMode, unsigned cornerKind);
    int GetChannelValid(int channel);
    int SetChannelValid(int channel, bool valid);
    int ActivateInput(InstrumentInputT* selection);
    int DeactivateInput(InstrumentInputT* selection);
    // Tag of a component; -100 for null, -110 for an object that is none.
    std::intptr_t GetTag(TObject* object);
    // Gives every child the control's Enabled, recursively; the number of
    // direct children.
    int EnabledAsParent(TWinControl* control);
    // Leaves the clipboard open and empty for a picture; -103 when busy.
    int GatherClipboard();
    int GetTypeNumber() { return TypeNumber; }

    // ---- settings, caption, file names ----
    int GetConfigVersion(ConfigIOT* config);
    using TControl::SetCaption;
    int SetCaption();
    int UpdateCaption();
    int GetPlaceholders(TStringList* list);
    // Expands the file-name placeholders in place; -100 for an empty name.
    int ParseFilename(UnicodeString& name);
    int GetInputUsage(InputUsageMapT* usage);

    // ---- channels and inputs ----
    int AddChannel(InstrumentChannelT* channel);
    int RemoveChannel(InstrumentChannelT* channel);
    InstrumentChannelT* FindChannel(int position);
    VAZInput* GetActiveInput(int kind, int position);
    int ChangeInput(int kind, int position, int index);
    // 1 when a limit of the range changed, else 0.
    int UpdateCorners(RangeInputT* range, VAZInput* input);
    int CheckCorners(RangeInputT* range, VAZInput* input);

    // ---- event reporters ----
    int InitTree(TTreeView* tree, TTreeNode*& available, TTreeNode*& used);
    int AddOutput(TTreeView* tree, std::list<OutputInfo>& infos, TTreeNode* parent,
                  TTreeNode*& node, OutputGenericT* output);
    int CheckUsedOutputs(std::list<OutputInfo>& a, std::list<OutputInfo>& b);
    // Asks the manager whether the reporter may be used (request 17); 0
    // allows it.
    int UseOfOutputAllowed(OutputGenericT* output);
    int DeleteUsedOutput(OutputGenericT* output);
    bool IsOutputTypeUsed(int kind);
    int SendOutputState(OutputGenericT* output);
    int SendOutputState();

    // ---- brand ----
    int InitializeCompany();
    UnicodeString GetCompanyURL(unsigned brand);
    UnicodeString GetCompanyWebAddress(unsigned brand);
    UnicodeString GetCompanyCopyright(unsigned brand, int firstYear);
    int GetCompanyLogo(unsigned brand, TImage* image);
    TColor GetCompanyColor(unsigned brand);
    // Fills LogoImages[0..3] with the brands' logos; run by the constructor.
    void LoadCompanyLogos();

    // ---- placement ----
    int AlignToInstrument(TForm_VAZInstrument* other);
    int AlignToRemoteInstrument(TForm_VAZInstrument* other);
    int DockToInstrument();

    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FormShow(TObject* Sender);
    void ProcessMessage(TMessage& message);

private:
    int SensorChanged(VAZInput* input);
};
