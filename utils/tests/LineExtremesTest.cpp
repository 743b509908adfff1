// The vector forms that find the extremes of a run of spectrum lines (their
// largest and smallest squared magnitude and the first line of each) must
// find what comparing line after line finds: the earlier of equal
// magnitudes, values that are not numbers passed over, and extremes that
// stay at the empty record's values. Each form the CPU has is held against
// the plain rule over runs of every length up to several vectors.
#include "DataSets.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
namespace line_extremes_test {

using Lines = DataSetT<float>;
using Bin = MinMaxValueT<float>;

struct Extremes {
    std::size_t done = 0;
    double top = 0, bottom = 0;
    std::size_t topAt = 0, bottomAt = 0;
};

// Line after line over the first n, as Combine compares.
Extremes Plain(const std::vector<std::complex<float>>& p, std::size_t n) {
    Extremes e;
    e.done = n;
    e.top = Bin::Norm(Bin{}.Maximum);
    e.bottom = Bin::Norm(Bin{}.Minimum);
    for (std::size_t i = 0; i < n; ++i) {
        const double norm = Bin::Norm(p[i]);
        if (e.top < norm) {
            e.top = norm;
            e.topAt = i;
        }
        if (e.bottom > norm) {
            e.bottom = norm;
            e.bottomAt = i;
        }
    }
    return e;
}

template <class Form> Extremes RunForm(Form form, const std::vector<std::complex<float>>& p) {
    Extremes e;
    e.top = Bin::Norm(Bin{}.Maximum);
    e.bottom = Bin::Norm(Bin{}.Minimum);
    form(reinterpret_cast<const float*>(p.data()), p.size(), e.done, e.top, e.topAt, e.bottom,
         e.bottomAt);
    return e;
}

void ExpectSame(const Extremes& form, const std::vector<std::complex<float>>& p) {
    const Extremes plain = Plain(p, form.done);
    EXPECT_EQ(form.top, plain.top);
    EXPECT_EQ(form.bottom, plain.bottom);
    // A line is only told for an extreme that left its start.
    if (plain.top > Bin::Norm(Bin{}.Maximum)) {
        EXPECT_EQ(form.topAt, plain.topAt);
    }
    if (plain.bottom < Bin::Norm(Bin{}.Minimum)) {
        EXPECT_EQ(form.bottomAt, plain.bottomAt);
    }
}

// Runs of lines with ties in other lanes, zeros of both signs, a value that
// is not a number, infinities and magnitudes too large for the empty minimum.
std::vector<std::vector<std::complex<float>>> Runs() {
    std::vector<std::vector<std::complex<float>>> runs;
    std::uint32_t state = 3;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t n = 0; n <= 41; ++n)
        for (int kind = 0; kind < 6; ++kind) {
            std::vector<std::complex<float>> p(n);
            for (auto& v : p)
                v = {next() - 0.5f, next() - 0.5f};
            for (std::size_t i = 0; i < n; ++i) {
                switch (kind) {
                case 1: // one magnitude, other signs: every line ties
                    p[i] = {(i % 2 != 0U) ? -0.6f : 0.6f, (i % 3 != 0U) ? 0.8f : -0.8f};
                    break;
                case 2: // ties of the extremes some lanes apart
                    if (i % 5 == 2)
                        p[i] = {2.0f, 0.0f};
                    if (i % 7 == 3)
                        p[i] = {0.0f, -1e-3f};
                    break;
                case 3: // zeros of both signs
                    p[i] = {(i % 2 != 0U) ? -0.0f : 0.0f, (i % 3 != 0U) ? 0.0f : -0.0f};
                    break;
                case 4: // not a number, infinities
                    if (i % 4 == 1)
                        p[i] = {nan, 1.0f};
                    if (i % 9 == 5)
                        p[i] = {inf, 0.0f};
                    break;
                case 5: // beyond the empty minimum's magnitude
                    p[i] = {(i % 2 != 0U) ? 3e38f : -3e38f, 3e38f};
                    break;
                default:
                    break;
                }
            }
            runs.push_back(p);
        }
    return runs;
}

TEST(LineExtremes, FourLaneFormFindsWhatComparingLineAfterLineFinds) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the CPU has no AVX2";
    for (const auto& p : Runs()) {
        SCOPED_TRACE(p.size());
        const Extremes e = RunForm(Lines::ExtremesAvx2, p);
        EXPECT_EQ(e.done, p.size() - p.size() % 4);
        ExpectSame(e, p);
    }
}

TEST(LineExtremes, EightLaneFormFindsWhatComparingLineAfterLineFinds) {
    if (!__builtin_cpu_supports("avx512f"))
        GTEST_SKIP() << "the CPU has no AVX-512";
    for (const auto& p : Runs()) {
        SCOPED_TRACE(p.size());
        const Extremes e = RunForm(Lines::ExtremesAvx512, p);
        EXPECT_EQ(e.done, p.size() - p.size() % 8);
        ExpectSame(e, p);
    }
}

} // namespace line_extremes_test
#endif
