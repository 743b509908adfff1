// The head injury criterion's window search on records at the device's
// highest sample rate (96 kHz), a noisy crash pulse of 80 g in the first
// 40 ms of the record.
//
//   BM_HIC15: running sums and the search with a 15 ms maximum on a 1 s
//   record. Counter ratio_to_one_pass: its time over the time of one pass
//   over the same samples (the running sums alone), the fastest of
//   alternating rounds of each.
//   BM_HICWholeTime/<ms>: the same with no maximum ("gesamte Zeit", every
//   width up to n - 1, so O(n²) window sums) on records of 100 ms and 1 s.
//   Counter ratio_to_hic15: its time over the HIC 15 search on the same
//   record, so the growth with the record length shows.
#include "BenchTiming.h"

#include "OskelHIC.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using bench_timing::FastestRatio;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;

constexpr double kRate = 96000.0;
constexpr double kDtMs = 1000.0 / kRate;

// A crash pulse with reproducible noise (in g).
std::vector<float> CrashRecord(double seconds) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> x(n);
    std::uint32_t state = 12345u;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 3.0;
        const double t = static_cast<double>(i) * kDtMs;
        const double pulse = t < 40.0 ? 80.0 * std::sin(M_PI * t / 40.0) : 0.0;
        x[i] = static_cast<float>(2.0 + pulse + noise);
    }
    return x;
}

struct Search {
    explicit Search(std::vector<float> record)
        : x(std::move(record)), sums(x.size()) {}

    int Pass() {
        return oskel::HICRunningSums(x.data(), static_cast<int>(x.size()), false, sums.data());
    }
    // widthMs 0: no maximum.
    double Run(double widthMs) {
        const int n = Pass();
        const int widest =
            widthMs > 0.0 ? static_cast<int>(std::floor(widthMs / kDtMs + 0.5)) : n - 1;
        return oskel::HICSearch(sums.data(), n, widest).best;
    }

    std::vector<float> x;
    std::vector<double> sums;
};

void BM_HIC15(benchmark::State& state) {
    Search s(CrashRecord(1.0));
    const double perSearch = TimedLoop(state, [&s] { benchmark::DoNotOptimize(s.Run(15.0)); });
    state.counters["samples"] = static_cast<double>(s.x.size());
    state.counters["hic"] = oskel::HICValue(s.Run(15.0), kDtMs, 9.80665);
    state.counters["realtime_factor"] = 1.0 / perSearch;
    const int n = std::max<int>(10, static_cast<int>(state.iterations()));
    state.counters["ratio_to_one_pass"] = FastestRatio(
        [&s] { benchmark::DoNotOptimize(s.Run(15.0)); },
        [&s](int steps) { return SecondsPer([&s] { benchmark::DoNotOptimize(s.Pass()); }, steps); },
        n);
}

void BM_HICWholeTime(benchmark::State& state) {
    Search s(CrashRecord(static_cast<double>(state.range(0)) * 0.001));
    const double perSearch = TimedLoop(state, [&s] { benchmark::DoNotOptimize(s.Run(0.0)); });
    state.counters["samples"] = static_cast<double>(s.x.size());
    state.counters["hic"] = oskel::HICValue(s.Run(0.0), kDtMs, 9.80665);
    double hic15 = 1e300;
    for (int round = 0; round < 5; ++round)
        hic15 = std::min(hic15,
                         SecondsPer([&s] { benchmark::DoNotOptimize(s.Run(15.0)); }, 2));
    state.counters["ratio_to_hic15"] = perSearch / hic15;
}

} // namespace

BENCHMARK(BM_HIC15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HICWholeTime)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);
