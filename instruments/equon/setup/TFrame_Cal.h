// The test mass frame of a balancing plane: mass, angle (or fixed
// position) and radius of the test mass, whether it is added or removed
// before the test run and whether it stays after it.
#pragma once

#include "TFrame_Rotor.h"

class TFrame_Cal : public TFrame {
public:
    explicit TFrame_Cal(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Cal"; }

    void Setup(EquonChannel* channel);
    void ShowFixedPositionInput();
    void ShowAngleInput();
    // Positions s … n + s − 1 with s the first number; the test mass goes to
    // position s.
    void SetFixedPositionRange(int n);
    void UnitsChanged();
    void WriteConfig(TStringList* lines, const UnicodeString& suffix, const UnicodeString& prefix);
    void ReadConfig(ConfigIOT* config, const UnicodeString& suffix, const UnicodeString& prefix);

    void RadioButton_AddClick(TObject* Sender);
    void RadioButton_RemoveClick(TObject* Sender);
    void VrNumEdit_MassExit(TObject* Sender);
    void VrNumEdit_AngleExit(TObject* Sender);
    void VrNumEdit_RadiusExit(TObject* Sender);
    void VrNumEdit_FixPosExit(TObject* Sender);

    // Values in base units (kg, rad, m).
    StandaloneGUIParamT<double> CalMass{0.01};
    StandaloneGUIParamT<double> CalAngle{0.0};
    StandaloneGUIParamT<int> CalFixPos{1};
    StandaloneGUIParamT<double> CalRadius{0.1};

    TPanel* Panel_Border = nullptr;
    TPanel* Panel_Header = nullptr;
    TLabel* Label_BeforeRun = nullptr;
    // Each pair of radio buttons on a panel of its own, so that one pair
    // does not uncheck the other.
    TPanel* Panel_BeforeRun = nullptr;
    TRadioButton* RadioButton_Add = nullptr;
    TRadioButton* RadioButton_Remove = nullptr;
    TLabel* Label_Magnitude = nullptr;
    VrNumEdit* VrNumEdit_Mass = nullptr;
    TLabel* Label_MassUnit = nullptr;
    TLabel* Label_Angle = nullptr;
    VrNumEdit* VrNumEdit_FixPos = nullptr;
    VrNumEdit* VrNumEdit_Angle = nullptr;
    TLabel* Label_AngleUnit = nullptr;
    TLabel* Label_Radius = nullptr;
    VrNumEdit* VrNumEdit_Radius = nullptr;
    TLabel* Label_RadiusUnit = nullptr;
    TLabel* Label_AfterRun = nullptr;
    TPanel* Panel_AfterRun = nullptr;
    TRadioButton* RadioButton_Revert = nullptr;
    TRadioButton* RadioButton_Remain = nullptr;

    // Not owned; null until Setup.
    EquonChannel* Channel = nullptr;
    TFrame_Unit* Units = nullptr;
};
