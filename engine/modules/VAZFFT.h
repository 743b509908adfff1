// The FFT module: one complex spectrum of the newest block of its parent's
// samples per processing call, with the block's mean removed and a window
// applied. Every spectral chain starts here (or at a subclass).
#pragma once

#include "VAZModule.h"

#include <memory>
#include <vector>

class DspRealFFT;

// Window of the FFT module. The analyzer's window list passes its index.
enum VAZWindowTypeT : int {
    VAZ_WIN_RECTANGLE = 0,
    VAZ_WIN_HANN = 1,
    VAZ_WIN_FLATTOP = 2,
    VAZ_WIN_BLACKMAN = 3,
    VAZ_WIN_HAMMING = 4,
    VAZ_WIN_BARTLETT = 5,
    VAZ_WIN_PARAMETERISED = 6,
};

class TVRFFT : public VAZModule {
public:
    TVRFFT();
    ~TVRFFT() override;

    int SignalProcessing() override;
    // Keeps the requested line spacing: a new rate recomputes the order.
    int SetSampleRate(double rate) override;
    // Chooses the block length for the requested line spacing df.
    int SetFreqAccuracy(double df) override;
    // Stores the parent's multiplier times this module's own scaling.
    int SetSIMultiplier(double multiplier) override;
    // The ring always holds one block plus one frame; nothing to set.
    int SetRBProcessTime_sec(double seconds) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    unsigned int CalcOutBufferSize() override;
    int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) override;

    // Amplitude scaling of the spectrum: a bin of a sine that lies on it,
    // multiplied by this, reads the sine's RMS value.
    virtual double GetOwnSIMultiplier();
    // Number of block values that the window covers (the block length here).
    virtual int GetWindowLength();

    int SetWindowType(VAZWindowTypeT type);
    VAZWindowTypeT GetWindowType() const;
    int GetOrder() const;
    int CalcWindow();

    const std::vector<float>& GetWindow() const { return *Window; }
    double GetWindowMean() const { return WindowMean; }
    // The last line spacing asked for (after clamping to the largest block).
    double GetRequestedFreqAccuracy() const { return RequestedFreqAccuracy; }
    // Equivalent noise bandwidth in lines: N * sum(w^2) / sum(w)^2 with N the
    // transform length; 1 for a window that sums to 0.
    double GetENBW() const;

protected:
    // Fills the transform's input block of n values: [0, m) takes the ring's
    // newest m values, oldest first, straight from the ring (a ring holding
    // fewer leaves zeros after them, or before them when padFront), [m, n)
    // zeros; the m values lose their mean (into mean) and take the window.
    // The block is the calling thread's scratch, shared by every FFT module
    // (so it stays in the cache from one channel to the next); it holds until
    // the next call on this thread.
    const float* WindowNewestValues(int m, int n, bool padFront, float& mean);

    int Order = 2;
    // Shared by the modules with the same window (never changed in place).
    std::shared_ptr<const std::vector<float>> Window =
        std::make_shared<const std::vector<float>>(4, 1.0f);
    VAZWindowTypeT WindowType = VAZ_WIN_RECTANGLE;
    double RequestedFreqAccuracy = 1.0;
    double WindowMean = 1.0;

    // The transform of the current order, set up (with the thread's block
    // scratch) when the order changes so that processing allocates nothing.
    const DspRealFFT* Transform = nullptr;
};

// Hands back a child of type 500 of parent with the same window and a line
// spacing of at most 1.1 * df (returns 0), or creates and connects one
// (returns 1). A null parent, or a refused connection, gives -100 and null.
int VAZAutoConnect(TVRFFT*& module, VAZModule* parent, double df, VAZWindowTypeT window);
