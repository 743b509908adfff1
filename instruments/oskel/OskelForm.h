// The oscilloscope window: up to four analog channels drawn over time on one
// chart, each with its own vertical axis (y-t mode), or channel 1 against
// channel 2 (x-y mode); an analog or digital trigger with pre- and
// post-trigger time, the settings pages and one status bar per channel.
//
// One window class serves the three instrument types 301, 300 and 310; the
// variant code (0 basic, 1 standard, 2 full) decides what is offered. The
// running flag is the base's `SwitchedOn`, the type number its `TypeNumber`.
// Everything runs on the main thread.
#pragma once

#include "Axishelper.h"
#include "Buttons.h"
#include "Chart.h"
#include "ColorTabPageControl.h"
#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Gettext.h"
#include "InstrumentOutputs.h"
#include "MaskEdit.h"
#include "Menus.h"
#include "PxPanels.h"
#include "ReportTree.h"
#include "StdCtrls.h"
#include "Translate.h"
#include "UnicodeString.h"
#include "VAZInstrument.h"
#include "Vr.h"
#include "VrExtra.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class ConfigIOT;
class OskelChannel;
class OskelDChannelT;
class OutputGenericT;
class TFrame_CursorOrbit;
class TFrame_Decay;
class TFrame_DisplaySettingsOrbit;
class TFrame_EvalOrbit;
class TFrame_HIC;
class TFrame_MemSize;
class TFrame_OrbitChart;
class TFrame_SignalOrbit;
class TPrinter;
class TriggerChannelT;
class VAZEndpoint;
class VAZInput;

// Text domain of the oscilloscope.
inline constexpr const char* ScopeDomain = "Scope";

namespace oskel {
// The translation of a German source text of the oscilloscope.
inline UnicodeString T(const char* text) {
    return dgettext(ScopeDomain, text);
}
} // namespace oskel

// Instrument types of the plug-in, in the order of `_GetInstrument`.
inline constexpr int OskelTypes[3] = {301, 300, 310};
inline constexpr int OskelMajorVersion = 1;
inline constexpr int OskelMinorVersion = 9;

// Variant code of an instrument type: 301 basic (0), 300 standard (1),
// 310 full (2); -1 for a type the plug-in does not offer.
int OskelVariantOf(int typeNumber);

class TForm_Oskel : public TForm_VAZInstrument {
public:
    explicit TForm_Oskel(TComponent* AOwner);
    ~TForm_Oskel() override;

    UnicodeString ClassName() const override { return "TForm_Oskel"; }

