// The module graph a recorder channel builds behind its inputs: the wideband
// first stage and its detector per parameter, the settling time, sharing
// between channels on one input, the order chain with its tracking filter
// and phase wrap, and the speed chain.
#include "ChainRigSupport.h"

#include "VAZCalcDynamic.h"
#include "VAZFactories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using rivlo_chain_rig::ChainRig;
using rivlo_chain_rig::kPi;

// A null parent gives an empty list, so a missing module shows up as a failed count in the test
// instead of a crash.
std::vector<VAZModule*> Children(VAZModule* parent, unsigned int type) {
    std::vector<VAZModule*> found;
    if (parent != nullptr)
        parent->GetConnectedModules(type, found);
    return found;
}

// Compares module addresses, so a second module of the same type does not count as a hit. Unlike
// Children, it needs a parent that is not null.
bool HoldsChild(VAZModule* parent, VAZModule* child) {
    const auto& list = parent->GetConnectedModuleList();
    return std::any_of(list.begin(), list.end(),
                       [child](const auto& info) { return info.module == child; });
}

// Each test gets its own rig and so an input with nothing attached. Within a test the rig stays
// the same, and modules hang on until their endpoints let go. That is why the loops disconnect the
// endpoints after each case.
class ChainGraphTest : public ::testing::Test {
protected:
    RivloChannelT* channel() { return rig.Channel(1); }
    // The module directly above the value endpoint is the end of the chain at that moment: the
    // main path after a build, the detector once the second stage is attached.
    VAZModule* ValueParent(int n = 1) { return rig.Channel(n)->ValueEndpoint->GetParent(); }

    ChainRig rig;
};

