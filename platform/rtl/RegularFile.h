// Opening files for reading only when they are regular files. A FIFO named
// where a file is expected blocks the open (or the first read) until some
// writer comes, and a device such as /dev/zero never ends: either would hang
// whoever reads it.
#pragma once

#include <string>

// errno for a name that exists but is neither a regular file nor a directory
// (a directory gives EISDIR); outside the system's errno range.
inline constexpr int ENotRegularFile = 0x10000;

// Opens path read-only without blocking, refuses what is not a regular file,
// then makes the descriptor blocking again. Returns a close-on-exec descriptor,
// or -1 with errno set (ENotRegularFile, EISDIR or the open's error).
int OpenRegularFile(const std::string& path);

// The system's text for an errno value, with one for ENotRegularFile.
std::string OpenErrorText(int err);
