// The DIN 4150 channel's live texts and its three event charts: the time
// chart with at most two points per pixel column (the extremes in the order
// they occurred), the maximum's mark and the colour line on the other axes,
// the spectrum with the dominant frequency's mark and the limit chart with
// the guide-value line of DIN 4150-3 Tabelle 1.
#include "Din4150ChannelRig.h"

#include "ComCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace din4150_channel_display {

// The chart's time axis counts in days while the envelope times and eventMaxTime are in seconds,
// so each time is divided by this before it meets an axis value: 4 s becomes 4 / 86400, about
// 4.63e-5.
constexpr double kDay = 86400.0;

// The charts and series of one axis, as the window binds them.
struct AxisControls {
    // Binds one channel to a full set of controls and ends by running the channel's SetupDisplay.
    // The controls get the window as their owner, so this struct keeps no pointers and deletes
    // nothing; it may be a plain local in a test.
    explicit AxisControls(TForm_Pellam4150* window, Pellam4150Channel* c) {
        // The array holds the addresses of the channel's own chart pointers, so the loop below
        // writes straight into the channel. The fixed 400 x 200 bounds give the plot a width to
        // divide into pixel columns, and the added custom axis is the Items(0) that serves as
        // value axis further down.
        TChart** charts[] = {&c->Chart1_Time, &c->Chart2_Frequenz, &c->Chart3_Frequenz};
        for (TChart** chart : charts) {
            *chart = new TChart(window);
            (*chart)->SetBounds(0, 0, 400, 200);
            (*chart)->CustomAxes()->Add();
        }
        // Adds each new series to its chart at once, so the order of the calls below is also the
        // order of the series within a chart.
        auto line = [window](TChart* chart) {
            auto* series = new TFastLineSeries(window);
            chart->AddSeries(series);
            return series;
        };
        c->Series_t1 = line(c->Chart1_Time);
        c->Series_BadAss_t1 = line(c->Chart1_Time);
        c->LabelSeries_t1 = line(c->Chart1_Time);
        c->Series_f2 = line(c->Chart2_Frequenz);
        c->Series_BadAss_f2 = line(c->Chart2_Frequenz);
        c->Series_BadAss_f3 = line(c->Chart3_Frequenz);
        c->Series_WarnLevel_f3 = line(c->Chart3_Frequenz);
        c->Series_Critical_f3 = line(c->Chart3_Frequenz);
        // Set before SetupDisplay on purpose: the set-up test expects this red to survive, whereas
        // Series_BadAss_f3 has to come out black.
        c->Series_Critical_f3->SetSeriesColor(clRed);
        c->ChartTool_f1ColorLine = new TColorLineTool(window);
        c->ChartTool_f1ColorLine->SetParentChart(c->Chart1_Time);
        for (TLabel** label : {&c->Label_Y1Axis, &c->Label_Y2Axis, &c->Label_Y3Axis,
                               &c->Label_NoData, &c->Label_NoMaximum})
            *label = new TLabel(window);
        // Has to be in place before SetupDisplay, which is expected to pass it on to Series_t1.
        c->SeriesColour = clPurple;
        // As the window's mode set-up hands over each chart's axes.
        c->TimeAxis = c->Chart1_Time->BottomAxis();
        c->TimeValueAxis = c->Chart1_Time->CustomAxes()->Items(0);
        c->SpectrumAxis = c->Chart2_Frequenz->BottomAxis();
        c->SpectrumValueAxis = c->Chart2_Frequenz->CustomAxes()->Items(0);
        c->GuideAxis = c->Chart3_Frequenz->BottomAxis();
        c->GuideValueAxis = c->Chart3_Frequenz->CustomAxes()->Items(0);
        // Last, because it works on the charts, series, labels and colour bound above.
        c->SetupDisplay();
    }
};

