// The report page: the variables offered by channels in use, peak detectors
// and the manager build, what each variable prints (texts, the chart
// picture, the two band lists as tables), the printer buttons, and reports
// printed to the platform's PDF printer and read back with pdftotext.
#include "FennicBandRigSupport.h"

#include "Chart.h"
#include "CommandOutput.h"
#include "DateUtils.h"
#include "FennicBandChannel.h"
#include "Dialogs.h"
#include "FennicBandFrameSignal.h"
#include "FixedWallClock.h"
#include "Graphics.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportLayoutCheck.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;

// "<none>" when the variable prints nothing, "<not text>" for another kind.
std::string PrintedText(TForm_FennicBand* form, int index) {
    const auto variable = PrintedVariable(form->ReportTree1, index);
    if (variable == nullptr)
        return "<none>";
    const auto* text = dynamic_cast<const StringReportVariable*>(variable.get());
    return text ? text->text.ToUtf8() : std::string("<not text>");
}

// The peak detector of a channel switched on ("aus" is the first item).
void PeakOn(FennicBandChannelT* channel) {
    TFrame_SignalFyxB* frame = channel->SignalFrame;
    ASSERT_NE(frame, nullptr);
    frame->ComboBox_Peak->SetItemIndex(1);
    frame->ComboBox_PeakChange(frame->ComboBox_Peak);
    ASSERT_NE(frame->GetPeakCode(), -1);
}

TEST(FennicBandReport, OfferedVariablesFollowChannelsPeakDetectorsAndBuild) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    EXPECT_EQ(OfferedVariables(form->ReportTree1),
              (std::vector<int>{0, 4, 8, 12, 16, 24, 25, 26, 28, 29, 27}));
    // The second channel's peak detector is on: only its peak text is offered.
    rig.AddChannel();
    rig.AddChannel();
    PeakOn(rig.Channel(1));
    rig.RemoveChannel();
    EXPECT_EQ(OfferedVariables(form->ReportTree1),
              (std::vector<int>{0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 21, 24, 25, 26, 28, 29, 27}));
    // The replay build offers the measurement's date and time after 25.
    form->ManagerKind = 2;
    rig.RemoveChannel();
    EXPECT_EQ(OfferedVariables(form->ReportTree1),
              (std::vector<int>{0, 4, 8, 12, 16, 24, 25, 30, 31, 26, 28, 29, 27}));
    form->ManagerKind = 0;
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(form->ReportTree1->IsGraphicVariable(i), i == 27) << i;
    EXPECT_EQ(form->ReportTree1->GetVariableName(0).ToUtf8(), "Sensor Kanal 1");
    EXPECT_EQ(form->ReportTree1->GetVariableName(11).ToUtf8(), "Messgröße Kanal 4");
    EXPECT_EQ(form->ReportTree1->GetVariableName(29).ToUtf8(), "Amplitudenliste");
}

