/*
 * Stores samples in a ring or in triggered records and turns them into chart points. The stream
 * functions split their copies at the ring's end. AppendToRecord fills the records in turn, and
 * the combining functions read that state to fill a display buffer or an evaluation block. For
 * drawing, LayoutDisplayWindow picks the record range, LayoutSeriesPoints puts the series on the
 * matching step grid, and DrawEnvelope writes extremes into the existing points, so layout has to
 * come before drawing.
 */
#include "OskelRecords.h"

#include "Chart.h"

#include <algorithm>
#include <cstring>

// ---- Continuous memory ----

std::uint32_t StreamWrite(RingBufferT<float>& ring, const float* values, std::uint32_t n) {
    if (values == nullptr)
        return 0;
    // The free count caps the delivery so that unread values are not overwritten; what does not
    // fit shows only in the returned count.
    n = std::min(n, ring.FreeCount());
    std::uint32_t done = 0;
    while (done < n) {
        // A piece ends where the storage ends. With 8 slots, write index 6 and 5 values to store,
        // the pieces are 2 and then 3.
        const std::uint32_t piece = std::min(n - done, ring.WritablePiece());
        // A piece of zero would leave done unchanged and the loop would not end.
        if (piece == 0)
            break;
        std::memcpy(ring.Data() + RBIndex(ring.writePos), values + done, piece * sizeof(float));
        ring.AdvanceWrite(piece);
        done += piece;
    }
    return done;
}

std::uint32_t StreamPeek(const RingBufferT<float>& ring, float* dest, std::uint32_t n,
                         std::uint32_t offset) {
    const std::uint32_t filled = ring.FilledCount();
    const std::uint32_t size = ring.Size();
    // Rejecting these offsets first keeps the unsigned subtraction below from wrapping to a huge
    // count, and a size of 0 would make the modulo divide by zero.
    if (dest == nullptr || offset >= filled || size == 0)
        return 0;
    n = std::min(n, filled - offset);
    // Start of the wanted values, then at most two pieces.
    std::uint32_t pos = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(RBIndex(ring.readPos)) + offset) % size);
    // With size 8, read index 6, offset 1 and 4 values wanted, pos is 7: one value comes from the
    // end of the storage and three from its start.
    const std::uint32_t first = std::min(n, size - pos);
    std::memcpy(dest, ring.Data() + pos, first * sizeof(float));
    if (n > first)
        std::memcpy(dest + first, ring.Data(), (n - first) * sizeof(float));
    return n;
}

std::uint32_t StreamPush(RingBufferT<float>& ring, const float* values, std::uint32_t n) {
    const std::uint32_t free = ring.FreeCount();
    if (free < n && ring.Size() > 0) {
        // With size 8, 6 values filled and 5 arriving, 2 places are free and the 3 oldest values
        // go. The drop is limited to the filled count because a delivery may exceed the whole
        // ring.
        const std::uint32_t drop = std::min(ring.FilledCount(), n - free);
        if (drop > 0)
            ring.AdvanceRead(drop);
    }
    return StreamWrite(ring, values, n);
}

void StreamRelease(RingBufferT<float>& ring) {
    ring.Resize(0, false);
    // Setting a standard container's size to 0 does not lower its capacity; this call asks for the
    // memory back.
    ring.storage.shrink_to_fit();
    ring.writePos = ring.readPos = 0;
}

// ---- Triggered records ----

