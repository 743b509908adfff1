// Charts: a chart control with four axes, line series with null points and
// the arrow, cursor and annotation tools.
//
// Data are logic here: series keep their values, labels, colours and null
// flags, writable in place, and the axes map values to pixels with the plot
// geometry of the last layout. The layout runs whenever a geometry question
// is asked after a change (size, range, data), so it is always current.
//
// Value-to-pixel rule: pos = start + (v - min) / (max - min) * (end - start),
// rounded to the nearest pixel; vertical axes run from the bottom (IEndPos)
// up to the top (IStartPos); Inverted swaps the ends; logarithmic axes map
// log10 of the values. An axis whose range is empty or reversed (max <= min)
// or, when logarithmic, not positive (min <= 0) maps every value to its
// low-value end; on a valid logarithmic axis values <= 0 map to the low-value
// end as well. Nothing divides by zero.
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "UnicodeString.h"

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class TChart;
class TChartSeries;
class TTeeCustomTool;
class TDragPointTool;
class TSeriesBandTool;

// A series point or series colour that follows the series' own colour.
constexpr TColor clTeeColor = clDefault;

// One column of series values (X or Y). Values are kept in the order they
// were added; writes through Value/operator[] mark the list modified, so
// MinValue and MaxValue are computed again.
class TChartValueList {
public:
    int Count() const { return static_cast<int>(values_.size()); }
    // 0 for an index out of range.
    double Value(int index) const;
    void SetValue(int index, double value);
    // Writable element; an index out of range gives a scratch value.
    double& operator[](int index);
    double operator[](int index) const { return Value(index); }
    // Writes values to the elements from first on, as SetValue each, those
    // past the end left out; the list and its series are told once, after
    // the writes, when any element was written.
    void SetValues(int first, std::span<const double> values);
    const std::vector<double>& Values() const { return values_; }

    // Smallest and largest of all values (null points included); 0 for an
    // empty list.
    double MinValue() const;
    double MaxValue() const;
    double GetMinValue() const { return MinValue(); }
    double GetMaxValue() const { return MaxValue(); }
    double Total() const;
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // The values are date-times (labels of an automatic axis are dates).
    bool DateTime = false;
    UnicodeString Name;

private:
    friend class TChartSeries;
    friend class TCustom3DSeries;
    void Touch();
    TChartSeries* series_ = nullptr;
    std::vector<double> values_;
    mutable double min_ = 0, max_ = 0;
    mutable bool modified_ = true;
    double scratch_ = 0;
};

// A pen with a visibility switch (grid lines, axis lines, series lines).
struct TChartPen : TPen {
    bool Visible = true;
};

enum TAxisLabelStyle { talAuto, talNone, talValue, talMark, talText, talPointValue };

struct TAxisItem {
    double Value = 0;
    UnicodeString Text;
};

// Custom axis labels: when the list is not empty the axis shows exactly
// these labels.
class TAxisItems {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    void Add(double value, const UnicodeString& text) { items_.push_back({value, text}); }
    void Clear() { items_.clear(); }
    // An empty item for an index out of range.
    TAxisItem Item(int index) const;

private:
    friend class TChartAxis;
    std::vector<TAxisItem> items_;
};

struct TChartAxisTitle {
    UnicodeString Caption;
    TFont Font;
    bool Visible = true;
};

// One label the layout placed: its value, text and pixel position along
// the axis.
struct TAxisLabel {
    double Value = 0;
    UnicodeString Text;
    int Pos = 0;
};

// One label as the last drawing put it on the chart: its text (after the
// axis' OnDrawLabel) and the box its lines took, in chart client pixels.
struct TAxisDrawnLabel {
    UnicodeString Text;
    TRect Bounds;
};

enum TAxisPositionUnits { muPercent, muPixels };

class TChartAxis {
public:
    TChartAxis(TChart* chart, bool horizontal, bool otherSide);

    TChart* ParentChart() const { return chart_; }
    bool Horizontal() const { return horizontal_; }
    bool OtherSide() const { return otherSide_; }
    void SetOtherSide(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);

    // Range. SetMinimum, SetMaximum and SetMinMax switch Automatic off;
    // while Automatic the range follows the active series on this axis
    // (their smallest and largest non-null value, no margin).
    double Minimum() const;
    double Maximum() const;
    void SetMinimum(double v);
    void SetMaximum(double v);
    void SetMinMax(double min, double max);
    bool Automatic() const { return automatic_; }
    void SetAutomatic(bool v);
    // Recomputes an automatic range from the series now.
    void AdjustMaxMin();

    // Desired label step; 0 lets the layout choose one.
    double Increment() const { return increment_; }
    void SetIncrement(double v);
    void SetDesiredIncrement(double v) { SetIncrement(v); }
    bool Logarithmic() const { return logarithmic_; }
    void SetLogarithmic(bool v);
    bool Inverted() const { return inverted_; }
    void SetInverted(bool v);
    // Part of the plot the axis covers, in percent (0 and 100 by default):
    // of the plot height from the top for vertical axes, of the plot width
    // from the left for horizontal ones.
    double StartPosition() const { return startPosition_; }
    double EndPosition() const { return endPosition_; }
    void SetStartPosition(double v);
    void SetEndPosition(double v);
    // Where the axis line stands, in percent of the plot size across the
    // axis, measured from its own side of the plot into the plot: 0 is on
    // the plot's edge, negative values move the axis outwards (the chart's
    // margins must leave room for it).
    double PositionPercent() const { return positionPercent_; }
    void SetPositionPercent(double v);
    // Unit of PositionPercent: percent of the plot size (the default) or
    // pixels, so that axes beside each other keep their distance whatever
    // the chart's size.
    TAxisPositionUnits PositionUnits() const { return positionUnits_; }
    void SetPositionUnits(TAxisPositionUnits v);
    // An axis of the chart's custom axes (owned by the chart).
    bool IsCustom() const { return custom_; }
    // Pixels kept free before the minimum and after the maximum.
    int MinimumOffset() const { return minimumOffset_; }
    int MaximumOffset() const { return maximumOffset_; }
    void SetMinimumOffset(int v);
    void SetMaximumOffset(int v);
    int MinorTickCount() const { return minorTickCount_; }
    void SetMinorTickCount(int v) { minorTickCount_ = v; }

    // Labels: time axes format with DateTimeFormat when it is not empty,
    // other axes with the values format (FormatFloat). Multi-line labels
    // break at blanks. LabelsSeparation is the minimum gap between labels in
    // percent of a label's size; 0 draws every label at the increment.
    const UnicodeString& DateTimeFormat() const { return dateTimeFormat_; }
    void SetDateTimeFormat(const UnicodeString& v);
    const UnicodeString& AxisValuesFormat() const { return valuesFormat_; }
    void SetAxisValuesFormat(const UnicodeString& v);
    int LabelsSeparation() const { return labelsSeparation_; }
    void SetLabelsSeparation(int v);
    bool LabelsMultiLine() const { return labelsMultiLine_; }
    void SetLabelsMultiLine(bool v);
    bool Labels() const { return labels_; }
    void SetLabels(bool v);
    // Text and mark styles take the labels of the points of the active
    // series on the axis (of null points too on a horizontal axis), each
    // label at one value once.
    TAxisLabelStyle LabelStyle() const { return labelStyle_; }
    void SetLabelStyle(TAxisLabelStyle v);
    TFont& LabelsFont();
    TAxisItems& Items();
    TChartAxisTitle& Title();
    TChartPen Grid;
    // Lines between the grid lines, MinorTickCount between two labels;
    // hidden by default.
    TChartPen MinorGrid;
    TChartPen AxisPen;
    int TickLength = 4;
    // The tick marks at the labels (drawn with AxisPen while visible), and
    // the short marks between them (drawn in the 3D view only, hidden by
    // default).
    TChartPen Ticks;
    TChartPen MinorTicks;
    // 3D view: depth of the grid lines in percent of the chart's depth, from
    // the front (0) to the back wall (100).
    double GridZPosition = 100;
    // 3D view: labels that fall on the axis' very ends are drawn; false
    // leaves them out.
    bool LabelsOnAxis = true;
    // The chart's depth axis (3D view): values map to depth pixels, the
    // minimum at the front (IStartPos 0), the maximum at the back
    // (IEndPos = the chart's Width3D()).
    bool IsDepthAxis() const { return depth_; }

