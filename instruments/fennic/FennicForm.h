// The FFT analyzer window: up to four channels whose spectra share one chart,
// the settings pages around it, and the numeric command interface the
// manager (and, for remote use, a host instrument) drives it through.
//
// One window class serves the three instrument types 401, 400 and 410; the
// type only decides the feature level (which modes and pages are offered).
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
#include "FennicChannel.h"
#include "FennicFrameExport.h"
#include "FennicHost.h"
#include "ImageComboBox.h"
#include "ImgList.h"
#include "InstrumentOutputs.h"
#include "Menus.h"
#include "PxDataGrid.h"
#include "PxPanels.h"
#include "ReportTree.h"
#include "StdCtrls.h"
#include "UnicodeString.h"
#include "VAZInstrument.h"
#include "Vr.h"
#include "VrExtra.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class ConfigIOT;
class TFrame_Bearing;
class TFrame_BearingDB;
class TFrame_ExportFyx;
class TFrame_FFT;
class TFrame_LimitFyx;
class TFrame_Markers;
class TFrame_Resampling;
class TFrame_SignalsFyx;
class TPrinter;
class VAZEndpoint;
class VAZInput;
class VAZModule;
struct PeakDataT;

// The text domain "Analyzer" and fennic::T come with FennicHost.h.

// Instrument types of the plug-in, in the order of `_GetInstrument`.
inline constexpr int FennicTypes[3] = {401, 400, 410};
inline constexpr int FennicMajorVersion = 1;
inline constexpr int FennicMinorVersion = 9;

// One measuring cursor of the chart and its controls on the cursor page.
struct CursorT {
    TCursorTool* Tool = nullptr;
    TControl* Spinner = nullptr;
    TLabel* FreqLabel = nullptr;
    TCheckBox* ActiveBox = nullptr;
    TGroupBox* GroupBox = nullptr;
    // Plot x position taken when the cursor lies outside the visible range.
    double DefaultPixel = 0.0;
    bool Active = false;
};

// Ordering predicates for the channels' peak lists; a NaN compares false.
bool PeakXLess(const PeakDataT& a, const PeakDataT& b);
bool FloatLess(float a, float b);
bool FloatLessEqual(float a, float b);
bool PeakYLess(const PeakDataT& a, const PeakDataT& b);
bool PeakYGreater(const PeakDataT& a, const PeakDataT& b);

// Saved "Mode" and "TriggerChannel" values of older settings versions
// (version as major x 100 + first minor digit) in today's numbering.
int ConvertSavedMode(int saved, int version);
int ConvertSavedTriggerChannel(int saved, int version, int build, int mode);

class TForm_Fennic : public TForm_VAZInstrument, public FennicWindowHost, public ExportHost {
public:
    explicit TForm_Fennic(TComponent* AOwner);
    ~TForm_Fennic() override;

    UnicodeString ClassName() const override { return "TForm_Fennic"; }

