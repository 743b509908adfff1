// Cursor records of the analyzer with 3D views: the state of one chart cursor
// (CursorDataT, used by both cursor panels), the waterfall's frequency lines
// (FreqLineT: a 3D line along the surface at a cursor's frequency through
// every stored spectrum) and the spectrum cursor over the history
// (FFTCursorT: a green line on the right wall at the depth of one spectrum).
#pragma once

#include "Controls.h"

class Fennic3DChannel;
class TChart;
class TChartAxis;
class TChartValueList;
class TCheckBox;
class TCursorTool;
class TForm_Fennic3D;
class TFrame_Chart;
class TFrame_Cursor3D_Fyx3D;
class TGroupBox;
class TLabel;
class TPoint3DSeries;
class TVrSpinner;
class TWaterFallSeries;

// One chart cursor: its tool, its panel controls and the nearest series point.
class CursorDataT {
public:
    explicit CursorDataT(TForm_Fennic3D* window);

    // Nearest point of the value list to the tool's position (ascending X);
    // equal neighbours give the earlier one. Stored only when in range; an
    // empty list changes nothing.
    virtual void FindNearestIndex();
    virtual ~CursorDataT();
    // Active flag, tool and spinner.
    virtual void SetActive(bool on);
    // The partner follows when synchronised.
    virtual void OnMoved();
    // X values the nearest-point search runs over, with their count (null
    // and 0 when there are none): the channel's amplitude series.
    virtual const TChartValueList* GetValueList(int& count);
    virtual void Reset() {}

    CursorDataT(const CursorDataT&) = delete;
    CursorDataT& operator=(const CursorDataT&) = delete;

    // Clamped to the tool chart's frequency axis range; the partner follows
    // when synchronised and notify is set. Nothing without a tool.
    void SetX(double x, bool notify);
    // The partner moves to this tool's position without notifying back.
    void SyncPartner();
    // The nearest point index, recomputed when dirty.
    int GetIndex();
    // Around a change of the frequency unit.
    void StoreX();
    void ScaleX(double factor);
    // Around a zoom or scroll of the frequency axis.
    void UpdatePixelPos();
    void KeepVisible();
    // The tool's position; 0 without a tool.
    double X() const;
    // The frequency axis of the tool's chart; null without one.
    TChartAxis* FrequencyAxis() const;

    double storedX = 0.0;
    TForm_Fennic3D* window = nullptr;
    int index = 0;
    TCursorTool* tool = nullptr;
    TVrSpinner* spinner = nullptr;
    TLabel* frequencyLabel = nullptr;
    TCheckBox* activeBox = nullptr;
    TGroupBox* groupBox = nullptr;
    int pixelPos = 0;
    bool indexDirty = true;
    bool active = false;
    bool sync = false;
    CursorDataT* partner = nullptr;
};

// A frequency cursor's line across the waterfall's history.
class FreqLineT : public CursorDataT {
public:
    // The chart frame is the owner of line series, tool and waterfall.
    FreqLineT(Fennic3DChannel* channel, TPoint3DSeries* line, TCursorTool* tool,
              TFrame_Chart* chartFrame);
    ~FreqLineT() override;

    // The base operation; the line series follows and is emptied when off.
    void SetActive(bool on) override;
    // Nothing when off or without history; else the partner follows and
    // the line is rebuilt from the oldest to the newest spectrum.
    void OnMoved() override;
    // The waterfall's X values (the frequencies of its first row).
    const TChartValueList* GetValueList(int& count) override;
    void Reset() override;
    // Point pointCount of the line at the cursor's frequency in the row of
    // history entry historyIndex; nothing for an unfilled entry or a point
    // beyond the waterfall.
    void AddRowPoint(int historyIndex, int& pointCount);

    Fennic3DChannel* channel = nullptr;
    TPoint3DSeries* lineSeries = nullptr;

private:
    TFrame_Chart* chartFrame = nullptr;
    TWaterFallSeries* Waterfall() const;
};

// The spectrum cursor over the history, dragged along the depth axis.
class FFTCursorT {
public:
    // Chart, waterfall and axes are the chart frame's; the cursor frame is
    // the chart frame's (set later by the window: read at each use).
    FFTCursorT(Fennic3DChannel* channel, TFrame_Chart* chartFrame);

    void SetActive(bool on);
    void MoveTo(int x, int y);
    void Draw(bool keepPixel);
    void Reset();
    // Row, history index, time, depth value and band from the pixel depth.
    void UpdateSelection();
    // Screen point to (frequency-axis end, amplitude, depth) on the plane
    // through the frequency axis' end; a rotation whose sine is 0 keeps z.
    void MapToDepth(int& x, int& y, int& z) const;
    bool HitTest(int x, int y) const;
    // kind 0 press, 1 move, 2 release.
    void MouseEvent(int kind, TMouseButton button, TShiftState shift, int x, int y);
    void Changed();
    void StepUp();
    void StepDown();
    // On, and t within the selected spectrum's band.
    bool ContainsTime(double t) const;
    bool IsActive() const { return active; }

    Fennic3DChannel* channel = nullptr;
    TChart* chart = nullptr;
    TWaterFallSeries* series = nullptr;
    TFrame_Chart* chartFrame = nullptr;
    TFrame_Cursor3D_Fyx3D* cursorFrame = nullptr;
    int tolerance = 10;
    int row = 0;
    int historyIndex = 0;
    double depthValue = 0.0;
    double time = 0.0;
    double bandLow = 0.0;
    double bandHigh = 0.0;
    int x = 0;
    int yTop = 0;
    int yBottom = 0;
    int z = 0;
    bool dragging = false;
    bool active = false;
    bool placed = false;

private:
    TChartAxis* DepthAxis() const;
    // x, y top and y bottom from the chart frame's axes.
    void ReadAxes();
    // The channel shows the selected spectrum while the cursor is on.
    void PublishSelection() const;
    TFrame_Cursor3D_Fyx3D* Frame() const;
    // One row boundary up (+1) or down (-1) along the depth axis.
    void Step(int direction);
};
