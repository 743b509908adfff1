// The navigation index: the fast load from the chain of index packets and the
// full scan of the same recording agree; the comment block at the end is
// found; unusable chains leave the reader ready for the scan; follow-on files.
#include "HVKInStreamer.h"
#include "HVKRecords.h"
#include "HandStreamKit.h"
#include "ReplayTestKit.h"

#include "Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using handstream::HandStreamT;
using handstream::Ticks;
using replaytest::KitOptionsT;
using replaytest::KitRecordingT;

namespace {

using FramesT = std::vector<std::tuple<double, std::uint64_t, int>>;
using EventsByChannelT = std::map<std::uint32_t, std::vector<std::pair<double, int>>>;

FramesT Frames(const std::deque<HVKHistoryT::FrameListElemT>& list) {
    FramesT out;
    for (const auto& e : list)
        out.emplace_back(e.time, e.position, e.file);
    return out;
}

FramesT KeyFrames(const HVKHistoryT& h) {
    FramesT out;
    for (auto k : h.keyFrameList)
        out.emplace_back(h.frameList.at(k).time, h.frameList.at(k).position,
                         h.frameList.at(k).file);
    return out;
}

EventsByChannelT Events(const HVKInStreamerT& r) {
    EventsByChannelT out;
    for (const auto& [channel, list] : r.history.channelEvents)
        for (const auto& ev : list)
            out[channel->GetChannelNumber()].push_back({ev.time, ev.kind});
    return out;
}

// Frame times are sums of back-offsets in the fast load and differences in
// the scan: compare them to a microsecond.
void ExpectSameFrames(const FramesT& a, const FramesT& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(std::get<0>(a[i]), std::get<0>(b[i]), 1e-6) << what << " #" << i;
        EXPECT_EQ(std::get<1>(a[i]), std::get<1>(b[i])) << what << " #" << i;
        EXPECT_EQ(std::get<2>(a[i]), std::get<2>(b[i])) << what << " #" << i;
    }
}

// What both builders must agree on.
void ExpectSameIndex(const HVKInStreamerT& fast, const HVKInStreamerT& scan,
                     const std::string& what, bool sameDataFrames) {
    EXPECT_EQ(fast.startTime, scan.startTime) << what;
    EXPECT_EQ(fast.endTime, scan.endTime) << what;
    EXPECT_EQ(fast.startComment, scan.startComment) << what;
    ExpectSameFrames(Frames(fast.history.frameList), Frames(scan.history.frameList),
                     what + " frames");
    ExpectSameFrames(KeyFrames(fast.history), KeyFrames(scan.history), what + " key frames");
    if (sameDataFrames)
        ExpectSameFrames(Frames(fast.history.dataFrameList), Frames(scan.history.dataFrameList),
                         what + " data frames");
    EXPECT_EQ(Events(fast), Events(scan)) << what;
    EXPECT_EQ(fast.history.wallClock.get_pairs().size(), scan.history.wallClock.get_pairs().size())
        << what;
    // The notes, each once, in file order, with what the rows show of them.
    const HVKCommentSetT& a = fast.receiver.Comments();
    const HVKCommentSetT& b = scan.receiver.Comments();
    ASSERT_EQ(a.Count(), b.Count()) << what << " notes";
    for (std::size_t i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a[i].GetRecordId(), b[i].GetRecordId()) << what << " note #" << i;
        EXPECT_EQ(a[i].GetId(), b[i].GetId()) << what << " note #" << i;
        EXPECT_EQ(a[i].GetFullText(), b[i].GetFullText()) << what << " note #" << i;
        EXPECT_EQ(a[i].GetStart(), b[i].GetStart()) << what << " note #" << i;
        EXPECT_EQ(a[i].GetEnd(), b[i].GetEnd()) << what << " note #" << i;
        EXPECT_EQ(a[i].GetState() & HVKCommentT::csReplaced,
                  b[i].GetState() & HVKCommentT::csReplaced)
            << what << " note #" << i;
    }
}

// The texts of the reader's notes, in order.
std::vector<std::string> NoteTexts(const HVKInStreamerT& r) {
    std::vector<std::string> out;
    const HVKCommentSetT& set = r.receiver.Comments();
    for (std::size_t i = 0; i < set.Count(); ++i)
        out.push_back(set[i].GetFullText());
    return out;
}

