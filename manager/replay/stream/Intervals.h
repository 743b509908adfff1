// Tick counts at a fixed rate, (begin, end) intervals of them and ordered
// lists of disjoint intervals: the blanked ranges of a recording and the
// packet times of the history are kept this way.
#pragma once

#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>

// A signed 64-bit count of ticks of 1/Rate s.
template <std::int64_t Rate>
struct FixedRateCounterT {
    static constexpr std::int64_t TicksPerSecond = Rate;

    std::int64_t count = 0;

    constexpr FixedRateCounterT() = default;
    constexpr explicit FixedRateCounterT(std::int64_t ticks) : count(ticks) {}

    // floor(seconds * Rate), held inside the 64-bit range (a NaN gives 0) so
    // that no input makes the conversion undefined.
    static FixedRateCounterT FromSeconds(double seconds) {
        const double t = std::floor(seconds * static_cast<double>(Rate));
        if (!(t == t)) {
            return FixedRateCounterT(0);
        }
        // 2^63 as a double; everything at or above it does not fit.
        constexpr double limit = 9223372036854775808.0;
        if (t >= limit) {
            return FixedRateCounterT(std::numeric_limits<std::int64_t>::max());
        }
        if (t < -limit) {
            return FixedRateCounterT(std::numeric_limits<std::int64_t>::min());
        }
        return FixedRateCounterT(static_cast<std::int64_t>(t));
    }

    double Seconds() const { return static_cast<double>(count) / static_cast<double>(Rate); }

    auto operator<=>(const FixedRateCounterT&) const = default;
};

// A (begin, end) pair; ordered by begin, then by end.
template <class CounterT>
struct IntervalT {
    CounterT begin;
    CounterT end;

    // Overlapping or touching (sharing a bound).
    bool Meets(const IntervalT& o) const { return begin <= o.end && o.begin <= end; }
    bool Contains(const CounterT& t) const { return begin <= t && t <= end; }

    auto operator<=>(const IntervalT&) const = default;
};

// Disjoint intervals in ascending order. Add merges an interval into the
// last one when they meet, so feeding intervals ordered by begin keeps the
// list disjoint.
template <class CounterT>
class IntervalSetT {
public:
    using IntervalType = IntervalT<CounterT>;
    using const_iterator = typename std::deque<IntervalType>::const_iterator;

    void Add(const IntervalType& r) {
        if (!intervals_.empty() && intervals_.back().Meets(r)) {
            IntervalType& last = intervals_.back();
            if (r.begin < last.begin) {
                last.begin = r.begin;
            }
            if (last.end < r.end) {
                last.end = r.end;
            }
            return;
        }
        intervals_.push_back(r);
    }
    void Clear() { intervals_.clear(); }
    void Swap(IntervalSetT& o) { intervals_.swap(o.intervals_); }

    bool Empty() const { return intervals_.empty(); }
    std::size_t Size() const { return intervals_.size(); }
    const IntervalType& operator[](std::size_t i) const { return intervals_[i]; }
    const_iterator begin() const { return intervals_.begin(); }
    const_iterator end() const { return intervals_.end(); }

private:
    std::deque<IntervalType> intervals_;
};
