#include "ReportTestSupport.h"

#include "Graphics.h"
#include "ReportTree.h"
#include "ReportVariables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace reporttest;

namespace {

UnicodeString Repeat(const char* chunk, int times) {
    UnicodeString s;
    for (int i = 0; i < times; ++i)
        s += chunk;
    return s;
}

TEST(WrapReportTextTest, BreaksLongLinesAfterBreakCharacters) {
    struct Case {
        const char* what;
        UnicodeString text;
        std::vector<int> lengths; // of the lines that come out
    } cases[] = {
        {"short", "kurz und gut", {12}},
        {"empty", "", {}},
        {"exactly 100", Repeat("x", 100), {100}},
        {"250 without break characters", Repeat("x", 250), {250}},
        {"words", Repeat("abcdefgh ", 12), {99, 9}},
        {"a run that passes the limit breaks at its end",
         Repeat("x", 150) + "-" + Repeat("y", 20),
         {151, 20}},
        {"minus", Repeat("abcd-", 25), {100, 25}},
        {"own line breaks count", Repeat("x", 80) + "\r\n" + Repeat("y", 80), {80, 80}},
        {"LF alone", "eins\nzwei", {4, 4}},
    };
    for (const Case& c : cases) {
        std::vector<int> lengths;
        for (const UnicodeString& line : WrapReportText(c.text))
            lengths.push_back(line.Length());
        EXPECT_EQ(lengths, c.lengths) << c.what;
    }
    // Every break character works, and the text is kept whole.
    for (const char* brk : {" ", "-", ".", ":", "\\"}) {
        const UnicodeString text = Repeat("1234", 20) + brk + Repeat("5678", 20);
        const std::vector<UnicodeString> lines = WrapReportText(text);
        ASSERT_EQ(lines.size(), 2u) << brk;
        EXPECT_EQ(lines[0] + lines[1], text) << brk;
        EXPECT_EQ(lines[0].Length(), 81) << brk;
    }
    // Double quotes go, the rest stays.
    EXPECT_EQ(WrapReportText("Ein \"Zitat\" hier"), std::vector<UnicodeString>{"Ein Zitat hier"});
}

TEST(ReportMmToPixelsTest, TruncatesAndNeverOverflows) {
    EXPECT_EQ(ReportMmToPixels(600, 25.4), 600);
    EXPECT_EQ(ReportMmToPixels(300, 10), 118);
    EXPECT_EQ(ReportMmToPixels(600, -1), -23);
    EXPECT_EQ(ReportMmToPixels(600, 1e300), 10000000);
    EXPECT_EQ(ReportMmToPixels(600, std::nan("")), 0);
}

class ReportVariablesTest : public ReportTest {
protected:
    // A report with one variable item at y (device pixels) whose handler
    // hands out what make returns; prints it and returns the PDF's words.
    template <class Make> std::vector<PdfWord> PrintOne(int yPixels, Make make) {
        const TFont font = MakeFont("Arial", 10);
        tree->SetVariableNameArray(&variableName, 1);
        TTreeNode* report = tree->AddReport("Bericht");
        TTreeNode* node = nullptr;
        // The mm value that truncates to exactly these pixels.
        tree->SetVariable(report, 0, 10, (yPixels + 0.5) * 25.4 / 600, 100, 1000, 1000, &font,
                          node);
        tree->OnPrintVariable = [&](TObject*, int, PrintableReportVariable*& var) { var = make(); };
        tree->Print(&printer);
        tree->DeleteReports();
        return PdfWords(printer.LastJobFile(), &pages);
    }

    static int LineHeight() {
        TFont font = MakeFont("Arial", 10);
        return TextMeasurer::Instance().TextHeight(font, "Xg", 600);
    }

