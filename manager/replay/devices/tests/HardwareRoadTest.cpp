// The road from the hardware to replay: the front-end model streams through
// the driver into the live device object, engine inputs take its frames and
// the stream writer records the raw words and configuration block; the
// recording is read back packet by packet into the replay device, whose
// engine inputs must see the same float frames, and whose trigger and
// 10-bit reads must give what the live device gave.
#include "Q7TestSupport.h"

#include "DeviceMapT.h"
#include "HVKOutStreamer.h"
#include "HVKReceiver.h"
#include "PacketTestKit.h"
#include "StreamKeys.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "ZDQ7Replay.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr double kRoadRate = 48000.0;
constexpr double kFrameRate = 10.0;
constexpr unsigned kFrame = 4800;

// Keeps every float sample its parent delivers.
class FloatCollectorT : public VAZModule {
public:
    explicit FloatCollectorT(std::vector<float>& samples) : samples_(samples) {
        SetType(VAZModuleType::VAZEndpointTime);
        SetRBUsage(RB_NONE);
        SetNativeInput(VAZ_DT_FLOAT);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        const auto* in = static_cast<const float*>(GetParentsOutBuffer(VAZ_DT_FLOAT));
        const unsigned n = GetParentsOBNumValuesAvailable();
        samples_.insert(samples_.end(), in, in + n);
        return TriggerConnectedModules();
    }

private:
    std::vector<float>& samples_;
};

// What one side of the road delivered per channel.
struct DeliveredT {
    std::vector<float> floats[2];
    std::vector<short> bits[2];
    std::vector<short> aux[2];
};

// The trigger and 10-bit reads of the frame the inputs just took.
void SecondReads(ZDDevice& device, DeliveredT& d) {
    for (unsigned char ch = 0; ch < 2; ++ch) {
        std::vector<short> v(kFrame);
        unsigned int n = kFrame;
        ASSERT_EQ(device.GetData(ch, v.data(), n), 0);
        d.bits[ch].insert(d.bits[ch].end(), v.begin(), v.begin() + n);
        n = kFrame / 2;
        ASSERT_EQ(device.GetData10(ch, v.data(), n), 0);
        d.aux[ch].insert(d.aux[ch].end(), v.begin(), v.begin() + n);
    }
}

VAZInput* MakeInput(ZDDevice* device, unsigned char ch) {
    auto* in = new VAZInput;
    in->SetChannel(ch);
    in->SetFrameRate(kFrameRate);
    in->SetSampleRate(kRoadRate);
    EXPECT_EQ(in->SetDevice(device), 0);
    return in;
}

class HardwareRoadTest : public q7test::Q7RoadT {
protected:
    void SetUp() override {
        q7test::Q7RoadT::SetUp();
        Configure = [](UsbFrontEndModelT& m) {
            // Frames that still carry the gain, as the replay device delivers.
            m.SetFirmware(2, 0, 400);
            m.SetSampleRate(kRoadRate);
            m.SetSignal(0, {1800.0, 1000.0, 0.3, 0.0});
            m.SetSignal(1, {500.0, 400.0, 0.0, 5.0});
            UsbFrontEndModelT::ChannelCalibrationT c0, c1;
            for (int g = 0; g < 4; ++g) {
                c0.gains[g].offset = g < 2 ? -1500.0f : 0.0f;
                c1.gains[g] = {40.0f + 1000.0f * g, 0.0015f + 0.0001f * g};
            }
            m.SetCalibration(0, c0);
            m.SetCalibration(1, c1);
            m.SetDigitalInput(0, [](std::uint64_t k) { return (k / 37) % 2 == 1; });
            m.SetDigitalInput(1, [](std::uint64_t k) { return (k / 53) % 3 == 0; });
            m.SetAuxValue(0, [](std::uint64_t k) { return static_cast<unsigned>((k * 3) % 1024); });
            m.SetAuxValue(1, [](std::uint64_t k) {
                return static_cast<unsigned>(512 + 500 * std::sin(k / 300.0));
            });
        };
        BuildStreamKeys(packettest::TestKeys());
        SetWriterDisplayRate(static_cast<int>(kFrameRate));
    }
    void TearDown() override {
        SetOpenDeviceMap(nullptr);
        FreeStreamKeys();
        q7test::Q7RoadT::TearDown();
    }

    TempDirT dir{"pxhwroad"};
};

