// The analytic-signal filter: design gain, complex output against scipy, the
// envelope of cosines and of a modulated carrier, and its module behaviour.
#include "../../core/tests/EngineTestSupport.h"
#include "IIRTestSupport.h"
#include "VAZHilbert.h"
#include "VAZIIR.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vaz_test::kDouble;
constexpr unsigned char kComplex = VAZDataTypeBit(VAZ_DT_COMPLEX_DOUBLE);

struct HilbertChain {
    explicit HilbertChain(double fs, double frameRate = 10.0) : src(fs, frameRate) {
        EXPECT_EQ(src.ConnectChildModule(&hilbert, kDouble), 0);
        sink.Attach(hilbert);
    }
    iirtest::Source src;
    TVRIIRHilbert hilbert;
    iirtest::Sink sink{VAZ_DT_COMPLEX_DOUBLE};
};

std::vector<double> Cosine(double f, double fs, unsigned int n, double amplitude) {
    return iirtest::Sine(f, fs, n, amplitude, vaz_test::kPi / 2.0);
}

} // namespace

TEST(Hilbert, DesignedOnConnection) {
    TVRIIRHilbert alone;
    EXPECT_EQ(alone.GetFilterOrder(), 0);
    EXPECT_EQ(alone.GetType(), 332u);
    EXPECT_EQ(alone.GetNativeOutput(), VAZ_DT_COMPLEX_DOUBLE);

    HilbertChain chain(1000.0);
    EXPECT_EQ(chain.hilbert.GetFilterOrder(), 14);
    EXPECT_NEAR(chain.hilbert.GetGain(), 0.0145232, 1e-7);
    const iirtest::Reference& ref = iirtest::LoadReference();
    EXPECT_NEAR(chain.hilbert.GetGain(), ref.Of("hilbert").front()->Num(0), 1e-14);
    // The child's request gains the complex bit.
    EXPECT_EQ(chain.hilbert.GetOBConfiguration() & kComplex, kComplex);
}

TEST(Hilbert, MatchesScipyAcrossFrames) {
    const iirtest::Reference& ref = iirtest::LoadReference();
    const iirtest::RefCase* c = ref.Of("hilbert").front();
    HilbertChain chain(1000.0);
    chain.src.DeliverInFrames(ref.input, {37, 100, 0, 1, 63, 99});
    ASSERT_EQ(chain.sink.complexValues.size(), c->coutput.size());
    double scale = 0.0;
    for (const auto& v : c->coutput)
        scale = std::max(scale, std::abs(v));
    for (std::size_t i = 0; i < c->coutput.size(); ++i)
        ASSERT_NEAR(std::abs(chain.sink.complexValues[i] - c->coutput[i]), 0.0, 1e-10 * scale) << i;
}

TEST(Hilbert, CosineBecomesARotatingPhasorOfItsAmplitude) {
    struct Case {
        double ratio; // frequency over sample rate
        double tolDb;
    };
    // scipy: |H| = 2 within 0.01 dB from 0.005 fs to 0.495 fs.
    for (const Case& c : {Case{0.25, 1e-3}, Case{0.1, 0.01}, Case{0.02, 0.01}}) {
        const double fs = 1000.0, amplitude = 3.0;
        HilbertChain chain(fs);
        chain.src.DeliverInFrames(Cosine(c.ratio * fs, fs, 4000, amplitude), {100});
        const auto& y = chain.sink.complexValues;
        ASSERT_EQ(y.size(), 4000u);
        const std::complex<double> step = std::polar(1.0, 2.0 * vaz_test::kPi * c.ratio);
        for (std::size_t i = 2000; i < 4000; ++i) {
            const double db = 20.0 * std::log10(std::abs(y[i]) / amplitude);
            ASSERT_NEAR(db, 0.0, c.tolDb) << c.ratio << " at " << i;
            // Positive frequency: each sample turns the phasor forward.
            ASSERT_NEAR(std::abs(y[i] / y[i - 1] - step), 0.0, 2e-3) << c.ratio << " at " << i;
        }
    }
}

