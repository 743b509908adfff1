/*
 * Converts trigger times and a sample rate into sample counts, and back into a time when a record
 * is extended to a power of two. PowerOfTwoRecord finds the extended length, which the caller
 * keeps and passes to ComputeRecordTiming for the next start. Conversions from double to int go
 * through TruncToInt, and no function keeps state between calls.
 */
#include "OskelTiming.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace oskel {

namespace {

// trunc towards zero into an int; NaN gives 0, the ends saturate.
int TruncToInt(double value) {
    // Only NaN differs from itself. It and values beyond the int range are caught here because
    // casting them to int is undefined in C++.
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

constexpr int kLargestPowerOfTwo = 1 << 30;

} // namespace

int PlainRecordSamples(double rate, double pretriggerMs, double posttriggerMs) {
    const double samples = rate * (pretriggerMs * 0.001 + posttriggerMs * 0.001);
    return samples > 0.0 ? TruncToInt(samples) : 0;
}

int CeilPowerOfTwo(int count) {
    if (count <= 1)
        return 1;
    if (count > kLargestPowerOfTwo)
        return kLargestPowerOfTwo;
    int power = 1;
    while (power < count)
        power <<= 1;
    return power;
}

RecordTimingT ComputeRecordTiming(double rate, double pretriggerMs, double posttriggerMs,
                                  bool extendTo2n, int powerOfTwoSamples) {
    RecordTimingT timing;
    timing.sampleIntervalMs = 1000.0 / rate;
    timing.pretriggerTime = pretriggerMs * 0.001;
    timing.pretriggerSamples = TruncToInt(rate * timing.pretriggerTime);
    // At 10000 Hz with 20 ms before the trigger, 200 samples are taken; a length of 1024 leaves
    // 824 after it, or 0.0824 s.
    if (extendTo2n && powerOfTwoSamples > timing.pretriggerSamples) {
        timing.posttriggerSamples = powerOfTwoSamples - timing.pretriggerSamples;
        timing.posttriggerTime = timing.posttriggerSamples / rate;
    } else {
        timing.posttriggerTime = posttriggerMs * 0.001;
        timing.posttriggerSamples = TruncToInt(rate * timing.posttriggerTime);
    }
    timing.recordSamples = timing.pretriggerSamples + timing.posttriggerSamples;
    return timing;
}

PowerOfTwoRecordT PowerOfTwoRecord(double rate, double pretriggerMs, double posttriggerMs,
                                   double postMinMs, double postMaxMs) {
    PowerOfTwoRecordT plain;
    plain.samples = PlainRecordSamples(rate, pretriggerMs, posttriggerMs);
    plain.posttriggerMs = posttriggerMs;
    // Also catches NaN, and keeps postFor from dividing by zero.
    if (!(rate > 0.0))
        return plain;

    int samples = CeilPowerOfTwo(PlainRecordSamples(rate, pretriggerMs, posttriggerMs));
    auto postFor = [&](int n) { return n / rate * 1000.0 - pretriggerMs; };
    double post = postFor(samples);
    // At 1000 Hz, 100 + 500 ms are 600 samples, rounded up to 1024, which needs 924 ms after the
    // trigger. With a maximum of 500 ms it is halved to 512 samples and 412 ms, shorter than
    // entered.
    while (post > postMaxMs && samples > 1) {
        samples /= 2;
        post = postFor(samples);
    }
    if (post > postMaxMs || post < postMinMs)
        return plain;
    return {samples, post, true};
}

double SpectrumResolution(double pretriggerTime, double posttriggerTime) {
    const double recordTime = pretriggerTime + posttriggerTime;
    if (!(recordTime > 0.0))
        return 1.0;
    return std::max(1.0, 1.0 / recordTime);
}

double LostTimeLimit(double countdown, std::span<const StatisticsUseT> channels,
                     double recordTime) {
    int a = 1;
    for (const StatisticsUseT& channel : channels) {
        // Counts of 1 or less, and NaN, leave the factor at 1.
        if (channel.statistics && channel.averages > a)
            a = TruncToInt(channel.averages);
    }
    return countdown + a * recordTime;
}

double TriggerDeadTime(double posttriggerTime, bool onePerFrame, double frameRate) {
    if (onePerFrame && frameRate > 0.0)
        return 1.0 / frameRate;
    return posttriggerTime;
}

} // namespace oskel
