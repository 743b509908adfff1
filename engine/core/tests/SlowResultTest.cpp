/*
 * The tests feed per-frame values through small module graphs and check what arrives at a sink.
 * The first fixture chains a source, one statistics module and a sink; the second puts two
 * detectors under the source and a calculation module under both. Connected modules belong to the
 * graph, so disconnecting the source deletes the rest. The shared event log counts the living test
 * modules, which lets TearDown find leaks and double deletions.
 */
#include "EngineTestSupport.h"
#include "TestModules.h"
#include "VAZSlow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using vaz_test::kFrame;

// Only src is a member object. The modules below it are created with new and handed to the graph,
// so a test must not delete them while they are connected.
class SlowResultTest : public ::testing::Test {
protected:
    // Source -> module -> sink; the graph owns the module and the sink.
    void Chain(VAZModule* slow) {
        src.ConnectChildModule(slow, kFrame);
        sink = new Sink(log, "sink", VAZ_DT_FRAME_DOUBLE);
        slow->ConnectChildModule(sink, kFrame);
    }
    // The sink's value after each value fed.
    std::vector<double> Feed(VAZSlowMemoryModule* slow, const std::vector<double>& values) {
        Chain(slow);
        std::vector<double> out;
        for (double v : values) {
            // Each call is one pass with a single value, so the sink's last frame is the statistic
            // after exactly that value.
            src.Deliver({v});
            out.push_back(sink->Last().at(0));
        }
        return out;
    }
    void TearDown() override {
        src.DisconnectAllChildModules();
        // The one survivor is src. A higher count means a leaked test module, a lower one a double
        // deletion.
        EXPECT_EQ(1, log.live);
    }

    EventLogT log;
    FrameSource src{log, "src", VAZModuleType::VAZInput};
    Sink* sink = nullptr;
};

// Holds a factory instead of a module because the graph deletes the module at the end of its case.
// A memory of 0 stands for all values so far.
struct StatCase {
    const char* name;
    std::function<VAZSlowMemoryModule*()> make;
    int memory;
    std::vector<double> in, out;
};

