// One channel of the order analyzer: behind its analog input it builds the
// engine chain of its operating mode, pairs each cycle's values with the
// speeds of the same cycle and bins them over speed in its data set, and
// shows that data set as amplitude and phase curves with a mark of how
// certain each bin is.
//
// The sections marked with a letter belong to one developer each; add
// declarations only inside your own section.
#pragma once

#include "InstrumentChannel.h"

#include "Axishelper.h"
#include "Graphics.h"
#include "UnicodeString.h"

#include <array>
#include <complex>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class ConfigIOT;
class TAnnotationTool;
class TAxisArrowTool;
class TChart;
class TChartAxis;
class TFastLineSeries;
class TForm_FennicSpeed;
class TFrame_SignalFyxS;
class TLabel;
class TStatusBar;
class TStringList;
class TTabSheet;
class VAzBitmapButton;
class VAZEndpoint;
class VAZInput;
class VAZModule;

namespace speedsets {
class DataSetT;
}

// Frees a data set; defined where the data set classes are complete.
struct SpeedDataSetDeleter {
    void operator()(speedsets::DataSetT* set) const;
};

// Sorted count thresholds of the certainty classes.
class ValueSelectConversionT {
public:
    // -1 for an empty list; else (position + 1) of the last threshold t with
    // x >= t, 0 below all.
    int Select(double x) const;
    void Clear() { Values.clear(); }
    void Add(double value) { Values.push_back(value); }
    std::vector<double> Values;
};

class FennicSpeedChannel : public InstrumentChannelT {
public:
    // Operating modes (`OpMode`).
    enum : int { ModeOrder = 0, ModeSum = 1, ModeOrderPrefilter = 2, ModeAcoustic = 3 };

    explicit FennicSpeedChannel(TForm_FennicSpeed* form);
    ~FennicSpeedChannel() override;
    // Stores the phase and repaints the status bar.
    void FlashCallback(bool phase) override;

    // ---- channel (C) ----
    // Lifetime and display state.
    void Init();
    void Show();
    void Hide();

    // Chain and measurement.
    void BuildChain();
    void ReleaseChain();
    void MarkRunning();
    void MarkIdle();
    bool CanMeasure() const;
    void TakeEndpointData(VAZModule* endpoint);
    void ProcessCycle();
    bool AcceptSpeed(double speed, bool firstOfCycle);
    bool HasData() const;
    void ResetData();

    // Input notifications.
    void UpdateInputName(VAZInput* input);
    void UpdateOverload(VAZInput* input);
    void UpdateUnderload(VAZInput* input);
    void UpdateValidity(VAZInput* input);
    void UpdateSensorStatus();
    void UpdateCorners();

    // Display.
    void RedrawCurves();
    void ClearSeries();
    void ShowCertainty(bool on);
    void ApplyColor();
    void PlaceAxisButtons();
    // Below the amplitude axis, clear of the labels the chart places now.
    void PlaceUnitLabel();
    void UpdateAxisNavigation();
    void AutoScaleAmplitude();
    void AutoScalePhase();
    void ApplyUnitText();
    void ApplyParameter();
    void ForceDecibel();
    void CyclePhaseRange();
    void UpdateStatusText();
    void ResetCursorLabel(int k);
    void ActivateCursorLabel(int k);
    void UpdateCursorLabel(int k);
    // Entries over the visible speed range; any array may be null; their
    // number in `number`. exactSpeed takes the speeds in double.
    void ExportValues(float* speed, float* count, float* amplitude, float* phase, int& number,
                      double* exactSpeed = nullptr);
    void WriteTextBlock(std::ostream& out);

    // Settings.
    void GetConfiguration(TStringList* list, int n);
    void SetConfiguration(ConfigIOT* config);
    void CopySettingsFrom(FennicSpeedChannel& source);

    // Text of a status panel (0 to 8); empty without status bar.
    UnicodeString GetStatusText(int panel) const;
    void SetStatusText(int panel, const UnicodeString& text);

    // Identity.
    std::uint8_t Index = 0;
    TForm_FennicSpeed* Form = nullptr;
    TColor Color = clBlue;

