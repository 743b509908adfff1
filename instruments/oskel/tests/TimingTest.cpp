// Record timing of the scope: the power-of-two extension of a record, the
// sample counts of one start, the spectrum resolution of the dominant
// frequency, the lost-time limit and the trigger's dead time.
#include "OskelTiming.h"

#include "Buttons.h"
#include "FennicRemote.h"
#include "ListCtrls.h"
#include "OskelMemoryDepth.h"
#include "OskelRigSupport.h"
#include "OskelSignalFrame.h"
#include "QuietInstrument.h"
#include "RemoteInstrument.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace oskel;

// ---- power-of-two extension ----

struct PowerCase {
    const char* name;
    double rate, preMs, postMs, postMin, postMax;
    int samples;
    double postMs_;
    bool extended;
};

class PowerOfTwo : public ::testing::TestWithParam<PowerCase> {};

TEST_P(PowerOfTwo, LengthAndPosttrigger) {
    const PowerCase& c = GetParam();
    const PowerOfTwoRecordT r = PowerOfTwoRecord(c.rate, c.preMs, c.postMs, c.postMin, c.postMax);
    EXPECT_EQ(r.samples, c.samples);
    EXPECT_NEAR(r.posttriggerMs, c.postMs_, 1e-3);
    EXPECT_EQ(r.extended, c.extended);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerOfTwo,
    ::testing::Values(
        // 96000 Hz: 96000 samples → 131072, 1365.333 - 500 ms.
        PowerCase{"HalfSecondEach", 96000, 500, 500, 50, 60000, 131072, 865.333, true},
        PowerCase{"OneSecondEach", 96000, 1000, 1000, 50, 60000, 262144, 1730.667, true},
        // 1730.667 ms is above a 1000 ms limit: halved once.
        PowerCase{"HalvedUnderLimit", 96000, 1000, 1000, 50, 1000, 131072, 365.333, true},
        // Exactly a power of two stays.
        PowerCase{"ExactPower", 65536, 0, 1000, 50, 60000, 65536, 1000.0, true},
        // One sample more doubles ...
        PowerCase{"OneAbove", 65537, 0, 1000, 50, 60000, 131072, 131072.0 / 65.537, true},
        // ... or halves back when the doubled length needs too long a post-trigger.
        PowerCase{"OneAboveLimited", 65537, 0, 1000, 50, 1500, 65536, 65536.0 / 65.537, true},
        // Halving lands below the edit's minimum: the times stay as entered.
        PowerCase{"BelowMinimum", 96000, 1000, 100, 50, 300, 105600, 100.0, false},
        // Not even one sample fits the maximum: plain record.
        PowerCase{"NothingFits", 1000, 0, 100, 0, 0.5, 100, 100.0, false},
        // No samples at all: 2^0 = 1 sample, post-trigger from it.
        PowerCase{"ZeroTimes", 1000, 0, 0, 0, 60000, 1, 1.0, true},
        // A rate of 0 never divides: plain, as entered.
        PowerCase{"ZeroRate", 0, 500, 500, 50, 60000, 0, 500.0, false}),
    [](const ::testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

TEST(PowerOfTwoHelpers, CeilingAndPlainLength) {
    struct {
        int count, power;
    } const ceil[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {65536, 65536}, {65537, 131072},
                      {(1 << 30) + 1, 1 << 30}, {INT_MAX, 1 << 30}};
    for (const auto& c : ceil)
        EXPECT_EQ(CeilPowerOfTwo(c.count), c.power) << c.count;

    EXPECT_EQ(PlainRecordSamples(48000, 0, 1000), 48000);
    EXPECT_EQ(PlainRecordSamples(96000, 1000, 1000), 192000);
    // Truncation, not rounding.
    EXPECT_EQ(PlainRecordSamples(1000, 0.9, 0.9), 1);
    EXPECT_EQ(PlainRecordSamples(96000, -1000, 0), 0);
    EXPECT_EQ(PlainRecordSamples(1e12, 1e6, 1e6), INT_MAX);
    EXPECT_EQ(PlainRecordSamples(std::nan(""), 1, 1), 0);
}

// ---- timing of one start ----

TEST(RecordTiming, PlainRecordFromTheEdits) {
    const RecordTimingT t = ComputeRecordTiming(48000, 0, 1000, false, 0);
    EXPECT_DOUBLE_EQ(t.sampleIntervalMs, 1000.0 / 48000);
    EXPECT_EQ(t.pretriggerSamples, 0);
    EXPECT_EQ(t.posttriggerSamples, 48000);
    EXPECT_EQ(t.recordSamples, 48000);
    EXPECT_DOUBLE_EQ(t.posttriggerTime, 1.0);

    const RecordTimingT u = ComputeRecordTiming(1000, 2.9, 7.9, false, 0);
    EXPECT_EQ(u.pretriggerSamples, 2);
    EXPECT_EQ(u.posttriggerSamples, 7);
    EXPECT_EQ(u.recordSamples, 9);
}

TEST(RecordTiming, PowerOfTwoRecordKeepsItsLength) {
    // The edit shows the rounded post-trigger time; the record is the power of two.
    const PowerOfTwoRecordT r = PowerOfTwoRecord(96000, 500, 500, 50, 60000);
    const RecordTimingT t = ComputeRecordTiming(96000, 500, std::round(r.posttriggerMs), true, r.samples);
    EXPECT_EQ(t.recordSamples, 131072);
    EXPECT_EQ(t.pretriggerSamples, 48000);
    EXPECT_EQ(t.posttriggerSamples, 83072);
    EXPECT_NEAR(t.posttriggerTime, 0.865333, 1e-6);
}

TEST(RecordTiming, UnusablePowerOfTwoFallsBackToTheEdit) {
    // Never extended (0), or shorter than the pre-trigger part: no negative
    // post-trigger part, the entered time counts.
    for (int stale : {0, 1000, 48000}) {
        const RecordTimingT t = ComputeRecordTiming(96000, 500, 500, true, stale);
        EXPECT_EQ(t.posttriggerSamples, 48000) << stale;
        EXPECT_EQ(t.recordSamples, 96000) << stale;
    }
}

// ---- dominant frequency, lost time, dead time ----

TEST(RecordTiming, SpectrumResolution) {
    EXPECT_DOUBLE_EQ(SpectrumResolution(1.0, 1.0), 1.0); // 2 s: the minimum
    EXPECT_DOUBLE_EQ(SpectrumResolution(0.1, 0.15), 4.0);
    EXPECT_DOUBLE_EQ(SpectrumResolution(0.0, 0.0), 1.0);
}

TEST(RecordTiming, LostTimeLimit) {
    const std::vector<StatisticsUseT> both{{true, 10}, {true, 20}};
    EXPECT_DOUBLE_EQ(LostTimeLimit(2.0, both, 0.5), 12.0);
    const std::vector<StatisticsUseT> off{{false, 10}, {false, 20}};
    EXPECT_DOUBLE_EQ(LostTimeLimit(2.0, off, 0.5), 2.5);
    // Only ticked channels count; the count is truncated.
    const std::vector<StatisticsUseT> mixed{{false, 50}, {true, 7.9}};
    EXPECT_DOUBLE_EQ(LostTimeLimit(0.0, mixed, 1.0), 7.0);
    EXPECT_DOUBLE_EQ(LostTimeLimit(1.0, {}, 0.25), 1.25);
}

TEST(RecordTiming, TriggerDeadTime) {
    EXPECT_DOUBLE_EQ(TriggerDeadTime(1.0, true, 8.0), 0.125);
    EXPECT_DOUBLE_EQ(TriggerDeadTime(1.0, false, 8.0), 1.0);
    EXPECT_DOUBLE_EQ(TriggerDeadTime(0.3, true, 0.0), 0.3);
}

} // namespace

// ---- on the window ----

namespace {

using oskel_rig::OskelRig;

// A remote analyzer that notes what its host sends: "310 <samples>",
// "311 <rate> <max frequency>", "312 <f>", "313 <f>", and the bare code of
// any other command.
class RemoteProbe : public QuietInstrument {
public:
    explicit RemoteProbe(TComponent* owner) : QuietInstrument(owner) {}
    UnicodeString ClassName() const override { return "RemoteProbe"; }

    std::vector<std::string> log;

    int VirtF(int code, void* arg) override {
        std::string entry = std::to_string(code);
        if (code == kRemoteSamplesPerFrame)
            entry += " " + std::to_string(static_cast<FennicFrameSizeRecordT*>(arg)->SamplesPerFrame);
        else if (code == kRemoteSampleRate) {
            const auto* r = static_cast<FennicSampleRateRecordT*>(arg);
            entry += " " + Num(*r->SampleRate) + " " + Num(*r->LowPass);
        } else if (code == kRemoteAnalysisFmin || code == kRemoteAnalysisFmax)
            entry += " " + Num(static_cast<FennicFrequencyRecordT*>(arg)->Frequency);
        log.push_back(entry);
        return 0;
    }
    // The entries of one code, in order.
    std::vector<std::string> Of(int code) const {
        std::vector<std::string> out;
        const std::string prefix = std::to_string(code);
        for (const std::string& e : log)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }

private:
    static std::string Num(double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
};

// The rig with one remote analyzer registered (the host frees it).
struct RigWithRemote {
    RigWithRemote() {
        probe = new RemoteProbe(&rig.manager);
        rig.form->RemoteInstruments->AddRI(120, probe);
    }
    OskelRig rig;
    RemoteProbe* probe = nullptr;
};

TEST(ScopeTiming, RecordLengthPlainAndExtended) {
    RigWithRemote r;
    TForm_Oskel& form = *r.rig.form;
    form.VrNumEdit_Pretrigger->SetValue(500);
    form.VrNumEdit_Posttrigger->SetValue(500);
    form.SendRecordLength();
    // Ticking the box extends the record and tells the remotes.
    form.CheckBox_2n->SetChecked(true);
    EXPECT_EQ(form.powerOfTwoSamples, 131072);
    EXPECT_EQ(r.probe->Of(kRemoteSamplesPerFrame),
              (std::vector<std::string>{"310 96000", "310 131072"}));
    // The same times extend to the same record again.
    form.VrNumEdit_Posttrigger->SetValue(500);
    EXPECT_NEAR(form.ExtendPosttriggerTo2n(), 865.333, 1e-3);
    EXPECT_EQ(form.powerOfTwoSamples, 131072);

    // Start: the record is the power of two, whatever the edit shows.
    form.VrNumEdit_Posttrigger->SetValue(865);
    form.ComputeRecordTiming();
    EXPECT_EQ(form.recordSamples, 131072);
    EXPECT_EQ(form.pretriggerSamples, 48000);
    EXPECT_NEAR(form.posttriggerTime, 83072.0 / 96000, 1e-12);
    EXPECT_NEAR(form.sampleIntervalMs, 1000.0 / 96000, 1e-12);
}

TEST(ScopeTiming, ExtendedRecordIsCountedAnewAtANewMemoryRate) {
    RigWithRemote r;
    TForm_Oskel& form = *r.rig.form;
    TFrame_MemSize* panel = form.memSizeFrameYt;
    ASSERT_DOUBLE_EQ(panel->GetSampleRate(), 96000);
    form.VrNumEdit_Pretrigger->SetValue(500);
    form.VrNumEdit_PretriggerExit(nullptr);
    form.VrNumEdit_Posttrigger->SetValue(500);
    form.VrNumEdit_PosttriggerExit(nullptr);
    form.CheckBox_2n->SetChecked(true);
    ASSERT_EQ(form.powerOfTwoSamples, 131072);

    // Half the rate: the same times hold half the samples.
    panel->cxButton_MemoryDepthEdit->Click();
    panel->ComboBox_MaxFrequencies->UserSelect(1);
    panel->cxButton_MemoryDepthEdit->Click();
    const double rate = panel->GetSampleRate();
    ASSERT_DOUBLE_EQ(rate, 48000);
    const double shownMs = form.VrNumEdit_Pretrigger->Value() + form.VrNumEdit_Posttrigger->Value();
    const double shownSamples = shownMs * 0.001 * rate;
    form.ComputeRecordTiming();
    EXPECT_EQ(form.recordSamples, 65536);
    EXPECT_NEAR(form.recordSamples, shownSamples, 1.0);
    EXPECT_NEAR(form.posttriggerTime * 1000.0, form.VrNumEdit_Posttrigger->Value(),
                1000.0 / rate);
    const std::vector<std::string> lengths = r.probe->Of(kRemoteSamplesPerFrame);
    ASSERT_FALSE(lengths.empty());
    EXPECT_EQ(lengths.back(), "310 65536");
}

TEST(ScopeTiming, ExtensionHalvedUnderTheEditsMaximum) {
    OskelRig rig;
    TForm_Oskel& form = *rig.form;
    form.VrNumEdit_Posttrigger->SetMaxValue(1000);
    form.VrNumEdit_Pretrigger->SetValue(1000);
    form.VrNumEdit_Posttrigger->SetValue(1000);
    EXPECT_NEAR(form.ExtendPosttriggerTo2n(), 365.333, 1e-3);
    EXPECT_EQ(form.powerOfTwoSamples, 131072);
}

TEST(ScopeTiming, FrequencyMessagesToTheRemotes) {
    RigWithRemote r;
    TForm_Oskel& form = *r.rig.form;
    form.Button_AddChannelClick(nullptr);
    ASSERT_EQ(form.channelCount, 2);
    TFrame_SignalOsk* first = form.channels[0]->signalFrame;
    TFrame_SignalOsk* second = form.channels[1]->signalFrame;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    r.probe->log.clear();
    form.SendHighPassMinimum();
    form.SendLowPassMaximum();
    form.SendSampleRate();
    const double fmin = std::min(first->Fmin(), second->Fmin());
    const double fmax = std::max(first->Fmax(), second->Fmax());
    char expected[3][64];
    std::snprintf(expected[0], sizeof expected[0], "312 %g", fmin);
    std::snprintf(expected[1], sizeof expected[1], "313 %g", fmax);
    std::snprintf(expected[2], sizeof expected[2], "311 %g %g", form.memSizeFrame->GetSampleRate(),
                  form.memSizeFrame->GetMaxFrequency());
    EXPECT_EQ(r.probe->log, (std::vector<std::string>{expected[0], expected[1], expected[2]}));
}

TEST(ScopeStartStop, CaptionsReportersAndRemotes) {
    RigWithRemote r;
    TForm_Oskel& form = *r.rig.form;
    ReporterLog reporter(1, "Mail");
    form.usedOutputs.push_back({&reporter, nullptr});
    r.probe->log.clear();

    ASSERT_EQ(r.rig.SwitchOn(), 0);
    EXPECT_TRUE(form.SwitchedOn);
    EXPECT_EQ(form.VrPowerButton1->Caption(), "Stop");
    EXPECT_TRUE(form.VrPowerButton1->Active());
    EXPECT_EQ(reporter.events, std::vector<std::string>{"on"});
    EXPECT_EQ(r.probe->Of(400).size(), 1u);
    // The spectrum chain of the dominant frequency hangs under channel 1.
    EXPECT_NE(form.frequencyEndpoint->GetParent(), nullptr);

    // Starting again stops first.
    ASSERT_EQ(r.rig.SwitchOn(), 0);
    EXPECT_EQ(reporter.events, (std::vector<std::string>{"on", "off", "on"}));

    ASSERT_EQ(r.rig.SwitchOff(), 0);
    EXPECT_FALSE(form.SwitchedOn);
    EXPECT_EQ(form.VrPowerButton1->Caption(), "Start");
    EXPECT_FALSE(form.VrPowerButton1->Active());
    EXPECT_FALSE(form.TimerPanel1->Visible());
    EXPECT_EQ(reporter.events.back(), "off");
    EXPECT_EQ(form.frequencyEndpoint->GetParent(), nullptr);
    EXPECT_EQ(r.probe->Of(401).size(), 2u);

    // Stopping a stopped scope sends nothing.
    r.probe->log.clear();
    reporter.events.clear();
    EXPECT_EQ(r.rig.SwitchOff(), 0);
    EXPECT_TRUE(r.probe->log.empty());
    EXPECT_TRUE(reporter.events.empty());
    form.usedOutputs.clear();
}

TEST(ScopeStartStop, LostTimeLimitFromCountdownAndStatistics) {
    OskelRig rig;
    TForm_Oskel& form = *rig.form;
    form.Button_AddChannelClick(nullptr);
    form.VrNumEdit_Pretrigger->SetValue(250);
    form.VrNumEdit_Posttrigger->SetValue(250);
    rig.SwitchOn();
    const double countdown = std::max(0.0, form.TimerPanel1->RemainingTime);
    EXPECT_NEAR(form.MaxMeasuringTime, countdown + 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(form.MeasuringTime, 0.0);
    rig.SwitchOff();

    struct {
        bool on0, on1;
        double count0, count1, records;
    } const cases[] = {{true, true, 10, 20, 20}, {true, false, 10, 20, 10}, {false, false, 10, 20, 1}};
    for (const auto& c : cases) {
        TFrame_SignalOsk* f0 = form.channels[0]->signalFrame;
        TFrame_SignalOsk* f1 = form.channels[1]->signalFrame;
        f0->CheckBox_Stat->SetChecked(c.on0);
        f0->VrNumEdit_Stat->SetValue(c.count0);
        f1->CheckBox_Stat->SetChecked(c.on1);
        f1->VrNumEdit_Stat->SetValue(c.count1);
        form.SetLostTimeLimit();
        EXPECT_NEAR(form.MaxMeasuringTime,
                    std::max(0.0, form.TimerPanel1->RemainingTime) + c.records * 0.5, 1e-9)
            << c.records;
    }
}

} // namespace

namespace {

// The dominant frequency of a sine on channel 1 against a flat-top spectrum
// computed apart (data/dominant_frequency.py) at the chain's rate and block.
TEST(ScopeDominantFrequency, FlatTopPeakOfASine) {
    std::ifstream in(PX_TEST_DATA_DIR "/dominant_frequency.txt");
    ASSERT_TRUE(in.good());
    std::string word;
    double rate = 0.0;
    int block = 0;
    in >> word >> rate >> word >> block;
    ASSERT_GT(block, 0);
    double frequency = 0.0, expected = 0.0;
    int cases = 0;
    while (in >> word >> frequency >> expected) {
        ++cases;
        OskelRig rig;
        rig.SetSine(0, 1.0, frequency);
        rig.form->VrNumEdit_Pretrigger->SetValue(500);
        rig.form->VrNumEdit_Posttrigger->SetValue(500);
        rig.SwitchOn();
        // Behind the decimating low-pass at the channel's upper band limit,
        // with the line spacing of a 1 s record (1 Hz, or the next finer).
        ASSERT_DOUBLE_EQ(rig.form->frequencyEndpoint->GetSampleRate(), rate);
        ASSERT_DOUBLE_EQ(rig.form->frequencyEndpoint->GetFreqAccuracy(), rate / block);
        rig.Run(2.0);
        EXPECT_NEAR(rig.form->dominantFrequency, expected, 1e-3) << frequency;
    }
    EXPECT_EQ(cases, 4);
}

} // namespace
