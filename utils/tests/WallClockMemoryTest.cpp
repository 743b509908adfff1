#include "WallClockMemory.h"

#include "Clock.h"
#include "DateUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace {

constexpr double kSecond = 1.0 / 86400.0;
// 2026-01-01 12:00:00 UTC as the manual clock counts it.
constexpr std::int64_t kNoonUs = 1767268800000000LL;
// The same instant as a date-time: 46023 days after 1899-12-30, plus half a day.
constexpr double kNoon = 46023.5;
// Date-time arithmetic near 46000 days is exact to about a microsecond.
constexpr double kTolerance = 1e-10;

class WallClockMemoryTest : public ::testing::Test {
protected:
    ScopedTimeZoneT tz_{"UTC"};
    ScopedManualClock clock_{kNoonUs};
};

void ExpectPairs(const WallClockMemoryT& memory,
                 std::initializer_list<std::pair<double, double>> expected) {
    ASSERT_EQ(memory.get_pairs().size(), expected.size());
    auto it = memory.get_pairs().begin();
    for (const auto& [axis, wallClock] : expected) {
        EXPECT_NEAR(it->axis, axis, kTolerance);
        EXPECT_NEAR(it->wall_clock, wallClock, kTolerance);
        ++it;
    }
}

} // namespace

TEST_F(WallClockMemoryTest, WallClockReadsTheProcessClock) {
    WallClockT clock;
    EXPECT_NEAR(clock.now(), kNoon, kTolerance);
    clock_->AdvanceMs(90000);
    EXPECT_NEAR(clock.now(), kNoon + 90 * kSecond, kTolerance);
}

TEST_F(WallClockMemoryTest, ConstructorsAndInit) {
    const TDateTime w = kNoon + 0.25;
    ExpectPairs(WallClockMemoryT(SecondsT(43200.0)), {{0.5, kNoon}});
    ExpectPairs(WallClockMemoryT(w), {{0.0, w}});
    ExpectPairs(WallClockMemoryT(SecondsT(8640.0), w), {{0.1, w}});

    WallClockMemoryT memory(SecondsT(8640.0), w);
    clock_->AdvanceMs(1000);
    memory.init();
    ExpectPairs(memory, {{0.0, kNoon + kSecond}});
    memory.init(SecondsT(86400.0));
    ExpectPairs(memory, {{1.0, kNoon + kSecond}});
    memory.init(w);
    ExpectPairs(memory, {{0.0, w}});
    memory.init(SecondsT(-86400.0), w);
    ExpectPairs(memory, {{-1.0, w}});
    // init leaves no placeholder: the next check keeps the pair.
    memory.check(SecondsT(-86400.0 + 10), w + 10 * kSecond);
    ExpectPairs(memory, {{-1.0, w}});
}

TEST_F(WallClockMemoryTest, PlaceholderIsReplacedByTheFirstCheck) {
    WallClockMemoryT memory;
    ExpectPairs(memory, {{0.0, kNoon}});
    const TDateTime w = kNoon + 0.125;
    memory.check(SecondsT(10.0), w);
    ExpectPairs(memory, {{10 * kSecond, w}});
    // Later checks on the straight continuation record nothing.
    memory.check(SecondsT(20.0), w + 10 * kSecond);
    ExpectPairs(memory, {{10 * kSecond, w}});
}

