// Recolouring an area of a bitmap button's glyph.
#include "Vr.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A black frame around a grey field, and one grey pixel in the frame that
// does not touch the field.
void PaintGlyph(VAzBitmapButton& button) {
    TBitmap& glyph = button.Glyph;
    glyph.SetSize(20, 10);
    glyph.Canvas().Brush.Color = clBlack;
    glyph.Canvas().FillRect(TRect{0, 0, 20, 10});
    glyph.Canvas().Brush.Color = clSilver;
    glyph.Canvas().FillRect(TRect{2, 2, 18, 8});
    glyph.Canvas().SetPixel(0, 9, clSilver);
}

TEST(GlyphFill, OnlyTheJoinedAreaTakesTheColour) {
    VAzBitmapButton button(nullptr);
    PaintGlyph(button);
    FillGlyphArea(&button, 9, 4, clRed);
    const TCanvas& canvas = button.Glyph.Canvas();
    EXPECT_EQ(canvas.Pixel(9, 4), clRed);
    EXPECT_EQ(canvas.Pixel(2, 2), clRed);
    EXPECT_EQ(canvas.Pixel(17, 7), clRed);
    EXPECT_EQ(canvas.Pixel(0, 0), clBlack);
    EXPECT_EQ(canvas.Pixel(0, 9), clSilver);
    // Again with another colour: the area found is the red one.
    FillGlyphArea(&button, 9, 4, clBlue);
    EXPECT_EQ(canvas.Pixel(2, 2), clBlue);
    EXPECT_EQ(canvas.Pixel(0, 0), clBlack);
}

TEST(GlyphFill, PointsOutsideTheGlyphAndNoButtonChangeNothing) {
    FillGlyphArea(nullptr, 9, 4, clRed);
    VAzBitmapButton button(nullptr);
    FillGlyphArea(&button, 9, 4, clRed); // no glyph yet
    EXPECT_EQ(button.Glyph.Width(), 0);
    PaintGlyph(button);
    for (auto [x, y] : {std::pair{-1, 4}, std::pair{9, -1}, std::pair{20, 4}, std::pair{9, 10}}) {
        FillGlyphArea(&button, x, y, clRed);
        EXPECT_EQ(button.Glyph.Canvas().Pixel(9, 4), clSilver) << x << "," << y;
        EXPECT_EQ(button.Glyph.Canvas().Pixel(0, 0), clBlack) << x << "," << y;
    }
}

} // namespace
