// The chart recorder window: up to four analog channels drawn as traces over
// time on one chart, each with its own value axis, a digital band below them,
// one status bar per channel and the settings pages.
//
// One window class serves the three instrument types 600, 601 and 610; the
// type only decides the edition (which pages, choices and keys are offered).
// The running flag is the base's `SwitchedOn`, the type number its
// `TypeNumber`. Everything runs on the main thread.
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
#include "PxPanels.h"
#include "ReportTree.h"
#include "StdCtrls.h"
#include "Translate.h"
#include "TreeList.h"
#include "UnicodeString.h"
#include "VAZInstrument.h"
#include "Vr.h"
#include "VrExtra.h"
#include "WallClockMemory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class ChartCursorT;
class ConfigIOT;
class RivloChannelT;
class RivloDChannelT;
class TFrameOutput_Rvl;
class TFrame_ExportRvl;
class TPrinter;
class VAZEndpoint;
class VAZInput;

// Text domain of the recorder.
inline constexpr const char* PlotterDomain = "Plotter";

namespace rivlo {
// The translation of a German source text of the recorder.
inline UnicodeString T(const char* text) {
    return dgettext(PlotterDomain, text);
}
} // namespace rivlo

// Instrument types of the plug-in, in the order of `_GetInstrument`.
inline constexpr int RivloTypes[3] = {600, 601, 610};
inline constexpr int RivloMajorVersion = 1;
inline constexpr int RivloMinorVersion = 9;

// Edition of an instrument type: 600 standard (1), 610 Pro (2), any other SE (0).
int RivloEditionOf(int typeNumber);

class TForm_Rivlo : public TForm_VAZInstrument {
public:
    explicit TForm_Rivlo(TComponent* AOwner);
    ~TForm_Rivlo() override;

    UnicodeString ClassName() const override { return "TForm_Rivlo"; }

    // ---- controls (children of the form; the form frees them) ----
    // button row
    TPanel* Panel_Buttons = nullptr;
    TVrPowerButton* VrPowerButton_Start = nullptr;
    TButton* Button_Settings = nullptr;
    TButton* Button_Clone = nullptr;
    TBitBtn* BitBtn_Copy = nullptr;
    TPanel* Panel_NumChannels = nullptr;
    TButton* Button_RemoveChannel = nullptr;
    TButton* Button_AddChannel = nullptr;
    // settings area
    TPanel* Panel_Controls = nullptr;
    TPageControl* PageControl_Settings = nullptr;
    TTabSheet* TabSheet_Signal = nullptr;
    TTabSheet* TabSheet_Alarm = nullptr;
    TTabSheet* TabSheet_Display = nullptr;
    TTabSheet* TabSheet_Cursor = nullptr;
    TTabSheet* TabSheet_Statistics = nullptr;
    TTabSheet* TabSheet_DataTransfer = nullptr;
    TTabSheet* TabSheet_Report = nullptr;
    TTabSheet* TabSheet_Output = nullptr;
    TColorTabPageControl* PageControl_Signal = nullptr;
    TColorTabPageControl* PageControl_Alarm = nullptr;
    TColorTabPageControl* PageControl_Output = nullptr;
    TRadioButton* RadioButton_AlarmAnd = nullptr;
    TRadioButton* RadioButton_AlarmOr = nullptr;
    TLabel* Label_AlarmLogic = nullptr;
    // brand panel
    TPanel* Panel_Copyright = nullptr;
    TImage* Image_Brannok = nullptr;
    TLabel* Label_Copyright = nullptr;
    TVrWebLabel* VrWebLabel1 = nullptr;
    // display page: value axes
    TCheckBox* CheckBox_YGridFine = nullptr;
    TComboBox* ComboBox_YDiff = nullptr;
    TLabel* Label_YMove = nullptr;
    TVrSpinner* VrSpinner_Y = nullptr;
    TBitBtn* BitBtn_YZoomIn = nullptr;
    TBitBtn* BitBtn_YZoomOut = nullptr;
    TCheckBox* CheckBox_YLockAutoscale = nullptr;
    TSpeedButton* SpeedButton_ZoomMax = nullptr;
    TSpeedButton* SpeedButton_ZoomOneScale = nullptr;
    TSpeedButton* SpeedButton_SplitZoomMax = nullptr;
    TSpeedButton* SpeedButton_SplitZoomOneScale = nullptr;
    // display page: time axis
    TCheckBox* CheckBox_tGridFine = nullptr;
    TComboBox* ComboBox_tDiff = nullptr;
    TLabel* Label_tMove = nullptr;
    TVrSpinner* VrSpinner_t = nullptr;
    TBitBtn* BitBtn_tZoomIn = nullptr;
    TBitBtn* BitBtn_tZoomOut = nullptr;
    TButton* Button_Scale_t = nullptr;
    TSpeedButton* SpeedButton_tScale = nullptr;
    TSpeedButton* SpeedButton_AutoScroll = nullptr;
    TCheckBox* CheckBox_tLockAutoscale = nullptr;
    // cursor page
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
    // statistics page
    TcxTreeList* cxTreeList_Statistics = nullptr;
    // report page
    TReportTree* ReportTree1 = nullptr;
    TButton* Button_PrinterSettings = nullptr;
    TButton* Button_Print = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
    // chart area
    TChart* Chart1 = nullptr;
    TAxisArrowTool* ChartTool_Arrows_t = nullptr;
    VrBButton* VrBButton_tZoomIn = nullptr;
    VrBButton* VrBButton_tZoomOut = nullptr;
    TCursorTool* ChartTool_Cursor1 = nullptr;
    TCursorTool* ChartTool_Cursor2 = nullptr;
    TTimerPanel* TimerPanel1 = nullptr;
    TPanel* Panel_Channels = nullptr;
    // Traces of channels 1 to 4 and the digital stairs.
    std::array<TFastLineSeries*, 4> Series{};
    TAreaSeries* Series6 = nullptr;
    // per channel (index 0 to 3), named with the suffix "1" to "4"
    std::array<TStatusBar*, 4> StatusBars{};
    std::array<VrBButton*, 4> VrBButton_YZoomIn{};
    std::array<VrBButton*, 4> VrBButton_YZoomOut{};
    std::array<TAxisArrowTool*, 4> ChartTool_YArrows{};
    std::array<TLabel*, 4> Label_Cursor1{};
    std::array<TLabel*, 4> Label_Cursor2{};
    std::array<TLabel*, 4> Label_CursorDiff{};
    std::array<TcxTreeListColumn*, 4> cxCol_Ch{};

