// The common window of every measuring mode of the multichannel meter. The
// mode windows (whole-body, hand-arm, ship, building and wind-turbine) derive
// from it, create one channel per axis and fill in the standard-specific
// steps through the virtual operations below; the common window is never
// created on its own.
//
// The mode windows' code names some operations and fields differently:
//   there                      here
//   CreateAxisControls         InitAxes
//   UpdateIntervalDisplay      OnMeasuringCycle
//   GetCompanyLabelYear        GetCopyrightStartYear
//   StartBandTimeFiles         AfterSwitchOn
//   TransferStorageFolder      FinishMeasurement
//   RateResult                 RateTotalValue
//   ShowExtraValue             ShowTotalValue
//   GetBandPlantValue          GetBandLimitValue
//   GetPlantValue              GetLimitValue
//   ApplyModeChoice            SelectModePictures
//   ShowModeChoice             SetAxisCaptions
//   UpdateStorageGridHeader    SetStorageGridColumns
//   ShowMarkedExposureState    PrintMarkedExposure
//   ResetStorageGridHeader     ResetEvaluationState
//   the two-header-rows flag   storageSummaryRow
//   PrintSelectionReport       PrintEvaluationReport
//   KeepBandChains             AdvanceSequence
//   ReleaseBandChains          ReleaseExtraChains
//   StartDelayLeft             startDelayCountdown
//   the closing flag           Destroying (of the base)
//   the report variable names  reportValues
//   report_variable_names      reportValues
//   report_result              reportResult
//   report_eval_node           reportNode (its node)
//   report_alarm_count         reportNumbers[0]
//   report_warning_count       reportNumbers[1]
//   report_results             reportResults
//   the overview and detail picture  modePictures
//   the planned duration       remainingTime
//   the elapsed measuring time measuredTime
//   the current rating code    ratingFlags
//   the exposure time T        healthEstimateSeconds
//   storage                    measurementStorage
//   storage_second_header      storageSummaryRow
//   FillResultTable            SetStorageGridColumns
//   ResetStorageHeader         ResetEvaluationState
//   ClearEvaluationTree        RemoveFromEvaluationTree
//   history_list               historyList
//   autosave_file              currentStorageFile
//   autosave_file_settled      currentStorageFileSet
//   storage_file               storageFilePath
//   GroupBox_Memo_Storage      Panel_Memo_Storage
//   storage_folder_ready       storageHadResults
//   storage_loaded             storageLoaded
//   previous_storage_folder    previousStorageFolder
//   csv_format                 storageCsvFormat
//
// Everything runs on the window thread, driven by the manager's acquisition
// cycle and by window events; nothing here takes a lock.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "EvalNodes.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "InstrumentOutputs.h"
#include "ImgList.h"
#include "ListCtrls.h"
#include "MaskEdit.h"
#include "Menus.h"
#include "MultiResult.h"
#include "MultiText.h"
#include "PellamMultiTypes.h"
#include "StdCtrls.h"
#include "TreeList.h"
#include "VAZInstrument.h"
#include "Vr.h"
#include "VrExtra.h"

#include <cstdint>
#include <deque>
#include <istream>
#include <list>
#include <memory>
#include <vector>

class CSVFormatT;
class TransientDateTimeFormatT;
class ConfigIOT;
class PellamMultiChannel;
class TFrame_Config_Assessment;
class TFrame_Config_Instrument;
class TFrame_Config_MeasurementStorage;
class TFrame_Config_MemoChoice;
class TFrame_Config_Report;
class TFrame_Config_SiteName;
class TFrame_Config_Sensors;
class PrintableReportVariable;
class Sensor;
class TPicture;
class TPrinterSetupDialog;
class TPrinter;
class TReportTree;
struct ReportNodeInfo;

// The measurement storage holds at most this many results; at this count no
// result is transferred.
constexpr std::size_t MultiStorageCapacity = 100000;

// Sample rates of the front ends the meter accepts, in samples per second.
constexpr int MultiAcceptedSampleRates[] = {8000, 10000, 96000};

// One row of a mode window's constant mode list (the list ends at id 0):
// depth in the tree (0 the top level), catalogue id, image index and flag
// bits. Bits 0x01, 0x02, 0x04 leave the row out for the variants whose mask
// has them; 0x10 marks a twin that shares the node of the row before.
struct ModeTreeRowT {
    int depth;
    int id;
    int image;
    int flags;
};

class TForm_PellamMulti : public TForm_VAZInstrument {
public:
    // Runs first in every mode window's constructor; the mode window then
    // creates its three channels and calls InitAxes.
    TForm_PellamMulti(TComponent* AOwner, int instrumentType);
    ~TForm_PellamMulti() override;

    UnicodeString ClassName() const override { return "TForm_PellamMulti"; }

    // Binds the three channels to their axis controls; needs channels[] set.
    void InitAxes();

    // ---- instrument type tests ----
    bool IsDin4150Part2() const { return TypeNumber == 129 || TypeNumber == 130; }
    bool IsDin4150Part3() const { return TypeNumber >= 131 && TypeNumber <= 134; }
    bool IsDin4150() const { return TypeNumber >= 129 && TypeNumber <= 134; }
    bool IsVdi3834() const { return TypeNumber >= 170 && TypeNumber <= 173; }
    bool IsVdi3834Edition2015() const { return TypeNumber == 172 || TypeNumber == 173; }
    bool IsWholeBodyType() const { return TypeNumber >= 160 && TypeNumber <= 162; }
    bool IsHandArmType() const { return TypeNumber == 140 || TypeNumber == 141; }

