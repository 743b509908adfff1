// The analyzer window with 3D views: one channel whose spectra are kept in a
// ring (the spectrum history) and shown as the 2D spectrum of the shown entry;
// the settings pages below and the numeric command interface of the base
// window. The waterfall, cursors, markers, bearing, limit, report and export
// frames are not built yet: their pointers stay null and every call to them
// is skipped.
//
// One window class serves the instrument types 440 and 450; the type only
// decides the feature level. The running flag is the base's `SwitchedOn`,
// the type number its `TypeNumber`. Everything runs on the main thread.
#pragma once

#include "Axishelper.h"
#include "Buttons.h"
#include "Chart.h"
#include "ColorTabPageControl.h"
#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FennicHost.h"
#include "FennicLimitFile.h"
#include "FennicSettingsPieces.h"
#include "Gettext.h"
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
#include <string>
#include <vector>

class ConfigIOT;
class Fennic3DChannel;
class RangeInputT;
class TFrame_Bearing;
class TFrame_BearingDB;
class TFrame_Export;
class FennicLimitHost;
class TFrame_LimitFyx;
class TcxTreeList;
class TcxTreeListColumn;
class TFrame_Markers;
class TFrame_SignalFyx;
class TFrame_SignalsFyx3D;
class TPrinter;
class VAZEndpoint;
class VAZInput;
class VAZModule;
class WallClockT;
// C: cursor panels
class TFrame_Cursor_Fyx3D;
class TFrame_Cursor3D_Fyx3D;
// V: chart settings and view frames
class TChartSettings_Fyx3D;
class TChartView_Fyx3D;
// W: waterfall chart
class TFrame_Chart;

// Text domain of the analyzer with 3D views.
inline constexpr const char* Analyzer3DDomain = "Analyzer3D";

namespace fennic3d {
// The translation of a German source text of this window.
inline UnicodeString T(const char* text) {
    return dgettext(Analyzer3DDomain, text);
}
} // namespace fennic3d

// Instrument types of the plug-in, in the order of `_GetInstrument`.
inline constexpr int Fennic3DTypes[2] = {440, 450};
inline constexpr int Fennic3DMajorVersion = 1;
inline constexpr int Fennic3DMinorVersion = 9;

// The analysis mode a saved "Mode" stands for (version: major x 100 + the
// first minor digit): up to 1.7 the mode list had one more item in front.
int Fennic3DSavedMode(int saved, int version);

class TForm_Fennic3D : public TForm_VAZInstrument, public FennicWindowHost {
public:
    explicit TForm_Fennic3D(TComponent* AOwner);
    ~TForm_Fennic3D() override;

    UnicodeString ClassName() const override { return "TForm_Fennic3D"; }

