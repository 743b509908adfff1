// The per-pass half of the channel input: frames pulled from the device,
// level supervision, scaling, raw blocks and the synchronisation of inputs.
#include "InputTestSupport.h"

#include "VAZSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Device = ScriptedDeviceT<ZDDevice>;
using Q7Device = ScriptedDeviceT<ZDQ7>;
using R5Device = ScriptedDeviceT<ZDR5Base>;
namespace N = VAZInputNotify;

// One pass as the manager runs it; the clock advances by one frame (100 us
// steps) when every active input is ready or not yet synced.
void Pass(const std::vector<VAZInput*>& inputs, std::int64_t& clock) {
    for (VAZInput* in : inputs)
        in->DistributeSynchronize();
    for (VAZInput* in : inputs)
        if (in->IsActive())
            in->AcquireData(clock);
    bool complete = true;
    for (VAZInput* in : inputs)
        if (in->IsActive() && !in->IsReady() && in->IsSynced())
            complete = false;
    if (!complete)
        return;
    clock += static_cast<std::int64_t>(10000.0 / inputs.front()->GetFrameRate() + 0.2);
    for (VAZInput* in : inputs)
        if (in->IsActive() && in->IsReady())
            in->SignalProcessing();
}

const float* Floats(VAZInput& in) {
    return static_cast<float*>(in.GetOutBuffer(VAZ_DT_FLOAT));
}

// A 16-bit device at 10 kHz, 10 frames per second (W = 1000), one child.
class AcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        BindInput(in, dev, 0, 10000.0, 10.0, mgr.hwnd);
        child = new SinkModule;
        ASSERT_EQ(in.ConnectChildModule(child, kFloatBit), 0);
        mgr.Clear();
    }
    void TearDown() override { in.DisconnectAllChildModules(); }
    // Produces one frame and runs passes until it went through.
    void Frame() {
        dev.Produce(1000);
        Pass({&in}, clock);
    }

    ManagerWindowT mgr;
    Device dev;
    VAZInput in;
    SinkModule* child = nullptr;
    std::int64_t clock = 0;
};

TEST(FrameSizeTest, ValuesPerFrameFromTheRates) {
    struct Case {
        double sampleRate, frameRate;
        unsigned int w;
    } cases[] = {{10000, 10, 1000}, {44100, 3, 14700}, {1000, 8, 125}};
    for (const Case& c : cases) {
        VAZInput in;
        in.SetFrameRate(c.frameRate);
        in.SetSampleRate(c.sampleRate);
        EXPECT_EQ(in.GetFrameSize(), c.w) << c.sampleRate << "/" << c.frameRate;
    }
}

TEST_F(AcquisitionTest, FrameIsCompletedOverSeveralDeliveries) {
    VAZInput idle;
    std::int64_t t = 0;
    EXPECT_EQ(idle.AcquireData(t), -110);

    dev.SetRamp(0);
    dev.Produce(400);
    ASSERT_EQ(in.AcquireData(clock), 0);
    EXPECT_EQ(in.GetOBNumValuesAvailable(), 400u);
    EXPECT_FALSE(in.IsReady());
    dev.FailNextGetData(0, -201);
    EXPECT_EQ(in.AcquireData(clock), -201);
    EXPECT_EQ(in.GetOBNumValuesAvailable(), 400u); // held values stay
    dev.Produce(600);
    ASSERT_EQ(in.AcquireData(clock), 0);
    EXPECT_TRUE(in.IsReady());
    EXPECT_EQ(in.SampleCount, 1000);
    EXPECT_EQ(child->passes, 0);
    ASSERT_EQ(in.SignalProcessing(), 0);
    EXPECT_EQ(child->passes, 1);
    EXPECT_FLOAT_EQ(Floats(in)[999], 998.0f); // ramp value 999 with bit 0 cleared

    // The next pass releases the frame and lets the device move on.
    in.DistributeSynchronize();
    EXPECT_EQ(dev.Calls(0).syncAll, 1);
    EXPECT_EQ(in.GetOBNumValuesAvailable(), 0u);
    EXPECT_FALSE(in.IsReady());
}

