#include "VAZSpecAvg.h"

#include "Dsp.h"
#include "VAZAutoConnect.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBadArgument = -100;
constexpr int kLargestNumber = 10000;

// 0 is accepted as a number but combines one spectrum, as 1 does.
int Effective(int number) {
    return std::max(number, 1);
}

// Buffer type and vector operations per value type, so one body serves the
// real and the complex modules.
template <class T> constexpr VAZDataTypeT DataTypeOf();
template <> constexpr VAZDataTypeT DataTypeOf<float>() {
    return VAZ_DT_FLOAT;
}
template <> constexpr VAZDataTypeT DataTypeOf<DspCplxF>() {
    return VAZ_DT_COMPLEX_FLOAT;
}

void Zero(float* v, int n) {
    dspsZero(v, n);
}
void Zero(DspCplxF* v, int n) {
    dspcZero(v, n);
}
void Copy(const float* src, float* dst, int n) {
    dspsCopy(src, dst, n);
}
void Copy(const DspCplxF* src, DspCplxF* dst, int n) {
    dspcCopy(src, dst, n);
}

// The parent's values, at most as many as the buffers sized at len hold.
template <class T> const T* ParentValues(VAZModule& module, int len, int& n) {
    return VAZSpecShared::ParentValues<T>(module, DataTypeOf<T>(),
                                          static_cast<unsigned int>(std::max(len, 0)), n);
}

// The running sum's step over n floats: the oldest values leave, the newest
// enter and take their place in the history. One body per machine width;
// every float gets the same two operations in the same order.
__attribute__((always_inline)) inline void SumStepBody(float* __restrict sum,
                                                       float* __restrict oldest,
                                                       const float* __restrict newest, int n) {
    for (int i = 0; i < n; ++i) {
        sum[i] = (sum[i] - oldest[i]) + newest[i];
        oldest[i] = newest[i];
    }
}
void SumStepSse(float* sum, float* oldest, const float* newest, int n) {
    SumStepBody(sum, oldest, newest, n);
}
// The history slot and the sums come from memory (one channel's of many):
// they are asked for well ahead, a cache line at a time.
__attribute__((target("avx2"))) void SumStepAvx(float* sum, float* oldest, const float* newest,
                                                int n) {
    constexpr int kLine = 16;
    constexpr int kAhead = 256;
    int i = 0;
    for (; i + kLine <= n; i += kLine) {
        __builtin_prefetch(oldest + i + kAhead, 1);
        __builtin_prefetch(sum + i + kAhead, 1);
        for (int k = i; k < i + kLine; k += 8) {
            const __m256 fresh = _mm256_loadu_ps(newest + k);
            const __m256 step =
                _mm256_sub_ps(_mm256_loadu_ps(sum + k), _mm256_loadu_ps(oldest + k));
            _mm256_storeu_ps(sum + k, _mm256_add_ps(step, fresh));
            _mm256_storeu_ps(oldest + k, fresh);
        }
    }
    SumStepBody(sum + i, oldest + i, newest + i, n - i);
}
void SumStep(float* sum, float* oldest, const float* newest, int n) {
    static const bool avx2 = DspIsaRuns(DspIsa::Avx) && __builtin_cpu_supports("avx2");
    if (avx2)
        SumStepAvx(sum, oldest, newest, n);
    else
        SumStepSse(sum, oldest, newest, n);
}

template <class T>
int ConnectAverage(T*& module, VAZModule* parent, unsigned int type, int averageNumber) {
    return VAZFactory::Matched(
        module, parent, type, [&](T& m) { return m.GetAverageNumber() == averageNumber; },
        [&](T& m) { m.SetAverageNumber(averageNumber); });
}

template <class T>
int ConnectHold(T*& module, VAZModule* parent, unsigned int type, int holdNumber) {
    return VAZFactory::Matched(
        module, parent, type, [&](T& m) { return m.GetHoldNumber() == holdNumber; },
        [&](T& m) { m.SetHoldNumber(holdNumber); });
}

} // namespace

// ---------------------------------------------------------------------------
// VAZSpecShared

const void* VAZSpecShared::ParentValues(VAZModule& module, VAZDataTypeT type, unsigned int limit,
                                        int& n) {
    VAZModule* parent = module.GetParent();
    n = 0;
    if (parent == nullptr)
        return nullptr;
    const void* x = parent->GetOutBuffer(type);
    if (x == nullptr)
        return nullptr;
    n = static_cast<int>(std::min(parent->GetOBNumValuesAvailable(), limit));
    return x;
}

