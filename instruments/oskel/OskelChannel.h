// One analog channel of the oscilloscope window. The window owns four of them
// (index 0 to 3); the first channelCount are shown. A channel builds its chain
// behind the input its signal panel chose, receives continuous samples through
// the stream endpoint and triggered records through the gated endpoint, keeps
// them in its memories and fills its display and evaluation buffers from them.
// It is also a trigger channel: as the window's trigger source it connects the
// analog trigger behind its chain.
//
// Samples are 32-bit floats in the units of the chain's last module; a value
// for the user is sample × the endpoint's SI multiplier × the panel's
// display-unit factor, negated when the panel inverts the signal.
#pragma once

#include "InstrumentChannel.h"
#include "OskelRecords.h"
#include "OskelTrigger.h"

#include "Axishelper.h"
#include "Graphics.h"
#include "RingBuffer.h"
#include "UnicodeString.h"

#include <memory>
#include <vector>

class ConfigIOT;
class DecayT;
class HICT;
class TAnnotationTool;
class TAxisArrowTool;
class TChartAxis;
class TChartSeries;
class TColorTabSheet;
class TFastLineSeries;
class TForm_Oskel;
class TFrame_SignalOsk;
class TLabel;
class TSeriesBandTool;
class TStatusBar;
class TStringList;
class VAzBitmapButton;
class VAZEndpoint;
class VAZInput;
class VAZModule;

class OskelChannel : public InstrumentChannelT, public TriggerChannelT {
public:
    // Cursor read-out slots.
    enum : int { kCursor1 = 0, kCursor2 = 1, kCursorDiff = 2, kNumCursorLabels = 3 };
    // Status bar panels.
    enum : int {
        kPanelSensor = 0,
        kPanelInput = 1,
        kPanelQuantity = 2,
        kPanelGain = 3,
        kPanelUnder = 4,
        kPanelOver = 5,
        kPanelTrigger = 6,
        kNumPanels = 7
    };

    // Bases constructed (rising slope, not armed); every pointer null, every
    // count 0. The window then sets index, window, colour and the
    // presentation members and calls Init.
    explicit OskelChannel(TForm_Oskel* window);
    ~OskelChannel() override;
    // Stores the flash state and repaints the status bar (S).
    void FlashCallback(bool on) override;

    // ---- Channel, chain and evaluation blocks (C) ----
    // Endpoints bound (stream, then gated, float samples), user colour,
    // presentation, evaluations, marker images; hidden and inactive. Once.
    void Init();
    // Chain behind the active input (decimation, band-pass with integrations
    // or order tracking), stream endpoint under it, records, display window,
    // cycle start. A channel that is not shown detaches instead.
    void BuildChain();
    // The gate under the chain end on the window's trigger module, the gated
    // endpoint under the gate; code 108 to the remote instruments.
    void ConnectGate();
    // Both endpoints leave the graph (releasing the chain), inactive state,
    // the trigger part forgets its module.
    void Detach() override;
    // fillAtCycleStart = fillPosition; receivedThisCycle = 0.
    void StartCycle();
    // Settle time of the chain in s from the band limits, filter order and
    // time index (0 for one differentiation, negative for more).
    static double SettleTime(double fmin, int order, int timeIndex);

    // Evaluation blocks: evalLength samples from the trigger instant.
    void CopyLastEvaluationBlock();
    void MeanEvaluationBlock();
    void ExtremeEvaluationBlock(bool minimum);
    void PrepareEvaluation();
    void SwitchEvaluation();
    void ShowEvaluation();
    void ClearEvaluation();

    // Settings keys of the channel with the suffix of index (< 0: own).
    void GetConfiguration(TStringList* list, int index);
    void SetConfiguration(ConfigIOT& config);
    // The target reads this channel's settings and keeps its own colour.
    void CopySettingsTo(OskelChannel* target);
    // " " + index.
    static UnicodeString KeySuffix(int index);

    // The last shown channel (index = the window's channel count − 1).
    bool IsLastShown() const;
    // The active engine input of the analog choice, null when none.
    VAZInput* ActiveInput() const;

    TColor colour = clBlue;
    TColor userColour = clBlue;
    // Owned by InstrumentChannelT.
    VAZEndpoint* streamEndpoint = nullptr;
    VAZEndpoint* gatedEndpoint = nullptr;
    // Last module of the chain built by BuildChain (engine graph's).
    VAZModule* chainEnd = nullptr;
    // Gate under chainEnd while connected (engine graph's).
    VAZModule* gateModule = nullptr;
    std::unique_ptr<DecayT> decay;
    std::unique_ptr<HICT> hic;
    std::vector<float> evalBuffer;
    int evalLength = 0;
    bool evalReady = false;
    bool shown = false;
    double settleTime = 0.0;
    TForm_Oskel* window = nullptr;
    unsigned char index = 0;
    // ---- end (C) ----