TEST(FennicBandReport, TextVariables) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.AddChannel();
    FennicBandChannelT* second = rig.Channel(1);
    second->SetStatusText(0, "Sensor B");
    second->SetStatusText(1, "Gerät B");
    // A channel not in use keeps its panels' last texts.
    rig.Channel(3)->SetStatusText(0, "Sensor D");
    PeakOn(second);
    const TFrame_SignalFyxB* frame = second->SignalFrame;
    const std::string unit = frame->GetUnitText().ToUtf8();
    ASSERT_FALSE(unit.empty());
    const std::string rms = frame->ComboBox_RMS->Text().ToUtf8() + " (" +
                            frame->VrNumEdit_TimeWindowRMS->Text().ToUtf8() + " s)";
    const std::string peak = frame->ComboBox_Peak->Text().ToUtf8() + " (" +
                             frame->VrNumEdit_TimeWindowPeak->Text().ToUtf8() + " s)";
    const struct {
        int index;
        std::string text;
    } cases[] = {{1, "Sensor B"},
                 {3, "Sensor D"},
                 {5, "Gerät B"},
                 {9, frame->GetMeasurandName().ToUtf8() + "[" + unit + "]"},
                 {13, unit},
                 {17, rms},
                 {21, peak},
                 {20, "Spitzenwert: ausgeschaltet"},
                 {24, DateToStr(Now()).ToUtf8()},
                 {26, form->Caption().ToUtf8()},
                 // Without the central wall clock: nothing.
                 {30, "<none>"},
                 {31, "<none>"},
                 {32, "<none>"},
                 {-1, "<none>"}};
    for (const auto& c : cases)
        EXPECT_EQ(PrintedText(form, c.index), c.text) << "variable " << c.index;

    const TDateTime at = EncodeDate(2024, 2, 29) + EncodeTime(13, 14, 15, 0);
    FixedClock clock(at);
    WallClockT* saved = form->CentralWallClock;
    form->CentralWallClock = &clock;
    EXPECT_EQ(PrintedText(form, 30), DateToStr(at).ToUtf8());
    EXPECT_EQ(PrintedText(form, 31), TimeToStr(at).ToUtf8());
    form->CentralWallClock = saved;
}

// The measurand of a velocity channel in mm/s: the quantity's short name,
// then the unit in brackets.
TEST(FennicBandReport, MeasurandOfAVelocityChannel) {
    FennicBandRig rig;
    TFrame_SignalFyxB* frame = rig.Channel(0)->SignalFrame;
    const int unit = frame->ComboBox_Unit->Items()->IndexOf("mm/s");
    ASSERT_GE(unit, 0) << "the vibration-criterion mode measures velocity";
    frame->ComboBox_Unit->SetItemIndex(unit);
    frame->ComboBox_UnitChange(frame->ComboBox_Unit);
    EXPECT_EQ(PrintedText(rig.form, 8), "Geschw.[mm/s]");
}

