// Events of a building-vibration run: intervals of known ratings give the
// events that the merge rules make of them, numbered by store position.
#include "Din4150EventsRig.h"
#include "Frame_Config_Instrument.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_SiteName.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

using din4150_events::EventRun;

namespace {

struct ExpectedEventT {
    int rating;
    double duration;
};

struct CaseT {
    const char* name;
    std::vector<int> ratings; // the intervals after the one the start takes
    std::vector<ExpectedEventT> events;
};

// DIN 4150-3 short-term vibrations, one guide value on every axis; warning
// threshold 50 %, T = 1 s, intervals of 0.125 s.
double ValueFor(int rating, double guide) {
    return rating == 8 ? 0.1 * guide : rating == 16 ? 0.75 * guide : 1.5 * guide;
}

} // namespace

TEST(Din4150EventsDetection, LevelControlledRulesGiveTheseEvents) {
    const std::vector<CaseT> cases = {
        // One run of one rating: S1.
        {"steady", {16, 16, 16, 16}, {{16, 0.5}}},
        // A short warning between an exceedance and a quiet run that
        // outgrows T joins the exceedance: S1's second case.
        {"warning folded back",
         {32, 32, 16, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
         {{32, 0.375}, {8, 1.5}}},
        // A short quiet dip between two warnings: D1.
        {"dip inside a warning", {16, 16, 8, 16, 16}, {{16, 0.625}}},
        // A short warning and a quiet dip between two exceedances: D2.
        {"two exceedances", {32, 16, 8, 32}, {{32, 0.5}}},
        // A short warning and a dip rise to an exceedance: D3.
        {"warning rises", {16, 16, 8, 32}, {{32, 0.5}}},
        // A long warning keeps its dip; the exceedance is its own event: D4.
        {"long warning, then exceedance",
         {16, 16, 16, 16, 16, 16, 16, 16, 8, 32},
         {{16, 1.125}, {32, 0.125}}},
        // A short quiet start rises: D5.
        {"quiet start rises", {8, 16}, {{16, 0.25}}},
        // Quiet runs longer than T separate events.
        {"separated", {16, 8, 8, 8, 8, 8, 8, 8, 8, 8, 16}, {{16, 0.125}, {8, 1.125}, {16, 0.125}}},
    };
    for (const CaseT& c : cases) {
        EventRun run(131, 71);
        run.SetArchiving(0);
        run.SetWarnPercent(50);
        const double guide = static_cast<double>(run.mode.GetGuideValue(0, 9.0));
        ASSERT_GT(guide, 0);
        ASSERT_EQ(run.Start(ValueFor(8, guide)), 0) << c.name;
        TForm_Pellam4150* f = run.form();
        ASSERT_NE(f->overall_result, nullptr);
        ASSERT_DOUBLE_EQ(f->overall_result->warningThreshold, 0.5);
        for (int r : c.ratings)
            run.Step(ValueFor(r, guide));
        ASSERT_EQ(f->measurementStorage.size(), c.events.size() + 1) << c.name;
        EXPECT_EQ(f->measurementStorage[0]->eventNumber, 0);
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const ResultT& e = *f->measurementStorage[i + 1];
            EXPECT_EQ(e.eventNumber, static_cast<int>(i + 1)) << c.name << " " << i;
            EXPECT_EQ(static_cast<int>(e.flags & 0x3F), c.events[i].rating) << c.name << " " << i;
            EXPECT_NEAR(e.duration, c.events[i].duration, 1e-9) << c.name << " " << i;
            EXPECT_FALSE(e.flags & resultRunning);
        }
        // The overall result holds the largest interval of the run.
        double largest = ValueFor(8, guide);
        for (int r : c.ratings)
            largest = std::max(largest, ValueFor(r, guide));
        EXPECT_DOUBLE_EQ(f->overall_result->value[0], largest) << c.name;
        f->FinishMonitoring();
        EXPECT_EQ(f->overall_result, nullptr);
        EXPECT_FALSE(f->measurementStorage[0]->flags & resultRunning);
    }
}

