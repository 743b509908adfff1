// Record statistics against numpy: the stream of gated samples of
// data/record_statistics.py is fed through the record memory and the
// combined records are compared with the script's values.
#include "DataTable.h"
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelRecords.h"
#include "OskelSignalFrame.h"

#include "Chart.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Scenario {
    std::string name;
    int R = 0;
    int L = 0;
    int T = 0;
    int offset = 0;
    std::map<std::string, std::vector<float>> rows;
};

std::vector<Scenario> LoadScenarios() {
    std::vector<Scenario> out;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/record_statistics.txt",
                         [&out](const std::string& key, std::istream& words) {
                             if (key == "scenario") {
                                 Scenario s;
                                 words >> s.name >> s.R >> s.L >> s.T >> s.offset;
                                 out.push_back(s);
                             } else if (!out.empty()) {
                                 testdata::AppendFields(words, out.back().rows[key]);
                             }
                         });
    return out;
}

// A record memory filled the way the gate delivers: deliveries of a fixed
// size, each cut at the end of the current record and the rest handed on.
struct Memory {
    RecordArrayT records;
    int recordCount = 0;
    int recordLength = 0;
    int completeRecords = 0;
    int currentRecord = 0;
    int fillPosition = 0;

    Memory(int R, int L) : records(R, std::vector<float>(L, 0.0f)), recordCount(R), recordLength(L) {}

    void Feed(const std::vector<float>& samples, int delivery) {
        for (std::size_t at = 0; at < samples.size();) {
            int n = std::min<int>(delivery, static_cast<int>(samples.size() - at));
            while (n > 0) {
                const RecordAppendT a = AppendToRecord(records, recordCount, recordLength,
                                                       currentRecord, completeRecords,
                                                       fillPosition, samples.data() + at, n);
                ASSERT_GT(a.taken, 0);
                at += a.taken;
                n -= a.taken;
            }
        }
    }
    RecordStateT State() const {
        return RecordStateT{records, recordCount, recordLength, completeRecords, currentRecord,
                            fillPosition};
    }
};

void ExpectRow(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << what << " at " << i;
}

TEST(RecordStatisticsData, ScriptOutputIsPresent) {
    const auto scenarios = LoadScenarios();
    ASSERT_FALSE(scenarios.empty());
    for (const Scenario& s : scenarios) {
        EXPECT_EQ(static_cast<int>(s.rows.at("samples").size()), s.T) << s.name;
        EXPECT_EQ(static_cast<int>(s.rows.at("mean").size()), s.L) << s.name;
    }
}

// Every combination over the whole record, for deliveries of several sizes
// (one value, within a record, across record ends).
TEST(RecordStatistics, CombinedRecordsMatchNumpy) {
    for (const Scenario& s : LoadScenarios()) {
        for (int delivery : {1, 5, s.L + 3}) {
            SCOPED_TRACE(s.name + " delivery " + std::to_string(delivery));
            Memory m(s.R, s.L);
            m.Feed(s.rows.at("samples"), delivery);
            EXPECT_EQ(m.completeRecords, std::min(s.T / s.L, s.R));
            EXPECT_EQ(m.fillPosition, s.T % s.L);
            const RecordStateT st = m.State();
            std::vector<float> d(s.L, 0.0f);
            RecordsCopyLatest(st, d.data(), 0, 0, s.L);
            ExpectRow(d, s.rows.at("latest"), "latest");
            std::fill(d.begin(), d.end(), 0.0f);
            RecordsCombineMean(st, d.data(), 0, 0, s.L);
            ExpectRow(d, s.rows.at("mean"), "mean");
            std::fill(d.begin(), d.end(), 0.0f);
            RecordsCombineExtreme(st, true, d.data(), 0, 0, s.L);
            ExpectRow(d, s.rows.at("min"), "min");
            std::fill(d.begin(), d.end(), 0.0f);
            RecordsCombineExtreme(st, false, d.data(), 0, 0, s.L);
            ExpectRow(d, s.rows.at("max"), "max");
        }
    }
}

