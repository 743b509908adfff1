/*
 * Checks the modules that turn averaged spectra into transfer functions: a bin-wise quotient, a
 * blend of two estimates and a regularised division. The earlier tests feed hand-made spectra
 * through source modules into a sink and compare the result with values worked out by hand or by a
 * dense search. The later ones send filtered noise through a whole chain of transforms, products,
 * averages and quotients, and compare it with the filter's exact response. Values in the module
 * buffers are raw, so they have to be multiplied by the module's SI multiplier before they can be
 * compared with physical ones.
 */
#include "VAZTransfer.h"

#include "../../core/tests/EngineTestSupport.h"
#include "Dsp.h"
#include "SpectralTestSupport.h"
#include "TrigTestSupport.h"
#include "VAZFFT.h"
#include "VAZSpecAvg.h"
#include "VAZSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace {

using vaz_test::kPi;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
using Cplx = std::complex<float>;

// The pointer leads into the module's own buffer and carries no length, so the caller must keep
// its index within the available bins.
const Cplx* Out(VAZModule* m) {
    return static_cast<const Cplx*>(m->GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
}

} // namespace

// ---------------------------------------------------------------------------
// Quotient

TEST(TransferDivF, QuotientOfTwoBins) {
    struct Case {
        Cplx numerator, denominator, expected;
    };
    // First row: (1+2i)(3-4i) / 25 = (11+2i) / 25 = 0.44+0.08i. A zero denominator is expected to
    // give zero, not infinity or NaN. In the last row the squares, about 1e-60, would underflow to
    // zero in a float, so a plain division by the squared magnitude would fail there too.
    const Case cases[] = {
        {{1, 2}, {3, 4}, {0.44f, 0.08f}},
        {{1, 2}, {0, 5}, {0.4f, -0.2f}},
        {{1, 2}, {0, 0}, {0, 0}},
        {{-3, 1}, {2, 0}, {-1.5f, 0.5f}},
        // Parts whose squares overflow a float still divide.
        {{3e30f, 3e30f}, {1e30f, 1e30f}, {3, 0}},
        {{1e-30f, 0}, {1e-30f, 1e-30f}, {0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.denominator.real());
        float re = 0, im = 0;
        VAZDivF::Divide(c.numerator.real(), c.numerator.imag(), c.denominator.real(),
                        c.denominator.imag(), re, im);
        EXPECT_NEAR(re, c.expected.real(), 1e-6f);
        EXPECT_NEAR(im, c.expected.imag(), 1e-6f);
    }
    float re = 0, im = 0;
    // A NaN in just one part of the denominator has to spoil both parts of the result. It must not
    // be taken for the zero denominator, which yields zero.
    for (const Cplx& d : {Cplx(kNaN, 1), Cplx(1, kNaN)}) {
        VAZDivF::Divide(1, 2, d.real(), d.imag(), re, im);
        EXPECT_TRUE(std::isnan(re) && std::isnan(im));
    }
}

TEST(TransferDivF, DividesTheCommonBinsOfConsistentParents) {
    spectral_test::GraphOwner graph;
    auto* num = graph.Root<spectral_test::SpectrumSource>(1025, 51200.0, 25.0);
    // The parents differ in bin count only, which still counts as consistent; the quotient then
    // has the shorter length, 513.
    auto* den = graph.Root<spectral_test::SpectrumSource>(513, 51200.0, 25.0);
    num->SetSIMultiplier(6.0);
    den->SetSIMultiplier(2.0);
    VAZDivF* div = nullptr;
    // The result is 1 when a new module is set up and 0 when an existing one is found and handed
    // back, as the reuse check below shows.
    ASSERT_EQ(VAZAutoConnect(div, num, den), 1);
    EXPECT_EQ(div->GetType(), VAZModuleType::VAZDivF);
    EXPECT_EQ(div->GetDenominatorParent(), den);
    EXPECT_TRUE(div->AreParentsConsistent());
    // The scale factors divide like the values: 6 / 2 = 3. The buffer itself keeps the raw
    // quotient, 0.44 in bin 0.
    EXPECT_DOUBLE_EQ(div->GetSIMultiplier(), 3.0);
    trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*div);

    num->Deliver(std::vector<Cplx>(1025, Cplx(1, 2)));
    std::vector<Cplx> d(513, Cplx(3, 4));
    // One empty bin among good ones must give zero there and leave its neighbours alone.
    d[7] = Cplx(0, 0);
    den->Deliver(d);
    ASSERT_EQ(sink->spectra.size(), 1u);
    ASSERT_EQ(sink->spectra[0].size(), 513u);
    EXPECT_NEAR(sink->spectra[0][0].real(), 0.44f, 1e-6f);
    EXPECT_EQ(sink->spectra[0][7], Cplx(0, 0));

    // Reuse by denominator.
    VAZDivF* again = nullptr;
    EXPECT_EQ(VAZAutoConnect(again, num, den), 0);
    EXPECT_EQ(again, div);
    VAZDivF* other = nullptr;
    // The numerator is the same as before, so a search that ignored the denominator would wrongly
    // return the first module.
    EXPECT_EQ(VAZAutoConnect(other, num, num), 1);
    EXPECT_NE(other, div);
}

