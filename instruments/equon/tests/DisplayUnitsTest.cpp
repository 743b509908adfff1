// The window's display-unit table: its eleven rows against the quantity
// catalogue, conversions against factors worked out here, the user's
// choices telling the window, and the unit keys byte by byte.
#include "Classes.h"
#include "Inihelper.h"
#include "Quantity.h"
#include "SettingsKeys.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_Cal.h"
#include "TFrame_Rotor.h"
#include "TreeList.h"
#include "TFrame_Unit.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace displayunits {

// The keys come back in the order WriteUnits put them, and the tests compare whole vectors, so a
// missing, extra or reordered key fails just as a wrong value does.
std::vector<std::string> Written(const TFrame_Unit& units) {
    TStringList lines;
    units.WriteUnits(&lines);
    return SettingsLines(lines);
}

// The list is declared before the config that is given its address, so it is still alive when the
// config is destroyed.
void Read(TFrame_Unit& units, const std::vector<std::string>& text) {
    TStringList lines;
    for (const std::string& t : text)
        lines.Add(UnicodeString::FromUtf8(t));
    ConfigIOT config(&lines);
    units.ReadUnits(&config);
}

} // namespace displayunits

// Every expected number is a literal or comes from a freshly loaded catalogue, so the table is not
// checked against itself.
TEST(DisplayUnits, EveryRowConvertsFromItsBaseUnitToItsDefaultDisplayUnit) {
    TForm_Equon window;
    const TFrame_Unit& units = window.Frame_Unit;
    QuantityDBT catalogue;
    constexpr double pi = std::numbers::pi;
    // One expected table row: `stored` is in the base unit, `displayed` is the same amount in the
    // default display unit.
    struct Row {
        int row;
        int quantity;
        const char* name; // null: the catalogue's
        const char* shown;
        const char* base;
        int decimals;
        double stored;
        double displayed;
    };
    // Quantities repeat (257 in rows 0 and 1, 3 in rows 3 and 6, 2 in rows 7 and 9), so a setting
    // is identified by its row, not by its quantity. Row 0 turns 0.0125 kg into 12.5 g; row 5
    // turns 10 Hz into 600 1/min.
    const Row rows[] = {
        {0, 257, "Angebrachte Masse", "g", "kg", 3, 0.0125, 12.5},
        {1, 257, nullptr, "kg", "kg", 3, 2.0, 2.0},
        {2, 258, nullptr, "g•mm", "kg•m", 3, 1.5e-6, 1.5},
        {3, 3, "Länge", "mm", "m", 1, 0.25, 250.0},
        {4, 259, nullptr, "°", "rad", 0, pi / 2.0, 90.0},
        {5, 260, "Drehzahl", "1/min", "Hz", 0, 10.0, 600.0},
        {6, 3, nullptr, "µm", "m", 1, 2e-6, 2.0},
        {7, 2, nullptr, "mm/s", "m/s", 1, 0.0045, 4.5},
        {8, 1, nullptr, "m/s²", "m/s²", 1, 9.81, 9.81},
        {9, 2, "Auswuchtgüte", "mm/s", "m/s", 1, 0.0063, 6.3},
        {10, 262, nullptr, "kg/m³", "kg/m³", 0, 7800.0, 7800.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        const BalanceQuantityT* q = units.FindQuantity(r.row);
        ASSERT_NE(q, nullptr);
        QuantityT expected;
        ASSERT_EQ(catalogue.LoadQuantity(r.quantity, 0, expected), 0);
        EXPECT_EQ(q->ID, r.quantity);
        EXPECT_EQ(q->Units, expected.Units);
        EXPECT_EQ(q->RowIndex, r.row);
        EXPECT_EQ(q->FullName, r.name ? UnicodeString::FromUtf8(r.name) : expected.FullName);
        EXPECT_EQ(units.GetQuantityName(r.row), q->FullName);
        EXPECT_EQ(units.GetSymbol(r.row), q->Sign);
        EXPECT_EQ(units.GetUnitName(r.row).ToUtf8(), r.shown);
        EXPECT_EQ(q->Units.at(static_cast<size_t>(q->BaseUnitIndex)).ToUtf8(), r.base);
        EXPECT_EQ(q->Decimals, r.decimals);
        // The tolerance is relative, which works because no expected value is zero or negative.
        EXPECT_NEAR(units.ToDisplayUnit(r.row, r.stored), r.displayed, 1e-9 * r.displayed);
        // Unit 0 of the row, whatever is shown.
        const double toFirst = r.stored * expected.Multipliers[0] /
                               expected.Multipliers[static_cast<size_t>(q->BaseUnitIndex)];
        // Dividing by the base unit's multiplier and multiplying by the target's converts between
        // any two units of a row. In row 3 unit 0 is the metre, also the base, so the factor is 1
        // and 0.25 stays 0.25.
        EXPECT_NEAR(units.ToUnit(r.row, 0, r.stored), toFirst, 1e-9 * toFirst);
    }
    // The loop compares GetSymbol only with the row's own Sign, so a wrong sign would pass there;
    // these literals pin it.
    EXPECT_EQ(units.GetSymbol(9), "Q");
    EXPECT_EQ(units.GetSymbol(3), "l");
    EXPECT_EQ(units.GetSymbol(5), "n");
    // rpm: the seventh frequency unit.
    EXPECT_DOUBLE_EQ(units.ToUnit(5, 6, 10.0), 600.0);
}

TEST(DisplayUnits, RowsAndUnitsOutsideTheTableGiveNothing) {
    TForm_Equon window;
    const TFrame_Unit& units = window.Frame_Unit;
    // -1 and 11 lie directly either side of the valid rows 0 to 10.
    for (const int row : {-1, 11, 1000}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(units.FindQuantity(row), nullptr);
        // -1.0 is the marker for "no such row or unit", not a converted value.
        EXPECT_EQ(units.ToDisplayUnit(row, 3.0), -1.0);
        EXPECT_EQ(units.ToUnit(row, 0, 3.0), -1.0);
        EXPECT_TRUE(units.GetUnitName(row).IsEmpty());
        EXPECT_TRUE(units.GetQuantityName(row).IsEmpty());
        EXPECT_TRUE(units.GetSymbol(row).IsEmpty());
    }
    // The angle row has two units only.
    EXPECT_EQ(units.ToUnit(4, 5, 1.0), -1.0);
    EXPECT_EQ(units.ToUnit(4, -1, 1.0), -1.0);
}

TEST(DisplayUnits, AChangedUnitOrDecimalsRefreshesTheWindowAndTheSameOneDoesNot) {
    TForm_Equon window;
    TFrame_Unit& units = window.Frame_Unit;
    TLabel* radiusUnit = window.Frame_Rotor_1->Label_RotorRadiusUnit;
    ASSERT_EQ(radiusUnit->Caption(), "mm");
    // What a refresh would overwrite.
    radiusUnit->SetCaption("stale");

    // Unit 1 (mm) and one decimal are already set, so the first two calls repeat the current
    // state. The other four are out of range: unit 99, decimals 7 and -1, row 11. None of the six
    // may refresh the window.
    units.SetDisplayUnit(3, 1);
    units.SetDecimals(3, 1);
    units.SetDisplayUnit(3, 99);
    units.SetDecimals(3, 7);
    units.SetDecimals(3, -1);
    units.SetDisplayUnit(11, 0);
    EXPECT_EQ(radiusUnit->Caption(), "stale");
    EXPECT_EQ(units.FindQuantity(3)->DisplayUnitIndex, 1);
    EXPECT_EQ(units.FindQuantity(3)->Decimals, 1);

    units.SetDisplayUnit(3, 0);
    EXPECT_EQ(radiusUnit->Caption(), "m");
    // The number follows the unit: 0.1 m is the radius that reads 100 in mm.
    EXPECT_DOUBLE_EQ(window.Frame_Rotor_1->VrNumEdit_RotorRadius->Value(), 0.1);
    EXPECT_EQ(window.Frame_Rotor_2->Label_RotorRadiusUnit->Caption(), "m");
    radiusUnit->SetCaption("stale");
    // The unit stays the same here, yet the caption is rewritten: a change of decimals runs the
    // refresh of the labels too.
    units.SetDecimals(3, 4);
    EXPECT_EQ(radiusUnit->Caption(), "m");
    EXPECT_EQ(window.Frame_Rotor_1->VrNumEdit_RotorRadius->Decimals(), 4);
}

TEST(DisplayUnits, UnitKeysRoundTripAndKeepTheChoiceWhereAKeyIsMissingOrDamaged) {
    TForm_Equon window;
    std::vector<std::string> defaults;
    // Positions in each row's unit list, such as 2 for g in row 0 and 4 for 1/min in row 5. The
    // keys store these positions, so reordering a unit list would change what saved settings mean.
    const int index[11] = {2, 1, 2, 1, 0, 4, 2, 1, 0, 1, 0};
    const int decimals[11] = {3, 3, 3, 1, 0, 0, 1, 1, 1, 1, 0};
    for (int r = 0; r < 11; ++r) {
        defaults.push_back("Unit_" + std::to_string(r) + "_Index=" + std::to_string(index[r]));
        defaults.push_back("Unit_" + std::to_string(r) +
                           "_Decimals=" + std::to_string(decimals[r]));
    }
    EXPECT_EQ(displayunits::Written(window.Frame_Unit), defaults);

    // One unit and one decimals choice leave their defaults, so a reader that ignored the keys
    // could not pass.
    window.Frame_Unit.SetDisplayUnit(0, 1);
    window.Frame_Unit.SetDecimals(5, 2);
    const std::vector<std::string> changed = displayunits::Written(window.Frame_Unit);
    TForm_Equon other;
    other.Frame_Rotor_1->Label_RotorRadiusUnit->SetCaption("stale");
    displayunits::Read(other.Frame_Unit, changed);
    EXPECT_EQ(displayunits::Written(other.Frame_Unit), changed);
    EXPECT_EQ(other.Frame_Unit.GetUnitName(0), "kg");
    // Reading refreshes the window.
    EXPECT_EQ(other.Frame_Rotor_1->Label_RotorRadiusUnit->Caption(), "mm");

    // Nothing to read, or values no row can take: every choice stays.
    displayunits::Read(other.Frame_Unit, {});
    EXPECT_EQ(displayunits::Written(other.Frame_Unit), changed);
    // In turn: text, a negative index, one past the angle row's two units, an empty value, then
    // decimals too high, negative and not a number. Rows 0 and 5 hold non-default choices, so
    // falling back to defaults would show as well.
    displayunits::Read(other.Frame_Unit, {"Unit_0_Index=abc", "Unit_1_Index=-1", "Unit_4_Index=2",
                                          "Unit_2_Index=", "Unit_3_Decimals=7",
                                          "Unit_5_Decimals=-2", "Unit_6_Decimals=x"});
    EXPECT_EQ(displayunits::Written(other.Frame_Unit), changed);
}

TEST(DisplayUnits, TheTableShowsEveryRowAndTakesTheUsersChoice) {
    TForm_Equon window;
    TFrame_Unit& units = window.Frame_Unit;
    TcxTreeList& table = *units.cxTree_Units;
    ASSERT_EQ(table.Count(), 11);
    for (int r = 0; r < 11; ++r) {
        SCOPED_TRACE(r);
        TcxTreeListNode* node = table.Items(r);
        // Compares addresses: the node must lead to the very object FindQuantity returns, not to
        // an equal copy.
        EXPECT_EQ(units.RowOf(node), units.FindQuantity(r));
        EXPECT_EQ(node->Values(units.cxCol_Name->ItemIndex()).AsString(),
                  units.FindQuantity(r)->FullName);
        EXPECT_EQ(units.cxCol_Units->DisplayText(node), units.GetUnitName(r));
        EXPECT_EQ(units.cxCol_Dec->DisplayText(node),
                  UnicodeString(std::to_string(units.FindQuantity(r)->Decimals).c_str()));
    }
    EXPECT_FALSE(units.CheckBox_BQfix->Visible());
    EXPECT_TRUE(units.cxCol_Name->ReadOnly);

    TLabel* massUnit = window.Frame_CalPreset_1->Label_MassUnit;
    ASSERT_EQ(massUnit->Caption(), "g");
    TcxTreeListNode* mass = table.Items(0);
    // The row's own units only; the one shown again changes nothing.
    EXPECT_FALSE(table.UserEdit(mass, units.cxCol_Units, UnicodeString("mm")));
    massUnit->SetCaption("stale");
    // True means the edit was accepted, not that something changed.
    EXPECT_TRUE(table.UserEdit(mass, units.cxCol_Units, UnicodeString("g")));
    EXPECT_EQ(massUnit->Caption(), "stale");
    EXPECT_TRUE(table.UserEdit(mass, units.cxCol_Units, UnicodeString("kg")));
    EXPECT_EQ(units.FindQuantity(0)->DisplayUnitIndex, 1);
    EXPECT_EQ(massUnit->Caption(), "kg");
    EXPECT_EQ(units.cxCol_Units->DisplayText(mass), "kg");
    // Decimals within 0 to 6.
    EXPECT_TRUE(table.UserEdit(mass, units.cxCol_Dec, 9));
    EXPECT_EQ(units.FindQuantity(0)->Decimals, 6);
    EXPECT_EQ(window.Frame_CalPreset_1->VrNumEdit_Mass->Decimals(), 6);
}
