// The stream export of a time span of a writer-made recording: the new file
// passes the packet checker, its data and description packets are the
// recording's bytes, and it opens and plays in the reader with the span's
// samples and comments.
#include "Clock.h"
#include "HVKInStreamer.h"
#include "HVKPacketCheck.h"
#include "ReplayTestKit.h"
#include "StreamExportKit.h"
#include "StreamExporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace replaytest;
using namespace exportkit;

namespace {

class StreamExportTest : public ::testing::Test {
protected:
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }
    ScopedManualClock clock;
    TempDirT dir{"pxstreamexport"};
};

// Whole-channel exports of a span in the middle of a recording.
TEST_F(StreamExportTest, SpanOfAllChannelsOpensAndPlaysLikeTheRecording) {
    struct CaseT {
        const char* name;
        bool wide;
        bool compress;
        int frontEnds;
    };
    const CaseT cases[] = {
        {"16-bit, compressed, two front ends", false, true, 2},
        {"32-bit, raw", true, false, 1},
    };
    const double start = 0.5;
    const double end = 1.25;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        KitOptionsT o;
        o.cycles = 24;
        o.wide = c.wide;
        o.compress = c.compress;
        o.frontEnds = c.frontEnds;
        o.baseName = c.wide ? "wide" : "narrow";
        o.wallClockCycles = {0, 12};
        o.comments = {{2, "vorher", 0}, {10, "mitten", 0}, {22, "danach", 0}};
        const KitRecordingT kit = WriteRecording(dir, o);
        ASSERT_FALSE(kit.failed);
        ASSERT_EQ(kit.files.size(), 1u);

        HVKInStreamerT reader{UnicodeString(kit.files[0])};
        ASSERT_EQ(reader.LoadNavigation(), 0);
        const std::string outName = dir.file(std::string(o.baseName) + "-export.hvk");
        {
            RawByteFileT out;
            ASSERT_EQ(out.Open(UnicodeString(outName), RawByteFileT::ModeWrite | 128), 0);
            HVK_HVKExporterT exporter(&out, &reader);
            RunExport(reader, exporter, start, end, nullptr);
            EXPECT_EQ(out.GetState(), 0);
        }

        // Every packet passes the checker, in sequence and time order.
        const Bytes source = packettest::ReadBytes(kit.files[0]);
        const Bytes exported = packettest::ReadBytes(outName);
        const StreamScanT sourceScan = Scan(source);
        const StreamScanT scan = Scan(exported);
        ExpectClean(scan);
        ASSERT_GE(scan.Packets.size(), 2u);

        // Data and description packets after the start descriptions are the
        // recording's bytes; the others are rebuilt under their numbers.
        std::map<std::uint32_t, const StreamScanT::PacketT*> bySequence;
        for (const auto& p : sourceScan.Packets)
            bySequence[p.Packet.Header.Sequence] = &p;
        int copied = 0;
        EXPECT_EQ(scan.Packets[0].Packet.Header.Type, HVK::ptDescription);
        // Packets of the span start before its end; the closing ones do not.
        const std::uint64_t spanEnd = reader.startTime + static_cast<std::uint64_t>(end * 8000.0);
        for (std::size_t i = 1; i < scan.Packets.size(); ++i) {
            const auto& p = scan.Packets[i];
            if (p.Packet.Header.Time >= spanEnd)
                break;
            const auto it = bySequence.find(p.Packet.Header.Sequence);
            ASSERT_NE(it, bySequence.end());
            EXPECT_EQ(it->second->Packet.Header.Type, p.Packet.Header.Type);
            EXPECT_EQ(it->second->Packet.Header.Time, p.Packet.Header.Time);
            const std::uint8_t type = p.Packet.Header.Type;
            if (type != HVK::ptData && type != HVK::ptDescription)
                continue;
            ++copied;
            const Bytes mine(exported.begin() + static_cast<long>(p.Position),
                             exported.begin() + static_cast<long>(p.Position + p.Packet.Size()));
            const Bytes theirs(source.begin() + static_cast<long>(it->second->Position),
                               source.begin() +
                                   static_cast<long>(it->second->Position + it->second->Packet.Size()));
            EXPECT_EQ(mine, theirs) << "sequence " << p.Packet.Header.Sequence;
        }
        EXPECT_GE(copied, 12);
        // The closing packets: amplitude summaries when there are any, the
        // comments, a commit and an index packet.
        const std::size_t n = scan.Packets.size();
        EXPECT_EQ(scan.Packets[n - 1].Packet.Header.Type, HVK::ptIndex);
        EXPECT_EQ(scan.Packets[n - 2].Packet.Header.Type, HVK::ptCommit);
        EXPECT_EQ(scan.Packets[n - 3].Packet.Header.Type, HVK::ptComments);

        // The new file loads fast, reads through without a warning and
        // plays the span's samples.
        HVKInStreamerT again{UnicodeString(outName)};
        ASSERT_EQ(again.LoadNavigation(), 0);
        EXPECT_EQ(again.status, 0);
        const HVKCommentSetT& comments = again.GetReceiver().Comments();
        ASSERT_EQ(comments.Count(), 1u);
        EXPECT_EQ(comments[0].GetFullText(), "mitten");
        EXPECT_EQ(comments[0].GetStart(), kit.comments[1].streamTime * 65536);

        const std::map<std::uint32_t, Bytes> played = ReadAll(again);
        EXPECT_EQ(again.status, 0);
        ASSERT_EQ(played.size(), kit.channels.size());
        const std::uint64_t origin = kit.cycles[0].streamTime;
        for (const KitChannelT& channel : kit.channels) {
            SCOPED_TRACE(channel.number);
            std::size_t from = 0;
            std::size_t count = 0;
            for (std::size_t k = 0; k < kit.cycles.size(); ++k) {
                const double t = static_cast<double>(kit.cycles[k].streamTime - origin) / 8000.0;
                if (t + 1e-9 < start)
                    from += channel.cycleSamples[k];
                else if (t + 1e-9 < end)
                    count += channel.cycleSamples[k];
            }
            const auto it = played.find(channel.number);
            ASSERT_NE(it, played.end());
            const Bytes expected(channel.samples.begin() + static_cast<long>(from * channel.sampleWidth),
                                 channel.samples.begin() +
                                     static_cast<long>((from + count) * channel.sampleWidth));
            EXPECT_EQ(it->second, expected);
        }
    }
}

