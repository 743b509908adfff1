/*
 * Gives the kinds of step panel their own controls and their own reaction to workflow changes. The
 * base constructor first makes the edit button and the blocking panel; the kinds then add a header
 * and further controls and hide or disable that button. A measurement panel takes its text and its
 * button from the item's state, whereas a balance run panel follows Input_Finished and
 * recalculates once that flag is set again. The mass change panels ignore state changes and offer
 * a link to the set-up area. Headers are filled from the item or the bound run, so SetItem must
 * precede CaptionChanged.
 */
#include "TFrame_SidePanels.h"

#include "BalancerText.h"
#include "Buttons.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "PxPanels.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "Workflow.h"

#include <algorithm>

namespace {

// The step panel owns the header, but its parent is Panel_Base, so it shares coordinates with the
// controls below it. Several constructors place their first control at 24 + 8 = 32 from the top.
TPanel* NewHeader(TFrame_SidePanel* panel) {
    auto* header = new TPanel(panel);
    header->SetName("Panel_Header");
    header->SetParent(panel->Panel_Base);
    header->SetAlign(alTop);
    header->SetHeight(24);
    return header;
}

TLabel* NewLabel(TFrame_SidePanel* panel, const char* name, const UnicodeString& caption) {
    auto* label = new TLabel(panel);
    label->SetName(name);
    label->SetParent(panel->Panel_Base);
    label->SetCaption(caption);
    return label;
}

// A panel without a run yields an empty text, so a header then keeps only its fixed words.
UnicodeString RunCaption(const TFrame_SidePanel& panel) {
    return panel.BoundRun ? panel.BoundRun->Caption : UnicodeString();
}

} // namespace

// ------------------------------------------------------------- no set-up

TFrame_SidePanelNoSetup::TFrame_SidePanelNoSetup(TComponent* AOwner, TForm_Equon* window)
    : TFrame_SidePanel(AOwner, window) {
    HelpContext = 4292;
    Panel_Header = NewHeader(this);
    Label = NewLabel(this, "Label", UnicodeString());
    cxButton_RunEdit->SetVisible(false);
}

void TFrame_SidePanelNoSetup::StateChanged() {
    TFrame_SidePanel::StateChanged();
    // The base has just covered the panel if the item is done. The edit button that would open it
    // again is hidden in this kind, so the cover must come off afterwards.
    BlockingPanel->SetVisible(false);
}

void TFrame_SidePanelNoSetup::CaptionChanged() {
    Panel_Header->SetCaption(Item ? Item->Caption : UnicodeString());
}

// ----------------------------------------------------------- measurement

TFrame_SidePanelMeasurement::TFrame_SidePanelMeasurement(TComponent* AOwner, TForm_Equon* window)
    : TFrame_SidePanel(AOwner, window) {
    HelpContext = 4545;
    Panel_Header = NewHeader(this);
    Label_State = NewLabel(this, "Label_State", UnicodeString());
    // The state texts are sentences: they wrap within the panel.
    Label_State->WordWrap = true;
    Label_State->SetBounds(8, Panel_Header->Height() + 8, std::max(0, Panel_Base->Width() - 16),
                           26);
    Label_State->SetAnchors(TAnchors{akLeft, akTop, akRight});
    cxButton_LitterBin = new TBitBtn(this);
    cxButton_LitterBin->SetName("cxButton_LitterBin");
    cxButton_LitterBin->SetParent(Panel_Base);
    cxButton_LitterBin->SetBounds(8, Panel_Base->Height() - 34, 180, 30);
    cxButton_LitterBin->SetAnchors(TAnchors{akLeft, akBottom});
    cxButton_LitterBin->OnClick = [this](TObject* sender) { cxButton_LitterBinClick(sender); };
    // The flag starts as finished, and no click inverts it here because the edit button is hidden.
    Input_Finished.Value = true;
    BlockingPanel->SetVisible(false);
    cxButton_RunEdit->SetVisible(false);
    SetLitterGlyph(0);
    cxButton_LitterBin->SetEnabled(false);
}

void TFrame_SidePanelMeasurement::SetLitterGlyph(int image) {
    LitterGlyph = image;
    if (EquonWindow && EquonWindow->cxImageList_Litter)
        EquonWindow->cxImageList_Litter->GetBitmap(image, cxButton_LitterBin->Glyph);
    cxButton_LitterBin->Invalidate();
}

