// The scope channel's memories: continuous and triggered samples, their
// combination into the display buffer and its reduction into the series.
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelPanels.h"
#include "OskelRecords.h"
#include "OskelSignalFrame.h"

#include "Chart.h"
#include "StdCtrls.h"
#include "VAZEndpoint.h"

#include <algorithm>
#include <cmath>

namespace {

void Repaint(TChartSeries* series) {
    if (series != nullptr && series->ParentChart() != nullptr)
        series->ParentChart()->Invalidate();
}

// The members are filled by position and several are plain counts, so their order here must match
// the order of the fields in RecordStateT; a swap could compile unnoticed.
RecordStateT RecordState(const OskelChannel& c) {
    return RecordStateT{c.records,         c.recordCount,   c.recordLength,
                        c.completeRecords, c.currentRecord, c.fillPosition};
}

// False after FreeRecords, and also after AllocateRecords with a record length of zero. Storing,
// layout and record drawing all check this before they touch the memories.
bool HasRecords(const OskelChannel& c) {
    return !c.records.empty() && c.recordCount > 0 && c.recordLength > 0;
}

// The envelope series and the band between them.
void ShowEnvelope(OskelChannel& c, bool visible) {
    if (c.maxSeries != nullptr)
        c.maxSeries->SetActive(visible);
    if (c.minSeries != nullptr)
        c.minSeries->SetActive(visible);
    if (c.bandTool != nullptr)
        c.bandTool->SetActive(visible);
}

} // namespace

// Frees first, so that without a positive length the channel is left with no records rather than
// with old ones of another size. At least one record is allocated whatever the frame reports.
void OskelChannel::AllocateRecords() {
    FreeRecords();
    int count = signalFrame != nullptr ? signalFrame->GetRecordCount() : 1;
    const int length = window != nullptr ? window->recordSamples : 0;
    if (count < 1)
        count = 1;
    if (length > 0) {
        recordCount = count;
        recordLength = length;
        records.assign(static_cast<std::size_t>(count),
                       std::vector<float>(static_cast<std::size_t>(length), 0.0f));
    }
    fillPosition = completeRecords = currentRecord = 0;
    fillAtCycleStart = receivedThisCycle = 0;
    // The clamp comes before the cast: a negative length would turn into a huge unsigned size.
    stream.Resize(static_cast<std::uint32_t>(std::max(length, 0)), false);
    const int post = window != nullptr ? window->posttriggerSamples : 0;
    evalLength = std::max(post, 0);
    evalBuffer.assign(static_cast<std::size_t>(evalLength), 0.0f);
    // Display mode 1 is the XY view. There decay and hic give up their buffers; in the other modes
    // they get them allocated.
    const bool xy = window != nullptr && window->displayMode == 1;
    if (decay)
        xy ? decay->FreeBuffer() : decay->AllocateBuffer();
    if (hic)
        xy ? hic->FreeBuffer() : hic->AllocateBuffer();
}

void OskelChannel::FreeRecords() {
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity. The stream and the display buffer are not touched here.
    RecordArrayT().swap(records);
    recordCount = recordLength = 0;
    fillPosition = completeRecords = currentRecord = 0;
    std::vector<float>().swap(evalBuffer);
    evalLength = 0;
}

void OskelChannel::ClearData() {
    FreeRecords();
    // The casts give the three pointers one common type, which the braced list needs to be
    // iterated.
    for (TChartSeries* s : {static_cast<TChartSeries*>(mainSeries),
                            static_cast<TChartSeries*>(maxSeries),
                            static_cast<TChartSeries*>(minSeries)})
        if (s != nullptr)
            s->Clear();
    ClearEvaluation();
    if (signalFrame != nullptr)
        signalFrame->ResetPlayback();
}

// The form offers each channel endpoints that may belong to another one, so foreign ones are
// ignored. Values of the stream endpoint go into the stream, those of the gated endpoint into the
// records.
void OskelChannel::ProcessEndpointData(VAZEndpoint* endpoint) {
    if (endpoint == nullptr || (endpoint != streamEndpoint && endpoint != gatedEndpoint))
        return;
    unsigned int available = 0;
    const auto* values = static_cast<const float*>(endpoint->GetOutBuffer(VAZ_DT_FLOAT, available));
    // No early return here: a gated call without values must still reach the step below that
    // closes a record completed earlier.
    if (values == nullptr)
        available = 0;
    if (endpoint == streamEndpoint) {
        if (available > 0)
            StreamPush(stream, values, available);
        return;
    }
    // Capped at the largest int, so the cast cannot give a negative count.
    const int n = static_cast<int>(std::min<unsigned int>(available, 0x7FFFFFFF));
    const bool xy = window != nullptr && window->displayMode == 1;
    const bool onePerFrame = window != nullptr && window->CheckBox_OneTriggerPerFrame != nullptr &&
                             window->CheckBox_OneTriggerPerFrame->Checked();
    // Work that concerns all channels together, such as redrawing the XY view or evaluating the
    // record, is left to the last shown channel so that it runs once and not once per channel.
    const bool last = IsLastShown();
    if (receivedThisCycle > 0 && fillPosition == 0) {
        // A record was completed earlier in this cycle; these values begin
        // the next one.
        if (!xy)
            DrawProgress();
        else if (!onePerFrame && last)
            window->RedrawTraces(false);
        if (last && window != nullptr)
            window->EvaluateRecord();
        // Comes after DrawProgress, which still needs the counts of the cycle that completed the
        // record, and before the new values are added.
        StartCycle();
    }
    if (n == 0 || !HasRecords(*this))
        return;
    const RecordAppendT a = AppendToRecord(records, recordCount, recordLength, currentRecord,
                                           completeRecords, fillPosition, values, n);
    receivedThisCycle += a.taken;
    if (!a.completed)
        return;
    if (last && window != nullptr && window->triggerChannel != nullptr)
        window->triggerChannel->MarkComplete();
    // With one trigger per frame the XY view is redrawn as soon as the record is complete. The
    // branch for a finished record above leaves this case out, so the same record is not drawn
    // twice.
    if (onePerFrame && xy) {
        CopyLatest(0, displayCount);
        if (window->evalOrbitFrame != nullptr && window->evalOrbitFrame->EvaluationChosen())
            CopyLastEvaluationBlock();
        if (last)
            window->RedrawTraces(false);
    }
}

