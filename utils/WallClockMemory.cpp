#include "WallClockMemory.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400.0;

double ToAxis(SecondsT streamTime) {
    return streamTime.seconds / kSecondsPerDay;
}

// The first pair whose axis time is at or after t.
WallClockMemoryT::PairsT::const_iterator FirstAtOrAfter(const WallClockMemoryT::PairsT& pairs,
                                                        double t) {
    return std::lower_bound(pairs.begin(), pairs.end(), t,
                            [](const TimePairT& p, double value) { return p.axis < value; });
}

} // namespace

TDateTime WallClockT::now() {
    return Now();
}

WallClockMemoryT::WallClockMemoryT() {
    pairs.push_back({0.0, Now().Val});
    provisional = true;
}

WallClockMemoryT::WallClockMemoryT(SecondsT streamTime) {
    init(streamTime);
}

WallClockMemoryT::WallClockMemoryT(TDateTime wallClock) {
    init(wallClock);
}

WallClockMemoryT::WallClockMemoryT(SecondsT streamTime, TDateTime wallClock) {
    init(streamTime, wallClock);
}

void WallClockMemoryT::init() {
    init(SecondsT(0.0), Now());
}

void WallClockMemoryT::init(SecondsT streamTime) {
    init(streamTime, Now());
}

void WallClockMemoryT::init(TDateTime wallClock) {
    init(SecondsT(0.0), wallClock);
}

void WallClockMemoryT::init(SecondsT streamTime, TDateTime wallClock) {
    pairs.clear();
    provisional = false;
    check(streamTime, wallClock);
}

void WallClockMemoryT::check(SecondsT streamTime, TDateTime wallClock) {
    if (provisional) {
        pairs.clear();
        provisional = false;
    }
    const double x = streamTime.seconds;
    const double w = wallClock.Val;
    if (pairs.empty()) {
        pairs.push_back({x / kSecondsPerDay, w});
        return;
    }
    const TimePairT& last = pairs.back();
    const double deviation = (w + last.axis - last.wall_clock) * kSecondsPerDay - x;
    // A deviation that is not a number compares false and records nothing.
    if (std::fabs(deviation) >= 1.0) {
        pairs.push_back({x / kSecondsPerDay, w});
    }
}

void WallClockMemoryT::check_current_time(SecondsT streamTime) {
    check(streamTime, Now());
}

void WallClockMemoryT::forget_before(SecondsT streamTime) {
    auto it = FirstAtOrAfter(pairs, ToAxis(streamTime));
    if (it == pairs.end()) {
        it = std::prev(pairs.end());
    } else if (it != pairs.begin()) {
        --it;
    }
    pairs.erase(pairs.begin(), it);
}

WallClockMemoryT::PairsT::const_iterator
WallClockMemoryT::find_axis_time_range(TDateTime axisTime) const {
    auto it = FirstAtOrAfter(pairs, axisTime.Val);
    if (it == pairs.end()) {
        return std::prev(pairs.end());
    }
    if (it == pairs.begin()) {
        return it;
    }
    return std::prev(it);
}

TDateTime WallClockMemoryT::axis_to_wall_clock(TDateTime axisTime) const {
    const TimePairT& p = *find_axis_time_range(axisTime);
    return p.wall_clock + axisTime.Val - p.axis;
}

TDateTime WallClockMemoryT::sec_to_date_time(SecondsT streamTime) const {
    return axis_to_wall_clock(ToAxis(streamTime));
}

TDateTime WallClockMemoryT::wall_clock_to_axis_first(TDateTime wallClock) const {
    const double w = wallClock.Val;
    std::size_t taken = pairs.size() - 1;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
        const double end = pairs[i].wall_clock + pairs[i + 1].axis - pairs[i].axis;
        if (w < end) {
            taken = i;
            break;
        }
    }
    return w + pairs[taken].axis - pairs[taken].wall_clock;
}

TDateTime WallClockMemoryT::wall_clock_to_axis_last(TDateTime wallClock) const {
    const double w = wallClock.Val;
    std::size_t taken = 0;
    for (std::size_t k = pairs.size() - 1; k > 0; --k) {
        if (w > pairs[k].wall_clock) {
            taken = k;
            break;
        }
    }
    return w + pairs[taken].axis - pairs[taken].wall_clock;
}

TDateTime WallClockMemoryT::next_round_wall_clock_value(TDateTime& axisTime, double step) const {
    auto k = find_axis_time_range(axisTime);
    double t = axisTime.Val;
    for (;;) {
        const double a = t + k->wall_clock - k->axis;
        const double r = std::fmod(a, step);
        // Less than 0.1 % of a step past a multiple counts as round.
        const double delta = r > 0.001 * step ? step - r : 0.0;
        const double d = t + delta;
        const auto next = std::next(k);
        if (next == pairs.end() || next->axis > d) {
            axisTime = d;
            return a + delta;
        }
        // The round value would lie behind the next break point: go on from there.
        t = next->axis;
        k = next;
    }
}
