// The cursor tool's snap-change event: it tells only when a snapping move
// lands on another point.
#include "Chart.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ChartScopeCursor, SnapChangeFiresOnlyForANewPoint) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 600, 400);
    TFastLineSeries series(nullptr);
    series.SetParentChart(&chart);
    for (int i = 0; i <= 10; ++i)
        series.AddXY(10.0 * i, i);
    chart.EnsureLayout();
    TCursorTool cursor(nullptr);
    cursor.SetParentChart(&chart);
    cursor.Series = &series;
    cursor.Snap = true;
    std::vector<int> seen;
    cursor.OnSnapChange = [&](TCursorTool* sender, int index) {
        EXPECT_EQ(sender, &cursor);
        seen.push_back(index);
    };
    const auto at = [&](double x) { return chart.BottomAxis()->CalcPosValue(x); };
    struct Step {
        double x;
        std::vector<int> expected;
    };
    const Step steps[] = {
        {31.0, {3}},       // first snap
        {29.0, {3}},       // same point again: no event
        {52.0, {3, 5}},    // another point
        {49.0, {3, 5}},    // still 5
        {0.0, {3, 5, 0}},  // the first point
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        cursor.MoveTo(at(s.x), 100);
        EXPECT_EQ(seen, s.expected);
    }
    EXPECT_DOUBLE_EQ(cursor.XValue(), 0.0);

    // Without snapping there is no point, so no event.
    cursor.Snap = false;
    cursor.MoveTo(at(70.0), 100);
    EXPECT_EQ(seen.size(), 3u);
}
