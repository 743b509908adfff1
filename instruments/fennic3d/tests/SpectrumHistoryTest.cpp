// The spectrum history on its own: entries taking spectra from the spectrum
// endpoint, the ring's write position, newest and shown entries, and the data
// status.
#include "SpectrumHistory.h"
#include "SpectrumFeed.h"

#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr float kSmallest = std::numeric_limits<float>::min();

using spectrum_feed::SpectrumEndpoint;
using spectrum_feed::SpectrumFeed;
using spectrum_feed::SpectrumSource;

// ---- Entries ----

TEST(SpectrumEntryTest, RefusesOtherModulesAndEmptyBuffers) {
    SpectrumFeed feed(4);
    FFTDataT entry(nullptr, 0, feed.endpoint.get());
    entry.Allocate(1.0, 4);
    double si = 7.0;
    VAZEndpoint other;
    EXPECT_EQ(-100, entry.ProcessData(&other, 1.0, si));
    EXPECT_EQ(-100, entry.ProcessData(nullptr, 1.0, si));
    // Nothing delivered yet: the endpoint has no values.
    EXPECT_EQ(-105, entry.ProcessData(feed.endpoint.get(), 1.0, si));
    EXPECT_FALSE(entry.filled);
    EXPECT_FALSE(entry.fresh);
    EXPECT_DOUBLE_EQ(7.0, si);
}

TEST(SpectrumEntryTest, CopiesWhatBothHoldAndSetsLineZero) {
    struct Case {
        unsigned int delivered; // values in the buffer
        int size;               // lines of the entry's data set
        unsigned stored;        // lines holding delivered values afterwards
    } cases[] = {
        {5, 5, 5}, // the usual case: lines + 1 values
        {3, 5, 3}, // a short buffer: lines 3 and 4 keep their start value
        {8, 5, 5}, // a long buffer never writes past the data set
        {4, 0, 0}, // an empty data set takes nothing, the entry is filled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delivered << " into " << c.size);
        SpectrumFeed feed(c.delivered);
        feed.endpoint->SetInstrumentMultiplier(2.5);
        FFTDataT entry(nullptr, 3, feed.endpoint.get());
        entry.Allocate(0.5, c.size);
        feed.Deliver(4.0f, c.delivered);
        double si = 0.0;
        ASSERT_EQ(0, entry.ProcessData(feed.endpoint.get(), 1.25, si));
        EXPECT_TRUE(entry.filled);
        EXPECT_TRUE(entry.fresh);
        EXPECT_DOUBLE_EQ(1.25, entry.time);
        EXPECT_DOUBLE_EQ(feed.endpoint->GetSIMultiplier(), si);
        EXPECT_EQ(c.stored, entry.StoredLines());
        const auto points = entry.data->Points();
        ASSERT_EQ(static_cast<std::size_t>(c.size), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            // Line 0 is the smallest normal float, whatever the FFT gave.
            const std::complex<float> expected = i == 0          ? std::complex<float>(kSmallest, 0)
                                                 : i < c.stored ? std::complex<float>(4.0f, -4.0f)
                                                                 : std::complex<float>(kSmallest, 0);
            EXPECT_EQ(expected, points[i]);
        }
    }
}

TEST(SpectrumEntryTest, AllocateAndClear) {
    FFTDataT entry(nullptr, 0);
    entry.Allocate(0.0, 5);
    ASSERT_TRUE(entry.data);
    EXPECT_EQ(nullptr, entry.data->BinSet());
    entry.SetBinWidth(-1.0);
    EXPECT_EQ(nullptr, entry.data->BinSet());
    entry.Allocate(0.25, 5);
    ASSERT_NE(nullptr, entry.data->BinSet());
    EXPECT_DOUBLE_EQ(0.25, entry.data->BinSet()->Width());
    entry.SetBinWidth(2.0);
    EXPECT_DOUBLE_EQ(2.0, entry.data->BinSet()->Width());
    entry.filled = true;
    entry.time = 3.0;
    entry.Clear();
    EXPECT_FALSE(entry.data);
    EXPECT_FALSE(entry.filled);
    EXPECT_DOUBLE_EQ(0.0, entry.time);
    entry.SetBinWidth(1.0); // without a data set: nothing
    EXPECT_FALSE(entry.data);
}

// ---- The ring ----

// Fills a ring of capacity entries with `spectra` spectra; spectrum s holds
// the value s + 1 and arrives at time s.
struct Ring {
    Ring(int capacity, int spectra) : feed(5) {
        history.Rebuild(capacity, nullptr, feed.endpoint.get());
        history.Allocate(1.0, 5);
        for (int s = 0; s < spectra; ++s) {
            feed.Deliver(static_cast<float>(s + 1), 5);
            double si = 0;
            EXPECT_EQ(0, history.Offer(feed.endpoint.get(), s, si));
        }
    }
    float Value(int entry) const { return history.Entry(entry)->data->Points()[1].real(); }
    SpectrumFeed feed;
    SpectrumHistoryT history;
};

