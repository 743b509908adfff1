// What the file readers' fuzz targets share: a folder of the process's own
// (removed at exit) and whole-file writes into it, so that each reader gets
// the mutated bytes through its own file access.
#pragma once

#include "ScratchBase.h"
#include "TempDir.h"
#include "UnicodeString.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace fuzz {

// A folder of the process below ScratchBase(), removed with all it holds at
// exit.
inline const TempDirT& Folder() {
    static const TempDirT dir("pxfuzz", ScratchBase());
    return dir;
}

// The bytes as the whole file rel below the folder (owner-only); its path.
inline UnicodeString WriteFile(const std::string& rel, const std::uint8_t* data, std::size_t size) {
    const std::string path = Folder().file(rel);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        __builtin_trap();
    }
    if (size > 0 && std::fwrite(data, 1, size, f) != size) {
        __builtin_trap();
    }
    std::fclose(f);
    ::chmod(path.c_str(), 0600);
    return UnicodeString::FromUtf8(path);
}

// The whole file at path; empty when it cannot be read.
inline std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Names and bytes of everything in the folder, to show that a read wrote,
// renamed or deleted nothing.
inline std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Folder().path(), ec))
        files[e.path().filename().string()] = Folder().read(e.path().filename().string());
    return files;
}

} // namespace fuzz
