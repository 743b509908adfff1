/*
 * Turns complex values into magnitude and angle, feeds polar points into a chart and answers small
 * questions about units and changes. The functions keep no state; the point counter of a redraw
 * belongs to the caller.
 */
#include "BalancerValues.h"

#include "Chart.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double RadToDeg = 57.29577951308232;
constexpr double SmallestNormal = 2.2250738585072014e-308;

} // namespace

void ComplexToPolar(const std::complex<double>& z, double& magnitude, double& angle) {
    magnitude = std::abs(z);
    angle = 0.0;
    // Also false for a NaN magnitude, which therefore gets the angle 0.
    if (magnitude > SmallestNormal) {
        angle = std::atan2(z.imag(), z.real());
        if (angle < 0.0) {
            angle += TwoPi;
            // A tiny negative angle rounds up to a full turn; it is 0.
            if (angle >= TwoPi)
                angle = 0.0;
        }
    }
}

void ComplexToPolarDeg(const std::complex<double>& z, double& magnitude, double& angle) {
    ComplexToPolar(z, magnitude, angle);
    // The largest angle below 2π still gives less than 360.
    angle *= RadToDeg;
}

void TChartSeries_AddPolarPoint(TChartSeries* series, int& k, double x, double y) {
    if (!series)
        return;
    // With three points present, k = 0 to 2 overwrite them and k = 3 appends a fourth.
    if (k >= 0 && series->XValues()->Count() > k) {
        series->SetXValue(k, x);
        series->SetYValue(k, y);
    } else {
        series->AddXY(x, y, "", clTeeColor);
    }
    ++k;
}

bool IsVibrationRow(int row) {
    return row >= 6 && row <= 8;
}

int AimUnitRow(int aim) {
    switch (aim) {
    case 0:
        return 9;
    case 1:
        return 2;
    case 2:
        return 0;
    case 3:
        return 6;
    case 4:
        return 7;
    case 5:
        return 8;
    default:
        return 11;
    }
}

bool IsRelativeChange(double x, double a, double limit) {
    // 110 against 100 gives 10 / 110 = 0.091, which is not above a limit of 0.1. The early return
    // also keeps two zeros from being divided.
    const double d = std::fabs(x - a);
    if (d < 1e-100)
        return false;
    return d / std::max(std::fabs(x), std::fabs(a)) > limit;
}
