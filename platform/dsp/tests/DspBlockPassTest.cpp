// The passes over a transform block (its sum in double, the mean removed with
// the window applied) in every family that runs here, against the plain loops
// written out below, bit for bit: lengths around the vector widths, starts
// off the vector alignment, values of widely spread magnitudes with signed
// zeros, subnormals, infinities and NaN among them.
#include "Dsp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace blockpass {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSubnormal = std::numeric_limits<float>::denorm_min();

const int kLengths[] = {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 127, 1029, 16384};

// What a block holds in the case: plain values, or some special ones among
// them.
enum class Specials { None, ZerosAndSubnormals, Infinities, NaN };

std::vector<float> Values(int n, Specials specials, std::uint64_t seed) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const double u = static_cast<double>(seed >> 11) * 0x1.0p-53 - 0.5;
        float x = static_cast<float>(std::ldexp(u, static_cast<int>(seed % 61) - 30));
        if (specials == Specials::ZerosAndSubnormals && i % 5 == 1)
            x = i % 3 == 0 ? -0.0f : (i % 3 == 1 ? kSubnormal : -3.0f * kSubnormal);
        if (specials == Specials::Infinities && i % 23 == 4)
            x = i % 2 == 0 ? kInf : -kInf;
        if (specials == Specials::NaN && i % 29 == 11)
            x = kNaN;
        v[static_cast<std::size_t>(i)] = x;
    }
    return v;
}

// Equal bits, or both NaN (which NaN an operation passes on may follow the
// order of its operands).
bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool Same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Eight running sums over the full groups of eight, the rest on its own,
// then the sums in order.
double PlainSum(const float* v, int n) {
    double lanes[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            lanes[k] += v[i + k];
    double s = 0.0;
    for (; i < n; ++i)
        s += v[i];
    for (double lane : lanes)
        s += lane;
    return s;
}

std::vector<DspIsa> FamiliesThatRun() {
    std::vector<DspIsa> families{DspIsa::Sse};
    for (DspIsa f : {DspIsa::Avx, DspIsa::Avx512})
        if (DspIsaRuns(f))
            families.push_back(f);
    return families;
}

TEST(DspBlockPass, SumInDoubleIsThePlainLoopToTheBit) {
    for (Specials specials :
         {Specials::None, Specials::ZerosAndSubnormals, Specials::Infinities, Specials::NaN})
        for (int n : kLengths)
            for (int start = 0; start < 4; ++start) {
                const std::vector<float> v =
                    Values(n + start, specials, static_cast<std::uint64_t>(n * 31 + start));
                const double expected = PlainSum(v.data() + start, n);
                for (DspIsa family : FamiliesThatRun())
                    EXPECT_TRUE(Same(dspsSumDOn(family, v.data() + start, n), expected))
                        << DspIsaName(family) << ", " << n << " values from " << start
                        << ", specials " << static_cast<int>(specials);
                EXPECT_TRUE(Same(dspsSumD(v.data() + start, n), expected));
            }
    // Spread magnitudes: the partial sums keep what one float sum would lose.
    std::vector<float> big(1001, 1.0f);
    big[0] = 1e8f;
    for (DspIsa family : FamiliesThatRun()) {
        EXPECT_EQ(dspsSumDOn(family, big.data(), 1001), 1e8 + 1000.0) << DspIsaName(family);
        EXPECT_EQ(dspsSumDOn(family, nullptr, 5), 0.0);
        EXPECT_EQ(dspsSumDOn(family, big.data(), -3), 0.0);
    }
}

TEST(DspBlockPass, CentredWindowedBlockIsThePlainLoopToTheBit) {
    const float means[] = {0.0f, -0.0f, 0.3712f, -2.5e-7f, 6.0e30f, kInf, kNaN};
    for (Specials specials :
         {Specials::None, Specials::ZerosAndSubnormals, Specials::Infinities, Specials::NaN})
        for (int n : kLengths)
            for (int start = 0; start < 4; ++start) {
                const auto seed = static_cast<std::uint64_t>(n * 17 + start);
                const std::vector<float> src = Values(n + start, specials, seed);
                std::vector<float> w(static_cast<std::size_t>(n + start), 1.0f);
                if (start % 2 == 0)
                    dspsWinHann(w.data() + start, n);
                else
                    w = Values(n + start, specials, seed + 1);
                for (float mean : means) {
                    std::vector<float> expected(static_cast<std::size_t>(n));
                    for (int i = 0; i < n; ++i)
                        expected[static_cast<std::size_t>(i)] =
                            (src[static_cast<std::size_t>(start + i)] - mean) *
                            w[static_cast<std::size_t>(start + i)];
                    for (DspIsa family : FamiliesThatRun()) {
                        // One value more than asked for, which must stay.
                        std::vector<float> dst(static_cast<std::size_t>(n + start + 1), 42.0f);
                        dspsCentreWindowOn(family, src.data() + start, mean, w.data() + start,
                                           dst.data() + start, n);
                        for (int i = 0; i < n; ++i)
                            ASSERT_TRUE(Same(dst[static_cast<std::size_t>(start + i)],
                                             expected[static_cast<std::size_t>(i)]))
                                << DspIsaName(family) << ", " << n << " values from " << start
                                << ", mean " << mean << ", value " << i;
                        EXPECT_EQ(dst[static_cast<std::size_t>(n + start)], 42.0f);
                    }
                }
            }
    // Nothing to do without a block.
    std::vector<float> dst{7.0f};
    dspsCentreWindow(nullptr, 1.0f, dst.data(), dst.data(), 1);
    EXPECT_EQ(dst[0], 7.0f);
}

} // namespace blockpass
