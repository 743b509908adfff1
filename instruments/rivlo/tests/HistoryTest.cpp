#include "RivloHistory.h"

#include "ChartCursor.h"
#include "ComCtrls.h"
#include "RivloSignalFrame.h"
#include "TreeList.h"
#include "RivloRigSupport.h"

#include "Chart.h"
#include "Formathelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {

struct PointT {
    double x, y;
    std::string label;
    bool operator==(const PointT&) const = default;
};

std::ostream& operator<<(std::ostream& os, const PointT& p) {
    return os << "(" << p.x << ", " << p.y << (p.label.empty() ? "" : ", " + p.label) << ")";
}

std::vector<PointT> SeriesPoints(const TChartSeries& s) {
    std::vector<PointT> r;
    for (int i = 0; i < s.Count(); ++i)
        r.push_back({s.XValue(i), s.YValue(i), s.Labels(i).ToUtf8()});
    return r;
}

// A history with one value per frame of 1 (day units kept small and exact):
// value k at time k for k = 0 .. n-1.
YDataSetT Ramp(int n, double frame = 1.0) {
    YDataSetT d(frame);
    for (int k = 0; k < n; ++k)
        d.Append(k, k * frame);
    return d;
}

struct LineFixture : ::testing::Test {
    TFastLineSeries series{nullptr};
    MessageHistoryT texts;
    DisplayScaleT scale;
};

} // namespace

TEST_F(LineFixture, RebuildThenDrawGivesStrokesAndEdgePointsPerRange) {
    struct Case {
        const char* name;
        double a, b, w;
        std::vector<PointT> points;
    };
    const Case cases[] = {
        // One value per bin: a point per bin, the neighbours at the edges.
        // The strokes start at the bin of a, which may begin before a.
        {"frame bins", 3.5, 6.5, 1.0,
         {{3.5, 3, ""}, {3, 3, ""}, {4, 4, ""}, {5, 5, ""}, {6, 6, ""}, {6.5, 7, ""}}},
        // Two values per bin: a stroke from max to min in each.
        {"double bins", 4.0, 7.0, 2.0,
         {{4, 3, ""}, {4, 5, ""}, {4, 4, ""}, {6, 7, ""}, {6, 6, ""}, {7, 9, ""}}},
        // Range beyond the history: the last value at the left edge only.
        {"after the end", 20.0, 30.0, 1.0, {{20, 9, ""}}},
    };
    YDataSetT d = Ramp(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.RebuildBins(c.a, c.b, c.w);
        series.Clear();
        DrawBinnedLine(series, &d, texts, c.a, c.b, c.w, scale);
        EXPECT_EQ(SeriesPoints(series), c.points);
    }
}

TEST_F(LineFixture, PointsAreReusedAndSurplusOnesCollapseOntoTheLast) {
    YDataSetT d = Ramp(10);
    d.RebuildBins(0.0, 9.0, 1.0);
    DrawBinnedLine(series, &d, texts, 0.0, 9.0, 1.0, scale);
    ASSERT_EQ(series.Count(), 10); // bins 0..9, no neighbours outside
    d.RebuildBins(7.5, 8.5, 1.0);
    DrawBinnedLine(series, &d, texts, 7.5, 8.5, 1.0, scale);
    const std::vector<PointT> head = {{7.5, 7, ""}, {7, 7, ""}, {8, 8, ""}, {8.5, 9, ""}};
    const auto all = SeriesPoints(series);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(std::vector<PointT>(all.begin(), all.begin() + 4), head);
    for (std::size_t i = 4; i < all.size(); ++i)
        EXPECT_EQ(all[i], (PointT{8.5, 9, ""})) << i;
}

