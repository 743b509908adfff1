// The balancing window, as far as the model reaches it: the instrument base
// with the two plane channels, the main parameters, the display units, the
// run manager and the panels the items are placed on, and the acquisition
// cycle that hands the engine's output to the current run.
#pragma once

#include "ComCtrls.h"
#include "EquonChannel.h"
#include "ExtCtrls.h"
#include "MainParamsT.h"
#include "TFrame_Unit.h"
#include "VAZInstrument.h"

#include <memory>
#include <vector>

class PrintableReportVariable;
class TBitBtn;
class BalanceRunT;
class ProcedureItemT;
class TBlockingPanel;
class TCategoryPanel;
class TCategoryPanelGroup;
class TVrPowerButton;
class TButton;
class TFrame_MainPanel;
class TLabel;
class TPrinter;
class TPrinterSetupDialog;
class TReportTree;
class TTabSheet;
class TRadioButton;
class TVrPowerButton;
class TComboBox;
class TCustomImageList;
class TGroupBox;
class TImageList;
class RunT;
class TFrame_Assessment;
class TFrame_Cal;
class TFrame_CorrectionPreset;
class TFrame_Rotor;
class TFrame_RunManager;
class TFrame_SigmaError;
class TFrame_SignalSource;
class TFrame_Speed;
class TFrame_Target;
class TFrame_Tolerance;
class VAZInput;
class VAZModule;

// The measurement band around the reference speed and how long the
// measurement chain needs to settle in it.
struct SpeedBandT {
    double Upper = 0.0;
    double Lower = 0.0;
    int FilterOrder = 0;
    double SettleTime = 0.0;
};

// A tab sheet with a help topic and a show event: OnShow runs each time the
// page becomes visible.
class TEquonTabSheet : public TTabSheet {
public:
    using TTabSheet::TTabSheet;
    void SetVisible(bool visible) override {
        const bool shown = visible && !Visible();
        TTabSheet::SetVisible(visible);
        if (shown)
            Fire(OnShow);
    }
    int HelpContext = 0;
    TNotifyEvent OnShow;
};

class TForm_Equon : public TForm_VAZInstrument {
public:
    // The owner receives the window's requests (none without one).
    explicit TForm_Equon(TComponent* AOwner = nullptr);
    ~TForm_Equon() override;
    TForm_Equon(const TForm_Equon&) = delete;
    TForm_Equon& operator=(const TForm_Equon&) = delete;

    UnicodeString ClassName() const override { return "TForm_Equon"; }

    // The channels of the planes in use: one per plane of the job.
    int GetVibChannelCount() const;
    EquonChannel* GetVibChannel(int i) const;
    // The current run: the speed check while it is neither done nor
    // discarded, else the run manager's current balance run.
    RunT* CurrentRun() const;
    // The speed signal: the active input of the trigger selection (channel
    // A's digital selection); null without one.
    VAZModule* GetTriggerInput() const;
    // Integrations of the measured quantity: the item index of
    // ComboBox_VibQuantity (0 acceleration, 1 velocity, 2 displacement).
    int GetIntegrations() const;
    // The band around the reference speed for the filter order of the base
    // and the permitted deviation; kept in Band.
    void ComputeSpeedBand();

    // ---- instrument base ----
    // Each notification about an input goes to both plane channels.
    int NotifyInputDescriptionChange(VAZInput* input) override;
    int NotifyOverload(VAZInput* input) override;
    int NotifyUnderload(VAZInput* input) override;
    int NotifyGainChange(VAZInput* input) override;
    int NotifyAutoRangeChange(VAZInput* input) override;
    // A channel measuring the input switches the window off and shows its
    // new sensor; then the sensors' quantities are checked again.
    int ReconfigureInput(VAZInput* input) override;
    int NotifyChannelValidChange(VAZInput* input) override;
    int SwitchOn() override;
    // Ends a measurement: the state machine goes off, the current run stops
    // its measurement and the planes' endpoints are detached.
    int SwitchOff() override;
    int ApplyTypeNumber(unsigned typeNumber) override;
    // The current run handles the endpoint first, then every plane channel
    // in use keeps its buffer.
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    // The brand's logo, notice and web address in the bottom line.
    int ApplyCompany(int brand) override;
    // One acquisition cycle: the speed check collects its vectors, or the
    // measuring balance run takes the planes' values.
    bool Synchronize() override;

    // After a change of display units every view re-shows its values: the
    // target table, the runs and every plane's frames.
    void RefreshUnits();
    // " Zählung Festorte " is shown while a plane in use uses fixed
    // positions.
    void UpdateFixPosStartVisibility();
    bool AnyPlaneUsesFixedPositions() const;
    // The channel of plane (0 = A, 1 = B); none for another plane.
    EquonChannel* ChannelOfPlane(int plane) const;

