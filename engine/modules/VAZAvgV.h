// Frame averaging of fast complex values (such as order vectors): after a
// start-up cycle one mean per group of frames, delivered as the complex
// mean, its magnitude or its phase.
#pragma once

#include "VAZModule.h"

#include <complex>
#include <cstdint>

class VAZAvgV : public VAZModule {
public:
    // The kind of result, fixed at construction. Any other value forms the
    // mean and writes nothing.
    enum ValueOutputT : int {
        Complex = 0,   // the mean, in element 0 of the per-frame complex buffer
        Magnitude = 1, // its modulus, in element 0 of the per-frame double buffer
        Phase = 2,     // atan2(im, re) in radians (0 for 0 + 0i), likewise
    };

    explicit VAZAvgV(ValueOutputT output);
    ~VAZAvgV() override;
    int SignalProcessing() override;
    // A phase has no unit: the phase output takes 1.0 whatever the parent's.
    int SetSIMultiplier(double multiplier) override;
    // Both result buffers exist whatever a child asks for.
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    // The group length in frames; 0 is stored as 1. Returns 0.
    int SetFastFrameMaxCount(unsigned int count);
    unsigned int GetFastFrameMaxCount() const;
    ValueOutputT GetValueOutput() const;

protected:
    // Values received since the last emission.
    std::complex<double> Sum{0.0, 0.0};
    std::uint32_t NumValues = 0;
    std::uint32_t FrameCounter = 0;
    std::uint32_t FastFrameMaxCount = 1;
    bool StartUp = true;
    ValueOutputT ValueOutput;
};

// Hands back the parent's first averaging module with the same group length
// and value output (0), or creates, connects and sets up one (1). -100 for a
// null parent or a negative count.
int VAZAutoConnect(VAZAvgV*& module, VAZModule* parent, int fastFrameMaxCount,
                   VAZAvgV::ValueOutputT output);
