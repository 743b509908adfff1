// The timeline's side of the replay loop for the chain's tests: the cycle
// calls done on a real reader as the timeline window does them, with the
// calls counted.
#pragma once

#include "HVKInStreamer.h"
#include "ReplayTimeline.h"
#include "daqmanager.h"

#include <cstdint>

class PlayingTimelineT : public ReplayTimelineT {
public:
    int GetState() override { return state; }
    void SetState(int s) override { state = s; }
    HVKInStreamerT* GetStreamer() override { return reader; }
    void PrepareCycle() override {
        ++prepares;
        Read(false);
    }
    void ContinueCycle() override {
        ++continues;
        reader->UpdateTarget();
        Read(true);
    }
    void SyncReplayDevices() override {
        manager->CreateDevicesFromStream();
        if (reader)
            reader->ApplyRecordedSettings(false);
        manager->ApplyDeviceChanges();
    }
    void FinishCycle(int cyclesPerSecond, bool anyInputActive) override {
        ++finishes;
        if (state == stSingleStep)
            state = stPaused;
        if (reader->IsAtEnd())
            state = stEnd;
        if (anyInputActive)
            reader->UpdateTarget();
        else
            reader->AdvanceTo(reader->target + static_cast<std::uint64_t>(
                                                   HVKInStreamerT::FineTicksPerSecond /
                                                   cyclesPerSecond),
                              false);
    }

    HVKInStreamerT* reader = nullptr;
    TForm_DAQManager* manager = nullptr;
    int state = stClosed;
    int prepares = 0;
    int continues = 0;
    int finishes = 0;

private:
    // No packet left ends the play.
    void Read(bool force) {
        reader->ReadUntil(force, false);
        if (reader->PacketAvailable() == 0)
            state = stEnd;
    }
};
