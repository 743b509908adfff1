// The sound levels' detectors: each level gets the detector kind and time
// constant its name stands for, and nothing for what it does not know.
#include "DetectorTestSupport.h"
#include "VAZAcousticLevels.h"
#include "VAZExpDetectors.h"
#include "VAZIvDetectors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using L = VAZAcousticLevelT;

class AcousticLevels : public ::testing::Test {
protected:
    void TearDown() override { source.DisconnectAllChildModules(); }
    SignalSource source{48000.0, 8.0};
};

// The detector kind a level is measured with, from its name: "peak" a peak
// detector, an F or S before the weighting's end an exponential one, else
// one over the whole interval.
TEST_F(AcousticLevels, EveryOfferedLevelGetsTheDetectorItsNameSays) {
    for (auto levels : {VAZWideBandLevels(), VAZNarrowBandLevels()})
        for (const VAZAcousticLevelT& level : levels) {
            const std::string name = level.name.ToUtf8();
            SCOPED_TRACE(name);
            VAZModule* detector = VAZConnectLevelDetector(&source, level);
            ASSERT_NE(detector, nullptr);
            EXPECT_EQ(detector->GetParent(), &source);
            const bool peak = name.find("peak") != std::string::npos;
            const char last = name.back();
            if (peak) {
                EXPECT_NE(dynamic_cast<VAZIvPeakAbs*>(detector), nullptr);
            } else if (last == 'F' || last == 'S') {
                auto* exp = dynamic_cast<TVRTRMSExp*>(detector);
                ASSERT_NE(exp, nullptr);
                EXPECT_DOUBLE_EQ(exp->GetDecayTime(), last == 'F' ? 0.125 : 1.0);
            } else {
                EXPECT_NE(dynamic_cast<VAZIvTRMS*>(detector), nullptr);
            }
        }
}

TEST_F(AcousticLevels, ExponentialPeakAndUnknownChoices) {
    auto* peak = dynamic_cast<VAZPeakExp*>(
        VAZConnectLevelDetector(&source, {"", 0, L::kLin, L::kPeak, L::kSlow}));
    ASSERT_NE(peak, nullptr);
    EXPECT_DOUBLE_EQ(peak->GetDecayTime(), 1.0);
    EXPECT_EQ(VAZConnectLevelDetector(nullptr, VAZWideBandLevels()[0]), nullptr);
    EXPECT_EQ(VAZConnectLevelDetector(&source, {"", 0, L::kLin, 3, L::kWhole}), nullptr);
    EXPECT_EQ(VAZConnectLevelDetector(&source, {"", 0, L::kLin, L::kRms, 3}), nullptr);
    EXPECT_EQ(VAZWeightingFilterType(L::kLin), 0);
    EXPECT_EQ(VAZWeightingFilterType(L::kD), 0);
    EXPECT_EQ(VAZWeightingName(5), nullptr);
    EXPECT_EQ(VAZTimeConstantName(-1), nullptr);
}

// LEX,8h = Leq,T + 10 lg(T / 8 h): 8 h add nothing, 48 min take 10 dB, and
// without elapsed time there is no level.
TEST(ExposureShift, TenLogOfTheTimeOverEightHours) {
    const struct {
        double seconds;
        bool valid;
        double shift;
    } cases[] = {
        {8.0 * 3600.0, true, 0.0},  {2880.0, true, -10.0}, {28.8, true, -30.0},
        {80.0 * 3600.0, true, 10.0}, {0.0, false, 0.0},    {-1.0, false, 0.0},
        {std::nan(""), false, 0.0},  {INFINITY, false, 0.0},
    };
    for (const auto& c : cases) {
        double shift = 99.0;
        EXPECT_EQ(VAZExposureShift(c.seconds, shift), c.valid) << c.seconds;
        EXPECT_NEAR(shift, c.shift, 1e-9) << c.seconds;
    }
}

} // namespace
