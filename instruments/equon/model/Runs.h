// Runs of a balancing job: the run with its stages, and the balance run that
// measures one vibration vector per revolution and plane, keeps the mass
// changes and holds the results of the balancing calculation.
#pragma once

#include "CorrectionSettings.h"
#include "Equationsolver.h"
#include "ValueRecords.h"
#include "Workflow.h"

#include <complex>
#include <memory>
#include <vector>

class TFrame_MainPanelCorrectionSetup;
class TFrame_SidePanelBalanceResult;
class TFrame_MainPanelTestSetup;
class TFrame_Unit;
class TBitmap;
class TVectorPicture;
class TCheckBox;
class TLabel;
class TStringList;
class VAZEndpoint;
class VAZModule;

class RunT : public ProcedureItemT {
public:
    explicit RunT(TForm_Equon* window);
    ~RunT() override;

    RunT* GetRun() override { return this; }
    virtual bool IsMeasurementComplete() = 0;
    virtual bool IsMeasurementPartial() = 0;
    virtual UnicodeString GetPendingText() = 0;
    virtual void CreateStage(int index);
    virtual void CreateFirstStage();
    virtual void StageDone(int index);
    virtual void StageChanged(int index);
    // An engine module that delivered output while this run is current;
    // the kinds take what their revolution endpoint brings.
    virtual void ProcessEndpointData(VAZModule* /*endpoint*/) {}
    virtual void StartMeasurement();
    virtual void StopMeasurement();
    virtual void UnitsChanged();
    // The run's keys in a history file: group, index, state, row
    // visibility, revolution frequencies, its side panel's keys, then every
    // stage's keys behind the prefix "RS" + index + "_".
    virtual void Save(TStringList* lines) const;
    // Reads those keys back, each with the current value as default; the
    // stages read are created and their states applied through their
    // setters, so that they hand over as they did.
    virtual void Load(ConfigIOT& config);

    RunStageT* GetStage(int index) const;
    RunStageT* GetNextStage(int index) const;
    RunStageT* GetPreviousStage(int index) const;

    TFrame_Unit* Frame_Unit;
    // One record a revolution (16 bytes, the revolution frequency in Hz
    // first); owned by the window's first plane channel, null without a
    // window.
    VAZEndpoint* RevEndpoint = nullptr;
    std::vector<double> RevFrequencies;
    std::unique_ptr<RunStageT> Stages[3];
    int FirstStage = 0;
    int LastStage = 2;
    int MaxStage = 0;
    int Group = 0;
    int Index = 0;

protected:
    RunStageT* MeasurementStage() const { return Stages[1].get(); }
};

class BalanceRunT : public RunT {
public:
    using Complex = std::complex<double>;

    explicit BalanceRunT(TForm_Equon* window);
    ~BalanceRunT() override;

    void HideNode() override;
    void ShowNode() override;
    bool IsMeasurementComplete() override;
    bool IsMeasurementPartial() override;
    UnicodeString GetPendingText() override;
    void CreateStage(int index) override;
    void StageDone(int index) override;
    void StageChanged(int index) override;
    void StartMeasurement() override;
    void StopMeasurement() override;
    // Revolution frequencies of the revolution endpoint while the window
    // measures, up to MaxRounds in all.
    void ProcessEndpointData(VAZModule* endpoint) override;
    // Rebuilds the texts of the measures of the measured planes, then the
    // panels.
    void UnitsChanged() override;
    // Adopts the measures of a list for a plane (the list is left empty; the
    // run owns its measures and destroys those it held before). The plane's
    // own list is kept as it is. Then the plane's mass change is updated.
    virtual void SetMeasures(CorrectionListT&& list, int plane);
    // The radius at which corrections of a plane are placed: the plane's
    // rotor radius; 0 for a plane whose channel is inactive.
    virtual double GetCorrectionRadius(int plane);
    // The plane's tolerance changed: the panels that show it follow.
    virtual void ToleranceChanged(int plane);
    // The run keys, then the measurement, the results of every plane in the
    // order of the plane mapping and the sections of the planes' measures.
    void Save(TStringList* lines) const override;
    using RunT::Load;
    // Reads the named section of the run manager's loading file, then the
    // run keys from it.
    void Load(const UnicodeString& section);

