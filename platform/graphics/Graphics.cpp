/*
 * Draws shapes, text, bitmaps and recorded pictures through Cairo, and measures text and reads and
 * writes BMP, PNG and SVG. A canvas holds one Cairo context on one surface, which may be a
 * bitmap's own pixel buffer, an SVG page or a recording, and drawing calls without a context leave
 * no mark. Coordinates are relative to the view pushed last, and the stack of views must stay in
 * step with the context's saved states. Measuring and drawing share one cache of fonts behind a
 * mutex, so text is laid out with the same metrics it is drawn with. Code that touches a bitmap's
 * pixels directly flushes Cairo before and marks the change after, and a surface is released
 * before the buffer under it is replaced.
 */
#include "Graphics.h"

#include "CanvasWatch.h"
#include "Exceptions.h"
#include "RegularFile.h"
#include "TextFile.h"

#include <cairo-ft.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unistd.h>

namespace {

// The most pixels a picture file may have: more than any canvas needs, and a
// bitmap of it takes 1 GiB.
constexpr long long kMaxPixels = 1LL << 28;

// a * b / c rounded half away from zero, as the window system's MulDiv.
int MulDiv(int a, int b, int c) {
    // Division by zero gives -1, not an exception, so callers see a small wrong-signed number.
    // Otherwise 10 * 96 / 72 = 13.33 gives 13. The product is formed as a double, so it cannot
    // overflow an int.
    if (c == 0)
        return -1;
    return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

// Pixels far outside any surface are clamped so that Cairo never sees
// coordinates it cannot represent.
double Px(double v) {
    // One million pixels either way is far beyond a bitmap side, so clamping does not move an edge
    // that could be seen.
    return std::clamp(v, -1.0e6, 1.0e6);
}

} // namespace

// The edges at Right and Bottom are exclusive, so rectangles that merely touch do not meet: with
// Right 10 on one and Left 10 on the other the result is the default TRect, not a strip of zero
// width at 10. Callers can therefore test the result for emptiness without caring where it lies.
TRect IntersectRect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return TRect{};
    return r;
}

// ------------------------------------------------------------------ colours

TColor ColorToRGB(TColor color) {
    // These two are settled first, because the tests below would read them as plain colours or as
    // palette entries.
    if (color == clNone || color == clDefault)
        return clWhite;
    // A non-negative value is a colour already and just loses the bits above 24. A negative one
    // names a system colour by its low byte: 15 gives the button face, while a number without a
    // case, such as 25, ends in the default and is black.
    if (color >= 0)
        return color & 0xFFFFFF;
    // A fixed light palette in place of the desktop theme.
    switch (color & 0xFF) {
    case 0:
        return RGB(200, 200, 200); // scroll bar
    case 1:
        return RGB(0, 0, 0); // background
    case 2:
        return RGB(153, 180, 209); // active caption
    case 3:
        return RGB(191, 205, 219); // inactive caption
    case 4:
        return RGB(240, 240, 240); // menu
    case 5:
        return RGB(255, 255, 255); // window
    case 6:
        return RGB(100, 100, 100); // window frame
    case 7:
        return RGB(0, 0, 0); // menu text
    case 8:
        return RGB(0, 0, 0); // window text
    case 9:
        return RGB(0, 0, 0); // caption text
    case 10:
        return RGB(180, 180, 180); // active border
    case 11:
        return RGB(244, 247, 252); // inactive border
    case 12:
        return RGB(171, 171, 171); // application work space
    case 13:
        return RGB(0, 120, 215); // highlight
    case 14:
        return RGB(255, 255, 255); // highlight text
    case 15:
        return RGB(240, 240, 240); // button face
    case 16:
        return RGB(160, 160, 160); // button shadow
    case 17:
        return RGB(109, 109, 109); // gray text
    case 18:
        return RGB(0, 0, 0); // button text
    case 19:
        return RGB(0, 0, 0); // inactive caption text
    case 20:
        return RGB(255, 255, 255); // button highlight
    case 21:
        return RGB(105, 105, 105); // 3D dark shadow
    case 22:
        return RGB(227, 227, 227); // 3D light
    case 23:
        return RGB(0, 0, 0); // info text
    case 24:
        return RGB(255, 255, 225); // info background
    case 26:
        return RGB(0, 102, 204); // hot light
    case 27:
        return RGB(185, 209, 234); // gradient active caption
    case 28:
        return RGB(215, 228, 242); // gradient inactive caption
    case 29:
        return RGB(51, 153, 255); // menu highlight
    case 30:
        return RGB(240, 240, 240); // menu bar
    default:
        return clBlack;
    }
}

// -------------------------------------------------------------------- fonts

int TFont::Height() const {
    // Negative by convention, as the size of the characters and not of the line: size 10 at 96
    // pixels per inch gives -13.
    return -MulDiv(Size, PixelsPerInch, 72);
}

// Inverse of Height up to rounding: -13 at 96 pixels per inch is -9.75, rounded to -10, so Size
// becomes 10. A positive height leaves Size negative, which PixelSize accepts by dropping the
// sign.
void TFont::SetHeight(int height) {
    Size = -MulDiv(height, 72, PixelsPerInch);
}

// -------------------------------------------------------------- measurement

struct TextMeasurer::Impl {
    // Guards faces and scaled. Face and Font do not lock it themselves, so whoever calls them must
    // hold it; it is not recursive, so a holder must not call TextExtent or Ascent.
    std::mutex mutex;
    // Indexed by style bits, 1 for bold and 2 for italic, and filled at first use. The faces are
    // owned here.
    cairo_font_face_t* faces[4] = {};
    // Grows by one font for each style and pixel size asked for and drops nothing before the
    // destructor, so pointers handed out by Font stay valid while the measurer lives.
    std::map<std::pair<int, int>, cairo_scaled_font_t*> scaled; // (style, pixels)
    cairo_font_options_t* options = nullptr;

