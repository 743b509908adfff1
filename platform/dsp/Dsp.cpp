/*
 * Provides elementwise arithmetic, reductions, conversions, resampling and window functions on
 * plain arrays of 16-bit integers, floats, doubles and complex values. The public functions are
 * mostly thin typed wrappers that hand a small operation to a few shared templates, which turn a
 * null pointer or an empty length into a call that does nothing. Float sums and the
 * centre-and-window step also have an AVX build, picked once per process from what the processor
 * supports and an upper limit read from the environment. Both builds use the same order of
 * operations, so that the choice affects speed and not the result.
 */
#include "Dsp.h"

#include <immintrin.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

// The guard shared by the helpers below: zero and negative lengths are refused along with null
// pointers, so callers may pass an empty block without checking first.
bool Ok(const void* p, int n) {
    return p != nullptr && n > 0;
}
bool Ok(const void* a, const void* b, int n) {
    return a != nullptr && b != nullptr && n > 0;
}
bool Ok(const void* a, const void* b, const void* c, int n) {
    return a != nullptr && b != nullptr && c != nullptr && n > 0;
}

template <class T> void Fill(T value, T* v, int n) {
    for (int i = 0; Ok(v, n) && i < n; ++i) {
        v[i] = value;
    }
}

// Copies upwards from index 0. In an overlap dst may therefore start below src; if it started
// above, values would be overwritten before they were read.
template <class T> void Copy(const T* src, T* dst, int n) {
    if (!Ok(src, dst, n) || src == dst) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        dst[i] = src[i];
    }
}

// dst[i] = op(a[i], b[i]); element by element so dst may alias a or b.
template <class T, class Op> void Binary(const T* a, const T* b, T* dst, int n, Op op) {
    if (!Ok(a, b, dst, n)) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        dst[i] = op(a[i], b[i]);
    }
}

// Source and target types may differ, which lets the conversions and the complex-to-real functions
// share this loop. Passing the same pointer twice works in place, as each value is read before its
// slot is written.
template <class S, class D, class Op> void Unary(const S* src, D* dst, int n, Op op) {
    if (!Ok(src, dst, n)) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        dst[i] = op(src[i]);
    }
}

constexpr auto kAdd = [](auto x, auto y) { return x + y; };
constexpr auto kSub = [](auto x, auto y) { return x - y; };
constexpr auto kMul = [](auto x, auto y) { return x * y; };
// The conjugate falls on the first operand, so swapping the arguments gives the conjugate of the
// result. This decides the order in which the MulConj wrappers pass theirs.
constexpr auto kMulConj = [](auto x, auto y) { return std::conj(x) * y; };

// Finds the largest or smallest value and its first position, skipping NaN. For {NaN, -3, -1, -1}
// and wantMax it returns -1 with index 2, since an equal later value does not replace the first.
// An empty, null or all-NaN input gives 0 at index 0, which a caller cannot tell from a real 0
// found there.
template <class T> T Extreme(const T* v, int n, int& index, bool wantMax) {
    index = 0;
    bool any = false;
    T best = T(0);
    for (int i = 0; v && i < n; ++i) {
        if (std::isnan(v[i])) {
            continue;
        }
        // Without any, the starting value 0 would win over purely negative data in a maximum
        // search, and over purely positive data in a minimum search.
        if (!any || (wantMax ? v[i] > best : v[i] < best)) {
            best = v[i];
            index = i;
            any = true;
        }
    }
    return best;
}

// Rounds halves away from zero (2.5 to 3, -2.5 to -3) or cuts towards zero (-2.7 to -2). NaN
// becomes 0.
template <class IntT> IntT ToInt(double x, bool truncate) {
    constexpr double lo = static_cast<double>(std::numeric_limits<IntT>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<IntT>::max());
    if (std::isnan(x)) {
        return 0;
    }
    x = truncate ? std::trunc(x) : std::round(x);
    // Limiting must come before the cast, because converting an out-of-range double to an integer
    // is undefined. For 16 bits 40000 ends as 32767.
    if (x < lo) {
        x = lo;
    } else if (x > hi) {
        x = hi;
    }
    return static_cast<IntT>(x);
}

