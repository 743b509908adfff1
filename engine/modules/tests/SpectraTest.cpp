#include "VAZFFT.h"
#include "VAZSpecAvg.h"
#include "VAZSpecStats.h"
#include "VAZSpectra.h"

#include "SpectralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A spectral module that passes its parent's spectrum on unchanged, standing
// in for a weighting (or any other) module between an FFT and a PSD.
class Relay : public VAZModule {
public:
    explicit Relay(unsigned int type) {
        SetType(type);
        SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
        SetNativeOutput(VAZ_DT_COMPLEX_FLOAT);
        SetRBUsage(RB_NONE);
    }
};

} // namespace

TEST(SpectralConversion, BinRules) {
    spectral_test::GraphOwner graph;
    auto* source = graph.Root<spectral_test::SpectrumSource>(3, 1000.0, 0.5);
    source->SetSIMultiplier(2.0);
    VAZMag* mag = nullptr;
    VAZPhase* phase = nullptr;
    TVRPSD* psd = nullptr;
    VAZNorm2F* norm = nullptr;
    ASSERT_EQ(VAZAutoConnect(mag, source), 1);
    ASSERT_EQ(VAZAutoConnect(phase, source), 1);
    ASSERT_EQ(VAZAutoConnect(psd, source), 1);
    ASSERT_EQ(VAZAutoConnect(norm, source), 1);
    VAZMag* again = nullptr;
    EXPECT_EQ(VAZAutoConnect(again, source), 0);
    EXPECT_EQ(again, mag);
    for (VAZModule* m : {static_cast<VAZModule*>(mag), static_cast<VAZModule*>(phase),
                         static_cast<VAZModule*>(psd), static_cast<VAZModule*>(norm)})
        spectral_test::AttachSink(m, VAZ_DT_DOUBLE);

    source->Deliver({{3.0f, 4.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}});
    const float* y = spectral_test::Out<float>(mag, VAZ_DT_FLOAT);
    EXPECT_FLOAT_EQ(y[0], 5.0f);
    EXPECT_FLOAT_EQ(y[1], 0.0f);
    EXPECT_FLOAT_EQ(y[2], 1.0f);
    // Children asking for doubles get the same values.
    EXPECT_DOUBLE_EQ(spectral_test::Out<double>(mag, VAZ_DT_DOUBLE)[0], 5.0);
    y = spectral_test::Out<float>(phase, VAZ_DT_FLOAT);
    EXPECT_FLOAT_EQ(y[0], std::atan2(4.0f, 3.0f));
    EXPECT_FLOAT_EQ(y[1], 0.0f);
    EXPECT_FLOAT_EQ(y[2], static_cast<float>(M_PI));
    EXPECT_FLOAT_EQ(spectral_test::Out<float>(psd, VAZ_DT_FLOAT)[0], 25.0f);
    EXPECT_FLOAT_EQ(spectral_test::Out<float>(norm, VAZ_DT_FLOAT)[0], 25.0f);
    EXPECT_DOUBLE_EQ(spectral_test::Out<double>(norm, VAZ_DT_DOUBLE)[0], 25.0);

    // Scaling: magnitude and phase keep x, PSD x^2 / df (no window above),
    // squared magnitude x^2.
    EXPECT_DOUBLE_EQ(mag->GetSIMultiplier(), 2.0);
    EXPECT_DOUBLE_EQ(phase->GetSIMultiplier(), 2.0);
    EXPECT_DOUBLE_EQ(psd->GetSIMultiplier(), 8.0);
    EXPECT_DOUBLE_EQ(norm->GetSIMultiplier(), 4.0);
    EXPECT_EQ(psd->SetFreqAccuracy(0.25), 0);
    EXPECT_DOUBLE_EQ(psd->GetSIMultiplier(), 16.0);
    EXPECT_EQ(psd->SetFreqAccuracy(-1.0), -100);
    EXPECT_DOUBLE_EQ(psd->GetSIMultiplier(), 16.0);
}

