// The A, B and C frequency weightings of sound level measurement on the
// double sample stream: a cascade of biquads from the analogue weighting by
// the bilinear transform with prewarping, scaled to unity gain at 1000 Hz.
#pragma once

#include "VAZIIR.h"

class TVRIIRWeight : public TVRIIR {
public:
    static constexpr unsigned char kNoType = 255;
    static constexpr unsigned char kA = 13;
    static constexpr unsigned char kB = 14;
    static constexpr unsigned char kC = 15;
    // Below this parent rate the 12.2 kHz corner cannot be placed.
    static constexpr double kMinSampleRate = 40000.0;

    TVRIIRWeight();
    ~TVRIIRWeight() override;

    // Publishes no values while there is no cascade for the current rate.
    int SignalProcessing() override;
    // -105 for a type other than 13 to 15 (nothing logged, the previous
    // cascade stays); -100 for a parent rate below 40000 Hz (the cascade is
    // released and the refusal logged once); else 0.
    int CheckFrequencies() override;
    // Checks as above, then designs the cascade for the stored type at the
    // parent's rate; a refused design keeps the order of the current one.
    int CalcTaps() override;

    // Stores the type, then checks and redesigns.
    int SetFilterType(unsigned char type);
    unsigned char GetFilterType() const { return filterType; }
    bool HasDesign() const { return filterState.IsInitialized(); }

protected:
    unsigned char filterType = kNoType;

private:
    unsigned char designedOrder = 0;
    unsigned char loggedType = kNoType;
    double loggedRate = 0.0;
};

// Hands back the parent's type-331 child of the same weighting (0) or
// creates, connects and sets up a new one (1); -100 for a null parent.
int VAZAutoConnect(TVRIIRWeight*& module, VAZModule* parent, unsigned char type);