    // ================================================================ controls
    // (children of the form; the form frees them)
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet_Choice = nullptr;
    TTabSheet* TabSheet_Measurement = nullptr;
    TTabSheet* TabSheet_Storage = nullptr;
    TTabSheet* TabSheet_Evaluation = nullptr;
    TTabSheet* TabSheet_Output = nullptr;

    // ---- measurement page: per axis X, Y, Z (index 0, 1, 2) ----
    TPanel* Panel_X = nullptr;
    TPanel* Panel_Y = nullptr;
    TPanel* Panel_Z = nullptr;
    TLabel* Label_Value_X = nullptr;
    TLabel* Label_Value_Y = nullptr;
    TLabel* Label_Value_Z = nullptr;
    TLabel* Label_Unit_X = nullptr;
    TLabel* Label_Unit_Y = nullptr;
    TLabel* Label_Unit_Z = nullptr;
    TStatusBar* StatusBar_SignalSource_X = nullptr;
    TStatusBar* StatusBar_SignalSource_Y = nullptr;
    TStatusBar* StatusBar_SignalSource_Z = nullptr;
    TStatusBar* StatusBar_Settings_X = nullptr;
    TStatusBar* StatusBar_Settings_Y = nullptr;
    TStatusBar* StatusBar_Settings_Z = nullptr;
    TStatusBar* StatusBar_ExtraValues_X = nullptr;
    TStatusBar* StatusBar_ExtraValues_Y = nullptr;
    TStatusBar* StatusBar_ExtraValues_Z = nullptr;
    TStatusBar* StatusBar_ExtraValues2_X = nullptr;
    TStatusBar* StatusBar_ExtraValues2_Y = nullptr;
    TStatusBar* StatusBar_ExtraValues2_Z = nullptr;
    TGroupBox* GroupBox_Input_X = nullptr;
    TGroupBox* GroupBox_Input_Y = nullptr;
    TGroupBox* GroupBox_Input_Z = nullptr;
    TComboBox* ComboBox_Inputs_X = nullptr;
    TComboBox* ComboBox_Inputs_Y = nullptr;
    TComboBox* ComboBox_Inputs_Z = nullptr;
    TComboBox* ComboBox_Gains_X = nullptr;
    TComboBox* ComboBox_Gains_Y = nullptr;
    TComboBox* ComboBox_Gains_Z = nullptr;
    TCheckBox* CheckBox_Active_X = nullptr;
    TCheckBox* CheckBox_Active_Y = nullptr;
    TCheckBox* CheckBox_Active_Z = nullptr;
    VrNumEdit* VrNumEdit_X = nullptr;
    VrNumEdit* VrNumEdit_Y = nullptr;
    VrNumEdit* VrNumEdit_Z = nullptr;

    // ---- measurement page: total value and run ----
    TPanel* Panel_TotalValue = nullptr;
    TLabel* Label_Value = nullptr;
    TLabel* Label_Unit = nullptr;
    TLabel* Label_Result = nullptr;
    VrPowerButton* VrPowerButton1 = nullptr;
    TPanel* Panel_TimeRemaining = nullptr;
    TPanel* Panel_TimeGone = nullptr;
    TLabel* Label_TimeRemaining = nullptr;
    TLabel* Label_TimeGone = nullptr;
    TLabel* Label_Command = nullptr;
    TLabel* Label_Measurement = nullptr;
    TButton* Button_EraseMeasurement = nullptr;
    TLabel* Label_SensorQuestion1 = nullptr;
    TLabel* Label_SensorQuestion2 = nullptr;

    // ---- mode page ----
    TTreeView* TreeView_Choice = nullptr;
    TImageList* ImageList_TreeIcon = nullptr;
    TLabel* Label_Choice = nullptr;
    TLabel* Label_ChoiceCommand = nullptr;
    TButton* Button_TreeExpand = nullptr;
    TButton* Button_TreeCollaps = nullptr;
    TButton* Button_Clone = nullptr;
    TButton* Button_kManual = nullptr;
    TLabel* Label_AveragingTime = nullptr;
    TLabel* Label1 = nullptr;
    TMaskEdit* MaskEdit_Duration = nullptr;
    TSpeedButton* SpeedButton_InfDuration = nullptr;
    TButton* Button_ISO = nullptr;
    TButton* Button_ISO2 = nullptr;
    TLabel* Label_IntegrationTimeConstant = nullptr;
    VrNumEdit* VrNumEdit_IntegrationTimeConstant = nullptr;
    TLabel* Label_Seconds = nullptr;
    TLabel* Label_HealthEstimateTime = nullptr;
    TComboBox* ComboBox_HealthEstimateTime = nullptr;
    TMaskEdit* MaskEdit_ExposureTime = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* Label_DelayStart = nullptr;
    VrNumEdit* VrNumEdit_DelayStart = nullptr;
    TLabel* Label_seconds2 = nullptr;
    TCheckBox* CheckBox_SequentialMeasurements = nullptr;
    TPanel* Panel_Pictures = nullptr;
    TImage* Image_Posture = nullptr;
    TImage* Image_Place = nullptr;
    TSpeedButton* SpeedButton_Detail = nullptr;
    TSpeedButton* SpeedButton_Total = nullptr;
    // Sensor positions on a wind turbine, shown by that window.
    TImage* Image_MainBearing1 = nullptr;
    TImage* Image_MainBearing2 = nullptr;
    TImage* Image_Base_Back1 = nullptr;
    TImage* Image_Base_Back2 = nullptr;
    TImage* Image_Tower = nullptr;
    TImage* Image_2P_RotorBearing_Front = nullptr;
    TImage* Image_2P_RotorBearing_Back = nullptr;
    TImage* Image_RotorBearing1 = nullptr;
    TImage* Image_Gearbox = nullptr;
    TImage* Image_GearboxGenerator_Front = nullptr;
    TImage* Image_GearboxGenerator_Back = nullptr;
    TImage* Image_Generator_Front = nullptr;
    TImage* Image_Generator_Back = nullptr;

