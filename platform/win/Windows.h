// Window handles, messages, the message loop and timers.
//
// A window is a window procedure registered under a 32-bit handle. All of
// this belongs to the main thread, with one exception: PostMessage and
// PostQuitMessage may be called from any thread. SendMessage from another
// thread is not supported (it would run the procedure on that thread).
//
// Timers run on the process clock (GetClock()), so tests drive them with a
// manual clock. Switch clocks only while no timer exists.
#pragma once

#include "Clock.h"
#include "UnicodeString.h"

#include <cstdint>
#include <functional>

using HWND = std::uint32_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DWORD = std::uint32_t;
using BOOL = int;
using UINT_PTR = std::uintptr_t;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

constexpr UINT WM_NULL = 0;
constexpr UINT WM_DESTROY = 2;
constexpr UINT WM_MOVE = 3;
constexpr UINT WM_CLOSE = 0x10;
constexpr UINT WM_QUERYENDSESSION = 0x11;
constexpr UINT WM_QUIT = 0x12;
constexpr UINT WM_TIMER = 0x113;
constexpr UINT WM_COPYDATA = 0x4A;
constexpr UINT WM_DEVICECHANGE = 0x219;
constexpr UINT WM_ENTERSIZEMOVE = 0x231;
constexpr UINT WM_EXITSIZEMOVE = 0x232;
constexpr UINT WM_USER = 0x400;

using WndProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Window handles: never 0, and a freed handle is not handed out again soon.
HWND AllocateHWnd(WndProc proc);
// Destroys the window and its timers; messages still queued for it are
// dropped. Safe inside the window's own procedure.
void DeallocateHWnd(HWND hwnd);
bool IsWindow(HWND hwnd);

// Calls the window procedure at once and returns its answer; 0 for an
// invalid window. Re-entrant.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(hwnd, msg, wParam, lParam);
}

// Queues the message (first in, first out); FALSE for an invalid window.
// Safe from any thread.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessage(hwnd, msg, wParam, lParam);
}

// Queues WM_QUIT (wParam = exit code) behind the messages already posted.
void PostQuitMessage(int exitCode);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The oldest posted message; when none is queued, a WM_TIMER for the
// earliest due timer (removing it restarts that timer's period). Messages
// for destroyed windows are skipped.
bool PeekMessage(MSG& msg, bool remove = true);
// Hands the message to its window procedure (or a WM_TIMER to its timer
// procedure); does nothing for a destroyed window or WM_QUIT.
void DispatchMessage(const MSG& msg);

// Dispatches the messages that were queued when the call began (messages
// posted meanwhile wait for the next call, so a handler that keeps posting
// to itself cannot hang it), then the timers that are due, then returns.
// Stops early at WM_QUIT, which ends the running RunMessageLoop.
void ProcessMessages();

// Dispatches until WM_QUIT and returns its exit code. When idle, waits for
// the next due timer on the clock; with no timer, waits for a posted message.
// With a clock other than the real one, nothing queued and no timer, it
// returns -1 instead of waiting forever.
int RunMessageLoop();

// Waits as an idle RunMessageLoop does (the next timer, a posted message,
// the event source's events), for a loop of its own such as a modal
// window's. Returns at once when a message is queued. False when a WM_QUIT
// is pending or nothing can come (a test clock with no timer).
bool WaitMessage();

// A source of events that the message loop serves beside the posted
// messages and timers (the desktop's windows, Desktop.h). Pump handles what
// has arrived; it runs at the end of every round of ProcessMessages and
// RunMessageLoop. Wait blocks until something arrives or the time has passed
// (microseconds, -1 for no limit); RunMessageLoop waits through it on the
// real clock. Wake may be called from any thread and makes a Wait that is
// running or about to run return.
class TEventSource {
public:
    virtual ~TEventSource() = default;
    virtual void Pump() = 0;
    virtual void Wait(std::int64_t microseconds) = 0;
    virtual void Wake() = 0;
};
// nullptr removes it. Main thread only.
void SetEventSource(TEventSource* source);

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Starts or restarts timer `id` of the window: every elapseMs (at least 1) a
// WM_TIMER with wParam = id goes to the window procedure, or to timerProc
// when one is given. Returns id; 0 for an invalid window or id 0.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC timerProc = nullptr);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// A periodic callback on the main thread. A timer is due once the clock
// reaches its due time; it fires at most once per round of the loop and then
// waits a full interval from that moment (a late loop gives no burst).
// Setting Interval or Enabled restarts the period. Disabled or Interval 0:
// never fires. OnTimer may disable, re-enable or delete its own timer.
class TWindowTimer {
public:
    TWindowTimer();
    ~TWindowTimer();
    TWindowTimer(const TWindowTimer&) = delete;
    TWindowTimer& operator=(const TWindowTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);

    std::function<void(TWindowTimer*)> OnTimer;

private:
    void Update();

    HWND window_ = 0;
    bool enabled_ = true;
    unsigned interval_ = 1000;
};
