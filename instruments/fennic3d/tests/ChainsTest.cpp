// The engine graph the window and its channel build under the input: the
// digital trigger (decimated or not), the trigger gate of each mode with the
// values it copies, the analog trigger's level chain and the trigger module
// that follows its settling, and that starting again reuses every module.
#include "Fennic3DChainSupport.h"
#include "Fennic3DRigSupport.h"

#include "FennicSignalFrames.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

using fennic3d_rig::ClassOf;
using fennic3d_rig::Num;

// The parameters the chain builders choose, for the classes these tests
// look at.
std::string Parameters(VAZModule& m) {
    if (auto* g = dynamic_cast<VAZGate*>(&m))
        return "n=" + std::to_string(g->GetNumValuesToCopy()) +
               " pre=" + Num(g->GetPretrigger_sec());
    if (auto* t = dynamic_cast<TVRATrig*>(&m))
        return "level=" + Num(t->GetTriggerLevel()) + " dead=" + Num(t->GetDeadTime());
    if (auto* t = dynamic_cast<TVRDTrig*>(&m))
        return std::string("rising=") + (t->GetEdgePolarity() ? "1" : "0") +
               " dead=" + Num(t->GetDeadTime());
    if (auto* d = dynamic_cast<TVRTPFIRd*>(&m))
        return "fc=" + Num(d->GetCutOffFrequency1());
    if (dynamic_cast<VAZPeakAbs*>(&m) != nullptr)
        return "t=" + Num(m.GetRBProcessTime());
    return {};
}

// The subtree under a module as indented lines; the window's and the
// channel's endpoints by name, a module met again as a reference.
class GraphText {
public:
    explicit GraphText(const Fennic3DRig& rig) {
        names_[rig.form->digitalLevelEndpoint] = "[digital level]";
        names_[rig.form->speedEndpoint] = "[speed]";
        names_[rig.Channel()->SpectrumEndpoint] = "[spectrum]";
        names_[rig.Channel()->LevelEndpoint] = "[level]";
    }
    std::string Of(VAZModule& root) {
        Children(root, 0);
        return out_.str();
    }

private:
    void Children(VAZModule& m, int depth) {
        for (const VAZModule::ModuleInfo& info : m.GetConnectedModuleList()) {
            out_ << std::string(static_cast<std::size_t>(2 * depth), ' ');
            VAZModule& child = *info.module;
            if (auto name = names_.find(&child); name != names_.end()) {
                out_ << name->second << "\n";
                continue;
            }
            if (auto seen = ids_.find(&child); seen != ids_.end()) {
                out_ << "-> #" << seen->second << "\n";
                continue;
            }
            const int id = static_cast<int>(ids_.size()) + 1;
            ids_[&child] = id;
            const std::string parameters = Parameters(child);
            out_ << "#" << id << " " << ClassOf(child)
                 << (parameters.empty() ? "" : " " + parameters) << "\n";
            Children(child, depth + 1);
        }
    }

    std::map<const VAZModule*, std::string> names_;
    std::map<const VAZModule*, int> ids_;
    std::ostringstream out_;
};

// Modules of a class anywhere under root, each counted once.
template <class M> int CountUnder(VAZModule& root) {
    std::map<const VAZModule*, bool> seen;
    int count = 0;
    std::vector<VAZModule*> open{&root};
    while (!open.empty()) {
        VAZModule* m = open.back();
        open.pop_back();
        for (const VAZModule::ModuleInfo& info : m->GetConnectedModuleList()) {
            if (seen[info.module])
                continue;
            seen[info.module] = true;
            if (dynamic_cast<M*>(info.module) != nullptr)
                ++count;
            open.push_back(info.module);
        }
    }
    return count;
}

class ChainsTest : public ::testing::Test {
protected:
    explicit ChainsTest(double rate = 2048.0) : rig(RigOptions{450, 4, rate, 8.0, 4, false, 0}) {}

    VAZInput& Input() { return *rig.inputs.front(); }
    std::string Graph() { return GraphText(rig).Of(Input()); }

