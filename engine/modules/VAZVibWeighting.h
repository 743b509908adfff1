// Frequency weightings for human vibration (Wb ... Wm) applied to an
// acceleration stream: the acceleration-velocity transition, the upward step
// and the gain factor as a cascade of at most two biquads. The band-limiting
// high-pass and low-pass are not part of it; instruments put Butterworth
// filters in front. The parameter table is shared with the spectral
// weighting, which evaluates all stages.
#pragma once

#include "Dsp.h"
#include "VAZModule.h"

// Parameters of one weighting (frequencies in Hz). A frequency of 1000000 or
// more counts as absent; absent ones are stored as 2000000.
struct VibWeightingParamsT {
    unsigned char type;
    const char* name;
    double f1, q1; // band-limiting high-pass
    double f2, q2; // band-limiting low-pass
    double f3;     // transition: numerator corner
    double f4, q4; // transition: pole pair
    double f5, q5; // upward step: zero pair
    double f6, q6; // upward step: pole pair
    double k;      // gain factor
    double minSampleRate;
};

// The table entry of a weighting type, or null for a code that names none
// (0, 1, 8, 11 and 13 and above).
const VibWeightingParamsT* FindVibWeighting(unsigned char type);

// A table frequency that takes part in the weighting.
inline bool VibFrequencyPresent(double f) {
    return f < 1000000.0;
}

class TVRIIR8041 : public VAZModule {
public:
    static constexpr unsigned char kNoType = 255;
    static constexpr unsigned int kMaxSections = 2;

    TVRIIR8041();
    ~TVRIIR8041() override;

    int SignalProcessing() override;
    // -105 for a stored type that is no weighting (the rate is not stored);
    // -100 when the type cannot be designed at this rate (the rate is stored,
    // the cascade released and one error logged); otherwise stores the rate
    // and designs the cascade anew when the rate changed.
    int SetSampleRate(double rate) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    // The cascade times the gain, times the parent chain's response; without
    // a design only the parent chain's.
    double GetAmplitudeResponse(double f) override;

    // Designs the cascade at the parent's rate. -100 for a code that names
    // no weighting (nothing changes) and for a rate below the type's minimum
    // (the type is stored, the cascade released).
    int SetFilterType(unsigned char type);
    unsigned char GetFilterType() const { return filterType; }

    // The designed cascade: six values per section (b0 b1 b2 a0 a1 a2, a0 =
    // 1) in the order transition, step; the gain applied after filtering.
    bool HasDesign() const { return filterState.IsInitialized(); }
    unsigned int GetSectionCount() const { return sectionCount; }
    const double* GetTaps() const { return taps; }
    double GetGain() const { return gain; }

protected:
    DspIIRState filterState;
    unsigned char filterType = kNoType;
    double gain = 1.0;

private:
    double taps[6 * kMaxSections] = {};
    unsigned int sectionCount = 0;
    // The rate the current cascade was designed for.
    double designRate = 0.0;
    // The type and rate of the last logged refusal, so that repeating the
    // same refusal logs nothing more.
    unsigned char loggedType = kNoType;
    double loggedRate = 0.0;

    int Design(const VibWeightingParamsT& p, double fs);
    // Releases the cascade and logs the refusal once.
    int RefuseRate(const VibWeightingParamsT& p, double fs);
};

// Hands back the parent's type-330 child of the same weighting (0) or
// creates, connects and sets up a new one (1); -100 for a null parent.
int VAZAutoConnect(TVRIIR8041*& module, VAZModule* parent, unsigned char type);
