// Amplitude summaries: records 22 collected into arrays, ranges written back
// as records, records cut to a start time, and the cursor that walks them.
#include "ChannelCursor.h"
#include "HVKIndex.h"
#include "HVKRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes 0 to 5 hold the start, bytes 6 to 11 the end, and the rest is one byte per entry, so ten
// entries make a body of 22 bytes. No step is stored: whoever reads the record derives it as (end
// - start) / number of entries.
Bytes AmplitudeBody(std::uint64_t start, std::uint64_t end, const Bytes& levels) {
    Bytes b(12);
    HVK::PutU48(b.data(), start);
    HVK::PutU48(b.data() + 6, end);
    b.insert(b.end(), levels.begin(), levels.end());
    return b;
}

// The record owns its body, which is allocated at full size and then filled. The type can be
// changed so that a case can offer a well-formed amplitude body under a type that must be refused.
HVKPacketHeaderT AmplitudeRecord(std::uint64_t start, std::uint64_t end, const Bytes& levels,
                                 std::uint8_t type = HVK::rtAmplitude) {
    const Bytes b = AmplitudeBody(start, end, levels);
    HVKPacketHeaderT r(type, 4, 1);
    std::copy(b.begin(), b.end(), r.AllocBody(static_cast<int>(b.size())));
    return r;
}

// Entry i has the value first + i, so the values left after a cut show which entries were kept:
// with the default, entry 4 of ten is 14 and the last one is 19.
Bytes Levels(int n, int first = 10) {
    Bytes out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<std::uint8_t>(first + i));
    return out;
}

// Gives the entries the same type as the literals they are compared with.
Bytes Entries(const AmplitudeArrayT& a) { return Bytes(a.Values.begin(), a.Values.end()); }

struct RecordT {
    std::uint8_t type;
    std::uint32_t channel;
    std::uint32_t counter;
    std::uint64_t start;
    std::uint64_t end;
    Bytes levels;
};

// Unpacks each record for comparison by field. A body shorter than the two six-byte times leaves
// both times at 0 and the levels empty, so such a record shows up as a mismatch instead of a read
// past its end.
std::vector<RecordT> RecordsOf(const PacketPoolT& pool) {
    std::vector<RecordT> out;
    for (const auto& r : pool) {
        RecordT x{r.Type, r.FirstTag, r.SecondTag, 0, 0, {}};
        if (r.BodyLength() >= 12) {
            x.start = HVK::GetU48(r.Body());
            x.end = HVK::GetU48(r.Body() + 6);
            x.levels.assign(r.Body() + 12, r.Body() + r.BodyLength());
        }
        out.push_back(x);
    }
    return out;
}

// ---------------------------------------------------------------- collecting

