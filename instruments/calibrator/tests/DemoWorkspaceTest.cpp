// The calibrator of the shipped training workspace: one window, switched
// on, on a channel whose generator gives one steady tone, at the gain the
// other windows on that channel use; on the rig with that tone and the
// demo sensor's sensitivity it reads the sensitivity back with a clean
// excitation.
#include "CalibratorRigSupport.h"
#include "DemoWorkspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace calibrator_demo_test {

using Section = DemoSectionT;

// The demo sensors' sensitivity in mV per m/s².
constexpr double kDemoSensitivity = 10.197;

TEST(CalibratorDemo, OneSwitchedOnCalibratorOnASteadyTone) {
    DemoWorkspaceT demo = ReadDemoWorkspace();
    ASSERT_EQ(std::stoi(demo.sections["General"]["OpenInstruments"]),
              static_cast<int>(demo.instruments.size()));
    std::vector<std::string> calibrators;
    for (const std::string& name : demo.instruments)
        if (demo.sections[name]["IDNr"] == "500")
            calibrators.push_back(name);
    ASSERT_EQ(calibrators.size(), 1u);
    Section& window = demo.sections[calibrators.front()];
    EXPECT_EQ(window["SwitchedOn"], "1");

    // "K<n> - <front end>": channel n - 1 of the demo device of that name.
    const std::string input = window["Input 0"];
    ASSERT_EQ(input.rfind("K", 0), 0u);
    const int channel = std::stoi(input.substr(1)) - 1;
    const std::string device = input.substr(input.find(" - ") + 3);
    const Section* generator = nullptr;
    for (auto& [name, keys] : demo.sections)
        if (name.rfind("DemoDevice_", 0) == 0 && keys["Name"] == device)
            generator = &keys;
    ASSERT_NE(generator, nullptr) << device;
    double amplitude = 0.0, frequency = 0.0;
    int tones = 0;
    for (int k = 0; k < 3; ++k) {
        const std::string suffix = std::to_string(channel) + "_" + std::to_string(k);
        const double mv = std::stod(generator->at("Magnitude_mV_" + suffix));
        if (mv != 0.0) {
            ++tones;
            amplitude = mv;
            frequency = std::stod(generator->at("Frequency_Hz_" + suffix));
        }
    }
    EXPECT_EQ(tones, 1);
    EXPECT_GE(frequency, 30.0);
    EXPECT_LE(frequency, 800.0);
    // A whole number of periods in the RMS value's 1.024 s, so that the
    // reading stands still, and in the spectrum's block at the front ends'
    // rates (lines of 96000 / 2^17 Hz), so that the block's mean, which the
    // spectrum's first line carries, is 0 and the quality reads 100.
    EXPECT_DOUBLE_EQ(std::round(frequency * 1.024), frequency * 1.024);
    const double line = 96000.0 / 131072.0;
    EXPECT_DOUBLE_EQ(std::round(frequency / line), frequency / line);

    // Every window on the channel asks for the same gain: the calibrator
    // does not change the others' range.
    for (const std::string& name : demo.instruments) {
        Section& other = demo.sections[name];
        for (int i = 0; i < 4; ++i) {
            const std::string key = "Input " + std::to_string(i);
            if (name == calibrators.front() || other[key] != input)
                continue;
            const std::string gain = other.count("Gain " + std::to_string(i))
                                         ? other["Gain " + std::to_string(i)]
                                         : other["Gain"];
            EXPECT_EQ(gain, window["Gain"]) << name;
        }
    }

    // The window's settings on the rig, the tone in m/s² of the demo sensor.
    calibrator_rig::Rig rig;
    calibrator_rig::SetSensorSensitivity(rig, 0, kDemoSensitivity);
    rig.SetSine(0, amplitude / kDemoSensitivity, frequency);
    std::vector<std::string> lines;
    for (const auto& [key, value] : window)
        if (key != "Input 0")
            lines.push_back(key + "=" + value);
    rig.Apply(lines);
    ASSERT_TRUE(rig.form->SwitchedOn);
    rig.Run(4.0);
    const double rms = amplitude / std::sqrt(2.0) / kDemoSensitivity;
    EXPECT_NEAR(rig.form->measuredSensitivity, kDemoSensitivity * rms / std::stod(window["AccRMS"]),
                0.01);
    EXPECT_NEAR(rig.form->measuredSensitivity, kDemoSensitivity, 0.02);
    EXPECT_EQ(rig.form->quality, 100);
}

} // namespace calibrator_demo_test
