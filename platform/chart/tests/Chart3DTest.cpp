// The chart's 3D view: the projection and its inverse, the depth axis, the
// waterfall and 3D point series as data, the rotate tool and the cursor on
// the front plane, and one drawing.
#include "Chart3D.h"
#include "Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// A 3D chart with fixed axes so that pixel positions do not depend on data.
struct Chart3D {
    TChart chart{nullptr};
    Chart3D() {
        chart.SetBounds(0, 0, 500, 400);
        chart.View3D = true;
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(0, 10);
        chart.DepthAxis()->SetMinMax(0, 4);
    }
    void View(int rotation, int elevation, int zoom = 100, int dx = 0, int dy = 0) {
        chart.View3DOptions.Rotation = rotation;
        chart.View3DOptions.Elevation = elevation;
        chart.View3DOptions.Zoom = zoom;
        chart.View3DOptions.HorizOffset = dx;
        chart.View3DOptions.VertOffset = dy;
    }
    double Cx() const {
        TRect r = chart.ChartRect();
        return (r.Left + r.Right) / 2.0;
    }
    double Cy() const {
        TRect r = chart.ChartRect();
        return (r.Top + r.Bottom) / 2.0;
    }
};

} // namespace

TEST(Chart3DProjection, KnownViews) {
    Chart3D c;
    const double cx = c.Cx(), cy = c.Cy();
    const double cz = c.chart.Width3D() / 2.0;
    ASSERT_GT(cz, 0);
    // The point 10 px right, 20 px down and 30 px behind the box's centre.
    const double x = cx + 10, y = cy + 20, z = cz + 30;
    struct Case {
        const char* name;
        int rotation, elevation, zoom, dx, dy;
        double sx, sy;
    };
    const double s340 = std::sin(340 * kDeg), c340 = std::cos(340 * kDeg);
    const Case cases[] = {
        // The front view: depth does not show, the 2D positions stay.
        {"rotation and elevation 360", 360, 360, 100, 0, 0, cx + 10, cy + 20},
        {"rotation and elevation 0", 0, 0, 100, 0, 0, cx + 10, cy + 20},
        // Seen from the right: depth runs to the left.
        {"rotation 90", 90, 360, 100, 0, 0, cx - 30, cy + 20},
        // Seen from above (elevation 90): depth runs down the screen.
        {"elevation 90", 360, 90, 100, 0, 0, cx + 10, cy + 30},
        {"zoom 200 with offsets", 360, 360, 200, 7, -5, cx + 7 + 20, cy - 5 + 40},
        {"rotation and elevation 340", 340, 340, 100, 0, 0, cx + 10 * c340 - 30 * s340,
         cy + 20 * c340 + (10 * s340 + 30 * c340) * s340},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.View(k.rotation, k.elevation, k.zoom, k.dx, k.dy);
        double sx = 0, sy = 0;
        c.chart.Project(x, y, z, sx, sy);
        EXPECT_NEAR(sx, k.sx, 1e-9);
        EXPECT_NEAR(sy, k.sy, 1e-9);
        const TPoint p = c.chart.Calculate3DPosition(int(x), int(y), int(z));
        EXPECT_NEAR(p.X, k.sx, 1.0);
        EXPECT_NEAR(p.Y, k.sy, 1.0);
    }
    // The usual waterfall view: the back lies up and to the right.
    c.View(340, 340);
    const TPoint front = c.chart.Calculate3DPosition(100, 200, 0);
    const TPoint back = c.chart.Calculate3DPosition(100, 200, c.chart.Width3D());
    EXPECT_GT(back.X, front.X);
    EXPECT_LT(back.Y, front.Y);
}

