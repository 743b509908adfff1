// The one measuring channel of the 3D analyzer window. Behind its analog
// input it builds the engine chain of the window's analysis mode (FFT,
// envelope, acoustics), the trigger level chain and the analog trigger,
// keeps every arriving spectrum in its spectrum history and converts a stored
// spectrum into display values.
#pragma once

#include "FennicHost.h"
#include "FennicPeaks.h"
#include "Fennic3DFrameDisplay.h"
#include "InstrumentChannel.h"
#include "SpectrumHistory.h"

#include "Axishelper.h"
#include "Graphics.h"
#include "UnicodeString.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

class ConfigIOT;
class TAnnotationTool;
class TChartSeries;
class TStringList;
struct ChannelDisplayKeysT;
class TAxisArrowTool;
class TChartAxis;
class TColorBandTool;
class TColorTabSheet;
class TFastLineSeries;
class TForm_Fennic3D;
class TFrame_SignalAcousticsFyx;
class TFrame_SignalFyx;
class TLabel;
class TStatusBar;
class VAzBitmapButton;
class VAZEndpoint;
class VAZInput;
class VAZModule;

class Fennic3DChannel : public InstrumentChannelT, public FennicChannelHost {
public:
    // Analysis modes of the window.
    enum : int { ModeFFT = 0, ModeEnvelope = 1, ModeAcoustics = 2 };

    explicit Fennic3DChannel(TForm_Fennic3D* window);
    ~Fennic3DChannel() override;

    // ---- Life and chains ----
    // After the window assigned colour, axes, series, arrows, zoom buttons
    // and status bar: endpoints, display set-up, hidden. Returns 0.
    int Init();
    // The chain of the window's analysis mode under the analog input.
    void BuildChain();
    // A decimating low-pass to f when a quarter of the module's rate lies
    // strictly above f, else the module itself; factor receives the
    // decimation factor (1 without one). Null stays null.
    static VAZModule* DecimateTo(VAZModule* module, double f, int& factor);
    // Data from an endpoint (the window's data handler).
    void ProcessData(VAZModule* module);
    // -105 when not initialised; else data status and peak list, 0.
    int UpdateAfterCycle();
    // Detaches the endpoints from their chains and greys the status bar.
    void DetachEndpoints();
    // Display values of history entry `entry` over the frequency axis'
    // visible range, limited to the stored lines; any array may be null.
    // Returns the number of rows written.
    unsigned GetSpectrum(int entry, float* x, float* amplitude, float* phase);
    unsigned GetShownSpectrum(float* x, float* amplitude, float* phase);
    // Lines of the visible range as GetSpectrum converts them: first line and
    // row count (0 when the entry is not filled).
    unsigned VisibleLines(int entry, long long& first) const;
    // Unit factor × amplitude factor × SI multiplier × rectifier factor.
    double AmplitudeScale() const;

    // ---- Spectrum history ----
    // At switch-on: chain, history rebuilt and allocated, status 0 %.
    void PrepareStart();
    void RebuildHistory();
    void AllocateHistory(double spacing, int count);
    void ClearHistory();
    // ClearHistory, then the display emptied and redrawn.
    void ClearResults();
    int GetShownIndex() const;
    FFTDataT* GetShownEntry() const;
    int GetLastIndex() const;
    bool HasLastEntry() const;
    void UpdateDataStatus();
    // Envelope band and demodulation of the envelope chain (the bearing
    // frame sets them; until then its defaults: 1 kHz to 40 kHz, Hilbert).
    double EnvelopeLow = 1000.0;
    double EnvelopeHigh = 40000.0;
    bool EnvelopeRectify = false;
    // The spectrum cursor's history index, -1 while it is off (the waterfall
    // cursor of the next stage sets it).
    int SpectrumCursorIndex = -1;

    // ---- Trigger and level chains (Y) ----
    // With the trigger on: the gate under module, which becomes the gate.
    void InsertGate(VAZModule*& module);
    // The trigger level chain (window's trigger set-up); starts settling.
    void BuildLevelChain();
    // The analog trigger under the level chain's rectifier, stored in the
    // window.
    void BuildTriggerChain();
    // The window's trigger level in SI units.
    double GetTriggerLevelSI() const;
    // ---- end (Y) ----

