// Plain decimators: they lower the sample rate by an integer factor without
// filtering. VAZDown keeps every factor-th float sample and takes its factor
// from the low-pass in front of it; VAZDigitalDown ORs the digital words of a
// factor's worth of input into one, so that short pulses survive.
#pragma once

#include "VAZDownSync.h"

#include <cstdint>

class VAZDown : public VAZDownSyncModuleT<VAZModule> {
public:
    VAZDown();
    ~VAZDown() override;

    // The largest factor at which a low-pass of order m and cut-off fc already
    // damps by 80 dB at the new Nyquist frequency; 1 for fs < 1, fc < 0.1 or
    // m outside 1 to 100.
    static int GetDownFactor(double fs, double fc, unsigned char m);
    // fs divided by that factor; 0 for fs < 0.
    static double GetSampleRate(double fs, double fc, unsigned char m);
    using DownSyncModuleT<VAZ_SYNC_DECIMATOR>::GetDownFactor;
    using VAZModule::GetSampleRate;

    int SignalProcessing() override;
    int SetSampleRate(double rate) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    // -100 below 0.1 Hz; an unchanged value keeps the phase.
    int SetCutOffFrequency(double f);
    double GetCutOffFrequency() const { return cutOffFrequency; }
    // -100 for 0 or above 100; always reconfigures.
    int SetFilterOrder(unsigned char m);
    unsigned char GetFilterOrder() const { return filterOrder; }
    // Factor and own rate from the parent's rate; restarts at phase 0.
    int Reconfigure();

protected:
    unsigned char filterOrder = 1;
    double cutOffFrequency = 100.0;
};

class VAZDigitalDown : public VAZDownSyncModuleT<VAZModule> {
public:
    VAZDigitalDown();
    ~VAZDigitalDown() override;

    int SignalProcessing() override;
    int SetSampleRate(double rate) override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

    // -100 for 0 or below.
    int SetDownFactor(int factor);
    // Own rate from the parent's rate; restarts at phase 0 with an empty
    // accumulator.
    int Reconfigure();

protected:
    std::uint16_t accumulator = 0;
};

// Reuse a child with exactly the same cut-off and order, else create, connect,
// configure and register for synchronisation. 0 reused, 1 created, -100 for a
// null parent or a refused connection.
int VAZAutoConnect(VAZDown*& module, VAZModule* parent, double cutOff, unsigned char order);
// Likewise with the same down factor.
int VAZAutoConnect(VAZDigitalDown*& module, VAZModule* parent, int downFactor);
