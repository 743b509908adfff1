#include "VAZIvDetectors.h"

#include "Dsp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr int kBadArgument = -100;
constexpr unsigned char kStreamTypes = 0x3F;

bool FrameWise(const VAZModule& module) {
    return (module.GetOBConfiguration() & kStreamTypes) != 0;
}

int AddFrameWiseType(unsigned char& requiredOutputs, VAZDataTypeT type) {
    if (requiredOutputs & kStreamTypes)
        requiredOutputs |= VAZDataTypeBit(type);
    return 1;
}

void Setup(VAZModule& module, unsigned int type, VAZDataTypeT input) {
    module.SetType(type);
    module.SetNativeInput(input);
    module.SetNativeOutput(VAZ_DT_FRAME_DOUBLE);
    module.SetRBUsage(RB_NONE);
}

int Len(unsigned int n) {
    return static_cast<int>(n);
}

// The parent's values of the native input type; n is 0 when there are none.
template <class T> const T* FrameInput(VAZModule& module, VAZDataTypeT type, unsigned int& n) {
    n = module.GetParentsOBNumValuesAvailable();
    const auto* in = static_cast<const T*>(module.GetParentsOutBuffer(type));
    if (in == nullptr)
        n = 0;
    return in;
}

// The module's own buffer of a frame-wise type when it can take n values.
template <class T> T* FrameWiseOut(VAZModule& module, VAZDataTypeT type, unsigned int n) {
    return n <= module.GetOBSize() ? static_cast<T*>(module.GetOutBuffer(type)) : nullptr;
}

// Ends a frame: in frame-wise mode the count of values written and the
// conversions from the frame-wise type, else the single value; then the
// children run.
void Deliver(VAZModule& module, bool frameWise, VAZDataTypeT type, unsigned int written,
             double single) {
    if (frameWise) {
        module.SetOBNumValuesAvailable(written);
        module.CopyFromOutBuffer(static_cast<unsigned char>(type));
    } else if (auto* out = static_cast<double*>(module.GetOutBuffer(VAZ_DT_FRAME_DOUBLE))) {
        out[0] = single;
    }
    module.TriggerConnectedModules();
}

// Updates the running maximum (Max) or minimum E with a frame and, when out
// is not null, writes the running value after each sample. The samples are
// touched one by one only up to the frame's extreme.
template <bool Max> void RunningExtreme(float& E, const float* x, unsigned int n, float* out) {
    int j = 0;
    const float extreme = Max ? dspsMaxIdx(x, Len(n), j) : dspsMinIdx(x, Len(n), j);
    const bool newExtreme = Max ? extreme > E : extreme < E;
    if (out == nullptr) {
        if (newExtreme)
            E = extreme;
        return;
    }
    if (!newExtreme) {
        dspsSet(E, out, Len(n));
        return;
    }
    const auto ju = static_cast<unsigned int>(j);
    for (unsigned int k = 0; k <= ju; ++k) {
        E = Max ? std::max(E, x[k]) : std::min(E, x[k]);
        out[k] = E;
    }
    dspsSet(extreme, out + ju + 1, Len(n - ju - 1));
    E = extreme;
}

template <class T> int AutoConnectNew(T*& module, VAZModule* parent) {
    module = nullptr;
    if (parent == nullptr)
        return kBadArgument;
    auto* created = new T();
    if (parent->ConnectChildModule(created, VAZDataTypeBit(created->GetNativeInput())) != 0) {
        delete created;
        return kBadArgument;
    }
    module = created;
    return 1;
}

} // namespace

// ---------------------------------------------------------------------------
// VAZIvTRMS

VAZIvTRMS::VAZIvTRMS() {
    Setup(*this, VAZModuleType::VAZIvTRMS, VAZ_DT_DOUBLE);
}

VAZIvTRMS::~VAZIvTRMS() = default;

int VAZIvTRMS::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return AddFrameWiseType(requiredOutputs, VAZ_DT_DOUBLE);
}

int VAZIvTRMS::SignalProcessing() {
    unsigned int n = 0;
    const double* x = FrameInput<double>(*this, VAZ_DT_DOUBLE, n);
    if (n == 0)
        return 0;
    const bool frameWise = FrameWise(*this);
    double* out = frameWise ? FrameWiseOut<double>(*this, VAZ_DT_DOUBLE, n) : nullptr;
    if (out != nullptr) {
        dspdSqr(x, out, Len(n));
        for (unsigned int k = 0; k < n; ++k) {
            S += out[k];
            N += 1.0;
            out[k] = std::sqrt(S / N);
        }
    } else {
        double squares = 0.0;
        for (unsigned int k = 0; k < n; ++k)
            squares += x[k] * x[k];
        S += squares;
        N += n;
    }
    Deliver(*this, frameWise, VAZ_DT_DOUBLE, out != nullptr ? n : 0, std::sqrt(S / N));
    return 0;
}

