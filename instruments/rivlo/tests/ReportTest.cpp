// The recorder's report side: which variables it offers by shown channels,
// edition and manager build, the example report of a new window, what each
// variable prints, the printer choice, and whole reports printed to the
// platform's PDF printer and read back with pdftotext.
#include "RivloAlarmFrame.h"
#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloRigSupport.h"
#include "RivloSignalFrame.h"

#include "DateUtils.h"
#include "Dialogs.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "FixedWallClock.h"
#include "TempDir.h"
#include "WallClockMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using rivlo::T;
using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

namespace {

RigOptions OfType(unsigned type) {
    RigOptions options;
    options.type = type;
    return options;
}

// Reads the offer back from the tree the user picks from. Order counts, since the tests compare
// the result with whole lists.
std::vector<int> Offered(TForm_Rivlo* form) {
    return OfferedVariables(form->ReportTree1);
}

// Clicks its way to the wanted count instead of writing NumChannels, so the window's own handlers
// run at each step. From 1 to 3 channels the first loop is skipped and the second clicks twice.
// The count must be one the window can reach, because a click that leaves NumChannels as it is
// would keep the loop running.
void ShowChannels(TForm_Rivlo* form, int count) {
    while (form->NumChannels > count)
        form->Button_RemoveChannelClick(nullptr);
    while (form->NumChannels < count)
        form->Button_AddChannelClick(nullptr);
}

// Converts the PDF with the external pdftotext, which has to be on the path, and reads the text
// back. Each call overwrites text.txt in the folder. The file names stand in single quotes for the
// shell, so they may hold spaces but no single quote. A failed conversion yields an empty string,
// so a check that a word is absent needs a check beside it that another word is present.
std::string PdfText(const TempDirT& dir, const UnicodeString& pdf) {
    const std::string out = dir.file("text.txt");
    const std::string command = "pdftotext -layout '" + pdf.ToUtf8() + "' '" + out + "'";
    if (std::system(command.c_str()) != 0)
        return std::string();
    return dir.read("text.txt");
}

} // namespace

TEST(ReportTest, OfferedVariablesByChannelsEditionAndBuild) {
    struct CaseT {
        unsigned type;
        int channels;
        int managerKind; // 0 real time, 1 training, 2 replay
        std::vector<int> offered;
    };
    // Up to 43 an index is four times the kind of variable plus the channel number less one, so 14
    // is kind 3 of channel 3. From 44 on the variables belong to the whole window. Types 600 and
    // 601 lack the kinds starting at 8 and 20. The replay build adds 48 and 49, which come before
    // 46 and 47, and the comparison includes that order.
    const std::vector<CaseT> cases = {
        {600, 1, 0, {0, 4, 12, 16, 24, 28, 32, 36, 40, 44, 45, 46, 47}},
        {610, 3, 2, {0,  1,  2,  4,  5,  6,  8,  9,  10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25,
                     26, 28, 29, 30, 32, 33, 34, 36, 37, 38, 40, 41, 42, 44, 45, 48, 49, 46, 47}},
        {601, 2, 1, {0, 1, 4, 5, 12, 13, 16, 17, 24, 25, 28, 29, 32, 33, 36, 37, 40, 41, 44, 45,
                     46, 47}},
        {600, 1, 2, {0, 4, 12, 16, 24, 28, 32, 36, 40, 44, 45, 48, 49, 46, 47}},
        {610, 4, 0, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                     32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << ", " << c.channels << " channels, build "
                                        << c.managerKind);
        RivloRig rig(OfType(c.type));
        rig.form->ManagerKind = c.managerKind;
        ShowChannels(rig.form, c.channels);
        // ManagerKind is set after the window was built, and a case with one channel may need no
        // click in ShowChannels. The explicit call makes the offer follow the new kind in every
        // case.
        rig.form->UpdateReportVariables();
        EXPECT_EQ(Offered(rig.form), c.offered);
        // The window keeps its own list of the offered indexes, which must match the tree entry by
        // entry.
        EXPECT_EQ(rig.form->ReportVariableIndexes, c.offered);
    }
}