    Impl() {
        options = cairo_font_options_create();
        // Without hinting, glyph shapes and advances scale evenly with the size, and advances stay
        // fractional. TextExtent can then round once for a whole text instead of summing up
        // rounded glyph widths.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    }
    ~Impl() {
        // A scaled font holds its own reference to its face, so releasing both here drops just the
        // references this object took.
        for (auto& [key, font] : scaled)
            cairo_scaled_font_destroy(font);
        for (cairo_font_face_t* face : faces)
            if (face)
                cairo_font_face_destroy(face);
        cairo_font_options_destroy(options);
    }

    // Returns the face for style bits 0 to 3, loading it at first use. The pointer is borrowed, so
    // the caller must not destroy it, and the mutex must be held.
    cairo_font_face_t* Face(int style) {
        if (faces[style])
            return faces[style];
        // The DejaVu files are loaded directly: the system's font
        // configuration can neither swap the face nor change the metrics.
        static const char* const files[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                             "DejaVuSans-Oblique.ttf",
                                             "DejaVuSans-BoldOblique.ttf"};
        std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + files[style];
        // Both ways below start from this pattern and each destroys it once before going on.
        FcPattern* pattern = FcPatternCreate();
        // The file is probed first because creating a face from a pattern does not report a
        // missing file at this point; it would show up later, when text is measured.
        if (std::ifstream(path).good()) {
            FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path.c_str()));
            FcPatternAddInteger(pattern, FC_INDEX, 0);
            faces[style] = cairo_ft_font_face_create_for_pattern(pattern);
            FcPatternDestroy(pattern);
            return faces[style];
        }
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
        FcPatternAddInteger(pattern, FC_WEIGHT, (style & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, (style & 2) ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
        FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
        // Fontconfig wants both substitutions done on the pattern before FcFontMatch, or the match
        // may be made on incomplete data.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (match) {
            // The face keeps what it needs of the pattern, so the match can be released right
            // after.
            faces[style] = cairo_ft_font_face_create_for_pattern(match);
            FcPatternDestroy(match);
        } else {
            // No font configuration: Cairo's own choice keeps text measurable.
            faces[style] = cairo_toy_font_face_create(
                "DejaVu Sans", (style & 2) ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                (style & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        }
        return faces[style];
    }

    // Looks up or builds the font for a style and a pixel size. The key holds pixels and not
    // points, so size 10 at 96 dpi and size 13 at 72 dpi share one entry. Colour, orientation,
    // underline and strikeout are no part of it, since ShowText applies them. The mutex must be
    // held, and the result is borrowed.
    cairo_scaled_font_t* Font(const TFont& font, int dpi) {
        int style = (font.Style.Contains(fsBold) ? 1 : 0) | (font.Style.Contains(fsItalic) ? 2 : 0);
        // A size of 0 would give a matrix that cannot be inverted, and Cairo would hand back a
        // font in error, so one pixel is the least.
        int pixels = std::max(1, PixelSize(font.Size, dpi));
        auto key = std::make_pair(style, pixels);
        auto it = scaled.find(key);
        if (it != scaled.end())
            return it->second;
        cairo_matrix_t matrix, ctm;
        cairo_matrix_init_scale(&matrix, pixels, pixels);
        // The identity matrix means that the font is measured unscaled and unrotated, so extents
        // come out in surface pixels.
        cairo_matrix_init_identity(&ctm);
        cairo_scaled_font_t* sf = cairo_scaled_font_create(Face(style), &matrix, &ctm, options);
        scaled.emplace(key, sf);
        return sf;
    }
};

TextMeasurer::TextMeasurer() : impl_(std::make_unique<Impl>()) {}
TextMeasurer::~TextMeasurer() = default;

TextMeasurer& TextMeasurer::Instance() {
    // Lives until the process ends: fonts may still be measured while
    // other statics are destroyed.
    static TextMeasurer* instance = new TextMeasurer;
    return *instance;
}

// The sign of the size is ignored and a dpi of 0 or less counts as 96: -8 at 96 dpi is 10.67 and
// gives 11.
int TextMeasurer::PixelSize(int pointSize, int dpi) {
    return MulDiv(pointSize < 0 ? -pointSize : pointSize, dpi > 0 ? dpi : 96, 72);
}

// Locks the font cache, so it may be called from several threads. The height is that of a line of
// the font whatever the text, so an empty text still has a height.
TSize TextMeasurer::TextExtent(const TFont& font, const UnicodeString& text, int dpi) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    cairo_scaled_font_t* sf = impl_->Font(font, dpi);
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(sf, &fe);
    TSize size;
    // Rounded up, so that a background filled to this height covers the whole line.
    size.cy = static_cast<int>(std::ceil(fe.ascent + fe.descent));
    if (!text.IsEmpty()) {
        std::string utf8 = text.ToUtf8();
        cairo_text_extents_t te;
        cairo_scaled_font_text_extents(sf, utf8.c_str(), &te);
        // The advance is used and not the ink width, so spaces at the ends count and text appended
        // at x + cx follows on correctly.
        size.cx = static_cast<int>(std::lround(te.x_advance));
    }
    return size;
}

int TextMeasurer::TextWidth(const TFont& font, const UnicodeString& text, int dpi) {
    return TextExtent(font, text, dpi).cx;
}

// Depends on the font and dpi alone, as TextExtent takes the height from the font's ascent and
// descent.
int TextMeasurer::TextHeight(const TFont& font, const UnicodeString& text, int dpi) {
    return TextExtent(font, text, dpi).cy;
}

// Left unrounded: ShowText adds it to the top of a text to find the baseline. It takes the mutex
// itself.
double TextMeasurer::Ascent(const TFont& font, int dpi) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(impl_->Font(font, dpi), &fe);
    return fe.ascent;
}

// ------------------------------------------------------------------- canvas

struct TCanvas::Impl {
    cairo_surface_t* surface = nullptr; // owned
    cairo_t* cr = nullptr;              // owned
    // The surface's size, which is the clip while no view is pushed and the bound for direct
    // access to pixels.
    int width = 0, height = 0;
    // Absolute clip and origin of each pushed view.
    struct View {
        TRect clip;
        TPoint origin;
    };
    // Innermost view last. While there is a context, each entry stands for one cairo_save that
    // PopView undoes, so the two must be changed together.
    std::vector<View> views;
    // The picture a metafile canvas records into.
    TMetafile* picture = nullptr;
    // The clip of the text being drawn when it is narrower than the view's
    // (TextRect), for the canvas watch.
    std::optional<TRect> textClip;

    // Returns the canvas to the state without a surface and may be called repeatedly. Pushed views
    // and the link to a metafile are dropped too, so they do not survive a change of surface.
    void Release() {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
        cr = nullptr;
        surface = nullptr;
        width = height = 0;
        views.clear();
        picture = nullptr;
    }
    ~Impl() { Release(); }
    // Where (0, 0) of the current view lies on the surface. It may be outside the clip when the
    // view is partly hidden.
    TPoint Origin() const { return views.empty() ? TPoint{} : views.back().origin; }
    TRect Clip() const { return views.empty() ? TRect{0, 0, width, height} : views.back().clip; }
    // r of the current view in the surface's pixels, clipped.
    TRect Absolute(const TRect& r) const {
        // With the origin at (10, 20), {0, 0, 5, 5} becomes {10, 20, 15, 25} and is then cut to
        // the clip.
        const TPoint o = Origin();
        return IntersectRect(TRect{r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y},
                             Clip());
    }
    // Tells the watch, if any, that r of the current view was painted over,
    // by a bitmap when picture.
    void Painted(const TCanvas& canvas, const TRect& r, bool picture = false) const {
        // Asked first, so without a watch no rectangle is computed. Callers report after painting,
        // and an area that is clipped away completely is not reported.
        TCanvasWatch* watch = CanvasWatch();
        if (!watch || !cr)
            return;
        const TRect area = Absolute(r);
        if (area.IsEmpty())
            return;
        watch->AreaPainted(canvas, area);
        if (picture)
            watch->PictureDrawn(canvas, area);
    }
};

namespace {
// One pointer for each thread, so a watch set on one thread does not see what another draws. It is
// not owned.
thread_local TCanvasWatch* threadCanvasWatch = nullptr;
} // namespace

TCanvasWatch* CanvasWatch() {
    return threadCanvasWatch;
}

// The previous watch is stored before the body replaces it. Passing nullptr silences an outer
// watch for the scope. Nested scopes must end in reverse order, or an old pointer would be put
// back too late.
ScopedCanvasWatch::ScopedCanvasWatch(TCanvasWatch* watch) : previous_(threadCanvasWatch) {
    threadCanvasWatch = watch;
}

ScopedCanvasWatch::~ScopedCanvasWatch() {
    threadCanvasWatch = previous_;
}

