// The kernels of the grouped biquad cascades (two lanes, four, four with 32
// registers) against the plain loop over samples and sections and against
// each other, bit for bit. The normal entry point takes only the best kernel
// of the processor, so each is called here by name.
#include "DspCascade.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Named, as the test files of a library are compiled together.
namespace groupkernel {

// Frame sizes that cut the samples unevenly: shorter than the sections, an
// empty one, one around each pass length, long ones.
const int kFrames[] = {1, 0, 7, 8, 9, 64, 3, 200, 2, 16, 17, 131};
constexpr int kSamples = 1200;

struct Cascades {
    std::vector<std::vector<double>> coef, delay, in, out;
    std::vector<double> scale;
};

// count cascades of the given sections, stable, with poles and zeros that
// differ per section and cascade; Butterworth numerators (1, +-2, 1) take the
// shorter way through the steps. Inputs of widely spread magnitudes, signed
// zeros among them; every other cascade shares cascade 0's input.
Cascades Make(int count, int sections, bool butterworth) {
    Cascades c;
    std::uint64_t seed = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(sections + 7 * count);
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) * 0x1.0p-53 - 0.5;
    };
    for (int l = 0; l < count; ++l) {
        std::vector<double> coef;
        for (int s = 0; s < sections; ++s) {
            const double r = 0.55 + 0.4 * s / sections + 0.01 * l, th = 0.05 + 0.37 * s + 0.11 * l;
            const double a1 = -2.0 * r * std::cos(th), a2 = r * r;
            if (butterworth)
                coef.insert(coef.end(), {1.0, (s + l) % 2 == 0 ? 2.0 : -2.0, 1.0, a1, a2});
            else
                coef.insert(coef.end(), {0.2 + 0.03 * l, -0.1 - 0.01 * s, 0.3, a1, a2});
        }
        c.coef.push_back(coef);
        c.delay.emplace_back(static_cast<std::size_t>(2 * sections), 0.0);
        std::vector<double> x(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            const double v = next();
            x[static_cast<std::size_t>(i)] =
                i % 97 == 5 ? -0.0 : std::ldexp(v, static_cast<int>((i / 50) % 9) * 40 - 160);
        }
        c.in.push_back(l % 2 == 1 ? c.in[0] : x);
        c.out.emplace_back(kSamples, 0.0);
        c.scale.push_back(0.75 + 0.5 * l);
    }
    return c;
}

// The plain loop: each sample through every section, then times scale.
std::vector<double> PlainLoop(const Cascades& c, int l, bool scaled) {
    const auto i = static_cast<std::size_t>(l);
    const std::size_t sections = c.coef[i].size() / 5;
    std::vector<double> z(2 * sections, 0.0), y(kSamples);
    for (int t = 0; t < kSamples; ++t) {
        double v = c.in[i][static_cast<std::size_t>(t)];
        for (std::size_t s = 0; s < sections; ++s) {
            const double* k = &c.coef[i][5 * s];
            const double o = k[0] * v + z[2 * s];
            z[2 * s] = k[1] * v - k[3] * o + z[2 * s + 1];
            z[2 * s + 1] = k[2] * v - k[4] * o;
            v = o;
        }
        y[static_cast<std::size_t>(t)] = scaled ? v * c.scale[i] : v;
    }
    return y;
}

// Runs kernel k over the samples in uneven frames; with inPlace, the odd
// cascades filter their output buffer (holding their input) in place.
void Run(DspGroupKernel k, Cascades& c, bool scaled, bool inPlace) {
    const int count = static_cast<int>(c.coef.size());
    const int sections = static_cast<int>(c.coef[0].size() / 5);
    if (inPlace)
        for (int l = 1; l < count; l += 2)
            c.out[static_cast<std::size_t>(l)] = c.in[static_cast<std::size_t>(l)];
    int at = 0;
    for (std::size_t f = 0; at < kSamples; ++f) {
        const int n = std::min(kFrames[f % std::size(kFrames)], kSamples - at);
        const double* coef[4];
        double* delay[4];
        const double* in[4];
        double* out[4];
        for (int l = 0; l < count; ++l) {
            const auto i = static_cast<std::size_t>(l);
            coef[l] = c.coef[i].data();
            delay[l] = c.delay[i].data();
            out[l] = c.out[i].data() + at;
            in[l] = inPlace && l % 2 == 1 ? out[l] : c.in[i].data() + at;
        }
        DspBiquadCascadeGroupOn(k, count, coef, delay, sections, in, out, n,
                                scaled ? c.scale.data() : nullptr);
        at += n;
    }
}