TEST(Chart3DProjection, InverseOnPlanesRoundTrips) {
    Chart3D c;
    const int views[][5] = {{340, 340, 100, 0, 0},
                            {20, 300, 150, 12, -40},
                            {280, 350, 70, -9, 3},
                            {100, 10, 100, 0, 0}};
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << "rotation " << v[0] << " elevation " << v[1]);
        c.View(v[0], v[1], v[2], v[3], v[4]);
        const double planeX = 410, y = 123.5, z = 37.25;
        double sx = 0, sy = 0;
        c.chart.Project(planeX, y, z, sx, sy);
        double gy = 0, gz = 0;
        ASSERT_TRUE(c.chart.UnprojectOnPlaneX(sx, sy, planeX, gy, gz));
        EXPECT_NEAR(gy, y, 1e-6);
        EXPECT_NEAR(gz, z, 1e-6);
        c.chart.Project(77, y, 12, sx, sy);
        double gx = 0;
        ASSERT_TRUE(c.chart.UnprojectOnPlaneZ(sx, sy, 12, gx, gy));
        EXPECT_NEAR(gx, 77, 1e-6);
        EXPECT_NEAR(gy, y, 1e-6);
    }
    // Planes seen edge on have no inverse, and nothing divides by zero.
    struct Edge {
        const char* name;
        int rotation, elevation, zoom;
        bool xPlane, zPlane;
    };
    const Edge edges[] = {{"rotation 360: x planes edge on", 360, 340, 100, false, true},
                          {"rotation 180: x planes edge on", 180, 340, 100, false, true},
                          {"rotation 90: z planes edge on", 90, 340, 100, true, false},
                          {"elevation 270: both", 340, 270, 100, false, false},
                          {"zoom 0: both", 340, 340, 0, false, false}};
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        c.View(e.rotation, e.elevation, e.zoom);
        double a = -1, b = -1;
        EXPECT_EQ(c.chart.UnprojectOnPlaneX(200, 100, 300, a, b), e.xPlane);
        EXPECT_EQ(c.chart.UnprojectOnPlaneZ(200, 100, 10, a, b), e.zPlane);
        EXPECT_TRUE(std::isfinite(a) && std::isfinite(b));
    }
}

TEST(Chart3DDepthAxis, FollowsDepthPercentAndData) {
    Chart3D c;
    const TRect plot = c.chart.ChartRect();
    c.chart.Chart3DPercent = 35;
    const int d = c.chart.Width3D();
    EXPECT_EQ(d, plot.Width() * 35 / 100);
    TChartAxis* depth = c.chart.DepthAxis();
    EXPECT_TRUE(depth->IsDepthAxis());
    EXPECT_EQ(depth->IStartPos(), 0);
    EXPECT_EQ(depth->IEndPos(), d);
    EXPECT_EQ(depth->CalcPosValue(0), 0);
    EXPECT_EQ(depth->CalcPosValue(4), d);
    EXPECT_EQ(depth->CalcPosValue(2), d / 2);
    EXPECT_NEAR(depth->CalcPosPoint(d / 2), 2, 4.0 / d);
    // A changed percentage reaches the axis without anything else changing.
    c.chart.Chart3DPercent = 10;
    EXPECT_EQ(depth->IEndPos(), plot.Width() / 10);
    // No depth in the 2D view; the 2D axes keep their places.
    c.chart.View3D = false;
    EXPECT_EQ(c.chart.Width3D(), 0);
    EXPECT_EQ(c.chart.ChartRect(), plot);

    // An automatic depth axis takes the range of the 3D series' Z values.
    c.chart.View3D = true;
    depth->SetAutomatic(true);
    TWaterFallSeries w(nullptr);
    w.SetParentChart(&c.chart);
    w.AddXYZ(1, 1, 5);
    w.AddXYZ(2, 1, -3);
    EXPECT_EQ(depth->Minimum(), -3);
    EXPECT_EQ(depth->Maximum(), 5);
    w.SetZValue(1, 9); // written in place
    EXPECT_EQ(depth->Minimum(), 5);
    EXPECT_EQ(depth->Maximum(), 9);
}

