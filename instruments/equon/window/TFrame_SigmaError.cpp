/*
 * Builds the warning area with its four choices and carries out the one the user clicks. The three
 * repeat choices go through DiscardMeasurement, which closes the area and marks stage 1 of the run
 * as discarded, and then lead the user to the place where the repeat is prepared. The fourth keeps
 * the measurement and recalculates. The handlers share Run and Window, and either may be null: the
 * steps that need the missing one are skipped.
 */
#include "TFrame_SigmaError.h"

#include "Buttons.h"
#include "CategoryPanels.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_MainPanelTestSetup.h"
#include "Translate.h"
#include "TreeList.h"
#include "Vr.h"

TFrame_SigmaError::TFrame_SigmaError(TComponent* AOwner, TForm_Equon* window)
    : TFrame(AOwner), Window(window) {
    SetBounds(0, 0, 603, LaidOutHeight);
    Panel1 = PlaceControl<TPanel>(this, this, "Panel1", 0, 0, 603, 41,
                                  "Die Messgenauigkeit ist gefährdet!");
    Panel1->SetAlign(alTop);
    Panel1->Font().Style << fsBold;
    Panel1->Font().Color = clMaroon;
    Label1 = PlaceFixedLabel(this, this, "Label1", 16, 56, 571, 40,
                             "Die von der Testmasse hervorgerufene Schwingungsänderung ist zu "
                             "klein. Wählen Sie eine Aktion:");
    Label1->WordWrap = true;
    GroupBox1 = PlaceControl<TGroupBox>(this, this, "GroupBox1", 16, 104, 571, 200,
                                        " Messgenauigkeit verbessern ");
    Button_Repeat = PlaceControl<TButton>(this, GroupBox1, "Button_Repeat", 16, 28, 539, 41,
                                          "Die Testmasse wurde vergessen, Messlauf wiederholen");
    Button_RepeatWithOtherCalMass =
        PlaceControl<TButton>(this, GroupBox1, "Button_RepeatWithOtherCalMass", 16, 84, 539, 41,
                              "Den Testlauf mit einer anderen Testmasse wiederholen.");
    Button_RepeatWithMoreRev =
        PlaceControl<TButton>(this, GroupBox1, "Button_RepeatWithMoreRev", 16, 140, 539, 41,
                              "Den Testlauf mit mehr Umdrehungen wiederholen.");
    Button_IgnoreAndContinue =
        PlaceControl<TButton>(this, this, "Button_IgnoreAndContinue", 16, 381, 571, 41,
                              "Diese Warnung ignorieren und weitermachen.");
    // Anchored to the bottom, the button keeps its laid-out gap: 438 − (381 + 41) = 16.
    // LeastHeight relies on this.
    Button_IgnoreAndContinue->SetAnchors(TAnchors() << akLeft << akRight << akBottom);
    Button_Repeat->OnClick = [this](TObject* s) { Button_RepeatClick(s); };
    Button_RepeatWithOtherCalMass->OnClick = [this](TObject* s) {
        Button_RepeatWithOtherCalMassClick(s);
    };
    Button_RepeatWithMoreRev->OnClick = [this](TObject* s) { Button_RepeatWithMoreRevClick(s); };
    Button_IgnoreAndContinue->OnClick = [this](TObject* s) { Button_IgnoreAndContinueClick(s); };
    // Translation comes last because the captions have to exist before they can be translated.
    TranslateComponent(this, "Balancer");
}

// In the original layout this is 304 (bottom of the group box) + 16 + 41 + 16 = 377, so the frame
// can shrink by 61 from LaidOutHeight before the button comes closer to the group box than its
// gap.
int TFrame_SigmaError::LeastHeight() const {
    // The button keeps its distance to the bottom whatever the height.
    const int gap =
        Height() - (Button_IgnoreAndContinue->Top() + Button_IgnoreAndContinue->Height());
    return GroupBox1->Top() + GroupBox1->Height() + gap + Button_IgnoreAndContinue->Height() + gap;
}

// The area closes even when there is no run or the run has no stage 1.
void TFrame_SigmaError::DiscardMeasurement() {
    if (Window)
        Window->HideMeasurementError();
    if (RunStageT* stage = Run ? Run->GetStage(1) : nullptr)
        stage->SetDiscarded();
}

// Does nothing unless the stage, its tree row and the run manager all exist.
void TFrame_SigmaError::FocusStage(int index) {
    RunStageT* stage = Run ? Run->GetStage(index) : nullptr;
    if (!stage || !stage->Node || !Window || !Window->Frame_RunManager)
        return;
    stage->Node->MakeVisible();
    Window->Frame_RunManager->cxTreeList_Runs->SetFocusedNode(stage->Node);
}

// Only prepares the repeat: stage 1 is discarded and focused, but no measurement is started here.
void TFrame_SigmaError::Button_RepeatClick(TObject*) {
    DiscardMeasurement();
    FocusStage(1);
    if (Window)
        Window->UpdateCategoryPanels();
}

// Discards stage 1 like the plain repeat but focuses stage 0, whose setup holds the test mass.
void TFrame_SigmaError::Button_RepeatWithOtherCalMassClick(TObject*) {
    DiscardMeasurement();
    FocusStage(0);
    // The cast gives null for a null Run and for a run of another type; the handler then ends
    // after discarding and focusing.
    auto* test = dynamic_cast<TestBalanceRunT*>(Run);
    TFrame_MainPanelTestSetup* panel = test ? test->TestSetupPanel() : nullptr;
    if (!panel)
        return;
    panel->cxButton_Edit->Click();
    panel->SetFocus();
    if (panel->Frame_Cal && panel->Frame_Cal->VrNumEdit_Mass) {
        panel->Frame_Cal->VrNumEdit_Mass->SetFocus();
        panel->Frame_Cal->VrNumEdit_Mass->SelectAll();
    }
}

// The plain repeat runs first. Page and panel are opened before the field is focused, since a VCL
// control must be visible to take the focus.
void TFrame_SigmaError::Button_RepeatWithMoreRevClick(TObject* Sender) {
    Button_RepeatClick(Sender);
    if (!Window)
        return;
    // The revolutions are set on the settings page, which opens for editing.
    if (Window->PageControl_Main && Window->TabSheet_Setup)
        Window->PageControl_Main->SetActivePage(Window->TabSheet_Setup);
    if (Window->cxButton_EditFinished)
        Window->cxButton_EditFinished->Click();
    if (TCategoryPanel* panel = Window->CategoryPanel_MeasurementSetup) {
        panel->Expand();
        if (Window->CategoryPanelGroup_Setup)
            Window->CategoryPanelGroup_Setup->ScrollInView(panel);
    }
    if (VAzNumEdit* rounds = Window->VrNumEdit_Rounds) {
        rounds->SetFocus();
        rounds->SelectAll();
    }
}

// Nothing is discarded, so the recalculation works with the measurement as it stands.
void TFrame_SigmaError::Button_IgnoreAndContinueClick(TObject*) {
    if (Run)
        Run->Recalculate();
    if (Window)
        Window->HideMeasurementError();
}

// The window is passed twice, as the owner that frees the frame and as the target of its handlers.
// The frame stays hidden until a problem is shown.
TFrame_SigmaError* TForm_Equon::MakeSigmaError(TForm_Equon* window) {
    auto* frame = new TFrame_SigmaError(window, window);
    frame->SetName("Frame_SigmaError");
    frame->SetVisible(false);
    return frame;
}
