// A chart variable of a report prints as lines and text at the printer's
// resolution, laid out as the window's chart, where its bitmap would print.
#include "Chart.h"
#include "ExampleReport.h"
#include "Graphics.h"
#include "Printers.h"
#include "ReportTestSupport.h"
#include "ReportTree.h"
#include "ReportVariables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace reporttest;

namespace {

class ReportChartPrintTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        names[0] = "Messgrafik";
        tree->SetVariableNameArray(names, 1);
        graphic[0] = 0;
        tree->SetGraphicVariablesIndexArray(graphic, 1);
        chart = new TChart(form);
        chart->SetParent(form);
        chart->SetBounds(0, 0, 480, 300);
        series = new TLineSeries(chart);
        series->SetParentChart(chart);
        for (int i = 0; i <= 20; ++i)
            series->AddXY(i * 5.0, 5.0 + 4.0 * std::sin(i * 0.3));
        chart->LeftAxis()->SetMinMax(0, 10);
        chart->BottomAxis()->SetMinMax(0, 100);
    }

    // Lines of pdfimages -list after its two heading lines: one per image.
    static int PdfImageCount(const UnicodeString& file) {
        const std::string list = RunCommand("pdfimages -list " + Quote(file.ToUtf8()) + " 2>&1");
        int lines = 0;
        for (char ch : list)
            lines += ch == '\n';
        return lines - 2;
    }

    UnicodeString names[1];
    int graphic[1] = {};
    TChart* chart = nullptr;
    TLineSeries* series = nullptr;
};

// The word of this text nearest to (x, y) in points, or null.
const PdfWord* Nearest(const std::vector<PdfWord>& words, const std::string& text, double x,
                       double y) {
    const PdfWord* best = nullptr;
    double bestDistance = 0;
    for (const PdfWord& w : words) {
        const double d = std::hypot(w.xMin - x, w.yMin - y);
        if (w.text == text && (!best || d < bestDistance)) {
            best = &w;
            bestDistance = d;
        }
    }
    return best;
}

TEST_F(ReportChartPrintTest, TheChartPrintsAsTextAndLinesWhereItsBitmapWouldPrint) {
    // As the example report places it: 25 mm, 90 mm, zoom 125 %.
    const int zoom = 125;
    TTreeNode* report = tree->AddReport("Bericht");
    tree->AddVariable(report, 0, 25, 90, zoom, 300, 300);
    tree->UpdateReportList();
    combo->SetItemIndex(0);

    struct CaseT {
        const char* name;
        bool vectors; // the chart's picture, or its bitmap alone
    };
    for (const CaseT c : {CaseT{"vector", true}, CaseT{"bitmap", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<TAxisDrawnLabel> labels;
        tree->OnPrintVariable = [&](TObject*, int, PrintableReportVariable*& var) {
            std::unique_ptr<PrintableReportVariable> picture(ChartReportPicture(chart));
            auto* bitmap = dynamic_cast<BMPReportVariable*>(picture.get());
            ASSERT_NE(bitmap, nullptr);
            ASSERT_EQ(bitmap->bitmap->Width(), 480);
            ASSERT_EQ(bitmap->bitmap->Height(), 300);
            // The labels as the chart drew them last, as the window shows them.
            labels = chart->LeftAxis()->DrawnLabels();
            for (const TAxisDrawnLabel& l : chart->BottomAxis()->DrawnLabels())
                labels.push_back(l);
            if (c.vectors) {
                var = picture.release();
            } else {
                var = new BMPReportVariable(bitmap->bitmap.release());
            }
        };
        tree->Print(&printer);
        const UnicodeString pdf = printer.LastJobFile();
        ASSERT_FALSE(pdf.IsEmpty());

        // The bitmap is the one picture a bitmap print holds; the vector
        // print holds none.
        EXPECT_EQ(PdfImageCount(pdf), c.vectors ? 0 : 1);

        // Every label of the window's chart as text where the chart put it,
        // scaled from screen to printer and by the zoom.
        ASSERT_GE(labels.size(), 8u);
        const std::vector<PdfWord> words = PdfWords(pdf);
        const double scale = 600.0 / 96.0 * zoom / 100.0;
        const double left = ReportMmToPixels(600, 25), top = ReportMmToPixels(600, 90);
        for (const TAxisDrawnLabel& l : labels) {
            const std::string text = l.Text.ToUtf8();
            SCOPED_TRACE(text);
            const double x = Points(left + l.Bounds.Left * scale);
            const double y = Points(top + l.Bounds.Top * scale);
            const PdfWord* word = Nearest(words, text, x, y);
            if (!c.vectors) {
                EXPECT_EQ(word, nullptr);
                continue;
            }
            ASSERT_NE(word, nullptr);
            EXPECT_NEAR(word->xMin, x, 1.0);
            EXPECT_NEAR(word->xMax, Points(left + l.Bounds.Right * scale), 1.0);
            // The glyphs' box lies within the label's line.
            EXPECT_GE(word->yMin, y - 1.0);
            EXPECT_LE(word->yMax, Points(top + l.Bounds.Bottom * scale) + 1.0);
        }
    }
}

} // namespace
