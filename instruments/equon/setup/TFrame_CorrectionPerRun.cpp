/*
 * Works out one plane's correction for a check run: the unbalance is read from UnbalanceRun, the
 * measures built from it go to CorrectionRun. SetRun picks both runs, ApplyRunSettings fills the
 * embedded set-up, and RunChanged then builds and shows everything, so the runs have to be set
 * first. The revert page lets the worker keep or take back the previous measures; that choice is a
 * flag stored per plane in UnbalanceRun, and changing it alters the unbalance and so leads to new
 * measures.
 */
#include "TFrame_CorrectionPerRun.h"

#include "Classes.h"
#include "EquonChannel.h"
#include "Inihelper.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TFrame_CorrectionPreset.h"
#include "TFrame_MainPanelCorrectionSetup.h"
#include "Translate.h"
#include "Workflow.h"

#include <cmath>

TFrame_CorrectionPerRun::TFrame_CorrectionPerRun(TComponent* AOwner) : TFrame_Correction(AOwner) {
    Panel_ReversionChoice =
        PlaceControl<TPanel>(this, TabSheet_Revert, "Panel_ReversionChoice", 0, 0, 292, 90);
    Panel_ReversionChoice->SetCaption("");
    Panel_ReversionChoice->SetAlign(alTop);
    Label_Reversion = PlaceFixedLabel(this, Panel_ReversionChoice, "Label_Reversion", 8, 8, 276, 32,
                                      "Die Ausgleichmaßnamen des letzten Messlaufs");
    Label_Reversion->WordWrap = true;
    RadioButton_KeepMeasures =
        PlaceControl<TRadioButton>(this, Panel_ReversionChoice, "RadioButton_KeepMeasures", 8, 42,
                                   260, 19, "bleiben erhalten.");
    RadioButton_RevertMeasures =
        PlaceControl<TRadioButton>(this, Panel_ReversionChoice, "RadioButton_RevertMeasures", 8, 64,
                                   260, 19, "werden zurückgenommen.");
    // Checked before OnClick is assigned, so the click handler cannot run while the memo and label
    // it uses are still missing.
    RadioButton_KeepMeasures->SetChecked(true);
    RadioButton_KeepMeasures->OnClick = [this](TObject* s) { RadioButton_LastMeasuresClick(s); };
    RadioButton_RevertMeasures->OnClick = [this](TObject* s) { RadioButton_LastMeasuresClick(s); };
    // Has the same bounds as the choice panel, so showing it covers the two radio buttons once the
    // choice is closed.
    BlockingPanel_Reversion = new TBlockingPanel(this);
    BlockingPanel_Reversion->SetName("BlockingPanel_Reversion");
    BlockingPanel_Reversion->SetParent(TabSheet_Revert);
    BlockingPanel_Reversion->SetBounds(0, 0, 292, 90);
    BlockingPanel_Reversion->SetVisible(false);
    Label_LastMeasures =
        PlaceFixedLabel(this, TabSheet_Revert, "Label_LastMeasures", 8, 96, 120, 16, "Rücknahme:");
    Memo_LastMeasures =
        PlaceControl<TMemo>(this, TabSheet_Revert, "Memo_LastMeasures", 8, 114, 276, 200);
    Memo_LastMeasures->ReadOnly = true;
    Memo_LastMeasures->Font().Style << fsBold;
    Memo_LastMeasures->ScrollBars = ssVertical;
    Panel_RevertEdit =
        PlaceControl<TPanel>(this, TabSheet_Revert, "Panel_RevertEdit", 0, 322, 292, 40);
    Panel_RevertEdit->SetCaption("");
    Panel_RevertEdit->SetAlign(alBottom);
    // The button already exists from the base frame; it only moves into the bottom strip here.
    cxButton_Revert->SetParent(Panel_RevertEdit);
    cxButton_Revert->SetBounds(8, 8, 120, 25);
    TranslateComponent(this, "Balancer");

    // These handlers take the place of the base's for their buttons.
    cxButton_Revert->OnClick = [this](TObject* s) { cxButton_RevertClick(s); };
    // The click methods are not virtual in the base, so a handler bound there would keep calling
    // the base version.
    cxButton_CorrectionEdit->OnClick = [this](TObject* s) { cxButton_CorrectionEditClick(s); };
    cxButton_EditMeasure->OnClick = [this](TObject* s) { cxButton_EditMeasureClick(s); };
}