TEST_F(WallClockMemoryTest, CheckRecordsDeviationsOfASecondOrMore) {
    const TDateTime w0 = kNoon;
    WallClockMemoryT memory(SecondsT(0.0), w0);
    memory.check(SecondsT(5.0), w0 + 5.4 * kSecond); // 0.4 s off
    memory.check(SecondsT(5.0), w0 + 4.1 * kSecond); // 0.9 s off
    ExpectPairs(memory, {{0.0, w0}});
    memory.check(SecondsT(6.0), w0 + 7.5 * kSecond); // 1.5 s off
    ExpectPairs(memory, {{0.0, w0}, {6 * kSecond, w0 + 7.5 * kSecond}});
    memory.check(SecondsT(8.0), w0 + 8.5 * kSecond); // 1 s behind the new pair
    ExpectPairs(memory,
                {{0.0, w0}, {6 * kSecond, w0 + 7.5 * kSecond}, {8 * kSecond, w0 + 8.5 * kSecond}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    memory.check(SecondsT(nan), w0);
    memory.check(SecondsT(9.0), TDateTime(nan));
    EXPECT_EQ(memory.get_pairs().size(), 3u);
}

TEST_F(WallClockMemoryTest, CheckCurrentTimeUsesTheClock) {
    WallClockMemoryT memory(SecondsT(0.0), TDateTime(kNoon));
    clock_->AdvanceMs(10500);
    memory.check_current_time(SecondsT(10.0));
    EXPECT_EQ(memory.get_pairs().size(), 1u);
    clock_->SetUnixMicroseconds(kNoonUs - 3600000000LL); // clock set back an hour
    memory.check_current_time(SecondsT(11.0));
    ExpectPairs(memory, {{0.0, kNoon}, {11 * kSecond, kNoon - 1.0 / 24}});
}

TEST_F(WallClockMemoryTest, GoverningPairAndConversions) {
    const TDateTime w0 = kNoon;
    const TDateTime w1 = kNoon + 3.0; // two days ahead of the continuation
    WallClockMemoryT memory(SecondsT(0.0), w0);
    memory.check(SecondsT(86400.0), w1);
    ASSERT_EQ(memory.get_pairs().size(), 2u);
    const auto first = memory.get_pairs().begin();
    const auto second = std::next(first);

    const struct {
        double axis;
        WallClockMemoryT::PairsT::const_iterator pair;
        double wallClock;
    } cases[] = {
        {-0.5, first, kNoon - 0.5}, // before the first pair: extrapolated
        {0.0, first, kNoon},
        {0.5, first, kNoon + 0.5},
        {1.0, first, kNoon + 1.0}, // at a pair's own time the pair before governs
        {1.0 + 1e-6, second, kNoon + 3.0 + 1e-6},
        {4.0, second, kNoon + 6.0}, // after the last pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(memory.find_axis_time_range(c.axis), c.pair) << c.axis;
        EXPECT_NEAR(memory.axis_to_wall_clock(c.axis), c.wallClock, kTolerance) << c.axis;
        EXPECT_NEAR(memory.sec_to_date_time(SecondsT(c.axis * 86400.0)), c.wallClock, kTolerance)
            << c.axis;
    }
}

TEST_F(WallClockMemoryTest, ForgetBeforeKeepsTheGoverningPair) {
    WallClockMemoryT memory(SecondsT(0.0), TDateTime(kNoon));
    for (int i = 1; i <= 4; ++i) {
        memory.check(SecondsT(i * 100.0), kNoon + i * 110 * kSecond); // each 10 s ahead
    }
    ASSERT_EQ(memory.get_pairs().size(), 5u);
    memory.forget_before(SecondsT(-50.0)); // governed by the first pair
    EXPECT_EQ(memory.get_pairs().size(), 5u);
    memory.forget_before(SecondsT(200.0)); // exactly at pair 2: pair 1 still governs it
    ASSERT_EQ(memory.get_pairs().size(), 4u);
    EXPECT_NEAR(memory.get_pairs().front().axis, 100 * kSecond, kTolerance);
    memory.forget_before(SecondsT(250.0));
    ASSERT_EQ(memory.get_pairs().size(), 3u);
    EXPECT_NEAR(memory.get_pairs().front().axis, 200 * kSecond, kTolerance);
    memory.forget_before(SecondsT(1e9)); // past the end: the last pair stays
    ExpectPairs(memory, {{400 * kSecond, kNoon + 440 * kSecond}});
    memory.forget_before(SecondsT(1e9));
    EXPECT_EQ(memory.get_pairs().size(), 1u);
}

TEST_F(WallClockMemoryTest, RepeatedHourAfterTheClockWasSetBack) {
    // Stream 0..2 h with the clock right; at 2 h of stream the clock goes back an hour.
    const double hour = 1.0 / 24;
    WallClockMemoryT memory(SecondsT(0.0), TDateTime(kNoon));
    memory.check(SecondsT(7200.0), kNoon + hour); // wall clock 13:00 again
    ASSERT_EQ(memory.get_pairs().size(), 2u);

    // 13:30 occurs at 1.5 h and again at 2.5 h of stream time.
    const double w = kNoon + 1.5 * hour;
    EXPECT_NEAR(memory.wall_clock_to_axis_first(w), 1.5 * hour, kTolerance);
    EXPECT_NEAR(memory.wall_clock_to_axis_last(w), 2.5 * hour, kTolerance);
    // Times that occur once give the same answer both ways.
    const struct {
        double wallClock, axis;
    } once[] = {
        {kNoon + 0.5 * hour, 0.5 * hour},
        {kNoon - hour, -hour},
        {kNoon + 3 * hour, 4 * hour},
    };
    for (const auto& c : once) {
        EXPECT_NEAR(memory.wall_clock_to_axis_first(c.wallClock), c.axis, kTolerance);
        EXPECT_NEAR(memory.wall_clock_to_axis_last(c.wallClock), c.axis, kTolerance);
    }
    // One pair: a plain offset.
    WallClockMemoryT single(SecondsT(60.0), TDateTime(kNoon));
    EXPECT_NEAR(single.wall_clock_to_axis_first(kNoon + hour), hour + 60 * kSecond, kTolerance);
    EXPECT_NEAR(single.wall_clock_to_axis_last(kNoon + hour), hour + 60 * kSecond, kTolerance);
}

TEST_F(WallClockMemoryTest, NextRoundWallClockValue) {
    const double minute = 1.0 / 1440;
    WallClockMemoryT memory(SecondsT(0.0), TDateTime(kNoon));

    TDateTime t = 30.2 * kSecond; // 12:00:30.2
    TDateTime round = memory.next_round_wall_clock_value(t, minute);
    EXPECT_NEAR(round, kNoon + minute, kTolerance);
    EXPECT_NEAR(t, 60 * kSecond, kTolerance); // moved by 29.8 s

    t = 0.03 * kSecond; // 12:00:00.03, within 0.1 % of a minute: counts as round
    round = memory.next_round_wall_clock_value(t, minute);
    EXPECT_NEAR(round, kNoon + 0.03 * kSecond, kTolerance);
    EXPECT_NEAR(t, 0.03 * kSecond, kTolerance);

    // Full hours of local time from a recording that started at 10:07:13.
    const double hour = 1.0 / 24;
    const double start = 46023.0 + (10 * 3600 + 7 * 60 + 13) * kSecond;
    WallClockMemoryT recording(SecondsT(0.0), TDateTime(start));
    t = 0.0;
    round = recording.next_round_wall_clock_value(t, hour);
    EXPECT_NEAR(round, 46023.0 + 11 * hour, kTolerance);
    EXPECT_NEAR(t, (52 * 60 + 47) * kSecond, kTolerance);
}

TEST_F(WallClockMemoryTest, NextRoundValueBehindABreakPointContinuesThere) {
    const double minute = 1.0 / 1440;
    WallClockMemoryT memory(SecondsT(0.0), TDateTime(kNoon));
    // At 20 s of stream the wall clock jumps from 12:00:20 to 12:05:40.5.
    memory.check(SecondsT(20.0), kNoon + (5 * 60 + 40.5) * kSecond);
    ASSERT_EQ(memory.get_pairs().size(), 2u);

    TDateTime t = 10 * kSecond;
    const TDateTime round = memory.next_round_wall_clock_value(t, minute);
    // 12:01:00 would lie behind the break; the next round value after it is 12:06:00.
    EXPECT_NEAR(round, kNoon + 6 * minute, kTolerance);
    EXPECT_NEAR(t, (20 + 19.5) * kSecond, kTolerance);

    // Nonsense steps end without looping forever.
    TDateTime u = 10 * kSecond;
    memory.next_round_wall_clock_value(u, 0.0);
    memory.next_round_wall_clock_value(u, -minute);
    memory.next_round_wall_clock_value(u, std::numeric_limits<double>::quiet_NaN());
}
