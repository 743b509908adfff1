// What the stream reader needs of a replay device: the device that stands in
// for a recorded front end implements this next to its device class, and the
// reader finds it from an engine input's device by a run-time type test.
#pragma once

#include "Intervals.h"

#include <cstddef>
#include <cstdint>

// The merged blanked ranges in fine ticks (1/524,288,000 s) from the
// recording start.
using BlankedIntervalSetT = IntervalSetT<FixedRateCounterT<524288000>>;

class ReplayDeviceLinkT {
public:
    virtual ~ReplayDeviceLinkT() = default;

    // Where the next step of the recorded channel begins (fine ticks).
    virtual void SetPosition(unsigned char channel, std::uint64_t position) = 0;
    // The reader's blanked set, kept by reference (it outlives the link
    // until Detach); an empty set means nothing is blanked.
    virtual void SetBlankedIntervals(unsigned char channel, const BlankedIntervalSetT& intervals) = 0;
    // 2: blanked ranges give zeros; 3: blanked ranges are skipped.
    virtual void SetBlankingMode(int mode) = 0;
    // The recorded extra bytes of a channel (none: n = 0).
    virtual int ApplyConfigData(unsigned char channel, const std::uint8_t* data, std::size_t n) = 0;
    // The reader goes away: forget every reference into it.
    virtual void Detach() = 0;
};
