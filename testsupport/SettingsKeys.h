// Written settings lines ("key=value") as a map, for tests that look up what
// an instrument wrote.
#pragma once

#include "Classes.h"

#include <map>
#include <string>

// key -> value of the lines; a line without "=" is skipped, a repeated key
// keeps its last value.
inline std::map<std::string, std::string> SettingsKeys(const TStringList& lines) {
    std::map<std::string, std::string> keys;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines[i].ToUtf8();
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}