    // Bodies in TForm_EquonWorkflow.cpp.
    void UpdateMeasurementProgress();
    void UpdatePolarText();
    void UpdateCategoryPanels();
    // Brings a panel of the measurement category group into view.
    void ScrollInView(TControl* panel);

    // 0 off, 1 waiting for a speed, 2 waiting for a steady speed, 3
    // settling, 4 measuring.
    int MeasurementState = 0;
    MainParamsT MainParams;
    TFrame_Unit Frame_Unit{this};
    // The page "Auswuchten"; the workflow items point its help topic to
    // their own.
    TEquonTabSheet& TabSheet_Measurement = *new TEquonTabSheet(this);
    TControl* ScrolledIntoView = nullptr;
    // Owned by the window.
    TComboBox* ComboBox_VibQuantity = nullptr;
    // The speed view's reference speed (Hz), from which the band and the
    // vector chains are set.
    double ReferenceSpeed = 0.0;
    SpeedBandT Band;
    // The trigger selection: channel A's digital selection.
    InstrumentInputT* TriggerInput = nullptr;

    // The panels outlive the items placed on them.
    std::unique_ptr<TPanel> CategoryPanel_Procedure;
    std::unique_ptr<TPanel> CategoryPanel_Setup;
    std::unique_ptr<TPanel> CategoryPanel_Measurement;
    std::unique_ptr<TPanel> CategoryPanel_Result;
    std::unique_ptr<EquonChannel> Channels[2];

    // The plane frames of the set-up page, owned by the window; "_1" for
    // plane A, "_2" for plane B.
    TFrame_Rotor* Frame_Rotor_1 = nullptr;
    TFrame_Rotor* Frame_Rotor_2 = nullptr;
    TFrame_Tolerance* Frame_Tolerance_1 = nullptr;
    TFrame_Tolerance* Frame_Tolerance_2 = nullptr;
    TFrame_Cal* Frame_CalPreset_1 = nullptr;
    TFrame_Cal* Frame_CalPreset_2 = nullptr;
    TFrame_CorrectionPreset* Frame_CorrectionPreset_1 = nullptr;
    TFrame_CorrectionPreset* Frame_CorrectionPreset_2 = nullptr;
    TFrame_Target* Frame_Target = nullptr;
    TFrame_Assessment* Frame_Assessment = nullptr;
    TGroupBox* GroupBox_FixPosStart = nullptr;
    TBitBtn* BitBtn_MoreActions = nullptr;
    // One tab image per correction method page, in page order; image 0
    // confirmed or done, image 1 open.
    std::unique_ptr<TImageList> cxImageList_Measures;
    std::unique_ptr<TImageList> ImageList_ButtonIcons;
    std::unique_ptr<TFrame_RunManager> Frame_RunManager;

    // ==== win: the window, plug-in, settings and measurement state (TForm_Equon.cpp,
    // TForm_EquonSettings.cpp)
    // The plug-in's offer: the type numbers of _GetInstrument's indexes 0 to
    // 2 and the version 1.9.
    static constexpr int PluginTypes[3] = {720, 700, 710};
    static constexpr int PluginMajorVersion = 1;
    static constexpr int PluginMinorVersion = 9;

    // The speed view as the measurement control drives it: evaluated every
    // cycle, its reference taken once a steady speed is reached, its
    // monitor mode and pause set by the state machine. The window drives
    // Frame_Speed through it; tests put a scripted view in its place.
    struct SpeedViewT {
        virtual ~SpeedViewT() = default;
        virtual void SwitchOn(float frameRate) = 0;
        virtual void SwitchOff() = 0;
        // 0 no speed values, 1 speed zero, 2 below the minimum speed, 3
        // outside the permitted deviation, 4 paused, 5 steady.
        virtual int Evaluate(bool showTexts) = 0;
        virtual bool HasReference() const = 0;
        virtual void TakeReference() = 0;
        virtual void SetHaveReference() = 0;
        // The reference speed in Hz.
        virtual double RefSpeed() const = 0;
        virtual void SetMonitorMode(int mode) = 0;
        virtual void Pause() = 0;
    };
    std::unique_ptr<SpeedViewT> SpeedView;
    // The speed view that drives the frame.
    static std::unique_ptr<SpeedViewT> MakeFrameSpeedView(TFrame_Speed* frame);