    int pages = 0;
    UnicodeString variableName = "v";
};

TEST_F(ReportVariablesTest, StringListBlocksStartFreshPagesAndBreakOnlyWhenTooLong) {
    const int h = LineHeight();
    // 50 lines fit between the item and the page bottom (7016 pixels).
    const int y0 = 7016 - 50 * h - 1;
    struct Case {
        const char* what;
        std::vector<int> blocks;    // lines per block
        int pages;                  // of the whole job
        std::vector<int> firstPage; // page of each block's first line
        std::vector<int> lastPage;  // and of its last line
    } cases[] = {
        {"one short block on a page of its own", {1}, 2, {2}, {2}},
        {"blocks that do not fit below each other", {30, 30, 30}, 4, {2, 3, 4}, {2, 3, 4}},
        {"one block longer than two pages", {120}, 4, {2}, {4}},
        {"two blocks that fit together", {20, 20}, 2, {2, 2}, {2, 2}},
    };
    for (const Case& c : cases) {
        const std::vector<PdfWord> words = PrintOne(y0, [&] {
            auto* var = new StringListReportVariable;
            for (size_t b = 0; b < c.blocks.size(); ++b) {
                auto* block = new TStringList;
                for (int l = 1; l <= c.blocks[b]; ++l)
                    block->Add("B" + IntToStr(b + 1) + "L" + IntToStr(l));
                var->add(block);
            }
            return var;
        });
        EXPECT_EQ(pages, c.pages) << c.what;
        for (size_t b = 0; b < c.blocks.size(); ++b) {
            const std::string prefix = "B" + std::to_string(b + 1) + "L";
            const PdfWord* first = FindWord(words, prefix + "1");
            const PdfWord* last = FindWord(words, prefix + std::to_string(c.blocks[b]));
            ASSERT_TRUE(first && last) << c.what;
            EXPECT_EQ(first->page, c.firstPage[b]) << c.what << " block " << b + 1;
            EXPECT_EQ(last->page, c.lastPage[b]) << c.what << " block " << b + 1;
            if (b == 0 || c.firstPage[b] != c.firstPage[b - 1]) {
                EXPECT_NEAR(first->yMin, Points(y0), 2.5) << c.what;
            }
        }
        // Long blocks continue at the item's y on every page.
        if (const PdfWord* w = FindWord(words, "B1L51")) {
            EXPECT_NEAR(w->yMin, Points(y0), 2.5) << c.what;
        }
    }
}

TEST_F(ReportVariablesTest, AStringVariableNeedsRoomForOneMoreLine) {
    const int h = LineHeight();
    struct Case {
        const char* what;
        int y;
        int pageOfText;
    } cases[] = {
        {"two lines of room", 7016 - 2 * h - 1, 1},
        {"one line above the bottom", 7016 - h, 2},
    };
    for (const Case& c : cases) {
        const std::vector<PdfWord> words =
            PrintOne(c.y, [] { return new StringReportVariable("Ein \"Zitat\""); });
        const PdfWord* w = FindWord(words, "Zitat");
        ASSERT_NE(w, nullptr) << c.what;
        EXPECT_EQ(w->page, c.pageOfText) << c.what;
        EXPECT_EQ(pages, c.pageOfText) << c.what;
        if (c.pageOfText == 2) {
            EXPECT_LT(w->yMin, 3.0) << c.what; // the top of the continuation page
        }
    }
    // 250 characters without a break character print as one line.
    const std::vector<PdfWord> words =
        PrintOne(1000, [] { return new StringReportVariable(Repeat("w", 250)); });
    // The line runs off the page's right edge, but it is one line.
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].text, std::string(words[0].text.size(), 'w'));
}

TEST_F(ReportVariablesTest, TabbedColumnsAreRightAlignedAtTheirWidths) {
    const std::vector<PdfWord> words = PrintOne(1000, [] {
        auto* first = new TStringList;
        for (const char* s : {"Kanal", "A1", "Breitester"})
            first->Add(s);
        auto* second = new TStringList;
        for (const char* s : {"Wert", "1", "22,5"})
            second->Add(s);
        auto* third = new TStringList;
        third->Add("dB");
        return new TabbedListReportVariable({first, second, third}, {0, 40, 15});
    });
    ASSERT_EQ(pages, 1);
    const PdfWord* widest = FindWord(words, "Breitester");
    ASSERT_NE(widest, nullptr);
    EXPECT_NEAR(widest->xMin, Points(ReportMmToPixels(600, 10)), 1.0);
    const double right0 = widest->xMax;
    for (const char* s : {"Kanal", "A1"})
        EXPECT_NEAR(FindWord(words, s)->xMax, right0, 1.0) << s;
    const double right1 = right0 + Points(ReportMmToPixels(600, 40));
    for (const char* s : {"Wert", "1", "22,5"})
        EXPECT_NEAR(FindWord(words, s)->xMax, right1, 1.0) << s;
    EXPECT_NEAR(FindWord(words, "dB")->xMax, right1 + Points(ReportMmToPixels(600, 15)), 1.0);
    // Rows share their line across the columns.
    EXPECT_NEAR(FindWord(words, "Kanal")->yMin, FindWord(words, "Wert")->yMin, 0.5);
    EXPECT_NEAR(FindWord(words, "A1")->yMin, FindWord(words, "1")->yMin, 0.5);
    EXPECT_GT(FindWord(words, "A1")->yMin, FindWord(words, "Kanal")->yMax);

    // No columns: nothing.
    PrintOne(1000, [] { return new TabbedListReportVariable({}, {}); });
    EXPECT_EQ(pages, 1);
}

