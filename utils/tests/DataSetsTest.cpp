#include "DataSets.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <limits>

namespace {
using C = std::complex<float>;
using Bins = DataBinSetT<MinMaxValueT<float>, double>;

bool IsEmptyRecord(const MinMaxValueT<float>& r) {
    return r.Minimum == C(FLT_MAX / 2, FLT_MAX / 2) && r.Maximum == C(0, 0) && r.Sum == C(0, 0) &&
           r.Count == 0;
}

// A lookup at x found the bin whose maximum is (re, im), or nothing for NaN.
void ExpectFound(const MinMaxValueT<float>& r, double x, float re, float im) {
    SCOPED_TRACE(::testing::Message() << "x " << x);
    if (std::isnan(re)) {
        EXPECT_TRUE(IsEmptyRecord(r));
    } else {
        EXPECT_NE(r.Count, 0u);
        EXPECT_EQ(r.Maximum, C(re, im));
    }
}

// Width 1 from origin 10: bin 0 holds 1, bins 1 and 3 are empty, bin 2 holds
// 3 and -0.5, bin 4 holds 2i, bin 5 is empty at the end.
struct BinSetFixture : ::testing::Test {
    Bins bins{1.0};
    void SetUp() override {
        bins.BinFor(12.5)->Add(C(3, 0));
        bins.BinFor(12.0)->Add(C(-0.5, 0));
        bins.BinFor(10.9)->Add(C(1, 0));
        bins.BinFor(14.0)->Add(C(0, 2));
        ASSERT_NE(bins.BinFor(15.2), nullptr);
        ASSERT_EQ(bins.Origin(), 10.0);
        ASSERT_EQ(bins.Bins().size(), 6u);
    }
};
} // namespace

TEST(MinMaxValue, EmptyRecordIsHalfTheLargestValueAndAnyValueReplacesIt) {
    EXPECT_TRUE(IsEmptyRecord(MinMaxValueT<float>{}));
    const MinMaxValueT<double> d;
    EXPECT_EQ(d.Minimum, std::complex<double>(DBL_MAX / 2, DBL_MAX / 2));
    EXPECT_TRUE(std::isfinite(std::abs(MinMaxValueT<float>{}.Minimum)));

    MinMaxValueT<float> r;
    r.Add(C(0, 0));
    EXPECT_EQ(r.Minimum, C(0, 0));
    // Equal magnitudes: the earlier value stays the extreme.
    r.Add(C(3, 4));
    r.Add(C(5, 0));
    r.Add(C(0, -5));
    EXPECT_EQ(r.Maximum, C(3, 4));
    EXPECT_EQ(r.Minimum, C(0, 0));
    EXPECT_EQ(r.Sum, C(8, -1));
    EXPECT_EQ(r.Count, 4u);
}

// A position within a millionth of a bin below an edge belongs to the upper
// bin; further below it stays in the lower one. Widths whose multiples round
// below the edge (0.1·3, 0.7·3) are the ones that need it.
TEST(DataBinSet, BinIndexRuleAtEdges) {
    const struct {
        double width, x;
        int bin; // -1: before the first bin
    } cases[] = {
        {0.1, 0.0, 0},          {0.1, 0.3, 3},
        {0.1, 0.1 * 3, 3},      {0.1, 0.3 - 0.5e-7, 3},
        {0.1, 0.3 - 2e-7, 2},   {0.1, 0.35, 3},
        {0.1, 0.4 - 1e-9, 4},   {0.1, -0.5e-7, 0},
        {0.1, -2e-7, -1},       {0.7, 0.7 * 3, 3},
        {0.7, 2.1 - 0.5e-6, 3}, {0.7, 2.1 - 1e-6, 2},
        {0.7, 0.7 * 9, 9},      {0.7, 0.7 * 9 + 0.699, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << " x " << c.x);
        Bins bins(c.width);
        for (int i = 0; i < 10; ++i)
            bins.BinFor((i + 0.5) * c.width)->Add(C(static_cast<float>(i), 0));
        ASSERT_EQ(bins.Origin(), 0.0);
        // A range of one width from x holds exactly x's bin.
        const auto r = bins.GetRange(c.x, c.width);
        if (c.bin < 0) {
            EXPECT_EQ(r.Count, 0u);
            continue;
        }
        ASSERT_EQ(r.Count, 1u);
        EXPECT_EQ(r.Maximum, C(static_cast<float>(c.bin), 0));
        EXPECT_EQ(bins.GetFirstFrom(c.x).Maximum, r.Maximum);
    }
}