    // The channels are made with the window so that a bare window serves
    // the model; Init binds the rest of the window around them.
    void Init() override;
    void CreateChannels();
    void SetSettingsReadOnly(bool readOnly) override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    int SetInputList1(const std::vector<VAZInput*>& inputs) override;
    // Kind 0 writes the planes' aim vectors into the area of command 109;
    // -105 without an area. Other kinds write nothing.
    int ExportData(int kind) override;
    int GetConfiguration(TStringList* lines) override;
    // Kind 0 the manager's input assignment, 1 saved settings, 2 nothing.
    void SetConfiguration(ConfigIOT* config, unsigned kind) override;
    // The rotor and balancing block shared with rotor data sets and the
    // history file; version as an integer (109 for "1.9").
    void WriteBalancingSettings(TStringList* lines);
    void ReadBalancingSettings(ConfigIOT* config, int version);
    // The signal-source frame of plane 0 (A) or 1 (B).
    TFrame_SignalSource* SignalSourceOfPlane(int plane) const;
    void ShowStartButton();
    void ShowStopButton();
    // Brings the measurement page to the front; "Mehr ..." is hidden while
    // the job is in its initial run.
    void ShowMeasurementPage();
    // Only acceleration sensors serve the planes in use; another quantity
    // shows Panel_QuantityError and takes back the confirmation.
    void CheckSensorQuantities();
    // One pass of the measurement state machine for the speed state s of
    // this cycle; several states may follow one another (1 to 2 to 3).
    void StepMeasurementState(int s);

    // Acquisition cycles while switched on, 0 once per display period.
    int FrameCounter = 0;
    // Cycles still to wait in the settling state before measuring.
    int SettleCountdown = 0;
    // 0 one plane, 1 two planes.
    int BalanceMethod = 0;
    // The user confirmed the settings ("Eingaben bestätigen").
    bool SetupFinished = false;
    // Pages may change only while not measuring.
    bool PageChangeAllowed = true;
    // Cleared at the end of Init.
    bool Initializing = true;
    int DefaultHeight = 0;
    TVrPowerButton* VrPowerButton = nullptr;
    TComboBox* ComboBox_Trigger = nullptr;
    TPanel* Panel_QuantityError = nullptr;
    // The brand line at the bottom of the window: logo, web address and
    // notice; owned by the window. The image is made last, with the others.
    TPanel* Panel_Copyright = nullptr;
    class TVrWebLabel* VrWebLabel1 = nullptr;
    class TLabel* Label_Copyright = nullptr;
    class TImage* Image_Company = MakeBrandLine();
    TImage* MakeBrandLine();
    // The year the notice starts from.
    static constexpr int BrandFirstYear = 2010;

    // Operations of other parts of the window that this part calls.
    // body in window/TForm_EquonHandlers.cpp
    void ComboBox_TriggerChange(TObject* Sender);
    // ---- end of win

    // ==== chan: channels, signal sources and display units (EquonChannel, TFrame_SignalSource,
    // TFrame_Unit)
    // The planes' signal-source frames, owned by the window; made by the
    // plane channels when the window has none.
    TFrame_SignalSource* Frame_SignalSource_1 = nullptr;
    TFrame_SignalSource* Frame_SignalSource_2 = nullptr;
    // The other plane takes the first input of the same device as the
    // channel's input that is not that input.
    void SelectPartnerInput(EquonChannel* channel);
    // The first input of the analog input list on the device of the list's
    // first input that the list does not hold; none for an empty list.
    VAZInput* FindPartnerInput(const std::vector<VAZInput*>& taken) const;
    // Both input boxes turn yellow while two planes measure the same input.
    void MarkSharedInput();
    // The main parameter "ForceInputs".
    bool ForceInputsSet() const { return MainParams.ForceInputs; }
    // ---- end of chan

