// The acoustic parameters: the table and its settings key, the level
// conversion, and the measured levels of pure tones against the frequency
// weightings computed from their defining poles (not from the filters under
// test).
#include "MeterRigSupport.h"

#include "Classes.h"
#include "Inihelper.h"
#include "PellamFrameAcoustic.h"
#include "VAZFactories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using pellam_rig::kPi;
using pellam_rig::MeterRig;

// The weightings' pole frequencies and their normalisation at 1 kHz.
constexpr double kF1 = 20.598997, kF2 = 107.65265, kF3 = 737.86223, kF4 = 12194.217;
constexpr double kA1000 = -2.000, kC1000 = -0.062;

double AWeighting(double f) {
    const double f2 = f * f;
    const double r = kF4 * kF4 * f2 * f2 /
                     ((f2 + kF1 * kF1) * std::sqrt(f2 + kF2 * kF2) * std::sqrt(f2 + kF3 * kF3) *
                      (f2 + kF4 * kF4));
    return 20.0 * std::log10(r) - kA1000;
}

double CWeighting(double f) {
    const double f2 = f * f;
    const double r = kF4 * kF4 * f2 / ((f2 + kF1 * kF1) * (f2 + kF4 * kF4));
    return 20.0 * std::log10(r) - kC1000;
}

// Level in dB re 20 uPa of a sound pressure in Pa.
double Level(double p) {
    return 20.0 * std::log10(p / 20e-6);
}

TEST(AcousticWeightingOracle, MatchesTheTabulatedValues) {
    // The values the standard tabulates to one decimal, at the exact
    // base-ten frequencies behind the nominal 31.5, 100, 1000, 4000 and
    // 8000 Hz.
    struct Case {
        double f, a, c;
    } cases[] = {{std::pow(10.0, 1.5), -39.4, -3.0},
                 {100.0, -19.1, -0.3},
                 {1000.0, 0.0, 0.0},
                 {std::pow(10.0, 3.6), 1.0, -0.8},
                 {std::pow(10.0, 3.9), -1.1, -3.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(c.a, AWeighting(c.f), 0.05) << c.f;
        EXPECT_NEAR(c.c, CWeighting(c.f), 0.05) << c.f;
    }
}

// One row measured on a pure tone of the given RMS pressure.
struct ToneCase {
    const char* row;
    double f;
    double rms; // Pa
    int cycles;
    double expected;
    double tolerance; // dB
};

class AcousticTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.ConnectMicrophone();
        rig.form->RadioButton_Acoustic->SetChecked(true);
    }

    TFrame_Acoustic& Frame() { return *rig.form->Frame_Acoustic; }
    void MeasureTones(const std::vector<ToneCase>& cases);

    // Chooses the row with the name.
    void Choose(const std::string& name) {
        for (const AcousticParameterT& row : Frame().Parameters())
            if (row.name == UnicodeString(name.c_str())) {
                Frame().cxTreeList_Params->SetSelected(row.node);
                return;
            }
        FAIL() << "no row " << name;
    }

    // Switches on and runs the settling time and the given cycles after it;
    // the level shown.
    double MeasureLevel(int cycles) {
        EXPECT_EQ(0, rig.form->SwitchOn());
        rig.Cycles(3); // 0.25 s of settling at 10 cycles per second
        EXPECT_TRUE(rig.form->slots[0].ready);
        rig.Cycles(cycles);
        bool invalid = false;
        const double level = Frame().ToLevel(rig.Latest(0), invalid);
        EXPECT_FALSE(invalid);
        return level;
    }

    MeterRig rig{48000.0};
};

TEST_F(AcousticTest, TableSortsByNameAndChoosesTheFirst) {
    // The mode took the input group into the frame.
    EXPECT_EQ(&Frame(), rig.form->GroupBox_Input->Parent());
    ASSERT_EQ(11u, Frame().Parameters().size());
    ASSERT_NE(nullptr, Frame().Chosen());
    EXPECT_EQ("LA peak", Frame().Chosen()->name);
    std::vector<std::string> order;
    for (TTreeNode* n = Frame().cxTreeList_Params->Items()->GetFirstNode(); n != nullptr;
         n = n->getNextSibling())
        order.push_back(n->Text().ToUtf8());
    EXPECT_EQ((std::vector<std::string>{"LA peak", "LAeq", "LAF", "LAS", "LC peak", "LCeq", "LCF",
                                        "LCS", "LEX,8h", "LF", "LS"}),
              order);
}