    // ---- controls (children of the form; the form frees them) ----
    // button row
    TPanel* Panel_Buttons = nullptr;
    TButton* Button_Settings = nullptr;
    TButton* Button_Clone = nullptr;
    TBitBtn* BitBtn_Copy = nullptr;
    TPanel* Panel_NumChannels = nullptr;
    TButton* Button_RemoveChannel = nullptr;
    TButton* Button_AddChannel = nullptr;
    TVrPowerButton* VrPowerButton1 = nullptr;
    // settings area
    TPanel* Panel_Controls = nullptr;
    TPageControl* PageControl_Settings = nullptr;
    TTabSheet* TabSheet_Mode = nullptr;
    TTabSheet* TabSheet_Signal = nullptr;
    TTabSheet* TabSheet_BearingDiagnostics = nullptr;
    TTabSheet* TabSheet_Trigger = nullptr;
    TTabSheet* TabSheet_Resampling = nullptr;
    TTabSheet* TabSheet_ExtendedFFT = nullptr;
    TTabSheet* TabSheet_Display = nullptr;
    TTabSheet* TabSheet_Peak = nullptr;
    TTabSheet* TabSheet_PeakSettings = nullptr;
    TTabSheet* TabSheet_Markers = nullptr;
    TTabSheet* TabSheet_Limits = nullptr;
    TTabSheet* TabSheet_Cursor = nullptr;
    TTabSheet* TabSheet_DataTransfer = nullptr;
    TTabSheet* TabSheet_Report = nullptr;
    TTabSheet* TabSheet_Output = nullptr;
    // brand panel
    TPanel* Panel_Copyright = nullptr;
    TShape* Shape_CopyrightLine = nullptr;
    TImage* Image_Company = nullptr;
    TVrWebLabel* VrWebLabel1 = nullptr;
    TLabel* Label_Copyright = nullptr;
    // mode page
    TImageComboBox* cxComboBox_Mode = nullptr;
    TComboBox* ComboBox_SpeedInputs = nullptr;
    TLabel* Label_Bearing = nullptr;
    // signal page (the frame is created with the window)
    TFrame_SignalsFyx* Frame_Signals = nullptr;
    // trigger page
    TCheckBox* CheckBox_TriggerOn = nullptr;
    TRadioButton* RadioButton_TriggerRepeat = nullptr;
    TRadioButton* RadioButton_TriggerSingle = nullptr;
    TRadioButton* RadioButton_analog = nullptr;
    TRadioButton* RadioButton_digital = nullptr;
    TComboBoxWithIndex* ComboBoxWithIndex_Trigger = nullptr;
    VrNumEdit* VrNumEdit_Pretrigger = nullptr;
    VrNumEdit* VrNumEdit_Posttrigger = nullptr;
    VrNumEdit* VrNumEdit_TriggerLevel = nullptr;
    TGroupBox* GroupBox_TriggerLevel = nullptr;
    TLabel* Label_CurrentLevel = nullptr;
    TVrPowerMeter* VrPowerMeter_TriggerLevel = nullptr;
    // display page
    TComboBoxWithIndex* ComboBox_fUnit = nullptr;
    TCheckBox* CheckBox_fGridFine = nullptr;
    TComboBox* ComboBox_fDiff = nullptr;
    TCheckBox* CheckBox_fLockAutoscale = nullptr;
    TSpeedButton* SpeedButton_fScale = nullptr;
    TBitBtn* BitBtn_fZoomIn = nullptr;
    TBitBtn* BitBtn_fZoomOut = nullptr;
    TCheckBox* CheckBox_YGridFine = nullptr;
    TComboBox* ComboBox_YDiff = nullptr;
    TCheckBox* CheckBox_YLockAutoscale = nullptr;
    TCheckBox* CheckBox_yLogAxis = nullptr;
    TBitBtn* BitBtn_YZoomIn = nullptr;
    TBitBtn* BitBtn_YZoomOut = nullptr;
    TSpeedButton* SpeedButton_ZoomMax = nullptr;
    TSpeedButton* SpeedButton_ZoomOneScale = nullptr;
    TSpeedButton* SpeedButton_SplitZoomMax = nullptr;
    TSpeedButton* SpeedButton_SplitZoomOneScale = nullptr;
    TComboBox* ComboBox_PhaseSize = nullptr;
    // peak list page
    TPageControl* PageControl_Peak = nullptr;
    TComboBox* ComboBox_PeakListMode = nullptr;
    TCheckBox* CheckBox_DrawPeak_f = nullptr;
    TCheckBox* CheckBox_DrawPeak_A = nullptr;
    TCheckBox* CheckBox_MarksOverlapAxes = nullptr;
    TCheckBox* CheckBox_HWInterpolation = nullptr;
    TTrackBar* TrackBar_Valley = nullptr;
    TTrackBar* TrackBar_SeaLevel = nullptr;
    TPxDataGrid* PxDataGrid_PeakList = nullptr;
    TPxDataGrid* PxDataGrid_HW = nullptr;
    // limits page
    TColorTabPageControl* PageControl_Limits = nullptr;
    // cursor page
    TCheckBox* CheckBox_Cursor1_Active = nullptr;
    TCheckBox* CheckBox_Cursor2_Active = nullptr;
    TGroupBox* GroupBox_Cursor1 = nullptr;
    TGroupBox* GroupBox_Cursor2 = nullptr;
    TLabel* Label_f1 = nullptr;
    TLabel* Label_f2 = nullptr;
    TGroupBox* GroupBox_CursorDiff = nullptr;
    TLabel* Label_fDiff = nullptr;
    TCheckBox* CheckBox_ShowCursorTab = nullptr;
    // report page
    TReportTree* ReportTree1 = nullptr;
    TComboBox* ComboBox_Reports = nullptr;
    TButton* Button_PrinterSettings = nullptr;
    TButton* Button_Print = nullptr;
    TLabel* Label_Printer = nullptr;
    // reporter page
    TTreeView* TreeView_Outputs = nullptr;
    // chart area
    TPanel* Panel_ChartExt = nullptr;
    TChart* Chart1 = nullptr;
    TAxisArrowTool* ChartTool_Arrows_f = nullptr;
    VrBButton* VrBButton_fZoomIn = nullptr;
    VrBButton* VrBButton_fZoomOut = nullptr;
    // The line spacing beside the frequency axis' title, where a peak is read.
    TLabel* Label_Resolution = nullptr;
    TCursorTool* ChartTool_Cursor1 = nullptr;
    TCursorTool* ChartTool_Cursor2 = nullptr;
    TTimerPanel* TimerPanel1 = nullptr;
    TPanel* Panel_Channels = nullptr;
    // per channel (index 0 to 3), named with the suffix "_1" to "_4"
    std::array<TFastLineSeries*, 4> Series{};
    std::array<TFastLineSeries*, 4> SeriesPhase{};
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
    // non-visual
    TImageList* ImageList_Outputs = nullptr;
    TImageList* ImageList_Modes = nullptr;
    TPopupMenu* PopupMenu_Tree = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;

