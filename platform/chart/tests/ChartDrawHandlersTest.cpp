// What handlers of a drawing chart put on the picture: the after-draw
// handler's own drawing, and axis label texts with line breaks.
#include "Chart.h"
#include "Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace chartdraw {

// The box of the pixels in area that are not white; empty when none.
TRect InkBox(const TBitmap& bitmap, const TRect& area) {
    TRect box{area.Right, area.Bottom, area.Left, area.Top};
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (bitmap.Canvas().Pixel(x, y) != clWhite) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box;
}

// A chart whose left axis runs 0 … 3 with one label per unit, only the
// label of 3 written (as text), nothing else drawn beside the axis.
struct LabelChart {
    explicit LabelChart(const UnicodeString& text) : chart(nullptr) {
        chart.SetBounds(0, 0, 300, 200);
        chart.SetColor(clWhite);
        chart.BottomAxis()->SetVisible(false);
        TChartAxis* left = chart.LeftAxis();
        left->SetMinMax(0.0, 3.0);
        left->SetIncrement(1.0);
        left->Grid.Visible = false;
        left->Ticks.Visible = false;
        left->AxisPen.Visible = false;
        left->SetAxisValuesFormat("0");
        left->OnDrawLabel = [text](TChartAxis*, int&, int&, int&, UnicodeString& t, bool&) {
            t = t == "3" ? text : UnicodeString();
        };
    }
    TRect Labels() {
        TBitmap bitmap(300, 200);
        chart.Draw(bitmap.Canvas(), TRect{0, 0, 300, 200});
        // Left of the plot, where the left axis writes its labels.
        return InkBox(bitmap, TRect{0, 0, chart.ChartRect().Left, 200});
    }
    TChart chart;
};

} // namespace chartdraw

TEST(ChartDrawHandlers, AfterDrawHandlersDrawOnThePictureInChartPixels) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 200, 120);
    chart.SetColor(clWhite);
    TCanvas* seen = nullptr;
    chart.OnAfterDraw = [&](TObject*) {
        seen = chart.Canvas();
        seen->Brush.Style = bsSolid;
        seen->Brush.Color = clRed;
        seen->FillRect(TRect{10, 10, 20, 20});
    };
    // Drawn into a rectangle away from the bitmap's corner: the handler's
    // coordinates are the chart's.
    TBitmap bitmap(300, 200);
    bitmap.Canvas().Brush.Color = clWhite;
    bitmap.Canvas().FillRect(TRect{0, 0, 300, 200});
    chart.Draw(bitmap.Canvas(), TRect{50, 40, 250, 160});
    EXPECT_EQ(seen, &bitmap.Canvas());
    EXPECT_EQ(bitmap.Canvas().Pixel(65, 55), clRed);
    EXPECT_NE(bitmap.Canvas().Pixel(15, 15), clRed);
    // After the drawing the chart measures again.
    EXPECT_NE(chart.Canvas(), &bitmap.Canvas());
}

TEST(ChartDrawHandlers, ALineBreakInALabelStartsANewLine) {
    chartdraw::LabelChart oneLine("±5°");
    const TRect single = oneLine.Labels();
    ASSERT_LT(single.Left, single.Right);
    const int lineHeight = [&] {
        TBitmap probe(10, 10);
        probe.Canvas().Font = oneLine.chart.LeftAxis()->LabelsFont();
        return probe.Canvas().TextHeight("0");
    }();
    // A leading break puts the text on the second of two lines centred on
    // the label's place: half a line lower, and no glyph for the break.
    for (const char16_t* text : {u"\r±5°", u"\n±5°", u"\r\n±5°"}) {
        SCOPED_TRACE(UnicodeString(text).ToUtf8());
        chartdraw::LabelChart broken{UnicodeString(text)};
        const TRect box = broken.Labels();
        EXPECT_EQ(box.Left, single.Left);
        EXPECT_EQ(box.Right, single.Right);
        EXPECT_NEAR(box.Top - single.Top, lineHeight / 2, 1);
        EXPECT_EQ(box.Height(), single.Height());
    }
}