class ProgressT : public NavigationProgressT {
public:
    explicit ProgressT(int stopAt = -1) : stopAt_(stopAt) {}
    bool ShowScanProgress(double seconds, double fraction) override {
        reports.push_back({seconds, fraction});
        return stopAt_ >= 0 && static_cast<int>(reports.size()) > stopAt_;
    }
    std::vector<std::pair<double, double>> reports;

private:
    int stopAt_;
};

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }
    void TearDown() override { FreeStreamKeys(); }

    std::string Put(const std::string& name, const packettest::Bytes& bytes) {
        dir.write(name, std::string(bytes.begin(), bytes.end()));
        return dir.file(name);
    }
    static std::unique_ptr<HVKInStreamerT> Reader(const std::string& file) {
        return std::make_unique<HVKInStreamerT>(UnicodeString(file));
    }
    static std::unique_ptr<HVKInStreamerT> Scanned(const std::string& file) {
        auto r = Reader(file);
        r->ScanNavigation();
        EXPECT_TRUE(r->navigationReady);
        EXPECT_LE(r->status, 3);
        return r;
    }

    // start, full description (key frame) with a wall clock, data every
    // 1/4 s, a change at 1.5 s, index packets after 2 s and at the end.
    static HandStreamT SmallStream(std::uint64_t* lastIndex = nullptr) {
        HandStreamT s;
        s.Start("Messung 7");
        s.Description(0, {{1, true}, {2, false}}, true, 46000.5);
        for (int i = 0; i < 12; ++i) {
            if (i == 6)
                s.Description(1.5, {{2, true}});
            if (i == 9)
                s.Index(2.2);
            s.Data(0.25 * i, {1, 2});
        }
        const std::uint64_t at = s.Index(3.0);
        if (lastIndex != nullptr)
            *lastIndex = at;
        return s;
    }

    ScopedManualClock clock;
    TempDirT dir{"pxnavigation"};
};

} // namespace

TEST_F(NavigationTest, FastLoadAndScanAgreeOnWriterRecordings) {
    struct CaseT {
        const char* name;
        KitOptionsT options;
    };
    std::vector<CaseT> cases(3);
    cases[0].name = "one front end, raw, wall clocks and a comment";
    cases[0].options.compress = false;
    cases[0].options.cycles = 40;
    cases[0].options.wallClockCycles = {0, 20};
    cases[0].options.comments = {{3, "Hier", 4}};
    cases[1].name = "two 32-bit front ends, compressed, with starved cycles";
    cases[1].options.frontEnds = 2;
    cases[1].options.wide = true;
    cases[1].options.cycles = 36;
    cases[1].options.starvedCycles = {10, 11, 12};
    cases[2].name = "a pause of 3 s";
    cases[2].options.cycles = 24;
    cases[2].options.pauses = {{12, 3.0}};
    for (auto& c : cases) {
        c.options.baseName = std::string("rec") + std::to_string(&c - cases.data());
        const KitRecordingT kit = replaytest::WriteRecording(dir, c.options);
        ASSERT_FALSE(kit.failed) << c.name;
        ASSERT_EQ(kit.files.size(), 1u) << c.name;
        const writertest::RecordingT written = writertest::ReadRecording(kit.files[0]);
        ASSERT_TRUE(written.Clean()) << c.name;

        auto fast = Reader(kit.files[0]);
        ASSERT_EQ(fast->LoadNavigation(), 0) << c.name;
        EXPECT_EQ(fast->status, 0) << c.name;
        auto scan = Scanned(kit.files[0]);
        ExpectSameIndex(*fast, *scan, c.name, false);
        std::vector<std::string> notes;
        for (const auto& note : kit.comments)
            notes.push_back(note.text);
        EXPECT_EQ(NoteTexts(*scan), notes) << c.name;

        // Against the file: the first data packet starts the recording, the
        // last packet ends it, every description packet is a frame, and the
        // ones with the stream identifier are key frames.
        std::uint64_t start = 0;
        std::set<std::uint64_t> data;
        FramesT frames, keys;
        for (std::size_t i = 0; i < written.Count(); ++i) {
            const auto& h = written.Packet(i).Header;
            if (h.Type == HVK::ptData) {
                if (start == 0)
                    start = h.Time;
                data.insert(written.Position(i));
            }
        }
        for (std::size_t i = 0; i < written.Count(); ++i) {
            const auto& h = written.Packet(i).Header;
            if (h.Type != HVK::ptDescription)
                continue;
            const double t = (static_cast<double>(h.Time) - static_cast<double>(start)) / 8000.0;
            frames.emplace_back(t, written.Position(i), 0);
            const auto types = written.RecordTypes(i);
            if (std::find(types.begin(), types.end(), HVK::rtSegmentId) != types.end())
                keys.emplace_back(t, written.Position(i), 0);
        }
        EXPECT_EQ(scan->startTime, start) << c.name;
        EXPECT_EQ(scan->endTime, written.Packet(written.Count() - 1).Header.Time - start) << c.name;
        ExpectSameFrames(Frames(scan->history.frameList), frames, std::string(c.name) + " file");
        ExpectSameFrames(KeyFrames(scan->history), keys, std::string(c.name) + " file keys");
        ASSERT_FALSE(keys.empty()) << c.name;
        // Both data-frame lists name data packets, more than a second apart.
        for (const HVKInStreamerT* r : {fast.get(), scan.get()}) {
            const auto& list = r->history.dataFrameList;
            ASSERT_FALSE(list.empty()) << c.name;
            EXPECT_EQ(list.front().time, 0.0) << c.name;
            for (std::size_t i = 0; i < list.size(); ++i) {
                EXPECT_TRUE(data.count(list[i].position)) << c.name << " #" << i;
                if (i > 0) {
                    EXPECT_GT(list[i].time, list[i - 1].time + 1.0) << c.name << " #" << i;
                }
            }
        }
        // No comment block: comments go after the last index packet.
        EXPECT_EQ(fast->commitMark.time, 0u) << c.name;
        EXPECT_EQ(fast->commentAppendPosition, written.Position(written.Count() - 1)) << c.name;
        EXPECT_EQ(scan->commentAppendPosition, 0u) << c.name;
    }
}