    // ---- controls (children of the form; the form frees them) ----
    // button row
    TPanel* Panel_Controls = nullptr;
    TPanel* Panel_Buttons = nullptr;
    TButton* Button_Settings = nullptr;
    TButton* Button_Clone = nullptr;
    TBitBtn* BitBtn_Copy = nullptr;
    TPanel* Panel_NumChannels = nullptr;
    TButton* Button_RemoveChannel = nullptr;
    TButton* Button_AddChannel = nullptr;
    TVrPowerButton* VrPowerButton1 = nullptr;
    // settings pages, in page-index order ("Tab")
    TPageControl* PageControl_Settings = nullptr;
    TTabSheet* TabSheet_Mode = nullptr;
    TTabSheet* TabSheet_MemDepth = nullptr;
    TTabSheet* TabSheet_Signal = nullptr;
    TTabSheet* TabSheet_Display = nullptr;
    TTabSheet* TabSheet_Trigger = nullptr;
    TTabSheet* TabSheet_Cursor = nullptr;
    TTabSheet* TabSheet_DataTransfer = nullptr;
    TTabSheet* TabSheet_Evaluation = nullptr;
    TTabSheet* TabSheet_AddedInstruments = nullptr;
    TTabSheet* TabSheet_Report = nullptr;
    TTabSheet* TabSheet_Output = nullptr;
    TTabSheet* TabSheet_DSP = nullptr;
    // channel pages of the signal page
    TColorTabPageControl* PageControl_Signal = nullptr;
    // brand row
    TShape* Shape_CopyrightLine = nullptr;
    TPanel* Panel_Copyright = nullptr;
    TImage* Image_Brannok = nullptr;
    TVrWebLabel* VrWebLabel1 = nullptr;
    TLabel* Label_Copyright = nullptr;
    // mode page
    TSpeedButton* cxButton_Mode_yt = nullptr;
    TSpeedButton* cxButton_Mode_xy = nullptr;
    // display page
    TPanel* Panel_DisplaySettingsYT = nullptr;
    TLabel* Label_Stat = nullptr;
    TComboBox* ComboBox_StatisticMode = nullptr;
    TCheckBox* CheckBox_YGridFine = nullptr;
    TComboBox* ComboBox_YDiff = nullptr;
    TVrSpinner* VrSpinner_Y = nullptr;
    TBitBtn* BitBtn_YZoomIn = nullptr;
    TBitBtn* BitBtn_YZoomOut = nullptr;
    TCheckBox* CheckBox_YLockAutoscale = nullptr;
    TSpeedButton* SpeedButton_ZoomMax = nullptr;
    TSpeedButton* SpeedButton_ZoomOneScale = nullptr;
    TSpeedButton* SpeedButton_SplitZoomMax = nullptr;
    TSpeedButton* SpeedButton_SplitZoomOneScale = nullptr;
    TCheckBox* CheckBox_tGridFine = nullptr;
    TComboBox* ComboBox_tDiff = nullptr;
    TVrSpinner* VrSpinner_t = nullptr;
    TBitBtn* BitBtn_tZoomIn = nullptr;
    TBitBtn* BitBtn_tZoomOut = nullptr;
    TCheckBox* CheckBox_tLockAutoscale = nullptr;
    // trigger page
    TGroupBox* GroupBox_TriggerSource = nullptr;
    TRadioButton* RadioButton_analog = nullptr;
    TRadioButton* RadioButton_digital = nullptr;
    TComboBox* ComboBox_TriggerSource = nullptr;
    TComboBox* ComboBox_dTriggerSource = nullptr;
    TGroupBox* GroupBox_TriggerLevel = nullptr;
    TLabel* Label_TriggerLevel = nullptr;
    VrNumEdit* VrNumEdit_TriggerLevel = nullptr;
    TRadioButton* RadioButton_Rising = nullptr;
    TRadioButton* RadioButton_Falling = nullptr;
    TGroupBox* GroupBox_TriggerMode = nullptr;
    TRadioButton* RadioButton_TriggerFree = nullptr;
    TRadioButton* RadioButton_TriggerNormal = nullptr;
    TRadioButton* RadioButton_TriggerSingle = nullptr;
    VrNumEdit* VrNumEdit_Pretrigger = nullptr;
    VrNumEdit* VrNumEdit_Posttrigger = nullptr;
    TCheckBox* CheckBox_Posttrigger = nullptr;
    TCheckBox* CheckBox_2n = nullptr;
    TCheckBox* CheckBox_OneTriggerPerFrame = nullptr;
    // cursor page
    TPanel* Panel_Cursor = nullptr;
    TCheckBox* CheckBox_Cursor1_Active = nullptr;
    TCheckBox* CheckBox_Cursor2_Active = nullptr;
    TGroupBox* GroupBox_Cursor1 = nullptr;
    TGroupBox* GroupBox_Cursor2 = nullptr;
    TGroupBox* GroupBox_CursorDiff = nullptr;
    TLabel* Label_t1 = nullptr;
    TLabel* Label_t2 = nullptr;
    TLabel* Label_tDiff = nullptr;
    TVrSpinner* VrSpinner_Cursor1 = nullptr;
    TVrSpinner* VrSpinner_Cursor2 = nullptr;
    TCheckBox* CheckBox_ShowCursorTab = nullptr;
    // data transfer page
    TRadioButton* RadioButton_ToClipboard = nullptr;
    TRadioButton* RadioButton_ToFile = nullptr;
    VrStrEdit* VrStrEdit_File = nullptr;
    TCheckBox* CheckBox_SaveAtTrigger = nullptr;
    TMaskEdit* MaskEdit_BlockStorageTime = nullptr;
    // evaluation page
    TPanel* Panel_Evaluation = nullptr;
    TComboBox* ComboBox_Evaluation = nullptr;
    TCheckBox* CheckBox_KeepEval = nullptr;
    // FFT page
    TSpeedButton* SpeedButton_FFT = nullptr;
    TSpeedButton* SpeedButton_FRF = nullptr;
    // report page
    TReportTree* ReportTree1 = nullptr;
    TComboBox* ComboBox_Reports = nullptr;
    TLabel* Label_Printer = nullptr;
    TButton* Button_PrinterSettings = nullptr;
    TButton* Button_Print = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
    // output page
    TTreeView* TreeView_Outputs = nullptr;
    TPopupMenu* PopupMenu_Tree = nullptr;
    // non-visual
    TTimer* Timer_Storage = nullptr;
    // chart area
    TChart* Chart1 = nullptr;
    std::array<TFastLineSeries*, 4> Series{};
    TAxisArrowTool* ChartTool_Arrows_t = nullptr;
    TColorLineTool* ChartTool_TriggerLine = nullptr;
    TCursorTool* ChartTool_Cursor1 = nullptr;
    TCursorTool* ChartTool_Cursor2 = nullptr;
    TCursorTool* ChartTool_UpdateLine = nullptr;
    VrBButton* VrBButton_tZoomIn = nullptr;
    VrBButton* VrBButton_tZoomOut = nullptr;
    TImage* Image_Trigger_Y = nullptr;
    TImage* Image_Trigger_t = nullptr;
    TTimerPanel* TimerPanel1 = nullptr;
    // status area under the chart
    TPanel* Panel_Channels = nullptr;
    TPanel* Panel_DTrigger = nullptr;
    // per channel (index 0 to 3), named with the suffix "_1" to "_4"
    std::array<TStatusBar*, 4> StatusBars{};
    std::array<VrBButton*, 4> VrBButton_YZoomIn{};
    std::array<VrBButton*, 4> VrBButton_YZoomOut{};
    std::array<TAxisArrowTool*, 4> ChartTool_YArrows{};
    std::array<TLabel*, 4> Label_Cursor1{};
    std::array<TLabel*, 4> Label_Cursor2{};
    std::array<TLabel*, 4> Label_CursorDiff{};

