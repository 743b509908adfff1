// The example report every instrument window starts with, in the window's own
// text domain and with its own variable indexes, and the printer the reports
// of a window go to.
#include "ExampleReport.h"

#include "DateUtils.h"
#include "ReportTestSupport.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using reporttest::ReportTest;

// Marks every text that went through the translation.
UnicodeString Marked(const char* text) {
    return "<" + UnicodeString(text) + ">";
}

TEST_F(ReportTest, ExampleReportLayoutInTheCallersDomain) {
    const ExampleReportVariables variables{7, 8, 3, 11, 9};
    TTreeNode* node = AddStandardExampleReport(tree, &Marked, variables);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(tree->Reports().size(), 1u);
    const ReportNodeInfo& report = tree->Reports().front();
    EXPECT_EQ(report.node, node);
    EXPECT_EQ(report.reportName, "<Beispielbericht>");
    EXPECT_TRUE(node->Expanded());

    struct TextT {
        UnicodeString text;
        double x, y;
        int size;
        TColor color;
        bool bold;
    };
    const std::vector<TextT> texts = {
        {"<Messbericht>", 75, 13, 24, clNavy, true},
        {"<Messung durchgeführt von:>", 25, 29, 10, clBlack, true},
        {"<Dienstleister Name 1>", 25, 35, 10, clBlack, false},
        {"<Dienstleister Name 2>", 25, 40, 10, clBlack, false},
        {"<Dienstleister Straße>", 25, 45, 10, clBlack, false},
        {"<Dienstleister PLZ Ort>", 25, 52, 10, clBlack, false},
        {"<Dienstleister Tel.>", 25, 60, 10, clBlack, false},
        {"<Messung durchgeführt für:>", 115, 29, 10, clBlack, true},
        {"<Kunde Name 1>", 115, 35, 10, clBlack, false},
        {"<Kunde Name 2>", 115, 40, 10, clBlack, false},
        {"<Kunde Straße>", 115, 45, 10, clBlack, false},
        {"<Kunde PLZ / Ort>", 115, 52, 10, clBlack, false},
        {"<Mess-System:>", 27, 270, 10, clBlack, false},
        // The system's name is never translated.
        {"Pexaro", 70, 270, 10, clBlack, false},
        {"<Messprogramm:>", 27, 275, 10, clBlack, false},
    };
    ASSERT_EQ(report.texts.size(), texts.size());
    auto text = report.texts.begin();
    for (const TextT& t : texts) {
        SCOPED_TRACE(t.text.ToUtf8());
        EXPECT_EQ(text->itemText, t.text);
        EXPECT_EQ(text->xPos, t.x);
        EXPECT_EQ(text->yPos, t.y);
        ASSERT_NE(text->font, nullptr);
        EXPECT_EQ(text->font->Name, "Arial");
        EXPECT_EQ(text->font->Size, t.size);
        EXPECT_EQ(text->font->Color, t.color);
        EXPECT_EQ(text->font->Style.Contains(fsBold), t.bold);
        ++text;
    }

    struct PictureT {
        const char* file;
        double x, y, zoom;
    };
    const std::vector<PictureT> pictures = {{"\\Company_Logo.PNG", 82, 35, 15.0},
                                            {"\\Pexaro_Logo.PNG", 180, 268, 9.0}};
    ASSERT_EQ(report.pictures.size(), pictures.size());
    auto picture = report.pictures.begin();
    for (const PictureT& p : pictures) {
        SCOPED_TRACE(p.file);
        EXPECT_TRUE(picture->fileName.ToUtf8().ends_with(p.file)) << picture->fileName.ToUtf8();
        EXPECT_EQ(picture->xPos, p.x);
        EXPECT_EQ(picture->yPos, p.y);
        EXPECT_EQ(picture->zoom, p.zoom);
        EXPECT_EQ(picture->maxW, 100.0);
        EXPECT_EQ(picture->maxH, 100.0);
        ++picture;
    }

    // Date, time, measurand and version in the regular font; the chart is a
    // picture without one.
    struct VariableT {
        int index;
        double x, y, zoom, maxW;
        bool font;
    };
    const std::vector<VariableT> expected = {{7, 25, 70, 100, 1000, true},
                                             // Past the widest English date: ten
                                             // characters of 0.636 (digit) and 0.337
                                             // (slash) em at 10 pt are 20.3 mm, and
                                             // a gap of 2 mm.
                                             {8, 48, 70, 100, 1000, true},
                                             {3, 25, 75, 100, 1000, true},
                                             {11, 25, 90, 125, 300, false},
                                             {9, 70, 275, 100, 1000, true}};
    ASSERT_EQ(report.variables.size(), expected.size());
    auto variable = report.variables.begin();
    for (const VariableT& v : expected) {
        SCOPED_TRACE(v.index);
        EXPECT_EQ(variable->variableIndex, v.index);
        EXPECT_EQ(variable->xPos, v.x);
        EXPECT_EQ(variable->yPos, v.y);
        EXPECT_EQ(variable->zoom, v.zoom);
        EXPECT_EQ(variable->maxW, v.maxW);
        EXPECT_EQ(variable->maxH, v.maxW);
        ASSERT_EQ(variable->font != nullptr, v.font);
        if (v.font) {
            EXPECT_EQ(variable->font->Size, 10);
            EXPECT_FALSE(variable->font->Style.Contains(fsBold));
        }
        ++variable;
    }

    // Without a translation the German texts stay; without a tree nothing
    // happens.
    AddStandardExampleReport(tree, nullptr, variables);
    EXPECT_EQ(std::next(tree->Reports().begin())->reportName, "Beispielbericht");
    EXPECT_EQ(AddStandardExampleReport(nullptr, &Marked, variables), nullptr);
}

