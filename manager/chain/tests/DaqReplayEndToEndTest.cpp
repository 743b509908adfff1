// The first whole replay: a recording of three front ends of the three
// device kinds, written by the stream writer, is played by the channel
// manager's replay loop against a small timeline driver. Devices and inputs
// come from the recording, the frames reaching the chain are the recorded
// samples, blanked ranges give zeros or are skipped, and the devices go with
// the reader.
#include "Clock.h"
#include "DAQManagerTestAccess.h"
#include "FakeDAQHost.h"
#include "FrameSink.h"
#include "HVKInStreamer.h"
#include "HVKRecords.h"
#include "LogCapture.h"
#include "ReplayManagerRig.h"
#include "ReplayPlayDriver.h"
#include "ReplayTestKit.h"
#include "ReplayTimeline.h"
#include "SRXReplay.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "ZDQ7Replay.h"
#include "ZDR5Replay.h"
#include "daqmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Access = DAQManagerTestAccess;
using namespace replaytest;

constexpr int kCycleCommand = 407;

// What a device hands on of each recorded sample, before the input's scale:
// the R5 its 16-bit sample, the SRX unit the analog value in bits 8-31.
std::vector<double> DeviceValues(const KitChannelT& c, bool unit) {
    std::vector<double> v;
    for (std::size_t k = 0; k < c.Count(); ++k)
        v.push_back(unit ? static_cast<double>(c.Sample(k) >> 8) : static_cast<double>(c.Sample(k)));
    return v;
}

// The input's one scale factor, from the first value that is not 0.
double ScaleOf(const std::vector<float>& got, const std::vector<double>& expected) {
    for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i)
        if (expected[i] != 0.0)
            return got[i] / expected[i];
    return 0.0;
}

// How many leading values are the expected ones times the scale.
std::size_t MatchingPrefix(const std::vector<float>& got, const std::vector<double>& expected,
                           double scale) {
    std::size_t n = 0;
    while (n < got.size() && n < expected.size() &&
           std::fabs(got[n] - scale * expected[n]) <= 1e-6 * (1.0 + std::fabs(got[n])))
        ++n;
    return n;
}

class DaqReplayEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramEdition(2);
        KitOptionsT o;
        o.frontEnds = 3;
        // An R5, a Q7 and an SRX unit.
        o.productIds = {2, 3, 8};
        o.cycles = 12;
        // Within every kind's rates (the R5 runs at most 10240 Hz).
        o.sampleRate = 8000.0;
        o.compress = false;
        kit = WriteRecording(dir, o);
        ASSERT_FALSE(kit.failed);

        host.DisplayRate = 16;
        host.OnSendToAll = [this](int code, void*) {
            if (code == kCycleCommand)
                ++cycleCommands;
            return 0;
        };
        manager = new TForm_DAQManager(nullptr, &host);
        timeline.manager = manager;
        SetReplayTimeline(&timeline);
        Open();
    }
    void TearDown() override {
        SetReplayTimeline(nullptr);
        host.OnSendToAll = nullptr;
        CloseReader();
        FreeReplayManager(manager);
    }

    // As the timeline opens a recording: the reader, its index, the start,
    // the devices.
    void Open() {
        reader = std::make_unique<HVKInStreamerT>(UnicodeString(kit.files[0]));
        // Recorded setting changes reach the windows as in the program.
        reader->SetHost(&windowsHost);
        if (reader->LoadNavigation() != 0)
            reader->ScanNavigation();
        reader->Rewind();
        reader->ReadUntil(false, false);
        timeline.reader = reader.get();
        timeline.SyncReplayDevices();
        timeline.state = ReplayTimelineT::stPaused;
    }
    void CloseReader() {
        // The inputs own their endpoints.
        for (FrameSinkT* sink : sinks)
            sink->source->DisconnectAllChildModules();
        sinks.clear();
        sinkOf.clear();
        timeline.reader = nullptr;
        reader.reset();
    }
    // Every input of the manager gets an endpoint, which starts its channel.
    void ConnectAll() {
        for (VAZInput* input : manager->GetInputList()) {
            auto* sink = new FrameSinkT(input);
            ASSERT_EQ(input->ConnectChildModule(sink, VAZDataTypeBit(VAZ_DT_FLOAT)), 0);
            sinkOf[input] = sink;
            sinks.push_back(sink);
        }
    }
    VAZInput* InputOf(const std::string& key, unsigned char channel) {
        auto& map = Access::DeviceMap(*manager);
        auto it = map.find(UnicodeString(key));
        if (it == map.end())
            return nullptr;
        for (auto& input : it->second.inputs)
            if (input && input->GetChannel() == channel)
                return input.get();
        return nullptr;
    }
    const KitChannelT& Recorded(int frontEnd, int channel) {
        for (const auto& c : kit.channels)
            if (c.frontEnd == frontEnd && c.channel == channel)
                return c;
        ADD_FAILURE() << "no recorded channel";
        return kit.channels.front();
    }
    void Play(int state, int maxTicks = 200) {
        timeline.state = state;
        for (int i = 0; i < maxTicks && timeline.state == state; ++i)
            manager->ReplayTick();
    }

    ScopedManualClock clock;
    LogCaptureT log;
    TempDirT dir{"daqreplayend"};
    KitRecordingT kit;
    FakeDAQHostT host;
    PlayingTimelineT timeline;
    ReplayWindowsHostT windowsHost;
    TForm_DAQManager* manager = nullptr;
    std::unique_ptr<HVKInStreamerT> reader;
    std::vector<FrameSinkT*> sinks;
    std::map<VAZInput*, FrameSinkT*> sinkOf;
    int cycleCommands = 0;
};