    // The text a value gets as a label.
    UnicodeString LabelText(double value) const;

    // Asked (in the 2D view) for each label the axis is about to draw, with the text's
    // anchor (x, y: for vertical axes the right end of the text on the left
    // side, the left end on the right side, at the label's middle line; for
    // horizontal ones the text's centre at its top), a depth z (always 0),
    // the text and a draw flag that starts true. The handler may change
    // anchor, text and flag, and the text alignment of the chart's canvas
    // (ParentChart()->Canvas()->TextAlign: set to what fits the anchor
    // before the call, TA_RIGHT or TA_LEFT beside vertical axes, TA_CENTER
    // for horizontal ones), which then places each line at the anchor.
    std::function<void(TChartAxis* Sender, int& X, int& Y, int& Z, UnicodeString& Text,
                       bool& DrawLabel)>
        OnDrawLabel;

    // Geometry of the last layout, in chart client pixels.
    // Widest label text of the axis (one line).
    int MaxLabelsWidth() const;
    // Height of the label band (line height times lines).
    int LabelsHeight() const;
    // Ends of the axis along its direction: left/right for horizontal axes,
    // top/bottom for vertical ones.
    int IStartPos() const;
    int IEndPos() const;
    int IAxisSize() const { return IEndPos() - IStartPos(); }
    // Across the axis: the axis line, the labels' edge next to the axis line
    // (labels extend away from the plot from there), the labels' outer edge,
    // and the title's outer edge.
    int PosAxis() const;
    int PosLabels() const;
    int PosLabelsOuter() const;
    int PosTitle() const;
    // Labels the layout placed (value, text, pixel along the axis).
    std::vector<TAxisLabel> VisibleLabels() const;
    // Labels the last drawing of the chart drew, where it drew them.
    const std::vector<TAxisDrawnLabel>& DrawnLabels() const { return labelsDrawn_; }
    // The axis takes part in the layout (visible, and for the right and top
    // axes: used by an active series or given a range).
    bool IsShown() const;

    int CalcPosValue(double value) const;
    double CalcPosPoint(int pos) const;
    // Whether a point lies on the axis' label band.
    bool Clicked(int x, int y) const;

private:
    friend class TChart;
    friend class TChartCustomAxes;
    void Changed();
    // The font, items and title are handed out for writing: once they were,
    // the chart compares them (and TickLength, a plain field) with what its
    // last layout used instead of laying out again on every look at them.
    void Touched() { touched_ = true; }
    bool DiffersFromLayout() const;
    void KeepForLayout();
    // Value to pixel with the current geometry (no layout run).
    int PosOf(double value) const;
    double PosOfD(double value) const;
    double ValueOfD(double pos) const;
    double LowEnd() const;
    double HighEnd() const;
    bool Degenerate() const;
    std::vector<TChartSeries*> SeriesOnAxis() const;
    void ComputeLabels(TCanvas& measure);

    TChart* chart_;
    bool horizontal_;
    bool otherSide_;
    bool depth_ = false;
    bool visible_ = true;
    bool automatic_ = true;
    bool rangeSet_ = false;
    // The automatic range came from values of its series (not the default).
    bool rangeFromData_ = false;
    double min_ = 0, max_ = 0;
    double increment_ = 0;
    bool logarithmic_ = false;
    bool inverted_ = false;
    double startPosition_ = 0, endPosition_ = 100;
    double positionPercent_ = 0;
    TAxisPositionUnits positionUnits_ = muPercent;
    bool custom_ = false;
    int minimumOffset_ = 0, maximumOffset_ = 0;
    int minorTickCount_ = 3;
    UnicodeString dateTimeFormat_;
    UnicodeString valuesFormat_ = "#,##0.###";
    int labelsSeparation_ = 10;
    bool labelsMultiLine_ = false;
    bool labels_ = true;
    TAxisLabelStyle labelStyle_ = talAuto;
    TFont labelsFont_;
    TAxisItems items_;
    TChartAxisTitle title_;
    bool touched_ = false;
    int laidTickLength_ = 0;
    TFont laidFont_;
    std::vector<TAxisItem> laidItems_;
    TChartAxisTitle laidTitle_;

    // Layout results.
    int iStart_ = 0, iEnd_ = 0;
    int posAxis_ = 0, posLabels_ = 0, posLabelsOuter_ = 0, posTitle_ = 0;
    int maxLabelsWidth_ = 0, labelsHeight_ = 0;
    std::vector<TAxisLabel> labelsPlaced_;
    std::vector<TAxisDrawnLabel> labelsDrawn_;
};

// The chart's custom axes: vertical axes beside the four standard ones,
// created, owned and freed by the chart. Series and tools that use a removed
// axis fall back to the standard axes (or to none).
class TChartCustomAxes {
public:
    explicit TChartCustomAxes(TChart* chart) : chart_(chart) {}
    TChartCustomAxes(const TChartCustomAxes&) = delete;
    TChartCustomAxes& operator=(const TChartCustomAxes&) = delete;

    // A new vertical axis on the left side.
    TChartAxis* Add();
    int Count() const { return static_cast<int>(axes_.size()); }
    // nullptr for an index out of range.
    TChartAxis* Items(int index) const;
    // Frees the axis; an axis not of this chart is ignored.
    void Remove(TChartAxis* axis);
    void Clear();
    int IndexOf(const TChartAxis* axis) const;

private:
    TChart* chart_;
    std::vector<std::unique_ptr<TChartAxis>> axes_;
};

enum TVertAxis { aLeftAxis, aRightAxis, aBothVertAxis };
enum THorizAxis { aTopAxis, aBottomAxis, aBothHorizAxis };
// How null points are drawn: not at all and the line breaks (tnDontPaint),
// left out with the line joining their neighbours (tnSkip), or as ordinary
// points (tnIgnore).
enum TTreatNullsStyle { tnDontPaint, tnSkip, tnIgnore };

// How a mark gets its text when its item has none: the point's label, else
// its y value (smsLabelOrValue); the label only (smsLabel: points without a
// label get no mark); the y value only (smsValue).
enum TSeriesMarksStyle { smsLabelOrValue, smsLabel, smsValue };

// One point's mark. Colours left at clTeeColor follow the series' marks.
struct TMarksItem {
    // Own text (lines separated by CR or LF); empty: the marks' style decides.
    UnicodeString Text;
    bool Visible = true;
    // Drawn bold even when the marks' font is not.
    bool Bold = false;
    TColor Color = clTeeColor;
    TColor FrameColor = clTeeColor;
    TColor FontColor = clTeeColor;
    bool ShadowVisible = true;
    // A custom position: the mark's box is Bounds (chart pixels) and its
    // arrow runs from ArrowFrom to ArrowTo, instead of above the point.
    bool Custom = false;
    TRect Bounds;
    TPoint ArrowFrom, ArrowTo;
};