    // ---- controls (children of the form; the form frees them) ----
    // button row
    TPanel* Panel_Buttons = nullptr;
    TButton* Button_Settings = nullptr;
    TButton* Button_Clone = nullptr;
    TBitBtn* BitBtn_Copy = nullptr;
    TButton* Button_3D = nullptr;
    TVrPowerButton* VrPowerButton1 = nullptr;
    // settings area
    TPanel* Panel_Controls = nullptr;
    TPageControl* PageControl_Settings = nullptr;
    TTabSheet* TabSheet_Mode = nullptr;
    TTabSheet* TabSheet_Signal = nullptr;
    TTabSheet* TabSheet_BearingDiagnostics = nullptr;
    TTabSheet* TabSheet_Trigger = nullptr;
    TTabSheet* TabSheet_ExtendedFFT = nullptr;
    TTabSheet* TabSheet_Display = nullptr;
    TTabSheet* TabSheet_View3D = nullptr;
    TTabSheet* TabSheet_Peak = nullptr;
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
    TImageList* ImageList_Modes = nullptr;
    TComboBox* ComboBox_SpeedInputs = nullptr;
    TLabel* Label_Bearing = nullptr;
    // signal page (the frame is made by the signal pages' set-up)
    TFrame_SignalsFyx3D* Frame_Signals = nullptr;
    // trigger page
    TCheckBox* CheckBox_TriggerOn = nullptr;
    // " Triggerquelle " (the source) and " Triggermodus " (repetition and times)
    TGroupBox* GroupBox_TriggerMode = nullptr;
    TGroupBox* GroupBox_TriggerTiming = nullptr;
    TRadioButton* RadioButton_TriggerRepeat = nullptr;
    TRadioButton* RadioButton_TriggerSingle = nullptr;
    TRadioButton* RadioButton_analog = nullptr;
    TRadioButton* RadioButton_digital = nullptr;
    TComboBoxWithIndex* ComboBoxWithIndex_Trigger = nullptr;
    VrNumEdit* VrNumEdit_Pretrigger = nullptr;
    VrNumEdit* VrNumEdit_Posttrigger = nullptr;
    TGroupBox* GroupBox_TriggerLevel = nullptr;
    VrNumEdit* VrNumEdit_TriggerLevel = nullptr;
    TLabel* Label_CurrentLevel = nullptr;
    TVrPowerMeter* VrPowerMeter_TriggerLevel = nullptr;
    // FFT page
    TComboBox* ComboBox_Win = nullptr;
    TComboBox* ComboBox_TimeWindow = nullptr;
    VrNumEdit* VrNumEdit_NumFFTs = nullptr;
    VrNumEdit* VrNumEdit_Overlapping = nullptr;
    VrNumEdit* VrNumEdit_fAnalyzedMin = nullptr;
    VrNumEdit* VrNumEdit_fAnalyzedMax = nullptr;
    VrNumEdit* VrNumEdit_fEnvelopeMax = nullptr;
    TRadioButton* RadioButton_Rectify = nullptr;
    TLabel* Label_fmaxAnalyze = nullptr;
    TLabel* Label_fsampValue = nullptr;
    TLabel* Label_NumLines = nullptr;
    TLabel* Label_NumLinesValue = nullptr;
    TLabel* Label_NumVisibleLinesValue = nullptr;
    TLabel* Label_fresValue = nullptr;
    TLabel* Label_fresUnit = nullptr;
    TLabel* Label_fmaxFFTValue = nullptr;
    TLabel* Label_fmaxFFTViewValue = nullptr;
    TLabel* Label_FFTpsValue = nullptr;
    TLabel* Label_Overlapping = nullptr;
    TLabel* Label_OverlappingPercent = nullptr;
    TLabel* Label_OverallTimeValue = nullptr;
    TLabel* Label_OverallTimeUnit = nullptr;
    TLabel* Label_MemLoad = nullptr;
    TLabel* Label_MemLoadValue = nullptr;
    TLabel* Label_MemLoadUnit = nullptr;
    DirectionImageT* Image_fmaxDir = nullptr;
    DirectionImageT* Image_NumFFTsDir = nullptr;
    DirectionImageT* Image_TimeWindowDir = nullptr;
    TImageList* ImageList_UpDown = nullptr;
    // display page
    TComboBoxWithIndex* ComboBox_fUnit = nullptr;
    TCheckBox* CheckBox_fGridFine = nullptr;
    TComboBox* ComboBox_fDiff = nullptr;
    TCheckBox* CheckBox_fLockAutoscale = nullptr;
    TSpeedButton* SpeedButton_fScale = nullptr;
    TBitBtn* BitBtn_fZoomIn = nullptr;
    TBitBtn* BitBtn_fZoomOut = nullptr;
    TLabel* Label_YHeader = nullptr;
    TCheckBox* CheckBox_YGridFine = nullptr;
    TComboBox* ComboBox_YDiff = nullptr;
    TCheckBox* CheckBox_YLockAutoscale = nullptr;
    TCheckBox* CheckBox_yLogAxis = nullptr;
    TBitBtn* BitBtn_YZoomIn = nullptr;
    TBitBtn* BitBtn_YZoomOut = nullptr;
    TComboBox* ComboBox_PhaseSize = nullptr;
    TCheckBox* CheckBox_Sync3D = nullptr;
    // peak list page
    TPageControl* PageControl_Peak = nullptr;
    TTabSheet* TabSheet_PeakSettings = nullptr;
    TTabSheet* TabSheet_PeakList = nullptr;
    TTabSheet* TabSheet_HWList = nullptr;
    TComboBox* ComboBox_PeakListMode = nullptr;
    TCheckBox* CheckBox_DrawPeak_f = nullptr;
    TCheckBox* CheckBox_DrawPeak_A = nullptr;
    TCheckBox* CheckBox_MarksOverlapAxes = nullptr;
    TCheckBox* CheckBox_HWInterpolation = nullptr;
    TTrackBar* TrackBar_Valley = nullptr;
    TTrackBar* TrackBar_SeaLevel = nullptr;
    TPxDataGrid* PxDataGrid_PeakList = nullptr;
    TPxDataGrid* PxDataGrid_HW = nullptr;
    // limits page (its frame comes with the limit curves)
    TCheckBox* CheckBox_LimitsOn = nullptr;
    TCheckBox* CheckBox_CheckLimits = nullptr;
    // report page
    TReportTree* ReportTree1 = nullptr;
    TComboBox* ComboBox_Reports = nullptr;
    TButton* Button_PrinterSettings = nullptr;
    TLabel* Label_Printer = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
    // reporter page
    TTreeView* TreeView_Outputs = nullptr;
    TImageList* ImageList_Outputs = nullptr;
    TPopupMenu* PopupMenu_Tree = nullptr;
    // chart area
    TPanel* Panel_ChartExt = nullptr;
    TChart* Chart1 = nullptr;
    TPanel* Panel_PhaseSplitter = nullptr;
    TAxisArrowTool* ChartTool_Arrows_f = nullptr;
    VrBButton* VrBButton_fZoomIn = nullptr;
    VrBButton* VrBButton_fZoomOut = nullptr;
    TCursorTool* ChartTool_Cursor1 = nullptr;
    TCursorTool* ChartTool_Cursor2 = nullptr;
    TTimerPanel* TimerPanel1 = nullptr;
    // the channel's parts, found by the suffix "_1"
    TFastLineSeries* Series_1 = nullptr;
    TFastLineSeries* SeriesPhase_1 = nullptr;
    TStatusBar* StatusBar_1 = nullptr;
    VrBButton* VrBButton_YZoomIn_1 = nullptr;
    VrBButton* VrBButton_YZoomOut_1 = nullptr;
    VrBButton* VrBButton_PZoomIn_1 = nullptr;
    VrBButton* VrBButton_PZoomOut_1 = nullptr;
    TAxisArrowTool* ChartTool_YArrows_1 = nullptr;
    TAxisArrowTool* ChartTool_PhaseArrows_1 = nullptr;

