// Checks of a window's brand footer as a user sees it drawn: the logo whole
// inside the window, pixel for pixel, and the boxes of logo, web address and
// notice inside the footer, apart from one another, each text fitting its box.
#pragma once

#include "Controls.h"
#include "ExtCtrls.h"
#include "Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// What the ink of a line of text may fall short of its measured width at
// its two ends.
inline constexpr int kFooterTextBearings = 4;

// The control's rectangle in the form's client coordinates.
inline TRect RectInForm(TForm* form, TControl* control) {
    const TPoint a = form->ScreenToClient(control->ClientToScreen(TPoint{0, 0}));
    return TRect{a.X, a.Y, a.X + control->Width(), a.Y + control->Height()};
}

inline bool RectsOverlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

inline bool RectInside(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// The footer of the form drawn as it stands; logo is null for a window
// without one. where names the case in failures.
inline void ExpectReadableBrandFooter(TForm* form, TControl* footer, TImage* logo, TControl* web,
                                      TControl* notice, const std::string& where) {
    SCOPED_TRACE(where);
    TBitmap picture;
    form->PaintTo(picture);
    const TRect window{0, 0, picture.Width(), picture.Height()};
    const TRect panel = RectInForm(form, footer);
    ASSERT_TRUE(footer->Visible());
    EXPECT_TRUE(RectInside(panel, window));

    struct Text {
        TControl* control;
        const char* name;
    };
    for (const Text& t : {Text{web, "web address"}, Text{notice, "notice"}}) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(t.control->Visible());
        ASSERT_FALSE(t.control->Caption().IsEmpty());
        const TRect box = RectInForm(form, t.control);
        EXPECT_TRUE(RectInside(box, panel));
        const TSize text =
            TextMeasurer::Instance().TextExtent(t.control->Font(), t.control->Caption());
        EXPECT_LE(text.cx, box.Width()) << t.control->Caption().ToUtf8();
        EXPECT_LE(text.cy, box.Height());
        // The text is drawn inside its box, and whole: the columns whose
        // pixels differ from the box's background span the text's measured
        // width, less the glyphs' side bearings. A text drawn from a point
        // left of its box shows only its end there.
        const TColor background = picture.Pixel(box.Right - 1, box.Bottom - 1);
        int firstInked = box.Right, lastInked = box.Left - 1;
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x)
                if (picture.Pixel(x, y) != background) {
                    firstInked = std::min(firstInked, x);
                    lastInked = std::max(lastInked, x);
                }
        ASSERT_LE(firstInked, lastInked) << "nothing drawn";
        EXPECT_GE(lastInked - firstInked + 1, text.cx - kFooterTextBearings)
            << t.control->Caption().ToUtf8() << " drawn in columns " << firstInked << " to "
            << lastInked << " of a box from " << box.Left << " to " << box.Right - 1;
    }
    const TRect webBox = RectInForm(form, web);
    const TRect noticeBox = RectInForm(form, notice);
    EXPECT_FALSE(RectsOverlap(webBox, noticeBox));

    if (!logo)
        return;
    ASSERT_TRUE(logo->Visible());
    const TBitmap& bitmap = logo->Picture.Bitmap();
    ASSERT_GT(bitmap.Width(), 0);
    const TRect box = RectInForm(form, logo);
    EXPECT_TRUE(RectInside(box, panel));
    EXPECT_FALSE(RectsOverlap(box, webBox));
    EXPECT_FALSE(RectsOverlap(box, noticeBox));
    // The picture is drawn from the box's corner; all of it lies inside the
    // box and every pixel of it shows in the window.
    const TRect drawn{box.Left, box.Top, box.Left + bitmap.Width(), box.Top + bitmap.Height()};
    ASSERT_TRUE(RectInside(drawn, box));
    ASSERT_TRUE(RectInside(drawn, window));
    int differing = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            differing += picture.Pixel(drawn.Left + x, drawn.Top + y) != bitmap.Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

// The footer of a window with Panel_Copyright, VrWebLabel1 and
// Label_Copyright for every brand, in the compact and the expanded view.
template <class Form> void ExpectReadableBrandFootersOf(Form* form, TImage* logo) {
    for (int brand = 0; brand < 4; ++brand) {
        ASSERT_EQ(form->ApplyCompany(brand), 0);
        const std::string where = "brand " + std::to_string(brand);
        ExpectReadableBrandFooter(form, form->Panel_Copyright, logo, form->VrWebLabel1,
                                  form->Label_Copyright, where + ", compact");
        form->ExpandView();
        ExpectReadableBrandFooter(form, form->Panel_Copyright, logo, form->VrWebLabel1,
                                  form->Label_Copyright, where + ", expanded");
        form->CompressView();
    }
}