RecordAppendT AppendToRecord(RecordArrayT& records, int recordCount, int recordLength,
                             int& currentRecord, int& completeRecords, int& fillPosition,
                             const float* values, int n) {
    RecordAppendT result;
    // A refused delivery changes neither the records nor the three counters and reports 0 values
    // taken. The position checks also protect the indexing and the subtraction below.
    if (values == nullptr || n <= 0 || recordCount <= 0 || recordLength <= 0 ||
        static_cast<int>(records.size()) != recordCount || currentRecord < 0 ||
        currentRecord >= recordCount || fillPosition < 0 || fillPosition >= recordLength)
        return result;
    std::vector<float>& record = records[static_cast<std::size_t>(currentRecord)];
    if (static_cast<int>(record.size()) < recordLength)
        return result;
    // With length 1000, fillPosition 990 and 25 values, 10 are taken, the record completes and the
    // other 15 are not carried into the next one.
    result.taken = std::min(n, recordLength - fillPosition);
    std::copy(values, values + result.taken, record.begin() + fillPosition);
    fillPosition += result.taken;
    if (fillPosition >= recordLength) {
        // Only the counters move on. The record entered next keeps its old samples, which the mean
        // and the extremes go on using once the memory is full.
        currentRecord = (currentRecord + 1) % recordCount;
        completeRecords = std::min(completeRecords + 1, recordCount);
        fillPosition = 0;
        result.completed = true;
    }
    return result;
}

namespace {

// The display indexes whose record positions lie inside the records:
// [begin, end) of the display buffer.
struct SpanT {
    int begin = 0;
    int end = 0;
};

// Cuts the requested display range to the indexes whose record position lies in 0 to recordLength
// - 1. With length 1000, startIndex 900, first 0 and n 200 the result is [0, 100). An empty span
// has begin equal to end. The sums use long long so that first + n cannot overflow.
SpanT ClampSpan(const RecordStateT& s, int startIndex, int first, int n) {
    SpanT span;
    if (!s.Usable() || n <= 0 || first < 0)
        return span;
    const long long lo = std::max<long long>(first, -static_cast<long long>(startIndex));
    const long long hi =
        std::min<long long>(static_cast<long long>(first) + n,
                            static_cast<long long>(s.recordLength) - startIndex);
    if (hi <= lo)
        return span;
    span.begin = static_cast<int>(lo);
    span.end = static_cast<int>(hi);
    return span;
}

// Null marks a record shorter than recordLength. Callers run RecordsSized first and can then use
// the pointer unchecked.
const float* Record(const RecordStateT& s, int r) {
    const auto& rec = s.records[static_cast<std::size_t>(r)];
    return static_cast<int>(rec.size()) >= s.recordLength ? rec.data() : nullptr;
}

bool RecordsSized(const RecordStateT& s) {
    for (int r = 0; r < s.recordCount; ++r)
        if (Record(s, r) == nullptr)
            return false;
    return true;
}

} // namespace

void RecordsCopyLatest(const RecordStateT& s, float* display, int startIndex, int first, int n) {
    const SpanT span = ClampSpan(s, startIndex, first, n);
    if (display == nullptr || span.end <= span.begin || !RecordsSized(s))
        return;
    const float* current = Record(s, s.currentRecord);
    const float* previous = s.completeRecords > 0 ? Record(s, s.PreviousRecord()) : nullptr;
    // Below fillPosition the current record, from it on the previous one:
    // two pieces.
    const int split = std::clamp(s.fillPosition - startIndex, span.begin, span.end);
    // With startIndex 100, fillPosition 150 and a span of [0, 200), split is 50: display 0 to 49
    // come from the current record and 50 to 199 from the previous one. Clamping split to the span
    // lets either piece be empty.
    std::copy(current + startIndex + span.begin, current + startIndex + split,
              display + span.begin);
    if (previous != nullptr)
        std::copy(previous + startIndex + split, previous + startIndex + span.end, display + split);
}

