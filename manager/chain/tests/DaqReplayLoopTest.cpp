// The replay build's acquisition loop against a scripted timeline: the play
// states decide how many cycles a tick runs, an incomplete cycle reads on
// within the tick, and the window stays usable on an input that never gets
// ready.
#include "DaqLoopFixture.h"
#include "ReplayTimeline.h"

#include <string>
#include <utility>

namespace daqloop_test {
namespace {

constexpr std::int64_t kFineSecond = HVKInStreamerT::FineTicksPerSecond;

// Plays the timeline's side of a cycle: counts the calls, moves its stream
// time, and changes the state as the timeline does at the end of a cycle.
class FakeTimelineT : public ReplayTimelineT {
public:
    int GetState() override { return state; }
    void SetState(int s) override { state = s; }
    HVKInStreamerT* GetStreamer() override { return nullptr; }
    void PrepareCycle() override {
        calls.push_back("prepare");
        if (onPrepare)
            onPrepare();
    }
    void ContinueCycle() override {
        calls.push_back("continue");
        ticks += continueStep;
        if (onContinue)
            onContinue();
    }
    void SyncReplayDevices() override { calls.push_back("sync"); }
    void FinishCycle(int cyclesPerSecond, bool anyInputActive) override {
        calls.push_back("finish");
        finishes.emplace_back(cyclesPerSecond, anyInputActive);
        if (state == stSingleStep)
            state = stPaused;
        ticks += kFineSecond / cyclesPerSecond;
        if (endAfterCycles > 0 && static_cast<int>(finishes.size()) >= endAfterCycles)
            state = stEnd;
    }
    std::int64_t GetStreamTicks() override { return ticks; }

    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }

    int state = stPaused;
    std::int64_t ticks = 0;
    std::int64_t continueStep = kFineSecond / 8;
    int endAfterCycles = 0;
    std::vector<std::string> calls;
    std::vector<std::pair<int, bool>> finishes;
    std::function<void()> onPrepare;
    std::function<void()> onContinue;
};

class DaqReplayLoopTest : public DaqManagerFixture {
protected:
    void SetUp() override {
        SetProgramEdition(2);
        DaqManagerFixture::SetUp();
        SetReplayTimeline(&timeline);
        counter = AllocateHWnd([this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg == WM_USER)
                ++handled;
            return 0;
        });
    }
    void TearDown() override {
        SetReplayTimeline(nullptr);
        MSG msg;
        while (PeekMessage(msg)) {
        }
        DeallocateHWnd(counter);
        Application->ResetTerminated();
        DaqManagerFixture::TearDown();
    }
    void StartOneChannel(int rate) {
        host.DisplayRate = rate;
        device = AddDevice(1);
        sink = Activate(InputOf(device, 0));
        manager->ApplyDisplayRate();
    }
    // Every cycle's reading brings one frame.
    void FramePerPrepare() {
        timeline.onPrepare = [this] { device->Produce(FrameSize()); };
    }
    void PostCounted() { PostMessage(counter, WM_USER, 0, 0); }

    FakeTimelineT timeline;
    PlainDevice* device = nullptr;
    CountingSinkT* sink = nullptr;
    HWND counter = 0;
    int handled = 0;
};

TEST_F(DaqReplayLoopTest, StatesThatDoNotPlayRunNoCycle) {
    StartOneChannel(8);
    device->Produce(FrameSize() * 2);
    for (int state : {0, 1, 2, 6, 7}) {
        SCOPED_TRACE(state);
        timeline.state = state;
        Tick();
        EXPECT_TRUE(timeline.calls.empty());
        EXPECT_EQ(sink->passes, 0);
        EXPECT_EQ(host.CountSentToAll(kCycleCommand), 0);
        EXPECT_FALSE(manager->LoopBusy());
        EXPECT_EQ(timeline.state, state);
    }
    // Paused by an instrument, or no timeline at all: nothing either.
    timeline.state = ReplayTimelineT::stNormal;
    manager->SetLoopLock(true);
    Tick();
    manager->SetLoopLock(false);
    SetReplayTimeline(nullptr);
    Tick();
    EXPECT_TRUE(timeline.calls.empty());
    EXPECT_FALSE(manager->LoopBusy());
}

