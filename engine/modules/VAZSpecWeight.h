// Spectral weightings: every frame of a spectrum is multiplied, line by line,
// by weights that depend only on each line's frequency (k times the line
// spacing). The base caches the weights per spectrum length and line spacing;
// subclasses compute them: cancellation of known high-passes with
// integration or differentiation, the human-vibration weightings, and plain
// integration and differentiation.
#pragma once

#include "VAZHPCancel.h"
#include "VAZModule.h"

#include <complex>
#include <memory>
#include <vector>

template <int DataType> struct VAZWeightElement;
template <> struct VAZWeightElement<VAZ_DT_FLOAT> { using type = float; };
template <> struct VAZWeightElement<VAZ_DT_COMPLEX_FLOAT> { using type = std::complex<float>; };

// DataType 2 weights real spectra (float weights), 4 complex ones (complex
// float weights).
template <int DataType> class VAZWeightFBase : public VAZModule {
public:
    using ElementT = typename VAZWeightElement<DataType>::type;

    VAZWeightFBase();
    ~VAZWeightFBase() override;

    int SignalProcessing() override;
    // The base's result; an accepted value invalidates the weights.
    int SetFreqAccuracy(double accuracy) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    // Fills the n weights for the line spacing df; 0 or a negative code.
    virtual int CalculateWeights(double df, unsigned int n) = 0;

    void InvalidateWeights();
    // Sizes the weights for n lines and calculates them.
    int CalcFrequencyVector(unsigned int n);
    unsigned int GetWeightCount() const { return weightCount; }
    const ElementT* GetWeights() const { return weights.get(); }

protected:
    std::unique_ptr<ElementT[]> weights;
    unsigned int weightCount = 0;
};

extern template class VAZWeightFBase<VAZ_DT_FLOAT>;
extern template class VAZWeightFBase<VAZ_DT_COMPLEX_FLOAT>;

// Cancels known high-passes of the sensor and front end and integrates
// (time index 1, 2) or differentiates (-1, -2) a complex spectrum.
class VAZWeightF : public VAZWeightFBase<VAZ_DT_COMPLEX_FLOAT> {
public:
    VAZWeightF();
    ~VAZWeightF() override;
    int CalculateWeights(double df, unsigned int n) override;

    // -100 outside -2 to 2; a new value invalidates the weights.
    int SetTimeIndex(int index);
    int GetTimeIndex() const { return timeIndex; }
    // -100 for a negative count or missing arrays; otherwise stores copies
    // and invalidates the weights. Filters of an order other than 1 or 2
    // carry no values and change nothing.
    int SetFiltersToCancel(int count, const int* orders, const double* values);
    int GetFiltersToCancel(int& count, const int*& orders, const double*& values) const;

protected:
    std::vector<int> cancelOrders;
    std::vector<double> cancelValues;
    int timeIndex = 0;
};

// The magnitude of a complete human-vibration weighting (band limits
// included, evaluated exactly) applied to a real spectrum.
class VAZWeight8041 : public VAZWeightFBase<VAZ_DT_FLOAT> {
public:
    VAZWeight8041();
    ~VAZWeight8041() override;
    // -105 for a type that names no weighting.
    int CalculateWeights(double df, unsigned int n) override;

    // Stores the type (no check) and invalidates the weights on a change.
    int SetFilterType(unsigned char type);
    unsigned char GetFilterType() const { return filterType; }

protected:
    unsigned char filterType = 0;
};

// One integration of a complex spectrum: 1 / (j 2 pi f), 0 at 0 Hz.
class VAZIntF : public VAZWeightFBase<VAZ_DT_COMPLEX_FLOAT> {
public:
    VAZIntF();
    ~VAZIntF() override;
    int CalculateWeights(double df, unsigned int n) override;
};

// One differentiation of a complex spectrum: j 2 pi f.
class VAZDiffF : public VAZWeightFBase<VAZ_DT_COMPLEX_FLOAT> {
public:
    VAZDiffF();
    ~VAZDiffF() override;
    int CalculateWeights(double df, unsigned int n) override;
};

// Each hands back a matching child of the parent (0) or creates, connects and
// sets up a new module (1); -100 for a null parent. A null correction counts
// as no filters to cancel.
int VAZAutoConnect(VAZWeightF*& module, VAZModule* parent, signed char timeIndex,
                   const SensorCorrectionParametersT* correction);
int VAZAutoConnect(VAZWeight8041*& module, VAZModule* parent, unsigned char type);
int VAZAutoConnect(VAZIntF*& module, VAZModule* parent);
int VAZAutoConnect(VAZDiffF*& module, VAZModule* parent);
