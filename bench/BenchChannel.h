// What the engine benches share: a channel input stand-in that hands out
// frames of doubles and runs the chain below it, and the test signal.
#pragma once

#include "VAZModule.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

class BenchChannel : public VAZModule {
public:
    BenchChannel(double rate, double frameRate) {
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
        DistributeSynchronize();
        std::memcpy(GetOutBuffer(VAZ_DT_DOUBLE), v, n * sizeof(double));
        SetOBNumValuesAvailable(n);
        CopyFromOutBuffer(VAZ_DT_DOUBLE);
        VAZModule::SignalProcessing();
        TriggerConnectedModules();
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
