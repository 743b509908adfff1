// The engine chains that the human and ship vibration channels build under
// their input for a mode: band limits and weighting of the axis, the value
// modules with their endpoints, the spectrum branch of the spectrum types
// and what the start of the evaluation and the end of the averaging wait do
// to it.
#include "ChannelRig.h"
#include "Pellam20283Channel.h"
#include "Pellam2631Channel.h"
#include "Pellam5349Channel.h"
#include "Pellam6954Channel.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

std::string ChannelChainClassOf(const VAZModule& m) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(m).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name != nullptr ? name : typeid(m).name();
    std::free(name);
    return text;
}

std::string ChannelChainNum(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", v);
    return buffer;
}

// "input > A(x) > B ..." from the input down to the endpoint's parent; ""
// when the endpoint hangs nowhere.
std::string ChannelChainPath(const VAZModule* endpoint) {
    if (endpoint == nullptr)
        return "(no endpoint)";
    std::vector<std::string> names;
    for (VAZModule* m = endpoint->GetParent(); m != nullptr; m = m->GetParent()) {
        std::string name = ChannelChainClassOf(*m);
        if (dynamic_cast<VAZInput*>(m) != nullptr)
            name = "input";
        else if (auto* d = dynamic_cast<TVRTPIIRd*>(m))
            name += "(" + ChannelChainNum(d->GetCutOffFrequency()) + ")";
        else if (auto* f = dynamic_cast<TVRIIR*>(m))
            name += "(" + ChannelChainNum(f->GetCutOffFrequency1()) + "," +
                    std::to_string(f->GetFilterOrder()) + ")";
        else if (auto* w = dynamic_cast<TVRIIR8041*>(m))
            name += "(" + std::to_string(w->GetFilterType()) + ")";
        else if (auto* s = dynamic_cast<VAZWeight8041*>(m))
            name += "(" + std::to_string(s->GetFilterType()) + ")";
        else if (auto* r = dynamic_cast<TVRTRMS*>(m))
            name += "(" + ChannelChainNum(r->GetRBProcessTime()) + ")";
        names.insert(names.begin(), name);
    }
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " > ") + name;
    return text;
}

// Band limits of the weightings, written out independently of the catalogue.
const std::string kBand = "input > TVRTPIIR(100,2) > TVRHPIIR(0.4,2)";
const std::string kHandArmBand = "input > TVRTPIIR(1259,2) > TVRHPIIR(6.31,2)";

TEST(ChannelChainTest, WholeBodyValueChainsPerModeAndAxis) {
    struct Case {
        int mode, axis;
        std::string weighted; // the chain head
        bool valueModules;
    } cases[] = {
        // ISO 2631-1 health, seat: Wd on X, Wk on Z.
        {13, 0, kBand + " > TVRIIR8041(4)", true},
        {13, 2, kBand + " > TVRIIR8041(10)", true},
        // Backrest: Wc on X.
        {14, 0, kBand + " > TVRIIR8041(3)", true},
        // Motion sickness: Wf with its own band 0.08 to 0.63 Hz.
        {28, 2, "input > TVRTPIIR(0.63,2) > TVRHPIIR(0.08,2) > TVRIIR8041(6)", true},
        // ISO 2631-2 buildings: Wm from 10^-0.1 Hz.
        {31, 1, "input > TVRTPIIR(100,2) > TVRHPIIR(0.7943,2) > TVRIIR8041(12)", true},
        // The special procedure (standard 8): Wk on Z.
        {97, 2, kBand + " > TVRIIR8041(10)", true},
        // ISO 2631-5 (standard 6): the filters only, no values.
        {48, 2, kBand, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " axis " + std::to_string(c.axis));
        channel_rig::ChannelRigT<Pellam2631Channel> rig({160, 8000.0, 10.0});
        ASSERT_EQ(rig.Choose(c.mode, c.axis), 0);
        Pellam2631Channel& ch = rig.channel();
        const std::string head = c.valueModules ? c.weighted : "";
        EXPECT_EQ(ChannelChainPath(ch.Slot(1)), c.valueModules ? head + " > VAZIvTRMS" : "");
        EXPECT_EQ(ChannelChainPath(ch.Slot(2)), c.valueModules ? head + " > VAZIvPeakAbs" : "");
        // The running RMS takes the window's integration time (1 s).
        EXPECT_EQ(ChannelChainPath(ch.Slot(3)), c.valueModules ? head + " > TVRTRMS(1)" : "");
        EXPECT_EQ(ChannelChainPath(ch.Slot(4)), c.valueModules ? head + " > VAZIvVDV" : "");
        ASSERT_NE(ch.ChainHead, nullptr);
        // The chain head is the weighted end even without value modules.
        VAZEndpoint probe;
        ch.ChainHead->ConnectChildModule(&probe, VAZDataTypeBit(probe.GetNativeInput()), false);
        EXPECT_EQ(ChannelChainPath(&probe), c.weighted);
        probe.DisconnectFromParent();
        // Type 160 has no spectrum branch.
        EXPECT_EQ(ch.Slot(19), nullptr);
        EXPECT_EQ(ch.MagnitudeModule, nullptr);
    }
}