TEST(TransferDivF, InconsistentParentsProduceNothing) {
    spectral_test::GraphOwner graph;
    auto* num = graph.Root<spectral_test::SpectrumSource>(65, 1024.0, 8.0);
    // Only the last argument differs from the numerator's. Connecting still succeeds; the mismatch
    // shows up in AreParentsConsistent and in the missing output.
    auto* den = graph.Root<spectral_test::SpectrumSource>(65, 1024.0, 16.0);
    VAZDivF* div = nullptr;
    ASSERT_EQ(VAZAutoConnect(div, num, den), 1);
    EXPECT_FALSE(div->AreParentsConsistent());
    trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*div);
    num->Deliver(std::vector<Cplx>(65, Cplx(1, 0)));
    den->Deliver(std::vector<Cplx>(65, Cplx(1, 0)));
    EXPECT_TRUE(sink->spectra.empty());

    // Parent rules: null refused, a third parent refused.
    EXPECT_EQ(div->SetDenominatorParent(nullptr), -100);
    // The denominator is already set, and a second one is refused rather than replacing it.
    EXPECT_EQ(div->SetDenominatorParent(num), -105);
    VAZDivF loose;
    // A module without parents does not accept a multiplier.
    EXPECT_EQ(loose.SetSIMultiplier(1.0), -1);
}

// ---------------------------------------------------------------------------
// Blend of two estimates

TEST(TransferEstTrans, FollowsTheSecondWhereTheSumIsLargest) {
    spectral_test::GraphOwner graph;
    auto* first = graph.Root<spectral_test::SpectrumSource>(4, 1024.0, 8.0);
    auto* second = graph.Root<spectral_test::SpectrumSource>(4, 1024.0, 8.0);
    // The factor 2 is worked into the values, so the blend comes out with multiplier 1: the raw
    // 0.5 below enters as 1.
    first->SetSIMultiplier(2.0);
    VAZEstTrans* est = nullptr;
    ASSERT_EQ(VAZAutoConnect(est, first, second), 1);
    EXPECT_EQ(est->GetType(), VAZModuleType::VAZEstTrans);
    EXPECT_DOUBLE_EQ(est->GetSIMultiplier(), 1.0);
    trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*est);

    // Scaled first values: (1, 0), (1, 0), (0, 0), (2, 2).
    first->Deliver({{0.5f, 0}, {0.5f, 0}, {0, 0}, {1, 1}});
    second->Deliver({{3, 0}, {1, 0}, {0, 0}, {-2, -2}});
    ASSERT_EQ(sink->spectra.size(), 1u);
    const auto& out = sink->spectra[0];
    // Sums 4, 2, 0, 0: weights 1, 0.5, 0, 0.
    EXPECT_EQ(out[0], Cplx(3, 0));
    // Both estimates are 1 here, so the half weight leaves 1. In bin 3 the values (2, 2) and (-2,
    // -2) cancel, the weight is 0 and the scaled first value remains.
    EXPECT_EQ(out[1], Cplx(1, 0));
    EXPECT_EQ(out[2], Cplx(0, 0));
    EXPECT_EQ(out[3], Cplx(2, 2));

    // Nothing but zeros: no output, the children stay idle.
    first->Deliver(std::vector<Cplx>(4));
    second->Deliver(std::vector<Cplx>(4));
    EXPECT_EQ(sink->spectra.size(), 1u);

    VAZEstTrans* again = nullptr;
    EXPECT_EQ(VAZAutoConnect(again, first, second), 0);
    EXPECT_EQ(again, est);
    EXPECT_EQ(est->SetSecondParent(first), -105);
}

