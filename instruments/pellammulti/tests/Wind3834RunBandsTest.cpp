// The wind-turbine window's run driven cycle by cycle without the engine: the
// bands' plans, waits and counters, the end of the short bands of a combined
// mode, the live rating against the zone limits and the results per band.
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_Report.h"
#include "Printers.h"
#include "ReportTree.h"
#include "TempDir.h"
#include "Wind3834Rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace wind3834_run_bands {

// A window of the type with the catalogue mode applied; the test moves the
// run's elapsed time itself and calls the per-cycle work, as the common
// window's acquisition cycle does after the start delay.
struct DrivenRun {
    // The rig builds and owns the window and w only refers to it. The click's result is kept in
    // chosen instead of being asserted here, so a test that depends on the mode checks chosen
    // itself.
    DrivenRun(unsigned type, int modeId) : rig(wind3834_rig::Options(type)), w(*rig.form) {
        mode_rig::AssignAll(rig);
        chosen = wind3834_rig::Click(w, modeId);
        w.ChooseMeasurement();
    }
    // The ASSERT leaves only this function when it fails; the calling test goes on. Setting
    // measuredTime to 0 makes the following Cycles and Seconds count from the start of the run.
    void Prepare() {
        ASSERT_EQ(w.PrepareMeasurement(), 0);
        w.measuredTime = 0;
    }
    // The time moves before the work is called, so the first cycle already sees 1 / FrameRate. At
    // 8 cycles/s a step is 0.125 s, which a double holds exactly, so 4800 steps add up to exactly
    // 600 s and comparisons at a band's end do not drift.
    void Cycles(int n) {
        for (int i = 0; i < n; ++i) {
            w.measuredTime += 1.0 / w.FrameRate;
            w.OnMeasuringCycle();
        }
    }
    // Rounds to whole cycles instead of truncating: 30 s at 8 cycles/s gives 240 calls.
    void Seconds(double s) { Cycles(static_cast<int>(std::lround(s * w.FrameRate))); }
    // Band b of axis a gets the value v (interval RMS) and MTVV m.
    void SetBandValues(int a, int b, double v, double m) {
        // Writes straight into the channel's result array, past the signal chain. b is the band
        // index 0..2, not the band number 14..16, and is not range checked.
        w.AxisChannels[a]->ResultValues[Pellam3834Channel::RmsValueIndex[b]] = v;
        w.AxisChannels[a]->ResultValues[Pellam3834Channel::MaxValueIndex[b]] = m;
    }
    // Returns a marker for an invisible label, so that a hidden label can't be mistaken for a
    // visible one with a stale or empty caption.
    std::string WaitText(int axis) const {
        TLabel* label = w.AxisChannels[axis]->Label_WaitComment1;
        return label->Visible() ? label->Caption().ToUtf8() : std::string("(hidden)");
    }
    std::string Command() const { return w.Label_Command->Caption().ToUtf8(); }

    // Must stay declared before w: members are initialised in order of declaration, and w is bound
    // to *rig.form.
    wind3834_rig::Rig rig;
    TForm_Pellam3834& w;
    bool chosen = false;
};

// ---------------------------------------------------------------- plans

