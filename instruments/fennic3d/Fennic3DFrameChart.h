// The waterfall chart of the 3D analyzer: the spectrum history of the
// window's one channel drawn as rows over frequency (bottom axis), amplitude
// (up) and the time of each spectrum (depth axis). The frame owns the
// scaling of its three axes, the view's translation, rotation and zoom by
// mouse, the two frequency lines and the spectrum cursor across the history,
// and its own axis keys in the instrument configuration.
//
// A redraw runs after every display cycle while the 3D view is shown, so the
// series keeps its points between redraws: values are overwritten in place,
// missing points appended and surplus points collapsed onto the right edge.
// Each stored spectrum keeps its bins from one redraw to the next: only a
// new spectrum, a new range or step, or the 2D spectrum's own binning of it
// bins it again. Its row of points is kept the same way: a redraw builds the
// rows of spectra that arrived or were binned again, and every row only when
// the range, step, amplitude scale or form, the ring or the series changed
// or a row's number of points moved the rows behind it. Everything runs on
// the main thread.
#pragma once

#include "Axishelper.h"
#include "Chart.h"
#include "Controls.h"
#include "UnicodeString.h"

#include <array>
#include <memory>
#include <vector>

class ConfigIOT;
class Fennic3DChannel;
class FFTCursorT;
class FFTDataT;
class FreqLineT;
class TForm_Fennic3D;
class TFrame_Cursor3D_Fyx3D;
class TLabel;
class TPanel;
class TPoint3DSeries;
class TRotateTool;
class TSpeedButton;
class TStringList;
class TWaterFallSeries;

class TFrame_Chart : public TFrame {
public:
    // Takes the owner window (a TForm_Fennic3D) and its first channel.
    explicit TFrame_Chart(TComponent* AOwner);
    ~TFrame_Chart() override;
    TFrame_Chart(const TFrame_Chart&) = delete;
    TFrame_Chart& operator=(const TFrame_Chart&) = delete;
    UnicodeString ClassName() const override { return "TFrame_Chart"; }

    // ---- form parts ----
    TChart* Chart = nullptr;
    TWaterFallSeries* Series = nullptr;
    TPoint3DSeries* SeriesC1 = nullptr;
    TPoint3DSeries* SeriesC2 = nullptr;
    TCursorTool* ChartTool_Cursor_1 = nullptr;
    TCursorTool* ChartTool_Cursor_2 = nullptr;
    TRotateTool* ChartTool_Rotate = nullptr;
    TPanel* Panel_Buttons = nullptr;
    TSpeedButton* SpeedButton_Trans = nullptr;
    TSpeedButton* SpeedButton_Rot = nullptr;

    // ---- fields, in the documented order ----
    TForm_Fennic3D* window = nullptr;
    Fennic3DChannel* channel = nullptr;
    TChartAxis* frequencyAxis = nullptr;
    TChartAxis* amplitudeAxis = nullptr;
    TChartAxis* mirrorAxis = nullptr;
    TChartAxis* depthAxis = nullptr;
    AxisConstraintsT frequencyConstraints;
    AxisNavigatorT frequencyNavigator;
    AxisConstraintsT amplitudeConstraintsLin;
    AxisConstraintsT amplitudeConstraintsLog;
    std::unique_ptr<AxisNavigatorT> amplitudeNavigator;
    AxisDataRangeT amplitudeRange;
    bool initialised = false;
    AxisConstraintsT depthConstraints;
    UnicodeString amplitudeUnit;
    int pressX = 0;
    int pressY = 0;
    int pressHorizOffset = 0;
    int pressVertOffset = 0;
    bool translating = false;
    bool rotated = false;
    // The 3D cursor frame's labels: cursor 1, cursor 2, their difference.
    std::array<TLabel*, 3> valueLabels{};
    std::array<double, 3> cursorValues{};
    // Width of one waterfall point along the frequency axis, Hz.
    double frequencyStep = 1.0;
    // Rows whose spectrum the last redraw binned anew (the others kept the
    // bins of their earlier redraw).
    int binnedRows = 0;
    // Rows whose points the last redraw built anew (the others kept the
    // points of their earlier redraw).
    int builtRows = 0;
    // Builds every row on each redraw, as before rows were kept: the
    // picture is the same either way, so tests and benchmarks compare by it.
    bool buildEveryRow = false;
    std::unique_ptr<FFTCursorT> spectrumCursor;
    std::array<std::unique_ptr<FreqLineT>, 2> freqLines;
    TFrame_Cursor3D_Fyx3D* cursorFrame = nullptr;

