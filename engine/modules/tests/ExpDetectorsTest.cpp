#include "DetectorTestSupport.h"
#include "VAZExpDetectors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Level change in dB of an RMS value.
double Decibels(double from, double to) {
    return 20.0 * std::log10(to / from);
}

class ExpDetectorTest : public ::testing::Test {
protected:
    void TearDown() override { source.DisconnectAllChildModules(); }

    RecordingSink* Attach(VAZModule* detector, VAZDataTypeT type) {
        auto* sink = new RecordingSink(type);
        EXPECT_EQ(0, detector->ConnectChildModule(sink, VAZDataTypeBit(type)));
        return sink;
    }

    // 25600 Hz, 3200-sample frames.
    SignalSource source{25600.0, 8.0};
};

TEST_F(ExpDetectorTest, TimeRanges) {
    TVRTRMSExp rms;
    VAZPeakExp peak;
    VAZPeakRect rect;
    struct {
        double seconds;
        int result;
    } cases[] = {{0.0, -100},  {-1.0, -100}, {10000.5, -100}, {NAN, -100},
                 {10000.0, 0}, {0.125, 0},   {0.125, 0}};
    for (const auto& c : cases) {
        const double before = rms.GetDecayTime();
        const double inrushBefore = rect.GetInrushTime();
        EXPECT_EQ(c.result, rms.SetDecayTime(c.seconds)) << c.seconds;
        EXPECT_EQ(c.result, peak.SetDecayTime(c.seconds)) << c.seconds;
        EXPECT_EQ(c.result, rect.SetDecayTime(c.seconds)) << c.seconds;
        EXPECT_EQ(c.result, rect.SetInrushTime(c.seconds)) << c.seconds;
        EXPECT_EQ(c.result == 0 ? c.seconds : before, rms.GetDecayTime());
        EXPECT_EQ(c.result == 0 ? c.seconds : inrushBefore, rect.GetInrushTime());
    }
    EXPECT_DOUBLE_EQ(1.0, VAZPeakExp().GetDecayTime());
    EXPECT_EQ(0.0, VAZPeakRect().GetInrushTime());
    EXPECT_EQ(-100, rms.SetSampleRate(0.5));
    EXPECT_EQ(-100, rms.SetSampleRate(200001.0));
}

// One unit sample from rest: the mean square becomes alpha; an impulse into
// a peak follower decays by c per sample and to 1/e after tau.
TEST_F(ExpDetectorTest, CoefficientsFollowTimeConstant) {
    TVRTRMSExp* rms = nullptr;
    VAZPeakExp* peak = nullptr;
    ASSERT_EQ(1, VAZAutoConnect(rms, &source, 0.125));
    ASSERT_EQ(1, VAZAutoConnect(peak, &source, 0.125));
    RecordingSink* rmsValues = Attach(rms, VAZ_DT_DOUBLE);
    RecordingSink* peakValues = Attach(peak, VAZ_DT_DOUBLE);

    std::vector<double> impulse(3200, 0.0);
    impulse[0] = 2.0;
    source.Deliver(impulse);
    source.Deliver(std::vector<double>(1, 0.0));

    const double alpha = -std::expm1(-1.0 / 3200.0);
    EXPECT_NEAR(2.0 * std::sqrt(alpha), rmsValues->frames[0][0], 1e-15);
    const std::vector<double> held = peakValues->All();
    EXPECT_EQ(2.0, held[0]);
    EXPECT_NEAR(2.0 * std::exp(-1.0 / 3200.0), held[1], 1e-15);
    // tau * fs = 3200 samples after the impulse.
    EXPECT_NEAR(2.0 / M_E, held[3200], 1e-12);
}

// Time weightings F (0.125 s) and S (1 s): the response to a switched-on
// steady signal is the analytic exponential c * sqrt(1 - exp(-t / tau)), and
// after switch-off the level falls at 10 lg(e) / tau dB per second, the
// nominal 34.7 dB/s for F and 4.3 dB/s for S.
TEST_F(ExpDetectorTest, TimeWeightingStepAndDecay) {
    struct {
        double tau;
        double nominalDecay; // dB/s
    } cases[] = {{0.125, 34.7}, {1.0, 4.3}};
    for (const auto& c : cases) {
        SignalSource s(8000.0, 10.0);
        TVRTRMSExp* rms = nullptr;
        ASSERT_EQ(1, VAZAutoConnect(rms, &s, c.tau));
        RecordingSink* sink = Attach(rms, VAZ_DT_DOUBLE);
        const double amplitude = 0.7;
        const auto on = static_cast<std::size_t>(8 * c.tau * 8000.0);
        s.Feed(std::vector<double>(on, amplitude));
        s.Feed(std::vector<double>(8000, 0.0));
        const std::vector<double> v = sink->All();

        for (double t : {0.25 * c.tau, c.tau, 2.0 * c.tau, 5.0 * c.tau}) {
            const auto k = static_cast<std::size_t>(t * 8000.0); // samples taken
            EXPECT_NEAR(amplitude * std::sqrt(1.0 - std::exp(-t / c.tau)), v[k - 1], 1e-12)
                << c.tau << " at " << t;
        }
        EXPECT_NEAR(amplitude * std::sqrt(1.0 - std::exp(-1.0)),
                    v[static_cast<std::size_t>(c.tau * 8000) - 1], 1e-12);
        EXPECT_NEAR(0.795 * amplitude, v[static_cast<std::size_t>(c.tau * 8000) - 1], 1e-3);

        // Half a second of decay, measured after switch-off.
        const double rate = -Decibels(v[on + 999], v[on + 4999]) / 0.5;
        EXPECT_NEAR(10.0 * std::log10(std::exp(1.0)) / c.tau, rate, 1e-9) << c.tau;
        EXPECT_NEAR(c.nominalDecay, rate, 0.05) << c.tau;
        s.DisconnectAllChildModules();
    }
}