TEST_F(AcquisitionTest, TriggerLineIsSplitOffAndRestoredForRecording) {
    in.ConnectChildModule(new SinkModule, kTriggerBit);
    dev.SetConstant(0, 1001.0);
    dev.SetTrigger(0, [](std::int64_t i) { return i % 3 == 0; });
    in.SetGain(1);
    Frame();
    ASSERT_EQ(child->passes, 1);
    unsigned int n = 0;
    auto* samples = static_cast<std::int16_t*>(in.GetOutBuffer(VAZ_DT_INT16, n));
    auto* trig = static_cast<std::int16_t*>(in.GetOutBuffer(VAZ_DT_DIGITAL));
    ASSERT_EQ(n, 1000u);
    for (unsigned int i = 0; i < n; ++i) {
        ASSERT_EQ(trig[i], i % 3 == 0 ? 1 : 0) << i;
        ASSERT_EQ(samples[i], 10010) << i;            // counts at gain 10, bit 0 clear
        ASSERT_FLOAT_EQ(Floats(in)[i], 1001.0f) << i; // referred to gain 1
    }
    ScatterBufferT<char> blocks;
    ASSERT_EQ(in.GetHVKBuffer(blocks), 0);
    ASSERT_EQ(blocks.Count(), 1);
    EXPECT_EQ(blocks.TotalSize, 2000);
    auto* raw = reinterpret_cast<std::int16_t*>(blocks.Buffers[0]);
    EXPECT_EQ(raw[0], 10011);
    EXPECT_EQ(raw[1], 10010);
}

TEST_F(AcquisitionTest, AmplitudeOnTheFullScale) {
    dev.SetConstant(0, 100.0);
    Frame();
    EXPECT_EQ(in.GetPeak(), 100);
    EXPECT_EQ(in.GetMaxAmplitude(), 6553600u);
    EXPECT_FALSE(in.IsOverload());
    dev.SetConstant(0, -40000.0); // clipped by the converter to -32768
    Frame();
    EXPECT_EQ(in.GetPeak(), 32768);
    EXPECT_EQ(in.GetMaxAmplitude(), 2147483647u);
    EXPECT_TRUE(in.IsOverload());
    std::vector<int> codes = mgr.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), N::OverloadChanged), 1);
}

TEST_F(AcquisitionTest, NormalizedAmplitudeIsReferredToGainOne) {
    in.SetGain(2);
    dev.SetConstant(0, 100.0); // 10000 counts at gain 100
    Frame();
    EXPECT_EQ(in.GetMaxAmplitude(), 10000u * 65536u);
    EXPECT_EQ(in.GetMaxNormalizedAmplitude(), 100u * 65536u);
}

TEST_F(AcquisitionTest, OverloadHoldsForOneSecond) {
    dev.SetConstant(0, 1000.0);
    Frame();
    dev.SetOverload(0);
    Frame();
    EXPECT_TRUE(in.IsOverload());
    dev.SetConstant(0, 1000.0);
    for (int k = 0; k < 9; ++k)
        Frame();
    EXPECT_TRUE(in.IsOverload());
    Frame();
    Frame();
    EXPECT_FALSE(in.IsOverload());
    EXPECT_EQ(mgr.Codes(), std::vector<int>({N::OverloadChanged, N::OverloadChanged}));
}

TEST_F(AcquisitionTest, UnderloadAfterMoreThanThreeSecondsBelowTheLevel) {
    // Right after the connection the hold is already used up.
    dev.SetConstant(0, 0.0);
    Frame();
    EXPECT_TRUE(in.IsUnderload());
    dev.SetConstant(0, 400.0); // at or above 327: cleared at once
    Frame();
    EXPECT_FALSE(in.IsUnderload());
    dev.SetConstant(0, 0.0);
    for (int k = 0; k < 29; ++k)
        Frame();
    EXPECT_FALSE(in.IsUnderload());
    for (int k = 0; k < 3; ++k)
        Frame();
    EXPECT_TRUE(in.IsUnderload());
    EXPECT_EQ(mgr.Codes(),
              std::vector<int>({N::UnderloadChanged, N::UnderloadChanged, N::UnderloadChanged}));
}

