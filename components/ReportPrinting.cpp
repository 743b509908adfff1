#include "ReportPrinting.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "Printers.h"
#include "ReportTree.h"
#include "StdCtrls.h"

void ChooseReportPrinter(TPrinterSetupDialog* dialog, TPrinter* printer, TLabel* label) {
    if (dialog && dialog->Execute() && printer && label)
        label->SetCaption(printer->DeviceName());
}

void PrintReportTree(TReportTree* tree, TPrinter* printer) {
    if (tree == nullptr || printer == nullptr)
        return;
    try {
        tree->Print(printer);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, TMsgDlgButtons{mbOK}, 0);
    }
}
