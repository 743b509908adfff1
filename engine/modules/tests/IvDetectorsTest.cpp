/*
 * Feeds known frames to the interval detectors (RMS, mean, peaks, vibration dose) and compares
 * their output with values worked out by hand or by a plain running loop. A detector's statistic
 * runs on from frame to frame, and the data type its sink asks for picks the mode: one value per
 * sample or one per frame. Tests build a detector under a source, attach a recording sink, push
 * frames through the source and then read what the sink kept. Detectors and sinks belong to the
 * graph, which is taken apart by disconnecting the source's children.
 */
#include "../../core/tests/EngineTestSupport.h"
#include "DetectorTestSupport.h"
#include "VAZIvDetectors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>

namespace {

using vaz_test::kFrame;

class IvDetectorTest : public ::testing::Test {
protected:
    // The tests hold plain pointers to detectors and sinks and never delete them; the graph below
    // the source ends here, so such pointers must not be kept beyond a test.
    void TearDown() override { source.DisconnectAllChildModules(); }

    // The type does more than choose what is recorded: a VAZ_DT_FRAME_DOUBLE sink alone puts the
    // detector into per-frame mode, a float or double sink into frame-wise mode.
    RecordingSink* Attach(VAZModule* detector, VAZDataTypeT type) {
        auto* sink = new RecordingSink(type);
        EXPECT_EQ(0, detector->ConnectChildModule(sink, VAZDataTypeBit(type)));
        return sink;
    }

    template <class T> T* Make() {
        T* module = nullptr;
        // The factory has to return 1, a newly made module; a shared detector would carry the
        // statistic of whoever used it before.
        EXPECT_EQ(1, VAZAutoConnect(module, &source));
        return module;
    }