TEST(AmplitudeSummaryTest, RecordsJoinOnlyWhenContiguousWithTheSameStep) {
    struct CaseT {
        const char* name;
        std::vector<HVKPacketHeaderT> records;
        std::vector<int> codes;
        // start, step, end, entries of each array
        std::vector<std::vector<std::uint64_t>> arrays;
    };
    std::vector<CaseT> cases;
    cases.push_back({"step 100 from 10 bytes", {AmplitudeRecord(1000, 2000, Levels(10))}, {0},
                     {{1000, 100, 2000, 10}}});
    // The step is 1005 / 10 = 100 in whole ticks. The array's end is then computed as 1000 + 10 *
    // 100 = 2000, which drops the last 5 ticks of the record.
    cases.push_back({"step rounded down, end follows it",
                     {AmplitudeRecord(1000, 2005, Levels(10))}, {0}, {{1000, 100, 2000, 10}}});
    // The second record has the step 500 / 5 = 100 and starts exactly at the first one's end, the
    // two conditions for joining.
    cases.push_back({"contiguous records form one array",
                     {AmplitudeRecord(1000, 2000, Levels(10)), AmplitudeRecord(2000, 2500, Levels(5))},
                     {0, 0},
                     {{1000, 100, 2500, 15}}});
    cases.push_back({"a gap starts a new array",
                     {AmplitudeRecord(1000, 2000, Levels(10)), AmplitudeRecord(2100, 2600, Levels(5))},
                     {0, 0},
                     {{1000, 100, 2000, 10}, {2100, 100, 2600, 5}}});
    // Here the times touch, but the second step is 500 / 10 = 50. One array holds a single step,
    // so these entries can't be appended.
    cases.push_back({"another step starts a new array",
                     {AmplitudeRecord(1000, 2000, Levels(10)), AmplitudeRecord(2000, 2500, Levels(10))},
                     {0, 0},
                     {{1000, 100, 2000, 10}, {2000, 50, 2500, 10}}});
    // Both records are skipped with code 0, so a caller can't tell from the code that nothing was
    // stored. In the second, end - start would wrap around in unsigned arithmetic if the order
    // weren't checked.
    cases.push_back({"end not after start is left out",
                     {AmplitudeRecord(2000, 2000, Levels(4)), AmplitudeRecord(3000, 1000, Levels(4))},
                     {0, 0},
                     {}});
    // 9 ticks over 10 entries round down to a step of 0, which would give an array that covers no
    // time.
    cases.push_back({"step 0 is left out", {AmplitudeRecord(1000, 1009, Levels(10))}, {0}, {}});
    // A body of just the two times has no entry count to divide by, and is reported with 256
    // instead of being skipped quietly.
    cases.push_back({"no entries", {AmplitudeRecord(1000, 2000, {})}, {256}, {}});
    cases.push_back({"another record type",
                     {AmplitudeRecord(1000, 2000, Levels(10), HVK::rtComment)},
                     {16},
                     {}});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a new channel, since whether a record joins depends on the arrays
        // already collected.
        HVKChannelT c(4);
        for (std::size_t i = 0; i < k.records.size(); ++i)
            EXPECT_EQ(c.AddAmplitudeRecord(k.records[i]), k.codes[i]);
        const auto& got = c.GetAmplitudes();
        // Stops the test here on a wrong count, because the loop below indexes the expected arrays
        // by the position of the collected ones.
        ASSERT_EQ(got.size(), k.arrays.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].StartTime, k.arrays[i][0]);
            EXPECT_EQ(got[i].CycleLength, k.arrays[i][1]);
            EXPECT_EQ(got[i].EndTime, k.arrays[i][2]);
            EXPECT_EQ(got[i].Values.size(), k.arrays[i][3]);
        }
    }
}

TEST(AmplitudeSummaryTest, AppendRefusesWithoutChange) {
    const Bytes five = Levels(5);
    // Five entries of 100 ticks from 1000 put the end at 1500, the one start time at which more
    // entries may be appended.
    AmplitudeArrayT a(1000, 100, five.data(), five.size());
    EXPECT_FALSE(a.Append(1600, 100, five.data(), 5)); // not at its end
    EXPECT_FALSE(a.Append(1500, 50, five.data(), 5));  // another step
    EXPECT_EQ(a.EndTime, 1500u);
    EXPECT_EQ(a.Values.size(), 5u);
    // Takes only the first two of the five bytes, so the end moves by 2 * 100 to 1700.
    EXPECT_TRUE(a.Append(1500, 100, five.data(), 2));
    EXPECT_EQ(a.EndTime, 1700u);
    EXPECT_EQ(Entries(a), (Bytes{10, 11, 12, 13, 14, 10, 11}));
}

// What the writer sends is what the reader collects.
TEST(AmplitudeSummaryTest, WriterRecordsReadBackAsTheWriterHeldThem) {
    HVKChannelT writer(6);
    std::uint64_t t = 8000;
    // Entries 0 to 6 run from 8000 to 11500. The gap then moves the start to 11750, and entries 7
    // to 11 run on to 14250, so the reader has to find the same break from the record times alone.
    for (int i = 0; i < 12; ++i) {
        if (i == 7)
            t += 250; // a gap: a second array
        writer.AddAmplitude({t, 500, t + 500}, static_cast<std::uint8_t>(3 * i));
        t += 500;
    }
    PacketPoolT pool;
    writer.AddAmplitudeRecords(pool);
    HVKChannelT reader(6);
    for (const auto& r : pool)
        EXPECT_EQ(reader.AddAmplitudeRecord(r), 0);
    ASSERT_EQ(reader.GetAmplitudes().size(), writer.GetAmplitudes().size());
    for (std::size_t i = 0; i < reader.GetAmplitudes().size(); ++i) {
        const auto& a = reader.GetAmplitudes()[i];
        const auto& b = writer.GetAmplitudes()[i];
        EXPECT_EQ(a.StartTime, b.StartTime);
        EXPECT_EQ(a.CycleLength, b.CycleLength);
        EXPECT_EQ(a.EndTime, b.EndTime);
        EXPECT_EQ(a.Values, b.Values);
    }
}

// ---------------------------------------------------------------- range writing