// A shown event: 10 s of envelope at 100 points per second on every axis,
// a spectrum of 0.2 Hz lines up to 100 Hz with its peak at 12 Hz.
struct ShownEvent {
    static constexpr int Points = 1000;
    // Both ends are counted: 500 steps of 0.2 Hz lead from 0 to 100 Hz, which makes 501 lines.
    static constexpr int Lines = 501;
    // Fills the shared time and frequency scales in the window and the value arrays in each of its
    // channels. The channel arrays are raw new[] pointers that this struct neither keeps nor
    // frees, and a second ShownEvent on the same window would overwrite them, so build one per
    // window.
    explicit ShownEvent(TForm_Pellam4150* window) {
        // In seconds, from 0 to 9.99.
        window->envelope_times = std::make_unique<double[]>(Points);
        for (int i = 0; i < Points; ++i)
            window->envelope_times[i] = i * 0.01;
        window->envelope_count = Points;
        window->spectrum_freqs = std::make_unique<float[]>(Lines);
        for (int i = 0; i < Lines; ++i)
            window->spectrum_freqs[i] = static_cast<float>(i * 0.2);
        // One less than the number of lines, so it is the index of the last one:
        // spectrum_freqs[500] is 100 Hz. A spectrum with a single line therefore has a count of 0.
        window->spectrum_count = Lines - 1;
        for (Pellam4150Channel* c : window->axis_channels) {
            // The factor 1 + i % 7 changes from sample to sample, so neighbouring points differ
            // widely and a column's minimum may come before or after its maximum. A smooth sine
            // would hardly test the order.
            c->eventTimeValues = new float[Points];
            for (int i = 0; i < Points; ++i)
                c->eventTimeValues[i] = static_cast<float>(std::sin(i * 0.037) * (1 + i % 7));
            c->eventSpectrum = new float[Lines];
            for (int i = 0; i < Lines; ++i)
                c->eventSpectrum[i] =
                    static_cast<float>(1.0 / (1.0 + std::pow((i * 0.2 - 12.0) / 2.0, 2)));
        }
    }
};

// A copy in index order, so what a test has read stays the same when the chart is drawn again.
std::vector<std::pair<double, double>> Points(const TChartSeries* s) {
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < s->Count(); ++i)
        out.emplace_back(s->XValue(i), s->YValue(i));
    return out;
}

} // namespace din4150_channel_display

