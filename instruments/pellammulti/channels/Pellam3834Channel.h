// The measuring channel of one axis of the wind-turbine window: up to three
// evaluation bands (keys 14 and 15 acceleration, 16 velocity), each a filter
// chain on the axis input with its interval RMS and its largest running RMS
// (MTVV); the raw-data types add per band the band signal (a ring of the last
// 51 s for the time chart) and a flat-top spectrum with its peak table.
//
// Band index 0, 1, 2 belongs to the keys 14, 15, 16 (WindBandIndex).
#pragma once

#include "PellamMultiChannel.h"
#include "SpectrumPeaks.h"

#include "Axishelper.h"

#include <memory>

class MeasurementModeT;
class TAxisArrowTool;
class TChart;
class TChartAxis;
class TChartSeries;
class TFastLineSeries;
class TStringGrid;
class TTabSheet;
class TVrPowerButton;
class VAzBitmapButton;
class VAZEndpoint;
class VAZModule;

struct Pellam3834WindowStateT;

class Pellam3834Channel : public PellamMultiChannel {
public:
    static constexpr int BandCount = 3;
    // Result values of the band RMS and MTVV (bands 14, 15, 16).
    static constexpr int RmsValueIndex[BandCount] = {0, 4, 5};
    static constexpr int MaxValueIndex[BandCount] = {2, 6, 7};
    // Endpoint slots of the band endpoints (bands 14, 15, 16).
    static constexpr int RmsSlot[BandCount] = {5, 6, 7};
    static constexpr int MaxSlot[BandCount] = {8, 9, 10};
    static constexpr int SpectrumSlot[BandCount] = {11, 12, 13};
    static constexpr int RawSlot[BandCount] = {14, 15, 16};
    // Below this lower band frequency the input's coupling high-pass is
    // cancelled instead of a plain band high-pass.
    static constexpr double CancelBelowHz = 0.9;
    // Decimating low-pass corner over the upper band frequency.
    static constexpr double DecimationFactor = 3.56689;
    // Raw-data ring: 51 s of samples (50 s + 1 s) plus 0.3 %.
    static int RawRingSize(double sampleRate);

    Pellam3834Channel(TForm_PellamMulti* owner, Pellam3834WindowStateT* state);
    ~Pellam3834Channel() override;
    Pellam3834Channel(const Pellam3834Channel&) = delete;
    Pellam3834Channel& operator=(const Pellam3834Channel&) = delete;

    // ---- Overrides ----
    int SetupDisplay() override;
    int RegisterEndpoint() override;
    int BuildChain() override;
    void RestartIntervals() override;
    int ProcessOutput(VAZModule* endpoint) override;
    bool ExceedsCriterion(int panelCode) override;
    void ShowValue() override;
    void SetUnitText(Sensor* sensor, int& quantity, int& unit) override;
    int ActivateDisplay() override;

    // ---- Chains ----
    void ConnectBand(const MeasurementModeT* entry);
    void ConnectBandResults(const MeasurementModeT* entry);
    void ConnectSpectrumAverage(int bandKey);

    // ---- Values ----
    void ShowCombinedValues(TLabel* valueLabel);
    void ShowBandValues(TLabel* valueLabel);
    static UnicodeString FormatRmsText(double value);
    static UnicodeString FormatMaxText(double value);
    static UnicodeString FormatFineText(double value);
    int AllocateRawBuffers();
    int ReadBandBuffer(int sampleRate, int count, int bandKey);

    // ---- Charts ----
    void UpdateSpectrum();
    void SelectBand(int index);
    void ShowBand(int index, int bandKey);
    void ClearBand(int index) { SetupTimeChart(index, false); }
    void SetupTimeChart(int index, bool useCurrentMode);
    void UpdateTimeChart(int ringPosition, int bandKey);
    void DrawTimeChart(int bandKey);
    void SetupTimeAxis();
    void RefreshTimeRange(bool useCurrentMode = false);
    void SetTimeRange(double minimum, double maximum, bool useCurrentMode);
    void RefreshFrequencyRange();
    void SetFrequencyRange(double minimum, double maximum);
    bool AutoScaleAxes(bool keep);
    bool AutoScaleTimeAxis();
    void OnSpectrumAxisChanged();
    void OnTimeAxisChanged();
    // The time range (ms) and frequency range (Hz) as SetTimeRange and
    // SetFrequencyRange limit them.
    static void ClampTimeRange(double& minimum, double& maximum);
    static void ClampFrequencyRange(double& minimum, double& maximum);

    // ---- Helpers ----
    // The window's shared state; null for the channels of other windows.
    Pellam3834WindowStateT* WindState() const { return State; }
    // The window's current entry; null without one.
    const MeasurementModeT* CurrentEntry() const;
    // The band key shown: of the running measurement (or the current mode
    // when asked), else of the result selected in the storage grid; 0 when
    // there is none.
    int DisplayedBandKey(bool useCurrentMode) const;
    // The band key of the current entry (the shown band of a combined one);
    // 0 without an entry.
    int CurrentBandKey() const;

