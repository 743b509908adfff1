// The stream reader on recordings written by the stream writer: playing by
// steps to the end, across files, through gaps, jumps, rewinds and damaged
// or cut files.
#include "Clock.h"
#include "HVKInStreamer.h"
#include "ReplayFakes.h"
#include "ReplayTestKit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace replaytest;

namespace {

// Times in these tests count 65536 steps for each tick of the 8000 Hz stream clock: 8000 * 65536 =
// 524288000 a second. A sample at 16 kHz therefore lasts 524288000 / 16000 = 32768 steps, the
// number used further down.
constexpr std::uint64_t Second = 524288000;
// One sixteenth of a second, 32768000 steps or 1000 samples at 16 kHz. The tests below expect data
// packet k of an unbroken recording to start at k * Cycle.
constexpr std::uint64_t Cycle = Second / 16;

// Plays as the acquisition loop does, every channel taking all it holds in
// each round; the samples that came with data per channel number, and the
// length of each round that played a gap.
struct PlayedT {
    std::map<std::uint32_t, Bytes> samples;
    std::vector<std::uint64_t> gapSteps;
    // Counted in the loop condition after the end check, so a reader that reaches its end stops
    // the count, while one that uses up maxRounds leaves maxRounds + 1 here.
    int rounds = 0;
};

PlayedT Play(HVKInStreamerT& reader, int maxRounds = 100000) {
    PlayedT out;
    std::vector<std::uint8_t> buffer;
    while (!reader.IsAtEnd() && out.rounds++ < maxRounds) {
        reader.ReadUntil(false, false);
        // A packet whose header is still pending after the read lies beyond the step just made, so
        // this round covered time for which no packet was taken in. Its length is noted as a gap
        // step.
        if (reader.PacketAvailable() != 0 && reader.headerPending)
            out.gapSteps.push_back(reader.stepEnd - reader.stepStart);
        for (const auto& channel : reader.GetChannels()) {
            int count = static_cast<int>(channel->GetRemaining());
            buffer.assign(static_cast<std::size_t>(count) * channel->GetSampleWidth(), 0);
            bool hasData = false;
            channel->ReadSamples(buffer.data(), count, hasData);
            // Rounds without data add nothing, so a gap leaves no zeros in the gathered samples
            // and they can be compared directly with what was written.
            if (hasData) {
                Bytes& to = out.samples[channel->GetChannelNumber()];
                to.insert(to.end(), buffer.begin(),
                          buffer.begin() + static_cast<long>(count * channel->GetSampleWidth()));
            }
        }
        // The target moves on after the channels have been emptied. ReadUntil leaves the file
        // alone as long as the channels cover the target, so this is what lets the next round read
        // further.
        reader.UpdateTarget();
    }
    return out;
}

class StreamReaderTest : public ::testing::Test {
protected:
    KitRecordingT Write(const KitOptionsT& o) {
        KitRecordingT kit = WriteRecording(dir, o);
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        // A failed recording is thus reported here, but the calling test goes on.
        EXPECT_FALSE(kit.failed);
        return kit;
    }
    // A recording that the writer split into two files.
    KitRecordingT WriteTwoFiles() {
        KitOptionsT o;
        o.cycles = 24;
        o.splitSize = 40000;
        o.compress = false;
        o.comments = {{2, "vorher", 0}};
        return Write(o);
    }
    // Scans the navigation first and rewinds afterwards, so that each test starts with target 0 at
    // the first packet. With allFiles false the reader knows the first file alone, even if the
    // recording has more.
    std::unique_ptr<HVKInStreamerT> Open(const KitRecordingT& kit, bool allFiles = true) {
        auto reader = std::make_unique<HVKInStreamerT>(UnicodeString(kit.files[0]));
        if (allFiles)
            for (std::size_t i = 1; i < kit.files.size(); ++i)
                reader->AppendFile(UnicodeString(kit.files[i]));
        reader->ScanNavigation();
        EXPECT_TRUE(reader->navigationReady);
        // Status values up to 3 let reading go on; a higher one means that the reader has stopped.
        // The same limit is used throughout these tests.
        EXPECT_LE(reader->status, 3);
        reader->Rewind();
        return reader;
    }
    // Compares channels by number and not by their place in the list. A failed ASSERT leaves this
    // helper but not the calling test. The buffers are compared inside EXPECT_TRUE, so a mismatch
    // prints the sizes instead of every byte.
    void ExpectAllSamples(const KitRecordingT& kit, const PlayedT& played) {
        ASSERT_EQ(played.samples.size(), kit.channels.size());
        for (const auto& c : kit.channels) {
            auto it = played.samples.find(c.number);
            ASSERT_NE(it, played.samples.end()) << c.number;
            EXPECT_TRUE(it->second == c.samples) << "channel " << c.number << ": "
                                                 << it->second.size() << " bytes read, "
                                                 << c.samples.size() << " written";
        }
    }

