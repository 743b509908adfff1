// The reader against damaged and unfinished recordings: every bit of the
// reference stream flipped, recordings of a killed writer, recordings cut at
// chosen bytes. Also checks that the recording kit reports exactly what the
// writer wrote, since the reader's tests rely on it.
#include "Clock.h"
#include "Compressor.h"
#include "HVKInStreamer.h"
#include "ReplayTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

using namespace replaytest;

namespace {

constexpr std::uint64_t kFinePerTick = 65536;

// What ScanStream accepts of one file: the time of its last packet and the
// end (time + cycle duration) of its last data packet; 0 without one.
struct AcceptedT {
    std::uint64_t firstDataTime = 0;
    std::uint64_t lastTime = 0;
    std::uint64_t lastDataEnd = 0;
    bool tornTail = false;
    bool any = false;
};

AcceptedT Accepted(const writertest::RecordingT& r) {
    AcceptedT a;
    a.tornTail = r.scan.TornTail;
    for (std::size_t i = 0; i < r.Count(); ++i) {
        const HVKHeaderT& h = r.Packet(i).Header;
        a.any = true;
        a.lastTime = h.Time;
        if (h.Type != HVK::ptData)
            continue;
        if (a.firstDataTime == 0)
            a.firstDataTime = h.Time;
        std::uint64_t duration = 0;
        for (std::size_t k = 0; k < r.Packet(i).Records.size(); ++k)
            if (r.Packet(i).Records[k].Type == HVK::rtCycleDuration)
                duration = HVK::GetU16(r.Body(i, k).data());
        a.lastDataEnd = h.Time + duration;
    }
    return a;
}

// A reader opened on a file whose navigation index is built as the timeline
// builds it: the fast load, else the full pass.
std::unique_ptr<HVKInStreamerT> OpenReader(const std::string& file, bool fastLoad = true) {
    auto reader = std::make_unique<HVKInStreamerT>(UnicodeString(file));
    if (!fastLoad || reader->LoadNavigation() != 0)
        reader->ScanNavigation();
    return reader;
}

// Sample bytes taken out of the channels while playing, by channel number.
using TakenT = std::map<std::uint32_t, Bytes>;

// Plays from where the reader stands in steps of 1/16 s, as the acquisition
// rounds move the target, until the end or for at most rounds steps: after
// each step every channel hands over what it holds. Returns the furthest
// step end.
std::uint64_t PlayInSteps(HVKInStreamerT& reader, int rounds, TakenT* taken = nullptr) {
    const std::uint64_t step = HVKInStreamerT::FineTicksPerSecond / 16;
    std::uint64_t end = 0;
    // Kept across calls: a fresh buffer of 64K samples per call costs more
    // than the reading it takes.
    static Bytes buffer;
    for (int i = 0; i < rounds && !reader.IsAtEnd(); ++i) {
        reader.ReadUntil(false, false);
        end = std::max(end, reader.stepEnd);
        for (const auto& channel : reader.GetChannels()) {
            const std::size_t width = std::max<std::uint32_t>(channel->GetSampleWidth(), 1);
            int count = 1 << 16;
            buffer.resize(static_cast<std::size_t>(count) * width);
            bool hasData = false;
            channel->ReadSamples(buffer.data(), count, hasData);
            if (taken != nullptr && hasData && count > 0) {
                Bytes& to = (*taken)[channel->GetChannelNumber()];
                to.insert(to.end(), buffer.begin(),
                          buffer.begin() +
                              static_cast<long>(static_cast<std::size_t>(count) * width));
            }
        }
        // The devices took the step: the next one starts where it ended.
        reader.target = std::max(reader.stepEnd, reader.target + step);
    }
    return end;
}

std::uint64_t PlayToEnd(HVKInStreamerT& reader, TakenT* taken = nullptr) {
    std::uint64_t end = PlayInSteps(reader, 4000, taken);
    EXPECT_TRUE(reader.IsAtEnd()) << "still playing after 4000 rounds";
    return end;
}

std::string ToText(const std::string& s) {
    return "'" + s + "'";
}
template <class T> std::string ToText(const T& v) {
    return std::to_string(v);
}

// Everything a reading left in the reader's lists, channels and comments.
struct SeenT {
    std::set<std::tuple<double, std::uint64_t, int>> frames, keyFrames, dataFrames;
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::string,
                        std::string, int>>
        channels;
    std::set<std::tuple<std::string, std::uint64_t>> comments;
    std::string startComment;
};

SeenT Observe(HVKInStreamerT& reader) {
    SeenT seen;
    const HVKHistoryT& h = reader.history;
    for (const auto& f : h.frameList)
        seen.frames.insert({f.time, f.position, f.file});
    for (const auto& f : h.dataFrameList)
        seen.dataFrames.insert({f.time, f.position, f.file});
    for (auto k : h.keyFrameList)
        if (k < h.frameList.size())
            seen.keyFrames.insert(
                {h.frameList[k].time, h.frameList[k].position, h.frameList[k].file});
    for (const auto& c : reader.GetChannels())
        seen.channels.insert({c->GetChannelNumber(), c->GetDeviceWord(), c->GetSerialNumber(),
                              c->GetSampleRate(), c->GetDescriptionText(), c->Sensor().GetType(),
                              c->Sensor().GetQuantity()});
    const HVKCommentSetT& comments = reader.GetReceiver().Comments();
    for (std::size_t i = 0; i < comments.Count(); ++i)
        seen.comments.insert({comments[i].GetFullText(), comments[i].GetStart()});
    seen.startComment = reader.startComment;
    return seen;
}

void Merge(SeenT& into, const SeenT& more) {
    into.frames.insert(more.frames.begin(), more.frames.end());
    into.keyFrames.insert(more.keyFrames.begin(), more.keyFrames.end());
    into.dataFrames.insert(more.dataFrames.begin(), more.dataFrames.end());
    into.channels.insert(more.channels.begin(), more.channels.end());
    into.comments.insert(more.comments.begin(), more.comments.end());
    if (into.startComment.empty())
        into.startComment = more.startComment;
}

template <class SetT> bool Within(const SetT& part, const SetT& whole) {
    return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

template <class SetT> bool AtPosition(const SetT& entries, std::uint64_t position) {
    for (const auto& e : entries)
        if (std::get<1>(e) == position)
            return true;
    return false;
}

template <class SetT> std::string Describe(const SetT& set) {
    std::string out = "{";
    for (const auto& e : set) {
        std::apply([&](const auto&... f) { ((out += " " + ToText(f)), ...); }, e);
        out += ";";
    }
    return out + "}";
}

class ReplayRobustnessTest : public ::testing::Test {
protected:
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }
    ScopedManualClock clock;
    TempDirT dir{"pxreplayrob"};
};

// Any single bit flipped makes its packet fail a check; the reader reports it
// and keeps nothing of it, and nothing it keeps differs from the whole
// stream's reading.
// The stream's bytes in four parts, one test each, so that every part's
// flips stay quick to run and to report.
constexpr std::size_t kFlipParts = 4;
class ReplayFlippedBitTest : public ReplayRobustnessTest,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ReplayFlippedBitTest, LeavesNothingOfItsPacket) {
    const std::string reference =
        std::string(PX_RECORDING_TEST_DATA_DIR) + "/packets/reference_stream.hvk";
    const Bytes clean = packettest::ReadBytes(reference);
    ASSERT_EQ(clean.size(), 808u);
    HVKPacketCheckT checker(packettest::TestKeys());
    const StreamScanT scan = ScanStream(clean.data(), clean.size(), checker);
    ASSERT_FALSE(scan.TornTail);

