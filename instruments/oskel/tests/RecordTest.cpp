// The scope channel's memories: the continuous memory on the front-end
// ring, record filling, the display window and the reduction to two chart
// points per display step.
#include "OskelRecords.h"

#include "Chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// Returns n consecutive whole numbers starting at from, so Ramp(5, 6) is 5 to 10. A value then
// tells which sample it was, and a lost or doubled one shows in the comparison.
std::vector<float> Ramp(int from, int n) {
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), static_cast<float>(from));
    return v;
}

// Reads the ring without consuming it. The buffer has two places more than the ring and is cut to
// the count StreamPeek returns, so a peek that reports more than the capacity gives a longer
// vector instead of passing unnoticed.
std::vector<float> PeekAll(const RingBufferT<float>& ring, std::uint32_t offset = 0) {
    std::vector<float> out(ring.Size() + 2, -1.0f);
    out.resize(StreamPeek(ring, out.data(), static_cast<std::uint32_t>(out.size()), offset));
    return out;
}

// ---- Continuous memory ----

TEST(StreamMemory, WriteStopsWhenFullAndPeekCopiesAcrossTheWrap) {
    // Capacity 5: four values go in, three are consumed, so the 4 stays and four places are free.
    // Of the six values 5 to 10 the ring takes 5 to 8 and refuses 9 and 10. An offset skips that
    // many of the oldest values; an offset equal to the filled count leaves nothing to copy.
    RingBufferT<float> ring;
    ring.Resize(5, false);
    auto a = Ramp(1, 4);
    EXPECT_EQ(StreamWrite(ring, a.data(), 4), 4u);
    ring.AdvanceRead(3); // oldest three consumed: the next write wraps
    auto b = Ramp(5, 6);
    EXPECT_EQ(StreamWrite(ring, b.data(), 6), 4u);
    EXPECT_EQ(ring.FilledCount(), 5u);
    EXPECT_EQ(PeekAll(ring), (std::vector<float>{4, 5, 6, 7, 8}));
    EXPECT_EQ(PeekAll(ring, 2), (std::vector<float>{6, 7, 8}));
    EXPECT_TRUE(PeekAll(ring, 5).empty());
    // Peeking never moves the positions.
    EXPECT_EQ(ring.FilledCount(), 5u);
}

