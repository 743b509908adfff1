#include "VAZDetectors.h"

#include "Dsp.h"
#include "VAZAutoConnect.h"

#include <algorithm>
#include <cmath>

namespace {

using VAZDetectorShared::FrameWise;

int Len(unsigned int n) {
    return static_cast<int>(n);
}

// The extreme of a window of P values (the maximum when Max).
template <bool Max> float Extreme(const float* v, unsigned int n) {
    return Max ? dspsMax(v, Len(n)) : dspsMin(v, Len(n));
}

template <bool Max> float ExtremeIdx(const float* v, unsigned int n, int& index) {
    return Max ? dspsMaxIdx(v, Len(n), index) : dspsMinIdx(v, Len(n), index);
}

// The window extremes of a frame's n new values. L is the ring in time order
// (R values) whose last n values are the new ones; window k holds the P
// values that end with new value k. One extreme settles a run of windows:
// the frame's extreme, once it has entered, until it leaves again; or the
// extreme of the first window, until it leaves.
template <bool Max>
void WindowExtremes(const float* L, unsigned int R, unsigned int n, unsigned int P, float* out) {
    if (n == 0)
        return;
    if (P == 0) {
        // A window shorter than half a sample holds nothing.
        dspsZero(out, Len(n));
        return;
    }
    const float* first = L + (R - n) - (P - 1); // start of window 0
    auto byWindow = [&](unsigned int from, unsigned int to) {
        for (unsigned int k = from; k < to; ++k)
            out[k] = Extreme<Max>(first + k, P);
    };

    int i1 = 0;
    const float m1 = ExtremeIdx<Max>(first, P, i1);
    int j = 0;
    const float m2 = ExtremeIdx<Max>(L + (R - n), n, j);
    const auto ju = static_cast<unsigned int>(j);
    if (Max ? m2 > m1 : m2 < m1) {
        byWindow(0, ju);
        // Windows that still hold new value j.
        const unsigned int end = std::min(n, ju + P);
        dspsSet(m2, out + ju, Len(end - ju));
        byWindow(end, n);
    } else {
        // Windows that still hold the position of m1.
        const unsigned int run = std::min(static_cast<unsigned int>(i1), n - 1) + 1;
        dspsSet(m1, out, Len(run));
        byWindow(run, n);
    }
}

// Feeds the ring of an extreme-value detector and returns the number of new
// values, 0 when the ring could not take them.
unsigned int FeedRing(VAZModule& module) {
    const unsigned int n = module.GetParentsOBNumValuesAvailable();
    if (module.ProcessRB(RB_FLOAT) != 0)
        return 0;
    return std::min(n, module.GetOBSize());
}

// The frame step of the detectors that report an extreme of the window:
// one extreme for PeakPos and PeakAbs, the minimum for PeakNeg.
template <bool Max> void ExtremeFrame(VAZModule& module) {
    const unsigned int n = FeedRing(module);
    unsigned int R = 0;
    const float* L = module.BuildLinearMemory_f(&R);
    const unsigned int P = module.GetRBProcessSize();
    if (FrameWise(module)) {
        auto* out = static_cast<float*>(module.GetOutBuffer(VAZ_DT_FLOAT));
        const bool computed = out != nullptr && L != nullptr && R >= n + P;
        if (computed)
            WindowExtremes<Max>(L, R, n, P, out);
        VAZDetectorShared::Deliver(module, true, VAZ_DT_FLOAT, computed ? n : 0, 0.0);
    } else {
        const double v = (L != nullptr && P > 0 && R >= P) ? Extreme<Max>(L + (R - P), P) : 0.0;
        VAZDetectorShared::Deliver(module, false, VAZ_DT_FLOAT, 0, v);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Shared

bool VAZDetectorShared::FrameWise(const VAZModule& module) {
    return (module.GetOBConfiguration() & kStreamTypes) != 0;
}

const void* VAZDetectorShared::FrameInput(VAZModule& module, VAZDataTypeT type, unsigned int& n) {
    n = module.GetParentsOBNumValuesAvailable();
    const void* in = module.GetParentsOutBuffer(type);
    if (in == nullptr)
        n = 0;
    return in;
}

void* VAZDetectorShared::FrameWiseOut(VAZModule& module, VAZDataTypeT type, unsigned int n) {
    return n <= module.GetOBSize() ? module.GetOutBuffer(type) : nullptr;
}

void VAZDetectorShared::Deliver(VAZModule& module, bool frameWise, VAZDataTypeT type,
                                unsigned int written, double single) {
    if (frameWise) {
        module.SetOBNumValuesAvailable(written);
        module.CopyFromOutBuffer(static_cast<unsigned char>(type));
    } else if (auto* out = static_cast<double*>(module.GetOutBuffer(VAZ_DT_FRAME_DOUBLE))) {
        out[0] = single;
    }
    module.TriggerConnectedModules();
}

VAZLevelDetector::VAZLevelDetector(unsigned int type, VAZDataTypeT input, VAZDataTypeT output) {
    SetType(type);
    SetNativeInput(input);
    SetNativeOutput(output);
}

int VAZLevelDetector::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    if (requiredOutputs & VAZDetectorShared::kStreamTypes)
        requiredOutputs |= VAZDataTypeBit(GetNativeInput());
    return 1;
}

// ---------------------------------------------------------------------------
// TVRTRMS

TVRTRMS::TVRTRMS() : VAZLevelDetector(VAZModuleType::TVRTRMS, VAZ_DT_DOUBLE) {
    SetRBUsage(RB_DOUBLE);
}

TVRTRMS::~TVRTRMS() = default;

int TVRTRMS::OBResizeAction() {
    S = 0.0;
    return 0;
}

int TVRTRMS::RBFilledWriteAction_d(const double* src, double* ringPos, unsigned int n) {
    dspdSqr(src, ringPos, Len(n));
    return 0;
}

int TVRTRMS::RBFilledReadAction_d(const double* entering, const double* leaving, double* dest,
                                  unsigned int n) {
    if (!FrameWise(*this)) {
        // Both sums in one pass: two independent chains of additions, each
        // in the order of a plain sum.
        double out = 0.0, in = 0.0;
        for (unsigned int i = 0; i < n; ++i) {
            out += leaving[i];
            in += entering[i];
        }
        S = S - out + in;
        return 0;
    }
    const double P = RBProcessSize;
    if (dest != nullptr)
        dspdZero(dest, Len(n));
    for (unsigned int i = 0; i < n; ++i) {
        S = S - leaving[i] + entering[i];
        // Rounding can leave the sum a little below zero after loud passages.
        if (dest != nullptr && S >= 0.0 && P > 0.0)
            dest[i] = std::sqrt(S / P);
    }
    return 0;
}

int TVRTRMS::SignalProcessing() {
    VAZModule::SignalProcessing();
    unsigned int n = GetParentsOBNumValuesAvailable();
    if (ProcessRB(RB_DOUBLE) != 0)
        n = 0;
    const double P = RBProcessSize;
    VAZDetectorShared::Deliver(*this, FrameWise(*this), VAZ_DT_DOUBLE, std::min(n, OBSize),
                               (S > 0.0 && P > 0.0) ? std::sqrt(S / P) : 0.0);
    return 0;
}

// ---------------------------------------------------------------------------
// VAZMean

VAZMean::VAZMean() : VAZLevelDetector(VAZModuleType::VAZMean, VAZ_DT_FLOAT) {}

VAZMean::~VAZMean() = default;

int VAZMean::OBResizeAction() {
    S = 0.0;
    return 0;
}

int VAZMean::RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) {
    dspsCopy(src, ringPos, Len(n));
    return 0;
}

int VAZMean::RBFilledReadAction_f(const float* entering, const float* leaving, float* dest,
                                  unsigned int n) {
    if (!FrameWise(*this)) {
        S = S - dspsSum(leaving, Len(n)) + dspsSum(entering, Len(n));
        return 0;
    }
    const double P = RBProcessSize;
    for (unsigned int i = 0; i < n; ++i) {
        S = S - leaving[i] + entering[i];
        if (dest != nullptr)
            dest[i] = P > 0.0 ? static_cast<float>(S / P) : 0.0f;
    }
    return 0;
}

int VAZMean::SignalProcessing() {
    VAZModule::SignalProcessing();
    unsigned int n = GetParentsOBNumValuesAvailable();
    if (ProcessRB(RB_FLOAT) != 0)
        n = 0;
    const double P = RBProcessSize;
    VAZDetectorShared::Deliver(*this, FrameWise(*this), VAZ_DT_FLOAT, std::min(n, OBSize),
                               P > 0.0 ? static_cast<double>(static_cast<float>(S / P)) : 0.0);
    return 0;
}

// ---------------------------------------------------------------------------
// Extreme values

template <bool Max>
VAZWindowExtreme<Max>::VAZWindowExtreme(unsigned int type) : VAZLevelDetector(type, VAZ_DT_FLOAT) {}

template <bool Max>
int VAZWindowExtreme<Max>::RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) {
    dspsCopy(src, ringPos, Len(n));
    return 0;
}