namespace din4150_channel_display {

// The decimals shrink as the value grows: 5.678 keeps two, 12.34 one and 150.4 none. Outside part
// 2 a value of 0.05 reads as <0.1 and 1000 as >999; with part 2 there is no unit and 0 is written
// as 0.00. The frequency is rounded to whole hertz, 31.6 to 32, and 1200 becomes >999.
TEST(Din4150ChannelDisplay, MaxValueTextsFollowTheRoundingSteps) {
    struct Case {
        double v, f;
        bool part2;
        const char* text;
    } cases[] = {
        {12.34, 16.2, false, "Max: 12.3mm/s @16Hz"},    {0.05, 10.0, false, "Max:<0.1mm/s @10Hz"},
        {1000.0, 5.0, false, "Max:>999mm/s @5Hz"},      {0.0, 0.0, true, "Max: 0.00 @0Hz"},
        {150.4, 1200.0, false, "Max: 150mm/s @>999Hz"}, {0.123, 31.6, true, "Max: 0.12 @32Hz"},
        {5.678, 80.0, false, "Max: 5.68mm/s @80Hz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pellam4150Channel::MaxValueText(c.v, c.f, c.part2), c.text) << c.v;
}

// The two panels have separate sources: the first shows the window's overall_result, the second
// the channel's own ResultValues[2]. The results are filled at index 1 to match the 1 handed to
// Choose.
TEST(Din4150ChannelDisplay, ShowValueWritesTheMaximumAndTheDominantFrequency) {
    for (int type : {129, 131}) {
        din4150_channel_rig::Rig rig({type, 8000.0, 10.0, 2});
        ASSERT_EQ(rig.Choose(type == 129 ? 180 : 71, 1), 0);
        Pellam4150Channel& c = rig.channel();
        ASSERT_NE(c.StatusBar_ExtraValues, nullptr);
        auto panel = [&c](int i) { return c.StatusBar_ExtraValues->Panels()->Items(i)->Text(); };
        // A frequency of 0 stands for no value yet, so the panel keeps its bare label instead of
        // showing 0Hz.
        c.ResultValues[2] = 0;
        c.ShowValue();
        EXPECT_EQ(panel(0), "Max:");
        EXPECT_EQ(panel(1), "f:");
        ResultT result;
        result.mtvv[1] = 12.34;
        result.vdv[1] = 16.2;
        rig.window->overall_result = &result;
        c.ResultValues[2] = 12.6;
        c.ShowValue();
        EXPECT_EQ(panel(0), type == 129 ? "Max: 12.3 @16Hz" : "Max: 12.3mm/s @16Hz");
        EXPECT_EQ(panel(1), "f:13Hz");
        c.ResultValues[2] = 1500;
        c.ShowValue();
        EXPECT_EQ(panel(1), "f:>999Hz");
        // result is a local declared after rig and so is destroyed first; without this the window
        // would hold a dangling pointer while the rig is taken down.
        rig.window->overall_result = nullptr;
    }
}

// No Choose here: the layout and the texts must already be there once the rig is built.
TEST(Din4150ChannelDisplay, RegisterEndpointLaysOutTheBarsAndTheKindOfValue) {
    for (int type : {129, 130, 131, 134}) {
        din4150_channel_rig::Rig rig({type, 8000.0, 10.0, 2});
        Pellam4150Channel& c = *rig.window->axis_channels[0];
        ASSERT_NE(c.StatusBar_ExtraValues, nullptr);
        EXPECT_EQ(c.StatusBar_ExtraValues->Panels()->Items(0)->Width(), 140);
        EXPECT_EQ(c.StatusBar_ExtraValues->Panels()->Items(1)->Width(), 61);
        EXPECT_EQ(c.StatusBar_ExtraValues->Panels()->Items(2)->Width(), 0);
        // The last panel runs to the bar's end: it must show nothing.
        EXPECT_EQ(c.StatusBar_ExtraValues->Panels()->Items(2)->Text(), "");
        EXPECT_EQ(c.StatusBar_Settings->Panels()->Items(1)->Text(),
                  type <= 130 ? UnicodeString("KB_Fmax") : MultiTr("Sp. abs"));
    }
}

TEST(Din4150ChannelDisplay, TheUnitLabelIsEmptyForDin4150Part2) {
    for (int type : {129, 131}) {
        din4150_channel_rig::Rig rig({type, 8000.0, 10.0, 2});
        Pellam4150Channel& c = *rig.window->axis_channels[0];
        ASSERT_NE(c.Label_Unit, nullptr);
        // A marker text, so that the empty caption expected for type 129 can only come from
        // SetUnitText itself.
        c.Label_Unit->SetCaption("?");
        int quantity = 0, unit = 0;
        c.SetUnitText(rig.sensors[0].get(), quantity, unit);
        EXPECT_EQ(c.Label_Unit->Caption(),
                  type == 129 ? UnicodeString() : rig.sensors[0]->GetQuantityUnit(0, 0));
    }
}

// SetupDisplay is not called visibly here; the constructor of AxisControls runs it as its last
// step.
TEST(Din4150ChannelDisplay, SetupDisplayPreparesSeriesAndTexts) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    Pellam4150Channel& c = *rig.window->axis_channels[1];
    AxisControls controls(rig.window.get(), &c);
    EXPECT_EQ(c.Chart1_Time->Title.Text, MultiTr("Zeitbereich"));
    EXPECT_EQ(c.Chart2_Frequenz->Title.Text, MultiTr("Frequenzbereich"));
    EXPECT_EQ(c.Chart3_Frequenz->Title.Text, MultiTr("Grenzwerte"));
    EXPECT_EQ(c.Label_Y2Axis->Caption(), "mm/s");
    EXPECT_EQ(c.Label_NoData->Caption(), MultiTr("Bitte waehlen Sie ein Ereignis."));
    EXPECT_EQ(c.Label_NoMaximum->Caption(), MultiTr("Dieser Kanal liefert nicht das Maximum."));
    EXPECT_TRUE(c.Series_t1->XValues()->DateTime);
    EXPECT_EQ(c.Series_t1->SeriesColor(), clPurple);
    // Only the spectrum is drawn as stairs, each value holding until the next column starts; the
    // time signal joins its points directly.
    EXPECT_TRUE(static_cast<TFastLineSeries*>(c.Series_f2)->Stairs);
    EXPECT_FALSE(static_cast<TFastLineSeries*>(c.Series_t1)->Stairs);
    EXPECT_EQ(c.Series_BadAss_t1->LinePen.Width, 5);
    EXPECT_EQ(c.Series_BadAss_f3->SeriesColor(), clBlack);
    EXPECT_EQ(c.Series_Critical_f3->LinePen.Width, 2);
    EXPECT_EQ(c.Series_Critical_f3->SeriesColor(), clRed);
    EXPECT_FALSE(c.LabelSeries_t1->Marks()->Visible);
    EXPECT_EQ(c.TimeAxis, c.Chart1_Time->BottomAxis());
    EXPECT_EQ(c.GuideValueAxis, c.Chart3_Frequenz->CustomAxes()->Items(0));
}

// The expected points are worked out again from the raw event data by a plain search through all
// samples for every column, independent of how DrawTimeChart finds its ranges.
TEST(Din4150ChannelDisplay, TheTimeChartShowsEachColumnsExtremesInTheirOrder) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    TForm_Pellam4150* w = rig.window.get();
    Pellam4150Channel& c = *w->axis_channels[0];
    AxisControls controls(w, &c);
    ShownEvent event(w);
    // 1 s to 9 s lies inside the data (0 to 9.99 s), so the drawing has to cut the envelope at
    // both ends.
    const double xmin = 1.0 / kDay, xmax = 9.0 / kDay;
    c.Chart1_Time->BottomAxis()->SetMinMax(xmin, xmax);
    // The plot width of the emptied chart, as the drawing lays it out.
    c.Chart1_Time->EnsureLayout();
    const double W = c.Chart1_Time->ChartWidth();
    c.DrawTimeChart();
    ASSERT_GT(W, 100);
    // Half a pixel column in days. If the plot were 320 pixels wide, 8 s would give columns of 25
    // ms and h would be 12.5 ms; the column starting at 1.000 s would then hold the samples at
    // 1.01 and 1.02 s.
    const double h = (xmax - xmin) * 0.5 / W;
    // The columns computed here: times in (u, u + 2h], the last point of
    // the data never starts a column's span.
    std::vector<std::pair<double, double>> expected;
    for (double u = xmin; u < xmax; u += 2 * h) {
        // -1 means that no sample has fallen into this column yet. The strict comparisons below
        // keep the earliest of several equal extremes.
        int lo = -1, hi = -1;
        for (int i = 0; i < ShownEvent::Points - 1; ++i) {
            const double d = w->envelope_times[i] / kDay;
            if (d <= u || d > u + 2 * h)
                continue;
            if (lo < 0 || c.eventTimeValues[i] < c.eventTimeValues[lo])
                lo = i;
            if (hi < 0 || c.eventTimeValues[i] > c.eventTimeValues[hi])
                hi = i;
        }
        if (lo < 0)
            continue;
        // The smaller index is the earlier extreme and goes to the column's start, the later one
        // to its middle. If the maximum is sample 101 and the minimum sample 102, the maximum is
        // drawn first. A column with a single sample has lo == hi and gives the same value twice.
        expected.emplace_back(u, c.eventTimeValues[std::min(lo, hi)]);
        expected.emplace_back(u + h, c.eventTimeValues[std::max(lo, hi)]);
    }
    const auto drawn = Points(c.Series_t1);
    ASSERT_EQ(drawn.size(), expected.size());
    // Two points per column, with room for one extra column that the rounding in the summed u may
    // add.
    EXPECT_LE(drawn.size(), static_cast<std::size_t>(2 * W + 2));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // 1e-12 day is about 86 ns, far below half a column, which is at least 10 ms on a chart
        // 400 pixels wide.
        EXPECT_NEAR(drawn[i].first, expected[i].first, 1e-12) << i;
        EXPECT_FLOAT_EQ(static_cast<float>(drawn[i].second), static_cast<float>(expected[i].second))
            << i;
    }
}

