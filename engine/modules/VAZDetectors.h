// Running level detectors: a level over the sliding window of the P most
// recent samples (true RMS, mean, highest, lowest and highest magnitude, span
// between highest and lowest), and the full-wave rectifier.
//
// The window is the module's ring buffer. Each detector delivers one level
// per input sample (frame-wise mode, while a child asks for any of data
// types 0 to 5) or one level per frame in element 0 of its per-frame double
// buffer (single-value mode); the mode is chosen anew in every frame.
#pragma once

#include "VAZModule.h"

#include <vector>

// Running true RMS: the ring keeps the squares, S their sum over the window.
class TVRTRMS : public VAZModule {
public:
    TVRTRMS();
    ~TVRTRMS() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;
    int RBFilledWriteAction_d(const double* src, double* ringPos, unsigned int n) override;
    int RBFilledReadAction_d(const double* entering, const double* leaving, double* dest,
                             unsigned int n) override;

protected:
    // Sum of the squares in the window.
    double S = 0.0;
};

// Running arithmetic mean: the ring keeps the samples, S their sum.
class VAZMean : public VAZModule {
public:
    VAZMean();
    ~VAZMean() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int OBResizeAction() override;
    int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) override;
    int RBFilledReadAction_f(const float* entering, const float* leaving, float* dest,
                             unsigned int n) override;

protected:
    // Sum of the samples in the window.
    double S = 0.0;
};

// Highest value of the window.
class VAZPeakPos : public VAZModule {
public:
    VAZPeakPos();
    ~VAZPeakPos() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) override;
};

// Lowest value of the window.
class VAZPeakNeg : public VAZModule {
public:
    VAZPeakNeg();
    ~VAZPeakNeg() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) override;
};

// Highest magnitude of the window: the ring keeps the magnitudes.
class VAZPeakAbs : public VAZModule {
public:
    VAZPeakAbs();
    ~VAZPeakAbs() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) override;
};

// Highest minus lowest value of the window.
class VAZPeakToPeak : public VAZModule {
public:
    VAZPeakToPeak();
    ~VAZPeakToPeak() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
    int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) override;

private:
    // Window maxima and minima of one frame; kept so that frames after the
    // first allocate nothing.
    std::vector<float> Maxima, Minima;
};

// Full-wave rectifier: every sample replaced by its magnitude; no window.
class VAZRect : public VAZModule {
public:
    VAZRect();
    ~VAZRect() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
};

// Factories: hand back the parent's first child of the class whose process
// time lies within 1 % of the requested one (0), or create, connect and set
// up a new one (1). -100 for a null parent.
int VAZAutoConnect(TVRTRMS*& module, VAZModule* parent, double processTime);
int VAZAutoConnect(VAZMean*& module, VAZModule* parent, double processTime);
int VAZAutoConnect(VAZPeakPos*& module, VAZModule* parent, double processTime);
int VAZAutoConnect(VAZPeakNeg*& module, VAZModule* parent, double processTime);
int VAZAutoConnect(VAZPeakAbs*& module, VAZModule* parent, double processTime);
int VAZAutoConnect(VAZPeakToPeak*& module, VAZModule* parent, double processTime);
// The parent's first rectifier (0), or a new one (1).
int VAZAutoConnect(VAZRect*& module, VAZModule* parent);
