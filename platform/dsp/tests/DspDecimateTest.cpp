// The decimate-by-2 FIR kernels on split inputs, every vector width, against
// the plain loops over the interleaved input, bit for bit: odd and even
// counts around each block size, both starting phases of the input, every
// catalogue-like length, values with signed zeros, subnormals, infinities.
#include "DspDecimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// Named, as the test files of a library are compiled together.
namespace decimate2 {

// A linear congruential step, wrapping modulo 2^64, makes the same samples for the same seed. Its
// top 53 bits give u in [-0.5, 0.5), which ldexp scales by a power of two from -30 to 30. With
// magnitudes this far apart the rounding of a sum depends on the order of its additions, so a
// kernel that adds in another order shows up.
std::vector<double> Input(int n, std::uint64_t seed) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const double u = static_cast<double>(seed >> 11) * 0x1.0p-53 - 0.5;
        x[static_cast<std::size_t>(i)] = std::ldexp(u, static_cast<int>(seed % 61) - 30);
    }
    return x;
}

std::vector<double> Taps(int count) {
    std::vector<double> t;
    // The taps alternate in sign and shrink without symmetry: 1/3, then -1/10.1 + 0.001, about
    // -0.098. A tap used at the wrong place therefore changes the sum.
    for (int i = 0; i < count; ++i)
        t.push_back((i % 2 == 0 ? 1.0 : -1.0) / (3.0 + 7.1 * i) + 1e-3 * i);
    return t;
}

// The plain loops: output c from x[2c, + length).
void PlainHalfBand(const std::vector<double>& taps, int half, const double* x, double* y,
                   int count) {
    // With half = 2 the length is 7 and the centre 3, and the taps weigh w[0] + w[6] and w[2] +
    // w[4]. The centre, 2 * half - 1, is always odd, so the pairs come from the even samples of a
    // window and the centre from the odd ones.
    const int length = 4 * half - 1;
    const int centre = (length - 1) / 2;
    for (int c = 0; c < count; ++c) {
        const double* w = x + 2 * c;
        // The centre goes in first, then the pairs from the outside inwards, each added before it
        // is multiplied. The comparison is bitwise, so this order binds the kernels too.
        double sum = 0.5 * w[centre];
        for (int i = 0; i < half; ++i)
            sum += taps[static_cast<std::size_t>(i)] * (w[2 * i] + w[length - 1 - 2 * i]);
        y[c] = sum;
    }
}

void PlainFull(const std::vector<double>& taps, const double* x, double* y, int count) {
    const int length = static_cast<int>(taps.size());
    for (int c = 0; c < count; ++c) {
        const double* w = x + 2 * c;
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += taps[static_cast<std::size_t>(i)] * w[i];
        y[c] = sum;
    }
}

std::vector<DspGroupKernel> Kernels() {
    std::vector<DspGroupKernel> k;
    for (DspGroupKernel kernel : {DspGroupKernel::Sse, DspGroupKernel::Avx, DspGroupKernel::Avx512})
        if (DspGroupKernelRuns(kernel))
            k.push_back(kernel);
    return k;
}

// memcmp tells -0.0 from +0.0, which == would not. A failed ASSERT leaves just this function, so
// Check still goes on to the next kernel.
void ExpectSameBits(const std::vector<double>& a, const std::vector<double>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0)
            << "at " << i << ": " << a[i] << " vs " << b[i];
}

// Runs one case: the input from offset start (so both parities of the
// interleaved input meet the split), count outputs.
template <class Plain, class Split>
void Check(int length, int count, int start, const std::vector<double>& x, Plain plain,
           Split split) {
    SCOPED_TRACE(testing::Message()
                 << "length " << length << " count " << count << " start " << start);
    // The last window starts at 2 * (count - 1): count 3 with length 7 uses 11 samples. Count 0
    // needs its own case, as the formula would give length - 2.
    const int used = count > 0 ? 2 * (count - 1) + length : 0;
    ASSERT_LE(start + used, static_cast<int>(x.size()));
    std::vector<double> expected(static_cast<std::size_t>(count) + 1, 7.0);
    plain(x.data() + start, expected.data(), count);
    // 11 samples split into 6 even and 5 odd ones. The extra element keeps both vectors non-empty
    // for count 0.
    std::vector<double> even(static_cast<std::size_t>(used + 1) / 2 + 1);
    std::vector<double> odd(static_cast<std::size_t>(used) / 2 + 1);
    DspSplitEvenOdd(x.data() + start, used, even.data(), odd.data());
    for (int k = 0; k < used; ++k)
        ASSERT_EQ(x[static_cast<std::size_t>(start + k)],
                  (k % 2 == 0 ? even : odd)[static_cast<std::size_t>(k / 2)]);
    for (DspGroupKernel kernel : Kernels()) {
        SCOPED_TRACE(static_cast<int>(kernel));
        std::vector<double> y(static_cast<std::size_t>(count) + 1, 7.0);
        split(kernel, even.data(), odd.data(), y.data(), count);
        ExpectSameBits(y, expected); // the value past the end stays untouched
    }
}

TEST(DspDecimate2, HalfBandEveryWidthEqualsThePlainLoop) {
    std::vector<double> x = Input(4096, 11);
    x[100] = -0.0;
    x[101] = 0.0;
    x[333] = std::numeric_limits<double>::denorm_min();
    // Of the counts below, just 1000 and 1001 read this far, so the infinity meets the last
    // outputs of the long runs.
    x[2000] = std::numeric_limits<double>::infinity();
    x[2400] = -std::numeric_limits<double>::infinity();
    for (int half : {2, 3, 4, 5, 6, 19}) {
        const std::vector<double> taps = Taps(half);
        const int length = 4 * half - 1;
        for (int count : {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 1000, 1001})
            for (int start : {0, 1}) {
                if (start + 2 * (count - 1) + length > static_cast<int>(x.size()))
                    continue;
                Check(
                    length, count, start, x,
                    [&](const double* in, double* y, int n) {
                        PlainHalfBand(taps, half, in, y, n);
                    },
                    [&](DspGroupKernel k, const double* e, const double* o, double* y, int n) {
                        DspHalfBandDecimate2On(k, taps.data(), half, e, o, y, n);
                    });
            }
    }
}

TEST(DspDecimate2, FullTapsEveryWidthEqualThePlainLoop) {
    std::vector<double> x = Input(4096, 12);
    // With length 1 and start 0, outputs 5, 6 and 7 read one of these samples each: 0.0 + (1/3) *
    // -0.0 is +0.0. A kernel that began with the first product instead of a zero sum would give
    // -0.0.
    x[10] = -0.0;
    x[12] = -0.0;
    x[14] = -0.0; // all-negative-zero products: 0 + -0 stays +0 as in the loop
    x[777] = std::numeric_limits<double>::infinity();
    for (int length : {1, 2, 3, 4, 7, 12}) {
        const std::vector<double> taps = Taps(length);
        for (int count : {0, 1, 3, 4, 8, 15, 16, 17, 33, 1001})
            for (int start : {0, 1}) {
                // No case has to be skipped here: length 12, count 1001 and start 1 read up to 1 +
                // 2000 + 12 = 2013 of the 4096 samples.
                Check(
                    length, count, start, x,
                    [&](const double* in, double* y, int n) { PlainFull(taps, in, y, n); },
                    [&](DspGroupKernel k, const double* e, const double* o, double* y, int n) {
                        DspFirDecimate2On(k, taps.data(), length, e, o, y, n);
                    });
            }
    }
}

} // namespace decimate2
