/*
 * Turns each state change of a run or stage into updates of its tree row and panels. The base
 * setters store the state and then notify; the stage versions call them first, then deal with the
 * neighbouring stages and report to the run. Done locks the previous stage and reveals the next,
 * while the other four states share HandOverOpen, which does the reverse.
 */
#include "Workflow.h"

#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TFrame_MainPanel.h"
#include "TFrame_SidePanel.h"
#include "Translate.h"
#include "TreeList.h"

namespace {
// Incremented before use and never reset, so the first item gets 1 and a side panel named
// SidePanel_1.
int nextIdentity = 0;
constexpr int runColumn = 0;
} // namespace

ProcedureItemT::ProcedureItemT(TForm_Equon* window)
    : Window(window), Frame_RunManager(window ? window->Frame_RunManager.get() : nullptr),
      identity_(++nextIdentity) {}

ProcedureItemT::~ProcedureItemT() {
    if (Window != nullptr && Window->Destroying) {
        // The window takes its panels and the tree down itself.
        Node = nullptr;
        return;
    }
    MainPanel.reset();
    SidePanel.reset();
    if (Node != nullptr && Node->TreeList() != nullptr)
        Node->TreeList()->Delete(Node);
    Node = nullptr;
}

void ProcedureItemT::Show() {
    if (SidePanel)
        SidePanel->Show();
    if (MainPanel)
        MainPanel->Show();
    if (Window)
        Window->TabSheet_Measurement.HelpContext = HelpContext;
}

void ProcedureItemT::Hide() {
    if (SidePanel)
        SidePanel->Hide();
    if (MainPanel)
        MainPanel->Hide();
}

// The state is stored before the notice goes out, because panels read it back from the item in
// StateChanged.
void ProcedureItemT::SetState(ProcedureItemStateT state) {
    State = state;
    NotifyStateChanged();
}

void ProcedureItemT::SetPending() {
    SetState(ProcedureItemStateT::Pending);
}

void ProcedureItemT::SetDone() {
    SetState(ProcedureItemStateT::Done);
}

void ProcedureItemT::SetDiscarded() {
    SetState(ProcedureItemStateT::Discarded);
}

void ProcedureItemT::SetRunning() {
    SetState(ProcedureItemStateT::Running);
}

void ProcedureItemT::SetInterrupted() {
    SetState(ProcedureItemStateT::Interrupted);
}

void ProcedureItemT::HideNode() {
    if (Node)
        Node->Visible = false;
}

void ProcedureItemT::ShowNode() {
    if (Node)
        Node->Visible = true;
}

// Stores the text first, since a panel told of the change may fetch it from the item.
void ProcedureItemT::SetCaption(const UnicodeString& text) {
    Caption = text;
    if (SidePanel)
        SidePanel->CaptionChanged();
    if (MainPanel)
        MainPanel->CaptionChanged();
    if (Node)
        Node->SetValues(runColumn, TcxValue(text));
}

void ProcedureItemT::NotifyStateChanged() {
    if (Node && Node->TreeList())
        Node->TreeList()->Invalidate();
    if (SidePanel)
        SidePanel->StateChanged();
    if (MainPanel)
        MainPanel->StateChanged();
}

// Call it after SidePanel is assigned. The panel starts hidden, and Show makes it visible.
void ProcedureItemT::AttachSidePanel() {
    if (!SidePanel)
        return;
    SidePanel->SetName("SidePanel_" + UnicodeString(identity_));
    if (Window && Window->CategoryPanel_Procedure)
        SidePanel->SetParent(Window->CategoryPanel_Procedure.get());
    SidePanel->SetAlign(alClient);
    SidePanel->SetVisible(false);
    SidePanel->UpdateSettings();
    SidePanel->SetItem(this);
    TranslateComponent(SidePanel.get(), "Balancer");
}

void ProcedureItemT::Lock() {
    if (SidePanel)
        SidePanel->Lock();
    if (MainPanel)
        MainPanel->Lock();
}

void ProcedureItemT::Unlock() {
    if (SidePanel)
        SidePanel->Unlock();
    if (MainPanel)
        MainPanel->Unlock();
}

void ProcedureItemT::ScrollIntoView() {
    if (!Window)
        return;
    // With FocusPanel 0, or when the chosen panel does not exist, the window does not scroll.
    if (FocusPanel == 1 && MainPanel)
        Window->ScrollInView(MainPanel.get());
    else if (FocusPanel == 2 && SidePanel)
        Window->ScrollInView(SidePanel.get());
}

RunStageT::RunStageT(TForm_Equon* window, RunT* run) : ProcedureItemT(window), Run(run) {}

// Reopens the previous stage for changes and hides what follows. Position counts from one and the
// run's stages from zero, so Position 2 asks for the neighbours of index 1.
void RunStageT::HandOverOpen() {
    const int i = Position - 1;
    if (RunStageT* previous = Run->GetPreviousStage(i))
        previous->Unlock();
    if (RunStageT* next = Run->GetNextStage(i)) {
        // A next stage in another run is hidden together with that run's row, not alone.
        if (next->Run == Run)
            next->HideNode();
        else
            next->Run->HideNode();
    }
    Run->StageChanged(i);
}

void RunStageT::SetPending() {
    ProcedureItemT::SetPending();
    HandOverOpen();
}

void RunStageT::SetRunning() {
    ProcedureItemT::SetRunning();
    HandOverOpen();
}

void RunStageT::SetDiscarded() {
    ProcedureItemT::SetDiscarded();
    HandOverOpen();
}

void RunStageT::SetInterrupted() {
    ProcedureItemT::SetInterrupted();
    HandOverOpen();
}

void RunStageT::SetDone() {
    ProcedureItemT::SetDone();
    const int i = Position - 1;
    if (RunStageT* previous = Run->GetPreviousStage(i))
        previous->Lock();
    // In this phase no further step is revealed, but the previous stage is still locked and the
    // run still told.
    const bool finished = Frame_RunManager && Frame_RunManager->GetCurrentRunPhase() == 4;
    if (!finished) {
        if (RunStageT* next = Run->GetNextStage(i)) {
            if (next->Run == Run)
                next->ShowNode();
            else
                next->Run->ShowNode();
        }
    }
    Run->StageDone(i);
}