// Does not call the base, so a done measurement leaves the blocking panel hidden. Pending and
// Running only disable the discard button; its last caption and glyph stay as they were.
void TFrame_SidePanelMeasurement::StateChanged() {
    if (Item == nullptr)
        return;
    switch (Item->State) {
    case ProcedureItemStateT::Pending:
        Label_State->SetCaption(BoundRun ? BoundRun->GetPendingText() : UnicodeString());
        cxButton_LitterBin->SetEnabled(false);
        break;
    case ProcedureItemStateT::Running:
        Label_State->SetCaption(BalancerTr("Diese Messung wird gerade durchgeführt."));
        cxButton_LitterBin->SetEnabled(false);
        break;
    // Both states can be discarded, so they share the button's set-up and differ only in the
    // sentence shown. The click handler tests the same two states.
    case ProcedureItemStateT::Done:
    case ProcedureItemStateT::Interrupted:
        Label_State->SetCaption(Item->State == ProcedureItemStateT::Done
                                    ? BalancerTr("Diese Messung wurde bereits durchgeführt.")
                                    : BalancerTr("Diese Messung wurde unterbrochen."));
        cxButton_LitterBin->SetEnabled(true);
        SetLitterGlyph(0);
        cxButton_LitterBin->SetCaption(BalancerTr("Messung verwerfen"));
        break;
    case ProcedureItemStateT::Discarded:
        Label_State->SetCaption(BalancerTr("Diese Messung wurde verworfen."));
        cxButton_LitterBin->SetEnabled(true);
        SetLitterGlyph(1);
        cxButton_LitterBin->SetCaption(BalancerTr("Messung wiederherstellen"));
        break;
    }
}

// Lock and Unlock act on the discard button in place of the hidden edit button, so neither calls
// the base.
void TFrame_SidePanelMeasurement::Lock() {
    cxButton_LitterBin->SetEnabled(false);
}

void TFrame_SidePanelMeasurement::Unlock() {
    cxButton_LitterBin->SetEnabled(true);
}

void TFrame_SidePanelMeasurement::CaptionChanged() {
    Panel_Header->SetCaption(BalancerTr("Schwingungsmessung für ") + RunCaption(*this));
}

void TFrame_SidePanelMeasurement::cxButton_LitterBinClick(TObject*) {
    if (Item == nullptr)
        return;
    // One button works in both directions. This test has to agree with the captions chosen in
    // StateChanged, or a click would do the opposite of what the button says.
    if (Item->State == ProcedureItemStateT::Done || Item->State == ProcedureItemStateT::Interrupted)
        Item->SetDiscarded();
    else if (BoundRun)
        // The run settles the stage from what it recorded.
        BoundRun->StopMeasurement();
    // Reached after both branches, even when no run was bound to restore from.
    if (EquonWindow)
        EquonWindow->UpdateCategoryPanels();
}

// ----------------------------------------------------------- balance run

TFrame_SidePanelBalanceRun::TFrame_SidePanelBalanceRun(TComponent* AOwner, TForm_Equon* window)
    : TFrame_SidePanel(AOwner, window) {
    HelpContext = 4623;
    EditHelpContext = 4625;
    Panel_Header = NewHeader(this);
    CheckBox_UseRun = new TCheckBox(this);
    CheckBox_UseRun->SetName("CheckBox_UseRun");
    CheckBox_UseRun->SetParent(Panel_Base);
    CheckBox_UseRun->SetBounds(8, Panel_Header->Height() + 8, 280, 34);
    CheckBox_UseRun->SetCaption(
        BalancerTr("Dieser Messlauf wird zur Berechnung der Unwucht verwendet."));
    CheckBox_UseRun->SetChecked(true);
    // While the run is used the blocking panel lies over its check box.
    BlockingPanel->BringToFront();
    // On a base 215 high the cover reaches down to 175, so the check box at 32 to 66 is out of
    // reach until Input_Finished is cleared.
    BlockingPanel->SetVisible(true);
    // Stays disabled until SetEditEnabled finds a bound run of group 2.
    cxButton_RunEdit->SetEnabled(false);
    Input_Finished.Value = true;
}

// Replaces the base's step, so the item is set neither done nor running. The first click on a new
// panel turns the flag from true to false and uncovers the check box; the second covers it again
// and recalculates. A bound run that is no BalanceRunT is left alone.
void TFrame_SidePanelBalanceRun::ApplyInputFinished() {
    StateChanged();
    if (Input_Finished.Value)
        if (auto* run = dynamic_cast<BalanceRunT*>(BoundRun))
            run->Recalculate();
}

void TFrame_SidePanelBalanceRun::StateChanged() {
    SetEditGlyph(Input_Finished.Value ? 0 : 1);
    BlockingPanel->SetVisible(Input_Finished.Value);
}

void TFrame_SidePanelBalanceRun::CaptionChanged() {
    Panel_Header->SetCaption(RunCaption(*this));
}

