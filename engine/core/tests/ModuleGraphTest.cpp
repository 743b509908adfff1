/*
 * Checks how modules form a graph: connecting, passing rates and multipliers down, processing a
 * frame, and taking the graph apart again. Small subclasses of TestModule replace single virtual
 * methods, and all modules of a test write to one shared log of passes and deletions that also
 * counts the living. Data runs from an input root through the children in connection order, and a
 * module with two parents waits for both. Modules made with new belong to the graph once
 * connected, except for one that detaches itself, which the test deletes. Modules on the stack
 * must be detached or lie where the cascade does not delete them.
 */
#include "EngineTestSupport.h"
#include "TempDir.h"
#include "TestModules.h"
#include "VAZModule.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

using vaz_test::kFloat;
using vaz_test::kFrame;
// Each comparison with NaN is false, so a range check written as "too small or too large" would
// let it through. The setters have to refuse it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A channel input stand-in: type 0, never deleted by the cascade.
class InputRoot : public TestModule {
public:
    // The type makes the difference: a module of this type stays when its last child goes, so a
    // root can live on the stack.
    explicit InputRoot(EventLogT& log) : TestModule(log, "in", VAZModuleType::VAZInput) {}
};

// Answers its connection hook with a fixed result and may widen the set.
class HookModule : public TestModule {
public:
    // The answer decides what connecting does: 0 refuses, 1 connects, 2 connects and calls the
    // post hook afterwards.
    HookModule(EventLogT& log, int answer, unsigned char extra = 0)
        : TestModule(log, "hook"), answer_(answer), extra_(extra) {}
    int PreConnectChildModule(VAZModule*, unsigned char& set) override {
        // The set comes by reference, so the added bits end up both in the parent's output
        // configuration and in the child's list entry.
        set |= extra_;
        return answer_;
    }
    int PostConnectChildModule(VAZModule* child) override {
        // Post runs once the entry is in the list.
        std::vector<VAZModule*> found;
        GetConnectedModules(child->GetType(), found);
        // New entries go to the end of the list, so the child just connected has to be the last
        // one found.
        postSawChild = !found.empty() && found.back() == child;
        ++posts;
        return 0;
    }
    int posts = 0;
    bool postSawChild = false;

private:
    int answer_;
    unsigned char extra_;
};

// Multiplies its own factor into the SI multiplier, as integrators do.
class ScalingModule : public TestModule {
public:
    ScalingModule(EventLogT& log, std::string name, double factor)
        : TestModule(log, std::move(name)), factor_(factor) {}
    // The factor is applied before the base class stores the value, so modules below receive the
    // scaled one: 2.0 from above with factor 10 becomes 20 here and in the child.
    int SetSIMultiplier(double m) override { return VAZModule::SetSIMultiplier(m * factor_); }

private:
    double factor_;
};

// Reports a fixed phase delay and validity of its own.
class DelayModule : public TestModule {
public:
    // Type 0, so that the cascade never deletes it from below.
    DelayModule(EventLogT& log, double delay)
        : TestModule(log, "delay", VAZModuleType::VAZInput), delay_(delay) {}
    // Ignores the frequency, so that the expected phase of a child can be worked out by hand.
    double GetPhaseDelay(double) override { return delay_; }
    bool IsValid() override {
        // Counting the calls lets a test tell a cached answer from a fresh one.
        ++validityQueries;
        return valid;
    }
    bool valid = true;
    int validityQueries = 0;

private:
    double delay_;
};

// The log belongs to the fixture, so it outlives the modules a test creates in its body; these
// still write to it from their destructors.
class ModuleGraphTest : public ::testing::Test {
protected:
    EventLogT log;
};

// ---------------------------------------------------------------------------
// Connecting

