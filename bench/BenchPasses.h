// The least a step that reads a block of values costs: one pass that reads
// each value once, in the vector lanes, with independent accumulators (four
// vectors of four lanes each), so that no chain of one value's result on the
// one before sets the pace. The compiler's vector types keep the lanes apart
// without any licence to reorder floating-point operations: every lane's
// minimum, maximum and square is the one a plain loop computes.
#pragma once

#include <complex>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>

namespace bench_passes {

using Float4 = float __attribute__((vector_size(16)));

constexpr int kVectors = 4;
constexpr std::size_t kBlock = 4 * kVectors;

// Extremes and sum of a pass over floats. The minimum and maximum are those
// of a plain loop `lo = std::min(lo, v)` (NaN passed over; of a +0 and a -0
// either may be the one kept); the sum is the lanes' float sums added up, a
// figure that keeps every value read, not a result.
struct ExtremesT {
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    float sum = 0.0f;
};

namespace detail {

inline Float4 Load(const float* p) {
    Float4 x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

inline Float4 Splat(float v) {
    return Float4{} + v;
}

// The lanes' extremes and sums folded into one, then the tail at [i, n).
inline void Fold(ExtremesT& r, const Float4 (&lo)[kVectors], const Float4 (&hi)[kVectors],
                 const Float4 (&sum)[kVectors]) {
    for (int k = 0; k < kVectors; ++k)
        for (int j = 0; j < 4; ++j) {
            r.lo = lo[k][j] < r.lo ? lo[k][j] : r.lo;
            r.hi = r.hi < hi[k][j] ? hi[k][j] : r.hi;
            r.sum += sum[k][j];
        }
}

inline void Take(ExtremesT& r, float v) {
    r.lo = v < r.lo ? v : r.lo;
    r.hi = r.hi < v ? v : r.hi;
    r.sum += v;
}

} // namespace detail

// Minimum, maximum and sum of the values.
inline ExtremesT Extremes(std::span<const float> values) {
    using namespace detail;
    const float* v = values.data();
    const std::size_t n = values.size();
    ExtremesT r;
    Float4 lo[kVectors], hi[kVectors], sum[kVectors];
    for (int k = 0; k < kVectors; ++k) {
        lo[k] = Splat(r.lo);
        hi[k] = Splat(r.hi);
        sum[k] = Float4{};
    }
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kVectors; ++k) {
            const Float4 x = Load(v + i + 4 * k);
            lo[k] = x < lo[k] ? x : lo[k];
            hi[k] = hi[k] < x ? x : hi[k];
            sum[k] += x;
        }
    Fold(r, lo, hi, sum);
    for (; i < n; ++i)
        Take(r, v[i]);
    return r;
}

// Minimum, maximum and sum of the squared magnitudes re*re + im*im of the
// points, each computed as a plain loop computes it (two products, one sum).
inline ExtremesT SquaredMagnitudeExtremes(std::span<const std::complex<float>> points) {
    using namespace detail;
    const float* v = reinterpret_cast<const float*>(points.data());
    const std::size_t n = points.size();
    ExtremesT r;
    Float4 lo[kVectors], hi[kVectors], sum[kVectors];
    for (int k = 0; k < kVectors; ++k) {
        lo[k] = Splat(r.lo);
        hi[k] = Splat(r.hi);
        sum[k] = Float4{};
    }
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kVectors; ++k) {
            // Points i+4k .. i+4k+3: their real parts and their imaginary parts.
            const Float4 a = Load(v + 2 * (i + 4 * k));
            const Float4 b = Load(v + 2 * (i + 4 * k) + 4);
            const Float4 re = __builtin_shufflevector(a, b, 0, 2, 4, 6);
            const Float4 im = __builtin_shufflevector(a, b, 1, 3, 5, 7);
            const Float4 m = re * re + im * im;
            lo[k] = m < lo[k] ? m : lo[k];
            hi[k] = hi[k] < m ? m : hi[k];
            sum[k] += m;
        }
    Fold(r, lo, hi, sum);
    for (; i < n; ++i)
        Take(r, v[2 * i] * v[2 * i] + v[2 * i + 1] * v[2 * i + 1]);
    return r;
}

// The same figures by a plain loop, value by value: what a check compares
// the passes with (minimum and maximum bit for bit).
inline ExtremesT PlainExtremes(std::span<const float> values) {
    ExtremesT r;
    for (float v : values)
        detail::Take(r, v);
    return r;
}

inline ExtremesT PlainSquaredMagnitudeExtremes(std::span<const std::complex<float>> points) {
    ExtremesT r;
    for (const std::complex<float>& p : points)
        detail::Take(r, p.real() * p.real() + p.imag() * p.imag());
    return r;
}

// Bit for bit the same minimum and maximum.
inline bool SameExtremes(const ExtremesT& a, const ExtremesT& b) {
    return std::memcmp(&a.lo, &b.lo, sizeof a.lo) == 0 && std::memcmp(&a.hi, &b.hi, sizeof a.hi) == 0;
}

} // namespace bench_passes
