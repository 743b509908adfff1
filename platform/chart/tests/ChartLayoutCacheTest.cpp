#include "Chart.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The chart keeps its layout between looks at its geometry. A change made
// after a look must give the geometry a chart gets that had the change
// before its first look, whichever way the change came in: setters, the
// parts axes hand out for writing, or plain fields.

namespace {

struct CacheGeometry {
    TRect plot;
    std::vector<int> numbers;
    std::vector<UnicodeString> texts;
};

CacheGeometry MeasureLayout(TChart& chart) {
    CacheGeometry g;
    g.plot = chart.ChartRect();
    for (const TChartAxis* a :
         {chart.LeftAxis(), chart.RightAxis(), chart.TopAxis(), chart.BottomAxis()}) {
        for (int v : {a->IStartPos(), a->IEndPos(), a->PosAxis(), a->PosLabels(),
                      a->PosLabelsOuter(), a->PosTitle(), a->MaxLabelsWidth(), a->LabelsHeight()})
            g.numbers.push_back(v);
        for (const TAxisLabel& label : a->VisibleLabels()) {
            g.numbers.push_back(label.Pos);
            g.texts.push_back(label.Text);
        }
    }
    return g;
}

void BuildCacheChart(TChart& chart, TFastLineSeries& series) {
    chart.SetBounds(0, 0, 600, 400);
    series.SetParentChart(&chart);
    for (int i = 0; i <= 10; ++i)
        series.AddXY(i * 100.0, i * i);
}

} // namespace

TEST(ChartLayoutCache, AChangeAfterALookGivesTheLayoutOfAFreshChart) {
    struct Case {
        const char* name;
        std::function<void(TChart&)> change;
    };
    const Case cases[] = {
        {"labels font through the axis", [](TChart& c) { c.LeftAxis()->LabelsFont().Size = 16; }},
        {"labels font through a kept reference",
         [](TChart& c) {
             TFont& font = c.BottomAxis()->LabelsFont();
             (void)c.ChartRect();
             font.Size = 14;
         }},
        {"axis title", [](TChart& c) { c.LeftAxis()->Title().Caption = "Amplitude"; }},
        {"axis title font",
         [](TChart& c) {
             c.BottomAxis()->Title().Caption = "f";
             (void)c.ChartRect();
             c.BottomAxis()->Title().Font.Size = 20;
         }},
        {"custom items",
         [](TChart& c) {
             c.BottomAxis()->Items().Add(250, "a long custom label");
             c.BottomAxis()->Items().Add(750, "b");
         }},
        {"tick length", [](TChart& c) { c.LeftAxis()->TickLength = 12; }},
        {"margins", [](TChart& c) { c.MarginLeft = 40, c.MarginBottom = 30; }},
        {"chart title",
         [](TChart& c) {
             c.Title.Visible = true;
             c.Title.Text = "Spectrum";
         }},
        {"start position set twice to the same value, then another",
         [](TChart& c) {
             c.LeftAxis()->SetStartPosition(0);
             (void)c.ChartRect();
             c.LeftAxis()->SetStartPosition(40);
         }},
        {"range set again, then changed",
         [](TChart& c) {
             c.LeftAxis()->SetMinMax(0, 50);
             (void)c.ChartRect();
             c.LeftAxis()->SetMinMax(0, 50);
             (void)c.ChartRect();
             c.LeftAxis()->SetMinMax(-10, 5000);
         }},
        {"labels switched on again, then off",
         [](TChart& c) {
             c.LeftAxis()->SetLabels(true);
             (void)c.ChartRect();
             c.LeftAxis()->SetLabels(false);
         }},
        {"inverted", [](TChart& c) { c.BottomAxis()->SetInverted(true); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TChart looked(nullptr);
        TFastLineSeries lookedSeries(nullptr);
        BuildCacheChart(looked, lookedSeries);
        const CacheGeometry before = MeasureLayout(looked);
        k.change(looked);
        const CacheGeometry after = MeasureLayout(looked);

        TChart fresh(nullptr);
        TFastLineSeries freshSeries(nullptr);
        BuildCacheChart(fresh, freshSeries);
        k.change(fresh);
        const CacheGeometry expected = MeasureLayout(fresh);

        EXPECT_EQ(after.plot, expected.plot);
        EXPECT_EQ(after.numbers, expected.numbers);
        EXPECT_EQ(after.texts, expected.texts);
        // Each change moves something, so a kept stale layout would show.
        EXPECT_TRUE(!(before.plot == after.plot) || before.numbers != after.numbers ||
                    before.texts != after.texts);
    }
}
