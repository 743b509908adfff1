// The tolerance frame of a balancing plane: the permissible value for the
// window's balance aim, kept in the base unit of the aim's quantity.
#pragma once

#include "TFrame_Rotor.h"

class TFrame_Tolerance : public TFrame {
public:
    explicit TFrame_Tolerance(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Tolerance"; }

    void SetChannel(EquonChannel* channel);
    // The number in the edit is taken in the unit of the new aim.
    void ApplyBalanceAim();
    void UnitsChanged();
    void WriteConfig(TStringList* lines, const UnicodeString& suffix);
    void ReadConfig(ConfigIOT* config, const UnicodeString& suffix);

    void VrNumEdit_ToleranceExit(TObject* Sender);

    StandaloneGUIParamT<double> Tolerance{1.0};

    TGroupBox* GroupBox = nullptr;
    TLabel* Label_Tolerance = nullptr;
    TImage* Image_Tolerance = nullptr;
    VrNumEdit* VrNumEdit_Tolerance = nullptr;
    TLabel* Label_ToleranceUnit = nullptr;

    // Not owned; null until SetChannel.
    EquonChannel* Channel = nullptr;
    TFrame_Unit* Units = nullptr;

private:
    // The aim's row; −1 before an aim was applied.
    int aimRow_ = -1;
};
