/*
 * Finds the largest peaks of a spectrum and carries their exact values over to the coarser peaks
 * of a chart. FindPeaks fills bins and values, BinsToFrequencies derives the frequencies from the
 * bins, and dropping, ranking and sorting then work on these parallel arrays. MatchPeaks or
 * AssignToBands copies fine peaks into the chart table; the widths and assigned bins of
 * AssignToBands are the input of MarkNeighbourPeaks. The functions keep no state: the caller owns
 * the tables, and slot i must mean the same peak in each array of a table.
 */
#include "SpectrumPeaks.h"

#include "Dsp.h"
#include "Formathelper.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Blanks one side of a peak: first the main lobe above upper, then the
// falling flank down to the next rise or down to lower. step is -1 or +1.
void BlankFlank(float* x, int from, int end, int step, double peak, double upper, double lower) {
    // On the flank, prev is the bin visited just before, even if that bin has been blanked, so a
    // rise is judged by the original heights.
    double prev = peak;
    bool onFlank = false;
    for (int i = from; i != end; i += step) {
        const double e = x[i];
        if (!onFlank) {
            if (e > upper) {
                x[i] = 0;
                prev = e;
                continue;
            }
            onFlank = true;
        }
        // A bin survives only if it is higher than its predecessor and above lower. With peak 100,
        // upper 90 and lower 10, the neighbours 95, 60, 8, 9, 30 lose the first four: 9 rises but
        // is not above 10, and 30 stays.
        if (!(e > prev) || !(e > lower))
            x[i] = 0;
        // Since lower is positive, a bin just set to 0 cannot pass this test; the walk ends only
        // at a surviving bin or at the range's edge.
        if (x[i] > lower)
            break;
        prev = e;
    }
}

int OccupiedCount(const PeakIntsT& bin) {
    int n = 0;
    while (n < PeakSlots && bin[n] >= 0)
        ++n;
    return n;
}

} // namespace

int SpectrumPeaksT::FindPeaks(float* data, int first, int last, int cutPercent, PeakFloatsT& value,
                              PeakIntsT& bin) {
    const int n = last - first + 1;
    if (n <= 0 || data == nullptr || first < 0)
        return 0;
    for (int j = 0; j < PeakSlots; ++j) {
        value[j] = -1.0f;
        bin[j] = -1;
    }
    // All indices below are relative to first, so the peak taken is the one
    // blanked.
    float* x = data + first;
    for (int j = 0; j < PeakSlots; ++j) {
        int k = 0;
        value[j] = dspsMaxIdx(x, n, k);
        // The negated comparison also ends the search on a NaN. The slot goes back to -1, because
        // the maximum was already stored in it.
        if (!(value[j] > 0.0001f)) {
            value[j] = -1.0f;
            break;
        }
        bin[j] = first + k;
        const double peak = value[j];
        const double cut = cutPercent * peak * 0.01;
        const double upper = peak - cut;
        // The floor keeps lower positive when cutPercent is 0, which BlankFlank relies on.
        const double lower = cut < 1e-35 ? 1e-34 : cut;
        // BlankFlank starts at the neighbours, so the peak itself has to be cleared here or the
        // next round would find it again. For a peak on the edge of the range, one of the two
        // calls has an empty loop.
        x[k] = 0;
        BlankFlank(x, k - 1, -1, -1, peak, upper, lower);
        BlankFlank(x, k + 1, n, +1, peak, upper, lower);
    }
    return 0;
}

int SpectrumPeaksT::BinsToFrequencies(double resolution, const PeakIntsT& bin,
                                      PeakFloatsT& frequency) {
    // Clears the whole array first, so that no frequency of an earlier, longer table remains
    // behind the last peak.
    for (float& f : frequency)
        f = -1.0f;
    for (int i = 0; i < PeakSlots && bin[i] >= 0; ++i)
        frequency[i] = static_cast<float>(resolution * bin[i]);
    return 0;
}

int SpectrumPeaksT::DropLowPeaks(float lowPercent, PeakIntsT& bin, PeakFloatsT& value,
                                 PeakFloatsT& frequency) {
    const int count = OccupiedCount(bin);
    float largest = 0;
    for (int i = 0; i < count; ++i)
        if (value[i] > largest)
            largest = value[i];
    // Slots 0 to lastSlot stay occupied throughout; a dropped slot is filled from the end so that
    // no gap arises.
    int lastSlot = count - 1;
    const auto threshold = static_cast<float>(0.01 * largest * lowPercent);
    int i = 0;
    while (lastSlot >= 0 && i < PeakSlots && bin[i] >= 0) {
        // i does not advance after a drop, since the peak moved in is still untested. Values 10,
        // 0.5, 4 with lowPercent 10 give the threshold 1: 0.5 goes, 4 moves to slot 1 and slot 2
        // becomes empty. A value equal to the threshold stays.
        if (value[i] < threshold) {
            bin[i] = bin[lastSlot];
            value[i] = value[lastSlot];
            frequency[i] = frequency[lastSlot];
            bin[lastSlot] = -1;
            value[lastSlot] = -1.0f;
            frequency[lastSlot] = -1.0f;
            --lastSlot;
        } else {
            ++i;
        }
    }
    return 0;
}

