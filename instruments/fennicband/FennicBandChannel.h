// One channel of the band analyzer: behind its input it builds one or two
// fractional-octave banks (RMS and peak detectors per band) for the window's
// mode, keeps the latest band values, scales them into the chosen unit or
// decibels, checks them against the current limit curve and draws its bars,
// limit line and vertical axis in its strip of the window's chart.
//
// Where the two halves of the window's description name an operation
// differently, the name used here comes first and the other is noted as
// "alias".
#pragma once

#include "InstrumentChannel.h"

#include "Axishelper.h"
#include "Graphics.h"
#include "UnicodeString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ConfigIOT;
class TAxisArrowTool;
class TBarSeries;
class TChartAxis;
class TDragPointTool;
class TForm_FennicBand;
class TFrame_CursorFyxB;
class TFrame_LimitBase;
class TFrame_SignalAcousticsFyxB;
class TFrame_SignalFyxB;
class TFrame_VCNanoLimit;
class TLabel;
class TLineSeries;
class TStatusBar;
class TStringList;
class TTabSheet;
class VAzBitmapButton;
class VAZEndpoint;
class VAZInput;
class VAZModule;
class VAZSubOctave;

// Band peaks and labels
// One marked band peak of a channel.
struct PeakDataT {
    // Hz, from the window's band set-up.
    double ExactFrequency = 0.0;
    double NominalFrequency = 0.0;
    // Display unit, linear; the level in dB in the acoustic mode (and after
    // labelling with the amplitude line in mode 0 with the unit "dB").
    double Amplitude = 0.0;
    // The window's band number (-1000 when it has none for the index).
    int BandNumber = -1000;
    // Position in the window's band arrays and index of the bar.
    int BandIndex = 0;
};
// end Band peaks and labels

class FennicBandChannelT : public InstrumentChannelT {
public:
    // Values below this are raised to it on arrival, so logarithms stay finite.
    static constexpr double MinBandValue = 1e-30;

    explicit FennicBandChannelT(TForm_FennicBand* form);
    ~FennicBandChannelT() override;
    // Stores the blink phase and repaints the status bar.
    void FlashCallback(bool phase) override;

    // ---- Creation and shape ----
    // Second stage, after the window has set Number, Color, Axis, StatusBar,
    // the zoom buttons and the arrow tool (alias of its display part:
    // SetupDisplay).
    void Init();
    void CreateLimitFrames();
    void Activate();
    void Deactivate();
    void SelectLimitFrame(int mode);
    // The user frame of mode 0 or 4; none otherwise (and none at all until
    // user frames exist).
    TFrame_LimitBase* GetUserLimitFrame() const;

    // ---- Measuring ----
    void Start();
    void Stop();
    // Builds the RMS part, the peak part or both for the window's mode;
    // -1 when the peak choice is "aus" (free and vibration chains).
    int BuildChain(bool rms, bool peak);
    void ReceiveEndpointData(VAZModule* endpoint);
    void ResetSlowResults();
    // Evaluates the current limit frame; the frame keeps the verdict.
    void CheckLimits();
    // Alias: HasPeakValues.
    bool HasPeakDetector() const;
    // Alias: ShowsPeakValues.
    bool HasPeakData() const;
    void ClearData();
    void ApplyPeakDetector(const UnicodeString& text, bool hasPeak);
    void SetRMSStatusText(const UnicodeString& text);

    // Integrations of the chain for the window's mode (free: the input's
    // active time index; vibration: from the sensor quantity; acoustic: 0).
    int ChainIntegrations();
    // Display value of a raw band value: linear, or the level in dB (mode 4
    // and unit "dB"; 0 for a value that is not positive).
    double DisplayValue(double raw) const;
    // Mode 4, or the signal frame's unit text is "dB".
    bool UsesDecibel() const;
    // The averaged characteristic is "LEX,8h" (mode 4).
    bool ShowsExposure() const;
    // Seconds since the RMS band detectors were last reset.
    double ExposureTime() const;
    // The level shift of "LEX,8h" at this moment; false while no time has
    // passed (no value then).
    bool ExposureShift(double& shift) const;

    // ---- Input notifications ----
    void UpdateOverload(VAZInput* input);
    void UpdateUnderload(VAZInput* input);
    void UpdateValidity(VAZInput* input);
    void UpdateSensorStatus();
    void UpdateInputStatus(VAZInput* input);

    // ---- Settings ----
    // index < 0: the channel's own number.
    void GetConfiguration(TStringList* lines, int index);
    void SetConfiguration(ConfigIOT& config);
    void CopySettingsTo(FennicBandChannelT* target);
    void CopySignalSettingsTo(FennicBandChannelT* target);

    // ---- Display ----
    void ApplyColor();
    void ResetSeries();
    // Alias: RedrawBands.
    void UpdateDisplay();
    // Alias: RedrawLimitCurve.
    void DrawLimitLine();
    // Alias: ArrangeAxis.
    void LayoutAxis();
    // The zoom buttons and the axis title within the channel's strip.
    void ArrangeStripElements();
    void AutoScaleY();
    void UseLogConstraints();
    void UseLinearConstraints();
    void SetFineGrid(bool on);
    void GetBandValues(int band, double& rms, double& peak) const;
    void SetUnitText(const UnicodeString& unit);
    // Alias: ShowSwitchedOn.
    void MarkStatusActive();
    void MarkStatusIdle();
    // Text of a status panel; empty without status bar or panel.
    UnicodeString GetStatusText(int panel) const;
    void SetStatusText(int panel, const UnicodeString& text);