TEST(Chart3DDepthAxis, StandsOnTheSideTurnedAwayFromTheViewer) {
    Chart3D c;
    struct Case {
        int rotation;
        bool left;
    };
    const Case cases[] = {{340, false}, {360, false}, {280, false}, {0, false},
                          {10, true},   {80, true},   {180, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rotation);
        c.View(k.rotation, 340);
        EXPECT_EQ(c.chart.DepthAxisOnLeft(), k.left);
    }
    c.View(20, 340);
    c.chart.View3D = false;
    EXPECT_FALSE(c.chart.DepthAxisOnLeft());
}

TEST(Chart3DWaterfall, PointsAreOverwrittenInPlaceAndKeepTheirZ) {
    TWaterFallSeries w(nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.AddXYZ(i, 10 + i, 100 + i), i);
    // Overwrite in place: the count stays, the lists change.
    w.XValues()->SetValue(2, 42);
    (*w.YValues())[2] = 43;
    w.SetZValue(2, 44);
    EXPECT_EQ(w.Count(), 5);
    EXPECT_EQ(w.ZValues()->Count(), 5);
    EXPECT_EQ(w.XValue(2), 42);
    EXPECT_EQ(w.YValue(2), 43);
    EXPECT_EQ(w.ZValue(2), 44);
    EXPECT_EQ(w.MaxZValue(), 104);
    EXPECT_EQ(w.MinZValue(), 44);
    // Deleting keeps the three lists together.
    w.Delete(1);
    w.Delete(2, 10);
    ASSERT_EQ(w.Count(), 2);
    ASSERT_EQ(w.ZValues()->Count(), 2);
    EXPECT_EQ(w.XValue(1), 42);
    EXPECT_EQ(w.ZValue(1), 44);
    EXPECT_EQ(w.ZValue(0), 100);
    w.Clear();
    EXPECT_EQ(w.Count(), 0);
    EXPECT_EQ(w.ZValues()->Count(), 0);
    EXPECT_EQ(w.ZValue(0), 0);
}

TEST(Chart3DWaterfall, RowsFromTheSuppliedGridOrFromRunsOfZ) {
    TWaterFallSeries w(nullptr);
    // Two rows stored newest first, three columns each.
    for (int i = 0; i < 3; ++i)
        w.AddXYZ(i, 1, 20);
    for (int i = 0; i < 3; ++i)
        w.AddXYZ(i, 2, 10);

    // Without the grid index: runs of equal Z in storage order.
    std::vector<TWaterfallRow> rows = w.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Z, 20);
    EXPECT_EQ(rows[0].Points, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rows[1].Points, (std::vector<int>{3, 4, 5}));

    // The caller's grid: row 1 is the older spectrum (points 3..5); the grid
    // has a third row that is never filled and a cell beyond the points.
    w.ReuseGridIndex = true;
    w.InitGridIndex(3, 3);
    EXPECT_EQ(w.GridColumns(), 3);
    EXPECT_EQ(w.GridRows(), 3);
    for (int x = 0; x < 3; ++x) {
        w.SetGridIndex(x + 1, 1, 3 + x);
        w.SetGridIndex(x + 1, 2, 0 + x);
    }
    w.SetGridIndex(1, 3, 99);
    w.SetGridIndex(0, 1, 5); // outside: ignored
    w.SetGridIndex(4, 1, 5);
    EXPECT_EQ(w.GridIndex(1, 1), 3);
    EXPECT_EQ(w.GridIndex(3, 2), 2);
    EXPECT_EQ(w.GridIndex(0, 1), -1);
    EXPECT_EQ(w.GridIndex(2, 4), -1);
    EXPECT_EQ(w.GridIndex(2, 3), -1);
    rows = w.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Z, 10);
    EXPECT_EQ(rows[0].Points, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(rows[1].Z, 20);
    EXPECT_EQ(rows[1].Points, (std::vector<int>{0, 1, 2}));

    // A fresh grid is empty.
    w.InitGridIndex(2, 2);
    EXPECT_EQ(w.GridIndex(1, 1), -1);
    EXPECT_TRUE(w.Rows().empty());
}

