#include "SignalFrameRules.h"

#include "GridsTestSupport.h"
#include "ListCtrls.h"
#include "StdCtrls.h"

#include <memory>
#include <string>

namespace {

class SignalFrameRulesTest : public ComponentsTest {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        owner = std::make_unique<TComponent>(nullptr);
        units = new TComboBox(owner.get());
    }
    void TearDown() override {
        owner.reset();
        ComponentsTest::TearDown();
    }
    std::string Item(int i) const { return units->Items()->Strings(i).ToUtf8(); }

    std::unique_ptr<TComponent> owner;
    TComboBox* units = nullptr;
};

TEST_F(SignalFrameRulesTest, ParameterTextsCoverTheElevenCodesOnly) {
    EXPECT_STREQ("Momentanwert", signalrules::ParameterText(0));
    EXPECT_STREQ("Echter Effektivwert", signalrules::ParameterText(signalrules::kTrueRms));
    EXPECT_STREQ("Wälzlagerzustand", signalrules::ParameterText(signalrules::kBearing));
    EXPECT_STREQ("Mom.", signalrules::ParameterShortText(0));
    EXPECT_STREQ("SE-Fakt.", signalrules::ParameterShortText(signalrules::kSEFactor));
    EXPECT_EQ(nullptr, signalrules::ParameterText(-1));
    EXPECT_EQ(nullptr, signalrules::ParameterText(11));
    EXPECT_EQ(nullptr, signalrules::ParameterShortText(11));
    EXPECT_STREQ("Ph.", signalrules::OrderParameterShortText(signalrules::kOrderPhase));
    EXPECT_EQ(nullptr, signalrules::OrderParameterShortText(3));
    EXPECT_EQ(nullptr, signalrules::OrderParameterShortText(-1));
}

TEST_F(SignalFrameRulesTest, MainFrequencyOffersKilohertzAndHertzAtTheChosenUnit) {
    units->Items()->Add("m/s²");
    ASSERT_TRUE(signalrules::FillFixedUnits(units, signalrules::kMainFrequency, 1));
    ASSERT_EQ(2, units->Items()->Count());
    EXPECT_EQ("kHz", Item(0));
    EXPECT_EQ("Hz", Item(1));
    EXPECT_EQ(1, units->ItemIndex());
}

TEST_F(SignalFrameRulesTest, FixedUnitsReplaceTheListAndSensorValuesLeaveItEmpty) {
    const struct {
        int code;
        const char* unit;
    } fixed[] = {{signalrules::kMonoHarmonic, "%"},
                 {signalrules::kCrest, ""},
                 {signalrules::kSEFactor, "(m/s²)²"},
                 {signalrules::kBearing, ""}};
    for (const auto& c : fixed) {
        units->Items()->Add("mm/s");
        ASSERT_TRUE(signalrules::FillFixedUnits(units, c.code, 0)) << c.code;
        ASSERT_EQ(1, units->Items()->Count()) << c.code;
        EXPECT_EQ(c.unit, Item(0)) << c.code;
        EXPECT_EQ(0, units->ItemIndex()) << c.code;
    }
    for (int code : {0, 4, signalrules::kTrueRms, -1}) {
        units->Items()->Add("mm/s");
        EXPECT_FALSE(signalrules::FillFixedUnits(units, code, 0)) << code;
        EXPECT_EQ(0, units->Items()->Count()) << code;
    }
}

TEST_F(SignalFrameRulesTest, SpeedUnitsAndTrackingBandwidths) {
    EXPECT_DOUBLE_EQ(60.0, signalrules::SpeedUnitFactor(0));
    EXPECT_DOUBLE_EQ(1.0, signalrules::SpeedUnitFactor(1));
    EXPECT_DOUBLE_EQ(1.0, signalrules::SpeedUnitFactor(2));
    EXPECT_DOUBLE_EQ(3600.0, signalrules::SpeedUnitFactor(3));
    EXPECT_DOUBLE_EQ(0.1, signalrules::TrackingBandwidth(0));
    EXPECT_DOUBLE_EQ(1.0, signalrules::TrackingBandwidth(1));
    EXPECT_DOUBLE_EQ(10.0, signalrules::TrackingBandwidth(2));
    EXPECT_DOUBLE_EQ(10.0, signalrules::TrackingBandwidth(3));
    EXPECT_DOUBLE_EQ(10.0, signalrules::TrackingBandwidth(-1));
}

// A warning marks the group's hint and every list; hiding it restores the
// window colour and leaves the hint text for the next time.
TEST_F(SignalFrameRulesTest, SettingsWarningMarksTheGroupAndItsLists) {
    auto* group = new TGroupBox(owner.get());
    auto* first = new TComboBox(owner.get());
    auto* second = new TComboBox(owner.get());
    signalrules::ShowSettingsWarning(group, {first, second}, "Sensor fehlt");
    EXPECT_TRUE(group->ShowHint);
    EXPECT_EQ(group->Hint, "Sensor fehlt");
    EXPECT_EQ(first->Color(), clYellow);
    EXPECT_EQ(second->Color(), clYellow);
    signalrules::HideSettingsWarning(group, {first, second});
    EXPECT_FALSE(group->ShowHint);
    EXPECT_EQ(first->Color(), clWindow);
    EXPECT_EQ(second->Color(), clWindow);
    // Without a group only the lists change.
    signalrules::ShowSettingsWarning(nullptr, {first, nullptr}, "x");
    EXPECT_EQ(first->Color(), clYellow);
}

} // namespace