    // ---- own fields, in the documented order ----
    // Owned; exactly one channel from construction to destruction.
    std::array<std::unique_ptr<Fennic3DChannel>, 1> channels;
    int channelCount = 0;
    TChartAxis* frequencyAxis = nullptr;
    std::unique_ptr<AxisConstraintsT> frequencyConstraints;
    std::unique_ptr<AxisNavigatorT> frequencyNavigator;
    std::unique_ptr<AxisConstraintsT> amplitudeConstraintsLin;
    std::unique_ptr<AxisConstraintsT> amplitudeConstraintsLog;
    std::array<double, 4> zoomSteps{10, 20, 50, 100};
    bool resized3D = false;
    bool resized2D = false;
    int linesInternal = 0;
    int spectraKept = 0;
    double lineSpacing = 0.0;
    double displayResolution = 0.0;
    int windowIndex = 0;
    std::vector<double> timeWindows;
    double blockTime = 0.0;
    double measuringDuration = 0.0;
    double overlap = 0.0;
    double effectiveSampleRate = 0.0;
    double spectraPerSecond = 0.0;
    double hopTime = 0.0;
    double startTime = 0.0;
    double spectrumTime = 0.0;
    WallClockT* wallClock = nullptr; // the manager's, not owned
    double inputSampleRate = 1.0;
    double frequencyLimit = 40000.0;
    double analysedMin = 10.0;
    double analysedMax = 1000.0;
    std::unique_ptr<RangeInputT> rangeInput;
    std::array<UnicodeString, 2> unitNames;
    std::array<UnicodeString, 2> unitSymbols;
    std::array<UnicodeString, 2> quantityNames;
    int unitIndex = 0;
    double unitToHz = 1.0;
    double hzToUnit = 1.0;
    int unitDecimals = 3;
    int displayCycle = 0;
    VAZEndpoint* speedEndpoint = nullptr; // owned by the channel
    double speed = 0.0;
    bool peakListActive = false;
    // Frames of the next stage (export, markers, chart settings and view,
    // bearing catalogue): not built, always null.
    TFrame_Export* exportFrame = nullptr;
    TFrame_Markers* markersFrame = nullptr;
    TChartSettings_Fyx3D* chartSettingsFrame = nullptr; // V
    TChartView_Fyx3D* chartViewFrame = nullptr; // V
    TFrame_BearingDB* bearingDBFrame = nullptr;
    bool fftSettingsValid = false;
    int mode = 0;
    int featureLevel = 0;
    double rectifierFactor = 1.0;
    bool view3D = false;
    int triggerMode = 0;
    double triggerLevel = 0.0;
    double currentLevel = 0.0;
    double pretriggerTime = 0.0;
    int triggerChannel = 0;
    VAZModule* triggerModule = nullptr;            // engine-owned
    VAZEndpoint* digitalLevelEndpoint = nullptr;   // owned by the channel
    bool settling = false;
    bool limitsOn = false;
    bool limitViolated = false;
    bool outputStateSent = false;
    TPrinter* printer = nullptr; // not owned
    std::vector<int> graphicVariables;
    std::array<UnicodeString, 13> reportVariableNames;
    TTreeNode* outputRoot = nullptr;
    std::list<OutputInfo> outputInfos;
    std::list<OutputInfo> usedOutputs;
    // Frames of the next stage (waterfall, cursors, bearing): always null.
    TFrame_Chart* chartFrame = nullptr; // W
    TFrame_Cursor3D_Fyx3D* cursor3DFrame = nullptr; // C
    TFrame_Cursor_Fyx3D* cursor2DFrame = nullptr; // C
    TFrame_Bearing* bearingFrame = nullptr;
    bool syncGuard = false;