// Until the window is full, only the values present count. The mean over 2 of {2, 4, 6, 10} gives
// 2, then 3, (4 + 6) / 2 = 5 and (6 + 10) / 2 = 8. The RMS over 2 of {1, 3, 4} ends with sqrt((9 +
// 16) / 2) = sqrt(12.5).
TEST_F(SlowResultTest, StatisticsOverAllOrTheLastValues) {
    const StatCase cases[] = {
        {"max over 3", [] { return new VAZSlowMax; }, 3, {1, 5, 2, 4}, {1, 5, 5, 5}},
        {"min over 2", [] { return new VAZSlowMin; }, 2, {4, 1, 3, 5}, {4, 1, 1, 3}},
        {"min over all", [] { return new VAZSlowMin; }, 0, {4, 1, 3, -2}, {4, 1, 1, -2}},
        {"mean over all", [] { return new VAZSlowMean; }, 0, {2, 4, 6}, {2, 3, 4}},
        {"mean over 2", [] { return new VAZSlowMean; }, 2, {2, 4, 6, 10}, {2, 3, 5, 8}},
        {"rms over all", [] { return new VAZSlowRMSMean; }, 0, {3, 4}, {3, std::sqrt(12.5)}},
        {"rms of zeros", [] { return new VAZSlowRMSMean; }, 0, {0, 0}, {0, 0}},
        {"rms over 2",
         [] { return new VAZSlowRMSMean; },
         2,
         {1, 3, 4},
         {1, std::sqrt(5.0), std::sqrt(12.5)}},
    };
    for (const StatCase& c : cases) {
        VAZSlowMemoryModule* slow = c.make();
        ASSERT_EQ(0, slow->SetMemoryLength(c.memory));
        const std::vector<double> got = Feed(slow, c.in);
        ASSERT_EQ(c.out.size(), got.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(c.out[i], got[i], 1e-12) << c.name << " value " << i;
        // Deletes this case's module and sink. Otherwise the next case would add a second chain to
        // the source, and the old one would keep running.
        src.DisconnectAllChildModules();
    }
}

TEST_F(SlowResultTest, TypesAndNativeTypes) {
    // These modules are never connected, so no graph frees them and the test has to own them.
    const std::pair<std::unique_ptr<VAZModule>, unsigned int> modules[] = {
        {std::make_unique<VAZSlowMin>(), 470},
        {std::make_unique<VAZSlowMax>(), 471},
        {std::make_unique<VAZSlowMean>(), 472},
        {std::make_unique<VAZSlowRMSMean>(), 473},
        {std::make_unique<VAZSlowCalc>(), 480}};
    for (const auto& [m, type] : modules) {
        EXPECT_EQ(type, m->GetType());
        EXPECT_EQ(VAZ_DT_FRAME_DOUBLE, m->GetNativeInput());
        EXPECT_EQ(VAZ_DT_FRAME_DOUBLE, m->GetNativeOutput());
        EXPECT_EQ(RB_NONE, m->GetRBUsage());
    }
}

TEST_F(SlowResultTest, ShorterMemoryDropsTheOldestValues) {
    auto* slow = new VAZSlowMin;
    slow->SetMemoryLength(5);
    EXPECT_EQ((std::vector<double>{1, 1, 1, 1, 1}), Feed(slow, {1, 2, 3, 4, 5}));
    // Of 1 to 5 only 4 and 5 remain. If the shorter length applied only to new values, the old
    // minimum of 1 could still show up after the next delivery.
    ASSERT_EQ(0, slow->SetMemoryLength(2));
    src.Deliver({6});
    EXPECT_EQ(5.0, sink->Last().at(0)); // window {5, 6}
}

TEST_F(SlowResultTest, NegativeMemoryLengthIsRefused) {
    VAZSlowMax slow;
    slow.SetMemoryLength(4);
    // 0 is a legal length meaning no limit, so negative lengths are the ones to refuse. The
    // earlier setting stays in force.
    EXPECT_EQ(-100, slow.SetMemoryLength(-1));
    EXPECT_EQ(4, slow.GetMemoryLength());
}

TEST_F(SlowResultTest, ChildrenGetPerFrameValuesOnly) {
    VAZSlowMean slow;
    TestModule wantsSamples(log, "s");
    // The module puts out values per frame and has no sample stream to offer. The refused child
    // must not remain in the list of children.
    EXPECT_EQ(-100, slow.ConnectChildModule(&wantsSamples, VAZDataTypeBit(VAZ_DT_FLOAT)));
    EXPECT_EQ(0u, slow.GetNumConnected());

    TestModule wantsComplex(log, "c");
    ASSERT_EQ(0, slow.ConnectChildModule(&wantsComplex, VAZDataTypeBit(VAZ_DT_FRAME_COMPLEX)));
    EXPECT_EQ(VAZDataTypeBit(VAZ_DT_FRAME_COMPLEX) | kFrame, slow.GetOBConfiguration());
    // Both modules are locals and wantsComplex is destroyed first, so slow must let go of it
    // before that.
    slow.DisconnectMe(&wantsComplex);

    VAZSlowCalc calc;
    EXPECT_EQ(-100, calc.ConnectChildModule(&wantsSamples, VAZDataTypeBit(VAZ_DT_DOUBLE)));
}

// ---------------------------------------------------------------------------
// Calculation module

// The first input divided by the second.
class Ratio : public VAZ_CalcBase_Dynamic_T<double> {
public:
    // The formula borrows the input pointers and reads them anew in each evaluation. The counter
    // must outlive the formula; the fixture ensures this because TearDown deletes the calculation
    // module before the fixture's members go.
    Ratio(const double* a, const double* b, int* destroyed) : a_(a), b_(b), destroyed_(destroyed) {}
    ~Ratio() override { ++*destroyed_; }
    double evaluate() override { return *a_ / *b_; }

private:
    const double* a_;
    const double* b_;
    int* destroyed_;
};

// Puts the given per-frame values out when the source triggers it.
class Detector : public TestModule {
public:
    Detector(EventLogT& log, std::string name, double si)
        : TestModule(log, std::move(name), VAZModuleType::TVRTRMS), si_(si) {}
    // Scales whatever comes from above by the detector's own factor, so children see a multiplier
    // that already contains it.
    int SetSIMultiplier(double m) override { return VAZModule::SetSIMultiplier(m * si_); }
    // The values must be in the buffer before the base class runs, because that call passes the
    // pass on to the children. Writing stops at the buffer size.
    int SignalProcessing() override {
        auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_FRAME_DOUBLE));
        for (std::size_t i = 0; i < values.size() && i < OBMultiplier; ++i)
            out[i] = values[i];
        // Announces the full number of values even when fewer fitted into the buffer, so a child
        // must limit what it takes.
        OBNumValuesAvailable = static_cast<unsigned int>(values.size());
        return TestModule::SignalProcessing();
    }
    std::vector<double> values;