TEST(Hilbert, QuarterRateCosineGivesCosineAndSine) {
    const double fs = 48000.0;
    HilbertChain chain(fs);
    chain.src.DeliverInFrames(Cosine(fs / 4.0, fs, 9600, 1.0), {4800});
    const auto& y = chain.sink.complexValues;
    // Once settled y[n] = e^{j(πn/2 - φ)}: the real part a delayed cosine,
    // the imaginary part the matching sine.
    const double phi = -std::arg(y[8000]) + vaz_test::kPi / 2.0 * 8000.0;
    for (std::size_t n = 8000; n < 8100; ++n) {
        const double w = vaz_test::kPi / 2.0 * static_cast<double>(n) - phi;
        // The mirror band leaks 2e-4 of the magnitude 2 at -fs/4.
        EXPECT_NEAR(y[n].real(), std::cos(w), 2e-4);
        EXPECT_NEAR(y[n].imag(), std::sin(w), 2e-4);
    }
}

TEST(Hilbert, MagnitudeFollowsAModulatedCarrier) {
    const double fs = 8000.0, fc = 1000.0, fm = 20.0, depth = 0.5;
    std::vector<double> x(16000), envelope(16000);
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double t = static_cast<double>(n) / fs;
        envelope[n] = 1.0 + depth * std::sin(2.0 * vaz_test::kPi * fm * t);
        x[n] = envelope[n] * std::cos(2.0 * vaz_test::kPi * fc * t);
    }
    HilbertChain chain(fs);
    chain.src.DeliverInFrames(x, {800});
    const auto& y = chain.sink.complexValues;
    // The filter delays the envelope by its group delay; allow for it by
    // comparing with the best-aligned shift.
    double best = 1e9;
    for (int shift = 0; shift < 40; ++shift) {
        double worst = 0.0;
        for (std::size_t n = 4000; n < 16000; ++n)
            worst = std::max(worst, std::fabs(std::abs(y[n]) - envelope[n - shift]));
        best = std::min(best, worst);
    }
    EXPECT_LT(best, 0.01);
}

TEST(Hilbert, ModuleBehaviour) {
    iirtest::Source src(1000.0, 10.0);
    TVRTPIIR lp;
    ASSERT_EQ(src.ConnectChildModule(&lp, kDouble), 0);
    TVRIIRHilbert hilbert;
    ASSERT_EQ(lp.ConnectChildModule(&hilbert, kDouble), 0);
    iirtest::Sink complexSink(VAZ_DT_COMPLEX_DOUBLE);
    complexSink.Attach(hilbert);
    iirtest::Sink realSink(VAZ_DT_DOUBLE);
    realSink.Attach(hilbert);

    // No values: no output, no trigger.
    src.Deliver(std::vector<double>{});
    EXPECT_EQ(complexSink.frames, 0);

    // A child reading doubles gets the real part.
    src.Deliver(iirtest::LoadReference().input.data(), 100);
    ASSERT_EQ(realSink.values.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(realSink.values[i], complexSink.complexValues[i].real());

    // Responses are the parent's.
    for (double f : {1.0, 10.0, 250.0}) {
        EXPECT_EQ(hilbert.GetAmplitudeResponse(f), lp.GetAmplitudeResponse(f));
        EXPECT_EQ(hilbert.GetPhaseDelay(f), lp.GetPhaseDelay(f));
        EXPECT_EQ(hilbert.GetGroupDelay(f), lp.GetGroupDelay(f));
    }

    // A refused rate keeps the filter and its memory; an accepted one
    // (the same) restarts the memory.
    EXPECT_EQ(hilbert.SetSampleRate(0.0), -100);
    EXPECT_EQ(hilbert.GetFilterOrder(), 14);
    const std::vector<double> ones(100, 1.0);
    HilbertChain fresh(1000.0);
    fresh.src.Deliver(ones);
    EXPECT_EQ(hilbert.SetSampleRate(1000.0), 0);
    lp.SetCutOffFrequency1(0.0); // pass the ones through unchanged
    src.Deliver(ones);
    ASSERT_EQ(complexSink.complexValues.size(), 200u);
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(complexSink.complexValues[100 + i], fresh.sink.complexValues[i]);
}
