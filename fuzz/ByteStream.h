// The input of a fuzz target read as a stream of bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz {

// The input, taken from the front; past its end every read gives 0.
class ByteStreamT {
public:
    ByteStreamT(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }
    // Low byte first (the operands of | are not sequenced).
    std::uint16_t U16() {
        const std::uint8_t low = Byte();
        return static_cast<std::uint16_t>(low | Byte() << 8);
    }
    std::uint32_t U32() {
        const std::uint16_t low = U16();
        return low | static_cast<std::uint32_t>(U16()) << 16;
    }
    // Up to n bytes into out; how many there were.
    std::size_t Take(void* out, std::size_t n) {
        n = std::min(n, size_ - std::min(at_, size_));
        if (n > 0)
            std::memcpy(out, data_ + at_, n);
        at_ += n;
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace fuzz
