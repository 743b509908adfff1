// Re-sending stream packets: the write-back sender that appends a commit,
// comments and index packet after a recording's last index packet, and the
// export sender's handling of left-out channels, channels that get ready in
// the span and the comments of the span.
#include "Clock.h"
#include "HandStreamKit.h"
#include "HVKInStreamer.h"
#include "HVKResender.h"
#include "ReplayTestKit.h"
#include "StreamExportKit.h"
#include "StreamExporter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

using exportkit::ExpectClean;
using exportkit::RunExport;
using exportkit::Scan;
using handstream::HandStreamT;
using handstream::Ticks;
using packettest::Bytes;
using replaytest::WriteBytes;

namespace {

constexpr std::uint64_t Fine = 65536;

// The stream records' counters of the packets from index first on.
std::vector<std::uint32_t> StreamCounters(const StreamScanT& scan, std::size_t first) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = first; i < scan.Packets.size(); ++i)
        for (const HVKRecordHeadT& r : scan.Packets[i].Packet.Records)
            if (r.FirstTag == 0)
                out.push_back(r.SecondTag);
    return out;
}

// Type and counter of every record of a channel, in file order.
std::vector<std::pair<int, std::uint32_t>> ChannelRecords(const StreamScanT& scan,
                                                          std::uint32_t channel) {
    std::vector<std::pair<int, std::uint32_t>> out;
    for (const auto& p : scan.Packets)
        for (const HVKRecordHeadT& r : p.Packet.Records)
            if (r.FirstTag == channel)
                out.emplace_back(r.Type, r.SecondTag);
    return out;
}

class ResenderTest : public ::testing::Test {
protected:
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }

    // Exports [start, end) of file with the chosen channel numbers (all when
    // empty) into a new file; returns its name.
    std::string Export(const std::string& file, double start, double end,
                       const std::vector<std::uint32_t>& chosen) {
        HVKInStreamerT reader{UnicodeString(file)};
        EXPECT_EQ(reader.LoadNavigation(), 0);
        HVKChannelListT selection;
        for (const auto& c : reader.GetChannels())
            for (std::uint32_t n : chosen)
                if (c->GetChannelNumber() == n)
                    selection.push_back(c.get());
        const std::string name = file + ".export.hvk";
        RawByteFileT out;
        EXPECT_EQ(out.Open(UnicodeString(name), RawByteFileT::ModeWrite | 128), 0);
        HVK_HVKExporterT exporter(&out, &reader);
        RunExport(reader, exporter, start, end, chosen.empty() ? nullptr : &selection);
        EXPECT_EQ(out.GetState(), 0);
        return name;
    }

    ScopedManualClock clock;
    TempDirT dir{"pxresender"};
};

