// Peak tables of the spectrum channels: at most 20 peaks as parallel arrays,
// the occupied slots first; the first slot with a negative bin ends a table.
// One table runs over the spectral lines (fine table), one over the points
// drawn in the chart (chart table).
#pragma once

#include "UnicodeString.h"

constexpr int PeakSlots = 20;
using PeakFloatsT = float[PeakSlots];
using PeakIntsT = int[PeakSlots];
using PeakFlagsT = unsigned char[PeakSlots];

// Where ShowInGrid writes: column 1 frequency, column 2 value, rows 1 to 20.
class PeakGridT {
public:
    virtual ~PeakGridT() = default;
    virtual void SetCell(int column, int row, const UnicodeString& text) = 0;
};

// Every operation returns 0.
struct SpectrumPeaksT {
    // Takes up to 20 peaks from data[first .. last], largest first, blanking
    // each peak's lobe and falling flanks (within cutPercent of its height)
    // before the next. data is changed: pass a work copy. An empty range
    // leaves the tables as they were.
    static int FindPeaks(float* data, int first, int last, int cutPercent, PeakFloatsT& value,
                         PeakIntsT& bin);
    static int BinsToFrequencies(double resolution, const PeakIntsT& bin, PeakFloatsT& frequency);
    // Drops the peaks below lowPercent of the largest; the order of the rest
    // is not kept.
    static int DropLowPeaks(float lowPercent, PeakIntsT& bin, PeakFloatsT& value,
                            PeakFloatsT& frequency);
    // direction 1: rank 1 for the largest key, else for the smallest.
    static int RankPeaks(const PeakFloatsT& key, PeakIntsT& rank, int direction);
    // Sorts by key (order 1 descending, else ascending), permuting all five
    // arrays alike; bin ends the table.
    static int SortPeaks(PeakFloatsT& key, PeakFloatsT& second, PeakIntsT& bin, PeakIntsT& third,
                         PeakIntsT& fourth, int order);
    // Writes nothing while measuring on a cycle that is no display refresh.
    static int ShowInGrid(PeakGridT& grid, bool measuring, int refreshCounter,
                          const PeakIntsT& bin, const PeakFloatsT& value,
                          const PeakFloatsT& frequency);
    static int MatchPeaks(int offset, const PeakIntsT& chartBin, PeakFloatsT& chartValue,
                          PeakFloatsT& chartFrequency, PeakIntsT& chartRankByValue,
                          PeakIntsT& chartRankByFrequency, const PeakIntsT& fineBin,
                          const PeakFloatsT& fineValue, const PeakFloatsT& fineFrequency,
                          const PeakIntsT& fineRankByValue, const PeakIntsT& fineRankByFrequency);
    // Chart points of linesPerPoint lines each (firstLine the offset, lineCount
    // the lines of the spectrum): gives each fine peak to the chart peak of
    // its point.
    static int AssignToBands(int firstLine, int pointCount, double linesPerPoint, int lineCount,
                             const PeakIntsT& chartBin, PeakFloatsT& chartValue,
                             PeakFloatsT& chartFrequency, PeakIntsT& chartRankByValue,
                             PeakIntsT& chartRankByFrequency, const PeakIntsT& fineBin,
                             const PeakFloatsT& fineValue, const PeakFloatsT& fineFrequency,
                             const PeakIntsT& fineRankByValue,
                             const PeakIntsT& fineRankByFrequency, PeakIntsT& assignedBin,
                             PeakIntsT& width);
    // Removes, in one pass, the occupied slots whose test value is negative.
    static int CompactPeaks(PeakIntsT& bin, PeakFloatsT& a, PeakFloatsT& test, PeakIntsT& b,
                            PeakIntsT& c);
    static int MarkNeighbourPeaks(const PeakIntsT& fineBin, const PeakIntsT& width,
                                  const PeakIntsT& assignedBin, PeakFlagsT& flag);
};