TEST(Wind3834RunBands, PrepareMeasurementPlansTheLongestBand) {
    // A planned value of -1 marks a band the mode does not measure. It must never win the search
    // for the longest: for mode 138 the plans are -1, 60, -1 and the run is planned for 60 s.
    struct Case {
        int mode;
        int planned[3];
        int longest;
    };
    // Nacelle combined, generator combined, gearbox combined, gearbox band 15.
    const Case cases[] = {{105, {600, -1, 600}, 600},
                          {150, {60, -1, 60}, 60},
                          {140, {600, 60, 60}, 600},
                          {138, {-1, 60, -1}, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DrivenRun run(170, c.mode);
        ASSERT_TRUE(run.chosen);
        run.Prepare();
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(run.w.WindState.bands[b].minimumDuration, c.planned[b]);
        // The countdown starts at the longest plan, so a combined run goes on until its slowest
        // band is done. For mode 140 that is 600 s, although two of its bands need only 60 s.
        EXPECT_DOUBLE_EQ(run.w.remainingTime, c.longest);
        EXPECT_EQ(run.w.plannedDurationOwn, c.longest);
    }
}

TEST(Wind3834RunBands, WaitTimesFollowTheLowerBandLimits) {
    // Gearbox combined: band 14 from 0.1 Hz waits trunc(2 / 0.1) = 20 s,
    // bands 15 and 16 from 10 Hz trunc(0.2) = 0, raised to 1 s.
    DrivenRun run(171, 140);
    run.Prepare();
    EXPECT_DOUBLE_EQ(run.w.BandWaitTime[0], 20);
    EXPECT_DOUBLE_EQ(run.w.BandWaitTime[1], 1);
    EXPECT_DOUBLE_EQ(run.w.BandWaitTime[2], 1);
    EXPECT_DOUBLE_EQ(run.w.WindState.bands[0].lowerFrequency, 0.1);
    EXPECT_DOUBLE_EQ(run.w.WindState.bands[1].upperFrequency, 2000);
    EXPECT_DOUBLE_EQ(run.w.WindState.bands[2].upperFrequency, 1000);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(run.w.BandSecondsCounter[b], 0);
        // The cycle counter starts at 8, one second's worth of cycles, so the first second is
        // counted on the eighth cycle and not on the first.
        EXPECT_EQ(run.w.BandCycleCounter[b], 8);
    }
    // A band the nacelle does not measure has limits 0 and waits 1 s.
    DrivenRun nacelle(171, 105);
    nacelle.Prepare();
    EXPECT_EQ(nacelle.w.WindState.bands[1].lowerFrequency, 0);
    EXPECT_DOUBLE_EQ(nacelle.w.BandWaitTime[1], 1);
}

// ---------------------------------------------------------------- waits

TEST(Wind3834RunBands, ALowBandCountsDownTwentySecondsThenAverages) {
    DrivenRun run(171, 103);
    run.Prepare();
    // Seven cycles are 0.875 s, so no second has been counted and no label is shown yet.
    run.Cycles(7);
    EXPECT_EQ(run.WaitText(0), "(hidden)");
    run.Cycles(1);
    // The number shown is the wait time plus 1 minus the seconds counter: 20 + 1 - 1 = 20 here,
    // then 19 at a count of 2, 2 at 19 and 1 at 20.
    EXPECT_EQ(run.WaitText(0), "Bitte warten Sie. Anzeige erfolgt in 20 Sekunden");
    EXPECT_EQ(run.WaitText(2), "Bitte warten Sie. Anzeige erfolgt in 20 Sekunden");
    run.Seconds(1);
    EXPECT_EQ(run.WaitText(1), "Bitte warten Sie. Anzeige erfolgt in 19 Sekunden");
    run.Seconds(17);
    EXPECT_EQ(run.WaitText(0), "Bitte warten Sie. Anzeige erfolgt in 2 Sekunden");
    run.Seconds(1);
    EXPECT_EQ(run.WaitText(0), "Bitte warten Sie. Anzeige erfolgt in 1 Sekunde");
    // A count equal to the wait time still belongs to the wait. Only a count above it ends the
    // wait, hence the further eight cycles below.
    EXPECT_EQ(run.w.BandSecondsCounter[0], 20);
    // The 21st second starts the averaging and hides the labels.
    run.Cycles(7);
    EXPECT_EQ(run.w.BandSecondsCounter[0], 20);
    EXPECT_EQ(run.WaitText(0), "Bitte warten Sie. Anzeige erfolgt in 1 Sekunde");
    run.Cycles(1);
    EXPECT_EQ(run.w.BandSecondsCounter[0], 21);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(run.WaitText(a), "(hidden)");
    EXPECT_EQ(run.w.WindState.bands[0].spectrumTimeCounter, 21);
    EXPECT_EQ(run.w.WindState.bands[0].spectrumSeconds, 20);
    // Then the band is ready and counts no further.
    run.Seconds(5);
    // The counter stops at the wait time plus 1. Had it run on, it would stand at 26 after these
    // five seconds.
    EXPECT_EQ(run.w.BandSecondsCounter[0], 21);
}

