#include "DetectorTestSupport.h"
#include "VAZAvgV.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using C = std::complex<double>;

class AvgVTest : public ::testing::Test {
protected:
    void TearDown() override { source.DisconnectAllChildModules(); }

    VAZAvgV* Make(int count, VAZAvgV::ValueOutputT output) {
        VAZAvgV* module = nullptr;
        EXPECT_EQ(1, VAZAutoConnect(module, &source, count, output));
        return module;
    }
    RecordingSink* Attach(VAZModule* module, VAZDataTypeT type) {
        auto* sink = new RecordingSink(type);
        EXPECT_EQ(0, module->ConnectChildModule(sink, VAZDataTypeBit(type)));
        return sink;
    }

    SignalSource source{1000.0, 10.0};
};

// Group length 4: each of the first four frames emits its own mean; then
// frames 8, 12, ... emit the mean of the four frames before.
TEST_F(AvgVTest, StartUpThenGroups) {
    VAZAvgV* avg = Make(4, VAZAvgV::Complex);
    RecordingSink* sink = Attach(avg, VAZ_DT_FRAME_COMPLEX);
    std::vector<C> expected;
    for (int frame = 1; frame <= 12; ++frame) {
        // Frame f holds f and f + 2i, then (f + 1) - i: mean f + 0.5 + 0.5i.
        source.DeliverComplex({C(frame, 2.0), C(frame + 1.0, -1.0)});
        if (frame <= 4)
            expected.push_back(C(frame + 0.5, 0.5));
        else if (frame % 4 == 0)
            expected.push_back(C(frame - 1.0, 0.5)); // mean of frames f-3 .. f
        else
            expected.push_back(expected.back());
    }
    ASSERT_EQ(expected.size(), sink->complexValues.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(expected[i].real(), sink->complexValues[i].real()) << "frame " << i + 1;
        EXPECT_DOUBLE_EQ(expected[i].imag(), sink->complexValues[i].imag()) << "frame " << i + 1;
        EXPECT_EQ(1u, sink->counts[i]);
    }
}

TEST_F(AvgVTest, MagnitudeAndPhaseOfTheMean) {
    struct {
        VAZAvgV::ValueOutputT output;
        std::vector<C> values;
        double expected;
    } cases[] = {
        {VAZAvgV::Magnitude, {C(3, 4)}, 5.0},
        {VAZAvgV::Magnitude, {C(2, 8), C(4, 0)}, 5.0},
        // Scaled: no square overflows.
        {VAZAvgV::Magnitude, {C(3e300, 4e300)}, 5e300},
        {VAZAvgV::Phase, {C(-1, 0)}, M_PI},
        {VAZAvgV::Phase, {C(0, 1), C(0, 1)}, M_PI / 2},
        {VAZAvgV::Phase, {C(1, 1), C(-1, -1)}, 0.0},
        {VAZAvgV::Phase, {C(-0.0, -0.0)}, 0.0},
    };
    for (const auto& c : cases) {
        SignalSource s(1000.0, 10.0);
        VAZAvgV* avg = nullptr;
        ASSERT_EQ(1, VAZAutoConnect(avg, &s, 1, c.output));
        RecordingSink* sink = Attach(avg, VAZ_DT_FRAME_DOUBLE);
        s.DeliverComplex(c.values);
        EXPECT_DOUBLE_EQ(c.expected, sink->Last()) << c.output << " " << c.values[0];
        s.DisconnectAllChildModules();
    }
}

// Another output value forms the mean and writes nothing.
TEST_F(AvgVTest, UnknownOutputWritesNothing) {
    VAZAvgV* avg = Make(1, static_cast<VAZAvgV::ValueOutputT>(7));
    RecordingSink* single = Attach(avg, VAZ_DT_FRAME_DOUBLE);
    RecordingSink* complex = Attach(avg, VAZ_DT_FRAME_COMPLEX);
    source.DeliverComplex({C(3, 4)});
    EXPECT_EQ(0.0, single->Last());
    EXPECT_EQ(C(0, 0), complex->complexValues.back());
    EXPECT_EQ(1u, single->counts.back());
}