// Keeps every factor-th value of a stream that arrives in blocks; phase carries the position over.
// With factor 4, phase 1 and n = 10 it keeps indices 1, 5 and 9 and sets phase to 3, since stream
// position 13 is index 3 of the next block. Invalid arguments return 0 and leave phase alone. As
// count never passes i, dst may equal src.
template <class T> int DownSample(const T* src, int n, int factor, int& phase, T* dst) {
    if (factor < 1 || n < 0 || (n > 0 && (!src || !dst))) {
        return 0;
    }
    int p = phase % factor;
    // The remainder takes the sign of phase in C++, so a negative phase is moved up into 0 to
    // factor - 1: -1 with factor 4 becomes 3.
    if (p < 0) {
        p += factor;
    }
    int count = 0;
    for (int i = p; i < n; i += factor) {
        dst[count++] = src[i];
    }
    // Position of the next value to keep, counted from the next block.
    phase = static_cast<int>(((static_cast<long long>(p) - n) % factor + factor) % factor);
    return count;
}

// Puts a zero after each value: {1, 2, 3} becomes {1, 0, 2, 0, 3, 0}. dst must have room for 2 * n
// values.
template <class T> void UpSample2(const T* src, int n, T* dst) {
    if (!Ok(src, dst, n)) {
        return;
    }
    // Backwards so that src may be the first half of dst.
    for (int i = n - 1; i >= 0; --i) {
        const T x = src[i];
        dst[2 * i + 1] = T(0);
        dst[2 * i] = x;
    }
}

// Periodic window: v[i] *= f(i / n); a window of one value is 1.
template <class F> void ApplyPeriodic(float* v, int n, F f) {
    if (!Ok(v, n) || n == 1) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        // x starts at 0 and stops one step short of 1. With n = 4 it takes 0, 0.25, 0.5 and 0.75,
        // so the closing point of the window belongs to the next period.
        const double x = static_cast<double>(i) / static_cast<double>(n);
        v[i] = static_cast<float>(static_cast<double>(v[i]) * f(x));
    }
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

} // namespace

// --- fill, zero, copy ------------------------------------------------------
void dspwCopy(const std::int16_t* src, std::int16_t* dst, int n) {
    Copy(src, dst, n);
}
void dspsZero(float* v, int n) {
    // The literal has to have the element type, because Fill deduces T from both the value and the
    // pointer; 0.0 would not compile with a float vector.
    Fill(0.0f, v, n);
}
void dspdZero(double* v, int n) {
    Fill(0.0, v, n);
}
void dspcZero(DspCplxF* v, int n) {
    Fill(DspCplxF(), v, n);
}
void dspzZero(DspCplxD* v, int n) {
    Fill(DspCplxD(), v, n);
}
void dspsSet(float value, float* v, int n) {
    Fill(value, v, n);
}
void dspdSet(double value, double* v, int n) {
    Fill(value, v, n);
}
void dspcSet(DspCplxF value, DspCplxF* v, int n) {
    Fill(value, v, n);
}
void dspzSet(DspCplxD value, DspCplxD* v, int n) {
    Fill(value, v, n);
}
void dspsCopy(const float* src, float* dst, int n) {
    Copy(src, dst, n);
}
void dspdCopy(const double* src, double* dst, int n) {
    Copy(src, dst, n);
}
void dspcCopy(const DspCplxF* src, DspCplxF* dst, int n) {
    Copy(src, dst, n);
}
void dspzCopy(const DspCplxD* src, DspCplxD* dst, int n) {
    Copy(src, dst, n);
}

