// The replay device base: the factory, starting and stopping, the frame
// skeleton with blanked ranges, and the recorded configuration items. The
// base is driven through the eight-channel unit, the device that is fully
// here.
#include "ReplayDeviceFactory.h"
#include "ReplayDeviceKit.h"
#include "SRXReplay.h"
#include "ZDQ7Replay.h"
#include "ZDR5Replay.h"

#include "HVKCryptoBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <cmath>
#include <thread>

using namespace replaykit;

namespace {

constexpr std::uint64_t T = 524288000u;

TEST(ReplayDeviceFactoryTest, TypeNumbersWithoutADevice) {
    for (std::uint32_t code : {1u, 4u, 9u, 15u, 16u, 23u, 26u, 28u, 32u, 0xFFFFu, 0x00010001u,
                               0x01000004u})
        EXPECT_EQ(ReplayDeviceFactory(code), nullptr) << code;
}

TEST(ReplayDeviceFactoryTest, FamiliesByTypeNumber) {
    struct Case {
        std::uint32_t code;
        bool q7;
        const char* shortDescr;
        int company;
    };
    const Case cases[] = {
        {0, false, "ZDR5m", 0},          {2, false, "ZDR5", 0},
        {0x00010002u, false, "ZDR5", 1}, {3, true, "ZDQ7", 0},
        {5, true, "ZDK6", 0},            {6, true, "ZDP3", 0},
        {7, true, "ZDW8", 0},            {0x01020003u, true, "ZDQ7", 2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ZDReplay> d = ReplayDeviceFactory(c.code);
        ASSERT_NE(d, nullptr) << c.code;
        EXPECT_EQ(dynamic_cast<ZDQ7Replay*>(d.get()) != nullptr, c.q7) << c.code;
        EXPECT_EQ(dynamic_cast<ZDR5Replay*>(d.get()) != nullptr, !c.q7) << c.code;
        EXPECT_EQ(d->GetShortDescr(), c.shortDescr) << c.code;
        // The base's share of the set-up.
        EXPECT_EQ(d->GetTypeCode(), c.code);
        EXPECT_EQ(d->GetCachedProductID(), static_cast<std::int32_t>(c.code & 0xFFFF));
        EXPECT_EQ(d->GetCompany(), c.company) << c.code;
        EXPECT_EQ(d->GetNumCh(), 2);
        EXPECT_FALSE(d->CanChangeGain());
        EXPECT_FALSE(d->HasChannels());
    }
    auto q7 = ReplayDeviceFactory(0x01000003u);
    EXPECT_FALSE(dynamic_cast<ZDQ7Replay&>(*q7).IsCorrectionFilterOn());
}

TEST(ReplayDeviceFactoryTest, EveryUnitNumberMakesTheSameUnit) {
    for (std::uint32_t code : {8u, 24u, 25u, 27u, 29u, 30u, 31u, 0x00020018u}) {
        std::unique_ptr<ZDReplay> d = ReplayDeviceFactory(code);
        ASSERT_NE(d, nullptr) << code;
        EXPECT_NE(dynamic_cast<SRXReplay*>(d.get()), nullptr);
        EXPECT_EQ(d->GetShortDescr(), "SRX");
        EXPECT_EQ(d->GetDescr(), "Sontrel X");
        EXPECT_EQ(d->GetCachedProductID(), 8);
        EXPECT_EQ(d->GetCompany(), 0);
        EXPECT_EQ(d->GetNumCh(), 8);
        EXPECT_EQ(d->GetTypeCode(), 8u);
        EXPECT_FALSE(d->CanChangeGain());
        // The reader finds the device through its link.
        EXPECT_NE(dynamic_cast<ReplayDeviceLinkT*>(static_cast<ZDDevice*>(d.get())), nullptr);
    }
}

TEST(ZDReplayStartTest, RatesChannelsAndStopping) {
    struct Case {
        const char* name;
        unsigned char ch;
        double rate;
        int expected;
    };
    const Case first[] = {
        {"lowest rate", 0, 0.1, 0},        {"maximum rate", 0, 96000.0, 0},
        {"below 0.1", 0, 0.09, -100},      {"above maximum", 0, 96000.5, -100},
        {"not a number", 0, std::nan(""), -100}, {"no such channel", 8, 1000.0, -100},
    };
    for (const Case& c : first) {
        SRXReplay d(8);
        EXPECT_EQ(d.StartDAQ(c.ch, c.rate, false), c.expected) << c.name;
        EXPECT_EQ(d.IsDeviceActive(), c.expected == 0) << c.name;
    }

    SRXReplay d(8);
    EXPECT_EQ(d.StopDAQ(1), 0); // never started: nothing changes
    EXPECT_FALSE(d.IsDeviceActive());
    ASSERT_EQ(d.StartDAQ(0, 48000.0, false), 0);
    EXPECT_EQ(d.StartDAQ(1, 44100.0, false), -104);
    EXPECT_EQ(d.StartDAQ(1, 48000.0, false), 0);
    EXPECT_EQ(d.GetADCSampleRate(), 48000.0);
    EXPECT_EQ(d.StopDAQ(0), 0);
    EXPECT_TRUE(d.IsDeviceActive()); // channel 1 still runs
    EXPECT_EQ(d.StopDAQ(1), 0);
    EXPECT_FALSE(d.IsDeviceActive());
    EXPECT_EQ(d.StopDAQ(8), -100);
    // The device is free for another rate now.
    EXPECT_EQ(d.StartDAQ(1, 44100.0, false), 0);
}

// The device mutex held elsewhere: the last stop goes ahead after the wait
// (two seconds) and the holder still owns its lock.
TEST(ZDReplayStartTest, LastStopWithTheDeviceMutexHeldElsewhere) {
    struct Probe : SRXReplay {
        Probe() : SRXReplay(8) {}
        HANDLE Mutex() const { return acquisitionMutex; }
    } d;
    ASSERT_EQ(d.StartDAQ(0, 1000.0, false), 0);
    std::atomic<int> stage{0};
    std::thread holder([&] {
        WaitForSingleObject(d.Mutex(), INFINITE);
        stage = 1;
        while (stage != 2)
            std::this_thread::yield();
        // Still ours: releasing succeeds only for the owner.
        stage = ReleaseMutex(d.Mutex()) ? 3 : 4;
    });
    while (stage != 1)
        std::this_thread::yield();
    EXPECT_EQ(d.StopDAQ(0), 0);
    EXPECT_FALSE(d.IsDeviceActive());
    stage = 2;
    holder.join();
    EXPECT_EQ(stage, 3);
}

// ---------------------------------------------------------------- frames

class ReplayFrameTest : public ::testing::Test {
protected:
    void Bind(std::vector<int> samples, std::uint32_t rate = Rate) {
        rec = std::make_unique<RecordedT>(std::move(samples), rate);
        ASSERT_EQ(dev.SetChannelInput(0, &rec->channel), 0);
        ASSERT_EQ(dev.StartDAQ(0, 96000.0, false), 0);
    }
    const ZDReplay::ReplayChannelT& Ch() const { return *dev.GetReplayChannel(0); }
    unsigned int Read(std::vector<float>& out, unsigned int n) {
        out.assign(n, -1.0f);
        FrameDataPropertiesT props;
        EXPECT_EQ(dev.GetData(0, out.data(), n, props), 0);
        out.resize(n);
        return n;
    }

    SRXReplay dev{8};
    std::unique_ptr<RecordedT> rec;
    FrameDataPropertiesT props;
};

TEST_F(ReplayFrameTest, FrameAdvancesPositionByItsTicksPlusOne) {
    struct Case {
        std::uint32_t rate;
        unsigned int n;
        bool blanked;
    };
    const Case cases[] = {{8000, 10, false}, {44100, 7, false}, {96000, 33, false},
                          {1, 3, false},     {44100, 7, true},  {8000, 10, true}};
    for (const Case& c : cases) {
        SRXReplay d(8);
        RecordedT r(Ramp(64), c.rate);
        d.SetChannelInput(0, &r.channel);
        d.StartDAQ(0, 1000.0, false);
        d.SetPosition(0, 1000);
        // A range inside the first sample of the frame.
        const BlankedIntervalSetT set = [] {
            BlankedIntervalSetT s;
            s.Add({FixedRateCounterT<524288000>(1000), FixedRateCounterT<524288000>(1001)});
            return s;
        }();
        if (c.blanked)
            d.SetBlankedIntervals(0, set);
        std::vector<float> out(c.n);
        unsigned int n = c.n;
        ASSERT_EQ(d.GetData(0, out.data(), n, props), 0);
        EXPECT_EQ(n, c.n);
        const std::uint64_t expected =
            1000 + static_cast<std::uint64_t>(c.n) * T / c.rate + 1;
        EXPECT_EQ(d.GetReplayChannel(0)->position, expected) << c.rate << " " << c.n;
    }
}

TEST_F(ReplayFrameTest, WholeFrameBlankedZerosOrSkips) {
    // Mode 2: zeros, count kept, not valid.
    Bind(Ramp(64));
    const BlankedIntervalSetT set = SampleIntervals({{0, 10}});
    dev.SetBlankedIntervals(0, set);
    std::vector<float> out;
    EXPECT_EQ(Read(out, 10), 10u);
    EXPECT_EQ(out, std::vector<float>(10, 0.0f));
    EXPECT_FALSE(dev.IsChannelValid(0));
    // The next frame is real again.
    Read(out, 4);
    EXPECT_EQ(out, (std::vector<float>{10, 11, 12, 13}));
    EXPECT_TRUE(dev.IsChannelValid(0));

    // Mode 3: the blanked samples are left out and the frame is filled from
    // the samples after them.
    SRXReplay skip(8);
    RecordedT r(Ramp(64));
    StartBound(skip, r, 3);
    skip.SetBlankedIntervals(0, set);
    std::vector<float> v(10, -1.0f);
    unsigned int n = 10;
    ASSERT_EQ(skip.GetData(0, v.data(), n, props), 0);
    ASSERT_EQ(n, 10u);
    EXPECT_EQ(v, (std::vector<float>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_TRUE(skip.IsChannelValid(0));

    // Mode 3 with nothing after the range in the block: nothing delivered.
    SRXReplay empty(8);
    RecordedT few(Ramp(10));
    StartBound(empty, few, 3);
    empty.SetBlankedIntervals(0, set);
    n = 10;
    ASSERT_EQ(empty.GetData(0, v.data(), n, props), 0);
    EXPECT_EQ(n, 0u);
}

TEST_F(ReplayFrameTest, RangesInsideTheFrame) {
    struct Case {
        int mode;
        std::vector<float> values;
    };
    // Samples 2-3 and 6 blanked in a frame of 8.
    const Case cases[] = {
        {2, {0, 1, 0, 0, 4, 5, 0, 7}},
        {3, {0, 1, 4, 5, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SRXReplay d(8);
        RecordedT r(Ramp(64));
        StartBound(d, r, c.mode);
        const BlankedIntervalSetT set = SampleIntervals({{2, 4}, {6, 7}, {12, 20}});
        d.SetBlankedIntervals(0, set);
        std::vector<float> v(8, -1.0f);
        unsigned int n = 8;
        ASSERT_EQ(d.GetData(0, v.data(), n, props), 0);
        ASSERT_EQ(n, 8u) << c.mode;
        EXPECT_EQ(v, c.values) << c.mode;
        // The third range lies after the frame, also after the refill of mode 3.
        EXPECT_EQ(d.GetReplayChannel(0)->nextInterval, 2u) << c.mode;
    }
}

TEST_F(ReplayFrameTest, RangePassedOrKeptAtTheFrameEnd) {
    Bind(Ramp(64));
    const BlankedIntervalSetT set = SampleIntervals({{1, 3}, {7, 12}, {20, 21}});
    dev.SetBlankedIntervals(0, set);
    std::vector<float> out;
    // The reader places every step on its sample times.
    Read(out, 5); // the first range ends inside: passed
    EXPECT_EQ(Ch().nextInterval, 1u);
    dev.SetPosition(0, 5 * TicksPerSample);
    Read(out, 5); // samples 5-9: the second lasts beyond the frame
    EXPECT_EQ(Ch().nextInterval, 1u);
    EXPECT_EQ(out, (std::vector<float>{5, 6, 0, 0, 0}));
    dev.SetPosition(0, 10 * TicksPerSample);
    Read(out, 5); // samples 10-14: it ends here
    EXPECT_EQ(Ch().nextInterval, 2u);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 12, 13, 14}));
}

TEST_F(ReplayFrameTest, RecordedRateZeroGivesZerosAndStays) {
    Bind(Ramp(64), 0);
    const BlankedIntervalSetT set = SampleIntervals({{0, 100}});
    dev.SetBlankedIntervals(0, set);
    dev.SetBlankingMode(3);
    dev.SetPosition(0, 5000);
    std::vector<float> out;
    EXPECT_EQ(Read(out, 6), 6u);
    EXPECT_EQ(out, std::vector<float>(6, 0.0f));
    EXPECT_FALSE(dev.IsChannelValid(0));
    EXPECT_EQ(Ch().position, 5000u);
    EXPECT_EQ(Ch().nextInterval, 0u);
    EXPECT_EQ(rec->channel.GetRemaining(), 64u);
}

TEST_F(ReplayFrameTest, UnboundAndFailingReads) {
    Bind(Ramp(64));
    std::vector<float> f(4, -1.0f);
    short s[4] = {7, 7, 7, 7};
    unsigned int n = 4;
    EXPECT_EQ(dev.GetData(8, f.data(), n, props), -100);
    n = 4;
    EXPECT_EQ(dev.GetData(1, f.data(), n, props), -110); // not started
    n = 4;
    EXPECT_EQ(dev.GetData(0, static_cast<short*>(nullptr), n), -112);
    n = 0;
    EXPECT_EQ(dev.GetData(0, f.data(), n, props), 0);
    EXPECT_EQ(rec->channel.GetRemaining(), 64u);

    // A null float buffer still consumes the samples.
    n = 5;
    EXPECT_EQ(dev.GetData(0, static_cast<float*>(nullptr), n, props), 0);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(rec->channel.GetRemaining(), 59u);

    // Unbound: zeros, not valid; the trigger read leaves the flag alone.
    dev.SetChannelInput(0, nullptr);
    EXPECT_FALSE(dev.HasChannels());
    n = 4;
    EXPECT_EQ(dev.GetData(0, f.data(), n, props), 0);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(f, std::vector<float>(4, 0.0f));
    EXPECT_FALSE(dev.IsChannelValid(0));
    n = 4;
    EXPECT_EQ(dev.GetData(0, s, n), 0);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(s[0] | s[1] | s[2] | s[3], 0);
    EXPECT_EQ(dev.SetChannelInput(8, &rec->channel), -100);
}

// The trigger read of a frame blanks the samples the analog read blanked,
// with the same count, however the blanking mode is.
TEST_F(ReplayFrameTest, SecondReadBlanksAsTheFirst) {
    for (int mode : {2, 3}) {
        SRXReplay d(8);
        std::vector<int> raw;
        for (int i = 0; i < 64; ++i)
            raw.push_back(Raw(i + 1, 1));
        RecordedT r(raw);
        StartBound(d, r, mode);
        const BlankedIntervalSetT set = SampleIntervals({{3, 5}, {9, 30}});
        d.SetBlankedIntervals(0, set);
        std::vector<float> f(8, -1.0f);
        unsigned int nf = 8;
        ASSERT_EQ(d.GetData(0, f.data(), nf, props), 0);
        short bits[8] = {};
        unsigned int nb = 8;
        ASSERT_EQ(d.GetData(0, bits, nb), 0);
        ASSERT_EQ(nb, nf) << mode;
        for (unsigned int i = 0; i < nf; ++i)
            EXPECT_EQ(bits[i] != 0, f[i] != 0.0f) << "mode " << mode << " value " << i;
        // The trigger read moves nothing.
        const std::uint64_t p = d.GetReplayChannel(0)->position;
        nb = 8;
        d.GetData(0, bits, nb);
        EXPECT_EQ(d.GetReplayChannel(0)->position, p);
    }
}

TEST_F(ReplayFrameTest, BlankedSetsAndDetach) {
    Bind(Ramp(64));
    const BlankedIntervalSetT none;
    const BlankedIntervalSetT set = SampleIntervals({{0, 2}});
    EXPECT_EQ(dev.SetBlankedIntervals(8, &set), -100);
    EXPECT_EQ(dev.SetBlankedIntervals(0, &none), 0);
    EXPECT_EQ(Ch().blankedIntervals, nullptr);
    dev.SetBlankedIntervals(0, set);
    EXPECT_EQ(Ch().blankedIntervals, &set);
    EXPECT_TRUE(dev.IsChannelBound(0));
    EXPECT_FALSE(dev.IsChannelBound(1));
    EXPECT_FALSE(dev.IsChannelBound(200));
    dev.Detach();
    EXPECT_FALSE(dev.HasChannels());
    EXPECT_EQ(Ch().blankedIntervals, nullptr);
}

// ---------------------------------------------------------------- configuration items

TEST(ReplayConfigItemTest, CrcAgainstReference) {
    for (const auto& [name, bytes] : Items()) {
        const int expected = name == "identity_bad_crc" ? -1 : name == "identity_no_crc" ? 0 : 1;
        EXPECT_EQ(ZDReplay::CheckConfigItem(bytes.data()), expected) << name;
    }
    // A checked item too short to hold its CRC.
    const std::uint8_t shortItem[6] = {0x0A, 0x80, 6, 0, 0, 0};
    EXPECT_EQ(ZDReplay::CheckConfigItem(shortItem), -2);
    // The CRC covers bytes 0-3 and 8 on: the same as one pass over those.
    const auto& id = Items().at("identity");
    std::vector<std::uint8_t> joined(id.begin(), id.begin() + 4);
    joined.insert(joined.end(), id.begin() + 8, id.end());
    const std::uint32_t crc = HVKCryptoBox::CalculateCRC32(joined.data(), joined.size());
    EXPECT_EQ(crc, std::uint32_t(id[4] | id[5] << 8 | id[6] << 16 | std::uint32_t(id[7]) << 24));
}

TEST(ReplayConfigItemTest, WalkEndsAndResults) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
        int result;
        bool identityApplied;
    };
    auto with = [](std::vector<std::uint8_t> b, std::vector<std::uint8_t> tail) {
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    const auto id = Block({"identity"});
    const Case cases[] = {
        {"identity", id, 0, true},
        {"empty block", {}, 0, false},
        {"unknown types passed over", Block({"unknown", "identity", "unknown"}), 0, true},
        {"bad CRC", Block({"identity_bad_crc"}), -110, false},
        {"item of length 0 after", with(id, {0, 0, 0, 0}), -110, true},
        {"item of length 2 after", with(id, {0, 0, 2, 0}), -110, true},
        {"1 byte left", with(id, {1}), -110, true},
        {"3 bytes left", with(id, {0x0A, 0x80, 0x20}), -110, true},
        {"longer than the block", std::vector<std::uint8_t>(id.begin(), id.end() - 1), -110, false},
        {"shorter than its type", Block({"identity", "short_kind"}), -110, true},
    };
    for (const Case& c : cases) {
        SRXReplay d(8);
        EXPECT_EQ(d.ApplyConfigData(3, c.block.empty() ? nullptr : c.block.data(), c.block.size()),
                  c.result)
            << c.name;
        EXPECT_EQ(d.GetVersion(), c.identityApplied ? 7u : 1u) << c.name;
        EXPECT_EQ(d.GetSN(), c.identityApplied ? 1234u : 1u) << c.name;
        EXPECT_EQ(d.GetYear(), c.identityApplied ? 68 : 10) << c.name;
        EXPECT_EQ(d.GetCompany(), c.identityApplied ? 2 : 0) << c.name;
    }
    SRXReplay d(8);
    EXPECT_EQ(d.ApplyConfigData(8, id.data(), id.size()), -100);
    ZDReplay* base = &d;
    EXPECT_EQ(base->ZDReplay::ApplyConfigData(0, id.data(), id.size()), -107);
}

TEST(ReplayConfigItemTest, GainTableAndScale) {
    const float def = 0.0017400364841275771f;
    struct Case {
        const char* name;
        std::vector<const char*> items;
        float mult0, off0, mult1, off1;
    };
    const Case cases[] = {
        {"gain table", {"gain_ch3"}, 0.25f, 1.5f, 0.5f, -2.0f},
        {"count cut to the entries that fit", {"gain_ch3_count_cut"}, def, 0.0f, 0.75f, 3.0f},
        {"other channel", {"gain_ch2"}, def, 0.0f, def, 0.0f},
        {"first byte not 0", {"gain_ch3_not_first"}, def, 0.0f, def, 0.0f},
        {"bit 3 clear", {"gain_ch3_no_bit3"}, def, 0.0f, def, 0.0f},
        {"scale 2", {"scale_ch3"}, 2 * def, 0.0f, 2 * def, 0.0f},
        {"scale element cut", {"scale_ch3_cut"}, def, 0.0f, def, 0.0f},
        {"gain then scale", {"gain_ch3", "scale_ch3"}, 0.5f, 1.5f, 1.0f, -2.0f},
    };
    for (const Case& c : cases) {
        SRXReplay d(8);
        const std::vector<std::uint8_t> block = Block(c.items);
        ASSERT_EQ(d.ApplyConfigData(3, block.data(), block.size()), 0) << c.name;
        float m = 0, o = 0;
        ASSERT_EQ(d.GetChannelCalibration(3, 0, m, o), 0);
        EXPECT_FLOAT_EQ(m, c.mult0) << c.name;
        EXPECT_FLOAT_EQ(o, c.off0) << c.name;
        ASSERT_EQ(d.GetChannelCalibration(3, 1, m, o), 0);
        EXPECT_FLOAT_EQ(m, c.mult1) << c.name;
        EXPECT_FLOAT_EQ(o, c.off1) << c.name;
        // Other channels keep their defaults.
        ASSERT_EQ(d.GetChannelCalibration(2, 0, m, o), 0);
        EXPECT_FLOAT_EQ(m, def) << c.name;
    }
}

} // namespace

// ---------------------------------------------------------------- hostile input

namespace {

// Bytes as a damaged file could give them: valid items cut, bent or mixed
// with noise. The walk must end with a code and read nothing outside.
TEST(ReplayRobustnessTest, DamagedConfigurationBlocks) {
    std::mt19937 rng(7);
    // Devices are reused: what earlier blocks set must not matter either.
    std::unique_ptr<ZDReplay> devices[] = {ReplayDeviceFactory(8), ReplayDeviceFactory(3)};
    std::vector<std::vector<std::uint8_t>> seeds;
    for (const auto& [name, bytes] : Items())
        seeds.push_back(bytes);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> block;
        const int parts = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < parts; ++i) {
            const auto& s = seeds[rng() % seeds.size()];
            block.insert(block.end(), s.begin(), s.end());
        }
        switch (rng() % 4) {
        case 0: // cut anywhere
            block.resize(rng() % (block.size() + 1));
            break;
        case 1: // a length field bent
            if (block.size() > 3)
                block[2] = static_cast<std::uint8_t>(rng());
            break;
        case 2: // noise
            for (auto& b : block)
                if (rng() % 8 == 0)
                    b = static_cast<std::uint8_t>(rng());
            break;
        default: // noise with the checked bit and a plausible length
            block.assign(4 + rng() % 60, 0);
            for (auto& b : block)
                b = static_cast<std::uint8_t>(rng());
            block[1] |= 0x80;
            block[2] = static_cast<std::uint8_t>(block.size());
            block[3] = 0;
            break;
        }
        // Each block gets a buffer of exactly its size, so ASan sees any
        // read past it.
        auto heap = std::make_unique<std::uint8_t[]>(block.size());
        std::copy(block.begin(), block.end(), heap.get());
        for (auto& d : devices) {
            const unsigned char ch = static_cast<unsigned char>(rng() % 9);
            const int r = d->ApplyConfigData(ch, heap.get(), block.size());
            EXPECT_TRUE(r == 0 || r == -110 || r == -100) << r;
        }
    }
}