namespace {

void SetSource(cairo_t* cr, TColor color) {
    TColor c = ColorToRGB(color);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Applies the pen; false when the pen draws nothing.
bool UsePen(cairo_t* cr, const TPen& pen) {
    // A clear pen leaves the context untouched, so callers must skip their stroke when this is
    // false.
    if (pen.Style == psClear)
        return false;
    SetSource(cr, pen.Color);
    // Width 0 or less draws as one pixel.
    double w = std::max(1, pen.Width);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Lengths of strokes and gaps in turn, in pixels. They do not grow with the pen's width.
    static const double dash[] = {6, 2};
    static const double dot[] = {1, 2};
    static const double dashDot[] = {6, 2, 1, 2};
    static const double dashDotDot[] = {6, 2, 1, 2, 1, 2};
    switch (pen.Style) {
    case psDash:
        cairo_set_dash(cr, dash, 2, 0);
        break;
    case psDot:
        cairo_set_dash(cr, dot, 2, 0);
        break;
    case psDashDot:
        cairo_set_dash(cr, dashDot, 4, 0);
        break;
    case psDashDotDot:
        cairo_set_dash(cr, dashDotDot, 6, 0);
        break;
    default:
        // Dashes stay set in the context from one call to the next, so a solid pen has to clear
        // those of an earlier one.
        cairo_set_dash(cr, nullptr, 0, 0);
        break;
    }
    return true;
}

// Centre of a pixel for odd pen widths, so that thin lines stay sharp.
double Mid(int v, const TPen& pen) {
    // Cairo centres a line on its coordinate. At 5.5 a line of width 1 fills pixel 5 exactly,
    // whereas at 5 it would cover halves of pixels 4 and 5 and look grey. A line of width 2 at 5
    // already fills pixels 4 and 5.
    return Px(v) + ((std::max(1, pen.Width) % 2) ? 0.5 : 0.0);
}

} // namespace

TCanvas::TCanvas() : impl_(std::make_unique<Impl>()) {}
TCanvas::TCanvas(int dpi) : impl_(std::make_unique<Impl>()), dpi_(dpi > 0 ? dpi : 96) {
    // Keeps the font's height conversions on the same dpi as the measuring, which uses dpi_.
    Font.PixelsPerInch = dpi_;
}
TCanvas::~TCanvas() = default;

bool TCanvas::HasSurface() const {
    return impl_->cr != nullptr;
}

// Right and Bottom are exclusive. A clear brush paints nothing and tells the watch nothing, which
// is how TextOut and TextRect draw text without a background.
void TCanvas::FillRect(const TRect& r) {
    cairo_t* cr = impl_->cr;
    if (!cr || Brush.Style == bsClear)
        return;
    SetSource(cr, Brush.Color);
    cairo_rectangle(cr, Px(r.Left), Px(r.Top), Px(r.Right) - Px(r.Left), Px(r.Bottom) - Px(r.Top));
    cairo_fill(cr);
    impl_->Painted(*this, r);
}

// Draws a one pixel frame inside r in the brush's colour; the pen is not used. For {0, 0, 10, 10}
// the line runs from 0.5 to 9.5 and so covers pixels 0 and 9, not 10.
void TCanvas::FrameRect(const TRect& r) {
    cairo_t* cr = impl_->cr;
    if (!cr || r.IsEmpty())
        return;
    SetSource(cr, Brush.Color);
    cairo_set_line_width(cr, 1);
    // A dashed pen used before would otherwise show in the frame.
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_rectangle(cr, Px(r.Left) + 0.5, Px(r.Top) + 0.5, Px(r.Right) - Px(r.Left) - 1,
                    Px(r.Bottom) - Px(r.Top) - 1);
    cairo_stroke(cr);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    cairo_t* cr = impl_->cr;
    if (!cr)
        return;
    // The fill comes first, so the outline lies on top of it. FillRect checks the brush and tells
    // the watch.
    FillRect(TRect{x1, y1, x2, y2});
    if (UsePen(cr, Pen)) {
        // One less than the full width, because x2 and y2 are exclusive: with a pen of width 1, 0
        // to 10 strokes from 0.5 to 9.5.
        cairo_rectangle(cr, Mid(x1, Pen), Mid(y1, Pen), Px(x2) - Px(x1) - 1, Px(y2) - Px(y1) - 1);
        cairo_stroke(cr);
    }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    cairo_t* cr = impl_->cr;
    if (!cr || x2 - x1 < 1 || y2 - y1 < 1)
        return;
    double cx = (Px(x1) + Px(x2)) / 2.0, cy = (Px(y1) + Px(y2)) / 2.0;
    double rx = (Px(x2) - Px(x1)) / 2.0, ry = (Px(y2) - Px(y1)) / 2.0;
    // The unit circle is scaled to the ellipse only while the path is built. Restoring before the
    // stroke keeps the pen equally wide all round, as Cairo applies the matrix in force when it
    // strokes.
    auto path = [&](double shrink) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // A box one pixel wide has rx 0.5, which less 0.5 would be a scale of 0. Cairo cannot
        // invert that and would put the context in error for good, so 0.1 is the least.
        cairo_scale(cr, std::max(rx - shrink, 0.1), std::max(ry - shrink, 0.1));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    if (Brush.Style != bsClear) {
        SetSource(cr, Brush.Color);
        path(0);
        cairo_fill(cr);
    }
    if (UsePen(cr, Pen)) {
        // Half a pixel inwards keeps a line of width 1 within the box: with rx 5 the stroke runs
        // from 4 to 5.
        path(0.5);
        cairo_stroke(cr);
    }
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    cairo_t* cr = impl_->cr;
    if (!cr || points.size() < 2)
        return;
    // Built anew for the fill and for the stroke, since each of them uses up the current path.
    // Both go through the same points, so the outline sits on the edge of the fill.
    auto path = [&] {
        cairo_move_to(cr, Mid(points[0].X, Pen), Mid(points[0].Y, Pen));
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, Mid(points[i].X, Pen), Mid(points[i].Y, Pen));
        cairo_close_path(cr);
    };
    if (Brush.Style != bsClear) {
        SetSource(cr, Brush.Color);
        path();
        cairo_fill(cr);
    }
    if (UsePen(cr, Pen)) {
        path();
        cairo_stroke(cr);
    }
}

// The pen position moves to the last point even when nothing is drawn, for a clear pen, a missing
// surface or a single point, so a following LineTo starts at the same place in each case.
void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.empty())
        return;
    cairo_t* cr = impl_->cr;
    if (cr && points.size() > 1 && UsePen(cr, Pen)) {
        cairo_move_to(cr, Mid(points[0].X, Pen), Mid(points[0].Y, Pen));
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, Mid(points[i].X, Pen), Mid(points[i].Y, Pen));
        cairo_stroke(cr);
    }
    PenPos = points.back();
}

void TCanvas::MoveTo(int x, int y) {
    PenPos = TPoint{x, y};
}

// Draws from the pen position and then moves it, also when the line itself is not drawn.
void TCanvas::LineTo(int x, int y) {
    cairo_t* cr = impl_->cr;
    if (cr && UsePen(cr, Pen)) {
        cairo_move_to(cr, Mid(PenPos.X, Pen), Mid(PenPos.Y, Pen));
        cairo_line_to(cr, Mid(x, Pen), Mid(y, Pen));
        cairo_stroke(cr);
    }
    PenPos = TPoint{x, y};
}

