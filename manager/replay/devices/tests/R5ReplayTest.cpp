// The replay device of the 16-bit front ends: models, the reads it does not
// offer, and the recorded samples delivered unchanged.
#include "ZDR5Replay.h"

#include "HVKRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kRate = 10000;

// A started device with channel ch bound to a recorded 16-bit channel.
struct BoundR5T {
    explicit BoundR5T(unsigned char channel = 0) : device(2), ch(channel) {
        recorded.SetDevice(2, 815);
        recorded.SetSampleRate(kRate);
        EXPECT_EQ(recorded.GetSampleWidth(), 2u);
        EXPECT_EQ(device.SetChannelInput(ch, &recorded), 0);
        EXPECT_EQ(device.StartDAQ(ch, kRate, false), 0);
    }
    void Block(const std::vector<short>& s) {
        samples = s;
        recorded.SetBlockPosition(reinterpret_cast<const std::uint8_t*>(samples.data()),
                                  static_cast<int>(2 * samples.size()));
    }
    std::vector<short> Read(unsigned int n) {
        std::vector<short> out(n, -7);
        EXPECT_EQ(device.GetData(ch, out.data(), n), 0);
        out.resize(n);
        return out;
    }
    ZDR5Replay device;
    HVKChannelT recorded{3};
    std::vector<short> samples;
    unsigned char ch;
};

TEST(R5ReplayModels, TextsRatesAndChannelDefaults) {
    struct Row {
        std::uint32_t code;
        const char* shortDescr;
        const char* descr;
        double aaCutOff;
    } rows[] = {
        {0, "ZDR5m", "Zondar R5m", 1000},
        {2, "ZDR5", "Zondar R5", 2000},
        {0x00010002, "ZDR5", "Zondar R5", 2000},
        {1, "Unknown", "Unknown Device", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        ZDR5Replay d(r.code);
        EXPECT_EQ(std::string(d.GetShortDescr().c_str()), r.shortDescr);
        EXPECT_EQ(std::string(d.GetDescr().c_str()), r.descr);
        EXPECT_EQ(d.GetAATPCutOffFreq(), r.aaCutOff);
        EXPECT_EQ(d.GetADCSampleRate(), 10000.0);
        EXPECT_EQ(d.GetTransferMethod(), 0);
        EXPECT_EQ(d.GetNumCh(), 2);
        EXPECT_EQ(d.GetCompany(), (r.code >> 16) & 0xFF);
        EXPECT_EQ(d.GetYear(), 4);
        EXPECT_EQ(d.GetSN(), 1u);
        for (unsigned char ch = 0; ch < 2; ++ch) {
            for (unsigned char g = 0; g < 4; ++g) {
                float m = 0.0f;
                ASSERT_EQ(d.GetChMultiplier(ch, g, m), 0);
                EXPECT_EQ(m, 0.30517578125f);
            }
            double fullScale = 0, maxInput = 0, underload = 0;
            d.GetChDynamicRange(ch, fullScale, maxInput, underload);
            EXPECT_EQ(fullScale, 32768.0);
            EXPECT_EQ(maxInput, 10000.0);
            EXPECT_FLOAT_EQ(static_cast<float>(underload), 0.01f);
            double date = 0;
            d.GetChCalDate(ch, date);
            EXPECT_EQ(date, -1.0);
        }
        // The maximum rate is 10240 samples a second.
        EXPECT_EQ(d.StartDAQ(0, 10240.5, false), -100);
        EXPECT_EQ(d.StartDAQ(0, 10240.0, false), 0);
    }
}

TEST(R5ReplayModels, FloatTenBitAndConfigurationAreNotOffered) {
    BoundR5T r;
    r.Block({1, 2, 3});
    float f[3] = {};
    unsigned int n = 3;
    FrameDataPropertiesT props;
    EXPECT_EQ(r.device.GetData(0, f, n, props), -107);
    EXPECT_EQ(n, 0u);
    short s[3] = {};
    n = 3;
    EXPECT_EQ(r.device.GetData10(0, s, n), -107);
    EXPECT_EQ(n, 0u);
    const std::uint8_t item[8] = {0x0A, 0x80, 8, 0};
    EXPECT_EQ(r.device.ApplyConfigData(0, item, sizeof item), -107);
    // Nothing was consumed by the refused reads.
    EXPECT_EQ(r.Read(3), (std::vector<short>{1, 2, 3}));
}

TEST(R5ReplayRead, RecordedSamplesUnchangedFrameAfterFrame) {
    BoundR5T r(1);
    r.Block({-32768, 32767, 0, 1, -1, 12345, 7});
    EXPECT_EQ(r.Read(3), (std::vector<short>{-32768, 32767, 0}));
    EXPECT_TRUE(r.device.IsChannelValid(1));
    // The block runs out: the frame is short.
    EXPECT_EQ(r.Read(10), (std::vector<short>{1, -1, 12345, 7}));
    EXPECT_EQ(r.Read(2), (std::vector<short>{}));
}

TEST(R5ReplayRead, BlockWithoutSamplesGivesZerosAndNotValid) {
    BoundR5T r;
    r.recorded.ClearBlock();
    // A gap of 3 ms in the recording: 30 samples without data.
    r.recorded.SetPacketEnd(3 * ZDReplay::TicksPerSecond / 1000);
    EXPECT_EQ(r.Read(4), (std::vector<short>{0, 0, 0, 0}));
    EXPECT_FALSE(r.device.IsChannelValid(0));
    r.Block({9, 8});
    EXPECT_EQ(r.Read(2), (std::vector<short>{9, 8}));
    EXPECT_TRUE(r.device.IsChannelValid(0));
}

TEST(R5ReplayRead, SkippedBlankedRangeIsFilledFromLaterSamples) {
    BoundR5T r;
    // The first tick of sample k (a sample is 52428.8 ticks long).
    auto at = [](std::uint64_t k) {
        return FixedRateCounterT<524288000>(
            static_cast<std::int64_t>((k * ZDReplay::TicksPerSecond + kRate - 1) / kRate));
    };
    BlankedIntervalSetT blanked;
    blanked.Add({at(1), at(3)});
    r.device.SetBlankingMode(ZDReplay::bmSkip);
    r.device.SetBlankedIntervals(0, blanked);
    r.device.SetPosition(0, 0);
    r.Block({10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(r.Read(4), (std::vector<short>{10, 13, 14, 15}));
    r.device.SetBlankingMode(ZDReplay::bmZeros);
    r.Block({10, 11, 12, 13});
    r.device.SetBlankedIntervals(0, blanked);
    r.device.SetPosition(0, 0);
    EXPECT_EQ(r.Read(4), (std::vector<short>{10, 0, 0, 13}));
    EXPECT_FALSE(r.device.IsChannelValid(0));
}

} // namespace