TEST_F(ReportVariablesTest, BitmapSizeIsCappedPerSide) {
    // Printed onto a bitmap canvas with a 60 dpi "printer", so the page stays
    // small: 100 mm are trunc(60 * 100 / 25.4) = 236 pixels.
    tree->PrinterDpiXF = tree->PrinterDpiYF = 60;
    tree->ScreenDpiX = tree->ScreenDpiY = 96;
    struct Case {
        const char* what;
        int w, h;
        double zoom, maxW, maxH;
        int printedW, printedH;
    } cases[] = {
        {"width capped", 1000, 100, 100, 100, 1000, 236, 62},
        {"natural size", 160, 80, 100, 1000, 1000, 100, 50},
        {"zoomed, height capped", 160, 320, 200, 1000, 50, 200, 118},
    };
    for (const Case& c : cases) {
        ReportVariable item;
        item.zoom = c.zoom;
        item.maxW = c.maxW;
        item.maxH = c.maxH;
        auto* source = new TBitmap(c.w, c.h);
        source->Canvas().Brush.Color = clRed;
        source->Canvas().FillRect(Rect(0, 0, c.w, c.h));
        BMPReportVariable var(source);
        EXPECT_TRUE(var.IsGraphic());
        EXPECT_FALSE(var.IsSeparatePage());
        var.item = &item;
        TBitmap page(700, 700);
        var.Print(tree, &printer, &page.Canvas(), 10, 20);
        int right = 0, bottom = 0;
        const std::vector<std::uint32_t>& data = page.Data();
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 700; ++x)
                if ((data[static_cast<size_t>(y) * 700 + x] & 0xFFFFFF) == 0xFF0000) {
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        EXPECT_EQ(page.Pixel(10, 20), clRed) << c.what;
        EXPECT_EQ(right - 10, c.printedW) << c.what;
        EXPECT_EQ(bottom - 20, c.printedH) << c.what;
    }
}

// A picture that would run into an item of the page below it ends 2 mm
// (4 pixels at 60 dpi) above that item, both sides shrunk alike; items
// above it, beside it or below its natural size leave it as it is. The
// picture is 100 x 200 pixels at (10, 20).
TEST_F(ReportVariablesTest, BitmapEndsAboveTheNextItemBelowIt) {
    tree->PrinterDpiXF = tree->PrinterDpiYF = 60;
    tree->ScreenDpiX = tree->ScreenDpiY = 96;
    const auto mm = [](int pixels) { return (pixels + 0.5) * 25.4 / 60; };
    struct Case {
        const char* what;
        bool picture; // the item below is a picture, else a text
        int x, y;     // where it stands, in pixels
        int printedW, printedH;
    } cases[] = {
        {"text under it", false, 60, 120, 48, 96},
        {"picture under its left edge", true, 10, 170, 73, 146},
        {"text under it, right of it", false, 110, 120, 100, 200},
        {"text under it, left of it", false, 5, 120, 100, 200},
        {"text above its top", false, 60, 15, 100, 200},
        {"text below its natural size", false, 60, 230, 100, 200},
    };
    for (const Case& c : cases) {
        ReportNodeInfo report;
        if (c.picture) {
            ReportPicture& p = report.pictures.emplace_back();
            p.xPos = mm(c.x);
            p.yPos = mm(c.y);
        } else {
            ReportText& t = report.texts.emplace_back();
            t.itemText = "Fußzeile";
            t.xPos = mm(c.x);
            t.yPos = mm(c.y);
        }
        tree->PrintingReport = &report;
        ReportVariable item;
        auto* source = new TBitmap(160, 320);
        source->Canvas().Brush.Color = clRed;
        source->Canvas().FillRect(Rect(0, 0, 160, 320));
        BMPReportVariable var(source);
        var.item = &item;
        TBitmap page(300, 300);
        var.Print(tree, &printer, &page.Canvas(), 10, 20);
        tree->PrintingReport = nullptr;
        int right = 0, bottom = 0;
        const std::vector<std::uint32_t>& data = page.Data();
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if ((data[static_cast<size_t>(y) * 300 + x] & 0xFFFFFF) == 0xFF0000) {
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        EXPECT_EQ(right - 10, c.printedW) << c.what;
        EXPECT_EQ(bottom - 20, c.printedH) << c.what;
    }
}

} // namespace
