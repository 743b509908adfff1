// The measuring channel of one axis of the building-vibration window: the
// KB-weighted running RMS (people in buildings) or the vibration velocity
// (structures), its per-cycle peaks, peak times, signs and disturbance flags
// in queues that the window empties, and the axis' three event charts.
#pragma once

#include "PellamMultiChannel.h"

#include "Axishelper.h"

#include <deque>
#include <memory>

class TAreaSeries;
class TAxisArrowTool;
class TChart;
class TChartAxis;
class TChartSeries;
class TColorBandTool;
class TColorLineTool;
class TFastLineSeries;
class TLineSeries;
class TStringGrid;
class TTabSheet;
class VAzBitmapButton;

class Pellam4150Channel : public PellamMultiChannel {
public:
    explicit Pellam4150Channel(TForm_PellamMulti* owner);
    ~Pellam4150Channel() override;

    // ---- display references, set by the window (not owned) ----
    TColor SeriesColour = clBlue;
    TChart* Chart1_Time = nullptr;
    TChart* Chart2_Frequenz = nullptr;
    TChart* Chart3_Frequenz = nullptr;
    TChartSeries* Series_t1 = nullptr;
    TChartSeries* Series_BadAss_t1 = nullptr;
    TChartSeries* Series_f2 = nullptr;
    TChartSeries* Series_BadAss_f2 = nullptr;
    TChartSeries* Series_BadAss_f3 = nullptr;
    TChartSeries* Series_WarnLevel_f3 = nullptr;
    TChartSeries* Series_Critical_f3 = nullptr;
    TLabel* LabelSeries_t1 = nullptr;
    TLabel* Label_Y1Axis = nullptr;
    TLabel* Label_Y2Axis = nullptr;
    TLabel* Label_Y3Axis = nullptr;
    TAxisArrowTool* ChartTool_t1Arrows = nullptr;
    VAzBitmapButton* VrBButton_t1ZoomIn = nullptr;
    VAzBitmapButton* VrBButton_t1ZoomOut = nullptr;
    TAxisArrowTool* ChartTool_Y1Arrows = nullptr;
    VAzBitmapButton* VrBButton_Y1ZoomIn = nullptr;
    VAzBitmapButton* VrBButton_Y1ZoomOut = nullptr;
    TAxisArrowTool* ChartTool_f2Arrows = nullptr;
    VAzBitmapButton* VrBButton_f2ZoomIn = nullptr;
    VAzBitmapButton* VrBButton_f2ZoomOut = nullptr;
    TAxisArrowTool* ChartTool_Y2Arrows = nullptr;
    VAzBitmapButton* VrBButton_Y2ZoomIn = nullptr;
    VAzBitmapButton* VrBButton_Y2ZoomOut = nullptr;
    TAxisArrowTool* ChartTool_f3Arrows = nullptr;
    VAzBitmapButton* VrBButton_f3ZoomIn = nullptr;
    VAzBitmapButton* VrBButton_f3ZoomOut = nullptr;
    TAxisArrowTool* ChartTool_Y3Arrows = nullptr;
    VAzBitmapButton* VrBButton_Y3ZoomIn = nullptr;
    VAzBitmapButton* VrBButton_Y3ZoomOut = nullptr;
    TStringGrid* StringGrid_Analyze = nullptr;
    TPanel* Panel_Analyze = nullptr;
    TLabel* Label_NoData = nullptr;
    TLabel* Label_NoMaximum = nullptr;
    TColorBandTool* ChartTool_t1ColorBand_1 = nullptr;
    TColorBandTool* ChartTool_t1ColorBand_2 = nullptr;
    TColorLineTool* ChartTool_f1ColorLine = nullptr;
    TTabSheet* TabSheet_Signal = nullptr;
    TCheckBox* CheckBox_Limit = nullptr;
    // Bottom (x) and first custom (value) axis of each chart, handed over by
    // the window's mode set-up.
    TChartAxis* TimeAxis = nullptr;
    TChartAxis* TimeValueAxis = nullptr;
    TChartAxis* SpectrumAxis = nullptr;
    TChartAxis* SpectrumValueAxis = nullptr;
    TChartAxis* GuideAxis = nullptr;
    TChartAxis* GuideValueAxis = nullptr;

    // ---- per-cycle values, read and emptied from the front by the window ----
    std::deque<double> peakValues;
    std::deque<double> peakTimes;
    std::deque<UnicodeString> peakSigns;
    std::deque<bool> disturbanceFlags;
    const float* rawBlock = nullptr;
    unsigned rawBlockCount = 0;
    const float* spectrumSlice = nullptr;
    int spectrumSliceCount = 0;
    int halfSpectrumCycles = 0;
    double frequencyResolution = 0;
    double inputSampleInterval = 0;

    // ---- the selected event of this axis, written by the window ----
    double eventMaxValue = 0;
    double eventMaxTime = 0;
    UnicodeString eventMaxSign;
    double eventDominantFrequency = 0;
    double eventGuideValue = 0;
    double eventSpare = 0;
    // Owned; null while no event is shown.
    float* eventTimeValues = nullptr;
    float* eventSpectrum = nullptr;
};