// ---------------------------------------------------------------------------
// VAZIvMean

VAZIvMean::VAZIvMean() {
    Setup(*this, VAZModuleType::VAZIvMean, VAZ_DT_FLOAT);
}

VAZIvMean::~VAZIvMean() = default;

int VAZIvMean::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return AddFrameWiseType(requiredOutputs, VAZ_DT_FLOAT);
}

int VAZIvMean::SignalProcessing() {
    unsigned int n = 0;
    const float* x = FrameInput<float>(*this, VAZ_DT_FLOAT, n);
    if (n == 0)
        return 0;
    const bool frameWise = FrameWise(*this);
    float* out = frameWise ? FrameWiseOut<float>(*this, VAZ_DT_FLOAT, n) : nullptr;
    if (out != nullptr) {
        for (unsigned int k = 0; k < n; ++k) {
            S += x[k];
            N += 1.0;
            out[k] = static_cast<float>(S / N);
        }
    } else {
        S += dspsSum(x, Len(n));
        N += n;
    }
    Deliver(*this, frameWise, VAZ_DT_FLOAT, out != nullptr ? n : 0, S / N);
    return 0;
}

// ---------------------------------------------------------------------------
// VAZIvVDV

VAZIvVDV::VAZIvVDV() {
    Setup(*this, VAZModuleType::VAZIvVDV, VAZ_DT_DOUBLE);
}

VAZIvVDV::~VAZIvVDV() = default;

int VAZIvVDV::PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) {
    std::erase(StreamChildren, child);
    if (requiredOutputs & kStreamTypes)
        StreamChildren.push_back(child);
    if (requiredOutputs != 0)
        requiredOutputs |= VAZDataTypeBit(VAZ_DT_DOUBLE);
    return 1;
}

bool VAZIvVDV::FrameWiseRequested() const {
    for (const ModuleInfo& info : ConnectedModules)
        if (std::find(StreamChildren.begin(), StreamChildren.end(), info.module) !=
            StreamChildren.end())
            return true;
    return false;
}

int VAZIvVDV::SetSIMultiplier(double multiplier) {
    // (sum a^4 dt)^(1/4) = (sum a^4)^(1/4) dt^(1/4): the values hold the first
    // factor, the multiplier the second.
    return VAZModule::SetSIMultiplier(multiplier * std::sqrt(std::sqrt(1.0 / SampleRate)));
}

int VAZIvVDV::SignalProcessing() {
    unsigned int n = 0;
    const double* x = FrameInput<double>(*this, VAZ_DT_DOUBLE, n);
    if (n == 0)
        return 0;
    const bool frameWise = FrameWiseRequested();
    double* work = FrameWiseOut<double>(*this, VAZ_DT_DOUBLE, n);
    if (work == nullptr) {
        // No working space: the sum only.
        for (unsigned int k = 0; k < n; ++k)
            S += (x[k] * x[k]) * (x[k] * x[k]);
        Deliver(*this, frameWise, VAZ_DT_DOUBLE, 0, std::sqrt(std::sqrt(S)));
        return 0;
    }
    dspdSqr(x, work, Len(n));
    dspdSqr(work, work, Len(n));
    if (frameWise) {
        for (unsigned int k = 0; k < n; ++k) {
            S += work[k];
            work[k] = std::sqrt(std::sqrt(S));
        }
    } else {
        S += dspdSum(work, Len(n));
    }
    Deliver(*this, frameWise, VAZ_DT_DOUBLE, n, std::sqrt(std::sqrt(S)));
    return 0;
}

// ---------------------------------------------------------------------------
// Extreme values

VAZIvPeakPos::VAZIvPeakPos() : M(-FLT_MAX) {
    Setup(*this, VAZModuleType::VAZIvPeakPos, VAZ_DT_FLOAT);
}

VAZIvPeakPos::~VAZIvPeakPos() = default;

int VAZIvPeakPos::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return AddFrameWiseType(requiredOutputs, VAZ_DT_FLOAT);
}

int VAZIvPeakPos::SignalProcessing() {
    unsigned int n = 0;
    const float* x = FrameInput<float>(*this, VAZ_DT_FLOAT, n);
    if (n == 0)
        return 0;
    const bool frameWise = FrameWise(*this);
    float* out = frameWise ? FrameWiseOut<float>(*this, VAZ_DT_FLOAT, n) : nullptr;
    RunningExtreme<true>(M, x, n, out);
    Deliver(*this, frameWise, VAZ_DT_FLOAT, out != nullptr ? n : 0, M);
    return 0;
}

