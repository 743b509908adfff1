// The spectrum charts of the human and ship windows seen from the user's
// side and across the parts that meet in them: what a run leaves as the
// display's upper frequency, how the mouse pans and zooms a chart, and the
// ranks that the peak labels carry.
#include "ModeWindowRig.h"
#include "PellamModeWindowImpl.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace human_charts_review {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// A live hand-arm run: each channel's display ends at its input's low-pass
// corner (3600 Hz here), which the spectrum chain built after it (lines up
// to 4000 Hz) leaves in place.
TEST(HumanChartsReviewRun, DisplayEndsAtTheInputsLowPassCornerDuringARun) {
    MeasurementModeT mode(79);
    TempDirT folder("humanchartsreview");
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
    auto& w = *rig.form;
    mode_rig::ReadyTimedRun(rig, folder.upath(), mode, "00:01:00");
    ASSERT_EQ(rig.SwitchOn(), 0);
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        float corner = 0;
        ASSERT_EQ(rig.inputs[static_cast<std::size_t>(a)]->GetChf_LP(0, corner), 0);
        ASSERT_GT(corner, 0);
        auto* ch = w.AxisChannels[a];
        EXPECT_DOUBLE_EQ(ch->UpperDisplayFrequency, corner);
    }
    rig.Run(1.0);
    rig.SwitchOff();
}

// A ship window with a stored-looking spectrum on every axis page.
class ShownChartsT {
public:
    ShownChartsT() : rig(ModeRigOptions(154)), mode(258) {
        mode_rig::AssignAll(rig);
        w().currentMode = &mode;
        w().SpectrumWaitCount = static_cast<int>(w().SpectrumWaitSeconds) + 1;
        w().SpectrumSettings.secondsSinceStart = w().SpectrumWaitCount;
        w().SetSpectrumFrequencyLimits();
    }
    ~ShownChartsT() { w().currentMode = nullptr; }
    ShownChartsT(const ShownChartsT&) = delete;
    ShownChartsT& operator=(const ShownChartsT&) = delete;

    TForm_Pellam20283& w() { return *rig.form; }

    // Lines of 0.5 Hz up to 400 Hz holding the given (frequency, value)
    // pairs, shown over fmin .. fmax in both charts.
    void Show(const std::vector<std::pair<double, double>>& lines, double fmin, double fmax) {
        for (auto* ch : w().AxisChannels) {
            for (int s = 1; s <= 2; ++s) {
                auto& data = s == 1 ? ch->Spectrum1 : ch->Spectrum2;
                data = std::make_unique<float[]>(801);
                std::fill(data.get(), data.get() + 801, 1e-35f);
                for (const auto& [f, v] : lines)
                    data[static_cast<std::size_t>(std::lround(f / 0.5))] = static_cast<float>(v);
                (s == 1 ? ch->SpectrumLines1 : ch->SpectrumLines2) = 801;
                (s == 1 ? ch->LineSpacing1 : ch->LineSpacing2) = 0.5;
                (s == 1 ? ch->SpectrumScale1 : ch->SpectrumScale2) = 1.0;
            }
            ch->FreqAxis1->SetMinMax(fmin, fmax);
            ch->FreqAxis2->SetMinMax(fmin, fmax);
            ch->AmplAxis1->SetMinMax(0, 10);
            ch->AmplAxis2->SetMinMax(0, 10);
            ch->SetupTimeChart(0);
            ch->SetupCharts(0);
        }
        w().RefreshChart1Spectra();
        w().RefreshChart2Spectra();
    }

    ModeRig<TForm_Pellam20283> rig;
    MeasurementModeT mode;
};

void Drag(TChart* chart, TMouseButton button, int x0, int x1, int y0, int y1) {
    const TShiftState held{button == mbLeft ? ssLeft : ssRight};
    chart->MouseDown(button, held, x0, y0);
    chart->MouseMove(held, (x0 + x1) / 2, (y0 + y1) / 2);
    chart->MouseMove(held, x1, y1);
    chart->MouseUp(button, TShiftState(), x1, y1);
}