    // ---- frames (components owned by the form) ----
    TFrame_FFT* FftFrame = nullptr;
    TFrame_Resampling* ResamplingFrame = nullptr;
    TFrame_Markers* FreqMarkersFrame = nullptr;
    TFrame_Markers* OrderMarkersFrame = nullptr;
    TFrame_Markers* MarkersFrame = nullptr; // the active one, not owned
    TFrame_Bearing* BearingFrame = nullptr;
    TFrame_BearingDB* BearingDBFrame = nullptr;
    TFrame_ExportFyx* ExportFrame = nullptr;

    // ---- main state ----
    // Owned; created with the window and freed with it, never when hidden.
    std::array<std::unique_ptr<FennicChannel>, 4> Channels;
    int NumChannels = 0;
    int AnalysisMode = 0;
    // Pixels the chart's bottom margin has grown by for the unit boxes.
    int ChartBottomExtra = 0;
    bool FittingChartBottom = false;
    int FeatureLevel = 0;
    bool OrderAxis = false;
    double InputSampleRate = 1.0;
    double InputLowPass = 40000.0;
    double InputHighPass = 0.0;
    VAZEndpoint* SpeedEndpoint = nullptr;   // owned by channel 1
    VAZEndpoint* TriggerEndpoint = nullptr; // owned by channel 1
    double Speed = 0.0;
    // The digital trigger module of the running trigger path (engine-owned).
    VAZModule* TriggerModule = nullptr;
    int TriggerMode = 0;
    int TriggerChannel = 0;
    bool TriggerArmed = false;
    double TriggerLevelValue = 0.0;
    double TriggerMeterScale = 1.0;
    double TriggerLevel = 0.0;
    double Pretrigger = 0.0;
    double EnvelopeFactor = 1.0;
    // The first complete time window has been analysed since switch-on.
    bool Settled = false;
    // The analog trigger level path is still settling (written by it).
    bool Settling = false;
    int DisplayCounter = 0;
    bool ExportRequest = false;
    bool OutputStatesSent = false;
    std::array<UnicodeString, 28> ReportVariableNames;
    std::vector<int> GraphicVariables;
    std::vector<int> OfferedReportVariables;
    // Reporters shown in the tree and those in use. These hide the base's
    // list of used reporters, which the base keeps for itself.
    std::list<OutputInfo> OutputTree;
    std::list<OutputInfo> UsedOutputs;
    TTreeNode* OutputsRoot = nullptr;
    TTreeNode* OutputsUsedRoot = nullptr;
    int HostChannelLayout = 0;
    int HostSamplesPerFrame = 0;
    TPrinter* Printer = nullptr; // not owned
    // Line spacing that mode 0 asks of the channels (written back by them).
    double RequestedLineSpacing = 0.0;