TEST(Wind3834RunBands, AHighBandWaitsOneSecondAndOnlyActiveAxesShowIt) {
    DrivenRun run(171, 138);
    // Switched off before Prepare, so Y gets no wait text in the whole run, while X shows its own.
    run.w.CheckBox_Active_Y->SetChecked(false);
    run.Prepare();
    run.Cycles(8);
    EXPECT_EQ(run.WaitText(0), "Bitte warten Sie. Anzeige erfolgt in 1 Sekunde");
    EXPECT_EQ(run.WaitText(1), "(hidden)");
    run.Cycles(8);
    // Band 15 waits 1 s, so the second counted second is already past the wait and hides the
    // label.
    EXPECT_EQ(run.w.BandSecondsCounter[1], 2);
    EXPECT_EQ(run.WaitText(0), "(hidden)");
    // The single band mode counts its own band only.
    EXPECT_EQ(run.w.BandSecondsCounter[0], 0);
    EXPECT_EQ(run.w.BandSecondsCounter[2], 0);
}

TEST(Wind3834RunBands, AnActiveAxisWithoutItsBandDataHoldsTheCount) {
    DrivenRun run(171, 138);
    run.Prepare();
    // The chain of band 15 delivers time blocks on X and Z, never on Y.
    float ring[4] = {0, 0, 0, 0};
    // With a ring set, a band's seconds count only while every active axis has a new block. The
    // tests above set no ring, and there the seconds count without one.
    for (int a = 0; a < 3; ++a)
        run.w.AxisChannels[a]->Bands[1].rawRing = ring;
    // 40 cycles are 5 s, well past the 1 s wait, so a count of 0 afterwards means that the count
    // is held and not merely late.
    for (int c = 0; c < 40; ++c) {
        run.w.AxisChannels[0]->Bands[1].rawReady = true;
        run.w.AxisChannels[2]->Bands[1].rawReady = true;
        run.Cycles(1);
        // The cycle takes the block and clears the flag even while the count is held, so the flags
        // have to be raised again before each cycle.
        EXPECT_FALSE(run.w.AxisChannels[0]->Bands[1].rawReady);
    }
    EXPECT_EQ(run.w.BandSecondsCounter[1], 0);
    // With Y switched off the others let the seconds count.
    run.w.CheckBox_Active_Y->SetChecked(false);
    // 16 cycles are two seconds, which gives a count of 2. Y still gets no block; being switched
    // off is what takes it out of the condition.
    for (int c = 0; c < 16; ++c) {
        run.w.AxisChannels[0]->Bands[1].rawReady = true;
        run.w.AxisChannels[2]->Bands[1].rawReady = true;
        run.Cycles(1);
    }
    EXPECT_EQ(run.w.BandSecondsCounter[1], 2);
    // ring is declared after run and is destroyed before it, so the window must not be left
    // pointing at it.
    for (int a = 0; a < 3; ++a)
        run.w.AxisChannels[a]->Bands[1].rawRing = nullptr;
}

TEST(Wind3834RunBands, TypesWithoutTimeDataShowNoWaitButEndTheirBands) {
    DrivenRun run(170, 140);
    run.Prepare();
    run.Seconds(30);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(run.WaitText(a), "(hidden)");
    // The seconds counter belongs to the wait and stays at 0 for this type, so it can't be used to
    // tell how long a band has been measuring.
    EXPECT_EQ(run.w.BandSecondsCounter[0], 0);
    EXPECT_EQ(run.Command(), "Es laufen noch 3 Messungen. Nach dem Ablauf der Messdauer werden "
                             "die Messwerte in den Messwertspeicher uebernommen.");
    // The run now stands at exactly 60 s. A band ends when its planned time is reached, not one
    // cycle later, so bands 15 and 16 are finished and one measurement is left.
    run.Seconds(30);
    EXPECT_EQ(run.Command(), "Es laeuft noch 1 Messung. Nach dem Ablauf der Messdauer werden die "
                             "Messwerte in den Messwertspeicher uebernommen.");
    // A planned duration of 0 marks a band that has ended; the band still running keeps its 600.
    EXPECT_EQ(run.w.WindState.bands[1].minimumDuration, 0);
    EXPECT_EQ(run.w.WindState.bands[2].minimumDuration, 0);
    EXPECT_EQ(run.w.WindState.bands[0].minimumDuration, 600);
}

