// The pictures the report templates name are delivered under those names,
// load, and print where the example report puts them.
#include "Dirhelper.h"
#include "ExampleReport.h"
#include "Graphics.h"
#include "Printers.h"
#include "ReportTestSupport.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace reporttest;

namespace {

// The own brand's colour of the footer logos, which the logos are drawn in.
constexpr TColor kLogoBrand = 0x00804000;

bool NearColour(TColor a, TColor b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 12 &&
           std::abs(GetGValue(a) - GetGValue(b)) <= 12 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 12;
}

// The images of a PDF as pdfimages lists them.
struct ListedImage {
    int width = 0, height = 0, xPpi = 0, yPpi = 0;
};
std::vector<ListedImage> ListedImages(const UnicodeString& pdf) {
    std::istringstream list(RunCommand("pdfimages -list " + Quote(pdf.ToUtf8()) + " 2>&1"));
    std::vector<ListedImage> images;
    std::string line;
    for (int n = 0; std::getline(list, line); ++n) {
        if (n < 2)
            continue; // the heading and its rule
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        if (f.size() >= 14)
            images.push_back({std::atoi(f[3].c_str()), std::atoi(f[4].c_str()),
                              std::atoi(f[12].c_str()), std::atoi(f[13].c_str())});
    }
    return images;
}

// Report pictures under the delivered resources folder, the other
// directories left as they were.
class ShippedPicturesTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        saved = GetDefaultDirs();
        RestoreDefaultDirs({saved.data, saved.config, UnicodeString(PX_RESOURCES_DIR)});
    }
    void TearDown() override {
        RestoreDefaultDirs(saved);
        ReportTest::TearDown();
    }
    DefaultDirsT saved;
};

TEST_F(ShippedPicturesTest, EveryTemplatePictureIsDeliveredUnderItsExactNameAndLoads) {
    // The names as the file system holds them: case counts.
    std::set<std::string> delivered;
    for (const auto& e : fs::directory_iterator(PX_RESOURCES_DIR))
        delivered.insert(e.path().filename().string());

    // The example report every measuring window starts with names two.
    TTreeNode* report = AddStandardExampleReport(tree, nullptr, {0, 1, 2, 3, 4});
    ASSERT_NE(report, nullptr);
    std::vector<std::string> named;
    for (const ReportPicture& p : tree->Reports().front().pictures)
        named.push_back(ExtractFileName(SlashPath(p.fileName)).ToUtf8());
    EXPECT_EQ(named, (std::vector<std::string>{"Company_Logo.PNG", "Pexaro_Logo.PNG"}));
    // The balancer's templates add its page background, the multichannel
    // meter's its service logo.
    named.push_back("Background_Equon_Report.png");
    named.push_back("Service_Logo.PNG");

    for (const std::string& name : named) {
        SCOPED_TRACE(name);
        EXPECT_EQ(delivered.count(name), 1u);
        TPngImage png;
        ASSERT_NO_THROW(png.LoadFromFile(UnicodeString(PX_RESOURCES_DIR) + "/" + name));
        ASSERT_GT(png.Width(), 0);
        // Something is drawn: the brand's colour shows.
        bool brand = false;
        for (int y = 0; y < png.Height() && !brand; y += 4)
            for (int x = 0; x < png.Width() && !brand; x += 4)
                brand = NearColour(png.Bitmap().Pixel(x, y), kLogoBrand);
        EXPECT_TRUE(brand);
    }
}

TEST_F(ShippedPicturesTest, ThePrintedExampleReportShowsBothLogosInTheirFrames) {
    AddStandardExampleReport(tree, nullptr, {0, 1, 2, 3, 4});
    combo->SetItemIndex(0);
    tree->Print(&printer);
    const UnicodeString pdf = printer.LastJobFile();
    ASSERT_FALSE(pdf.IsEmpty());

    struct LogoCase {
        const char* name;
        double x, y, zoom; // as the template places it
    };
    const LogoCase logos[] = {{"Company_Logo.PNG", 82, 35, 15}, {"Pexaro_Logo.PNG", 180, 268, 9}};
    const std::vector<ListedImage> images = ListedImages(pdf);
    ASSERT_EQ(images.size(), 2u);

    RunCommand("pdftoppm -r 72 -png -f 1 -l 1 " + Quote(pdf.ToUtf8()) + " " +
               Quote((dir / "seite").string()));
    TBitmap page;
    ASSERT_TRUE(LoadBitmapFromPng(page, Path("seite-1.png")));
    for (size_t i = 0; i < 2; ++i) {
        const LogoCase& c = logos[i];
        SCOPED_TRACE(c.name);
        TPngImage png;
        png.LoadFromFile(UnicodeString(PX_RESOURCES_DIR) + "/" + c.name);
        // The whole picture, scaled from screen pixels to whole printer
        // pixels and by the zoom: about 96 dpi over the zoom on paper.
        EXPECT_EQ(images[i].width, png.Width());
        EXPECT_EQ(images[i].height, png.Height());
        const auto ppi = [&](int pixels) {
            return pixels * 600.0 / std::floor(pixels * 600.0 / 96.0 * c.zoom / 100.0);
        };
        EXPECT_NEAR(images[i].xPpi, ppi(png.Width()), 1.0);
        EXPECT_NEAR(images[i].yPpi, ppi(png.Height()), 1.0);

        // In its frame on the page (72 dpi: one pixel a point), the brand's
        // colour just inside the corners, white just outside.
        const int left = static_cast<int>(Points(ReportMmToPixels(600, c.x)));
        const int top = static_cast<int>(Points(ReportMmToPixels(600, c.y)));
        const int width = static_cast<int>(png.Width() * 72.0 / 96.0 * c.zoom / 100.0);
        const int height = static_cast<int>(png.Height() * 72.0 / 96.0 * c.zoom / 100.0);
        EXPECT_TRUE(NearColour(page.Pixel(left + 2, top + 2), kLogoBrand));
        EXPECT_TRUE(NearColour(page.Pixel(left + width - 3, top + height - 3), kLogoBrand));
        EXPECT_EQ(page.Pixel(left - 3, top + 2), clWhite);
        EXPECT_EQ(page.Pixel(left + width + 2, top + height - 3), clWhite);
    }
}

} // namespace
