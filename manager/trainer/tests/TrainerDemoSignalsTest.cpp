// The shipped demo workspace's signals as its instruments see them: each
// channel an instrument measures is read from a simulated front end set up
// from the workspace's generator keys, at the gain the instruments give it,
// and must lie between the engine's underload and overload levels; and each
// front end has a measured channel whose one-second level changes from one
// second to the next.
#include "IniFiles.h"
#include "Inihelper.h"
#include "ZDQ7Demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace demo_signals_test {
namespace {

constexpr double Rate = 96000.0;
constexpr std::size_t Second = 96000;

const char* const DemoFile = PX_TRAINER_DEMO_DIR "/TrainerDemo.pws";

// A channel as the workspace names it: "K<n> - <front end>".
struct ChannelT {
    std::string device;
    unsigned char ch = 0;
    bool operator<(const ChannelT& o) const {
        return device != o.device ? device < o.device : ch < o.ch;
    }
};

bool ParseChannel(const std::string& id, ChannelT& out) {
    const std::string sep = " - ";
    const std::size_t at = id.find(sep);
    if (id.size() < 2 || id[0] != 'K' || at == std::string::npos)
        return false;
    const int n = std::atoi(id.substr(1, at - 1).c_str());
    if (n < 1)
        return false;
    out.ch = static_cast<unsigned char>(n - 1);
    out.device = id.substr(at + sep.size());
    return true;
}

std::string Read(const TMemIniFile& ini, const std::string& section, const std::string& key) {
    return ini.ReadString(UnicodeString(section), UnicodeString(key), UnicodeString()).ToUtf8();
}

// The gains the instrument sections give each measured channel: "Gain k"
// beside "Input k", or "Gain" in a section of one input. A section without
// a gain for an input keeps the gain the input has.
std::map<ChannelT, std::set<int>> MeasuredChannels(const TMemIniFile& ini) {
    std::map<ChannelT, std::set<int>> gains;
    TStringList sections;
    ini.ReadSections(&sections);
    for (int s = 0; s < sections.Count(); ++s) {
        const std::string section = sections[s].ToUtf8();
        if (section.rfind("Instrument ", 0) != 0)
            continue;
        for (int k = 0; k < 8; ++k) {
            const std::string input = Read(ini, section, "Input " + std::to_string(k));
            ChannelT channel;
            if (input.empty() || !ParseChannel(input, channel))
                continue;
            std::string gain = Read(ini, section, "Gain " + std::to_string(k));
            if (gain.empty() && k == 0)
                gain = Read(ini, section, "Gain");
            std::set<int>& set = gains[channel];
            if (!gain.empty())
                set.insert(std::atoi(gain.c_str()));
        }
    }
    return gains;
}

// The [DemoDevice_N] section of the named front end, or "".
std::string DeviceSection(const TMemIniFile& ini, const std::string& name) {
    const int count = std::atoi(Read(ini, "DemoDevices", "Count").c_str());
    for (int n = 0; n < count; ++n) {
        const std::string section = "DemoDevice_" + std::to_string(n);
        if (Read(ini, section, "Name") == name)
            return section;
    }
    return "";
}

// Five seconds of a channel's analog samples at a gain step, from a front end
// set up as the workspace sets it up.
std::vector<double> Samples(TMemIniFile& ini, const std::string& section, unsigned char ch,
                            int gain) {
    ZDQ7Demo dev;
    ConfigIOT config(&ini, UnicodeString(section));
    dev.SetConfiguration(config);
    EXPECT_EQ(dev.StartDAQ(ch, Rate, false), 0);
    EXPECT_EQ(dev.SetGain(ch, static_cast<unsigned char>(gain), false), 0);
    std::vector<double> all;
    std::vector<short> block(Second / 4);
    while (all.size() < 5 * Second) {
        unsigned int count = static_cast<unsigned int>(block.size());
        EXPECT_EQ(dev.GetData(ch, block.data(), count), 0);
        for (unsigned int i = 0; i < count; ++i)
            all.push_back(static_cast<double>(block[i] & ~1));
    }
    return all;
}

TEST(TrainerDemoSignals, EveryMeasuredChannelSitsBetweenUnderloadAndOverloadAtItsGain) {
    TMemIniFile ini{UnicodeString(DemoFile)};
    const std::map<ChannelT, std::set<int>> measured = MeasuredChannels(ini);
    ASSERT_EQ(measured.size(), 8u) << "every simulated channel is measured";
    ZDQ7Demo reference;
    for (const auto& [channel, gains] : measured) {
        const std::string id = "K" + std::to_string(channel.ch + 1) + " - " + channel.device;
        SCOPED_TRACE(id);
        // The instruments on one input set its one gain: they must agree.
        ASSERT_EQ(gains.size(), 1u) << "the sections give the channel one gain";
        const int gain = *gains.begin();
        ASSERT_GE(gain, 0);
        ASSERT_LE(gain, 3);
        const std::string section = DeviceSection(ini, channel.device);
        ASSERT_FALSE(section.empty());

        double fullScale = 0, maxInput = 0, underload = 0;
        ASSERT_EQ(reference.GetChDynamicRange(channel.ch, fullScale, maxInput, underload), 0);
        const std::vector<double> v = Samples(ini, section, channel.ch, gain);
        double peak = 0;
        for (double x : v)
            peak = std::max(peak, std::fabs(x));
        // The engine's levels: underload below the device's fraction of full
        // scale, overload above 95 % of it.
        EXPECT_GE(peak, fullScale * underload) << "underload at gain step " << gain;
        EXPECT_LE(peak, 0.95 * fullScale) << "overload at gain step " << gain;
    }
}

TEST(TrainerDemoSignals, EveryFrontEndHasAMeasuredChannelWhoseLevelChangesFromSecondToSecond) {
    TMemIniFile ini{UnicodeString(DemoFile)};
    const std::map<ChannelT, std::set<int>> measured = MeasuredChannels(ini);
    std::map<std::string, double> largestSwing;
    for (const auto& [channel, gains] : measured) {
        const std::string section = DeviceSection(ini, channel.device);
        ASSERT_FALSE(section.empty()) << channel.device;
        const std::vector<double> v =
            Samples(ini, section, channel.ch, gains.empty() ? 0 : *gains.begin());
        // The RMS of one second, as a meter shows it, started every quarter
        // second over four seconds.
        double lo = 1e300, hi = 0;
        for (std::size_t start = 0; start + Second <= v.size(); start += Second / 4) {
            double sum = 0;
            for (std::size_t k = start; k < start + Second; ++k)
                sum += v[k] * v[k];
            const double rms = std::sqrt(sum / Second);
            lo = std::min(lo, rms);
            hi = std::max(hi, rms);
        }
        ASSERT_GT(lo, 0.0) << channel.device;
        double& swing = largestSwing[channel.device];
        swing = std::max(swing, hi / lo);
    }
    ASSERT_EQ(largestSwing.size(), 4u) << "four simulated front ends";
    for (const auto& [device, swing] : largestSwing)
        EXPECT_GT(swing, 1.1) << device << ": no measured level changes by a tenth";
}

} // namespace
} // namespace demo_signals_test
