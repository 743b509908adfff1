// Whole reports of the mode windows printed to the platform's PDF printer
// and read back with pdftotext: the ship window's "Beispielbericht" with its
// list of measurements, the whole-body measurement report and the hand-arm
// daily exposure report.
#include "CommandOutput.h"
#include "EvalProtocol.h"
#include "Frame_Config_Report.h"
#include "ModeWindowRig.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportTree.h"
#include "TempDir.h"

#include "DateUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// Serves both as the unit of the stored results and as part of the expected patterns. It holds no
// character that is special in a regular expression, so it can go into a pattern without
// PdfLiteral.
const std::string kPdfSquared = "m/s\xC2\xB2";

// The text of each page of the job.
std::vector<std::string> PdfPages(const UnicodeString& file) {
    // The -layout option keeps the columns of a table side by side on one line, which the row
    // patterns rely on. The path stands in single quotes for the shell, so it must not contain one
    // itself. Error output is dropped; if no text arrives, the result has no pages and the
    // callers' size checks fail.
    const std::string text =
        CommandOutput("pdftotext -layout '" + file.ToUtf8() + "' - 2>/dev/null");
    std::vector<std::string> pages;
    std::size_t start = 0;
    // pdftotext ends each page with a form feed, so "a\fb\f" gives the pages "a" and "b". Text
    // after the last form feed is not returned, and an empty page keeps its place in the count.
    for (std::size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', start)) {
        pages.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return pages;
}

// A text as a pattern that matches it literally.
std::string PdfLiteral(const std::string& text) {
    // In the replacement, $& stands for the matched character and the backslash before it is
    // literal: "A(8)" becomes "A\(8\)".
    return std::regex_replace(text, std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)");
}

// Runs of blanks as one, none at the ends.
std::string PdfSquash(const std::string& text) {
    // Blanks are merged first and then removed around line breaks: "a   b  \n  c" becomes "a b \n
    // c" and then "a b\nc". Line breaks themselves stay.
    std::string out = std::regex_replace(text, std::regex("[ ]+"), " ");
    out = std::regex_replace(out, std::regex(" *\n *"), "\n");
    const auto first = out.find_first_not_of(' ');
    const auto last = out.find_last_not_of(' ');
    // A text of blanks alone has no first character, and substr would throw on npos.
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

// The pattern may match anywhere on the page, and \s+ also runs across line breaks. Text taken
// from the program has to pass through PdfLiteral first.
bool PdfHas(const std::string& page, const std::string& pattern) {
    return std::regex_search(page, std::regex(pattern));
}

// The height in points of the first word on page 1 that is text.
double PdfWordHeight(const UnicodeString& file, const std::string& word) {
    // The -bbox option writes each word with the corners of its box, and -f 1 -l 1 limits that to
    // the first page.
    const std::string html =
        CommandOutput("pdftotext -bbox -f 1 -l 1 '" + file.ToUtf8() + "' - 2>/dev/null");
    // The word goes into the pattern as it is and must be one whole word of the page, including
    // punctuation, as in "Mess-System:". Group 1 is the upper edge and group 2 the lower.
    const std::regex re(
        R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">)re" + word +
        "</word>");
    std::smatch m;
    if (!std::regex_search(html, m, re))
        return -1;
    // The vertical coordinate grows downwards, so a box from 100.5 to 116.5 is 16 high. A box
    // height follows the font size without having to equal it, which is why the tests compare
    // ratios.
    return std::stod(m[2]) - std::stod(m[1]);
}

template <class Window>
ResultT& PdfStore(Window& w, const MeasurementModeT& mode, double total, const char* sensor) {
    auto owned = std::make_unique<ResultT>();
    ResultT& r = *owned;
    r.mode = &mode;
    r.total = total;
    // Each result gets this same fixed time, so two stored measurements differ in their total and
    // sensor names but not in their date.
    r.time = EncodeDate(2024, 3, 5).Val + EncodeTime(10, 20, 30, 0).Val;
    r.duration = 227;
    r.unitText = UnicodeString::FromUtf8(kPdfSquared);
    const double values[] = {0.5, 0.75, 2.125};
    const double crest[] = {3.5, 4.25, 5.125};
    for (int i = 0; i < 3; ++i) {
        r.value[i] = values[i];
        r.crestFactor[i] = crest[i];
        r.sensor[i] = UnicodeString(sensor) + "-" + IntToStr(i + 1);
        r.channel[i] = UnicodeString("Kanal") + IntToStr(i + 1);
    }
    r.ratingText = "gut";
    r.remarks = "Messung am Fahrersitz";
    // Only ownership moves here. The reference still points at the stored object, so a test can
    // set further fields before printing.
    w.AddToStorage(std::move(owned));
    return r;
}

TEST(ReportPdf, TheShipReportPrintsItsBodyFooterAndTheListOfMeasurements) {
    ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
    auto& w = *rig.form;
    ASSERT_NE(w.printer, nullptr);
    PdfSpool spool(w.printer);
    const MeasurementModeT mode(258);
    PdfStore(w, mode, 2.0, "KS80");
    PdfStore(w, mode, 4.5, "KS81");
    w.PageControl1->SetActivePage(w.TabSheet_Storage);
    w.Button_PrintClick(w.BitBtn_Print_Storage);
    const UnicodeString job = w.printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::vector<std::string> pages = PdfPages(job);
    // Page 1 is the report body and the list needs at least one more page.
    ASSERT_GE(pages.size(), 2u);
    const std::string& first = pages[0];
    // These are patterns, not plain texts, so the brackets of a printed line are escaped.
    for (const char* line :
         {"Messung von Schiffsschwingungen", "nach ISO 20283", "Ort der Messung",
          "Leiter der Messung", "Umgebungsbedingungen", "Unterschrift \\(Messdurchfuehrung\\)",
          "Unterschrift \\(Auftraggeber\\)", "Mess-System:\\s+Pexaro",
          "Kanal\\s+Kanal1\\s+Kanal2\\s+Kanal3", "Sensor\\s+KS80-1\\s+KS80-2\\s+KS80-3",
          "Sensor:\\s+KS80-1", "X\\s+Y\\s+Z"})
        EXPECT_TRUE(PdfHas(first, line)) << line << "\n" << first;
    EXPECT_TRUE(PdfHas(first, "Messmethode:\\s+" + PdfLiteral(mode.GetShortName().ToUtf8())))
        << first;
    EXPECT_TRUE(PdfHas(first, "Messprogramm:\\s+" + PdfLiteral(w.Caption().ToUtf8()))) << first;
    // The list of measurements on pages of its own, oldest first.
    std::string rest;
    // Joining the later pages lets the list run over a page break, and leaving out page 1 keeps
    // the body from supplying a match.
    for (std::size_t i = 1; i < pages.size(); ++i)
        rest += pages[i];
    // Both measurements have the same time, so one text serves for both headings; the leading
    // number tells them apart.
    const std::string when = DateTimeToStr(w.measurementStorage[0]->time).ToUtf8();
    const auto first1 = rest.find("1. Messung2: " + when);
    const auto second1 = rest.find("2. Messung2: " + when);
    // Both positions must be valid before they are compared, since npos is itself a large number.
    ASSERT_NE(first1, std::string::npos) << rest;
    ASSERT_NE(second1, std::string::npos) << rest;
    EXPECT_LT(first1, second1);
    EXPECT_TRUE(PdfHas(rest, "Ergebnis: 2.000 " + kPdfSquared)) << rest;
    EXPECT_TRUE(PdfHas(rest, "Ergebnis: 4.500 " + kPdfSquared)) << rest;
    EXPECT_TRUE(PdfHas(rest, "Messwert X: 0.500 " + kPdfSquared + "\\s+Y: 0.750 " + kPdfSquared +
                                 "\\s+Z: 2.125 " + kPdfSquared))
        << rest;
    // The stored 227 seconds are 3 minutes and 47 seconds.
    EXPECT_TRUE(PdfHas(rest, "Messdauer: 00:03:47")) << rest;
    EXPECT_TRUE(PdfHas(rest, "Messung am Fahrersitz")) << rest;
}

TEST(ReportPdf, TheWholeBodyReportPrintsTheValuesOfTheStoredMeasurement) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
    auto& w = *rig.form;
    PdfSpool spool(w.printer);
    const MeasurementModeT mode(13);
    ResultT& r = PdfStore(w, mode, 1.5, "KS80");
    // Only one axis of each field is set. The expected MTVV row is therefore 1.250 followed by
    // 0.000, and the VDV row has two zeros before 12.250. The 7200 seconds of exposure print as
    // 2h.
    r.mtvv[0] = 1.25;
    r.vdv[2] = 12.25;
    r.mtvvTime = 1;
    r.exposureTime = 7200;
    w.PageControl1->SetActivePage(w.TabSheet_Storage);
    w.Button_PrintClick(w.BitBtn_Print_Storage);
    const UnicodeString job = w.printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::vector<std::string> pages = PdfPages(job);
    ASSERT_EQ(pages.size(), 1u);
    const std::string& page = pages[0];
    const std::string sq = kPdfSquared;
    for (const std::string& line : std::vector<std::string>{
             "Messung von Ganzkoerperschwingungen",
             "nach DIN EN ISO 2631",
             "Bewertung\\s+gut",
             "fuer tgl. Einwirkungszeit von\\s+2h",
             "A\\(8\\)-Wert der Tagesbelastung\\s+1.500 " + sq,
             "Gesamtwert\\s+1.500 " + sq,
             "Messwert\\s+0.500 " + sq + "\\s+0.750 " + sq + "\\s+2.125 " + sq,
             "Scheitelfaktor\\s+3.500\\s+4.250\\s+5.125",
             "MTVV\\s+1.250 " + sq + "\\s+0.000 " + sq,
             "VDV\\s+0.000 m/s\\^1.75\\s+0.000 m/s\\^1.75\\s+12.250 m/s\\^1.75",
             "Frequenzbewertung\\s+Wd\\s+Wd\\s+Wk",
             "k-Faktoren\\s+1.400\\s+1.400\\s+1.000",
             "MTVV Integrationszeit\\s+1.000 s",
             "Datum\\s+" + DateToStr(r.time).ToUtf8(),
             "Uhrzeit\\s+" + TimeToStr(r.time).ToUtf8(),
             "Bemerkungen:",
             "Messung am Fahrersitz",
             "Sensor:\\s+KS80-1",
         })
        EXPECT_TRUE(PdfHas(page, line)) << line << "\n" << page;
    // The heading in 16 points, the rows and the footer in 10.
    const double heading = PdfWordHeight(job, "Ganzkoerperschwingungen");
    const double row = PdfWordHeight(job, "Frequenzbewertung");
    const double footer = PdfWordHeight(job, "Mess-System:");
    ASSERT_GT(row, 0);
    EXPECT_NEAR(heading / row, 1.6, 0.1);
    EXPECT_NEAR(footer / row, 1.0, 0.05);
}

TEST(ReportPdf, TheHandArmDailyExposureReportPrintsTheDayAndItsProtocol) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
    auto& w = *rig.form;
    PdfSpool spool(w.printer);
    const MeasurementModeT mode(50);
    PdfStore(w, mode, 3.0, "KS80");
    ASSERT_EQ(w.cxTreeList_Eval->Count(), 1);
    TcxTreeListNode* day = w.cxTreeList_Eval->Items(0);
    // The measurement goes onto the day, as the user drags it there.
    TcxTreeList* values = w.cxTreeList_Values;
    TcxTreeListNode* valuesRow = nullptr;
    // Only a row that carries a result can be the measurement; rows without data are skipped.
    for (int i = 0; i < values->Count(); ++i)
        if (auto* row = static_cast<EvalRowT*>(values->Items(i)->Data); row && row->result)
            valuesRow = values->Items(i);
    ASSERT_NE(valuesRow, nullptr);
    // The drag ends in the middle of the day's first cell, and the report needs the drop to
    // succeed.
    const TRect cell = w.cxTreeList_Eval->CellRect(day, w.cxTreeList_Eval->Columns(0));
    ASSERT_TRUE(values->UserDragNode(valuesRow, w.cxTreeList_Eval, (cell.Left + cell.Right) / 2,
                                     (cell.Top + cell.Bottom) / 2));
    w.PageControl1->SetActivePage(w.TabSheet_Evaluation);
    w.cxTreeList_Eval->SetFocusedNode(day);
    // Through the menu's "Bericht drucken".
    w.MenuItem_EvalPrintClick(nullptr);
    const UnicodeString job = w.printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::vector<std::string> pages = PdfPages(job);
    ASSERT_GE(pages.size(), 2u);
    const std::string& first = pages[0];
    EvalRowT* dayRow = w.EvalRowOf(day);
    ASSERT_NE(dayRow, nullptr);
    const std::string name = dayRow->node->name.ToUtf8();
    // The day's name and total are read from the row itself and escaped. The rating may be any of
    // the three words, so this test does not fix which one the value earns.
    for (const std::string& line : std::vector<std::string>{
             "Messung der Schwingungseinwirkung auf das Hand-Arm-System", "nach DIN EN ISO 5349",
             "Tagesbelastung\\s+" + PdfLiteral(name),
             "Gesamtwert\\s+" + PdfLiteral(EvalNodeText(*dayRow->node).ToUtf8()),
             "Bewertung\\s+(gut|akzeptabel|schlecht)",
             "Datum\\s+" + DateToStr(w.measurementStorage[0]->time).ToUtf8()})
        EXPECT_TRUE(PdfHas(first, line)) << line << "\n" << first;
    // The heading of the second template prints in 10 points.
    const double heading = PdfWordHeight(job, "Hand-Arm-System");
    const double row = PdfWordHeight(job, "Tagesbelastung");
    ASSERT_GT(row, 0);
    EXPECT_NEAR(heading / row, 1.0, 0.05);
    // The protocol of the day on pages of its own.
    TStringList protocol;
    // The expected lines are written anew from the same day and for the window's type 140. This
    // checks that the protocol reaches the PDF, not that its wording is right.
    WriteDailyExposureProtocol(140, dayRow->node.get(), protocol);
    // An empty protocol would let the loop below pass without checking anything.
    ASSERT_GT(protocol.Count(), 0);
    std::string rest;
    for (std::size_t i = 1; i < pages.size(); ++i)
        rest += pages[i];
    // The layout output pads with blanks, so page text and protocol lines are squashed alike
    // before the search. Line breaks remain, so each protocol line must stand on one printed line.
    rest = PdfSquash(rest);
    for (int i = 0; i < protocol.Count(); ++i) {
        const std::string line = PdfSquash(protocol[i].ToUtf8());
        // An empty text is found in any string and would prove nothing. The other lines are looked
        // up one by one, without regard to their order.
        if (!line.empty()) {
            EXPECT_NE(rest.find(line), std::string::npos) << line << "\n" << rest;
        }
    }
}

} // namespace