TEST(Din4150ChannelDisplay, TheMaximumsAxisGetsTheMarkTheOthersTheColourLine) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    TForm_Pellam4150* w = rig.window.get();
    AxisControls x(w, w->axis_channels[0]);
    AxisControls y(w, w->axis_channels[1]);
    ShownEvent event(w);
    w->shown_critical_axis = 0;
    // An empty sign counts as plus. Each pass draws into the same series again, so the size of 2
    // checked below also shows that a redraw replaces the old mark instead of adding to it.
    for (const char* sign : {"-", "", "+"}) {
        Pellam4150Channel& c0 = *w->axis_channels[0];
        Pellam4150Channel& c1 = *w->axis_channels[1];
        // Only the axis holding the maximum gets these values. The 4.0 s expected of the other
        // axis' colour line must therefore be read from channel 0, found through
        // shown_critical_axis.
        c0.eventMaxValue = 3.5;
        c0.eventMaxTime = 4.0;
        c0.eventMaxSign = sign;
        for (Pellam4150Channel* c : {&c0, &c1}) {
            c->Chart1_Time->BottomAxis()->SetMinMax(0.0, 10.0 / kDay);
            c->DrawTimeChart();
        }
        const double s = std::string(sign) == "-" ? -1.0 : 1.0;
        const auto mark = Points(c0.Series_BadAss_t1);
        ASSERT_EQ(mark.size(), 2u) << sign;
        EXPECT_DOUBLE_EQ(mark[0].second, s * 3.5);
        EXPECT_DOUBLE_EQ(mark[1].second, s * 3.5);
        EXPECT_NEAR((mark[0].first + mark[1].first) / 2, 4.0 / kDay, 1e-12);
        EXPECT_LT(mark[0].first, mark[1].first);
        EXPECT_FALSE(c0.ChartTool_f1ColorLine->Active());
        EXPECT_EQ(c1.Series_BadAss_t1->Count(), 0);
        EXPECT_TRUE(c1.ChartTool_f1ColorLine->Active());
        EXPECT_DOUBLE_EQ(c1.ChartTool_f1ColorLine->Value, 4.0 / kDay);
    }
}

