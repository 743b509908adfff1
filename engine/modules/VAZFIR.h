// FIR filter modules on the double sample stream: the common base TVRFIR
// (design parameters, the FIR state and block filtering), the window-method
// low-pass and high-pass (each with built-in tap sets for a few
// configurations) and the building-vibration weighting filter whose taps
// come from a built-in table chosen by weighting type and sample rate.
#pragma once

#include "Dsp.h"
#include "VAZModule.h"

// Window of the window-method design; the values are those of the signal
// library's design (0 rectangle, 1 Bartlett, 2 Blackman, 3 Hamming, 4 Hann).
enum NSP_WindowType : int {
    NSP_WIN_RECT = DSP_FIR_WIN_RECT,
    NSP_WIN_BARTLETT = DSP_FIR_WIN_BARTLETT,
    NSP_WIN_BLACKMAN = DSP_FIR_WIN_BLACKMAN,
    NSP_WIN_HAMMING = DSP_FIR_WIN_HAMMING,
    NSP_WIN_HANN = DSP_FIR_WIN_HANN,
};

class TVRFIR : public VAZModule {
public:
    static constexpr unsigned int kMinTaps = 5;
    static constexpr unsigned int kMaxTaps = 65535;

    TVRFIR();
    ~TVRFIR() override;

    // Filters the parent's doubles block by block; publishes as many values
    // as it received (also none) and runs the children. Returns 0.
    int SignalProcessing() override;
    // Takes the rate (the base refuses rates outside 1 to 200000 Hz and keeps
    // the old one) and rebuilds the filter in any case; returns the rebuild's
    // result.
    int SetSampleRate(double rate) override;
    // Every child reads the doubles.
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    // Builds the taps for the current parameters and restarts the state.
    virtual int ReconfigureFilter() = 0;

    // -100 below 0 or from half the parent's rate on; an unchanged value
    // does not rebuild. Otherwise 0, whatever the rebuild gave.
    int SetCutOffFrequency1(double f);
    int SetCutOffFrequency2(double f);
    // -100 outside 5 to 65535; always rebuilds (clearing the delay line).
    int SetNumTaps(unsigned int n);
    // -100 above 4; always rebuilds.
    int SetWindowType(NSP_WindowType type);

    double GetCutOffFrequency1() const { return cutOffFrequency1; }
    double GetCutOffFrequency2() const { return cutOffFrequency2; }
    int GetNumTaps() const { return static_cast<int>(numTaps); }
    NSP_WindowType GetWindowType() const { return windowType; }
    // True while the state holds taps.
    bool HasFilter() const { return firState.IsInitialized(); }

protected:
    // Releases a running state and starts it anew from the taps (copied).
    int LoadTaps(const double* taps, int n);
    // The window-method low-pass of the current parameters into lp (numTaps
    // values); the library's result.
    int DesignLowpass(double* lp) const;

    double cutOffFrequency1 = 10.0;
    double cutOffFrequency2 = 20.0;
    unsigned int numTaps = 5;
    NSP_WindowType windowType = NSP_WIN_HANN;
    DspFIRState firState;

private:
    int CheckCutOff(double f) const;
};

// Window-method low-pass; two configurations use built-in sets instead.
class TVRTPFIR : public TVRFIR {
public:
    TVRTPFIR();
    ~TVRTPFIR() override;
    int ReconfigureFilter() override;
};

// High-pass by spectral inversion of the window-method low-pass (three
// configurations use built-in sets), integrated 0, 1 or 2 times.
class TVRHPFIR : public TVRFIR {
public:
    TVRHPFIR();
    ~TVRHPFIR() override;
    int ReconfigureFilter() override;

    // -100 outside 0 to 2; an unchanged order does not rebuild.
    int SetIntegrationOrder(int k);
    int GetIntegrationOrder() const { return integrationOrder; }

protected:
    int integrationOrder = 0;
};

// Building-vibration weighting (types 1 to 3) from the built-in table. Until
// the table holds a set for the type at the current rate the module has no
// filter and publishes no values (it still runs its children): unweighted
// data must never pass for weighted data.
class TVRFIRWeight : public TVRFIR {
public:
    TVRFIRWeight();
    ~TVRFIRWeight() override;
    int SignalProcessing() override;
    // 0 when a set was loaded or no type is chosen (0 or above 3); -100 and
    // one error in the log when types 1 to 3 have no set at this rate.
    int ReconfigureFilter() override;

    // An unchanged type returns 0 at once; otherwise stores it and returns
    // the rebuild's result.
    int SetFilterType(unsigned char type);
    unsigned char GetFilterType() const { return filterType; }

protected:
    unsigned char filterType = 0;
};

// Factories: hand back a matching child of the parent (0) or create, connect
// and set up a new module (1); -100 for a null parent.
int VAZAutoConnect(TVRHPFIR*& module, VAZModule* parent, double cutOff, unsigned int numTaps,
                   NSP_WindowType window, int integrationOrder);
int VAZAutoConnect(TVRTPFIR*& module, VAZModule* parent, double cutOff, unsigned int numTaps,
                   NSP_WindowType window);
int VAZAutoConnect(TVRFIRWeight*& module, VAZModule* parent, unsigned char filterType);