TEST_F(DaqReplayLoopTest, SingleStepRunsOneCompleteCycleThenPauses) {
    StartOneChannel(8);
    FramePerPrepare();
    timeline.state = ReplayTimelineT::stSingleStep;
    Tick();
    EXPECT_EQ(timeline.calls, (std::vector<std::string>{"prepare", "sync", "finish"}));
    EXPECT_EQ(timeline.finishes, (std::vector<std::pair<int, bool>>{{8, true}}));
    EXPECT_EQ(timeline.state, ReplayTimelineT::stPaused);
    EXPECT_EQ(sink->passes, 1);
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 1);
    Tick();
    EXPECT_EQ(sink->passes, 1);
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 1);
}

TEST_F(DaqReplayLoopTest, NormalSpeedRunsOneCyclePerTick) {
    StartOneChannel(16);
    FramePerPrepare();
    timeline.state = ReplayTimelineT::stNormal;
    for (int tick = 1; tick <= 3; ++tick) {
        Tick();
        EXPECT_EQ(timeline.Count("prepare"), tick);
        EXPECT_EQ(sink->passes, tick);
        EXPECT_EQ(host.CountSentToAll(kCycleCommand), tick);
    }
    EXPECT_EQ(timeline.state, ReplayTimelineT::stNormal);
    EXPECT_EQ(timeline.ticks, 3 * (kFineSecond / 16));
    // No sample clock of its own: time comes from the recording.
    EXPECT_EQ(manager->GetSampleClock(), 0);
    EXPECT_TRUE(writer.Cycles.empty());
}

TEST_F(DaqReplayLoopTest, MaximumSpeedPlaysToTheEndWithinOneTickHandlingMessages) {
    StartOneChannel(8);
    FramePerPrepare();
    timeline.state = ReplayTimelineT::stMaximum;
    timeline.endAfterCycles = 5;
    std::vector<int> handledAtCycle;
    onCycleCommand = [&] {
        handledAtCycle.push_back(handled);
        PostCounted();
    };
    Tick();
    EXPECT_EQ(timeline.state, ReplayTimelineT::stEnd);
    EXPECT_EQ(sink->passes, 5);
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 5);
    // The message posted in one cycle is handled before the next.
    EXPECT_EQ(handledAtCycle, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(manager->LoopBusy());
}

struct RateCase {
    int rate;
    unsigned interval;
};
constexpr RateCase kRates[] = {{1, 1000}, {8, 125}, {16, 62}};

TEST_F(DaqReplayLoopTest, WithoutActiveInputsEveryCycleCompletesAtTheDisplayRate) {
    for (const RateCase& c : kRates) {
        SCOPED_TRACE(c.rate);
        host.DisplayRate = c.rate;
        manager->ApplyDisplayRate();
        EXPECT_EQ(manager->Timer1->Interval(), c.interval);
        timeline.finishes.clear();
        timeline.state = ReplayTimelineT::stNormal;
        Tick();
        EXPECT_EQ(timeline.finishes, (std::vector<std::pair<int, bool>>{{c.rate, false}}));
    }
    // An input of a device that is not switched on takes no part.
    device = AddDevice(1);
    timeline.state = ReplayTimelineT::stSingleStep;
    Tick();
    EXPECT_EQ(timeline.finishes.back(), (std::pair<int, bool>{16, false}));
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 4);
    EXPECT_EQ(timeline.Count("continue"), 0);
}