// ---------------------------------------------------------------- rating

TEST(Wind3834RunBands, LiveRatingComparesEveryAxisWithTheShownBandsZoneLimits) {
    DrivenRun run(170, 137);
    // The limits are read from the catalogue, so the cases follow it when its numbers change.
    const double first = MeasurementModeT(137).limitValue1;
    const double second = MeasurementModeT(137).limitValue2;
    // The cases need a real gap between the limits; without it mid would not lie strictly inside
    // the acceptable zone.
    ASSERT_GT(second, first);
    struct Case {
        double x, y, z;
        int rating;
    };
    const double mid = (first + second) / 2;
    // The largest axis value decides. Below the first limit is good, from the first up to and
    // including the second is acceptable, above the second is bad. In the row with mid, Y at 1.01
    // times the second limit makes the result bad although X alone would be acceptable.
    const Case cases[] = {
        {first * 0.9, first * 0.5, 0, ratingGood},
        {first, first, first, ratingAcceptable},
        {first * 0.9, first * 0.9, first, ratingAcceptable},
        {second, second, second, ratingAcceptable},
        {mid, second * 1.01, 0, ratingBad},
        // An axis switched off still counts.
        {0, 0, second * 2, ratingBad},
    };
    // Z is off for all the cases, not only the last: the third row is acceptable solely because Z
    // reaches the first limit while X and Y stay at 0.9 of it.
    run.w.CheckBox_Active_Z->SetChecked(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x + 10 * c.y + 100 * c.z);
        // The MTVV stays 0 in each case, so the rating here comes from the RMS value alone.
        run.SetBandValues(0, 0, c.x, 0);
        run.SetBandValues(1, 0, c.y, 0);
        run.SetBandValues(2, 0, c.z, 0);
        EXPECT_EQ(run.w.RateTotalValue(), c.rating);
    }
}

TEST(Wind3834RunBands, ACombinedRunRatesTheBandItShows) {
    DrivenRun run(170, 140);
    ASSERT_TRUE(run.chosen);
    // Mode 138 is the single mode of band 15; the combined mode 140 rates that band by the same
    // limits.
    const MeasurementModeT upper(138);
    // Band 14 is far above its limits, band 15 between its two.
    for (int a = 0; a < 3; ++a) {
        run.SetBandValues(a, 0, 100, 0);
        run.SetBandValues(a, 1, (upper.limitValue1 + upper.limitValue2) / 2, 0);
        run.SetBandValues(a, 2, 0, 0);
    }
    // place names the band shown, and the rating picks both the values and the limits by it. The
    // band values stay the same through all three checks.
    run.w.currentMode->place = 14;
    EXPECT_EQ(run.w.RateTotalValue(), ratingBad);
    run.w.currentMode->place = 15;
    EXPECT_EQ(run.w.RateTotalValue(), ratingAcceptable);
    run.w.currentMode->place = 16;
    EXPECT_EQ(run.w.RateTotalValue(), ratingGood);
}

TEST(Wind3834RunBands, AStoredTotalAtTheSecondLimitIsBadThoughLiveItIsAcceptable) {
    DrivenRun run(170, 137);
    const double second = MeasurementModeT(137).limitValue2;
    for (int a = 0; a < 3; ++a)
        run.SetBandValues(a, 0, second, second);
    // The values set above survive Prepare and the whole run, since no engine overwrites them; the
    // live rating below relies on that.
    run.Prepare();
    run.Seconds(600);
    EXPECT_EQ(run.w.RateTotalValue(), ratingAcceptable);
    // The total has to be computed before the transfer stores it. The stored rating treats a total
    // equal to the second limit as bad, whereas the live one needs a value above it.
    run.w.ComputeTotalValue();
    ASSERT_TRUE(run.w.TransferResult());
    ASSERT_EQ(run.w.measurementStorage.size(), 1u);
    // The flags carry other bits besides the rating, such as resultShortDuration, so the rating is
    // masked out before comparing.
    EXPECT_EQ(run.w.measurementStorage[0]->flags & resultRatingMask, ratingBad);
}

