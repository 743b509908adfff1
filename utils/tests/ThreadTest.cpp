/*
 * Tests the life of a TThread: starting, cooperative stopping, waiting, failing and freeing
 * itself. Worker counts its runs and can loop or throw. SelfFreeing reports its destruction
 * through a Signal owned by the test, because the thread object is gone by the time the test
 * looks.
 */
#include "Thread.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Runs until asked to stop (or throws when told to), then reports 7.
class Worker : public TThread {
public:
    explicit Worker(bool createSuspended, bool loop = false, bool fail = false)
        : TThread(createSuspended), loop_(loop), fail_(fail) {
        // Called once loop_ and fail_ are set, since a thread created running may enter Execute
        // from here on and reads both.
        AfterConstruction();
    }
    // Execute uses members of this class, so the thread has to end before they are destroyed; the
    // base destructor would be too late.
    ~Worker() override { TerminateAndWait(); }
    std::atomic<int> runs{0};

protected:
    void Execute() override {
        ++runs;
        while (loop_ && !Terminated()) {
            std::this_thread::yield();
        }
        if (fail_) {
            throw std::runtime_error("boom");
        }
        // WaitFor returns this value; a looping worker gets here only after Terminate, a failing
        // one not at all.
        ReturnValue = 7;
    }

private:
    const bool loop_;
    const bool fail_;
};

} // namespace

TEST(Thread, CreatedRunningStartsItselfAndWaitForGivesTheResult) {
    Worker w(false);
    EXPECT_TRUE(w.Started());
    EXPECT_EQ(w.WaitFor(), 7);
    EXPECT_TRUE(w.Finished());
    EXPECT_EQ(w.runs.load(), 1);
    EXPECT_THROW(w.Start(), Exception);
}

TEST(Thread, SuspendedThreadRunsOnlyWhenStarted) {
    {
        Worker never(true);
        EXPECT_FALSE(never.Started());
        EXPECT_EQ(never.WaitFor(), 0); // nothing to wait for
        EXPECT_EQ(never.runs.load(), 0);
    } // destroyed without ever running
    Worker w(true);
    w.Resume();
    EXPECT_EQ(w.WaitFor(), 7);
    EXPECT_EQ(w.runs.load(), 1);
}

TEST(Thread, TerminateIsCooperativeAndTheHandlerRunsOnTheWorker) {
    Worker w(true, /*loop=*/true);
    std::thread::id handlerThread;
    TThread* sender = nullptr;
    w.OnTerminate = [&](TThread* t) {
        handlerThread = std::this_thread::get_id();
        sender = t;
    };
    w.Start();
    EXPECT_FALSE(w.Terminated());
    w.Terminate();
    EXPECT_TRUE(w.Terminated());
    EXPECT_EQ(w.WaitFor(), 7);
    EXPECT_EQ(sender, &w);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    // A default id stands for no thread, so this proves that the handler ran at all.
    EXPECT_NE(handlerThread, std::thread::id());
}

TEST(Thread, DestroyingARunningThreadStopsItFirst) {
    auto* w = new Worker(false, /*loop=*/true);
    delete w; // terminates and waits; must neither hang nor touch freed memory
    SUCCEED();
}

TEST(Thread, AnExceptionInExecuteIsKeptAndTheHandlerStillRuns) {
    Worker w(true, false, /*fail=*/true);
    std::atomic<bool> handled{false};
    w.OnTerminate = [&](TThread*) { handled = true; };
    w.Start();
    w.WaitFor();
    EXPECT_TRUE(handled.load());
    ASSERT_TRUE(w.FatalException());
    EXPECT_THROW(std::rethrow_exception(w.FatalException()), std::runtime_error);
}

namespace {

struct Signal {
    std::mutex mutex;
    std::condition_variable cv;
    bool destroyed = false;
    bool handlerBeforeDelete = false;
    std::atomic<bool> handled{false};
};

class SelfFreeing : public TThread {
public:
    explicit SelfFreeing(Signal& s) : TThread(true), s_(s) { SetFreeOnTerminate(true); }
    ~SelfFreeing() override {
        std::lock_guard<std::mutex> lock(s_.mutex);
        s_.handlerBeforeDelete = s_.handled.load();
        s_.destroyed = true;
        // Notified under the lock: the test owns Signal and cannot wake and destroy it until this
        // destructor lets go of the mutex.
        s_.cv.notify_all();
    }

protected:
    void Execute() override {}

private:
    Signal& s_;
};

} // namespace

TEST(Thread, FreeOnTerminateDeletesItselfAfterTheHandler) {
    Signal s;
    auto* t = new SelfFreeing(s);
    EXPECT_THROW(t->WaitFor(), Exception); // nobody may wait for it
    t->OnTerminate = [&s](TThread*) { s.handled = true; };
    // t may delete itself at any moment from here on, so only s is used below.
    t->Start();
    std::unique_lock<std::mutex> lock(s.mutex);
    // The predicate covers a deletion that came before the wait, and the ten seconds keep a
    // failure from hanging the test.
    ASSERT_TRUE(s.cv.wait_for(lock, std::chrono::seconds(10), [&] { return s.destroyed; }));
    EXPECT_TRUE(s.handlerBeforeDelete);
}
