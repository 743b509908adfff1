/*
 * Builds small sealed streams in memory, writes them to a temporary file and checks what the
 * receiver answers while reading them. Rec lays out records, Maker seals them into packets, and
 * the fixture's Open puts the bytes on disk and starts a fresh receiver on them. Reading then goes
 * header first, body and records second; ReadOne joins both steps and merges their codes. Maker
 * and the receiver must work with the same test keys, which the fixture builds before each test
 * and frees after it. Sequence numbers, times and record counters carry over from packet to
 * packet, so a stream has to number them consistently unless a gap is the point of the test.
 */
#include "HVKReceiver.h"

#include "HVKCipher.h"
#include "PacketTestKit.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace HVKRx;
using packettest::Bytes;

namespace {

Bytes U32(std::uint32_t v) {
    Bytes b(4);
    HVK::PutU32(b.data(), v);
    return b;
}

// The left operand is taken by value and extended, so a packet such as first can be reused to
// build several streams without being changed.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One record: 12-byte head and payload; length given only to forge heads.
Bytes Rec(std::uint8_t type, std::uint32_t channel, std::uint32_t counter, const Bytes& payload,
          std::uint32_t length = 0) {
    // The head has no padding: type in byte 0, channel in bytes 1 to 4, counter in bytes 5 to 8
    // and a three-byte length in bytes 9 to 11, 12 bytes together.
    Bytes r(12);
    r[0] = type;
    HVK::PutU32(&r[1], channel);
    HVK::PutU32(&r[5], counter);
    // The stored length counts the head too: a payload of 8 gives 20. Because 0 stands for "work
    // it out", a forged length of 0 cannot be asked for; the cases use 11 (below a head) and 40
    // (beyond the body).
    HVK::PutU24(&r[9], length != 0 ? length : static_cast<std::uint32_t>(12 + payload.size()));
    return r + payload;
}

// Packets are written as designated initialisers naming only what differs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

struct PacketT {
    // The defaults describe a packet the receiver accepts without a warning as the first of a
    // stream. A second packet needs its own sequence, while the equal time of 1000 is no step back
    // and raises nothing.
    std::uint8_t type = HVK::ptComments;
    std::uint32_t sequence = 1;
    std::uint64_t time = 1000;
    Bytes records;
    std::uint8_t version = 4;
    std::uint32_t segment = 0;
    // Forged closing record head, or none.
    const Bytes* closing = nullptr;
};

// Holds its own cipher state, made from the same test keys as those the fixture builds for the
// receiver. If the two key sets differed, sealed packets would no longer be readable and most
// cases would fail for the wrong reason.
class Maker {
public:
    Maker() : crypto_(packettest::TestKeys()) {}

    // The header's Length is not taken from the caller, so a packet with a wrong length has to be
    // sealed first and then changed through Rehead.
    Bytes Seal(const PacketT& p) {
        HVKHeaderT h;
        h.Version = p.version;
        h.Type = p.type;
        h.Sequence = p.sequence;
        h.Time = p.time;
        h.SegmentId = p.segment;
        return packettest::SealPacket(crypto_, h, p.records, p.closing);
    }

    // Rewrites the enciphered header of a sealed packet; the tag stays.
    Bytes Rehead(Bytes packet, const std::function<void(std::uint8_t*)>& edit) {
        // The 16 header bytes begin behind the 4-byte sync word. They are deciphered in place,
        // edited and enciphered again; an edit made on the enciphered bytes would not change the
        // intended field. The packet comes in by value, so the caller's copy stays as it was.
        std::uint8_t* head = packet.data() + 4;
        crypto_.DecipherHeader(head);
        edit(head);
        crypto_.EncipherHeader(head);
        return packet;
    }

private:
    StreamCryptoT crypto_;
};

// A header edit that keeps the check byte right.
std::function<void(std::uint8_t*)> Field(std::function<void(HVKHeaderT&)> change) {
    // The edit is captured by value because the returned function outlives this call and the
    // temporary lambda handed to it.
    return [change](std::uint8_t* head) {
        // Going through Parse and Serialize renews the check byte together with the changed field.
        // A Length of 10 therefore reaches the receiver's length test and gives rcFormatError,
        // where a raw byte edit would already end as rcNoPacket.
        HVKHeaderT h = HVKHeaderT::Parse(head);
        change(h);
        h.Serialize(head);
    };
}

// The members depend on their order. They are destroyed from last to first, so the receiver goes
// before the file it points to, and the file goes before the directory it lies in.
class ReceiverTest : public testing::Test {
protected:
    // The receiver is constructed from a file alone and is given no keys, so the keys have to be
    // built before a test opens its first stream.
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }
    void TearDown() override { FreeStreamKeys(); }

    // Each call replaces the receiver, so a reference returned by an earlier call dangles
    // afterwards. Tests that open a second stream either take the new reference or go through rx_.
    HVKReceiverT& Open(const Bytes& bytes) {
        dir_.write("s.hvk", std::string(bytes.begin(), bytes.end()));
        // Opening again is needed even though the name is the same, since the file keeps its size
        // until the next Open and would go on answering the length of the previous stream. EXPECT
        // is used because the ASSERT macros cannot stand in a function that returns a value.
        EXPECT_EQ(file_.Open(dir_.ufile("s.hvk"), RawByteFileT::ModeRead), 0);
        rx_ = std::make_unique<HVKReceiverT>(&file_);
        return *rx_;
    }

    // One packet as the reader takes it: header, then every handler.
    int ReadOne() {
        // Codes from rcFirstError upwards mean there is no packet to walk, so the body is left
        // alone and the header's code is the answer. Lower codes are warnings, after which the
        // packet can still be read.
        const int r = rx_->NextHeader();
        if (r >= rcFirstError) {
            return r;
        }
        // The codes are bits, so a warning from the header survives beside whatever the walk
        // reports. A sequence gap in front of a body without faults gives exactly rcSequenceGap.
        return r | rx_->DispatchCurrentPacket();
    }

    Maker make_;
    TempDirT dir_{"pxreceiver"};
    RawByteFileT file_;
    std::unique_ptr<HVKReceiverT> rx_;
};