template <bool Max> int VAZWindowExtreme<Max>::SignalProcessing() {
    VAZModule::SignalProcessing();
    ExtremeFrame<Max>(*this);
    return 0;
}

template class VAZWindowExtreme<true>;
template class VAZWindowExtreme<false>;

VAZPeakPos::VAZPeakPos() : VAZWindowExtreme(VAZModuleType::VAZPeakPos) {}

VAZPeakPos::~VAZPeakPos() = default;

VAZPeakNeg::VAZPeakNeg() : VAZWindowExtreme(VAZModuleType::VAZPeakNeg) {}

VAZPeakNeg::~VAZPeakNeg() = default;

VAZPeakAbs::VAZPeakAbs() : VAZWindowExtreme(VAZModuleType::VAZPeakAbs) {}

VAZPeakAbs::~VAZPeakAbs() = default;

int VAZPeakAbs::RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) {
    dspsAbs(src, ringPos, Len(n));
    return 0;
}

VAZPeakToPeak::VAZPeakToPeak() : VAZLevelDetector(VAZModuleType::VAZPeakToPeak, VAZ_DT_FLOAT) {}

VAZPeakToPeak::~VAZPeakToPeak() = default;

int VAZPeakToPeak::RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) {
    dspsCopy(src, ringPos, Len(n));
    return 0;
}

