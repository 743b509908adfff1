// The channels of the human and ship vibration windows: whole-body, hand-arm
// and the two ship standards. The four classes share their fields and
// operations; what differs (band limits without weighting, value modules,
// instrument type with a spectrum branch, spectrum integration, display
// frequencies and unit) is one family description each.
//
// The chain of an axis: low-pass and high-pass at the band limits of the
// weighting, the ISO 8041 weighting filter, the interval evaluation under
// it; in the spectrum types a flat-top FFT with its magnitude, whose
// unweighted and weighted averages become the two spectra of the axis page
// (charts, peak tables).
#pragma once

#include "PellamMultiChannel.h"
#include "SpectrumPeaks.h"

#include "Axishelper.h"

#include <memory>

class TAxisArrowTool;
class TChart;
class TChartAxis;
class TFastLineSeries;
class TStringGrid;
class TTabSheet;
class VAzBitmapButton;
class MeasurementModeT;
class VAZInput;
class VAZModule;

// What a family of channels changes.
struct PellamChannelFamilyT {
    // Instrument type whose chain has the spectrum branch.
    int spectrumType = 161;
    // Without weighting the band limits of Wh instead of 0.4 to 100 Hz.
    bool handArmBand = false;
    // Interval peak, running RMS and VDV besides the interval RMS.
    bool fullValues = true;
    // Velocity spectra in velocity modes (assessment 26).
    bool velocitySpectra = false;
    // Lowest frequency of the spectrum display and upper end of the peak
    // search, Hz.
    double lowestDisplayFrequency = 0.1;
    double peakSearchUpper = 400.0;
    // Unit of the spectrum values ("m/s²" or "mm/s²").
    const char* spectrumUnit = "m/s²";
};

// The mode window's side of the spectrum display, one per window, shared by
// its three channels.
struct PellamSpectrumSettingsT {
    // Upper frequency of the spectrum charts (fmax; the decimation sits at
    // 2 × fmax) and the averaging time T in seconds.
    double upperFrequency = 400.0;
    double waitSeconds = 9.0;
    // Seconds since the start of the measurement.
    double secondsSinceStart = 0.0;
    // "PeakCutProz" and "PeakLowLimit".
    int peakCutPercent = 10;
    int peakLowLimitPercent = 1;
    // Axis rules of the frequency and value axes of chart 1 and 2.
    AxisConstraintsT* freqConstraints[2] = {nullptr, nullptr};
    AxisConstraintsT* amplConstraints[2] = {nullptr, nullptr};
    // The window's auto-scale of a chart's value axis for an axis index; may
    // be empty.
    void (*autoScaleChart)(void* context, int chart, int axis) = nullptr;
    void* autoScaleContext = nullptr;
};

class PellamVibrationChannel : public PellamMultiChannel {
public:
    PellamVibrationChannel(TForm_PellamMulti* owner, const PellamChannelFamilyT& family);
    ~PellamVibrationChannel() override;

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

    // ---- Own operations ----
    void ConnectWeightedAverage();
    void ShowCrestFactor();
    void ShowMtvvAndVdv();

    // ---- Spectrum display ----
    // Lays out the points of chart 1 or 2; a negative index only empties
    // the series.
    void PrepareUnweightedSpectrum(int index);
    void PrepareWeightedSpectrum(int index);
    // The same under the names the mode windows use.
    void SetupTimeChart(int index) { PrepareUnweightedSpectrum(index); }
    void SetupCharts(int index) { PrepareWeightedSpectrum(index); }
    // Spectrum copy into series and peak tables (spectrum 1 or 2).
    void UpdateSpectrum(int spectrum);
    // Frequency axis of chart 1 or 2 fitted to its peaks.
    void AutoScaleSpectrum(int spectrum);
    void OnUnweightedAxisChanged();
    void OnWeightedAxisChanged();

    // ---- Text of the value displays ----
    static UnicodeString CrestFactorText(double value);
    static UnicodeString MtvvText(double value);
    static UnicodeString VdvText(double value);

    const PellamChannelFamilyT& Family() const { return Family_; }
    bool HasSpectrumBranch() const;

    // ---- State (declaration order) ----
    bool AutoScalePending1 = false, AutoScalePending2 = false;
    // Display state per spectrum and the upper display frequency.
    int LinesSpanned1 = 0, LinesSpanned2 = 0;
    double HertzPerPixel1 = 0, HertzPerPixel2 = 0;
    double LineSpacing1 = 0, LineSpacing2 = 0;
    double LinesPerPoint1 = 0, LinesPerPoint2 = 0;
    double UpperDisplayFrequency = 0;
    int FirstLine1 = 0, FirstLine2 = 0;
    int ZeroedLeadingLines = 1;
    // Lines of the FFT's half spectrum.
    int LineCount1 = 0, LineCount2 = 0;
    double SpectrumRate1 = 0, SpectrumRate2 = 0;
    bool SpectrumReady1 = false, SpectrumReady2 = false;
    double SpectrumScale1 = 1.0, SpectrumScale2 = 1.0;
    // Copies of the last spectra, line count + 1 values each.
    std::unique_ptr<float[]> Spectrum1, Spectrum2;
    int SpectrumLines1 = 0, SpectrumLines2 = 0;
    TColor SeriesColour = clBlue;