TEST(Din4150EventsDetection, ClockControlledEventsLastOneClock) {
    EventRun run(131, 71);
    run.SetArchiving(1);
    run.form()->interval_constant = 1;
    const double guide = static_cast<double>(run.mode.GetGuideValue(0, 9.0));
    ASSERT_EQ(run.Start(0.1 * guide), 0);
    for (int i = 0; i < 20; ++i)
        run.Step((i == 10 ? 1.5 : 0.1) * guide);
    TForm_Pellam4150* f = run.form();
    // 8 intervals of 0.125 s make a clock of C = 1 s: 8 + 8 + 4.
    ASSERT_EQ(f->measurementStorage.size(), 4u);
    const double durations[3] = {1.0, 1.0, 0.5};
    const int ratings[3] = {8, 32, 8};
    for (int i = 0; i < 3; ++i) {
        const ResultT& e = *f->measurementStorage[static_cast<std::size_t>(i + 1)];
        EXPECT_EQ(e.eventNumber, i + 1);
        EXPECT_NEAR(e.duration, durations[i], 1e-9);
        EXPECT_NEAR(e.timeSinceStart, i * 1.0, 1e-9);
        EXPECT_EQ(static_cast<int>(e.flags & 0x3F), ratings[i]);
    }
}

TEST(Din4150EventsDetection, SpuriousIntervalIsHiddenAndMarked) {
    EventRun run(131, 71);
    run.SetArchiving(0);
    const double guide = static_cast<double>(run.mode.GetGuideValue(0, 9.0));
    run.form()->spurious_value_limit = 3 * guide;
    ASSERT_EQ(run.Start(0.1 * guide), 0);
    run.Step(5 * guide);
    TForm_Pellam4150* f = run.form();
    ASSERT_EQ(f->measurementStorage.size(), 2u);
    const ResultT& e = *f->measurementStorage[1];
    EXPECT_TRUE(e.hidden);
    EXPECT_EQ(e.remarks.Pos(MultiTr(" STÖRUNG! ")), 1);
}

TEST(Din4150EventsDetection, SiteHeaderAndNotReadyStart) {
    EventRun run(131, 71);
    TForm_Pellam4150* f = run.form();
    // No interval delivered yet: nothing starts.
    EXPECT_EQ(f->StartMonitoring(), 0);
    EXPECT_EQ(f->overall_result, nullptr);
    EXPECT_TRUE(f->measurementStorage.empty());

    // The filled site fields in their order, the deviating high-pass, and
    // the user's limit of each checked axis (0 for an unchecked one).
    f->Frame_Config_SiteName->Edit_SiteName->SetText("Bahnhof");
    f->Frame_Config_SiteName->Edit_TestPointNr->SetText("7");
    TFrame_Config_Instrument* instrument = f->Frame_Config_Instrument;
    instrument->CheckBox_HP->SetChecked(true);
    instrument->VrNumEdit_HP->SetValue(2.5);
    TFrame_Config_MemoChoice* limits = f->Frame_Config_MemoChoice;
    limits->CheckBox_UserLimitValues->SetChecked(true);
    limits->CheckBox_LimitX->SetChecked(true);
    limits->VrNumEdit_LimitX->SetValue(4);
    limits->CheckBox_LimitY->SetChecked(false);
    limits->VrNumEdit_LimitY->SetValue(6);
    ASSERT_EQ(run.Start(1.0), 0);
    const ResultT& o = *f->overall_result;
    EXPECT_EQ(o.remarks, MultiTr("Baustelle") + ": Bahnhof\n" + MultiTr("Messtellennummer") +
                             ": 7\n\n" + MultiTr("Von DIN4150 abweichende Hochpassfrequenz") +
                             ": 2.5 Hz");
    EXPECT_DOUBLE_EQ(o.highPass, 2.5);
    EXPECT_DOUBLE_EQ(o.guideValue[0], 4);
    EXPECT_DOUBLE_EQ(o.guideValue[1], 0);
    // Running; the first interval already cleared the underrange bit of
    // inputs that are not underloaded.
    EXPECT_EQ(o.flags & 0x40010000u, 0x40000000u);
}

