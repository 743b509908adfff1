#include "VAZSpecStats.h"

#include "Dsp.h"
#include "VAZSpectralFactory.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBadArgument = -100;

// This pass's values of the parent's buffer of the given type, at most as
// many as this module's buffers hold.
template <class T> const T* ParentValues(VAZModule& module, VAZDataTypeT type, int& n) {
    VAZModule* parent = module.GetParent();
    n = 0;
    if (parent == nullptr)
        return nullptr;
    const auto* x = static_cast<const T*>(parent->GetOutBuffer(type));
    if (x == nullptr)
        return nullptr;
    n = static_cast<int>(std::min(parent->GetOBNumValuesAvailable(), module.GetOBSize()));
    return x;
}

unsigned char AddIfAsked(unsigned char set, VAZDataTypeT type) {
    return set != 0 ? static_cast<unsigned char>(set | VAZDataTypeBit(type)) : set;
}

} // namespace

// ---------------------------------------------------------------------------
// VAZIvAvgF

VAZIvAvgF::VAZIvAvgF() {
    SetType(VAZModuleType::VAZIvAvgF);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_COMPLEX_DOUBLE);
    SetRBUsage(RB_NONE);
}

VAZIvAvgF::~VAZIvAvgF() = default;

int VAZIvAvgF::DeleteMem() {
    Accumulator.clear();
    return 0;
}

int VAZIvAvgF::ResizeMem() {
    DeleteMem();
    Accumulator.assign(GetOBSize(), std::complex<double>(0.0, 0.0));
    Count = 0;
    return 0;
}

int VAZIvAvgF::OBResizeAction() {
    return ResizeMem();
}

int VAZIvAvgF::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddIfAsked(requiredOutputs, VAZ_DT_COMPLEX_DOUBLE);
    return 1;
}

int VAZIvAvgF::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<DspCplxF>(*this, VAZ_DT_COMPLEX_FLOAT, n);
    n = std::min(n, static_cast<int>(Accumulator.size()));
    if (n <= 0)
        return 0;
    DspCplxD* acc = Accumulator.data();
    for (int k = 0; k < n; ++k)
        acc[k] += DspCplxD(x[k].real(), x[k].imag());
    ++Count;
    if (auto* y = static_cast<DspCplxD*>(GetOutBuffer(VAZ_DT_COMPLEX_DOUBLE))) {
        dspzCopy(acc, y, n);
        dspdMpy1(1.0 / Count, reinterpret_cast<double*>(y), 2 * n);
    }
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    CopyFromOutBuffer(VAZ_DT_COMPLEX_DOUBLE);
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// VAZIvAvgMag

VAZIvAvgMag::VAZIvAvgMag() {
    SetType(VAZModuleType::VAZIvAvgMag);
    SetNativeInput(VAZ_DT_FLOAT);
    SetNativeOutput(VAZ_DT_DOUBLE);
    SetRBUsage(RB_NONE);
}

VAZIvAvgMag::~VAZIvAvgMag() = default;

int VAZIvAvgMag::DeleteMem() {
    Accumulator.clear();
    return 0;
}

int VAZIvAvgMag::ResizeMem() {
    DeleteMem();
    Accumulator.assign(GetOBSize(), 0.0);
    Count = 0;
    return 0;
}

int VAZIvAvgMag::OBResizeAction() {
    return ResizeMem();
}

int VAZIvAvgMag::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddIfAsked(requiredOutputs, VAZ_DT_DOUBLE);
    return 1;
}

int VAZIvAvgMag::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<float>(*this, VAZ_DT_FLOAT, n);
    n = std::min(n, static_cast<int>(Accumulator.size()));
    if (n <= 0)
        return 0;
    double* acc = Accumulator.data();
    for (int k = 0; k < n; ++k)
        acc[k] += x[k];
    ++Count;
    if (auto* y = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE))) {
        dspdCopy(acc, y, n);
        dspdMpy1(1.0 / Count, y, n);
    }
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    CopyFromOutBuffer(VAZ_DT_DOUBLE);
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// VAZIvTRMSF

VAZIvTRMSF::VAZIvTRMSF() {
    SetType(VAZModuleType::VAZIvTRMSF);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_COMPLEX_DOUBLE);
    SetRBUsage(RB_NONE);
}

VAZIvTRMSF::~VAZIvTRMSF() = default;

int VAZIvTRMSF::DeleteMem() {
    Accumulator.clear();
    return 0;
}

