#include "Frame_Config_Report.h"

#include "PellamMultiForm.h"

#include "ReportTree.h"
#include "Translate.h"

#include <utility>

TFrame_Config_Report::TFrame_Config_Report(TComponent* AOwner) : TFrame(AOwner) {
    window = dynamic_cast<TForm_PellamMulti*>(AOwner);
    SetBounds(0, 0, 265, 385);
    Panel_Config_Report = PlaceControl<TPanel>(this, this, "Panel_Config_Report", 0, 0, 265, 385);
    Panel_Config_Report->SetCaption("");
    Panel_Config_Report->BevelOuter = bvLowered;
    Panel_Config_Report->SetAlign(alClient);
    Label_MissingPrinter = PlaceControl<TLabel>(
        this, Panel_Config_Report, "Label_MissingPrinter", 1, 1, 263, 26,
        "Es wurden keine Drucker gefunden. Die Berichtsfunktionen sind deaktiviert.");
    Label_MissingPrinter->SetAlign(alTop);
    Label_MissingPrinter->WordWrap = true;
    Label_MissingPrinter->Font().Style = TFontStyles{fsBold};
    Label_MissingPrinter->Font().Color = clBlue;
    Label_MissingPrinter->SetVisible(false);
    Panel_Config_Printer =
        PlaceControl<TPanel>(this, Panel_Config_Report, "Panel_Config_Printer", 1, 320, 263, 64);
    Panel_Config_Printer->SetCaption("");
    Panel_Config_Printer->BevelOuter = bvNone;
    Panel_Config_Printer->SetAlign(alBottom);
    Label_UsePrinter = PlaceControl<TLabel>(this, Panel_Config_Printer, "Label_UsePrinter", 8, 4,
                                            249, 13, "Diesen Drucker verwenden:");
    Label_Printer = PlaceControl<TLabel>(this, Panel_Config_Printer, "Label_Printer", 8, 22, 249,
                                         13, "Drucker");
    Label_Printer->Font().Color = clNavy;
    Button_PrinterSettings = PlaceControl<TButton>(
        this, Panel_Config_Printer, "Button_PrinterSettings", 8, 38, 130, 22, "Drucker einstellen");
    Button_PrinterSettings->OnClick = [this](TObject* sender) {
        Button_PrinterSettingsClick(sender);
    };
    // Both trees fill the same place; the mode tree shows one at a time.
    for (auto [tree, name] :
         {std::pair{&ReportTree1, "ReportTree1"}, std::pair{&ReportTree2, "ReportTree2"}}) {
        *tree = PlaceControl<TReportTree>(this, Panel_Config_Report, name, 1, 1, 263, 319);
        (*tree)->SetAlign(alClient);
        (*tree)->OnPrintVariable = [this](TObject* sender, int index,
                                          PrintableReportVariable*& variable) {
            ReportTreesPrintVariable(sender, index, variable);
        };
    }
}

void TFrame_Config_Report::SetConfiguration(ConfigIOT& config) {
    for (TReportTree* tree : {ReportTree1, ReportTree2}) {
        tree->SetReportConfig(config);
        tree->ExpandReports();
        if (tree->VerifyReportConfig() != 0)
            tree->DeleteReports();
    }
}

void TFrame_Config_Report::Localize() {
    TranslateComponent(this, "Multi");
    ReportTree1->Localize();
    ReportTree2->Localize();
}

void TFrame_Config_Report::ReportTreesPrintVariable(TObject* Sender, int index,
                                                    PrintableReportVariable*& variable) {
    variable = nullptr;
    if (window)
        window->ReportTreesPrintVariable(Sender, index, variable);
}

void TFrame_Config_Report::Button_PrinterSettingsClick(TObject* Sender) {
    if (window)
        window->Button_PrinterSettingsClick(Sender);
}