// Leaves the keys in place and writes each one's rank into the same slot of rank: keys 3, 7, 5
// with direction 1 give 3, 1, 2. The first negative key ends the table here, not a bin. Of equal
// keys the lower slot gets the better rank.
int SpectrumPeaksT::RankPeaks(const PeakFloatsT& key, PeakIntsT& rank, int direction) {
    for (int& r : rank)
        r = -1;
    int count = 0;
    while (count < PeakSlots && !(key[count] < 0))
        ++count;
    int picked = -1;
    for (int r = 1; r <= count; ++r) {
        float best = direction == 1 ? 0.0f : 1e27f;
        for (int i = 0; i < count; ++i) {
            if (rank[i] >= 1)
                continue;
            if (direction == 1 ? key[i] > best : key[i] < best) {
                best = key[i];
                picked = i;
            }
        }
        // With no candidate left the slot picked last is ranked again.
        if (picked >= 0)
            rank[picked] = r;
    }
    return 0;
}

int SpectrumPeaksT::SortPeaks(PeakFloatsT& key, PeakFloatsT& second, PeakIntsT& bin,
                              PeakIntsT& third, PeakIntsT& fourth, int order) {
    for (int i = 0; i < PeakSlots - 1 && bin[i] >= 0; ++i) {
        float best = key[i];
        int found = -1;
        for (int j = i + 1; j < PeakSlots && bin[j] >= 0; ++j) {
            if (order == 1 ? key[j] > best : key[j] < best) {
                best = key[j];
                found = j;
            }
        }
        // Slot i already holds the best remaining key; equal keys cause no swap.
        if (found < 0)
            continue;
        std::swap(key[i], key[found]);
        std::swap(second[i], second[found]);
        std::swap(bin[i], bin[found]);
        std::swap(third[i], third[found]);
        std::swap(fourth[i], fourth[found]);
    }
    return 0;
}

int SpectrumPeaksT::ShowInGrid(PeakGridT& grid, bool measuring, int refreshCounter,
                               const PeakIntsT& bin, const PeakFloatsT& value,
                               const PeakFloatsT& frequency) {
    if (measuring && refreshCounter != 0)
        return 0;
    // Both columns are emptied first, otherwise rows of a longer earlier table would remain. Row 0
    // is not touched; slot i goes to row i + 1.
    for (int row = 1; row <= PeakSlots; ++row) {
        grid.SetCell(1, row, UnicodeString());
        grid.SetCell(2, row, UnicodeString());
    }
    for (int i = 0; i < PeakSlots && bin[i] >= 0; ++i) {
        UnicodeString text;
        DoubleToEngineering(frequency[i], text);
        grid.SetCell(1, i + 1, text);
        DoubleToEngineering(value[i], text);
        grid.SetCell(2, i + 1, text);
    }
    return 0;
}

int SpectrumPeaksT::MatchPeaks(int offset, const PeakIntsT& chartBin, PeakFloatsT& chartValue,
                               PeakFloatsT& chartFrequency, PeakIntsT& chartRankByValue,
                               PeakIntsT& chartRankByFrequency, const PeakIntsT& fineBin,
                               const PeakFloatsT& fineValue, const PeakFloatsT& fineFrequency,
                               const PeakIntsT& fineRankByValue,
                               const PeakIntsT& fineRankByFrequency) {
    // A frequency still at -1 afterwards marks a chart peak without a fine partner, whose value
    // and ranks stay as passed in. CompactPeaks looks for such negative entries in its test array.
    for (float& f : chartFrequency)
        f = -1.0f;
    for (int i = 0; i < PeakSlots && fineBin[i] >= 0; ++i) {
        for (int j = 0; j < PeakSlots && chartBin[j] >= 0; ++j) {
            // A chart bin plus offset is a fine bin: with offset 5, chart bin 10 matches fine bin
            // 15.
            if (chartBin[j] + offset != fineBin[i])
                continue;
            chartValue[j] = fineValue[i];
            chartFrequency[j] = fineFrequency[i];
            chartRankByValue[j] = fineRankByValue[i];
            chartRankByFrequency[j] = fineRankByFrequency[i];
        }
    }
    return 0;
}