    // ---- operations ----
    void Init();
    void ClearWaterfall();
    void SetChannelColour();
    void ResetWaterfall();
    void SetLogAmplitude(bool on);
    void UpdateFrequencyStep();
    void Redraw();
    void Rebuild();
    void ZoomAmplitudeIn();
    void ZoomAmplitudeOut();
    void ZoomFrequencyIn();
    void ZoomFrequencyOut();
    void ScrollAmplitudeDown();
    void ScrollAmplitudeUp();
    void ScrollFrequencyUp();
    void ScrollFrequencyDown();
    void SetAmplitudeGridFields(int n);
    void RescaleFrequency(double factor);
    void ApplyAnalysedRange();
    void ShowFrequencyRange(double min, double max);
    void SetFrequencyConstraints(const AxisConstraintsT& constraints);
    void SetAmplitudeRange(double min, double max);
    void CopyRangesTo2D(bool withFrequency);
    // 0: the frequency-axis title of the 2D chart; 1: the signal frame's
    // unit text above the amplitude axis.
    void SetAxisTitle(int which);
    void DrawAmplitudeUnit();
    void AutoScaleAmplitude();
    int SelectedRowStart() const;
    // 0 cursor 1, 1 cursor 2, 2 their difference.
    void ShowCursorValue(int index);
    void ColourCursorValue(int index);
    void ClearCursorValue(int index);
    void WriteConfig(TStringList* lines) const;
    void ReadConfig(ConfigIOT& config);

    // ---- handlers ----
    void ChartTool_RotateRotate(TObject* Sender);
    void ChartMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ChartMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos,
                         bool& Handled);
    void ChartClick(TObject* Sender);
    void ChartMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ChartMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ChartResize(TObject* Sender);
    void ChartAfterDraw(TObject* Sender);
    void ChartTool_CursorChange(TCursorTool* Sender, int x, int y, double XValue, double YValue,
                                TChartSeries* Series, int ValueIndex);
    void ChartTool_CursorDragChange(TCursorTool* Sender, int state);
    void SpeedButton_TransClick(TObject* Sender);
    void SpeedButton_RotClick(TObject* Sender);
    TColor SeriesGetColor(TWaterFallSeries* Sender, int ValueIndex);
    void ChartDblClick(TObject* Sender);

private:
    // One row of the waterfall from history entry `entry`, from point n on;
    // returns the number of points it added.
    int BuildRow(const class FFTDataT& entry, double fmin, double fmax, double kF, double kA,
                 bool dB, bool last, int& n);
    void PutPoint(int n, double x, double y, double z);
    // What a row's points were built from, so a redraw with the same may
    // keep them.
    struct RowSourceT {
        const FFTDataT* entry = nullptr;
        const void* data = nullptr;
        unsigned long long taken = 0;
        double time = 0.0;
        int points = 0;
        bool operator==(const RowSourceT&) const = default;
    };
    // What every row's points depend on besides their own spectrum.
    struct RowScaleT {
        double fmin = 0.0, fmax = 0.0, step = 0.0, kF = 0.0, kA = 0.0;
        bool dB = false;
        int rows = 0;
        bool operator==(const RowScaleT&) const = default;
    };
    std::vector<RowSourceT> rowSources_;
    RowScaleT rowScale_;
    // The series' points and grid as the last redraw left them; -1: none.
    int keptPoints_ = -1;
    int keptGridColumns_ = -1;
    int keptGridRows_ = -1;
    // The cursor frame's value labels, once the window has linked it.
    void TakeValueLabels();
    static void FrequencyBeforeChange(void* self);
    static void FrequencyAfterChange(void* self);
    static void AmplitudeAfterChange(void* self);
    TColor seriesColour_ = clBlue;
};