TEST(DataBinSet, GrowsAtBothEndsAndMovesTheOrigin) {
    Bins bins(0.5);
    bins.BinFor(2.2)->Add(C(1, 0));
    EXPECT_EQ(bins.Origin(), 2.0);
    EXPECT_EQ(bins.Bins().size(), 1u);
    bins.BinFor(1.1)->Add(C(2, 0));
    EXPECT_EQ(bins.Origin(), 1.0);
    ASSERT_EQ(bins.Bins().size(), 3u);
    EXPECT_EQ(bins.Bins()[0].Count, 1u);
    EXPECT_EQ(bins.Bins()[1].Count, 0u);
    EXPECT_EQ(bins.Bins()[2].Maximum, C(1, 0));
    bins.BinFor(3.9)->Add(C(3, 0));
    ASSERT_EQ(bins.Bins().size(), 6u);
    EXPECT_EQ(bins.Bins()[5].Maximum, C(3, 0));

    // Positions without an index are refused, the set stays as it was.
    EXPECT_EQ(bins.BinFor(std::numeric_limits<double>::quiet_NaN()), nullptr);
    EXPECT_EQ(bins.BinFor(std::numeric_limits<double>::infinity()), nullptr);
    EXPECT_EQ(bins.BinFor(1e300), nullptr);
    EXPECT_EQ(Bins(0.0).BinFor(1.0), nullptr);
    EXPECT_EQ(bins.Bins().size(), 6u);

    bins.Reset();
    EXPECT_EQ(bins.Origin(), 1.0);
    ASSERT_EQ(bins.Bins().size(), 6u);
    for (const auto& b : bins.Bins())
        EXPECT_TRUE(IsEmptyRecord(b));
}

TEST_F(BinSetFixture, GetLastBeforeLooksStrictlyBelowTheBinOfX) {
    const struct {
        double x;
        float found; // maximum's real part of the bin found; NaN: empty record
        float foundIm;
    } cases[] = {
        {5.0, NAN, 0},         // before the origin
        {10.0, NAN, 0},        // in bin 0: nothing below it
        {10.99, NAN, 0},       // still bin 0
        {11.0, 1, 0},          // bin 1 looks at bin 0
        {12.7, 1, 0},          // its own bin 2 is not examined, empty bin 1 is skipped
        {13.0, 3, 0},          // bin 3 finds bin 2
        {13.0 - 0.5e-6, 3, 0}, // counts as bin 3
        {14.5, 3, 0},          // bin 4 skips empty bin 3
        {15.0, 0, 2},          // bin 5 finds bin 4
        {1e9, 0, 2},           // far past the end: the last non-empty bin
    };
    for (const auto& c : cases)
        ExpectFound(bins.GetLastBefore(c.x), c.x, c.found, c.foundIm);
    EXPECT_TRUE(IsEmptyRecord(bins.GetLastBefore(std::numeric_limits<double>::quiet_NaN())));
}