    // ---- window state (W) ----
    // The analog channels, all four always exist; owned.
    std::array<std::unique_ptr<OskelChannel>, 4> channels;
    // Shown channels 0 to channelCount - 1.
    int channelCount = 1;
    std::unique_ptr<OskelDChannelT> digitalChannel;
    // The trigger part of one analog channel or of the digital channel.
    TriggerChannelT* triggerChannel = nullptr;
    // End of the window's own spectrum chain (owned by channel 0).
    VAZEndpoint* frequencyEndpoint = nullptr;
    float dominantFrequency = 0.0f;
    double sampleIntervalMs = 0.1;
    // Pre- and post-trigger time in s.
    double pretriggerTime = 1.0;
    double posttriggerTime = 1.0;
    int pretriggerSamples = 0;
    int posttriggerSamples = 0;
    int recordSamples = 0;
    int powerOfTwoSamples = 0;
    // 0 free-running, 1 normal, 2 single.
    int triggerMode = 1;
    int cycleCounter = 0;
    int triggerPanelWidth = 0;
    // 0 basic, 1 standard, 2 full.
    int variant = 0;
    // 0 y-t, 1 x-y.
    int displayMode = 0;
    bool synchronised = false;
    bool settled = false;
    static constexpr std::size_t kReportVariables = 89;
    std::array<UnicodeString, kReportVariables> reportVariableNames;

