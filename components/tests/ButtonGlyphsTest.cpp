#include "ButtonGlyphs.h"

#include "TransferGlyphs.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct KindT {
    ButtonGlyphT kind;
    const char* name;
};

const KindT kKinds[] = {
    {bgZoomMax, "ZoomMax"},
    {bgZoomOneScale, "ZoomOneScale"},
    {bgSplitZoomMax, "SplitZoomMax"},
    {bgSplitZoomOneScale, "SplitZoomOneScale"},
    {bgAutoScale, "AutoScale"},
    {bgAutoScroll, "AutoScroll"},
    {bgOriginalFrequency, "OriginalFrequency"},
    {bgRotationFrequency, "RotationFrequency"},
    {bgLessDepth, "LessDepth"},
    {bgMoreDepth, "MoreDepth"},
    {bgConfirmed, "Confirmed"},
    {bgEditing, "Editing"},
    {bgPolarGrid, "PolarGrid"},
    {bgCenter, "Center"},
};

// The pixels that are not the face (the colour a speed button leaves out).
int Ink(const TBitmap& glyph) {
    const TColor face = glyph.Pixel(0, glyph.Height() - 1);
    int count = 0;
    for (int y = 0; y < glyph.Height(); ++y)
        for (int x = 0; x < glyph.Width(); ++x)
            if (glyph.Pixel(x, y) != face)
                ++count;
    return count;
}

int Differing(const TBitmap& a, const TBitmap& b) {
    int count = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                ++count;
    return count;
}

// Every kind draws a picture that can be seen on the face, keeps the face
// in the corner a speed button takes as its see-through colour, and differs
// from every other kind by more than a stray pixel or two.
TEST(ButtonGlyphsTest, EveryKindDrawsItsOwnPictureOnTheFace) {
    ASSERT_EQ(std::size(kKinds), static_cast<std::size_t>(bgCount));
    std::vector<std::unique_ptr<TBitmap>> drawn;
    for (const KindT& k : kKinds) {
        SCOPED_TRACE(k.name);
        auto glyph = std::make_unique<TBitmap>();
        DrawButtonGlyph(*glyph, k.kind);
        ASSERT_EQ(glyph->Width(), 16);
        ASSERT_EQ(glyph->Height(), 16);
        TBitmap face(1, 1);
        face.Canvas().Brush.Color = clBtnFace;
        face.Canvas().FillRect(TRect{0, 0, 1, 1});
        EXPECT_EQ(glyph->Pixel(0, 15), face.Pixel(0, 0));
        EXPECT_GT(Ink(*glyph), 16 * 16 / 8);
        EXPECT_LT(Ink(*glyph), 16 * 16 * 7 / 8);
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_GT(Differing(*glyph, *drawn[i]), 8) << "like " << kKinds[i].name;
        drawn.push_back(std::move(glyph));
    }
}

// The zoom-mode buttons get their pictures in their order, a window without
// some of them passes null; copy buttons get the clipboard.
TEST(ButtonGlyphsTest, ButtonGroupsGetTheirPictures) {
    TSpeedButton zoomOneScale(nullptr), splitZoomMax(nullptr), splitZoomOneScale(nullptr);
    SetZoomModeGlyphs(nullptr, &zoomOneScale, &splitZoomMax, &splitZoomOneScale);
    const std::pair<const TSpeedButton*, ButtonGlyphT> expected[] = {
        {&zoomOneScale, bgZoomOneScale},
        {&splitZoomMax, bgSplitZoomMax},
        {&splitZoomOneScale, bgSplitZoomOneScale}};
    for (const auto& [button, kind] : expected) {
        SCOPED_TRACE(static_cast<int>(kind));
        TBitmap picture;
        DrawButtonGlyph(picture, kind);
        EXPECT_EQ(button->Glyph.Data(), picture.Data());
    }

    TBitBtn copy(nullptr);
    SetCopyGlyphs({&copy, nullptr});
    TBitmap clipboard;
    DrawTransferGlyph(clipboard, tgClipboard);
    EXPECT_EQ(copy.Glyph.Data(), clipboard.Data());
}

} // namespace
