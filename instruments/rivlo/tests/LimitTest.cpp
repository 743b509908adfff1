// Alarm and warning limits of the recorder channels: the run-length limit
// history and its stair drawing, the limit check and the state a channel
// reports, limit edits during a recording, the lines in the value range, and
// the limit settings per edition.
#include "RivloRigSupport.h"

#include "Chart.h"
#include "RivloFrames.h"
#include "RivloSignalFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

using Records = std::vector<std::pair<double, double>>; // value, time
using Points = std::vector<std::pair<double, double>>;  // x, y

// Flattens a history into plain pairs so that one EXPECT_EQ compares all records and their order
// exactly. The pair is value first, time second, the reverse of Points, where the time comes first
// as x.
Records RecordsOf(const Rivlo_TresholdT& limit) {
    Records out;
    for (const auto& r : limit.History)
        out.emplace_back(r.Value, r.Time);
    return out;
}

// Copies the points as the series stores them, repeated ones included, so a test also sees points
// that share one position.
Points PointsOf(const TChartSeries& series) {
    Points out;
    for (int i = 0; i < series.Count(); ++i)
        out.emplace_back(series.XValue(i), series.YValue(i));
    return out;
}

// Writes the records straight into History without going through Add, so a case can start from any
// history. Limit is not set on this way; use the result only where History alone matters, as for
// ForgetBefore and Draw.
Rivlo_TresholdT LimitOf(const Records& records) {
    Rivlo_TresholdT limit;
    for (const auto& [value, time] : records)
        limit.History.push_back(YtValueT<double>{value, time});
    return limit;
}

// With a single input the tests work on Channel(1), whose settings keys carry the suffix 0.
RigOptions OneInputOfType(unsigned type) {
    RigOptions options;
    options.type = type;
    options.inputs = 1;
    return options;
}

// The user confirms an entry: enters it, types (when given) and leaves it.
void Confirm(VAzNumEdit* edit, const char* text = nullptr) {
    // Without a text the entry keeps the value it has, for instance one given by SetValue before.
    // Leaving it still counts as a confirmation and adds a step while a Pro recording runs.
    edit->UserEnter();
    if (text != nullptr)
        edit->UserTypes(text);
    edit->UserExit();
}

// Times in the histories are counted in days, so an hour is 1/24.
constexpr double kHour = 1.0 / 24.0;

// The true RMS of channel 1, a value that stays put for a steady sine.
void RecordRms(RivloRig& rig) {
    // Channels are counted from 1 here, while SetSine counts inputs from 0. Callers run this
    // before SwitchOn, so the whole recording holds the one parameter.
    TSignalFrame_Rvl* signal = rig.Channel(1)->SignalFrame;
    signal->ComboBox_Parameter->SetItemIndexOf(5);
    signal->ApplyParameter();
    rig.SetSine(0, 1.0, 80.0);
}

} // namespace

