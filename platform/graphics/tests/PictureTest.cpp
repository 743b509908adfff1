// Text alignment of the canvas and vector pictures.
#include "Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Leftmost and rightmost column holding anything but white.
std::pair<int, int> InkColumns(const TBitmap& b) {
    int lo = b.Width(), hi = -1;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Pixel(x, y) != clWhite) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

} // namespace

TEST(PictureTest, TextOutPlacesTheTextByTheAlignment) {
    struct Case {
        int align;
        int left; // expected left end for x = 100, relative to the width w
        int factor;
    };
    // left end = 100 - factor * w / 2
    const Case cases[] = {{TA_LEFT, 100, 0}, {TA_CENTER, 100, 1}, {TA_RIGHT, 100, 2}, {99, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        TBitmap b(200, 30);
        b.Canvas().Font.Color = clBlack;
        b.Canvas().Brush.Style = bsClear;
        b.Canvas().TextAlign = c.align;
        const int w = b.Canvas().TextWidth("MMMM");
        b.Canvas().TextOut(100, 5, "MMMM");
        auto [lo, hi] = InkColumns(b);
        const int start = c.left - c.factor * w / 2;
        EXPECT_GE(lo, start);
        EXPECT_LE(lo, start + 2);
        EXPECT_LE(hi, start + w);
        EXPECT_EQ(b.Canvas().PenPos.X, start + w);
    }
}

TEST(PictureTest, PictureSizeAndPages) {
    TMetafile picture;
    EXPECT_TRUE(picture.Empty());
    picture.SetMMWidth(15875); // 150 mm at 96 pixels per inch
    picture.SetHeight(-3);
    EXPECT_EQ(picture.Width(), 600);
    EXPECT_EQ(picture.Height(), 0);
    EXPECT_TRUE(picture.Empty());
    picture.SetHeight(100);
    EXPECT_EQ(picture.MMHeight(), 2646);

    // An empty picture is a valid empty document.
    const std::string empty = picture.SvgText();
    EXPECT_NE(empty.find("width=\"600px\" height=\"100px\""), std::string::npos);
    EXPECT_NE(empty.find("</svg>"), std::string::npos);

    // Drawn text is in the document once the canvas is done.
    auto inner = std::make_unique<TMetafile>();
    inner->SetSize(50, 20);
    {
        TMetafileCanvas canvas(*inner);
        canvas.Brush.Color = clRed;
        canvas.FillRect(TRect{0, 0, 10, 10});
    }
    EXPECT_NE(inner->SvgText().find("fill:rgb(100%,0%,0%)"), std::string::npos);
    {
        TMetafileCanvas canvas(picture);
        canvas.PushView(TRect{20, 30, 200, 100});
        canvas.Draw(5, 5, *inner);
        canvas.Draw(0, 0, picture); // itself: ignored
        canvas.TextOut(0, 0, "A");
        canvas.PopView();
    }
    inner.reset(); // the picture keeps what it took
    const std::string svg = picture.SvgText();
    EXPECT_NE(svg.find("x=\"25\" y=\"35\""), std::string::npos);
    EXPECT_NE(svg.find("fill:rgb(100%,0%,0%)"), std::string::npos);

    // Drawn onto a bitmap a picture leaves no trace.
    TBitmap b(40, 40);
    b.Canvas().Draw(0, 0, picture);
    EXPECT_EQ(InkColumns(b).second, -1);
}