TEST(Chart3DWaterfall, UpdateBracketRepaintsOnceAtTheEnd) {
    TWaterFallSeries w(nullptr);
    EXPECT_FALSE(w.Updating());
    w.BeginUpdate();
    w.BeginUpdate();
    w.AddXYZ(1, 2, 3);
    w.EndUpdate();
    EXPECT_TRUE(w.Updating());
    w.EndUpdate();
    EXPECT_FALSE(w.Updating());
    w.EndUpdate(); // unbalanced: stays closed
    EXPECT_FALSE(w.Updating());
}

TEST(Chart3DWaterfall, DrawingAsksTheColourOfEveryRowPointAndDrawsBackToFront) {
    Chart3D c;
    c.View(340, 340);
    c.chart.Chart3DPercent = 35;
    TWaterFallSeries w(nullptr);
    w.SetParentChart(&c.chart);
    w.SetSeriesColor(clBlue);
    for (double z : {1.0, 3.0, 2.0})
        for (int x = 0; x <= 100; x += 10)
            w.AddXYZ(x, 5 + std::sin(x * 0.1) * 3, z);
    std::multiset<int> asked;
    w.OnGetColor = [&](TWaterFallSeries* sender, int index) {
        EXPECT_EQ(sender, &w);
        asked.insert(index);
        return w.ZValue(index) == 2 ? clLime : sender->SeriesColor();
    };
    // Farther rows first: Z 3, then 2, then 1.
    const std::vector<std::vector<TPoint>> lines = w.RowPolylines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_GT(lines[0][0].Y, -1);
    EXPECT_LT(lines[0][0].Y, lines[1][0].Y);
    EXPECT_LT(lines[1][0].Y, lines[2][0].Y);

    for (bool wire : {false, true}) {
        SCOPED_TRACE(wire ? "wire frame" : "filled");
        w.WireFrame = wire;
        asked.clear();
        auto bitmap = c.chart.TeeCreateBitmap(clWhite, TRect{});
        ASSERT_EQ(asked.size(), 33u);
        for (int i = 0; i < 33; ++i)
            EXPECT_EQ(asked.count(i), 1u) << i;
    }
}

// The one picture: something is drawn, and the green row lies where its
// projection says (the region between its line and its floor), inside the
// projected box.
TEST(Chart3DWaterfall, PictureRowsInTheirProjectedRegion) {
    Chart3D c;
    c.View(340, 340, 80, 0, 30);
    c.chart.Chart3DPercent = 35;
    c.chart.BackWall.Visible = false;
    TWaterFallSeries w(nullptr);
    w.SetParentChart(&c.chart);
    w.SetSeriesColor(clBlue);
    for (double z : {0.5, 1.5, 2.5, 3.5})
        for (int x = 0; x <= 100; x += 5)
            w.AddXYZ(x, 6 + 3 * std::sin(x * 0.2 + z), z);
    w.OnGetColor = [&](TWaterFallSeries* s, int index) {
        return s->ZValue(index) == 3.5 ? clLime : s->SeriesColor();
    };
    const TRect box = c.chart.Box3DRect();
    c.chart.BottomAxis()->Title().Caption = "f in Hz";
    c.chart.DepthAxis()->Title().Caption = "t in s";
    auto bitmap = c.chart.TeeCreateBitmap(clWhite, TRect{});
    // The farthest row's region on the screen: its points and their floor.
    TChartAxis* left = c.chart.LeftAxis();
    const int z = c.chart.DepthAxis()->CalcPosValue(3.5);
    int minX = 1 << 20, maxX = -(1 << 20), minY = 1 << 20, maxY = -(1 << 20);
    for (int i = 0; i < w.Count(); ++i) {
        if (w.ZValue(i) != 3.5)
            continue;
        const int px = c.chart.BottomAxis()->CalcPosValue(w.XValue(i));
        for (int py : {left->CalcPosValue(w.YValue(i)), left->IEndPos()}) {
            const TPoint p = c.chart.Calculate3DPosition(px, py, z);
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
    }
    int green = 0, greenOutside = 0, blue = 0, blueOutsideBox = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x) {
            const TColor p = bitmap->Pixel(x, y);
            const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
            if (g > 200 && r < 60 && b < 60) {
                ++green;
                if (x < minX - 1 || x > maxX + 1 || y < minY - 1 || y > maxY + 1)
                    ++greenOutside;
            }
            if (b > 200 && r < 60 && g < 60) {
                ++blue;
                if (!box.Contains(TPoint{x, y}))
                    ++blueOutsideBox;
            }
        }
    EXPECT_GT(green, 200);
    EXPECT_EQ(greenOutside, 0);
    EXPECT_GT(blue, 200);
    EXPECT_EQ(blueOutsideBox, 0);
}

