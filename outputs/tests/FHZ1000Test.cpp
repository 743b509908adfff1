// The radio transmitter against its simulator on a pty: finding the adapter
// by its USB product text, the open rate check, telegram bytes, one telegram
// per pause, the first failed write closing the connection, and the setup
// dialog's connect and teach.
#include "FHZ1000.h"

#include "Classes.h"
#include "Clock.h"
#include "D2xx.h"
#include "DateUtils.h"
#include "ExtCtrls.h"
#include "FHZSimulator.h"
#include "FormFHZ1000PC.h"
#include "ListCtrls.h"
#include "OutputExports.h"
#include "OutputTestSupport.h"
#include "PtyPair.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Runs the transmitter's worker on two time scales. The pause between telegrams passes in real
// time, while the open rate limit and the handing back of results follow the test clock. A task
// enters through ProcessTask, the worker writes it to the pty, and it waits in the result queue
// until a Tick lets the main loop call its HandBack. So the tests first wait for the simulator or
// the queue, then tick, then look at the results, the counters and the log.
struct Returned {
    std::vector<int> results;
};

// Deletes itself when handed back, so a task that is going to be queued must come from new. A
// stack object will do just where nothing hands it back: for reading its payload, or for a call
// that is refused.
class RecordedTask : public FHZComTaskT {
public:
    explicit RecordedTask(Returned* r) : R(r) {}
    void HandBack() override {
        R->results.push_back(GetResult());
        delete this;
    }
    // Not owned. The Returned must outlive the task, because a late HandBack still writes to it.
    Returned* R;
};

// Ownership passes to the transmitter once ProcessTask returns 0. The pair 0x20, 0x4E has to match
// the one the tests give to sim.Socket, or the lookup would ask for a different socket.
RecordedTask* SwitchTask(Returned* r, unsigned char address, unsigned char command) {
    auto* t = new RecordedTask(r);
    t->SetSwitchPayload(0x20, 0x4E, address, command);
    return t;
}

bool LogHas(const TStringList& log, const UnicodeString& text) {
    for (int i = 0; i < log.Count(); ++i) {
        // Pos counts from 1 and gives 0 when the text is absent. Searching within the line ignores
        // the time in front of the message.
        if (log[i].Pos(text) > 0)
            return true;
    }
    return false;
}

class FHZ1000Test : public RadioFixture {
protected:
    // Half a second is enough for the result timer to fire once. The worker must have filled the
    // result queue beforehand, since advancing the test clock does not speed it up.
    void Tick() {
        clock->AdvanceMs(500);
        ProcessMessages();
    }

    Returned returned;
};

// The fourth byte is the sum of the payload: 0x02+0x01+0x01+0x20+0x4E+0x10+0x11 = 0x93. Command
// 0x00 leaves out the last 0x11 and gives 0x82. The second byte is the payload length plus two,
// here 7+2 = 9.
TEST(FHZTelegramTest, BytesOfSwitchingTelegrams) {
    struct Case {
        unsigned char address, command;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {0x10, 0x11, {0x81, 0x09, 0x04, 0x93, 0x02, 0x01, 0x01, 0x20, 0x4E, 0x10, 0x11}},
        {0x10, 0x00, {0x81, 0x09, 0x04, 0x82, 0x02, 0x01, 0x01, 0x20, 0x4E, 0x10, 0x00}},
        {0x17, 0x11, {0x81, 0x09, 0x04, 0x9A, 0x02, 0x01, 0x01, 0x20, 0x4E, 0x17, 0x11}},
    };
    for (const Case& c : cases) {
        Returned r;
        RecordedTask t(&r);
        t.SetSwitchPayload(0x20, 0x4E, c.address, c.command);
        EXPECT_EQ(FHZ1000T::BuildTelegram(t.Payload, t.PayloadLength), c.bytes);
    }
    // The checksum wraps modulo 256; lengths outside 1..16 build nothing.
    const unsigned char big[16] = {0xFF, 0xFF, 0x03};
    // 0xFF+0xFF+0x03 = 0x201, of which the low byte 0x01 stays.
    EXPECT_EQ(FHZ1000T::BuildTelegram(big, 3)[3], 0x01);
    EXPECT_EQ(FHZ1000T::BuildTelegram(big, 16)[1], 18);
    EXPECT_TRUE(FHZ1000T::BuildTelegram(big, 0).empty());
    EXPECT_TRUE(FHZ1000T::BuildTelegram(big, 17).empty());
}

