/*
 * Checks the RMS, mean and extreme detectors and the rectifier by feeding known values through
 * small module graphs and reading what arrives at recording sinks. A source delivers frames to a
 * detector made through its factory, and the sink below it collects either one level per input
 * value or one level per frame. The parameterized test compares both outputs with a level computed
 * from scratch for each window. The fixture tests cover time limits, start-up, reallocation, empty
 * frames, sharing of modules and buffer types. Graphs are connected before data is fed and
 * disconnected while their source still exists.
 */
#include "../../core/tests/EngineTestSupport.h"
#include "DetectorTestSupport.h"
#include "VAZDetectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using vaz_test::kFrame;

enum class Kind { Rms, Mean, Pos, Neg, Abs, PeakToPeak };

// The result becomes part of the generated test names, so it has to be unique per kind and hold
// only letters, digits or underscores.
std::string Name(Kind kind) {
    switch (kind) {
    case Kind::Rms:
        return "Rms";
    case Kind::Mean:
        return "Mean";
    case Kind::Pos:
        return "Pos";
    case Kind::Neg:
        return "Neg";
    case Kind::Abs:
        return "Abs";
    default:
        return "PeakToPeak";
    }
}

// Creates a detector of the kind under parent through its factory.
VAZModule* Make(Kind kind, VAZModule* parent, double seconds) {
    // The static type of the local pointer selects the class VAZAutoConnect makes, hence one local
    // per kind. The default branch serves PeakToPeak and gives every path a return.
    switch (kind) {
    case Kind::Rms: {
        TVRTRMS* m = nullptr;
        VAZAutoConnect(m, parent, seconds);
        return m;
    }
    case Kind::Mean: {
        VAZMean* m = nullptr;
        VAZAutoConnect(m, parent, seconds);
        return m;
    }
    case Kind::Pos: {
        VAZPeakPos* m = nullptr;
        VAZAutoConnect(m, parent, seconds);
        return m;
    }
    case Kind::Neg: {
        VAZPeakNeg* m = nullptr;
        VAZAutoConnect(m, parent, seconds);
        return m;
    }
    case Kind::Abs: {
        VAZPeakAbs* m = nullptr;
        VAZAutoConnect(m, parent, seconds);
        return m;
    }
    default: {
        VAZPeakToPeak* m = nullptr;
        VAZAutoConnect(m, parent, seconds);
        return m;
    }
    }
}

// The type a detector computes its stream of levels in. A sink of this type sees the levels
// without a conversion, which the exact comparisons of the extremes rely on.
VAZDataTypeT FrameWiseType(Kind kind) {
    return kind == Kind::Rms ? VAZ_DT_DOUBLE : VAZ_DT_FLOAT;
}

// The level of the P samples that end with sample t, zeros before the start,
// computed window by window.
double Reference(Kind kind, const std::vector<double>& x, std::size_t t, unsigned int P) {
    // The window is read backwards from t. With t = 2 and P = 250 it holds three samples and 247
    // zeros, so during start-up the zeros count in the extremes as well as in the divisor.
    double sum = 0.0;
    float hi = -INFINITY, lo = INFINITY, absHi = 0.0f;
    for (unsigned int i = 0; i < P; ++i) {
        // Signed arithmetic, because t - i goes below zero near the start and would wrap to a huge
        // index as an unsigned value.
        const long long at = static_cast<long long>(t) - i;
        const double v = at >= 0 ? x[static_cast<std::size_t>(at)] : 0.0;
        const auto f = static_cast<float>(v);
        // RMS squares the double, while the mean adds the value already rounded to float, matching
        // the stream type of each kind.
        sum += kind == Kind::Rms ? v * v : f;
        hi = std::max(hi, f);
        lo = std::min(lo, f);
        absHi = std::max(absHi, std::fabs(f));
    }
    switch (kind) {
    case Kind::Rms:
        return std::sqrt(sum / P);
    case Kind::Mean:
        return sum / P;
    case Kind::Pos:
        return hi;
    case Kind::Neg:
        return lo;
    case Kind::Abs:
        return absHi;
    default:
        return hi - lo;
    }
}

