#include "Logger.h"

#include "SysUtils.h"

#include <string>

namespace {

// Read and written without a lock: installed once at start-up.
LoggerCallbackT g_callback = nullptr;

constexpr int kSourceMaster = 3;
constexpr int kLevelInfo = 0;
constexpr int kLevelWarn = 1;

void Log(int level, const UnicodeString& text) {
    MsgToLogger(kSourceMaster, level, text);
}

UnicodeString Decimal(std::uint64_t value) {
    return UnicodeString(std::to_string(value));
}

} // namespace

void InitLogger(void* callback) {
    g_callback = reinterpret_cast<LoggerCallbackT>(callback);
}

void MsgToLogger(int source, int level, wchar_t* text) {
    if (g_callback) {
        g_callback(source, level, text);
    }
}

void MsgToLogger(int source, int level, const UnicodeString& text) {
    if (!g_callback)
        return;
    std::wstring wide = text.ToWString();
    g_callback(source, level, wide.data());
}

UnicodeString file_time_to_string(FILETIME* duration) {
    if (!duration) {
        return UnicodeString();
    }
    const std::uint64_t t =
        (static_cast<std::uint64_t>(duration->dwHighDateTime) << 32) | duration->dwLowDateTime;
    const std::uint64_t ms = (t % 10000000ULL) / 10000ULL;
    const std::uint64_t seconds = (t / 10000000ULL) % 60;
    const std::uint64_t minutes = (t / 600000000ULL) % 60;
    const std::uint64_t hours = (t / 36000000000ULL) % 24;
    const std::uint64_t days = (t / 864000000000ULL) & 0x7FFFFFFFULL;

    UnicodeString text;
    const bool withDays = days != 0;
    const bool withHours = withDays || hours != 0;
    const bool withMinutes = withHours || minutes != 0;
    if (withDays) {
        text += Decimal(days) + " d ";
    }
    if (withHours) {
        text += Decimal(hours) + " h ";
    }
    if (withMinutes) {
        text += Decimal(minutes) + " m ";
    }
    const char* pad = ms < 10 ? "00" : (ms < 100 ? "0" : "");
    text += Decimal(seconds) + "." + pad + Decimal(ms) + " s";
    return text;
}

UnicodeString byte_count_to_string(std::uint64_t count) {
    static const char* const units[] = {"b", "k", "M", "G", "T", "P", "E"};
    UnicodeString text = Decimal(count % 1024) + units[0];
    count /= 1024;
    // 2^64 has at most seven groups of 1024, so the units never run out.
    for (int unit = 1; count != 0 && unit < 7; ++unit) {
        text = Decimal(count % 1024) + units[unit] + "_" + text;
        count /= 1024;
    }
    return text;
}

void LogFreeDiskSize(UnicodeString path) {
    const UnicodeString dir = ExtractFileDir(path);
    if (dir.IsEmpty()) {
        return;
    }
    unsigned long long freeBytes = 0;
    if (!GetDiskFreeSpaceEx(dir, &freeBytes, nullptr, nullptr)) {
        Log(kLevelWarn, "Free space on " + dir + " unknown");
        return;
    }
    static const char* const units[] = {" B", " kB", " MB", " GB", " TB", " PB", " EB"};
    double v = static_cast<double>(freeBytes);
    int i = 0;
    while (v > 1024.0) {
        v /= 1024.0;
        ++i;
    }
    const UnicodeString size =
        i < 7 ? FloatToStrF(v, ffFixed, 4, 1, UserFormatSettings()) + units[i] : ">999 EB";
    Log(kLevelInfo, "Free space on " + dir + "   " + size);
}

void LogProcessStatistics() {
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(&kernel, &user)) {
        Log(kLevelInfo, "Kernel time: " + file_time_to_string(&kernel) +
                            ", User time: " + file_time_to_string(&user));
    } else {
        Log(kLevelWarn, "GetProcessTimes failed.");
    }

    std::size_t minimum = 0;
    std::size_t maximum = 0;
    if (GetProcessWorkingSetSize(&minimum, &maximum)) {
        Log(kLevelInfo, "RAM pages min: " + Decimal(minimum) + ", max: " + Decimal(maximum));
    } else {
        Log(kLevelWarn, "GetProcessWorkingSetSize failed.");
    }

    IO_COUNTERS io{};
    if (GetProcessIoCounters(&io)) {
        Log(kLevelInfo, "IO-count, read: " + Decimal(io.ReadOperationCount) + " (" +
                            byte_count_to_string(io.ReadTransferCount) +
                            "), write: " + Decimal(io.WriteOperationCount) + " (" +
                            byte_count_to_string(io.WriteTransferCount) +
                            "), other: " + Decimal(io.OtherOperationCount) + " (" +
                            byte_count_to_string(io.OtherTransferCount) + ")");
    } else {
        Log(kLevelWarn, "GetProcessIOCounters failed.");
    }

    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    if (GlobalMemoryStatusEx(&memory)) {
        UnicodeString text = "System memory: " + Decimal(memory.dwMemoryLoad) + "% used";
        const std::uint64_t amounts[] = {memory.ullTotalPhys,     memory.ullAvailPhys,
                                         memory.ullTotalPageFile, memory.ullAvailPageFile,
                                         memory.ullTotalVirtual,  memory.ullAvailVirtual};
        static const char* const labels[] = {" total physical memory", " free physical memory",
                                             " total paging file",     " free paging file",
                                             " total virtual memory",  " free virtual memory"};
        for (int i = 0; i < 6; ++i) {
            text += ", " + byte_count_to_string(amounts[i]) + labels[i];
        }
        Log(kLevelInfo, text);
    } else {
        Log(kLevelWarn, "GlobalMemoryStatusEx failed.");
    }
}
