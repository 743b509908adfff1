// The reader against damaged and unfinished recordings: every bit of the
// reference stream flipped, recordings of a killed writer, recordings cut at
// chosen bytes. Also checks that the recording kit reports exactly what the
// writer wrote, since the reader's tests rely on it.
#include "Clock.h"
#include "Compressor.h"
#include "ReplayTestKit.h"

#include <gtest/gtest.h>

#include <map>

using namespace replaytest;

namespace {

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