TEST_F(DaqReplayEndToEndTest, DevicesAndInputsOncePerFrontEndAndChannel) {
    const auto& devices = Access::DeviceMap(*manager);
    ASSERT_EQ(devices.size(), 3u);
    struct Row {
        const char* key;
        int frontEnd;
    };
    for (const Row& r : {Row{"2-4100", 0}, Row{"3-4101", 1}, Row{"8-4102", 2}}) {
        SCOPED_TRACE(r.key);
        ASSERT_EQ(devices.count(UnicodeString(r.key)), 1u);
        EXPECT_EQ(devices.at(UnicodeString(r.key)).inputs.size(), 2u);
        for (unsigned char ch = 0; ch < 2; ++ch) {
            VAZInput* input = InputOf(r.key, ch);
            ASSERT_NE(input, nullptr);
            // The reader maps the recorded channel to exactly this input.
            int mapped = 0;
            for (const auto& [channel, to] : reader->inputMap)
                mapped += to == input;
            EXPECT_EQ(mapped, 1);
            EXPECT_DOUBLE_EQ(input->GetSampleRate(), Recorded(r.frontEnd, ch).sampleRate);
        }
    }
    EXPECT_NE(dynamic_cast<ZDR5Replay*>(devices.at(UnicodeString("2-4100")).device.get()), nullptr);
    EXPECT_NE(dynamic_cast<ZDQ7Replay*>(devices.at(UnicodeString("3-4101")).device.get()), nullptr);
    EXPECT_NE(dynamic_cast<SRXReplay*>(devices.at(UnicodeString("8-4102")).device.get()), nullptr);
    EXPECT_EQ(manager->GetInputList().size(), 6u);
    EXPECT_TRUE(manager->Timer1->Enabled());

    // Syncing again (every cycle does) makes nothing new.
    timeline.SyncReplayDevices();
    EXPECT_EQ(devices.size(), 3u);
    EXPECT_EQ(manager->GetInputList().size(), 6u);
}

TEST_F(DaqReplayEndToEndTest, NormalSpeedDeliversTheRecordedSamples) {
    ConnectAll();
    Play(ReplayTimelineT::stNormal);
    EXPECT_EQ(timeline.state, ReplayTimelineT::stEnd);
    EXPECT_EQ(cycleCommands, timeline.finishes);
    EXPECT_GT(cycleCommands, 0);

    // Every recorded cycle played as one complete cycle, nothing more.
    EXPECT_EQ(cycleCommands, static_cast<int>(kit.cycles.size()));
    // The R5's and the SRX unit's samples reach the chain whole and in order,
    // changed only by the input's one scale factor.
    struct Row {
        const char* key;
        int frontEnd;
        unsigned char channel;
        bool unit;
    };
    for (const Row& r : {Row{"2-4100", 0, 0, false}, Row{"2-4100", 0, 1, false},
                         Row{"8-4102", 2, 0, true}, Row{"8-4102", 2, 1, true}}) {
        SCOPED_TRACE(std::string(r.key) + " channel " + std::to_string(r.channel));
        const std::vector<double> expected = DeviceValues(Recorded(r.frontEnd, r.channel), r.unit);
        const std::vector<float> got = sinkOf.at(InputOf(r.key, r.channel))->All();
        ASSERT_EQ(got.size(), expected.size());
        const double scale = ScaleOf(got, expected);
        ASSERT_NE(scale, 0.0);
        EXPECT_EQ(MatchingPrefix(got, expected, scale), expected.size());
    }
    // Every complete frame of every input has the frame size of its rate.
    for (const auto& [input, sink] : sinkOf) {
        SCOPED_TRACE(input->GetChannelID().ToUtf8());
        // One frame a complete cycle, none from an incomplete one.
        EXPECT_EQ(sink->frames.size(), static_cast<std::size_t>(cycleCommands));
        for (const auto& f : sink->frames)
            EXPECT_EQ(f.size(), static_cast<std::size_t>(input->GetSampleRate() / 16.0));
    }
}