TEST_F(LineFixture, PerCycleValuesReachTheLineAndTextsBecomeLabels) {
    // The recorder appends and bins one value per frame; a gain change text
    // is shown at the bin of its value.
    YDataSetT d(1.0);
    d.RebuildBins(0.0, 10.0, 1.0);
    const double values[] = {2.0, -1.0, 4.0};
    for (int k = 0; k < 3; ++k) {
        d.Append(values[k], k);
        EXPECT_TRUE(d.AddToBins(values[k], k));
    }
    texts.Add("V: 10", 1.0);
    texts.Add("V: 100", 1.5); // same bin: the first text wins
    DrawBinnedLine(series, &d, texts, 0.0, 10.0, 1.0, scale);
    const std::vector<PointT> want = {{0, 2, ""}, {1, -1, "V: 10"}, {2, 4, ""}};
    EXPECT_EQ(SeriesPoints(series), want);
}

TEST_F(LineFixture, ScaleAndDecibelOnPoints) {
    YDataSetT d(1.0);
    d.Append(0.5, 0.0);
    d.Append(0.0, 1.0);
    d.RebuildBins(0.0, 1.0, 1.0);
    scale = {20.0, true}; // 0.5 × 20 = 10 → 20 dB; 0 has no level
    DrawBinnedLine(series, &d, texts, 0.0, 1.0, 1.0, scale);
    const std::vector<PointT> want = {{0, 20, ""}, {1, DisplayScaleT::kNoLevel, ""}};
    EXPECT_EQ(SeriesPoints(series), want);
}

TEST_F(LineFixture, NoHistoryNoBinsOrBrokenWidthClearTheLine) {
    series.AddXY(1, 1);
    DrawBinnedLine(series, nullptr, texts, 0, 1, 1, scale);
    EXPECT_EQ(series.Count(), 0);
    YDataSetT d = Ramp(3);
    series.AddXY(1, 1);
    DrawBinnedLine(series, &d, texts, 0, 1, 1, scale); // never rebinned
    EXPECT_EQ(series.Count(), 0);
    d.RebuildBins(0, 3, 1);
    for (double w : {0.0, -1.0, std::nan(""), 1e-12}) {
        series.AddXY(1, 1);
        DrawBinnedLine(series, &d, texts, 0, 3, w, scale);
        EXPECT_EQ(series.Count(), 0) << w;
    }
}

TEST(RivloHistory, NearestBinTakesTheLaterOfTwoEquallyNearBins) {
    YDataSetT d(1.0);
    d.Append(1.0, 2.0);
    d.Append(2.0, 4.0);
    d.RebuildBins(0.0, 10.0, 1.0);
    struct Case {
        double x;
        double start, max;
    };
    const Case cases[] = {{3.0, 4.0, 2.0}, {2.9, 2.0, 1.0}, {2.0, 2.0, 1.0}, {0.0, 2.0, 1.0},
                          {9.0, 4.0, 2.0}};
    for (const auto& c : cases) {
        MinMaxSumValueT<double> bin;
        double start = -1;
        ASSERT_TRUE(d.NearestBin(c.x, bin, start)) << c.x;
        EXPECT_EQ(start, c.start) << c.x;
        EXPECT_EQ(bin.Maximum, c.max) << c.x;
    }
    YDataSetT empty(1.0);
    MinMaxSumValueT<double> bin;
    double start = 0;
    EXPECT_FALSE(empty.NearestBin(1.0, bin, start));
    empty.RebuildBins(0, 1, 1);
    EXPECT_FALSE(empty.NearestBin(1.0, bin, start));
}

TEST(RivloHistory, ForgetBeforeByWholeBins) {
    YDataSetT d = Ramp(10, 0.1);
    d.RebuildBins(0.0, 1.0, 0.2);
    const double origin = d.BinSet()->Origin();
    d.ForgetBefore(0.15); // before the first bin's end: no bin goes
    EXPECT_EQ(d.BinSet()->Origin(), origin);
    EXPECT_EQ(d.Samples().front().Value, 2.0);
    d.ForgetBefore(origin + 3 * 0.2); // three widths after the origin
    EXPECT_NEAR(d.BinSet()->Origin(), origin + 0.6, 1e-12);
    EXPECT_EQ(d.BinSet()->Bins().size(), 2u);
    EXPECT_EQ(d.Samples().front().Value, 6.0);
}