TEST_F(ModuleGraphTest, ConnectingHandsRatesWindowAndMultiplierToTheChild) {
    // Connecting copies the parent's rates, window handle and SI multiplier to the child. The
    // child's buffer size follows from the rates: 1000 samples per second at 8 frames per second
    // make 125 samples per frame.
    InputRoot in(log);
    in.SetSampleRate(1000);
    in.SetFrameRate(8);
    in.SetManagerHandle(7);
    in.SetSIMultiplier(0.5);
    TestModule f(log, "f");

    ASSERT_EQ(0, in.ConnectChildModule(&f, kFloat, false));
    EXPECT_EQ(&in, f.GetParent());
    EXPECT_EQ(1000.0, f.GetSampleRate());
    EXPECT_EQ(8.0, f.GetFrameRate());
    EXPECT_EQ(7u, f.GetManagerHandle());
    EXPECT_EQ(0.5, f.GetSIMultiplier());
    EXPECT_EQ(125u, f.GetOBSize());
    EXPECT_EQ(kFloat, in.GetOBConfiguration());
    EXPECT_NE(nullptr, in.GetOutBuffer(VAZ_DT_FLOAT));
    // An input returns 0 here because it does not ask to be deleted. The child is on the stack and
    // has to leave the list before it dies.
    EXPECT_EQ(0, in.DisconnectMe(&f));
}

// A zero handle above must not wipe out one that the child already has.
TEST_F(ModuleGraphTest, ChildKeepsItsWindowWhenTheParentHasNone) {
    TestModule p(log, "p");
    TestModule c(log, "c");
    c.SetManagerHandle(9);
    ASSERT_EQ(0, p.ConnectChildModule(&c, kFloat));
    EXPECT_EQ(9u, c.GetManagerHandle());
    p.DisconnectMe(&c);
}

TEST_F(ModuleGraphTest, RefusedConnectionsChangeNothing) {
    TestModule p(log, "p");
    TestModule c(log, "c");
    EXPECT_EQ(-100, p.ConnectChildModule(nullptr, kFloat));
    // A module cannot be its own child; that loop would never end when a frame is processed.
    EXPECT_EQ(-100, p.ConnectChildModule(&p, kFloat));

    ASSERT_EQ(0, p.ConnectChildModule(&c, kFloat));
    // A child that is already connected is refused even with another data type. Its entry and the
    // request counts keep the first set instead of merging the two.
    EXPECT_EQ(-100, p.ConnectChildModule(&c, kFrame));
    ASSERT_EQ(1u, p.GetNumConnected());
    EXPECT_EQ(kFloat, p.GetConnectedModuleList().front().requiredOutputs);
    EXPECT_EQ(1u, p.GetRequiredCount(VAZ_DT_FLOAT));
    EXPECT_EQ(0u, p.GetRequiredCount(VAZ_DT_FRAME_DOUBLE));

    HookModule refusing(log, 0);
    // A rate other than the default of 100 shows whether a refused child was touched: the refusal
    // has to come before rates, parent and buffers are set.
    refusing.SetSampleRate(5000);
    TestModule d(log, "d");
    EXPECT_EQ(-100, refusing.ConnectChildModule(&d, kFloat));
    EXPECT_EQ(0u, refusing.GetNumConnected());
    EXPECT_EQ(nullptr, d.GetParent());
    EXPECT_EQ(100.0, d.GetSampleRate());
    EXPECT_EQ(0, refusing.GetOBConfiguration());
    p.DisconnectMe(&c);
}

// The hook adds the frame type to the float request, so both bits must appear in the output
// configuration and in the entry. The post hook runs for answer 2 but not for answer 1.
TEST_F(ModuleGraphTest, HookMayWidenTheSetAndAskForPostConnect) {
    HookModule p(log, 2, kFrame);
    TestModule c(log, "c");
    ASSERT_EQ(0, p.ConnectChildModule(&c, kFloat));
    EXPECT_EQ(1, p.posts);
    EXPECT_TRUE(p.postSawChild);
    EXPECT_EQ(kFloat | kFrame, p.GetOBConfiguration());
    EXPECT_EQ(kFloat | kFrame, p.GetConnectedModuleList().front().requiredOutputs);

    HookModule plain(log, 1);
    TestModule d(log, "d");
    ASSERT_EQ(0, plain.ConnectChildModule(&d, kFloat));
    EXPECT_EQ(0, plain.posts);
    p.DisconnectMe(&c);
    plain.DisconnectMe(&d);
}

