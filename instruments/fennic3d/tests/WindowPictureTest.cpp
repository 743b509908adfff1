// The analyzer window drawn to pictures while it measures in the 2D view: a
// PNG of the window's size, and a picture whose chart really shows the live
// spectrum (a white plot with the channel's blue curve rising at the tone,
// the lit power button, more than a blank face).
#include "Fennic3DRigSupport.h"

#include "Graphics.h"
#include "PictureCheck.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

namespace {

using fennic3d_rig::Fennic3DRig;

// The control's rectangle in the form's client coordinates.
TRect InForm(TForm* form, TControl* control) {
    const TPoint a = form->ScreenToClient(control->ClientToScreen(TPoint{0, 0}));
    return TRect{a.X, a.Y, a.X + control->Width(), a.Y + control->Height()};
}

TEST(WindowPicture, TwoDimensionalViewDrawsTheLiveSpectrum) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    rig.Apply({rig.InputLine(0, 0), "3D=0", "Mode=0"});
    ASSERT_FALSE(form->view3D);
    rig.SetSine(0, 1.0, 400.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(form->blockTime + 1.0);
    ASSERT_GT(rig.Channel()->History.Received(), 0);

    TempDirT dir("fennic3d");
    const std::string compact = dir.file("fennic3d-2d.png");
    ASSERT_TRUE(form->DrawToPng(UnicodeString(compact)));
    EXPECT_EQ(PngFileSize(compact), std::make_pair(form->Width(), form->Height()));

    TBitmap picture;
    form->PaintTo(picture);
    ASSERT_EQ(picture.Width(), form->Width());
    ASSERT_EQ(picture.Height(), form->Height());
    ASSERT_TRUE(form->Chart1->Visible());
    const TRect chart = InForm(form, form->Chart1);
    const TRect inner = form->Chart1->ChartRect();
    const TRect plot{chart.Left + inner.Left, chart.Top + inner.Top, chart.Left + inner.Right,
                     chart.Top + inner.Bottom};
    ASSERT_GT(plot.Width(), 100);
    ASSERT_GT(plot.Height(), 50);
    const int area = plot.Width() * plot.Height();
    const int white = CountPixelsOfColour(picture, clWhite, plot);
    EXPECT_GT(white, area / 2);
    EXPECT_LT(white, area);

    // The spectrum on the amplitude plot: the channel's colour, and at the
    // tone the curve rises well above the floor it keeps elsewhere (with the
    // amplitude alone on the chart that floor lies on the bottom axis line).
    const TColor blue = ColorToRGB(rig.Channel()->Color);
    EXPECT_GT(CountPixelsOfColour(picture, blue, plot), 10);
    const TChartAxis* amplitude = rig.Channel()->ValueAxis;
    const int floorY = chart.Top + amplitude->CalcPosValue(amplitude->Minimum());
    const int topY = chart.Top + amplitude->CalcPosValue(amplitude->Maximum());
    ASSERT_GT(floorY - topY, 40);
    // The first row from the top of the amplitude plot with the colour
    // between x0 and x1 (the axis lines excluded).
    auto highest = [&](int x0, int x1) {
        for (int y = topY + 1; y < floorY - 1; ++y)
            if (CountPixelsOfColour(picture, blue, TRect{x0, y, x1, y + 1}) > 0)
                return y;
        return floorY;
    };
    auto columnAt = [&](double hz) {
        return chart.Left + form->frequencyAxis->CalcPosValue(hz * form->hzToUnit);
    };
    const int toneX = columnAt(400.0);
    ASSERT_GT(toneX, plot.Left + 3);
    ASSERT_LT(toneX, plot.Right - 3);
    EXPECT_LT(highest(toneX - 2, toneX + 3), floorY - 5);
    for (double quiet : {200.0, 600.0}) {
        const int x = columnAt(quiet);
        EXPECT_GE(highest(x - 2, x + 3), floorY - 3) << quiet << " Hz";
    }

    // The power button's lamp is lit while measuring.
    EXPECT_GT(CountPixelsOfColour(picture, clLime, InForm(form, form->VrPowerButton1)), 10);
    std::set<TColor> colours;
    for (int y = 0; y < picture.Height(); y += 2)
        for (int x = 0; x < picture.Width(); x += 2)
            colours.insert(picture.Pixel(x, y));
    EXPECT_GT(colours.size(), 8u);
    if (const char* keep = std::getenv("FENNIC3D_PNG_DIR"))
        form->DrawToPng(UnicodeString(std::string(keep) + "/fennic3d-2d.png"));
}

} // namespace
