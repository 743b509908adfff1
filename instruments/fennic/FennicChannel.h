// One measurement channel of the FFT analyzer window (at most four). Behind
// its analog input it builds the engine chain of the window's analysis mode,
// takes the spectra that reach its endpoints into its result sets, and keeps
// its status bar, its chart objects and its settings.
#pragma once

#include "FennicChannelStatus.h"
#include "FennicData.h"
#include "FennicHost.h"
#include "FennicKernels.h"
#include "FennicPeaks.h"
#include "InstrumentChannel.h"

#include "Axishelper.h"
#include "Graphics.h"
#include "UnicodeString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ConfigIOT;
struct ChannelDisplayKeysT;
class TAnnotationTool;
class TAxisArrowTool;
class TBarSeries;
class TChartAxis;
class TChartSeries;
class TColorBandTool;
class TColorTabSheet;
class TDragPointTool;
class TFastLineSeries;
class TForm_Fennic;
class TFrame_FFT;
class TFrame_LimitFyx;
class TFrame_SignalAcousticsFyx;
class TFrame_SignalFyx;
class TLabel;
class TLineSeries;
class TStatusBar;
class TStringList;
class TVRFFTPro;
class VAzBitmapButton;
class VAZEndpoint;
class VAZGate;
class VAZInput;
class VAZModule;

