// A writer-made recording played through the replay loop: a small driver
// does the timeline's part of each cycle on a real reader, the channel
// manager makes the replay devices and inputs from the stream, and the
// inputs' frames reach their consumers once per complete cycle.
#include "Clock.h"
#include "DAQManagerTestAccess.h"
#include "FakeDAQHost.h"
#include "HVKInStreamer.h"
#include "LogCapture.h"
#include "ReplayPlayDriver.h"
#include "ReplayTestKit.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "ZDQ7Replay.h"
#include "daqmanager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Access = DAQManagerTestAccess;
using replaytest::KitOptionsT;
using replaytest::KitRecordingT;
using replaytest::WriteRecording;

constexpr int kCycleCommand = 407;

// Counts the frames pushed to it and the values they held.
class FrameSinkT : public VAZModule {
public:
    FrameSinkT() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        ++frames;
        return 0;
    }
    int frames = 0;
};

class DaqReplayPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramEdition(2);
        KitOptionsT o;
        o.wide = true;
        o.frontEnds = 2;
        o.cycles = 16;
        kit = WriteRecording(dir, o);
        ASSERT_FALSE(kit.failed);

        host.DisplayRate = 16;
        manager = new TForm_DAQManager(nullptr, &host);
        reader = std::make_unique<HVKInStreamerT>(UnicodeString(kit.files[0]));
        reader->ScanNavigation();
        reader->Rewind();
        timeline.reader = reader.get();
        timeline.manager = manager;
        SetReplayTimeline(&timeline);
    }
    void TearDown() override {
        SetReplayTimeline(nullptr);
        for (auto& [input, sink] : sinks)
            input->DisconnectMe(sink.get());
        sinks.clear();
        reader.reset();
        for (VAZInput* input : manager->GetInputList())
            input->SetManagerHandle(0);
        Access::InputList(*manager).clear();
        Access::DeviceMap(*manager).clear();
        manager->Free();
        SetProgramEdition(0);
    }
    void Tick() { manager->Timer1Timer(manager->Timer1); }
    std::vector<VAZInput*> Inputs() {
        std::vector<VAZInput*> inputs;
        for (auto& [key, info] : Access::DeviceMap(*manager))
            for (auto& input : info.inputs)
                if (input)
                    inputs.push_back(input.get());
        return inputs;
    }

    ScopedManualClock clock;
    LogCaptureT log;
    TempDirT dir{"daqreplayplay"};
    FakeDAQHostT host;
    KitRecordingT kit;
    PlayingTimelineT timeline;
    TForm_DAQManager* manager = nullptr;
    std::unique_ptr<HVKInStreamerT> reader;
    std::vector<std::pair<VAZInput*, std::unique_ptr<FrameSinkT>>> sinks;
};

TEST_F(DaqReplayPlayTest, PlayStatesDriveTheRecordingThroughTheInputs) {
    // The first step makes the devices; nothing listens yet.
    timeline.state = ReplayTimelineT::stSingleStep;
    Tick();
    EXPECT_EQ(timeline.state, ReplayTimelineT::stPaused);
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), 1);
    ASSERT_EQ(manager->GetDeviceCount(), 2);
    for (auto& [key, info] : Access::DeviceMap(*manager))
        EXPECT_NE(dynamic_cast<ZDQ7Replay*>(info.device.get()), nullptr);
    const std::vector<VAZInput*> inputs = Inputs();
    ASSERT_EQ(inputs.size(), kit.channels.size());
    for (VAZInput* input : inputs) {
        auto& sink = sinks.emplace_back(input, std::make_unique<FrameSinkT>()).second;
        ASSERT_GE(input->ConnectChildModule(sink.get(), VAZDataTypeBit(VAZ_DT_FLOAT)), 0);
    }

    // Paused: nothing is read.
    const std::uint64_t target = reader->target;
    Tick();
    EXPECT_EQ(reader->target, target);

    // Normal speed: one complete cycle a tick, every input one frame.
    timeline.state = ReplayTimelineT::stNormal;
    for (int tick = 1; tick <= 3; ++tick) {
        Tick();
        for (auto& [input, sink] : sinks)
            EXPECT_EQ(sink->frames, tick);
        EXPECT_EQ(host.CountSentToAll(kCycleCommand), 1 + tick);
    }

    // Maximum speed: to the end of the recording within one tick.
    timeline.state = ReplayTimelineT::stMaximum;
    Tick();
    EXPECT_EQ(timeline.state, ReplayTimelineT::stEnd);
    EXPECT_FALSE(manager->LoopBusy());
    EXPECT_EQ(host.CountSentToAll(kCycleCommand), timeline.finishes);
    const int frames = sinks.front().second->frames;
    for (auto& [input, sink] : sinks)
        EXPECT_EQ(sink->frames, frames);
    // One second recorded at 16 frames a second, the first one unheard.
    EXPECT_GE(frames, 14);
    EXPECT_LE(frames, 15);

    // The end: further ticks do nothing.
    const int finished = timeline.finishes;
    Tick();
    EXPECT_EQ(timeline.finishes, finished);
}

} // namespace
