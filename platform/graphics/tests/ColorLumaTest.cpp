// Luminance changes of colours (lightened envelopes and markers).
#include "Graphics.h"

#include <gtest/gtest.h>

namespace {

struct LumaCase {
    TColor in;
    int n;
    bool scale;
    TColor out;
};

} // namespace

// Expected colours from Python's colorsys (rgb_to_hls, luminance moved,
// hls_to_rgb, rounded).
TEST(ColorAdjustLumaTest, MovesLuminanceAndKeepsHueAndSaturation) {
    const LumaCase cases[] = {
        {clBlue, 100, false, RGB(51, 51, 255)},
        {clPurple, 100, false, RGB(179, 0, 179)},
        {clGreen, 300, false, RGB(26, 255, 26)},
        {RGB(255, 128, 0), -200, false, RGB(153, 77, 0)},
        {clBlack, 100, false, RGB(26, 26, 26)},
        {clWhite, -500, false, RGB(128, 128, 128)},
        // Scaled: a share of the way to white or to black.
        {clBlack, 500, true, RGB(128, 128, 128)},
        {clWhite, -500, true, RGB(128, 128, 128)},
        {clBlue, 500, true, RGB(128, 128, 255)},
        {clBlue, -500, true, RGB(0, 0, 128)},
        // Limits: n is cut to +-1000 and the luminance to black .. white.
        {clBlue, 5000, false, clWhite},
        {clBlue, -1000, false, clBlack},
        {clSilver, 900, false, clWhite},
        // No change returns the colour itself.
        {RGB(12, 34, 56), 0, false, RGB(12, 34, 56)},
    };
    for (const LumaCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.in << std::dec << " n " << c.n
                                        << " scale " << c.scale);
        EXPECT_EQ(ColorAdjustLuma(c.in, c.n, c.scale), c.out);
    }
}

TEST(ColorAdjustLumaTest, SystemColoursAreResolvedFirst) {
    EXPECT_EQ(ColorAdjustLuma(clBtnFace, 0, false), ColorToRGB(clBtnFace));
    EXPECT_EQ(ColorAdjustLuma(clBtnFace, 100, false),
              ColorAdjustLuma(ColorToRGB(clBtnFace), 100, false));
}
