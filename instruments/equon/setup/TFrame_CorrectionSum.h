// The summed correction of one plane at the end of a job: masses come off
// the rotor again (those this job left on it, and further ones the user
// types in), and the display corrects the unbalance their removal leaves
// with one combined correction. The measures built here belong to no run:
// the frame keeps them and drops the previous ones on every rebuild.
#pragma once

#include "Menus.h"
#include "TFrame_Correction.h"
#include "TreeList.h"

#include <complex>
#include <memory>
#include <vector>

class TFrame_CorrectionSum;

// One further mass to take off: mass in kg, angle on the rotor in radians.
struct RevertMassT {
    double Mag = 0.0;
    double Ang = 0.0;
};

// The table of further masses: one record per row, in row order, and the
// two cell parameters of each row (bound to the record's fields).
class ParamsCorrectionSumT : public ParamManagerT {
public:
    ParamsCorrectionSumT(TFrame_CorrectionSum* frame, TFrame_Unit* units);
    ~ParamsCorrectionSumT() override;

    // Every row's mass and angle into its cells.
    void ShowOldMasses();
    // Frees the record's two parameters and the record; a record not in
    // the list changes nothing.
    void RemoveOldMass(RevertMassT* mass);
    // Appends a record with its two parameters, keyed by the row number.
    RevertMassT* AddOldMass(int row);

    // Not owned.
    TFrame_CorrectionSum* Frame;
    TFrame_Unit* Units;
    // Each record at a fixed address: the parameters and the row refer to it.
    std::vector<std::unique_ptr<RevertMassT>> OldMasses;
};

class TFrame_CorrectionSum : public TFrame_Correction {
public:
    explicit TFrame_CorrectionSum(TComponent* AOwner);
    ~TFrame_CorrectionSum() override;
    UnicodeString ClassName() const override { return "TFrame_CorrectionSum"; }

    void UpdateReversionState() override;
    void BuildMeasures() override;
    void ScaleChart() override;
    void GetUnbalancePolar(double& magnitude, double& angle) override;
    std::complex<double> GetUnbalanceVector() override;
    void ShowCorrection(EquonChannel* channel) override;
    void RunChanged() override;
    void UseFixedPositions() override;
    void UseFreeAngle() override;
    void SetFixedPositionCount(int count) override;
    void UnitsChanged() override;

    void CalculateReversion();
    void ShowReversionUnbalance();
    void ListCurrentMeasures();
    void ClearOldMasses();
    void UpdateOldMassCaptions();
    // Shows a row's field in its cell of cxCol_Mag or cxCol_Ang.
    void ShowOldMassCell(TcxTreeListNode* node, TcxTreeListColumn* column);

    void RadioButton_LastMeasuresClick(TObject* Sender);
    void BitBtn_AddRemoveMassClick(TObject* Sender);
    void cxTreeList_OldMeasuresEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void PopupMenu_OldMassesPopup(TObject* Sender);
    void MenuItem_DelLineClick(TObject* Sender);
    void MenuItem_DelTableClick(TObject* Sender);
    void cxCol_MagGetEditProperties(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                    TcxEditProperties& AProperties);
    void cxCol_AngGetEditProperties(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                    TcxEditProperties& AProperties);
    void cxButton_RevertClick(TObject* Sender);
    void cxButton_CorrectionEditClick(TObject* Sender);

    // Reversion unbalance, kg·m.
    std::complex<double> ReversionUnbalance;
    std::unique_ptr<ParamsCorrectionSumT> Params;

    TPageControl* PageControl_Revert = nullptr;
    TTabSheet* TabSheet_RevertCurrent = nullptr;
    TTabSheet* TabSheet_RevertOld = nullptr;
    TLabel* Label_Reversion = nullptr;
    TRadioButton* RadioButton_KeepMeasures = nullptr;
    TRadioButton* RadioButton_RevertMeasures = nullptr;
    TLabel* Label_LastMeasures = nullptr;
    TMemo* Memo_CurrentMeasures = nullptr;
    TLabel* Label_OldMeasures = nullptr;
    TcxTreeList* cxTreeList_OldMeasures = nullptr;
    TcxTreeListColumn* cxCol_Mag = nullptr;
    TcxTreeListColumn* cxCol_FP = nullptr;
    TcxTreeListColumn* cxCol_Ang = nullptr;
    TBitBtn* BitBtn_AddRemoveMass = nullptr;
    TPopupMenu* PopupMenu_OldMasses = nullptr;
    TMenuItem* MenuItem_DelLine = nullptr;
    TMenuItem* MenuItem_DelTable = nullptr;
    TPanel* Panel_ReversionResult = nullptr;
    TLabel* Label_ReversionResult = nullptr;
    TLabel* Label_U = nullptr;
    TLabel* Label_UnbalanceByReversion = nullptr;
    TLabel* Label_M = nullptr;
    TLabel* Label_MassByReversion = nullptr;
    TBlockingPanel* BlockingPanel_Reversion = nullptr;

private:
    // Rotor radius of the plane, metres.
    double RotorRadius() const;
};
