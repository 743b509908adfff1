// The analyzer's report side: the variables it offers by shown channels and
// manager build, the example report every window starts with, what each
// variable prints, and whole reports printed to the platform's PDF printer
// and read back with pdftotext.
#include "FennicRigSupport.h"
#include "ReportCheck.h"
#include "ReportLayoutCheck.h"

#include "DateUtils.h"
#include "Dialogs.h"
#include "FennicSignalFrames.h"
#include "FixedWallClock.h"
#include "Printers.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "TempDir.h"
#include "WallClockMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using fennic::T;
using fennic_rig::FennicRig;

std::string PdfText(const UnicodeString& file) {
    return fennic_rig::CommandOutput("pdftotext -layout '" + file.ToUtf8() + "' - 2>/dev/null");
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(form->ReportTree1, nullptr);
        while (form->NumChannels < 2)
            form->Button_AddChannelClick(nullptr);
        for (int i = 0; i < 2; ++i) {
            TStatusPanels* panels = rig.Channel(i)->StatusBar->Panels();
            panels->Items(0)->SetText(UnicodeString("Sensor") + IntToStr(i + 1));
            panels->Items(1)->SetText(UnicodeString("Quelle") + IntToStr(i + 1));
        }
    }
    void TearDown() override { form->CentralWallClock = saved; }

    std::vector<int> Offered() { return OfferedVariables(form->ReportTree1); }
    std::unique_ptr<PrintableReportVariable> Print(int index) {
        return PrintedVariable(form->ReportTree1, index);
    }
    UnicodeString PrintedText(int index) { return PrintedVariableText(form->ReportTree1, index); }

    FennicRig rig;
    TForm_Fennic* form = rig.form;
    WallClockT* saved = form->CentralWallClock;
};

TEST_F(ReportTest, OfferedVariablesByShownChannelsAndBuild) {
    struct CaseT {
        int channels;
        int managerKind;
        std::vector<int> offered;
    };
    const std::vector<CaseT> cases = {
        {1, 0, {0, 4, 8, 12, 16, 20, 21, 22, 23, 25, 24}},
        {3, 1, {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 23, 25, 24}},
        {2, 2, {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 22, 26, 27, 23, 25, 24}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.channels);
        form->ManagerKind = c.managerKind;
        while (form->NumChannels > c.channels)
            form->Button_RemoveChannelClick(nullptr);
        while (form->NumChannels < c.channels)
            form->Button_AddChannelClick(nullptr);
        form->UpdateReportVariableList();
        EXPECT_EQ(Offered(), c.offered);
    }
    // Removing a channel takes its variables out of the list at once.
    form->ManagerKind = 0;
    form->Button_RemoveChannelClick(nullptr);
    EXPECT_EQ(Offered(), cases[0].offered);
}

TEST_F(ReportTest, ExampleReportOfANewWindow) {
    const auto& reports = form->ReportTree1->Reports();
    ASSERT_EQ(reports.size(), 1u);
    const ReportNodeInfo& report = reports.front();
    EXPECT_EQ(report.reportName, T("Beispielbericht"));
    ASSERT_EQ(report.texts.size(), 15u);
    const ReportText& title = report.texts.front();
    EXPECT_EQ(title.itemText, T("Messbericht"));
    ASSERT_NE(title.font, nullptr);
    EXPECT_EQ(title.font->Size, 24);
    EXPECT_EQ(title.font->Color, clNavy);
    EXPECT_TRUE(title.font->Style.Contains(fsBold));
    // Bold only on the two headings; the system's name stays untranslated.
    int bold = 0;
    bool pexaro = false;
    for (const ReportText& text : report.texts) {
        bold += text.font && text.font->Style.Contains(fsBold) ? 1 : 0;
        pexaro = pexaro || (text.itemText == "Pexaro" && text.xPos == 70 && text.yPos == 270);
    }
    EXPECT_EQ(bold, 3);
    EXPECT_TRUE(pexaro);
    ASSERT_EQ(report.pictures.size(), 2u);
    EXPECT_TRUE(report.pictures.front().fileName.ToUtf8().ends_with("Company_Logo.PNG"));
    EXPECT_EQ(report.pictures.back().zoom, 9.0);

    struct VariableT {
        int index;
        double x, y;
        bool font;
    };
    const std::vector<VariableT> expected = {
        {21, 25, 70, true}, {22, 48, 70, true}, {8, 25, 75, true},
        {24, 25, 90, false}, {23, 70, 275, true}};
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
    const ReportVariable& chart = *std::next(report.variables.begin(), 3);
    EXPECT_EQ(chart.zoom, 125.0);
    EXPECT_EQ(chart.maxW, 300.0);
}

