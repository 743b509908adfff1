#include "VAZExpDetectors.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kBadArgument = -100;
constexpr unsigned char kStreamTypes = 0x3F;

bool FrameWise(const VAZModule& module) {
    return (module.GetOBConfiguration() & kStreamTypes) != 0;
}

bool ValidTime(double seconds) {
    return seconds > 0.0 && seconds <= 10000.0;
}

void Setup(VAZModule& module, unsigned int type, VAZDataTypeT output) {
    module.SetType(type);
    module.SetNativeInput(VAZ_DT_DOUBLE);
    module.SetNativeOutput(output);
    module.SetRBUsage(RB_NONE);
}

int AddDouble(unsigned char& requiredOutputs) {
    if (requiredOutputs & kStreamTypes)
        requiredOutputs |= VAZDataTypeBit(VAZ_DT_DOUBLE);
    return 1;
}

// exp(-1 / (fs tau)): what is left of a value after one sample.
double Retention(double rate, double seconds) {
    return std::exp(-1.0 / (rate * seconds));
}

// The parent's values of the frame; n is 0 when there are none to read.
const double* FrameInput(VAZModule& module, unsigned int& n) {
    n = module.GetParentsOBNumValuesAvailable();
    const auto* in = static_cast<const double*>(module.GetParentsOutBuffer(VAZ_DT_DOUBLE));
    if (in == nullptr)
        n = 0;
    return in;
}

// Delivers a frame: the count of values written and the conversions in
// frame-wise mode, the single value otherwise; then the children run.
void Deliver(VAZModule& module, bool frameWise, unsigned int written, double single) {
    if (frameWise) {
        module.SetOBNumValuesAvailable(written);
        module.CopyFromOutBuffer(VAZ_DT_DOUBLE);
    } else if (auto* out = static_cast<double*>(module.GetOutBuffer(VAZ_DT_FRAME_DOUBLE))) {
        out[0] = single;
    }
    module.TriggerConnectedModules();
}

// The peak follower of a frame: decays by c per sample and takes every larger
// magnitude at once. Frame-wise it writes the held peak per sample; it
// returns the largest held peak of the frame.
double FollowPeaks(double& y, double c, const double* in, unsigned int n, double* out) {
    double largest = 0.0;
    for (unsigned int k = 0; k < n; ++k) {
        y *= c;
        const double magnitude = std::fabs(in[k]);
        if (y < magnitude)
            y = magnitude;
        if (out != nullptr)
            out[k] = y;
        largest = std::max(largest, y);
    }
    return largest;
}

// The double buffer for frame-wise values, null when it cannot take n.
double* FrameWiseOut(VAZModule& module, unsigned int n) {
    auto* out = static_cast<double*>(module.GetOutBuffer(VAZ_DT_DOUBLE));
    return n <= module.GetOBSize() ? out : nullptr;
}

template <class T>
T* FindExact(VAZModule* parent, unsigned int type, double decayTime, const double* inrushTime) {
    std::vector<VAZModule*> children;
    parent->GetConnectedModules(type, children);
    for (VAZModule* child : children) {
        auto* candidate = dynamic_cast<T*>(child);
        if (candidate == nullptr || candidate->GetDecayTime() != decayTime)
            continue;
        if constexpr (requires { candidate->GetInrushTime(); }) {
            if (inrushTime != nullptr && candidate->GetInrushTime() != *inrushTime)
                continue;
        }
        return candidate;
    }
    return nullptr;
}

template <class T> T* CreateUnder(VAZModule* parent) {
    auto* created = new T();
    if (parent->ConnectChildModule(created, VAZDataTypeBit(VAZ_DT_DOUBLE)) != 0) {
        delete created;
        return nullptr;
    }
    return created;
}

template <class T>
int AutoConnectDecay(T*& module, VAZModule* parent, unsigned int type, double decayTime) {
    module = nullptr;
    if (parent == nullptr)
        return kBadArgument;
    if ((module = FindExact<T>(parent, type, decayTime, nullptr)) != nullptr)
        return 0;
    if ((module = CreateUnder<T>(parent)) == nullptr)
        return kBadArgument;
    module->SetDecayTime(decayTime);
    return 1;
}

} // namespace

// ---------------------------------------------------------------------------
// TVRTRMSExp

TVRTRMSExp::TVRTRMSExp() {
    Setup(*this, VAZModuleType::TVRTRMSExp, VAZ_DT_FRAME_DOUBLE);
    ReconfigureFilter();
}

TVRTRMSExp::~TVRTRMSExp() = default;

int TVRTRMSExp::SetSampleRate(double rate) {
    const int result = VAZModule::SetSampleRate(rate);
    if (result != 0)
        return result;
    return ReconfigureFilter();
}

int TVRTRMSExp::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return AddDouble(requiredOutputs);
}

int TVRTRMSExp::SetDecayTime(double seconds) {
    if (!ValidTime(seconds))
        return kBadArgument;
    if (seconds == DecayTime)
        return 0;
    DecayTime = seconds;
    return ReconfigureFilter();
}

double TVRTRMSExp::GetDecayTime() const {
    return DecayTime;
}

int TVRTRMSExp::ReconfigureFilter() {
    Alpha = 1.0 - Retention(SampleRate, DecayTime);
    return 0;
}