// --- two-vector arithmetic -------------------------------------------------
void dspsAdd(const float* src, float* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kAdd);
}
void dspsAdd(const float* a, const float* b, float* dst, int n) {
    Binary(a, b, dst, n, kAdd);
}
void dspdAdd(const double* src, double* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kAdd);
}
void dspdAdd(const double* a, const double* b, double* dst, int n) {
    Binary(a, b, dst, n, kAdd);
}
void dspcAdd(const DspCplxF* src, DspCplxF* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kAdd);
}
void dspcAdd(const DspCplxF* a, const DspCplxF* b, DspCplxF* dst, int n) {
    Binary(a, b, dst, n, kAdd);
}
void dspzAdd(const DspCplxD* src, DspCplxD* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kAdd);
}
void dspzAdd(const DspCplxD* a, const DspCplxD* b, DspCplxD* dst, int n) {
    Binary(a, b, dst, n, kAdd);
}

// The target is the left operand: srcDst becomes srcDst - src, not the reverse.
void dspsSub(const float* src, float* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kSub);
}
void dspsSub(const float* a, const float* b, float* dst, int n) {
    Binary(a, b, dst, n, kSub);
}
void dspdSub(const double* src, double* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kSub);
}
void dspdSub(const double* a, const double* b, double* dst, int n) {
    Binary(a, b, dst, n, kSub);
}
void dspcSub(const DspCplxF* src, DspCplxF* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kSub);
}
void dspcSub(const DspCplxF* a, const DspCplxF* b, DspCplxF* dst, int n) {
    Binary(a, b, dst, n, kSub);
}
void dspzSub(const DspCplxD* src, DspCplxD* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kSub);
}
void dspzSub(const DspCplxD* a, const DspCplxD* b, DspCplxD* dst, int n) {
    Binary(a, b, dst, n, kSub);
}

void dspsMul(const float* src, float* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kMul);
}
void dspsMul(const float* a, const float* b, float* dst, int n) {
    Binary(a, b, dst, n, kMul);
}
void dspdMul(const double* src, double* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kMul);
}
void dspdMul(const double* a, const double* b, double* dst, int n) {
    Binary(a, b, dst, n, kMul);
}
void dspcMul(const DspCplxF* src, DspCplxF* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kMul);
}
void dspcMul(const DspCplxF* a, const DspCplxF* b, DspCplxF* dst, int n) {
    Binary(a, b, dst, n, kMul);
}
void dspzMul(const DspCplxD* src, DspCplxD* srcDst, int n) {
    Binary(srcDst, src, srcDst, n, kMul);
}
void dspzMul(const DspCplxD* a, const DspCplxD* b, DspCplxD* dst, int n) {
    Binary(a, b, dst, n, kMul);
}

void dspcMulConj(const DspCplxF* a, const DspCplxF* b, DspCplxF* dst, int n) {
    Binary(a, b, dst, n, kMulConj);
}
// Unlike Sub, src goes first here, because it is the one to be conjugated: srcDst becomes
// conj(src) * srcDst. With src = i and srcDst = 2 the result is -2i.
void dspcMulConj(const DspCplxF* src, DspCplxF* srcDst, int n) {
    Binary(src, srcDst, srcDst, n, kMulConj);
}
void dspzMulConj(const DspCplxD* a, const DspCplxD* b, DspCplxD* dst, int n) {
    Binary(a, b, dst, n, kMulConj);
}
void dspzMulConj(const DspCplxD* src, DspCplxD* srcDst, int n) {
    Binary(src, srcDst, srcDst, n, kMulConj);
}

// --- scaling ---------------------------------------------------------------
void dspsMpy1(double factor, float* v, int n) {
    Unary(v, v, n,
          [factor](float x) { return static_cast<float>(static_cast<double>(x) * factor); });
}
void dspdMpy1(double factor, double* v, int n) {
    Unary(v, v, n, [factor](double x) { return x * factor; });
}
void dspcMpy1(DspCplxF factor, DspCplxF* v, int n) {
    Unary(v, v, n, [factor](DspCplxF x) { return x * factor; });
}
void dspzMpy1(DspCplxD factor, DspCplxD* v, int n) {
    Unary(v, v, n, [factor](DspCplxD x) { return x * factor; });
}
void dspsSubC(float value, float* v, int n) {
    Unary(v, v, n, [value](float x) { return x - value; });
}
void dspdSubC(double value, double* v, int n) {
    Unary(v, v, n, [value](double x) { return x - value; });
}

