// The band analyzer window: octave, third-octave or sixth-octave band
// spectra of up to four channels as bar charts over a logarithmic frequency
// axis, checked against user or predefined limit curves, in a free mode,
// three vibration-criterion modes and an acoustic mode.
//
// One window class, instrument type 456. The running flag is the base's
// `SwitchedOn`, the type number its `TypeNumber`. Everything runs on the
// main thread.
//
// Some operations are known under a second name in other places; that name
// is noted as "alias" beside the declaration. Blocks marked with a comment
// line belong to one area each; add declarations only inside your own block.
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
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class ConfigIOT;
class FennicBandChannelT;
class OutputGenericT;
class TFrame_CursorFyxB;
class TFrame_ExportFyxB;
class TFrame_SignalsFyxB;
class VAZEndpoint;
class VAZInput;

// Text domain of the band analyzer.
inline constexpr const char* BandDomain = "AnalyzerBand";

namespace fennicband {
// The translation of a German source text of the band analyzer.
inline UnicodeString T(const char* text) {
    return dgettext(BandDomain, text);
}
} // namespace fennicband

inline constexpr int FennicBandType = 456;
inline constexpr int FennicBandMajorVersion = 1;
inline constexpr int FennicBandMinorVersion = 9;

// Operating modes (`Mode`).
enum FennicBandModeT { ModeFree = 0, ModeISO = 1, ModeVC = 2, ModeNano = 3, ModeAcoustic = 4 };
inline constexpr int FennicBandModeCount = 5;

// One chart cursor (or the difference of the two) and the band it stands on.
struct CursorDataT {
    // None in the difference record.
    TCursorTool* Tool = nullptr;
    // The cursor frame and its "CheckBox_Active"; null until the cursor
    // frames exist, every use checks them.
    TFrame_CursorFyxB* Frame = nullptr;
    TCheckBox* Active = nullptr;
    // Set to 100 when the cursors are prepared; read by nothing here.
    int Tag = 0;
    UnicodeString ExactText;
    UnicodeString NominalText;
    // Exact mid frequency of the band, Hz.
    double Frequency = 0.0;
    int BandIndex = 0;
};

class TForm_FennicBand : public TForm_VAZInstrument {
public:
    explicit TForm_FennicBand(TComponent* AOwner);
    ~TForm_FennicBand() override;

    UnicodeString ClassName() const override { return "TForm_FennicBand"; }

