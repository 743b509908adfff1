// Bin-by-bin conversions of complex spectra: magnitude, phase, power
// spectral density, squared magnitude, and the cross product of two spectra.
#pragma once

#include "VAZModule.h"

// Magnitude |X| of every bin; keeps the parent's scaling.
class VAZMag : public VAZModule {
public:
    VAZMag();
    ~VAZMag() override;
    int SignalProcessing() override;
    // The parent's domain (an angle-domain spectrum stays one); 2 alone.
    int GetModuleDomain() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
};

// Phase angle of every bin in radians, -pi to pi.
class VAZPhase : public VAZModule {
public:
    VAZPhase();
    ~VAZPhase() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
};

// Power spectral density: re^2 + im^2 per bin, scaled by x^2 / (df * ENBW)
// with x the parent's multiplier, df the line spacing and ENBW the
// equivalent noise bandwidth of the window of the nearest FFT above.
class TVRPSD : public VAZModule {
public:
    TVRPSD();
    ~TVRPSD() override;
    int SignalProcessing() override;
    int SetFreqAccuracy(double accuracy) override;
    int SetSIMultiplier(double multiplier) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    // ENBW of the window of the nearest FFT module above, looking past the
    // spectral weighting modules; 1 when there is none.
    double FindENBW() const;
};

// Squared magnitude re^2 + im^2 per bin (mean squares per line).
class VAZNorm2F : public VAZModule {
public:
    VAZNorm2F();
    ~VAZNorm2F() override;
    int SignalProcessing() override;
    int SetSIMultiplier(double multiplier) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
};

// Cross product of two spectra: conj(first parent) * second parent, bin by
// bin. The first parent is the module it is connected under, the second the
// one given by SetSecondParent. Works once per pass, when both have run.
class VAZMulF : public VAZModule {
public:
    VAZMulF();
    ~VAZMulF() override;
    int SignalProcessing() override;
    int SetSampleRate(double rate) override;
    int SetFreqAccuracy(double accuracy) override;
    int SetSIMultiplier(double multiplier) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    int SetSecondParent(VAZModule* second);
    // Two parents with exactly equal sample rates and line spacings.
    bool AreParentsConsistent() const;
    VAZModule* GetSecondParent() const;

protected:
    bool ParentsInconsistent = true;
};

// Each hands back the parent's child of the class's type (returns 0) or
// creates and connects one (returns 1); -100 and null for a null parent or a
// refused connection.
int VAZAutoConnect(VAZMag*& module, VAZModule* parent);
int VAZAutoConnect(VAZPhase*& module, VAZModule* parent);
int VAZAutoConnect(TVRPSD*& module, VAZModule* parent);
int VAZAutoConnect(VAZNorm2F*& module, VAZModule* parent);
// Reuses the first's child of type 516 whose second parent is second.
int VAZAutoConnect(VAZMulF*& module, VAZModule* first, VAZModule* second);
