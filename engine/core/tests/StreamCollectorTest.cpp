/*
 * The tests build a bank of three band detectors behind a shared decimator and check that the
 * collector joins their per-frame values into one block for the sink. Each pass starts at the
 * input and reaches the collector once per band, but it may deliver only after the last one. The
 * remaining tests take the graph apart from the consumer's side and from the middle, using the
 * log's count of living modules to show that everything is deleted exactly once.
 */
#include "EngineTestSupport.h"
#include "TestModules.h"
#include "VAZStreamCollector.h"

#include <gtest/gtest.h>

namespace {

using vaz_test::kDouble;
using vaz_test::kFrame;

// A band detector: one value per frame, with an SI factor of its own.
class Band : public TestModule {
public:
    Band(EventLogT& log, std::string name, double value, double si)
        : TestModule(log, std::move(name), VAZModuleType::TVRTRMS), value(value), si_(si) {}
    // Includes the band's own factor in the multiplier, which the collector has to apply to the
    // value it picks up.
    int SetSIMultiplier(double m) override { return VAZModule::SetSIMultiplier(m * si_); }
    int SignalProcessing() override {
        if (auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_FRAME_DOUBLE)))
            out[0] = value;
        OBNumValuesAvailable = 1;
        return TestModule::SignalProcessing();
    }
    double value;

private:
    double si_;
};

// The modules behind in are created with new for every test but are owned by the graph only once
// Build has connected them.
class StreamCollectorTest : public ::testing::Test {
protected:
    // in -> decimator -> three bands -> collector -> sink, bound as the
    // fractional-octave module binds its band detectors.
    void Build() {
        in.ConnectChildModule(down, VAZDataTypeBit(VAZ_DT_FLOAT));
        const double values[] = {0.1, 0.2, 0.4};
        const double factors[] = {1, 1, 2};
        for (int i = 0; i < 3; ++i) {
            bands[i] = new Band(log, "band" + std::to_string(i), values[i], factors[i]);
            down->ConnectChildModule(bands[i], VAZDataTypeBit(VAZ_DT_FLOAT));
        }
        // Each band is registered as a parent before it connects. The flag is false for the first
        // band and true for the others, which meet a collector that already has a parent.
        for (int i = 0; i < 3; ++i) {
            collector->AddParent(bands[i]);
            ASSERT_EQ(0, bands[i]->ConnectChildModule(collector, kFrame, i != 0));
        }
        // Comes after all parents are known and before the sink connects, so the block has room
        // for one value per band.
        collector->ResizeOutBuffers();
        collector->ConnectChildModule(sink, kDouble);
    }
    void TearDown() override {
        in.DisconnectAllChildModules();
        EXPECT_EQ(1, log.live);
    }

    EventLogT log;
    TestModule in{log, "in", VAZModuleType::VAZInput};
    TestModule* down = new TestModule(log, "down", VAZModuleType::VAZDown);
    Band* bands[3] = {};
    VAZStreamCollector* collector = new VAZStreamCollector(3);
    Sink* sink = new Sink(log, "sink", VAZ_DT_DOUBLE);
};

TEST_F(StreamCollectorTest, CollectsOneSIValuePerParentOncePerPass) {
    Build();
    EXPECT_EQ(VAZModuleType::VAZStreamCollector, collector->GetType());
    EXPECT_EQ(VAZ_DT_FRAME_DOUBLE, collector->GetNativeInput());
    EXPECT_EQ(VAZ_DT_DOUBLE, collector->GetNativeOutput());
    EXPECT_EQ(3u, collector->GetOBSize());
    EXPECT_EQ(1.0, collector->GetSIMultiplier());

    // Two passes show that the collector starts afresh each time: there are two frames, and the
    // second holds the same three values. The last is 0.4 x 2 = 0.8.
    for (int pass = 0; pass < 2; ++pass) {
        in.DistributeSynchronize();
        in.SignalProcessing();
    }
    ASSERT_EQ(2u, sink->frames.size());
    EXPECT_NEAR(0.1, sink->frames[1][0], 1e-15);
    EXPECT_NEAR(0.2, sink->frames[1][1], 1e-15);
    EXPECT_NEAR(0.8, sink->frames[1][2], 1e-15);
    // The collector ran only after the third band.
    const std::vector<std::string> expected{"in", "down", "band0", "band1", "band2", "sink"};
    // The collector writes no log entry, so its turn shows through the sink, which appears once
    // and after band2. Only the six events of the first pass are compared.
    EXPECT_EQ(expected, std::vector<std::string>(log.events.begin(), log.events.begin() + 6));
}

TEST_F(StreamCollectorTest, IgnoresAnSIMultiplier) {
    // The call succeeds without effect, because the collected values are already in SI units.
    EXPECT_EQ(0, collector->SetSIMultiplier(5.0));
    EXPECT_EQ(1.0, collector->GetSIMultiplier());
    // Built only to be torn down with the rest.
    Build();
}

TEST_F(StreamCollectorTest, RemovingTheConsumerDissolvesTheBankUpToTheInput) {
    Build();
    // Disconnecting does not delete the sink, so the test does. Collector, bands and decimator
    // lose their last consumer and go too, which leaves only in.
    sink->DisconnectFromParent();
    delete sink;
    EXPECT_EQ(1, log.live);
    EXPECT_EQ(0u, in.GetNumConnected());
}

TEST_F(StreamCollectorTest, TearingDownTheSharedDecimatorDeletesTheBankOnce) {
    Build();
    // The collector can be reached through all three bands, so this walk must not delete it three
    // times.
    down->DisconnectAllChildModules();
    delete down;
    EXPECT_EQ(1, log.live);
}

// Runs without the fixture, whose modules would leak if Build were not called. With no parents the
// block has size 0, and processing must succeed and announce no values.
TEST(StreamCollectorAloneTest, WithoutParentsOutputsNothing) {
    EventLogT log;
    VAZStreamCollector collector(0);
    EXPECT_EQ(0u, collector.GetOBSize());
    collector.AddOutBuffer(VAZ_DT_DOUBLE);
    EXPECT_EQ(0, collector.SignalProcessing());
    EXPECT_EQ(0u, collector.GetOBNumValuesAvailable());
}

} // namespace
