// The building-vibration window's two report trees: what each offers, the
// ready-made reports of each standard, and whole reports printed to PDF and
// read back with pdftotext.
#include "Din4150ReportSupport.h"

#include "CommandOutput.h"
#include "DialogCheck.h"
#include "Frame_Config_Report.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportTree.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace report_templates {

using din4150_report::EnsureOverviewControls;
using din4150_report::EventT;
using din4150_report::ModeOfStandard;
using din4150_report::ShowRange;
using din4150_report::StoreMeasurement;

std::vector<int> Offered(TReportTree* tree) {
    const int* list = nullptr;
    int count = 0;
    tree->GetVariableIndexList(list, count);
    return std::vector<int>(list, list + count);
}

std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

TEST(Din4150ReportTrees, EachTypeOffersItsVariablesInMenuOrder) {
    const std::vector<int> part2Tail = {77, 79, 80, 81, 82, 83, 84, 100, 101, 102, 103};
    const std::vector<int> part2Tree1 = Join({Range(0, 11), {76, 30, 34, 38, 39, 75}, part2Tail});
    const std::vector<int> part2Tree2 =
        Join({Range(0, 11), {12, 76, 13, 30, 34, 38, 39, 75}, part2Tail});
    const std::vector<int> part3 = Join(
        {Range(0, 12), {76, 13}, Range(14, 39), {75, 77, 78, 79, 40, 41, 81, 100, 101, 102, 103}});
    const std::vector<int> analysis = {104, 105, 106};
    const struct {
        unsigned type;
        std::vector<int> tree1;
        std::vector<int> tree2;
    } cases[] = {
        {129, part2Tree1, part2Tree2},
        {130, Join({part2Tree1, analysis}), Join({part2Tree1, analysis})},
        {131, part3, part3},
        {132, Join({part3, analysis}), Join({part3, analysis})},
        {133, part3, part3},
        {134, Join({part3, analysis}), Join({part3, analysis})},
    };
    for (const auto& c : cases) {
        din4150_rig::Rig rig(din4150_rig::Options(c.type));
        TFrame_Config_Report* frame = rig.form->Frame_Config_Report;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Offered(frame->ReportTree1), c.tree1) << c.type;
        EXPECT_EQ(Offered(frame->ReportTree2), c.tree2) << c.type;
        const bool analysisType = c.type % 2 == 0;
        for (TReportTree* tree : {frame->ReportTree1, frame->ReportTree2}) {
            for (int picture : {77, 78, 79})
                EXPECT_TRUE(tree->IsGraphicVariable(picture)) << c.type;
            for (int picture : analysis)
                EXPECT_EQ(tree->IsGraphicVariable(picture), analysisType) << c.type;
            EXPECT_FALSE(tree->IsGraphicVariable(41)) << c.type;
        }
        // Different keys, so neither tree lists the other's reports.
        EXPECT_EQ(frame->ReportTree1->ConfigName(), "");
        EXPECT_EQ(frame->ReportTree2->ConfigName(), "Tree2");
    }
}

