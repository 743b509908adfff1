// The report settings page of the window. Only what the window places and
// names so far: the page itself and the label of the chosen printer.
#pragma once

#include "ExtCtrls.h"
#include "StdCtrls.h"

class TForm_PellamMulti;

class TFrame_Config_Report : public TFrame {
public:
    explicit TFrame_Config_Report(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_Report"; }

    TPanel* Panel_Config_Report = nullptr;
    TLabel* Label_Printer = nullptr;

    TForm_PellamMulti* Window() const { return window; }

private:
    TForm_PellamMulti* window = nullptr;
};