// --- one-vector functions --------------------------------------------------
void dspsAbs(const float* src, float* dst, int n) {
    Unary(src, dst, n, [](float x) { return std::fabs(x); });
}
void dspdAbs(const double* src, double* dst, int n) {
    Unary(src, dst, n, [](double x) { return std::fabs(x); });
}
void dspsSqr(const float* src, float* dst, int n) {
    Unary(src, dst, n, [](float x) { return x * x; });
}
void dspdSqr(const double* src, double* dst, int n) {
    Unary(src, dst, n, [](double x) { return x * x; });
}
// A negative input gives NaN; nothing is clamped first.
void dspsSqrt(const float* src, float* dst, int n) {
    Unary(src, dst, n, [](float x) { return std::sqrt(x); });
}
void dspdSqrt(const double* src, double* dst, int n) {
    Unary(src, dst, n, [](double x) { return std::sqrt(x); });
}
// Raises values below level to level. A NaN compares false and so passes through unchanged.
void dspsThreshLT(const float* src, float* dst, int n, float level) {
    Unary(src, dst, n, [level](float x) { return x < level ? level : x; });
}
void dspdThreshLT(const double* src, double* dst, int n, double level) {
    Unary(src, dst, n, [level](double x) { return x < level ? level : x; });
}

void dspcMag(const DspCplxF* src, float* dst, int n) {
    Unary(src, dst, n, [](DspCplxF z) { return std::abs(z); });
}
void dspzMag(const DspCplxD* src, double* dst, int n) {
    Unary(src, dst, n, [](DspCplxD z) { return std::abs(z); });
}
// The angle is in radians from -pi to pi, and atan2 takes the quadrant from the signs of both
// parts.
void dspcPhase(const DspCplxF* src, float* dst, int n) {
    Unary(src, dst, n, [](DspCplxF z) { return std::atan2(z.imag(), z.real()); });
}
void dspzPhase(const DspCplxD* src, double* dst, int n) {
    Unary(src, dst, n, [](DspCplxD z) { return std::atan2(z.imag(), z.real()); });
}
// The squared magnitude, without the square root that dspcMag takes. Squaring in float overflows
// to infinity once a part exceeds about 1.8e19, even where the magnitude itself would still fit.
void dspcPower(const DspCplxF* src, float* dst, int n) {
    Unary(src, dst, n, [](DspCplxF z) { return z.real() * z.real() + z.imag() * z.imag(); });
}
void dspzPower(const DspCplxD* src, double* dst, int n) {
    Unary(src, dst, n, [](DspCplxD z) { return z.real() * z.real() + z.imag() * z.imag(); });
}