unsigned char VAZSpecShared::AddIfAsked(unsigned char set, VAZDataTypeT type) {
    return set != 0 ? static_cast<unsigned char>(set | VAZDataTypeBit(type)) : set;
}

// ---------------------------------------------------------------------------
// VAZMovingAverage

VAZMovingAverage::VAZMovingAverage(unsigned int type, VAZDataTypeT data) {
    SetType(type);
    SetNativeInput(data);
    SetNativeOutput(data);
    SetRBUsage(RB_NONE);
}

int VAZMovingAverage::SetAverageNumber(int k) {
    if (k < 0 || k > kLargestNumber)
        return kBadArgument;
    DeleteMem();
    K = k;
    Count = 0;
    ResizeMem();
    DistributeSIMultiplier();
    return 0;
}

int VAZMovingAverage::GetAverageNumber() const {
    return K;
}

int VAZMovingAverage::OBResizeAction() {
    return ResizeMem();
}

int VAZMovingAverage::CountIn() {
    const int k = Effective(K);
    if (Count < k) {
        ++Count;
        DistributeSIMultiplier();
    }
    return k;
}

// ---------------------------------------------------------------------------
// VAZMovingMean

template <class T>
VAZMovingMean<T>::VAZMovingMean(unsigned int type) : VAZMovingAverage(type, DataTypeOf<T>()) {}

template <class T> int VAZMovingMean<T>::DeleteMem() {
    History.clear();
    return 0;
}

template <class T> int VAZMovingMean<T>::ResizeMem() {
    DeleteMem();
    Len = static_cast<int>(GetOBSize());
    History.assign(static_cast<std::size_t>(Effective(K)),
                   std::vector<T>(static_cast<std::size_t>(Len)));
    // The running sum restarts with the history, so both stay in step.
    Zero(static_cast<T*>(GetOutBuffer(DataTypeOf<T>())), Len);
    Slot = 0;
    Count = 0;
    return 0;
}

template <class T> int VAZMovingMean<T>::SetSIMultiplier(double multiplier) {
    return VAZModule::SetSIMultiplier(Count >= 1 ? multiplier / Count : multiplier);
}

template <class T>
int VAZMovingMean<T>::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = VAZSpecShared::AddIfAsked(requiredOutputs, DataTypeOf<T>());
    return 1;
}

template <class T> int VAZMovingMean<T>::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const T* x = ParentValues<T>(*this, Len, n);
    const int k = CountIn();
    auto* y = static_cast<T*>(GetOutBuffer(DataTypeOf<T>()));
    if (y != nullptr && Slot < static_cast<int>(History.size()) && n > 0) {
        // Running sum: the oldest spectrum leaves, the newest enters and
        // takes its place in the history, all in one pass. Complex values
        // add part by part, so they run as pairs of floats (which vectorises).
        constexpr int kParts = static_cast<int>(sizeof(T) / sizeof(float));
        SumStep(reinterpret_cast<float*>(y),
                reinterpret_cast<float*>(History[static_cast<std::size_t>(Slot)].data()),
                reinterpret_cast<const float*>(x), kParts * n);
    }
    Slot = (Slot + 1) % k;
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    TriggerConnectedModules();
    return 0;
}

template class VAZMovingMean<DspCplxF>;
template class VAZMovingMean<float>;

VAZAvgF::VAZAvgF() : VAZMovingMean(VAZModuleType::VAZAvgF) {}
VAZAvgF::~VAZAvgF() = default;

VAZAvgMag::VAZAvgMag() : VAZMovingMean(VAZModuleType::VAZAvgMag) {}
VAZAvgMag::~VAZAvgMag() = default;

// ---------------------------------------------------------------------------
// TVRTRMSF

TVRTRMSF::TVRTRMSF() : VAZMovingAverage(VAZModuleType::TVRTRMSF, VAZ_DT_COMPLEX_FLOAT) {}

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
    Slot = 0;
    Count = 0;
    return 0;
}

int TVRTRMSF::SetSIMultiplier(double multiplier) {
    return VAZModule::SetSIMultiplier(Count > 0 ? multiplier / std::sqrt(static_cast<double>(Count))
                                                : multiplier);
}

int TVRTRMSF::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = VAZSpecShared::AddIfAsked(requiredOutputs, VAZ_DT_COMPLEX_FLOAT);
    return 1;
}

