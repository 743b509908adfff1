// The polar diagrams of the balancer (result, journey, vibration and the
// correction set-up) share one chart set-up and the same base series.
#pragma once

#include "Graphics.h"

#include <initializer_list>

class TChart;
class TComponent;
class TPolarSeries;

// The fill of the tolerance disc.
inline constexpr TColor PolarToleranceFill = static_cast<TColor>(14024661);

// The chart fills its parent, neither pans nor zooms and shows only the
// circle: the radius and angle axes draw no straight scale.
void SetUpPolarChart(TChart* chart);

// A circled polar series owned by owner, drawn in chart.
TPolarSeries* AddPolarSeries(TComponent* owner, TChart* chart, const char* name);

// The series that draws only the circles and their labels (no line, no
// pointers); the caller names the label event.
TPolarSeries* AddPolarAxisSeries(TComponent* owner, TChart* chart, const char* name);

// The tolerance disc: a closed green ring filled with PolarToleranceFill at
// 80 % transparency.
TPolarSeries* AddPolarToleranceSeries(TComponent* owner, TChart* chart, const char* name,
                                      int lineWidth);

// The tolerance disc emptied: a point of radius 0 at every whole degree.
void ResetToleranceSeries(TPolarSeries* tolerance);

// The angle convention of a diagram: the circles turned by axisRotation,
// the data series by displayRotation, and every series' labels running the
// same way round.
void SetPolarAngleConvention(TPolarSeries* axis, std::initializer_list<TPolarSeries*> data,
                             double axisRotation, double displayRotation, bool clockwise);

// The red title that names a diagram's result as uncertain (planes that
// cannot be told apart), shown exactly when uncertain; on screen and in the
// reports' pictures of the chart.
void ShowUncertainTitle(TChart* chart, bool uncertain);
