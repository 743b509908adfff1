// Where the fuzz targets keep the files they write per input: in memory
// where the system has such a place. On a disk that discards freed blocks
// at once, writing, replacing and removing files for each input kept a run
// waiting on the disk for most of its time.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzz {

inline std::string ScratchBase() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    return "/tmp";
}

} // namespace fuzz
