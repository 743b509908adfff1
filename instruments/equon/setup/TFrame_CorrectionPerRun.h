// The correction display of a check run for one plane: the unbalance to
// correct comes from the last finished run, the measures go to the check
// run, the set-up starts as a copy of the previous check run's (or of the
// plane's preferred correction), and the reversion page asks whether the
// previous run's measures stay on the rotor or are taken back.
#pragma once

#include "TFrame_Correction.h"

class RunStageT;

class TFrame_CorrectionPerRun : public TFrame_Correction {
public:
    explicit TFrame_CorrectionPerRun(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_CorrectionPerRun"; }

    void UpdateReversionState() override;
    void GetUnbalancePolar(double& magnitude, double& angle) override;
    std::complex<double> GetUnbalanceVector() override;
    void RunChanged() override;
    void UnitsChanged() override;
    void UpdateReversionTab() override;

    // The stage's run as the check run, the last finished run as the source
    // of the unbalance.
    void SetRun(RunStageT* stage);
    // The correction set-up copied from the previous check run's set-up of
    // this plane, or from the plane's preferred correction.
    void ApplyRunSettings();
    void ShowReversion();

    void RadioButton_LastMeasuresClick(TObject* Sender);
    void cxButton_RevertClick(TObject* Sender);
    void cxButton_CorrectionEditClick(TObject* Sender);
    void cxButton_EditMeasureClick(TObject* Sender);

    TPanel* Panel_ReversionChoice = nullptr;
    TLabel* Label_Reversion = nullptr;
    TRadioButton* RadioButton_KeepMeasures = nullptr;
    TRadioButton* RadioButton_RevertMeasures = nullptr;
    TBlockingPanel* BlockingPanel_Reversion = nullptr;
    TLabel* Label_LastMeasures = nullptr;
    TMemo* Memo_LastMeasures = nullptr;
    TPanel* Panel_RevertEdit = nullptr;

    // Not owned.
    RunStageT* RunStage = nullptr;
    bool RevertLastMeasures = false;

private:
    // The check run's reversion flag of this plane from the current measure.
    void TakeReversionFlag();
    void FillLastMeasures();
};
