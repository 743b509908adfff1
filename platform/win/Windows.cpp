#include "Windows.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct Posted {
    MSG msg;
    std::uint64_t seq;
};

struct Timer {
    std::int64_t due = 0;      // clock microseconds
    std::int64_t interval = 0; // microseconds
    std::uint64_t order = 0;   // breaks ties between equal due times
    TIMERPROC proc = nullptr;
};

using TimerKey = std::pair<HWND, UINT_PTR>;

// One lock guards everything, because PostMessage may come from any thread
// and must see the window table. Procedures are always called unlocked.
struct State {
    std::mutex lock;
    std::condition_variable posted;
    std::unordered_map<HWND, std::shared_ptr<const WndProc>> windows;
    HWND nextHandle = 1;
    std::deque<Posted> queue;
    std::uint64_t nextSeq = 1;
    std::map<TimerKey, Timer> timers;
    std::uint64_t nextOrder = 1;
    bool quitPending = false;
    int quitCode = 0;
    TEventSource* source = nullptr;
    // The loop waits in source->Wait: a posted message wakes it.
    bool sourceWaiting = false;
};

// Never destroyed, so windows and timers living in other static objects can
// still be freed at exit.
State& S() {
    static State& state = *new State;
    return state;
}

std::int64_t Now() {
    return GetClock().MonotonicMicroseconds();
}

bool UsesRealClock() {
    return dynamic_cast<RealClockT*>(&GetClock()) != nullptr;
}

std::shared_ptr<const WndProc> FindProc(HWND hwnd) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.windows.find(hwnd);
    return it == s.windows.end() ? nullptr : it->second;
}

// Takes the oldest queued message with a sequence number up to `limit`,
// dropping messages for windows destroyed since they were posted.
bool TakePosted(MSG& msg, std::uint64_t limit, bool remove) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    while (!s.queue.empty() && s.queue.front().seq <= limit) {
        const MSG& front = s.queue.front().msg;
        if (front.message != WM_QUIT && !s.windows.count(front.hwnd)) {
            s.queue.pop_front();
            continue;
        }
        msg = front;
        if (remove) {
            s.queue.pop_front();
        }
        return true;
    }
    return false;
}

// Earliest timer due at `now`, in due order; caller holds the lock.
std::map<TimerKey, Timer>::iterator EarliestDue(State& s, std::int64_t now) {
    auto best = s.timers.end();
    for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
        if (it->second.due > now) {
            continue;
        }
        if (best == s.timers.end() || it->second.due < best->second.due ||
            (it->second.due == best->second.due && it->second.order < best->second.order)) {
            best = it;
        }
    }
    return best;
}

// A tick: the next one is a full interval from now, whatever was missed.
MSG TickMessage(State& s, std::map<TimerKey, Timer>::iterator it, std::int64_t now) {
    it->second.due = now + it->second.interval;
    it->second.order = s.nextOrder++;
    return MSG{it->first.first, WM_TIMER, it->first.second,
               reinterpret_cast<LPARAM>(it->second.proc)};
}

// Fires each timer due at the start of the call once, in due order. A timer
// killed or restarted by an earlier handler is re-checked before it fires.
void FireDueTimers() {
    State& s = S();
    const std::int64_t now = Now();
    std::vector<std::pair<std::pair<std::int64_t, std::uint64_t>, TimerKey>> due;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (const auto& [key, timer] : s.timers) {
            if (timer.due <= now) {
                due.push_back({{timer.due, timer.order}, key});
            }
        }
    }
    std::sort(due.begin(), due.end());
    for (const auto& [when, key] : due) {
        MSG msg;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            auto it = s.timers.find(key);
            if (it == s.timers.end() || it->second.due != when.first ||
                it->second.order != when.second) {
                continue;
            }
            msg = TickMessage(s, it, now);
        }
        DispatchMessage(msg);
    }
}

// One round of the loop; false when it met WM_QUIT (then pending).
bool Round() {
    State& s = S();
    std::uint64_t limit;
    bool quitBefore;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        limit = s.nextSeq - 1;
        quitBefore = s.quitPending;
    }
    MSG msg;
    while (TakePosted(msg, limit, true)) {
        if (msg.message == WM_QUIT) {
            std::lock_guard<std::mutex> guard(s.lock);
            s.quitPending = true;
            s.quitCode = static_cast<int>(msg.wParam);
            return false;
        }
        DispatchMessage(msg);
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.quitPending && !quitBefore) { // met by a nested ProcessMessages
            return false;
        }
    }
    FireDueTimers();
    TEventSource* source;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        source = s.source;
    }
    if (source)
        source->Pump();
    return true;
}

bool TakeQuit(int& code) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.quitPending) {
        return false;
    }
    s.quitPending = false;
    code = s.quitCode;
    return true;
}

void Enqueue(const MSG& msg) {
    State& s = S();
    s.queue.push_back({msg, s.nextSeq++});
    s.posted.notify_one();
    if (s.sourceWaiting)
        s.source->Wake();
}

} // namespace

