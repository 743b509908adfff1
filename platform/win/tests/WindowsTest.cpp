/*
 * Tests a Win32-like message system: windows made from a procedure, direct sends, a queue of
 * posted messages, timers and the loop that drives them. Sends call the procedure at once, while
 * posted messages and due timers wait until ProcessMessages or RunMessageLoop runs. Tests on the
 * WindowsTest fixture use a manual clock, so they step time forward and then process messages to
 * see what became due. RecordingWindow logs what reaches its procedure, and windows sharing one
 * log show the order between them.
 */
#include "Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The defaulted comparison lets whole logs be compared with an expected list in one check.
struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

// A window that records what reaches it; an optional hook runs afterwards.
class RecordingWindow {
public:
    // Without a shared log the window writes to its own. A shared one must outlive the window, and
    // it can still be read after the window is gone.
    explicit RecordingWindow(std::vector<Received>* log = nullptr) : log_(log ? log : &own_) {
        // The procedure keeps a pointer to this object, so the object must stay at its address
        // while the window lives. The hook is looked up at each message, so a test may set,
        // replace or clear it later.
        hwnd = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Logged before the hook runs, so the record is there even when the hook sends or
            // processes further messages.
            log_->push_back({h, m, w, l});
            return hook ? hook(h, m, w, l) : 0;
        });
    }
    ~RecordingWindow() { DeallocateHWnd(hwnd); }
    const std::vector<Received>& Log() const { return *log_; }

    HWND hwnd;
    WndProc hook;

private:
    std::vector<Received> own_;
    std::vector<Received>* log_;
};

class WindowsTest : public ::testing::Test {
protected:
    // Time stands still unless a test advances it or a wait moves it to the next timer, so due
    // times are exact.
    ScopedManualClock clock;
};

TEST_F(WindowsTest, HandlesAreNonZeroUniqueAndNotReusedSoon) {
    std::vector<HWND> seen;
    for (int i = 0; i < 5; ++i) {
        HWND h = AllocateHWnd(nullptr);
        EXPECT_NE(h, 0u);
        EXPECT_TRUE(IsWindow(h));
        // The earlier windows are destroyed by now, so this compares with dead handles: a stale
        // handle must not name a new window soon after.
        for (HWND old : seen) {
            EXPECT_NE(h, old);
        }
        seen.push_back(h);
        DeallocateHWnd(h);
        EXPECT_FALSE(IsWindow(h));
    }
    EXPECT_FALSE(IsWindow(0));
    DeallocateHWnd(seen.front()); // twice: harmless
}

