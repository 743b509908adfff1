// The engine graph a scope channel builds: decimation to the memory depth's
// rate, band limits with integrations and their settle time, sharing of the
// chain between channels on one input, the gates on the one trigger module,
// the tracking filter on the decimated speed input, and detaching.
#include "OskelRigSupport.h"

#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "OskelTrigger.h"

#include "VAZDecimCascade.h"
#include "VAZDecimator.h"
#include "VAZEndpoint.h"
#include "VAZGate.h"
#include "VAZTracking.h"
#include "VAZTrig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::vector<VAZModule*> Children(VAZModule* parent, unsigned int type) {
    std::vector<VAZModule*> found;
    if (parent != nullptr)
        parent->GetConnectedModules(type, found);
    return found;
}

// The modules from the input down to the module, input first.
std::vector<VAZModule*> PathTo(VAZModule* module) {
    std::vector<VAZModule*> path;
    for (VAZModule* m = module; m != nullptr; m = m->GetParent())
        path.insert(path.begin(), m);
    return path;
}


class ChainTest : public ::testing::Test {
protected:
    // A lower rate than the front end's highest keeps the runs short.
    ChainTest() : rig(RigOptions{.sampleRate = 24000.0}) {}

    TForm_Oskel* form() { return rig.form; }
    OskelChannel* channel(int i = 0) { return rig.Channel(i); }
    TFrame_MemSize* memory() { return form()->memSizeFrame; }

    // Shows a second channel, both on the given inputs, with the band limits.
    void TwoChannels(int input0, int input1, double fmax0 = 1000.0, double fmax1 = 1000.0) {
        std::vector<std::string> lines = {rig.InputLine(0, input0), rig.InputLine(1, input1),
                                          "fmin 0=10", "fmin 1=10",
                                          "fmax 0=" + std::to_string(fmax0),
                                          "fmax 1=" + std::to_string(fmax1)};
        // The count adds channels to those shown.
        if (form()->channelCount < 2)
            lines.push_back("NumChannels=2");
        rig.Apply(lines);
        ASSERT_EQ(2, form()->channelCount);
    }
    // Chains of the shown channels with record timing, as a start builds them.
    void Build() {
        form()->ComputeRecordTiming();
        for (int i = 0; i < form()->channelCount; ++i)
            channel(i)->BuildChain();
    }
    // Channel 0's analog trigger, then every shown channel's gate.
    void Trigger() {
        channel(0)->Connect(form()->posttriggerTime);
        for (int i = 0; i < form()->channelCount; ++i)
            channel(i)->ConnectGate();
    }
    void DetachAll() {
        for (int i = 0; i < 4; ++i)
            channel(i)->Detach();
    }

    OskelRig rig;
};

TEST_F(ChainTest, DecimationFollowsTheMemoryDepth) {
    VAZModule* input = rig.inputs[0].get();
    const auto& table = memory()->FrequencyTable();
    ASSERT_GE(table.size(), 4u);
    for (int row : {0, 1, 2, 3}) {
        memory()->ComboBox_MaxFrequencies->SetItemIndex(row);
        const int decimation = memory()->GetDecimation();
        channel()->BuildChain();
        const std::vector<VAZModule*> path = PathTo(channel()->chainEnd);
        ASSERT_GE(path.size(), 2u) << row;
        ASSERT_EQ(input, path[0]) << row;
        std::vector<VAZModule*> cascades = Children(input, VAZModuleType::TVRTPFIRd);
        if (decimation == 1) {
            EXPECT_TRUE(cascades.empty()) << row;
        } else {
            ASSERT_EQ(1u, cascades.size()) << row;
            // The cascade is the first stage of the chain and decimates by the
            // factor the memory depth computed from the same cut-off.
            EXPECT_EQ(cascades[0], path[1]) << row;
            const auto* fir = static_cast<TVRTPFIRd*>(cascades[0]);
            EXPECT_EQ(decimation, fir->GetDownFactor()) << row;
            EXPECT_EQ(decimation,
                      TVRTPFIRd::GetDownFactor(input->GetSampleRate(), memory()->GetMaxFrequency()))
                << row;
        }
        EXPECT_DOUBLE_EQ(memory()->GetSampleRate(), channel()->streamEndpoint->GetSampleRate())
            << row;
        EXPECT_EQ(channel()->chainEnd, channel()->streamEndpoint->GetParent()) << row;
        channel()->Detach();
        EXPECT_TRUE(Children(input, VAZModuleType::TVRTPFIRd).empty()) << row;
    }
}

