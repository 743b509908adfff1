// The report settings page of the window: the two report trees the window
// configures, and the chosen printer. So far only what the window's
// settings and printer choice need.
#pragma once

#include "ExtCtrls.h"
#include "ReportTree.h"
#include "StdCtrls.h"

class ConfigIOT;
class TForm_PellamMulti;
class TPrinter;

class TFrame_Config_Report : public TFrame {
public:
    explicit TFrame_Config_Report(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_Report"; }

    TPanel* Panel_Config_Report = nullptr;
    TReportTree* ReportTree1 = nullptr;
    TReportTree* ReportTree2 = nullptr;
    TPanel* Panel_Config_Printer = nullptr;
    TLabel* Label_UsePrinter = nullptr;
    TLabel* Label_Printer = nullptr;

    TForm_PellamMulti* Window() const { return window; }

    // The stored templates of both trees; a tree whose templates name a
    // variable it does not offer loses all of its reports.
    void SetConfiguration(ConfigIOT& config);
    // The chosen device's name, when the printer lists any.
    void ShowPrinterName(TPrinter* printer);

private:
    TForm_PellamMulti* window = nullptr;
};