TEST_F(BinSetFixture, GetFirstFromStartsAtTheBinOfX) {
    const struct {
        double x;
        float found, foundIm; // NaN: empty record
    } cases[] = {
        {-1e9, 1, 0},          // far before the origin: raised to bin 0
        {10.5, 1, 0},          // its own bin first
        {11.0, 3, 0},          // empty bin 1 skipped
        {12.99, 3, 0},         // bin 2
        {13.0 - 0.5e-6, 0, 2}, // counts as bin 3, which is empty
        {14.9, 0, 2},          // bin 4
        {15.0, NAN, 0},        // only the empty last bin is left
        {16.0, NAN, 0},        // past the end
    };
    for (const auto& c : cases)
        ExpectFound(bins.GetFirstFrom(c.x), c.x, c.found, c.foundIm);
    EXPECT_TRUE(IsEmptyRecord(bins.GetFirstFrom(std::numeric_limits<double>::quiet_NaN())));
}

TEST_F(BinSetFixture, GetRangeCombinesFromTheBinOfXUpToTheBinOfXPlusDx) {
    // Bin 4 gains a value of the magnitude of bin 2's maximum: the earlier
    // bin's value must stay the maximum of a combination.
    bins.BinFor(14.1)->Add(C(-3, 0));
    const struct {
        double x, dx;
        unsigned count;
        C maximum, minimum, sum;
    } cases[] = {
        {12.0, 1.0, 2, {3, 0}, {-0.5, 0}, {2.5, 0}}, // exactly bin 2
        {12.5, 1.0, 2, {3, 0}, {-0.5, 0}, {2.5, 0}}, // x + dx lies in bin 3: excluded
        {12.0, 0.5, 0, {0, 0}, {FLT_MAX / 2, FLT_MAX / 2}, {0, 0}}, // ends in its own bin
        {10.0, 5.0, 5, {3, 0}, {-0.5, 0}, {0.5, 2}},                // bins 0 to 4, ties keep bin 2
        {14.0, 1.0, 2, {-3, 0}, {0, 2}, {-3, 2}},                   // bin 4
        {0.0, 11.0, 1, {1, 0}, {1, 0}, {1, 0}},       // from below the origin: bin 0 only
        {0.0, 100.0, 5, {3, 0}, {-0.5, 0}, {0.5, 2}}, // capped at the number of bins
        {1e9, 1.0, 0, {0, 0}, {FLT_MAX / 2, FLT_MAX / 2}, {0, 0}},   // past the end
        {0.0, 5.0, 0, {0, 0}, {FLT_MAX / 2, FLT_MAX / 2}, {0, 0}},   // ends before the origin
        {13.0, -2.0, 0, {0, 0}, {FLT_MAX / 2, FLT_MAX / 2}, {0, 0}}, // negative span
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " dx " << c.dx);
        const auto r = bins.GetRange(c.x, c.dx);
        EXPECT_EQ(r.Count, c.count);
        EXPECT_EQ(r.Maximum, c.maximum);
        EXPECT_EQ(r.Minimum, c.minimum);
        EXPECT_EQ(r.Sum, c.sum);
    }
}

