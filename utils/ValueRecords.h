// Statistics value records. The configuration reader fills them from text;
// the statistics code that collects and writes them builds on these.
#pragma once

#include <complex>
#include <cstdint>

// A mean and the number of values behind it.
template <class T> struct MeanValueT {
    T Mean{};
    std::uint32_t Count = 0;
};

// Minimum and maximum, followed by the mean of the same values.
template <class T> struct MinMaxMeanValueT {
    T Min{};
    T Max{};
    MeanValueT<T> Mean{};
};

// Two extreme values and the number of values behind them.
template <class T> struct MaxValueT {
    T First{};
    T Second{};
    std::uint32_t Count = 0;
};

// A mean with three spread values (always real, also for complex means).
template <class T> struct MeanSigmaValueT {
    T Mean{};
    double Spread1 = 0.0;
    double Spread2 = 0.0;
    double Spread3 = 0.0;
    std::uint32_t Count = 0;
};
