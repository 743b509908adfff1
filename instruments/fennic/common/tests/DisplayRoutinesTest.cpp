// The channel display routines on bare chart objects and grids: the split
// between value and phase area, the overlap rule of peak marks, the phase
// range cycle and the rows of the peak tables.
#include "FennicDisplay.h"

#include "Axishelper.h"
#include "Chart.h"
#include "PxDataGrid.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Peak {
    float frequency = 0;
    float amplitude = 0;
    float lowerEdge = 0;
    float upperEdge = 0;
    int labelPoint = 0;
    bool labelled = false;
};

std::string Utf8(const UnicodeString& s) {
    return s.ToUtf8();
}

} // namespace

// A zoom button in the labels' column stands beside every label whose line
// shares a row with it; labels wholly above or below it stay clear of it.
TEST(DisplayRoutines, AZoomButtonStandsBesideTheLabelsWhoseRowsItShares) {
    VAzBitmapButton button(nullptr);
    button.SetBounds(20, 100, 16, 16);
    const struct {
        const char* what;
        int y, height;
        bool visible, beside;
    } cases[] = {
        {"label at the button's bottom (an axis' end)", 116, 13, true, true},
        {"label centred on the button", 108, 13, true, true},
        {"label's last row on the button's first", 94, 13, true, true},
        {"label ending just above the button", 93, 13, true, false},
        {"label's first row on the button's last", 121, 13, true, true},
        {"label starting just below the button", 122, 13, true, false},
        {"two lines reach further", 90, 26, true, true},
        {"a hidden button stands beside nothing", 108, 13, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        button.SetVisible(c.visible);
        EXPECT_EQ(ZoomButtonBesideLabel(&button, c.y, c.height), c.beside);
    }
    EXPECT_FALSE(ZoomButtonBesideLabel(nullptr, 108, 13));
}

TEST(DisplayRoutines, AxisSplitEnablesTheSideThatIsShown) {
    // The fine grid is asked for in every case; only the first channel shows
    // it, on the larger side.
    struct Case {
        double split;
        bool first, logarithmic;
        bool valueOn, valueZoom, valueGrid, phaseOn, phaseZoom, phaseGrid;
        bool valueFine, phaseFine;
    };
    const Case cases[] = {
        {0, true, false, true, true, true, false, false, false, true, false},
        {10.9, true, false, true, true, true, false, false, false, true, false}, // truncated to 10
        {11, true, false, true, true, true, true, false, false, true, false},
        {50, true, false, true, false, false, true, false, false, true, false},
        {50, false, false, true, false, false, true, false, false, false, false},
        {49.9, false, true, true, false, true, true, false, false, false,
         false}, // log: only the first zooms
        {49.9, true, true, true, true, true, true, false, false, true, false},
        {51, true, false, true, false, false, true, true, true, false, true},
        {89.99, true, false, true, false, false, true, true, true, false, true},
        {90, true, false, false, false, false, true, true, true, false, true},
        {100, false, true, false, false, false, true, true, true, false, false},
    };
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 600, 400);
    TChartAxis* valueAxis = chart.CustomAxes()->Add();
    TChartAxis* phaseAxis = chart.CustomAxes()->Add();
    AxisConstraintsT linear;
    AxisConstraintsT logarithmic(10, grid_log_decades, 1e-6, 1e6, 10, 1e9);
    AxisConstraintsT phaseRules;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "split " << c.split << " first " << c.first << " log " << c.logarithmic);
        AxisNavigatorT value(valueAxis, nullptr, nullptr, nullptr, nullptr,
                             c.logarithmic ? &logarithmic : &linear, &chart);
        AxisNavigatorT phase(phaseAxis, nullptr, nullptr, nullptr, nullptr, &phaseRules, &chart);
        ApplyAxisSplit(c.split, &value, &phase, c.first, true);
        EXPECT_EQ(value.enabled, c.valueOn);
        EXPECT_EQ(value.zoom_enabled, c.valueZoom);
        EXPECT_EQ(valueAxis->Grid.Visible, c.valueGrid);
        EXPECT_EQ(phase.enabled, c.phaseOn);
        EXPECT_EQ(phase.zoom_enabled, c.phaseZoom);
        EXPECT_EQ(phaseAxis->Grid.Visible, c.phaseGrid);
        EXPECT_EQ(valueAxis->MinorGrid.Visible, c.valueFine);
        EXPECT_EQ(phaseAxis->MinorGrid.Visible, c.phaseFine);
    }
    // Without navigators, or with a split that is no number, nothing happens.
    ApplyAxisSplit(50, nullptr, nullptr, true);
    AxisNavigatorT value(valueAxis, nullptr, nullptr, nullptr, nullptr, &linear, &chart);
    value.set_enabled(false);
    ApplyAxisSplit(std::nan(""), &value, nullptr, true);
    EXPECT_FALSE(value.enabled);
}