// DIN 4150-2, construction works by night (kind 22, rest periods apply):
// 30-s clocks from 06:58:30 on a Tuesday; the clocks up to 07:00 lie in the
// rest period and count twice in KB_FTr.
TEST(Din4150EventsDetection, Part2ClocksAndRestPeriodGiveKbFTr) {
    EventRun run(129, 216);
    TForm_Pellam4150* f = run.form();
    f->interval_constant = 30;
    run.clock.at = EncodeDate(2024, 3, 5) + EncodeTime(6, 58, 30, 0);
    double au = 0, ao = 0, ar = 0;
    run.mode.GetGuideValuesDin4150Part2(au, ao, ar, true);
    ASSERT_GT(ao, au);
    // One value per clock, all between Au and Ao.
    const double clockValues[5] = {au + 0.2 * (ao - au), au + 0.6 * (ao - au), au + 0.4 * (ao - au),
                                   au + 0.1 * (ao - au), au + 0.3 * (ao - au)};
    ASSERT_EQ(run.Start(clockValues[0]), 0);
    ASSERT_DOUBLE_EQ(f->overall_result->exposureHours, run.mode.limitValue1);
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 240; ++i) // the start's interval feeds the overall result only
            run.Step(clockValues[k]);
    ASSERT_EQ(f->measurementStorage.size(), 6u);
    double sumRest = 0, sumOutside = 0;
    int countRest = 0, countOutside = 0;
    for (int k = 0; k < 5; ++k) {
        const ResultT& e = *f->measurementStorage[static_cast<std::size_t>(k + 1)];
        EXPECT_NEAR(e.duration, 30.0, 1e-6) << k;
        // 06:58:30, 06:59:00, 06:59:30 rest; 07:00:00, 07:00:30 not.
        const bool rest = k < 3;
        EXPECT_EQ(IsRestPeriod(e.time), rest) << k;
        (rest ? sumRest : sumOutside) += clockValues[k] * clockValues[k];
        ++(rest ? countRest : countOutside);
    }
    const double tr = run.mode.limitValue1;
    const double kbfTr = std::sqrt((sumOutside + 2 * sumRest) / (120.0 * tr));
    ResultT& last = *f->measurementStorage.back();
    double gau, gar, gao, kbf, tr2;
    last.GetDin4150Part2Values(gau, gar, gao, kbf, tr2);
    EXPECT_NEAR(tr2, kbfTr, 1e-9 * kbfTr);
    double largest = 0;
    for (double v : clockValues)
        largest = std::max(largest, v);
    EXPECT_DOUBLE_EQ(kbf, largest);
    EXPECT_EQ(static_cast<int>(last.flags & 0x3F), kbfTr <= ar ? 8 : 32);
}