TEST_F(WindowsTest, SendMessageCallsProcedureAndAnswersZeroForInvalidWindows) {
    RecordingWindow w;
    w.hook = [](HWND, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // Any other message answers -1, so a message number changed on the way would show in the
        // result.
        return m == WM_USER + 1 ? static_cast<LRESULT>(wp) + lp : -1;
    };
    EXPECT_EQ(SendMessage(w.hwnd, WM_USER + 1, 40, 2), 42);
    // A negative lParam keeps its sign, and so does the result: 1 + -3 = -2.
    EXPECT_EQ(SendMessageW(w.hwnd, WM_USER + 1, 1, -3), -2);
    ASSERT_EQ(w.Log().size(), 2u);
    EXPECT_EQ(w.Log()[0], (Received{w.hwnd, WM_USER + 1, 40, 2}));

    // This procedure would answer 5, so the 0 expected below shows that it is not called after the
    // window is destroyed.
    HWND dead = AllocateHWnd([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
    DeallocateHWnd(dead);
    HWND empty = AllocateHWnd(nullptr);
    // Covers the zero handle, a destroyed window, a number this test was never given, and a live
    // window without a procedure.
    for (HWND invalid : {HWND(0), dead, HWND(0xFFFFFFF0u), empty}) {
        EXPECT_EQ(SendMessage(invalid, WM_USER, 0, 0), 0) << invalid;
    }
    DeallocateHWnd(empty);
}

TEST_F(WindowsTest, SendMessageIsReentrant) {
    // a and b bounce a countdown between them; each level adds its depth.
    HWND a = 0, b = 0;
    // Captures by reference because both handles are assigned after the lambda is made.
    auto bounce = [&](HWND self, UINT, WPARAM n, LPARAM) -> LRESULT {
        if (n == 0) {
            return 0;
        }
        return static_cast<LRESULT>(n) + SendMessage(self == a ? b : a, WM_USER, n - 1, 0);
    };
    a = AllocateHWnd(bounce);
    b = AllocateHWnd(bounce);
    // The levels add 10 + 9 + ... + 1 + 0 = 55, which needs eleven nested calls with the windows
    // taking turns.
    EXPECT_EQ(SendMessage(a, WM_USER, 10, 0), 55);
    DeallocateHWnd(a);
    DeallocateHWnd(b);
}

TEST_F(WindowsTest, WindowMayDestroyItselfDuringSend) {
    auto text = std::make_shared<std::string>("still alive");
    HWND h = 0;
    // The handle is captured by reference as it is not known until AllocateHWnd returns. The text
    // is captured by value, so the procedure owns a share of it.
    h = AllocateHWnd([text, &h](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        DeallocateHWnd(h);
        // The procedure and what it captured must outlive the call.
        return static_cast<LRESULT>(text->size());
    });
    // "still alive" has 11 characters, read after the window was destroyed from within its own
    // procedure.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 11);
    EXPECT_FALSE(IsWindow(h));
    // Back to the test's own share: the procedure and its captures were released once the call
    // ended.
    EXPECT_EQ(text.use_count(), 1);
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
}

TEST_F(WindowsTest, PostedMessagesArriveInOrderAndOnlyForLiveWindows) {
    std::vector<Received> log;
    // One log for the three windows shows the order across them and not just within one window.
    RecordingWindow a(&log), b(&log);
    auto c = std::make_unique<RecordingWindow>(&log);
    // Saved now, because the test still needs the handle after the object is gone.
    const HWND cHandle = c->hwnd;
    EXPECT_EQ(PostMessage(a.hwnd, WM_USER, 1, 0), TRUE);
    // Accepted, as the window is alive now. Success means the message was queued, not that it will
    // be delivered.
    EXPECT_EQ(PostMessage(cHandle, WM_USER, 2, 0), TRUE);
    EXPECT_EQ(PostMessageW(b.hwnd, WM_USER, 3, 0), TRUE);
    EXPECT_EQ(PostMessage(a.hwnd, WM_CLOSE, 4, -4), TRUE);
    c.reset(); // its message is dropped
    EXPECT_EQ(PostMessage(cHandle, WM_USER, 5, 0), FALSE);
    EXPECT_EQ(PostMessage(0, WM_USER, 6, 0), FALSE);
    EXPECT_TRUE(log.empty()); // nothing is delivered before the loop runs

    ProcessMessages();
    EXPECT_EQ(log,
              (std::vector<Received>{
                  {a.hwnd, WM_USER, 1, 0}, {b.hwnd, WM_USER, 3, 0}, {a.hwnd, WM_CLOSE, 4, -4}}));
}

TEST_F(WindowsTest, ProcessMessagesLeavesMessagesPostedMeanwhileForTheNextCall) {
    RecordingWindow w;
    // Reposts itself forever: each call must still return.
    w.hook = [](HWND h, UINT, WPARAM n, LPARAM) -> LRESULT {
        PostMessage(h, WM_USER, n + 1, 0);
        return 0;
    };
    PostMessage(w.hwnd, WM_USER, 0, 0);
    PostMessage(w.hwnd, WM_USER, 100, 0);
    // Delivers 0 and 100. Their reposts, 1 and 101, stay queued for the second call, so a message
    // that reposts itself cannot keep the call from returning.
    ProcessMessages();
    ASSERT_EQ(w.Log().size(), 2u);
    ProcessMessages();
    ASSERT_EQ(w.Log().size(), 4u);
    EXPECT_EQ(w.Log()[2].wParam, 1u);
    EXPECT_EQ(w.Log()[3].wParam, 101u);
    // Without the hook the last call delivers 2 and 102 and posts nothing new.
    w.hook = nullptr;
    ProcessMessages();
}

TEST_F(WindowsTest, NestedProcessMessagesKeepsTheOrder) {
    std::vector<WPARAM> order;
    RecordingWindow w;
    w.hook = [&order](HWND, UINT, WPARAM n, LPARAM) -> LRESULT {
        // Recorded before the nested call; otherwise 1 would appear after the messages handled
        // inside it.
        order.push_back(n);
        if (n == 1) {
            ProcessMessages(); // as a long handler does between passes
        }
        return 0;
    };
    for (WPARAM n = 1; n <= 4; ++n) {
        PostMessage(w.hwnd, WM_USER, n, 0);
    }
    ProcessMessages();
    // The nested call handles 2 to 4 while 1 is still running, and the outer call must neither
    // repeat nor lose them.
    EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 3, 4}));
}

