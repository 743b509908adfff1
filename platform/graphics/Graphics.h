// Colours, fonts, pens and brushes, a canvas drawing on Cairo, bitmaps with
// BMP and PNG files, and the one text measurer that every canvas, chart and
// printer shares.
#pragma once

#include "Exceptions.h"
#include "UnicodeString.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// ---------------------------------------------------------------- geometry

struct TPoint {
    int X = 0, Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and Bottom are exclusive, as the window system counts.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(const TPoint& p) const {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

struct TSize {
    int cx = 0, cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

inline TPoint Point(int x, int y) {
    return TPoint{x, y};
}
inline TRect Rect(int left, int top, int right, int bottom) {
    return TRect{left, top, right, bottom};
}
inline TRect Bounds(int left, int top, int width, int height) {
    return TRect{left, top, left + width, top + height};
}
// The common part of two rectangles; an empty rectangle when they do not meet.
TRect IntersectRect(const TRect& a, const TRect& b);

// ------------------------------------------------------------------ colours

// 0x00BBGGRR; negative values name system colours.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours: 0xFF000000 plus the system colour index.
constexpr TColor clSystemColor = -16777216;
constexpr TColor clScrollBar = clSystemColor + 0;
constexpr TColor clBackground = clSystemColor + 1;
constexpr TColor clActiveCaption = clSystemColor + 2;
constexpr TColor clInactiveCaption = clSystemColor + 3;
constexpr TColor clMenu = clSystemColor + 4;
constexpr TColor clWindow = clSystemColor + 5;
constexpr TColor clWindowFrame = clSystemColor + 6;
constexpr TColor clMenuText = clSystemColor + 7;
constexpr TColor clWindowText = clSystemColor + 8;
constexpr TColor clCaptionText = clSystemColor + 9;
constexpr TColor clActiveBorder = clSystemColor + 10;
constexpr TColor clInactiveBorder = clSystemColor + 11;
constexpr TColor clAppWorkSpace = clSystemColor + 12;
constexpr TColor clHighlight = clSystemColor + 13;
constexpr TColor clHighlightText = clSystemColor + 14;
constexpr TColor clBtnFace = clSystemColor + 15;
constexpr TColor clBtnShadow = clSystemColor + 16;
constexpr TColor clGrayText = clSystemColor + 17;
constexpr TColor clBtnText = clSystemColor + 18;
constexpr TColor clInactiveCaptionText = clSystemColor + 19;
constexpr TColor clBtnHighlight = clSystemColor + 20;
constexpr TColor cl3DDkShadow = clSystemColor + 21;
constexpr TColor cl3DLight = clSystemColor + 22;
constexpr TColor clInfoText = clSystemColor + 23;
constexpr TColor clInfoBk = clSystemColor + 24;
constexpr TColor clHotLight = clSystemColor + 26;
constexpr TColor clGradientActiveCaption = clSystemColor + 27;
constexpr TColor clGradientInactiveCaption = clSystemColor + 28;
constexpr TColor clMenuHighlight = clSystemColor + 29;
constexpr TColor clMenuBar = clSystemColor + 30;

// System colours become the fixed palette of this stand-in; clNone and
// clDefault become white; plain colours are returned unchanged.
TColor ColorToRGB(TColor color);
inline TColor RGB(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline int GetRValue(TColor c) {
    return c & 0xFF;
}
inline int GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
inline int GetBValue(TColor c) {
    return (c >> 16) & 0xFF;
}

// The colour with its luminance (of hue, luminance, saturation) changed by n
// thousandths, n limited to -1000 .. 1000; hue and saturation stay. Without
// scale n is added to the luminance (0 black .. 1000 white); with scale it
// moves the luminance by n thousandths of the way towards white (n > 0) or
// towards black (n < 0). System colours are resolved first (ColorToRGB);
// n = 0 returns the resolved colour unchanged.
TColor ColorAdjustLuma(TColor color, int n, bool scale);

// -------------------------------------------------------- fonts, pens, brushes

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A small set of font styles: TFontStyles() << fsBold << fsItalic.
class TFontStyles {
public:
    TFontStyles() = default;
    TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle s : styles)
            *this << s;
    }
    bool Contains(TFontStyle s) const { return (bits_ >> s) & 1u; }
    TFontStyles& operator<<(TFontStyle s) {
        bits_ |= 1u << s;
        return *this;
    }
    TFontStyles& operator>>(TFontStyle s) {
        bits_ &= ~(1u << s);
        return *this;
    }
    bool Empty() const { return bits_ == 0; }
    void Clear() { bits_ = 0; }
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;

private:
    unsigned bits_ = 0;
};

// Every font name is drawn and measured with DejaVu Sans.
class TFont {
public:
    UnicodeString Name = "Tahoma";
    int Size = 8; // points
    TColor Color = clWindowText;
    TFontStyles Style;
    // Screen resolution the height in pixels refers to.
    int PixelsPerInch = 96;
    // Text direction in tenths of a degree, counter-clockwise (900 runs
    // upwards); measures are those of the unrotated text.
    int Orientation = 0;

    // Character height in pixels, negative as the class library gives it.
    int Height() const;
    void SetHeight(int height);
    void Assign(const TFont& other) { *this = other; }
    friend bool operator==(const TFont&, const TFont&) = default;
};

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TBrush {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    void Assign(const TBrush& other) { *this = other; }
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

// FloodFill: fsSurface fills the area of the given colour, fsBorder the area
// bounded by it.
enum TFillStyle { fsSurface, fsBorder };

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// pmXor and pmNotXor draw like pmCopy here: nothing is drawn twice to erase.
enum TPenMode { pmCopy, pmXor, pmNotXor, pmNot, pmMerge, pmMask };

class TPen {
public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    void Assign(const TPen& other) { *this = other; }
    friend bool operator==(const TPen&, const TPen&) = default;
};

// -------------------------------------------------------------- measurement

// The one text measurer: FreeType through Cairo, DejaVu Sans for every font
// name, hinting and metric hinting off. Widths are the rounded sum of glyph
// advances, heights the rounded-up ascent plus descent of the font. The
// font's pixel size is its point size scaled to dpi (96 on screen; a printer
// canvas passes its own). Safe to call from any thread.
class TextMeasurer {
public:
    static TextMeasurer& Instance();

    int TextWidth(const TFont& font, const UnicodeString& text, int dpi = 96);
    int TextHeight(const TFont& font, const UnicodeString& text, int dpi = 96);
    TSize TextExtent(const TFont& font, const UnicodeString& text, int dpi = 96);
    // Ascent of the font in pixels (not rounded), where a text's baseline
    // lies below its top.
    double Ascent(const TFont& font, int dpi = 96);
    // Font size in pixels for a point size at dpi, rounded as the window
    // system does.
    static int PixelSize(int pointSize, int dpi);

    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;
    ~TextMeasurer();

private:
    friend class TCanvas;
    TextMeasurer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ------------------------------------------------------------------- canvas

class TBitmap;
class TMetafile;

// Text alignment of TextOut: where (x, y) lies on the text's box.
constexpr int TA_LEFT = 0;
constexpr int TA_RIGHT = 2;
constexpr int TA_CENTER = 6;

class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

// Drawing surface with the class library's conventions: rectangles exclude
// their right and bottom edge, LineTo excludes its end point, TextOut puts
// the text's top-left corner at (x, y) and fills its box with the brush
// unless the brush is clear. A canvas without a surface (default
// constructed) measures text and ignores drawing.
class TCanvas {
public:
    TCanvas();
    explicit TCanvas(int dpi);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont Font;
    TBrush Brush;
    TPen Pen;
    TPoint PenPos;
    // TA_LEFT: x is the text's left end; TA_RIGHT its right end; TA_CENTER
    // its middle. Other values count as TA_LEFT.
    int TextAlign = TA_LEFT;

    int PixelsPerInch() const { return dpi_; }
    bool HasSurface() const;

    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void Polygon(const std::vector<TPoint>& points);
    void Polyline(const std::vector<TPoint>& points);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);

    void TextOut(int x, int y, const UnicodeString& text);
    // Text at (x, y), clipped to r; the brush fills r first unless clear.
    void TextRect(const TRect& r, int x, int y, const UnicodeString& text);
    int TextWidth(const UnicodeString& text);
    int TextHeight(const UnicodeString& text);
    TSize TextExtent(const UnicodeString& text);

    void Draw(int x, int y, const TBitmap& bitmap);
    void StretchDraw(const TRect& r, const TBitmap& bitmap);
    // Replays a picture's drawing with its top-left corner at (x, y).
    void Draw(int x, int y, const TMetafile& picture);

    TColor Pixel(int x, int y) const; // clNone outside the surface
    void SetPixel(int x, int y, TColor color);
    // Fills with the brush colour the 4-connected area around (x, y) that
    // has color (fsSurface) or that is bounded by color (fsBorder), within
    // the clip rectangle. Nothing outside the surface or with a clear brush.
    void FloodFill(int x, int y, TColor color, TFillStyle style);

    // Current clip rectangle in the canvas's coordinates (the whole surface
    // unless a view is pushed).
    TRect ClipRect() const;
    // Moves the origin to r's top-left corner and clips to r; child controls
    // and chart parts draw into a pushed view. Pops restore the previous view.
    void PushView(const TRect& r);
    void PopView();

    void Lock() {}
    void Unlock() {}

    // Draws on a page surface of another kind (a printer's PDF page) of
    // width x height device pixels; the canvas keeps a reference to the
    // cairo surface (passed as void* so that callers need no Cairo header).
    // A null surface unbinds the canvas. Pixels cannot be read back there.
    void BindPageSurface(void* cairoSurface, int width, int height);

private:
    friend class TBitmap;
    friend class TMetafile;
    friend class TMetafileCanvas;
    friend bool LoadBitmapFromPng(TBitmap& bitmap, const UnicodeString& file);
    void ShowText(int x, int y, const UnicodeString& text, int width);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int dpi_ = 96;
};

// Greedy word wrap at spaces: each line as long as fits in width in the
// canvas' font. A word wider than width stays whole on its own line (it is
// clipped when drawn).
std::vector<UnicodeString> WrapWords(TCanvas& canvas, const UnicodeString& text, int width);

// -------------------------------------------------------------------- bitmap

// An opaque 24-bit image with its canvas. Starts empty (0 x 0).
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // New pixels are white; kept pixels keep their colour. Negative sizes
    // count as 0. Above 2^28 pixels EInvalidGraphic ("Bitmap too large") is
    // thrown and the bitmap is unchanged. A side above 32767 pixels gives a
    // canvas without a surface: the pixels are there, drawing does nothing.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }

    void Assign(const TBitmap& other);

    // 24-bit uncompressed BMP, bottom-up rows padded to 4 bytes. Throws
    // EFOpenError when the file cannot be written.
    void SaveToFile(const UnicodeString& file) const;
    // Reads uncompressed 24- and 32-bit BMP files (bottom-up or top-down).
    // Throws EFOpenError when the file cannot be read and EInvalidGraphic for
    // any other content; the bitmap is unchanged then.
    void LoadFromFile(const UnicodeString& file);

    TColor Pixel(int x, int y) const; // clNone outside the image
    void SetPixel(int x, int y, TColor color);

    // 0x00RRGGBB words, row by row, Width() per row (for the PNG codec and
    // the printer).
    const std::vector<std::uint32_t>& Data() const;

private:
    friend class TCanvas;
    void Rebind();
    int width_ = 0, height_ = 0;
    mutable std::vector<std::uint32_t> data_;
    TCanvas canvas_;
};

// PNG through Cairo; false when the file cannot be written.
bool SaveBitmapToPng(const TBitmap& bitmap, const UnicodeString& file);
// Reads a PNG into bitmap (alpha composed over white); false on any error,
// the bitmap unchanged then.
bool LoadBitmapFromPng(TBitmap& bitmap, const UnicodeString& file);

class TPngImage {
public:
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }
    void Assign(const TBitmap& bitmap) { bitmap_.Assign(bitmap); }
    void AssignTo(TBitmap& bitmap) const { bitmap.Assign(bitmap_); }
    // Throw EFOpenError (write) or EInvalidGraphic (read) on failure.
    void SaveToFile(const UnicodeString& file) const;
    void LoadFromFile(const UnicodeString& file);
    const TBitmap& Bitmap() const { return bitmap_; }

private:
    TBitmap bitmap_;
};

// ------------------------------------------------------------------ picture

// A vector picture that stands where the window system has enhanced
// metafiles: what a TMetafileCanvas draws is written as SVG. The size in
// pixels (96 per inch) is the picture's page; give it before making a
// canvas, which draws on a page of that size. A picture drawn into a
// picture's canvas is kept as its own page at its place, in drawing order;
// drawn onto any other canvas it leaves no trace (only its file and
// clipboard forms exist). Copies share the finished drawing.
class TMetafile {
public:
    TMetafile();
    ~TMetafile();
    TMetafile(const TMetafile&) = delete;
    TMetafile& operator=(const TMetafile&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Negative sizes count as 0.
    void SetWidth(int width) { width_ = width < 0 ? 0 : width; }
    void SetHeight(int height) { height_ = height < 0 ? 0 : height; }
    void SetSize(int width, int height) {
        SetWidth(width);
        SetHeight(height);
    }
    // Physical size in 0.01 mm at 96 pixels per inch.
    int MMWidth() const;
    int MMHeight() const;
    void SetMMWidth(int v);
    void SetMMHeight(int v);
    bool Empty() const;

    // Copies size and drawing of another picture.
    void Assign(const TMetafile& other);
    // The picture as one SVG document (what canvases still drawing on it
    // have drawn is not in it yet), and saved to a file (EFOpenError when
    // the file cannot be written).
    std::string SvgText() const;
    void SaveToFile(const UnicodeString& file) const;

private:
    friend class TMetafileCanvas;
    friend class TCanvas;
    // One page of drawing: SVG text (complete once its canvas let go of it)
    // at an offset.
    struct Piece {
        std::shared_ptr<const std::string> svg;
        int dx, dy;
    };
    // Starts a new page on top; returns its SVG surface (a cairo_surface_t,
    // the caller owns the reference).
    void* OpenPiece();
    std::vector<Piece> pieces_;
    int width_ = 0, height_ = 0;
};

// A canvas that draws into a picture, which must outlive it. The drawing
// is complete when the canvas is freed.
class TMetafileCanvas : public TCanvas {
public:
    explicit TMetafileCanvas(TMetafile& picture);
    ~TMetafileCanvas();
};
