#include "TransferGlyphs.h"

namespace {

constexpr int kSize = 16;

void DrawClipboard(TCanvas& c) {
    c.Brush.Color = static_cast<TColor>(0x2060A0); // brown board
    c.Rectangle(2, 2, 14, 16);
    c.Brush.Color = clWhite;
    c.Rectangle(4, 4, 12, 14);
    c.Brush.Color = clGray;
    c.FillRect(TRect{6, 1, 10, 4}); // clip
}

void DrawFile(TCanvas& c) {
    c.Polygon({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}});
    c.Polyline({{10, 1}, {10, 4}, {13, 4}});
    c.Brush.Color = clNavy;
    for (int y = 7; y <= 12; y += 2)
        c.FillRect(TRect{5, y, 11, y + 1}); // lines of text
}

} // namespace

void DrawTransferGlyph(TBitmap& glyph, TransferGlyphT kind) {
    glyph.SetSize(kSize, kSize);
    TCanvas& c = glyph.Canvas();
    c.Brush.Style = bsSolid;
    c.Brush.Color = clWhite;
    c.FillRect(TRect{0, 0, kSize, kSize});
    c.Pen.Color = clBlack;
    if (kind == tgFile) {
        DrawFile(c);
        return;
    }
    DrawClipboard(c);
    if (kind == tgAddToClipboard) {
        // A green plus on the sheet: this value joins the others.
        c.Brush.Color = clGreen;
        c.FillRect(TRect{7, 6, 9, 12});
        c.FillRect(TRect{5, 8, 11, 10});
    }
}

void AddTransferImages(TCustomImageList& images) {
    for (TransferGlyphT kind : {tgClipboard, tgFile}) {
        TBitmap picture;
        DrawTransferGlyph(picture, kind);
        images.Add(picture);
    }
}
