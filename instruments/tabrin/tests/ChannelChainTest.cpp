// The chains a data logger channel builds: module kinds and parameters per
// page and parameter, the detectors after settling, the settling times,
// shared modules and what switching off leaves behind.
#include "TabrinRigSupport.h"

#include "TabrinSignalFrame.h"

#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tabrin_rig::TabrinRig;

unsigned ParentType(const VAZEndpoint* endpoint) {
    const VAZModule* parent = endpoint->GetParent();
    return parent != nullptr ? parent->GetType() : 9999u;
}

std::size_t ChildrenOfType(VAZModule* module, unsigned type) {
    std::vector<VAZModule*> found;
    module->GetConnectedModules(type, found);
    return found.size();
}

class ChannelChainTest : public ::testing::Test {
protected:
    TabrinChannel* Ch() { return rig.Channel(0); }
    TSignalFrame* Frame() { return Ch()->SignalFrame; }
    VAZInput* Input() { return rig.inputs.front().get(); }

    TabrinRig rig;
};

TEST_F(ChannelChainTest, OverallDetectorsByParameter) {
    ASSERT_TRUE(Ch()->Active);
    ASSERT_EQ(Ch()->AnalogInput(), Input());
    const struct {
        int parameter;
        unsigned detector; // 0: the filter itself stays connected
        bool spectrum;
    } cases[] = {
        {0, 0, false},
        {1, VAZModuleType::VAZPeakAbs, false},
        {2, VAZModuleType::VAZPeakPos, false},
        {3, VAZModuleType::VAZPeakNeg, false},
        {4, VAZModuleType::VAZPeakToPeak, false},
        {5, VAZModuleType::TVRTRMS, false},
        {6, VAZModuleType::VAZMagMaxf, true},
        {7, VAZModuleType::VAZSlowCalc, true},
        {8, VAZModuleType::VAZSlowCalc, false},
        {9, VAZModuleType::VAZSlowCalc, false},
        {10, VAZModuleType::VAZPeakAbs, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        Frame()->ParameterCode = c.parameter;
        Frame()->StatIndex = 0;
        ASSERT_EQ(0, Ch()->SwitchOn());
        // Settling: the filter feeds the value endpoint; the spectrum chain
        // runs only for the spectral parameters.
        ASSERT_NE(Ch()->FilterEnd, nullptr);
        EXPECT_EQ(Ch()->ValueEndpoint->GetParent(), Ch()->FilterEnd);
        EXPECT_EQ(Ch()->SpectrumEndpoint->GetParent() != nullptr, c.spectrum);
        if (c.parameter == 6) {
            EXPECT_EQ(Ch()->FilterEnd, Input()) << "no filter before the spectrum";
        }

        Ch()->AttachDetectors();
        if (c.detector == 0) {
            EXPECT_EQ(Ch()->ValueEndpoint->GetParent(), Ch()->FilterEnd);
        } else {
            EXPECT_EQ(ParentType(Ch()->ValueEndpoint), c.detector);
        }
        EXPECT_EQ(Ch()->SpectrumEndpoint->GetParent(), nullptr);
        EXPECT_EQ(ChildrenOfType(Ch()->FilterEnd, 499), c.detector == 0 ? 1u : 0u)
            << "the endpoint left the filter";

        Ch()->SwitchOff();
        EXPECT_EQ(Ch()->ValueEndpoint->GetParent(), nullptr);
        EXPECT_EQ(Input()->GetNumConnected(), 0u) << "switch-off releases the chain";
    }
}

TEST_F(ChannelChainTest, StatisticsStageBehindTheDetector) {
    const struct {
        int stat;
        unsigned module;
    } cases[] = {{1, VAZModuleType::VAZSlowMin},
                 {2, VAZModuleType::VAZSlowMean},
                 {3, VAZModuleType::VAZSlowMax}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stat);
        Frame()->ParameterCode = 5;
        Frame()->StatIndex = c.stat;
        ASSERT_EQ(0, Ch()->SwitchOn());
        Ch()->AttachDetectors();
        ASSERT_EQ(ParentType(Ch()->ValueEndpoint), c.module);
        EXPECT_EQ(Ch()->ValueEndpoint->GetParent()->GetParent()->GetType(), VAZModuleType::TVRTRMS);
        Ch()->SwitchOff();
    }
    // Momentary value without statistics: nothing is rewired.
    Frame()->ParameterCode = 0;
    Frame()->StatIndex = 0;
    ASSERT_EQ(0, Ch()->SwitchOn());
    VAZModule* before = Ch()->ValueEndpoint->GetParent();
    Ch()->AttachDetectors();
    EXPECT_EQ(Ch()->ValueEndpoint->GetParent(), before);
}

