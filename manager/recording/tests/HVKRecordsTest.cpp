#include "HVKRecords.h"

#include "PacketTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace packettest;

namespace {

// A channel of a 24-bit front end with every field set and all marks
// cleared, as after a full description.
HVKChannelT SettledChannel() {
    HVKChannelT c(3);
    c.SetDevice(0x01000005, 12345);
    c.SetChannelIndex(2);
    c.SetSampleRate(51200);
    c.SetGain(4, 0);
    c.SetHighPass(1, 0);
    c.SetReady(1);
    c.SetDescriptionText("Lager");
    c.Sensor().SetQuantity(1);
    c.Sensor().SetScale(10.0);
    c.SetChangeMask(0);
    c.Sensor().SetMask(0);
    return c;
}

} // namespace

TEST(HVKChannelTest, SettersMarkOnlyRealChanges) {
    HVKChannelT c = SettledChannel();
    c.SetDevice(0x01000005, 12345);
    c.SetChannelIndex(2);
    c.SetSampleRate(51200);
    c.SetGain(4, 7);
    c.SetHighPass(1, 7);
    c.SetReady(1);
    c.SetDescriptionText(std::string("Lager\0rest", 10));
    EXPECT_EQ(c.GetChangeMask(), 0u);
    EXPECT_EQ(c.GetRangeValue(), 0u) << "an unchanged code keeps the range value";

    struct {
        void (*apply)(HVKChannelT&);
        std::uint32_t bit;
    } const cases[] = {
        {[](HVKChannelT& c) { c.SetDevice(0x01000005, 1); }, HVKChannelT::cmDevice},
        {[](HVKChannelT& c) { c.SetChannelIndex(3); }, HVKChannelT::cmChannelIndex},
        {[](HVKChannelT& c) { c.SetSampleRate(8000); }, HVKChannelT::cmSampleRate},
        {[](HVKChannelT& c) { c.SetGain(5, 0); }, HVKChannelT::cmGain},
        {[](HVKChannelT& c) { c.SetHighPass(0, 0); }, HVKChannelT::cmHighPass},
        {[](HVKChannelT& c) { c.SetReady(0); }, HVKChannelT::cmReady},
        {[](HVKChannelT& c) { c.SetDescriptionText("Welle"); }, HVKChannelT::cmText},
    };
    for (const auto& k : cases) {
        HVKChannelT d = SettledChannel();
        k.apply(d);
        EXPECT_EQ(d.GetChangeMask(), k.bit);
    }
}

TEST(HVKChannelTest, SampleWidthFollowsTheProductIdentifier) {
    struct {
        std::uint32_t word;
        std::uint32_t width;
    } const cases[] = {{0, 2}, {2, 2}, {0x00FF0002, 2}, {3, 4}, {0x01000007, 4}, {0x10000, 2}};
    for (const auto& k : cases) {
        HVKChannelT c(1);
        c.SetDevice(k.word, 99);
        EXPECT_EQ(c.GetSampleWidth(), k.width) << std::hex << k.word;
    }
}

TEST(HVKChannelTest, DeviceDataComparesJoinedBytes) {
    char a[] = {1, 2, 3}, b[] = {4, 5};
    char whole[] = {1, 2, 3, 4, 5};
    HVKChannelT c(1);
    ScatterBufferT<char> two;
    two.Add(a, 3);
    two.Add(b, 2);
    c.SetDeviceData(two);
    EXPECT_EQ(c.GetChangeMask(), HVKChannelT::cmDeviceData);
    EXPECT_EQ(c.GetDeviceData(), (Bytes{1, 2, 3, 4, 5}));
    c.SetChangeMask(0);
    ScatterBufferT<char> one;
    one.Add(whole, 5);
    c.SetDeviceData(one);
    EXPECT_EQ(c.GetChangeMask(), 0u) << "same bytes in other pieces";
    one.Sizes[0] = 4;
    c.SetDeviceData(one);
    EXPECT_EQ(c.GetChangeMask(), HVKChannelT::cmDeviceData);
    c.SetChangeMask(0);
    c.SetDeviceData(ScatterBufferT<char>());
    EXPECT_TRUE(c.GetDeviceData().empty());
    EXPECT_EQ(c.GetChangeMask(), HVKChannelT::cmDeviceData);
}