Bytes Join(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const auto& p : parts) {
        out = out + p;
    }
    return out;
}

} // namespace

// Every code of the receiver on small hand-made streams: the code of each
// packet as the reader reads it, then a clean end.
TEST_F(ReceiverTest, ResultCodesPerPacket) {
    // Eight zero bytes are a valid wall clock payload, but the default packet type is a comment
    // packet, where this record earns rcUnexpectedRecord. That warning shows in a case's code when
    // the walk got as far as this record before it stopped.
    const Bytes wall = Rec(HVK::rtWallClock, 0, 1, Bytes(8));
    const Bytes dur = Rec(HVK::rtCycleDuration, 0, 1, {100, 0});
    const Bytes badClosing = Rec(HVK::rtClosing, 0, 9, {}) ; // counter not the sequence
    const Bytes closingHead(badClosing.begin(), badClosing.begin() + 12);
    // The stream is a function, so its bytes are made when the case runs. The codes stand one per
    // packet; a code from rcFirstError upwards may only be the last, because the check behind the
    // loop picks its branch by the last code.
    struct CaseT {
        const char* name;
        std::function<Bytes()> stream;
        std::vector<int> codes;
    };
    // Codes met during one walk add up. Five stray bytes behind a wall clock record give
    // rcFormatError for the bytes and rcUnexpectedRecord for the record walked before them. A
    // fault found before the walk, such as a wrong tag, stands alone.
    const std::vector<CaseT> cases = {
        {"plain packets", [&] { return Join({make_.Seal({}), make_.Seal({.sequence = 2})}); }, {0, 0}},
        {"sequence gap then successor",
         [&] {
             // The first packet of a file may carry any number but 0, so 5 raises nothing. 7 after
             // 5 warns, and 8 is then compared with 7 and not with the number that was missed, so
             // one gap gives one warning.
             return Join({make_.Seal({.sequence = 5}), make_.Seal({.sequence = 7}),
                          make_.Seal({.sequence = 8})});
         },
         {0, rcSequenceGap, 0}},
        {"first packet numbered 0", [&] { return make_.Seal({.sequence = 0}); }, {rcSequenceGap}},
        {"time running back",
         [&] { return Join({make_.Seal({.time = 100}), make_.Seal({.sequence = 2, .time = 50})}); },
         {0, rcSequenceGap}},
        {"check byte wrong",
         [&] { return make_.Rehead(make_.Seal({}), [](std::uint8_t* h) { h[15] ^= 1; }); },
         {rcNoPacket}},
        {"version 6", [&] { return make_.Seal({.version = 6}); }, {rcNewerFormat}},
        {"version changes",
         [&] { return Join({make_.Seal({}), make_.Seal({.sequence = 2, .version = 3})}); },
         {0, rcFormatError}},
        {"packet type 0", [&] { return make_.Seal({.type = 0}); }, {rcFormatError}},
        {"length below 16",
         [&] { return make_.Rehead(make_.Seal({}), Field([](HVKHeaderT& h) { h.Length = 10; })); },
         {rcFormatError}},
        {"body below 16",
         [&] {
             // The packet is cut to 4 sync bytes, 16 header bytes and 10 body bytes. Length counts
             // header and body without the sync word, so it must say 26 to match the cut; left at
             // the old value, the packet would look like a torn tail instead of a body that is too
             // short.
             Bytes p = make_.Seal({});
             p.resize(20 + 10);
             return make_.Rehead(p, Field([](HVKHeaderT& h) { h.Length = 26; }));
         },
         {rcFormatError}},
        {"tag differs",
         [&] {
             // Byte 25 lies in the body, which begins at byte 20. The same record with a correct
             // tag would give rcUnexpectedRecord, so the bare rcBadTag also shows that no record
             // is looked at before the tag has been compared.
             Bytes p = make_.Seal({.records = wall});
             p[25] ^= 0x40;
             return p;
         },
         {rcBadTag}},
        {"closing record wrong",
         [&] { return make_.Seal({.records = wall, .closing = &closingHead}); },
         {rcFormatError}},
        {"closing record inside the body",
         [&] { return make_.Seal({.records = Rec(HVK::rtClosing, 0, 1, Bytes(16))}); },
         {rcFormatError | rcUnexpectedRecord}},
        {"channel record in an index packet",
         [&] { return make_.Seal({.type = HVK::ptIndex, .records = Rec(HVK::rtSensor, 3, 1, {0})}); },
         {rcFormatError}},
        {"stray bytes after the last record",
         [&] { return make_.Seal({.records = wall + Bytes(5)}); },
         {rcFormatError | rcUnexpectedRecord}},
        {"record 25 twice",
         [&] {
             // The two records carry counters 1 and 2, so the repetition is the only thing wrong
             // and no rcCounterGap mixes into the code.
             return make_.Seal({.type = HVK::ptData,
                                .records = dur + Rec(HVK::rtCycleDuration, 0, 2, {1, 0})});
         },
         {rcFormatError}},
        {"record 25 of 3 bytes",
         [&] { return make_.Seal({.type = HVK::ptData, .records = Rec(HVK::rtCycleDuration, 0, 1, {1, 0, 0})}); },
         {rcBadRecordLength}},
        {"record 25 in a description packet",
         [&] { return make_.Seal({.type = HVK::ptDescription, .records = dur}); },
         {rcFormatError}},
        {"record head below 12",
         [&] { return make_.Seal({.records = Rec(HVK::rtWallClock, 0, 1, Bytes(8), 11)}); },
         {rcBadRecordLength}},
        {"payload beyond the body",
         [&] { return make_.Seal({.records = Rec(HVK::rtWallClock, 0, 1, Bytes(8), 40)}); },
         {rcBadRecordLength}},
        {"unknown packet type 30",
         [&] { return make_.Seal({.type = 30, .records = Rec(HVK::rtSensor, 3, 1, {0})}); },
         {rcUnknownPacketType}},
        {"packet type 12 from version 2",
         [&] { return make_.Seal({.type = 12, .records = wall}); },
         {rcNewerFormat}},
        {"packet type 12 in version 1", [&] { return make_.Seal({.type = 12, .version = 1}); },
         {rcUnknownPacketType}},
        {"settings record in a data packet",
         [&] { return make_.Seal({.type = HVK::ptData, .records = Rec(HVK::rtGainFilter, 3, 1, {0})}); },
         {rcNewerFormat}},
        {"stream record of another type in a data packet",
         [&] { return make_.Seal({.type = HVK::ptData, .records = Rec(40, 0, 1, {})}); },
         {rcNewerFormat}},
        {"channel id above 65535",
         [&] { return make_.Seal({.type = HVK::ptDescription, .records = Rec(HVK::rtSensor, 70000, 1, {0})}); },
         {rcNewerFormat}},
        {"wall clock outside a description packet", [&] { return make_.Seal({.records = wall}); },
         {rcUnexpectedRecord}},
        {"wall clock of 4 bytes",
         [&] { return make_.Seal({.type = HVK::ptDescription, .records = Rec(HVK::rtWallClock, 0, 1, Bytes(4))}); },
         {rcBadRecordLength}},
        {"stream identifier in a data packet",
         [&] { return make_.Seal({.type = HVK::ptData, .records = Rec(HVK::rtSegmentId, 0, 1, U32(7))}); },
         {rcFormatError}},
        {"sample block of channel 0",
         [&] { return make_.Seal({.type = HVK::ptData, .records = Rec(HVK::rtRawSamples, 0, 1, Bytes(4))}); },
         {rcFormatError}},
        {"sample block in a description packet",
         [&] { return make_.Seal({.type = HVK::ptDescription, .records = Rec(HVK::rtRawSamples, 2, 1, Bytes(4))}); },
         {rcFormatError}},
        {"sample block in a comment packet",
         [&] { return make_.Seal({.records = Rec(HVK::rtRawSamples, 2, 1, Bytes(4))}); },
         {rcUnexpectedRecord}},
        {"compressed block before version 2",
         [&] { return make_.Seal({.type = HVK::ptData, .records = Rec(HVK::rtCompressedSamples, 2, 1, Bytes(4)), .version = 1}); },
         {rcNewerFormat}},
        {"stream record counter gap",
         [&] {
             // Both records belong to channel 0, whose counter jumps from 1 to 3. Two wall clock
             // records in one packet are no fault in themselves.
             return make_.Seal({.type = HVK::ptDescription,
                                .records = wall + Rec(HVK::rtWallClock, 0, 3, Bytes(8))});
         },
         {rcCounterGap}},
        {"channel record counter gap",
         [&] {
             // Channel 4 jumps from 1 to 4, and record type 40 is not expected in this packet type
             // either. Both are warnings, so the walk goes on and reports them together.
             return make_.Seal({.type = HVK::ptAmplitude,
                                .records = Rec(40, 4, 1, {}) + Rec(40, 4, 4, {})});
         },
         {rcCounterGap | rcUnexpectedRecord}},
        {"description payload ended early",
         [&] { return make_.Seal({.type = HVK::ptDescription, .records = Rec(HVK::rtChannelDescription, 2, 1, {0x01, 5})}); },
         {rcPayloadShort}},
        {"comment payload ended early",
         [&] { return make_.Seal({.records = Rec(HVK::rtComment, 0, 1, {0x04, 0, 1, 2})}); },
         {rcPayloadShort}},
        {"compressed block without duration",
         [&] { return make_.Seal({.type = HVK::ptData, .records = Rec(HVK::rtCompressedSamples, 2, 1, {1, 2, 3})}); },
         {rcFormatError}},
        {"compressed block decoding short",
         [&] {
             // The duration record must stand in the data packet, as the case above shows: without
             // it the answer is rcFormatError and decoding is not judged. Channel 2 counts 1 in
             // the first packet and 2 in the second, because record counters run on across
             // packets.
             return Join({make_.Seal({.type = HVK::ptDescription,
                                      .records = Rec(HVK::rtChannelDescription, 2, 1, Bytes{0x04} + U32(8000))}),
                          make_.Seal({.type = HVK::ptData, .sequence = 2,
                                      .records = dur + Rec(HVK::rtCompressedSamples, 2, 2, {})})});
         },
         {0, rcShortDecode}},
        {"empty packet", [&] { return make_.Seal({.type = HVK::ptEmpty, .records = Rec(40, 4, 1, {})}); },
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HVKReceiverT& rx = Open(c.stream());
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ReadOne(), c.codes[i]);
        }
        // If the last code was a warning or 0, the stream has been used up and the next header
        // read must find a clean end. After an error the file may stand anywhere, so only the
        // receiver's state is checked.
        if (c.codes.back() < rcFirstError) {
            EXPECT_EQ(rx.NextHeader(), rcNoPacket);
            EXPECT_NE(file_.GetState() & RawByteStreamT::StateEof, 0);
            EXPECT_FALSE(rx.IsTornTail());
        } else {
            EXPECT_EQ(rx.GetState(), stNoPacket);
        }
        EXPECT_FALSE(rx.IsTornTail());
    }
}

