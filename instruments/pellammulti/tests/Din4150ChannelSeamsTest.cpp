// The DIN 4150 channel inside the real building-vibration window: the
// navigators of its three event charts on the window's charts and shared
// axis rules, the colour line of the maximum's time in its time chart, and
// what its raw-data endpoint holds for the event files (the newest block in
// rawBlock, the history in the endpoint's ring, at the recorded signal's
// own rate).
#include "Din4150ChannelRig.h"

#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace din4150_channel_seams {

constexpr double kDay = 86400.0;

// An event of 10 s at 100 envelope points per second on every axis, with
// a spectrum of 0.2 Hz lines, shown with its maximum on axis 0 at 4 s.
void ShowEvent(TForm_Pellam4150* w) {
    constexpr int Points = 1000;
    constexpr int Lines = 501;
    w->envelope_times = std::make_unique<double[]>(Points);
    for (int i = 0; i < Points; ++i)
        w->envelope_times[i] = i * 0.01;
    w->envelope_count = Points;
    w->spectrum_freqs = std::make_unique<float[]>(Lines);
    for (int i = 0; i < Lines; ++i)
        w->spectrum_freqs[i] = static_cast<float>(i * 0.2);
    w->spectrum_count = Lines - 1;
    for (Pellam4150Channel* c : w->axis_channels) {
        c->eventTimeValues = new float[Points];
        for (int i = 0; i < Points; ++i)
            c->eventTimeValues[i] = static_cast<float>(std::sin(i * 0.05));
        c->eventSpectrum = new float[Lines];
        std::fill_n(c->eventSpectrum, Lines, 0.5f);
    }
    w->shown_critical_axis = 0;
    w->axis_channels[0]->eventMaxValue = 1.0;
    w->axis_channels[0]->eventMaxTime = 4.0;
    w->axis_channels[0]->eventMaxSign = "+";
}

} // namespace din4150_channel_seams

using din4150_channel_seams::kDay;

TEST(Din4150ChannelSeams, TheNavigatorsDriveTheWindowsChartsUnderItsSharedAxisRules) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    TForm_Pellam4150* w = rig.window.get();
    for (int a = 0; a < 3; ++a) {
        Pellam4150Channel& c = *w->axis_channels[a];
        struct Expected {
            const AxisNavigatorT* navigator;
            TChart* chart;
            TChartAxis* axis;
            AxisConstraintsT* constraints;
            TAxisArrowTool* arrows;
            VAzBitmapButton *in, *out;
            bool x;
        } expected[] = {
            {c.TimeNavigator.get(), c.Chart1_Time, c.Chart1_Time->BottomAxis(),
             &w->time_chart_constraints, c.ChartTool_t1Arrows, c.VrBButton_t1ZoomIn,
             c.VrBButton_t1ZoomOut, true},
            {c.TimeValueNavigator.get(), c.Chart1_Time, c.Chart1_Time->CustomAxes()->Items(0),
             &w->time_value_constraints, c.ChartTool_Y1Arrows, c.VrBButton_Y1ZoomIn,
             c.VrBButton_Y1ZoomOut, false},
            {c.SpectrumNavigator.get(), c.Chart2_Frequenz, c.Chart2_Frequenz->BottomAxis(),
             &w->spectrum_chart_constraints, c.ChartTool_f2Arrows, c.VrBButton_f2ZoomIn,
             c.VrBButton_f2ZoomOut, true},
            {c.SpectrumValueNavigator.get(), c.Chart2_Frequenz,
             c.Chart2_Frequenz->CustomAxes()->Items(0), &w->spectrum_value_constraints,
             c.ChartTool_Y2Arrows, c.VrBButton_Y2ZoomIn, c.VrBButton_Y2ZoomOut, false},
            {c.GuideNavigator.get(), c.Chart3_Frequenz, c.Chart3_Frequenz->BottomAxis(),
             &w->guide_chart_constraints, c.ChartTool_f3Arrows, c.VrBButton_f3ZoomIn,
             c.VrBButton_f3ZoomOut, true},
            {c.GuideValueNavigator.get(), c.Chart3_Frequenz,
             c.Chart3_Frequenz->CustomAxes()->Items(0), &w->guide_value_constraints,
             c.ChartTool_Y3Arrows, c.VrBButton_Y3ZoomIn, c.VrBButton_Y3ZoomOut, false},
        };
        for (const Expected& e : expected) {
            ASSERT_NE(e.chart, nullptr) << a;
            ASSERT_NE(e.axis, nullptr) << a;
            EXPECT_EQ(e.navigator->chart, e.chart) << a;
            EXPECT_EQ(e.navigator->axis, e.axis) << a;
            EXPECT_EQ(e.navigator->constraints, e.constraints) << a;
            EXPECT_NE(e.arrows, nullptr) << a;
            EXPECT_EQ(e.navigator->arrows, e.arrows) << a;
            EXPECT_NE(e.in, nullptr) << a;
            EXPECT_EQ(e.navigator->zoom_in_button, e.in) << a;
            EXPECT_EQ(e.navigator->zoom_out_button, e.out) << a;
            // The x navigators redraw their chart after every change.
            EXPECT_EQ(e.navigator->after_change != nullptr, e.x) << a;
            if (e.x) {
                EXPECT_EQ(e.navigator->after_change_context, &c) << a;
            }
        }
    }
}