// A history is a list of segment starts closed by a trailing record that repeats the current
// value. Add turns the trailing record into the start of the new segment and appends a new
// trailing one, so the length grows with the edits and not with the recording time.
TEST(LimitHistory, AddKeepsOneRecordPerSegmentAndATrailingOne) {
    // An add, or (trailing) the trailing record following the recording.
    struct Step {
        // True calls Add with time and value. False only moves the trailing record to time; value
        // is then unused and stands as 0 in the table.
        bool add;
        double time;
        double value;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Records expected;
        double limit;
    };
    // One edit, traced: two adds give (10, 0 h), (10, 0 h); recording moves the second to 3 h;
    // adding 20 at 3 h overwrites it and appends a copy, giving (10, 0 h), (20, 3 h), (20, 3 h);
    // recording then moves the last to 10 h. An add dated 0.2 after a record at 0.5 is raised to
    // 0.5, so times never run backwards.
    const Case cases[] = {
        {"a started limit", {{true, 0.0, 10}, {true, 0.0, 10}}, {{10, 0.0}, {10, 0.0}}, 10},
        {"constant for ten hours",
         {{true, 0.0, 10}, {true, 0.0, 10}, {false, 10 * kHour, 0}},
         {{10, 0.0}, {10, 10 * kHour}},
         10},
        {"one edit in ten hours",
         {{true, 0.0, 10}, {true, 0.0, 10}, {false, 3 * kHour, 0}, {true, 3 * kHour, 20},
          {false, 10 * kHour, 0}},
         {{10, 0.0}, {20, 3 * kHour}, {20, 10 * kHour}},
         20},
        {"two edits within one frame",
         {{true, 0.0, 10}, {true, 0.0, 10}, {true, 0.1, 20}, {true, 0.1, 30}},
         {{10, 0.0}, {20, 0.1}, {30, 0.1}, {30, 0.1}},
         30},
        {"an edit dated before the newest record keeps the order",
         {{true, 0.5, 10}, {true, 0.5, 10}, {true, 0.2, 20}},
         {{10, 0.5}, {20, 0.5}, {20, 0.5}},
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rivlo_TresholdT limit;
        // Moving the trailing record needs a history that isn't empty, which is why the step lists
        // begin with two adds.
        for (const Step& s : c.steps) {
            if (s.add)
                limit.Add(s.time, s.value);
            else
                limit.History.back().Time = s.time;
        }
        EXPECT_EQ(RecordsOf(limit), c.expected);
        EXPECT_EQ(limit.Limit, c.limit);
    }
}

// The value in force at the cut must survive, or the line would lose its beginning. So the last
// record before the cut is moved onto it and older ones go. It is dropped too when a new segment
// starts exactly on the cut, but not when the record there is only the trailing one, which closes
// a segment rather than opening it.
TEST(LimitHistory, ForgetsAllButTheLastEntryBeforeTheCut) {
    struct Case {
        const char* name;
        Records history;
        double cut;
        Records expected;
    };
    // First case, cut at 1.0: 5 ended at 0.5 and goes, 6 held from 0.5 to 2.0 and now starts at
    // 1.0, 7 stays. Compare the two cases with a record at 1.0: followed by (6, 2.0) it opens a
    // segment and 5 goes; as the last record it leaves (5, 1.0) before it.
    const Case cases[] = {
        {"the last before the cut moves to it", {{5, 0.0}, {6, 0.5}, {7, 2.0}}, 1.0,
         {{6, 1.0}, {7, 2.0}}},
        {"all before the cut: one entry left", {{5, 0.0}, {6, 0.5}}, 1.0, {{6, 1.0}}},
        {"a trailing record on the cut keeps the segment before", {{5, 0.0}, {6, 1.0}}, 1.0,
         {{5, 1.0}, {6, 1.0}}},
        {"a segment starting on the cut needs nothing before",
         {{5, 0.0}, {6, 1.0}, {6, 2.0}},
         1.0,
         {{6, 1.0}, {6, 2.0}}},
        {"nothing before the cut", {{5, 1.5}, {6, 2.0}}, 1.0, {{5, 1.5}, {6, 2.0}}},
        {"empty", {}, 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rivlo_TresholdT limit = LimitOf(c.history);
        limit.ForgetBefore(c.cut);
        EXPECT_EQ(RecordsOf(limit), c.expected);
    }
}

// Draw writes the records inside the range, plus the nearest one on either side moved to the edge.
// The stairs then enter and leave the range at the right height without points outside it.
TEST(LimitHistory, DrawWritesTheSegmentsOverTheRange) {
    // 10 from 0, 20 from 0.4, 30 from 0.6, drawn up to 1.0.
    const Records history = {{10, 0.0}, {20, 0.4}, {30, 0.6}, {30, 1.0}};
    struct Case {
        const char* name;
        double from;
        double to;
        Points expected;
    };
    // From 0.5 to 0.7: the record (20, 0.4) moves to 0.5, (30, 0.6) stays, (30, 1.0) moves to 0.7.
    // From 0.4 to 0.5 the record at 0 also counts, since it lies before the edge, hence two points
    // at 0.4; the record at 0.6 moves to 0.5 and brings its value 30. A range that misses the
    // history gives a single point on its nearer edge.
    const Case cases[] = {
        {"all", 0.0, 1.0, {{0.0, 10}, {0.4, 20}, {0.6, 30}, {1.0, 30}}},
        {"wider than the history", -1.0, 2.0, {{0.0, 10}, {0.4, 20}, {0.6, 30}, {1.0, 30}}},
        {"inside: the segments reaching in start and end at the edges",
         0.5,
         0.7,
         {{0.5, 20}, {0.6, 30}, {0.7, 30}}},
        {"a change on the left edge", 0.4, 0.5, {{0.4, 10}, {0.4, 20}, {0.5, 30}}},
        {"wholly after the last record", 2.0, 3.0, {{2.0, 30}}},
        {"wholly before the first record", -1.0, -0.5, {{-0.5, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFastLineSeries fresh(nullptr);
        LimitOf(history).Draw(&fresh, c.from, c.to);
        EXPECT_EQ(PointsOf(fresh), c.expected);

        // A series that held more points keeps them, collapsed onto the last
        // point written.
        TFastLineSeries used(nullptr);
        // Six points are more than any case writes, at most four, so there are leftovers to
        // collapse each time. Left at x = 100 and beyond, they would stretch the line far past the
        // range.
        for (int i = 0; i < 6; ++i)
            used.AddXY(100.0 + i, -1.0);
        LimitOf(history).Draw(&used, c.from, c.to);
        Points expected = c.expected;
        expected.resize(6, c.expected.back());
        EXPECT_EQ(PointsOf(used), expected);
    }

    // Nothing to draw leaves the series as it was.
    TFastLineSeries kept(nullptr);
    kept.AddXY(1.0, 2.0);
    Rivlo_TresholdT().Draw(&kept, 0.0, 1.0);
    EXPECT_EQ(PointsOf(kept), (Points{{1.0, 2.0}}));
}

// Runs adding, trimming and drawing on one history, in the order a long recording meets them.
TEST(LimitHistory, AfterTrimmingTheLineStartsAtTheCut) {
    // Set at the start, changed once, recorded for a day and a half.
    Rivlo_TresholdT limit;
    limit.Add(0.0, 10);
    // The second add supplies the trailing record. Without it the edit at 0.3 would overwrite the
    // only record and the first segment would be lost.
    limit.Add(0.0, 10);
    limit.Add(0.3, 20);
    limit.History.back().Time = 1.5;

    // A cut before every record changes nothing.
    limit.ForgetBefore(-0.1);
    EXPECT_EQ(RecordsOf(limit), (Records{{10, 0.0}, {20, 0.3}, {20, 1.5}}));

    // 20 has held since 0.3, so its start moves to 0.5 and the segment of 10 disappears. Drawing
    // from 0.0 afterwards begins at 0.5, because no record is left to reach further back.
    limit.ForgetBefore(0.5);
    EXPECT_EQ(RecordsOf(limit), (Records{{20, 0.5}, {20, 1.5}}));
    TFastLineSeries line(nullptr);
    limit.Draw(&line, 0.0, 1.5);
    EXPECT_EQ(PointsOf(line), (Points{{0.5, 20}, {1.5, 20}}));
}

// Of the three types only 610 gives edition 2, the Pro edition. The other two keep the entries and
// compute the warning value, but their histories stay empty and their state stays 0.
TEST(LimitPanel, StartsItsHistoriesOnlyInTheProEdition) {
    for (unsigned type : {601u, 600u, 610u}) {
        SCOPED_TRACE(type);
        RigOptions options;
        options.type = type;
        RivloRig rig(options);
        auto* frame = new TFrame_Alarm(rig.form);
        frame->VrNumEdit_Alarm->SetValue(4.0);
        frame->VrNumEdit_Warning->SetValue(75.0);
        // Start dates its records with the form's axis time, set by hand here because no recording
        // runs.
        rig.form->AxisTimeNow = 0.25;
        frame->Start();
        const bool pro = rig.form->Edition == 2;
        // A started limit is constant: its segment start and its trailing record.
        const Records alarm = pro ? Records{{4.0, 0.25}, {4.0, 0.25}} : Records{};
        // The warning is a percentage of the alarm: 75 % of 4.0 is 3.0.
        const Records warning = pro ? Records{{3.0, 0.25}, {3.0, 0.25}} : Records{};
        EXPECT_EQ(RecordsOf(frame->Alarm), alarm);
        EXPECT_EQ(RecordsOf(frame->Warning), warning);
        EXPECT_DOUBLE_EQ(frame->GetWarningValue(), 3.0);
        // Only the Pro edition checks limits and reports them.
        frame->CheckBox_AlarmMessages->SetChecked(true);
        // 100 is far above both limits, so a state of 0 can only come from the edition.
        frame->Evaluate(100.0);
        EXPECT_EQ(frame->GetState(), pro ? 2 : 0);
        frame->Reset();
        EXPECT_TRUE(frame->Alarm.History.empty());
        EXPECT_TRUE(frame->Warning.History.empty());
    }
}

// State 0 is nothing to report, 1 a warning, 2 an alarm. A limit counts as exceeded only above it,
// not on it; each message box gates its own report, and the alarm outranks the warning.
TEST(LimitPanel, LevelsAndReportedState) {
    struct Case {
        const char* name;
        double alarm;
        double percent;
        double value;
        bool alarmBox;
        bool warningBox;
        int state;
    };
    // Alarm 10 at 50 % puts the warning at 5: 5.0 gives 0, 5.001 gives 1. With 12 and the alarm
    // box off, the warning remains and gives 1. Alarm -10 puts the warning at -5, above the alarm:
    // -7 exceeds only the alarm and still gives 2.
    const Case cases[] = {
        {"on the warning level", 10, 50, 5.0, true, true, 0},
        {"just above the warning level", 10, 50, 5.001, true, true, 1},
        {"on the alarm level", 10, 50, 10.0, true, true, 1},
        {"just above the alarm level", 10, 50, 10.001, true, true, 2},
        {"warning exceeded, not reported", 10, 50, 7.0, true, false, 0},
        {"both exceeded, only the warning reported", 10, 50, 12.0, false, true, 1},
        {"both exceeded, nothing reported", 10, 50, 12.0, false, false, 0},
        {"negative alarm: usual values exceed both", -10, 50, 0.0, true, true, 2},
        // The warning level lies above a negative alarm level.
        {"negative alarm: alarm exceeded, warning not", -10, 50, -7.0, true, true, 2},
        {"negative alarm: below both", -10, 50, -12.0, true, true, 0},
        {"warning at 0 %", 10, 0, 0.001, true, true, 1},
    };
    RivloRig rig(OneInputOfType(610));
    TFrame_Alarm* frame = rig.Channel(1)->AlarmFrame;
    ASSERT_NE(frame, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->VrNumEdit_Alarm->SetValue(c.alarm);
        frame->VrNumEdit_Warning->SetValue(c.percent);
        frame->CheckBox_AlarmMessages->SetChecked(c.alarmBox);
        frame->CheckBox_WarningMessages->SetChecked(c.warningBox);
        EXPECT_DOUBLE_EQ(frame->GetWarningLevel(), c.alarm * c.percent * 0.01);
        // Start takes the entries over into the limits that Evaluate compares with, and clears the
        // state the previous case left in this shared rig.
        frame->Start();
        EXPECT_EQ(frame->Alarm.Limit, c.alarm);
        EXPECT_DOUBLE_EQ(frame->Warning.Limit, c.alarm * c.percent * 0.01);
        frame->Evaluate(c.value);
        EXPECT_EQ(frame->GetState(), c.state);
        // A new start forgets the last check.
        frame->Start();
        EXPECT_EQ(frame->GetState(), 0);
    }
}

// The alarm entry is held to -1000 to 1000 and the warning entry to at most 100 %; a typed value
// beyond that becomes the nearest bound when the entry is left.
TEST(LimitPanel, EntriesKeepTheirRanges) {
    RivloRig rig(OneInputOfType(610));
    TFrame_Alarm* frame = rig.Channel(1)->AlarmFrame;
    Confirm(frame->VrNumEdit_Alarm, "5000");
    EXPECT_EQ(frame->GetAlarmLevel(), 1000.0);
    Confirm(frame->VrNumEdit_Alarm, "-5000");
    EXPECT_EQ(frame->GetAlarmLevel(), -1000.0);
    Confirm(frame->VrNumEdit_Warning, "150");
    EXPECT_EQ(frame->VrNumEdit_Warning->Value(), 100.0);
    // Escape gives the value back the entry had when it was entered.
    frame->VrNumEdit_Alarm->UserEnter();
    frame->VrNumEdit_Alarm->UserTypes("12");
    frame->VrNumEdit_Alarm->UserKey(27);
    frame->VrNumEdit_Alarm->UserExit();
    EXPECT_EQ(frame->GetAlarmLevel(), -1000.0);
}

// The axis time stands still between the confirmations, so the expected times can be given
// exactly: alarm steps are dated t, warning steps one cycle later.
TEST(LimitPanel, ConfirmedEntriesDuringARecordingAddSteps) {
    RivloRig rig(OneInputOfType(610));
    RivloChannelT* channel = rig.Channel(1);
    TFrame_Alarm* frame = channel->AlarmFrame;
    TForm_Rivlo* form = rig.form;
    frame->CheckBox_AlarmVisible->SetChecked(true);
    frame->CheckBox_WarningVisible->SetChecked(true);
    rig.SetSine(0, 1.0, 80.0);

    // Stopped: an entry changes only the entry.
    Confirm(frame->VrNumEdit_Alarm, "20");
    EXPECT_TRUE(frame->Alarm.History.empty());
    EXPECT_TRUE(frame->Warning.History.empty());

    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(2.0);
    const double start = frame->Alarm.History.front().Time;
    // Two seconds of cycles add no records; they only move the trailing one.
    EXPECT_EQ(RecordsOf(frame->Alarm).size(), 2u);

    // Confirmed without a change, it still marks the moment.
    const double t = form->AxisTimeNow;
    const double cycle = form->FramePeriodDays;
    Confirm(frame->VrNumEdit_Alarm);
    EXPECT_EQ(RecordsOf(frame->Alarm), (Records{{20, start}, {20, t}, {20, t}}));
    // Confirming the alarm also renews the warning, as its level depends on the alarm: 50 % of 20
    // is 10.
    EXPECT_EQ(RecordsOf(frame->Warning), (Records{{10, start}, {10, t + cycle}, {10, t + cycle}}));

    // A changed warning opens its segment one cycle later.
    Confirm(frame->VrNumEdit_Warning, "80");
    rig.Cycles(3);
    // The axis time already stands one frame past the newest sample, hence the cycle taken off.
    const double last = form->AxisTimeNow - cycle;
    // The second edit comes before any further cycle, so the earlier step at t + cycle remains
    // with no length: (10, start), (10, t + cycle), (16, t + cycle) and the trailing 16, which is
    // 80 % of 20.
    ASSERT_EQ(frame->Warning.History.size(), 4u);
    EXPECT_EQ(frame->Warning.History[2].Value, 16.0);
    EXPECT_EQ(frame->Warning.History[2].Time, t + cycle);
    EXPECT_DOUBLE_EQ(frame->Warning.History.back().Time, last);
    EXPECT_DOUBLE_EQ(frame->Alarm.History.back().Time, last);

    // The redrawn warning line steps up to 16 at that time and ends now.
    channel->Refresh();
    const Points line = PointsOf(*frame->WarningLine);
    ASSERT_FALSE(line.empty());
    EXPECT_NE(std::find(line.begin(), line.end(), std::make_pair(t + cycle, 16.0)), line.end());
    // The line is drawn no further than the visible axis, so it ends at the newest sample or the
    // right edge, whichever is earlier.
    EXPECT_DOUBLE_EQ(line.back().first, std::min(last, form->TimeAxis->Maximum()));
    EXPECT_EQ(line.back().second, 16.0);
    rig.SwitchOff();

    // Hiding the channel drops the histories and the lines.
    channel->Hide();
    EXPECT_TRUE(frame->Alarm.History.empty());
    EXPECT_EQ(frame->WarningLine->Count(), 0);
}

TEST(LimitPanel, RecordedValuesAgainstTheLimits) {
    RivloRig rig(OneInputOfType(610));
    RivloChannelT* channel = rig.Channel(1);
    TFrame_Alarm* frame = channel->AlarmFrame;
    frame->CheckBox_AlarmMessages->SetChecked(true);
    frame->CheckBox_WarningMessages->SetChecked(true);
    RecordRms(rig);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    const double v = channel->DisplayValue;
    ASSERT_GT(v, 0.01);
    // Below 400, twice the value stays inside the 1000 the alarm entry accepts.
    ASSERT_LT(v, 400.0);

    struct Case {
        double alarm;
        double percent;
        int state;
    };
    // Limits set during the recording hold from the next stored value on.
    const Case cases[] = {{2.0 * v, 40.0, 1}, {2.0 * v, 60.0, 0}, {0.5 * v, 50.0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alarm);
        frame->VrNumEdit_Alarm->SetValue(c.alarm);
        frame->VrNumEdit_Warning->SetValue(c.percent);
        // SetValue alone is no confirmation. Leaving the alarm entry applies both values, and the
        // cycles that follow bring new values to check.
        Confirm(frame->VrNumEdit_Alarm);
        rig.Cycles(2);
        EXPECT_EQ(frame->GetState(), c.state);
    }

    // The drawn lines widen the channel's value range; hidden ones do not.
    frame->VrNumEdit_Alarm->SetValue(std::floor(10.0 * v + 1.0));
    Confirm(frame->VrNumEdit_Alarm);
    rig.Cycles(2);
    for (bool drawn : {false, true}) {
        SCOPED_TRACE(drawn);
        frame->CheckBox_AlarmVisible->SetChecked(drawn);
        // The line has to be redrawn after the box changes, before the range is asked for.
        channel->Refresh();
        AxisDataRangeT range;
        range.set_minmax(1.0, 0.0);
        channel->IncludeInRange(range);
        ASSERT_TRUE(range.valid);
        EXPECT_EQ(range.max >= frame->GetAlarmLevel(), drawn);
    }
    rig.SwitchOff();
}

// An RMS or any other usual value lies above -1000, so a Pro recorder would report an alarm here.
// State 0 and an empty line with both boxes ticked therefore come from the edition.
TEST(LimitPanel, OtherEditionsNeitherCheckNorDraw) {
    for (unsigned type : {601u, 600u}) {
        SCOPED_TRACE(type);
        RivloRig rig(OneInputOfType(type));
        TFrame_Alarm* frame = rig.Channel(1)->AlarmFrame;
        frame->CheckBox_AlarmMessages->SetChecked(true);
        frame->CheckBox_AlarmVisible->SetChecked(true);
        frame->VrNumEdit_Alarm->SetValue(-1000.0);
        rig.SetSine(0, 1.0, 80.0);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(2.0);
        Confirm(frame->VrNumEdit_Alarm);
        EXPECT_TRUE(frame->Alarm.History.empty());
        EXPECT_EQ(frame->GetState(), 0);
        EXPECT_EQ(frame->AlarmLine->Count(), 0);
        rig.SwitchOff();
    }
}

TEST(LimitSettings, WrittenAndRestoredPerEdition) {
    // The Pro edition writes the six keys with the channel suffix.
    RivloRig pro(OneInputOfType(610));
    TFrame_Alarm* frame = pro.Channel(1)->AlarmFrame;
    frame->CheckBox_AlarmMessages->SetChecked(true);
    frame->CheckBox_WarningVisible->SetChecked(true);
    frame->VrNumEdit_Alarm->SetValue(12.5);
    frame->VrNumEdit_Warning->SetValue(80.0);
    TStringList written = pro.Written();
    ConfigIOT config(&written);
    // A default that no setting holds tells a missing key from one written as empty or 0.
    const UnicodeString none("<none>");
    EXPECT_EQ(config.Read("AlarmMessages 0", none), "1");
    EXPECT_EQ(config.Read("WarningMessages 0", none), "0");
    EXPECT_EQ(config.Read("AlarmVisible 0", none), "0");
    EXPECT_EQ(config.Read("WarningVisible 0", none), "1");
    // Levels are written as the entry shows them, so the comparison doesn't depend on how 12.5 is
    // formatted.
    EXPECT_EQ(config.Read("AlarmLevel 0", none), frame->VrNumEdit_Alarm->Text());
    EXPECT_EQ(config.Read("WarningLevel 0", none), frame->VrNumEdit_Warning->Text());

    RivloRig copy(OneInputOfType(610));
    copy.Apply(written, 1);
    TFrame_Alarm* restored = copy.Channel(1)->AlarmFrame;
    EXPECT_TRUE(restored->CheckBox_AlarmMessages->Checked());
    EXPECT_FALSE(restored->CheckBox_WarningMessages->Checked());
    EXPECT_FALSE(restored->CheckBox_AlarmVisible->Checked());
    EXPECT_TRUE(restored->CheckBox_WarningVisible->Checked());
    EXPECT_EQ(restored->GetAlarmLevel(), 12.5);
    // 80 % of the restored 12.5.
    EXPECT_EQ(restored->GetWarningLevel(), 10.0);
    // The "Zeichnen" box shows its line.
    EXPECT_TRUE(restored->WarningLine->Active());
    EXPECT_FALSE(restored->AlarmLine->Active());

    // The other editions write and read no limit keys.
    for (unsigned type : {601u, 600u}) {
        SCOPED_TRACE(type);
        RivloRig other(OneInputOfType(type));
        TStringList lines = other.Written();
        ConfigIOT otherConfig(&lines);
        for (const char* key : {"AlarmMessages 0", "WarningMessages 0", "AlarmVisible 0",
                                "WarningVisible 0", "AlarmLevel 0", "WarningLevel 0"})
            EXPECT_EQ(otherConfig.Read(key, none), none) << key;
        other.Apply({"AlarmLevel 0=30", "AlarmMessages 0=1"});
        // 10 is the entry's initial value: the 30 in the settings was not read.
        EXPECT_EQ(other.Channel(1)->AlarmFrame->GetAlarmLevel(), 10.0);
        EXPECT_FALSE(other.Channel(1)->AlarmFrame->CheckBox_AlarmMessages->Checked());
    }
}

TEST(LimitSettings, OlderKeysAndUnusableValues) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        double alarm;
        double warningLevel;
        bool alarmMessages;
        bool alarmVisible;
    };
    // The initial entries are 10 and 50 %, so a case that reads nothing ends at 10 and 5. The
    // former keys give 40 % of 20, which is 8. Out of range, 5000 becomes 1000 and 300 % becomes
    // 100 %, so both levels are 1000.
    const Case cases[] = {
        {"version 1.7 reads the former keys",
         {"Version=1.7", "Limit 0=20", "Warning 0=40", "LimitIndicator 0=1", "LimitVisible 0=1"},
         20, 8, true, true},
        {"version 1.7 ignores the new keys",
         {"Version=1.7", "AlarmLevel 0=30", "AlarmMessages 0=1"}, 10, 5, false, false},
        {"version 1.8 ignores the former keys",
         {"Version=1.8", "Limit 0=20", "LimitIndicator 0=1"}, 10, 5, false, false},
        {"another channel's keys", {"AlarmLevel 1=30", "AlarmVisible 1=1"}, 10, 5, false, false},
        {"no number keeps the entry", {"AlarmLevel 0=abc", "WarningLevel 0="}, 10, 5, false, false},
        {"out of range is limited", {"AlarmLevel 0=5000", "WarningLevel 0=300"}, 1000, 1000,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig for each case, since keys that are ignored leave the entries as they were and
        // would show the previous case's values.
        RivloRig rig(OneInputOfType(610));
        rig.Apply(c.lines);
        TFrame_Alarm* frame = rig.Channel(1)->AlarmFrame;
        EXPECT_EQ(frame->GetAlarmLevel(), c.alarm);
        EXPECT_DOUBLE_EQ(frame->GetWarningLevel(), c.warningLevel);
        EXPECT_EQ(frame->CheckBox_AlarmMessages->Checked(), c.alarmMessages);
        EXPECT_EQ(frame->CheckBox_AlarmVisible->Checked(), c.alarmVisible);
        EXPECT_EQ(frame->AlarmLine->Active(), c.alarmVisible);
    }
}

TEST(LimitPanel, LinesFollowTheChannel) {
    RivloRig rig(OneInputOfType(610));
    RivloChannelT* channel = rig.Channel(1);
    TFrame_Alarm* frame = channel->AlarmFrame;
    ASSERT_NE(frame->AlarmLine, nullptr);
    ASSERT_NE(frame->WarningLine, nullptr);
    EXPECT_EQ(frame->AlarmLine->ParentChart(), rig.form->Chart1);
    EXPECT_EQ(frame->AlarmLine->CustomVertAxis(), channel->Axis);
    // The history holds only the segment starts, so the line must keep its height up to the next
    // point; joined directly, an edit would appear as a slope.
    EXPECT_TRUE(frame->AlarmLine->Stairs);
    EXPECT_EQ(frame->AlarmLine->LinePen.Style, psDash);
    EXPECT_EQ(frame->WarningLine->LinePen.Style, psDot);
    EXPECT_EQ(frame->AlarmLine->LinePen.Width, 2);
    // Hidden until their "Zeichnen" boxes are ticked.
    EXPECT_FALSE(frame->AlarmLine->Active());
    // The series is null while its box is unticked, so callers have to check for that.
    EXPECT_EQ(frame->GetAlarmSeries(), nullptr);
    frame->CheckBox_AlarmVisible->SetChecked(true);
    EXPECT_TRUE(frame->AlarmLine->Active());
    EXPECT_EQ(frame->GetAlarmSeries(), frame->AlarmLine);

    channel->Color = clFuchsia;
    // Both limit lines and their style labels take the channel's colour; only the dash and dot
    // patterns tell alarm from warning.
    channel->ApplyColour();
    for (TFastLineSeries* line : {frame->AlarmLine, frame->WarningLine})
        EXPECT_EQ(line->SeriesColor(), clFuchsia);
    EXPECT_EQ(frame->Label_AlarmLineStyle->Font().Color, clFuchsia);
    EXPECT_EQ(frame->Label_WarningLineStyle->Font().Color, clFuchsia);
}

TEST(LimitPanel, RecordingWindowShowsTheLimitLinesInTheirPatterns) {
    RivloRig rig(OneInputOfType(610));
    TForm_Rivlo* form = rig.form;
    RivloChannelT* channel = rig.Channel(1);
    TFrame_Alarm* frame = channel->AlarmFrame;
    RecordRms(rig);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    const double v = channel->DisplayValue;
    ASSERT_GT(v, 0.01);
    // Alarm at 3 v, warning at 1.5 v: both well clear of the trace.
    frame->VrNumEdit_Alarm->SetValue(3.0 * v);
    frame->VrNumEdit_Warning->SetValue(50.0);
    // Restarting in mid-recording gives both lines a constant level from here on, so one pixel row
    // covers each whole line.
    frame->Start();
    rig.Run(4.0);
    frame->CheckBox_AlarmVisible->SetChecked(true);
    frame->CheckBox_WarningVisible->SetChecked(true);
    form->RedrawChart();
    // Scaling comes after the lines are shown and redrawn, so that the value axis makes room for
    // them.
    channel->AutoScaleY();

    TBitmap picture;
    form->PaintTo(picture);
    // PaintTo paints the whole form while the axes count pixels within the chart, so the chart's
    // origin must be added.
    const TPoint at = form->ScreenToClient(form->Chart1->ClientToScreen(TPoint{0, 0}));
    const int left = at.X + form->TimeAxis->CalcPosValue(frame->Alarm.History.front().Time) + 3;
    const int right = at.X + form->TimeAxis->CalcPosValue(frame->Alarm.History.back().Time) - 3;
    // Too short a line would hold too few dashes for a meaningful share, and a width of zero would
    // divide by zero.
    ASSERT_GT(right - left, 20);
    // Share of the channel colour along the line's row (a pen of two pixels).
    auto share = [&](double level) {
        const int row = at.Y + channel->Axis->CalcPosValue(level);
        int hits = 0;
        // The pen's two pixels may lie on the computed row or the one above, so a hit on either
        // counts once per column.
        for (int x = left; x < right; ++x)
            hits += picture.Pixel(x, row) == channel->Color || picture.Pixel(x, row - 1) == channel->Color;
        return static_cast<double>(hits) / (right - left);
    };
    const double dashed = share(frame->GetAlarmLevel());
    const double dotted = share(frame->GetWarningLevel());
    // A solid line would come close to 1 and a missing one to 0. The dashes must cover more than
    // half with visible gaps, and the dots less than the dashes.
    EXPECT_GT(dashed, 0.5);
    EXPECT_LT(dashed, 0.95);
    EXPECT_GT(dotted, 0.1);
    EXPECT_LT(dotted, dashed);
    rig.SwitchOff();
}