    // ---- state ----
    // Slots 1 to 4 of the channel table; owned, created with the window.
    std::array<std::unique_ptr<RivloChannelT>, 4> AnalogChannels;
    // Slot 0: the digital channel, owned.
    std::unique_ptr<RivloDChannelT> DigitalChannel;
    // Slot 5: shown analog channels, 1 to 4.
    int NumChannels = 1;
    // Slot 6: the storage frame (a component of the form).
    TFrame_ExportRvl* ExportFrame = nullptr;
    // Event reporters of the whole recorder (a component of the form).
    TFrameOutput_Rvl* Frame_Output = nullptr;

    // Wall-clock time of recording time 0.
    TDateTime StartTime = 0.0;
    // Recorder time in days: negative while settling, 0 when settled, then
    // one frame period more per cycle.
    double AxisTimeNow = 0.0;
    std::unique_ptr<WallClockMemoryT> WallClock;
    // (recording time, wall clock minus recording time) of the last ten seconds
    // of cycles, rising offsets only: the front is the smallest offset.
    std::deque<std::pair<double, double>> ClockOffsets;
    // Frame period in days.
    double FramePeriodDays = 0.0;
    // Time per pixel column of the plot area (days).
    double BinWidthDays = 0.0;
    // Share of the visible span kept free at the edges.
    double CursorMargin = 0.02;
    TChartAxis* ScrollAxis = nullptr;
    // Bottom axis (recording time) and top axis (wall-clock time).
    TChartAxis* TimeAxis = nullptr;
    TChartAxis* ClockAxis = nullptr;
    TFastLineSeries* ClockSeries = nullptr;
    bool TimeAxisChanging = false;
    std::unique_ptr<AxisConstraintsT> TimeConstraints;
    std::unique_ptr<AxisNavigatorT> TimeNavigator;
    std::unique_ptr<AxisConstraintsT> YConstraints;
    // Cursors 1 and 2 and the difference record.
    std::array<std::unique_ptr<ChartCursorT>, 3> Cursors;
    bool CursorChanged = false;
    bool LoadingSettings = false;
    bool TimeViewChanged = false;
    std::array<UnicodeString, 50> ReportVariableNames;
    std::array<TSpeedButton*, 4> YScaleButtons{};
    // The value-axis zoom button used last, 0 to 3 ("YZoomMode").
    int YScaleButtonIndex = 0;
    // 0 SE (601), 1 standard (600), 2 Pro (610).
    int Edition = 0;
    int CycleCounter = 0;
    std::array<bool, 4> AlarmMemory{};
    bool Settled = false;
    TPrinter* Printer = nullptr; // not owned