TEST(Chart3DPointSeries, LineThroughSpaceWrittenInPlace) {
    Chart3D c;
    c.View(340, 340);
    TPoint3DSeries s(nullptr);
    s.SetParentChart(&c.chart);
    s.AddXYZ(10, 1, 0);
    s.AddXYZ(20, 2, 1);
    s.AddXYZ(30, 3, 2);
    // Overwrite point 1, delete point 0.
    s.SetXValue(1, 50);
    s.SetYValue(1, 5);
    s.SetZValue(1, 3);
    s.Delete(0);
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.XValue(0), 50);
    EXPECT_EQ(s.ZValue(0), 3);
    EXPECT_EQ(s.ZValue(1), 2);
    const std::vector<TPoint> line = s.ScreenPolyline();
    ASSERT_EQ(line.size(), 2u);
    const TPoint expected = c.chart.Calculate3DPosition(c.chart.BottomAxis()->CalcPosValue(50),
                                                        c.chart.LeftAxis()->CalcPosValue(5),
                                                        c.chart.DepthAxis()->CalcPosValue(3));
    EXPECT_NEAR(line[0].X, expected.X, 1);
    EXPECT_NEAR(line[0].Y, expected.Y, 1);
    EXPECT_EQ(line[1], s.ProjectedPoint(1));

    // Drawn in the series colour while active, not at all while inactive.
    s.SetSeriesColor(clFuchsia);
    s.LinePen.Width = 2;
    auto countFuchsia = [&] {
        auto bitmap = c.chart.TeeCreateBitmap(clWhite, TRect{});
        int n = 0;
        for (int y = 0; y < bitmap->Height(); ++y)
            for (int x = 0; x < bitmap->Width(); ++x) {
                const TColor p = bitmap->Pixel(x, y);
                n += (p & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && ((p >> 16) & 0xFF) > 200;
            }
        return n;
    };
    EXPECT_GT(countFuchsia(), 10);
    s.SetActive(false);
    EXPECT_EQ(countFuchsia(), 0);
    s.SetActive(true);
    s.Clear();
    EXPECT_EQ(s.ZValues()->Count(), 0);
    EXPECT_EQ(countFuchsia(), 0);
}

