// Recorded channels read back: description, settings and sensor records,
// enciphered configuration bytes, sample blocks and taking samples out; and
// recordings of the stream writer read back sample by sample.
#include "Clock.h"
#include "HVKReceiver.h"
#include "HVKRecords.h"
#include "ReplayTestKit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace replaytest;

namespace {

// Fine ticks in one second, the unit of the read-end, packet-end and remaining times below.
constexpr std::uint64_t FineSecond = 524288000;

// Lowest byte first: 0x00010003 is stored as 03 00 01 00.
void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Texts in records end with a zero byte. Cases that need an unfinished text leave it off
// themselves.
void PutText(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// A record owning a copy of body.
HVKPacketHeaderT Record(std::uint8_t type, const Bytes& body, std::uint32_t channel = 3,
                        std::uint32_t counter = 1) {
    HVKPacketHeaderT r(type, channel, counter);
    std::uint8_t* p = r.AllocBody(static_cast<int>(body.size()));
    std::copy(body.begin(), body.end(), p);
    return r;
}

class ChannelReadingTest : public ::testing::Test {
protected:
    // The stream keys have to be in place before a description record with enciphered
    // configuration bytes is read.
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }
};

// ---------------------------------------------------------------- record 8

TEST_F(ChannelReadingTest, DescriptionRecordFields) {
    // A described channel that each case starts from.
    auto described = [] {
        HVKChannelT c(3);
        // The first byte says which fields follow, and they come in the order of its bits: 0x01
        // device word and serial number, 0x02 channel index, 0x04 rate, 0x08 gain, 0x10
        // configuration bytes, 0x20 text, 0x40 extra bytes up to the end. 0x80 brings no field; it
        // is the ready state itself.
        Bytes b{0x80 | 0x01 | 0x04 | 0x20 | 0x40};
        PutU32(b, 1);
        PutU32(b, 77);
        PutU32(b, 1000);
        PutText(b, "old");
        b.insert(b.end(), {9, 9});
        EXPECT_EQ(c.ReadDescriptionRecord(Record(HVK::rtChannelDescription, b)), 0);
        // The mask gathers changes until it is cleared. From here on it shows only what a case's
        // own record changed.
        c.SetChangeMask(0);
        return c;
    };
    struct CaseT {
        const char* name;
        std::uint8_t type;
        Bytes body;
        int code;
        std::function<void(const HVKChannelT&)> check;
    };
    // Leaves out 0x80, so this record also turns the described channel from ready to not ready.
    Bytes all{0x01 | 0x02 | 0x04 | 0x08 | 0x20 | 0x40};
    PutU32(all, 0x00010003); // product 3: four-byte samples
    PutU32(all, 4242);
    all.push_back(5);
    PutU32(all, 48000);
    all.push_back(7);
    PutText(all, "Mic left");
    all.insert(all.end(), {1, 2, 3});
    // Ends after two of the rate's four bytes. Fields are stored as they are read, so the new
    // device word and serial number stay although the record is refused with 256, while the rate
    // keeps its old value.
    Bytes cutInRate{0x01 | 0x04};
    PutU32(cutInRate, 2);
    PutU32(cutInRate, 88);
    cutInRate.insert(cutInRate.end(), {0x10, 0x27});
    // A missing text and an unfinished one differ: with no byte left after the flags the text is
    // cleared and the code is 0, but a byte without a closing zero gives 256 and keeps the old
    // text. A record of another type is ignored with code 0, where ReadSettingsRecord answers 16.
    const std::vector<CaseT> cases = {
        {"only the ready bit", HVK::rtChannelDescription, {0x00}, 0,
         [](const HVKChannelT& c) {
             EXPECT_FALSE(c.IsReady());
             EXPECT_EQ(c.GetChangeMask(), HVKChannelT::cmReady);
             EXPECT_EQ(c.GetSampleRate(), 1000u);
             EXPECT_EQ(c.GetDescriptionText(), "old");
         }},
        {"every field", HVK::rtChannelDescription, all, 0,
         [](const HVKChannelT& c) {
             EXPECT_FALSE(c.IsReady());
             EXPECT_EQ(c.GetDeviceWord(), 0x00010003u);
             EXPECT_EQ(c.GetSerialNumber(), 4242u);
             EXPECT_EQ(c.GetSampleWidth(), 4u);
             EXPECT_EQ(c.GetChannelIndex(), 5);
             EXPECT_EQ(c.GetSampleRate(), 48000u);
             EXPECT_EQ(c.GetGainCode(), 7);
             EXPECT_EQ(c.GetRangeValue(), 0u);
             EXPECT_EQ(c.GetDescriptionText(), "Mic left");
             EXPECT_EQ(c.GetDeviceData(), (std::vector<std::uint8_t>{1, 2, 3}));
             // The value has every one of the low eight bits except 0x10, the flag of the
             // configuration bytes, which this record doesn't carry.
             EXPECT_EQ(c.GetChangeMask(), 0xEFu);
         }},
        {"empty rest clears the text", HVK::rtChannelDescription, {0x80 | 0x20}, 0,
         [](const HVKChannelT& c) {
             EXPECT_TRUE(c.IsReady());
             EXPECT_EQ(c.GetDescriptionText(), "");
             EXPECT_EQ(c.GetChangeMask(), HVKChannelT::cmText);
         }},
        {"text without its zero byte", HVK::rtChannelDescription, {0x80 | 0x20, 'x'}, 256,
         [](const HVKChannelT& c) { EXPECT_EQ(c.GetDescriptionText(), "old"); }},
        {"equal extra bytes are no change", HVK::rtChannelDescription, {0x80 | 0x40, 9, 9}, 0,
         [](const HVKChannelT& c) { EXPECT_EQ(c.GetChangeMask(), 0u); }},
        {"cut inside the rate keeps the device", HVK::rtChannelDescription, cutInRate, 256,
         [](const HVKChannelT& c) {
             EXPECT_EQ(c.GetSerialNumber(), 88u);
             EXPECT_EQ(c.GetSampleRate(), 1000u);
         }},
        {"empty payload", HVK::rtChannelDescription, {}, 256,
         [](const HVKChannelT& c) { EXPECT_EQ(c.GetChangeMask(), 0u); }},
        {"another record type", HVK::rtSensor, {0x00}, 0,
         [](const HVKChannelT& c) {
             EXPECT_TRUE(c.IsReady());
             EXPECT_EQ(c.GetChangeMask(), 0u);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        HVKChannelT c = described();
        EXPECT_EQ(c.ReadDescriptionRecord(Record(k.type, k.body)), k.code);
        k.check(c);
    }
}

TEST_F(ChannelReadingTest, WideSamplesStayWide) {
    HVKChannelT c(1);
    Bytes wide{0x01};
    PutU32(wide, 3);
    PutU32(wide, 1);
    Bytes narrow{0x01};
    PutU32(narrow, 2);
    PutU32(narrow, 1);
    ASSERT_EQ(c.ReadDescriptionRecord(Record(HVK::rtChannelDescription, wide)), 0);
    ASSERT_EQ(c.ReadDescriptionRecord(Record(HVK::rtChannelDescription, narrow)), 0);
    EXPECT_EQ(c.GetDeviceWord(), 2u);
    // The second record changes the device word to product 2, yet the width stays at four bytes. A
    // channel never narrows again once a description has made it wide.
    EXPECT_EQ(c.GetSampleWidth(), 4u);
}

// ---------------------------------------------------------------- configuration bytes

struct ConfigChainT {
    // The channel number and record counter belong to the test data, because the bytes decipher
    // correctly only under the counter they were enciphered with.
    std::uint32_t channel = 0;
    std::uint32_t counter = 0;
    Bytes plain;
    Bytes cipher;
};

// Chains enciphered by the openssl command (see make_config_blocks.py).
std::map<std::string, ConfigChainT> LoadConfigChains() {
    std::map<std::string, ConfigChainT> out;
    std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/config_blocks.txt");
    std::string line;
    // Each line holds a name, channel, counter, plain bytes and cipher bytes, the last two in hex.
    // If the file can't be opened the map stays empty, which the count of chains in the tests
    // below catches.
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string name, plain, cipher;
        ConfigChainT c;
        s >> name >> c.channel >> c.counter >> plain >> cipher;
        c.plain = packettest::FromHex(plain);
        c.cipher = packettest::FromHex(cipher);
        out[name] = c;
    }
    return out;
}

// The cipher bytes are passed apart from the chain, so a test can send a shortened or foreign
// cipher under the chain's own channel and counter. The flags leave out 0x80, so reading such a
// record also makes the channel not ready.
HVKPacketHeaderT ConfigRecord(const ConfigChainT& chain, const Bytes& cipher,
                              const std::string& text = std::string(), bool withText = false) {
    Bytes b{static_cast<std::uint8_t>(0x10 | (withText ? 0x20 : 0))};
    b.insert(b.end(), cipher.begin(), cipher.end());
    if (withText)
        PutText(b, text);
    return Record(HVK::rtChannelDescription, b, chain.channel, chain.counter);
}

TEST_F(ChannelReadingTest, ConfigurationBytesDecipheredAlongTheChain) {
    const auto chains = LoadConfigChains();
    ASSERT_EQ(chains.size(), 5u);
    HVKChannelT fresh(3);
    // Before any record a channel holds a single zero byte, not an empty list.
    EXPECT_EQ(fresh.GetConfigBytes(), Bytes{0});

    struct CaseT {
        const char* chain;
        int code;
        // Blocks have 16 bytes, so the chain "two" must leave 32 bytes stored.
        std::size_t blocks; // blocks of the plain chain that end up stored
    };
    const std::vector<CaseT> cases = {
        {"single", 0, 1}, // n = 0: its tail never chains on
        {"two", 0, 2},    // n = 4
        {"three", 0, 3},  // n = 32
        {"open", 256, 2}, // asks for a third block the payload lacks
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.chain);
        const ConfigChainT& chain = chains.at(k.chain);
        HVKChannelT c(chain.channel);
        // A text after the chain is found only when the chain ends where it should.
        EXPECT_EQ(c.ReadDescriptionRecord(ConfigRecord(chain, chain.cipher, "after", k.code == 0)),
                  k.code);
        // Blocks are kept as they are deciphered: the open chain fails with 256 for want of a
        // third block, and its first two are still stored.
        EXPECT_EQ(c.GetConfigBytes(), Bytes(chain.plain.begin(),
                                            chain.plain.begin() + 16 * static_cast<long>(k.blocks)));
        // The ready state and the text may change with the same record, so only the bit of the
        // configuration bytes is looked at.
        EXPECT_EQ(c.GetChangeMask() & HVKChannelT::cmConfigBytes, HVKChannelT::cmConfigBytes);
        if (k.code == 0) {
            EXPECT_EQ(c.GetDescriptionText(), "after");
        }
    }
}

TEST_F(ChannelReadingTest, ConfigurationBytesChangeOnlyWhereTheyDiffer) {
    const auto chains = LoadConfigChains();
    const ConfigChainT& three = chains.at("three");
    const ConfigChainT& threeB = chains.at("threeB");
    HVKChannelT c(three.channel);
    ASSERT_EQ(c.ReadDescriptionRecord(ConfigRecord(three, three.cipher)), 0);
    // The first record also made the channel not ready. With that change cleared, the later
    // records can differ in their configuration bytes only, and the whole mask can be compared.
    c.SetChangeMask(0);

    // The same bytes again: no change.
    ASSERT_EQ(c.ReadDescriptionRecord(ConfigRecord(three, three.cipher)), 0);
    EXPECT_EQ(c.GetChangeMask(), 0u);
    EXPECT_EQ(c.GetConfigBytes(), three.plain);

    // Equal in two blocks, different in the third.
    ASSERT_EQ(c.ReadDescriptionRecord(ConfigRecord(threeB, threeB.cipher)), 0);
    EXPECT_EQ(c.GetChangeMask(), HVKChannelT::cmConfigBytes);
    EXPECT_EQ(c.GetConfigBytes(), threeB.plain);

    // Under another chaining value (record counter) the blocks decipher to
    // something else, which counts as a change.
    c.SetChangeMask(0);
    ConfigChainT moved = three;
    moved.counter += 100;
    // The code isn't checked: the deciphered bytes themselves decide whether another block is
    // wanted, so wrong ones may ask for blocks that aren't there.
    c.ReadDescriptionRecord(ConfigRecord(moved, three.cipher));
    EXPECT_NE(c.GetConfigBytes(), three.plain);
}

TEST_F(ChannelReadingTest, ConfigurationChainCutShort) {
    const auto chains = LoadConfigChains();
    const ConfigChainT& two = chains.at("two");
    struct CaseT {
        std::size_t cipherBytes;
        std::size_t storedBlocks;
    };
    // Only whole blocks are deciphered. 15 bytes give none and 31 give one with 15 bytes left
    // over, and each of these cuts is refused with 256 because the chain asks for more than it
    // gets.
    for (const CaseT& k : std::vector<CaseT>{{0, 0}, {15, 0}, {16, 1}, {31, 1}}) {
        SCOPED_TRACE(k.cipherBytes);
        HVKChannelT c(two.channel);
        Bytes cut(two.cipher.begin(), two.cipher.begin() + static_cast<long>(k.cipherBytes));
        EXPECT_EQ(c.ReadDescriptionRecord(ConfigRecord(two, cut)), 256);
        if (k.storedBlocks == 0) {
            // With no whole block the channel keeps the single zero byte it started with.
            EXPECT_EQ(c.GetConfigBytes(), Bytes{0});
        } else {
            EXPECT_EQ(c.GetConfigBytes(), Bytes(two.plain.begin(), two.plain.begin() + 16));
        }
    }
}

// ---------------------------------------------------------------- records 9 and 10

TEST_F(ChannelReadingTest, SettingsRecord) {
    struct CaseT {
        const char* name;
        std::uint8_t type;
        Bytes body;
        int code;
        int gain;
        int highPass;
        std::uint32_t value;
    };
    // Flag 0x01 announces a four-byte value and 0x02 a gain code followed by a high-pass code. 10
    // 27 00 00 is 0x2710, or 10000. A record that ends early returns 256 but keeps the fields
    // already read, so gain 6 stays when the high-pass code is missing. A record of another type
    // changes nothing and returns 16.
    const std::vector<CaseT> cases = {
        {"value, gain and high-pass", HVK::rtGainFilter, {0x03, 0x10, 0x27, 0, 0, 4, 2}, 0, 4, 2,
         10000},
        {"gain without a value", HVK::rtGainFilter, {0x02, 6, 1}, 0, 6, 1, 0},
        {"nothing", HVK::rtGainFilter, {0x00}, 0, 0, 0, 0},
        {"high-pass code missing", HVK::rtGainFilter, {0x02, 6}, 256, 6, 0, 0},
        {"value cut short", HVK::rtGainFilter, {0x01, 1, 2}, 256, 0, 0, 0},
        {"another record type", HVK::rtChannelDescription, {0x02, 6, 1}, 16, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        HVKChannelT c(3);
        EXPECT_EQ(c.ReadSettingsRecord(Record(k.type, k.body)), k.code);
        EXPECT_EQ(c.GetGainCode(), k.gain);
        EXPECT_EQ(c.GetHighPassCode(), k.highPass);
        EXPECT_EQ(c.GetRangeValue(), k.value);
    }
}

TEST_F(ChannelReadingTest, SensorRecord) {
    // All four flags are set, so the body has a quantity code, the scale, the type and serial
    // texts, and the configuration text, in that order.
    Bytes full{0x0F, 7};
    const double sens = 0.0125;
    // The scale goes in as the eight bytes of a double, in the byte order of the machine that runs
    // the test.
    const auto* sp = reinterpret_cast<const std::uint8_t*>(&sens);
    full.insert(full.end(), sp, sp + 8);
    PutText(full, "ICP 4");
    PutText(full, "SN-11");
    PutText(full, "cfg");
    struct CaseT {
        const char* name;
        std::uint8_t type;
        Bytes body;
        int version;
        int code;
        int quantity;
        std::string serial;
        std::string config;
    };
    // Drops just the last zero byte. The fields before the configuration text are still expected
    // to be read.
    Bytes noConfigZero = full;
    noConfigZero.pop_back();
    // The flags 0x05 announce the quantity and the pair of type and serial. The body ends after
    // the type "a", so the record is refused with 256, but the quantity 7 stays.
    const std::vector<CaseT> cases = {
        {"every field", HVK::rtSensor, full, 4, 0, 7, "SN-11", "cfg"},
        {"version 0 maps quantities above 1", HVK::rtSensor, {0x01, 7}, 0, 0, 255, "", ""},
        {"version 0 keeps quantity 1", HVK::rtSensor, {0x01, 1}, 0, 0, 1, "", ""},
        {"configuration text without its zero", HVK::rtSensor, noConfigZero, 4, 256, 7, "SN-11",
         ""},
        {"serial text missing", HVK::rtSensor, {0x05, 7, 'a', 0}, 4, 256, 7, "", ""},
        {"another record type", HVK::rtGainFilter, {0x01, 7}, 4, 0, 0, "", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        HVKChannelT c(3);
        // The version changes the meaning of the quantity byte: under version 0 the 7 becomes 255,
        // under version 4 it stays 7.
        EXPECT_EQ(c.Sensor().ReadSensorRecord(Record(k.type, k.body), k.version), k.code);
        EXPECT_EQ(c.Sensor().GetQuantity(), k.quantity);
        EXPECT_EQ(c.Sensor().GetSerial(), k.serial);
        EXPECT_EQ(c.Sensor().GetConfigText(), k.config);
        // True for the complete record only, the one case that has a type and a scale to compare.
        if (k.code == 0 && k.quantity == 7) {
            EXPECT_EQ(c.Sensor().GetType(), "ICP 4");
            EXPECT_EQ(c.Sensor().GetScale(), sens);
        }
    }
}

// ---------------------------------------------------------------- samples

HVKChannelT DescribedChannel(std::uint32_t rate, std::uint32_t deviceWord = 1) {
    HVKChannelT c(3);
    Bytes b{0x80 | 0x01 | 0x04};
    PutU32(b, deviceWord);
    PutU32(b, 1);
    PutU32(b, rate);
    EXPECT_EQ(c.ReadDescriptionRecord(Record(HVK::rtChannelDescription, b)), 0);
    return c;
}

TEST_F(ChannelReadingTest, RawBlockReadInPiecesMovesTheReadEnd) {
    HVKReceiverT receiver(nullptr);
    HVKChannelT c = DescribedChannel(1000);
    c.SetReceiver(&receiver);
    Bytes block(600);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    // 601 / 2 gives 300 samples. The buffer has just 600 bytes, so the odd byte must not be read
    // either.
    c.SetBlockPosition(block.data(), 601); // an odd byte is no sample
    EXPECT_EQ(c.GetRemaining(), 300u);
    // 300 samples at 1000 per second are 0.3 s, or 157286400 fine ticks.
    EXPECT_EQ(c.GetRemainingTime(), 300 * FineSecond / 1000);

    Bytes out(2000, 0xEE);
    // On the way in n is the number of samples wanted, on the way out the number delivered. It has
    // to be set again before each call.
    int n = 100;
    bool hasData = false;
    c.ReadSamples(out.data(), n, hasData);
    EXPECT_EQ(n, 100);
    EXPECT_TRUE(hasData);
    // The read end is where the samples taken so far stop: 100 samples at 1000 per second are 0.1
    // s, or 52428800 ticks.
    EXPECT_EQ(receiver.GetReadEndTime(), 100 * FineSecond / 1000);

    n = 1000;
    c.ReadSamples(out.data() + 200, n, hasData);
    EXPECT_EQ(n, 200);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 600), block);
    // The bytes after the last delivered sample keep their filling, although room for 1000 samples
    // was announced.
    EXPECT_EQ(out[600], 0xEE);
    EXPECT_EQ(receiver.GetReadEndTime(), 300 * FineSecond / 1000);

    n = 1000;
    c.ReadSamples(out.data(), n, hasData);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(c.GetRemainingTime(), 0u);

    // A read-end time that is already later is kept.
    receiver.SetReadEndTime(FineSecond);
    c.SetBlockPosition(block.data(), 600);
    n = 10;
    // Without an output buffer the samples are taken out but not copied. Ten samples end at 0.01
    // s, before the read end of 1 s, and the read end never moves back.
    c.ReadSamples(nullptr, n, hasData);
    EXPECT_EQ(receiver.GetReadEndTime(), FineSecond);
}

TEST_F(ChannelReadingTest, PacketWithoutBlockGivesSilence) {
    HVKChannelT c = DescribedChannel(1000);
    // A packet without samples for this channel still takes up time, and 0.5 s at 1000 per second
    // counts as 500 samples to read.
    c.SetPacketEnd(FineSecond / 2); // a packet of 0.5 s
    EXPECT_EQ(c.GetRemaining(), 500u);
    Bytes out(1200, 0xEE);
    int n = 600;
    // Starts as true, so the check below proves that the call itself reports the missing data.
    bool hasData = true;
    c.ReadSamples(out.data(), n, hasData);
    EXPECT_EQ(n, 500);
    EXPECT_FALSE(hasData);
    // The 500 silent samples are written as 1000 zero bytes, and the byte after them is left
    // alone.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 1000), Bytes(1000, 0));
    EXPECT_EQ(out[1000], 0xEE);

    // A channel with a block keeps it.
    Bytes block(20, 1);
    c.SetBlockPosition(block.data(), 20);
    // The packet's 1 s would make 1000 silent samples, but real samples come first, so the 10 of
    // the block remain.
    c.SetPacketEnd(FineSecond);
    EXPECT_EQ(c.GetRemaining(), 10u);
    EXPECT_TRUE(c.HasBlock());
    c.ClearBlock();
    EXPECT_FALSE(c.HasBlock());
    EXPECT_EQ(c.GetRemaining(), 0u);
}

TEST_F(ChannelReadingTest, SkipAndCatchUp) {
    HVKReceiverT receiver(nullptr);
    HVKChannelT c = DescribedChannel(8000);
    c.SetReceiver(&receiver);
    Bytes block(2 * 800);
    // The low byte of sample i is i modulo 256, so the first byte read tells where the channel
    // stands. The 800 samples last 0.1 s at this rate.
    for (std::size_t i = 0; i < 800; ++i)
        block[2 * i] = static_cast<std::uint8_t>(i);
    c.SetBlockPosition(block.data(), static_cast<int>(block.size()));

    // 8000 / 80 = 100 samples are passed over, 200 bytes at two bytes each.
    c.SkipTo(FineSecond / 80); // 100 samples
    EXPECT_EQ(c.GetRemaining(), 700u);
    EXPECT_EQ(c.GetConsumedBytes(), 200u);

    // Another channel took samples up to 0.05 s: this one drops to there.
    receiver.SetReadEndTime(FineSecond / 20);
    c.CatchUpToReadEnd();
    EXPECT_EQ(c.GetConsumedBytes(), 800u);
    EXPECT_EQ(c.GetRemaining(), 400u);
    Bytes out(2);
    int n = 1;
    bool hasData = false;
    c.ReadSamples(out.data(), n, hasData);
    // The next sample is number 400, whose low byte is 400 - 256 = 144.
    EXPECT_EQ(out[0], 400 % 256);

    // Behind the read end by more than the block holds: the block runs out.
    receiver.SetReadEndTime(FineSecond);
    c.CatchUpToReadEnd();
    EXPECT_EQ(c.GetRemaining(), 0u);
    EXPECT_EQ(c.GetConsumedBytes(), block.size());

    // Without a receiver nothing moves.
    HVKChannelT lone = DescribedChannel(8000);
    lone.SetBlockPosition(block.data(), 100);
    lone.CatchUpToReadEnd();
    EXPECT_EQ(lone.GetRemaining(), 50u);
}

TEST_F(ChannelReadingTest, TimesToSamples) {
    struct CaseT {
        std::uint32_t rate;
        std::uint64_t time;
        std::uint64_t samples;
    };
    // The result has to stay below 2^31 = 2147483648. 2147483 s at 1000 per second give
    // 2147483000, which fits; one second more gives 2147484000, and the answer is then 0, not the
    // largest value.
    const std::vector<CaseT> cases = {
        {1000, FineSecond / 2, 500},
        {48000, FineSecond - 1, 47999}, // rounded down
        {0, FineSecond, 0},             // no rate: no samples, no division
        {4000000000u, ~std::uint64_t(0), 0}, // far beyond 2^31 samples
        {1000, FineSecond * 2147483ull, 2147483000},
        {1000, FineSecond * 2147484ull, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.rate);
        HVKChannelT c = DescribedChannel(k.rate);
        EXPECT_EQ(c.TimeToSamples(k.time), k.samples);
    }
    HVKReceiverT receiver(nullptr);
    // Never described, so its rate is 0. The four samples of the block can still be read, but they
    // have no length in time, so neither the remaining time nor the read end can move.
    HVKChannelT none(3);
    none.SetReceiver(&receiver);
    Bytes block(8);
    none.SetBlockPosition(block.data(), 8);
    EXPECT_EQ(none.GetRemainingTime(), 0u);
    int n = 4;
    bool hasData = false;
    none.ReadSamples(nullptr, n, hasData);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(receiver.GetReadEndTime(), 0u);
    // Both calls turn a time into samples and must get through a rate of 0 without dividing by it.
    none.SetPacketEnd(FineSecond);
    none.CatchUpToReadEnd();
}

TEST_F(ChannelReadingTest, CompressedBlockRefusals) {
    const Bytes junk(64, 0x5A);
    struct CaseT {
        const char* name;
        std::uint32_t rate;
        std::uint32_t deviceWord;
        std::uint64_t duration;
        int code;
    };
    // The duration counts 1/8000 s, so 0xFFFF is about 8.19 s. At 2200000 samples per second that
    // makes 18022125 samples, or about 36 million bytes at two bytes each; half the rate at four
    // bytes comes to the same size. Code 160 refuses the request by its duration or size, and 544
    // reports bytes that didn't decode as needed.
    const std::vector<CaseT> cases = {
        {"no packet duration", 8000, 1, 0, 160},
        // 0xFFFF ticks at 2.2 MHz is more than a packet holds at two bytes.
        {"more than a packet holds", 2200000, 1, 0xFFFF, 160},
        {"more than a packet holds at four bytes", 1100000, 3, 0xFFFF, 160},
        {"no rate: bytes that are no block", 0, 1, 500, 544},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        HVKChannelT c = DescribedChannel(k.rate, k.deviceWord);
        EXPECT_EQ(c.DecodeCompressedBlock(junk.data(), static_cast<int>(junk.size()), k.duration),
                  k.code);
        // After a refusal there is nothing to read, so a caller that goes on can't take out junk
        // as samples.
        EXPECT_EQ(c.GetRemaining(), 0u);
    }
    // Bytes that are no block: a short decode or a refused header, never a read
    // past them.
    HVKChannelT c = DescribedChannel(16000);
    EXPECT_EQ(c.DecodeCompressedBlock(junk.data(), 5, 500), 544);
    EXPECT_EQ(c.DecodeCompressedBlock(nullptr, 0, 500), 544);
}

TEST_F(ChannelReadingTest, ShortDecodeIsUsedAsFarAsItGoes) {
    // One block of plainly stored 16-bit samples that ends after 20 of them.
    std::uint32_t words[16] = {};
    // The bit stream is used here to write a block by hand, so the exact point where its samples
    // stop is known.
    BitStreamT w(words, 16);
    w.Put(0, 8);  // format
    w.Put(0, 4);  // reserved
    w.Put(0, 4);  // size code: the samples still missing
    w.Put(0, 1);  // no constant bits
    w.Put(0, 1);  // stored plainly
    w.Put(1, 1);  // end of the zero run before the samples
    std::vector<std::int16_t> want;
    for (int i = 0; i < 20; ++i) {
        // Runs from -9000 to 12109, so negative samples are tested as well.
        want.push_back(static_cast<std::int16_t>(i * 1111 - 9000));
        // The cast keeps the sample's 16 bits. Without it, a negative value would be extended to
        // 32 bits with ones above those the field has room for.
        w.Put(static_cast<std::uint16_t>(want.back()), 16);
    }
    // 19 header bits and 20 * 16 sample bits make 339, rounded up to 43 bytes. Passing the true
    // length lets the decoder run out of data right after the last sample.
    const int bytes = static_cast<int>((w.Position() + 7) / 8);
    HVKChannelT c = DescribedChannel(16000);
    // A packet of 1/16 s wants 1000 samples.
    EXPECT_EQ(c.DecodeCompressedBlock(reinterpret_cast<const std::uint8_t*>(words), bytes, 500),
              544);
    ASSERT_EQ(c.GetRemaining(), 20u);
    // A copy reads from its own decode buffer, whatever becomes of the original.
    HVKChannelT copy = c;
    c = DescribedChannel(8000);
    // Has room for 40 samples; the 20 past the delivered ones are cut off before the comparison.
    std::vector<std::int16_t> got(40, 77);
    int n = 40;
    bool hasData = false;
    copy.ReadSamples(got.data(), n, hasData);
    EXPECT_EQ(n, 20);
    EXPECT_TRUE(hasData);
    got.resize(20);
    EXPECT_EQ(got, want);
}

// ---------------------------------------------------------------- writer-made recordings

struct ReadBackT {
    // Channels and samples are keyed by the channel number in the records. codes has one entry per
    // channel record, in reading order, so that a caller can check every answer.
    std::map<std::uint32_t, HVKChannelT> channels;
    std::map<std::uint32_t, Bytes> samples;
    std::vector<int> codes;
};

// Every record of every packet handed to its channel, samples taken out
// after each data packet.
ReadBackT ReadBack(const KitRecordingT& kit) {
    // The result is shared by all files, so a channel described in the first file is still known
    // in the second and its samples run on without a break.
    ReadBackT out;
    for (const auto& name : kit.files) {
        writertest::RecordingT r = writertest::ReadRecording(name);
        EXPECT_TRUE(r.Clean()) << name;
        for (std::size_t i = 0; i < r.Count(); ++i) {
            std::uint64_t duration = 0;
            std::vector<HVKChannelT*> touched;
            std::vector<Bytes> bodies; // raw blocks stay valid until the samples are out
            // Reserving up front means the list never moves its elements while the packet's
            // records are gone through, so the reference to the current body stays valid.
            bodies.reserve(r.Packet(i).Records.size());
            for (std::size_t k = 0; k < r.Packet(i).Records.size(); ++k) {
                const HVKRecordHeadT& head = r.Packet(i).Records[k];
                bodies.push_back(r.Body(i, k));
                const Bytes& body = bodies.back();
                // Tag 0 marks a record of the packet as a whole. Of these, only the duration
                // matters here, and it has to come before the compressed blocks, as a duration of
                // 0 makes their decoding fail with 160.
                if (head.FirstTag == 0) {
                    if (head.Type == HVK::rtCycleDuration && body.size() >= 2)
                        duration = HVK::GetU16(body.data());
                    continue;
                }
                // Creates the channel at its first record and finds it again later. Elements of a
                // map don't move when others are added, so the pointers kept in touched remain
                // valid.
                auto it = out.channels.try_emplace(head.FirstTag, head.FirstTag).first;
                HVKChannelT& c = it->second;
                HVKPacketHeaderT rec(head.Type, head.FirstTag, head.SecondTag);
                rec.SetBody(body.data(), static_cast<int>(body.size()));
                int code = 0;
                switch (head.Type) {
                case HVK::rtChannelDescription:
                    code = c.ReadDescriptionRecord(rec);
                    break;
                case HVK::rtGainFilter:
                    code = c.ReadSettingsRecord(rec);
                    break;
                case HVK::rtSensor:
                    // The meaning of the quantity code depends on the version, which stands in the
                    // packet's header and not in the record.
                    code = c.Sensor().ReadSensorRecord(rec, r.Packet(i).Header.Version);
                    break;
                case HVK::rtAmplitude:
                    code = c.AddAmplitudeRecord(rec);
                    break;
                case HVK::rtRawSamples:
                    c.SetBlockPosition(body.data(), static_cast<int>(body.size()));
                    touched.push_back(&c);
                    break;
                case HVK::rtCompressedSamples:
                    code = c.DecodeCompressedBlock(body.data(), static_cast<int>(body.size()),
                                                   duration);
                    touched.push_back(&c);
                    break;
                default:
                    break;
                }
                // Raw blocks and record types not handled above count as 0.
                out.codes.push_back(code);
            }
            // Samples are taken out only after all records of the packet were read, so a
            // description or setting in the same packet already applies to them.
            for (HVKChannelT* c : touched) {
                Bytes& to = out.samples[c->GetChannelNumber()];
                const std::size_t at = to.size();
                int n = static_cast<int>(c->GetRemaining());
                bool hasData = false;
                // Makes room for all that the channel says it holds. ReadSamples then sets n to
                // the number delivered, and the second resize drops any room left over.
                to.resize(at + std::size_t(n) * c->GetSampleWidth());
                c->ReadSamples(to.data() + at, n, hasData);
                EXPECT_TRUE(hasData);
                to.resize(at + std::size_t(n) * c->GetSampleWidth());
                // The bodies go away with this packet, so the channel must let go of its block
                // before the next one begins.
                c->ClearBlock();
            }
        }
    }
    return out;
}

class WriterRecordingTest : public ChannelReadingTest {
protected:
    ScopedManualClock clock;
    TempDirT dir{"pxchan"};
};

TEST_F(WriterRecordingTest, EverySampleAndDescriptionReadBack) {
    struct CaseT {
        const char* name;
        bool wide;
        bool compress;
        std::uint64_t splitSize;
    };
    // Covers both sample widths, raw and compressed. The last case also splits the recording,
    // which checks that channels and samples carry on from one file to the next.
    const std::vector<CaseT> cases = {
        {"16-bit raw", false, false, 0},
        {"16-bit compressed", false, true, 0},
        {"32-bit raw", true, false, 0},
        {"32-bit compressed, two files", true, true, 12000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        KitOptionsT o;
        o.wide = k.wide;
        o.compress = k.compress;
        o.cycles = 10;
        o.splitSize = k.splitSize;
        // The case's position in the list, 0 to 3, goes into the name, so the recordings don't
        // overwrite each other in the one directory.
        o.baseName = std::string("rec") + std::to_string(&k - cases.data());
        o.descriptions = {"left", "right"};
        // The second channel has a sensor with nothing filled in, so the empty values have to
        // survive the round trip as well.
        o.sensors = {{7, "ICP", "S-1", 0.01}, {}};
        const KitRecordingT kit = WriteRecording(dir, o);
        ASSERT_FALSE(kit.failed);
        // Makes sure that the size limit really split the recording; with a single file the case
        // would prove nothing about splitting.
        if (k.splitSize > 0) {
            EXPECT_GE(kit.files.size(), 2u);
        }
        const ReadBackT back = ReadBack(kit);
        for (int code : back.codes)
            EXPECT_EQ(code, 0);
        ASSERT_EQ(back.channels.size(), kit.channels.size());
        for (const KitChannelT& want : kit.channels) {
            SCOPED_TRACE(want.number);
            const HVKChannelT& c = back.channels.at(want.number);
            EXPECT_EQ(c.GetDeviceWord(), want.deviceWord);
            EXPECT_EQ(c.GetSerialNumber(), want.serial);
            EXPECT_EQ(c.GetSampleWidth(), want.sampleWidth);
            EXPECT_EQ(c.GetSampleRate(), want.sampleRate);
            EXPECT_EQ(c.GetDescriptionText(), want.description);
            EXPECT_EQ(c.Sensor().GetQuantity(), want.sensor.quantity);
            EXPECT_EQ(c.Sensor().GetSerial(), want.sensor.serial);
            EXPECT_EQ(c.GetConfigBytes(), Bytes{0}); // the writer never sends them
            // Stops here if the channel has no samples at all, since the lookup on the next line
            // would throw.
            ASSERT_TRUE(back.samples.count(want.number));
            // Compared as a plain truth value, so that a failure prints the two sizes and not
            // every byte of both buffers.
            EXPECT_TRUE(back.samples.at(want.number) == want.samples)
                << back.samples.at(want.number).size() << " bytes read, "
                << want.samples.size() << " written";
        }
    }
}

} // namespace
