// The Analyse page of a hand-arm window around measurements on the rig: a
// start replaces the channels' spectra with the live ones, so the stored
// event shown before is read again when it is selected next, and while the
// run lasts no event message covers the live charts.
#include "ModeWindowRig.h"
#include "PellamModeWindowImpl.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace human_spectrum_review_run {

// The largest value of X's first spectrum as the channel holds it; -1
// without lines.
float LargestX(const TForm_Pellam5349& w) {
    const auto* ch = w.AxisChannels[0];
    if (!ch->Spectrum1 || ch->SpectrumLines1 <= 0)
        return -1.0f;
    return *std::max_element(ch->Spectrum1.get(), ch->Spectrum1.get() + ch->SpectrumLines1);
}

} // namespace human_spectrum_review_run

TEST(HumanSpectrumFileReviewRun, AStoredEventIsReadAgainAfterAStartReplacedTheShownSpectra) {
    using human_spectrum_review_run::LargestX;
    MeasurementModeT mode(50);
    TempDirT folder("hspecrerun");
    mode_rig::ModeRig<TForm_Pellam5349> rig(mode_rig::ModeRigOptions(141));
    auto& w = *rig.form;
    mode_rig::ReadyTimedRun(rig, folder.upath(), mode, "00:00:03");
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, 2.0, 80.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(5.0);
    ASSERT_FALSE(w.SwitchedOn);
    ASSERT_EQ(w.measurementStorage.size(), 1u);
    ASSERT_FALSE(w.measurementStorage[0]->fftDataFile.IsEmpty());

    w.StringGrid_Storage->SetRow(1);
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.UpdateAnalysePage();
    const float stored = LargestX(w);
    // Flat-top window: the sine's RMS at its line.
    ASSERT_NEAR(stored, 2.0 / std::sqrt(2.0), 0.05);

    // A start and a stop before anything is stored: the channels now hold
    // the new chain's spectra, not the stored event's.
    pellam_multi_rig::ReadyToStart(&w, &mode);
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, 0.5, 125.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(0.5);
    ASSERT_EQ(rig.SwitchOff(), 0);
    ASSERT_EQ(w.measurementStorage.size(), 1u);

    w.StringGrid_Storage->SetRow(1);
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.UpdateAnalysePage();
    EXPECT_FLOAT_EQ(LargestX(w), stored);
    EXPECT_GT(w.AxisChannels[0]->Series_f1->Count(), 0);
    EXPECT_TRUE(w.AxisChannels[0]->Chart1_Frequenz->Visible());
}

TEST(HumanSpectrumFileReviewRun, WhileMeasuringNoEventMessageStaysOverTheLiveCharts) {
    MeasurementModeT mode(50);
    TempDirT folder("hspeclive");
    mode_rig::ModeRig<TForm_Pellam5349> rig(mode_rig::ModeRigOptions(141));
    auto& w = *rig.form;
    w.storageFolder = folder.upath() + "/";
    mode_rig::AssignAll(rig);
    w.MaskEdit_Duration->SetText("00:00:05");
    // Nothing stored: every axis page asks for an event.
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.UpdateAnalysePage();
    ASSERT_TRUE(w.AxisChannels[0]->Label_NoData->Visible());

    pellam_multi_rig::ReadyToStart(&w, &mode);
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, 1.0, 80.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    ASSERT_TRUE(w.SwitchedOn);
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.UpdateAnalysePage();
    for (const auto* ch : w.AxisChannels) {
        EXPECT_TRUE(ch->Chart1_Frequenz->Visible());
        EXPECT_GT(ch->Series_f1->Count(), 0);
        EXPECT_FALSE(ch->Label_NoData->Visible());
    }
    rig.Run(4.0);
    ASSERT_FALSE(w.SwitchedOn);
}