    void TriggerOn(int mode, bool digital) {
        rig.form->triggerMode = mode;
        rig.form->RadioButton_digital->SetChecked(digital);
        rig.form->RadioButton_analog->SetChecked(!digital);
    }

    Fennic3DRig rig;
};

class DigitalTriggerTest : public ChainsTest {
protected:
    DigitalTriggerTest() : ChainsTest(1000.0) {}
};

TEST_F(DigitalTriggerTest, DecimatesOnlyWhenAQuarterOfTheRateLiesAboveTheAnalysedRange) {
    struct Case {
        double analysedMax;
        const char* graph;
    };
    // fs/4 = 250 Hz: above 200 Hz the digital signal is decimated first.
    const Case cases[] = {
        {200.0,
         "#1 VAZDigitalDown\n"
         "  #2 TVRDTrig rising=1 dead=0.5\n"
         "[digital level]\n"},
        {300.0,
         "#1 TVRDTrig rising=1 dead=0.5\n"
         "[digital level]\n"},
    };
    for (const Case& c : cases) {
        TriggerOn(1, true);
        rig.form->analysedMax = c.analysedMax;
        rig.form->blockTime = 0.5;
        rig.form->BuildTriggerChain();
        EXPECT_EQ(Graph(), c.graph) << c.analysedMax;
        EXPECT_NE(rig.form->triggerModule, nullptr);
        EXPECT_EQ(dynamic_cast<TVRDTrig*>(rig.form->triggerModule) != nullptr, true);
        EXPECT_FALSE(rig.form->settling);
        Input().DisconnectAllChildModules();
    }
}

TEST_F(ChainsTest, TriggerOffBuildsNoTriggerChainAndForgetsAnEarlierModule) {
    TriggerOn(1, true);
    rig.form->BuildTriggerChain();
    ASSERT_NE(rig.form->triggerModule, nullptr);
    Input().DisconnectAllChildModules();
    TriggerOn(0, true);
    rig.form->BuildTriggerChain();
    EXPECT_EQ(rig.form->triggerModule, nullptr);
    EXPECT_EQ(Graph(), "");
}

TEST_F(ChainsTest, GateCopiesOneFftBlockTimesTheDecimationBehindIt) {
    // The digital trigger of each mode: the gate sits in front of the FFT
    // and copies 2 N values, times the decimation that follows it (envelope
    // mode decimates after demodulation).
    struct Case {
        int mode;
        int factorAfterGate;
    };
    const Case cases[] = {{0, 1}, {1, 0}, {2, 1}};
    for (const Case& c : cases) {
        rig.form->mode = c.mode;
        TriggerOn(1, true);
        rig.form->pretriggerTime = 0.25;
        rig.form->BuildTriggerChain();
        ASSERT_NE(rig.form->triggerModule, nullptr);
        Fennic3DChannel* channel = rig.Channel();
        channel->FMax = rig.form->analysedMax;
        channel->BuildChain();
        // The gate hangs under the chain and, as its second parent, under
        // the trigger: count it once.
        std::set<VAZModule*> gates;
        std::vector<VAZModule*> open{&Input()};
        while (!open.empty()) {
            VAZModule* m = open.back();
            open.pop_back();
            for (const VAZModule::ModuleInfo& info : m->GetConnectedModuleList()) {
                if (dynamic_cast<VAZGate*>(info.module) != nullptr)
                    gates.insert(info.module);
                open.push_back(info.module);
            }
        }
        ASSERT_EQ(gates.size(), 1u) << "mode " << c.mode << "\n" << Graph();
        auto* gate = dynamic_cast<VAZGate*>(*gates.begin());
        EXPECT_NEAR(gate->GetPretrigger_sec(), 0.25, 1e-12);
        // The module after the gate tells the decimation.
        int factor = 1;
        for (const VAZModule::ModuleInfo& info : gate->GetConnectedModuleList())
            if (auto* fir = dynamic_cast<TVRTPFIRd*>(info.module))
                factor = std::max(fir->GetDownFactor(), 1);
        if (c.factorAfterGate != 0) {
            EXPECT_EQ(factor, c.factorAfterGate) << "mode " << c.mode;
        }
        EXPECT_EQ(gate->GetNumValuesToCopy(), 2 * rig.form->linesInternal * factor)
            << "mode " << c.mode << "\n" << Graph();
        bool fftBehind = false;
        std::vector<VAZModule*> below{gate};
        while (!below.empty()) {
            VAZModule* m = below.back();
            below.pop_back();
            for (const VAZModule::ModuleInfo& info : m->GetConnectedModuleList()) {
                fftBehind = fftBehind || dynamic_cast<TVRFFTPro*>(info.module) != nullptr;
                below.push_back(info.module);
            }
        }
        EXPECT_TRUE(fftBehind) << "mode " << c.mode;
        rig.Channel()->SpectrumEndpoint->DisconnectFromParent();
        Input().DisconnectAllChildModules();
    }
}

