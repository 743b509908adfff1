// Bar series drawn over each other: overlap, per-point colours and labels,
// null bars, the foot of the bars, and clips set around a series' drawing.
#include "Chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 600, kHeight = 400;

class BarSeriesTest : public ::testing::Test {
protected:
    BarSeriesTest() : chart(nullptr), under(nullptr), over(nullptr) {
        chart.SetBounds(0, 0, kWidth, kHeight);
        chart.MarginLeft = chart.MarginRight = 70;
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(0, 10);
        // The lighter series first, the one drawn on top second.
        for (TBarSeries* s : {&under, &over}) {
            s->SetParentChart(&chart);
            s->BarWidth = 20;
            s->BarPen.Visible = false;
        }
        under.SetSeriesColor(clYellow);
        over.SetSeriesColor(clGreen);
        const char* labels[] = {"20", "50", "80"};
        const double xs[] = {20, 50, 80};
        for (int i = 0; i < 3; ++i) {
            under.AddXY(xs[i], 8, labels[i]);
            over.AddXY(xs[i], 4, labels[i]);
        }
    }
    std::unique_ptr<TBitmap> Draw() {
        auto bitmap = std::make_unique<TBitmap>(kWidth, kHeight);
        chart.Draw(bitmap->Canvas(), TRect{0, 0, kWidth, kHeight});
        return bitmap;
    }
    // Pixel colour at the middle of a bar's x, at value y of the left axis.
    static TColor At(const TBitmap& b, const TBarSeries& s, int i, double y, TChart& c) {
        TRect r = s.BarBounds(i);
        return b.Pixel((r.Left + r.Right) / 2, c.LeftAxis()->CalcPosValue(y));
    }
    TChart chart;
    TBarSeries under, over;
};

} // namespace

TEST_F(BarSeriesTest, SeriesOverlapTheLaterOnTopInEachPointsColour) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(under.BarBounds(i).Left, over.BarBounds(i).Left) << i;
        EXPECT_EQ(under.BarBounds(i).Right, over.BarBounds(i).Right) << i;
    }
    over.SetValueColor(1, clBlue);
    over.BarPen.Visible = true;
    over.BarPen.Color = clRed;
    auto b = Draw();
    // Below 4 the later series covers the earlier; between 4 and 8 only the
    // earlier one is there.
    EXPECT_EQ(At(*b, over, 0, 2, chart), ColorToRGB(clGreen));
    EXPECT_EQ(At(*b, over, 0, 6, chart), ColorToRGB(clYellow));
    EXPECT_EQ(At(*b, over, 1, 2, chart), ColorToRGB(clBlue));
    EXPECT_EQ(At(*b, over, 2, 2, chart), ColorToRGB(clGreen));
    // The outline in the pen's colour, around the point's own fill.
    TRect r = over.BarBounds(1);
    EXPECT_EQ(b->Pixel(r.Left, (r.Top + r.Bottom) / 2), ColorToRGB(clRed));
    EXPECT_EQ(b->Pixel(r.Left + 2, (r.Top + r.Bottom) / 2), ColorToRGB(clBlue));
    // A point colour back at clTeeColor follows the series colour again.
    over.SetValueColor(1, clTeeColor);
    over.SetSeriesColor(clMaroon);
    b = Draw();
    EXPECT_EQ(At(*b, over, 1, 2, chart), ColorToRGB(clMaroon));
    EXPECT_EQ(At(*b, over, 0, 2, chart), ColorToRGB(clMaroon));
}

TEST_F(BarSeriesTest, NullBarsAreNotDrawnButKeepTheirLabelsOnTheAxis) {
    TChartAxis* bottom = chart.BottomAxis();
    bottom->SetLabelStyle(talText);
    auto texts = [&] {
        std::vector<std::string> out;
        for (const TAxisLabel& l : bottom->VisibleLabels())
            out.push_back(l.Text.ToUtf8());
        return out;
    };
    // Both series carry the same labels: each shows once.
    EXPECT_EQ(texts(), (std::vector<std::string>{"20", "50", "80"}));

    over.SetNull(1);
    auto b = Draw();
    EXPECT_TRUE(over.BarBounds(1).IsEmpty());
    EXPECT_EQ(At(*b, under, 1, 2, chart), ColorToRGB(clYellow));
    under.SetNull(1);
    b = Draw();
    // Where the bar would stand (beside the label's grid line) the plot shows
    // as between the bars.
    const int row = chart.LeftAxis()->CalcPosValue(2.5);
    EXPECT_EQ(b->Pixel(chart.BottomAxis()->CalcPosValue(50) + 5, row),
              b->Pixel(chart.BottomAxis()->CalcPosValue(35), row));
    EXPECT_EQ(texts(), (std::vector<std::string>{"20", "50", "80"}));

    // A label of another text at the same place still shows; one outside
    // the axis does not.
    over.SetLabels(2, "80.0");
    under.AddXY(150, 3, "150");
    EXPECT_EQ(texts(), (std::vector<std::string>{"20", "50", "80", "80.0"}));
    // On a vertical axis a null point has no value to stand at.
    TChartAxis* left = chart.LeftAxis();
    left->SetLabelStyle(talText);
    std::vector<std::string> leftTexts;
    for (const TAxisLabel& l : left->VisibleLabels())
        leftTexts.push_back(l.Text.ToUtf8());
    EXPECT_EQ(std::count(leftTexts.begin(), leftTexts.end(), "50"), 0);
}

TEST_F(BarSeriesTest, BarsStandOnZeroOrOnTheNearerEndOfTheAxis) {
    struct Case {
        double min, max;
        bool logarithmic;
        double foot; // value at the bar's foot
    };
    const Case cases[] = {
        {0, 10, false, 0},     // 0 on the axis
        {-5, 10, false, 0},    // bars of negative values hang from 0
        {2, 10, false, 2},     // 0 below: the axis minimum
        {-10, -1, false, -1},  // 0 above: the axis maximum
        {0.1, 100, true, 0.1}, // logarithmic: the low end
    };
    for (const Case& c : cases) {
        chart.LeftAxis()->SetLogarithmic(c.logarithmic);
        chart.LeftAxis()->SetMinMax(c.min, c.max);
        const int foot = chart.LeftAxis()->CalcPosValue(c.foot);
        for (double y : {c.min + (c.max - c.min) * 0.5, c.max}) {
            over.SetYValue(0, y);
            TRect r = over.BarBounds(0);
            const int top = chart.LeftAxis()->CalcPosValue(y);
            EXPECT_EQ(r.Top, std::min(top, foot)) << c.min << " " << c.max << " " << y;
            EXPECT_EQ(r.Bottom, std::max(top, foot) + (top == foot ? 1 : 0))
                << c.min << " " << c.max << " " << y;
        }
    }
}

TEST_F(BarSeriesTest, AClipLeftByASeriesHandlerEndsWithThatSeries) {
    over.Marks()->Visible = true;
    over.Marks()->Style = smsValue;
    under.SetActive(false);
    const auto clean = Draw();
    // The earlier series clips to a corner and never removes the clip: the
    // later series, the marks and the axes are drawn as without it.
    under.OnBeforeDrawValues = [this](TObject*) { chart.ClipCanvas(TRect{0, 0, 5, 5}); };
    const auto leaked = Draw();
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += clean->Pixel(x, y) != leaked->Pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(At(*leaked, over, 2, 2, chart), ColorToRGB(clGreen));
    EXPECT_FALSE(over.Marks()->Positions(0).IsEmpty());
}