// A display window that starts inside the record and a range inside the
// display buffer: only that range is written, from the shifted positions.
TEST(RecordStatistics, DisplayRangeTakesShiftedPositionsAndLeavesTheRest) {
    constexpr float kUntouched = 99.0f;
    for (const Scenario& s : LoadScenarios()) {
        SCOPED_TRACE(s.name);
        Memory m(s.R, s.L);
        m.Feed(s.rows.at("samples"), 4);
        const int start = 3, first = 2, n = s.L - 7;
        for (const char* what : {"latest", "mean", "min", "max"}) {
            // Inside the range a fresh buffer's zeros, which stay where no
            // record has samples yet.
            std::vector<float> d(s.L - start, kUntouched);
            std::fill(d.begin() + first, d.begin() + first + n, 0.0f);
            const std::string w = what;
            if (w == "latest")
                RecordsCopyLatest(m.State(), d.data(), start, first, n);
            else if (w == "mean")
                RecordsCombineMean(m.State(), d.data(), start, first, n);
            else
                RecordsCombineExtreme(m.State(), w == "min", d.data(), start, first, n);
            const auto& want = s.rows.at(w);
            for (int i = 0; i < static_cast<int>(d.size()); ++i) {
                if (i < first || i >= first + n)
                    EXPECT_EQ(d[i], kUntouched) << w << " outside at " << i;
                else
                    EXPECT_NEAR(d[i], want[start + i], 1e-6) << w << " at " << i;
            }
        }
    }
}

// Before the first complete record only the filled positions change: the
// rest keeps what the display buffer held.
TEST(RecordStatistics, BeforeTheFirstRecordOnlyFilledPositionsChange) {
    Memory m(3, 8);
    m.Feed({1, 2, 3}, 3);
    for (int mode = 0; mode < 3; ++mode) {
        std::vector<float> d(8, -5.0f);
        if (mode == 0)
            RecordsCopyLatest(m.State(), d.data(), 0, 0, 8);
        else if (mode == 1)
            RecordsCombineMean(m.State(), d.data(), 0, 0, 8);
        else
            RecordsCombineExtreme(m.State(), true, d.data(), 0, 0, 8);
        EXPECT_EQ(d, (std::vector<float>{1, 2, 3, -5, -5, -5, -5, -5})) << mode;
    }
}

TEST(RecordStatistics, EvaluationBlocksMatchNumpy) {
    for (const Scenario& s : LoadScenarios()) {
        if (!s.rows.count("lastblock"))
            continue;
        SCOPED_TRACE(s.name);
        Memory m(s.R, s.L);
        m.Feed(s.rows.at("samples"), 6);
        const int len = s.L - s.offset;
        std::vector<float> b(len, 0.0f);
        RecordsLastBlock(m.State(), b.data(), len, s.offset);
        ExpectRow(b, s.rows.at("lastblock"), "lastblock");
        RecordsMeanBlock(m.State(), b.data(), len, s.offset);
        ExpectRow(b, s.rows.at("meanblock"), "meanblock");
        RecordsExtremeBlock(m.State(), true, b.data(), len, s.offset);
        ExpectRow(b, s.rows.at("minblock"), "minblock");
        RecordsExtremeBlock(m.State(), false, b.data(), len, s.offset);
        ExpectRow(b, s.rows.at("maxblock"), "maxblock");
    }
}

// Blocks reaching past the record are cut; nothing without a complete
// record or with an offset outside the record.
TEST(RecordStatistics, EvaluationBlockBoundaries) {
    Memory m(2, 6);
    m.Feed({1, 2, 3, 4, 5, 6, 7}, 7);
    std::vector<float> b(5, -1.0f);
    RecordsLastBlock(m.State(), b.data(), 5, 3);
    EXPECT_EQ(b, (std::vector<float>{4, 5, 6, -1, -1}));
    std::fill(b.begin(), b.end(), -1.0f);
    RecordsMeanBlock(m.State(), b.data(), 5, 6);
    EXPECT_EQ(b, std::vector<float>(5, -1.0f));
    Memory empty(2, 6);
    empty.Feed({1, 2}, 2);
    RecordsExtremeBlock(empty.State(), false, b.data(), 5, 0);
    EXPECT_EQ(b, std::vector<float>(5, -1.0f));
}

// ---- The channel's statistics modes on its series ----