void OskelChannel::UpdateDisplayWindow() {
    DisplayWindowT w;
    double s = 0.0;
    if (HasRecords(*this) && window != nullptr && window->timeAxis != nullptr) {
        s = window->GetTimeResolution();
        // The pretrigger time is in seconds, the axis in milliseconds, and the record begins
        // before the trigger: 0.01 s gives a start of -10 ms.
        w = LayoutDisplayWindow(window->timeAxis->Minimum(), window->timeAxis->Maximum(),
                                window->sampleIntervalMs, -window->pretriggerTime * 1000.0, s,
                                recordLength);
    }
    displayStartIndex = w.startIndex;
    displayStartTime = w.startTime;
    displayCount = w.count;
    if (displayCount > 0)
        displayBuffer.assign(static_cast<std::size_t>(displayCount), 0.0f);
    else
        std::vector<float>().swap(displayBuffer);
    if (!HasRecords(*this))
        return;
    for (TChartSeries* series : {static_cast<TChartSeries*>(mainSeries),
                                 static_cast<TChartSeries*>(maxSeries),
                                 static_cast<TChartSeries*>(minSeries)})
        LayoutSeriesPoints(series, w.points, s, w.stepStart);
    if (decay)
        decay->LayoutCurve();
}

// XY has no time axis to cut a window from, so the whole record is taken from its first sample.
void OskelChannel::UpdateDisplayWindowXY() {
    displayStartIndex = 0;
    displayStartTime = 0.0;
    displayCount = HasRecords(*this) ? recordLength : 0;
    if (displayCount > 0)
        displayBuffer.assign(static_cast<std::size_t>(displayCount), 0.0f);
    else
        std::vector<float>().swap(displayBuffer);
}

int OskelChannel::CopyStream() {
    const int n = std::min(displayCount, static_cast<int>(displayBuffer.size()));
    if (n <= 0)
        return 0;
    // Reads from the start of the stream, while DrawLive begins at displayStartIndex. The count is
    // limited by the buffer's real size as well as by displayCount.
    return static_cast<int>(StreamPeek(stream, displayBuffer.data(), static_cast<std::uint32_t>(n), 0));
}

void OskelChannel::ReleaseStream() {
    StreamRelease(stream);
}

namespace {

// The part of [first, first + n) inside a display buffer of count values.
bool ClampRange(int count, int& first, int& n) {
    // With 100 values, first -5 and n 20 become 0 and 15; first 95 and n 20 become 95 and 5; first
    // 120 leaves n negative and the result is false.
    if (first < 0) {
        n += first;
        first = 0;
    }
    n = std::min(n, count - first);
    return n > 0;
}

} // namespace

// first counts from the start of the display buffer, not of the record; displayStartIndex is
// handed on as the offset between the two.
void OskelChannel::CopyLatest(int first, int n) {
    if (!ClampRange(static_cast<int>(displayBuffer.size()), first, n))
        return;
    RecordsCopyLatest(RecordState(*this), displayBuffer.data(), displayStartIndex, first, n);
}

void OskelChannel::CombineMean(int first, int n) {
    if (!ClampRange(static_cast<int>(displayBuffer.size()), first, n))
        return;
    RecordsCombineMean(RecordState(*this), displayBuffer.data(), displayStartIndex, first, n);
}

// CopyLatest, CombineMean and this method all write into the same display buffer, so a result must
// be drawn before the next one is made.
void OskelChannel::CombineExtreme(bool minimum, int first, int n) {
    if (!ClampRange(static_cast<int>(displayBuffer.size()), first, n))
        return;
    RecordsCombineExtreme(RecordState(*this), minimum, displayBuffer.data(), displayStartIndex, first,
                          n);
}

