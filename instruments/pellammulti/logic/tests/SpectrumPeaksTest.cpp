// The peak tables on synthetic spectra: the search, the conversions and the
// reconciliation of the fine table with the chart table.
#include "SpectrumPeaks.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

struct SpkTablesT {
    PeakFloatsT value;
    PeakIntsT bin;
};

SpkTablesT SpkSearch(std::vector<float> data, int first, int last, int cut) {
    SpkTablesT t;
    std::fill(std::begin(t.value), std::end(t.value), 7.0f);
    std::fill(std::begin(t.bin), std::end(t.bin), 7);
    SpectrumPeaksT::FindPeaks(data.data(), first, last, cut, t.value, t.bin);
    return t;
}

std::vector<int> SpkBins(const SpkTablesT& t) {
    std::vector<int> bins;
    for (int b : t.bin)
        if (b >= 0)
            bins.push_back(b);
    return bins;
}

TEST(SpectrumPeaksSearch, EmptyRangeKeepsTablesAndFlatSpectrumHasNoPeak) {
    const SpkTablesT unchanged = SpkSearch({1, 2, 3}, 2, 1, 0);
    EXPECT_EQ(unchanged.bin[0], 7);
    EXPECT_EQ(unchanged.value[19], 7.0f);

    const SpkTablesT flat = SpkSearch({0.0001f, 0.00005f, 0}, 0, 2, 10);
    EXPECT_EQ(flat.bin[0], -1);
    EXPECT_EQ(flat.value[0], -1.0f);
    EXPECT_EQ(flat.bin[19], -1);
}

TEST(SpectrumPeaksSearch, TakesTheTwentyLargestOfTwentyFiveSeparatedPeaks) {
    // Peak q at line 4q + 2 with height q + 1, a low shoulder either side.
    std::vector<float> data(100, 0.0f);
    for (int q = 0; q < 25; ++q) {
        data[4 * q + 2] = static_cast<float>(q + 1);
        data[4 * q + 1] = 0.3f;
        data[4 * q + 3] = 0.2f;
    }
    const SpkTablesT t = SpkSearch(data, 0, 99, 0);
    for (int j = 0; j < PeakSlots; ++j) {
        const int q = 24 - j;
        EXPECT_EQ(t.bin[j], 4 * q + 2) << "slot " << j;
        EXPECT_EQ(t.value[j], static_cast<float>(q + 1)) << "slot " << j;
    }
}