TEST(Chart3DRotateTool, TurnsTheViewWithItsButton) {
    Chart3D c;
    c.chart.Zoom.Allow = false;
    TRotateTool tool(nullptr);
    tool.SetParentChart(&c.chart);
    tool.Button = mbRight;
    int rotated = 0;
    tool.OnRotate = [&](TObject* sender) {
        EXPECT_EQ(sender, &tool);
        ++rotated;
    };
    c.View(340, 350);
    c.chart.MouseDown(mbRight, TShiftState(), 100, 100);
    c.chart.MouseMove(TShiftState(), 130, 95);
    EXPECT_EQ(c.chart.View3DOptions.Rotation, 10); // 340 + 30, past 360
    EXPECT_EQ(c.chart.View3DOptions.Elevation, 345);
    EXPECT_EQ(rotated, 1);
    c.chart.MouseMove(TShiftState(), 130 - 400, 95); // far left: stays in range
    EXPECT_EQ(c.chart.View3DOptions.Rotation, 330);
    EXPECT_EQ(rotated, 2);
    c.chart.MouseUp(mbRight, TShiftState(), 0, 0);
    c.chart.MouseMove(TShiftState(), 200, 200);
    EXPECT_EQ(c.chart.View3DOptions.Rotation, 330);
    EXPECT_EQ(rotated, 2);

    struct Case {
        const char* name;
        TMouseButton button;
        bool view3D, active, cancel;
    };
    const Case cases[] = {{"other button", mbLeft, true, true, false},
                          {"2D view", mbRight, false, true, false},
                          {"inactive", mbRight, true, false, false},
                          {"handler cancels the chart's action", mbRight, true, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.View(340, 350);
        c.chart.View3D = k.view3D;
        tool.SetActive(k.active);
        c.chart.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
            c.chart.CancelMouse = k.cancel;
        };
        rotated = 0;
        c.chart.MouseDown(k.button, TShiftState(), 100, 100);
        c.chart.MouseMove(TShiftState(), 120, 120);
        c.chart.MouseUp(k.button, TShiftState(), 120, 120);
        EXPECT_EQ(c.chart.View3DOptions.Rotation, 340);
        EXPECT_EQ(c.chart.View3DOptions.Elevation, 350);
        EXPECT_EQ(rotated, 0);
    }
}

TEST(Chart3DCursor, StandsOnTheFrontPlaneAndIsDraggedThroughTheProjection) {
    Chart3D c;
    c.View(340, 340, 90, 20, -10);
    c.chart.Zoom.Allow = false;
    TCursorTool cursor(nullptr);
    cursor.SetParentChart(&c.chart);
    cursor.Style = cssVertical;
    cursor.ClickTolerance = 6;
    cursor.SetXValue(40);
    std::vector<int> states;
    cursor.OnDragChange = [&](TCursorTool*, int state) { states.push_back(state); };

    // Its line on the screen is the projection at depth 0.
    const auto lines = cursor.ScreenLines();
    ASSERT_EQ(lines.size(), 1u);
    const int px = c.chart.BottomAxis()->CalcPosValue(40);
    EXPECT_EQ(lines[0].first, c.chart.Calculate3DPosition(px, c.chart.LeftAxis()->IStartPos(), 0));
    // A press in the middle of the projected line, a few pixels off, takes it.
    const TPoint mid{(lines[0].first.X + lines[0].second.X) / 2 + 4,
                     (lines[0].first.Y + lines[0].second.Y) / 2};
    // Far from it: not taken.
    c.chart.MouseDown(mbLeft, TShiftState(), mid.X + 40, mid.Y);
    c.chart.MouseUp(mbLeft, TShiftState(), mid.X + 40, mid.Y);
    EXPECT_TRUE(states.empty());
    c.chart.MouseDown(mbLeft, TShiftState(), mid.X, mid.Y);
    EXPECT_EQ(states, (std::vector<int>{1}));
    // Moving to where x = 70 is seen on the front plane sets 70.
    const TPoint to = c.chart.Calculate3DPosition(c.chart.BottomAxis()->CalcPosValue(70),
                                                  c.chart.LeftAxis()->CalcPosValue(5), 0);
    c.chart.MouseMove(TShiftState(), to.X, to.Y);
    EXPECT_NEAR(cursor.XValue(), 70, 1.0);
    c.chart.MouseUp(mbLeft, TShiftState(), to.X, to.Y);
    EXPECT_EQ(states, (std::vector<int>{1, 2}));
}

