// Band peaks of a channel: the search over the bands in range (as a table of
// spectra), the labels on the bars from the window's label switches, and the
// channel's columns of "Alle Bänder" and "Max. Bänder".
#include "FennicBandFrameSignal.h"
#include "FennicBandRigSupport.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Formathelper.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;

class BandPeaks : public ::testing::Test {
protected:
    void SetUp() override {
        form = rig.form;
        ch = rig.Channel(0);
        // Seven bands an octave apart, numbered 10 to 16.
        form->MidFrequencies = {10.0, 20.0, 40.0, 80.0, 160.0, 320.0, 640.0};
        form->NominalFrequencies = {10.0, 20.0, 40.0, 80.0, 160.0, 315.0, 630.0};
        form->BandNumbers = {10, 11, 12, 13, 14, 15, 16};
        Range(10.0, 640.0);
        ch->SIMultiplier = 1.0;
        ch->UnitMultiplier = 1.0;
        ch->ResetSeries();
    }
    void Range(double low, double high) {
        form->BandRange[static_cast<std::size_t>(form->Mode)] = {low, high};
    }
    // Fresh RMS band values.
    void Values(const std::vector<double>& v) {
        ch->RMSValues = v;
        ch->RMSFresh = true;
        ch->PeakFresh = false;
    }
    std::vector<int> Found() {
        ch->FindPeaks();
        std::vector<int> bands;
        for (const PeakDataT& p : ch->Peaks)
            bands.push_back(p.BandIndex);
        return bands;
    }
    void PeakFinder(bool on) {
        form->CheckBox_PeakFinderOn->SetChecked(on);
        form->CheckBox_PeakFinderOnClick(form->CheckBox_PeakFinderOn);
    }

    FennicBandRig rig;
    TForm_FennicBand* form = nullptr;
    FennicBandChannelT* ch = nullptr;
};

struct SearchCase {
    const char* name;
    std::vector<double> values;
    double low, high;
    // Carpet (SeaLevel) and marking tolerance (ValleyLevel), percent.
    double sea, valley;
    std::vector<int> peaks;
};