TEST_F(ModuleGraphTest, SecondaryConnectionLeavesFirstParentAndRates) {
    // Both parents carry the input type, so the final DisconnectFromParent does not try to delete
    // objects on the stack.
    TestModule a(log, "a", VAZModuleType::VAZInput);
    TestModule b(log, "b", VAZModuleType::VAZInput);
    a.SetSampleRate(1000);
    b.SetSampleRate(2000);
    TestModule c(log, "c");
    ASSERT_EQ(0, a.ConnectChildModule(&c, kFloat));
    // A secondary connection does not enter the parent by itself. AddParent comes first, then the
    // connect with the secondary flag, which leaves first parent and rates alone.
    c.AddParent(&b);
    ASSERT_EQ(0, b.ConnectChildModule(&c, kFrame, true));
    EXPECT_EQ(&a, c.GetParent());
    EXPECT_EQ(2u, c.GetParentList().size());
    EXPECT_EQ(1000.0, c.GetSampleRate());
    EXPECT_TRUE(b.GetConnectedModuleList().front().secondary);

    // Processes once per pass, when the second parent has delivered.
    EXPECT_EQ(-2, c.SignalProcessing());
    EXPECT_EQ(0, c.SignalProcessing());
    EXPECT_EQ(1, c.passes);
    c.DisconnectFromParent();
}

// ---------------------------------------------------------------------------
// Processing order and synchronisation pass

TEST_F(ModuleGraphTest, FrameTravelsDepthFirstChildrenInConnectionOrder) {
    InputRoot in(log);
    auto* a = new TestModule(log, "a");
    auto* a1 = new TestModule(log, "a1");
    auto* a2 = new TestModule(log, "a2");
    auto* b = new TestModule(log, "b");
    auto* b1 = new TestModule(log, "b1");
    auto* idle = new TestModule(log, "idle");
    in.ConnectChildModule(a, kFloat);
    in.ConnectChildModule(b, kFloat);
    a->ConnectChildModule(a1, kFloat);
    a->ConnectChildModule(a2, kFloat);
    b->ConnectChildModule(b1, kFloat);
    // A child that asks for nothing is neither processed nor synchronised.
    b->ConnectChildModule(idle, 0);

    // The synchronisation pass goes before each frame, as it resets the counters that modules with
    // several parents wait on.
    in.DistributeSynchronize();
    in.SignalProcessing();
    EXPECT_EQ((std::vector<std::string>{"in", "a", "a1", "a2", "b", "b1"}), log.Only('p'));
    EXPECT_EQ(0, idle->synchronizations);
    EXPECT_EQ(1, b1->synchronizations);
    in.DisconnectAllChildModules();
    // Only the root is left, so the child that asked for nothing was deleted with the others.
    EXPECT_EQ(1, log.live);
}

// The join is called once by each parent. The first call ends with -2 and the second does the
// work, so three rounds make three passes, not six.
TEST_F(ModuleGraphTest, ModuleWithTwoParentsProcessesOncePerPass) {
    InputRoot in(log);
    auto* a = new TestModule(log, "a");
    auto* b = new TestModule(log, "b");
    auto* j = new TestModule(log, "join");
    in.ConnectChildModule(a, kFloat);
    in.ConnectChildModule(b, kFloat);
    a->ConnectChildModule(j, kFloat);
    j->AddParent(b);
    b->ConnectChildModule(j, kFloat, true);

    for (int pass = 0; pass < 3; ++pass) {
        in.DistributeSynchronize();
        in.SignalProcessing();
    }
    EXPECT_EQ((std::vector<std::string>{"in", "a", "join:-2", "b", "join"}),
              std::vector<std::string>(log.events.begin(), log.events.begin() + 5));
    EXPECT_EQ(3, j->passes);
    // Reset once per pass, through its first parent only.
    EXPECT_EQ(3, j->synchronizations);

    // Without the synchronisation pass the counter runs on: a further call
    // processes at once.
    log.events.clear();
    // The counter already stands at two, so both calls process and the join appears twice without
    // the -2 mark.
    in.SignalProcessing();
    EXPECT_EQ((std::vector<std::string>{"in", "a", "join", "b", "join"}), log.events);
    in.DisconnectAllChildModules();
    EXPECT_EQ(1, log.live);
}

// ---------------------------------------------------------------------------
// Rates, multipliers, responses

struct RateCase {
    // One value for a setter and whether it lies in the range; both limits belong to it.
    double value;
    bool accepted;
};