TEST(AmplitudeSummaryTest, ArrayRangeWriting) {
    const Bytes ten = Levels(10);
    // Entry i covers 1000 + 100 * i up to the start of the next entry, so entry 4 is 1400 to 1500.
    const AmplitudeArrayT a(1000, 100, ten.data(), ten.size());
    // result and written are separate expectations: the call returns true when the range overlaps
    // the array, even if no whole entry is left to write.
    struct CaseT {
        const char* name;
        std::uint64_t from;
        std::uint64_t to;
        bool result;
        bool written;
        std::uint64_t start;
        std::uint64_t end;
        Bytes levels;
    };
    // Both ends are rounded down to an entry's start. The entry that holds from is therefore
    // written whole and the entry that holds to is left out: 1250 to 1750 becomes 1200 to 1700,
    // entries 2 to 6. With 1450 to 1460 both ends round to 1400, which leaves no entries. The last
    // two cases only touch the array, as its end time is exclusive.
    const std::vector<CaseT> cases = {
        {"from 1450: entries 4 to 9 from 1400", 1450, 5000, true, true, 1400, 2000,
         Bytes(ten.begin() + 4, ten.end())},
        {"up to 1450: entries 0 to 3", 0, 1450, true, true, 1000, 1400,
         Bytes(ten.begin(), ten.begin() + 4)},
        {"inside both ends", 1250, 1750, true, true, 1200, 1700,
         Bytes(ten.begin() + 2, ten.begin() + 7)},
        {"the whole array", 1000, 2000, true, true, 1000, 2000, ten},
        {"within one entry: nothing written", 1450, 1460, true, false, 0, 0, {}},
        {"ends where the array starts", 0, 1000, false, false, 0, 0, {}},
        {"starts where the array ends", 2000, 3000, false, false, 0, 0, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        HVKChannelT c(9);
        PacketPoolT pool;
        EXPECT_EQ(a.WriteRange(pool, c, k.from, k.to), k.result);
        const auto recs = RecordsOf(pool);
        ASSERT_EQ(recs.size(), k.written ? 1u : 0u);
        // The record takes its counter from the channel passed in, which must not advance when
        // nothing was written, or the channel's numbering would show a gap.
        EXPECT_EQ(c.GetRecordCount(), k.written ? 1u : 0u);
        if (k.written) {
            EXPECT_EQ(recs[0].type, HVK::rtAmplitude);
            EXPECT_EQ(recs[0].channel, 9u);
            EXPECT_EQ(recs[0].counter, 1u);
            EXPECT_EQ(recs[0].start, k.start);
            EXPECT_EQ(recs[0].end, k.end);
            EXPECT_EQ(recs[0].levels, k.levels);
        }
    }
}

TEST(AmplitudeSummaryTest, SummaryRangeWritesEachArraysPart) {
    HVKChannelT c(2);
    // The three arrays hold 0 to 9, 20 to 29 and 40 to 49, so every level tells which array it
    // came from.
    ASSERT_EQ(c.AddAmplitudeRecord(AmplitudeRecord(1000, 2000, Levels(10, 0))), 0);
    ASSERT_EQ(c.AddAmplitudeRecord(AmplitudeRecord(3000, 4000, Levels(10, 20))), 0);
    ASSERT_EQ(c.AddAmplitudeRecord(AmplitudeRecord(5000, 6000, Levels(10, 40))), 0);
    PacketPoolT pool;
    // The first array is cut at its front from entry (1500 - 1000) / 100 = 5, the second at its
    // back after entry 2, and the third starts at 5000, beyond the range, and adds no record.
    AmplitudeSummary::WriteRange(c.GetAmplitudes(), pool, c, 1500, 3300);
    const auto recs = RecordsOf(pool);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].start, 1500u);
    EXPECT_EQ(recs[0].end, 2000u);
    EXPECT_EQ(recs[0].levels, (Bytes{5, 6, 7, 8, 9}));
    EXPECT_EQ(recs[1].start, 3000u);
    EXPECT_EQ(recs[1].end, 3300u);
    EXPECT_EQ(recs[1].levels, (Bytes{20, 21, 22}));
    // Both records are numbered by the same channel, so the second array's part follows on with
    // counter 2.
    EXPECT_EQ(recs[1].counter, 2u);

    // Records written back are collected into the same arrays.
    HVKChannelT again(2);
    PacketPoolT all;
    // A range wider than the whole summary writes each array uncut. The gaps between their times
    // keep the arrays apart when the records are collected again.
    AmplitudeSummary::WriteRange(c.GetAmplitudes(), all, again, 0, 10000);
    HVKChannelT reread(2);
    for (const auto& r : all)
        EXPECT_EQ(reread.AddAmplitudeRecord(r), 0);
    ASSERT_EQ(reread.GetAmplitudes().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(reread.GetAmplitudes()[i].Values, c.GetAmplitudes()[i].Values);
}

