// Head injury criterion: the window search against numpy
// (data/hic_windows.py), the channel's evaluation on its evaluation block,
// the panel's cells, band, report line and settings.
#include "DataTable.h"
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelHIC.h"
#include "OskelRigSupport.h"

#include "Chart.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

constexpr double kG = 9.80665;

struct OracleCase {
    std::string name;
    double dtMs = 0.0;
    int range = 0;
    int type = 0;
    double timeMs = 0.0;
    std::vector<float> samples; // in g
    double hic = -1.0;
    int start = 0;
    int end = 0;
};

std::vector<OracleCase> LoadOracle() {
    std::vector<OracleCase> out;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/hic_windows.txt", [&out](const std::string& tag,
                                                                     std::istream& words) {
        std::string key;
        if (tag == "case") {
            OracleCase c;
            words >> c.name >> key >> c.dtMs >> key >> c.range >> key >> c.type >> key >> c.timeMs;
            out.push_back(c);
        } else if (tag == "samples" && !out.empty()) {
            std::size_t count = 0;
            words >> count;
            out.back().samples.resize(count);
            for (float& v : out.back().samples)
                words >> v;
        } else if (tag == "expect" && !out.empty()) {
            words >> out.back().hic >> out.back().start >> out.back().end;
        }
    });
    return out;
}

// ---- The search alone ----

TEST(HICSearch, RunningSumsStopAtTheFirstSampleOfTheOtherSignOrZero) {
    struct Case {
        const char* what;
        std::vector<float> x;
        bool untilZero;
        int n;
        double last;
    } cases[] = {
        {"positive start, negative later", {2, 3, -1, 5}, true, 2, 5.0},
        {"negative start, positive later", {-2, -3, 1, 5}, true, 2, 5.0},
        {"an exact zero ends it", {4, 0, 4}, true, 1, 4.0},
        {"a zero first sample gives nothing", {0, 4, 4}, true, 0, 0.0},
        {"without the range all samples count", {2, 3, -1, 5}, false, 4, 11.0},
    };
    for (const Case& c : cases) {
        std::vector<double> sums(c.x.size(), 0.0);
        const int n = oskel::HICRunningSums(c.x.data(), static_cast<int>(c.x.size()),
                                            c.untilZero, sums.data());
        EXPECT_EQ(c.n, n) << c.what;
        if (n > 0) {
            EXPECT_DOUBLE_EQ(c.last, sums[static_cast<std::size_t>(n - 1)]) << c.what;
        }
    }
}

TEST(HICSearch, TiesKeepTheEarliestWindowAndTheNarrowerWidth) {
    // Two equal plateaus too far apart for one window: the earlier wins.
    const std::vector<float> twin = {0, 5, 5, 0, 0, 0, 5, 5, 0};
    std::vector<double> sums(twin.size());
    oskel::HICRunningSums(twin.data(), 9, false, sums.data());
    oskel::HICWindowT w = oskel::HICSearch(sums.data(), 9, 3);
    EXPECT_EQ(0, w.start);
    EXPECT_EQ(2, w.end);
    EXPECT_DOUBLE_EQ(2 * std::pow(5.0, 2.5), w.best);

    // Widths 1..3 over a single sample: width 1 gives the best value, the
    // wider windows only dilute it.
    const std::vector<float> spike = {0, 0, 9, 0, 0};
    oskel::HICRunningSums(spike.data(), 5, false, sums.data());
    w = oskel::HICSearch(sums.data(), 5, 3);
    EXPECT_EQ(1, w.start);
    EXPECT_EQ(2, w.end);

    // Nothing positive, or too short for a window.
    const std::vector<float> zeros = {0, 0, 0, 0};
    oskel::HICRunningSums(zeros.data(), 4, false, sums.data());
    EXPECT_EQ(oskel::kHICNoWindow, oskel::HICSearch(sums.data(), 4, 3).best);
    EXPECT_EQ(oskel::kHICNoWindow, oskel::HICSearch(sums.data(), 1, 3).best);
    // A maximum width beyond the record is clamped to n - 1.
    oskel::HICRunningSums(spike.data(), 5, false, sums.data());
    EXPECT_EQ(2, oskel::HICSearch(sums.data(), 5, 1000000).end);
}