TEST(SpectrumDataSet, StartsAsMinimalLinesWithoutBinSet) {
    DataSetT<float> set(0.25, 5);
    EXPECT_EQ(set.Count(), 5u);
    EXPECT_EQ(set.Spacing(), 0.25);
    EXPECT_EQ(set.LastAbscissa(), 1.0);
    for (const auto& p : set.Points())
        EXPECT_EQ(p, C(std::numeric_limits<float>::min(), 0));
    EXPECT_TRUE(IsEmptyRecord(set.Summary()));
    EXPECT_EQ(set.BinSet(), nullptr);
    EXPECT_EQ(set.FillBins(0, 1), -105);

    // Widths not above 0 change nothing.
    set.SetBinWidth(0);
    set.SetBinWidth(-1);
    set.SetBinWidth(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(set.BinSet(), nullptr);
    EXPECT_EQ(set.BinWidth(), 0.0);

    set.SetBinWidth(0.5);
    ASSERT_NE(set.BinSet(), nullptr);
    EXPECT_EQ(set.BinWidth(), 0.5);
    EXPECT_EQ(set.BinSet()->Width(), 0.5);
    EXPECT_EQ(set.FillBins(0, 1), 0);
    EXPECT_EQ(set.BinSet()->Bins().size(), 3u);
    // A new width starts from an empty bin set.
    set.SetBinWidth(0.25);
    EXPECT_TRUE(set.BinSet()->Bins().empty());

    EXPECT_EQ(DataSetT<float>(1.0, 0).LastAbscissa(), 0.0);
}

// Lines 0 to 8 at 0.5 Hz, binned three to a bin.
TEST(SpectrumDataSet, FillBinsTakesTheLinesOfTheRangeIntoMinMaxBins) {
    DataSetT<float> set(0.5, 9);
    const C lines[] = {{1, 0}, {0, -4}, {2, 2}, {-1, 0}, {0, 0.5f},
                       {6, 8}, {3, 0},  {0, 3}, {-2, 0}};
    std::copy(std::begin(lines), std::end(lines), set.Points().begin());
    set.SetBinWidth(1.5);

    const struct {
        double lo, hi;
        double origin;
        unsigned bins;
        unsigned counts[3];
    } cases[] = {
        {0.0, 4.0, 0.0, 3, {3, 3, 3}},
        {-10.0, 1e9, 0.0, 3, {3, 3, 3}}, // clipped to line 0 .. last line
        {0.7, 2.1, 0.0, 2, {2, 3, 0}},   // floor(1.4) = line 1 to ceil(4.2) = line 5
        {3.0, 3.0, 3.0, 1, {1, 0, 0}},   // line 6 only; the first bin sets the origin
        {5.0, 2.0, 0.0, 0, {0, 0, 0}},   // empty range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "lo " << c.lo << " hi " << c.hi);
        set.SetBinWidth(1.5);
        ASSERT_EQ(set.FillBins(c.lo, c.hi), 0);
        const auto& bins = set.BinSet()->Bins();
        EXPECT_EQ(set.BinSet()->Origin(), c.origin);
        ASSERT_EQ(bins.size(), c.bins);
        for (unsigned i = 0; i < c.bins; ++i)
            EXPECT_EQ(bins[i].Count, c.counts[i]) << "bin " << i;
    }

    // All lines: each bin keeps its lines' extremes by magnitude and their sum.
    ASSERT_EQ(set.FillBins(0, 4), 0);
    const auto& bins = set.BinSet()->Bins();
    EXPECT_EQ(bins[0].Maximum, C(0, -4));
    EXPECT_EQ(bins[0].Minimum, C(1, 0));
    EXPECT_EQ(bins[0].Sum, C(3, -2));
    EXPECT_EQ(bins[1].Maximum, C(6, 8));
    EXPECT_EQ(bins[1].Minimum, C(0, 0.5f));
    EXPECT_EQ(bins[2].Maximum, C(3, 0)); // 3 and 3i tie: the lower line stays
    EXPECT_EQ(bins[2].Minimum, C(-2, 0));

    // A later range in front adds bins there and empties the others.
    set.SetBinWidth(1.5);
    ASSERT_EQ(set.FillBins(3.5, 4), 0);
    EXPECT_EQ(set.BinSet()->Origin(), 3.0);
    ASSERT_EQ(set.FillBins(0, 0.5), 0);
    EXPECT_EQ(set.BinSet()->Origin(), 0.0);
    const auto& moved = set.BinSet()->Bins();
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].Count, 2u);
    EXPECT_EQ(moved[2].Count, 0u);
}

// With the bin width equal to the spacing every line has its own bin, also
// where the line's frequency rounds to just below the bin edge, and a one-line
// range at the line's frequency finds exactly that line.
TEST(SpectrumDataSet, FillBinsGivesEveryLineItsOwnBin) {
    for (const double df : {0.1, 0.7, 1.0 / 3, 0.390625}) {
        SCOPED_TRACE(::testing::Message() << "spacing " << df);
        const unsigned n = 4001;
        DataSetT<float> set(df, n);
        for (unsigned i = 0; i < n; ++i)
            set.Points()[i] = C(static_cast<float>(i), 1);
        set.SetBinWidth(df);
        ASSERT_EQ(set.FillBins(0, set.LastAbscissa()), 0);
        const auto* bins = set.BinSet();
        EXPECT_EQ(bins->Origin(), 0.0);
        ASSERT_EQ(bins->Bins().size(), n);
        unsigned wrong = 0;
        for (unsigned i = 0; i < n; ++i) {
            const auto r = bins->GetRange(i * df, df);
            wrong += bins->Bins()[i].Count != 1 || r.Count != 1 || r.Maximum != set.Points()[i];
        }
        EXPECT_EQ(wrong, 0u);
    }
}

