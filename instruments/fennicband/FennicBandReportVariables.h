// The band analyzer's report variables by index: six groups of four
// per-channel variables (channel 1 first), then the window's own.
#pragma once

namespace fennicband::report {

constexpr int kSensor = 0;
constexpr int kSource = 4;
constexpr int kMeasurand = 8;
constexpr int kUnit = 12;
constexpr int kMean = 16;
constexpr int kPeak = 20;
constexpr int kChannelVariables = 24;
constexpr int kDate = 24;
constexpr int kTime = 25;
constexpr int kProgramVersion = 26;
constexpr int kChartPicture = 27;
constexpr int kBandList = 28;
constexpr int kAmplitudeList = 29;
constexpr int kMeasuringDate = 30;
constexpr int kMeasuringTime = 31;

} // namespace fennicband::report
