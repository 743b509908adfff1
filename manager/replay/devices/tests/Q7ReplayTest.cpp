// The replay device of the two-channel USB front ends: models, trigger
// settings, configuration items, the correction filters against scipy, and
// the float, trigger and 10-bit reads of recorded words, with blanked ranges.
#include "ZDQ7Replay.h"

#include "DataTable.h"
#include "HVKCryptoBox.h"
#include "HVKRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kNoCorrection = 0x01000000u;
constexpr std::uint64_t kT = ZDReplay::TicksPerSecond;

class Q7ProbeT : public ZDQ7Replay {
public:
    using ZDQ7Replay::comparatorState;
    using ZDQ7Replay::lowerLevel;
    using ZDQ7Replay::offsets;
    using ZDQ7Replay::upperLevel;
    using ZDQ7Replay::ZDQ7Replay;

    float Multiplier(unsigned char ch, unsigned char g) {
        float m = 0.0f;
        GetChMultiplier(ch, g, m);
        return m;
    }
};

// ---- configuration items as a front end stores them

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutFloat(std::vector<std::uint8_t>& b, std::size_t at, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(b, at, bits);
}

// An item of the given type and length; the CRC-32 is filled in by Seal.
std::vector<std::uint8_t> Item(std::uint16_t type, std::uint16_t length) {
    std::vector<std::uint8_t> b(length, 0);
    Put16(b, 0, type);
    Put16(b, 2, length);
    return b;
}
std::vector<std::uint8_t> Seal(std::vector<std::uint8_t> b) {
    std::uint32_t crc = HVKCryptoBox::CalculateCRC32(b.data(), 4);
    crc = HVKCryptoBox::UpdateCRC32(b.data() + 8, static_cast<std::uint32_t>(b.size() - 8), crc);
    Put32(b, 4, crc);
    return b;
}
std::vector<std::uint8_t> IdentityItem(std::uint32_t version) {
    auto b = Item(0x800A, 32);
    Put32(b, 8, version);
    Put32(b, 12, 4711);
    b[16] = 12;
    b[20] = 1;
    return Seal(b);
}
struct GainEntryT {
    unsigned gain;
    float offset;
    float multiplier;
};
std::vector<std::uint8_t> GainTableItem(unsigned char ch, const std::vector<GainEntryT>& entries) {
    auto b = Item(0x800D, static_cast<std::uint16_t>(20 + 16 * entries.size()));
    b[9] = ch;
    Put16(b, 10, static_cast<std::uint16_t>(entries.size()));
    b[14] = 0x08;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        b[20 + 16 * e] = static_cast<std::uint8_t>(entries[e].gain);
        PutFloat(b, 20 + 16 * e + 4, entries[e].offset);
        PutFloat(b, 20 + 16 * e + 8, entries[e].multiplier);
    }
    return Seal(b);
}
// One scale element with its factor.
std::vector<std::uint8_t> ScaleItem(unsigned char ch, float scale) {
    auto b = Item(0x8010, 24);
    b[9] = ch;
    Put16(b, 10, 1);
    b[12] = 2;
    b[13] = 8 | 2;
    PutFloat(b, 16, scale);
    return Seal(b);
}
std::vector<std::uint8_t> Join(const std::vector<std::vector<std::uint8_t>>& items) {
    std::vector<std::uint8_t> all;
    for (const auto& i : items)
        all.insert(all.end(), i.begin(), i.end());
    return all;
}

// ---- recorded words

// Analog value a (24 bits), digital bit d, five auxiliary bits x.
std::int32_t Word(std::int32_t a, bool d, unsigned x, unsigned char ch = 0) {
    std::uint32_t w = static_cast<std::uint32_t>(a) << 8;
    if (d)
        w |= ch == 0 ? 0x20u : 0x80u;
    return static_cast<std::int32_t>(w | (x & 0x1F));
}
// The pair of words that carries the 10-bit value v.
void AuxPair(std::vector<std::int32_t>& w, unsigned v) {
    w.push_back(Word(0, false, v & 0x1F));
    w.push_back(Word(0, false, (v >> 5) & 0x1F));
}

