// What the settings fuzz targets share: the stop that a broken property
// trips, and the bytes read as the lines of a settings section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

inline void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Lines end at '\n'; '\r' and NUL bytes are dropped, a last line without its
// end is kept.
inline std::vector<std::string> InputLines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r' && c != '\0') {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace fuzz