// The printed chart carries each channel's unit beside the channel's axis
// in the channel's colour, as the window's label beside the chart shows
// it, in place of the axis' own title, which the window hides in the
// chart's colour (and which printed nearly white on the white picture).
TEST(FennicBandReport, TheChartPictureCarriesTheUnitOfTheAxisAsTheWindowShowsIt) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    FennicBandChannelT* channel = rig.Channel(0);
    TFrame_SignalFyxB* frame = channel->SignalFrame;
    const int unit = frame->ComboBox_Unit->Items()->IndexOf("mm/s");
    ASSERT_GE(unit, 0);
    frame->ComboBox_Unit->SetItemIndex(unit);
    frame->ComboBox_UnitChange(frame->ComboBox_Unit);
    // What the window shows beside the axis.
    ASSERT_EQ(channel->AxisTitle->Caption().ToUtf8(), "mm/s");
    const TColor colour = channel->AxisTitle->Font().Color;
    ASSERT_EQ(colour, channel->Color);
    TChartAxis* axis = channel->Axis;
    ASSERT_EQ(axis->Title().Font.Color, form->Chart1->Color());

    const auto printed = PrintedVariable(form->ReportTree1, 27);
    const auto* picture = dynamic_cast<const BMPReportVariable*>(printed.get());
    ASSERT_NE(picture, nullptr);
    const TBitmap& bitmap = *picture->bitmap;
    // The band between the axis' labels and its outer edge holds the
    // title; the geometry is that of the picture just drawn.
    const int left = std::max(0, std::min(axis->PosTitle(), axis->PosLabelsOuter()));
    const int right =
        std::min(bitmap.Width() - 1, std::max(axis->PosTitle(), axis->PosLabelsOuter()));
    ASSERT_LT(left, right);
    const auto near = [colour](TColor pixel) {
        int distance = 0;
        for (int shift : {0, 8, 16})
            distance += std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                 static_cast<int>((colour >> shift) & 0xFF));
        return distance < 160;
    };
    int top = INT_MAX;
    int bottom = -1;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = left; x <= right; ++x)
            if (near(bitmap.Pixel(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, top) << "no title in the channel's colour beside the axis";
    // Upright along the axis, as long as the unit's text.
    const int length = TextMeasurer::Instance().TextWidth(axis->Title().Font, "mm/s");
    EXPECT_NEAR(bottom - top + 1, length, 4);
    EXPECT_GE(top, axis->IStartPos());
    EXPECT_LE(bottom, axis->IEndPos());
    // The window's chart is left as it was.
    EXPECT_EQ(axis->Title().Caption.ToUtf8(), "Ch0");
    EXPECT_EQ(axis->Title().Font.Color, form->Chart1->Color());
}

TEST(FennicBandReport, ChartPictureAndBandLists) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    const auto chart = PrintedVariable(form->ReportTree1, 27);
    const auto* picture = dynamic_cast<const BMPReportVariable*>(chart.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->bitmap->Width(), form->Chart1->Width());
    EXPECT_EQ(picture->bitmap->Height(), form->Chart1->Height());
    EXPECT_EQ(picture->bitmap->Pixel(0, 0), clWhite);
    form->Chart1->SetVisible(false);
    EXPECT_EQ(PrintedVariable(form->ReportTree1, 27), nullptr);
    form->Chart1->SetVisible(true);

    rig.AddChannel();
    form->PxDataGrid_AllBands->UpdateData(0, {{"1", "0.125"}, {"1.25", "0.25"}});
    form->PxDataGrid_PeakList->UpdateData(1, {{"8", "4000"}});
    const std::string unit = rig.Channel(0)->SignalFrame->GetUnitText().ToUtf8();
    const std::string input = rig.Channel(0)->SignalFrame->ComboBox_Inputs->Text().ToUtf8();
    struct CaseT {
        bool peakFinder;
        int index;
        // Lines of the columns; empty: no table.
        std::vector<std::vector<std::string>> columns;
    };
    const std::vector<CaseT> cases = {
        {false, 28, {{"", "Hz", "1", "1.25"}, {input, unit, "0.125", "0.25"}, {"", "Hz"}, {}}},
        {false, 29, {}},
        {true, 29, {{"", "Hz"}, {input, unit}, {"", "Hz", "8"}, {}}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.index);
        form->PeakFinderOn = c.peakFinder;
        const auto variable = PrintedVariable(form->ReportTree1, c.index);
        const auto* table = dynamic_cast<const TabbedListReportVariable*>(variable.get());
        ASSERT_EQ(table != nullptr, !c.columns.empty());
        if (table == nullptr)
            continue;
        ASSERT_EQ(table->columns.size(), 4u);
        EXPECT_EQ(table->widths, std::vector<int>(4, 20));
        for (std::size_t k = 0; k < 2; ++k) {
            std::vector<std::string> lines;
            for (int i = 0; i < table->columns[k]->Count(); ++i)
                lines.push_back(table->columns[k]->Strings(i).ToUtf8());
            EXPECT_EQ(lines, c.columns[k]) << "column " << k;
        }
        EXPECT_EQ(table->columns[2]->Strings(1).ToUtf8(), "Hz");
        if (c.index == 29) {
            EXPECT_EQ(table->columns[3]->Strings(2).ToUtf8(), "4000");
        }
    }
    form->PeakFinderOn = false;
}

