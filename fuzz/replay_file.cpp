// Raw file bytes through the replay reader: open, fast load of the
// navigation index (and the full pass when it fails), a jump, and play to
// the end.
//
// Input: byte 0 chooses the jump target (value / 255 of the recording's
// length); the rest is the file.
#include "ReplayHarness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    if (!replayfuzz::WriteScratch(data + 1, size - 1))
        return 0;
    replayfuzz::PlayScratch(data[0] / 255.0);
    return 0;
}