int VAZIvTRMSF::ResizeMem() {
    DeleteMem();
    Accumulator.assign(GetOBSize(), 0.0);
    // Kept here rather than per frame: processing allocates nothing.
    Scratch.assign(GetOBSize(), 0.0);
    Count = 0;
    return 0;
}

int VAZIvTRMSF::OBResizeAction() {
    return ResizeMem();
}

int VAZIvTRMSF::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddIfAsked(requiredOutputs, VAZ_DT_COMPLEX_DOUBLE);
    return 1;
}

int VAZIvTRMSF::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<DspCplxF>(*this, VAZ_DT_COMPLEX_FLOAT, n);
    n = std::min(n, static_cast<int>(Accumulator.size()));
    if (n <= 0)
        return 0;
    double* acc = Accumulator.data();
    for (int k = 0; k < n; ++k) {
        const float re = x[k].real();
        const float im = x[k].imag();
        acc[k] += static_cast<double>(re * re + im * im);
    }
    ++Count;
    if (auto* y = static_cast<DspCplxD*>(GetOutBuffer(VAZ_DT_COMPLEX_DOUBLE))) {
        double* scratch = Scratch.data();
        dspdThreshLT(acc, scratch, n, 0.0);
        dspdSqrt(scratch, scratch, n);
        dspdMpy1(1.0 / std::sqrt(static_cast<double>(Count)), scratch, n);
        dspdUpSample2(scratch, n, reinterpret_cast<double*>(y));
    }
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    CopyFromOutBuffer(VAZ_DT_COMPLEX_DOUBLE);
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// VAZIvPeakPosF

VAZIvPeakPosF::VAZIvPeakPosF() {
    SetType(VAZModuleType::VAZIvPeakPosF);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_COMPLEX_FLOAT);
    SetRBUsage(RB_NONE);
}

VAZIvPeakPosF::~VAZIvPeakPosF() = default;

int VAZIvPeakPosF::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddIfAsked(requiredOutputs, VAZ_DT_COMPLEX_FLOAT);
    return 1;
}

int VAZIvPeakPosF::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<DspCplxF>(*this, VAZ_DT_COMPLEX_FLOAT, n);
    if (n <= 0)
        return kBadArgument;
    if (auto* y = static_cast<DspCplxF*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT))) {
        for (int k = 0; k < n; ++k)
            if (std::norm(y[k]) < std::norm(x[k]))
                y[k] = x[k];
    }
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// VAZIvPeakPosMag

VAZIvPeakPosMag::VAZIvPeakPosMag() {
    SetType(VAZModuleType::VAZIvPeakPosMag);
    SetNativeInput(VAZ_DT_FLOAT);
    SetNativeOutput(VAZ_DT_FLOAT);
    SetRBUsage(RB_NONE);
}

VAZIvPeakPosMag::~VAZIvPeakPosMag() = default;

int VAZIvPeakPosMag::OBResizeAction() {
    // The sizing has just zeroed the held values.
    return 0;
}

int VAZIvPeakPosMag::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddIfAsked(requiredOutputs, VAZ_DT_FLOAT);
    return 1;
}

int VAZIvPeakPosMag::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<float>(*this, VAZ_DT_FLOAT, n);
    if (n < 1)
        return kBadArgument;
    if (auto* y = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT))) {
        for (int k = 0; k < n; ++k)
            if (x[k] > y[k])
                y[k] = x[k];
    }
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// Factories

int VAZAutoConnect(VAZIvAvgF*& module, VAZModule* parent) {
    return VAZSpectral::AutoConnectAny(module, parent, VAZModuleType::VAZIvAvgF);
}

int VAZAutoConnect(VAZIvAvgMag*& module, VAZModule* parent) {
    return VAZSpectral::AutoConnectAny(module, parent, VAZModuleType::VAZIvAvgMag);
}

int VAZAutoConnect(VAZIvTRMSF*& module, VAZModule* parent) {
    return VAZSpectral::AutoConnectAny(module, parent, VAZModuleType::VAZIvTRMSF);
}

int VAZAutoConnect(VAZIvPeakPosF*& module, VAZModule* parent) {
    return VAZSpectral::AutoConnectAny(module, parent, VAZModuleType::VAZIvPeakPosF);
}

int VAZAutoConnect(VAZIvPeakPosMag*& module, VAZModule* parent) {
    return VAZSpectral::AutoConnectAny(module, parent, VAZModuleType::VAZIvPeakPosMag);
}
