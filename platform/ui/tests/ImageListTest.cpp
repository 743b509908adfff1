// Image lists that keep their pictures: picture k drawn where asked, on a
// bitmap and from a tree list's cell drawing, greyed when disabled.
#include "ImgList.h"

#include "Graphics.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <memory>

namespace image_list_test {

// A picture whose every pixel tells its picture number and place.
TColor PatternPixel(int k, int x, int y) {
    // Red carries the picture number, green the column and blue the row. Each stays inside its
    // byte for k up to 4 and places up to 19: 4 * 40 + 20 = 180 and 19 * 12 = 228. Picture 2 at
    // (7, 3) gives 100, 84 and 36, that is 0x245464. No such pixel can equal clWhite, so picture
    // and untouched ground stay distinct.
    return static_cast<TColor>((k * 40 + 20) | (x * 12) << 8 | (y * 12) << 16);
}

void FillPattern(TBitmap& image, int k) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.SetPixel(x, y, PatternPixel(k, x, y));
}

// A list of five 20 x 20 pictures.
struct StateImagesT {
    TComponent owner{nullptr};
    // The owner is declared first because members are built in that order and the list needs it in
    // its constructor. The list belongs to the owner and is not deleted here.
    TImageList* list = new TImageList(&owner);
    StateImagesT() {
        // The size has to be set before the first Add, which takes only bitmaps of the list's own
        // size.
        list->Width = 20;
        list->Height = 20;
        for (int k = 0; k < 5; ++k) {
            TBitmap image(20, 20);
            FillPattern(image, k);
            // Add answers with the number the picture got, so the numbers run from 0 in the order
            // of adding. A constructor cannot hold a fatal ASSERT, hence EXPECT.
            EXPECT_EQ(list->Add(image), k);
        }
    }
};

