// Interval statistics of spectra: means, energy mean and peak holds over
// every spectrum since the out buffers were last sized.
#pragma once

#include "VAZModule.h"

#include <complex>
#include <vector>

// Complex mean since the start of the interval, in 64-bit precision.
class VAZIvAvgF : public VAZModule {
public:
    VAZIvAvgF();
    ~VAZIvAvgF() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;

    int ResizeMem();
    int DeleteMem();
    int GetCount() const { return Count; }

protected:
    int Count = 0;
    std::vector<std::complex<double>> Accumulator;
};

// Mean of real spectra since the start of the interval.
class VAZIvAvgMag : public VAZModule {
public:
    VAZIvAvgMag();
    ~VAZIvAvgMag() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;

    int ResizeMem();
    int DeleteMem();
    int GetCount() const { return Count; }

protected:
    int Count = 0;
    std::vector<double> Accumulator;
};

// Energy mean sqrt(mean |X|^2) since the start of the interval, as (value, 0).
class VAZIvTRMSF : public VAZModule {
public:
    VAZIvTRMSF();
    ~VAZIvTRMSF() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;

    int ResizeMem();
    int DeleteMem();
    int GetCount() const { return Count; }

protected:
    int Count = 0;
    std::vector<double> Accumulator;
    std::vector<double> Scratch;
};

// The complex value of largest magnitude per bin; held in the out buffer.
class VAZIvPeakPosF : public VAZModule {
public:
    VAZIvPeakPosF();
    ~VAZIvPeakPosF() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
};

// The largest value per bin; held in the out buffer, which starts at 0.
class VAZIvPeakPosMag : public VAZModule {
public:
    VAZIvPeakPosMag();
    ~VAZIvPeakPosMag() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;
};

// Each hands back the parent's child of the same type (returns 0) or creates
// and connects one (returns 1); -100 and null for a null parent or a refused
// connection.
int VAZAutoConnect(VAZIvAvgF*& module, VAZModule* parent);
int VAZAutoConnect(VAZIvAvgMag*& module, VAZModule* parent);
int VAZAutoConnect(VAZIvTRMSF*& module, VAZModule* parent);
int VAZAutoConnect(VAZIvPeakPosF*& module, VAZModule* parent);
int VAZAutoConnect(VAZIvPeakPosMag*& module, VAZModule* parent);
