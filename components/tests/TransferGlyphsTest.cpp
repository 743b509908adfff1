#include "TransferGlyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The pixels of a picture that are not the white face.
int Drawn(const TBitmap& picture) {
    int count = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Pixel(x, y) != clWhite)
                ++count;
    return count;
}

// Each picture is drawn on its face, none looks like another, and the image
// list keeps the clipboard first and the file second, as the copy button
// picks them by destination.
TEST(TransferGlyphsTest, PicturesAreDrawnAndTellTheDestinationsApart) {
    std::set<std::vector<std::uint32_t>> seen;
    for (TransferGlyphT kind : {tgClipboard, tgFile, tgAddToClipboard}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TBitmap picture;
        DrawTransferGlyph(picture, kind);
        ASSERT_EQ(picture.Width(), 16);
        ASSERT_EQ(picture.Height(), 16);
        // Enough ink to be seen, and a face left around it.
        EXPECT_GT(Drawn(picture), 16 * 16 / 5);
        EXPECT_LT(Drawn(picture), 16 * 16);
        EXPECT_TRUE(seen.insert(picture.Data()).second);
    }

    TImageList images(nullptr);
    AddTransferImages(images);
    ASSERT_EQ(images.Count(), 2);
    for (TransferGlyphT kind : {tgClipboard, tgFile}) {
        TBitmap expected;
        DrawTransferGlyph(expected, kind);
        TBitmap kept;
        ASSERT_TRUE(images.GetBitmap(static_cast<int>(kind), kept));
        EXPECT_EQ(kept.Data(), expected.Data());
    }
}

} // namespace
