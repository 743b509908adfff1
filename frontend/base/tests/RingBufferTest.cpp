// Lap-bit rings: counting, wrap-around, resizing while filled, channel sync.
#include "RingBuffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t L = RB_LAP_BIT;

// Writes the values in at most two pieces; returns how many fitted.
template <class RB> std::uint32_t Put(RB& rb, const std::vector<int>& v) {
    std::uint32_t done = 0;
    for (int piece = 0; piece < 2 && done < v.size(); ++piece) {
        std::uint32_t n = std::min<std::uint32_t>(rb.WritablePiece(),
                                                  static_cast<std::uint32_t>(v.size()) - done);
        for (std::uint32_t k = 0; k < n; ++k)
            rb.storage[RBIndex(rb.writePos) + k] = v[done + k];
        rb.AdvanceWrite(n);
        done += n;
    }
    return done;
}

// Reads up to max values in at most two pieces.
template <class RB> std::vector<int> Take(RB& rb, std::uint32_t max = 0xFFFFFFFFu) {
    std::vector<int> out;
    for (int piece = 0; piece < 2; ++piece) {
        std::uint32_t n = std::min<std::uint32_t>(rb.ReadablePiece(), max - out.size());
        for (std::uint32_t k = 0; k < n; ++k)
            out.push_back(rb.storage[RBIndex(rb.readPos) + k]);
        rb.AdvanceRead(n);
    }
    return out;
}

// The unread values in order, without consuming them.
template <class RB> std::vector<int> Unread(RB rb) {
    return Take(rb);
}

// A ring of the given size whose slot i holds 100 + i, with set positions.
RingBufferT<int> Ring(std::uint32_t size, std::uint32_t r, std::uint32_t w) {
    RingBufferT<int> rb;
    rb.Resize(size, true);
    for (std::uint32_t i = 0; i < size; ++i)
        rb.storage[i] = 100 + static_cast<int>(i);
    rb.readPos = r;
    rb.writePos = w;
    return rb;
}

