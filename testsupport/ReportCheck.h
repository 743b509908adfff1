// Report checks shared by the instruments' tests: the variables a report tree
// offers, and a printer list set for one test.
#pragma once

#include "Printers.h"
#include "ReportTree.h"

#include <vector>

inline std::vector<int> OfferedVariables(TReportTree* tree) {
    const int* list = nullptr;
    int count = 0;
    tree->GetVariableIndexList(list, count);
    return list ? std::vector<int>(list, list + count) : std::vector<int>();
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