TEST_F(FHZ1000Test, OpenFindsEitherModelAndChecksTheRate) {
    FHZ1000T fhz;
    // No adapter is attached yet. This failed attempt still starts the one-second limit that the
    // next calls run into.
    EXPECT_EQ(fhz.Open(), -106);
    EXPECT_FALSE(fhz.IsOpen());
    EXPECT_TRUE(LogHas(fhz.GetLog(), "Keine Funkzentrale gefunden."));

    Attach("ELV FHZ 1300 PC");
    clock->AdvanceMs(999);
    EXPECT_EQ(fhz.Open(), -105) << "within a second of the last attempt";
    // The refused call at 999 ms must not restart the limit, otherwise one more millisecond would
    // not be enough.
    clock->AdvanceMs(1);
    ASSERT_EQ(fhz.Open(), 0) << "the second model's product text";
    EXPECT_TRUE(fhz.IsOpen());
    // The newest log line stands at index 0.
    EXPECT_TRUE(fhz.GetLog()[0].Pos("Funkzentrale bereit.") > 0);
    // A full second rules out the rate limit, which returns the same -105, so the refusal below
    // comes from the open connection.
    clock->AdvanceMs(1000);
    EXPECT_EQ(fhz.Open(), -105) << "already open, no reopen";
    clock->AdvanceMs(1000);
    EXPECT_EQ(fhz.Open(true), 0);
    EXPECT_TRUE(fhz.IsOpen());
    EXPECT_EQ(fhz.Close(), 0);
    EXPECT_FALSE(fhz.IsOpen());
    EXPECT_TRUE(fhz.GetLog()[0].Pos("Beende Verbindung zur Funkzentrale.") > 0);
}

TEST_F(FHZ1000Test, ProcessTaskRefusesWhileClosed) {
    FHZ1000T fhz;
    EXPECT_EQ(fhz.ProcessTask(nullptr), -100);
    RecordedTask task(&returned);
    EXPECT_EQ(fhz.ProcessTask(&task), -105);
    // A refused task stays untouched and with its caller. Handing it back here would delete a
    // stack object.
    EXPECT_EQ(task.GetState(), 0);
    EXPECT_EQ(fhz.TaskQueueSize(), 0);
}