// Whether two mark boxes come closer than gap pixels.
bool MarksMeet(const TRect& a, const TRect& b, int gap = 1);
// box moved a row down (down) or up, below or above each of placed that it
// would meet, gap pixels apart, as often as it takes: where a label
// stacked with its neighbours stands.
TRect MarkClearOf(TRect box, const std::vector<TRect>& placed, bool down, int gap = 1);

// The text boxes a series draws above its points. A mark stands centred
// above its point, ArrowLength pixels higher, a line (Arrow) joining them.
// No mark is drawn for null points, hidden items or an empty final text
// (after OnGetMarkText). With Clip, marks are cut at the plot's edges and
// a mark wholly outside the plot is not drawn.
class TSeriesMarks {
public:
    explicit TSeriesMarks(TChartSeries* series) : series_(series) {}
    TSeriesMarks(const TSeriesMarks&) = delete;
    TSeriesMarks& operator=(const TSeriesMarks&) = delete;

    bool Visible = false;
    bool Clip = false;
    TSeriesMarksStyle Style = smsLabelOrValue;
    TFont Font;
    // Background and frame of the boxes.
    TColor Color = clWhite;
    TChartPen Frame;
    TChartPen Arrow;
    int ArrowLength = 8;
    // Pixels between the text and the box edges.
    int MarginLeft = 2, MarginTop = 1, MarginRight = 2, MarginBottom = 1;
    // Format of y values as mark text.
    UnicodeString ValueFormat = "#,##0.###";
    // Text direction in degrees; 90 runs the text upwards in a box as wide
    // as a line is high.
    int Angle = 0;
    // Boxes above points inside the plot's width, in the 2D view (custom
    // positions stay as set): one that would cross the plot's left, right
    // or top edge moves inside it (InsidePlot), one that a vertical cursor
    // line of the chart would run through moves beside the line
    // (BesideCursors), so that no text is cut or crossed.
    bool InsidePlot = false;
    bool BesideCursors = false;
    // A box above its point that would meet a mark drawn before it on the
    // chart (an earlier one of this series, or one of a series drawn
    // before) moves a row down below that mark, as often as it takes; when
    // that would take it past its point or the plot's bottom it moves up
    // instead, and when that leaves the plot too it stays where it stood.
    // Its arrow then ends at its box.
    bool KeepApart = false;

    // The mark of a point; items exist independently of the points (an
    // index beyond the points is kept for a point added later). A negative
    // or absurdly large index gives a scratch item.
    TMarksItem& Item(int index);
    // The item as it stands, without creating one.
    TMarksItem ItemOf(int index) const;
    // Rectangle the mark of a point took in the last drawing, in chart
    // pixels; empty when it was not drawn.
    TRect Positions(int index) const;
    // All items back to their defaults.
    void ClearItems() { items_.clear(); }
    // Every mark back above its point (custom positions dropped), texts kept.
    void ResetPositions();

    // The text the mark of a point gets before OnGetMarkText.
    UnicodeString DefaultText(int index) const;
    // Where the box of a point's mark, box when standing above the point,
    // is drawn: box itself unless InsidePlot or BesideCursors moves it.
    TRect Placed(int index, const TRect& box) const;

private:
    friend class TChartSeries;
    // Where KeepApart puts box, of a point at pixel row pointY, clear of
    // the boxes drawn before it.
    TRect Apart(const TRect& box, int pointY, const std::vector<TRect>& drawn) const;
    TChartSeries* series_;
    std::vector<TMarksItem> items_;
    std::vector<TRect> positions_;
    TMarksItem scratch_;
};

class TChartSeries : public TComponent {
public:
    explicit TChartSeries(TComponent* AOwner);
    ~TChartSeries() override;
    UnicodeString ClassName() const override { return "TChartSeries"; }

    TChart* ParentChart() const { return chart_; }
    // Adds the series to the chart (out of its former one); nullptr removes it.
    void SetParentChart(TChart* chart);

    int Count() const { return XValues_.Count(); }
    // Appends a point; returns its index.
    int AddXY(double x, double y, const UnicodeString& label = "", TColor color = clTeeColor);
    // A point at x = Count().
    int Add(double y, const UnicodeString& label = "", TColor color = clTeeColor);
    // A null point at x = Count() (y 0), or at (x, y).
    int AddNull(const UnicodeString& label = "");
    int AddNullXY(double x, double y, const UnicodeString& label = "");
    void SetNull(int index, bool isNull = true);
    bool IsNull(int index) const;
    // Indexes out of range are ignored.
    void Delete(int index);
    virtual void Delete(int start, int count);
    virtual void Clear();

    TChartValueList* XValues() { return &XValues_; }
    TChartValueList* YValues() { return &YValues_; }
    const TChartValueList* XValues() const { return &XValues_; }
    const TChartValueList* YValues() const { return &YValues_; }
    double XValue(int index) const { return XValues_.Value(index); }
    double YValue(int index) const { return YValues_.Value(index); }
    void SetXValue(int index, double v);
    void SetYValue(int index, double v);
    // Point labels; "" for an index out of range.
    UnicodeString Labels(int index) const;
    void SetLabels(int index, const UnicodeString& text);
    // A point's colour; clTeeColor follows SeriesColor.
    TColor ValueColor(int index) const;
    void SetValueColor(int index, TColor color);

    // Smallest and largest non-null values; 0 without such points.
    double MinXValue() const;
    double MaxXValue() const;
    double MinYValue() const;
    double MaxYValue() const;

    bool Active() const { return active_; }
    void SetActive(bool v);
    const UnicodeString& Title() const { return title_; }
    void SetTitle(const UnicodeString& v) { title_ = v; }
    TColor SeriesColor() const { return color_; }
    void SetSeriesColor(TColor v) { color_ = v; }
    TVertAxis VertAxis() const { return vertAxis_; }
    void SetVertAxis(TVertAxis v);
    THorizAxis HorizAxis() const { return horizAxis_; }
    void SetHorizAxis(THorizAxis v);
    // The axes the series is drawn against (the left one for aBothVertAxis,
    // the bottom one for aBothHorizAxis); nullptr without a chart.
    TChartAxis* GetVertAxis() const;
    TChartAxis* GetHorizAxis() const;
    bool UsesAxis(const TChartAxis* axis) const;
    // A custom axis of the same chart the series is drawn against instead
    // of VertAxis(); nullptr gives the standard axis back.
    TChartAxis* CustomVertAxis() const { return customVert_; }
    void SetCustomVertAxis(TChartAxis* axis);
    TTreatNullsStyle TreatNulls = tnDontPaint;
    TChartPen LinePen;

    // Hit test in chart pixels: the index of the point whose pointer (or,
    // without a visible pointer, whose pixel within 3 pixels) lies under
    // (x, y), else the first point of the line piece within 3 pixels of
    // it; -1 when nothing of the series is there (also while inactive).
    virtual int Clicked(int x, int y) const;
    // A click on the series (its hit test found ValueIndex).
    std::function<void(TChartSeries* Sender, int ValueIndex, TMouseButton Button,
                       TShiftState Shift, int X, int Y)>
        OnClick;

    TSeriesMarks* Marks() { return &marks_; }
    const TSeriesMarks* Marks() const { return &marks_; }
    std::function<void(TChartSeries* Sender, int ValueIndex, UnicodeString& MarkText)>
        OnGetMarkText;
    // Around the drawing of the series' values (not of its marks, which are
    // drawn after all series). A clip set there (TChart::ClipCanvas) ends
    // with the series at the latest.
    TNotifyEvent OnBeforeDrawValues;
    TNotifyEvent OnAfterDrawValues;