// ---------------------------------------------------------------- trimming

TEST(AmplitudeSummaryTest, TrimRecordToStartTime) {
    struct CaseT {
        const char* name;
        HVKPacketHeaderT record;
        std::uint64_t from;
        int code;
        std::uint8_t type;
        std::uint64_t start;
        std::uint64_t end;
        Bytes levels;
    };
    const Bytes ten = Levels(10);
    std::vector<CaseT> cases;
    // (1450 - 1000) / 100 = 4 entries are dropped and the start moves to 1000 + 4 * 100 = 1400.
    // The entry that contains the time stays whole, as in range writing.
    cases.push_back({"from 1450 keeps 6 from 1400", AmplitudeRecord(1000, 2000, ten), 1450, 0,
                     HVK::rtAmplitude, 1400, 2000, Bytes(ten.begin() + 4, ten.end())});
    cases.push_back({"starting at from: unchanged", AmplitudeRecord(1000, 2000, ten), 1000, 0,
                     HVK::rtAmplitude, 1000, 2000, ten});
    // 1 / 100 rounds to 0 entries, so nothing is cut although the record starts before the time
    // asked for.
    cases.push_back({"within the first entry: unchanged", AmplitudeRecord(1000, 2000, ten), 1001,
                     0, HVK::rtAmplitude, 1000, 2000, ten});
    // 999 / 100 = 9 entries go and one is left, the smallest record a cut can leave.
    cases.push_back({"last entry only", AmplitudeRecord(1000, 2000, ten), 1999, 0,
                     HVK::rtAmplitude, 1900, 2000, Bytes{19}});
    // A record with nothing to keep isn't removed. It changes type and loses its body, and the
    // code is still 0, so a caller must look at the type to notice it.
    cases.push_back({"wholly before from: empty record 23", AmplitudeRecord(1000, 2000, ten),
                     2500, 0, HVK::rtStreamStartText, 0, 0, {}});
    cases.push_back({"ending at from: empty record 23", AmplitudeRecord(1000, 2000, ten), 2000, 0,
                     HVK::rtStreamStartText, 0, 0, {}});
    // 5 ticks over 10 entries give a step of 0. There is no entry boundary to cut at and no step
    // to divide by, so the whole record is emptied.
    cases.push_back({"step 0 that would be cut: empty record 23",
                     AmplitudeRecord(1000, 1005, ten), 1002, 0, HVK::rtStreamStartText, 0, 0, {}});
    cases.push_back({"end before start: empty record 23", AmplitudeRecord(3000, 2000, ten), 3500,
                     0, HVK::rtStreamStartText, 0, 0, {}});
    // Refused records keep their type, times and levels, here and in the next case. Only the code
    // tells that nothing was trimmed.
    cases.push_back({"another record type", AmplitudeRecord(1000, 2000, ten, HVK::rtComment),
                     1450, 16, HVK::rtComment, 1000, 2000, ten});
    cases.push_back({"no entries", AmplitudeRecord(1000, 2000, {}), 1450, 256, HVK::rtAmplitude,
                     1000, 2000, {}});
    // Not const, because the trim changes the case's own record in place.
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(TrimAmplitudeRecord(k.record, k.from), k.code);
        EXPECT_EQ(k.record.Type, k.type);
        if (k.type == HVK::rtStreamStartText) {
            EXPECT_EQ(k.record.BodyLength(), 0);
            // An emptied record has no times or levels, so the reads below would go past its body.
            continue;
        }
        ASSERT_EQ(k.record.BodyLength(), static_cast<int>(12 + k.levels.size()));
        EXPECT_EQ(HVK::GetU48(k.record.Body()), k.start);
        EXPECT_EQ(HVK::GetU48(k.record.Body() + 6), k.end);
        EXPECT_EQ(Bytes(k.record.Body() + 12, k.record.Body() + k.record.BodyLength()), k.levels);
    }
}