TEST(ChannelChainTest, RunningRmsTakesTheIntegrationTimeOfTheWindow) {
    channel_rig::ChannelRigT<Pellam2631Channel> rig({160, 8000.0, 10.0});
    rig.window->VrNumEdit_IntegrationTimeConstant->SetValue(0.25);
    ASSERT_EQ(rig.Choose(13, 2), 0);
    EXPECT_EQ(ChannelChainPath(rig.channel().Slot(3)), kBand + " > TVRIIR8041(10) > TVRTRMS(0.25)");
    EXPECT_DOUBLE_EQ(rig.channel().TimeConstant, 0.25);
}

TEST(ChannelChainTest, HandArmAndShipChannelsCarryTheIntervalRmsOnly) {
    {
        channel_rig::ChannelRigT<Pellam5349Channel> rig({140, 8000.0, 10.0});
        // All axes Wh; the unweighted hand-arm mode keeps the Wh band.
        ASSERT_EQ(rig.Choose(50, 1), 0);
        EXPECT_EQ(ChannelChainPath(rig.channel().Slot(1)), kHandArmBand + " > TVRIIR8041(7) > VAZIvTRMS");
        EXPECT_EQ(rig.channel().Slot(2), nullptr);
        ASSERT_EQ(rig.Choose(79, 1), 0);
        EXPECT_EQ(ChannelChainPath(rig.channel().Slot(1)), kHandArmBand + " > VAZIvTRMS");
    }
    {
        // Wm keeps its own band from 10^-0.1 Hz.
        channel_rig::ChannelRigT<Pellam6954Channel> rig({151, 8000.0, 10.0});
        ASSERT_EQ(rig.Choose(83, 0), 0);
        EXPECT_EQ(ChannelChainPath(rig.channel().Slot(1)),
                  "input > TVRTPIIR(100,2) > TVRHPIIR(0.7943,2) > TVRIIR8041(12) > VAZIvTRMS");
        EXPECT_EQ(rig.channel().Slot(3), nullptr);
    }
    {
        // The unweighted ship mode: the band 0.4 to 100 Hz, no weighting.
        channel_rig::ChannelRigT<Pellam20283Channel> rig({153, 8000.0, 10.0});
        ASSERT_EQ(rig.Choose(99, 2), 0);
        EXPECT_EQ(ChannelChainPath(rig.channel().Slot(1)), kBand + " > VAZIvTRMS");
    }
}