// ---------------------------------------------------------------- results

TEST(Wind3834RunBands, ACombinedGearboxRunStoresEachBandWithItsOwnDurationAndValues) {
    DrivenRun run(171, 140);
    ASSERT_TRUE(run.chosen);
    run.Prepare();
    // Values per axis and band that tell every field apart.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            run.SetBandValues(a, b, 0.01 * (b + 1) * (a + 1), 0.02 * (b + 1) * (a + 1));
    // Bands 15 and 16 end at 60 s and band 14 at 600 s, so this one run completes all three, and
    // each record must keep its own duration.
    run.Seconds(600);
    run.w.ComputeTotalValue();
    // Band 14 has spectra, band 15 never got past its wait: band 15 must
    // not inherit band 14's spectrum file.
    run.w.BandSecondsCounter[1] = 0;
    ASSERT_TRUE(run.w.TransferResult());
    ASSERT_EQ(run.w.measurementStorage.size(), 3u);
    EXPECT_EQ(run.Command(), "Die Messwerte wurden in den Messwertspeicher uebertragen.");

    // Each record carries the single mode of its band, 137 to 139, and not the combined mode 140
    // that was chosen.
    const int ids[3] = {137, 138, 139};
    const double durations[3] = {600, 60, 60};
    const double lower[3] = {0.1, 10, 10};
    const double upper[3] = {10, 2000, 1000};
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const ResultT& r = *run.w.measurementStorage[static_cast<std::size_t>(b)];
        ASSERT_NE(r.mode, nullptr);
        EXPECT_EQ(r.mode->id, ids[b]);
        EXPECT_DOUBLE_EQ(r.duration, durations[b]);
        EXPECT_NEAR(r.highPass, lower[b], 1e-9);
        EXPECT_NEAR(r.lowPass, upper[b], 1e-9);
        const MeasurementModeT catalogue(static_cast<unsigned>(ids[b]));
        EXPECT_DOUBLE_EQ(r.zoneLimit1, catalogue.limitValue1);
        EXPECT_DOUBLE_EQ(r.zoneLimit2, catalogue.limitValue2);
        EXPECT_DOUBLE_EQ(r.timeConstant, catalogue.timeConstant);
        // Z has the largest factor, a + 1 = 3, so its value is the total: 0.03, 0.06 and 0.09 for
        // the three bands.
        for (int a = 0; a < 3; ++a) {
            EXPECT_DOUBLE_EQ(r.value[a], 0.01 * (b + 1) * (a + 1));
            EXPECT_DOUBLE_EQ(r.mtvv[a], 0.02 * (b + 1) * (a + 1));
            EXPECT_EQ(r.channel[a], run.rig.InputID(a));
        }
        // The maximum of the axes.
        EXPECT_DOUBLE_EQ(r.total, 0.03 * (b + 1));
        EXPECT_EQ(r.timeDataFile, run.w.TimeFileNames[b]);
        EXPECT_FALSE(r.timeDataFile.IsEmpty());
    }
    // File names go by band index, not by the order of the bands that have a spectrum: the third
    // record keeps name 2 although the second has none.
    EXPECT_EQ(run.w.measurementStorage[0]->fftDataFile, run.w.SpectrumFileNames[0]);
    EXPECT_TRUE(run.w.measurementStorage[1]->fftDataFile.IsEmpty());
    EXPECT_EQ(run.w.measurementStorage[2]->fftDataFile, run.w.SpectrumFileNames[2]);
    // 600 s is band 14's planned time: no short-duration note; the records
    // are numbered on.
    EXPECT_EQ(run.w.measurementStorage[0]->flags & resultShortDuration, 0u);
    EXPECT_EQ(run.w.measurementStorage[2]->number, run.w.measurementStorage[0]->number + 2);
}