    // One chart cursor with its controls.
    struct CursorT {
        TCursorTool* tool = nullptr;
        TLabel* timeLabel = nullptr;
        TCheckBox* activeBox = nullptr;
        TGroupBox* groupBox = nullptr;
        TVrSpinner* spinner = nullptr;
        int pixelX = 0;
        int snapIndex = 0;
        bool active = false;
    };
    std::array<CursorT, 2> cursors;
    bool suppressReadouts = false;
    TChartAxis* timeAxis = nullptr;
    std::unique_ptr<AxisConstraintsT> timeConstraints;
    std::unique_ptr<AxisNavigatorT> timeNavigator;
    std::unique_ptr<AxisConstraintsT> yConstraints;
    TPrinter* printer = nullptr; // not owned
    std::vector<int> reportVariableIndexes;
    std::vector<int> graphicVariableIndexes;
    std::vector<int> yMoveSteps;
    std::vector<int> timeMoveSteps;
    std::array<TSpeedButton*, 4> yZoomButtons{};
    int yZoomMode = 0;
    TTreeNode* availableOutputsNode = nullptr;
    TTreeNode* usedOutputsNode = nullptr;
    // Offered and used reporters with their tree nodes.
    std::list<OutputInfo> availableOutputs;
    std::list<OutputInfo> usedOutputs;
    // Panels, owned by the window as components.
    TFrame_MemSize* memSizeFrameYt = nullptr;
    TFrame_MemSize* memSizeFrameXy = nullptr;
    TFrame_MemSize* memSizeFrame = nullptr;
    TFrame_Decay* decayFrame = nullptr;
    TFrame_HIC* hicFrame = nullptr;
    TFrame_SignalOrbit* signalOrbitFrame = nullptr;
    TFrame_OrbitChart* orbitChartFrame = nullptr;
    TFrame_DisplaySettingsOrbit* displaySettingsOrbitFrame = nullptr;
    TFrame_EvalOrbit* evalOrbitFrame = nullptr;
    TFrame_CursorOrbit* cursorOrbitFrame = nullptr;
    UnicodeString exportFileName;
    UnicodeString storageTimeText;
    bool scrolling = false;
    bool outputTreeBusy = false;

    // Channel 0 to 3; null for any other index.
    OskelChannel* GetChannel(int index) const;
    bool IsRunning() const { return SwitchedOn; }