// A window with channel 1 holding two records of 40 samples at 1 ms, 10 ms
// before the trigger, drawn on series of the test's own at one sample per
// display step.
class ChannelStatistics : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm_Oskel>(nullptr);
        ch = form->GetChannel(0);
        ASSERT_NE(ch, nullptr);
        saved = {ch->mainSeries, ch->maxSeries, ch->minSeries};
        ch->mainSeries = &mainSeries;
        ch->maxSeries = &maxSeries;
        ch->minSeries = &minSeries;
        form->sampleIntervalMs = 1.0;
        form->msPerPixel = 0.5;
        form->pretriggerTime = 0.010;
        form->recordSamples = 40;
        form->posttriggerSamples = 30;
        form->timeAxis->SetMinMax(-10.0, 29.0);
        ch->AllocateRecords();
        ch->records.assign(2, std::vector<float>(40, 0.0f));
        ch->recordCount = 2;
        ch->UpdateDisplayWindow();
        ASSERT_GT(mainSeries.Count(), 0);
    }
    void TearDown() override {
        if (ch != nullptr) {
            ch->mainSeries = saved[0];
            ch->maxSeries = saved[1];
            ch->minSeries = saved[2];
        }
    }
    // Values as drawn, per display step (the first of its two points).
    static std::vector<double> Steps(const TChartSeries& s) {
        std::vector<double> y;
        for (int i = 0; i < s.Count(); i += 2)
            y.push_back(s.YValue(i));
        return y;
    }
    void Fill(int record, float value, int upTo = 40) {
        std::fill(ch->records[record].begin(), ch->records[record].begin() + upTo, value);
    }

    std::unique_ptr<TForm_Oskel> form;
    OskelChannel* ch = nullptr;
    TFastLineSeries mainSeries{nullptr}, maxSeries{nullptr}, minSeries{nullptr};
    std::array<TFastLineSeries*, 3> saved{};
};

TEST_F(ChannelStatistics, DisplayWindowCoversTheRecordWithTwoPointsPerSample) {
    EXPECT_EQ(ch->displayStartIndex, 0);
    EXPECT_DOUBLE_EQ(ch->displayStartTime, -10.0);
    EXPECT_EQ(ch->displayCount, 40);
    EXPECT_EQ(mainSeries.Count(), 80);
    EXPECT_EQ(maxSeries.Count(), 80);
    EXPECT_NEAR(mainSeries.XValue(2), -9.0 + 0.0001, 1e-9);
}

TEST_F(ChannelStatistics, ModesPickTraceAndEnvelope) {
    // Two complete records, the second (index 1) the newest.
    Fill(0, 1.0f);
    Fill(1, 3.0f);
    ch->completeRecords = 2;
    ch->currentRecord = 0;
    ch->fillPosition = 0;
    const double K = ch->DisplayScale();
    struct Case {
        int mode;
        double trace;
        bool envelope;
    };
    for (const Case& c : {Case{0, 3.0, false}, Case{1, 1.0, false}, Case{2, 2.0, false},
                          Case{3, 3.0, false}, Case{4, 2.0, true}, Case{5, 3.0, true}}) {
        ch->statisticsMode = c.mode;
        ch->DrawRecords();
        for (double y : Steps(mainSeries))
            ASSERT_NEAR(y, K * c.trace, 1e-6) << "mode " << c.mode;
        EXPECT_EQ(maxSeries.Active(), c.envelope) << c.mode;
        EXPECT_EQ(minSeries.Active(), c.envelope) << c.mode;
        if (c.envelope) {
            for (double y : Steps(maxSeries))
                ASSERT_NEAR(y, K * 3.0, 1e-6) << "mode " << c.mode;
            for (double y : Steps(minSeries))
                ASSERT_NEAR(y, K * 1.0, 1e-6) << "mode " << c.mode;
        }
    }
}

TEST_F(ChannelStatistics, EnvelopeHiddenUntilARecordIsComplete) {
    Fill(0, 4.0f, 10);
    ch->fillPosition = 10;
    ch->statisticsMode = 4;
    ch->DrawRecords();
    EXPECT_FALSE(maxSeries.Active());
    EXPECT_NEAR(Steps(mainSeries)[0], ch->DisplayScale() * 4.0, 1e-6);
}

TEST_F(ChannelStatistics, ProgressRedrawsOnlyTheStepsFilledThisCycle) {
    ch->statisticsMode = 0;
    Fill(0, 5.0f, 25);
    ch->fillAtCycleStart = 10;
    ch->fillPosition = 25;
    ch->receivedThisCycle = 15;
    ch->DrawProgress();
    const auto y = Steps(mainSeries);
    const double K = ch->DisplayScale();
    for (int i = 0; i < static_cast<int>(y.size()); ++i) {
        // The step before the new samples is drawn again as well.
        const bool drawn = i >= 9 && i < 25;
        EXPECT_NEAR(y[i], drawn ? 5.0 * K : 0.0, 1e-6) << "step " << i;
    }
}

