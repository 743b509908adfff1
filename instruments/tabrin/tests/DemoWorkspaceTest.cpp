// The data logger of the shipped training workspace: with its settings on
// the rig and the tones of the demo channel it reads, it shows the channel's
// level over its time (the true RMS of the tones), not a single sample.
#include "TabrinRigSupport.h"
#include "DemoWorkspace.h"

#include "TabrinSignalFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Section = DemoSectionT;

TEST(TabrinDemo, ShowsTheTrueRmsOfItsDemoChannel) {
    const std::map<std::string, Section> demo = ReadDemoWorkspace().sections;
    std::vector<const Section*> loggers;
    for (const auto& [name, keys] : demo)
        if (name.rfind("Instrument ", 0) == 0 && keys.count("IDNr") && keys.at("IDNr") == "210")
            loggers.push_back(&keys);
    ASSERT_EQ(loggers.size(), 1u);
    const Section& window = *loggers.front();

    // "K<n> - <front end>": channel n - 1 of the demo device of that name.
    const std::string input = window.at("Input 0");
    ASSERT_EQ(input.rfind("K", 0), 0u);
    const int channel = std::stoi(input.substr(1)) - 1;
    const std::string device = input.substr(input.find(" - ") + 3);
    const Section* generator = nullptr;
    for (const auto& [name, keys] : demo)
        if (name.rfind("DemoDevice_", 0) == 0 && keys.count("Name") && keys.at("Name") == device)
            generator = &keys;
    ASSERT_NE(generator, nullptr) << device;
    // The tones in mV; the sensor's sensitivity scales every tone alike, so
    // the rig takes them as m/s² over a sensitivity of 1 mV per m/s².
    std::vector<instrument_rig::ToneT> tones;
    double squares = 0.0;
    for (int k = 0; k < 3; ++k) {
        const std::string suffix = std::to_string(channel) + "_" + std::to_string(k);
        const double mv = std::stod(generator->at("Magnitude_mV_" + suffix));
        const double hz = std::stod(generator->at("Frequency_Hz_" + suffix));
        if (mv == 0.0)
            continue;
        // Inside the logger's default band of 10 Hz to 1 kHz.
        ASSERT_GE(hz, 20.0);
        ASSERT_LE(hz, 500.0);
        tones.push_back({mv, hz, 0.0});
        squares += mv * mv / 2.0;
    }
    ASSERT_FALSE(tones.empty());

    std::vector<std::string> lines;
    for (const auto& [key, value] : window)
        if (key.rfind("Input ", 0) != 0 && key != "SwitchedOn")
            lines.push_back(key + "=" + value);
    tabrin_rig::TabrinRig rig({}, lines);
    rig.SetTones(0, tones);
    TabrinChannel* ch = rig.Channel(0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(4.0);
    ASSERT_TRUE(ch->ValueValid);
    EXPECT_EQ(ch->SignalFrame->ParameterCode, 5);
    const double rms = std::sqrt(squares) * ch->SignalFrame->GetValueFactor();
    EXPECT_NEAR(ch->Value, rms, 0.01 * rms);
    rig.SwitchOff();
}

} // namespace
