// Value helpers shared by the balancer's results, views and reports.
#pragma once

#include <complex>

class TChartSeries;

// Magnitude (no intermediate overflow) and angle in [0, 2π); the angle is 0
// for a magnitude not above the smallest normal double.
void ComplexToPolar(const std::complex<double>& z, double& magnitude, double& angle);
// The same with the angle in degrees, [0, 360).
void ComplexToPolarDeg(const std::complex<double>& z, double& magnitude, double& angle);

// Puts point k of a series redrawn without clearing: an existing point gets
// the values in place, a missing one is appended; k then counts on.
void TChartSeries_AddPolarPoint(TChartSeries* series, int& k, double x, double y);

// The order in which the speed check lists its areas: smaller worst rating
// first, then smaller mean rating, then the wider speed range (End - Start,
// Hz). A strict weak order; equal spans are equivalent.
template <class AreaT> bool AreaOrder(const AreaT& a, const AreaT& b) {
    if (a.WorstRating != b.WorstRating)
        return a.WorstRating < b.WorstRating;
    if (a.MeanRating != b.MeanRating)
        return a.MeanRating < b.MeanRating;
    return a.End - a.Start > b.End - b.Start;
}

// Rows 6 to 8 of the unit table: vibration displacement, velocity and
// acceleration.
bool IsVibrationRow(int row);

// The unit-table row in which values of a balance aim are shown; 11 (no row)
// for an unknown aim.
int AimUnitRow(int aim);

// Whether x differs from a by more than limit relative to the larger of the
// two; differences below 1e-100 never count.
bool IsRelativeChange(double x, double a, double limit);
