// The resonator cascade: output against scipy's iirpeak, unit gain at the
// centre and -3 dB at the band edges, and the rules for orders, bandwidths,
// reconfiguration and the SI multiplier.
#include "../../core/tests/EngineTestSupport.h"
#include "IIRTestSupport.h"
#include "VAZIIR.h"
#include "VAZResonance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vaz_test::kDouble;

struct ResonanceChain {
    ResonanceChain(double f0, double bw, unsigned char order, double fs, double frameRate = 10.0)
        : src(fs, frameRate) {
        EXPECT_EQ(src.ConnectChildModule(&res, kDouble), 0);
        // The factory's order: frequency, order, bandwidth.
        EXPECT_EQ(res.SetFrequency(f0), 0);
        EXPECT_EQ(res.SetFilterOrder(order), 0);
        EXPECT_EQ(res.SetBandwidth(bw), 0);
        sink.Attach(res);
    }
    // Amplitude of the settled response to a unit sine at f.
    double Gain(double f, unsigned int n, unsigned int settle) {
        sink.values.clear();
        src.DeliverInFrames(iirtest::Sine(f, src.GetSampleRate(), n),
                            {static_cast<unsigned int>(src.GetOBSize())});
        return std::abs(iirtest::FitSine(sink.values, f, src.GetSampleRate(), settle));
    }
    iirtest::Source src;
    VAZResonance res;
    iirtest::Sink sink{VAZ_DT_DOUBLE};
};

} // namespace

TEST(Resonance, MatchesScipyPeakFiltersAcrossFrames) {
    const iirtest::Reference& ref = iirtest::LoadReference();
    const auto cases = ref.Of("resonance");
    ASSERT_EQ(cases.size(), 3u);
    for (const iirtest::RefCase* c : cases) {
        ResonanceChain chain(c->Num(0), c->Num(1), static_cast<unsigned char>(c->Num(2)),
                             c->Num(3));
        chain.src.DeliverInFrames(ref.input, {37, 100, 0, 1, 63, 99});
        iirtest::ExpectClose(chain.sink.values, c->output, 1e-12,
                             c->header[0] + " " + c->header[2]);
    }
}

TEST(Resonance, UnitGainAtTheCentreAndHalfPowerAtTheEdges) {
    const iirtest::Reference& ref = iirtest::LoadReference();
    for (const iirtest::RefCase* c : ref.Of("resonance")) {
        const double f0 = c->Num(0), fs = c->Num(3);
        const auto order = static_cast<unsigned char>(c->Num(2));
        for (double f : {f0, c->edges[0], c->edges[1]}) {
            ResonanceChain chain(f0, c->Num(1), order, fs);
            const double expected = f == f0 ? 1.0 : 1.0 / std::sqrt(2.0);
            const auto n = static_cast<unsigned int>(fs);
            EXPECT_NEAR(chain.Gain(f, n, n / 2), expected, 1e-4) << f0 << " " << f;
        }
    }
    // One section, 1000 Hz, 100 Hz wide at 48000 Hz:
    // edges near 951 Hz and 1051 Hz.
    const iirtest::RefCase* one = ref.Of("resonance").front();
    EXPECT_NEAR(one->edges[0], 951.0, 0.5);
    EXPECT_NEAR(one->edges[1], 1051.0, 0.5);
    ResonanceChain dc(1000.0, 100.0, 2, 48000.0);
    dc.src.DeliverInFrames(std::vector<double>(48000, 1.0), {4800});
    EXPECT_LT(std::fabs(dc.sink.values.back()), 1e-9);
}

TEST(Resonance, FilterOrders) {
    ResonanceChain chain(1000.0, 100.0, 2, 48000.0);
    for (unsigned char n : {3, 0, 1, 66, 255})
        EXPECT_EQ(chain.res.SetFilterOrder(n), -100) << int(n);
    EXPECT_EQ(chain.res.GetFilterOrder(), 2);
    EXPECT_EQ(chain.res.SetFilterOrder(2), 0);
    // 64: 32 sections, still unit gain at the centre.
    EXPECT_EQ(chain.res.SetFilterOrder(64), 0);
    EXPECT_EQ(chain.res.GetFilterOrder(), 64);
    EXPECT_NEAR(chain.Gain(1000.0, 48000, 24000), 1.0, 1e-4);
}

TEST(Resonance, FrequencyTakesEffectAtTheNextReconfiguration) {
    ResonanceChain chain(1000.0, 100.0, 2, 48000.0);
    const double c1 = chain.res.GetFeedback1();
    EXPECT_EQ(chain.res.SetFrequency(2000.0), 0);
    EXPECT_EQ(chain.res.GetFrequency(), 2000.0);
    EXPECT_EQ(chain.res.GetFeedback1(), c1);
    EXPECT_NEAR(chain.Gain(1000.0, 9600, 4800), 1.0, 1e-4);
    EXPECT_EQ(chain.res.SetBandwidth(100.0), 0);
    EXPECT_NE(chain.res.GetFeedback1(), c1);
    EXPECT_NEAR(chain.Gain(2000.0, 9600, 4800), 1.0, 1e-4);
}

