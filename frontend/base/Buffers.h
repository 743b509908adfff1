// Small value types that front ends hand to the engine with their samples.
#pragma once

#include <vector>

// Properties of one float frame, written by a device's float GetData: the
// largest magnitude as the converter delivered it (gain still applied) and the
// same after scaling to gain 1. A device that computes no peaks leaves them.
struct FrameDataPropertiesT {
    float PeakRaw = 0.0f;
    float PeakScaled = 0.0f;
};

// Raw bytes in blocks for the raw stream writer: block addresses, their sizes
// in bytes, the byte total and a read cursor. The blocks point into memory of
// whoever filled the buffer; the buffer owns none of them.
template <class T> struct ScatterBufferT {
    std::vector<T*> Buffers;
    std::vector<int> Sizes;
    int TotalSize = 0;
    int Cursor = 0;

    // Empties both lists and both counters.
    void Clear() {
        Buffers.clear();
        Sizes.clear();
        TotalSize = 0;
        Cursor = 0;
    }
    // Appends one block of size bytes.
    void Add(T* block, int size) {
        Buffers.push_back(block);
        Sizes.push_back(size);
        TotalSize += size;
    }
    int Count() const { return static_cast<int>(Buffers.size()); }
};