// The result is zeroed first, so without an UnbalanceRun the plane counts as having no unbalance.
void TFrame_CorrectionPerRun::GetUnbalancePolar(double& magnitude, double& angle) {
    magnitude = 0.0;
    angle = 0.0;
    if (UnbalanceRun)
        UnbalanceRun->GetAimPolar(PlaneIndex, 1, magnitude, angle);
}

std::complex<double> TFrame_CorrectionPerRun::GetUnbalanceVector() {
    if (!UnbalanceRun || PlaneIndex < 0 || PlaneIndex > 1)
        return {};
    return UnbalanceRun->UAim[1][PlaneIndex];
}

// A null stage, or one whose run is of another type, leaves CorrectionRun null. UnbalanceRun comes
// from RunManager instead of the stage, so RunManager has to be set before this call.
void TFrame_CorrectionPerRun::SetRun(RunStageT* stage) {
    RunStage = stage;
    CorrectionRun = stage ? dynamic_cast<CorrectionBalanceRunT*>(stage->Run) : nullptr;
    UnbalanceRun = RunManager ? RunManager->FindCurrentBalanceRun() : nullptr;
}

// Chooses where the set-up is copied from. With CorrectionRun->Index 0 it is the channel's preset;
// with Index 2 it is the same plane's frame in stage 0 of UnbalanceRun, if there is one.
void TFrame_CorrectionPerRun::ApplyRunSettings() {
    TFrame_CorrectionSetup* source = nullptr;
    if (CorrectionRun && CorrectionRun->Index != 0 && UnbalanceRun) {
        if (RunStageT* first = UnbalanceRun->GetStage(0))
            if (auto* panel =
                    dynamic_cast<TFrame_MainPanelCorrectionSetup*>(first->MainPanel.get()))
                if (TFrame_CorrectionPerRun* frame = panel->GetPlaneFrame(PlaneIndex))
                    source = frame->Frame_Setup;
    }
    // The first check run, and one whose previous run did not measure the
    // plane, start from the plane's preferred correction.
    if (!source)
        if (TFrame_CorrectionPreset* preset = Channel ? Channel->Frame_CorrectionPreset : nullptr)
            source = preset->Frame_CorrectionSetup;
    // With neither source the set-up keeps its present values.
    if (!source)
        return;
    // The set-up is copied as configuration text. Writing and reading must use the same suffix and
    // prefix, or the keys would not match.
    TStringList lines;
    source->WriteConfig(&lines, "", "");
    ConfigIOT config(&lines);
    Frame_Setup->ReadConfig(&config, "", "");
}

// Stores the inverse of the current measure's MassChangeKept: a kept mass change gives false,
// nothing to revert. It needs the list from BuildMeasures; without measures the flag stays as it
// was.
void TFrame_CorrectionPerRun::TakeReversionFlag() {
    if (const CorrectionT* c = Current(); c && CorrectionRun)
        CorrectionRun->MassChangeRev[PlaneIndex] = !c->MassChangeKept;
}

void TFrame_CorrectionPerRun::RunChanged() {
    ShowSetupState();
    InitChart();
    ShowTolerance();
    BuildMeasures();
    TakeReversionFlag();
    HandMeasuresToRun();
    UpdateConfirmButtons();
    ShowReversion();
    // Relies on ShowReversion having just set RevertLastMeasures. With nothing to take back the
    // step counts as done at once.
    ReversionFinished = !RevertLastMeasures;
    if (RevertLastMeasures)
        PageControl_Correction->SetActivePage(TabSheet_Revert);
    // Causes no recalculation here: either the reversion is still open, or the radio buttons
    // already match the run's flag.
    UpdateReversionState();
}

// Leaves the reversion flag and the confirm buttons alone, unlike RunChanged. BuildMeasures is
// virtual, so a subclass's version is used.
void TFrame_Correction::Recalculate() {
    InitChart();
    ShowTolerance();
    BuildMeasures();
    HandMeasuresToRun();
}

