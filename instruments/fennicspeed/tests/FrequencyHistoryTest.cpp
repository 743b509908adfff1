// The speed history of a measurement: one entry per speed bin, times that
// follow the clock, and the reader that thins it to drawing steps.
#include "FrequencyHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<double, double>>;

// A history as the measurement start creates it.
FrequencyHistoryT NewHistory(double width) {
    FrequencyHistoryT history(width, width * 1e-6);
    history.AddEntry(0.0, 0.0);
    return history;
}

Entries EntriesOf(const FrequencyHistoryT& history) {
    Entries entries;
    for (std::size_t k = 0; k < history.Count(); ++k)
        entries.emplace_back(history.Speeds[k], history.Times[k]);
    return entries;
}

void ExpectEntries(const FrequencyHistoryT& history, const Entries& expected) {
    const Entries actual = EntriesOf(history);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(actual[k].first, expected[k].first, 1e-9);
        EXPECT_DOUBLE_EQ(actual[k].second, expected[k].second);
    }
}

struct AddCase {
    const char* name;
    // (speed, time) samples added to a new history of width 0.2.
    Entries samples;
    Entries expected;
};

TEST(FrequencyHistory, AddKeepsOneEntryPerSpeedBin) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const AddCase cases[] = {
        {"a speed in bin 0 only moves the first entry's time", {{0.15, 1.0}}, {{0.0, 1.0}}},
        {"a new bin ends the previous entry where it begins", {{10.05, 2.0}}, {{0.0, 2.0}, {10.0, 2.0}}},
        {"the same bin again moves the last time only",
         {{10.05, 2.0}, {10.1, 3.0}},
         {{0.0, 2.0}, {10.0, 3.0}}},
        {"the next bin is a new entry",
         {{10.05, 2.0}, {10.1, 3.0}, {10.3, 4.0}},
         {{0.0, 2.0}, {10.0, 4.0}, {10.2, 4.0}}},
        {"a speed just below an edge is floored into the lower bin",
         {{10.19999999, 1.0}},
         {{0.0, 1.0}, {10.0, 1.0}}},
        {"a return to an earlier bin is a new entry",
         {{10.05, 1.0}, {0.1, 2.0}},
         {{0.0, 1.0}, {10.0, 2.0}, {0.0, 2.0}}},
        {"speeds that are not finite add nothing",
         {{nan, 1.0}, {inf, 2.0}, {10.05, 3.0}},
         {{0.0, 3.0}, {10.0, 3.0}}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrequencyHistoryT history = NewHistory(0.2);
        for (const auto& [speed, time] : c.samples)
            history.Add(speed, time);
        ExpectEntries(history, c.expected);
    }
}

TEST(FrequencyHistory, TimesFollowANonDecreasingClock) {
    FrequencyHistoryT history = NewHistory(0.2);
    // A run-up and coast-down with a speed that wobbles across bin edges.
    for (int cycle = 1; cycle <= 400; ++cycle) {
        const double t = cycle * 0.0625;
        const double speed = 20.0 - std::abs(t - 12.5) * 1.5 + 0.15 * std::sin(cycle * 1.7);
        history.Add(speed, t);
    }
    ASSERT_EQ(history.Speeds.size(), history.Times.size());
    for (std::size_t k = 1; k < history.Count(); ++k) {
        EXPECT_LE(history.Times[k - 1], history.Times[k]) << k;
        EXPECT_GT(std::abs(history.Speeds[k] - history.Speeds[k - 1]), 0.1) << k;
        EXPECT_NEAR(std::remainder(history.Speeds[k], 0.2), 0.0, 1e-9) << k;
    }
    EXPECT_DOUBLE_EQ(history.Times.back(), 400 * 0.0625);
}

// A history with the given (speed, time) entries after the first (0, 0).
FrequencyHistoryT HistoryWith(const Entries& entries) {
    FrequencyHistoryT history = NewHistory(0.2);
    for (const auto& [speed, time] : entries)
        history.AddEntry(speed, time);
    return history;
}

