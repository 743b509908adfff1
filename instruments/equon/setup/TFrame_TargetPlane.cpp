/*
 * Works out the target unbalance of one balancing plane from the table rows assigned to it and
 * passes it, together with the on/off switch, to the plane's channel. SetChannel comes first: it
 * fills in the channel, window and table that Column relies on, and without them the target stays
 * 0 and assignments are neither written nor read. The switch shows or hides the plane's column but
 * takes no part in the sum, so the target stays up to date while the switch is off.
 */
#include "TFrame_TargetPlane.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "Classes.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "EquonChannel.h"
#include "TForm_Equon.h"
#include "TFrame_Target.h"

#include <cmath>

namespace target_plane {

// Gives an empty name for a null row or a display index outside the unit list, so the label can be
// built before the units are set up.
UnicodeString UnitName(const BalanceQuantityT* row) {
    if (!row || row->DisplayUnitIndex < 0 ||
        row->DisplayUnitIndex >= static_cast<int>(row->Units.size()))
        return UnicodeString();
    return row->Units[static_cast<size_t>(row->DisplayUnitIndex)];
}

} // namespace target_plane

TFrame_TargetPlane::TFrame_TargetPlane(TComponent* AOwner) : TFrame(AOwner) {
    TargetOn.Key = "TargetUnbalance";
    SetBounds(0, 0, 230, 60);

    GroupBox = new TGroupBox(this);
    GroupBox->SetName("GroupBox");
    GroupBox->SetParent(this);
    GroupBox->SetAlign(alClient);
    GroupBox->SetCaption(BalancerTr(" Zielunwucht Ebene "));
    CheckBox = new TCheckBox(this);
    CheckBox->SetName("CheckBox");
    CheckBox->SetParent(GroupBox);
    CheckBox->SetBounds(10, 24, 17, 17);
    Label = new TLabel(this);
    Label->SetName("Label");
    Label->SetParent(GroupBox);
    Label->SetBounds(34, 26, 180, 13);
    Label->SetCaption("0 gmm / 0°");
    Label->SetEnabled(false);

    CheckBox->OnClick = [this](TObject* s) { CheckBoxClick(s); };
    GroupBox->OnClick = [this](TObject* s) { GroupBoxClick(s); };
    Label->OnClick = [this](TObject* s) { GroupBoxClick(s); };
}

// Passing null drops all three links but leaves the caption and colour as they were.
void TFrame_TargetPlane::SetChannel(EquonChannel* channel) {
    Channel = channel;
    Window = channel ? channel->Window : nullptr;
    Frame_Target = Window ? Window->Frame_Target : nullptr;
    if (!channel)
        return;
    GroupBox->Font().Color = channel->GetPlaneColor();
    // Planes count from 0, so plane 1 becomes 'A' + 1 = "B".
    const char letter[] = {static_cast<char>('A' + channel->GetPlane()), '\0'};
    GroupBox->SetCaption(BalancerTr(" Zielunwucht Ebene ") + UnicodeString(letter));
}

TcxTreeListColumn* TFrame_TargetPlane::Column() const {
    return Frame_Target && Channel ? Frame_Target->PlaneColumn(Channel->GetPlane()) : nullptr;
}

void TFrame_TargetPlane::UpdateTarget() {
    Target = 0.0;
    TcxTreeListColumn* column = Column();
    if (column) {
        TcxTreeList* tree = Frame_Target->cxTreeList_UAdd;
        // The table row index is also the index into the offsets, so the two must keep the same
        // order.
        for (int i = 0; i < tree->Count(); ++i) {
            if (tree->Items(i)->Values(column->ItemIndex()).AsInteger() == 0)
                continue;
            const TargetOffsetT offset = Frame_Target->GetOffset(i);
            // Subtracting gives the opposite of the sum: rows of 2 at angle 0 and 1 at angle π
            // give -2 + 1 = -1, shown as magnitude 1 at π.
            Target -= std::polar(1.0, offset.Ang) * offset.Mag;
        }
    }
    double a = 0.0;
    double phi = 0.0;
    ComplexToPolar(Target, a, phi);
    // Only the label is scaled to display units; Target itself stays in kg·m.
    const BalanceQuantityT* mag =
        Window ? Window->Frame_Unit.FindQuantity(TargetUnbalanceRow) : nullptr;
    const BalanceQuantityT* ang =
        Window ? Window->Frame_Unit.FindQuantity(TargetAngleRow) : nullptr;
    Label->SetCaption(DoubleToAmp(a * DisplayFactor(mag)) + " " + target_plane::UnitName(mag) +
                      " / " + DoubleToDeg(phi * DisplayFactor(ang)) + " " +
                      target_plane::UnitName(ang));
    if (Channel)
        Channel->TargetChanged(TargetOn.Value, Target);
}

void TFrame_TargetPlane::WriteAssignments(TStringList* lines, const UnicodeString& suffix) const {
    TcxTreeListColumn* column = Column();
    if (!lines || !column)
        return;
    TcxTreeList* tree = Frame_Target->cxTreeList_UAdd;
    for (int i = 0; i < tree->Count(); ++i)
        lines->Add("UAddOn" + IntToStr(i) + suffix + "=" +
                   IntToStr(tree->Items(i)->Values(column->ItemIndex()).AsInteger()));
}

void TFrame_TargetPlane::ReadAssignments(ConfigIOT* config, const UnicodeString& suffix) {
    TcxTreeListColumn* column = Column();
    if (!config || !column)
        return;
    TcxTreeList* tree = Frame_Target->cxTreeList_UAdd;
    for (int i = 0; i < tree->Count(); ++i) {
        TcxTreeListNode* node = tree->Items(i);
        // The present cell value serves as the default for the read, which is what preserves it
        // when the key is absent.
        const int current = node->Values(column->ItemIndex()).AsInteger();
        node->SetValues(column->ItemIndex(),
                        config->Read("UAddOn" + IntToStr(i) + suffix, current));
    }
    UpdateTarget();
}

void TFrame_TargetPlane::CheckBoxClick(TObject* /*Sender*/) {
    TargetOn.Value = CheckBox->Checked();
    Label->SetEnabled(TargetOn.Value);
    if (TcxTreeListColumn* column = Column()) {
        column->Visible = TargetOn.Value;
        Frame_Target->UpdatePlaneBand();
    }
    // Hands on the target of the last UpdateTarget; switching does not add up the rows again.
    if (Channel)
        Channel->TargetChanged(TargetOn.Value, Target);
}

// Also serves clicks on the label. It only flips the check box; TargetOn is written in
// CheckBoxClick.
void TFrame_TargetPlane::GroupBoxClick(TObject* /*Sender*/) {
    CheckBox->SetChecked(!CheckBox->Checked());
}
