// The report page: the variables offered for the channels in use and the
// replay build, what each variable prints, the example report of a new
// window and the printer choice.
#include "FennicSpeedChannelSupport.h"

#include "FennicSpeedFrameSignal.h"
#include "CommandOutput.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportLayoutCheck.h"
#include "ReportVariables.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;
using fennicspeed_test::PrepareChannel;

using fennicspeed_rig::Utf8;

// The printed variable, owned here.
std::string PrintedText(TForm_FennicSpeed* form, int index) {
    const auto variable = PrintedVariable(form->ReportTree1, index);
    const auto* text = dynamic_cast<const StringReportVariable*>(variable.get());
    return text ? Utf8(text->text) : std::string("<no text>");
}

TEST(FennicSpeedReport, OfferedVariablesFollowChannelsAndManager) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    EXPECT_EQ(OfferedVariables(form->ReportTree1),
              (std::vector<int>{0, 4, 8, 12, 16, 20, 24, 25, 26, 27, 28, 29, 30, 31}));
    rig.AddChannel();
    EXPECT_EQ(OfferedVariables(form->ReportTree1),
              (std::vector<int>{0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 26, 27, 28, 29,
                                30, 31}));
    rig.RemoveChannel();
    form->ManagerKind = 2;
    form->UpdateReportVariables();
    EXPECT_EQ(OfferedVariables(form->ReportTree1),
              (std::vector<int>{0, 4, 8, 12, 16, 20, 24, 25, 26, 27, 28, 32, 33, 29, 30, 31}));
    EXPECT_TRUE(form->ReportTree1->IsGraphicVariable(30));
    EXPECT_TRUE(form->ReportTree1->IsGraphicVariable(31));
    EXPECT_FALSE(form->ReportTree1->IsGraphicVariable(29));
}

TEST(FennicSpeedReport, TextVariablesPrintTheChannelAndWindowTexts) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    FennicSpeedChannel* second = PrepareChannel(rig, 1);
    second->SetStatusText(0, "Sensor B");
    second->SetStatusText(1, "Gerät B");
    const TFrame_SignalFyxS* frame = second->Frame;
    const std::string measurand = Utf8(frame->ComboBox_Measurand->Text());
    const std::string unit = Utf8(frame->ComboBox_Unit->Text());
    const std::string unitName = Utf8(form->UnitNames[form->UnitIndex == 0 ? 0 : 1]);
    const struct {
        int index;
        std::string text;
    } cases[] = {{1, "Sensor B"},
                 {5, "Gerät B"},
                 {9, Utf8(frame->GetDescription())},
                 {13, measurand + "[" + unit + "]"},
                 {17, unit},
                 {21, Utf8(frame->ComboBox_Parameter->Text())},
                 {24, Utf8(form->ComboBox_Mode->Text())},
                 {25, Utf8(form->VrNumEdit_RotFmin->Text()) + " " + unitName},
                 {26, Utf8(form->VrNumEdit_RotFmax->Text()) + " " + unitName},
                 {29, Utf8(form->Caption())},
                 {34, ""},
                 {120, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(PrintedText(form, c.index), c.text) << c.index;
    // The value kind is the frame's list entry, not the measurand.
    EXPECT_NE(PrintedText(form, 21), measurand);
    EXPECT_FALSE(PrintedText(form, 27).empty());
    EXPECT_FALSE(PrintedText(form, 28).empty());
}

TEST(FennicSpeedReport, PictureVariablesOnlyOfVisibleCharts) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    const auto chart = PrintedVariable(form->ReportTree1, 30);
    EXPECT_NE(dynamic_cast<BMPReportVariable*>(chart.get()), nullptr);
    form->Chart_Time->SetVisible(true);
    EXPECT_NE(dynamic_cast<BMPReportVariable*>(PrintedVariable(form->ReportTree1, 31).get()), nullptr);
    form->Chart_Time->SetVisible(false);
    EXPECT_EQ(PrintedVariable(form->ReportTree1, 31), nullptr);
}