TEST_F(NavigationTest, ChainOfIndexPacketsGivesTheScansLists) {
    HandStreamT s = SmallStream();
    const std::uint64_t lastIndex = s.Index(3.5, "rec-1.hvk");
    const std::string file = Put("chain.hvk", s.bytes);

    auto fast = Reader(file);
    ProgressT progress;
    fast->SetNavigationProgress(&progress);
    ASSERT_EQ(fast->LoadNavigation(), 0);
    EXPECT_EQ(fast->status, 0);
    EXPECT_EQ(progress.reports.size(), 3u); // once per index packet
    auto scan = Scanned(file);
    ExpectSameIndex(*fast, *scan, "chain", true);

    EXPECT_EQ(fast->startTime, HandStreamT::Origin);
    EXPECT_EQ(fast->endTime, Ticks(3.5));
    EXPECT_EQ(fast->startComment, "Messung 7");
    EXPECT_EQ(fast->history.frameList.size(), 2u);
    EXPECT_EQ(fast->history.keyFrameList.size(), 1u);
    // Data every 1/4 s, one kept a second: 0, 1.25, 2.5.
    ASSERT_EQ(fast->history.dataFrameList.size(), 3u);
    EXPECT_NEAR(fast->history.dataFrameList[2].time, 2.5, 1e-9);
    EXPECT_EQ(fast->commentAppendPosition, lastIndex);
    EXPECT_EQ(fast->followOnFileName, UnicodeString("rec-1.hvk"));
    EXPECT_EQ(fast->GetChannels().size(), 2u);
    // The stream record counter after the last index packet, noted by both.
    for (const HVKInStreamerT* r : {fast.get(), scan.get()})
        EXPECT_EQ(r->history.packetNumbers.CounterAt(HandStreamT::Origin + Ticks(3.5)),
                  s.StreamCounter());
    // Built once: a second call changes nothing.
    EXPECT_EQ(fast->LoadNavigation(), 0);
    fast->ScanNavigation();
    EXPECT_EQ(fast->history.frameList.size(), 2u);
}

