// One analog channel of the chart recorder window (four are created, one to
// four are shown). A channel owns everything of one recorded quantity: its
// endpoints, its trace with its own vertical axis and navigation, its status
// bar, its settings pages with their frames, its statistics column and its
// cursor labels. The window drives it: set-up once, show/hide, start/stop,
// then per cycle the value path.
#pragma once

#include "InstrumentChannel.h"
#include "RivloHistory.h"

#include "Axishelper.h"
#include "Graphics.h"
#include "UnicodeString.h"

#include <cstdint>
#include <memory>

class ConfigIOT;
class Sensor;
class TAnnotationTool;
class TAxisArrowTool;
class TChartAxis;
class TColorTabSheet;
class TcxStyle;
class TcxTreeListBand;
class TcxTreeListColumn;
class TFastLineSeries;
class TForm_Rivlo;
class TFrame_Alarm;
class TFrameOutput_Rvl;
class TLabel;
class TSignalFrame_Rvl;
class TStatusBar;
class TStringList;
class VAzBitmapButton;
class VAZEndpoint;
class VAZInput;
class VAZModule;

class RivloChannelT : public InstrumentChannelT {
public:
    // Cursor label slots.
    enum : int { kCursor1 = 0, kCursor2 = 1, kCursorDiff = 2, kNumCursorLabels = 3 };
    // Status bar panels.
    enum : int {
        kPanelSensor = 0,
        kPanelInput = 1,
        kPanelQuantity = 2,
        kPanelParameter = 3,
        kPanelGain = 4,
        kPanelUnder = 5,
        kPanelOver = 6,
        kNumPanels = 7
    };

    explicit RivloChannelT(TForm_Rivlo* form);
    ~RivloChannelT() override;
    // Stores the flash phase and repaints the status bar.
    void FlashCallback(bool on) override;

    // ---- Set-up, showing, start and stop ----
    // Endpoints, trace, value label, navigator, pages and frames; once.
    void SetUp();
    void Localize();
    // Passes input activation on to the signal frame.
    void ActivateInputs();
    void Show();
    void Hide();
    void ShowStarted();
    void ShowStopped();
    // Panel 3 := the signal frame's characteristic-value text.
    void UpdateParameterPanel();
    // Drops the recording: series, texts, value history, limit histories.
    void ClearData();
    // The mode from the signal frame's page; true when it changed. False and
    // nothing done for a hidden channel.
    bool ApplyMeasMode();
    // False only in acoustic mode with a sensor that is no microphone.
    bool IsUsable();
    // Cycle length in days; -105 for a hidden channel, else 0.
    int Start(double cycleLength);
    // Detaches the endpoints; always 0.
    int Stop();

    // ---- View, notifications and settings ----
    void PlaceAxisButtons();
    // Top of the lower zoom button, a fixed distance above the chart's
    // bottom; the unit label stands below it.
    int LowerButtonTop() const;
    void AutoScaleY();
    // Widens the range by the trace and both limit lines.
    void IncludeInRange(AxisDataRangeT& range);
    void ShowCursorLabel(int which);
    void ResetCursorLabel(int which);
    void UpdateBandCaption();
    void UpdateCorners();
    void NotifyInputDescriptionChange(VAZInput* input);
    void NotifyChannelValidChange(VAZInput* input);
    void NotifyOverload(VAZInput* input);
    void NotifyUnderload(VAZInput* input);
    void NotifyGainChange(VAZInput* input);
    void NotifyAutoRangeChange(VAZInput* input);
    void ReconfigureInput(VAZInput* input);
    void SelectDecibelUnit();
    void ApplyColour();
    // All settings but the colour.
    void CopySettingsTo(RivloChannelT* other);
    // index < 0: the channel's own index.
    void GetConfiguration(TStringList* lines, int index);
    void SetConfiguration(ConfigIOT& config);
    // " " + index.
    UnicodeString KeySuffix(int index) const;

    // ---- Accessors ----
    TForm_Rivlo* GetForm() const { return Form; }
    bool IsShown() const { return Shown; }
    InstrumentInput24T* SignalInput() const { return GetInput24(); }
    InstrumentInput1T* SpeedInput() const { return GetInput1(); }
    // The signal frame's measuring mode (0 when there is no frame).
    int MeasMode() const;