namespace {

// Sum and count of the values at a record position over the complete
// records, plus the current record's new sample where asked.
double SumAt(const RecordStateT& s, int pos, bool withCurrent, int& count) {
    // Indexes 0 to complete - 1 are taken as the complete records, which holds when filling starts
    // at record 0 and moves up in order.
    const int complete = std::min(s.completeRecords, s.recordCount);
    double sum = 0.0;
    for (int r = 0; r < complete; ++r)
        sum += Record(s, r)[pos];
    count = complete;
    if (withCurrent && pos < s.fillPosition) {
        sum += Record(s, s.currentRecord)[pos];
        ++count;
    }
    return sum;
}

// Starts from record 0, so at least one complete record is required; BlockCount ensures that for
// the block functions.
float ExtremeAt(const RecordStateT& s, bool minimum, int pos, bool withCurrent) {
    const int complete = std::min(s.completeRecords, s.recordCount);
    float v = Record(s, 0)[pos];
    for (int r = 1; r < complete; ++r)
        v = minimum ? std::min(v, Record(s, r)[pos]) : std::max(v, Record(s, r)[pos]);
    if (withCurrent && pos < s.fillPosition) {
        const float c = Record(s, s.currentRecord)[pos];
        v = minimum ? std::min(v, c) : std::max(v, c);
    }
    return v;
}

} // namespace

void RecordsCombineMean(const RecordStateT& s, float* display, int startIndex, int first, int n) {
    // Before the memory is full the record being filled is not among the
    // complete ones; its new samples count as one more record. Once full,
    // the record being refilled takes part with its new and old samples.
    const bool withCurrent = s.completeRecords < s.recordCount;
    // Without a complete record there is nothing to average and the division by complete below
    // would be by zero, so the newest samples are shown instead.
    if (s.completeRecords <= 0) {
        RecordsCopyLatest(s, display, startIndex, first, n);
        return;
    }
    const SpanT span = ClampSpan(s, startIndex, first, n);
    if (display == nullptr || span.end <= span.begin || !RecordsSized(s))
        return;
    // Record after record over a block of positions, each position's sum
    // taken in the order of SumAt.
    const int complete = std::min(s.completeRecords, s.recordCount);
    // Working in blocks keeps the sums in a small fixed array on the stack, whatever the length of
    // the display range.
    constexpr int kBlock = 1024;
    double sum[kBlock];
    for (int b = span.begin; b < span.end; b += kBlock) {
        const int len = std::min(kBlock, span.end - b);
        const int pos = startIndex + b;
        std::fill(sum, sum + len, 0.0);
        for (int r = 0; r < complete; ++r) {
            const float* rec = Record(s, r) + pos;
            for (int i = 0; i < len; ++i)
                sum[i] += rec[i];
        }
        // The current record's new samples: positions below fillPosition.
        const int fresh = withCurrent ? std::clamp(s.fillPosition - pos, 0, len) : 0;
        // With fillPosition 1500, a full block starting at position 1024 has 476 fresh samples. If
        // three complete records sum to 6 there and the current one holds 2, the mean is 8 / 4;
        // beyond the fresh part it is 6 / 3.
        const float* cur = Record(s, s.currentRecord) + pos;
        for (int i = 0; i < fresh; ++i)
            display[b + i] = static_cast<float>((sum[i] + cur[i]) / (complete + 1));
        for (int i = fresh; i < len; ++i)
            display[b + i] = static_cast<float>(sum[i] / complete);
    }
}

void RecordsCombineExtreme(const RecordStateT& s, bool minimum, float* display, int startIndex,
                           int first, int n) {
    const bool withCurrent = s.completeRecords < s.recordCount;
    if (s.completeRecords <= 0) {
        RecordsCopyLatest(s, display, startIndex, first, n);
        return;
    }
    const SpanT span = ClampSpan(s, startIndex, first, n);
    if (display == nullptr || span.end <= span.begin || !RecordsSized(s))
        return;
    // Record after record, in the order of ExtremeAt.
    const int complete = std::min(s.completeRecords, s.recordCount);
    float* out = display + span.begin;
    const int len = span.end - span.begin;
    const int pos = startIndex + span.begin;
    auto fold = [&](const float* rec, int count) {
        if (minimum)
            for (int i = 0; i < count; ++i)
                out[i] = std::min(out[i], rec[i]);
        else
            for (int i = 0; i < count; ++i)
                out[i] = std::max(out[i], rec[i]);
    };
    // Record 0 overwrites the old display values before any folding; otherwise extremes from an
    // earlier call would stay in the result.
    std::copy(Record(s, 0) + pos, Record(s, 0) + pos + len, out);
    for (int r = 1; r < complete; ++r)
        fold(Record(s, r) + pos, len);
    // The clamp gives 0 when the current record has not yet reached this range, so its unfilled
    // part does not enter the extremes.
    if (withCurrent)
        fold(Record(s, s.currentRecord) + pos, std::clamp(s.fillPosition - pos, 0, len));
}

