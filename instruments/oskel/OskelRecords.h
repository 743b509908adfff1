// The scope channel's memories as plain operations: the continuous memory on
// the front end's ring, the triggered records with their statistics, and the
// reduction of a display buffer to two chart points per display step.
//
// Kept apart from the channel so the arithmetic can be checked without a
// window, engine or chart.
#pragma once

#include "RingBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class TChartSeries;

// ---- Continuous memory ----

// Copies min(n, free) values in at most two pieces; the number written.
std::uint32_t StreamWrite(RingBufferT<float>& ring, const float* values, std::uint32_t n);
// Copies min(n, filled - offset) values starting offset values after the
// oldest one, leaving the positions alone; the number copied.
std::uint32_t StreamPeek(const RingBufferT<float>& ring, float* dest, std::uint32_t n,
                         std::uint32_t offset);
// Makes room by dropping the oldest values, then writes: the ring keeps the
// newest samples. Of a delivery larger than the ring only its first
// capacity values are kept. The number written.
std::uint32_t StreamPush(RingBufferT<float>& ring, const float* values, std::uint32_t n);
// Empties the ring and gives its storage back.
void StreamRelease(RingBufferT<float>& ring);

// ---- Triggered records ----

using RecordArrayT = std::vector<std::vector<float>>;

// The state of a record memory as the combining operations read it. The
// records fill in ring order; currentRecord is the one being filled.
struct RecordStateT {
    const RecordArrayT& records;
    int recordCount = 0;
    int recordLength = 0;
    int completeRecords = 0;
    int currentRecord = 0;
    int fillPosition = 0;

    bool Usable() const {
        return recordCount > 0 && recordLength > 0 &&
               static_cast<int>(records.size()) == recordCount && currentRecord >= 0 &&
               currentRecord < recordCount;
    }
    // The record filled before the current one, in ring order.
    int PreviousRecord() const { return (currentRecord + recordCount - 1) % recordCount; }
};

// Where a gated delivery went.
struct RecordAppendT {
    int taken = 0;         // values copied into the current record
    bool completed = false; // the current record became full and the memory moved on
};

// Copies a delivery into the current record from fillPosition on. Never more
// than the record's remaining space is taken; the rest of the delivery is
// dropped. A full record advances currentRecord (wrapping at recordCount),
// counts into completeRecords (at most recordCount) and restarts fillPosition.
RecordAppendT AppendToRecord(RecordArrayT& records, int recordCount, int recordLength,
                             int& currentRecord, int& completeRecords, int& fillPosition,
                             const float* values, int n);

// The combining operations write display indexes first .. first + n - 1 of
// display, index i showing record position startIndex + i. Positions outside
// the records are left alone.

// The newest samples: below fillPosition from the current record, above it
// from the previous record once that one was filled; else unchanged.
void RecordsCopyLatest(const RecordStateT& s, float* display, int startIndex, int first, int n);
// Sample-wise mean of the complete records (with the partly refilled one).
void RecordsCombineMean(const RecordStateT& s, float* display, int startIndex, int first, int n);
// Sample-wise minimum or maximum of the complete records.
void RecordsCombineExtreme(const RecordStateT& s, bool minimum, float* display, int startIndex,
                           int first, int n);

// Evaluation blocks: length values from record position offset on (the
// trigger instant). Without a complete record the block is left alone.
void RecordsLastBlock(const RecordStateT& s, float* block, int length, int offset);
void RecordsMeanBlock(const RecordStateT& s, float* block, int length, int offset);
void RecordsExtremeBlock(const RecordStateT& s, bool minimum, float* block, int length,
                         int offset);

// ---- Display window and reduction ----

// The part of a record shown between tMin and tMax (ms, 0 at the trigger),
// with dt the sample interval, t0 the time of record position 0 and s the
// display step (at least dt).
struct DisplayWindowT {
    double stepStart = 0.0; // time of the first display step (r)
    int startIndex = 0;     // record position of the first display sample
    double startTime = 0.0; // its time
    int count = 0;          // display samples (0: no buffer)
    int points = 0;         // chart points, two per display step
};

DisplayWindowT LayoutDisplayWindow(double tMin, double tMax, double dt, double t0, double s,
                                   int recordLength);
// x of chart point i: both points of a step share the step's time.
inline double DisplayPointX(int i, double s, double stepStart) {
    return std::floor(i / 2) * s + stepStart + 0.0001 * s;
}
// Cuts or extends the series to points points laid out from stepStart on,
// every y 0; new points get an empty label and the series' colour.
void LayoutSeriesPoints(TChartSeries* series, int points, double s, double stepStart);

// The smallest and largest of n > 0 values as the running comparison
// lo = std::min(lo, v), hi = std::max(hi, v) from v[0] on finds them (a NaN
// passed over unless it is the first value), worked out in the vector lanes.
void StepExtremes(const float* v, long long n, float& lo, float& hi);

// Reduces samples (samples[0] at time d) to two values per display step
// from start to end, through set(pointIndex, y) for points below
// pointCount; each step holds its maximum and minimum (or one of them twice).
// The steps of the series begin at gridStart (its first point's time): the
// first step drawn is the one holding start, found on that grid rather than
// from d, so a start on a step border never lands one step early.
template <class SetY>
void ReduceToSteps(double start, double end, double s, bool wantMin, bool wantMax,
                   const float* samples, int count, double d, double dt, double K,
                   double gridStart, int pointCount, SetY&& set) {
    if (samples == nullptr || count <= 0 || !(s > 0.0) || !(dt > 0.0))
        return;
    const double tol = 0.1 * dt;
    long long u = static_cast<long long>(std::floor((start - gridStart) / s + 1e-6));
    if (u < 0)
        u = 0;
    double t = start;
    while (t < end + s) {
        long long i0 = static_cast<long long>(std::floor((t - d + tol) / dt));
        long long i1 = static_cast<long long>(std::floor((t - d + s + tol) / dt));
        t += s;
        bool has = i0 >= 0 || i1 >= 0;
        if (has) {
            i0 = std::max(i0, 0LL);
            has = i0 < count || i1 < count;
        }
        if (has) {
            i1 = std::min(i1, static_cast<long long>(count));
            has = i1 - i0 > 0;
        }
        if (has) {
            if (2 * u >= pointCount)
                return;
            float lo = 0.0f;
            float hi = 0.0f;
            StepExtremes(samples + i0, i1 - i0, lo, hi);
            const double first = K * (wantMax ? hi : lo);
            set(static_cast<int>(2 * u), first);
            set(static_cast<int>(2 * u + 1), wantMin ? K * lo : first);
        }
        ++u;
    }
}

// ReduceToSteps into the y values of a series laid out by LayoutSeriesPoints.
void DrawEnvelope(double start, double end, double s, TChartSeries* series, bool wantMin,
                  bool wantMax, const float* samples, int count, double d, double dt, double K);
