// TEDS images for tests: raw TEDS built bit by bit, the accelerometer
// template the front ends know, and the memory image of a 1-Wire chip that
// holds it.
#pragma once

#include "TEDS.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace teds_image {

// Raw TEDS built bit by bit, least significant bit first.
class Bits {
public:
    Bits& put(std::uint32_t n, std::uint64_t v) {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (bit_ % 8 == 0)
                bytes_.push_back(0);
            if ((v >> i) & 1u)
                bytes_.back() |= static_cast<std::uint8_t>(1u << (bit_ % 8));
            ++bit_;
        }
        return *this;
    }
    std::uint32_t pos() const { return bit_; }
    // The bytes, padded with zeros to at least minSize.
    std::vector<std::uint8_t> bytes(std::size_t minSize = 0) const {
        auto b = bytes_;
        if (b.size() < minSize)
            b.resize(minSize, 0);
        return b;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t bit_ = 0;
};

// Standard basic TEDS, followed by selector 0 and the template ID unless
// templateId is negative.
inline Bits Basic(std::uint32_t manufacturer, std::uint32_t model, std::uint32_t letter,
                  std::uint32_t number, std::uint32_t serial, int templateId) {
    Bits b;
    b.put(14, manufacturer).put(15, model).put(5, letter).put(6, number).put(24, serial);
    if (templateId >= 0)
        b.put(2, 0).put(8, static_cast<std::uint32_t>(templateId));
    return b;
}

// The code of a sensitivity on a logarithmic scale from start with the given
// relative tolerance.
inline std::uint32_t SensitivityCode(double voltsPerUnit, double start, double tolerance) {
    return static_cast<std::uint32_t>(std::log(voltsPerUnit / start) / std::log(1 + 2 * tolerance) +
                                      0.5);
}

// An accelerometer of model 352C4 (template 25).
struct Accelerometer {
    std::uint32_t serial = 1234;
    // 25; another number names a template the front ends do not know.
    int templateId = 25;
    bool force = false;
    std::uint32_t sens = SensitivityCode(0.1, 5e-7, 0.00015); // 100 mV per unit; 0xFFFF none
    std::uint32_t direction = 1;
    bool transferFunction = false;
    std::uint32_t date = 8000; // days since 1998; 0xFFFF none
    const char* initials = "ABC";
    std::uint32_t period = 365; // days; 4095 none
};

// The raw TEDS of the accelerometer, padded with zeros to at least size.
inline std::vector<std::uint8_t> Template25(const Accelerometer& a, std::size_t size = 0) {
    Bits b = Basic(200, 352, 3, 4, a.serial, a.templateId);
    b.put(1, a.force).put(1, 0).put(16, a.sens).put(8, 0x55);
    if (a.force)
        b.put(6, 1).put(6, 2);
    b.put(2, a.direction).put(6, 7).put(1, 0).put(1, a.transferFunction);
    if (a.transferFunction)
        b.put(7, 1).put(9, 2).put(9, 3).put(7, 4).put(6, 5);
    b.put(8, 9).put(5, 10).put(16, a.date);
    for (int i = 0; i < 3; ++i)
        b.put(5, BasicTEDSDataT::char_to_char5(a.initials[i]));
    b.put(12, a.period).put(11, 0).put(2, 0).put(1, 0);
    return b.bytes(size);
}

// The ROM of a chip: family, serial, CRC-8.
inline std::vector<std::uint8_t> Rom(std::uint8_t family) {
    std::vector<std::uint8_t> b = {family, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00};
    b.push_back(TEDS_MaximHardwareT::crc8(b.data(), 7));
    return b;
}

// The byte sum of b[from, to).
inline std::uint8_t Sum(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to) {
    return static_cast<std::uint8_t>(std::accumulate(b.begin() + static_cast<long>(from),
                                                     b.begin() + static_cast<long>(to), 0u));
}

// A DS2431 image of the raw TEDS: ROM, then four 32-byte pages led by their
// checksum.
inline std::vector<std::uint8_t> DS2431(const std::vector<std::uint8_t>& raw) {
    auto b = Rom(0x2D);
    b.resize(136, 0);
    for (std::size_t p = 0; p < 4; ++p) {
        const std::size_t page = 8 + p * 32;
        for (std::size_t i = 0; i < 31 && p * 31 + i < raw.size(); ++i)
            b[page + 1 + i] = raw[p * 31 + i];
        b[page] = static_cast<std::uint8_t>(-Sum(b, page + 1, page + 32));
    }
    return b;
}

} // namespace teds_image