// ---------------------------------------------------------------------------
// Regularised transfer function

TEST(TransferRegTrans, CriterionAtAKnownPoint) {
    // One bin, P = 1, S = 1, b0 = 2, lambda = 1: w = 1/2, D = 1.5, A = 1/4,
    // B = 1/4 after doubling, E = 1.25, F = 0.3125.
    const float p[] = {1.0f};
    const float s[] = {1.0f};
    const double expected =
        (0.3125 - 1.5 * 0.25) * 0.3125 / (0.25 * std::pow(1.25 * 1.25 + 0.0625, 1.5));
    EXPECT_NEAR(VAZRegTrans::CalcRegCriterion(1.0, 2.0, p, s, 1), expected, 1e-12);
    // Pins the formula above to a number: -0.0625 * 0.3125 = -0.01953, divided by 0.25 * 1.625^1.5
    // = 0.5179.
    EXPECT_NEAR(expected, -0.0377147, 1e-6);
}

TEST(TransferRegTrans, ChoosesTheMaximumThatStandsOut) {
    // Input power rising over the bins, |C|^2 = S^2: the criterion has one
    // clear maximum between lo and hi.
    std::vector<float> s(16), p(16);
    double sum = 0.0;
    for (int k = 0; k < 16; ++k) {
        s[k] = 0.01f + 0.1f * static_cast<float>(k);
        p[k] = s[k] * s[k];
        sum += p[k] / s[k];
    }
    // As p = s * s, the sum is that of s itself, 12.16, and b0 becomes 14.592.
    const double b0 = 1.2 * sum;
    const float lo = 0.01f * s[0];
    const float hi = s[15];
    // The maximum on a dense grid of ratios.
    double bestX = 0.0, bestY = -1e300;
    // The grid is geometric because lo = 0.0001 and hi = 1.51 lie four decades apart. One step
    // changes x by about 0.05 percent, well inside the 0.5 percent allowed below.
    for (int i = 0; i <= 20000; ++i) {
        const double x = lo * std::pow(static_cast<double>(hi) / lo, i / 20000.0);
        const double y = VAZRegTrans::CalcRegCriterion(x, b0, p.data(), s.data(), 16);
        // The criterion can be negative, as the test above shows, so the search starts far below
        // zero.
        if (y > bestY) {
            bestY = y;
            bestX = x;
        }
    }
    const float lambda = VAZRegTrans::FindRegParameter(lo, hi, b0, p.data(), s.data(), 16);
    EXPECT_NEAR(lambda / bestX, 1.0, 0.005);

    // A criterion falling from lo on has no local maximum: lo.
    const std::vector<float> ones(16, 1.0f);
    EXPECT_EQ(VAZRegTrans::FindRegParameter(0.01f, 1.0f, 32.0, ones.data(), ones.data(), 16),
              0.01f);
}