    // What a reading holds after the navigation index is built, after the
    // rewind that precedes playing, and after playing.
    auto whole = OpenReader(reference);
    ASSERT_TRUE(whole->navigationReady);
    SeenT all = Observe(*whole);
    ASSERT_FALSE(all.frames.empty());
    ASSERT_FALSE(all.channels.empty());
    ASSERT_FALSE(all.comments.empty());
    ASSERT_FALSE(all.startComment.empty());
    whole->Rewind();
    Merge(all, Observe(*whole));
    TakenT allSamples;
    PlayToEnd(*whole, &allSamples);
    ASSERT_LE(whole->status, 3);
    ASSERT_FALSE(allSamples.empty());
    Merge(all, Observe(*whole));

    // The file is written once and each flip patched in place and put back:
    // rewriting it whole per flip costs far more than reading it.
    const std::string file = dir.file("flipped.hvk");
    WriteBytes(file, clean);
    std::fstream patch(file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(patch.is_open());
    auto put = [&](std::size_t at, std::uint8_t value) {
        patch.seekp(static_cast<std::streamoff>(at));
        patch.put(static_cast<char>(value));
        patch.flush();
    };
    const std::size_t from = GetParam() * clean.size() / kFlipParts;
    const std::size_t to = (GetParam() + 1) * clean.size() / kFlipParts;
    for (std::size_t at = from; at < to; ++at) {
        std::size_t packet = 0;
        while (packet + 1 < scan.Packets.size() && scan.Packets[packet + 1].Position <= at)
            ++packet;
        const std::uint64_t position = scan.Packets[packet].Position;
        const int type = scan.Packets[packet].Packet.Header.Type;
        for (int bit = 0; bit < 8; ++bit) {
            put(at, static_cast<std::uint8_t>(clean[at] ^ (1u << bit)));
            auto reader = OpenReader(file);
            SeenT seen = Observe(*reader);
            reader->Rewind();
            TakenT samples;
            PlayInSteps(*reader, 64, &samples);
            Merge(seen, Observe(*reader));
            const std::string what = "byte " + std::to_string(at) + " bit " + std::to_string(bit);
            EXPECT_TRUE(Within(seen.frames, all.frames)) << what;
            EXPECT_TRUE(Within(seen.keyFrames, all.keyFrames)) << what;
            EXPECT_TRUE(Within(seen.dataFrames, all.dataFrames)) << what;
            EXPECT_TRUE(Within(seen.channels, all.channels))
                << what << Describe(seen.channels) << " not within " << Describe(all.channels);
            EXPECT_TRUE(Within(seen.comments, all.comments)) << what;
            EXPECT_TRUE(seen.startComment.empty() || seen.startComment == all.startComment) << what;
            // The records of the damaged packet itself: a description packet
            // (the stream's only one) leaves no frame and no channel, the
            // comment packet no comment, the header packet no start text.
            if (type == HVK::ptDescription) {
                EXPECT_FALSE(AtPosition(seen.frames, position)) << what;
                EXPECT_TRUE(seen.channels.empty()) << what;
            }
            // Samples come only from whole data packets: the stream's one, or
            // none when that is the damaged one.
            for (const auto& [number, bytes] : samples) {
                EXPECT_EQ(bytes, allSamples[number]) << what << " channel " << number;
                EXPECT_NE(type, HVK::ptData) << what;
            }
            if (type == HVK::ptComments) {
                EXPECT_TRUE(seen.comments.empty()) << what;
            }
            if (type == HVK::ptStreamStart) {
                EXPECT_TRUE(seen.startComment.empty()) << what;
            }
        }
        put(at, clean[at]);
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPart, ReplayFlippedBitTest,
                         ::testing::Range<std::size_t>(0, kFlipParts));

// Recordings of a writer killed at random moments, split into files of about
// 40 kB: each follow-on file added by OpenFile, played to the last packet
// that the scan accepts, ending at the end, early exactly when the last file
// has a torn tail.
TEST_F(ReplayRobustnessTest, KilledRecordingPlaysToTheLastAcceptedPacket) {
    // The seeds must reach a follow-on file. (A kill seldom tears a packet;
    // torn tails are the cut test's.)
    bool followOn = false;
    for (int seed : {15, 16, 17, 18, 21, 24}) {
        TempDirT where("pxreplaykill");
        writertest::KilledRecordingT killed = writertest::RecordAndKill(where, seed);
        ASSERT_TRUE(killed.error.empty()) << killed.error;
        ASSERT_FALSE(killed.files.empty());
        std::vector<AcceptedT> accepted;
        for (const auto& f : killed.files)
            accepted.push_back(Accepted(writertest::ReadRecording(f)));
        const std::string what = "seed " + std::to_string(seed);
        ASSERT_NE(accepted[0].firstDataTime, 0u) << what;
        const std::uint64_t start = accepted[0].firstDataTime;

        auto reader = OpenReader(killed.files[0]);
        EXPECT_LE(reader->status, 3) << what;
        EXPECT_TRUE(reader->navigationReady) << what;
        EXPECT_EQ(reader->startTime, start) << what;
        EXPECT_EQ(reader->endTime, accepted[0].lastTime - start) << what;
        reader->Rewind();
        for (std::size_t k = 0; k < killed.files.size(); ++k) {
            if (k > 0) {
                reader->OpenFile(UnicodeString(killed.files[k]));
                EXPECT_EQ(reader->GetCurrentFileIndex(), static_cast<int>(k)) << what;
            }
            const std::uint64_t end = PlayToEnd(*reader);
            if (accepted[k].lastDataEnd != 0) {
                EXPECT_EQ(end, (accepted[k].lastDataEnd - start) * kFinePerTick)
                    << what << " file " << k;
            }
            EXPECT_LE(reader->status, 3) << what << " file " << k;
        }
        EXPECT_EQ(reader->EndedEarly(), accepted.back().tornTail) << what;
        followOn = followOn || killed.files.size() > 1;
    }
    EXPECT_TRUE(followOn);
}

// A writer stopped while its follow-on file is still short: the first file
// is played to its end, the follow-on file (cut at each of its packet
// boundaries and inside its data packets) added then. Playing on takes every
// data packet of the follow-on file, its first one too, although the target
// moved on a step while the reader stood at the end of the first file.
TEST_F(ReplayRobustnessTest, FollowOnFilePlaysFromItsFirstDataPacket) {
    Bytes first, next;
    {
        writertest::KillRigT rig;
        unsigned file = 0;
        HVKOutStreamerT w(UnicodeString(writertest::KillFileName(dir, file)));
        w.SetSplitSize(40000);
        w.SetCompression(false);
        // About ten cycles fill a file: the second one gets three or more.
        for (int i = 0; i < 13; ++i) {
            const int r = rig.Cycle(w);
            ASSERT_GE(r, 0);
            if (r == 1) {
                ASSERT_EQ(w.Open(UnicodeString(writertest::KillFileName(dir, ++file))), 0);
            }
        }
        ASSERT_EQ(file, 1u);
        // The files as they stand before the writer closes the second one.
        first = packettest::ReadBytes(writertest::KillFileName(dir, 0));
        next = packettest::ReadBytes(writertest::KillFileName(dir, 1));
    }
    HVKPacketCheckT checker(packettest::TestKeys());
    const StreamScanT whole = ScanStream(next.data(), next.size(), checker);
    ASSERT_FALSE(whole.TornTail);
    std::vector<std::size_t> cuts;
    std::size_t dataPackets = 0;
    for (const auto& p : whole.Packets) {
        const auto at = static_cast<std::size_t>(p.Position);
        cuts.push_back(at + p.Packet.Size());
        if (p.Packet.Header.Type == HVK::ptData) {
            ++dataPackets;
            cuts.push_back(at + 30);
            cuts.push_back(at + p.Packet.Size() / 2);
        }
    }
    ASSERT_GE(dataPackets, 2u);

    const std::string firstName = dir.file("first.hvk");
    const std::string nextName = dir.file("next.hvk");
    WriteBytes(firstName, first);
    const AcceptedT firstAccepted = Accepted(writertest::ReadRecording(firstName));
    const std::uint64_t start = firstAccepted.firstDataTime;
    ASSERT_NE(start, 0u);
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("follow-on file cut at byte " + std::to_string(cut));
        WriteBytes(nextName, Bytes(next.begin(), next.begin() + static_cast<long>(cut)));
        const writertest::RecordingT cutRecording = writertest::ReadRecording(nextName);
        const AcceptedT accepted = Accepted(cutRecording);
        // The samples of the accepted data packets, by channel.
        TakenT expected;
        for (std::size_t i = 0; i < cutRecording.Count(); ++i) {
            if (cutRecording.Packet(i).Header.Type != HVK::ptData)
                continue;
            for (std::size_t k = 0; k < cutRecording.Packet(i).Records.size(); ++k) {
                const HVKRecordHeadT& head = cutRecording.Packet(i).Records[k];
                if (head.Type != HVK::rtRawSamples)
                    continue;
                const Bytes body = cutRecording.Body(i, k);
                Bytes& to = expected[head.FirstTag];
                to.insert(to.end(), body.begin(), body.end());
            }
        }

        auto reader = OpenReader(firstName);
        reader->Rewind();
        EXPECT_EQ(PlayToEnd(*reader), (firstAccepted.lastDataEnd - start) * kFinePerTick);
        reader->OpenFile(UnicodeString(nextName));
        TakenT taken;
        const std::uint64_t end = PlayToEnd(*reader, &taken);
        if (accepted.lastDataEnd != 0) {
            EXPECT_EQ(end, (accepted.lastDataEnd - start) * kFinePerTick);
        }
        EXPECT_LE(reader->status, 3);
        EXPECT_EQ(reader->EndedEarly(), accepted.tornTail);
        for (const auto& [number, bytes] : expected) {
            EXPECT_EQ(taken[number].size(), bytes.size()) << "channel " << number;
            EXPECT_TRUE(taken[number] == bytes) << "channel " << number;
        }
        EXPECT_EQ(taken.size(), expected.size());
    }
}

// A closed recording cut at chosen bytes (in the sync word, the header and
// the body of its last data, description and index packet) and at random
// ones: the full pass and playback end where the scan's last accepted packet
// does, early exactly when bytes of a packet are left over.
TEST_F(ReplayRobustnessTest, CutRecordingEndsWhereTheScanEnds) {
    KitOptionsT o;
    o.compress = false;
    o.cycles = 12;
    o.comments = {{0, "Anfang", 4}};
    KitRecordingT kit = WriteRecording(dir, o);
    ASSERT_FALSE(kit.failed);
    const writertest::RecordingT full = writertest::ReadRecording(kit.files[0]);
    ASSERT_TRUE(full.Clean());
    const std::size_t size = full.bytes.size();

    std::vector<std::size_t> cuts = {0, 1, 3, 4, 19, 20, size - 1, size};
    cuts.push_back(static_cast<std::size_t>(full.Position(0) + full.Packet(0).Size()));
    for (int type : {HVK::ptData, HVK::ptDescription, HVK::ptIndex}) {
        std::size_t last = full.Count();
        for (std::size_t i = 0; i < full.Count(); ++i)
            if (full.Packet(i).Header.Type == type)
                last = i;
        ASSERT_LT(last, full.Count()) << type;
        const std::size_t p = static_cast<std::size_t>(full.Position(last));
        const std::size_t n = full.Packet(last).Size();
        cuts.push_back(p + 2);                 // in the sync word
        cuts.push_back(p + 4 + 9);             // in the header
        cuts.push_back(p + 20 + (n - 20) / 2); // in the body
    }
    std::mt19937 rng(4);
    for (int i = 0; i < 40; ++i)
        cuts.push_back(std::uniform_int_distribution<std::size_t>(0, size)(rng));

    const std::string file = dir.file("cut.hvk");
    for (std::size_t cut : cuts) {
        const std::string what = "cut at " + std::to_string(cut);
        writertest::RecordingT part;
        part.bytes.assign(full.bytes.begin(), full.bytes.begin() + static_cast<long>(cut));
        HVKPacketCheckT checker(packettest::TestKeys());
        part.scan = ScanStream(part.bytes.data(), part.bytes.size(), checker);
        const AcceptedT accepted = Accepted(part);
        WriteBytes(file, part.bytes);

        auto reader = OpenReader(file);
        EXPECT_LE(reader->status, 3) << what;
        if (accepted.firstDataTime == 0) {
            // No data packet: the stream has no start.
            EXPECT_EQ(reader->startTime, 0u) << what;
            continue;
        }
        const std::uint64_t start = accepted.firstDataTime;
        EXPECT_EQ(reader->startTime, start) << what;
        EXPECT_EQ(reader->endTime, accepted.lastTime - start) << what;
        reader->Rewind();
        TakenT taken;
        EXPECT_EQ(PlayToEnd(*reader, &taken), (accepted.lastDataEnd - start) * kFinePerTick)
            << what;
        // Every sample of the accepted data packets, and no other.
        std::size_t dataPackets = 0;
        for (const auto& p : part.scan.Packets)
            dataPackets += p.Packet.Header.Type == HVK::ptData ? 1 : 0;
        for (const auto& ch : kit.channels) {
            std::size_t n = 0;
            for (std::size_t c = 0; c < dataPackets && c < ch.cycleSamples.size(); ++c)
                n += ch.cycleSamples[c];
            const Bytes expected(ch.samples.begin(),
                                 ch.samples.begin() + static_cast<long>(n * ch.sampleWidth));
            EXPECT_EQ(taken[ch.number], expected) << what << " channel " << ch.number;
        }
        EXPECT_LE(reader->status, 3) << what;
        EXPECT_EQ(reader->EndedEarly(), accepted.tornTail) << what;

        // The full pass alone agrees with whatever the fast load found.
        auto scanned = OpenReader(file, false);
        EXPECT_EQ(scanned->endTime, reader->endTime) << what;
        EXPECT_EQ(scanned->startTime, reader->startTime) << what;
    }
}

// A closed recording whose end is damaged but not cut: bytes appended, its
// last 4 KiB zeroed, its last packet torn with its length kept. Each opens,
// plays every sample of the complete authenticated packets before the damage
// (those of a recording cut there) and reports the byte where they end.
TEST_F(ReplayRobustnessTest, DamagedEndOpensAndPlaysUpToTheLastGoodPacket) {
    KitOptionsT o;
    o.compress = false;
    o.cycles = 12;
    KitRecordingT kit = WriteRecording(dir, o);
    ASSERT_FALSE(kit.failed);
    const writertest::RecordingT full = writertest::ReadRecording(kit.files[0]);
    ASSERT_TRUE(full.Clean());
    const std::size_t size = full.bytes.size();
    constexpr std::size_t Tail = 4096;
    ASSERT_GT(size, 2 * Tail);
    const std::size_t last = full.Count() - 1;
    const auto lastAt = static_cast<std::size_t>(full.Position(last));
    // The packet the zeroed tail begins in.
    std::size_t zeroedAt = lastAt;
    for (std::size_t i = full.Count(); i-- > 0;)
        if (full.Position(i) + full.Packet(i).Size() > size - Tail)
            zeroedAt = static_cast<std::size_t>(full.Position(i));

    struct CaseT {
        const char* name;
        Bytes bytes;
        std::size_t goodEnd; // where the complete authenticated packets end
    };
    std::vector<CaseT> cases;
    cases.push_back({"one byte appended", full.bytes, size});
    cases.back().bytes.push_back(0);
    cases.push_back({"4 KiB of zeros appended", full.bytes, size});
    cases.back().bytes.resize(size + Tail, 0);
    cases.push_back({"last 4 KiB zeroed", full.bytes, zeroedAt});
    std::fill(cases.back().bytes.end() - static_cast<long>(Tail), cases.back().bytes.end(), 0);
    cases.push_back({"last packet torn in its body", full.bytes, lastAt});
    std::fill_n(cases.back().bytes.begin() + static_cast<long>(lastAt + 24), 8, 0x55);
    cases.push_back({"last packet torn in its header", full.bytes, lastAt});
    std::fill_n(cases.back().bytes.begin() + static_cast<long>(lastAt + 4), 16, 0);

    const std::string file = dir.file("damaged.hvk");
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        writertest::RecordingT good;
        good.bytes.assign(full.bytes.begin(), full.bytes.begin() + static_cast<long>(c.goodEnd));
        HVKPacketCheckT checker(packettest::TestKeys());
        good.scan = ScanStream(good.bytes.data(), good.bytes.size(), checker);
        ASSERT_FALSE(good.scan.TornTail);
        const AcceptedT accepted = Accepted(good);
        WriteBytes(file, c.bytes);

        auto reader = OpenReader(file);
        EXPECT_LE(reader->status, 3);
        EXPECT_TRUE(reader->navigationReady);
        ASSERT_TRUE(reader->HasDamagedEnd());
        EXPECT_EQ(reader->DamagedEndFile(), 0);
        // The scan does not authenticate data packets: it may place the
        // damage behind a data packet that playback then finds torn.
        EXPECT_GE(reader->DamagedEndAt(), c.goodEnd);
        EXPECT_LE(reader->DamagedEndAt(), size);
        const std::uint64_t start = accepted.firstDataTime;
        EXPECT_EQ(reader->startTime, start);
        reader->Rewind();
        TakenT taken;
        EXPECT_EQ(PlayToEnd(*reader, &taken), (accepted.lastDataEnd - start) * kFinePerTick);
        EXPECT_LE(reader->status, 3);
        EXPECT_EQ(reader->DamagedEndAt(), c.goodEnd);
        std::size_t dataPackets = 0;
        for (const auto& p : good.scan.Packets)
            dataPackets += p.Packet.Header.Type == HVK::ptData ? 1 : 0;
        EXPECT_GT(dataPackets, 0u);
        for (const auto& ch : kit.channels) {
            std::size_t n = 0;
            for (std::size_t k = 0; k < dataPackets && k < ch.cycleSamples.size(); ++k)
                n += ch.cycleSamples[k];
            const Bytes expected(ch.samples.begin(),
                                 ch.samples.begin() + static_cast<long>(n * ch.sampleWidth));
            EXPECT_EQ(taken[ch.number], expected) << "channel " << ch.number;
        }
    }
}

