// The instrument channel of one correction plane, as far as the runs use it:
// its plane, the vibration values its vector endpoint delivered since they
// were last taken, the response of its processing chain, and the plane's
// rotor, tolerance and target settings.
#pragma once

#include <complex>
#include <vector>

class EquonChannel {
public:
    explicit EquonChannel(int plane) : Plane(plane) {}

    int GetPlane() const { return Plane; }
    bool IsActive() const { return Active; }

    // Multiplier from the endpoint's values to the SI unit of the quantity.
    double GetSIMultiplier() const { return SIMultiplier; }
    // Phase shift (radians) and amplitude response of the chain at f Hz.
    double GetPhaseShift(double f) const;
    double GetAmplitudeResponse(double f) const;

    int Plane;
    bool Active = true;
    double SIMultiplier = 1.0;
    // The chain's response, taken as flat over the frequency.
    double PhaseShift = 0.0;
    double AmplitudeResponse = 1.0;
    // New complex values of the vibration endpoint, in order.
    std::vector<std::complex<double>> NewValues;

    // Plane settings: correction radius (m), tolerance in the unit of the
    // balance aim, target unbalance (kg·m) with its switch.
    double CorrectionRadius = 0.1;
    double Tolerance = 0.0;
    bool TargetOn = false;
    std::complex<double> TargetUnbalance;
};
