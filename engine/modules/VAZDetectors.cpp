#include "VAZDetectors.h"

#include "Dsp.h"
#include "VAZAutoConnect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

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

// The frame-wise step of the detectors that report an extreme of the window:
// the extreme of every window that ends with one of the frame's n new values.
template <bool Max> void FrameWiseExtremes(VAZModule& module, unsigned int n) {
    unsigned int R = 0;
    const float* L = module.BuildLinearMemory_f(&R);
    const unsigned int P = module.GetRBProcessSize();
    auto* out = static_cast<float*>(module.GetOutBuffer(VAZ_DT_FLOAT));
    const bool computed = out != nullptr && L != nullptr && R >= n + P;
    if (computed)
        WindowExtremes<Max>(L, R, n, P, out);
    VAZDetectorShared::Deliver(module, true, VAZ_DT_FLOAT, computed ? n : 0, 0.0);
}

// The extreme of a sequence of values, fed piece by piece in time order, as
// dspsMax (Max) or dspsMin gives it for the whole sequence.
template <bool Max> struct RunningExtreme {
    void Add(const float* v, unsigned int n) { AddFrom<false>(v, nullptr, n); }
    // Add over the magnitudes of v, which go to dst on the way (one pass
    // where the magnitudes are taken and then read again).
    void AddMagnitudes(const float* v, float* dst, unsigned int n) { AddFrom<true>(v, dst, n); }
    template <bool Magnitudes> void AddFrom(const float* v, float* dst, unsigned int n) {
        unsigned int i = 0;
        // Eight running extremes side by side (NaN never beats, so it drops
        // out). Values that compare equal have the same bits, except the two
        // zeros: a chunk whose extreme is a zero, or the start value (no
        // value at all, or only that infinity), goes the plain way.
        constexpr unsigned int kLanes = 8;
        constexpr float kStart =
            Max ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        const unsigned int whole = n / kLanes * kLanes;
        const float* values = Magnitudes ? dst : v;
        if (whole >= 2 * kLanes) {
            // Two vectors of four: the width every x86-64 has.
            using Quad = float __attribute__((vector_size(4 * sizeof(float))));
            using QuadBits = std::uint32_t __attribute__((vector_size(4 * sizeof(float))));
            // The magnitude is the value without its sign bit, as fabs gives it.
            constexpr QuadBits kNoSign = {0x7fffffffu, 0x7fffffffu, 0x7fffffffu, 0x7fffffffu};
            Quad a, b;
            for (unsigned int k = 0; k < 4; ++k)
                a[k] = b[k] = kStart;
            for (; i < whole; i += kLanes) {
                Quad x, y;
                if constexpr (Magnitudes) {
                    QuadBits xb, yb;
                    std::memcpy(&xb, v + i, sizeof xb);
                    std::memcpy(&yb, v + i + 4, sizeof yb);
                    xb &= kNoSign;
                    yb &= kNoSign;
                    std::memcpy(&x, &xb, sizeof x);
                    std::memcpy(&y, &yb, sizeof y);
                    std::memcpy(dst + i, &x, sizeof x);
                    std::memcpy(dst + i + 4, &y, sizeof y);
                } else {
                    std::memcpy(&x, v + i, sizeof x);
                    std::memcpy(&y, v + i + 4, sizeof y);
                }
                a = (Max ? x > a : x < a) ? x : a;
                b = (Max ? y > b : y < b) ? y : b;
            }
            float m = kStart;
            for (unsigned int k = 0; k < 4; ++k) {
                m = (Max ? a[k] > m : a[k] < m) ? a[k] : m;
                m = (Max ? b[k] > m : b[k] < m) ? b[k] : m;
            }
            if (m != kStart && m != 0.0f)
                Merge(true, m);
            else
                Plain(values, whole);
        }
        if constexpr (Magnitudes)
            for (unsigned int k = i; k < n; ++k)
                dst[k] = std::fabs(v[k]);
        Plain(values + i, n - i);
    }
    void Plain(const float* v, unsigned int n) {
        for (unsigned int i = 0; i < n; ++i) {
            const float x = v[i];
            if (std::isnan(x))
                continue;
            if (!any || (Max ? x > best : x < best)) {
                best = x;
                any = true;
            }
        }
    }
    // A piece's own extreme: the running extreme is the first value that
    // beats the ones before it, and a piece's first extreme beats the earlier
    // pieces exactly when any of its values does.
    void Merge(bool anyInPiece, float pieceBest) {
        if (anyInPiece && (!any || (Max ? pieceBest > best : pieceBest < best))) {
            best = pieceBest;
            any = true;
        }
    }

    bool any = false;
    float best = 0.0f;
};

