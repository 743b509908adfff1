// The channel input: the root module of every processing chain, standing for
// one analog channel of one front-end device. It owns the binding to the
// device channel, the connected sensor (or its own dummy sensor), gain and
// automatic ranging, the supervision of the signal level, the channel's
// identification texts, the start and stop of the device channel as children
// come and go, and the per-pass acquisition with its synchronisation.
//
// Every change the manager must show is sent to the manager window as
// VAZ_WM_NOTIFY (WM_USER+1) with one of the VAZInputNotify codes below.
#pragma once

#include "Buffers.h"
#include "UnicodeString.h"
#include "VAZModule.h"
#include "VAZSync.h"

#include <cstdint>
#include <memory>
#include <utility>

class QuantityDBT;
class Sensor;
class ZDDevice;
class VAZInput;

// lParam of codes 3 and 4: the input and the device's internal name (empty
// without a device). Lives on the sender's stack during the call.
using VAZInputDevicePairT = std::pair<VAZInput*, UnicodeString*>;
// lParam of code 304: the input and the sensor connected or removed.
using VAZInputSensorPairT = std::pair<VAZInput*, Sensor*>;

// wParam codes of the input's notifications.
namespace VAZInputNotify {
constexpr int Connection = 3;      // a child connected, or trigger/analog delivery shrank
constexpr int ChooseSyncInput = 4; // first child, sync mode 1: answer with SetSyncInput
constexpr int OverloadChanged = 301;
constexpr int UnderloadChanged = 302;
constexpr int GainChanged = 303;
constexpr int SensorChanged = 304;
constexpr int AutoRangeOn = 305; // sent in place of 303 when the device can switch gains
constexpr int HighPassChanged = 312;
constexpr int ValidityChanged = 315;
} // namespace VAZInputNotify

class VAZInput : public VAZSyncModuleT<VAZModule, SyncTypeModuleT<2>> {
public:
    VAZInput();
    ~VAZInput() override;

    // ---- Module base ----
    int DisconnectAllChildModules() override;
    int DisconnectMe(VAZModule* child) override;
    int SignalProcessing() override;
    int Synchronize() override;
    // Counts to SI units of the sensor's quantity at the current gain.
    int SetSIMultiplier(double multiplier) override;
    bool IsValid() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int PostConnectChildModule(VAZModule* child) override;

    // ---- Synchronisation mix-in ----
    bool HasSyncInfo() override;
    int UpdateSyncTo(SyncModuleT* other) override;
    bool HasCompatibleParameters(SyncModuleT* other) override;

    // ---- Binding and texts ----
    int SetDevice(ZDDevice* device);
    int SetChannel(unsigned char channel);
    int SetChannelDescr(UnicodeString& descr);
    int SetDChannelID(UnicodeString& id);
    UnicodeString GetChannelDescr() const;
    // Translated "K", channel number from 1, " - ", device description.
    UnicodeString GetChannelID() const;
    UnicodeString GetDChannelID() const;
    UnicodeString GetDeviceDescr() const;
    UnicodeString GetSensorDescr() const;
    int SetNodes(void* node0, void* node1);
    void** GetNodes();
    Sensor* GetSensor() const;
    ZDDevice* GetDevice() const;
    VAZInput* GetSyncInput() const;
    unsigned char GetChannel() const;
    unsigned char GetGain() const;
    int SetThreadMode(bool threaded);

    // ---- Sensor ----
    int ConnectSensor(Sensor* sensor);
    int DisconnectSensor();
    int CreateDummySensor();

    // ---- Gain and level ----
    // 0 to 3: amplification 1, 10, 100, 1000; 4: automatic ranging.
    int SetGain(unsigned char gain);
    int ChangeGain();
    int DetermineOverloadLevel();
    int SetOverload(bool overload);
    int SetUnderload(bool underload);
    // The frame's peak on a scale where full scale is 2^31.
    unsigned int GetMaxAmplitude() const;
    // The same, referred to gain index 0.
    unsigned int GetMaxNormalizedAmplitude() const;

    // ---- Device channel settings ----
    double GetAATPCutOffFreqHz() const;
    int GetChf_HP(unsigned char type, float& f) const;
    int GetChf_LP(unsigned char type, float& f) const;
    float GetfHP() const;
    float GetfLP() const;
    int GetChf_HP_3db_Data(const float*& corners, unsigned int& count) const;
    int SetChf_HP_3db_Current(unsigned int index);
    unsigned int GetChf_HP_3db_Current() const;
    int SetIEPEActive(bool on);
    bool GetIEPEActive() const;
    int SetTEDSDetectionActive(bool on);
    bool GetTEDSDetectionActive() const;