// --- reductions ------------------------------------------------------------
namespace {

// Eight running sums rather than one: a single chain of dependent additions
// would make this the slowest pass over a block. Lane k takes v[i + k] of
// every full group of eight, the rest adds on its own, then the lanes in
// order; both widths below do exactly that.
constexpr int kSumLanes = 8;

// With n = 10 the lanes take v[0] to v[7], then s starts with v[8] + v[9] and the lanes are added
// to it in order. Floating-point addition depends on order, so a change here must be made in
// SumDAvx as well or the two may differ in the last bits.
double SumDPlain(const float* v, int n) {
    double lanes[kSumLanes] = {};
    int i = 0;
    for (; i + kSumLanes <= n; i += kSumLanes) {
        for (int k = 0; k < kSumLanes; ++k) {
            lanes[k] += v[i + k];
        }
    }
    double s = 0.0;
    for (; i < n; ++i) {
        s += v[i];
    }
    for (double lane : lanes) {
        s += lane;
    }
    return s;
}

// The lanes as two vectors of four doubles. A block is mostly read from far
// caches or memory (the ring of one channel of many), so the loads are asked
// for well ahead.
constexpr int kSumAhead = 256;
// May run only on a processor with AVX, as the attribute lets the compiler use those instructions
// throughout the function. It does not check this itself.
__attribute__((target("avx"))) double SumDAvx(const float* v, int n) {
    __m256d low = _mm256_setzero_pd();
    __m256d high = _mm256_setzero_pd();
    int i = 0;
    for (; i + kSumLanes <= n; i += kSumLanes) {
        // Near the end of the block this address lies beyond the data. That does no harm, because
        // a prefetch is only a hint and does not fault. The distance counts floats, so it is 1024
        // bytes.
        _mm_prefetch(reinterpret_cast<const char*>(v + i + kSumAhead), _MM_HINT_T0);
        // Four floats are widened to double before the addition, as in the plain version. low
        // holds lanes 0 to 3 and high lanes 4 to 7; the loads do not require v to be aligned.
        low = _mm256_add_pd(low, _mm256_cvtps_pd(_mm_loadu_ps(v + i)));
        high = _mm256_add_pd(high, _mm256_cvtps_pd(_mm_loadu_ps(v + i + 4)));
    }
    double lanes[kSumLanes];
    // Back to an array in lane order, so that the closing additions match SumDPlain step by step.
    _mm256_storeu_pd(lanes, low);
    _mm256_storeu_pd(lanes + 4, high);
    double s = 0.0;
    for (; i < n; ++i) {
        s += v[i];
    }
    for (double lane : lanes) {
        s += lane;
    }
    return s;
}

// dst[i] = (src[i] - mean) * w[i]; one body per machine width, every value
// the same two operations.
__attribute__((always_inline)) inline void CentreWindowBody(const float* __restrict src, float mean,
                                                            const float* __restrict w,
                                                            float* __restrict dst, int n) {
    // The __restrict qualifiers promise that dst overlaps neither src nor w, which lets the
    // compiler vectorise the loop without overlap checks. Calling it in place would break that
    // promise.
    for (int i = 0; i < n; ++i) {
        dst[i] = (src[i] - mean) * w[i];
    }
}
void CentreWindowPlain(const float* src, float mean, const float* w, float* dst, int n) {
    CentreWindowBody(src, mean, w, dst, n);
}
// The shared body is forced inline so that it is compiled under this function's target and gets
// AVX code; as a separate function it would keep the default instruction set.
__attribute__((target("avx"))) void CentreWindowAvx(const float* src, float mean, const float* w,
                                                    float* dst, int n) {
    CentreWindowBody(src, mean, w, dst, n);
}

} // namespace

// Runs the build named by the caller. Any family other than Sse leads to the AVX code, Avx512
// included, and the processor is not asked, so the caller has to check DspIsaRuns first. A
// negative or zero n gives 0.
double dspsSumDOn(DspIsa family, const float* v, int n) {
    if (v == nullptr) {
        return 0.0;
    }
    return family == DspIsa::Sse ? SumDPlain(v, n) : SumDAvx(v, n);
}

double dspsSumD(const float* v, int n) {
    // Decided on the first call and kept for the life of the process. Avx is the highest family
    // asked for, as there is no wider version of this sum.
    static const DspIsa family = DspIsaRuns(DspIsa::Avx) ? DspIsa::Avx : DspIsa::Sse;
    return dspsSumDOn(family, v, n);
}

// Same choice and same precondition on family as dspsSumDOn. dst must be separate from src and w
// because of the __restrict body underneath.
void dspsCentreWindowOn(DspIsa family, const float* src, float mean, const float* w, float* dst,
                        int n) {
    if (!Ok(src, w, dst, n)) {
        return;
    }
    if (family == DspIsa::Sse) {
        CentreWindowPlain(src, mean, w, dst, n);
    } else {
        CentreWindowAvx(src, mean, w, dst, n);
    }
}

void dspsCentreWindow(const float* src, float mean, const float* w, float* dst, int n) {
    static const DspIsa family = DspIsaRuns(DspIsa::Avx) ? DspIsa::Avx : DspIsa::Sse;
    dspsCentreWindowOn(family, src, mean, w, dst, n);
}

