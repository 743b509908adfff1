// Reading ini files of growing size: a balancing history of n run sections
// (a dozen keys each, every tenth section repeated further down) read into a
// TMemIniFile, then every section and one key of each looked up, and a
// single section holding n keys, and a key=value file of n keys (as a rotor
// data set is read) through the settings reader. The time per section (per key) stays flat
// as n grows; the reported complexity is that of the whole read.
#include "IniFiles.h"
#include "Inihelper.h"
#include "TextFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string FileName(const char* what, long n) {
    return "/tmp/pxinibench-" + std::to_string(::getpid()) + "-" + what + "-" + std::to_string(n) +
           ".ini";
}

std::string RunFile(long n) {
    std::string text =
        "[General]\r\nVersion=1.9\r\n\r\n[Runs]\r\nBalanceRunCount=" + std::to_string(n) +
        "\r\n\r\n";
    for (long i = 0; i < n; ++i) {
        text += "[BalanceRun_" + std::to_string(i) + "]\r\nGroup=2\r\nIndex=" + std::to_string(i) +
                "\r\nState=2\r\nVisible=1\r\nRevFrequencies= 24.5 24.6 24.5\r\n";
        for (int k = 0; k < 6; ++k) {
            text += "UAim" + std::to_string(k) + "__Pl0=0.25;-1.5\r\n";
        }
        text += "MeasureCount_Pl0=0\r\n\r\n";
    }
    for (long i = 0; i < n; i += 10) {
        text += "[balancerun_" + std::to_string(i) + "]\r\nLate=1\r\n";
    }
    return text;
}

std::string BigSection(long n) {
    std::string text = "[Data]\r\n";
    for (long k = 0; k < n; ++k) {
        text += "Key_" + std::to_string(k) + "=" + std::to_string(k * 3) + "\r\n";
    }
    return text;
}

void BM_ReadRunSections(benchmark::State& state) {
    const long n = state.range(0);
    const std::string path = FileName("runs", n);
    SaveFileBytes(UnicodeString(path), RunFile(n));
    std::vector<UnicodeString> names;
    for (long i = 0; i < n; ++i) {
        names.push_back(UnicodeString("BALANCERUN_" + std::to_string(i)));
    }
    for (auto _ : state) {
        TMemIniFile ini{UnicodeString(path)};
        long sum = 0;
        for (const UnicodeString& name : names) {
            sum += ini.ReadInteger(name, "index", 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    ::unlink(path.c_str());
    state.SetComplexityN(n);
    state.counters["sections/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadRunSections)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ReadOneBigSection(benchmark::State& state) {
    const long n = state.range(0);
    const std::string path = FileName("keys", n);
    SaveFileBytes(UnicodeString(path), BigSection(n));
    std::vector<UnicodeString> keys;
    for (long k = 0; k < n; ++k) {
        keys.push_back(UnicodeString("key_" + std::to_string(k)));
    }
    for (auto _ : state) {
        TMemIniFile ini{UnicodeString(path)};
        long sum = 0;
        for (const UnicodeString& key : keys) {
            sum += ini.ReadInteger("data", key, 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    ::unlink(path.c_str());
    state.SetComplexityN(n);
    state.counters["keys/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadOneBigSection)
    ->RangeMultiplier(4)
    ->Range(1000, 256000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ReadKeyValueFile(benchmark::State& state) {
    const long n = state.range(0);
    const std::string path = FileName("config", n);
    SaveFileBytes(UnicodeString(path), BigSection(n));
    std::vector<UnicodeString> keys;
    for (long k = 0; k < n; ++k) {
        keys.push_back(UnicodeString("key_" + std::to_string(k)));
    }
    for (auto _ : state) {
        ConfigIOT config{UnicodeString(path)};
        long sum = 0;
        for (const UnicodeString& key : keys) {
            sum += config.Read(key, 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    ::unlink(path.c_str());
    state.SetComplexityN(n);
    state.counters["keys/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadKeyValueFile)
    ->RangeMultiplier(4)
    ->Range(1000, 256000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
