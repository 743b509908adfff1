#include "ButtonGlyphs.h"

#include "TransferGlyphs.h"

#include <vector>

namespace {

constexpr int kSize = 16;

// The two curves stand for the first two channels.
constexpr TColor kFirst = clBlue;
constexpr TColor kSecond = clRed;

void Curve(TCanvas& c, TColor color, const std::vector<TPoint>& points) {
    c.Pen.Color = color;
    c.Pen.Width = 1;
    c.Polyline(points);
}

// A thin grey line across the picture: a zero line or a band's border.
void Rule(TCanvas& c, int y) {
    c.Brush.Color = clGray;
    c.FillRect(TRect{1, y, kSize - 1, y + 1});
}

void ZoomMax(TCanvas& c) {
    // Both reach the top and the bottom, whatever their own size.
    Curve(c, kFirst, {{1, 12}, {4, 1}, {8, 13}, {12, 1}, {15, 10}});
    Curve(c, kSecond, {{1, 1}, {6, 13}, {11, 1}, {15, 13}});
}

void ZoomOneScale(TCanvas& c) {
    // Around one zero line, the smaller signal stays smaller.
    Rule(c, 7);
    Curve(c, kFirst, {{1, 7}, {3, 1}, {7, 13}, {11, 1}, {14, 7}});
    Curve(c, kSecond, {{1, 7}, {4, 4}, {8, 10}, {12, 4}, {14, 7}});
}

void SplitZoomMax(TCanvas& c) {
    Rule(c, 7);
    // Each fills its own band.
    Curve(c, kFirst, {{1, 5}, {4, 1}, {7, 5}, {10, 1}, {13, 5}, {15, 3}});
    Curve(c, kSecond, {{1, 13}, {4, 9}, {7, 13}, {10, 9}, {13, 13}, {15, 11}});
}

void SplitZoomOneScale(TCanvas& c) {
    // Stacked as above, but the smaller signal stays smaller.
    Rule(c, 7);
    Curve(c, kFirst, {{1, 3}, {3, 0}, {7, 6}, {11, 0}, {14, 3}});
    Curve(c, kSecond, {{1, 11}, {4, 10}, {8, 12}, {12, 10}, {14, 11}});
}

// A filled arrow head with its tip at (x, y), pointing right (dir 1) or
// left (dir -1).
void Head(TCanvas& c, int x, int y, int dir) {
    c.Pen.Color = clBlack;
    c.Brush.Color = clBlack;
    c.Polygon({{x, y}, {x - 3 * dir, y - 3}, {x - 3 * dir, y + 3}});
}

void AutoScale(TCanvas& c) {
    // A spectrum between two limits, the arrows pushing them to its ends.
    Curve(c, kFirst, {{3, 8}, {5, 7}, {6, 2}, {7, 7}, {9, 6}, {10, 3}, {11, 7}, {13, 8}});
    c.Brush.Color = clBlack;
    c.FillRect(TRect{1, 1, 2, 15});
    c.FillRect(TRect{14, 1, 15, 15});
    c.FillRect(TRect{5, 11, 11, 12});
    Head(c, 2, 11, -1);
    Head(c, 13, 11, 1);
}

void AutoScroll(TCanvas& c) {
    // The trace runs on to the right and the axis follows it.
    Curve(c, kFirst, {{1, 6}, {3, 2}, {5, 8}, {7, 3}, {9, 7}, {11, 4}, {14, 5}});
    c.Brush.Color = clBlack;
    c.FillRect(TRect{2, 12, 12, 13});
    Head(c, 14, 12, 1);
    Head(c, 10, 12, 1);
}

// A peak on the base line, its top at x.
void Peak(TCanvas& c, TColor color, int x, int top) {
    Curve(c, color, {{x - 5, 13}, {x - 2, 12}, {x, top}, {x + 2, 12}, {x + 5, 13}});
}

void OriginalFrequency(TCanvas& c) {
    // Each order where it was measured: apart.
    Rule(c, 13);
    Peak(c, kFirst, 5, 3);
    Peak(c, kSecond, 11, 5);
}

void RotationFrequency(TCanvas& c) {
    // Both orders shifted onto the rotation frequency, the arrow showing
    // the way.
    Rule(c, 13);
    Peak(c, kSecond, 5, 6);
    Peak(c, kFirst, 5, 3);
    c.Brush.Color = clBlack;
    c.FillRect(TRect{9, 3, 15, 4});
    Head(c, 9, 3, -1);
}

// A box seen from the front and above, its depth in pixels.
void Box(TCanvas& c, int depth, bool more) {
    const int left = 1, top = 5 + 5 - depth, right = 11, bottom = 15;
    c.Pen.Color = clBlack;
    c.Pen.Width = 1;
    c.Brush.Color = clSilver;
    c.Polygon(
        {{left, top}, {left + depth, top - depth}, {right + depth, top - depth}, {right, top}});
    c.Brush.Color = clGray;
    c.Polygon({{right, top},
               {right + depth, top - depth},
               {right + depth, bottom - 1 - depth},
               {right, bottom - 1}});
    c.Brush.Color = clWhite;
    c.Rectangle(left + 1, top, right + 1, bottom);
    // Minus or plus on the front.
    c.Brush.Color = clNavy;
    const int mid = (top + bottom) / 2;
    c.FillRect(TRect{left + 3, mid - 1, right - 1, mid + 1});
    if (more)
        c.FillRect(TRect{(left + right) / 2, mid - 4, (left + right) / 2 + 2, mid + 4});
}

void Lock(TCanvas& c, bool closed) {
    // The shackle: in the body when closed, lifted out of it when open.
    c.Pen.Color = clBlack;
    c.Pen.Width = 2;
    if (closed)
        c.Polyline({{5, 8}, {5, 4}, {7, 2}, {9, 2}, {11, 4}, {11, 8}});
    else
        c.Polyline({{11, 8}, {11, 3}, {9, 1}, {7, 1}, {5, 3}, {5, 5}});
    c.Pen.Width = 1;
    c.Brush.Color = static_cast<TColor>(0x00A0C0); // brass
    c.Rectangle(3, 8, 14, 15);
    c.Brush.Color = clBlack;
    c.FillRect(TRect{8, 10, 9, 13}); // keyhole
}

void PolarGrid(TCanvas& c) {
    c.Pen.Color = clNavy;
    c.Pen.Width = 1;
    c.Brush.Style = bsClear;
    c.Ellipse(1, 1, 16, 16);
    c.Ellipse(4, 4, 13, 13);
    c.Brush.Style = bsSolid;
    c.MoveTo(8, 1);
    c.LineTo(8, 16);
    c.MoveTo(1, 8);
    c.LineTo(16, 8);
    c.MoveTo(3, 3);
    c.LineTo(14, 14);
    c.MoveTo(13, 3);
    c.LineTo(2, 14);
}

void Center(TCanvas& c) {
    // A cross hair with the curve's middle on it.
    c.Brush.Color = clBlack;
    c.FillRect(TRect{7, 1, 9, 6});
    c.FillRect(TRect{7, 10, 9, 15});
    c.FillRect(TRect{1, 7, 6, 9});
    c.FillRect(TRect{10, 7, 15, 9});
    c.Pen.Color = kFirst;
    c.Brush.Color = kFirst;
    c.Ellipse(5, 5, 11, 11);
}

} // namespace