TEST(SpectralConversion, EmptyFrames) {
    spectral_test::GraphOwner graph;
    auto* source = graph.Root<spectral_test::SpectrumSource>(4, 1000.0, 1.0);
    VAZMag* mag = nullptr;
    VAZPhase* phase = nullptr;
    TVRPSD* psd = nullptr;
    VAZNorm2F* norm = nullptr;
    VAZAutoConnect(mag, source);
    VAZAutoConnect(phase, source);
    VAZAutoConnect(psd, source);
    VAZAutoConnect(norm, source);
    spectral_test::Sink* sinks[] = {spectral_test::AttachSink(mag, VAZ_DT_FLOAT),
                                    spectral_test::AttachSink(phase, VAZ_DT_FLOAT),
                                    spectral_test::AttachSink(psd, VAZ_DT_FLOAT),
                                    spectral_test::AttachSink(norm, VAZ_DT_FLOAT)};
    source->Deliver({{1.0f, 0.0f}});
    source->Deliver({});
    // Magnitude and phase stay silent; PSD and squared magnitude report 0.
    EXPECT_EQ(sinks[0]->passes, 1);
    EXPECT_EQ(sinks[1]->passes, 1);
    EXPECT_EQ(mag->GetOBNumValuesAvailable(), 1u);
    EXPECT_EQ(sinks[2]->passes, 2);
    EXPECT_EQ(sinks[3]->passes, 2);
    EXPECT_EQ(psd->GetOBNumValuesAvailable(), 0u);
    EXPECT_EQ(norm->GetOBNumValuesAvailable(), 0u);
}

TEST(SpectralConversion, DensityDividesByTheWindowsNoiseBandwidth) {
    struct Case {
        unsigned int between; // 0: PSD right under the FFT
        double enbw;
    };
    // Periodic Hann: N * sum(w^2) / sum(w)^2 = 1.5 exactly.
    const Case cases[] = {{0, 1.5},
                          {VAZModuleType::VAZIntF, 1.5},
                          {VAZModuleType::VAZWeightF, 1.5},
                          {VAZModuleType::VAZAvgF, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        spectral_test::GraphOwner graph;
        auto* source = graph.Root<spectral_test::FloatSource>(1024.0, 4.0);
        TVRFFT* fft = nullptr;
        VAZAutoConnect(fft, source, 4.0, VAZ_WIN_HANN);
        VAZModule* above = fft;
        if (c.between != 0) {
            above = new Relay(c.between);
            fft->ConnectChildModule(above, VAZDataTypeBit(VAZ_DT_COMPLEX_FLOAT));
        }
        TVRPSD* psd = nullptr;
        VAZAutoConnect(psd, above);
        EXPECT_NEAR(psd->FindENBW(), c.enbw, 1e-6);
        const double x = fft->GetSIMultiplier();
        EXPECT_NEAR(psd->GetSIMultiplier(), x * x / (4.0 * c.enbw), 1e-12);
        // A window change reaches the PSD through the multiplier.
        fft->SetWindowType(VAZ_WIN_RECTANGLE);
        const double y = fft->GetSIMultiplier();
        EXPECT_NEAR(psd->GetSIMultiplier(), y * y / 4.0, 1e-12);
    }
}

// Welch estimates: 16 frames of half a segment, the moving averages over
// the last 15 spectra cover exactly scipy's 15 overlapping segments.
TEST(SpectralConversion, DensityAndEnergyMeanMatchWelch) {
    spectral_test::ReferenceFile ref("welch.txt");
    ASSERT_TRUE(ref.Loaded());
    const std::vector<float> x = ref.Floats("input 2048", 2048);
    ASSERT_EQ(x.size(), 2048u);
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        spectral_test::GraphOwner graph;
        auto* source = graph.Root<spectral_test::FloatSource>(1024.0, 8.0); // frames of 128
        TVRFFT* fft = nullptr;
        VAZAutoConnect(fft, source, 4.0, static_cast<VAZWindowTypeT>(type));
        ASSERT_EQ(fft->GetOrder(), 8);
        TVRPSD* psd = nullptr;
        VAZAutoConnect(psd, fft);
        VAZAvgMag* avg = nullptr;
        VAZAutoConnect(avg, psd, 15);
        spectral_test::AttachSink(avg, VAZ_DT_FLOAT);
        TVRTRMSF* rms = nullptr;
        VAZAutoConnect(rms, fft, 15);
        spectral_test::AttachSink(rms, VAZ_DT_COMPLEX_FLOAT);
        for (int f = 0; f < 16; ++f)
            source->Deliver(x.data() + 128 * f, 128);

        const auto density = ref.Values("density " + std::to_string(type) + " 129", 129);
        const auto power = ref.Values("spectrum " + std::to_string(type) + " 129", 129);
        ASSERT_EQ(density.size(), 129u);
        ASSERT_EQ(power.size(), 129u);
        const float* d = spectral_test::Out<float>(avg, VAZ_DT_FLOAT);
        const spectral_test::Cplx* r =
            spectral_test::Out<spectral_test::Cplx>(rms, VAZ_DT_COMPLEX_FLOAT);
        double peak = 0.0;
        for (double v : density)
            peak = std::max(peak, v);
        // Bin 0 holds the mean and scipy does not double the last bin.
        for (int k = 1; k < 128; ++k) {
            EXPECT_NEAR(d[k] * avg->GetSIMultiplier(), density[k], 1e-5 * peak + 1e-4 * density[k])
                << k;
            const double rk = r[k].real() * rms->GetSIMultiplier();
            EXPECT_NEAR(rk * rk, power[k], 1e-5 * peak * 4.0 + 1e-4 * power[k]) << k;
            EXPECT_EQ(r[k].imag(), 0.0f);
        }
    }
}