// Every pixel of the surface: picture k at (x0, y0) inside, white elsewhere.
void ExpectPictureAt(const TBitmap& surface, int k, int x0, int y0) {
    int wrong = 0;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            const bool inside = x >= x0 && x < x0 + 20 && y >= y0 && y < y0 + 20;
            const TColor expected = inside ? PatternPixel(k, x - x0, y - y0) : clWhite;
            // The count goes up only for a differing pixel, since && stops early otherwise. The
            // first three are named; the rest only count, so a misplaced picture does not flood
            // the log.
            if (surface.Pixel(x, y) != expected && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(ImageListTest, DrawingPictureKPutsItsPixelsWhereAsked) {
    StateImagesT s;
    EXPECT_EQ(s.list->Count(), 5);
    struct Case {
        // The last two cases touch the edges of the 60 x 40 surface: picture 4 fills rows 20 to
        // 39, picture 3 columns 40 to 59.
        int k, x, y;
    } cases[] = {{0, 0, 0}, {2, 7, 3}, {4, 30, 20}, {3, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        TBitmap surface(60, 40);
        s.list->Draw(surface.Canvas(), c.x, c.y, c.k);
        ExpectPictureAt(surface, c.k, c.x, c.y);
    }

    // Partly outside the surface: the part inside lands where it belongs.
    TBitmap small(10, 10);
    // Surface column x shows picture column x + 15 and row y shows row y - 4. Columns 0 to 4 thus
    // hold picture columns 15 to 19, and column 5 is the first one past the picture.
    s.list->Draw(small.Canvas(), -15, 4, 1);
    EXPECT_EQ(small.Pixel(0, 4), PatternPixel(1, 15, 0));
    EXPECT_EQ(small.Pixel(4, 9), PatternPixel(1, 19, 5));
    EXPECT_EQ(small.Pixel(5, 9), clWhite);

    // No picture of that number: nothing is drawn.
    for (int k : {-1, 5}) {
        TBitmap surface(30, 30);
        s.list->Draw(surface.Canvas(), 0, 0, k);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(surface.Pixel(x, y), clWhite) << k;
    }
}

TEST(ImageListTest, PicturesAreKeptAsCopiesOfTheListsSize) {
    TComponent owner{nullptr};
    TImageList* list = new TImageList(&owner);
    list->Width = 20;
    list->Height = 20;
    TBitmap image(20, 20);
    FillPattern(image, 1);
    ASSERT_EQ(list->Add(image), 0);
    // Changing the source afterwards leaves the kept picture alone.
    image.Canvas().Brush.Color = clRed;
    // The fill covers the whole source, so a list that shared its pixels would give red at (13,
    // 17) below.
    image.Canvas().FillRect(TRect{0, 0, 20, 20});

    TBitmap copy;
    ASSERT_TRUE(list->GetBitmap(0, copy));
    ASSERT_EQ(copy.Width(), 20);
    ASSERT_EQ(copy.Height(), 20);
    EXPECT_EQ(copy.Pixel(13, 17), PatternPixel(1, 13, 17));

    // Another size is not taken.
    for (const auto& [w, h] : {std::pair{16, 16}, std::pair{20, 19}, std::pair{40, 20}}) {
        // One bitmap is too small both ways, one is a single row short, and one is as wide as two
        // pictures; the last must not be split into two.
        TBitmap other(w, h);
        EXPECT_EQ(list->Add(other), -1) << w << "x" << h;
    }
    EXPECT_EQ(list->Count(), 1);
    // The odd size shows that a failed GetBitmap leaves its target as it was.
    TBitmap untouched(3, 3);
    EXPECT_FALSE(list->GetBitmap(1, untouched));
    EXPECT_EQ(untouched.Width(), 3);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
}

TEST(ImageListTest, ADisabledPictureIsDrawnInLightGrey) {
    StateImagesT s;
    TBitmap surface(20, 20);
    s.list->Draw(surface.Canvas(), 0, 0, 3, false);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{19, 0}, std::pair{7, 11}}) {
        const unsigned c = static_cast<unsigned>(PatternPixel(3, x, y));
        // Both divisions round down, so their order counts. Picture 3 at (0, 0) has channels 140,
        // 0 and 0: the mean is 46 and the grey (46 + 255) / 2 = 150, put into all three channels
        // by the factor 0x010101.
        const unsigned mean = ((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF)) / 3;
        const unsigned grey = (mean + 255) / 2;
        EXPECT_EQ(surface.Pixel(x, y), static_cast<TColor>(grey * 0x010101u)) << x << "," << y;
    }
}

TEST(ImageListTest, ATreeCellDrawsThePictureOfItsRowsState) {
    StateImagesT s;
    // This owner is declared after the images, so the tree goes first and its handler never
    // outlives the list it draws from.
    TComponent owner{nullptr};
    auto* tree = new TcxTreeList(&owner);
    tree->SetBounds(0, 0, 200, 120);
    TcxTreeListColumn* run = tree->CreateColumn();
    TcxTreeListColumn* ready = tree->CreateColumn();
    run->Width = 100;
    ready->Width = 60;
    tree->RowHeight = 25;
    TcxTreeListNode* first = tree->Add();
    TcxTreeListNode* second = tree->Add();
    // The second value, read back as Values(1), is the number of the picture to draw: 2 for the
    // first row, 4 for the second.
    first->SetValues(1, 2);
    second->SetValues(1, 4);
    // Centred across the cell, two pixels below its top.
    tree->OnCustomDrawDataCell = [&](TcxTreeList*, TCanvas& canvas, TcxTreeListNode* node,
                                     TcxTreeListColumn* column, const TRect& cell, bool& done) {
        if (column != ready)
            return;
        s.list->Draw(canvas, cell.Left + (cell.Width() - 20) / 2, cell.Top + 2,
                     node->Values(1).AsInteger());
        done = true;
    };
    TBitmap drawn(tree->Width(), tree->Height());
    tree->Paint(drawn.Canvas());
    for (TcxTreeListNode* node : {first, second}) {
        const TRect cell = tree->CellRect(node, ready);
        const int k = node->Values(1).AsInteger();
        // The same sum as in the handler, but from CellRect, so the test also holds CellRect to
        // the rectangle handed out while painting.
        const int x0 = cell.Left + (cell.Width() - 20) / 2, y0 = cell.Top + 2;
        SCOPED_TRACE(k);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{19, 19}, std::pair{5, 14}})
            EXPECT_EQ(drawn.Pixel(x0 + x, y0 + y), PatternPixel(k, x, y));
    }
}

} // namespace image_list_test