TEST_F(ModuleGraphTest, FrameRateRange) {
    for (RateCase rc :
         {RateCase{0.1, true}, {200, true}, {0.09, false}, {200.1, false}, {kNaN, false}}) {
        // A new module for each value, so that a refused one is compared with the default and not
        // with the value accepted before it.
        TestModule m(log, "m");
        EXPECT_EQ(rc.accepted ? 0 : -100, m.SetFrameRate(rc.value)) << rc.value;
        EXPECT_EQ(rc.accepted ? rc.value : 1.0, m.GetFrameRate()) << rc.value;
    }
}

TEST_F(ModuleGraphTest, SampleRateRange) {
    for (RateCase rc :
         {RateCase{1, true}, {200000, true}, {0.99, false}, {200000.5, false}, {kNaN, false}}) {
        TestModule m(log, "m");
        EXPECT_EQ(rc.accepted ? 0 : -100, m.SetSampleRate(rc.value)) << rc.value;
        EXPECT_EQ(rc.accepted ? rc.value : 100.0, m.GetSampleRate()) << rc.value;
    }
}

// The frame rate is handed to the whole subtree and resizes the buffers: 100 samples per second at
// 10 frames give 10 samples. A later change of the sample rate stays with the module it was set
// on.
TEST_F(ModuleGraphTest, FrameRateReachesChildrenSampleRateDoesNot) {
    InputRoot p(log);
    TestModule c(log, "c");
    TestModule g(log, "g");
    p.ConnectChildModule(&c, kFloat);
    c.ConnectChildModule(&g, kFloat);
    ASSERT_EQ(0, p.SetFrameRate(10));
    EXPECT_EQ(10.0, g.GetFrameRate());
    EXPECT_EQ(10u, g.GetOBSize());
    ASSERT_EQ(0, p.SetSampleRate(500));
    EXPECT_EQ(100.0, c.GetSampleRate());
    // With its last child gone the middle module also leaves the root, so this one call takes the
    // chain apart.
    c.DisconnectMe(&g);
}

TEST_F(ModuleGraphTest, FrequencyAccuracyOnlyInTheFrequencyDomain) {
    TestModule down(log, "down", VAZModuleType::VAZDown);
    EXPECT_EQ(-105, down.SetFreqAccuracy(1.0));

    TestModule fft(log, "fft", VAZModuleType::TVRFFT);
    fft.SetSampleRate(1000);
    // The upper limit is half the sample rate, 500 at 1000, and is itself allowed. Zero is not.
    EXPECT_EQ(0, fft.SetFreqAccuracy(500));
    EXPECT_EQ(-100, fft.SetFreqAccuracy(500.1));
    EXPECT_EQ(-100, fft.SetFreqAccuracy(0));
    EXPECT_EQ(-100, fft.SetFreqAccuracy(kNaN));
    EXPECT_EQ(500.0, fft.GetFreqAccuracy());
    EXPECT_EQ(VAZ_DOMAIN_FREQUENCY, fft.GetModuleDomain());
    EXPECT_EQ(VAZ_DOMAIN_TIME, down.GetModuleDomain());
}

// Refused values leave the old ones in place. The casts produce enumerators just outside the
// range, 8 and -1, which could otherwise be used as an index or a shift.
TEST_F(ModuleGraphTest, MultiplierSettersRefuseOutOfRange) {
    TestModule m(log, "m");
    EXPECT_EQ(-100, m.SetSIMultiplier(0));
    EXPECT_EQ(-100, m.SetSIMultiplier(-1));
    EXPECT_EQ(-100, m.SetSIMultiplier(kNaN));
    EXPECT_EQ(1.0, m.GetSIMultiplier());
    EXPECT_EQ(-100, m.SetOBMultiplier(0));
    EXPECT_EQ(-100, m.SetOBMultiplier(101));
    EXPECT_EQ(0, m.SetOBMultiplier(100));
    EXPECT_EQ(100.0, m.GetOBMultiplier());
    EXPECT_EQ(-100, m.SetNativeInput(static_cast<VAZDataTypeT>(8)));
    EXPECT_EQ(-100, m.SetNativeOutput(static_cast<VAZDataTypeT>(-1)));
    EXPECT_EQ(VAZ_DT_INT16, m.GetNativeInput());
    EXPECT_EQ(-100, m.SetParent(nullptr));
}

