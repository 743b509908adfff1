// Channel ring buffers. A position is a 32-bit word: bit 31 is the lap bit,
// toggled whenever the position wraps from the end of the storage back to 0,
// bits 0 to 30 the index. Equal indexes mean empty when the lap bits are equal
// and full when they differ, so a ring of size n holds n values.
//
// Writers and readers copy at most two pieces per call (to the end of the
// storage, then from index 0) and advance their position after each piece,
// holding the ring's mutex meanwhile where the ring has one.
#pragma once

#include "ZDDevice.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

constexpr std::uint32_t RB_LAP_BIT = 0x80000000u;
constexpr std::uint32_t RB_INDEX_MASK = 0x7FFFFFFFu;

inline std::uint32_t RBIndex(std::uint32_t p) {
    return p & RB_INDEX_MASK;
}
inline std::uint32_t RBLap(std::uint32_t p) {
    return p & RB_LAP_BIT;
}

// Values between the read and the write position.
inline std::uint32_t RBFilledCount(std::uint32_t w, std::uint32_t r, std::uint32_t size) {
    if (RBLap(w) == RBLap(r) || size == 0)
        return RBIndex(w) - RBIndex(r);
    return size - RBIndex(r) + RBIndex(w);
}
// Room left for writing.
inline std::uint32_t RBFreeCount(std::uint32_t w, std::uint32_t r, std::uint32_t size) {
    if (RBLap(w) == RBLap(r))
        return size - RBIndex(w) + RBIndex(r);
    return RBIndex(r) - RBIndex(w);
}
// Values readable in one piece from the read index.
inline std::uint32_t RBReadablePiece(std::uint32_t w, std::uint32_t r, std::uint32_t size) {
    if (RBLap(w) == RBLap(r))
        return RBIndex(w) - RBIndex(r);
    return size - RBIndex(r);
}
// Room writable in one piece from the write index.
inline std::uint32_t RBWritablePiece(std::uint32_t w, std::uint32_t r, std::uint32_t size) {
    if (RBLap(w) == RBLap(r))
        return size - RBIndex(w);
    return RBIndex(r) - RBIndex(w);
}
// The position k values further on. k is at most the one-piece figure, so it
// wraps at most once; an index at the size wraps to 0 even for k = 0.
inline std::uint32_t RBAdvance(std::uint32_t p, std::uint32_t k, std::uint32_t size) {
    std::uint64_t i = static_cast<std::uint64_t>(RBIndex(p)) + k;
    std::uint32_t lap = RBLap(p);
    if (i < size)
        return lap | static_cast<std::uint32_t>(i);
    i -= size;
    lap ^= RB_LAP_BIT;
    // A caller that went further than one piece still gets a valid index.
    if (size != 0 && i >= size) {
        if ((i / size) % 2 != 0)
            lap ^= RB_LAP_BIT;
        i %= size;
    }
    return lap | (static_cast<std::uint32_t>(i) & RB_INDEX_MASK);
}

// Counting shared by every ring: Derived has Size(), writePos and readPos.
template <class Derived> class RBPositionsT {
public:
    std::uint32_t FilledCount() const {
        return RBFilledCount(Self().writePos, Self().readPos, Self().Size());
    }
    std::uint32_t FreeCount() const {
        return RBFreeCount(Self().writePos, Self().readPos, Self().Size());
    }
    std::uint32_t ReadablePiece() const {
        return RBReadablePiece(Self().writePos, Self().readPos, Self().Size());
    }
    std::uint32_t WritablePiece() const {
        return RBWritablePiece(Self().writePos, Self().readPos, Self().Size());
    }
    void AdvanceWrite(std::uint32_t k) {
        Self().writePos = RBAdvance(Self().writePos, k, Self().Size());
    }
    void AdvanceRead(std::uint32_t k) {
        Self().readPos = RBAdvance(Self().readPos, k, Self().Size());
    }

private:
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
    Derived& Self() { return static_cast<Derived&>(*this); }
};

// The storage of a ring; its length is the ring's size.
template <class T> class RingBufferContainerT {
public:
    std::uint32_t Size() const { return static_cast<std::uint32_t>(storage.size()); }
    T* Data() { return storage.data(); }
    const T* Data() const { return storage.data(); }

    std::vector<T> storage;
};

template <class C> class RingBufferManagerT : public C, public RBPositionsT<RingBufferManagerT<C>> {
public:
    // Sets the size, keeping the unread values in order (keep) or discarding
    // them; the size never drops below the number of unread values.
    void Resize(std::uint32_t newSize, bool keep);

    std::uint32_t writePos = 0;
    std::uint32_t readPos = 0;
};

template <class T> class RingBufferT : public RingBufferManagerT<RingBufferContainerT<T>> {};

