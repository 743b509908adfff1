// CRC-32 of ISO-HDLC / IEEE 802.3 (reflected polynomial 0xEDB88320, initial
// value and final XOR all ones), which guards the EEPROM images of devices.
#pragma once

#include <cstdint>

class HVKCryptoBox {
public:
    static std::uint32_t CalculateCRC32(const std::uint8_t* data, std::uint32_t count);
    // Continues a CRC-32: UpdateCRC32(b, n, CalculateCRC32(a, m)) is the
    // CRC-32 of a followed by b.
    static std::uint32_t UpdateCRC32(const std::uint8_t* data, std::uint32_t count,
                                     std::uint32_t crc);
    // Computes the CRC-32 into crc and tells whether it equals expected.
    static bool CheckCRC32(const std::uint8_t* data, std::uint32_t count, std::uint32_t expected,
                           std::uint32_t& crc);
    // Entry i: the CRC register after eight reflected shift steps of i.
    static std::uint32_t TableEntry(std::uint8_t i);
};
