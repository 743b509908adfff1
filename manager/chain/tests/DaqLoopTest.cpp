// The real-time acquisition loop: passes per tick, the sample clock, the
// cycle commands, the raw-data writer, throttling, the load meter, the timer
// interval, and the separate busy and paused states.
#include "DaqLoopFixture.h"

#include "Controls.h"
#include "ProcessInfo.h"

#include <string>

namespace daqloop_test {
namespace {

// The step is 10000 / rate, for example 10000 / 16 = 625. The intervals are 1000 / rate in ms and
// differ only where that is not whole: 62.5 becomes 63 or 62.
struct RateCase {
    int rate;
    std::int64_t step;         // clock step in 100 us units
    unsigned inactiveInterval; // ms, another window active
    unsigned activeInterval;   // ms, the channel manager active
};
constexpr RateCase kRates[] = {
    {1, 10000, 1000, 1000},
    {8, 1250, 125, 125},
    {16, 625, 63, 62},
};

class DaqLoopTest : public DaqManagerFixture {
protected:
    // One running front end at the given display rate, channel 0 in use.
    void StartOneChannel(int rate) {
        // The rate has to be set before the device is added, because AddDevice copies it into the
        // inputs as their frame rate.
        host.DisplayRate = rate;
        device = AddDevice(1);
        // An input without a consumer is not active, and the loop would then not wait for its
        // frames.
        sink = Activate(InputOf(device, 0));
    }
    int Commands(int code) const { return host.CountSentToAll(code); }

