/*
 * Binds a step panel to its window and later to a stage and that stage's run; the pointers stay
 * null without them. It also shares the panel's width between two plane views.
 */
#include "TFrame_MainPanel.h"

#include "TForm_Equon.h"
#include "Workflow.h"

#include <algorithm>

TFrame_MainPanel::TFrame_MainPanel(TComponent* AOwner)
    : TFrame_MainPanel(AOwner, dynamic_cast<TForm_Equon*>(AOwner)) {}

TFrame_MainPanel::TFrame_MainPanel(TComponent* AOwner, TForm_Equon* window)
    : TFrame(AOwner), EquonWindow(window) {
    if (window) {
        RunManager = window->Frame_RunManager.get();
        UnitFrame = &window->Frame_Unit;
    }
    SetBounds(0, 0, DefaultWidth, DefaultHeight);
}

void TFrame_MainPanel::SetStage(RunStageT* stage) {
    Stage = stage;
    BoundRun = stage ? stage->GetRun() : nullptr;
}

void TFrame_MainPanel::SplitPlaneViews(TControl* a, TControl* b, int least) {
    // An odd pixel goes to the second view: 701 wide gives 350 and 351. With 500 and a least width
    // of 300 both stay at 300 and reach past the panel.
    const int half = std::max(least, ClientWidth() / 2);
    a->SetWidth(half);
    b->SetWidth(std::max(least, ClientWidth() - half));
}
