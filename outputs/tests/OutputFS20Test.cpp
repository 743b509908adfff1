// The radio socket reporter end to end: panel, send clock, hold time and
// the radio transmitter's worker writing to its simulator on a pty.
#include "OutputFS20.h"

#include "Classes.h"
#include "Clock.h"
#include "ComCtrls.h"
#include "D2xx.h"
#include "ExtCtrls.h"
#include "FHZ1000.h"
#include "FHZSimulator.h"
#include "FormFS20.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "OutputExports.h"
#include "OutputTestSupport.h"
#include "OutputUi.h"
#include "PtyPair.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "Vr.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Drives a reporter through OutputState and follows the command to the simulated socket. The panel
// turns a state into an on (0x11) or off (0x00) command in its pending list, its send clock
// submits one per 100 ms tick to the shared transmitter, and the worker's result returns through
// the main loop to the panel's counters. An off within the hold time is kept apart from that list
// until the hold timer releases it. Step moves the test clock for all of this, while the worker
// itself runs in real time.
class OutputFS20Test : public RadioFixture {
protected:
    void TearDown() override {
        // The reporter goes first, since its destructor still queues an off telegram and needs the
        // transmitter alive.
        reporter.reset();
        RadioFixture::TearDown();
    }
    // A running reporter whose panel opened the transmitter.
    // boxes: bit s ticks the switch box of state s (alarm only by default).
    void Make(double hold = 0, int boxes = 4) {
        reporter = std::make_unique<OutputFS20T>(&owner);
        // The pause is real time, so 5 ms keeps the tests short.
        Fhz().SetTelegramPauseMs(5);
        panel().VrNumEdit_Hold->SetValue(hold);
        // For example, 6 ticks warning and alarm: state 0 then switches the socket off, states 1
        // and 2 switch it on.
        panel().CheckBox_OK->SetChecked(boxes & 1);
        panel().CheckBox_Warning->SetChecked(boxes & 2);
        panel().CheckBox_Alarm->SetChecked(boxes & 4);
        // Activate refuses before Init and before SetInUse, so this order is fixed.
        reporter->Init();
        reporter->SetInUse(true);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with a
        // half-prepared reporter.
        ASSERT_EQ(reporter->Activate(), 0);
        ASSERT_EQ(reporter->GlobalActivate(), 0);
        // The hold timer's first tick after the panel was built.
        Step(1000);
    }
    TForm_FS20& panel() { return *reporter->GetPanel(); }
    // Main-loop time in 100 ms steps.
    void Step(int ms) {
        // Small steps let each timer fire at its own time, whereas one large jump could merge
        // several ticks. The time is rounded up to whole steps: Step(250) would advance 300 ms.
        for (int t = 0; t < ms; t += 100) {
            clock->AdvanceMs(100);
            ProcessMessages();
        }
    }
    // Waits until the worker wrote count telegrams, then hands them back.
    void Written(size_t count) {
        // The count covers all telegrams since the start of the test, so a second one is awaited
        // with Written(2).
        ASSERT_TRUE(sim.WaitForTelegrams(count, 2000));
        // Arrival at the simulator comes before the worker has filed the result. Stepping on
        // before it is idle could miss the hand-back.
        ASSERT_TRUE(WaitUntil([&] { return Fhz().IsWorkerIdle(); }));
        Step(500);
    }
    std::vector<unsigned char> Commands() {
        std::vector<unsigned char> c;
        for (const auto& t : sim.Telegrams())
            c.push_back(t.payload[6]);
        return c;
    }

    RecordingForm owner;
    std::unique_ptr<OutputFS20T> reporter;
};

