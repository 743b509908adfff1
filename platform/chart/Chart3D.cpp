// The 3D view of a chart: projection, walls, axes and 3D series drawn as
// lines and filled rows; the rotate tool.
#include "Chart3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Off by default: until something sets this to true, TChart::MouseWheel returns false without
// calling OnMouseWheel.
bool TeeUseMouseWheel = false;

namespace {

// View3DOptions holds its angles in degrees, while std::sin and std::cos take radians.
constexpr double kDegree = std::numbers::pi / 180.0;
// Below this a sine or cosine counts as 0: whole degrees give values like
// 1e-16 for what is exactly 0.
constexpr double kEdgeOn = 1e-9;
// Bound in pixels applied before a projected value becomes an int. Converting a double outside the
// int range is undefined, so 1e12 is first cut to 1000000.
constexpr double kFar = 1.0e6;

int ToPixel(double v) {
    return static_cast<int>(std::lround(std::clamp(v, -kFar, kFar)));
}

} // namespace

// ------------------------------------------------------------- projection

void TProjection3D::Apply(double x, double y, double z, double& sx, double& sy) const {
    // The point is taken relative to the pivot (cx, cy, cz), turned about the vertical axis by the
    // rotation, then tilted by the elevation. This is a parallel projection: nothing is divided by
    // the distance, so far parts are not drawn smaller. The depth after turning, w, reaches the
    // screen only through sinE. With rotation 90 and elevation 0, u is -dz and sy depends on dy
    // alone.
    const double dx = x - cx, dy = y - cy, dz = z - cz;
    const double u = dx * cosR - dz * sinR;
    const double w = dx * sinR + dz * cosR;
    sx = cx + offH + s * u;
    sy = cy + offV + s * (dy * cosE + w * sinE);
}

TPoint TProjection3D::Point(double x, double y, double z) const {
    double sx = 0, sy = 0;
    Apply(x, y, z, sx, sy);
    return TPoint{ToPixel(sx), ToPixel(sy)};
}

bool TProjection3D::UnprojectOnPlaneX(double sx, double sy, double planeX, double& y,
                                      double& z) const {
    // Apply is inverted here for a known x. That takes divisions by s, sinR and cosE, so a plane
    // seen edge on has no single answer and the call fails. Writing the test as !(s > 0) rejects a
    // NaN scale as well. On failure y and z keep the caller's values.
    if (!(s > 0) || std::abs(sinR) < kEdgeOn || std::abs(cosE) < kEdgeOn)
        return false;
    const double dx = planeX - cx;
    const double u = (sx - cx - offH) / s;
    // Solves u = dx * cosR - dz * sinR for dz. With cosR = 0, sinR = 1 and u = -5 this gives dz =
    // 5. The depth w must then be known before dy can be solved from the screen height.
    const double dz = (dx * cosR - u) / sinR;
    const double w = dx * sinR + dz * cosR;
    const double dy = ((sy - cy - offV) / s - w * sinE) / cosE;
    y = cy + dy;
    z = cz + dz;
    return true;
}

bool TProjection3D::UnprojectOnPlaneZ(double sx, double sy, double planeZ, double& x,
                                      double& y) const {
    // The counterpart for a known depth: here x is the unknown, so the division is by cosR and the
    // plane is edge on near 90 and 270 degrees. On failure x and y are left as they were.
    if (!(s > 0) || std::abs(cosR) < kEdgeOn || std::abs(cosE) < kEdgeOn)
        return false;
    const double dz = planeZ - cz;
    const double u = (sx - cx - offH) / s;
    const double dx = (u + dz * sinR) / cosR;
    const double w = dx * sinR + dz * cosR;
    const double dy = ((sy - cy - offV) / s - w * sinE) / cosE;
    x = cx + dx;
    y = cy + dy;
    return true;
}

int TChart::Width3D() const {
    // plot_ is read below, so the layout has to be brought up to date first.
    EnsureLayout();
    if (!View3D)
        return 0;
    // The depth is a percentage of the plot's width, held between 0 and ten times that width. A
    // plot 400 wide at 15 percent is 60 deep; fractions are cut off.
    const double percent = std::clamp(Chart3DPercent, 0, 1000);
    return static_cast<int>(plot_.Width() * percent / 100.0);
}

TProjection3D TChart::Projection() const {
    EnsureLayout();
    TProjection3D p;
    // The pivot is the middle of the box in all three directions, so turning or zooming leaves the
    // centre of the plot in place apart from the offsets. A depth of 60 puts cz at 30. The offsets
    // are added after scaling, so the zoom does not change them.
    p.cx = (plot_.Left + plot_.Right) / 2.0;
    p.cy = (plot_.Top + plot_.Bottom) / 2.0;
    p.cz = Width3D() / 2.0;
    const double r = View3DOptions.Rotation * kDegree, e = View3DOptions.Elevation * kDegree;
    p.cosR = std::cos(r);
    p.sinR = std::sin(r);
    p.cosE = std::cos(e);
    p.sinE = std::sin(e);
    p.s = View3DOptions.Zoom / 100.0;
    p.offH = View3DOptions.HorizOffset;
    p.offV = View3DOptions.VertOffset;
    return p;
}

void TChart::Project(double x, double y, double z, double& sx, double& sy) const {
    // The projection is built anew on each call, sines and cosines included. Code that converts
    // many points should fetch Projection() once and use that, as the drawing methods here do.
    Projection().Apply(x, y, z, sx, sy);
}

TPoint TChart::Calculate3DPosition(int x, int y, int z) const {
    return Projection().Point(x, y, z);
}

bool TChart::UnprojectOnPlaneX(double sx, double sy, double planeX, double& y, double& z) const {
    return Projection().UnprojectOnPlaneX(sx, sy, planeX, y, z);
}

bool TChart::UnprojectOnPlaneZ(double sx, double sy, double planeZ, double& x, double& y) const {
    return Projection().UnprojectOnPlaneZ(sx, sy, planeZ, x, y);
}