TEST_F(WindowsTest, PeekMessageAndDispatchMessage) {
    RecordingWindow w;
    MSG msg{};
    EXPECT_FALSE(PeekMessage(msg));
    PostMessage(w.hwnd, WM_USER, 7, 8);
    // With false the message is looked at and left in the queue, so the next call gets the same
    // one.
    ASSERT_TRUE(PeekMessage(msg, false));
    ASSERT_TRUE(PeekMessage(msg, true));
    EXPECT_EQ(msg.hwnd, w.hwnd);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessage(msg));
    // Taking a message from the queue does not call the window; this step does, which is why the
    // log has one entry afterwards.
    DispatchMessage(msg);
    EXPECT_EQ(w.Log().size(), 1u);

    // With nothing posted, a due timer comes as WM_TIMER.
    SetTimer(w.hwnd, 3, 10);
    clock->AdvanceMs(10);
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessage(msg)); // restarted by the removal
    PostQuitMessage(0);
    // The quit request is handed out as a message like the others, without a window to receive it.
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    DispatchMessage(msg); // nothing to do
    // Still one entry: the timer message was fetched but not dispatched.
    EXPECT_EQ(w.Log().size(), 1u);
}

TEST_F(WindowsTest, PostMessageFromOtherThreads) {
    std::vector<Received> log;
    RecordingWindow w(&log);
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // thread runs.
        threads.emplace_back([&w, t] {
            for (int i = 0; i < kEach; ++i) {
                // wParam carries the sender and lParam its running number, which is what the order
                // check below relies on.
                PostMessage(w.hwnd, WM_USER, static_cast<WPARAM>(t), i);
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        // The window procedure runs on this thread, inside the call, so the log needs no lock
        // while the others post.
        ProcessMessages(); // dispatching while the others post
    }
    for (auto& t : threads) {
        t.join();
    }
    // No thread posts any more, so one further call takes all that is left.
    ProcessMessages();
    ASSERT_EQ(log.size(), static_cast<size_t>(kThreads * kEach));
    // The next number expected from each sender. Threads may interleave freely, but the messages
    // of one thread must come as 0, 1, 2 and so on.
    std::vector<LPARAM> next(kThreads, 0);
    for (const auto& r : log) {
        EXPECT_EQ(r.lParam, next[r.wParam]++) << "thread " << r.wParam; // each in order
    }
}

// Uses no fixture, so the real clock applies and the loop has to wait for the worker if it gets
// there first.
TEST(WindowsRealClockTest, LoopWaitsForMessagePostedFromAnotherThread) {
    std::vector<Received> log;
    RecordingWindow w(&log);
    std::thread worker([&w] {
        PostMessage(w.hwnd, WM_USER, 1, 0);
        // Posted behind the message, so the message is dispatched before the loop ends with 3.
        PostQuitMessage(3);
    });
    EXPECT_EQ(RunMessageLoop(), 3);
    worker.join();
    EXPECT_EQ(log.size(), 1u);
}

// Timers

TEST_F(WindowsTest, SetTimerSendsWmTimerOncePerDueRoundWithoutBursts) {
    RecordingWindow w;
    EXPECT_EQ(SetTimer(w.hwnd, 9, 100), 9u);
    ProcessMessages();
    // One millisecond short of the interval nothing may fire; the single millisecond that follows
    // makes it due.
    clock->AdvanceMs(99);
    ProcessMessages();
    EXPECT_TRUE(w.Log().empty());
    clock->AdvanceMs(1);
    ProcessMessages();
    ASSERT_EQ(w.Log().size(), 1u);
    EXPECT_EQ(w.Log()[0], (Received{w.hwnd, WM_TIMER, 9, 0}));

    // A long stall: one tick, then a full interval from the late tick.
    clock->AdvanceMs(1050);
    // The clock stands at 1150 ms, past ten missed due times. The first call gives one tick and
    // the second nothing, since the timer is next due at 1250 ms.
    ProcessMessages();
    ProcessMessages();
    EXPECT_EQ(w.Log().size(), 2u);
    clock->AdvanceMs(99);
    ProcessMessages();
    EXPECT_EQ(w.Log().size(), 2u);
    clock->AdvanceMs(1);
    ProcessMessages();
    EXPECT_EQ(w.Log().size(), 3u);

    EXPECT_EQ(KillTimer(w.hwnd, 9), TRUE);
    // The timer is already gone, so there is nothing left to stop.
    EXPECT_EQ(KillTimer(w.hwnd, 9), FALSE);
    clock->AdvanceMs(500);
    ProcessMessages();
    EXPECT_EQ(w.Log().size(), 3u);
}

TEST_F(WindowsTest, SetTimerRejectsInvalidWindowAndDestroyedWindowLosesTimers) {
    EXPECT_EQ(SetTimer(0, 1, 10), 0u);
    std::vector<Received> log;
    auto w = std::make_unique<RecordingWindow>(&log);
    // An id of 0 is refused, which keeps a returned 0 free to mean failure.
    EXPECT_EQ(SetTimer(w->hwnd, 0, 10), 0u);
    const HWND h = w->hwnd;
    SetTimer(h, 1, 10);
    w.reset();
    // Destroying the window took its timer along, so neither this call nor the later round finds
    // one.
    EXPECT_EQ(KillTimer(h, 1), FALSE);
    clock->AdvanceMs(20);
    ProcessMessages();
    EXPECT_TRUE(log.empty());
}

// CountTick is a plain function and can capture nothing, so it counts in a global that the test
// resets first.
int gProcTicks = 0;
void CountTick(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER && id == 4) {
        ++gProcTicks;
    }
}

TEST_F(WindowsTest, TimerProcedureReplacesWindowProcedure) {
    RecordingWindow w;
    gProcTicks = 0;
    SetTimer(w.hwnd, 4, 10, CountTick);
    clock->AdvanceMs(10);
    ProcessMessages();
    EXPECT_EQ(gProcTicks, 1);
    // The timer has its own procedure, so its tick does not also reach the window.
    EXPECT_TRUE(w.Log().empty());
}

TEST_F(WindowsTest, TTimerDefaultsAndWhenItNeverFires) {
    {
        TWindowTimer t;
        EXPECT_TRUE(t.Enabled());
        EXPECT_EQ(t.Interval(), 1000u);
    }
    struct Case {
        const char* name;
        bool enabled;
        unsigned interval;
        // Expected ticks in 100 steps of 10 ms: an interval of 100 ms gives 1000 / 100 = 10, and
        // an interval of 0 never fires.
        int ticksIn1s;
    };
    const Case cases[] = {
        {"running", true, 100, 10},
        {"disabled", false, 100, 0},
        {"interval 0", true, 0, 0},
        {"disabled, interval 0", false, 0, 0},
    };
    for (const Case& c : cases) {
        TWindowTimer t;
        int ticks = 0;
        t.OnTimer = [&ticks](TWindowTimer*) { ++ticks; };
        t.SetInterval(c.interval);
        t.SetEnabled(c.enabled);
        // Time moves in small steps because a late timer fires once per round; a single jump of
        // one second would give one tick instead of ten.
        for (int i = 0; i < 100; ++i) {
            clock->AdvanceMs(10);
            ProcessMessages();
        }
        EXPECT_EQ(ticks, c.ticksIn1s) << c.name;
    }
}

TEST_F(WindowsTest, SettingIntervalOrEnabledRestartsThePeriod) {
    struct Case {
        const char* name;
        std::function<void(TWindowTimer&)> change;
    };
    const Case cases[] = {
        {"same interval", [](TWindowTimer& t) { t.SetInterval(100); }},
        {"enabled again", [](TWindowTimer& t) { t.SetEnabled(true); }},
        {"off and on",
         [](TWindowTimer& t) {
             t.SetEnabled(false);
             t.SetEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        TWindowTimer t;
        t.SetInterval(100);
        std::vector<std::int64_t> at;
        t.OnTimer = [&](TWindowTimer*) { at.push_back(clock->MonotonicMicroseconds()); };
        const std::int64_t start = clock->MonotonicMicroseconds();
        clock->AdvanceMs(60);
        c.change(t);
        for (int i = 0; i < 20; ++i) {
            clock->AdvanceMs(10);
            ProcessMessages();
        }
        // The change comes at 60 ms, so the period runs anew to 160 and then 260 ms, here in
        // microseconds. Had the setters left it alone, the ticks would come at 100 and 200 ms.
        EXPECT_EQ(at, (std::vector<std::int64_t>{start + 160000, start + 260000})) << c.name;
    }

    TWindowTimer t;
    t.SetInterval(100);
    int ticks = 0;
    t.OnTimer = [&ticks](TWindowTimer*) { ++ticks; };
    clock->AdvanceMs(90);
    t.SetInterval(50); // due 50 ms from now, not 10 ms
    // Now at 130 ms: past the old due time of 100 and still short of the new one, 90 + 50 = 140.
    clock->AdvanceMs(40);
    ProcessMessages();
    EXPECT_EQ(ticks, 0);
    clock->AdvanceMs(10);
    ProcessMessages();
    EXPECT_EQ(ticks, 1);
}

TEST_F(WindowsTest, OnTimerMayStopRestartOrDeleteItsOwnTimer) {
    // Disabled inside its handler: no more ticks.
    {
        TWindowTimer t;
        t.SetInterval(10);
        int ticks = 0;
        t.OnTimer = [&ticks](TWindowTimer* self) {
            ++ticks;
            // Takes effect while the tick is still being handled, so the timer must not be started
            // again when the handler returns.
            self->SetEnabled(false);
        };
        for (int i = 0; i < 10; ++i) {
            clock->AdvanceMs(10);
            ProcessMessages();
        }
        EXPECT_EQ(ticks, 1);
        EXPECT_FALSE(t.Enabled());
    }
    // A new interval set inside the handler holds from that tick on.
    {
        TWindowTimer t;
        t.SetInterval(10);
        std::vector<std::int64_t> at;
        t.OnTimer = [&](TWindowTimer* self) {
            at.push_back(clock->MonotonicMicroseconds() / 1000);
            self->SetEnabled(false);
            self->SetEnabled(true);
            // The size is read after the push, so the first tick sets 30 ms and the second 20.
            // That gives 10, 40, 60, 90 and 110 ms, and the loop's eleven steps end exactly on the
            // last.
            self->SetInterval(at.size() % 2 ? 30 : 20); // alternating phases
        };
        const std::int64_t start = clock->MonotonicMicroseconds() / 1000;
        for (int i = 0; i < 11; ++i) {
            clock->AdvanceMs(10);
            ProcessMessages();
        }
        EXPECT_EQ(at, (std::vector<std::int64_t>{start + 10, start + 40, start + 60, start + 90,
                                                 start + 110}));
    }
    // Deleted inside its handler, together with the handler itself.
    {
        auto t = std::make_unique<TWindowTimer>();
        t->SetInterval(10);
        auto captured = std::make_shared<int>(0);
        // The pointer is captured by reference so that the handler can delete the timer, and the
        // counter by value so that the handler shares in its ownership.
        t->OnTimer = [&t, captured](TWindowTimer*) {
            // Destroys the timer and the OnTimer member with it. The next line still reads a
            // capture, so the call must keep the handler alive until it returns.
            t.reset();
            ++*captured; // the running handler is still intact
        };
        clock->AdvanceMs(10);
        ProcessMessages();
        EXPECT_EQ(t, nullptr);
        EXPECT_EQ(*captured, 1);
        // Just the test's share is left, so the handler was released after its last call.
        EXPECT_EQ(captured.use_count(), 1);
    }
}

TEST_F(WindowsTest, TimersFireInDueOrder) {
    std::vector<std::string> order;
    TWindowTimer slow, fast, twin;
    slow.SetInterval(30);
    fast.SetInterval(20);
    twin.SetInterval(30); // same due time as slow, started later
    slow.OnTimer = [&](TWindowTimer*) { order.push_back("slow"); };
    fast.OnTimer = [&](TWindowTimer*) { order.push_back("fast"); };
    twin.OnTimer = [&](TWindowTimer*) { order.push_back("twin"); };
    // The due times were 20, 30 and 30 ms. The tie between slow and twin goes to the one started
    // first.
    clock->AdvanceMs(100); // all late: each fires once, earliest due first
    ProcessMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow", "twin"}));

    // A handler that kills a timer due later in the same round stops it.
    order.clear();
    fast.OnTimer = [&](TWindowTimer*) {
        order.push_back("fast");
        slow.SetEnabled(false);
    };
    // After the late round the timers count from 100 ms, so fast is due at 120 and the other two
    // at 130. fast therefore runs first and can still stop slow, though slow is overdue as well.
    clock->AdvanceMs(100);
    ProcessMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "twin"}));
}

