// The folder a seeds program writes into: its first argument, made when
// missing.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace seeds {

// The folder named by the call, created if need be; none, after the usage
// line on stderr, when the call does not name one. Without more, the folder
// is the only argument; otherwise more describes the arguments after it.
inline std::optional<std::string> SeedFolder(int argc, char** argv, const char* more = nullptr) {
    if (more ? argc < 2 : argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER%s%s\n", argv[0], more ? " " : "", more ? more : "");
        return std::nullopt;
    }
    std::string folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

} // namespace seeds
