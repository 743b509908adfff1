// Result codes that many parts of the library give alike (0 is success).
#pragma once

namespace OutputResult {

// A null or out-of-range argument.
inline constexpr int kBadArgument = -100;
// A queue lock was not had in time.
inline constexpr int kLockBusy = -102;
// The device was closed before the task went out.
inline constexpr int kUnsent = -103;
// Not initialised, not switched on, or the device is not open.
inline constexpr int kNotReady = -105;

} // namespace OutputResult
