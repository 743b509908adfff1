// The wideband chain on known signals: every parameter against values worked
// out from the signal itself, the settling times, the statistics stage and
// the bearing-state chain's own filter order.
#include "MeterRigSupport.h"

#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

using pellam_rig::kPi;
using pellam_rig::MeterRig;

class WidebandChainTest : public ::testing::Test {
protected:
    // Switches on with the parameter code, runs through the settling time
    // and then the given number of cycles.
    void Measure(int code, int cycles = 25) {
        rig.form->parameter = code;
        ASSERT_EQ(0, rig.form->SwitchOn());
        rig.Cycles(cycles);
    }

    MeterRig rig;
};

TEST_F(WidebandChainTest, ParametersOfASineInTheBand) {
    // 100 Hz lies two decades inside the 10 Hz ... 1000 Hz band.
    const double a = 8.0 * rig.Unit();
    rig.SetSine(a, 100.0);
    struct Case {
        int code;
        double expected;
        double tolerance; // relative
    } cases[] = {
        {1, a, 0.005},
        {2, a, 0.005},
        {3, -a, 0.005},
        {4, 2.0 * a, 0.005},
        {5, a / std::sqrt(2.0), 0.002},
        {6, 100.0, 0.001},
        {8, std::sqrt(2.0), 0.005},
        {9, a * a / std::sqrt(2.0), 0.01},
    };
    for (const Case& c : cases) {
        Measure(c.code);
        EXPECT_NEAR(c.expected, rig.Latest(0), c.tolerance * std::fabs(c.expected))
            << "code " << c.code;
        rig.form->SwitchOff();
    }
}

// Response of a digital Butterworth filter of the order at f, designed from
// the analogue prototype by the bilinear transform with prewarping.
std::complex<double> Butterworth(double f, double fc, double fs, int order, bool highPass) {
    const double x = std::tan(kPi * f / fs) / std::tan(kPi * fc / fs);
    const std::complex<double> s(0.0, x);
    const std::complex<double> v = highPass ? 1.0 / s : s;
    std::complex<double> h = 1.0;
    for (int k = 1; k <= order; ++k)
        h /= v - std::polar(1.0, kPi * (2.0 * k + order - 1.0) / (2.0 * order));
    return h;
}

TEST_F(WidebandChainTest, MomentaryValueIsTheFirstValueOfEachFrame) {
    // Ten whole periods per frame: every frame starts at phase 0 of the
    // sine, so the momentary value is the band-pass's response there.
    const double a = 6.0 * rig.Unit(), f = 100.0;
    rig.SetSine(a, f);
    Measure(0);
    const std::complex<double> h =
        Butterworth(f, 10.0, 10000.0, 4, true) * Butterworth(f, 1000.0, 10000.0, 4, false);
    EXPECT_NEAR(a * h.imag(), rig.Latest(0), 0.01 * a);
    const double first = rig.Latest(0);
    rig.Cycles(3);
    EXPECT_NEAR(first, rig.Latest(0), 1e-3 * a);
}

TEST_F(WidebandChainTest, IntegrationAndDifferentiationFollowTheTimeIndex) {
    const double a = 8.0 * rig.Unit(), f = 100.0;
    rig.SetSine(a, f);
    const double w = 2.0 * kPi * f;
    struct Case {
        int timeIndex;
        double rms;
    } cases[] = {{1, a / w / std::sqrt(2.0)}, {-1, a * w / std::sqrt(2.0)}};
    for (const Case& c : cases) {
        ASSERT_EQ(1, rig.form->channel->GetInput24()->SetActiveTimeIndex(c.timeIndex));
        Measure(5, 30);
        EXPECT_NEAR(c.rms, rig.Latest(0), 0.01 * c.rms) << "time index " << c.timeIndex;
        rig.form->SwitchOff();
    }
}

TEST_F(WidebandChainTest, MainFrequencyAndMonoHarmonicValue) {
    // Two equal lines: the highest line holds 1 / sqrt(2) of the RMS value.
    const double u = 8.0 * rig.Unit();
    rig.SetSignal([u](double t) {
        return u * (std::sin(2.0 * kPi * 120.0 * t) + 0.5 * std::sin(2.0 * kPi * 300.0 * t));
    });
    Measure(6);
    // Within the spectrum's line spacing.
    EXPECT_NEAR(120.0, rig.Latest(0), 0.3);
    rig.form->SwitchOff();

    Measure(7, 40);
    EXPECT_NEAR(1.0 / std::sqrt(1.25), rig.Latest(0), 0.01);
    rig.form->SwitchOff();

    rig.SetSine(u, 120.0);
    Measure(7, 40);
    EXPECT_NEAR(1.0, rig.Latest(0), 0.01);
}

TEST_F(WidebandChainTest, MonoHarmonicValueOfSilenceFeedsNoNaN) {
    rig.SetSignal([](double) { return 0.0; });
    rig.form->RadioButton_AvgWindow->SetChecked(false);
    Measure(7, 40);
    // The guarded quotient gives 0, so the value is 1 (100 %) and every
    // statistic stays a number; the display shows that nothing is measured.
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_FALSE(std::isnan(rig.Latest(slot))) << slot;
        EXPECT_DOUBLE_EQ(1.0, rig.Latest(slot)) << slot;
    }
    ASSERT_NE(nullptr, rig.form->monoRms);
    EXPECT_EQ("--", rig.form->Label_Messwert->Caption());
}

