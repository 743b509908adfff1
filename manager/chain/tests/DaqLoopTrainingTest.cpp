// The training build's acquisition loop: one pass per tick, more while the
// simulated time is behind the clock; no health monitor, no raw-data writer,
// the throttled flag only ever cleared, and the timer interval left as the
// display rate set it.
#include "DaqLoopFixture.h"

#include <string>

namespace daqloop_test {
namespace {

struct TrainingRateCase {
    int rate;
    std::int64_t step;
    unsigned interval;
};
constexpr TrainingRateCase kTrainingRates[] = {{1, 10000, 1000}, {8, 1250, 125}, {16, 625, 62}};

class DaqLoopTrainingTest : public DaqManagerFixture {
protected:
    void SetUp() override {
        SetProgramEdition(1);
        DaqManagerFixture::SetUp();
    }
    void StartOneChannel(int rate) {
        host.DisplayRate = rate;
        device = AddDevice(1);
        sink = Activate(InputOf(device, 0));
        manager->ApplyDisplayRate();
    }

    PlainDevice* device = nullptr;
    CountingSinkT* sink = nullptr;
};

class DaqLoopTrainingRateTest : public DaqLoopTrainingTest,
                                public ::testing::WithParamInterface<TrainingRateCase> {};

INSTANTIATE_TEST_SUITE_P(DisplayRates, DaqLoopTrainingRateTest, ::testing::ValuesIn(kTrainingRates),
                         [](const auto& info) { return "Rate" + std::to_string(info.param.rate); });

TEST_P(DaqLoopTrainingRateTest, OnePassPerTickAdvancesTheClockByOneFrame) {
    const TrainingRateCase& c = GetParam();
    StartOneChannel(c.rate);
    EXPECT_EQ(manager->Timer1->Interval(), c.interval);
    // Plenty of samples: still one frame per tick.
    device->Produce(FrameSize() * 5);
    for (int tick = 1; tick <= 3; ++tick) {
        Tick();
        EXPECT_EQ(manager->GetSampleClock(), tick * c.step);
        EXPECT_EQ(sink->passes, tick);
        EXPECT_EQ(host.CountSentToAll(kCycleCommand), tick);
    }
    EXPECT_EQ(manager->Timer1->Interval(), c.interval);
    EXPECT_EQ(device->AcquireCalls, 0);
    EXPECT_TRUE(writer.Cycles.empty());
    EXPECT_TRUE(host.FpsPasses.empty());
    EXPECT_TRUE(throttleFlags.empty());
    EXPECT_FALSE(manager->IsThrottled());
}

// Ticks that come late (a loaded machine, a slow timer) are made up with
// more passes: the simulated time keeps to the clock instead of drifting.
// A pass hands over the frame that starts at its time, so after a tick at
// time T the simulated time is T plus one frame.
TEST_P(DaqLoopTrainingRateTest, LateTicksCatchUpWithTheClock) {
    const TrainingRateCase& c = GetParam();
    StartOneChannel(c.rate);
    device->Produce(FrameSize() * 200);
    Tick();
    EXPECT_EQ(manager->GetSampleClock(), c.step);
    // Each tick comes 1.5 intervals after the one before: one or two frames
    // per tick, never a drift.
    const std::int64_t frameUs = c.step * 100;
    std::int64_t elapsedUs = 0;
    for (int tick = 0; tick < 12; ++tick) {
        const std::int64_t late = frameUs * 3 / 2;
        clock->Advance(late);
        elapsedUs += late;
        Tick();
        const std::int64_t framesDue = elapsedUs / frameUs + 1;
        EXPECT_EQ(manager->GetSampleClock(), framesDue * c.step) << "tick " << tick;
        EXPECT_EQ(sink->passes, framesDue);
    }
    // The instruments hear of every frame's cycle.
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), sink->passes);
}

TEST_F(DaqLoopTrainingTest, LongStallIsMadeUpAtMostRatePlusOneFramesPerTick) {
    StartOneChannel(8);
    device->Produce(FrameSize() * 200);
    Tick();
    // Three seconds without a tick: 24 frames behind; the tick makes up 9.
    clock->AdvanceMs(3000);
    Tick();
    EXPECT_EQ(manager->GetSampleClock(), 1250 * (1 + 9));
    // On time again: 9 frames per tick until the frames up to the clock
    // (its time / 125 ms + 1) are handed over, then one per tick.
    const std::int64_t expected[] = {19, 27, 28, 29};
    for (std::int64_t frames : expected) {
        clock->AdvanceMs(125);
        Tick();
        EXPECT_EQ(manager->GetSampleClock(), 1250 * frames);
    }
}

