// Interval detectors: a statistic over every sample that has reached the
// module since it was created (RMS, mean, vibration dose value, highest,
// lowest and highest-magnitude value, span). An interval ends with the
// module; a new interval needs a new module, so the factories never share.
//
// Frame-wise mode (the statistic up to each sample) while a child asks for
// any of data types 0 to 5, else one value per frame in element 0 of the
// per-frame double buffer; the mode is chosen anew in every frame and a
// change continues the same statistic.
#pragma once

#include "VAZModule.h"

#include <vector>

class VAZIvTRMS : public VAZModule {
public:
    VAZIvTRMS();
    ~VAZIvTRMS() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

protected:
    // Sum of squares and number of samples.
    double S = 0.0;
    double N = 0.0;
};

class VAZIvMean : public VAZModule {
public:
    VAZIvMean();
    ~VAZIvMean() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

protected:
    double S = 0.0;
    double N = 0.0;
};

// Vibration dose value: (sum of x^4)^(1/4) in the parent's sample units; the
// SI multiplier carries the factor (1/fs)^(1/4).
class VAZIvVDV : public VAZModule {
public:
    VAZIvVDV();
    ~VAZIvVDV() override;
    int SignalProcessing() override;
    int SetSIMultiplier(double multiplier) override;
    // Its double buffer is its working space, so every request gets it.
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

protected:
    // Sum of fourth powers.
    double S = 0.0;

private:
    // The children that asked for one value per sample. The working-space
    // bit hides them in the kept types, so the mode is decided from these.
    std::vector<VAZModule*> StreamChildren;
    bool FrameWiseRequested() const;
};

class VAZIvPeakPos : public VAZModule {
public:
    VAZIvPeakPos();
    ~VAZIvPeakPos() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

protected:
    // Running maximum; starts at the lowest finite float.
    float M;
};

class VAZIvPeakNeg : public VAZModule {
public:
    VAZIvPeakNeg();
    ~VAZIvPeakNeg() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

protected:
    // Running minimum; starts at the largest finite float.
    float m;
};

// The interval peak: the highest magnitude of the samples.
class VAZIvPeakAbs : public VAZModule {
public:
    VAZIvPeakAbs();
    ~VAZIvPeakAbs() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

protected:
    float M = 0.0f;

private:
    // Magnitudes of one frame; kept so that later frames allocate nothing.
    std::vector<float> Magnitudes;
};

class VAZIvPeakToPeak : public VAZModule {
public:
    VAZIvPeakToPeak();
    ~VAZIvPeakToPeak() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

protected:
    float m;
    float M;

private:
    std::vector<float> Maxima, Minima;
};

// Factories: always a new module under the parent (1); -100 for a null
// parent.
int VAZAutoConnect(VAZIvTRMS*& module, VAZModule* parent);
int VAZAutoConnect(VAZIvMean*& module, VAZModule* parent);
int VAZAutoConnect(VAZIvVDV*& module, VAZModule* parent);
int VAZAutoConnect(VAZIvPeakPos*& module, VAZModule* parent);
int VAZAutoConnect(VAZIvPeakNeg*& module, VAZModule* parent);
int VAZAutoConnect(VAZIvPeakAbs*& module, VAZModule* parent);
int VAZAutoConnect(VAZIvPeakToPeak*& module, VAZModule* parent);