TEST(SpectrumPeaksSearch, BlanksLobeAndFallingFlanksUpToTheNextRise) {
    struct CaseT {
        const char* what;
        std::vector<float> data;
        int cut;
        std::vector<int> bins;
    };
    const std::vector<CaseT> cases = {
        // Cut 0: the falling flanks go (3 at line 3 with them); the rises at
        // line 1 and line 9 stop the walks and are the next peaks.
        {"no cut", {0, 4, 2, 3, 10, 9, 5, 2, 1, 3}, 0, {4, 1, 9}},
        // Cut 20 %: 9.5, 8.5 and 9 lie in the lobe of 10 (above 8) and go
        // although 9.5 falls and rises again; the flank 5, 1.5 goes; 6 rises.
        {"cut 20", {0, 8.5f, 9.5f, 10, 9, 5, 1.5f, 6, 0}, 20, {3, 7}},
        // A rise that stays at or below the lower threshold does not stop the
        // walk: 1.5 beside the flank of 10 goes at 20 %.
        {"low rise", {3, 1, 1.5f, 1, 10, 1, 0}, 20, {4, 0}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        const SpkTablesT t = SpkSearch(c.data, 0, static_cast<int>(c.data.size()) - 1, c.cut);
        EXPECT_EQ(SpkBins(t), c.bins);
        for (std::size_t j = 0; j < c.bins.size(); ++j)
            EXPECT_EQ(t.value[j], c.data[static_cast<std::size_t>(c.bins[j])]);
    }
}

TEST(SpectrumPeaksSearch, RangeNotAtLineZeroBlanksThePeakItFound) {
    // Strong lines before the range must not be reported, and the peak found
    // must be blanked where it lies, not at its offset from line 0.
    std::vector<float> data = {50, 40, 0, 0, 0, 0, 1, 8, 1, 0, 0, 2, 6, 2, 0};
    const SpkTablesT t = SpkSearch(data, 5, 14, 0);
    EXPECT_EQ(SpkBins(t), (std::vector<int>{7, 12}));
    EXPECT_EQ(t.value[0], 8.0f);
    EXPECT_EQ(t.value[1], 6.0f);
}

TEST(SpectrumPeaksTables, DropLowPeaksMovesTheLastSlotIn) {
    PeakIntsT bin = {1, 2, 3, 4, -1};
    PeakFloatsT value = {10, 0.5f, 3, 0.8f, -1};
    PeakFloatsT frequency = {1, 2, 3, 4, -1};
    std::fill(bin + 5, bin + PeakSlots, -1);
    std::fill(value + 5, value + PeakSlots, -1.0f);
    std::fill(frequency + 5, frequency + PeakSlots, -1.0f);
    SpectrumPeaksT::DropLowPeaks(10, bin, value, frequency);
    EXPECT_EQ((std::vector<int>(bin, bin + 4)), (std::vector<int>{1, 3, -1, -1}));
    EXPECT_EQ((std::vector<float>(value, value + 4)), (std::vector<float>{10, 3, -1, -1}));
    EXPECT_EQ((std::vector<float>(frequency, frequency + 4)), (std::vector<float>{1, 3, -1, -1}));
}

TEST(SpectrumPeaksTables, RankAndSort) {
    PeakFloatsT key;
    std::fill(std::begin(key), std::end(key), -1.0f);
    key[0] = 2;
    key[1] = 5;
    key[2] = 5;
    PeakIntsT rank;
    SpectrumPeaksT::RankPeaks(key, rank, 1);
    EXPECT_EQ((std::vector<int>(rank, rank + 4)), (std::vector<int>{3, 1, 2, -1}));
    SpectrumPeaksT::RankPeaks(key, rank, 0);
    EXPECT_EQ((std::vector<int>(rank, rank + 4)), (std::vector<int>{1, 2, 3, -1}));

    // Sorting by frequency ascending keeps each slot's five entries together.
    PeakFloatsT frequency = {30, 10, 20};
    PeakFloatsT value = {1, 2, 3};
    PeakIntsT bin = {3, 1, 2};
    PeakIntsT byValue = {3, 2, 1};
    PeakIntsT byFrequency = {3, 1, 2};
    std::fill(bin + 3, bin + PeakSlots, -1);
    SpectrumPeaksT::SortPeaks(frequency, value, bin, byValue, byFrequency, 0);
    EXPECT_EQ((std::vector<float>(frequency, frequency + 3)), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ((std::vector<float>(value, value + 3)), (std::vector<float>{2, 3, 1}));
    EXPECT_EQ((std::vector<int>(bin, bin + 3)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ((std::vector<int>(byValue, byValue + 3)), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ((std::vector<int>(byFrequency, byFrequency + 3)), (std::vector<int>{1, 2, 3}));
    SpectrumPeaksT::SortPeaks(value, frequency, bin, byValue, byFrequency, 1);
    EXPECT_EQ((std::vector<int>(bin, bin + 3)), (std::vector<int>{2, 1, 3}));
}

TEST(SpectrumPeaksTables, CompactRemovesUntestedSlotsOnePerPass) {
    struct CaseT {
        const char* what;
        int count;
        std::vector<int> negative;
        std::vector<int> bins;
    };
    const std::vector<CaseT> cases = {
        // The slot moved into a removed one is not tested again.
        {"two neighbours", 4, {1, 2}, {0, 2, 3}},
        {"apart", 4, {0, 3}, {1, 2}},
        // A full table loses its first slot: the last slot must end empty,
        // not hold the last peak twice.
        {"full table", 20, {0}, {}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        PeakIntsT bin, b, cc;
        PeakFloatsT a, test;
        for (int i = 0; i < PeakSlots; ++i) {
            const bool used = i < c.count;
            bin[i] = used ? i : -1;
            a[i] = used ? static_cast<float>(i) * 2 : -1.0f;
            test[i] = used ? 1.0f : -1.0f;
            b[i] = cc[i] = bin[i];
        }
        for (int i : c.negative)
            test[i] = -1.0f;
        SpectrumPeaksT::CompactPeaks(bin, a, test, b, cc);
        std::vector<int> expected = c.bins;
        if (c.count == PeakSlots)
            for (int i = 1; i < PeakSlots; ++i)
                expected.push_back(i);
        std::vector<int> got;
        for (int i = 0; i < PeakSlots && bin[i] >= 0; ++i) {
            got.push_back(bin[i]);
            EXPECT_EQ(a[i], static_cast<float>(bin[i]) * 2);
            EXPECT_EQ(b[i], bin[i]);
            EXPECT_EQ(cc[i], bin[i]);
        }
        EXPECT_EQ(got, expected);
        for (std::size_t i = got.size(); i < static_cast<std::size_t>(PeakSlots); ++i)
            EXPECT_EQ(bin[i], -1) << "slot " << i;
    }
}

// A spectrum of 30 lines drawn as 10 points of 3 lines: fine peaks at lines
// 7 (5.0) and 8 (4.0), both in point 2, and 20 (2.0) in point 6.
struct SpkChartFixtureT {
    PeakIntsT fineBin, fineRankV, fineRankF, chartBin, chartRankV, chartRankF, assigned, width;
    PeakFloatsT fineValue, fineFrequency, chartValue, chartFrequency;
    PeakFlagsT flag;

    SpkChartFixtureT() {
        for (int i = 0; i < PeakSlots; ++i) {
            fineBin[i] = fineRankV[i] = fineRankF[i] = chartBin[i] = chartRankV[i] =
                chartRankF[i] = -1;
            fineValue[i] = fineFrequency[i] = chartValue[i] = chartFrequency[i] = -1.0f;
        }
        const int lines[] = {7, 8, 20};
        const float values[] = {5, 4, 2};
        for (int i = 0; i < 3; ++i) {
            fineBin[i] = lines[i];
            fineValue[i] = values[i];
            fineFrequency[i] = static_cast<float>(lines[i]) * 0.5f;
            fineRankV[i] = i + 1;
            fineRankF[i] = i + 1;
        }
        // Chart peaks: point 6 first (its max), then point 2, then point 9
        // that holds no fine peak.
        chartBin[0] = 6;
        chartValue[0] = 2;
        chartBin[1] = 2;
        chartValue[1] = 5;
        chartBin[2] = 9;
        chartValue[2] = 1;
    }
};

TEST(SpectrumPeaksChart, AssignToBandsCompactAndMarkNeighbours) {
    SpkChartFixtureT f;
    SpectrumPeaksT::AssignToBands(0, 10, 3.0, 30, f.chartBin, f.chartValue, f.chartFrequency,
                                  f.chartRankV, f.chartRankF, f.fineBin, f.fineValue,
                                  f.fineFrequency, f.fineRankV, f.fineRankF, f.assigned, f.width);
    EXPECT_EQ((std::vector<int>(f.assigned, f.assigned + 4)), (std::vector<int>{20, 7, -1, -1}));
    EXPECT_EQ(f.chartFrequency[0], 10.0f);
    EXPECT_EQ(f.chartFrequency[1], 3.5f);
    EXPECT_EQ(f.chartFrequency[2], -1.0f);
    EXPECT_EQ(f.chartRankV[1], 1);
    EXPECT_EQ(f.chartRankV[0], 3);
    // Line 8 lost point 2 to line 7; it was then checked against point 3.
    EXPECT_EQ((std::vector<int>(f.width, f.width + 4)), (std::vector<int>{3, 3, 3, -1}));

    SpectrumPeaksT::CompactPeaks(f.chartBin, f.chartValue, f.chartFrequency, f.chartRankV,
                                 f.chartRankF);
    EXPECT_EQ((std::vector<int>(f.chartBin, f.chartBin + 3)), (std::vector<int>{6, 2, -1}));

    SpectrumPeaksT::MarkNeighbourPeaks(f.fineBin, f.width, f.assigned, f.flag);
    EXPECT_EQ(f.flag[0], 0); // line 20 has no unassigned fine peak within 3 lines
    EXPECT_EQ(f.flag[1], 1); // line 8 is one line from line 7
}

TEST(SpectrumPeaksChart, UnevenPointWidthsAndOffset) {
    // 2.5 lines per point from line 4 on: points take 2, 3, 2, 3 ... lines,
    // so point 3 holds lines 11 to 13 and line 12 lands there.
    SpkChartFixtureT f;
    f.fineBin[0] = 12;
    f.fineBin[1] = 3; // before the drawn range: not assigned
    f.fineBin[2] = -1;
    f.chartBin[0] = 3;
    f.chartValue[0] = 0;
    f.chartBin[1] = -1;
    SpectrumPeaksT::AssignToBands(4, 8, 2.5, 30, f.chartBin, f.chartValue, f.chartFrequency,
                                  f.chartRankV, f.chartRankF, f.fineBin, f.fineValue,
                                  f.fineFrequency, f.fineRankV, f.fineRankF, f.assigned, f.width);
    EXPECT_EQ(f.assigned[0], 12);
    EXPECT_EQ(f.chartValue[0], 5.0f);
    EXPECT_EQ(f.width[0], 3);
    EXPECT_EQ(f.width[1], -1);
}

TEST(SpectrumPeaksChart, MatchPeaksCopiesByLineWithOffset) {
    SpkChartFixtureT f;
    f.chartBin[0] = 2; // line 7 at offset 5
    f.chartBin[1] = 15; // line 20
    f.chartBin[2] = 4; // line 9: no fine peak
    SpectrumPeaksT::MatchPeaks(5, f.chartBin, f.chartValue, f.chartFrequency, f.chartRankV,
                               f.chartRankF, f.fineBin, f.fineValue, f.fineFrequency, f.fineRankV,
                               f.fineRankF);
    EXPECT_EQ((std::vector<float>(f.chartFrequency, f.chartFrequency + 3)),
              (std::vector<float>{3.5f, 10.0f, -1.0f}));
    EXPECT_EQ((std::vector<float>(f.chartValue, f.chartValue + 3)),
              (std::vector<float>{5.0f, 2.0f, 1.0f}));
    EXPECT_EQ(f.chartRankF[1], 3);
}

class SpkGridT : public PeakGridT {
public:
    std::map<std::pair<int, int>, UnicodeString> cells;
    void SetCell(int column, int row, const UnicodeString& text) override {
        cells[{column, row}] = text;
    }
};

TEST(SpectrumPeaksGrid, WritesOnRefreshCyclesOnly) {
    PeakIntsT bin;
    PeakFloatsT value, frequency;
    std::fill(std::begin(bin), std::end(bin), -1);
    bin[0] = 25;
    value[0] = 0.125f;
    frequency[0] = 12.5f;
    SpkGridT grid;
    grid.cells[{2, 5}] = "old";
    SpectrumPeaksT::ShowInGrid(grid, true, 3, bin, value, frequency);
    EXPECT_EQ(grid.cells.size(), 1u);

    const UnicodeString sep(UserFormatSettings().DecimalSeparator, 1);
    SpectrumPeaksT::ShowInGrid(grid, true, 0, bin, value, frequency);
    EXPECT_EQ(grid.cells[std::make_pair(1, 1)], UnicodeString("12") + sep + "500");
    EXPECT_EQ(grid.cells[std::make_pair(2, 1)], UnicodeString("0") + sep + "125");
    EXPECT_TRUE(grid.cells[std::make_pair(2, 5)].IsEmpty());
    EXPECT_EQ(grid.cells.size(), 40u);
}

} // namespace