    // ---- Fields (read and written by the window and the frames) ----
    // Shared with the three tabs: a colour chosen on a tab lands here.
    TColor Color = clBlue;
    TFastLineSeries* Series = nullptr;
    TChartAxis* Axis = nullptr;
    TAxisArrowTool* ArrowTool = nullptr;
    VAzBitmapButton* ZoomInButton = nullptr;
    VAzBitmapButton* ZoomOutButton = nullptr;
    // Owned by the chart's tool list once created.
    TAnnotationTool* ValueLabel = nullptr;
    TStatusBar* StatusBar = nullptr;
    TColorTabSheet* SignalPage = nullptr;
    TSignalFrame_Rvl* SignalFrame = nullptr;
    TColorTabSheet* AlarmPage = nullptr;
    TFrame_Alarm* AlarmFrame = nullptr;
    TLabel* CursorLabels[kNumCursorLabels] = {};
    TcxTreeListColumn* StatColumn = nullptr;
    TcxTreeListBand* StatBand = nullptr;
    TcxStyle* StatStyle = nullptr;
    TColorTabSheet* OutputPage = nullptr;
    TFrameOutput_Rvl* OutputFrame = nullptr;
    std::unique_ptr<AxisNavigatorT> Navigator;
    AxisDataRangeT DataRange;
    bool Shown = false;
    // The last endpoint delivery held a value not yet stored; false after
    // start and clearing, true after a stop.
    bool ValuePresent = false;
    // A gain change is to be recorded with the next stored value (1).
    int GainChanged = 0;
    bool FlashOn = false;
    // Owned by the instrument channel base.
    VAZEndpoint* ValueEndpoint = nullptr;
    VAZEndpoint* SpectralEndpoint = nullptr;
    // Newest value in SI units.
    double CurrentValue = 0.0;
    // Seconds, set by the chain builders.
    double SettlingTime = 0.0;
    TForm_Rivlo* Form = nullptr;

private:
    // Pages and frames of the limits and the event reporters.
    void SetUpLimitAndOutputPages(const UnicodeString& caption);
    void LocalizeLimitAndOutputFrames();
    // The frame's input choice, then the channel's own notifications for it.
    void RefreshSignalInput();
    void BuildAcousticChain();
    void StartLimits();
    void ResetLimitHistories();
    // The channel's event reporters, with the alarm frame's state.
    void ActivateReporters();
    void DeactivateReporters();
    void ShowBand(bool visible);
    void SetPanelText(int panel, const UnicodeString& text);
    // Cursor 0 or 1 is switched on in the window.
    bool CursorActive(int which) const;
    Sensor* SignalSensor() const;
    // The statistics style when the form gives the column none.
    std::unique_ptr<TcxStyle> OwnStatStyle;
    // Alarm frame state, 0 without a frame.
    int AlarmState() const;
    // The input is the current input of the channel's signal selection.
    bool OwnInput(VAZInput* input) const;
    // Readout 0, 1 (cursors) or 2 (difference) is switched on in the window.
    bool ReadoutOn(int which) const;
    void ColourStatistics();
    void IncludeLimitLines(AxisDataRangeT& range);
    void ColourLimitLines();
    // Under the key suffix of index; reading takes the own index.
    void GetLimitConfiguration(TStringList* lines, int index);
    void SetLimitConfiguration(ConfigIOT& config);
    void GetOutputConfiguration(TStringList* lines, int index);
    void SetOutputConfiguration(ConfigIOT& config);

public:
    // ---- Measuring chains (K) ----
    void BuildWidebandChain();
    void BuildOrderChain();
    void BuildSpeedChain();
    // When settling ends: the mode's second stage.
    void AttachSecondStage();
    void AttachWidebandDetector();
    // Last modules of the chains.
    VAZModule* MainPath = nullptr;
    VAZModule* SpectralPath = nullptr;
    // ---- end (K) ----

    // ---- Value history (H) ----
    void ProcessEndpointData(VAZEndpoint* endpoint);
    void Synchronize();
    void SendValue();
    void Refresh();
    // Axis times in days.
    void UpdateStatistics(double from, double to);
    void UpdateCursorReadout(int which);
    void ForgetTextsBefore(double t);
    // Creates an empty history with the cycle length as sample spacing
    // (start); frees it (clear). The texts go with it.
    void NewHistory(double cycleLength);
    void FreeHistory();
    bool HasHistory() const;
    double DisplayValue = 0.0;
    // The recording's values; null before the first start.
    std::unique_ptr<YDataSetT> History;
    // Gain-change texts shown as labels on the line.
    MessageHistoryT Messages;
    // The values held on the grid from + i·step (days), in the display unit
    // (dB when shown in dB); at most count of them; returns how many.
    std::size_t FillExportColumn(double* column, std::size_t count, double fromDays,
                                 double stepDays);
    // Cursor 1, cursor 2 and their difference (2 minus 1), in SI units.
    double CursorReadouts[kNumCursorLabels] = {};
    // ---- end (H) ----

    // ---- limits (L) ----
    // ---- end (L) ----

    // ---- start, stop and overall state (S) ----
    // ---- end (S) ----

    // ---- event reporters (R) ----
    // The display value in engineering notation with the unit, as the
    // channel's reporters get it.
    UnicodeString ReporterValueText() const;
    // The panel sends this channel's limit state and value text.
    void BindReporters(TFrameOutput_Rvl& panel);
    // ---- end (R) ----

    // ---- acoustic levels (A) ----
    // ---- end (A) ----
};
