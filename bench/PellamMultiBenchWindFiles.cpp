// Reading a wind-turbine band's time-data file back for the Analyse page: a
// 600-s file of 2560 values per second (about 80 MB of 52-byte lines).
//
// BM_WindTimeDataRange: one iteration is a first load of 0 s to 5 s and the
// navigator's request for 0 s to 100 s (the points of 5 s to 100 s joined
// after the loaded ones). Counter ratio_to_plain_read: that over reading the
// same bytes of the file with fread into a buffer, timed in the same process.
#include "BenchTiming.h"
#include "TempDir.h"
#include "WindDataFiles.h"
#include "Wind3834Rig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_timing::FastestRatio;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;

constexpr double kRate = 2560.0;
constexpr int kSeconds = 600;
constexpr double kRequestSeconds = 100.0;

// The band file, written once per process.
const std::string& BandFile() {
    static const TempDirT folder("windfilesbench");
    static const std::string path = [] {
        const std::string p = folder.file("Event_1.dat");
        std::FILE* file = nullptr;
        OpenWindTimeFile(nullptr, &file, UnicodeString(p), kRate,
                         EncodeDateTime(2026, 7, 1, 12, 0, 0, 0), 0, 0);
        const int block = static_cast<int>(kRate);
        std::vector<float> x(block), y(block), z(block);
        const float one[3] = {1, 1, 1};
        double running = 0;
        for (int s = 0; s < kSeconds && file; ++s) {
            for (int i = 0; i < block; ++i) {
                const double t = s + i / kRate;
                x[i] = static_cast<float>(std::sin(2 * M_PI * 37 * t));
                y[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 3 * t));
                z[i] = static_cast<float>(0.01 * std::cos(2 * M_PI * 411 * t));
            }
            const float* axes[3] = {x.data(), y.data(), z.data()};
            WriteWindTimeLines(file, axes, one, block, &running, 1.0 / kRate);
        }
        if (file)
            CloseTruncatedFile(&file, std::ftell(file));
        return p;
    }();
    return path;
}

// The bytes up to the last line the request reads.
long RequestBytes(const WindTimeDataT& d) {
    return d.dataStart + static_cast<long>(kRequestSeconds * kRate) * WindDataLineBytes;
}

void BM_WindTimeDataRange(benchmark::State& state) {
    const std::string& path = BandFile();
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    w.ShownTimeDataFile = UnicodeString(path);
    auto load = [&w] {
        w.ReadTimeDataFile(w.ShownTimeDataFile, 0, 5, true, 14);
        w.ReadTimeDataRange(0, kRequestSeconds / 86400.0, 14);
        return w.WindState.storedTimes.size();
    };
    if (load() < 2 * 512 * 99) {
        state.SkipWithError("the request did not load its points");
        return;
    }
    const long bytes = RequestBytes(*w.TimeDataPoints);
    std::vector<char> buffer(1 << 16);
    auto plain = [&] {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        long left = bytes;
        std::size_t sum = 0;
        while (f && left > 0) {
            const std::size_t n =
                std::fread(buffer.data(), 1, std::min<std::size_t>(buffer.size(), left), f);
            if (n == 0)
                break;
            sum += static_cast<unsigned char>(buffer[n - 1]);
            left -= static_cast<long>(n);
        }
        if (f)
            std::fclose(f);
        return sum;
    };
    TimedLoop(state, [&] { benchmark::DoNotOptimize(load()); });
    state.counters["points"] = static_cast<double>(w.WindState.storedTimes.size());
    state.counters["ratio_to_plain_read"] = FastestRatio(
        [&] { benchmark::DoNotOptimize(load()); },
        [&](int steps) { return SecondsPer([&] { benchmark::DoNotOptimize(plain()); }, steps); },
        10);
}
BENCHMARK(BM_WindTimeDataRange)->Unit(benchmark::kMillisecond);

} // namespace
