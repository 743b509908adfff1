// The analyzer window drawn to pictures while it measures: a PNG of the
// window's size, and a picture whose chart and controls are really drawn
// (a white plot with its grid and axes, the lit power button, more than a
// blank face).
#include "FennicRigSupport.h"

#include "Graphics.h"
#include "ImageComboBox.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace {

using fennic_rig::FennicRig;

// Width and height from a PNG file's header; zeros when it is no PNG.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!in || !std::equal(kSignature, kSignature + 8, header))
        return {0, 0};
    auto be = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {be(16), be(20)};
}

// Pixels of the colour inside the rectangle.
int CountColour(const TBitmap& bitmap, TColor colour, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += bitmap.Pixel(x, y) == colour ? 1 : 0;
    return n;
}

// The control's rectangle in the form's client coordinates.
TRect InForm(TForm* form, TControl* control) {
    const TPoint a = form->ScreenToClient(control->ClientToScreen(TPoint{0, 0}));
    return TRect{a.X, a.Y, a.X + control->Width(), a.Y + control->Height()};
}

TEST(WindowPicture, MeasuringWindowDrawsChartAndControls) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    fennic_rig::ChooseMode(form, 1);
    form->Button_AddChannelClick(nullptr);
    rig.SetSine(0, 1.0, 100.0);
    rig.SetSine(1, 0.5, 250.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(2.0);

    TempDirT dir("fennic");
    const std::string compact = dir.file("fennic-compact.png");
    ASSERT_TRUE(form->DrawToPng(UnicodeString(compact)));
    EXPECT_EQ(PngSize(compact), std::make_pair(form->Width(), form->Height()));
    EXPECT_EQ(form->Width(), 512);

    TBitmap picture;
    form->PaintTo(picture);
    ASSERT_EQ(picture.Width(), form->Width());
    ASSERT_EQ(picture.Height(), form->Height());
    // The plot is white with its grid and axes drawn over it.
    const TRect chart = InForm(form, form->Chart1);
    const TRect inner = form->Chart1->ChartRect();
    const TRect plot{chart.Left + inner.Left, chart.Top + inner.Top, chart.Left + inner.Right,
                     chart.Top + inner.Bottom};
    ASSERT_GT(plot.Width(), 100);
    ASSERT_GT(plot.Height(), 100);
    const int area = plot.Width() * plot.Height();
    const int white = CountColour(picture, clWhite, plot);
    EXPECT_GT(white, area / 2);
    EXPECT_LT(white, area);
    // Axis line and labels left of the plot, in the first channel's colour.
    EXPECT_GT(CountColour(picture, form->Channels[0]->Color,
                          TRect{chart.Left, plot.Top, plot.Left + 1, plot.Bottom}),
              plot.Height() / 2);
    // The power button's lamp is lit while measuring.
    EXPECT_GT(CountColour(picture, clLime, InForm(form, form->VrPowerButton1)), 10);
    // A drawn window, not a blank face: many colours.
    std::set<TColor> colours;
    for (int y = 0; y < picture.Height(); y += 2)
        for (int x = 0; x < picture.Width(); x += 2)
            colours.insert(picture.Pixel(x, y));
    EXPECT_GT(colours.size(), 8u);

    // Expanded, the settings pages add to the height.
    form->Button_SettingsClick(form->Button_Settings);
    ASSERT_TRUE(form->Expanded);
    const std::string expanded = dir.file("fennic-expanded.png");
    ASSERT_TRUE(form->DrawToPng(UnicodeString(expanded)));
    EXPECT_GT(PngSize(expanded).second, PngSize(compact).second);
    if (const char* keep = std::getenv("FENNIC_PNG_DIR")) {
        form->DrawToPng(UnicodeString(std::string(keep) + "/fennic-expanded.png"));
        form->Button_SettingsClick(form->Button_Settings);
        form->DrawToPng(UnicodeString(std::string(keep) + "/fennic-compact.png"));
    }
}

} // namespace
