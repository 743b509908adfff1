// The report side of the window with 3D views: the order in which the
// variables are offered, the example report of a new window, what each
// variable prints in the 2D and the 3D view, and a report printed to the
// platform's PDF printer and read back with pdftotext.
#include "Fennic3DRigSupport.h"
#include "ReportCheck.h"
#include "ReportLayoutCheck.h"

#include "CommandOutput.h"
#include "DateUtils.h"
#include "FennicSignalFrames.h"
#include "FixedWallClock.h"
#include "Printers.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using fennic3d::T;
using fennic3d_rig::Fennic3DRig;

class Fennic3DReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(form->ReportTree1, nullptr);
        TStatusPanels* panels = rig.Channel()->StatusBar->Panels();
        panels->Items(0)->SetText("Sensor1");
        panels->Items(1)->SetText("Quelle1");
    }
    void TearDown() override { form->wallClock = saved; }

    std::vector<int> Offered() { return OfferedVariables(form->ReportTree1); }
    std::unique_ptr<PrintableReportVariable> Print(int index) {
        return PrintedVariable(form->ReportTree1, index);
    }
    UnicodeString PrintedText(int index) { return PrintedVariableText(form->ReportTree1, index); }
    bool PrintsPicture(int index) {
        auto var = Print(index);
        return dynamic_cast<BMPReportVariable*>(var.get()) != nullptr;
    }

    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    WallClockT* saved = form->wallClock;
};

TEST_F(Fennic3DReportTest, MeasuringDateAndTimeAreOfferedRightAfterTheTime) {
    EXPECT_EQ(Offered(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 8, 9, 10}));
    EXPECT_EQ(form->reportVariableOrder, Offered());
}

TEST_F(Fennic3DReportTest, ExampleReportSpellsTheStreetsWithSsAndAllowsLargerLogos) {
    const auto& reports = form->ReportTree1->Reports();
    ASSERT_EQ(reports.size(), 1u);
    const ReportNodeInfo& report = reports.front();
    EXPECT_EQ(report.reportName, T("Beispielbericht"));
    ASSERT_EQ(report.texts.size(), 15u);
    const auto text = [&](int i) { return std::next(report.texts.begin(), i)->itemText; };
    EXPECT_EQ(text(4), T("Dienstleister Strasse"));
    EXPECT_EQ(text(10), T("Kunde Strasse"));
    ASSERT_EQ(report.pictures.size(), 2u);
    for (const ReportPicture& picture : report.pictures) {
        EXPECT_EQ(picture.maxW, 200.0);
        EXPECT_EQ(picture.maxH, 200.0);
    }

    // Datum, Zeit, the measurand, the 2D chart, the program version and the
    // 3D chart in the 2D chart's place.
    struct VariableT {
        int index;
        double x, y;
        bool font;
    };
    const std::vector<VariableT> expected = {{6, 25, 70, true},  {7, 48, 70, true},
                                             {2, 25, 75, true},  {9, 25, 90, false},
                                             {8, 70, 275, true}, {10, 25, 90, false}};
    ASSERT_EQ(report.variables.size(), expected.size());
    auto it = report.variables.begin();
    for (const VariableT& v : expected) {
        SCOPED_TRACE(v.index);
        EXPECT_EQ(it->variableIndex, v.index);
        EXPECT_EQ(it->xPos, v.x);
        EXPECT_EQ(it->yPos, v.y);
        EXPECT_EQ(it->font != nullptr, v.font);
        ++it;
    }
}

TEST_F(Fennic3DReportTest, WhatEachVariablePrints) {
    const TFrame_SignalFyx* signal = rig.Channel()->GetSignalFrame();
    ASSERT_NE(signal, nullptr);
    const UnicodeString measurand = signal->GetMeasurandText();
    const UnicodeString unit = signal->GetUnitTextSingleLine();
    ASSERT_FALSE(measurand.IsEmpty());
    const TDateTime at = EncodeDate(2024, 2, 29) + EncodeTime(13, 14, 15, 0);
    FixedClock clock(at);
    form->wallClock = &clock;
    struct CaseT {
        int index;
        UnicodeString text;
    };
    const std::vector<CaseT> cases = {
        {0, "Sensor1"},
        {1, "Quelle1"},
        {2, measurand + "[" + unit + "]"},
        {3, unit},
        {4, measurand},
        // "FFT-Methode" prints an empty text, as does an unknown index.
        {5, ""},
        {6, DateToStr(Now())},
        {8, form->Caption()},
        {11, DateToStr(at)},
        {12, TimeToStr(at)},
        {13, ""},
    };
    for (const CaseT& c : cases)
        EXPECT_EQ(PrintedText(c.index), c.text) << "variable " << c.index;
}