TEST(HICSearch, LongRecordsKeepTheWindowSumsExact) {
    // 10 s at 10 kHz of 20.3 g, a 10 ms pulse of 100 g near the end: the
    // running sums pass 2·10^6, where float steps are 0.125 and would cost
    // the 100-sample window sum several units.
    const int before = 100000;
    std::vector<float> x(before + 300, 20.3f);
    for (int i = before; i < before + 100; ++i)
        x[static_cast<std::size_t>(i)] = 100.0f;
    std::vector<double> sums(x.size());
    const int n = oskel::HICRunningSums(x.data(), static_cast<int>(x.size()), false, sums.data());
    const oskel::HICWindowT w = oskel::HICSearch(sums.data(), n, 150);
    EXPECT_EQ(before - 1, w.start);
    EXPECT_EQ(before + 99, w.end);
    EXPECT_NEAR(1000.0, oskel::HICValue(w.best, 0.1, kG), 1e-9);
}

// ---- The channel's evaluation ----

class HICChannelTest : public ::testing::Test {
protected:
    HICChannelTest() : rig(RigOptions{.sampleRate = 24000.0}) {
        panel = rig.form->hicFrame;
        rig.form->pretriggerSamples = 0;
        rig.form->ComboBox_Evaluation->SetItemIndex(2);
    }

    OskelChannel* ch(int i = 0) { return rig.Channel(i); }

    // One complete record of the samples (in g) as the channel's block.
    void Load(OskelChannel* c, const std::vector<float>& g, double dtMs) {
        const double q = c->streamEndpoint->GetSIMultiplier();
        std::vector<float> raw(g.size());
        for (std::size_t i = 0; i < g.size(); ++i)
            raw[i] = static_cast<float>(g[i] * kG / q);
        const int n = static_cast<int>(raw.size());
        c->records = {raw};
        c->recordCount = 1;
        c->recordLength = n;
        c->completeRecords = 1;
        c->currentRecord = 0;
        c->fillPosition = 0;
        c->displayCount = n;
        c->statisticsMode = 0;
        c->evalLength = n;
        c->evalBuffer.assign(raw.size(), 0.0f);
        rig.form->sampleIntervalMs = dtMs;
        c->SwitchEvaluation();
    }

    void Choose(int range, int type, double timeMs) {
        panel->ComboBox_HICRange->SetItemIndex(range);
        panel->ComboBox_HICType->SetItemIndex(type);
        panel->VrNumEdit_HICTime->SetValue(timeMs > 0.0 ? timeMs : 1.0);
    }

    static std::vector<float> Rectangle(int count, int first, int length, float g) {
        std::vector<float> x(static_cast<std::size_t>(count), 0.0f);
        for (int i = first; i < first + length; ++i)
            x[static_cast<std::size_t>(i)] = g;
        return x;
    }

    OskelRig rig;
    TFrame_HIC* panel = nullptr;
};

TEST_F(HICChannelTest, RecordsGiveTheReferenceWindowsAndValues) {
    const std::vector<OracleCase> cases = LoadOracle();
    ASSERT_GE(cases.size(), 10u);
    OskelChannel* c = ch();
    for (const OracleCase& oc : cases) {
        Choose(oc.range, oc.type, oc.timeMs);
        Load(c, oc.samples, oc.dtMs);
        c->PrepareEvaluation();
        ASSERT_TRUE(c->evalReady) << oc.name;
        const HICT& h = *c->hic;
        if (oc.hic < 0.0) {
            EXPECT_FALSE(h.valid) << oc.name;
            EXPECT_EQ("--", h.CellText(HICT::kColHIC).ToUtf8()) << oc.name;
            continue;
        }
        ASSERT_TRUE(h.valid) << oc.name;
        EXPECT_NEAR(oc.hic, h.hic, oc.hic * 2e-6) << oc.name;
        EXPECT_NEAR(oc.start * oc.dtMs, h.t1, 1e-9) << oc.name;
        EXPECT_NEAR(oc.end * oc.dtMs, h.t2, 1e-9) << oc.name;
        EXPECT_NEAR(h.t2 - h.t1, h.duration, 1e-12) << oc.name;
    }
}