// A reader that stopped during the export: Finish adds nothing, the file
// ends with the last packet handed on.
TEST_F(StreamExportTest, StoppedReaderFinishesWithoutClosingPackets) {
    KitOptionsT o;
    o.cycles = 8;
    const KitRecordingT kit = WriteRecording(dir, o);
    ASSERT_FALSE(kit.failed);
    HVKInStreamerT reader{UnicodeString(kit.files[0])};
    ASSERT_EQ(reader.LoadNavigation(), 0);
    const std::string outName = dir.file("stopped.hvk");
    RawByteFileT out;
    ASSERT_EQ(out.Open(UnicodeString(outName), RawByteFileT::ModeWrite | 128), 0);
    HVK_HVKExporterT exporter(&out, &reader);
    reader.SeekToTime(0.0, true);
    ASSERT_EQ(exporter.Start(nullptr), 0);
    reader.ReadHeaderOrNextFile();
    EXPECT_EQ(exporter.HandleNextPacket(), 0);
    const std::uint64_t written = out.GetPosition();
    reader.status |= HVKInStreamerT::rcFileFailed;
    EXPECT_EQ(exporter.HandleNextPacket(), HVKExporterT::rcNoPacket);
    exporter.Finish();
    EXPECT_EQ(out.GetPosition(), written);
    out.Close();
    const StreamScanT scan = Scan(packettest::ReadBytes(outName));
    EXPECT_TRUE(scan.Rejects.empty());
    ASSERT_FALSE(scan.Packets.empty());
    EXPECT_NE(scan.Packets.back().Packet.Header.Type, HVK::ptIndex);
}

} // namespace
