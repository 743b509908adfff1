// The settings page switching the preliminary daily-exposure assessment
// during a measurement on or off; the window shows or hides the exposure
// time with it.
#pragma once

#include "ExtCtrls.h"
#include "StdCtrls.h"

class TForm_PellamMulti;

class TFrame_Config_Assessment : public TFrame {
public:
    explicit TFrame_Config_Assessment(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_Assessment"; }

    TPanel* Panel_Config_Assessment = nullptr;
    TLabel* Label_ConfigAssessment = nullptr;
    TCheckBox* CheckBox_ConfigAssessment = nullptr;
    TLabel* Label15 = nullptr;
    TMemo* Memo_ConfigAssessment = nullptr;

    TForm_PellamMulti* Window() const { return window; }

    void CheckBox_ConfigAssessmentClick(TObject* Sender);

private:
    TForm_PellamMulti* window = nullptr;
};
