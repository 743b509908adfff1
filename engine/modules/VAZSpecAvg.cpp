#include "VAZSpecAvg.h"

#include "Dsp.h"
#include "VAZSpectralFactory.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBadArgument = -100;
constexpr int kLargestNumber = 10000;

// 0 is accepted as a number but combines one spectrum, as 1 does.
int Effective(int number) {
    return std::max(number, 1);
}

// This pass's values of the parent's buffer of the given type, at most len.
template <class T> const T* ParentValues(VAZModule& module, VAZDataTypeT type, int len, int& n) {
    VAZModule* parent = module.GetParent();
    n = 0;
    if (parent == nullptr)
        return nullptr;
    const auto* x = static_cast<const T*>(parent->GetOutBuffer(type));
    if (x == nullptr)
        return nullptr;
    n = static_cast<int>(std::min<unsigned int>(parent->GetOBNumValuesAvailable(),
                                                static_cast<unsigned int>(std::max(len, 0))));
    return x;
}

unsigned char AddIfAsked(unsigned char set, VAZDataTypeT type) {
    return set != 0 ? static_cast<unsigned char>(set | VAZDataTypeBit(type)) : set;
}

} // namespace

// ---------------------------------------------------------------------------
// VAZAvgF

VAZAvgF::VAZAvgF() {
    SetType(VAZModuleType::VAZAvgF);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_COMPLEX_FLOAT);
    SetRBUsage(RB_NONE);
}

VAZAvgF::~VAZAvgF() = default;

int VAZAvgF::DeleteMem() {
    History.clear();
    return 0;
}

int VAZAvgF::ResizeMem() {
    DeleteMem();
    Len = static_cast<int>(GetOBSize());
    History.assign(static_cast<std::size_t>(Effective(K)),
                   std::vector<std::complex<float>>(static_cast<std::size_t>(Len)));
    // The running sum restarts with the history, so both stay in step.
    dspcZero(static_cast<DspCplxF*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT)), Len);
    Slot = 0;
    Count = 0;
    return 0;
}

int VAZAvgF::SetAverageNumber(int k) {
    if (k < 0 || k > kLargestNumber)
        return kBadArgument;
    DeleteMem();
    K = k;
    Count = 0;
    ResizeMem();
    DistributeSIMultiplier();
    return 0;
}

int VAZAvgF::GetAverageNumber() const {
    return K;
}

int VAZAvgF::OBResizeAction() {
    return ResizeMem();
}

int VAZAvgF::SetSIMultiplier(double multiplier) {
    return VAZModule::SetSIMultiplier(Count >= 1 ? multiplier / Count : multiplier);
}

int VAZAvgF::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddIfAsked(requiredOutputs, VAZ_DT_COMPLEX_FLOAT);
    return 1;
}

int VAZAvgF::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<DspCplxF>(*this, VAZ_DT_COMPLEX_FLOAT, Len, n);
    const int k = Effective(K);
    if (Count < k) {
        ++Count;
        DistributeSIMultiplier();
    }
    auto* y = static_cast<DspCplxF*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    if (y != nullptr && Slot < static_cast<int>(History.size()) && n > 0) {
        DspCplxF* oldest = History[static_cast<std::size_t>(Slot)].data();
        // Running sum: the oldest spectrum leaves, the newest enters.
        dspcSub(oldest, y, n);
        dspcCopy(x, oldest, n);
        dspcAdd(oldest, y, n);
    }
    Slot = (Slot + 1) % k;
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// VAZAvgMag

VAZAvgMag::VAZAvgMag() {
    SetType(VAZModuleType::VAZAvgMag);
    SetNativeInput(VAZ_DT_FLOAT);
    SetNativeOutput(VAZ_DT_FLOAT);
    SetRBUsage(RB_NONE);
}

VAZAvgMag::~VAZAvgMag() = default;

int VAZAvgMag::DeleteMem() {
    History.clear();
    return 0;
}

int VAZAvgMag::ResizeMem() {
    DeleteMem();
    Len = static_cast<int>(GetOBSize());
    History.assign(static_cast<std::size_t>(Effective(K)),
                   std::vector<float>(static_cast<std::size_t>(Len)));
    dspsZero(static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT)), Len);
    Slot = 0;
    Count = 0;
    return 0;
}

int VAZAvgMag::SetAverageNumber(int k) {
    if (k < 0 || k > kLargestNumber)
        return kBadArgument;
    DeleteMem();
    K = k;
    Count = 0;
    ResizeMem();
    DistributeSIMultiplier();
    return 0;
}

int VAZAvgMag::GetAverageNumber() const {
    return K;
}

int VAZAvgMag::OBResizeAction() {
    return ResizeMem();
}

