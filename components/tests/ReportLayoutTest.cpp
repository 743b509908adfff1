// The example report every instrument starts with, printed to PDF with long
// dates in the German and the English form and read back word by word: no
// two texts cover one another, none runs off the page, and every value
// stands there as it was fed in.
#include "DateUtils.h"
#include "ExampleReport.h"
#include "ReportLayoutCheck.h"
#include "ReportTestSupport.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using reporttest::ReportTest;

// Microseconds since 1970 of a local wall-clock time, as the clock counts.
std::int64_t LocalMicroseconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t)) * 1000000;
}

class ExampleReportLayout : public ReportTest {
protected:
    void TearDown() override {
        SetUserFormatSettings(saved);
        ReportTest::TearDown();
    }
    const TFormatSettings saved = TFormatSettings::Create();
};

TEST_F(ExampleReportLayout, DateTimeAndTextsStandApartInEveryDateForm) {
    struct CaseT {
        const char* name;
        TFormatSettings settings;
        const char* date;
    };
    const CaseT cases[] = {{"German", TFormatSettings::German(), "28.12.2026"},
                           {"English", TFormatSettings::English(), "28/12/2026"}};
    clock->SetUnixMicroseconds(LocalMicroseconds(2026, 12, 28, 23, 59, 59));
    const CommonReportVariables common{7, 8, 9};
    const ExampleReportVariables variables{7, 8, 3, 11, 9, 4};
    UnicodeString names[12];
    for (int i = 0; i < 12; ++i)
        names[i] = "Variable " + IntToStr(i);
    tree->SetVariableNameArray(names, 12);
    int run = 0;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        SetUserFormatSettings(c.settings);
        tree->DeleteReports();
        // The template is built in the language it prints in.
        AddStandardExampleReport(tree, nullptr, variables);
        ASSERT_EQ(tree->Reports().size(), 1u);
        combo->SetItemIndex(0);
        const auto valueOf = [&](int index) -> std::optional<std::string> {
            if (auto text = CommonReportVariableText(index, common, "Fennic 4.1 Kanal 1", nullptr))
                return text->ToUtf8();
            if (index == 3)
                return std::string("Beschleunigung [m/s\xC2\xB2] Effektivwert");
            if (index == 4)
                return std::string("Hochpass 10 Hz, Tiefpass 1 kHz");
            return std::nullopt;
        };
        tree->OnPrintVariable = [&](TObject*, int index, PrintableReportVariable*& var) {
            if (const auto text = valueOf(index))
                var = new StringReportVariable(UnicodeString::FromUtf8(*text));
        };
        printer.Title = UnicodeString("Bericht ") + IntToStr(++run);
        tree->Print(&printer);
        const report_layout::PdfTextT pdf = report_layout::ReadPdfText(printer.LastJobFile());
        ASSERT_EQ(pdf.pages.size(), 1u);
        // The values as the reader expects them, independent of the code.
        EXPECT_EQ(valueOf(7), std::string(c.date));
        EXPECT_EQ(valueOf(8), std::string("23:59:59"));
        const auto fields = report_layout::FirstPageFields(tree->Reports().front(), valueOf);
        EXPECT_EQ(fields.size(), 15u + 5u);
        EXPECT_EQ(report_layout::Joined(report_layout::Problems(pdf, fields)), "");
    }
}

// The checker itself: a date and a time printed into one another are found,
// and so are a text run off the page and two lines on top of each other.
TEST_F(ExampleReportLayout, TheCheckFindsRunTogetherOverlappingAndCutTexts) {
    TTreeNode* report = tree->AddReport("Fehler");
    const TFont font = MakeFont("Arial", 10);
    tree->AddText(report, "28/12/2026", 25, 70, &font);
    tree->AddText(report, "23:59:59", 45, 70, &font);
    tree->AddText(report, "Zulaessige taegliche Belastung (akzeptabel)", 20, 100, &font);
    tree->AddText(report, "01:24:34", 90, 101, &font);
    tree->AddText(report, "Sehr lange Bemerkung am Rand", 195, 150, &font);
    tree->AddText(report, "Allein", 25, 200, &font);
    combo->SetItemIndex(0);
    tree->Print(&printer);
    const report_layout::PdfTextT pdf = report_layout::ReadPdfText(printer.LastJobFile());
    const auto problems = report_layout::Problems(
        pdf, report_layout::FirstPageFields(tree->Reports().front(),
                                            [](int) { return std::optional<std::string>(); }));
    const std::string all = report_layout::Joined(problems);
    ASSERT_EQ(problems.size(), 4u) << all;
    EXPECT_NE(problems[0].find("\"28/12/2026\""), std::string::npos) << all;
    EXPECT_NE(problems[1].find("\"23:59:59\""), std::string::npos) << all;
    // The reader cuts words at the page's edge, as paper does.
    EXPECT_NE(problems[2].find("\"Sehr lange Bemerkung am Rand\""), std::string::npos) << all;
    EXPECT_NE(problems[3].find("overlaps \"01:24:34\""), std::string::npos) << all;
}

} // namespace
