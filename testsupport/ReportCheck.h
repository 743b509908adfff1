// Report checks shared by the instruments' tests: the variables a report tree
// offers, a printer list set for one test, and a printer spooling into a
// folder of the test.
#pragma once

#include "Chart.h"
#include "CommandOutput.h"
#include "Printers.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "StdCtrls.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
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

// A report of the one picture variable index at (xMm, yMm) at 100 %, chosen
// in combo and printed on printer as one job; the job's file, empty when
// none was written. The report stays in the tree, named after the index.
inline UnicodeString PrintPictureReport(TReportTree* tree, TComboBox* combo, TPrinter* printer,
                                        int index, int xMm, int yMm) {
    const UnicodeString name = "Bild " + IntToStr(index);
    TTreeNode* report = tree->AddReport(name);
    tree->AddVariable(report, index, xMm, yMm, 100, 1000, 1000);
    tree->UpdateReportList();
    combo->SetItemIndex(combo->Items()->IndexOf(name));
    tree->Print(printer);
    return printer->LastJobFile();
}

// Where a picture's pixel (x, y) lands on a page printed by
// PrintPictureReport at (xMm, yMm), in PDF points: the screen's 96 pixels
// per inch at the printer's resolution.
struct PicturePlaceT {
    double xMm = 0, yMm = 0;
    double X(double x) const { return Points(ReportMmToPixels(TPrinter::Dpi, xMm) + x * Scale()); }
    double Y(double y) const { return Points(ReportMmToPixels(TPrinter::Dpi, yMm) + y * Scale()); }
    static double Scale() { return double(TPrinter::Dpi) / 96.0; }
    static double Points(double devicePixels) { return devicePixels * 72.0 / TPrinter::Dpi; }
};

// A word of page 1 of a PDF with its box in points (pdftotext -bbox).
struct PdfWordBoxT {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};

inline std::vector<PdfWordBoxT> PdfFirstPageWords(const UnicodeString& file) {
    const std::string html =
        CommandOutput("pdftotext -bbox -f 1 -l 1 '" + file.ToUtf8() + "' - 2>/dev/null");
    static const std::regex wordRe(
        R"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)" yMax="(-?[\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWordBoxT> words;
    for (std::sregex_iterator it(html.begin(), html.end(), wordRe), end; it != end; ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4]), (*it)[5]});
    return words;
}

// The word of this text whose top left corner lies nearest to (x, y), or
// null.
inline const PdfWordBoxT* NearestPdfWord(const std::vector<PdfWordBoxT>& words,
                                         const std::string& text, double x, double y) {
    const PdfWordBoxT* best = nullptr;
    for (const PdfWordBoxT& w : words)
        if (w.text == text && (!best || std::hypot(w.xMin - x, w.yMin - y) <
                                            std::hypot(best->xMin - x, best->yMin - y)))
            best = &w;
    return best;
}

// The images a PDF holds: the lines of pdfimages -list after its two
// heading lines.
inline int PdfImageCount(const UnicodeString& file) {
    const std::string list = CommandOutput("pdfimages -list '" + file.ToUtf8() + "' 2>/dev/null");
    int lines = 0;
    for (char ch : list)
        lines += ch == '\n';
    return lines - 2;
}

// A text a picture draws: its first word's left edge and the top of its
// line at (x, y) of the picture, in a font of lineHeight pixels.
struct PictureTextT {
    std::string text;
    int x = 0, y = 0, lineHeight = 0;
};

// Each text stands on the page as text where the picture's bitmap shows it,
// scaled from the picture's pixels to the printer's: its first word starts
// at the left edge and its words' boxes lie within the line.
inline void ExpectPictureTexts(const UnicodeString& file, const PicturePlaceT& place,
                               const std::vector<PictureTextT>& texts) {
    const std::vector<PdfWordBoxT> words = PdfFirstPageWords(file);
    for (const PictureTextT& t : texts) {
        SCOPED_TRACE(t.text);
        const std::string first = t.text.substr(0, t.text.find(' '));
        const double x = place.X(t.x), top = place.Y(t.y);
        const double bottom = place.Y(t.y + t.lineHeight);
        const PdfWordBoxT* word = NearestPdfWord(words, first, x, top);
        ASSERT_NE(word, nullptr) << "not a word of the page";
        EXPECT_NEAR(word->xMin, x, 1.0);
        EXPECT_GE(word->yMin, top - 1.0);
        EXPECT_LE(word->yMax, bottom + 1.0);
    }
}

// The labels a chart drew last on its axes, as texts of a picture that holds
// the chart at (x, y).
inline void AddChartLabelTexts(std::vector<PictureTextT>& texts, TChart* chart, int x, int y) {
    std::vector<TChartAxis*> axes = {chart->LeftAxis(), chart->BottomAxis(), chart->RightAxis(),
                                     chart->TopAxis()};
    for (int i = 0; i < chart->CustomAxes()->Count(); ++i)
        axes.push_back(chart->CustomAxes()->Items(i));
    for (TChartAxis* axis : axes)
        for (const TAxisDrawnLabel& l : axis->DrawnLabels())
            texts.push_back(
                {l.Text.ToUtf8(), x + l.Bounds.Left, y + l.Bounds.Top, l.Bounds.Height()});
}