VAZIvPeakNeg::VAZIvPeakNeg() : m(FLT_MAX) {
    Setup(*this, VAZModuleType::VAZIvPeakNeg, VAZ_DT_FLOAT);
}

VAZIvPeakNeg::~VAZIvPeakNeg() = default;

int VAZIvPeakNeg::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return AddFrameWiseType(requiredOutputs, VAZ_DT_FLOAT);
}

int VAZIvPeakNeg::SignalProcessing() {
    unsigned int n = 0;
    const float* x = FrameInput<float>(*this, VAZ_DT_FLOAT, n);
    if (n == 0)
        return 0;
    const bool frameWise = FrameWise(*this);
    float* out = frameWise ? FrameWiseOut<float>(*this, VAZ_DT_FLOAT, n) : nullptr;
    RunningExtreme<false>(m, x, n, out);
    Deliver(*this, frameWise, VAZ_DT_FLOAT, out != nullptr ? n : 0, m);
    return 0;
}

VAZIvPeakAbs::VAZIvPeakAbs() {
    Setup(*this, VAZModuleType::VAZIvPeakAbs, VAZ_DT_FLOAT);
}

VAZIvPeakAbs::~VAZIvPeakAbs() = default;

int VAZIvPeakAbs::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return AddFrameWiseType(requiredOutputs, VAZ_DT_FLOAT);
}

int VAZIvPeakAbs::SignalProcessing() {
    unsigned int n = 0;
    const float* x = FrameInput<float>(*this, VAZ_DT_FLOAT, n);
    if (n == 0)
        return 0;
    const bool frameWise = FrameWise(*this);
    float* out = frameWise ? FrameWiseOut<float>(*this, VAZ_DT_FLOAT, n) : nullptr;
    if (Magnitudes.size() < n)
        Magnitudes.resize(n);
    dspsAbs(x, Magnitudes.data(), Len(n));
    RunningExtreme<true>(M, Magnitudes.data(), n, out);
    Deliver(*this, frameWise, VAZ_DT_FLOAT, out != nullptr ? n : 0, M);
    return 0;
}

VAZIvPeakToPeak::VAZIvPeakToPeak() : m(FLT_MAX), M(-FLT_MAX) {
    Setup(*this, VAZModuleType::VAZIvPeakToPeak, VAZ_DT_FLOAT);
}

VAZIvPeakToPeak::~VAZIvPeakToPeak() = default;

int VAZIvPeakToPeak::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return AddFrameWiseType(requiredOutputs, VAZ_DT_FLOAT);
}

int VAZIvPeakToPeak::SignalProcessing() {
    unsigned int n = 0;
    const float* x = FrameInput<float>(*this, VAZ_DT_FLOAT, n);
    if (n == 0)
        return 0;
    const bool frameWise = FrameWise(*this);
    float* out = frameWise ? FrameWiseOut<float>(*this, VAZ_DT_FLOAT, n) : nullptr;
    if (out != nullptr) {
        if (Maxima.size() < n) {
            Maxima.resize(n);
            Minima.resize(n);
        }
        RunningExtreme<true>(M, x, n, Maxima.data());
        RunningExtreme<false>(m, x, n, Minima.data());
        dspsSub(Maxima.data(), Minima.data(), out, Len(n));
    } else {
        RunningExtreme<true>(M, x, n, nullptr);
        RunningExtreme<false>(m, x, n, nullptr);
    }
    // A float difference, as the frame-wise values are.
    Deliver(*this, frameWise, VAZ_DT_FLOAT, out != nullptr ? n : 0, M - m);
    return 0;
}

// ---------------------------------------------------------------------------
// Factories

int VAZAutoConnect(VAZIvTRMS*& module, VAZModule* parent) {
    return AutoConnectNew(module, parent);
}

int VAZAutoConnect(VAZIvMean*& module, VAZModule* parent) {
    return AutoConnectNew(module, parent);
}

int VAZAutoConnect(VAZIvVDV*& module, VAZModule* parent) {
    return AutoConnectNew(module, parent);
}

int VAZAutoConnect(VAZIvPeakPos*& module, VAZModule* parent) {
    return AutoConnectNew(module, parent);
}

int VAZAutoConnect(VAZIvPeakNeg*& module, VAZModule* parent) {
    return AutoConnectNew(module, parent);
}

int VAZAutoConnect(VAZIvPeakAbs*& module, VAZModule* parent) {
    return AutoConnectNew(module, parent);
}

int VAZAutoConnect(VAZIvPeakToPeak*& module, VAZModule* parent) {
    return AutoConnectNew(module, parent);
}