void DrawButtonGlyph(TBitmap& glyph, ButtonGlyphT kind) {
    glyph.SetSize(kSize, kSize);
    TCanvas& c = glyph.Canvas();
    c.Brush.Style = bsSolid;
    c.Brush.Color = clBtnFace;
    c.Pen.Width = 1;
    c.FillRect(TRect{0, 0, kSize, kSize});
    const TColor face = glyph.Pixel(0, kSize - 1);
    switch (kind) {
    case bgZoomMax:
        ZoomMax(c);
        break;
    case bgZoomOneScale:
        ZoomOneScale(c);
        break;
    case bgSplitZoomMax:
        SplitZoomMax(c);
        break;
    case bgSplitZoomOneScale:
        SplitZoomOneScale(c);
        break;
    case bgAutoScale:
        AutoScale(c);
        break;
    case bgAutoScroll:
        AutoScroll(c);
        break;
    case bgOriginalFrequency:
        OriginalFrequency(c);
        break;
    case bgRotationFrequency:
        RotationFrequency(c);
        break;
    case bgLessDepth:
        Box(c, 2, false);
        break;
    case bgMoreDepth:
        Box(c, 5, true);
        break;
    case bgConfirmed:
        Lock(c, true);
        break;
    case bgEditing:
        Lock(c, false);
        break;
    case bgPolarGrid:
        PolarGrid(c);
        break;
    case bgCenter:
        Center(c);
        break;
    case bgCount:
        break;
    }
    // The face colour in the corner tells a speed button what to leave out.
    glyph.SetPixel(0, kSize - 1, face);
}

void SetButtonGlyph(TSpeedButton* button, ButtonGlyphT kind) {
    if (button == nullptr)
        return;
    DrawButtonGlyph(button->Glyph, kind);
    button->Invalidate();
}

void SetButtonGlyph(TBitBtn* button, ButtonGlyphT kind) {
    if (button == nullptr)
        return;
    DrawButtonGlyph(button->Glyph, kind);
    button->Invalidate();
}

void SetZoomModeGlyphs(TSpeedButton* zoomMax, TSpeedButton* zoomOneScale,
                       TSpeedButton* splitZoomMax, TSpeedButton* splitZoomOneScale) {
    SetButtonGlyph(zoomMax, bgZoomMax);
    SetButtonGlyph(zoomOneScale, bgZoomOneScale);
    SetButtonGlyph(splitZoomMax, bgSplitZoomMax);
    SetButtonGlyph(splitZoomOneScale, bgSplitZoomOneScale);
}

void SetCopyGlyphs(std::initializer_list<TBitBtn*> buttons) {
    for (TBitBtn* button : buttons)
        if (button != nullptr) {
            DrawTransferGlyph(button->Glyph, tgClipboard);
            button->Invalidate();
        }
}