TEST_F(HICChannelTest, TheRangeCapsTheEvaluatedLengthToWholeSteps) {
    // Range 3 at dt = 0.025 ms: 12 000 of 14 000 samples take part, and a
    // pulse after them does not count.
    std::vector<float> x = Rectangle(14000, 100, 400, 50.0f);
    for (int i = 12500; i < 12900; ++i)
        x[static_cast<std::size_t>(i)] = 200.0f;
    Choose(3, 0, 0.0);
    Load(ch(), x, 0.025);
    ch()->PrepareEvaluation();
    EXPECT_EQ(12000u, ch()->hic->evaluatedLength);
    ASSERT_TRUE(ch()->hic->valid);
    EXPECT_NEAR(0.01 * std::pow(50.0, 2.5), ch()->hic->hic, 1e-3);

    // From range 4 on the later pulse wins.
    panel->ComboBox_HICRange->SetItemIndex(4);
    panel->ComboBox_HICRangeChange(nullptr);
    EXPECT_EQ(14000u, ch()->hic->evaluatedLength);
    EXPECT_NEAR(0.01 * std::pow(200.0, 2.5), ch()->hic->hic, 1e-1);
}

TEST_F(HICChannelTest, CellsShowTimesValuesAndNotAvailable) {
    OskelChannel* c = ch();
    Choose(1, 0, 0.0);
    Load(c, Rectangle(1000, 1, 100, 50.0f), 0.1);
    c->PrepareEvaluation();
    const HICT& h = *c->hic;
    ASSERT_TRUE(h.valid);
    // The window starts at the first sample: t1 = 0 is a time.
    EXPECT_EQ("0.000 ms", h.CellText(HICT::kColBegin).ToUtf8());
    EXPECT_EQ("10.000 ms", h.CellText(HICT::kColEnd).ToUtf8());
    EXPECT_EQ("10.000 ms", h.CellText(HICT::kColDuration).ToUtf8());
    EXPECT_EQ("176.78", h.CellText(HICT::kColHIC).ToUtf8());
    EXPECT_EQ("HIC= 176.78  t1=0.000 ms  t2=10.000 ms  dt=10.000 ms (max=15 ms)",
              h.GetReportText().ToUtf8());

    // Times from one second on in seconds; zero end and duration are "--".
    HICT& w = *c->hic;
    struct Case {
        double t1, t2, duration, hic;
        const char* texts[4];
    } cases[] = {
        {1250.0, 1500.0, 250.0, 12.5, {"1.250 s", "1.500 s", "250.00 ms", "12.500"}},
        {0.0, 0.0, 0.0, 0.0, {"0.000 ms", "--", "--", "--"}},
        {-1.0, -1.0, -1.0, -1.0, {"--", "--", "--", "--"}},
    };
    for (const Case& k : cases) {
        w.t1 = k.t1;
        w.t2 = k.t2;
        w.duration = k.duration;
        w.hic = k.hic;
        w.ShowResults();
        for (int col = HICT::kColBegin; col <= HICT::kColHIC; ++col)
            EXPECT_EQ(k.texts[col], w.CellText(col).ToUtf8()) << k.t1 << " column " << col;
    }

    // An all-zero record: not available, the band goes at the next update.
    Load(c, std::vector<float>(500, 0.0f), 0.1);
    c->PrepareEvaluation();
    EXPECT_FALSE(h.valid);
    EXPECT_EQ(-1.0, h.t1);
    for (int col = HICT::kColBegin; col <= HICT::kColHIC; ++col)
        EXPECT_EQ("--", h.CellText(col).ToUtf8());
    c->ShowEvaluation();
    EXPECT_FALSE(h.windowBand->Active());
}