int VAZAvgMag::SetSIMultiplier(double multiplier) {
    return VAZModule::SetSIMultiplier(Count >= 1 ? multiplier / Count : multiplier);
}

int VAZAvgMag::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddIfAsked(requiredOutputs, VAZ_DT_FLOAT);
    return 1;
}

int VAZAvgMag::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<float>(*this, VAZ_DT_FLOAT, Len, n);
    const int k = Effective(K);
    if (Count < k) {
        ++Count;
        DistributeSIMultiplier();
    }
    auto* y = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
    if (y != nullptr && Slot < static_cast<int>(History.size()) && n > 0) {
        float* oldest = History[static_cast<std::size_t>(Slot)].data();
        dspsSub(oldest, y, n);
        dspsCopy(x, oldest, n);
        dspsAdd(oldest, y, n);
    }
    Slot = (Slot + 1) % k;
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// TVRTRMSF

TVRTRMSF::TVRTRMSF() {
    SetType(VAZModuleType::TVRTRMSF);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_COMPLEX_FLOAT);
    SetRBUsage(RB_NONE);
}

TVRTRMSF::~TVRTRMSF() = default;

int TVRTRMSF::DeleteMem() {
    History.clear();
    Sum.clear();
    return 0;
}

int TVRTRMSF::ResizeMem() {
    DeleteMem();
    Len = static_cast<int>(GetOBSize());
    Sum.assign(static_cast<std::size_t>(Len), 0.0f);
    History.assign(static_cast<std::size_t>(Effective(K)),
                   std::vector<float>(static_cast<std::size_t>(Len)));
    // Kept here rather than per frame: processing allocates nothing.
    Scratch.assign(static_cast<std::size_t>(Len), 0.0f);
    Slot = 0;
    Count = 0;
    return 0;
}

int TVRTRMSF::SetAverageNumber(int k) {
    if (k < 0 || k > kLargestNumber)
        return kBadArgument;
    DeleteMem();
    K = k;
    Count = 0;
    ResizeMem();
    DistributeSIMultiplier();
    return 0;
}

int TVRTRMSF::GetAverageNumber() const {
    return K;
}

int TVRTRMSF::OBResizeAction() {
    return ResizeMem();
}

int TVRTRMSF::SetSIMultiplier(double multiplier) {
    return VAZModule::SetSIMultiplier(Count > 0 ? multiplier / std::sqrt(static_cast<double>(Count))
                                                : multiplier);
}

int TVRTRMSF::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddIfAsked(requiredOutputs, VAZ_DT_COMPLEX_FLOAT);
    return 1;
}

int TVRTRMSF::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<DspCplxF>(*this, VAZ_DT_COMPLEX_FLOAT, Len, n);
    const int k = Effective(K);
    if (Count < k) {
        ++Count;
        DistributeSIMultiplier();
    }
    auto* y = static_cast<DspCplxF*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    if (Slot < static_cast<int>(History.size()) && n > 0) {
        float* oldest = History[static_cast<std::size_t>(Slot)].data();
        float* sum = Sum.data();
        dspsSub(oldest, sum, n);
        dspcPower(x, oldest, n);
        dspsAdd(oldest, sum, n);
        if (y != nullptr) {
            // The running sum may drift slightly below 0 by rounding.
            float* scratch = Scratch.data();
            dspsThreshLT(sum, scratch, n, 0.0f);
            dspsSqrt(scratch, scratch, n);
            dspsUpSample2(scratch, n, reinterpret_cast<float*>(y));
        }
    }
    Slot = (Slot + 1) % k;
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// VAZPeakPosF

VAZPeakPosF::VAZPeakPosF() {
    SetType(VAZModuleType::VAZPeakPosF);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_COMPLEX_FLOAT);
    SetRBUsage(RB_NONE);
}

VAZPeakPosF::~VAZPeakPosF() = default;

int VAZPeakPosF::ResizeMem() {
    History.clear();
    Len = static_cast<int>(GetOBSize());
    Total = Effective(H) * Len;
    if (Total == 0)
        return 0;
    History.assign(static_cast<std::size_t>(Total), DspCplxF(0.0f, 0.0f));
    Slot = 0;
    return 0;
}

int VAZPeakPosF::SetHoldNumber(int h) {
    if (h < 0 || h > kLargestNumber)
        return kBadArgument;
    H = h;
    return ResizeMem();
}

int VAZPeakPosF::GetHoldNumber() const {
    return H;
}

int VAZPeakPosF::OBResizeAction() {
    return ResizeMem();
}

int VAZPeakPosF::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddIfAsked(requiredOutputs, VAZ_DT_COMPLEX_FLOAT);
    return 1;
}