    // ---- State ----
    bool IsActive() const;
    bool IsTriggerActive() const;
    bool IsAnalogActive() const;
    bool IsOverload() const;
    bool IsUnderload() const;
    bool IsDCCoupled() const;
    bool IsACCoupled() const;
    bool IsAutoRanged() const;
    bool IsReady() const;
    bool IsSynced() const;

    // ---- Acquisition ----
    // Pulls the missing samples of the current frame; clock is the manager's
    // acquisition clock (steps of 100 us).
    int AcquireData(std::int64_t& clock);
    // The processing of one acquisition pass for every input of the list
    // that is active and ready, in list order: the same as each one's
    // SignalProcessing, except that every input publishes its frame before
    // the first chain runs.
    static void ProcessPass(const std::vector<VAZInput*>& inputs);
    int CopyFromOutBuffer(unsigned char nativeType);
    int GetHVKBuffer(ScatterBufferT<char>& blocks);
    // other null: this input is its own master. sameClock: the two devices'
    // USB frame counters run together.
    int SetSyncInput(VAZInput* other, bool sameClock);

    // ---- Read-only views for the manager and for diagnosis ----
    unsigned int GetFrameSize() const; // values per frame
    unsigned int GetOverloadCount() const { return static_cast<unsigned int>(OverloadCount); }
    unsigned int GetUnderloadCount() const { return static_cast<unsigned int>(UnderloadCount); }
    unsigned int GetFullScaleCount() const { return FullScaleCount; }
    double GetOverloadLevel() const { return OverloadLevel; }
    int GetPeak() const { return Peak; }
    int GetTransferMethod() const { return TransferMethod; }
    std::int64_t GetStartPosition() const { return StartPosition; }
    std::int64_t GetAppliedOffset() const { return AppliedOffset; }
    std::int32_t GetSkipCount() const { return SkipCount; }
    const FrameDataPropertiesT& GetFrameProperties() const { return FrameProperties; }

    // How the input is synchronised when it starts: 0 not at all, 1 the
    // manager chooses (notification 4), 2 through the sync registry. Set by
    // the owner right after construction.
    int SyncMode = 0;

private:
    UnicodeString DeviceInternalName() const;
    // Overload, underload and automatic ranging for the frame just acquired.
    void SuperviseLevel();
    // Stops the device channel when no child needs data any more.
    void StopWhenIdle(bool wasActive);
    // The first part of SignalProcessing: validity, peak and level, the
    // frame converted into the outputs; false when not synchronised (then
    // nothing runs).
    bool PublishFrame();

    ZDDevice* Device = nullptr;
    UnicodeString ChannelDescr;
    UnicodeString DChannelID;
    unsigned int HP3dbCurrent = 0;
    VAZInput* SyncInput = nullptr;
    Sensor* ConnectedSensor = nullptr;
    std::unique_ptr<Sensor> DummySensor;
    // The dummy sensor points at this catalogue, so it lives as long.
    std::unique_ptr<QuantityDBT> DummyCatalogue;
    void* Nodes[2] = {nullptr, nullptr};
    std::int64_t StartPosition = 0;
    std::int64_t AppliedOffset = 0;
    std::int32_t SkipCount = 0;
    bool ThreadMode = false;
    bool Overload = false;
    bool Underload = false;
    bool DCCoupled = false;
    bool AutoRange = false;
    bool Ready = false;
    bool Synced = false;
    bool Processed = false;
    bool Valid = true;
    bool ExtensionPending = false;
    bool FloatTransfer = false;
    FrameDataPropertiesT FrameProperties;
    unsigned char Channel = 0;
    unsigned char GainIndex = 0;
    unsigned char CornerType = 0;
    unsigned int FullScaleCount = 32768;
    unsigned int AmplitudeScale = 65536;
    int Peak = 0;
    int OverloadCount = 0;
    int UnderloadCount = 0;
    double OverloadLevel = 10000.0;
    float UnderloadTime = 0.0f;
    float UnderloadHold = 3.0f;
    float OverloadHoldRemaining = 0.0f;
    float OverloadHold = 1.0f;
    float GainPauseRemaining = 0.0f;
    float GainPause = 1.0f;
    double GainScale = 1.0;
    int TransferMethod = 0;
};