// The header of a refused packet: state 0, type 0, and the file stands
// behind the 16 header bytes.
TEST_F(ReceiverTest, CheckByteFailureLeavesPositionBehindHeader) {
    // The last of the 16 header bytes is the check byte; flipping one bit of it leaves the other
    // fields as they were.
    HVKReceiverT& rx = Open(make_.Rehead(make_.Seal({}), [](std::uint8_t* h) { h[15] ^= 1; }));
    EXPECT_EQ(rx.NextHeader(), rcNoPacket);
    EXPECT_EQ(rx.GetState(), stNoPacket);
    EXPECT_EQ(rx.GetPacketType(), 0);
    // 4 sync bytes and 16 header bytes have been read. The file itself reports no error, so a
    // caller can go on searching from here.
    EXPECT_EQ(file_.GetPosition(), 20u);
    EXPECT_EQ(file_.GetState(), 0);
    // Directly, the check byte keeps its own code.
    file_.ClearErrorAndSeek(4);
    // ReadHeader expects the file to stand behind the sync word, hence the seek to 4. NextHeader
    // reports the same fault as rcNoPacket, so the cause can be told apart only by this direct
    // call.
    EXPECT_EQ(rx.ReadHeader(), rcBadCheckByte);
}

// A packet that runs past the end of its file is the file's end (torn
// tail); bytes that are there but cannot be read stay a failure.
TEST_F(ReceiverTest, CutFiles) {
    const Bytes first = make_.Seal({});
    // This packet is 100 bytes long: 20 for sync word and header, 52 for the record, 12 for the
    // closing record head and 16 for the tag. The cuts below are counted from its first byte.
    const Bytes last =
        make_.Seal({.sequence = 2, .records = Rec(HVK::rtStreamStartText, 0, 1, Bytes(40))});
    struct CaseT {
        const char* name;
        std::size_t keep; // bytes of the last packet left
        bool torn;
    };
    const CaseT cases[] = {
        {"nothing of it", 0, false},
        {"inside the sync word", 2, true},
        {"after the sync word", 4, true},
        {"inside the header", 11, true},
        {"after the header", 20, true},
        {"inside the body", 50, true},
        {"before the tag's last byte", last.size() - 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream = first + Bytes(last.begin(), last.begin() + static_cast<long>(c.keep));
        HVKReceiverT& rx = Open(stream);
        EXPECT_EQ(ReadOne(), 0);
        // The cut is noticed by the header read even where the header is complete, as with 20 or
        // 50 bytes kept: the length in the header is held against the size of the file. No body
        // read is needed to find a torn tail.
        EXPECT_EQ(rx.NextHeader(), rcNoPacket);
        EXPECT_EQ(rx.IsTornTail(), c.torn);
        EXPECT_EQ(rx.GetState(), stNoPacket);
        EXPECT_EQ(rx.GetPacketTime(), 0u);
        EXPECT_EQ(rx.GetPacketType(), 0);
        // Nothing of the torn packet counts: the next file's packet 1 is
        // no sequence gap and the earlier time no warning.
        EXPECT_EQ(rx.GetLastSequence(), 1u);
    }
    // Bytes that do not begin a packet are no torn tail but damage.
    HVKReceiverT& rx = Open(first + Bytes{'x', 'y'});
    EXPECT_EQ(ReadOne(), 0);
    EXPECT_EQ(rx.NextHeader(), rcNoPacket);
    EXPECT_FALSE(rx.IsTornTail());
    // The search gives up at the wrong bytes without reading to the end of the file, so the end
    // state is not set. That is how damage differs from a clean end here, as both answer
    // rcNoPacket.
    EXPECT_EQ(file_.GetState() & RawByteStreamT::StateEof, 0);
    // The file's kept size claims the bytes: a short header or body read is
    // a failure.
    for (std::size_t keep : {11, 50}) {
        SCOPED_TRACE(keep);
        Open(first + Bytes(last.begin(), last.begin() + static_cast<long>(keep)));
        // With a kept size of 10000 the packet seems to fit, so the receiver tries to read bytes
        // that are not on disk. This stands for a read that fails in the middle of a file, which
        // must not pass as a torn tail.
        file_.SetSizeCache(10000);
        EXPECT_EQ(ReadOne(), 0);
        EXPECT_EQ(ReadOne(), rcFileFailed);
        // The receiver is reached through rx_ because Open has just replaced the one that rx
        // refers to.
        EXPECT_FALSE(rx_->IsTornTail());
    }
}

// Operations out of order answer 16 or do nothing.
TEST_F(ReceiverTest, StateRules) {
    const Bytes stream = Join({make_.Seal({.records = Rec(HVK::rtComment, 0, 1, {0, 0})}),
                               make_.Seal({.sequence = 2, .records = Rec(HVK::rtComment, 0, 2, {0, 0})}),
                               make_.Seal({.sequence = 3})});
    HVKReceiverT& rx = Open(stream);
    // No header has been read yet, so there is no packet these calls could act on. They must
    // answer without moving the file, since the header read that follows still expects the first
    // packet at position 0.
    EXPECT_EQ(rx.ReadBody(), rcWrongState);
    EXPECT_EQ(rx.SkipBody(), rcWrongState);
    EXPECT_EQ(rx.SkipPacket(), rcWrongState);
    EXPECT_EQ(rx.AuthenticateBody(), rcWrongState);
    EXPECT_EQ(rx.DispatchCurrentPacket(), rcWrongState);
    EXPECT_EQ(rx.DispatchPacket(nullptr, 244), rcWrongState);
    EXPECT_EQ(rx.GetPacketData(), nullptr);

    ASSERT_EQ(rx.NextHeader(), 0);
    EXPECT_EQ(rx.GetState(), stHeader);
    EXPECT_EQ(rx.GetPacketPosition(), 0u);
    // The packet data: the header as stored, then the whole body.
    const auto* data = rx.GetPacketData();
    ASSERT_NE(data, nullptr);
    const std::size_t bufferSize = data->size();
    // 16 header bytes, 14 for the record, 12 for the closing record head and 16 for the tag make
    // 58. The sync word is not part of it.
    EXPECT_EQ(bufferSize, 58u);
    // The comparison is with the enciphered bytes of the stream, so the buffer keeps the header as
    // it was in the file although the receiver has already deciphered and parsed it.
    EXPECT_EQ(std::memcmp(data->data(), stream.data() + 4, 16), 0);
    EXPECT_EQ(rx.GetState(), stBodyRead);
    EXPECT_EQ(rx.AuthenticateBody(), 0);
    // The body length leaves out the closing record head and the tag: 12 bytes of record head and
    // 2 of payload.
    EXPECT_EQ(rx.GetBodyLength(), 14u);
    EXPECT_EQ(rx.DispatchPacket(nullptr, selOther), 0);
    EXPECT_EQ(rx.GetState(), stWalked);
    // Walked already: nothing happens unless bit 1 or a pool asks again.
    EXPECT_EQ(rx.DispatchPacket(nullptr, selOther), 0);
    PacketPoolT pool;
    // The pool forces a second walk, which meets counter 1 after counter 1 and warns. The record
    // is collected all the same, since a counter gap does not stop the walk.
    EXPECT_EQ(rx.DispatchPacket(&pool, 0), rcCounterGap);
    ASSERT_EQ(pool.Count(), 1u);
    EXPECT_EQ(pool[0].Type, HVK::rtComment);
    EXPECT_EQ(pool[0].BodyLength(), 2);
    // A second walk meets the same record counters again.
    EXPECT_EQ(rx.DispatchPacket(nullptr, selOncePerChannel), rcCounterGap);

    // Skipping: the next packet's records count afresh.
    ASSERT_EQ(rx.NextHeader(), 0);
    // Positions name the first byte of the sync word. The first packet takes 4 + 58 bytes, so the
    // second one starts at 62.
    EXPECT_EQ(rx.GetPacketPosition(), bufferSize + 4);
    EXPECT_EQ(rx.SkipPacket(), 0);
    EXPECT_EQ(rx.GetState(), stBodySkipped);
    EXPECT_EQ(rx.GetPacketType(), 0);
    // Skipping a packet that is already skipped answers 0 and does not move on, otherwise the next
    // header read would miss the third packet.
    EXPECT_EQ(rx.SkipPacket(), 0);
    ASSERT_EQ(rx.NextHeader(), 0);
    EXPECT_EQ(rx.GetPacketType(), HVK::ptComments);
    // A header whose body was neither read nor skipped is skipped by the
    // next header read.
    EXPECT_EQ(rx.NextHeader(), rcNoPacket);
    EXPECT_NE(file_.GetState() & RawByteStreamT::StateEof, 0);
}

// Stream-wide values of the records, and the channels in order of first
// appearance.
TEST_F(ReceiverTest, StreamRecordsAndChannels) {
    Bytes wall(8);
    HVK::PutF64(wall.data(), 44927.25);
    // Channel 0 counts 1 to 4 across the three packets and channel 4 counts 1 and 2, so the walks
    // below can expect a plain 0. Channel 7 first appears in the data packet, without any
    // description.
    const Bytes stream = Join({
        make_.Seal({.type = HVK::ptDescription,
                    .records = Rec(HVK::rtWallClock, 0, 1, wall) + Rec(HVK::rtSegmentId, 0, 2, U32(0xABCD)) +
                               Rec(HVK::rtSensor, 9, 1, {0}) + Rec(HVK::rtSensor, 4, 1, {0})}),
        make_.Seal({.type = HVK::ptData, .sequence = 2, .time = 1200,
                    .records = Rec(HVK::rtCycleDuration, 0, 3, {0xF4, 0x01}) +
                               Rec(HVK::rtRawSamples, 4, 2, Bytes(8)) +
                               Rec(HVK::rtRawSamples, 7, 1, Bytes(8)),
                    .segment = 0xABCD}),
        make_.Seal({.type = HVK::ptComments, .sequence = 3, .time = 1300,
                    .records = Rec(HVK::rtContinuationName, 0, 4, {'n', 'x', '.', 'h', 'v', 'k', 0})}),
    });
    HVKReceiverT& rx = Open(stream);
    ASSERT_EQ(rx.NextHeader(), 0);
    // Reading the header alone yields no record values; -1 stands for "no wall clock" until the
    // records have been walked.
    EXPECT_EQ(rx.GetWallClock(), -1.0);
    EXPECT_EQ(rx.DispatchCurrentPacket(), 0);
    EXPECT_EQ(rx.GetWallClock(), 44927.25);
    EXPECT_TRUE(rx.HasStreamId());
    EXPECT_EQ(rx.GetStreamId(), 0xABCDu);
    EXPECT_EQ(rx.GetPacketDuration(), 0u);

    ASSERT_EQ(rx.NextHeader(), 0);
    // Wall clock, stream identifier and duration belong to the current packet and are cleared by
    // the next header read. A caller that needs them longer has to copy them.
    EXPECT_FALSE(rx.HasStreamId());
    EXPECT_EQ(rx.GetWallClock(), -1.0);
    EXPECT_EQ(rx.GetPacketDuration(), 0u);
    EXPECT_EQ(rx.DispatchCurrentPacket(), 0);
    EXPECT_EQ(rx.GetPacketTime(), 1200u);
    // The payload F4 01 is little-endian: 0x01F4 is 500.
    EXPECT_EQ(rx.GetPacketDuration(), 500u);
    ASSERT_EQ(rx.GetChannelCount(), 3u);
    EXPECT_EQ(rx.GetChannel(0)->GetChannelNumber(), 9u);
    EXPECT_EQ(rx.GetChannel(1)->GetChannelNumber(), 4u);
    EXPECT_EQ(rx.GetChannel(2)->GetChannelNumber(), 7u);
    EXPECT_EQ(rx.FindChannel(7), rx.GetChannel(2));
    EXPECT_EQ(rx.FindChannel(5), nullptr);

    ASSERT_EQ(rx.NextHeader(), 0);
    EXPECT_EQ(rx.DispatchCurrentPacket(), 0);
    EXPECT_EQ(rx.GetFollowOnNameText(), "nx.hvk");
    // The length counts the closing zero byte, the text does not: six characters and the zero make
    // 7.
    EXPECT_EQ(rx.GetFollowOnNameLength(), 7u);
    EXPECT_EQ(rx.GetPacketDuration(), 0u);

    rx.ClearChannels();
    EXPECT_EQ(rx.GetChannelCount(), 0u);
    EXPECT_EQ(rx.FindChannel(9), nullptr);
}

// Selection bits 1 and 2: the scan names channels and warns of no record
// counter; the full walk of the same stream does.
TEST_F(ReceiverTest, ScanRecordsNamesChannelsOnly) {
    // Channel 2 counts 1 and 2 in the first packet and 5 in the second, so a full walk warns at
    // the second packet, while the scan has to answer 0 for both.
    const Bytes stream =
        make_.Seal({.type = HVK::ptDescription,
                    .records = Rec(HVK::rtSensor, 2, 1, {0}) + Rec(HVK::rtSensor, 2, 2, {0}) +
                               Rec(HVK::rtSensor, 3, 1, {0})}) +
        make_.Seal({.type = HVK::ptDescription, .sequence = 2, .records = Rec(HVK::rtSensor, 2, 5, {0})});
    HVKReceiverT& rx = Open(stream);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(rx.NextHeader(), 0);
        EXPECT_EQ(rx.ScanRecords(), 0);
    }
    EXPECT_EQ(rx.GetChannelCount(), 2u);
    Open(stream);
    EXPECT_EQ(ReadOne(), 0);
    EXPECT_EQ(ReadOne(), rcCounterGap);
    // A pool collects every record head, the payload in the packet buffer.
    Open(stream);
    ASSERT_EQ(rx_->NextHeader(), 0);
    PacketPoolT pool;
    EXPECT_EQ(rx_->CollectChannelRecords(pool), 0);
    ASSERT_EQ(pool.Count(), 3u);
    EXPECT_EQ(pool[2].FirstTag, 3u);
    // 12 bytes of head and 1 of payload; BodyLength gives the payload alone.
    EXPECT_EQ(pool[2].Length, 13u);
    EXPECT_EQ(pool[2].BodyLength(), 1);
}