    // Controls bound by the mode window (names of axis X end in "K1").
    TChart* Chart1_Frequenz = nullptr;
    TFastLineSeries* Series_f1 = nullptr;
    TLabel* Label_Y1Axis = nullptr;
    TAxisArrowTool* ChartTool_f1Arrows = nullptr;
    VAzBitmapButton* VrBButton_f1ZoomIn = nullptr;
    VAzBitmapButton* VrBButton_f1ZoomOut = nullptr;
    TAxisArrowTool* ChartTool_Y1Arrows = nullptr;
    VAzBitmapButton* VrBButton_Y1ZoomIn = nullptr;
    VAzBitmapButton* VrBButton_Y1ZoomOut = nullptr;
    TChart* Chart2_Frequenz = nullptr;
    TFastLineSeries* Series_f2 = nullptr;
    TLabel* Label_Y2Axis = nullptr;
    TAxisArrowTool* ChartTool_f2Arrows = nullptr;
    VAzBitmapButton* VrBButton_f2ZoomIn = nullptr;
    VAzBitmapButton* VrBButton_f2ZoomOut = nullptr;
    TAxisArrowTool* ChartTool_Y2Arrows = nullptr;
    VAzBitmapButton* VrBButton_Y2ZoomIn = nullptr;
    VAzBitmapButton* VrBButton_Y2ZoomOut = nullptr;
    TLabel* Label_NoData = nullptr;
    TStringGrid* PeakTable1 = nullptr;
    TStringGrid* PeakTable2 = nullptr;
    TLabel* Label_WaitComment1 = nullptr;
    TLabel* Label_WaitComment2 = nullptr;
    TLabel* Label_NoChannelData1 = nullptr;
    TLabel* Label_NoChannelData2 = nullptr;
    TTabSheet* TabSheet_Signal = nullptr;

    // Navigators and axes (bottom axis and first custom axis of each chart).
    std::unique_ptr<AxisNavigatorT> FreqNavigator1, AmplNavigator1, FreqNavigator2,
        AmplNavigator2;
    TChartAxis* FreqAxis1 = nullptr;
    TChartAxis* AmplAxis1 = nullptr;
    TChartAxis* FreqAxis2 = nullptr;
    TChartAxis* AmplAxis2 = nullptr;
    // The mode window's spectrum settings; null until it sets them.
    PellamSpectrumSettingsT* SpectrumSettings = nullptr;

    VAZModule* MagnitudeModule = nullptr;
    VAZModule* AverageModule1 = nullptr;
    VAZModule* AverageModule2 = nullptr;

    // Peak tables of spectrum 1 and 2: fine table (lines) ...
    PeakIntsT PeakBins1{}, PeakBins2{};
    PeakFloatsT PeakAmplitudes1{}, PeakAmplitudes2{};
    PeakFloatsT PeakFrequencies1{}, PeakFrequencies2{};
    PeakIntsT PeakAmplitudeRanks1{}, PeakAmplitudeRanks2{};
    PeakIntsT PeakFrequencyRanks1{}, PeakFrequencyRanks2{};
    PeakIntsT PeakWidths1{}, PeakWidths2{};
    // ... and chart table (points drawn).
    PeakIntsT ChartPoints1{}, ChartPoints2{};
    PeakFloatsT ChartAmplitudes1{}, ChartAmplitudes2{};
    PeakFloatsT ChartFrequencies1{}, ChartFrequencies2{};
    PeakIntsT ChartAmplitudeRanks1{}, ChartAmplitudeRanks2{};
    PeakIntsT ChartFrequencyRanks1{}, ChartFrequencyRanks2{};
    PeakFlagsT ChartNeighbours1{}, ChartNeighbours2{};
    // 0 by value, 1 by frequency; 1 descending, -1 ascending.
    int PeakSortColumn = 0;
    int PeakSortDirection = 1;

    // Band limits of the chain: those of the weighting, for the hand-arm
    // family without weighting those of Wh.
    void BandLimits(double& lower, double& upper) const;
    // The mode the chain is built for: the current one, else the fallback.
    const MeasurementModeT* Mode() const;
    // The chain carries value modules for this mode.
    bool HasValueModules() const;

protected:
    struct SpectrumParts;
    SpectrumParts Parts(int spectrum);
    void ClearPeakTables();
    void ConnectValueModules();
    void BuildSpectrumBranch(VAZInput* in, const MeasurementModeT* mode);
    void PrepareSpectrum(int spectrum, int index);

    PellamChannelFamilyT Family_;
};