int TVRTRMSF::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const auto* x = ParentValues<DspCplxF>(*this, Len, n);
    const int k = CountIn();
    auto* y = static_cast<DspCplxF*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    if (Slot < static_cast<int>(History.size()) && n > 0) {
        float* __restrict oldest = History[static_cast<std::size_t>(Slot)].data();
        float* __restrict sum = Sum.data();
        // The oldest power leaves the running sum, the newest enters it and
        // the history; then the output takes the root of the sum (which may
        // drift slightly below 0 by rounding).
        for (int i = 0; i < n; ++i) {
            const float power = x[i].real() * x[i].real() + x[i].imag() * x[i].imag();
            sum[i] = (sum[i] - oldest[i]) + power;
            oldest[i] = power;
        }
        if (y != nullptr)
            for (int i = 0; i < n; ++i)
                y[i] = DspCplxF(std::sqrt(sum[i] < 0.0f ? 0.0f : sum[i]), 0.0f);
    }
    Slot = (Slot + 1) % k;
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// VAZMovingHold

template <class T> VAZMovingHold<T>::VAZMovingHold(unsigned int type) {
    SetType(type);
    SetNativeInput(DataTypeOf<T>());
    SetNativeOutput(DataTypeOf<T>());
    SetRBUsage(RB_NONE);
}

template <class T> int VAZMovingHold<T>::ResizeMem() {
    History.clear();
    Len = static_cast<int>(GetOBSize());
    Total = Effective(H) * Len;
    if (Total == 0)
        return 0;
    History.assign(static_cast<std::size_t>(Total), T(0.0f));
    Slot = 0;
    return 0;
}

template <class T> int VAZMovingHold<T>::SetHoldNumber(int h) {
    if (h < 0 || h > kLargestNumber)
        return kBadArgument;
    H = h;
    return ResizeMem();
}

template <class T> int VAZMovingHold<T>::GetHoldNumber() const {
    return H;
}

template <class T> int VAZMovingHold<T>::OBResizeAction() {
    return ResizeMem();
}

template <class T>
int VAZMovingHold<T>::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = VAZSpecShared::AddIfAsked(requiredOutputs, DataTypeOf<T>());
    return 1;
}

template <class T> int VAZMovingHold<T>::SignalProcessing() {
    VAZModule::SignalProcessing();
    int n = 0;
    const T* x = ParentValues<T>(*this, Len, n);
    const int rows = Effective(H);
    auto* y = static_cast<T*>(GetOutBuffer(DataTypeOf<T>()));
    if (!History.empty() && n > 0) {
        T* history = History.data();
        Copy(x, history + static_cast<std::size_t>(Slot) * Len, n);
        if (y != nullptr) {
            Copy(history, y, n);
            // Ties keep the lower row.
            for (int j = 1; j < rows; ++j) {
                const T* row = history + static_cast<std::size_t>(j) * Len;
                for (int k = 0; k < n; ++k)
                    if (VAZSpecShared::Beats(row[k], y[k]))
                        y[k] = row[k];
            }
        }
    }
    Slot = (Slot + 1) % rows;
    SetOBNumValuesAvailable(static_cast<unsigned int>(n));
    TriggerConnectedModules();
    return 0;
}

template class VAZMovingHold<DspCplxF>;
template class VAZMovingHold<float>;

VAZPeakPosF::VAZPeakPosF() : VAZMovingHold(VAZModuleType::VAZPeakPosF) {}
VAZPeakPosF::~VAZPeakPosF() = default;

VAZPeakPosMag::VAZPeakPosMag() : VAZMovingHold(VAZModuleType::VAZPeakPosMag) {}
VAZPeakPosMag::~VAZPeakPosMag() = default;

// ---------------------------------------------------------------------------
// Factories

int VAZAutoConnect(VAZAvgF*& module, VAZModule* parent, int averageNumber) {
    return ConnectAverage(module, parent, VAZModuleType::VAZAvgF, averageNumber);
}

int VAZAutoConnect(VAZAvgMag*& module, VAZModule* parent, int averageNumber) {
    return ConnectAverage(module, parent, VAZModuleType::VAZAvgMag, averageNumber);
}

int VAZAutoConnect(TVRTRMSF*& module, VAZModule* parent, int averageNumber) {
    return ConnectAverage(module, parent, VAZModuleType::TVRTRMSF, averageNumber);
}

int VAZAutoConnect(VAZPeakPosF*& module, VAZModule* parent, int holdNumber) {
    return ConnectHold(module, parent, VAZModuleType::VAZPeakPosF, holdNumber);
}

int VAZAutoConnect(VAZPeakPosMag*& module, VAZModule* parent, int holdNumber) {
    return ConnectHold(module, parent, VAZModuleType::VAZPeakPosMag, holdNumber);
}