TEST_F(NavigationTest, CommentBlockAtTheEndSetsTheCommitMark) {
    // What follows the index packet at 3 s of the small stream.
    struct CaseT {
        const char* name;
        std::vector<char> tail; // c commit, m comment, d description, a amplitude-like
        bool marked;
    };
    const CaseT cases[] = {
        {"commit and comment", {'c', 'm'}, true},
        {"commit and two comment packets", {'c', 'm', 'm'}, true},
        {"comments without commit", {'m'}, false},
        {"commit after a comment", {'m', 'c', 'm'}, false},
        {"commit, description, comment", {'c', 'd', 'm'}, false},
        {"commit and another packet type", {'c', 'a'}, false},
        {"nothing after the index packet", {}, false},
    };
    for (const auto& c : cases) {
        std::uint64_t index3 = 0;
        HandStreamT s = SmallStream(&index3);
        std::uint64_t commit = 0, commitTime = 0;
        double t = 10.0;
        for (char k : c.tail) {
            t += 1.0;
            if (k == 'c') {
                commit = s.Commit(t);
                commitTime = HandStreamT::Origin + Ticks(t);
            } else if (k == 'm') {
                s.Comment(t, "Kommentar");
            } else if (k == 'd') {
                s.Description(t, {{1, true}});
            } else {
                s.Add(HVK::ptEmpty, HandStreamT::Origin + Ticks(t), s.StreamRecord(23, {}));
            }
        }
        std::uint64_t last = 0;
        if (!c.tail.empty())
            last = s.Index(t);
        const std::string file = Put("block.hvk", s.bytes);

        auto fast = Reader(file);
        ASSERT_EQ(fast->LoadNavigation(), 0) << c.name;
        EXPECT_LE(fast->status, 3) << c.name;
        const HVKCommentSetT& comments = fast->GetReceiver().Comments();
        if (c.marked) {
            // The block is replaced by the next write-back: it goes where
            // the block begins, and the block's comments are written again.
            EXPECT_EQ(fast->commitMark.position, commit) << c.name;
            EXPECT_EQ(fast->commitMark.time, commitTime) << c.name;
            EXPECT_EQ(fast->commentAppendPosition, index3) << c.name;
            ASSERT_FALSE(comments.Empty()) << c.name;
            EXPECT_LT(comments.GetLastCommittedId(), comments[comments.Count() - 1].GetRecordId())
                << c.name;
        } else {
            EXPECT_EQ(fast->commitMark.time, 0u) << c.name;
            EXPECT_EQ(fast->commitMark.position, 0u) << c.name;
            EXPECT_EQ(fast->commentAppendPosition, last != 0 ? last : index3) << c.name;
            if (!comments.Empty()) {
                EXPECT_EQ(comments.GetLastCommittedId(),
                          comments[comments.Count() - 1].GetRecordId())
                    << c.name;
            }
        }
        // The full scan never finds a block and never lets comments be
        // written back; it reads the same notes.
        auto scan = Scanned(file);
        EXPECT_EQ(scan->commitMark.time, 0u) << c.name;
        EXPECT_EQ(scan->commentAppendPosition, 0u) << c.name;
        ExpectSameIndex(*fast, *scan, c.name, true);
        const auto notes = static_cast<std::size_t>(std::count(c.tail.begin(), c.tail.end(), 'm'));
        EXPECT_EQ(NoteTexts(*scan), std::vector<std::string>(notes, "Kommentar")) << c.name;
    }
}