// The example report places the measurand and the analysis description of
// channel 1 under the date, and the chart picture below.
TEST(FennicSpeedReport, ExampleReportOfANewWindow) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    ASSERT_EQ(form->ComboBox_Reports->Items()->Count(), 1);
    EXPECT_EQ(Utf8(form->ComboBox_Reports->Items()->Strings(0)), "Beispielbericht");
    TStringList lines;
    form->ReportTree1->GetReportConfig(&lines);
    std::vector<std::vector<int>> variables; // index, x, y
    for (int v = 0;; ++v) {
        const UnicodeString key = "Report0_Var" + IntToStr(v) + "_";
        if (lines.IndexOfName(key + "Index") < 0)
            break;
        variables.push_back({StrToInt(lines.Values(key + "Index")),
                             StrToInt(lines.Values(key + "XPos")),
                             StrToInt(lines.Values(key + "YPos"))});
    }
    for (const std::vector<int>& expected :
         {std::vector<int>{27, 25, 70}, {28, 48, 70}, {12, 25, 75}, {8, 25, 80}, {30, 25, 90},
          {29, 70, 275}})
        EXPECT_NE(std::find(variables.begin(), variables.end(), expected), variables.end())
            << expected[0];
    EXPECT_EQ(variables.size(), 6u);
}

TEST(FennicSpeedReport, ReportPageFollowsThePrinters) {
    TPrinter* printer = Printer();
    std::vector<UnicodeString> saved;
    for (int i = 0; i < printer->Printers().Count(); ++i)
        saved.push_back(printer->Printers()[i]);
    const int savedIndex = printer->PrinterIndex();
    printer->SetPrinters({"Etikett", "Büro"}, 1);
    printer->SetPrinterIndex(0);
    {
        FennicSpeedRig rig;
        EXPECT_EQ(Utf8(rig.form->Label_Printer->Caption()), "Büro");
        EXPECT_TRUE(rig.form->TabSheet_Report->TabVisible());
        EXPECT_EQ(rig.form->ReportPrinter, printer);
    }
    printer->SetPrinters({});
    {
        FennicSpeedRig rig;
        EXPECT_FALSE(rig.form->TabSheet_Report->TabVisible());
        EXPECT_EQ(rig.form->ReportPrinter, nullptr);
        // Printing without a printer does nothing.
        rig.form->Button_PrintClick(nullptr);
    }
    printer->SetPrinters(saved, std::max(savedIndex, 0));
}

// The process has one printer; another window that printed before leaves
// its title on it. The job still goes out under this window's type caption,
// as its file name and as the title pdfinfo reads from the file.
TEST(FennicSpeedReport, PrintJobCarriesTheWindowsCaptionAfterAnotherWindowPrinted) {
    FennicSpeedRig rig;
    auto* window = rig.form;
    TPrinter* printer = window->ReportPrinter;
    ASSERT_NE(printer, nullptr);
    TempDirT spool("speedjob");
    printer->SetSpoolFolder(spool.upath());
    printer->Title = "Oskel® Pro 1.9";
    window->ComboBox_Reports->SetItemIndex(0);
    window->Button_PrintClick(nullptr);
    const UnicodeString job = printer->LastJobFile();
    printer->SetSpoolFolder(UnicodeString());
    ASSERT_FALSE(job.IsEmpty());
    EXPECT_EQ(Utf8(ExtractFileName(job)), "Fennic® Speed 1.9.pdf");
    EXPECT_EQ(CommandOutput("pdfinfo '" + Utf8(job) + "' 2>/dev/null | sed -n 's/^Title: *//p'"),
              "Fennic® Speed 1.9\n");
}

// The example report printed at 28.12.2026 23:59:59 in the German and the
// English date form and read back word by word: the time of printing stands
// clear of the date, no two texts cover one another, none runs off the page,
// and every variable prints what the window gave for the print.
TEST(FennicSpeedReportLayout, ExampleReportPrintsWithoutOverlapInEveryDateForm) {
    for (const report_layout::DateFormT& dateForm : report_layout::DateForms()) {
        SCOPED_TRACE(dateForm.name);
        const report_layout::DateFormScope scope(dateForm.settings);
        // A new window builds its example report in the date form it prints in.
        FennicSpeedRig layoutRig;
        auto* window = layoutRig.form;
        window->ComboBox_Reports->SetItemIndex(0);
        const auto print = [&] { window->Button_PrintClick(nullptr); };
        const report_layout::PrintedReportT printed = report_layout::PrintAndCheck(
            window->ReportTree1, window->ComboBox_Reports, window->ReportPrinter, print);
        EXPECT_EQ(printed.problems, "");
        EXPECT_EQ(printed.Text(27), std::string(dateForm.date));
        EXPECT_EQ(printed.Text(28), std::string("23:59:59"));
    }
}

} // namespace