    // Pixel of a point, or of a value, on the series' axes (a polar series
    // places its points around its circle instead).
    virtual int CalcXPos(int index) const;
    virtual int CalcYPos(int index) const;
    int CalcXPosValue(double v) const;
    int CalcYPosValue(double v) const;

    // Draws the series into the plot (canvas origin at the chart's origin).
    virtual void DrawSeries(TCanvas& canvas);
    // The polylines a line series draws, in chart pixels (a null point
    // not painted breaks the line).
    std::vector<std::vector<TPoint>> Polylines(bool stairs = false) const;

    // The values the depth axis reads (3D series); none for 2D series.
    virtual const TChartValueList* DepthValues() const { return nullptr; }

protected:
    // Draws the polylines, as steps when stairs is set.
    void DrawLines(TCanvas& canvas, bool stairs);
    // Pixel rectangle a point's pointer covers; empty when the series has
    // no visible pointer.
    virtual TRect PointerRect(int index) const;
    // Whether the point is drawn: not null, or nulls are ignored.
    bool IsPainted(int index) const;
    // The pairs of painted points a line joins, in order (previous, next); a
    // null point that is not painted breaks the line.
    std::vector<std::pair<int, int>> PaintedSegments() const;

private:
    friend class TChart;
    friend class TChartValueList;
    friend class TSeriesMarks;
    void Changed();
    // Draws the marks into canvas; clipped: only those with Clip.
    void DrawMarks(TCanvas& canvas, bool clipped);
    // Where a press counts as one on the point: its pointer, or a few
    // pixels around it.
    TRect PointHitRect(int index) const;
    TChart* chart_ = nullptr;
    TChartValueList XValues_, YValues_;
    std::vector<UnicodeString> labels_;
    std::vector<TColor> colors_;
    std::vector<bool> nulls_;
    bool active_ = true;
    UnicodeString title_;
    TColor color_ = clRed;
    TVertAxis vertAxis_ = aLeftAxis;
    THorizAxis horizAxis_ = aBottomAxis;
    TChartAxis* customVert_ = nullptr;
    TSeriesMarks marks_{this};
    // Drag tools working on this series; they let go of it when it goes.
    friend class TDragPointTool;
    std::vector<TDragPointTool*> dragTools_;
    // Band tools filling from or to this series; they let go of it when it goes.
    friend class TSeriesBandTool;
    std::vector<TSeriesBandTool*> bandTools_;
};

// psNothing: no symbol at that point.
enum TSeriesPointerStyle {
    psRectangle,
    psCircle,
    psTriangle,
    psDownTriangle,
    psCross,
    psDiamond,
    psNothing
};

// The symbols a line series draws at its non-null points: centred on the
// point, 2 * HorizSize + 1 pixels wide and 2 * VertSize + 1 high, filled
// with Color (clTeeColor: the point's colour) and framed with Pen.
struct TSeriesPointer {
    bool Visible = false;
    TSeriesPointerStyle Style = psRectangle;
    int HorizSize = 4;
    int VertSize = 4;
    TColor Color = clTeeColor;
    TChartPen Pen;
};

// What the line series share: with Stairs each point is joined to the next
// by a horizontal line to the next x, then a vertical one to the next y.
class TCustomLineSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;
    UnicodeString ClassName() const override { return "TCustomLineSeries"; }
    bool Stairs = false;
    void DrawSeries(TCanvas& canvas) override;
    TSeriesPointer& Pointer() { return pointer_; }
    const TSeriesPointer& Pointer() const { return pointer_; }
    // The symbol of one point: asked per point while set, else the
    // pointer's Style. A point with psNothing has no symbol (and no
    // pointer area for the hit test).
    std::function<TSeriesPointerStyle(TChartSeries* Sender, int ValueIndex)> OnGetPointerStyle;
    TSeriesPointerStyle PointerStyle(int index) const;

protected:
    TRect PointerRect(int index) const override;

private:
    TSeriesPointer pointer_;
};

class TFastLineSeries : public TCustomLineSeries {
public:
    using TCustomLineSeries::TCustomLineSeries;
    UnicodeString ClassName() const override { return "TFastLineSeries"; }
};

class TLineSeries : public TCustomLineSeries {
public:
    using TCustomLineSeries::TCustomLineSeries;
    UnicodeString ClassName() const override { return "TLineSeries"; }
};

// Bars from the axis origin (0, or the nearer end of a linear axis when 0
// lies outside it; the low end of a logarithmic axis) up to each point's y,
// centred on its x, in the point's colour and outlined with BarPen. The
// width is BarWidth pixels when that is above 0, else BarWidthPercent of the
// pixel distance between neighbouring points (of the plot width for a single
// point), at least 1. A null point has no bar. Bars of several series never
// stand side by side: at the same x they overlap, the later series on top.
class TBarSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;
    UnicodeString ClassName() const override { return "TBarSeries"; }
    int BarWidth = 0;
    int BarWidthPercent = 70;
    TChartPen BarPen;
    // Rectangle of a point's bar in chart pixels; empty for a null point or
    // an index out of range.
    TRect BarBounds(int index) const;
    void DrawSeries(TCanvas& canvas) override;
};

// One filled piece of an area series: the outline in chart pixels and its
// fill colour.
struct TAreaPiece {
    std::vector<TPoint> Points;
    TColor Color = clTeeColor;
};

// The area between the line and the axis origin (0, or with UseYOrigin the
// value YOrigin; the nearer end of the vertical axis when it lies outside
// the axis' range). Each piece runs from a point
// to the next one; with Stairs it keeps the point's height up to the next
// x. With ColorEachPoint a piece takes the colour of the point that starts
// it, else the series colour. A null point not painted breaks the area; the
// line itself is drawn on top while LinePen is visible.
class TAreaSeries : public TCustomLineSeries {
public:
    using TCustomLineSeries::TCustomLineSeries;
    UnicodeString ClassName() const override { return "TAreaSeries"; }
    bool ColorEachPoint = false;
    // Fill down (or up) to YOrigin instead of 0, so that an area can fill
    // a band that does not start at 0.
    bool UseYOrigin = false;
    double YOrigin = 0;
    // The pieces the series fills, in point order; pieces without width are
    // left out.
    std::vector<TAreaPiece> AreaPieces() const;
    void DrawSeries(TCanvas& canvas) override;
};

// ------------------------------------------------------------------- polar

class TPolarSeries;

// One circle label: the index j of its grid line (at j * AngleIncrement
// degrees), the angle its text names, the text and the box it is drawn in.
struct TPolarCircleLabel {
    int Index = 0;
    double Angle = 0;
    UnicodeString Text;
    TRect Bounds;
};

