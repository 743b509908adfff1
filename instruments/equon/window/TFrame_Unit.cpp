/*
 * Holds the unit and decimals chosen for each measured quantity and shows them in an editable
 * tree. The constructor loads the rows from the catalogue, then builds the tree, whose nodes point
 * back at the rows once FillTable has run. Cell texts are fetched from the rows at paint time, and
 * an edit goes from the tree through SetDisplayUnit or SetDecimals to the row and then to Changed,
 * which has the window refresh. The conversions and name lookups read the same rows, so a new
 * choice counts from the next call.
 */
#include "TFrame_Unit.h"

#include "BalancerText.h"
#include "Classes.h"
#include "Inihelper.h"
#include "Quantity.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TreeList.h"

namespace {

// Start values of one row. DisplayUnit and BaseUnit are positions in the unit list of the quantity
// loaded by QuantityID. Angle, for example, has display 0 and base 1: it is kept in rad and shown
// in degrees.
struct RowDefT {
    int QuantityID;
    int DisplayUnit;
    int Decimals;
    int BaseUnit;
};

// Unit indexes into the catalogue's unit lists (mass t, kg, g ...; angle °,
// rad; frequency kHz, Hz, ..., 1/min ...).
constexpr RowDefT Rows[TFrame_Unit::RowCount] = {
    {257, 2, 3, 1}, {257, 1, 3, 1}, {258, 2, 3, 0}, {3, 1, 1, 0}, {259, 0, 0, 1}, {260, 4, 0, 1},
    {3, 2, 1, 0},   {2, 1, 1, 0},   {1, 0, 1, 0},   {2, 1, 1, 0}, {262, 0, 0, 0}};

// Units and Multipliers are separate lists, so an index must lie inside both before either is
// read. With 5 units and 4 multipliers, index 4 is refused.
bool ValidUnit(const BalanceQuantityT& q, int index) {
    return index >= 0 && index < static_cast<int>(q.Units.size()) &&
           index < static_cast<int>(q.Multipliers.size());
}

} // namespace

TFrame_Unit::TFrame_Unit(TForm_Equon* window) : TFrame(nullptr), Window(window) {
    SetName("Frame_Unit");
    SetBounds(0, 0, 451, 304);
    QuantityDBT catalogue;
    // Position r in Rows, the place in rows_ and RowIndex are the same number; SetRowNames and the
    // sign assignments below rely on that. The fields are written directly rather than through the
    // setters, so the window is not called while this table is still being built.
    for (int r = 0; r < RowCount; ++r) {
        auto row = std::make_unique<BalanceQuantityT>();
        // Some rows share a quantity (0 and 1 both load 257, 7 and 9 both load 2), yet each load
        // fills its own object, so their units and decimals can be chosen independently.
        catalogue.LoadQuantity(Rows[r].QuantityID, 0, *row);
        row->RowIndex = r;
        row->DisplayUnitIndex = Rows[r].DisplayUnit;
        row->Decimals = Rows[r].Decimals;
        row->BaseUnitIndex = Rows[r].BaseUnit;
        rows_.push_back(std::move(row));
    }
    // Signs and names are set after loading so that they replace what the catalogue supplied. Row
    // 9 needs its own because it loads the same quantity as row 7.
    rows_[9]->Sign = "Q";
    rows_[3]->Sign = "l";
    rows_[5]->Sign = "n";
    SetRowNames();

    cxTree_Units = PlaceControl<TcxTreeList>(this, this, "cxTree_Units", 0, 0, 451, 280);
    cxTree_Units->SetAlign(alClient);
    cxCol_Name = cxTree_Units->CreateColumn();
    cxCol_Name->Caption = BalancerTr("Messgröße");
    cxCol_Name->ReadOnly = true;
    cxCol_Name->Width = 200;
    cxCol_Units = cxTree_Units->CreateColumn();
    cxCol_Units->Caption = BalancerTr("Einheit");
    cxCol_Units->Kind = ckComboText;
    cxCol_Units->Width = 120;
    cxCol_Dec = cxTree_Units->CreateColumn();
    cxCol_Dec->Caption = BalancerTr("Dezimalstellen");
    cxCol_Dec->Kind = ckSpinInt;
    cxCol_Dec->MinValue = 0;
    cxCol_Dec->MaxValue = MaxDecimals;
    cxCol_Dec->Width = 100;
    CheckBox_BQfix = PlaceControl<TCheckBox>(this, this, "CheckBox_BQfix", 8, 284, 440, 17);
    CheckBox_BQfix->SetCaption(
        BalancerTr("Auswuchtgüte fest auf mm/s einstellen und die Einheit verbergen."));
    CheckBox_BQfix->SetVisible(false);

    // The unit and decimals cells ask the rows for their text whenever they are drawn, so a
    // changed row needs a repaint, not a refilled tree.
    cxCol_Units->OnGetDisplayText = [this](TcxTreeListColumn* c, TcxTreeListNode* n,
                                           UnicodeString& v) {
        cxCol_UnitsGetDisplayText(c, n, v);
    };
    cxCol_Dec->OnGetDisplayText = [this](TcxTreeListColumn* c, TcxTreeListNode* n,
                                         UnicodeString& v) { cxCol_DecGetDisplayText(c, n, v); };
    cxTree_Units->OnInitEdit = [this](TcxTreeList* t, TcxTreeListColumn* c, TcxEditProperties& e) {
        cxTree_UnitsInitEdit(t, c, e);
    };
    cxTree_Units->OnEditValueChanged = [this](TcxTreeList* t, TcxTreeListColumn* c) {
        cxTree_UnitsEditValueChanged(t, c);
    };
}