TEST_F(ReportTest, WhatEachVariablePrints) {
    const UnicodeString quantity = rig.Channel(1)->GetSignalFrame()->GetMeasurandText();
    const UnicodeString unit = rig.Channel(1)->GetSignalFrame()->GetUnitTextSingleLine();
    ASSERT_FALSE(quantity.IsEmpty());
    struct CaseT {
        int index;
        UnicodeString text; // "<none>": no variable
    };
    const std::vector<CaseT> cases = {
        {0, "Sensor1"},         {5, "Quelle2"},
        {9, quantity + "[" + unit + "]"},
        {13, unit},             {17, quantity},
        {20, "<none>"},         {21, DateToStr(Now())},
        {23, form->Caption()},  {26, "<none>"},
        {27, "<none>"},         {-1, "<none>"},
        {28, "<none>"},
    };
    form->ManagerKind = 0;
    for (const CaseT& c : cases)
        EXPECT_EQ(PrintedText(c.index), c.text) << "variable " << c.index;

    // The replay build prints the measurement clock's date and time.
    form->ManagerKind = 2;
    const TDateTime at = EncodeDate(2024, 2, 29) + EncodeTime(13, 14, 15, 0);
    FixedClock clock(at);
    form->CentralWallClock = &clock;
    EXPECT_EQ(PrintedText(26), DateToStr(at));
    EXPECT_EQ(PrintedText(27), TimeToStr(at));
}

TEST_F(ReportTest, ChartPictureAndPeakTable) {
    auto chart = Print(24);
    auto* picture = dynamic_cast<BMPReportVariable*>(chart.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->bitmap->Width(), form->Chart1->Width());
    EXPECT_EQ(picture->bitmap->Height(), form->Chart1->Height());
    form->Chart1->SetVisible(false);
    EXPECT_EQ(Print(24), nullptr);
    form->Chart1->SetVisible(true);

    struct CaseT {
        int mode;
        bool table;
    };
    for (const CaseT& c : {CaseT{0, false}, CaseT{1, true}, CaseT{2, true}}) {
        SCOPED_TRACE(c.mode);
        form->PeakListMode = c.mode;
        auto var = Print(25);
        auto* table = dynamic_cast<TabbedListReportVariable*>(var.get());
        ASSERT_EQ(table != nullptr, c.table);
        if (!table)
            continue;
        ASSERT_FALSE(table->columns.empty());
        EXPECT_EQ(table->widths, std::vector<int>(table->columns.size(), 20));
        // No peaks yet: the two heading lines of every column.
        for (const auto& column : table->columns)
            EXPECT_EQ(column->Count(), 2);
    }
}

