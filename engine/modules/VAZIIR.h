// Recursive (IIR) filter modules on the double sample stream: the Butterworth
// base TVRIIR, designed at run time from one cut-off frequency, its high-pass
// (optionally integrating) and low-pass subclasses, and the small first-order
// DC remover.
#pragma once

#include "Dsp.h"
#include "VAZModule.h"

#include <complex>
#include <memory>
#include <vector>

// Magnitude at the normalised angular frequency w (radians per sample) of a
// cascade of biquads, six taps per section: b0 b1 b2 a0 a1 a2.
double IIRCascadeMagnitude(const double* taps, unsigned int sections, double w);

class TVRIIR : public VAZModule {
public:
    // Room for 100 sections of six coefficients and for the poles of order 100
    // (one of each conjugate pair plus the real one, with margin).
    static constexpr unsigned int kMaxTaps = 600;
    static constexpr unsigned int kMaxPoles = 200;
    static constexpr unsigned char kMaxOrder = 100;

    TVRIIR();
    ~TVRIIR() override;

    int SignalProcessing() override;
    int SetSampleRate(double rate) override;
    double GetPhaseDelay(double f) override;
    double GetGroupDelay(double f) override;
    double GetAmplitudeResponse(double f) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    virtual int SetCutOffFrequency1(double f);
    virtual int SetCutOffFrequency2(double f);
    // Checks the cut-off frequencies against the parent's rate; may switch
    // the filter on or off. 0 when acceptable.
    virtual int CheckFrequencies() = 0;
    virtual int ReconfigureFilter();
    virtual int CalcTaps();

    int SetFilterOrder(unsigned char n);
    int SetIntegrationOrder(unsigned char n);
    double GetCutOffFrequency1() const { return cutOffFrequency1; }
    double GetCutOffFrequency2() const { return cutOffFrequency2; }
    unsigned char GetFilterOrder() const { return filterOrder; }
    unsigned char GetIntegrationOrder() const { return integrationOrder; }
    bool IsFilterActive() const { return filterActive; }

    // Design steps; subclasses with a design of their own may use them.
    int CalcSPlane();
    int BilinearTransformation();
    int CalcTapsForOrderOne();
    int CalcBiquads();

    // The designed coefficients (layout: order 1 b0 b1 a0 a1; else six per
    // section b0 b1 b2 a0 a1 a2) and the factor applied after filtering.
    const double* GetTaps() const { return taps.data(); }
    double GetGain() const { return gain; }

protected:
    DspIIRState filterState;
    double gain = 1.0;
    std::vector<double> taps;
    unsigned char filterOrder = 2;
    unsigned char integrationOrder = 0;
    bool filterActive = true;
    double cutOffFrequency1 = 0.0;
    double cutOffFrequency2 = 0.0;
    std::vector<std::complex<double>> sPlanePoles;
    std::vector<std::complex<double>> zPlanePoles;

private:
    // Band and weighting filters that hang under one parent or under the
    // later inputs of the pass (VAZModule::PassRoots), and those under them,
    // filter the same pass together, several cascades in the vector lanes at
    // once:
    // the first of them to run filters all and leaves each the count of
    // values it holds; the others then only publish when their turn comes.
    // Each cascade does the same operations as alone, so results are the
    // same to the bit. -1 while nothing was filtered ahead.
    int filteredAhead = -1;
    static bool Groupable(const TVRIIR* m);
    void FilterAhead();

    // The groups the first filter ran, kept for the next passes while the
    // graph and the parent's values stand; null until it first filters ahead.
    struct AheadPlan;
    std::unique_ptr<AheadPlan> aheadPlan;
    // Runs the kept groups; false when they no longer fit and must be worked
    // out again.
    bool ReplayAhead(AheadPlan& plan);

    // True when the numerators are those of a high-pass (zeros at z = 1).
    bool HighPassNumerators() const;
    // Sum over the roots of numerators minus denominators of a per-root
    // delay in samples.
    template <class PerRoot> double SumRootDelays(PerRoot perRoot) const;
};

// Butterworth high-pass; integrates integrationOrder times. A cut-off of
// 0 Hz switches it to pass-through.
class TVRHPIIR : public TVRIIR {
public:
    TVRHPIIR();
    ~TVRHPIIR() override;
    int SetCutOffFrequency2(double f) override;
    int CheckFrequencies() override;
};

// Butterworth low-pass. A cut-off of 0 Hz switches it to pass-through as well
// (the design would put every pole at z = 1 with a gain of 0).
class TVRTPIIR : public TVRIIR {
public:
    TVRTPIIR();
    ~TVRTPIIR() override;
    int SetCutOffFrequency2(double f) override;
    int CheckFrequencies() override;
};

// First-order high-pass that removes the constant part of a signal.
class TVRDCRemover : public VAZModule {
public:
    TVRDCRemover();
    ~TVRDCRemover() override;

    int SignalProcessing() override;
    int SetSampleRate(double rate) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    virtual int SetCutOffFrequency1(double f);
    virtual int SetCutOffFrequency2(double f);
    virtual int CheckFrequencies();
    virtual int ReconfigureFilter();

    int CalcTaps();
    int SetFilterOrder(unsigned char n);
    double GetCutOffFrequency1() const { return cutOffFrequency1; }
    double GetCutOffFrequency2() const { return cutOffFrequency2; }
    unsigned char GetFilterOrder() const { return filterOrder; }
    bool IsFilterActive() const { return filterActive; }
    const double* GetTaps() const { return taps; }
    double GetGain() const { return gain; }

protected:
    double cutOffFrequency1 = 1.0;
    double cutOffFrequency2 = 0.0;
    unsigned char filterOrder = 1;
    DspIIRState filterState;
    double gain = 1.0;
    bool filterActive = true;
    double taps[4] = {};
};

// Factories: hand back the parent's child of the class with the same orders
// and a cut-off within 1 % (the DC remover: cut-off only), or create, connect
// and set up a new one.
int VAZAutoConnect(TVRHPIIR*& module, VAZModule* parent, double cutOff, unsigned char filterOrder);
int VAZAutoConnect(TVRHPIIR*& module, VAZModule* parent, double cutOff, unsigned char filterOrder,
                   unsigned char integrationOrder);
int VAZAutoConnect(TVRTPIIR*& module, VAZModule* parent, double cutOff, unsigned char filterOrder);
int VAZAutoConnect(TVRDCRemover*& module, VAZModule* parent, double cutOff);