class RecordingKitTest : public ::testing::Test {
protected:
    ScopedManualClock clock;
    TempDirT dir{"pxkit"};
};

// The sample bytes of every data packet, per channel number, decoded as the
// writer coded them.
std::map<std::uint32_t, Bytes> SamplesInFiles(const KitRecordingT& kit) {
    std::map<std::uint32_t, Bytes> out;
    std::map<std::uint32_t, std::size_t> cycleOf;
    for (const auto& name : kit.files) {
        writertest::RecordingT r = writertest::ReadRecording(name);
        for (std::size_t i = 0; i < r.Count(); ++i) {
            if (r.Packet(i).Header.Type != HVK::ptData)
                continue;
            for (std::size_t k = 0; k < r.Packet(i).Records.size(); ++k) {
                const HVKRecordHeadT& head = r.Packet(i).Records[k];
                if (head.Type != HVK::rtRawSamples && head.Type != HVK::rtCompressedSamples)
                    continue;
                const KitChannelT* c = kit.Channel(head.FirstTag);
                if (c == nullptr)
                    continue;
                // The next cycle of this channel that handed samples over.
                std::size_t& cycle = cycleOf[head.FirstTag];
                while (cycle < c->cycleSamples.size() && c->cycleSamples[cycle] == 0)
                    ++cycle;
                if (cycle >= c->cycleSamples.size())
                    continue;
                std::size_t n = c->cycleSamples[cycle++];
                Bytes body = r.Body(i, k);
                Bytes& to = out[head.FirstTag];
                if (head.Type == HVK::rtRawSamples) {
                    to.insert(to.end(), body.begin(), body.end());
                    continue;
                }
                Bytes plain(n * c->sampleWidth);
                int got = 0;
                if (c->sampleWidth == 2) {
                    CompressorT<short> coder;
                    got = coder.DecompressBytes(body.data(), static_cast<int>(body.size()),
                                                reinterpret_cast<short*>(plain.data()),
                                                static_cast<int>(n));
                } else {
                    CompressorT<int> coder;
                    got = coder.DecompressBytes(body.data(), static_cast<int>(body.size()),
                                                reinterpret_cast<int*>(plain.data()),
                                                static_cast<int>(n));
                }
                if (got != static_cast<int>(n))
                    plain.clear();
                to.insert(to.end(), plain.begin(), plain.end());
            }
        }
    }
    return out;
}

