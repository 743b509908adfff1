// Reading back what a program wrote, as the result tests do with independent
// readers: what a shell command prints, and a line cut into its fields.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// What the command prints on its standard output; empty when it cannot run.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The fields of text between separators; a trailing separator ends with an
// empty field.
inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}
