// The colour band in front of or behind the series with draggable edges,
// mark positions reset, and the drag-marks tool.
#include "Chart.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ChartBandMarksTest : public ::testing::Test {
protected:
    ChartBandMarksTest() : chart(nullptr), band(nullptr) {
        chart.SetBounds(0, 0, 600, 300);
        chart.LeftAxis()->Grid.Visible = false;
        chart.BottomAxis()->Grid.Visible = false;
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(-1, 1);
        band.SetParentChart(&chart);
        band.SetAxis(chart.BottomAxis());
        band.StartValue = 40;
        band.EndValue = 60;
        band.Color = clRed;
        chart.EnsureLayout();
    }
    std::unique_ptr<TBitmap> Drawn() {
        auto bitmap = std::make_unique<TBitmap>(600, 300);
        chart.Draw(bitmap->Canvas(), TRect{0, 0, 600, 300});
        return bitmap;
    }
    int Px(double x) { return chart.BottomAxis()->CalcPosValue(x); }
    int Py(double y) { return chart.LeftAxis()->CalcPosValue(y); }
    TChart chart;
    TColorBandTool band;
};

} // namespace

TEST_F(ChartBandMarksTest, BandBehindIsFilledAndSeriesStayOnTopInFrontOnlyItsFrameShows) {
    TFastLineSeries series(nullptr);
    series.SetParentChart(&chart);
    series.SetSeriesColor(clBlue);
    series.AddXY(0, 0);
    series.AddXY(100, 0);

    auto behind = Drawn();
    EXPECT_EQ(behind->Pixel(Px(50), Py(0.5)), ColorToRGB(clRed));
    EXPECT_EQ(behind->Pixel(Px(50), Py(0)), ColorToRGB(clBlue));

    band.DrawBehind = false;
    band.StartLine.Visible = band.EndLine.Visible = false;
    auto inFront = Drawn();
    // Inside the band the plot shows through; its edges are drawn over the series.
    EXPECT_EQ(inFront->Pixel(Px(50), Py(0.5)), ColorToRGB(clWhite));
    EXPECT_EQ(inFront->Pixel(Px(40), Py(0)), ColorToRGB(clRed));
    EXPECT_EQ(inFront->Pixel(Px(80), Py(0)), ColorToRGB(clBlue));

    band.SetActive(false);
    auto none = Drawn();
    EXPECT_EQ(none->Pixel(Px(40), Py(0.5)), ColorToRGB(clWhite));
}

TEST_F(ChartBandMarksTest, EdgesMoveWithTheMouseOnlyWhenTheirFlagIsSet) {
    int resized = 0;
    band.OnResized = [&](TColorBandTool*) { ++resized; };
    const int y = Py(0.5);

    // No flags: a press on an edge is not the band's.
    chart.MouseDown(mbLeft, TShiftState(), Px(60), y);
    chart.MouseMove(TShiftState(), Px(70), y);
    chart.MouseUp(mbLeft, TShiftState(), Px(70), y);
    EXPECT_DOUBLE_EQ(band.EndValue, 60);
    EXPECT_EQ(resized, 0);

    band.ResizeEnd = true;
    chart.MouseDown(mbLeft, TShiftState(), Px(60) + 2, y);
    EXPECT_EQ(band.DraggedEdge(), 2);
    chart.MouseMove(TShiftState(), Px(20), y);
    chart.MouseUp(mbLeft, TShiftState(), Px(20), y);
    EXPECT_NEAR(band.EndValue, 20, 0.5); // dragged past the start: the caller orders them
    EXPECT_DOUBLE_EQ(band.StartValue, 40);
    EXPECT_EQ(band.DraggedEdge(), 0);
    EXPECT_GE(resized, 1);

    // The start edge needs its own flag; presses away from both edges miss.
    chart.MouseDown(mbLeft, TShiftState(), Px(40), y);
    EXPECT_EQ(band.DraggedEdge(), 0);
    chart.MouseUp(mbLeft, TShiftState(), Px(40), y);
    band.ResizeStart = true;
    chart.MouseDown(mbLeft, TShiftState(), Px(40) - 3, y);
    EXPECT_EQ(band.DraggedEdge(), 1);
    chart.MouseMove(TShiftState(), Px(5), y);
    chart.MouseUp(mbLeft, TShiftState(), Px(5), y);
    EXPECT_NEAR(band.StartValue, 5, 0.5);
    chart.MouseDown(mbLeft, TShiftState(), Px(90), y);
    EXPECT_EQ(band.DraggedEdge(), 0);
    chart.MouseUp(mbLeft, TShiftState(), Px(90), y);

    // An inactive band takes no press.
    band.SetActive(false);
    chart.MouseDown(mbLeft, TShiftState(), Px(5), y);
    EXPECT_EQ(band.DraggedEdge(), 0);
    chart.MouseUp(mbLeft, TShiftState(), Px(5), y);
}

TEST_F(ChartBandMarksTest, ResetPositionsDropsCustomPlacesAndKeepsTexts) {
    TFastLineSeries series(nullptr);
    series.SetParentChart(&chart);
    series.Marks()->Visible = true;
    series.Marks()->ArrowLength = 40;
    series.AddXY(30, -1);
    series.AddXY(70, -1);
    series.Marks()->Item(0).Text = "erste";
    series.Marks()->Item(1).Text = "zweite";
    series.Marks()->Item(1).Custom = true;
    series.Marks()->Item(1).Bounds = TRect{0, 0, 10, 10};
    Drawn();
    series.Marks()->ResetPositions();
    EXPECT_FALSE(series.Marks()->ItemOf(1).Custom);
    EXPECT_EQ(series.Marks()->ItemOf(0).Text, "erste");
    EXPECT_EQ(series.Marks()->ItemOf(1).Text, "zweite");
    EXPECT_TRUE(series.Marks()->Positions(0).IsEmpty());
    // Drawn again, each mark stands above its own point, ArrowLength higher.
    Drawn();
    const TRect r = series.Marks()->Positions(1);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_NEAR((r.Left + r.Right) / 2, Px(70), 2);
    EXPECT_LE(r.Bottom, Py(-1) - 40 + 1);
}

TEST(ChartDragMarksTool, KeepsItsFlagAndSeriesAndTakesNoInput) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 200, 100);
    TFastLineSeries series(nullptr);
    series.SetParentChart(&chart);
    TDragMarksTool tool(nullptr);
    tool.SetParentChart(&chart);
    tool.Series = &series;
    EXPECT_TRUE(tool.Active());
    tool.SetActive(false);
    EXPECT_FALSE(tool.Active());
    EXPECT_EQ(tool.Series, &series);
    EXPECT_FALSE(tool.MouseDown(mbLeft, 50, 50));
}
