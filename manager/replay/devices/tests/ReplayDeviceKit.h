// Shared pieces of the replay device tests: a recorded channel holding a
// block of raw samples, blanked sets and the configuration items written by
// the data script.
#pragma once

#include "HVKRecords.h"
#include "SRXReplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace replaykit {

// 524,288,000 / 8000: one sample is exactly this many ticks.
constexpr std::uint32_t Rate = 8000;
constexpr std::uint64_t TicksPerSample = 65536;

// A recorded channel of 32-bit samples whose pending block is raw.
struct RecordedT {
    explicit RecordedT(std::vector<int> samples, std::uint32_t rate = Rate) : raw(std::move(samples)) {
        channel.SetDevice(8, 1);
        channel.SetSampleRate(rate);
        Refill();
    }
    void Refill() {
        channel.SetBlockPosition(reinterpret_cast<const std::uint8_t*>(raw.data()),
                                 static_cast<int>(raw.size() * sizeof(int)));
    }
    HVKChannelT channel;
    std::vector<int> raw;
};

// Raw words of the unit: analog value in bits 8-31, trigger in bit 5.
inline int Raw(int value, int trigger = 0) {
    return static_cast<int>(static_cast<unsigned int>(value) << 8) | (trigger ? 0x20 : 0);
}

// Samples 0, 1, 2, ... with the trigger bit on odd samples.
inline std::vector<int> Ramp(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Raw(i, i % 2));
    return v;
}

// Intervals in whole samples from tick 0 at the kit's rate.
inline BlankedIntervalSetT SampleIntervals(std::vector<std::pair<std::uint64_t, std::uint64_t>> r) {
    BlankedIntervalSetT set;
    for (auto [b, e] : r)
        set.Add({FixedRateCounterT<524288000>(static_cast<std::int64_t>(b * TicksPerSample)),
                 FixedRateCounterT<524288000>(static_cast<std::int64_t>(e * TicksPerSample))});
    return set;
}

// name -> item bytes, from the committed output of make_config_items.py.
inline const std::map<std::string, std::vector<std::uint8_t>>& Items() {
    static const std::map<std::string, std::vector<std::uint8_t>> items = [] {
        std::map<std::string, std::vector<std::uint8_t>> m;
        std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/config_items.txt");
        std::string name, hex;
        while (in >> name >> hex) {
            std::vector<std::uint8_t> bytes;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            m[name] = bytes;
        }
        return m;
    }();
    return items;
}

// The named items one after another.
inline std::vector<std::uint8_t> Block(const std::vector<const char*>& names) {
    std::vector<std::uint8_t> b;
    for (const char* n : names) {
        auto it = Items().find(n);
        EXPECT_NE(it, Items().end()) << n;
        if (it != Items().end())
            b.insert(b.end(), it->second.begin(), it->second.end());
    }
    return b;
}

// Binds channel 0 of d to the recording and starts it.
inline void StartBound(SRXReplay& d, RecordedT& r, int mode = 2) {
    ASSERT_EQ(d.SetChannelInput(0, &r.channel), 0);
    ASSERT_EQ(d.StartDAQ(0, 1000.0, false), 0);
    d.SetBlankingMode(mode);
}

} // namespace replaykit
