// The instrument settings page of the window (structure measurements): the
// upper frequency, the own lower cut-off frequency and the alternative
// evaluation. So far its controls and the keys the window writes for them.
#pragma once

#include "ExtCtrls.h"
#include "ListCtrls.h"
#include "StdCtrls.h"

class ConfigIOT;
class TForm_PellamMulti;
class VAzNumEdit;

class TFrame_Config_Instrument : public TFrame {
public:
    explicit TFrame_Config_Instrument(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_Instrument"; }

    TPanel* Panel_Config_Instrument = nullptr;
    TLabel* Label20 = nullptr;
    TLabel* Label18 = nullptr;
    // Item 1 measures up to 315 Hz, any other index up to 80 Hz.
    TComboBox* ComboBox_LimitFrequency = nullptr;
    TLabel* Label3 = nullptr;
    TCheckBox* CheckBox_FIR2016 = nullptr;
    TLabel* Label1 = nullptr;
    TCheckBox* CheckBox_HP = nullptr;
    TLabel* Label2 = nullptr;
    VAzNumEdit* VrNumEdit_HP = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label_HPWarning = nullptr;

    TForm_PellamMulti* Window() const { return window; }

    // "FrequencyLimit", "AlternativeHP", "FrequencyHP", "FIR2016"; a value
    // the control cannot hold keeps the control's.
    void SetConfiguration(ConfigIOT& config);

private:
    TForm_PellamMulti* window = nullptr;
};