    // ---- chart and frequency axis ----
    std::unique_ptr<AxisConstraintsT> FreqConstraints;
    std::unique_ptr<AxisNavigatorT> FreqNavigator;
    std::unique_ptr<AxisConstraintsT> YLinConstraints;
    std::unique_ptr<AxisConstraintsT> YLogConstraints;
    std::unique_ptr<AxisConstraintsT> PhaseConstraints;
    std::array<double, 4> DiffPercent{10, 20, 50, 100};
    std::array<TSpeedButton*, 4> ZoomButtons{};
    int ZoomMode = 0;
    int PhaseAxisPressed = -1;
    bool QuietCursorMove = false;
    // Set while saved settings are read: the chart's resize handler runs once
    // at the end, not for every handler on the way (each lays the chart out
    // anew, and only the last one stays).
    bool DeferChartResize = false;
    bool ChartResizePending = false;
    int FreqUnit = 0;
    UnicodeString UnitText, UnitSymbol, UnitName;
    UnicodeString OrderUnitText, OrderSymbol, OrderName;
    double UnitToHz = 1.0;
    double HzToUnit = 1.0;
    int EditDecimals = 3;
    int CursorDecimals = 3;
    TChartAxis* ScrollAxis = nullptr;
    std::array<CursorT, 2> Cursors;

    // ---- peak list ----
    int PeakListMode = 0;
    bool PeakMarks = false;
    bool HWInterpolation = false;
    double ValleyTolerance = 99.0;
    double SeaLevel = 0.0;
    int ValleyPosition = 0;
    int SeaLevelPosition = 0;

