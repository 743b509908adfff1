// Wind-turbine runs on the scripted rig with the manual clock: sines through
// the band chains into one stored result per band, the short bands of a
// combined mode frozen at their end, sequential measurements keeping and
// releasing chains, and the measurement saved or discarded at switch-off.
#include "Wind3834Rig.h"

#include "ExtCtrls.h"
#include "Formathelper.h"
#include "Graphics.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace wind3834_run_engine {

// The rig's inputs resolve tens of m/s² to about 0.1 %; small amplitudes
// would measure their quantisation.

// A time-data window (type 171) at 8000 samples/s with the mode chosen and
// the planned durations of its bands (index 0..2 for 14..16; 0 keeps the
// catalogue's).
struct EngineRun {
    EngineRun(unsigned type, int modeId, std::initializer_list<int> durations)
        : rig(wind3834_rig::Options(type)), w(*rig.form) {
        mode_rig::AssignAll(rig);
        chosen = wind3834_rig::ChooseWithDurations(w, modeId, durations);
    }
    // Sine of amplitude `amplitude` (m/s²) at f on every axis input, scaled
    // per axis; `gain` lets a test change the amplitude while it runs.
    void Sines(double f, const double (&amplitude)[3]) {
        for (int a = 0; a < 3; ++a)
            rig.SetSignal(a, [this, f, amp = amplitude[a]](std::int64_t i, double rate) {
                return gain * amp *
                       std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / rate);
            });
    }
    double Delay() const { return w.VrNumEdit_DelayStart->Value(); }
    void ShortDelay() { wind3834_rig::ShortStartDelay(w); }

    wind3834_rig::Rig rig;
    TForm_Pellam3834& w;
    bool chosen = false;
    double gain = 1.0;
};

// A combined run of sequential measurements (its bands' durations chosen
// with the run) with the short delay, a 10 m/s² sine at 100 Hz on every
// axis, 3 s past the delay.
void RunCombinedSequence(EngineRun& run) {
    ASSERT_TRUE(run.chosen);
    run.ShortDelay();
    run.w.CheckBox_SequentialMeasurements->SetChecked(true);
    const double amplitude[3] = {10.0, 10.0, 10.0};
    run.Sines(100.0, amplitude);
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    run.rig.Run(run.Delay() + 3);
}

bool Exists(const UnicodeString& path) {
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::exists(path.ToUtf8(), ec);
}

TEST(Wind3834RunEngine, ASingleBandRunStoresTheBandRmsOfEachAxis) {
    struct Case {
        int mode;
        // Band RMS per m/s² of a 100 Hz sine: acceleration in m/s²,
        // velocity a / (2 pi f) in mm/s.
        double perUnit;
    };
    const double velocity = 1000.0 / (2 * std::numbers::pi * 100.0) / std::numbers::sqrt2;
    const Case cases[] = {{138, 1.0 / std::numbers::sqrt2}, {148, velocity}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const int index = c.mode == 138 ? 1 : 2;
        EngineRun run(171, c.mode, {});
        ASSERT_TRUE(run.chosen);
        run.w.SetBandDuration(index, 2);
        run.w.ChooseMeasurement();
        const double amplitude[3] = {20.0, 10.0, 5.0};
        run.Sines(100.0, amplitude);
        ASSERT_EQ(run.rig.SwitchOn(), 0);
        EXPECT_DOUBLE_EQ(run.w.remainingTime, 2);
        run.rig.Run(run.Delay() + 2.5);
        // The run ended by its duration and stored its one band.
        EXPECT_FALSE(run.w.SwitchedOn);
        ASSERT_EQ(run.w.measurementStorage.size(), 1u);
        const ResultT& r = *run.w.measurementStorage[0];
        EXPECT_EQ(r.mode->id, c.mode);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(r.value[a], amplitude[a] * c.perUnit, 0.01 * amplitude[a] * c.perUnit);
            EXPECT_EQ(r.channel[a], run.rig.InputID(a));
            EXPECT_FALSE(r.sensor[a].IsEmpty());
        }
        // The axes keep their proportions: no value went to another axis.
        EXPECT_NEAR(r.value[0] / r.value[1], 2.0, 0.01);
        EXPECT_NEAR(r.value[2] / r.value[1], 0.5, 0.005);
        EXPECT_DOUBLE_EQ(r.total, r.value[0]);
        EXPECT_NEAR(r.duration, 2, 1e-6);
        const int expected = r.total < r.zoneLimit1   ? ratingGood
                             : r.total < r.zoneLimit2 ? ratingAcceptable
                                                      : ratingBad;
        EXPECT_EQ(r.flags & resultRatingMask, static_cast<unsigned>(expected));
        // Its band files were written and kept with the saved storage.
        EXPECT_TRUE(Exists(r.timeDataFile)) << r.timeDataFile.ToUtf8();
        EXPECT_TRUE(Exists(r.fftDataFile)) << r.fftDataFile.ToUtf8();
        EXPECT_TRUE(Exists(run.w.storageFilePath));
        EXPECT_TRUE(run.w.TabSheet_Analyze->Enabled());
        EXPECT_FALSE(run.w.BitBtn_Save->Enabled());
        for (Pellam3834Channel* channel : run.w.AxisChannels) {
            EXPECT_TRUE(channel->VrPowerButton_TimeOrClock->Visible());
            EXPECT_EQ(channel->VrPowerButton_TimeOrClock->Caption(), "Zeit seit Start (hh:mm:ss)");
        }
    }
}