    void SetupMeasurementStage();
    void SetupResultStage();
    void ClearMeasurement();
    // The measurement panel's views show the run's vibration again.
    void RefreshMeasurementPanel();
    // The revolution endpoint behind a speed vector of the window's speed
    // input, for 1.1 revolutions at the lowest speed the band accepts; the
    // speeds of an earlier attempt are forgotten.
    void ConnectSpeedChain();
    void DetachRevEndpoint();
    void ProcessVibration();
    void UpdateMeasuredPlanes();
    bool IsPlaneMeasured(int plane) const;
    int GetMeasurementCount(int plane) const;
    int GetCurrentMeasurementCount() const;
    Complex GetMeasurement(int plane, int n) const;
    Complex GetConvertedMeasurement(int plane, int n, int magnitudeKind, int quantity) const;
    MeanSigmaValueT<Complex> GetStatistics(int plane) const;
    double GetMaxMagnitude(int plane) const;
    Complex GetVector(int plane, int magnitudeKind, int quantity) const;
    Complex ConvertVector(int magnitudeKind, int quantity, Complex v) const;
    void GetVectorPolar(int plane, int magnitudeKind, int quantity, double& magnitude,
                        double& angle) const;
    void GetVectorPolarDeg(int plane, int magnitudeKind, int quantity, double& magnitude,
                           double& angle) const;
    void GetMaxVectorPolar(int plane, int magnitudeKind, int quantity, double& magnitude,
                           double& angle) const;
    void GetAimPolar(int plane, int aim, double& magnitude, double& angle) const;
    void GetCurrentAimPolar(int plane, double& magnitude, double& angle) const;
    void UpdateAddedUnbalance(int plane);
    // UAdd, URem and the two mass-change flags of a measured plane from its
    // measures: the first measure decides the flags, the finished ones add
    // up to UAdd.
    void UpdateMassChange(int plane);
    // Destroys the plane's measures, then adopts the list's (given the
    // plane's own list, the plane is left without measures).
    void ClearCorrections(CorrectionListT&& list, int plane);
    // The proposal or the reverse-action text of every measure of a
    // measured plane, each followed by an empty line.
    void WriteProposals(TStringList* lines, int plane) const;
    void WriteCorrections(TStringList* lines, int plane) const;
    // Measures of the measured planes, all and the finished ones.
    int CountMeasures() const;
    int CountFinishedMeasures() const;
    bool IsUsedForCalculation() const;

    // Per-plane changes of the window, passed to the stages' panels.
    void NotifyAngleConventionChanged(int plane);
    void NotifyFixedPositionsOn(int plane);
    void NotifyFixedPositionsOff(int plane);
    void NotifyFixedPositionCountChanged(int plane, int count);
    void SetPlaneVisible(int plane, bool visible);
    // The plane's input changed (code as the run manager's ForEachRunSet);
    // the measurement panel's vibration view shows it.
    void SetPlaneValue(int plane, int code);
    void NotifySettingsChanged();

    // The balancing calculation.
    void Recalculate();
    void Calculate();
    void CalculateOnePlane();
    void CalculateTwoPlanes();
    void StoreUnbalance(const Complex* u);
    void UpdateResult();
    void UpdateVibrationAims();
    void CalculateVibrations(bool forced);
    bool IsPlaneInTolerance(int plane) const;
    bool AllPlanesInTolerance() const;
    // The assessment frame's text for the aim vector's magnitude in per
    // cent of the plane's tolerance; for the worst, the largest per cent
    // over the planes the run measures.
    UnicodeString AssessmentText(int plane) const;
    UnicodeString WorstAssessmentText() const;
    // The result chart of a plane as a picture while the measurement stage
    // is done and the run has a result panel; null otherwise. drawing, when
    // given, receives the same chart as vectors.
    std::unique_ptr<TBitmap>
    GetResultChart(int plane, std::unique_ptr<TVectorPicture>* drawing = nullptr) const;
    bool IsCalculationValid() const;
    // A valid result whose calculation kept fewer independent rows than
    // coefficients: the planes' effects cannot be told apart and the
    // proposal is uncertain. The quality class does not tell this: a job's
    // usual rows make a square system, which fits with class 0 whatever
    // the noise.
    bool IsCalculationUncertain() const;
    // A result read from a run file comes without its decomposition: the
    // rank is tested again on the rows it was calculated from (the runs
    // read before the run, and the run itself), for the run and the
    // earlier runs it solved again.
    void CheckReadResult();