TEST_F(ChainsTest, TriggerWithoutModuleLeavesTheChainUngated) {
    // The digital trigger needs the digital input; without its module the
    // channel measures untriggered rather than never.
    TriggerOn(1, true);
    rig.form->triggerModule = nullptr;
    rig.Channel()->FMax = rig.form->analysedMax;
    rig.Channel()->BuildChain();
    EXPECT_EQ(CountUnder<VAZGate>(Input()), 0);
    EXPECT_EQ(CountUnder<TVRFFTPro>(Input()), 1);
}

TEST_F(ChainsTest, StartingTwiceKeepsOneModuleOfEachKind) {
    TriggerOn(1, true);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->SwitchedOn) << "start refused";
    const std::string first = Graph();
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(Graph(), first);
    EXPECT_EQ(CountUnder<TVRDTrig>(Input()), 1);
    EXPECT_EQ(CountUnder<VAZGate>(Input()), 1);
    EXPECT_EQ(CountUnder<TVRFFTPro>(Input()), 1);
    // The digital level endpoint hangs on the input itself.
    EXPECT_EQ(rig.form->digitalLevelEndpoint->GetParent(), &Input());
    // Stopping detaches the window's endpoints and forgets the trigger.
    rig.SwitchOff();
    EXPECT_EQ(rig.form->digitalLevelEndpoint->GetParent(), nullptr);
    EXPECT_EQ(rig.form->speedEndpoint->GetParent(), nullptr);
    EXPECT_EQ(rig.form->triggerModule, nullptr);
}

TEST_F(ChainsTest, SpeedChainIsNotBuiltWhileNoFrameNeedsTheSpeed) {
    // The markers and bearing frames that ask for the speed come later; a
    // speed chain left from before is removed at the next update.
    VAZVector* vector = nullptr;
    VAZAutoConnect(vector, &Input(), 10.0, -1, 1, nullptr);
    ASSERT_NE(vector, nullptr);
    const auto mask = static_cast<unsigned char>(1u << rig.form->speedEndpoint->GetNativeInput());
    vector->ConnectChildModule(rig.form->speedEndpoint, mask, false);
    ASSERT_NE(rig.form->speedEndpoint->GetParent(), nullptr);
    rig.form->UpdateSpeedChain();
    EXPECT_EQ(rig.form->speedEndpoint->GetParent(), nullptr);
    rig.form->UpdateSpeedChain();
    EXPECT_EQ(rig.form->speedEndpoint->GetParent(), nullptr);
}