// The window of P values that ends with the newest one: its end in the ring
// (the oldest value sits at the write index, as in the linear memory).
unsigned int NewestEnd(unsigned int writeIndex, unsigned int size) {
    return writeIndex < size ? writeIndex : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Block extremes

namespace VAZDetectorShared {

void RingBlockExtremes::Reset(unsigned int size) {
    Size = size;
    const unsigned int blocks = (size + kBlock - 1) / kBlock;
    Highest.assign(KeepMax ? blocks : 0, 0.0f);
    Lowest.assign(KeepMin ? blocks : 0, 0.0f);
    Any.assign(blocks, 1);
}

void RingBlockExtremes::Written(const float* ring, unsigned int from, unsigned int n) {
    if (n == 0 || from >= Size)
        return;
    const unsigned int last = (from + std::min(n, Size - from) - 1) / kBlock;
    for (unsigned int b = from / kBlock; b <= last; ++b) {
        const unsigned int begin = b * kBlock;
        const unsigned int count = std::min(kBlock, Size - begin);
        bool any = false;
        if (KeepMax) {
            RunningExtreme<true> hi;
            hi.Add(ring + begin, count);
            Highest[b] = hi.best;
            any = hi.any;
        }
        if (KeepMin) {
            RunningExtreme<false> lo;
            lo.Add(ring + begin, count);
            Lowest[b] = lo.best;
            any = lo.any;
        }
        Any[b] = any ? 1 : 0;
    }
}

void RingBlockExtremes::WrittenMagnitudes(const float* src, float* ring, unsigned int from,
                                          unsigned int n) {
    // Whole blocks take the magnitudes and their maximum in one pass; the
    // others, and the minimum, the plain way.
    if (!KeepMax || KeepMin || from >= Size || n > Size - from) {
        dspsAbs(src, ring + from, Len(n));
        Written(ring, from, n);
        return;
    }
    const unsigned int end = from + n;
    for (unsigned int pos = from; pos < end;) {
        const unsigned int b = pos / kBlock;
        const unsigned int begin = b * kBlock;
        const unsigned int blockEnd = std::min(begin + kBlock, Size);
        const unsigned int stop = std::min(blockEnd, end);
        if (pos == begin && stop == blockEnd) {
            RunningExtreme<true> hi;
            hi.AddMagnitudes(src + (pos - from), ring + begin, blockEnd - begin);
            Highest[b] = hi.best;
            Any[b] = hi.any ? 1 : 0;
        } else {
            dspsAbs(src + (pos - from), ring + pos, Len(stop - pos));
            Written(ring, pos, stop - pos);
        }
        pos = stop;
    }
}

template <bool Max>
float RingBlockExtremes::Window(const float* ring, unsigned int end, unsigned int n) const {
    RunningExtreme<Max> extreme;
    const std::vector<float>& blocks = Max ? Highest : Lowest;
    auto stretch = [&](unsigned int from, unsigned int to) {
        while (from < to) {
            const unsigned int b = from / kBlock;
            const unsigned int begin = b * kBlock;
            const unsigned int blockEnd = std::min(begin + kBlock, Size);
            if (from == begin && blockEnd <= to) {
                extreme.Merge(Any[b] != 0, blocks[b]);
                from = blockEnd;
            } else {
                const unsigned int stop = std::min(blockEnd, to);
                extreme.Add(ring + from, stop - from);
                from = stop;
            }
        }
    };
    n = std::min(n, Size);
    end = std::min(end, Size);
    if (n > end) {
        stretch(Size - (n - end), Size);
        stretch(0, end);
    } else {
        stretch(end - n, end);
    }
    return extreme.best;
}

float RingBlockExtremes::Max(const float* ring, unsigned int end, unsigned int n) const {
    return Window<true>(ring, end, n);
}

float RingBlockExtremes::Min(const float* ring, unsigned int end, unsigned int n) const {
    return Window<false>(ring, end, n);
}

} // namespace VAZDetectorShared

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
    RBRingOnDemand = true;
}

TVRTRMS::~TVRTRMS() = default;

int TVRTRMS::OBResizeAction() {
    S = 0.0;
    return 0;
}