TEST(Din4150ChannelSeams, TheOtherAxesShowTheMaximumsTimeAsAVerticalLineInTheirTimeChart) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    TForm_Pellam4150* w = rig.window.get();
    din4150_channel_seams::ShowEvent(w);
    for (int a : {0, 1}) {
        Pellam4150Channel& c = *w->axis_channels[a];
        c.Chart1_Time->SetVisible(true);
        c.Chart1_Time->BottomAxis()->SetMinMax(0.0, 10.0 / kDay);
        c.DrawTimeChart();
        TColorLineTool* line = c.ChartTool_f1ColorLine;
        ASSERT_NE(line, nullptr);
        // The line stands across the time axis of this axis' time chart.
        EXPECT_EQ(line->ParentChart(), c.Chart1_Time) << a;
        EXPECT_EQ(line->Axis(), c.Chart1_Time->BottomAxis()) << a;
        if (a == 0) {
            EXPECT_EQ(line->LinePos(), -1);
            continue;
        }
        // At 4 of the 10 s shown: 40 % across the plot.
        const TRect plot = c.Chart1_Time->ChartRect();
        const double expected = plot.Left + 0.4 * (plot.Right - plot.Left);
        EXPECT_NEAR(line->LinePos(), expected, 1.5);
    }
}

TEST(Din4150ChannelSeams, TheRawBlockIsTheNewestBlockAndTheEndpointsRingHoldsTheHistory) {
    // Per type: the recorded signal's own rate (the DIN 4150-3 chains
    // decimate), its newest block in rawBlock and the ring of the endpoint
    // in time order ending with that block.
    for (int type : {130, 132, 134}) {
        din4150_channel_rig::Rig rig({type, 8000.0, 10.0, 2});
        rig.SetRecording(1);
        rig.window->reportStoredResults = true;
        ASSERT_EQ(rig.Choose(type == 130 ? 180 : type == 132 ? 60 : 228, 0), 0);
        rig.SetSine(0.002, 10.0);
        rig.Run(3.0);
        Pellam4150Channel& c = rig.channel();
        VAZEndpoint* time = c.Slot(18);
        const double rate = time->GetSampleRate();
        ASSERT_GT(rate, 0.0) << type;
        EXPECT_EQ(c.rawBlockCount, static_cast<unsigned>(std::lround(rate / 10.0))) << type;
        unsigned size = 0;
        const float* ring = time->BuildLinearMemory_f(&size);
        ASSERT_NE(ring, nullptr) << type;
        EXPECT_GE(size, static_cast<unsigned>(time->GetRBProcessTime() * rate)) << type;
        ASSERT_GT(size, c.rawBlockCount) << type;
        EXPECT_TRUE(
            std::equal(c.rawBlock, c.rawBlock + c.rawBlockCount, ring + size - c.rawBlockCount))
            << type;
        // The unfiltered input's interval is that of the input, not of the
        // recorded signal.
        EXPECT_NEAR(c.inputSampleInterval, 1.0 / 8000.0, 1e-12) << type;
    }
}

TEST(Din4150ChannelSeams, TheMaxPanelShowsTheRunningMeasurementsMaximumAndItsFrequency) {
    // A 10 Hz sine of 4 mm/s on Z of a DIN 4150-3 window; the monitoring
    // starts after the first spectrum and takes one interval per cycle.
    din4150_channel_rig::Rig rig({131, 8000.0, 10.0, 2});
    TForm_Pellam4150* w = rig.window.get();
    ASSERT_EQ(rig.Choose(71, 2), 0);
    for (int a = 0; a < 2; ++a)
        w->axis_channels[a]->k = 0;
    Pellam4150Channel& c = rig.channel();
    rig.SetSine(0.004, 10.0);
    rig.Run(6.0);
    ASSERT_EQ(w->StartMonitoring(), 0);
    ASSERT_NE(w->overall_result, nullptr);
    for (int i = 0; i < 20; ++i) {
        rig.Cycle();
        w->measuredTime += 0.1;
        w->ProcessInterval();
    }
    c.ShowValue();
    // The second-order band limits at 0.8 and 100 Hz leave 3.9995 mm/s.
    const auto band = [](double f) {
        return 1.0 / std::sqrt(1.0 + std::pow(0.8 / f, 4)) / std::sqrt(1.0 + std::pow(f / 100, 4));
    };
    ASSERT_NEAR(4.0 * band(10.0), 4.0, 0.004);
    EXPECT_EQ(c.StatusBar_ExtraValues->Panels()->Items(0)->Text(), "Max: 4.00mm/s @10Hz");
}