TEST_F(BandPeaks, SearchCases) {
    const double position0 = TForm_FennicBand::ValleyLevelOf(0);
    const double position4 = TForm_FennicBand::ValleyLevelOf(4);
    const double position9 = TForm_FennicBand::ValleyLevelOf(9);
    const std::vector<double> twoHills = {1000, 1, 800, 1, 1, 1, 1};
    const std::vector<SearchCase> cases = {
        // Only band 3 lies in range: it is the peak however low it is.
        {"one band in range, full carpet", {1000, 1, 1000, 2, 1000, 1, 1000}, 80, 80, 100, 5, {3}},
        {"one band in range, no carpet", {1000, 1, 1000, 2, 1000, 1, 1000}, 80, 80, 0, position0, {3}},
        // Bands within the threshold of the peak belong to its hill.
        {"plateau", {1, 10, 1000, 900, 950, 10, 1}, 10, 640, 20, position4, {2}},
        // At position 0 a further peak has to come (nearly) up to the first.
        {"slider position 0, equal hill", {1000, 1, 1000, 1, 1, 1, 1}, 10, 640, 20, position0, {0, 2}},
        {"slider position 0, lower hill", twoHills, 10, 640, 20, position0, {0}},
        {"slider position 4, lower hill", twoHills, 10, 640, 20, position4, {0, 2}},
        // Logarithms below 0 put the carpet above the largest value.
        {"values below 1", {0.001, 0.1, 0.002, 0.05, 0.001, 0.001, 0.001}, 10, 640, 20, position4, {1}},
        // A silent band counts at the floor, not above every value below 1.
        {"values below 1, silent bands", {0, 0.1, 0.002, 0.05, 0, 0, 0}, 10, 640, 20, position4, {1}},
        // The carpet at the first peak: the equal hill is found once, the
        // first peak is not found again.
        {"values below 1, full carpet", {0.1, 0.001, 0.1, 0.001, 0.001, 0.001, 0.001}, 10, 640, 100,
         position4, {0, 2}},
        {"largest value 1", {1, 0.5, 1, 0.01, 0.01, 0.01, 0.01}, 10, 640, 20, position4, {0, 2}},
        // Every other band a hill at the most tolerant settings.
        {"more hills than half the bands", {100, 1, 100, 1, 100, 1, 100}, 10, 640, 0, position9,
         {0, 2, 4, 6}},
        // The band at or above the upper frequency still counts; the band
        // below the lower one does not.
        {"range edges", {5000, 1, 1, 100, 1, 1000, 5000}, 20, 300, 20, position4, {5, 3}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Range(c.low, c.high);
        form->SeaLevel = c.sea;
        form->ValleyLevel = c.valley;
        Values(c.values);
        const std::vector<int> found = Found();
        EXPECT_EQ(found, c.peaks);
        // Never more peaks than bands, and no band twice.
        EXPECT_LE(found.size(), form->MidFrequencies.size());
        EXPECT_EQ(std::set<int>(found.begin(), found.end()).size(), found.size());
    }
}

// A peak carries the band's frequencies, number and display value; the
// acoustic mode gives the level; peak values are used while they are fresh;
// without fresh values there is no peak.
TEST_F(BandPeaks, PeakRecords) {
    ch->UnitMultiplier = 1000.0;
    Values({1, 1, 1, 5, 1, 1, 1});
    ch->PeakValues = {1, 1, 1, 1, 1, 9, 1};
    ASSERT_EQ(Found(), std::vector<int>{3});
    const PeakDataT p = ch->Peaks.front();
    EXPECT_DOUBLE_EQ(p.ExactFrequency, 80.0);
    EXPECT_DOUBLE_EQ(p.NominalFrequency, 80.0);
    EXPECT_DOUBLE_EQ(p.Amplitude, 5000.0);
    EXPECT_EQ(p.BandNumber, 13);

    ch->PeakFresh = true;
    ASSERT_EQ(Found(), std::vector<int>{5});
    EXPECT_DOUBLE_EQ(ch->Peaks.front().NominalFrequency, 315.0);
    EXPECT_EQ(ch->Peaks.front().BandNumber, 15);

    ch->RMSFresh = ch->PeakFresh = false;
    EXPECT_TRUE(Found().empty());

    form->Mode = ModeAcoustic;
    Range(10.0, 640.0);
    ch->UnitMultiplier = 1.0;
    Values({1e-40, 1e-40, 1e-40, 2e-3, 1e-40, 1e-40, 1e-40});
    ASSERT_EQ(Found(), std::vector<int>{3});
    EXPECT_NEAR(ch->Peaks.front().Amplitude, 20.0 * std::log10(2e-3), 1e-9);
    Values({1e-40, 1e-40, 1e-40, 1e-40, 1e-40, 1e-40, 1e-40});
    ASSERT_EQ(Found().size(), 1u);
    EXPECT_EQ(ch->Peaks.front().Amplitude, 0.0);
}

// With the peak finder on, the peaks' bars carry texts of the ticked lines;
// the other bars show nothing. Off: no marks and no "Max. Bänder" rows, but
// "Alle Bänder" is filled.
TEST_F(BandPeaks, LabelsAndBandLists) {
    ASSERT_LE(rig.Settling(), 0.0);
    form->SeaLevel = 20;
    form->ValleyLevel = 55;
    Values({1, 1000, 1, 1, 200, 1, 1});
    PeakFinder(true);
    ch->UpdateDisplay();
    ch->UpdateBandLists();
    TSeriesMarks* marks = ch->RMSSeries->Marks();
    EXPECT_TRUE(marks->Visible);
    ASSERT_EQ(ch->Peaks.size(), 2u);
    // Defaults: nominal frequency and amplitude.
    EXPECT_EQ(marks->ItemOf(1).Text, "fn: " + DoubleToHz(20.0) + "\rA: " + DoubleToAmp(1000.0));
    EXPECT_EQ(marks->ItemOf(4).Text, "fn: " + DoubleToHz(160.0) + "\rA: " + DoubleToAmp(200.0));
    EXPECT_TRUE(marks->ItemOf(0).Text.IsEmpty());

    form->CheckBox_DrawPeakIndex->SetChecked(true);
    form->CheckBox_DrawPeak_f->SetChecked(true);
    form->CheckBox_DrawPeak_fnom->SetChecked(false);
    form->CheckBox_DrawPeak_Amplitude->SetChecked(false);
    ch->UpdateDisplay();
    EXPECT_EQ(marks->ItemOf(1).Text, "Nr: 11\rf: " + DoubleToHz(20.0));

    // The grids: every band, and the peaks highest first.
    TPxDataGrid* all = form->PxDataGrid_AllBands;
    TPxDataGrid* max = form->PxDataGrid_PeakList;
    ASSERT_EQ(all->Channels(0)->Rows.size(), 7u);
    EXPECT_EQ(all->Channels(0)->Rows.front(),
              (TPxDataGrid::RowT{DoubleToHz(10.0), DoubleToAmp(1.0)}));
    ASSERT_EQ(max->Channels(0)->Rows.size(), 2u);
    EXPECT_EQ(max->Channels(0)->Rows.front(),
              (TPxDataGrid::RowT{DoubleToHz(20.0), DoubleToAmp(1000.0)}));

    PeakFinder(false);
    max->ClearData(0);
    all->ClearData(0);
    ch->UpdateDisplay();
    ch->UpdateBandLists();
    EXPECT_FALSE(marks->Visible);
    EXPECT_FALSE(ch->PeakSeries->Marks()->Visible);
    EXPECT_TRUE(ch->Peaks.empty());
    EXPECT_TRUE(max->Channels(0)->Rows.empty());
    EXPECT_EQ(all->Channels(0)->Rows.size(), 7u);
}

// Free mode with the unit "dB": the amplitude line shows the level, and the
// peak list keeps it for "Max. Bänder"; without that line the list stays
// linear.
TEST_F(BandPeaks, DecibelAmplitudeInTheFreeMode) {
    rig.ChooseMode(ModeFree);
    SetUp();
    ch->SignalFrame->UnitText = "dB";
    form->SeaLevel = 20;
    form->ValleyLevel = 55;
    PeakFinder(true);
    Values({1, 1, 100, 1, 1, 1, 1});
    ch->UpdateDisplay();
    ASSERT_EQ(ch->Peaks.size(), 1u);
    EXPECT_DOUBLE_EQ(ch->Peaks.front().Amplitude, 40.0);
    EXPECT_EQ(ch->RMSSeries->Marks()->ItemOf(2).Text,
              "fn: " + DoubleToHz(40.0) + "\rA: " + DoubleToAmp(40.0));
    form->CheckBox_DrawPeak_Amplitude->SetChecked(false);
    ch->UpdateDisplay();
    EXPECT_DOUBLE_EQ(ch->Peaks.front().Amplitude, 100.0);
}

// Fresh peak values on a shown peak series: its bars carry the marks.
TEST_F(BandPeaks, PeakSeriesLabelledWhenShown) {
    PeakFinder(true);
    ch->PeakSeries->SetActive(true);
    ch->ShowPeakMarks();
    ASSERT_TRUE(ch->PeakSeries->Marks()->Visible);
    Values({1, 1, 1, 1, 1, 1, 1});
    ch->PeakValues = {1, 1, 1, 1, 1, 50, 1};
    ch->PeakFresh = true;
    ch->LabelPeaks();
    EXPECT_FALSE(ch->PeakSeries->Marks()->ItemOf(5).Text.IsEmpty());
    EXPECT_TRUE(ch->RMSSeries->Marks()->ItemOf(5).Text.IsEmpty());
}

} // namespace
