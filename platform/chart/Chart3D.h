// 3D series and the rotate tool for a chart in the 3D view (TChart::View3D,
// TView3DOptions in Chart.h for the projection).
//
// A 3D series keeps a third value list, Z, beside X and Y: X maps through
// the series' horizontal axis, Y through its vertical axis (left or right),
// Z through the chart's depth axis; the projection then gives the screen
// point. Values are written in place like those of 2D series.
#pragma once

#include "Chart.h"

#include <functional>
#include <vector>

// What the 3D series share: the Z values and an update bracket.
class TCustom3DSeries : public TChartSeries {
public:
    explicit TCustom3DSeries(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TCustom3DSeries"; }

    // Appends a point; returns its index.
    int AddXYZ(double x, double y, double z, const UnicodeString& label = "",
               TColor color = clTeeColor);
    TChartValueList* ZValues() { return &ZValues_; }
    const TChartValueList* ZValues() const { return &ZValues_; }
    // 0 for an index out of range.
    double ZValue(int index) const { return ZValues_.Value(index); }
    void SetZValue(int index, double v) { ZValues_.SetValue(index, v); }
    double MinZValue() const;
    double MaxZValue() const;

    using TChartSeries::Delete;
    void Delete(int start, int count) override;
    void Clear() override;

    // Changes between BeginUpdate and the matching EndUpdate are shown by
    // one repaint at the end.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    bool Updating() const { return updating_ > 0; }
    // Asks the chart to draw again.
    void Repaint();

    // The screen point of a point (its X, Y and Z through the axes and the
    // view's projection); (0, 0) without a chart.
    TPoint ProjectedPoint(int index) const;

    const TChartValueList* DepthValues() const override { return &ZValues_; }

private:
    TChartValueList ZValues_;
    int updating_ = 0;
};

// One row of a waterfall: the point indexes from left to right and the
// row's depth value.
struct TWaterfallRow {
    double Z = 0;
    std::vector<int> Points;
};

// A waterfall: rows of points at one Z each, every row drawn as a line
// across X (filled down to the vertical axis' minimum unless WireFrame),
// rows from the back to the front so nearer rows cover farther ones.
// Points keep their own X and Z (the grid may be irregular).
//
// The rows come from the grid index when ReuseGridIndex is set: the caller
// sizes it (InitGridIndex) and gives each cell (column x, row z, both from
// 1) the index of its point; empty cells are left out. Without it the rows
// are the runs of consecutive points with equal Z.
class TWaterFallSeries : public TCustom3DSeries {
public:
    using TCustom3DSeries::TCustom3DSeries;
    UnicodeString ClassName() const override { return "TWaterFallSeries"; }

    // Size of the grid the caller describes (columns, rows).
    int NumXValues = 0;
    int NumZValues = 0;
    bool ReuseGridIndex = false;
    // Sizes the grid index to numX columns and numZ rows, all cells empty.
    void InitGridIndex(int numX, int numZ);
    // Cells outside the grid are ignored; index -1 empties a cell.
    void SetGridIndex(int x, int z, int index);
    // -1 for an empty cell or one outside the grid.
    int GridIndex(int x, int z) const;
    int GridColumns() const { return gridX_; }
    int GridRows() const { return gridZ_; }

    // Lines only (true) or rows filled in their points' colours.
    bool WireFrame = false;
    // The rows' outline (drawn over the fill; unused for a wire frame,
    // whose lines take the points' colours).
    TChartPen Pen;
    // A point's colour; without a handler the point's own colour, else the
    // series colour.
    std::function<TColor(TWaterFallSeries* Sender, int ValueIndex)> OnGetColor;
    TColor PointColor(int index);

    // The rows as the drawing takes them (grid order or runs).
    std::vector<TWaterfallRow> Rows() const;
    // The rows' screen polylines in drawing order (back to front).
    std::vector<std::vector<TPoint>> RowPolylines() const;

    void DrawSeries(TCanvas& canvas) override;

private:
    // Rows in drawing order.
    std::vector<TWaterfallRow> RowsBackToFront() const;
    int gridX_ = 0, gridZ_ = 0;
    std::vector<int> grid_;
};

// Points joined by a line in space (LinePen's width and style, the series
// colour); Pointer draws a symbol at each point while visible.
class TPoint3DSeries : public TCustom3DSeries {
public:
    using TCustom3DSeries::TCustom3DSeries;
    UnicodeString ClassName() const override { return "TPoint3DSeries"; }
    TSeriesPointer& Pointer() { return pointer_; }
    const TSeriesPointer& Pointer() const { return pointer_; }
    // The line's screen points (non-null points in order).
    std::vector<TPoint> ScreenPolyline() const;
    void DrawSeries(TCanvas& canvas) override;

private:
    TSeriesPointer pointer_;
};

// Turns the 3D view with the mouse: while Button is held, a move of dx
// pixels to the right adds dx degrees to the rotation and a move of dy
// pixels down adds dy degrees to the elevation (both kept in 0 to 359);
// OnRotate runs after each change. Only in the 3D view and while active.
class TRotateTool : public TTeeCustomTool {
public:
    using TTeeCustomTool::TTeeCustomTool;
    UnicodeString ClassName() const override { return "TRotateTool"; }
    TMouseButton Button = mbLeft;
    TNotifyEvent OnRotate;
    bool Rotating() const { return rotating_; }
    bool MouseDown(TMouseButton button, int x, int y) override;
    bool MouseMove(int x, int y) override;
    bool MouseUp(TMouseButton button, int x, int y) override;

private:
    bool rotating_ = false;
    int lastX_ = 0, lastY_ = 0;
};