void TVRTRMS::RBResizeAction() {
    Pieces.clear();
    Entered = false;
    SumsOnly = SumsWillDo();
    if (SumsOnly && RBProcessSize == OBSize)
        NewestSquares.assign(OBSize, 0.0);
    else
        std::vector<double>().swap(NewestSquares);
    if (!SumsOnly)
        MakeRBRing();
}

bool TVRTRMS::SumsWillDo() const {
    const unsigned int P = RBProcessSize;
    const unsigned int F = OBSize;
    if (KeepSquares || RBUsage != RB_DOUBLE || !RBReadRequested || FrameWise(*this) || F == 0 ||
        P == 0 || P % F != 0 || P / F > kMaxPieces || RBSize != F + P)
        return false;
    // Every frame is F values only when the frame period holds a whole number
    // of samples: else the channel's frames, and a decimator's, differ in
    // size from one frame to the next (F and F - 1 values).
    return SampleRate / FrameRate == static_cast<double>(F);
}

bool TVRTRMS::SumsOnlyFrame() {
    if (!RBReadRequested || FrameWise(*this))
        return false;
    // No values, or none the ring could take: the window stays as it is.
    VAZModule* parent = GetParent();
    if (parent == nullptr)
        return true;
    const unsigned int available = parent->GetOBNumValuesAvailable();
    if (available <= ParentValuesConsumed)
        return true;
    const auto* x = static_cast<const double*>(parent->GetOutBuffer(VAZ_DT_DOUBLE));
    if (x == nullptr || available > parent->GetOBSize())
        return true;
    const unsigned int F = OBSize;
    if (available - ParentValuesConsumed != F)
        return false;
    x += ParentValuesConsumed;

    // The frame's sum of squares as the ring forms it: each square one
    // product, as the library's, added in order. One pass: the chain of
    // additions sets the pace, the products and stores fit in beside it.
    double in = 0.0;
    if (!NewestSquares.empty()) {
        double* __restrict squares = NewestSquares.data();
        for (unsigned int i = 0; i < F; ++i) {
            const double q = x[i] * x[i];
            squares[i] = q;
            in += q;
        }
    } else {
        for (unsigned int i = 0; i < F; ++i)
            in += x[i] * x[i];
    }
    // The leaving piece: the frame on record at the window's start, or ring
    // positions not written since the ring was sized, whose zeros sum to 0.
    const unsigned int leavingAt = (RBReadIndex + RBSize - RBProcessSize) % RBSize;
    double out = 0.0;
    if (!Pieces.empty() && Pieces.front().start == leavingAt && Pieces.front().count == F) {
        out = Pieces.front().sum;
        Pieces.erase(Pieces.begin());
    }
    if (Pieces.size() < kMaxPieces)
        Pieces.push_back({RBWriteIndex, F, in});
    S = S - out + in;

    RBWriteIndex += F;
    if (RBWriteIndex == RBSize)
        RBWriteIndex = 0;
    RBReadIndex = RBWriteIndex;
    ParentValuesConsumed = available;
    RBLinearValid = false;
    Entered = true;
    return true;
}