    // ---- Channel display and status (D) ----
    // Display set-up of Init: limit line, series and marks, annotation, axis
    // start values and navigators, the 20 half-value-width bands.
    void InitDisplay();
    void ShowChannel();
    void Hide() override;
    // Status bar colours at start and stop.
    void ShowRunning();
    void ShowIdle();
    void ApplyColor() override;
    // Layout by the split position (the value axis' start position).
    void ArrangeZoomButtons();
    // The unit box below the plot's left corner, clear of the labels there.
    void PlaceUnitBox();
    void ApplyAxisSplit();
    // Scale the axes to the shown data; nothing without a shown entry.
    void AutoScaleAmplitude();
    void AutoScalePhase();
    // The amplitude navigator changed the axis.
    void OnAmplitudeAxisChanged();
    // Fills amplitude and phase series (with peak search and labels) from
    // the shown history entry over the frequency axis' visible range.
    void UpdateSpectrumSeries() override;
    // Phase range 0, 1, 2, 0 ... and the series refilled.
    void NextPhaseRange();
    // Band i over the half-value width of peak i while the window's
    // "Halbwertsbreite" box is ticked; the other bands inactive.
    void ShowBandwidthBands();
    void HideBandwidthBands();
    // Before the amplitude series is drawn: overlapping marks hidden.
    void ArrangePeakMarks(TChartSeries* series);
    // Two points at 0 and 100000 in each series, no peaks, no marks, empty
    // grid rows.
    void ClearDisplay();
    // 0 "Spitz." (√2), 1 "Eff." (1), 2 "SpSp." (2√2); others change nothing.
    void SetAmplitudeMode(int kind);
    void SetAmplitudeParameter(int kind) override { SetAmplitudeMode(kind); }
    void UpdateSensorStatus() override;
    // The channel's rows of the grid of the window's peak-list mode.
    void UpdatePeakList();
    // The shown spectrum lies above a switched-on limit row (rows in Hz and
    // displayed amplitude; dB values count as 20·log10 of a magnitude).
    bool CheckLimits(std::span<const LimitRowT> rows);
    // The same for the window's limit table.
    bool CheckLimits();
    // The engine input's reports into the channel's input and status bar.
    void UpdateOverload(VAZInput* input);
    void UpdateUnderload(VAZInput* input);
    void UpdateValidity(VAZInput* input);
    // Display settings: the signal frame's keys, for type 450 the acoustics
    // frame's, then "YMin" ... "Color2"; index < 0: the channel's own.
    void WriteConfig(TStringList* lines, int index = -1);
    void ReadConfig(ConfigIOT& reader);
    // The source's settings read by the target as its own; the target keeps
    // its colour.
    static void CopySettingsFrom(Fennic3DChannel* source, Fennic3DChannel* target);
    // The limit line of the window's limit table.
    void DrawLimitLines();
    // The rows of the window's limit table, top to bottom.
    std::vector<LimitRowT> LimitTableRows() const;
    void FlashCallback(bool on) override;
    // Set while the status bar flashes.
    bool FlashState = false;

private:
    ChannelDisplayKeysT DisplayKeys();
    void AddGridColumns();
    bool ValueAxisLogarithmic() const;

public:
    // ---- end (D) ----

