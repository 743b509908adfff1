// The x-y (orbit) chart and its display settings.
#pragma once

#include "Axishelper.h"
#include "OskelPanelBase.h"

#include <memory>
#include <vector>

class TBitBtn;
class TComboBox;
class TChart;
class TChartAxis;
class TColorLineTool;
class TFastLineSeries;
class TImage;
class TLineSeries;
class TPanel;
class TSpeedButton;
class VAzBitmapButton;
class OskelDChannelT;
class TFrame_CursorOrbit;
class TFrame_SignalOrbit;

// One thinning and clipping walk over raw sample pairs: a sample inside the
// visible window is kept only when it falls into another pixel cell than
// its predecessor, and segments wholly beyond one edge are dropped.
struct OrbitWalkerT {
    const float* x = nullptr;
    const float* y = nullptr;
    int count = 0;
    double xMin = 0, xMax = 0, xPixel = 1;
    double yMin = 0, yMax = 0, yPixel = 1;
    int next = 0;
    // -100: nothing written yet.
    int lastWritten = -100;
    bool previousInside = false;
    double cx = 0, cy = 0;

    // One yielded step: up to two sample indexes, and whether the line
    // breaks before them.
    struct StepT {
        int first = -1;
        int second = -1;
        bool breakBefore = false;
    };

    void Start(const float* xs, const float* ys, int n);
    // False when all samples are consumed.
    bool Step(StepT& step);

private:
    bool Inside(double px, double py) const;
    long long CellX(double px) const;
    long long CellY(double py) const;
    // A run of skipped samples lies between the last written one and here.
    bool skipped_ = false;
};

// The x-y chart.
class TFrame_OrbitChart : public OskelOrbitFrame {
public:
    using GridArrayT = std::vector<double>;

    explicit TFrame_OrbitChart(TComponent* AOwner);
    ~TFrame_OrbitChart() override;
    UnicodeString ClassName() const override { return "TFrame_OrbitChart"; }

    void SetChannels(OskelChannel* x, OskelChannel* y) override;
    void Clear();
    void Reset();
    void UpdateOrbit(bool full);
    void UpdateTriggerPoint();
    void PlaceTriggerImage(int axisIndex);
    void AutoScaleX();
    void AutoScaleY();
    void ZoomEachAxis();
    void ZoomEqualScale();
    void ZoomIn();
    void ZoomOut();
    void ScrollXDown();
    void ScrollXUp();
    void ScrollYUp();
    void ScrollYDown();
    void Center();
    void SetFineGrid(bool on);
    void PolarGridOn();
    void PolarGridOff();
    void ApplyChannelColor(int axisIndex);
    void SetDigitalTrigger(bool on);
    void KeepCursorInView(TCursorTool* tool);
    void GetConfiguration(TStringList* list) const;
    void SetConfiguration(ConfigIOT& config);

    // Navigator callbacks.
    static void XAxisChanged(void* frame);
    static void YAxisChanged(void* frame);