    // Limit line editing.
    void HandleChartClick(int x, int y);
    // Alias: StopLimitDrag.
    void EndLimitEdit();
    void OnLimitLineClick(int point);
    void OnLimitPointDrag(int point);
    void OnLimitPointSelect(int point);

    // Drawing events.
    void ClipBars();
    void ClipLimitLine();
    void UnclipSeries();
    void ThinAxisLabels(TChartAxis* axis, UnicodeString& text, int y, bool& draw);
    void OnNavigatorChange();

    // Band peaks and labels
    // Rebuilds Peaks from the fresh band values (highest first).
    void FindPeaks();
    // Empties Peaks and hides the marks of both bar series.
    void ClearPeaks();
    // Marks of the peak bars visible when that series is on, else those of
    // the RMS bars; empties Peaks.
    void ShowPeakMarks();
    // The channel's columns of "Alle Bänder" and "Max. Bänder".
    void UpdateBandLists();
    // Search and labels: the peak step of UpdateDisplay.
    void LabelPeaks();
    // The label text of one peak from the window's label switches; may turn
    // the peak's amplitude into dB (mode 0 with the unit "dB").
    UnicodeString PeakLabel(PeakDataT& peak) const;
    // The window's peak finder is on and the settling time has passed.
    bool PeaksDue() const;
    std::vector<PeakDataT> Peaks;
    // end Band peaks and labels

    // Band cursors
    // The window's cursor panels (cursor 1, cursor 2, difference); null
    // entries without window or before the panels exist.
    std::array<TFrame_CursorFyxB*, 3> CursorPanels() const;
    // The channel's row in every panel: shown, and recoloured in a panel
    // whose cursor is on (active look), else cleared (idle look).
    void ShowCursorRows();
    // end Band cursors

    // ---- Identity ----
    TForm_FennicBand* Form = nullptr;
    std::uint8_t Number = 0;
    TColor Color = clBlue;
    TColor PeakColor = clBlue;

    // ---- Display objects (not owned unless said) ----
    TBarSeries* RMSSeries = nullptr;
    TBarSeries* PeakSeries = nullptr;
    TLineSeries* LimitLine = nullptr;
    TChartAxis* Axis = nullptr;
    TAxisArrowTool* ArrowTool = nullptr;
    VAzBitmapButton* YZoomIn = nullptr;
    VAzBitmapButton* YZoomOut = nullptr;
    TStatusBar* StatusBar = nullptr;
    TLabel* AxisTitle = nullptr;
    TDragPointTool* DragTool = nullptr;
    std::unique_ptr<AxisNavigatorT> Navigator;
    AxisDataRangeT DataRange;
    int LastLabelPos = 0;
    // An arrangement asked for while the form defers them.
    bool StripArrangementPending = false;
    bool FlashPhase = false;

    // YMin, YMax per operating mode (0 to 4).
    std::array<std::array<double, 2>, 5> YRange{};

    // ---- Limit frames (owned by the window) ----
    TFrame_LimitBase* UserFrame = nullptr;
    TFrame_VCNanoLimit* ISOFrame = nullptr;
    TFrame_VCNanoLimit* VCFrame = nullptr;
    TFrame_VCNanoLimit* NanoFrame = nullptr;
    TFrame_LimitBase* AcousticFrame = nullptr;
    TFrame_LimitBase* CurrentLimitFrame = nullptr;
    TTabSheet* LimitPage = nullptr;

    // ---- Chain and values ----
    VAZEndpoint* RMSEndpoint = nullptr;
    VAZEndpoint* PeakEndpoint = nullptr;
    VAZSubOctave* RMSModule = nullptr;
    VAZSubOctave* PeakModule = nullptr;
    double UnitMultiplier = 1.0;
    double SIMultiplier = 1.0;
    double RunLow = 0.0;
    double RunHigh = 0.0;
    std::vector<double> RMSValues;
    std::vector<double> PeakValues;
    bool RMSFresh = false;
    bool PeakFresh = false;
    // The channel has its columns in the "Max. Bänder" and "Alle Bänder"
    // grids (its block is the channel number there).
    bool HasGridColumns = false;
    // RMS frames since the band detectors were last reset (exposure time).
    long long RMSFramesSinceReset = 0;
    bool Active = false;

    // ---- Signal settings ----
    TTabSheet* SignalPage = nullptr;
    TFrame_SignalFyxB* SignalFrame = nullptr;
    TFrame_SignalAcousticsFyxB* AcousticsFrame = nullptr;

private:
    // Display set-up steps of Init.
    void CreateSeries();
    void CreateLimitLine();
    void InitAxis();
    // The channel's two columns in both band grids.
    void AddGridColumns();
    void RemoveGridColumns();
    void RepaintStatusBar();
    // The engine input of the channel's analog selection; null without one.
    VAZInput* EngineInput() const;
    // One part of a chain under the parent, connected to the endpoint; null
    // when the engine refuses it.
    VAZSubOctave* BuildPart(VAZModule* parent, VAZEndpoint* endpoint, int bandsPerOctave,
                            int integrations, int detector, double detectorTime);
    // Sets the vertical axis through the navigator's constraints.
    void ApplyYRange(double yMin, double yMax);
    // The vertical axis' labels are about to be drawn anew.
    void StartLabelPass();
    // Clip rectangle of the channel's strip: for the bars from the plot's
    // top down to the strip's bottom.
    TRect StripRect(bool bars) const;
    // The window's mode, or 0 for one out of range.
    int CurrentMode() const;
    // User, ISO, VC, Nano and acoustic user frame (settings order).
    std::array<TFrame_LimitBase*, 5> LimitFrames() const;
    // The limit line's point markers shown and the drag tool on (editing).
    bool Editing() const;
};