// Index packets: entry counts and back reference; record 13 must point at
// its own end.
TEST_F(ReceiverTest, IndexPackets) {
    // The sizes are whole multiples of the entry sizes: 22 bytes are 2 entries of 11, 30 bytes are
    // 3 of 10, and 8 bytes are 2 of 4. The differing fill values show later that each pointer
    // leads to its own record.
    const Bytes entries15(22, 1);
    const Bytes entries14(30, 2);
    const Bytes entries16(8, 3);
    const Bytes body = Rec(HVK::rtDescriptionIndex, 0, 1, entries15) +
                       Rec(HVK::rtDataIndex, 0, 2, entries14) + Rec(HVK::rtOtherIndex, 0, 3, entries16);
    // The trailer's end is counted from the packet's first byte: 20 for sync word and header, 96
    // for the three records, and 20 for the trailer itself (12 head, 8 payload), 136 in all. One
    // more than that must be refused.
    const std::uint32_t trailerEnd = static_cast<std::uint32_t>(20 + body.size() + 20);
    const Bytes good = body + Rec(HVK::rtIndexTrailer, 0, 4, U32(1234) + U32(trailerEnd));
    const Bytes off = body + Rec(HVK::rtIndexTrailer, 0, 4, U32(1234) + U32(trailerEnd + 1));
    // 11 bytes are no multiple of the 10-byte entry, though they would fit record 15.
    const Bytes ragged = Rec(HVK::rtDataIndex, 0, 1, Bytes(11));
    struct CaseT {
        const char* name;
        Bytes packet;
        int code;
    };
    const CaseT cases[] = {
        {"entries and trailer", make_.Seal({.type = HVK::ptIndex, .records = good}), 0},
        {"trailer pointing elsewhere", make_.Seal({.type = HVK::ptIndex, .records = off}), rcFormatError},
        {"entries of a broken size", make_.Seal({.type = HVK::ptIndex, .records = ragged}), rcBadRecordLength},
        {"not an index packet", make_.Seal({.records = good}), rcNoHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HVKReceiverT& rx = Open(c.packet);
        // The values start at 9, which no case expects, so an output that was left unwritten
        // cannot pass as a correct result.
        std::uint32_t n15 = 9, n14 = 9, n16 = 9, v13 = 9;
        const std::uint8_t *d15 = nullptr, *d14 = nullptr, *d16 = nullptr;
        ASSERT_EQ(rx.NextHeader(), 0);
        EXPECT_EQ(rx.ReadIndexPacket(n15, d15, n14, d14, n16, d16, v13), c.code);
        if (c.code == 0) {
            EXPECT_EQ(n15, 2u);
            EXPECT_EQ(n14, 3u);
            EXPECT_EQ(n16, 2u);
            EXPECT_EQ(v13, 1234u);
            ASSERT_NE(d14, nullptr);
            // Index 29 is the last byte of the third entry, so this also checks that the pointer
            // starts at the payload and not at the record head.
            EXPECT_EQ(d14[29], 2);
            EXPECT_EQ(d16[0], 3);
            EXPECT_EQ(d15[0], 1);
        } else {
            EXPECT_EQ(rx.GetState(), stNoPacket);
        }
    }
}

// A commit packet read with housekeeping moves the committed position once;
// a new file starts it afresh.
TEST_F(ReceiverTest, CommitPackets) {
    const Bytes empty23 = Rec(HVK::rtStreamStartText, 0, 2, {});
    const Bytes first = make_.Seal({.records = Rec(HVK::rtComment, 0, 1, {0, 0})});
    const Bytes stream = first + make_.Seal({.type = HVK::ptCommit, .sequence = 2, .records = empty23});
    HVKReceiverT& rx = Open(stream);
    EXPECT_EQ(ReadOne(), 0);
    EXPECT_EQ(rx.GetCommittedPosition(), 0u);
    EXPECT_EQ(ReadOne(), 0);
    // The committed position is where the commit packet itself begins, so it covers the packets
    // before it and not the commit packet.
    EXPECT_EQ(rx.GetCommittedPosition(), first.size());
    // Setting the same file again counts as a new file too; the position is forgotten without
    // comparing the pointers.
    rx.SetFile(&file_);
    EXPECT_EQ(rx.GetCommittedPosition(), 0u);
}

// A new file: sequence and counter tests start afresh, the packet time and
// the channels stay; Reset(false) forgets the time.
TEST_F(ReceiverTest, FileChangeKeepsTimeAndChannels) {
    // Sequence 40 and record counter 30 are far from the 1 and 1 of the second file, so either
    // test would warn if it carried on across the file change.
    const Bytes a = make_.Seal({.type = HVK::ptDescription, .sequence = 40, .time = 5000,
                                .records = Rec(HVK::rtSensor, 2, 30, {0})});
    const Bytes b = make_.Seal({.type = HVK::ptDescription, .sequence = 1, .time = 4000,
                                .records = Rec(HVK::rtSensor, 2, 1, {0})});
    HVKReceiverT& rx = Open(a);
    EXPECT_EQ(ReadOne(), 0);
    dir_.write("t.hvk", std::string(b.begin(), b.end()));
    RawByteFileT next;
    ASSERT_EQ(next.Open(dir_.ufile("t.hvk"), RawByteFileT::ModeRead), 0);
    rx.SetFile(&next);
    EXPECT_EQ(rx.GetChannelCount(), 1u);
    // The packet time shown to callers is cleared by the change, while the value used for the
    // comparison with the next header is kept separately.
    EXPECT_EQ(rx.GetPacketTime(), 0u);
    // The time is kept for the test: 4000 after 5000 warns.
    EXPECT_EQ(rx.NextHeader(), rcSequenceGap);
    // Channel 2 goes from counter 30 to 1 without a warning, although the channel object itself
    // has survived the change.
    EXPECT_EQ(rx.DispatchCurrentPacket(), 0);
    next.ClearErrorAndSeek(0);
    // The same packet is read again from the start. With the old time forgotten, 4000 no longer
    // counts as running back and the answer is 0.
    rx.Reset(false);
    EXPECT_EQ(ReadOne(), 0);
    EXPECT_EQ(rx.GetPacketTime(), 4000u);
    // The file next is local and ends with this test body, before the fixture destroys the
    // receiver, so the receiver must let go of it first.
    rx.SetFile(nullptr);
}

// Streams of version 0 and 1 take the packet duration from the longest
// sample block at the channel's rate.
TEST_F(ReceiverTest, OldStreamsTimeDataPacketsByTheirBlocks) {
    const Bytes stream =
        Join({make_.Seal({.type = HVK::ptDescription,
                          .records = Rec(HVK::rtSensor, 2, 1, {0}) + Rec(HVK::rtSensor, 3, 1, {0}),
                          .version = 1}),
              make_.Seal({.type = HVK::ptData, .sequence = 2,
                          .records = Rec(HVK::rtRawSamples, 2, 2, Bytes(200)) +
                                     Rec(HVK::rtRawSamples, 3, 2, Bytes(100)),
                          .version = 1})});
    HVKReceiverT& rx = Open(stream);
    EXPECT_EQ(ReadOne(), 0);
    // The sensor records create the channels without giving these rates, so they are set by hand.
    // This must happen between the two packets: the channels exist after the first, and the
    // duration is worked out while the second is walked.
    rx.FindChannel(2)->SetSampleRate(16000);
    rx.FindChannel(3)->SetSampleRate(1000);
    EXPECT_EQ(ReadOne(), 0);
    // 100 samples at 16 kHz: 50 ticks; 50 samples at 1 kHz: 400 ticks.
    EXPECT_EQ(rx.GetPacketDuration(), 400u);
}

// The reference stream read back packet by packet.
TEST_F(ReceiverTest, ReferenceStream) {
    const Bytes stream = packettest::ReadBytes(std::string(PX_RECORDING_TEST_DATA_DIR) +
                                               "/packets/reference_stream.hvk");
    HVKReceiverT& rx = Open(stream);
    const std::uint64_t t0 = 0x123456789AULL;
    const std::uint8_t types[] = {1, 4, 20, 5, 18, 19};
    std::vector<std::uint64_t> positions;
    for (std::uint8_t type : types) {
        SCOPED_TRACE(int(type));
        ASSERT_EQ(rx.NextHeader(), 0);
        EXPECT_EQ(rx.GetPacketType(), type);
        EXPECT_EQ(rx.GetVersion(), 4);
        positions.push_back(rx.GetPacketPosition());
        // The text is read straight after the header and the packet is not dispatched. The next
        // header read copes with a body that was not walked.
        if (type == HVK::ptStreamStart) {
            EXPECT_EQ(rx.GetStreamHeaderText(),
                      "RPV 1.9.0.7788\tS trunk\tB Release\tD 28.10.22\tT 13:02:48");
            continue;
        }
        EXPECT_EQ(rx.GetStreamHeaderText(), "");
        EXPECT_EQ(rx.DispatchCurrentPacket(), 0);
        if (type == HVK::ptDescription) {
            EXPECT_EQ(rx.GetWallClock(), 44927.5);
            EXPECT_TRUE(rx.HasStreamId());
            EXPECT_EQ(rx.GetStreamId(), 0x5EC01D42u);
            ASSERT_NE(rx.FindChannel(1), nullptr);
        }
        if (type == HVK::ptData) {
            EXPECT_EQ(rx.GetPacketTime(), t0);
            EXPECT_EQ(rx.GetPacketDuration(), 500u);
            // The block of 24 four-byte samples, taken out of the packet.
            HVKChannelT& c = *rx.FindChannel(1);
            ASSERT_EQ(c.GetRemaining(), 24u);
            std::int32_t samples[24] = {};
            // The count goes in as the room asked for and comes back as the number delivered. 30
            // is more than the block holds, so the answer must drop to 24; the array of 24 is
            // enough only because of the check on the remaining samples above.
            int count = 30;
            bool hasData = false;
            c.ReadSamples(samples, count, hasData);
            ASSERT_EQ(count, 24);
            EXPECT_TRUE(hasData);
            for (std::uint32_t i = 0; i < 24; ++i) {
                // The product wraps modulo 2^32, which is well defined for unsigned values, and
                // the mask clears the top bit so that the expected samples are not negative.
                EXPECT_EQ(static_cast<std::uint32_t>(samples[i]), (i * 2654435761u) & 0x7FFFFFFFu);
            }
            // 24 samples at 51,200 per second moved the read end.
            EXPECT_EQ(rx.GetReadEndTime(), 24ull * 524288000ull / 51200ull);
        }
    }
    const HVKChannelT& c = *rx.FindChannel(1);
    EXPECT_EQ(c.GetDeviceWord(), 0x01000005u);
    EXPECT_EQ(c.GetSerialNumber(), 12345u);
    EXPECT_EQ(c.GetSampleRate(), 51200u);
    EXPECT_EQ(c.GetSampleWidth(), 4u);
    EXPECT_EQ(c.GetGainCode(), 2);
    EXPECT_EQ(c.GetHighPassCode(), 1);
    EXPECT_TRUE(c.IsReady());
    EXPECT_EQ(c.GetDescriptionText(), "Kanal 1");
    EXPECT_EQ(c.GetDeviceData(), (Bytes{1, 2, 3}));
    EXPECT_EQ(c.Sensor().GetQuantity(), 255);
    EXPECT_EQ(c.Sensor().GetScale(), 100.0);
    EXPECT_EQ(c.Sensor().GetType(), "ACC");
    EXPECT_EQ(c.Sensor().GetSerial(), "4711");
    ASSERT_EQ(c.GetAmplitudes().size(), 1u);
    EXPECT_EQ(c.GetAmplitudes()[0].Values.size(), 1u);
    EXPECT_EQ(c.GetAmplitudes()[0].Values[0], 0x40);
    ASSERT_EQ(rx.Comments().Count(), 1u);
    EXPECT_EQ(rx.Comments()[0].GetText(), "Notiz");
    EXPECT_EQ(rx.GetChannelCount(), 1u);
    std::uint32_t n15 = 0, n14 = 0, n16 = 0, v13 = 9;
    const std::uint8_t *d15 = nullptr, *d14 = nullptr, *d16 = nullptr;
    // The loop has already dispatched this last packet; its index can still be read afterwards
    // without going back in the file.
    ASSERT_EQ(rx.ReadIndexPacket(n15, d15, n14, d14, n16, d16, v13), 0);
    EXPECT_EQ(rx.GetPacketTime(), t0 + 500);
    EXPECT_EQ(n15, 1u);
    EXPECT_EQ(n14, 1u);
    EXPECT_EQ(n16, 4u);
    EXPECT_EQ(v13, 0u);
    // Entries count back from the index packet.
    const std::uint64_t index = rx.GetPacketPosition();
    // The distance stands at byte 6 of the 11-byte entry and is subtracted from the index packet's
    // own position. The 10-byte entries of record 14 hold it at byte 6 as well.
    EXPECT_EQ(index - HVK::GetU32(d15 + 6), positions[1]);
    EXPECT_EQ(d15[10], 3);
    EXPECT_EQ(index - HVK::GetU32(d14 + 6), positions[3]);
    EXPECT_EQ(HVK::GetU48(d14), 500u);
    // Byte 12 is the start of the fourth 4-byte entry. It refers to the index packet itself, the
    // sixth in the list, so its distance is 0.
    EXPECT_EQ(index - HVK::GetU32(d16 + 12), positions[5]);
    EXPECT_EQ(rx.NextHeader(), rcNoPacket);
    EXPECT_FALSE(rx.IsTornTail());
}

// A data packet that fails its tag is reported and nothing of it is used:
// no channel, no block, no duration; every single bit flipped in its body
// gives the same.
TEST_F(ReceiverTest, TamperedPacketReachesNoChannel) {
    const Bytes good = make_.Seal({.type = HVK::ptData,
                                   .records = Rec(HVK::rtCycleDuration, 0, 1, {100, 0}) +
                                              Rec(HVK::rtRawSamples, 2, 1, Bytes(40, 7))});
    // The loop starts at the first body byte, since a flip in the sync word or header would be
    // caught by the header read with another code. It runs through the closing record head and the
    // tag as well: 94 bytes, 752 bits.
    for (std::size_t bit = 20 * 8; bit < good.size() * 8; ++bit) {
        Bytes bad = good;
        // Bit 163, for example, is byte 20 with the mask 8.
        bad[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        HVKReceiverT& rx = Open(bad);
        ASSERT_EQ(rx.NextHeader(), 0);
        const int r = rx.DispatchCurrentPacket();
        // ASSERT ends the test at the first bit that is not caught and prints its number, instead
        // of repeating the failure for hundreds of bits.
        ASSERT_EQ(r, rcBadTag) << bit;
        EXPECT_EQ(rx.GetChannelCount(), 0u);
        EXPECT_EQ(rx.GetPacketDuration(), 0u);
        EXPECT_EQ(rx.GetState(), stNoPacket);
    }
}

// The sync search passes over at most the allowance of extra bytes; a broken
// match that ends in "H" starts a new one.
TEST_F(ReceiverTest, SyncSearchAllowance) {
    const Bytes packet = make_.Seal({});
    struct CaseT {
        const char* name;
        // These bytes are put in front of a good packet. The allowance has to be at least their
        // number for the packet to be found.
        Bytes lead;
        int allowance;
        int code;
    };
    const CaseT cases[] = {
        {"no extra byte", {}, 0, 0},
        {"two extra bytes allowed", {'x', 'y'}, 2, 0},
        {"broken match ending in H", {'H', 'v', 'H'}, 3, 0},
        {"more extra bytes than allowed", {'x', 'y', 'z'}, 2, rcNoPacket},
        {"an extra byte without allowance", {'x'}, 0, rcNoPacket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HVKReceiverT& rx = Open(c.lead + packet);
        EXPECT_EQ(rx.ResyncAndReadHeader(c.allowance), c.code);
        EXPECT_FALSE(rx.IsTornTail());
        if (c.code == 0) {
            // The position is that of the sync word found, not of the place where the search
            // began: three leading bytes give 3. For the lead that ends in H this shows that the
            // match starts at the packet's own first byte.
            EXPECT_EQ(rx.GetPacketPosition(), c.lead.size());
            EXPECT_EQ(rx.DispatchCurrentPacket(), 0);
        }
    }
    // Only extra bytes before the end: no packet, a clean end.
    HVKReceiverT& rx = Open({'x', 'y'});
    // The allowance of 4 exceeds the 2 bytes present, so the search runs into the end of the file
    // and sets the end state. With a smaller allowance it would stop at the extra bytes.
    EXPECT_EQ(rx.ResyncAndReadHeader(4), rcNoPacket);
    EXPECT_NE(file_.GetState() & RawByteStreamT::StateEof, 0);
}
