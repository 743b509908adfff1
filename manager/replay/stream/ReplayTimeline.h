// What the replay acquisition loop asks of the timeline window: the play
// state, the reader it plays, and the calls that frame one cycle. The
// timeline implements it; the build reaches the one instance through the
// global slot below, tests install their own driver.
#pragma once

#include "HVKInStreamer.h"

#include <cstdint>

class ReplayTimelineT {
public:
    // Play states: 0 closed or opening, 1 at the end, 2 paused, 3 single
    // step, 4 normal speed, 5 maximum speed, 6 seeking, 7 exporting.
    static constexpr int stClosed = 0;
    static constexpr int stEnd = 1;
    static constexpr int stPaused = 2;
    static constexpr int stSingleStep = 3;
    static constexpr int stNormal = 4;
    static constexpr int stMaximum = 5;
    static constexpr int stSeeking = 6;
    static constexpr int stExporting = 7;

    virtual ~ReplayTimelineT() = default;

    virtual int GetState() = 0;
    virtual void SetState(int state) = 0;

    // The reader the timeline owns while a recording is open; may be null.
    virtual HVKInStreamerT* GetStreamer() = 0;

    // Reads up to the reader's target; no packet left sets state 1.
    virtual void PrepareCycle() = 0;
    // Moves the target to the end of the current step and reads on with
    // force; no packet left sets state 1.
    virtual void ContinueCycle() = 0;
    // Devices from the stream, recorded settings, device tables.
    virtual void SyncReplayDevices() = 0;
    // After a complete cycle: a single step is over, the end sets state 1,
    // the reader moves on by one step (or by 1/cyclesPerSecond seconds when
    // no input was active).
    virtual void FinishCycle(int cyclesPerSecond, bool anyInputActive) = 0;

    // Stream time in fine ticks (524,288,000 per second) of the data read so
    // far; the loop uses it to end a tick whose cycle never completes.
    virtual std::int64_t GetStreamTicks() {
        const HVKInStreamerT* reader = GetStreamer();
        if (!reader)
            return 0;
        constexpr std::int64_t finePerStreamTick =
            HVKInStreamerT::FineTicksPerSecond / HVKInStreamerT::StreamTicksPerSecond;
        return reader->GetStreamTime() * finePerStreamTick;
    }
};

// The timeline of the running program, or null (no recording window).
inline ReplayTimelineT*& ReplayTimelineSlot() {
    static ReplayTimelineT* timeline = nullptr;
    return timeline;
}
inline ReplayTimelineT* GetReplayTimeline() {
    return ReplayTimelineSlot();
}
inline void SetReplayTimeline(ReplayTimelineT* timeline) {
    ReplayTimelineSlot() = timeline;
}
