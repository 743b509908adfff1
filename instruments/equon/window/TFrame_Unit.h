// The display-unit table of the balancing window: eleven quantity rows
// (0 attached mass, 1 rotor mass, 2 unbalance, 3 length, 4 angle, 5 speed,
// 6 to 8 displacement, velocity, acceleration, 9 balance quality, 10
// density). Values are kept in each row's base unit and converted here for
// display; the user picks each row's display unit and decimals.
#pragma once

#include "Controls.h"
#include "Correction.h"
#include "Params.h"

#include <memory>
#include <vector>

class ConfigIOT;
class TCheckBox;
class TForm_Equon;
class TStringList;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;
struct TcxEditProperties;

class TFrame_Unit : public TFrame, public CorrectionUnitsT {
public:
    static constexpr int RowCount = 11;
    static constexpr int MaxDecimals = 6;

    // The window is told of every change of a row's unit or decimals; none
    // in tests of the table alone.
    explicit TFrame_Unit(TForm_Equon* window = nullptr);
    ~TFrame_Unit() override;
    UnicodeString ClassName() const override { return "TFrame_Unit"; }

    // The row numbered row; none outside 0 to 10. Rows live as long as the
    // table (parameters keep pointers to them).
    BalanceQuantityT* FindQuantity(int row) const;
    // The selected display unit's text; empty outside 0 to 10.
    UnicodeString GetUnitName(int row) const override;
    // The row's symbol and its (translated) full name; empty outside 0 to
    // 10.
    UnicodeString GetSymbol(int row) const;
    UnicodeString GetQuantityName(int row) const;
    // value × m[display] / m[base]; −1 outside 0 to 10.
    double ToDisplayUnit(int row, double value) const override;
    // value × m[unit] / m[base]; −1 outside 0 to 10 or the row's units.
    double ToUnit(int row, int unit, double value) const;
    // The translated names of the rows the window names itself.
    void SetRowNames();

    // The user picked a unit or decimals in the table: a change becomes the
    // row's and the window re-shows every view. Indexes outside the row's
    // units and decimals outside 0 to 6 change nothing.
    void SetDisplayUnit(int row, int index);
    void SetDecimals(int row, int decimals);

    // "Unit_<r>_Index" and "Unit_<r>_Decimals" of every row; a missing or
    // invalid key keeps the row's choice.
    void WriteUnits(TStringList* lines) const;
    void ReadUnits(ConfigIOT* config);

    // One node a row in cxTree_Units, referring to the row.
    void FillTable();
    // The row of a node of the table; none for another node.
    BalanceQuantityT* RowOf(TcxTreeListNode* node) const;

    void cxCol_UnitsGetDisplayText(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                   UnicodeString& Value);
    void cxCol_DecGetDisplayText(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                 UnicodeString& Value);
    // The unit editor offers the row's units in catalogue order.
    void cxTree_UnitsInitEdit(TcxTreeList* Sender, TcxTreeListColumn* AColumn,
                              TcxEditProperties& AEdit);
    // A unit picked or decimals entered become the row's.
    void cxTree_UnitsEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);

    TcxTreeList* cxTree_Units = nullptr;
    TcxTreeListColumn* cxCol_Name = nullptr;
    TcxTreeListColumn* cxCol_Units = nullptr;
    TcxTreeListColumn* cxCol_Dec = nullptr;
    TCheckBox* CheckBox_BQfix = nullptr;
    TForm_Equon* Window = nullptr;

private:
    void Changed();
    std::vector<std::unique_ptr<BalanceQuantityT>> rows_;
};