    // ==== params: main parameters (MainParamsT)
    // The controls of the main parameters, owned by the window. The zero
    // angle, angle direction, aim, history and support buttons each sit on
    // a panel of their own, so that choosing one releases only its
    // neighbours.
    VAzNumEdit* VrNumEdit_MinSpeed = nullptr;
    VAzNumEdit* VrNumEdit_mRot = nullptr;
    VAzNumEdit* VrNumEdit_OpSpeed = nullptr;
    VAzNumEdit* VrNumEdit_mVib = nullptr;
    VAzNumEdit* VrNumEdit_SpeedDeviation = nullptr;
    VAzNumEdit* VrNumEdit_VectorSeparation = nullptr;
    // The revolutions of a measuring run; the runs read it when they start.
    VAzNumEdit* VrNumEdit_Rounds = nullptr;
    TCheckBox* CheckBox_Pause = nullptr;
    TCheckBox* CheckBox_RotorMassKnown = nullptr;
    TCheckBox* CheckBox_OperationSpeedKnown = nullptr;
    TCheckBox* CheckBox_VibMassKnown = nullptr;
    TCheckBox* CheckBox_UseCorrectionForOpt = nullptr;
    TCheckBox* CheckBox_SwitchPanels = nullptr;
    TCheckBox* CheckBox_ClearInterrupted = nullptr;
    TCheckBox* CheckBox_ForceInputs = nullptr;
    TCheckBox* CheckBox_OwnVectorSeparation = nullptr;
    TPanel* Panel_AimButtons = nullptr;
    TRadioButton* RadioButton_AimQuality = nullptr;
    TRadioButton* RadioButton_AimUnbalance = nullptr;
    TRadioButton* RadioButton_AimMass = nullptr;
    TRadioButton* RadioButton_AimDisp = nullptr;
    TRadioButton* RadioButton_AimVel = nullptr;
    TRadioButton* RadioButton_AimAcc = nullptr;
    TPanel* Panel_AngleDirButtons = nullptr;
    TRadioButton* RadioButton_AnglePos = nullptr;
    TRadioButton* RadioButton_AngleNeg = nullptr;
    TPanel* Panel_ZeroAngleButtons = nullptr;
    // 0°, 45°, … 315°, in this order.
    TRadioButton* RadioButton_Zero0 = nullptr;
    TRadioButton* RadioButton_Zero45 = nullptr;
    TRadioButton* RadioButton_Zero90 = nullptr;
    TRadioButton* RadioButton_Zero135 = nullptr;
    TRadioButton* RadioButton_Zero180 = nullptr;
    TRadioButton* RadioButton_Zero225 = nullptr;
    TRadioButton* RadioButton_Zero270 = nullptr;
    TRadioButton* RadioButton_Zero315 = nullptr;
    // The history view's quantity, one group: Q, U, m, x, v, a.
    TPanel* Panel_HistoryButtons = nullptr;
    TSpeedButton* SpeedButton_Q = nullptr;
    TSpeedButton* SpeedButton_U = nullptr;
    TSpeedButton* SpeedButton_m = nullptr;
    TSpeedButton* SpeedButton_x = nullptr;
    TSpeedButton* SpeedButton_v = nullptr;
    TSpeedButton* SpeedButton_a = nullptr;
    TPanel* Panel_FlexibilityButtons = nullptr;
    TSpeedButton* SpeedButton_rigid = nullptr;
    TSpeedButton* SpeedButton_soft = nullptr;
    // Items "0" to "9".
    TComboBox* ComboBox_FixPosStartIndex = nullptr;
    // Items RMS, peak, peak-to-peak.
    TComboBox* ComboBox_VibParameter = nullptr;
    // Makes the controls above and binds the main parameters to the window's
    // unit table; runs as a member initialiser because both are declared
    // before this section and must exist first.
    bool CreateMainParamControls();
    const bool MainParamControlsMade = CreateMainParamControls();

    // The handlers ShowInControls runs; sender none. Bodies in
    // TForm_EquonHandlers.cpp.
    // "MinSpeed" from its editor (not when called by code), and the speed
    // view's time of two revolutions at that speed (SpeedTimeout).
    void VrNumEdit_MinSpeedExit(TObject* Sender);
    // Unchecked, the editor is disabled; unchecked by the user, the
    // separation goes back to 5.
    void CheckBox_OwnVectorSeparationClick(TObject* Sender);
    // "AngleRotation" from the first checked zero-angle button (none
    // leaves it), then both planes' zero angle.
    void RadioButton_AngleScalingClick(TObject* Sender);
    // "HistoryMeasurand" from the first journey button down, then the
    // journey's vibration captions and the polar text.
    void SpeedButton_HistoryMeasurandClick(TObject* Sender);
    // ---- end of params

