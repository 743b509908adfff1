// Moving averages and peak holds over the last K (H) spectra of the parent,
// bin by bin. An average or hold number of 0 behaves as 1.
#pragma once

#include "VAZModule.h"

#include <complex>
#include <vector>

// Moving mean of complex spectra. The running sum lives in the out buffer;
// the SI multiplier (parent's / count) turns it into the mean.
class VAZAvgF : public VAZModule {
public:
    VAZAvgF();
    ~VAZAvgF() override;
    int SignalProcessing() override;
    int SetSIMultiplier(double multiplier) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;

    int SetAverageNumber(int k);
    int GetAverageNumber() const;
    int GetCount() const { return Count; }
    int ResizeMem();
    int DeleteMem();

protected:
    std::vector<std::vector<std::complex<float>>> History;
    int Len = 0;
    int K = 0;
    int Count = 0;
    int Slot = 0;
};

// Moving mean of real spectra.
class VAZAvgMag : public VAZModule {
public:
    VAZAvgMag();
    ~VAZAvgMag() override;
    int SignalProcessing() override;
    int SetSIMultiplier(double multiplier) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;

    int SetAverageNumber(int k);
    int GetAverageNumber() const;
    int GetCount() const { return Count; }
    int ResizeMem();
    int DeleteMem();

protected:
    std::vector<std::vector<float>> History;
    int Len = 0;
    int K = 0;
    int Count = 0;
    int Slot = 0;
};

// Energy mean sqrt(mean |X|^2) per bin, written as (value, 0); the SI
// multiplier is the parent's / sqrt(count).
class TVRTRMSF : public VAZModule {
public:
    TVRTRMSF();
    ~TVRTRMSF() override;
    int SignalProcessing() override;
    int SetSIMultiplier(double multiplier) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;

    int SetAverageNumber(int k);
    int GetAverageNumber() const;
    int GetCount() const { return Count; }
    int ResizeMem();
    int DeleteMem();

protected:
    std::vector<float> Sum;
    std::vector<std::vector<float>> History;
    int Len = 0;
    int K = 0;
    int Count = 0;
    int Slot = 0;
    std::vector<float> Scratch;
};

// The complex value of largest magnitude per bin over the last H spectra.
class VAZPeakPosF : public VAZModule {
public:
    VAZPeakPosF();
    ~VAZPeakPosF() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;

    int SetHoldNumber(int h);
    int GetHoldNumber() const;
    int ResizeMem();

protected:
    // H rows of len bins, row j at offset j * len.
    std::vector<std::complex<float>> History;
    int Len = 0;
    int H = 0;
    int Total = 0;
    int Slot = 0;
};

// The largest value per bin over the last H real spectra.
class VAZPeakPosMag : public VAZModule {
public:
    VAZPeakPosMag();
    ~VAZPeakPosMag() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;

    int SetHoldNumber(int h);
    int GetHoldNumber() const;
    int ResizeMem();

protected:
    std::vector<float> History;
    int Len = 0;
    int H = 0;
    int Total = 0;
    int Slot = 0;
};

// Each reuses a child of the same type with the same average (hold) number
// (returns 0) or creates, connects and sets up one (returns 1); -100 and
// null for a null parent or a refused connection.
int VAZAutoConnect(VAZAvgF*& module, VAZModule* parent, int averageNumber);
int VAZAutoConnect(VAZAvgMag*& module, VAZModule* parent, int averageNumber);
int VAZAutoConnect(TVRTRMSF*& module, VAZModule* parent, int averageNumber);
int VAZAutoConnect(VAZPeakPosF*& module, VAZModule* parent, int holdNumber);
int VAZAutoConnect(VAZPeakPosMag*& module, VAZModule* parent, int holdNumber);