// The write-back block continues the recording's sequence numbers and
// stream record counters, its index packet refers back to the index packet
// it follows, and the fast load finds the block and its notes.
TEST_F(ResenderTest, WriteBackContinuesTheRecording) {
    struct CaseT {
        const char* name;
        std::vector<std::string> notes;
    };
    const CaseT cases[] = {
        {"one note", {"neu"}},
        {"two notes", {"eins", "zwei"}},
        {"no note", {}},
    };
    int k = 0;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        replaytest::KitOptionsT o;
        o.cycles = 8;
        o.baseName = "wb" + std::to_string(k++);
        o.comments = {{2, "alt", 0}};
        const replaytest::KitRecordingT kit = replaytest::WriteRecording(dir, o);
        ASSERT_FALSE(kit.failed);
        const std::string name = kit.files[0];

        std::uint64_t at = 0;
        {
            HVKInStreamerT reader{UnicodeString(name)};
            ASSERT_EQ(reader.LoadNavigation(), 0);
            at = reader.commentAppendPosition;
        }
        ASSERT_NE(at, 0u);
        const StreamScanT before = Scan(packettest::ReadBytes(name));
        ASSERT_FALSE(before.Packets.empty());
        ASSERT_EQ(before.Packets.back().Position, at);
        const HVKHeaderT lastIndex = before.Packets.back().Packet.Header;

        {
            RawByteFileT file;
            ASSERT_EQ(file.Open(UnicodeString(name), RawByteFileT::ModeRead | RawByteFileT::ModeWrite), 0);
            ASSERT_EQ(file.Seek(static_cast<std::int64_t>(at), 0), 0);
            HVKReceiverT rx(&file);
            rx.Reset(false);
            ASSERT_LT(rx.NextHeader(), HVKRx::rcFirstError);
            ASSERT_EQ(rx.GetPacketType(), HVK::ptIndex);
            ASSERT_LE(rx.DispatchPacket(nullptr, 0), 3);
            HVKSenderT sender(&file, rx, at);
            EXPECT_EQ(sender.GetWritePosition(), at);
            for (const std::string& text : c.notes) {
                auto note = std::make_unique<HVKCommentT>(text, 0, 0);
                note->SetTime((lastIndex.Time - 1000) * Fine);
                rx.Comments().Append(std::move(note));
            }
            EXPECT_EQ(sender.SendCommitPacket(), 1);
            EXPECT_EQ(sender.SendUncommittedComments(), c.notes.empty() ? 0 : 1);
            EXPECT_EQ(sender.SendIndexPacket(), 1);
            EXPECT_EQ(file.GetState(), 0);
        }

        const StreamScanT after = Scan(packettest::ReadBytes(name));
        ExpectClean(after);
        const std::size_t added = c.notes.empty() ? 2 : 3;
        ASSERT_EQ(after.Packets.size(), before.Packets.size() + added);
        const std::size_t first = before.Packets.size();
        std::vector<int> types;
        for (std::size_t i = first; i < after.Packets.size(); ++i) {
            const HVKHeaderT& h = after.Packets[i].Packet.Header;
            types.push_back(h.Type);
            EXPECT_EQ(h.Sequence, lastIndex.Sequence + (i - first) + 1);
            EXPECT_EQ(h.Time, lastIndex.Time);
            EXPECT_EQ(h.Version, lastIndex.Version);
        }
        std::vector<int> expected{HVK::ptCommit, HVK::ptComments, HVK::ptIndex};
        if (c.notes.empty())
            expected.erase(expected.begin() + 1);
        EXPECT_EQ(types, expected);
        const std::vector<std::uint32_t> counters = StreamCounters(after, first - 1);
        for (std::size_t i = 1; i < counters.size(); ++i)
            EXPECT_EQ(counters[i], counters[i - 1] + 1) << i;

        HVKInStreamerT reader{UnicodeString(name)};
        ASSERT_EQ(reader.LoadNavigation(), 0);
        EXPECT_EQ(reader.status, 0);
        EXPECT_EQ(reader.commentAppendPosition, at);
        EXPECT_EQ(reader.commitMark.position, after.Packets[first].Position);
        const HVKCommentSetT& comments = reader.GetReceiver().Comments();
        ASSERT_EQ(comments.Count(), 1 + c.notes.size());
        EXPECT_EQ(comments[0].GetFullText(), "alt");
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ(comments[1 + i].GetFullText(), c.notes[i]);
            EXPECT_EQ(comments[1 + i].GetStart(), (lastIndex.Time - 1000) * Fine);
        }
    }
}

// A hand-made recording: channels 1 and 2 ready from the start, channel 3
// ready only later, a data packet with channel 2 alone, index packets
// between.
Bytes ThreeChannels(double& channel2Alone, double& channel3Ready) {
    HandStreamT s;
    s.Start("Kopf");
    s.Description(0.0, {{1, true}, {2, true}, {3, false}}, true, 46023.5);
    s.Data(0.0, {1, 2});
    s.Data(0.0625, {1, 2});
    channel2Alone = 0.125;
    s.Add(HVK::ptData, HandStreamT::Origin + Ticks(channel2Alone),
          s.ChannelRecord(HVK::rtRawSamples, 2, Bytes(32, 0x22)));
    s.Index(0.1875);
    channel3Ready = 0.25;
    s.Description(channel3Ready, {{3, true}});
    s.Data(0.25, {1, 2, 3});
    s.Data(0.3125, {1, 2, 3});
    s.Index(0.375);
    s.Data(0.375, {1, 2, 3});
    s.Index(0.4375);
    return s.bytes;
}

