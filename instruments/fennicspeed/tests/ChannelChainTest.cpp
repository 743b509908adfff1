// The engine chain a channel builds under its input for each operating mode,
// the data set and certainty thresholds that go with it, and the per-cycle
// pairing of values with speeds (jump check, dropped cycles, conversion of
// order values to integrated or differentiated measurands).
#include "FennicSpeedChannelSupport.h"

#include "DataSets.h"
#include "Inihelper.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;
using fennicspeed_rig::RigOptions;
using fennicspeed_test::ChainAbove;
using fennicspeed_test::Configure;
using fennicspeed_test::PrepareChannel;

constexpr double kTwoPi = 6.283185307179586;

template <class M> M* As(VAZModule* module) {
    return dynamic_cast<M*>(module);
}

TEST(ChannelChain, OrderModeVectorUnderTheSignal) {
    FennicSpeedRig rig;
    FennicSpeedChannel* ch = PrepareChannel(rig, 0);
    // Signal on input 1, tacho on input 0's trigger line.
    Configure(ch, {"OpMode 0=0", "OrderNom 0=3", "OrderDen 0=2", "Input 0=" + rig.InputID(1).ToUtf8()});
    ASSERT_EQ(rig.SwitchOn(), 0);

    const std::vector<VAZModule*> chain = ChainAbove(ch->OrderEndpoint);
    ASSERT_EQ(chain.size(), 2u);
    auto* vector = As<VAZVector>(chain[0]);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(chain[1], rig.inputs[1].get());
    EXPECT_EQ(vector->GetOrder(), 3);
    EXPECT_EQ(vector->GetPulsesPerRevolution(), 2);
    EXPECT_NEAR(vector->GetProcessTime(), 1.1 / rig.form->MinSpeedHz * rig.form->SpeedFactor, 1e-12);
    EXPECT_EQ(vector->GetDigitalParent(), rig.Channel(0)->GetInput1()->GetCurrentInput());
    EXPECT_EQ(ch->LevelEndpoint->GetParent(), nullptr);

    EXPECT_DOUBLE_EQ(ch->Order, 1.5);
    EXPECT_DOUBLE_EQ(ch->BinWidth, rig.form->SpeedResolution / 1.5);
    ASSERT_EQ(ch->Thresholds.Values.size(), 2u);
    EXPECT_NEAR(ch->Thresholds.Values[0], 1.3333, 1e-4);
    EXPECT_NEAR(ch->Thresholds.Values[1], 6.6667, 1e-4);
    EXPECT_NE(dynamic_cast<speedsets::DataSetComplexT*>(ch->DataSet.get()), nullptr);
    EXPECT_EQ(ch->LastAcceptedSpeed, -1.0);
    EXPECT_EQ(ch->GetStatusText(8).ToUtf8(), ch->StatusBar != nullptr ? "Keine Daten" : "");

    // A second start builds the same chain again: one vector under the input.
    const unsigned vectorType = vector->GetType();
    ASSERT_EQ(rig.SwitchOff(), 0);
    EXPECT_EQ(ch->OrderEndpoint->GetParent(), nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    std::vector<VAZModule*> vectors;
    rig.inputs[1]->GetConnectedModules(vectorType, vectors);
    EXPECT_EQ(vectors.size(), 1u);
}

// The speed factor edits scale numerator and denominator, truncated.
TEST(ChannelChain, SpeedFactorTruncatesTheVectorOrder) {
    FennicSpeedRig rig;
    FennicSpeedChannel* ch = PrepareChannel(rig, 0);
    Configure(ch, {"OpMode 0=0", "OrderNom 0=1", "OrderDen 0=3"});
    rig.form->VrNumEdit_SpeedNom->SetDecimals(1);
    rig.form->VrNumEdit_SpeedNom->SetValue(2.5);
    rig.form->VrNumEdit_SpeedDenom->SetValue(1.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    auto* vector = As<VAZVector>(ch->OrderEndpoint->GetParent());
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->GetOrder(), 2);
    EXPECT_EQ(vector->GetPulsesPerRevolution(), 3);
}

// Sum values: band-pass with the frame's edges, then the detector of the
// value kind with the frame period as interval; the data set keeps maxima
// for the peak kinds and RMS means otherwise.
TEST(ChannelChain, SumModeDetectorsAndDataSets) {
    const struct {
        int kind;
        const char* detector; // null: the band-pass feeds the endpoint
        bool maxima;
    } cases[] = {{0, nullptr, true},     {1, "VAZPeakAbs", true}, {2, "VAZPeakPos", true},
                 {3, "VAZPeakNeg", true}, {4, "VAZPeakToPeak", true}, {5, "TVRTRMS", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        FennicSpeedRig rig;
        FennicSpeedChannel* ch = PrepareChannel(rig, 0);
        Configure(ch, {"OpMode 0=1", "Parameter 0=" + std::to_string(c.kind), "fmin 0=20",
                       "fmax 0=2000"});
        ASSERT_EQ(ch->OpMode, 1);
        ASSERT_EQ(rig.SwitchOn(), 0);
        EXPECT_EQ(ch->OrderEndpoint->GetParent(), nullptr);
        std::vector<VAZModule*> chain = ChainAbove(ch->LevelEndpoint);
        ASSERT_GE(chain.size(), 3u);
        EXPECT_EQ(chain.back(), rig.inputs[0].get());
        std::size_t filters = 0;
        if (c.detector != nullptr) {
            VAZModule* d = chain.front();
            const bool matches = std::string(c.detector) == "VAZPeakAbs"      ? As<VAZPeakAbs>(d) != nullptr
                                 : std::string(c.detector) == "VAZPeakPos"    ? As<VAZPeakPos>(d) != nullptr
                                 : std::string(c.detector) == "VAZPeakNeg"    ? As<VAZPeakNeg>(d) != nullptr
                                 : std::string(c.detector) == "VAZPeakToPeak" ? As<VAZPeakToPeak>(d) != nullptr
                                                                              : As<TVRTRMS>(d) != nullptr;
            EXPECT_TRUE(matches) << c.detector;
            EXPECT_NEAR(d->GetRBProcessTime(), 1.0 / rig.Options().frameRate, 1e-9);
            chain.erase(chain.begin());
        }
        bool lowEdge = false, highEdge = false;
        for (VAZModule* m : chain) {
            if (auto* hp = As<TVRHPIIR>(m)) {
                ++filters;
                lowEdge = std::fabs(hp->GetCutOffFrequency1() - 20.0) < 1e-9;
            }
            if (auto* lp = As<TVRTPIIR>(m)) {
                ++filters;
                highEdge = std::fabs(lp->GetCutOffFrequency1() - 2000.0) < 1e-9;
            }
        }
        EXPECT_EQ(filters, 2u);
        EXPECT_TRUE(lowEdge);
        EXPECT_TRUE(highEdge);
        EXPECT_EQ(dynamic_cast<speedsets::DataSetMaxT*>(ch->DataSet.get()) != nullptr, c.maxima);
        EXPECT_EQ(dynamic_cast<speedsets::DataSetRmsT*>(ch->DataSet.get()) != nullptr, !c.maxima);
        EXPECT_DOUBLE_EQ(ch->Order, 1.0);
        EXPECT_EQ(ch->Thresholds.Values, (std::vector<double>{1.0, 1.0}));
        EXPECT_DOUBLE_EQ(ch->ParameterFactor, 1.0);
    }
}

// The prefilter carries the band and the sensor's correction; the order
// path adds no correction stage of its own.
TEST(ChannelChain, PrefilteredOrderVectorUnderTheBandPass) {
    FennicSpeedRig rig;
    FennicSpeedChannel* ch = PrepareChannel(rig, 0);
    Configure(ch, {"OpMode 0=2", "fmin 0=15", "fmax 0=900", "OrderNom 0=2"});
    ASSERT_EQ(ch->OpMode, 2);
    ASSERT_EQ(rig.SwitchOn(), 0);
    const std::vector<VAZModule*> chain = ChainAbove(ch->OrderEndpoint);
    ASSERT_GE(chain.size(), 3u);
    auto* vector = As<VAZVector>(chain.front());
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->GetOrder(), 2);
    int highPasses = 0;
    for (VAZModule* m : chain)
        if (auto* hp = As<TVRHPIIR>(m)) {
            ++highPasses;
            EXPECT_DOUBLE_EQ(hp->GetCutOffFrequency1(), 15.0);
        }
    EXPECT_EQ(highPasses, 1);
    EXPECT_EQ(chain.back(), rig.inputs[0].get());
    EXPECT_DOUBLE_EQ(ch->Order, 2.0);
    EXPECT_NE(dynamic_cast<speedsets::DataSetComplexT*>(ch->DataSet.get()), nullptr);
}

// Acoustic values: weighting (none for "lin") and true RMS straight under
// the signal.
TEST(ChannelChain, AcousticModeWeightingAndRms) {
    const struct {
        int weighting;
        int filterType; // 0: none
    } cases[] = {{0, 0}, {1, 13}, {3, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weighting);
        RigOptions options;
        options.microphones = true;
        FennicSpeedRig rig(options);
        FennicSpeedChannel* ch = PrepareChannel(rig, 0);
        Configure(ch, {"OpMode 0=3", "AcousticWeighing 0=" + std::to_string(c.weighting)});
        ASSERT_EQ(ch->OpMode, 3);
        EXPECT_TRUE(ch->CanMeasure());
        ASSERT_EQ(rig.SwitchOn(), 0);
        const std::vector<VAZModule*> chain = ChainAbove(ch->LevelEndpoint);
        ASSERT_EQ(chain.size(), c.filterType != 0 ? 3u : 2u);
        auto* rms = As<TVRTRMS>(chain[0]);
        ASSERT_NE(rms, nullptr);
        EXPECT_NEAR(rms->GetRBProcessTime(), 1.0 / rig.Options().frameRate, 1e-9);
        if (c.filterType != 0) {
            auto* weight = As<TVRIIRWeight>(chain[1]);
            ASSERT_NE(weight, nullptr);
            EXPECT_EQ(weight->GetFilterType(), c.filterType);
        }
        EXPECT_EQ(chain.back(), rig.inputs[0].get());
        EXPECT_NE(dynamic_cast<speedsets::DataSetRmsT*>(ch->DataSet.get()), nullptr);
    }
}

TEST(ChannelChain, AcousticModeNeedsAMicrophone) {
    FennicSpeedRig rig;
    FennicSpeedChannel* ch = PrepareChannel(rig, 0);
    EXPECT_TRUE(ch->CanMeasure());
    Configure(ch, {"OpMode 0=3"});
    EXPECT_FALSE(ch->CanMeasure());
}

// Through the engine: input 1 carries the integral of input 0's tone, so
// the integrated order of input 0 equals the order of input 1 in amplitude
// and phase.
TEST(ChannelChain, IntegratedOrderMatchesTheIntegratedSignal) {
    RigOptions options;
    options.type = 430;
    FennicSpeedRig rig(options);
    const double f = 4.0;
    const double a = 50.0;
    const double phi = 0.7;
    const double w = kTwoPi * f;
    rig.SetConstantSpeed(0, f);
    rig.SetSignal(0, [=](std::int64_t i, double rate) {
        return a * std::cos(w * static_cast<double>(i) / rate + phi);
    });
    rig.SetSignal(1, [=](std::int64_t i, double rate) {
        return a / w * std::sin(w * static_cast<double>(i) / rate + phi);
    });
    const int inputs[] = {0, 1};
    const int timeIndexes[] = {1, 0};
    for (int k = 0; k < 2; ++k) {
        FennicSpeedChannel* ch = PrepareChannel(rig, k);
        const std::string n = std::to_string(k);
        Configure(ch, {"OpMode " + n + "=0", "Input " + n + "=" + rig.InputID(inputs[k]).ToUtf8(),
                       "TimeIndex " + n + "=" + std::to_string(timeIndexes[k])});
        ASSERT_EQ(ch->GetInput24()->GetActiveTimeIndex(), timeIndexes[k]);
    }
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(4.0);
    speedsets::DataSetT* converted = rig.Channel(0)->DataSet.get();
    speedsets::DataSetT* direct = rig.Channel(1)->DataSet.get();
    ASSERT_TRUE(converted->SelectRange(f - 1.0, 2.0, 2));
    const double amplitude = converted->GetAmplitude();
    const double phase = converted->GetPhase(false);
    const double count = converted->GetCount();
    ASSERT_TRUE(direct->SelectRange(f - 1.0, 2.0, 2));
    ASSERT_GT(direct->GetCount(), 5.0);
    EXPECT_EQ(count, direct->GetCount());
    EXPECT_NEAR(amplitude / direct->GetAmplitude(), 1.0, 0.02);
    EXPECT_NEAR(direct->GetAmplitude(), a / w, 0.02 * a / w);
    EXPECT_NEAR(std::remainder(phase - direct->GetPhase(false), 360.0), 0.0, 2.0);
}

// Sum values through the engine at a constant speed: one level per cycle
// at the cycle's last speed; the detector decides the level (peak, peak to
// peak, true RMS of the band-passed tone).
TEST(ChannelChain, SumLevelsOverSpeed) {
    const double f = 12.0;
    const double a = 3.0;
    const struct {
        int kind;
        double level;
    } cases[] = {{1, a}, {4, 2.0 * a}, {5, a / std::sqrt(2.0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        FennicSpeedRig rig;
        rig.SetConstantSpeed(0, f);
        rig.SetSine(0, a, 80.0);
        FennicSpeedChannel* ch = PrepareChannel(rig, 0);
        Configure(ch, {"OpMode 0=1", "Parameter 0=" + std::to_string(c.kind), "fmin 0=10",
                       "fmax 0=1000", "Gain 0=2"});
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(3.0);
        speedsets::DataSetT* set = ch->DataSet.get();
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(set->SelectRange(f - 1.0, 2.0, 2));
        // One level per cycle that had speeds, all in the bin of 12 Hz.
        EXPECT_GE(set->GetCount(), 25.0);
        EXPECT_LE(set->GetCount(), 30.0);
        EXPECT_NEAR(set->GetAmplitude(), c.level, 0.03 * c.level);
        EXPECT_FALSE(set->SelectRange(0.0, f - 1.0, 2));
    }
}

// ---- Cycle evaluation on a hand-made cycle ----

class ChannelCycle : public ::testing::Test {
protected:
    void SetUp() override {
        ch = PrepareChannel(rig, 0);
        Configure(ch, {"OpMode 0=0"});
        ASSERT_EQ(rig.SwitchOn(), 0);
        ASSERT_NE(ch->DataSet, nullptr);
        rig.form->SignalSampleRate = 10000.0;
    }
    // One order value per speed, fed as the endpoint would deliver them.
    void Deliver(const std::vector<double>& speeds, std::complex<double> value) {
        values.clear();
        for (std::size_t i = 0; i < speeds.size(); ++i) {
            values.push_back(value.real());
            values.push_back(value.imag());
        }
        rig.form->CycleSpeeds = speeds;
        ch->OrderValues = values.data();
        ch->ValueCount = static_cast<unsigned>(speeds.size());
    }
    double CountAt(double speed) {
        return ch->DataSet->SelectRange(speed, ch->BinWidth, 2) ? ch->DataSet->GetCount() : 0.0;
    }

    FennicSpeedRig rig;
    FennicSpeedChannel* ch = nullptr;
    std::vector<double> values;
};

TEST_F(ChannelCycle, CycleWithoutSpeedsDropsEverything) {
    Deliver({}, {1.0, 0.0});
    ch->ValueCount = 3;
    double level = 4.0;
    ch->LevelValues = &level;
    ch->CycleLevel = 4.0;
    ch->ProcessCycle();
    EXPECT_EQ(ch->ValueCount, 0u);
    EXPECT_EQ(ch->OrderValues, nullptr);
    EXPECT_EQ(ch->LevelValues, nullptr);
    EXPECT_EQ(ch->CycleLevel, 0.0);
    EXPECT_TRUE(ch->DataSet->IsEmpty(2));
}

// More values than speeds: the unpaired values are not taken.
TEST_F(ChannelCycle, EveryValueTakesItsOwnSpeed) {
    Deliver({10.0, 10.5, 11.0}, {1.0, 0.0});
    ch->ValueCount = 5;
    ch->ProcessCycle();
    EXPECT_EQ(CountAt(10.0), 1.0);
    EXPECT_EQ(CountAt(10.5), 1.0);
    EXPECT_EQ(CountAt(11.0), 1.0);
    EXPECT_EQ(CountAt(11.4) + CountAt(11.6), 0.0);
}

// 600 1/min per second at 8 frames per second: 1.25 Hz per cycle. A jump
// of 2 Hz is rejected and becomes the new reference.
TEST_F(ChannelCycle, SpeedJumpCheck) {
    TForm_FennicSpeed* form = rig.form;
    form->CheckBox_IgnoreSpeedArtefacts->SetChecked(true);
    form->VrNumEdit_MaxSpeedChange->SetMaxValue(100000.0);
    form->VrNumEdit_MaxSpeedChange->SetValue(600.0);
    form->UnitScale = 1.0 / 60.0;
    form->FrameRate = 8.0f;
    ch->LastAcceptedSpeed = -1.0;
    EXPECT_TRUE(ch->AcceptSpeed(30.0, true));
    EXPECT_EQ(ch->LastAcceptedSpeed, 30.0);
    EXPECT_TRUE(ch->AcceptSpeed(31.25, false));
    EXPECT_EQ(ch->LastAcceptedSpeed, 30.0);
    EXPECT_FALSE(ch->AcceptSpeed(32.0, true));
    EXPECT_EQ(ch->LastAcceptedSpeed, 32.0);
    EXPECT_TRUE(ch->AcceptSpeed(33.0, true));

    // Without averaging only the jumping values are lost.
    ch->LastAcceptedSpeed = 10.0;
    Deliver({10.4, 20.0, 10.8}, {1.0, 0.0});
    ch->ProcessCycle();
    EXPECT_EQ(CountAt(10.4), 1.0);
    EXPECT_EQ(CountAt(20.0), 0.0);
    EXPECT_EQ(CountAt(10.8), 1.0);

    form->CheckBox_IgnoreSpeedArtefacts->SetChecked(false);
    EXPECT_TRUE(ch->AcceptSpeed(500.0, true));
}

// Speed averaging: every value of the cycle goes to the mean of the first
// n speeds, the level to the mean of all; one jump drops the whole cycle.
TEST_F(ChannelCycle, SpeedAveragingPlacesTheCycleAtTheMeanSpeed) {
    rig.form->CheckBox_SpeedAveraging->SetChecked(true);
    Deliver({10.0, 10.6, 13.0}, {1.0, 0.0});
    ch->ValueCount = 2;
    ch->ProcessCycle();
    EXPECT_EQ(CountAt(10.3), 2.0);
    EXPECT_EQ(CountAt(10.0) + CountAt(10.6) + CountAt(13.0), 0.0);

    rig.form->CheckBox_IgnoreSpeedArtefacts->SetChecked(true);
    rig.form->VrNumEdit_MaxSpeedChange->SetValue(60.0);
    rig.form->UnitScale = 1.0 / 60.0;
    rig.form->FrameRate = 1.0f;
    ch->LastAcceptedSpeed = 20.0;
    Deliver({20.5, 25.0}, {1.0, 0.0});
    ch->ProcessCycle();
    EXPECT_EQ(CountAt(20.5) + CountAt(22.75) + CountAt(25.0), 0.0);
}

// The time index converts a vector at speed s and order K: ±2 by the
// squared factors, ±1 by j/(ωK) and -j·ωK.
TEST_F(ChannelCycle, TimeIndexConversionFactors) {
    const double s = 10.0;
    const double w = kTwoPi * s;
    const std::complex<double> v(0.3, 0.4);
    const struct {
        int index;
        std::complex<double> factor;
    } cases[] = {{0, 1.0},
                 {2, -1.0 / (w * w)},
                 {-2, -(w * w)},
                 {1, std::complex<double>(0.0, 1.0 / w)},
                 {-1, std::complex<double>(0.0, -w)}};
    EXPECT_NEAR(1.0 / (w * w), 1.0 / 3947.84, 1e-9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ch->GetInput24()->SetActiveTimeIndex(c.index);
        ASSERT_EQ(ch->GetInput24()->GetActiveTimeIndex(), c.index);
        ch->DataSet = std::unique_ptr<speedsets::DataSetT, SpeedDataSetDeleter>(
            new speedsets::DataSetComplexT(ch->BinWidth));
        Deliver({s}, v);
        ch->ProcessCycle();
        ASSERT_TRUE(ch->DataSet->SelectRange(s, ch->BinWidth, 2));
        const std::complex<double> expected = v * c.factor * ch->OrderEndpoint->GetSIMultiplier();
        EXPECT_NEAR(ch->DataSet->GetAmplitude(), std::abs(expected), 1e-9 * std::abs(expected));
        EXPECT_NEAR(ch->DataSet->GetPhase(false), std::arg(expected) * 57.29577951308232, 1e-6);
    }
}

} // namespace
