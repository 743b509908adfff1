#include "Regression.h"

#include <cmath>

namespace {
const double Pi = 3.141592653589793;
const double TwoPi = 6.283185307179586;
} // namespace

LinearPhaseFitT::LinearPhaseFitT()
    : count(0), sumGain(0), sumPhase(0), sumXPhase(0), sumX(0), sumXX(0), lastPhase(0),
      phaseOffset(0) {}

void LinearPhaseFitT::insert(double x, std::complex<double> z) {
    // One bad sample would spoil the sums for good.
    if (!std::isfinite(x) || !std::isfinite(z.real()) || !std::isfinite(z.imag()) ||
        (z.real() == 0 && z.imag() == 0))
        return;
    const double gain = -std::log(std::abs(z));
    double angle = std::atan2(z.imag(), z.real());
    // A negative zero imaginary part gives -pi; the raw phase lies in (-pi, pi].
    if (angle <= -Pi)
        angle = Pi;
    double phase = -angle + phaseOffset;
    const double step = phase - lastPhase;
    if (step > Pi) {
        phase -= TwoPi;
        phaseOffset -= TwoPi;
    } else if (step <= -Pi) {
        phase += TwoPi;
        phaseOffset += TwoPi;
    }
    lastPhase = phase;
    ++count;
    sumGain += gain;
    sumPhase += phase;
    sumXPhase += x * phase;
    sumX += x;
    sumXX += x * x;
}

bool LinearPhaseFitT::fit(std::complex<double>& A, double& slope) {
    if (count < 4)
        return false;
    const double n = count;
    const double det = n * sumXX - sumX * sumX;
    // All x (nearly) equal: the line has no slope to find.
    if (!(det > 1e-12 * n * sumXX))
        return false;
    const double phi0 = (sumXX * sumPhase - sumX * sumXPhase) / det;
    const double newSlope = (n * sumXPhase - sumX * sumPhase) / det;
    const double g = sumGain / n;
    const std::complex<double> newA =
        std::exp(g) * std::complex<double>(std::cos(phi0), std::sin(phi0));
    if (!std::isfinite(newSlope) || !std::isfinite(newA.real()) || !std::isfinite(newA.imag()))
        return false;
    A = newA;
    slope = newSlope;
    return true;
}