TEST_F(HICChannelTest, TheReportNamesTheMaximumDuration) {
    OskelChannel* c = ch();
    Load(c, Rectangle(1000, 50, 100, 100.0f), 0.1);
    struct Case {
        int type;
        const char* tail;
    } cases[] = {
        {0, " (max=15 ms)"},
        {1, " (max=36 ms)"},
        {2, " (max=7.500 ms)"},
    };
    for (const Case& k : cases) {
        Choose(1, k.type, 7.5);
        c->PrepareEvaluation();
        const std::string text = c->hic->GetReportText().ToUtf8();
        ASSERT_GE(text.size(), std::string(k.tail).size());
        EXPECT_EQ(k.tail, text.substr(text.size() - std::string(k.tail).size())) << k.type;
    }
    // "gesamte Zeit" names the post-trigger time.
    Choose(1, 3, 0.0);
    c->PrepareEvaluation();
    const std::string post = rig.form->VrNumEdit_Posttrigger->Text().ToUtf8();
    ASSERT_FALSE(post.empty());
    const std::string text = c->hic->GetReportText().ToUtf8();
    EXPECT_NE(std::string::npos, text.find(" (max=" + post + " ms)")) << text;
}

TEST_F(HICChannelTest, SwitchingResettingAndTheBandFollowTheLifeCycle) {
    OskelChannel* c = ch();
    HICT& h = *c->hic;
    // Bound at construction: its panel row and a hidden band on the time
    // axis in the series' colour.
    ASSERT_NE(nullptr, h.row);
    EXPECT_EQ(panel->cxTreeList_HIC->Items(0), h.row);
    ASSERT_NE(nullptr, h.windowBand);
    EXPECT_EQ(rig.form->Chart1->BottomAxis(), h.windowBand->Axis());
    EXPECT_EQ(c->mainSeries->SeriesColor(), h.windowBand->Color);
    EXPECT_EQ(50, h.windowBand->Transparency);
    EXPECT_FALSE(h.windowBand->Active());
    EXPECT_EQ(1, h.ShowState());

    Choose(1, 0, 0.0);
    Load(c, Rectangle(1000, 50, 100, 100.0f), 0.1);
    EXPECT_TRUE(h.active);
    EXPECT_TRUE(panel->RowVisible(0));
    EXPECT_EQ(1000u, h.sumLength);

    c->PrepareEvaluation();
    c->ShowEvaluation();
    ASSERT_TRUE(h.windowBand->Active());
    EXPECT_DOUBLE_EQ(4.9, h.windowBand->StartValue);
    EXPECT_DOUBLE_EQ(14.9, h.windowBand->EndValue);

    // "Zeigen" cleared by the user hides the band, ticked shows it again.
    ASSERT_TRUE(panel->cxTreeList_HIC->UserToggle(h.row, panel->cxCol_Show));
    EXPECT_EQ(0, h.ShowState());
    EXPECT_FALSE(h.windowBand->Active());
    ASSERT_TRUE(panel->cxTreeList_HIC->UserToggle(h.row, panel->cxCol_Show));
    EXPECT_TRUE(h.windowBand->Active());

    // Without a ready block or while off, nothing changes.
    const double before = h.hic;
    c->evalReady = false;
    h.Evaluate();
    EXPECT_EQ(before, h.hic);
    c->evalReady = true;

    c->ClearEvaluation();
    EXPECT_FALSE(h.valid);
    EXPECT_FALSE(h.windowBand->Active());
    EXPECT_EQ("--", h.CellText(HICT::kColHIC).ToUtf8());

    // Another evaluation chosen: off, row hidden, buffer freed.
    rig.form->ComboBox_Evaluation->SetItemIndex(0);
    c->SwitchEvaluation();
    EXPECT_FALSE(h.active);
    EXPECT_FALSE(panel->RowVisible(0));
    EXPECT_EQ(0u, h.sumLength);
    EXPECT_TRUE(h.runningSum.empty());
    c->evalReady = true;
    h.Evaluate();
    EXPECT_FALSE(h.valid);
}

