/*
 * Builds a step panel and ties its edit button to a workflow item. A click inverts Input_Finished,
 * and ApplyInputFinished passes the new value to the item as done or running. StateChanged reads
 * the item's state, not the flag, to choose the glyph and to cover the inputs. SetItem has to come
 * first, since without an item a click here changes only the flag.
 */
#include "TFrame_SidePanel.h"

#include "BalancerText.h"
#include "Buttons.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "PxPanels.h"
#include "TForm_Equon.h"
#include "Workflow.h"

#include <algorithm>

TFrame_SidePanel::TFrame_SidePanel(TComponent* AOwner)
    : TFrame_SidePanel(AOwner, dynamic_cast<TForm_Equon*>(AOwner)) {}

TFrame_SidePanel::TFrame_SidePanel(TComponent* AOwner, TForm_Equon* window)
    : TFrame(AOwner), EquonWindow(window) {
    // Both pointers are borrowed from the window. Without one they stay null, and SetEditGlyph
    // records only the image number.
    if (window) {
        RunManager = window->Frame_RunManager.get();
        UnitFrame = &window->Frame_Unit;
    }
    SetBounds(0, 0, 300, 215);
    Hint = BalancerTr("Werte eingeben und hier bestätigen.");
    Panel_Base = new TPanel(this);
    Panel_Base->SetName("Panel_Base");
    Panel_Base->BevelOuter = bvRaised;
    Panel_Base->SetParent(this);
    Panel_Base->SetAlign(alClient);
    cxButton_RunEdit = new TBitBtn(this);
    cxButton_RunEdit->SetName("cxButton_RunEdit");
    cxButton_RunEdit->SetParent(Panel_Base);
    // Below the blocking panel, which leaves the bottom 40 pixels free.
    cxButton_RunEdit->SetBounds(Panel_Base->Width() - 42, Panel_Base->Height() - 40, 40, 40);
    cxButton_RunEdit->SetAnchors(TAnchors{akRight, akBottom});
    cxButton_RunEdit->OnClick = [this](TObject* sender) { cxButton_RunEditClick(sender); };
    BlockingPanel = new TBlockingPanel(this);
    BlockingPanel->SetName("BlockingPanel");
    BlockingPanel->SetParent(Panel_Base);
    BlockingPanel->SetVisible(false);
    Input_Finished.Key = "Input_Finished";
    SetEditGlyph(1);
    Resize();
}

void TFrame_SidePanel::SetEditGlyph(int image) {
    EditGlyph = image;
    if (EquonWindow && EquonWindow->ImageList_ButtonIcons)
        EquonWindow->ImageList_ButtonIcons->GetBitmap(image, cxButton_RunEdit->Glyph);
    cxButton_RunEdit->Invalidate();
}

void TFrame_SidePanel::Resize() {
    TFrame::Resize();
    // The constructor sets the frame's bounds before either panel exists, so a resize at that
    // point must find this check. On a base of 300 by 215 the cover becomes 298 by 175, and the
    // edit button starts right below it at 215 - 40 = 175.
    if (BlockingPanel && Panel_Base)
        BlockingPanel->SetBounds(0, 0, std::max(0, Panel_Base->Width() - 2),
                                 std::max(0, Panel_Base->Height() - 40));
}

void TFrame_SidePanel::ApplyInputFinished() {
    if (Item == nullptr)
        return;
    if (Input_Finished.Value)
        Item->SetDone();
    else
        Item->SetRunning();
}

void TFrame_SidePanel::StateChanged() {
    // A missing item counts as open, as does a state such as Interrupted or Discarded.
    const bool done = Item && Item->State == ProcedureItemStateT::Done;
    SetEditGlyph(done ? 0 : 1);
    BlockingPanel->SetVisible(done);
}

void TFrame_SidePanel::SetItem(ProcedureItemT* item) {
    // Both members are set before the virtual StateChanged, because overrides read the item and
    // its run.
    Item = item;
    BoundRun = item ? item->GetRun() : nullptr;
    StateChanged();
}

void TFrame_SidePanel::GetConfiguration(TStringList* lines, const UnicodeString& prefix) {
    Input_Finished.WriteConfig(lines, UnicodeString(), prefix);
}

void TFrame_SidePanel::SetConfiguration(ConfigIOT* config, const UnicodeString& prefix) {
    Input_Finished.ReadConfig(config, UnicodeString(), prefix);
}

void TFrame_SidePanel::SetEditEnabled(bool enabled) {
    cxButton_RunEdit->SetEnabled(enabled);
}

void TFrame_SidePanel::cxButton_RunEditClick(TObject*) {
    Input_Finished.Value = !Input_Finished.Value;
    ApplyInputFinished();
}