TEST_F(RecordingKitTest, ReportsTheSamplesTheWriterWrote) {
    struct Case {
        const char* name;
        KitOptionsT options;
        std::size_t files;
    };
    KitOptionsT raw16;
    raw16.compress = false;
    KitOptionsT packed16;
    KitOptionsT raw32;
    raw32.wide = true;
    raw32.compress = false;
    KitOptionsT packed32;
    packed32.wide = true;
    packed32.frontEnds = 2;
    KitOptionsT split;
    split.compress = false;
    split.cycles = 20;
    split.splitSize = 50000;
    KitOptionsT gaps;
    gaps.starvedCycles = {4, 5};
    gaps.pauses = {{6, 2.0}};
    const Case cases[] = {{"raw 16", raw16, 1},     {"compressed 16", packed16, 1},
                          {"raw 32", raw32, 1},     {"compressed 32, two", packed32, 1},
                          {"two files", split, 2u}, {"gaps", gaps, 1}};
    for (const Case& c : cases) {
        TempDirT where("pxkit");
        KitRecordingT kit = WriteRecording(where, c.options);
        ASSERT_FALSE(kit.failed) << c.name;
        ASSERT_EQ(kit.files.size(), c.files) << c.name;
        for (const auto& name : kit.files)
            EXPECT_TRUE(writertest::ReadRecording(name).Clean()) << c.name << " " << name;
        ASSERT_EQ(kit.channels.size(), static_cast<std::size_t>(2 * c.options.frontEnds));
        std::map<std::uint32_t, Bytes> written = SamplesInFiles(kit);
        for (const auto& ch : kit.channels) {
            EXPECT_EQ(ch.sampleWidth, c.options.wide ? 4u : 2u) << c.name;
            EXPECT_GT(ch.Count(), 0u) << c.name;
            EXPECT_EQ(written[ch.number], ch.samples) << c.name << " channel " << ch.number;
        }
    }
}