TEST_F(AcquisitionTest, AutomaticRangingStepsOncePerGainPause) {
    in.SetGain(2);
    in.SetGain(4);
    ASSERT_TRUE(in.IsAutoRanged());
    dev.SetOverload(0);
    std::vector<int> gains;
    for (int k = 0; k < 25; ++k) {
        Frame();
        gains.push_back(in.GetGain());
    }
    EXPECT_EQ(gains.front(), 1);
    EXPECT_EQ(gains[8], 1);
    EXPECT_EQ(gains.back(), 0);
    // A quiet signal climbs back in the same rhythm, but never to 3.
    dev.SetConstant(0, 0.0);
    gains.clear();
    for (int k = 0; k < 40; ++k) {
        Frame();
        gains.push_back(in.GetGain());
    }
    // The pause of the last step down has run out: up at once.
    EXPECT_EQ(gains[0], 1);
    EXPECT_EQ(gains[8], 1);
    EXPECT_EQ(gains[15], 2);
    EXPECT_EQ(gains.back(), 2);
    EXPECT_TRUE(in.IsAutoRanged());
}

TEST_F(AcquisitionTest, ChannelValidityChangesAreReported) {
    dev.SetConstant(0, 1000.0);
    dev.SetChannelValid(0, false);
    Frame();
    EXPECT_FALSE(in.IsValid());
    Frame();
    dev.SetChannelValid(0, true);
    Frame();
    EXPECT_TRUE(in.IsValid());
    EXPECT_EQ(mgr.Codes(), std::vector<int>({N::ValidityChanged, N::ValidityChanged}));
}

// A float-transfer device: method 1 keeps the gain in the values, method 2
// has already divided it out.
TEST(FloatAcquisitionTest, OnlyUnscaledFramesAreDividedByTheGain) {
    for (int method : {1, 2}) {
        SCOPED_TRACE(method);
        Device dev;
        dev.SetTransferMethod(method);
        dev.SetConstant(0, 100.0);
        VAZInput in;
        BindInput(in, dev, 0);
        in.ConnectChildModule(new SinkModule, kFloatBit);
        in.SetGain(1);
        std::int64_t clock = 0;
        dev.Produce(1000);
        Pass({&in}, clock);
        ASSERT_TRUE(in.IsReady());
        EXPECT_FLOAT_EQ(Floats(in)[0], 100.0f);
        EXPECT_EQ(in.GetPeak(), 1000); // as the converter delivered it
        in.DisconnectAllChildModules();
    }
}

TEST(FloatAcquisitionTest, TriggerWordsMustMatchTheFloatCount) {
    Device dev;
    dev.SetTransferMethod(2);
    dev.SetTrigger(0, [](std::int64_t i) { return i == 5; });
    VAZInput in;
    BindInput(in, dev, 0);
    in.ConnectChildModule(new SinkModule, kFloatBit | kTriggerBit);
    std::int64_t clock = 0;
    dev.Produce(1000);
    dev.ShortenNextTriggerRead(0, 1);
    EXPECT_EQ(in.AcquireData(clock), -103);
    EXPECT_EQ(in.GetOBNumValuesAvailable(), 0u);
    EXPECT_EQ(in.SampleCount, 0);
    in.DisconnectAllChildModules();
}

TEST(FloatAcquisitionTest, RawBlocksComeFromTheDevice) {
    Device dev;
    dev.SetTransferMethod(1);
    dev.SetConstant(0, 3.0);
    VAZInput in;
    BindInput(in, dev, 0);
    in.ConnectChildModule(new SinkModule, kFloatBit);
    std::int64_t clock = 0;
    dev.Produce(1000);
    Pass({&in}, clock);
    ScatterBufferT<char> blocks;
    EXPECT_EQ(in.GetHVKBuffer(blocks), 0);
    EXPECT_EQ(blocks.TotalSize, 4000);
    in.DisconnectAllChildModules();
}