TEST_F(AcousticTest, SettingsKeyChoosesTheRowByCode) {
    struct Case {
        const char* line;
        const char* chosen;
    } cases[] = {{"AcousticParameter=21", "LAS"},
                 {"AcousticParameter=99", "LAS"},
                 {"AcousticParameter=-1", "LAS"},
                 {"AcousticParameter=11", "LEX,8h"},
                 {"Other=3", "LEX,8h"}};
    for (const Case& c : cases) {
        TStringList lines;
        lines.Add(c.line);
        ConfigIOT config(&lines);
        Frame().SetConfiguration(config);
        EXPECT_EQ(c.chosen, Frame().Chosen()->name) << c.line;
        EXPECT_EQ(c.chosen, rig.form->StatusBar_Settings->Panels()->Items(1)->Text()) << c.line;
    }
    TStringList out;
    Frame().GetConfiguration(&out);
    ASSERT_EQ(1, out.Count());
    EXPECT_EQ("AcousticParameter=11", out[0]);
}

TEST_F(AcousticTest, LevelOfASoundPressure) {
    Choose("LAF");
    struct Case {
        double p, level;
    } cases[] = {{1.0, 93.9794}, {20e-6, 0.0}, {200.0, 140.0}};
    for (const Case& c : cases) {
        bool invalid = false;
        EXPECT_NEAR(c.level, Frame().ToLevel(c.p, invalid), 1e-4) << c.p;
        EXPECT_FALSE(invalid);
    }
    for (double p : {0.0, 1e-101, -1.0}) {
        bool invalid = false;
        Frame().ToLevel(p, invalid);
        EXPECT_TRUE(invalid) << p;
    }
}

void AcousticTest::MeasureTones(const std::vector<ToneCase>& cases) {
    for (const ToneCase& c : cases) {
        rig.SetSine(c.rms * std::sqrt(2.0), c.f);
        Choose(c.row);
        EXPECT_NEAR(c.expected, MeasureLevel(c.cycles), c.tolerance) << c.row << " at " << c.f;
        rig.form->SwitchOff();
    }
}

TEST_F(AcousticTest, FastAndPeakLevelsOfPureTones) {
    MeasureTones({
        {"LAF", 1000.0, 1.0, 10, Level(1.0) + AWeighting(1000.0), 0.1},
        {"LAF", 100.0, 1.0, 10, Level(1.0) + AWeighting(100.0), 0.1},
        {"LCF", 100.0, 1.0, 10, Level(1.0) + CWeighting(100.0), 0.1},
        // The peak of a sine is sqrt(2) times its RMS value.
        {"LC peak", 100.0, 1.0, 10, Level(std::sqrt(2.0)) + CWeighting(100.0), 0.1},
        {"LA peak", 1000.0, 0.1, 10, Level(0.1 * std::sqrt(2.0)) + AWeighting(1000.0), 0.1},
        // No weighting: the tone passes as it is.
        {"LF", 250.0, 1.0, 10, Level(1.0), 0.1},
    });
}

TEST_F(AcousticTest, SlowAndEquivalentLevelsOfPureTones) {
    MeasureTones({
        {"LAS", 250.0, 0.5, 50, Level(0.5) + AWeighting(250.0), 0.1},
        // Toward half the sample rate the digital weighting bends away from
        // the analogue one, within the standard's class 1 limits.
        {"LAS", 4000.0, 0.5, 50, Level(0.5) + AWeighting(4000.0), 0.5},
        {"LCS", 31.5, 1.0, 50, Level(1.0) + CWeighting(31.5), 0.1},
        {"LAeq", 250.0, 2.0, 10, Level(2.0) + AWeighting(250.0), 0.1},
        {"LCeq", 1000.0, 1.0, 10, Level(1.0) + CWeighting(1000.0), 0.1},
    });
}

