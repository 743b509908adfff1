// The correction set-up of one plane: one page per correction method, the
// active page being the chosen method, with the limits of each method and
// the plane's mass list.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "ParamsCorrectionSetup.h"
#include "StdCtrls.h"
#include "TreeList.h"
#include "Vr.h"

#include <memory>
#include <string>
#include <vector>

class ConfigIOT;
class EquonChannel;
class TCustomImageList;
class TForm_Equon;
class TStringList;

class TFrame_CorrectionSetup : public TFrame {
public:
    explicit TFrame_CorrectionSetup(TComponent* AOwner);
    ~TFrame_CorrectionSetup() override;
    UnicodeString ClassName() const override { return "TFrame_CorrectionSetup"; }

    // Binds the frame to its plane: a new parameter set on the window's
    // unit table, the add-mass page active, the unit labels written. The
    // values are shown by the first ReadConfig or UnitsChanged.
    void SetChannel(EquonChannel* channel);
    // After a change of display units or decimals: values and labels again.
    void UnitsChanged();
    void UpdateUnitLabels();

    // Method (CorrectionMode 0 ... 5) and direction (MassChangeMode: 0 add,
    // 1 remove) of the active page.
    void GetCorrectionMode(int& correctionMode, int& massChangeMode) const;
    // Activates the page of the method; an unknown method gives the
    // add-mass page.
    void SetCorrectionMode(int correctionMode, int massChangeMode);
    // False only on the mass-list page with an empty list and no mounting
    // mass: there is nothing to correct with.
    bool IsSetupComplete() const;

    void WriteConfig(TStringList* lines, const UnicodeString& prefix, const UnicodeString& suffix);
    void ReadConfig(ConfigIOT* config, const UnicodeString& prefix, const UnicodeString& suffix);

    void PageControl_MeasuresDrawTab(TPageControl* Control, int TabIndex, const TRect& Rect,
                                     bool Active);

    // Mass list: a row with its two parameters for an entry just appended
    // to the list; the row.
    TcxTreeListNode* AddMassRow(MassDataT* entry);
    // Shows the parameter bound to the row entry's field in the row's cell
    // of a spin column (cxCol_Mass or cxCol_Length).
    void ShowMassCell(TcxTreeListNode* node, TcxTreeListColumn* column);
    // Edit and display format of a spin column from a parameter.
    static void ApplySpinFormat(GUIParamT<double>* param, TcxTreeListColumn* column);
    // A parameter's value in the node's cell of a spin column, with the
    // column's range and format taken from the parameter.
    static void ShowParamCell(TcxTreeListNode* node, TcxTreeListColumn* column,
                              GUIParamT<double>* param);
    // Deletes every row and every entry of the mass list.
    void ClearMassList();

    // Taking an edited limit into its member.
    void VrNumEdit_MaxAddMassExit(TObject* Sender);
    void VrNumEdit_MaxRemMassExit(TObject* Sender);
    void VrNumEdit_MaxNumDrillsChange(TObject* Sender);
    void VrNumEdit_MaxDrillDepthExit(TObject* Sender);
    void VrNumEdit_DrillDiaExit(TObject* Sender);
    void VrNumEdit_DrillAngleExit(TObject* Sender);
    void VrNumEdit_DrillDensityExit(TObject* Sender);
    void VrNumEdit_MaxMillDepthExit(TObject* Sender);
    void VrNumEdit_MillDiaExit(TObject* Sender);
    void VrNumEdit_MillDensityExit(TObject* Sender);
    void VrNumEdit_ConcentricFixedMassExit(TObject* Sender);
    void VrNumEdit_FixedMassToCenterExit(TObject* Sender);
    void VrNumEdit_MaxDisplacementToCenterExit(TObject* Sender);
    void VrNumEdit_FixedMassToBorderExit(TObject* Sender);
    void VrNumEdit_MaxDisplacementToBorderExit(TObject* Sender);
    void VrNumEdit_MaxMasslistLengthExit(TObject* Sender);
    void VrNumEdit_MountingMassExit(TObject* Sender);
    void CheckBox_LimitAddMassClick(TObject* Sender);
    void CheckBox_LimitRemMassClick(TObject* Sender);
    void CheckBox_LimitDisplacementToCenterClick(TObject* Sender);
    void CheckBox_LimitDisplacementToBorderClick(TObject* Sender);

    // ==== mass list page
    // Handlers of the mass list's buttons, menu and cells.
    void BitBtn_NewMassClick(TObject* Sender);
    void Delete_NodeClick(TObject* Sender);
    void Delete_TableClick(TObject* Sender);
    void cxTreeList_MassEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void cxCol_MassGetEditProperties(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                     TcxEditProperties& AProperties);
    void cxCol_LengthGetEditProperties(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                       TcxEditProperties& AProperties);
    void BitBtn_OpenMasslistClick(TObject* Sender);
    void BitBtn_SaveMasslistClick(TObject* Sender);

    // The bytes of a mass list file holding list, in list order.
    static std::string MassListFileBytes(const std::vector<std::unique_ptr<MassDataT>>& list);
    // The entries of a mass list file (the first MaxMassListEntries); false
    // when the bytes have no valid header, entries then untouched. An entry
    // that breaks off ends the list.
    static bool ParseMassListFile(const std::string& bytes, std::vector<MassDataT>& entries);
    // Replaces the list by the entries of a file's bytes; false, the list
    // unchanged, when they have no valid header.
    bool ReadMassListBytes(const std::string& bytes);
    // ---- end of mass list page