// Leaving channel 2 out and taking channel 3 once it is ready.
TEST_F(ResenderTest, ExportLeavesOutAndTakesInChannels) {
    double alone = 0.0, ready = 0.0;
    const std::string file = dir.file("three.hvk");
    WriteBytes(file, ThreeChannels(alone, ready));

    struct CaseT {
        const char* name;
        std::vector<std::uint32_t> chosen;
    };
    const CaseT cases[] = {{"channels 1 and 3", {1, 3}}, {"all channels", {}}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = Export(file, 0.0, 1.0, c.chosen);
        const bool without2 = !c.chosen.empty();
        const StreamScanT scan = Scan(packettest::ReadBytes(name));
        ExpectClean(scan);

        // Channel 2 alone: an empty packet under its recorded number.
        bool seen = false;
        for (const auto& p : scan.Packets) {
            if (p.Packet.Header.Time != HandStreamT::Origin + Ticks(alone))
                continue;
            seen = true;
            EXPECT_EQ(p.Packet.Header.Type, without2 ? HVK::ptEmpty : HVK::ptData);
            EXPECT_EQ(p.Packet.Records.empty(), without2);
        }
        EXPECT_TRUE(seen);
        EXPECT_EQ(ChannelRecords(scan, 2).empty(), without2);

        // Channel 3 first shows up with a full description and sensor whose
        // counters end at the counter of its record there, then its samples
        // go on from it.
        using R = std::pair<int, std::uint32_t>;
        const std::vector<R> expected3{{HVK::rtChannelDescription, 1},
                                       {HVK::rtSensor, 2},
                                       {HVK::rtRawSamples, 3},
                                       {HVK::rtRawSamples, 4},
                                       {HVK::rtRawSamples, 5}};
        EXPECT_EQ(ChannelRecords(scan, 3), expected3);
        // Channel 1 starts with a full description ahead of its samples.
        const std::vector<R> records1 = ChannelRecords(scan, 1);
        ASSERT_GE(records1.size(), 2u);
        EXPECT_EQ(records1[0], R(HVK::rtChannelDescription, 1));
        EXPECT_EQ(records1[1], R(HVK::rtRawSamples, 2));

        // The new file loads fast and reads through without a warning.
        HVKInStreamerT again{UnicodeString(name)};
        ASSERT_EQ(again.LoadNavigation(), 0);
        EXPECT_EQ(again.status, 0);
        const auto played = exportkit::ReadAll(again);
        EXPECT_EQ(again.status, 0);
        const HVKChannelT* three = again.GetReceiver().FindChannel(3);
        ASSERT_NE(three, nullptr);
        EXPECT_TRUE(three->IsReady());
        EXPECT_EQ(played.count(2), without2 ? 0u : 1u);
        ASSERT_EQ(played.count(3), 1u);
        EXPECT_EQ(played.at(3), Bytes(3 * 32, 0x11));
    }
}

// Comment record 24: flags, kind, reference, start offset before the packet
// time, text.
Bytes CommentPayload(std::uint8_t flags, std::uint32_t reference, const std::string& text) {
    Bytes p{flags, 0};
    if (flags & HVKCommentT::cfReference) {
        Bytes r(4);
        HVK::PutU32(r.data(), reference);
        p.insert(p.end(), r.begin(), r.end());
    }
    if (flags & HVKCommentT::cfTime)
        p.insert(p.end(), 8, 0);
    p.insert(p.end(), text.begin(), text.end());
    p.push_back(0);
    return p;
}

// Comments outside the span stay behind; one inside it brings the comment it
// continues along, and both are written once, renumbered, at the end.
TEST_F(ResenderTest, ExportTakesTheSpansCommentsWithTheirChains) {
    HandStreamT s;
    s.Start("Kopf");
    s.Description(0.0, {{1, true}}, true);
    std::uint32_t first = 0;
    for (int i = 0; i < 16; ++i) {
        const double t = i / 16.0;
        s.Data(t, {1});
        const std::uint64_t time = HandStreamT::Origin + Ticks(t);
        if (i == 1) {
            s.Add(HVK::ptComments, time,
                  s.StreamRecord(HVK::rtComment, CommentPayload(HVKCommentT::cfTime, 0, "Anfang ")));
            first = s.StreamCounter();
        } else if (i == 6) {
            const std::uint8_t flags =
                HVKCommentT::cfTime | HVKCommentT::cfReference | HVKCommentT::cfContinues;
            s.Add(HVK::ptComments, time, s.StreamRecord(HVK::rtComment, CommentPayload(flags, first, "und mehr")));
        } else if (i == 13) {
            s.Add(HVK::ptComments, time,
                  s.StreamRecord(HVK::rtComment, CommentPayload(HVKCommentT::cfTime, 0, "spaeter")));
        }
        if (i % 4 == 3)
            s.Index(t + 0.03);
    }
    const std::string file = dir.file("comments.hvk");
    WriteBytes(file, s.bytes);

    const std::string name = Export(file, 0.25, 0.625, {});
    const StreamScanT scan = Scan(packettest::ReadBytes(name));
    ExpectClean(scan);
    // The comment packets of the span carry no comment.
    int commentPackets = 0;
    for (const auto& p : scan.Packets) {
        if (p.Packet.Header.Type != HVK::ptComments)
            continue;
        ++commentPackets;
        for (const HVKRecordHeadT& r : p.Packet.Records)
            EXPECT_EQ(r.Type == HVK::rtComment, &p == &scan.Packets[scan.Packets.size() - 3]);
    }
    EXPECT_EQ(commentPackets, 2);

    HVKInStreamerT again{UnicodeString(name)};
    ASSERT_EQ(again.LoadNavigation(), 0);
    EXPECT_EQ(again.status, 0);
    const HVKCommentSetT& comments = again.GetReceiver().Comments();
    ASSERT_EQ(comments.Count(), 2u);
    EXPECT_EQ(comments[0].GetFullText(), "Anfang ");
    EXPECT_EQ(comments[0].GetStart(), (HandStreamT::Origin + Ticks(1 / 16.0)) * Fine);
    EXPECT_EQ(comments[1].GetReferenced(), &comments[0]);
    EXPECT_EQ(comments[1].GetFullText(), "Anfang und mehr");
    EXPECT_EQ(comments[1].GetStart(), (HandStreamT::Origin + Ticks(6 / 16.0)) * Fine);
}

