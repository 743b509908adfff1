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

#include "VAZDetectors.h"
#include "VAZModule.h"

#include <vector>

// Base of the interval detectors but VDV: the frame's values go to Update,
// its result is the single value; RB unused.
template <class T> class VAZIvDetector : public VAZLevelDetector {
public:
    int SignalProcessing() override;

protected:
    VAZIvDetector(unsigned int type, VAZDataTypeT input);
    // Takes in the frame's n values; when out is not null, writes the
    // statistic after each sample there. Returns the statistic.
    virtual double Update(const T* x, unsigned int n, T* out) = 0;
};

extern template class VAZIvDetector<double>;
extern template class VAZIvDetector<float>;

class VAZIvTRMS : public VAZIvDetector<double> {
public:
    VAZIvTRMS();
    ~VAZIvTRMS() override;

protected:
    double Update(const double* x, unsigned int n, double* out) override;

    // Sum of squares and number of samples.
    double S = 0.0;
    double N = 0.0;
};

class VAZIvMean : public VAZIvDetector<float> {
public:
    VAZIvMean();
    ~VAZIvMean() override;

protected:
    double Update(const float* x, unsigned int n, float* out) override;

    double S = 0.0;
    double N = 0.0;
};

// Vibration dose value: (sum of x^4)^(1/4) in the parent's sample units; the
// SI multiplier carries the factor (1/fs)^(1/4).
class VAZIvVDV : public VAZLevelDetector {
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

class VAZIvPeakPos : public VAZIvDetector<float> {
public:
    VAZIvPeakPos();
    ~VAZIvPeakPos() override;

protected:
    double Update(const float* x, unsigned int n, float* out) override;

    // Running maximum; starts at the lowest finite float.
    float M;
};

class VAZIvPeakNeg : public VAZIvDetector<float> {
public:
    VAZIvPeakNeg();
    ~VAZIvPeakNeg() override;

protected:
    double Update(const float* x, unsigned int n, float* out) override;

    // Running minimum; starts at the largest finite float.
    float m;
};

// The interval peak: the highest magnitude of the samples.
class VAZIvPeakAbs : public VAZIvDetector<float> {
public:
    VAZIvPeakAbs();
    ~VAZIvPeakAbs() override;

protected:
    double Update(const float* x, unsigned int n, float* out) override;

    float M = 0.0f;

private:
    // Magnitudes of one frame; kept so that later frames allocate nothing.
    std::vector<float> Magnitudes;
};

class VAZIvPeakToPeak : public VAZIvDetector<float> {
public:
    VAZIvPeakToPeak();
    ~VAZIvPeakToPeak() override;

protected:
    double Update(const float* x, unsigned int n, float* out) override;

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
