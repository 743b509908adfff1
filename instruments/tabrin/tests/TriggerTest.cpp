// The trigger state machine: when records start and finish, which rows they
// hold, what blocks them and what the reporters are handed.
#include "RecordHostSupport.h"
#include "TabrinRigSupport.h"

#include "CommandOutput.h"

#include "Clock.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Has the record read by a separate Python script and returns what that prints, so the file format
// is checked by a reader that shares no code with the writer.
std::string ReadRecordText(const std::string& file) {
    return CommandOutput("/usr/bin/python3 " + std::string(PX_TEST_DATA_DIR) + "/read_record.py '" + file + "'");
}

using Rows = std::vector<long long>;

// One row of the table below. The rows are filled by position, so a new member belongs at the end
// and needs a default; placed in between, it would shift the values after it.
struct ValueScenario {
    const char* name;
    double pre, post, rate;
    int logEvent, logic, channels;
    bool lastValueOnly;
    // Called with channel and tick; true means the channel's alarm is on at that tick.
    std::function<bool(int, long long)> fired;
    int ticks;
    std::vector<Rows> records; // ticks of the rows of each finished record
    bool openAtEnd;
    // Blocking.
    int maxFiles = 0;          // file-count rule when above 0
    // Number of further records the host reports as fitting; 0 blocks recording.
    long long fit = 1000;
    int lowMemRule = 0;        // megabytes, rule ticked when above 0
    // 2^40 bytes, far above the small limits used in the table, so free space does not block
    // unless a row says so.
    std::uint64_t freeBytes = 1ULL << 40;
};

// Runs the ticks of a scenario; pre-fill ends after the tick that fills the
// rings, as the window's cycle does.
void RunValueTicks(RecordHostT& host, TabrinRecorderT& rec, int ticks) {
    for (int k = 0; k < ticks; ++k) {
        // The host moves on first, so the recorder finds the row of the current tick. Ticks count
        // from 0.
        host.Advance();
        rec.ProcessValueTick();
        // Checked after the recorder has run, so the tick that fills the rings cannot start a
        // record itself. With 21 rows the rings are full on tick 20 and the first possible start
        // is tick 21.
        if (rec.prePending && host.RingsFull())
            rec.prePending = false;
    }
}