// Full description records as the export writes them: configuration bytes
// enciphered under the record's own counter (the chain the openssl command
// made), and read back by the reading side; without configuration bytes the
// writer's full record.
TEST_F(ResenderTest, FullDescriptionCarriesTheConfigurationBytes) {
    std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/config_blocks.txt");
    std::string line, name, plainHex, cipherHex;
    std::uint32_t channel = 0, counter = 0;
    while (std::getline(in, line) && line.rfind("two ", 0) != 0) {
    }
    std::istringstream(line) >> name >> channel >> counter >> plainHex >> cipherHex;
    ASSERT_EQ(name, "two");
    const Bytes plain = packettest::FromHex(plainHex);
    const Bytes cipher = packettest::FromHex(cipherHex);

    HVKChannelT source(channel);
    Bytes given{0x10};
    given.insert(given.end(), cipher.begin(), cipher.end());
    HVKPacketHeaderT record(HVK::rtChannelDescription, channel, counter);
    record.SetBody(given.data(), static_cast<int>(given.size()));
    ASSERT_EQ(source.ReadDescriptionRecord(record), 0);
    ASSERT_EQ(source.GetConfigBytes(), plain);
    source.SetDevice(0x00030005, 77);
    source.SetChannelIndex(1);
    source.SetSampleRate(48000);
    source.SetReady(1);
    source.SetDescriptionText("Kanal");

    struct CaseT {
        std::uint32_t counter;
        bool sameCipher;
    };
    for (const CaseT c : {CaseT{counter, true}, CaseT{counter + 1, false}}) {
        SCOPED_TRACE(c.counter);
        HVKPacketHeaderT full(HVK::rtChannelDescription, channel, c.counter);
        FillFullDescription(full, source);
        ASSERT_GE(full.BodyLength(), 15 + 32);
        EXPECT_EQ(full.Body()[0], 0xFF);
        const Bytes sealed(full.Body() + 15, full.Body() + 15 + 32);
        EXPECT_EQ(sealed == cipher, c.sameCipher);
        HVKChannelT back(channel);
        EXPECT_EQ(back.ReadDescriptionRecord(full), 0);
        EXPECT_EQ(back.GetConfigBytes(), plain);
        EXPECT_EQ(back.GetDeviceWord(), 0x00030005u);
        EXPECT_EQ(back.GetSerialNumber(), 77u);
        EXPECT_EQ(back.GetChannelIndex(), 1);
        EXPECT_EQ(back.GetSampleRate(), 48000u);
        EXPECT_TRUE(back.IsReady());
        EXPECT_EQ(back.GetDescriptionText(), "Kanal");
    }

    HVKChannelT plainChannel(channel);
    plainChannel.SetSampleRate(8000);
    HVKPacketHeaderT full(HVK::rtChannelDescription, channel, 1);
    FillFullDescription(full, plainChannel);
    const std::vector<std::uint8_t> writer = plainChannel.DescriptionBody(HVKChannelT::cmAll);
    EXPECT_EQ(Bytes(full.Body(), full.Body() + full.BodyLength()), writer);
}