void TFrame_CorrectionPerRun::FillLastMeasures() {
    Memo_LastMeasures->Lines.Clear();
    if (UnbalanceRun)
        UnbalanceRun->WriteCorrections(&Memo_LastMeasures->Lines, PlaneIndex);
    Memo_LastMeasures->Changed();
}

void TFrame_CorrectionPerRun::ShowReversion() {
    Panel_ReversionChoice->SetVisible(true);
    cxButton_Revert->SetVisible(true);
    RevertLastMeasures = UnbalanceRun && UnbalanceRun->MassChangeRev[PlaneIndex];
    if (RevertLastMeasures)
        RadioButton_RevertMeasures->SetChecked(true);
    else
        RadioButton_KeepMeasures->SetChecked(true);
    Memo_LastMeasures->SetVisible(RevertLastMeasures);
    Label_LastMeasures->SetVisible(RevertLastMeasures);
    FillLastMeasures();
}

// Applies the worker's choice only once the reversion is finished and differs from the run's flag.
// If the flag is true and "keep" is checked, the flag becomes false and the run is recalculated; a
// second call finds both equal and does nothing.
void TFrame_CorrectionPerRun::UpdateReversionState() {
    TFrame_Correction::UpdateReversionState();
    if (ReversionFinished && UnbalanceRun) {
        const bool revert = RadioButton_RevertMeasures->Checked();
        if (revert != UnbalanceRun->MassChangeRev[PlaneIndex]) {
            UnbalanceRun->MassChangeRev[PlaneIndex] = revert;
            // The run has to be brought up to date before the measures are rebuilt, because they
            // are based on the unbalance it returns.
            UnbalanceRun->UpdateAddedUnbalance(PlaneIndex);
            UnbalanceRun->UpdateResult();
            UnbalanceRun->Recalculate();
            InitChart();
            ShowTolerance();
            BuildMeasures();
            HandMeasuresToRun();
        }
    }
    BlockingPanel_Reversion->SetVisible(ReversionFinished && cxButton_Revert->Visible());
}

// An added unbalance of practically zero means there is nothing to take back, so the tab is
// hidden. Without an UnbalanceRun only SetupFinished decides.
void TFrame_CorrectionPerRun::UpdateReversionTab() {
    bool visible = SetupFinished;
    if (UnbalanceRun)
        visible = visible && std::abs(UnbalanceRun->UAdd[PlaneIndex]) > 1e-30;
    TabSheet_Revert->SetTabVisible(visible);
}

void TFrame_CorrectionPerRun::UnitsChanged() {
    TFrame_Correction::UnitsChanged();
    if (UnbalanceRun)
        FillLastMeasures();
}

// Only shows or hides the list; the run's flag stays untouched until UpdateReversionState.
void TFrame_CorrectionPerRun::RadioButton_LastMeasuresClick(TObject*) {
    const bool revert = RadioButton_RevertMeasures->Checked();
    Memo_LastMeasures->SetVisible(revert);
    Label_LastMeasures->SetVisible(revert);
}

void TFrame_CorrectionPerRun::cxButton_RevertClick(TObject* Sender) {
    TFrame_Correction::cxButton_RevertClick(Sender);
    if (ReversionFinished && SwitchPanels())
        PageControl_Correction->SetActivePage(TabSheet_Execution);
}

void TFrame_CorrectionPerRun::cxButton_CorrectionEditClick(TObject* Sender) {
    TFrame_Correction::cxButton_CorrectionEditClick(Sender);
    ShowSetupState();
    // While the set-up is still being edited, the measures built earlier stay in place.
    if (!SetupFinished)
        return;
    InitChart();
    ShowTolerance();
    BuildMeasures();
    TakeReversionFlag();
    HandMeasuresToRun();
    UpdateConfirmButtons();
    if (SwitchPanels())
        PageControl_Correction->SetActivePage(TabSheet_Execution);
}

// Does not call BuildMeasures, which would replace the list: the one the run already holds goes
// through SetMeasures again.
void TFrame_CorrectionPerRun::cxButton_EditMeasureClick(TObject* Sender) {
    TFrame_Correction::cxButton_EditMeasureClick(Sender);
    if (CorrectionRun && PlaneIndex >= 0 && PlaneIndex <= 1)
        CorrectionRun->SetMeasures(std::move(CorrectionRun->Measures[PlaneIndex]), PlaneIndex);
}