TEST_F(RecordingKitTest, KeepsDescriptionsSensorsCommentsAndWallClocks) {
    KitOptionsT o;
    o.descriptions = {"Lager links", "Welle \xC3\x84"};
    o.sensors = {{1, "KS80", "4711", 10.0}, {255, "MIC", "12", 50.0}};
    o.comments = {{0, "Anfang", 4}, {3, "Mitte", 0}, {99, "Ende", 4 | 1}};
    o.wallClockCycles = {2};
    KitRecordingT kit = WriteRecording(dir, o);
    ASSERT_FALSE(kit.failed);
    ASSERT_EQ(kit.channels.size(), 2u);
    EXPECT_EQ(kit.channels[0].description, "Lager links");
    EXPECT_EQ(kit.channels[1].description, "Welle \xC3\x84");
    EXPECT_EQ(kit.channels[1].sensor.quantity, 255);
    ASSERT_EQ(kit.comments.size(), 3u);
    EXPECT_NE(kit.comments[0].id, 0u);
    EXPECT_EQ(kit.comments[1].id, 0u);
    EXPECT_LT(kit.comments[0].streamTime, kit.comments[1].streamTime);
    EXPECT_EQ(kit.cycles.at(2).wallClock, o.wallClockStart + 2.0 / 16.0 / 86400.0);
    EXPECT_EQ(kit.cycles.at(1).wallClock, -1.0);
    EXPECT_EQ(kit.describedWallClock, static_cast<double>(Now()));
    EXPECT_TRUE(writertest::ReadRecording(kit.files[0]).Clean());
}

} // namespace