int TVRTRMSExp::SignalProcessing() {
    unsigned int n = 0;
    const double* in = FrameInput(*this, n);
    if (n == 0)
        return 0;
    const bool frameWise = FrameWise(*this);
    double* out = frameWise ? FrameWiseOut(*this, n) : nullptr;
    for (unsigned int k = 0; k < n; ++k) {
        y += Alpha * (in[k] * in[k] - y);
        if (out != nullptr)
            out[k] = std::sqrt(y);
    }
    Deliver(*this, frameWise, out != nullptr ? n : 0, std::sqrt(y));
    return 0;
}

// ---------------------------------------------------------------------------
// VAZPeakExp

VAZPeakExp::VAZPeakExp() {
    Setup(*this, VAZModuleType::VAZPeakExp, VAZ_DT_FRAME_DOUBLE);
    ReconfigureFilter();
}

VAZPeakExp::~VAZPeakExp() = default;

int VAZPeakExp::SetSampleRate(double rate) {
    const int result = VAZModule::SetSampleRate(rate);
    if (result != 0)
        return result;
    return ReconfigureFilter();
}

int VAZPeakExp::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return AddDouble(requiredOutputs);
}

int VAZPeakExp::SetDecayTime(double seconds) {
    if (!ValidTime(seconds))
        return kBadArgument;
    if (seconds == DecayTime)
        return 0;
    DecayTime = seconds;
    return ReconfigureFilter();
}

double VAZPeakExp::GetDecayTime() const {
    return DecayTime;
}

int VAZPeakExp::ReconfigureFilter() {
    DecayFactor = Retention(SampleRate, DecayTime);
    return 0;
}

int VAZPeakExp::SignalProcessing() {
    unsigned int n = 0;
    const double* in = FrameInput(*this, n);
    if (n == 0)
        return 0;
    const bool frameWise = FrameWise(*this);
    double* out = frameWise ? FrameWiseOut(*this, n) : nullptr;
    const double largest = FollowPeaks(y, DecayFactor, in, n, out);
    Deliver(*this, frameWise, out != nullptr ? n : 0, largest);
    return 0;
}

// ---------------------------------------------------------------------------
// VAZPeakRect

VAZPeakRect::VAZPeakRect() {
    Setup(*this, VAZModuleType::VAZPeakRect, VAZ_DT_DOUBLE);
    ReconfigureFilter();
}

VAZPeakRect::~VAZPeakRect() = default;

int VAZPeakRect::SetSampleRate(double rate) {
    const int result = VAZModule::SetSampleRate(rate);
    if (result != 0)
        return result;
    return ReconfigureFilter();
}

int VAZPeakRect::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return AddDouble(requiredOutputs);
}

int VAZPeakRect::SetDecayTime(double seconds) {
    if (!ValidTime(seconds))
        return kBadArgument;
    if (seconds == DecayTime)
        return 0;
    DecayTime = seconds;
    return ReconfigureFilter();
}

double VAZPeakRect::GetDecayTime() const {
    return DecayTime;
}

int VAZPeakRect::SetInrushTime(double seconds) {
    if (!ValidTime(seconds))
        return kBadArgument;
    if (seconds == InrushTime)
        return 0;
    InrushTime = seconds;
    return ReconfigureFilter();
}

double VAZPeakRect::GetInrushTime() const {
    return InrushTime;
}

int VAZPeakRect::ReconfigureFilter() {
    DecayFactor = Retention(SampleRate, DecayTime);
    // Kept for the users' settings; the envelope rises at once.
    InrushWeight = SampleRate * InrushTime > 0.0 ? 1.0 - Retention(SampleRate, InrushTime) : 1.0;
    return 0;
}

int VAZPeakRect::SignalProcessing() {
    unsigned int n = 0;
    const double* in = FrameInput(*this, n);
    if (n == 0)
        return 0;
    const bool frameWise = FrameWise(*this);
    double* out = frameWise ? FrameWiseOut(*this, n) : nullptr;
    const double largest = FollowPeaks(y, DecayFactor, in, n, out);
    Deliver(*this, frameWise, out != nullptr ? n : 0, largest);
    return 0;
}

// ---------------------------------------------------------------------------
// Factories

int VAZAutoConnect(TVRTRMSExp*& module, VAZModule* parent, double decayTime) {
    return AutoConnectDecay(module, parent, VAZModuleType::TVRTRMSExp, decayTime);
}

int VAZAutoConnect(VAZPeakExp*& module, VAZModule* parent, double decayTime) {
    return AutoConnectDecay(module, parent, VAZModuleType::VAZPeakExp, decayTime);
}

int VAZAutoConnect(VAZPeakRect*& module, VAZModule* parent, double inrushTime, double decayTime) {
    module = nullptr;
    if (parent == nullptr)
        return kBadArgument;
    module = FindExact<VAZPeakRect>(parent, VAZModuleType::VAZPeakRect, decayTime, &inrushTime);
    if (module != nullptr)
        return 0;
    if ((module = CreateUnder<VAZPeakRect>(parent)) == nullptr)
        return kBadArgument;
    module->SetDecayTime(decayTime);
    module->SetInrushTime(inrushTime);
    return 1;
}