    TPageControl* PageControl_Measures = nullptr;
    TTabSheet* TabSheet_AddMass = nullptr;
    TTabSheet* TabSheet_RemMass = nullptr;
    TTabSheet* TabSheet_RadialDrilling = nullptr;
    TTabSheet* TabSheet_Milling = nullptr;
    TTabSheet* TabSheet_FixedMassConcentric = nullptr;
    TTabSheet* TabSheet_FixedMassToCenter = nullptr;
    TTabSheet* TabSheet_FixedMassToBorder = nullptr;
    TTabSheet* TabSheet_MassList = nullptr;

    TCheckBox* CheckBox_LimitAddMass = nullptr;
    TLabel* Label_MaxAddMass = nullptr;
    VAzNumEdit* VrNumEdit_MaxAddMass = nullptr;
    TLabel* Label_MaxAddMassUnit = nullptr;

    TCheckBox* CheckBox_LimitRemMass = nullptr;
    TLabel* Label_MaxRemMass = nullptr;
    VAzNumEdit* VrNumEdit_MaxRemMass = nullptr;
    TLabel* Label_MaxRemMassUnit = nullptr;

    TLabel* Label_MaxNumDrills = nullptr;
    VAzNumEdit* VrNumEdit_MaxNumDrills = nullptr;
    TLabel* Label_MaxDrillDepth = nullptr;
    VAzNumEdit* VrNumEdit_MaxDrillDepth = nullptr;
    TLabel* Label_MaxDrillDepthUnit = nullptr;
    TLabel* Label_DrillDiameter = nullptr;
    VAzNumEdit* VrNumEdit_DrillDia = nullptr;
    TLabel* Label_DrillDiameterUnit = nullptr;
    TLabel* Label_DrillAngle = nullptr;
    VAzNumEdit* VrNumEdit_DrillAngle = nullptr;
    TLabel* Label_DrillAngleUnit = nullptr;
    TLabel* Label_Density = nullptr;
    VAzNumEdit* VrNumEdit_DrillDensity = nullptr;
    TLabel* Label_DensityUnit = nullptr;

    TLabel* Label_MaxMillDepth = nullptr;
    VAzNumEdit* VrNumEdit_MaxMillDepth = nullptr;
    TLabel* Label_MaxMillDepthUnit = nullptr;
    TLabel* Label_MillDia = nullptr;
    VAzNumEdit* VrNumEdit_MillDia = nullptr;
    TLabel* Label_MillDiaUnit = nullptr;
    TLabel* Label_DensityM = nullptr;
    VAzNumEdit* VrNumEdit_MillDensity = nullptr;
    TLabel* Label_DensityUnitM = nullptr;

    TLabel* Label_ConcentricFixedMass = nullptr;
    VAzNumEdit* VrNumEdit_ConcentricFixedMass = nullptr;
    TLabel* Label_ConcentricFixedMassUnit = nullptr;

    TLabel* Label_FixedMassToCenter = nullptr;
    VAzNumEdit* VrNumEdit_FixedMassToCenter = nullptr;
    TLabel* Label_FixedMassToCenterUnit = nullptr;
    TCheckBox* CheckBox_LimitDisplacementToCenter = nullptr;
    TLabel* Label_MaxDisplacementToCenter = nullptr;
    VAzNumEdit* VrNumEdit_MaxDisplacementToCenter = nullptr;
    TLabel* Label_MaxDisplacementToCenterUnit = nullptr;

    TLabel* Label_FixedMassToBorder = nullptr;
    VAzNumEdit* VrNumEdit_FixedMassToBorder = nullptr;
    TLabel* Label_FixedMassToBorderUnit = nullptr;
    TCheckBox* CheckBox_LimitDisplacementToBorder = nullptr;
    TLabel* Label_MaxDisplacementToBorder = nullptr;
    VAzNumEdit* VrNumEdit_MaxDisplacementToBorder = nullptr;
    TLabel* Label_MaxDisplacementToBorderUnit = nullptr;

    TcxTreeList* cxTreeList_Mass = nullptr;
    TcxTreeListColumn* cxCol_Name = nullptr;
    TcxTreeListColumn* cxCol_Mass = nullptr;
    TcxTreeListColumn* cxCol_Length = nullptr;
    TBitBtn* BitBtn_NewMass = nullptr;
    TBitBtn* BitBtn_OpenMasslist = nullptr;
    TBitBtn* BitBtn_SaveMasslist = nullptr;
    TPopupMenu* PopupMenu_TreeList = nullptr;
    TMenuItem* Delete_Line = nullptr;
    TMenuItem* Delete_Table = nullptr;
    TOpenDialog* OpenDialog_Masslist = nullptr;
    TSaveDialog* SaveDialog_Mass = nullptr;
    TLabel* Label_MaxMasslistLength = nullptr;
    VAzNumEdit* VrNumEdit_MaxMasslistLength = nullptr;
    TLabel* Label_MaxMasslistLengthUnit = nullptr;
    TLabel* Label_MasslistMountingMass = nullptr;
    VAzNumEdit* VrNumEdit_MountingMass = nullptr;
    TLabel* Label_MasslistMountingMassUnit = nullptr;

    // Not owned.
    EquonChannel* Channel = nullptr;
    TForm_Equon* MainWindow = nullptr;
    TFrame_Unit* UnitFrame = nullptr;
    // Full path of the mass list file last opened or saved.
    UnicodeString LastMassListFile;
    // Stands for a blank inside a mass name in mass list files.
    UnicodeString SpaceSubstitute;
    // Created by SetChannel.
    std::unique_ptr<ParamsCorrectionSetupT> Params;

private:
    // The text of a mass or length cell in the format of the row's own
    // parameter (drawing does not ask for the editing properties).
    void MassCellText(TcxTreeListColumn* column, TcxTreeListNode* node, UnicodeString& text);
    // Takes an editor's value into the parameter bound to member.
    void TakeEdit(double& member, VAzNumEdit* edit);
    void BuildForm();
};
