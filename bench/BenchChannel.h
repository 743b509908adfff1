// What the engine benches share: the standard analyzer chain's rates and its
// band analysis, a channel input stand-in that hands out frames of doubles
// and runs the chain below it, and the test signal.
#pragma once

#include "VAZModule.h"
#include "VAZSubOctave.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace benchchain {

constexpr double kRate = 51200.0;
constexpr double kFrameRate = 10.0;
constexpr unsigned int kFrame = 5120; // samples per channel and frame
constexpr double kBandsLow = 20.0;
constexpr double kBandsHigh = 20000.0;
constexpr int kThirdOctave = 3;
constexpr int kBandDetectorRMS = 100;
constexpr double kBandDetectorTime = 1.0;

// The chain's third-octave bands under parent, through the factory as an
// instrument builds them; null when refused.
inline VAZSubOctave* ConnectBands(VAZModule* parent) {
    VAZSubOctave* octave = nullptr;
    VAZAutoConnect(octave, parent, kBandsLow, kBandsHigh, kThirdOctave, 0, kBandDetectorRMS,
                   kBandDetectorTime);
    return octave != nullptr && octave->GetParent() != nullptr ? octave : nullptr;
}

} // namespace benchchain

class BenchChannel : public VAZModule {
public:
    explicit BenchChannel(double rate = benchchain::kRate,
                          double frameRate = benchchain::kFrameRate) {
        SetType(VAZModuleType::VAZInput);
        SetNativeInput(VAZ_DT_DOUBLE);
        SetNativeOutput(VAZ_DT_DOUBLE);
        SetRBUsage(RB_NONE);
        SetSampleRate(rate);
        SetFrameRate(frameRate);
        AddOutBuffer(VAZ_DT_DOUBLE);
    }
    ~BenchChannel() override { DisconnectAllChildModules(); }
    // One frame of n values (and whatever other types the children asked
    // for), then the chain.
    void Deliver(const double* v, unsigned int n) {
        Publish(v, n);
        TriggerConnectedModules();
    }
    // The two halves of Deliver, as an acquisition pass runs them: every
    // input publishes its frame, then the chains run under the pass's roots
    // (RunPass).
    void Publish(const double* v, unsigned int n) {
        DistributeSynchronize();
        std::memcpy(GetOutBuffer(VAZ_DT_DOUBLE), v, n * sizeof(double));
        SetOBNumValuesAvailable(n);
        CopyFromOutBuffer(VAZ_DT_DOUBLE);
        VAZModule::SignalProcessing();
    }
    static void RunPass(const std::vector<BenchChannel*>& channels) {
        VAZModule::RunPass(std::vector<VAZModule*>(channels.begin(), channels.end()));
    }
};

// n samples at the rate of a tone (100 Hz plus 37 Hz per channel number) and
// a weaker one near a seventeenth of the rate.
inline std::vector<double> BenchSignal(std::size_t n, int channel, double rate) {
    std::vector<double> v(n);
    const double f = 100.0 + 37.0 * channel;
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::sin(2.0 * M_PI * f * i / rate) + 0.1 * std::sin(0.37 * i + channel);
    return v;
}
