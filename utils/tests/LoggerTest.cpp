/*
 * Checks that log messages reach the installed callback and that the logged texts for times, byte
 * counts, free disk space and process statistics read exactly as expected. The callbacks append to
 * two global lists, which the tests read back after each logging call. Replaceable hooks stand in
 * for the volume query and for the reader of the /proc files, so the figures are fixed in advance,
 * while two tests keep the real sources and check only what holds on any machine. The hooks and
 * the number format are process-wide, so the fixture puts them back after each test.
 */
#include "Logger.h"

#include "ProcessInfo.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct LoggedT {
    int source;
    int level;
    std::wstring text;
    // The address the callback was given, kept only for comparison: text is the copy to read
    // later, since the caller's buffer may be gone by then.
    const wchar_t* pointer;
};

// The callbacks are plain function pointers and cannot carry state of their own, so what they
// record has to be global.
std::vector<LoggedT> g_first;
std::vector<LoggedT> g_second;

void FirstCallback(int source, int level, wchar_t* text) {
    g_first.push_back({source, level, text, text});
}

void SecondCallback(int source, int level, wchar_t* text) {
    g_second.push_back({source, level, text, text});
}

// InitLogger takes its callback as an untyped pointer, so the compiler no longer checks the
// signature after this cast; the LoggerCallbackT parameter is the last place where a wrong one is
// caught.
void* AsHook(LoggerCallbackT callback) {
    return reinterpret_cast<void*>(callback);
}

std::string Narrow(const std::wstring& text) {
    return UnicodeString(text.c_str()).ToUtf8();
}

class LoggerTest : public ::testing::Test {
protected:
    // Clears the lists before the test rather than after it, so messages recorded late in one test
    // never count in the next.
    void SetUp() override {
        g_first.clear();
        g_second.clear();
    }
    // Undoes every setting a test may have changed. The tests on real volumes and on this process
    // install no hook of their own and rely on the null set here; English puts back the decimal
    // point after the German case.
    void TearDown() override {
        InitLogger(nullptr);
        SetProcFileReader(nullptr);
        SetVolumeQuery(nullptr);
        SetUserFormatSettings(TFormatSettings::English());
    }
};

// Splits a count of 100 ns units into the two 32-bit halves of a FILETIME. The low half alone
// holds only about 429 seconds, so the 3599 s case already needs the high one.
FILETIME Units(std::uint64_t t) {
    return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

// 10000 units of 100 ns make one millisecond.
constexpr std::uint64_t kMs = 10000ULL;
constexpr std::uint64_t kSecond = 1000 * kMs;

} // namespace

TEST_F(LoggerTest, MessagesReachOnlyTheInstalledCallback) {
    wchar_t text[] = L"before";
    MsgToLogger(3, 0, text); // no callback yet: dropped

    InitLogger(AsHook(&FirstCallback));
    // Installing a second callback replaces the first instead of adding to it, which the empty
    // g_first shows below.
    InitLogger(AsHook(&SecondCallback));
    wchar_t warning[] = L"warn";
    MsgToLogger(3, 1, warning);
    EXPECT_TRUE(g_first.empty());
    ASSERT_EQ(g_second.size(), 1u);
    EXPECT_EQ(g_second[0].source, 3);
    EXPECT_EQ(g_second[0].level, 1);
    // The same address, not just the same text: the message is handed on without a copy.
    EXPECT_EQ(g_second[0].pointer, warning);

    InitLogger(nullptr);
    MsgToLogger(0, 2, warning);
    EXPECT_EQ(g_second.size(), 1u);
}

TEST(LoggerFormat, FileTimeToString) {
    // Leading units that are zero are left out, but once a larger unit appears all smaller ones
    // follow, even at zero: 86405 s is one day and 5 s and gives "1 d 0 h 0 m 5.000 s".
    const struct {
        std::uint64_t units;
        const char* text;
    } cases[] = {
        {0, "0.000 s"},
        {9 * kMs, "0.009 s"},
        {61 * kSecond + 500 * kMs, "1 m 1.500 s"},
        {3599 * kSecond + 999 * kMs, "59 m 59.999 s"},
        {7200 * kSecond + 7 * kMs, "2 h 0 m 0.007 s"},
        {86405 * kSecond, "1 d 0 h 0 m 5.000 s"},
        // beyond 32 bits of units: the high half counts
        {10 * 86400 * kSecond + 3600 * kSecond + 60 * kSecond + 42 * kMs, "10 d 1 h 1 m 0.042 s"},
    };
    for (const auto& c : cases) {
        FILETIME ft = Units(c.units);
        EXPECT_EQ(file_time_to_string(&ft).ToUtf8(), c.text) << c.units;
    }
}

