// The balancing window, as far as the model reaches it: the instrument base
// with the two plane channels, the main parameters, the display units, the
// run manager and the panels the items are placed on, and the acquisition
// cycle that hands the engine's output to the current run.
#pragma once

#include "EquonChannel.h"
#include "ExtCtrls.h"
#include "MainParamsT.h"
#include "TFrame_Unit.h"
#include "VAZInstrument.h"

#include <memory>
#include <vector>

class TBitBtn;
class BalanceRunT;
class ProcedureItemT;
class TBlockingPanel;
class TCategoryPanel;
class TCategoryPanelGroup;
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
class TFrame_Target;
class TFrame_Tolerance;
class VAZModule;

// The measurement band around the reference speed and how long the
// measurement chain needs to settle in it.
struct SpeedBandT {
    double Upper = 0.0;
    double Lower = 0.0;
    int FilterOrder = 0;
    double SettleTime = 0.0;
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
    int NotifyInputDescriptionChange(VAZInput*) override { return 0; }
    int NotifyOverload(VAZInput*) override { return 0; }
    int NotifyUnderload(VAZInput*) override { return 0; }
    int NotifyGainChange(VAZInput*) override { return 0; }
    int NotifyAutoRangeChange(VAZInput*) override { return 0; }
    int ReconfigureInput(VAZInput*) override { return 0; }
    int SwitchOn() override;
    // Ends a measurement: the state machine goes off, the current run stops
    // its measurement and the planes' endpoints are detached.
    int SwitchOff() override;
    int ApplyTypeNumber(unsigned typeNumber) override;
    // The current run handles the endpoint first, then every plane channel
    // in use keeps its buffer.
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    int ApplyCompany(int) override { return 0; }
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
    struct {
        int HelpContext = 0;
    } TabSheet_Measurement;
    struct {
        double Value = 10.0;
    } VrNumEdit_Rounds;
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
    // ---- end of win

    // ==== chan: channels, signal sources and display units (EquonChannel, TFrame_SignalSource,
    // TFrame_Unit)
    // ---- end of chan

    // ==== params: main parameters (MainParamsT)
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
    void ApplyEditFinished() { SetEditFinished(SetupFinished); }
    void ShowFirstCorrectionSummary();
    // The journey table's mass text of run k (in job order) for plane e:
    // the previous run's mass change when it was taken back, then the run's
    // own; "--" where there is none.
    UnicodeString JourneyMassText(int k, int e) const;
    // Whether the test mass of plane i sat more than 0.1 % inside the rotor
    // radius, so that mass texts name their radius.
    bool IsRadiusShown(int plane) const;
    // The first test run, its mass still to be applied, is built again when
    // it was made for another plane than the first active one.
    void RebuildTestRunForPlane();
    // "AngleRotation" from the first checked zero-angle button, then both
    // planes' zero angle.
    void SetZeroAngle();
    // The quality aim needs the rotor mass and the operating speed.
    void UpdateAimChoices();
    // Asks whether to save before runs after the current one, which hold
    // measured data, are deleted; deletes them in every case.
    void ConfirmOverwriteHiddenRuns();
    // The rotor area as high as the plane images, plane A's rotor data and
    // the quality data below them.
    void UpdateRotorPanelHeight();
    // The unit texts of the speed and rotor-mass labels.
    void UpdateUnitCaptions();
    // Two planes: the journey charts side by side, split in the middle; one
    // plane: plane A's chart alone.
    void UpdateJourneyLayout();
    // The measurement area as high as the selected run's first vibration
    // view.
    void FitMeasurementArea();
    // The group's height: its visible panels, 2 pixels apart.
    static void FitCategoryGroupHeight(TCategoryPanelGroup* group);
    void UpdateAimPanelHeight(bool scroll);
    void ShowMeasurementError();
    void HideMeasurementError();
    bool IsAimResultAvailable() const;
    // The speed view holds its display (the speed view sets it).
    bool SpeedViewPaused = false;
    // The user confirmed the settings; kept here until the window's own
    // section holds the flag.
    bool SetupFinished = false;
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
    // The settings' confirm button, made with the work areas unless the
    // window has one already.
    TBitBtn* cxButton_EditFinished = nullptr;
    // The window's power button; declared here until the window's own
    // section holds it.
    TVrPowerButton* VrPowerButton = nullptr;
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
    // ---- end of result

    // ==== vib: vibration view and measurement-scatter panel
    // ---- end of vib

    // ==== files: history file, main window handlers and rotor data sets (TForm_EquonHistory.cpp,
    // TForm_EquonHandlers.cpp)
    // ---- end of files

    // ==== report: reports (TForm_EquonReport.cpp)
    // ---- end of report
};
