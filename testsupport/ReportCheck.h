// Report checks shared by the instruments' tests: the variables a report tree
// offers, a printer list set for one test, and a printer spooling into a
// folder of the test.
#pragma once

#include "Printers.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "TempDir.h"

#include <memory>

#include <vector>

inline std::vector<int> OfferedVariables(TReportTree* tree) {
    const int* list = nullptr;
    int count = 0;
    tree->GetVariableIndexList(list, count);
    return list ? std::vector<int>(list, list + count) : std::vector<int>();
}

// What the tree's print handler hands over for index, owned by the caller.
inline std::unique_ptr<PrintableReportVariable> PrintedVariable(TReportTree* tree, int index) {
    PrintableReportVariable* variable = nullptr;
    if (tree->OnPrintVariable)
        tree->OnPrintVariable(tree, index, variable);
    return std::unique_ptr<PrintableReportVariable>(variable);
}

// The text printed for index; "<none>" when no text variable came back.
inline UnicodeString PrintedVariableText(TReportTree* tree, int index) {
    const auto variable = PrintedVariable(tree, index);
    const auto* text = dynamic_cast<const StringReportVariable*>(variable.get());
    return text ? text->text : UnicodeString("<none>");
}

// The process printer's list for one test, restored afterwards.
class PrinterListScope {
public:
    PrinterListScope(const std::vector<UnicodeString>& names, int defaultIndex) {
        SetDefaultPrinters(names, defaultIndex);
        Printer()->SetPrinters(names, defaultIndex);
    }
    ~PrinterListScope() {
        SetDefaultPrinters({"PDF"});
        Printer()->SetPrinters(DefaultPrinters());
        Printer()->SetSpoolFolder(UnicodeString());
    }
    PrinterListScope(const PrinterListScope&) = delete;
    PrinterListScope& operator=(const PrinterListScope&) = delete;
};

// The printer spools into a folder of the test for as long as this lives.
class PdfSpool {
public:
    explicit PdfSpool(TPrinter* printer) : printer_(printer) {
        printer_->SetSpoolFolder(dir_.upath());
    }
    ~PdfSpool() { printer_->SetSpoolFolder(UnicodeString()); }
    PdfSpool(const PdfSpool&) = delete;
    PdfSpool& operator=(const PdfSpool&) = delete;

private:
    TempDirT dir_{"reportpdf"};
    TPrinter* printer_;
};