    // ---- Peak search and labelling (Q) ----
    // The peaks of entry's spectrum between FMin and FMax (only its stored
    // lines) with the window's peak settings, at most 20, strongest first,
    // then in display units: frequency × hzToUnit, amplitude as the channel
    // shows it (edges stay in Hz). An empty list while the peak list is off
    // or without data; returns whether a search ran.
    bool SearchPeaks(const FFTDataT* entry);
    // The series fill: one or two points per display step of fmin .. fmax
    // (maximum, then minimum of the lines a step covers), a leading point, a
    // hold point at the first empty step, a closing point; surplus points of
    // a longer earlier fill are parked at the closing position. The largest
    // peak within a step's bins (display units; the first of equal ones) is
    // labelled there; peaks are sorted by frequency and get their mark point.
    // hzToUnit, amplitudeFactor and phaseState: the frequency and amplitude
    // display factors and the unwrapping state (starting at 0). dB members
    // show 20·log10(a·k) (−1e6 for a·k ≤ 0), the others a·k; the unwrapped
    // members make the phase continuous.
    static void FillSpectrumSeriesDbUnwrapped(
        double fmin, double fmax, double step, TFastLineSeries* amplitude, TFastLineSeries* phase,
        DataSetT<float>& data, bool phaseWrap, std::vector<PeakDataT>& peaks, bool showFrequency,
        bool showAmplitude, const UnicodeString& frequencyLabel,
        const UnicodeString& amplitudeLabel, double* hzToUnit, double* amplitudeFactor,
        double* phaseState);
    static void FillSpectrumSeriesDb(double fmin, double fmax, double step,
                                     TFastLineSeries* amplitude, TFastLineSeries* phase,
                                     DataSetT<float>& data, bool phaseWrap,
                                     std::vector<PeakDataT>& peaks, bool showFrequency,
                                     bool showAmplitude, const UnicodeString& frequencyLabel,
                                     const UnicodeString& amplitudeLabel, double* hzToUnit,
                                     double* amplitudeFactor, double* phaseState);
    static void FillSpectrumSeriesLinUnwrapped(
        double fmin, double fmax, double step, TFastLineSeries* amplitude, TFastLineSeries* phase,
        DataSetT<float>& data, bool phaseWrap, std::vector<PeakDataT>& peaks, bool showFrequency,
        bool showAmplitude, const UnicodeString& frequencyLabel,
        const UnicodeString& amplitudeLabel, double* hzToUnit, double* amplitudeFactor,
        double* phaseState);
    static void FillSpectrumSeriesLin(double fmin, double fmax, double step,
                                      TFastLineSeries* amplitude, TFastLineSeries* phase,
                                      DataSetT<float>& data, bool phaseWrap,
                                      std::vector<PeakDataT>& peaks, bool showFrequency,
                                      bool showAmplitude, const UnicodeString& frequencyLabel,
                                      const UnicodeString& amplitudeLabel, double* hzToUnit,
                                      double* amplitudeFactor, double* phaseState);
    // ---- Signal pages (Q): the channel as the shared signal frames see it ----
    InstrumentChannelT* GetInstrumentChannel() override { return this; }
    FennicWindowHost* GetWindowHost() const override;
    TColor GetColor() const override { return Color; }
    void SetColor(TColor color) override { Color = color; }
    TColor GetColor2() const override { return Color2; }
    void SetColor2(TColor color) override { Color2 = color; }
    TColor* GetColorRef() override { return &Color; }
    bool IsShown() const override { return Shown; }
    void SetStatusText(int panel, const UnicodeString& text) override;
    double GetUnitFactor() const override { return UnitFactor; }
    void SetUnitFactor(double factor) override { UnitFactor = factor; }
    double GetLevelFactor() const override { return LevelUnitFactor; }
    void SetLevelFactor(double factor) override { LevelUnitFactor = factor; }
    bool GetShowsDB() const override { return DBDisplay; }
    void SetShowsDB(bool dB) override { DBDisplay = dB; }
    void SetAnnotationText(const UnicodeString& text) override;
    void SetPeakListUnitCaption(const UnicodeString& text) override;
    // The results are cleared and drawn empty.
    void Redraw() override;
    // One spectrum kind only: no estimators.
    void ShowEstimator(int /*estimator*/) override {}
    int GetEstimator() const override { return 0; }
    void UpdateInputStatus(VAZInput* input) override;
    // One channel: nothing to copy to.
    void CopySignalSettingsTo(FennicChannelHost* /*target*/) override {}
    void SetSignalPage(TColorTabSheet* page, TFrame_SignalFyx* signal,
                       TFrame_SignalAcousticsFyx* acoustics,
                       TFrame_SignalAcousticsFyx* acousticsLF) override;
    TColorTabSheet* GetSignalPage() const override { return SignalTab; }
    TFrame_SignalFyx* GetSignalFrame() const override { return SignalFrame; }
    TFrame_SignalAcousticsFyx* GetAcousticsFrame() const override { return AcousticFrame; }
    TFrame_SignalAcousticsFyx* GetAcousticsLFFrame() const override { return nullptr; }
    // ---- end (Q) ----

