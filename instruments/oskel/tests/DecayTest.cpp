// The decay evaluation: crossings of the envelope, time constant and log
// decrement against a fitted model of decaying sines, their texts in the
// panel and the report, the marks on the chart and the settings.
#include "OskelRigSupport.h"

#include "Chart.h"
#include "DataTable.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "OskelPanels.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;

struct DecayCase {
    std::string name;
    double rate = 0, upper = 0, lower = 0;
    std::map<std::string, std::vector<double>> rows;
    std::vector<float> samples;
    double Value(const std::string& key, std::size_t i = 0) const { return rows.at(key).at(i); }
};

std::vector<DecayCase> LoadCases() {
    std::vector<DecayCase> out;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/decay_sine.txt",
                         [&out](const std::string& key, std::istream& words) {
                             if (key == "case") {
                                 DecayCase c;
                                 words >> c.name >> c.rate >> c.upper >> c.lower;
                                 out.push_back(c);
                             } else if (!out.empty() && key == "samples") {
                                 testdata::AppendFields(words, out.back().samples);
                             } else if (!out.empty()) {
                                 testdata::AppendFields(words, out.back().rows[key]);
                             }
                         });
    return out;
}

TEST(DecayMeasure, MatchesTheFittedDecayingSine) {
    const std::vector<DecayCase> cases = LoadCases();
    ASSERT_EQ(cases.size(), 3u);
    for (const DecayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.samples.size());
        ASSERT_GT(n, 100);
        const double dt = 1000.0 / c.rate;
        std::vector<float> env(c.samples.size());
        const DecayResultT r = MeasureDecay(c.samples.data(), n, dt, c.upper, c.lower, env.data());
        ASSERT_TRUE(r.valid);
        // The crossings of the envelope, sample exact.
        EXPECT_NEAR(r.t1, c.Value("t1_t2_ms", 0), 1e-9);
        EXPECT_NEAR(r.t2, c.Value("t1_t2_ms", 1), 1e-9);
        // The envelope is a stair of half-wave peaks: the times agree with
        // the model within one step.
        const double half = c.Value("half_period_ms");
        const double ratio = std::log(c.upper / c.lower);
        EXPECT_NEAR(r.decayTime, c.Value("decay_ms"), half);
        EXPECT_NEAR(r.timeConstant, c.Value("fit_tau_ms"), half / ratio);
        EXPECT_NEAR(r.timeConstant, r.decayTime / ratio, 1e-9);
        // Per full period, from the half-wave peaks.
        EXPECT_NEAR(r.logDecrement, c.Value("decrement"), 0.01 * c.Value("decrement"));
        EXPECT_NEAR(r.logDecrement, c.Value("decrement_peaks"), 0.01 * c.Value("decrement"));
        EXPECT_FLOAT_EQ(env[0], *std::max_element(env.begin(), env.end()));
    }
}

// A sine of constant amplitude up to sample `until`, then silence.
std::vector<float> Burst(int n, int period, int until, double amplitude = 1.0) {
    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
    for (int i = 0; i < until && i < n; ++i)
        x[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2 * M_PI * (i + 0.5) / period));
    return x;
}

// A damped sine of `period` samples and decrement d per period.
std::vector<float> Damped(int n, int period, double d) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(
            std::exp(-d * i / period) * std::sin(2 * M_PI * (i + 0.25) / period));
    return x;
}