namespace {
using Series = DataSetT<double, MinMaxSumValueT<double>>;
using Digital = DataSetT<int, OrValueT<int>>;

std::vector<std::int32_t> Counts(const DataBinSetT<MinMaxSumValueT<double>, double>& b) {
    std::vector<std::int32_t> r;
    for (const auto& bin : b.Bins())
        r.push_back(bin.Count);
    return r;
}
} // namespace

TEST(MinMaxSumValue, EmptyRecordAndStrictCombine) {
    MinMaxSumValueT<double> r;
    EXPECT_EQ(r.Minimum, DBL_MAX);
    EXPECT_EQ(r.Maximum, -DBL_MAX);
    EXPECT_EQ(r.Count, 0);
    EXPECT_EQ(r.Mean(), 0.0);
    r.Add(-DBL_MAX);
    r.Add(2.0);
    EXPECT_EQ(r.Minimum, -DBL_MAX);
    EXPECT_EQ(r.Maximum, 2.0);
    MinMaxSumValueT<double> a;
    a.Add(1.0);
    a.Add(3.0);
    MinMaxSumValueT<double> sum;
    sum.Combine(MinMaxSumValueT<double>{});
    sum.Combine(a);
    EXPECT_EQ(sum.Minimum, 1.0);
    EXPECT_EQ(sum.Maximum, 3.0);
    EXPECT_EQ(sum.Count, 2);
    EXPECT_DOUBLE_EQ(sum.Mean(), 2.0);
}

TEST(OrValue, OrsBitsKeepsLastAndCombineKeepsLastOfNonEmpty) {
    OrValueT<int> r;
    r.Add(1);
    r.Add(4);
    r.Add(0);
    EXPECT_EQ(r.Bits, 5);
    EXPECT_EQ(r.Last, 0);
    EXPECT_EQ(r.Count, 3);
    OrValueT<int> c;
    c.Add(2);
    c.Combine(OrValueT<int>{});
    EXPECT_EQ(c.Last, 2);
    c.Combine(r);
    EXPECT_EQ(c.Bits, 7);
    EXPECT_EQ(c.Last, 0);
    EXPECT_EQ(c.Count, 4);
}

// Bins of width 1 from origin 10: data in bins 0 (max 1), 2 (max 3) and 4
// (max 5); bins 1, 3 and 5 are empty.
struct SampleBinFixture : ::testing::Test {
    DataBinSetT<MinMaxSumValueT<double>, double> bins{1.0};
    void SetUp() override {
        bins.BinFor(10.5)->Add(1.0);
        bins.BinFor(12.0)->Add(3.0);
        bins.BinFor(14.9)->Add(5.0);
        ASSERT_NE(bins.BinFor(15.0), nullptr);
        ASSERT_EQ(bins.Origin(), 10.0);
    }
};