TEST(ReportTest, ChannelCountAndTypeChangeTheOfferAtOnce) {
    RivloRig rig(OfType(610));
    TForm_Rivlo* form = rig.form;
    // Type 610 with one channel offers the first index of each group of four, 0 to 40, and then
    // the window's own variables. The same list must come back once the added channel is removed
    // again.
    const std::vector<int> one = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 45, 46, 47};
    EXPECT_EQ(Offered(form), one);
    form->Button_AddChannelClick(nullptr);
    EXPECT_EQ(Offered(form), (std::vector<int>{0,  1,  4,  5,  8,  9,  12, 13, 16, 17, 20, 21, 24,
                                               25, 28, 29, 32, 33, 36, 37, 40, 41, 44, 45, 46, 47}));
    form->Button_RemoveChannelClick(nullptr);
    EXPECT_EQ(Offered(form), one);
    // The standard type drops the speed source and the order.
    unsigned standard = 600;
    // Command 102 takes the type through a pointer, hence the local variable. The offer has to
    // change with the command itself, as the test makes no call to UpdateReportVariables.
    form->VirtF(102, &standard);
    EXPECT_EQ(Offered(form), (std::vector<int>{0, 4, 12, 16, 24, 28, 32, 36, 40, 44, 45, 46, 47}));
}

TEST(ReportTest, ExampleReportOfANewWindow) {
    RivloRig rig;
    TReportTree* tree = rig.form->ReportTree1;
    const auto& reports = tree->Reports();
    // Stops here if the count is wrong, since front() below needs an entry.
    ASSERT_EQ(reports.size(), 1u);
    const ReportNodeInfo& report = reports.front();
    EXPECT_EQ(report.reportName, T("Beispielbericht"));
    EXPECT_EQ(report.texts.front().itemText, T("Messbericht"));
    EXPECT_EQ(rig.form->ComboBox_Reports->Items()->Count(), 1);

    // The recorder's variables in the shared layout: date, time, channel 1's
    // measurand, the chart (the one picture) and the program version.
    std::vector<int> indexes;
    for (const ReportVariable& variable : report.variables)
        indexes.push_back(variable.variableIndex);
    EXPECT_EQ(indexes, (std::vector<int>{44, 45, 32, 47, 46}));
    // The fourth entry, which is index 47 in the order just compared.
    const ReportVariable& chart = *std::next(report.variables.begin(), 3);
    EXPECT_EQ(chart.font, nullptr);
    EXPECT_EQ(chart.zoom, 125.0);
    // Runs from one below the table to one above it, so indexes without a variable are asked as
    // well and must answer that they are no picture.
    for (int index = -1; index <= 50; ++index)
        EXPECT_EQ(tree->IsGraphicVariable(index), index == 47) << index;
    // Every variable of the example is offered in the smallest set-up.
    const std::vector<int> offered = Offered(rig.form);
    for (int index : indexes)
        EXPECT_NE(std::find(offered.begin(), offered.end(), index), offered.end()) << index;
}

TEST(ReportTest, WhatEachVariablePrints) {
    RivloRig rig;
    TForm_Rivlo* form = rig.form;
    ShowChannels(form, 2);
    for (int n = 1; n <= 2; ++n) {
        // Both channels get texts of their own, so a variable that reads from the wrong channel
        // prints a visibly different number at the end.
        RivloChannelT* channel = rig.Channel(n);
        TStatusPanels* panels = channel->StatusBar->Panels();
        panels->Items(0)->SetText("Sensor" + IntToStr(n));
        panels->Items(1)->SetText("Quelle" + IntToStr(n));
    }
    TSignalFrame_Rvl* signal = rig.Channel(2)->SignalFrame;
    signal->VrNumEdit_fmin->SetValue(2.5);
    signal->VrNumEdit_fmax->SetValue(1250.0);
    signal->VrNumEdit_OrderNom->SetValue(3);
    signal->VrNumEdit_OrderDenom->SetValue(2);
    TFrame_Alarm* alarm = rig.Channel(2)->AlarmFrame;
    alarm->VrNumEdit_Alarm->SetValue(10.0);
    alarm->VrNumEdit_Warning->SetValue(50.0);
    alarm->Label_AlarmUnit->SetCaption("mm/s");
    // The expected texts come from the panel itself, so the test holds for whatever sensor the rig
    // connects. The three assertions that follow keep two empty texts from passing as a match.
    const UnicodeString measurand = signal->GetMeasurandText();
    const UnicodeString unit = signal->GetUnitText();
    const UnicodeString parameter = signal->GetParameterText();
    ASSERT_FALSE(measurand.IsEmpty());
    ASSERT_FALSE(unit.IsEmpty());
    ASSERT_FALSE(parameter.IsEmpty());

    struct CaseT {
        int index;
        UnicodeString text;
    };
    // Nearly all of these are channel 2's variables, at four times the kind plus 1: 21 is kind 5,
    // the order, and 25 is kind 6, the alarm limit. Channel 2 is used because an index that
    // ignored the channel would print channel 1's values.
    const std::vector<CaseT> cases = {
        {0, "Sensor1"},
        {1, "Sensor2"},
        {5, "Quelle2"},
        {9, signal->ComboBox_SpeedInputs->Text()},
        {13, "2.500 Hz"},
        {17, "1250.000 Hz"},
        {21, "3:2"},
        {25, "10.000 mm/s"},
        // Alarm 10 at 50 percent: the engineering text of 5.
        {29, "5.000 mm/s"},
        {33, measurand + " [" + unit + "]"},
        {37, unit},
        {41, parameter},
        {44, DateToStr(Now())},
        {46, form->Caption()},
        // Outside the table: an empty text.
        {-1, ""},
        {50, ""},
    };
    for (const CaseT& c : cases)
        EXPECT_EQ(PrintedVariableText(form->ReportTree1, c.index).ToUtf8(), c.text.ToUtf8()) << "variable " << c.index;

    // The measured instant comes from the manager's wall clock.
    const TDateTime at = EncodeDate(2024, 2, 29) + EncodeTime(13, 14, 15, 0);
    FixedClock clock(at);
    WallClockT* saved = form->CentralWallClock;
    // The clock is a local declared after the rig, so it is destroyed before the window. The saved
    // pointer must go back first, or the window would be left pointing to a clock that no longer
    // exists.
    form->CentralWallClock = &clock;
    EXPECT_EQ(PrintedVariableText(form->ReportTree1, 48), DateToStr(at));
    EXPECT_EQ(PrintedVariableText(form->ReportTree1, 49), TimeToStr(at));
    form->CentralWallClock = saved;
}