// Points (angle, radius) around a circle: X values are angles in degrees,
// Y values radii on the series' vertical axis (the radius axis), whose
// minimum lies at the centre and whose maximum on the circle. The radius
// axis is read linearly; an empty or reversed range, a radius below the
// minimum or one that is not a number puts the point at the centre.
//
// Circle: all polar series of a chart share one, set by the chart's first
// active polar series (the grid series): centred in the plot, inset on each
// side by the room its circle labels need (while CircleLabels is set: the
// text width of "360°" plus CircleLabelsMargin left and right, the
// text height plus the margin above and below), with the radii XRadius and
// YRadius half the remaining width and height, both the smaller one when
// Circled is set.
//
// Angles: angle a of a point stands at a + RotationAngle degrees,
// counter-clockwise from the right: x = CircleXCenter + round(rx cos t),
// y = CircleYCenter - round(ry sin t), t in radians, rx and ry the radii
// scaled by the radius' place on the radius axis. ClockWiseLabels changes
// only the labels: the grid line at g degrees is labelled (360 - g) mod 360,
// so a caller that wants a point at its labelled angle negates the angle.
//
// Drawing (approximate): the grid series draws the circle background
// (CircleBackColor), rings at the radius axis' labels (with that axis' Grid
// pen), spokes every AngleIncrement degrees (with the horizontal axis' Grid
// pen), the circle (CirclePen) and the circle labels. The chart draws no
// straight grid for an axis that only polar series use. Every series then
// fills the polygon of its points (Brush, Transparency mixed with the plot
// colour), draws its line (closed with CloseCircle) and its pointers.
class TPolarSeries : public TCustomLineSeries {
public:
    explicit TPolarSeries(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TPolarSeries"; }

    // Appends the point (angle in degrees, radius); returns its index.
    int AddPolar(double angle, double radius, const UnicodeString& label = "",
                 TColor color = clTeeColor);
    // The values, writable in place: angles are the X values, radii the Y.
    TChartValueList* AngleValues() { return XValues(); }
    TChartValueList* RadiusValues() { return YValues(); }
    const TChartValueList* AngleValues() const { return XValues(); }
    const TChartValueList* RadiusValues() const { return YValues(); }

    bool Circled = false;
    // Degrees between grid spokes and between circle labels; a value that
    // is not above 0 draws neither.
    double AngleIncrement = 30;
    double RotationAngle = 0;
    bool ClockWiseLabels = false;
    bool CircleLabels = false;
    TFont CircleLabelsFont;
    // Pixels between the circle and its labels.
    int CircleLabelsMargin = 4;
    TColor CircleBackColor = clNone;
    TChartPen CirclePen;
    // Fill of the polygon the points span (bsClear: none); Transparency in
    // percent, 0 opaque .. 100 invisible.
    TBrush Brush{clWhite, bsClear};
    int Transparency = 0;
    // The line also joins the last point back to the first.
    bool CloseCircle = false;

    // Asked for the text of each circle label, with the angle the label
    // names (degrees, 0 .. 360) and its index j; Text starts as the angle
    // with up to two decimals and a degree sign. An empty text draws none.
    std::function<void(TPolarSeries* Sender, double Angle, int Index, UnicodeString& Text)>
        OnGetCircleLabel;

    // Geometry of the current layout, in chart pixels.
    TRect CircleRect() const;
    int CircleXCenter() const;
    int CircleYCenter() const;
    int XRadius() const;
    int YRadius() const;
    // The pixel point at angle (radians, RotationAngle added) on an ellipse
    // of the given pixel radii around the circle's centre.
    void AngleToPos(double angle, double xRadius, double yRadius, int& x, int& y) const;
    // Place of a radius on the radius axis: 0 at the centre, 1 on the circle.
    double RadiusFraction(double radius) const;
    int CalcXPos(int index) const override;
    int CalcYPos(int index) const override;
    // The circle labels as the series would draw them (none unless it is
    // the grid series and CircleLabels is set); runs OnGetCircleLabel.
    std::vector<TPolarCircleLabel> CircleLabelList();
    // The chart's first active polar series, which sets the circle and
    // draws the grid; this series without a chart.
    const TPolarSeries* GridSeries() const;

    void DrawSeries(TCanvas& canvas) override;

private:
    struct Room {
        bool valid = false;
        bool labels = false;
        TFont font;
        int margin = 0;
        int x = 0, y = 0;
    };
    // Room the circle labels take beside the circle (cached per font).
    void LabelRoom(int& x, int& y) const;
    void DrawGrid(TCanvas& canvas);
    mutable Room room_;
};

// ------------------------------------------------------------------- tools

class TTeeCustomTool : public TComponent {
public:
    explicit TTeeCustomTool(TComponent* AOwner);
    ~TTeeCustomTool() override;
    UnicodeString ClassName() const override { return "TTeeCustomTool"; }

    TChart* ParentChart() const { return chart_; }
    void SetParentChart(TChart* chart);
    bool Active() const { return active_; }
    void SetActive(bool v);

    // Drawing after the series; mouse input in chart pixels, true when the
    // tool took it.
    virtual void Draw(TCanvas&) {}
    // A tool that answers true is drawn before the series, clipped to the
    // plot, instead of over everything.
    virtual bool DrawsBehindSeries() const { return false; }
    virtual bool MouseDown(TMouseButton, int, int) { return false; }
    virtual bool MouseMove(int, int) { return false; }
    virtual bool MouseUp(TMouseButton, int, int) { return false; }

protected:
    friend class TChart;
    TChart* chart_ = nullptr;
    bool active_ = true;
};

class TTeeCustomToolAxis : public TTeeCustomTool {
public:
    using TTeeCustomTool::TTeeCustomTool;
    TChartAxis* Axis() const { return axis_; }
    void SetAxis(TChartAxis* axis) { axis_ = axis; }

protected:
    TChartAxis* axis_ = nullptr;
};

enum TAxisArrowToolPosition { aaStart, aaEnd, aaBoth };

// Arrows at the ends of an axis; a click scrolls the axis by ScrollPercent
// of its range through the chart's scroll request (OnAllowScroll, OnScroll),
// then runs OnClick. The start arrow (left, or top on a vertical axis) moves
// the range towards larger values on a horizontal axis and towards smaller
// values on a vertical one, the end arrow the other way; ScrollInverted
// reverses both.
class TAxisArrowTool : public TTeeCustomToolAxis {
public:
    using TTeeCustomToolAxis::TTeeCustomToolAxis;
    UnicodeString ClassName() const override { return "TAxisArrowTool"; }

    TAxisArrowToolPosition Position() const { return position_; }
    void SetPosition(TAxisArrowToolPosition v) { position_ = v; }
    void SetPosition(int v) {
        position_ = static_cast<TAxisArrowToolPosition>(v < 0 || v > 2 ? 2 : v);
    }
    int Length = 16;
    double ScrollPercent = 10;
    bool ScrollInverted = false;
    // Fill of both arrows; the outline stays black.
    TBrush Brush{clBlack, bsSolid};
    std::function<void(TAxisArrowTool* Sender, bool AtStart)> OnClick;

    // What a click on an arrow does (also when that arrow is not shown).
    void Click(bool atStart);
    // Hit areas of the arrows in chart pixels (empty without an axis).
    TRect ArrowRect(bool atStart) const;

    void Draw(TCanvas& canvas) override;
    bool MouseDown(TMouseButton button, int x, int y) override;

private:
    TAxisArrowToolPosition position_ = aaBoth;
};

// cssScope: a cross-hair whose lines stop at a small square frame around the
// crossing point, so the point under the cursor stays visible.
enum TCursorToolStyle { cssHorizontal, cssVertical, cssBoth, cssScope };

// A cursor at (XValue, YValue) on the series' axes (the chart's bottom and
// left axes without a series). MoveTo is the user dragging it.
class TCursorTool : public TTeeCustomTool {
public:
    using TTeeCustomTool::TTeeCustomTool;
    UnicodeString ClassName() const override { return "TCursorTool"; }