TEST(RingBufferTest, AFullRingUsesEverySlot) {
    RingBufferT<int> rb;
    EXPECT_EQ(rb.Size(), 0u);
    EXPECT_EQ(rb.FilledCount(), 0u);
    rb.Resize(8, true);
    EXPECT_EQ(rb.FreeCount(), 8u);
    EXPECT_EQ(Put(rb, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 8u);
    EXPECT_EQ(RBIndex(rb.writePos), 0u);
    EXPECT_EQ(RBIndex(rb.readPos), 0u);
    EXPECT_NE(RBLap(rb.writePos), RBLap(rb.readPos));
    EXPECT_EQ(rb.FilledCount(), 8u);
    EXPECT_EQ(rb.FreeCount(), 0u);
    EXPECT_EQ(rb.WritablePiece(), 0u);

    // Around the end: read 5, write 4 in two pieces, read everything.
    EXPECT_EQ(Take(rb, 5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rb.ReadablePiece(), 3u);
    EXPECT_EQ(rb.WritablePiece(), 5u);
    EXPECT_EQ(Put(rb, {10, 11, 12, 13}), 4u);
    EXPECT_EQ(rb.FilledCount(), 7u);
    EXPECT_EQ(rb.FreeCount(), 1u);
    EXPECT_EQ(Take(rb), (std::vector<int>{6, 7, 8, 10, 11, 12, 13}));
    EXPECT_EQ(rb.FilledCount(), 0u);
    EXPECT_EQ(rb.writePos, 4u | L);
    EXPECT_EQ(rb.readPos, 4u | L);
}

TEST(RingBufferTest, AdvanceWrapsAtTheSizeAndTogglesTheLapBit) {
    struct Case {
        std::uint32_t p, k, size, expected;
    } cases[] = {
        {3, 2, 8, 5},     {6, 2, 8, 0 | L}, {6 | L, 2, 8, 0}, {8, 0, 8, 0 | L},
        {8 | L, 0, 8, 0}, {7, 1, 8, 0 | L}, {0 | L, 8, 8, 0}, {5, 0, 8, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RBAdvance(c.p, c.k, c.size), c.expected) << c.p << "+" << c.k;
}

TEST(RingBufferTest, ResizeKeepsTheUnreadValuesInOrder) {
    struct Case {
        const char* what;
        std::uint32_t size, r, w, newSize;
        bool keep;
        std::uint32_t expSize, expR, expW;
        std::vector<int> unread;
    } cases[] = {
        {"grow, wrapped", 8, 6, 2 | L, 12, true, 12, 10, 2 | L, {106, 107, 100, 101}},
        {"shrink, wrapped", 8, 6, 2 | L, 5, true, 5, 3, 2 | L, {106, 107, 100, 101}},
        {"shrink below the filled count", 8, 6, 2 | L, 3, true, 4, 2, 2 | L, {106, 107, 100, 101}},
        {"shrink to exactly full", 8, 1, 7, 6, true, 6, 0, 0 | L, {101, 102, 103, 104, 105, 106}},
        {"to 0 keeps three", 8, 2, 5, 0, true, 3, 0, 0 | L, {102, 103, 104}},
        {"to 0 keeps three, wrapped", 8, 7 | L, 2, 0, true, 3, 2 | L, 2, {107, 100, 101}},
        {"grow, not wrapped", 8, 2, 5, 16, true, 16, 2, 5, {102, 103, 104}},
        {"shrink, write index inside", 8, 1 | L, 3 | L, 4, true, 4, 1 | L, 3 | L, {101, 102}},
        {"shrink, moved to the front", 8, 5 | L, 7 | L, 4, true, 4, 0 | L, 2 | L, {105, 106}},
        {"same size", 8, 6, 2 | L, 8, true, 8, 6, 2 | L, {106, 107, 100, 101}},
        {"discard", 8, 6, 2 | L, 4, false, 4, 0, 0, {}},
        {"discard, same size", 8, 6, 2 | L, 8, false, 8, 0, 0, {}},
        {"full ring grows",
         8,
         3,
         3 | L,
         10,
         true,
         10,
         5,
         3 | L,
         {103, 104, 105, 106, 107, 100, 101, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RingBufferT<int> rb = Ring(c.size, c.r, c.w);
        rb.Resize(c.newSize, c.keep);
        EXPECT_EQ(rb.Size(), c.expSize);
        EXPECT_EQ(rb.readPos, c.expR);
        EXPECT_EQ(rb.writePos, c.expW);
        EXPECT_LT(RBIndex(rb.readPos), rb.Size());
        EXPECT_LT(RBIndex(rb.writePos), rb.Size());
        EXPECT_EQ(Unread(rb), c.unread);
    }
}

TEST(RingBufferTest, FirstSizingLeavesThePositionsAlone) {
    RingBufferT<int> rb;
    rb.writePos = 3;
    rb.Resize(8, false);
    EXPECT_EQ(rb.Size(), 8u);
    EXPECT_EQ(rb.writePos, 3u);
    EXPECT_EQ(rb.storage, std::vector<int>(8, 0));
}

// Random writes, reads and resizes against a queue: the rings must agree
// with it, and an index ring sized the same way must end at the same
// positions.
TEST(RingBufferTest, RandomUseAgreesWithAQueue) {
    std::mt19937 gen(12345);
    RingBufferT<int> rb;
    IndexRingBufferT ix;
    rb.Resize(5, true);
    ix.Resize(5, true);
    std::deque<int> model;
    int next = 0;
    for (int step = 0; step < 4000; ++step) {
        int op = std::uniform_int_distribution<int>(0, 9)(gen);
        if (op < 4) {
            int n = std::uniform_int_distribution<int>(0, 7)(gen);
            std::vector<int> v;
            for (int k = 0; k < n; ++k)
                v.push_back(next++);
            std::uint32_t fitted = Put(rb, v);
            ASSERT_EQ(fitted, std::min<std::uint32_t>(n, ix.FreeCount()));
            for (std::uint32_t k = 0; k < fitted; ++k)
                model.push_back(v[k]);
            std::uint32_t first = std::min(ix.WritablePiece(), fitted);
            ix.AdvanceWrite(first);
            ix.AdvanceWrite(fitted - first);
        } else if (op < 8) {
            auto n = std::uniform_int_distribution<std::uint32_t>(0, 7)(gen);
            std::vector<int> got = Take(rb, n);
            std::uint32_t first = std::min<std::uint32_t>(ix.ReadablePiece(), got.size());
            ix.AdvanceRead(first);
            ix.AdvanceRead(static_cast<std::uint32_t>(got.size()) - first);
            for (int x : got) {
                ASSERT_EQ(x, model.front());
                model.pop_front();
            }
        } else {
            auto n = std::uniform_int_distribution<std::uint32_t>(0, 12)(gen);
            rb.Resize(n, true);
            ix.Resize(n, true);
        }
        ASSERT_EQ(rb.FilledCount(), model.size()) << step;
        ASSERT_EQ(Unread(rb), std::vector<int>(model.begin(), model.end())) << step;
        ASSERT_EQ(ix.size, rb.Size()) << step;
        ASSERT_EQ(ix.readPos, rb.readPos) << step;
        ASSERT_EQ(ix.writePos, rb.writePos) << step;
    }
}

TEST(IndexRingBufferTest, ResizeMovesOnlyThePositions) {
    struct Case {
        std::uint32_t size, r, w, newSize;
        bool keep;
        std::uint32_t expSize, expR, expW;
    } cases[] = {
        {0, 0, 0, 16, true, 16, 0, 0},
        {8, 6, 2 | L, 12, true, 12, 10, 2 | L},
        {8, 6, 2 | L, 5, true, 5, 3, 2 | L},
        {8, 1, 7, 6, true, 6, 0, 0 | L},
        {8, 1 | L, 3 | L, 4, true, 4, 1 | L, 3 | L},
        {8, 6, 2 | L, 4, false, 4, 0, 0},
        {8, 2, 5, 5, true, 5, 0, 3},
        {8, 2, 4, 5, true, 5, 2, 4},
    };
    for (const Case& c : cases) {
        IndexRingBufferT ix;
        ix.size = c.size;
        ix.readPos = c.r;
        ix.writePos = c.w;
        ix.Resize(c.newSize, c.keep);
        EXPECT_EQ(ix.size, c.expSize) << c.size << "->" << c.newSize;
        EXPECT_EQ(ix.readPos, c.expR) << c.size << "->" << c.newSize;
        EXPECT_EQ(ix.writePos, c.expW) << c.size << "->" << c.newSize;
    }
}

TEST(IndexRingBufferTest, AStoppedRingIsEmptyWhenSizedAgain) {
    IndexRingBufferT ix;
    ix.Resize(8, true);
    ix.AdvanceWrite(5);
    ix.AdvanceRead(5);
    // Stopping a channel: positions to 0, then size 0.
    ix.writePos = ix.readPos = 0;
    ix.Resize(0, true);
    EXPECT_EQ(ix.size, 0u);
    EXPECT_EQ(ix.FilledCount(), 0u);
    ix.Resize(8, true);
    EXPECT_EQ(ix.FilledCount(), 0u);
    EXPECT_EQ(ix.FreeCount(), 8u);
}

using ShortChannel = AnalogChannelT<short, 4>;
using FloatChannel = AnalogChannelWithRB_T<float, 4, IndexRingBufferT>;

TEST(AnalogChannelWithRBTest, StartsEmptyWithZeroOffsetsAndOwnMutex) {
    ShortChannel c;
    EXPECT_EQ(c.gainCount, 4);
    EXPECT_EQ(c.ring.Size(), 0u);
    for (short o : c.offsets)
        EXPECT_EQ(o, 0);
    FloatChannel f;
    for (float o : f.offsets)
        EXPECT_EQ(o, 0.0f);
    ASSERT_NE(c.ring.mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(c.ring.mutex, 0), WAIT_OBJECT_0);
    // A holder of the ring's mutex may resize it.
    c.Resize(6);
    EXPECT_EQ(c.ring.Size(), 6u);
    EXPECT_EQ(ReleaseMutex(c.ring.mutex), TRUE);
    EXPECT_EQ(ReleaseMutex(c.ring.mutex), FALSE);

    RBChannelT<int> plain;
    EXPECT_FALSE(plain.active);
    EXPECT_TRUE(plain.valid);
    EXPECT_FALSE(plain.overrun);
    EXPECT_NE(plain.ring.mutex, nullptr);
}

TEST(AnalogChannelWithRBTest, ResizeKeepsTheUnreadSamples) {
    FloatChannel f;
    f.Resize(8);
    f.ring.AdvanceWrite(6);
    f.ring.AdvanceRead(4);
    f.Resize(3);
    EXPECT_EQ(f.ring.size, 3u);
    EXPECT_EQ(f.ring.FilledCount(), 2u);
}

TEST(AnalogChannelWithRBTest, SyncWithCopiesPositionsOfTheSameClassOnly) {
    ShortChannel a, b;
    a.Resize(8);
    b.Resize(8);
    b.ring.readPos = 6;
    b.ring.writePos = 1 | L;
    b.ring.storage[6] = 42;
    EXPECT_EQ(a.SyncWith(&b), 3);
    EXPECT_EQ(a.ring.readPos, 6u);
    EXPECT_EQ(a.ring.writePos, 1u | L);
    EXPECT_EQ(a.ring.storage[6], 0); // values are not copied
    EXPECT_EQ(a.SyncWith(&a), 3);

    FloatChannel f;
    f.Resize(8);
    AnalogChannelBaseT plain(4);
    EXPECT_EQ(f.SyncWith(&a), -1);
    EXPECT_EQ(a.SyncWith(&f), -1);
    EXPECT_EQ(a.SyncWith(&plain), -1);
    EXPECT_EQ(plain.SyncWith(&a), -1);
    EXPECT_EQ(f.ring.readPos, 0u);

    // Positions of a ring of another size would point outside this one.
    ShortChannel small;
    small.Resize(4);
    EXPECT_EQ(small.SyncWith(&b), -1);
    EXPECT_EQ(small.ring.readPos, 0u);
}

TEST(AnalogChannelWithRBTest, SyncWithWaitsForTheOtherRingsMutex) {
    ShortChannel a, b;
    a.Resize(4);
    b.Resize(4);
    b.ring.writePos = 2;
    ASSERT_EQ(WaitForSingleObject(b.ring.mutex, 0), WAIT_OBJECT_0);
    std::promise<void> started;
    auto sync = std::async(std::launch::async, [&] {
        started.set_value();
        return a.SyncWith(&b);
    });
    started.get_future().wait();
    b.ring.readPos = 1; // still ours: the copy must see this
    ReleaseMutex(b.ring.mutex);
    EXPECT_EQ(sync.get(), 1);
    EXPECT_EQ(a.ring.readPos, 1u);
}

} // namespace
