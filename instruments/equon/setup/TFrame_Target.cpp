/*
 * Keeps a fixed-size list of unbalances that are mounted later, shows it as an editable table and
 * has the plane frames renew their targets when it changes. The amounts and angles live in Offsets
 * in base units, and Params holds one parameter for each of them with key, unit and limits; the
 * names exist in the table cells alone. Initialize must run before UpdateTargetTable, which fills
 * the cells from the parameters and links each row to its entry. An edit takes the opposite way:
 * the cell's number is converted to base units, stored in Offsets and followed by an update of the
 * plane frames. Row i of the table belongs to entry i throughout, so the rows must not be sorted
 * or removed.
 */
#include "TFrame_Target.h"

#include "BalancerText.h"
#include "Classes.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "TFrame_CorrectionSetup.h"
#include "TForm_Equon.h"
#include "TFrame_TargetPlane.h"

#include <cmath>

namespace target_frame {

// Name of the row's display unit; empty for a damaged unit index.
UnicodeString UnitName(const BalanceQuantityT* row) {
    // The negative test comes before the cast to size_t below, which would turn −1 into a huge
    // index.
    if (!row || row->DisplayUnitIndex < 0 ||
        row->DisplayUnitIndex >= static_cast<int>(row->Units.size()))
        return UnicodeString();
    return row->Units[static_cast<size_t>(row->DisplayUnitIndex)];
}

// The name is more than a label: PlaneFrame finds the two plane frames by the names given here, so
// renaming one breaks that lookup.
template <class C> C* Make(TComponent* owner, TWinControl* parent, const char* name) {
    auto* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

TcxTreeListColumn* MakeColumn(TcxTreeList* tree, TcxTreeListBand* band,
                              const UnicodeString& caption, TcxColumnKind kind, int width) {
    TcxTreeListColumn* column = tree->CreateColumn(band);
    column->Caption = caption;
    column->Kind = kind;
    column->Width = width;
    return column;
}

} // namespace target_frame

TFrame_Target::TFrame_Target(TComponent* AOwner) : TFrame(AOwner) {
    using target_frame::Make;
    using target_frame::MakeColumn;
    SetBounds(0, 0, 640, 330);

    Image_Target = Make<TImage>(this, this, "Image_Target");
    Image_Target->SetBounds(8, 8, 150, 150);
    Label_Text = Make<TLabel>(this, this, "Label_Text");
    Label_Text->SetAutoSize(false);
    Label_Text->WordWrap = true;
    Label_Text->SetBounds(8, 166, 150, 150);
    Label_Text->SetCaption(
        BalancerTr("Nachträglich montierte Unwuchten können durch eine entgegengesetzt "
                   "wirkende Zielunwucht neutralisiert werden. Das Programm führt Sie in der "
                   "Anzeige auf Null. Tatsächlich wird jedoch die Zielunwucht erzeugt."));

    Frame_TargetPlane_1 = Make<TFrame_TargetPlane>(this, this, "Frame_TargetPlane_1");
    Frame_TargetPlane_1->SetBounds(166, 8, 230, 60);
    Frame_TargetPlane_2 = Make<TFrame_TargetPlane>(this, this, "Frame_TargetPlane_2");
    Frame_TargetPlane_2->SetBounds(404, 8, 230, 60);

    cxTreeList_UAdd = Make<TcxTreeList>(this, this, "cxTreeList_UAdd");
    cxTreeList_UAdd->SetBounds(166, 76, 468, 246);
    Band_UAdd = cxTreeList_UAdd->CreateBand(BalancerTr("Nachträglich montierte Unwuchten"));
    Band_Plane = cxTreeList_UAdd->CreateBand(BalancerTr("in Ebene"));
    cxCol_UAddName = MakeColumn(cxTreeList_UAdd, Band_UAdd, BalancerTr("Bezeichnung"), ckText, 160);
    cxCol_UAddMag = MakeColumn(cxTreeList_UAdd, Band_UAdd, "gmm", ckSpinFloat, 90);
    cxCol_UAddAngle = MakeColumn(cxTreeList_UAdd, Band_UAdd, "°", ckSpinFloat, 70);
    cxCol_UAdd_1 = MakeColumn(cxTreeList_UAdd, Band_Plane, "A", ckCheckBox, 30);
    cxCol_UAdd_2 = MakeColumn(cxTreeList_UAdd, Band_Plane, "B", ckCheckBox, 30);
    // Both plane columns and their band start hidden. Whoever shows a column has to call
    // UpdatePlaneBand afterwards, or the band stays hidden.
    for (TcxTreeListColumn* column : {cxCol_UAdd_1, cxCol_UAdd_2}) {
        column->AllowGrayed = true;
        column->Visible = false;
    }
    Band_Plane->Visible = false;

    // Creates one row per entry, in the order of Offsets. The default names count from 1 while the
    // configuration keys count from 0, so row "<1>" is stored under UAdd0.
    for (int i = 0; i < OffsetCount; ++i) {
        TcxTreeListNode* node = cxTreeList_UAdd->Add();
        node->SetValues(cxCol_UAddName->ItemIndex(), "<" + IntToStr(i + 1) + ">");
        node->SetValues(cxCol_UAdd_1->ItemIndex(), 0);
        node->SetValues(cxCol_UAdd_2->ItemIndex(), 0);
    }

    cxTreeList_UAdd->OnEditValueChanged = [this](TcxTreeList* s, TcxTreeListColumn* c) {
        cxTreeList_UAddEditValueChanged(s, c);
    };
    cxCol_UAddMag->OnGetEditingProperties = [this](TcxTreeListColumn* s, TcxTreeListNode* n,
                                                   TcxEditProperties& p) {
        cxCol_UAddMagGetEditProperties(s, n, p);
    };
    cxCol_UAddAngle->OnGetEditingProperties = [this](TcxTreeListColumn* s, TcxTreeListNode* n,
                                                     TcxEditProperties& p) {
        cxCol_UAddAngleGetEditProperties(s, n, p);
    };
}

// Null until Initialize has set the window, so callers must be able to handle a missing quantity.
BalanceQuantityT* TFrame_Target::Row(int row) const {
    return Window ? Window->Frame_Unit.FindQuantity(row) : nullptr;
}

// The window is stored before the early return, so a later call replaces Window but leaves the
// parameters with the units of the first call.
void TFrame_Target::Initialize(TForm_Equon* window) {
    Window = window;
    // A second call must not register every key twice.
    if (Params.ParamCount() > 0)
        return;
    for (int i = 0; i < OffsetCount; ++i) {
        const UnicodeString key = "UAdd" + IntToStr(i);
        // The parameter is made from the entry's own member, and ShowCell and ApplyCellFormat
        // later look it up by that same member. Offsets therefore has to stay in place as long as
        // Params is used.
        auto mag = std::make_unique<GUIParamT<double>>(Offsets[static_cast<size_t>(i)].Mag);
        mag->Key = key + "Mag";
        mag->Unit = Row(TargetUnbalanceRow);
        // An amount is never negative here; the opposite direction is expressed by an angle half a
        // turn further.
        mag->Lower = 0.0;
        mag->Upper = 1000000.0;
        Params.AddParam(std::move(mag));
        auto ang = std::make_unique<GUIParamT<double>>(Offsets[static_cast<size_t>(i)].Ang);
        ang->Key = key + "Ang";
        ang->Unit = Row(TargetAngleRow);
        ang->Lower = 0.0;
        ang->Upper = 2.0 * M_PI;
        Params.AddParam(std::move(ang));
    }
}

// Before Initialize no parameter is found and the cell stays as it is.
void TFrame_Target::ShowCell(TcxTreeListNode* node, TcxTreeListColumn* column, double& member) {
    GUIParamT<double>* param = Params.FindGUIParam(member);
    if (!param)
        return;
    TFrame_CorrectionSetup::ShowParamCell(node, column, param);
}

// Has to run again after a change of units, as both the cell numbers and the column captions
// depend on the display unit. BeginUpdate and EndUpdate must stay paired, so put no early return
// between them.
void TFrame_Target::UpdateTargetTable() {
    cxTreeList_UAdd->BeginUpdate();
    // Guards both sides: neither a missing row nor an entry beyond the array is touched.
    const int rows = std::min(cxTreeList_UAdd->Count(), OffsetCount);
    for (int i = 0; i < rows; ++i) {
        TcxTreeListNode* node = cxTreeList_UAdd->Items(i);
        TargetOffsetT& entry = Offsets[static_cast<size_t>(i)];
        ShowCell(node, cxCol_UAddMag, entry.Mag);
        ShowCell(node, cxCol_UAddAngle, entry.Ang);
        // ApplyCellFormat gets from the row to its entry through this pointer. The row does not
        // own the entry.
        node->Data = &entry;
    }
    cxCol_UAddMag->Caption = target_frame::UnitName(Row(TargetUnbalanceRow));
    cxCol_UAddAngle->Caption = target_frame::UnitName(Row(TargetAngleRow));
    cxTreeList_UAdd->EndUpdate();
}

void TFrame_Target::GetConfiguration(TStringList* lines) {
    if (!lines)
        return;
    lines->Add("NumOffsets=" + IntToStr(cxTreeList_UAdd->Count()));
    // The names have no parameter, so they are written from the cells; Params writes amounts and
    // angles below.
    for (int i = 0; i < cxTreeList_UAdd->Count(); ++i)
        lines->Add("UAdd" + IntToStr(i) + "Name=" +
                   cxTreeList_UAdd->Items(i)->Values(cxCol_UAddName->ItemIndex()).AsString());
    Params.WriteConfig(lines, UnicodeString(), UnicodeString());
}

void TFrame_Target::SetConfiguration(ConfigIOT* config) {
    if (!config)
        return;
    const int name = cxCol_UAddName->ItemIndex();
    for (int i = 0; i < cxTreeList_UAdd->Count(); ++i) {
        TcxTreeListNode* node = cxTreeList_UAdd->Items(i);
        // The cell's present text serves as the default, so a configuration without this name
        // leaves it unchanged.
        node->SetValues(name,
                        config->Read("UAdd" + IntToStr(i) + "Name", node->Values(name).AsString()));
    }
    Params.ReadConfig(config, UnicodeString(), UnicodeString());
    // Reading changes the entries behind the parameters; the cells show the loaded values after
    // this refresh.
    UpdateTargetTable();
}

void TFrame_Target::UpdatePlaneBand() {
    Band_Plane->Visible = cxCol_UAdd_1->Visible || cxCol_UAdd_2->Visible;
}

// Returns a copy, so changing it does not alter the table. An index outside the list gives a
// default entry instead of failing.
TargetOffsetT TFrame_Target::GetOffset(int i) const {
    if (i < 0 || i >= OffsetCount)
        return {};
    return Offsets[static_cast<size_t>(i)];
}

// Planes count from 0 and the frame names from 1: plane 1 gives "Frame_TargetPlane_2". Null if no
// component has that name or it is of another type.
TFrame_TargetPlane* TFrame_Target::PlaneFrame(int plane) const {
    return dynamic_cast<TFrame_TargetPlane*>(
        FindComponent("Frame_TargetPlane_" + IntToStr(plane + 1)));
}

TcxTreeListColumn* TFrame_Target::PlaneColumn(int plane) const {
    return plane == 0 ? cxCol_UAdd_1 : plane == 1 ? cxCol_UAdd_2 : nullptr;
}

// Goes by the vibration channels, so a plane without a channel is not updated, and one with two
// channels is updated twice. A plane without a frame is skipped.
void TFrame_Target::UpdateChannelTargets() {
    if (!Window)
        return;
    for (int i = 0; i < Window->GetVibChannelCount(); ++i)
        if (TFrame_TargetPlane* frame = PlaneFrame(Window->GetVibChannel(i)->GetPlane()))
            frame->UpdateTarget();
}

void TFrame_Target::cxTreeList_UAddEditValueChanged(TcxTreeList* Sender,
                                                    TcxTreeListColumn* AColumn) {
    if (!Sender || !AColumn)
        return;
    // Only the cell's own spin editor gives a number; a text editor that a
    // handler put there changes no entry.
    const bool spin = AColumn->Kind == ckSpinFloat && Sender->EditProperties().Editor == ekColumn;
    // Moves the editor's content into the cell; without it the value read further down would still
    // be the former one.
    Sender->PostEditValue();
    // A plane mark changes no amount or angle, so it is enough to update the frame of the plane
    // whose column was clicked.
    if (AColumn == cxCol_UAdd_1 || AColumn == cxCol_UAdd_2) {
        if (TFrame_TargetPlane* frame =
                AColumn == cxCol_UAdd_1 ? Frame_TargetPlane_1 : Frame_TargetPlane_2)
            frame->UpdateTarget();
        return;
    }
    if ((AColumn != cxCol_UAddMag && AColumn != cxCol_UAddAngle) || !spin)
        return;
    TcxTreeListNode* node = Sender->FocusedNode();
    const int i = node ? node->Index() : -1;
    if (i < 0 || i >= OffsetCount)
        return;
    const bool angle = AColumn == cxCol_UAddAngle;
    const double f = DisplayFactor(Row(angle ? TargetAngleRow : TargetUnbalanceRow));
    // The cell holds the number in display units, and the factor is display per base unit, hence
    // the division: 180 in a degree display, with a factor of about 57.296, is stored as 3.1416
    // rad.
    const double v = node->Values(AColumn->ItemIndex()).AsFloat() / f;
    TargetOffsetT& entry = Offsets[static_cast<size_t>(i)];
    (angle ? entry.Ang : entry.Mag) = v;
    // Runs after the entry is stored. An amount or angle may count in either plane, so the frames
    // of both are updated where they have a channel.
    UpdateChannelTargets();
}

void TFrame_Target::ApplyCellFormat(TcxTreeListColumn* column, TcxTreeListNode* node,
                                    const TcxEditProperties& properties, bool angle) {
    // A cell that a handler gave another editor, or a column that is no spin column, keeps its
    // format.
    if (!column || !node || properties.Editor != ekColumn || column->Kind != ckSpinFloat)
        return;
    // Null until UpdateTargetTable has linked the row. The cast is unchecked, so Data of these
    // rows may hold nothing but a pointer to a TargetOffsetT.
    auto* entry = static_cast<TargetOffsetT*>(node->Data);
    if (!entry)
        return;
    if (GUIParamT<double>* param = Params.FindGUIParam(angle ? entry->Ang : entry->Mag))
        TFrame_CorrectionSetup::ApplySpinFormat(param, column);
}

// The properties are just read to see which editor is in use; the number format is set on the
// column, using the parameter of the row being edited.
void TFrame_Target::cxCol_UAddMagGetEditProperties(TcxTreeListColumn* Sender,
                                                   TcxTreeListNode* ANode,
                                                   TcxEditProperties& AProperties) {
    ApplyCellFormat(Sender, ANode, AProperties, false);
}

void TFrame_Target::cxCol_UAddAngleGetEditProperties(TcxTreeListColumn* Sender,
                                                     TcxTreeListNode* ANode,
                                                     TcxEditProperties& AProperties) {
    ApplyCellFormat(Sender, ANode, AProperties, true);
}