TEST_F(HICChannelTest, PanelChangesReevaluateEveryChannel) {
    // 100 g for 30 ms on channels 0 and 1.
    rig.Apply({"NumChannels=2"});
    rig.form->ComboBox_Evaluation->SetItemIndex(2);
    Choose(1, 0, 0.0);
    for (int i : {0, 1}) {
        ASSERT_TRUE(ch(i)->shown) << i;
        Load(ch(i), Rectangle(1000, 50, 300, 100.0f), 0.1);
        ch(i)->PrepareEvaluation();
        ASSERT_NEAR(1500.0, ch(i)->hic->hic, 1e-3) << i;
    }
    // The user picks HIC 36: both follow, the window now the whole pulse.
    panel->ComboBox_HICType->UserSelect(1);
    for (int i : {0, 1})
        EXPECT_NEAR(0.030 * std::pow(100.0, 2.5), ch(i)->hic->hic, 1e-2) << i;
    EXPECT_FALSE(panel->VrNumEdit_HICTime->Visible());
    EXPECT_FALSE(panel->Label_HICTimeUnit->Visible());

    // A user time: the edit shows, and leaving it changed re-evaluates.
    panel->ComboBox_HICType->UserSelect(2);
    EXPECT_TRUE(panel->VrNumEdit_HICTime->Visible());
    EXPECT_TRUE(panel->Label_HICTimeUnit->Visible());
    panel->VrNumEdit_HICTime->UserEnter();
    panel->VrNumEdit_HICTime->UserTypes("20");
    panel->VrNumEdit_HICTime->UserExit();
    for (int i : {0, 1})
        EXPECT_NEAR(0.020 * std::pow(100.0, 2.5), ch(i)->hic->hic, 1e-2) << i;

    // The range: up to the first zero the leading zero sample leaves nothing.
    panel->ComboBox_HICRange->UserSelect(0);
    for (int i : {0, 1})
        EXPECT_FALSE(ch(i)->hic->valid) << i;
}

TEST_F(HICChannelTest, LocalisationKeepsTheChoicesAndFillsTheLists) {
    panel->ComboBox_HICRange->SetItemIndex(7);
    panel->ComboBox_HICType->SetItemIndex(3);
    panel->Localize();
    EXPECT_EQ(7, panel->ComboBox_HICRange->ItemIndex());
    EXPECT_EQ(3, panel->ComboBox_HICType->ItemIndex());
    ASSERT_EQ(11, panel->ComboBox_HICRange->Items()->Count());
    EXPECT_EQ("1000 ms", panel->ComboBox_HICRange->Items()->Strings(10).ToUtf8());
    ASSERT_EQ(4, panel->ComboBox_HICType->Items()->Count());
    EXPECT_EQ("HIC 36", panel->ComboBox_HICType->Items()->Strings(1).ToUtf8());
}

// ---- Settings ----

TEST(HICSettings, PanelAndShowCellsRoundTrip) {
    std::vector<std::string> written;
    {
        OskelRig rig(RigOptions{.sampleRate = 24000.0});
        rig.Apply({"NumChannels=3"});
        TFrame_HIC* panel = rig.form->hicFrame;
        panel->ComboBox_HICType->SetItemIndex(2);
        panel->ComboBox_HICRange->SetItemIndex(5);
        panel->VrNumEdit_HICTime->SetValue(12.25);
        rig.Channel(1)->hic->row->SetValues(HICT::kColShow, 0);
        rig.Channel(2)->hic->row->SetValues(HICT::kColShow, -1);
        TStringList lines = rig.Written();
        for (int i = 0; i < lines.Count(); ++i)
            written.push_back(lines[i].ToUtf8());
    }
    // The panel's keys come in their order right after "EvalType=".
    std::size_t eval = 0;
    while (eval < written.size() && written[eval].rfind("EvalType=", 0) != 0)
        ++eval;
    ASSERT_LT(eval + 3, written.size());
    EXPECT_EQ("HICType=2", written[eval + 1]);
    EXPECT_EQ("HICRange=5", written[eval + 2]);
    EXPECT_EQ("HICTime=12.250", written[eval + 3]);

    OskelRig rig(RigOptions{.sampleRate = 24000.0}, written);
    TFrame_HIC* panel = rig.form->hicFrame;
    EXPECT_EQ(2, panel->ComboBox_HICType->ItemIndex());
    EXPECT_TRUE(panel->VrNumEdit_HICTime->Visible());
    EXPECT_EQ(5, panel->ComboBox_HICRange->ItemIndex());
    EXPECT_DOUBLE_EQ(12.25, panel->VrNumEdit_HICTime->Value());
    EXPECT_EQ(1, rig.Channel(0)->hic->ShowState());
    EXPECT_EQ(0, rig.Channel(1)->hic->ShowState());
    EXPECT_EQ(-1, rig.Channel(2)->hic->ShowState());
}

