// Fixed-rate time counts and intervals of them (minimal first form; the
// blanked-range code completes it).
#pragma once

#include <cstdint>
#include <deque>

template <std::int64_t Rate>
struct FixedRateCounterT {
    std::int64_t count = 0;
    auto operator<=>(const FixedRateCounterT&) const = default;
};

template <class CounterT>
struct IntervalT {
    CounterT begin;
    CounterT end;
    auto operator<=>(const IntervalT&) const = default;
};

template <class CounterT>
class IntervalSetT {
public:
    bool Empty() const { return intervals_.empty(); }
    void Clear() { intervals_.clear(); }

private:
    std::deque<IntervalT<CounterT>> intervals_;
};