TEST(CrossSpectrum, ProductOfTwoParents) {
    spectral_test::GraphOwner graph;
    auto* a = graph.Root<spectral_test::SpectrumSource>(1025, 1000.0, 0.5);
    auto* b = graph.Root<spectral_test::SpectrumSource>(513, 1000.0, 0.5);
    a->SetSIMultiplier(2.0);
    b->SetSIMultiplier(3.0);
    VAZMulF* mul = nullptr;
    ASSERT_EQ(VAZAutoConnect(mul, a, b), 1);
    EXPECT_EQ(mul->GetType(), 516u);
    EXPECT_TRUE(mul->AreParentsConsistent());
    EXPECT_DOUBLE_EQ(mul->GetSIMultiplier(), 6.0);
    VAZMulF* again = nullptr;
    EXPECT_EQ(VAZAutoConnect(again, a, b), 0);
    EXPECT_EQ(again, mul);
    spectral_test::Sink* sink = spectral_test::AttachSink(mul, VAZ_DT_COMPLEX_FLOAT);

    std::vector<spectral_test::Cplx> x(1025, spectral_test::Cplx(1.0f, 2.0f));
    std::vector<spectral_test::Cplx> y(513, spectral_test::Cplx(3.0f, 4.0f));
    a->Deliver(x);
    EXPECT_EQ(sink->passes, 0); // waits for the second parent
    b->Deliver(y);
    ASSERT_EQ(sink->passes, 1);
    ASSERT_EQ(mul->GetOBNumValuesAvailable(), 513u);
    // conj(1 + 2i) * (3 + 4i) = 11 - 2i
    EXPECT_EQ(spectral_test::Out<spectral_test::Cplx>(mul, VAZ_DT_COMPLEX_FLOAT)[512],
              spectral_test::Cplx(11.0f, -2.0f));

    EXPECT_EQ(mul->SetSecondParent(a), -105);
    EXPECT_EQ(mul->SetSecondParent(nullptr), -100);
}

