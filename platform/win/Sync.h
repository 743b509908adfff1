// In-process mutexes with the system's semantics: a handle per mutex, owned
// by a thread, recursive for its owner, waits with time-outs.
//
// - The owner may wait again without blocking; it must release as often as it
//   acquired. A release by a thread that does not own the mutex fails and
//   changes nothing.
// - A thread that ends while it owns a mutex abandons it: the next wait gets
//   the mutex with WAIT_ABANDONED instead of WAIT_OBJECT_0.
// - Time-outs run in real time under the real clock. Under any other process
//   clock (a test's manual clock) time does not pass by itself, so a wait
//   with a finite time-out that cannot take the mutex at once times out at
//   once; INFINITE still blocks until the mutex is free. The clock is not
//   advanced (waits may run on worker threads).
// - Only unnamed mutexes exist; a name makes CreateMutex fail.
// - CloseHandle ends the handle, not an ownership: a closed mutex cannot be
//   waited for or released any more.
#pragma once

#include "Windows.h"

#include <cstdint>

using HANDLE = void*;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_ABANDONED = 0x00000080u;
constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// A new unnamed mutex, owned by the calling thread when initialOwner is set;
// null when a name is given.
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner,
                   const char16_t* name = nullptr);
inline HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner,
                           const char16_t* name = nullptr) {
    return CreateMutex(attributes, initialOwner, name);
}

// Waits until the calling thread owns the mutex or milliseconds have passed:
// WAIT_OBJECT_0, WAIT_ABANDONED (owned, but its last owner ended without
// releasing it), WAIT_TIMEOUT, or WAIT_FAILED for an invalid handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Gives up one level of ownership; FALSE when the caller does not own it or
// the handle is invalid.
BOOL ReleaseMutex(HANDLE handle);

// Ends the handle; FALSE for a null, unknown or already closed handle.
BOOL CloseHandle(HANDLE handle);
