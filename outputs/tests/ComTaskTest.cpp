// The worker pattern every device driver shares: no task is lost while the
// worker goes idle, results come back in finishing order on this thread,
// closing drains, then ends the worker quickly and hands back the rest, and
// cancelled tasks are destroyed rather than handed back.
#include "ComTask.h"

#include "Classes.h"
#include "Clock.h"
#include "DateUtils.h"
#include "OutputTestSupport.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

long MsSince(SteadyClock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count());
}

// Counts each TestTask destructor run, for heap and stack tasks alike. SetUp sets it back to 0, so
// a test compares it with the number of tasks it made itself.
std::atomic<int> g_destroyed{0};

// The three vectors grow together in TestTask::HandBack, so entry i of each belongs to the same
// task. Tasks delete themselves there, which makes this the one place to look at them afterwards.
struct Record {
    std::vector<int> handedBack; // ids, in order
    std::vector<int> results;
    std::vector<int> states;
};

class TestTask : public ComTaskT {
public:
    TestTask(int id, Record* record) : Id(id), Rec(record) {}
    ~TestTask() override { ++g_destroyed; }
    // Copies the id, result and state out first, because the last statement frees the task. A task
    // that may reach this point must come from new; the tests put one on the stack just where
    // QueueTask is expected to refuse it.
    void HandBack() override {
        Rec->handedBack.push_back(Id);
        Rec->results.push_back(GetResult());
        Rec->states.push_back(GetState());
        delete this;
    }
    int Id;
    Record* Rec;
};

// Transfers instantly, or holds each task until released (or told to stop).
class TestDevice : public ComDeviceT {
public:
    // The worker thread runs the Transfer override and uses gate and gateMutex. It has to end
    // while this class's part of the object still exists; in the base destructor the override and
    // these members would already be gone.
    ~TestDevice() override { CloseWorker(0); }

    int Transfer(ComTaskT& task) override {
        // Counted before the hold, so a test that sees the count rise knows the worker is inside
        // Transfer and has taken the task off the queue's front.
        ++transfers;
        if (hold.load()) {
            std::unique_lock lock(gateMutex);
            while (!released.load()) {
                if (StopRequested())
                    return -103;
                // A stop request does not signal this condition variable, so the wait is cut into
                // 20 ms slices and StopRequested is read again after each. The slices also cover a
                // Release whose notify falls between the check of released and the wait.
                gate.wait_for(lock, std::chrono::milliseconds(20));
            }
        }
        // The cast relies on the tests queuing nothing but TestTask objects. Ids start at 0, so
        // the initial failId of -1 makes no task fail.
        return static_cast<TestTask&>(task).Id == failId ? -102 : 0;
    }
    // Returning true ends the current round of hand-backs; results behind the failed one stay
    // queued for the next tick.
    bool AfterHandBack(int result) override { return stopTickOnFailure && result == -102; }

    // released stays true for the rest of the device's life, so later tasks pass straight through
    // even while hold is still set.
    void Release() {
        released = true;
        gate.notify_all();
    }
    // Holds the task lock from another thread for ms milliseconds.
    std::thread HoldTaskLock(int ms, std::atomic<bool>& holding) {
        // The thread works on this device and on the caller's flag by reference, so the caller has
        // to join it before either goes away. The flag is set inside the callback, which means
        // that whoever sees it true knows the lock is taken.
        return std::thread([this, ms, &holding] {
            WithTaskQueue([&](std::deque<ComTaskT*>&) {
                holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            });
        });
    }

    std::atomic<int> transfers{0};
    std::atomic<bool> hold{false};
    std::atomic<bool> released{false};
    int failId = -1;
    bool stopTickOnFailure = false;
    std::mutex gateMutex;
    std::condition_variable gate;
};

class ComTaskTest : public ::testing::Test {
protected:
    void SetUp() override { g_destroyed = 0; }
    // One result timer tick on the main loop.
    void Tick() {
        // The timer interval is 500 ms. Moving the manual clock only makes the timer due; its
        // handler runs on this thread inside ProcessMessages.
        clock->AdvanceMs(500);
        ProcessMessages();
    }
    ScopedManualClock clock;
    Record rec;
};

TEST_F(ComTaskTest, TaskQueuedWhileWorkerGoesIdleIsNeverLost) {
    TestDevice dev;
    dev.StartWorker();
    // Each task is queued the moment the worker has finished the previous
    // one, i.e. right while it goes back to waiting.
    for (int i = 0; i < 300; ++i) {
        // The second argument is how many milliseconds QueueTask may wait for the task lock. A
        // wake-up missed by the worker would leave the task queued, and the wait for idle on the
        // next line would run out.
        ASSERT_EQ(dev.QueueTask(new TestTask(i, &rec), 50), 0);
        ASSERT_TRUE(WaitUntil([&] { return dev.IsWorkerIdle(); })) << "task " << i << " lost";
    }
    EXPECT_EQ(dev.transfers.load(), 300);
    // The manual clock has not moved in the loop, so no timer tick has emptied the result queue;
    // this one call hands back all 300.
    dev.ProcessResults();
    ASSERT_EQ(rec.handedBack.size(), 300u);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(rec.handedBack[static_cast<size_t>(i)], i);
}

