// The bytes of a WM_COPYDATA as the test peer's lines carry them: lowercase
// hex digits, "-" for none. Shared by the peer program and the tests that
// talk to it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace copydata_text {

inline std::string Hex(const void* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[p[i] >> 4];
        text += digits[p[i] & 15];
    }
    return text.empty() ? "-" : text;
}

inline std::vector<unsigned char> Bytes(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace copydata_text
