// Values of the recorder's chains on known signals of the test device,
// against values worked out from the signal's own parameters.
#include "ChainRigSupport.h"
#include "RivloRigSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using rivlo_chain_rig::ChainRig;
using rivlo_chain_rig::kPi;

class ChainValueTest : public ::testing::Test {
protected:
    // Builds the wideband chain, settles, attaches the detector and runs on.
    double Wideband(int p, double t = 0.5, int cycles = 25) {
        rig.Wideband(p, 10.0, 1000.0, t);
        channel()->BuildWidebandChain();
        rig.Cycles(5);
        channel()->AttachSecondStage();
        rig.Cycles(cycles);
        return rig.Value();
    }
    RivloChannelT* channel() { return rig.Channel(1); }

    ChainRig rig;
};

TEST_F(ChainValueTest, WidebandValuesOfASineInTheBand) {
    // 100 Hz lies a decade inside both corners of 10 ... 1000 Hz.
    const double a = 8.0 * rig.Unit();
    rig.SetSine(a, 100.0);
    struct Case {
        int p;
        double expected;
        double tolerance; // relative
    } cases[] = {
        {1, a, 0.005},
        {2, a, 0.005},
        {3, -a, 0.005},
        {4, 2.0 * a, 0.005},
        {5, a / std::sqrt(2.0), 0.002},
        {6, 100.0, 0.005},
        {7, 1.0, 0.01},
        {8, std::sqrt(2.0), 0.005},
        {9, a * a / std::sqrt(2.0), 0.01},
    };
    for (const Case& c : cases) {
        const double value = Wideband(c.p);
        EXPECT_NEAR(c.expected, value, c.tolerance * std::fabs(c.expected)) << "parameter " << c.p;
        channel()->ValueEndpoint->DisconnectFromParent();
        channel()->SpectralEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainValueTest, MainFrequencyAndMonoHarmonicOfTwoLines) {
    const double u = 8.0 * rig.Unit();
    rig.SetSignal([u](double t) {
        return u * (std::sin(2.0 * kPi * 120.0 * t) + 0.5 * std::sin(2.0 * kPi * 300.0 * t));
    });
    // Within the line spacing of a 1 s window.
    EXPECT_NEAR(120.0, Wideband(6, 1.0, 30), 0.5);
    channel()->ValueEndpoint->DisconnectFromParent();
    channel()->SpectralEndpoint->DisconnectFromParent();
    // The strongest line holds 1 / sqrt(1.25) of the RMS value.
    EXPECT_NEAR(1.0 / std::sqrt(1.25), Wideband(7, 1.0, 40), 0.01);
}

TEST_F(ChainValueTest, IntegratedRmsFollowsTheTimeIndex) {
    const double a = 8.0 * rig.Unit(), f = 100.0, w = 2.0 * kPi * f;
    rig.SetSine(a, f);
    struct Case {
        int timeIndex;
        double rms;
    } cases[] = {{1, a / w / std::sqrt(2.0)}, {-1, a * w / std::sqrt(2.0)}};
    for (const Case& c : cases) {
        ASSERT_GE(channel()->GetInput24()->SetActiveTimeIndex(c.timeIndex), 0);
        EXPECT_NEAR(c.rms, Wideband(5, 0.5, 30), 0.01 * c.rms) << c.timeIndex;
        channel()->ValueEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainValueTest, BeforeTheDetectorTheValueIsTheBandPassedSignal) {
    // Without the second stage the endpoint sees the filtered signal, never
    // more than its peak; the detector then holds the peak.
    const double a = 5.0 * rig.Unit();
    rig.SetSine(a, 100.0);
    rig.Wideband(1, 10.0, 1000.0, 0.5);
    channel()->BuildWidebandChain();
    rig.Cycles(10);
    EXPECT_LE(std::fabs(rig.Value()), 1.01 * a);
    channel()->AttachSecondStage();
    rig.Cycles(10);
    EXPECT_NEAR(a, rig.Value(), 0.005 * a);
}

TEST_F(ChainValueTest, OrderAmplitudeRmsAndPhaseOnALockedShaft) {
    const double u = rig.Unit();
    struct Case {
        int parameter;
        int bandwidth;
        double phase; // of the order at the pulses
        double expected;
        double tolerance; // absolute, in units of u for amplitudes
    } cases[] = {
        {0, 3, 0.7, 2.0 * u, 0.01 * u},
        {1, 3, 0.7, 2.0 * u / std::sqrt(2.0), 0.01 * u},
        {0, 2, 0.7, 2.0 * u, 0.04 * u},
    };
    for (const Case& c : cases) {
        rig.Shaft(25.0, 1.0, 2.0 * u, c.phase);
        rig.Order(1, 1, c.parameter, c.bandwidth, 600.0);
        channel()->BuildOrderChain();
        rig.Cycles(30);
        EXPECT_NEAR(c.expected, rig.Value(), c.tolerance)
            << "parameter " << c.parameter << " bandwidth " << c.bandwidth;
        channel()->ValueEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainValueTest, OrderPhaseFollowsTheSignalPhase) {
    // Two signal phases: the measured phases differ by the same angle,
    // whatever the vector's reference.
    const double u = rig.Unit();
    double phase[2] = {};
    const double shift[2] = {0.3, 1.3};
    for (int i = 0; i < 2; ++i) {
        rig.Shaft(25.0, 1.0, 2.0 * u, shift[i]);
        rig.Order(1, 1, 2, 3, 600.0);
        channel()->BuildOrderChain();
        rig.Cycles(30);
        phase[i] = rig.Value();
        EXPECT_GE(phase[i], 0.0);
        EXPECT_LT(phase[i], 2.0 * kPi);
        channel()->ValueEndpoint->DisconnectFromParent();
    }
    const double d = std::remainder(phase[1] - phase[0], 2.0 * kPi);
    EXPECT_NEAR(1.0, std::fabs(d), 0.02);
}

TEST_F(ChainValueTest, IntegratedOrderIsDividedByItsAngularFrequency) {
    // Order 3:2 of a 20 Hz shaft: a 30 Hz line.
    const double u = rig.Unit();
    rig.Shaft(20.0, 1.5, 4.0 * u, 0.0);
    const double w = 2.0 * kPi * 30.0;
    struct Case {
        int timeIndex;
        double expected;
    } cases[] = {{1, 4.0 * u / w}, {2, 4.0 * u / (w * w)}, {-1, 4.0 * u * w}};
    for (const Case& c : cases) {
        ASSERT_GE(channel()->GetInput24()->SetActiveTimeIndex(c.timeIndex), 0);
        rig.Order(3, 2, 0, 3, 600.0);
        channel()->BuildOrderChain();
        rig.Cycles(30);
        EXPECT_NEAR(c.expected, rig.Value(), 0.02 * c.expected) << c.timeIndex;
        channel()->ValueEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainValueTest, SpeedOfTheShaft) {
    rig.Shaft(25.0, 1.0, rig.Unit(), 0.0);
    TSignalFrame_Rvl* f = rig.Frame();
    f->SetMode(2);
    f->VrNumEdit_MinSpeed->SetValue(600.0);
    f->ComboBox_SpeedParameter->SetItemIndex(1);
    f->ApplySpeedParameter();
    channel()->BuildSpeedChain();
    rig.Cycles(30);
    // Revolutions per second.
    EXPECT_NEAR(25.0, rig.Value(), 0.05);
}

TEST(ChainThroughTheWindowTest, SwitchOnBuildsTheChainAndSettlingAttachesTheDetector) {
    struct Case {
        std::uint8_t filterOrder;
        double settling;
    } cases[] = {
        // Band-pass of order 4 from 10 Hz: 0.4 s of settling.
        {4, 0.4},
        // Settled at the start: the detector is attached at once.
        {0, 0.0},
    };
    for (const Case& c : cases) {
        rivlo_rig::RigOptions options;
        options.filterOrder = c.filterOrder;
        rivlo_rig::RivloRig rig(options);
        RivloChannelT* channel = rig.Channel(1);
        ASSERT_TRUE(channel->IsShown());
        TSignalFrame_Rvl* f = channel->SignalFrame;
        f->VrNumEdit_fmin->SetValue(10.0);
        f->VrNumEdit_fmax->SetValue(500.0);
        f->VrNumEdit_TimeWindow->SetValue(0.5);
        f->ComboBox_Parameter->SetItemIndexOf(1);
        f->ApplyParameter();
        // Some thousand counts of the converter.
        const double a = 300.0;
        rig.SetSine(0, a, 100.0);

        ASSERT_EQ(0, rig.SwitchOn());
        EXPECT_NEAR(c.settling, channel->SettlingTime, 1e-12);
        ASSERT_NE(nullptr, channel->MainPath);
        VAZModule* atStart = channel->ValueEndpoint->GetParent();
        ASSERT_NE(nullptr, atStart);
        EXPECT_EQ(c.settling == 0.0, atStart->GetType() == VAZModuleType::VAZPeakAbs)
            << int(c.filterOrder);
        rig.Run(3.0);
        VAZModule* detector = channel->ValueEndpoint->GetParent();
        ASSERT_NE(nullptr, detector);
        EXPECT_EQ(VAZModuleType::VAZPeakAbs, detector->GetType());
        EXPECT_EQ(channel->MainPath, detector->GetParent());
        // Without filters the band-pass passes the sine unchanged as well.
        EXPECT_NEAR(a, channel->CurrentValue, 0.01 * a) << int(c.filterOrder);
        rig.SwitchOff();
    }
}

} // namespace