TEST(TransferRegTrans, DividesByTheRegularisedInputPower) {
    spectral_test::GraphOwner graph;
    auto* cross = graph.Root<spectral_test::SpectrumSource>(16, 1024.0, 8.0);
    auto* input = graph.Root<spectral_test::SpectrumSource>(16, 1024.0, 8.0, VAZ_DT_FLOAT);
    auto* output = graph.Root<spectral_test::SpectrumSource>(16, 1024.0, 8.0, VAZ_DT_FLOAT);
    cross->SetSIMultiplier(6.0);
    input->SetSIMultiplier(3.0);

    auto* reg = new VAZRegTrans();
    ASSERT_EQ(cross->ConnectChildModule(reg, VAZDataTypeBit(VAZ_DT_COMPLEX_FLOAT)), 0);
    // The order of the parents is fixed: the output parent is refused until the input parent is
    // set.
    EXPECT_EQ(reg->SetOutputParent(output), -105);
    EXPECT_EQ(reg->SetInputParent(nullptr), -100);
    ASSERT_EQ(reg->SetInputParent(input), 0);
    ASSERT_EQ(reg->SetOutputParent(output), 0);
    EXPECT_EQ(reg->GetInputParent(), input);
    EXPECT_EQ(reg->GetOutputParent(), output);
    EXPECT_TRUE(reg->AreParentsConsistent());
    // Cross over input: 6 / 3 = 2.
    EXPECT_DOUBLE_EQ(reg->GetSIMultiplier(), 2.0);
    trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*reg);

    std::vector<Cplx> c(16);
    std::vector<float> sx(16), sy(16);
    for (int k = 0; k < 16; ++k) {
        sx[k] = 0.01f + 0.1f * static_cast<float>(k);
        // The factor (0.6, -0.8) has magnitude 1, so |c| equals the input power in each bin.
        c[k] = Cplx(sx[k] * 0.6f, -sx[k] * 0.8f);
        sy[k] = 1.2f * sx[k];
    }
    // With no input power in bin 3 but a cross value still there, the division rests on lambda
    // alone, which must therefore be positive.
    sx[3] = 0.0f;
    cross->Deliver(c);
    input->DeliverReal(sx);
    output->DeliverReal(sy);
    ASSERT_EQ(sink->spectra.size(), 1u);
    const float lambda = reg->GetLastRegParameter();
    EXPECT_GT(lambda, 0.0f);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const float e = sx[k] + lambda;
        EXPECT_FLOAT_EQ(sink->spectra[0][k].real(), c[k].real() / e);
        EXPECT_FLOAT_EQ(sink->spectra[0][k].imag(), c[k].imag() / e);
    }

    // No input power anywhere: zeros in every bin.
    cross->Deliver(c);
    // A spectrum is still delivered here, unlike the blend, which stays silent when its input is
    // all zeros.
    input->DeliverReal(std::vector<float>(16, 0.0f));
    output->DeliverReal(sy);
    ASSERT_EQ(sink->spectra.size(), 2u);
    EXPECT_EQ(sink->spectra[1], std::vector<Cplx>(16));

    VAZRegTrans* again = nullptr;
    // The module was connected by hand, yet the search finds it by its three parents; swapping
    // input and output counts as a different module.
    EXPECT_EQ(VAZAutoConnect(again, cross, input, output), 0);
    EXPECT_EQ(again, reg);
    VAZRegTrans* swapped = nullptr;
    EXPECT_EQ(VAZAutoConnect(swapped, cross, output, input), 1);
    EXPECT_NE(swapped, reg);
}

// ---------------------------------------------------------------------------
// A known linear system

namespace {

// Noise x through a resonant second-order filter, plus (optionally) noise
// uncorrelated with x at the output: y = h * x + n.
class KnownSystem : public ::testing::Test {
protected:
    static constexpr int kN = 256;      // block length
    static constexpr int kBlocks = 400; // averages
    static constexpr double kRate = 1024.0;
    // b0 b1 b2 a0 a1 a2: poles at radius 0.8 and a tenth of the sample rate,
    // a double zero at half the sample rate.
    const double taps[6] = {0.05, 0.1, 0.05, 1.0, -2.0 * 0.8 * std::cos(2.0 * kPi * 0.1), 0.64};