TEST_F(NavigationTest, UnusableChainLeavesTheScanToBuildTheIndex) {
    using packettest::Bytes;
    struct CaseT {
        const char* name;
        std::function<Bytes()> bytes;
        // Status right after the failed load, or -1 when not fixed.
        int statusAfterLoad = -1;
        // The progress report asks to stop at this report.
        int stopAt = -1;
    };
    // Data at 0 .. 2.75 s with notes at 1 s and 2.5 s, an index packet at
    // 2.2 s, more data, then tail.
    auto body = [](const std::function<void(HandStreamT&)>& tail) {
        HandStreamT s;
        s.Start("kaputt");
        s.Description(0, {{1, true}}, true, 46000.5);
        for (int i = 0; i < 12; ++i) {
            if (i == 9)
                s.Index(2.2);
            if (i == 4)
                s.Comment(1.0, "vorher");
            if (i == 10)
                s.Comment(2.5, "nachher");
            s.Data(0.25 * i, {1});
        }
        tail(s);
        return s.bytes;
    };
    const std::vector<CaseT> cases = {
        {"no index packet at the end", [&] { return body([](HandStreamT&) {}); }},
        {"shorter than the trailer",
         [&] {
             Bytes b = body([](HandStreamT& s) { s.Index(3.0); });
             b.resize(10);
             return b;
         },
         0x180},
        {"trailer beyond its limit",
         [&] {
             Bytes b = body([](HandStreamT& s) { s.Index(3.0); });
             Bytes tail(32, 0);
             HVK::PutU32(tail.data(), 0x900000);
             b.insert(b.end(), tail.begin(), tail.end());
             return b;
         },
         0},
        {"data packet listed as a description packet",
         [&] {
             return body([](HandStreamT& s) {
                 const std::uint64_t at = s.Data(3.0, {1});
                 s.ListAs(HVK::ptDescription, at, HandStreamT::Origin + Ticks(3.0), 1);
                 s.Index(3.1);
             });
         }},
        {"description packet listed among the other packets",
         [&] {
             return body([](HandStreamT& s) {
                 const std::uint64_t at = s.Description(3.0, {{1, false}});
                 s.ListAs(HVK::ptComments, at, 0);
                 s.Index(3.1);
             });
         }},
        {"description packet listed twice",
         [&] {
             return body([](HandStreamT& s) {
                 const std::uint64_t at = s.Description(3.0, {{1, false}});
                 s.ListAs(HVK::ptDescription, at, HandStreamT::Origin + Ticks(3.0), 2);
                 s.Index(3.1);
             });
         }},
        {"packet before the previous index packet listed again",
         [&] {
             return body([](HandStreamT& s) {
                 s.ListAs(HVK::ptComments, 0, 0); // the stream start packet
                 s.Index(3.0);
             });
         }},
        {"back reference to no index packet",
         [&] {
             return body([](HandStreamT& s) {
                 s.forcedDistance = 7;
                 s.Index(3.0);
             });
         }},
        {"progress report asks to stop", [&] { return body([](HandStreamT& s) { s.Index(3.0); }); },
         -1, 1},
    };
    for (const auto& c : cases) {
        const std::string file = Put("bad.hvk", c.bytes());
        auto r = Reader(file);
        ProgressT progress(c.stopAt);
        r->SetNavigationProgress(&progress);
        EXPECT_EQ(r->LoadNavigation(), -1) << c.name;
        if (c.statusAfterLoad >= 0) {
            EXPECT_EQ(r->status, c.statusAfterLoad) << c.name;
        }
        EXPECT_FALSE(r->navigationReady) << c.name;
        EXPECT_TRUE(r->history.frameList.empty()) << c.name;
        EXPECT_TRUE(r->history.keyFrameList.empty()) << c.name;
        EXPECT_TRUE(r->history.dataFrameList.empty()) << c.name;
        EXPECT_TRUE(r->history.channelEvents.empty()) << c.name;
        EXPECT_TRUE(r->GetChannels().empty()) << c.name;
        EXPECT_TRUE(r->receiver.Comments().Empty()) << c.name;
        EXPECT_EQ(r->commentAppendPosition, 0u) << c.name;
        EXPECT_EQ(r->commitMark.time, 0u) << c.name;
        EXPECT_FALSE(r->EndedEarly()) << c.name;

        // Nothing of the failed load shows in the scan that follows.
        r->SetNavigationProgress(nullptr);
        r->ScanNavigation();
        auto fresh = Reader(file);
        fresh->ScanNavigation();
        EXPECT_TRUE(r->navigationReady) << c.name;
        EXPECT_EQ(r->status, fresh->status) << c.name;
        EXPECT_EQ(r->EndedEarly(), fresh->EndedEarly()) << c.name;
        ExpectSameIndex(*r, *fresh, c.name, true);
        EXPECT_EQ(r->commentAppendPosition, 0u) << c.name;
        // Where the file holds the recording, each note once.
        if (!fresh->history.dataFrameList.empty()) {
            EXPECT_EQ(NoteTexts(*r), (std::vector<std::string>{"vorher", "nachher"})) << c.name;
        }
    }
}