TEST_F(OutputFS20Test, HoldTimeDelaysTheOffTelegram) {
    Attach();
    Make(10);
    ASSERT_EQ(reporter->OutputState(2), 0);
    EXPECT_EQ(panel().PendingCommands(), (std::vector<unsigned char>{0x11}));
    Step(100);
    Written(1);
    EXPECT_EQ(sim.Socket(0x20, 0x4E, 0x10), 1);
    EXPECT_EQ(panel().GetLastConfirmed(), 1);

    Step(1400); // two seconds after the on telegram
    // The box for state 0 is not ticked, so this asks for off. It is only noted as wanted and does
    // not enter the pending list yet.
    ASSERT_EQ(reporter->OutputState(0), 0);
    EXPECT_TRUE(panel().IsOffPending());
    EXPECT_EQ(panel().PendingCount(), 0);
    // Adds up to 0.1+0.5+1.4+7.8 = 9.8 s since the on command. The next 200 ms complete the ten
    // seconds.
    Step(7800);
    EXPECT_EQ(panel().PendingCount(), 0) << "not before the hold time ran out";
    Step(200);
    EXPECT_EQ(panel().PendingCommands(), (std::vector<unsigned char>{0x00}));
    Step(100);
    Written(2);
    EXPECT_EQ(sim.Socket(0x20, 0x4E, 0x10), 0);
    EXPECT_EQ(panel().GetSentCount(), 2);
    EXPECT_EQ(panel().GetErrorCount(), 0);
}

TEST_F(OutputFS20Test, ZeroHoldTimeStillWaitsForOneTick) {
    Attach();
    Make(0);
    ASSERT_EQ(reporter->OutputState(2), 0);
    // Make ended on a tick of the hold timer, so the next tick is one second after the on command.
    // At 500 ms the off has to wait, and the second half brings it into the list.
    Step(500);
    ASSERT_EQ(reporter->OutputState(0), 0);
    EXPECT_TRUE(panel().IsOffPending()) << "within the first second after on";
    Step(500);
    EXPECT_EQ(panel().PendingCommands(), (std::vector<unsigned char>{0x00}));
    Step(2000);
    ASSERT_EQ(reporter->OutputState(2), 0);
    // A tick has passed since the on command, so nothing holds the off back.
    Step(1500);
    ASSERT_EQ(reporter->OutputState(0), 0);
    EXPECT_EQ(panel().PendingCommands(), (std::vector<unsigned char>{0x00})) << "queued at once";
}

TEST_F(OutputFS20Test, BurstIsSubmittedInOrderOnePerTick) {
    Attach();
    Make(0, 7);
    ASSERT_EQ(reporter->OutputState(2), 0);
    // The address is fixed when the command is queued. Reading the box at submission would send
    // all three telegrams to the last channel.
    panel().ComboBox_Channel->UserSelect(1);
    // Each call uses a different state because the reporter ignores a repeated one. With all boxes
    // ticked every state means on.
    ASSERT_EQ(reporter->OutputState(1), 0);
    panel().ComboBox_Channel->UserSelect(4);
    ASSERT_EQ(reporter->OutputState(0), 0);
    EXPECT_EQ(panel().PendingCount(), 3);
    Step(100);
    EXPECT_EQ(panel().PendingCount(), 2);
    // A submitted command counts as in flight until its result is handed back, even if the worker
    // has already written it.
    EXPECT_EQ(panel().InFlightCount(), 1);
    Step(200);
    EXPECT_EQ(panel().PendingCount(), 0);
    Written(3);
    const auto t = sim.Telegrams();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].payload[5], 0x10);
    EXPECT_EQ(t[1].payload[5], 0x11);
    EXPECT_EQ(t[2].payload[5], 0x14) << "channel 5";
    EXPECT_EQ(panel().InFlightCount(), 0);
    EXPECT_EQ(panel().GetSentCount(), 3);
}

TEST_F(OutputFS20Test, DeactivatingDropsPendingAndQueuesOneOff) {
    Attach();
    Make(0, 6);
    ASSERT_EQ(reporter->OutputState(2), 0);
    ASSERT_EQ(reporter->OutputState(1), 0);
    EXPECT_EQ(panel().PendingCount(), 2);
    ASSERT_EQ(reporter->Deactivate(), 0);
    // The two on commands are dropped, so a reporter that is switched off cannot turn the socket
    // on afterwards.
    EXPECT_EQ(panel().PendingCommands(), (std::vector<unsigned char>{0x00}));
    EXPECT_EQ(panel().OutputState(2), -105);
    Step(100);
    Written(1);
    EXPECT_EQ(Commands(), (std::vector<unsigned char>{0x00}));
}

