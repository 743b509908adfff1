/*
 * Stores copies of equally sized bitmaps and draws them by index, computing a pale grey version on
 * each draw for the disabled state.
 */
#include "ImgList.h"

int TCustomImageList::Add(const TBitmap& image) {
    if (image.Width() != Width || image.Height() != Height || Width <= 0 || Height <= 0)
        return -1;
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(image);
    images_.push_back(std::move(copy));
    return Count() - 1;
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    if (index < 0 || index >= Count())
        return;
    const TBitmap& image = *images_[static_cast<std::size_t>(index)];
    if (enabled) {
        canvas.Draw(x, y, image);
        return;
    }
    TBitmap grey(image.Width(), image.Height());
    for (int py = 0; py < image.Height(); ++py)
        for (int px = 0; px < image.Width(); ++px) {
            const unsigned c = static_cast<unsigned>(image.Pixel(px, py));
            // Averages the three channels, then goes halfway to white: pure red gives 255 / 3 =
            // 85, then (85 + 255) / 2 = 170 in each channel. Black becomes 127, so no disabled
            // pixel is darker than mid-grey.
            const unsigned level = ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
            const unsigned light = (level + 255) / 2;
            grey.SetPixel(px, py, static_cast<TColor>(light | light << 8 | light << 16));
        }
    canvas.Draw(x, y, grey);
}

bool TCustomImageList::GetBitmap(int index, TBitmap& image) const {
    if (index < 0 || index >= Count())
        return false;
    image.Assign(*images_[static_cast<std::size_t>(index)]);
    return true;
}