TEST(HVKChannelTest, DescriptionRecordBodies) {
    HVKChannelT c = SettledChannel();
    // Full description: field bits, ready bit, every field; no text, no data.
    HVKChannelT bare(1);
    bare.SetDevice(0x00010002, 7);
    EXPECT_EQ(ToHex(bare.DescriptionBody(HVKChannelT::cmAll).data(), 16),
              "6f0200010007000000000000000000"
              "00");
    EXPECT_EQ(bare.DescriptionBody(HVKChannelT::cmAll).size(), 16u);

    struct {
        std::uint32_t mask;
        const char* hex;
    } const cases[] = {
        {HVKChannelT::cmReady, "80"},
        {HVKChannelT::cmGain, "8804"},
        {HVKChannelT::cmText, "a04c6167657200"},
        {HVKChannelT::cmAll, "ef05000001393000000200c8000004"
                             "4c6167657200"},
    };
    for (const auto& k : cases) {
        const Bytes body = c.DescriptionBody(k.mask);
        EXPECT_EQ(ToHex(body.data(), body.size()), k.hex) << k.mask;
    }
    c.SetReady(0);
    EXPECT_EQ(ToHex(c.DescriptionBody(HVKChannelT::cmReady).data(), 1), "00");

    char data[] = {9, 8};
    ScatterBufferT<char> pieces;
    pieces.Add(data, 2);
    c.SetDeviceData(pieces);
    const Bytes withData = c.DescriptionBody(HVKChannelT::cmDeviceData);
    EXPECT_EQ(ToHex(withData.data(), withData.size()), "400908");
}

TEST(HVKChannelTest, GainFilterRecordBodies) {
    struct {
        std::uint32_t mask;
        std::uint32_t range;
        const char* hex;
    } const cases[] = {
        {HVKChannelT::cmAll, 0, "03000000000401"},
        {HVKChannelT::cmGain, 0, "020401"},
        {HVKChannelT::cmGain, 0x11223344, "03443322110401"},
        {HVKChannelT::cmHighPass, 0, "03000000000401"},
        {HVKChannelT::cmGainFilter, 0, "03000000000401"},
        {0, 5, "00"},
    };
    for (const auto& k : cases) {
        HVKChannelT c = SettledChannel();
        if (k.range != 0) {
            c.SetGain(9, k.range);
            c.SetGain(4, k.range);
        }
        const Bytes body = c.GainFilterBody(k.mask);
        EXPECT_EQ(ToHex(body.data(), body.size()), k.hex) << k.mask << " " << k.range;
    }
}

TEST(HVKSensorTest, SetQuantityZeroForgetsTheSensor) {
    HVKSensorT s;
    s.SetScale(5.0);
    s.SetType("ignored");
    EXPECT_EQ(s.GetMask(), 0u) << "no fields without a sensor";
    s.SetQuantity(255);
    s.SetScale(100.0);
    s.SetType(std::string("ACC\0x", 5));
    s.SetSerial("4711");
    s.SetConfigText("Type=ACC\r\n");
    EXPECT_EQ(s.GetMask(), HVKSensorT::smAll);
    const Bytes full = s.RecordBody(HVKSensorT::smAll);
    EXPECT_EQ(ToHex(full.data(), full.size()), "0fff0000000000005940"
                                               "41434300"
                                               "3437313100"
                                               "547970653d4143430d0a00");
    s.SetMask(0);
    s.SetSerial("4711");
    EXPECT_EQ(s.GetMask(), 0u);

    s.SetQuantity(0);
    EXPECT_EQ(s.GetMask(), HVKSensorT::smQuantity);
    EXPECT_EQ(s.GetScale(), 1.0);
    EXPECT_TRUE(s.GetType().empty() && s.GetSerial().empty() && s.GetConfigText().empty());
    const Bytes removed = s.RecordBody(s.GetMask());
    EXPECT_EQ(ToHex(removed.data(), removed.size()), "0100");

    // Quantities above 255 keep their low byte; NaN scales are not a change
    // every cycle.
    s.SetQuantity(0x1FF);
    EXPECT_EQ(s.RecordBody(HVKSensorT::smQuantity)[1], 0xFF);
    s.SetScale(std::nan(""));
    s.SetMask(0);
    s.SetScale(std::nan(""));
    EXPECT_EQ(s.GetMask(), 0u);
}