TEST(Wind3834RunEngine, TheAnalysePageFollowsTheRunningBandOnlyWhileShown) {
    EngineRun run(171, 138, {0, 4});
    ASSERT_TRUE(run.chosen);
    const double amplitude[3] = {10.0, 10.0, 10.0};
    run.Sines(100.0, amplitude);
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    run.rig.Run(run.Delay() + 2);
    // Averaging has begun and the charts hold the band's points, but
    // nobody looks: no peaks are searched.
    ASSERT_GT(run.w.BandSecondsCounter[1], run.w.BandWaitTime[1]);
    for (Pellam3834Channel* channel : run.w.AxisChannels)
        channel->SelectBand(0);
    run.rig.Run(0.5);
    for (Pellam3834Channel* channel : run.w.AxisChannels)
        EXPECT_LT(channel->PeakBins[0], 0);
    run.w.PageControl1->SetActivePage(run.w.TabSheet_Analyze);
    run.rig.Run(0.5);
    // Shown, the band's spectrum gives its peak at the sine.
    for (Pellam3834Channel* channel : run.w.AxisChannels) {
        EXPECT_GE(channel->PeakBins[0], 0);
        EXPECT_NEAR(channel->PeakFrequencies[0], 100.0, 1.0);
    }
    run.rig.SwitchOff();
}

