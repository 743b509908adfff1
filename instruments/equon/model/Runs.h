// Runs of a balancing job: the run with its stages, and the balance run that
// measures one vibration vector per revolution and plane, keeps the mass
// changes and holds the results of the balancing calculation.
#pragma once

#include "Equationsolver.h"
#include "ValueRecords.h"
#include "Workflow.h"

#include <complex>
#include <memory>
#include <vector>

class TFrame_Unit;
class TCheckBox;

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
    virtual void StartMeasurement();
    virtual void StopMeasurement();
    virtual void UnitsChanged();

    RunStageT* GetStage(int index) const;
    RunStageT* GetNextStage(int index) const;
    RunStageT* GetPreviousStage(int index) const;

    TFrame_Unit* Frame_Unit;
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
    virtual double GetCorrectionRadius(int plane);

    void SetupMeasurementStage();
    void SetupResultStage();
    void ClearMeasurement();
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
    bool IsUsedForCalculation() const;

    // Per-plane changes of the window, passed to the stages' panels.
    void NotifyAngleConventionChanged(int plane);
    void NotifyFixedPositionsOn(int plane);
    void NotifyFixedPositionsOff(int plane);
    void NotifyFixedPositionCountChanged(int plane, int count);
    void SetPlaneVisible(int plane, bool visible);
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
    bool IsCalculationValid() const;

    std::vector<Complex> VibVectors[2];
    MeanSigmaValueT<Complex> VibVector[2];
    MaxValueT<Complex> MaxVector[2];
    int PlaneMapping[2] = {0, 1};
    int MeasuredPlanes = 1;
    int MaxRounds = 0;
    MinMaxMeanValueT<double> Speed;
    BalancerCalculationT<1, 1> OnePlaneCalculation;
    BalancerCalculationT<2, 2> TwoPlaneCalculation;
    Complex MeasuresSum[2];
    int CalculationResult = 3;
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
    // The revolution frequency's mean, 0 without values.
    double MeanSpeed() const;
};

class InitialBalanceRunT : public BalanceRunT {
public:
    explicit InitialBalanceRunT(TForm_Equon* window);
    void CreateStage(int index) override;
};

class TestBalanceRunT : public BalanceRunT {
public:
    TestBalanceRunT(TForm_Equon* window, int index, bool withResultStage);
    void CreateStage(int index) override;

    bool WithResultStage;
};

class CorrectionBalanceRunT : public BalanceRunT {
public:
    CorrectionBalanceRunT(TForm_Equon* window, int index);
    void CreateStage(int index) override;
};
