#include "CanvasWatch.h"
#include "Graphics.h"
#include "NonRegularFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("pxgraphics_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    UnicodeString File(const char* name) const { return UnicodeString((path_ / name).string()); }
    std::string Path(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

TColor Pattern(int x, int y) {
    return RGB(x * 37 % 256, y * 59 % 256, (x + y) * 11 % 256);
}

} // namespace

TEST(TextMeasurerTest, WidthsAndHeightsFollowTheFont) {
    TextMeasurer& m = TextMeasurer::Instance();
    TFont font;
    font.Size = 10;
    EXPECT_EQ(m.TextWidth(font, ""), 0);
    EXPECT_GT(m.TextHeight(font, ""), 0);
    // Advances add up (each width is rounded on its own).
    int a = m.TextWidth(font, "Amplitude"), b = m.TextWidth(font, " 12.5 dB");
    EXPECT_NEAR(m.TextWidth(font, "Amplitude 12.5 dB"), a + b, 1);
    EXPECT_GT(m.TextWidth(font, "WWW"), m.TextWidth(font, "iii"));

    TFont bold = font;
    bold.Style << fsBold;
    EXPECT_GT(m.TextWidth(bold, "Amplitude"), a);
    TFont big = font;
    big.Size = 20;
    EXPECT_GT(m.TextHeight(big, "x"), m.TextHeight(font, "x"));
    // Twice the resolution, twice the pixels (the pixel size is rounded).
    double scale = double(TextMeasurer::PixelSize(10, 192)) / TextMeasurer::PixelSize(10, 96);
    EXPECT_NEAR(m.TextWidth(font, "Amplitude", 192), scale * a, 2);
    // Every font name is the same face.
    TFont other = font;
    other.Name = "Courier New";
    EXPECT_EQ(m.TextWidth(other, "Amplitude"), a);
    EXPECT_EQ(m.TextExtent(font, "Amplitude"), (TSize{a, m.TextHeight(font, "Amplitude")}));
}

TEST(TextMeasurerTest, CanvasMeasuresWithTheSharedMeasurer) {
    TBitmap bitmap(10, 10);
    TCanvas bare;
    for (TCanvas* c : {&bitmap.Canvas(), &bare}) {
        c->Font.Size = 9;
        EXPECT_EQ(c->TextWidth("Zeit [s]"),
                  TextMeasurer::Instance().TextWidth(c->Font, "Zeit [s]"));
        EXPECT_EQ(c->TextHeight("Zeit [s]"),
                  TextMeasurer::Instance().TextHeight(c->Font, "Zeit [s]"));
    }
    TCanvas printer(600);
    printer.Font.Size = 9;
    EXPECT_GT(printer.TextWidth("Zeit [s]"), 5 * bare.TextWidth("Zeit [s]"));
}

TEST(FontTest, HeightAndSizeConvertAtTheScreenResolution) {
    TFont f;
    f.Size = 8;
    EXPECT_EQ(f.Height(), -11);
    f.SetHeight(-16);
    EXPECT_EQ(f.Size, 12);
    f.SetHeight(-11);
    EXPECT_EQ(f.Size, 8);
    TFontStyles s{fsBold, fsUnderline};
    EXPECT_TRUE(s.Contains(fsBold));
    EXPECT_FALSE(s.Contains(fsItalic));
    s >> fsBold;
    EXPECT_FALSE(s.Contains(fsBold));
}

TEST(ColorTest, SystemColoursMapToThePalette) {
    EXPECT_EQ(clBtnFace, -16777201);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToRGB(clNone), clWhite);
    EXPECT_EQ(GetRValue(clRed), 255);
    EXPECT_EQ(GetBValue(clNavy), 128);
}