TEST(DecayMeasure, EdgesOfTheCrossingsAndTheFit) {
    const std::vector<float> damped = Damped(2000, 40, 0.2);
    struct Case {
        const char* name;
        std::vector<float> x;
        double upper, lower;
        bool valid;
        bool timeConstant, decrement;
        double t1; // < 0: not checked
    } cases[] = {
        {"upper limit 100 starts at 0", damped, 100, 10, true, true, true, 0.0},
        {"constant level never falls", std::vector<float>(400, 1.0f), 90, 10, false, false, false,
         -1},
        {"peak below nothing", std::vector<float>(50, 0.0f), 90, 10, false, false, false, -1},
        {"lower limit 0", damped, 90, 0, false, false, false, -1},
        {"limits in the wrong order", damped, 10, 90, true, false, false, -1},
        // A burst that stops: one step, no exponential shape but a time.
        {"two peaks give no fit", Burst(200, 40, 40), 90, 10, true, true, false, -1},
        // The half period jumps by more than 30 %.
        {"period jump", [] {
             std::vector<float> x = Damped(400, 40, 0.1);
             std::vector<float> y = Damped(400, 20, 0.1);
             for (std::size_t i = 0; i < 200; ++i)
                 x[200 + i] = y[200 + i];
             return x;
         }(),
         90, 5, true, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> env(c.x.size());
        const DecayResultT r = MeasureDecay(c.x.data(), static_cast<int>(c.x.size()), 0.5,
                                            c.upper, c.lower, env.data());
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.timeConstant > 0, c.timeConstant) << r.timeConstant;
        EXPECT_EQ(r.logDecrement > 0, c.decrement) << r.logDecrement;
        if (!c.valid) {
            EXPECT_EQ(r.t1, -1.0);
            EXPECT_EQ(r.decayTime, -1.0);
        }
        if (c.t1 >= 0) {
            EXPECT_EQ(r.t1, c.t1);
        }
    }
    // Damped at 0.2 per period, sampled finely: the decrement is met.
    std::vector<float> env(damped.size());
    const DecayResultT r = MeasureDecay(damped.data(), 2000, 1.0, 90, 10, env.data());
    EXPECT_NEAR(r.logDecrement, 0.2, 0.005);
    // Nothing to measure.
    EXPECT_FALSE(MeasureDecay(nullptr, 0, 1.0, 90, 10, nullptr).valid);
}

TEST(DecayMeasure, LastHalfWaveCountsOnlyWhenItHasEnded) {
    // Peaks of a 20-sample half-wave decaying by 0.5 each; the range ends
    // within the fourth half-wave.
    std::vector<float> x = Damped(200, 40, 1.0);
    const double L = 0.05;
    const double full = DecayLogDecrement(x.data(), 200, 0, 100, L);
    ASSERT_GT(full, 0);
    EXPECT_NEAR(full, 1.0, 0.05);
    // Cut inside a half-wave whose samples still lie beyond the threshold:
    // its peak is dropped, the rest still fits.
    const double cut = DecayLogDecrement(x.data(), 200, 0, 90, L);
    EXPECT_NEAR(cut, full, 0.05);
    EXPECT_EQ(DecayLogDecrement(x.data(), 200, 50, 50, L), -1.0);
    EXPECT_EQ(DecayLogDecrement(x.data(), 200, 0, 300, L), -1.0);
}

TEST(DecayMeasure, TimeTexts) {
    const std::pair<double, const char*> cases[] = {
        {999.9, "999.90 ms"}, {1000.0, "1.000 s"}, {42.5, "42.500 ms"},
        {2500.0, "2.500 s"},  {0.0, "--"},         {-1.0, "--"},
    };
    for (auto [ms, text] : cases)
        EXPECT_EQ(DecayTimeText(ms), text) << ms;
}

