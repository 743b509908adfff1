/*
 * Runs a PlayThreadT to its end and checks how that end is announced to a window. The worker only
 * queues a message; the window procedure runs when the main thread calls ProcessMessages, so each
 * check waits for the thread first and pumps the queue second.
 */
#include "wave.h"

#include "Clock.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr UINT kPlayEnded = WM_USER + 77;

TEST(PlayThreadNotice, EndOfRunArrivesOnTheMainThreadThroughTheQueue) {
    ScopedManualClock clock;
    std::vector<std::pair<WPARAM, std::thread::id>> seen;
    const HWND hwnd = AllocateHWnd([&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
        if (msg == kPlayEnded)
            seen.emplace_back(w, std::this_thread::get_id());
        return 0;
    });
    std::vector<float> s(100, 0.25f);
    auto* t = new PlayThreadT(true);
    t->SetFreeOnTerminate(false); // so the test can wait for it
    ASSERT_EQ(t->CreateWav(s.data(), 100, 1000), 0);
    t->PostTerminationNotice(hwnd, kPlayEnded, 3);
    t->Start();
    t->WaitFor();
    EXPECT_TRUE(seen.empty()); // queued, not called on the worker
    ProcessMessages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 3u);
    EXPECT_EQ(seen[0].second, std::this_thread::get_id());
    delete t;

    // A notice for a window destroyed meanwhile is dropped.
    auto* u = new PlayThreadT(true);
    u->SetFreeOnTerminate(false);
    u->PostTerminationNotice(hwnd, kPlayEnded, 4);
    u->Start();
    u->WaitFor();
    // Destroying the window after WaitFor but before pumping leaves any notice from u without a
    // receiver, so seen must stay at the one entry from t.
    DeallocateHWnd(hwnd);
    ProcessMessages();
    EXPECT_EQ(seen.size(), 1u);
    delete u;
}

} // namespace