TEST(TriggerTest, CharacteristicValueScenarios) {
    // As ticks begin at 0, at(-1) describes an alarm that does not occur; the "always" rows use it
    // to show that they need none.
    auto at = [](long long t) { return [t](int, long long k) { return k == t; }; };
    auto range = [](long long a, long long b) {
        Rows r;
        for (long long k = a; k <= b; ++k)
            r.push_back(k);
        return r;
    };
    // A record is finished on the tick after its last row, and the next may start on that same
    // tick. With 2 s at 1/s: start on tick 0, rows 1 and 2, finish and new start on tick 3, rows 4
    // and 5. With a pre-trigger part the start tick is the last row of that part: 5 s at 4/s and a
    // start on tick 30 give rows 10 to 30, then 1 s more gives 31 to 34.
    const ValueScenario scenarios[] = {
        {"post 10 s at 2/s starts after the alarm tick", 0, 10, 2, 1, 0, 1, false, at(5), 30,
         {range(6, 25)}, false},
        {"pre 5 s at 4/s: 21 rows ending with the start tick; no start while filling", 5, 1, 4, 1,
         0, 1, false, [](int, long long k) { return k == 3 || k == 30; }, 40,
         {range(10, 34)}, false},
        {"always: records follow one another", 0, 2, 1, 0, 0, 1, false, at(-1), 10,
         {range(1, 2), range(4, 5), range(7, 8)}, true},
        {"persistent alarm restarts at each finish", 0, 1, 1, 1, 0, 1, false,
         [](int, long long) { return true; }, 7, {{1}, {3}, {5}}, true},
        {"UND waits for every channel", 0, 1, 1, 1, 1, 2, false,
         [](int c, long long k) { return c == 0 ? k >= 2 : k == 4; }, 8, {{5}}, false},
        {"ODER takes any channel", 0, 1, 1, 1, 0, 2, false,
         [](int c, long long k) { return c == 1 && k == 3; }, 8, {{4}}, false},
        {"UND with one channel is ODER", 0, 1, 1, 1, 1, 1, false, at(2), 6, {{3}}, false},
        {"last value only keeps the tenth post value", 0, 10, 1, 1, 0, 1, true, at(0), 12,
         {{10}}, false},
        {"post 0 holds the pre part and ends on the next tick", 1, 0, 2, 1, 0, 1, false, at(5), 8,
         {range(3, 5)}, false},
        {"pre 0 and post 0 never record", 0, 0, 1, 0, 0, 1, false, at(-1), 5, {}, false},
        {"file-count rule 1 stops after one record", 0, 1, 1, 0, 0, 1, false, at(-1), 8, {{1}},
         false, 1},
        {"no record fits", 0, 1, 1, 0, 0, 1, false, at(-1), 5, {}, false, 0, 0},
        {"low free space", 0, 1, 1, 0, 0, 1, false, at(-1), 5, {}, false, 0, 1000, 10,
         5ULL * 1048576},
        {"free space just enough", 0, 1, 1, 0, 0, 1, false, at(-1), 3, {{1}}, true, 0, 1000, 10,
         10ULL * 1048576},
    };
    for (const ValueScenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        TempDirT dir("tabrin-trigger");
        RecordHostT host(dir.path());
        host.channels = s.channels;
        host.fired = s.fired;
        // The rows of the pre-trigger time plus the start tick itself: 5 s at 4/s give 20 + 1 =
        // 21. Without a pre-trigger time one row is left.
        host.ringLength = static_cast<std::size_t>(std::ceil(s.pre * s.rate)) + 1;
        host.fitCount = s.fit;
        host.freeBytes = s.freeBytes;
        // The recorder works on the host it is given, so the host is declared first and outlives
        // it.
        TabrinRecorderT rec(host);
        rec.settings.pre = s.pre;
        rec.settings.post = s.post;
        rec.settings.logEvent = s.logEvent;
        rec.settings.overallLogic = s.logic;
        rec.settings.lastValueOnly = s.lastValueOnly;
        // A limit of 0 in the table means the rule is not ticked, not a limit of no files.
        rec.settings.blockByFileCount = s.maxFiles > 0;
        rec.settings.maxFileCount = s.maxFiles;
        rec.settings.blockByLowMem = s.lowMemRule > 0;
        rec.settings.minFreeMegabytes = s.lowMemRule;
        rec.valueRate = s.rate;
        // True makes the recorder wait for the rings to fill before it may start. The settings
        // have to be complete by now.
        rec.Start(s.pre > 0);
        RunValueTicks(host, rec, s.ticks);

        EXPECT_EQ(rec.RecordCount, static_cast<int>(s.records.size()));
        // Scenarios with a continuing alarm end in the middle of a record; that one is neither
        // counted nor handed over.
        EXPECT_EQ(rec.Recording(), s.openAtEnd);
        // Stops the test on a wrong number, since the loop below indexes the handed-over files by
        // record.
        ASSERT_EQ(host.handedOver.size(), s.records.size());
        for (std::size_t r = 0; r < s.records.size(); ++r) {
            // The file holds row after row with the channels side by side, so the channel loop is
            // the inner one.
            std::vector<double> expected;
            for (long long k : s.records[r])
                for (int c = 0; c < s.channels; ++c)
                    expected.push_back(RecordHostT::ValueOf(c, k));
            EXPECT_EQ(DoubleData(host.handedOver[r]), expected) << "record " << r;
        }
        // A blocked start is a normal state: the rows with too little space or no fitting record
        // must not report an error either. Exactly 10 MB free with a limit of 10 still records, 5
        // MB does not.
        EXPECT_TRUE(host.errors.empty());
    }
}

