// Comment records read back field by field, linked by reference inside the
// comment set, committed, and written again for write-back and export.
#include "HVKPacket.h"
#include "HVKRecords.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One tick is 65536 fine ticks, so a second holds 8000 * 65536 = 524288000 of them. Packet times
// are in ticks and comment times in fine ticks, hence the factor 65536 wherever the two meet.
constexpr std::uint64_t FinePerSecond = 524288000;
constexpr std::uint64_t TicksPerSecond = 8000;

using C = HVKCommentT;

// Builds a record body field by field. Each call appends and returns the object itself, so calls
// chain in payload order, and the bytes member is copied out of the temporary before the full
// expression ends.
struct BodyT {
    std::vector<std::uint8_t> bytes;
    BodyT& Byte(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    BodyT& U32(std::uint32_t v) {
        std::uint8_t b[4];
        HVK::PutU32(b, v);
        bytes.insert(bytes.end(), b, b + 4);
        return *this;
    }
    BodyT& U64(std::uint64_t v) {
        std::uint8_t b[8];
        HVK::PutU64(b, v);
        bytes.insert(bytes.end(), b, b + 8);
        return *this;
    }
    // Appends the characters alone. A text followed by an attachment needs its separating zero
    // added with Byte(0).
    BodyT& Str(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

// Puts the bytes behind a comment record header with first tag 0 and the counter as second tag.
// Nothing is checked here, so bodies that are cut short can be built too.
HVKPacketHeaderT Record(const std::vector<std::uint8_t>& body, std::uint32_t counter = 0) {
    HVKPacketHeaderT r(HVK::rtComment, 0, counter);
    std::uint8_t* p = r.AllocBody(static_cast<int>(body.size()));
    std::copy(body.begin(), body.end(), p);
    return r;
}

// A record 24 as the writer lays it out, times in fine ticks from which the
// offsets before the packet time are made.
struct CommentSpecT {
    // The member order matters, because the tests fill this struct by position: counter, flags,
    // kind, reference, start, end, text.
    std::uint32_t counter = 0;
    std::uint8_t flags = 0;
    std::uint8_t kind = 0;
    std::uint32_t reference = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string text = {};
};

// 100 s, or 800000 ticks. It must not lie before any start or end time used in a spec, as the
// offsets are unsigned differences back from it.
constexpr std::uint64_t PacketTime = 100 * TicksPerSecond;

// Writes a field only if its flag is set, in the order the reader takes them. There is no member
// for the 8-byte tag value, so a spec must not set flag 0x04, or the reader would take the
// following bytes for the tag.
HVKPacketHeaderT Record(const CommentSpecT& s) {
    const std::uint64_t p = PacketTime * 65536;
    BodyT b;
    b.Byte(s.flags).Byte(s.kind);
    if (s.flags & C::cfReference) {
        b.U32(s.reference);
    }
    if (s.flags & C::cfTime) {
        b.U64(p - s.start);
        // Nested under cfTime because the reader takes an end time only together with a start
        // time. With the end flag alone, no time bytes belong in the body.
        if (s.flags & C::cfEndTime) {
            b.U64(p - s.end);
        }
    }
    b.Str(s.text);
    return Record(b.bytes, s.counter);
}

// Seconds to fine ticks, cut to a whole number. The values used here are exact: 4.5 s gives
// 2359296000.
std::uint64_t Sec(double s) { return static_cast<std::uint64_t>(s * FinePerSecond); }

// ---------------------------------------------------------------- reading

struct ReadCaseT {
    // The defaults let a failing case stop after its result, since its fields are not compared.
    const char* name = "";
    std::vector<std::uint8_t> body;
    std::uint64_t packetTime = 0;
    int result = 0;
    std::uint8_t flags = 0;
    std::uint8_t kind = 0;
    std::uint64_t tag = 0;
    std::uint32_t reference = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string text = {};
    std::string attachment = {};
};

// The body holds flags, kind, then as flagged an 8-byte tag (0x04), a 4-byte reference (0x20), an
// 8-byte start offset (0x08) and an 8-byte end offset (0x10), then text, a zero and the
// attachment. 0x3C sets all four flags. Offsets count back from the packet time: 16000 ticks are
// 1048576000 fine ticks, so an offset of 8000 gives 1048568000. A body that ends inside a fixed
// field returns 256.
TEST(CommentRecordRead, FieldsAreTakenInOrderAndNeverPastThePayload) {
    const std::uint64_t p16000 = 16000ull * 65536;
    const std::vector<ReadCaseT> cases = {
        {"start offset before the packet time", BodyT().Byte(8).Byte(0).U64(8000).bytes, 16000, 0,
         8, 0, 0, 0, p16000 - 8000, 0, "", ""},
        {"every field", BodyT().Byte(0x3C).Byte(7).U64(0x1122334455667788ull).U32(5).U64(10).U64(3)
                            .Str("abc").Byte(0).Str("xyz").bytes,
         16000, 0, 0x3C, 7, 0x1122334455667788ull, 5, p16000 - 10, p16000 - 3, "abc", "xyz"},
        {"text to the payload end", BodyT().Byte(0).Byte(1).Str("no zero").bytes, 0, 0, 0, 1, 0, 0,
         0, 0, "no zero", ""},
        {"one byte behind the zero is no attachment", BodyT().Byte(0).Byte(0).Str("abc").Byte(0)
                                                          .Byte(9).bytes,
         0, 0, 0, 0, 0, 0, 0, 0, "abc", ""},
        {"two bytes behind the zero are the attachment",
         BodyT().Byte(0).Byte(0).Str("abc").Byte(0).Byte(9).Byte(0).bytes, 0, 0, 0, 0, 0, 0, 0, 0,
         "abc", std::string("\x09\x00", 2)},
        {"end flag alone reads no time", BodyT().Byte(0x10).Byte(0).Str("t").bytes, 5, 0, 0x10, 0,
         0, 0, 0, 0, "t", ""},
        {"empty text and payload", BodyT().Byte(1).Byte(2).bytes, 0, 0, 1, 2, 0, 0, 0, 0, "", ""},
        {"no bytes", {}, 0, 256},
        {"flags without kind", BodyT().Byte(0).bytes, 0, 256},
        {"tag value cut", BodyT().Byte(0x04).Byte(0).U32(1).bytes, 0, 256},
        {"reference id cut", BodyT().Byte(0x20).Byte(0).Byte(1).Byte(2).Byte(3).bytes, 0, 256},
        {"start cut", BodyT().Byte(0x08).Byte(0).U32(1).bytes, 0, 256},
        {"end cut", BodyT().Byte(0x18).Byte(0).U64(1).U32(1).bytes, 0, 256},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Starts with a text of its own, so that a read which leaves the former text in place
        // fails the cases that expect an empty one.
        HVKCommentT c("old", 0, 0);
        const int rc = c.ReadRecord(Record(tc.body, 42), tc.packetTime);
        EXPECT_EQ(rc, tc.result);
        if (rc != 0) {
            continue;
        }
        EXPECT_EQ(c.GetFlags(), tc.flags);
        EXPECT_EQ(c.GetSecondByte(), tc.kind);
        EXPECT_EQ(c.GetId(), tc.tag);
        EXPECT_EQ(c.GetReference(), tc.reference);
        EXPECT_EQ(c.GetTime(), tc.start);
        EXPECT_EQ(c.GetEndTime(), tc.end);
        EXPECT_EQ(c.GetText(), tc.text);
        EXPECT_EQ(c.GetAttachment(), tc.attachment);
        EXPECT_EQ(c.GetRecordId(), 42u);
        // Reading a record only stores the reference id. The pointer to the other comment is set
        // when a comment set takes the record in.
        EXPECT_EQ(c.GetReferenced(), nullptr);
    }
}

TEST(CommentRecordRead, WhatTheWriterSerialisesReadsBack) {
    HVKCommentT w("range note", 2, 5, 0xABCDEF0123ull);
    w.SetTime(Sec(3));
    w.SetEndTime(Sec(4.5));
    w.SetReference(17);
    // The length is given because the literal starts with a zero byte, at which a plain C string
    // would end. Read back, only the first zero after the text separates, and later ones belong to
    // the attachment.
    w.SetAttachment(std::string("\x00\x01\x02", 3));
    // Replaces the text from the constructor, and the second argument sets cfContinues. The call
    // with false further down must clear that bit again.
    w.SetText("continued", true);
    const auto body = w.RecordBody(PacketTime);
    // RecordSize must agree with the bytes RecordBody really produces, optional fields and
    // separator included.
    ASSERT_EQ(body.size(), w.RecordSize());

    HVKCommentT r("", 0, 0);
    ASSERT_EQ(r.ReadRecord(Record(body, 9), PacketTime), 0);
    EXPECT_EQ(r.GetFlags(), w.GetFlags());
    EXPECT_EQ(r.GetFlags() & C::cfContinues, C::cfContinues);
    EXPECT_EQ(r.GetSecondByte(), 5);
    EXPECT_EQ(r.GetId(), 0xABCDEF0123ull);
    EXPECT_EQ(r.GetReference(), 17u);
    EXPECT_EQ(r.GetTime(), Sec(3));
    EXPECT_EQ(r.GetEndTime(), Sec(4.5));
    EXPECT_EQ(r.GetText(), "continued");
    EXPECT_EQ(r.GetAttachment(), std::string("\x00\x01\x02", 3));

    w.SetText("plain", false);
    EXPECT_EQ(w.GetFlags() & C::cfContinues, 0);
}

// ---------------------------------------------------------------- the set

TEST(CommentSet, ShortRecordIsDroppedAndIdsAscendOnAppend) {
    HVKCommentSetT set;
    // Flag 0x08 announces a start offset that the two-byte body does not hold. The error must come
    // back to the caller and no half-read comment may stay in the set.
    EXPECT_EQ(set.AddFromRecord(Record(BodyT().Byte(0x08).Byte(0).bytes, 1), PacketTime), 256);
    EXPECT_TRUE(set.Empty());

    // The writer numbers every comment record 0; a counter going back is
    // lifted above the last id too.
    for (std::uint32_t counter : {0u, 0u, 0u, 7u, 3u, 0xFFFFFFFFu, 1u}) {
        ASSERT_EQ(set.AddFromRecord(Record(CommentSpecT{counter}), PacketTime), 0);
    }
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < set.Count(); ++i) {
        ids.push_back(set[i].GetRecordId());
    }
    // A counter above the last id is kept, any other becomes the last id plus one: 3 after 7 gives
    // 8. At 0xFFFFFFFF the id stays put instead of wrapping to 0, so the ids never descend, though
    // the last two are equal.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 1, 2, 7, 8, 0xFFFFFFFFu, 0xFFFFFFFFu}));
}

class CommentLinkTest : public ::testing::Test {
protected:
    // Uses the same packet time as the record builder, otherwise the offsets would turn into other
    // times. A failed ASSERT here leaves only this helper, and the test goes on.
    void Add(const CommentSpecT& s) { ASSERT_EQ(set.AddFromRecord(Record(s), PacketTime), 0); }
    const HVKCommentT& At(std::size_t i) { return set[i]; }

    HVKCommentSetT set;
};

TEST_F(CommentLinkTest, ContinuationTakesTimesAndTextAlongTheChain) {
    Add({1, C::cfTime | C::cfEndTime, 0, 0, Sec(2), Sec(5), "first "});
    Add({2, C::cfReference | C::cfContinues, 0, 1, 0, 0, "second "});
    Add({3, C::cfReference | C::cfContinues | C::cfTime, 0, 2, Sec(3), 0, "third"});
    // A reference without bit 6 takes the times but not the text.
    Add({4, C::cfReference, 0, 3, 0, 0, "own"});

    // Compared by address after all four comments were added, so a link must stay valid while the
    // set grows.
    EXPECT_EQ(At(1).GetReferenced(), &At(0));
    EXPECT_EQ(At(1).GetStart(), Sec(2));
    EXPECT_EQ(At(1).GetEnd(), Sec(5));
    EXPECT_EQ(At(1).GetFullText(), "first second ");
    // Own start, end from the chain.
    EXPECT_EQ(At(2).GetStart(), Sec(3));
    EXPECT_EQ(At(2).GetEnd(), Sec(5));
    EXPECT_EQ(At(2).GetFullText(), "first second third");
    // The nearest link with a time wins: comment 3 has its own start of 3 s, so the search does
    // not go on to the 2 s of comment 1.
    EXPECT_EQ(At(3).GetStart(), Sec(3));
    EXPECT_EQ(At(3).GetFullText(), "own");
}

TEST_F(CommentLinkTest, OnlyEarlierCommentsAreLinked) {
    Add({1, 0, 0, 0, 0, 0, "plain"});
    Add({2, C::cfTime, 0, 0, Sec(1), 0, "timed"});
    struct {
        const char* name;
        CommentSpecT spec;
        int linkedTo; // index in the set, -1: none
    } cases[] = {
        {"itself", {3, C::cfReference | C::cfTime | C::cfContinues, 0, 3, Sec(9), 0, "self"}, -1},
        {"a later id", {4, C::cfReference | C::cfTime | C::cfContinues, 0, 50, Sec(9), 0, "later"}, -1},
        {"an id nobody has", {5, C::cfReference | C::cfTime, 0, 2000000, Sec(9), 0, "none"}, -1},
        {"reference 0: last comment with flags 0", {6, C::cfContinues, 0, 0, 0, 0, "+"}, 0},
        {"an existing id", {7, C::cfReference, 0, 2, 0, 0, "ok"}, 1},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Add(tc.spec);
        const HVKCommentT& c = At(set.Count() - 1);
        const HVKCommentT* want = tc.linkedTo < 0 ? nullptr : &At(static_cast<std::size_t>(tc.linkedTo));
        EXPECT_EQ(c.GetReferenced(), want);
        // Without a link the comment stands on its own: its own start, and its own text even where
        // cfContinues is set. For the self-reference this also shows that the walk ends.
        if (want == nullptr) {
            EXPECT_EQ(c.GetStart(), tc.spec.start);
            EXPECT_EQ(c.GetFullText(), tc.spec.text);
        }
    }
    // The later comment that "id 50" would have named changes nothing.
    Add({50, C::cfTime, 0, 0, Sec(7), 0, "fifty"});
    // Index 3 is the comment with id 4, which referred to id 50. Links are made when a comment is
    // added and not looked up again later.
    EXPECT_EQ(At(3).GetReferenced(), nullptr);
    EXPECT_EQ(At(5).GetFullText(), "plain+");
    EXPECT_EQ(set.FindReferenced(2), &set[1]);
    EXPECT_EQ(set.FindReferenced(6), &set[5]);
    // The ids present are 1 to 7 and 50. The lookup needs an exact match and does not fall back to
    // a neighbour.
    EXPECT_EQ(set.FindReferenced(49), nullptr);
}

TEST_F(CommentLinkTest, ReplacingMarksTheTargetOnly) {
    Add({1, C::cfTime, 0, 0, Sec(1), 0, "old"});
    Add({2, C::cfTime, 0, 0, Sec(2), 0, "other"});
    Add({3, C::cfReference | C::cfReplaces | C::cfTime, 0, 1, Sec(1), 0, "new"});
    // The mark goes to the comment named by the reference, not to the one added just before, and
    // the replacing comment stays unmarked.
    EXPECT_EQ(At(0).GetState(), C::csReplaced);
    EXPECT_EQ(At(1).GetState(), 0u);
    EXPECT_EQ(At(2).GetState(), 0u);
    // Replacing itself marks nothing.
    Add({4, C::cfReference | C::cfReplaces, 0, 4, 0, 0, "self"});
    EXPECT_EQ(At(3).GetState(), 0u);
}

// Runs work on a thread with a small stack, so that a walk which recursed
// once per link would overflow it with a short chain.
void OnSmallStack(std::size_t bytes, const std::function<void()>& work) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create needs, so
    // the work itself travels through the void pointer.
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
    // The thread holds only a pointer to work, which in turn refers to the caller's locals.
    // Joining here keeps both alive until it is done.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST_F(CommentLinkTest, LongChainsAreWalkedWithoutRecursion) {
    // 20,000 links on a 512 KiB stack leave under 27 bytes a link, less than
    // any call frame.
    OnSmallStack(512 * 1024, [&] {
        constexpr std::uint32_t n = 20000;
        Add({1, C::cfTime | C::cfEndTime, 0, 0, Sec(1), Sec(2), "a"});
        for (std::uint32_t id = 2; id <= n; ++id) {
            // Each comment refers to the one before, so the last one finds its times 19,999 links
            // back, and its full text has one character per comment.
            Add({id, C::cfReference | C::cfContinues, 0, id - 1, 0, 0, "b"});
        }
        const HVKCommentT& last = At(n - 1);
        EXPECT_EQ(last.GetStart(), Sec(1));
        EXPECT_EQ(last.GetEnd(), Sec(2));
        const std::string text = last.GetFullText();
        ASSERT_EQ(text.size(), n);
        EXPECT_EQ(text.front(), 'a');
        EXPECT_EQ(text.back(), 'b');

        PacketPoolT pool;
        std::uint32_t counter = 0;
        // Only the first comment has times of its own, 1 s to 2 s. The others get theirs through
        // the chain, so all 20,000 fall into the span of 0 to 3 s and the writing has to follow
        // the links as well.
        set.WriteRange(pool, counter, PacketTime, 0, 3 * TicksPerSecond);
        EXPECT_EQ(pool.Count(), n);
    });
}

TEST_F(CommentLinkTest, MarkCommittedTakesTheCommentsAfterTheLastCommittedId) {
    // On an empty set this must do nothing, and the last committed id stays 0.
    set.MarkCommitted();
    EXPECT_EQ(set.GetLastCommittedId(), 0u);
    Add({1, 0, 0, 0, 0, 0, "1"});
    Add({2, 0, 0, 0, 0, 0, "2"});
    set.MarkCommitted();
    EXPECT_EQ(set.GetLastCommittedId(), 2u);
    // Clears the marks by hand so that the next MarkCommitted would give itself away if it touched
    // comments 1 and 2 again.
    set[0].SetState(0);
    set[1].SetState(0);
    Add({3, 0, 0, 0, 0, 0, "3"});
    Add({4, 0, 0, 0, 0, 0, "4"});
    set.MarkCommitted();
    EXPECT_EQ(set.GetLastCommittedId(), 4u);
    std::vector<std::uint32_t> states;
    for (std::size_t i = 0; i < set.Count(); ++i) {
        states.push_back(set[i].GetState());
    }
    EXPECT_EQ(states, (std::vector<std::uint32_t>{0, 0, C::csCommitted, C::csCommitted}));
}

// ---------------------------------------------------------------- writing

struct WrittenT {
    std::uint32_t counter;
    std::string text;
    std::uint32_t reference;
    std::uint64_t start;
};

// Reads at PacketTime, so the pool must have been written for that same time, or the start values
// come out shifted.
std::vector<WrittenT> ReadBack(const PacketPoolT& pool) {
    std::vector<WrittenT> out;
    for (const auto& r : pool) {
        EXPECT_EQ(r.Type, HVK::rtComment);
        EXPECT_EQ(r.FirstTag, 0u);
        HVKCommentT c("", 0, 0);
        EXPECT_EQ(c.ReadRecord(r, PacketTime), 0);
        out.push_back({r.SecondTag, c.GetText(), c.GetReference(), c.GetTime()});
    }
    return out;
}

std::vector<std::string> Texts(const std::vector<WrittenT>& w) {
    std::vector<std::string> t;
    for (const auto& x : w) {
        t.push_back(x.text);
    }
    return t;
}

TEST_F(CommentLinkTest, WriteUncommittedSkipsCommittedAndHiddenComments) {
    Add({1, C::cfTime, 0, 0, Sec(1), 0, "committed"});
    set.MarkCommitted();
    Add({2, C::cfTime, 3, 0, Sec(2), 0, "blanked range"});
    Add({3, C::cfTime, 192, 0, Sec(3), 0, "hidden"});
    // Kind 192 keeps a comment from being written, but kind 200 does not. The replacement has to
    // reach the file although its target, comment 1, is already committed and not written again.
    Add({4, C::cfReference | C::cfReplaces, 200, 1, 0, 0, "erases 1"});
    PacketPoolT pool;
    set.WriteUncommitted(pool, PacketTime);
    const auto w = ReadBack(pool);
    EXPECT_EQ(Texts(w), (std::vector<std::string>{"blanked range", "erases 1"}));
    ASSERT_EQ(w.size(), 2u);
    // Write-back keeps the record ids as counters, 2 and 4 with a gap for the hidden comment, and
    // leaves the reference to comment 1 unchanged. WriteRange renumbers both.
    EXPECT_EQ(w[0].counter, 2u);
    EXPECT_EQ(w[0].start, Sec(2));
    EXPECT_EQ(w[1].counter, 4u);
    EXPECT_EQ(w[1].reference, 1u);
}

TEST_F(CommentLinkTest, WriteRangeRenumbersTheCommentsOfTheSpanWithTheirChains) {
    const std::uint64_t from = 10 * TicksPerSecond;
    const std::uint64_t to = 20 * TicksPerSecond;
    Add({1, C::cfTime, 0, 0, Sec(5), 0, "older, continued"});
    Add({2, C::cfTime, 0, 0, Sec(10), 0, "at from"});
    Add({3, C::cfTime, 0, 0, Sec(20), 0, "at to"});
    // One fine tick past the end. A comment with only a start time belongs to the span from 10 s
    // to 20 s with both ends included.
    Add({4, C::cfTime, 0, 0, Sec(20) + 1, 0, "just after to"});
    // For a comment with an end time, touching the span is not enough: ending exactly at from or
    // starting exactly at to leaves it out, while one fine tick of overlap, as in comment 7, takes
    // it in.
    Add({5, C::cfTime | C::cfEndTime, 0, 0, Sec(2), Sec(10), "ends at from"});
    Add({6, C::cfTime | C::cfEndTime, 0, 0, Sec(20), Sec(30), "starts at to"});
    Add({7, C::cfTime | C::cfEndTime, 0, 0, Sec(5), Sec(10) + 1, "overlaps from"});
    Add({8, 0, 0, 0, 0, 0, "no time"});
    Add({9, C::cfTime, 192, 0, Sec(15), 0, "hidden"});
    Add({10, C::cfTime, 0, 0, Sec(15), 0, "replaced"});
    // Comment 10 lies inside the span but is replaced, and its replacement at 30 s lies outside,
    // so neither is written.
    Add({11, C::cfReference | C::cfReplaces | C::cfTime, 0, 10, Sec(30), 0, "replacement outside"});
    // Lies inside the span and continues comment 1 at 5 s, which is therefore written too,
    // although it is outside. It also comes first, so the reference points back to an earlier
    // record.
    Add({12, C::cfReference | C::cfContinues | C::cfTime, 0, 1, Sec(12), 0, "continues 1"});

    PacketPoolT pool;
    // Holds the last number given out. It is raised before each record, so six records get 41 to
    // 46 and the caller finds 46 afterwards.
    std::uint32_t counter = 40;
    set.WriteRange(pool, counter, PacketTime, from, to);
    const auto w = ReadBack(pool);
    EXPECT_EQ(Texts(w), (std::vector<std::string>{"older, continued", "at from", "at to",
                                                  "overlaps from", "no time", "continues 1"}));
    ASSERT_EQ(w.size(), 6u);
    for (std::size_t i = 0; i < w.size(); ++i) {
        EXPECT_EQ(w[i].counter, 41 + i);
    }
    EXPECT_EQ(counter, 46u);
    // The continuation refers to the new number of comment 1.
    EXPECT_EQ(w[5].reference, 41u);
    EXPECT_EQ(set[0].GetWrittenId(), 41u);
    for (std::size_t i = 0; i < set.Count(); ++i) {
        // The csExport bit may not outlast the call, whether the comment was written or left out.
        EXPECT_EQ(set[i].GetState() & C::csExport, 0u);
    }
    // Read into a new stream, the renumbered reference finds its comment.
    HVKCommentSetT exported;
    for (const auto& r : pool) {
        ASSERT_EQ(exported.AddFromRecord(r, PacketTime), 0);
    }
    EXPECT_EQ(exported[5].GetReferenced(), &exported[0]);
    // The texts are joined without a separator, so any space between them has to be part of a
    // comment's text.
    EXPECT_EQ(exported[5].GetFullText(), "older, continuedcontinues 1");
}

} // namespace