class PeakMarksTest : public ::testing::Test {
protected:
    PeakMarksTest() : chart(nullptr), series(nullptr) {
        chart.SetBounds(0, 0, 600, 400);
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(0, 10);
        series.SetParentChart(&chart);
        series.Marks()->Visible = true;
        series.Marks()->Style = smsLabel;
        chart.EnsureLayout();
    }
    // A labelled peak at x with its mark on a new point of height 5.
    Peak Add(float x, float amplitude) {
        const int point = series.AddXY(x, 5);
        series.Marks()->Item(point).Text = "f: 100.000\rA: 1.000";
        Peak p;
        p.frequency = x;
        p.amplitude = amplitude;
        p.labelPoint = point;
        p.labelled = true;
        return p;
    }
    bool Overlap(const Peak& a, const Peak& b) {
        const TRect r = PeakMarkRect(&series, a.labelPoint);
        const TRect s = PeakMarkRect(&series, b.labelPoint);
        return r.Left < s.Right && s.Left < r.Right && r.Top < s.Bottom && s.Top < r.Bottom;
    }
    // Width of one mark box, measured on a scratch point.
    float MarkWidth() {
        const float w = static_cast<float>(PeakMarkRect(&series, Add(0, 0).labelPoint).Width());
        series.Clear();
        series.Marks()->ClearItems();
        return w;
    }
    const TMarksItem Item(const Peak& p) { return series.Marks()->ItemOf(p.labelPoint); }

    TChart chart;
    TFastLineSeries series;
};

TEST_F(PeakMarksTest, TheStrongestOfOverlappingMarksStaysAndTurnsBold) {
    const float width = MarkWidth();
    // Plot pixels per x unit.
    const double perUnit = chart.ChartWidth() / 100.0;
    const float near = static_cast<float>(0.6 * width / perUnit);
    std::vector<Peak> peaks{Add(20, 1), Add(20 + near, 3), Add(20 + 2 * near, 2), Add(90, 0.5),
                            Add(150, 9)};
    ASSERT_GT(width, 10);
    ASSERT_TRUE(Overlap(peaks[0], peaks[1]));
    ASSERT_TRUE(Overlap(peaks[1], peaks[2]));
    ASSERT_FALSE(Overlap(peaks[1], peaks[3]));

    EXPECT_EQ(ArrangePeakMarks(&series, peaks, 0, 100), 2);
    EXPECT_TRUE(Item(peaks[1]).Visible);
    EXPECT_TRUE(Item(peaks[1]).Bold);
    EXPECT_FALSE(Item(peaks[0]).Visible);
    EXPECT_FALSE(Item(peaks[2]).Visible);
    EXPECT_TRUE(Item(peaks[3]).Visible); // alone: regular
    EXPECT_FALSE(Item(peaks[3]).Bold);
    EXPECT_FALSE(Item(peaks[4]).Visible); // outside the axis range

    // Zoomed in on the middle one: it shows alone, regular again.
    EXPECT_EQ(ArrangePeakMarks(&series, peaks, 20 + 0.9f * near, 20 + 1.1f * near), 1);
    EXPECT_TRUE(Item(peaks[1]).Visible);
    EXPECT_FALSE(Item(peaks[1]).Bold);
    EXPECT_FALSE(Item(peaks[0]).Visible);
}

