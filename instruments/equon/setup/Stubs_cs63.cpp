// Stand-ins until the unit table keeps its rows and the window its tab
// images.
#include "BalancerText.h"
#include "ParamsCorrectionSetup.h"
#include "TFrame_CorrectionSetup.h"

#include <map>

namespace {

// Units and multipliers run in parallel, and index 0 is the base unit. A base value times the
// multiplier gives the display value: 0.01 kg with display index 1 is 0.01 × 1000 = 10 g.
BalanceQuantityT MakeRow(int row, const char* name, std::vector<UnicodeString> units,
                         std::vector<double> multipliers, int display, int decimals) {
    BalanceQuantityT q;
    q.RowIndex = row;
    q.FullName = BalancerTr(name);
    q.Units = std::move(units);
    q.Multipliers = std::move(multipliers);
    q.BaseUnitIndex = 0;
    q.DisplayUnitIndex = display;
    q.Decimals = decimals;
    return q;
}

// The rows the correction set-up uses, with their default display units.
std::map<int, BalanceQuantityT> DefaultRows() {
    std::map<int, BalanceQuantityT> rows;
    rows[0] = MakeRow(0, "Angebrachte Masse", {"kg", "g", "mg"}, {1.0, 1000.0, 1e6}, 1, 3);
    rows[3] = MakeRow(3, "Länge", {"m", "mm", "µm"}, {1.0, 1000.0, 1e6}, 1, 1);
    // One radian is 57.29577951308232 degrees, so π/2 is shown as 90.
    rows[4] = MakeRow(4, "Winkel", {"rad", "°"}, {1.0, 57.29577951308232}, 1, 0);
    rows[10] = MakeRow(10, "Dichte", {"kg/m³", "g/cm³"}, {1.0, 0.001}, 0, 0);
    return rows;
}

std::map<const TFrame_Unit*, std::map<int, BalanceQuantityT>>& RowsByTable() {
    static std::map<const TFrame_Unit*, std::map<int, BalanceQuantityT>> tables;
    return tables;
}

// A table gets its default rows on first access. Map nodes do not move when further tables are
// added, so row pointers handed out earlier stay valid.
std::map<int, BalanceQuantityT>& RowsOf(TFrame_Unit* units) {
    auto& tables = RowsByTable();
    auto it = tables.find(units);
    if (it == tables.end())
        it = tables.emplace(units, DefaultRows()).first;
    return it->second;
}

} // namespace

BalanceQuantityT* FindUnitQuantity(TFrame_Unit* units, int row) {
    // Null stands for both a missing table and an unknown row, and the two name functions below
    // turn it into an empty text.
    if (!units)
        return nullptr;
    auto& rows = RowsOf(units);
    const auto it = rows.find(row);
    return it == rows.end() ? nullptr : &it->second;
}

UnicodeString UnitNameOf(TFrame_Unit* units, int row) {
    const BalanceQuantityT* q = FindUnitQuantity(units, row);
    // The display index is checked against this row's own unit count, because rows differ in how
    // many units they have.
    if (!q || q->DisplayUnitIndex < 0 || q->DisplayUnitIndex >= static_cast<int>(q->Units.size()))
        return UnicodeString();
    return q->Units[static_cast<size_t>(q->DisplayUnitIndex)];
}

UnicodeString UnitQuantityNameOf(TFrame_Unit* units, int row) {
    const BalanceQuantityT* q = FindUnitQuantity(units, row);
    return q ? q->FullName : UnicodeString();
}

void RestoreDefaultUnitRows(TFrame_Unit* units) {
    if (!units)
        return;
    // In place: parameters keep pointers to the rows.
    auto& rows = RowsOf(units);
    // Assigning by key overwrites the content of a row and leaves its address alone. Exchanging
    // the whole map would leave the kept pointers dangling.
    for (auto& [key, row] : DefaultRows())
        rows[key] = row;
}

TCustomImageList* MeasureTabImages(TForm_Equon*) {
    return nullptr;
}