    // ---- Memories, statistics, display reduction (M) ----
    void AllocateRecords();
    void FreeRecords();
    // FreeRecords, series emptied, evaluation cleared, playback reset.
    void ClearData();
    void ProcessEndpointData(VAZEndpoint* endpoint);
    void UpdateDisplayWindow();
    void UpdateDisplayWindowXY();
    int CopyStream();
    void ReleaseStream();
    void CopyLatest(int first, int n);
    void CombineMean(int first, int n);
    void CombineExtreme(bool minimum, int first, int n);
    void UpdateStatisticsMode();
    void DrawLive();
    void DrawRecords();
    void DrawProgress();
    void DrawRange(int first, int n);
    // The display scale: SI multiplier × display-unit factor, negated when
    // the signal is inverted.
    double DisplayScale() const;

    RingBufferT<float> stream;
    std::vector<std::vector<float>> records;
    int recordCount = 0;
    int completeRecords = 0;
    int currentRecord = 0;
    int recordLength = 0;
    int fillPosition = 0;
    int fillAtCycleStart = 0;
    std::vector<float> displayBuffer;
    int displayCount = 0;
    double displayStartTime = 0.0;
    int displayStartIndex = 0;
    int receivedThisCycle = 0;
    // Statistics mode of an item of the window's statistics list ("Momentan",
    // "Maximum", "Mittel", "Minimum", "Min, Momentan, Max", "Min, Mittel, Max").
    static int StatisticsModeOfItem(int item);
    int statisticsMode = 0;
    // ---- end (M) ----

    // ---- Signal panel use and presentation (S) ----
    // Presentation part of Init.
    void InitPresentation();
    void Show();
    void Hide();
    void PlaceAxisButtons();
    void ApplyColour();
    void SetTransferLabels();
    void RestoreLabels();
    void ShowActiveState();
    void ShowInactiveState();
    void ClearCursorLabel(int label);
    void HighlightCursorLabel(int label);
    void UpdateCursorLabel(int label);
    void UpdateUnitText();
    // Navigator callback.
    static void AxisChanged(void* channel);
    void AutoScaleY();
    void IncludeSeriesInRange(AxisDataRangeT& range);
    void DrawBandBar();
    void Localize();
    void UpdateCorners();
    int InputChanged(VAZInput* input);
    int NotifyOverload(VAZInput* input);
    int NotifyUnderload(VAZInput* input);
    int NotifyChannelValid(VAZInput* input);
    int NotifyGainChange(VAZInput* input);
    int NotifyAutoRangeChange(VAZInput* input);
    int NotifySensorChange(VAZInput* input);
    // Cursor 1 or 2 active; for the difference read-out both.
    bool CursorActive(int label) const;

    TFastLineSeries* mainSeries = nullptr;
    TFastLineSeries* maxSeries = nullptr;
    TFastLineSeries* minSeries = nullptr;
    TChartAxis* axis = nullptr;
    TAxisArrowTool* arrowTool = nullptr;
    VAzBitmapButton* zoomInButton = nullptr;
    VAzBitmapButton* zoomOutButton = nullptr;
    TAnnotationTool* unitLabel = nullptr;
    TSeriesBandTool* bandTool = nullptr;
    TStatusBar* statusBar = nullptr;
    TColorTabSheet* tabSheet = nullptr;
    // Owned by the window as a component.
    TFrame_SignalOsk* signalFrame = nullptr;
    TLabel* cursorLabels[kNumCursorLabels] = {};
    std::unique_ptr<AxisNavigatorT> navigator;
    AxisDataRangeT dataRange;
    double cursorValues[kNumCursorLabels] = {};
    bool flashOn = false;
    // ---- end (S) ----

    // ---- Display (Y) ----
    // ---- end (Y) ----

    // ---- Trigger use (G) ----
    void Connect(double deadTime) override;
    void ShowStatus() override;
    void ApplyLevel() override;
    void EdgeChanged() override;
    void DrawMarker() override;
    std::unique_ptr<TriggerBitmapCollectionT> markerImages;
    // ---- end (G) ----

    // ---- Axes, zoom and cursors (Z) ----
    // ---- end (Z) ----

    // ---- Orbit (X) ----
    // ---- end (X) ----

    // ---- Orbit evaluation and filter (E) ----
    // ---- end (E) ----

    // ---- Decay (D) ----
    // ---- end (D) ----

    // ---- HIC (H) ----
    // ---- end (H) ----

    // ---- Remote analyzers (R) ----
    // ---- end (R) ----

    // ---- Export and report (P) ----
    // ---- end (P) ----

    // ---- Shared construction (F) ----
    // ---- end (F) ----

    // ---- Timing (T) ----
    // ---- end (T) ----
};

// The endpoint under parent, asking for its native input; nothing for a null
// parent or endpoint.
void ConnectEndpointUnder(VAZModule* parent, VAZEndpoint* endpoint);
// The endpoint leaves the graph when it is in it; parents left without
// children go with it.
void LeaveGraph(VAZEndpoint* endpoint);
