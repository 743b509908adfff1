// Record timing of the oscilloscope as plain arithmetic: a record is the
// stretch of samples around one trigger instant, pre-trigger part before it,
// post-trigger part after it. The window feeds these functions from its edits
// and its memory-depth panel; nothing here touches a control.
//
// Times in the edits are milliseconds, the window keeps seconds; sample
// counts are truncated towards zero throughout.
#pragma once

#include <span>

namespace oskel {

// Derived record timing of one start.
struct RecordTimingT {
    double sampleIntervalMs = 0.1;
    double pretriggerTime = 0.0; // s
    double posttriggerTime = 0.0; // s
    int pretriggerSamples = 0;
    int posttriggerSamples = 0;
    int recordSamples = 0;
};

// Timing from the edits at a sample rate. With extendTo2n the record is
// powerOfTwoSamples long and the post-trigger part is what is left after the
// pre-trigger part; a power-of-two length that leaves no post-trigger sample
// (never computed, or from another rate) is not used: the post-trigger edit
// counts then as for a plain record.
RecordTimingT ComputeRecordTiming(double rate, double pretriggerMs, double posttriggerMs,
                                  bool extendTo2n, int powerOfTwoSamples);

// trunc(rate × (pre ms × 0.001 + post ms × 0.001)); 0 for a rate or a sum that
// is not positive, saturated at the largest int.
int PlainRecordSamples(double rate, double pretriggerMs, double posttriggerMs);

// The smallest power of two not below count; 1 for 0 and below. Saturates at
// 2^30.
int CeilPowerOfTwo(int count);

// Record length extended to a power of two and the post-trigger time that
// fills it.
struct PowerOfTwoRecordT {
    int samples = 0;
    double posttriggerMs = 0.0;
    // false: the extension did not fit the post-trigger edit's limits; the
    // post-trigger time is the entered one and samples the plain length.
    bool extended = false;
};

// The power of two is halved while the post-trigger time it needs exceeds
// postMaxMs; when the result then lies below postMinMs, or no halving brings
// it within the maximum, the extension is dropped for these times.
PowerOfTwoRecordT PowerOfTwoRecord(double rate, double pretriggerMs, double posttriggerMs,
                                   double postMinMs, double postMaxMs);

// Frequency resolution of the dominant-frequency spectrum over one record,
// Hz: 1 / record time, at least 1 Hz.
double SpectrumResolution(double pretriggerTime, double posttriggerTime);

// One shown channel as the lost-time limit sees it.
struct StatisticsUseT {
    bool statistics = false; // "Signalstatistik" ticked
    double averages = 1.0;
};

// Countdown (s) plus the largest averaging count of the channels with
// statistics on (at least 1, truncated) times the record time (s).
double LostTimeLimit(double countdown, std::span<const StatisticsUseT> channels,
                     double recordTime);

// Dead time of the trigger after each trigger instant, s: the post-trigger
// time, or one frame period when only one trigger per display frame is
// allowed (a frame rate that is not positive keeps the post-trigger time).
double TriggerDeadTime(double posttriggerTime, bool onePerFrame, double frameRate);

} // namespace oskel
