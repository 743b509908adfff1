// Target unbalance: parts mounted on the rotor after balancing bring their
// own unbalances. The table lists up to nine of them; every plane whose
// target switch is on is balanced not to zero but to the opposite of the sum
// of its rows, so that the mounted parts cancel what is left.
#pragma once

#include "ExtCtrls.h"
#include "Params.h"
#include "StdCtrls.h"
#include "TreeList.h"

#include <array>

class ConfigIOT;
class TForm_Equon;
class TStringList;
class TFrame_Target;
class TFrame_TargetPlane;

// One mounted unbalance: magnitude in kg·m, angle in radians.
struct TargetOffsetT {
    double Mag = 0.0;
    double Ang = 0.0;
};

// Unit-table rows of the table's magnitudes and angles.
inline constexpr int TargetUnbalanceRow = 2;
inline constexpr int TargetAngleRow = 4;

class TFrame_Target : public TFrame {
public:
    static constexpr int OffsetCount = 9;

    explicit TFrame_Target(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Target"; }

    // Remembers the window and creates the eighteen parameters (magnitude
    // and angle of every row); once.
    void Initialize(TForm_Equon* window);
    // Shows the entries in the display units, binds the rows to them and
    // writes the units into the column captions.
    void UpdateTargetTable();
    void GetConfiguration(TStringList* lines);
    void SetConfiguration(ConfigIOT* config);
    // The band of the plane columns is shown while a plane column is.
    void UpdatePlaneBand();
    // Entry i; a zero entry outside the table.
    TargetOffsetT GetOffset(int i) const;

    // The plane frame (1 = A, 2 = B) and column of a plane (0 = A, 1 = B);
    // none for another plane.
    TFrame_TargetPlane* PlaneFrame(int plane) const;
    TcxTreeListColumn* PlaneColumn(int plane) const;

    void cxTreeList_UAddEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void cxCol_UAddMagGetEditProperties(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                        TcxEditProperties& AProperties);
    void cxCol_UAddAngleGetEditProperties(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                          TcxEditProperties& AProperties);

    std::array<TargetOffsetT, OffsetCount> Offsets{};
    ParamManagerT Params;
    TForm_Equon* Window = nullptr;

    TImage* Image_Target = nullptr;
    TLabel* Label_Text = nullptr;
    TFrame_TargetPlane* Frame_TargetPlane_1 = nullptr;
    TFrame_TargetPlane* Frame_TargetPlane_2 = nullptr;
    TcxTreeList* cxTreeList_UAdd = nullptr;
    TcxTreeListBand* Band_UAdd = nullptr;
    TcxTreeListBand* Band_Plane = nullptr;
    TcxTreeListColumn* cxCol_UAddName = nullptr;
    TcxTreeListColumn* cxCol_UAddMag = nullptr;
    TcxTreeListColumn* cxCol_UAddAngle = nullptr;
    TcxTreeListColumn* cxCol_UAdd_1 = nullptr;
    TcxTreeListColumn* cxCol_UAdd_2 = nullptr;

private:
    BalanceQuantityT* Row(int row) const;
    // Runs UpdateTarget of the plane frame of every channel of the window.
    void UpdateChannelTargets();
    void ShowCell(TcxTreeListNode* node, TcxTreeListColumn* column, double& member);
    void ApplyCellFormat(TcxTreeListColumn* column, TcxTreeListNode* node,
                         const TcxEditProperties& properties, bool angle);
};
