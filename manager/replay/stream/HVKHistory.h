// Navigation index and history of a recording: the description packets (all
// of them, and the key frames among them that carry the full description),
// the data packets thinned to one a second, the per-channel start and stop
// events, the wall-clock memory and the record counter noted per packet time.
#pragma once

#include "WallClockMemory.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class HVKChannelT;

// Progress of the navigation builders (the timeline's report); true asks
// them to stop.
class NavigationProgressT {
public:
    virtual ~NavigationProgressT() = default;
    virtual bool ShowScanProgress(double seconds, double fraction) = 0;
};

// One start or stop of a recorded channel.
struct StreamHistoryEventT {
    // Seconds since the reader's start time.
    double time = 0.0;
    // kindStart or kindStop.
    int kind = 0;

    static constexpr int kindStart = 0;
    static constexpr int kindStop = 1;
};

// For a packet time (stream ticks) the largest stream record counter noted
// at it; entries are never removed.
class StreamPacketNumberMapT {
public:
    // Keeps the larger of the held and the given counter; 0 notes nothing.
    void NoteRecordCounter(std::uint64_t packetTime, std::uint32_t counter);
    // The counter of the last entry not after packetTime; 0 when none.
    std::uint32_t CounterAt(std::uint64_t packetTime) const;
    bool Empty() const { return counters_.empty(); }
    std::size_t Size() const { return counters_.size(); }

private:
    std::map<std::uint64_t, std::uint32_t> counters_;
};

class HVKHistoryT {
public:
    struct FrameListElemT {
        // Seconds since the reader's start time.
        double time = 0.0;
        // File offset of the packet's sync word.
        std::uint64_t position = 0;
        // Index of the file of the recording the packet was found in.
        int file = 0;
    };
    // Index into frameList; frameList.size() is the end reference.
    using FrameRefT = std::size_t;
    // A key frame: the index of its element of frameList.
    using FrameListListElemT = FrameRefT;

    // Appends a description packet; a full description is a key frame too.
    void AddFrame(std::uint64_t position, double time, bool fullDescription, int file = 0);
    // Appends a data packet unless it lies within a second of the last one.
    void AddDataFrame(std::uint64_t position, double time, int file = 0);

    FrameRefT FrameListEnd() const { return frameList.size(); }
    // The first frame at or after from whose time + 1e-6 >= s, else the end.
    FrameRefT FindFrameFrom(FrameRefT from, double s) const;
    // The frame of the last key frame whose time + 1e-6 < s, else of the
    // first key frame; the end reference without key frames.
    FrameRefT FindKeyFrame(double s) const;
    // Position of the last data frame whose time + 1e-6 < s (or of the first
    // one); s becomes its time and file (when given) its file index. 0 with
    // s and file unchanged when the list is empty.
    std::uint64_t FindDataFrame(double& s, int* file = nullptr) const;

    StreamPacketNumberMapT packetNumbers;
    WallClockMemoryT wallClock;
    std::map<HVKChannelT*, std::vector<StreamHistoryEventT>> channelEvents;
    std::deque<FrameListElemT> frameList;
    std::deque<FrameListElemT> dataFrameList;
    std::deque<FrameListListElemT> keyFrameList;
};