void ExpectLines(TStringList& list, const std::vector<const char*>& lines) {
    ASSERT_EQ(list.Count(), static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(list.Strings(static_cast<int>(i)), UnicodeString(lines[i]));
}

// The full window with the decay choice and one oracle record in channel 0's
// evaluation block.
class DecayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        cases = LoadCases();
        ASSERT_FALSE(cases.empty());
        ch = rig.Channel(0);
        frame = rig.form->decayFrame;
        ASSERT_NE(frame, nullptr);
        decay = ch->decay.get();
    }
    // Loads a case into the block and switches the evaluation on.
    void Load(const DecayCase& c) {
        rig.form->sampleIntervalMs = 1000.0 / c.rate;
        ch->evalBuffer.assign(c.samples.begin(), c.samples.end());
        ch->evalLength = static_cast<int>(c.samples.size());
        ch->evalReady = true;
        ch->shown = true;
        Row()->SetValues(frame->cxCol_UpperLimit->ItemIndex(), c.upper);
        Row()->SetValues(frame->cxCol_LowerLimit->ItemIndex(), c.lower);
        rig.form->ComboBox_Evaluation->SetItemIndex(1);
        ch->SwitchEvaluation();
        ch->ShowEvaluation();
    }
    TcxTreeListNode* Row() const { return frame->Row(0); }
    UnicodeString Text(TcxTreeListColumn* c) const { return Row()->Texts(c->ItemIndex()); }

    OskelRig rig;
    std::vector<DecayCase> cases;
    OskelChannel* ch = nullptr;
    TFrame_Decay* frame = nullptr;
    DecayT* decay = nullptr;
};

TEST_F(DecayWindow, ResultsReachThePanelTheReportAndTheChart) {
    EXPECT_FALSE(Row()->Visible);
    EXPECT_EQ(Text(frame->cxCol_UpperLimit), "90.0");
    EXPECT_EQ(Text(frame->cxCol_t), "--");
    const DecayCase& c = cases[0];
    Load(c);
    ASSERT_TRUE(decay->valid);
    EXPECT_TRUE(Row()->Visible);
    const DecayResultT& r = decay->Result();
    EXPECT_EQ(Text(frame->cxCol_t), DecayTimeText(r.decayTime));
    EXPECT_EQ(Text(frame->cxCol_texp), DecayTimeText(r.timeConstant));
    EXPECT_NE(Text(frame->cxCol_t).Pos(" ms"), 0);
    EXPECT_EQ(Text(frame->cxCol_LogDecrement), DoubleTo10PPM(r.logDecrement));
    EXPECT_NEAR(StrToFloat(Text(frame->cxCol_LogDecrement)), c.Value("decrement"), 0.005);
    // What the report prints of the row.
    const UnicodeString printed[] = {"90.0", "10.0", Text(frame->cxCol_t),
                                     Text(frame->cxCol_texp), Text(frame->cxCol_LogDecrement)};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(frame->CellText(0, column), printed[column]) << column;
    EXPECT_EQ(frame->CellText(0, 5), "");
    EXPECT_EQ(frame->CellText(4, 0), "");
    EXPECT_EQ(decay->GetReportText(), "Abklingzeit von 90.0 bis 10.0 % = " +
                                          Text(frame->cxCol_t) + " (exp. Konst. " +
                                          Text(frame->cxCol_texp) + ")");

    // Bands at the thresholds on both sides, markers at the crossings,
    // curves over the envelope.
    const double k = ch->DisplayScale();
    ASSERT_NE(decay->upperBand, nullptr);
    EXPECT_TRUE(decay->upperBand->Active());
    EXPECT_NEAR(decay->upperBand->StartValue, r.lowerThreshold * k, 1e-9);
    EXPECT_NEAR(decay->upperBand->EndValue, r.upperThreshold * k, 1e-9);
    EXPECT_NEAR(decay->lowerBand->StartValue, -r.upperThreshold * k, 1e-9);
    EXPECT_NEAR(decay->lowerBand->EndValue, -r.lowerThreshold * k, 1e-9);
    EXPECT_EQ(decay->t1Marker->Value, c.Value("t1_t2_ms", 0));
    EXPECT_EQ(decay->t2Marker->Value, c.Value("t1_t2_ms", 1));
    EXPECT_EQ(decay->upperBand->Axis(), ch->axis);
    EXPECT_EQ(decay->t1Marker->Axis(), rig.form->timeAxis);
    ASSERT_TRUE(decay->positiveCurve->Active());
    EXPECT_TRUE(decay->negativeCurve->Active());
    ASSERT_GT(decay->positiveCurve->Count(), 0);
    EXPECT_EQ(decay->positiveCurve->Count(), decay->negativeCurve->Count());
    // The curves never lie inside the envelope: the highest point is the
    // record's peak, the negative curve mirrors it.
    double top = 0;
    for (int i = 0; i < decay->positiveCurve->Count(); ++i) {
        top = std::max(top, decay->positiveCurve->YValue(i));
        EXPECT_DOUBLE_EQ(decay->negativeCurve->YValue(i), -decay->positiveCurve->YValue(i));
    }
    EXPECT_NEAR(top, decay->envelope[0] * k, 1e-6 * std::fabs(k));

    // The show boxes switch their marks.
    ASSERT_TRUE(frame->cxTreeList_Decay->UserToggle(Row(), frame->cxCol_ShowRange));
    EXPECT_FALSE(decay->upperBand->Active());
    EXPECT_FALSE(decay->t2Marker->Active());
    EXPECT_TRUE(decay->positiveCurve->Active());
    ASSERT_TRUE(frame->cxTreeList_Decay->UserToggle(Row(), frame->cxCol_ShowDecay));
    EXPECT_FALSE(decay->positiveCurve->Active());

    // Clearing leaves no result and no marks.
    ASSERT_TRUE(frame->cxTreeList_Decay->UserToggle(Row(), frame->cxCol_ShowRange));
    ch->ClearEvaluation();
    EXPECT_FALSE(decay->valid);
    EXPECT_EQ(Text(frame->cxCol_t), "--");
    EXPECT_EQ(Text(frame->cxCol_LogDecrement), "--");
    EXPECT_FALSE(decay->upperBand->Active());

    // Switched off: the row hides and the envelope goes.
    rig.form->ComboBox_Evaluation->SetItemIndex(0);
    ch->SwitchEvaluation();
    EXPECT_FALSE(Row()->Visible);
    EXPECT_TRUE(decay->envelope.empty());
}

