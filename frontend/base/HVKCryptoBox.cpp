/*
 * Computes CRC-32 a byte at a time from a table built at compile time; CalculateCRC32 and
 * CheckCRC32 both end up in UpdateCRC32 with a start value of 0.
 */
#include "HVKCryptoBox.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i;
        for (int k = 0; k < 8; ++k)
            r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        t[i] = r;
    }
    return t;
}
constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

} // namespace

std::uint32_t HVKCryptoBox::UpdateCRC32(const std::uint8_t* data, std::uint32_t count,
                                        std::uint32_t crc) {
    // Undoes the final inversion of the previous call, so 0 becomes the all-ones start value and
    // an earlier result continues where it stopped.
    std::uint32_t r = ~crc;
    // With null data or a count of 0 the loop does not run and crc comes back unchanged.
    for (std::uint32_t i = 0; data && i < count; ++i)
        r = kTable[(r ^ data[i]) & 0xFFu] ^ (r >> 8);
    return ~r;
}

std::uint32_t HVKCryptoBox::CalculateCRC32(const std::uint8_t* data, std::uint32_t count) {
    return UpdateCRC32(data, count, 0);
}

bool HVKCryptoBox::CheckCRC32(const std::uint8_t* data, std::uint32_t count, std::uint32_t expected,
                              std::uint32_t& crc) {
    crc = CalculateCRC32(data, count);
    return crc == expected;
}

std::uint32_t HVKCryptoBox::TableEntry(std::uint8_t i) {
    return kTable[i];
}
