// The wind-turbine window where its parts meet: the shown band of a running
// combined measurement switched with the peak lists of the band left, the
// value axes of the time charts at activation, and the display limit of the
// spectra taken from the inputs at the start.
#include "Wind3834Rig.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace wind3834_review {

// A time-data window on three sines of 10 m/s² at f, in the combined
// generator mode (bands 14 and 16, 10 Hz up, so spectra come after 1 s).
struct CombinedRun {
    explicit CombinedRun(double f) : rig(wind3834_rig::Options(171)), w(*rig.form) {
        mode_rig::AssignAll(rig);
        chosen = wind3834_rig::Click(w, 150);
        w.ChooseMeasurement();
        for (int a = 0; a < 3; ++a)
            rig.SetSignal(a, [f](std::int64_t i, double rate) {
                return 10.0 * std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / rate);
            });
    }
    // Starts, waits for the band's spectra and lets the Analyse page show
    // them.
    bool StartAndShow() {
        if (rig.SwitchOn() != 0)
            return false;
        rig.Run(w.VrNumEdit_DelayStart->Value() + 3.0);
        for (Pellam3834Channel* channel : w.AxisChannels)
            channel->SelectBand(0);
        rig.Run(0.5);
        w.PageControl1->SetActivePage(w.TabSheet_Analyze);
        rig.Run(0.5);
        return w.SwitchedOn;
    }

    wind3834_rig::Rig rig;
    TForm_Pellam3834& w;
    bool chosen = false;
};

} // namespace wind3834_review

// The peak lists hold points of the series of the band shown; switching the
// band empties them with the tables, so no mark of the band left is painted
// on the new band's spectrum, and the next refresh lists the new band's
// peaks.
TEST(Wind3834WindowReview, SwitchingTheShownBandEmptiesThePeakListsOfTheBandLeft) {
    wind3834_review::CombinedRun run(100.0);
    ASSERT_TRUE(run.chosen);
    ASSERT_TRUE(run.StartAndShow());
    TForm_Pellam3834& w = run.w;
    ASSERT_EQ(w.currentMode->place, 14);
    for (Pellam3834Channel* channel : w.AxisChannels) {
        ASSERT_GE(channel->PeakBins[0], 0);
        ASSERT_NEAR(channel->PeakFrequencies[0], 100.0, 1.0);
        ASSERT_GE(channel->ChartPoints[0], 0);
    }

    w.ComboBox_Measurement->SetItemIndex(1);
    w.ComboBox_MeasurementClick(w.ComboBox_Measurement);
    ASSERT_EQ(w.currentMode->place, 16);
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        const Pellam3834Channel& channel = *w.AxisChannels[a];
        for (int p = 0; p < 20; ++p) {
            EXPECT_EQ(channel.PeakFrequencies[p], -1.0f) << p;
            EXPECT_EQ(channel.PeakAmplitudes[p], -1.0f) << p;
            EXPECT_EQ(channel.PeakBins[p], -1) << p;
            EXPECT_EQ(channel.ChartPoints[p], -1) << p;
            EXPECT_TRUE(channel.PeakTable->Cells[1][p + 1].IsEmpty()) << p;
            EXPECT_TRUE(channel.PeakTable->Cells[2][p + 1].IsEmpty()) << p;
        }
    }

    // 100 Hz lies in the velocity band too.
    run.rig.Run(1.5);
    for (Pellam3834Channel* channel : w.AxisChannels) {
        EXPECT_GE(channel->PeakBins[0], 0);
        EXPECT_NEAR(channel->PeakFrequencies[0], 100.0, 1.0);
    }
    run.rig.SwitchOff();
}

// Activation scales the value axes of both charts of a time-data window; the
// time chart is still empty, so its axis covers -100 .. 100 fitted to the
// grid, and the types without time data keep their charts as built.
TEST(Wind3834WindowReview, ActivationScalesTheTimeChartsOfTheTimeDataTypes) {
    for (unsigned type : {170u, 171u, 172u, 173u}) {
        SCOPED_TRACE(type);
        wind3834_rig::Rig rig(wind3834_rig::Options(type));
        TForm_Pellam3834& w = *rig.form;
        const bool timeData = type == 171 || type == 173;
        for (Pellam3834Channel* channel : w.AxisChannels) {
            TChartAxis* axis = channel->Chart_Time->CustomAxes()->Items(0);
            ASSERT_EQ(channel->Series_t->Count(), 0);
            if (timeData) {
                EXPECT_LE(axis->Minimum(), -100.0);
                EXPECT_GE(axis->Maximum(), 100.0);
                EXPECT_LE(axis->Maximum() - axis->Minimum(), 400.0);
            } else {
                EXPECT_DOUBLE_EQ(axis->Minimum(), 0.0);
                EXPECT_DOUBLE_EQ(axis->Maximum(), 1.0);
            }
        }
    }
}

// The spectra of a run are drawn up to the low-pass corner of each axis'
// input; before any start the channels know no input corner and use
// 5000 Hz.
TEST(Wind3834WindowReview, ARunDrawsTheSpectraUpToTheInputsLowPassCorner) {
    wind3834_review::CombinedRun run(100.0);
    ASSERT_TRUE(run.chosen);
    for (Pellam3834Channel* channel : run.w.AxisChannels)
        EXPECT_DOUBLE_EQ(channel->UpperInputFrequency, 5000.0);
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    for (int a = 0; a < 3; ++a) {
        float corner = 0;
        ASSERT_EQ(run.rig.inputs[static_cast<std::size_t>(a)]->GetChf_LP(0, corner), 0);
        ASSERT_GT(corner, 0);
        EXPECT_DOUBLE_EQ(run.w.AxisChannels[a]->UpperInputFrequency, corner);
    }
    run.rig.SwitchOff();
}

// The axis panels show a band's RMS and MTVV; the form's third panel of the
// value bar, with its placeholder text, takes no room.
TEST(Wind3834WindowReview, TheValueBarsKeepNoRoomForAThirdPanel) {
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    TForm_Pellam3834& w = *rig.form;
    for (TStatusBar* bar :
         {w.StatusBar_ExtraValues_X, w.StatusBar_ExtraValues_Y, w.StatusBar_ExtraValues_Z}) {
        ASSERT_GT(bar->Panels()->Count(), 2);
        EXPECT_EQ(bar->Panels()->Items(2)->Width(), 0);
        EXPECT_TRUE(bar->Panels()->Items(2)->Text().IsEmpty());
    }
}
