// The order and speed chains on a shaft signal with one tacho pulse per
// revolution: order amplitude, RMS value, phase and their integration, the
// speed and the user's own measurand.
#include "MeterRigSupport.h"

#include "VAZFactories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using pellam_rig::kPi;
using pellam_rig::MeterRig;

// A shaft turning at a constant rate: one pulse per revolution on the
// trigger line, and a vibration locked to it.
class OrderSpeedChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.UseTacho();
        u = rig.Unit();
        Shaft(25.0, 1.0, 2.0 * u, 0.7);
        rig.form->VrNumEdit_MinSpeed->SetValue(600.0);
        rig.form->VrNumEdit_Order1->SetValue(1.0);
        rig.form->VrNumEdit_Order2->SetValue(1.0);
    }

    // Rotation rate (Hz), the order locked to the shaft, its amplitude and
    // its phase at the pulses.
    void Shaft(double rate, double order, double amplitude, double phase) {
        const double m = rig.Multiplier();
        rig.device.SetSignal(0, [=](std::int64_t i, double fs) {
            const double turns = rate * static_cast<double>(i) / fs;
            return amplitude * std::cos(2.0 * kPi * order * turns + phase) / m;
        });
        rig.device.SetTrigger(0, [rate](std::int64_t i) {
            const double turns = rate * static_cast<double>(i) / 10000.0;
            return turns - std::floor(turns) < 0.5;
        });
    }

    // Order mode with the order parameter (0 peak, 1 RMS, 2 phase).
    void MeasureOrder(int parameter, int cycles = 30) {
        rig.form->measMode = 1;
        rig.form->ComboBox_Parameter_fs->SetItemIndex(parameter);
        rig.form->fsParameter = parameter;
        ASSERT_EQ(0, rig.form->SwitchOn());
        rig.Cycles(cycles);
    }

    MeterRig rig;
    double u = 1.0;
};

TEST_F(OrderSpeedChainTest, OrderAmplitudeAndRMSValue) {
    struct Case {
        int bandwidth; // 2: 10 Hz tracking filter, 3: none
        int parameter;
        double expected;
        double tolerance;
    } cases[] = {
        {3, 0, 2.0, 0.005},
        {3, 1, 2.0 / std::sqrt(2.0), 0.005},
        {2, 0, 2.0, 0.02},
    };
    for (const Case& c : cases) {
        rig.form->bandwidthIndex = c.bandwidth;
        MeasureOrder(c.parameter);
        EXPECT_NEAR(c.expected * u, rig.Latest(0), c.tolerance * c.expected * u)
            << "bandwidth " << c.bandwidth << " parameter " << c.parameter;
        // The statistics run from the start: a steady order gives the same
        // mean.
        EXPECT_NEAR(c.expected * u, rig.Latest(2), 0.05 * c.expected * u);
        rig.form->SwitchOff();
    }
}

TEST_F(OrderSpeedChainTest, WithoutTrackingFilterTheVectorSitsOnTheInput) {
    // The tacho is the same input, so the vector is always a child of the
    // input for the pulses; its signal parent tells where it sits.
    struct Case {
        int bandwidth;
        unsigned int signalParent;
    } cases[] = {{3, VAZModuleType::VAZInput}, {1, VAZModuleType::VAZTrackingBP}};
    for (const Case& c : cases) {
        rig.form->bandwidthIndex = c.bandwidth;
        MeasureOrder(0, 1);
        std::vector<VAZModule*> vectors, tracking;
        rig.input.GetConnectedModules(VAZModuleType::VAZVector, vectors);
        rig.input.GetConnectedModules(VAZModuleType::VAZTrackingBP, tracking);
        ASSERT_EQ(1u, vectors.size());
        EXPECT_EQ(c.signalParent, vectors[0]->GetParent()->GetType()) << c.bandwidth;
        // 1.1 revolutions at the minimum speed of 600 1/min.
        EXPECT_NEAR(0.11, dynamic_cast<VAZVector*>(vectors[0])->GetProcessTime(), 1e-9);
        EXPECT_EQ(c.bandwidth == 3 ? 0u : 1u, tracking.size());
        rig.form->SwitchOff();
    }
}

TEST_F(OrderSpeedChainTest, TrackingFilterFollowsTheOrderAndBandwidth) {
    rig.form->VrNumEdit_Order1->SetValue(3.0);
    rig.form->VrNumEdit_Order2->SetValue(2.0);
    struct Case {
        int index;
        double bandwidth;
    } cases[] = {{0, 0.1}, {1, 1.0}, {2, 10.0}};
    for (const Case& c : cases) {
        rig.form->bandwidthIndex = c.index;
        MeasureOrder(0, 1);
        std::vector<VAZModule*> found;
        rig.input.GetConnectedModules(VAZModuleType::VAZTrackingBP, found);
        ASSERT_EQ(1u, found.size());
        auto* tracking = dynamic_cast<VAZTrackingBP*>(found[0]);
        ASSERT_NE(nullptr, tracking);
        EXPECT_DOUBLE_EQ(1.5, tracking->GetFrequencyFactor());
        EXPECT_DOUBLE_EQ(c.bandwidth, tracking->GetBandwidth()) << c.index;
        EXPECT_EQ(4, tracking->GetFilterOrder());
        EXPECT_DOUBLE_EQ(0.1, tracking->GetMinimalSpeedCutoff());
        rig.form->SwitchOff();
    }
}