// A new window's example report: date and time, channel 1's measurand, the
// chart picture and the program version at their places; printed, it shows
// the heading, the system and the window's caption.
TEST(FennicBandReport, ExampleReportOfANewWindow) {
    PrinterListScope printers({"PDF"}, 0);
    TempDirT dir("band-example");
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    ASSERT_EQ(form->ComboBox_Reports->Items()->Count(), 1);
    EXPECT_EQ(form->ComboBox_Reports->Items()->Strings(0), fennicband::T("Beispielbericht"));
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
    // The tree keeps its items in its own order.
    std::sort(variables.begin(), variables.end());
    EXPECT_EQ(variables,
              (std::vector<std::vector<int>>{
                  {8, 25, 75}, {24, 25, 70}, {25, 48, 70}, {26, 70, 275}, {27, 25, 90}}));

    ASSERT_NE(form->Printer, nullptr);
    form->Printer->SetSpoolFolder(dir.upath());
    form->ComboBox_Reports->SetItemIndex(0);
    form->Button_Print->Click();
    const UnicodeString job = form->Printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::string text =
        CommandOutput("pdftotext -layout '" + job.ToUtf8() + "' - 2>/dev/null");
    for (const UnicodeString& word :
         {fennicband::T("Messbericht"), UnicodeString("Pexaro"), form->Caption(), DateToStr(Now())})
        EXPECT_NE(text.find(word.ToUtf8()), std::string::npos) << word.ToUtf8() << "\n" << text;
}

TEST(FennicBandReport, PrinterChoiceWithoutAutomaticConfirmation) {
    // Even the printer whose set-up once was confirmed on the user's behalf
    // opens no dialog while the window is built.
    PrinterListScope printers({"PDF", "Acrobat Distiller"}, 1);
    DialogService().Reset();
    {
        FennicBandRig rig;
        TForm_FennicBand* form = rig.form;
        for (const TDialogQuestion& q : DialogService().Asked())
            EXPECT_NE(q.Kind, "PrinterSetupDialog");
        ASSERT_EQ(form->Printer, Printer());
        EXPECT_EQ(form->Label_Printer->Caption().ToUtf8(), "Acrobat Distiller");
        EXPECT_TRUE(form->TabSheet_Report->TabVisible());
        // The user's choice shows on the label; a cancel keeps it.
        DialogService().PushFile("PDF");
        form->Button_PrinterSettings->Click();
        EXPECT_EQ(form->Label_Printer->Caption().ToUtf8(), "PDF");
        DialogService().PushCancel();
        form->Button_PrinterSettings->Click();
        EXPECT_EQ(form->Label_Printer->Caption().ToUtf8(), "PDF");
        DialogService().Reset();
    }
    PrinterListScope none({}, 0);
    FennicBandRig rig;
    EXPECT_EQ(rig.form->Printer, nullptr);
    EXPECT_FALSE(rig.form->TabSheet_Report->TabVisible());
    // Printing has nowhere to go and does nothing.
    rig.form->Button_Print->Click();
}