TEST(CrossSpectrum, ParentsAtDifferentRatesGiveNothing) {
    spectral_test::GraphOwner graph;
    auto* a = graph.Root<spectral_test::SpectrumSource>(5, 1000.0, 1.0);
    auto* b = graph.Root<spectral_test::SpectrumSource>(5, 2000.0, 1.0);
    VAZMulF* mul = nullptr;
    VAZAutoConnect(mul, a, b);
    spectral_test::Sink* sink = spectral_test::AttachSink(mul, VAZ_DT_COMPLEX_FLOAT);
    EXPECT_FALSE(mul->AreParentsConsistent());
    const std::vector<spectral_test::Cplx> spectrum(5, spectral_test::Cplx(1.0f, 0.0f));
    a->Deliver(spectrum);
    b->Deliver(spectrum);
    EXPECT_EQ(sink->passes, 0);
    b->SetSampleRate(1000.0);
    mul->SetSampleRate(1000.0); // the flag is re-evaluated by the setters
    a->Deliver(spectrum);
    b->Deliver(spectrum);
    EXPECT_EQ(sink->passes, 1);

    VAZMulF lone;
    EXPECT_EQ(lone.SetSIMultiplier(5.0), -1);
    EXPECT_EQ(lone.GetSIMultiplier(), 1.0);
    EXPECT_EQ(lone.SetSecondParent(a), -105);
}

// Averaged cross spectra of two channels against scipy.signal.csd, from bin
// 1 on (bin 0 holds the block mean).
TEST(CrossSpectrum, AveragedCrossSpectrumMatchesCsd) {
    spectral_test::ReferenceFile ref("csd.txt");
    ASSERT_TRUE(ref.Loaded());
    const std::vector<float> x = ref.Floats("input 2048", 2048);
    std::vector<float> y;
    {
        // The second input follows the first under the same header.
        const std::vector<float> both = ref.Floats("input 2048", 4096);
        ASSERT_EQ(both.size(), 4096u);
        y.assign(both.begin() + 2048, both.end());
    }
    const auto expected = ref.Complex("cross 129", 129);
    ASSERT_EQ(expected.size(), 129u);

    spectral_test::GraphOwner graph;
    auto* sa = graph.Root<spectral_test::FloatSource>(1024.0, 4.0); // frames of 256: no overlap
    auto* sb = graph.Root<spectral_test::FloatSource>(1024.0, 4.0);
    TVRFFT* fa = nullptr;
    TVRFFT* fb = nullptr;
    VAZAutoConnect(fa, sa, 4.0, VAZ_WIN_HANN);
    VAZAutoConnect(fb, sb, 4.0, VAZ_WIN_HANN);
    VAZMulF* mul = nullptr;
    VAZAutoConnect(mul, fa, fb);
    VAZIvAvgF* interval = nullptr;
    VAZAutoConnect(interval, mul);
    spectral_test::AttachSink(interval, VAZ_DT_COMPLEX_DOUBLE);
    VAZAvgF* moving = nullptr;
    VAZAutoConnect(moving, mul, 8);
    spectral_test::AttachSink(moving, VAZ_DT_COMPLEX_FLOAT);
    for (int f = 0; f < 8; ++f) {
        // Both channels' passes start with a synchronisation, as the
        // acquisition loop does before any channel delivers.
        sa->DistributeSynchronize();
        sb->DistributeSynchronize();
        sa->Deliver(x.data() + 256 * f, 256);
        sb->Deliver(y.data() + 256 * f, 256);
    }
    ASSERT_EQ(interval->GetCount(), 8);
    const auto* iv = spectral_test::Out<std::complex<double>>(interval, VAZ_DT_COMPLEX_DOUBLE);
    const spectral_test::Cplx* mv =
        spectral_test::Out<spectral_test::Cplx>(moving, VAZ_DT_COMPLEX_FLOAT);
    double peak = 0.0;
    for (const auto& z : expected)
        peak = std::max(peak, std::abs(z));
    for (int k = 1; k < 128; ++k) {
        const std::complex<double> a = iv[k] * interval->GetSIMultiplier();
        const std::complex<double> b = std::complex<double>(mv[k]) * moving->GetSIMultiplier();
        EXPECT_LT(std::abs(a - expected[k]), 2e-5 * peak) << k;
        EXPECT_LT(std::abs(b - expected[k]), 2e-5 * peak) << k;
    }
}