TEST_F(PeakMarksTest, AMarkHiddenByTheStrongestHidesNothingItself) {
    const float width = MarkWidth();
    const double perUnit = chart.ChartWidth() / 100.0;
    const float step = static_cast<float>(0.7 * width / perUnit);
    // a overlaps b, b overlaps c, a does not reach c.
    std::vector<Peak> peaks{Add(10, 5), Add(10 + step, 4), Add(10 + 2 * step, 3)};
    ASSERT_TRUE(Overlap(peaks[0], peaks[1]));
    ASSERT_TRUE(Overlap(peaks[1], peaks[2]));
    ASSERT_FALSE(Overlap(peaks[0], peaks[2]));
    // An unlabelled peak is no mark at all.
    Peak unlabelled = peaks[0];
    unlabelled.labelled = false;
    unlabelled.amplitude = 100;
    peaks.push_back(unlabelled);

    EXPECT_EQ(ArrangePeakMarks(&series, peaks, 0, 100), 2);
    EXPECT_TRUE(Item(peaks[0]).Visible);
    EXPECT_TRUE(Item(peaks[0]).Bold);
    EXPECT_FALSE(Item(peaks[1]).Visible);
    EXPECT_TRUE(Item(peaks[2]).Visible);
    EXPECT_FALSE(Item(peaks[2]).Bold);
}

TEST_F(PeakMarksTest, StyledLabelsAtTheEdgesStandWholeInsideThePlot) {
    StylePeakMarks(&series, clBlue);
    // A peak at the left edge and one at the top, as in an analyzer's spectrum.
    std::vector<Peak> peaks{Add(0.5f, 2), Add(50, 1)};
    (*series.YValues())[peaks[1].labelPoint] = 10;
    EXPECT_EQ(ArrangePeakMarks(&series, peaks, 0, 100), 2);
    chart.TeeCreateBitmap(clWhite, TRect{});
    const TRect plot = chart.ChartRect();
    for (const Peak& p : peaks) {
        const TRect r = series.Marks()->Positions(p.labelPoint);
        EXPECT_TRUE(r.Left >= plot.Left && r.Right <= plot.Right && r.Top >= plot.Top &&
                    r.Bottom <= plot.Bottom)
            << r.Left << " " << r.Top << " " << r.Right << " " << r.Bottom;
        // The overlap test sees the box where it is drawn.
        EXPECT_EQ(PeakMarkRect(&series, p.labelPoint), r);
    }
}

TEST(DisplayRoutines, PeaksOutsideARangeAreDroppedAndThePhaseRangeCycles) {
    std::vector<Peak> peaks(5);
    const float f[] = {1, 2, 3, 4, std::nanf("")};
    for (int i = 0; i < 5; ++i)
        peaks[static_cast<std::size_t>(i)].frequency = f[i];
    FilterPeaksToRange(peaks, 2, 3);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].frequency, 2);
    EXPECT_EQ(peaks[1].frequency, 3);

    const int cycle[][2] = {{0, 1}, {1, 2}, {2, 0}, {-1, 0}, {3, 0}};
    for (const auto& c : cycle)
        EXPECT_EQ(NextPhaseRange(c[0]), c[1]) << c[0];
}

