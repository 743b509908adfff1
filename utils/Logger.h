// The process-wide logger hook and the process statistics written into the log.
#pragma once

#include "ProcessInfo.h"
#include "UnicodeString.h"

#include <cstdint>

// The callback a host program installs: source, level, text. The text belongs
// to the caller; the callback copies what it keeps.
using LoggerCallbackT = void (*)(int source, int level, wchar_t* text);

// Installs callback (a LoggerCallbackT), replacing any earlier one; null
// uninstalls.
void InitLogger(void* callback);
// Source: 0 Device, 1 Signal, 2 Instrument, 3 Master; level: 0 INFO, 1 WARN,
// 2 ERR. Does nothing while no callback is installed.
void MsgToLogger(int source, int level, wchar_t* text);
// The same for a text of ours: converted to the callback's wide text here.
void MsgToLogger(int source, int level, const UnicodeString& text);

// A duration in 100 ns units as "1 d 2 h 3 m 4.005 s", from the largest
// nonzero unit down.
UnicodeString file_time_to_string(FILETIME* duration);
// A byte count in groups of 1024, e.g. "1k_512b".
UnicodeString byte_count_to_string(std::uint64_t count);

// Logs the space free for this user on the volume of path's directory.
void LogFreeDiskSize(UnicodeString path);
// Logs process times, resident memory, input/output counters and system memory.
void LogProcessStatistics();
