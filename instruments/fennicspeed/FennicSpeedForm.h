// The order analyzer window: up to four channels whose order, band or
// acoustic values are collected in bins over the machine speed, shown as
// amplitude and phase over speed beside a speed-versus-time diagram.
//
// One window class serves the instrument types 420 and 430 (the "Pro"
// edition, which offers integrated and differentiated measurands). The
// running flag is the base's `SwitchedOn`, the type number its `TypeNumber`.
// Everything runs on the main thread.
//
// The sections marked with a letter belong to one developer each; add
// declarations only inside your own section.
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
#include "MaskEdit.h"
#include "Menus.h"
#include "Numinputhelper.h"
#include "ReportTree.h"
#include "StdCtrls.h"
#include "UnicodeString.h"
#include "VAZInstrument.h"
#include "Vr.h"
#include "VrExtra.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ConfigIOT;
class FennicSpeedChannel;
class FrequencyHistoryT;
class VAZEndpoint;
class VAZInput;

// Text domain of the order analyzer.
inline constexpr const char* SpeedDomain = "AnalyzerSpeed";

namespace fennicspeed {
// The translation of a German source text of the order analyzer.
inline UnicodeString T(const char* text) {
    return dgettext(SpeedDomain, text);
}
} // namespace fennicspeed

// Instrument types of the plug-in, in the order of `_GetInstrument`.
inline constexpr int FennicSpeedTypes[2] = {420, 430};
inline constexpr int FennicSpeedMajorVersion = 1;
inline constexpr int FennicSpeedMinorVersion = 9;

// Frees a speed history; defined beside the history class.
struct FrequencyHistoryDeleter {
    void operator()(FrequencyHistoryT* history) const;
};

class TForm_FennicSpeed : public TForm_VAZInstrument {
public:
    explicit TForm_FennicSpeed(TComponent* AOwner);
    ~TForm_FennicSpeed() override;

    UnicodeString ClassName() const override { return "TForm_FennicSpeed"; }

    // ---- controls (W) (children of the form; the form frees them) ----
    // chart area
    TPanel* Panel_Charts = nullptr;
    TChart* Chart1 = nullptr;
    // Series1 to Series8: amplitude of channel n at n-1, phase at n+3.
    std::array<TFastLineSeries*, 8> Series{};
    TCursorTool* ChartTool_Cursor1 = nullptr;
    TCursorTool* ChartTool_Cursor2 = nullptr;
    TAxisArrowTool* ChartTool_Arrows_f = nullptr;
    VrBButton* VrBButton_fZoomIn = nullptr;
    VrBButton* VrBButton_fZoomOut = nullptr;
    TChart* Chart_Time = nullptr;
    TFastLineSeries* Series_Time = nullptr;
    TCursorTool* ChartTool_CursorTime1 = nullptr;
    TCursorTool* ChartTool_CursorTime2 = nullptr;
    // per channel (index 0 to 3), named with the suffix "_1" to "_4"
    TPanel* Panel_Channels = nullptr;
    std::array<TStatusBar*, 4> StatusBars{};
    std::array<VrBButton*, 4> VrBButton_YZoomIn{};
    std::array<VrBButton*, 4> VrBButton_YZoomOut{};
    std::array<VrBButton*, 4> VrBButton_PZoomIn{};
    std::array<VrBButton*, 4> VrBButton_PZoomOut{};
    std::array<TAxisArrowTool*, 4> ChartTool_YArrows{};
    std::array<TAxisArrowTool*, 4> ChartTool_PhaseArrows{};
    std::array<TLabel*, 4> Label_Cursor1{};
    std::array<TLabel*, 4> Label_Cursor2{};
    std::array<TLabel*, 4> Label_CursorDiff{};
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
    // settings pages
    TPageControl* PageControl_Settings = nullptr;
    TTabSheet* TabSheet_Signal = nullptr;
    TTabSheet* TabSheet_Run = nullptr;
    TTabSheet* TabSheet_Display = nullptr;
    TTabSheet* TabSheet_Cursor = nullptr;
    TTabSheet* TabSheet_DataTransfer = nullptr;
    TTabSheet* TabSheet_Report = nullptr;
    // brand row
    TPanel* Panel_Copyright = nullptr;
    TShape* Shape_CopyrightLine = nullptr;
    TImage* Image_Brannok = nullptr;
    TVrWebLabel* VrWebLabel1 = nullptr;
    TLabel* Label_Copyright = nullptr;
    // signal page
    TColorTabPageControl* PageControl_Signal = nullptr;
    TLabel* Label_Trigger = nullptr;
    TComboBox* ComboBox_Trigger = nullptr;
    TLabel* Label_SpeedFactor = nullptr;
    VrNumEdit* VrNumEdit_SpeedNom = nullptr;
    VrNumEdit* VrNumEdit_SpeedDenom = nullptr;
    // run page
    TComboBoxWithIndex* ComboBox_Mode = nullptr;
    TComboBox* ComboBox_DeltaFMin = nullptr;
    TGroupBox* GroupBox_SpeedRange = nullptr;
    VrNumEdit* VrNumEdit_RotFmin = nullptr;
    VrNumEdit* VrNumEdit_RotFmax = nullptr;
    TTrackBar* TrackBar_NumRev = nullptr;
    TCheckBox* CheckBox_SpeedAveraging = nullptr;
    TCheckBox* CheckBox_IgnoreSpeedArtefacts = nullptr;
    TPanel* Panel_MaxSpeedChange = nullptr;
    VrNumEdit* VrNumEdit_MaxSpeedChange = nullptr;
    // display page
    TComboBox* ComboBox_PhaseSize = nullptr;
    TComboBox* ComboBox_YDiff = nullptr;
    TComboBox* ComboBox_fDiff = nullptr;
    // data transfer page
    TRadioButton* RadioButton_ToClipboard = nullptr;
    TRadioButton* RadioButton_ToFile = nullptr;
    TRadioButton* RadioButton_Bitmap = nullptr;
    TRadioButton* RadioButton_PNG = nullptr;
    TRadioButton* RadioButton_Metafile = nullptr;
    TRadioButton* RadioButton_Text = nullptr;
    VrStrEdit* VrStrEdit_File = nullptr;
    TMaskEdit* MaskEdit_StorageClock = nullptr;
    // report page
    TReportTree* ReportTree1 = nullptr;
    TButton* Button_PrinterSettings = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
    // non-visual
    TTimer* Timer_Storage = nullptr;
    // ---- end controls (W) ----