TEST(TriggerTest, DeadTimeDelaysTheNextRecordUntilItsTimerFires) {
    // Time stands still unless the test advances it, so the dead time ends at a known tick and no
    // real waiting is needed.
    ScopedManualClock clock;
    TempDirT dir("tabrin-dead");
    RecordHostT host(dir.path());
    // The alarm is on all the time, so only the dead time holds back the next start.
    host.fired = [](int, long long) { return true; };
    TabrinRecorderT rec(host);
    rec.settings.post = 1;
    rec.settings.blockByDeadTime = true;
    rec.settings.deadTime = 2.0;
    rec.valueRate = 1;
    rec.Start(false);
    std::vector<long long> startTicks;
    for (int k = 0; k < 10; ++k) {
        // The recorder does not return whether it started; a change of the host's counter during
        // the tick tells it.
        const int before = host.started;
        host.Advance();
        rec.ProcessValueTick();
        if (host.started != before)
            startTicks.push_back(k);
        // The second passes after the tick, and the timer's message is delivered by pumping the
        // queue. After the finish on tick 2 the clock advances behind ticks 2 and 3, so the timer
        // has fired before tick 4.
        clock->AdvanceMs(1000);
        ::ProcessMessages();
    }
    // Finish on tick 2 starts two seconds of dead time; the start follows on
    // the first tick after the timer fired.
    EXPECT_EQ(startTicks, (std::vector<long long>{0, 4, 8}));
    // Three starts but two finished records: the one from tick 8 has its row on tick 9 and would
    // be finished on tick 10, which is not run.
    EXPECT_EQ(rec.RecordCount, 2);
    ASSERT_EQ(host.handedOver.size(), 2u);
    // The second record started on tick 4, and its single post-trigger row is the one of tick 5.
    EXPECT_EQ(DoubleData(host.handedOver[1]), std::vector<double>{5.0});
    // Unticking the rule ends a running dead time at once.
    EXPECT_FALSE(rec.DeadTimeRunning());
    // Finishing the third record by hand starts a dead time of its own, which gives StopDeadTime
    // something to end.
    rec.FinishRecord();
    EXPECT_TRUE(rec.DeadTimeRunning());
    rec.StopDeadTime();
    EXPECT_FALSE(rec.DeadTimeRunning());
}

struct SignalScenario {
    const char* name;
    int logic, channels;
    double pre, post;
    // Position of the first violation inside the trigger frame, counted from 0.
    std::vector<int> fireAt; // per channel, -1 none
    long long triggerFrame;
    std::vector<long long> samples; // sample numbers of the rows
    int framesAfter;
};