TEST_F(FHZ1000Test, TelegramsLeaveOnePerPauseAndComeBackSent) {
    Attach();
    FHZ1000T fhz;
    // The pause is 80 ms and the gaps are checked against 50 ms, which leaves 30 ms for late or
    // early arrival times.
    fhz.SetTelegramPauseMs(80);
    ASSERT_EQ(fhz.Open(), 0);
    for (unsigned char a : {0x10, 0x14, 0x17})
        ASSERT_EQ(fhz.ProcessTask(SwitchTask(&returned, a, 0x11)), 0);
    ASSERT_TRUE(sim.WaitForTelegrams(3, 10000));
    const auto telegrams = sim.Telegrams();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(telegrams[i].checksumOk);
    EXPECT_EQ(telegrams[1].payload[5], 0x14);
    // Received times jitter a little; without the pause they would be ~0 apart.
    EXPECT_GE(telegrams[1].at - telegrams[0].at, std::chrono::milliseconds(50));
    EXPECT_GE(telegrams[2].at - telegrams[1].at, std::chrono::milliseconds(50));
    EXPECT_EQ(sim.Socket(0x20, 0x4E, 0x17), 1);

    // A telegram can reach the simulator before the worker has filed its result, so the arrival
    // alone does not allow the tick.
    ASSERT_TRUE(WaitUntil([&] { return fhz.ResultQueueSize() == 3; }));
    Tick();
    EXPECT_EQ(returned.results, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(fhz.GetSentCount(), 3);
    EXPECT_EQ(fhz.GetLog()[0], TimeToStr(Now()) + " 3 Meldung abgesetzt.");
    // With the queue emptied the timer switches itself off.
    EXPECT_FALSE(fhz.IsResultTimerEnabled());
}

TEST_F(FHZ1000Test, FirstFailedWriteClosesAndHandsBackTheRest) {
    Attach();
    FHZ1000T fhz;
    fhz.SetTelegramPauseMs(300);
    // Has to be set before the first task is queued. The 300 ms pause then leaves time for the
    // hang-up to take effect before the second write.
    sim.HangUpAfter(1, [this] { pty.CloseMaster(); });
    ASSERT_EQ(fhz.Open(), 0);
    for (unsigned char a : {0x10, 0x11, 0x12})
        ASSERT_EQ(fhz.ProcessTask(SwitchTask(&returned, a, 0x11)), 0);
    // The first telegram arrives, the line hangs up, the second write fails
    // while the third waits for its pause.
    ASSERT_TRUE(WaitUntil([&] { return fhz.ResultQueueSize() == 2; }));
    Tick();
    // 0 is the telegram that arrived, -102 the failed write, and -103 the task that was never
    // tried. The third was not in the result queue before the tick: closing hands it back, after
    // the two results already waiting.
    EXPECT_EQ(returned.results, (std::vector<int>{0, -102, -103}));
    EXPECT_FALSE(fhz.IsOpen());
    EXPECT_FALSE(fhz.IsWorkerRunning());
    // Two tasks came back with an error code, but the counter rises by one.
    EXPECT_EQ(fhz.GetFailedCount(), 1);
    EXPECT_TRUE(LogHas(fhz.GetLog(), "1 Meldung fehlerhaft abgesetzt."));
    // The closing line is the newest, so the failure was logged before the connection was closed.
    EXPECT_TRUE(fhz.GetLog()[0].Pos("Beende Verbindung zur Funkzentrale.") > 0);
    EXPECT_EQ(sim.Telegrams().size(), 1u);
}

TEST_F(FHZ1000Test, CloseSendsWhatIsQueuedThenReturnsUnsent) {
    Attach();
    FHZ1000T fhz;
    // The second telegram would be due after five seconds, far beyond the 100 ms that Close may
    // wait for the queue. The 600 ms limit below tells a bounded wait from one that sits out the
    // pause.
    fhz.SetTelegramPauseMs(5000);
    fhz.SetCloseDrainMs(100);
    ASSERT_EQ(fhz.Open(), 0);
    for (unsigned char a : {0x10, 0x11})
        ASSERT_EQ(fhz.ProcessTask(SwitchTask(&returned, a, 0x11)), 0);
    ASSERT_TRUE(sim.WaitForTelegrams(1, 1000));
    const auto start = std::chrono::steady_clock::now();
    fhz.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
    // No tick is needed: Close hands back both the finished and the unsent task before it returns.
    EXPECT_EQ(returned.results, (std::vector<int>{0, -103}));
    EXPECT_EQ(sim.Telegrams().size(), 1u) << "the pause is not cut short by sending";
}

TEST_F(FHZ1000Test, DialogConnectsAndTeachesTheChosenChannel) {
    Attach();
    RecordingForm owner;
    // Created with new because the dialog is freed by the main loop after Close. The pointer must
    // not be used after that.
    auto* dlg = new TForm_FHZ1000PC(&owner, false);
    dlg->Show();
    EXPECT_FALSE(dlg->GroupBox_Teach->Visible());
    EXPECT_TRUE(dlg->Image_Disconnected->Visible());
    // The button is wide while it is the only thing offered, and shrinks to 33 once the teach
    // group appears.
    EXPECT_EQ(dlg->Button_Connect->Width(), 313);

    dlg->Button_Connect->Click();
    FHZ1000T* fhz = &Fhz();
    ASSERT_TRUE(fhz->IsOpen());
    fhz->SetTelegramPauseMs(10);
    EXPECT_TRUE(dlg->Image_Connected->Visible());
    EXPECT_TRUE(dlg->GroupBox_Teach->Visible());
    EXPECT_EQ(dlg->Button_Connect->Width(), 33);
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0].first, 18u);
    EXPECT_EQ(owner.received[0].second, 0x30000);
    EXPECT_GT(dlg->Memo_Log->Lines.Count(), 0) << "the memo shows the transmitter's log";

    // The index counts from 0 and is added to 0x10, so entry 4 switches address 0x14.
    dlg->ComboBox_Channel->UserSelect(4);
    dlg->Button_Teach->Click();
    // Locked until the task is handed back, so a second click cannot replace the pending one.
    EXPECT_FALSE(dlg->Button_Teach->Enabled());
    EXPECT_TRUE(dlg->HasPendingTask());
    ASSERT_TRUE(sim.WaitForTelegrams(1, 1000));
    EXPECT_EQ(sim.Telegrams()[0].payload[5], 0x14);
    EXPECT_EQ(sim.Telegrams()[0].payload[6], 0x11);
    ASSERT_TRUE(WaitUntil([&] { return fhz->ResultQueueSize() == 1; }));
    Tick();
    EXPECT_TRUE(dlg->Button_Teach->Enabled());
    EXPECT_FALSE(dlg->HasPendingTask());

    dlg->Close();
    ProcessMessages();
    ASSERT_EQ(owner.received.size(), 2u);
    EXPECT_EQ(owner.received[1].first, 2u);
}