    double XValue() const { return x_; }
    double YValue() const { return y_; }
    void SetXValue(double v) { x_ = v; }
    void SetYValue(double v) { y_ = v; }
    TCursorToolStyle Style = cssBoth;
    // Pixels from the crossing point to the sides of the scope style's frame.
    int ScopeSize = 4;
    TChartSeries* Series = nullptr;
    // With a series, MoveTo snaps to the point nearest in x.
    bool Snap = false;
    TChartPen Pen;
    // Runs after MoveTo with the pixel position and the new values.
    std::function<void(TCursorTool* Sender, int x, int y, double XValue, double YValue,
                       TChartSeries* Series, int ValueIndex)>
        OnChange;
    // Runs after OnChange when a snapping MoveTo chose another point than
    // the one before, with the new point's index.
    std::function<void(TCursorTool* Sender, int ValueIndex)> OnSnapChange;

    // Pixels around a cursor line within which a press takes the cursor.
    int ClickTolerance = 3;
    // A drag of the cursor begins (State 1) or ends (State 2).
    std::function<void(TCursorTool* Sender, int State)> OnDragChange;
    // Index of the point the last snapping MoveTo chose; -1 if none.
    int SnapIndex() const { return snapIndex_; }
    void MoveTo(int x, int y);
    void Draw(TCanvas& canvas) override;
    // The left button pressed within ClickTolerance pixels of a cursor line
    // in the plot (or, in the scope style, of its frame or inside it) takes
    // the cursor; each move then is a MoveTo until the release. In the 3D
    // view the cursor stands on the front plane (depth 0) and is found and
    // moved through the projection.
    bool MouseDown(TMouseButton button, int x, int y) override;
    bool MouseMove(int x, int y) override;
    bool MouseUp(TMouseButton button, int x, int y) override;

    // The cursor's lines on the screen (3D view: projected at depth 0),
    // vertical line first when shown; in the scope style each line is cut
    // into its parts before and after the frame.
    std::vector<std::pair<TPoint, TPoint>> ScreenLines() const;
    // The scope style's frame on the screen, its sides ScopeSize pixels from
    // the crossing point (right and bottom exclusive); empty in other styles.
    TRect ScopeRect() const;
    // Draws ScreenLines and, in the scope style, the frame with the current pen.
    void DrawLines(TCanvas& canvas) const;

private:
    TChartAxis* HorizAxis() const;
    TChartAxis* VertAxis() const;
    // A press within ClickTolerance of a projected cursor line.
    bool Near3D(int x, int y) const;
    // A press within ClickTolerance of the scope frame or inside it.
    bool NearScope(int x, int y) const;
    // The crossing point on the screen.
    TPoint ScreenCentre() const;
    double x_ = 0, y_ = 0;
    int snapIndex_ = -1;
    bool dragging_ = false;
};

enum TAnnotationPosition { ppLeftTop, ppLeftBottom, ppRightTop, ppRightBottom };

// A text box on the chart, at Position in a corner of the chart or, once
// SetLeft or SetTop was called, at its own place.
class TAnnotationTool : public TTeeCustomTool {
public:
    using TTeeCustomTool::TTeeCustomTool;
    UnicodeString ClassName() const override { return "TAnnotationTool"; }

    const UnicodeString& Text() const { return text_; }
    void SetText(const UnicodeString& v) { text_ = v; }
    TAnnotationPosition Position = ppLeftTop;
    TFont Font;
    TColor Color = clWhite;
    bool CustomPosition() const { return custom_; }
    void SetLeft(int v);
    void SetTop(int v);
    // Box in chart pixels (text extent plus padding).
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    TRect Bounds() const;
    // The box the chart's last drawing drew, in chart pixels; empty when
    // that drawing drew none (inactive, no text).
    const TRect& DrawnBounds() const { return drawn_; }
    void Draw(TCanvas& canvas) override;

private:
    friend class TChart;
    UnicodeString text_;
    bool custom_ = false;
    int left_ = 0, top_ = 0;
    TRect drawn_{};
};

// A band across the plot between StartValue and EndValue of its axis: a
// vertical strip for a horizontal axis, a horizontal one for a vertical
// axis; Transparency (percent, 0 opaque .. 100 invisible) mixes the colour
// with what lies below. StartLine and EndLine are drawn at the two values.
// Drawn after the grid and before the series.
class TColorBandTool : public TTeeCustomToolAxis {
public:
    using TTeeCustomToolAxis::TTeeCustomToolAxis;
    UnicodeString ClassName() const override { return "TColorBandTool"; }

    double StartValue = 0;
    double EndValue = 0;
    TColor Color = clWhite;
    int Transparency = 0;
    TChartPen StartLine;
    TChartPen EndLine;
    // Behind the series (the default) or in front of them; in front only the
    // edges and a frame are drawn so the series stay readable.
    bool DrawBehind = true;
    // With a flag set, the left button pressed within 3 pixels of that edge
    // drags it: each move sets its value to the one under the mouse and runs
    // OnResized.
    bool ResizeStart = false;
    bool ResizeEnd = false;
    std::function<void(TColorBandTool* Sender)> OnResized;

    // The band in chart pixels, clipped to the plot; empty while inactive or
    // without an axis.
    TRect BandRect() const;
    // The edge being dragged: 0 none, 1 start, 2 end.
    int DraggedEdge() const { return dragEdge_; }
    bool DrawsBehindSeries() const override { return false; }
    void Draw(TCanvas& canvas) override;
    bool MouseDown(TMouseButton button, int x, int y) override;
    bool MouseMove(int x, int y) override;
    bool MouseUp(TMouseButton button, int x, int y) override;

private:
    int dragEdge_ = 0;
};

// A line across the plot at Value of its axis: a horizontal line for a
// vertical axis (standard or custom), a vertical line for a horizontal axis.
// Drawn over the series while active; nothing is drawn without an axis or
// when the value lies outside the axis' visible range.
class TColorLineTool : public TTeeCustomToolAxis {
public:
    explicit TColorLineTool(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TColorLineTool"; }

    double Value = 0;
    TChartPen Pen;

    // Pixel row (vertical axis) or column (horizontal axis) of the line in
    // chart pixels; -1 when nothing would be drawn.
    int LinePos() const;
    void Draw(TCanvas& canvas) override;
};

// Fills the area between two series of one chart (an envelope of minima and
// maxima), below the series and clipped to the plot. Each series is drawn
// against its own axes; the band joins the painted points of Series in
// order and those of Series2 in reverse, so both should run over the same
// x range. A null point that is not painted breaks the band: each run of
// painted points of the two series, paired by index, is one piece. Nothing
// is drawn while inactive, without both series, or when either is not a
// series of the tool's chart or not active.
class TSeriesBandTool : public TTeeCustomTool {
public:
    explicit TSeriesBandTool(TComponent* AOwner);
    ~TSeriesBandTool() override;
    UnicodeString ClassName() const override { return "TSeriesBandTool"; }

    TChartSeries* Series() const { return series_[0]; }
    TChartSeries* Series2() const { return series_[1]; }
    void SetSeries(TChartSeries* series) { Bind(0, series); }
    void SetSeries2(TChartSeries* series) { Bind(1, series); }
    TBrush Brush;
    TChartPen Pen;

    // The polygons the tool fills, in chart pixels.
    std::vector<std::vector<TPoint>> BandPolygons() const;
    bool DrawsBehindSeries() const override { return true; }
    void Draw(TCanvas& canvas) override;

private:
    friend class TChartSeries;
    void Bind(int which, TChartSeries* series);
    TChartSeries* series_[2] = {nullptr, nullptr};
};

enum TDragPointStyle { dsX, dsY, dsBoth };

// Lets the user move the points of a series with the left mouse button: a
// press on a point (the series' hit test on a point, not on a line piece)
// selects it and runs OnSelect; moving the mouse then sets the point's x
// (dsX), y (dsY) or both to the values under the mouse and runs OnDrag;
// releasing the button ends the drag. Without a series, or while inactive,
// the tool takes no input.
class TDragPointTool : public TTeeCustomTool {
public:
    using TTeeCustomTool::TTeeCustomTool;
    ~TDragPointTool() override;
    UnicodeString ClassName() const override { return "TDragPointTool"; }