TEST_F(DecayWindow, CurvePointsCoverTheVisibleTimeRangeInBins) {
    Load(cases[2]); // 2 kHz, 1.5 s: dt 0.5 ms
    const int n = ch->evalLength;
    struct Case {
        double tMin, tMax, msPerPixel;
        double start;  // first bin start
        int first;     // first displayed envelope sample
        int count;     // displayed samples
    } layouts[] = {
        // Bins of 2 ms (4 samples) from 0: the bin before the axis start too.
        {-10.0, 100.0, 2.0, 0.0, 0, 204},
        {50.0, 150.0, 2.0, 48.0, 96, 208},
        // One sample per bin.
        {20.0, 40.0, 0.25, 19.5, 39, 42},
        // The axis runs past the block: the count ends with the envelope.
        {1400.0, 1700.0, 2.0, 1398.0, 2796, n - 2796},
    };
    for (const Case& c : layouts) {
        SCOPED_TRACE(c.tMin);
        rig.form->timeAxis->SetMinMax(c.tMin, c.tMax);
        rig.form->msPerPixel = c.msPerPixel;
        decay->LayoutCurve();
        const double bw = rig.form->GetTimeResolution();
        const double dt = rig.form->sampleIntervalMs;
        EXPECT_EQ(decay->firstDisplayed, c.first);
        EXPECT_DOUBLE_EQ(decay->firstDisplayedTime, c.first * dt);
        EXPECT_EQ(decay->displayedCount, c.count);
        const int points = 2 * static_cast<int>(std::floor(c.count / (bw / dt)));
        for (TLineSeries* curve : {decay->positiveCurve, decay->negativeCurve}) {
            ASSERT_EQ(curve->Count(), points);
            for (int i : {0, 1, points - 2, points - 1})
                EXPECT_NEAR(curve->XValue(i), (i / 2) * bw + c.start + 0.0001 * bw, 1e-9) << i;
        }
        // Drawn: every bin's maximum of the envelope, never above the peak.
        decay->UpdateChart();
        const double k = ch->DisplayScale();
        for (int i = 0; i < points; i += 2)
            EXPECT_LE(std::fabs(decay->positiveCurve->YValue(i)),
                      decay->envelope[0] * std::fabs(k) * (1 + 1e-6));
    }
}

