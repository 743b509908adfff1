// What the settings fuzz targets share: the stop that a broken property
// trips, and the bytes read as the lines of a settings section.
#pragma once

#include "Classes.h"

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

// The text as the lines of a file: ends at '\n', a '\r' before it dropped,
// every other byte kept, and the piece after the last '\n' a line too.
inline TStringList TextLines(const std::string& text) {
    TStringList lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.Add(UnicodeString::FromUtf8(line));
        start = end + 1;
    }
    return lines;
}

} // namespace fuzz