TEST_F(WindowsTest, RunMessageLoopAdvancesTheClockToTimersUntilQuit) {
    RecordingWindow w;
    TWindowTimer t;
    t.SetInterval(100);
    int ticks = 0;
    t.OnTimer = [&](TWindowTimer*) {
        // Posted and not sent, so the loop has to dispatch it after the handler. At the third tick
        // the queue holds 3, then the quit, then 99.
        PostMessage(w.hwnd, WM_USER, static_cast<WPARAM>(++ticks), 0);
        if (ticks == 3) {
            PostQuitMessage(7);
            PostMessage(w.hwnd, WM_USER, 99, 0); // behind the quit: not dispatched
        }
    };
    const std::int64_t start = clock->MonotonicMicroseconds();
    EXPECT_EQ(RunMessageLoop(), 7);
    // The test never advances the clock. The loop moves it to the next due timer when it is idle,
    // three times 100 ms in all.
    EXPECT_EQ(clock->MonotonicMicroseconds() - start, 300000);
    ASSERT_EQ(w.Log().size(), 3u);
    EXPECT_EQ(w.Log()[2].wParam, 3u);
    // Stops further ticks, so the next call delivers just the 99 left behind the quit.
    t.SetEnabled(false);
    ProcessMessages(); // drops nothing: the window still lives
    EXPECT_EQ(w.Log().size(), 4u);
}

