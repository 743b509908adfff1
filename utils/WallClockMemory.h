// The map between stream time and wall-clock time: a source of the current
// wall-clock time, and a memory of the points where the wall clock left the
// straight continuation of stream time.
#pragma once

#include "DateUtils.h"
#include "Timehelper.h"

#include <deque>

// The current wall-clock time; derived clocks answer with a recorded one.
class WallClockT {
public:
    virtual ~WallClockT() = default;
    // The local date and time of the system clock.
    virtual TDateTime now();
};

// Stream time in days (the axis time of charts) and the wall-clock time at it.
struct TimePairT {
    double axis;
    double wall_clock;
};

// Break points of a piecewise map of slope one from axis time to wall-clock
// time. A pair governs the axis times after its own up to and including the
// next pair's; the first pair also everything before, the last everything
// after. Always holds at least one pair.
class WallClockMemoryT {
public:
    using PairsT = std::deque<TimePairT>;

    // A placeholder pair (0, now) that the first check replaces.
    WallClockMemoryT();
    explicit WallClockMemoryT(SecondsT streamTime);
    explicit WallClockMemoryT(TDateTime wallClock);
    WallClockMemoryT(SecondsT streamTime, TDateTime wallClock);

    // Start again with one pair; stream time 0 and the current time when omitted.
    void init();
    void init(SecondsT streamTime);
    void init(TDateTime wallClock);
    void init(SecondsT streamTime, TDateTime wallClock);

    // Records a pair when wallClock deviates from the last pair's prediction
    // by a second or more.
    void check(SecondsT streamTime, TDateTime wallClock);
    void check_current_time(SecondsT streamTime);
    // Drops the pairs that govern no time from streamTime on.
    void forget_before(SecondsT streamTime);

    PairsT::const_iterator find_axis_time_range(TDateTime axisTime) const;
    TDateTime axis_to_wall_clock(TDateTime axisTime) const;
    TDateTime sec_to_date_time(SecondsT streamTime) const;
    // The earliest and the latest axis time at which wallClock occurs (the
    // wall clock may have been set back).
    TDateTime wall_clock_to_axis_first(TDateTime wallClock) const;
    TDateTime wall_clock_to_axis_last(TDateTime wallClock) const;
    // The next wall-clock time at or after axisTime that is a multiple of step
    // (days); axisTime is moved to where it occurs.
    TDateTime next_round_wall_clock_value(TDateTime& axisTime, double step) const;

    const PairsT& get_pairs() const { return pairs; }

private:
    PairsT pairs;
    bool provisional = false;
};