// The total panel of a combined run shows one band: its total, its unit and
// its zone colour change together when another band is chosen, not one at
// once and the others at the next display refresh. Sines of 20, 10 and 5
// m/s² at 100 Hz: the acceleration band holds a / sqrt 2 per axis, the
// velocity band a / sqrt 2 / (2 pi 100 Hz) in mm/s; each against its own
// band's zone limits.
TEST(Wind3834RunEngine, TheTotalPanelsZoneColourFollowsTheBandItShows) {
    EngineRun run(170, 150, {});
    ASSERT_TRUE(run.chosen);
    run.ShortDelay();
    const double amplitude[3] = {20.0, 10.0, 5.0};
    run.Sines(100.0, amplitude);
    // The zone limits the cases assume.
    ASSERT_EQ(run.w.GetBandLimitValue(14, 2), 10);
    ASSERT_EQ(run.w.GetBandLimitValue(14, 3), 16);
    ASSERT_EQ(run.w.GetBandLimitValue(16, 2), 6);
    ASSERT_EQ(run.w.GetBandLimitValue(16, 3), 10);
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    run.rig.Run(run.Delay() + 3);
    ASSERT_TRUE(run.w.SwitchedOn);
    const double rms = 20.0 / std::sqrt(2.0);
    struct Case {
        int item, band;
        double total;
        const char* unit;
        TColor colour;
    };
    const Case cases[] = {
        // 7.1 and 3.5 below 10, 14.1 not above 16: acceptable.
        {0, 14, rms, "m/s\xC2\xB2", clYellow},
        // 22.5 above 10: bad.
        {1, 16, rms / (2 * std::numbers::pi * 100) * 1000, "mm/s", clRed},
        {0, 14, rms, "m/s\xC2\xB2", clYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        run.w.ComboBox_Measurement->SetItemIndex(c.item);
        run.w.ComboBox_Measurement->OnClick(run.w.ComboBox_Measurement);
        ASSERT_EQ(run.w.currentMode->place, c.band);
        const double total = run.w.bandTotals[c.band - 14];
        EXPECT_NEAR(total, c.total, 0.02 * c.total);
        UnicodeString text;
        DoubleToEngineering(total, text);
        EXPECT_EQ(run.w.Label_Value->Caption(), text);
        EXPECT_EQ(run.w.Label_Unit->Caption().ToUtf8(), c.unit);
        EXPECT_EQ(run.w.Panel_TotalValue->Color(), c.colour);
    }
    run.rig.SwitchOff();
}

TEST(Wind3834RunEngine, TheShortBandsOfACombinedRunKeepTheValuesOfTheirEnd) {
    // Gearbox: band 14 for 4 s, bands 15 and 16 for 2 s.
    EngineRun run(171, 140, {4, 2, 2});
    ASSERT_TRUE(run.chosen);
    run.ShortDelay();
    ASSERT_EQ(run.w.currentMode->GetMinimumDuration(15), 2);
    const double amplitude[3] = {10.0, 10.0, 10.0};
    run.Sines(100.0, amplitude);
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    EXPECT_DOUBLE_EQ(run.w.remainingTime, 4);
    run.rig.Run(run.Delay() + 3);
    ASSERT_TRUE(run.w.SwitchedOn);
    EXPECT_EQ(run.w.Label_Command->Caption(),
              "Es laeuft noch 1 Messung. Nach dem Ablauf der Messdauer werden die Messwerte in "
              "den Messwertspeicher uebernommen.");
    // The vibration triples after the short bands ended.
    run.gain = 3.0;
    run.rig.Run(2);
    ASSERT_FALSE(run.w.SwitchedOn);
    ASSERT_EQ(run.w.measurementStorage.size(), 3u);
    const double durations[3] = {4, 2, 2};
    for (int b = 0; b < 3; ++b)
        EXPECT_NEAR(run.w.measurementStorage[static_cast<std::size_t>(b)]->duration, durations[b],
                    1e-6);
    const double acceleration = 10.0 / std::numbers::sqrt2;
    const double velocity = 10000.0 / (2 * std::numbers::pi * 100.0) / std::numbers::sqrt2;
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(run.w.measurementStorage[1]->value[a], acceleration, 0.01 * acceleration);
        EXPECT_NEAR(run.w.measurementStorage[2]->value[a], velocity, 0.01 * velocity);
    }
    // Each band has its own files.
    EXPECT_NE(run.w.measurementStorage[0]->timeDataFile, run.w.measurementStorage[1]->timeDataFile);
    EXPECT_NE(run.w.measurementStorage[1]->timeDataFile, run.w.measurementStorage[2]->timeDataFile);
}

TEST(Wind3834RunEngine, SequentialMeasurementsRestartWithKeptChainsAndReleaseThem) {
    EngineRun run(171, 138, {0, 2});
    ASSERT_TRUE(run.chosen);
    run.w.CheckBox_SequentialMeasurements->SetChecked(true);
    const double amplitude[3] = {10.0, 10.0, 10.0};
    run.Sines(100.0, amplitude);
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    run.rig.Run(run.Delay() + 2);
    // The next measurement runs at once, after the short delay of a kept
    // chain; the kept modules are gone again.
    ASSERT_EQ(run.w.measurementStorage.size(), 1u);
    EXPECT_TRUE(run.w.SwitchedOn);
    EXPECT_GT(run.w.startDelayCountdown, 1.5);
    EXPECT_LE(run.w.startDelayCountdown, 2.0);
    EXPECT_FALSE(run.w.keepExtraChains);
    for (auto& axis : run.w.KeptBandModules)
        for (VAZModule* kept : axis)
            EXPECT_EQ(kept, nullptr);
    run.rig.Run(2 + 2);
    ASSERT_EQ(run.w.measurementStorage.size(), 2u);
    const double rms = 10.0 / std::numbers::sqrt2;
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(run.w.measurementStorage[1]->value[a], rms, 0.01 * rms);
    // The two measurements have files of their own.
    EXPECT_NE(run.w.measurementStorage[0]->timeDataFile, run.w.measurementStorage[1]->timeDataFile);
    run.w.CheckBox_SequentialMeasurements->SetChecked(false);
    run.rig.SwitchOff();
}