// A recorded 32-bit channel whose pending block is the words given.
struct RecordedWordsT {
    explicit RecordedWordsT(std::uint32_t rate = 48000) {
        channel.SetDevice(3, 4711);
        channel.SetSampleRate(rate);
    }
    void Block(const std::vector<std::int32_t>& w) {
        words = w;
        channel.SetBlockPosition(reinterpret_cast<const std::uint8_t*>(words.data()),
                                 static_cast<int>(4 * words.size()));
    }
    HVKChannelT channel{1};
    std::vector<std::int32_t> words;
};

// A started device with channel ch bound to a recording.
struct BoundQ7T {
    explicit BoundQ7T(std::uint32_t code = 3, unsigned char ch = 0, std::uint32_t rate = 48000)
        : device(code), recorded(rate), ch(ch) {
        EXPECT_EQ(device.SetChannelInput(ch, &recorded.channel), 0);
        EXPECT_EQ(device.StartDAQ(ch, rate, false), 0);
    }
    std::vector<float> Floats(unsigned int n, int expect = 0) {
        std::vector<float> out(n, -1.0f);
        FrameDataPropertiesT props;
        EXPECT_EQ(device.GetData(ch, out.data(), n, props), expect);
        out.resize(n);
        return out;
    }
    std::vector<short> Bits(unsigned int n) {
        std::vector<short> out(n, -1);
        EXPECT_EQ(device.GetData(ch, out.data(), n), 0);
        out.resize(n);
        return out;
    }
    std::vector<short> Aux(unsigned int n) {
        std::vector<short> out(n, -1);
        EXPECT_EQ(device.GetData10(ch, out.data(), n), 0);
        out.resize(n);
        return out;
    }
    Q7ProbeT device;
    RecordedWordsT recorded;
    unsigned char ch;
};

// ---------------------------------------------------------------- models