TEST(AmplitudeSummaryTest, TrimLeavesBorrowedBytesAlone) {
    const Bytes source = AmplitudeBody(1000, 2000, Levels(10));
    const Bytes copy = source;
    HVKPacketHeaderT r(HVK::rtAmplitude, 4, 1);
    // The record is given the bytes through a const pointer and doesn't own them. A trim that
    // moved the start inside them would change the caller's data, so the shortened body has to be
    // built elsewhere.
    r.SetBody(source.data(), static_cast<int>(source.size()));
    ASSERT_EQ(TrimAmplitudeRecord(r, 1450), 0);
    EXPECT_EQ(source, copy);
    // 12 bytes of times and the 6 entries that remain.
    EXPECT_EQ(r.BodyLength(), 18);
    EXPECT_EQ(HVK::GetU48(r.Body()), 1400u);
}

// ---------------------------------------------------------------- cursor

struct EntryT {
    std::uint64_t start;
    std::uint64_t end;
    std::uint8_t value;
    // Lets a whole walk be compared with a list of expected entries in one check.
    bool operator==(const EntryT&) const = default;
};

std::vector<EntryT> Walk(ChannelCursorT& cursor) {
    std::vector<EntryT> out;
    // The guard ends the walk if Next stops advancing. The list is then far too long and the
    // comparison fails, instead of the test hanging.
    for (int guard = 0; !cursor.Exhausted() && guard < 1000; ++guard) {
        out.push_back({cursor.EntryStart(), cursor.EntryEnd(), cursor.Value()});
        cursor.Next();
    }
    return out;
}

TEST(ChannelCursorTest, WalksEveryEntryOfEveryArray) {
    const std::vector<AmplitudeArrayT> none;
    ChannelCursorT empty(none, 0);
    EXPECT_TRUE(empty.Exhausted());
    // Next and Seek have to accept a cursor without any entry to stand on, and leave it exhausted.
    empty.Next();
    empty.Seek(1.0);
    EXPECT_TRUE(empty.Exhausted());

    const Bytes a = {1, 2, 3};
    const Bytes b = {7, 8};
    std::vector<AmplitudeArrayT> summary;
    summary.emplace_back(8000, 400, a.data(), a.size());
    summary.emplace_back(9600, 0, a.data(), 0); // no entries: passed over
    summary.emplace_back(16000, 800, b.data(), b.size());
    // The offset matters for seeking only. The entries below keep their absolute times, so the
    // first one starts at 8000, not at 0.
    ChannelCursorT cursor(summary, 8000);
    EXPECT_EQ(Walk(cursor), (std::vector<EntryT>{{8000, 8400, 1},
                                                  {8400, 8800, 2},
                                                  {8800, 9200, 3},
                                                  {16000, 16800, 7},
                                                  {16800, 17600, 8}}));
    // A step past the last entry leaves the cursor at the end, so callers need no check before
    // calling Next.
    cursor.Next();
    EXPECT_TRUE(cursor.Exhausted());
}

TEST(ChannelCursorTest, SeekStandsOnTheFirstArrayReachingPastTheTime) {
    const Bytes a = {1, 2, 3};
    const Bytes b = {7, 8};
    std::vector<AmplitudeArrayT> summary;
    summary.emplace_back(8000, 400, a.data(), a.size());   // 1.0 s to 1.15 s
    summary.emplace_back(16000, 800, b.data(), b.size());  // 2.0 s to 2.2 s
    // A seek picks an array, not an entry: 0.1 s is tick 8800, inside the third entry, yet the
    // cursor stands on the entry at 8000. A time in the gap between the arrays leads to the second
    // one, and a time at or after the last end, 1.2 s or tick 17600, exhausts the cursor.
    struct CaseT {
        double seconds;
        bool exhausted;
        std::uint64_t start;
        std::uint8_t value;
    };
    // Seconds count from the offset of 1 s.
    const std::vector<CaseT> cases = {
        {-5.0, false, 8000, 1},
        {0.1, false, 8000, 1},  // inside the first array: its first entry
        {0.15, false, 16000, 7}, // at the first array's end
        {0.1499995, false, 16000, 7}, // within a microsecond of the end counts as past it
        {0.5, false, 16000, 7},
        {1.1999, false, 16000, 7},
        {1.2, true, 0, 0},
        {100.0, true, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.seconds);
        ChannelCursorT cursor(summary, 8000);
        // Moves off the first entry before the seek, so the cases that expect 8000 also show that
        // a seek can go backwards.
        cursor.Next();
        cursor.Seek(k.seconds);
        ASSERT_EQ(cursor.Exhausted(), k.exhausted);
        if (!k.exhausted) {
            EXPECT_EQ(cursor.EntryStart(), k.start);
            EXPECT_EQ(cursor.Value(), k.value);
        }
    }
}

} // namespace