    SignalSource source{1000.0, 10.0};
};

// The statistics of the edge cases, as frames in and values out, in both
// modes.
TEST_F(IvDetectorTest, StatisticsOfShortSequences) {
    struct Case {
        const char* name;
        std::function<VAZModule*(VAZModule*)> make;
        VAZDataTypeT frameWiseType;
        std::vector<std::vector<double>> frames;
        std::vector<double> frameWise; // all values, in order
        double single;                 // after the last frame
    };
    // The null pointer passed as tag only carries the detector type into the lambda and is never
    // dereferenced.
    auto make = [](auto* tag) {
        return [](VAZModule* parent) -> VAZModule* {
            std::remove_pointer_t<decltype(tag)>* m = nullptr;
            VAZAutoConnect(m, parent);
            return m;
        };
    };
    // The frames of a case form one interval. For the mean, {1, 2} and {3, 4} give 1, 3/2, 6/3 and
    // 10/4, so the third value still counts the first frame. For the RMS, 3 and -4 give 3 and then
    // the root of (9 + 16) / 2.
    const Case cases[] = {
        {"TRMS",
         make((VAZIvTRMS*)nullptr),
         VAZ_DT_DOUBLE,
         {{3, -4}},
         {3, std::sqrt(12.5)},
         std::sqrt(12.5)},
        {"Mean", make((VAZIvMean*)nullptr), VAZ_DT_FLOAT, {{1, 2}, {3, 4}}, {1, 1.5, 2, 2.5}, 2.5},
        {"PeakPos",
         make((VAZIvPeakPos*)nullptr),
         VAZ_DT_FLOAT,
         {{3}, {1, 5, 2}, {4, 4}},
         {3, 3, 5, 5, 5, 5},
         5},
        // The running maximum starts from the lowest float, so a negative
        // interval reports its true peak.
        {"PeakPosNegative", make((VAZIvPeakPos*)nullptr), VAZ_DT_FLOAT, {{-2, -1}}, {-2, -1}, -1},
        {"PeakNeg",
         make((VAZIvPeakNeg*)nullptr),
         VAZ_DT_FLOAT,
         {{2, 1}, {3, -1, 0}},
         {2, 1, 1, -1, -1},
         -1},
        {"PeakToPeak",
         make((VAZIvPeakToPeak*)nullptr),
         VAZ_DT_FLOAT,
         {{-5, -3}, {-4, 1}},
         {0, 2, 2, 6},
         6},
        // The interval peak is the largest magnitude.
        {"PeakAbs", make((VAZIvPeakAbs*)nullptr), VAZ_DT_FLOAT, {{1, -7}, {3, 6}}, {1, 7, 7, 7}, 7},
    };
    for (const Case& c : cases) {
        // Two sources get the same frames, so each detector serves a single sink and runs in one
        // mode from start to end.
        SignalSource a(1000.0, 10.0), b(1000.0, 10.0);
        RecordingSink* values = Attach(c.make(&a), c.frameWiseType);
        RecordingSink* single = Attach(c.make(&b), VAZ_DT_FRAME_DOUBLE);
        for (const auto& frame : c.frames) {
            a.Deliver(frame);
            b.Deliver(frame);
        }
        const std::vector<double> got = values->All();
        ASSERT_EQ(c.frameWise.size(), got.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(c.frameWise[i], got[i], 1e-6) << c.name << " " << i;
        EXPECT_NEAR(c.single, single->Last(), 1e-12) << c.name;
        // In per-frame mode the detector publishes its value without any stream values, so the
        // count the sink saw is 0.
        EXPECT_EQ(0u, single->counts.back()) << c.name;
        a.DisconnectAllChildModules();
        b.DisconnectAllChildModules();
    }
}

TEST_F(IvDetectorTest, LongSignalAgainstRunningReference) {
    const std::vector<double> x = Noise(2350, 3.0, 11);
    VAZIvTRMS* rms = Make<VAZIvTRMS>();
    VAZIvMean* mean = Make<VAZIvMean>();
    VAZIvPeakToPeak* span = Make<VAZIvPeakToPeak>();
    VAZIvPeakAbs* peak = Make<VAZIvPeakAbs>();
    RecordingSink* rmsValues = Attach(rms, VAZ_DT_DOUBLE);
    RecordingSink* meanValues = Attach(mean, VAZ_DT_FLOAT);
    RecordingSink* spanValues = Attach(span, VAZ_DT_FLOAT);
    RecordingSink* peakValues = Attach(peak, VAZ_DT_FLOAT);
    source.Feed(x);
    const std::vector<double> rmsAll = rmsValues->All(), meanAll = meanValues->All(),
                              spanAll = spanValues->All(), peakAll = peakValues->All();
    ASSERT_EQ(x.size(), rmsAll.size());
    ASSERT_EQ(x.size(), peakAll.size());

    double squares = 0.0, sum = 0.0;
    float hi = -FLT_MAX, lo = FLT_MAX, absHi = 0.0f;
    for (std::size_t t = 0; t < x.size(); ++t) {
        // Mean and peak detectors work on floats. Rounding the input first lets the reference
        // match span and peak exactly, while the RMS sum below uses the unrounded doubles.
        const auto f = static_cast<float>(x[t]);
        squares += x[t] * x[t];
        sum += f;
        hi = std::max(hi, f);
        lo = std::min(lo, f);
        absHi = std::max(absHi, std::fabs(f));
        // Sample t is included in its own statistic, so the divisor is t + 1.
        const double n = static_cast<double>(t + 1);
        ASSERT_NEAR(std::sqrt(squares / n), rmsAll[t], 1e-12) << t;
        ASSERT_NEAR(sum / n, meanAll[t], 1e-5) << t;
        ASSERT_EQ(hi - lo, static_cast<float>(spanAll[t])) << t;
        ASSERT_EQ(absHi, static_cast<float>(peakAll[t])) << t;
    }
}

// The dose of a constant a over T seconds: (fs T)^(1/4) |a| in sample units;
// with the multiplier |a| T^(1/4) times the parent's multiplier.
TEST_F(IvDetectorTest, VibrationDoseValue) {
    ASSERT_EQ(0, source.SetSIMultiplier(2.0));
    VAZIvVDV* single = Make<VAZIvVDV>();
    VAZIvVDV* frameWise = Make<VAZIvVDV>();
    RecordingSink* value = Attach(single, VAZ_DT_FRAME_DOUBLE);
    RecordingSink* values = Attach(frameWise, VAZ_DT_DOUBLE);
    // The double buffer is the working space of both.
    EXPECT_TRUE(single->GetOBConfiguration() & VAZDataTypeBit(VAZ_DT_DOUBLE));

    const double a = -0.5, T = 2.0;
    source.Feed(std::vector<double>(2000, a));
    // The fourth root of the sum of fourth powers: 2000 samples of 0.5 give 2000^(1/4) · 0.5,
    // about 3.344. The sign of a drops out.
    const double expected = std::pow(1000.0 * T, 0.25) * std::fabs(a);
    EXPECT_NEAR(expected, value->Last(), 1e-12);
    EXPECT_NEAR(expected, values->Last(), 1e-12);
    // Index 1499 is the 1500th sample, so the dose there covers 1.5 s.
    EXPECT_NEAR(std::pow(1000.0 * 1.5, 0.25) * 0.5, values->All()[1499], 1e-12);
    // The detector's multiplier is the parent's 2.0 times (1/1000)^(1/4), about 0.3557; with 3.344
    // this gives 1.189, which no longer depends on the sample rate.
    EXPECT_NEAR(std::fabs(a) * std::pow(T, 0.25) * 2.0, value->Last() * single->GetSIMultiplier(),
                1e-12);

    EXPECT_EQ(-100, single->SetSIMultiplier(0.0));
    EXPECT_NEAR(2.0 * std::pow(1e-3, 0.25), single->GetSIMultiplier(), 1e-15);
}

// A change of output mode continues the same statistic; an empty frame
// changes nothing and triggers nobody.
TEST_F(IvDetectorTest, ModeChangeAndEmptyFrames) {
    VAZIvMean* mean = Make<VAZIvMean>();
    RecordingSink* value = Attach(mean, VAZ_DT_FRAME_DOUBLE);
    source.Deliver({1, 2});
    source.Deliver({});
    EXPECT_EQ(1u, value->frames.size());
    // The second sink asks for floats and so switches the running detector to frame-wise output
    // between two frames.
    RecordingSink* values = Attach(mean, VAZ_DT_FLOAT);
    source.Deliver({3, 4});
    // The sums go on from 1 + 2: (3 + 3) / 3 = 2 and (6 + 4) / 4 = 2.5. A restart at the switch
    // would give 3 and 3.5.
    EXPECT_EQ((std::vector<double>{2, 2.5}), values->frames.back());
    // The per-frame child beside a frame-wise one gets the frame's first value.
    EXPECT_EQ(2.0, value->Last());
}

TEST_F(IvDetectorTest, FactoryNeverShares) {
    VAZIvTRMS* a = nullptr;
    VAZIvTRMS* b = nullptr;
    EXPECT_EQ(1, VAZAutoConnect(a, &source));
    EXPECT_EQ(1, VAZAutoConnect(b, &source));
    EXPECT_NE(a, b);
    EXPECT_EQ(VAZModuleType::VAZIvTRMS, a->GetType());
    EXPECT_EQ(VAZ_DT_DOUBLE, a->GetNativeInput());
    // On failure the factory also overwrites the caller's pointer with null; the module a pointed
    // to before stays connected to the source.
    EXPECT_EQ(-100, VAZAutoConnect(a, nullptr));
    EXPECT_EQ(nullptr, a);

    VAZIvPeakAbs* p = nullptr;
    EXPECT_EQ(1, VAZAutoConnect(p, &source));
    EXPECT_EQ(VAZModuleType::VAZIvPeakAbs, p->GetType());
    EXPECT_EQ(VAZ_DT_FLOAT, p->GetNativeInput());
    // Per-frame request only: no frame-wise buffer.
    auto* sink = new RecordingSink(VAZ_DT_FRAME_DOUBLE);
    p->ConnectChildModule(sink, kFrame);
    EXPECT_EQ(kFrame, p->GetOBConfiguration());
}

} // namespace
