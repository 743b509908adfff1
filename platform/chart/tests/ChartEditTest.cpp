// Point pointers, the series hit test and clicks, the drag-point tool,
// label alignment, and the chart as bitmap, SVG picture and clipboard picture.
#include "Chart.h"
#include "Clipboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ChartEditTest : public ::testing::Test {
protected:
    ChartEditTest() : chart(nullptr), series(nullptr) {
        chart.SetBounds(0, 0, 600, 400);
        chart.LeftAxis()->SetMinMax(0, 10);
        chart.BottomAxis()->SetMinMax(0, 100);
        series.SetParentChart(&chart);
        series.SetSeriesColor(clBlue);
        // A rising piece, a level piece, a gap, one more point.
        series.AddXY(10, 2);
        series.AddXY(50, 8);
        series.AddXY(70, 8);
        series.AddNullXY(80, 8);
        series.AddXY(90, 4);
    }
    TPoint At(int i) const { return TPoint{series.CalcXPos(i), series.CalcYPos(i)}; }
    TPoint Mid(int a, int b) const {
        return TPoint{(At(a).X + At(b).X) / 2, (At(a).Y + At(b).Y) / 2};
    }
    std::unique_ptr<TBitmap> Picture() { return chart.TeeCreateBitmap(clWhite, TRect{}); }

    TChart chart;
    TLineSeries series;
};

fs::path TempFile(const std::string& name) {
    return fs::temp_directory_path() / ("pxchart_" + std::to_string(::getpid()) + "_" + name);
}