    // Window parts (not owned unless said).
    // High-certainty, low-certainty, complete; the last two owned.
    std::array<TFastLineSeries*, 3> AmpSeries{};
    std::array<TFastLineSeries*, 3> PhaseSeries{};
    TChartAxis* AmpAxis = nullptr;
    TChartAxis* PhaseAxis = nullptr;
    TAxisArrowTool* AmpArrows = nullptr;
    TAxisArrowTool* PhaseArrows = nullptr;
    VAzBitmapButton* YZoomIn = nullptr;
    VAzBitmapButton* YZoomOut = nullptr;
    VAzBitmapButton* PZoomIn = nullptr;
    VAzBitmapButton* PZoomOut = nullptr;
    TAnnotationTool* UnitLabel = nullptr; // owned, in OwnedUnitLabel
    TStatusBar* StatusBar = nullptr;
    std::unique_ptr<AxisNavigatorT> AmpNavigator;
    std::unique_ptr<AxisNavigatorT> PhaseNavigator;
    AxisDataRangeT AmpDataRange;
    AxisDataRangeT PhaseDataRange;
    TTabSheet* Tab = nullptr;
    TFrame_SignalFyxS* Frame = nullptr;
    // Cursor 1, cursor 2, difference.
    std::array<TLabel*, 3> CursorLabels{};

    // Chain.
    VAZEndpoint* OrderEndpoint = nullptr;
    VAZEndpoint* LevelEndpoint = nullptr;
    int OpMode = ModeOrder;
    bool Shown = false;
    // Flash phase read by the window's status bar drawing.
    bool FlashPhase = false;

    // Cycle buffers (not owned: the endpoints' out buffers).
    unsigned ValueCount = 0;
    const double* OrderValues = nullptr;
    const double* LevelValues = nullptr;
    double CycleLevel = 0.0;
    double LastAcceptedSpeed = -1.0;

    // Evaluation.
    double OrderNom = 1.0;
    double OrderDen = 1.0;
    double Order = 1.0;
    double BinWidth = 0.2;
    ValueSelectConversionT Thresholds;
    double ParameterFactor = 1.0;
    double UnitMultiplier = 1.0;
    bool IsDecibel = false;
    int PhaseRange = 0;
    // Amplitude and phase read at cursor 1 and cursor 2.
    std::array<double, 2> CursorAmplitude{};
    std::array<double, 2> CursorPhase{};

    // Data.
    std::unique_ptr<speedsets::DataSetT, SpeedDataSetDeleter> DataSet;

private:
    void InitCurves(TChart* chart);
    // Ranges 0 to 10 and -180 to 180 within the window's constraints.
    void InitAxes();
    void SetAxisRange(TChartAxis* axis, AxisConstraintsT* constraints, AxisParmsT parms);
    // Tab, status bar, both axes and the unit label; sets Shown.
    void SetPartsVisible(bool visible);
    // Scales the axis of the navigator to the curve's values (with data).
    void AutoScaleAxis(AxisNavigatorT* navigator, AxisDataRangeT& range, TFastLineSeries* curve,
                       bool amplitude);
    // High-certainty, low-certainty, complete: amplitude, then phase.
    std::array<TFastLineSeries*, 6> AllSeries() const;
    bool CursorActive(int k) const { return CursorLabelActive[static_cast<std::size_t>(k)]; }
    // Two points of a step [x1, x2) at point index p.
    void AddStepPoints(int& p, double x1, double x2, double amplitude, double phase, double count,
                       double& accumulator) const;
    // The curves' visible speed range; false without a window.
    struct SpeedRangeT {
        double lo = 0.0, hi = 0.0, step = 0.0, xMultiplier = 1.0, ampMultiplier = 1.0;
        bool positive = false, continuous = false;
        int method = 2;
    };
    bool GetSpeedRange(SpeedRangeT& range, bool forExport) const;
    // Amplitude as drawn: decibel or linear, times the multiplier.
    double ScaledAmplitude(double amplitude, const SpeedRangeT& range) const;
    // Feeds the phases of the steps from the start of the data up to x into
    // the accumulator.
    void PreRollPhase(double x, const SpeedRangeT& range, double& accumulator) const;

    // The low-certainty and complete curves of amplitude and phase.
    std::array<std::unique_ptr<TFastLineSeries>, 4> OwnedSeries;
    std::unique_ptr<TAnnotationTool> OwnedUnitLabel;
    int ButtonColumnLeft() const;
    bool Running = false;
    bool CertaintyShown = true;
    std::array<bool, 3> CursorLabelActive{};

    // The order path: correction stage (mode 0) and vector under `parent`.
    VAZModule* ConnectOrderPath(VAZModule* parent, bool ownCorrection);
    // Converts a complex value to the chosen measurand (time index k).
    std::complex<double> ConvertOrderValue(std::complex<double> v, double speed) const;
    void RepaintStatusBar();
    // The input choice's time index, 0 without a sensor.
    int ActiveTimeIndex() const;
    // ---- end (C) ----

public:
    // ---- signal frame (F) ----
    // ---- end (F) ----

    // ---- start, speed path (S) ----
    // ---- end (S) ----

    // ---- charts, layout (X) ----
    // ---- end (X) ----

    // ---- run-up modes, cursors (Y) ----
    // ---- end (Y) ----

    // ---- settings, export, report (K) ----
    // ---- end (K) ----
};