    // ---- controls (children of the form; the form frees them) ----
    // chart area
    TPanel* Panel_ChartExt = nullptr;
    TChart* Chart1 = nullptr;
    // Custom axes "Ch0" to "Ch3", one per channel.
    std::array<TChartAxis*, 4> ChannelAxes{};
    // Per channel (index 0 to 3), named with the suffix "_1" to "_4".
    std::array<VrBButton*, 4> VrBButton_YZoomIn{};
    std::array<VrBButton*, 4> VrBButton_YZoomOut{};
    std::array<TAxisArrowTool*, 4> ChartTool_YArrows{};
    std::array<TStatusBar*, 4> StatusBars{};
    VrBButton* VrBButton_fZoomIn = nullptr;
    VrBButton* VrBButton_fZoomOut = nullptr;
    TTimerPanel* TimerPanel = nullptr;
    TAxisArrowTool* ChartTool_Arrows_f = nullptr;
    TCursorTool* ChartTool_Cursor1 = nullptr;
    TCursorTool* ChartTool_Cursor2 = nullptr;
    TDragPointTool* ChartTool_DragPoint = nullptr;
    TPanel* Panel_Channels = nullptr;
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
    TTabSheet* TabSheet_Mode = nullptr;
    TTabSheet* TabSheet_Signal = nullptr;
    TTabSheet* TabSheet_Display = nullptr;
    TTabSheet* TabSheet_Peak = nullptr;
    TTabSheet* TabSheet_Limits = nullptr;
    TTabSheet* TabSheet_Cursor = nullptr;
    TTabSheet* TabSheet_DataTransfer = nullptr;
    TTabSheet* TabSheet_Report = nullptr;
    TTabSheet* TabSheet_Output = nullptr;
    // brand row
    TPanel* Panel_Copyright = nullptr;
    TShape* Shape_CopyrightLine = nullptr;
    TImage* Image_Company = nullptr;
    TVrWebLabel* VrWebLabel1 = nullptr;
    TLabel* Label_Copyright = nullptr;
    // mode page
    TImageComboBox* cxComboBox_Mode = nullptr;
    TLabel* Label_Mode = nullptr;
    TImageList* ImageList_Modes = nullptr;
    // signal page: the signal pages of every channel (made by the window,
    // the class lives beside the signal frames)
    TFrame_SignalsFyxB* Frame_Signals = nullptr;
    // display page, Y axes
    TGroupBox* GroupBox_YAxes = nullptr;
    TCheckBox* CheckBox_YGridFine = nullptr;
    TCheckBox* CheckBox_YLockAutoscale = nullptr;
    TCheckBox* CheckBox_yLogAxis = nullptr;
    TSpeedButton* SpeedButton_SplitZoomMax = nullptr;
    TSpeedButton* SpeedButton_SplitZoomOneScale = nullptr;
    TBitBtn* BitBtn_YZoomIn = nullptr;
    TBitBtn* BitBtn_YZoomOut = nullptr;
    TVrSpinner* VrSpinner_Y = nullptr;
    // display page, frequency axis
    TGroupBox* GroupBox_fAxis = nullptr;
    TComboBoxWithIndex* ComboBox_BW = nullptr;
    TCheckBox* CheckBox_fGridDecadic = nullptr;
    TCheckBox* CheckBox_fLockAutoscale = nullptr;
    TComboBox* ComboBox_fDiff = nullptr;
    TSpeedButton* SpeedButton_fScale = nullptr;
    TVrSpinner* VrSpinner_f = nullptr;
    TBitBtn* BitBtn_fZoomIn = nullptr;
    TBitBtn* BitBtn_fZoomOut = nullptr;
    // band list page
    TPageControl* PageControl_Peak = nullptr;
    TTabSheet* TabSheet_Bands = nullptr;
    TTabSheet* TabSheet_PeakSettings = nullptr;
    TTabSheet* TabSheet_PeakList = nullptr;
    TPxDataGrid* PxDataGrid_AllBands = nullptr;
    TBitBtn* BitBtn_CopyAllBands = nullptr;
    TPxDataGrid* PxDataGrid_PeakList = nullptr;
    TBitBtn* BitBtn_CopyPeaks = nullptr;
    TCheckBox* CheckBox_PeakFinderOn = nullptr;
    TPanel* Panel_PeakSettings = nullptr;
    TCheckBox* CheckBox_DrawPeakIndex = nullptr;
    TCheckBox* CheckBox_DrawPeak_fnom = nullptr;
    TCheckBox* CheckBox_DrawPeak_f = nullptr;
    TCheckBox* CheckBox_DrawPeak_Amplitude = nullptr;
    TTrackBar* TrackBar_Valley = nullptr;
    TTrackBar* TrackBar_SeaLevel = nullptr;
    // limit page: one page per channel, tabs on the left
    TPageControl* PageControl_Limits = nullptr;
    std::array<TTabSheet*, 4> TabSheet_Limit{};
    // cursor page; the cursor frames come with the cursor code and stay
    // null until then
    TFrame_CursorFyxB* Frame_Cursor1 = nullptr;
    TFrame_CursorFyxB* Frame_Cursor2 = nullptr;
    TFrame_CursorFyxB* Frame_CursorDiff = nullptr;
    TCheckBox* CheckBox_ShowCursorTab = nullptr;
    // report page
    TReportTree* ReportTree1 = nullptr;
    TLabel* Label_Printer = nullptr;
    TButton* Button_PrinterSettings = nullptr;
    TComboBox* ComboBox_Reports = nullptr;
    TButton* Button_Print = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
    // reporter page
    TTreeView* TreeView_Outputs = nullptr;
    TImageList* ImageList_Outputs = nullptr;
    TPopupMenu* PopupMenu_Tree = nullptr;
    TMenuItem* MenuItem_Use = nullptr;
    TMenuItem* MenuItem_Release = nullptr;
    TMenuItem* MenuItem_Props = nullptr;
    // ---- end controls ----