// A report with both band lists printed with the peak marking off: the
// band list is on the page, the amplitude list's placeholder stays empty.
TEST(FennicBandReport, BandListsPrintToPdf) {
    PrinterListScope printers({"PDF"}, 0);
    TempDirT dir("band-report");
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    ASSERT_NE(form->Printer, nullptr);
    form->Printer->SetSpoolFolder(dir.upath());
    form->PxDataGrid_AllBands->UpdateData(0, {{"31.5", "0.0125"}, {"40", "0.0375"}});
    form->PxDataGrid_PeakList->UpdateData(0, {{"63", "7.75"}});
    form->PeakFinderOn = false;

    TReportTree* tree = form->ReportTree1;
    TTreeNode* report = tree->AddReport("Listen");
    TFont font;
    font.Name = "Arial";
    font.Size = 10;
    tree->AddVariable(report, 28, 20, 20, &font);
    tree->AddVariable(report, 29, 20, 120, &font);
    tree->UpdateReportList();
    const int position = form->ComboBox_Reports->Items()->IndexOf("Listen");
    ASSERT_GE(position, 0);
    form->ComboBox_Reports->SetItemIndex(position);
    form->Button_Print->Click();
    const UnicodeString job = form->Printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::string text =
        CommandOutput("pdftotext -layout '" + job.ToUtf8() + "' - 2>/dev/null");
    for (const char* word : {"31.5", "0.0125", "40", "0.0375"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    EXPECT_EQ(text.find("7.75"), std::string::npos) << text;

    // With the peak marking on, the amplitude list prints too.
    form->PeakFinderOn = true;
    form->Button_Print->Click();
    const std::string both = CommandOutput(
        "pdftotext -layout '" + form->Printer->LastJobFile().ToUtf8() + "' - 2>/dev/null");
    EXPECT_NE(both.find("7.75"), std::string::npos) << both;
    form->PeakFinderOn = false;
}

// The example report printed at 28.12.2026 23:59:59 in the German and the
// English date form and read back word by word: the time of printing stands
// clear of the date, no two texts cover one another, none runs off the page,
// and every variable prints what the window gave for the print.
TEST(FennicBandReportLayout, ExampleReportPrintsWithoutOverlapInEveryDateForm) {
    for (const report_layout::DateFormT& dateForm : report_layout::DateForms()) {
        SCOPED_TRACE(dateForm.name);
        const report_layout::DateFormScope scope(dateForm.settings);
        // A new window builds its example report in the date form it prints in.
        FennicBandRig layoutRig;
        auto* window = layoutRig.form;
        window->ComboBox_Reports->SetItemIndex(0);
        const report_layout::PrintedReportT printed =
            report_layout::PrintAndCheck(window->ReportTree1, window->ComboBox_Reports,
                                         window->Printer, [&] { window->Button_Print->Click(); });
        EXPECT_EQ(printed.problems, "");
        EXPECT_EQ(printed.Text(24), std::string(dateForm.date));
        EXPECT_EQ(printed.Text(25), std::string("23:59:59"));
    }
}

} // namespace

namespace {

// A chart as tall as the demo window's prints in the example report above
// its footer: every footer word is there, and the chart's own words (its
// axis labels, drawn as text) all end above the footer's top (the logo at
// 268 mm), on the page.
TEST(FennicBandReportLayout, ATallChartEndsAboveTheFooter) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    // The window's own chart is as tall as the demo's (about 540 px).
    ASSERT_GE(form->Chart1->Height(), 540);
    ASSERT_NE(form->Printer, nullptr);
    TempDirT dir("band-tall-chart");
    form->Printer->SetSpoolFolder(dir.upath());
    form->ComboBox_Reports->SetItemIndex(0);
    form->Button_Print->Click();
    const report_layout::PdfTextT pdf = report_layout::ReadPdfText(form->Printer->LastJobFile());
    form->Printer->SetSpoolFolder(UnicodeString());
    ASSERT_FALSE(pdf.pages.empty());

    const std::vector<std::string> footer = report_layout::Tokens(
        fennicband::T("Mess-System:").ToUtf8() + " Pexaro " +
        fennicband::T("Messprogramm:").ToUtf8() + " " + form->Caption().ToUtf8());
    const double footerTop = report_layout::MmToPoints(268);
    const double chartTop = report_layout::MmToPoints(90);
    double chartBottom = 0;
    int chartWords = 0;
    for (const report_layout::PdfBoxT& word : pdf.words) {
        if (word.page != 1 || word.yMin < chartTop)
            continue;
        if (std::find(footer.begin(), footer.end(), word.text) != footer.end()) {
            EXPECT_GE(word.yMin, footerTop - 1) << word.text;
            continue;
        }
        ++chartWords;
        chartBottom = std::max(chartBottom, word.yMax);
        EXPECT_LE(word.xMax, pdf.pages[0].width) << word.text;
    }
    for (const std::string& token : footer)
        EXPECT_TRUE(std::any_of(pdf.words.begin(), pdf.words.end(),
                                [&](const report_layout::PdfBoxT& w) { return w.text == token; }))
            << token;
    ASSERT_GT(chartWords, 5);
    EXPECT_LT(chartBottom, footerTop);
    // Shrunk to the room it has, not further: 540 px at 125 % are about
    // 179 mm, the room between 90 mm and the footer 176 mm.
    EXPECT_GT(chartBottom, report_layout::MmToPoints(240));
}

} // namespace
