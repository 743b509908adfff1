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

class TForm_Pellam4150;
class VAZEndpoint;

class Pellam4150Channel : public PellamMultiChannel {
public:
    explicit Pellam4150Channel(TForm_PellamMulti* owner);
    ~Pellam4150Channel() override;
    Pellam4150Channel(const Pellam4150Channel&) = delete;
    Pellam4150Channel& operator=(const Pellam4150Channel&) = delete;

    // ---- Overrides ----
    int SetupDisplay() override;
    int RegisterEndpoint() override;
    int BuildChain() override;
    int ReleaseExtraModules() override;
    void RestartIntervals() override {}
    int ProcessOutput(VAZModule* endpoint) override;
    bool ExceedsCriterion(int panelCode) override;
    void ShowValue() override;
    void SetUnitText(Sensor* sensor, int& quantity, int& unit) override;
    int ActivateDisplay() override;

    // ---- Event charts, drawn from the event data the window put here ----
    void DrawTimeChart();
    void DrawSpectrumChart();
    void DrawGuideValueLine();
    void OnTimeAxisChanged();
    void OnSpectrumAxisChanged();
    void OnLimitAxisChanged();

    // Time of the first sample (from startTime on) whose magnitude equals
    // peak within 5e-6; -1 with sign untouched when none does, else sign is
    // "+" or "-".
    static double FindPeakTime(const float* samples, unsigned count, double startTime,
                               double sampleInterval, double peak, UnicodeString& sign);
    // a and b agree within the relative tolerance 5 × 10^-p (p 0..16, else
    // 1e-10 absolute and relative).
    static bool IsApproximatelyEqual(long double a, long double b, int p);
    // Whether the millisecond envelope of the block holds a lone spike: the
    // two middle milliseconds stand out by more than spike while the levels
    // 2..4 ms before and 1..3 ms after agree within quiet.
    static bool FindDisturbance(const float* samples, unsigned count, double sampleInterval,
                                float quiet, float spike);
    // Text of panel 0 of the extra-values bar for a measured value v (mm/s)
    // and its frequency f, as the DIN 4150-2 (part2) or -3 window shows it.
    static UnicodeString MaxValueText(double v, double f, bool part2);

    // The owner as building-vibration window; null for any other window.
    TForm_Pellam4150* Din4150Window() const;
    // The window's current entry and its standard (10, 11, 15; 0 without).
    int Standard() const;
    // The endpoint under the unfiltered input; null before RegisterEndpoint.
    VAZEndpoint* RawInputEndpoint() const { return rawInputEndpoint; }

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
    // Filled by the window; the channel only hides its marks.
    TChartSeries* LabelSeries_t1 = nullptr;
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

    // The same event fields under the names the event readers use.
    double& peak_value = eventMaxValue;
    double& peak_time = eventMaxTime;
    UnicodeString& peak_sign = eventMaxSign;
    double& peak_frequency = eventDominantFrequency;
    double& limit_value = eventGuideValue;
    double& limit_percent = eventSpare;
    float*& envelope_values = eventTimeValues;
    float*& spectrum_values = eventSpectrum;

    // Navigators of the three charts: x then y of time, spectrum, limit.
    std::unique_ptr<AxisNavigatorT> TimeNavigator, TimeValueNavigator, SpectrumNavigator,
        SpectrumValueNavigator, GuideNavigator, GuideValueNavigator;

    // Directly under the engine input while the window detects disturbances;
    // owned by the instrument base.
    VAZEndpoint* rawInputEndpoint = nullptr;

private:
    // Visible x range and plot width of a chart; false when nothing can be
    // drawn (closing window, no plot width, no event data).
    bool PrepareDrawing(TChart* chart, TChartAxis* axis, double& xmin, double& xmax,
                        double& width) const;
    int ProcessValue(VAZModule* endpoint);
    int ProcessSpectrum(VAZModule* endpoint);
    int ProcessRawData(VAZModule* endpoint);
    int ProcessRawInput(VAZModule* endpoint);
};
