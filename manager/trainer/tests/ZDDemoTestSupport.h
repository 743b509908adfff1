// Reading helpers shared by the simulated front-end tests.
#pragma once

#include "ZDQ7Demo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <numbers>
#include <vector>

namespace demotest {

inline constexpr double TwoPi = 2.0 * std::numbers::pi;

// n values of a started channel, read in blocks of at most `block`.
inline std::vector<short> Read(ZDDemo& dev, unsigned char ch, std::size_t n, std::size_t block) {
    std::vector<short> all;
    all.reserve(n);
    std::vector<short> buf(block);
    while (all.size() < n) {
        unsigned int count = static_cast<unsigned int>(std::min(block, n - all.size()));
        EXPECT_EQ(dev.GetData(ch, buf.data(), count), 0);
        all.insert(all.end(), buf.begin(), buf.begin() + count);
    }
    return all;
}

inline std::vector<short> Read(ZDDemo& dev, unsigned char ch, std::size_t n) {
    return Read(dev, ch, n, n);
}

// Indexes of the samples with bit 0 set.
inline std::vector<std::size_t> Pulses(const std::vector<short>& values) {
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < values.size(); ++k)
        if (values[k] & 1)
            at.push_back(k);
    return at;
}

// The analog part of a sample, without the pulse track.
inline int Analog(short v) {
    return v & ~1;
}

} // namespace demotest