// Noise with isolated spikes of both signs, so that a frame's extreme falls
// at its start, inside and at its end, and a run of negative samples.
std::vector<double> TestSignal(std::size_t n, std::size_t frame) {
    // The later writes win. With frames of 100 values, 4 goes to index 0, -5 to 33 and -6 or 6 to
    // 99, the sign changing from frame to frame. The bounds checks matter for a last frame that is
    // cut short.
    std::vector<double> x = Noise(n, 1.0, 7);
    for (std::size_t at = 0; at < n; at += frame) {
        x[at] = 4.0;
        if (at + frame / 3 < n)
            x[at + frame / 3] = -5.0;
        if (at + frame - 1 < n)
            x[at + frame - 1] = (at / frame) % 2 ? 6.0 : -6.0;
    }
    // One frame of values at or below -2, written last so that it also covers the spikes. Where
    // the window is no longer than a frame, some windows are wholly negative, and a maximum that
    // started from 0 would show up as wrong.
    for (std::size_t i = n / 2; i < n / 2 + frame && i < n; ++i)
        x[i] = -2.0 - std::fabs(x[i]);
    return x;
}

struct WindowCase {
    double sampleRate;
    double frameRate;
    double processTime;
    unsigned int expectedP;
};

class WindowedDetectorTest : public ::testing::TestWithParam<std::tuple<WindowCase, Kind>> {};

// Both modes against the window-by-window reference, including frames longer
// than the window (1000 Hz at 3 frames/s: 334 values, P = 333) and the run of
// negative values after start-up.
TEST_P(WindowedDetectorTest, MatchesSlidingWindowReference) {
    // Each mode gets its own source and detector. A stream child on the same detector would change
    // what the per-frame child receives, so single-value mode has to be tested alone.
    const auto [c, kind] = GetParam();
    SignalSource frameWiseSource(c.sampleRate, c.frameRate);
    SignalSource singleSource(c.sampleRate, c.frameRate);
    VAZModule* frameWise = Make(kind, &frameWiseSource, c.processTime);
    VAZModule* single = Make(kind, &singleSource, c.processTime);
    ASSERT_NE(nullptr, frameWise);
    ASSERT_NE(nullptr, single);
    auto* values = new RecordingSink(FrameWiseType(kind));
    auto* perFrame = new RecordingSink(VAZ_DT_FRAME_DOUBLE);
    frameWise->ConnectChildModule(values, VAZDataTypeBit(FrameWiseType(kind)));
    single->ConnectChildModule(perFrame, kFrame);
    ASSERT_EQ(c.expectedP, frameWise->GetRBProcessSize());

    const unsigned int frame = frameWiseSource.GetOBSize();
    // The extra half frame makes the last delivery shorter than the output buffer.
    const std::vector<double> x = TestSignal(frame * 9 + frame / 2, frame);
    frameWiseSource.Feed(x);
    singleSource.Feed(x);

    const std::vector<double> got = values->All();
    ASSERT_EQ(x.size(), got.size());
    // The extremes are picked from the floats and must match exactly. The sums of RMS and mean may
    // round differently from the reference's, so they get a small margin.
    const double tolerance = kind == Kind::Rms ? 1e-9 : kind == Kind::Mean ? 2e-6 : 0.0;
    for (std::size_t t = 0; t < x.size(); ++t)
        ASSERT_NEAR(Reference(kind, x, t, c.expectedP), got[t], tolerance) << "sample " << t;

    ASSERT_EQ(perFrame->frames.size(), values->frames.size());
    // Running total of the values delivered so far. Taking it from the recorded frame sizes keeps
    // end - 1 on the last sample of each frame, even of the short final one.
    std::size_t end = 0;
    for (std::size_t f = 0; f < perFrame->frames.size(); ++f) {
        end += values->frames[f].size();
        EXPECT_NEAR(Reference(kind, x, end - 1, c.expectedP), perFrame->frames[f][0], tolerance)
            << "frame " << f;
        // Single-value mode leaves the count alone.
        EXPECT_EQ(0u, perFrame->counts[f]);
    }

    frameWiseSource.DisconnectAllChildModules();
    singleSource.DisconnectAllChildModules();
}

INSTANTIATE_TEST_SUITE_P(Detectors, WindowedDetectorTest,
                         ::testing::Combine(::testing::Values(WindowCase{1000, 10, 0.25, 250},
                                                              WindowCase{1000, 3, 0.2, 333},
                                                              WindowCase{2000, 10, 0.0125, 200}),
                                            ::testing::Values(Kind::Rms, Kind::Mean, Kind::Pos,
                                                              Kind::Neg, Kind::Abs,
                                                              Kind::PeakToPeak)),
                         [](const auto& info) {
                             // Gives names such as Rms_P250. The window cases are told apart by
                             // expectedP alone, so a new case needs a value not used yet.
                             return Name(std::get<1>(info.param)) + "_P" +
                                    std::to_string(std::get<0>(info.param).expectedP);
                         });