TEST(Q7ReplayModels, TextsRatesCornersAndFilterByTypeCode) {
    struct Row {
        std::uint32_t code;
        const char* shortDescr;
        const char* descr;
        double maxRate;
        double aaCutOff;
        unsigned hpCount;
        float hp0;
        bool filter;
    } rows[] = {
        {3, "ZDQ7", "Zondar Q7", 96000, 40000, 2, 0.1f, true},
        {5, "ZDK6", "Zondar K6", 8000, 3200, 2, 0.1f, false},
        {6, "ZDP3", "Zondar P3", 96000, 40000, 1, 1.0f, true},
        {7, "ZDW8", "Zondar W8", 8000, 3200, 1, 1.0f, false},
        {4, "Unknown", "Unknown Device", 96000, 40000, 2, 0.1f, true},
        {3 | kNoCorrection, "ZDQ7", "Zondar Q7", 96000, 40000, 2, 0.1f, false},
        {0x00020003, "ZDQ7", "Zondar Q7", 96000, 40000, 2, 0.1f, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        Q7ProbeT d(r.code);
        EXPECT_EQ(std::string(d.GetShortDescr().c_str()), r.shortDescr);
        EXPECT_EQ(std::string(d.GetDescr().c_str()), r.descr);
        EXPECT_EQ(d.GetADCSampleRate(), r.maxRate);
        EXPECT_EQ(d.GetAATPCutOffFreq(), r.aaCutOff);
        EXPECT_EQ(d.IsCorrectionFilterOn(), r.filter);
        EXPECT_EQ(d.IsNoCorrection(), (r.code & kNoCorrection) != 0);
        EXPECT_EQ(d.GetCachedProductID(), static_cast<std::int32_t>(r.code & 0xFFFF));
        EXPECT_EQ(d.GetCompany(), (r.code >> 16) & 0xFF);
        EXPECT_EQ(d.GetTransferMethod(), 1);
        EXPECT_EQ(d.GetNumCh(), 2);
        EXPECT_FALSE(d.CanChangeGain());
        EXPECT_EQ(d.GetVersion(), 1u);
        EXPECT_EQ(d.GetSN(), 1u);
        EXPECT_EQ(d.GetYear(), 10);
        // The rate above the model's maximum is refused.
        EXPECT_EQ(d.StartDAQ(0, r.maxRate + 1.0, false), -100);
        for (unsigned char ch = 0; ch < 2; ++ch) {
            const float* corners = nullptr;
            unsigned count = 0;
            ASSERT_EQ(d.GetChf_HP_3db_Data(ch, corners, count), 0);
            EXPECT_EQ(count, r.hpCount);
            EXPECT_FLOAT_EQ(corners[0], r.hp0);
            float lp = 0.0f;
            d.GetChf_LP(ch, 0, lp);
            EXPECT_EQ(lp, static_cast<float>(r.aaCutOff));
            for (unsigned char g = 0; g < 4; ++g)
                EXPECT_EQ(d.Multiplier(ch, g), 0.0018371992111206052f);
            double fullScale = 0, maxInput = 0, underload = 0;
            d.GetChDynamicRange(ch, fullScale, maxInput, underload);
            EXPECT_EQ(fullScale, 8388608.0);
            EXPECT_EQ(maxInput, 8000.0);
            double date = 0;
            d.GetChCalDate(ch, date);
            EXPECT_EQ(date, -1.0);
            bool analog = true, falling = true;
            double x = 0, h = 0;
            ASSERT_EQ(d.GetTriggerSettings(ch, analog, falling, x, h), 0);
            EXPECT_FALSE(analog);
            EXPECT_FALSE(falling);
            EXPECT_EQ(x, 2.0);
            EXPECT_EQ(h, 1.0);
        }
    }
}

// ---------------------------------------------------------------- trigger settings

TEST(Q7ReplayTrigger, ThresholdClampAndComparatorLevels) {
    struct Row {
        std::uint32_t code;
        int ch;
        bool falling;
        double threshold;
        double hysteresis;
        double stored;
        int upper;
        int lower;
    } rows[] = {
        {3, 0, false, 2.0, 1.0, 2.0, 188, 94},
        {3, 0, true, 2.0, 1.0, 2.0, 282, 188},
        {3, 0, false, 50.0, 1.0, 10.9, 1024, 930},
        {3, 1, false, -4.0, 0.0, 0.0, 0, 0},
        {6, 0, false, 50.0, 1.0, 36.3, 1024, 1009},
        {6, 1, false, 50.0, 1.0, 10.9, 1024, 930},
        {7, 0, false, -40.0, 0.0, -33.0, 0, 0},
        {5, 0, false, 50.0, 1.0, 10.9, 1024, 930},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.code << " ch " << r.ch << " x " << r.threshold);
        Q7ProbeT d(r.code);
        ASSERT_EQ(d.SetTriggerSettings(r.ch, 1, r.falling ? 1 : 0, r.threshold, r.hysteresis), 0);
        bool analog = false, falling = false;
        double x = 0, h = 0;
        ASSERT_EQ(d.GetTriggerSettings(static_cast<unsigned char>(r.ch), analog, falling, x, h), 0);
        EXPECT_TRUE(analog);
        EXPECT_EQ(falling, r.falling);
        EXPECT_DOUBLE_EQ(x, r.stored);
        EXPECT_EQ(h, r.hysteresis);
        EXPECT_EQ(d.upperLevel[r.ch], r.upper);
        EXPECT_EQ(d.lowerLevel[r.ch], r.lower);
    }
}

TEST(Q7ReplayTrigger, BadChannelsAndValuesAreRefusedWithoutChange) {
    Q7ProbeT d(3);
    EXPECT_EQ(d.SetTriggerSettings(2, 1, 0, 2.0, 1.0), -100);
    EXPECT_EQ(d.SetTriggerSettings(-1, 1, 0, 2.0, 1.0), -100);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(d.SetTriggerSettings(0, 1, 0, nan, 1.0), -100);
    EXPECT_EQ(d.SetTriggerSettings(0, 1, 0, 2.0, inf), -100);
    // A huge hysteresis still gives levels, not an undefined conversion.
    EXPECT_EQ(d.SetTriggerSettings(1, 1, 1, 2.0, 1e300), 0);
    bool analog = false, falling = false;
    double x = 0, h = 0;
    EXPECT_EQ(d.GetTriggerSettings(2, analog, falling, x, h), -100);
    ASSERT_EQ(d.GetTriggerSettings(0, analog, falling, x, h), 0);
    EXPECT_FALSE(analog);
    EXPECT_EQ(d.upperLevel[0], 188);
    EXPECT_EQ(d.lowerLevel[0], 94);
}

