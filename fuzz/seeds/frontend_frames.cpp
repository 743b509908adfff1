// Writes the seeds of frontend_frames into a folder: miniframes of both
// channels in the device's wire format (header bit 6 of each word), sample
// words, a configuration block of records finalised by the front end's own
// record writer, and a clock image from its register writer.
//   fuzz_seeds_frontend_frames FOLDER
#include "ZDQ7.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v low byte first on a host of either byte order: 0x0000AC40 becomes 40 AC 00 00.
void PutWord(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Consecutive miniframes of one channel: sync byte 0xAC, channel, counter.
Bytes Miniframes(int ch, std::uint32_t first, int count) {
    // The leading byte differs by kind of seed: 0 here, 1 for samples, 2 for the configuration, 3
    // for the clock.
    Bytes out{static_cast<std::uint8_t>(0), static_cast<std::uint8_t>(ch)};
    for (int m = 0; m < count; ++m) {
        std::uint32_t h[4] = {};
        // The counter fills bits 12-27; the mask makes it wrap, so a first of 0xFFFE gives 0xFFFE,
        // 0xFFFF, 0.
        h[0] = 0xAC | (static_cast<std::uint32_t>(ch) << 8) | ((first + m) & 0xFFFF) << 12;
        h[1] = 123;
        for (int k = 0; k < 128; ++k) {
            // Sample numbers run on across miniframes and start at bit 8, which leaves bit 6 free
            // for the header.
            std::uint32_t v = static_cast<std::uint32_t>(128 * m + k) << 8;
            // Word k carries bit k % 32 of h[k / 32], so 128 words hold all four header words;
            // word 33 carries bit 1 of h[1].
            v |= ((h[k / 32] >> (k % 32)) & 1u) << 6;
            PutWord(out, v);
        }
    }
    return out;
}

// The length includes the header and must be at least 4, as the type and length bytes are stored
// without a check.
Bytes Record(std::uint16_t type, std::uint16_t length, std::uint8_t fill) {
    Bytes r(length, fill);
    r[0] = static_cast<std::uint8_t>(type);
    r[1] = static_cast<std::uint8_t>(type >> 8);
    r[2] = static_cast<std::uint8_t>(length);
    r[3] = static_cast<std::uint8_t>(length >> 8);
    ZDQ7::finalize_struct_header(r);
    return r;
}

Bytes ConfigBlock() {
    Bytes records;
    for (const Bytes& r : {Record(0x800A, 32, 2), Record(0x800D, 36, 0), Record(0x800E, 32, 0)})
        records.insert(records.end(), r.begin(), r.end());
    Bytes block = Record(0x8000, static_cast<std::uint16_t>(8 + records.size()), 0);
    std::memcpy(block.data() + 8, records.data(), records.size());
    // Record finalised this header over an empty body, so it is done again with the records in
    // place (8 + 32 + 36 + 32 = 108 bytes).
    ZDQ7::finalize_struct_header(block);
    // Put in front last, because the offsets above count from the block's header.
    block.insert(block.begin(), 2);
    return block;
}

Bytes Clock() {
    ZDQ_RTC_T clock;
    clock.year = 26;
    clock.month = 12;
    clock.day = 17;
    clock.hours = 21;
    clock.minutes = 5;
    clock.seconds = 47;
    clock.dayOfWeek = 4;
    clock.calibration = -3;
    // Nine bytes of 3: the first stays as the kind, the image goes in behind it.
    Bytes out(9, 3);
    clock.to_register_image(out.data() + 1);
    return out;
}

bool Write(const std::string& folder, const std::string& name, const Bytes& b) {
    std::ofstream f(folder + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::system(("mkdir -p '" + folder + "'").c_str());
    Bytes samples{1};
    const Bytes frames = Miniframes(0, 7, 2);
    // Skips the kind and channel bytes, leaving 2 * 512 bytes of words.
    samples.insert(samples.end(), frames.begin() + 2, frames.end());
    // The first failed write ends the chain, and the seeds after it are not written.
    const bool ok = Write(folder, "miniframes0", Miniframes(0, 1, 3)) &&
                    Write(folder, "miniframes1", Miniframes(1, 0xFFFE, 3)) &&
                    Write(folder, "samples", samples) && Write(folder, "config", ConfigBlock()) &&
                    Write(folder, "clock", Clock());
    return ok ? 0 : 1;
}