TEST_F(ChannelChainTest, SettlingTimes) {
    // Never 0 or negative for differentiated measurands.
    const struct {
        double fmin;
        int order;
        int t;
        double expected;
    } cases[] = {{10, 4, 0, 0.4}, {10, 4, 1, 0.8}, {10, 4, 2, 1.2}, {10, 4, -1, 0.4},
                 {10, 4, -2, 0.4}, {2, 2, 0, 1.0}, {0, 4, 0, 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TabrinChainSettleTime(c.fmin, c.order, c.t), c.expected)
            << c.fmin << " " << c.order << " " << c.t;

    // The bearing chain settles with order 2 and no integration; the window's
    // order 4 holds for the rest.
    Frame()->ParameterCode = 10;
    ASSERT_EQ(0, Ch()->SwitchOn());
    EXPECT_DOUBLE_EQ(Ch()->SettleTime, 1.0 / Frame()->VrNumEdit_fmin->Value() * 2);
    Ch()->SwitchOff();
    Frame()->ParameterCode = 5;
    ASSERT_EQ(0, Ch()->SwitchOn());
    EXPECT_DOUBLE_EQ(Ch()->SettleTime, 1.0 / Frame()->VrNumEdit_fmin->Value() * 4);
}

TEST_F(ChannelChainTest, EqualChannelsShareModulesAndRestartsBuildNoSecond) {
    TabrinChannel* second = rig.Channel(1);
    second->Show();
    rig.Channel(0)->CopySettingsTo(second);
    ASSERT_EQ(second->AnalogInput(), Input());
    Frame()->ParameterCode = 5;
    second->SignalFrame->ParameterCode = 5;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_EQ(0, Ch()->SwitchOn());
        ASSERT_EQ(0, second->SwitchOn());
        EXPECT_EQ(Ch()->FilterEnd, second->FilterEnd);
        EXPECT_EQ(Input()->GetNumConnected(), 1u);
        Ch()->AttachDetectors();
        second->AttachDetectors();
        EXPECT_EQ(Ch()->ValueEndpoint->GetParent(), second->ValueEndpoint->GetParent());
        Ch()->SwitchOff();
        second->SwitchOff();
        EXPECT_EQ(Input()->GetNumConnected(), 0u);
    }
}

TEST_F(ChannelChainTest, HiddenChannelBuildsNothing) {
    TabrinChannel* hidden = rig.Channel(2);
    ASSERT_FALSE(hidden->Active);
    EXPECT_EQ(0, hidden->SwitchOn());
    EXPECT_EQ(hidden->ValueEndpoint->GetParent(), nullptr);
    EXPECT_EQ(hidden->SettleTime, 0.0);
}

TEST_F(ChannelChainTest, OrderChains) {
    Frame()->PageIndex = TabrinChannel::PageOrders;
    ASSERT_NE(Ch()->TachoInput(), nullptr);
    const struct {
        int bandwidth;
        int parameter;
        unsigned vectorParent;
        unsigned last;
    } cases[] = {
        {3, 0, VAZModuleType::VAZInput, VAZModuleType::VAZAvgV},
        {0, 1, VAZModuleType::VAZTrackingBP, VAZModuleType::VAZSlowCalc},
        {2, 2, VAZModuleType::VAZTrackingBP, VAZModuleType::VAZSlowCalc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        Frame()->BwIndex = c.bandwidth;
        Frame()->FsParameterIndex = c.parameter;
        ASSERT_EQ(0, Ch()->SwitchOn());
        EXPECT_EQ(Ch()->SettleTime, 0.0);
        EXPECT_EQ(ParentType(Ch()->ValueEndpoint), c.last);
        VAZModule* m = Ch()->ValueEndpoint->GetParent();
        while (m != nullptr && m->GetType() != VAZModuleType::VAZVector)
            m = m->GetParent();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetParent()->GetType(), c.vectorParent);
        // Without integration no speed is measured for a conversion.
        EXPECT_EQ(ChildrenOfType(Ch()->TachoInput(), VAZModuleType::VAZSpeed), 0u);
        Ch()->SwitchOff();
    }
}

TEST_F(ChannelChainTest, SpeedAndSignalChains) {
    // Speed values: one speed module, the parameter picks the averaging.
    Frame()->PageIndex = TabrinChannel::PageSpeed;
    ASSERT_EQ(0, Ch()->SwitchOn());
    EXPECT_EQ(ParentType(Ch()->ValueEndpoint), VAZModuleType::VAZSpeed);
    EXPECT_EQ(Ch()->SettleTime, 0.0);
    Ch()->SwitchOff();

    rig.form->signalsMode = 1;
    for (int adaptive = 0; adaptive < 2; ++adaptive) {
        SCOPED_TRACE(adaptive);
        rig.form->dataRateMode = adaptive;
        Frame()->PageIndex = TabrinChannel::PageOverall;
        ASSERT_EQ(0, Ch()->SwitchOn());
        EXPECT_EQ(Ch()->ValueEndpoint->GetParent(), nullptr);
        ASSERT_NE(Ch()->SignalEndpoint->GetParent(), nullptr);
        EXPECT_EQ(ParentType(Ch()->SignalEndpoint) == VAZModuleType::VAZDown, adaptive == 1);
        EXPECT_GT(Ch()->SettleTime, 0.0);
        Ch()->SwitchOff();

        Frame()->PageIndex = TabrinChannel::PageSpeed;
        ASSERT_EQ(0, Ch()->SwitchOn());
        EXPECT_EQ(ParentType(Ch()->TachoEndpoint),
                  adaptive == 1 ? VAZModuleType::VAZDigitalDown : VAZModuleType::VAZInput);
        EXPECT_EQ(ParentType(Ch()->ValueEndpoint), VAZModuleType::VAZSpeed);
        EXPECT_EQ(Ch()->SettleTime, 0.0);
        Ch()->SwitchOff();
        EXPECT_EQ(Ch()->TachoEndpoint->GetParent(), nullptr);
    }
}

} // namespace