TEST_F(ChainTest, TimeIndexIntegratesOrDifferentiatesAndSetsTheSettleTime) {
    // A 100 Hz sine inside the band 10 ... 1000 Hz, fourth order; large
    // against one converter step, so that the differentiated steps stay small.
    constexpr double a = 1000.0;
    constexpr double f = 100.0;
    constexpr double w = kTwoPi * f;
    struct Case {
        int timeIndex;
        double gain;   // expected amplitude per unit of input at f
        double settle; // s
    } cases[] = {
        {0, 1.0, 0.4},
        {1, 1.0 / w, 0.8},
        {2, 1.0 / (w * w), 1.2},
        {-1, w, 0.0},
    };
    rig.SetSine(0, a, f);
    for (const Case& c : cases) {
        ASSERT_GE(channel()->GetInput24()->SetActiveTimeIndex(c.timeIndex), 0) << c.timeIndex;
        ASSERT_EQ(0, rig.SwitchOn()) << c.timeIndex;
        EXPECT_NEAR(c.settle, channel()->settleTime, 1e-12) << c.timeIndex;
        rig.Run(1.6);
        // The newest 0.05 s of the continuous memory hold five periods.
        const auto filled = static_cast<int>(channel()->stream.FilledCount());
        const int n = static_cast<int>(0.05 * rig.Options().sampleRate);
        ASSERT_GE(filled, n) << c.timeIndex;
        std::vector<float> tail(static_cast<std::size_t>(n));
        ASSERT_EQ(static_cast<std::uint32_t>(n),
                  StreamPeek(channel()->stream, tail.data(), static_cast<std::uint32_t>(n),
                             static_cast<std::uint32_t>(filled - n)))
            << c.timeIndex;
        float peak = 0.0f;
        for (float v : tail)
            peak = std::max(peak, std::fabs(v));
        const double amplitude = peak * channel()->streamEndpoint->GetSIMultiplier() / a;
        EXPECT_NEAR(c.gain, amplitude, 0.03 * c.gain) << c.timeIndex;
        rig.SwitchOff();
    }
}