TEST(Din4150ChannelDisplay, TheSpectrumShowsColumnMaximaAndTheDominantFrequencysMark) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    TForm_Pellam4150* w = rig.window.get();
    Pellam4150Channel& c = *w->axis_channels[2];
    AxisControls controls(w, &c);
    ShownEvent event(w);
    w->shown_critical_axis = 2;
    c.eventDominantFrequency = 12.0;
    c.Chart2_Frequenz->BottomAxis()->SetMinMax(0.0, 100.0);
    c.Chart2_Frequenz->EnsureLayout();
    const double W = c.Chart2_Frequenz->ChartWidth();
    c.DrawSpectrumChart();
    const auto drawn = Points(c.Series_f2);
    // One maximum per column plus the end points at 0 and 100 Hz, with a little room for rounding.
    EXPECT_LE(drawn.size(), static_cast<std::size_t>(W + 3));
    ASSERT_GT(drawn.size(), 10u);
    // The largest line of all (12 Hz) is among the column maxima.
    double top = 0;
    for (const auto& p : drawn)
        top = std::max(top, p.second);
    // Picking single lines instead of column maxima could miss the one line that reaches 1.0.
    EXPECT_FLOAT_EQ(static_cast<float>(top), 1.0f);
    EXPECT_DOUBLE_EQ(drawn.front().first, 0.0);
    EXPECT_DOUBLE_EQ(drawn.back().first, 100.0);
    // The mark: a bar of one column either side at the last column that
    // starts at or below 12 Hz.
    const double wcol = 100.0 / W;
    // The same fallback the drawing uses when no column qualifies. The loop leaves out the first
    // and last point, as these are the ends of the range and not columns.
    double markY = -100;
    for (std::size_t i = 1; i + 1 < drawn.size(); ++i)
        if (drawn[i].first <= 12.0)
            markY = drawn[i].second;
    const auto mark = Points(c.Series_BadAss_f2);
    ASSERT_EQ(mark.size(), 2u);
    EXPECT_NEAR(mark[0].first, 12.0 - wcol, 1e-9);
    EXPECT_NEAR(mark[1].first, 12.0 + wcol, 1e-9);
    EXPECT_DOUBLE_EQ(mark[0].second, markY);
    // Holds even if the chosen column misses the 12 Hz line itself: 0.4 Hz beside the peak the
    // spectrum is still 1 / (1 + 0.04) = 0.96.
    EXPECT_GT(markY, 0.9);

    // Lines from 5 Hz on only: every column starts above 2 Hz.
    for (int i = 0; i < ShownEvent::Lines; ++i)
        w->spectrum_freqs[i] = static_cast<float>(5.0 + i * 0.2);
    c.eventDominantFrequency = 2.0;
    c.DrawSpectrumChart();
    const auto low = Points(c.Series_BadAss_f2);
    ASSERT_EQ(low.size(), 2u);
    // All spectrum values are positive, so a mark at -100 lies below the whole curve.
    EXPECT_DOUBLE_EQ(low[0].second, -100.0);
}