TEST(TriggerTest, SignalScenarios) {
    // Frames of 8 samples at 8 samples per second; sample n of channel c is
    // 1000 c + n.
    constexpr int kFrame = 8;
    auto range = [](long long a, long long b) {
        std::vector<long long> r;
        for (long long n = a; n <= b; ++n)
            r.push_back(n);
        return r;
    };
    // The trigger sample is frame x 8 + position, and it is the first sample of the post part. In
    // the first row that is 3 x 8 + 5 = 29: one second before it gives 21 to 28, one second from
    // it 29 to 36. ODER takes the smallest position, 8 + 3 = 11; UND the largest, 8 + 6 = 14. With
    // post 0 the trigger sample 20 is itself left out and 16 to 19 remain.
    const SignalScenario scenarios[] = {
        {"ODER: pre part ends before the trigger sample, post spans frames", 0, 1, 1, 1, {5}, 3,
         range(21, 36), 3},
        {"ODER: the earliest channel triggers", 0, 2, 0, 0.5, {6, 3}, 1, range(11, 14), 2},
        {"UND: the first sample at which every channel has fired", 1, 2, 0, 0.5, {2, 6}, 1,
         range(14, 17), 2},
        {"UND: one channel without violation starts nothing", 1, 2, 0, 0.5, {2, -1}, 1, {}, 2},
        {"post 0 finishes at once", 0, 1, 0.5, 0, {4}, 2, range(16, 19), 1},
    };
    for (const SignalScenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        TempDirT dir("tabrin-signals");
        RecordHostT host(dir.path());
        host.channels = s.channels;
        TabrinRecorderT rec(host);
        rec.settings.signals = true;
        rec.settings.format = TabrinRecord::HeaderPlusI32;
        rec.settings.overallLogic = s.logic;
        rec.settings.pre = s.pre;
        rec.settings.post = s.post;
        rec.valueRate = kFrame;
        // Starts without waiting for a pre-fill, so the trigger frame of a row has to lie late
        // enough for its pre-trigger samples to exist.
        rec.Start(false);
        // The frames after the trigger let the post part run out: sample 36 lies in frame 4, one
        // after the trigger frame 3.
        for (long long k = 0; k <= s.triggerFrame + s.framesAfter; ++k) {
            host.SetFrame(k, kFrame, 2);
            if (k == s.triggerFrame)
                for (int c = 0; c < s.channels; ++c) {
                    // A position of -1 means the channel reports no violation in this frame.
                    host.violation[c] = s.fireAt[c] >= 0;
                    host.scanFired[c] = s.fireAt[c];
                }
            rec.ProcessSignalTick();
        }
        const int expectedRecords = s.samples.empty() ? 0 : 1;
        EXPECT_EQ(rec.RecordCount, expectedRecords);
        EXPECT_FALSE(rec.Recording());
        ASSERT_EQ(host.handedOver.size(), static_cast<std::size_t>(expectedRecords));
        if (!expectedRecords)
            continue;
        // This format keeps the samples in a file of their own with no header in it, so the whole
        // content can be read as data.
        EXPECT_NE(host.handedOver[0].find(".i32"), std::string::npos);
        const std::string bytes = FileBytes(host.handedOver[0]);
        // Despite the extension the values are 32-bit floats, four bytes each. They are copied out
        // because the bytes of a string may not simply be read as floats in place.
        std::vector<float> data(bytes.size() / 4);
        std::memcpy(data.data(), bytes.data(), data.size() * 4);
        std::vector<float> expected;
        for (long long n : s.samples)
            for (int c = 0; c < s.channels; ++c)
                expected.push_back(static_cast<float>(1000 * c + n));
        EXPECT_EQ(data, expected);
    }
}

TEST(TriggerTest, AlwaysInSignalsModeStartsAtTheFrameStart) {
    TempDirT dir("tabrin-always");
    RecordHostT host(dir.path());
    TabrinRecorderT rec(host);
    // 1.5 s at 8 samples per second make 12 samples, one and a half frames, so a record's end
    // falls inside a frame.
    StartSignalsAlways(rec, 1.5, 8);
    for (long long k = 0; k < 3; ++k) {
        host.SetFrame(k, 8, 1);
        rec.ProcessSignalTick();
    }
    // 12 samples from 0, finished in frame 1, which starts the next record
    // at its first sample; that one finishes in frame 2 and a third starts.
    EXPECT_EQ(rec.RecordCount, 2);
    EXPECT_TRUE(rec.Recording());
    ASSERT_EQ(host.handedOver.size(), 2u);
    const std::string data = FileBytes(host.handedOver[0]);
    // In this format the header takes the first 4096 bytes of the same file; the 12 samples of
    // four bytes follow it.
    ASSERT_EQ(data.size(), 4096u + 12 * 4);
    float last;
    std::memcpy(&last, data.data() + data.size() - 4, 4);
    // The record began with sample 0, so the twelfth and last one is 11; a start at the next frame
    // would show a higher number.
    EXPECT_EQ(last, 11.0f);
}

} // namespace

// ---- the window's cycle on the scripted device ----