TEST_F(WidebandChainTest, SettlingTimeFollowsBandEdgeOrderAndTimeIndex) {
    rig.SetSine(1.0, 100.0);
    struct Case {
        int code;
        double fMin;
        int order;
        int timeIndex;
        double wait;
    } cases[] = {
        {5, 10.0, 4, 1, 0.8},
        {5, 10.0, 4, -1, 0.4},
        {10, 10.0, 4, 1, 0.2},
        {5, 0.1, 64, 0, 640.0},
    };
    for (const Case& c : cases) {
        rig.form->VrNumEdit_fmin->SetValue(c.fMin);
        rig.form->FilterOrder = static_cast<std::uint8_t>(c.order);
        rig.form->channel->GetInput24()->SetActiveTimeIndex(c.timeIndex);
        rig.form->parameter = c.code;
        ASSERT_EQ(0, rig.form->SwitchOn());
        EXPECT_NEAR(c.wait, rig.form->waitTime, 1e-9 * c.wait) << "code " << c.code;
        for (const auto& slot : rig.form->slots)
            EXPECT_FALSE(slot.ready);
        rig.form->SwitchOff();
    }
}

TEST_F(WidebandChainTest, BearingStateUsesItsOwnFilterOrder) {
    rig.SetSine(1.0, 1000.0);
    rig.form->FilterOrder = 4;
    rig.form->VrNumEdit_fmax->SetValue(5000.0);
    rig.form->parameter = 10;
    ASSERT_EQ(0, rig.form->SwitchOn());
    EXPECT_DOUBLE_EQ(2.0 / 10.0, rig.form->waitTime);
    // The instrument keeps the manager's order for every later chain.
    EXPECT_EQ(4, rig.form->FilterOrder);

    // High-pass of order 2 at fmin under the input, the rectifier, the slow
    // low-pass, then the peak over the time window.
    std::vector<VAZModule*> high;
    rig.input.GetConnectedModules(VAZModuleType::TVRHPIIR, high);
    ASSERT_EQ(1u, high.size());
    auto* hp = dynamic_cast<TVRHPIIR*>(high[0]);
    ASSERT_NE(nullptr, hp);
    EXPECT_EQ(2, hp->GetFilterOrder());
    EXPECT_DOUBLE_EQ(10.0, hp->GetCutOffFrequency1());
    std::vector<VAZModule*> rect;
    hp->GetConnectedModules(VAZModuleType::VAZPeakRect, rect);
    ASSERT_EQ(1u, rect.size());
    std::vector<VAZModule*> low;
    rect[0]->GetConnectedModules(VAZModuleType::TVRTPIIR, low);
    ASSERT_EQ(1u, low.size());
    EXPECT_EQ(1, dynamic_cast<TVRTPIIR*>(low[0])->GetFilterOrder());
    EXPECT_EQ(VAZModuleType::VAZPeakAbs, rig.form->slots[0].endpoint->GetParent()->GetType());
    rig.form->SwitchOff();

    // The value is the peak of a slowly smoothed envelope: it rises, stays
    // below the signal's peak and scales with the amplitude.
    const double a = 4.0 * rig.Unit();
    double values[2] = {};
    for (int i = 0; i < 2; ++i) {
        rig.SetSine(a * (i + 1), 1000.0);
        ASSERT_EQ(0, rig.form->SwitchOn());
        rig.Cycles(20);
        values[i] = rig.Latest(0);
        rig.form->SwitchOff();
    }
    EXPECT_GT(values[0], 0.0);
    EXPECT_LT(values[0], a);
    EXPECT_NEAR(2.0, values[1] / values[0], 0.01);

    // A later RMS chain uses the manager's order 4 again: its settling time
    // says so.
    rig.form->parameter = 5;
    rig.form->channel->GetInput24()->SetActiveTimeIndex(0);
    ASSERT_EQ(0, rig.form->SwitchOn());
    EXPECT_DOUBLE_EQ(4.0 / 10.0, rig.form->waitTime);
}

TEST_F(WidebandChainTest, StatisticsCoverTheMeasuringTimeOrTheLastValues) {
    // The RMS value steps from 1 to 3 halfway; the time window is one frame
    // so that each value belongs to one level.
    const double fs = 10000.0;
    const double u = 3.0 * rig.Unit();
    rig.form->VrNumEdit_TimeWindow->SetValue(0.1);
    rig.device.SetSignal(0, [this, fs, u](std::int64_t i, double) {
        const double level = (i < static_cast<std::int64_t>(fs * 2.0) ? 1.0 : 3.0) * u;
        return rig.Counts(level * std::sqrt(2.0) *
                          std::sin(2.0 * kPi * 100.0 * static_cast<double>(i) / fs));
    });
    struct Case {
        bool window;
        double min, max;
    } cases[] = {{false, 1.0, 3.0}, {true, 3.0, 3.0}};
    for (const Case& c : cases) {
        rig.form->RadioButton_AvgWindow->SetChecked(c.window);
        rig.form->RadioButton_AvgIntervall->SetChecked(!c.window);
        rig.form->VrNumEdit_NumAvg->SetValue(10);
        rig.form->parameter = 5;
        ASSERT_EQ(0, rig.form->SwitchOn());
        rig.Cycles(40);
        for (const auto& slot : rig.form->slots)
            EXPECT_TRUE(slot.ready);
        EXPECT_NEAR(3.0 * u, rig.Latest(0), 0.01 * u);
        EXPECT_NEAR(c.min * u, rig.Latest(1), 0.01 * u) << "window " << c.window;
        EXPECT_NEAR(c.max * u, rig.Latest(3), 0.01 * u) << "window " << c.window;
        EXPECT_GE(rig.Latest(2), rig.Latest(1));
        EXPECT_LE(rig.Latest(2), rig.Latest(3));
        if (c.window) {
            EXPECT_NEAR(3.0 * u, rig.Latest(2), 0.01 * u);
        }
        rig.form->SwitchOff();
        rig.device.Produce(0);
    }
}

} // namespace