// ---------------------------------------------------------------- configuration

TEST(Q7ReplayConfig, IdentityVersionSwitchesTheCorrectionFilter) {
    struct Row {
        std::uint32_t version;
        bool filter;
        bool noCorrection;
    } rows[] = {{0, false, false}, {1, false, false}, {2, true, false},
                {3, true, false},  {4, true, false},  {5, false, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        Q7ProbeT d(3);
        const auto block = IdentityItem(r.version);
        ASSERT_EQ(d.ApplyConfigData(0, block.data(), block.size()), 0);
        EXPECT_EQ(d.IsCorrectionFilterOn(), r.filter);
        EXPECT_EQ(d.IsNoCorrection(), r.noCorrection);
        EXPECT_EQ(d.GetVersion(), r.version);
        EXPECT_EQ(d.GetSN(), 4711u);
        EXPECT_EQ(d.GetYear(), 60);
        EXPECT_EQ(d.GetCompany(), 1);
    }
    // A device made without the filter never gets it from an identity.
    Q7ProbeT low(5);
    const auto block = IdentityItem(3);
    ASSERT_EQ(low.ApplyConfigData(0, block.data(), block.size()), 0);
    EXPECT_FALSE(low.IsCorrectionFilterOn());
}

TEST(Q7ReplayConfig, GainTableAndScaleReachCalibrationOfTheirChannelOnly) {
    Q7ProbeT d(3);
    const auto block = Join({GainTableItem(1, {{0, 10.0f, 0.002f}, {2, -7.5f, 0.0005f}, {9, 1, 1}}),
                             ScaleItem(1, 2.0f), GainTableItem(0, {{1, 99.0f, 0.5f}})});
    ASSERT_EQ(d.ApplyConfigData(1, block.data(), block.size()), 0);
    float factor = 0, offset = 0;
    // The exporters reach it through the calibration interface.
    ReplayCalibrationT& calibration = d;
    ASSERT_EQ(calibration.GetChannelCalibration(1, 0, factor, offset), 0);
    EXPECT_EQ(factor, 0.004f);
    EXPECT_EQ(offset, 10.0f);
    ASSERT_EQ(d.GetChannelCalibration(1, 2, factor, offset), 0);
    EXPECT_EQ(factor, 0.001f);
    EXPECT_EQ(offset, -7.5f);
    // Gain 1 of channel 1 keeps its default; channel 0's item was not ours.
    ASSERT_EQ(d.GetChannelCalibration(1, 1, factor, offset), 0);
    EXPECT_EQ(factor, 2.0f * 0.0018371992111206052f);
    ASSERT_EQ(d.GetChannelCalibration(0, 1, factor, offset), 0);
    EXPECT_EQ(offset, 0.0f);
    EXPECT_EQ(factor, 0.0018371992111206052f);
    EXPECT_EQ(d.GetChannelCalibration(2, 0, factor, offset), -100);
    EXPECT_EQ(d.GetChannelCalibration(0, 4, factor, offset), -100);
}

TEST(Q7ReplayConfig, BadBlocksEndTheWalk) {
    auto badCrc = IdentityItem(3);
    badCrc[9] ^= 1;
    auto shortIdentity = Seal(Item(0x800A, 24));
    auto shortGain = Seal(Item(0x800D, 16));
    auto shortScale = Seal(Item(0x8010, 8));
    const auto gain = GainTableItem(0, {{0, 5.0f, 1.0f}});
    struct Row {
        const char* name;
        std::vector<std::uint8_t> block;
        int result;
        float offsetAfter; // gain 0 of channel 0
    } rows[] = {
        {"crc", Join({gain, badCrc}), -110, 5.0f},
        {"short identity", Join({gain, shortIdentity}), -110, 5.0f},
        {"short gain table", Join({shortGain, gain}), -110, 0.0f},
        {"short scale", Join({gain, shortScale}), -110, 5.0f},
        {"three bytes left", Join({gain, {1, 2, 3}}), -110, 5.0f},
        {"unknown item passed over", Join({Seal(Item(0x8033, 12)), Item(0x0042, 6), gain}), 0,
         5.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Q7ProbeT d(3);
        EXPECT_EQ(d.ApplyConfigData(0, r.block.data(), r.block.size()), r.result);
        EXPECT_EQ(d.offsets[0][0], r.offsetAfter);
    }
    Q7ProbeT d(3);
    EXPECT_EQ(d.ApplyConfigData(2, gain.data(), gain.size()), -100);
    EXPECT_EQ(d.ApplyConfigData(0, nullptr, 0), 0);
}

// ---------------------------------------------------------------- float frames

// Frames of varying length and gain through the correction filters, against
// scipy's lfilter with carried state (one per filter).
TEST(Q7ReplayFloat, CorrectionFiltersMatchTheOracleOverFramesAndGains) {
    float offsets[4] = {};
    std::vector<std::pair<int, std::vector<std::int32_t>>> frames;
    std::vector<std::vector<float>> expected;
    ASSERT_TRUE(testdata::ForEachRow(std::string(PX_TEST_DATA_DIR) + "/correction_filter.txt",
                                     [&](const std::string& tag, std::istream& f) {
                                         if (tag == "offset") {
                                             int g;
                                             f >> g >> offsets[g];
                                         } else if (tag == "frame") {
                                             int g;
                                             f >> g;
                                             frames.push_back({g, {}});
                                             testdata::AppendFields(f, frames.back().second);
                                         } else if (tag == "expect") {
                                             expected.emplace_back();
                                             testdata::AppendFields(f, expected.back());
                                         }
                                     }));
    ASSERT_EQ(frames.size(), expected.size());
    ASSERT_GT(frames.size(), 3u);

    BoundQ7T q(3, 1);
    std::vector<GainEntryT> table;
    for (unsigned g = 0; g < 4; ++g)
        table.push_back({g, offsets[g], 0.001f});
    const auto block = GainTableItem(1, table);
    ASSERT_EQ(q.device.ApplyConfigData(1, block.data(), block.size()), 0);
    ASSERT_TRUE(q.device.IsCorrectionFilterOn());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(q.device.SetGain(1, static_cast<unsigned char>(frames[i].first), true), 1);
        q.recorded.Block(frames[i].second);
        const auto got = q.Floats(static_cast<unsigned>(frames[i].second.size()));
        ASSERT_EQ(got.size(), expected[i].size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], expected[i][k], 1e-6 * std::fabs(expected[i][k]) + 1e-3) << k;
        EXPECT_TRUE(q.device.IsChannelValid(1));
    }
}