TFrame_Unit::~TFrame_Unit() = default;

// Searches by RowIndex and returns null for an unknown row, which the callers here test for. The
// pointer stays valid while the table exists, since rows_ owns the objects and is not changed
// after construction.
BalanceQuantityT* TFrame_Unit::FindQuantity(int row) const {
    for (const auto& q : rows_)
        if (q->RowIndex == row)
            return q.get();
    return nullptr;
}

UnicodeString TFrame_Unit::GetUnitName(int row) const {
    const BalanceQuantityT* q = FindQuantity(row);
    if (!q || !ValidUnit(*q, q->DisplayUnitIndex))
        return UnicodeString();
    return q->Units[static_cast<size_t>(q->DisplayUnitIndex)];
}

UnicodeString TFrame_Unit::GetSymbol(int row) const {
    const BalanceQuantityT* q = FindQuantity(row);
    return q ? q->Sign : UnicodeString();
}

UnicodeString TFrame_Unit::GetQuantityName(int row) const {
    const BalanceQuantityT* q = FindQuantity(row);
    return q ? q->FullName : UnicodeString();
}

double TFrame_Unit::ToDisplayUnit(int row, double value) const {
    const BalanceQuantityT* q = FindQuantity(row);
    if (!q)
        return -1.0;
    return value * DisplayFactor(q);
}

// Converts to a unit given by the caller and leaves the row's own choice alone. With a base
// multiplier of 1 and a unit multiplier of 1000, a value of 2 becomes 2000. The base index is
// checked as well because its multiplier is the divisor.
double TFrame_Unit::ToUnit(int row, int unit, double value) const {
    const BalanceQuantityT* q = FindQuantity(row);
    if (!q || !ValidUnit(*q, unit) || !ValidUnit(*q, q->BaseUnitIndex))
        return -1.0;
    const double base = q->Multipliers[static_cast<size_t>(q->BaseUnitIndex)];
    return value * q->Multipliers[static_cast<size_t>(unit)] / base;
}

void TFrame_Unit::SetRowNames() {
    rows_[0]->FullName = BalancerTr("Angebrachte Masse");
    rows_[3]->FullName = BalancerTr("Länge");
    rows_[5]->FullName = BalancerTr("Drehzahl");
    rows_[9]->FullName = BalancerTr("Auswuchtgüte");
}

// An index equal to the current one returns early, so the window refreshes only on a real change.
void TFrame_Unit::SetDisplayUnit(int row, int index) {
    BalanceQuantityT* q = FindQuantity(row);
    if (!q || !ValidUnit(*q, index) || index == q->DisplayUnitIndex)
        return;
    q->DisplayUnitIndex = index;
    Changed();
}

void TFrame_Unit::SetDecimals(int row, int decimals) {
    BalanceQuantityT* q = FindQuantity(row);
    if (!q || decimals < 0 || decimals > MaxDecimals || decimals == q->Decimals)
        return;
    q->Decimals = decimals;
    Changed();
}

