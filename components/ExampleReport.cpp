#include "ExampleReport.h"

#include "Chart.h"
#include "DateUtils.h"
#include "Dirhelper.h"
#include "Graphics.h"
#include "Printers.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "StdCtrls.h"
#include "WallClockMemory.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Printer resolution, where the measurer's widths are those printed.
constexpr int kMeasureDpi = 600;

int ColumnAfter(int textX, int x, int widestPixels) {
    const double end = textX + widestPixels * 25.4 / kMeasureDpi + 2.0;
    return std::max(x, static_cast<int>(std::ceil(end)));
}

} // namespace

int ReportXAfterTexts(int textX, int x, const std::vector<UnicodeString>& texts,
                      const TFont& font) {
    TextMeasurer& measurer = TextMeasurer::Instance();
    int widest = 0;
    for (const UnicodeString& text : texts)
        widest = std::max(widest, measurer.TextWidth(font, text, kMeasureDpi));
    return ColumnAfter(textX, x, widest);
}

int ReportXAfterDate(int dateX, int timeX, const TFont& font) {
    TextMeasurer& measurer = TextMeasurer::Instance();
    int widest = 0;
    // Every day and month (with names, should the format use them) and the
    // years of a century: what a date can look like in the format.
    const double first = EncodeDate(2028, 1, 1).Val;
    for (int day = 0; day < 366; ++day)
        widest = std::max(widest,
                          measurer.TextWidth(font, DateToStr(TDateTime(first + day)), kMeasureDpi));
    for (unsigned short year = 2000; year < 2100; ++year)
        widest = std::max(
            widest, measurer.TextWidth(font, DateToStr(EncodeDate(year, 12, 28)), kMeasureDpi));
    return ColumnAfter(dateX, timeX, widest);
}

TTreeNode* AddStandardExampleReport(TReportTree* tree, const ReportTextTranslator& translate,
                                    const ExampleReportVariables& variables,
                                    const ExampleReportLayout& layout) {
    if (tree == nullptr)
        return nullptr;
    const auto T = [&translate](const char* text) {
        return translate ? translate(text) : UnicodeString(text);
    };
    TTreeNode* report = tree->AddReport(T("Beispielbericht"));
    // One font, changed between the items.
    TFont font;
    font.Name = "Arial";
    font.Size = 24;
    font.Style = TFontStyles{fsBold};
    font.Color = clNavy;
    tree->AddText(report, T("Messbericht"), 75, 13, &font);
    font.Size = 10;
    font.Color = clBlack;
    tree->AddText(report, T("Messung durchgeführt von:"), 25, 29, &font);
    font.Style.Clear();
    tree->AddText(report, T("Dienstleister Name 1"), 25, 35, &font);
    tree->AddText(report, T("Dienstleister Name 2"), 25, 40, &font);
    tree->AddText(report, T(layout.providerStreet), 25, 45, &font);
    tree->AddText(report, T("Dienstleister PLZ Ort"), 25, 52, &font);
    tree->AddText(report, T("Dienstleister Tel."), 25, 60, &font);
    const UnicodeString resources = GetDefaultResourcesDir();
    tree->AddPicture(report, resources + "\\Company_Logo.PNG", 82, 35, 15, layout.logoMaximum,
                     layout.logoMaximum);
    font.Style = TFontStyles{fsBold};
    tree->AddText(report, T("Messung durchgeführt für:"), 115, 29, &font);
    font.Style.Clear();
    tree->AddText(report, T("Kunde Name 1"), 115, 35, &font);
    tree->AddText(report, T("Kunde Name 2"), 115, 40, &font);
    tree->AddText(report, T(layout.customerStreet), 115, 45, &font);
    tree->AddText(report, T("Kunde PLZ / Ort"), 115, 52, &font);
    tree->AddVariable(report, variables.date, 25, 70, &font);
    tree->AddVariable(report, variables.time, ReportXAfterDate(25, 45, font), 70, &font);
    tree->AddVariable(report, variables.quantity, 25, 75, &font);
    if (variables.filter >= 0)
        tree->AddVariable(report, variables.filter, 25, 80, &font);
    tree->AddVariable(report, variables.chart, 25, 90, 125, 300, 300);
    tree->AddText(report, T("Mess-System:"), 27, 270, &font);
    // The system's name is the same in every language.
    tree->AddText(report, "Pexaro", 70, 270, &font);
    tree->AddText(report, T("Messprogramm:"), 27, 275, &font);
    tree->AddVariable(report, variables.programVersion, 70, 275, &font);
    tree->AddPicture(report, resources + "\\Pexaro_Logo.PNG", 180, 268, 9, layout.logoMaximum,
                     layout.logoMaximum);
    tree->ExpandReports();
    return report;
}

TPrinter* ChooseReportPrinter(const UnicodeString& jobTitle, TLabel* deviceLabel) {
    TPrinter* printer = Printer();
    if (printer == nullptr || printer->Printers().Count() == 0)
        return nullptr;
    printer->Title = jobTitle;
    printer->SetPrinterIndex(-1);
    if (deviceLabel)
        deviceLabel->SetCaption(printer->DeviceName());
    return printer;
}

PrintableReportVariable* ChartReportPicture(TChart* chart) {
    if (chart == nullptr)
        return nullptr;
    const TRect area{0, 0, chart->Width(), chart->Height()};
    std::unique_ptr<TBitmap> bitmap = chart->TeeCreateBitmap(clWhite, area);
    if (!bitmap)
        return nullptr;
    // The same drawing as vectors is what prints: sharp at the printer's
    // resolution where the bitmap would show its screen pixels.
    return new ChartReportVariable(bitmap.release(), chart->TeeCreateVectorPicture(clWhite, area));
}

std::optional<UnicodeString> CommonReportVariableText(int index,
                                                      const CommonReportVariables& variables,
                                                      const UnicodeString& caption,
                                                      WallClockT* clock) {
    if (index == variables.date)
        return DateToStr(Now());
    if (index == variables.time)
        return TimeToStr(Now());
    if (index == variables.programVersion)
        return caption;
    if (index == variables.measuringDate)
        return clock ? DateToStr(clock->now()) : UnicodeString();
    if (index == variables.measuringTime)
        return clock ? TimeToStr(clock->now()) : UnicodeString();
    return std::nullopt;
}