TEST(Q7ReplayFloat, WithoutFilterValuesAreCountsLessTheGainOffset) {
    for (std::uint32_t code : {3u | kNoCorrection, 5u}) {
        SCOPED_TRACE(code);
        BoundQ7T q(code, 0, 8000);
        const auto block = GainTableItem(0, {{0, 0.5f, 1.0f}, {3, -100.0f, 1.0f}});
        ASSERT_EQ(q.device.ApplyConfigData(0, block.data(), block.size()), 0);
        q.recorded.Block({Word(-4194304, true, 3), Word(4194303, false, 0), Word(-1, false, 31)});
        EXPECT_EQ(q.Floats(3), (std::vector<float>{-4194304.5f, 4194302.5f, -1.5f}));
        ASSERT_EQ(q.device.SetGain(0, 3, true), 1);
        q.recorded.Block({Word(7, false, 0)});
        EXPECT_EQ(q.Floats(1), std::vector<float>{107.0f});
    }
}

TEST(Q7ReplayFloat, FrameLargerThanTheSampleBufferIsRefused) {
    BoundQ7T q(7, 0, 8000);
    std::vector<std::int32_t> words(8001, Word(1, false, 0));
    q.recorded.Block(words);
    q.Floats(8001, -113);
    // The samples stay for a frame that fits.
    EXPECT_EQ(q.Floats(8000).size(), 8000u);
}