// Draws one line of text with its top left corner at (x, y), ignoring TextAlign. The caller must
// make sure that there is a context and passes the measured width, which underline and strikeout
// need.
void TCanvas::ShowText(int x, int y, const UnicodeString& text, int width) {
    cairo_t* cr = impl_->cr;
    TextMeasurer& m = TextMeasurer::Instance();
    // Read before the block below, because Ascent locks the same mutex and would deadlock inside
    // it.
    double ascent = m.Ascent(Font, dpi_);
    int pixels = std::max(1, TextMeasurer::PixelSize(Font.Size, dpi_));
    {
        // Font may add to the shared cache. The context takes its own reference, so the lock need
        // not last until the text is drawn.
        std::lock_guard<std::mutex> lock(m.impl_->mutex);
        cairo_set_scaled_font(cr, m.impl_->Font(Font, dpi_));
    }
    SetSource(cr, Font.Color);
    std::string utf8 = text.ToUtf8();
    cairo_save(cr);
    if (Font.Orientation != 0) {
        cairo_translate(cr, Px(x), Px(y));
        // Orientation counts tenths of a degree anticlockwise, while a positive Cairo angle turns
        // clockwise as y points down. So 900 becomes minus a quarter turn.
        cairo_rotate(cr, -Font.Orientation * M_PI / 1800.0);
        // With the move before it, this makes (x, y) the centre of the rotation. Underline and
        // strikeout are drawn before the restore and so turn along.
        cairo_translate(cr, -Px(x), -Px(y));
    }
    cairo_move_to(cr, Px(x), Px(y) + ascent);
    if (TCanvasWatch* watch = CanvasWatch()) {
        cairo_text_extents_t te;
        cairo_text_extents(cr, utf8.c_str(), &te);
        // A text without ink, such as one of spaces, is not told to the watch.
        if (te.width > 0 && te.height > 0) {
            // The glyphs' box in the surface's pixels: its corners through the
            // view's translation and the font's rotation.
            const double x0 = Px(x) + te.x_bearing, y0 = Px(y) + ascent + te.y_bearing;
            // Starts inverted and beyond the range Px allows, so the first corner sets all four
            // sides.
            double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
            for (const auto& [cx, cy] :
                 {std::pair{x0, y0}, std::pair{x0 + te.width, y0}, std::pair{x0, y0 + te.height},
                  std::pair{x0 + te.width, y0 + te.height}}) {
                double dx = cx, dy = cy;
                // Applies the context's whole matrix, so the origin of the view must not be added
                // again here.
                cairo_user_to_device(cr, &dx, &dy);
                left = std::min(left, dx);
                top = std::min(top, dy);
                right = std::max(right, dx);
                bottom = std::max(bottom, dy);
            }
            // To the nearest pixel edge: a glyph's faint antialiased fringe
            // does not count.
            const TRect ink{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                            static_cast<int>(std::lround(right)),
                            static_cast<int>(std::lround(bottom))};
            // Inside TextRect the clip is narrower than the view's and is taken from textClip;
            // otherwise the view's clip holds.
            watch->TextDrawn(*this, text, ink, impl_->textClip.value_or(impl_->Clip()));
        }
    }
    cairo_show_text(cr, utf8.c_str());
    // Showing text leaves a current point at its end, and the path is not part of what
    // cairo_restore brings back. An ellipse drawn next would be joined to that point by a line.
    cairo_new_path(cr);
    // Thickness grows with the font: 13 pixels give 1, the least, and 28 pixels give 2.
    double line = std::max(1.0, pixels / 14.0);
    cairo_set_line_width(cr, line);
    cairo_set_dash(cr, nullptr, 0, 0);
    if (Font.Style.Contains(fsUnderline)) {
        cairo_move_to(cr, Px(x), Px(y) + ascent + line + 0.5);
        cairo_rel_line_to(cr, width, 0);
        cairo_stroke(cr);
    }
    if (Font.Style.Contains(fsStrikeOut)) {
        // Measured from the top of the text, so the line runs at about a third of the ascent above
        // the baseline.
        cairo_move_to(cr, Px(x), Px(y) + ascent * 0.65);
        cairo_rel_line_to(cr, width, 0);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Aligns x, fills the background with the brush and draws the text over it. The pen position ends
// at the right edge of the text, also without a surface; with TA_RIGHT this is the x that was
// passed.
void TCanvas::TextOut(int x, int y, const UnicodeString& text) {
    TSize size = TextExtent(text);
    if (TextAlign == TA_RIGHT)
        x -= size.cx;
    else if (TextAlign == TA_CENTER)
        x -= size.cx / 2;
    if (impl_->cr) {
        FillRect(TRect{x, y, x + size.cx, y + size.cy});
        ShowText(x, y, text, size.cx);
    }
    PenPos = TPoint{x + size.cx, y};
}

// Draws text cut to r over a background that fills the whole of r, not just the text's extent.
// Unlike TextOut it takes x as the left edge whatever TextAlign says and leaves the pen position
// alone.
void TCanvas::TextRect(const TRect& r, int x, int y, const UnicodeString& text) {
    cairo_t* cr = impl_->cr;
    if (!cr)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, Px(r.Left), Px(r.Top), Px(r.Right) - Px(r.Left), Px(r.Bottom) - Px(r.Top));
    // Narrows the clip of the current view and cannot widen it; the restore at the end brings the
    // view's clip back.
    cairo_clip(cr);
    FillRect(r);
    // Set after the background and cleared after the text, so that a later TextOut is reported
    // with its view's clip again.
    impl_->textClip = impl_->Absolute(r);
    ShowText(x, y, text, TextWidth(text));
    impl_->textClip.reset();
    cairo_restore(cr);
}

int TCanvas::TextWidth(const UnicodeString& text) {
    return TextExtent(text).cx;
}
int TCanvas::TextHeight(const UnicodeString& text) {
    return TextExtent(text).cy;
}
// Needs no surface, so layout can be computed before one exists.
TSize TCanvas::TextExtent(const UnicodeString& text) {
    return TextMeasurer::Instance().TextExtent(Font, text, dpi_);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    StretchDraw(TRect{x, y, x + bitmap.Width(), y + bitmap.Height()}, bitmap);
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap& bitmap) {
    cairo_t* cr = impl_->cr;
    // Null for a bitmap without pixels or one too large for Cairo, and then nothing is drawn.
    cairo_surface_t* src = bitmap.canvas_.impl_->surface;
    if (!cr || !src || r.IsEmpty())
        return;
    // Makes drawing still pending on the source reach its pixels before they are read.
    cairo_surface_flush(src);
    // Drawing a bitmap onto itself reads from a copy.
    cairo_surface_t* copy = nullptr;
    if (src == impl_->surface) {
        copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.Width(), bitmap.Height());
        cairo_t* c = cairo_create(copy);
        cairo_set_source_surface(c, src, 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
        src = copy;
    }
    // Source pixels are mapped by moving to r's corner and scaling: a bitmap 10 wide in a
    // rectangle 30 wide scales by 3. The clip keeps the result from spilling over r's edges.
    cairo_save(cr);
    cairo_rectangle(cr, Px(r.Left), Px(r.Top), Px(r.Right) - Px(r.Left), Px(r.Bottom) - Px(r.Top));
    cairo_clip(cr);
    cairo_translate(cr, Px(r.Left), Px(r.Top));
    cairo_scale(cr, double(r.Width()) / bitmap.Width(), double(r.Height()) / bitmap.Height());
    cairo_set_source_surface(cr, src, 0, 0);
    // Each target pixel takes one source pixel without blending. The filter belongs to the pattern
    // that the line above creates, so it has to be set after it.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    if (copy)
        cairo_surface_destroy(copy);
    impl_->Painted(*this, r, true);
}

// Works on metafile canvases alone; on others, and for a picture drawn into itself, it does
// nothing.
void TCanvas::Draw(int x, int y, const TMetafile& picture) {
    TMetafile* target = impl_->picture;
    if (!impl_->cr || !target || &picture == target)
        return;
    // The page drawn so far is closed, the picture's pages join the target's
    // and this canvas goes on on a new page above them, in the same views.
    cairo_destroy(impl_->cr);
    // Cleared at once, so the context is not destroyed a second time should a step below throw.
    impl_->cr = nullptr;
    // Finishing makes Cairo write the end of the SVG, so the closed page's text is complete.
    cairo_surface_finish(impl_->surface);
    cairo_surface_destroy(impl_->surface);
    const TPoint o = impl_->Origin();
    // A copy, as the offsets are changed for this placement and the source picture must keep its
    // own. The page texts themselves are shared.
    std::vector<TMetafile::Piece> pieces = picture.pieces_;
    for (TMetafile::Piece& p : pieces) {
        p.dx += o.X + x;
        p.dy += o.Y + y;
    }
    // The order of pieces is the order of painting. A target with page A that takes in X and Y and
    // then opens B holds A, X, Y, B, so this must come before OpenPiece.
    target->pieces_.insert(target->pieces_.end(), pieces.begin(), pieces.end());
    impl_->surface = static_cast<cairo_surface_t*>(target->OpenPiece());
    cairo_t* cr = impl_->cr = cairo_create(impl_->surface);
    // The new context has no saved states, so each open view is set up as PushView did. Without
    // this the coming PopView calls would restore more often than was saved. Clips are in surface
    // pixels, hence the identity matrix before each.
    for (const Impl::View& v : impl_->views) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, v.clip.Left, v.clip.Top, v.clip.Width(), v.clip.Height());
        cairo_clip(cr);
        cairo_translate(cr, v.origin.X, v.origin.Y);
    }
}