std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

const int kSections[] = {1, 2, 3, 4, 5, 7, 8, 9, 16, 17};

// Kernel k gives the plain loop's results to the bit, delays included (the
// next frame starts from them), and, when other is given, exactly what that
// kernel gives.
void ExpectKernel(DspGroupKernel k, const DspGroupKernel* other) {
    for (int sections : kSections)
        for (bool butterworth : {false, true})
            for (int count = 1; count <= DspGroupKernelLanes(k); ++count)
                for (bool scaled : {false, true})
                    for (bool inPlace : {false, true}) {
                        SCOPED_TRACE(std::to_string(sections) + " sections, " +
                                     std::to_string(count) + " cascades" +
                                     (butterworth ? ", Butterworth" : "") +
                                     (scaled ? ", scaled" : "") + (inPlace ? ", in place" : ""));
                        Cascades got = Make(count, sections, butterworth);
                        Run(k, got, scaled, inPlace);
                        Cascades theirs = Make(count, sections, butterworth);
                        if (other != nullptr)
                            Run(*other, theirs, scaled, inPlace);
                        for (int l = 0; l < count; ++l) {
                            const auto i = static_cast<std::size_t>(l);
                            const std::vector<double> plain = PlainLoop(got, l, scaled);
                            for (int t = 0; t < kSamples; ++t) {
                                const auto j = static_cast<std::size_t>(t);
                                ASSERT_EQ(Bits(got.out[i][j]), Bits(plain[j]))
                                    << "cascade " << l << " at " << t << ": " << got.out[i][j]
                                    << " against the plain loop's " << plain[j];
                                if (other != nullptr) {
                                    ASSERT_EQ(Bits(got.out[i][j]), Bits(theirs.out[i][j]))
                                        << "cascade " << l << " at " << t;
                                }
                            }
                            for (std::size_t d = 0; other != nullptr && d < got.delay[i].size();
                                 ++d) {
                                ASSERT_EQ(Bits(got.delay[i][d]), Bits(theirs.delay[i][d]))
                                    << "cascade " << l << " delay " << d;
                            }
                        }
                    }
}

TEST(DspGroupKernel, TwoLanesAreThePlainLoopToTheBit) {
    ASSERT_TRUE(DspGroupKernelRuns(DspGroupKernel::Sse));
    ExpectKernel(DspGroupKernel::Sse, nullptr);
}

TEST(DspGroupKernel, FourLanesAreThePlainLoopToTheBit) {
    if (!DspGroupKernelRuns(DspGroupKernel::Avx))
        GTEST_SKIP() << "this processor has no AVX: the four-lane kernel cannot run here";
    ExpectKernel(DspGroupKernel::Avx, nullptr);
}

TEST(DspGroupKernel, ThirtyTwoRegistersGiveWhatSixteenGive) {
    if (!DspGroupKernelRuns(DspGroupKernel::Avx512))
        GTEST_SKIP() << "this processor has no AVX-512VL: its kernel cannot run here, and "
                        "DspBiquadCascadeGroup takes the AVX or SSE2 one";
    ASSERT_TRUE(DspGroupKernelRuns(DspGroupKernel::Avx));
    const DspGroupKernel avx = DspGroupKernel::Avx;
    ExpectKernel(DspGroupKernel::Avx512, &avx);
}

// The normal entry point takes the last kernel that runs, with its lanes.
TEST(DspGroupKernel, BestKernelIsTheWidestThatRuns) {
    const DspGroupKernel best = DspBestGroupKernel();
    EXPECT_TRUE(DspGroupKernelRuns(best));
    if (DspGroupKernelRuns(DspGroupKernel::Avx512))
        EXPECT_EQ(best, DspGroupKernel::Avx512);
    else if (DspGroupKernelRuns(DspGroupKernel::Avx))
        EXPECT_EQ(best, DspGroupKernel::Avx);
    else
        EXPECT_EQ(best, DspGroupKernel::Sse);
    EXPECT_EQ(DspBiquadGroupLanes(), DspGroupKernelLanes(best));
    EXPECT_EQ(DspGroupKernelLanes(DspGroupKernel::Sse), 2);
    EXPECT_EQ(DspGroupKernelLanes(DspGroupKernel::Avx), 4);
    EXPECT_EQ(DspGroupKernelLanes(DspGroupKernel::Avx512), 4);
}

} // namespace groupkernel