TEST_F(ComTaskTest, ResultTimerHandsBackInFinishingOrderAndStopsWhenIdle) {
    TestDevice dev;
    EXPECT_FALSE(dev.IsResultTimerEnabled());
    dev.StartWorker();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(dev.QueueTask(new TestTask(i, &rec), 50), 0);
    EXPECT_TRUE(dev.IsResultTimerEnabled());
    // Waiting for three queued results proves that the worker has finished, so the empty record
    // checked next is due to the timer not having fired and not to slow transfers.
    ASSERT_TRUE(WaitUntil([&] { return dev.ResultQueueSize() == 3; }));
    EXPECT_TRUE(rec.handedBack.empty()) << "nothing is handed back off the main loop";

    // Pins the interval from both sides: at 499 ms nothing may come back, and one more millisecond
    // delivers all three results in a single tick.
    clock->AdvanceMs(499);
    ProcessMessages();
    EXPECT_TRUE(rec.handedBack.empty());
    clock->AdvanceMs(1);
    ProcessMessages();
    EXPECT_EQ(rec.handedBack, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rec.results, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rec.states, (std::vector<int>{4, 4, 4}));
    EXPECT_FALSE(dev.IsResultTimerEnabled()) << "worker idle and no results left";

    // A task still in transfer keeps the timer running.
    dev.hold = true;
    ASSERT_EQ(dev.QueueTask(new TestTask(7, &rec), 50), 0);
    // The fourth transfer has been counted and is now held. The result queue is empty at this
    // point, so the busy worker alone must keep the timer enabled through the tick.
    ASSERT_TRUE(WaitUntil([&] { return dev.transfers.load() == 4; }));
    Tick();
    EXPECT_TRUE(dev.IsResultTimerEnabled());
    dev.Release();
    ASSERT_TRUE(WaitUntil([&] { return dev.ResultQueueSize() == 1; }));
    Tick();
    EXPECT_EQ(rec.handedBack.back(), 7);
    EXPECT_FALSE(dev.IsResultTimerEnabled());
}

TEST_F(ComTaskTest, QueueTaskRefusals) {
    TestDevice dev;
    EXPECT_EQ(dev.QueueTask(nullptr, 50), -100);
    // This task lives on the stack, so handing it back would delete memory that did not come from
    // new. The test depends on both refusals leaving it with the caller in state 0.
    TestTask task(1, &rec);
    EXPECT_EQ(dev.QueueTask(&task, 50), -105) << "no worker: the device is closed";
    EXPECT_EQ(task.GetState(), 0);

    dev.StartWorker();
    std::atomic<bool> holding{false};
    // The lock is held for 120 ms, longer than the 50 ms QueueTask may wait, so the call has to
    // give up with -102 while the holder still has it. The lower bound of 40 ms leaves some room
    // for timer inaccuracy.
    std::thread holder = dev.HoldTaskLock(120, holding);
    ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
    const auto start = SteadyClock::now();
    EXPECT_EQ(dev.QueueTask(&task, 50), -102);
    EXPECT_GE(MsSince(start), 40);
    EXPECT_EQ(task.GetState(), 0) << "the caller keeps a refused task";
    holder.join();
}

TEST_F(ComTaskTest, CloseEndsQuicklyAndHandsBackTheRestWithUnsent) {
    TestDevice dev;
    dev.hold = true;
    dev.StartWorker();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(dev.QueueTask(new TestTask(i, &rec), 50), 0);
    auto* cancelled = new TestTask(3, &rec);
    ASSERT_EQ(dev.QueueTask(cancelled, 50), 0);
    ComTaskT::Release(cancelled); // its owner went away
    EXPECT_TRUE(cancelled->IsCancelled());
    // Task 0 is now held in Transfer with the others behind it, so closing meets one running and
    // several waiting tasks.
    ASSERT_TRUE(WaitUntil([&] { return dev.transfers.load() == 1; }));

    const auto start = SteadyClock::now();
    // Nothing releases the hold, so the 100 ms drain time passes without progress. The stop
    // request then makes the held transfer return -103 within one 20 ms slice, well inside the 500
    // ms allowed on top.
    EXPECT_EQ(dev.CloseWorker(100), 0);
    EXPECT_LT(MsSince(start), 100 + 500);
    EXPECT_FALSE(dev.IsWorkerRunning());
    EXPECT_FALSE(dev.IsResultTimerEnabled());
    EXPECT_EQ(rec.handedBack, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rec.results, (std::vector<int>{-103, -103, -103}));
    EXPECT_EQ(rec.states, (std::vector<int>{4, 4, 4}));
    // Three tasks delete themselves in HandBack and the cancelled one is freed without it, which
    // makes four.
    EXPECT_EQ(g_destroyed.load(), 4) << "the cancelled task is destroyed, not handed back";
    EXPECT_EQ(dev.TaskQueueSize(), 0);
    TestTask late(9, &rec);
    EXPECT_EQ(dev.QueueTask(&late, 50), -105);
}