TEST_F(ChainsTest, AnalogTriggerSettlesOnItsLevelChainThenArmsTheTrigger) {
    // FFT mode: band pass over the analysed range, rectifier, peak over one
    // display period, level endpoint; the settling time is order / fmin.
    TriggerOn(1, false);
    rig.form->analysedMin = 10.0;
    rig.form->analysedMax = 500.0;
    rig.form->triggerLevel = 2.0;
    rig.form->BuildTriggerChain();
    EXPECT_TRUE(rig.form->settling);
    EXPECT_EQ(rig.form->triggerModule, nullptr);
    EXPECT_NEAR(rig.form->TimerPanel1->RemainingTime, 4.0 / 10.0, 1e-12);
    ASSERT_NE(rig.Channel()->LevelEndpoint->GetParent(), nullptr);
    VAZModule* peak = rig.Channel()->LevelEndpoint->GetParent();
    EXPECT_NE(dynamic_cast<VAZPeakAbs*>(peak), nullptr);
    EXPECT_NE(dynamic_cast<VAZRect*>(peak->GetParent()), nullptr);
    EXPECT_EQ(CountUnder<VAZGate>(Input()), 0);

    rig.Channel()->BuildTriggerChain();
    auto* trigger = dynamic_cast<TVRATrig*>(rig.form->triggerModule);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetParent(), peak->GetParent());
    EXPECT_NEAR(trigger->GetTriggerLevel(), rig.Channel()->GetTriggerLevelSI(), 1e-12);
    EXPECT_NEAR(trigger->GetDeadTime(), rig.form->blockTime, 1e-9);
}

TEST_F(ChainsTest, LevelCaptionFollowsTheUnitOfTheTriggerChannel) {
    TFrame_SignalFyx* frame = rig.Channel()->GetSignalFrame();
    ASSERT_NE(frame, nullptr);
    // The last unit the list offers, whatever the measurand.
    const int last = frame->ComboBox_Unit->Items()->Count() - 1;
    ASSERT_GE(last, 0);
    frame->ComboBox_Unit->SetItemIndex(last);
    frame->ApplyUnit();
    const UnicodeString unit = frame->GetUnitText();
    ASSERT_FALSE(unit.IsEmpty());
    TriggerOn(1, false);
    rig.form->UpdateTriggerLevelCaption();
    EXPECT_EQ(rig.form->GroupBox_TriggerLevel->Caption(), " Pegel [" + unit + "] ");
    TriggerOn(1, true);
    rig.form->UpdateTriggerLevelCaption();
    EXPECT_EQ(rig.form->GroupBox_TriggerLevel->Caption(), " Pegel <binär> ");
}

TEST_F(ChainsTest, TriggerLevelInSiUnits) {
    struct Case {
        double level;
        bool dB;
        double unitFactor;
        double si;
    };
    const Case cases[] = {
        {2.0, false, 1.0, 2.0},
        {2.0, false, 1000.0, 0.002},
        {40.0, true, 1.0, 100.0},
        {20.0, true, 10.0, 1.0},
    };
    for (const Case& c : cases) {
        rig.form->triggerLevel = c.level;
        rig.Channel()->DBDisplay = c.dB;
        rig.Channel()->LevelUnitFactor = c.unitFactor;
        EXPECT_NEAR(rig.Channel()->GetTriggerLevelSI(), c.si, 1e-9 * c.si) << c.level;
    }
}

TEST_F(ChainsTest, AnalogTriggerArmsAfterTheSettlingCyclesAndGatesTheSpectrum) {
    TriggerOn(1, false);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->SwitchedOn) << "start refused";
    ASSERT_TRUE(rig.form->settling);
    const double settle = rig.form->TimerPanel1->RemainingTime;
    ASSERT_GT(settle, 0.0);
    EXPECT_EQ(CountUnder<TVRFFTPro>(Input()), 0);
    // The target measuring time includes the settling.
    EXPECT_NEAR(rig.form->MaxMeasuringTime, rig.form->measuringDuration + settle, 1e-9);
    const int cycles = static_cast<int>(std::ceil(settle * rig.Options().frameRate)) + 1;
    for (int i = 0; i < cycles && rig.form->settling; ++i)
        rig.Cycle();
    EXPECT_FALSE(rig.form->settling);
    EXPECT_NE(dynamic_cast<TVRATrig*>(rig.form->triggerModule), nullptr);
    EXPECT_EQ(CountUnder<TVRATrig>(Input()), 1);
    EXPECT_EQ(CountUnder<VAZGate>(Input()), 1);
    EXPECT_EQ(CountUnder<TVRFFTPro>(Input()), 1);
}

} // namespace
