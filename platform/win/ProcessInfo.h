// Process and system statistics for the diagnostics in the log: process
// times, resident memory, input/output counters, system memory and free disk
// space, read from getrusage, /proc and statvfs. Every query answers false
// when the system cannot tell.
#pragma once

#include "UnicodeString.h"
#include "Windows.h"

#include <cstddef>
#include <string>

// A 64-bit count of 100 ns units, split in two halves.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct IO_COUNTERS {
    unsigned long long ReadOperationCount;
    unsigned long long WriteOperationCount;
    unsigned long long OtherOperationCount;
    unsigned long long ReadTransferCount;
    unsigned long long WriteTransferCount;
    unsigned long long OtherTransferCount;
};

struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad; // percent of physical memory in use
    unsigned long long ullTotalPhys;
    unsigned long long ullAvailPhys;
    unsigned long long ullTotalPageFile; // physical memory plus swap
    unsigned long long ullAvailPageFile;
    unsigned long long ullTotalVirtual; // address space of the process
    unsigned long long ullAvailVirtual;
    unsigned long long ullAvailExtendedVirtual;
};

// Kernel-mode and user-mode time of the current process (either may be null).
bool GetProcessTimes(FILETIME* kernelTime, FILETIME* userTime);
// Resident set of the current process in bytes: the current size as the
// minimum and the peak as the maximum.
bool GetProcessWorkingSetSize(std::size_t* minimum, std::size_t* maximum);
// System calls and bytes of reading and writing (/proc/self/io); nothing is
// counted as "other".
bool GetProcessIoCounters(IO_COUNTERS* counters);
bool GlobalMemoryStatusEx(MEMORYSTATUSEX* status);
// Bytes free for the calling user, total bytes and free bytes of the volume
// that holds directory (any of the results may be null).
bool GetDiskFreeSpaceEx(const UnicodeString& directory, unsigned long long* freeBytesToCaller,
                        unsigned long long* totalBytes, unsigned long long* totalFreeBytes);

// How the /proc files are read: the whole file into content, false when it
// cannot be read. Tests install their own reader to get fixed contents or a
// refusal; nullptr restores the real one. Returns the reader replaced.
using ProcFileReaderT = bool (*)(const char* path, std::string& content);
ProcFileReaderT SetProcFileReader(ProcFileReaderT reader);

// How the sizes of a volume are read (statvfs of a UTF-8 path), replaceable the
// same way.
struct VolumeSpaceT {
    unsigned long long freeBytesToCaller;
    unsigned long long totalBytes;
    unsigned long long totalFreeBytes;
};
using VolumeQueryT = bool (*)(const std::string& path, VolumeSpaceT& space);
VolumeQueryT SetVolumeQuery(VolumeQueryT query);