TEST(Wind3834RunBands, AStopAfterThirtySecondsStoresThirtySeconds) {
    DrivenRun run(170, 103);
    run.Prepare();
    run.Seconds(30);
    ASSERT_TRUE(run.w.TransferResult());
    ASSERT_EQ(run.w.measurementStorage.size(), 1u);
    const ResultT& r = *run.w.measurementStorage[0];
    EXPECT_NEAR(r.duration, 30, 1e-9);
    // 30 s is less than the planned time. The result is stored all the same, with its real
    // duration and this flag.
    EXPECT_NE(r.flags & resultShortDuration, 0u);
    // The note follows the transfer message.
    EXPECT_FALSE(r.noteText.IsEmpty());
    // The note is joined to the message without a separator, so any space or line break between
    // them must come from the note itself.
    EXPECT_EQ(run.Command(), "Die Messwerte wurden in den Messwertspeicher uebertragen. Achtung!" +
                                 r.noteText.ToUtf8());
}

TEST(Wind3834RunBands, AUsedAxisWithoutInputStoresNothingAndSaysWhich) {
    DrivenRun run(170, 140);
    // Y's front end was unplugged.
    run.w.AxisChannels[1]->GetInput24()->ClearInput();
    // Without this precondition the refusal below could have another cause. Y stays ticked as
    // active, which is what makes its missing input matter.
    ASSERT_EQ(run.w.AxisChannels[1]->EngineInput(), nullptr);
    // The missing input does not stop the run from being prepared; it is found only at the
    // transfer.
    run.Prepare();
    run.Seconds(10);
    EXPECT_FALSE(run.w.TransferResult());
    // One missing axis blocks the whole transfer: X and Z are not stored either, and no band gets
    // a partial record.
    EXPECT_TRUE(run.w.measurementStorage.empty());
    EXPECT_EQ(run.Command(),
              "Die Messwerte wurden nicht uebertragen: die Achse Y hat keinen Eingang.");
}

TEST(Wind3834RunBands, ThePlaceTextGivesThePositionNumberOfItsEdition) {
    const MeasurementModeT edition2009(137);
    MeasurementModeT edition2015(137);
    // The standard field selects the list of places, so the same mode id can give different
    // positions.
    edition2015.standard = 16;
    struct Case {
        const MeasurementModeT* mode;
        const char* text;
        int position;
    };
    // The whole text must match an entry of the mode's own edition, and 0 means no match.
    // "Hauptlagerfuss 2. Pos." is 2 in the 2009 list but 0 in the 2015 one, although it begins
    // with that list's "Hauptlagerfuss". An empty or unknown text gives 0 too.
    const Case cases[] = {
        {&edition2009, "Hauptlagerfuss 2. Pos.", 2},
        {&edition2009, "unter Azimutlager", 5},
        {&edition2009, "neben Generatorwelle", 17},
        {&edition2015, "Getriebe mittlere Stufe", 15},
        {&edition2015, "oberhalb Turmflansch", 5},
        {&edition2015, "Hauptlagerfuss", 1},
        {&edition2009, "Getriebe mittlere Stufe", 0},
        {&edition2015, "Hauptlagerfuss 2. Pos.", 0},
        {&edition2015, "", 0},
        {&edition2015, "irgendwo", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TForm_Pellam3834::PlacePosition(c.mode, UnicodeString(c.text)), c.position);
    }
}

TEST(Wind3834RunBands, TheStoredResultTakesThePlaceChosenAndTheNoteAsRemark) {
    DrivenRun run(172, 245);
    ASSERT_TRUE(run.chosen);
    TComboBox* place = run.w.Frame_Config_MemoChoice->ComboBox_Place;
    place->Items()->Add("Getriebe mittlere Stufe");
    // The new entry is the last, so its index is the count minus 1; the entries already in the box
    // need not be known.
    place->SetItemIndex(place->Items()->Count() - 1);
    run.w.Frame_Config_MeasurementStorage->CheckBox_SetRemark->SetChecked(true);
    run.Prepare();
    // Ten seconds are enough for a record and short enough to give it the note that the remark is
    // checked against.
    run.Seconds(10);
    ASSERT_TRUE(run.w.TransferResult());
    const ResultT& r = *run.w.measurementStorage.back();
    EXPECT_EQ(r.place, 15);
    EXPECT_FALSE(r.noteText.IsEmpty());
    EXPECT_EQ(r.remarks, "\n" + r.noteText);
    // Without time data the result names no files.
    EXPECT_TRUE(r.timeDataFile.IsEmpty());
    EXPECT_TRUE(r.fftDataFile.IsEmpty());
}

