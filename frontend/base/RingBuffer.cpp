#include "RingBuffer.h"

void IndexRingBufferT::Resize(std::uint32_t newSize, bool keep) {
    if (size == 0) {
        size = newSize;
        return;
    }
    if (!keep)
        writePos = readPos = 0;
    const std::uint32_t f = FilledCount();
    newSize = std::max(newSize, f);
    if (newSize == size)
        return;
    if (RBLap(writePos) != RBLap(readPos)) {
        // The values from the read index to the end stay at the end; f never
        // exceeds newSize, so the read index stays at or above the write index.
        const std::uint32_t r = RBIndex(readPos) + newSize - size;
        readPos = RBLap(readPos) | (r & RB_INDEX_MASK);
    } else if (RBIndex(writePos) >= newSize) {
        readPos = RBLap(readPos);
        writePos = RBLap(writePos) | f;
    }
    size = newSize;
    // Not for size 0: a stopped channel's ring would read as full once sized.
    if (RBIndex(writePos) == size && size != 0)
        AdvanceWrite(0);
}