TEST_F(ModuleGraphTest, SIMultiplierFlowsDownAndScalesOnTheWay) {
    InputRoot in(log);
    in.SetSIMultiplier(2.0);
    auto* integ = new ScalingModule(log, "int", 10.0);
    auto* end = new TestModule(log, "end");
    in.ConnectChildModule(integ, kFloat);
    integ->ConnectChildModule(end, kFloat);
    EXPECT_EQ(20.0, end->GetSIMultiplier());

    // A module without a parent starts again from 1.
    in.DistributeSIMultiplier();
    EXPECT_EQ(1.0, in.GetSIMultiplier());
    EXPECT_EQ(10.0, integ->GetSIMultiplier());
    EXPECT_EQ(10.0, end->GetSIMultiplier());
    in.DisconnectAllChildModules();
}

// A child without a response of its own reports what lies above it. The phase is 2 * pi * 50 *
// 0.001 = pi / 10; amplitude 1 and group delay 0 are the neutral values.
TEST_F(ModuleGraphTest, ResponsesComeFromTheChainAbove) {
    DelayModule d(log, 0.001);
    TestModule c(log, "c");
    d.ConnectChildModule(&c, kFloat);
    EXPECT_NEAR(3.141592653589793 / 10, c.GetPhaseShift(50), 1e-12);
    EXPECT_EQ(1.0, c.GetAmplitudeResponse(50));
    EXPECT_EQ(0.0, c.GetGroupDelay(50));
    EXPECT_EQ(0.0, c.GetAngleRate());
    d.DisconnectMe(&c);
}

// At 1000 samples per second one period of 50 Hz is 20 samples. A delay of 25 samples wraps to 5,
// and -5 wraps to 15, so the result is not negative.
TEST_F(ModuleGraphTest, SampleShiftIsTheDelayWithinOnePeriod) {
    for (auto [delay, expected] : {std::pair{0.025, 5.0}, {-0.005, 15.0}, {0.0, 0.0}}) {
        DelayModule d(log, delay);
        d.SetSampleRate(1000);
        EXPECT_NEAR(expected, d.GetSampleShiftInPeriod(50), 1e-9) << delay;
    }
}

// One invalid parent is enough to make the child invalid. The answer is kept until the pass is
// complete, so changes above are not seen before that.
TEST_F(ModuleGraphTest, ValidityFollowsTheParentsAndIsCachedForThePass) {
    DelayModule first(log, 0);
    DelayModule second(log, 0);
    TestModule c(log, "c");
    first.ConnectChildModule(&c, kFloat);
    c.AddParent(&second);
    second.ConnectChildModule(&c, kFloat, true);

    second.valid = false;
    EXPECT_FALSE(c.IsValid());
    second.valid = true;
    EXPECT_FALSE(c.IsValid()); // cached
    EXPECT_EQ(1, second.validityQueries);

    // Two calls because there are two parents: the first only counts, the second completes the
    // pass and drops the cached answer.
    c.SignalProcessing();
    c.SignalProcessing();
    EXPECT_TRUE(c.IsValid());
    first.valid = false;
    // The query just before cached a new answer, so the change in the first parent goes unnoticed
    // for now.
    EXPECT_TRUE(c.IsValid());
    c.DisconnectFromParent();
}

// ---------------------------------------------------------------------------
// Manager window

TEST_F(ModuleGraphTest, MessagesGoSynchronouslyToTheManagerWindow) {
    TestModule m(log, "m");
    int marker = 0;
    // Without a window the call fails with -102 instead of sending.
    EXPECT_EQ(-102, m.MessageToManager(3, &marker));

    std::vector<std::tuple<UINT, WPARAM, LPARAM>> received;
    HWND w = AllocateHWnd([&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        received.emplace_back(msg, wp, lp);
        return -7;
    });
    EXPECT_EQ(-100, m.SetManagerHandle(0));
    EXPECT_FALSE(m.HaveManager());
    ASSERT_EQ(0, m.SetManagerHandle(w));
    EXPECT_TRUE(m.HaveManager());
    // The window's own result comes back to the caller, which is possible only because the message
    // is sent and not posted.
    EXPECT_EQ(-7, m.MessageToManager(4, &marker));
    ASSERT_EQ(1u, received.size());
    // 1025 is WM_USER + 1. The code travels as wParam and the pointer as lParam.
    EXPECT_EQ(1025u, std::get<0>(received[0]));
    EXPECT_EQ(4u, std::get<1>(received[0]));
    EXPECT_EQ(reinterpret_cast<LPARAM>(&marker), std::get<2>(received[0]));
    DeallocateHWnd(w);
}

