/*
 * Drives a TPrinter through whole print jobs and judges it by what lands on disk. The fixture
 * gives the printer a spool folder of its own, so a test can list that folder during and after a
 * job. Finished PDFs are read back through the command line tools pdfinfo, pdftotext and
 * pdfimages, whose output the helper functions turn into page counts, texts, word boxes and image
 * counts. Those tools must be on the path, since without them the helpers see empty output and the
 * checks on a PDF's contents fail. Positions are given in printer pixels and converted to points
 * before they are compared with the PDF.
 */
#include "Graphics.h"
#include "Printers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for each test, so printer_ starts without a job, a title
// or a last file from another test.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep test processes running side by side out of each other's
        // folders; remove_all then clears leftovers of an earlier process that had the same id.
        dir_ = fs::temp_directory_path() /
               ("pxprinter_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        printer_.SetSpoolFolder(UnicodeString(dir_.string()) + "/Spool");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> SpoolFiles() const {
        std::vector<std::string> names;
        // The folder need not exist yet, in which case the list is simply empty.
        if (fs::exists(dir_ / "Spool"))
            for (const auto& e : fs::directory_iterator(dir_ / "Spool"))
                names.push_back(e.path().filename().string());
        // directory_iterator promises no order, and callers compare the whole list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    TPrinter printer_;
};

// Returns what the command writes to standard output. The exit status is not looked at, so a
// command that fails silently gives an empty string, just as a failed popen does.
std::string Run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    pclose(p);
    return out;
}

int PdfPages(const UnicodeString& file) {
    std::string info = Run("pdfinfo '" + file.ToUtf8() + "' 2>/dev/null");
    auto at = info.find("Pages:");
    // The 6 skips "Pages:" itself, and atoi passes over the blanks before the number. -1 can't be
    // mistaken for a real page count.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Using the same number for -f and -l limits the output to one page; the lone "-" sends it to
// standard output.
std::string PdfPageText(const UnicodeString& file, int page) {
    return Run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
               " '" + file.ToUtf8() + "' - 2>/dev/null");
}

} // namespace

TEST_F(PrinterTest, OneJobIsOnePdfWithItsPagesAndTexts) {
    printer_.Title = "Messbericht: Lager/1";
    EXPECT_EQ(printer_.GetDeviceCaps(LOGPIXELSX), 600);
    // 210 / 25.4 * 600 is 4960.6 and 297 / 25.4 * 600 is 7015.7, both rounded to the nearest
    // pixel.
    EXPECT_EQ(printer_.GetDeviceCaps(PHYSICALWIDTH), 4961);  // 210 mm
    EXPECT_EQ(printer_.GetDeviceCaps(PHYSICALHEIGHT), 7016); // 297 mm
    EXPECT_EQ(printer_.GetDeviceCaps(PHYSICALOFFSETX), 0);

    printer_.BeginDoc();
    EXPECT_TRUE(printer_.Printing());
    EXPECT_EQ(printer_.PageNumber(), 1);
    TCanvas* c = printer_.Canvas();
    c->Font.Size = 12;
    c->TextOut(600, 600, "Erste Seite");
    TBitmap bmp(20, 10);
    bmp.Canvas().Brush.Color = clRed;
    bmp.Canvas().FillRect(Rect(0, 0, 20, 10));
    c->StretchDraw(Rect(600, 1200, 1800, 1800), bmp);
    // The canvas pointer taken on page 1 must stay usable after the page change, as the next text
    // is drawn through it.
    printer_.NewPage();
    EXPECT_EQ(printer_.PageNumber(), 2);
    c->TextOut(600, 6800, "Zweite Seite unten");
    // The job file only appears once the job ends.
    EXPECT_EQ(SpoolFiles().size(), 1u);
    EXPECT_NE(SpoolFiles()[0].find(".part"), std::string::npos);
    printer_.EndDoc();

    EXPECT_FALSE(printer_.Printing());
    // The colon and the slash of the title each become an underscore in the file name.
    ASSERT_EQ(SpoolFiles(), std::vector<std::string>{"Messbericht_ Lager_1.pdf"});
    EXPECT_EQ(printer_.LastJobFile(),
              UnicodeString((dir_ / "Spool/Messbericht_ Lager_1.pdf").string()));
    EXPECT_EQ(PdfPages(printer_.LastJobFile()), 2);
    EXPECT_NE(PdfPageText(printer_.LastJobFile(), 1).find("Erste Seite"), std::string::npos);
    // Finding the second text only on page 2 shows that NewPage really divided the output.
    EXPECT_EQ(PdfPageText(printer_.LastJobFile(), 1).find("Zweite"), std::string::npos);
    EXPECT_NE(PdfPageText(printer_.LastJobFile(), 2).find("Zweite Seite unten"), std::string::npos);

    // A second job of the same title gets a name of its own.
    printer_.BeginDoc();
    printer_.EndDoc();
    // "(2)" comes first because a blank sorts before a full stop.
    EXPECT_EQ(SpoolFiles(), (std::vector<std::string>{"Messbericht_ Lager_1 (2).pdf",
                                                      "Messbericht_ Lager_1.pdf"}));
    EXPECT_EQ(PdfPages(printer_.LastJobFile()), 1);
}