// Replays the recorded drawing scaled to r, so lines and text are drawn at the final size instead
// of enlarging pixels.
void TCanvas::StretchDraw(const TRect& r, const TVectorPicture& picture) {
    cairo_t* cr = impl_->cr;
    cairo_surface_t* src = picture.canvas_.impl_->surface;
    // A picture replayed into itself would record itself without end.
    if (!cr || !src || src == impl_->surface || r.IsEmpty() || picture.Width() <= 0 ||
        picture.Height() <= 0)
        return;
    cairo_surface_flush(src);
    cairo_save(cr);
    cairo_rectangle(cr, Px(r.Left), Px(r.Top), Px(r.Right) - Px(r.Left), Px(r.Bottom) - Px(r.Top));
    cairo_clip(cr);
    cairo_translate(cr, Px(r.Left), Px(r.Top));
    cairo_scale(cr, double(r.Width()) / picture.Width(), double(r.Height()) / picture.Height());
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Lets the canvas draw on a surface made elsewhere. The canvas takes a reference of its own and
// the caller still has to release its one. A null surface just detaches the current one.
void TCanvas::BindPageSurface(void* cairoSurface, int width, int height) {
    impl_->Release();
    auto* surface = static_cast<cairo_surface_t*>(cairoSurface);
    if (!surface)
        return;
    impl_->surface = cairo_surface_reference(surface);
    impl_->cr = cairo_create(surface);
    impl_->width = width;
    impl_->height = height;
}

namespace {
// SVG and recording surfaces have no pixel buffer, so reading pixels, setting them and flood
// filling are limited to images. Null gives false.
bool IsImage(cairo_surface_t* surface) {
    return surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE;
}
} // namespace

TColor TCanvas::Pixel(int x, int y) const {
    TPoint o = impl_->Origin();
    x += o.X;
    y += o.Y;
    if (!IsImage(impl_->surface) || x < 0 || y < 0 || x >= impl_->width || y >= impl_->height)
        return clNone;
    cairo_surface_flush(impl_->surface);
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    int stride = cairo_image_surface_get_stride(impl_->surface);
    std::uint32_t v;
    // A pixel is one 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
    // 0x00FF8000 reads as (255, 128, 0). The top byte is unused.
    std::memcpy(&v, data + y * stride + x * 4, 4);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    TPoint o = impl_->Origin();
    x += o.X;
    y += o.Y;
    if (!IsImage(impl_->surface) || x < 0 || y < 0 || x >= impl_->width || y >= impl_->height)
        return;
    // Cairo requires a flush before its buffer is changed from outside and the dirty mark after,
    // or it may go on using what it held before.
    cairo_surface_flush(impl_->surface);
    unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    int stride = cairo_image_surface_get_stride(impl_->surface);
    TColor c = ColorToRGB(color);
    std::uint32_t v = (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
                      std::uint32_t(GetBValue(c));
    std::memcpy(data + y * stride + x * 4, &v, 4);
    cairo_surface_mark_dirty_rectangle(impl_->surface, x, y, 1, 1);
}

// Fills from (x, y) to the four direct neighbours, so the fill does not slip through a diagonal
// gap. With fsSurface it spreads over pixels equal to color; otherwise it spreads until it meets
// color as a border. The brush gives the fill colour.
void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
    if (Brush.Style == bsClear || !IsImage(impl_->surface))
        return;
    TPoint o = impl_->Origin();
    x += o.X;
    y += o.Y;
    TRect clip = impl_->Clip();
    // The buffer is indexed directly below, so the area must lie within the surface. An empty clip
    // rejects any start point.
    clip.Left = std::max(clip.Left, 0);
    clip.Top = std::max(clip.Top, 0);
    clip.Right = std::min(clip.Right, impl_->width);
    clip.Bottom = std::min(clip.Bottom, impl_->height);
    if (x < clip.Left || y < clip.Top || x >= clip.Right || y >= clip.Bottom)
        return;
    cairo_surface_flush(impl_->surface);
    unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    const int stride = cairo_image_surface_get_stride(impl_->surface);
    auto rgbOf = [](TColor c) {
        c = ColorToRGB(c);
        return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
               std::uint32_t(GetBValue(c));
    };
    auto at = [&](int px, int py) {
        std::uint32_t v;
        std::memcpy(&v, data + py * stride + px * 4, 4);
        // The unused top byte is masked out so that it cannot make equal colours differ.
        return v & 0xFFFFFFu;
    };
    const std::uint32_t key = rgbOf(color);
    const std::uint32_t fill = rgbOf(Brush.Color);
    auto fillable = [&](int px, int py) {
        const std::uint32_t v = at(px, py);
        return style == fsSurface ? v == key : v != key;
    };
    // Each pixel is looked at once, so pixels that already have the fill
    // colour neither stop a border fill nor make a surface fill loop.
    const int w = clip.Width();
    std::vector<char> seen(std::size_t(w) * std::size_t(clip.Height()), 0);
    // An explicit list instead of recursion, so a large area cannot exhaust the call stack.
    std::vector<TPoint> open{{x, y}};
    while (!open.empty()) {
        const TPoint p = open.back();
        open.pop_back();
        // Neighbours are added unchecked and tested here, before either seen or the buffer is
        // indexed.
        if (p.X < clip.Left || p.Y < clip.Top || p.X >= clip.Right || p.Y >= clip.Bottom)
            continue;
        // Position within the clip, not the surface: with clip.Left 10 and w 5, the pixel at x 12
        // in the second row has index 7.
        char& visited =
            seen[std::size_t(p.Y - clip.Top) * std::size_t(w) + std::size_t(p.X - clip.Left)];
        if (visited || !fillable(p.X, p.Y))
            continue;
        visited = 1;
        std::memcpy(data + p.Y * stride + p.X * 4, &fill, 4);
        open.push_back({p.X + 1, p.Y});
        open.push_back({p.X - 1, p.Y});
        open.push_back({p.X, p.Y + 1});
        open.push_back({p.X, p.Y - 1});
    }
    cairo_surface_mark_dirty_rectangle(impl_->surface, clip.Left, clip.Top, clip.Width(),
                                       clip.Height());
}

// The visible part in the view's own coordinates, the reverse of Absolute. A view whose left 5
// pixels are hidden by its parent gets Left 5, not 0.
TRect TCanvas::ClipRect() const {
    if (!impl_->cr)
        return TRect{};
    TRect c = impl_->Clip();
    TPoint o = impl_->Origin();
    return TRect{c.Left - o.X, c.Top - o.Y, c.Right - o.X, c.Bottom - o.Y};
}

// Makes r's corner the new origin and narrows the clip to r. Views nest: with the origin at (10,
// 10), an r starting at (5, 5) moves it to (15, 15). Each call needs one PopView.
void TCanvas::PushView(const TRect& r) {
    TPoint o = impl_->Origin();
    TRect abs{r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y};
    TRect clip = IntersectRect(abs, impl_->Clip());
    // The origin comes from the uncut rectangle, so content keeps its place when part of the view
    // is hidden. The entry is added even without a context, so that PopView finds it.
    impl_->views.push_back({clip, TPoint{abs.Left, abs.Top}});
    if (cairo_t* cr = impl_->cr) {
        cairo_save(cr);
        // The rectangle is in surface pixels, so the outer view's translation has to be taken out
        // first; otherwise it would count twice.
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, clip.Left, clip.Top, clip.Width(), clip.Height());
        cairo_clip(cr);
        cairo_translate(cr, abs.Left, abs.Top);
    }
}