// Records of one channel count on in their second tag; the full description
// writes 8, 9 and 10 and tells whether anything had changed.
TEST(HVKChannelTest, DescriptionPacketParts) {
    HVKChannelT c = SettledChannel();
    c.MarkStreamStart();
    EXPECT_EQ(c.GetChangeMask(), HVKChannelT::cmAll);
    PacketPoolT pool;
    EXPECT_TRUE(c.AddFullDescription(pool, 4, true));
    ASSERT_EQ(pool.Count(), 3u);
    const std::uint8_t types[] = {8, 9, 10};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pool[i].Type, types[i]);
        EXPECT_EQ(pool[i].FirstTag, 3u);
        EXPECT_EQ(pool[i].SecondTag, i + 1);
    }
    EXPECT_EQ(pool[1].BodyLength(), 7);
    EXPECT_EQ(c.GetChangeMask(), 0u);
    EXPECT_EQ(c.Sensor().GetMask(), 0u);

    // Unchanged: still a full description, reported as without changes;
    // format version 0 has no record 9.
    pool.Clear();
    EXPECT_FALSE(c.AddFullDescription(pool, 0, true));
    ASSERT_EQ(pool.Count(), 2u);
    EXPECT_EQ(pool[1].Type, 10);
    EXPECT_EQ(pool[1].SecondTag, 5u);

    struct {
        void (*apply)(HVKChannelT&);
        std::vector<std::uint8_t> records;
    } const changes[] = {
        {[](HVKChannelT&) {}, {}},
        {[](HVKChannelT& c) { c.SetReady(0); }, {8}},
        {[](HVKChannelT& c) { c.SetGain(7, 0); }, {8}},
        {[](HVKChannelT& c) { c.SetHighPass(3, 0); }, {9}},
        {[](HVKChannelT& c) { c.Sensor().SetScale(2.0); }, {10}},
        {[](HVKChannelT& c) {
             c.SetGain(7, 0);
             c.SetHighPass(3, 0);
             c.Sensor().SetQuantity(0);
         },
         {8, 9, 10}},
    };
    for (const auto& k : changes) {
        HVKChannelT d = SettledChannel();
        k.apply(d);
        PacketPoolT p;
        d.AddChanges(p, 4, true);
        std::vector<std::uint8_t> got;
        for (const auto& r : p) {
            got.push_back(r.Type);
        }
        EXPECT_EQ(got, k.records);
        EXPECT_EQ(d.GetChangeMask() | d.Sensor().GetMask(), 0u);
    }
    // A gain change alone puts the gain into record 8.
    HVKChannelT g = SettledChannel();
    g.SetGain(7, 0);
    PacketPoolT p;
    g.AddChanges(p, 4, false);
    EXPECT_EQ(HexOf(p[0]), "8807");
    EXPECT_EQ(g.GetChangeMask(), HVKChannelT::cmGain) << "marks kept when not cleared";
}

TEST(HVKChannelTest, RawSamplesBorrowThePieces) {
    HVKChannelT c = SettledChannel();
    std::int32_t a[3] = {1, -2, 3}, b[2] = {4, 5};
    c.SampleBuffer().Add(reinterpret_cast<char*>(a), 12);
    c.SampleBuffer().Add(reinterpret_cast<char*>(b), 8);
    PacketPoolT pool;
    c.AddRawData(pool);
    ASSERT_EQ(pool.Count(), 1u);
    EXPECT_EQ(pool[0].Type, 7);
    EXPECT_EQ(pool[0].BodyLength(), 0);
    EXPECT_EQ(pool[0].SampleBuffer, &c.SampleBuffer());
    EXPECT_EQ(pool[0].TotalLength(), 32u);
    EXPECT_EQ(PoolBytes(pool).size(), 32u);
}