TEST(Chart3DChart, AfterDrawDrawsAtDepthOnTheDrawingsCanvas) {
    Chart3D c;
    c.View(340, 340);
    c.chart.Chart3DPercent = 35;
    const TRect plot = c.chart.ChartRect();
    const int z = c.chart.Width3D() / 2;
    TPoint top, bottom;
    c.chart.OnAfterDraw = [&](TObject*) {
        TCanvas* canvas = c.chart.Canvas();
        canvas->Pen.Color = clLime;
        canvas->Pen.Width = 2;
        c.chart.LineWithZ(plot.Right, plot.Top, plot.Right, plot.Bottom, z);
        top = c.chart.Calculate3DPosition(plot.Right, plot.Top, z);
        bottom = c.chart.Calculate3DPosition(plot.Right, plot.Bottom, z);
    };
    auto bitmap = c.chart.TeeCreateBitmap(clWhite, TRect{});
    int near = 0, far = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x) {
            const TColor p = bitmap->Pixel(x, y);
            if (!(((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 60 && ((p >> 16) & 0xFF) < 60))
                continue;
            const bool onLine = x >= std::min(top.X, bottom.X) - 2 &&
                                x <= std::max(top.X, bottom.X) + 2 && y >= top.Y - 2 &&
                                y <= bottom.Y + 2;
            ++(onLine ? near : far);
        }
    EXPECT_GT(near, bottom.Y - top.Y);
    EXPECT_EQ(far, 0);
}

TEST(Chart3DChart, MouseWheelReachesTheChartOnlyWithTheSwitch) {
    TChart chart(nullptr);
    int calls = 0;
    chart.OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint pos, bool& handled) {
        ++calls;
        EXPECT_EQ(delta, -120);
        EXPECT_EQ(pos, (TPoint{5, 6}));
        handled = true;
    };
    const bool saved = TeeUseMouseWheel;
    TeeUseMouseWheel = false;
    EXPECT_FALSE(chart.MouseWheel(TShiftState(), -120, TPoint{5, 6}));
    EXPECT_EQ(calls, 0);
    TeeUseMouseWheel = true;
    EXPECT_TRUE(chart.MouseWheel(TShiftState(), -120, TPoint{5, 6}));
    EXPECT_EQ(calls, 1);
    TeeUseMouseWheel = saved;
}

// A time axis of many labels in a shallow view: the labels the drawing keeps
// stand apart on the screen (one that would cover another is left out), in
// order, and among them the two ends.
TEST(Chart3DDrawing, DepthLabelsThatWouldCoverOneAnotherAreLeftOut) {
    Chart3D c;
    c.View(345, 350);
    c.chart.Chart3DPercent = 35;
    c.chart.DepthAxis()->SetMinMax(-60, 0);
    c.chart.DepthAxis()->SetIncrement(5);
    // Every label at the increment, as an axis without separation places them.
    c.chart.DepthAxis()->SetLabelsSeparation(0);
    c.chart.DepthAxis()->Title().Caption = "t in s";
    TWaterFallSeries w(nullptr);
    c.chart.AddSeries(&w);
    for (double z : {-60.0, -30.0, 0.0})
        for (int x = 0; x <= 100; x += 10)
            w.AddXYZ(x, 5, z);
    auto bitmap = c.chart.TeeCreateBitmap(clWhite, TRect{});
    const std::vector<TAxisDrawnLabel>& drawn = c.chart.DepthAxis()->DrawnLabels();
    ASSERT_GE(drawn.size(), 2u);
    ASSERT_LT(drawn.size(), c.chart.DepthAxis()->VisibleLabels().size());
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            const TRect& a = drawn[i].Bounds;
            const TRect& b = drawn[j].Bounds;
            const bool apart = a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top ||
                               b.Bottom <= a.Top;
            EXPECT_TRUE(apart) << drawn[i].Text.ToUtf8() << " / " << drawn[j].Text.ToUtf8();
        }
    EXPECT_EQ(drawn.front().Text, "-60");
}