// The box of a word on page 1 in points (pdftotext -bbox), or yMax 0.
struct WordBox {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
WordBox PdfWordBox(const UnicodeString& file, const std::string& word) {
    const std::string html = Run("pdftotext -bbox -f 1 -l 1 '" + file.ToUtf8() + "' - 2>/dev/null");
    // Matching from ">" to the closing tag demands the whole word, so "Skala" does not hit
    // "Skalar". The search then goes back to the start of that tag, where the coordinates are.
    const size_t at = html.find(">" + word + "</word>");
    const size_t start = at == std::string::npos ? at : html.rfind("<word", at);
    WordBox box;
    if (start != std::string::npos)
        std::sscanf(html.c_str() + start,
                    "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &box.xMin,
                    &box.yMin, &box.xMax, &box.yMax);
    return box;
}

// Lines of pdfimages -list after its two heading lines: one per image.
int PdfImageCount(const UnicodeString& file) {
    const std::string list = Run("pdfimages -list '" + file.ToUtf8() + "' 2>/dev/null");
    int lines = 0;
    for (char ch : list)
        lines += ch == '\n';
    // Empty output gives -2, so a failed pdfimages run does not pass for a PDF without images.
    return lines - 2;
}

double Points(double printerPixels) {
    return printerPixels * 72.0 / TPrinter::Dpi;
}

TEST_F(PrinterTest, AVectorPicturePrintsAsLinesAndTextStretchedOverItsRectangle) {
    // 200 x 100 screen pixels with a red box and a word.
    TVectorPicture picture(200, 100);
    TCanvas& pc = picture.Canvas();
    pc.Brush.Color = clRed;
    pc.FillRect(Rect(20, 10, 60, 30));
    pc.Brush.Style = bsClear;
    pc.Font.Size = 10;
    pc.TextOut(100, 50, "Skala");
    const int wordWidth = pc.TextWidth("Skala");
    // A picture replayed into itself is refused, not recorded without end.
    pc.StretchDraw(Rect(0, 0, 200, 100), picture);

    // Five printer pixels per picture pixel.
    printer_.BeginDoc();
    printer_.Canvas()->StretchDraw(Rect(600, 1200, 1600, 1700), picture);
    printer_.EndDoc();
    const UnicodeString pdf = printer_.LastJobFile();
    // No image in the file means the picture was not turned into a bitmap on its way to the page.
    EXPECT_EQ(PdfImageCount(pdf), 0);
    const WordBox word = PdfWordBox(pdf, "Skala");
    ASSERT_GT(word.yMax, 0) << "the word is text in the PDF";
    // 600 + 100 * 5 is 1100 printer pixels, which is 132 points at 600 per inch.
    EXPECT_NEAR(word.xMin, Points(600 + 100 * 5), 0.5);
    EXPECT_NEAR(word.xMax - word.xMin, Points(wordWidth * 5), 1.0);
    // 10 points at 96 dpi are 13 pixels, 65 on the page: the text is scaled
    // with the picture, not set in the page's own 10 points.
    const double size = Points(TextMeasurer::PixelSize(10, 96) * 5);
    // The top is expected near 1450 pixels, or 174 points. With size at 65 pixels, or 7.8 points,
    // the height of the box must lie between about 7.0 and 10.1 points.
    EXPECT_GT(word.yMin, Points(1200 + 50 * 5) - 1.0);
    EXPECT_LT(word.yMax, Points(1200 + 50 * 5) + size * 1.3);
    EXPECT_LT(word.yMax - word.yMin, size * 1.3);
    EXPECT_GT(word.yMax - word.yMin, size * 0.9);

    // On a bitmap the replay gives pixels at the scale: four times here.
    TBitmap bitmap(800, 400);
    bitmap.Canvas().StretchDraw(Rect(0, 0, 800, 400), picture);
    // The red box from 20,10 to 60,30 grows to 80,40 to 240,120. Right and bottom edges are
    // exclusive, so 239,119 is the last red pixel and its neighbours stay white.
    EXPECT_EQ(bitmap.Pixel(80, 40), clRed);
    EXPECT_EQ(bitmap.Pixel(239, 119), clRed);
    EXPECT_EQ(bitmap.Pixel(79, 40), clWhite);
    EXPECT_EQ(bitmap.Pixel(240, 119), clWhite);
    EXPECT_EQ(bitmap.Pixel(80, 120), clWhite);

    // An empty picture draws nothing.
    TBitmap untouched(20, 20);
    TVectorPicture empty(0, 10);
    untouched.Canvas().StretchDraw(Rect(0, 0, 20, 20), empty);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(untouched.Pixel(10, 10), clWhite);
}

TEST_F(PrinterTest, AbortLeavesNothingAndMisuseIsRefused) {
    EXPECT_THROW(printer_.NewPage(), EPrinter);
    EXPECT_THROW(printer_.EndDoc(), EPrinter);
    printer_.Abort(); // harmless without a job

    printer_.BeginDoc();
    // The refused calls must leave the running job intact, because the lines below still draw into
    // it and abort it.
    EXPECT_THROW(printer_.BeginDoc(), EPrinter);
    EXPECT_THROW(printer_.SetPrinterIndex(0), EPrinter);
    printer_.Canvas()->TextOut(10, 10, "weg");
    printer_.Abort();
    EXPECT_TRUE(printer_.Aborted());
    EXPECT_FALSE(printer_.Printing());
    EXPECT_TRUE(SpoolFiles().empty());
    EXPECT_TRUE(printer_.LastJobFile().IsEmpty());

    // Outside a job the canvas measures at the printer's resolution and
    // draws nothing.
    TCanvas* c = printer_.Canvas();
    c->Font.Size = 12;
    EXPECT_EQ(c->TextHeight("X"), TextMeasurer::Instance().TextHeight(c->Font, "X", 600));
    c->TextOut(0, 0, "nirgends");
    EXPECT_EQ(c->Pixel(0, 0), clNone);
}

TEST_F(PrinterTest, ASpoolFolderThatCannotBeMadeRefusesTheJob) {
    // A plain file stands where the parent folder would have to be, so creating the folder fails
    // whatever rights the user has.
    std::ofstream(dir_.string() + "_blocker") << "x";
    printer_.SetSpoolFolder(UnicodeString(dir_.string() + "_blocker/Spool"));
    EXPECT_THROW(printer_.BeginDoc(), EPrinter);
    EXPECT_FALSE(printer_.Printing());
    // The blocker lies beside dir_, not in it, so TearDown would leave it behind.
    fs::remove(dir_.string() + "_blocker");
}

TEST_F(PrinterTest, PrinterListAndChoice) {
    EXPECT_EQ(printer_.Printers().Count(), 1);
    EXPECT_EQ(printer_.DeviceName(), "PDF");

    // The blank name is dropped, and the default index 1 then means "Acrobat Distiller" in the
    // remaining list of two. Index -1 further down returns to this default.
    printer_.SetPrinters({"Büro", "", "Acrobat Distiller"}, 1);
    ASSERT_EQ(printer_.Printers().Count(), 2);
    EXPECT_EQ(printer_.DeviceName(), "Acrobat Distiller");
    printer_.SetPrinterIndex(0);
    EXPECT_EQ(printer_.DeviceName(), "Büro");
    printer_.SetPrinterIndex(-1);
    EXPECT_EQ(printer_.PrinterIndex(), 1);
    EXPECT_THROW(printer_.SetPrinterIndex(2), EPrinter);

    UnicodeString device, driver, port;
    // Starting at 7 shows that the 0 found afterwards was written by GetPrinter.
    std::uintptr_t mode = 7;
    printer_.GetPrinter(device, driver, port, mode);
    EXPECT_EQ(device, "Acrobat Distiller");
    EXPECT_EQ(driver, "PDF");
    EXPECT_EQ(port, printer_.SpoolFolder());
    EXPECT_EQ(mode, 0u);

    printer_.SetPrinters({});
    EXPECT_EQ(printer_.PrinterIndex(), -1);
    EXPECT_TRUE(printer_.DeviceName().IsEmpty());
    EXPECT_THROW(printer_.BeginDoc(), EPrinter);
}