    // ==== flow: workflow control and step panels (TForm_EquonWorkflow.cpp, TFrame_SidePanels,
    // panel bases)
    // The category groups of the set-up and measurement pages with their
    // panels; the four work areas above become category panels of the
    // measurement group (whatever sat on them moves along).
    // CreateBlockingPanels makes them when they are missing; a second call
    // changes nothing.
    void CreateWorkAreas();
    void CreateBlockingPanels();
    void SetEditFinished(bool finished);
    void ShowFirstCorrectionSummary();
    // The journey table's mass text of run k (in job order) for plane e:
    // the previous run's mass change when it was taken back, then the run's
    // own; "--" where there is none.
    UnicodeString JourneyMassText(int k, int e) const;
    // Whether the test mass of plane i sat more than 0.1 % inside the rotor
    // radius, so that mass texts name their radius.
    bool IsRadiusShown(int plane) const;
    // "AngleRotation" from the first checked zero-angle button, then both
    // planes' zero angle.
    void SetZeroAngle();
    // The rotor area as high as the plane images, plane A's rotor data and
    // the quality data below them.
    void UpdateRotorPanelHeight();
    // The unit texts of the speed and mass labels and of the journey
    // table's mass and vibration columns.
    void UpdateUnitCaptions();
    // The unit of the minimum speed, beside VrNumEdit_MinSpeed; owned by the
    // window.
    class TLabel* Label_MinSpeedUnit = MakeMinSpeedUnitLabel();
    TLabel* MakeMinSpeedUnitLabel();
    // The measurement area as high as the selected run's first vibration
    // view.
    void FitMeasurementArea();
    // The procedure area as high as its run tree's rows need, in the room
    // the shown work areas leave, never below its laid-out height.
    void FitProcedureArea();
    // The setup area as high as the shown step's panel was laid out.
    void FitSetupArea();
    static constexpr int ProcedureAreaHeight = 118;
    // The group's height: its visible panels, 2 pixels apart.
    static void FitCategoryGroupHeight(TCategoryPanelGroup* group);
    // SetEditFinished with the current flag.
    void ApplyEditFinished();
    // ShowMeasurementError, HideMeasurementError (declared with the
    // vibration views), IsAimResultAvailable (with the reports),
    // UpdateJourneyLayout, UpdateAimChoices,
    // UpdateAimPanelHeight, ConfirmOverwriteHiddenRuns and
    // RebuildTestRunForPlane (with the handlers) have their bodies in
    // TForm_EquonWorkflow.cpp.
    // Owned by the window.
    TCategoryPanelGroup* CategoryPanelGroup_Measurement = nullptr;
    TCategoryPanel* CategoryPanel_Error = nullptr;
    TCategoryPanelGroup* CategoryPanelGroup_Setup = nullptr;
    TCategoryPanelGroup* CategoryPanelGroup_Tolerance = nullptr;
    TCategoryPanel* CategoryPanel_Tolerance = nullptr;
    TCategoryPanel* CategoryPanel_Assessment = nullptr;
    TCategoryPanel* CategoryPanel_Rotorlist = nullptr;
    TCategoryPanel* CategoryPanel_Rotor = nullptr;
    TCategoryPanel* CategoryPanel_Aim = nullptr;
    TCategoryPanel* CategoryPanel_MeasurementSetup = nullptr;
    TCategoryPanel* CategoryPanel_SpeedSettings = nullptr;
    TCategoryPanel* CategoryPanel_Workflow = nullptr;
    TCategoryPanel* CategoryPanel_PolarSetup = nullptr;
    TCategoryPanel* CategoryPanel_MassChange = nullptr;
    TCategoryPanel* CategoryPanel_Units = nullptr;
    TCategoryPanel* CategoryPanel_Misc = nullptr;
    TCategoryPanel* CategoryPanel_Target = nullptr;
    TPanel* Panel_RotorInput = nullptr;
    TPanel* Panel_AimSelection = nullptr;
    // Discard (0) and restore (1) glyphs of the measurement side panels;
    // owned by the window.
    TImageList* cxImageList_Litter = MakeLitterGlyphs(this);
    static TImageList* MakeLitterGlyphs(TForm_Equon* window);
    // The plane choice (P), the settings the job has used (S), the rotor
    // data (R) and the confirmed settings (C); owned by the window.
    TBlockingPanel* BlockingPanel_PlaneChoice = nullptr;
    std::vector<TBlockingPanel*> BlockingPanels_Used;
    std::vector<TBlockingPanel*> BlockingPanels_Rotor;
    std::vector<TBlockingPanel*> BlockingPanels_Confirmed;
    // ---- end of flow

    // ==== result: result panels, result chart, journey and speed views
    // (TFrame_MainPanelBalanceResult.cpp, TFrame_Journey.cpp, TFrame_Speed.cpp)
    // The journey table, one row per balance run (made by the run manager),
    // and per plane a mass and a vibration column; owned by the window. The
    // columns come first: the table's making sets them.
    class TcxTreeListColumn* cxCol_RunName = nullptr;
    TcxTreeListColumn* cxCol_RunShort = nullptr;
    TcxTreeListColumn* cxCol_Mass_1 = nullptr;
    TcxTreeListColumn* cxCol_Vib_1 = nullptr;
    TcxTreeListColumn* cxCol_Mass_2 = nullptr;
    TcxTreeListColumn* cxCol_Vib_2 = nullptr;
    class TcxTreeList* cxTreeList_Journey = CreateJourneyTable();
    // The journey charts of planes A and B and the speed view; owned by the
    // window, bound to their channels once those exist.
    class TFrame_Journey* Frame_Journey_1 = CreateJourneyView("Frame_Journey_1");
    TFrame_Journey* Frame_Journey_2 = CreateJourneyView("Frame_Journey_2");
    class TFrame_Speed* Frame_Speed = CreateSpeedView();
    // A new row at the end of the journey table for a balance run: caption,
    // short caption and "--" in the columns of the planes in use.
    class TcxTreeListNode* AddJourneyRow(class BalanceRunT* run);
    // The mass and vibration columns of plane 0 (A) or 1 (B).
    TcxTreeListColumn* JourneyMassColumn(int plane) const;
    TcxTreeListColumn* JourneyVibColumn(int plane) const;

private:
    TcxTreeList* CreateJourneyTable();
    TFrame_Journey* CreateJourneyView(const char* name);
    TFrame_Speed* CreateSpeedView();

public:
    // ---- end of result