TEST_F(ChainTest, SettleTimeOfTheBandLimitsAndTheOrder) {
    struct Case {
        double fmin;
        int order;
        int timeIndex;
        double settle;
    } cases[] = {
        {10.0, 4, 0, 0.4},  {5.0, 4, 0, 0.8},   {10.0, 2, 1, 0.4},
        {10.0, 4, -1, 0.0}, {10.0, 4, -2, -0.4}, {0.0, 4, 0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.settle, OskelChannel::SettleTime(c.fmin, c.order, c.timeIndex), 1e-12)
            << c.fmin << " " << c.order << " " << c.timeIndex;
}

TEST_F(ChainTest, ChannelsShareTheChainOfOneInput) {
    struct Case {
        int input1;
        double fmax1;
        bool shared;
    } cases[] = {
        {0, 1000.0, true},
        {0, 500.0, false},
        {1, 1000.0, false},
    };
    for (const Case& c : cases) {
        TwoChannels(0, c.input1, 1000.0, c.fmax1);
        Build();
        ASSERT_NE(nullptr, channel(0)->chainEnd) << c.input1 << " " << c.fmax1;
        ASSERT_NE(nullptr, channel(1)->chainEnd) << c.input1 << " " << c.fmax1;
        EXPECT_EQ(c.shared, channel(0)->chainEnd == channel(1)->chainEnd)
            << c.input1 << " " << c.fmax1;
        EXPECT_EQ(rig.inputs[static_cast<std::size_t>(c.input1)].get(),
                  PathTo(channel(1)->chainEnd).front())
            << c.input1;
        DetachAll();
    }
}

TEST_F(ChainTest, EveryGateHangsOnTheOneTriggerWithTheRecordLayout) {
    for (int input1 : {0, 1}) {
        TwoChannels(0, input1);
        Build();
        Trigger();
        VAZModule* trigger = channel(0)->triggerModule;
        ASSERT_NE(nullptr, trigger) << input1;
        EXPECT_EQ(channel(0)->chainEnd, trigger->GetParent()) << input1;
        std::vector<VAZModule*> gates;
        for (int i = 0; i < 2; ++i) {
            OskelChannel* c = channel(i);
            auto* gate = dynamic_cast<VAZGate*>(c->gatedEndpoint->GetParent());
            ASSERT_NE(nullptr, gate) << input1 << " " << i;
            EXPECT_EQ(c->gateModule, gate);
            EXPECT_EQ(c->chainEnd, gate->GetParent()) << input1 << " " << i;
            EXPECT_EQ(trigger, gate->GetTriggerParent()) << input1 << " " << i;
            EXPECT_EQ(form()->recordSamples, gate->GetNumValuesToCopy()) << input1 << " " << i;
            EXPECT_GT(gate->GetNumValuesToCopy(), 0);
            EXPECT_NEAR(form()->pretriggerTime, gate->GetPretrigger_sec(), 1e-9);
            gates.push_back(gate);
        }
        // Channels on one chain read one gate.
        EXPECT_EQ(input1 == 0, gates[0] == gates[1]) << input1;
        DetachAll();
    }
}

TEST_F(ChainTest, DetachingLeavesTheGraphAndForgetsTheTrigger) {
    TwoChannels(0, 1);
    Build();
    Trigger();
    ASSERT_TRUE(channel(0)->armed);
    const int length = channel(0)->recordLength;
    // A complete record can be played once the run has ended.
    channel(0)->completeRecords = 1;
    ASSERT_NE(2, channel(0)->signalFrame->PlayState());
    channel(0)->Detach();
    EXPECT_EQ(2, channel(0)->signalFrame->PlayState());
    EXPECT_EQ(nullptr, channel(0)->streamEndpoint->GetParent());
    EXPECT_EQ(nullptr, channel(0)->gatedEndpoint->GetParent());
    EXPECT_EQ(nullptr, channel(0)->triggerModule);
    EXPECT_FALSE(channel(0)->armed);
    // The records stay for the last picture.
    EXPECT_EQ(length, channel(0)->recordLength);
    // The other channel goes on.
    EXPECT_NE(nullptr, channel(1)->streamEndpoint->GetParent());
    EXPECT_NE(nullptr, channel(1)->gatedEndpoint->GetParent());
    // Without a complete record there is nothing to play.
    channel(1)->Detach();
    EXPECT_NE(2, channel(1)->signalFrame->PlayState());
}

TEST_F(ChainTest, AHiddenChannelBuildsNothing) {
    ASSERT_FALSE(channel(2)->shown);
    channel(2)->BuildChain();
    EXPECT_EQ(nullptr, channel(2)->chainEnd);
    EXPECT_EQ(nullptr, channel(2)->streamEndpoint->GetParent());
    EXPECT_EQ(nullptr, channel(2)->gatedEndpoint->GetParent());
    EXPECT_FALSE(channel(2)->armed);
    EXPECT_EQ(0, channel(2)->recordLength);
}

TEST_F(ChainTest, OrderTrackingFollowsTheDecimatedSpeedInput) {
    // Signal on the second input, speed on the first: a digital parent equal
    // to the signal parent would count as none.
    rig.Apply({rig.InputLine(0, 1)});
    ASSERT_EQ(rig.inputs[1].get(), channel()->ActiveInput());
    VAZModule* speedInput = rig.inputs[0].get();
    form()->displayMode = 1;
    form()->signalOrbitFrame->filterMode = 1;
    form()->signalOrbitFrame->orderRatio = 2.0;
    for (int row : {0, 1}) {
        memory()->ComboBox_MaxFrequencies->SetItemIndex(row);
        const int decimation = memory()->GetDecimation();
        channel()->BuildChain();
        auto* tracker = dynamic_cast<VAZTrackingBP*>(channel()->chainEnd);
        ASSERT_NE(nullptr, tracker) << row;
        EXPECT_DOUBLE_EQ(2.0, tracker->GetFrequencyFactor()) << row;
        VAZModule* speed = tracker->GetDigitalParent();
        ASSERT_NE(nullptr, speed) << row;
        if (decimation == 1) {
            EXPECT_EQ(speedInput, speed) << row;
        } else {
            auto* down = dynamic_cast<VAZDigitalDown*>(speed);
            ASSERT_NE(nullptr, down) << row;
            EXPECT_EQ(decimation, down->GetDownFactor()) << row;
            EXPECT_EQ(speedInput, down->GetParent()) << row;
        }
        channel()->Detach();
    }
}

TEST_F(ChainTest, RecordsOfTwoInputsStartAtTheSameTriggerInstant) {
    // Sine on the first input, cosine on the second, through equal chains:
    // at the rising zero crossing that triggers, the cosine is at its peak.
    constexpr double a = 1000.0;
    constexpr double f = 50.0;
    rig.SetTones(0, {{a, f, 0.0}});
    rig.SetTones(1, {{a, f, std::numbers::pi / 2.0}});
    TwoChannels(0, 1);
    // Two records each, so that the next trigger fills the other one.
    rig.Apply({"StatisticsOn 0=1", "StatCount 0=2", "StatisticsOn 1=1", "StatCount 1=2"});
    ASSERT_EQ(0, rig.SwitchOn());
    ASSERT_EQ(2, channel(0)->recordCount);
    for (int cycle = 0; cycle < 40 && channel(1)->completeRecords == 0; ++cycle)
        rig.Cycle();
    ASSERT_EQ(1, channel(0)->completeRecords);
    ASSERT_EQ(1, channel(1)->completeRecords);
    const int pre = form()->pretriggerSamples;
    ASSERT_GT(pre, 0);
    const std::vector<float>& x = channel(0)->records[0];
    const std::vector<float>& y = channel(1)->records[0];
    const double kx = channel(0)->streamEndpoint->GetSIMultiplier();
    const double ky = channel(1)->streamEndpoint->GetSIMultiplier();
    EXPECT_LT(x[static_cast<std::size_t>(pre - 1)], 0.0f);
    EXPECT_GE(x[static_cast<std::size_t>(pre)], 0.0f);
    EXPECT_NEAR(a, y[static_cast<std::size_t>(pre)] * ky, 0.01 * a);
    EXPECT_NEAR(a, *std::max_element(x.begin(), x.end()) * kx, 0.02 * a);
}

} // namespace
