// Polar series: points around a circle in the plot, its angle grid and
// circle labels.
#include "Chart.h"

#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Pixel offsets beyond this are cut, so that huge radii cannot overflow.
constexpr double kMaxOffset = 1e6;
// Enough circle labels for one per degree tenth; a tiny increment draws no more.
constexpr int kMaxCircleLabels = 3600;

int Offset(double v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::lround(std::clamp(v, -kMaxOffset, kMaxOffset)));
}

// c seen through a layer of under, transparency in percent.
TColor Mix(TColor c, TColor under, int transparency) {
    const double t = std::clamp(transparency, 0, 100) / 100.0;
    const TColor a = ColorToRGB(c), b = ColorToRGB(under);
    TColor out = 0;
    for (int shift : {0, 8, 16}) {
        const double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        out |= static_cast<TColor>(std::lround(v)) << shift;
    }
    return out;
}

// The grid angles j * increment below a full turn.
int GridLineCount(double increment) {
    if (!std::isfinite(increment) || increment <= 0)
        return 0;
    int n = 0;
    while (n < kMaxCircleLabels && n * increment < 360.0 - 1e-9)
        ++n;
    return n;
}

} // namespace

TPolarSeries::TPolarSeries(TComponent* AOwner) : TCustomLineSeries(AOwner) {
    CirclePen.Color = clBlack;
}

int TPolarSeries::AddPolar(double angle, double radius, const UnicodeString& label, TColor color) {
    return AddXY(angle, radius, label, color);
}

const TPolarSeries* TPolarSeries::GridSeries() const {
    if (TChart* chart = ParentChart())
        for (int i = 0; i < chart->SeriesCount(); ++i)
            if (const auto* polar = dynamic_cast<const TPolarSeries*>(chart->Series(i));
                polar && polar->Active())
                return polar;
    return this;
}

void TPolarSeries::LabelRoom(int& x, int& y) const {
    x = y = 0;
    if (!CircleLabels)
        return;
    const int margin = std::max(0, CircleLabelsMargin);
    if (!room_.valid || !(room_.font == CircleLabelsFont) || room_.margin != margin) {
        TCanvas measure;
        measure.Font = CircleLabelsFont;
        room_.x = measure.TextWidth("360\u00B0") + margin;
        room_.y = measure.TextHeight("0") + margin;
        room_.font = CircleLabelsFont;
        room_.margin = margin;
        room_.valid = true;
    }
    x = room_.x;
    y = room_.y;
}

TRect TPolarSeries::CircleRect() const {
    TChart* chart = ParentChart();
    if (!chart)
        return TRect{};
    const TPolarSeries* grid = GridSeries();
    const TRect plot = chart->ChartRect();
    int roomX = 0, roomY = 0;
    grid->LabelRoom(roomX, roomY);
    int rx = std::max(0, plot.Width() - 2 * roomX) / 2;
    int ry = std::max(0, plot.Height() - 2 * roomY) / 2;
    if (grid->Circled)
        rx = ry = std::min(rx, ry);
    const int cx = plot.Left + plot.Width() / 2, cy = plot.Top + plot.Height() / 2;
    return TRect{cx - rx, cy - ry, cx + rx, cy + ry};
}

int TPolarSeries::CircleXCenter() const {
    const TRect r = CircleRect();
    return (r.Left + r.Right) / 2;
}

int TPolarSeries::CircleYCenter() const {
    const TRect r = CircleRect();
    return (r.Top + r.Bottom) / 2;
}

int TPolarSeries::XRadius() const {
    return CircleRect().Width() / 2;
}

int TPolarSeries::YRadius() const {
    return CircleRect().Height() / 2;
}

void TPolarSeries::AngleToPos(double angle, double xRadius, double yRadius, int& x, int& y) const {
    const TRect r = CircleRect();
    const double t = angle + RotationAngle * kDegree;
    x = (r.Left + r.Right) / 2 + Offset(xRadius * std::cos(t));
    y = (r.Top + r.Bottom) / 2 - Offset(yRadius * std::sin(t));
}

double TPolarSeries::RadiusFraction(double radius) const {
    const TChartAxis* axis = GetVertAxis();
    if (!axis)
        return 0;
    const double lo = axis->Minimum(), hi = axis->Maximum();
    if (!(hi > lo) || !std::isfinite(hi - lo))
        return 0;
    const double f = (radius - lo) / (hi - lo);
    return f > 0 ? f : 0; // also for a radius that is not a number
}

int TPolarSeries::CalcXPos(int index) const {
    const double f = RadiusFraction(YValue(index));
    int x = 0, y = 0;
    AngleToPos(XValue(index) * kDegree, f * XRadius(), f * YRadius(), x, y);
    return x;
}

int TPolarSeries::CalcYPos(int index) const {
    const double f = RadiusFraction(YValue(index));
    int x = 0, y = 0;
    AngleToPos(XValue(index) * kDegree, f * XRadius(), f * YRadius(), x, y);
    return y;
}