// ---------------------------------------------------------------------------

class DetectorGraphTest : public ::testing::Test {
protected:
    // Covers only the fixture's source. Tests that create further sources disconnect those
    // themselves.
    void TearDown() override { source.DisconnectAllChildModules(); }

    // Uses EXPECT because a fatal ASSERT can't be used in a function that returns a value.
    RecordingSink* Attach(VAZModule* detector, VAZDataTypeT type) {
        auto* sink = new RecordingSink(type);
        EXPECT_EQ(0, detector->ConnectChildModule(sink, VAZDataTypeBit(type)));
        return sink;
    }

    SignalSource source{1000.0, 10.0};
};

TEST_F(DetectorGraphTest, ProcessTimeRangeAndRaise) {
    TVRTRMS* rms = nullptr;
    ASSERT_EQ(1, VAZAutoConnect(rms, &source, 0.5));
    struct {
        double seconds;
        int result;
    } cases[] = {{0.001, 0}, {100.0, 0}, {0.0009, -100}, {100.5, -100}, {NAN, -100}};
    // 2.0 is set before each case, so a rejected time must leave exactly that behind. NAN has to
    // be rejected too, although it compares as neither below nor above a limit.
    for (const auto& c : cases) {
        ASSERT_EQ(0, rms->SetRBProcessTime_sec(2.0));
        EXPECT_EQ(c.result, rms->SetRBProcessTime_sec(c.seconds)) << c.seconds;
        // Accepted times shorter than a frame are raised to one frame.
        const double expected = c.result == 0 ? std::max(c.seconds, 0.1) : 2.0;
        EXPECT_DOUBLE_EQ(expected, rms->GetRBProcessTime()) << c.seconds;
    }

    // 0.05 s at 8 frames/s is one frame, 0.125 s: 3200 samples at 25600 Hz.
    SignalSource fast(25600.0, 8.0);
    VAZPeakPos* peak = nullptr;
    ASSERT_EQ(1, VAZAutoConnect(peak, &fast, 0.05));
    EXPECT_DOUBLE_EQ(0.125, peak->GetRBProcessTime());
    EXPECT_EQ(3200u, peak->GetRBProcessSize());
    EXPECT_EQ(3200u + fast.GetOBSize(), peak->GetRBSize());

    // The process size rounds to nearest: 1000.6 samples give 1001.
    SignalSource odd(10006.0, 10.0);
    VAZMean* mean = nullptr;
    ASSERT_EQ(1, VAZAutoConnect(mean, &odd, 0.1));
    EXPECT_EQ(1001u, mean->GetRBProcessSize());

    fast.DisconnectAllChildModules();
    odd.DisconnectAllChildModules();
}

TEST_F(DetectorGraphTest, ConstantInputRisesOverTheFirstWindow) {
    TVRTRMS* rms = nullptr;
    VAZAutoConnect(rms, &source, 0.25);
    RecordingSink* sink = Attach(rms, VAZ_DT_DOUBLE);
    const double c = -3.0;
    source.Feed(std::vector<double>(400, c));
    const std::vector<double> got = sink->All();
    // After k values the window holds k squares of 9 and 250 - k zeros, so the level is 3 * sqrt(k
    // / 250). The steps hit k = 1, 84, 167 and 250, the last being the first full window.
    for (std::size_t k = 1; k <= 250; k += 83)
        EXPECT_NEAR(std::fabs(c) * std::sqrt(k / 250.0), got[k - 1], 1e-12) << k;
    EXPECT_NEAR(3.0, got.back(), 1e-12);

    // A new frame rate reallocates buffers and ring: the window starts again
    // from zeros and so does the sum.
    ASSERT_EQ(0, source.SetFrameRate(5.0));
    ASSERT_EQ(250u, rms->GetRBProcessSize());
    sink->frames.clear();
    // 100 values in a fresh window of 250 give about 1.897. Had the old ring or sum survived, the
    // level would still be 3.
    source.Deliver(std::vector<double>(100, c));
    EXPECT_NEAR(3.0 * std::sqrt(100 / 250.0), sink->Last(), 1e-12);
}