// A group whose frames brought no values leaves the last result and the
// count as they were; the children still run.
TEST_F(AvgVTest, EmptyGroupKeepsLastResult) {
    VAZAvgV* avg = Make(2, VAZAvgV::Magnitude);
    RecordingSink* sink = Attach(avg, VAZ_DT_FRAME_DOUBLE);
    source.DeliverComplex({C(0, 2)});
    source.DeliverComplex({});
    source.DeliverComplex({});
    source.DeliverComplex({});
    ASSERT_EQ(4u, sink->frames.size());
    for (const auto& frame : sink->frames)
        EXPECT_EQ(2.0, frame[0]);
    EXPECT_FALSE(std::isnan(sink->Last()));
    // The next group averages only its own values.
    source.DeliverComplex({C(6, 8)});
    source.DeliverComplex({C(0, 0)});
    EXPECT_EQ(5.0, sink->Last()); // |(6 + 8i + 0) / 2|
}

TEST_F(AvgVTest, MultiplierAndBuffers) {
    ASSERT_EQ(0, source.SetSIMultiplier(3.0));
    VAZAvgV* magnitude = Make(1, VAZAvgV::Magnitude);
    VAZAvgV* phase = Make(1, VAZAvgV::Phase);
    EXPECT_EQ(3.0, magnitude->GetSIMultiplier());
    EXPECT_EQ(1.0, phase->GetSIMultiplier());
    EXPECT_EQ(-100, magnitude->SetSIMultiplier(-1.0));
    EXPECT_EQ(3.0, magnitude->GetSIMultiplier());
    EXPECT_EQ(0, phase->SetSIMultiplier(-1.0)); // the base always receives 1.0

    // Both result buffers exist whatever a child asks for.
    Attach(magnitude, VAZ_DT_DOUBLE);
    const unsigned char results =
        VAZDataTypeBit(VAZ_DT_FRAME_DOUBLE) | VAZDataTypeBit(VAZ_DT_FRAME_COMPLEX);
    EXPECT_EQ(results, magnitude->GetOBConfiguration() & results);
}

TEST_F(AvgVTest, FactoryKeysAndCount) {
    VAZAvgV* a = Make(4, VAZAvgV::Magnitude);
    VAZAvgV* b = nullptr;
    EXPECT_EQ(0, VAZAutoConnect(b, &source, 4, VAZAvgV::Magnitude));
    EXPECT_EQ(a, b);
    EXPECT_EQ(1, VAZAutoConnect(b, &source, 4, VAZAvgV::Phase));
    EXPECT_NE(a, b);
    EXPECT_EQ(1, VAZAutoConnect(b, &source, 5, VAZAvgV::Magnitude));
    EXPECT_EQ(5u, b->GetFastFrameMaxCount());

    // 0 is stored as 1, so a request for 0 never matches.
    VAZAvgV* zero = Make(0, VAZAvgV::Complex);
    EXPECT_EQ(1u, zero->GetFastFrameMaxCount());
    EXPECT_EQ(1, VAZAutoConnect(b, &source, 0, VAZAvgV::Complex));
    EXPECT_NE(zero, b);
    EXPECT_EQ(0, VAZAutoConnect(b, &source, 1, VAZAvgV::Complex));
    EXPECT_EQ(zero, b);
    EXPECT_EQ(0, zero->SetFastFrameMaxCount(0));
    EXPECT_EQ(1u, zero->GetFastFrameMaxCount());

    EXPECT_EQ(-100, VAZAutoConnect(b, nullptr, 1, VAZAvgV::Complex));
    EXPECT_EQ(-100, VAZAutoConnect(b, &source, -1, VAZAvgV::Complex));
    EXPECT_EQ(nullptr, b);
    EXPECT_EQ(VAZModuleType::VAZAvgV, a->GetType());
    EXPECT_EQ(VAZAvgV::Magnitude, a->GetValueOutput());
}

} // namespace
