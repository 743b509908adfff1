// A chart's vector picture is the drawing of its bitmap: replayed at its own
// size it gives the bitmap's pixels.
#include "Chart.h"
#include "Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

TEST(ChartVectorPicture, ReplayedAtItsSizeItIsTheChartsBitmap) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 420, 260);
    chart.SetColor(clSilver);
    chart.Title.Text = "Pegel";
    chart.LeftAxis()->Title().Caption = "a [m/s²]";
    TLineSeries series(nullptr);
    series.SetParentChart(&chart);
    series.SetSeriesColor(clRed);
    for (int i = 0; i <= 40; ++i)
        series.AddXY(i * 0.25, 3.0 * std::sin(i * 0.4));

    const std::unique_ptr<TBitmap> bitmap = chart.TeeCreateBitmap(clWhite, TRect{});
    const std::unique_ptr<TVectorPicture> picture = chart.TeeCreateVectorPicture(clWhite, TRect{});
    ASSERT_EQ(picture->Width(), 420);
    ASSERT_EQ(picture->Height(), 260);
    // The chart keeps its own colour.
    EXPECT_EQ(chart.Color(), clSilver);

    TBitmap replayed(420, 260);
    replayed.Canvas().StretchDraw(TRect{0, 0, 420, 260}, *picture);
    EXPECT_EQ(replayed.Pixel(1, 1), clWhite);
    // Only the edges of smoothed glyphs may differ, and only a little.
    int differing = 0;
    int red = 0;
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 420; ++x) {
            const TColor a = bitmap->Pixel(x, y), b = replayed.Pixel(x, y);
            const int d = std::abs(GetRValue(a) - GetRValue(b)) +
                          std::abs(GetGValue(a) - GetGValue(b)) +
                          std::abs(GetBValue(a) - GetBValue(b));
            differing += d > 24;
            red += GetRValue(b) > 200 && GetGValue(b) < 120 && GetBValue(b) < 120;
        }
    EXPECT_LE(differing, 420 * 260 / 500);
    // The series is there.
    EXPECT_GT(red, 100);
}

} // namespace