// Single-value mode: the peak followers give the largest held peak of the
// frame, the averaged RMS its value at the frame's end.
TEST_F(ExpDetectorTest, SingleValuePerFrame) {
    TVRTRMSExp* rms = nullptr;
    VAZPeakExp* peak = nullptr;
    VAZAutoConnect(rms, &source, 0.125);
    VAZAutoConnect(peak, &source, 0.125);
    RecordingSink* rmsValue = Attach(rms, VAZ_DT_FRAME_DOUBLE);
    RecordingSink* peakValue = Attach(peak, VAZ_DT_FRAME_DOUBLE);
    std::vector<double> frame(3200, 0.0);
    frame[10] = -5.0;
    frame.back() = 1.0;
    source.Deliver(frame);

    EXPECT_EQ(5.0, peakValue->Last());
    const double alpha = -std::expm1(-1.0 / 3200.0);
    // 25 alpha after the negative peak, 3189 samples of decay, then the 1.
    const double y = 25.0 * alpha * std::pow(1.0 - alpha, 3189) + alpha;
    EXPECT_NEAR(std::sqrt(y), rmsValue->Last(), 1e-12);
    EXPECT_EQ(0u, rmsValue->counts.back());
    // The single value starts from 0 in every frame: the decayed peak now.
    source.Deliver(std::vector<double>(3200, 0.0));
    EXPECT_NEAR(5.0 * std::exp(-3190.0 / 3200.0), peakValue->Last(), 1e-12);
}

TEST_F(ExpDetectorTest, EmptyFrameLeavesStateAndChildrenAlone) {
    VAZPeakRect* rect = nullptr;
    ASSERT_EQ(1, VAZAutoConnect(rect, &source, 0.01, 0.125));
    RecordingSink* envelope = Attach(rect, VAZ_DT_DOUBLE);
    source.Deliver({3.0, -4.0});
    source.Deliver({});
    EXPECT_EQ(1u, envelope->frames.size());
    source.Deliver({0.0});
    EXPECT_NEAR(4.0 * std::exp(-1.0 / 3200.0), envelope->Last(), 1e-12);
    EXPECT_EQ((std::vector<double>{3.0, 4.0}), envelope->frames[0]);
}

// A new time applies from the next sample; the state carries over.
TEST_F(ExpDetectorTest, NewDecayTimeKeepsState) {
    VAZPeakExp* peak = nullptr;
    VAZAutoConnect(peak, &source, 1.0);
    RecordingSink* sink = Attach(peak, VAZ_DT_DOUBLE);
    source.Deliver({1.0});
    ASSERT_EQ(0, peak->SetDecayTime(0.125));
    source.Deliver({0.0});
    EXPECT_NEAR(std::exp(-1.0 / 3200.0), sink->Last(), 1e-15);
    // A refused rate keeps the coefficients.
    EXPECT_EQ(-100, peak->SetSampleRate(0.0));
    source.Deliver({0.0});
    EXPECT_NEAR(std::exp(-2.0 / 3200.0), sink->Last(), 1e-15);
}

TEST_F(ExpDetectorTest, FactoryMatchesTimesExactly) {
    TVRTRMSExp* a = nullptr;
    TVRTRMSExp* b = nullptr;
    ASSERT_EQ(1, VAZAutoConnect(a, &source, 0.125));
    EXPECT_EQ(0, VAZAutoConnect(b, &source, 0.125));
    EXPECT_EQ(a, b);
    EXPECT_EQ(1, VAZAutoConnect(b, &source, 0.1250001));
    EXPECT_NE(a, b);

    VAZPeakExp* p = nullptr;
    EXPECT_EQ(1, VAZAutoConnect(p, &source, 0.125));
    EXPECT_EQ(VAZModuleType::VAZPeakExp, p->GetType());

    VAZPeakRect* r1 = nullptr;
    VAZPeakRect* r2 = nullptr;
    ASSERT_EQ(1, VAZAutoConnect(r1, &source, 0.01, 0.5));
    EXPECT_DOUBLE_EQ(0.01, r1->GetInrushTime());
    EXPECT_DOUBLE_EQ(0.5, r1->GetDecayTime());
    EXPECT_EQ(0, VAZAutoConnect(r2, &source, 0.01, 0.5));
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(1, VAZAutoConnect(r2, &source, 0.02, 0.5));
    EXPECT_NE(r1, r2);
    // A refused time leaves the default.
    VAZPeakRect* r3 = nullptr;
    EXPECT_EQ(1, VAZAutoConnect(r3, &source, 0.0, 0.0));
    EXPECT_EQ(0.0, r3->GetInrushTime());
    EXPECT_EQ(1.0, r3->GetDecayTime());

    EXPECT_EQ(-100, VAZAutoConnect(a, nullptr, 0.125));
    EXPECT_EQ(-100, VAZAutoConnect(r1, nullptr, 0.01, 0.5));
}

TEST_F(ExpDetectorTest, PreConnectAddsDoubleForStreamsOnly) {
    TVRTRMSExp* rms = nullptr;
    VAZAutoConnect(rms, &source, 1.0);
    Attach(rms, VAZ_DT_FRAME_DOUBLE);
    EXPECT_EQ(VAZDataTypeBit(VAZ_DT_FRAME_DOUBLE), rms->GetOBConfiguration());
    RecordingSink* words = Attach(rms, VAZ_DT_INT16);
    EXPECT_TRUE(rms->GetOBConfiguration() & VAZDataTypeBit(VAZ_DT_DOUBLE));
    source.Deliver(std::vector<double>(4, 1000.0));
    EXPECT_EQ(4u, words->counts.back());
}

} // namespace