TEST_F(Fennic3DReportTest, EachViewPrintsOnlyItsOwnChart) {
    form->Show2D();
    auto chart = Print(9);
    auto* picture = dynamic_cast<BMPReportVariable*>(chart.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->bitmap->Width(), form->Chart1->Width());
    EXPECT_EQ(picture->bitmap->Height(), form->Chart1->Height());
    EXPECT_FALSE(PrintsPicture(10));

    form->Show3D();
    EXPECT_FALSE(PrintsPicture(9));
    if (form->WaterfallChart() != nullptr) {
        EXPECT_TRUE(PrintsPicture(10));
    }
}

TEST_F(Fennic3DReportTest, ExampleReportPrintsToPdf) {
    ASSERT_NE(form->printer, nullptr);
    ASSERT_NE(form->Button_Print, nullptr);
    TempDirT dir("fennic3d-report");
    form->printer->SetSpoolFolder(dir.upath());
    struct Restore {
        TPrinter* printer;
        ~Restore() { printer->SetSpoolFolder(UnicodeString()); }
    } restore{form->printer};

    form->ComboBox_Reports->SetItemIndex(0);
    form->Button_Print->Click();
    const UnicodeString job = form->printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::string text =
        CommandOutput("pdftotext -layout '" + job.ToUtf8() + "' - 2>/dev/null");
    for (const UnicodeString& word :
         {T("Messbericht"), T("Kunde Strasse"), UnicodeString("Pexaro"), DateToStr(Now())})
        EXPECT_NE(text.find(word.ToUtf8()), std::string::npos) << word.ToUtf8() << "\n" << text;
}

// The example report printed in the 3D view shows the waterfall where the
// chart belongs: the chart's words (its axis labels) stand between the
// chart's top at 90 mm and the footer, none in the 2D view's empty place.
TEST_F(Fennic3DReportTest, ExampleReportPrintsTheChartOfTheViewShown) {
    ASSERT_NE(form->printer, nullptr);
    TempDirT dir("fennic3d-report-3d");
    form->printer->SetSpoolFolder(dir.upath());
    struct Restore {
        TPrinter* printer;
        ~Restore() { printer->SetSpoolFolder(UnicodeString()); }
    } restore{form->printer};
    form->ComboBox_Reports->SetItemIndex(0);
    for (const bool view3D : {false, true}) {
        SCOPED_TRACE(view3D ? "3D" : "2D");
        if (view3D)
            form->Show3D();
        else
            form->Show2D();
        form->Button_Print->Click();
        const report_layout::PdfTextT pdf =
            report_layout::ReadPdfText(form->printer->LastJobFile());
        std::vector<std::string> chartWords;
        for (const report_layout::PdfBoxT& word : pdf.words)
            if (word.page == 1 && word.yMin >= report_layout::MmToPoints(90) &&
                word.yMax < report_layout::MmToPoints(268))
                chartWords.push_back(word.text);
        const auto numbers =
            std::count_if(chartWords.begin(), chartWords.end(), [](const std::string& w) {
                return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) {
                    return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-';
                });
            });
        EXPECT_GE(numbers, 5) << ::testing::PrintToString(chartWords);
    }
}

// The example report printed at 28.12.2026 23:59:59 in the German and the
// English date form and read back word by word: the time of printing stands
// clear of the date, no two texts cover one another, none runs off the page,
// and every variable prints what the window gave for the print.
TEST(Fennic3DReportLayout, ExampleReportPrintsWithoutOverlapInEveryDateForm) {
    for (const report_layout::DateFormT& dateForm : report_layout::DateForms()) {
        SCOPED_TRACE(dateForm.name);
        const report_layout::DateFormScope scope(dateForm.settings);
        // A new window builds its example report in the date form it prints in.
        Fennic3DRig layoutRig;
        auto* window = layoutRig.form;
        window->ComboBox_Reports->SetItemIndex(0);
        const report_layout::PrintedReportT printed =
            report_layout::PrintAndCheck(window->ReportTree1, window->ComboBox_Reports,
                                         window->printer, [&] { window->Button_Print->Click(); });
        EXPECT_EQ(printed.problems, "");
        EXPECT_EQ(printed.Text(6), std::string(dateForm.date));
        EXPECT_EQ(printed.Text(7), std::string("23:59:59"));
    }
}

} // namespace
