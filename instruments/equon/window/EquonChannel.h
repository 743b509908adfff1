// The instrument channel of one correction plane, as far as the runs use it:
// its plane, its vector and level endpoints with the engine chains behind
// its input, the vibration values the vector endpoint delivered since they
// were last taken, the response of its processing chain, and the plane's
// rotor, tolerance and target settings.
#pragma once

#include "InstrumentChannel.h"

#include <complex>
#include <vector>

class TForm_Equon;
class VAZModule;

class EquonChannel : public InstrumentChannelT {
public:
    // Without a window (model tests of the runs alone) the channel has no
    // endpoints and its response comes from the fields below.
    EquonChannel(TForm_Equon* window, int plane);

    int GetPlane() const { return Plane; }
    bool IsActive() const { return Active; }
    // The plane is in use: the window counts it among its vibration
    // channels.
    bool IsMeasured() const;

    // Multiplier from the vector endpoint's values to the SI unit of the
    // quantity; phase shift (radians) and amplitude response of the chain
    // at f Hz. With a chain behind the vector endpoint they are the chain's;
    // values handed in without one take the fields below.
    double GetSIMultiplier() const;
    double GetPhaseShift(double f) const;
    double GetAmplitudeResponse(double f) const;

    // The vector endpoint (complex records) and the level endpoint (one
    // real value a frame) on the channel and bound to the window.
    void CreateEndpoints();
    // The speed check's chain: the vector at the rotation frequency behind
    // the analog input, and the level through high-pass, integrations and a
    // true RMS. Nothing for a plane not measured.
    void ConnectCheckChain(double fMin, double fMax);
    // The measurement chain in the speed band of the window: low-pass and
    // high-pass at the band's edges where the input needs them, then the
    // vector; the level endpoint stays detached.
    void ConnectMeasurementChain();
    void DetachEndpoints();
    // Keeps the buffer of one of the two endpoints; -100 for any other.
    int TakeEndpointData(VAZModule* endpoint);

    int Plane;
    bool Active = true;
    TForm_Equon* Window = nullptr;
    VAZEndpoint* VectorEndpoint = nullptr;
    VAZEndpoint* LevelEndpoint = nullptr;
    // Response used while no chain is behind the vector endpoint, taken as
    // flat over the frequency.
    double SIMultiplier = 1.0;
    double PhaseShift = 0.0;
    double AmplitudeResponse = 1.0;
    // The vector endpoint's last buffer, copied (the engine reuses it); its
    // size is the number of new values. The runs consume and clear it.
    std::vector<std::complex<double>> NewValues;
    // The level endpoint's last value; none when its buffer held no value.
    bool HasLevel = false;
    double Level = 0.0;

    // Plane settings: correction radius (m), tolerance in the unit of the
    // balance aim, target unbalance (kg·m) with its switch.
    double CorrectionRadius = 0.1;
    double Tolerance = 0.0;
    bool TargetOn = false;
    std::complex<double> TargetUnbalance;
};