TEST_F(WindowsTest, RunMessageLoopEndsOnQuitMetInsideAHandler) {
    RecordingWindow w;
    w.hook = [](HWND, UINT, WPARAM n, LPARAM) -> LRESULT {
        if (n == 1) {
            PostQuitMessage(5);
            ProcessMessages(); // takes the quit on behalf of the loop
        }
        return 0;
    };
    PostMessage(w.hwnd, WM_USER, 1, 0);
    // The nested call met the quit, and its code has to be kept for the loop. If it were lost, the
    // loop would find nothing to do and return -1.
    EXPECT_EQ(RunMessageLoop(), 5);
}

TEST_F(WindowsTest, RunMessageLoopWithManualClockAndNothingToDoReturns) {
    RecordingWindow w;
    PostMessage(w.hwnd, WM_USER, 1, 0);
    // On a manual clock with no message and no timer nothing can ever arrive, so the loop gives up
    // with -1 after delivering what was queued.
    EXPECT_EQ(RunMessageLoop(), -1);
    EXPECT_EQ(w.Log().size(), 1u);
}

TEST_F(WindowsTest, ALoopOfItsOwnWaitsForTimersAndLeavesTheQuitToTheOuterLoop) {
    RecordingWindow w;
    TWindowTimer t;
    t.SetInterval(50);
    int ticks = 0;
    t.OnTimer = [&](TWindowTimer*) { ++ticks; };
    // Waiting takes the clock to the timer, which the next round fires.
    const std::int64_t start = clock->MonotonicMicroseconds();
    // Waiting moves the clock to the due time but does not run the timer; the tick comes with
    // ProcessMessages below.
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(clock->MonotonicMicroseconds() - start, 50000);
    ProcessMessages();
    EXPECT_EQ(ticks, 1);
    // A queued message: no wait at all.
    PostMessage(w.hwnd, WM_USER, 1, 0);
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(clock->MonotonicMicroseconds() - start, 50000);
    ProcessMessages();
    // A quit met by the inner loop ends it and still ends the outer loop.
    PostQuitMessage(4);
    ProcessMessages();
    // FALSE tells an inner loop to stop while the quit stays pending, so the outer loop can still
    // return its code 4.
    EXPECT_FALSE(WaitMessage());
    EXPECT_EQ(RunMessageLoop(), 4);
    // Nothing that could come on a test clock.
    t.SetEnabled(false);
    // The quit was used up by the loop above and the timer is off, so FALSE here means that there
    // is nothing to wait for.
    EXPECT_FALSE(WaitMessage());
    EXPECT_EQ(w.Log().size(), 1u);
}

} // namespace