// A periodic signal is handed out from one period computed at the rate the
// channel runs at: reads of any length that cross the period's end go on
// with its start, in 16-bit and in float transfers; a new rate computes the
// period anew, and a signal without a whole period is computed per sample.
TEST(PeriodicSignalTest, ReadsContinueOverThePeriodsEnd) {
    // Sample i is 100 i counts; periodic, it is 100 (i mod rate / 1000).
    const auto signal = [](std::int64_t i, double) { return 100.0 * static_cast<double>(i); };
    const auto period = [](double rate) { return static_cast<std::int64_t>(rate / 1000.0); };
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        Device dev;
        dev.SetTransferMethod(method);
        dev.SetPeriodicSignal(0, signal, period);
        dev.SetPeriodicSignal(1, signal, [](double) { return std::int64_t{0}; });
        for (double rate : {7000.0, 5000.0}) {
            SCOPED_TRACE(rate);
            const std::int64_t n = static_cast<std::int64_t>(rate / 1000.0);
            for (unsigned char ch : {0, 1}) {
                ASSERT_EQ(dev.StartDAQ(ch, rate, false), 0);
                std::vector<double> got;
                dev.Produce(23);
                for (unsigned int want : {3u, 9u, 1u, 10u}) {
                    unsigned int count = want;
                    if (method == 0) {
                        std::vector<short> words(want);
                        ASSERT_EQ(dev.GetData(ch, words.data(), count), 0);
                        for (unsigned int k = 0; k < count; ++k)
                            got.push_back(words[k]);
                    } else {
                        std::vector<float> values(want);
                        FrameDataPropertiesT props{};
                        ASSERT_EQ(dev.GetData(ch, values.data(), count, props), 0);
                        for (unsigned int k = 0; k < count; ++k)
                            got.push_back(values[k]);
                    }
                    ASSERT_EQ(count, want);
                }
                EXPECT_EQ(dev.PeriodLength(ch), ch == 0 ? static_cast<std::size_t>(n) : 0u);
                const std::int64_t first = dev.ReadPosition(ch) - 23;
                for (std::size_t k = 0; k < got.size(); ++k) {
                    const auto i = first + static_cast<std::int64_t>(k);
                    EXPECT_EQ(got[k], 100.0 * static_cast<double>(ch == 0 ? i % n : i))
                        << "channel " << int(ch) << " sample " << i;
                }
                ASSERT_EQ(dev.StopDAQ(ch), 0);
            }
        }
    }
}

// ---- Synchronisation ----

TEST(SyncInputTest, OwnMasterAndRefusedPairs) {
    Device plain, plain2;
    Q7Device q7;
    R5Device r5;
    VAZInput a, b, c, d, e;
    BindInput(a, plain, 0);
    BindInput(b, q7, 0);
    BindInput(c, plain2, 0);
    BindInput(d, r5, 0);

    EXPECT_EQ(a.SetSyncInput(nullptr, false), 0);
    EXPECT_TRUE(a.IsSynced());
    EXPECT_EQ(a.SetSyncInput(&c, false), 0); // already synced: nothing stored
    EXPECT_EQ(a.GetSyncInput(), nullptr);

    EXPECT_EQ(b.SetSyncInput(&c, false), -110); // USB front end with another kind
    EXPECT_EQ(b.GetSyncInput(), &c);
    EXPECT_EQ(c.SetSyncInput(&d, false), -111); // only one of them a ZDR5Base
    EXPECT_EQ(c.SetSyncInput(&e, false), -111); // partner without device
    EXPECT_FALSE(c.IsSynced());
    EXPECT_EQ(b.HasCompatibleParameters(&a), false);
}

TEST(SyncInputTest, StartFramesOfTwoDevicesOnOneBusGroup) {
    struct Case {
        unsigned int mine, theirs;
        std::int64_t start;
        std::int32_t skip;
    } cases[] = {
        {13, 10, 1000, 970},
        {10, 13, 1000, 1030},        // signed remainder of -30
        {1, 0xFFFFFFFEu, 1000, 970}, // the frame counter wrapped in between
        {10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mine);
        R5Device mine, theirs;
        mine.SetStartFrame(c.mine);
        theirs.SetStartFrame(c.theirs);
        VAZInput a, b;
        BindInput(a, mine, 0);
        BindInput(b, theirs, 0);
        ASSERT_EQ(a.SetSyncInput(&b, true), 0);
        EXPECT_EQ(a.GetStartPosition(), c.start);
        EXPECT_EQ(a.GetSkipCount(), c.skip);
        EXPECT_EQ(a.GetAppliedOffset(), c.skip);
        EXPECT_FALSE(a.IsSynced());
    }
}

TEST(SyncInputTest, FrameCounterOffsetOfSeparateBuses) {
    R5Device mine, theirs;
    // Mine turns from 0xFFFFFFFE to 0xFFFFFFFF after two reads; theirs is
    // two frames ahead across the wrap.
    mine.SetFrameCounter([](int k) { return k < 2 ? 0xFFFFFFFEu : 0xFFFFFFFFu; });
    theirs.SetFrameCounter([](int) { return 1u; });
    VAZInput a, b;
    BindInput(a, mine, 0);
    BindInput(b, theirs, 0);
    ASSERT_EQ(a.SetSyncInput(&b, false), 0);
    EXPECT_EQ(a.GetStartPosition(), 1000); // 20 samples, padded to the frame
    EXPECT_EQ(a.GetSkipCount(), 980);
    EXPECT_LE(mine.FrameReads(), 203);
}