TRect TChart::Box3DRect() const {
    const TProjection3D p = Projection();
    const int d = Width3D();
    const TRect& b = plot_;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    // The projection is linear, so the eight projected corners of the box bound everything inside
    // it.
    for (int x : {b.Left, b.Right})
        for (int y : {b.Top, b.Bottom})
            for (int z : {0, d}) {
                const TPoint q = p.Point(x, y, z);
                // The first corner replaces the starting zeros. Without that, a box away from the
                // origin would be stretched to reach 0.
                minX = first ? q.X : std::min(minX, q.X);
                maxX = first ? q.X : std::max(maxX, q.X);
                minY = first ? q.Y : std::min(minY, q.Y);
                maxY = first ? q.Y : std::max(maxY, q.Y);
                first = false;
            }
    // Right and Bottom lie one past the last pixel, hence the + 1 on the largest corner. The
    // result is cut to the layout bounds, and a box wholly outside them would come out inverted,
    // so it is collapsed to zero size below.
    const TRect& c = layoutBounds_;
    TRect r{std::max(minX, c.Left), std::max(minY, c.Top), std::min(maxX + 1, c.Right),
            std::min(maxY + 1, c.Bottom)};
    if (r.Right < r.Left)
        r.Right = r.Left;
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    return r;
}

void TChart::LineWithZ(int x0, int y0, int x1, int y1, int z) {
    // Both ends share one depth, and the line is drawn with whatever pen the canvas holds at the
    // time.
    const TProjection3D p = Projection();
    TCanvas* c = Canvas();
    const TPoint a = p.Point(x0, y0, z), b = p.Point(x1, y1, z);
    c->MoveTo(a.X, a.Y);
    c->LineTo(b.X, b.Y);
}

void TChart::TextOut3D(int x, int y, int z, const UnicodeString& text) {
    // Only the anchor point is projected. The text itself is put out flat on the screen, neither
    // scaled by the zoom nor turned with the view.
    const TPoint a = Calculate3DPosition(x, y, z);
    Canvas()->TextOut(a.X, a.Y, text);
}

bool TChart::MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (!TeeUseMouseWheel)
        return false;
    // Stays false when no handler is assigned, so the caller sees the wheel as unused.
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

void TChart::LayoutDepth(TCanvas& measure) const {
    // Range and pixel run are set before ComputeLabels, since DepthLabelSize reads iStart_ and
    // iEnd_ to turn a label's size into a distance along the axis.
    depth_.AdjustMaxMin();
    depth_.iStart_ = 0;
    depth_.iEnd_ = 0;
    // The same arithmetic as Width3D, but without its EnsureLayout call. The two must stay equal,
    // or the depth labels would no longer fit the box that the walls draw. Without the 3D view the
    // run is 0 to 0.
    if (View3D)
        depth_.iEnd_ =
            static_cast<int>(plot_.Width() * std::clamp(Chart3DPercent, 0, 1000) / 100.0);
    depth_.ComputeLabels(measure);
}

// Shared by the label measuring and the drawing, so that both work on the same edge. A rotation of
// 30 puts the axis on the left; 0, 180 and 345 leave it on the right.
bool TChart::DepthAxisOnLeft() const {
    // Turned so that the right side faces the viewer (sine of the rotation
    // above 0), the depth axis moves to the left edge.
    return View3D && std::sin(View3DOptions.Rotation * kDegree) > kEdgeOn;
}

double TChart::DepthLabelSize(double width, double height) const {
    const double d = depth_.iEnd_ - depth_.iStart_;
    // Without a depth run there is nothing to convert, and the label's width is returned as it is.
    if (!(d > 0))
        return width;
    double ax = 0, ay = 0, bx = 0, by = 0;
    const TProjection3D p = Projection();
    const int x = DepthAxisOnLeft() ? plot_.Left : plot_.Right;
    p.Apply(x, plot_.Bottom, depth_.iStart_, ax, ay);
    p.Apply(x, plot_.Bottom, depth_.iEnd_, bx, by);
    const double length = std::hypot(bx - ax, by - ay);
    // An axis seen end on has room for one label.
    if (length < 1)
        return d + 1;
    // The axis' direction on the screen, as shares of its length. Two labels are clear of each
    // other as soon as they are apart in either direction, so the smaller distance counts. For a
    // direction of 0.6 by 0.8 and a label 30 by 12, width asks for 50 and height for 15, so 15 is
    // enough.
    const double ux = std::abs(bx - ax) / length, uy = std::abs(by - ay) / length;
    // A start value that does not survive: of ux and uy at least one is about 0.7 or more, so one
    // of the two tests below replaces it.
    double screen = 1e9;
    if (ux > kEdgeOn)
        screen = std::min(screen, width / ux);
    if (uy > kEdgeOn)
        screen = std::min(screen, height / uy);
    // Back from screen pixels to units of the depth run. If a run of 100 appears 50 pixels long,
    // 15 on the screen are 30 along the axis.
    return screen * d / length;
}

// ------------------------------------------------------------------ drawing