// A sine sampled at its crests with whole periods in the window.
TEST_F(DetectorGraphTest, SineAtItsCrests) {
    // With 8 samples per period the cosine reaches A at i = 0 and -A at i = 4. The window of 200
    // samples holds 25 whole periods, so the mean cancels and the RMS is A / sqrt(2), about 1.768.
    const double A = 2.5;
    std::vector<double> x(1000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = A * std::cos(2.0 * M_PI * static_cast<double>(i) / 8.0);
    struct {
        Kind kind;
        double expected;
    } cases[] = {{Kind::Pos, A},           {Kind::Neg, -A},
                 {Kind::Abs, A},           {Kind::PeakToPeak, 2 * A},
                 {Kind::Rms, A / M_SQRT2}, {Kind::Mean, 0.0}};
    for (const auto& c : cases) {
        SignalSource s(1000.0, 10.0);
        RecordingSink* sink = Attach(Make(c.kind, &s, 0.2), VAZ_DT_FRAME_DOUBLE);
        s.Feed(x);
        EXPECT_NEAR(c.expected, sink->Last(), 1e-6) << Name(c.kind);
        s.DisconnectAllChildModules();
    }
}

TEST_F(DetectorGraphTest, PerFrameChildBesideFrameWiseChild) {
    VAZPeakPos* peak = nullptr;
    VAZAutoConnect(peak, &source, 0.5);
    RecordingSink* values = Attach(peak, VAZ_DT_FLOAT);
    RecordingSink* first = Attach(peak, VAZ_DT_FRAME_DOUBLE);
    RecordingSink* words = Attach(peak, VAZ_DT_INT16);
    std::vector<double> frame(100, 1.0);
    frame.back() = 9.0; // a peak at the frame's last sample shows at once
    source.Deliver(frame);
    EXPECT_EQ(9.0, values->Last());
    // Beside a stream child, the per-frame child gets the first level of the frame, here 1, and
    // not the 9 that ends it. In single-value mode it gets the level at the frame's end.
    EXPECT_EQ(values->frames[0][0], first->Last());
    EXPECT_EQ(100u, words->counts.back());
    EXPECT_EQ(9.0, words->Last());

    // A frame without values: no levels, the children still run.
    source.Deliver({});
    EXPECT_EQ(0u, values->counts.back());
    EXPECT_EQ(2u, first->frames.size());
}

TEST_F(DetectorGraphTest, SingleValueRepeatsUnchangedWindowWithoutNewValues) {
    TVRTRMS* rms = nullptr;
    VAZAutoConnect(rms, &source, 0.1);
    RecordingSink* sink = Attach(rms, VAZ_DT_FRAME_DOUBLE);
    source.Deliver(std::vector<double>(100, 2.0));
    // An empty frame moves nothing in the window, yet the child runs again and must get the
    // identical level, hence the exact comparison below.
    source.Deliver({});
    ASSERT_EQ(2u, sink->frames.size());
    EXPECT_NEAR(2.0, sink->frames[0][0], 1e-12);
    EXPECT_EQ(sink->frames[0][0], sink->frames[1][0]);
}

// After a loud passage the running sum of squares may end a little below
// zero: the level is then 0, never NaN.
TEST_F(DetectorGraphTest, RmsNeverNegativeOrNaNAfterLoudPassage) {
    TVRTRMS* rms = nullptr;
    VAZAutoConnect(rms, &source, 0.1);
    RecordingSink* values = Attach(rms, VAZ_DT_DOUBLE);
    std::vector<double> loud = Noise(300, 1e8, 3);
    // In a sum near 1e16 neighbouring doubles lie about 2 apart, so adding 1/9 is lost or rounded,
    // and subtracting it later need not restore the earlier sum.
    for (std::size_t i = 0; i < loud.size(); i += 7)
        loud[i] = 1.0 / 3.0; // small values that do not cancel exactly
    source.Feed(loud);
    // 300 zeros are three windows of 100, so by the last frame every loud value has left and only
    // rounding residue can remain in the sum.
    source.Feed(std::vector<double>(300, 0.0));
    for (double v : values->frames.back()) {
        EXPECT_FALSE(std::isnan(v));
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
}

TEST_F(DetectorGraphTest, FactoryReusesWithinOnePercentPerClass) {
    TVRTRMS* a = nullptr;
    TVRTRMS* b = nullptr;
    // The result is 1 when a module is made and 0 when an existing one is shared. 0.995 and 1.0
    // differ by half a percent and share; 1.02 is about 2.5 percent from 0.995 and gets its own
    // module.
    ASSERT_EQ(1, VAZAutoConnect(a, &source, 0.995));
    EXPECT_EQ(0, VAZAutoConnect(b, &source, 1.0));
    EXPECT_EQ(a, b);
    EXPECT_EQ(1, VAZAutoConnect(b, &source, 1.02));
    EXPECT_NE(a, b);
    EXPECT_DOUBLE_EQ(1.02, b->GetRBProcessTime());

    // Equal times under different classes stay separate modules.
    VAZPeakPos* pos = nullptr;
    VAZPeakAbs* abs = nullptr;
    EXPECT_EQ(1, VAZAutoConnect(pos, &source, 1.0));
    EXPECT_EQ(1, VAZAutoConnect(abs, &source, 1.0));
    EXPECT_NE(static_cast<VAZModule*>(pos), static_cast<VAZModule*>(abs));
    EXPECT_EQ(VAZModuleType::VAZPeakAbs, abs->GetType());

    VAZRect* r1 = nullptr;
    VAZRect* r2 = nullptr;
    EXPECT_EQ(1, VAZAutoConnect(r1, &source));
    EXPECT_EQ(0, VAZAutoConnect(r2, &source));
    EXPECT_EQ(r1, r2);

    // Without a parent the call fails and clears the caller's pointer, so a no longer points at
    // the module made above.
    EXPECT_EQ(-100, VAZAutoConnect(a, nullptr, 1.0));
    EXPECT_EQ(nullptr, a);
    EXPECT_EQ(-100, VAZAutoConnect(r1, nullptr));
}

TEST_F(DetectorGraphTest, RectifierDeliversMagnitudesAndIdlesWithoutValues) {
    VAZRect* rect = nullptr;
    VAZAutoConnect(rect, &source);
    RecordingSink* sink = Attach(rect, VAZ_DT_DOUBLE);
    RecordingSink* words = Attach(rect, VAZ_DT_INT16);
    source.Deliver({-1.5, 0.0, 2.25, -300.0});
    EXPECT_EQ((std::vector<double>{1.5, 0.0, 2.25, 300.0}), sink->frames.back());
    // The conversion to words rounds to nearest: 1.5 becomes 2 and 2.25 becomes 2.
    EXPECT_EQ((std::vector<double>{2, 0, 2, 300}), words->frames.back());
    source.Deliver({});
    // Unlike the detectors, the rectifier does not run its children for an empty frame, so the
    // count stays at 1.
    EXPECT_EQ(1u, sink->frames.size());
    // The rectifier keeps a double buffer for any child.
    EXPECT_TRUE(rect->GetOBConfiguration() & VAZDataTypeBit(VAZ_DT_DOUBLE));
}

TEST_F(DetectorGraphTest, FrameWiseTypeAddedOnlyForStreamRequests) {
    struct {
        Kind kind;
        unsigned char request;
        unsigned char kept;
    } cases[] = {
        {Kind::Rms, kFrame, kFrame},
        {Kind::Rms, VAZDataTypeBit(VAZ_DT_FLOAT),
         VAZDataTypeBit(VAZ_DT_FLOAT) | VAZDataTypeBit(VAZ_DT_DOUBLE)},
        {Kind::Pos, VAZDataTypeBit(VAZ_DT_COMPLEX_DOUBLE),
         VAZDataTypeBit(VAZ_DT_COMPLEX_DOUBLE) | VAZDataTypeBit(VAZ_DT_FLOAT)},
        {Kind::Mean, kFrame, kFrame},
    };
    // Only the resulting buffer configuration is checked and nothing is fed, so the sink's own
    // type need not match the requested bits. A per-frame request stays as it is, while a stream
    // request in another type also brings in the detector's own stream type.
    for (const auto& c : cases) {
        SignalSource s(1000.0, 10.0);
        VAZModule* detector = Make(c.kind, &s, 0.1);
        auto* sink = new RecordingSink(VAZ_DT_FRAME_DOUBLE);
        EXPECT_EQ(0, detector->ConnectChildModule(sink, c.request));
        EXPECT_EQ(c.kept, detector->GetOBConfiguration()) << Name(c.kind);
        s.DisconnectAllChildModules();
    }
}

} // namespace