std::vector<TPolarCircleLabel> TPolarSeries::CircleLabelList() {
    std::vector<TPolarCircleLabel> labels;
    if (!CircleLabels || GridSeries() != this || !ParentChart())
        return labels;
    const int n = GridLineCount(AngleIncrement);
    const TRect circle = CircleRect();
    const double cx = (circle.Left + circle.Right) / 2, cy = (circle.Top + circle.Bottom) / 2;
    const double margin = std::max(0, CircleLabelsMargin);
    const double ax = circle.Width() / 2 + margin, ay = circle.Height() / 2 + margin;
    TCanvas measure;
    measure.Font = CircleLabelsFont;
    for (int j = 0; j < n; ++j) {
        const double g = j * AngleIncrement;
        double named = ClockWiseLabels ? std::fmod(360.0 - g, 360.0) : g;
        if (named >= 360.0 - 1e-9)
            named = 0;
        UnicodeString text = FormatFloat("0.##", named) + "\u00B0";
        if (OnGetCircleLabel)
            OnGetCircleLabel(this, named, j, text);
        if (text.IsEmpty())
            continue;
        // The box's side that faces the circle touches the anchor.
        const double t = (g + RotationAngle) * kDegree;
        const double px = cx + ax * std::cos(t), py = cy - ay * std::sin(t);
        const int w = measure.TextWidth(text), h = measure.TextHeight(text);
        const int left = static_cast<int>(std::lround(px - w / 2.0 + w / 2.0 * std::cos(t)));
        const int top = static_cast<int>(std::lround(py - h / 2.0 - h / 2.0 * std::sin(t)));
        labels.push_back(TPolarCircleLabel{j, named, text, TRect{left, top, left + w, top + h}});
    }
    return labels;
}

void TPolarSeries::DrawGrid(TCanvas& canvas) {
    const TRect circle = CircleRect();
    const int rx = circle.Width() / 2, ry = circle.Height() / 2;
    const int cx = (circle.Left + circle.Right) / 2, cy = (circle.Top + circle.Bottom) / 2;
    if (CircleBackColor != clNone) {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = CircleBackColor;
        canvas.Pen.Style = psClear;
        canvas.Ellipse(circle);
    }
    canvas.Brush.Style = bsClear;
    if (const TChartAxis* radius = GetVertAxis(); radius && radius->Grid.Visible) {
        canvas.Pen.Assign(radius->Grid);
        for (const TAxisLabel& l : radius->VisibleLabels()) {
            const double f = RadiusFraction(l.Value);
            if (f <= 0 || f > 1)
                continue;
            const int dx = Offset(f * rx), dy = Offset(f * ry);
            canvas.Ellipse(cx - dx, cy - dy, cx + dx, cy + dy);
        }
    }
    if (const TChartAxis* angle = GetHorizAxis(); angle && angle->Grid.Visible) {
        canvas.Pen.Assign(angle->Grid);
        const int n = GridLineCount(AngleIncrement);
        for (int j = 0; j < n; ++j) {
            int x = 0, y = 0;
            AngleToPos(j * AngleIncrement * kDegree, rx, ry, x, y);
            canvas.MoveTo(cx, cy);
            canvas.LineTo(x, y);
        }
    }
    if (CirclePen.Visible) {
        canvas.Pen.Assign(CirclePen);
        canvas.Brush.Style = bsClear;
        canvas.Ellipse(circle);
    }
    const std::vector<TPolarCircleLabel> labels = CircleLabelList();
    canvas.Font = CircleLabelsFont;
    canvas.Brush.Style = bsClear;
    for (const TPolarCircleLabel& l : labels)
        canvas.TextOut(l.Bounds.Left, l.Bounds.Top, l.Text);
}

void TPolarSeries::DrawSeries(TCanvas& canvas) {
    if (!Active() || !ParentChart())
        return;
    if (GridSeries() == this)
        DrawGrid(canvas);
    std::vector<TPoint> outline;
    for (int i = 0; i < Count(); ++i)
        if (IsPainted(i))
            outline.push_back(TPoint{CalcXPos(i), CalcYPos(i)});
    if (Brush.Style != bsClear && outline.size() >= 3) {
        const TColor fill = Brush.Color == clTeeColor ? SeriesColor() : Brush.Color;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = Mix(fill, ParentChart()->PlotColor, Transparency);
        canvas.Pen.Style = psClear;
        canvas.Polygon(outline);
    }
    TCustomLineSeries::DrawSeries(canvas);
    if (CloseCircle && LinePen.Visible && outline.size() >= 3) {
        canvas.Pen.Assign(LinePen);
        canvas.Pen.Color = SeriesColor();
        canvas.MoveTo(outline.back().X, outline.back().Y);
        canvas.LineTo(outline.front().X, outline.front().Y);
    }
}