namespace {

// Common ground for the window tests: a sine on the first input, records named "w" in a temporary
// folder, and the log event that records without waiting for an alarm.
struct WindowRecordingTest : ::testing::Test {
    WindowRecordingTest() {
        rig.SetSine(0, 1.0, 100.0);
        TForm_Tabrin& f = *rig.form;
        // With the default names on, the window would choose the file name itself and the tests
        // could not find their records.
        f.CheckBox_DefaultFilename->SetChecked(false);
        f.Edit_Filename->SetText(dir.ufile("w"));
        f.ComboBox_LogEvent->SetItemIndex(0);
    }

    // Declared before the window, so it is destroyed after it: the folder still exists while the
    // window closes its files.
    TempDirT dir{"tabrin-window"};
    tabrin_rig::TabrinRig rig;
};

TEST_F(WindowRecordingTest, AlwaysRecordsOneFileAfterAnother) {
    TForm_Tabrin& f = *rig.form;
    f.ComboBox_Format->SetItemIndex(TabrinRecord::HeaderText);
    // Five seconds of running have to hold the settling time and at least two records of one
    // second each.
    f.posttriggerTime = 1.0;
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(5.0);
    EXPECT_GE(f.RecordCount, 2);
    const std::string text = FileBytes(dir.file("w.txt"));
    // The rate is taken from the window and formatted by the same function as in the file, so the
    // test does not fix a particular rate.
    const std::string rate = TabrinRecord::FormatHeaderNumber(f.ValueRate);
    // Searching from position 0 only makes this a test of the beginning: the byte order mark, then
    // the lines in this order with CR LF.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBFID=210\r\nVersion=1.9\r\nPretrigger=0\r\nPosttrigger=1\r\nSampleRate=" + rate
                             + "\r\nNumChannels=1\r\n",
                         0),
              0u)
        << text;
    // One second of post-trigger time gives as many rows as the whole-number part of the rate.
    const std::string read = ReadRecordText(dir.file("w.txt"));
    EXPECT_NE(read.find("rows " + std::to_string(static_cast<int>(f.ValueRate)) + " cols 1\n"), std::string::npos)
        << read;
    // The first record keeps the plain name; the following one gets a number instead of
    // overwriting it.
    EXPECT_TRUE(fs::exists(dir.file("w(1).txt")));
    rig.SwitchOff();
}

TEST_F(WindowRecordingTest, SwitchOffClosesTheOpenRecordAsIncomplete) {
    TForm_Tabrin& f = *rig.form;
    // Far longer than the two seconds run below, so the record is certainly still open at
    // switch-off.
    f.posttriggerTime = 100.0;
    for (bool deleteIncomplete : {false, true}) {
        SCOPED_TRACE(deleteIncomplete);
        f.CheckBox_DeleteIncomplete->SetChecked(deleteIncomplete);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(2.0);
        ASSERT_TRUE(f.recorder->Recording());
        // Copied before switching off, so the check afterwards uses the name of this very record.
        const std::string name = f.recordFileName.ToUtf8();
        EXPECT_TRUE(fs::exists(name));
        rig.SwitchOff();
        EXPECT_FALSE(f.recorder->Recording());
        // An incomplete record is not counted, whether its file is kept or deleted.
        EXPECT_EQ(f.RecordCount, 0);
        EXPECT_EQ(fs::exists(name), !deleteIncomplete);
        EXPECT_TRUE(f.Button_Settings->Enabled());
    }
}

