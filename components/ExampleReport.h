// What every instrument's report page starts with: the example report of a
// new window (the same layout in every instrument, with the instrument's own
// variable indexes and text domain) and the printer the reports go to.
#pragma once

#include "UnicodeString.h"

#include <functional>
#include <optional>
#include <vector>

class PrintableReportVariable;
class TChart;
class TFont;
class TLabel;
class TPrinter;
class TReportTree;
class TTreeNode;
class WallClockT;

// Variable indexes the example report places.
struct ExampleReportVariables {
    int date = 0;           // date of printing
    int time = 0;           // time of printing
    int quantity = 0;       // measurand of the first channel
    int chart = 0;          // picture of the chart
    int programVersion = 0; // the window's caption
    // Analysis description of the first channel under the measurand; -1: none.
    int filter = -1;
};

// What sets one instrument's example report apart: the spelling of the two
// street lines and the largest size of the two logos.
struct ExampleReportLayout {
    const char* providerStreet = "Dienstleister Straße";
    const char* customerStreet = "Kunde Straße";
    int logoMaximum = 100;
};

// Translation of a German text in the instrument's text domain.
using ReportTextTranslator = std::function<UnicodeString(const char*)>;

// Adds the example report named "Beispielbericht" (translated) to tree and
// expands all reports; returns its node (null without a tree).
TTreeNode* AddStandardExampleReport(TReportTree* tree, const ReportTextTranslator& translate,
                                    const ExampleReportVariables& variables,
                                    const ExampleReportLayout& layout = {});

// Where a column meant to start at x goes beside labels printed at textX in
// font: x when the widest of them ends before it with a gap of 2 mm, else
// the first whole mm that does; measured as the printer prints.
int ReportXAfterTexts(int textX, int x, const std::vector<UnicodeString>& texts, const TFont& font);

// Where a text meant to stand at timeX right of a date printed at dateX in
// font goes: timeX when the widest date the user's short date format prints
// ends before it with a gap, else the first whole mm that does. Measured
// with the printer's text measurer, so that a longer format moves it too.
int ReportXAfterDate(int dateX, int timeX, const TFont& font);

// The process's printer with its default printer chosen, titled jobTitle,
// and its device name on deviceLabel; null when there is no printer.
TPrinter* ChooseReportPrinter(const UnicodeString& jobTitle, TLabel* deviceLabel);

// The chart as it stands, as a picture to print (owned by the caller); null
// without a chart or when no picture could be made.
PrintableReportVariable* ChartReportPicture(TChart* chart);

// Variable indexes of the texts every instrument's report prints alike.
struct CommonReportVariables {
    int date = 0;           // date of printing
    int time = 0;           // time of printing
    int programVersion = 0; // the window's caption
    // Date and time of the measurement's wall clock; -1: none (0 is a
    // real variable of some instruments).
    int measuringDate = -1;
    int measuringTime = -1;
};

// The text of index when it is one of variables: the measuring date and time
// are empty without a wall clock. Nothing for any other index.
std::optional<UnicodeString> CommonReportVariableText(int index,
                                                      const CommonReportVariables& variables,
                                                      const UnicodeString& caption,
                                                      WallClockT* clock);
