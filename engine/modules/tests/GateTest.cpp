#include "VAZGate.h"
#include "VAZTrig.h"

#include "TrigTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// A gate under a source at 10000 Hz in frames of 1000 whose samples count
// up through the stream (sample k has the value k), so every delivered value
// names its own position. The trigger positions are scripted per frame.
class GateTest : public ::testing::Test {
protected:
    trigtest::Source source{10000.0, 10.0};
    trigtest::ScriptedTrigger* trigger = nullptr;
    VAZGate* gate = nullptr;
    trigtest::PieceSink* sink = nullptr;
    double next = 0.0;

    void Build(int n, double pretrigger) {
        trigger = new trigtest::ScriptedTrigger();
        ASSERT_EQ(source.ConnectChildModule(trigger, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
        trigger->SetOBMultiplier(4);
        ASSERT_EQ(VAZAutoConnect(gate, &source, trigger, n, pretrigger), 1);
        sink = trigtest::PieceSink::Under(*gate);
    }
    // One frame of `length` samples with the given trigger positions.
    void Frame(std::vector<int> positions, unsigned int length = 1000) {
        trigger->next = std::move(positions);
        std::vector<double> v(length);
        for (double& x : v)
            x = next++;
        source.Pass(v);
    }
    static std::vector<float> Run(float first, int count) {
        std::vector<float> v(static_cast<std::size_t>(count));
        std::iota(v.begin(), v.end(), first);
        return v;
    }
    std::vector<std::size_t> PieceLengths() const {
        std::vector<std::size_t> lengths;
        for (const auto& p : sink->pieces)
            lengths.push_back(p.size());
        return lengths;
    }
};

} // namespace

TEST_F(GateTest, BlockRunsIntoTheNextFrame) {
    Build(100, 0.0);
    Frame({950, 980});
    // The block continues: the second position of the frame is not served.
    EXPECT_TRUE(gate->IsCaptureActive());
    EXPECT_EQ(gate->GetNumCopied(), 50);
    Frame({20});
    // The carried block ends at 50; the frame's position 20 is served after
    // it, although it lies before the end of the finished block.
    EXPECT_EQ(PieceLengths(), (std::vector<std::size_t>{50, 50, 100}));
    std::vector<float> expected = Run(950, 100);
    const std::vector<float> second = Run(1020, 100);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(sink->Joined(), expected);
    EXPECT_FALSE(gate->IsCaptureActive());
}

TEST_F(GateTest, PretriggerTakesTheHeadFromTheHistory) {
    struct Case {
        const char* name;
        int n;
        std::vector<int> positions;
        std::vector<std::size_t> pieces;
        std::vector<float> values;
    };
    // P = 100 samples; the second frame starts at sample 1000.
    std::vector<float> headAndTail = Run(930, 200);
    std::vector<float> twoBlocks = Run(930, 50);
    const std::vector<float> later = Run(1400, 50);
    twoBlocks.insert(twoBlocks.end(), later.begin(), later.end());
    const Case cases[] = {
        {"70 from the history, the rest from the frame", 200, {30}, {70, 130}, headAndTail},
        // A block shorter than the pretrigger comes wholly from the history,
        // then the next position of the frame is served.
        {"whole block from the history", 50, {30, 500}, {50, 50}, twoBlocks},
        {"trigger at the pretrigger", 10, {100}, {10}, Run(1000, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.DisconnectAllChildModules();
        next = 0.0;
        Build(c.n, 0.01);
        Frame({});
        Frame(c.positions);
        EXPECT_EQ(PieceLengths(), c.pieces);
        EXPECT_EQ(sink->Joined(), c.values);
        EXPECT_FALSE(gate->IsCaptureActive());
    }
}

TEST_F(GateTest, LongBlockFromHistoryAndFrames) {
    // The ring holds the pretrigger plus one frame: 0.15 s is 1500 samples.
    Build(3000, 0.15);
    EXPECT_EQ(gate->GetRBSize(), 2500u);
    Frame({});
    Frame({200});
    // The block starts 1500 before sample 1200, at sample -300: before the
    // stream began, where the history holds zeros. Pieces never exceed the
    // gate's buffer, and the block runs on into the next frame.
    Frame({});
    EXPECT_EQ(PieceLengths(), (std::vector<std::size_t>{1000, 300, 1000, 700}));
    const std::vector<float> got = sink->Joined();
    ASSERT_EQ(got.size(), 3000u);
    EXPECT_EQ(std::vector<float>(got.begin(), got.begin() + 300), std::vector<float>(300, 0.0f));
    EXPECT_EQ(std::vector<float>(got.begin() + 300, got.end()), Run(0, 2700));
}

TEST_F(GateTest, UnreachableHistoryDropsTheBlock) {
    Build(50, 0.05);
    // A pretrigger the ring cannot take is stored anyway; the ring keeps
    // its time and blocks reaching back that far are dropped.
    EXPECT_EQ(gate->SetPretrigger_sec(150.0), -100);
    EXPECT_DOUBLE_EQ(gate->GetPretrigger_sec(), 150.0);
    EXPECT_DOUBLE_EQ(gate->GetRBProcessTime(), 0.1);
    Frame({});
    Frame({10, 900});
    EXPECT_TRUE(sink->pieces.empty());
    EXPECT_FALSE(gate->IsCaptureActive());
    ASSERT_EQ(gate->SetPretrigger_sec(0.0005), -100);
    Frame({900});
    EXPECT_EQ(sink->Joined(), Run(2895, 50));
}

TEST_F(GateTest, EmptyFrameNeitherDeliversNorFeedsTheHistory) {
    Build(20, 0.01);
    Frame({});
    Frame({5}, 0);
    EXPECT_TRUE(sink->pieces.empty());
    EXPECT_FALSE(gate->IsCaptureActive());
    // The history still ends with the first frame.
    Frame({50});
    EXPECT_EQ(sink->Joined(), Run(950, 20));
}

TEST_F(GateTest, ZeroLengthBlocksDeliverNothing) {
    Build(0, 0.01);
    Frame({});
    Frame({5, 500});
    EXPECT_TRUE(sink->pieces.empty());
    EXPECT_FALSE(gate->IsCaptureActive());
}

TEST_F(GateTest, PositionsOutsideTheFrameAreIgnored) {
    Build(10, 0.0);
    Frame({-5, 1000, 3});
    EXPECT_EQ(sink->Joined(), Run(3, 10));
}

TEST_F(GateTest, ChildConnectedDuringABlockWaitsForTheNext) {
    Build(1500, 0.0);
    Frame({500});
    ASSERT_TRUE(gate->IsCaptureActive());
    trigtest::PieceSink* late = trigtest::PieceSink::Under(*gate);
    Frame({});
    EXPECT_TRUE(late->pieces.empty());
    EXPECT_EQ(sink->Joined(), Run(500, 1500));
    Frame({100});
    Frame({});
    EXPECT_EQ(late->Joined(), Run(2100, 1500));
}

TEST_F(GateTest, ResetAndNewFrameRateDropTheBlock) {
    Build(1500, 0.0);
    Frame({500});
    ASSERT_TRUE(gate->IsCaptureActive());
    EXPECT_EQ(gate->ResetTrigger(), 0);
    EXPECT_FALSE(gate->IsCaptureActive());
    EXPECT_EQ(gate->GetNumCopied(), 0);
    Frame({});
    EXPECT_EQ(sink->Joined().size(), 500u);

    Frame({600});
    ASSERT_TRUE(gate->IsCaptureActive());
    EXPECT_EQ(gate->SetFrameRate(20.0), 0);
    EXPECT_FALSE(gate->IsCaptureActive());
}

TEST_F(GateTest, BehindAnAnalogTrigger) {
    // A real trigger on the same samples: rising through 1500.5 with a
    // pretrigger of 0.005 s (50 samples).
    TVRATrig* trig = nullptr;
    ASSERT_EQ(VAZAutoConnect(trig, &source, true, 0.0, 1500.5), 1);
    ASSERT_EQ(VAZAutoConnect(gate, &source, trig, 100, 0.005), 1);
    sink = trigtest::PieceSink::Under(*gate);
    EXPECT_EQ(gate->GetTriggerParent(), trig);
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<double> v(1000);
        for (double& x : v)
            x = next++;
        source.Pass(v);
    }
    EXPECT_EQ(sink->Joined(), Run(1451, 100));
}

TEST_F(GateTest, SecondParentAndCompatibility) {
    Build(100, 0.2);
    EXPECT_EQ(gate->GetType(), VAZModuleType::VAZGate);
    EXPECT_EQ(gate->GetTriggerParent(), trigger);
    EXPECT_EQ(gate->SetTriggerParent(nullptr), -100);
    EXPECT_EQ(gate->SetTriggerParent(trigger), -105);
    EXPECT_EQ(gate->GetModuleDomain(), VAZ_DOMAIN_TIME);
    EXPECT_EQ(gate->GetOBSize(), source.GetOBSize());

    VAZGate loose;
    EXPECT_EQ(loose.GetTriggerParent(), nullptr);
    EXPECT_EQ(gate->IsCompatibleGate(nullptr), 0);

    auto* other = new trigtest::ScriptedTrigger();
    source.ConnectChildModule(other, VAZDataTypeBit(VAZ_DT_DOUBLE));
    struct Case {
        VAZModule* trigger;
        int n;
        double pretrigger;
        int compatible;
    };
    const Case cases[] = {
        {trigger, 100, 0.200009, 1},
        {trigger, 100, 0.20002, 0},
        {trigger, 101, 0.2, 0},
        {other, 100, 0.2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pretrigger);
        auto* g = new VAZGate();
        source.ConnectChildModule(g, VAZDataTypeBit(VAZ_DT_FLOAT));
        g->SetTriggerParent(c.trigger);
        g->SetNumValuesToCopy(c.n);
        g->SetPretrigger_sec(c.pretrigger);
        EXPECT_EQ(gate->IsCompatibleGate(g), c.compatible);
        EXPECT_EQ(g->IsCompatibleGate(gate), c.compatible);
    }
}

TEST_F(GateTest, FactoryReusesByTriggerLengthAndRingTime) {
    Build(100, 0.2);
    struct Case {
        int n;
        double pretrigger;
        bool reused;
    };
    const Case cases[] = {
        {100, 0.200009, true},
        {100, 0.20002, false},
        {200, 0.2, false},
        // The ring time is raised to one frame (0.1 s): a shorter pretrigger
        // never finds the gate it created.
        {100, 0.05, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pretrigger);
        VAZGate* g = nullptr;
        EXPECT_EQ(VAZAutoConnect(g, &source, trigger, c.n, c.pretrigger), c.reused ? 0 : 1);
        EXPECT_EQ(g == gate, c.reused);
    }
    VAZGate* again = nullptr;
    EXPECT_EQ(VAZAutoConnect(again, &source, trigger, 100, 0.05), 1);
}