TEST_F(WindowRecordingTest, EstimateOfTheWindow) {
    TForm_Tabrin& f = *rig.form;
    f.pretriggerTime = 5.0;
    f.posttriggerTime = 60.0;
    f.UpdateEstimate();
    EXPECT_EQ(f.ValueRate, f.NumericRate);
    EXPECT_EQ(f.EstimateDuration.ToUtf8(), "00:01:05");
    // The expected size is calculated from the same times, 5 s before and 60 s after, which also
    // make the 65 s shown as 00:01:05.
    const std::uint64_t size = TabrinRecord::RecordSize(5, 60, f.ValueRate, 1, 8, 0);
    EXPECT_EQ(f.EstimateSize, TabrinRecord::SizeText(size, UserFormatSettings().DecimalSeparator));
    EXPECT_GT(f.freeBytes, 0u);
    // Integer division: a record that fits only in part does not count.
    EXPECT_EQ(f.FitCount, static_cast<long long>(f.freeBytes / size));
    // The folder the records go to is asked, even before it exists.
    f.Edit_Filename->SetText(dir.ufile("new/sub/w"));
    f.UpdateEstimate();
    EXPECT_GT(f.freeBytes, 0u);
    // The estimate may ask for the free space of the place, but must not create the folders just
    // to do so.
    EXPECT_FALSE(fs::exists(dir.file("new")));
}

// Signals with channel 1 lacking an input: there is no rate to tell, but
// the label's duration follows the times; the rate keeps its text.
TEST(WindowSignalsTest, EstimateWithoutAnInputStillShowsTheDuration) {
    tabrin_rig::TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    // The manager's input list empties: channel 1 loses its input.
    f.SetInputList24(std::vector<VAZInput*>{});
    ASSERT_EQ(f.GetChannel(0)->AnalogInput(), nullptr);
    f.RadioButton_SpeedSample->SetChecked(true);
    // The handler is called by hand after ticking the button, so the switch to signals has been
    // carried out before the rate text is remembered.
    f.RadioButton_SpeedSampleClick(f.RadioButton_SpeedSample);
    // Remembered before the times change; without an input the estimate must neither clear nor
    // replace this text.
    const std::string rate = f.EstimateRate.ToUtf8();
    f.pretriggerTime = 5.0;
    f.posttriggerTime = 60.0;
    f.UpdateEstimate();
    const std::string label = f.Label_Estimate->Caption().ToUtf8();
    EXPECT_NE(label.find("00:01:05"), std::string::npos) << label;
    EXPECT_NE(label.find(rate), std::string::npos) << label;
    EXPECT_EQ(f.EstimateRate.ToUtf8(), rate);
}

TEST(WindowSignalsTest, FourChannelsOfSamplesWithTheirPreTriggerPart) {
    TempDirT dir("tabrin-window-signals");
    tabrin_rig::RigOptions options;
    options.inputs = 4;
    tabrin_rig::TabrinRig rig(options);
    std::vector<std::string> lines = {"NumChannels=4", "FastLogging=1", "FastLoggingType=0", "LogEvent=0",
                                      "Pretrigger_s=0.5", "Posttrigger_s=1", "CreateDefaultFilenames=0",
                                      "TargetFilename=" + dir.file("s"), "TargetFileformat=2"};
    for (int ch = 0; ch < 4; ++ch) {
        lines.push_back(rig.InputLine(ch, ch));
        // Amplitudes 1 to 4 and frequencies 50 to 200 Hz keep the channels apart, so the check at
        // the end can notice mixed-up columns.
        rig.SetSine(ch, 1.0 + ch, 50.0 * (ch + 1));
    }
    rig.Apply(lines);
    TForm_Tabrin& f = *rig.form;
    ASSERT_EQ(f.GetNumChannels(), 4);
    ASSERT_EQ(f.signalsMode, 1);
    ASSERT_EQ(rig.SwitchOn(), 0);
    // The cap of 200 cycles ends the test with a failure instead of an endless loop if no record
    // is finished.
    for (int cycle = 0; cycle < 200 && f.RecordCount == 0; ++cycle)
        rig.Cycle();
    rig.SwitchOff();
    ASSERT_GE(f.RecordCount, 1);
    // The pre-trigger part is rounded up and the post part cut to whole samples: a rate of 1001
    // would give 501 + 1001 = 1502 rows.
    const long long rows = static_cast<long long>(std::ceil(0.5 * f.ValueRate)) + static_cast<long long>(f.ValueRate);
    // Four channels with four bytes per value. An exact size also shows that no header or
    // half-written row is in the file.
    EXPECT_EQ(FileBytes(dir.file("s.i32")).size(), static_cast<std::size_t>(rows * 4 * 4));
    const std::string header = FileBytes(dir.file("s.txt"));
    EXPECT_NE(header.find("NumChannels=4\r\n"), std::string::npos);
    // The data start at 0 because they lie in the file next to the header, not behind it.
    EXPECT_NE(header.find("DataType=binary\r\nDataStart=0\r\nDataSize=4\r\n"), std::string::npos);
    const std::string read = CommandOutput("/usr/bin/python3 " + std::string(PX_TEST_DATA_DIR)
                                           + "/read_record.py --shape '" + dir.file("s.txt") + "' '"
                                           + dir.file("s.i32") + "'");
    EXPECT_NE(read.find("rows " + std::to_string(rows) + " cols 4\n"), std::string::npos) << read.substr(0, 400);
    // Every channel keeps the scale of its own sine (room for the front end's
    // overshoot and the band-pass settling in the pre-trigger part).
    const std::string bytes = FileBytes(dir.file("s.i32"));
    std::vector<float> data(bytes.size() / 4);
    std::memcpy(data.data(), bytes.data(), data.size() * 4);
    // The channels alternate within a row, so i % 4 is the channel and 1 + i % 4 its amplitude.
    // The limits run from 1.3 for channel 1 to 5.2 for channel 4.
    for (std::size_t i = 0; i < data.size(); ++i)
        ASSERT_LE(std::fabs(data[i]), 1.3f * static_cast<float>(1 + i % 4)) << i;
}