TEST_F(DaqReplayEndToEndTest, SingleStepAndMaximumSpeed) {
    ConnectAll();
    timeline.state = ReplayTimelineT::stSingleStep;
    manager->ReplayTick();
    EXPECT_EQ(cycleCommands, 1);
    EXPECT_EQ(timeline.state, ReplayTimelineT::stPaused);
    // Paused: a tick reads nothing.
    const int prepares = timeline.prepares;
    manager->ReplayTick();
    EXPECT_EQ(timeline.prepares, prepares);
    EXPECT_EQ(cycleCommands, 1);

    // Maximum speed: one tick plays to the end, one command per cycle.
    timeline.state = ReplayTimelineT::stMaximum;
    manager->ReplayTick();
    EXPECT_EQ(timeline.state, ReplayTimelineT::stEnd);
    EXPECT_EQ(cycleCommands, static_cast<int>(kit.cycles.size()));
    EXPECT_EQ(cycleCommands, timeline.finishes);
}

TEST_F(DaqReplayEndToEndTest, BlankedRangesAreZerosOrSkipped) {
    ConnectAll();
    VAZInput* input = InputOf("2-4100", 0);
    const KitChannelT& ramp = Recorded(0, 0);
    const double rate = ramp.sampleRate;
    // Zeros: from 0.25 s to 0.375 s of the recording.
    reader->SetReplayDeviceMode(2);
    reader->AddBlankedInterval(0.25, 0.375);
    Play(ReplayTimelineT::stNormal);
    const std::vector<float> zeroed = sinkOf.at(input)->All();
    ASSERT_GT(zeroed.size(), static_cast<std::size_t>(0.5 * rate));
    const auto first = static_cast<std::size_t>(0.25 * rate);
    const auto last = static_cast<std::size_t>(0.375 * rate);
    int nonZeroInside = 0;
    int zeroOutside = 0;
    for (std::size_t i = 0; i < zeroed.size(); ++i) {
        const bool inside = i >= first + 1 && i + 1 < last;
        if (inside && zeroed[i] != 0.0f)
            ++nonZeroInside;
        if (!inside && (i < first - 1 || i > last + 1) && ramp.Sample(i) != 0 && zeroed[i] == 0.0f)
            ++zeroOutside;
    }
    EXPECT_EQ(nonZeroInside, 0);
    EXPECT_EQ(zeroOutside, 0);
}

TEST_F(DaqReplayEndToEndTest, SkippedRangeShortensTheSignal) {
    ConnectAll();
    VAZInput* input = InputOf("2-4100", 0);
    const KitChannelT& ramp = Recorded(0, 0);
    reader->SetReplayDeviceMode(3);
    reader->AddBlankedInterval(0.25, 0.375);
    Play(ReplayTimelineT::stNormal);
    const std::vector<float> played = sinkOf.at(input)->All();
    ASSERT_GT(played.size(), 0u);
    // The values after the range follow the values before it: the ramp jumps
    // by the skipped samples once.
    const std::vector<double> expected = DeviceValues(ramp, false);
    const double scale = ScaleOf(played, expected);
    ASSERT_NE(scale, 0.0);
    const std::size_t matched = MatchingPrefix(played, expected, scale);
    EXPECT_LT(matched, played.size()) << "nothing was skipped";
    EXPECT_NEAR(static_cast<double>(matched), 0.25 * ramp.sampleRate, 2.0);
    // After the gap the recording goes on where the range ends: the rest is
    // the recording shifted by the range's 0.125 s of samples.
    const auto skipped = static_cast<std::size_t>(0.125 * ramp.sampleRate);
    const std::size_t after = matched + 4;
    ASSERT_LT(after + 100, played.size());
    const std::vector<float> tail(played.begin() + static_cast<long>(after), played.end());
    std::size_t bestShift = 0;
    std::size_t bestRun = 0;
    for (std::size_t shift = skipped - 4; shift <= skipped + 4; ++shift) {
        const std::vector<double> rest(expected.begin() + static_cast<long>(after + shift),
                                       expected.end());
        const std::size_t run = MatchingPrefix(tail, rest, scale);
        if (run > bestRun) {
            bestRun = run;
            bestShift = shift;
        }
    }
    EXPECT_EQ(bestRun, tail.size());
    EXPECT_NEAR(static_cast<double>(bestShift), static_cast<double>(skipped), 2.0);
}

TEST_F(DaqReplayEndToEndTest, DevicesGoWithTheReader) {
    ConnectAll();
    timeline.state = ReplayTimelineT::stSingleStep;
    manager->ReplayTick();
    CloseReader();
    manager->ApplyDeviceChanges();
    // Nothing was marked: the devices stay until a pass looks at them.
    EXPECT_EQ(Access::DeviceMap(*manager).size(), 3u);
    for (const char* key : {"2-4100", "3-4101", "8-4102"}) {
        const int dash = UnicodeString(key).Pos("-");
        manager->MarkDeviceChanged(static_cast<std::uint32_t>(std::stoul(std::string(key, dash - 1))),
                                   static_cast<std::uint32_t>(std::stoul(std::string(key + dash))));
    }
    manager->ApplyDeviceChanges();
    EXPECT_TRUE(Access::DeviceMap(*manager).empty());
    EXPECT_TRUE(manager->GetInputList().empty());
    EXPECT_FALSE(manager->Timer1->Enabled());
}

} // namespace
