// Fit of a constant gain and a linearly changing phase to complex samples z(x).
#pragma once

#include <complex>

// Keeps running sums over y = -ln z with the phase unwrapped between consecutive
// samples; fit gives A = e^(g + i phi0) and the phase slope of z ~ e^(-g) e^(-i (phi0 + slope x)).
class LinearPhaseFitT {
public:
    LinearPhaseFitT();

    // Samples without a logarithm (z = 0) or with non-finite values are skipped.
    void insert(double x, std::complex<double> z);
    bool fit(std::complex<double>& A, double& slope);

    int count;
    double sumGain;
    double sumPhase;
    double sumXPhase;
    double sumX;
    double sumXX;
    double lastPhase;
    double phaseOffset;
};