    // ==== vib: vibration view and measurement-scatter panel
    // The measurement problem of a test run whose vibration change is too
    // small; owned by the window as its component.
    TFrame_SigmaError* Frame_SigmaError = MakeSigmaError(this);
    // One spread-button glyph per plane; owned by the window as its
    // component.
    TImageList* ImageList_SpreadIcons = MakeSpreadIcons(this);
    static TFrame_SigmaError* MakeSigmaError(TForm_Equon* window);
    static TImageList* MakeSpreadIcons(TForm_Equon* window);
    // body in TForm_EquonWorkflow.cpp
    void ShowMeasurementError();
    // body in TForm_EquonWorkflow.cpp
    void HideMeasurementError();
    // ---- end of vib

    // ==== files: history file, main window handlers and rotor data sets (TForm_EquonHistory.cpp,
    // TForm_EquonHandlers.cpp)

    // ---- history file ----
    // Writes the whole job to the file (".eqhist" appended unless the name
    // ends so); a write error is shown in a message box and keeps the old
    // file.
    void SaveHistory(UnicodeString fileName);
    // Reads a job written by SaveHistory (versions 1.0, 1.9 and 2.0); a
    // missing, unreadable or other file changes nothing and is named in a
    // message box.
    void LoadHistory(const UnicodeString& fileName);
    // The "Date" and "Time" of the history file last written or read.
    UnicodeString HistoryDate;
    UnicodeString HistoryTime;

    // ---- rotor data sets ----
    // The file the edit names inside the list's directory; empty when the
    // edit holds no bare file name.
    UnicodeString RotorFilePath() const;
    void UpdateRotorFileButtons();
    void BitBtn_OpenClick(TObject* Sender);
    void FileListBox_RotorDataDblClick(TObject* Sender);
    void BitBtn_SaveClick(TObject* Sender);
    void BitBtn_DeleteClick(TObject* Sender);
    void FileListBox_RotorDataChange(TObject* Sender);
    void Edit_RotorFileChange(TObject* Sender);

    // ---- handlers of the settings and balancing pages ----
    void BalanceMethodChange(TObject* Sender);
    void Image_OnePlaneClick(TObject* Sender);
    void Image_TwoPlanesClick(TObject* Sender);
    void CheckBox_RotorMassKnownClick(TObject* Sender);
    void CheckBox_OperationSpeedKnownClick(TObject* Sender);
    // The editors' values through their unit binding; the test runs'
    // advice follows for the quality aim.
    void VrNumEdit_mRotExit(TObject* Sender);
    void VrNumEdit_OpSpeedExit(TObject* Sender);
    void RadioButton_AimClick(TObject* Sender);
    // The item is the measured quantity (GetIntegrations reads it); every
    // view shows its values again.
    void ComboBox_VibQuantityChange(TObject* Sender);
    void ComboBox_VibParameterChange(TObject* Sender);
    // Also the speed view's permitted band.
    void VrNumEdit_SpeedDeviationExit(TObject* Sender);
    // "Rounds" from the revolutions field.
    void VrNumEdit_RoundsExit(TObject* Sender);
    void CheckBox_PauseClick(TObject* Sender);
    // These three refresh the test runs' test-mass advice.
    void CheckBox_VibMassKnownClick(TObject* Sender);
    void VrNumEdit_mVibExit(TObject* Sender);
    void SpeedButton_FlexibilityClick(TObject* Sender);
    void UpdateTestRuns();
    void RadioButton_AngleDirClick(TObject* Sender);
    void Image_AngleMathClick(TObject* Sender);
    void Image_AngleClockwiseClick(TObject* Sender);
    void ComboBox_FixPosStartIndexChange(TObject* Sender);
    void CheckBox_UseCorrectionForOptClick(TObject* Sender);
    void CheckBox_SwitchPanelsClick(TObject* Sender);
    void CheckBox_ClearInterruptedClick(TObject* Sender);
    void CheckBox_ForceInputsClick(TObject* Sender);
    void VrNumEdit_VectorSeparationExit(TObject* Sender);
    // The run manager takes "VectorSeparation", or 5 without an own value.
    void ApplyVectorSeparation();
    // Each plane's journey vibration column: the measurand's symbol, " in "
    // and its unit.
    void UpdateVibrationCaptions();
    // With CheckBox_SingleCatPanel checked, an area of the settings page
    // that opens closes the others and comes into view.
    void CategoryPanel_Expand(TObject* Sender);
    // Gives the settings page's areas CategoryPanel_Expand; the areas are
    // made after the window's controls.
    void BindSetupPanels();
    void CheckBox_SingleCatPanelClick(TObject* Sender);
    void cxButton_EditFinishedClick(TObject* Sender);
    void Button_ResetClick(TObject* Sender);
    // "Mehr ...": the entries that apply, under the button.
    void BitBtn_MoreActionsClick(TObject* Sender);
    void MenuItem_ContinueOnePlaneClick(TObject* Sender);
    void MenuItem_ContinueTwoPlanesClick(TObject* Sender);
    void MenuItem_WholeCircAClick(TObject* Sender);
    void MenuItem_WholeCircBClick(TObject* Sender);
    void BitBtn_SaveHistoryClick(TObject* Sender);
    void BitBtn_OpenHistoryClick(TObject* Sender);
    // The wheel scrolls the settings or the balancing page's areas by one
    // step; on the other pages it is left to the controls.
    void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    // Pixels one wheel step scrolls a page's areas.
    static constexpr int WheelScrollIncrement = 8;
    // Snaps the journey splitter to the left edge, the right edge or the
    // middle of the journey charts.
    void Splitter_VertCanResize(TObject* Sender, int& NewSize, bool& Accept);
    void Label_LinkToInputClick(TObject* Sender);
    // The balancing page shows its areas only once the settings are
    // confirmed; before, a hint and the link to the settings.
    void TabSheet_MeasurementShow(TObject* Sender);
    TPanel* Panel_SetupNotFinished = nullptr;
    class TLabel* Label_SetupNotFinished = nullptr;
    TLabel* Label_LinkToInput = nullptr;
    // The base's show handling, then the settings page from its top.
    void FormShow(TObject* Sender);
    // While the window sets its own size (ProgramResize) every size is
    // taken; a size from outside keeps the width and may not be lower than
    // the height the window started with.
    void FormCanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
    bool ProgramResize = false;
    void CategoryPanel_ToleranceSizeChange(TObject* Sender);
    void Button_CloneClick(TObject* Sender);
    class TButton* Button_Clone = nullptr;
    // Activates a plane's input with the base; tests put the manager's
    // refusal (-105) in here.
    std::function<int(InstrumentInputT*)> ActivatePlaneInput;

