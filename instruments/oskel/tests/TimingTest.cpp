// Record timing of the scope: the power-of-two extension of a record, the
// sample counts of one start, the spectrum resolution of the dominant
// frequency, the lost-time limit and the trigger's dead time.
#include "OskelTiming.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace oskel;

// ---- power-of-two extension ----

struct PowerCase {
    const char* name;
    double rate, preMs, postMs, postMin, postMax;
    int samples;
    double postMs_;
    bool extended;
};

class PowerOfTwo : public ::testing::TestWithParam<PowerCase> {};

TEST_P(PowerOfTwo, LengthAndPosttrigger) {
    const PowerCase& c = GetParam();
    const PowerOfTwoRecordT r = PowerOfTwoRecord(c.rate, c.preMs, c.postMs, c.postMin, c.postMax);
    EXPECT_EQ(r.samples, c.samples);
    EXPECT_NEAR(r.posttriggerMs, c.postMs_, 1e-3);
    EXPECT_EQ(r.extended, c.extended);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerOfTwo,
    ::testing::Values(
        // 96000 Hz: 96000 samples → 131072, 1365.333 - 500 ms.
        PowerCase{"HalfSecondEach", 96000, 500, 500, 50, 60000, 131072, 865.333, true},
        PowerCase{"OneSecondEach", 96000, 1000, 1000, 50, 60000, 262144, 1730.667, true},
        // 1730.667 ms is above a 1000 ms limit: halved once.
        PowerCase{"HalvedUnderLimit", 96000, 1000, 1000, 50, 1000, 131072, 365.333, true},
        // Exactly a power of two stays.
        PowerCase{"ExactPower", 65536, 0, 1000, 50, 60000, 65536, 1000.0, true},
        // One sample more doubles ...
        PowerCase{"OneAbove", 65537, 0, 1000, 50, 60000, 131072, 131072.0 / 65.537, true},
        // ... or halves back when the doubled length needs too long a post-trigger.
        PowerCase{"OneAboveLimited", 65537, 0, 1000, 50, 1500, 65536, 65536.0 / 65.537, true},
        // Halving lands below the edit's minimum: the times stay as entered.
        PowerCase{"BelowMinimum", 96000, 1000, 100, 50, 300, 105600, 100.0, false},
        // Not even one sample fits the maximum: plain record.
        PowerCase{"NothingFits", 1000, 0, 100, 0, 0.5, 100, 100.0, false},
        // No samples at all: 2^0 = 1 sample, post-trigger from it.
        PowerCase{"ZeroTimes", 1000, 0, 0, 0, 60000, 1, 1.0, true},
        // A rate of 0 never divides: plain, as entered.
        PowerCase{"ZeroRate", 0, 500, 500, 50, 60000, 0, 500.0, false}),
    [](const ::testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

TEST(PowerOfTwoHelpers, CeilingAndPlainLength) {
    struct {
        int count, power;
    } const ceil[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {65536, 65536}, {65537, 131072},
                      {(1 << 30) + 1, 1 << 30}, {INT_MAX, 1 << 30}};
    for (const auto& c : ceil)
        EXPECT_EQ(CeilPowerOfTwo(c.count), c.power) << c.count;

    EXPECT_EQ(PlainRecordSamples(48000, 0, 1000), 48000);
    EXPECT_EQ(PlainRecordSamples(96000, 1000, 1000), 192000);
    // Truncation, not rounding.
    EXPECT_EQ(PlainRecordSamples(1000, 0.9, 0.9), 1);
    EXPECT_EQ(PlainRecordSamples(96000, -1000, 0), 0);
    EXPECT_EQ(PlainRecordSamples(1e12, 1e6, 1e6), INT_MAX);
    EXPECT_EQ(PlainRecordSamples(std::nan(""), 1, 1), 0);
}

// ---- timing of one start ----

TEST(RecordTiming, PlainRecordFromTheEdits) {
    const RecordTimingT t = ComputeRecordTiming(48000, 0, 1000, false, 0);
    EXPECT_DOUBLE_EQ(t.sampleIntervalMs, 1000.0 / 48000);
    EXPECT_EQ(t.pretriggerSamples, 0);
    EXPECT_EQ(t.posttriggerSamples, 48000);
    EXPECT_EQ(t.recordSamples, 48000);
    EXPECT_DOUBLE_EQ(t.posttriggerTime, 1.0);

    const RecordTimingT u = ComputeRecordTiming(1000, 2.9, 7.9, false, 0);
    EXPECT_EQ(u.pretriggerSamples, 2);
    EXPECT_EQ(u.posttriggerSamples, 7);
    EXPECT_EQ(u.recordSamples, 9);
}

TEST(RecordTiming, PowerOfTwoRecordKeepsItsLength) {
    // The edit shows the rounded post-trigger time; the record is the power of two.
    const PowerOfTwoRecordT r = PowerOfTwoRecord(96000, 500, 500, 50, 60000);
    const RecordTimingT t = ComputeRecordTiming(96000, 500, std::round(r.posttriggerMs), true, r.samples);
    EXPECT_EQ(t.recordSamples, 131072);
    EXPECT_EQ(t.pretriggerSamples, 48000);
    EXPECT_EQ(t.posttriggerSamples, 83072);
    EXPECT_NEAR(t.posttriggerTime, 0.865333, 1e-6);
}

TEST(RecordTiming, UnusablePowerOfTwoFallsBackToTheEdit) {
    // Never extended (0), or shorter than the pre-trigger part: no negative
    // post-trigger part, the entered time counts.
    for (int stale : {0, 1000, 48000}) {
        const RecordTimingT t = ComputeRecordTiming(96000, 500, 500, true, stale);
        EXPECT_EQ(t.posttriggerSamples, 48000) << stale;
        EXPECT_EQ(t.recordSamples, 96000) << stale;
    }
}

// ---- dominant frequency, lost time, dead time ----

TEST(RecordTiming, SpectrumResolution) {
    EXPECT_DOUBLE_EQ(SpectrumResolution(1.0, 1.0), 1.0); // 2 s: the minimum
    EXPECT_DOUBLE_EQ(SpectrumResolution(0.1, 0.15), 4.0);
    EXPECT_DOUBLE_EQ(SpectrumResolution(0.0, 0.0), 1.0);
}

TEST(RecordTiming, LostTimeLimit) {
    const std::vector<StatisticsUseT> both{{true, 10}, {true, 20}};
    EXPECT_DOUBLE_EQ(LostTimeLimit(2.0, both, 0.5), 12.0);
    const std::vector<StatisticsUseT> off{{false, 10}, {false, 20}};
    EXPECT_DOUBLE_EQ(LostTimeLimit(2.0, off, 0.5), 2.5);
    // Only ticked channels count; the count is truncated.
    const std::vector<StatisticsUseT> mixed{{false, 50}, {true, 7.9}};
    EXPECT_DOUBLE_EQ(LostTimeLimit(0.0, mixed, 1.0), 7.0);
    EXPECT_DOUBLE_EQ(LostTimeLimit(1.0, {}, 0.25), 1.25);
}

TEST(RecordTiming, TriggerDeadTime) {
    EXPECT_DOUBLE_EQ(TriggerDeadTime(1.0, true, 8.0), 0.125);
    EXPECT_DOUBLE_EQ(TriggerDeadTime(1.0, false, 8.0), 1.0);
    EXPECT_DOUBLE_EQ(TriggerDeadTime(0.3, true, 0.0), 0.3);
}

} // namespace