    // ---- settings frames (created by the frames' code; children of the
    // mode page) ----
    TFrame_Config_MemoChoice* Frame_Config_MemoChoice = nullptr;
    TFrame_Config_Report* Frame_Config_Report = nullptr;
    TFrame_Config_Assessment* Frame_Config_Assessment = nullptr;
    TFrame_Config_SiteName* Frame_Config_SiteName = nullptr;
    TFrame_Config_Sensors* Frame_Config_Sensors = nullptr;
    TFrame_Config_Instrument* Frame_Config_Instrument = nullptr;
    TFrame_Config_MeasurementStorage* Frame_Config_MeasurementStorage = nullptr;

    // ---- storage page ----
    TStringGrid* StringGrid_Storage = nullptr;
    TPanel* Panel_Memo_Storage = nullptr;
    TStringGrid* StringGrid_Memo_Storage = nullptr;
    TStringGrid* StringGrid_Memo_Storage2 = nullptr;
    TStringGrid* StringGrid_Memo_Storage3 = nullptr;
    TLabel* Label_Comment_Storage = nullptr;
    TMemo* Memo_Comment_Storage = nullptr;
    TEdit* Edit_CurrentFile = nullptr;
    TComboBox* ComboBox_History = nullptr;
    TButton* Button_ProtocolRead = nullptr;
    TBitBtn* BitBtn_Save = nullptr;
    TButton* Button_SaveUnder = nullptr;
    TBitBtn* BitBtn_Print_Storage = nullptr;
    TComboBox* ComboBox_ReportTree1 = nullptr;
    TPopupMenu* PopupMenu_Storage = nullptr;

    // ---- evaluation page ----
    TcxTreeList* cxTreeList_Values = nullptr;
    TcxTreeList* cxTreeList_Eval = nullptr;
    TStatusBar* StatusBar_EvalTreeList = nullptr;
    TPopupMenu* PopupMenu_EvalTree = nullptr;
    TLabel* Label_UseReport = nullptr;
    TComboBox* ComboBox_ReportTree2 = nullptr;
    TBitBtn* BitBtn_Print_Evaluation = nullptr;

    // ---- outputs page ----
    TGroupBox* GroupBox_OutputTotal = nullptr;
    TLabel* Label_SendData4 = nullptr;
    TTreeView* TreeView_OutputsValue = nullptr;

    // ---- footer ----
    TPanel* Panel_Copyright = nullptr;
    TImage* Image_Brand = nullptr;
    TVrWebLabel* VrWebLabel1 = nullptr;
    TLabel* Label_Copyright = nullptr;

    // ================================================================ fields
    // (in the order of the window's description)
    bool storageHadResults = false;
    UnicodeString storageFolder;
    UnicodeString currentStorageFile;
    bool currentStorageFileSet = false;
    // The file the storage was last read from or saved to.
    UnicodeString storageFilePath;
    bool keepExtraChains = false;
    bool allInputsDelivered = false;
    int lastActiveAxis = 0;
    int activeAxes = 0;
    bool treeClicksBlocked = false;
    TTreeNode* defaultModeNode = nullptr;
    // Catalogue entry 9, used before any mode was chosen.
    MeasurementModeT fallbackMode{9};
    MeasurementModeT* shownMode = nullptr;
    std::unique_ptr<TStringList> historyList;
    // X, Y, Z; created by the mode window's constructor, owned here.
    PellamMultiChannel* channels[3] = {nullptr, nullptr, nullptr};
    EvalTreeT evaluationTree;
    // The window's own layout (csv_format), version 0: owned and filled
    // through BuildCsvLayout by the mode window; not owned here.
    CSVFormatT* storageCsvFormat = nullptr;
    TTreeNode* levelOutputsNode = nullptr;
    std::list<OutputInfo> levelOutputs;
    TTreeNode* usedLevelOutputsNode = nullptr;
    std::list<OutputInfo> usedLevelOutputs;
    TTreeNode* eventOutputsNode = nullptr;
    std::list<OutputInfo> eventOutputs;
    TTreeNode* usedEventOutputsNode = nullptr;
    std::list<OutputInfo> usedEventOutputs;
    MeasurementModeT* currentMode = nullptr;
    MeasurementModeT* selectedMode = nullptr;
    double healthEstimateSeconds = 28800.0;
    ResultT runningResult;
    double totalValue = 0.0;
    // Wind-turbine window: the totals of bands 14, 15, 16; the first is the
    // total of every other window too.
    double bandTotals[3] = {0.0, 0.0, 0.0};
    std::uint8_t ratingFlags = 0;
    bool overloadSeen = false;
    bool weakSignal = false;
    double measuredTime = 0.0;
    double remainingTime = 0.0;
    double startDelayCountdown = -1.0;
    WallClockT* centralClock = nullptr;
    double startTime = 0.0;
    int refreshCounter = 0;
    TPicture* modePictures[2] = {nullptr, nullptr};
    std::deque<std::unique_ptr<ResultT>> measurementStorage;
    TPrinter* printer = nullptr; // not owned
    UnicodeString reportValues[110];
    bool finishedByDuration = false;
    double savedEditValue = 0.0;
    bool reportStoredResults = false;
    bool calibrationPrecision = false;
    // Item index of the measuring point chosen by ComboBox_ChangeMP.
    int measuringPoint = 0;
    // The channels seen as instrument channels (set with channels[]).
    InstrumentChannelT* axisChannelBases[3] = {nullptr, nullptr, nullptr};
    // Two checked axes on the same input module.
    bool axisInputShared[3] = {false, false, false};
    // Font colours of the input groups of checked axes.
    TColor axisColours[3] = {clNavy, clPurple, clGreen};
    // The manager's sensors (not owned).
    std::vector<Sensor*>* sensorList = nullptr;
    TTabSheet* previousPage = nullptr;
    // The measurement folder of the mode windows: created, chosen by the
    // user; the storage is being written; the storage was saved.
    bool dataFolderCreated = false;
    bool dataFolderChosen = false;
    bool storageBusy = false;
    bool storageSaved = false;
    // Whole-body window: the storage grid shows a second header row (the
    // seat-over-floor columns), so its result rows start one lower.
    bool storageSummaryRow = false;
    // Wind-turbine window: the time-data and spectrum files of a run, per
    // band.
    UnicodeString timeDataFiles[3];
    UnicodeString spectrumFiles[3];
    // What the report variables print: the result, the evaluation row (none
    // for a storage report) and two numbers of the building-vibration window.
    const ResultT* reportResult = nullptr;
    EvalRowT* reportNode = nullptr;
    int reportNumbers[2] = {0, 0};
    // The results the event and clock lists of a report list, oldest first.
    std::vector<const ResultT*> reportResults;
    // Building-vibration window: while clear the planned duration does not
    // count down.
    bool durationCounting = true;
    // Wind-turbine window: its own planned duration in seconds, shown when a
    // run ended by its duration.
    int plannedDurationOwn = 0;