    // ---- window data (W) ----
    // The four channels, all exist from construction to destruction.
    std::array<std::unique_ptr<FennicSpeedChannel>, 4> Channels;
    int NumChannels = 1;
    // 1 for type 420, 2 for 430, 0 after any other type number.
    int Variant = 0;
    // Owned by channel 1's input selection (the base frees them).
    VAZEndpoint* VectorEndpoint = nullptr;
    VAZEndpoint* SpeedEndpoint = nullptr;
    // Speeds (Hz) of the current acquisition cycle.
    std::vector<double> CycleSpeeds;
    double LastSpeed = -1.0;
    int SpeedTrend = 0;
    double SpeedResolution = 0.2;
    std::unique_ptr<FrequencyHistoryT, FrequencyHistoryDeleter> History;
    int Method = 2;
    double UnitFactor = 1.0;
    double UnitScale = 1.0;
    double MinSpeedHz = 1.0;
    double MaxSpeedHz = 50.0;
    double SpeedFactor = 1.0;
    double MeasurementClock = 0.0;
    int DisplayCycleCounter = 0;
    double SignalSampleRate = 1.0;
    bool ApplyingSettings = false;
    std::array<UnicodeString, 34> ReportLabels;
    std::array<UnicodeString, 6> ValueKindNames;
    std::array<UnicodeString, 2> UnitNames;
    std::array<UnicodeString, 2> UnitLetters;
    int UnitIndex = 0;
    // Percentages of the move steps.
    std::vector<int> MoveSteps;
    std::vector<int> ReportVariableIndexes;
    std::vector<int> GraphicVariableIndexes;
    double PixelStep = 0.0;
    double PixelStepHz = 0.0;
    TChartAxis* FreqAxis = nullptr;
    TChartAxis* TimeAxis = nullptr;
    std::unique_ptr<AxisConstraintsT> FreqAxisConstraints;
    std::unique_ptr<AxisConstraintsT> TimeAxisConstraints;
    std::unique_ptr<AxisConstraintsT> AmplitudeAxisConstraints;
    std::unique_ptr<AxisConstraintsT> PhaseAxisConstraints;
    std::unique_ptr<AxisNavigatorT> FreqAxisNavigator;
    std::unique_ptr<RangeInputT> SpeedRangeInput;
    // Text of the storage-clock edit when it got the focus.
    UnicodeString StorageClockText;