    TChartSeries* Series() const { return series_; }
    void SetSeries(TChartSeries* series);
    TDragPointStyle DragStyle = dsBoth;
    std::function<void(TDragPointTool* Sender, int Index)> OnDrag;
    std::function<void(TDragPointTool* Sender, int Index)> OnSelect;

    // Index of the point being dragged; -1 when none.
    int DragIndex() const { return index_; }

    bool MouseDown(TMouseButton button, int x, int y) override;
    bool MouseMove(int x, int y) override;
    bool MouseUp(TMouseButton button, int x, int y) override;

private:
    friend class TChartSeries;
    TChartSeries* series_ = nullptr;
    int index_ = -1;
};

// Marks the user may drag; it keeps its flag only (active or not) and the
// series it is meant for.
class TDragMarksTool : public TTeeCustomTool {
public:
    using TTeeCustomTool::TTeeCustomTool;
    UnicodeString ClassName() const override { return "TDragMarksTool"; }
    TChartSeries* Series = nullptr;
};

// ------------------------------------------------------------------- chart

enum TPanningMode { pmNone, pmHorizontal, pmVertical, pmBoth };
enum TTeeZoomDirection { tzdHorizontal, tzdVertical, tzdBoth };

struct TChartZoom {
    bool Allow = true;
    TTeeZoomDirection Direction = tzdBoth;
    TMouseButton MouseButton = mbLeft;
    // A drag up or to the left zooms as well (onto the rectangle it spans)
    // instead of undoing the zoom.
    bool UpLeftZooms = false;
    // A drag shorter than this (in both directions) does not zoom.
    int MinimumPixels = 16;
};

struct TChartTitle {
    UnicodeString Text;
    bool Visible = true;
    TFont Font;
};

// The 3D view (TChart::View3D). Angles in whole degrees, 0 to 360;
// Zoom in percent; offsets in screen pixels. Only the parallel projection
// is built: Perspective and Orthogonal are kept for the callers and do not
// change the drawing.
//
// Projection of a point (x, y, z): x and y are chart pixels of the front
// plane (as the axes give them), z the depth in pixels from the front (0)
// to the back (D = TChart::Width3D()). With (cx, cy) the centre of the
// plot rectangle, cz = D / 2, r = Rotation and e = Elevation in radians
// and s = Zoom / 100:
//   u = (x - cx) cos r - (z - cz) sin r
//   w = (x - cx) sin r + (z - cz) cos r
//   X = cx + HorizOffset + s u
//   Y = cy + VertOffset  + s ((y - cy) cos e + w sin e)
// Rotation and elevation 360 (or 0) at zoom 100 without offsets leave the
// front plane where the 2D chart has it. Rotation 340 and elevation 340
// show the depth running up and to the right, the surface from above.
struct TView3DOptions {
    int Rotation = 360;
    int Elevation = 360;
    int Zoom = 100;
    int HorizOffset = 0;
    int VertOffset = 0;
    int Perspective = 0;
    bool Orthogonal = false;
};

// The projection of one view, computed once for many points (the formula
// above). Unproject* are the inverses on a plane (TChart's of the same
// names).
struct TProjection3D {
    double cx = 0, cy = 0, cz = 0;
    double cosR = 1, sinR = 0, cosE = 1, sinE = 0;
    double s = 1;
    double offH = 0, offV = 0;
    void Apply(double x, double y, double z, double& sx, double& sy) const;
    // Rounded to the nearest pixel (kept within +-1e6).
    TPoint Point(double x, double y, double z) const;
    bool UnprojectOnPlaneX(double sx, double sy, double planeX, double& y, double& z) const;
    bool UnprojectOnPlaneZ(double sx, double sy, double planeZ, double& x, double& y) const;
};

// A wall of the 3D view: the left and right walls stand at the plot's left
// and right edges across the depth, the back wall at the full depth, the
// bottom wall at the plot's bottom. StartPosition and EndPosition are the
// part of the plot height the left, right and back walls cover, in percent
// from the top (as the vertical axes' positions). A wall is filled with
// Color (clNone: not filled) and outlined with Pen.
struct TChartWall {
    bool Visible = true;
    TColor Color = clWhite;
    TChartPen Pen;
    double StartPosition = 0;
    double EndPosition = 100;
};

// Mouse wheel over a chart: Handled starts false.
using TChartMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta,
                                                 TPoint MousePos, bool& Handled)>;

// The program's switch for the mouse wheel on charts: while false, wheel
// turns never reach a chart (TChart::MouseWheel does nothing).
extern bool TeeUseMouseWheel;

using TAllowScrollEvent =
    std::function<void(TChartAxis* Sender, double& AMin, double& AMax, bool& AllowScroll)>;

class TChart : public TCustomControl {
public:
    explicit TChart(TComponent* AOwner);
    ~TChart() override;
    UnicodeString ClassName() const override { return "TChart"; }

    TChartAxis* LeftAxis() { return &left_; }
    TChartAxis* RightAxis() { return &right_; }
    TChartAxis* TopAxis() { return &top_; }
    TChartAxis* BottomAxis() { return &bottom_; }
    // The four axes: left, top, right, bottom.
    TChartAxis* Axes(int index);
    TChartCustomAxes* CustomAxes() { return &custom_; }

    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries* Series(int index) const;
    void AddSeries(TChartSeries* series) { series->SetParentChart(this); }
    void RemoveSeries(TChartSeries* series);
    // Swaps two series' places in the list (later ones are drawn on top);
    // nothing unless both are series of this chart.
    void ExchangeSeries(int a, int b);
    void ExchangeSeries(TChartSeries* a, TChartSeries* b);
    int ToolsCount() const { return static_cast<int>(tools_.size()); }
    TTeeCustomTool* Tools(int index) const;

    TPanningMode AllowPanning() const { return panning_; }
    void SetAllowPanning(TPanningMode v) { panning_ = v; }
    void SetAllowPanning(int v) { panning_ = static_cast<TPanningMode>(v & 3); }
    TMouseButton ScrollMouseButton = mbRight;
    TChartZoom Zoom;
    TChartTitle Title;
    // Pixels between the control's edge and the axes' labels.
    int MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
    TColor PlotColor = clWhite;

    // Plot rectangle of the current layout and its size and centre.
    TRect ChartRect() const;
    int ChartWidth() const { return ChartRect().Width(); }
    int ChartHeight() const { return ChartRect().Height(); }
    int ChartXCenter() const;
    int ChartYCenter() const;

    // The canvas the chart is drawing on (label handlers set its
    // TextAlign); outside a drawing a canvas that only measures.
    TCanvas* Canvas() { return canvas_ ? canvas_ : &measure_; }

    // The chart drawn over r (the chart's size when r is empty) on
    // backColor in place of the chart's colour: a 24-bit bitmap of r's
    // size, or a picture of r's size.
    std::unique_ptr<TBitmap> TeeCreateBitmap(TColor backColor, const TRect& r);
    std::unique_ptr<TMetafile> TeeCreateMetafile(const TRect& r);
    // The same drawing as TeeCreateBitmap kept as vectors, for printing.
    std::unique_ptr<TVectorPicture> TeeCreateVectorPicture(TColor backColor, const TRect& r);