TEST(CanvasTest, RectanglesExcludeRightAndBottomEdge) {
    TBitmap b(20, 20);
    EXPECT_EQ(b.Pixel(0, 0), clWhite);
    b.Canvas().Brush.Color = clRed;
    b.Canvas().FillRect(TRect{2, 3, 6, 8});
    EXPECT_EQ(b.Pixel(2, 3), clRed);
    EXPECT_EQ(b.Pixel(5, 7), clRed);
    EXPECT_EQ(b.Pixel(6, 7), clWhite);
    EXPECT_EQ(b.Pixel(5, 8), clWhite);
    EXPECT_EQ(b.Pixel(1, 3), clWhite);

    b.Canvas().Brush.Style = bsClear;
    b.Canvas().Pen.Color = clBlue;
    b.Canvas().Rectangle(10, 10, 15, 15);
    EXPECT_EQ(b.Pixel(10, 10), clBlue);
    EXPECT_EQ(b.Pixel(14, 14), clBlue);
    EXPECT_EQ(b.Pixel(12, 12), clWhite); // clear brush: inside untouched
    EXPECT_EQ(b.Pixel(15, 15), clWhite);
    EXPECT_EQ(b.Pixel(-1, 0), clNone);
}

TEST(CanvasTest, PushedViewsTranslateAndClip) {
    TBitmap b(40, 40);
    TCanvas& c = b.Canvas();
    EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 40, 40}));
    c.PushView(TRect{10, 10, 20, 20});
    EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 10, 10}));
    c.Brush.Color = clGreen;
    c.FillRect(TRect{-100, -100, 100, 100});
    c.PushView(TRect{5, 5, 50, 50}); // nested: clipped by the outer view
    EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 5, 5}));
    c.SetPixel(1, 1, clRed);
    EXPECT_EQ(c.Pixel(1, 1), clRed);
    c.PopView();
    c.PopView();
    EXPECT_EQ(b.Pixel(9, 9), clWhite);
    EXPECT_EQ(b.Pixel(10, 10), clGreen);
    EXPECT_EQ(b.Pixel(19, 19), clGreen);
    EXPECT_EQ(b.Pixel(20, 20), clWhite);
    EXPECT_EQ(b.Pixel(16, 16), clRed);
    c.PopView(); // one too many: ignored
    EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 40, 40}));
}

// What a canvas watch is told, kept for a test.
struct KeptWatch : TCanvasWatch {
    struct Text {
        UnicodeString text;
        TRect ink, clip;
    };
    std::vector<Text> texts;
    std::vector<TRect> areas;
    void TextDrawn(const TCanvas&, const UnicodeString& text, const TRect& ink,
                   const TRect& clip) override {
        texts.push_back({text, ink, clip});
    }
    void AreaPainted(const TCanvas&, const TRect& area) override { areas.push_back(area); }
};

// The box of the pixels that are at least half ink (black text on white).
TRect InkedPixels(const TBitmap& b) {
    TRect box{b.Width(), b.Height(), 0, 0};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (GetRValue(ColorToRGB(b.Pixel(x, y))) < 128) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box;
}