TEST(RivloHistory, DigitalStateIsCarriedOnlyIntoAnEmptyFollowingBin) {
    // Frame 1, bins of 2: [0,2) holds 0 then 1, [2,4) is empty, [4,6) holds
    // 1 then 0, [6,8) holds its own 0.
    DigiDataSetT d(1.0);
    d.Append(0, 0.0);
    d.Append(1, 1.0);
    d.Append(1, 4.0);
    d.Append(0, 5.0);
    d.Append(0, 6.0);
    d.RebuildDisplayBins(0.0, 8.0, 2.0);
    const auto& bins = d.BinSet()->Bins();
    ASSERT_EQ(bins.size(), 4u);
    struct Want {
        int bits, last, count;
    };
    const Want want[] = {{1, 1, 2}, {1, 1, 1}, {1, 0, 2}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bins[i].Bits, want[i].bits);
        EXPECT_EQ(bins[i].Last, want[i].last);
        EXPECT_EQ(bins[i].Count, want[i].count);
    }
    // A view that starts before the recording carries too.
    d.RebuildDisplayBins(-10.0, 8.0, 2.0);
    EXPECT_EQ(d.BinSet()->Bins()[1].Count, 1);
    DigiDataSetT empty(1.0);
    empty.RebuildDisplayBins(0.0, 1.0, 0.5);
    EXPECT_TRUE(empty.BinSet()->Bins().empty());
    EXPECT_EQ(empty.BinSet()->Origin(), 0.0);
}

TEST(RivloHistory, MessagesForgetAllButTheNewestOlderText) {
    MessageHistoryT m;
    m.Add("a", 1.0);
    m.Add("b", 2.0);
    m.Add("c", 3.0);
    m.Add("d", 5.0);
    m.ForgetBefore(4.0);
    ASSERT_EQ(m.Items().size(), 2u);
    EXPECT_EQ(m.Items()[0].Value, "c");
    EXPECT_EQ(m.Items()[0].Time, 3.0);
    m.ForgetBefore(4.0); // the kept text stays
    EXPECT_EQ(m.Items().size(), 2u);
    ASSERT_NE(m.FirstIn(5.0, 1.0), nullptr);
    EXPECT_EQ(*m.FirstIn(5.0, 1.0), "d");
    EXPECT_EQ(m.FirstIn(4.0, 1.0), nullptr); // [4, 5) excludes 5
}

TEST(RivloHistory, DisplayValueByModeAndParameter) {
    struct Case {
        int mode, parameter;
        double d, factor;
        bool dB;
        double want;
    };
    const Case cases[] = {
        {0, 5, 2.0, 3.0, false, 6.0},
        {0, 5, 0.5, 20.0, true, 20.0},
        {0, 5, -1.0, 1.0, true, DisplayScaleT::kNoLevel},
        {0, 9, 2.0, 3.0, false, 6.0},
        {0, 7, 0.25, 3.0, true, 25.0}, // ×100, never dB
        {0, 10, 5.0, 3.0, false, 1.0},
        {0, 8, 5.0, 3.0, true, 5.0},
        {1, 1, 2.0, 3.0, false, 6.0},
        {1, 2, 1.0, 57.29577951308232, false, 57.29577951308232},
        {1, 3, 2.0, 3.0, false, 2.0},
        {2, 0, -4.0, 60.0, false, 0.0},
        {2, 0, 2.0, 7200.0, false, 14400.0},
        {3, 0, 2e-5, 5e4, true, 0.0}, // 1 × factor → 0 dB
        {3, 0, -1.0, 1.0, true, DisplayScaleT::kNoLevel},
        {3, 0, 0.3, 1.0, false, 0.3}, // a Pa channel stays in Pa
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RivloDisplayValue(c.mode, c.parameter, c.d, c.factor, c.dB), c.want, 1e-9)
            << "mode " << c.mode << " parameter " << c.parameter << " d " << c.d;
}