TEST(ChannelChainTest, SpectrumBranchOfTheSpectrumTypes) {
    struct Case {
        const char* name;
        int type, mode, axis;
        double rate;
        std::string magnitude;   // path of both spectrum endpoints at switch-on
        std::string weightedEnd; // the weighting after the average of spectrum 2
        double lineSpacing;      // at most 1 / T
    } cases[] = {
        // Whole-body: decimation at 800 Hz, T = 9 s.
        {"whole-body 8 kHz", 161, 13, 2, 8000.0, "input > TVRTPIIRd(800) > TVRFFT > VAZMag",
         " > VAZWeight8041(10)", 1.0 / 9.0},
        // Hand-arm: fmax 1250 Hz, T = 1 s.
        {"hand-arm 8 kHz", 141, 50, 0, 8000.0, "input > TVRTPIIRd(2500) > TVRFFT > VAZMag",
         " > VAZWeight8041(7)", 1.0},
        // Below 1600 samples/s the FFT hangs under the input itself.
        {"whole-body 1 kHz", 161, 13, 0, 1000.0, "input > TVRFFT > VAZMag", " > VAZWeight8041(4)",
         1.0 / 9.0},
        // Ship velocity mode: integration before the magnitude.
        {"ship velocity", 152, 86, 1, 8000.0,
         "input > TVRTPIIRd(800) > TVRFFT > VAZIntF > VAZMag", " > VAZWeight8041(12)", 1.0 / 9.0},
        {"ship acceleration", 154, 258, 1, 8000.0, "input > TVRTPIIRd(800) > TVRFFT > VAZMag",
         " > VAZWeight8041(12)", 1.0 / 9.0},
        // Unweighted ship mode: no weighting after the average.
        {"ship unweighted", 154, 99, 1, 8000.0, "input > TVRTPIIRd(800) > TVRFFT > VAZMag", "",
         1.0 / 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto check = [&](auto& rig) {
            const bool handArm = c.type == 141;
            rig.settings.upperFrequency = handArm ? 1250.0 : 400.0;
            rig.settings.waitSeconds = handArm ? 1.0 : 9.0;
            ASSERT_EQ(rig.Choose(c.mode, c.axis), 0);
            auto& ch = rig.channel();
            EXPECT_EQ(ChannelChainPath(ch.Slot(19)), c.magnitude);
            EXPECT_EQ(ChannelChainPath(ch.Slot(20)), c.magnitude);
            EXPECT_LE(ch.LineSpacing1, c.lineSpacing * (1 + 1e-9));
            EXPECT_GT(ch.LineSpacing1, c.lineSpacing / 2);
            EXPECT_EQ(ch.LineSpacing2, ch.LineSpacing1);
            // The half spectrum of a power-of-two FFT: line count × spacing
            // is half the FFT's input rate.
            EXPECT_NEAR(ch.LineCount1 * ch.LineSpacing1, ch.SpectrumRate1 / 2, 1e-6);
            EXPECT_EQ(ch.SpectrumLines1, ch.LineCount1 + 1);
            EXPECT_EQ(ch.SpectrumLines2, ch.LineCount2 + 1);
            ASSERT_NE(ch.Spectrum1, nullptr);
            EXPECT_FLOAT_EQ(ch.Spectrum1[0], 1e-35f);
            EXPECT_FLOAT_EQ(ch.Spectrum2[static_cast<std::size_t>(ch.SpectrumLines2 - 1)], 1e-35f);
            EXPECT_TRUE(ch.AutoScalePending1);
            EXPECT_TRUE(ch.AutoScalePending2);

            ch.ConnectWeightedAverage();
            EXPECT_EQ(ChannelChainPath(ch.Slot(19)), c.magnitude + " > VAZIvAvgMag");
            EXPECT_EQ(ChannelChainPath(ch.Slot(20)), c.magnitude + " > VAZIvAvgMag" + c.weightedEnd);
            // Each call averages anew: a second call makes new averages.
            VAZModule* first = ch.Slot(19)->GetParent();
            ch.ConnectWeightedAverage();
            EXPECT_NE(ch.Slot(19)->GetParent(), first);
            EXPECT_EQ(ChannelChainPath(ch.Slot(19)), c.magnitude + " > VAZIvAvgMag");
            // The earlier averages went with their endpoints.
            EXPECT_EQ(ch.MagnitudeModule->GetNumConnected(), 2u);
        };
        if (c.type == 161) {
            channel_rig::ChannelRigT<Pellam2631Channel> rig({c.type, c.rate, 10.0});
            check(rig);
        } else if (c.type == 141) {
            channel_rig::ChannelRigT<Pellam5349Channel> rig({c.type, c.rate, 10.0});
            check(rig);
        } else if (c.type == 152) {
            channel_rig::ChannelRigT<Pellam6954Channel> rig({c.type, c.rate, 10.0});
            check(rig);
        } else {
            channel_rig::ChannelRigT<Pellam20283Channel> rig({c.type, c.rate, 10.0});
            check(rig);
        }
    }
}

TEST(ChannelChainTest, OnlyTheOwnSpectrumTypeGetsSpectrumEndpoints) {
    // 152 is the DIN ISO 6954 spectrum type: the ISO 20283-5 channel in a
    // type-152 window builds no branch, and the reverse.
    channel_rig::ChannelRigT<Pellam20283Channel> rig({152, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(258, 0), 0);
    EXPECT_EQ(rig.channel().Slot(19), nullptr);
    EXPECT_EQ(rig.channel().MagnitudeModule, nullptr);
    channel_rig::ChannelRigT<Pellam6954Channel> other({154, 8000.0, 10.0});
    ASSERT_EQ(other.Choose(83, 0), 0);
    EXPECT_EQ(other.channel().Slot(19), nullptr);
}

TEST(ChannelChainTest, ReleaseAndRebuild) {
    channel_rig::ChannelRigT<Pellam2631Channel> rig({161, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(13, 2), 0);
    Pellam2631Channel& ch = rig.channel();
    ASSERT_EQ(ch.ReleaseChain(), 0);
    // Idle: slot 1 straight under the input, the other value endpoints free.
    EXPECT_EQ(ChannelChainPath(ch.Slot(1)), "input");
    EXPECT_EQ(ChannelChainPath(ch.Slot(2)), "");
    EXPECT_EQ(ch.ChainHead, nullptr);
    // A rebuild takes slot 1 off the input again.
    ASSERT_EQ(ch.RebuildChain(), 0);
    EXPECT_EQ(ChannelChainPath(ch.Slot(1)), kBand + " > TVRIIR8041(10) > VAZIvTRMS");
    EXPECT_EQ(rig.inputs[2]->GetNumConnected(), 2u) << "the filter chain and the decimator";
    // An unticked axis releases its chain and answers -105 (X stays ticked:
    // the window keeps one axis active).
    rig.window->Axis(0)->CheckBox_Active->SetChecked(true);
    ch.CheckBox_Active->SetChecked(false);
    ASSERT_FALSE(ch.IsAxisActive());
    EXPECT_EQ(ch.RebuildChain(), -105);
    EXPECT_EQ(ChannelChainPath(ch.Slot(1)), "input");
    EXPECT_EQ(ch.ChainHead, nullptr);
}

TEST(ChannelChainTest, AxisWhoseInputWentAwayAveragesNothing) {
    channel_rig::ChannelRigT<Pellam2631Channel> rig({161, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(13, 0), 0);
    Pellam2631Channel& ch = rig.channel();
    ASSERT_NE(ch.MagnitudeModule, nullptr);
    ch.ReleaseChain();
    // The front end goes: the manager tears down the input's modules, the
    // selection forgets the input; the axis stays ticked.
    rig.inputs[0]->DisconnectAllChildModules();
    ch.GetInput24()->ClearInput();
    ASSERT_EQ(ch.EngineInput(), nullptr);
    // The next run builds no branch on this axis, and the end of the
    // averaging wait leaves its spectrum endpoints alone.
    ch.RebuildChain();
    EXPECT_EQ(ch.MagnitudeModule, nullptr);
    ch.ConnectWeightedAverage();
    EXPECT_EQ(ch.Slot(19)->GetParent(), nullptr);
    EXPECT_EQ(ch.Slot(20)->GetParent(), nullptr);
}

TEST(ChannelChainTest, RestartIntervalsMovesTheValueEndpointsUnderNewModules) {
    channel_rig::ChannelRigT<Pellam2631Channel> rig({160, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(13, 2), 0);
    Pellam2631Channel& ch = rig.channel();
    VAZModule* before[4];
    for (int slot = 1; slot <= 4; ++slot)
        before[slot - 1] = ch.Slot(slot)->GetParent();
    ASSERT_EQ(ch.ResetValues(), 0);
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_NE(ch.Slot(slot)->GetParent(), before[slot - 1]) << slot;
        EXPECT_EQ(ch.Slot(slot)->GetParent()->GetParent(), ch.ChainHead) << slot;
    }
    EXPECT_EQ(ChannelChainPath(ch.Slot(3)), kBand + " > TVRIIR8041(10) > TVRTRMS(1)");
    // The old interval modules are gone: the head holds the four new ones.
    EXPECT_EQ(ch.ChainHead->GetNumConnected(), 4u);
}

} // namespace