void TVRTRMS::LeaveSumsOnly() {
    SumsOnly = false;
    KeepSquares = true;
    MakeRBRing();
    if (!NewestSquares.empty()) {
        // The window is the newest frame: its squares go where the ring
        // keeps them.
        const unsigned int at = (RBWriteIndex + RBSize - OBSize) % RBSize;
        std::copy(NewestSquares.begin(), NewestSquares.end(),
                  RBRing_d.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (Entered) {
        // The squares of the frames in the window are gone: the window
        // starts empty, as after a new sizing of the buffers.
        RBReadIndex = 0;
        RBWriteIndex = 0;
        Pieces.clear();
        S = 0.0;
    }
    std::vector<double>().swap(NewestSquares);
}

void TVRTRMS::DropPieces(unsigned int from, unsigned int n) {
    std::erase_if(Pieces,
                  [&](const Piece& p) { return p.start < from + n && from < p.start + p.count; });
}

int TVRTRMS::RBFilledWriteAction_d(const double* src, double* ringPos, unsigned int n) {
    dspdSqr(src, ringPos, Len(n));
    // A piece whose values are overwritten no longer holds its sum.
    if (!Pieces.empty())
        DropPieces(static_cast<unsigned int>(ringPos - RBRing_d.data()), n);
    return 0;
}

int TVRTRMS::RBFilledReadAction_d(const double* entering, const double* leaving, double* dest,
                                  unsigned int n) {
    const auto leavingAt = static_cast<unsigned int>(leaving - RBRing_d.data());
    if (!FrameWise(*this)) {
        // Plain sums, each one chain of additions in order; the leaving
        // values' sum is the one they had when they entered as the same piece
        // (the same values in the same order), else they are read again.
        double in = 0.0;
        for (unsigned int i = 0; i < n; ++i)
            in += entering[i];
        double out = 0.0;
        if (!Pieces.empty() && Pieces.front().start == leavingAt && Pieces.front().count == n) {
            out = Pieces.front().sum;
            Pieces.erase(Pieces.begin());
        } else {
            for (unsigned int i = 0; i < n; ++i)
                out += leaving[i];
            DropPieces(leavingAt, n);
        }
        if (Pieces.size() < kMaxPieces)
            Pieces.push_back({static_cast<unsigned int>(entering - RBRing_d.data()), n, in});
        S = S - out + in;
        return 0;
    }
    DropPieces(leavingAt, n);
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
    if (SumsOnly && !SumsOnlyFrame())
        LeaveSumsOnly();
    if (!SumsOnly && ProcessRB(RB_DOUBLE) != 0)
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

template <bool Max> void VAZWindowExtreme<Max>::RBResizeAction() {
    Blocks.Reset(static_cast<unsigned int>(RBRing_f.size()));
}

template <bool Max> void VAZWindowExtreme<Max>::Written(const float* ringPos, unsigned int n) {
    Blocks.Written(RBRing_f.data(), static_cast<unsigned int>(ringPos - RBRing_f.data()), n);
}

template <bool Max>
void VAZWindowExtreme<Max>::WrittenMagnitudes(const float* src, float* ringPos, unsigned int n) {
    Blocks.WrittenMagnitudes(src, RBRing_f.data(),
                             static_cast<unsigned int>(ringPos - RBRing_f.data()), n);
}

template <bool Max>
int VAZWindowExtreme<Max>::RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) {
    dspsCopy(src, ringPos, Len(n));
    Written(ringPos, n);
    return 0;
}

template <bool Max> int VAZWindowExtreme<Max>::SignalProcessing() {
    VAZModule::SignalProcessing();
    const unsigned int n = FeedRing(*this);
    if (FrameWise(*this)) {
        FrameWiseExtremes<Max>(*this, n);
        return 0;
    }
    const auto size = static_cast<unsigned int>(RBRing_f.size());
    const unsigned int P = RBProcessSize;
    double v = 0.0;
    if (size > 0 && P > 0 && size >= P) {
        const unsigned int end = NewestEnd(RBWriteIndex, size);
        v = Max ? Blocks.Max(RBRing_f.data(), end, P) : Blocks.Min(RBRing_f.data(), end, P);
    }
    VAZDetectorShared::Deliver(*this, false, VAZ_DT_FLOAT, 0, v);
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
    WrittenMagnitudes(src, ringPos, n);
    return 0;
}

VAZPeakToPeak::VAZPeakToPeak() : VAZLevelDetector(VAZModuleType::VAZPeakToPeak, VAZ_DT_FLOAT) {}

VAZPeakToPeak::~VAZPeakToPeak() = default;

void VAZPeakToPeak::RBResizeAction() {
    Blocks.Reset(static_cast<unsigned int>(RBRing_f.size()));
}

int VAZPeakToPeak::RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) {
    dspsCopy(src, ringPos, Len(n));
    Blocks.Written(RBRing_f.data(), static_cast<unsigned int>(ringPos - RBRing_f.data()), n);
    return 0;
}

int VAZPeakToPeak::SignalProcessing() {
    VAZModule::SignalProcessing();
    const unsigned int n = FeedRing(*this);
    const unsigned int P = RBProcessSize;
    if (FrameWise(*this)) {
        unsigned int R = 0;
        const float* L = BuildLinearMemory_f(&R);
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
        const auto size = static_cast<unsigned int>(RBRing_f.size());
        // A float difference, as the frame-wise values are.
        if (size > 0 && P > 0 && size >= P) {
            const unsigned int end = NewestEnd(RBWriteIndex, size);
            v = Blocks.Max(RBRing_f.data(), end, P) - Blocks.Min(RBRing_f.data(), end, P);
        }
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