    // Construction steps.
    void CreateControls();
    void CreateFrames();
    void CreateChannels();
    void InitCursorRecords();
    void InitPrinter();
    void InitDefaults();
    // Binds the window's handlers to their controls; once.
    void BindHandlers();
    // Whether a character may be typed into the file-name edit.
    static bool FileNameCharAllowed(char16_t c);

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender);
    void Button_SettingsClick(TObject* Sender);
    void VrPowerButton1Click(TObject* Sender);
    void Button_CloneClick(TObject* Sender);
    // The status area under the chart takes exactly the shown channels'
    // status bars.
    void FitChannelPanel();
    // Paints one owner-drawn status panel in the colours of its channel's
    // input and trigger state.
    void StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    // ---- end (W) ----

    // ---- interface, settings and texts (O) ----
    int VirtF(int code, void* arg) override;
    void Localize() override;
    void SetSettingsReadOnly(bool readOnly) override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    int SetInputList1(const std::vector<VAZInput*>& inputs) override;
    int SetOutputList(const std::vector<OutputGenericT*>& outputs) override;
    void RefreshBearingDB() override {}
    void NotifyFrequencyRange() override;
    int NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) override;
    int NotifySensorChangeCh(VAZInput* input, int channel) override;
    int ExportData(int kind) override;
    bool Synchronize() override;
    void ExitSizeMove() override {}
    void EnterSizeMove() override {}
    int ExpandView() override;
    int CompressView() override;
    int NotifyInputDescriptionChange(VAZInput* input) override;
    int NotifyOverload(VAZInput* input) override;
    int NotifyUnderload(VAZInput* input) override;
    int NotifyGainChange(VAZInput* input) override;
    int NotifyAutoRangeChange(VAZInput* input) override;
    int ReconfigureInput(VAZInput* input) override;
    int NotifyChannelValidChange(VAZInput* input) override;
    void NotifyGlobalOutputOn() override {}
    // Command 102: the instrument type.
    int ApplyTypeNumber(unsigned typeNumber) override;
    // Type, variant and what the variant shows; -100 for a foreign type.
    int ActivateInputs(int typeNumber);
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    int ApplyCompany(int brand) override;
    int SwitchOnExt(int reason) override;
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned pass) override;
    int NotifyRIClose(TForm_VAZInstrument* remote) override;
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The controls that only the full variant, or the standard and full
    // variants, offer.
    void ApplyVariant();
    // The remote data record: four int32 words, then the values.
    static constexpr std::size_t kRemoteHeaderBytes = 16;
    static constexpr std::size_t kOrbitResults = 12;
    // Bytes of a time-signal record of rows rows with n float values each.
    static std::size_t TimeSignalRecordBytes(std::size_t n, std::size_t rows);
    // Export format of the data transfer page as the settings store it:
    // 0 bitmap, 1 PNG, 2 enhanced metafile, 3 text, 4 wave.
    int dataFormat = 0;
    // Settings passes 0 to 3.
    void ReadInputAssignment(ConfigIOT& config);
    void ReadSavedSettings(ConfigIOT& config);
    void ReadRemoteState(ConfigIOT& config);
    void ReadBandLimits(ConfigIOT& config);
    // ---- end (O) ----

    // ---- trigger (G) ----
    void RadioButton_analogClick(TObject* Sender);
    void RadioButton_digitalClick(TObject* Sender);
    void ComboBox_TriggerSourceChange(TObject* Sender);
    void ComboBox_dTriggerSourceChange(TObject* Sender);
    void VrNumEdit_TriggerLevelExit(TObject* Sender);
    void RadioButton_TriggerClick(TObject* Sender);
    void RadioButton_TriggerModeClick(TObject* Sender);
    void VrNumEdit_PretriggerExit(TObject* Sender);
    void VrNumEdit_PosttriggerExit(TObject* Sender);
    void CheckBox_PosttriggerClick(TObject* Sender);
    void CheckBox_2nClick(TObject* Sender);
    void CheckBox_OneTriggerPerFrameClick(TObject* Sender);
    void Panel_DTriggerClick(TObject* Sender);
    void StatusBar_Click(TObject* Sender);
    void Image_Trigger_YMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y);
    void Image_Trigger_YMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image_Trigger_YMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);
    // Trigger on digital input (true) or on an analog channel.
    void SetDigitalTrigger(bool digital);
    // Which of pre/post, "to the right border" and 2^n are offered.
    void UpdateTriggerTimingOptions();
    // The level line follows a drag of the marker to pixel y.
    void DragTriggerLevel(int y);
    // Same as Panel_DTriggerClick.
    void Label_DTriggerClick(TObject* Sender);
    void ComboBox_TriggerSourceDrawItem(TWinControl* Control, int Index, TRect& Rect,
                                        TOwnerDrawState State);
    // Where the mouse went down on a status bar, in the bar's client
    // coordinates; StatusBar_Click tests it against the "TRIG" strip.
    void StatusBar_MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                             int Y);
    // The analog channel whose trigger part is the trigger channel; null
    // while the digital channel triggers.
    OskelChannel* TriggerSourceChannel() const;
    // Binds the trigger page's, the marker's and the status bars' handlers
    // and gives every channel its marker images; once, after the channels
    // and controls exist.
    void InitTrigger();
    TPoint statusBarMouse{-1, -1};
    // The values the level, pre- and post-trigger exits last acted on; an
    // exit with the same value does nothing (before the first exit the
    // edit's own change test decides).
    bool levelSeenKnown = false, pretriggerSeenKnown = false, posttriggerSeenKnown = false;
    double levelSeen = 0.0, pretriggerSeen = 0.0, posttriggerSeen = 0.0;
    // ---- end (G) ----

    // ---- signal panel (S) ----
    void PageControl_SignalCopySettings(int index);
    void PageControl_SignalUpdateTabColor(int index);
    // Playback of one channel at a time: all reset before one starts, all
    // with records ready again after it ended.
    void ResetAllPlayback();
    void EnableAllPlayback();
    // ---- end (S) ----

    // ---- record timing, start and stop, memory depth (T) ----
    int SwitchOn() override;
    int SwitchOff() override;
    // Record timing from the times and the sample rate.
    void ComputeRecordTiming();
    // Post-trigger in ms after the 2^n rule; sets powerOfTwoSamples.
    double ExtendPosttriggerTo2n();
    void ApplyMemoryDepth();
    // The spectrum chain to frequencyEndpoint; the engine's connect result.
    int ConnectDominantFrequency();
    void SetLostTimeLimit();
    void UpdateStartEnabled();
    void ShowRunning();
    void ShowStopped();
    // Messages 310 to 313 to the remote instruments.
    void SendRecordLength();
    void SendSampleRate();
    void SendHighPassMinimum();
    void SendLowPassMaximum();
    // ---- end (T) ----

    // ---- y-t display, channel count and channel pages (Y) ----
    // Once per acquisition cycle in which every active input delivered,
    // while running: trigger status, evaluation, redraw.
    void UpdateDisplay();
    // Full: every shown channel draws its whole display window; otherwise
    // only what this cycle added. Nothing before synchronised and settled.
    void RedrawTraces(bool full = true);
    // Cursor time labels and the channels' cursor values; force shows the
    // time of a cursor off its series too.
    void UpdateCursorReadouts(bool force);
    void RefreshTimeAxis();
    void ArrangeChannelAxes();
    void PlaceDigitalTriggerPanel();
    void PlaceTriggerTimeMarker();
    void UpdateChannelButtons();
    void UpdateTimeScale();
    void ShowYtLayout();
    void ShowOrbitLayout();
    void ApplyDisplayMode();
    // Every shown channel's record to the evaluations; storage at trigger.
    void EvaluateRecord();
    void ResetEvaluation();
    // Whether evaluation results stay when the trigger status changes.
    bool KeepEvaluation() const;
    // Time step of one display column in ms, never finer than one sample.
    double GetTimeResolution() const;
    // Whether channel 0 to 3 is the current trigger source.
    bool IsTriggerChannel(int index) const;
    static void BeforeTimeAxisChange(void* form);
    static void AfterTimeAxisChange(void* form);
    void Chart1Resize(TObject* Sender);
    // Sender null: a programmatic add.
    void Button_AddChannelClick(TObject* Sender);
    void Button_RemoveChannelClick(TObject* Sender);
    void cxButton_Mode_ytClick(TObject* Sender);
    void cxButton_Mode_xyClick(TObject* Sender);
    // Visible time span / plotting width in ms per pixel.
    double msPerPixel = 0.0;
    // Set while the chart is being resized.
    bool resizing = false;
    // ---- end (Y) ----

    // ---- page handlers: stubs in OskelFormPending.cpp, owners Z and P ----
    void ComboBox_StatModeChange(TObject* Sender);
    void ComboBox_YDiffChange(TObject* Sender);
    void ComboBox_tDiffChange(TObject* Sender);
    void ComboBox_EvaluationChange(TObject* Sender);
    void RadioButton_DestinationClick(TObject* Sender);
    void MaskEdit_BlockStorageTimeChange(TObject* Sender);
    // Export of the chosen format (the storage at trigger calls it with no
    // sender); remembers the file name in exportFileName.
    void BitBtn_CopyClick(TObject* Sender);
    // The four vertical zoom kinds, in the order of yZoomButtons.
    void BitBtn_ZoomMaxClick(TObject* Sender);
    void BitBtn_ZoomOneScaleClick(TObject* Sender);
    void BitBtn_SplitZoomMaxClick(TObject* Sender);
    void BitBtn_SplitZoomOneScaleClick(TObject* Sender);
    // Automatic time scaling: three periods of the dominant frequency.
    void Button_Scale_tClick(TObject* Sender);
    void BuildReportVariableList();
    void BuildSampleReport();
    // ---- end of the page handlers ----

    // ---- axes, zoom, scroll, cursors, data transfer, printing, mode, window controls (Z) ----
    // Binds the display, cursor, mode and evaluation pages' handlers; once.
    void InitDisplayPage();
    void CheckBox_YGridFineClick(TObject* Sender);
    void CheckBox_tGridFineClick(TObject* Sender);
    void VrSpinner_YDownClick(TObject* Sender);
    void VrSpinner_YUpClick(TObject* Sender);
    void VrSpinner_tDownClick(TObject* Sender);
    void VrSpinner_tUpClick(TObject* Sender);
    void BitBtn_YZoomInClick(TObject* Sender);
    void BitBtn_YZoomOutClick(TObject* Sender);
    void BitBtn_tZoomInClick(TObject* Sender);
    void BitBtn_tZoomOutClick(TObject* Sender);
    void CheckBox_YLockAutoscaleClick(TObject* Sender);
    void CheckBox_tLockAutoscaleClick(TObject* Sender);
    void Chart1DblClick(TObject* Sender);
    void Chart1Zoom(TObject* Sender);
    void Chart1AllowScroll(TChartAxis* Sender, double& newMin, double& newMax, bool& allow);
    void Chart1Scroll(TObject* Sender);
    void Series1AfterDrawValues(TObject* Sender);
    // Sender's Tag is the cursor (0 or 1).
    void CheckBox_Cursor_ActiveClick(TObject* Sender);
    void GroupBox_CursorClick(TObject* Sender);
    void ChartTool_CursorSnapChange(TObject* Sender, int valueIndex);
    void ChartTool_CursorChange(TObject* Sender);
    void VrSpinner_CursorDownClick(TObject* Sender);
    void VrSpinner_CursorUpClick(TObject* Sender);
    void PageControl_SettingsChanging(TObject* Sender, bool& allowChange);
    void ComboBox_FIRChange(TObject* Sender);
    void VrNumEdit_FIRExit(TObject* Sender);
    void CheckBox_FIRClick(TObject* Sender);
    void ComboBox_DSPPresetChange(TObject* Sender);
    // Puts an out-of-range entry to the nearer limit.
    void VrNumEdit_Error(VrNumEdit* edit, bool& handled);
    void CheckBox_Decay_ChannelOptions_Click(TObject* Sender);
    void CheckBox_fmin_active_Click(TObject* Sender);
    void CheckBox_fmax_active_Click(TObject* Sender);
    void CheckBox_first_order_Click(TObject* Sender);
    // After a time-axis change: the post-trigger exit when it follows the
    // right edge while running, else a full redraw.
    void PosttriggerFollowUp();
    // Moves cursor k by a spinner click; down is to the right.
    void StepCursor(int k, bool down);
    // Shows the cursor page, expanding the settings area first when needed.
    void ShowCursorPage();
    // "Automatisch skalieren" of the time axis; created by InitDisplayPage.
    TSpeedButton* SpeedButton_tScale = nullptr;
    // Index of the point of the series nearest in x (the first of equals);
    // -1 for an empty series.
    static int NearestPoint(const TChartSeries* series, double x);
    // Last mouse-down position in the chart's client pixels (double clicks).
    TPoint chartMouse{-1, -1};
    // ---- end (Z) ----

    // ---- orbit chart and orbit display settings (X) ----
    // ---- end (X) ----

    // ---- orbit evaluation, orbit signal panel, orbit cursors (E) ----
    // ---- end (E) ----

    // ---- decay evaluation (D) ----
    // ---- end (D) ----

    // ---- head injury criterion (H) ----
    // ---- end (H) ----

    // ---- remote analyzers (R) ----
    void SpeedButton_FFTClick(TObject* Sender);
    void SpeedButton_FRFClick(TObject* Sender);
    void BindRemoteHandlers();
    // The analyzer type of this variant for spectra (0 when none), and its
    // fallback when that type cannot be created (0 when none).
    unsigned RemoteSpectrumType() const;
    unsigned RemoteSpectrumFallbackType() const;
    // Closes every analyzer opened from here at once: each leaves the lists
    // and forgets this window before it closes, so its later release does
    // not report back into a remote mode opened meanwhile.
    void CloseRemoteAnalyzers();
    // The steps after the analyzer exists: main instrument, record options,
    // placement, channel count, inputs, rates, band limits, restart.
    void ConnectRemoteAnalyzer(TForm_VAZInstrument* analyzer, unsigned type, int channelsToAdd,
                               bool wasRunning);
    // ---- end (R) ----

    // ---- export, report, output tree (P) ----
    // Exports of the data transfer page; each chooses clipboard or file by
    // the destination buttons.
    void ExportImage();
    void ExportMetafile();
    void ExportText();
    void ExportWave();
    // Caption under a chart picture whose own height is chartHeight.
    void DrawImageCaption(TCanvas* canvas, int chartHeight);
    void DrawOrbitImageCaption(TCanvas* canvas, int chartHeight);
    // Adds the caption's height to height.
    void GetCaptionHeight(int& height);
    // Rows firstRow ... firstRow + rowCount - 1 of the text export, appended
    // to out with the user's decimal separator.
    void WriteTextRows(int firstRow, int rowCount, std::string& out);
    // The extension of the chosen format on the file name.
    void RadioButton_FormatClick(TObject* Sender);
    void Button_DirClick(TObject* Sender);
    void MaskEdit_BlockStorageTimeEnter(TObject* Sender);
    void MaskEdit_BlockStorageTimeExit(TObject* Sender);
    void MaskEdit_BlockStorageTimeKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void Timer_StorageTimer(TObject* Sender);
    void Button_PrinterSettingsClick(TObject* Sender);
    void Button_PrintClick(TObject* Sender);
    void ReportTree1PrintVariable(TObject* Sender, int index, PrintableReportVariable*& var);
    // The printed text of report variable index (empty for pictures and
    // numbers outside 0 to 88).
    UnicodeString ReportVariableText(int index);
    // The format buttons, Bitmap, PNG, Enhanced Metafile, Text, Wave.
    std::array<TRadioButton*, 5> formatButtons{};
    // Checks the button of dataFormat and leaves the file name as it is
    // (after the settings gave both).
    void ShowDataFormat();
    bool showingFormat = false;
    TLabel* Label_Filename = nullptr;
    TButton* Button_Dir = nullptr;
    TLabel* Label_BlockStorageTimeUnit = nullptr;
    // Image of the copy button: 0 clipboard, 1 file.
    int transferGlyph = 0;
    // The format buttons and the handlers of the data transfer and report
    // pages; once, at construction.
    void BuildTransferControls();
    // The reporter tree of the page "Melder": only e-mail reporters, which
    // get the automatically stored files.
    void TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void TreeView_OutputsCustomDrawItem(TTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                        bool& DefaultDraw);
    void TreeView_OutputsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                   int Y);
    void MenuItem_UseClick(TObject* Sender);
    void MenuItem_ReleaseClick(TObject* Sender);
    void MenuItem_PropsClick(TObject* Sender);
    // The reporter of a node of the tree (available or used); null for the
    // roots and unknown nodes.
    OutputGenericT* OutputOfNode(const TTreeNode* node) const;
    // Label, menu items and the tree's handlers; once, at construction.
    void BuildOutputTreeControls();
    TLabel* Label_SendData = nullptr;
    TMenuItem* MenuItem_Use = nullptr;
    TMenuItem* MenuItem_Release = nullptr;
    TMenuItem* MenuItem_Props = nullptr;
    // The tree of the last mouse press or context popup.
    TTreeView* currentTree = nullptr;
    bool outsideClick = false;
    // ---- end (P) ----

    // ---- shared construction (F) ----
    // ---- end (F) ----

    // ---- channel (C) ----
    // ---- end (C) ----

    // ---- memories (M) ----
    // ---- end (M) ----
};
