/*
 * Tests a mutex behind Win32-style handles: waiting takes ownership, each successful wait by the
 * owner adds one to a count, and each release takes one away. The fixture gives a test one unowned
 * mutex and closes it at the end, so a test must leave that handle open. Because ownership belongs
 * to a thread, the view from outside is taken through OnOtherThread, which must give back whatever
 * it takes before its thread ends. Timeouts are checked both on real time and on a manual clock
 * that does not move during the wait.
 */
#include "Sync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// Runs f on a thread of its own and returns its result.
template <class F> auto OnOtherThread(F f) {
    // The async policy forces a new thread. A deferred task would run inside get() on the calling
    // thread, which may already own the mutex and would then simply re-enter it.
    return std::async(std::launch::async, f).get();
}

class MutexTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(CloseHandle(m), TRUE); }
    HANDLE m = CreateMutex(nullptr, FALSE);
};

TEST_F(MutexTest, OwnerReentersAndMustReleaseAsOftenAsItWaited) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    // An owner's second wait returns at once even with no time limit; without re-entry this line
    // would block forever.
    EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ReleaseMutex(m), TRUE);
    // Still owned once: another thread cannot have it.
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(m, 0); }), WAIT_TIMEOUT);
    EXPECT_EQ(ReleaseMutex(m), TRUE);
    // Two waits allow two releases; the third finds no ownership left and fails.
    EXPECT_EQ(ReleaseMutex(m), FALSE);
    EXPECT_EQ(OnOtherThread([&] {
                  DWORD r = WaitForSingleObject(m, 0);
                  // Must run on the thread that waited. A thread ending as owner would leave the
                  // mutex abandoned for the next wait.
                  ReleaseMutex(m);
                  return r;
              }),
              WAIT_OBJECT_0);
}

TEST_F(MutexTest, ReleaseByAnotherThreadFailsAndChangesNothing) {
    ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_EQ(OnOtherThread([&] { return ReleaseMutex(m); }), FALSE);
    // The failed release left the count alone, so the mutex is still taken.
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(m, 0); }), WAIT_TIMEOUT);
    EXPECT_EQ(ReleaseMutex(m), TRUE);
}

TEST_F(MutexTest, InitialOwnerIsTheCreator) {
    HANDLE owned = CreateMutex(nullptr, TRUE);
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(owned, 0); }), WAIT_TIMEOUT);
    // Creation with an initial owner counts as one wait, so one release succeeds and the next
    // fails.
    EXPECT_EQ(ReleaseMutex(owned), TRUE);
    EXPECT_EQ(ReleaseMutex(owned), FALSE);
    EXPECT_EQ(CloseHandle(owned), TRUE);
}

TEST_F(MutexTest, WaiterGetsTheMutexWhenTheOwnerReleasesIt) {
    ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    // The finite limit is long enough not to run out in practice, so both kinds of wait are
    // expected to end by the release.
    for (DWORD timeout : {INFINITE, DWORD{60000}}) {
        std::promise<void> waiting;
        auto waiter = std::async(std::launch::async, [&] {
            // Signals that the thread is running, just before it waits. The release may come
            // before or after the wait begins, and the result is the same either way.
            waiting.set_value();
            DWORD r = WaitForSingleObject(m, timeout);
            ReleaseMutex(m);
            return r;
        });
        waiting.get_future().wait();
        EXPECT_EQ(ReleaseMutex(m), TRUE);
        EXPECT_EQ(waiter.get(), WAIT_OBJECT_0) << timeout;
        // Takes the mutex back for the next round; the release after the loop undoes the last one.
        ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    }
    EXPECT_EQ(ReleaseMutex(m), TRUE);
}

TEST_F(MutexTest, FiniteWaitTimesOutOnTheRealClock) {
    ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    // Read before the other thread starts, so the measured span covers the whole wait. There is
    // only a lower bound because a busy machine may take longer.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(m, 5); }), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(5));
    EXPECT_EQ(ReleaseMutex(m), TRUE);
}

TEST_F(MutexTest, FiniteWaitTimesOutAtOnceOnAManualClock) {
    ScopedManualClock clock;
    ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    auto t0 = std::chrono::steady_clock::now();
    // On real time this would take 100 seconds, against the limit of one second below.
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(m, 100000); }), WAIT_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    // The wait timed out without moving the manual clock.
    EXPECT_EQ(clock->MonotonicMicroseconds(), 0);
    // A free mutex is still taken.
    EXPECT_EQ(ReleaseMutex(m), TRUE);
    EXPECT_EQ(OnOtherThread([&] {
                  DWORD r = WaitForSingleObject(m, 100);
                  ReleaseMutex(m);
                  return r;
              }),
              WAIT_OBJECT_0);
}

TEST_F(MutexTest, MutexOfAnEndedOwnerIsAbandonedOnce) {
    for (DWORD timeout : {DWORD{0}, INFINITE}) {
        std::promise<void> taken;
        std::thread owner([&] {
            // Two waits without a release leave a count of 2 when the thread ends.
            WaitForSingleObject(m, 0);
            WaitForSingleObject(m, 0);
            taken.set_value();
        });
        // Without this the test's own wait could come first and find a free mutex.
        taken.get_future().wait();
        if (timeout == 0)
            owner.join(); // otherwise the wait may start before or after the owner ends
        EXPECT_EQ(WaitForSingleObject(m, timeout), WAIT_ABANDONED) << timeout;
        if (owner.joinable())
            owner.join();
        // Taken once, whatever the dead owner's count was.
        EXPECT_EQ(ReleaseMutex(m), TRUE);
        EXPECT_EQ(ReleaseMutex(m), FALSE);
        // Abandonment is reported to the first waiter alone; after its release the mutex behaves
        // as usual.
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
        EXPECT_EQ(ReleaseMutex(m), TRUE);
    }
}

TEST_F(MutexTest, ExcludesOtherThreads) {
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                WaitForSingleObject(m, INFINITE);
                int seen = counter;
                // Yielding between the read and the write invites other threads in. Without
                // exclusion they would read the same value and increments would be lost, leaving
                // less than 4 * 500 = 2000.
                std::this_thread::yield();
                counter = seen + 1;
                ReleaseMutex(m);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 2000);
}

TEST(MutexHandleTest, BadHandlesFailWithoutEffect) {
    EXPECT_EQ(CreateMutex(nullptr, FALSE, u"named"), nullptr);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(ReleaseMutex(nullptr), FALSE);
    EXPECT_EQ(CloseHandle(nullptr), FALSE);

    HANDLE a = CreateMutex(nullptr, TRUE);
    HANDLE b = CreateMutex(nullptr, FALSE);
    EXPECT_NE(a, b);
    EXPECT_EQ(CloseHandle(a), TRUE);
    EXPECT_EQ(CloseHandle(a), FALSE);
    // A closed handle has to fail at once even with no time limit, since nothing could ever end
    // the wait.
    EXPECT_EQ(WaitForSingleObject(a, INFINITE), WAIT_FAILED);
    EXPECT_EQ(ReleaseMutex(a), FALSE);
    // A closed handle never names a newer mutex.
    HANDLE c = CreateMutex(nullptr, FALSE);
    EXPECT_NE(c, a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    EXPECT_EQ(ReleaseMutex(b), TRUE);
    EXPECT_EQ(CloseHandle(b), TRUE);
    EXPECT_EQ(CloseHandle(c), TRUE);
}

} // namespace
