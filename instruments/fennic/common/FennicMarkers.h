// Labelled vertical lines on an analyzer's spectrum chart: one fast line
// series whose points carry the labels (point n, mark n is label n), drawn as
// vertical text on a coloured tag at the top of the plot with a dotted (or
// solid) line down to the frequency axis. The frequency marker rows and the bearing
// fault-frequency rows build on it. The chart owns the series.
#pragma once

#include "Graphics.h"
#include "UnicodeString.h"

#include <memory>
#include <vector>

class TChart;
class TFastLineSeries;
class TObject;

class FennicMarkerT {
public:
    // Creates the series on the chart with the label look; the marker owns
    // it (a null chart gives a series on no chart).
    explicit FennicMarkerT(TChart* chart);
    // The series leaves the chart with the marker: rows rebuilt or frames
    // freed before the chart leave no labels and no draw handler behind.
    virtual ~FennicMarkerT();
    FennicMarkerT(const FennicMarkerT&) = delete;
    FennicMarkerT& operator=(const FennicMarkerT&) = delete;

    // Label n at x (frequency-axis units) with the text, made visible; a new
    // point when the series has none with index n. n is counted up.
    void SetLabel(double x, const UnicodeString& text, int& n);
    // Every mark from n on hidden (left over from a larger label count); the
    // points stay.
    void HideLabelsFrom(int n);
    void ShowLabels();
    void HideLabels();
    void SetLabelFontColor(TColor color);
    void SetLabelBackColor(TColor color);
    // Solid or (the default) dotted line from the axis up to each label.
    void SetArrowSolid(bool solid);
    // Repaints the chart twice (the second pass places the labels the first
    // one measured).
    void RepaintChart();

    // After the series' values are drawn: every visible mark stands
    // centred on its point's x, its top at the top of the plot, the line
    // from the frequency axis up to the mark. A mark that would meet one
    // placed before it (an earlier mark of this marker, or one of a marker
    // drawn before it on the same chart) moves down below that one.
    void PlaceLabels(TObject* Sender);
    // The boxes of the visible marks as the last placing put them.
    std::vector<TRect> PlacedTags() const;

    // Number of labels (points) and their state, for the frames and tests.
    int LabelCount() const;
    double LabelX(int n) const;
    UnicodeString LabelText(int n) const;
    bool LabelVisible(int n) const;
    TColor LabelFontColor() const;
    TColor LabelBackColor() const;

    TFastLineSeries* Series = nullptr;
    TChart* Chart = nullptr;

private:
    std::unique_ptr<TFastLineSeries> ownedSeries_;
};
