// WM_COPYDATA between processes of the same user.
//
// A window becomes reachable from other processes once it is published: it
// gets an address, a 32-bit window id that no other published window of the
// user has, and a Unix socket of that name in a folder of the user's runtime
// directory that only the user may enter. A sender connects, hands over the
// message and waits for the window procedure's answer, serving the messages
// that reach its own published windows meanwhile, so the receiver can reply
// from inside the handling. Both ends take only peers of their own user.
//
// The wParam that arrives is the sender's window as it named it, but only
// when that window is served by the connecting process; a claim that the
// process cannot back arrives as 0.
//
// Everything runs on the main thread. Programs are served from a 10 ms timer
// of the message loop; tests call ServeCopyData. One pass of serving ends
// once it has taken 20 ms of the process clock (GetClock()), so however often
// peers connect the loop goes on with its timers and events; a message that
// has not fully arrived waits for the next pass instead of holding this one.
// At most 16 such messages wait at once; when all 16 wait and one more has
// to, the peer that has sent the fewest bytes for its time (of those taken
// 50 ms ago or more) is dropped unanswered, so slow peers keep no one out.
#pragma once

#include "Windows.h"

#include <cstdint>
#include <string>

// WM_COPYDATA's record: a code, a byte count and the bytes (the sender's).
struct COPYDATASTRUCT {
    std::uintptr_t dwData;
    DWORD cbData;
    void* lpData;
};

// Publishes a local window; its address, or 0 when no socket can be made.
// Publishing a window again answers the address it has.
HWND PublishCopyDataWindow(HWND window);
// The socket goes; the address is not handed out again by this process.
void WithdrawCopyDataWindow(HWND window);
// The address of a published local window; 0 when not published.
HWND CopyDataAddress(HWND window);

// Sends WM_COPYDATA with wParam = sender to the window at that address (of
// this or another process) and returns its answer; 0 when it cannot be
// delivered.
LRESULT SendCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data);

// One pass: serves the messages waiting for this process's published
// windows, waiting at most timeoutMs for the first, until nothing more is
// ready or the pass has used its 20 ms; the number served (answered or
// dropped).
int ServeCopyData(int timeoutMs);

// The folder of the sockets: "px-copydata" in the user's private run-time
// folder (RuntimeDir.h), created owner-only on first use; empty when there
// is no such folder, and then no window is published.
std::string CopyDataDirectory();

// How long a peer may take for a whole message, from its connection on, in
// real time (2000 ms; 0 or less puts that back); a peer that misses it is
// dropped unanswered. The old value.
int SetCopyDataTransferLimit(int ms);