void OskelChannel::UpdateStatisticsMode() {
    statisticsMode = 0;
    // Fewer than two records leave nothing to combine, so the mode stays 0 and the latest values
    // are shown.
    if (signalFrame == nullptr || signalFrame->GetRecordCount() < 2 || window == nullptr ||
        window->ComboBox_StatisticMode == nullptr)
        return;
    statisticsMode = StatisticsModeOfItem(window->ComboBox_StatisticMode->ItemIndex());
}

int OskelChannel::StatisticsModeOfItem(int item) {
    // The list shows the modes in another order than their values.
    static constexpr int kModes[6] = {0, 3, 2, 1, 5, 4};
    // Item 1 gives mode 3, the maximum in DrawRange, and item 3 gives mode 1, the minimum. No
    // selection (-1) gives 0.
    return item >= 0 && item <= 5 ? kModes[item] : 0;
}

// Buffers hold unscaled values; this factor is applied when they are drawn or exported. A
// multiplier of 2 and a unit factor of 1000 on an inverted channel give -2000.
double OskelChannel::DisplayScale() const {
    double k = streamEndpoint != nullptr ? streamEndpoint->GetSIMultiplier() : 1.0;
    if (signalFrame != nullptr) {
        k *= signalFrame->UnitFactor();
        if (signalFrame->Inverted())
            k = -k;
    }
    return k;
}

void OskelChannel::DrawLive() {
    if (window == nullptr)
        return;
    ShowEnvelope(*this, false);
    const int n = std::min(displayCount, static_cast<int>(displayBuffer.size()));
    // A negative start index would wrap to a huge offset in the unsigned cast below.
    if (n <= 0 || displayStartIndex < 0)
        return;
    StreamPeek(stream, displayBuffer.data(), static_cast<std::uint32_t>(n),
               static_cast<std::uint32_t>(displayStartIndex));
    const double s = window->GetTimeResolution();
    const double tMin = window->timeAxis != nullptr ? window->timeAxis->Minimum() : displayStartTime;
    const double tMax = window->timeAxis != nullptr ? window->timeAxis->Maximum() : displayStartTime;
    DrawEnvelope(tMin, tMax, s, mainSeries, true, true, displayBuffer.data(), n, displayStartTime,
                 window->sampleIntervalMs, DisplayScale());
    Repaint(mainSeries);
}

void OskelChannel::DrawRange(int first, int n) {
    if (!HasRecords(*this) || n <= 0 || window == nullptr || displayBuffer.empty())
        return;
    const double dt = window->sampleIntervalMs;
    const double s = window->GetTimeResolution();
    // Written as negated comparisons so that NaN is turned away too; both values are divisors
    // below.
    if (!(dt > 0.0) || !(s > 0.0))
        return;
    const double tStart = displayStartTime + first * dt;
    const double tEnd = (first + n) * dt + displayStartTime;
    // Start at the step holding the first new sample so the whole step is
    // drawn again.
    const double m = std::max(s * std::floor((tStart - dt / 2) / s), displayStartTime);
    const int u = std::max(0, static_cast<int>(std::floor((m - displayStartTime) / dt)));
    // Keeps the end at first + n although the start moved back: for first 12, n 8 and u 10 it is
    // 10 values, indices 10 to 19.
    const int count = n + first - u;
    const double K = DisplayScale();
    const float* buf = displayBuffer.data();
    const int size = static_cast<int>(displayBuffer.size());
    auto draw = [&](TChartSeries* series, bool wantMin, bool wantMax) {
        DrawEnvelope(m, tEnd, s, series, wantMin, wantMax, buf, size, displayStartTime, dt, K);
    };
    switch (statisticsMode) {
    case 4:
    case 5:
        // Maximum, minimum and main curve take turns in the one buffer, so each is drawn before
        // the next overwrites it.
        CombineExtreme(false, u, count);
        draw(maxSeries, false, true);
        CombineExtreme(true, u, count);
        draw(minSeries, true, false);
        if (statisticsMode == 4)
            CombineMean(u, count);
        else
            CopyLatest(u, count);
        draw(mainSeries, true, true);
        // Until one record is complete, the envelope stays hidden.
        ShowEnvelope(*this, completeRecords > 0);
        break;
    default:
        if (statisticsMode == 1)
            CombineExtreme(true, u, count);
        else if (statisticsMode == 2)
            CombineMean(u, count);
        else if (statisticsMode == 3)
            CombineExtreme(false, u, count);
        else
            CopyLatest(u, count);
        ShowEnvelope(*this, false);
        draw(mainSeries, true, true);
        break;
    }
    Repaint(mainSeries);
}

void OskelChannel::DrawRecords() {
    DrawRange(0, displayCount);
}

void OskelChannel::DrawProgress() {
    const int a = receivedThisCycle;
    // Position of this cycle's first value in the display buffer. A fill of 500 with a start index
    // of 400 and 50 new values redraws 100 to 149; with a start index of 520, d is -20 and only 0
    // to 29 are redrawn.
    const int d = fillAtCycleStart - displayStartIndex;
    if (a == 0 || d + a < 0 || d > displayCount)
        return;
    const int from = std::max(d, 0);
    DrawRange(from, std::min(displayCount, d + a) - from);
}
