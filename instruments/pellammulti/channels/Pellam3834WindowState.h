// What the wind-turbine window shares with its three VDI 3834 channels: the
// per-band numbers of the current mode, the raw-data rates the channels
// write back, the stored time data of the selected measurement, the chart
// rules and the peak settings. The window owns one and hands it to each
// channel; the channels of other windows have none.
#pragma once

#include "Axishelper.h"

#include <vector>

class TForm_PellamMulti;

// Index 0, 1, 2 of the bands 14, 15, 16; -1 for another key.
inline int WindBandIndex(int bandKey) {
    return bandKey >= 14 && bandKey <= 16 ? bandKey - 14 : -1;
}

struct Pellam3834BandStateT {
    // Lower and upper band frequency f1, f2 of the current mode, Hz.
    double lowerFrequency = 0;
    double upperFrequency = 0;
    // Spectrum length T in seconds: trunc(2 / f1), 1 when that is 0.
    int spectrumSeconds = 1;
    // Whole seconds of spectra counted since the start; compared with T + 1.
    int spectrumTimeCounter = 0;
    // Minimum measuring duration in seconds; -1 when the band is not measured.
    int minimumDuration = -1;
    // Written by the channels when they build their raw-data rings.
    double rawSampleRate = 0;
    double msPerSample = 0;
    int rawRingSize = 0;
};

struct Pellam3834WindowStateT {
    Pellam3834BandStateT bands[3];
    // The largest of the three minimum durations, seconds.
    int largestMinimumDuration = 0;
    // The band of the running measurement shown in a combined mode (14..16).
    int shownBandKey = 14;
    // Stored time data of the selected measurement: time stamps in seconds
    // since its start (the channels' history value arrays hold the values).
    std::vector<float> storedTimes;
    // The constraint range and the data range of the stored time data, s.
    float timeLimits[4] = {0, 0, 0, 0};
    // Chart rules of the channels' charts (owned by the window).
    AxisConstraintsT* freqConstraints = nullptr;
    AxisConstraintsT* spectrumValueConstraints = nullptr;
    AxisConstraintsT* timeConstraints = nullptr;
    AxisConstraintsT* timeValueConstraints = nullptr;
    // "PeakCutProz" and "PeakLowLimit" in percent.
    int peakCutPercent = 50;
    int peakLowLimitPercent = 10;
    // The window's answers the channels ask for; each may be empty.
    void* context = nullptr;
    // Auto-scale of a channel's spectrum value axis (axis index 0..2).
    void (*autoScaleSpectrumValues)(void* context, int axis) = nullptr;
    // Reload of the stored signal for a visible range (days) of a band:
    // 0 when the data already cover it or were reloaded, 1 without signal.
    int (*reloadStoredSignal)(void* context, double fromDays, double toDays, int bandKey) =
        nullptr;
};