TEST(Din4150ChannelDisplay, TheLimitChartDrawsTheGuideValueLineOfTabelle1) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    TForm_Pellam4150* w = rig.window.get();
    AxisControls z(w, w->axis_channels[2]);
    AxisControls x(w, w->axis_channels[0]);
    ShownEvent event(w);
    // DIN 4150-3:1999 Tabelle 1, line 1 (commercial buildings), foundation:
    // 20 mm/s at 1 to 10 Hz, 20 to 40 at 10 to 50 Hz, 40 to 50 at 50 to 100 Hz.
    const double guide[4] = {20, 20, 40, 50};
    const double frequency[4] = {1, 10, 50, 100};
    MeasurementModeT mode(59);
    ASSERT_TRUE(mode.HasFrequencyDependentGuideValue());
    w->shown_event_mode = &mode;
    // A factor on the guide value, not a velocity: the warning line's corners become 12, 12, 24
    // and 30 mm/s.
    w->shown_warn_level = 0.6;
    w->shown_critical_axis = 2;
    Pellam4150Channel& c = *w->axis_channels[2];
    // Wider than the table on both sides, so all four corners are visible and the line must still
    // end at 1 and 100 Hz.
    c.Chart3_Frequenz->BottomAxis()->SetMinMax(0.0, 120.0);
    c.eventDominantFrequency = 30.0;
    c.eventMaxValue = 12.0;
    // Agrees with the line at 30 Hz: 20 + (30 - 10) / 40 x 20 = 30. That it is not 0 is what lets
    // the lines be drawn at all, as the next part shows.
    c.eventGuideValue = 30.0;
    c.DrawGuideValueLine();
    const auto critical = Points(c.Series_Critical_f3);
    const auto warning = Points(c.Series_WarnLevel_f3);
    ASSERT_EQ(critical.size(), 4u);
    ASSERT_EQ(warning.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        EXPECT_DOUBLE_EQ(critical[j].first, frequency[j]);
        EXPECT_NEAR(critical[j].second, guide[j], 1e-9) << j;
        EXPECT_NEAR(warning[j].second, 0.6 * guide[j], 1e-9) << j;
    }
    // The event is a short level bar of two points at the height of its peak value, like the marks
    // in the other two charts.
    const auto point = Points(c.Series_BadAss_f3);
    ASSERT_EQ(point.size(), 2u);
    EXPECT_DOUBLE_EQ(point[0].second, 12.0);
    // The guide value at the event's frequency is 30 mm/s: the ratio of the
    // peak to it follows from the line.
    EXPECT_NEAR(c.eventMaxValue / (20.0 + (30.0 - 10.0) / 40.0 * 20.0), 0.4, 1e-12);

    // No guide value: the event point alone.
    c.eventGuideValue = 0;
    c.DrawGuideValueLine();
    EXPECT_EQ(c.Series_Critical_f3->Count(), 0);
    EXPECT_EQ(c.Series_WarnLevel_f3->Count(), 0);
    EXPECT_EQ(c.Series_BadAss_f3->Count(), 2);

    // An axis that does not hold the maximum: empty.
    Pellam4150Channel& other = *w->axis_channels[0];
    other.Chart3_Frequenz->BottomAxis()->SetMinMax(0.0, 120.0);
    other.eventGuideValue = 30.0;
    // A leftover point, so that a count of 0 proves the series is cleared on this axis too and not
    // merely left undrawn. The guide value above is set so that it cannot be the reason for the
    // empty chart.
    other.Series_Critical_f3->AddXY(1, 1);
    other.DrawGuideValueLine();
    EXPECT_EQ(other.Series_Critical_f3->Count(), 0);
    EXPECT_EQ(other.Series_BadAss_f3->Count(), 0);
}