    // body in TForm_EquonWorkflow.cpp
    void UpdateJourneyLayout();
    // body in TForm_EquonWorkflow.cpp
    void UpdateAimChoices();
    // body in TForm_EquonWorkflow.cpp
    void UpdateAimPanelHeight(bool scroll);
    // body in TForm_EquonWorkflow.cpp
    void ConfirmOverwriteHiddenRuns();
    // body in TForm_EquonWorkflow.cpp
    void RebuildTestRunForPlane();

    // Controls of the rotor list, the history buttons, the plane, aim and
    // option choices; owned by the window.
    class TFileListBox* FileListBox_RotorData = nullptr;
    class TEdit* Edit_RotorFile = nullptr;
    class TBitBtn* BitBtn_Open = nullptr;
    class TBitBtn* BitBtn_Save = nullptr;
    class TBitBtn* BitBtn_Delete = nullptr;
    class TLabel* Label_LastRDS = nullptr;
    class TBitBtn* BitBtn_SaveHistory = nullptr;
    class TBitBtn* BitBtn_OpenHistory = nullptr;
    class TSaveDialog* SaveDialog_History = nullptr;
    class TOpenDialog* OpenDialog_History = nullptr;
    TPanel* Panel_PlaneChoice = nullptr;
    class TRadioButton* RadioButton_OnePlane = nullptr;
    class TRadioButton* RadioButton_TwoPlanes = nullptr;
    class TImage* Image_OnePlane = nullptr;
    class TImage* Image_TwoPlanes = nullptr;
    class TLabel* Label_mVib_Unit = nullptr;
    class TLabel* Label_mRot_Unit = nullptr;
    class TLabel* Label_OpSpeedUnit = nullptr;
    class TImage* Image_AngleMath = nullptr;
    class TImage* Image_AngleClockwise = nullptr;
    class TButton* cxButton_EditFinished = nullptr;
    class TButton* Button_Reset = nullptr;
    class TPopupMenu* PopupMenu_MoreActions = nullptr;
    class TMenuItem* MenuItem_ContinueA = nullptr;
    class TMenuItem* MenuItem_ContinueB = nullptr;
    class TMenuItem* MenuItem_ContinueAB = nullptr;
    class TMenuItem* MenuItem_WholeCircA = nullptr;
    class TMenuItem* MenuItem_WholeCircB = nullptr;
    TCheckBox* CheckBox_SingleCatPanel = nullptr;

private:
    // While the settings are read, the handlers they run and the unit table
    // each ask for a refresh of the units; the views are refreshed once
    // when the reading is done.
    int unitRefreshHeld_ = 0;
    bool unitRefreshPending_ = false;
    // While a history file's settings are read between the reset of the
    // job before them and the reading of its runs, which starts the job
    // anew, the aim's change deletes no runs of its own.
    bool jobResetHeld_ = false;
    // Makes the controls above and binds their handlers; runs while the
    // window's members are made.
    bool CreateFileControls();
    bool fileControlsMade_ = CreateFileControls();
    // The rotor data set's lines: "[General]", the version, "[Data]" and
    // the balancing settings.
    void WriteRotorDataSet(TStringList* lines);
    UnicodeString VersionText() const;
    void ShowFileError(const char* text, const UnicodeString& file);

public:
    // ---- end of files