TEST_F(ChainGraphTest, WidebandFirstStageFeedsTheValueEndpointFromTheMainPath) {
    for (int p = 0; p <= 10; ++p) {
        rig.Wideband(p);
        // Stops here if the selection did not take effect, since every later expectation is chosen
        // by p.
        ASSERT_EQ(p, rig.Frame()->GetParameter());
        channel()->BuildWidebandChain();
        ASSERT_NE(nullptr, channel()->MainPath) << p;
        // Only the main frequency leaves the time signal unfiltered.
        EXPECT_EQ(p == 6, channel()->MainPath == &rig.input) << p;
        EXPECT_EQ(channel()->MainPath, ValueParent()) << p;
        // Parameters 6 and 7 need a spectrum besides the time signal; the others must not pay for
        // one.
        const bool spectral = p == 6 || p == 7;
        EXPECT_EQ(spectral, channel()->SpectralEndpoint->GetParent() != nullptr) << p;
        EXPECT_EQ(spectral, channel()->SpectralPath != nullptr) << p;
        // Adds up both kinds of spectral branch, because fMax decides whether the FFT hangs on the
        // input itself or behind a decimating low-pass. The zero expected at p = 8 also shows that
        // the branch of p = 7 went away with its endpoints.
        EXPECT_EQ(spectral ? 1u : 0u, Children(&rig.input, VAZModuleType::TVRFFT).size() +
                                          Children(&rig.input, VAZModuleType::TVRTPFIRd).size())
            << p;
        channel()->ValueEndpoint->DisconnectFromParent();
        channel()->SpectralEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainGraphTest, DetectorReplacesTheMainPathAtTheValueEndpoint) {
    struct Case {
        int p;
        // Row 6 holds 0 as well although its endpoint does leave the main path; its detector is
        // recognised by its class further down.
        unsigned int detector; // 0: stays on the main path
        bool spectral;         // the detector reads the spectrum
    } cases[] = {
        {0, 0, false},
        {1, VAZModuleType::VAZPeakAbs, false},
        {2, VAZModuleType::VAZPeakPos, false},
        {3, VAZModuleType::VAZPeakNeg, false},
        {4, VAZModuleType::VAZPeakToPeak, false},
        {5, VAZModuleType::TVRTRMS, false},
        {6, 0, true},
        {7, VAZModuleType::VAZSlowCalc, true},
        {8, VAZModuleType::VAZSlowCalc, false},
        {9, VAZModuleType::VAZSlowCalc, false},
        {10, VAZModuleType::VAZPeakAbs, false},
    };
    for (const Case& c : cases) {
        rig.Wideband(c.p, 10.0, 1000.0, 0.5);
        channel()->BuildWidebandChain();
        // Taken before the second stage is attached, so that the endpoint's new parent can be
        // compared with the one it had.
        VAZModule* main = channel()->MainPath;
        channel()->AttachSecondStage();
        VAZModule* detector = ValueParent();
        ASSERT_NE(nullptr, detector) << c.p;
        if (c.p == 0) {
            EXPECT_EQ(main, detector);
        } else {
            EXPECT_NE(main, detector) << c.p;
            // The endpoint must have moved, not gained a second parent: a link left on the main
            // path would feed it unfinished samples next to the detector's values.
            EXPECT_FALSE(HoldsChild(main, channel()->ValueEndpoint)) << c.p;
            if (c.detector != 0) {
                EXPECT_EQ(c.detector, detector->GetType()) << c.p;
            }
        }
        if (c.p == 6) {
            EXPECT_NE(nullptr, dynamic_cast<VAZMagMaxf*>(detector));
        }
        // The share of the strongest line in the RMS value: the spectral maximum is input 0 and
        // the RMS input 1. The order counts, because the calculation tells its inputs apart by
        // index only.
        if (c.p == 7) {
            ASSERT_EQ(2u, detector->GetParentList().size());
            EXPECT_NE(nullptr, dynamic_cast<VAZMagMax*>(detector->GetParentList()[0]));
            EXPECT_EQ(VAZModuleType::TVRTRMS, detector->GetParentList()[1]->GetType());
        }
        // Peak and RMS go in for both parameters, so the graph alone cannot tell them apart. The
        // formulas differ: for a sine of amplitude a, the value tests expect sqrt(2) for 8 and a *
        // a / sqrt(2) for 9.
        if (c.p == 8 || c.p == 9) {
            ASSERT_EQ(2u, detector->GetParentList().size());
            EXPECT_EQ(VAZModuleType::VAZPeakAbs, detector->GetParentList()[0]->GetType());
            EXPECT_EQ(VAZModuleType::TVRTRMS, detector->GetParentList()[1]->GetType());
        }
        // The spectrum then only feeds the detector.
        if (c.spectral) {
            EXPECT_EQ(nullptr, channel()->SpectralEndpoint->GetParent()) << c.p;
        }

        // Settling ending a second time in the run changes nothing.
        channel()->AttachSecondStage();
        // The same address, not just the same type: a second call must neither replace the
        // detector nor put another one behind it.
        EXPECT_EQ(detector, ValueParent()) << c.p;
        channel()->ValueEndpoint->DisconnectFromParent();
        channel()->SpectralEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainGraphTest, DetectorsUseTheTimeWindow) {
    // 2.5 s differs from the rig's default window of 1 s, so a detector that ignored the setting
    // would be noticed.
    rig.Wideband(5, 10.0, 1000.0, 2.5);
    channel()->BuildWidebandChain();
    channel()->AttachWidebandDetector();
    auto* rms = dynamic_cast<TVRTRMS*>(ValueParent());
    ASSERT_NE(nullptr, rms);
    EXPECT_NEAR(2.5, rms->GetRBProcessTime(), 0.01);
}

// The expected times fit filter order / fMin, times one more than the number of integrations: 4 /
// 0.5 * (1 + 1) = 16 s and 8 / 1 * (1 + 2) = 24 s. Negative time indices add nothing. Parameter 10
// comes out at 2 / 10 = 0.2 s, from its own order of 2 and without regard to the time index.
TEST_F(ChainGraphTest, SettlingTimeFollowsBandEdgeFilterOrderAndTimeIndex) {
    struct Case {
        int p;
        double fMin;
        int order;
        int timeIndex;
        double settling;
    } cases[] = {
        {5, 0.5, 4, 1, 16.0},
        {10, 10.0, 4, 1, 0.2},
        {5, 10.0, 4, 0, 0.4},
        // A differentiated measurand settles like the plain one.
        {1, 10.0, 4, -1, 0.4},
        {1, 10.0, 2, -2, 0.2},
        {5, 1.0, 8, 2, 24.0},
    };
    for (const Case& c : cases) {
        rig.form->FilterOrder = static_cast<std::uint8_t>(c.order);
        // The time index has to be set before the build, which works out the settling time. A
        // negative result ends the test, as the numbers below would then belong to another index.
        ASSERT_GE(channel()->GetInput24()->SetActiveTimeIndex(c.timeIndex), 0);
        rig.Wideband(c.p, c.fMin);
        channel()->BuildWidebandChain();
        EXPECT_NEAR(c.settling, channel()->SettlingTime, 1e-9 * c.settling)
            << c.p << " " << c.fMin << " " << c.order << " " << c.timeIndex;
        // The parameters used here have no spectral branch, so letting go of the value endpoint is
        // enough.
        channel()->ValueEndpoint->DisconnectFromParent();
    }
    // The bearing state keeps the instrument's filter order for later chains.
    EXPECT_EQ(8, rig.form->FilterOrder);
}

TEST_F(ChainGraphTest, BearingStateChainUsesItsOwnFilters) {
    // 4 is neither of the orders expected below, so a filter that took the form's setting would
    // fail the test.
    rig.form->FilterOrder = 4;
    rig.Wideband(10, 20.0, 1000.0);
    channel()->BuildWidebandChain();
    const auto high = Children(&rig.input, VAZModuleType::TVRHPIIR);
    ASSERT_EQ(1u, high.size());
    EXPECT_EQ(2, dynamic_cast<TVRHPIIR*>(high[0])->GetFilterOrder());
    // Follows the chain link by link from the input: high-pass, rectifier, low-pass. Each count is
    // asserted before element 0 is used.
    const auto rect = Children(high[0], VAZModuleType::VAZPeakRect);
    ASSERT_EQ(1u, rect.size());
    const auto low = Children(rect[0], VAZModuleType::TVRTPIIR);
    ASSERT_EQ(1u, low.size());
    EXPECT_EQ(1, dynamic_cast<TVRTPIIR*>(low[0])->GetFilterOrder());
    EXPECT_EQ(low[0], channel()->MainPath);
}

TEST_F(ChainGraphTest, DecimatingLowPassOnlyBelowTheLargestDownFrequency) {
    const double largest = TVRTPFIRd::GetLargestDownFrequency(ChainRig::kSampleRate);
    for (double fMax : {0.5 * largest, largest, 1.5 * largest}) {
        rig.Wideband(6, 10.0, fMax);
        channel()->BuildWidebandChain();
        // The limit itself belongs to the FFT side: at exactly the largest down frequency no
        // decimating low-pass is built.
        const bool below = fMax < largest;
        EXPECT_EQ(below ? 1u : 0u, Children(&rig.input, VAZModuleType::TVRTPFIRd).size()) << fMax;
        EXPECT_EQ(below ? 0u : 1u, Children(&rig.input, VAZModuleType::TVRFFT).size()) << fMax;
        channel()->SpectralEndpoint->DisconnectFromParent();
        channel()->ValueEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainGraphTest, ChannelsOnOneInputShareWhatTheyHaveInCommon) {
    rig.Wideband(5, 10.0, 1000.0, 1.0, 1);
    rig.Wideband(5, 10.0, 1000.0, 1.0, 2);
    rig.Channel(1)->BuildWidebandChain();
    rig.Channel(2)->BuildWidebandChain();
    rig.Channel(1)->AttachSecondStage();
    rig.Channel(2)->AttachSecondStage();
    // Equal settings on the same input must lead to the very same modules, not to equal copies, so
    // the work is done once for both channels.
    EXPECT_EQ(rig.Channel(1)->MainPath, rig.Channel(2)->MainPath);
    EXPECT_EQ(ValueParent(1), ValueParent(2));

    // Another time window: the band-pass is shared, the detector is not.
    rig.Channel(2)->ValueEndpoint->DisconnectFromParent();
    rig.Wideband(5, 10.0, 1000.0, 2.0, 2);
    rig.Channel(2)->BuildWidebandChain();
    rig.Channel(2)->AttachSecondStage();
    EXPECT_EQ(rig.Channel(1)->MainPath, rig.Channel(2)->MainPath);
    EXPECT_NE(ValueParent(1), ValueParent(2));
    // Two RMS modules with windows of 1 s and 2 s now hang side by side under the one shared
    // band-pass.
    EXPECT_EQ(2u, Children(rig.Channel(1)->MainPath, VAZModuleType::TVRTRMS).size());

    // A stop of one channel leaves the other's chain whole.
    rig.Channel(2)->ValueEndpoint->DisconnectFromParent();
    // Only the 2 s detector goes. The shared band-pass has to stay, because channel 1 still hangs
    // below it.
    EXPECT_EQ(1u, Children(rig.Channel(1)->MainPath, VAZModuleType::TVRTRMS).size());
    EXPECT_EQ(ValueParent(1)->GetParent(), rig.Channel(1)->MainPath);
}

TEST_F(ChainGraphTest, RebuildWithoutStopLeavesOneChain) {
    // Parameter 8 has the most to clear away without a spectrum: a peak detector, an RMS detector
    // and the calculation that joins them.
    rig.Wideband(8);
    channel()->BuildWidebandChain();
    channel()->AttachSecondStage();
    // A rebuild of a running channel: the old detector does not stay behind
    // as a second branch, and the endpoint hangs under the new main path.
    channel()->BuildWidebandChain();
    VAZModule* main = channel()->MainPath;
    EXPECT_EQ(main, ValueParent());
    // Counts all modules directly under the input, so a leftover branch of any type would be seen.
    EXPECT_EQ(1u, rig.input.GetConnectedModuleList().size());
    EXPECT_TRUE(Children(main, VAZModuleType::VAZPeakAbs).empty());
    EXPECT_TRUE(Children(main, VAZModuleType::TVRTRMS).empty());
    // The detector must attach again after a rebuild; the guard against a second attachment holds
    // for one build only.
    channel()->AttachSecondStage();
    EXPECT_EQ(VAZModuleType::VAZSlowCalc, ValueParent()->GetType());
    EXPECT_EQ(1u, Children(main, VAZModuleType::VAZPeakAbs).size());
}

TEST_F(ChainGraphTest, OrderChainWithAndWithoutTrackingFilter) {
    struct Case {
        int bandwidth;
        double hz; // tracking bandwidth; 0: none
    } cases[] = {{0, 0.1}, {1, 1.0}, {2, 10.0}, {3, 0.0}};
    for (const Case& c : cases) {
        rig.Order(3, 2, 0, c.bandwidth, 600.0);
        channel()->BuildOrderChain();
        const auto tracking = Children(&rig.input, VAZModuleType::VAZTrackingBP);
        const auto vectors = Children(&rig.input, VAZModuleType::VAZVector);
        // The speed input is the same input, so the vector always hangs under it.
        ASSERT_EQ(1u, vectors.size()) << c.bandwidth;
        auto* vector = dynamic_cast<VAZVector*>(vectors[0]);
        // One revolution at the lowest speed of 600 per minute lasts 60 / 600 = 0.1 s, and a tenth
        // is added: 0.11 s. The denominator of the order does not lengthen it.
        EXPECT_NEAR(1.1 * 60.0 / 600.0, vector->GetProcessTime(), 1e-12);
        // Order 3:2 is split up: the numerator becomes the order of the vector and the denominator
        // its pulses per revolution. The tracking filter gets the quotient 3 / 2 = 1.5 as its
        // factor on the speed.
        EXPECT_EQ(3, vector->GetOrder());
        EXPECT_EQ(2, vector->GetPulsesPerRevolution());
        if (c.hz == 0.0) {
            EXPECT_TRUE(tracking.empty());
            EXPECT_EQ(VAZModuleType::VAZInput, vector->GetParent()->GetType());
        } else {
            ASSERT_EQ(1u, tracking.size()) << c.bandwidth;
            auto* bp = dynamic_cast<VAZTrackingBP*>(tracking[0]);
            // With a tracking filter the vector has two parents, the filter for the signal and the
            // input for the speed. GetParent gives the signal side.
            EXPECT_EQ(bp, vector->GetParent());
            EXPECT_DOUBLE_EQ(1.5, bp->GetFrequencyFactor());
            EXPECT_DOUBLE_EQ(c.hz, bp->GetBandwidth());
            EXPECT_EQ(4, bp->GetFilterOrder());
            EXPECT_DOUBLE_EQ(0.1, bp->GetMinimalSpeedCutoff());
        }
        EXPECT_EQ(VAZModuleType::VAZAvgV, ValueParent()->GetType());
        // An order chain has no settling phase: its averaging module is at the endpoint straight
        // after the build, with no second stage to wait for.
        EXPECT_EQ(0.0, channel()->SettlingTime);
        channel()->ValueEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainGraphTest, OrderCaptionNamesParameterAndOrder) {
    rig.Order(3, 2, 2, 3);
    EXPECT_EQ("Ph. 3:2", rig.Frame()->GetOrderCaption());
}

// The value the calculation at the end of the order chain makes of its
// inputs a and b.
double Evaluate(VAZModule* module, double a, double b = 0.0) {
    // Anything but a calculation gives NaN, which fails every EXPECT_NEAR, so a wrong module
    // cannot pass by chance.
    auto* calc = dynamic_cast<VAZSlowCalc*>(module);
    if (calc == nullptr || calc->GetCalculation() == nullptr)
        return std::nan("");
    *calc->GetInputVariable(0) = a;
    *calc->GetInputVariable(1) = b;
    // Runs the formula on the values just written, without any signal passing through the chain.
    return calc->GetCalculation()->evaluate();
}

// Each step of the time index turns the phase by a quarter turn, and the result is brought into 0
// up to but not including 2 pi. Index 1 with 1.5 pi gives 2 pi and so 0; index -1 with 1.0 gives
// 1.0 - 1.571 = -0.571 and so 5.712.
TEST_F(ChainGraphTest, OrderPhaseIsShiftedByTheTimeIndexAndWrapped) {
    struct Case {
        int timeIndex;
        double raw;
        double phase;
    } cases[] = {
        {1, 1.5 * kPi, 0.0},
        {-2, 0.5, 0.5 - kPi + 2.0 * kPi},
        {0, -0.25, 2.0 * kPi - 0.25},
        {-1, 1.0, 1.0 - 0.5 * kPi + 2.0 * kPi},
        {2, 0.5 * kPi, 1.5 * kPi},
    };
    for (const Case& c : cases) {
        ASSERT_GE(channel()->GetInput24()->SetActiveTimeIndex(c.timeIndex), 0);
        rig.Order(1, 1, 2, 3);
        channel()->BuildOrderChain();
        VAZModule* calc = ValueParent();
        ASSERT_NE(nullptr, calc);
        // The shift and the wrap work on the averaged vector, not on the single values before
        // averaging.
        EXPECT_EQ(VAZModuleType::VAZAvgV, calc->GetParent()->GetType());
        EXPECT_NEAR(c.phase, Evaluate(calc, c.raw), 1e-12) << c.timeIndex << " " << c.raw;
        channel()->ValueEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainGraphTest, IntegratedOrderAmplitudeDividesBySpeedAndOrder) {
    // The order 3:2 as angular frequency per unit of speed. With b = 20 revolutions per second the
    // line lies at 30 Hz, b * omega is about 188.5, and one integration makes 8 / 188.5 = 0.0424
    // of the amplitude 8.
    const double omega = 2.0 * kPi * 1.5;
    struct Case {
        int parameter;
        int timeIndex;
        double a, b;
        double expected;
    } cases[] = {
        // The RMS value of the amplitude first, then b squared omega squared.
        {1, 2, 8.0, 20.0, 8.0 / std::sqrt(2.0) / (20.0 * 20.0 * omega * omega)},
        {0, 1, 8.0, 20.0, 8.0 / (20.0 * omega)},
        {0, -1, 8.0, 20.0, 8.0 * 20.0 * omega},
        {0, -2, 8.0, 20.0, 8.0 * 20.0 * 20.0 * omega * omega},
    };
    for (const Case& c : cases) {
        ASSERT_GE(channel()->GetInput24()->SetActiveTimeIndex(c.timeIndex), 0);
        rig.Order(3, 2, c.parameter, 3, 600.0);
        channel()->BuildOrderChain();
        VAZModule* outer = ValueParent();
        ASSERT_EQ(2u, outer->GetParentList().size());
        // The speed has to be the second input, as the formula divides or multiplies by b. Swapped
        // parents would exchange amplitude and speed.
        auto* speed = dynamic_cast<VAZSpeed*>(outer->GetParentList()[1]);
        ASSERT_NE(nullptr, speed);
        EXPECT_NEAR(0.11, speed->GetProcessTime(), 1e-12);
        EXPECT_EQ(0.0, speed->GetAveragingDuration());
        VAZModule* inner = outer->GetParentList()[0];
        // No data flows in this test, so the result of the inner RMS calculation is carried into
        // the outer one by hand. For a peak amplitude the inner module is the average, and the
        // value goes in as it is.
        const double a = c.parameter == 1 ? Evaluate(inner, c.a) : c.a;
        EXPECT_EQ(c.parameter == 1 ? VAZModuleType::VAZSlowCalc : VAZModuleType::VAZAvgV,
                  inner->GetType());
        // The tolerance is relative, because the expected values reach from about 0.00016 to about
        // 284000.
        EXPECT_NEAR(c.expected, Evaluate(outer, a, c.b), 1e-12 * std::fabs(c.expected))
            << c.parameter << " " << c.timeIndex;
        channel()->ValueEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainGraphTest, SpeedChainPerParameter) {
    for (int parameter : {0, 1}) {
        TSignalFrame_Rvl* f = rig.Frame();
        f->SetMode(2);
        f->VrNumEdit_MinSpeed->SetValue(120.0);
        f->ComboBox_SpeedParameter->SetItemIndex(parameter);
        f->ApplySpeedParameter();
        channel()->BuildSpeedChain();
        auto* speed = dynamic_cast<VAZSpeed*>(ValueParent());
        ASSERT_NE(nullptr, speed) << parameter;
        EXPECT_EQ(&rig.input, speed->GetParent());
        // One revolution at 120 per minute, 60 / 120 = 0.5 s, here without the added tenth that
        // the order chain uses.
        EXPECT_DOUBLE_EQ(0.5, speed->GetProcessTime());
        // Parameter 0 shows the speed without averaging, parameter 1 averages over one second.
        EXPECT_DOUBLE_EQ(parameter == 0 ? 0.0 : 1.0, speed->GetAveragingDuration());
        EXPECT_EQ(0.0, channel()->SettlingTime);
        channel()->ValueEndpoint->DisconnectFromParent();
    }
}

TEST_F(ChainGraphTest, SpeedDisplayFactorCountsPulsesAndTimeUnit) {
    // The chain delivers revolutions per second of the pulses.
    TSignalFrame_Rvl* f = rig.Frame();
    f->SetMode(2);
    f->VrNumEdit_PulseMultiplier->SetValue(2.0);
    // The exit handler is called directly, as no user leaves the field here, and it has to cope
    // with a null sender.
    f->VrNumEdit_PulseMultiplierExit(nullptr);
    struct Case {
        int unit;
        double factor;
    } cases[] = {{0, 120.0}, {3, 7200.0}};
    for (const Case& c : cases) {
        f->ComboBox_SpeedUnit->SetItemIndex(c.unit);
        f->ApplySpeedUnit();
        // The factor comes from the settings alone, so no chain is built. Unit 0 gives 60 * 2
        // pulses = 120, and unit 3 is 60 times that, 7200.
        EXPECT_DOUBLE_EQ(c.factor, f->GetDisplayFactor()) << c.unit;
    }
}

} // namespace
