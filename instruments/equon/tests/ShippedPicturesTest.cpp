// The balancing window's example reports find the delivered pictures they
// name, and a printed report carries its page background and both logos.
#include "CommandOutput.h"
#include "Dirhelper.h"
#include "Graphics.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportLayoutCheck.h"
#include "ReportTree.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The resources directory is the delivered one while this lives.
class DeliveredResources {
public:
    DeliveredResources() : saved_(GetDefaultDirs()) {
        RestoreDefaultDirs({saved_.data, saved_.config, UnicodeString(PX_RESOURCES_DIR)});
    }
    ~DeliveredResources() { RestoreDefaultDirs(saved_); }
    DeliveredResources(const DeliveredResources&) = delete;
    DeliveredResources& operator=(const DeliveredResources&) = delete;

private:
    DefaultDirsT saved_;
};

// Width, height and horizontal resolution of each image pdfimages lists.
struct PdfImage {
    int width = 0, height = 0, xPpi = 0;
};
std::vector<PdfImage> PdfImagesOf(const UnicodeString& pdf) {
    std::istringstream list(CommandOutput("pdfimages -list '" + pdf.ToUtf8() + "' 2>&1"));
    std::vector<PdfImage> images;
    std::string line;
    for (int n = 0; std::getline(list, line); ++n) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        // After the heading and its rule.
        if (n >= 2 && f.size() >= 14)
            images.push_back(
                {std::atoi(f[3].c_str()), std::atoi(f[4].c_str()), std::atoi(f[12].c_str())});
    }
    return images;
}

TEST(EquonShippedPictures, TheExampleReportsFindTheirPicturesAndPrintThem) {
    DeliveredResources resources;
    TForm_Equon window;
    window.SetCaption("Equon 1.9");
    window.Localize();
    window.InitReportsAndPrinter();
    window.SetReportInstrument(710);

    const std::vector<std::string> expected = {"Background_Equon_Report.png", "Company_Logo.PNG",
                                               "Pexaro_Logo.PNG"};
    ASSERT_EQ(window.ReportTree1->Reports().size(), 2u);
    for (const ReportNodeInfo& report : window.ReportTree1->Reports()) {
        SCOPED_TRACE(report.reportName.ToUtf8());
        std::vector<std::string> names;
        for (const ReportPicture& picture : report.pictures) {
            // Where the printing looks: the name with "/" for "\".
            const UnicodeString path = SlashPath(picture.fileName);
            names.push_back(ExtractFileName(path).ToUtf8());
            SCOPED_TRACE(names.back());
            EXPECT_TRUE(FileExists(path));
            TPngImage png;
            EXPECT_NO_THROW(png.LoadFromFile(path));
        }
        EXPECT_EQ(names, expected);
    }

    // The one-plane report: each picture whole in the job, at its pixel
    // size over the screen's resolution times its zoom (96 dpi over it on
    // paper, to whole printer pixels).
    TComboBox* box = window.ComboBox_Reports;
    box->SetItemIndex(box->Items()->IndexOf("Beispielbericht 1 Ebene"));
    ASSERT_NE(window.ReportPrinter, nullptr);
    PdfSpool spool(window.ReportPrinter);
    window.Button_PrintClick(nullptr);
    const UnicodeString job = window.ReportPrinter->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::vector<PdfImage> images = PdfImagesOf(job);
    const struct {
        const char* name;
        double zoom;
    } pictures[] = {
        {"Background_Equon_Report.png", 100}, {"Company_Logo.PNG", 15}, {"Pexaro_Logo.PNG", 9}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        TPngImage png;
        png.LoadFromFile(UnicodeString(PX_RESOURCES_DIR) + "/" + p.name);
        const double ppi =
            png.Width() * 600.0 / std::floor(png.Width() * 600.0 / 96.0 * p.zoom / 100.0);
        bool found = false;
        for (const PdfImage& image : images)
            found = found || (image.width == png.Width() && image.height == png.Height() &&
                              std::abs(image.xPpi - ppi) <= 1.0);
        EXPECT_TRUE(found);
    }
}

// Both example reports printed on the delivered background and the page
// rendered without smoothing, so that a pixel is either ink or what the text
// stands on: around every text of the title and footer lines (above 26 mm,
// from 266 mm down) the light pixels are all of one colour, with no box of
// another colour behind the text.
TEST(EquonShippedPictures, TextsOnTheBackgroundStandOnOneColour) {
    DeliveredResources resources;
    TForm_Equon window;
    window.SetCaption("Equon 1.9");
    window.Localize();
    window.InitReportsAndPrinter();
    window.SetReportInstrument(710);
    ASSERT_NE(window.ReportPrinter, nullptr);
    TComboBox* box = window.ComboBox_Reports;
    for (const char* name : {"Beispielbericht 1 Ebene", "Beispielbericht 2 Ebenen"}) {
        SCOPED_TRACE(name);
        const int index = box->Items()->IndexOf(name);
        ASSERT_GE(index, 0);
        box->SetItemIndex(index);
        PdfSpool spool(window.ReportPrinter);
        window.Button_PrintClick(nullptr);
        const UnicodeString job = window.ReportPrinter->LastJobFile();
        ASSERT_FALSE(job.IsEmpty());
        const report_layout::PdfTextT pdf = report_layout::ReadPdfText(job);

        constexpr int kDpi = 100;
        TempDirT dir("equon-page");
        const std::string stem = dir.path() + "/page";
        CommandOutput("pdftoppm -r " + std::to_string(kDpi) +
                      " -aa no -aaVector no -png -f 1 -l 1 -singlefile '" + job.ToUtf8() + "' '" +
                      stem + "' 2>&1");
        TPngImage page;
        ASSERT_NO_THROW(page.LoadFromFile(UnicodeString(stem + ".png")));
        const TBitmap& pixels = page.Bitmap();
        const auto px = [](double points) { return static_cast<int>(points * kDpi / 72.0); };
        const double margin = report_layout::MmToPoints(1.0);

        int checked = 0;
        for (const report_layout::PdfBoxT& word : pdf.words) {
            if (word.page != 1 || (word.yMin >= report_layout::MmToPoints(26) &&
                                   word.yMin < report_layout::MmToPoints(266)))
                continue;
            SCOPED_TRACE(word.text);
            ++checked;
            // The light pixels of the word and its surroundings: its ground.
            std::vector<TColor> light;
            for (int y = px(word.yMin - margin); y <= px(word.yMax + margin); ++y)
                for (int x = px(word.xMin - margin); x <= px(word.xMax + margin); ++x) {
                    const TColor c = pixels.Pixel(x, y);
                    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
                    if (c != clNone && std::min({r, g, b}) >= 200)
                        light.push_back(c);
                }
            ASSERT_FALSE(light.empty());
            std::sort(light.begin(), light.end());
            light.erase(std::unique(light.begin(), light.end()), light.end());
            EXPECT_EQ(light.size(), 1u) << std::hex << light.front() << " " << light.back();
        }
        // The title and the three footer lines at the least.
        EXPECT_GE(checked, 4);
    }
}

} // namespace