// A ring with its own unnamed mutex, created with the ring and closed before
// the storage is freed.
template <class T> class RingBufferWithMutexT : public RingBufferT<T> {
public:
    RingBufferWithMutexT() : mutex(CreateMutex(nullptr, FALSE)) {}
    ~RingBufferWithMutexT() { CloseHandle(mutex); }
    RingBufferWithMutexT(const RingBufferWithMutexT&) = delete;
    RingBufferWithMutexT& operator=(const RingBufferWithMutexT&) = delete;

    HANDLE mutex;
};

// A storage-less ring: only the positions, for values kept elsewhere.
class IndexRingBufferT : public RBPositionsT<IndexRingBufferT> {
public:
    std::uint32_t Size() const { return size; }
    // As RingBufferT::Resize, moving positions only.
    void Resize(std::uint32_t newSize, bool keep);

    std::uint32_t size = 0; // 0 = not sized
    std::uint32_t writePos = 0;
    std::uint32_t readPos = 0;
};

// A channel that is only a ring.
template <class T> struct RBChannelT : ChannelBaseT { RingBufferWithMutexT<T> ring; };

namespace ringbuffer_detail {
template <class RB, class = void> struct HasMutex : std::false_type {};
template <class RB>
struct HasMutex<RB, std::void_t<decltype(std::declval<RB&>().mutex)>> : std::true_type {};

// Holds the ring's mutex for a scope, when the ring has one. The mutex is
// recursive, so a caller that already holds it is not blocked.
template <class RB> class RingLock {
public:
    explicit RingLock(RB& rb) : rb_(rb) {
        if constexpr (HasMutex<RB>::value)
            WaitForSingleObject(rb_.mutex, INFINITE);
    }
    ~RingLock() {
        if constexpr (HasMutex<RB>::value)
            ReleaseMutex(rb_.mutex);
    }
    RingLock(const RingLock&) = delete;
    RingLock& operator=(const RingLock&) = delete;

private:
    RB& rb_;
};
} // namespace ringbuffer_detail

// An analog channel whose samples live in a ring of class RB, with a zero
// offset per gain.
template <class T, unsigned char N, class RB>
class AnalogChannelWithRB_T : public AnalogChannelBaseT {
public:
    AnalogChannelWithRB_T() : AnalogChannelBaseT(N) {}

    // Resizes the ring keeping the unread samples, under the ring's mutex.
    void Resize(std::uint32_t n) override {
        ringbuffer_detail::RingLock<RB> lock(ring);
        ring.Resize(n, true);
    }
    // Copies the other channel's positions (not its values) under both rings'
    // mutexes; the other's unread count, or -1 for a channel of another class
    // or with a ring of another size (its positions would not fit).
    int SyncWith(AnalogChannelBaseT* other) override {
        auto* o = dynamic_cast<AnalogChannelWithRB_T*>(other);
        if (!o)
            return -1;
        ringbuffer_detail::RingLock<RB> theirs(o->ring);
        ringbuffer_detail::RingLock<RB> ours(ring);
        if (o->ring.Size() != ring.Size())
            return -1;
        ring.writePos = o->ring.writePos;
        ring.readPos = o->ring.readPos;
        return static_cast<int>(o->ring.FilledCount());
    }

    RB ring;
    T offsets[N] = {};
};

// The channel class of the second front-end family.
template <class T, unsigned char N>
class AnalogChannelT : public AnalogChannelWithRB_T<T, N, RingBufferWithMutexT<T>> {};

template <class C> void RingBufferManagerT<C>::Resize(std::uint32_t newSize, bool keep) {
    auto& storage = this->storage;
    const std::uint32_t s = this->Size();
    if (s == 0) {
        storage.resize(newSize);
        return;
    }
    if (!keep)
        writePos = readPos = 0;
    const std::uint32_t f = this->FilledCount();
    newSize = std::max(newSize, f);
    if (newSize == s)
        return;
    if (newSize > s)
        storage.resize(newSize);
    const std::uint32_t w = RBIndex(writePos);
    const std::uint32_t r = RBIndex(readPos);
    if (RBLap(writePos) != RBLap(readPos)) {
        // The values from r to the old end move to the new end.
        const std::uint32_t m = s - r;
        const std::uint32_t to = newSize - m;
        if (to > r)
            std::move_backward(storage.begin() + r, storage.begin() + s, storage.begin() + newSize);
        else
            std::move(storage.begin() + r, storage.begin() + s, storage.begin() + to);
        readPos = RBLap(readPos) | to;
    } else if (w >= newSize) {
        std::move(storage.begin() + r, storage.begin() + w, storage.begin());
        readPos = RBLap(readPos);
        writePos = RBLap(writePos) | f;
    }
    if (newSize < storage.size())
        storage.resize(newSize);
    if (RBIndex(writePos) == newSize && newSize != 0)
        this->AdvanceWrite(0);
}