namespace {

// The block's record positions: offset .. offset + count - 1, cut at the
// record end; 0 when nothing can be taken.
int BlockCount(const RecordStateT& s, const float* block, int length, int offset) {
    // A count above 0 tells the callers that a complete record exists and that all records are
    // long enough to index.
    if (block == nullptr || length <= 0 || offset < 0 || s.completeRecords <= 0 || !s.Usable() ||
        offset >= s.recordLength || !RecordsSized(s))
        return 0;
    return std::min(length, s.recordLength - offset);
}

} // namespace

void RecordsLastBlock(const RecordStateT& s, float* block, int length, int offset) {
    const int count = BlockCount(s, block, length, offset);
    if (count == 0)
        return;
    const float* last = Record(s, s.PreviousRecord());
    std::copy(last + offset, last + offset + count, block);
}

void RecordsMeanBlock(const RecordStateT& s, float* block, int length, int offset) {
    const int count = BlockCount(s, block, length, offset);
    for (int i = 0; i < count; ++i) {
        int k = 0;
        // Only complete records are summed, so k is at least 1 whenever this loop runs.
        const double sum = SumAt(s, offset + i, false, k);
        block[i] = static_cast<float>(sum / k);
    }
}

void RecordsExtremeBlock(const RecordStateT& s, bool minimum, float* block, int length,
                         int offset) {
    const int count = BlockCount(s, block, length, offset);
    for (int i = 0; i < count; ++i)
        block[i] = ExtremeAt(s, minimum, offset + i, false);
}

// ---- Display window and reduction ----

namespace {

// floor and ceil that do not fall a whole step short on quotients that are
// integers up to rounding (times given in ms with a sample interval such as
// 1/96 ms rarely divide exactly).
double SafeFloor(double x) {
    // The margin grows with the size of x: 2.9999999999 gives 3, while 2.9 still gives 2.
    return std::floor(x + 1e-9 * std::max(1.0, std::fabs(x)));
}
double SafeCeil(double x) {
    return std::ceil(x - 1e-9 * std::max(1.0, std::fabs(x)));
}

} // namespace

// Places the window on the display steps with one spare step on each side. With tMin 0, tMax 10,
// dt 0.5, t0 -5, s 1 and 100 samples, r is -1, startIndex 8, startTime -1, count 24 and points 24.
// Unusable input returns the empty default window; the negated comparisons also reject NaN.
DisplayWindowT LayoutDisplayWindow(double tMin, double tMax, double dt, double t0, double s,
                                   int recordLength) {
    DisplayWindowT w;
    if (recordLength <= 0 || !(dt > 0.0) || !(s > 0.0) || !std::isfinite(tMin) ||
        !std::isfinite(tMax) || !std::isfinite(t0))
        return w;
    double r = SafeFloor(tMin / s) * s - s;
    // Nothing was recorded before t0, so the first step then starts there, even if that is no
    // multiple of s.
    if (r < t0)
        r = t0;
    w.stepStart = r;
    // Clamping happens while the value is still a double, since converting one outside the int
    // range is undefined.
    const double start = std::clamp(SafeFloor((r - t0) / dt), 0.0, double(recordLength));
    w.startIndex = static_cast<int>(start);
    w.startTime = w.startIndex * dt + t0;
    const double count =
        std::clamp(SafeCeil((tMax + s - r) / dt), 0.0, double(recordLength - w.startIndex));
    w.count = static_cast<int>(count);
    if (w.count < 1) {
        w.count = 0;
        return w;
    }
    // s / dt is the number of samples per step. Rounding down gives points to whole steps only,
    // and doubling keeps their number even.
    w.points = 2 * static_cast<int>(SafeFloor(w.count / (s / dt)));
    return w;
}

