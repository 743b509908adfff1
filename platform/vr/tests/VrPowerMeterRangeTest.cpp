// The power meter's scale from a minimum, its stepped fill and its second
// marker.
#include "SysUtils.h"
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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

TEST(VrPowerMeterRangeTest, FillStartsAtTheMinimum) {
    TComponent owner(nullptr);
    TVrPowerMeter* meter = MakeMeter(owner);
    const struct {
        double value;
        int fillRight;
    } cases[] = {{-50, 0}, {0, 50}, {49.6, 100}, {-80, 0}, {400, 200}};
    for (const auto& c : cases) {
        meter->SetValue(c.value);
        EXPECT_EQ(meter->FillRect().Right, c.fillRight) << c.value;
        EXPECT_EQ(meter->Value(), c.value) << "the value is kept as given";
    }
    // A step only adds scale ticks: the fill stays continuous.
    meter->SetStep(40);
    meter->SetValue(1.4);
    EXPECT_EQ(meter->FillRect().Right, 51);
}

TEST(VrPowerMeterRangeTest, TicksFromTheMinimumEveryStep) {
    TComponent owner(nullptr);
    TVrPowerMeter* meter = MakeMeter(owner);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double step;
        std::vector<int> xs;
    };
    const Case cases[] = {
        {20, {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200}}, // a tenth of the span
        {75, {0, 75, 150}},
        {0.1 * 200, {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200}},
        {0, {}},
        {-5, {}},
        {nan, {}},
        {0.5, {}}, // finer than a pixel
    };
    for (const Case& c : cases) {
        meter->SetStep(c.step);
        EXPECT_EQ(meter->TickXs(), c.xs) << c.step;
    }
    meter->SetStep(20);
    meter->TickColor = clBlue;
    meter->SetValue(-50);
    TBitmap bitmap(200, 20);
    meter->Paint(bitmap.Canvas());
    EXPECT_EQ(bitmap.Pixel(100, 18), ColorToRGB(clBlue)) << "tick in the lower quarter";
    EXPECT_EQ(bitmap.Pixel(100, 5), ColorToRGB(clBlack)) << "not above it";
    EXPECT_EQ(bitmap.Pixel(110, 18), ColorToRGB(clBlack));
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

TEST(VrPowerMeterRangeTest, BidirectionalFillRunsFromZeroTowardsTheValue) {
    TComponent owner(nullptr);
    // 200 pixels for -100 .. 100: zero at x 100, one unit is one pixel.
    auto* meter = new TVrPowerMeter(&owner);
    meter->SetBounds(0, 0, 200, 20);
    meter->SetMinValue(-100);
    meter->SetMaxValue(100);
    meter->Bidirectional = true;
    const struct {
        double value;
        int left;
        int right;
    } cases[] = {{0, 100, 100},  {40, 100, 140},  {-40, 60, 100},
                 {-100, 0, 100}, {250, 100, 200}, {-250, 0, 100}};
    for (const auto& c : cases) {
        meter->SetValue(c.value);
        EXPECT_EQ(meter->FillRect().Left, c.left) << c.value;
        EXPECT_EQ(meter->FillRect().Right, c.right) << c.value;
    }
    // A scale that does not hold 0 fills from its nearer end.
    meter->SetMinValue(20);
    meter->SetValue(70);
    EXPECT_EQ(meter->FillRect().Left, 0);
    EXPECT_EQ(meter->FillRect().Right, 125);

    // Drawn: left of zero filled, right of it the background.
    meter->SetMinValue(-100);
    meter->SetValue(-50);
    meter->FillColor = clRed;
    meter->BackColor = clBlack;
    TBitmap bitmap(200, 20);
    meter->Paint(bitmap.Canvas());
    EXPECT_EQ(bitmap.Pixel(75, 10), ColorToRGB(clRed));
    EXPECT_EQ(bitmap.Pixel(25, 10), ColorToRGB(clBlack));
    EXPECT_EQ(bitmap.Pixel(125, 10), ColorToRGB(clBlack));
}

// The units text is a format: "%s" takes the value, rounded, "%%" is "%".
TEST(VrPowerMeterUnits, TheFormatTakesTheValue) {
    TVrPowerMeter meter(nullptr);
    const struct {
        const char* format;
        double value;
        const char* shown;
    } cases[] = {{"%s%%", 12.4, "12%"}, {"%s%%", -0.99, "-1%"}, {"%s%%", -100, "-100%"},
                 {"mm/s", 3, "mm/s"},   {"%%", 5, "%"},         {"%s%%", NAN, "0%"},
                 {"", 5, ""},           {"%x", 5, "%x"}};
    for (const auto& c : cases) {
        meter.UnitsText = c.format;
        EXPECT_EQ(meter.UnitsShown(c.value).ToUtf8(), c.shown) << c.format << " " << c.value;
    }
}

// The values written under the bar: round steps that keep apart, each under
// its place on the scale, inside the control and below the bar.
TEST(VrPowerMeterRangeTest, ScaleValuesAtRoundStepsUnderTheBar) {
    TComponent owner(nullptr);
    struct Case {
        const char* what;
        double min, max;
        std::vector<double> values;
    };
    const Case cases[] = {
        // The data logger's default: limits 0 and 100, the bar 10 % beyond.
        {"limits 0 to 100", -10, 110, {0, 20, 40, 60, 80, 100}},
        {"limits 1.4 to 1.9", 1.35, 1.95, {1.4, 1.5, 1.6, 1.7, 1.8, 1.9}},
        {"around zero", -1000, 1000, {-1000, -500, 0, 500, 1000}},
        {"an empty scale", 5, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* meter = new TVrPowerMeter(&owner);
        meter->SetBounds(0, 0, 290, 40);
        meter->BarWidth = 22;
        meter->ScaleValues = true;
        meter->SetMinValue(c.min);
        meter->SetMaxValue(c.max);
        const TRect bar = meter->BarRect();
        EXPECT_EQ(bar, (TRect{0, 0, 290, 22}));
        const auto shown = meter->ScaleValuesShown();
        std::vector<double> values;
        for (const auto& v : shown)
            values.push_back(v.value);
        ASSERT_EQ(values.size(), c.values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-9);
        int lastRight = -1;
        for (const auto& v : shown) {
            SCOPED_TRACE(v.text.ToUtf8());
            EXPECT_EQ(v.text, FloatToStr(v.value));
            // Centred under the value's place on the bar unless that would
            // leave the control.
            const int x = static_cast<int>(std::lround((v.value - c.min) / (c.max - c.min) * 290));
            const int centre = (v.bounds.Left + v.bounds.Right) / 2;
            if (v.bounds.Left > 0 && v.bounds.Right < 290) {
                EXPECT_NEAR(centre, x, 1);
            }
            EXPECT_GE(v.bounds.Top, bar.Bottom);
            EXPECT_LE(v.bounds.Bottom, 40);
            EXPECT_GE(v.bounds.Left, 0);
            EXPECT_LE(v.bounds.Right, 290);
            EXPECT_GT(v.bounds.Left, lastRight);
            lastRight = v.bounds.Right;
        }
    }
    // Without ScaleValues the bar keeps its middle and nothing is written.
    auto* plain = new TVrPowerMeter(&owner);
    plain->SetBounds(0, 0, 290, 40);
    plain->BarWidth = 22;
    EXPECT_EQ(plain->BarRect(), (TRect{0, 9, 290, 31}));
    EXPECT_TRUE(plain->ScaleValuesShown().empty());
}
