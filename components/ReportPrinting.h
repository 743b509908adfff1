// The two buttons of an instrument's report page: printer set-up and print.
#pragma once

class TLabel;
class TPrinter;
class TPrinterSetupDialog;
class TReportTree;

// Lets the user set the printer up; a confirmed choice shows its name in label.
void ChooseReportPrinter(TPrinterSetupDialog* dialog, TPrinter* printer, TLabel* label);

// Prints the report. A job that fails (spool folder not writable) is already
// aborted; the user learns why instead of the error leaving the button.
void PrintReportTree(TReportTree* tree, TPrinter* printer);
