// Navigation index and history of a recording (minimal first form; the
// navigation code completes it).
#pragma once

#include "WallClockMemory.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class HVKChannelT;

struct StreamHistoryEventT {
    double time = 0.0;
    int kind = 0;
};

class HVKHistoryT {
public:
    struct FrameListElemT {
        double time = 0.0;
        std::uint64_t position = 0;
        // Index of the file of the recording the packet was found in.
        int file = 0;
    };
    // Index into frameList; frameList.size() is the end reference.
    using FrameRefT = std::size_t;

    FrameRefT FrameListEnd() const { return frameList.size(); }
    // First frame at or after from whose time + 1e-6 >= s.
    FrameRefT FindFrameFrom(FrameRefT from, double s) const {
        std::size_t end = frameList.size();
        while (from < end && s > frameList[from].time + 0.000001)
            ++from;
        return from;
    }
    FrameRefT FindKeyFrame(double s) const {
        if (keyFrameList.empty())
            return FrameListEnd();
        std::size_t i = 0;
        while (i < keyFrameList.size() && s > frameList[keyFrameList[i]].time + 0.000001)
            ++i;
        if (i > 0)
            --i;
        return keyFrameList[i];
    }
    // Position of the last data frame before s (or the first), s becomes its
    // time; file receives its file index. 0 with s unchanged when empty.
    std::uint64_t FindDataFrame(double& s, int* file = nullptr) const {
        if (dataFrameList.empty())
            return 0;
        std::size_t i = 0;
        while (i < dataFrameList.size() && s > dataFrameList[i].time + 0.000001)
            ++i;
        if (i > 0)
            --i;
        s = dataFrameList[i].time;
        if (file)
            *file = dataFrameList[i].file;
        return dataFrameList[i].position;
    }

    WallClockMemoryT wallClock;
    std::map<HVKChannelT*, std::vector<StreamHistoryEventT>> channelEvents;
    std::deque<FrameListElemT> frameList;
    std::deque<FrameListElemT> dataFrameList;
    std::deque<FrameRefT> keyFrameList;
};