TEST(DisplayRoutines, PeakTablesGetTheRowsOfTheirMode) {
    TPxDataGrid peakGrid(nullptr);
    TPxDataGrid widthGrid(nullptr);
    for (TPxDataGrid* grid : {&peakGrid, &widthGrid}) {
        grid->AddChannel(clRed, grid == &peakGrid ? 2 : 4);
        grid->AddChannel(clBlue, grid == &peakGrid ? 2 : 4);
    }
    std::vector<Peak> peaks(2);
    peaks[0] = {100.25f, 0.5f, 99.0f, 101.5f, 0, false};
    peaks[1] = {250.0f, 1234.5f, 249.75f, 250.25f, 0, false};

    auto rows = [](TPxDataGrid& grid, int channel) {
        std::vector<std::vector<std::string>> out;
        for (const auto& row : grid.Channels(channel)->Rows) {
            std::vector<std::string> cells;
            for (const UnicodeString& cell : row)
                cells.push_back(Utf8(cell));
            out.push_back(cells);
        }
        return out;
    };

    UpdatePeakList(&peakGrid, &widthGrid, 1, 1, peaks);
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(rows(peakGrid, 1), (Rows{{"100.250", "0.500"}, {"250.000", "1234.5"}}));
    EXPECT_TRUE(rows(peakGrid, 0).empty());
    EXPECT_TRUE(rows(widthGrid, 1).empty());

    UpdatePeakList(&peakGrid, &widthGrid, 1, 2, peaks);
    // Δf = 2.5 Hz: Δω = 2π·2.5, δ = π·2.5.
    EXPECT_EQ(rows(widthGrid, 1), (Rows{{"100.250", "2.500", "15.708", "7.854"},
                                        {"250.000", "0.500", "3.142", "1.571"}}));

    // Fewer peaks replace the rows; mode 0 and null grids change nothing.
    peaks.pop_back();
    UpdatePeakList(&peakGrid, &widthGrid, 1, 1, peaks);
    EXPECT_EQ(rows(peakGrid, 1).size(), 1u);
    UpdatePeakList(&peakGrid, &widthGrid, 1, 0, std::vector<Peak>{});
    EXPECT_EQ(rows(peakGrid, 1).size(), 1u);
    EXPECT_EQ(rows(widthGrid, 1).size(), 2u);
    UpdatePeakList(nullptr, nullptr, 1, 2, peaks);
    // A channel the grid does not have is refused by the grid.
    UpdatePeakList(&peakGrid, &widthGrid, 7, 1, peaks);
    EXPECT_EQ(rows(peakGrid, 1).size(), 1u);
}

// A transfer overwrites both series in place, grows the shorter one, parks
// what an earlier, longer one left at the fill values with empty marks, and
// labels its peaks' points; the chart's scale follows the points written.
TEST(DisplayRoutines, ATransferWritesBothSeriesWhateverTheirLengths) {
    const SpectrumTransferT transfer{{{10, 1, 5, -1}, {20, 7, 6, 0}, {30, 2, 7, -1}}, 40, 0.5, 8};
    const struct {
        int amplitudeCount, phaseCount;
    } cases[] = {{0, 0}, {2, 5}, {5, 0}, {6, 6}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.amplitudeCount << " and " << c.phaseCount << " points before");
        TChart chart(nullptr);
        chart.SetBounds(0, 0, 600, 400);
        TFastLineSeries amplitude(nullptr), phase(nullptr);
        amplitude.SetParentChart(&chart);
        phase.SetParentChart(&chart);
        for (int k = 0; k < c.amplitudeCount; ++k) {
            amplitude.AddXY(k, 100);
            amplitude.Marks()->Item(k).Text = "old";
            amplitude.Marks()->Item(k).Bold = true;
        }
        for (int k = 0; k < c.phaseCount; ++k)
            phase.AddXY(k, 100);
        (void)chart.LeftAxis()->Maximum(); // laid out with the old points

        std::vector<std::pair<int, int>> asked;
        const int written =
            WriteSpectrumTransfer(&amplitude, &phase, transfer, [&](int peak, int point) {
                asked.emplace_back(peak, point);
                return UnicodeString("P");
            });
        EXPECT_EQ(written, 3);
        EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 1}}));
        const int total = std::max({3, c.amplitudeCount, c.phaseCount});
        ASSERT_EQ(amplitude.Count(), total);
        ASSERT_EQ(phase.Count(), total);
        for (int k = 0; k < total; ++k) {
            const bool point = k < 3;
            const SpectrumPointT p = point ? transfer.Points[static_cast<std::size_t>(k)]
                                           : SpectrumPointT{40, 0.5, 8, -1};
            EXPECT_EQ(amplitude.XValue(k), p.X) << k;
            EXPECT_EQ(amplitude.YValue(k), p.Y) << k;
            EXPECT_EQ(phase.XValue(k), p.X) << k;
            EXPECT_EQ(phase.YValue(k), p.Phase) << k;
            const TMarksItem item = amplitude.Marks()->ItemOf(k);
            EXPECT_EQ(Utf8(item.Text), k == 1 ? "P" : "") << k;
            EXPECT_FALSE(item.Bold) << k;
        }
        // Phases 5 .. 7 over magnitudes 1 .. 7, the parked points at 0.5 and 8.
        EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), total > 3 ? 8 : 7);
        EXPECT_DOUBLE_EQ(chart.LeftAxis()->Minimum(), total > 3 ? 0.5 : 1);
    }
}