    // ---- window data ----
    // The four channels; all exist from construction to destruction.
    std::array<std::unique_ptr<FennicBandChannelT>, 4> Channels;
    int NumChannels = 0;
    // Bottom axis of Chart1 (logarithmic).
    TChartAxis* FrequencyAxis = nullptr;
    int Mode = ModeVC;
    std::array<UnicodeString, FennicBandModeCount> ModeTexts;
    // Per mode: which bands exist, and what the frequency axis shows; Hz,
    // [mode][0] lower and [mode][1] upper end.
    std::array<std::array<double, 2>, FennicBandModeCount> BandRange{};
    std::array<std::array<double, 2>, FennicBandModeCount> ViewRange{};
    bool ModeChanging = false;
    // The band set (index i is the same band in every list); BandEdges has
    // one entry more than there are bands.
    std::vector<double> MidFrequencies;
    std::vector<double> BandEdges;
    std::vector<double> NominalFrequencies;
    std::vector<int> BandNumbers;
    // Order of the band filters of the band set. Not the base's
    // `TForm_VAZInstrument::FilterOrder` (command 104), which this window
    // ignores.
    int FilterOrder = 0;
    bool PeakFinderOn = false;
    double ValleyLevel = 55.0;
    double SeaLevel = 20.0;
    // Move steps of the frequency arrows in percent, by item of ComboBox_fDiff.
    std::array<double, 4> MoveSteps{10.0, 20.0, 50.0, 100.0};
    // Buttons of the Y zoom modes, by YZoomMode (entries 0 and 1 stay empty).
    std::array<TSpeedButton*, 4> ZoomButtons{};
    int YZoomMode = 2;
    // Channel 1's input at settings kind 0.
    double InputSampleRate = 0.0;
    double InputLowPass = 0.0;
    double InputHighPass = 0.0;
    // Cursor 1, cursor 2, difference.
    std::array<CursorDataT, 3> Cursors{};
    // Set while the cursors' settings are read (alias: the restoring flag).
    bool ApplyingCursorSettings = false;
    // Set while stored settings are read: the channels' strips are arranged
    // once at the end, not by every handler on the way (each arrangement
    // lays the chart out anew, and only the last one stays).
    bool DeferStripArrangement = false;
    // Owned by the form as a component.
    TFrame_ExportFyxB* ExportFrame = nullptr;
    // The process's printer; null without any printer.
    TPrinter* Printer = nullptr;
    std::array<UnicodeString, 32> ReportLabels;
    std::vector<int> GraphicVariables;
    // The reporters shown in TreeView_Outputs and those in use, with their
    // nodes. The base keeps its own lists of the same names
    // (`TForm_VAZInstrument::AvailableOutputs`: all reporters of the
    // manager; `TForm_VAZInstrument::UsedOutputs`: those in use).
    std::list<OutputInfo> AvailableOutputs;
    std::list<OutputInfo> UsedOutputs;
    TTreeNode* AvailableRoot = nullptr;
    TTreeNode* UsedRoot = nullptr;
    TTreeView* CurrentTree = nullptr;
    bool ClickOutside = false;
    // The limit state was sent to the used reporters since the last start
    // or change of reporters (alias: the reporters are informed).
    bool OutputStateSent = false;
    int DisplayCycleCounter = 0;
    // Right end in pixels of the last drawn frequency-axis label.
    int LastLabelRight = 0;
    // Frequency axis: rule, navigator and the range it scales to; the
    // rules of the linear and logarithmic Y axes the channels share.
    std::unique_ptr<AxisConstraintsT> FrequencyAxisConstraints;
    std::unique_ptr<AxisDataRangeT> FrequencyDataRange;
    std::unique_ptr<AxisNavigatorT> FrequencyNavigator;
    std::unique_ptr<AxisConstraintsT> LinearYConstraints;
    std::unique_ptr<AxisConstraintsT> LogYConstraints;
    // Axis remembered by Chart1AllowScroll for Chart1Scroll.
    TChartAxis* ScrollAxis = nullptr;
    // Positions of the track bars last handled.
    int LastValleyPosition = -1;
    int LastSeaLevelPosition = -1;