// Unlike StreamWrite, which refuses what does not fit, StreamPush makes room by discarding the
// oldest samples. The exception is a single delivery above the capacity, which is cut at its end.
TEST(StreamMemory, PushKeepsTheNewestSamples) {
    struct Case {
        const char* what;
        std::vector<int> deliveries; // sizes, values counting up from 0
        std::vector<float> held;
    };
    // All cases use capacity 5. With deliveries of 4 and 3 the ring is offered 0 to 6 and gives up
    // 0 and 1. With 1 and 8 the second delivery, 1 to 8, pushes out the 0 and is itself cut to 1
    // to 5, so 6 to 8 are lost.
    const Case cases[] = {
        {"fits", {2, 2}, {0, 1, 2, 3}},
        {"drops the oldest", {4, 3}, {2, 3, 4, 5, 6}},
        {"exactly a capacity", {3, 5}, {3, 4, 5, 6, 7}},
        {"one delivery larger than the capacity keeps its first values", {1, 8}, {1, 2, 3, 4, 5}},
        {"many small ones wrap", {2, 2, 2, 2, 2, 1}, {6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        RingBufferT<float> ring;
        ring.Resize(5, false);
        // Runs on across the deliveries, so the values number the samples over the whole case and
        // not within one delivery.
        int next = 0;
        for (int n : c.deliveries) {
            auto v = Ramp(next, n);
            next += n;
            StreamPush(ring, v.data(), static_cast<std::uint32_t>(n));
        }
        EXPECT_EQ(PeekAll(ring), c.held) << c.what;
    }
}

// A resize to a larger size also discards what was held; callers cannot grow the ring and keep its
// samples.
TEST(StreamMemory, ResizeEmptiesAndReleaseFreesTheStorage) {
    RingBufferT<float> ring;
    ring.Resize(4, false);
    auto v = Ramp(0, 3);
    StreamPush(ring, v.data(), 3);
    ring.Resize(6, false);
    EXPECT_EQ(ring.FilledCount(), 0u);
    EXPECT_EQ(ring.Size(), 6u);
    StreamRelease(ring);
    EXPECT_EQ(ring.Size(), 0u);
    // The capacity is checked besides the size because a container that is merely cleared may keep
    // its memory reserved.
    EXPECT_EQ(ring.storage.capacity(), 0u);
    // A released ring takes nothing and gives nothing.
    EXPECT_EQ(StreamPush(ring, v.data(), 3), 0u);
    EXPECT_TRUE(PeekAll(ring).empty());
}

// ---- Record filling ----

TEST(RecordFilling, ADeliveryNeverReachesPastTheRecord) {
    RecordArrayT records(2, std::vector<float>(4, 0.0f));
    // AppendToRecord takes these three by reference and moves them on itself: fill within a
    // record, then current and complete when the record is full. The caller has to hand the same
    // variables to the next call.
    int current = 0, complete = 0, fill = 0;
    auto v = Ramp(1, 7);
    RecordAppendT a = AppendToRecord(records, 2, 4, current, complete, fill, v.data(), 3);
    EXPECT_EQ(a.taken, 3);
    EXPECT_FALSE(a.completed);
    // Only one value fits; the remaining five are dropped, the next record
    // stays untouched.
    a = AppendToRecord(records, 2, 4, current, complete, fill, v.data() + 3, 6);
    EXPECT_EQ(a.taken, 1);
    EXPECT_TRUE(a.completed);
    EXPECT_EQ(records[0], (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(records[1], std::vector<float>(4, 0.0f));
    EXPECT_EQ(current, 1);
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(fill, 0);
    // Completing the last record wraps to the first; the count stays at the
    // number of records.
    for (int k = 0; k < 2; ++k)
        AppendToRecord(records, 2, 4, current, complete, fill, v.data(), 4);
    // Trace: after the first record current is 1 and complete 1. The first pass fills record 1,
    // giving current 0 and complete 2; the second overwrites record 0, giving current 1, while
    // complete stays at 2.
    EXPECT_EQ(current, 1);
    EXPECT_EQ(complete, 2);
}

// The state is checked against the array before anything is written, since each of these
// combinations would otherwise index outside the records or their samples.
TEST(RecordFilling, InconsistentStateTakesNothing) {
    RecordArrayT records(2, std::vector<float>(4, 0.0f));
    auto v = Ramp(1, 4);
    struct Case {
        const char* what;
        int count, length, current, fill;
    };
    // The array itself is always two records of four samples. Valid are current 0 or 1 and fill 0
    // to 3, so current 2 and fill 4 are the first values out of range.
    const Case cases[] = {
        {"no records", 0, 4, 0, 0},        {"count differs from the array", 3, 4, 0, 0},
        {"record shorter than the length", 2, 5, 0, 0}, {"current out of range", 2, 4, 2, 0},
        {"fill at the end", 2, 4, 0, 4},   {"negative fill", 2, 4, 0, -1},
    };
    for (const Case& c : cases) {
        int current = c.current, complete = 0, fill = c.fill;
        const RecordAppendT a =
            AppendToRecord(records, c.count, c.length, current, complete, fill, v.data(), 4);
        EXPECT_EQ(a.taken, 0) << c.what;
        EXPECT_EQ(complete, 0) << c.what;
    }
    EXPECT_EQ(records[0], std::vector<float>(4, 0.0f));
}

// ---- Display window ----

TEST(DisplayWindow, LayoutFollowsTheTimeAxis) {
    // The expected window lists stepStart, startIndex, startTime, count and points. Points is
    // twice the number of display steps, because each step gets a maximum and a minimum.
    struct Case {
        const char* what;
        double tMin, tMax, dt, t0, s;
        int length;
        DisplayWindowT want;
    };
    // 96 kHz, 500 ms before the trigger: 48000 samples ahead of it.
    const double dt96 = 1.0 / 96.0;
    // First case: the start is 0 - 1 = -1, which is sample (-1 + 5) / 0.25 = 16. The window runs
    // one step past tMax to 11, so 12 steps of 4 samples give 48 samples and 24 points. In the
    // third case the record ends at -5 + 100 * 0.25 = 20, leaving 100 - 16 = 84 samples in 21
    // steps.
    const Case cases[] = {
        // Steps of four samples; the window starts one step before tMin.
        {"inside the record", 0.0, 10.0, 0.25, -5.0, 1.0, 100, {-1.0, 16, -1.0, 48, 24}},
        {"before the record starts at sample 0", -20.0, 2.0, 0.25, -5.0, 1.0, 100,
         {-5.0, 0, -5.0, 32, 16}},
        {"past the record end is cut", 0.0, 50.0, 0.25, -5.0, 1.0, 100, {-1.0, 16, -1.0, 84, 42}},
        {"one step per sample at 96 kHz", -500.0, 500.0, dt96, -500.0, dt96, 96000,
         {-500.0, 0, -500.0, 96000, 192000}},
        {"pixel steps at 96 kHz", -500.0, 500.0, dt96, -500.0, 1.25, 96000,
         {-500.0, 0, -500.0, 96000, 2 * 800}},
        {"window after the record", 200.0, 300.0, 0.25, -5.0, 1.0, 100,
         {199.0, 100, 20.0, 0, 0}},
    };
    // A window behind the record keeps its step start of 199, but index and start time stop at the
    // record's end: sample 100 at time 20, with nothing to draw.
    for (const Case& c : cases) {
        const DisplayWindowT w = LayoutDisplayWindow(c.tMin, c.tMax, c.dt, c.t0, c.s, c.length);
        EXPECT_NEAR(w.stepStart, c.want.stepStart, 1e-9) << c.what;
        EXPECT_EQ(w.startIndex, c.want.startIndex) << c.what;
        EXPECT_NEAR(w.startTime, c.want.startTime, 1e-9) << c.what;
        EXPECT_EQ(w.count, c.want.count) << c.what;
        EXPECT_EQ(w.points, c.want.points) << c.what;
    }
}

// NaN is tried besides zero and negative values because every ordered comparison with it is false:
// a check written as s <= 0 would let it pass and the index computation would work on NaN.
TEST(DisplayWindow, BadInputGivesAnEmptyWindow) {
    for (double s : {0.0, -1.0, std::nan("")})
        EXPECT_EQ(LayoutDisplayWindow(0, 10, 0.25, -5, s, 100).count, 0);
    EXPECT_EQ(LayoutDisplayWindow(0, 10, 0.0, -5, 1, 100).count, 0);
    EXPECT_EQ(LayoutDisplayWindow(0, 10, 0.25, -5, 1, 0).count, 0);
    EXPECT_EQ(LayoutDisplayWindow(std::nan(""), 10, 0.25, -5, 1, 100).count, 0);
}

// LayoutSeriesPoints brings an existing series to the wanted length, whether that means fewer or
// more points, and resets the values to 0. The nine points of value 5 make leftovers visible.
TEST(DisplayWindow, SeriesGetsTwoPointsPerStep) {
    TFastLineSeries series(nullptr);
    // A colour set beforehand shows that points added later take over the colour of the series.
    series.SetSeriesColor(clRed);
    for (int i = 0; i < 9; ++i)
        series.AddXY(i, 5.0);
    LayoutSeriesPoints(&series, 6, 0.5, -2.0);
    ASSERT_EQ(series.Count(), 6);
    // Both points of a step share one time, start + (i / 2) * step, shifted by 0.00005. Point 9 of
    // the longer layout belongs to step 4, at -2 + 4 * 0.5 = 0, so its x is just the shift.
    const double xs[] = {-2.0, -2.0, -1.5, -1.5, -1.0, -1.0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(series.XValue(i), xs[i] + 0.00005, 1e-12) << i;
        EXPECT_EQ(series.YValue(i), 0.0) << i;
    }
    LayoutSeriesPoints(&series, 10, 0.5, -2.0);
    ASSERT_EQ(series.Count(), 10);
    EXPECT_NEAR(series.XValue(9), 0.00005, 1e-12);
    EXPECT_EQ(series.Labels(9), UnicodeString(""));
    EXPECT_EQ(series.ValueColor(9), clRed);
    LayoutSeriesPoints(&series, 0, 0.5, -2.0);
    EXPECT_EQ(series.Count(), 0);
}

// ---- Reduction ----

// Per display step the largest and smallest sample in it, found by scanning
// the sample times directly.
std::vector<double> BruteSteps(const std::vector<float>& x, double d, double dt, double start,
                               double s, int steps, double K) {
    // Even points hold the maximum and odd ones the minimum, both scaled by K. Steps without
    // samples keep 0, like the untouched points of the vector they are compared with.
    std::vector<double> y(2 * steps, 0.0);
    for (int k = 0; k < steps; ++k) {
        const double a = start + k * s, b = a + s;
        double lo = INFINITY, hi = -INFINITY;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double t = d + i * dt;
            // Steps include their start and exclude their end. Both borders are moved down by 1e-9
            // so that a sample on a border counts for the later step despite rounding: with steps
            // of 1 from -5, the sample at -4 belongs to step 1.
            if (t >= a - 1e-9 && t < b - 1e-9) {
                lo = std::min<double>(lo, x[i]);
                hi = std::max<double>(hi, x[i]);
            }
        }
        // With no sample in the step lo is still infinite.
        if (std::isfinite(lo)) {
            y[2 * k] = K * hi;
            y[2 * k + 1] = K * lo;
        }
    }
    return y;
}

TEST(Reduction, EachStepKeepsItsMaximumAndMinimum) {
    // A sine of amplitude 3 with a spike of 20 at sample 41. The length of 103 is no multiple of
    // four, so with four samples per step three are left over at the end.
    std::vector<float> x(103);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(std::sin(0.37 * i) * 3.0 + (i == 41 ? 20.0 : 0.0));
    const double dt = 0.25, d = -5.0;
    struct Case {
        const char* what;
        double s;
        bool aligned; // steps hold whole samples: compare step by step
    };
    // A step of 0.625 holds three and two samples in turn: 0, 0.25 and 0.5, then 0.75 and 1.0. For
    // this uneven case only the order within a step and the overall extremes are compared.
    for (const Case& c : {Case{"four samples per step", 1.0, true},
                          Case{"one sample per step", 0.25, true},
                          Case{"uneven 2.5 samples", 0.625, false}}) {
        const DisplayWindowT w = LayoutDisplayWindow(d, d + 103 * dt, dt, d, c.s, 103);
        std::vector<double> y(w.points, 0.0);
        // ReduceToSteps hands each result to a callback as point index and scaled value, so the
        // reduction can be tested on a plain vector without a chart series.
        ReduceToSteps(w.stepStart, d + 103 * dt, c.s, true, true, x.data(), 103, d, dt, 2.0,
                      w.stepStart, w.points, [&](int i, double v) { y[i] = v; });
        if (c.aligned) {
            const auto want = BruteSteps(x, d, dt, w.stepStart, c.s, w.points / 2, 2.0);
            for (int i = 0; i < w.points; ++i)
                EXPECT_NEAR(y[i], want[i], 1e-5) << c.what << " point " << i;
        }
        // Holds for any step width: the first point of a pair is the maximum, the second the
        // minimum.
        for (int i = 0; i < w.points; i += 2)
            EXPECT_GE(y[i], y[i + 1]) << c.what << " step " << i / 2;
        // Neither the spike nor the deepest sample is lost between steps.
        EXPECT_NEAR(*std::max_element(y.begin(), y.end()), 2.0 * x[41], 1e-5) << c.what;
        EXPECT_NEAR(*std::min_element(y.begin(), y.end()),
                    2.0 * *std::min_element(x.begin(), x.end()), 1e-5)
            << c.what;
    }
}

// With only one side wanted, both points of a step get that value, so no point keeps an old one;
// the 99 would show it. The eight samples form two steps: 1, 5, -2, 3 and 0, 4, -6, 2.
TEST(Reduction, OneSidedEnvelopesRepeatTheirValue) {
    const std::vector<float> x = {1, 5, -2, 3, 0, 4, -6, 2};
    for (bool wantMin : {false, true}) {
        std::vector<double> y(4, 99.0);
        ReduceToSteps(0.0, 2.0, 1.0, wantMin, !wantMin, x.data(), 8, 0.0, 0.25, 1.0, 0.0, 4,
                      [&](int i, double v) { y[i] = v; });
        if (wantMin)
            EXPECT_EQ(y, (std::vector<double>{-2, -2, -6, -6}));
        else
            EXPECT_EQ(y, (std::vector<double>{5, 5, 4, 4}));
    }
}

TEST(Reduction, StopsAtTheSeriesEndAndSkipsStepsWithoutSamples) {
    const std::vector<float> x = {1, 2, 3, 4};
    // Samples from t = 2; steps of 1 from t = 0: the first two steps are
    // empty and keep their points, the series ends after three steps.
    TFastLineSeries series(nullptr);
    LayoutSeriesPoints(&series, 6, 1.0, 0.0);
    for (int i = 0; i < 6; ++i)
        series.SetYValue(i, 7.0);
    // The samples lie at 2, 2.5, 3 and 3.5. Step 2 holds the values 1 and 2, which the factor 10
    // turns into 20 and 10 at points 4 and 5. Step 3 would need points 6 and 7, which the series
    // does not have.
    DrawEnvelope(0.0, 10.0, 1.0, &series, true, true, x.data(), 4, 2.0, 0.5, 10.0);
    const double want[] = {7, 7, 7, 7, 20, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(series.YValue(i), want[i]) << i;
    // No samples, no series: nothing happens.
    DrawEnvelope(0.0, 10.0, 1.0, &series, true, true, nullptr, 4, 2.0, 0.5, 10.0);
    DrawEnvelope(0.0, 10.0, 1.0, nullptr, true, true, x.data(), 4, 2.0, 0.5, 10.0);
    EXPECT_EQ(series.YValue(5), 10.0);
}

// A redraw that starts on a step border writes that step, not the one
// before it (partial redraws start on the step grid).
TEST(Reduction, StartOnAStepBorderDrawsThatStep) {
    // One sample per step whose value equals its time, so a drawn step shows its own number.
    const std::vector<float> x = {0, 1, 2, 3, 4};
    for (double gridStart : {0.0, -2.0}) {
        TFastLineSeries series(nullptr);
        LayoutSeriesPoints(&series, 14, 1.0, gridStart);
        // Redraws 3 to 4, and the step that starts at 4 is drawn as well. On the grid from 0 these
        // are points 6 to 9, on the grid from -2 points 10 to 13; the others keep the 0 of the
        // layout.
        DrawEnvelope(3.0, 4.0, 1.0, &series, true, true, x.data(), 5, 0.0, 1.0, 1.0);
        for (int i = 0; i < 14; ++i) {
            const int step = i / 2 + static_cast<int>(gridStart);
            const double want = step >= 3 && step <= 4 ? step : 0.0;
            EXPECT_EQ(series.YValue(i), want) << "grid " << gridStart << " point " << i;
        }
    }
}

} // namespace

// ---- The redraw against the plain position-by-position forms ----

namespace {

// The combinations and the reduction written out one position (one sample)
// at a time: what the redraw gives must be these values bit for bit, so the
// series and with them the picture stay the same.
namespace plain {

// Position i of the display stands for record position startIndex + i. Positions already filled
// come from the current record, later ones from the record completed before it; without such a
// record they are left untouched.
void CopyLatest(const RecordStateT& s, float* display, int startIndex, int first, int n) {
    const float* previous = s.completeRecords > 0 ? s.records[s.PreviousRecord()].data() : nullptr;
    // The lower bound keeps the record position from going negative: with startIndex -50 the first
    // 50 display values are not written.
    for (int i = std::max(first, -startIndex); i < first + n && startIndex + i < s.recordLength;
         ++i) {
        const int pos = startIndex + i;
        if (pos < s.fillPosition)
            display[i] = s.records[s.currentRecord][pos];
        else if (previous != nullptr)
            display[i] = previous[pos];
    }
}

// Kind 0 is the mean, 1 the minimum and 2 the maximum over the records. Without a completed record
// there is nothing to combine and the latest samples are shown.
void Combine(const RecordStateT& s, int kind, float* display, int startIndex, int first, int n) {
    if (s.completeRecords <= 0) {
        CopyLatest(s, display, startIndex, first, n);
        return;
    }
    // While records are still missing, the current one is an extra source as far as it is filled.
    // Once all are complete, the current one is being overwritten and already among those counted,
    // so adding it would count it twice.
    const bool withCurrent = s.completeRecords < s.recordCount;
    const int complete = std::min(s.completeRecords, s.recordCount);
    for (int i = std::max(first, -startIndex); i < first + n && startIndex + i < s.recordLength;
         ++i) {
        const int pos = startIndex + i;
        const bool fresh = withCurrent && pos < s.fillPosition;
        const float c = s.records[s.currentRecord][pos];
        if (kind == 0) {
            // Summed in double in record order, the current record last. Another order could round
            // differently and break the comparison of bits.
            double sum = 0.0;
            for (int r = 0; r < complete; ++r)
                sum += s.records[r][pos];
            int count = complete;
            if (fresh) {
                sum += c;
                ++count;
            }
            display[i] = static_cast<float>(sum / count);
        } else {
            float v = s.records[0][pos];
            // The round with r equal to complete stands for the current record and is left out at
            // positions it has not reached. With one of two records complete and fill 2500,
            // position 100 compares two values and position 3000 takes record 0 alone.
            for (int r = 1; r <= complete; ++r) {
                if (r == complete && !fresh)
                    break;
                const float x = r == complete ? c : s.records[r][pos];
                // std::min and std::max keep the first argument unless the second is strictly
                // better. A NaN already in v therefore stays, a NaN in x is passed over, and of
                // two zeros the earlier one keeps its sign.
                v = kind == 1 ? std::min(v, x) : std::max(v, x);
            }
            display[i] = v;
        }
    }
}

// Needs at least one value, since the first is read before the loop.
void Extremes(const float* v, long long n, float& lo, float& hi) {
    lo = hi = v[0];
    for (long long i = 1; i < n; ++i) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
}

} // namespace plain

// Comparing the bits tells -0 from +0, which == treats as equal, and lets a NaN match an identical
// NaN, which == never does.
std::uint32_t Bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Noise with what the comparisons treat apart: NaNs (also as a block's first
// value), infinities, both zeros as extremes, runs of equal values.
std::vector<float> AwkwardSamples(int n, std::uint32_t seed) {
    std::vector<float> v(static_cast<std::size_t>(n));
    std::uint32_t x = seed;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps in a defined way, so a seed gives the same samples in each
        // run.
        x = x * 1664525u + 1013904223u;
        v[i] = static_cast<float>(static_cast<std::int32_t>(x)) * 1e-9f;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the choice. About three samples in 211 become special values.
        switch ((x >> 8) % 211) {
        case 0:
            v[i] = std::numeric_limits<float>::quiet_NaN();
            break;
        case 1:
            v[i] = std::numeric_limits<float>::infinity();
            break;
        case 2:
            v[i] = -std::numeric_limits<float>::infinity();
            break;
        default:
            break;
        }
    }
    // A stretch that is all zeros of either sign, one whose largest value
    // is a zero, and equal values.
    for (int i = n / 3; i < n / 3 + 300 && i < n; ++i)
        v[i] = (i % 3 == 0) ? -0.0f : 0.0f;
    // Every second value is -0 and the numbers between them are made negative, so a maximum over
    // this stretch depends on how zeros are treated.
    for (int i = n / 2; i < n / 2 + 300 && i < n; ++i)
        v[i] = (i % 2 == 0) ? -0.0f : -std::fabs(v[i]);
    for (int i = 2 * n / 3; i < 2 * n / 3 + 200 && i < n; ++i)
        v[i] = 0.25f;
    return v;
}

TEST(Redraw, CombinationsAreThePlainOnesBitForBit) {
    constexpr int kLength = 5000;
    struct Memory {
        int count, complete, current, fill;
    };
    // Record count, complete records, current record and fill position. The set covers nothing
    // complete, some records missing, and all complete with the current one being overwritten; in
    // the last entry there is no sample at all and the display must stay as it was.
    const Memory memories[] = {{1, 0, 0, 1234}, {1, 1, 0, 0},    {1, 1, 0, 4000},
                               {2, 1, 1, 2500}, {2, 2, 0, 0},    {2, 2, 1, 333},
                               {3, 2, 2, 4999}, {3, 3, 1, 1200}, {3, 0, 0, 0}};
    struct Window {
        int startIndex, first, n;
    };
    // The windows include a start before the record, a partial redraw from index 900, and one of
    // 40 values from 4990 that has to stop at the record's end after ten.
    const Window windows[] = {
        {0, 0, kLength}, {100, 0, 4000}, {-50, 0, 3000}, {700, 900, 2111}, {0, 4990, 40}};
    for (const Memory& m : memories) {
        RecordArrayT records;
        for (int r = 0; r < m.count; ++r)
            records.push_back(AwkwardSamples(kLength, 17u + 31u * r));
        const RecordStateT s{records, m.count, kLength, m.complete, m.current, m.fill};
        for (const Window& w : windows)
            for (int kind = -1; kind <= 2; ++kind) {
                SCOPED_TRACE(::testing::Message()
                             << m.count << "/" << m.complete << "/" << m.current << "/" << m.fill
                             << " at " << w.startIndex << "+" << w.first << " kind " << kind);
                // Both buffers start with 7 and are 100 values longer than a record, so a write
                // outside the requested range shows up as a difference too.
                std::vector<float> got(kLength + 100, 7.0f), want(kLength + 100, 7.0f);
                if (kind < 0) {
                    RecordsCopyLatest(s, got.data(), w.startIndex, w.first, w.n);
                    plain::CopyLatest(s, want.data(), w.startIndex, w.first, w.n);
                } else if (kind == 0) {
                    RecordsCombineMean(s, got.data(), w.startIndex, w.first, w.n);
                    plain::Combine(s, 0, want.data(), w.startIndex, w.first, w.n);
                } else {
                    RecordsCombineExtreme(s, kind == 1, got.data(), w.startIndex, w.first, w.n);
                    plain::Combine(s, kind, want.data(), w.startIndex, w.first, w.n);
                }
                int wrong = 0;
                // The whole buffer is compared. Each mismatch is counted but only the first three
                // are printed.
                for (std::size_t i = 0; i < got.size(); ++i)
                    if (Bits(got[i]) != Bits(want[i]) && ++wrong <= 3)
                        ADD_FAILURE() << "index " << i << ": " << got[i] << " for " << want[i];
                EXPECT_EQ(wrong, 0);
            }
    }
}

// StepExtremes may work in blocks, but it must give what the one-by-one comparison gives,
// including which NaN or zero wins. Lengths 63, 64 and 65 test the change around a block of 64
// values.
TEST(Redraw, StepExtremesAreThoseOfTheRunningComparison) {
    const std::vector<float> v = AwkwardSamples(20000, 5u);
    const std::vector<float> nanFirst = [&v] {
        std::vector<float> w = v;
        w[4000] = std::numeric_limits<float>::quiet_NaN();
        return w;
    }();
    int wrong = 0;
    for (const std::vector<float>* data : {&v, &nanFirst})
        for (long long n : {1LL, 2LL, 63LL, 64LL, 65LL, 97LL, 300LL, 1000LL, 2865LL})
            for (long long from = 0; from + n <= static_cast<long long>(data->size());
                 from += 997 + n) {
                float lo, hi, wantLo, wantHi;
                StepExtremes(data->data() + from, n, lo, hi);
                plain::Extremes(data->data() + from, n, wantLo, wantHi);
                if ((Bits(lo) != Bits(wantLo) || Bits(hi) != Bits(wantHi)) && ++wrong <= 3)
                    ADD_FAILURE() << n << " from " << from << ": " << lo << "," << hi << " for "
                                  << wantLo << "," << wantHi;
            }
    // The stretches of zeros and the NaN at a step's start were met.
    float lo, hi;
    // The step starts with the NaN placed at 4000. No comparison with it is true, so it stays as
    // both extremes.
    StepExtremes(nanFirst.data() + 4000, 500, lo, hi);
    EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
    // Starts at 20000 / 3 = 6666, the first sample of the zero stretch. As 6666 is divisible by 3
    // that sample is -0, and none of the 290 zeros compares as smaller or larger.
    StepExtremes(v.data() + 20000 / 3, 290, lo, hi);
    EXPECT_EQ(Bits(lo), Bits(-0.0f));
    EXPECT_EQ(Bits(hi), Bits(-0.0f));
    // Zeros of both signs as the extreme: the first one met is kept, here
    // the -0 before a +0 that the lanes see first.
    for (const float other : {1.0f, -1.0f}) {
        std::vector<float> zeros(100, other);
        zeros[5] = -0.0f;
        zeros[18] = 0.0f;
        StepExtremes(zeros.data(), 100, lo, hi);
        // Among ones the zeros are the minimum, among minus ones the maximum, so each round checks
        // the side where they win.
        EXPECT_EQ(Bits(other > 0 ? lo : hi), Bits(-0.0f)) << other;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