// The channels' spectra lag half an FFT behind the newest samples: the run
// starts only once that many intervals are queued beyond the one it
// evaluates, and every interval is evaluated that many cycles later.
TEST(Din4150EventsDetection, IntervalLagDelaysStartAndEvaluation) {
    EventRun run(131, 71);
    run.SetArchiving(0);
    TForm_Pellam4150* f = run.form();
    const double g = static_cast<double>(run.mode.GetGuideValue(0, 9.0));
    for (Pellam4150Channel* ch : f->axis_channels)
        ch->halfSpectrumCycles = 2;
    // Two older intervals than the lag would not leave one to evaluate.
    run.Push(0.5 * g);
    run.Push(0.11 * g);
    run.Push(0.12 * g);
    for (Pellam4150Channel* ch : f->axis_channels)
        ch->peakValues.pop_front();
    ASSERT_EQ(f->axis_channels[0]->peakValues.size(), 2u);
    EXPECT_EQ(f->StartMonitoring(), 0);
    EXPECT_EQ(f->overall_result, nullptr);
    // A third one: the oldest of the three is the first interval.
    run.Push(0.13 * g);
    ASSERT_EQ(f->StartMonitoring(), 0);
    ASSERT_NE(f->overall_result, nullptr);
    EXPECT_DOUBLE_EQ(f->overall_result->value[0], 0.11 * g);
    // The exceedance pushed now is evaluated two cycles later.
    run.Step(1.5 * g);
    run.Step(0.14 * g);
    ASSERT_EQ(f->measurementStorage.size(), 2u);
    EXPECT_DOUBLE_EQ(f->measurementStorage[1]->value[0], 0.13 * g);
    EXPECT_EQ(static_cast<int>(f->measurementStorage[1]->flags & 0x3F), 8);
    EXPECT_EQ(f->axis_channels[0]->peakValues.size(), 2u);
    // Now it arrives, and the short quiet start rises with it.
    run.Step(0.15 * g);
    ASSERT_EQ(f->measurementStorage.size(), 2u);
    EXPECT_DOUBLE_EQ(f->measurementStorage[1]->value[0], 1.5 * g);
    EXPECT_EQ(static_cast<int>(f->measurementStorage[1]->flags & 0x3F), 32);
}

// Events draw their bars only into an overview that shows the running
// measurement; with none shown the overview stays as it is.
TEST(Din4150EventsDetection, EventBarsOnlyInAnOverviewOfTheRun) {
    EventRun run(131, 71);
    run.SetArchiving(0);
    TForm_Pellam4150* f = run.form();
    const double g = static_cast<double>(run.mode.GetGuideValue(0, 9.0));
    ASSERT_EQ(run.Start(0.1 * g), 0);
    ASSERT_EQ(f->overview_result, f->overall_result);
    auto showFirstMinutes = [&] {
        f->overview_time_axis->SetMinMax(0, 600 / 86400.0);
        f->RedrawOverview();
    };
    auto quietThenLoud = [&] {
        for (int i = 0; i < 16; ++i)
            run.Step(0.1 * g);
        for (int i = 0; i < 4; ++i)
            run.Step(1.5 * g);
    };
    showFirstMinutes();
    quietThenLoud();
    ASSERT_EQ(f->measurementStorage.size(), 3u);
    EXPECT_FALSE(f->overview_bars[0].x.empty()); // the quiet event
    EXPECT_FALSE(f->overview_bars[2].x.empty()); // the exceedance

    f->ShowMeasurementInOverview(-1);
    ASSERT_EQ(f->overview_result, nullptr);
    showFirstMinutes();
    quietThenLoud();
    ASSERT_EQ(f->measurementStorage.size(), 5u);
    for (const auto& bars : f->overview_bars)
        EXPECT_TRUE(bars.x.empty());
}

// An axis without a k-factor is not evaluated, but its channel queues an
// interval like the others: the run takes those entries too.
TEST(Din4150EventsDetection, AxisNotEvaluatedKeepsItsQueuesShort) {
    EventRun run(131, 71);
    run.SetArchiving(0);
    TForm_Pellam4150* f = run.form();
    const double g = static_cast<double>(run.mode.GetGuideValue(0, 9.0));
    Pellam4150Channel* unused = f->axis_channels[2];
    unused->k = 0;
    ASSERT_EQ(run.Start(0.1 * g), 0);
    for (int i = 0; i < 200; ++i) {
        run.Push((i % 50 < 3 ? 1.5 : 0.1) * g);
        unused->peakValues.back() = 99 * g; // never evaluated
        unused->disturbanceFlags.push_back(true);
        f->measuredTime += 1.0 / 8;
        f->ProcessInterval();
    }
    EXPECT_LE(unused->peakValues.size(), 1u);
    EXPECT_LE(unused->disturbanceFlags.size(), 1u);
    for (const auto& r : f->measurementStorage) {
        EXPECT_EQ(r->value[2], 0);
        EXPECT_FALSE(r->hidden);
    }
    EXPECT_EQ(f->axis_channels[0]->peakValues.size(), 0u);
}