    // Declared before the sources, so it is built first and destroyed after them.
    trigtest::ScopedRegistry registry;
    trigtest::Source xs{kRate, kRate / kN};
    trigtest::Source ys{kRate, kRate / kN};
    VAZDivF* h1 = nullptr;
    VAZDivF* h2 = nullptr;
    VAZDivF* coherence = nullptr;

    // The analyzer's chain: auto and cross spectra averaged over all blocks,
    // H1 = Gxy / Gxx, H2 = Gyy / Gyx, coherence = Gxy Gyx / (Gxx Gyy).
    void SetUp() override {
        TVRFFT *fx = nullptr, *fy = nullptr;
        ASSERT_EQ(VAZAutoConnect(fx, &xs, kRate / kN, VAZ_WIN_HANN), 1);
        ASSERT_EQ(VAZAutoConnect(fy, &ys, kRate / kN, VAZ_WIN_HANN), 1);
        // 2^8 = 256, the block length kN, which follows from the requested resolution of 1024 /
        // 256 = 4.
        ASSERT_EQ(fx->GetOrder(), 8);
        VAZNorm2F *nx = nullptr, *ny = nullptr;
        VAZAutoConnect(nx, fx);
        VAZAutoConnect(ny, fy);
        VAZMulF *xy = nullptr, *yx = nullptr;
        // The order of the parents matters. H1 equals Y / X only if Gxy is conj(X) Y, and H2 needs
        // its conjugate Gyx; swapped products would reverse the phase.
        VAZAutoConnect(xy, fx, fy);
        VAZAutoConnect(yx, fy, fx);
        VAZAvgF *gxx = nullptr, *gyy = nullptr, *gxy = nullptr, *gyx = nullptr;
        // Averaging has to come before the products and quotients below: for a single block
        // |Gxy|^2 equals Gxx Gyy, and the coherence would be 1 whatever the noise.
        VAZAutoConnect(gxx, nx, kBlocks);
        VAZAutoConnect(gyy, ny, kBlocks);
        VAZAutoConnect(gxy, xy, kBlocks);
        VAZAutoConnect(gyx, yx, kBlocks);
        ASSERT_EQ(VAZAutoConnect(h1, gxy, gxx), 1);
        ASSERT_EQ(VAZAutoConnect(h2, gyy, gyx), 1);
        VAZMulF *top = nullptr, *bottom = nullptr;
        VAZAutoConnect(top, gxy, gyx);
        VAZAutoConnect(bottom, gxx, gyy);
        ASSERT_EQ(VAZAutoConnect(coherence, top, bottom), 1);
        for (VAZDivF* d : {h1, h2, coherence})
            trigtest::SpectrumSink::Under(*d);
    }

    // Runs all blocks; outputNoise is the noise's standard deviation.
    void Run(double outputNoise) {
        // The fixed seed repeats the run, but the standard leaves the algorithm of
        // normal_distribution open, so values may differ between libraries and the tolerances need
        // some room.
        std::mt19937 random(20240611);
        std::normal_distribution<double> normal(0.0, 1.0);
        // Lives outside the loop so that the filter's memory carries over from block to block and
        // y has no breaks.
        DspIIRState filter;
        ASSERT_EQ(filter.InitBiquads(taps, 1), DSP_OK);
        std::vector<double> x(kN), y(kN);
        for (int b = 0; b < kBlocks; ++b) {
            for (double& v : x)
                v = normal(random);
            // Noise is added after filtering and so is not shaped by the filter. It is drawn even
            // when outputNoise is 0, which keeps x the same in both tests.
            filter.Filter(x.data(), y.data(), kN);
            for (double& v : y)
                v += outputNoise * normal(random);
            // One acquisition pass of both channels.
            xs.Sync();
            ys.Sync();
            xs.Push(x);
            ys.Push(y);
        }
    }