void TChart::DrawWalls3D(TCanvas& canvas) {
    const TProjection3D p = Projection();
    const int d = Width3D();
    const TRect& b = plot_;
    // Start and end are percentages of the plot's height counted from the top. On a plot 200 high,
    // 25 and 75 give rows 50 and 150 below its top edge. The floor does not use them.
    auto rows = [&](const TChartWall& w, int& top, int& bottom) {
        top = b.Top + static_cast<int>(b.Height() * 0.01 * w.StartPosition);
        bottom = b.Top + static_cast<int>(b.Height() * 0.01 * w.EndPosition);
    };
    // The wall pointer refers to a member of the chart and is used only during this call. The
    // corners must go round the face in order, or the polygon would cross itself.
    struct Face {
        const TChartWall* wall;
        std::vector<TPoint> corners;
    };
    std::vector<Face> faces;
    int top = 0, bottom = 0;
    rows(BackWall, top, bottom);
    faces.push_back({&BackWall,
                     {p.Point(b.Left, top, d), p.Point(b.Right, top, d),
                      p.Point(b.Right, bottom, d), p.Point(b.Left, bottom, d)}});
    rows(LeftWall, top, bottom);
    faces.push_back({&LeftWall,
                     {p.Point(b.Left, top, 0), p.Point(b.Left, top, d), p.Point(b.Left, bottom, d),
                      p.Point(b.Left, bottom, 0)}});
    rows(RightWall, top, bottom);
    faces.push_back({&RightWall,
                     {p.Point(b.Right, top, 0), p.Point(b.Right, top, d),
                      p.Point(b.Right, bottom, d), p.Point(b.Right, bottom, 0)}});
    faces.push_back({&BottomWall,
                     {p.Point(b.Left, b.Bottom, 0), p.Point(b.Right, b.Bottom, 0),
                      p.Point(b.Right, b.Bottom, d), p.Point(b.Left, b.Bottom, d)}});
    // Fills first, so that no wall's fill hides another's edges.
    for (const Face& f : faces) {
        // A wall without a fill colour is skipped in this pass only; its edges can still be drawn
        // in the next one.
        if (!f.wall->Visible || f.wall->Color == clNone)
            continue;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = f.wall->Color;
        // No outline while filling: the edges come later with each wall's own pen.
        canvas.Pen.Style = psClear;
        canvas.Polygon(f.corners);
    }
    canvas.Brush.Style = bsClear;
    for (const Face& f : faces) {
        if (!f.wall->Visible || !f.wall->Pen.Visible)
            continue;
        canvas.Pen.Assign(f.wall->Pen);
        // A polyline stays open, so the first corner is repeated at the end to draw the fourth
        // edge.
        std::vector<TPoint> closed = f.corners;
        closed.push_back(closed.front());
        canvas.Polyline(closed);
    }
}

// Grid lines: a vertical axis' lines run across the plot at its
// GridZPosition depth; a horizontal axis' lines and the depth axis' lines
// lie on the floor (across the depth, across the width).
void TChart::DrawAxis3D(TCanvas& canvas, TChartAxis& a) {
    // Cleared before the test for a hidden axis, so that an axis switched off does not keep the
    // label boxes of an earlier drawing.
    a.labelsDrawn_.clear();
    if (!a.IsShown())
        return;
    const TProjection3D p = Projection();
    const TRect& b = plot_;
    auto line = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
        const TPoint s = p.Point(x0, y0, z0), e = p.Point(x1, y1, z1);
        canvas.MoveTo(s.X, s.Y);
        canvas.LineTo(e.X, e.Y);
    };
    // The depth flag wins over the horizontal one; with both false the axis is a vertical one.
    const bool depth = a.depth_, h = a.horizontal_ && !depth;
    const bool depthLeft = DepthAxisOnLeft();
    // The start may be the larger position, as on a vertical axis whose pixels count downwards.
    // The range checks below need the two in order.
    const int lo = std::min(a.iStart_, a.iEnd_), hi = std::max(a.iStart_, a.iEnd_);
    // A point on the axis at position pos, moved `out` pixels away from the plot.
    auto at = [&](int pos, int out, double& x, double& y, double& z) {
        if (depth) {
            x = depthLeft ? b.Left - out : b.Right + out;
            y = b.Bottom;
            z = pos;
        } else if (h) {
            // Screen y grows downwards: away from the plot is down for a horizontal axis, and up
            // when it sits on the other side. Both kinds of plot axis lie on the front plane,
            // depth 0.
            int outward = a.otherSide_ ? -1 : 1;
            x = pos;
            y = a.posAxis_ + outward * out;
            z = 0;
        } else {
            int outward = a.otherSide_ ? 1 : -1;
            x = a.posAxis_ + outward * out;
            y = pos;
            z = 0;
        }
    };
    if (a.AxisPen.Visible) {
        canvas.Pen.Assign(a.AxisPen);
        double x0, y0, z0, x1, y1, z1;
        at(a.iStart_, 0, x0, y0, z0);
        at(a.iEnd_, 0, x1, y1, z1);
        line(x0, y0, z0, x1, y1, z1);
    }
    auto tick = [&](int pos, int length) {
        double x0, y0, z0, x1, y1, z1;
        at(pos, 0, x0, y0, z0);
        at(pos, length, x1, y1, z1);
        line(x0, y0, z0, x1, y1, z1);
    };
    const std::vector<TAxisLabel>& placed = a.labelsPlaced_;
    if (a.MinorTicks.Visible && a.minorTickCount_ > 0) {
        canvas.Pen.Assign(a.MinorTicks);
        // Minor ticks lie between neighbouring labels, so fewer than two labels give none.
        // Multiplying before dividing keeps rounding from adding up: between 100 and 150 with 4
        // ticks they fall at 110, 120, 130 and 140.
        for (std::size_t i = 1; i < placed.size(); ++i)
            for (int k = 1; k <= a.minorTickCount_; ++k) {
                const int pos = placed[i - 1].Pos +
                                (placed[i].Pos - placed[i - 1].Pos) * k / (a.minorTickCount_ + 1);
                // Labels may be placed outside the axis' run, so each position is checked. A minor
                // tick has half the length of a tick but at least one pixel.
                if (pos >= lo && pos <= hi)
                    tick(pos, std::max(1, a.TickLength / 2));
            }
    }
    canvas.Font = a.labelsFont_;
    canvas.Brush.Style = bsClear;
    // One height is used for all labels, so their text lines up whatever characters they hold.
    const int lineHeight = canvas.TextHeight("0");
    for (const TAxisLabel& l : placed) {
        if (l.Pos < lo || l.Pos > hi)
            continue;
        if (a.Ticks.Visible) {
            canvas.Pen.Assign(a.AxisPen);
            tick(l.Pos, a.TickLength);
        }
        // With LabelsOnAxis off, labels exactly at either end are left out. The tick is already
        // drawn by then, so it stays.
        if (!a.LabelsOnAxis && (l.Pos == lo || l.Pos == hi))
            continue;
        double x, y, z;
        at(l.Pos, a.TickLength + 1, x, y, z);
        const TPoint q = p.Point(x, y, z);
        const int w = canvas.TextWidth(l.Text);
        TPoint at2d;
        if (depth)
            at2d = TPoint{depthLeft ? q.X - 2 - w : q.X + 2, q.Y - lineHeight / 2};
        else if (h)
            at2d = TPoint{q.X - w / 2, a.otherSide_ ? q.Y - lineHeight : q.Y};
        else
            at2d = TPoint{a.otherSide_ ? q.X : q.X - w, q.Y - lineHeight / 2};
        // Measured in screen pixels after projecting, because the text is not turned with the box.
        const TRect box{at2d.X, at2d.Y, at2d.X + w, at2d.Y + lineHeight};
        // Projected, labels far apart in depth can come close on the screen:
        // one that would cover a label drawn before is left out.
        const TRect spaced{box.Left - 2, box.Top - 2, box.Right + 2, box.Bottom + 2};
        // Compared with the labels of this axis only. If one was drawn up to x = 100 and the next
        // starts at 101 on the same line, widening by 2 makes them overlap and the second is
        // dropped. The earlier label wins, so the order of labelsPlaced_ decides which ones
        // remain.
        bool covers = false;
        for (const TAxisDrawnLabel& d : a.labelsDrawn_)
            covers = covers || !IntersectRect(d.Bounds, spaced).IsEmpty();
        if (covers)
            continue;
        canvas.TextOut(at2d.X, at2d.Y, l.Text);
        // The box is kept without the extra 2 pixels; otherwise the gap would be counted twice in
        // later comparisons.
        a.labelsDrawn_.push_back(TAxisDrawnLabel{l.Text, box});
    }
    if (a.title_.Visible && !a.title_.Caption.IsEmpty()) {
        canvas.Font = a.title_.Font;
        const int w = canvas.TextWidth(a.title_.Caption);
        const int th = canvas.TextHeight(a.title_.Caption);
        // The room the labels take away from the axis: their width beside a vertical or depth
        // axis, their height along a horizontal one.
        const int band = depth || !h ? a.maxLabelsWidth_ : a.labelsHeight_;
        double x, y, z;
        // Beside the depth labels on the screen: they run out from the axis in screen pixels.
        at((a.iStart_ + a.iEnd_) / 2, depth ? a.TickLength + 1 : a.TickLength + 2 + band, x, y, z);
        const TPoint q = p.Point(x, y, z);
        if (depth) {
            // The labels start 2 pixels from the projected point, so the title skips those 2, the
            // widest label and 6 more. With q.X at 300 and labels 30 wide, a title on the right
            // starts at 338.
            canvas.TextOut(depthLeft ? q.X - 2 - band - 6 - w : q.X + 2 + band + 6, q.Y - th / 2,
                           a.title_.Caption);
        } else if (h) {
            canvas.TextOut(q.X - w / 2, a.otherSide_ ? q.Y - th : q.Y, a.title_.Caption);
        } else {
            // Orientation is in tenths of a degree: 900 makes the text run upwards, so it starts
            // half its width below the middle; -900 runs downwards and starts above it.
            canvas.Font.Orientation = a.otherSide_ ? -900 : 900;
            canvas.TextOut(a.otherSide_ ? q.X : q.X - th, a.otherSide_ ? q.Y - w / 2 : q.Y + w / 2,
                           a.title_.Caption);
            // Back to level text, or whatever is written next with this font would be turned too.
            canvas.Font.Orientation = 0;
        }
    }
}