// The points a drawer takes: SeekBefore, then Next until false or past the
// end of the visible time range.
Entries Draw(const FrequencyHistoryT& history, double width, double from, double to) {
    FrequencyHistoryReaderT reader(&history, width);
    double speed = 0.0;
    double time = 0.0;
    reader.SeekBefore(from, speed, time);
    Entries points;
    for (;;) {
        const bool more = reader.Next(speed, time);
        if (time >= to)
            break;
        points.emplace_back(speed, time);
        if (!more)
            break;
    }
    return points;
}

TEST(FrequencyHistoryReader, SeekBeforeFindsTheLastEntryBeforeATime) {
    const FrequencyHistoryT history = HistoryWith({{10.0, 1.0}, {10.2, 2.0}, {12.0, 3.0}});
    struct Case {
        double time;
        double speed;
        double entryTime;
        std::uint32_t index;
    } const cases[] = {
        {-1.0, 0.0, 0.0, 0},  // before the first entry
        {0.0, 0.0, 0.0, 0},   // at the first entry's time
        {0.5, 0.0, 0.0, 0},   // the first entry is the last one before
        {1.0, 0.0, 0.0, 0},   // an entry at exactly the time is not before it
        {1.5, 10.0, 1.0, 1},
        {3.0, 10.2, 2.0, 2},
        {3.5, 0.0, 0.0, 4},   // after the last entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        FrequencyHistoryReaderT reader(&history, 1.0);
        double speed = -1.0;
        double time = -1.0;
        reader.SeekBefore(c.time, speed, time);
        EXPECT_DOUBLE_EQ(speed, c.speed);
        EXPECT_DOUBLE_EQ(time, c.entryTime);
        EXPECT_EQ(reader.Index, c.index);
    }
}

TEST(FrequencyHistoryReader, NextSkipsEntriesWithinTheDrawingStep) {
    const FrequencyHistoryT history =
        HistoryWith({{0.4, 1.0}, {10.0, 2.0}, {10.2, 3.0}, {10.8, 4.0}, {11.0, 5.0}, {9.6, 6.0}});
    struct Case {
        const char* name;
        double width;
        Entries expected;
    } const cases[] = {
        // From speed 0 the step [0, 1] swallows 0.4; [10, 11] swallows 10.2
        // and 10.8, while 11.0 plus the tolerance leaves it.
        {"one-hertz steps", 1.0, {{10.0, 2.0}, {11.0, 5.0}, {9.6, 6.0}, {9.6, 6.0}}},
        {"steps finer than the bins keep every entry",
         0.1,
         {{0.4, 1.0}, {10.0, 2.0}, {10.2, 3.0}, {10.8, 4.0}, {11.0, 5.0}, {9.6, 6.0}, {9.6, 6.0}}},
        {"one step for everything leaves only the end", 100.0, {{9.6, 6.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entries points = Draw(history, c.width, 0.0, 100.0);
        ASSERT_EQ(points.size(), c.expected.size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_DOUBLE_EQ(points[k].first, c.expected[k].first);
            EXPECT_DOUBLE_EQ(points[k].second, c.expected[k].second);
        }
    }
}

TEST(FrequencyHistoryReader, EndsOnTheLastEntryAndStaysThere) {
    const FrequencyHistoryT history = HistoryWith({{10.0, 2.0}, {12.0, 3.0}});
    FrequencyHistoryReaderT reader(&history, 1.0);
    double speed = 0.0;
    double time = 0.0;
    reader.SeekBefore(2.5, speed, time);
    EXPECT_DOUBLE_EQ(speed, 10.0);
    EXPECT_TRUE(reader.Next(speed, time));
    EXPECT_DOUBLE_EQ(speed, 12.0);
    EXPECT_FALSE(reader.Next(speed, time));
    EXPECT_DOUBLE_EQ(speed, 12.0);
    EXPECT_DOUBLE_EQ(time, 3.0);
    // Further calls report the end again without running past it.
    for (int i = 0; i < 3; ++i) {
        speed = 0.0;
        EXPECT_FALSE(reader.Next(speed, time));
        EXPECT_DOUBLE_EQ(speed, 12.0);
        EXPECT_EQ(reader.Index, history.Count());
    }
    // A window that starts after the whole history draws only the end.
    EXPECT_EQ(Draw(history, 1.0, 10.0, 20.0), (Entries{{12.0, 3.0}}));
}

} // namespace