TEST(ReportTest, ChartVariableIsAPictureOfTheChart) {
    RivloRig rig;
    TForm_Rivlo* form = rig.form;
    auto var = PrintedVariable(form->ReportTree1, 47);
    // The cast gives null when the variable is not a picture. The pointer stays usable only as
    // long as var, which owns the object, is in scope.
    auto* picture = dynamic_cast<BMPReportVariable*>(var.get());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->bitmap, nullptr);
    EXPECT_EQ(picture->bitmap->Width(), form->Chart1->Width());
    EXPECT_EQ(picture->bitmap->Height(), form->Chart1->Height());
    // Drawn on white: the top-left corner lies outside the plot's frame.
    EXPECT_EQ(picture->bitmap->Pixel(0, 0), clWhite);
}

TEST(ReportTest, PrinterIsChosenWithoutAnyAutomaticConfirmation) {
    // Even the printer whose set-up dialog once was confirmed on its own
    // opens no dialog while the window is built.
    PrinterListScope printers({"PDF", "Acrobat Distiller"}, 1);
    // Empties the record of questions, so that the loop below sees just those asked while the
    // window was built.
    DialogService().Reset();
    RivloRig rig(OfType(600));
    TForm_Rivlo* form = rig.form;
    for (const TDialogQuestion& q : DialogService().Asked())
        EXPECT_NE(q.Kind, "PrinterSetupDialog");
    ASSERT_EQ(form->Printer, Printer());
    EXPECT_EQ(form->Label_Printer->Caption(), "Acrobat Distiller");
    EXPECT_TRUE(form->TabSheet_Report->TabVisible());

    // The user's choice in the set-up dialog shows on the label; a cancel
    // keeps it.
    DialogService().PushFile("PDF");
    // The answer must be queued before the click, as the dialog service replies from its queue.
    // This first choice goes through the button, which also shows that the handler is connected;
    // the second calls the handler directly.
    form->Button_PrinterSettings->Click();
    EXPECT_EQ(form->Label_Printer->Caption(), "PDF");
    DialogService().PushCancel();
    form->Button_PrinterSettingsClick(nullptr);
    EXPECT_EQ(form->Label_Printer->Caption(), "PDF");
    DialogService().Reset();
}

TEST(ReportTest, WithoutAPrinterTheReportPageStaysHidden) {
    // With an empty list there is no printer to select, so the window must hold a null Printer.
    // The click on print further down then has to cope with that null.
    PrinterListScope printers({}, 0);
    for (unsigned type : {600u, 610u}) {
        SCOPED_TRACE(type);
        RivloRig rig(OfType(type));
        EXPECT_EQ(rig.form->Printer, nullptr);
        EXPECT_FALSE(rig.form->TabSheet_Report->TabVisible());
        // Printing has nowhere to go and does nothing.
        rig.form->Button_PrintClick(nullptr);
    }
}