TEST_F(FHZ1000Test, DialogClosedWithATeachTaskQueuedLeavesItToTheTransmitter) {
    Attach();
    RecordingForm owner;
    FHZ1000T* fhz = &Fhz();
    ASSERT_EQ(fhz->Open(), 0);
    fhz->SetTelegramPauseMs(2000);
    // With no drain time Close gives up on the queue at once instead of waiting out the two
    // seconds.
    fhz->SetCloseDrainMs(0);
    // Keep the worker busy in its pause so the teach task stays queued.
    ASSERT_EQ(fhz->ProcessTask(SwitchTask(&returned, 0x10, 0x11)), 0);
    ASSERT_TRUE(sim.WaitForTelegrams(1, 1000));

    auto* dlg = new TForm_FHZ1000PC(&owner, false);
    dlg->Show();
    dlg->Button_Teach->Click();
    // Keeps the task reachable after the dialog is gone. It stays valid until the transmitter
    // closes and destroys it, so its flag is read before that.
    ComTaskT* teach = dlg->GetPendingTask();
    ASSERT_NE(teach, nullptr);
    // Queued, or taken by the worker that waits out the pause after the
    // first telegram.
    EXPECT_TRUE(teach->GetState() == 1 || teach->GetState() == 2);
    dlg->Close();
    ProcessMessages(); // the dialog is freed
    EXPECT_TRUE(teach->IsCancelled());
    // Opening the dialog on a connected transmitter sends nothing to the owner, so the closing
    // message is the first.
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0].first, 2u);
    // The transmitter destroys it unsent (the sanitizer sees a leak or a
    // double free).
    fhz->Close();
    EXPECT_EQ(returned.results.size(), 1u);
    EXPECT_EQ(sim.Telegrams().size(), 1u);
}

TEST_F(FHZ1000Test, DialogHidesTeachingWhileReportersRunAndShowsARefusal) {
    Attach();
    RecordingForm owner;
    FHZ1000T* fhz = &Fhz();
    ASSERT_EQ(fhz->Open(), 0);
    {
        // The second argument says that reporters are running, which hides teaching even though
        // the transmitter is connected.
        auto* running = new TForm_FHZ1000PC(&owner, true);
        running->Show();
        EXPECT_TRUE(running->Image_Connected->Visible());
        EXPECT_FALSE(running->GroupBox_Teach->Visible());
        running->SetTeachAllowed(true); // the reporters were stopped
        EXPECT_TRUE(running->GroupBox_Teach->Visible());
        running->SetTeachAllowed(false);
        EXPECT_FALSE(running->GroupBox_Teach->Visible());
        running->Close();
        ProcessMessages();
    }
    auto* dlg = new TForm_FHZ1000PC(&owner, false);
    dlg->Show();
    // Closed behind the dialog's back: the teach button can still be clicked, and the refusal
    // comes from the transmitter.
    fhz->Close();
    // Counted after Close, so that just the line added by the click makes the difference.
    const int lines = dlg->Memo_Log->Lines.Count();
    dlg->Button_Teach->Click();
    EXPECT_FALSE(dlg->HasPendingTask()) << "a refused teach task is freed";
    EXPECT_TRUE(dlg->Button_Teach->Enabled());
    EXPECT_EQ(dlg->Memo_Log->Lines.Count(), lines + 1);
    EXPECT_TRUE(dlg->Memo_Log->Lines[0].Pos("Anlernen nicht möglich") > 0);
    dlg->Close();
    ProcessMessages();
}

} // namespace
