#include "ZoomGlyphs.h"

#include <string>

namespace {

constexpr int kSize = 16;

} // namespace

void DrawZoomGlyph(TBitmap& glyph, bool zoomIn) {
    glyph.SetSize(kSize, kSize);
    TCanvas& c = glyph.Canvas();
    c.Brush.Style = bsSolid;
    c.Brush.Color = clBtnFace;
    c.FillRect(TRect{0, 0, kSize, kSize});
    // The handle, down to the lower left.
    c.Pen.Color = clBlack;
    c.Pen.Width = 3;
    c.MoveTo(5, 11);
    c.LineTo(1, 15);
    c.Pen.Width = 1;
    // The glass, grey until a channel gives it its colour.
    c.Brush.Color = clGray;
    c.Ellipse(3, 0, 16, 13);
    // The sign in white, clear of the pixel (9, 4).
    c.Brush.Color = clWhite;
    c.FillRect(TRect{6, 6, 13, 8});
    if (zoomIn)
        c.FillRect(TRect{8, 5, 11, 10});
}

void SetZoomGlyphs(VAzBitmapButton* zoomIn, VAzBitmapButton* zoomOut) {
    if (zoomIn != nullptr)
        DrawZoomGlyph(zoomIn->Glyph, true);
    if (zoomOut != nullptr)
        DrawZoomGlyph(zoomOut->Glyph, false);
}

void SetZoomGlyphs(TBitBtn* zoomIn, TBitBtn* zoomOut) {
    if (zoomIn != nullptr)
        DrawZoomGlyph(zoomIn->Glyph, true);
    if (zoomOut != nullptr)
        DrawZoomGlyph(zoomOut->Glyph, false);
}

void SetZoomGlyphsOf(TComponent* owner) {
    if (owner == nullptr)
        return;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto* button = dynamic_cast<VAzBitmapButton*>(owner->Components(i));
        if (button == nullptr)
            continue;
        const std::u16string& name = button->Name().u16();
        if (name.find(u"ZoomIn") != std::u16string::npos)
            DrawZoomGlyph(button->Glyph, true);
        else if (name.find(u"ZoomOut") != std::u16string::npos)
            DrawZoomGlyph(button->Glyph, false);
    }
}