// A later range before an earlier one in the same frame.
TEST(ReplayRobustnessTest, RangeBeforeTheOneBefore) {
    for (int mode : {2, 3}) {
        SRXReplay d(8);
        RecordedT r(Ramp(64));
        StartBound(d, r, mode);
        BlankedIntervalSetT set = SampleIntervals({{20, 30}});
        set.Add({FixedRateCounterT<524288000>(0),
                 FixedRateCounterT<524288000>(5 * static_cast<std::int64_t>(TicksPerSample))});
        d.SetBlankedIntervals(0, set);
        std::vector<float> f(40, -1.0f);
        unsigned int n = 40;
        FrameDataPropertiesT props;
        ASSERT_EQ(d.GetData(0, f.data(), n, props), 0);
        EXPECT_EQ(n, 40u) << mode;
        short bits[40];
        unsigned int nb = 40;
        ASSERT_EQ(d.GetData(0, bits, nb), 0);
        EXPECT_EQ(nb, n) << mode;
    }
}

// Blanked sets in any order, frames of any size, both modes: counts stay
// within the request and both reads of a frame agree.
TEST(ReplayRobustnessTest, BlankedSetsOutOfOrder) {
    std::mt19937 rng(11);
    // One unit for all rounds (a new one fills rings of eight channels): each
    // frame starts its sample buffer afresh, and each round stops the unit,
    // rewinds it and binds its own recording and ranges, which is all that a
    // new unit would differ in.
    SRXReplay d(8);
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(d.StopDAQ(0), 0);
        d.SetPosition(0, 0);
        std::vector<int> raw;
        for (int i = 0; i < 300; ++i)
            raw.push_back(Raw(i + 1, 1));
        RecordedT r(raw, 1 + rng() % 96000);
        StartBound(d, r, 2 + static_cast<int>(rng() % 3));
        BlankedIntervalSetT set;
        for (int i = 0; i < 6; ++i) {
            const std::int64_t b = static_cast<std::int64_t>(rng() % 40) * 6553600 - 6553600;
            const std::int64_t e = b + static_cast<std::int64_t>(rng() % 30) * 6553600 - 13107200;
            set.Add({FixedRateCounterT<524288000>(b), FixedRateCounterT<524288000>(e)});
        }
        d.SetBlankedIntervals(0, set);
        FrameDataPropertiesT props;
        for (int frame = 0; frame < 6; ++frame) {
            const unsigned int want = rng() % 80;
            auto f = std::make_unique<float[]>(want + 1);
            auto s = std::make_unique<short[]>(want + 1);
            unsigned int nf = want;
            ASSERT_EQ(d.GetData(0, f.get(), nf, props), 0);
            unsigned int ns = want;
            ASSERT_EQ(d.GetData(0, s.get(), ns), 0);
            EXPECT_LE(nf, want);
            EXPECT_EQ(ns, nf);
        }
        // The recording and the ranges go with the round.
        d.Detach();
    }
}

} // namespace