    // ---- display references, set by the window (not owned) ----
    TColor SeriesColour = clBlue;
    TChart* Chart_Frequenz = nullptr;
    TFastLineSeries* Series_f = nullptr;
    TLabel* Label_fYAxis = nullptr;
    TAxisArrowTool* ChartTool_fArrows = nullptr;
    VAzBitmapButton* VrBButton_fZoomIn = nullptr;
    VAzBitmapButton* VrBButton_fZoomOut = nullptr;
    TAxisArrowTool* ChartTool_fYArrows = nullptr;
    VAzBitmapButton* VrBButton_fYZoomIn = nullptr;
    VAzBitmapButton* VrBButton_fYZoomOut = nullptr;
    TChart* Chart_Time = nullptr;
    TFastLineSeries* Series_t = nullptr;
    TLabel* Label_tYAxis = nullptr;
    TAxisArrowTool* ChartTool_tArrows = nullptr;
    VAzBitmapButton* VrBButton_tZoomIn = nullptr;
    VAzBitmapButton* VrBButton_tZoomOut = nullptr;
    TAxisArrowTool* ChartTool_tYArrows = nullptr;
    VAzBitmapButton* VrBButton_tYZoomIn = nullptr;
    VAzBitmapButton* VrBButton_tYZoomOut = nullptr;
    TChartSeries* LabelSeries_t = nullptr;
    TLabel* Label_NoData = nullptr;
    TLabel* Label_NoFFTData = nullptr;
    TLabel* Label_WaitComment1 = nullptr;
    TStringGrid* PeakTable = nullptr;
    TTabSheet* TabSheet_Signal = nullptr;
    TVrPowerButton* VrPowerButton_TimeOrClock = nullptr;
    // Bottom axis and first custom (value) axis of each chart.
    TChartAxis* FreqAxis = nullptr;
    TChartAxis* AmplAxis = nullptr;
    TChartAxis* TimeAxis = nullptr;
    TChartAxis* TimeAmplAxis = nullptr;
    // Navigators: frequency and value axis of the spectrum chart, time and
    // value axis of the time chart.
    std::unique_ptr<AxisNavigatorT> FreqNavigator, AmplNavigator, TimeNavigator, TimeAmplNavigator;
    // Data range of the stored time signal (days).
    AxisDataRangeT TimeDataRange;
    // Rules of the live time axis (milliseconds): the window's time rules
    // hold the clock-time steps (days) of a stored signal. The time
    // navigator follows these while the live chart is set up and the
    // window's again when a stored signal's axis is.
    AxisConstraintsT LiveTimeRules;
    // Upper frequency of the input (its anti-aliasing corner), Hz.
    double UpperInputFrequency = 5000.0;

    // ---- per band (index 0, 1, 2 for the keys 14, 15, 16) ----
    struct BandT {
        // Last module of the band's filter chain; the results hang under it.
        VAZModule* output = nullptr;
        // Owned by the instrument base.
        VAZEndpoint* rmsEndpoint = nullptr;
        VAZEndpoint* maxEndpoint = nullptr;
        VAZEndpoint* rawEndpoint = nullptr;
        VAZEndpoint* spectrumEndpoint = nullptr;
        VAZModule* magnitude = nullptr;
        double frequencyResolution = 0;
        int lineCount = 0;
        double spectrumRate = 0;
        // lineCount + 1; 0 without a spectrum branch.
        int spectrumLength = 0;
        // Owned, spectrumLength floats.
        float* spectrum = nullptr;
        // Owned, rawRingSize floats (the window's ring size when allocated).
        float* rawRing = nullptr;
        int rawRingSize = 0;
        int rawWritePosition = 0;
        double rawMultiplier = 1.0;
        double spectrumMultiplier = 1.0;
        bool rawReady = false;
        bool spectrumTaken = false;
        // New raw values of the last cycle; read by the window.
        int rawNewCount = 0;
        // Lines from 0 set to 0 in every spectrum taken (the DC line).
        int zeroedLeadingLines = 1;
        bool timeAutoScalePending = false;
        bool spectrumAutoScalePending = false;
        // Chart layout of the band.
        int firstLine = 0;
        double linesPerPoint = 0;
        int linesSpanned = 0;
        double hertzPerPixel = 0;
        int samplesSpanned = 0;
        double msPerPixel = 0;
        double samplesPerPixel = 0;
        bool everySample = false;
    };
    BandT Bands[BandCount];

    // Stored band signal for the clock-time display, filled by the window;
    // owned (new[]).
    float* HistoryValues = nullptr;
    int HistoryCount = 0;

    // Fine peak table (the peak grid) ...
    PeakIntsT PeakBins{};
    PeakFloatsT PeakAmplitudes{};
    PeakFloatsT PeakFrequencies{};
    PeakIntsT PeakAmplitudeRanks{};
    PeakIntsT PeakFrequencyRanks{};
    PeakIntsT PeakWidths{};
    // ... and chart table (the points drawn; the window labels these).
    PeakIntsT ChartPoints{};
    PeakFloatsT ChartAmplitudes{};
    PeakFloatsT ChartFrequencies{};
    PeakIntsT ChartAmplitudeRanks{};
    PeakIntsT ChartFrequencyRanks{};
    PeakFlagsT ChartNeighbours{};
    // 0 by value, 1 by frequency; 1 descending, else ascending.
    int PeakSortColumn = 0;
    int PeakSortDirection = 1;

private:
    // The band index of a band endpoint; -1 for others.
    int BandOfEndpoint(const VAZModule* endpoint, bool spectrum) const;
    void ClearPeakTables();

    Pellam3834WindowStateT* State = nullptr;
};
