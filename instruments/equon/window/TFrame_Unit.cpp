#include "TFrame_Unit.h"

#include "BalancerText.h"
#include "Classes.h"
#include "Inihelper.h"
#include "Quantity.h"
#include "TForm_Equon.h"

namespace {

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

bool ValidUnit(const BalanceQuantityT& q, int index) {
    return index >= 0 && index < static_cast<int>(q.Units.size()) &&
           index < static_cast<int>(q.Multipliers.size());
}

} // namespace

TFrame_Unit::TFrame_Unit(TForm_Equon* window) : TFrame(nullptr), Window(window) {
    SetName("Frame_Unit");
    SetBounds(0, 0, 451, 304);
    QuantityDBT catalogue;
    for (int r = 0; r < RowCount; ++r) {
        auto row = std::make_unique<BalanceQuantityT>();
        catalogue.LoadQuantity(Rows[r].QuantityID, 0, *row);
        row->RowIndex = r;
        row->DisplayUnitIndex = Rows[r].DisplayUnit;
        row->Decimals = Rows[r].Decimals;
        row->BaseUnitIndex = Rows[r].BaseUnit;
        rows_.push_back(std::move(row));
    }
    rows_[9]->Sign = "Q";
    rows_[3]->Sign = "l";
    rows_[5]->Sign = "n";
    SetRowNames();
}

TFrame_Unit::~TFrame_Unit() = default;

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

UnicodeString TFrame_Unit::GetUnitSymbol(int row) const {
    const BalanceQuantityT* q = FindQuantity(row);
    return q ? q->FullName : UnicodeString();
}

double TFrame_Unit::ToDisplayUnit(int row, double value) const {
    const BalanceQuantityT* q = FindQuantity(row);
    if (!q)
        return -1.0;
    return value * DisplayFactor(q);
}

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
        const UnicodeString key = "Unit_" + IntToStr(q->RowIndex);
        lines->Add(key + "_Index=" + IntToStr(q->DisplayUnitIndex));
        lines->Add(key + "_Decimals=" + IntToStr(q->Decimals));
    }
}

void TFrame_Unit::ReadUnits(ConfigIOT* config) {
    if (!config)
        return;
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
    Changed();
}

void TFrame_Unit::Changed() {
    if (Window)
        Window->RefreshUnits();
}
