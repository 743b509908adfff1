// Exponential detectors: levels that follow a signal with a time constant
// instead of a fixed window. TVRTRMSExp is the exponentially averaged RMS;
// VAZPeakExp and VAZPeakRect jump to every new magnitude peak and decay
// exponentially between peaks (VAZPeakRect delivers the envelope signal).
//
// Frame-wise mode (one value per sample in the double buffer) while a child
// asks for any of data types 0 to 5, else one value per frame in element 0
// of the per-frame double buffer; the mode is chosen anew in every frame.
#pragma once

#include "VAZDetectors.h"
#include "VAZModule.h"

// Base of the exponential detectors: the level y and its decay time.
class VAZExpDetector : public VAZLevelDetector {
public:
    // The base's rate check, then the coefficients recomputed (even for an
    // unchanged rate).
    int SetSampleRate(double rate) override;

    // 0 < t <= 10000 s, else -100 and nothing changes.
    int SetDecayTime(double seconds);
    double GetDecayTime() const;
    virtual int ReconfigureFilter() = 0;

protected:
    VAZExpDetector(unsigned int type, VAZDataTypeT output);
    // Sets a time (decay or inrush) and recomputes the coefficients.
    int SetTime(double& time, double seconds);

    double y = 0.0;
    double DecayTime = 1.0;
};

// Exponentially averaged RMS: y <- y + alpha (x^2 - y), the value sqrt(y).
class TVRTRMSExp : public VAZExpDetector {
public:
    TVRTRMSExp();
    ~TVRTRMSExp() override;
    int SignalProcessing() override;
    int ReconfigureFilter() override;

protected:
    // Averaging weight per sample: 1 - exp(-1 / (fs tau)).
    double Alpha = 0.0;
};

// Decaying peak value: y <- c y, then y <- |x| when that is larger.
class VAZDecayingPeak : public VAZExpDetector {
public:
    int SignalProcessing() override;

protected:
    using VAZExpDetector::VAZExpDetector;

    // Decay factor per sample: exp(-1 / (fs tau)).
    double DecayFactor = 0.0;
};

// The decaying peak value, one value per frame unless frame-wise.
class VAZPeakExp : public VAZDecayingPeak {
public:
    VAZPeakExp();
    ~VAZPeakExp() override;
    int ReconfigureFilter() override;
};

// Envelope follower: the decaying peak with an inrush time that is stored,
// checked and turned into a weight, while the rise stays immediate.
class VAZPeakRect : public VAZDecayingPeak {
public:
    VAZPeakRect();
    ~VAZPeakRect() override;
    int ReconfigureFilter() override;

    // The same range as the decay time; starts at 0, which it refuses.
    int SetInrushTime(double seconds);
    double GetInrushTime() const;

protected:
    double InrushTime = 0.0;
    // 1 - exp(-1 / (fs tau_i)), 1 for an inrush time of 0.
    double InrushWeight = 1.0;
};

// Factories: hand back the parent's first child of the class with exactly
// the requested time(s) (0), or create, connect and set up a new one (1).
// -100 for a null parent.
int VAZAutoConnect(TVRTRMSExp*& module, VAZModule* parent, double decayTime);
int VAZAutoConnect(VAZPeakExp*& module, VAZModule* parent, double decayTime);
int VAZAutoConnect(VAZPeakRect*& module, VAZModule* parent, double inrushTime, double decayTime);