TEST(RivloHistory, StatisticsTextsOfTheRange) {
    YDataSetT d = Ramp(10);
    d.RebuildBins(0, 10, 1);
    const auto s = BinStatistics(d, 2.0, 5.0, DisplayScaleT{2.0, false}); // values 2, 3, 4
    UnicodeString lo, mean, hi;
    DoubleToEngineering(4.0, lo);
    DoubleToEngineering(6.0, mean);
    DoubleToEngineering(8.0, hi);
    EXPECT_EQ(s.Minimum, lo);
    EXPECT_EQ(s.Mean, mean);
    EXPECT_EQ(s.Maximum, hi);
    const auto none = BinStatistics(d, 20.0, 30.0, DisplayScaleT{});
    EXPECT_EQ(none.Minimum, "--");
    EXPECT_EQ(none.Mean, "--");
    EXPECT_EQ(none.Maximum, "--");
}

TEST(RivloHistory, ExportColumnHoldsEachSampleOnTheGrid) {
    const std::deque<YtValueT<double>> history = {{1, 0}, {2, 2}, {3, 3}, {0, 10}};
    struct Case {
        const char* name;
        double start, end, step;
        std::size_t room;
        DisplayScaleT scale;
        std::vector<double> want;
    };
    const Case cases[] = {
        {"from the first", 0, 5, 1, 10, {}, {1, 1, 2, 3, 3, 3, 3, 3, 3, 3}},
        // The sample in force at 2.5 is followed within a step: it writes nothing.
        {"between samples", 2.5, 3.5, 1, 3, {2.0, false}, {6, 6, 6}},
        {"the last sample once", 10, 20, 1, 5, {1.0, true}, {DisplayScaleT::kNoLevel}},
        {"after the history", 11, 20, 1, 5, {}, {}},
        {"no step", 0, 5, 0, 5, {}, {}},
        {"no room", 0, 5, 1, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> column(c.room + 1, -7.0);
        const std::size_t n =
            FillExportColumn(history, c.start, c.end, c.step, column.data(), c.room, c.scale);
        EXPECT_EQ(std::vector<double>(column.begin(), column.begin() + n), c.want);
        EXPECT_EQ(column[c.room], -7.0); // nothing beyond the room
    }
}

// ---- The channel's per-cycle value path in a recorder window ----

namespace {
constexpr double kFrame = 1.0 / 86400.0 / 8.0; // 8 frames per second, in days
} // namespace

TEST(ChannelValuePath, EachCycleStoresItsValueAndBinsItOnlyWhileVisible) {
    rivlo_rig::RivloRig rig;
    RivloChannelT* c = rig.Channel(1);
    ASSERT_NE(c, nullptr);
    TForm_Rivlo* form = rig.form;
    form->FramePeriodDays = kFrame;
    form->TimeAxis->SetMinMax(0.0, 4 * kFrame);
    c->NewHistory(kFrame);
    c->History->RebuildBins(0.0, 4 * kFrame, kFrame);
    c->StatusBar->Panels()->Items(RivloChannelT::kPanelGain)->SetText("V: 10");

    struct Cycle {
        int k;            // frame number: the recorder time is k frames
        bool value;       // the endpoint delivered a value
        int gainChanged;  // a gain change is pending before the cycle
        std::size_t samples, binned, texts;
    };
    const Cycle cycles[] = {
        {0, true, 0, 1, 1, 0},
        {1, false, 0, 1, 1, 0}, // no value: nothing stored
        {2, true, 1, 2, 2, 1},  // the gain change is recorded with this value
        {3, true, 1, 3, 3, 2},
        {9, true, 0, 4, 4, 2},  // the previous frame was in view: binned
        {10, true, 0, 5, 4, 2}, // neither this nor the previous frame in view
    };
    for (const auto& cy : cycles) {
        SCOPED_TRACE(cy.k);
        form->AxisTimeNow = cy.k * kFrame;
        c->CurrentValue = 1.0 + cy.k;
        c->ValuePresent = cy.value;
        c->GainChanged = cy.gainChanged;
        c->Synchronize();
        EXPECT_FALSE(c->ValuePresent);
        EXPECT_EQ(c->History->Samples().size(), cy.samples);
        const auto all = c->History->BinSet()->GetRange(-1.0, 2.0);
        EXPECT_EQ(static_cast<std::size_t>(all.Count), cy.binned);
        EXPECT_EQ(c->Messages.Items().size(), cy.texts);
        if (cy.value) {
            EXPECT_EQ(c->History->Samples().back().Time, cy.k * kFrame);
        }
    }
    EXPECT_EQ(c->Messages.Items().front().Value, "V: 10");
    EXPECT_EQ(c->Messages.Items().front().Time, 2 * kFrame);

    // The first four frames hold 1, 3 and 4: rows maximum, mean, minimum.
    c->UpdateStatistics(0.0, 4 * kFrame);
    const double m = c->SignalFrame->GetDisplayFactor();
    ASSERT_FALSE(c->SignalFrame->IsUnitDB());
    TcxTreeList* table = form->cxTreeList_Statistics;
    ASSERT_GE(table->Count(), 3);
    const double want[3] = {4 * m, 8.0 / 3.0 * m, 1 * m};
    for (int row = 0; row < 3; ++row) {
        UnicodeString text;
        DoubleToEngineering(want[row], text);
        EXPECT_EQ(table->Items(row)->Values(c->StatColumn->ItemIndex()).AsString(), text) << row;
    }
    c->UpdateStatistics(50 * kFrame, 60 * kFrame);
    EXPECT_EQ(table->Items(1)->Values(c->StatColumn->ItemIndex()).AsString(), "--");
    // The value outside the view reaches the bins with the next rebuild.
    c->History->RebuildBins(0.0, 10 * kFrame, kFrame);
    EXPECT_EQ(c->History->BinSet()->GetRange(-1.0, 2.0).Count, 5);

    // Without a history nothing is stored and nothing breaks.
    c->FreeHistory();
    c->ValuePresent = true;
    c->Synchronize();
    c->Refresh();
    c->UpdateStatistics(0.0, 1.0);
    for (int which = -1; which <= 3; ++which)
        c->UpdateCursorReadout(which);
    EXPECT_FALSE(c->HasHistory());
}

TEST(ChannelValuePath, SnapCursorMovesOntoTheNearestBinWithDataAndTheLaterOnATie) {
    rivlo_rig::RivloRig rig;
    TForm_Rivlo* form = rig.form;
    RivloChannelT* c = rig.Channel(1);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsShown());
    ASSERT_NE(form->Cursors[0], nullptr);
    c->NewHistory(kFrame);
    c->History->Append(1.0, 2 * kFrame);
    c->History->Append(5.0, 4 * kFrame);
    c->History->RebuildBins(0.0, 10 * kFrame, kFrame);
    struct Case {
        double at, snapped, readout;
    };
    const Case cases[] = {
        {3.0, 4.0, 5.0}, // exactly between: the later bin
        {2.9, 2.0, 1.0},
        {2.0, 2.0, 1.0}, // on a bin start: that bin
        {-5.0, 2.0, 1.0},
        {50.0, 4.0, 5.0},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.at);
        form->Cursors[0]->SetXValue(cs.at * kFrame);
        form->SnapCursor(0);
        EXPECT_NEAR(form->Cursors[0]->XValue() / kFrame, cs.snapped, 1e-6);
        EXPECT_EQ(c->History->CursorBin.Maximum, cs.readout);
        c->UpdateCursorReadout(0);
        EXPECT_EQ(c->CursorReadouts[0], cs.readout);
    }
    // Without data the cursor stays where it is.
    c->NewHistory(kFrame);
    c->History->RebuildBins(0.0, 10 * kFrame, kFrame);
    form->Cursors[0]->SetXValue(7 * kFrame);
    form->SnapCursor(0);
    EXPECT_EQ(form->Cursors[0]->XValue(), 7 * kFrame);
}
