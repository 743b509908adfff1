// The speed-check run: a settings stage that takes the speed range and a
// measurement stage that bins a run-up or coast-down and shows the
// recommended balancing speeds. The run owns the data sets (through its
// collection); the panels read them.
#pragma once

#include "Runs.h"
#include "SpeedCheck.h"
#include "TFrame_MainPanel.h"
#include "TFrame_SidePanel.h"

#include <cstddef>
#include <vector>

class SpeedCheckRunT;
class TGroupBox;
class TImage;
class TLabel;
class TPanel;

// The side panel of the settings stage: the speed range and the ramp advice.
class TFrame_SidePanelSpeedCheckSetup : public TFrame_SidePanel {
public:
    // speedUnit: the speed row of the display units (not owned, may be null).
    TFrame_SidePanelSpeedCheckSetup(TComponent* AOwner, BalanceQuantityT* speedUnit,
                                    TForm_Equon* window = nullptr);
    UnicodeString ClassName() const override { return "TFrame_SidePanelSpeedCheckSetup"; }

    void UnitsChanged() override;
    void CaptionChanged() override;
    // The base's key, then the speed range.
    void GetConfiguration(TStringList* lines, const UnicodeString& prefix) override;
    void SetConfiguration(ConfigIOT* config, const UnicodeString& prefix) override;
    SpeedRangeT GetSpeedRange() const { return Setup.GetSpeedRange(); }

    // The form's controls; the editors and value labels are the setup's.
    TPanel* Panel = nullptr;
    TPanel* Panel_Header = nullptr;
    TGroupBox* GroupBox_Speed = nullptr;
    TLabel* Label_min = nullptr;
    TLabel* Label_max = nullptr;
    TGroupBox* GroupBox_Advise = nullptr;
    TLabel* Label_Exact = nullptr;
    TLabel* Label_Fast = nullptr;
    SpeedCheckSetupT Setup;
};

// The main panel of the measurement stage: chart, evaluation and the grid
// of recommended speeds, read from the bound run's data sets.
class TFrame_MainPanelSpeedCheckMeasurement : public TFrame_MainPanel, public SpeedCheckSourceT {
public:
    explicit TFrame_MainPanelSpeedCheckMeasurement(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_MainPanelSpeedCheckMeasurement"; }

    // The speed view shows no deviation while the speed check is shown.
    void Show() override;
    void StateChanged() override;
    void SetStage(RunStageT* stage) override;
    void UnitsChanged() override;
    void MeasurementStarted() override { Measurement.MeasurementStarted(); }
    void UpdateDisplay() { Measurement.UpdateDisplay(); }
    bool HasRecommendations() const { return Measurement.HasRecommendations(); }

    // The form's controls around the chart and the grid of the measurement.
    TPanel* Panel = nullptr;
    TGroupBox* GroupBox = nullptr;
    TImage* Image_ArrowLeft = nullptr;
    TLabel* Label_Better = nullptr;

    SpeedRangeT GetSpeedRange() const override;
    SpeedCheckPlanesT GetPlanes() const override;
    double GetSpeedDeviation() const override;
    const BalanceQuantityT* GetSpeedUnit() const override { return nullptr; }

    // The settings panel of the bound run's first stage and the run; not
    // owned.
    TFrame_SidePanelSpeedCheckSetup* SetupPanel = nullptr;
    SpeedCheckRunT* Run = nullptr;
    SpeedCheckMeasurementT Measurement;
};

class SpeedCheckRunT : public RunT {
public:
    explicit SpeedCheckRunT(TForm_Equon* window);
    ~SpeedCheckRunT() override;

    void SetDone() override;
    bool IsMeasurementComplete() override { return IsMeasurementPartial(); }
    bool IsMeasurementPartial() override;
    UnicodeString GetPendingText() override;
    void CreateStage(int index) override;
    // A fresh collection over the settings' range, then the stage runs.
    // Stopping is the base's: the stage is done with a recommendation and
    // to do without one.
    void StartMeasurement() override;
    // The run's endpoint leaves the speed vector, then the base stops.
    void StopMeasurement() override;
    // The speed records of the run's endpoint; other modules are ignored.
    void ProcessEndpointData(VAZModule* endpoint) override;
    // The run keys, then, once the run is done or discarded, the data sets
    // of the planes in use.
    void Save(TStringList* lines) const override;
    // The data sets first (a done or discarded run), so that the stages
    // read after them show their evaluation.
    void Load(ConfigIOT& config) override;

    // The speed records the run's endpoint delivered in this cycle (16 bytes
    // each, the speed in Hz first).
    void ProcessSpeedRecords(const void* data, std::size_t bytes);
    // Once per display cycle while this run is current: the channels'
    // vectors and levels (channel i for plane i) into the data sets, then
    // the display. synchronized: every channel's inputs delivered data.
    // integrations: 0 acceleration, 1 velocity, 2 displacement.
    void ProcessVibration(bool synchronized, std::vector<SpeedCheckChannelCycleT>& channels,
                          int integrations);
    // The same with the window's plane channels and measured quantity; the
    // channels' buffers are consumed.
    void ProcessVibration(bool synchronized);

    // The planes in use: the window's vibration channels.
    int PlaneCount() const;

    TFrame_MainPanelSpeedCheckMeasurement* MeasurementPanel = nullptr;
    TFrame_SidePanelSpeedCheckSetup* SetupPanel = nullptr;
    SpeedCheckCollectionT Collection;
};