    // ---- overrides of the base ----
    int VirtF(int code, void* arg) override;
    void Localize() override;
    void SetSettingsReadOnly(bool readOnly) override;
    int SetFilterOrder(std::uint8_t order) override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    int SetInputList1(const std::vector<VAZInput*>& inputs) override;
    int SetOutputList(const std::vector<OutputGenericT*>& outputs) override;
    void RefreshBearingDB() override;
    void NotifyFrequencyRange() override;
    int NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) override;
    int NotifydBChange(int kind) override;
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
    void NotifyGlobalOutputOn() override;
    int SwitchOn() override;
    int SwitchOff() override;
    // Command 102: the instrument type (ActivateInputs).
    int ApplyTypeNumber(unsigned typeNumber) override;
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    int ApplyCompany(int brand) override;
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned pass) override;
    int SetMI(TForm_VAZInstrument* main) override;
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // Feature level and pages for an instrument type; -100 for a type other
    // than 400, 401 and 410.
    int ActivateInputs(int type);
    // The cycle step with its result (Synchronize keeps the base's bool).
    int SynchronizeStep();

    // ---- the window as the shared frames see it ----
    int GetAnalysisMode() const override { return AnalysisMode; }
    int GetFeatureLevel() const override { return FeatureLevel; }
    bool IsRunning() const override { return SwitchedOn; }
    // The channel of index 0 to 3; null for any other index.
    FennicChannel* GetChannel(int index) const override;
    int GetNumChannels() const override { return NumChannels; }
    TForm* GetForm() override { return this; }

    // ---- construction steps ----
    void CreateControls();
    // Lays the chart out once so that its axes have their sizes.
    void DrawChart();
    void CreateUnitsAndFftFrame();
    void CreateChannels();
    void SetupReport();

    // ---- services for channels, signal pages and frames ----
    // (the accessors of the analysis parameters, GetChannel, the redraw,
    // speed-chain and start-button routines are in the (G) block)
    // Fixed-point text by magnitude (">9999999" from ten million on).
    UnicodeString FormatAxisValue(double x);
    // Peak search on (peak-list modes 1 and 2).
    bool PeakSearchOn() const { return PeakListMode != 0; }

    // Panel_Channels takes the height of the status bars shown (call after a
    // channel's bar was shown or hidden).
    void FitStatusBars();
    // Paints a panel of a channel's status bar (the bar's Tag is the channel).
    void StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);

    void ComboBox_SpeedInputsChange(TObject* /*Sender*/);

    // ---- display page: axes, units, zoom and cursors (W) ----
    // Controls of the display and cursor pages and of the chart made by the
    // set-up (children of the form).
    TVrSpinner* VrSpinner_f = nullptr;
    TVrSpinner* VrSpinner_Y = nullptr;
    TVrSpinner* VrSpinner_Cursor1 = nullptr;
    TVrSpinner* VrSpinner_Cursor2 = nullptr;
    TLabel* Label_YHeader = nullptr;
    TPanel* Panel_PhaseSplitter = nullptr;

    // Frequency axis.
    void ComboBox_fUnitChange(TObject* Sender);
    void CheckBox_fGridFineClick(TObject* Sender);
    void ComboBox_fDiffChange(TObject* Sender);
    void VrSpinner_fDownClick(TObject* Sender);
    void VrSpinner_fUpClick(TObject* Sender);
    void ChartTool_Arrows_fClick(TAxisArrowTool* Sender, bool AtStart);
    void VrBButton_fZoomOutClick(TObject* Sender);
    void VrBButton_fZoomInClick(TObject* Sender);
    void Button_Scale_fClick(TObject* Sender);
    void CheckBox_fLockAutoscaleClick(TObject* Sender);
    void Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax, bool& AllowScroll);
    void Chart1Scroll(TObject* Sender);
    void Chart1Zoom(TObject* Sender);

    // Value axes.
    void CheckBox_YGridFineClick(TObject* Sender);
    void CheckBox_yLogAxisClick(TObject* Sender);
    void ComboBox_YDiffChange(TObject* Sender);
    void BitBtn_YZoomInClick(TObject* Sender);
    void BitBtn_YZoomOutClick(TObject* Sender);
    void VrSpinner_YUpClick(TObject* Sender);
    void VrSpinner_YDownClick(TObject* Sender);
    void BitBtn_ZoomMaxClick(TObject* Sender);
    void BitBtn_ZoomOneScaleClick(TObject* Sender);
    void BitBtn_SplitZoomMaxClick(TObject* Sender);
    void BitBtn_SplitZoomOneScaleClick(TObject* Sender);
    void CheckBox_YLockAutoscaleClick(TObject* Sender);
    void ComboBox_PhaseSizeChange(TObject* Sender);

    // Chart mouse, size and drawing.
    void Chart1DblClick(TObject* Sender);
    // The right button's part of a press on the chart (client pixels).
    void Chart1PhaseAxisMouseDown(TMouseButton Button, int X, int Y);
    void Chart1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Chart1Resize(TObject* Sender);
    void Chart1YAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& Z, UnicodeString& Text,
                              bool& DrawLabel);
    void Chart1PhaseAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& Z,
                                  UnicodeString& Text, bool& DrawLabel);
    void SeriesBeforeDrawValues(TObject* Sender);

    // Cursors. The one-argument change takes the tool's own value (settings
    // and programmatic moves); the tool's event passes the dragged value.
    void CheckBox_Cursor_ActiveClick(TObject* Sender);
    void GroupBox_CursorClick(TObject* Sender);
    void ChartTool_CursorChange(TObject* Sender);
    void ChartTool_CursorChange(TCursorTool* Sender, int x, int y, double XValue, double YValue,
                                TChartSeries* Series, int ValueIndex);
    void VrSpinner_CursorDownClick(TObject* Sender);
    void VrSpinner_CursorUpClick(TObject* Sender);

    // Chart split: the amplitude start position of channel 1 in percent;
    // the phase side is active from 50 on.
    bool PhaseSideActive() const;
    // Restart rule tails: A after spinners, arrows and the automatic scale,
    // B after zoom buttons and the mouse.
    void FrequencyAxisChangedA();
    void FrequencyAxisChangedB();
    // Binds the handlers above to their controls and sets the chart up.
    void BindAxisHandlers();
    void BindCursorHandlers();
    // The frequency scroll just ran its tail (an arrow click then needs none).
    bool FreqScrollTailDone = false;
    // Narrows lower .. upper (Hz, in and out) to the lines of the spectrum
    // whose magnitude is above fraction times the largest one in the range.
    static void FindSignificantRange(const FFTDataT& spectrum, double fraction, double& lower,
                                     double& upper);
    // Units and limits the limit frames ask of the window.
    double GetHzToUnit() const override { return HzToUnit; }
    UnicodeString GetFrequencyUnitText() const override { return UnitText; }
    // Highest order the resampling frame allows (0 without that frame).
    double GetOrderLimitMaximum() const override;
    int GetLimitFileType() const override { return static_cast<int>(TypeNumber); }
    void ClearOutputStatesSent() override { OutputStatesSent = false; }
    // ---- end (W) ----
    // ---- end (W) ----

    // ---- peak list and trigger pages (P) ----
    // Controls of the two pages beyond those made with the window.
    TTabSheet* TabSheet_PeakList = nullptr;
    TTabSheet* TabSheet_HWList = nullptr;
    TBevel* Bevel_PeakListDiv = nullptr;
    TPanel* Panel_PeakListDrawSettings = nullptr;
    TPanel* Panel_PeakListValley = nullptr;
    TPanel* Panel_PeakListSeaLevel = nullptr;
    TCheckBox* CheckBox_DrawHW = nullptr;
    TBitBtn* BitBtn_CopyPeaks = nullptr;
    TBitBtn* BitBtn_CopyHW = nullptr;
    TGroupBox* GroupBox_TriggerMode = nullptr;
    TGroupBox* GroupBox_TriggerTiming = nullptr;

    // Valley percentage of a track bar position (99 at 0 and below).
    static double ValleyToleranceOf(int position);
    // The fixed valley percentage of peak-list mode 2: the half-value width
    // is taken at 1/sqrt(2) of the peak (-3 dB).
    static double HalfPowerValleyTolerance();

    // Places the pages' extra controls and binds the pages' handlers; once,
    // before the trigger controls are initialised.
    void ArrangePeakAndTriggerPages();

    void ComboBox_PeakListModeChange(TObject* Sender);
    void CheckBox_DrawPeakMarkClick(TObject* Sender);
    void CheckBox_DrawHWClick(TObject* Sender);
    void CheckBox_HWInterpolationClick(TObject* Sender);
    void CheckBox_MarksOverlapAxesClick(TObject* Sender);
    void TrackBar_ValleyChange(TObject* Sender);
    void TrackBar_SeaLevelChange(TObject* Sender);
    void SeriesGetMarkText(TChartSeries* Sender, int ValueIndex, UnicodeString& MarkText);
    void BitBtn_CopyPeaksClick(TObject* Sender);
    void BitBtn_CopyHWClick(TObject* Sender);
    // The table as tab-separated text on the clipboard; -103 while another
    // program holds the clipboard.
    int CopyTableToClipboard(TPxDataGrid* grid);
    void PxDataGrid_MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y);
    void CheckBox_TriggerOnClick(TObject* Sender);
    void RadioButton_TriggerRepeatClick(TObject* Sender);
    void RadioButton_TriggerSourceClick(TObject* Sender);
    void ComboBox_TriggerSourceChange(TObject* Sender);
    void VrNumEdit_PretriggerExit(TObject* Sender);
    void VrNumEdit_TriggerLevelExit(TObject* Sender);
    // ---- end (P) ----

    // ---- result exports and report (R) ----
    // Writers behind the export frame. Destination 1 is the clipboard, 2 the
    // file the frame names, 3 the fixed file for the e-mail reporters (the
    // metafile and text writers treat 3 like 2).
    void ExportChartImage(int destination, bool png) override;
    void ExportChartMetafile(int destination) override;
    void ExportSpectrumText(int destination) override;
    int ParseExportFilename(UnicodeString& name) override { return ParseFilename(name); }
    TBitBtn* GetCopyButton() override { return BitBtn_Copy; }
    // The text's UTF-8 bytes without a terminator; returns the stream.
    static std::ostream& WriteUtf8Text(std::ostream& stream, const UnicodeString& text);
    // The caption rows under a chart picture whose date line is at y0: the
    // channel lines, and the cursor columns or the characteristic lines.
    void DrawExportCaptions(TCanvas& canvas, int y0);
    // The spectrum table of the shown channels with LF line ends; false
    // (and nothing) when a shown channel has no spectrum.
    bool BuildSpectrumText(std::string& text);

    // Offered variables by the shown channels and the manager's build.
    void UpdateReportVariableList();
    void CreateExampleReport();
    // The tree's OnPrintVariable: var stays null or gets a new variable.
    void ReportTree1PrintVariable(TObject* Sender, int index, PrintableReportVariable*& var);
    // What a text variable prints; empty for none.
    UnicodeString ReportVariableText(int index);
    // ---- end (R) ----

    // ---- frequency markers (M) ----
    // Labels of the active markers frame shown (those of markers that are
    // on), or the labels of both frames hidden.
    void ShowMarkerLabels(bool show);
    // ---- end (M) ----

    // ---- bearing diagnosis page (F) ----
    TChart* GetSpectrumChart() override { return Chart1; }
    TLabel* GetBearingLabel() override { return Label_Bearing; }
    double GetMeasuredSpeed() const override { return Speed; }
    bool IsOrderAnalysis() const override { return OrderAxis; }
    // Cut-off of the first channel's current analog input.
    double GetActiveInputCutOff() override;
    bool LimitAnalysisRange(double maxHz) override;
    void NavigateFrequency(double lo, double hi) override;
    long long SendManagerRequest(unsigned code, long long arg) override;
    // ---- end (F) ----

    // ---- bearing catalogue (C) ----
    // ---- end (C) ----

    // ---- limit pages (K) ----
    // True when the current limit frame of a shown channel passes the test.
    bool AnyShownLimitFrame(bool (*test)(const TFrame_LimitFyx& frame)) const;
    // ---- end (K) ----

    // ---- modes, layout, set-up and form-level chains (G) ----
    // Analysis parameters of the active settings frame: the FFT frame, or
    // the resampling frame while the frequency axis shows orders.
    int GetNumLines() const;
    double GetAnalysisFmax() const;
    double GetAnalysisFmin() const;
    double GetResolution() const;
    // The highest frequency the channel chains must keep, in Hz.
    double GetChainFmax() const;
    double GetLineSpacing() const;
    double GetSampleRateUsed() const;
    double GetMeasuringTime() const;
    // Hz to axis units, and axis units to Hz (both 1 on the order axis).
    double GetOrderFactor() const;
    double GetFrequencyUnitFactor() const;
    UnicodeString GetAxisSymbol() const;
    UnicodeString GetAxisUnit() const;
    // Shown range in Hz, resolution, analysed range and the Hz-to-axis
    // factor (all in orders on the order axis).
    void GetFrequencyRange(double& viewLo, double& viewHi, double& resolution, double& analysedLo,
                           double& analysedHi, double& factor) const;

    // Display of all channels.
    void RedrawAllChannels() override;
    void UpdateAllLimitCurves();
    void UpdateEnvelopeFactor();

    // Frequency axis and cursors.
    void SaveCursorPixels();
    void RestoreCursorPixels();
    void UpdateCursorReadouts();
    void UpdateFrequencyAxisRange();
    void ApplyFrequencyRange();
    void ApplyFrequencyAxisRange();
    void UpdateMinimumSpan();
    void ArrangeChannelAxes();
    // Chooses the frequency axis' grid fields for the plot's width; true
    // when they changed.
    bool FitFrequencyGrid();
    // Grows the chart's bottom margin by what the unit boxes lack below.
    void FitChartBottom();

    // Chains of the window itself.
    void UpdateSpeedChain();
    void RemoveSpeedChain();
    void ConnectTriggerChain();

    // Start and stop display.
    bool UpdateStartEnabled() override;
    bool IsFreeRunning();
    void ShowRunning();
    void ShowStopped();

    // Trigger display.
    void UpdateTriggerLevelDisplay();
    void UpdateTriggerLevelCaption() override;

    // Evaluation per display refresh.
    void UpdateSettling();
    void EvaluateLimitStates();
    void SendOutputStates();
    void MailStoredResult();
    void SendFileToMailOutputs(const UnicodeString& fileName);
    // What one limit evaluation does, from the limit frames' states (any
    // shown curve on, any "Melden" box checked, violated before and after
    // the comparison), whether the reporters were told, the export frame's
    // storage method and whether an e-mail reporter is in use.
    struct LimitStateT {
        bool anyOn = false;
        bool anyReportBox = false;
        bool sent = false;
        int storageMethod = 0;
        bool mailInUse = false;
        bool before = false;
        bool after = false;
    };
    struct LimitStepT {
        bool evaluate = false; // the channels compare their spectra
        bool mail = false;     // MailStoredResult
        bool send = false;     // SendOutputStates
        bool store = false;    // the export frame stores
    };
    static LimitStepT DecideLimitStep(const LimitStateT& state);

    // Buttons, mode, channels, reporters, printing, limit pages.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void VrPowerButton1Click(TObject* Sender);
    void Button_SettingsClick(TObject* Sender);
    void Button_CloneClick(TObject* Sender);
    void BitBtn_CopyClick(TObject* Sender);
    void AlignMainInstrument();
    void ComboBox_ModeChange(TObject* Sender);
    // A sender means a user's click.
    void Button_AddChannelClick(TObject* Sender);
    void Button_RemoveChannelClick(TObject* Sender);
    void TreeView_OutputsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                   int Y);
    void TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void MenuItem_UseClick(TObject* Sender);
    void MenuItem_ReleaseClick(TObject* Sender);
    void MenuItem_PropsClick(TObject* Sender);
    // The brush colour for a node of the reporter tree.
    TColor OutputNodeColor(TTreeNode* node) const;
    void Button_PrinterSettingsClick(TObject* Sender);
    void Button_PrintClick(TObject* Sender);
    void PageControl_SettingsChanging(TObject* Sender, bool& AllowChange);
    void PageControl_LimitsChanging(TObject* Sender, bool& AllowChange);
    void PageControl_LimitsUpdateTabColor(TObject* Sender, int Index);
    void PageControl_LimitsCopySettings(TObject* Sender, int Index);
    void Chart1Click(TObject* Sender);
    // Remembers where a click on the chart began (chart pixels).
    void Chart1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // Page layout by mode, feature level and remote use.
    void HideRpmUnits();
    void ShowRpmUnits();
    void HideOrderUnits();
    void ShowOrderUnits();
    void ResetPhaseSize();
    void EnablePhaseSize();
    void UpdateFftPage();
    void UpdateTriggerPage();
    void HideTrigger();
    void ForceTrigger();
    void AllowTrigger();
    // -105 when channel 4's input cannot be activated.
    int EnterTransferMode();
    void LeaveTransferMode();
    void EnterOrderAnalysis();
    void LeaveOrderAnalysis();
    void SelectSpeedInput(TComboBox* source, bool restart);
    void ShowBearingImport();
    void HideBearingImport();
    bool IsRemote();
    void EnterRemoteMode();
    void ApplyHostFrameSize();

    // Set-up steps of the constructor, in this order.
    void InitOutputs();
    void InitCursors();
    void InitFrequencyAxis();
    void CreateSettingsFrames();
    void InitTriggerControls();
    void InitDisplayControls();

    // Analysis routines.
    void UpdateProcessData();
    void SettingsChanged();
    void UpdateDisplayResolution();
    void UpdateVisibleLines();
    // Label_Resolution: the settings page's caption and format of the line
    // spacing ("Frequenzauflösung:", Hz or mHz; on the order axis
    // "Auflösung" in orders), placed after the frequency zoom-out button.
    void ShowResolution();
    void ApplyDisplayResolution();
    void ApplyInputLowPass();
    // The channel a host instrument means by its channel index; null for
    // an index it cannot mean.
    FennicChannel* GetChannelForHostIndex(int hostIndex) const;
    void ResetLostMeasuringTime();

    // Frequency span of one plot pixel in Hz (never finer than the FFT
    // resolution outside mode 0).
    double DisplayResolution = 0.0;
    // Reporter tree: the view that last got a mouse press, and whether that
    // press missed every node's text.
    TTreeView* OutputTreeView = nullptr;
    bool ClickBesideNode = false;
    // Items of PopupMenu_Tree: "Verwenden", "Freigeben", "Eigenschaften".
    TMenuItem* MenuItem_Use = nullptr;
    TMenuItem* MenuItem_Release = nullptr;
    TMenuItem* MenuItem_Props = nullptr;
    // Where the last mouse press on the chart was, in chart pixels.
    TPoint ChartClickPoint{};
    // ---- end (G) ----

private:
    // ---- modes, layout, set-up and form-level chains (G), private ----
    void BindHandlers();
    // The common steps of entering (orders) and leaving the order axis;
    // with range the axis is fitted to lo .. hi.
    void SwitchOrderAnalysis(bool orders, bool range, double lo, double hi);
    // ---- end (G), private ----

    // The main instrument reports that it is switched on (its query 203).
    bool HostSwitchedOn();
    void ReadPass0(ConfigIOT& config);
    void ReadPass1(ConfigIOT& config);
    void ReadSavedOutputs(ConfigIOT& config);
    void StartChannels();
    void StopChannels();
    int ExportBlock();
};
