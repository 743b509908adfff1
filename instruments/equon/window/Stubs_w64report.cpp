// Operations of other parts of the window that the reports call, until
// their own bodies land.
#include "TForm_Equon.h"

#include "Graphics.h"
#include "RunManager.h"
#include "Runs.h"

// stub until the workflow control's own lands (TForm_EquonWorkflow.cpp):
// unbalance aims need the last test run measured, vibration aims the
// selected run's measurement.
bool TForm_Equon::IsAimResultAvailable() const {
    const int aim = MainParams.BalanceAim;
    if (!Frame_RunManager)
        return false;
    if (aim >= 0 && aim <= 2)
        return Frame_RunManager->GetCurrentRunPhase() > 1;
    if (aim >= 3 && aim <= 5) {
        const BalanceRunT* run = Frame_RunManager->GetSelectedBalanceRun();
        const RunStageT* measurement = run ? run->GetStage(1) : nullptr;
        return measurement && measurement->State == ProcedureItemStateT::Done;
    }
    return false;
}