// Adds in double and rounds once at the end. For {16777216, 1, 1} this gives 16777218, whereas a
// running float sum would stay at 16777216.
float dspsSum(const float* v, int n) {
    return static_cast<float>(dspsSumD(v, n));
}
double dspdSum(const double* v, int n) {
    double s = 0.0;
    for (int i = 0; v && i < n; ++i) {
        s += v[i];
    }
    return s;
}
// Both parts are summed in double, for the same reason as in dspsSum.
DspCplxF dspcSum(const DspCplxF* v, int n) {
    DspCplxD s;
    for (int i = 0; v && i < n; ++i) {
        s += DspCplxD(v[i].real(), v[i].imag());
    }
    return {static_cast<float>(s.real()), static_cast<float>(s.imag())};
}
DspCplxD dspzSum(const DspCplxD* v, int n) {
    DspCplxD s;
    for (int i = 0; v && i < n; ++i) {
        s += v[i];
    }
    return s;
}
// The length check also keeps n = 0 away from the division. The quotient is taken in double before
// rounding to float.
float dspsMean(const float* v, int n) {
    if (!Ok(v, n)) {
        return 0.0f;
    }
    return static_cast<float>(dspsSumD(v, n) / n);
}
double dspdMean(const double* v, int n) {
    return Ok(v, n) ? dspdSum(v, n) / n : 0.0;
}

float dspsMax(const float* v, int n) {
    // Left unset on purpose: Extreme assigns the index before anything else, and it is not used
    // here.
    int i;
    return Extreme(v, n, i, true);
}
float dspsMin(const float* v, int n) {
    int i;
    return Extreme(v, n, i, false);
}
double dspdMax(const double* v, int n) {
    int i;
    return Extreme(v, n, i, true);
}
double dspdMin(const double* v, int n) {
    int i;
    return Extreme(v, n, i, false);
}
float dspsMaxIdx(const float* v, int n, int& index) {
    return Extreme(v, n, index, true);
}
float dspsMinIdx(const float* v, int n, int& index) {
    return Extreme(v, n, index, false);
}
double dspdMaxIdx(const double* v, int n, int& index) {
    return Extreme(v, n, index, true);
}
double dspdMinIdx(const double* v, int n, int& index) {
    return Extreme(v, n, index, false);
}

// --- conversions -----------------------------------------------------------
void dspwToS(const std::int16_t* src, float* dst, int n) {
    Unary(src, dst, n, [](std::int16_t x) { return static_cast<float>(x); });
}
void dspwToD(const std::int16_t* src, double* dst, int n) {
    Unary(src, dst, n, [](std::int16_t x) { return static_cast<double>(x); });
}
void dspsToD(const float* src, double* dst, int n) {
    if (!Ok(src, dst, n)) {
        return;
    }
    // Backwards: a float vector may sit at the start of its double target.
    for (int i = n - 1; i >= 0; --i) {
        dst[i] = static_cast<double>(src[i]);
    }
}
void dspdToS(const double* src, float* dst, int n) {
    Unary(src, dst, n, [](double x) { return static_cast<float>(x); });
}
// Rounds to the nearest integer and saturates: 32767.6 gives 32767 and NaN gives 0.
void dspdToW(const double* src, std::int16_t* dst, int n) {
    Unary(src, dst, n, [](double x) { return ToInt<std::int16_t>(x, false); });
}
// Treats the complex target as floats in the order real, imaginary, so the zeros UpSample2 inserts
// become the imaginary parts. The real input may occupy the first half of dst.
void dspsToC(const float* src, DspCplxF* dst, int n) {
    UpSample2(src, n, reinterpret_cast<float*>(dst));
}
void dspdToZ(const double* src, DspCplxD* dst, int n) {
    UpSample2(src, n, reinterpret_cast<double*>(dst));
}

// Only a word size of 16 is supported; another size, a null pointer or a negative length returns
// false with nothing written. n = 0 with valid pointers counts as success. Values out of range
// saturate.
bool dspsFloatToInt(const float* src, void* dst, int n, int wordSize, int flags) {
    if (!src || !dst || n < 0 || wordSize != 16) {
        return false;
    }
    const bool truncate = (flags & DSP_TRUNC_ZERO) != 0;
    auto* out = static_cast<std::int16_t*>(dst);
    for (int i = 0; i < n; ++i) {
        out[i] = ToInt<std::int16_t>(src[i], truncate);
    }
    return true;
}