TEST(SpectrumRingTest, WritePositionNewestAndShownEntry) {
    struct Case {
        int capacity;
        int spectra;
        int cursor;        // spectrum cursor index, -1 off
        unsigned write;    // write index afterwards
        int last;          // newest entry
        bool hasLast;
        int shown;         // GetShownIndex
        int shownEntry;    // index of GetShownEntry
        float shownValue;  // what the shown entry holds (0: not filled)
    } cases[] = {
        // Nothing yet: the newest index is the end of the ring, not filled,
        // so entry 0 stands in.
        {4, 0, -1, 0, 3, false, 3, 0, 0},
        // Before the wrap the newest spectrum is shown, not the first.
        {4, 1, -1, 1, 0, true, 0, 0, 1},
        {4, 3, -1, 3, 2, true, 2, 2, 3},
        // Capacity 4: the fifth spectrum overwrites entry 0; write index 1;
        // the newest entry 0 is shown, not the oldest at the write index.
        {4, 5, -1, 1, 0, true, 0, 0, 5},
        // Exactly twice round: write index back at 0, newest the last entry.
        {4, 8, -1, 0, 3, true, 3, 3, 8},
        {32, 40, -1, 8, 7, true, 7, 7, 40},
        // With the spectrum cursor on, its entry is shown.
        {4, 5, 2, 1, 0, true, 2, 2, 3},
        // A cursor on an entry not yet filled falls back to entry 0.
        {4, 2, 3, 2, 1, true, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " entries, " << c.spectra
                                        << " spectra, cursor " << c.cursor);
        Ring ring(c.capacity, c.spectra);
        const SpectrumHistoryT& h = ring.history;
        EXPECT_EQ(c.capacity, h.Capacity());
        EXPECT_EQ(c.spectra, h.Received());
        EXPECT_EQ(c.write, h.WriteIndex());
        EXPECT_EQ(c.last, h.LastIndex());
        EXPECT_EQ(c.hasLast, h.HasLast());
        EXPECT_EQ(c.shown, h.ShownIndex(c.cursor));
        FFTDataT* shown = h.ShownEntry(c.cursor);
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(c.shownEntry, shown->index);
        if (c.shownValue > 0) {
            EXPECT_EQ(c.shownValue, ring.Value(c.shownEntry));
            EXPECT_DOUBLE_EQ(c.shownValue - 1, shown->time);
        } else {
            EXPECT_FALSE(shown->filled);
        }
    }
}

TEST(SpectrumRingTest, EmptyRingAndRefusedSpectra) {
    SpectrumHistoryT empty;
    EXPECT_EQ(-1, empty.LastIndex());
    EXPECT_FALSE(empty.HasLast());
    EXPECT_EQ(nullptr, empty.ShownEntry(-1));
    EXPECT_EQ(nullptr, empty.Entry(0));
    double si = 0;
    SpectrumFeed feed(5);
    EXPECT_EQ(-105, empty.Offer(feed.endpoint.get(), 0, si));

    // A refused spectrum moves nothing on.
    Ring ring(4, 2);
    VAZEndpoint other;
    EXPECT_EQ(-100, ring.history.Offer(&other, 9, si));
    EXPECT_EQ(2u, ring.history.WriteIndex());
    EXPECT_EQ(2, ring.history.Received());
    EXPECT_FALSE(ring.history.Entry(2)->filled);
}

TEST(SpectrumRingTest, ClearAndRebuildDiscardSpectra) {
    Ring ring(4, 3);
    ring.history.ClearFresh();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(ring.history.Entry(i)->fresh);
    // A start right after a stop: rebuilt and allocated, nothing kept.
    ring.history.Rebuild(6, nullptr, ring.feed.endpoint.get());
    ring.history.Allocate(1.0, 5);
    ring.history.ResetStatus();
    EXPECT_EQ(6, ring.history.Capacity());
    EXPECT_EQ(0u, ring.history.WriteIndex());
    EXPECT_EQ(0, ring.history.Received());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(i, ring.history.Entry(i)->index);
        EXPECT_FALSE(ring.history.Entry(i)->filled);
    }
    Ring cleared(4, 3);
    cleared.history.Clear();
    EXPECT_EQ(0u, cleared.history.WriteIndex());
    EXPECT_FALSE(cleared.history.Entry(0)->data);
    EXPECT_FALSE(cleared.history.HasLast());
}

TEST(SpectrumRingTest, DataStatusCountsTheRingOnceAndFreezes) {
    struct Case {
        int capacity;
        std::vector<int> statusAfterEach; // per delivered spectrum; -1 frozen
    } cases[] = {
        {4, {25, 50, 75, 100, 100, -1, -1}},
        // 1 of 32 is 3.125 %, shown as 3.
        {32, {3, 6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        Ring ring(c.capacity, 0);
        EXPECT_EQ(0, ring.history.NextDataStatus());
        for (std::size_t s = 0; s < c.statusAfterEach.size(); ++s) {
            SCOPED_TRACE(s + 1);
            ring.feed.Deliver(1.0f, 5);
            double si = 0;
            ASSERT_EQ(0, ring.history.Offer(ring.feed.endpoint.get(), 0, si));
            EXPECT_EQ(c.statusAfterEach[s], ring.history.NextDataStatus());
        }
    }
    Ring full(4, 6);
    EXPECT_EQ(100, full.history.NextDataStatus());
    EXPECT_TRUE(full.history.Full());
    full.history.ResetStatus();
    EXPECT_FALSE(full.history.Full());
}

} // namespace