    // ---- Helpers ----
    // The window's analysis mode (0 without a window).
    int AnalysisMode() const;
    // The analog selection's engine input; null without one.
    VAZInput* AnalogInput() const;
    TForm_Fennic3D* GetWindow() const { return Window; }

    // ---- State (declaration order of the channel's data) ----
    TColor Color = clBlue;
    // Key "Color2"; the colour at initialisation.
    TColor Color2 = clBlue;
    // The window's designed series "Series_1" and "SeriesPhase_1".
    TFastLineSeries* SpectrumSeries = nullptr;
    TFastLineSeries* PhaseSeries = nullptr;
    // Switched-on limit lines, on the amplitude axis.
    TFastLineSeries* LimitSeries = nullptr;
    TChartAxis* ValueAxis = nullptr;
    TChartAxis* PhaseAxis = nullptr;
    TAxisArrowTool* ValueArrows = nullptr;
    TAxisArrowTool* PhaseArrows = nullptr;
    VAzBitmapButton* ValueZoomIn = nullptr;
    VAzBitmapButton* ValueZoomOut = nullptr;
    VAzBitmapButton* PhaseZoomIn = nullptr;
    VAzBitmapButton* PhaseZoomOut = nullptr;
    TStatusBar* StatusBar = nullptr;
    TAnnotationTool* Annotation = nullptr;
    // Phase range: 0 -180..180, 1 0..360, 2 continuous.
    int PhaseRange = 0;
    std::unique_ptr<AxisNavigatorT> ValueNavigator;
    AxisDataRangeT ValueRange;
    std::unique_ptr<AxisNavigatorT> PhaseNavigator;
    AxisDataRangeT PhaseDataRange;
    TColorTabSheet* SignalTab = nullptr;
    TFrame_SignalFyx* SignalFrame = nullptr;
    TFrame_SignalAcousticsFyx* AcousticFrame = nullptr;
    // C: cursor value labels
    // Label i (0, 1: cursors 1 and 2; 2: their difference) in the channel
    // colour; cleared to the quantity sign and "--" in grey; filled from
    // the 2D cursor panel's cursor i (2: cursor 2 minus cursor 1), showing
    // amplitude and/or phase by the split of the chart. Others: nothing.
    void EnableCursorLabel(int i);
    void ClearCursorLabel(int i);
    void UpdateCursorLabel(int i);
    // Cursor 1, cursor 2 and their difference.
    std::array<TLabel*, 3> CursorLabels{};
    std::array<double, 3> CursorValues{};
    std::array<double, 3> CursorPhases{};
    // The ring with its write index, received count and full flag.
    SpectrumHistoryT History;
    // Complex spectra (data type 4, kind 999) and the trigger level (data
    // type 6); owned by the channel's endpoint list.
    VAZEndpoint* SpectrumEndpoint = nullptr;
    VAZEndpoint* LevelEndpoint = nullptr;
    double FMin = 0.0;
    double FMax = 0.0;
    // 1, √2 or 2√2 for the displayed amplitude kind.
    double AmplitudeFactor = 1.0;
    double UnitFactor = 1.0;
    double LevelUnitFactor = 1.0;
    // The spectrum endpoint's SI multiplier at the last spectrum.
    double SIMultiplier = 1.0;
    bool Shown = false;
    bool Initialised = false;
    // The unit text is "dB".
    bool DBDisplay = false;
    bool NewData = false;
    std::vector<PeakDataT> Peaks;
    // The 20 half-value-width bands (the chart owns them).
    std::vector<TColorBandTool*> Bands;
    bool GridColumnsAdded = false;
    TForm_Fennic3D* Window = nullptr;
};