// --- sampling --------------------------------------------------------------
int dspsDownSample(const float* src, int n, int factor, int& phase, float* dst) {
    return DownSample(src, n, factor, phase, dst);
}
int dspdDownSample(const double* src, int n, int factor, int& phase, double* dst) {
    return DownSample(src, n, factor, phase, dst);
}
void dspsUpSample2(const float* src, int n, float* dst) {
    UpSample2(src, n, dst);
}
void dspdUpSample2(const double* src, int n, double* dst) {
    UpSample2(src, n, dst);
}

// --- windows ---------------------------------------------------------------
void dspsWinHann(float* v, int n) {
    ApplyPeriodic(v, n, [](double x) { return 0.5 - 0.5 * std::cos(kTwoPi * x); });
}
// Does not fall to zero at the edge: the first factor is 0.54 - 0.46 = 0.08.
void dspsWinHamming(float* v, int n) {
    ApplyPeriodic(v, n, [](double x) { return 0.54 - 0.46 * std::cos(kTwoPi * x); });
}
// The three terms cancel at x = 0 (0.42 - 0.5 + 0.08) and add up to 1 at x = 0.5.
void dspsWinBlackman(float* v, int n) {
    ApplyPeriodic(v, n, [](double x) {
        return 0.42 - 0.5 * std::cos(kTwoPi * x) + 0.08 * std::cos(2.0 * kTwoPi * x);
    });
}
// A triangle that rises from 0 at x = 0 to 1 at x = 0.5 and falls again.
void dspsWinBartlett(float* v, int n) {
    ApplyPeriodic(v, n, [](double x) { return 1.0 - std::fabs(2.0 * x - 1.0); });
}
void dspsWinKaiserLike(float* v, int n, double p) {
    // A p that is negative, zero, infinite or NaN becomes 0. The Bessel function is 1 there, so
    // every factor is 1 and the data stay unchanged.
    const double beta = (std::isfinite(p) && p > 0.0) ? p : 0.0;
    const double norm = std::cyl_bessel_i(0.0, beta);
    ApplyPeriodic(v, n, [beta, norm](double x) {
        const double t = 2.0 * x - 1.0;
        // t runs from -1 towards 1 and is 0 in the middle, where dividing by norm makes the factor
        // exactly 1. The max keeps the square root's argument from going below zero.
        return std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1.0 - t * t))) / norm;
    });
}

// Letter case is ignored, so "AVX" gives Avx. Null, empty or unknown text gives Avx512, the
// highest family, which as a cap means no restriction.
DspIsa DspIsaFromText(const char* text) {
    std::string t;
    for (const char* p = text ? text : ""; *p; ++p)
        t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    if (t == "sse")
        return DspIsa::Sse;
    if (t == "avx")
        return DspIsa::Avx;
    return DspIsa::Avx512;
}

DspIsa DspIsaCap() {
    // The environment is read once; changing the variable after the first call has no effect.
    static const DspIsa cap = DspIsaFromText(std::getenv("PX_DSP_ISA"));
    return cap;
}

bool DspIsaRuns(DspIsa family) {
    static const bool avx = __builtin_cpu_supports("avx");
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    // Relies on the enumerators rising from Sse through Avx to Avx512. With PX_DSP_ISA set to sse,
    // asking for Avx gives false even on a processor that has it, and the sums take the plain
    // path.
    if (static_cast<int>(family) > static_cast<int>(DspIsaCap()))
        return false;
    switch (family) {
    case DspIsa::Sse:
        return true;
    case DspIsa::Avx:
        return avx;
    case DspIsa::Avx512:
        return avx512;
    }
    return false;
}

// Gives the spellings that DspIsaFromText accepts, so a name can be turned back into its family. A
// value outside the enumerators gives an empty string.
const char* DspIsaName(DspIsa family) {
    switch (family) {
    case DspIsa::Sse:
        return "sse";
    case DspIsa::Avx:
        return "avx";
    case DspIsa::Avx512:
        return "avx512";
    }
    return "";
}