    // Published handlers.
    void Image_Trigger_XMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y);
    void Image_Trigger_YMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y);
    void Image_Trigger_XMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image_Trigger_YMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image_Trigger_XMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);
    void Image_Trigger_YMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);
    void Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax, bool& AllowScroll);
    void Chart1Scroll(TObject* Sender);
    void Chart1DblClick(TObject* Sender);
    void Chart1Zoom(TObject* Sender);
    void ChartTool_CursorChange(TCursorTool* Sender, int x, int y, double XValue, double YValue,
                                TChartSeries* Series, int ValueIndex);
    void Chart1AfterDraw(TObject* Sender);
    void Chart1BeforeDrawSeries(TObject* Sender);
    void Chart1Resize(TObject* Sender);
    void FrameResize(TObject* Sender);

    TChart* Chart1 = nullptr;
    TFastLineSeries* Series1 = nullptr;
    TLineSeries* Series2 = nullptr;
    TAxisArrowTool* ChartTool_xArrows = nullptr;
    TAxisArrowTool* ChartTool_yArrows = nullptr;
    TColorLineTool* ChartTool_xTriggerLine = nullptr;
    TColorLineTool* ChartTool_yTriggerLine = nullptr;
    TCursorTool* ChartTool_Cursor1 = nullptr;
    TCursorTool* ChartTool_Cursor2 = nullptr;
    VAzBitmapButton* VrBButton_xZoomIn = nullptr;
    VAzBitmapButton* VrBButton_xZoomOut = nullptr;
    VAzBitmapButton* VrBButton_yZoomIn = nullptr;
    VAzBitmapButton* VrBButton_yZoomOut = nullptr;
    TImage* Image_Trigger_X = nullptr;
    TImage* Image_Trigger_Y = nullptr;

    OskelDChannelT* digitalChannel = nullptr;
    TFrame_CursorOrbit* cursorFrame = nullptr;
    TFrame_SignalOrbit* signalFrame = nullptr;
    GridArrayT gridSteps;
    TChartAxis* xAxis = nullptr;
    TChartAxis* yAxis = nullptr;
    std::unique_ptr<AxisConstraintsT> constraints;
    std::unique_ptr<AxisNavigatorT> xNavigator;
    std::unique_ptr<AxisNavigatorT> yNavigator;
    AxisDataRangeT xDataRange;
    AxisDataRangeT yDataRange;
    bool xScrollAllowed = false;
    bool yScrollAllowed = false;
    bool deferRedraw = false;
    bool busy = false;
    bool digitalTriggerMode = false;
    bool polarGrid = false;
    int zoomMode = 1;
    int writePosition = 0;

    // Walks the n raw sample pairs against the visible window and writes
    // what it yields into Series1 from writePosition on (scaled by the two
    // factors), then pads and bounds the series. Used by UpdateOrbit.
    void FillSeries(const float* xs, const float* ys, int n, double xScale, double yScale);
    // Draws the polar grid on the canvas (chart coordinates).
    void DrawPolarGrid(TCanvas& canvas);

private:
    // The channel's displayed range in display units; false when there is
    // nothing to scale to.
    static bool ScaledRange(OskelChannel* channel, double& lo, double& hi);
    // Takes the channels and the window's panels when not bound yet;
    // Bound is false while there is no window or no X and Y channel.
    void Bind();
    bool Bound();
    void ApplyTriggerDrag(TImage* image, int X, int Y);
    bool TriggersOn(OskelChannel* channel) const;
    bool dragging_ = false;
};

// Axis and zoom settings of x-y mode.
class TFrame_DisplaySettingsOrbit : public OskelPanelFrame {
public:
    explicit TFrame_DisplaySettingsOrbit(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_DisplaySettingsOrbit"; }
    void FillScrollSteps();
    void ComboBox_XYDiffChange(TObject* Sender);
    void CheckBox_GridFineClick(TObject* Sender);
    void BitBtn_YZoomInClick(TObject* Sender);
    void BitBtn_YZoomOutClick(TObject* Sender);
    void SpeedButton_ZoomMaxClick(TObject* Sender);
    void SpeedButton_ZoomOneScaleClick(TObject* Sender);
    void BitBtn_CenterClick(TObject* Sender);
    void VrSpinner_YUpClick(TObject* Sender);
    void VrSpinner_YDownClick(TObject* Sender);
    void VrSpinner_XDownClick(TObject* Sender);
    void VrSpinner_XUpClick(TObject* Sender);
    void SpeedButton_PolarClick(TObject* Sender);
    void CheckBox_LockAutoscaleClick(TObject* Sender);
    void GetConfiguration(TStringList* list) const;
    void SetConfiguration(ConfigIOT& config);

    TSpeedButton* SpeedButton_Polar = nullptr;
    TCheckBox* CheckBox_GridFine = nullptr;
    TCheckBox* CheckBox_LockAutoscale = nullptr;
    TLabel* Label_YMove = nullptr;
    TComboBox* ComboBox_XYDiff = nullptr;
    TBitBtn* BitBtn_YZoomIn = nullptr;
    TBitBtn* BitBtn_YZoomOut = nullptr;
    TPanel* Panel_Cross = nullptr;
    TBitBtn* BitBtn_Center = nullptr;
    TPanel* Panel_Zoom = nullptr;
    TSpeedButton* SpeedButton_ZoomMax = nullptr;
    TSpeedButton* SpeedButton_ZoomOneScale = nullptr;

    TFrame_OrbitChart* chart = nullptr;
    std::vector<int> scrollSteps;
    TSpeedButton* zoomButtons[2] = {};
};