    // Shared by all windows of the library: manual k-factor edits shown, and
    // the printer set-up offered once.
    static bool manualKFactorsShown;
    static bool printerSetupOffered;

    // ================================================ new virtual operations
    // (slot order; the mode windows override them)
    virtual int AfterStorageLoaded() { return 0; }
    virtual void OnMeasuringCycle() {}
    virtual void ResetRunningValues() {}
    virtual int WriteModeSettings(TStringList* /*list*/) { return 0; }
    virtual void ReadModeSettings(ConfigIOT* /*config*/, unsigned /*stage*/) {}
    // Every mode window supplies it.
    virtual int GetCopyrightStartYear() = 0;
    virtual int InitMode(int /*instrumentType*/) { return 0; }
    virtual int RebuildOutputTrees(const std::vector<OutputGenericT*>& /*outputs*/) { return 0; }
    // Non-zero aborts the start with that value.
    virtual int PrepareMeasurement() { return 0; }
    virtual int AfterSwitchOn() { return 0; }
    virtual int FinishMeasurement() { return 0; }
    virtual void UpdatePeriodicSave() {}
    // Rating flags 0x08, 0x10, 0x20 of the total value.
    virtual int RateTotalValue() { return 0; }
    virtual int UpdateStorageReportCaption(int /*row*/) { return 0; }
    virtual int ShowStoredEventDetail() { return 0; }
    // A new picture variable for a graphic index, or none.
    virtual PrintableReportVariable* GetReportPicture(int /*variable*/) { return nullptr; }
    virtual bool BuildCsvLayout(CSVFormatT& /*layout*/, int /*variant*/) { return false; }
    virtual void InitReportTree() {}
    virtual void AddReportTemplates();
    // The mode's report body at (x, y) mm; y ends at its last row. kind 1
    // is the measurement report, 2 the daily exposure report.
    virtual void AddReportText(TTreeNode* /*report*/, TReportTree* /*tree*/, int& /*x*/, int& /*y*/,
                               TFont& /*font*/, int /*kind*/) {}
    // 0 when the name is valid; the common window names no file.
    virtual int GetHistoryFileName(UnicodeString& /*name*/) { return 0; }
    virtual void GetShortDurationWarning(UnicodeString& text) { text = UnicodeString(); }
    virtual void PrintEvaluationReport() {}
    // The result the storage page's report is about: the selected row's, the
    // first stored one when no result row is selected; none for a row without
    // a result or an empty storage.
    const ResultT* SelectedStorageResult() const;
    // Prints the storage page's report tree about that result; nothing
    // without a result or a report tree.
    void PrintStorageReport();
    virtual void SetEventFaded() {}
    // The common window's menu offers erasing the marked or all results.
    virtual void StorageGridPopup(TControl* control, TPoint point);
    // totalValue of the active axes by the current mode's total kind.
    virtual void ComputeTotalValue();
    virtual int ShowTotalValue(TLabel* label);
    virtual long double GetBandLimitValue(int /*bandKey*/, int /*which*/) { return 0; }
    virtual long double GetLimitValue(int /*which*/) { return 0; }
    virtual MeasurementModeT* FindModeNode(const UnicodeString& shortName);
    // The mode of a result read from a storage file, with the mode record
    // read with it; the common window compares the short name only.
    virtual MeasurementModeT* FindModeNode(const UnicodeString& shortName,
                                           const MeasurementModeT& stored);
    virtual void SelectModePictures() {}
    virtual void SetAxisCaptions(MeasurementModeT* /*newMode*/, MeasurementModeT* /*previous*/) {}
    virtual void SetStorageGridColumns() {}
    // Whether a result was stored; the common window stores none.
    virtual bool TransferResult() { return false; }
    virtual void PrintMarkedExposure(const UnicodeString& /*text*/) {}
    virtual void ResetEvaluationState() {}
    // Every mode window supplies it.
    virtual void PrintReport() = 0;
    virtual int AdvanceSequence() { return 0; }
    virtual int ReleaseExtraChains() { return 0; }
    // After the storage changed (erase, clear, a file read), with 0.
    virtual void StorageChanged(int /*what*/) {}
    // After the user edited the remark of the result at a store position
    // (flags 1) or hid or showed it (flags 2); a running event list takes it.
    virtual void MarkEventChanged(unsigned /*eventNumber*/, unsigned /*flags*/) {}
    // After the detail of a stored result was shown.
    virtual void FocusStoredResult(ResultT* /*result*/) {}
    // Building-vibration window: true while the store holds no more than the
    // overall result; here while it holds nothing.
    virtual bool IsStorageEmpty() const { return measurementStorage.empty(); }
    // Building-vibration window: the overall row of the grid from the events;
    // the common window has none.
    virtual void FillOverallRow(TStringGrid* /*grid*/) {}

