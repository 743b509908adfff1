// Band maximum: the bin of largest magnitude between two frequencies of the
// parent's spectrum, delivered as one value per frame.
#pragma once

#include "VAZModule.h"

// Delivers the largest magnitude in the band (before the SI multiplier).
class VAZMagMax : public VAZModule {
public:
    VAZMagMax();
    ~VAZMagMax() override;
    int SignalProcessing() override;
    int SetSampleRate(double rate) override;
    int SetFreqAccuracy(double accuracy) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    int SetfRange(double f1, double f2);
    int GetfRange(double& f1, double& f2) const;
    // Band ends as bin indexes; the bin at half the sample rate is left out.
    int CalculateRange();
    // Searches the parent's current spectrum.
    int CalculateValues();

    double GetValue() const { return Value; }
    double GetFrequency() const { return Frequency; }
    int GetFirstBin() const { return FirstBin; }
    int GetLastBin() const { return LastBin; }

protected:
    double Value = 0.0;
    double Frequency = 0.0;
    double F1 = 0.0;
    double F2 = 0.0;
    int FirstBin = 0;
    int LastBin = -1;
};

// Delivers the frequency of that bin; a frequency carries no amplitude
// scaling, so its SI multiplier is always 1.
class VAZMagMaxf : public VAZMagMax {
public:
    VAZMagMaxf();
    ~VAZMagMaxf() override;
    int SignalProcessing() override;
    int SetSIMultiplier(double multiplier) override;
};

// Reuse a child of type 600 (601) whose band ends each differ by less than
// 0.01 from f1 and f2 (returns 0), or create, connect and set up one
// (returns 1); -100 and null for a null parent or a refused connection.
int VAZAutoConnect(VAZMagMax*& module, VAZModule* parent, double f1, double f2);
int VAZAutoConnect(VAZMagMaxf*& module, VAZModule* parent, double f1, double f2);