TEST_F(ComTaskTest, CloseLetsQueuedTasksGoFirstAndKeepsTheirResults) {
    TestDevice dev;
    dev.failId = 1;
    dev.StartWorker();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(dev.QueueTask(new TestTask(i, &rec), 50), 0);
    // The 2000 ms are an upper limit for draining. Task 1 fails with -102, yet task 2 is still
    // transferred, and CloseWorker hands the results back itself without a timer tick.
    EXPECT_EQ(dev.CloseWorker(2000), 0);
    EXPECT_EQ(dev.transfers.load(), 3);
    EXPECT_EQ(rec.handedBack, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rec.results, (std::vector<int>{0, -102, 0}));
}

TEST_F(ComTaskTest, CancelledTaskIsNotTransferredAndDestroyedByTheTimer) {
    TestDevice dev;
    dev.hold = true;
    dev.StartWorker();
    ASSERT_EQ(dev.QueueTask(new TestTask(0, &rec), 50), 0);
    auto* doomed = new TestTask(1, &rec);
    ASSERT_EQ(dev.QueueTask(doomed, 50), 0);
    // Task 0 must be held before the next one is cancelled; otherwise the worker could already
    // have transferred it.
    ASSERT_TRUE(WaitUntil([&] { return dev.transfers.load() == 1; }));
    doomed->Cancel();
    dev.Release();
    // The cancelled task passes through the result queue as well, so two entries are expected
    // although only one transfer took place.
    ASSERT_TRUE(WaitUntil([&] { return dev.ResultQueueSize() == 2; }));
    EXPECT_EQ(dev.transfers.load(), 1) << "a cancelled task is never transferred";
    Tick();
    EXPECT_EQ(rec.handedBack, (std::vector<int>{0}));
    EXPECT_EQ(g_destroyed.load(), 2);
}

TEST_F(ComTaskTest, ReleaseFollowsTheOwnersRule) {
    struct Case {
        int state;
        bool deleted;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}};
    for (const Case& c : cases) {
        g_destroyed = 0;
        auto* t = new TestTask(0, &rec);
        t->State = c.state;
        ComTaskT::Release(t);
        EXPECT_EQ(g_destroyed.load(), c.deleted ? 1 : 0) << "state " << c.state;
        if (!c.deleted) {
            EXPECT_TRUE(t->IsCancelled());
            delete t;
        }
    }
    ComTaskT::Release(nullptr);
}

TEST_F(ComTaskTest, AfterHandBackCanEndTheTick) {
    TestDevice dev;
    dev.failId = 0;
    dev.stopTickOnFailure = true;
    dev.StartWorker();
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(dev.QueueTask(new TestTask(i, &rec), 50), 0);
    // Both results must be waiting before the tick. Then the one left over afterwards shows that
    // AfterHandBack stopped the round, and not that task 1 was late.
    ASSERT_TRUE(WaitUntil([&] { return dev.ResultQueueSize() == 2; }));
    Tick();
    EXPECT_EQ(rec.handedBack, (std::vector<int>{0}));
    EXPECT_EQ(dev.ResultQueueSize(), 1);
    dev.stopTickOnFailure = false;
    Tick();
    EXPECT_EQ(rec.handedBack, (std::vector<int>{0, 1}));
}

TEST_F(ComTaskTest, LogKeepsTheNewest100LinesFirstAndMirrorsThem) {
    TestDevice dev;
    dev.WriteLog("first");
    TStringList memo;
    memo.Add("old memo text");
    dev.SetExternLog(&memo);
    ASSERT_EQ(memo.Count(), 1);
    EXPECT_TRUE(memo[0].Pos("first") > 0) << "setting the external log copies the log";
    for (int i = 1; i <= 120; ++i)
        dev.WriteLog("line " + IntToStr(i));
    ASSERT_EQ(dev.GetLog().Count(), 100);
    EXPECT_TRUE(dev.GetLog()[0].Pos("line 120") > 0);
    EXPECT_TRUE(dev.GetLog()[99].Pos("line 21") > 0);
    EXPECT_EQ(memo.Count(), 100);
    EXPECT_EQ(memo[0], dev.GetLog()[0]);
    // Each line is the time text, a blank and the text.
    EXPECT_EQ(dev.GetLog()[0], TimeToStr(Now()) + " line 120");
    // Passing null detaches the memo: the device can go on logging, while the memo keeps the lines
    // it already has.
    dev.SetExternLog(nullptr);
    dev.WriteLog("after");
    EXPECT_EQ(memo.Count(), 100);
    EXPECT_TRUE(memo[0].Pos("line 120") > 0);
}

} // namespace