TEST_F(DecayWindow, EditedLimitsStayApartAndEvaluateAgain) {
    Load(cases[0]);
    TcxTreeList* tree = frame->cxTreeList_Decay;
    const UnicodeString before = Text(frame->cxCol_t);
    // The lower limit cannot pass the upper one, nor the upper the lower.
    ASSERT_TRUE(tree->UserEdit(Row(), frame->cxCol_LowerLimit, 95.0));
    EXPECT_EQ(Text(frame->cxCol_LowerLimit), "89.0");
    ASSERT_TRUE(tree->UserEdit(Row(), frame->cxCol_UpperLimit, 20.0));
    EXPECT_EQ(Text(frame->cxCol_UpperLimit), "90.0");
    // A wider range measures a longer time at once.
    ASSERT_TRUE(tree->UserEdit(Row(), frame->cxCol_LowerLimit, 5.0));
    ASSERT_TRUE(decay->valid);
    EXPECT_GT(decay->Result().decayTime, cases[0].Value("decay_ms"));
    EXPECT_NE(Text(frame->cxCol_t), before);
    // Upper limit 100: t1 at the trigger instant.
    ASSERT_TRUE(tree->UserEdit(Row(), frame->cxCol_UpperLimit, 100.0));
    EXPECT_EQ(decay->Result().t1, 0.0);
    EXPECT_EQ(decay->t1Marker->Value, 0.0);
}

TEST_F(DecayWindow, SettingsRoundTripAndRestoreRowByRow) {
    Load(cases[1]);
    Row()->SetValues(frame->cxCol_ShowDecay->ItemIndex(), 0);
    TStringList channelKeys, panelKeys;
    decay->GetConfiguration(&channelKeys, OskelChannel::KeySuffix(0));
    frame->GetConfiguration(&panelKeys);
    ExpectLines(channelKeys, {"DecayThreshH 0=80.0", "DecayThreshL 0=20.0",
                              "DecayShowLimits 0=1", "DecayShowCurve 0=0"});
    // Only shown rows are written.
    ExpectLines(panelKeys, {"DecayUpperLimit_0=80.0", "DecayLowerLimit_0=20.0", "ShowDecay_0=0",
                            "ShowDecayRange_0=1"});

    struct Case {
        const char* line;
        bool panel;
        int row;
        double upper;
    } cases2[] = {
        {"DecayThreshH 2=75", false, 2, 75},
        {"DecayUpperLimit_2=75", true, 2, 75},
        {"DecayUpperLimit_1=62.5", true, 1, 62.5},
        // Out of range or not a number: the cell keeps its value.
        {"DecayUpperLimit_3=250", true, 3, 90},
        {"DecayThreshH 3=abc", false, 3, 90},
        {"DecayThreshH 3=-4", false, 3, 90},
    };
    for (const Case& c : cases2) {
        SCOPED_TRACE(c.line);
        TcxTreeListNode* row = frame->Row(c.row);
        row->SetValues(frame->cxCol_UpperLimit->ItemIndex(), 90.0);
        TStringList list;
        list.Add(c.line);
        ConfigIOT config(&list);
        if (c.panel)
            frame->SetConfiguration(config);
        else
            rig.Channel(c.row)->decay->SetConfiguration(config, OskelChannel::KeySuffix(c.row));
        EXPECT_DOUBLE_EQ(row->Values(frame->cxCol_UpperLimit->ItemIndex()).AsFloat(), c.upper);
    }

    // Written lines read back into a fresh window.
    OskelRig other;
    TStringList all;
    for (int i = 0; i < channelKeys.Count(); ++i)
        all.Add(channelKeys.Strings(i));
    ConfigIOT config(&all);
    other.Channel(0)->decay->SetConfiguration(config, OskelChannel::KeySuffix(0));
    TcxTreeListNode* row = other.form->decayFrame->Row(0);
    EXPECT_EQ(row->Texts(frame->cxCol_UpperLimit->ItemIndex()), "80.0");
    EXPECT_EQ(row->Texts(frame->cxCol_LowerLimit->ItemIndex()), "20.0");
    EXPECT_EQ(row->Texts(frame->cxCol_ShowDecay->ItemIndex()), "0");
    EXPECT_EQ(row->Texts(frame->cxCol_ShowRange->ItemIndex()), "1");
}

} // namespace