int VAZPeakToPeak::SignalProcessing() {
    VAZModule::SignalProcessing();
    const unsigned int n = FeedRing(*this);
    unsigned int R = 0;
    const float* L = BuildLinearMemory_f(&R);
    const unsigned int P = RBProcessSize;
    if (FrameWise(*this)) {
        auto* out = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
        const bool computed = out != nullptr && L != nullptr && R >= n + P;
        if (computed && n > 0) {
            if (Maxima.size() < n) {
                Maxima.resize(n);
                Minima.resize(n);
            }
            WindowExtremes<true>(L, R, n, P, Maxima.data());
            WindowExtremes<false>(L, R, n, P, Minima.data());
            dspsSub(Maxima.data(), Minima.data(), out, Len(n));
        }
        VAZDetectorShared::Deliver(*this, true, VAZ_DT_FLOAT, computed ? n : 0, 0.0);
    } else {
        double v = 0.0;
        // A float difference, as the frame-wise values are.
        if (L != nullptr && P > 0 && R >= P)
            v = dspsMax(L + (R - P), Len(P)) - dspsMin(L + (R - P), Len(P));
        VAZDetectorShared::Deliver(*this, false, VAZ_DT_FLOAT, 0, v);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// VAZRect

VAZRect::VAZRect() {
    SetType(VAZModuleType::VAZRect);
    SetNativeInput(VAZ_DT_DOUBLE);
    SetNativeOutput(VAZ_DT_DOUBLE);
    SetRBUsage(RB_NONE);
}

VAZRect::~VAZRect() = default;

int VAZRect::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs |= VAZDataTypeBit(VAZ_DT_DOUBLE);
    return 1;
}

int VAZRect::SignalProcessing() {
    VAZModule::SignalProcessing();
    const unsigned int n = std::min(GetParentsOBNumValuesAvailable(), OBSize);
    const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
    auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
    if (n == 0 || in == nullptr || out == nullptr)
        return 0;
    dspdAbs(in, out, Len(n));
    SetOBNumValuesAvailable(n);
    CopyFromOutBuffer(VAZ_DT_DOUBLE);
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// Factories

int VAZAutoConnect(TVRTRMS*& module, VAZModule* parent, double processTime) {
    return VAZFactory::ProcessTime(module, parent, VAZModuleType::TVRTRMS, processTime);
}

int VAZAutoConnect(VAZMean*& module, VAZModule* parent, double processTime) {
    return VAZFactory::ProcessTime(module, parent, VAZModuleType::VAZMean, processTime);
}

int VAZAutoConnect(VAZPeakPos*& module, VAZModule* parent, double processTime) {
    return VAZFactory::ProcessTime(module, parent, VAZModuleType::VAZPeakPos, processTime);
}

int VAZAutoConnect(VAZPeakNeg*& module, VAZModule* parent, double processTime) {
    return VAZFactory::ProcessTime(module, parent, VAZModuleType::VAZPeakNeg, processTime);
}

int VAZAutoConnect(VAZPeakAbs*& module, VAZModule* parent, double processTime) {
    return VAZFactory::ProcessTime(module, parent, VAZModuleType::VAZPeakAbs, processTime);
}

int VAZAutoConnect(VAZPeakToPeak*& module, VAZModule* parent, double processTime) {
    return VAZFactory::ProcessTime(module, parent, VAZModuleType::VAZPeakToPeak, processTime);
}

int VAZAutoConnect(VAZRect*& module, VAZModule* parent) {
    return VAZFactory::FirstOfType(module, parent, VAZModuleType::VAZRect);
}