TEST(SyncInputTest, SecondInputOfOneDeviceSkipsToTheNextFrame) {
    ManagerWindowT mgr;
    Device dev;
    dev.SetRamp(0);
    dev.SetRamp(1);
    VAZInput a, b;
    BindInput(a, dev, 0, 10000.0, 10.0, mgr.hwnd);
    BindInput(b, dev, 1, 10000.0, 10.0, mgr.hwnd);
    b.SyncMode = 1;
    mgr.onChoose = [&a](VAZInput* input) { return input->SetSyncInput(&a, false); };
    a.ConnectChildModule(new SinkModule, kFloatBit);
    std::int64_t clock = 0;

    dev.Produce(300);
    Pass({&a, &b}, clock);
    ASSERT_EQ(a.GetOBNumValuesAvailable(), 300u);
    ASSERT_EQ(b.ConnectChildModule(new SinkModule, kFloatBit), 0);
    EXPECT_EQ(b.GetSyncInput(), &a);
    EXPECT_EQ(b.GetSkipCount(), 700);
    EXPECT_EQ(b.GetOBNumValuesAvailable(), 0u);
    EXPECT_EQ(b.GetStartPosition(), 1000);
    EXPECT_FALSE(b.IsSynced());

    dev.Produce(500);
    Pass({&a, &b}, clock); // all 500 dropped
    EXPECT_EQ(b.GetSkipCount(), 200);
    EXPECT_EQ(b.GetOBNumValuesAvailable(), 0u);
    dev.Produce(500);
    Pass({&a, &b}, clock); // 200 dropped, 300 kept from the front
    EXPECT_EQ(b.GetSkipCount(), 0);
    ASSERT_EQ(b.GetOBNumValuesAvailable(), 300u);
    EXPECT_EQ(static_cast<std::int16_t*>(b.GetOutBuffer(VAZ_DT_INT16))[0], 1000);

    for (int k = 0; k < 5; ++k) {
        dev.Produce(1000);
        Pass({&a, &b}, clock);
        ASSERT_TRUE(b.IsSynced());
        ASSERT_TRUE(a.IsReady());
        ASSERT_TRUE(b.IsReady());
        for (unsigned int i = 0; i < 1000; ++i)
            ASSERT_EQ(Floats(a)[i], Floats(b)[i]) << "pass " << k << " value " << i;
    }
    a.DisconnectAllChildModules();
    b.DisconnectAllChildModules();
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { SyncManagerT::StartUp(); }
    void TearDown() override { SyncManagerT::ShutDown(); }
};

TEST_F(RegistryTest, TwoInputsOfOneUSBFrontEndStayAligned) {
    ManagerWindowT mgr;
    Q7Device dev;
    dev.SetRamp(0);
    dev.SetRamp(1);
    {
        VAZInput a, b;
        for (VAZInput* in : {&a, &b}) {
            BindInput(*in, dev, in == &a ? 0 : 1, 10000.0, 10.0, mgr.hwnd);
            in->SyncMode = 2;
        }
        std::int64_t clock = 0;
        a.ConnectChildModule(new SinkModule, kFloatBit);
        for (int k = 0; k < 2; ++k) {
            dev.Produce(1000);
            Pass({&a, &b}, clock);
        }
        ASSERT_TRUE(a.IsSynced());
        dev.Produce(400);
        Pass({&a, &b}, clock);
        b.ConnectChildModule(new SinkModule, kFloatBit);
        EXPECT_TRUE(b.HasCompatibleParameters(&a));
        int aligned = 0;
        for (int k = 0; k < 6; ++k) {
            dev.Produce(k == 0 ? 600 : 1000);
            Pass({&a, &b}, clock);
            if (!b.IsSynced() || !b.IsReady())
                continue;
            EXPECT_EQ(b.GetSyncInput(), &a);
            ASSERT_TRUE(a.IsReady());
            for (unsigned int i = 0; i < 1000; ++i)
                ASSERT_EQ(Floats(a)[i], Floats(b)[i]) << "pass " << k << " value " << i;
            ++aligned;
        }
        EXPECT_GE(aligned, 4);
        a.DisconnectAllChildModules();
        b.DisconnectAllChildModules();
        EXPECT_FALSE(dev.IsRunning(0));
        EXPECT_FALSE(dev.IsRunning(1));
    }
}

} // namespace