    // Channel 0 to 3; null for any other index.
    FennicSpeedChannel* GetChannel(int index) const;
    bool IsRunning() const { return SwitchedOn; }
    // Whether a character may be typed into the file-name edit.
    static bool FileNameCharAllowed(char16_t c);

    // Base interface overridden by the window itself.
    void Localize() override;
    void SetSettingsReadOnly(bool readOnly) override;
    int SetFilterOrder(std::uint8_t order) override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    int SetInputList1(const std::vector<VAZInput*>& inputs) override;
    void RefreshBearingDB() override {}
    void NotifyFrequencyRange() override;
    int NotifydBChange(int kind) override;
    int ExportData(int destination) override;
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
    // Command 102: the type number 420 or 430.
    int ApplyTypeNumber(unsigned typeNumber) override;
    int ApplyCompany(int brand) override;

    // Window controls.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void VrPowerButton1Click(TObject* Sender);
    void Button_SettingsClick(TObject* Sender);
    void Button_CloneClick(TObject* Sender);
    void BitBtn_CopyClick(TObject* Sender);
    // Sender null: called by the stored settings (no copy of settings, no
    // restart of their own).
    void Button_AddChannelClick(TObject* Sender);
    void Button_RemoveChannelClick(TObject* Sender);
    void StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    void PageControl_SignalUpdateTabColor(int index);
    void PageControl_SignalCopySettings(int index);
    void ComboBox_TriggerChange(TObject* Sender);
    void VrNumEdit_SpeedFactorExit(TObject* Sender);
    void CheckBox_IgnoreSpeedArtefactsClick(TObject* Sender);
    void VrNumEdit_RotFminExit(TObject* Sender);
    void VrNumEdit_RotFmaxExit(TObject* Sender);
    // The lower or upper speed-range edit was left.
    void SpeedRangeEditLeft(bool lower);
    void TrackBar_NumRevChange(TObject* Sender);
    void ComboBox_ModeChange(TObject* Sender);
    void MaskEdit_Enter(TObject* Sender);
    void MaskEdit_Exit(TObject* Sender);
    void MaskEdit_KeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);

    // The result table of the remote export (command 406 with 0) into an
    // area of `size` bytes; nothing is written when it does not fit.
    void WriteRemoteTable(char* area, std::size_t size);

    // Construction steps of the window.
    void CreateControls();
    void BindHandlers();
    // ---- end (W) ----

    // ---- start, speed path, processing cycle, history (S) ----
    int SwitchOn() override;
    int SwitchOff() override;
    bool Synchronize() override;
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    // Set at every start from `SpeedResolution`.
    double LowerBinMargin = 0.0;
    double UpperBinMargin = 0.0;
    // A positive speed moved away from the nearest edge of the bins of
    // `width` by width * 1e-6, so that flooring puts it into the bin it
    // lies in.
    static double AwayFromBinEdge(double speed, double width);
    // Longest pulse gap of the speed range (1.1 / minSpeedHz * speedFactor)
    // within what the speed modules accept.
    static double SpeedProcessTime(double minSpeedHz, double speedFactor);
    // A start needs a speed source and an active analog input for every
    // channel in use.
    bool CanStart() const;
    // ---- end (S) ----

    // ---- settings, export and storage, report (K) ----
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned kind) override;
    // Copy button by format: pictures, metafile (SVG), text table.
    void ExportPicture();
    void ExportMetafile();
    void ExportText();
    // Names and order of the report variables after a channel-count change.
    void UpdateReportVariables();
    // Report lists and variables of a new window, and the data-transfer
    // page's remaining controls (constructor step).
    void InitReport();

    // Settings kinds 0 and 1.
    void ReadInputLines(ConfigIOT& config);
    void ReadStoredSettings(ConfigIOT& config);
    // A stored cursor: activity and position on the speed axis.
    void ApplyStoredCursor(int index, bool active, double position);

    // Data-transfer page: controls built by InitReport.
    TPanel* Panel_SaveToFile = nullptr;
    TButton* Button_Dir = nullptr;
    TComboBox* ComboBox_StorageMethod = nullptr;
    TLabel* Label_StorageClock = nullptr;
    TLabel* Label_StorageClockUnit = nullptr;
    // 0 by hand only, 1 periodic.
    int StorageMethod = 0;
    // Image of the copy button: 0 clipboard, 1 file.
    int TransferGlyph = 0;
    // The copy button's two images, in that order.
    std::array<TBitmap, 2> TransferPictures;
    // Set while the manager's export command forces a destination.
    bool HoldStorageTimer = false;
    void UpdateStorageTimer();
    void DrawTransferPictures();
    void RadioButton_DestinationClick(TObject* Sender);
    void RadioButton_FormatClick(TObject* Sender);
    void Button_DirClick(TObject* Sender);
    void ComboBox_StorageMethodChange(TObject* Sender);
    void MaskEdit_StorageClockChange(TObject* Sender);
    void Timer_StorageTimer(TObject* Sender);
    // 0 bitmap, 1 PNG, 2 metafile (SVG), 3 text.
    int DataFormat() const;
    // The export file name: placeholders expanded, made unique, its folder
    // created; empty when either fails.
    UnicodeString ExportFileName();
    // The text table as UTF-8 with LF line ends; false (and nothing in
    // text) unless every channel in use has data for the current method.
    bool BuildExportText(std::string& text);
    void WriteCommonTable(std::ostream& out);
    void WriteChannelTables(std::ostream& out);
    // Speeds (shown unit) and counts of channel 1's non-empty bins over the
    // visible speed range, one per row of the text table.
    void CollectBins(std::vector<double>& speeds, std::vector<double>& counts);

    // Report page: controls built by InitReport.
    TComboBox* ComboBox_Reports = nullptr;
    TLabel* Label_Printer = nullptr;
    TButton* Button_Print = nullptr;
    // The process's printer; null without any printer.
    TPrinter* ReportPrinter = nullptr;
    void SetupReports();
    void AddExampleReport();
    // Text of a text variable (empty for numbers without one).
    UnicodeString ReportVariableText(int index);
    void ReportTree1PrintVariable(TObject* Sender, int index, PrintableReportVariable*& variable);
    void Button_PrinterSettingsClick(TObject* Sender);
    void Button_PrintClick(TObject* Sender);
    // ---- end (K) ----

    // ---- channel (C) ----
    // ---- end (C) ----

    // ---- data sets, signal frame (F) ----
    // ---- end (F) ----

    // ---- charts, axes, layout, time chart, Y scaling (X) ----
    // Display-page controls and chart decorations built by InitLayout.
    TCheckBox* CheckBox_TimeChart = nullptr;
    TCheckBox* CheckBox_fLockAutoscale = nullptr;
    TCheckBox* CheckBox_YLockAutoscale = nullptr;
    TCheckBox* CheckBox_fGridFine = nullptr;
    TCheckBox* CheckBox_YGridFine = nullptr;
    TCheckBox* CheckBox_ShowRev = nullptr;
    TSpeedButton* SpeedButton_fScale = nullptr;
    TSpeedButton* SpeedButton_fOriginal = nullptr;
    TSpeedButton* SpeedButton_fSpeed = nullptr;
    TBitBtn* BitBtn_fZoomIn = nullptr;
    TBitBtn* BitBtn_fZoomOut = nullptr;
    TBitBtn* BitBtn_YZoomIn = nullptr;
    TBitBtn* BitBtn_YZoomOut = nullptr;
    TVrSpinner* VrSpinner_f = nullptr;
    TVrSpinner* VrSpinner_Y = nullptr;
    // Index = Y zoom mode 0 to 3.
    std::array<TSpeedButton*, 4> YZoomButtons{};
    TLabel* Label_YHeader = nullptr;
    TPanel* Panel_PhaseSplitter = nullptr;
    TLabel* Label_TimeAxis = nullptr;

    // 0 each curve maximised, 1 common zero and scale, 2 stacked maximised,
    // 3 stacked with a common scale.
    int YZoomMode = 0;
    // 1 curves at the rotation frequency, 0 at the order's own frequency.
    int FAxisTransformation = 1;
    // Channel whose phase axis got the last right-button press; -1 none.
    int PhaseAxisPressed = -1;

    // Construction: the four channels bound to their series, axes and
    // controls; then charts, display page and defaults of a new window.
    void CreateChannels();
    void InitLayout();
    void BuildDisplayControls();
    void BindChartHandlers();
    void InitCharts();
    void InitDefaults();
    // The page buttons of the frequency zoom follow the chart's buttons.
    void FollowFreqZoomButtons();
    // Mode 0 to 3 chosen by its button, applied to the larger side.
    void SelectYZoomMode(int mode);
    // The frequency axis moved by one step of its arrows up (1) or down (-1);
    // and what follows every change of that axis.
    void MoveFreqAxis(int direction);
    void AfterFreqAxisMove();
    // Channel 1's amplitude section starts in the upper half of the plot
    // (the amplitude side takes at least half of it).
    bool AmpSideIsLarger() const;

    // Layout and drawing.
    void ArrangeCharts();
    void ArrangeChartMargins();
    void ApplySpeedRange();
    void UpdatePixelStep();
    void RedrawCurves();
    void ScaleTimeAxis();
    void ApplyYZoomMode(bool phaseAxes, int mode);
    void UpdatePhaseSizeEnabled();
    // The start button and channels in the running or stopped look.
    void ShowRunning();
    void ShowStopped();
    void ShowRunState();

    // Frequency-axis range for data from dataLo to dataHi (Hz; dataHi < 0:
    // no data) within the speed range, at least one resolution step per
    // 100 pixels of a plot plotWidth wide; in Hz.
    static void AutoScaleSpeedRange(double dataLo, double dataHi, double minHz, double maxHz,
                                    double resolution, int plotWidth, double& lo, double& hi);
    // Visible time span (s) for a history from first to last (s).
    static void TimeAxisSpan(bool hasHistory, double first, double last, double& t0, double& t1);
    // Percent of the plot height the phase sections take for an entry of
    // the phase-size box.
    static double PhaseSplitPercent(int item);

    // Axis controls.
    void Button_Scale_fClick(TObject* Sender);
    void VrBButton_fZoomInClick(TObject* Sender);
    void VrBButton_fZoomOutClick(TObject* Sender);
    void VrSpinner_fDownClick(TObject* Sender);
    void VrSpinner_fUpClick(TObject* Sender);
    void ComboBox_fDiffChange(TObject* Sender);
    void ComboBox_YDiffChange(TObject* Sender);
    void ChartTool_Arrows_fClick(TAxisArrowTool* Sender, bool AtStart);
    void CheckBox_fGridFineClick(TObject* Sender);
    void CheckBox_YGridFineClick(TObject* Sender);
    void CheckBox_fLockAutoscaleClick(TObject* Sender);
    void CheckBox_YLockAutoscaleClick(TObject* Sender);
    void SpeedButton_fOriginalClick(TObject* Sender);
    void SpeedButton_fSpeedClick(TObject* Sender);
    void ComboBox_PhaseSizeChange(TObject* Sender);
    void BitBtn_YZoomInClick(TObject* Sender);
    void BitBtn_YZoomOutClick(TObject* Sender);
    void VrSpinner_YDownClick(TObject* Sender);
    void VrSpinner_YUpClick(TObject* Sender);
    void BitBtn_ZoomMaxClick(TObject* Sender);
    void BitBtn_ZoomOneScaleClick(TObject* Sender);
    void BitBtn_SplitZoomMaxClick(TObject* Sender);
    void BitBtn_SplitZoomOneScaleClick(TObject* Sender);
    void ComboBox_DeltaFMinChange(TObject* Sender);
    void CheckBox_ShowRevClick(TObject* Sender);
    void CheckBox_TimeChartClick(TObject* Sender);

    // Chart events.
    void Chart1Scroll(TObject* Sender);
    void Chart1Zoom(TObject* Sender);
    void Chart1DblClick(TObject* Sender);
    void Chart1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Chart1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Chart1Resize(TObject* Sender);
    void Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax, bool& AllowScroll);
    void Chart_TimeScroll(TObject* Sender);
    void Chart_TimeZoom(TObject* Sender);
    void Chart_TimeDblClick(TObject* Sender);
    void Chart1CustomAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& Z,
                                   UnicodeString& Text, bool& DrawLabel);
    void Chart1CustomAxesPhaseDrawLabel(TChartAxis* Sender, int& X, int& Y, int& Z,
                                        UnicodeString& Text, bool& DrawLabel);
    void SeriesBeforeDrawValues(TObject* Sender);
    void SeriesAfterDrawValues(TObject* Sender);
    void Panel_ChartsResize(TObject* Sender);
    // ---- end (X) ----

    // ---- run-up modes, frequency ramp, cursors (Y) ----
    // Run page: the unit box and the ramp suggestion, built by InitRunUp.
    TComboBox* ComboBox_fUnit = nullptr;
    TPageControl* PageControl_Run = nullptr;
    TTabSheet* TabSheet_Advice = nullptr;
    TLabel* Label_RampValues = nullptr;
    TLabel* Label_RampDurationValue = nullptr;
    TLabel* Label_RampAvgSlow = nullptr;
    TLabel* Label_RampAvgFast = nullptr;
    // Cursor page, built by InitCursors.
    TGroupBox* GroupBox_Cursor1 = nullptr;
    TGroupBox* GroupBox_Cursor2 = nullptr;
    TGroupBox* GroupBox_CursorDiff = nullptr;
    TCheckBox* CheckBox_Cursor1_Active = nullptr;
    TCheckBox* CheckBox_Cursor2_Active = nullptr;
    TCheckBox* CheckBox_ShowCursorTab = nullptr;
    TLabel* Label_f1 = nullptr;
    TLabel* Label_f2 = nullptr;
    TLabel* Label_fDiff = nullptr;
    TLabel* Label_CursorT_1 = nullptr;
    TLabel* Label_CursorT_2 = nullptr;
    TVrSpinner* VrSpinner_Cursor1 = nullptr;
    TVrSpinner* VrSpinner_Cursor2 = nullptr;

    // The controls of one cursor; cursor 1 at index 0 (tag 0), cursor 2 at 1.
    struct CursorControlsT {
        TCursorTool* ChartCursor = nullptr;
        TCursorTool* TimeCursor = nullptr;
        TVrSpinner* Spinner = nullptr;
        TLabel* SpeedLabel = nullptr;
        TLabel* TimeLabel = nullptr;
        TCheckBox* ActiveBox = nullptr;
        TGroupBox* GroupBox = nullptr;
        // Pixel column on the frequency axis, kept across an axis change.
        int PixelPosition = 0;
        bool Active = false;
    };
    std::array<CursorControlsT, 2> Cursors{};
    bool CursorDiffShown = false;
    // The settings phase found by the last axis change, restored after it.
    bool ApplyingBeforeAxisChange = false;
    // Last suggested ramp (Hz/s).
    double RampRate = 0.0;
    // Decimals of the current speed in the status bars.
    int SpeedDecimals = 1;

    // Bin widths (Hz) by item of the resolution box.
    static constexpr int ResolutionCount = 9;
    static constexpr double SpeedResolutions[ResolutionCount] = {0.05, 0.1, 0.2, 0.5, 1.0,
                                                                 2.0,  5.0, 10.0, 20.0};
    // The table value of an item; the default 0.2 Hz for any other item.
    static double ResolutionOf(int item);
    static int SpeedDecimalsFor(int unitIndex, double resolution);
    // The duration text "m:ss" of a ramp of `seconds`.
    static UnicodeString RampDurationText(double seconds);
    // Shortest general form; fixed with `decimals` when longer than 8.
    static UnicodeString RampNumberText(double value, int decimals);
    // Measuring time (fraction of a day) of the last point of a speed-over-
    // time series not above `speed`; 0 when there is none.
    static double TimeAtSpeed(const TChartSeries* series, double speed);

    // Construction: unit controls, resolution and method lists, ramp page.
    void InitRunUp();
    void InitUnits();
    void FillModeList();
    void FillResolutionList();
    // SpeedDecimals by the unit and SpeedResolution.
    void UpdateSpeedDecimals();
    void UpdateRampSuggestion();
    void ComboBox_fUnitChange(TObject* Sender);

    // The two cursor records (teal, fuchsia), inactive; the navigator's
    // change callbacks.
    void InitCursors();
    void UpdateCursorTexts();
    void BeforeFreqAxisChange();
    void AfterFreqAxisChange();
    void CheckBox_Cursor_ActiveClick(TObject* Sender);
    void ChartTool_CursorChange(TCursorTool* Sender, int x, int y, double XValue, double YValue,
                                TChartSeries* Series, int ValueIndex);
    void VrSpinner_CursorDownClick(TObject* Sender);
    void VrSpinner_CursorUpClick(TObject* Sender);
    void GroupBox_CursorClick(TObject* Sender);
    // Both tools of cursor k (0 or 1) at x (shown unit).
    void MoveCursor(int k, double x);
    // ---- end (Y) ----
};