TEST(DigitalInputTest, LevelOfAFrame) {
    const std::uint16_t low[] = {0, 0, 0, 0};
    const std::uint16_t high[] = {1, 1, 1, 1};
    const std::uint16_t mixed[] = {0, 1, 1, 1};
    // Both previous levels are tried: a uniform frame decides alone, while a mixed or empty one
    // keeps the level before it. An edge inside a frame therefore takes effect with the next
    // uniform frame.
    for (bool previous : {false, true}) {
        SCOPED_TRACE(previous);
        EXPECT_FALSE(TForm_Tabrin::DigitalInputLevel(low, 4, previous));
        EXPECT_TRUE(TForm_Tabrin::DigitalInputLevel(high, 4, previous));
        EXPECT_EQ(TForm_Tabrin::DigitalInputLevel(mixed, 4, previous), previous);
        EXPECT_EQ(TForm_Tabrin::DigitalInputLevel(high, 0, previous), previous);
    }
}

TEST_F(WindowRecordingTest, DigitalInputSwitchesOnAndOff) {
    TForm_Tabrin& f = *rig.form;
    f.posttriggerTime = 100.0;
    f.CheckBox_DeleteIncomplete->SetChecked(true);
    f.CheckBox_DInput->SetChecked(true);
    f.CheckBox_DInputClick(nullptr);
    // The handler has to leave the box ticked; otherwise the window would not follow the level and
    // the steps below would prove nothing.
    ASSERT_TRUE(f.CheckBox_DInput->Checked());
    // The level is set here; the input's own frames would set it otherwise.
    if (f.digitalEndpoint)
        f.digitalEndpoint->DisconnectFromParent();
    // The state is set before each cycle, as the window compares it with its own on/off state
    // there.
    f.digitalState = false;
    rig.Cycle();
    EXPECT_FALSE(f.SwitchedOn);
    f.digitalState = true;
    rig.Cycle();
    EXPECT_TRUE(f.SwitchedOn);
    // A record is open when the level falls: it is closed as incomplete.
    f.recorder->settings.pre = 0;
    // Opens a record directly instead of waiting for settling and a trigger; the pre-trigger time
    // was set to 0 just before, so no filled rings are needed.
    ASSERT_EQ(f.WriteRecordFile(0), 0);
    const std::string name = f.recordFileName.ToUtf8();
    EXPECT_TRUE(fs::exists(name));
    f.digitalState = false;
    rig.Cycle();
    EXPECT_FALSE(f.SwitchedOn);
    EXPECT_FALSE(f.recorder->Recording());
    // Switching off by the level follows the same path as the button: the incomplete record is
    // deleted, as the box is ticked, and not counted.
    EXPECT_FALSE(fs::exists(name));
    EXPECT_EQ(f.RecordCount, 0);
}