TEST(Q7ReplayFloat, NullBufferConsumesAndFeedsTheTriggerRead) {
    BoundQ7T q(3 | kNoCorrection);
    q.recorded.Block({Word(1, true, 0), Word(2, false, 0), Word(3, true, 0), Word(4, true, 0)});
    unsigned int n = 2;
    FrameDataPropertiesT props;
    props.PeakRaw = 42.0f;
    ASSERT_EQ(q.device.GetData(0, static_cast<float*>(nullptr), n, props), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(props.PeakRaw, 42.0f);
    EXPECT_EQ(q.Bits(5), (std::vector<short>{1, 0}));
    EXPECT_EQ(q.Floats(2), (std::vector<float>{3.0f, 4.0f}));
}

// ---------------------------------------------------------------- trigger and 10-bit reads

TEST(Q7ReplaySecondReads, ChecksBeforeAnySample) {
    Q7ProbeT d(3);
    short v[4] = {};
    unsigned int n = 4;
    EXPECT_EQ(d.GetData(0, v, n), -110);
    EXPECT_EQ(d.GetData10(2, v, n = 4), -100);
    ASSERT_EQ(d.StartDAQ(0, 1000.0, false), 0);
    EXPECT_EQ(d.GetData(0, static_cast<short*>(nullptr), n = 4), -112);
    EXPECT_EQ(d.GetData10(0, static_cast<short*>(nullptr), n = 4), -112);
    // Unbound: zeros, and the channel's valid flag is the float read's.
    EXPECT_EQ(d.GetData(0, v, n = 4), 0);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(v[3], 0);
    // Bound but before the first float read: nothing to take.
    RecordedWordsT rec;
    rec.Block({Word(1, true, 1), Word(1, true, 1)});
    ASSERT_EQ(d.SetChannelInput(0, &rec.channel), 0);
    EXPECT_EQ(d.GetData(0, v, n = 4), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(d.GetData10(0, v, n = 4), 0);
    EXPECT_EQ(n, 0u);
}

TEST(Q7ReplaySecondReads, DigitalBitPerChannelAndFallingInversion) {
    for (unsigned char ch : {0, 1}) {
        for (bool falling : {false, true}) {
            SCOPED_TRACE(::testing::Message() << int(ch) << falling);
            BoundQ7T q(3, ch);
            ASSERT_EQ(q.device.SetTriggerSettings(ch, 0, falling ? 1 : 0, 2.0, 1.0), 0);
            // The other channel's bit and the auxiliary bits do not count.
            q.recorded.Block({Word(0, true, 0, ch), Word(0, true, 0, 1 - ch), Word(5, false, 31, ch),
                              Word(-5, true, 31, ch)});
            q.Floats(4);
            const short f = falling ? 1 : 0;
            EXPECT_EQ(q.Bits(4), (std::vector<short>{short(1 ^ f), f, f, short(1 ^ f)}));
            // The trigger read takes nothing: a second one gives the same.
            EXPECT_EQ(q.Bits(3), (std::vector<short>{short(1 ^ f), f, f}));
        }
    }
}

TEST(Q7ReplaySecondReads, AnalogComparatorWithHysteresisAcrossFrames) {
    BoundQ7T q;
    // Rising edge: upper 188, lower 94.
    ASSERT_EQ(q.device.SetTriggerSettings(0, 1, 0, 2.0, 1.0), 0);
    std::vector<std::int32_t> w;
    for (unsigned v : {100u, 188u, 189u, 188u, 94u, 93u, 94u, 1023u})
        AuxPair(w, v);
    q.recorded.Block(w);
    q.Floats(16);
    EXPECT_EQ(q.Bits(16),
              (std::vector<short>{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(q.device.comparatorState[0], 1);
    // The state carries into the next frame; falling inverts the output.
    w.clear();
    AuxPair(w, 150);
    AuxPair(w, 50);
    q.recorded.Block(w);
    q.Floats(4);
    EXPECT_EQ(q.Bits(4), (std::vector<short>{1, 1, 0, 0}));
    ASSERT_EQ(q.device.SetTriggerSettings(0, 1, 1, 2.0, 1.0), 0);
    w.clear();
    AuxPair(w, 282);
    AuxPair(w, 283);
    q.recorded.Block(w);
    q.Floats(4);
    EXPECT_EQ(q.Bits(4), (std::vector<short>{1, 1, 0, 0}));
    // Starting the channel again resets the state.
    ASSERT_EQ(q.device.StopDAQ(0), 0);
    ASSERT_EQ(q.device.StartDAQ(0, 48000, false), 0);
    EXPECT_EQ(q.device.comparatorState[0], 0);
}

TEST(Q7ReplaySecondReads, OddFrameEndsOnTheComparatorState) {
    BoundQ7T q;
    ASSERT_EQ(q.device.SetTriggerSettings(0, 1, 0, 2.0, 1.0), 0);
    std::vector<std::int32_t> w;
    AuxPair(w, 10);
    AuxPair(w, 500);
    // A lone word whose auxiliary bits alone would read high.
    w.push_back(Word(0, true, 31));
    q.recorded.Block(w);
    q.Floats(5);
    EXPECT_EQ(q.Bits(5), (std::vector<short>{0, 0, 1, 1, 1}));
    w.clear();
    AuxPair(w, 10);
    w.push_back(Word(0, false, 0));
    q.recorded.Block(w);
    q.Floats(3);
    EXPECT_EQ(q.Bits(3), (std::vector<short>{0, 0, 0}));
}

TEST(Q7ReplaySecondReads, TenBitValuesOfPairs) {
    BoundQ7T q(3, 1);
    std::vector<std::int32_t> w;
    for (unsigned v : {0u, 1u, 31u, 32u, 1023u, 682u})
        AuxPair(w, v);
    w.push_back(Word(0, false, 31));
    q.recorded.Block(w);
    q.Floats(13);
    EXPECT_EQ(q.Aux(10), (std::vector<short>{0, 1, 31, 32, 1023, 682}));
    EXPECT_EQ(q.Aux(2), (std::vector<short>{0, 1}));
}

// The second read of a frame blanks the samples the float read blanked and
// delivers as many, in either blanking mode, also when the frame needed
// more than one pass; a 10-bit value goes with the first sample of its pair.
TEST(Q7ReplaySecondReads, FollowTheFloatReadsBlanking) {
    constexpr std::uint32_t rate = 1000;
    const std::uint64_t tick = kT / rate;
    struct Row {
        int mode;
        std::uint64_t from, to; // blanked samples (indexes from position 0)
        unsigned frame;
        std::vector<float> floats;
        std::vector<short> bits;
        std::vector<short> aux;
        std::uint64_t position; // after the frame
    } rows[] = {
        {2, 2, 4, 6, {0, 1, 0, 0, 4, 5}, {1, 0, 0, 0, 1, 0}, {32, 0, 164}, 6 * tick + 1},
        {3, 2, 4, 6, {0, 1, 4, 5, 6, 7}, {1, 0, 1, 0, 1, 0}, {32, 164, 230}, 8 * tick + 2},
        {3, 0, 3, 4, {3, 4, 5, 6}, {0, 1, 0, 1}, {164}, 7 * tick + 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.mode << " " << r.from);
        BoundQ7T q(3 | kNoCorrection, 0, rate);
        BlankedIntervalSetT blanked;
        blanked.Add({FixedRateCounterT<524288000>(static_cast<std::int64_t>(r.from * tick)),
                     FixedRateCounterT<524288000>(static_cast<std::int64_t>(r.to * tick))});
        q.device.SetBlankingMode(r.mode);
        q.device.SetBlankedIntervals(0, blanked);
        q.device.SetPosition(0, 0);
        std::vector<std::int32_t> w;
        for (int k = 0; k < 12; ++k)
            w.push_back(Word(k, k % 2 == 0, static_cast<unsigned>(k)));
        q.recorded.Block(w);
        EXPECT_EQ(q.Floats(r.frame), r.floats);
        EXPECT_EQ(q.device.GetReplayChannel(0)->position, r.position);
        EXPECT_EQ(q.Bits(r.frame), r.bits);
        EXPECT_EQ(q.Aux(r.frame), r.aux);
        // Only the float read moves the channel on.
        EXPECT_EQ(q.device.GetReplayChannel(0)->position, r.position);
    }
}

} // namespace