// A call without a pushed view is ignored, which also keeps cairo_restore from running without its
// save.
void TCanvas::PopView() {
    if (impl_->views.empty())
        return;
    impl_->views.pop_back();
    if (impl_->cr)
        cairo_restore(impl_->cr);
}

// -------------------------------------------------------------------- bitmap

TBitmap::TBitmap() = default;
TBitmap::TBitmap(int width, int height) {
    SetSize(width, height);
}
TBitmap::~TBitmap() = default;

// Connects the canvas to the current pixels and size. The surface uses data_ in place without a
// copy, so data_ must not be reallocated while it exists: callers release first, change the buffer
// and then call this.
void TBitmap::Rebind() {
    TCanvas::Impl& c = *canvas_.impl_;
    c.Release();
    if (width_ <= 0 || height_ <= 0)
        return;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data_.data()),
                                            CAIRO_FORMAT_RGB24, width_, height_, width_ * 4);
    // Cairo holds no image with a side above 32767 pixels. Such a bitmap
    // keeps its pixels without a surface, so drawing on it does nothing; a
    // context in error would allocate on every call that hands back an
    // object (the source pattern) and never free it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return;
    }
    c.surface = surface;
    c.cr = cr;
    c.width = width_;
    c.height = height_;
}

// Keeps the pixels common to both sizes, from the top left, and makes the rest white. Negative
// sides count as 0, and the same size returns without touching anything. Up to 2^28 pixels are
// accepted, so 16384 by 16384 just passes. Views pushed on the canvas are lost when the size
// changes.
void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == width_ && height == height_)
        return;
    // Data above a sane limit would only come from bad input.
    if (static_cast<long long>(width) * height > (1LL << 28))
        throw EInvalidGraphic("Bitmap too large");
    if (canvas_.impl_->surface)
        cairo_surface_flush(canvas_.impl_->surface);
    // Built before anything is released, so a failed allocation leaves the bitmap as it was.
    std::vector<std::uint32_t> data(static_cast<size_t>(width) * height, 0xFFFFFF);
    for (int y = 0; y < std::min(height, height_); ++y)
        std::copy_n(data_.begin() + static_cast<size_t>(y) * width_, std::min(width, width_),
                    data.begin() + static_cast<size_t>(y) * width);
    // The surface points into the old buffer, which is freed at the end of this method once it has
    // been swapped out.
    canvas_.impl_->Release();
    data_.swap(data);
    width_ = width;
    height_ = height;
    Rebind();
}

// Copies pixels and size, not the canvas's pen, brush or font. The surface goes first, as the
// assignment may move the buffer it points to.
void TBitmap::Assign(const TBitmap& other) {
    if (&other == this)
        return;
    if (other.canvas_.impl_->surface)
        cairo_surface_flush(other.canvas_.impl_->surface);
    canvas_.impl_->Release();
    data_ = other.data_;
    width_ = other.width_;
    height_ = other.height_;
    Rebind();
}

// Flushes first, so the caller sees what has been drawn so far. Later drawing changes the same
// vector, and SetSize, Assign or loading replaces its contents.
const std::vector<std::uint32_t>& TBitmap::Data() const {
    if (canvas_.impl_->surface)
        cairo_surface_flush(canvas_.impl_->surface);
    return data_;
}

TColor TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clNone;
    std::uint32_t v = Data()[static_cast<size_t>(y) * width_ + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Takes bitmap coordinates whatever view is pushed, and writes to the buffer itself, so it also
// works on a bitmap too large to have a surface.
void TBitmap::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    if (canvas_.impl_->surface)
        cairo_surface_flush(canvas_.impl_->surface);
    TColor c = ColorToRGB(color);
    data_[static_cast<size_t>(y) * width_ + x] = (std::uint32_t(GetRValue(c)) << 16) |
                                                 (std::uint32_t(GetGValue(c)) << 8) |
                                                 std::uint32_t(GetBValue(c));
    if (canvas_.impl_->surface)
        cairo_surface_mark_dirty_rectangle(canvas_.impl_->surface, x, y, 1, 1);
}

namespace {

// Low byte first whatever the machine's byte order: 0x1234 is stored as 34 12.
void Put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
std::uint32_t Get32(const std::string& s, size_t at) {
    // The casts matter where char is signed: a byte of 0xFF would otherwise widen to -1 and set
    // the bits above it. The caller must make sure that four bytes exist at this place.
    return std::uint32_t(std::uint8_t(s[at])) | (std::uint32_t(std::uint8_t(s[at + 1])) << 8) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 3])) << 24);
}
unsigned Get16(const std::string& s, size_t at) {
    return unsigned(std::uint8_t(s[at])) | (unsigned(std::uint8_t(s[at + 1])) << 8);
}

} // namespace

void TBitmap::SaveToFile(const UnicodeString& file) const {
    const std::vector<std::uint32_t>& data = Data();
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) with the low
    // two bits cleared is 16.
    size_t rowBytes = (static_cast<size_t>(width_) * 3 + 3) & ~size_t(3);
    size_t imageBytes = rowBytes * height_;
    std::string out;
    // 54 is the 14 bytes of the file header plus the 40 of the info header, and so also the offset
    // where pixels start.
    out.reserve(54 + imageBytes);
    out += "BM";
    Put32(out, static_cast<std::uint32_t>(54 + imageBytes));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width_));
    Put32(out, static_cast<std::uint32_t>(height_));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(imageBytes));
    Put32(out, 3780); // 96 dpi in pixels per metre
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    // The height is written as a positive number, which means that the bottom row is stored first.
    for (int y = height_ - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < width_; ++x) {
            std::uint32_t v = data[static_cast<size_t>(y) * width_ + x];
            out += char(v & 0xFF);
            out += char((v >> 8) & 0xFF);
            out += char((v >> 16) & 0xFF);
        }
        out.resize(start + rowBytes, '\0');
    }
    std::ofstream f(file.ToUtf8(), std::ios::binary | std::ios::trunc);
    // Flushing inside the test brings out errors such as a full disk, which the stream's
    // destructor would swallow.
    if (!f || !f.write(out.data(), static_cast<std::streamsize>(out.size())) || !f.flush())
        throw EFOpenError(UnicodeString("Cannot write file ") + file);
}