// Sets LC_ALL for one scope.
class UserLocale {
public:
    explicit UserLocale(const char* locale) {
        if (const char* old = std::getenv("LC_ALL"))
            saved_ = old;
        setenv("LC_ALL", locale, 1);
    }
    ~UserLocale() {
        if (saved_)
            setenv("LC_ALL", saved_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

private:
    std::optional<std::string> saved_;
};

const ReportNodeInfo* FindReport(TReportTree* tree, const std::string& name) {
    for (const ReportNodeInfo& r : tree->Reports())
        if (r.reportName.ToUtf8() == name)
            return &r;
    return nullptr;
}

const ReportVariable* FindVariable(const ReportNodeInfo& report, int index) {
    for (const ReportVariable& v : report.variables)
        if (v.variableIndex == index)
            return &v;
    return nullptr;
}

const ReportText* FindText(const ReportNodeInfo& report, const std::string& text) {
    for (const ReportText& t : report.texts)
        if (t.itemText.ToUtf8() == text)
            return &t;
    return nullptr;
}

// Builds the window's ready-made reports again under the user locale.
void RebuildTemplates(TForm_Pellam4150& w, const char* locale) {
    UserLocale user(locale);
    w.Frame_Config_Report->ReportTree1->DeleteReports();
    w.Frame_Config_Report->ReportTree2->DeleteReports();
    w.AddReportTemplates();
}

TEST(Din4150ReportTrees, TheDin4150Part3BodyPlacesItsValuesByTheUserLanguage) {
    din4150_rig::Rig rig(din4150_rig::Options(133));
    TForm_Pellam4150& w = *rig.form;
    for (const auto& [locale, width] :
         {std::pair{"en_US.UTF-8", 40}, std::pair{"de_DE.UTF-8", 30}}) {
        RebuildTemplates(w, locale);
        const ReportNodeInfo* first =
            FindReport(w.Frame_Config_Report->ReportTree1, "Beispielbericht 1 DIN 4150-3");
        const ReportNodeInfo* second =
            FindReport(w.Frame_Config_Report->ReportTree2, "Beispielbericht 2 DIN 4150-3");
        ASSERT_NE(first, nullptr) << locale;
        ASSERT_NE(second, nullptr) << locale;
        // Rows 3 to 6 from y 50 on, 5 mm apart; values at 20 + width mm.
        const struct {
            int index;
            int dx;
            int y;
        } values[] = {{6, 0, 50},   {7, 0, 55},  {8, 20, 55},  {9, 50, 55},
                      {10, 70, 55}, {31, 0, 60}, {32, 50, 60}, {33, 0, 65}};
        for (const ReportNodeInfo* report : {first, second})
            for (const auto& v : values) {
                const ReportVariable* item = FindVariable(*report, v.index);
                ASSERT_NE(item, nullptr) << v.index;
                EXPECT_EQ(item->xPos, 20 + width + v.dx) << locale << " " << v.index;
                EXPECT_EQ(item->yPos, v.y) << locale << " " << v.index;
            }
        // The counts at x + 50, the list from the body's top, the picture
        // of the single event in the first report, of the chosen ones in
        // the second.
        EXPECT_EQ(FindVariable(*first, 35)->xPos, 70);
        EXPECT_EQ(FindVariable(*first, 37)->yPos, 85);
        EXPECT_EQ(FindVariable(*first, 41)->yPos, 20);
        EXPECT_NE(FindVariable(*first, 78), nullptr);
        EXPECT_EQ(FindVariable(*first, 77), nullptr);
        EXPECT_NE(FindVariable(*second, 77), nullptr);
        EXPECT_EQ(FindVariable(*second, 78), nullptr);
        EXPECT_EQ(FindVariable(*first, 78)->yPos, 130);
        // The first title in 16 points; the body leaves 10 for the footer and
        // for the second report's title.
        const ReportText* title1 = FindText(*first, "Erschuetterungsbericht");
        const ReportText* title2 = FindText(*second, "Erschuetterungsbericht");
        ASSERT_TRUE(title1 && title2);
        EXPECT_EQ(title1->font->Size, 16);
        EXPECT_EQ(title2->font->Size, 10);
        EXPECT_EQ(FindText(*first, "Mess-System:")->font->Size, 10);
        EXPECT_EQ(FindText(*first, "Mess-System:")->font->Name, "Arial");
        // The footer names all three sensors, 40 mm apart as in the other
        // multichannel footers.
        for (const auto& [index, x] : {std::pair{0, 70}, std::pair{1, 110}, std::pair{2, 150}}) {
            const ReportVariable* sensor = FindVariable(*first, index);
            ASSERT_NE(sensor, nullptr);
            EXPECT_EQ(sensor->xPos, x);
            EXPECT_EQ(sensor->yPos, 280);
        }
        EXPECT_EQ(first->pictures.size(), 2u);
    }
}

TEST(Din4150ReportTrees, TheDin4150Part2BodyPutsItsResultsAt100Millimetres) {
    din4150_rig::Rig rig(din4150_rig::Options(129));
    TForm_Pellam4150& w = *rig.form;
    RebuildTemplates(w, "en_GB.UTF-8");
    for (TReportTree* tree :
         {w.Frame_Config_Report->ReportTree1, w.Frame_Config_Report->ReportTree2}) {
        ASSERT_EQ(tree->Reports().size(), 1u);
        const ReportNodeInfo& report = tree->Reports().front();
        EXPECT_EQ(FindVariable(report, 6)->xPos, 60);
        // Assessment at y 60, then 20 mm lower the hours and 5 mm steps.
        const struct {
            int index;
            int y;
        } rows[] = {{80, 60}, {81, 80}, {11, 85}, {83, 90}, {82, 95}};
        for (const auto& row : rows) {
            EXPECT_EQ(FindVariable(report, row.index)->xPos, 120) << row.index;
            EXPECT_EQ(FindVariable(report, row.index)->yPos, row.y) << row.index;
        }
        EXPECT_EQ(FindVariable(report, 34)->yPos, 110);
        EXPECT_EQ(FindVariable(report, 79)->yPos, 140);
        EXPECT_EQ(FindVariable(report, 84)->yPos, 20);
        EXPECT_NE(FindText(report, "nach DIN 4150-2"), nullptr);
    }
    EXPECT_NE(FindReport(w.Frame_Config_Report->ReportTree1, "Beispielbericht 1 DIN 4150-2"),
              nullptr);
    EXPECT_NE(FindReport(w.Frame_Config_Report->ReportTree2, "Beispielbericht 2 DIN 4150-2"),
              nullptr);
}

// ------------------------------------------------------------- PDF reports

std::string PdfText(const UnicodeString& file) {
    return CommandOutput("pdftotext -layout '" + file.ToUtf8() + "' - 2>/dev/null");
}

bool Has(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
}

int Count(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

constexpr std::uint32_t good = 0x08;
constexpr std::uint32_t acceptable = 0x10;
constexpr std::uint32_t bad = 0x20;

const std::vector<EventT> kEvents = {
    {100, 100, 1.5, 0.30, good}, {500, 200, 4.0, 0.80, acceptable},
    {1000, 100, 7.0, 1.40, bad}, {1700, 200, 5.0, 0.90, acceptable},
    {2000, 100, 9.0, 1.20, bad}, {2500, 100, 8.0, 1.10, bad},
};

std::string Eng(double v) {
    return TForm_PellamMulti::EngineeringText(v).ToUtf8();
}

TEST(Din4150ReportPdf, TheMarkedEventPrintsAsTheSingleResultWithItsCounts) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& w = *rig.form;
    ASSERT_NE(w.printer, nullptr);
    PdfSpool spool(w.printer);
    EnsureOverviewControls(w);
    w.overview_result = StoreMeasurement(w, ModeOfStandard(11), 3600, kEvents);
    w.PageControl1->SetActivePage(w.TabSheet_Storage);
    const struct {
        int row;
        std::size_t event;
        const char* head;
    } cases[] = {
        {4, 2, "Grenzwert ueberschritten"},
        {3, 1, "Warnschwelle ueberschritten"},
        // The overall row prints the event that decided it.
        {1, 2, "Grenzwert ueberschritten"},
    };
    for (const auto& c : cases) {
        w.StringGrid_Storage->SetRow(c.row);
        const UnicodeString before = w.printer->LastJobFile();
        w.MenuItem_EvalPrint->Click();
        const UnicodeString job = w.printer->LastJobFile();
        ASSERT_FALSE(job.IsEmpty());
        ASSERT_NE(job, before);
        const std::string text = PdfText(job);
        const EventT& e = kEvents[c.event];
        const bool alarm = e.rating == bad;
        for (const std::string& line : std::vector<std::string>{
                 "Erschuetterungsbericht", "nach DIN 4150-3", "Anzahl der Ereignisse:\\s+1",
                 std::string("davon Warnungen:\\s+") + (alarm ? "0" : "1"),
                 std::string("davon Alarme:\\s+") + (alarm ? "1" : "0"),
                 // The event's own ratio to its limit.
                 Eng(100 * e.ratio) + "%\\s+des Grenzwertes", std::string("Ereignis 1: ") + c.head,
                 "Sensor:\\s+KS1\\s+KS2\\s+KS3"})
            EXPECT_TRUE(Has(text, line)) << c.row << ": " << line << "\n" << text;
        EXPECT_EQ(Count(text, "Ereignis \\d+:"), 1) << text;
    }
    // Only alarms: the acceptable event leaves the list empty, the report
    // still prints the measurement.
    w.SpeedButton_Overview_NoWarn->SetDown(true);
    w.StringGrid_Storage->SetRow(3);
    const UnicodeString before = w.printer->LastJobFile();
    w.Button_PrintClick(w.BitBtn_Print_Storage);
    ASSERT_NE(w.printer->LastJobFile(), before);
    const std::string text = PdfText(w.printer->LastJobFile());
    EXPECT_TRUE(Has(text, "Anzahl der Ereignisse:\\s+0")) << text;
    EXPECT_EQ(Count(text, "Ereignis \\d+:"), 0) << text;
    // The report context does not outlive the print.
    EXPECT_EQ(w.reportResult, nullptr);
    EXPECT_TRUE(w.reportResults.empty());
}

// One page of a printed job as text.
std::string PdfPage(const UnicodeString& file, int page) {
    const std::string n = std::to_string(page);
    return CommandOutput("pdftotext -layout -f " + n + " -l " + n + " '" + file.ToUtf8() +
                         "' - 2>/dev/null");
}

// The report of a marked event against that of the whole measurement, page
// by page: the first page holds the body with the values of what is
// reported (the event's own period, value, frequency and ratio, or the
// measurement's), the service and system lines and the signatures; the
// event list follows on pages of its own, which carry no other item.
TEST(Din4150ReportPdf, AMarkedEventsReportHoldsTheEventsValuesAndItsListPagesOnlyTheList) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& w = *rig.form;
    PdfSpool spool(w.printer);
    EnsureOverviewControls(w);
    w.overview_result = StoreMeasurement(w, ModeOfStandard(11), 3600, kEvents);
    // Each result's value and its frequency on the critical axis (X).
    for (std::size_t i = 0; i < w.measurementStorage.size(); ++i) {
        ResultT& r = *w.measurementStorage[i];
        r.ratioAxis = 0;
        r.value[0] = i == 0 ? 99.0 : 10.0 * static_cast<double>(i);
        r.crestFactor[0] = i == 0 ? 12.0 : 5.0 + static_cast<double>(i);
    }
    const auto print = [&](bool marked) {
        const UnicodeString before = w.printer->LastJobFile();
        if (marked) {
            w.PageControl1->SetActivePage(w.TabSheet_Storage);
            // Row 4 shows store position 3: the third event, rated bad.
            w.StringGrid_Storage->SetRow(4);
            w.Button_PrintClick(w.BitBtn_Print_Storage);
        } else {
            ShowRange(w, 0, 3600);
            w.PageControl1->SetActivePage(w.TabSheet_Graphics);
            w.BitBtn_Print_Graphics->Click();
        }
        const UnicodeString job = w.printer->LastJobFile();
        EXPECT_NE(job, before);
        return job;
    };
    const struct {
        bool marked;
        // Period, value, frequency and ratio of what is reported.
        const char* from;
        const char* to;
        double value;
        double frequency;
        double ratio;
        int events;
    } cases[] = {
        // kEvents[2]: 1000 s to 1100 s after 08:00:00.
        {true, "08:16:40", "08:18:20", 30.0, 8.0, 1.40, 1},
        {false, "08:00:00", "09:00:00", 99.0, 12.0, 1.40, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked ? "marked event" : "whole measurement");
        const UnicodeString job = print(c.marked);
        ASSERT_FALSE(job.IsEmpty());
        const std::string first = PdfPage(job, 1);
        for (const std::string& line : std::vector<std::string>{
                 "Erschuetterungsbericht", "nach DIN 4150-3",
                 std::string("Zeitraum von\\s+") + c.from + "\\s+05.03.2024\\s+bis\\s+" + c.to,
                 "Ergebnis:\\s+" + Eng(c.value) + " mm/s\\s+bei\\s+" + Eng(c.frequency) + " Hz",
                 Eng(100 * c.ratio) + "%\\s+des Grenzwertes",
                 "Anzahl der Ereignisse:\\s+" + std::to_string(c.events),
                 "Unterschrift \\(Messdurchfuehrung\\)\\s+Unterschrift \\(Auftraggeber\\)",
                 "Mess-System:\\s+Pexaro", "Messprogramm:", "Sensor:\\s+KS1\\s+KS2\\s+KS3"})
            EXPECT_TRUE(Has(first, line)) << line << "\n" << first;
        EXPECT_EQ(Count(first, "Ereignis \\d+:"), 0) << first;
        // The list starts the second page and is all it holds.
        const std::string second = PdfPage(job, 2);
        EXPECT_EQ(second.rfind("Ereignis 1: ", 0), 0u) << second;
        EXPECT_EQ(Count(second, "Ereignis \\d+:"), c.events) << second;
        for (const char* item :
             {"Erschuetterungsbericht", "Unterschrift", "Mess-System", "Sensor:"})
            EXPECT_FALSE(Has(second, item)) << item << "\n" << second;
        EXPECT_TRUE(PdfPage(job, 3).find_first_not_of(" \f\n") == std::string::npos);
    }
}

TEST(Din4150ReportPdf, TheVisibleRangePrintsItsEventsWithCountsFromTheirRatings) {
    din4150_rig::Rig rig(din4150_rig::Options(132));
    TForm_Pellam4150& w = *rig.form;
    PdfSpool spool(w.printer);
    w.overview_result = StoreMeasurement(w, ModeOfStandard(11), 3600, kEvents);
    // A hidden event stays in the report, marked as hidden.
    w.measurementStorage[5]->hidden = true;
    const double from = 600;
    const double to = 2400;
    ShowRange(w, from, to);
    w.PageControl1->SetActivePage(w.TabSheet_Graphics);
    // The graphics page's own print button.
    w.BitBtn_Print_Graphics->Click();
    const UnicodeString job = w.printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::string text = PdfText(job);
    int alarms = 0;
    int warnings = 0;
    for (const EventT& e : kEvents)
        if (e.start <= to && e.start + e.duration >= from) {
            alarms += e.rating == bad;
            warnings += e.rating == acceptable;
        }
    ASSERT_EQ(alarms + warnings, 4);
    EXPECT_TRUE(Has(text, "Anzahl der Ereignisse:\\s+" + std::to_string(alarms + warnings)))
        << text;
    EXPECT_TRUE(Has(text, "davon Warnungen:\\s+" + std::to_string(warnings))) << text;
    EXPECT_TRUE(Has(text, "davon Alarme:\\s+" + std::to_string(alarms))) << text;
    EXPECT_EQ(Count(text, "Ereignis \\d+: Grenzwert ueberschritten"), alarms) << text;
    EXPECT_EQ(Count(text, "Ereignis \\d+: Warnschwelle ueberschritten"), warnings) << text;
    EXPECT_EQ(Count(text, "\\(ausgeblendet\\)"), 1) << text;
    EXPECT_TRUE(Has(text, "Beispielbericht|nach DIN 4150-3")) << text;
    // The period runs from the first listed event's start (500 s) to the
    // range's end: 08:08:20 to 08:40:00.
    EXPECT_TRUE(Has(text, "Zeitraum von\\s+08:08:20\\s+05.03.2024\\s+bis\\s+08:40:00")) << text;

    // Any other page prints nothing.
    w.PageControl1->SetActivePage(w.TabSheet_Measurement);
    w.Button_PrintClick(nullptr);
    EXPECT_EQ(w.printer->LastJobFile(), job);
}

TEST(Din4150ReportPdf, AFailedPrintJobIsShownAndTheNextPrintWorks) {
    // A monitoring window must outlive a printer that cannot spool: the
    // error is shown, the report context is dropped, the window goes on.
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& w = *rig.form;
    ASSERT_NE(w.printer, nullptr);
    w.overview_result = StoreMeasurement(w, ModeOfStandard(11), 3600, kEvents);
    w.PageControl1->SetActivePage(w.TabSheet_Storage);
    w.StringGrid_Storage->SetRow(4);
    TempDirT dir("din4150pdffail");
    const std::string blocker = dir.path() + "/blocker";
    { std::ofstream(blocker) << "a file, not a folder"; }
    w.printer->SetSpoolFolder(UnicodeString((blocker + "/Spool").c_str()));
    DialogService().Reset();
    EXPECT_NO_THROW(w.Button_PrintClick(w.BitBtn_Print_Storage));
    EXPECT_EQ(MessagesShown(), 1);
    EXPECT_FALSE(w.printer->Printing());
    EXPECT_EQ(w.reportResult, nullptr);
    EXPECT_TRUE(w.reportResults.empty());
    EXPECT_EQ(w.reportNumbers[0], 0);
    EXPECT_EQ(w.reportNumbers[1], 0);
    // Printable again, the same selection prints.
    PdfSpool spool(w.printer);
    w.Button_PrintClick(w.BitBtn_Print_Storage);
    ASSERT_FALSE(w.printer->LastJobFile().IsEmpty());
    EXPECT_TRUE(Has(PdfText(w.printer->LastJobFile()), "davon Alarme:\\s+1"));
    DialogService().Reset();
}

TEST(Din4150ReportPdf, ADin4150Part2ReportListsEveryClock) {
    din4150_rig::Rig rig(din4150_rig::Options(129));
    TForm_Pellam4150& w = *rig.form;
    PdfSpool spool(w.printer);
    EnsureOverviewControls(w);
    std::vector<EventT> clocks;
    for (int i = 0; i < 5; ++i)
        clocks.push_back({30.0 * i, 30, 0.1 * (i + 1), 0.1 * (i + 1), good});
    w.overview_result = StoreMeasurement(w, ModeOfStandard(10), 150, clocks);
    // A clock of a later measurement is listed as well.
    StoreMeasurement(w, ModeOfStandard(10), 30, {{0, 30, 0.2, 0.2, good}});
    w.PageControl1->SetActivePage(w.TabSheet_Storage);
    w.StringGrid_Storage->SetRow(3);
    w.Button_PrintClick(w.BitBtn_Print_Storage);
    const UnicodeString job = w.printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::string text = PdfText(job);
    EXPECT_TRUE(Has(text, "nach DIN 4150-2")) << text;
    // Every stored result after the first: five clocks, the second
    // measurement's record and its clock.
    const int listed = static_cast<int>(w.measurementStorage.size()) - 1;
    EXPECT_EQ(Count(text, "Takt \\d+:"), listed) << text;
    EXPECT_TRUE(Has(text, "Takt " + std::to_string(listed) + ":")) << text;
}

} // namespace report_templates