    // ================================================ overrides of the base
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Localize() override;
    int SetFilterOrder(std::uint8_t order) override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    int SetOutputList(const std::vector<OutputGenericT*>& outputs) override;
    int SetSensorList(std::vector<Sensor*>* sensors) override;
    void RefreshBearingDB() override {}
    void ExitSizeMove() override {}
    void EnterSizeMove() override {}
    void NotifyGlobalOutputOn() override {}
    int NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) override;
    int ExportData(int kind) override;
    bool Synchronize() override;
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
    // Command 102: the set-up for the instrument type (ActivateInputs).
    int ApplyTypeNumber(unsigned typeNumber) override;
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    int ApplyCompany(int brand) override;
    int GetRessources(TStringList* list) override;
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned stage) override;

    // ================================================ reports (reports/)
    // The printable value of a report variable while a report prints, from
    // the report context; the tree owns what it gets.
    void ReportTreesPrintVariable(TObject* Sender, int index, PrintableReportVariable*& variable);
    // The text of a text variable; empty for an index without a rule.
    UnicodeString ReportVariableText(int index);
    // The list variables; none for an event or clock list with no entry.
    PrintableReportVariable* ReportEventList(bool detailed);
    PrintableReportVariable* ReportClockList();
    PrintableReportVariable* ReportMeasurementList();

    // ================================================ set-up and axes
    int ActivateInputs(int instrumentType);
    // Allows the start only when every checked axis with an input runs at
    // one accepted rate; otherwise the power button is disabled.
    void CheckInputs();
    void UpdateUnitLabel();
    void SetEngineeringText(double value, TControl* control);
    static UnicodeString EngineeringText(double value);
    // The axis index of a check box, input or gain box; -1 for others.
    int AxisOfControl(TObject* control);
    TCheckBox* ActiveBox(int axis) const;
    TComboBox* InputBox(int axis) const;
    TComboBox* GainBox(int axis) const;
    // Whether the axis' check box is checked.
    bool IsAxisChecked(int axis) const;
    InstrumentChannelT* AxisChannel(int axis) const;
    // The engine input of an axis' channel; none without one.
    VAZInput* AxisInput(int axis) const;
    // Automatic sensor assignment of the sensors frame is on.
    bool SensorAutomatic() const;
    // Status colours of an axis: the axis enters the evaluation, the
    // channel's flash phase, a criterion of an extra-values panel exceeded.
    bool AxisEvaluatedForStatus(int axis) const;
    bool AxisFlashPhase(int axis) const;
    bool AxisExceedsCriterion(int axis, int code) const;
    // Refills the sensors frame's boxes from sensorList.
    void FillSensorBoxes();

    // Published handlers of the axis controls.
    void CheckBox_ActiveClick(TObject* Sender);
    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_GainsChange(TObject* Sender);
    void StatusBar_DrawPanel(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect);
    void VrNumEdit_Enter(TObject* Sender);
    void VrNumEdit_kManualExit(TObject* Sender);
    void Button_ChangeKFactors(TObject* Sender);
    void SetHealthEstimateTime(TObject* Sender);
    void MaskEdit_ExposureTimeChange(TObject* Sender);
    void ComboBox_ChangeMP(TObject* Sender);

    // ================================================ run
    void VrPowerButton1Click(TObject* Sender);
    // The total of the axis values by total kind: 0 the largest active value
    // (0 when none is positive), 1 the root of the sum of squares, else 0.
    static double TotalOfAxes(int kind, const double values[3], const bool active[3]);
    // The current value of an axis' channel; 0 without a channel.
    double AxisValue(int axis) const;
    // The used level outputs get the shown total and its state.
    void RefreshLevelOutputs();
    bool AnyInputShared() const;
    void ShowRunningState();
    void ResetValueDisplay();
    void ShowStoppedState();
    void ShowRating();
    void HideSensorQuestion(bool forced);
    // The central clock's reading; 0 without a clock.
    double ClockNow() const;

    // ================================================ storage
    // Appends a finished result, numbers it and fills its grid row: 0, or 2
    // when the storage is full (nothing changed). The storage takes the
    // result with its clock memory and value list.
    int AddToStorage(std::unique_ptr<ResultT> result);
    // The same with a copy; the caller keeps its result.
    int AddToStorage(const ResultT& result);
    // Writes the cells of the entry's grid row.
    void FillStorageRow(ResultT* entry);
    // Erases all stored results and resets the grid.
    void ClearStorage();
    // Erases the result of the selected grid row with the events that follow
    // it; the rows below move up.
    void EraseMarkedEntries();
    // Rebuilds the grid from the storage.
    void RefreshStorageGrid();
    void Button_EraseMeasurementClick(TObject* Sender);
    void Memo_Comment_StorageExit(TObject* Sender);
    void StringGrid_StorageContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    // Header rows of the storage grid: 1, 2 with the summary row.
    int StorageHeaderRows() const { return storageSummaryRow ? 2 : 1; }
    // ---- the selected result's detail and the grids' drawing ----
    // Shows the detail of the selected row; without a Sender it refreshes or
    // clears it after the storage changed.
    void StringGrid_StorageClick(TObject* Sender);
    void StringGrid_StorageDrawCell(TObject* Sender, int ACol, int ARow, TRect& Rect,
                                    TGridDrawState State);
    void StringGrid_Memo_StorageDrawCell(TObject* Sender, int ACol, int ARow, TRect& Rect,
                                         TGridDrawState State);
    void StringGrid_Memo_Storage2DrawCell(TObject* Sender, int ACol, int ARow, TRect& Rect,
                                          TGridDrawState State);
    void StringGrid_Memo_Storage3DrawCell(TObject* Sender, int ACol, int ARow, TRect& Rect,
                                          TGridDrawState State);
    // The stored result the grid's current row shows while a detail is
    // shown; none otherwise.
    ResultT* ShownStorageResult() const;
    // ---- history list and grid operations ----
    // Enters a storage path into historyList and ComboBox_History: at the
    // top (toFront) or behind the others; at most 15 entries.
    void AddToHistory(const UnicodeString& path, bool toFront);
    void SelectStorageRow(int index);
    void SelectLastStorageRow();
    // Narrows the first column by 17 pixels while the rows need more height
    // than the grid has, and widens it back.
    void AdjustStorageGridColumn();
    // After the last stored measurement was erased; always 0.
    int DeleteStorageFolder();
    // The hint of a cell whose text the column clips.
    void StringGrid_StorageMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    // Binds the storage page's handlers; the constructor calls it.
    void BindStorageHandlers();
    bool firstColumnNarrowed = false;
    // The storage was read from a storage file.
    bool storageLoaded = false;
    TGroupBox* GroupBox_Report_Storage = nullptr;
    TLabel* Label_MeasurementMode_Storage = nullptr;
    TLabel* Label_StorageCommand = nullptr;

    // ================================================ storage folders and files
    // The automatic storage name (no folder given) or the folder given:
    // settles storageFolder and currentStorageFile; 0 or -102.
    int NextStorageFileName(int unique);
    int PrepareStorageFolder(UnicodeString& folder, bool unique);
    // The storage actions: Button_ProtocolRead, BitBtn_Save, Button_SaveUnder,
    // or none (the automatic save).
    void Button_ProtocolClick(TObject* Sender);
    void ComboBox_HistoryChange(TObject* Sender);
    void Button_Autosave_ChoosePath_Click();
    // 0, 2 store full, 4 cannot be opened, 5 cannot be read; the store
    // changes only when the whole file was read.
    int LoadStorageFile(const UnicodeString& path);
    int ParseStorageFile(std::istream& in, const CSVFormatT& layout);
    // Installs the next trial date format; false when none is left.
    static bool DetectDateTimeFormat(TransientDateTimeFormatT& guard);
    static bool DetectDateTimeFormat(TransientDateTimeFormatT& guard, int& installed);
    // Writes the whole store (kind 2) to path, or to currentStorageFile when
    // path is empty (path then receives it); 0 or -102, the old file
    // untouched on failure.
    int ExportStorageCsv(UnicodeString& path, int kind);
    // Copies the spectrum files (CopyEventFiles), or the time-data and
    // spectrum files (CopyEventFilesTo), of the stored results into the
    // storage folder; 0 or -102.
    int CopyEventFiles();
    int CopyEventFilesTo();
    // Appended to the read message when the file's date order was a guess.
    UnicodeString storageDateNote;
    TOpenDialog* OpenDialog_Protocol = nullptr;
    // The history file of the mode window in the configuration folder: read
    // into historyList (at most 15 entries), written back merged with what
    // the file holds then.
    void LoadHistory();
    void SaveHistory();

