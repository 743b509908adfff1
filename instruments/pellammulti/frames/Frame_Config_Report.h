// The report settings page of the window: the two report trees the window
// configures (both in the same place, the mode tree shows one at a time),
// the chosen printer and the note that no printer exists.
#pragma once

#include "ExtCtrls.h"
#include "ReportTree.h"
#include "StdCtrls.h"

class ConfigIOT;
class PrintableReportVariable;
class TForm_PellamMulti;

class TFrame_Config_Report : public TFrame {
public:
    explicit TFrame_Config_Report(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_Report"; }

    TPanel* Panel_Config_Report = nullptr;
    // Shown by the window when no printer exists.
    TLabel* Label_MissingPrinter = nullptr;
    TReportTree* ReportTree1 = nullptr;
    TReportTree* ReportTree2 = nullptr;
    TPanel* Panel_Config_Printer = nullptr;
    TLabel* Label_UsePrinter = nullptr;
    TLabel* Label_Printer = nullptr;
    TButton* Button_PrinterSettings = nullptr;

    TForm_PellamMulti* Window() const { return window; }

    // The stored templates of both trees; a tree whose templates name a
    // variable it does not offer loses all of its reports.
    void SetConfiguration(ConfigIOT& config);
    // The frame's texts, then both trees' menus.
    void Localize();

    // Published handlers: both trees' OnPrintVariable and the printer
    // button hand on to the window.
    void ReportTreesPrintVariable(TObject* Sender, int index, PrintableReportVariable*& variable);
    void Button_PrinterSettingsClick(TObject* Sender);

private:
    TForm_PellamMulti* window = nullptr;
};
