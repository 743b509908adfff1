// Timing of a benchmark's steps outside google-benchmark's own loop, for
// ratios between two kinds of step timed in the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace bench_timing {

// Seconds per step over n steps.
template <class Step> double SecondsPer(Step&& step, int n) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        step();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / n;
}

// Seconds per step of `measured` over seconds per step of `reference`, n
// steps of each in alternating rounds; the fastest round of each side counts,
// so load from elsewhere on the machine weighs on neither. `reference` is a
// callable taking the steps to time and returning seconds per step, so it
// can set up around its timing.
template <class Measured, class Reference>
double FastestRatio(Measured&& measured, Reference&& reference, int n) {
    constexpr int kRounds = 5;
    const int perRound = std::max(1, (n + kRounds - 1) / kRounds);
    double best = 1e300;
    double bestReference = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        bestReference = std::min(bestReference, reference(perRound));
        best = std::min(best, SecondsPer(measured, perRound));
    }
    return best / bestReference;
}

// The benchmark's loop over the step; seconds per iteration.
template <class Step> double TimedLoop(benchmark::State& state, Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        step();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / static_cast<double>(state.iterations());
}

} // namespace bench_timing