TEST_F(ReportTest, ReportPrinterIsTheDefaultOneOrNone) {
    TLabel label(form);
    TPrinter* process = Printer();
    struct CaseT {
        std::vector<UnicodeString> printers;
        int defaultIndex;
        bool chosen;
        UnicodeString label;
    };
    const std::vector<CaseT> cases = {
        {{"PDF", "Laser"}, 1, true, "Laser"},
        {{"PDF"}, 0, true, "PDF"},
        {{}, 0, false, "unchanged"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.label.ToUtf8());
        label.SetCaption("unchanged");
        process->SetPrinters(c.printers, c.defaultIndex);
        // Another printer chosen before: the default wins again.
        if (c.printers.size() > 1)
            process->SetPrinterIndex(0);
        TPrinter* chosen = ChooseReportPrinter("Rekorder 1", &label);
        EXPECT_EQ(chosen, c.chosen ? process : nullptr);
        EXPECT_EQ(label.Caption(), c.label);
        if (chosen) {
            EXPECT_EQ(chosen->Title, "Rekorder 1");
        }
    }
    process->SetPrinters(DefaultPrinters());
    EXPECT_NE(ChooseReportPrinter("ohne Beschriftung", nullptr), nullptr);
}

// Without measuring-clock indexes of its own, an instrument whose variable 0
// is a text of its own gets nothing from the shared texts for 0, and no
// clock texts at all.
TEST(CommonReportTexts, MeasuringClockIndexesDefaultToNone) {
    CommonReportVariables variables;
    variables.date = 40;
    variables.time = 41;
    variables.programVersion = 42;
    EXPECT_EQ(variables.measuringDate, -1);
    EXPECT_EQ(variables.measuringTime, -1);
    for (const int index : {0, 1, 43})
        EXPECT_FALSE(CommonReportVariableText(index, variables, "Equon 1.9", nullptr)) << index;
    EXPECT_EQ(CommonReportVariableText(42, variables, "Equon 1.9", nullptr),
              UnicodeString("Equon 1.9"));
    EXPECT_EQ(CommonReportVariableText(40, variables, "", nullptr), DateToStr(Now()));
}

} // namespace