// ---------------------------------------------------------------------------
// Disconnecting and the deletion cascade

TEST_F(ModuleGraphTest, RemovingTheOnlyConsumerDissolvesTheChainUpToTheInput) {
    InputRoot in(log);
    auto* f1 = new TestModule(log, "f1");
    auto* f2 = new TestModule(log, "f2");
    auto* end = new TestModule(log, "end", VAZModuleType::VAZEndpointTime);
    in.ConnectChildModule(f1, kFloat);
    f1->ConnectChildModule(f2, kFloat);
    f2->ConnectChildModule(end, kFrame);

    EXPECT_EQ(0, end->DisconnectFromParent());
    delete end;
    EXPECT_EQ((std::vector<std::string>{"~f1", "~f2", "~end"}), log.Only('~'));
    EXPECT_EQ(0u, in.GetNumConnected());
    EXPECT_EQ(0, in.GetOBConfiguration());
    // With no reader left for a data type its buffer is released, so a pointer fetched earlier
    // must not be kept across a disconnect.
    EXPECT_EQ(nullptr, in.GetOutBuffer(VAZ_DT_FLOAT));
}

// While another child remains, the parent stays and only the count of float readers drops from 2
// to 1. A child no longer in the list, or a null pointer, gives -100.
TEST_F(ModuleGraphTest, RemovingOneOfTwoChildrenOnlyRemovesTheEntry) {
    InputRoot in(log);
    auto* f = new TestModule(log, "f");
    TestModule a(log, "a");
    TestModule b(log, "b");
    in.ConnectChildModule(f, kFloat);
    f->ConnectChildModule(&a, kFloat);
    f->ConnectChildModule(&b, kFloat);
    EXPECT_EQ(2u, f->GetRequiredCount(VAZ_DT_FLOAT));

    EXPECT_EQ(0, f->DisconnectMe(&a));
    EXPECT_TRUE(log.Only('~').empty());
    EXPECT_EQ(1u, f->GetNumConnected());
    EXPECT_EQ(1u, f->GetRequiredCount(VAZ_DT_FLOAT));
    EXPECT_EQ(-100, f->DisconnectMe(&a));
    EXPECT_EQ(-100, f->DisconnectMe(nullptr));

    // The last child: the filter asks to be deleted and has left the input.
    EXPECT_EQ(1, f->DisconnectMe(&b));
    EXPECT_EQ(0u, in.GetNumConnected());
    delete f;
}

TEST_F(ModuleGraphTest, InputIsNeverDeletedByTheCascade) {
    InputRoot in(log);
    TestModule c(log, "c");
    in.ConnectChildModule(&c, kFloat);
    EXPECT_EQ(0, in.DisconnectMe(&c));
}

// Connecting has already entered the parent, so AddParent makes a second entry for the same
// object. Going through the list and deleting per entry would free it twice.
TEST_F(ModuleGraphTest, ParentStandingTwiceIsDeletedOnce) {
    InputRoot in(log);
    auto* p = new TestModule(log, "p");
    auto* c = new TestModule(log, "c");
    in.ConnectChildModule(p, kFloat);
    p->ConnectChildModule(c, kFloat);
    c->AddParent(p);
    c->DisconnectFromParent();
    EXPECT_EQ((std::vector<std::string>{"~p"}), log.Only('~'));
    EXPECT_TRUE(c->GetParentList().empty());
    delete c;
}

TEST_F(ModuleGraphTest, DisconnectAllDeletesTheSubtreeAndKeepsTheInput) {
    InputRoot in(log);
    auto* a = new TestModule(log, "a");
    auto* b = new TestModule(log, "b");
    auto* a1 = new TestModule(log, "a1");
    in.ConnectChildModule(a, kFloat);
    in.ConnectChildModule(b, kFrame);
    a->ConnectChildModule(a1, kFloat);
    // The result 1 belongs to the call as such; the input is still there, and the live count of 1
    // is the input itself.
    EXPECT_EQ(1, in.DisconnectAllChildModules());
    EXPECT_EQ(1, log.live);
    EXPECT_EQ(0u, in.GetNumConnected());
    EXPECT_EQ(0, in.GetOBConfiguration());
}