// A report of one variable in report tree 1, printed into a spool folder;
// each print records the result the window hands to the report.
struct PrintedResults {
    // Clears the existing reports first, so that one print calls the handler once. The handler
    // notes reportResult while the print is under way and sets var to null, so no variable is
    // handed back for printing.
    explicit PrintedResults(TForm_Pellam3834& window) : w(window) {
        printer.SetSpoolFolder(UnicodeString((spool.path() + "/Spool").c_str()));
        w.printer = &printer;
        tree = w.Frame_Config_Report->ReportTree1;
        tree->DeleteReports();
        tree->SetVariableNameArray(names, 1);
        tree->SetReportComboBox(w.ComboBox_ReportTree1);
        TFont font;
        tree->AddVariable(tree->AddReport("Bericht"), 0, 20, 40, &font);
        tree->UpdateReportList();
        tree->OnPrintVariable = [this](TObject*, int, PrintableReportVariable*& var) {
            seen.push_back(w.reportResult);
            var = nullptr;
        };
    }
    // The window outlives this object, so the handler, which captures this, and the printer
    // pointer must be taken back.
    ~PrintedResults() {
        tree->OnPrintVariable = nullptr;
        w.printer = nullptr;
    }
    // A copy would leave the handler pointing at the first object, and both destructors would
    // reset the same window.
    PrintedResults(const PrintedResults&) = delete;
    PrintedResults& operator=(const PrintedResults&) = delete;

    TForm_Pellam3834& w;
    // Declared before printer, so the folder is removed only after the printer has been destroyed.
    TempDirT spool{"wind3834print"};
    TPrinter printer;
    TReportTree* tree = nullptr;
    UnicodeString names[1] = {"Variable 0"};
    std::vector<const ResultT*> seen;
};

TEST(Wind3834RunBands, PrintingTakesTheSelectedResultFromAnyPage) {
    DrivenRun run(170, 140);
    run.Prepare();
    run.Seconds(600);
    ASSERT_TRUE(run.w.TransferResult());
    ASSERT_EQ(run.w.measurementStorage.size(), 3u);
    struct Case {
        int filled; // the grid's count of filled rows (its Tag)
        int row;
        int expected; // index of the printed result, -1 none
    };
    // Row 0 is not a result, so row r stands for index r - 1: row 2 gives 1. With no filled rows
    // the first result is taken although row 2 is selected. Row 4 would be index 3, past the three
    // stored results, so nothing is printed.
    const Case cases[] = {{3, 2, 1}, {3, 3, 2}, {0, 2, 0}, {4, 4, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.filled) + " " + std::to_string(c.row));
        // Built anew for each case, so seen starts empty and the handler is removed at the end of
        // each pass, also on continue.
        PrintedResults printed(run.w);
        // Five rows make row 4 selectable for the last case; the count has to be set before the
        // row.
        run.w.StringGrid_Storage->SetRowCount(5);
        run.w.StringGrid_Storage->Tag = c.filled;
        run.w.StringGrid_Storage->SetRow(c.row);
        run.w.PageControl1->SetActivePage(run.w.TabSheet_Measurement);
        run.w.PrintEvaluationReport();
        if (c.expected < 0) {
            EXPECT_TRUE(printed.seen.empty());
            continue;
        }
        ASSERT_EQ(printed.seen.size(), 1u);
        // Compares addresses: the report must get the stored record itself, not an equal copy.
        EXPECT_EQ(printed.seen[0],
                  run.w.measurementStorage[static_cast<std::size_t>(c.expected)].get());
    }
}

} // namespace wind3834_run_bands