TEST(CanvasWatchTest, TellsTheInkOfTextsAndThePaintedAreasInSurfacePixels) {
    const struct {
        const char* what;
        int orientation;
    } cases[] = {{"level", 0}, {"turned up", 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap b(120, 120);
        KeptWatch watch;
        {
            ScopedCanvasWatch scope(&watch);
            b.Canvas().Brush.Color = clWhite;
            b.Canvas().FillRect(TRect{0, 0, 120, 120});
            b.Canvas().PushView(TRect{20, 30, 110, 110});
            b.Canvas().Brush.Style = bsClear;
            b.Canvas().Font.Orientation = c.orientation;
            b.Canvas().TextOut(10, c.orientation ? 70 : 5, "Wälzlager");
            b.Canvas().PopView();
        }
        ASSERT_EQ(watch.texts.size(), 1u);
        // Against the pixels drawn: the ink box within a pixel of them.
        const TRect inked = InkedPixels(b);
        const TRect& ink = watch.texts[0].ink;
        EXPECT_NEAR(ink.Left, inked.Left, 1);
        EXPECT_NEAR(ink.Top, inked.Top, 1);
        EXPECT_NEAR(ink.Right, inked.Right, 1);
        EXPECT_NEAR(ink.Bottom, inked.Bottom, 1);
        EXPECT_EQ(ink.Width() > ink.Height(), c.orientation == 0);
        // Clipped by the view; only the white fill was opaque.
        EXPECT_EQ(watch.texts[0].clip, (TRect{20, 30, 110, 110}));
        EXPECT_EQ(watch.areas, std::vector<TRect>{(TRect{0, 0, 120, 120})});
    }
}

TEST(CanvasWatchTest, ATextInARectIsClippedToItAndNothingIsToldWithoutAWatch) {
    TBitmap b(100, 40);
    KeptWatch watch;
    {
        ScopedCanvasWatch scope(&watch);
        b.Canvas().PushView(TRect{10, 10, 100, 40});
        b.Canvas().TextRect(TRect{0, 0, 30, 20}, 2, 2, "Effektivwert");
        // The view clips the painted area.
        b.Canvas().FillRect(TRect{-20, 0, 5, 5});
        b.Canvas().PopView();
    }
    b.Canvas().TextOut(0, 0, "unseen");
    ASSERT_EQ(watch.texts.size(), 1u);
    EXPECT_EQ(watch.texts[0].clip, (TRect{10, 10, 40, 30}));
    EXPECT_GT(watch.texts[0].ink.Right, 40);
    EXPECT_EQ(watch.areas, (std::vector<TRect>{TRect{10, 10, 40, 30}, TRect{10, 10, 15, 15}}));
    EXPECT_EQ(CanvasWatch(), nullptr);
}

// A black frame around (3..8, 3..6) on white with a blue pixel inside at (5, 4).
void DrawFloodFixture(TBitmap& b) {
    b.SetSize(14, 10);
    b.Canvas().Brush.Color = clWhite;
    b.Canvas().FillRect(TRect{0, 0, 14, 10});
    b.Canvas().Brush.Style = bsClear;
    b.Canvas().Pen.Color = clBlack;
    b.Canvas().Rectangle(2, 2, 10, 8);
    b.SetPixel(5, 4, clBlue);
    b.Canvas().Brush.Style = bsSolid;
}

TEST(CanvasTest, FloodFillBySurfaceOrBorder) {
    struct Case {
        const char* name;
        int x, y;
        TColor key;
        TFillStyle style;
        TColor inside, blueDot, outside;
    };
    const Case cases[] = {
        // Same colour only: the blue dot and the frame stop it.
        {"surface inside", 4, 3, clWhite, fsSurface, clRed, clBlue, clWhite},
        {"surface outside", 0, 0, clWhite, fsSurface, clWhite, clBlue, clRed},
        // Everything up to the border, other colours included.
        {"border inside", 4, 3, clBlack, fsBorder, clRed, clRed, clWhite},
        {"border on the border", 2, 2, clBlack, fsBorder, clWhite, clBlue, clWhite},
        {"surface of another colour", 4, 3, clGreen, fsSurface, clWhite, clBlue, clWhite},
        {"outside the surface", -1, 4, clWhite, fsSurface, clWhite, clBlue, clWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap b;
        DrawFloodFixture(b);
        b.Canvas().Brush.Color = clRed;
        b.Canvas().FloodFill(c.x, c.y, c.key, c.style);
        EXPECT_EQ(b.Pixel(3, 3), c.inside);
        EXPECT_EQ(b.Pixel(8, 6), c.inside);
        EXPECT_EQ(b.Pixel(5, 4), c.blueDot);
        EXPECT_EQ(b.Pixel(0, 0), c.outside);
        EXPECT_EQ(b.Pixel(13, 9), c.outside);
        EXPECT_EQ(b.Pixel(2, 2), clBlack);
        EXPECT_EQ(b.Pixel(9, 7), clBlack);
    }
}

TEST(CanvasTest, FloodFillKeepsToTheViewAndNeedsABrush) {
    TBitmap b;
    DrawFloodFixture(b);
    TCanvas& c = b.Canvas();
    c.Brush.Style = bsClear;
    c.FloodFill(4, 3, clWhite, fsSurface);
    EXPECT_EQ(b.Pixel(4, 3), clWhite);

    // The fill colour equal to the surface colour changes nothing and ends.
    c.Brush.Style = bsSolid;
    c.Brush.Color = clWhite;
    c.FloodFill(0, 0, clWhite, fsSurface);
    EXPECT_EQ(b.Pixel(0, 0), clWhite);

    // In a view the point is in view coordinates and the fill stops at its edge.
    c.Brush.Color = clGreen;
    c.PushView(TRect{0, 0, 6, 10});
    c.FloodFill(3, 3, clBlack, fsBorder);
    c.PopView();
    EXPECT_EQ(b.Pixel(3, 3), clGreen);
    EXPECT_EQ(b.Pixel(5, 4), clGreen);
    EXPECT_EQ(b.Pixel(6, 3), clWhite);
    EXPECT_EQ(b.Pixel(0, 0), clWhite);
    c.PushView(TRect{6, 0, 14, 10});
    c.FloodFill(1, 1, clBlack, fsBorder);
    c.PopView();
    EXPECT_EQ(b.Pixel(7, 1), clGreen);
    EXPECT_EQ(b.Pixel(13, 9), clGreen);
    EXPECT_EQ(b.Pixel(5, 1), clWhite);
    EXPECT_EQ(b.Pixel(7, 3), clWhite);
}

TEST(CanvasTest, TextAndShapesDrawAndSurfaceFreeCanvasIgnoresDrawing) {
    TBitmap b(120, 40);
    TCanvas& c = b.Canvas();
    c.Font.Size = 14;
    c.Font.Color = clBlack;
    c.Brush.Style = bsClear;
    c.TextOut(2, 2, "Hg");
    EXPECT_EQ(c.PenPos, (TPoint{2 + c.TextWidth("Hg"), 2}));
    bool inked = false;
    for (int y = 0; y < 40 && !inked; ++y)
        for (int x = 0; x < 120 && !inked; ++x)
            inked = b.Pixel(x, y) != clWhite;
    EXPECT_TRUE(inked);
    c.Brush.Style = bsSolid;
    c.Brush.Color = clYellow;
    c.Ellipse(60, 0, 100, 40);
    EXPECT_EQ(b.Pixel(80, 20), clYellow);
    c.Polygon({{100, 0}, {119, 0}, {119, 39}});
    c.Polyline({});
    c.Polygon({});

    TCanvas bare;
    bare.FillRect(TRect{0, 0, 10, 10});
    bare.TextOut(0, 0, "x");
    bare.Draw(0, 0, b);
    EXPECT_FALSE(bare.HasSurface());
    EXPECT_EQ(bare.Pixel(0, 0), clNone);
    EXPECT_TRUE(bare.ClipRect().IsEmpty());
}

TEST(BitmapTest, ResizeKeepsPixelsAndDrawCopies) {
    TBitmap a(4, 4);
    a.SetPixel(1, 2, clRed);
    a.SetSize(8, 3);
    EXPECT_EQ(a.Width(), 8);
    EXPECT_EQ(a.Pixel(1, 2), clRed);
    EXPECT_EQ(a.Pixel(7, 2), clWhite);
    a.SetSize(-5, 2);
    EXPECT_EQ(a.Width(), 0);
    EXPECT_FALSE(a.Canvas().HasSurface());

    TBitmap src(3, 3), dst(10, 10);
    src.Canvas().Brush.Color = clBlue;
    src.Canvas().FillRect(TRect{0, 0, 3, 3});
    dst.Canvas().Draw(5, 5, src);
    EXPECT_EQ(dst.Pixel(5, 5), clBlue);
    EXPECT_EQ(dst.Pixel(7, 7), clBlue);
    EXPECT_EQ(dst.Pixel(8, 8), clWhite);
    dst.Canvas().StretchDraw(TRect{0, 0, 2, 5}, src);
    EXPECT_EQ(dst.Pixel(1, 4), clBlue);
    dst.Canvas().Draw(1, 0, dst); // onto itself
    TBitmap copy;
    copy.Assign(dst);
    EXPECT_EQ(copy.Width(), 10);
    EXPECT_EQ(copy.Pixel(6, 6), clBlue);
}

TEST(BitmapTest, SizesBeyondWhatCanBeDrawnKeepPixelsOrAreRefused) {
    // A side above Cairo's 32767 pixels: the pixels are there, white, and
    // can be set one by one; drawing on it and from it does nothing and
    // leaves nothing behind for the leak check at exit.
    TBitmap small(4, 4);
    small.Canvas().Brush.Color = clBlue;
    small.Canvas().FillRect(TRect{0, 0, 4, 4});
    for (const auto& [width, height] : {std::pair{40000, 3}, std::pair{3, 40000}}) {
        SCOPED_TRACE(width);
        TBitmap wide(width, height);
        EXPECT_EQ(wide.Width(), width);
        EXPECT_EQ(wide.Height(), height);
        EXPECT_FALSE(wide.Canvas().HasSurface());
        EXPECT_EQ(wide.Data().size(), static_cast<size_t>(width) * height);
        TCanvas& canvas = wide.Canvas();
        canvas.Draw(0, 0, small);
        canvas.StretchDraw(TRect{0, 0, 3, 3}, small);
        canvas.Brush.Color = clRed;
        canvas.FillRect(TRect{0, 0, 3, 3});
        canvas.FrameRect(TRect{0, 0, 3, 3});
        canvas.TextOut(0, 0, "Kanal");
        canvas.PushView(TRect{1, 1, 3, 3});
        canvas.Rectangle(0, 0, 2, 2);
        canvas.PopView();
        EXPECT_TRUE(std::all_of(wide.Data().begin(), wide.Data().end(),
                                [](std::uint32_t v) { return v == 0xFFFFFF; }));
        wide.SetPixel(width - 1, height - 1, clRed);
        EXPECT_EQ(wide.Pixel(width - 1, height - 1), clRed);
        small.Canvas().Draw(0, 0, wide);
        EXPECT_EQ(small.Pixel(1, 1), clBlue);
        // Back to a size Cairo holds: drawing works again, pixels kept.
        wide.SetSize(3, 3);
        EXPECT_TRUE(wide.Canvas().HasSurface());
        wide.Canvas().Brush.Color = clLime;
        wide.Canvas().FillRect(TRect{0, 0, 1, 1});
        EXPECT_EQ(wide.Pixel(0, 0), clLime);
        EXPECT_EQ(wide.Pixel(2, 2), clWhite);
    }

    // Above 2^28 pixels: refused, the bitmap as it was.
    TBitmap b(5, 6);
    b.SetPixel(4, 5, clRed);
    for (const auto& [width, height] :
         {std::pair{100000, 100000}, std::pair{16385, 16385}, std::pair{2147483647, 2}}) {
        SCOPED_TRACE(width);
        EXPECT_THROW(b.SetSize(width, height), EInvalidGraphic);
        EXPECT_EQ(b.Width(), 5);
        EXPECT_EQ(b.Height(), 6);
        EXPECT_EQ(b.Pixel(4, 5), clRed);
    }
}

TEST(BitmapTest, BmpRoundTripWithPaddedRows) {
    TempDir dir;
    TBitmap b(5, 3); // 15 bytes a row, padded to 16
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            b.SetPixel(x, y, Pattern(x, y));
    b.SaveToFile(dir.File("a.bmp"));
    std::string bytes = ReadAll(dir.Path("a.bmp"));
    ASSERT_EQ(bytes.size(), 54u + 16 * 3);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(bytes[28], 24);
    // Bottom-up rows, blue first.
    EXPECT_EQ(static_cast<unsigned char>(bytes[54]), GetBValue(Pattern(0, 2)));
    EXPECT_EQ(static_cast<unsigned char>(bytes[56]), GetRValue(Pattern(0, 2)));

    TBitmap back;
    back.LoadFromFile(dir.File("a.bmp"));
    ASSERT_EQ(back.Width(), 5);
    ASSERT_EQ(back.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back.Pixel(x, y), Pattern(x, y));
}

TEST(BitmapTest, ReadsTopDown32BitBmp) {
    TempDir dir;
    std::string s = "BM";
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += char((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](unsigned v) {
        s += char(v & 0xFF);
        s += char(v >> 8);
    };
    put32(54 + 16);
    put32(0);
    put32(54);
    put32(40);
    put32(2);
    put32(static_cast<std::uint32_t>(-2)); // top-down
    put16(1);
    put16(32);
    for (int i = 0; i < 6; ++i)
        put32(0);
    // Rows: (red, green) then (blue, white), as B G R X.
    s += std::string("\x00\x00\xff\x00\x00\xff\x00\x00", 8);
    s += std::string("\xff\x00\x00\x00\xff\xff\xff\x00", 8);
    WriteAll(dir.Path("t.bmp"), s);
    TBitmap b;
    b.LoadFromFile(dir.File("t.bmp"));
    ASSERT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Pixel(0, 0), clRed);
    EXPECT_EQ(b.Pixel(1, 0), clLime);
    EXPECT_EQ(b.Pixel(0, 1), clBlue);
    EXPECT_EQ(b.Pixel(1, 1), clWhite);
}

TEST(BitmapTest, BadFilesGiveClearErrorsAndKeepTheBitmap) {
    TempDir dir;
    TBitmap b(2, 2);
    b.SetPixel(0, 0, clRed);
    EXPECT_THROW(b.LoadFromFile(dir.File("missing.bmp")), EFOpenError);
    WriteAll(dir.Path("junk.bmp"), "not a bitmap at all, just some text that is long enough...");
    EXPECT_THROW(b.LoadFromFile(dir.File("junk.bmp")), EInvalidGraphic);
    // A valid header whose pixel data are cut off.
    TBitmap big(50, 50);
    big.SaveToFile(dir.File("big.bmp"));
    std::string bytes = ReadAll(dir.Path("big.bmp"));
    WriteAll(dir.Path("cut.bmp"), bytes.substr(0, bytes.size() / 2));
    EXPECT_THROW(b.LoadFromFile(dir.File("cut.bmp")), EInvalidGraphic);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Pixel(0, 0), clRed);
    EXPECT_THROW(b.SaveToFile(dir.File("no/such/dir.bmp")), EFOpenError);
}

TEST(BitmapTest, AnImageWithoutPixelsLoadsEmptyWhateverItsOtherSide) {
    TempDir dir;
    // Zero columns of 2^31 - 1 rows, and 2^28 columns of no rows.
    for (auto [width, height] :
         {std::pair<std::uint32_t, std::uint32_t>{0, 0x7FFFFFFF}, {1u << 28, 0}}) {
        std::string s = "BM";
        auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                s += char((v >> (8 * i)) & 0xFF);
        };
        put32(54);
        put32(0);
        put32(54);
        put32(40);
        put32(width);
        put32(height);
        s += std::string("\x01\x00\x18\x00", 4); // one plane, 24 bits
        for (int i = 0; i < 6; ++i)
            put32(0);
        WriteAll(dir.Path("empty.bmp"), s);
        TBitmap b(2, 2);
        b.LoadFromFile(dir.File("empty.bmp"));
        EXPECT_EQ(b.Width(), 0);
        EXPECT_EQ(b.Height(), 0);
        b.SaveToFile(dir.File("again.bmp"));
    }
}

