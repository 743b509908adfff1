// What the file readers' fuzz targets share: a folder of the process's own
// (removed at exit) and whole-file writes into it, so that each reader gets
// the mutated bytes through its own file access.
#pragma once

#include "TempDir.h"
#include "UnicodeString.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

inline const TempDirT& Folder() {
    static const TempDirT dir("pxfuzz");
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

} // namespace fuzz