// Glyphs and other references the SVG draws.
int Uses(const std::string& svg) {
    int n = 0;
    for (size_t at = svg.find("<use "); at != std::string::npos; at = svg.find("<use ", at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(ChartEditTest, HitTestFindsPointsThenLinePieces) {
    struct Case {
        const char* what;
        TPoint p;
        int expected;
    };
    const TPoint p0 = At(0), p1 = At(1), p4 = At(4);
    const Case cases[] = {
        {"on a point", p1, 1},
        {"3 px beside a point", {p1.X + 3, p1.Y - 3}, 1},
        {"4 px beside the last point", {p4.X + 4, p4.Y}, -1},
        {"middle of the rising piece", Mid(0, 1), 0},
        {"on the level piece", {Mid(1, 2).X, Mid(1, 2).Y + 2}, 1},
        {"in the gap of the null point", Mid(2, 4), -1},
        {"far from everything", {p0.X, p1.Y}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(series.Clicked(c.p.X, c.p.Y), c.expected) << c.what;

    // A visible pointer is the point's hit area.
    series.Pointer().Visible = true;
    series.Pointer().HorizSize = series.Pointer().VertSize = 6;
    EXPECT_EQ(series.Clicked(p4.X + 6, p4.Y - 6), 4);
    EXPECT_EQ(series.Clicked(p4.X + 7, p4.Y), -1);
    // Junction points win over the pieces that meet there.
    EXPECT_EQ(series.Clicked(p1.X - 2, p1.Y + 2), 1);

    series.SetActive(false);
    EXPECT_EQ(series.Clicked(p1.X, p1.Y), -1);
    TLineSeries loose(nullptr);
    loose.AddXY(1, 1);
    EXPECT_EQ(loose.Clicked(0, 0), -1);
}

TEST_F(ChartEditTest, PointersAreDrawnAtNonNullPointsOnly) {
    const TPoint p4 = At(4), p3 = At(3);
    const auto without = Picture();
    series.Pointer().Visible = true;
    series.Pointer().Style = psRectangle;
    series.Pointer().HorizSize = series.Pointer().VertSize = 4;
    series.Pointer().Color = clRed;
    const auto with = Picture();
    // Inside the symbol beside the line: the pointer's colour; before: the plot.
    EXPECT_EQ(without->Pixel(p4.X + 2, p4.Y - 3), clWhite);
    EXPECT_EQ(with->Pixel(p4.X + 2, p4.Y - 3), clRed);
    EXPECT_EQ(with->Pixel(p3.X + 2, p3.Y - 3), clWhite);
    // clTeeColor takes the series' colour; a circle leaves its corners free.
    series.Pointer().Color = clTeeColor;
    series.Pointer().Style = psCircle;
    const auto circle = Picture();
    EXPECT_EQ(circle->Pixel(p4.X + 1, p4.Y - 2), clBlue);
    EXPECT_EQ(circle->Pixel(p4.X + 4, p4.Y - 4), clWhite);
}

TEST_F(ChartEditTest, ChartClickGoesToTheSeriesUnderTheMouse) {
    std::vector<int> clicks;
    series.OnClick = [&](TChartSeries* sender, int index, TMouseButton, TShiftState, int, int) {
        EXPECT_EQ(sender, &series);
        clicks.push_back(index);
    };
    const TPoint p1 = At(1), m = Mid(0, 1);
    chart.MouseDown(mbLeft, TShiftState(), p1.X, p1.Y);
    chart.MouseUp(mbLeft, TShiftState(), p1.X, p1.Y);
    chart.MouseDown(mbLeft, TShiftState(), m.X, m.Y);
    chart.MouseUp(mbLeft, TShiftState(), m.X, m.Y);
    chart.MouseDown(mbLeft, TShiftState(), 5, 5);
    chart.MouseUp(mbLeft, TShiftState(), 5, 5);
    EXPECT_EQ(clicks, (std::vector<int>{1, 0}));
}

TEST_F(ChartEditTest, DragPointToolSelectsAndMovesPointsByStyle) {
    TDragPointTool tool(nullptr);
    tool.SetParentChart(&chart);
    tool.SetSeries(&series);
    std::vector<std::string> events;
    tool.OnSelect = [&](TDragPointTool* sender, int index) {
        EXPECT_EQ(sender, &tool);
        events.push_back("select " + std::to_string(index));
    };
    tool.OnDrag = [&](TDragPointTool*, int index) {
        events.push_back("drag " + std::to_string(index) + " " +
                         std::to_string(std::lround(series.XValue(index))) + " " +
                         std::to_string(std::lround(series.YValue(index))));
    };
    int seriesClicks = 0;
    series.OnClick = [&](TChartSeries*, int, TMouseButton, TShiftState, int, int) {
        ++seriesClicks;
    };
    TChartAxis* h = chart.BottomAxis();
    TChartAxis* v = chart.LeftAxis();
    struct Case {
        TDragPointStyle style;
        double x, y; // expected values of point 1 after the drag to (60, 5)
    };
    const Case cases[] = {{dsBoth, 60, 5}, {dsX, 60, 8}, {dsY, 50, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        series.SetXValue(1, 50);
        series.SetYValue(1, 8);
        events.clear();
        tool.DragStyle = c.style;
        const TPoint p1 = At(1);
        chart.MouseDown(mbLeft, TShiftState(), p1.X + 1, p1.Y);
        EXPECT_EQ(tool.DragIndex(), 1);
        chart.MouseMove(TShiftState(), h->CalcPosValue(60), v->CalcPosValue(5));
        chart.MouseUp(mbLeft, TShiftState(), h->CalcPosValue(60), v->CalcPosValue(5));
        EXPECT_EQ(tool.DragIndex(), -1);
        EXPECT_NEAR(series.XValue(1), c.x, 0.3);
        EXPECT_NEAR(series.YValue(1), c.y, 0.05);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0], "select 1");
        EXPECT_EQ(events[1], "drag 1 " + std::to_string(std::lround(c.x)) + " " +
                                 std::to_string(std::lround(c.y)));
        // After the release moves do nothing.
        chart.MouseMove(TShiftState(), 3, 3);
        EXPECT_NEAR(series.XValue(1), c.x, 0.3);
    }
    EXPECT_EQ(seriesClicks, 0);

    // A press on a line piece, or with the tool inactive, is a series click.
    events.clear();
    const TPoint m = Mid(0, 1);
    chart.MouseDown(mbLeft, TShiftState(), m.X, m.Y);
    chart.MouseUp(mbLeft, TShiftState(), m.X, m.Y);
    tool.SetActive(false);
    const TPoint p0 = At(0);
    chart.MouseDown(mbLeft, TShiftState(), p0.X, p0.Y);
    chart.MouseMove(TShiftState(), p0.X + 50, p0.Y);
    chart.MouseUp(mbLeft, TShiftState(), p0.X + 50, p0.Y);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(seriesClicks, 2);
    EXPECT_DOUBLE_EQ(series.XValue(0), 10);

    // A series that goes lets go of the tool.
    auto gone = std::make_unique<TLineSeries>(nullptr);
    gone->SetParentChart(&chart);
    tool.SetSeries(gone.get());
    gone.reset();
    EXPECT_EQ(tool.Series(), nullptr);
    tool.SetActive(true);
    chart.MouseDown(mbLeft, TShiftState(), p0.X, p0.Y);
    chart.MouseUp(mbLeft, TShiftState(), p0.X, p0.Y);
}

TEST_F(ChartEditTest, CursorLineIsDraggedWithTheMouse) {
    TCursorTool cursor(nullptr);
    cursor.SetParentChart(&chart);
    cursor.Style = cssVertical;
    cursor.SetXValue(40);
    std::vector<long> moves;
    cursor.OnChange = [&](TCursorTool*, int, int, double x, double, TChartSeries*, int) {
        moves.push_back(std::lround(x));
    };
    TChartAxis* h = chart.BottomAxis();
    const int y = chart.ChartYCenter();
    // Beside the line: a zoom drag of the chart, the cursor stays.
    chart.MouseDown(mbLeft, TShiftState(), h->CalcPosValue(40) + 5, y);
    chart.MouseMove(TShiftState(), h->CalcPosValue(60), y);
    chart.MouseUp(mbLeft, TShiftState(), h->CalcPosValue(40) + 5, y);
    EXPECT_TRUE(moves.empty());
    // On the line: it follows the mouse until the release.
    chart.MouseDown(mbLeft, TShiftState(), h->CalcPosValue(40) + 3, y);
    chart.MouseMove(TShiftState(), h->CalcPosValue(70), y);
    chart.MouseUp(mbLeft, TShiftState(), h->CalcPosValue(70), y);
    chart.MouseMove(TShiftState(), h->CalcPosValue(90), y);
    EXPECT_EQ(moves, (std::vector<long>{70}));
    EXPECT_NEAR(cursor.XValue(), 70, 0.3);
    cursor.SetActive(false);
    chart.MouseDown(mbLeft, TShiftState(), h->CalcPosValue(70), y);
    chart.MouseMove(TShiftState(), h->CalcPosValue(20), y);
    chart.MouseUp(mbLeft, TShiftState(), h->CalcPosValue(20), y);
    EXPECT_EQ(moves.size(), 1u);
}

TEST_F(ChartEditTest, LabelHandlerAlignsTextThroughTheChartCanvas) {
    series.SetActive(false);
    TChartAxis* axis = chart.BottomAxis();
    axis->Items().Add(50, "88888");
    chart.Changed();
    int anchor = 0, width = 0;
    auto draw = [&](int align) {
        axis->OnDrawLabel = [&, align](TChartAxis* sender, int& x, int&, int&, UnicodeString& text,
                                       bool&) {
            TCanvas* c = sender->ParentChart()->Canvas();
            c->TextAlign = align;
            anchor = x;
            width = c->TextWidth(text);
        };
        return Picture();
    };
    const auto centred = draw(TA_CENTER);
    const auto right = draw(TA_RIGHT);
    const auto left = draw(TA_LEFT);
    const int top = axis->PosLabels(), bottom = axis->PosLabelsOuter();
    // Dark pixels of the label band, left and right of the anchor.
    auto ink = [&](const TBitmap& b, bool rightOfAnchor) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = rightOfAnchor ? anchor + 1 : anchor - width;
                 x < (rightOfAnchor ? anchor + width : anchor - 1); ++x)
                n += b.Pixel(x, y) != clWhite ? 1 : 0;
        return n;
    };
    EXPECT_GT(ink(*right, false), 0);
    EXPECT_EQ(ink(*right, true), 0);
    EXPECT_EQ(ink(*left, false), 0);
    EXPECT_GT(ink(*left, true), 0);
    EXPECT_GT(ink(*centred, false), 0);
    EXPECT_GT(ink(*centred, true), 0);
    // The alignment stays with the label; the canvas outside a drawing measures only.
    EXPECT_EQ(chart.Canvas()->TextAlign, TA_LEFT);
    EXPECT_FALSE(chart.Canvas()->HasSurface());
}

TEST_F(ChartEditTest, BitmapOfTheChartHasItsSizeOnWhite) {
    chart.SetColor(clBtnFace);
    auto whole = chart.TeeCreateBitmap(clWhite, TRect{0, 0, 599, 399});
    EXPECT_EQ(whole->Width(), 599);
    EXPECT_EQ(whole->Height(), 399);
    EXPECT_EQ(whole->Pixel(1, 1), clWhite);
    EXPECT_EQ(chart.Color(), clBtnFace);
    // The line is drawn in the series' colour.
    const TPoint m = Mid(1, 2);
    EXPECT_EQ(whole->Pixel(m.X, m.Y), clBlue);
    auto sized = chart.TeeCreateBitmap(clWhite, TRect{});
    EXPECT_EQ(sized->Width(), 600);
    EXPECT_EQ(chart.TeeCreateBitmap(clWhite, TRect{0, 0, -5, 10})->Width(), 600);
}

TEST_F(ChartEditTest, PictureOfTheChartIsSvgWithCaptionBelow) {
    chart.Title.Visible = true;
    chart.Title.Text = "Spektrum";
    auto chartPicture = chart.TeeCreateMetafile(TRect{0, 0, 600, 400});
    EXPECT_EQ(chartPicture->Width(), 600);
    EXPECT_EQ(chartPicture->MMWidth(), 15875);
    // The export's way: a higher picture, the chart drawn in, a caption under it.
    TMetafile picture;
    picture.SetMMWidth(chartPicture->MMWidth());
    picture.SetHeight(chartPicture->Height() + 35);
    EXPECT_EQ(picture.Width(), 600);
    {
        TMetafileCanvas canvas(picture);
        canvas.Draw(0, 0, *chartPicture);
        canvas.Font.Color = clBlack;
        canvas.TextOut(0, 405, "Kanal 1 -> Eingang 1");
    }
    chartPicture.reset();
    const std::string svg = picture.SvgText();
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_GT(Uses(svg), 20);

    const fs::path file = TempFile("picture.svg");
    picture.SaveToFile(UnicodeString(file.string()));
    std::ifstream in(file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    EXPECT_EQ(read.str(), svg);
    if (std::system("test -x /usr/bin/python3") == 0) {
        // Root element and page size; the chart's page at the top with its
        // size; text drawn (as glyph uses); every id once in the document.
        const std::string check =
            "/usr/bin/python3 -c \"import sys,xml.etree.ElementTree as E;"
            "r=E.parse(sys.argv[1]).getroot();n='{http://www.w3.org/2000/svg}';"
            "px=lambda e,a:float(e.get(a).rstrip('px'));"
            "assert r.tag==n+'svg',r.tag;"
            "assert (px(r,'width'),px(r,'height'))==(600,435);"
            "assert [(px(p,'y'),px(p,'height')) for p in r.findall(n+'svg')][1]==(0,400);"
            "assert len(list(r.iter(n+'use')))>20;"
            "i=[e.get('id') for e in r.iter() if e.get('id')];assert len(i)==len(set(i))\" " +
            file.string();
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    fs::remove(file);
    EXPECT_THROW(picture.SaveToFile("/nonexistent-dir/x.svg"), EFOpenError);

    // On the clipboard as its own format, replacing what was there.
    TClipboard* clip = Clipboard();
    clip->Reset();
    clip->SetAsText("alt");
    clip->Assign(picture);
    EXPECT_TRUE(clip->HasFormat(CF_ENHMETAFILE));
    EXPECT_FALSE(clip->HasFormat(CF_TEXT));
    EXPECT_FALSE(clip->HasFormat(CF_BITMAP));
    TMetafile back;
    ASSERT_TRUE(clip->GetMetafile(back));
    EXPECT_EQ(back.Height(), 435);
    EXPECT_EQ(back.SvgText(), svg);
    clip->SetAsText("neu");
    EXPECT_FALSE(clip->HasFormat(CF_ENHMETAFILE));
    EXPECT_FALSE(clip->GetMetafile(back));
    clip->Reset();
}

namespace {

// The second press of a double click runs OnDblClick with its point at hand
// and starts no zoom drag; plain presses only remember their point.
TEST(ChartDoubleClickTest, SecondPressRunsDblClickAndStartsNoDrag) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 600, 400);
    chart.BottomAxis()->SetMinMax(0, 100);
    chart.LeftAxis()->SetMinMax(0, 10);
    std::vector<TPoint> clicks;
    chart.OnDblClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &chart);
        clicks.push_back(chart.MouseDownPoint());
    };
    int zooms = 0;
    chart.OnZoom = [&](TObject*) { ++zooms; };
    chart.MouseDown(mbLeft, TShiftState(), 200, 150);
    EXPECT_EQ(chart.MouseDownPoint().X, 200);
    chart.MouseUp(mbLeft, TShiftState(), 200, 150);
    EXPECT_TRUE(clicks.empty());
    chart.MouseDown(mbLeft, TShiftState{ssLeft, ssDouble}, 210, 160);
    chart.MouseMove(TShiftState{ssLeft}, 400, 300);
    chart.MouseUp(mbLeft, TShiftState(), 400, 300);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].X, 210);
    EXPECT_EQ(clicks[0].Y, 160);
    EXPECT_EQ(zooms, 0);
    EXPECT_EQ(chart.BottomAxis()->Minimum(), 0.0);
    EXPECT_EQ(chart.BottomAxis()->Maximum(), 100.0);
}

} // namespace