void TFrame_Unit::WriteUnits(TStringList* lines) const {
    if (!lines)
        return;
    for (const auto& q : rows_) {
        // Row 0 with its start values gives "Unit_0_Index=2" and "Unit_0_Decimals=3". ReadUnits
        // builds the same keys, so the two must change together.
        const UnicodeString key = "Unit_" + IntToStr(q->RowIndex);
        lines->Add(key + "_Index=" + IntToStr(q->DisplayUnitIndex));
        lines->Add(key + "_Decimals=" + IntToStr(q->Decimals));
    }
}

void TFrame_Unit::ReadUnits(ConfigIOT* config) {
    if (!config)
        return;
    // Writes the rows directly instead of using the setters, so that one refresh follows the whole
    // load rather than up to two for each row.
    for (const auto& q : rows_) {
        const UnicodeString key = "Unit_" + IntToStr(q->RowIndex);
        // A damaged index or decimals would make every view of the row
        // unreadable: such a value keeps the current one.
        const int index = config->Read(key + "_Index", q->DisplayUnitIndex);
        if (ValidUnit(*q, index))
            q->DisplayUnitIndex = index;
        const int decimals = config->Read(key + "_Decimals", q->Decimals);
        if (decimals >= 0 && decimals <= MaxDecimals)
            q->Decimals = decimals;
    }
    if (cxTree_Units)
        cxTree_Units->Invalidate();
    // Runs even when no value differed from the current one.
    Changed();
}

void TFrame_Unit::FillTable() {
    cxTree_Units->Clear();
    cxTree_Units->BeginUpdate();
    for (const auto& q : rows_) {
        TcxTreeListNode* node = cxTree_Units->Add();
        // The node keeps a plain pointer and owns nothing; RowOf later compares it with the rows.
        // The unit column gets no stored value because its text comes from the display handler.
        node->Data = q.get();
        node->SetValues(cxCol_Name->ItemIndex(), q->FullName);
        node->SetValues(cxCol_Dec->ItemIndex(), q->Decimals);
    }
    cxTree_Units->EndUpdate();
    CheckBox_BQfix->SetVisible(false);
}

BalanceQuantityT* TFrame_Unit::RowOf(TcxTreeListNode* node) const {
    if (!node)
        return nullptr;
    // Compares addresses only and never follows node->Data, so a node carrying something else
    // simply yields null.
    for (const auto& q : rows_)
        if (node->Data == q.get())
            return q.get();
    return nullptr;
}

void TFrame_Unit::cxCol_UnitsGetDisplayText(TcxTreeListColumn*, TcxTreeListNode* ANode,
                                            UnicodeString& Value) {
    if (const BalanceQuantityT* q = RowOf(ANode))
        Value = GetUnitName(q->RowIndex);
}

void TFrame_Unit::cxCol_DecGetDisplayText(TcxTreeListColumn*, TcxTreeListNode* ANode,
                                          UnicodeString& Value) {
    if (const BalanceQuantityT* q = RowOf(ANode))
        Value = IntToStr(q->Decimals);
}

void TFrame_Unit::cxTree_UnitsInitEdit(TcxTreeList* Sender, TcxTreeListColumn* AColumn,
                                       TcxEditProperties& AEdit) {
    // The editor belongs to the focused node, so that node decides which row's units are offered.
    // For other columns AEdit is left as it came.
    const BalanceQuantityT* q = Sender ? RowOf(Sender->FocusedNode()) : nullptr;
    if (!q || AColumn != cxCol_Units)
        return;
    AEdit.Editor = ekCombo;
    AEdit.Items = q->Units;
}

void TFrame_Unit::cxTree_UnitsEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn) {
    const BalanceQuantityT* q = Sender ? RowOf(Sender->FocusedNode()) : nullptr;
    if (!q)
        return;
    const TcxValue value = Sender->EditValue();
    if (AColumn == cxCol_Units) {
        const UnicodeString text = value.AsString();
        // The combo returns text, not a position, so the text is looked up in the list that filled
        // it. If two units had the same text, the first would win; a text not in the list changes
        // nothing.
        for (std::size_t i = 0; i < q->Units.size(); ++i)
            if (q->Units[i] == text) {
                SetDisplayUnit(q->RowIndex, static_cast<int>(i));
                return;
            }
    } else if (AColumn == cxCol_Dec && value.IsNumber()) {
        SetDecimals(q->RowIndex, value.AsInteger());
    }
}

void TFrame_Unit::Changed() {
    if (Window)
        Window->RefreshUnits();
}