TEST(ReportTest, ReportsPrintToPdf) {
    PrinterListScope printers({"PDF"}, 0);
    TempDirT dir("rivlo-report");
    RivloRig rig;
    TForm_Rivlo* form = rig.form;
    ASSERT_NE(form->Printer, nullptr);
    // Sends the output into the temporary folder. The folder is declared before the rig and so is
    // removed after the window is gone.
    form->Printer->SetSpoolFolder(dir.upath());
    rig.Channel(1)->StatusBar->Panels()->Items(0)->SetText("KS80 1001");
    rig.Channel(1)->AlarmFrame->VrNumEdit_Alarm->SetValue(10.0);
    rig.Channel(1)->AlarmFrame->VrNumEdit_Warning->SetValue(50.0);
    rig.Channel(1)->AlarmFrame->Label_AlarmUnit->SetCaption("g");

    // The example report: heading, system, the window's caption.
    form->ComboBox_Reports->SetItemIndex(0);
    form->Button_Print->Click();
    const UnicodeString job = form->Printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    // The job's file is named after the window's caption as the window set
    // it up (before the instance number), as every instrument's is.
    EXPECT_EQ(form->CaptionBase, "Rivlo® Pro 1.9");
    EXPECT_EQ(form->Caption().Pos(form->CaptionBase), 1);
    // The caption base alone names the file. The full caption only starts with it, as the line
    // above checks.
    EXPECT_EQ(job, dir.upath() + "/" + form->CaptionBase + ".pdf");
    const std::string example = PdfText(dir, job);
    for (const UnicodeString& word : {T("Messbericht"), UnicodeString("Pexaro"), form->Caption()})
        EXPECT_NE(example.find(word.ToUtf8()), std::string::npos) << word.ToUtf8() << "\n"
                                                                   << example;

    // A report of channel variables: the texts of channel 1; variables not
    // offered (channel 2 is hidden) print nothing.
    TReportTree* tree = form->ReportTree1;
    TTreeNode* report = tree->AddReport("Kanalbericht");
    TFont font;
    font.Name = "Arial";
    font.Size = 10;
    // Kinds 0 and 7, first for channel 1 (0 and 28), then for channel 2 (1 and 29). They are
    // placed 10 units apart, at 20, 30, 40 and 50, so that the texts do not overlap.
    const std::vector<int> items = {0, 28, 1, 29};
    for (size_t k = 0; k < items.size(); ++k)
        tree->AddVariable(report, items[k], 20, 20 + 10 * static_cast<int>(k), &font);
    // Brings the new report into the combo box. Without it the search by name on the next line has
    // nothing to find.
    tree->UpdateReportList();
    const int position = form->ComboBox_Reports->Items()->IndexOf("Kanalbericht");
    ASSERT_GE(position, 0);
    form->ComboBox_Reports->SetItemIndex(position);
    form->Button_PrintClick(nullptr);
    const std::string channels = PdfText(dir, form->Printer->LastJobFile());
    EXPECT_NE(channels.find("KS80 1001"), std::string::npos) << channels;
    // The warning is a percentage of the alarm limit: 50 percent of 10 g prints as 5.000 g. This
    // and the check above it also prove that the PDF gave text at all, which the check for a
    // missing word needs.
    EXPECT_NE(channels.find("5.000 g"), std::string::npos) << channels;
    EXPECT_EQ(channels.find("Sensor"), std::string::npos) << channels;
}

TEST(ReportTest, AFailedPrintJobIsReportedToTheUser) {
    PrinterListScope printers({"PDF"}, 0);
    TempDirT dir("rivlo-report");
    // A spool folder below a plain file cannot be created.
    dir.write("file", "x");
    const std::string blocker = dir.file("file");
    RivloRig rig;
    TForm_Rivlo* form = rig.form;
    // A path that continues below a plain file cannot become a folder, whatever rights the test
    // runs with.
    form->Printer->SetSpoolFolder(UnicodeString::FromUtf8(blocker + "/spool"));
    form->ComboBox_Reports->SetItemIndex(0);
    DialogService().Reset();
    EXPECT_NO_THROW(form->Button_PrintClick(nullptr));
    // After the failure the printer must not be left in the middle of a job.
    EXPECT_FALSE(form->Printer->Printing());
    // An assertion, because back() on an empty list is undefined.
    ASSERT_FALSE(DialogService().Asked().empty());
    EXPECT_EQ(DialogService().Asked().back().Kind, "MessageDlg");
    DialogService().Reset();
}
