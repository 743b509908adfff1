/*
 * Checks the power meter's geometry and drawing, then the web label's alignment and clicks. Both
 * controls get fixed bounds, so positions can be worked out by hand as value / maximum * width.
 * The geometry methods are compared first; Paint then draws into a bitmap whose pixels must agree
 * with them.
 */
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VrPowerMeterTest, FillAndMarkerFollowTheScale) {
    TComponent owner(nullptr);
    auto* meter = new TVrPowerMeter(&owner);
    meter->SetBounds(0, 0, 200, 25);
    meter->BarWidth = 15;
    meter->Marker1.Visible = true;
    meter->Marker1.Position = 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // fillRight and markerX are pixels from the left edge of the bar, rounded to the nearest: 0.55
    // / 1.1 * 200 gives 100, and the marker at 1 gives 181.8, so 182.
    struct Case {
        double max, value;
        int fillRight, markerX;
    };
    const Case cases[] = {
        {1.1, 0, 0, 182},          // 1 / 1.1 of 200 pixels
        {1.1, 0.55, 100, 182},
        {1.1, 5, 200, 182},        // beyond the maximum: full
        {1.1, -1, 0, 182},
        {1.1, nan, 0, 182},        // counts as 0
        {0, 0.5, 0, 0},            // no scale: everything at the start
        {nan, 0.5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max << " " << c.value);
        // One meter serves all rows, so both the maximum and the value are set again before
        // anything is read.
        meter->SetMaxValue(c.max);
        meter->SetValue(c.value);
        EXPECT_EQ(meter->FillRect().Right, c.fillRight);
        EXPECT_EQ(meter->MarkerX(), c.markerX);
    }
    // The bar is BarWidth high, centred; the value is kept as given.
    meter->SetMaxValue(10);
    meter->SetValue(12.5);
    EXPECT_EQ(meter->Value(), 12.5);
    EXPECT_EQ(meter->BarRect(), (TRect{0, 5, 200, 20}));
    // A hidden marker reports -1, which can't be mistaken for 0, a marker at the start of the
    // scale.
    meter->Marker1.Visible = false;
    EXPECT_EQ(meter->MarkerX(), -1);
    // Units text takes room at the right.
    meter->UnitsText = "V";
    EXPECT_LT(meter->BarRect().Right, 200);
}

TEST(VrPowerMeterTest, DrawsFillMarkerAndBackground) {
    TComponent owner(nullptr);
    auto* meter = new TVrPowerMeter(&owner);
    meter->SetBounds(0, 0, 100, 20);
    meter->SetMaxValue(1.1);
    meter->SetValue(0.44); // 40 pixels
    meter->FillColor = clBlue;
    meter->Marker1.Visible = true;
    meter->Marker1.Position = 1; // x 91
    TBitmap bitmap(100, 20);
    meter->Paint(bitmap.Canvas());
    // The fill ends at x 40, so 20 lies inside it and 60 lies on the background.
    EXPECT_EQ(bitmap.Pixel(20, 10), ColorToRGB(clBlue));
    EXPECT_EQ(bitmap.Pixel(60, 10), ColorToRGB(clBlack));
    EXPECT_EQ(bitmap.Pixel(91, 10), ColorToRGB(clRed));
}

TEST(VrWebLabelTest, AlignsItsTextAndClickOnlyRunsTheHandler) {
    TComponent owner(nullptr);
    auto* label = new TVrWebLabel(&owner);
    label->SetBounds(0, 0, 300, 16);
    label->SetCaption("www.example.org");
    label->URL = "https://www.example.org/produkt";
    // Text width depends on the font in use, so the expected positions are derived from the
    // measured width.
    const int w = TextMeasurer::Instance().TextWidth(label->Font(), label->Caption());
    struct Case {
        TAlignment alignment;
        int left;
    };
    for (const Case& c : {Case{taLeftJustify, 0}, Case{taRightJustify, 300 - w},
                          Case{taCenter, (300 - w) / 2}}) {
        label->Alignment = c.alignment;
        EXPECT_EQ(label->TextLeft(), c.left) << c.alignment;
    }
    int clicks = 0;
    label->OnClick = [&](TObject*) { ++clicks; };
    label->Click();
    EXPECT_EQ(clicks, 1);
    label->SetEnabled(false);
    label->Click();
    EXPECT_EQ(clicks, 1);
    // Drawn where the alignment puts it.
    label->Alignment = taRightJustify;
    TBitmap bitmap(300, 16);
    // Every pixel starts white, so a differing one was drawn by Paint.
    bitmap.Canvas().Brush.Color = clWhite;
    bitmap.Canvas().FillRect(TRect{0, 0, 300, 16});
    label->Paint(bitmap.Canvas());
    bool leftEmpty = true, rightInk = false;
    for (int y = 0; y < 16; ++y) {
        // Stops one column short of the text, which leaves ink spilling one pixel to the left
        // unjudged.
        for (int x = 0; x < 300 - w - 1; ++x)
            leftEmpty = leftEmpty && bitmap.Pixel(x, y) == ColorToRGB(clWhite);
        for (int x = 300 - w; x < 300; ++x)
            rightInk = rightInk || bitmap.Pixel(x, y) != ColorToRGB(clWhite);
    }
    EXPECT_TRUE(leftEmpty);
    EXPECT_TRUE(rightInk);
}
