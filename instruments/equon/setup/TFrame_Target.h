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
class TStringList;
class TFrame_Target;
class TFrame_TargetPlane;

// ==== target unbalance: window side and shared set-up calls
// What the target frames use of the balancing window.
class TargetWindowT {
public:
    virtual ~TargetWindowT() = default;
    // The unit table's row of that number (2 unbalance, 4 angle); none when
    // the table lacks it. The row outlives the frames.
    virtual BalanceQuantityT* FindQuantity(int row) const = 0;
    // The window's channels: how many, and the plane (0 = A, 1 = B) of
    // channel i.
    virtual int GetVibChannelCount() const = 0;
    virtual int GetVibChannelPlane(int i) const = 0;
    // The window's target frame (Frame_Target); may be absent.
    virtual TFrame_Target* GetFrameTarget() const = 0;
};

// What a plane's target frame uses of its channel.
class TargetChannelT {
public:
    virtual ~TargetChannelT() = default;
    // 0 = A, 1 = B.
    virtual int GetPlane() const = 0;
    virtual TColor GetPlaneColor() const = 0;
    virtual TargetWindowT* GetTargetWindow() const = 0;
    // The plane's switch or target changed; the balancing calculation takes
    // both from the channel.
    virtual void TargetChanged(bool on, const std::complex<double>& target) = 0;
};
// ---- end of target unbalance: window side and shared set-up calls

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
    void Initialize(TargetWindowT* window);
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
    TargetWindowT* Window = nullptr;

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
