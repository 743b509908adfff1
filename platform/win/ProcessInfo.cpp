#include "ProcessInfo.h"

#include "SysUtils.h"

#include <sys/resource.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

bool ReadWholeFile(const char* path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

ProcFileReaderT g_reader = &ReadWholeFile;

bool QueryVolume(const std::string& path, VolumeSpaceT& space) {
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) != 0) {
        return false;
    }
    const unsigned long long unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    space.freeBytesToCaller = static_cast<unsigned long long>(fs.f_bavail) * unit;
    space.totalBytes = static_cast<unsigned long long>(fs.f_blocks) * unit;
    space.totalFreeBytes = static_cast<unsigned long long>(fs.f_bfree) * unit;
    return true;
}

VolumeQueryT g_volumeQuery = &QueryVolume;

bool ReadProcFile(const char* path, std::string& content) {
    content.clear();
    return g_reader(path, content);
}

// The number after "key:" on the line that starts with key, in the file's own
// unit; false when the line is missing or holds no number.
bool FindValue(const std::string& content, const char* key, unsigned long long& value) {
    const std::size_t keyLength = std::strlen(key);
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > keyLength && line.compare(0, keyLength, key) == 0 &&
            line[keyLength] == ':') {
            const char* begin = line.c_str() + keyLength + 1;
            char* end = nullptr;
            while (*begin == ' ' || *begin == '\t') {
                ++begin;
            }
            if (*begin < '0' || *begin > '9') {
                return false;
            }
            value = std::strtoull(begin, &end, 10);
            return end != begin;
        }
    }
    return false;
}

// /proc reports memory in kB (1024 bytes).
bool FindKilobytes(const std::string& content, const char* key, unsigned long long& bytes) {
    unsigned long long kb = 0;
    if (!FindValue(content, key, kb)) {
        return false;
    }
    bytes = kb * 1024ULL;
    return true;
}

FILETIME ToFileTime(const timeval& tv) {
    const unsigned long long units = static_cast<unsigned long long>(tv.tv_sec) * 10000000ULL +
                                     static_cast<unsigned long long>(tv.tv_usec) * 10ULL;
    return FILETIME{static_cast<DWORD>(units & 0xFFFFFFFFULL), static_cast<DWORD>(units >> 32)};
}

} // namespace

VolumeQueryT SetVolumeQuery(VolumeQueryT query) {
    VolumeQueryT previous = g_volumeQuery;
    g_volumeQuery = query ? query : &QueryVolume;
    return previous;
}

ProcFileReaderT SetProcFileReader(ProcFileReaderT reader) {
    ProcFileReaderT previous = g_reader;
    g_reader = reader ? reader : &ReadWholeFile;
    return previous;
}

bool GetProcessTimes(FILETIME* kernelTime, FILETIME* userTime) {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        return false;
    }
    if (kernelTime) {
        *kernelTime = ToFileTime(usage.ru_stime);
    }
    if (userTime) {
        *userTime = ToFileTime(usage.ru_utime);
    }
    return true;
}

bool GetProcessWorkingSetSize(std::size_t* minimum, std::size_t* maximum) {
    std::string status;
    unsigned long long current = 0;
    unsigned long long peak = 0;
    if (!ReadProcFile("/proc/self/status", status) || !FindKilobytes(status, "VmRSS", current) ||
        !FindKilobytes(status, "VmHWM", peak)) {
        return false;
    }
    if (minimum) {
        *minimum = static_cast<std::size_t>(current);
    }
    if (maximum) {
        *maximum = static_cast<std::size_t>(std::max(current, peak));
    }
    return true;
}

bool GetProcessIoCounters(IO_COUNTERS* counters) {
    std::string io;
    IO_COUNTERS result{};
    if (!ReadProcFile("/proc/self/io", io) || !FindValue(io, "syscr", result.ReadOperationCount) ||
        !FindValue(io, "syscw", result.WriteOperationCount) ||
        !FindValue(io, "rchar", result.ReadTransferCount) ||
        !FindValue(io, "wchar", result.WriteTransferCount)) {
        return false;
    }
    if (counters) {
        *counters = result;
    }
    return true;
}

bool GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    std::string meminfo;
    std::string self;
    unsigned long long total = 0, available = 0, swapTotal = 0, swapFree = 0, used = 0;
    if (!ReadProcFile("/proc/meminfo", meminfo) || !FindKilobytes(meminfo, "MemTotal", total) ||
        !FindKilobytes(meminfo, "MemAvailable", available) ||
        !FindKilobytes(meminfo, "SwapTotal", swapTotal) ||
        !FindKilobytes(meminfo, "SwapFree", swapFree) || total == 0 ||
        !ReadProcFile("/proc/self/status", self) || !FindKilobytes(self, "VmSize", used)) {
        return false;
    }
    available = std::min(available, total);
    // The user part of the 64-bit address space, unless a limit is set.
    unsigned long long addressSpace = 1ULL << 47;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        addressSpace = limit.rlim_cur;
    }
    if (status) {
        MEMORYSTATUSEX s{};
        s.dwLength = sizeof(MEMORYSTATUSEX);
        s.dwMemoryLoad = static_cast<DWORD>((total - available) * 100ULL / total);
        s.ullTotalPhys = total;
        s.ullAvailPhys = available;
        s.ullTotalPageFile = total + swapTotal;
        s.ullAvailPageFile = available + std::min(swapFree, swapTotal);
        s.ullTotalVirtual = addressSpace;
        s.ullAvailVirtual = used < addressSpace ? addressSpace - used : 0;
        s.ullAvailExtendedVirtual = 0;
        *status = s;
    }
    return true;
}

bool GetDiskFreeSpaceEx(const UnicodeString& directory, unsigned long long* freeBytesToCaller,
                        unsigned long long* totalBytes, unsigned long long* totalFreeBytes) {
    const std::string path = NativePath(directory);
    VolumeSpaceT space{};
    if (path.empty() || !g_volumeQuery(path, space)) {
        return false;
    }
    if (freeBytesToCaller) {
        *freeBytesToCaller = space.freeBytesToCaller;
    }
    if (totalBytes) {
        *totalBytes = space.totalBytes;
    }
    if (totalFreeBytes) {
        *totalFreeBytes = space.totalFreeBytes;
    }
    return true;
}