// ---------------------------------------------------------------- recordings

#include "Clock.h"
#include "HVKInStreamer.h"
#include "ReplayTestKit.h"

namespace {

class RecordedCommentTest : public ::testing::Test {
protected:
    // The keys must be in place before a test writes or loads a recording.
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }
    ScopedManualClock clock;
    TempDirT dir{"pxcomments"};
};

// Comments the writer stored (kinds, identifiers, with the closing packets)
// come back from the fast load with text, flags, tag value and time, in
// order, with ascending record ids, and committed (no comment block ends the
// file).
TEST_F(RecordedCommentTest, WriterCommentsReadBackInOrder) {
    replaytest::KitOptionsT o;
    o.cycles = 24;
    o.comments = {{0, "am Anfang", 0}, {5, "mit Kennung", 4 | 1}, {5, "Maske", 3},
                  {20, "weiter hinten", 2}, {24, "am Ende", 4}};
    const replaytest::KitRecordingT rec = replaytest::WriteRecording(dir, o);
    ASSERT_EQ(rec.files.size(), 1u);
    ASSERT_EQ(rec.comments.size(), o.comments.size());

    HVKInStreamerT reader{UnicodeString(rec.files[0])};
    ASSERT_EQ(reader.LoadNavigation(), 0);
    const HVKCommentSetT& set = reader.GetReceiver().Comments();
    ASSERT_EQ(set.Count(), rec.comments.size());
    for (std::size_t i = 0; i < set.Count(); ++i) {
        SCOPED_TRACE(rec.comments[i].text);
        const HVKCommentT& c = set[i];
        EXPECT_EQ(c.GetFullText(), rec.comments[i].text);
        // Only the kind bits and the identifier bit are compared, since the stored flags can hold
        // others, such as cfTime for the start checked below.
        EXPECT_EQ(c.GetFlags() & C::cfKindMask, rec.comments[i].flags & C::cfKindMask);
        EXPECT_EQ(c.GetFlags() & C::cfId, rec.comments[i].flags & C::cfId);
        EXPECT_EQ(c.GetId(), rec.comments[i].id);
        // The kit gives the time in ticks, the comment holds fine ticks.
        EXPECT_EQ(c.GetStart(), rec.comments[i].streamTime * 65536);
        EXPECT_EQ(c.GetReferenced(), nullptr);
        EXPECT_EQ(c.GetState(), C::csCommitted);
        if (i > 0) {
            // Strictly greater, so two comments may not share a record id, even where the stored
            // counters are equal.
            EXPECT_GT(c.GetRecordId(), set[i - 1].GetRecordId());
        }
    }
}

} // namespace