TEST_F(HardwareRoadTest, ReplayDeliversWhatTheLiveDeviceDelivered) {
    ASSERT_NO_FATAL_FAILURE(PlugAndOpen(3, 0x0400));
    ASSERT_TRUE(device->equaliserOn);
    ASSERT_EQ(device->GetTransferMethod(), 1);
    ASSERT_EQ(device->SetBufferSize(2.0), 0);
    // Channel 1 runs on the second filter; its trigger comes from the
    // comparator, set to the same levels as the replay device's below.
    ASSERT_EQ(device->SetTriggerSettings(1, true, false, 500.2 * 10.974 / 1024.0,
                                         50.2 * 10.974 / 1024.0),
              0);
    ASSERT_EQ(device->thresholdHigh[1], 500);
    ASSERT_EQ(device->thresholdLow[1], 450);

    // The channel manager's open devices, as the writer finds them.
    q7test::Q7ProbeT* live = device.get();
    DeviceMapT devices;
    DeliveredT liveOut, replayOut;
    {
        DeviceInfo& info = devices[UnicodeString("/dev/road")];
        info.name = "ZDQ7 #41001";
        info.device = std::move(device);
        for (unsigned char ch = 0; ch < 2; ++ch)
            info.inputs.emplace_back(MakeInput(live, ch));
        ASSERT_EQ(info.inputs[1]->SetGain(2), 0);
        for (unsigned char ch = 0; ch < 2; ++ch)
            info.inputs[ch]->ConnectChildModule(new FloatCollectorT(liveOut.floats[ch]),
                                                VAZDataTypeBit(VAZ_DT_FLOAT));
        ASSERT_TRUE(live->IsDeviceActive());
    }
    SetOpenDeviceMap(&devices);
    auto& inputs = devices.begin()->second.inputs;

    const std::string file = dir.file("road.hvk");
    {
        HVKOutStreamerT writer{UnicodeString(file)};
        writer.SetCompression(false);
        writer.SetSplitAt2GB(false);
        std::int64_t clock = 0;
        double cycleTime = 100.0;
        int written = 0;
        for (int tick = 0; tick < 40 && written < 5; ++tick) {
            Frames(100);
            for (auto& in : inputs)
                in->DistributeSynchronize();
            ASSERT_GE(live->AcquireData(), 0);
            for (auto& in : inputs)
                in->AcquireData(clock);
            if (!inputs[0]->IsReady() || !inputs[1]->IsReady())
                continue;
            clock += 1000;
            for (auto& in : inputs)
                in->SignalProcessing();
            ASSERT_NO_FATAL_FAILURE(SecondReads(*live, liveOut));
            ASSERT_GE(writer.WriteCycle(-1.0, cycleTime), 0);
            cycleTime += 1.0 / kFrameRate;
            ++written;
        }
        ASSERT_EQ(written, 5);
        ASSERT_FALSE(writer.Failed());
        writer.Close();
    }
    SetOpenDeviceMap(nullptr);

    // Read back: the first description makes the device, each data packet
    // is one frame of the replay inputs.
    RawByteFileT in;
    ASSERT_EQ(in.Open(UnicodeString(file), RawByteFileT::ModeRead), 0);
    HVKReceiverT rx(&in);
    std::unique_ptr<ZDQ7Replay> replay;
    std::vector<std::unique_ptr<VAZInput>> replayInputs;
    std::int64_t clock = 0;
    int frames = 0;
    for (int packets = 0; packets < 1000; ++packets) {
        int r = rx.NextHeader();
        if (r >= HVKRx::rcFirstError)
            break;
        r |= rx.DispatchCurrentPacket();
        ASSERT_LT(r, HVKRx::rcFirstError);
        if (!replay && rx.GetChannelCount() == 2) {
            // As the replay build's device tables make it.
            replay = std::make_unique<ZDQ7Replay>(rx.GetChannel(0)->GetDeviceWord());
            replay->SetSN(rx.GetChannel(0)->GetSerialNumber());
            for (std::size_t i = 0; i < 2; ++i) {
                HVKChannelT* c = rx.GetChannel(i);
                const unsigned char ch = c->GetChannelIndex();
                ASSERT_EQ(replay->SetChannelInput(ch, c), 0);
                const auto& config = c->GetDeviceData();
                ASSERT_EQ(replay->ApplyConfigData(ch, config.data(), config.size()), 0);
                ASSERT_EQ(replay->SetGain(ch, c->GetGainCode(), true), 1);
            }
            for (unsigned char ch = 0; ch < 2; ++ch)
                replayInputs.emplace_back(MakeInput(replay.get(), ch));
            ASSERT_EQ(replayInputs[1]->SetGain(2), 0);
            for (unsigned char ch = 0; ch < 2; ++ch)
                replayInputs[ch]->ConnectChildModule(new FloatCollectorT(replayOut.floats[ch]),
                                                     VAZDataTypeBit(VAZ_DT_FLOAT));
            ASSERT_EQ(replay->SetTriggerSettings(1, 1, 0, 500.2 * 10.9 / 1024.0,
                                                 50.2 * 10.9 / 1024.0),
                      0);
        }
        if (rx.GetPacketType() != 5 || !replay)
            continue;
        for (auto& i : replayInputs)
            i->DistributeSynchronize();
        for (auto& i : replayInputs)
            i->AcquireData(clock);
        ASSERT_TRUE(replayInputs[0]->IsReady() && replayInputs[1]->IsReady());
        clock += 1000;
        for (auto& i : replayInputs)
            i->SignalProcessing();
        ASSERT_NO_FATAL_FAILURE(SecondReads(*replay, replayOut));
        ++frames;
    }
    ASSERT_TRUE(replay);
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(std::string(replay->GetShortDescr().c_str()), "ZDQ7");
    EXPECT_EQ(replay->GetSN(), live->GetSN());
    EXPECT_TRUE(replay->IsCorrectionFilterOn());

    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        ASSERT_EQ(replayOut.floats[ch].size(), liveOut.floats[ch].size());
        ASSERT_EQ(liveOut.floats[ch].size(), 5u * kFrame);
        for (std::size_t k = 0; k < liveOut.floats[ch].size(); ++k) {
            const float a = liveOut.floats[ch][k];
            ASSERT_NEAR(replayOut.floats[ch][k], a, 1e-5 * std::fabs(a) + 1e-6) << k;
        }
        EXPECT_EQ(replayOut.bits[ch], liveOut.bits[ch]);
        EXPECT_EQ(replayOut.aux[ch], liveOut.aux[ch]);
        // The signals reach the levels the comparison is about.
        EXPECT_NE(std::count(liveOut.bits[ch].begin(), liveOut.bits[ch].end(), 1), 0);
        EXPECT_NE(std::count(liveOut.bits[ch].begin(), liveOut.bits[ch].end(), 0), 0);
    }
    for (auto& i : replayInputs)
        i->DisconnectAllChildModules();
    replayInputs.clear();
    devices.begin()->second.inputs[0]->DisconnectAllChildModules();
    devices.begin()->second.inputs[1]->DisconnectAllChildModules();
}

} // namespace