TEST(HICSettings, ValuesOutsideTheChoicesKeepTheCurrentOnes) {
    OskelRig rig(RigOptions{.sampleRate = 24000.0});
    TFrame_HIC* panel = rig.form->hicFrame;
    panel->ComboBox_HICType->SetItemIndex(1);
    panel->ComboBox_HICRange->SetItemIndex(2);
    rig.Apply({"HICType=9", "HICRange=-4", "HICTime=abc", "HICShowLimits 0=7",
               "HICShowLimits 1=x"});
    EXPECT_EQ(1, panel->ComboBox_HICType->ItemIndex());
    EXPECT_EQ(2, panel->ComboBox_HICRange->ItemIndex());
    EXPECT_DOUBLE_EQ(1.0, panel->VrNumEdit_HICTime->Value());
    EXPECT_EQ(1, rig.Channel(0)->hic->ShowState());
    EXPECT_EQ(1, rig.Channel(1)->hic->ShowState());
}

// ---- A running window ----

// Half-sine pulses of 40 ms every 500 ms on input 0, the scope triggered on
// them: over the first 300 ms of each block the HIC 15 window covers the
// block's largest magnitude, its value bounded by it.
TEST(HICRun, TriggeredPulsesAreEvaluated) {
    RigOptions options;
    options.sampleRate = 4096.0;
    options.inputs = 2;
    OskelRig rig(options);
    TForm_Oskel* f = rig.form;
    constexpr double kRepeat = 0.5, kLength = 0.040, kPeak = 2.0 * kG;
    rig.SetSignal(0, [](std::int64_t i, double rate) {
        const double t = std::fmod(static_cast<double>(i) / rate, kRepeat) - 0.1;
        return t >= 0.0 && t <= kLength ? kPeak * std::sin(M_PI * t / kLength) : 0.0;
    });
    rig.SetSine(1, 1.0, 7.0);
    f->InitTrigger();
    f->VrNumEdit_Pretrigger->SetValue(20.0);
    f->VrNumEdit_PretriggerExit(f->VrNumEdit_Pretrigger);
    f->VrNumEdit_Posttrigger->SetValue(300.0);
    f->VrNumEdit_PosttriggerExit(f->VrNumEdit_Posttrigger);
    f->hicFrame->ComboBox_HICRange->SetItemIndex(3);
    f->ComboBox_Evaluation->SetItemIndex(2);
    f->ComboBox_EvaluationChange(nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);

    OskelChannel* ch = rig.Channel(0);
    ASSERT_GT(ch->completeRecords, 0);
    const HICT& h = *ch->hic;
    ASSERT_TRUE(h.active);
    EXPECT_TRUE(f->hicFrame->RowVisible(0));
    ASSERT_TRUE(h.valid);
    // The largest magnitude of the block (the chain's filters add lobes of
    // either sign to the pulse), in g.
    const auto top = std::max_element(ch->evalBuffer.begin(), ch->evalBuffer.end(),
                                      [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    const double peakMs = static_cast<double>(top - ch->evalBuffer.begin()) * f->sampleIntervalMs;
    const double peakG = std::fabs(*top) * ch->streamEndpoint->GetSIMultiplier() / kG;
    ASSERT_GT(peakG, 0.1);
    // No 15 ms window has a mean above the peak; the one around the peak of
    // a pulse this wide keeps a good part of it.
    const double bound = 0.015 * std::pow(peakG, 2.5);
    EXPECT_LE(h.hic, bound * (1.0 + 1e-6));
    EXPECT_GE(h.hic, 0.1 * bound);
    EXPECT_NEAR(15.0, h.duration, 0.5);
    // The window covers the peak, counted from the trigger.
    EXPECT_LE(h.t1, peakMs);
    EXPECT_GE(h.t2 + f->sampleIntervalMs, peakMs);
    EXPECT_EQ(h.CellText(HICT::kColHIC), f->hicFrame->CellText(0, HICT::kColHIC));
    ASSERT_EQ(rig.SwitchOff(), 0);
}

} // namespace
