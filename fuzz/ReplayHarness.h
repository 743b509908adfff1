// What the replay fuzz targets do with a stream file: open it, build the
// navigation index (fast load, else the full pass), jump to a time and play
// to the end in steps of 1/16 s. Bounded: a file can make the reader stop,
// never loop.
#pragma once

#include "HVKInStreamer.h"
#include "PacketTestKit.h"
#include "ScratchBase.h"
#include "StreamKeys.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace replayfuzz {

// A file of this process for the bytes under test; removed at exit.
inline const std::string& ScratchFile() {
    static const std::string name = [] {
        std::string pattern = fuzz::ScratchBase() + "/pxreplayfuzz-XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd >= 0)
            ::close(fd);
        std::string made = pattern;
        static std::string toRemove;
        toRemove = made;
        std::atexit([] { std::remove(toRemove.c_str()); });
        return made;
    }();
    return name;
}

inline bool WriteScratch(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(ScratchFile().c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline void UseTestKeys() {
    static const bool built = [] {
        BuildStreamKeys(packettest::TestKeys());
        return true;
    }();
    (void)built;
}

// Opens the scratch file and plays it; seekFraction (0 to 1) picks the jump
// target within the recording. When the fast load succeeds, the full pass
// runs as well, on a reader of its own.
inline void PlayScratch(double seekFraction) {
    UseTestKeys();
    HVKInStreamerT reader{UnicodeString(ScratchFile())};
    if (reader.LoadNavigation() != 0) {
        reader.ScanNavigation();
    } else {
        HVKInStreamerT scanner{UnicodeString(ScratchFile())};
        scanner.ScanNavigation();
    }
    reader.Rewind();
    const double end = reader.GetEndSeconds();
    reader.SeekToTime(std::clamp(seekFraction, 0.0, 1.0) * end, false);
    const std::uint64_t step = HVKInStreamerT::FineTicksPerSecond / 16;
    // Four times the rounds a well-formed file of this length needs, so that
    // every gap round and every packet is reached, and a hard cap.
    const double rounds = std::min(4.0 * 16.0 * (end + 2.0), 4096.0);
    for (int i = 0; i < static_cast<int>(rounds) && !reader.IsAtEnd(); ++i) {
        reader.ReadUntil(false, false);
        reader.target = std::max(reader.stepEnd, reader.target + step);
    }
}

} // namespace replayfuzz
