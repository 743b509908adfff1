// The peak-table steps of one spectrum update of the multichannel meter's
// spectrum channels, over the widest range a channel searches: lines up to
// 1250 Hz (the hand-arm range) at the finest line spacing the human channels
// ask for at 96000 samples/s (averaging time 9 s, so an FFT of 2^20 points
// and 96000 / 2^20 Hz per line, 13653 lines).
//
//   BM_PeakTableUpdate: work copies, the fine search with its conversion,
//   low-peak filter, ranks and sort, then the chart search over 800 points
//   and the assignment of the fine peaks to the chart points. Counter
//   ratio_to_20_max_passes: its time over 20 plain maximum-with-index passes
//   over the same lines, the fastest of alternating rounds of each.
#include "BenchTiming.h"

#include "Dsp.h"
#include "SpectrumPeaks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using bench_timing::FastestRatio;
using bench_timing::SecondsPer;
using bench_timing::TimedLoop;

constexpr double kLineSpacing = 96000.0 / 1048576.0;
const int kLines = static_cast<int>(1250.0 / kLineSpacing) + 1;
constexpr int kPoints = 800;

// A noise floor with 60 peaks of a flat-top window's width (about 5 lines).
std::vector<float> Spectrum() {
    std::vector<float> x(static_cast<std::size_t>(kLines));
    std::uint32_t state = 4711u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;
    };
    for (float& v : x)
        v = static_cast<float>(0.001 + 0.002 * next());
    for (int p = 0; p < 60; ++p) {
        const int centre = 10 + static_cast<int>(next() * (kLines - 20));
        const double height = 0.01 + next();
        for (int k = -3; k <= 3; ++k)
            x[static_cast<std::size_t>(centre + k)] +=
                static_cast<float>(height * std::exp(-0.5 * k * k));
    }
    return x;
}

struct UpdateT {
    std::vector<float> spectrum = Spectrum();
    std::vector<float> points;
    std::vector<float> work;
    std::vector<float> pointWork;
    double linesPerPoint = static_cast<double>(kLines) / kPoints;
    PeakFloatsT fineValue, fineFrequency, chartValue, chartFrequency;
    PeakIntsT fineBin, fineRankV, fineRankF, chartBin, chartRankV, chartRankF, assigned, width;

    UpdateT() {
        // Each chart point holds the largest of its lines.
        double used = 0;
        for (int l = 0; l < kPoints; ++l) {
            const double lines =
                std::min(std::trunc(linesPerPoint * (l + 1) - used), kLines - used);
            const auto from = static_cast<std::size_t>(used);
            const auto to = static_cast<std::size_t>(used + std::max(lines, 0.0));
            float m = 0;
            for (std::size_t i = from; i < to; ++i)
                m = std::max(m, spectrum[i]);
            points.push_back(m);
            used += std::max(lines, 0.0);
        }
    }

    int Run() {
        work = spectrum;
        SpectrumPeaksT::FindPeaks(work.data(), 0, kLines - 1, 10, fineValue, fineBin);
        SpectrumPeaksT::BinsToFrequencies(kLineSpacing, fineBin, fineFrequency);
        SpectrumPeaksT::DropLowPeaks(5, fineBin, fineValue, fineFrequency);
        SpectrumPeaksT::RankPeaks(fineValue, fineRankV, 1);
        SpectrumPeaksT::RankPeaks(fineFrequency, fineRankF, 0);
        SpectrumPeaksT::SortPeaks(fineValue, fineFrequency, fineBin, fineRankV, fineRankF, 1);
        pointWork = points;
        SpectrumPeaksT::FindPeaks(pointWork.data(), 0, kPoints - 1, 10, chartValue, chartBin);
        SpectrumPeaksT::AssignToBands(0, kPoints, linesPerPoint, kLines, chartBin, chartValue,
                                      chartFrequency, chartRankV, chartRankF, fineBin, fineValue,
                                      fineFrequency, fineRankV, fineRankF, assigned, width);
        return fineBin[0] + assigned[0];
    }

    float MaxPasses() {
        float sum = 0;
        for (int i = 0; i < 20; ++i) {
            int index = 0;
            sum += dspsMaxIdx(spectrum.data(), kLines, index);
        }
        return sum;
    }
};

void BM_PeakTableUpdate(benchmark::State& state) {
    UpdateT u;
    TimedLoop(state, [&u] { benchmark::DoNotOptimize(u.Run()); });
    state.counters["lines"] = kLines;
    int found = 0;
    while (found < PeakSlots && u.fineBin[found] >= 0)
        ++found;
    state.counters["fine_peaks"] = found;
    const int n = std::max<int>(10, static_cast<int>(state.iterations()));
    state.counters["ratio_to_20_max_passes"] = FastestRatio(
        [&u] { benchmark::DoNotOptimize(u.Run()); },
        [&u](int steps) {
            return SecondsPer([&u] { benchmark::DoNotOptimize(u.MaxPasses()); }, steps);
        },
        n);
}

} // namespace

BENCHMARK(BM_PeakTableUpdate)->Unit(benchmark::kMicrosecond);
