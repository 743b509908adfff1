#include "VAZInput.h"

#include "Gettext.h"
#include "QuantityDB.h"
#include "Sensor.h"
#include "ZDDevice.h"
#include "ZDQ7.h"
#include "ZDR5Base.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>

namespace {

constexpr int kBadArgument = -100;
constexpr int kNotSupported = -105;
constexpr int kCountMismatch = -103;
constexpr int kNotRunning = -110;
constexpr int kCannotSync = -111;

// Millivolts per count of a +-10 V 16-bit converter (10000 / 32768).
constexpr double kDefaultMultiplier = 0.30517578125;
constexpr double kDefaultFullScale = 32768.0;
constexpr double kDefaultRangeMV = 10000.0;
constexpr double kDefaultUnderload = 0.01;

constexpr unsigned char kTriggerBit = VAZDataTypeBit(VAZ_DT_DIGITAL);
constexpr unsigned char kAnalogBits = static_cast<unsigned char>(~kTriggerBit);

// A magnitude as an int count: truncated, NaN as 0, capped at INT_MAX.
int TruncatedCount(double v) {
    if (!(v > 0.0))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

template <class T> T* Buffer(VAZModule& m, VAZDataTypeT type) {
    return static_cast<T*>(m.GetOutBuffer(type));
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

VAZInput::VAZInput() {
    SetType(VAZModuleType::VAZInput);
    SetNodes(nullptr, nullptr);
    SyncMode = 0;
    SetRBUsage(RB_NONE);
    FloatTransfer = false;
    SetNativeInput(VAZ_DT_INT16);
    SetNativeOutput(VAZ_DT_INT16);
    CreateDummySensor();
    DetermineOverloadLevel();
    DistributeSIMultiplier();
}

VAZInput::~VAZInput() {
    VAZInput::DisconnectAllChildModules();
    DisconnectSensor();
    ConnectedSensor = nullptr;
    DummySensor.reset();
    DummyCatalogue.reset();
}

// ---------------------------------------------------------------------------
// Binding and texts

int VAZInput::SetDevice(ZDDevice* device) {
    Device = device;
    if (Device) {
        Device->GetChDCCoupling(Channel, DCCoupled);
        Device->GetChf_HP_3db_Current(Channel, HP3dbCurrent);
    }
    DetermineOverloadLevel();
    if (!Device)
        return 0;
    TransferMethod = Device->GetTransferMethod();
    FloatTransfer = TransferMethod == 1 || TransferMethod == 2;
    VAZDataTypeT native = FloatTransfer ? VAZ_DT_FLOAT : VAZ_DT_INT16;
    SetNativeInput(native);
    SetNativeOutput(native);
    DistributeSIMultiplier();
    return 0;
}

int VAZInput::SetChannel(unsigned char channel) {
    Channel = channel;
    if (Device)
        Device->GetChDCCoupling(Channel, DCCoupled);
    return 0;
}

int VAZInput::SetChannelDescr(UnicodeString& descr) {
    ChannelDescr = descr;
    return 0;
}

int VAZInput::SetDChannelID(UnicodeString& id) {
    DChannelID = id;
    return 0;
}

UnicodeString VAZInput::GetChannelDescr() const {
    return ChannelDescr;
}

UnicodeString VAZInput::GetDeviceDescr() const {
    return Device ? Device->GetDeviceDescr() : UnicodeString();
}

UnicodeString VAZInput::GetChannelID() const {
    if (!Device)
        return UnicodeString();
    // Channel IDs are parsed back elsewhere, so only the known prefixes pass.
    UnicodeString k = dgettext("VAZ", "K");
    if (k != UnicodeString("K") && k != UnicodeString("Ch"))
        k = "K";
    return k + IntToStr(Channel + 1) + " - " + GetDeviceDescr();
}

UnicodeString VAZInput::GetDChannelID() const {
    if (!DChannelID.IsEmpty())
        return DChannelID;
    if (!Device)
        return UnicodeString();
    return UnicodeString("Sys") + IntToStr(Channel + 1) + " " + GetDeviceDescr();
}

UnicodeString VAZInput::GetSensorDescr() const {
    return ConnectedSensor ? ConnectedSensor->GetDescription() : UnicodeString();
}

UnicodeString VAZInput::DeviceInternalName() const {
    return Device ? UnicodeString(Device->GetInternalName()) : UnicodeString();
}

int VAZInput::SetNodes(void* node0, void* node1) {
    Nodes[0] = node0;
    Nodes[1] = node1;
    return 0;
}

void** VAZInput::GetNodes() {
    return Nodes;
}
Sensor* VAZInput::GetSensor() const {
    return ConnectedSensor;
}
ZDDevice* VAZInput::GetDevice() const {
    return Device;
}
VAZInput* VAZInput::GetSyncInput() const {
    return SyncInput;
}
unsigned char VAZInput::GetChannel() const {
    return Channel;
}
unsigned char VAZInput::GetGain() const {
    return GainIndex;
}

int VAZInput::SetThreadMode(bool threaded) {
    ThreadMode = threaded;
    return 0;
}

// ---------------------------------------------------------------------------
// Sensor

int VAZInput::CreateDummySensor() {
    bool connectedToDummy = ConnectedSensor == DummySensor.get();
    auto catalogue = std::make_unique<QuantityDBT>();
    DummySensor.reset();
    DummySensor = std::make_unique<Sensor>();
    DummySensor->SetQuantityDB(catalogue.get());
    DummyCatalogue = std::move(catalogue);
    if (connectedToDummy)
        ConnectedSensor = DummySensor.get();
    return 0;
}

int VAZInput::ConnectSensor(Sensor* sensor) {
    if (!sensor)
        return kBadArgument;
    if (sensor == ConnectedSensor) {
        DetermineOverloadLevel();
        return 0;
    }
    if (ConnectedSensor != DummySensor.get())
        DisconnectSensor();
    VAZInput* owner = sensor->GetInput();
    if (owner && owner != this)
        owner->DisconnectSensor();
    ConnectedSensor = sensor;
    sensor->SetInput(this);
    DetermineOverloadLevel();
    DistributeSIMultiplier();
    VAZInputSensorPairT pair(this, sensor);
    MessageToManager(VAZInputNotify::SensorChanged, &pair);
    return 0;
}

int VAZInput::DisconnectSensor() {
    if (ConnectedSensor == DummySensor.get() || !ConnectedSensor)
        return 0;
    ConnectedSensor->SetInput(nullptr);
    VAZInputSensorPairT pair(this, ConnectedSensor);
    ConnectedSensor = DummySensor.get();
    DetermineOverloadLevel();
    MessageToManager(VAZInputNotify::SensorChanged, &pair);
    DistributeSIMultiplier();
    return 0;
}

// ---------------------------------------------------------------------------
// Multiplier and levels

int VAZInput::SetSIMultiplier(double multiplier) {
    GainScale = 1.0 / std::pow(10.0, GainIndex);
    float c = static_cast<float>(kDefaultMultiplier);
    if (Device)
        Device->GetChMultiplier(Channel, GainIndex, c);
    c = static_cast<float>(c * multiplier);
    double sensitivity = ConnectedSensor ? ConnectedSensor->GetSensitivitySI() : 1.0;
    c = static_cast<float>(c / sensitivity);
    return VAZModule::SetSIMultiplier(c);
}

int VAZInput::DetermineOverloadLevel() {
    OverloadLevel = 10000.0;
    if (ConnectedSensor)
        OverloadLevel = ConnectedSensor->GetOverloadLevel() * 1000.0;
    double fullScale = kDefaultFullScale, range = kDefaultRangeMV, underload = kDefaultUnderload;
    double c = kDefaultMultiplier;
    if (Device) {
        double f = 0.0, r = 0.0, u = 0.0;
        if (Device->GetChDynamicRange(Channel, f, r, u) == 0 && std::isfinite(f) && f >= 1.0 &&
            std::isfinite(r) && std::isfinite(u)) {
            fullScale = f;
            range = r;
            underload = u;
        }
        float m = 0.0f;
        if (Device->GetChMultiplier(Channel, GainIndex, m) == 0 && std::isfinite(m) && m > 0.0f)
            c = m;
    }
    if (range < OverloadLevel)
        OverloadLevel = range;
    if (TransferMethod != 2)
        for (int i = 0; i < GainIndex; ++i)
            OverloadLevel *= 10.0;
    OverloadLevel /= c;
    if (TransferMethod != 2)
        OverloadCount = TruncatedCount(0.95 * std::min(OverloadLevel, fullScale));
    else
        OverloadCount = TruncatedCount(0.95 * fullScale);
    UnderloadCount = TruncatedCount(fullScale * underload);
    FullScaleCount = static_cast<unsigned int>(
        std::min(fullScale, static_cast<double>(std::numeric_limits<unsigned int>::max())));
    AmplitudeScale = 2147483648u / FullScaleCount;
    return 0;
}

int VAZInput::SetOverload(bool overload) {
    if (Overload != overload) {
        Overload = overload;
        MessageToManager(VAZInputNotify::OverloadChanged, this);
    }
    return 0;
}

int VAZInput::SetUnderload(bool underload) {
    if (Underload != underload) {
        Underload = underload;
        MessageToManager(VAZInputNotify::UnderloadChanged, this);
    }
    return 0;
}

unsigned int VAZInput::GetMaxAmplitude() const {
    if (static_cast<unsigned int>(Peak) < FullScaleCount)
        return static_cast<unsigned int>(Peak) * AmplitudeScale;
    return 2147483647u;
}

unsigned int VAZInput::GetMaxNormalizedAmplitude() const {
    if (TransferMethod == 2) {
        auto a = static_cast<unsigned int>(TruncatedCount(FrameProperties.PeakScaled));
        a = a < FullScaleCount ? a * AmplitudeScale : 2147483647u;
        if (a == 0 && FrameProperties.PeakRaw != 0.0f)
            a = 1;
        return a;
    }
    unsigned int a = GetMaxAmplitude();
    static const unsigned int divisors[] = {1, 10, 100, 1000};
    unsigned int d = GainIndex < 4 ? divisors[GainIndex] : 1;
    return d < a ? a / d : 1;
}

void VAZInput::SuperviseLevel() {
    const float frame = static_cast<float>(1.0 / FrameRate);
    if (GainPauseRemaining > 0.0f)
        GainPauseRemaining -= frame;
    bool over = Peak > OverloadCount;
    if (TransferMethod == 2)
        over = over || FrameProperties.PeakScaled > OverloadLevel;
    if (over) {
        SetOverload(true);
        OverloadHoldRemaining = OverloadHold;
        if (AutoRange && GainIndex > 0 && !(GainPauseRemaining > 0.0f)) {
            --GainIndex;
            ChangeGain();
            GainPauseRemaining = GainPause;
        }
    } else if (OverloadHoldRemaining > 0.0f) {
        OverloadHoldRemaining -= frame;
        if (!(OverloadHoldRemaining > 0.0f))
            SetOverload(false);
    }
    if (Peak < UnderloadCount) {
        UnderloadTime += frame;
        if (AutoRange && GainIndex < 2 && !(GainPauseRemaining > 0.0f)) {
            ++GainIndex;
            ChangeGain();
            GainPauseRemaining = GainPause;
        }
    } else {
        UnderloadTime = 0.0f;
    }
    SetUnderload(UnderloadTime > UnderloadHold);
}

// ---------------------------------------------------------------------------
// Gain

int VAZInput::SetGain(unsigned char gain) {
    if (gain > 4)
        return kBadArgument;
    if (!Device)
        return kNotSupported;
    if (gain == GainIndex && (gain == 4) == AutoRange)
        return 0;
    AutoRange = gain == 4;
    if (gain == 4)
        MessageToManager(Device->CanChangeGain() ? VAZInputNotify::AutoRangeOn
                                                 : VAZInputNotify::GainChanged,
                         this);
    GainIndex = gain;
    return ChangeGain();
}

int VAZInput::ChangeGain() {
    if (!Device)
        return kNotSupported;
    Device->SetGain(Channel, GainIndex, false);
    Device->GetGain(Channel, GainIndex);
    DistributeSIMultiplier();
    DetermineOverloadLevel();
    MessageToManager(VAZInputNotify::GainChanged, this);
    return 0;
}

// ---------------------------------------------------------------------------
// Device channel settings

double VAZInput::GetAATPCutOffFreqHz() const {
    return Device ? Device->GetAATPCutOffFreq() : 0.0;
}

int VAZInput::GetChf_HP(unsigned char type, float& f) const {
    return Device ? Device->GetChf_HP(Channel, type, f) : 0;
}

int VAZInput::GetChf_LP(unsigned char type, float& f) const {
    return Device ? Device->GetChf_LP(Channel, type, f) : 0;
}

float VAZInput::GetfHP() const {
    float f = -1.0f;
    if (Device)
        Device->GetChf_HP(Channel, CornerType, f);
    return f;
}

float VAZInput::GetfLP() const {
    float f = -1.0f;
    if (Device)
        Device->GetChf_LP(Channel, CornerType, f);
    return f;
}

int VAZInput::GetChf_HP_3db_Data(const float*& corners, unsigned int& count) const {
    return Device ? Device->GetChf_HP_3db_Data(Channel, corners, count) : 0;
}

int VAZInput::SetChf_HP_3db_Current(unsigned int index) {
    if (!Device)
        return kNotSupported;
    if (index == HP3dbCurrent)
        return 0;
    Device->SetChf_HP_3db_Current(Channel, index, false);
    Device->GetChf_HP_3db_Current(Channel, HP3dbCurrent);
    MessageToManager(VAZInputNotify::HighPassChanged, this);
    return 0;
}

unsigned int VAZInput::GetChf_HP_3db_Current() const {
    return HP3dbCurrent;
}

int VAZInput::SetIEPEActive(bool on) {
    auto* q7 = dynamic_cast<ZDQ7*>(Device);
    return q7 ? q7->SetIEPEActive(Channel, on) : kNotSupported;
}

bool VAZInput::GetIEPEActive() const {
    auto* q7 = dynamic_cast<ZDQ7*>(Device);
    return q7 ? q7->GetIEPEActive(Channel) : true;
}

int VAZInput::SetTEDSDetectionActive(bool on) {
    auto* q7 = dynamic_cast<ZDQ7*>(Device);
    return q7 ? q7->SetTEDSDetectionActive(Channel, on) : kNotSupported;
}

bool VAZInput::GetTEDSDetectionActive() const {
    auto* q7 = dynamic_cast<ZDQ7*>(Device);
    return q7 ? q7->GetTEDSDetectionActive(Channel) : false;
}

// ---------------------------------------------------------------------------
// State

bool VAZInput::IsActive() const {
    return GetOBConfiguration() != 0;
}
bool VAZInput::IsTriggerActive() const {
    return (GetOBConfiguration() & kTriggerBit) != 0;
}
bool VAZInput::IsAnalogActive() const {
    return (GetOBConfiguration() & kAnalogBits) != 0;
}
bool VAZInput::IsValid() {
    return Valid;
}
bool VAZInput::IsOverload() const {
    return Overload;
}
bool VAZInput::IsUnderload() const {
    return Underload;
}
bool VAZInput::IsDCCoupled() const {
    return DCCoupled;
}
bool VAZInput::IsACCoupled() const {
    return !DCCoupled;
}
bool VAZInput::IsAutoRanged() const {
    return AutoRange;
}
bool VAZInput::IsReady() const {
    return Ready;
}
bool VAZInput::IsSynced() const {
    return Synced;
}

// ---------------------------------------------------------------------------
// Start and stop of the device channel

int VAZInput::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    // Without a device there is nothing to start and nothing to deliver.
    if (!Device)
        return 0;
    if (requiredOutputs == 0)
        return 1;
    if (FloatTransfer)
        requiredOutputs |= VAZDataTypeBit(VAZ_DT_FLOAT);
    else
        requiredOutputs |= VAZDataTypeBit(VAZ_DT_INT16) | kTriggerBit;
    ExtensionPending = false;

    if (IsActive()) {
        unsigned char delivered = GetOBConfiguration();
        bool needsTrigger = (requiredOutputs & kTriggerBit) && !(delivered & kTriggerBit);
        bool needsAnalog = (requiredOutputs & kAnalogBits) && !(delivered & kAnalogBits);
        if (needsTrigger || needsAnalog) {
            ExtensionPending = true;
            return 2;
        }
        return 1;
    }

    Device->SetGain(Channel, GainIndex, false);
    Device->StartDAQ(Channel, SampleRate, ThreadMode);
    SampleCount = 0;
    Ready = false;
    Processed = false;
    OBNumValuesAvailable = 0;
    Synced = false;
    SyncInput = nullptr;

    if (!HaveManager()) {
        SetSyncInput(nullptr, false);
        return 1;
    }
    if (SyncMode == 2) {
        RequireSyncing();
        return 2;
    }
    if (SyncMode == 1) {
        UnicodeString name = DeviceInternalName();
        VAZInputDevicePairT pair(this, &name);
        if (MessageToManager(VAZInputNotify::ChooseSyncInput, &pair) < 0) {
            // Refused: the channel started above serves nobody.
            Device->StopDAQ(Channel);
            return 0;
        }
        return 2;
    }
    SetSyncInput(nullptr, false);
    return 2;
}

int VAZInput::PostConnectChildModule(VAZModule*) {
    UnicodeString name = DeviceInternalName();
    VAZInputDevicePairT pair(this, &name);
    MessageToManager(VAZInputNotify::Connection, &pair);
    if (!ExtensionPending) {
        // Forced changes, so that the manager sees the cleared states.
        Underload = true;
        SetUnderload(false);
        UnderloadTime = UnderloadHold;
        Overload = true;
        SetOverload(false);
    }
    return 0;
}

void VAZInput::StopWhenIdle(bool wasActive) {
    if (!wasActive || IsActive())
        return;
    if (Device)
        Device->StopDAQ(Channel);
    if (SyncMode == 2)
        UnregisterSyncing();
}

int VAZInput::DisconnectMe(VAZModule* child) {
    bool wasActive = IsActive();
    int r = VAZModule::DisconnectMe(child);
    if (r < 0)
        return r;
    StopWhenIdle(wasActive);
    if (!(IsTriggerActive() && IsAnalogActive())) {
        UnicodeString name = DeviceInternalName();
        VAZInputDevicePairT pair(this, &name);
        MessageToManager(VAZInputNotify::Connection, &pair);
    }
    return 0;
}

int VAZInput::DisconnectAllChildModules() {
    bool wasActive = IsActive();
    VAZModule::DisconnectAllChildModules();
    StopWhenIdle(wasActive);
    return 0;
}

// ---------------------------------------------------------------------------
// Acquisition

unsigned int VAZInput::GetFrameSize() const {
    double w = std::floor(SampleRate / FrameRate + 0.2);
    if (!(w >= 1.0))
        return 1;
    return static_cast<unsigned int>(std::min(w, static_cast<double>(OBSize ? OBSize : 1)));
}

int VAZInput::AcquireData(std::int64_t& clock) {
    if (!IsActive() || !Device)
        return kNotRunning;
    const unsigned int w = GetFrameSize();
    const unsigned int a = std::min(OBNumValuesAvailable, w);
    unsigned int n = w - a;
    int r = 0;

    auto* f32 = Buffer<float>(*this, VAZ_DT_FLOAT);
    auto* i16 = Buffer<std::int16_t>(*this, VAZ_DT_INT16);
    auto* trig = Buffer<std::int16_t>(*this, VAZ_DT_DIGITAL);
    if (FloatTransfer) {
        float* dst = f32 ? f32 + a : nullptr;
        if (!Synced && !SyncInput) {
            if (SyncMode != 2)
                return 0;
            r = Device->GetData(Channel, dst, n, FrameProperties);
            if (r < 0)
                return r;
            if (r == 0 && n == 0)
                return 0;
            Synced = true;
            TryToSync();
        } else if (!Synced) {
            r = Device->GetData(Channel, dst, n, FrameProperties, SyncInput->Device,
                                SyncInput->Channel);
            if (r < 0)
                return r;
            if (r == 0 && n == 0)
                return 0;
            Synced = true;
            if (SyncMode == 2)
                TryToSync();
        } else {
            r = Device->GetData(Channel, dst, n, FrameProperties);
            if (r == 0 && SyncMode == 2)
                TryToSync();
        }
        if (r >= 0 && n > 0 && IsTriggerActive()) {
            unsigned int m = n;
            r = Device->GetData(Channel, reinterpret_cast<short*>(trig + a), m);
            if (r >= 0 && m != n)
                r = kCountMismatch;
        }
    } else {
        r = Device->GetData(Channel, reinterpret_cast<short*>(i16 ? i16 + a : nullptr), n);
    }
    if (r < 0)
        return r;
    n = std::min(n, w - a);

    if (!Synced) {
        // The start position counts samples, the clock steps of 100 us.
        std::int64_t step = static_cast<std::int64_t>(std::floor(10000.0 / FrameRate + 0.2));
        if (clock >= StartPosition / static_cast<std::int64_t>(w) * step)
            Synced = true;
    }

    if (SkipCount != 0) {
        SkipCount -= static_cast<std::int32_t>(n);
        if (SkipCount >= 0)
            return 0;
        unsigned int k = static_cast<unsigned int>(-static_cast<std::int64_t>(SkipCount));
        unsigned int from = a + n - k;
        if (FloatTransfer) {
            if (f32)
                std::memmove(f32 + a, f32 + from, k * sizeof(float));
            if (trig && IsTriggerActive())
                std::memmove(trig + a, trig + from, k * sizeof(std::int16_t));
        } else if (i16) {
            std::memmove(i16 + a, i16 + from, k * sizeof(std::int16_t));
        }
        n = k;
        SkipCount = 0;
    }

    SampleCount += n;
    OBNumValuesAvailable = a + n;
    Ready = a + n == w;
    return 0;
}

int VAZInput::Synchronize() {
    VAZSyncModuleT::Synchronize();
    if (Processed) {
        if (Device)
            Device->SyncAllChannels(Channel);
        OBNumValuesAvailable = 0;
        Ready = false;
        Processed = false;
    }
    return 0;
}

int VAZInput::SignalProcessing() {
    if (!PublishFrame())
        return 0;
    TriggerConnectedModules();
    Processed = true;
    return 0;
}

void VAZInput::ProcessPass(const std::vector<VAZInput*>& inputs) {
    // Every input publishes first, as its own processing would, then the
    // chains run input after input: the filters below may work on the later
    // inputs' values ahead, side by side.
    std::vector<VAZModule*> published;
    for (VAZInput* input : inputs)
        if (input->IsActive() && input->IsReady() && input->PublishFrame())
            published.push_back(input);
    RunPass(published, [](VAZModule* root) { static_cast<VAZInput*>(root)->Processed = true; });
}

bool VAZInput::PublishFrame() {
    bool v = Device ? Device->IsChannelValid(Channel) : true;
    if (v != Valid) {
        Valid = v;
        MessageToManager(VAZInputNotify::ValidityChanged, this);
    }
    if (!Synced)
        return false;

    const unsigned int a = OBNumValuesAvailable;
    auto* f32 = Buffer<float>(*this, VAZ_DT_FLOAT);
    if (!FloatTransfer) {
        auto* i16 = Buffer<std::int16_t>(*this, VAZ_DT_INT16);
        int hi = 0, lo = 0;
        if (i16 && a > 0) {
            auto mm = std::minmax_element(i16, i16 + a);
            lo = *mm.first;
            hi = *mm.second;
        }
        Peak = std::max(std::abs(hi), std::abs(lo));
    } else if (!f32) {
        Peak = 0;
    } else if (TransferMethod == 2) {
        Peak = TruncatedCount(FrameProperties.PeakRaw);
    } else {
        float hi = 0.0f, lo = 0.0f;
        if (a > 0) {
            auto mm = std::minmax_element(f32, f32 + a);
            lo = *mm.first;
            hi = *mm.second;
        }
        Peak = TruncatedCount(std::max(std::fabs(hi), std::fabs(lo)));
    }

    SuperviseLevel();

    if (!FloatTransfer)
        CopyFromOutBuffer(VAZ_DT_INT16);
    else if (f32)
        CopyFromOutBuffer(VAZ_DT_FLOAT);
    return true;
}

int VAZInput::CopyFromOutBuffer(unsigned char nativeType) {
    const unsigned int a = OBNumValuesAvailable;
    const double g = GainScale;
    if (FloatTransfer) {
        if (TransferMethod != 2) {
            if (nativeType == VAZ_DT_FLOAT) {
                if (auto* p = Buffer<float>(*this, VAZ_DT_FLOAT)) {
                    const float gf = static_cast<float>(g);
                    for (unsigned int i = 0; i < a; ++i)
                        p[i] *= gf;
                }
            } else if (nativeType == VAZ_DT_DOUBLE) {
                if (auto* p = Buffer<double>(*this, VAZ_DT_DOUBLE))
                    for (unsigned int i = 0; i < a; ++i)
                        p[i] *= g;
            }
        }
        VAZModule::CopyFromOutBuffer(nativeType);
        return 0;
    }

    auto* i16 = Buffer<std::int16_t>(*this, VAZ_DT_INT16);
    auto* trig = Buffer<std::int16_t>(*this, VAZ_DT_DIGITAL);
    if (i16) {
        if (trig && IsTriggerActive())
            for (unsigned int i = 0; i < a; ++i)
                trig[i] = static_cast<std::int16_t>(i16[i] & 1);
        for (unsigned int i = 0; i < a; ++i)
            i16[i] = static_cast<std::int16_t>(i16[i] & ~1);
    }
    VAZModule::CopyFromOutBuffer(nativeType);
    const float gf = static_cast<float>(g);
    if (auto* p = Buffer<float>(*this, VAZ_DT_FLOAT))
        for (unsigned int i = 0; i < a; ++i)
            p[i] *= gf;
    if (auto* p = Buffer<double>(*this, VAZ_DT_DOUBLE))
        for (unsigned int i = 0; i < a; ++i)
            p[i] *= g;
    if (auto* p = Buffer<std::complex<float>>(*this, VAZ_DT_COMPLEX_FLOAT))
        for (unsigned int i = 0; i < a; ++i)
            p[i] *= gf;
    if (auto* p = Buffer<std::complex<double>>(*this, VAZ_DT_COMPLEX_DOUBLE))
        for (unsigned int i = 0; i < a; ++i)
            p[i] *= g;
    if (a > 0) {
        if (auto* p = Buffer<double>(*this, VAZ_DT_FRAME_DOUBLE))
            p[0] *= g;
        if (auto* p = Buffer<std::complex<double>>(*this, VAZ_DT_FRAME_COMPLEX))
            p[0] *= g;
    }
    return 0;
}

int VAZInput::GetHVKBuffer(ScatterBufferT<char>& blocks) {
    if (FloatTransfer) {
        if (!Device) {
            blocks.Clear();
            return 0;
        }
        return Device->GetHVKBuffer(Channel, blocks);
    }
    blocks.Clear();
    unsigned int n = 0;
    auto* i16 = static_cast<std::int16_t*>(GetOutBuffer(VAZ_DT_INT16, n));
    if (!i16 || n == 0)
        return 0;
    auto* trig = Buffer<std::int16_t>(*this, VAZ_DT_DIGITAL);
    if (!trig)
        return 0;
    // Restore the device's raw format: the trigger line back in bit 0.
    for (unsigned int i = 0; i < n; ++i)
        i16[i] = static_cast<std::int16_t>(i16[i] | trig[i]);
    blocks.Add(reinterpret_cast<char*>(i16), static_cast<int>(2 * n));
    return 0;
}

// ---------------------------------------------------------------------------
// Synchronisation

int VAZInput::SetSyncInput(VAZInput* other, bool sameClock) {
    if (Synced)
        return 0;
    SyncInput = other;
    if (!other) {
        StartPosition = 0;
        AppliedOffset = 0;
        SkipCount = 0;
        Synced = true;
        return 0;
    }
    bool thisQ7 = dynamic_cast<ZDQ7*>(Device) != nullptr;
    bool otherQ7 = dynamic_cast<ZDQ7*>(other->Device) != nullptr;
    if (thisQ7 != otherQ7)
        return kNotRunning;
    if (thisQ7) {
        // The device aligns the channels itself in the cross-device read.
        StartPosition = 0;
        AppliedOffset = 0;
        SkipCount = 0;
        Synced = false;
        return 0;
    }
    if (!Device || !other->Device)
        return kCannotSync;
    const std::int64_t w = GetFrameSize();

    if (Device == other->Device) {
        Device->SyncChannel(Channel, other->Channel);
        SkipCount = other->SkipCount;
        AppliedOffset = other->AppliedOffset;
        StartPosition = other->StartPosition;
        Synced = other->Synced;
        unsigned int held = other->OBNumValuesAvailable;
        OBNumValuesAvailable = 0;
        if (held == 0)
            return 0;
        // Drop the rest of the partner's current frame, so that both start the
        // next frame on the same sample.
        SkipCount += static_cast<std::int32_t>(w - static_cast<std::int64_t>(held));
        std::int64_t v = SkipCount + other->SampleCount;
        StartPosition += v;
        AppliedOffset += v;
        Synced = false;
        return 0;
    }

    auto* mine = dynamic_cast<ZDR5Base*>(Device);
    auto* theirs = dynamic_cast<ZDR5Base*>(other->Device);
    if (!mine || !theirs)
        return kCannotSync;
    // Frame numbers wrap; their differences are small signed values.
    std::int64_t f = static_cast<std::int32_t>(mine->GetStartFrame() - theirs->GetStartFrame());
    if (!sameClock) {
        unsigned int a0 = 0, b = 0, x = 0;
        mine->GetCurrentFrameNumber(a0);
        theirs->GetCurrentFrameNumber(b);
        x = a0;
        for (int i = 0; i < 100; ++i) {
            mine->GetCurrentFrameNumber(x);
            if (x != a0)
                break;
        }
        std::int64_t sum = 0, count = 0;
        for (int i = 0; i < 100; ++i) {
            unsigned int a = 0;
            mine->GetCurrentFrameNumber(a);
            theirs->GetCurrentFrameNumber(b);
            if (a != x)
                break;
            sum += static_cast<std::int32_t>(b - a);
            ++count;
        }
        if (count == 0) {
            unsigned int a = 0;
            mine->GetCurrentFrameNumber(a);
            theirs->GetCurrentFrameNumber(b);
            sum += static_cast<std::int32_t>(b - a);
            count = 1;
        }
        f += static_cast<std::int64_t>(
            std::floor(static_cast<double>(sum) / static_cast<double>(count) + 0.5));
    }
    std::int64_t c = static_cast<std::int64_t>(SampleRate * 0.001 + 0.2) * f;
    StartPosition = other->StartPosition + c - other->AppliedOffset;
    std::int64_t r = StartPosition % w;
    std::int64_t pad = r == 0 ? 0 : w - r;
    SkipCount = static_cast<std::int32_t>(pad);
    AppliedOffset = pad;
    StartPosition += pad;
    Synced = false;
    return 0;
}

bool VAZInput::HasSyncInfo() {
    return IsActive() && IsSynced();
}

int VAZInput::UpdateSyncTo(SyncModuleT* other) {
    if (!other)
        return SetSyncInput(nullptr, false);
    auto* input = dynamic_cast<VAZInput*>(other);
    if (!input)
        return kBadArgument;
    return SetSyncInput(input, false);
}

bool VAZInput::HasCompatibleParameters(SyncModuleT* other) {
    auto* input = dynamic_cast<VAZInput*>(other);
    return input && dynamic_cast<ZDQ7*>(Device) && dynamic_cast<ZDQ7*>(input->Device);
}