HWND AllocateHWnd(WndProc proc) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    // Handles count up and wrap around, skipping 0 and live handles, so a
    // stale handle does not reach a new window for a long time.
    while (s.nextHandle == 0 || s.windows.count(s.nextHandle)) {
        ++s.nextHandle;
    }
    const HWND hwnd = s.nextHandle++;
    s.windows.emplace(hwnd, std::make_shared<const WndProc>(std::move(proc)));
    return hwnd;
}

void DeallocateHWnd(HWND hwnd) {
    State& s = S();
    std::shared_ptr<const WndProc> proc; // released after the lock
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) {
        return;
    }
    proc = std::move(it->second);
    s.windows.erase(it);
    s.timers.erase(s.timers.lower_bound({hwnd, 0}), s.timers.upper_bound({hwnd, UINTPTR_MAX}));
}

bool IsWindow(HWND hwnd) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.windows.count(hwnd) != 0;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The copy keeps the procedure alive if it destroys its own window.
    std::shared_ptr<const WndProc> proc = FindProc(hwnd);
    if (!proc || !*proc) {
        return 0;
    }
    return (*proc)(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.windows.count(hwnd)) {
        return FALSE;
    }
    Enqueue(MSG{hwnd, msg, wParam, lParam});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    Enqueue(MSG{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

bool PeekMessage(MSG& msg, bool remove) {
    if (TakePosted(msg, UINT64_MAX, remove)) {
        return true;
    }
    State& s = S();
    const std::int64_t now = Now();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = EarliestDue(s, now);
    if (it == s.timers.end()) {
        return false;
    }
    if (remove) {
        msg = TickMessage(s, it, now);
    } else {
        msg = MSG{it->first.first, WM_TIMER, it->first.second,
                  reinterpret_cast<LPARAM>(it->second.proc)};
    }
    return true;
}

void DispatchMessage(const MSG& msg) {
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        if (!IsWindow(msg.hwnd)) {
            return;
        }
        auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
        proc(msg.hwnd, WM_TIMER, msg.wParam,
             static_cast<DWORD>(static_cast<std::uint64_t>(Now()) / 1000));
        return;
    }
    SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void ProcessMessages() {
    Round();
}

namespace {

// Idle: waits for the next timer, a posted message or the event source's
// events. False when nothing can come (a test clock with no timer); true
// at once when something is queued or a WM_QUIT is pending.
bool IdleWait() {
    State& s = S();
    std::unique_lock<std::mutex> guard(s.lock);
    if (!s.queue.empty() || s.quitPending) {
        return true;
    }
    std::int64_t wait = -1;
    if (!s.timers.empty()) {
        std::int64_t next = INT64_MAX;
        for (const auto& entry : s.timers) {
            next = std::min(next, entry.second.due);
        }
        wait = std::max<std::int64_t>(0, next - Now());
    }
    if (s.source && UsesRealClock()) {
        // The source's wait ends for its own events and, through Wake,
        // for messages posted from other threads.
        TEventSource* source = s.source;
        s.sourceWaiting = true;
        guard.unlock();
        source->Wait(wait);
        guard.lock();
        s.sourceWaiting = false;
    } else if (UsesRealClock()) {
        // Also wakes for messages posted from other threads.
        auto ready = [&s] { return !s.queue.empty(); };
        if (wait < 0) {
            s.posted.wait(guard, ready);
        } else if (wait > 0) {
            s.posted.wait_for(guard, std::chrono::microseconds(wait), ready);
        }
    } else {
        if (wait < 0) {
            // A test clock with nothing left to do: waiting would hang.
            return false;
        }
        guard.unlock();
        GetClock().SleepMicroseconds(wait);
    }
    return true;
}

} // namespace

int RunMessageLoop() {
    int code = 0;
    for (;;) {
        if (TakeQuit(code)) {
            return code;
        }
        if (!Round()) {
            continue;
        }
        if (!IdleWait()) {
            return -1;
        }
    }
}

bool WaitMessage() {
    if (!IdleWait()) {
        return false;
    }
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    return !s.quitPending;
}

void SetEventSource(TEventSource* source) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    s.source = source;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC timerProc) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (id == 0 || !s.windows.count(hwnd)) {
        return 0;
    }
    Timer& timer = s.timers[{hwnd, id}];
    timer.interval = static_cast<std::int64_t>(std::max<UINT>(elapseMs, 1)) * 1000;
    timer.due = Now() + timer.interval;
    timer.order = s.nextOrder++;
    timer.proc = timerProc;
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.timers.erase({hwnd, id}) ? TRUE : FALSE;
}

namespace {
constexpr UINT_PTR kTTimerId = 1;
}

TWindowTimer::TWindowTimer() {
    window_ = AllocateHWnd([this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_TIMER && OnTimer) {
            // A copy: the handler may delete this timer and with it OnTimer.
            auto handler = OnTimer;
            handler(this);
        }
        return 0;
    });
    Update();
}

TWindowTimer::~TWindowTimer() {
    DeallocateHWnd(window_);
}

void TWindowTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Update();
}

void TWindowTimer::SetInterval(unsigned ms) {
    interval_ = ms;
    Update();
}

void TWindowTimer::Update() {
    if (enabled_ && interval_ > 0) {
        SetTimer(window_, kTTimerId, interval_);
    } else {
        KillTimer(window_, kTTimerId);
    }
}