int VAZPeakPosF::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<DspCplxF>(*this, VAZ_DT_COMPLEX_FLOAT, Len, n);
    const int rows = Effective(H);
    auto* y = static_cast<DspCplxF*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    if (!History.empty() && n > 0) {
        DspCplxF* history = History.data();
        dspcCopy(x, history + static_cast<std::size_t>(Slot) * Len, n);
        if (y != nullptr) {
            dspcCopy(history, y, n);
            for (int j = 1; j < rows; ++j) {
                const DspCplxF* row = history + static_cast<std::size_t>(j) * Len;
                for (int k = 0; k < n; ++k)
                    // Ties keep the lower row; the whole complex value moves,
                    // so the phase is that of the held spectrum.
                    if (std::norm(y[k]) < std::norm(row[k]))
                        y[k] = row[k];
            }
        }
    }
    Slot = (Slot + 1) % rows;
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// VAZPeakPosMag

VAZPeakPosMag::VAZPeakPosMag() {
    SetType(VAZModuleType::VAZPeakPosMag);
    SetNativeInput(VAZ_DT_FLOAT);
    SetNativeOutput(VAZ_DT_FLOAT);
    SetRBUsage(RB_NONE);
}

VAZPeakPosMag::~VAZPeakPosMag() = default;

int VAZPeakPosMag::ResizeMem() {
    History.clear();
    Len = static_cast<int>(GetOBSize());
    Total = Effective(H) * Len;
    if (Total == 0)
        return 0;
    History.assign(static_cast<std::size_t>(Total), 0.0f);
    Slot = 0;
    return 0;
}

int VAZPeakPosMag::SetHoldNumber(int h) {
    if (h < 0 || h > kLargestNumber)
        return kBadArgument;
    H = h;
    return ResizeMem();
}

int VAZPeakPosMag::GetHoldNumber() const {
    return H;
}

int VAZPeakPosMag::OBResizeAction() {
    return ResizeMem();
}

int VAZPeakPosMag::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddIfAsked(requiredOutputs, VAZ_DT_FLOAT);
    return 1;
}

int VAZPeakPosMag::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<float>(*this, VAZ_DT_FLOAT, Len, n);
    const int rows = Effective(H);
    auto* y = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
    if (!History.empty() && n > 0) {
        float* history = History.data();
        dspsCopy(x, history + static_cast<std::size_t>(Slot) * Len, n);
        if (y != nullptr) {
            dspsCopy(history, y, n);
            for (int j = 1; j < rows; ++j) {
                const float* row = history + static_cast<std::size_t>(j) * Len;
                for (int k = 0; k < n; ++k)
                    if (row[k] > y[k])
                        y[k] = row[k];
            }
        }
    }
    Slot = (Slot + 1) % rows;
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// Factories

int VAZAutoConnect(VAZAvgF*& module, VAZModule* parent, int averageNumber) {
    return VAZSpectral::AutoConnect(
        module, parent, VAZModuleType::VAZAvgF,
        [&](VAZAvgF& m) { return m.GetAverageNumber() == averageNumber; },
        [&](VAZAvgF& m) { m.SetAverageNumber(averageNumber); });
}

int VAZAutoConnect(VAZAvgMag*& module, VAZModule* parent, int averageNumber) {
    return VAZSpectral::AutoConnect(
        module, parent, VAZModuleType::VAZAvgMag,
        [&](VAZAvgMag& m) { return m.GetAverageNumber() == averageNumber; },
        [&](VAZAvgMag& m) { m.SetAverageNumber(averageNumber); });
}

int VAZAutoConnect(TVRTRMSF*& module, VAZModule* parent, int averageNumber) {
    return VAZSpectral::AutoConnect(
        module, parent, VAZModuleType::TVRTRMSF,
        [&](TVRTRMSF& m) { return m.GetAverageNumber() == averageNumber; },
        [&](TVRTRMSF& m) { m.SetAverageNumber(averageNumber); });
}

int VAZAutoConnect(VAZPeakPosF*& module, VAZModule* parent, int holdNumber) {
    return VAZSpectral::AutoConnect(
        module, parent, VAZModuleType::VAZPeakPosF,
        [&](VAZPeakPosF& m) { return m.GetHoldNumber() == holdNumber; },
        [&](VAZPeakPosF& m) { m.SetHoldNumber(holdNumber); });
}

int VAZAutoConnect(VAZPeakPosMag*& module, VAZModule* parent, int holdNumber) {
    return VAZSpectral::AutoConnect(
        module, parent, VAZModuleType::VAZPeakPosMag,
        [&](VAZPeakPosMag& m) { return m.GetHoldNumber() == holdNumber; },
        [&](VAZPeakPosMag& m) { m.SetHoldNumber(holdNumber); });
}