TEST_F(AcousticTest, UnweightedRowsKeepTheEndpointOnTheInputWhileSettling) {
    Choose("LS");
    rig.SetSine(1.0, 100.0);
    ASSERT_EQ(0, rig.form->SwitchOn());
    EXPECT_EQ(&rig.input, rig.form->slots[0].endpoint->GetParent());
    EXPECT_DOUBLE_EQ(0.25, rig.form->waitTime);
    EXPECT_FALSE(rig.form->slots[0].ready);
    rig.Cycles(3);
    VAZModule* detector = rig.form->slots[0].endpoint->GetParent();
    ASSERT_NE(nullptr, detector);
    EXPECT_EQ(VAZModuleType::TVRTRMSExp, detector->GetType());
    EXPECT_EQ(&rig.input, detector->GetParent());
    // The statistics slots stay unconnected in this mode.
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_EQ(nullptr, rig.form->slots[slot].endpoint->GetParent());
}

TEST_F(AcousticTest, EveryRowBuildsItsWeightingAndDetector) {
    namespace M = VAZModuleType;
    struct Case {
        const char* row;
        int weighting; // filter type, 0 for none
        unsigned int detector;
        double decay; // s, 0 for the interval detectors
    } cases[] = {
        {"LA peak", TVRIIRWeight::kA, M::VAZIvPeakAbs, 0.0},
        {"LC peak", TVRIIRWeight::kC, M::VAZIvPeakAbs, 0.0},
        {"LF", 0, M::TVRTRMSExp, 0.125},
        {"LAF", TVRIIRWeight::kA, M::TVRTRMSExp, 0.125},
        {"LCF", TVRIIRWeight::kC, M::TVRTRMSExp, 0.125},
        {"LS", 0, M::TVRTRMSExp, 1.0},
        {"LAS", TVRIIRWeight::kA, M::TVRTRMSExp, 1.0},
        {"LCS", TVRIIRWeight::kC, M::TVRTRMSExp, 1.0},
        {"LAeq", TVRIIRWeight::kA, M::VAZIvTRMS, 0.0},
        {"LCeq", TVRIIRWeight::kC, M::VAZIvTRMS, 0.0},
        {"LEX,8h", TVRIIRWeight::kA, M::VAZIvTRMS, 0.0},
    };
    rig.SetSine(1.0, 1000.0);
    for (const Case& c : cases) {
        Choose(c.row);
        ASSERT_EQ(0, rig.form->SwitchOn());
        rig.Cycles(3);
        VAZModule* detector = rig.form->slots[0].endpoint->GetParent();
        ASSERT_NE(nullptr, detector) << c.row;
        EXPECT_EQ(c.detector, detector->GetType()) << c.row;
        if (auto* exp = dynamic_cast<VAZExpDetector*>(detector)) {
            EXPECT_DOUBLE_EQ(c.decay, exp->GetDecayTime()) << c.row;
        }
        VAZModule* above = detector->GetParent();
        if (c.weighting == 0) {
            EXPECT_EQ(&rig.input, above) << c.row;
        } else {
            auto* filter = dynamic_cast<TVRIIRWeight*>(above);
            ASSERT_NE(nullptr, filter) << c.row;
            EXPECT_EQ(c.weighting, filter->GetFilterType()) << c.row;
        }
        rig.form->SwitchOff();
    }
}

TEST_F(AcousticTest, EquivalentLevelAveragesTheEnergyOfTheWholeTime) {
    // 1 Pa for the first 2.3 s (three cycles of settling included), then
    // 2 Pa: the detector sees 2 s at each level.
    rig.SetSignal([](double t) {
        const double rms = t < 2.3 ? 1.0 : 2.0;
        return rms * std::sqrt(2.0) * std::sin(2.0 * kPi * 1000.0 * t);
    });
    Choose("LAeq");
    const double level = MeasureLevel(40);
    EXPECT_NEAR(10.0 * std::log10((1.0 + 4.0) / 2.0 / (20e-6 * 20e-6)), level, 0.1);
}

TEST_F(AcousticTest, DailyExposureAddsTheShareOfEightHours) {
    rig.SetSine(std::sqrt(2.0), 1000.0);
    Choose("LAeq");
    const double laeq = MeasureLevel(30);
    rig.form->SwitchOff();

    Choose("LEX,8h");
    const double lex = MeasureLevel(30);
    // The detector ran for 30 cycles of 0.1 s.
    EXPECT_NEAR(3.0, rig.form->acousticTime, 1e-9);
    EXPECT_NEAR(laeq + 10.0 * std::log10(3.0 / 28800.0), lex, 1e-6);
    EXPECT_NEAR(93.98 - 39.82, lex, 0.1);
}

} // namespace