private:
    bool EnsureStorageFolder();
    bool HistoryFilePath(UnicodeString& path);
    void CopyStoredEventFiles();
    UnicodeString AutosavePattern() const;
    UnicodeString TimeDataFileFromRemark(const ResultT& result) const;
    UnicodeString StoredEventFile(const UnicodeString& name, bool fft) const;
    void ShowStorageCommand(const UnicodeString& text);
    void ReadStorageFileChosen(const UnicodeString& file, bool hadFile);
    int ParseStorageAttempt(std::istream& in, const CSVFormatT& layout, const TFormatSettings& fs,
                            std::vector<std::unique_ptr<ResultT>>& parsed);
    int CommitParsedResults(std::vector<std::unique_ptr<ResultT>>& parsed);

public:
    // ---- evaluation page (eval) ----
    // Called by the storage for every stored and every erased result.
    void AddToEvaluationTree(ResultT* result);
    void RemoveFromEvaluationTree(ResultT* result);
    // Places the splitter between the two lists, makes the menu, columns and
    // editors and binds the handlers; the constructor calls it.
    void SetupEvaluationPage();
    void FillValuesRow(TcxTreeListNode* valuesRow);
    // Mirrors the evaluation rows into cxTreeList_Eval (each list row
    // carries its EvalRowT) and the hidden results into cxTreeList_Values.
    void SyncEvaluationLists();
    void SyncEvaluationRows(TcxTreeListNode* listParent, const EvalRowT& parent);
    // The evaluation or values row of a list row, none when it has gone.
    EvalRowT* EvalRowOf(TcxTreeListNode* node) const;
    EvalNodeT* EvalNodeOf(TcxTreeListNode* node) const;
    EvalRowT* ValuesRowOf(TcxTreeListNode* node) const;
    TcxTreeListNode* EvalListRowOf(const EvalRowT* row) const;
    void cxTreeList_EvalDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                                 bool& Accept);
    void cxTreeList_EvalDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void HideEvaluationMenuItems();
    void cxTreeList_EvalContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void MenuItem_EvalClearClick(TObject* Sender);
    void MenuItem_EvalRemoveClick(TObject* Sender);
    void MenuItem_EvalAddA8Click(TObject* Sender);
    void MenuItem_EvalEditDescClick(TObject* Sender);
    void MenuItem_EvalEditDurationClick(TObject* Sender);
    void MenuItem_EvalRelativeClick(TObject* Sender);
    void MenuItem_EvalSaveProtocolClick(TObject* Sender);
    void MenuItem_EvalPrintClick(TObject* Sender);
    void MenuItem_EvalFadeInClick(TObject* Sender);
    void MenuItem_EvalFadeOutClick(TObject* Sender);
    void cxTreeList_EvalClick(TObject* Sender);
    void cxTreeList_EvalFocusedNodeChanged(TObject* Sender, TcxTreeListNode* PrevFocusedNode,
                                           TcxTreeListNode* FocusedNode);
    void cxTreeList_EvalGetNodeImageIndex(TcxTreeList* Sender, TcxTreeListNode* ANode,
                                          TcxTreeListImageIndexType AIndexType, int& AIndex);
    void cxTreeList_EvalEditing(TcxTreeList* Sender, TcxTreeListColumn* AColumn, bool& Allow);
    void cxTreeList_Eval_GetEditingProperties(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                              TcxEditProperties& AProperties);
    void cxTreeList_EvalCustomDrawCell(TcxTreeList* Sender, TCanvas& ACanvas,
                                       TcxTreeListNode* ANode, TcxTreeListColumn* AColumn,
                                       const TRect& ARect, bool& Done);
    void cxTreeList_Eval_DurationGetDisplayText(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                                UnicodeString& Value);
    void cxTreeList_EvalEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void cxTreeList_EvalEdited(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void cxTreeList_EvalDeletion(TObject* Sender, TcxTreeListNode* ANode);
    void Splitter_EvalTreeListCanResize(TObject* Sender, int& NewSize, bool& Accept);
    void Splitter_EvalCanResize(TObject* Sender, int& NewSize, bool& Accept);
    TPanel* Panel_EvalLists = nullptr;
    TSplitter* Splitter_EvalTreeList = nullptr;
    TMenuItem* MenuItem_EvalClear = nullptr;
    TMenuItem* MenuItem_EvalRemove = nullptr;
    TMenuItem* MenuItem_EvalAddA8 = nullptr;
    TMenuItem* MenuItem_EvalEditDesc = nullptr;
    TMenuItem* MenuItem_EvalEditDuration = nullptr;
    TMenuItem* MenuItem_EvalRelative = nullptr;
    TMenuItem* MenuItem_EvalSaveProtocol = nullptr;
    TMenuItem* MenuItem_EvalPrint = nullptr;
    TMenuItem* MenuItem_EvalFadeIn = nullptr;
    TMenuItem* MenuItem_EvalFadeOut = nullptr;
    TMenuItem* MenuItem_EvalMarkedClear = nullptr;
    TMenuItem* MenuItem_EvalAllEvalClear = nullptr;
    TSaveDialog* SaveDialog_Eval = nullptr;
    // Editors of the description, duration and relative-weight cells.
    TcxEditProperties evalDurationEditor;
    TcxEditProperties evalDescriptionEditor;
    TcxEditProperties evalRelativeEditor;
    // The focused row as the last focus change left it.
    TcxTreeListNode* evalPreviousFocus = nullptr;
    // While the lists follow the evaluation rows, deleted list rows take no
    // evaluation row with them.
    bool evalSyncing = false;

    // ================================================ mode tree, pages and reporters (tree)
    // ---- mode tree ----
    // Builds TreeView_Choice from a mode window's list; rows whose flags
    // share a bit with mask are left out.
    void BuildModeTree(const ModeTreeRowT* list, int mask);
    void TreeClick(TObject* Sender);
    void TreeDblClick(TObject* Sender);
    void TreeExpand(TObject* Sender);
    void TreeCollapse(TObject* Sender);
    void Button_CloneClick(TObject* Sender);
    // Applies the selected mode to the channels; nothing while measuring.
    void ChooseMeasurement(int unused = 0);
    void ShowModeDescription(MeasurementModeT* entry);
    void ShowFrequencyRangeNote(const MeasurementModeT* entry);
    // A changed setting makes the next start choose the mode again; the mode
    // being measured stays.
    void ForgetCurrentMode();

    // Refreshes a mode node's text (stored count, running mark).
    void RefreshModeNodeText(TTreeNode* node);
    void MaskEdit_DurationChange(TObject* Sender);
    void SpeedButton_InfDurationClick(TObject* Sender);

    // ---- pages and setting handlers ----
    bool IsVdi3834Edition2009() const { return TypeNumber == 170 || TypeNumber == 171; }
    void PageControl_Change(TObject* Sender);
    void PageControl1Changing(TObject* Sender, bool& AllowChange);
    void PageControl1DrawTab(TPageControl* Control, int TabIndex, const TRect& Rect, bool Active);
    void SpeedButton_Click(TObject* Sender);
    void Label_SensorQuestion2MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                      int X, int Y);
    void CheckBox_SensorAutomaticClick(TObject* Sender);
    void ComboBox_SensorChange(TObject* Sender);
    void Button_ISOClick(TObject* Sender);
    void Button_ISO2Click(TObject* Sender);
    void VrNumEdit_IntegrationTimeConstantChange(TObject* Sender);
    void MaskEdit_Enter(TObject* Sender);
    void MaskEdit_Exit(TObject* Sender);
    void MaskEdit_KeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void CheckBox_ConfigAssessmentClick(TObject* Sender);
    void Button_PrinterSettingsClick(TObject* Sender);
    void PrinterSetupDialog1Show(TObject* Sender);
    void VrStrEdit_Autosave_FileChange(TObject* Sender);
    void VrStrEdit_Autosave_FileEnter(TObject* Sender);
    void VrStrEdit_Autosave_FileExit(TObject* Sender);
    void VrStrEdit_Autosave_FileKeyUp(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void VrNumEdit_TimeConstant_4150Change(TObject* Sender);
    void VrNumEdit_IntervalConstantChange(TObject* Sender);
    void Memo_Comment_StorageKeyUp(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void Button_PrintClick(TObject* Sender);
    void VrNumEdit_KeyUp_with_Delete(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void TreeView_ChoiceDeletion(TObject* Sender, TTreeNode* Node);
    void TreeView_ChoiceMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y);
    void TreeView_ChoiceAdvancedCustomDrawItem(TTreeView* Sender, TTreeNode* Node,
                                               TCustomDrawState State, bool& DefaultDraw);
    void ComboBox1Change(TObject* Sender);
    void Button1Click(TObject* Sender);
    // Fills a sensor box with the sensors' descriptions, keeping its choice.
    void FillSensorBox(TComboBox* box, const std::vector<Sensor*>& sensors);
    void CopySensorBoxItems(TComboBox* source, TComboBox* target);
    int AssignSensorFromBox(TComboBox* box, int axis);
    // 0 unchanged, 1 input changed, 2 no input and axis off, -1 no input
    // and axis on (a running measurement stops).
    int SetSensorOfAxis(int axis, const UnicodeString& sensorText);
    // Colours the boxes whose choice another box shares.
    void MarkDuplicateChoices(TComboBox* const* boxes, int count);

    UnicodeString previousStorageFolder;
    UnicodeString savedMaskText;
    UnicodeString savedPatternText;

    // ---- reporters ----
    // Takes the reporter of node into use in the kind of tree (Tag 3 level,
    // 4 event reporters).
    void UseOutput(TTreeNode* node, TTreeView* tree);
    // The same for an offered level reporter (restored settings).
    void UseLevelOutput(OutputGenericT* output);
    void TreeView_OutputsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                   int Y);
    void TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void TreeView_OutputsCustomDrawItem(TTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                        bool& DefaultDraw);
    void MenuItem_UseClick(TObject* Sender);
    void MenuItem_ReleaseClick(TObject* Sender);
    void MenuItem_PropsClick(TObject* Sender);
    // Tabs of axis pages (X, Y, Z first) in the axes' colours.
    void PageControl_OutputDrawTab(TPageControl* Control, int TabIndex, const TRect& Rect,
                                   bool Active);
    TTreeView* activeOutputsTree = nullptr;
    bool outputsClickOffText = false;
    // Context menu of the reporter trees and the printer dialog (created by
    // BindTreeHandlers when the form has none).
    TPopupMenu* PopupMenu_Tree = nullptr;
    TMenuItem* MenuItem_Use = nullptr;
    TMenuItem* MenuItem_Release = nullptr;
    TMenuItem* MenuItem_Props = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;

    // Binds the tree's, pages' and reporters' handlers to their controls;
    // once, after the controls exist.
    void BindTreeHandlers();

private:
    void FindBandEntries(MeasurementModeT* combined);
    void ShowSettingsFrames(const MeasurementModeT* entry);
    void PlaceStartDelay(const MeasurementModeT* entry);
    bool ModeHasAssessment(const MeasurementModeT* mode) const;
    std::list<OutputInfo>* UsedOutputList(const TTreeView* tree, TTreeNode** usedRoot);
    TTreeView* CurrentOutputsTree() const;
    TColor AxisTabColour(int pageIndex) const;
    TEdit* PatternEdit() const;
    // The sensors frame's box of an axis; null without the frame.
    TComboBox* SensorBox(int axis) const;

public:
    // ================================================ end of the tree's block

    // ================================================ settings
    void ReadAssignedInput(ConfigIOT& config);
    // The first node in display order whose entry has the catalogue id.
    TTreeNode* FindModeNodeById(int modeId) const;
    static bool IsDurationText(const UnicodeString& text);
    void WriteSensorFrameKeys(TStringList* list);
    void WriteSiteFrameKeys(TStringList* list);
    void WriteStorageFrameKeys(TStringList* list);
    void ReadSensorFrameKeys(ConfigIOT& config);
    void ReadSiteFrameKeys(ConfigIOT& config);
    void ShowPrinterName();

protected:
    // Used by the constructor only.
    void CreateControls();
    void CreateAxisControls(int axis);
};

// Selects the item with that text (none when absent) and shows it.
void SelectItemByText(TComboBox* box, const UnicodeString& text);