    PlainDevice* device = nullptr;
    CountingSinkT* sink = nullptr;
};

class DaqLoopRateTest : public DaqLoopTest, public ::testing::WithParamInterface<RateCase> {};

INSTANTIATE_TEST_SUITE_P(DisplayRates, DaqLoopRateTest, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return "Rate" + std::to_string(info.param.rate); });

TEST_P(DaqLoopRateTest, OneFramePerTickAdvancesTheClockByOneStep) {
    const RateCase& c = GetParam();
    StartOneChannel(c.rate);
    for (int tick = 1; tick <= 3; ++tick) {
        // Exactly one frame per tick: at rate 8 this is 10000 / 8 = 1250 values, the same number
        // as the clock step.
        device->Produce(FrameSize());
        Tick();
        EXPECT_EQ(manager->GetSampleClock(), tick * c.step);
    }
    EXPECT_EQ(sink->passes, 3);
    EXPECT_EQ(Commands(kCycleCommand), 3);
    EXPECT_EQ(writer.Cycles.size(), 3u);
    // A complete pass and the one that found no further frame.
    EXPECT_EQ(host.FpsPasses, (std::vector<int>{1, 1, 1}));
    // The health monitor reads the stream once per pass, and two passes in each of three ticks
    // make six reads. The pass count reported to the host leaves out the empty pass.
    EXPECT_EQ(device->AcquireCalls, 6);
    EXPECT_EQ(manager->Timer1->Interval(), c.inactiveInterval);
    EXPECT_TRUE(throttleFlags.empty());
}

TEST_P(DaqLoopRateTest, LateTickCatchesUpWithAtMostRatePlusOnePasses) {
    const RateCase& c = GetParam();
    StartOneChannel(c.rate);
    // The backlog is 2, 9 or 17 frames for the rates 1, 8 and 16.
    const int most = c.rate + 1;
    device->Produce(FrameSize() * most);
    Tick();
    EXPECT_EQ(manager->GetSampleClock(), most * c.step);
    EXPECT_EQ(sink->passes, most);
    EXPECT_EQ(Commands(kCycleCommand), most);
    EXPECT_EQ(writer.Cycles.size(), static_cast<std::size_t>(most));
    EXPECT_EQ(host.FpsPasses, std::vector<int>{most});

    // A third pass in a tick asks the instruments to throttle, the first
    // pass of a later tick lifts it again.
    const bool throttles = most >= 3;
    EXPECT_EQ(manager->IsThrottled(), throttles);
    EXPECT_EQ(throttleFlags, throttles ? std::vector<bool>{true} : std::vector<bool>{});
    // No new data has arrived, so lifting the throttle does not depend on a complete frame.
    Tick();
    EXPECT_FALSE(manager->IsThrottled());
    EXPECT_EQ(throttleFlags, throttles ? (std::vector<bool>{true, false}) : std::vector<bool>{});
}

TEST_F(DaqLoopTest, IntervalFollowsTheRateAndTheActiveWindow) {
    for (const RateCase& c : kRates) {
        SCOPED_TRACE(c.rate);
        host.DisplayRate = c.rate;
        // The previous round left the window shown, so it is hidden again first. The interval is
        // set by the tick, not by showing or hiding.
        manager->Hide();
        Tick();
        EXPECT_EQ(manager->Timer1->Interval(), c.inactiveInterval);
        manager->Show();
        ASSERT_EQ(Screen->ActiveForm(), manager);
        Tick();
        EXPECT_EQ(manager->Timer1->Interval(), c.activeInterval);
    }
    manager->Hide();
}

TEST_F(DaqLoopTest, ApplyDisplayRateSetsFrameRatesAndInterval) {
    AddDevice(1);
    AddDevice(2);
    // At rate 16 the direct call rounds 62.5 down to 62, although the window is not shown; a tick
    // would then set 63.
    const unsigned expected[] = {1000, 125, 62};
    int i = 0;
    for (const RateCase& c : kRates) {
        host.DisplayRate = c.rate;
        EXPECT_EQ(manager->ApplyDisplayRate(), 0);
        EXPECT_EQ(manager->Timer1->Interval(), expected[i++]);
        for (VAZInput* input : manager->GetInputList())
            EXPECT_EQ(input->GetFrameRate(), c.rate);
    }
}

TEST_F(DaqLoopTest, WithoutActiveInputEveryTickIsOnePassAndACycleCommand) {
    // The input gets no consumer. Each tick therefore makes a single pass with one stream read,
    // and neither the clock nor the writer moves.
    device = AddDevice(1);
    for (int tick = 0; tick < 3; ++tick)
        Tick();
    EXPECT_EQ(Commands(kCycleCommand), 3);
    EXPECT_EQ(manager->GetSampleClock(), 0);
    EXPECT_TRUE(writer.Cycles.empty());
    EXPECT_EQ(device->AcquireCalls, 3);
    EXPECT_EQ(host.FpsPasses, (std::vector<int>{0, 0, 0}));
}

TEST_F(DaqLoopTest, IncompleteFramesAnnounceCyclesOnlyWhileTheClockIsZero) {
    StartOneChannel(8);
    // No frame has been produced yet and the clock is at zero, so each of these ticks still
    // announces one cycle and writes one.
    Tick();
    Tick();
    EXPECT_EQ(Commands(kCycleCommand), 2);
    EXPECT_EQ(writer.Cycles.size(), 2u);
    EXPECT_EQ(manager->GetSampleClock(), 0);

    // The complete pass makes the third announcement. The empty pass after it finds the clock at
    // 1250 and adds none.
    device->Produce(FrameSize());
    Tick();
    EXPECT_EQ(manager->GetSampleClock(), 1250);
    EXPECT_EQ(Commands(kCycleCommand), 3);
    EXPECT_EQ(writer.Cycles.size(), 3u);

    // Once the clock runs, waiting for a frame announces nothing.
    Tick();
    Tick();
    EXPECT_EQ(Commands(kCycleCommand), 3);
    EXPECT_EQ(writer.Cycles.size(), 3u);

    // Half a frame announces nothing. The rest is computed by subtraction, so the two parts add up
    // to exactly one frame even for an odd size.
    device->Produce(FrameSize() / 2);
    Tick();
    EXPECT_EQ(Commands(kCycleCommand), 3);
    device->Produce(FrameSize() - FrameSize() / 2);
    Tick();
    EXPECT_EQ(Commands(kCycleCommand), 4);
    EXPECT_EQ(manager->GetSampleClock(), 2500);
    EXPECT_EQ(sink->passes, 2);
}

TEST_F(DaqLoopTest, ActiveInputThatIsNotSynchronisedCountsAsReady) {
    host.DisplayRate = 8;
    device = AddDevice(1);
    Q7Device* waitingDevice = AddDevice<Q7Device>(2, 1);
    Q7Device* partnerDevice = AddDevice<Q7Device>(3, 1);
    partnerDevice->SetDeviceActive(true);
    // Has to come after the devices are added, since it sets the handle on existing inputs, and
    // before the activation, whose notification lets the manager choose the synchronisation
    // partner.
    RouteRequests();
    // The waiting input follows a partner that then stops unannounced: it
    // never finds the partner's position and never synchronises.
    VAZInput* partner = InputOf(partnerDevice, 0);
    Activate(partner);
    VAZInput* waiting = InputOf(waitingDevice, 0);
    CountingSinkT* waitingSink = Activate(waiting);
    ASSERT_EQ(waiting->GetSyncInput(), partner);
    // The handle goes first, so that the loss of the consumer is not reported to the manager and
    // the waiting input keeps its partner.
    partner->SetManagerHandle(0);
    partner->DisconnectAllChildModules();
    sink = Activate(InputOf(device, 0));

    device->Produce(FrameSize());
    waitingDevice->Produce(FrameSize());
    Tick();
    EXPECT_FALSE(waiting->IsSynced());
    // The clock moves one step on the ready input alone; the waiting input passes nothing to its
    // own consumer.
    EXPECT_EQ(manager->GetSampleClock(), 1250);
    EXPECT_EQ(sink->passes, 1);
    EXPECT_EQ(waitingSink->passes, 0);
}

TEST_F(DaqLoopTest, CycleGoesToTheWriterWithThePassTime) {
    StartOneChannel(8);
    writer.CycleResult = 1;
    device->Produce(FrameSize());
    clock->AdvanceMs(100);
    Tick();
    device->Produce(FrameSize());
    clock->AdvanceMs(125);
    Tick();
    ASSERT_EQ(writer.Cycles.size(), 2u);
    EXPECT_EQ(writer.Cycles[0].wallClock, -1.0);
    // The cycle time is in seconds, so the 125 ms between the ticks appear as 0.125. Only the
    // difference is compared, which leaves the zero point open.
    EXPECT_NEAR(writer.Cycles[1].cycleTime - writer.Cycles[0].cycleTime, 0.125, 1e-9);
    // Every non-zero answer makes the main window look at the recording.
    EXPECT_EQ(host.UpdateRawRecordingCount, 2);
}

TEST_F(DaqLoopTest, TerminatingApplicationClosesTheWriterAndEndsThePasses) {
    StartOneChannel(8);
    // Three frames are waiting, so the single pass seen below is due to the termination and not to
    // a lack of data.
    device->Produce(FrameSize() * 3);
    Application->Terminate();
    Tick();
    // The application object outlives this test. The flag is reset and the queue is read up to the
    // quit message, so that neither ends the loop of a later test.
    Application->ResetTerminated();
    MSG msg;
    while (PeekMessage(msg) && msg.message != WM_QUIT) {
    }
    EXPECT_EQ(writer.Closes, 1);
    EXPECT_EQ(manager->GetSampleClock(), 1250);
    EXPECT_EQ(sink->passes, 1);
}

TEST_F(DaqLoopTest, UncheckingThrottleLiftsItAtOnceAndMetersEveryPass) {
    StartOneChannel(8);
    // Set by hand in place of a late tick, so that there is a throttle to lift. ApplyThrottle has
    // to send the false flag itself, without waiting for a tick.
    Access::Throttled(*manager) = true;
    host.ThrottleChecked = false;
    manager->ApplyThrottle();
    EXPECT_FALSE(manager->IsThrottleEnabled());
    EXPECT_EQ(throttleFlags, std::vector<bool>{false});

    // Each complete pass takes 10 ms (inside the writer).
    writer.OnCycle = [this] { clock->AdvanceMs(10); };
    device->Produce(FrameSize() * 2);
    Tick();
    // Load scale 0 before the first update, then the display rate; the
    // third pass found no frame and took no time.
    ASSERT_EQ(host.Loads.size(), 3u);
    EXPECT_DOUBLE_EQ(host.Loads[0], 0.0);
    // The pass took 0.01 s at 8 frames per second, which is a load of 0.08.
    EXPECT_NEAR(host.Loads[1], 0.01 * 8, 1e-9);
    EXPECT_DOUBLE_EQ(host.Loads[2], 0.0);
    EXPECT_EQ(host.CheckRawDataSpaceCount, 3);
    // With throttling switched off, the load and the disk space are handled in every pass and no
    // pass count is reported.
    EXPECT_TRUE(host.FpsPasses.empty());
    EXPECT_EQ(throttleFlags, std::vector<bool>{false});
}

TEST_F(DaqLoopTest, ThrottledLoadCountsTheLastPassScaledByThePasses) {
    StartOneChannel(1);
    // The scale is zero before the first update, which would make the load zero whatever the
    // passes took.
    Access::LoadScale(*manager) = 1.0;
    writer.OnCycle = [this] { clock->AdvanceMs(10); };
    device->Produce(FrameSize() * 2);
    Tick();
    ASSERT_EQ(host.Loads.size(), 1u);
    // The last pass took 0.01 s, and two passes scale it by (2 - 1) / 2, which gives 0.005. There
    // is one value for the whole tick, not one per pass.
    EXPECT_NEAR(host.Loads[0], 0.01 * 1 * (2 - 1) / 2.0, 1e-9);
    EXPECT_EQ(host.FpsPasses, std::vector<int>{2});
    EXPECT_EQ(host.CheckRawDataSpaceCount, 1);
}

TEST_F(DaqLoopTest, PauseAskedDuringATickIsKept) {
    StartOneChannel(8);
    // The pause arrives while the tick is on the stack. The end of the tick must clear the busy
    // state without clearing the pause.
    onCycleCommand = [this] { manager->SetLoopLock(true); };
    Tick();
    // If the hook stayed, the tick after the resume would pause the loop again.
    onCycleCommand = nullptr;
    EXPECT_TRUE(manager->LoopLocked());
    EXPECT_FALSE(manager->LoopBusy());

    const int calls = device->AcquireCalls;
    Tick();
    // A paused tick returns before the stream read, so even the health monitor does not run.
    EXPECT_EQ(device->AcquireCalls, calls);
    EXPECT_EQ(Commands(kCycleCommand), 1);

    manager->SetLoopLock(false);
    Tick();
    EXPECT_EQ(Commands(kCycleCommand), 2);
}

TEST_F(DaqLoopTest, ResumeInsideATickKeepsTheReentrancyGuard) {
    StartOneChannel(8);
    device->Produce(FrameSize());
    bool reentered = false;
    onCycleCommand = [&] {
        if (reentered)
            return;
        reentered = true;
        // Pausing and resuming inside the tick may change only the paused state. If the resume
        // also cleared the busy state, the nested tick below would run a second loop inside the
        // first.
        manager->SetLoopLock(true);
        manager->SetLoopLock(false);
        // A front end opened meanwhile restarts the loop's clock, not its
        // guard.
        manager->StartLoopClock();
        EXPECT_TRUE(manager->LoopBusy());
        const int calls = device->AcquireCalls;
        const std::int64_t sampleClock = manager->GetSampleClock();
        Tick();
        EXPECT_EQ(device->AcquireCalls, calls);
        EXPECT_EQ(manager->GetSampleClock(), sampleClock);
    };
    Tick();
    EXPECT_TRUE(reentered);
    // The nested tick sent no cycle command of its own.
    EXPECT_EQ(Commands(kCycleCommand), 1);
    EXPECT_FALSE(manager->LoopBusy());
    EXPECT_FALSE(manager->LoopLocked());
}

TEST_F(DaqLoopTest, ManagerFreedByTheMessagesOfATickIsNotTouchedAgain) {
    StartOneChannel(8);
    // The destructor does not wait for the tick that is on the stack.
    HWND closer = AllocateHWnd([this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        // Every cycle command posts one close message. The check for null makes a second one
        // harmless after the manager has been freed.
        if (msg == WM_CLOSE && manager)
            FreeManager();
        return 0;
    });
    // The message is posted and not sent, so the manager is not freed inside the cycle command but
    // later, when the tick handles its messages. From then on the tick must not use any member.
    onCycleCommand = [&] { PostMessage(closer, WM_CLOSE, 0, 0); };
    device->Produce(FrameSize());
    Tick();
    // FreeManager sets the pointer to null, so TearDown does not free the manager again.
    EXPECT_EQ(manager, nullptr);
    DeallocateHWnd(closer);
}

TEST_F(DaqLoopTest, TimerDrivesTheLoopOnTheManualClock) {
    host.DisplayRate = 16;
    device = AddDevice(1);
    sink = Activate(InputOf(device, 0));
    manager->ApplyDisplayRate();
    manager->Timer1->SetEnabled(true);
    EXPECT_EQ(manager->Timer1->Interval(), 62u);
    device->Produce(FrameSize());
    // The first tick is due after the 62 ms set by ApplyDisplayRate; that tick itself then changes
    // the interval to 63.
    clock->AdvanceMs(62);
    ProcessMessages();
    EXPECT_EQ(sink->passes, 1);
    // Another window is active: the tick rounds the interval up.
    EXPECT_EQ(manager->Timer1->Interval(), 63u);
    for (int tick = 2; tick <= 16; ++tick) {
        device->Produce(FrameSize());
        // Each step is exactly one interval, so the timer fires once per frame. Sixteen frames of
        // 625 units make 10000, one second of signal.
        clock->AdvanceMs(63);
        ProcessMessages();
    }
    EXPECT_EQ(sink->passes, 16);
    EXPECT_EQ(manager->GetSampleClock(), 16 * 625);
    manager->Timer1->SetEnabled(false);
}

// Process times count 100 ns; the log shows them in seconds.
double LoggedSeconds(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    // A missing key gives a negative value, which fails the comparison with the real process time.
    if (at == std::string::npos)
        return -1.0;
    // The rest of the line is taken and the conversion stops at the first character that is not
    // part of the number. Commas become points because the log may use a decimal comma.
    std::string number = line.substr(at + key.size());
    for (char& ch : number)
        if (ch == ',')
            ch = '.';
    return std::stod(number);
}

double UserSeconds() {
    FILETIME kernel{}, user{};
    GetProcessTimes(&kernel, &user);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // The factor 1e-7 turns units of 100 ns into seconds.
    return static_cast<double>((static_cast<std::uint64_t>(user.dwHighDateTime) << 32) |
                               user.dwLowDateTime) *
           1e-7;
}

TEST_F(DaqLoopTest, LateTickIsLoggedWithProcessTimesInSeconds) {
    // A gap of exactly 5 s is still not logged; the 6 s further down are.
    clock->AdvanceMs(5000);
    Tick();
    EXPECT_EQ(CountLogged("DAQ-Loop delay"), 0);

    // The log shows the user time since the last stored value. With zero stored it is the whole
    // process time, which must lie between the readings taken before and after the tick.
    Access::LastUserTime(*manager) = 0;
    const double before = UserSeconds();
    clock->AdvanceMs(6000);
    Tick();
    const double after = UserSeconds();
    const LoggedLineT* line = FindLogged("DAQ-Loop delay 6 s (kernel: ");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->source, 3);
    EXPECT_EQ(line->level, 1);
    const double user = LoggedSeconds(line->text, ", user: ");
    // With a reading of zero, a logged time of zero would also pass the comparison below.
    ASSERT_GT(before, 0.0);
    EXPECT_GE(user, before - 1e-9);
    EXPECT_LE(user, after + 1e-9);
    EXPECT_EQ(CountLogged("Kernel time: "), 1);
}

} // namespace
} // namespace daqloop_test