TEST_F(SampleBinFixture, LookupsWithStartLookStrictlyBeforeAndAfterXAndSkipEmptyBins) {
    struct Case {
        double x;
        bool lastFound;
        double lastStart;
        bool firstFound;
        double firstStart;
    };
    const Case cases[] = {
        {9.0, false, 0, true, 10.0},
        {10.0, false, 0, true, 12.0},
        {10.5, true, 10.0, true, 12.0},
        {11.9999999, true, 10.0, true, 14.0}, // within a millionth below an edge: at it
        {12.0, true, 10.0, true, 14.0},
        {13.5, true, 12.0, true, 14.0},
        {15.5, true, 14.0, false, 0},
        {99.0, true, 14.0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x);
        MinMaxSumValueT<double> bin;
        double start = -1;
        ASSERT_EQ(bins.GetLastBefore(c.x, bin, start), c.lastFound);
        if (c.lastFound) {
            EXPECT_EQ(start, c.lastStart);
            EXPECT_EQ(bin.Maximum, c.lastStart - 9.0);
        }
        ASSERT_EQ(bins.GetFirstFrom(c.x, bin, start), c.firstFound);
        if (c.firstFound) {
            EXPECT_EQ(start, c.firstStart);
        }
    }
}

TEST_F(SampleBinFixture, GetRangeWithSpanOfOneBinAtItsStartIsThatBin) {
    const auto r = bins.GetRange(12.0, 1.0);
    EXPECT_EQ(r.Count, 1);
    EXPECT_EQ(r.Maximum, 3.0);
    const auto all = bins.GetRange(8.0, 20.0);
    EXPECT_EQ(all.Count, 3);
    EXPECT_EQ(all.Minimum, 1.0);
    EXPECT_EQ(all.Maximum, 5.0);
    EXPECT_EQ(bins.GetRange(11.0, 1.0).Count, 0);
}

TEST_F(SampleBinFixture, DropBeforeRemovesWholeBinsOnly) {
    EXPECT_EQ(bins.DropBefore(10.9), 0u);
    EXPECT_EQ(bins.Origin(), 10.0);
    EXPECT_EQ(bins.DropBefore(13.0), 3u);
    EXPECT_EQ(bins.Origin(), 13.0);
    EXPECT_EQ(bins.Bins().size(), 3u);
    EXPECT_EQ(bins.DropBefore(100.0), 3u);
    EXPECT_TRUE(bins.Bins().empty());
}

TEST(SampleDataSet, FirstBinnedValueSetsTheOriginOnAMultipleOfTheWidth) {
    Series s(0.01);
    s.Append(0.37, 0.37);
    EXPECT_FALSE(s.AddToBins(0.37, 0.37)); // no bins before the first rebuild
    s.RebuildBins(0.0, 1.0, 0.1);
    ASSERT_NE(s.BinSet(), nullptr);
    EXPECT_NEAR(s.BinSet()->Origin(), 0.3, 1e-12);
    EXPECT_EQ(Counts(*s.BinSet()), (std::vector<std::int32_t>{1}));
    // An earlier value grows the bins at the front by whole widths.
    EXPECT_TRUE(s.AddToBins(5.0, 0.05));
    EXPECT_NEAR(s.BinSet()->Origin(), 0.0, 1e-12);
    EXPECT_EQ(Counts(*s.BinSet()), (std::vector<std::int32_t>{1, 0, 0, 1}));
}

TEST(SampleDataSet, SamplesOnFrameEdgesLandOnePerBinWithTheNudge) {
    // Times computed as k·Δ may round just below k·Δ; with w = Δ each sample
    // still gets the bin that starts at its own time.
    const double frame = 0.1;
    Series s(frame);
    double t = 0.0;
    for (int k = 0; k < 10; ++k, t += frame) // accumulated, as the recorder clock
        s.Append(k, t);
    s.RebuildBins(0.0, 1.0, frame);
    ASSERT_EQ(s.BinSet()->Bins().size(), 10u);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(s.BinSet()->Bins()[k].Count, 1);
        EXPECT_EQ(s.BinSet()->Bins()[k].Maximum, k);
    }
    // Wider bins take no nudge: 0.1 and 0.2 share the bin [0, 0.25).
    s.RebuildBins(0.0, 1.0, 0.25);
    EXPECT_EQ(Counts(*s.BinSet()), (std::vector<std::int32_t>{3, 2, 3, 2}));
}