// Left drag pans the frequency axis, right drag zooms it (and only it), and
// the rows of peaks in view stand out in the chart's own colour.
TEST(HumanChartsReviewMouse, LeftDragPansRightDragZoomsTheFrequencyAxis) {
    ShownChartsT r;
    auto& w = r.w();
    w.ResetAnalyseCharts();
    r.Show({{20, 3}, {60, 5}, {90, 2}}, 10, 110);
    auto* ch = w.AxisChannels[0];
    for (int chartIndex = 1; chartIndex <= 2; ++chartIndex) {
        SCOPED_TRACE(chartIndex);
        TChart* chart = chartIndex == 1 ? ch->Chart1_Frequenz : ch->Chart2_Frequenz;
        TChartAxis* f = chartIndex == 1 ? ch->FreqAxis1 : ch->FreqAxis2;
        TChartAxis* y = chartIndex == 1 ? ch->AmplAxis1 : ch->AmplAxis2;
        f->SetMinMax(50, 150);
        y->SetMinMax(0, 10);
        chart->EnsureLayout();
        const TRect plot = chart->ChartRect();
        const double hzPerPixel = 100.0 / plot.Width();

        // Left drag 40 pixels to the right: the axis moves to lower
        // frequencies by 40 pixels' worth, its span kept.
        const int mid = (plot.Top + plot.Bottom) / 2;
        Drag(chart, mbLeft, plot.Left + 100, plot.Left + 140, mid, mid + 30);
        EXPECT_NEAR(f->Maximum() - f->Minimum(), 100, 1e-6);
        EXPECT_NEAR(f->Minimum(), 50 - 40 * hzPerPixel, 0.5);
        EXPECT_DOUBLE_EQ(y->Minimum(), 0);
        EXPECT_DOUBLE_EQ(y->Maximum(), 10);

        // Right drag over the second quarter of the plot, one way and the
        // other: the frequency axis zooms onto it (within the constraint's
        // grid), the amplitude axis stays.
        const int x0 = plot.Left + plot.Width() / 4;
        const int x1 = plot.Left + plot.Width() / 2;
        for (bool leftwards : {false, true}) {
            SCOPED_TRACE(leftwards);
            f->SetMinMax(50, 150);
            if (leftwards)
                Drag(chart, mbRight, x1, x0, plot.Top + 60, plot.Top + 10);
            else
                Drag(chart, mbRight, x0, x1, plot.Top + 10, plot.Top + 60);
            EXPECT_LT(f->Maximum() - f->Minimum(), 60);
            EXPECT_GT(f->Minimum(), 60);
            EXPECT_LT(f->Maximum(), 120);
            EXPECT_DOUBLE_EQ(y->Minimum(), 0);
            EXPECT_DOUBLE_EQ(y->Maximum(), 10);
        }

        // The chart's colour is the highlight of the rows in view.
        EXPECT_EQ(chart->Color(), static_cast<TColor>(15138815));
    }
}

// The ranks in the labels: 1 for the largest value and for the lowest
// frequency among the chart's listed peaks.
TEST(HumanChartsReviewLabels, MarksCarryTheRanksOfTheListedPeaks) {
    ShownChartsT r;
    auto& w = r.w();
    w.TrackBar_PeakCutProz->SetPosition(10);
    w.TrackBar_PeakCutProzChange(w.TrackBar_PeakCutProz);
    w.TrackBar_PeakLowLimit->SetPosition(0);
    w.TrackBar_PeakLowLimitChange(w.TrackBar_PeakLowLimit);
    const std::vector<std::pair<double, double>> lines = {
        {15, 2.0}, {35, 6.0}, {50, 1.0}, {72.5, 4.0}, {95, 3.0}};
    r.Show(lines, 5, 120);
    auto* ch = w.AxisChannels[1];
    for (int k = 0; k < static_cast<int>(lines.size()); ++k) {
        SCOPED_TRACE(k);
        const int p = ch->ChartPoints1[k];
        ASSERT_GE(p, 0);
        const double f = ch->ChartFrequencies1[k];
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [&](const auto& l) { return std::abs(l.first - f) < 1e-6; });
        ASSERT_NE(it, lines.end()) << f;
        int valueRank = 1, frequencyRank = 1;
        for (const auto& l : lines) {
            valueRank += l.second > it->second;
            frequencyRank += l.first < it->first;
        }
        EXPECT_FLOAT_EQ(ch->ChartAmplitudes1[k], static_cast<float>(it->second));
        EXPECT_EQ(ch->ChartAmplitudeRanks1[k], valueRank);
        EXPECT_EQ(ch->ChartFrequencyRanks1[k], frequencyRank);
        EXPECT_DOUBLE_EQ(ch->Series_f1->XValue(p), it->first);
    }
    EXPECT_LT(ch->ChartPoints1[lines.size()], 0);
}

} // namespace human_charts_review