TEST_F(OutputFS20Test, ClosedTransmitterKeepsOnlyTheWantedCommandUntilItIsBack) {
    Make(0, 6); // no transmitter yet: the panel's open failed
    EXPECT_FALSE(reporter->CheckValidity());
    ASSERT_EQ(reporter->OutputState(2), 0);
    ASSERT_EQ(reporter->OutputState(1), 0);
    EXPECT_EQ(panel().PendingCount(), 2);
    Step(100);
    // A tick that finds the transmitter closed reduces the list to the command wanted last, so old
    // switching does not pile up and replay later.
    EXPECT_EQ(panel().PendingCommands(), (std::vector<unsigned char>{0x11}));
    Step(2000);
    EXPECT_EQ(panel().PendingCount(), 1) << "the send clock keeps trying";

    // Cleared so that the first message seen below is the one sent on reconnection.
    owner.received.clear();
    Attach();
    // Open accepts one attempt per second, and the last failed one may have been just now. One
    // second plus one send tick covers the worst case.
    Step(1100);
    EXPECT_TRUE(Fhz().IsOpen());
    ASSERT_FALSE(owner.received.empty());
    EXPECT_EQ(owner.received[0].first, 18u);
    EXPECT_EQ(owner.received[0].second, 0x30000);
    EXPECT_TRUE(reporter->CheckValidity());
    Written(1);
    EXPECT_EQ(Commands(), (std::vector<unsigned char>{0x11}));
    EXPECT_EQ(panel().PendingCount(), 0);
}

TEST_F(OutputFS20Test, UnsentWantedCommandIsQueuedAgain) {
    Attach();
    Make(0);
    ASSERT_EQ(reporter->OutputState(2), 0);
    Step(100);
    Written(1);
    // Moves past the hold timer's tick, so that the off below is queued at once.
    Step(1000);
    // Keeps the off telegram waiting in the transmitter's queue, and the drain time of 0 makes
    // Close return it unsent.
    Fhz().SetTelegramPauseMs(5000);
    Fhz().SetCloseDrainMs(0);
    ASSERT_EQ(reporter->OutputState(0), 0);
    Step(100);
    ASSERT_EQ(panel().InFlightCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return Fhz().TaskQueueSize() == 1; }));
    Fhz().Close(); // the off telegram comes back with -103
    // The panel counts a telegram that was never tried as an error too.
    EXPECT_EQ(panel().GetErrorCount(), 1);
    // Off is still what the reporter wants, so the returned command goes back into the list.
    EXPECT_EQ(panel().PendingCommands(), (std::vector<unsigned char>{0x00}));

    Fhz().SetTelegramPauseMs(5);
    Step(1100); // the send clock reopens the transmitter
    Written(2);
    EXPECT_EQ(Commands(), (std::vector<unsigned char>{0x11, 0x00}));
    EXPECT_EQ(sim.Socket(0x20, 0x4E, 0x10), 0);
}

TEST_F(OutputFS20Test, DestroyedReporterSwitchesItsSocketOff) {
    Attach();
    Make(0);
    ASSERT_EQ(reporter->OutputState(2), 0);
    Step(100);
    Written(1);
    ASSERT_EQ(sim.Socket(0x20, 0x4E, 0x10), 1);
    // The off telegram must outlive the reporter and its panel, so its task has no owner to report
    // to.
    reporter.reset();
    ASSERT_TRUE(sim.WaitForTelegrams(2, 2000));
    EXPECT_EQ(sim.Socket(0x20, 0x4E, 0x10), 0);
    Step(500); // the ownerless task frees itself when handed back
}

