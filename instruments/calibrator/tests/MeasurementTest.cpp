// The two measurements against independent references: the sensitivity from
// the band-limited RMS value (scipy's Butterworth responses) and the
// excitation quality from numpy's spectrum of the same signal; the quality
// rule on fixed spectra.
#include "CalibratorRigSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace calibrator_measurement_test {

using calibrator_rig::Options;
using calibrator_rig::Rig;

// The rows of the reference file with the given tag, each as its fields.
std::vector<std::vector<double>> ReferenceRows(const std::string& tag) {
    std::ifstream in(PX_TEST_DATA_DIR "/reference.txt");
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string head;
        fields >> head;
        if (head != tag)
            continue;
        std::vector<double> row;
        double v = 0.0;
        while (fields >> v)
            row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// The highest gain step at which a sine of the amplitude (in units of a
// sensor of the sensitivity) stays inside half the converter's range: a
// coarsely resolved sine of few samples per period biases its RMS value.
std::string GainFor(double amplitude, double sensitivity) {
    const double countsAtGainOne = amplitude * sensitivity / 0.30517578125;
    int gain = 0;
    while (gain < 2 && countsAtGainOne * std::pow(10.0, gain + 1) < 16000.0)
        ++gain;
    return "Gain=" + std::to_string(gain);
}

TEST(CalibratorMeasurement, SensitivityFollowsTheBandLimitedRms) {
    const auto rows = ReferenceRows("sens");
    ASSERT_GE(rows.size(), 8u);
    for (const auto& row : rows) {
        // fs order f A S R rms sensitivity
        ASSERT_EQ(row.size(), 8u);
        SCOPED_TRACE("order " + std::to_string(row[1]) + ", " + std::to_string(row[2]) + " Hz");
        Options options;
        options.sampleRate = row[0];
        options.filterOrder = static_cast<std::uint8_t>(row[1]);
        Rig rig(options);
        calibrator_rig::SetSensorSensitivity(rig, 0, row[4]);
        rig.SetSine(0, row[3], row[2]);
        rig.Apply({GainFor(row[3], row[4])});
        rig.form->VrNumEdit_CalRMS->SetValue(row[5]);
        rig.form->VrNumEdit_CalRMSExit(nullptr);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(4.0);
        ASSERT_TRUE(rig.form->hasValue);
        EXPECT_NEAR(rig.form->measuredSensitivity, row[7], 2e-4 * row[7]);
    }
}

TEST(CalibratorMeasurement, TenPointFiveAgainstTenShowsTenPointFiveHundred) {
    const auto rows = ReferenceRows("sens");
    ASSERT_GE(rows.size(), 2u);
    const auto& row = rows[1];
    ASSERT_DOUBLE_EQ(row[4], 10.0);
    ASSERT_DOUBLE_EQ(row[5], 10.0);
    Rig rig;
    calibrator_rig::SetSensorSensitivity(rig, 0, row[4]);
    rig.SetSine(0, row[3], row[2]);
    rig.Apply({"AccRMS=10", GainFor(row[3], row[4])});
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(4.0);
    EXPECT_EQ(rig.form->Label_Messwert->Caption(), "10.500");
    EXPECT_EQ(rig.form->Label_Unit2->Caption(), "m/s²");
}

TEST(CalibratorMeasurement, QualityAgainstTheSpectrumOfToneAndSideTone) {
    const auto rows = ReferenceRows("quality");
    ASSERT_GE(rows.size(), 6u);
    for (const auto& row : rows) {
        // fs order f1 A1 f2 A2 ratio percent
        ASSERT_EQ(row.size(), 8u);
        SCOPED_TRACE("side tone " + std::to_string(row[5]) + " at " + std::to_string(row[4]));
        Options options;
        options.sampleRate = row[0];
        options.filterOrder = static_cast<std::uint8_t>(row[1]);
        Rig rig(options);
        calibrator_rig::SetSensorSensitivity(rig, 0, 100.0);
        rig.SetTones(0, {{row[3], row[2], 0.0}, {row[5], row[4], 0.3}});
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(4.0);
        EXPECT_NEAR(rig.form->quality, row[7], 1.0);
        EXPECT_EQ(rig.form->Label_SignalQualityPercent->Caption(),
                  IntToStr(rig.form->quality) + " %");
    }
}

// A spectrum of n lines with the peak 1.0 at line peak and the given others.
std::vector<float> Spectrum(unsigned n, unsigned peak,
                            std::vector<std::pair<unsigned, float>> others) {
    std::vector<float> lines(n, 0.001f);
    lines[peak] = 1.0f;
    for (const auto& [at, value] : others)
        lines[at] = value;
    return lines;
}

TEST(CalibratorMeasurement, QualityRuleOnFixedSpectra) {
    const struct {
        const char* what;
        std::vector<float> lines;
        int percent;
    } cases[] = {
        {"an eighth beside the peak", Spectrum(200, 100, {{40, 0.125f}}), 0},
        {"a thirty-second beside the peak", Spectrum(200, 100, {{160, 0.03125f}}), 69},
        {"only the floor", Spectrum(200, 100, {}), 99},
        {"peak in line 5: line 14 is part of it", Spectrum(200, 5, {{14, 0.5f}, {0, 0.5f}}), 99},
        {"peak in line 5: line 15 counts", Spectrum(200, 5, {{15, 0.03125f}}), 69},
        {"peak near the end: the lines after it do not count",
         Spectrum(200, 195, {{199, 0.9f}, {185, 0.9f}}), 99},
        {"peak near the end: line i - 11 counts", Spectrum(200, 195, {{184, 0.03125f}}), 69},
        {"a side line left of a middle peak", Spectrum(200, 100, {{89, 0.03125f}}), 69},
        {"line i - 10 belongs to the peak", Spectrum(200, 100, {{90, 0.5f}}), 99},
        {"line i + 10 counts", Spectrum(200, 100, {{110, 0.03125f}}), 69},
        {"all zero", std::vector<float>(64, 0.0f), 0},
        {"one line", std::vector<float>(1, 2.0f), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            calibrator::ExcitationQuality(c.lines.data(), static_cast<unsigned>(c.lines.size())),
            c.percent);
    }
    EXPECT_EQ(calibrator::ExcitationQuality(nullptr, 10), 0);
    const float odd[] = {1.0f, NAN, INFINITY, 0.5f};
    EXPECT_EQ(calibrator::ExcitationQuality(odd, 4), 100);
    const float twoInfinities[] = {INFINITY, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, INFINITY};
    EXPECT_EQ(calibrator::ExcitationQuality(twoInfinities, 13), 0);
}

TEST(CalibratorMeasurement, AChangedReferenceClearsAStoppedValueAndScalesARunningOne) {
    Rig rig;
    calibrator_rig::SetSensorSensitivity(rig, 0, 10.0);
    rig.SetSine(0, 10.5 * std::sqrt(2.0), 125.0);
    rig.Apply({"AccRMS=10", GainFor(10.5 * std::sqrt(2.0), 10.0)});
    TForm_Calibrator* form = rig.form;
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(4.0);
    ASSERT_EQ(form->Label_Messwert->Caption(), "10.500");
    // Running: the next update takes the new reference.
    form->VrNumEdit_CalRMS->UserEnter();
    form->VrNumEdit_CalRMS->UserTypes("5");
    form->VrNumEdit_CalRMS->UserExit();
    EXPECT_EQ(form->Label_Messwert->Caption(), "10.500");
    rig.Cycle();
    EXPECT_EQ(form->Label_Messwert->Caption(), "21.000");
    // Stopped: the value goes.
    rig.SwitchOff();
    form->VrNumEdit_CalRMS->UserEnter();
    form->VrNumEdit_CalRMS->UserTypes("10");
    form->VrNumEdit_CalRMS->UserExit();
    EXPECT_EQ(form->Label_Messwert->Caption(), "0");
    EXPECT_FALSE(form->Button_Save->Enabled());
    EXPECT_FALSE(form->hasValue);
    EXPECT_EQ(form->Label_Messwert->Font().Color, clGrayText);
}

} // namespace calibrator_measurement_test