TEST(PngTest, RoundTripAndErrors) {
    TempDir dir;
    TBitmap b(7, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            b.SetPixel(x, y, Pattern(x, y));
    TPngImage png;
    png.Assign(b);
    png.SaveToFile(dir.File("a.png"));
    EXPECT_EQ(ReadAll(dir.Path("a.png")).substr(1, 3), "PNG");

    TPngImage back;
    back.LoadFromFile(dir.File("a.png"));
    ASSERT_EQ(back.Width(), 7);
    ASSERT_EQ(back.Height(), 4);
    TBitmap out;
    back.AssignTo(out);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(out.Pixel(x, y), Pattern(x, y));

    EXPECT_FALSE(SaveBitmapToPng(TBitmap(), dir.File("empty.png")));
    WriteAll(dir.Path("junk.png"), "junk");
    EXPECT_FALSE(LoadBitmapFromPng(out, dir.File("junk.png")));
    EXPECT_EQ(out.Width(), 7);
    EXPECT_THROW(back.LoadFromFile(dir.File("missing.png")), EInvalidGraphic);
    EXPECT_THROW(png.SaveToFile(dir.File("no/such/dir.png")), EFOpenError);
}

// A PNG of w by h black pixels of one bit, compressed: some kilobytes hold
// millions of pixels.
std::string BlackPng(std::uint32_t w, std::uint32_t h) {
    const auto be32 = [](std::string& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(v >> shift);
    };
    const auto chunk = [&be32](std::string& out, const char* type, const std::string& data) {
        be32(out, static_cast<std::uint32_t>(data.size()));
        const std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, static_cast<std::uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    };
    // Each row a filter byte and its bits, all zero.
    const std::string raw((1 + (w + 7) / 8) * static_cast<std::size_t>(h), '\0');
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 1);
    packed.resize(size);
    std::string header;
    be32(header, w);
    be32(header, h);
    header += std::string("\x01\x00\x00\x00\x00", 5); // grey, one bit
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

// A picture beyond 2^28 pixels, as the bitmap reader bounds them, is refused
// before the decoder allocates it; one within the bound reads.
TEST(PngTest, PicturesOfMorePixelsThanTheBoundAreRefused) {
    TempDir dir;
    const struct {
        std::uint32_t w, h;
        bool read;
    } cases[] = {{2048, 2048, true}, {16384, 16385, false}, {16385, 16384, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        WriteAll(dir.Path("big.png"), BlackPng(c.w, c.h));
        TBitmap out(3, 2);
        EXPECT_EQ(LoadBitmapFromPng(out, dir.File("big.png")), c.read);
        EXPECT_EQ(out.Width(), c.read ? static_cast<int>(c.w) : 3);
        EXPECT_EQ(out.Height(), c.read ? static_cast<int>(c.h) : 2);
    }
    // Sides of 32 bits: their product is taken without overflow. The header
    // alone decides; the rest of the file is that of a 1 x 1 picture.
    std::string huge = BlackPng(1, 1);
    for (int at : {16, 20})
        for (int i = 0; i < 4; ++i)
            huge[static_cast<std::size_t>(at + i)] = '\xFF';
    WriteAll(dir.Path("huge.png"), huge);
    TBitmap out(3, 2);
    EXPECT_FALSE(LoadBitmapFromPng(out, dir.File("huge.png")));
    EXPECT_EQ(out.Width(), 3);
}

TEST(ImageFilesTest, FifoAndDeviceAreRefusedAndKeepTheImage) {
    TempDirT dir("pxgraphics");
    for (const auto& f : NonRegularFiles(dir)) {
        SCOPED_TRACE(f.what);
        const UnicodeString name(f.path);
        TBitmap b(2, 2);
        try {
            b.LoadFromFile(name);
            FAIL() << "no exception";
        } catch (const EFOpenError& e) {
            EXPECT_GT(e.Message.Pos(name), 0) << e.Message;
        }
        EXPECT_FALSE(LoadBitmapFromPng(b, name));
        TPngImage png;
        EXPECT_THROW(png.LoadFromFile(name), EInvalidGraphic);
        EXPECT_EQ(b.Width(), 2);
    }
}

namespace {

std::vector<std::string> PngTestNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A picture whose PNG is large: pixels that do not compress.
void PngTestNoise(TBitmap& b, int side) {
    b.SetSize(side, side);
    std::uint32_t state = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            state = state * 1664525u + 1013904223u;
            b.SetPixel(x, y, static_cast<TColor>(state >> 8));
        }
}

// Caps the size of files this process writes, as a full disk would.
class PngTestFileSizeCap {
public:
    explicit PngTestFileSizeCap(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit cap = old_;
        cap.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~PngTestFileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    PngTestFileSizeCap(const PngTestFileSizeCap&) = delete;
    PngTestFileSizeCap& operator=(const PngTestFileSizeCap&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

TEST(PngTest, AReaderOfThePictureKeepsTheOldCompleteFile) {
    TempDir dir;
    TBitmap before(7, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            before.SetPixel(x, y, Pattern(x, y));
    ASSERT_TRUE(SaveBitmapToPng(before, dir.File("shot.png")));
    const std::string old = ReadAll(dir.Path("shot.png"));

    // Opened before the new picture is written, read after: a reader that
    // is in the middle of the file must not find it truncated or mixed.
    std::ifstream reader(dir.Path("shot.png"), std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    TBitmap after;
    PngTestNoise(after, 60);
    ASSERT_TRUE(SaveBitmapToPng(after, dir.File("shot.png")));
    const std::string seen((std::istreambuf_iterator<char>(reader)),
                           std::istreambuf_iterator<char>());
    // Compared whole, without printing kilobytes of PNG on failure.
    EXPECT_TRUE(seen == old) << seen.size() << " bytes read, " << old.size() << " expected";

    TBitmap now;
    ASSERT_TRUE(LoadBitmapFromPng(now, dir.File("shot.png")));
    EXPECT_EQ(now.Width(), 60);
    EXPECT_EQ(now.Pixel(59, 59), after.Pixel(59, 59));
    EXPECT_EQ(PngTestNames(dir.Path("")), std::vector<std::string>{"shot.png"});
}

TEST(PngTest, AFailedWriteLeavesTheOldPictureAndNoTemporary) {
    TempDir dir;
    TBitmap before(7, 4);
    before.Canvas().Brush.Color = clRed;
    before.Canvas().FillRect(TRect{0, 0, 7, 4});
    ASSERT_TRUE(SaveBitmapToPng(before, dir.File("shot.png")));
    const std::string old = ReadAll(dir.Path("shot.png"));
    ASSERT_LT(old.size(), 4096u);

    TBitmap big;
    PngTestNoise(big, 200); // far beyond the cap once written
    bool saved = true;
    {
        PngTestFileSizeCap cap(4096);
        saved = SaveBitmapToPng(big, dir.File("shot.png"));
    }
    EXPECT_FALSE(saved);
    const std::string after = ReadAll(dir.Path("shot.png"));
    EXPECT_TRUE(after == old) << after.size() << " bytes, " << old.size() << " expected";
    TBitmap still;
    ASSERT_TRUE(LoadBitmapFromPng(still, dir.File("shot.png")));
    EXPECT_EQ(still.Pixel(3, 2), clRed);
    EXPECT_EQ(PngTestNames(dir.Path("")), std::vector<std::string>{"shot.png"});
}