TEST_F(ChannelStatistics, ProgressBeforeTheDisplayWindowDrawsNothing) {
    form->timeAxis->SetMinMax(20.0, 29.0);
    ch->UpdateDisplayWindow();
    ASSERT_GT(ch->displayStartIndex, 15);
    Fill(0, 5.0f, 15);
    ch->fillAtCycleStart = 0;
    ch->fillPosition = 15;
    ch->receivedThisCycle = 15;
    ch->DrawProgress();
    for (double y : Steps(mainSeries))
        EXPECT_EQ(y, 0.0);
}

// ---- Deliveries through the channel's endpoints ----

// Puts values into an endpoint's float buffer as the engine would.
bool Deliver(OskelChannel& ch, VAZEndpoint* endpoint, const std::vector<float>& values) {
    if (endpoint == nullptr || endpoint->GetOBSize() < values.size())
        return false;
    auto* out = static_cast<float*>(endpoint->GetOutBuffer(VAZ_DT_FLOAT));
    if (out == nullptr)
        return false;
    std::copy(values.begin(), values.end(), out);
    endpoint->SetOBNumValuesAvailable(static_cast<unsigned int>(values.size()));
    ch.ProcessEndpointData(endpoint);
    return true;
}

std::vector<float> Count(int from, int n) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(from + i);
    return v;
}

class ChannelDeliveries : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm_Oskel>(nullptr);
        ch = form->GetChannel(0);
        ASSERT_NE(ch, nullptr);
        form->recordSamples = 40;
        form->posttriggerSamples = 30;
        form->pretriggerSamples = 10;
        ch->AllocateRecords();
        ASSERT_EQ(ch->recordLength, 40);
    }
    std::unique_ptr<TForm_Oskel> form;
    OskelChannel* ch = nullptr;
};

TEST_F(ChannelDeliveries, AllocationFollowsTheWindowsRecordTiming) {
    EXPECT_EQ(ch->recordCount, 1);
    ASSERT_EQ(ch->records.size(), 1u);
    EXPECT_EQ(ch->records[0].size(), 40u);
    EXPECT_EQ(ch->stream.Size(), 40u);
    EXPECT_EQ(ch->evalLength, 30);
    EXPECT_EQ(ch->evalBuffer.size(), 30u);
    ch->FreeRecords();
    EXPECT_TRUE(ch->records.empty());
    EXPECT_EQ(ch->recordLength, 0);
    EXPECT_EQ(ch->evalLength, 0);
}

TEST_F(ChannelDeliveries, GatedDeliveryIsCutAtTheRecordEnd) {
    ASSERT_TRUE(Deliver(*ch, ch->gatedEndpoint, Count(1, 25)));
    EXPECT_EQ(ch->fillPosition, 25);
    // Only 15 values fit; the other 15 of this delivery are dropped.
    ASSERT_TRUE(Deliver(*ch, ch->gatedEndpoint, Count(26, 30)));
    EXPECT_EQ(ch->completeRecords, 1);
    EXPECT_EQ(ch->fillPosition, 0);
    EXPECT_EQ(ch->records[0], Count(1, 40));
    EXPECT_EQ(ch->receivedThisCycle, 40);
    // The next delivery of the same cycle begins a new cycle and record.
    ASSERT_TRUE(Deliver(*ch, ch->gatedEndpoint, Count(100, 5)));
    EXPECT_EQ(ch->fillAtCycleStart, 0);
    EXPECT_EQ(ch->receivedThisCycle, 5);
    EXPECT_EQ(ch->fillPosition, 5);
    EXPECT_EQ(ch->records[0][4], 104.0f);
    EXPECT_EQ(ch->records[0][5], 6.0f);
}

TEST_F(ChannelDeliveries, StreamKeepsTheNewestRecordLength) {
    ASSERT_TRUE(Deliver(*ch, ch->streamEndpoint, Count(1, 30)));
    ASSERT_TRUE(Deliver(*ch, ch->streamEndpoint, Count(31, 30)));
    ch->UpdateDisplayWindowXY();
    ASSERT_EQ(ch->displayCount, 40);
    EXPECT_EQ(ch->CopyStream(), 40);
    EXPECT_EQ(ch->displayBuffer, Count(21, 40));
    // The gated memory is untouched by continuous samples.
    EXPECT_EQ(ch->fillPosition, 0);
    ch->ReleaseStream();
    EXPECT_EQ(ch->stream.Size(), 0u);
    EXPECT_EQ(ch->CopyStream(), 0);
}

