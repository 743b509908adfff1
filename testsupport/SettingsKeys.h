// Written settings lines ("key=value") as a map, for tests that look up what
// an instrument wrote.
#pragma once

#include "Classes.h"

#include <map>
#include <string>
#include <vector>

// The lines as UTF-8 texts, in order.
inline std::vector<std::string> SettingsLines(const TStringList& lines) {
    std::vector<std::string> text;
    for (int i = 0; i < lines.Count(); ++i)
        text.push_back(lines[i].ToUtf8());
    return text;
}

// key -> value of the lines; a line without "=" is skipped, a repeated key
// keeps its last value.
inline std::map<std::string, std::string> SettingsKeys(const std::vector<std::string>& text) {
    std::map<std::string, std::string> keys;
    for (const std::string& line : text) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

inline std::map<std::string, std::string> SettingsKeys(const TStringList& lines) {
    return SettingsKeys(SettingsLines(lines));
}