class FennicChannel : public InstrumentChannelT,
                      public FennicChannelHost,
                      public FennicStatusHostT {
public:
    // Result set indexes.
    enum : int {
        kSpectrum = 0, // spectrum, or H0 in the transfer-function mode
        kH1 = 1,
        kH2 = 2,
        kH4 = 3,
        kCoherence = 4,
        kOrder = 5,
        kNumResultSets = 6,
    };

    explicit FennicChannel(TForm_Fennic* window);
    ~FennicChannel() override;

    // ---- Life and chains ----
    // Creates the chart objects, endpoints and limit frames; called once
    // after construction.
    void SetupSeries();
    void ShowChannel();
    void Hide() override;
    // Builds or releases the chain for a measurement and allocates the
    // result sets.
    void PrepareMeasurement();
    // Detaches every endpoint of the channel from its chain.
    void ReleaseChain();
    // The chain of the window's analysis mode.
    void BuildChain();
    void BuildChainAutomatic();
    void BuildChainManual();
    void BuildChainEnvelope();
    void BuildChainPsd();
    void BuildChainTransfer();
    void BuildChainAcoustic();
    // The trigger gate (or the remote source) in front of the FFT; module is
    // the current module on entry and the gate (or source) on exit.
    void ConnectGate(VAZModule*& module);
    // The analog trigger level path of the trigger channel; starts settling.
    void BuildLevelPath();
    // The analog trigger module under the level path's rectifier.
    void ConnectAnalogTrigger();
    // The statistics tail between the chain end and the current endpoint.
    void ConnectResultSinks();
    // With order analysis only result set 5, else sets 0 to 4.
    void ClearDataSets();
    void AllocateDataSets(double spacing, int count);
    // New data at an endpoint; -105 for an inactive channel or a level
    // endpoint without buffer, else 0.
    int ProcessEndpointData(VAZModule* endpoint);

    // ---- Display (spectrum drawing, scaling, cursors) (D) ----
    void ApplyColor() override;
    void ResetResults();
    void ComputeViewArrays(float* x, float* y, float* phase);
    void AutoScaleY();
    void AutoScalePhase();
    void ApplyPhaseSplit();
    void ArrangeAnnotations();
    // The zoom buttons beside the value and phase axes and the unit box.
    void PlaceAxisControls();
    // The unit box below the plot beside the value axis.
    void PlaceUnitBox();
    void ShowHalfValueBands();
    void HideBands();
    void ResolveMarkOverlaps(TChartSeries* series);
    void ColorCursorLabel(int index);
    void ClearCursorLabel(int index);
    void FormatCursorValue(int index);
    void UpdateCursorLabel(int index);
    void ShowDataProgress(bool write);
    // False when it wrote nothing.
    bool ShowTriggerStatus();
    void UpdateStatus();
    void ResetStatus();
    void GreyStatus();
    void ShowStarted();
    void UpdatePeakList();
    // The window's trigger level in the channel's units.
    double GetTriggerLevel();
    void CycleDisplayStyle();
    void CyclePhaseRange();
    void Redraw() override;
    void RefreshDisplay();
    void UpdateSpectrumSeries() override;
    // findPeaks fills Peaks once the transfer has swept the lines (with the
    // block norms it asked for in blocks, when not null).
    void TransferSpectrum(double lo, double hi, double step, bool labelFrequency,
                          bool labelAmplitude, const UnicodeString& frequencyPrefix,
                          const UnicodeString& amplitudePrefix, double xscale, double ampScale,
                          double& phaseReference, LineBlockNormsT* blocks,
                          const std::function<void()>& findPeaks);
    void ClearSpectrum();
    // Abscissa, amplitude and phase of the visible lines; any array may be
    // null.
    void FillExportColumns(float* abscissa, float* amplitude, float* phase);
    // Unit factor x parameter factor x the current set's SI multiplier x the
    // window's envelope factor.
    double AmplitudeScale() const;
    // Peak search on and one of the peak label boxes ticked.
    bool PeakMarksDrawn() const;
    bool ValueAxisLogarithmic() const;
    // The channel's column groups of the peak and half-value tables (the
    // window always removes the last channel, so removal takes the last).
    void AddGridColumns();
    void RemoveGridColumns();
    // The phase at each cursor (readouts 0 and 1; 2 their difference).
    std::array<double, 3> CursorPhases{};
    // ---- end (D) ----

    // ---- Limit curves (K) ----
    void SetupLimitFrames();
    void InitLimitFrames();
    void CheckLimitCurve();
    void OnLimitSeriesClicked(int pointIndex);
    void OnLimitPointSelected(int pointIndex);
    void OnLimitPointDragged(int pointIndex);
    void HideLimitEditingOnMiss(int x, int y);
    void HideLimitCurve() override;
    void DrawLimitCurve() override;
    void ShowLimitSeries(bool visible) override;
    // ---- end (K) ----

    // ---- Input state and status bar ----
    void UpdateSensorStatus() override;
    void SetAmplitudeParameter(int parameter) override;
    void FlashCallback(bool state) override;
    void UpdateInputStatus(VAZInput* input) override;
    void UpdateOverload(VAZInput* input);
    void UpdateUnderload(VAZInput* input);
    void UpdateValidity(VAZInput* input);

    // ---- Settings and copies ----
    // Appends the channel's lines; index < 0: the channel's own index.
    void WriteSettings(TStringList* lines, int index);
    void ReadSettings(ConfigIOT& reader);
    // The channel's axes, phase range and colours as the display keys see them.
    ChannelDisplayKeysT DisplayKeys();
    void CopySettingsTo(FennicChannel* target);
    // The signal frame's settings only, read by the target's signal frame.
    void CopySignalSettingsTo(FennicChannelHost* target) override;
    void CopyLimitSettingsTo(FennicChannel* target);
    void ShowOrderData();
    void ShowFrequencyData();

    // ---- Channel host of the signal pages ----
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
    double GetLevelFactor() const override { return LevelFactor; }
    void SetLevelFactor(double factor) override { LevelFactor = factor; }
    bool GetShowsDB() const override { return DBDisplay; }
    void SetShowsDB(bool dB) override { DBDisplay = dB; }
    void SetAnnotationText(const UnicodeString& text) override;
    void SetPeakListUnitCaption(const UnicodeString& text) override;
    // Transfer-function mode: result set 0 to 4 becomes the current one.
    void ShowEstimator(int estimator) override;
    int GetEstimator() const override { return Estimator; }
    void SetSignalPage(TColorTabSheet* page, TFrame_SignalFyx* signal,
                       TFrame_SignalAcousticsFyx* acoustics,
                       TFrame_SignalAcousticsFyx* acousticsLF) override;
    TColorTabSheet* GetSignalPage() const override { return SignalTab; }
    TFrame_SignalFyx* GetSignalFrame() const override { return SignalFrame; }
    TFrame_SignalAcousticsFyx* GetAcousticsFrame() const override { return AcousticFrame; }
    TFrame_SignalAcousticsFyx* GetAcousticsLFFrame() const override { return AcousticLFFrame; }

    // ---- Status host ----
    InstrumentChannelT* StatusChannel() override { return this; }
    TStatusBar* StatusBarOfChannel() override { return StatusBar; }
    int StatusAnalysisMode() const override;
    void RepaintStatus() override;

    // ---- Helpers ----
    // The key suffix of a channel index: a blank and the index.
    static UnicodeString KeySuffix(int index);
    // The window's analysis mode.
    int AnalysisMode() const;
    // The analog selection's engine input; null without one.
    VAZInput* AnalogInput() const;
    TForm_Fennic* GetWindow() const { return Window; }
    FFTDataT* ResultSet(int index) const;
    // Shows or hides the channel's entry of the trigger source list.
    void ShowTriggerItem(bool visible);

    // ---- State (declaration order of the channel's data) ----
    TFrame_FFT* FrameFFT = nullptr;
    TColor Color = 0;
    TColor Color2 = 0;
    TFastLineSeries* SpectrumSeries = nullptr;
    TFastLineSeries* PhaseSeries = nullptr;
    TBarSeries* BarSeries = nullptr;
    TChartAxis* ValueAxis = nullptr;
    TChartAxis* PhaseAxis = nullptr;
    TAxisArrowTool* ValueArrows = nullptr;
    TAxisArrowTool* PhaseArrows = nullptr;
    VAzBitmapButton* ValueZoomIn = nullptr;
    VAzBitmapButton* ValueZoomOut = nullptr;
    VAzBitmapButton* PhaseZoomIn = nullptr;
    VAzBitmapButton* PhaseZoomOut = nullptr;
    TStatusBar* StatusBar = nullptr;
    TAnnotationTool* LabelTool = nullptr;
    // The chart's bottom margin growth the unit box needs to lie whole
    // inside the chart where the window last placed it.
    int UnitBoxBottomRoom = 0;
    int DisplayStyle = 0;
    std::unique_ptr<AxisNavigatorT> ValueNavigator;
    std::unique_ptr<AxisNavigatorT> PhaseNavigator;
    AxisDataRangeT ValueRange;
    bool ValueAutoScale = false;
    bool ValueRangeSet = false;
    AxisDataRangeT PhaseDataRange;
    bool PhaseAutoScale = false;
    bool PhaseRangeSet = false;
    // Phase range: 0 -180..180, 1 0..360, 2 continuous.
    int PhaseRange = 0;
    TColorTabSheet* SignalTab = nullptr;
    TFrame_SignalFyx* SignalFrame = nullptr;
    TFrame_SignalAcousticsFyx* AcousticFrame = nullptr;
    // Acoustics frame of mode 6 (low frequency, linear).
    TFrame_SignalAcousticsFyx* AcousticLFFrame = nullptr;
    TFrame_LimitFyx* FrequencyLimitFrame = nullptr;
    TFrame_LimitFyx* OrderLimitFrame = nullptr;
    TFrame_LimitFyx* CurrentLimitFrame = nullptr;
    TColorTabSheet* LimitsTab = nullptr;
    TLineSeries* LimitSeries = nullptr;
    TDragPointTool* DragTool = nullptr;
    std::array<std::unique_ptr<FFTDataT>, kNumResultSets> ResultSets;
    FFTDataT* CurrentResult = nullptr;
    VAZEndpoint* CurrentEndpoint = nullptr;
    // 1 Hz magnitude spectrum of mode 0 (floats).
    VAZEndpoint* OverviewEndpoint = nullptr;
    // One double per frame of the trigger level path.
    VAZEndpoint* LevelEndpoint = nullptr;
    TVRFFTPro* ChainFFT = nullptr;
    VAZGate* ChainGate = nullptr;
    VAZModule* ChainEnd = nullptr;
    // Handed over by a main instrument (remote window); else null.
    VAZModule* RemoteSource = nullptr;
    int Points = 0;
    double LowerFrequency = 0.0;
    double UpperFrequency = 0.0;
    double ParameterFactor = 1.0;
    double UnitFactor = 1.0;
    double LevelFactor = 1.0;
    bool Shown = false;
    bool Active = false;
    bool DataComplete = false;
    bool DBDisplay = false;
    std::array<TLabel*, 3> CursorLabels{};
    std::array<double, 3> CursorValues{};
    std::vector<PeakDataT> Peaks;
    // What a display refresh works in, kept so that a refresh allocates
    // nothing once they have grown: the peak search's buffers, the peaks as
    // the transfer labels them, its points and which peaks it labelled, and
    // the block norms its sweep hands the search.
    PeakSearchScratchT PeakScratch;
    LineBlockNormsT SweptBlocks;
    std::vector<SpectrumPeakT> PeakCandidates;
    SpectrumTransferT Transfer;
    std::vector<bool> TransferLabelled;
    std::vector<TColorBandTool*> Bands;
    bool GridColumnsAdded = false;
    TForm_Fennic* Window;
    std::int64_t SampleCounter = 0;
    bool FlashState = false;
    // Shown estimator of the transfer-function mode (0 H0 ... 4 coherence).
    int Estimator = 0;
};
