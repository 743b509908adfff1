// The chart's hook before the series: it runs after the grid and below the
// series, and a handler may clip its drawing to a rectangle of the chart.
#include "Chart.h"
#include "Graphics.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor kRing = static_cast<TColor>(0x00C000);

struct Drawn {
    int inside = 0;
    int outside = 0;
};

// Pixels of colour inside and outside r; lines are smoothed, so a pixel
// counts when it is mostly of the colour's hue (green here, or black).
bool Like(TColor pixel, TColor colour) {
    const int r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
    if (colour == kRing)
        return g > 100 && g > r + 60 && g > b + 60;
    return pixel == colour;
}

Drawn Count(const TBitmap& picture, TColor colour, const TRect& r) {
    Drawn d;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            if (!Like(picture.Pixel(x, y), colour))
                continue;
            const bool in = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
            ++(in ? d.inside : d.outside);
        }
    return d;
}

} // namespace

TEST(ChartBeforeDrawSeries, ClippedEllipsesBelowTheSeries) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 400, 300);
    chart.BottomAxis()->SetMinMax(-1, 1);
    chart.LeftAxis()->SetMinMax(-1, 1);
    TFastLineSeries series(nullptr);
    series.SetParentChart(&chart);
    series.SetSeriesColor(clRed);
    series.LinePen.Width = 3;
    series.AddXY(-1, 0);
    series.AddXY(1, 0);

    struct Case {
        const char* name;
        bool clip;
    };
    const Case cases[] = {{"clipped to the plot", true}, {"not clipped", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        chart.OnBeforeDrawSeries = [&](TObject* sender) {
            ++calls;
            EXPECT_EQ(sender, &chart);
            TCanvas* canvas = chart.Canvas();
            canvas->Pen.Color = kRing;
            canvas->Pen.Width = 1;
            canvas->Pen.Style = psSolid;
            canvas->Brush.Style = bsClear;
            if (c.clip)
                chart.ClipCanvas(chart.ChartRect());
            // A ring of radius 1.2 runs inside the plot near its corners
            // and beyond it at the sides.
            TChartAxis* x = chart.BottomAxis();
            TChartAxis* y = chart.LeftAxis();
            canvas->Ellipse(x->CalcPosValue(-1.2), y->CalcPosValue(1.2), x->CalcPosValue(1.2),
                            y->CalcPosValue(-1.2));
            // An unbalanced clipping is removed by the chart.
        };
        TBitmap picture(400, 300);
        chart.Draw(picture.Canvas(), TRect{0, 0, 400, 300});
        EXPECT_EQ(calls, 1);
        const TRect plot = chart.ChartRect();
        const Drawn ring = Count(picture, kRing, plot);
        EXPECT_GT(ring.inside, 50);
        if (c.clip)
            EXPECT_EQ(ring.outside, 0);
        else
            EXPECT_GT(ring.outside, 50);
        // The series is drawn over the ring, and the axes' labels are not
        // clipped away after an unbalanced clipping.
        const int cy = chart.LeftAxis()->CalcPosValue(0);
        const int cx = chart.BottomAxis()->CalcPosValue(-1.0);
        EXPECT_EQ(picture.Pixel(cx + 1, cy), clRed);
        EXPECT_GT(Count(picture, clBlack, plot).outside, 0);
    }
    // Outside a drawing clipping does nothing.
    chart.ClipCanvas(TRect{0, 0, 10, 10});
    chart.UnClipCanvas();
}