TEST_F(OrderSpeedChainTest, IntegratedOrderIsDividedByItsAngularFrequency) {
    // Order 3:2 of a 20 Hz shaft: a 30 Hz line.
    Shaft(20.0, 1.5, 4.0 * u, 0.0);
    rig.form->VrNumEdit_Order1->SetValue(3.0);
    rig.form->VrNumEdit_Order2->SetValue(2.0);
    rig.form->bandwidthIndex = 3;
    const double w = 2.0 * kPi * 30.0;
    struct Case {
        int timeIndex;
        double expected;
    } cases[] = {{1, 4.0 * u / w}, {2, 4.0 * u / (w * w)}, {-1, 4.0 * u * w}};
    for (const Case& c : cases) {
        ASSERT_EQ(1, rig.form->channel->GetInput24()->SetActiveTimeIndex(c.timeIndex));
        MeasureOrder(0, 40);
        EXPECT_NEAR(c.expected, rig.Latest(0), 0.02 * c.expected) << "time index " << c.timeIndex;
        rig.form->SwitchOff();
    }
}

TEST_F(OrderSpeedChainTest, PhaseTurnsAQuarterPerIntegration) {
    rig.form->bandwidthIndex = 3;
    MeasureOrder(2);
    // The shaft's order leads the pulse by 0.7 rad; the vector counts the
    // phase as a lag, wrapped into one turn.
    const double phase0 = rig.Latest(0);
    EXPECT_NEAR(2.0 * kPi - 0.7, phase0, 0.02);
    rig.form->SwitchOff();

    for (int k : {1, -1}) {
        rig.form->channel->GetInput24()->SetActiveTimeIndex(k);
        MeasureOrder(2);
        const double expected = std::fmod(phase0 + k * kPi / 2.0 + 2.0 * kPi, 2.0 * kPi);
        EXPECT_NEAR(expected, rig.Latest(0), 0.02) << "time index " << k;
        rig.form->SwitchOff();
    }
}

TEST_F(OrderSpeedChainTest, SpeedOfTheShaft) {
    rig.form->measMode = 2;
    rig.form->VrNumEdit_MinSpeed->SetValue(30.0);
    for (int parameter : {0, 1}) {
        rig.form->speedParameter = parameter;
        ASSERT_EQ(0, rig.form->SwitchOn());
        // One revolution at the minimum speed.
        EXPECT_DOUBLE_EQ(2.0, rig.form->timeWindow);
        rig.Cycles(30);
        EXPECT_NEAR(25.0, rig.Latest(0), 0.01) << "parameter " << parameter;
        EXPECT_NEAR(25.0, rig.Latest(3), 0.05);
        rig.form->SwitchOff();
    }
}

TEST_F(OrderSpeedChainTest, OwnMeasurandFromPulseMultiplierAndOffset) {
    Shaft(20.0, 1.0, 1.0, 0.0);
    rig.form->VrNumEdit_MinSpeed->SetValue(30.0);
    rig.form->RadioButton_Speed->SetChecked(true);
    ASSERT_EQ(2, rig.form->measMode);
    rig.form->VrNumEdit_PulseMultiplier->SetValue(0.5);
    rig.form->VrNumEdit_Offset->SetValue(10.0);
    rig.form->ComboBox_SpeedUnit->SetItemIndex(0);
    rig.form->ComboBox_SpeedUnitChange(nullptr);
    rig.form->ComboBox_SpeedMeasurand->SetItemIndex(1);
    rig.form->ComboBox_SpeedMeasurandChange(nullptr);
    ASSERT_EQ(0, rig.form->SwitchOn());
    rig.Cycles(30);
    // offset + rotation rate * 60 * pulse multiplier
    EXPECT_NEAR(10.0 + 20.0 * 60.0 * 0.5, rig.form->slots[0].shown, 0.5);

    // A large negative offset gives a negative own value, shown as 0.
    rig.form->VrNumEdit_Offset->SetValue(-999.0);
    rig.form->VrNumEdit_OffsetExit(nullptr);
    ASSERT_EQ(0, rig.form->SwitchOn());
    rig.Cycles(30);
    EXPECT_EQ(0.0, rig.form->slots[0].shown);
}

TEST_F(OrderSpeedChainTest, ChainsNeedTheTachoInput) {
    rig.form->DeactivateInput(rig.form->channel->GetInput1());
    EXPECT_EQ(-105, rig.form->BuildOrderChain());
    EXPECT_EQ(-105, rig.form->BuildSpeedChain());
    for (const auto& slot : rig.form->slots)
        EXPECT_EQ(nullptr, slot.endpoint->GetParent());
}

} // namespace