    std::complex<double> Exact(int k) const {
        // Here z stands for the one-sample delay. At k = kN / 2 it is -1 and the numerator is 0.05
        // - 0.1 + 0.05 = 0, the double zero.
        const std::complex<double> z = std::polar(1.0, -2.0 * kPi * k / kN);
        return (taps[0] + taps[1] * z + taps[2] * z * z) /
               (taps[3] + taps[4] * z + taps[5] * z * z);
    }
    static std::complex<double> Bin(VAZDivF* d, int k) {
        return std::complex<double>(Out(d)[k]) * d->GetSIMultiplier();
    }
    // The output's variance for unit input noise: the sum of the squared
    // impulse response.
    double OutputVariance() const {
        DspIIRState f;
        f.InitBiquads(taps, 1);
        // With poles at radius 0.8 the response has died out long before 2000 samples, so cutting
        // it off does not change the sum.
        std::vector<double> impulse(2000, 0.0), h(2000);
        impulse[0] = 1.0;
        f.Filter(impulse.data(), h.data(), 2000);
        double sum = 0.0;
        for (double v : h)
            sum += v * v;
        return sum;
    }
};

} // namespace

TEST_F(KnownSystem, NoiseFreeEstimatesMatchTheExactResponse) {
    Run(0.0);
    ASSERT_EQ(h1->GetOBNumValuesAvailable(), kN / 2 + 1u);
    double largest = 0.0;
    for (int k = 1; k <= kN / 2; ++k)
        largest = std::max(largest, std::abs(Exact(k)));
    // Errors are measured against the largest response, since the exact value falls to zero at the
    // last bin and a relative error would lose its meaning.
    for (int k = 1; k <= kN / 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LT(std::abs(Bin(h1, k) - Exact(k)), 0.015 * largest);
        EXPECT_LT(std::abs(Bin(h2, k) - Exact(k)), 0.015 * largest);
        // Near the double zero hardly any output power is left, and window leakage can pull the
        // coherence down even without noise.
        if (std::abs(Exact(k)) > 0.1 * largest) {
            EXPECT_GT(std::abs(Bin(coherence, k)), 0.98);
        }
    }
}

TEST_F(KnownSystem, OutputNoiseSeparatesTheEstimates) {
    // Output noise at 0.3 of the output's RMS: the coherence
    // |H|^2 / (|H|^2 + s^2) runs from about 1 down to 0 at the double zero;
    // H1 stays unbiased, H2 = H1 / coherence.
    const double noise = 0.3 * std::sqrt(OutputVariance());
    Run(noise);
    double largest = 0.0;
    for (int k = 1; k <= kN / 2; ++k)
        largest = std::max(largest, std::abs(Exact(k)));
    int separated = 0;
    for (int k = 1; k <= kN / 2; ++k) {
        SCOPED_TRACE(k);
        const std::complex<double> h = Exact(k);
        // The input has variance 1, so |H|^2 is the signal part of the output. Where it equals the
        // noise variance the coherence is 0.5 and H2 is twice H.
        const double gamma2 = std::norm(h) / (std::norm(h) + noise * noise);
        EXPECT_LT(std::abs(Bin(h1, k) - h), 0.035 * largest);
        EXPECT_NEAR(std::abs(Bin(coherence, k)), gamma2, 0.1);
        // H2 grows without bound as the coherence nears 0, so it is checked only where it is less
        // than twice H.
        if (gamma2 > 0.5) {
            EXPECT_LT(std::abs(Bin(h2, k) - h / gamma2), 0.2 * std::abs(h / gamma2));
            // Below 0.8 the 20 percent tolerance no longer reaches H itself: at 0.8, H2 is 1.25 H
            // and the allowed error 0.25 H. Only these bins prove that H2 differs from H.
            if (gamma2 < 0.8)
                ++separated;
        }
    }
    // The check above sees bins where H2 and H1 differ by a quarter or more.
    EXPECT_GT(separated, 3);
}
