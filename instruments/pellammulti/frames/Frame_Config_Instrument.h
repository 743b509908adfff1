// The instrument settings page of the window (structure measurements): the
// upper frequency, the own lower cut-off frequency and the alternative
// evaluation. The DIN 4150 channel reads its controls when it builds its
// chain.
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
    TBevel* Bevel1 = nullptr;
    TLabel* Label3 = nullptr;
    TCheckBox* CheckBox_FIR2016 = nullptr;
    TBevel* Bevel7 = nullptr;
    TLabel* Label1 = nullptr;
    TCheckBox* CheckBox_HP = nullptr;
    TLabel* Label2 = nullptr;
    VAzNumEdit* VrNumEdit_HP = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label_HPWarning = nullptr;

    TForm_PellamMulti* Window() const { return window; }

    // "FrequencyLimit", "AlternativeHP", "FrequencyHP", "FIR2016"; a value
    // the control cannot hold keeps the control's.
    // Then the two click handlers run, so the controls match the boxes.
    void SetConfiguration(ConfigIOT& config);
    // The 1999 edition has no alternative evaluation: its option disappears
    // and the high-pass controls move up (types 131 and 132 only, once).
    void HideFir2016Option();

    // The edit only with an own cut-off; the warning red while it is used.
    void CheckBox_HPClick(TObject* sender);
    // A DIN 4150-3 window renames its mode-tree entries for the box.
    void CheckBox_FIR2016Click(TObject* sender);

private:
    TForm_PellamMulti* window = nullptr;
    bool fir2016Hidden = false;
};