// Compressed samples decode to the same bytes; a block the coder cannot take
// goes out as raw samples with the same tags.
TEST(HVKChannelTest, CompressedSamples) {
    struct {
        std::uint32_t deviceWord;
        int width;
    } const cases[] = {{1, 2}, {5, 4}};
    for (const auto& k : cases) {
        HVKChannelT c(4);
        c.SetDevice(k.deviceWord, 1);
        std::vector<std::int32_t> wide(400);
        std::vector<std::int16_t> narrow(400);
        for (int i = 0; i < 400; ++i) {
            const double v = 1000.0 * std::sin(i * 0.05);
            wide[i] = static_cast<std::int32_t>(v) * 256;
            narrow[i] = static_cast<std::int16_t>(v);
        }
        char* bytes = k.width == 4 ? reinterpret_cast<char*>(wide.data())
                                   : reinterpret_cast<char*>(narrow.data());
        c.SampleBuffer().Add(bytes, 150 * k.width);
        c.SampleBuffer().Add(bytes + 150 * k.width, 250 * k.width);
        PacketPoolT pool;
        c.AddCompressedData(pool);
        ASSERT_EQ(pool.Count(), 1u);
        const HVKPacketHeaderT& r = pool[0];
        ASSERT_EQ(r.Type, 26) << k.width;
        EXPECT_EQ(r.SecondTag, 1u);
        EXPECT_EQ(r.BodyLength() % 4, 0);
        EXPECT_LT(r.BodyLength(), 400 * k.width / 2) << "a smooth signal compresses";
        if (k.width == 4) {
            std::vector<int> back(400);
            CompressorT<int> coder;
            ASSERT_EQ(coder.DecompressBytes(r.Body(), r.BodyLength(), back.data(), 400), 400);
            EXPECT_TRUE(std::equal(back.begin(), back.end(), wide.begin()));
        } else {
            std::vector<short> back(400);
            CompressorT<short> coder;
            ASSERT_EQ(coder.DecompressBytes(r.Body(), r.BodyLength(), back.data(), 400), 400);
            EXPECT_TRUE(std::equal(back.begin(), back.end(), narrow.begin()));
        }
    }

    // A piece that is no whole number of samples cannot be coded.
    HVKChannelT c(4);
    c.SetDevice(1, 1);
    char odd[3] = {1, 2, 3};
    c.SampleBuffer().Add(odd, 3);
    PacketPoolT pool;
    c.AddCompressedData(pool);
    ASSERT_EQ(pool.Count(), 1u);
    EXPECT_EQ(pool[0].Type, 7);
    EXPECT_EQ(pool[0].FirstTag, 4u);
    EXPECT_EQ(pool[0].SecondTag, 1u);
    EXPECT_EQ(pool[0].SampleBuffer, &c.SampleBuffer());
    EXPECT_EQ(pool[0].BodyLength(), 0);
}

TEST(HVKCommentTest, RecordBodies) {
    // Packet time 10 ticks: T = 10 * 65536 = 0xA0000.
    struct {
        const char* name;
        HVKCommentT comment;
        const char* hex;
    } cases[] = {
        {"bare", HVKCommentT("", 2, 7), "0207"},
        {"text", HVKCommentT("Hallo", 0, 0), "000048616c6c6f00"},
        {"id", HVKCommentT("", 1, 0, 0x1122334455667788ull), "05008877665544332211"},
        {"stops at zero", HVKCommentT(std::string("ab\0cd", 5), 0xFF, 0),
         "03006162"
         "00"},
    };
    cases[1].comment.SetAttachment(std::string("\x01\x00\x02", 3));
    for (auto& k : cases) {
        const Bytes body = k.comment.RecordBody(10);
        EXPECT_EQ(ToHex(body.data(), body.size()),
                  std::string(k.hex) + (std::string(k.name) == "text" ? "010002" : ""))
            << k.name;
        EXPECT_EQ(k.comment.RecordSize(), body.size()) << k.name;
    }

    HVKCommentT timed("x", 0, 0);
    timed.SetReference(0xA1B2C3D4);
    timed.SetTime(10 * 65536);
    timed.SetEndTime(10 * 65536 + 1); // after the packet time: wraps
    const Bytes body = timed.RecordBody(10);
    EXPECT_EQ(ToHex(body.data(), body.size()), "3800"
                                               "d4c3b2a1"
                                               "0000000000000000"
                                               "ffffffffffffffff"
                                               "7800");
    EXPECT_EQ(timed.RecordSize(), body.size());
    // An end time without a time is not written.
    HVKCommentT endOnly("", 0, 0);
    endOnly.SetEndTime(5);
    EXPECT_EQ(endOnly.RecordBody(10).size(), 2u);
    EXPECT_EQ(endOnly.RecordSize(), 2u);
}

TEST(HVKCommentTest, SetWritesOldestFirstAndClears) {
    HVKCommentSetT set;
    for (const char* t : {"eins", "zwei", "drei"}) {
        auto c = std::make_unique<HVKCommentT>(t, 0, 0);
        c->SetTime(4 * 65536);
        set.Append(std::move(c));
    }
    set.Append(nullptr);
    EXPECT_EQ(set.Count(), 3u);
    PacketPoolT pool;
    set.AddRecords(pool, 6);
    ASSERT_EQ(pool.Count(), 3u);
    EXPECT_EQ(pool[0].Type, 24);
    EXPECT_EQ(pool[0].FirstTag, 0u);
    EXPECT_EQ(pool[0].SecondTag, 0u);
    // 2 ticks before the packet time.
    EXPECT_EQ(HexOf(pool[0]), "0800"
                              "0000020000000000"
                              "65696e7300");
    EXPECT_EQ(HexOf(pool[2]), "0800"
                              "0000020000000000"
                              "6472656900");
    set.Clear();
    EXPECT_TRUE(set.Empty());
}