TEST(Resonance, ReconfigurationsClearTheMemory) {
    const iirtest::Reference& ref = iirtest::LoadReference();
    const std::vector<double>& x = ref.input;
    const std::vector<double> second(x.begin() + 100, x.begin() + 200);

    ResonanceChain fresh(1000.0, 100.0, 4, 48000.0);
    fresh.src.Deliver(second);
    ResonanceChain continuous(1000.0, 100.0, 4, 48000.0);
    continuous.src.Deliver(x.data(), 200);
    const std::vector<double> carried(continuous.sink.values.begin() + 100,
                                      continuous.sink.values.end());

    struct Step {
        const char* what;
        int (*change)(VAZResonance&);
        bool clears;
    };
    const Step steps[] = {
        {"nothing", [](VAZResonance&) { return 0; }, false},
        {"same order", [](VAZResonance& r) { return r.SetFilterOrder(4); }, false},
        {"frequency", [](VAZResonance& r) { return r.SetFrequency(1000.0); }, false},
        {"same frame rate", [](VAZResonance& r) { return r.SetFrameRate(10.0); }, true},
        {"same sample rate", [](VAZResonance& r) { return r.SetSampleRate(48000.0); }, true},
        {"same bandwidth", [](VAZResonance& r) { return r.SetBandwidth(100.0); }, true},
    };
    for (const Step& s : steps) {
        ResonanceChain chain(1000.0, 100.0, 4, 48000.0);
        chain.src.Deliver(x.data(), 100);
        EXPECT_EQ(s.change(chain.res), 0) << s.what;
        chain.src.Deliver(second);
        const std::vector<double> got(chain.sink.values.begin() + 100, chain.sink.values.end());
        iirtest::ExpectClose(got, s.clears ? fresh.sink.values : carried, 1e-14, s.what);
    }
}

TEST(Resonance, BandwidthOutsideTheOpenHalfRateIsRefused) {
    ResonanceChain chain(1000.0, 100.0, 2, 48000.0);
    const double b = chain.res.GetFeedback2();
    for (double bw : {0.0, -5.0, 24000.0, 30000.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(chain.res.SetBandwidth(bw), -100) << bw;
        EXPECT_EQ(chain.res.GetBandwidth(), 100.0);
        EXPECT_EQ(chain.res.GetFeedback2(), b);
    }
    EXPECT_EQ(chain.res.SetBandwidth(23999.0), 0);
}

TEST(Resonance, DefaultBandwidthAtALowRatePublishesNothingUntilFixed) {
    // 100 Hz default bandwidth at 150 Hz: not below fs/2.
    iirtest::Source src(150.0, 1.0);
    VAZResonance res;
    EXPECT_EQ(src.ConnectChildModule(&res, kDouble), 0);
    iirtest::Sink sink(VAZ_DT_DOUBLE);
    sink.Attach(res);
    EXPECT_EQ(res.SetSampleRate(150.0), -100);
    src.Deliver(std::vector<double>(150, 1.0));
    EXPECT_EQ(sink.frames, 0);
    EXPECT_EQ(res.GetOBNumValuesAvailable(), 0u);

    EXPECT_EQ(res.SetFrequency(20.0), 0);
    EXPECT_EQ(res.SetBandwidth(10.0), 0);
    src.Deliver(iirtest::Sine(20.0, 150.0, 150));
    EXPECT_EQ(sink.frames, 1);
    ASSERT_EQ(sink.values.size(), 150u);
    for (double v : sink.values)
        EXPECT_TRUE(std::isfinite(v));

    // A rate change that makes the bandwidth invalid stops the output again.
    EXPECT_EQ(res.SetSampleRate(19.0), -100);
    EXPECT_EQ(res.SetBandwidth(10.0), -100);
}

TEST(Resonance, SIMultiplierIsAlwaysTheParents) {
    iirtest::Source src(1000.0, 10.0);
    ASSERT_EQ(src.SetSIMultiplier(2.5), 0);
    VAZResonance res;
    ASSERT_EQ(src.ConnectChildModule(&res, kDouble), 0);
    EXPECT_EQ(res.GetSIMultiplier(), 2.5);
    EXPECT_EQ(res.SetSIMultiplier(7.0), 0);
    EXPECT_EQ(res.GetSIMultiplier(), 2.5);
    // Without a parent the argument is taken as the base does.
    VAZResonance alone;
    EXPECT_EQ(alone.SetSIMultiplier(3.0), 0);
    EXPECT_EQ(alone.GetSIMultiplier(), 3.0);
}

TEST(Resonance, ProcessingEdgeCases) {
    iirtest::Source src(1000.0, 10.0);
    TVRTPIIR lp;
    ASSERT_EQ(src.ConnectChildModule(&lp, kDouble), 0);
    VAZResonance res;
    // Connected without asking for a buffer: the parent keeps no doubles for
    // it, and processing reports the missing input.
    iirtest::Source bare(1000.0, 10.0);
    bare.RemoveOutBuffers(kDouble);
    ASSERT_EQ(bare.ConnectChildModule(&res, 0), 0);
    EXPECT_EQ(res.SignalProcessing(), -105);

    VAZResonance under;
    ASSERT_EQ(lp.ConnectChildModule(&under, kDouble), 0);
    iirtest::Sink sink(VAZ_DT_DOUBLE);
    sink.Attach(under);
    src.Deliver(std::vector<double>{});
    EXPECT_EQ(sink.frames, 0);
    // Two parents: the first call waits for the second.
    under.AddParent(&src);
    EXPECT_EQ(under.SignalProcessing(), -2);
    // Responses are the parent's.
    for (double f : {10.0, 100.0})
        EXPECT_EQ(under.GetAmplitudeResponse(f), lp.GetAmplitudeResponse(f));
}