    // Handler state.
    TChartAxis* lastScrollAxis = nullptr;
    int rightClickChannel = -1;
    bool interpolateWidth = false;
    int peakListMode = 0;
    double valleyPercent = 99.0;
    double seaLevelPercent = 0.0;
    int valleyPosition = 0;
    int seaLevelPosition = 0;
    TTreeNode* usedOutputRoot = nullptr;
    TTreeView* popupTree = nullptr;
    bool pressOutsideText = false;

    // ---- overrides of the base, in slot order ----
    void FormClose(TObject* Sender, TCloseAction& Action) override;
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
    int SwitchOn() override;
    int SwitchOff() override;
    // Command 102: calls SetInstrumentType.
    int ApplyTypeNumber(unsigned typeNumber) override;
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    int ApplyCompany(int brand) override;
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned pass) override;

    // 0, or -100 for a type other than 440 and 450 (nothing changed then).
    int SetInstrumentType(int type);

    // ---- the window as the shared frames see it ----
    int GetAnalysisMode() const override { return mode; }
    int GetFeatureLevel() const override { return featureLevel; }
    bool IsRunning() const override { return SwitchedOn; }
    // The channel for index 0; null for any other index.
    FennicChannelHost* GetChannel(int index) const override;
    int GetNumChannels() const override { return channelCount; }
    TForm* GetForm() override { return this; }
    bool UpdateStartEnabled() override;
    void RedrawAllChannels() override;
    void UpdateTriggerLevelCaption() override;
    // The one channel (null only during construction and destruction).
    Fennic3DChannel* Channel() const { return channels[0].get(); }

    // ---- construction steps, in this order ----
    void CreateControls();
    // Lays the chart out once so that its axes have their sizes.
    void DrawChart();
    void InitClock();
    void CreateChannel();
    void CreateEndpoints();
    void InitOutputs();
    void InitReport();
    void CreateFrames();
    void InitLimits();

    // The channel's signal frame; null before the signal pages exist.
    TFrame_SignalFyx* SignalFrame() const;

    // ---- handlers of the buttons and the mode list ----
    void VrPowerButton1Click(TObject* Sender);
    void Button_SettingsClick(TObject* Sender);
    void Button_CloneClick(TObject* Sender);
    void Button_3DClick(TObject* Sender);
    void ComboBox_ModeChange(TObject* Sender);
    // Steps of the mode change that belong to the channel display.
    void ClearChannelDisplay();

    // ---- Window event handlers (H) ----
    void BitBtn_CopyClick(TObject* Sender);
    // amplitude axis
    void CheckBox_YGridFineClick(TObject* Sender);
    void CheckBox_yLogAxisClick(TObject* Sender);
    void BitBtn_YZoomOutClick(TObject* Sender);
    void BitBtn_YZoomInClick(TObject* Sender);
    void VrSpinner_YDownClick(TObject* Sender);
    void VrSpinner_YUpClick(TObject* Sender);
    void VrBButton_YAutoScaleClick(TObject* Sender);
    void ComboBox_YDiffChange(TObject* Sender);
    void CheckBox_YLockAutoscaleClick(TObject* Sender);
    void ComboBox_PhaseSizeChange(TObject* Sender);
    void Chart1YAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& Z, UnicodeString& Text,
                              bool& DrawLabel);
    void Chart1PhaseAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& Z,
                                  UnicodeString& Text, bool& DrawLabel);
    // frequency axis and chart mouse
    void ComboBox_fUnitChange(TObject* Sender);
    void CheckBox_fGridFineClick(TObject* Sender);
    void Button_Scale_fClick(TObject* Sender);
    void VrSpinner_fDownClick(TObject* Sender);
    void VrSpinner_fUpClick(TObject* Sender);
    void ComboBox_fDiffChange(TObject* Sender);
    void ChartTool_Arrows_fClick(TAxisArrowTool* Sender, bool AtStart);
    void VrBButton_fZoomOutClick(TObject* Sender);
    void VrBButton_fZoomInClick(TObject* Sender);
    void Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax, bool& AllowScroll);
    void Chart1Scroll(TObject* Sender);
    void Chart1Zoom(TObject* Sender);
    void CheckBox_fLockAutoscaleClick(TObject* Sender);
    void Chart1DblClick(TObject* Sender);
    void Chart1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Chart1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Chart1Resize(TObject* Sender);
    void SeriesBeforeDrawValues(TObject* Sender);
    void ChartTool_CursorChange(TObject* Sender);
    void StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    // FFT page
    void ComboBox_WinChange(TObject* Sender);
    void ComboBox_TimeWindowChange(TObject* Sender);
    void VrNumEdit_OverlappingExit(TObject* Sender);
    void VrNumEdit_NumFFTsExit(TObject* Sender);
    void VrNumEdit_fAnalyzedMinExit(TObject* Sender);
    void VrNumEdit_fAnalyzedMaxExit(TObject* Sender);
    void VrNumEdit_fHP_EnvelopeExit(TObject* Sender);
    // peak list page
    void ComboBox_PeakListModeChange(TObject* Sender);
    void CheckBox_DrawPeakMarkClick(TObject* Sender);
    void CheckBox_DrawHWClick(TObject* Sender);
    void CheckBox_MarksOverlapAxesClick(TObject* Sender);
    void CheckBox_HWInterpolationClick(TObject* Sender);
    void TrackBar_ValleyChange(TObject* Sender);
    void TrackBar_SeaLevelChange(TObject* Sender);
    void BitBtn_CopyPeaksClick(TObject* Sender);
    void BitBtn_CopyHWClick(TObject* Sender);
    void PxDataGrid_MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y);
    // trigger page
    void CheckBox_TriggerOnClick(TObject* Sender);
    void RadioButton_TriggerRepeatClick(TObject* Sender);
    void RadioButton_TriggerSourceClick(TObject* Sender);
    void ComboBox_TriggerSourceChange(TObject* Sender);
    void VrNumEdit_TriggerLevelExit(TObject* Sender);
    void VrNumEdit_PretriggerExit(TObject* Sender);
    void ComboBox_SpeedInputsChange(TObject* Sender);
    // reporter page
    void TreeView_OutputsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                   int Y);
    void TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void MenuItem_UseClick(TObject* Sender);
    void MenuItem_ReleaseClick(TObject* Sender);
    void MenuItem_PropsClick(TObject* Sender);
    void TreeView_OutputsCustomDrawItem(TTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                        bool& DefaultDraw);
    // 3D page
    void CheckBox_Sync3DClick(TObject* Sender);
    // Binds the handlers above to their controls (construction).
    void BindHandlers();
    // Where the chart was last pressed (client coordinates).
    TPoint chartPressPoint{0, 0};
    TMenuItem* MenuItem_Use = nullptr;
    TMenuItem* MenuItem_Release = nullptr;
    TMenuItem* MenuItem_Props = nullptr;
    // ---- end Window event handlers (H) ----

    // ---- Display modes and FFT settings ----
    void UpdateFFTSettings();
    void UpdateDisplayResolution();
    void UpdateVisibleLines();
    void ApplyFrequencyRange();
    void ApplyFrequencyLimit();
    void ResetFrequencyLimit();
    void FitFrequencyAxis();
    void SetFrequencyWindow(double min, double max);
    void SetAmplitudeWindow(double min, double max);
    void AutoScaleAmplitudeAxis();
    void Show3D();
    void Show2D();
    // The display page's own controls set the 2D chart; the waterfall's
    // settings frame takes the whole page in their place in the 3D view.
    void ShowDisplayControls2D(bool show);
    void UpdatePageVisibility();
    void SyncSettingsTo3D(bool withFrequency);
    void SetSync3D(bool on);
    void SetSync2D(bool on);
    // C: cursor panels
    // The settings pages open (the view expands) on the cursor page.
    void ShowCursorPage();
    // Both cursor panels on the cursor page (the 3D one hidden).
    void CreateCursorFrames();
    // After the chart frame's set-up: both panels initialised, the 2D
    // cursors and the waterfall's lines paired, the panels linked.
    void InitCursorFrames();
    void FixFrequencyUnitToHz();
    void FixAmplitudeOnly();
    void UpdateOverlapEnabled();
    void RedrawLimitCurves();
    void InitFrequencyRange();
    void InitChart();
    void InitDefaults();
    // ---- end Display modes and FFT settings ----

    // ---- Instrument configuration ----
    // Pass 0: the input assignment of a new window.
    void ReadInputAssignment(ConfigIOT& config);
    // Pass 1: the saved settings, in the order they depend on each other.
    void ReadSettings(ConfigIOT& config);
    // ---- end Instrument configuration ----

    // ---- Speed, trigger and level chains ----
    // Trigger page defaults at construction (level 1, pretrigger 0, the
    // channel item of the trigger list, no trigger module).
    void InitTrigger();
    // At every start: with the trigger on, the analog source lets the
    // trigger channel build its level chain (settling); the digital source
    // gets a TVRDTrig under the channel's digital input, decimated first
    // when a quarter of its rate is above analysedMax, and the digital level
    // endpoint under that input.
    void BuildTriggerChain();
    // The speed chain (a VAZVector in speed mode under the digital input)
    // exists exactly while the markers or the bearing frame need the speed.
    void UpdateSpeedChain() override;
    void DetachSpeedChain();
    // A speed-input list chose an input: every speed-input list shows it,
    // the channel's digital selection changes to it and, with restart, a
    // running window starts again. Nothing without a list.
    void SelectSpeedInput(TComboBox* source, bool restart) override;
    // Meter and label of the current trigger-input level.
    void UpdateLevelDisplay();
    void EnableTriggerOption();
    // For a remote window: trigger off, page hidden.
    void SwitchTriggerOffAndHide();
    // The engine input of the channel's digital selection; null without one.
    VAZInput* DigitalInput() const;
    // ---- end Speed, trigger and level chains ----

    // ---- Bearing diagnosis (B) ----
    // The bearing frame on its page and the catalogue frame over the whole
    // window (hidden); construction step of CreateFrames.
    void CreateBearingFrames();
    // The frame's envelope band and method go to the channel's envelope
    // chain; called before the chains are built.
    void ApplyBearingBandToChannel();
    TChart* GetSpectrumChart() override;
    double GetMeasuredSpeed() const override { return speed; }
    bool LimitAnalysisRange(double maxHz) override;
    void GetFrequencyRange(double& viewLo, double& viewHi, double& resolution, double& analysedLo,
                           double& analysedHi, double& factor) const override;
    void NavigateFrequency(double lo, double hi) override;
    long long SendManagerRequest(unsigned code, long long arg) override;
    void ShowBearingImport() override;
    void HideBearingImport() override;
    // ---- end Bearing diagnosis (B) ----

    // ---- Measuring cycle ----
    // Valid FFT settings and valid signal pages; enables the power button.
    bool UpdateStartAllowed();
    // The signal pages report valid settings (true while they do not exist).
    bool SignalPagesValid() const;
    // One acquisition cycle (command 407); always 0.
    int SynchronizeCycle();
    // spectrumTime += hopTime (the channel stored a spectrum).
    void AdvanceSpectrumTime();
    void RedrawViews();
    void ResetViews();
    void ShowRunning();
    void ShowStopped();
    void InitMeasuringTime();
    void UpdateRectifierFactor();
    // After a new result: limit state to the reporters and storage.
    void CheckLimitReporting();
    // The export for the e-mail reporters (destination 3) and its file to
    // them; nothing without an export frame or when it wrote no file.
    void ExportAndMail();
    void SendFileToMailOutputs(const UnicodeString& fileName);
    void SendLimitStateToOutputs();
    // The remote-control record into the area of command 109: 0, or -105
    // without an area or when the record would not fit.
    int WriteRemoteRecord();
    // ---- end Measuring cycle ----

    // ---- Channel and spectrum history ----
    // ---- end Channel and spectrum history ----

    // ---- Channel display and display settings ----
    // The channel shows itself once it is made (construction step 6).
    void ShowChannelAfterCreation();
    // The window's limits of the channel's phase axis.
    std::unique_ptr<AxisConstraintsT> phaseConstraints;
    // "Halbwertsbreite" on the peak page: the half-value-width bands shown.
    TCheckBox* CheckBox_DrawHW = nullptr;
    // ---- end Channel display and display settings ----

    // ---- Peak search and signal frames ----
    // ---- end Peak search and signal frames ----

    // ---- Report and result export (R) ----
    // "Bericht drucken" on the report page.
    TButton* Button_Print = nullptr;
    // The order in which the report tree offers the variables.
    std::vector<int> reportVariableOrder;
    void SetUpReportVariableOrder();
    void AddExampleReport();
    // Makes "Bericht drucken", captions the printer button and binds the
    // report page's handlers (InitReport).
    void BindReportControls();
    // Text of a report variable at printing time; empty for the pictures.
    UnicodeString ReportVariableText(int index) const;
    void ReportTree1PrintVariable(TObject* Sender, int index, PrintableReportVariable*& variable);
    void Button_PrinterSettingsClick(TObject* Sender);
    void Button_PrintClick(TObject* Sender);
    // The export frame on "Datentransfer" (CreateFrames).
    void CreateExportFrame();
    // The waterfall frame's chart; null while there is none.
    TChart* WaterfallChart() const;
    // The chart the pictures show: the waterfall's in the 3D view, else Chart1.
    TChart* ExportSourceChart() const;
    // The caption block under an exported picture, date line at y0.
    void DrawExportCaptions(TCanvas& canvas, int y0);
    // kind: 1 clipboard, 2 numbered file, 3 file for the e-mail reporters.
    void ExportBitmap(int kind, bool png);
    void ExportMetafile(int kind);
    void ExportText(int kind);
    // The text table; false (text empty) unless the newest entry is filled.
    bool BuildExportText(std::string& text);
    // ---- end Report and result export (R) ----

    // ---- Limit curves and markers (L) ----
    // The limit editor on "Grenzwerte" (the analyzers' shared limit table;
    // CheckBox_LimitsOn and CheckBox_CheckLimits are its boxes). Points in Hz.
    TFrame_LimitFyx* limitTable = nullptr;
    // The window as the table sees it.
    std::shared_ptr<FennicLimitHost> limitHost;
    // Makes the limit table and the marker frame (construction step of
    // CreateFrames).
    void CreateLimitAndMarkerFrames();
    void CreateMarkersFrame();
    void CheckBox_LimitsOnClick(TObject* Sender);
    void CheckBox_CheckLimitsClick(TObject* Sender);
    void BitBtn_NewLimitClick(TObject* Sender);
    void cxTreeList_LimitsSorted(TObject* Sender);
    void cxTreeList_LimitsEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void Delete_NodeClick(TObject* Sender);
    void BitBtn_SaveLimitsClick(TObject* Sender);
    void BitBtn_OpenLimitsClick(TObject* Sender);
    // Reads the file named by the limit file name into the table; a file
    // that is no limit curve of these analyzers leaves it unchanged.
    void LoadLimitFile();
    UnicodeString GetLimitFileName() const;
    void SetLimitFileName(const UnicodeString& name);
    // The table's rows (x in Hz); empty without a table.
    std::vector<LimitRowT> LimitRows() const;
    // Keys "LimitsOn", "CheckLimits", "LimitFileName", "LimitCount" and the
    // points, and reading them back (the stored points win over the file's).
    void WriteLimitConfig(TStringList* list);
    void ReadLimitConfig(ConfigIOT& config);
    // Marker keys; reading only for kind 1.
    void WriteMarkerConfig(TStringList* list);
    void ReadMarkerConfig(ConfigIOT& config, unsigned kind);
    // The frequency markers as the mode, the page, the axis and the cycle
    // call them; nothing without the frame.
    void ShowFrequencyMarkers();
    void HideFrequencyMarkers();
    void UpdateAllMarkers(bool redraw);
    void TakeMeasuredSpeed();
    bool MarkersNeedSpeed() const;
    double GetHzToUnit() const override { return hzToUnit; }
    int GetLimitFileType() const override { return TypeNumber; }
    // ---- end Limit curves and markers (L) ----

    // ---- Platform, bench and demo ----
    // ---- end Platform, bench and demo ----
};
