// The eight-channel unit's replay device: its set-up, analog and trigger
// frames, and the items of its recorded configuration block.
#include "ReplayDeviceKit.h"
#include "SRXReplay.h"

#include "HVKCryptoBox.h"

#include <gtest/gtest.h>

using namespace replaykit;

namespace {

TEST(SRXReplaySetupTest, ChannelDefaults) {
    SRXReplay d(31);
    EXPECT_EQ(d.GetTransferMethod(), 1);
    EXPECT_EQ(d.GetADCSampleRate(), 96000.0);
    EXPECT_EQ(d.GetAATPCutOffFreq(), 40000.0);
    EXPECT_EQ(d.GetVersion(), 1u);
    EXPECT_EQ(d.GetSN(), 1u);
    EXPECT_EQ(d.GetYear(), 10);
    EXPECT_EQ(d.GetKind(), 0);
    EXPECT_EQ(d.GetBlankingMode(), 2);
    for (unsigned char ch = 0; ch < 8; ++ch) {
        float m = 0, f = 0;
        EXPECT_EQ(d.GetChMultiplier(ch, 1, m), 0);
        EXPECT_FLOAT_EQ(m, 0.0017400364841275771f);
        EXPECT_EQ(d.GetChMultiplier(ch, 2, m), -100); // two gain steps
        const float* corners = nullptr;
        unsigned int count = 0;
        ASSERT_EQ(d.GetChf_HP_3db_Data(ch, corners, count), 0);
        EXPECT_EQ(count, 1u);
        EXPECT_FLOAT_EQ(corners[0], 0.1f);
        d.GetChf_HP(ch, 1, f);
        EXPECT_EQ(f, 0.0f);
        d.GetChf_LP(ch, 0, f);
        EXPECT_EQ(f, 40000.0f);
        double full = 0, maxIn = 0, under = 0;
        d.GetChDynamicRange(ch, full, maxIn, under);
        EXPECT_EQ(full, 8388608.0);
        EXPECT_EQ(maxIn, 8000.0);
        EXPECT_FLOAT_EQ(static_cast<float>(under), 0.01f);
        double date = 0;
        d.GetChCalDate(ch, date);
        EXPECT_EQ(date, -1.0);
        unsigned char falling = 9;
        EXPECT_EQ(d.GetTriggerEdge(ch, falling), 0);
        EXPECT_EQ(falling, 0);
        EXPECT_EQ(d.TriggerChannelName(ch), "Kein");
        // Recorded gains are stored without hardware.
        EXPECT_EQ(d.SetGain(ch, 1, true), 1);
        unsigned char g = 0;
        d.GetGain(ch, g);
        EXPECT_EQ(g, 1);
    }
    unsigned char falling = 0;
    EXPECT_EQ(d.GetTriggerEdge(8, falling), -100);
    EXPECT_EQ(d.SetTriggerEdge(8, 1), -100);
    float m = 0, o = 0;
    EXPECT_EQ(d.GetChannelCalibration(8, 0, m, o), -100);
    EXPECT_EQ(d.GetChannelCalibration(0, 2, m, o), -100);
    short s[2];
    unsigned int n = 2;
    EXPECT_EQ(d.GetData10(0, s, n), -107);
    EXPECT_EQ(n, 0u);
}

TEST(SRXReplayConfigTest, KindTriggerAndFactorItems) {
    struct Case {
        const char* name;
        std::vector<const char*> items;
        const char* shortDescr;
        const char* descr;
        std::string triggerName;
        float multiplier0;
    };
    const float def = 0.0017400364841275771f;
    const Case cases[] = {
        {"partner edition", {"kind_1"}, "MRKX", "Marrick X", "Kein", def},
        {"unknown kind", {"kind_7"}, "SRX", "Sontrel X", "Kein", def},
        {"kind then back", {"kind_1", "kind_7"}, "SRX", "Sontrel X", "Kein", def},
        {"named input", {"trigger_2_pedal"}, "SRX", "Sontrel X", "Trig3 (Pedal)", def},
        {"input without a name", {"trigger_2_empty"}, "SRX", "Sontrel X", "Trig3", def},
        {"input then none", {"trigger_2_pedal", "trigger_none"}, "SRX", "Sontrel X", "Kein", def},
        {"name without its 0 byte", {"trigger_unterminated"}, "SRX", "Sontrel X", "Trig1 (Door)", def},
        {"channel factor", {"factor_half"}, "SRX", "Sontrel X", "Kein", 128.0f},
    };
    for (const Case& c : cases) {
        SRXReplay d(8);
        const std::vector<std::uint8_t> block = Block(c.items);
        EXPECT_EQ(d.ApplyConfigData(5, block.data(), block.size()), 0) << c.name;
        EXPECT_EQ(d.GetShortDescr(), c.shortDescr) << c.name;
        EXPECT_EQ(d.GetDescr(), c.descr) << c.name;
        EXPECT_EQ(d.TriggerChannelName(5), c.triggerName) << c.name;
        float m = 0;
        d.GetChMultiplier(5, 0, m);
        EXPECT_FLOAT_EQ(m, c.multiplier0) << c.name;
        // The items carry no channel number: other channels stay.
        EXPECT_EQ(d.TriggerChannelName(4), "Kein") << c.name;
        d.GetChMultiplier(4, 0, m);
        EXPECT_FLOAT_EQ(m, def) << c.name;
    }
    SRXReplay d(8);
    EXPECT_EQ(d.TriggerChannelName(8), "Kein");
    EXPECT_EQ(d.GetTriggerAssignment(5), 255);
}

TEST(SRXReplayConfigTest, KindNames) {
    struct Case {
        unsigned char kind;
        int result;
        const char* shortDescr;
        const char* descr;
    };
    const Case cases[] = {{0, 0, "SRX", "Sontrel X"},
                          {1, 0, "MRKX", "Marrick X"},
                          {2, 0, "EU", "EvaluationUnit"},
                          {3, -100, "SRX", "Sontrel X"}};
    for (const Case& c : cases) {
        SRXReplay d(8);
        std::uint8_t item[32] = {0x1C, 0x80, 32, 0, 0, 0, 0, 0, c.kind};
        const std::uint32_t crc =
            HVKCryptoBox::UpdateCRC32(item + 8, 24, HVKCryptoBox::CalculateCRC32(item, 4));
        for (int i = 0; i < 4; ++i)
            item[4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        EXPECT_EQ(d.ApplyConfigData(0, item, sizeof item), 0);
        EXPECT_EQ(d.GetKind(), c.kind);
        EXPECT_EQ(d.SetKindNames(), c.result);
        EXPECT_EQ(d.GetShortDescr(), c.shortDescr);
        EXPECT_EQ(d.GetDescr(), c.descr);
    }
}

class SRXFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<RecordedT>(std::vector<int>{Raw(100, 1), Raw(-5, 0), Raw(7, 1),
                                                           Raw(-8388608, 0), Raw(8388607, 1),
                                                           Raw(0, 0)});
        dev.SetChannelInput(2, &rec->channel);
        ASSERT_EQ(dev.StartDAQ(2, 48000.0, false), 0);
    }
    SRXReplay dev{8};
    std::unique_ptr<RecordedT> rec;
    FrameDataPropertiesT props;
};