TEST_F(OutputFS20Test, StatusBarShowsStateCountsAndFault) {
    Attach();
    Make(0);
    auto text = [&](int i) { return panel().StatusBar_State->Panels()->Items(i)->Text(); };
    // Being active is not enough: a reporter counts as invalid until CheckValidity has found the
    // transmitter open.
    EXPECT_FALSE(reporter->IsValid());
    EXPECT_EQ(text(1), "Störung!");
    EXPECT_TRUE(reporter->CheckValidity());
    EXPECT_EQ(text(0), "An");
    EXPECT_EQ(text(1), "Zuletzt gesendet: --");
    ASSERT_EQ(reporter->OutputState(2), 0);
    Step(100);
    Written(1);
    EXPECT_EQ(text(1), "Zuletzt gesendet: An");
    EXPECT_EQ(text(2), "Gesendet: 1");
    EXPECT_EQ(text(3), "Fehler: 0");
    EXPECT_TRUE(panel().Button_CounterReset->Enabled());
    // Resets the counter, and with nothing left to reset the button locks itself.
    panel().Button_CounterReset->Click();
    EXPECT_EQ(text(2), "Gesendet: 0");
    EXPECT_FALSE(panel().Button_CounterReset->Enabled());
    EXPECT_EQ(panel().StatusLook(0).brush, clLime);
    ASSERT_EQ(reporter->Deactivate(), 0);
    EXPECT_EQ(text(0), "Aus");
    EXPECT_EQ(panel().StatusLook(2).colour, clGrayText);
}

TEST_F(OutputFS20Test, SettingsLinesAndChannelRule) {
    Attach();
    reporter = std::make_unique<OutputFS20T>(&owner);
    reporter->Init();
    TStringList lines;
    reporter->GetConfiguration(&lines);
    std::vector<UnicodeString> names;
    for (int i = 0; i < lines.Count(); ++i)
        names.push_back(lines.Names(i));
    EXPECT_EQ(names, (std::vector<UnicodeString>{"Type", "Active", "Top", "Left", "Visible",
                                                 "Expanded", "SwitchAtState_0", "SwitchAtState_1",
                                                 "SwitchAtState_2", "HoldTime", "Channel"}));
    EXPECT_EQ(lines.Values("Type"), "3");
    EXPECT_EQ(lines.Values("SwitchAtState_2"), "1");
    // The line counts channels from 1, the address from 0x10, so channel 3 means 0x12 and channel
    // 8 means 0x17.
    EXPECT_EQ(lines.Values("Channel"), "1");

    struct Case {
        const char* channel;
        unsigned version;
        unsigned char address;
    } cases[] = {{"3", 1, 0x12}, {"9", 1, 0x12}, {"", 1, 0x12}, {"8", 2, 0x12}, {"8", 1, 0x17}};
    // The cases share one panel and build on each other. The first sets 0x12, the following three
    // are refused and must leave it, and the last shows that 8 is accepted with version 1 though
    // not with version 2.
    for (const Case& c : cases) {
        TStringList in;
        in.Add(UnicodeString("Channel=") + c.channel);
        in.Add("Left=77");
        in.Add("SwitchAtState_0=1");
        ConfigIOT config(&in);
        panel().SetConfiguration(config, c.version);
        EXPECT_EQ(panel().GetAddress(), c.address) << c.channel << " v" << c.version;
    }
    EXPECT_EQ(panel().Left(), 77);
    EXPECT_TRUE(panel().CheckBox_OK->Checked());
    // It was ticked by default, but the lines read have no SwitchAtState_2, and a missing line
    // unticks the box.
    EXPECT_FALSE(panel().CheckBox_Alarm->Checked());

    // The hold edit returns to its value when left out of range.
    panel().Show();
    panel().VrNumEdit_Hold->SetValue(12);
    // Entering the field remembers the value that leaving it restores: 5000 and -3 both fall back
    // to 12, while 3600 is still within range.
    panel().VrNumEdit_Hold->UserEnter();
    panel().VrNumEdit_Hold->UserTypes("5000");
    panel().VrNumEdit_Hold->UserExit();
    EXPECT_EQ(panel().VrNumEdit_Hold->Value(), 12);
    panel().VrNumEdit_Hold->UserEnter();
    panel().VrNumEdit_Hold->UserTypes("-3");
    panel().VrNumEdit_Hold->UserExit();
    EXPECT_EQ(panel().VrNumEdit_Hold->Value(), 12);
    panel().VrNumEdit_Hold->UserEnter();
    panel().VrNumEdit_Hold->UserTypes("3600");
    panel().VrNumEdit_Hold->UserExit();
    EXPECT_EQ(panel().VrNumEdit_Hold->Value(), 3600);
}

} // namespace