TEST_F(DaqReplayLoopTest, IncompleteCycleReadsOnWithinTheTick) {
    StartOneChannel(8);
    timeline.state = ReplayTimelineT::stNormal;
    timeline.onPrepare = [this] {
        if (timeline.Count("prepare") == 1)
            device->Produce(FrameSize() / 2);
    };
    timeline.onContinue = [this] { device->Produce(FrameSize() - FrameSize() / 2); };
    Tick();
    EXPECT_EQ(timeline.calls, (std::vector<std::string>{"prepare", "sync", "continue", "sync",
                                                        "prepare", "sync", "finish"}));
    EXPECT_EQ(sink->passes, 1);
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 1);
}

struct StuckCase {
    int state;
    // Window messages handled between the repeats of the cycle.
    bool handlesMessages;
};
constexpr StuckCase kStuck[] = {{3, false}, {4, false}, {5, true}};

TEST_F(DaqReplayLoopTest, InputThatNeverGetsReadyEndsTheTickOneStreamSecondOn) {
    StartOneChannel(8);
    timeline.continueStep = kFineSecond / 4;
    timeline.onContinue = [this] { PostCounted(); };
    for (const StuckCase& c : kStuck) {
        SCOPED_TRACE(c.state);
        timeline.calls.clear();
        timeline.ticks = 0;
        handled = 0;
        timeline.state = c.state;
        Tick();
        EXPECT_EQ(timeline.Count("continue"), 4);
        EXPECT_EQ(timeline.Count("finish"), 0);
        EXPECT_EQ(host.CountSentToAll(kCycleCommand), 0);
        EXPECT_EQ(handled, c.handlesMessages ? 3 : 0);
        EXPECT_FALSE(manager->LoopBusy());
        EXPECT_EQ(timeline.state, c.state);
        // The next tick goes on reading.
        Tick();
        EXPECT_EQ(timeline.Count("continue"), 8);
        MSG msg;
        while (PeekMessage(msg)) {
        }
    }
    // A stream that does not move ends the tick at once.
    timeline.calls.clear();
    timeline.continueStep = 0;
    timeline.state = ReplayTimelineT::stMaximum;
    Tick();
    EXPECT_EQ(timeline.Count("continue"), 1);
    EXPECT_EQ(sink->passes, 0);
}

TEST_F(DaqReplayLoopTest, TimerEventInsideARunningTickReturnsAtOnce) {
    StartOneChannel(8);
    FramePerPrepare();
    timeline.state = ReplayTimelineT::stMaximum;
    timeline.endAfterCycles = 3;
    onCycleCommand = [this] {
        const std::size_t before = timeline.calls.size();
        Tick();
        manager->ReplayTick();
        EXPECT_EQ(timeline.calls.size(), before);
        EXPECT_TRUE(manager->LoopBusy());
    };
    Tick();
    EXPECT_EQ(timeline.Count("prepare"), 3);
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 3);
    EXPECT_FALSE(manager->LoopBusy());
}

TEST_F(DaqReplayLoopTest, TerminatingApplicationLeavesMaximumSpeed) {
    StartOneChannel(8);
    FramePerPrepare();
    timeline.state = ReplayTimelineT::stMaximum;
    onCycleCommand = [] { Application->Terminate(); };
    Tick();
    EXPECT_EQ(timeline.Count("finish"), 1);
    EXPECT_EQ(timeline.state, ReplayTimelineT::stMaximum);
    EXPECT_FALSE(manager->LoopBusy());
}

TEST_F(DaqReplayLoopTest, ManagerFreedByTheMessagesOfATickIsNotTouchedAgain) {
    StartOneChannel(8);
    FramePerPrepare();
    HWND closer = AllocateHWnd([this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_CLOSE && manager)
            FreeManager();
        return 0;
    });
    timeline.state = ReplayTimelineT::stMaximum;
    onCycleCommand = [&] { PostMessage(closer, WM_CLOSE, 0, 0); };
    Tick();
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(timeline.Count("finish"), 1);
    DeallocateHWnd(closer);
}

} // namespace
} // namespace daqloop_test