TEST(Wind3834RunEngine, ACombinedSequenceKeepsTheEndedBandsChainsUntilTheRestart) {
    EngineRun run(171, 140, {4, 2, 2});
    ASSERT_NO_FATAL_FAILURE(wind3834_run_engine::RunCombinedSequence(run));
    // Bands 15 and 16 have ended: their filters are held for the next run.
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(run.w.KeptBandModules[a][0], nullptr);
        EXPECT_NE(run.w.KeptBandModules[a][1], nullptr);
        EXPECT_NE(run.w.KeptBandModules[a][2], nullptr);
    }
    run.rig.Run(2);
    ASSERT_EQ(run.w.measurementStorage.size(), 3u);
    EXPECT_TRUE(run.w.SwitchedOn);
    for (auto& axis : run.w.KeptBandModules)
        for (VAZModule* kept : axis)
            EXPECT_EQ(kept, nullptr);
    run.w.CheckBox_SequentialMeasurements->SetChecked(false);
    run.rig.SwitchOff();
}

TEST(Wind3834RunEngine, AStopInASequenceReleasesTheEndedBandsChains) {
    EngineRun run(171, 140, {4, 2, 2});
    ASSERT_NO_FATAL_FAILURE(wind3834_run_engine::RunCombinedSequence(run));
    ASSERT_NE(run.w.KeptBandModules[0][1], nullptr);
    run.rig.SwitchOff();
    EXPECT_FALSE(run.w.SwitchedOn);
    for (auto& axis : run.w.KeptBandModules)
        for (VAZModule* kept : axis)
            EXPECT_EQ(kept, nullptr);
    // The stopped run still stored its three bands.
    EXPECT_EQ(run.w.measurementStorage.size(), 3u);
}

TEST(Wind3834RunEngine, ASwitchOffDuringTheStartDelayLeavesNoData) {
    EngineRun run(171, 138, {0, 2});
    ASSERT_TRUE(run.chosen);
    const double amplitude[3] = {10.0, 10.0, 10.0};
    run.Sines(100.0, amplitude);
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    const UnicodeString folder = run.w.storageFolder;
    const UnicodeString timeFile = run.w.TimeFileNames[0];
    run.rig.Run(1);
    ASSERT_GT(run.w.startDelayCountdown, 0);
    run.rig.SwitchOff();
    EXPECT_TRUE(run.w.measurementStorage.empty());
    EXPECT_FALSE(Exists(timeFile));
    EXPECT_FALSE(Exists(folder)) << folder.ToUtf8();
    EXPECT_FALSE(Exists(run.w.storageFilePath));
}

TEST(Wind3834RunEngine, AStopWithoutAnInputOnAUsedAxisOffersNoErase) {
    EngineRun run(170, 138, {0, 60});
    ASSERT_TRUE(run.chosen);
    // Y's front end was unplugged after the inputs were chosen.
    run.w.AxisChannels[1]->GetInput24()->ClearInput();
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    run.rig.Run(run.Delay() + 2);
    ASSERT_TRUE(run.w.SwitchedOn);
    ASSERT_GT(run.w.measuredTime, 1.0);
    run.rig.SwitchOff();
    EXPECT_TRUE(run.w.measurementStorage.empty());
    EXPECT_EQ(run.w.Label_Command->Caption(),
              "Die Messwerte wurden nicht uebertragen: die Achse Y hat keinen Eingang.");
    EXPECT_FALSE(run.w.Button_EraseMeasurement->Visible());
}

TEST(Wind3834RunEngine, WithoutTimeDataTheSpectrumNamesMarkThePositions) {
    struct Case {
        int mode;
        const char* names[3];
    };
    const Case cases[] = {{138, {"0", "", ""}}, {140, {"0", "1", "2"}}, {150, {"0", "", "2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EngineRun run(170, c.mode, {4, 2, 2});
        ASSERT_TRUE(run.chosen);
        run.ShortDelay();
        ASSERT_EQ(run.rig.SwitchOn(), 0);
        run.rig.Run(run.Delay() + 1);
        run.rig.SwitchOff();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(run.w.SpectrumFileNames[k], c.names[k]);
        // The stopped run was measured: its results and the storage are kept.
        EXPECT_FALSE(run.w.measurementStorage.empty());
        EXPECT_TRUE(Exists(run.w.storageFilePath));
        for (const auto& r : run.w.measurementStorage)
            EXPECT_TRUE(r->timeDataFile.IsEmpty());
    }
}

} // namespace wind3834_run_engine