TEST_F(SRXFrameTest, AnalogValuesLessTheGainOffset) {
    // Offsets 1.5 (gain 0) and -2 (gain 1) on channel 2.
    std::vector<std::uint8_t> gain = Block({"gain_ch2"});
    ASSERT_EQ(dev.ApplyConfigData(2, gain.data(), gain.size()), 0);
    float v[3] = {};
    unsigned int n = 3;
    ASSERT_EQ(dev.GetData(2, v, n, props), 0);
    ASSERT_EQ(n, 3u);
    EXPECT_FLOAT_EQ(v[0], 98.5f);
    EXPECT_FLOAT_EQ(v[1], -6.5f);
    EXPECT_FLOAT_EQ(v[2], 5.5f);
    EXPECT_TRUE(dev.IsChannelValid(2));
    dev.SetGain(2, 1, true); // no offset for gain 1 in that table
    n = 3;
    ASSERT_EQ(dev.GetData(2, v, n, props), 0);
    EXPECT_FLOAT_EQ(v[0], -8388608.0f);
    EXPECT_FLOAT_EQ(v[1], 8388607.0f);
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    EXPECT_EQ(props.PeakRaw, 0.0f);
    n = 3;
    ASSERT_EQ(dev.GetData(2, v, n, props), 0);
    EXPECT_EQ(n, 0u); // the block is used up
}

TEST_F(SRXFrameTest, TriggerBitsOfTheLastAnalogFrame) {
    short bits[6] = {9, 9, 9, 9, 9, 9};
    unsigned int n = 6;
    ASSERT_EQ(dev.GetData(2, bits, n), 0);
    EXPECT_EQ(n, 0u); // no analog frame yet

    float v[4];
    n = 4;
    ASSERT_EQ(dev.GetData(2, v, n, props), 0);
    n = 6;
    ASSERT_EQ(dev.GetData(2, bits, n), 0);
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(std::vector<short>(bits, bits + 4), (std::vector<short>{1, 0, 1, 0}));
    // Read again: nothing is consumed. Falling edge inverts.
    ASSERT_EQ(dev.SetTriggerEdge(2, 1), 0);
    n = 3;
    ASSERT_EQ(dev.GetData(2, bits, n), 0);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(std::vector<short>(bits, bits + 3), (std::vector<short>{0, 1, 0}));
    EXPECT_EQ(rec->channel.GetRemaining(), 2u);
}

TEST_F(SRXFrameTest, FrameLargerThanTheSampleBuffer) {
    std::vector<float> v(96001);
    unsigned int n = 96001;
    EXPECT_EQ(dev.GetData(2, v.data(), n, props), -113);
    // A frame that fits works afterwards.
    n = 96000;
    EXPECT_EQ(dev.GetData(2, v.data(), n, props), 0);
    EXPECT_EQ(n, 6u);
}

} // namespace