TEST(Din4150ChannelDisplay, WithoutAFrequencyDependentGuideTheStoredGuideValueIsALine) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    TForm_Pellam4150* w = rig.window.get();
    AxisControls y(w, w->axis_channels[1]);
    ShownEvent event(w);
    MeasurementModeT mode(71);
    ASSERT_FALSE(mode.HasFrequencyDependentGuideValue());
    auto stored = std::make_unique<ResultT>();
    // Index 1 is the axis under test. The channel's eventGuideValue below carries the same 7.5, so
    // change the two together.
    stored->guideValue[1] = 7.5;
    w->measurementStorage.push_back(std::move(stored));
    w->shown_event_mode = &mode;
    w->shown_warn_level = 0.5;
    w->shown_critical_axis = 1;
    Pellam4150Channel& c = *w->axis_channels[1];
    c.Chart3_Frequenz->BottomAxis()->SetMinMax(0.0, 120.0);
    c.eventGuideValue = 7.5;
    c.DrawGuideValueLine();
    const auto critical = Points(c.Series_Critical_f3);
    // The flat line has four points as well, all at 7.5, and the warning line lies at 0.5 x 7.5 =
    // 3.75.
    ASSERT_EQ(critical.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        EXPECT_DOUBLE_EQ(critical[j].second, 7.5);
        EXPECT_DOUBLE_EQ(c.Series_WarnLevel_f3->YValue(j), 3.75);
    }
}

TEST(Din4150ChannelDisplay, MissingEventDataLeavesTheChartsEmptyAndAClosingWindowUntouched) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    TForm_Pellam4150* w = rig.window.get();
    Pellam4150Channel& c = *w->axis_channels[0];
    AxisControls controls(w, &c);
    w->shown_critical_axis = 0;
    // Old points from an earlier event: drawing without data has to remove them, not just return.
    c.Series_t1->AddXY(0, 1);
    c.Series_f2->AddXY(0, 1);
    c.DrawTimeChart();
    c.DrawSpectrumChart();
    EXPECT_EQ(c.Series_t1->Count(), 0);
    EXPECT_EQ(c.Series_f2->Count(), 0);
    // A range beyond the data: no envelope, no mark of a maximum that lies
    // there, and the other axis' colour line is left as it was.
    ShownEvent event(w);
    AxisControls other(w, w->axis_channels[1]);
    // 25 s is inside the range shown next (20 to 30 s) but after the last sample at 9.99 s. Being
    // visible on the axis is thus not enough for a mark.
    c.eventMaxTime = 25.0;
    c.eventMaxValue = 2.0;
    for (Pellam4150Channel* axis : {&c, w->axis_channels[1]}) {
        axis->Chart1_Time->BottomAxis()->SetMinMax(20.0 / kDay, 30.0 / kDay);
        // A known starting state, since drawing the other axis would otherwise switch the line on,
        // as in the test of the marks.
        axis->ChartTool_f1ColorLine->SetActive(false);
        axis->DrawTimeChart();
    }
    EXPECT_EQ(c.Series_t1->Count(), 0);
    EXPECT_EQ(c.Series_BadAss_t1->Count(), 0);
    EXPECT_FALSE(w->axis_channels[1]->ChartTool_f1ColorLine->Active());
    // A spectrum file without lines (or with one) gives a count of 0 and
    // perhaps no frequencies: the spectrum chart reads no entry.
    c.Chart2_Frequenz->BottomAxis()->SetMinMax(0.0, 100.0);
    w->spectrum_count = 0;
    w->spectrum_freqs.reset();
    c.DrawSpectrumChart();
    EXPECT_EQ(c.Series_f2->Count(), 0);
    // Closing: the series stay as they are.
    c.Series_t1->AddXY(0, 1);
    // With this set all three drawing methods must return before they clear anything; the point
    // just added would vanish otherwise, as it did at the top of this test.
    w->Destroying = true;
    c.DrawTimeChart();
    c.DrawSpectrumChart();
    c.DrawGuideValueLine();
    EXPECT_EQ(c.Series_t1->Count(), 1);
    // Reset so that the rig takes the window down in its usual state.
    w->Destroying = false;
}

} // namespace din4150_channel_display