TEST_F(ChannelDeliveries, ForeignEndpointsAndEmptyDeliveriesChangeNothing) {
    VAZEndpoint foreign;
    foreign.SetInstrument(form.get(), 2);
    ASSERT_TRUE(Deliver(*ch, &foreign, Count(1, 10)));
    ASSERT_TRUE(Deliver(*ch, ch->gatedEndpoint, {}));
    EXPECT_EQ(ch->fillPosition, 0);
    EXPECT_EQ(ch->receivedThisCycle, 0);
    EXPECT_EQ(ch->stream.FilledCount(), 0u);
    // Without records gated values go nowhere.
    ch->FreeRecords();
    ASSERT_TRUE(Deliver(*ch, ch->gatedEndpoint, Count(1, 10)));
    EXPECT_EQ(ch->fillPosition, 0);
}

// In x-y mode with one trigger per display cycle a completed record goes to
// the display buffer at once; without the option it waits for the display.
TEST_F(ChannelDeliveries, XyModeWithOneTriggerPerCycleCopiesTheRecordAtOnce) {
    form->displayMode = 1;
    for (bool onePerCycle : {false, true}) {
        ch->AllocateRecords();
        ch->UpdateDisplayWindowXY();
        ch->StartCycle();
        form->CheckBox_OneTriggerPerFrame->SetChecked(onePerCycle);
        ASSERT_TRUE(Deliver(*ch, ch->gatedEndpoint, Count(1, 40)));
        EXPECT_EQ(ch->completeRecords, 1);
        EXPECT_EQ(ch->displayBuffer, onePerCycle ? Count(1, 40) : std::vector<float>(40, 0.0f))
            << onePerCycle;
    }
}

// The statistics choice counts only while the panel keeps several records;
// the memory then holds that many.
TEST_F(ChannelDeliveries, StatisticsModeNeedsSeveralRecords) {
    TComboBox* combo = form->ComboBox_StatisticMode;
    ASSERT_NE(combo, nullptr);
    while (combo->Items()->Count() < 6)
        combo->Items()->Add("mode");
    combo->SetItemIndex(4);
    TFrame_SignalOsk* panel = ch->signalFrame;
    ASSERT_NE(panel, nullptr);
    panel->CheckBox_Stat->SetChecked(false);
    ch->UpdateStatisticsMode();
    EXPECT_EQ(ch->statisticsMode, 0);
    panel->CheckBox_Stat->SetChecked(true);
    panel->VrNumEdit_Stat->SetMaxValue(100.0);
    panel->VrNumEdit_Stat->SetValue(3.0);
    ch->UpdateStatisticsMode();
    // Item 4 is "Min, Momentan, Max".
    EXPECT_EQ(ch->statisticsMode, 5);
    // Each item of the list reaches its own mode.
    const int modes[6] = {0, 3, 2, 1, 5, 4};
    for (int item = 0; item < 6; ++item) {
        combo->SetItemIndex(item);
        ch->UpdateStatisticsMode();
        EXPECT_EQ(ch->statisticsMode, modes[item]) << item;
    }
    ch->AllocateRecords();
    EXPECT_EQ(ch->recordCount, 3);
    EXPECT_EQ(ch->records.size(), 3u);
}

// Free-running: the trace shows the continuous memory from the display
// window's first position on, without envelope.
TEST_F(ChannelDeliveries, LiveTraceShowsTheContinuousMemory) {
    form->sampleIntervalMs = 1.0;
    form->msPerPixel = 0.5;
    form->pretriggerTime = 0.010;
    form->timeAxis->SetMinMax(-10.0, 29.0);
    TFastLineSeries series(nullptr), upper(nullptr);
    // The window's own series come back even when an assertion ends the test.
    struct Restore {
        OskelChannel* c;
        TFastLineSeries* main;
        TFastLineSeries* max;
        ~Restore() {
            c->mainSeries = main;
            c->maxSeries = max;
        }
    } restore{ch, ch->mainSeries, ch->maxSeries};
    ch->mainSeries = &series;
    ch->maxSeries = &upper;
    upper.SetActive(true);
    ch->UpdateDisplayWindow();
    ASSERT_TRUE(Deliver(*ch, ch->streamEndpoint, Count(1, 40)));
    ch->DrawLive();
    const double K = ch->DisplayScale();
    ASSERT_EQ(series.Count(), 80);
    for (int i = 0; i < 80; i += 2)
        EXPECT_NEAR(series.YValue(i), K * (1 + i / 2), 1e-6) << i;
    EXPECT_FALSE(upper.Active());
}

} // namespace