void TFrame_SidePanelBalanceRun::GetConfiguration(TStringList* lines, const UnicodeString& prefix) {
    TFrame_SidePanel::GetConfiguration(lines, prefix);
    if (lines)
        lines->Add(prefix + "UseRunForCalculation=" + ValueToString(CheckBox_UseRun->Checked()));
}

// The present check state is the default, so a configuration without the key leaves the box as it
// is.
void TFrame_SidePanelBalanceRun::SetConfiguration(ConfigIOT* config, const UnicodeString& prefix) {
    TFrame_SidePanel::SetConfiguration(config, prefix);
    if (config)
        CheckBox_UseRun->SetChecked(
            config->Read(prefix + "UseRunForCalculation", CheckBox_UseRun->Checked()));
}

// The base's Lock and Unlock arrive here through the virtual call, so Unlock on a run of another
// group still leaves the button disabled. BoundRun is tested before its Group is read.
void TFrame_SidePanelBalanceRun::SetEditEnabled(bool enabled) {
    cxButton_RunEdit->SetEnabled(enabled && BoundRun && BoundRun->Group == 2);
}

// ----------------------------------------------------------- mass change

TFrame_SidePanelMassChange::TFrame_SidePanelMassChange(TComponent* AOwner, TForm_Equon* window,
                                                       int helpContext,
                                                       const UnicodeString& linkCaption)
    : TFrame_SidePanel(AOwner, window) {
    HelpContext = helpContext;
    Panel_Header = NewHeader(this);
    Label_Explanation = NewLabel(this, "Label_Explanation", UnicodeString());
    // The explanation is a sentence: it wraps within the panel, above the
    // link at the bottom.
    Label_Explanation->WordWrap = true;
    // On a base of 300 by 215 the label is 284 wide and 215 - 24 - 40 = 151 high. It ends at 32 +
    // 151 = 183, 8 pixels above the link at 191. The lower limit of 0 prevents negative sizes on a
    // smaller base.
    Label_Explanation->SetBounds(8, Panel_Header->Height() + 8,
                                 std::max(0, Panel_Base->Width() - 16),
                                 std::max(0, Panel_Base->Height() - Panel_Header->Height() - 40));
    Label_Explanation->SetAnchors(TAnchors{akLeft, akTop, akRight});
    Label_LinkToCorrection = NewLabel(this, "Label_LinkToCorrection", linkCaption);
    // At the bottom whatever height the procedure area gives the panel.
    Label_LinkToCorrection->SetTop(Panel_Base->Height() - 24);
    Label_LinkToCorrection->SetAnchors(TAnchors{akLeft, akBottom});
    Label_LinkToCorrection->OnClick = [this](TObject* sender) {
        Label_LinkToCorrectionClick(sender);
    };
    // With the edit button hidden nothing could lift the cover by hand. StateChanged is empty for
    // this kind, so item changes do not raise it.
    cxButton_RunEdit->SetVisible(false);
    BlockingPanel->SetVisible(false);
}

void TFrame_SidePanelMassChange::CaptionChanged() {
    Panel_Header->SetCaption(BalancerTr("Masseänderung für ") + RunCaption(*this));
}

void TFrame_SidePanelMassChange::Label_LinkToCorrectionClick(TObject*) {
    if (EquonWindow)
        EquonWindow->ScrollInView(EquonWindow->CategoryPanel_Setup.get());
}

TFrame_SidePanelTestSetup::TFrame_SidePanelTestSetup(TComponent* AOwner, TForm_Equon* window)
    : TFrame_SidePanelMassChange(AOwner, window, 4581, BalancerTr("Zu den Einstellungen")) {
    // The shared constructor has already placed the label, so only its text is set here.
    Label_Explanation->SetCaption(
        BalancerTr("Beim Testlauf verändern Sie die Masse- verteilung gezielt, um eine Änderung "
                   "des Schwingungsverhaltens hervorzurufen."));
}

TFrame_SidePanelCorrectionSetup::TFrame_SidePanelCorrectionSetup(TComponent* AOwner,
                                                                 TForm_Equon* window)
    : TFrame_SidePanelMassChange(AOwner, window, 5022, BalancerTr("Zu den Ausgleichmaßnahmen")) {
    // The count of measures done stands where the test run explains itself.
    Label_Explanation->SetVisible(false);
    Label_Statistics = NewLabel(this, "Label_Statistics", UnicodeString());
    Label_Statistics->WordWrap = true;
    // Copied while the base still has the size the explanation was laid out for. Anchored at the
    // bottom too, the label grows with the panel: on a base 40 pixels higher it ends at 223 and
    // the link starts at 231, which keeps the gap of 8.
    Label_Statistics->SetBoundsRect(Label_Explanation->BoundsRect());
    // It keeps above the link whatever height the procedure area gives.
    Label_Statistics->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
}