// A recording without its index keeps its notes only in its comment
// packets: the scan reads them, and a note packet it cannot use costs that
// note only, never the rest of the recording.
TEST_F(NavigationTest, ScanReadsTheNotesOfARecordingWithoutIndex) {
    using packettest::Bytes;
    struct CaseT {
        const char* name;
        // Writes the packet at 0.6 s.
        std::function<void(HandStreamT&)> middle;
        std::vector<std::string> notes;
    };
    // The body of a note record: flags 0 and kind 0, no time, the text.
    auto noteBody = [](const std::string& text) {
        Bytes b{0, 0};
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
        return b;
    };
    const std::vector<CaseT> cases = {
        {"a readable note",
         [](HandStreamT& s) { s.Comment(0.6, "zwei"); },
         {"eins", "zwei", "drei"}},
        {"a note packet that fails its check",
         [](HandStreamT& s) {
             const std::uint64_t at = s.Comment(0.6, "zwei");
             s.bytes[at + HVK::SyncSize + HVK::HeaderSize + 14] ^= 0x40;
         },
         {"eins", "drei"}},
        // A counter out of line with the packets around it stops nothing:
        // the scan used to skip note packets, counters and all.
        {"a note whose record counter is out of line",
         [&](HandStreamT& s) {
             const Bytes text = noteBody("zwei");
             Bytes record(12);
             record[0] = HVK::rtComment;
             HVK::PutU32(&record[5], s.StreamCounter() + 500);
             HVK::PutU24(&record[9], static_cast<std::uint32_t>(12 + text.size()));
             record.insert(record.end(), text.begin(), text.end());
             s.Add(HVK::ptComments, HandStreamT::Origin + Ticks(0.6), record);
         },
         {"eins", "zwei", "drei"}},
    };
    for (const auto& c : cases) {
        // Data every 1/4 s up to 1.25 s; notes at 0.3 s and 1.1 s, the case's
        // packet at 0.6 s right before a full description packet (its stream
        // records follow on from the packet's counters), no index.
        HandStreamT s;
        s.Start("ohne Index");
        s.Description(0, {{1, true}}, true, 46000.5);
        s.Data(0.0, {1});
        s.Data(0.25, {1});
        s.Comment(0.3, "eins");
        s.Data(0.5, {1});
        c.middle(s);
        s.Description(0.6, {{1, false}}, true);
        s.Data(0.75, {1});
        s.Data(1.0, {1});
        s.Comment(1.1, "drei");
        s.Data(1.25, {1});
        const std::string file = Put("noindex.hvk", s.bytes);

        auto r = Reader(file);
        EXPECT_EQ(r->LoadNavigation(), -1) << c.name;
        r->ScanNavigation();
        EXPECT_TRUE(r->navigationReady) << c.name;
        EXPECT_EQ(r->status, 0) << c.name;
        EXPECT_EQ(NoteTexts(*r), c.notes) << c.name;
        // Read on to the end: the description after the packet and the last
        // data packet.
        EXPECT_EQ(r->history.frameList.size(), 2u) << c.name;
        EXPECT_EQ(Events(*r), (EventsByChannelT{{1,
                                                 {{0.0, StreamHistoryEventT::kindStart},
                                                  {0.6, StreamHistoryEventT::kindStop}}}}))
            << c.name;
        EXPECT_EQ(r->endTime, Ticks(1.25)) << c.name;
    }
}

TEST_F(NavigationTest, ScanReportsOncePerMinuteAndStopsWhenAsked) {
    HandStreamT s;
    s.Start("lang");
    s.Description(0, {{1, true}}, true);
    for (double t : {0.0, 30.0, 61.0, 90.0, 125.0})
        s.Data(t, {1});
    const std::string file = Put("long.hvk", s.bytes);

    auto r = Reader(file);
    ProgressT counting;
    r->SetNavigationProgress(&counting);
    r->ScanNavigation();
    EXPECT_TRUE(r->navigationReady);
    ASSERT_EQ(counting.reports.size(), 2u);
    EXPECT_DOUBLE_EQ(counting.reports[0].first, 61.0);
    EXPECT_DOUBLE_EQ(counting.reports[1].first, 125.0);
    EXPECT_GT(counting.reports[1].second, counting.reports[0].second);
    EXPECT_LE(counting.reports[1].second, 1.0);
    EXPECT_EQ(r->endTime, Ticks(125.0));

    auto stopped = Reader(file);
    ProgressT stop(0);
    stopped->SetNavigationProgress(&stop);
    stopped->ScanNavigation();
    EXPECT_FALSE(stopped->navigationReady);
    EXPECT_EQ(stop.reports.size(), 1u);
}