private:
    double si_;
};

// Two detectors (SI multipliers 1 and 0.5) under one source, and a
// calculation module under both.
class SlowCalcTest : public SlowResultTest {
protected:
    // The order of connection fixes the formula's variables: a becomes input 0 and b input 1. The
    // second parent is added with AddParent before its own connection, which passes true because
    // calc already has a parent.
    void SetUp() override {
        src.ConnectChildModule(a, kFrame);
        src.ConnectChildModule(b, kFrame);
        a->ConnectChildModule(calc, kFrame);
        calc->AddParent(b);
        b->ConnectChildModule(calc, kFrame, true);
        sink = new Sink(log, "sink", VAZ_DT_FRAME_DOUBLE);
        calc->ConnectChildModule(sink, kFrame);
    }
    void Deliver(std::vector<double> va, std::vector<double> vb) {
        a->values = std::move(va);
        b->values = std::move(vb);
        // The delivered 0 only triggers the pass; the detectors put out their own values.
        src.Deliver({0});
    }
    // Takes the input pointers from calc, so both parents must be connected by then. Ownership of
    // the formula moves to calc.
    void InstallRatio() {
        calc->SetCalculation(std::make_unique<Ratio>(calc->GetInputVariable(0),
                                                     calc->GetInputVariable(1), &destroyed));
    }

    Detector* a = new Detector(log, "a", 1.0);
    Detector* b = new Detector(log, "b", 0.5);
    VAZSlowCalc* calc = new VAZSlowCalc;
    int destroyed = 0;
};

// The detectors' factors are applied before the formula runs: (2 x 1) / (4 x 0.5) = 1. The raw
// values would give 0.5. Since the result is already in SI units, the module's own multiplier
// stays 1.
TEST_F(SlowCalcTest, FormulaSeesInputsInSIUnits) {
    InstallRatio();
    Deliver({2.0}, {4.0});
    // Once per pass, after the second parent delivered.
    EXPECT_EQ((std::vector<std::vector<double>>{{1.0}}), sink->frames);
    EXPECT_EQ(1.0, calc->GetSIMultiplier());
    // With two parents, index 3 is out of range and gives a null pointer.
    EXPECT_EQ(nullptr, calc->GetInputVariable(3));

    // Removing the formula frees it; without one the output is 0.
    calc->SetCalculation(nullptr);
    EXPECT_EQ(1, destroyed);
    Deliver({2.0}, {4.0});
    EXPECT_EQ(std::vector<double>{0.0}, sink->Last());
}

TEST_F(SlowCalcTest, OutputsAsManyValuesAsTheSmallestDelivery) {
    for (VAZModule* m : std::initializer_list<VAZModule*>{a, b, calc})
        m->SetOBMultiplier(3);
    InstallRatio();
    Deliver({1, 2, 3}, {2, 4});
    // Three values meet two, so two are calculated: 1 / (2 x 0.5) and 2 / (4 x 0.5).
    EXPECT_EQ((std::vector<double>{1, 1}), sink->Last());
    // A parent without values counts as one value: its element 0, here
    // still 2 (times 0.5) from the last pass.
    Deliver({3, 6, 9}, {});
    // 3 / (2 x 0.5) = 3. An empty delivery leaves the detector's buffer untouched, which is why
    // the old 2 is still there.
    EXPECT_EQ((std::vector<double>{3}), sink->Last());
}

TEST_F(SlowCalcTest, DeliveryLongerThanTheBufferIsCut) {
    a->SetOBMultiplier(3);
    b->SetOBMultiplier(3);
    Deliver({1, 2, 3}, {1, 2, 3});
    // Only the detectors were enlarged. The calculation module still has room for one value and
    // must not write or announce more.
    EXPECT_EQ(1u, calc->GetOBNumValuesAvailable());
}

TEST_F(SlowCalcTest, OwnedFormulaIsFreedWithTheModule) {
    InstallRatio();
    // Removing the calculation module dissolves the detectors above it.
    calc->DisconnectAllChildModules();
    // Once disconnected from its sink, calc may be deleted directly. The formula goes with it, and
    // the detectors, now without children, disappear from the source as well.
    delete calc;
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(0u, src.GetNumConnected());
}

} // namespace
