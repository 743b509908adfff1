// Slow-result modules: statistics over the per-frame values of a detector
// (minimum, maximum, mean, RMS-type mean over all values or the last N) and
// a calculation module that combines the per-frame values of up to three
// parents through a formula object supplied by the instrument.
#pragma once

#include "VAZModule.h"

#include <deque>
#include <memory>

// Abstract base of the engine's formula objects.
template <class T> class VAZ_CalcBase_Dynamic_T {
public:
    virtual ~VAZ_CalcBase_Dynamic_T() = default;
    virtual T evaluate() = 0;
};

// A statistic over per-frame values: each value is prepared, combined with
// the others and the combination finalized with the number of values.
class VAZSlowMemoryModule : public VAZModule {
public:
    VAZSlowMemoryModule();

    // Refuses children that want more than per-frame values; adds the
    // per-frame double to every other non-empty set.
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    // Takes element 0 of the parent's per-frame doubles (no pass counting).
    int SignalProcessing() override;

    virtual double prepare_1_value(double value);
    virtual double combine_2_values(double a, double b) = 0;
    virtual double finalize_1_value(double value, int count);

    // 0: all values since creation; N > 0: the last N. A negative length
    // gives -100 and changes nothing.
    int SetMemoryLength(int length);
    int GetMemoryLength() const;

protected:
    int MemoryLength = 0;
    unsigned int ValuesCombined = 0;
    // Windowed: the prepared values of the last passes, oldest first;
    // cumulative: one element, the running combination.
    std::deque<double> Window;
};

class VAZSlowMin : public VAZSlowMemoryModule {
public:
    VAZSlowMin();
    double combine_2_values(double a, double b) override;
};

class VAZSlowMax : public VAZSlowMemoryModule {
public:
    VAZSlowMax();
    double combine_2_values(double a, double b) override;
};

class VAZSlowMean : public VAZSlowMemoryModule {
public:
    VAZSlowMean();
    double combine_2_values(double a, double b) override;
    double finalize_1_value(double value, int count) override;
};

// The root of the mean of the squares.
class VAZSlowRMSMean : public VAZSlowMemoryModule {
public:
    VAZSlowRMSMean();
    double prepare_1_value(double value) override;
    double combine_2_values(double a, double b) override;
    double finalize_1_value(double value, int count) override;
};

// Evaluates the formula over the per-frame values of up to three parents,
// each converted to SI units by its parent's multiplier.
class VAZSlowCalc : public VAZModule {
public:
    static constexpr int MaxInputs = 3;

    VAZSlowCalc();

    int SignalProcessing() override;
    // The inputs arrive in SI units, so the module's own multiplier stays 1.
    int SetSIMultiplier(double multiplier) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    // Installs a formula, freeing the previous one; null removes it.
    void SetCalculation(std::unique_ptr<VAZ_CalcBase_Dynamic_T<double>> calculation);
    VAZ_CalcBase_Dynamic_T<double>* GetCalculation() const;
    // The input value slot of parent j (0 to 2), which formulas read; null
    // for another index.
    double* GetInputVariable(int j);

private:
    std::unique_ptr<VAZ_CalcBase_Dynamic_T<double>> Calculation;
    double InputVariables[MaxInputs] = {};
};