// No depth buffer is involved: what is drawn later covers what was drawn before. The order is
// therefore walls, grid, the handler before the series, series, cursors, axes with their labels,
// annotations, and last the handler after drawing.
void TChart::Draw3D(TCanvas& canvas, const TRect& r) {
    const TProjection3D p = Projection();
    const int d = Width3D();
    const TRect& b = plot_;
    // A known pen to start from, whatever was drawn on the canvas before.
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    if (View3DWalls)
        DrawWalls3D(canvas);

    std::vector<TChartAxis*> axes = AllAxes();
    // The depth axis is not taken from AllAxes but added here, so that the grid and axis loops
    // treat it like the others.
    axes.push_back(&depth_);
    auto line = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
        const TPoint s = p.Point(x0, y0, z0), e = p.Point(x1, y1, z1);
        canvas.MoveTo(s.X, s.Y);
        canvas.LineTo(e.X, e.Y);
    };
    for (TChartAxis* a : axes) {
        if (!a->IsShown())
            continue;
        const int lo = std::min(a->iStart_, a->iEnd_), hi = std::max(a->iStart_, a->iEnd_);
        // The depth at which a vertical axis' grid lines hang, as a percentage: 50 in a box 60
        // deep is 30, and 100 lies on the back wall.
        const double zGrid = d * 0.01 * std::clamp(a->GridZPosition, 0.0, 100.0);
        auto gridLine = [&](int pos) {
            if (a->depth_)
                line(b.Left, b.Bottom, pos, b.Right, b.Bottom, pos);
            else if (a->horizontal_)
                line(pos, b.Bottom, 0, pos, b.Bottom, d);
            else
                line(b.Left, pos, zGrid, b.Right, pos, zGrid);
        };
        const std::vector<TAxisLabel>& placed = a->labelsPlaced_;
        // Minor lines come before the main ones, so that an axis' main grid lines lie on top where
        // the two meet.
        if (a->MinorGrid.Visible && a->minorTickCount_ > 0) {
            canvas.Pen.Assign(a->MinorGrid);
            for (std::size_t i = 1; i < placed.size(); ++i)
                for (int k = 1; k <= a->minorTickCount_; ++k) {
                    const int pos = placed[i - 1].Pos + (placed[i].Pos - placed[i - 1].Pos) * k /
                                                            (a->minorTickCount_ + 1);
                    if (pos >= lo && pos <= hi)
                        gridLine(pos);
                }
        }
        if (a->Grid.Visible) {
            canvas.Pen.Assign(a->Grid);
            for (const TAxisLabel& l : placed)
                if (l.Pos >= lo && l.Pos <= hi)
                    gridLine(l.Pos);
        }
    }
    if (OnBeforeDrawSeries) {
        OnBeforeDrawSeries(this);
        // Closes clips the handler opened and left open; they would otherwise cut the series too.
        while (clipDepth_ > 0)
            UnClipCanvas();
    }

    // Series and cursors, clipped to the box on the screen.
    const TRect box = Box3DRect();
    if (ClipPoints) {
        // The first view clips to the box. The second starts at minus the box's corner, which
        // cancels the shift of the first, so drawing goes on in the chart's own coordinates. With
        // box.Left at 40 it begins at -40 inside the first view, which is 0 on the chart.
        canvas.PushView(box);
        canvas.PushView(TRect{-box.Left, -box.Top, r.Width() - box.Left, r.Height() - box.Top});
    }
    // A copy, because handlers run while the series are drawn and may change series_, which would
    // break a loop over the member itself.
    const std::vector<TChartSeries*> series = series_;
    for (TChartSeries* s : series)
        // A series a handler took out is gone: ask before looking at it.
        if (HoldsSeries(s) && dynamic_cast<TCustom3DSeries*>(s))
            DrawSeriesWithHandlers(canvas, s);
    // Cursors are drawn inside the clip and after the series, so they stay within the box and on
    // top of the data.
    for (TTeeCustomTool* t : tools_) {
        auto* cursor = dynamic_cast<TCursorTool*>(t);
        if (!cursor || !cursor->Active() || !cursor->Pen.Visible)
            continue;
        canvas.Pen.Assign(cursor->Pen);
        cursor->DrawLines(canvas);
    }
    if (ClipPoints) {
        // One pop for each of the two views pushed, so that the axes, whose labels lie outside the
        // box, are not cut.
        canvas.PopView();
        canvas.PopView();
    }

    for (TChartAxis* a : axes)
        DrawAxis3D(canvas, *a);
    // Only tools placed on the screen keep their meaning in the 3D view.
    for (TTeeCustomTool* t : tools_)
        if (t->Active() && dynamic_cast<TAnnotationTool*>(t))
            t->Draw(canvas);
    // Handlers draw on the chart's canvas: it is still this drawing's.
    Fire(OnAfterDraw);
    // The same closing of left-over clips as after the first handler.
    while (clipDepth_ > 0)
        UnClipCanvas();
}