    // ==== report: reports (TForm_EquonReport.cpp)
    static constexpr int ReportVariableCount = 83;
    static constexpr int ToleranceCaptionCount = 6;
    // The base's translation switch, then the window's texts in the
    // balancer's domain, the display units, the 83 report variable names,
    // the 6 tolerance captions and the two vibration lists.
    void Localize() override;
    // The report tree with its box, names and the two example reports, and
    // the printer; without a printer the report page is hidden.
    void InitReportsAndPrinter();
    void AddExampleReports();
    // The offered and graphic variables, the instrument type and the
    // caption as the print jobs' title; when the type number is set.
    void SetReportInstrument(int typeNumber);
    // Chooses in the report box a report that fits the job's plane count
    // (one prints plane B's values, the other not), unless the chosen one
    // fits already; when the box is refilled and when the planes change.
    void SelectReportForPlanes();
    // Text of variable index as it prints now; "--" where nothing applies.
    UnicodeString ReportVariableText(int index);
    void ReportTree1PrintVariable(TObject* Sender, int index, PrintableReportVariable*& variable);
    void Button_PrintClick(TObject* Sender);
    void Button_PrinterSettingsClick(TObject* Sender);

    // The page "Berichtsdruck"; made here when the window's page set-up
    // has not placed it.
    TTabSheet* TabSheet_Report = nullptr;
    TReportTree* ReportTree1 = nullptr;
    TComboBox* ComboBox_Reports = nullptr;
    TLabel* Label_Printer = nullptr;
    TButton* Button_Print = nullptr;
    TButton* Button_PrinterSettings = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
    // The process's printer; null without one.
    TPrinter* ReportPrinter = nullptr;
    // The report tree keeps pointers to these arrays.
    UnicodeString ReportVariableNames[ReportVariableCount];
    UnicodeString ToleranceCaptions[ToleranceCaptionCount];
    std::vector<int> ReportVariableIndexes;
    std::vector<int> ReportGraphicIndexes;

    // Whether the aim's result exists (body in TForm_EquonWorkflow.cpp).
    bool IsAimResultAvailable() const;
    // The result chart of a plane of a result main panel as a 24-bit
    // picture on white, the tolerance circle unfilled; null without one.
    // drawing, when given, receives the same chart as vectors.
    // Body in TFrame_MainPanelBalanceResult.cpp.
    std::unique_ptr<TBitmap> GetPlaneChart(TFrame_MainPanel* resultPanel, int plane,
                                           std::unique_ptr<TVectorPicture>* drawing = nullptr);
    // ---- end of report

    // ==== layout: the form's pages, areas and brand line (TForm_EquonLayout.cpp)
    // Parents and places the window's controls on its pages and areas and
    // makes the containers no other part makes; runs once, at the end of the
    // constructor.
    void BuildLayout();
    TPageControl* PageControl_Main = nullptr;
    TTabSheet* TabSheet_Setup = nullptr;
    // The user's change of page: refused while measuring; the settings and
    // the balancing page keep where their areas were scrolled to.
    void PageControl_MainChanging(TObject* Sender, bool& AllowChange);
    void PageControl_MainChange(TObject* Sender);
    int SetupScrollPosition = 0;
    int MeasurementScrollPosition = 0;
    TTabSheet* TabSheet_Tools = nullptr;
    TPageControl* PageControl_Tools = nullptr;
    TTabSheet* TabSheet_Summary = nullptr;
    TTabSheet* TabSheet_Journey = nullptr;
    // The journey charts side by side above the journey table.
    TPanel* Panel_Journey = nullptr;
    TPanel* Panel_JourneyPolar = nullptr;
    class TSplitter* Splitter_Vert = nullptr;
    // The run tree with the job's buttons below it, left of the side panels.
    TPanel* Panel_RunManager = nullptr;
    TPanel* Panel_SetupButtons = nullptr;
    TGroupBox* GroupBox_Quality = nullptr;
    // ---- end of layout
};