TEST(LoggerFormat, ByteCountToString) {
    // Each unit holds the remainder below 1024 of the next: 1536 is 1 * 1024 + 512, so "1k_512b".
    // The largest 64-bit count is one byte short of 16E, which leaves 15E and 1023 in every unit
    // below.
    const struct {
        std::uint64_t count;
        const char* text;
    } cases[] = {
        {0, "0b"},
        {1023, "1023b"},
        {1024, "1k_0b"},
        {1536, "1k_512b"},
        {5ULL * 1024 * 1024 * 1024 + 3, "5G_0M_0k_3b"},
        {UINT64_MAX, "15E_1023P_1023T_1023G_1023M_1023k_1023b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(byte_count_to_string(c.count).ToUtf8(), c.text) << c.count;
    }
}

namespace {

// What FixedVolume reports and the path it was last asked for. The fixture does not reset them, so
// a test sets g_freeBytes before it logs.
unsigned long long g_freeBytes = 0;
std::string g_queriedPath;

bool FixedVolume(const std::string& path, VolumeSpaceT& space) {
    g_queriedPath = path;
    // All figures of the volume are the same, so these tests do not tell which of them the logger
    // prints.
    space = {g_freeBytes, g_freeBytes, g_freeBytes};
    return true;
}

bool NoVolume(const std::string&, VolumeSpaceT&) {
    return false;
}

} // namespace

TEST_F(LoggerTest, FreeDiskSizeText) {
    InitLogger(AsHook(&FirstCallback));
    SetVolumeQuery(&FixedVolume);
    // The size is divided by 1024 while it is above 1024, then shown with one decimal: 1000000 /
    // 1024 = 976.56 gives "976.6 kB", and the largest count rounds up to "16.0 EB".
    const struct {
        unsigned long long bytes;
        const char* size;
    } cases[] = {
        {0, "0.0 B"},     {1024, "1024.0 B"}, // no division at exactly 1024
        {1025, "1.0 kB"}, {1000000, "976.6 kB"}, {5ULL << 40, "5.0 TB"}, {UINT64_MAX, "16.0 EB"},
    };
    for (const auto& c : cases) {
        g_first.clear();
        g_freeBytes = c.bytes;
        LogFreeDiskSize("/data/records/run.dat");
        ASSERT_EQ(g_first.size(), 1u);
        EXPECT_EQ(g_first[0].source, 3);
        EXPECT_EQ(g_first[0].level, 0);
        EXPECT_EQ(Narrow(g_first[0].text), std::string("Free space on /data/records   ") + c.size);
    }
    // The query gets the directory without the file name or a trailing slash, the same text that
    // the message shows.
    EXPECT_EQ(g_queriedPath, "/data/records");

    g_first.clear();
    g_freeBytes = 1000000;
    // Only the decimal sign follows the user's format: the same 1000000 bytes now read "976,6 kB".
    SetUserFormatSettings(TFormatSettings::German());
    LogFreeDiskSize("/data/run.dat");
    ASSERT_EQ(g_first.size(), 1u);
    EXPECT_EQ(Narrow(g_first[0].text), "Free space on /data   976,6 kB");
}

TEST_F(LoggerTest, FreeDiskSizeWithoutDirectoryOrAnswer) {
    InitLogger(AsHook(&FirstCallback));
    SetVolumeQuery(&FixedVolume);
    // A bare file name and an empty one have no directory to ask about, so nothing is logged, not
    // even a warning.
    LogFreeDiskSize("run.dat");
    LogFreeDiskSize("");
    EXPECT_TRUE(g_first.empty());

    // A directory whose volume gives no answer is still reported, at level 1 instead of 0.
    SetVolumeQuery(&NoVolume);
    LogFreeDiskSize("/unreachable/run.dat");
    ASSERT_EQ(g_first.size(), 1u);
    EXPECT_EQ(g_first[0].source, 3);
    EXPECT_EQ(g_first[0].level, 1);
    EXPECT_EQ(Narrow(g_first[0].text), "Free space on /unreachable unknown");
}

TEST_F(LoggerTest, FreeDiskSizeOfRealVolumes) {
    InitLogger(AsHook(&FirstCallback));
    // Declared outside the block because the expected texts are built from it after tmp has gone
    // out of scope.
    std::filesystem::path dir;
    {
        TempDirT tmp("logger_test");
        dir = tmp.path();
        LogFreeDiskSize(UnicodeString((dir / "file.dat").string()));
        // The directory "missing" is never created, so the real query has to fail for it.
        LogFreeDiskSize(UnicodeString((dir / "missing" / "file.dat").string()));
    }

    ASSERT_EQ(g_first.size(), 2u);
    EXPECT_EQ(g_first[0].level, 0);
    // The free size differs from run to run, so only the text before it is compared; rfind from
    // position 0 is a test for a prefix.
    EXPECT_EQ(Narrow(g_first[0].text).rfind("Free space on " + dir.string() + "   ", 0), 0u);
    EXPECT_EQ(g_first[1].level, 1);
    EXPECT_EQ(Narrow(g_first[1].text), "Free space on " + (dir / "missing").string() + " unknown");
}

namespace {

bool CannedProc(const char* path, std::string& content) {
    if (std::strcmp(path, "/proc/self/status") == 0) {
        // The peak of 2048 kB becomes the 2097152 bytes given as max, the current 1024 kB the
        // 1048576 given as min.
        content = "Name:\ttest\nVmHWM:\t    2048 kB\nVmRSS:\t    1024 kB\nVmSize:\t  4096 kB\n";
    } else if (std::strcmp(path, "/proc/self/io") == 0) {
        content = "rchar: 1536\nwchar: 0\nsyscr: 12\nsyscw: 3\nread_bytes: 0\n";
    } else if (std::strcmp(path, "/proc/meminfo") == 0) {
        // Used memory comes from MemAvailable, not MemFree: (16 GiB - 4 GiB) / 16 GiB is 75%. The
        // paging file counts memory and swap together: 16G + 1G = 17G in total, and 4G + 1M free.
        content = "MemTotal:       16777216 kB\nMemFree:   100 kB\n"
                  "MemAvailable:    4194304 kB\nSwapTotal:  1048576 kB\nSwapFree: 1024 kB\n";
    } else {
        return false;
    }
    return true;
}

bool RefusingProc(const char*, std::string&) {
    return false;
}

// Readable, but not what the kernel writes there.
bool GarbledProc(const char*, std::string& content) {
    // The read succeeds here and the parsing must fail: a word for a number, no number at all, and
    // a negative size.
    content = "rchar: lots\nsyscr:\nVmRSS: -5 kB\n";
    return true;
}

} // namespace

TEST_F(LoggerTest, ProcessStatisticsFromProcFiles) {
    InitLogger(AsHook(&FirstCallback));
    SetProcFileReader(&CannedProc);
    LogProcessStatistics();
    // One message for each statistic in a fixed order: times, working set, I/O counts, system
    // memory. The tests below index g_first by it.
    ASSERT_EQ(g_first.size(), 4u);
    for (const LoggedT& m : g_first) {
        EXPECT_EQ(m.source, 3);
        EXPECT_EQ(m.level, 0) << Narrow(m.text);
    }
    const std::string times = Narrow(g_first[0].text);
    // The times are those of the running test and cannot be foretold, so only the words around
    // them are compared.
    EXPECT_EQ(times.rfind("Kernel time: ", 0), 0u) << times;
    EXPECT_NE(times.find(" s, User time: "), std::string::npos) << times;
    EXPECT_EQ(Narrow(g_first[1].text), "RAM pages min: 1048576, max: 2097152");
    EXPECT_EQ(Narrow(g_first[2].text),
              "IO-count, read: 12 (1k_512b), write: 3 (0b), other: 0 (0b)");
    const std::string memory = Narrow(g_first[3].text);
    EXPECT_EQ(memory.rfind("System memory: 75% used, 16G_0M_0k_0b total physical memory, "
                           "4G_0M_0k_0b free physical memory, 17G_0M_0k_0b total paging file, "
                           "4G_1M_0k_0b free paging file, ",
                           0),
              0u)
        << memory;
    EXPECT_NE(memory.find(" total virtual memory, "), std::string::npos);
    // The last 20 characters are exactly this ending; the figures before it depend on the address
    // space of the process.
    EXPECT_EQ(memory.substr(memory.size() - 20), " free virtual memory");
}

TEST_F(LoggerTest, ProcessStatisticsWhenProcIsUnreadable) {
    InitLogger(AsHook(&FirstCallback));
    // A file that cannot be read and one that makes no sense must lead to the same three warnings.
    for (ProcFileReaderT reader : {&RefusingProc, &GarbledProc}) {
        g_first.clear();
        SetProcFileReader(reader);
        LogProcessStatistics();
        ASSERT_EQ(g_first.size(), 4u);
        EXPECT_EQ(g_first[0].level, 0); // times come from getrusage
        const char* failures[] = {"GetProcessWorkingSetSize failed.",
                                  "GetProcessIOCounters failed.", "GlobalMemoryStatusEx failed."};
        for (int i = 0; i < 3; ++i) {
            // Message 0 holds the times, so the warnings start at index 1.
            EXPECT_EQ(g_first[i + 1].source, 3);
            EXPECT_EQ(g_first[i + 1].level, 1);
            EXPECT_EQ(Narrow(g_first[i + 1].text), failures[i]);
        }
    }
}

TEST_F(LoggerTest, ProcessStatisticsOfThisProcess) {
    InitLogger(AsHook(&FirstCallback));
    LogProcessStatistics();
    // Whatever the sandbox allows: four messages, each a statistic or its warning.
    ASSERT_EQ(g_first.size(), 4u);
    const char* prefixes[] = {
        "Kernel time: ", "RAM pages min: ", "IO-count, read: ", "System memory: "};
    for (int i = 0; i < 4; ++i) {
        const std::string text = Narrow(g_first[i].text);
        if (g_first[i].level == 0) {
            EXPECT_EQ(text.rfind(prefixes[i], 0), 0u) << text;
        } else {
            EXPECT_EQ(g_first[i].level, 1);
            // The last 8 characters are the common end of the three warnings, whichever call they
            // name.
            EXPECT_EQ(text.substr(text.size() - 8), " failed.") << text;
        }
    }
}
