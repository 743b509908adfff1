// The navigation lists' lookups and thinning, the record counter map, and
// the per-channel start and stop events and wall-clock pairs that both
// navigation builders collect.
#include "HVKHistory.h"
#include "HVKInStreamer.h"
#include "HVKRecords.h"
#include "HandStreamKit.h"

#include "Clock.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using handstream::HandStreamT;

namespace {

HVKHistoryT WithFrames(const std::vector<double>& times, const std::vector<bool>& keys) {
    HVKHistoryT h;
    for (std::size_t i = 0; i < times.size(); ++i)
        h.AddFrame(100 * (i + 1), times[i], i < keys.size() && keys[i]);
    return h;
}

} // namespace

TEST(HistoryListsTest, DataFramesKeepAtMostOneASecond) {
    struct CaseT {
        const char* name;
        std::vector<double> added;
        std::vector<double> kept;
    };
    const CaseT cases[] = {
        {"0.9 s then 1.2 s after the first", {0.0, 0.9, 1.2}, {0.0, 1.2}},
        {"exactly one second is not enough", {5.0, 6.0, 6.0000005, 6.0001}, {5.0, 6.0001}},
        {"steady packets of 1/16 s", {0.0, 0.5, 1.0, 1.0625, 1.5, 2.0, 2.0625, 2.125},
         {0.0, 1.0625, 2.125}},
        {"the first is always kept", {7.5}, {7.5}},
    };
    for (const auto& c : cases) {
        HVKHistoryT h;
        for (std::size_t i = 0; i < c.added.size(); ++i)
            h.AddDataFrame(1000 + i, c.added[i], 2);
        std::vector<double> kept;
        for (const auto& e : h.dataFrameList) {
            kept.push_back(e.time);
            EXPECT_EQ(e.file, 2) << c.name;
        }
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

TEST(HistoryListsTest, FrameLookupsWithTolerance) {
    // Frames at 0, 10, 20, 30, 40 s; key frames at 10 and 30 s.
    const HVKHistoryT h = WithFrames({0, 10, 20, 30, 40}, {false, true, false, true, false});
    ASSERT_EQ(h.keyFrameList.size(), 2u);
    EXPECT_EQ(h.keyFrameList[0], 1u);
    EXPECT_EQ(h.keyFrameList[1], 3u);

    struct CaseT {
        double s;
        std::size_t key;  // FindKeyFrame
        std::size_t from; // FindFrameFrom(0, s)
    };
    const CaseT cases[] = {
        {-5.0, 1, 0},
        {10.0, 1, 1},       // at the first key frame: that one
        {10.0000005, 1, 1}, // within the tolerance counts as at it
        {10.01, 1, 2},
        {30.0, 1, 3},       // at a key frame: the one before it
        {30.0000005, 1, 3},
        {30.01, 3, 4},
        {99.0, 3, 5},       // past the end: the last key frame, end of frames
    };
    for (const auto& c : cases) {
        EXPECT_EQ(h.FindKeyFrame(c.s), c.key) << c.s;
        EXPECT_EQ(h.FindFrameFrom(0, c.s), c.from) << c.s;
    }
    // A start after the wanted time finds that start, or the end.
    EXPECT_EQ(h.FindFrameFrom(3, 5.0), 3u);
    EXPECT_EQ(h.FindFrameFrom(5, 5.0), h.FrameListEnd());

    const HVKHistoryT noKeys = WithFrames({0, 10}, {});
    EXPECT_EQ(noKeys.FindKeyFrame(5.0), noKeys.FrameListEnd());
    const HVKHistoryT empty;
    EXPECT_EQ(empty.FindKeyFrame(5.0), 0u);
    EXPECT_EQ(empty.FindFrameFrom(0, 5.0), 0u);
}

TEST(HistoryListsTest, DataFrameLookupMovesTheTime) {
    HVKHistoryT h;
    h.AddDataFrame(500, 2.0, 0);
    h.AddDataFrame(900, 4.0, 1);
    h.AddDataFrame(1300, 6.0, 1);
    struct CaseT {
        double s;
        std::uint64_t position;
        double time;
        int file;
    };
    const CaseT cases[] = {
        {0.5, 500, 2.0, 0}, // before the first: the first
        {2.0, 500, 2.0, 0},
        {4.0, 500, 2.0, 0}, // at an entry: the one before it
        {4.5, 900, 4.0, 1},
        {60.0, 1300, 6.0, 1},
    };
    for (const auto& c : cases) {
        double s = c.s;
        int file = -1;
        EXPECT_EQ(h.FindDataFrame(s, &file), c.position) << c.s;
        EXPECT_EQ(s, c.time) << c.s;
        EXPECT_EQ(file, c.file) << c.s;
    }
    HVKHistoryT empty;
    double s = 3.25;
    int file = 7;
    EXPECT_EQ(empty.FindDataFrame(s, &file), 0u);
    EXPECT_EQ(s, 3.25);
    EXPECT_EQ(file, 7);
}

TEST(HistoryListsTest, RecordCounterMapKeepsTheLargestPerTime) {
    StreamPacketNumberMapT m;
    m.NoteRecordCounter(800, 7);
    m.NoteRecordCounter(800, 5);
    m.NoteRecordCounter(1600, 0);
    m.NoteRecordCounter(2400, 12);
    m.NoteRecordCounter(2400, 13);
    EXPECT_EQ(m.Size(), 2u);
    struct CaseT {
        std::uint64_t t;
        std::uint32_t counter;
    };
    for (const auto& c : {CaseT{0, 0}, CaseT{799, 0}, CaseT{800, 7}, CaseT{1600, 7},
                          CaseT{2400, 13}, CaseT{~0ull, 13}})
        EXPECT_EQ(m.CounterAt(c.t), c.counter) << c.t;
}

// ---------------------------------------------------------------------------
// Events and wall clock, collected by either builder.

namespace {

using EventsT = std::vector<std::pair<double, int>>;

class HistoryBuildTest : public ::testing::Test {
protected:
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }
    void TearDown() override { FreeStreamKeys(); }

    std::unique_ptr<HVKInStreamerT> Build(const HandStreamT& s, bool fast) {
        dir.write("h.hvk", std::string(s.bytes.begin(), s.bytes.end()));
        auto r = std::make_unique<HVKInStreamerT>(dir.ufile("h.hvk"));
        if (fast)
            EXPECT_EQ(r->LoadNavigation(), 0);
        else
            r->ScanNavigation();
        EXPECT_TRUE(r->navigationReady);
        EXPECT_EQ(r->status, 0);
        return r;
    }

    // The events per channel number.
    static std::map<std::uint32_t, EventsT> Events(const HVKInStreamerT& r) {
        std::map<std::uint32_t, EventsT> out;
        for (const auto& [channel, list] : r.history.channelEvents) {
            EventsT& e = out[channel->GetChannelNumber()];
            for (const auto& ev : list)
                e.push_back({ev.time, ev.kind});
        }
        return out;
    }

    ScopedManualClock clock;
    TempDirT dir{"pxhistory"};
};

} // namespace

TEST_F(HistoryBuildTest, ReadyChangesBecomeStartAndStopEvents) {
    HandStreamT s;
    s.Start("history");
    // 1 ready from the start; 2 ready from 12.5 s; 3 stops at 20 s and comes
    // back at 30 s; 4 never ready; 5 ready, later only its gain changes.
    s.Description(0, {{1, true}, {2, false}, {3, true}, {4, false}, {5, true}}, true);
    s.Data(0, {1, 3, 5});
    s.Description(5, {{1, true}}); // no change of the ready flag
    s.Data(5, {1, 3, 5});
    s.GainChange(8, 5, 3);
    s.Description(12.5, {{2, true}});
    s.Description(20, {{3, false}});
    s.Data(20, {1, 2, 5});
    s.Description(30, {{3, true}}, true);
    s.Data(30, {1, 2, 3, 5});
    s.Index(31);

    const std::map<std::uint32_t, EventsT> expected = {
        {1, {{0.0, 0}}},
        {2, {{12.5, 0}}},
        {3, {{0.0, 0}, {20.0, 1}, {30.0, 0}}},
        {4, {}},
        {5, {{0.0, 0}}},
    };
    for (bool fast : {false, true}) {
        auto r = Build(s, fast);
        EXPECT_EQ(Events(*r), expected) << (fast ? "fast load" : "full scan");
        // The description packets' changes are used up.
        for (const auto& c : r->GetChannels())
            EXPECT_EQ(c->GetChangeMask(), 0u) << c->GetChannelNumber();
        EXPECT_EQ(r->startComment, "history");
    }
}

TEST_F(HistoryBuildTest, WallClockPairsOnlyWhereTheClockDrifts) {
    const double day = 1.0 / 86400.0;
    const double w0 = 46023.5;
    HandStreamT s;
    s.Start("clock");
    s.Description(0, {{1, true}}, true, w0);
    s.Data(0, {1});
    s.Description(10, {{1, true}}, false, w0 + 10.4 * day); // 0.4 s off: on track
    s.Description(20, {{1, true}}, false, w0 + 25 * day);   // 5 s off: a new pair
    s.Description(30, {{1, true}}, false, w0 + 35.5 * day); // on the new track
    s.Data(30, {1});
    s.Index(31);
    for (bool fast : {false, true}) {
        auto r = Build(s, fast);
        const auto& pairs = r->history.wallClock.get_pairs();
        ASSERT_EQ(pairs.size(), 2u) << fast;
        EXPECT_DOUBLE_EQ(pairs[0].wall_clock, w0);
        EXPECT_NEAR(pairs[1].axis * 86400.0, 20.0, 1e-6);
        EXPECT_NEAR(static_cast<double>(r->history.wallClock.sec_to_date_time(SecondsT(26.0))),
                    w0 + 31 * day, 1e-3 * day);
    }
}