TEST(ProgressBarTest, CountdownStatesAndProgress) {
    RecordGaugeT gauge;
    // The position is the elapsed share of these two seconds in percent: 0.5 s give 25, 0.625 s
    // give 31.25, shown as 31.
    gauge.StartCountdown(2.0);
    EXPECT_EQ(gauge.position, 0);
    gauge.CountDown(0.5);
    EXPECT_EQ(gauge.position, 25);
    gauge.CountDown(0.125);
    EXPECT_EQ(gauge.position, 31);
    // More than what is left is taken off: the remaining time stops at 0 and the bar at 100.
    gauge.CountDown(5.0);
    EXPECT_EQ(gauge.remaining, 0.0);
    EXPECT_EQ(gauge.position, 100);
    // Nothing left to count: the position stays.
    gauge.SetProgress(40);
    gauge.CountDown(0.5);
    EXPECT_EQ(gauge.position, 40);

    // Indexed by the state; the texts are those on the German screen and have to match letter by
    // letter.
    const char* labels[] = {"", "Einschwingen", "Vorlaufspeicher füllen", "Speichern"};
    for (int state = 3; state >= 0; --state) {
        SCOPED_TRACE(state);
        // Gives the gauge a position and the white background first, so that SetState has
        // something to reset.
        gauge.SetProgress(70);
        EXPECT_TRUE(gauge.whiteBackground);
        gauge.SetState(state);
        EXPECT_EQ(gauge.label.ToUtf8(), labels[state]);
        EXPECT_EQ(gauge.visible, state != 0);
        EXPECT_EQ(gauge.position, 0);
        EXPECT_FALSE(gauge.whiteBackground);
    }
    // The white background belongs to a progress above 0 only.
    gauge.SetProgress(0);
    EXPECT_FALSE(gauge.whiteBackground);
    // Values above 100 are held at 100.
    gauge.SetProgress(250);
    EXPECT_EQ(gauge.position, 100);
}

TEST_F(WindowRecordingTest, ProgressTimesOfTheBase) {
    TForm_Tabrin& f = *rig.form;
    f.posttriggerTime = 2.0;
    ASSERT_EQ(rig.SwitchOn(), 0);
    // Until a record starts, only the settling time is known to be needed, so the base's progress
    // runs against that alone.
    EXPECT_EQ(f.MaxMeasuringTime, f.settleTime);
    EXPECT_EQ(f.MeasuringTime, 0.0);
    for (int cycle = 0; cycle < 100 && !f.recorder->Recording(); ++cycle)
        rig.Cycle();
    ASSERT_TRUE(f.recorder->Recording());
    // The start of the record adds its post-trigger time of 2 s to the settling time.
    EXPECT_EQ(f.MaxMeasuringTime, f.settleTime + 2.0);
    EXPECT_EQ(f.RecordGauge.state, 3);
    for (int cycle = 0; cycle < 100 && f.RecordCount == 0; ++cycle)
        rig.Cycle();
    ASSERT_EQ(f.RecordCount, 1);
    // The next record started on the tick the first one finished.
    EXPECT_TRUE(f.recorder->Recording());
    // The second record is still open here; closing it has to bring the gauge back to state 0 and
    // hide it.
    rig.SwitchOff();
    EXPECT_EQ(f.RecordGauge.state, 0);
    EXPECT_FALSE(f.RecordGauge.visible);
}

} // namespace
