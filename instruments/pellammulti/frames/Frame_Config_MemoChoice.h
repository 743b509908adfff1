// The settings frame of the mode page: the description of the chosen mode
// and the groups the mode windows show beside it (limit and warning
// threshold, measuring place with the plant frames and component pictures,
// the own axis limits, duration and stage of construction work). The frame
// builds the controls hidden; the mode tree and the mode windows show them.
#pragma once

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "ListCtrls.h"
#include "StdCtrls.h"

#include <array>
#include <cstdint>

class ConfigIOT;
class TForm_PellamMulti;
class TFrame_Config_WindEnergy;
class VAzNumEdit;

class TFrame_Config_MemoChoice : public TFrame {
public:
    explicit TFrame_Config_MemoChoice(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_MemoChoice"; }

    TPanel* Panel_Config_MemoChoice = nullptr;
    TMemo* Memo_Choice = nullptr;
    // Construction work (building vibration in rooms), inside the memo.
    TLabel* Label_Day_2_To_6_Value = nullptr;
    VAzNumEdit* VrNumEdit_Day_2_To_6_Value = nullptr;
    TLabel* Label_Day_2_To_6_Unit = nullptr;
    TLabel* Label_Level_CivilWorksDay = nullptr;
    VAzNumEdit* VrNumEdit_Level_CivilWorksDay = nullptr;
    // Limit value and warning threshold in percent of it.
    TStaticText* StaticText_Limit = nullptr;
    VAzNumEdit* VrNumEdit_Limit = nullptr;
    TStaticText* StaticText_Warning = nullptr;
    VAzNumEdit* VrNumEdit_Warning = nullptr;
    TStaticText* StaticText_WarningUnit = nullptr;
    // Measuring place of a wind turbine with its plant frames and pictures.
    TComboBox* ComboBox_Place = nullptr;
    TPageControl* PageControl_WindEnergiePlant = nullptr;
    TTabSheet* TabSheet_FirstMeasurement = nullptr;
    TTabSheet* TabSheet_SecondMeasurement = nullptr;
    TTabSheet* TabSheet_ThirdMeasurement = nullptr;
    TTabSheet* TabSheet_Graphics = nullptr;
    TFrame_Config_WindEnergy* Frame_Config_WindEnergy1 = nullptr;
    TFrame_Config_WindEnergy* Frame_Config_WindEnergy2 = nullptr;
    TFrame_Config_WindEnergy* Frame_Config_WindEnergy3 = nullptr;
    TPanel* Panel_Image_Choice = nullptr;
    TImage* Image_Choice_MainBearing1 = nullptr;
    TImage* Image_Choice_MainBearing2 = nullptr;
    TImage* Image_Choice_Base_Back1 = nullptr;
    TImage* Image_Choice_Base_Back2 = nullptr;
    TImage* Image_Choice_Tower = nullptr;
    TImage* Image_Choice_2P_RotorBearing_Front = nullptr;
    TImage* Image_Choice_2P_RotorBearing_Front15 = nullptr;
    TImage* Image_Choice_2P_RotorBearing_Back = nullptr;
    TImage* Image_Choice_2P_RotorBearing_Back15 = nullptr;
    TImage* Image_Choice_RotorBearing1 = nullptr;
    TImage* Image_Choice_RotorBearing15 = nullptr;
    TImage* Image_Choice_Gearbox = nullptr;
    TImage* Image_Choice_GearboxGenerator_Front = nullptr;
    TImage* Image_Choice_GearboxGenerator_Front15 = nullptr;
    TImage* Image_Choice_GearboxGenerator_Back = nullptr;
    TImage* Image_Choice_GearboxGenerator_Back15 = nullptr;
    TImage* Image_Choice_Generator_Back = nullptr;
    TImage* Image_Choice_Generator_Back15 = nullptr;
    TImage* Image_Choice_Generator_Front = nullptr;
    TImage* Image_Choice_Generator_Front15 = nullptr;
    TImage* Image_Choice_Gearbox1 = nullptr;
    TImage* Image_Choice_Gearbox2 = nullptr;
    TImage* Image_Choice_Gearbox3 = nullptr;
    // The own limits per axis (structures), in mm/s.
    TPanel* Panel_LimitValues = nullptr;
    TCheckBox* CheckBox_UserLimitValues = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label_LimitX = nullptr;
    TLabel* Label_LimitY = nullptr;
    TLabel* Label_LimitZ = nullptr;
    VAzNumEdit* VrNumEdit_LimitX = nullptr;
    VAzNumEdit* VrNumEdit_LimitY = nullptr;
    VAzNumEdit* VrNumEdit_LimitZ = nullptr;
    TLabel* Label_LimitX_Unit = nullptr;
    TLabel* Label_LimitY_Unit = nullptr;
    TLabel* Label_LimitZ_Unit = nullptr;
    TCheckBox* CheckBox_LimitX = nullptr;
    TCheckBox* CheckBox_LimitY = nullptr;
    TCheckBox* CheckBox_LimitZ = nullptr;

    // The window owning the frame; null when the owner is another form.
    TForm_PellamMulti* Window() const { return window; }
    // The component pictures, in the order of the members above.
    std::array<TImage*, 23> ChoicePictures() const;

    // Shows the own-limit group below the memo, or hides it again.
    void ShowUserLimits(bool show);
    // The frame's keys; a value the control cannot hold keeps the control's.
    void SetConfiguration(ConfigIOT& config);

    void VrNumEdit_Enter(TObject* Sender);
    void VrNumEdit_Exit(TObject* Sender);
    void VrNumEdit_KeyUp(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void CheckBox_UserLimitValuesClick(TObject* Sender);
    void PageControl_WindEnergiePlantDrawTab(TPageControl* Control, int TabIndex, const TRect& Rect,
                                             bool Active);

private:
    void CreateWindPlantPages();
    void CreateUserLimitGroup();
    TForm_PellamMulti* window = nullptr;
};