// A gate and its trigger under one filter: the gate's second parent is the
// trigger. Whichever is connected first, tearing down the filter's subtree
// must never delete the filter from below.
class GateUnderFilterTest : public ModuleGraphTest, public ::testing::WithParamInterface<bool> {};

// The gate is reachable through the filter and through the trigger. Whichever path reaches it
// first has to take it out of the other, or it would be deleted twice.
TEST_P(GateUnderFilterTest, TeardownDeletesEachModuleOnce) {
    const bool triggerFirst = GetParam();
    InputRoot in(log);
    auto* filter = new TestModule(log, "filter");
    auto* trigger = new TestModule(log, "trigger", VAZModuleType::TVRDTrig);
    auto* gate = new TestModule(log, "gate", VAZModuleType::VAZGate);
    auto* end = new TestModule(log, "end", VAZModuleType::VAZEndpointTime);
    in.ConnectChildModule(filter, kFloat);
    if (triggerFirst)
        filter->ConnectChildModule(trigger, kFloat);
    filter->ConnectChildModule(gate, kFloat);
    if (!triggerFirst)
        filter->ConnectChildModule(trigger, kFloat);
    // Done after the gate was connected to the filter, so the filter is its first parent in both
    // orders and the trigger its second.
    gate->AddParent(trigger);
    trigger->ConnectChildModule(gate, VAZDataTypeBit(VAZ_DT_DIGITAL), true);
    gate->ConnectChildModule(end, kFloat);

    EXPECT_EQ(1, in.DisconnectAllChildModules());
    EXPECT_EQ(1, log.live);
    // Filter, trigger, gate and end, once each.
    EXPECT_EQ(4u, log.Only('~').size());
}

INSTANTIATE_TEST_SUITE_P(ConnectionOrder, GateUnderFilterTest, ::testing::Bool());

// The same shape taken down from below. The gate leaves both parents; the trigger had no other
// reader and dissolves, and the filter follows only when trigger and gate are both gone.
TEST_F(ModuleGraphTest, RemovingTheGatesEndpointDissolvesGateTriggerAndFilter) {
    InputRoot in(log);
    auto* filter = new TestModule(log, "filter");
    auto* trigger = new TestModule(log, "trigger", VAZModuleType::TVRDTrig);
    auto* gate = new TestModule(log, "gate", VAZModuleType::VAZGate);
    auto* end = new TestModule(log, "end", VAZModuleType::VAZEndpointTime);
    in.ConnectChildModule(filter, kFloat);
    filter->ConnectChildModule(trigger, kFloat);
    filter->ConnectChildModule(gate, kFloat);
    gate->AddParent(trigger);
    trigger->ConnectChildModule(gate, VAZDataTypeBit(VAZ_DT_DIGITAL), true);
    gate->ConnectChildModule(end, kFloat);

    end->DisconnectFromParent();
    delete end;
    EXPECT_EQ(1, log.live);
    EXPECT_EQ(0u, in.GetNumConnected());
}

TEST_F(ModuleGraphTest, GetConnectedModulesFiltersByTypeWithoutDuplicates) {
    InputRoot p(log);
    TestModule r1(log, "r1", VAZModuleType::TVRTRMS);
    TestModule x(log, "x", VAZModuleType::VAZPeakPos);
    TestModule r2(log, "r2", VAZModuleType::TVRTRMS);
    TestModule deep(log, "deep", VAZModuleType::TVRTRMS);
    p.ConnectChildModule(&r1, kFloat);
    p.ConnectChildModule(&x, kFloat);
    p.ConnectChildModule(&r2, kFloat);
    r1.ConnectChildModule(&deep, kFloat);

    // The result is appended to what the caller passes in. r2 is already there and is not added
    // again, and r1 follows it; the module of the same type one level deeper is not found, as only
    // direct children are searched.
    std::vector<VAZModule*> found{&r2};
    EXPECT_EQ(0, p.GetConnectedModules(VAZModuleType::TVRTRMS, found));
    EXPECT_EQ((std::vector<VAZModule*>{&r2, &r1}), found);
    // This also removes r1 from the root, as r1 has no other child. Only r2 and x are left to
    // disconnect.
    r1.DisconnectMe(&deep);
    p.DisconnectMe(&r2);
    p.DisconnectMe(&x);
}