TEST_F(ReportTest, ReportsPrintToPdf) {
    ASSERT_NE(form->Printer, nullptr);
    TempDirT dir("fennic-report");
    form->Printer->SetSpoolFolder(dir.upath());
    struct Restore {
        TPrinter* printer;
        ~Restore() { printer->SetSpoolFolder(UnicodeString()); }
    } restore{form->Printer};

    // The example report: headings, the date and the window's caption.
    form->ComboBox_Reports->SetItemIndex(0);
    form->Button_PrintClick(nullptr);
    const UnicodeString job = form->Printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::string example = PdfText(job);
    EXPECT_NE(example.find(T("Messbericht").ToUtf8()), std::string::npos) << example;
    EXPECT_NE(example.find("Pexaro"), std::string::npos);
    EXPECT_NE(example.find(DateToStr(Now()).ToUtf8()), std::string::npos);
    EXPECT_NE(example.find(form->Caption().ToUtf8()), std::string::npos);

    // A report of channel variables; in the real-time build the clock
    // variables are not offered and print nothing.
    TReportTree* tree = form->ReportTree1;
    TTreeNode* report = tree->AddReport("Kanalbericht");
    TFont font;
    font.Name = "Arial";
    font.Size = 10;
    const std::vector<int> items = {0, 1, 4, 5, 26, 20};
    for (size_t k = 0; k < items.size(); ++k)
        tree->AddVariable(report, items[k], 20, 20 + 10 * static_cast<int>(k), &font);
    tree->UpdateReportList();
    form->ManagerKind = 0;
    form->UpdateReportVariableList();
    const int position = form->ComboBox_Reports->Items()->IndexOf("Kanalbericht");
    ASSERT_GE(position, 0);
    form->ComboBox_Reports->SetItemIndex(position);
    form->Button_PrintClick(nullptr);
    const std::string channels = PdfText(form->Printer->LastJobFile());
    for (const char* word : {"Sensor1", "Sensor2", "Quelle1", "Quelle2"})
        EXPECT_NE(channels.find(word), std::string::npos) << word << "\n" << channels;
    std::string rest = channels;
    for (const char* word : {"Sensor1", "Sensor2", "Quelle1", "Quelle2"})
        rest.erase(rest.find(word), std::string(word).size());
    EXPECT_EQ(rest.find_first_not_of(" \n\f"), std::string::npos) << rest;
}

} // namespace

TEST_F(ReportTest, AFailedPrintJobIsReportedToTheUser) {
    ASSERT_NE(form->Printer, nullptr);
    TempDirT dir("fennic-report-fail");
    // A spool folder below a plain file cannot be created.
    dir.write("file", "x");
    form->Printer->SetSpoolFolder(UnicodeString::FromUtf8(dir.file("file") + "/spool"));
    struct Restore {
        TPrinter* printer;
        ~Restore() { printer->SetSpoolFolder(UnicodeString()); }
    } restore{form->Printer};
    form->ComboBox_Reports->SetItemIndex(0);
    DialogService().Reset();
    EXPECT_NO_THROW(form->Button_PrintClick(nullptr));
    EXPECT_FALSE(form->Printer->Printing());
    ASSERT_FALSE(DialogService().Asked().empty());
    EXPECT_EQ(DialogService().Asked().back().Kind, "MessageDlg");
    DialogService().Reset();
}

// The example report printed at 28.12.2026 23:59:59 in the German and the
// English date form and read back word by word: the time of printing stands
// clear of the date, no two texts cover one another, none runs off the page,
// and every variable prints what the window gave for the print.
TEST(FennicReportLayout, ExampleReportPrintsWithoutOverlapInEveryDateForm) {
    for (const report_layout::DateFormT& dateForm : report_layout::DateForms()) {
        SCOPED_TRACE(dateForm.name);
        const report_layout::DateFormScope scope(dateForm.settings);
        // A new window builds its example report in the date form it prints in.
        fennic_rig::FennicRig layoutRig;
        auto* window = layoutRig.form;
        window->ComboBox_Reports->SetItemIndex(0);
        const auto print = [&] { window->Button_PrintClick(nullptr); };
        const report_layout::PrintedReportT printed = report_layout::PrintAndCheck(
            window->ReportTree1, window->ComboBox_Reports, window->Printer, print);
        EXPECT_EQ(printed.problems, "");
        EXPECT_EQ(printed.Text(21), std::string(dateForm.date));
        EXPECT_EQ(printed.Text(22), std::string("23:59:59"));
    }
}