    ScopedManualClock clock;
    TempDirT dir{"pxreader"};
};

TEST_F(StreamReaderTest, PlaysEverySampleToTheEnd) {
    struct CaseT {
        const char* name;
        bool wide;
        bool compress;
        int frontEnds;
    } cases[] = {
        {"16-bit raw", false, false, 1},
        {"16-bit compressed", false, true, 2},
        {"32-bit raw", true, false, 1},
        {"32-bit compressed", true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KitOptionsT o;
        o.wide = c.wide;
        o.compress = c.compress;
        o.frontEnds = c.frontEnds;
        // All cases write into the same directory, so width, compression and front end count go
        // into the name: "nr1", "nc2", "wr1" and "wc1".
        o.baseName = c.name[0] == '1' ? "n" : "w";
        o.baseName += c.compress ? "c" : "r";
        o.baseName += std::to_string(c.frontEnds);
        auto kit = Write(o);
        auto reader = Open(kit);
        // The scan may leave a low status value behind; playing must not change it, whatever it
        // was.
        int before = reader->status;
        PlayedT played = Play(*reader);
        ExpectAllSamples(kit, played);
        EXPECT_TRUE(played.gapSteps.empty());
        EXPECT_TRUE(reader->IsAtEnd());
        EXPECT_EQ(reader->status, before);
        // Reading on at the end is no error: the code stays 0, and the missing packet tells that
        // the recording is over.
        EXPECT_EQ(reader->ReadHeaderOrNextFile(), 0);
        EXPECT_EQ(reader->PacketAvailable(), 0);
        // At the end the stream time stands 8000 ticks, one second, past the last recorded time,
        // so loops that wait for a stream time get beyond it.
        EXPECT_EQ(reader->GetStreamTime(), static_cast<std::int64_t>(reader->endTime) + 8000);
        EXPECT_FALSE(reader->EndedEarly());
    }
}

TEST_F(StreamReaderTest, GoesOnInTheNextFileWithChannelsKept) {
    auto kit = WriteTwoFiles();
    ASSERT_GE(kit.files.size(), 2u);
    auto reader = Open(kit);
    PlayedT played = Play(*reader);
    ExpectAllSamples(kit, played);
    EXPECT_EQ(reader->GetCurrentFileIndex(), static_cast<int>(kit.files.size()) - 1);
    // The descriptions in the second file must be matched to the channels already there. Adding
    // new ones would make this list longer than the recording's.
    EXPECT_EQ(reader->GetChannels().size(), kit.channels.size());
    EXPECT_LE(reader->status, 3);
    EXPECT_FALSE(reader->EndedEarly());
}

TEST_F(StreamReaderTest, GapPlaysAsZerosAtMostOneSecondARound) {
    // Inputs that deliver nothing for a while: the writer's stream then
    // holds a gap of 3.5 s.
    const int starved = 28;
    KitOptionsT o;
    o.cycles = 8 + starved + 8;
    for (int c = 8; c < 8 + starved; ++c)
        o.starvedCycles.push_back(c);
    auto kit = Write(o);
    auto reader = Open(kit);
    PlayedT played = Play(*reader);
    ExpectAllSamples(kit, played);
    // 3.5 s are played as three full seconds and the remaining half. The samples checked above
    // also show that the rounds in the gap were not reported as data.
    EXPECT_EQ(played.gapSteps, (std::vector<std::uint64_t>{Second, Second, Second, Second / 2}));
}

TEST_F(StreamReaderTest, TargetInsideADataPacketStartsTheStepThere) {
    KitOptionsT o;
    o.cycles = 48;
    auto kit = Write(o);
    auto reader = Open(kit);
    struct CaseT {
        std::uint64_t target;
        std::uint64_t packet; // index of the packet holding it
    } cases[] = {{0, 0},
                 {262144000, 8},
                 {262144000 + 1000, 8},
                 {Cycle - 1, 0},
                 // Read from the start: the packets up to 1.3 s are passed unread.
                 {Second * 5 / 2 + 5, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Rewind sets the target back to 0, so the target has to be set after it, here and before
        // the exact read below.
        reader->Rewind();
        reader->target = c.target;
        EXPECT_EQ(reader->ReadUntil(false, false), 0);
        EXPECT_EQ(reader->stepStart, c.packet * Cycle);
        EXPECT_EQ(reader->stepEnd, (c.packet + 1) * Cycle);
        // Without the exact flag the target falls back to the start of the packet: 262144000 +
        // 1000 becomes 262144000, which is 8 * Cycle.
        EXPECT_EQ(reader->target, reader->stepStart);
        // The channels still cover the target: nothing more is read.
        std::uint64_t at = reader->GetCurrentFile()->GetPosition();
        EXPECT_EQ(reader->ReadUntil(false, false), 0);
        EXPECT_EQ(reader->GetCurrentFile()->GetPosition(), at);
        // Exact: the channels drop what lies before the target.
        reader->Rewind();
        reader->target = c.target;
        reader->ReadUntil(false, true);
        // With the exact flag the target is rounded down to a whole sample. Cycle - 1 = 32767999
        // becomes 32735232, which is sample 999, the last one of packet 0.
        EXPECT_EQ(reader->target, c.target - c.target % 32768) << "whole samples at 16 kHz";
        HVKChannelT& channel = *reader->GetChannels().at(0);
        const KitChannelT* k = kit.Channel(channel.GetChannelNumber());
        ASSERT_NE(k, nullptr);
        std::int16_t sample = 0;
        int count = 1;
        bool hasData = false;
        channel.ReadSamples(&sample, count, hasData);
        ASSERT_TRUE(hasData);
        EXPECT_EQ(sample, k->Sample(reader->target / 32768));
    }
}

TEST_F(StreamReaderTest, SeeksPlayFromTheRightSample) {
    KitOptionsT o;
    o.cycles = 48;
    o.compress = false;
    auto kit = Write(o);
    auto reader = Open(kit);
    replayfake::FakeReplayDeviceT device;
    VAZInput input;
    input.SetDevice(&device);
    HVKChannelT* first = nullptr;
    // The times are mixed on purpose to jump forwards and backwards. A negative time goes to the
    // start, and one past the end goes to one second before the end.
    struct CaseT {
        double seconds;
        double expected; // where playing starts
    } cases[] = {{1.3, 1.3}, {0.0, 0.0}, {-2.0, 0.0}, {100.0, reader->GetEndSeconds() - 1.0},
                 {2.5, 2.5}, {0.75, 0.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        reader->SeekToTime(c.seconds, false);
        ASSERT_LE(reader->status, 3);
        auto goal = static_cast<std::uint64_t>(c.expected * static_cast<double>(Second));
        EXPECT_LE(reader->stepStart, goal);
        EXPECT_GT(reader->stepEnd, goal);
        EXPECT_EQ(reader->target, goal - goal % 32768);
        // The input is connected after the first seek, so the device position is checked from the
        // second case on. The channel pointer is kept over all cases, which needs the seeks to
        // keep the channel objects.
        if (first == nullptr) {
            first = reader->GetChannels().at(0).get();
            reader->SetInputForChannel(first, &input);
        } else {
            ASSERT_FALSE(device.positions.empty());
            EXPECT_EQ(device.positions.back().second, reader->target);
        }
        const KitChannelT* k = kit.Channel(first->GetChannelNumber());
        ASSERT_NE(k, nullptr);
        // 1.3 s gives a target of 681574400 and so sample 20800. Reading four samples in a row
        // also shows that the channel goes on correctly from there.
        std::size_t index = reader->target / 32768;
        std::int16_t got[4] = {};
        int count = 4;
        bool hasData = false;
        first->ReadSamples(got, count, hasData);
        ASSERT_EQ(count, 4);
        ASSERT_TRUE(hasData);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got[i], k->Sample(index + static_cast<std::size_t>(i))) << i;
    }
    // The export's jumps stop at the start of the step that holds the time.
    reader->SeekToTime(0.53, true);
    // 0.53 s lies in packet 8, which runs from 0.5 s to 0.5625 s. With the flag set, the target
    // stays at the packet's start and is not moved to the sample at 0.53 s.
    EXPECT_EQ(reader->stepStart, Second / 2);
    EXPECT_EQ(reader->target, Second / 2);
    ASSERT_FALSE(device.positions.empty());
    EXPECT_EQ(device.positions.back().second, Second / 2);
    // A reader that goes away detaches the devices that feed its inputs.
    EXPECT_EQ(device.detached, 0);
    // Reset by hand while device and input still exist: both were declared after the reader and
    // would otherwise be destroyed before it.
    reader.reset();
    EXPECT_EQ(device.detached, 1);
}

TEST_F(StreamReaderTest, JumpFindsItsFileInARecordingOfTwo) {
    auto kit = WriteTwoFiles();
    ASSERT_GE(kit.files.size(), 2u);
    auto reader = Open(kit);
    // Playing to the end leaves the reader in the last file, so the seek below has to go back to
    // an earlier one.
    Play(*reader);
    ASSERT_NE(reader->GetCurrentFileIndex(), 0);
    reader->SeekToTime(0.25, false);
    EXPECT_EQ(reader->GetCurrentFileIndex(), 0);
    EXPECT_LE(reader->status, 3);
    PlayedT rest = Play(*reader);
    const KitChannelT& k = kit.channels[0];
    // 0.25 s at 16 kHz is 4000 samples, turned into bytes by the sample width. The samples loaded
    // by the seek itself must be part of what is played.
    Bytes tail(k.samples.begin() + 4000 * k.sampleWidth, k.samples.end());
    EXPECT_TRUE(rest.samples[k.number] == tail);
}

TEST_F(StreamReaderTest, NoKeyFrameStopsTheReader) {
    auto kit = Write(KitOptionsT{});
    auto reader = Open(kit);
    reader->history.keyFrameList.clear();
    // With no key frame to start from, the jump fails with 16. The bit stays in the status, so
    // later reads are refused with the same code.
    EXPECT_EQ(reader->SeekToNavigationEntry(0.5), 16);
    EXPECT_EQ(reader->status & 16, 16);
    EXPECT_TRUE(reader->IsAtEnd());
    EXPECT_EQ(reader->ReadHeaderOrNextFile(), 16);
}

TEST_F(StreamReaderTest, ListedFrameThatIsNoDescriptionStopsTheJump) {
    auto kit = Write(KitOptionsT{});
    auto reader = Open(kit);
    ASSERT_FALSE(reader->history.frameList.empty());
    ASSERT_GE(reader->history.dataFrameList.size(), 1u);
    // Points the listed frame at a data packet. This copy has to come before the next statement
    // moves the data frame's position by 1 MiB, or the frame would not point at that packet.
    reader->history.frameList[0].position = reader->history.dataFrameList[0].position;
    // A data frame after the key frame so that the frame is replayed.
    reader->history.dataFrameList[0].position += 1u << 20;
    int code = reader->SeekToNavigationEntry(0.1);
    EXPECT_EQ(code & 16, 16);
    EXPECT_GT(reader->status, 3);
}

TEST_F(StreamReaderTest, RewindPlaysTheSameAgainAndMarksSettings) {
    KitOptionsT o;
    o.sensors = {{7, "Acc", "5", 0.25}};
    auto kit = Write(o);
    auto reader = Open(kit);
    PlayedT once = Play(*reader);
    EXPECT_EQ(reader->Rewind(), reader->status);
    for (const auto& c : reader->GetChannels()) {
        // All bits of this mask must be set again, so that settings count as changed even when the
        // replay brings the same values.
        EXPECT_EQ(c->GetChangeMask() & 0x2F8u, 0x2F8u);
        EXPECT_EQ(c->Sensor().GetQuantity(), 0);
        EXPECT_FALSE(c->IsReady());
        EXPECT_EQ(c->GetRecordCount(), 0u);
    }
    EXPECT_EQ(reader->target, 0u);
    EXPECT_EQ(reader->stepEnd, 0u);
    PlayedT twice = Play(*reader);
    EXPECT_TRUE(once.samples == twice.samples);
    EXPECT_EQ(reader->GetChannels()[0]->Sensor().GetQuantity(), 7);

    // After a rewind the recorded settings are taken over again.
    replayfake::FakeReplayDeviceT device;
    replayfake::FakeHostT host;
    VAZInput input;
    input.SetDevice(&device);
    reader->SetHost(&host);
    reader->SetInputForChannel(reader->GetChannels()[0].get(), &input);
    reader->ApplyRecordedSettings(false);
    reader->Rewind();
    // Rewinding has cleared what the descriptions had set. Reading up to the second packet brings
    // the recorded settings back before they are applied again.
    reader->target = Cycle;
    reader->ReadUntil(false, false);
    // Drops what the first ApplyRecordedSettings caused, so the counts below belong to the second
    // call alone.
    device.configData.clear();
    host.labelUpdates.clear();
    reader->ApplyRecordedSettings(false);
    EXPECT_EQ(device.configData.size(), 1u);
    EXPECT_EQ(host.labelUpdates.size(), 1u);
    ASSERT_NE(input.GetSensor(), nullptr);
    EXPECT_EQ(input.GetSensor()->GetDescription().ToUtf8(), "Acc 5");
    EXPECT_EQ(reader->status & 32, 0);
    // The reader was declared before device, host and input, so it is released here while they
    // still exist.
    reader.reset();
    input.DisconnectSensor();
}

TEST_F(StreamReaderTest, MissingFirstFileRefusesEveryRead) {
    HVKInStreamerT reader{UnicodeString(dir.file("none.hvk"))};
    // 352 is 256 + 64 + 32. Bit 16 is not among them, yet the read calls below answer 16 because
    // the status is above 3.
    EXPECT_EQ(reader.status, 352);
    EXPECT_EQ(reader.ReadHeaderOrNextFile(), 16);
    EXPECT_EQ(reader.ReadPacket(), 16);
    EXPECT_EQ(reader.SkipCurrentPacket(), 16);
    EXPECT_TRUE(reader.IsAtEnd());
    EXPECT_EQ(reader.ReadUntil(true, false), 0);
}

TEST_F(StreamReaderTest, OpenFileGoesOnThereAtOnce) {
    auto kit = WriteTwoFiles();
    ASSERT_GE(kit.files.size(), 2u);
    auto reader = Open(kit, false);
    reader->target = Cycle * 2;
    reader->ReadUntil(false, false);
    // The second file was never appended, so OpenFile has to add it and move there in the middle
    // of the first file. The next header then comes from position 0 of the new file.
    reader->OpenFile(UnicodeString(kit.files[1]));
    EXPECT_EQ(reader->GetCurrentFileIndex(), 1);
    EXPECT_EQ(reader->ReadHeaderOrNextFile(), 0);
    EXPECT_EQ(reader->receiver.GetPacketPosition(), 0u);
    EXPECT_NE(reader->PacketAvailable(), 0);
}

// Damage after good packets: garbage stops the reader; a file cut inside its
// last packet ends early but cleanly.
TEST_F(StreamReaderTest, GarbageStopsAndCutEndsEarly) {
    KitOptionsT o;
    o.compress = false;
    auto kit = Write(o);
    writertest::RecordingT rec = writertest::ReadRecording(kit.files[0]);
    ASSERT_TRUE(rec.Clean());
    std::size_t data = rec.Find(HVK::ptData);
    // At least two packets must follow the data packet, so the inserted bytes stand between
    // packets and are not taken for a torn end.
    ASSERT_LT(data + 2, rec.Count());
    std::uint64_t afterData = rec.Position(data + 1);
    std::uint64_t last = rec.Position(rec.Count() - 1);
    struct CaseT {
        const char* name;
        Bytes bytes;
        bool stops;
        bool early;
    };
    Bytes garbage = rec.bytes;
    garbage.insert(garbage.begin() + static_cast<long>(afterData), 8, 'x');
    std::vector<CaseT> cases = {
        {"clean", rec.bytes, false, false},
        {"garbage between packets", garbage, true, false},
        {"cut in the sync word", Bytes(rec.bytes.begin(), rec.bytes.begin() + static_cast<long>(last) + 2), false, true},
        {"cut in the header", Bytes(rec.bytes.begin(), rec.bytes.begin() + static_cast<long>(last) + 11), false, true},
        {"cut in the body", Bytes(rec.bytes.begin(), rec.bytes.end() - 5), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file("cut.hvk");
        WriteBytes(path, c.bytes);
        HVKInStreamerT reader{UnicodeString(path)};
        // The limit turns a reader that never reaches its end into a failed check instead of an
        // endless loop.
        PlayedT played = Play(reader, 1000);
        EXPECT_LT(played.rounds, 1000);
        EXPECT_TRUE(reader.IsAtEnd());
        EXPECT_EQ(reader.status > 3, c.stops) << reader.status;
        if (c.stops) {
            EXPECT_EQ(reader.status & 64, 64);
        }
        EXPECT_EQ(reader.EndedEarly(), c.early);
    }
}

} // namespace