namespace {

// Raw blocks of 4 frames at 800 samples/s for every axis, so that event
// files get their history and frames.
struct RawBlocks {
    std::vector<float> samples = std::vector<float>(400, 0.25f);
    explicit RawBlocks(TForm_Pellam4150& f) {
        for (Pellam4150Channel* ch : f.axis_channels) {
            ch->rawBlock = samples.data();
            ch->rawBlockCount = static_cast<unsigned>(samples.size());
            ch->inputSampleInterval = 1.0 / 800;
        }
    }
};

void SetRecording(TForm_Pellam4150& f, int item) {
    TComboBox* box = f.Frame_Config_MeasurementStorage->ComboBox_AnalyseData;
    while (box->Items()->Count() < 3)
        box->Items()->Add("item");
    box->SetItemIndex(item);
}

} // namespace

// Recording warnings and exceedances, level-controlled: each new event that
// records starts its time-data file; an event merged away again takes its
// file with it; a quiet run longer than T closes the file of the event
// before it, which then names it.
TEST(Din4150EventsDetection, EventFilesFollowTheMergeRules) {
    TempDirT dir("d4150evf");
    struct Case {
        const char* name;
        std::vector<int> ratings;
        std::vector<int> files;  // event numbers whose time-data file exists
        std::vector<int> events; // ratings of the events at the end
    };
    const std::vector<Case> cases = {
        // The warning between the exceedance and the quiet run is folded
        // back into the exceedance: its file goes.
        {"warning folded back", {32, 32, 16, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {1}, {32, 8}},
        // A dip inside a warning starts no file of its own.
        {"dip inside a warning", {16, 16, 8, 16, 16, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {1}, {16, 8}},
        // A short quiet start that rises records from then on.
        {"quiet start rises", {8, 8, 32, 32, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {1}, {32, 8}},
        // Two exceedances apart: two files.
        {"separated",
         {32, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 32, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
         {1, 3},
         {32, 8, 32, 8}},
    };
    int runNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRun run(131, 71);
        run.SetArchiving(0);
        run.SetWarnPercent(50);
        TForm_Pellam4150* f = run.form();
        SetRecording(*f, 2);
        RawBlocks blocks(*f);
        const std::string folder = dir.file("run" + std::to_string(++runNumber));
        f->event_folder = UnicodeString(folder) + "/";
        const double g = static_cast<double>(run.mode.GetGuideValue(0, 9.0));
        ASSERT_EQ(run.Start(0.1 * g), 0);
        for (int r : c.ratings)
            run.Step(ValueFor(r, g));
        ASSERT_EQ(f->measurementStorage.size(), c.events.size() + 1);
        for (std::size_t i = 0; i < c.events.size(); ++i)
            EXPECT_EQ(static_cast<int>(f->measurementStorage[i + 1]->flags & 0x3F), c.events[i])
                << i;
        for (int n = 1; n <= static_cast<int>(c.events.size()) + 1; ++n) {
            const std::string file = folder + "/Event_" + std::to_string(n) + ".dat";
            const bool expected = std::find(c.files.begin(), c.files.end(), n) != c.files.end();
            EXPECT_EQ(std::filesystem::exists(file), expected) << file;
        }
        // The quiet run at the end has closed every file; each recorded
        // event names its own.
        EXPECT_EQ(f->current_time_file, nullptr);
        for (int n : c.files) {
            const ResultT& e = *f->measurementStorage[static_cast<std::size_t>(n)];
            EXPECT_EQ(e.timeDataFile, f->event_folder + "Event_" + IntToStr(n) + ".dat") << n;
            EXPECT_GT(std::filesystem::file_size(folder + "/Event_" + std::to_string(n) + ".dat"),
                      0u);
        }
        f->FinishMonitoring();
    }
}