int SpectrumPeaksT::AssignToBands(int firstLine, int pointCount, double linesPerPoint,
                                  int lineCount, const PeakIntsT& chartBin,
                                  PeakFloatsT& chartValue, PeakFloatsT& chartFrequency,
                                  PeakIntsT& chartRankByValue, PeakIntsT& chartRankByFrequency,
                                  const PeakIntsT& fineBin, const PeakFloatsT& fineValue,
                                  const PeakFloatsT& fineFrequency,
                                  const PeakIntsT& fineRankByValue,
                                  const PeakIntsT& fineRankByFrequency, PeakIntsT& assignedBin,
                                  PeakIntsT& width) {
    // chartValue is not reset, because its incoming values are what the fine peaks are compared
    // with below.
    for (int i = 0; i < PeakSlots; ++i) {
        chartFrequency[i] = -1.0f;
        assignedBin[i] = -1;
        width[i] = -1;
    }
    const int chartCount = OccupiedCount(chartBin);
    for (int k = 0; k < PeakSlots && fineBin[k] >= 0; ++k) {
        if (fineBin[k] < firstLine)
            continue;
        double used = 0;
        for (int l = 0; l < pointCount; ++l) {
            // The fraction cut off here is carried into the next point, so the points do not drift
            // from the lines: 2.5 lines per point give widths 2, 3, 2, 3. Below one line per point
            // some points get none and are skipped.
            double lines = std::trunc(linesPerPoint * (l + 1) - used);
            if (lines > lineCount - used)
                lines = lineCount - used;
            if (!(lines > 0))
                continue;
            used += lines;
            if (!(fineBin[k] < firstLine + used))
                continue;
            // width is indexed by the fine peak's slot, whereas assignedBin below is indexed by
            // the chart peak's slot.
            width[k] = static_cast<int>(lines);
            int m = 0;
            while (m < chartCount && chartBin[m] != l)
                ++m;
            if (m == chartCount)
                break;
            // When several fine peaks fall on one chart peak, a later one replaces an earlier one
            // only if it is larger or practically equal; the small tolerance lets equal values
            // pass.
            if (chartValue[m] - 0.000001 < fineValue[k]) {
                chartValue[m] = fineValue[k];
                chartFrequency[m] = fineFrequency[k];
                chartRankByValue[m] = fineRankByValue[k];
                chartRankByFrequency[m] = fineRankByFrequency[k];
                assignedBin[m] = fineBin[k];
                break;
            }
        }
    }
    return 0;
}

int SpectrumPeaksT::CompactPeaks(PeakIntsT& bin, PeakFloatsT& a, PeakFloatsT& test, PeakIntsT& b,
                                 PeakIntsT& c) {
    for (int i = 0; i < PeakSlots; ++i) {
        if (bin[i] < 0 || !(test[i] < 0))
            continue;
        int j = i;
        // Moves the following slots down by one in all five arrays, keeping their order. The end
        // mark is copied along: bins 4, 7, 9, -1 without slot 1 become 4, 9, -1, -1.
        for (; j < PeakSlots - 1 && bin[j] >= 0; ++j) {
            bin[j] = bin[j + 1];
            a[j] = a[j + 1];
            test[j] = test[j + 1];
            b[j] = b[j + 1];
            c[j] = c[j + 1];
        }
        // A shift that reached the last slot leaves it empty, not a second
        // copy of the last peak.
        if (j == PeakSlots - 1) {
            bin[j] = -1;
            a[j] = -1.0f;
            test[j] = -1.0f;
            b[j] = -1;
            c[j] = -1;
        }
    }
    return 0;
}

// Flags assigned peaks that have an unassigned fine peak close by; flag is indexed like
// assignedBin. With width 4 and an assigned bin 50, an unassigned peak at 53 sets the flag and one
// at 55 does not.
int SpectrumPeaksT::MarkNeighbourPeaks(const PeakIntsT& fineBin, const PeakIntsT& width,
                                       const PeakIntsT& assignedBin, PeakFlagsT& flag) {
    for (unsigned char& f : flag)
        f = 0;
    // The count ends at the first negative entry, so assignedBin has to be without gaps;
    // AssignToBands leaves -1 in chart slots that received no fine peak.
    const int assignedCount = OccupiedCount(assignedBin);
    for (int i = 0; i < PeakSlots && fineBin[i] >= 0; ++i) {
        bool assigned = false;
        for (int k = 0; k < assignedCount; ++k)
            if (assignedBin[k] == fineBin[i])
                assigned = true;
        if (assigned)
            continue;
        for (int k = 0; k < assignedCount; ++k) {
            const int distance = std::abs(assignedBin[k] - fineBin[i]);
            // width belongs to the unassigned peak; a width of -1, for a peak that fell into no
            // point, flags nothing.
            if (distance != 0 && distance <= width[i])
                flag[k] = 1;
        }
    }
    return 0;
}