// Reads uncompressed 24 and 32 bit files. Everything is checked and decoded into a local buffer
// first, so a refused file leaves the bitmap unchanged.
void TBitmap::LoadFromFile(const UnicodeString& file) {
    // Regular files only (EFOpenError naming the file otherwise).
    const std::string s = LoadFileBytes(file);
    auto bad = [&] { return EInvalidGraphic(UnicodeString("Not a supported bitmap: ") + file); };
    // With 54 bytes present, the fixed header fields below can be read without further checks.
    if (s.size() < 54 || s[0] != 'B' || s[1] != 'M')
        throw bad();
    std::uint32_t offset = Get32(s, 10);
    std::uint32_t header = Get32(s, 14);
    // Added in 64 bits, so a header size close to 2^32 cannot wrap round and pass.
    if (header < 40 || 14ull + header > s.size())
        throw bad();
    auto width = static_cast<std::int32_t>(Get32(s, 18));
    auto height = static_cast<std::int32_t>(Get32(s, 22));
    unsigned planes = Get16(s, 26), bits = Get16(s, 28);
    std::uint32_t compression = Get32(s, 30);
    // INT32_MIN is refused because its negation does not fit an int. Other negative heights are
    // allowed and mean that the top row is stored first.
    if (planes != 1 || (bits != 24 && bits != 32) || compression != 0 || width < 0 ||
        height == INT32_MIN)
        throw bad();
    bool topDown = height < 0;
    int h = topDown ? -height : height;
    if (static_cast<long long>(width) * h > kMaxPixels)
        throw bad();
    // An image without pixels is empty, whatever its other side claims:
    // millions of empty rows would only cost time here and in every later
    // pass over the rows.
    if (width == 0 || h == 0)
        width = h = 0;
    size_t bytesPerPixel = bits / 8;
    size_t rowBytes = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t(3);
    // The offset is checked first, so the subtraction cannot go below zero, and comparing with
    // what remains avoids adding to the offset.
    if (offset > s.size() || rowBytes * h > s.size() - offset)
        throw bad();
    std::vector<std::uint32_t> data(static_cast<size_t>(width) * h);
    for (int row = 0; row < h; ++row) {
        // With 3 rows stored bottom up, the first one in the file is y 2.
        int y = topDown ? row : h - 1 - row;
        size_t at = offset + rowBytes * row;
        // Advancing by the pixel size skips the fourth byte of 32 bit pixels, so transparency is
        // ignored.
        for (int x = 0; x < width; ++x, at += bytesPerPixel)
            data[static_cast<size_t>(y) * width + x] =
                std::uint32_t(std::uint8_t(s[at])) | (std::uint32_t(std::uint8_t(s[at + 1])) << 8) |
                (std::uint32_t(std::uint8_t(s[at + 2])) << 16);
    }
    canvas_.impl_->Release();
    data_.swap(data);
    width_ = width;
    height_ = h;
    Rebind();
}