// Builds a diamond in which j hangs under a and b, and takes it down in turn from the top and from
// j. A module forgotten or deleted twice shows in the live count, which has to return to 1 after
// each round.
TEST_F(ModuleGraphTest, GraphBuiltAndTornDownAThousandTimes) {
    InputRoot in(log);
    in.SetSampleRate(1000);
    in.SetFrameRate(10);
    for (int i = 0; i < 1000; ++i) {
        auto* f = new TestModule(log, "f");
        auto* a = new TestModule(log, "a");
        auto* b = new TestModule(log, "b");
        auto* j = new TestModule(log, "j");
        in.ConnectChildModule(f, kFloat);
        f->ConnectChildModule(a, kFloat);
        f->ConnectChildModule(b, kFrame);
        a->ConnectChildModule(j, kFloat);
        j->AddParent(b);
        b->ConnectChildModule(j, kFrame, true);
        if (i % 2 == 0) {
            in.DisconnectAllChildModules();
        } else {
            // A module that detaches itself is not deleted by the cascade, so the test does it.
            j->DisconnectFromParent();
            delete j;
        }
        ASSERT_EQ(1, log.live) << i;
        log.events.clear();
    }
    EXPECT_EQ(0, in.GetOBConfiguration());
}

// ---------------------------------------------------------------------------
// Diagnostic dump

class DumpTest : public ModuleGraphTest {
protected:
    // Declared before the directory switch, which needs its path. The dump is written under a
    // relative name and so lands in this directory.
    TempDirT dir{"vazdump"};
    ScopedCurrentDirT cwd{dir.path()};
};

TEST_F(DumpTest, WritesChildrenThenTheSamplesOfEachPass) {
    TestModule m(log, "m", VAZModuleType::VAZMean);
    TestModule a(log, "a", VAZModuleType::TVRTRMS);
    TestModule b(log, "b", VAZModuleType::TVRTPFIR);
    m.SetSampleRate(300);
    m.SetFrameRate(100);
    m.ConnectChildModule(&a, kFloat);
    m.ConnectChildModule(&b, VAZDataTypeBit(VAZ_DT_INT16));

    // The name ends in the object's address as a decimal number, so two living modules do not
    // share a file.
    const std::string name =
        "VAZ120-" + std::to_string(reinterpret_cast<std::uintptr_t>(&m)) + ".txt";
    EXPECT_EQ(name, m.DumpFileName());
    ASSERT_EQ(0, m.StartOutput());
    EXPECT_TRUE(m.IsOutputActive());
    // The head is written at the start, before a frame has passed: one line per child in
    // connection order, then an empty line.
    EXPECT_EQ("Angeschlossene Module:\r\n100\r\n300\r\n\r\n", dir.read(name));

    auto* samples = static_cast<std::int16_t*>(m.GetOutBuffer(VAZ_DT_INT16));
    samples[0] = -5;
    samples[1] = 32767;
    // At 300 samples per second and 100 frames the buffer holds 3 samples. Only the 2 marked as
    // available are written.
    m.SetOBNumValuesAvailable(2);
    m.SignalProcessing();
    // A second start while open fails the stream: nothing more is written.
    m.StartOutput();
    m.SignalProcessing();
    EXPECT_EQ(0, m.StopOutput());
    EXPECT_FALSE(m.IsOutputActive());
    EXPECT_EQ("Angeschlossene Module:\r\n100\r\n300\r\n\r\n-5\r\n32767\r\n\r\n", dir.read(name));
    m.DisconnectMe(&a);
    m.DisconnectMe(&b);
}

TEST_F(DumpTest, UnopenableFileLeavesTheDumpActiveAndSilent) {
    TestModule m(log, "m");
    m.AddOutBuffer(VAZ_DT_INT16);
    // A directory under the file's name makes opening fail on any platform and for any user. The
    // failure is not reported: start, processing and stop return 0 and the dump counts as active,
    // so a diagnostic does not disturb the measurement.
    std::filesystem::create_directory(dir.file(m.DumpFileName()));
    EXPECT_EQ(0, m.StartOutput());
    EXPECT_TRUE(m.IsOutputActive());
    m.SetOBNumValuesAvailable(1);
    EXPECT_EQ(0, m.SignalProcessing());
    EXPECT_EQ(0, m.StopOutput());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(m.DumpFileName())));
}

} // namespace