TEST_F(DaqLoopTrainingTest, PausesAndMissingFramesAreNotMadeUp) {
    StartOneChannel(8);
    device->Produce(FrameSize() * 3);
    Tick();
    // A pause of two seconds: the loop goes on where it stopped.
    manager->SetLoopLock(true);
    clock->AdvanceMs(1000);
    Tick();
    clock->AdvanceMs(1000);
    manager->SetLoopLock(false);
    Tick();
    EXPECT_EQ(manager->GetSampleClock(), 2 * 1250);
    // A tick without a complete frame: the time waited is not made up either.
    clock->AdvanceMs(1000);
    Tick();
    EXPECT_EQ(manager->GetSampleClock(), 3 * 1250);
    clock->AdvanceMs(1000);
    Tick();
    EXPECT_EQ(manager->GetSampleClock(), 3 * 1250);
    device->Produce(FrameSize() * 50);
    Tick();
    clock->AdvanceMs(125);
    Tick();
    EXPECT_EQ(manager->GetSampleClock(), 5 * 1250);
}

TEST_F(DaqLoopTrainingTest, WithoutActiveInputEveryTickSendsTheCycleCommand) {
    AddDevice(1);
    for (int tick = 0; tick < 3; ++tick)
        Tick();
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 3);
    EXPECT_EQ(manager->GetSampleClock(), 0);
}

TEST_F(DaqLoopTrainingTest, IncompleteFrameAnnouncesCyclesOnlyWhileTheClockIsZero) {
    StartOneChannel(8);
    Tick();
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 1);
    device->Produce(FrameSize());
    Tick();
    EXPECT_EQ(manager->GetSampleClock(), 1250);
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 2);
    Tick();
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 2);
}

TEST_F(DaqLoopTrainingTest, ThrottledFlagIsOnlyCleared) {
    StartOneChannel(16);
    Access::Throttled(*manager) = true;
    Tick();
    EXPECT_FALSE(manager->IsThrottled());
    EXPECT_EQ(throttleFlags, std::vector<bool>{false});
    device->Produce(FrameSize() * 5);
    Tick();
    Tick();
    EXPECT_EQ(throttleFlags, std::vector<bool>{false});
}

TEST_F(DaqLoopTrainingTest, LoadIsShownEveryTickOnlyWhileThrottlingIsOff) {
    StartOneChannel(8);
    // With the box ticked nothing is metered.
    Tick();
    EXPECT_TRUE(host.Loads.empty());
    EXPECT_EQ(host.CheckRawDataSpaceCount, 0);

    host.ThrottleChecked = false;
    manager->ApplyThrottle();
    // Processing takes 5 ms per tick (inside the instruments).
    onCycleCommand = [this] { clock->AdvanceMs(5); };
    device->Produce(FrameSize() * 2);
    Tick();
    Tick();
    Tick();
    ASSERT_EQ(host.Loads.size(), 3u);
    // The rate of the previous update scales: 0 before the first.
    EXPECT_DOUBLE_EQ(host.Loads[0], 0.0);
    EXPECT_NEAR(host.Loads[1], 0.005 * 8, 1e-9);
    EXPECT_EQ(host.CheckRawDataSpaceCount, 3);
}

TEST_F(DaqLoopTrainingTest, PauseAndReentryFollowTheRealTimeRule) {
    StartOneChannel(8);
    bool reentered = false;
    onCycleCommand = [&] {
        if (reentered)
            return;
        reentered = true;
        manager->SetLoopLock(true);
        manager->SetLoopLock(false);
        manager->SetLoopLock(true);
        Tick();
    };
    Tick();
    EXPECT_TRUE(reentered);
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 1);
    EXPECT_FALSE(manager->LoopBusy());
    EXPECT_TRUE(manager->LoopLocked());
    Tick();
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 1);
    manager->SetLoopLock(false);
    Tick();
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 2);
}

TEST_F(DaqLoopTrainingTest, LateTickIsLogged) {
    clock->AdvanceMs(6000);
    Tick();
    const LoggedLineT* line = FindLogged("DAQ-Loop delay 6 s (kernel: ");
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->text.find(", user: "), std::string::npos);
    EXPECT_EQ(line->text.back(), ')');
    EXPECT_EQ(line->source, 3);
    EXPECT_EQ(line->level, 1);
}

} // namespace
} // namespace daqloop_test