// ------------------------------------------------------------------ cursors

namespace {

// The parts of the line a-b outside the square of half side s around c, a
// point on the line; the part towards a first.
void AppendCutAround(std::vector<std::pair<TPoint, TPoint>>& out, TPoint a, TPoint b, TPoint c,
                     int s) {
    const double vx = b.X - a.X, vy = b.Y - a.Y;
    const double len2 = vx * vx + vy * vy;
    const double reach = std::max(std::abs(vx), std::abs(vy));
    // A line of no length has no direction to cut along, and the divisions below would be by zero,
    // so it is kept whole.
    if (len2 <= 0 || reach <= 0) {
        out.push_back({a, b});
        return;
    }
    // Positions on the line run from 0 at a to 1 at b. The line leaves the square where its longer
    // component has moved s pixels, hence the division by reach. From (0,0) to (100,0) with c at
    // (50,0) and s = 8, tc is 0.5 and half is 0.08, leaving 0 to 42 and 58 to 100.
    const double tc = ((c.X - a.X) * vx + (c.Y - a.Y) * vy) / len2;
    const double half = s / reach;
    auto at = [&](double t) {
        return TPoint{static_cast<int>(std::lround(a.X + t * vx)),
                      static_cast<int>(std::lround(a.Y + t * vy))};
    };
    // The limits matter when c lies beyond an end. With tc = 1.5 and half = 0.08 the first part is
    // cut back to 1, which is the whole line, and the second is not added.
    if (tc - half > 0)
        out.push_back({a, at(std::min(tc - half, 1.0))});
    if (tc + half < 1)
        out.push_back({at(std::max(tc + half, 0.0)), b});
}

} // namespace

TPoint TCursorTool::ScreenCentre() const {
    TChartAxis* h = HorizAxis();
    TChartAxis* v = VertAxis();
    // Without a chart or axes the result is the origin, which looks like a real point. ScreenLines
    // and ScopeRect make the same check before they call this.
    if (!chart_ || !h || !v)
        return TPoint{};
    const int px = h->CalcPosValue(x_);
    const int py = v->CalcPosValue(y_);
    if (!chart_->View3D)
        return TPoint{px, py};
    // Depth 0 is the front plane, the one ScreenLines uses, so the frame sits on the crossing of
    // the two lines.
    return chart_->Projection().Point(px, py, 0);
}

std::vector<std::pair<TPoint, TPoint>> TCursorTool::ScreenLines() const {
    std::vector<std::pair<TPoint, TPoint>> lines;
    TChartAxis* h = HorizAxis();
    TChartAxis* v = VertAxis();
    if (!chart_ || !h || !v)
        return lines;
    const TRect plot = chart_->ChartRect();
    if (!chart_->View3D) {
        // Each test leaves out the one style that lacks the line, so the scope style gets both.
        if (Style != cssHorizontal) {
            const int px = h->CalcPosValue(x_);
            lines.push_back({TPoint{px, plot.Top}, TPoint{px, plot.Bottom}});
        }
        if (Style != cssVertical) {
            const int py = v->CalcPosValue(y_);
            lines.push_back({TPoint{plot.Left, py}, TPoint{plot.Right, py}});
        }
    } else {
        // On the front plane, over the vertical axis' run and the plot's width.
        const TProjection3D p = chart_->Projection();
        if (Style != cssHorizontal) {
            const int px = h->CalcPosValue(x_);
            lines.push_back({p.Point(px, v->IStartPos(), 0), p.Point(px, v->IEndPos(), 0)});
        }
        if (Style != cssVertical) {
            const int py = v->CalcPosValue(y_);
            lines.push_back({p.Point(plot.Left, py, 0), p.Point(plot.Right, py, 0)});
        }
    }
    // Other styles keep their lines in one piece. For a scope each line is replaced by up to two
    // parts, so callers cannot count on a fixed number.
    if (Style != cssScope)
        return lines;
    // The frame is a screen ornament: the lines stop at it in screen pixels.
    const TPoint c = ScreenCentre();
    std::vector<std::pair<TPoint, TPoint>> cut;
    for (const auto& [a, b] : lines)
        AppendCutAround(cut, a, b, c, std::max(ScopeSize, 0));
    return cut;
}

