// The power meter's scale from a minimum, its stepped fill and its second
// marker.
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A 200-pixel bar on the scale -50 .. 150: one unit is one pixel.
TVrPowerMeter* MakeMeter(TComponent& owner) {
    auto* meter = new TVrPowerMeter(&owner);
    meter->SetBounds(0, 0, 200, 20);
    meter->SetMinValue(-50);
    meter->SetMaxValue(150);
    return meter;
}

} // namespace

TEST(VrPowerMeterRangeTest, FillStartsAtTheMinimumAndSnapsToSteps) {
    TComponent owner(nullptr);
    TVrPowerMeter* meter = MakeMeter(owner);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double step, value;
        int fillRight;
    };
    const Case cases[] = {
        {0, -50, 0},     {0, 0, 50},      {0, 49.6, 100},  {0, -80, 0},    {0, 400, 200},
        {25, 49, 75},    {25, 50, 100},   {25, -50, 0},    {25, -60, 0},   {25, 149.9, 175},
        {nan, 49.6, 100}, {-5, 49.6, 100}, // a step that is none: continuous
        {0.1, 0.3, 50},  // 0.3 sits on a step despite binary rounding
    };
    for (const Case& c : cases) {
        meter->SetStep(c.step);
        meter->SetValue(c.value);
        EXPECT_EQ(meter->FillRect().Right, c.fillRight) << "step " << c.step << " value " << c.value;
        EXPECT_EQ(meter->Value(), c.value) << "the value is kept as given";
    }
}

TEST(VrPowerMeterRangeTest, ReversedOrEmptyScaleShowsEverythingAtTheStart) {
    TComponent owner(nullptr);
    TVrPowerMeter* meter = MakeMeter(owner);
    meter->Marker1.Visible = true;
    meter->Marker1.Position = 100;
    for (double min : {150.0, 200.0}) {
        meter->SetMinValue(min);
        meter->SetValue(175);
        EXPECT_EQ(meter->FillRect().Right, 0);
        EXPECT_EQ(meter->MarkerX(), 0);
    }
    meter->SetMinValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(meter->MinValue(), 0);
}

TEST(VrPowerMeterRangeTest, TwoMarkersAreDrawnInTheirColours) {
    TComponent owner(nullptr);
    TVrPowerMeter* meter = MakeMeter(owner);
    meter->SetValue(-10); // fill to x 40
    meter->FillColor = clLime;
    EXPECT_EQ(meter->Marker2X(), -1) << "hidden by default";
    meter->Marker1.Visible = true;
    meter->Marker1.Position = 0; // x 50
    meter->Marker2.Visible = true;
    meter->Marker2.Position = 100; // x 150
    meter->Marker2.Color = clBlue;
    EXPECT_EQ(meter->MarkerX(), 50);
    EXPECT_EQ(meter->Marker2X(), 150);
    TBitmap bitmap(200, 20);
    meter->Paint(bitmap.Canvas());
    EXPECT_EQ(bitmap.Pixel(20, 10), ColorToRGB(clLime));
    EXPECT_EQ(bitmap.Pixel(50, 10), ColorToRGB(clRed));
    EXPECT_EQ(bitmap.Pixel(150, 10), ColorToRGB(clBlue));
    EXPECT_EQ(bitmap.Pixel(100, 10), ColorToRGB(clBlack));
    meter->Marker2.Position = 1000; // beyond the scale: on the last pixel
    TBitmap clipped(200, 20);
    meter->Paint(clipped.Canvas());
    EXPECT_EQ(clipped.Pixel(199, 10), ColorToRGB(clBlue));
}