    // Lays the chart out for its client rectangle, if anything changed.
    void EnsureLayout() const;
    // Draws the chart into r of the canvas (laid out for r's size).
    void Draw(TCanvas& canvas, const TRect& r);
    void Paint(TCanvas& canvas) override;

    // A scroll request for one axis: OnAllowScroll may change or refuse
    // it; an allowed range is set. Returns whether it was allowed.
    bool RequestScroll(TChartAxis* axis, double newMin, double newMax);
    // Moves the axes of the panning directions by a mouse movement of
    // (dx, dy) pixels, asking OnAllowScroll per axis, then runs OnScroll.
    void PanBy(int dx, int dy);
    // Zooms the axes of Zoom.Direction to a pixel rectangle; runs OnZoom.
    void ZoomRect(const TRect& r);
    // Gives the axes back the ranges they had before the first zoom
    // (automatic ones become automatic again); runs OnUndoZoom.
    void UndoZoom();

    // A left press with ssDouble is the second press of a double click: it
    // runs DblClick and starts no drag. Every press is remembered.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // Client point of the last press (so a double-click handler knows where).
    TPoint MouseDownPoint() const { return mouseDown_; }
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    TAllowScrollEvent OnAllowScroll;
    TNotifyEvent OnScroll;
    TNotifyEvent OnZoom;
    TNotifyEvent OnUndoZoom;
    TNotifyEvent OnAfterDraw;
    // Runs while the chart draws, after the grid and before the series,
    // with Canvas() in chart pixels and not clipped.
    TNotifyEvent OnBeforeDrawSeries;
    // While drawing: clips Canvas() to r (chart pixels), keeping the
    // origin; UnClipCanvas removes one such clipping. Nothing otherwise.
    void ClipCanvas(const TRect& r);
    void UnClipCanvas();

    // Called by axes, series and tools when something the layout reads
    // changed.
    void Changed() { layoutValid_ = false; }

    // ---- 3D view (drawing and geometry in Chart3D.cpp)
    // Draws the chart as a 3D box (walls, axes, series and cursors projected,
    // see TView3DOptions) instead of the 2D plot.
    bool View3D = false;
    TView3DOptions View3DOptions;
    // Depth of the box in percent of the plot width.
    int Chart3DPercent = 15;
    // All walls on or off; each wall also has its own switch.
    bool View3DWalls = true;
    TChartWall LeftWall, RightWall, BottomWall, BackWall;
    // 3D series and cursors are clipped to the screen rectangle around the
    // projected box (the 3D plot area).
    bool ClipPoints = true;
    // All axes shown (each still has its own switch).
    bool AxisVisible = true;
    // The depth axis runs along the plot's bottom edge at the right side, or
    // at the left side while the view is turned to show the right side
    // (rotation 1 to 179), labels outwards.
    TChartAxis* DepthAxis() { return &depth_; }
    bool DepthAxisOnLeft() const;
    // Depth of the box in pixels: Chart3DPercent of the plot width; 0 in
    // the 2D view.
    int Width3D() const;
    // The current view's projection (for the current layout).
    TProjection3D Projection() const;
    // The screen point of (x, y, z) (chart pixels, depth pixels), rounded.
    TPoint Calculate3DPosition(int x, int y, int z) const;
    // The same unrounded.
    void Project(double x, double y, double z, double& sx, double& sy) const;
    // The inverse on a plane: the point of the plane x = planeX (or
    // z = planeZ) seen at the screen point (sx, sy). False, leaving the
    // outputs alone, when the plane is seen edge on (its projection is a
    // line: sin r = 0 for an x plane, cos r = 0 for a z plane, or cos e = 0).
    bool UnprojectOnPlaneX(double sx, double sy, double planeX, double& y, double& z) const;
    bool UnprojectOnPlaneZ(double sx, double sy, double planeZ, double& x, double& y) const;
    // Screen rectangle around the projected box (plot rectangle times depth),
    // within the chart.
    TRect Box3DRect() const;
    // Draw on Canvas() with its current pen and font at a depth (a line in
    // the plane z; text anchored at the projected point). Used from
    // OnAfterDraw, which the 3D view runs while the canvas is still the
    // drawing's.
    void LineWithZ(int x0, int y0, int x1, int y1, int z);
    void TextOut3D(int x, int y, int z, const UnicodeString& text);

    // Set by a mouse event handler (OnMouseDown, OnMouseMove, OnMouseUp):
    // the chart does nothing more with that event (no tool, zoom or pan).
    // Cleared before each event.
    bool CancelMouse = false;
    // The cursor the chart's owner keeps for the chart to return to.
    TCursor OriginalCursor = crDefault;
    TChartMouseWheelEvent OnMouseWheel;
    // A wheel turn over the chart: runs OnMouseWheel while TeeUseMouseWheel
    // is set; returns whether the handler marked it handled.
    bool MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);

protected:
    void Resize() override;

private:
    friend class TChartSeries;
    friend class TTeeCustomTool;
    friend class TChartCustomAxes;
    friend class TChartAxis;
    void Layout(const TRect& bounds) const;
    void DrawAxis(TCanvas& canvas, TChartAxis& axis);
    // Draws s between its before and after handlers, unless a handler took
    // it out of the chart; drops any clip a handler left behind.
    void DrawSeriesWithHandlers(TCanvas& canvas, TChartSeries* s);
    bool HoldsSeries(const TChartSeries* s) const;
    // The release of a press a tool took, to every tool still in the chart.
    void ReleaseToolDrag(TMouseButton button, int x, int y);
    // The 3D view's drawing, after the background (Chart3D.cpp).
    void Draw3D(TCanvas& canvas, const TRect& r);
    void DrawAxis3D(TCanvas& canvas, TChartAxis& axis);
    void DrawWalls3D(TCanvas& canvas);
    // Depth axis geometry for the 3D view (after the plot is known).
    void LayoutDepth(TCanvas& measure) const;
    // Depth pixels a label of this size needs along the projected depth axis.
    double DepthLabelSize(double width, double height) const;
    // Series and tools let go of an axis about to be freed.
    void ForgetAxis(const TChartAxis* axis);
    // The standard axes, then the custom ones.
    std::vector<TChartAxis*> AllAxes() const;

    mutable TChartAxis left_, top_, right_, bottom_;
    mutable TChartAxis depth_;
    // View3D and Chart3DPercent the last layout used.
    mutable bool layoutView3D_ = false;
    mutable int layoutDepthPercent_ = 0;
    TChartCustomAxes custom_{this};
    std::vector<TChartSeries*> series_;
    std::vector<TTeeCustomTool*> tools_;
    TPanningMode panning_ = pmBoth;
    mutable TRect plot_;
    // The mark boxes drawn so far in the current drawing, in their order.
    std::vector<TRect> drawnMarks_;
    mutable bool layoutValid_ = false;
    // Public fields the last layout read; they change without notice.
    mutable int layoutMargins_[4] = {};
    mutable TChartTitle layoutTitle_;
    mutable bool inLayout_ = false;
    mutable TRect layoutBounds_;
    bool drawing_ = false;
    TCanvas* canvas_ = nullptr;
    TCanvas measure_;
    int clipDepth_ = 0;

    struct SavedRange {
        bool automatic;
        double min, max;
    };
    bool zoomed_ = false;
    SavedRange saved_[4] = {};
    enum class Drag { None, Zoom, Pan } drag_ = Drag::None;
    // A tool took the last press: moves and the release go to the tools.
    bool toolDrag_ = false;
    TPoint dragStart_, dragLast_;
    TPoint mouseDown_;
};