    std::vector<Complex> VibVectors[2];
    MeanSigmaValueT<Complex> VibVector[2];
    MaxValueT<Complex> MaxVector[2];
    int PlaneMapping[2] = {0, 1};
    int MeasuredPlanes = 1;
    int MaxRounds = 0;
    MinMaxMeanValueT<double> Speed;
    CorrectionListT Measures[2];
    BalancerCalculationT<1, 1> OnePlaneCalculation;
    BalancerCalculationT<2, 2> TwoPlaneCalculation;
    Complex MeasuresSum[2];
    int CalculationResult = 3;
    // The calculation that gave UCalc its value had a rank below full.
    bool RankDeficient = false;
    UnicodeString ShortCaption;
    Complex UCalc[2];
    Complex UPre[2];
    Complex UAdd[2];
    Complex URem[2];
    Complex UAim[6][2];
    Complex MeanVib[2];
    bool MassChangeRev[2] = {false, false};
    bool MassChangeAdd[2] = {true, true};
    double NormSum = 0.0;
    // The run's second row of the run tree (created and deleted by the run
    // manager).
    TcxTreeListNode* SecondNode = nullptr;
    // The run side panel's "use this run" box; owned by the panel.
    TCheckBox* CheckBox_UseRun = nullptr;

protected:
    template <class F> void ForEachMainPanel(F f) {
        for (auto& stage : Stages)
            if (stage && stage->MainPanel)
                f(*stage->MainPanel);
    }
    // The main panel of the result stage, or null.
    TFrame_MainPanel* ResultMainPanel() const;
    TFrame_SidePanelBalanceResult* ResultSidePanel() const;
    // The result stage's views and verdict show the run's result again.
    void RefreshResultPanels();
    // An earlier run solved again: its views show the new vibration aims.
    void RefreshVibrationAimViews();
    // The revolution frequency's mean, 0 without values.
    double MeanSpeed() const;
};

class InitialBalanceRunT : public BalanceRunT {
public:
    explicit InitialBalanceRunT(TForm_Equon* window);
    void CreateStage(int index) override;
    // A measurement given up starts the speed monitoring afresh; a kept one
    // gives the speed view its reference speed.
    void StopMeasurement() override;
};

class TestBalanceRunT : public BalanceRunT {
public:
    TestBalanceRunT(TForm_Equon* window, int index, bool withResultStage);
    void CreateStage(int index) override;
    // The test mass's own radius from the mass-change panel; the rotor
    // radius until that panel exists.
    double GetCorrectionRadius(int plane) override;
    // The mass-change panel, or null before its stage exists.
    TFrame_MainPanelTestSetup* TestSetupPanel() const;

    bool WithResultStage;
};

class CorrectionBalanceRunT : public BalanceRunT {
public:
    CorrectionBalanceRunT(TForm_Equon* window, int index);
    void CreateStage(int index) override;
    void SetMeasures(CorrectionListT&& list, int plane) override;
    void ToleranceChanged(int plane) override;
    // The mass-change panel, or null before its stage exists.
    TFrame_MainPanelCorrectionSetup* CorrectionSetupPanel() const;
    // How many measures are finished, on the set-up stage's side panel, and
    // the set-up stage's state from that count.
    void UpdateMeasuresText();

    // On the set-up stage's side panel; owned by the panel, null until the
    // stage exists.
    TLabel* Label_Statistics = nullptr;
};