TEST_F(NavigationTest, FollowOnFiles) {
    KitOptionsT o;
    o.cycles = 24;
    o.splitSize = 40000;
    o.compress = false;
    const KitRecordingT kit = replaytest::WriteRecording(dir, o);
    ASSERT_FALSE(kit.failed);
    ASSERT_GE(kit.files.size(), 2u);
    std::vector<writertest::RecordingT> written;
    for (const auto& f : kit.files)
        written.push_back(writertest::ReadRecording(f));

    // Built from the first file, the index keeps describing it after the
    // follow-on file is opened.
    auto first = Reader(kit.files[0]);
    ASSERT_EQ(first->LoadNavigation(), 0);
    EXPECT_EQ(first->followOnFileName, UnicodeString(kit.files[1]));
    const FramesT frames = Frames(first->history.frameList);
    const FramesT data = Frames(first->history.dataFrameList);
    const writertest::RecordingT& w0 = written[0];
    EXPECT_EQ(first->endTime, w0.Packet(w0.Count() - 1).Header.Time - first->startTime);
    first->OpenFile(UnicodeString(kit.files[1]));
    EXPECT_EQ(first->LoadNavigation(), 0);
    first->ScanNavigation();
    EXPECT_EQ(Frames(first->history.frameList), frames);
    EXPECT_EQ(Frames(first->history.dataFrameList), data);
    for (const auto& e : frames)
        EXPECT_EQ(std::get<2>(e), 0);

    // Scanned with every file added, each entry names the file its packet is
    // in, and the reader is back on the first file for playing.
    auto all = Reader(kit.files[0]);
    for (std::size_t i = 1; i < kit.files.size(); ++i)
        all->AppendFile(UnicodeString(kit.files[i]));
    all->ScanNavigation();
    ASSERT_TRUE(all->navigationReady);
    EXPECT_EQ(all->status, 0);
    EXPECT_EQ(all->GetCurrentFileIndex(), 0);
    EXPECT_EQ(all->startTime, first->startTime);
    const writertest::RecordingT& wl = written.back();
    EXPECT_EQ(all->endTime, wl.Packet(wl.Count() - 1).Header.Time - all->startTime);
    std::set<int> keyFiles;
    for (auto k : all->history.keyFrameList)
        keyFiles.insert(all->history.frameList[k].file);
    EXPECT_EQ(keyFiles.size(), kit.files.size());
    auto packetAt = [&](int file, std::uint64_t position) {
        const writertest::RecordingT& w = written.at(static_cast<std::size_t>(file));
        for (std::size_t i = 0; i < w.Count(); ++i)
            if (w.Position(i) == position)
                return static_cast<int>(w.Packet(i).Header.Type);
        return 0;
    };
    for (const auto& e : all->history.frameList)
        EXPECT_EQ(packetAt(e.file, e.position), HVK::ptDescription) << e.file << " " << e.position;
    // The data packets of all files, one a second.
    FramesT expected;
    for (std::size_t f = 0; f < written.size(); ++f) {
        for (std::size_t i = 0; i < written[f].Count(); ++i) {
            const auto& h = written[f].Packet(i).Header;
            if (h.Type != HVK::ptData)
                continue;
            const double t = static_cast<double>(h.Time - all->startTime) / 8000.0;
            if (expected.empty() || t > std::get<0>(expected.back()) + 1.0 + 1e-6)
                expected.emplace_back(t, written[f].Position(i), static_cast<int>(f));
        }
    }
    ExpectSameFrames(Frames(all->history.dataFrameList), expected, "data frames of all files");
    EXPECT_GT(std::get<2>(expected.back()), 0);
}
