// Moving averages and peak holds over the last K (H) spectra of the parent,
// bin by bin. An average or hold number of 0 behaves as 1.
#pragma once

#include "VAZModule.h"

#include <complex>
#include <vector>

// Helpers shared by the moving and the interval statistics of spectra.
namespace VAZSpecShared {

// This pass's values of the parent's buffer of the given type, at most
// limit; null and n = 0 without a parent or that buffer.
const void* ParentValues(VAZModule& module, VAZDataTypeT type, unsigned int limit, int& n);

template <class T>
const T* ParentValues(VAZModule& module, VAZDataTypeT type, unsigned int limit, int& n) {
    return static_cast<const T*>(ParentValues(module, type, limit, n));
}

// Adds the type to a child's request unless it asks for nothing.
unsigned char AddIfAsked(unsigned char set, VAZDataTypeT type);

// Whether a value beats the one held: by magnitude for complex values, so
// the whole value (and its phase) is what gets held; ties keep the held one.
inline bool Beats(float value, float held) {
    return value > held;
}
inline bool Beats(const std::complex<float>& value, const std::complex<float>& held) {
    return std::norm(held) < std::norm(value);
}

} // namespace VAZSpecShared

// What every moving average keeps: the average number K, how many spectra
// are in so far (at most K) and the history slot the next one overwrites.
class VAZMovingAverage : public VAZModule {
public:
    int OBResizeAction() override;

    int SetAverageNumber(int k);
    int GetAverageNumber() const;
    int GetCount() const { return Count; }
    virtual int ResizeMem() = 0;
    virtual int DeleteMem() = 0;

protected:
    VAZMovingAverage(unsigned int type, VAZDataTypeT data);
    // Counts one more spectrum in (up to K) and returns the effective K.
    int CountIn();

    int Len = 0;
    int K = 0;
    int Count = 0;
    int Slot = 0;
};

// Moving mean of spectra of T. The running sum lives in the out buffer;
// the SI multiplier (parent's / count) turns it into the mean.
template <class T> class VAZMovingMean : public VAZMovingAverage {
public:
    int SignalProcessing() override;
    int SetSIMultiplier(double multiplier) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int ResizeMem() override;
    int DeleteMem() override;

protected:
    explicit VAZMovingMean(unsigned int type);

    std::vector<std::vector<T>> History;
};

extern template class VAZMovingMean<std::complex<float>>;
extern template class VAZMovingMean<float>;

// Moving mean of complex spectra.
class VAZAvgF : public VAZMovingMean<std::complex<float>> {
public:
    VAZAvgF();
    ~VAZAvgF() override;
};

// Moving mean of real spectra.
class VAZAvgMag : public VAZMovingMean<float> {
public:
    VAZAvgMag();
    ~VAZAvgMag() override;
};

// Energy mean sqrt(mean |X|^2) per bin, written as (value, 0); the SI
// multiplier is the parent's / sqrt(count).
class TVRTRMSF : public VAZMovingAverage {
public:
    TVRTRMSF();
    ~TVRTRMSF() override;
    int SignalProcessing() override;
    int SetSIMultiplier(double multiplier) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int ResizeMem() override;
    int DeleteMem() override;

protected:
    std::vector<float> Sum;
    std::vector<std::vector<float>> History;
};

// The value of T that beats the others per bin over the last H spectra.
template <class T> class VAZMovingHold : public VAZModule {
public:
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;

    int SetHoldNumber(int h);
    int GetHoldNumber() const;
    int ResizeMem();

protected:
    explicit VAZMovingHold(unsigned int type);

    // H rows of len bins, row j at offset j * len.
    std::vector<T> History;
    int Len = 0;
    int H = 0;
    int Total = 0;
    int Slot = 0;
};

extern template class VAZMovingHold<std::complex<float>>;
extern template class VAZMovingHold<float>;

// The complex value of largest magnitude per bin over the last H spectra.
class VAZPeakPosF : public VAZMovingHold<std::complex<float>> {
public:
    VAZPeakPosF();
    ~VAZPeakPosF() override;
};

// The largest value per bin over the last H real spectra.
class VAZPeakPosMag : public VAZMovingHold<float> {
public:
    VAZPeakPosMag();
    ~VAZPeakPosMag() override;
};

// Each reuses a child of the same type with the same average (hold) number
// (returns 0) or creates, connects and sets up one (returns 1); -100 and
// null for a null parent or a refused connection.
int VAZAutoConnect(VAZAvgF*& module, VAZModule* parent, int averageNumber);
int VAZAutoConnect(VAZAvgMag*& module, VAZModule* parent, int averageNumber);
int VAZAutoConnect(TVRTRMSF*& module, VAZModule* parent, int averageNumber);
int VAZAutoConnect(VAZPeakPosF*& module, VAZModule* parent, int holdNumber);
int VAZAutoConnect(VAZPeakPosMag*& module, VAZModule* parent, int holdNumber);
