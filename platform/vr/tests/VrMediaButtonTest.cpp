#include "VrMediaButton.h"

#include <gtest/gtest.h>

namespace {

// Colours at the symbol's left middle (inside both symbols), its upper right
// corner (inside the square only) and the frame's inside (neither).
struct Probe {
    TColor left, upperRight, face;
};

Probe Draw(VrMediaButton& button) {
    TBitmap bitmap(button.Width(), button.Height());
    button.Paint(bitmap.Canvas());
    return {bitmap.Pixel(8, 12), bitmap.Pixel(17, 7), bitmap.Pixel(3, 3)};
}

TEST(VrMediaButtonTest, SymbolIsProgramStateClickRunsHandlerWhileEnabled) {
    TComponent owner(nullptr);
    auto* button = new VrMediaButton(&owner);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    EXPECT_EQ(button->Symbol(), msPlay);
    button->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->Symbol(), msPlay); // a click does not toggle
    button->SetSymbol(msStop);
    EXPECT_EQ(button->Symbol(), msStop);
    button->SetEnabled(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST(VrMediaButtonTest, DrawsTriangleOrSquareGreyWhenDisabled) {
    struct Case {
        TVrMediaSymbol symbol;
        bool enabled;
        TColor ink;
        bool squareCorner;
    };
    const Case cases[] = {
        {msPlay, true, clGreen, false},
        {msStop, true, clMaroon, true},
        {msPlay, false, clGray, false},
        {msStop, false, clGray, true},
    };
    for (const Case& c : cases) {
        VrMediaButton button(nullptr);
        button.SetSymbol(c.symbol);
        button.SetEnabled(c.enabled);
        const Probe p = Draw(button);
        SCOPED_TRACE(int(c.symbol) * 2 + int(c.enabled));
        EXPECT_EQ(p.left, ColorToRGB(c.ink));
        EXPECT_EQ(p.upperRight == ColorToRGB(c.ink), c.squareCorner);
        EXPECT_NE(p.face, ColorToRGB(c.ink));
    }
}

} // namespace