namespace {

// Decaying bursts every 500 ms on input 0 through the whole window: every
// complete record is measured as it arrives, and the panel and the chart
// show the measurement of the channel's last evaluation block.
TEST(DecayRun, TriggeredRecordsOfDecayingBurstsAreMeasured) {
    oskel_rig::RigOptions options;
    options.sampleRate = 4096.0;
    options.inputs = 2;
    OskelRig rig(options);
    TForm_Oskel* f = rig.form;
    constexpr double kTau = 0.050, kFreq = 40.0, kRepeat = 0.5;
    rig.SetSignal(0, [](std::int64_t i, double rate) {
        const double t = std::fmod(static_cast<double>(i) / rate, kRepeat);
        return 2.0 * std::exp(-t / kTau) * std::sin(2 * M_PI * kFreq * t);
    });
    rig.SetSine(1, 1.0, 7.0);
    f->InitTrigger();
    f->VrNumEdit_Pretrigger->SetValue(20.0);
    f->VrNumEdit_PretriggerExit(f->VrNumEdit_Pretrigger);
    f->VrNumEdit_Posttrigger->SetValue(300.0);
    f->VrNumEdit_PosttriggerExit(f->VrNumEdit_Posttrigger);
    f->ComboBox_Evaluation->SetItemIndex(1);
    f->ComboBox_EvaluationChange(nullptr);
    // The result stays between records.
    f->CheckBox_KeepEval->SetChecked(true);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);

    OskelChannel* ch = rig.Channel(0);
    ASSERT_GT(ch->completeRecords, 0);
    DecayT* decay = ch->decay.get();
    ASSERT_TRUE(decay->active);
    ASSERT_TRUE(decay->valid);
    ASSERT_EQ(ch->evalLength, static_cast<int>(ch->evalBuffer.size()));
    std::vector<float> env(ch->evalBuffer.size());
    const DecayResultT expected = MeasureDecay(ch->evalBuffer.data(), ch->evalLength,
                                               f->sampleIntervalMs, 90, 10, env.data());
    const DecayResultT& r = decay->Result();
    EXPECT_EQ(r.t1, expected.t1);
    EXPECT_EQ(r.t2, expected.t2);
    EXPECT_EQ(r.logDecrement, expected.logDecrement);
    EXPECT_GT(r.decayTime, 0.0);
    // The evaluation block is 300 ms from the trigger instant.
    EXPECT_NEAR(ch->evalLength * f->sampleIntervalMs, 300.0, 1.0);
    TFrame_Decay* frame = f->decayFrame;
    EXPECT_TRUE(frame->Visible());
    EXPECT_TRUE(frame->Row(0)->Visible);
    EXPECT_FALSE(frame->Row(1)->Visible);
    EXPECT_EQ(frame->CellText(0, 2), DecayTimeText(r.decayTime));
    EXPECT_EQ(frame->CellText(0, 3), DecayTimeText(r.timeConstant));
    EXPECT_TRUE(decay->upperBand->Active());
    EXPECT_EQ(decay->t2Marker->Value, r.t2);
    ASSERT_EQ(rig.SwitchOff(), 0);
}

} // namespace