namespace {

// The fuzz targets' input for a stream file: records as stored, packet by
// packet, with type and time (the harness seals them again).
Bytes AsRecordsInput(const Bytes& file, std::uint8_t seek) {
    HVKPacketCheckT checker(packettest::TestKeys());
    const StreamScanT scan = ScanStream(file.data(), file.size(), checker);
    Bytes out{seek};
    for (const auto& p : scan.Packets) {
        out.push_back(p.Packet.Header.Type);
        std::uint8_t time[6];
        HVK::PutU48(time, p.Packet.Header.Time);
        out.insert(out.end(), time, time + 6);
        const std::size_t count = std::min<std::size_t>(p.Packet.Records.size(), 255);
        out.push_back(static_cast<std::uint8_t>(count));
        for (std::size_t k = 0; k < count; ++k) {
            const HVKRecordHeadT& head = p.Packet.Records[k];
            const auto from = file.begin() + static_cast<long>(p.Position + head.Offset);
            out.insert(out.end(), from, from + head.Length);
        }
    }
    return out;
}

// Writes the seed corpora of the replay fuzz targets into the folder named by
// PX_REPLAY_SEED_DIR (the fuzz corpus folder of the source tree); run with
// --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzSeeds'.
TEST_F(ReplayRobustnessTest, DISABLED_WriteFuzzSeeds) {
    const char* root = std::getenv("PX_REPLAY_SEED_DIR");
    ASSERT_NE(root, nullptr);
    std::map<std::string, Bytes> files;
    files["reference"] = packettest::ReadBytes(std::string(PX_RECORDING_TEST_DATA_DIR) +
                                               "/packets/reference_stream.hvk");

    KitOptionsT small;
    small.sampleRate = 1600.0;
    small.cycles = 4;
    small.compress = false;
    small.descriptions = {"Lager", "Welle"};
    small.sensors = {{1, "KS80", "4711", 10.0}, {255, "MIC", "12", 50.0}};
    small.comments = {{1, "Anfang", 4}, {9, "Ende", 4 | 1}};
    small.wallClockCycles = {2};
    KitOptionsT wide = small;
    wide.wide = true;
    wide.compress = true;
    wide.frontEnds = 2;
    KitOptionsT packed = small;
    packed.compress = true;
    KitOptionsT gaps = small;
    gaps.cycles = 8;
    gaps.starvedCycles = {3, 4};
    gaps.pauses = {{5, 3.5}};
    KitOptionsT split = small;
    split.cycles = 8;
    split.splitSize = 2500;
    const std::pair<const char*, KitOptionsT*> kits[] = {{"raw16", &small},
                                                         {"compressed16", &packed},
                                                         {"compressed32_two", &wide},
                                                         {"gaps", &gaps},
                                                         {"split", &split}};
    for (const auto& [name, options] : kits) {
        TempDirT where("pxseeds");
        options->baseName = name;
        KitRecordingT kit = WriteRecording(where, *options);
        ASSERT_FALSE(kit.failed) << name;
        files[name] = packettest::ReadBytes(kit.files[0]);
        if (kit.files.size() > 1)
            files[std::string(name) + "_next"] = packettest::ReadBytes(kit.files[1]);
    }
    Bytes raw = files["raw16"];
    files["raw16_torn"] = Bytes(raw.begin(), raw.end() - 300);

    std::uint8_t seek = 0;
    // Configuration-byte chains (n = 0 to 32) in a description record, with a
    // data packet behind it, as records for the sealing target.
    std::ifstream chains(std::string(PX_TEST_DATA_DIR) + "/config_blocks.txt");
    ASSERT_TRUE(chains.is_open());
    std::string line;
    while (std::getline(chains, line)) {
        std::istringstream fields(line);
        std::string name, plain, cipher;
        std::uint32_t channel = 0, counter = 0;
        if (!(fields >> name >> channel >> counter >> plain >> cipher))
            continue;
        Bytes input{static_cast<std::uint8_t>(seek += 97)};
        auto record = [&](std::uint8_t type, std::uint32_t tag1, std::uint32_t tag2,
                          const Bytes& body) {
            std::uint8_t head[12];
            head[0] = type;
            HVK::PutU32(head + 1, tag1);
            HVK::PutU32(head + 5, tag2);
            HVK::PutU24(head + 9, static_cast<std::uint32_t>(12 + body.size()));
            input.insert(input.end(), head, head + 12);
            input.insert(input.end(), body.begin(), body.end());
        };
        auto packet = [&](std::uint8_t type, int records) {
            input.push_back(type);
            std::uint8_t time[6];
            HVK::PutU48(time, 0x123456789Aull);
            input.insert(input.end(), time, time + 6);
            input.push_back(static_cast<std::uint8_t>(records));
        };
        Bytes description(13);
        description[0] = 0x01 | 0x04 | 0x10; // device, rate, configuration bytes
        HVK::PutU32(&description[1], 3);
        HVK::PutU32(&description[5], 4711);
        HVK::PutU32(&description[9], 1600);
        const Bytes blocks = packettest::FromHex(cipher);
        description.insert(description.end(), blocks.begin(), blocks.end());
        Bytes segment(4);
        HVK::PutU32(segment.data(), 0x5EC01D42);
        packet(HVK::ptDescription, 2);
        record(HVK::rtSegmentId, 0, 1, segment);
        record(HVK::rtChannelDescription, channel, counter, description);
        Bytes duration(2);
        HVK::PutU16(duration.data(), 500);
        packet(HVK::ptData, 2);
        record(HVK::rtCycleDuration, 0, 2, duration);
        record(HVK::rtRawSamples, channel, counter + 1, Bytes(400, 0x21));
        WriteBytes(std::string(root) + "/replay_records/config_" + name, input);
    }

    for (const auto& [name, bytes] : files) {
        seek = static_cast<std::uint8_t>(seek + 97);
        Bytes fileInput{seek};
        fileInput.insert(fileInput.end(), bytes.begin(), bytes.end());
        WriteBytes(std::string(root) + "/replay_file/" + name, fileInput);
        WriteBytes(std::string(root) + "/replay_records/" + name, AsRecordsInput(bytes, seek));
    }
}

} // namespace