TRect TCursorTool::ScopeRect() const {
    // An empty rectangle stands for no frame; DrawLines and NearScope test for it instead of the
    // style.
    if (Style != cssScope || !chart_ || !HorizAxis() || !VertAxis())
        return TRect{};
    const TPoint c = ScreenCentre();
    const int s = std::max(ScopeSize, 0);
    // The + 1 keeps the centre pixel in the middle: a size of 8 gives 17 pixels each way. A
    // negative size counts as 0 and leaves a single pixel.
    return TRect{c.X - s, c.Y - s, c.X + s + 1, c.Y + s + 1};
}

// The lines take the pen already on the canvas; Draw3D assigns the cursor's pen just before
// calling.
void TCursorTool::DrawLines(TCanvas& canvas) const {
    for (const auto& [from, to] : ScreenLines()) {
        canvas.MoveTo(from.X, from.Y);
        canvas.LineTo(to.X, to.Y);
    }
    const TRect r = ScopeRect();
    if (r.IsEmpty())
        return;
    // A closed outline, so the first corner is joined like the others.
    const TBrushStyle brush = canvas.Brush.Style;
    // A clear brush keeps the chart visible inside the frame. Only the brush style is changed, and
    // it is put back at the end.
    canvas.Brush.Style = bsClear;
    // The rectangle's right and bottom lie outside the frame, so the corners use the last pixels
    // within it.
    canvas.Polygon({TPoint{r.Left, r.Top}, TPoint{r.Right - 1, r.Top},
                    TPoint{r.Right - 1, r.Bottom - 1}, TPoint{r.Left, r.Bottom - 1}});
    canvas.Brush.Style = brush;
}

bool TCursorTool::NearScope(int x, int y) const {
    const TRect r = ScopeRect();
    if (r.IsEmpty())
        return false;
    // The whole area of the frame counts, widened by the tolerance, not just its outline.
    const int t = std::max(ClickTolerance, 0);
    return TRect{r.Left - t, r.Top - t, r.Right + t, r.Bottom + t}.Contains(TPoint{x, y});
}

