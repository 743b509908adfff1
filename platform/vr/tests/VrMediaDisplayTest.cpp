#include "VrDisplay.h"
#include "VrMediaButton.h"

#include <gtest/gtest.h>

namespace {

// Ink or face at points of the glyph square of a 26-pixel button (the
// square is 13 pixels from (6, 6)): the left middle, the centre, a point
// above the centre and the upper right corner.
struct GlyphProbe {
    bool leftMiddle, centre, aboveCentre, upperRight;
};

GlyphProbe Probe(VrMediaButton& button) {
    TBitmap bitmap(button.Width(), button.Height());
    button.Paint(bitmap.Canvas());
    const TColor ink = ColorToRGB(
        button.Enabled() ? (button.ButtonType() == mbtPause ? button.StopColor : button.PlayColor)
                         : clGray);
    auto at = [&](int x, int y) { return bitmap.Pixel(x, y) == ink; };
    return {at(7, 12), at(12, 12), at(13, 8), at(17, 7)};
}

TEST(VrMediaDisplayTest, ButtonTypesDrawTheirGlyphs) {
    struct Case {
        int type;
        GlyphProbe expected;
    };
    // Play: a triangle pointing right; pause: two bars; fast forward: two
    // triangles; single step: a triangle against a bar.
    const Case cases[] = {
        {mbtPlay, {true, true, false, false}},
        {mbtPause, {true, false, false, true}},
        {mbtFastForward, {true, true, true, false}},
        {mbtStep, {true, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        VrMediaButton button(nullptr);
        button.SetBounds(0, 0, 26, 26);
        button.SetButtonType(c.type);
        EXPECT_EQ(button.ButtonType(), c.type);
        const GlyphProbe p = Probe(button);
        EXPECT_EQ(p.leftMiddle, c.expected.leftMiddle);
        EXPECT_EQ(p.centre, c.expected.centre);
        EXPECT_EQ(p.aboveCentre, c.expected.aboveCentre);
        EXPECT_EQ(p.upperRight, c.expected.upperRight);
    }
    // Type 0 keeps the symbol drawing: the stop square fills its corner.
    VrMediaButton symbol(nullptr);
    symbol.SetBounds(0, 0, 26, 26);
    symbol.SetSymbol(msStop);
    TBitmap bitmap(26, 26);
    symbol.Paint(bitmap.Canvas());
    EXPECT_EQ(bitmap.Pixel(17, 7), ColorToRGB(symbol.StopColor));
}

TEST(VrMediaDisplayTest, TypedButtonKeepsItsTypeAndHintAndClicksOnlyWhileEnabled) {
    TComponent owner(nullptr);
    auto* button = new VrMediaButton(&owner);
    button->SetButtonType(mbtStep);
    button->Hint = "Einzelschritt";
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->ButtonType(), mbtStep);
    EXPECT_EQ(std::string(button->Hint.ToUtf8()), "Einzelschritt");
    button->SetEnabled(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST(VrMediaDisplayTest, DisplayDrawsItsFaceInsideTheTwoShadowColoursAndClicksWhileEnabled) {
    TComponent owner(nullptr);
    auto* display = new TVrDisplay(&owner);
    display->SetBounds(0, 0, 40, 20);
    display->SetColor(static_cast<TColor>(8165509));
    display->ShadowColor1 = static_cast<TColor>(6190950);
    display->ShadowColor2 = clWhite;
    TBitmap bitmap(40, 20);
    display->Paint(bitmap.Canvas());
    EXPECT_EQ(bitmap.Pixel(20, 10), ColorToRGB(static_cast<TColor>(8165509)));
    EXPECT_EQ(bitmap.Pixel(0, 0), ColorToRGB(static_cast<TColor>(6190950)));
    EXPECT_EQ(bitmap.Pixel(39, 19), ColorToRGB(clWhite));

    // A label on the display; clicks reach the handler only while enabled.
    auto* child = new TControl(&owner);
    child->SetParent(display);
    EXPECT_EQ(child->Parent(), display);
    int clicks = 0;
    display->OnClick = [&](TObject*) { ++clicks; };
    display->Click();
    display->SetEnabled(false);
    display->Click();
    EXPECT_EQ(clicks, 1);
}

} // namespace