    // ---- overrides of the base ----
    void Localize() override;
    void SetSettingsReadOnly(bool readOnly) override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    int SetInputList1(const std::vector<VAZInput*>& inputs) override;
    int SetOutputList(const std::vector<OutputGenericT*>& outputs) override;
    void RefreshBearingDB() override {}
    void NotifyFrequencyRange() override;
    int NotifyFrameRateChange() override;
    int NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) override;
    int NotifydBChange(int quantity) override;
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
    int SwitchOn() override;
    int SwitchOff() override;
    // Command 102: the instrument type (ActivateInputs).
    int ApplyTypeNumber(unsigned typeNumber) override;
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    int ApplyCompany(int brand) override;
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned pass) override;
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // The type operation: type, edition, pages, accepted reporters, panels,
    // first input, report tree and caption.
    void ActivateInputs(int typeNumber);

    // ---- services for channels and panels ----
    bool IsRunning() const { return SwitchedOn; }
    // Channel 1 to 4; null for any other number.
    RivloChannelT* GetChannel(int number) const;
    // Time per pixel of the chart (days).
    double TimePerPixel() const;
    bool AllChannelsReady() const;
    bool AllChannelsUsable() const;
    void ExportPicture(int destination, int kind);
    void ExportMetafile(int destination);
    void ExportText(int destination);
    void ForgetBefore();
    int GetOverallState() const;
    void OverallState();
    void Rebin();
    void RedrawChart();
    int SetupChannel(RivloChannelT* channel);
    void SetupOutputs();
    void ShowChannel(RivloChannelT* channel);
    void HideChannel(RivloChannelT* channel);
    int StartChannel(RivloChannelT* channel);
    void StoreData();
    void StoreNow();
    void StoreAndSend();
    void UpdateCursors();
    void UpdateCursorReadouts();
    void UpdateOverallState();
    void UpdateStatistics();

    // ---- window, channel table and navigation (W) ----
    // Construction steps.
    void CreateControls();
    void CreateChannels();

    // Event handlers of the window.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void VrPowerButton_StartClick(TObject* Sender);
    void Button_SettingsClick(TObject* Sender);
    void Button_CloneClick(TObject* Sender);
    void BitBtn_CopyClick(TObject* Sender);
    // Sender null: a programmatic add (no restart, no copy of settings).
    void Button_AddChannelClick(TObject* Sender);
    void Button_RemoveChannelClick(TObject* Sender);
    void CheckBox_YGridFineClick(TObject* Sender);
    void CheckBox_tGridFineClick(TObject* Sender);
    void ComboBox_YDiffChange(TObject* Sender);
    void ComboBox_tDiffChange(TObject* Sender);
    void VrSpinner_YDownClick(TObject* Sender);
    void VrSpinner_YUpClick(TObject* Sender);
    void BitBtn_YZoomInClick(TObject* Sender);
    void BitBtn_YZoomOutClick(TObject* Sender);
    void VrSpinner_tDownClick(TObject* Sender);
    void VrSpinner_tUpClick(TObject* Sender);
    void VrBButton_tZoomInClick(TObject* Sender);
    void VrBButton_tZoomOutClick(TObject* Sender);
    void BitBtn_tZoomInClick(TObject* Sender);
    void BitBtn_tZoomOutClick(TObject* Sender);
    void Button_Scale_tClick(TObject* Sender);
    void SpeedButton_AutoScrollClick(TObject* Sender);
    void BitBtn_ZoomMaxClick(TObject* Sender);
    void BitBtn_ZoomOneScaleClick(TObject* Sender);
    void BitBtn_SplitZoomMaxClick(TObject* Sender);
    void BitBtn_SplitZoomOneScaleClick(TObject* Sender);
    void CheckBox_YLockAutoscaleClick(TObject* Sender);
    void CheckBox_tLockAutoscaleClick(TObject* Sender);
    // Reads the position of the double click from the chart.
    void Chart1DblClick(TObject* Sender);
    void Chart1Zoom(TObject* Sender);
    void Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax, bool& AllowScroll);
    void Chart1Scroll(TObject* Sender);
    void Chart1Resize(TObject* Sender);
    void Chart1CustomAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& Z,
                                   UnicodeString& Text, bool& DrawLabel);
    // Moves a value label (anchor Y) clear of the time axes' label rows.
    void KeepValueLabelOffTimeLabels(TChartAxis* Sender, int& Y);
    void CheckBox_Cursor_ActiveClick(TObject* Sender);
    void ChartTool_CursorChange(TObject* Sender);
    void VrSpinner_CursorDownClick(TObject* Sender);
    void VrSpinner_CursorUpClick(TObject* Sender);
    void GroupBox_CursorClick(TObject* Sender);
    void StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    void PageControl_CopySettings(int index);
    void PageControl_UpdateTabColor(int index);

    // Whether a custom-axis label is drawn with label thinning on: the text
    // without one trailing blank is read as a number x, drawn when
    // floor((x - minimum) / increment + 0.5) is even.
    static bool ThinnedLabelDrawn(UnicodeString text, double minimum, double increment);
    // Time auto-scale: the last day up to the elapsed time.
    void TimeAutoScale();
    // The time spinner step: up true scrolls forward.
    void ScrollTime(bool up);
    // Zoom of the value axes by mode 0 to 3.
    void ApplyZoomMode(int mode);
    // Cursor stepping from bin to bin (c 0 or 1): down to the next bin with
    // samples after the cursor, up to the one before it.
    void StepCursor(int c, bool down);
    // Binds the handlers above to their controls; once, at construction.
    void BindHandlers();
    // Status bars in channel order below the chart.
    void RestackStatusBars();
    // "1 Kanal", else the count and "Kanäle".
    void UpdateChannelCountCaption();
    // f(i, channel) for the shown channels, i = 0 for channel 1.
    template <class F> void ForShownChannels(F&& f);
    // One navigator step (scroll or zoom) on every shown channel's axis.
    void StepShownNavigators(void (AxisNavigatorT::*step)());
    // Band of channel i (0 = channel 1, on top) of n stacked channels.
    static AxisPartT SplitBand(int i, int n);
    // Flags and refreshes after the time axis moved by a user action.
    void TimeAxisChanged();
    TCursorTool* CursorTool(int c) const;
    TCheckBox* CursorBox(int c) const;
    // ---- end (W) ----

    // ---- operations, settings and set-up (O) ----
    // Construction steps after the channels, in the constructor's order.
    void InitCursors();
    void CreateOutputPage();
    void InitReport();
    void CreateExportFrame();
    void InitDefaults();
    // The page "G" of the recorder's own event reporters and its colour.
    TColorTabSheet* OutputPage = nullptr;
    TColor OutputPageColor = static_cast<TColor>(0);
    // Settings passes 0, 1 and 3.
    void ReadInputAssignment(ConfigIOT& config);
    void ReadSavedSettings(ConfigIOT& config);
    void ReadMeasurementUpdate(ConfigIOT& config);
    // ---- end (O) ----

    // ---- time axis, refresh, cursors and statistics (T) ----
    void InitTimeBase();
    void InitTimeAxis();
    void ApplyTimeRange();
    void UpdateBinWidth();
    static void BeforeTimeAxisChange(void* form);
    static void AfterTimeAxisChange(void* form);
    void UpdateDisplay(bool force);
    void RefreshSeries();
    void ForgetOldData();
    // Starts the wall-clock memory anew at the current recording time.
    void StartWallClock(TDateTime wallClock);
    // Lets the wall-clock memory follow the clock at the current recording
    // time.
    void CheckWallClock(TDateTime wallClock);
    UnicodeString FormatClockTime(double t);
    // Chart layout for the shown channel count.
    void ArrangeAxes();
    void KeepTimeLabelsAboveAxisButtons();
    // Cursor c (0 or 1) takes over its tool's position, snapped to a bin.
    void SnapCursor(int c);
    // ---- end (T) ----

    // ---- limits (L) ----
    // ---- end (L) ----

    // ---- start, stop and overall state (S) ----
    // Running look: "Stop" lit, export allowed, reporters activated with the
    // overall state, each shown channel's running look.
    void ShowStarted();
    // Stopped look: "Start" lit while running only, no countdown, reporters
    // deactivated, each channel's stopped look.
    void ShowStopped();
    // The per-cycle evaluation (UpdateOverallState) and the send of the state
    // every numeric update (OverallState), under their other names.
    void UpdateOverallStatus() { UpdateOverallState(); }
    void SendOverallState() { OverallState(); }
    // The limit flags of one channel as the overall state reads them.
    struct ChannelLimitsT {
        bool alarmReported = false;
        bool alarmExceeded = false;
        bool warningReported = false;
        bool warningExceeded = false;
    };
    struct OverallFlagsT {
        bool alarm = false;
        bool warning = false;
    };
    // Overall alarm and warning of the channels that report a level: any of
    // them exceeded (or), all of them exceeded (and). A level no channel
    // reports is never set.
    static OverallFlagsT CombineLimits(const std::vector<ChannelLimitsT>& channels, bool orLogic);
    // The limit flags of the shown channels, in channel order.
    std::vector<ChannelLimitsT> ChannelLimits() const;
    // "ODER" chosen (the default without the buttons).
    bool OrLogic() const;
    // The four overall flags live in AlarmMemory (cleared at switch-on).
    enum : std::size_t { kRememberedAlarm = 0, kRememberedWarning = 1, kAlarmChanged = 2,
                         kWarningChanged = 3 };
    OverallFlagsT RememberedFlags() const {
        return {AlarmMemory[kRememberedAlarm], AlarmMemory[kRememberedWarning]};
    }
    bool AlarmChanged() const { return AlarmMemory[kAlarmChanged]; }
    bool WarningChanged() const { return AlarmMemory[kWarningChanged]; }
    // ---- end (S) ----

    // ---- event reporters (R) ----
    // What the reporter panels ask of the window: the manager's consent, the
    // window's list of used reporters, the running flag.
    struct ReporterHostT;
    struct ReporterHostDeleter {
        void operator()(ReporterHostT* host) const;
    };
    std::unique_ptr<ReporterHostT, ReporterHostDeleter> ReporterHost;
    // Binds a panel to the window and, for a channel's panel, to the channel;
    // before the panel's InitTree.
    void BindReporterPanel(TFrameOutput_Rvl& panel, RivloChannelT* channel);
    // Every panel forgets the reporters the manager lost.
    void DropLostReporters(const std::vector<OutputGenericT*>& lost);
    // ---- end (R) ----

    // ---- storage (E) ----
    // Event storage: when the change of the overall flags from the previous
    // cycle's to this cycle's is an occasion of the storage method and the
    // panel is ready, stores now and starts the blocking period.
    void StoreOnFlagChange(bool alarmBefore, bool warningBefore, bool alarm, bool warning);
    // ---- end (E) ----

    // ---- text and picture exports (X) ----
    // The text export's table: the header lines and the columns (time, then
    // per shown channel its values and its limit columns), with the number
    // of rows all columns hold. False when a shown channel holds no
    // recording: then nothing is exported at all.
    struct ExportTableT {
        std::string Header;
        std::vector<std::vector<double>> Columns;
        std::size_t Rows = 0;
    };
    bool BuildExportTable(ExportTableT& table);
    // Rows first to first + count - 1 of the columns, tab separated, each
    // line ending in LF; decimal is the separator the numbers carry.
    static void WriteExportRows(const std::vector<std::vector<double>>& columns, std::size_t first,
                                std::size_t count, char16_t decimal, std::string& out);
    // The legend under an exported chart picture; y0 is its first line.
    void DrawExportLegend(TCanvas& canvas, int y0);
    // ---- end (X) ----

    // ---- report (P) ----
    // Report page controls besides the tree and the two buttons.
    TComboBox* ComboBox_Reports = nullptr;
    TLabel* Label_Reports = nullptr;
    TLabel* Label_Printer = nullptr;
    // Variable indexes offered to the user, in the report tree's order.
    std::vector<int> ReportVariableIndexes;
    // Picture variables: the chart alone.
    std::vector<int> GraphicVariableIndexes;
    // Offered variables by shown channels, edition and the manager's build.
    void UpdateReportVariables();
    void AddExampleReport();
    // Text of a text variable at print time; empty outside 0 to 49.
    UnicodeString ReportVariableText(int index);
    void ReportTree1PrintVariable(TObject* Sender, int index, PrintableReportVariable*& var);
    void Button_PrinterSettingsClick(TObject* Sender);
    void Button_PrintClick(TObject* Sender);
    // ---- end (P) ----

    // ---- acoustic levels (A) ----
    // ---- end (A) ----

    // ---- digital channel (D) ----
    // ---- end (D) ----
};