// Encodes in memory and then hands the finished file over, so a failed encoding does not touch an
// existing file. Failures come back as false, also for an empty bitmap.
bool SaveBitmapToPng(const TBitmap& bitmap, const UnicodeString& file) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return false;
    const auto& data = bitmap.Data();
    // Wraps the bitmap's pixels without a copy. The const is cast away to fit Cairo's signature,
    // while the surface is just read. A bitmap with sides too large for Cairo gives a surface in
    // error, which the write reports.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(data.data())),
        CAIRO_FORMAT_RGB24, bitmap.Width(), bitmap.Height(), bitmap.Width() * 4);
    std::string png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* bytes, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes),
                                                       length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS)
        return false;
    // Replaced whole: whoever reads the picture meanwhile (a person, a
    // program watching the folder) sees the old complete file or the new one.
    try {
        SaveFileBytes(file, png);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

namespace {
// Gives Cairo exactly the bytes it asks for. One read may return fewer, so it goes on until all
// have come; the end of the file before that is an error, since the decoder still expects data.
cairo_status_t ReadFromDescriptor(void* closure, unsigned char* data, unsigned int length) {
    const int fd = *static_cast<int*>(closure);
    while (length > 0) {
        const ssize_t n = ::read(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return CAIRO_STATUS_READ_ERROR;
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

namespace {
// Whether the file starts as a PNG whose header chunk names at most
// kMaxPixels: a few kilobytes can hold a picture of billions of pixels,
// which the decoder would allocate before it reads them.
bool PngSizeAllowed(int fd) {
    std::uint8_t head[24];
    // Reading with pread does not move the file position, so the decoder afterwards still starts
    // at the first byte.
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
        std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const auto be32 = [](const std::uint8_t* p) {
        return std::uint64_t{p[0]} << 24 | std::uint64_t{p[1]} << 16 | std::uint64_t{p[2]} << 8 |
               p[3];
    };
    // Two 32-bit sides multiply within 64 bits.
    return be32(head + 16) * be32(head + 20) <= static_cast<std::uint64_t>(kMaxPixels);
}
} // namespace

bool LoadBitmapFromPng(TBitmap& bitmap, const UnicodeString& file) {
    // Cairo's own open would wait on a FIFO and read a device forever.
    int fd = OpenRegularFile(file.ToUtf8());
    if (fd < 0)
        return false;
    if (!PngSizeAllowed(fd)) {
        ::close(fd);
        return false;
    }
    // Cairo gets the address of fd, which is used during this call alone, so the descriptor can be
    // closed right after.
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadFromDescriptor, &fd);
    ::close(fd);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        TBitmap loaded(w, h);
        if (loaded.Canvas().HasSurface()) {
            // A second context on the bitmap's surface leaves the canvas's own state alone. The
            // new bitmap is white, so transparent parts of the picture end up white.
            cairo_t* cr = cairo_create(cairo_get_target(loaded.Canvas().impl_->cr));
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        // Reached just after a successful decode, so the caller's bitmap keeps its old content
        // otherwise.
        bitmap.Assign(loaded);
    }
    cairo_surface_destroy(s);
    return ok;
}

void TPngImage::SaveToFile(const UnicodeString& file) const {
    if (!SaveBitmapToPng(bitmap_, file))
        throw EFOpenError(UnicodeString("Cannot write file ") + file);
}

void TPngImage::LoadFromFile(const UnicodeString& file) {
    if (!LoadBitmapFromPng(bitmap_, file))
        throw EInvalidGraphic(UnicodeString("Not a readable PNG file: ") + file);
}

// ------------------------------------------------------------------ picture

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

namespace {
// Cairo identifies the attached data by this object's address; its value does not matter.
const cairo_user_data_key_t kSinkKey{};

// Receives the SVG piece by piece as Cairo writes it, the last part not before the surface is
// finished.
cairo_status_t AppendToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<std::shared_ptr<std::string>*>(closure);
    (*sink)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

// Starts a page of the picture's current size, at least 1 by 1. The returned surface carries one
// reference that the caller must release.
void* TMetafile::OpenPiece() {
    auto text = std::make_shared<std::string>();
    // The surface keeps its own handle on the text, so a picture freed
    // while a canvas still draws leaves nothing dangling.
    auto* sink = new std::shared_ptr<std::string>(text);
    cairo_surface_t* s = cairo_svg_surface_create_for_stream(
        AppendToSink, sink, std::max(1, width_), std::max(1, height_));
    // Ties the handle's life to the surface: it is deleted when the last reference to the surface
    // goes.
    cairo_surface_set_user_data(
        s, &kSinkKey, sink, [](void* p) { delete static_cast<std::shared_ptr<std::string>*>(p); });
    // Page sizes are then written in the same unit as the outer document's in SvgText, so a nested
    // page is not scaled.
    cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PX);
    // Added before anything is drawn, which fixes the page's place in the painting order. Its text
    // fills up later through the shared handle.
    pieces_.push_back({text, 0, 0});
    return s;
}

namespace {
// 0.01 mm per pixel at 96 pixels per inch: 2540 / 96.
int PixelsToHundredthsMm(int px) {
    // 96 pixels are an inch and give 2540; 100 give 2645.8, rounded to 2646, which converts back
    // to 100.
    return static_cast<int>(std::lround(px * 2540.0 / 96.0));
}
int HundredthsMmToPixels(int v) {
    return std::max(0, static_cast<int>(std::lround(v * 96.0 / 2540.0)));
}

} // namespace

int TMetafile::MMWidth() const {
    return PixelsToHundredthsMm(width_);
}
int TMetafile::MMHeight() const {
    return PixelsToHundredthsMm(height_);
}
// Pages already opened keep the size they were made with; the new one holds for later pages and
// for the document written by SvgText.
void TMetafile::SetMMWidth(int v) {
    width_ = HundredthsMmToPixels(v);
}
void TMetafile::SetMMHeight(int v) {
    height_ = HundredthsMmToPixels(v);
}
// Judged by the size alone: a picture with a size but no pages is not empty.
bool TMetafile::Empty() const {
    return width_ == 0 || height_ == 0;
}

void TMetafile::Assign(const TMetafile& other) {
    if (&other == this)
        return;
    // Copies the list but shares the page texts, so a page that a canvas is still recording goes
    // on filling in both pictures.
    pieces_ = other.pieces_;
    width_ = other.width_;
    height_ = other.height_;
}

namespace {
// One page as an element of a larger document: without its XML
// declaration, at (dx, dy), its ids made unique by a prefix.
std::string NestedPage(const std::string& svg, int dx, int dy, const std::string& prefix) {
    size_t start = svg.find("<svg");
    // A page without an svg element yet contributes nothing, and SvgText leaves it out.
    if (start == std::string::npos)
        return {};
    std::string out = svg.substr(start);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    // 4 is the length of "<svg", so the position becomes the first attributes of that element.
    out.insert(4, " x=\"" + std::to_string(dx) + "\" y=\"" + std::to_string(dy) + "\"");
    // Definitions and both kinds of reference get the same prefix, or links would break. With p1-,
    // id="a" becomes id="p1-a" and url(#a) becomes url(#p1-a). Without it, equal ids on two pages
    // would make one page use the other's glyphs or clips.
    for (const char* mark : {"id=\"", "href=\"#", "url(#"}) {
        const std::string m = mark;
        for (size_t at = out.find(m); at != std::string::npos; at = out.find(m, at + 1))
            out.insert(at + m.size(), prefix);
    }
    return out;
}
} // namespace

// Builds one document with the pages nested in painting order, so later ones lie on top. A page
// still being recorded is not complete before its canvas is destroyed.
std::string TMetafile::SvgText() const {
    const std::string w = std::to_string(std::max(1, width_));
    const std::string h = std::to_string(std::max(1, height_));
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                      w + "px\" height=\"" + h + "px\" viewBox=\"0 0 " + w + " " + h +
                      "\" version=\"1.1\">\n";
    for (size_t i = 0; i < pieces_.size(); ++i) {
        // The prefix comes from the position in the list, so a page that was placed twice still
        // gets different ids.
        std::string page = NestedPage(*pieces_[i].svg, pieces_[i].dx, pieces_[i].dy,
                                      std::string("p").append(std::to_string(i)).append("-"));
        if (!page.empty())
            out += page + "\n";
    }
    out += "</svg>\n";
    return out;
}

void TMetafile::SaveToFile(const UnicodeString& file) const {
    std::string text = SvgText();
    std::ofstream f(file.ToUtf8(), std::ios::binary | std::ios::trunc);
    if (!f || !f.write(text.data(), static_cast<std::streamsize>(text.size())) || !f.flush())
        throw EFOpenError(UnicodeString("Cannot write file ") + file);
}

TMetafileCanvas::TMetafileCanvas(TMetafile& picture) {
    void* page = picture.OpenPiece();
    BindPageSurface(page, std::max(1, picture.Width()), std::max(1, picture.Height()));
    // Gives up the reference from OpenPiece; the canvas holds its own from the line above.
    cairo_surface_destroy(static_cast<cairo_surface_t*>(page));
    // Must follow BindPageSurface, which clears this link. Drawing another metafile adds pages to
    // the picture through it, so the picture has to live as long as the canvas draws.
    impl_->picture = &picture;
}

TMetafileCanvas::~TMetafileCanvas() {
    // Finishing writes the page's end into its text.
    if (impl_->cr) {
        cairo_destroy(impl_->cr);
        // Prevents a second destroy when the surface is detached below.
        impl_->cr = nullptr;
    }
    if (impl_->surface)
        cairo_surface_finish(impl_->surface);
    BindPageSurface(nullptr, 0, 0);
}

// ----------------------------------------------------------- vector picture

TVectorPicture::TVectorPicture(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
    // Without an area the canvas gets no surface: drawing on it does nothing, and StretchDraw
    // skips such a picture.
    if (width_ == 0 || height_ == 0)
        return;
    const cairo_rectangle_t page{0, 0, double(width_), double(height_)};
    // The content has alpha, so places that were not drawn on let the target show through when the
    // picture is replayed.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &page);
    canvas_.BindPageSurface(recording, width_, height_);
    cairo_surface_destroy(recording);
}

TVectorPicture::~TVectorPicture() = default;

// Changes the lightness and keeps hue and saturation, with n in thousandths, limited to 1000
// either way. With scale, n moves it that share of the way to white or black; without, n is added.
// Grey 128 gives 64 for n -500 with scale, and 179 for n 200 without.
TColor ColorAdjustLuma(TColor color, int n, bool scale) {
    const TColor rgb = ColorToRGB(color);
    n = std::clamp(n, -1000, 1000);
    // Returns early, so an unchanged colour is not put through the conversion and its rounding.
    if (n == 0)
        return rgb;
    const double r = GetRValue(rgb) / 255.0, g = GetGValue(rgb) / 255.0, b = GetBValue(rgb) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double l = (hi + lo) / 2;
    double h = 0, sat = 0;
    // For a grey the hue has no meaning and d would be 0, so both stay 0 and the division is
    // skipped.
    if (hi > lo) {
        const double d = hi - lo;
        sat = l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
        // Hue in sixths of the colour circle, from the strongest channel. Adding 6 keeps it from
        // being negative when blue exceeds green: (255, 0, 128) gives about 5.5.
        if (hi == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (hi == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    const double k = n / 1000.0;
    const double l2 = std::clamp(scale ? (k > 0 ? l + (1 - l) * k : l * (1 + k)) : l + k, 0.0, 1.0);
    double r2 = l2, g2 = l2, b2 = l2;
    if (sat > 0) {
        // q and p are the highest and lowest channel values, with l2 halfway between. Pure red
        // with n 500 and scale has l2 0.75, so q is 1 and p 0.5, and the result is (255, 128,
        // 128).
        const double q = l2 <= 0.5 ? l2 * (1 + sat) : l2 + sat - l2 * sat;
        const double p = 2 * l2 - q;
        auto channel = [&](double t) {
            // Wraps the hue into 0 to 1, as the calls below shift it by a third either way.
            t -= std::floor(t);
            if (t < 1.0 / 6)
                return p + (q - p) * 6 * t;
            if (t < 0.5)
                return q;
            if (t < 2.0 / 3)
                return p + (q - p) * (2.0 / 3 - t) * 6;
            return p;
        };
        r2 = channel(h + 1.0 / 3);
        g2 = channel(h);
        b2 = channel(h - 1.0 / 3);
    }
    auto byte = [](double v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return RGB(byte(r2), byte(g2), byte(b2));
}

// Fills lines greedily, measuring with the canvas's current font. Only spaces separate words, and
// a run of them counts as one. Text that is empty or all spaces gives no lines.
std::vector<UnicodeString> WrapWords(TCanvas& canvas, const UnicodeString& text, int width) {
    std::vector<UnicodeString> lines;
    std::u16string line;
    const std::u16string& all = text.u16();
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::size_t start = all.find_first_not_of(u' ', pos);
        if (start == std::u16string::npos)
            break;
        std::size_t end = all.find(u' ', start);
        if (end == std::u16string::npos)
            end = all.size();
        const std::u16string word = all.substr(start, end - start);
        const std::u16string joined = line.empty() ? word : line + u' ' + word;
        // The whole joined line is measured, not the sum of its words. A word wider than width is
        // not split: on an empty line it is taken as it is and gets a line of its own.
        if (!line.empty() && canvas.TextWidth(UnicodeString(joined)) > width) {
            lines.emplace_back(line);
            line = word;
        } else {
            line = joined;
        }
        // Stays on the space after the word, which the next search skips; at the end of the text
        // it ends the loop.
        pos = end;
    }
    // The last line has not met a word that pushed it out, so it is added here.
    if (!line.empty())
        lines.emplace_back(line);
    return lines;
}
