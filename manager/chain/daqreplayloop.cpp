// The replay build's acquisition loop: a timer event plays the open
// recording. Each cycle reads the stream up to the reader's target, brings
// the replay devices in line, lets every switched-on input take one frame
// and, once every synchronised one is ready, pushes the frames through the
// engine and lets the timeline move on. There is no sample clock, no health
// monitor and no raw-data writer here: time comes from the recording.
//
// The landed loop's rules hold: "busy" and "paused" are separate, and a tick
// that handles window messages notices when they freed the manager.
#include "daqmanager.h"

#include "Controls.h"
#include "ReplayTimeline.h"
#include "VAZInput.h"

namespace {

constexpr int kCmdCycleComplete = 407;

bool IsPlayingState(int state) {
    return state == ReplayTimelineT::stSingleStep || state == ReplayTimelineT::stNormal ||
           state == ReplayTimelineT::stMaximum;
}

} // namespace

void TForm_DAQManager::CollectReplayInputs(std::vector<VAZInput*>& inputs) const {
    inputs.clear();
    for (const auto& [key, info] : DeviceMap)
        for (const auto& input : info.inputs)
            if (input)
                inputs.push_back(input.get());
}

void TForm_DAQManager::RunReplayCycle(const std::vector<VAZInput*>& inputs, bool& anyActive,
                                      bool& allReady) {
    for (VAZInput* input : inputs)
        input->DistributeSynchronize();

    anyActive = false;
    allReady = true;
    for (VAZInput* input : inputs) {
        if (!input->IsActive())
            continue;
        anyActive = true;
        if (!input->IsReady()) {
            // Replay inputs have no clock of their own.
            std::int64_t noClock = 0;
            input->AcquireData(noClock);
        }
        allReady = allReady && (input->IsReady() || !input->IsSynced());
    }
    if (!allReady)
        return;
    VAZInput::ProcessPass(inputs);
}

void TForm_DAQManager::ReplayTick() {
    if (loopBusy_)
        return;
    ReplayTimelineT* timeline = GetReplayTimeline();
    if (!timeline)
        return;
    loopBusy_ = true;

    const int rate = LoopDisplayRate();
    std::vector<VAZInput*> inputs;
    // Stream position where the current cycle began, while it waits for data.
    bool cycleOpen = false;
    std::int64_t cycleStart = 0;

    while (IsPlayingState(timeline->GetState())) {
        if (!cycleOpen) {
            cycleStart = timeline->GetStreamTicks();
            cycleOpen = true;
        }
        timeline->PrepareCycle();
        timeline->SyncReplayDevices();
        CollectReplayInputs(inputs);

        bool anyActive = false;
        bool allReady = true;
        RunReplayCycle(inputs, anyActive, allReady);

        if (allReady) {
            cycleOpen = false;
            if (host_)
                host_->SendToAllInstruments(kCmdCycleComplete, nullptr);
            timeline->FinishCycle(rate, anyActive);
            if (timeline->GetState() != ReplayTimelineT::stMaximum)
                break;
        } else {
            // Some synchronised input still waits: read on within this tick.
            const std::int64_t before = timeline->GetStreamTicks();
            timeline->ContinueCycle();
            timeline->SyncReplayDevices();
            const std::int64_t after = timeline->GetStreamTicks();
            // An input that never gets ready must not hold the window: the
            // tick ends when the stream stands still or has run one second
            // past the cycle's start; the next tick goes on from there.
            if (after <= before || after - cycleStart >= HVKInStreamerT::FineTicksPerSecond)
                break;
            if (timeline->GetState() != ReplayTimelineT::stMaximum)
                continue;
        }

        // Maximum speed: the window stays usable between cycles.
        if (!ProcessLoopMessages())
            return;
        if (Application->Terminated())
            break;
        timeline = GetReplayTimeline();
        if (!timeline)
            break;
    }
    loopBusy_ = false;
}