void LayoutSeriesPoints(TChartSeries* series, int points, double s, double stepStart) {
    if (series == nullptr)
        return;
    points = std::max(points, 0);
    if (series->Count() > points)
        series->Delete(points, series->Count() - points);
    for (int i = 0; i < points; ++i) {
        const double x = DisplayPointX(i, s, stepStart);
        if (i < series->Count()) {
            series->SetXValue(i, x);
            series->SetYValue(i, 0.0);
        } else {
            series->AddXY(x, 0.0, "", series->SeriesColor());
        }
    }
}

void StepExtremes(const float* v, long long n, float& lo, float& hi) {
    lo = hi = v[0];
    long long i = 1;
    // Lanes of four, four vectors side by side, each lane the running
    // comparison over its own values from v[0] on. Of equal values a lane
    // may keep another than the first, which differs only for +0 and -0: a
    // zero extreme is found again by the running comparison below.
    using Float4 = float __attribute__((vector_size(16)));
    constexpr long long kBlock = 16;
    // Shorter runs go straight to the scalar loop. For n = 40 the vector loop covers indexes 1 to
    // 32 and leaves 33 to 39 to the scalar loop.
    if (n >= 2 * kBlock) {
        // Adding the scalar copies v[0] into all four lanes. A -0 becomes +0 here, which the
        // second pass for zero extremes makes good.
        const Float4 first = Float4{} + v[0];
        Float4 l0 = first, l1 = first, l2 = first, l3 = first;
        Float4 h0 = first, h1 = first, h2 = first, h3 = first;
        auto take = [](const float* p, Float4& l, Float4& h) {
            Float4 x;
            // The copy allows p to have any float alignment, which a direct vector load would not.
            std::memcpy(&x, p, sizeof x);
            // The operand order matches std::min and std::max: a comparison with NaN is false, so
            // the lane keeps its earlier value.
            l = x < l ? x : l;
            h = h < x ? x : h;
        };
        for (; i + kBlock <= n; i += kBlock) {
            take(v + i, l0, h0);
            take(v + i + 4, l1, h1);
            take(v + i + 8, l2, h2);
            take(v + i + 12, l3, h3);
        }
        for (const Float4& l : {l0, l1, l2, l3})
            for (int j = 0; j < 4; ++j)
                lo = std::min(lo, l[j]);
        for (const Float4& h : {h0, h1, h2, h3})
            for (int j = 0; j < 4; ++j)
                hi = std::max(hi, h[j]);
    }
    for (; i < n; ++i) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
    // Both signs of zero compare equal to 0, so this also catches -0. The repeat has to start at
    // v[0] again, because the first zero met decides the sign.
    if (lo == 0.0f || hi == 0.0f) {
        lo = hi = v[0];
        for (i = 1; i < n; ++i) {
            lo = std::min(lo, v[i]);
            hi = std::max(hi, v[i]);
        }
    }
}

void DrawEnvelope(double start, double end, double s, TChartSeries* series, bool wantMin,
                  bool wantMax, const float* samples, int count, double d, double dt, double K) {
    if (series == nullptr || series->Count() == 0)
        return;
    // Takes off the small shift that DisplayPointX adds, so s has to be the step used for the
    // layout. With s 2, a first point at 10.0002 and start 14, the grid starts at 10 and drawing
    // begins at step 2, points 4 and 5; with the shift left in, the quotient 1.9999 would select
    // step 1.
    const double gridStart = series->XValue(0) - 0.0001 * s;
    // Passing the series' count as the limit keeps the setter on existing points. Steps without
    // samples are skipped and keep the y they had.
    ReduceToSteps(start, end, s, wantMin, wantMax, samples, count, d, dt, K, gridStart,
                  series->Count(), [series](int i, double y) { series->SetYValue(i, y); });
}
