// A synthetic run-up and coast-down on the rig: a tacho with one pulse per
// revolution whose rate rises linearly and then falls, and vibrations made
// of orders with known amplitudes and phases. The numpy script
// data/runup_oracle.py computes from the same numbers the bins a channel
// should collect (data/runup_oracle.csv); keep both in step.
#pragma once

#include "FennicSpeedRigSupport.h"

#include <array>
#include <cmath>

namespace fennicspeed_rig {

namespace runup {

// The rig's default rates; one acquisition cycle is 1000 samples.
inline constexpr double SampleRate = 10000.0;
inline constexpr double FrameRate = 10.0;
// Rotation rate: StartHz rising by Slope (Hz/s) for RiseSeconds, then
// falling by Slope for FallSeconds.
inline constexpr double StartHz = 5.0;
inline constexpr double Slope = 4.0;
inline constexpr double RiseSeconds = 5.0;
inline constexpr double FallSeconds = 5.0;
inline constexpr int Cycles = 100;
// Band of the prefiltered cases (mode 2), filter order 4.
inline constexpr double PrefilterLow = 3.0;
inline constexpr double PrefilterHigh = 500.0;

// One order of the vibration: amplitude base + perSpeed * f (f the
// rotation rate in Hz), in m/s^2, and its phase in degrees.
struct OrderComponentT {
    double order;
    double base;
    double perSpeed;
    double phaseDeg;
};
// The whole orders go to the tacho's input. The 3:2 order has its own input:
// over one tacho interval it is not orthogonal to the whole orders, so on
// one signal each would disturb the other's vector.
inline constexpr std::array<OrderComponentT, 2> WholeOrders = {{
    {1.0, 2.0, 0.0, 30.0},
    {2.0, 0.0, 0.1, -45.0},
}};
inline constexpr OrderComponentT HalfOrder = {1.5, 1.0, 0.0, 100.0};

inline constexpr double TopHz = StartHz + Slope * RiseSeconds;

// Revolutions since the start at time t (s).
inline double Turns(double t) {
    if (t <= RiseSeconds)
        return StartHz * t + 0.5 * Slope * t * t;
    const double u = t - RiseSeconds;
    return (StartHz * RiseSeconds + 0.5 * Slope * RiseSeconds * RiseSeconds) + TopHz * u -
           0.5 * Slope * u * u;
}

// Rotation rate (Hz) at time t.
inline double RotationHz(double t) {
    if (t <= RiseSeconds)
        return StartHz + Slope * t;
    return TopHz - Slope * (t - RiseSeconds);
}

// One order's part of the vibration in m/s^2 at time t.
inline double OrderPart(const OrderComponentT& c, double t) {
    constexpr double TwoPi = 6.283185307179586;
    constexpr double Degree = 0.017453292519943295;
    const double amplitude = c.base + c.perSpeed * RotationHz(t);
    return amplitude * std::cos(c.order * (TwoPi * Turns(t)) + c.phaseDeg * Degree);
}

// The vibration of the tacho's input (m/s^2).
inline double WholeOrderVibration(double t) {
    double sum = 0.0;
    for (const OrderComponentT& c : WholeOrders)
        sum += OrderPart(c, t);
    return sum;
}

} // namespace runup

// Rig options of the run-up: the rates above.
inline RigOptions RunUpOptions() {
    RigOptions options;
    options.sampleRate = runup::SampleRate;
    options.frameRate = runup::FrameRate;
    options.filterOrder = 4;
    return options;
}

// The run-up on the rig: tacho and whole orders on `input`, the 3:2 order
// on `halfOrderInput`.
inline void ApplyRunUp(FennicSpeedRig& rig, int input = 0, int halfOrderInput = 1) {
    rig.SetShaft(input, runup::Turns);
    rig.SetSignal(input, [](std::int64_t i, double rate) {
        return runup::WholeOrderVibration(static_cast<double>(i) / rate);
    });
    rig.SetSignal(halfOrderInput, [](std::int64_t i, double rate) {
        return runup::OrderPart(runup::HalfOrder, static_cast<double>(i) / rate);
    });
}

} // namespace fennicspeed_rig