// A stream of version 1 numbers no stream record in its data packets: an
// export that starts after the description packets takes the stream record
// counter noted at or before its start, so that the recording's next stream
// record follows on in the new file.
TEST_F(ResenderTest, OldStreamExportContinuesTheNotedCounter) {
    StreamCryptoT crypto(packettest::TestKeys());
    HandStreamT records;
    Bytes bytes;
    std::uint32_t sequence = 0;
    auto add = [&](std::uint8_t type, double seconds, const Bytes& body) {
        HVKHeaderT h;
        h.Version = 1;
        h.Type = type;
        h.Sequence = ++sequence;
        h.Time = HandStreamT::Origin + Ticks(seconds);
        h.SegmentId = type == HVK::ptData ? HandStreamT::StreamId : 0;
        const Bytes packet = packettest::SealPacket(crypto, h, body);
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    };
    Bytes id(4);
    HVK::PutU32(id.data(), HandStreamT::StreamId);
    Bytes rate{0x84, 0, 0, 0, 0};
    HVK::PutU32(rate.data() + 1, 16000);
    const Bytes wall = [] {
        Bytes w(8);
        HVK::PutF64(w.data(), 46023.5);
        return w;
    }();
    add(HVK::ptDescription, 0.0,
        handstream::operator+(records.StreamRecord(HVK::rtSegmentId, id),
                              records.ChannelRecord(HVK::rtChannelDescription, 1, rate)));
    for (int i = 0; i < 16; ++i) {
        if (i == 4)
            add(HVK::ptDescription, i / 16.0, records.StreamRecord(HVK::rtWallClock, wall));
        if (i == 12)
            add(HVK::ptDescription, i / 16.0, records.StreamRecord(HVK::rtWallClock, wall));
        add(HVK::ptData, i / 16.0, records.ChannelRecord(HVK::rtRawSamples, 1, Bytes(2000, 0x33)));
    }
    const std::string file = dir.file("old.hvk");
    WriteBytes(file, bytes);

    const std::string name = file + ".export.hvk";
    {
        HVKInStreamerT reader{UnicodeString(file)};
        reader.ScanNavigation();
        ASSERT_EQ(reader.status, 0);
        RawByteFileT out;
        ASSERT_EQ(out.Open(UnicodeString(name), RawByteFileT::ModeWrite | 128), 0);
        HVK_HVKExporterT exporter(&out, &reader);
        RunExport(reader, exporter, 0.5, 1.0, nullptr);
    }
    const StreamScanT scan = Scan(packettest::ReadBytes(name));
    ExpectClean(scan);
    ASSERT_FALSE(scan.Packets.empty());
    EXPECT_EQ(scan.Packets[0].Packet.Header.Version, 1);
    // Wall clock and stream identifier of the start descriptions, the wall
    // clock at 0.75 s, then the closing commit and index records.
    const std::vector<std::uint32_t> counters = StreamCounters(scan, 0);
    ASSERT_GE(counters.size(), 3u);
    EXPECT_EQ(counters[0], 1u);
    for (std::size_t i = 1; i < counters.size(); ++i)
        EXPECT_EQ(counters[i], counters[i - 1] + 1) << i;

    HVKInStreamerT again{UnicodeString(name)};
    again.ScanNavigation();
    EXPECT_EQ(again.status, 0);
    exportkit::ReadAll(again);
    EXPECT_EQ(again.status, 0);
}

// A packet that fails its authentication is left out; the export goes on
// with the packets after it and ends with the closing packets.
TEST_F(ResenderTest, ExportLeavesOutAPacketThatCannotBeRead) {
    HandStreamT s;
    s.Start("Kopf");
    s.Description(0.0, {{1, true}}, true);
    std::uint64_t damaged = 0;
    for (int i = 0; i < 8; ++i) {
        const std::uint64_t at = s.Data(i / 16.0, {1});
        if (i == 4)
            damaged = at;
    }
    s.Index(0.5);
    s.bytes[damaged + HVK::SyncSize + HVK::HeaderSize + 14] ^= 0x40;
    const std::string file = dir.file("damaged.hvk");
    WriteBytes(file, s.bytes);

    const std::string name = Export(file, 0.0, 1.0, {});
    const StreamScanT scan = Scan(packettest::ReadBytes(name));
    EXPECT_TRUE(scan.Rejects.empty());
    std::vector<std::uint64_t> dataTimes;
    for (const auto& p : scan.Packets)
        if (p.Packet.Header.Type == HVK::ptData)
            dataTimes.push_back(p.Packet.Header.Time - HandStreamT::Origin);
    const std::vector<std::uint64_t> expected{0, 500, 1000, 1500, 2500, 3000, 3500};
    EXPECT_EQ(dataTimes, expected);
    ASSERT_GE(scan.Packets.size(), 2u);
    EXPECT_EQ(scan.Packets[scan.Packets.size() - 2].Packet.Header.Type, HVK::ptCommit);
    EXPECT_EQ(scan.Packets.back().Packet.Header.Type, HVK::ptIndex);
}

} // namespace