    // Channel 0 to 3; null for any other index (or before it exists).
    FennicBandChannelT* GetChannel(int index) const;
    bool IsRunning() const { return SwitchedOn; }
    // Seconds of settling left (the countdown of TimerPanel).
    double RemainingSettlingTime() const;

    // Settling time (s) after a start: (1 / lowest band edge) · filter order
    // · max(active − base measurand index + 1, 1), + 2 s in mode 4; 0
    // without bands.
    static double SettlingTime(double lowestEdge, int filterOrder, int activeMeasurand,
                               int baseMeasurand, int mode);

    // Base interface overridden by the window itself.
    void Localize() override;
    void SetSettingsReadOnly(bool readOnly) override;
    int SetFilterOrder(std::uint8_t order) override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    int SetOutputList(const std::vector<OutputGenericT*>& outputs) override;
    void RefreshBearingDB() override {}
    void NotifyFrequencyRange() override {}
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
    // Command 102 (alias ActivateInputs): only the type number 456.
    int ApplyTypeNumber(unsigned typeNumber) override;
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    int ApplyCompany(int brand) override;

    // Construction: the controls as the form stores them, their handlers.
    void CreateControls();
    void BindHandlers();

    // ---- window controls ----
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void cxComboBox_ModeEnter(TObject* Sender);
    void ComboBox_ModeChange(TObject* Sender);
    void ComboBox_BWChange(TObject* Sender);
    // Sender null: called by the stored settings (no copy of settings, no
    // restart of its own).
    void Button_AddChannelClick(TObject* Sender);
    void Button_RemoveChannelClick(TObject* Sender);
    void VrPowerButton1Click(TObject* Sender);
    void Button_SettingsClick(TObject* Sender);
    void Button_CloneClick(TObject* Sender);
    void BitBtn_CopyClick(TObject* Sender);
    void CheckBox_YGridFineClick(TObject* Sender);
    void BitBtn_YZoomInClick(TObject* Sender);
    void BitBtn_YZoomOutClick(TObject* Sender);
    void VrSpinner_YDownClick(TObject* Sender);
    void VrSpinner_YUpClick(TObject* Sender);
    void SpeedButton_SplitZoomMaxClick(TObject* Sender);
    void SpeedButton_SplitZoomOneScaleClick(TObject* Sender);
    void CheckBox_YLockAutoscaleClick(TObject* Sender);
    void CheckBox_yLogAxisClick(TObject* Sender);
    void VrBButton_fZoomInClick(TObject* Sender);
    void VrBButton_fZoomOutClick(TObject* Sender);
    void VrSpinner_fDownClick(TObject* Sender);
    void VrSpinner_fUpClick(TObject* Sender);
    void ComboBox_fDiffChange(TObject* Sender);
    void CheckBox_fLockAutoscaleClick(TObject* Sender);
    void SpeedButton_fScaleClick(TObject* Sender);
    void CheckBox_fGridDecadicClick(TObject* Sender);
    // Label event of the frequency axis (alias BottomAxisDrawLabel, the
    // bottom-axis label filter).
    void OnFrequencyAxisLabel(TChartAxis* Sender, int& X, int& Y, int& Z, UnicodeString& Text,
                              bool& DrawLabel);
    void Chart1Resize(TObject* Sender);
    void Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax, bool& AllowScroll);
    void Chart1Scroll(TObject* Sender);
    void Chart1Zoom(TObject* Sender);
    void Chart1Click(TObject* Sender);
    void Chart1DblClick(TObject* Sender);
    void CheckBox_PeakFinderOnClick(TObject* Sender);
    void TrackBar_ValleyChange(TObject* Sender);
    void TrackBar_SeaLevelChange(TObject* Sender);
    void PxDataGrid_PeakListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                      int X, int Y);
    // Cursor 1 or 2 snapped to a band (the tool's Tag is 0 or 1).
    void ChartTool_CursorChange(TCursorTool* Sender, int x, int y, double XValue, double YValue,
                                TChartSeries* Series, int ValueIndex);
    void StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    void TreeView_OutputsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                   int Y);
    void TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void MenuItem_UseClick(TObject* Sender);
    void MenuItem_ReleaseClick(TObject* Sender);
    // Y axis of one channel to its two bar series, margin on the upper side.
    void ScaleChannelToBars(FennicBandChannelT* channel);
    // Y axes of the channels in use to one range over all their bars.
    void ScaleToCommonRange();
    // Cursor 0 or 1 is switched on (its frame's box, else its tool).
    bool CursorSwitchedOn(int k) const;
    // Factor by which the frequency arrows move a view from a to b by
    // `percent` of it (on the logarithmic axis).
    static double FrequencyStepFactor(double a, double b, double percent);
    // ValleyLevel for a position of TrackBar_Valley.
    static int ValleyLevelOf(int position);
    // ---- end window controls ----

    // Window assembly, run state and limit reporting
    // Construction steps, called once by the constructor in this order:
    // InitBandRanges, CreateChannels, InitOutputTree, InitCursors,
    // InitFrequencyAxis, InitReport, CreateExportFrame, InitDefaults.
    void CreateChannels();
    // Alias InitOutputsTree.
    void InitOutputTree();
    void InitReport();
    void CreateExportFrame();
    void InitDefaults();
    // Whether a start is possible; enables the power button (alias CanStart).
    bool UpdateStartButton();
    // Aliases ShowRunning / ShowStopped.
    void ShowSwitchedOn();
    void ShowSwitchedOff();
    // Limit evaluation after each result (alias EvaluateLimits).
    void CheckLimits();
    void ResetOutputStates();
    void SendOutputStates();
    void StoreForEmail();
    // Alias HandOverStoredFile.
    void SendFileToMailOutputs(const UnicodeString& fileName);
    // Report variables offered for the channels in use.
    void UpdateReportVariables();
    // Each colour component goes halfway to 255 twice (alias TintColour).
    static TColor LightenColor(TColor colour);
    // The report tree's example report of a new window.
    void AddSampleReport();
    // Report variables currently offered (handed to the report tree).
    std::vector<int> OfferedReportVariables;
    // Result writers of the export frame; destination 1 clipboard, 2 file
    // named by the user, 3 file for the e-mail reporters.
    void ExportBitmap(int destination, bool png);
    void ExportMetafile(int destination);
    void ExportText(int destination);
    // The band table of ExportText (header and rows), without the byte
    // order mark.
    std::string BandTableText();
    // end Window assembly, run state and limit reporting

    // Band export writers
    // A cursor frame's group-box caption, and its frequency text (Label_f,
    // " ", Label_fval); empty without a frame.
    UnicodeString GetCursorCaption(const TFrame_CursorFyxB* frame) const;
    UnicodeString GetCursorFrequencyText(const TFrame_CursorFyxB* frame) const;
    // The caption block under an exported chart picture, from y0 down.
    void DrawExportCaptions(TCanvas& canvas, int y0);
    // end Band export writers

    // Settings
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned kind) override;
    void ReadInputLines(ConfigIOT& config);
    void ReadStoredSettings(ConfigIOT& config);
    void ReadStoredOutputs(ConfigIOT& config);
    // end Settings

    // Band set-up and band display
    // Alias GetBandRangeLow / GetBandRangeHigh.
    double GetLowerFrequency() const;
    double GetUpperFrequency() const;
    // Aliases GetExactMidFrequencies / GetNominalMidFrequencies.
    void GetMidFrequencyArray(const double*& first, unsigned& count) const;
    void GetNominalFrequencyArray(const double*& first, unsigned& count) const;
    // -1.0 out of range (aliases GetExactMidFrequency / GetNominalMidFrequency).
    double GetMidFrequency(unsigned i) const;
    double GetNominalFrequency(unsigned i) const;
    // -1000 out of range.
    int GetBandNumber(unsigned i) const;
    // Record 0 to 2; null otherwise.
    CursorDataT* GetCursorData(int i);
    void InitBandRanges();
    void InitCursors();
    // Alias InitAxes.
    void InitFrequencyAxis();
    // Alias SetUpBands.
    void SetupBands();
    // Alias RebuildBands.
    void SetupFrequencyAxis();
    // Alias UpdateBarWidths.
    void AdjustBarWidth();
    // Alias ArrangeChart.
    void ArrangeChannelAxes();
    // Panel_Channels as high as the shown status bars.
    void FitStatusBars();
    // Alias RedrawIdle.
    void RedrawAllChannels();
    // Alias DrawLimitLines.
    void RedrawLimitCurves();
    // Alias UpdateCursorFrame.
    void UpdateCursorTexts(int cursor);
    // Alias UpdateCursorReadings.
    void KeepCursorsVisible();
    // Alias GetBarMarkText.
    void BandSeriesGetMarkText(TChartSeries* Sender, int ValueIndex, UnicodeString& MarkText);
    // Fixed-point text with 3 to 0 decimals by size; ">9999999" beyond.
    static UnicodeString FormatValue(double value);
    // Puts cursor 0 or 1 on the point of its series nearest to it and makes
    // that point's index its band index (-1 without points); returns it.
    int SnapCursor(int cursor);
    // After every change of the frequency axis (the navigator's hook).
    void FrequencyAxisChanged();
    // The frequency zoom buttons of the settings page follow the chart's.
    void CopyFrequencyZoomStates();
    // end Band set-up and band display

    // Copy and report
    // Copy buttons of "Alle Bänder" and "Max. Bänder".
    void BitBtn_CopyAllBandsClick(TObject* Sender);
    void BitBtn_CopyPeaksClick(TObject* Sender);
    // The grid's text on the clipboard; the base's clipboard result (0 done).
    int CopyBandListToClipboard(TPxDataGrid* grid);
    // The report tree's print event: a new variable (the tree owns it) or null.
    void ReportTree1PrintVariable(TObject* Sender, int index, PrintableReportVariable*& variable);
    // Text of report variable 0 to 26, 30 or 31; empty for the others.
    UnicodeString ReportVariableText(int index) const;
    void Button_PrinterSettingsClick(TObject* Sender);
    void Button_PrintClick(TObject* Sender);
    // The copy buttons and the report page's handlers (called by InitReport).
    void BindReportHandlers();
    // end Copy and report
};

// Restart rule of the signal frames
// Nothing unless changed; a running window switches on again, otherwise the
// channel's data are cleared (also without a window).
void RestartOrClearChannel(TForm_FennicBand* form, FennicBandChannelT* channel, bool changed);
void ClearChannelIfStopped(TForm_FennicBand* form, FennicBandChannelT* channel);
// end Restart rule of the signal frames