TEST(SampleDataSet, RebuildTakesOneSampleBeforeAndTwoAfterTheRange) {
    Series s(1.0);
    for (int k = 0; k < 10; ++k)
        s.Append(k, k);
    struct Case {
        double tmin, tmax;
        double firstValue, lastValue;
        std::int32_t count;
    };
    const Case cases[] = {
        {3.5, 5.5, 3, 7, 5},   // 3 | 4 5 | 6 7
        {4.0, 5.0, 3, 7, 5},   // the samples on the edges are inside
        {-5.0, 1.0, 0, 3, 4},  // nothing before the first sample
        {8.5, 20.0, 8, 9, 2},  // nothing after the last
        {20.0, 30.0, 9, 9, 1}, // after the history: the last sample only
        {-9.0, -8.0, 0, 1, 2}, // before the history: the first two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tmin << ".." << c.tmax);
        s.RebuildBins(c.tmin, c.tmax, 1.0);
        const auto all = s.BinSet()->GetRange(-100.0, 200.0);
        EXPECT_EQ(all.Count, c.count);
        EXPECT_EQ(all.Minimum, c.firstValue);
        EXPECT_EQ(all.Maximum, c.lastValue);
    }
}

TEST(SampleDataSet, EmptyRebuildAndBadWidthLeaveEmptyBinsAtOriginZero) {
    Series s(1.0);
    s.RebuildBins(0.0, 1.0, 0.5);
    ASSERT_NE(s.BinSet(), nullptr);
    EXPECT_TRUE(s.BinSet()->Bins().empty());
    EXPECT_EQ(s.BinSet()->Origin(), 0.0);
    EXPECT_EQ(s.BinWidth(), 0.5);
    s.Append(1.0, 1.0);
    for (double w : {0.0, -1.0, std::nan("")}) {
        s.RebuildBins(0.0, 2.0, w);
        EXPECT_TRUE(s.BinSet()->Bins().empty());
        EXPECT_FALSE(s.AddToBins(1.0, 1.0));
        EXPECT_TRUE(s.BinSet()->Bins().empty());
    }
}

TEST(SampleDataSet, ForgetBeforeDropsSamplesAndWholeBins) {
    Series s(1.0);
    for (int k = 0; k < 6; ++k)
        s.Append(k, k);
    s.RebuildBins(0.0, 6.0, 1.0);
    s.ForgetBefore(0.5); // inside the first bin: no bin goes
    EXPECT_EQ(s.Samples().size(), 5u);
    EXPECT_EQ(s.BinSet()->Bins().size(), 6u);
    EXPECT_EQ(s.BinSet()->Origin(), 0.0);
    s.ForgetBefore(3.0);
    EXPECT_EQ(s.Samples().front().Time, 3.0);
    EXPECT_EQ(s.BinSet()->Bins().size(), 3u);
    EXPECT_EQ(s.BinSet()->Origin(), 3.0);
    EXPECT_EQ(s.BinSet()->Bins()[0].Maximum, 3.0);
}

TEST(DigitalDataSet, OrBinsOfWideBinsAndTheFirstSampleSetsTheOrigin) {
    Digital d(1.0);
    const int values[] = {1, 2, 0, 4, 8, 0};
    for (int k = 0; k < 6; ++k)
        d.Append(values[k], 7.0 + k);
    d.RebuildBins(0.0, 100.0, 3.0);
    const auto& b = *d.BinSet();
    EXPECT_EQ(b.Origin(), 6.0);
    ASSERT_EQ(b.Bins().size(), 3u);
    EXPECT_EQ(b.Bins()[0].Bits, 3);
    EXPECT_EQ(b.Bins()[0].Last, 2);
    EXPECT_EQ(b.Bins()[0].Count, 2); // 7, 8 (9 is the next bin's start)
    EXPECT_EQ(b.Bins()[1].Bits, 12);
    EXPECT_EQ(b.Bins()[1].Count, 3);
    EXPECT_EQ(b.Bins()[1].Last, 8);
    EXPECT_EQ(b.Bins()[2].Bits, 0);
    EXPECT_EQ(b.Bins()[2].Count, 1);
}