bool TCursorTool::Near3D(int x, int y) const {
    for (const auto& [a, b] : ScreenLines()) {
        const double vx = b.X - a.X, vy = b.Y - a.Y;
        const double len2 = vx * vx + vy * vy;
        // The nearest point of the segment, as a share of its length. Limiting it to 0 to 1 keeps
        // clicks beyond an end from matching the endless line, and a segment of no length is
        // treated as its first point.
        double t = len2 > 0 ? ((x - a.X) * vx + (y - a.Y) * vy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = a.X + t * vx - x, ey = a.Y + t * vy - y;
        // Squares are compared, which saves the root. A click at (50,2) near a line from (0,0) to
        // (100,0) gives 4, within a tolerance of 3, which is 9. The gap inside a scope holds no
        // line, so NearScope is there for the frame.
        if (ex * ex + ey * ey <= double(ClickTolerance) * ClickTolerance)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- 3D series

TCustom3DSeries::TCustom3DSeries(TComponent* AOwner) : TChartSeries(AOwner) {
    ZValues_.Name = "Z";
    // The list points back to its owner; the pointer is set here because the list is a member
    // built before this body runs.
    ZValues_.series_ = this;
}

int TCustom3DSeries::AddXYZ(double x, double y, double z, const UnicodeString& label,
                            TColor color) {
    // Z first: the point exists with all three values when the chart hears of it.
    ZValues_.values_.push_back(z);
    // values_ is written directly, so the change has to be flagged by hand, as Delete and Clear do
    // too.
    ZValues_.modified_ = true;
    return AddXY(x, y, label, color);
}

double TCustom3DSeries::MinZValue() const {
    return ZValues_.MinValue();
}
double TCustom3DSeries::MaxZValue() const {
    return ZValues_.MaxValue();
}

void TCustom3DSeries::Delete(int start, int count) {
    // The Z values must stay in step with the base's X and Y by index, so the same points go from
    // both. The count is cut to what is left: with 10 points, start 8 and count 5, two are erased.
    // Z goes first here as in AddXYZ, so the list is already right when the base class acts.
    if (start >= 0 && start < ZValues_.Count() && count > 0) {
        auto& v = ZValues_.values_;
        v.erase(v.begin() + start, v.begin() + start + std::min(count, ZValues_.Count() - start));
        ZValues_.modified_ = true;
    }
    TChartSeries::Delete(start, count);
}

void TCustom3DSeries::Clear() {
    ZValues_.values_.clear();
    ZValues_.modified_ = true;
    TChartSeries::Clear();
}

void TCustom3DSeries::EndUpdate() {
    // Updates can be nested: only the call that brings the counter to 0 repaints, and a call
    // without a matching start is ignored.
    if (updating_ > 0 && --updating_ == 0)
        Repaint();
}

void TCustom3DSeries::Repaint() {
    if (ParentChart())
        ParentChart()->Invalidate();
}

TPoint TCustom3DSeries::ProjectedPoint(int index) const {
    TChart* chart = ParentChart();
    TChartAxis* h = GetHorizAxis();
    TChartAxis* v = GetVertAxis();
    // Without a chart or axes there is nothing to project with, and the screen origin is returned.
    if (!chart || !h || !v)
        return TPoint{0, 0};
    return chart->Projection().Point(h->CalcPosValue(XValue(index)), v->CalcPosValue(YValue(index)),
                                     chart->DepthAxis()->CalcPosValue(ZValue(index)));
}

// ---------------------------------------------------------------- waterfall

void TWaterFallSeries::InitGridIndex(int numX, int numZ) {
    gridX_ = std::max(0, numX);
    gridZ_ = std::max(0, numZ);
    // Starts over with each cell at -1, meaning no point. The sizes are widened before
    // multiplying, so that large grids do not overflow an int.
    grid_.assign(std::size_t(gridX_) * std::size_t(gridZ_), -1);
}

void TWaterFallSeries::SetGridIndex(int x, int z, int index) {
    // Cells count from 1 in both directions, and anything outside the grid is ignored without an
    // error.
    if (x < 1 || x > gridX_ || z < 1 || z > gridZ_)
        return;
    // Stored row by row along x. With 5 columns, x = 2 and z = 3 give 2 * 5 + 1 = 11. GridIndex
    // must use the same formula. Any negative index is stored as -1, so there is one value for an
    // empty cell.
    grid_[std::size_t(z - 1) * std::size_t(gridX_) + std::size_t(x - 1)] = index < 0 ? -1 : index;
}

int TWaterFallSeries::GridIndex(int x, int z) const {
    if (x < 1 || x > gridX_ || z < 1 || z > gridZ_)
        return -1;
    return grid_[std::size_t(z - 1) * std::size_t(gridX_) + std::size_t(x - 1)];
}

TColor TWaterFallSeries::PointColor(int index) {
    // A handler has the last word; after it comes the point's own colour. The value clTeeColor
    // marks a point without one, which takes the series' colour.
    if (OnGetColor)
        return OnGetColor(this, index);
    TColor c = ValueColor(index);
    return c == clTeeColor ? SeriesColor() : c;
}

std::vector<TWaterfallRow> TWaterFallSeries::Rows() const {
    std::vector<TWaterfallRow> rows;
    const int n = Count();
    // With the grid in use, its cells decide which points form a row and in what order. Otherwise
    // rows are found from the Z values themselves.
    if (ReuseGridIndex) {
        for (int z = 1; z <= gridZ_; ++z) {
            TWaterfallRow row;
            for (int x = 1; x <= gridX_; ++x) {
                const int i = GridIndex(x, z);
                // A cell may point past the points (a grid sized ahead).
                if (i >= 0 && i < n && !IsNull(i))
                    row.Points.push_back(i);
            }
            if (!row.Points.empty()) {
                // The whole row is drawn at the depth of its first point, even if others in it
                // have a different Z.
                row.Z = ZValue(row.Points.front());
                rows.push_back(std::move(row));
            }
        }
        return rows;
    }
    for (int i = 0; i < n; ++i) {
        if (IsNull(i))
            continue;
        // A row ends when Z changes from one point to the next, compared exactly. Points must
        // therefore be added row by row: Z values 1, 1, 2, 2, 1 make three rows, not two. Null
        // points are skipped and do not split a row.
        if (rows.empty() || ZValue(i) != rows.back().Z)
            rows.push_back(TWaterfallRow{ZValue(i), {}});
        rows.back().Points.push_back(i);
    }
    return rows;
}

std::vector<TWaterfallRow> TWaterFallSeries::RowsBackToFront() const {
    std::vector<TWaterfallRow> rows = Rows();
    TChart* chart = ParentChart();
    if (!chart)
        return rows;
    // The sign of cosR * cosE tells which end of the box is nearer. At rotation 180 and elevation
    // 0 it is -1, so the rows at small depth are now the far ones and come first.
    const TProjection3D p = chart->Projection();
    TChartAxis* depth = chart->DepthAxis();
    // Larger depth lies farther away while the view looks at the front.
    const bool frontFirstAway = p.cosR * p.cosE >= 0;
    // Rows are ordered by their pixel position rather than by Z, so an axis running the other way
    // still gives the right order.
    std::vector<std::pair<int, std::size_t>> keys;
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(depth->CalcPosValue(rows[i].Z), i);
    // Stable, so rows at the same depth keep the order in which Rows() found them.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        return frontFirstAway ? a.first > b.first : a.first < b.first;
    });
    std::vector<TWaterfallRow> ordered;
    ordered.reserve(rows.size());
    // Each index occurs once among the keys, so moving the row out leaves nothing that is read
    // again.
    for (const auto& k : keys)
        ordered.push_back(std::move(rows[k.second]));
    return ordered;
}

std::vector<std::vector<TPoint>> TWaterFallSeries::RowPolylines() const {
    std::vector<std::vector<TPoint>> lines;
    TChart* chart = ParentChart();
    TChartAxis* h = GetHorizAxis();
    TChartAxis* v = GetVertAxis();
    if (!chart || !h || !v)
        return lines;
    const TProjection3D p = chart->Projection();
    TChartAxis* depth = chart->DepthAxis();
    // The lines come in drawing order, farthest row first, not in the order the points were added.
    for (const TWaterfallRow& row : RowsBackToFront()) {
        std::vector<TPoint> line;
        line.reserve(row.Points.size());
        const int z = depth->CalcPosValue(row.Z);
        for (int i : row.Points)
            line.push_back(p.Point(h->CalcPosValue(XValue(i)), v->CalcPosValue(YValue(i)), z));
        lines.push_back(std::move(line));
    }
    return lines;
}

void TWaterFallSeries::DrawSeries(TCanvas& canvas) {
    TChart* chart = ParentChart();
    TChartAxis* h = GetHorizAxis();
    TChartAxis* v = GetVertAxis();
    if (!Active() || !chart || !h || !v || Count() == 0)
        return;
    const TProjection3D p = chart->Projection();
    TChartAxis* depth = chart->DepthAxis();
    // Rows are filled down to the vertical axis' low end.
    const int floorY = std::max(v->IStartPos(), v->IEndPos());
    // Declared outside the loop so that their memory is reused from row to row. The entries of
    // top, base and colours belong together by index.
    std::vector<TPoint> top, base, piece;
    std::vector<TColor> colours;
    // Far rows first: the filled area of a nearer row then hides what lies behind it.
    for (const TWaterfallRow& row : RowsBackToFront()) {
        const int z = depth->CalcPosValue(row.Z);
        top.clear();
        base.clear();
        colours.clear();
        for (int i : row.Points) {
            const int x = h->CalcPosValue(XValue(i));
            top.push_back(p.Point(x, v->CalcPosValue(YValue(i)), z));
            base.push_back(p.Point(x, floorY, z));
            colours.push_back(PointColor(i));
        }
        // Runs of pieces of one colour (a piece takes its left point's colour).
        for (std::size_t a = 0; a + 1 < top.size();) {
            // Here e ends as the last point of the run. With colours red, red, blue, blue the
            // first run covers points 0 to 2 in red and the second 2 to 3 in blue. The last
            // point's colour is not used, and a row of one point draws nothing.
            std::size_t e = a + 1;
            while (e + 1 < top.size() && colours[e] == colours[a])
                ++e;
            if (WireFrame) {
                canvas.Pen.Assign(Pen);
                canvas.Pen.Style = psSolid;
                canvas.Pen.Color = colours[a];
                canvas.Polyline(
                    std::vector<TPoint>(top.begin() + long(a), top.begin() + long(e) + 1));
            } else {
                piece.assign(top.begin() + long(a), top.begin() + long(e) + 1);
                // Goes back along the floor from e to a, so the outline closes without crossing.
                // The test comes before the decrement, which lets the unsigned counter stop
                // correctly at 0.
                for (std::size_t k = e + 1; k-- > a;)
                    piece.push_back(base[k]);
                canvas.Brush.Style = bsSolid;
                canvas.Brush.Color = colours[a];
                canvas.Pen.Style = psClear;
                canvas.Polygon(piece);
            }
            // The next run starts at the point where this one ended, so there is no gap between
            // colours.
            a = e;
        }
        // The row's outline follows in one go after its fills, which would otherwise cover half of
        // it.
        if (!WireFrame && Pen.Visible && top.size() > 1) {
            canvas.Pen.Assign(Pen);
            canvas.Polyline(top);
        }
    }
}

// ------------------------------------------------------------ point series

std::vector<TPoint> TPoint3DSeries::ScreenPolyline() const {
    std::vector<TPoint> line;
    TChart* chart = ParentChart();
    TChartAxis* h = GetHorizAxis();
    TChartAxis* v = GetVertAxis();
    if (!chart || !h || !v)
        return line;
    const TProjection3D p = chart->Projection();
    TChartAxis* depth = chart->DepthAxis();
    // Null points are left out and their neighbours joined directly, so an index into the result
    // need not match a point's index.
    for (int i = 0; i < Count(); ++i)
        if (!IsNull(i))
            line.push_back(p.Point(h->CalcPosValue(XValue(i)), v->CalcPosValue(YValue(i)),
                                   depth->CalcPosValue(ZValue(i))));
    return line;
}

void TPoint3DSeries::DrawSeries(TCanvas& canvas) {
    if (!Active() || Count() == 0)
        return;
    // Without a chart or axes this is empty, so neither lines nor pointers are drawn.
    const std::vector<TPoint> line = ScreenPolyline();
    if (LinePen.Visible && line.size() > 1) {
        canvas.Pen.Assign(LinePen);
        // The pen gives width and style; its colour is replaced by the series' own.
        canvas.Pen.Color = SeriesColor();
        canvas.Polyline(line);
    }
    if (!pointer_.Visible)
        return;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = pointer_.Color == clTeeColor ? SeriesColor() : pointer_.Color;
    canvas.Pen.Assign(pointer_.Pen);
    // The rectangle leaves out its right and bottom edge, so the + 1 centres it on the point: a
    // size of 4 gives 9 pixels across.
    for (const TPoint& q : line)
        canvas.Rectangle(q.X - pointer_.HorizSize, q.Y - pointer_.VertSize,
                         q.X + pointer_.HorizSize + 1, q.Y + pointer_.VertSize + 1);
}

// ------------------------------------------------------------- rotate tool

bool TRotateTool::MouseDown(TMouseButton button, int x, int y) {
    // Cleared before the checks, so pressing another button during a drag ends the rotation.
    rotating_ = false;
    if (button != Button || !chart_ || !chart_->View3D)
        return false;
    rotating_ = true;
    lastX_ = x;
    lastY_ = y;
    return true;
}

bool TRotateTool::MouseMove(int x, int y) {
    if (!rotating_ || !chart_)
        return false;
    // Movement is measured from the last event, not from the press, because the angles are changed
    // in place each time.
    const int dx = x - lastX_, dy = y - lastY_;
    lastX_ = x;
    lastY_ = y;
    // No movement still counts as handled while dragging, but causes no repaint and no event.
    if (dx == 0 && dy == 0)
        return true;
    auto turn = [](int angle, int by) {
        // Kept in 0 to 359 whatever the distance moved.
        const long long a = (static_cast<long long>(angle) + by) % 360;
        // The remainder keeps the sign of its left side in C++. From 10 degrees moved by -30 it is
        // -20, which becomes 340.
        return static_cast<int>(a < 0 ? a + 360 : a);
    };
    TView3DOptions& view = chart_->View3DOptions;
    // One pixel of movement turns the view by one degree: sideways the rotation, up and down the
    // elevation.
    view.Rotation = turn(view.Rotation, dx);
    view.Elevation = turn(view.Elevation, dy);
    chart_->Invalidate();
    // Raised after both angles are stored, so a handler reads the new view.
    if (OnRotate)
        OnRotate(this);
    return true;
}

bool TRotateTool::MouseUp(TMouseButton, int, int) {
    // The result tells whether a drag was going on. The button is not looked at, so releasing any
    // of them ends it.
    const bool was = rotating_;
    rotating_ = false;
    return was;
}
