// The training edition's simulated front ends deliver their reference pulse
// as the digital input of each channel: a module that asks an input for its
// digital words gets, frame by frame, 1 on the samples the pulse marks and
// 0 elsewhere, as instruments reading a digital input expect.
#include "DaqDevicesFixture.h"

#include "VAZModule.h"
#include "ZDDemo.h"

#include <cstdint>
#include <vector>

namespace {

// A consumer of an input's digital words; keeps every word it was handed.
class DigitalSinkT : public VAZModule {
public:
    DigitalSinkT() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetNativeInput(VAZ_DT_DIGITAL);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        const auto* words = static_cast<const std::int16_t*>(GetParentsOutBuffer(VAZ_DT_DIGITAL));
        const unsigned int n = GetParentsOBNumValuesAvailable();
        frames.push_back(n);
        if (words != nullptr)
            received.insert(received.end(), words, words + n);
        return 0;
    }
    std::vector<std::int16_t> received;
    std::vector<unsigned int> frames;
};

class DaqDemoDigitalTest : public DaqDevicesTest {};

TEST_F(DaqDemoDigitalTest, ReferencePulseOfTheFirstChannelIsItsDigitalInput) {
    host.DisplayRate = 8;
    TForm_DAQManager& m = MakeTraining();
    ASSERT_EQ(m.StartDevices(), 0);
    DeviceInfo& info = Access::DeviceMap(m).at("1");
    auto* demo = dynamic_cast<ZDDemo*>(info.device.get());
    ASSERT_NE(demo, nullptr);
    VAZInput* input = info.inputs.at(0).get();
    EXPECT_EQ(input->GetChannelID(), "K1 - ZDQ7D #1");
    // The name under which instruments offer its digital input.
    EXPECT_EQ(input->GetDChannelID(), "Sys1 ZDQ7D #1");

    // Pulses once a second, the first at the start.
    ASSERT_EQ(demo->SetSineGenerator(0, 0, 100.0, 1.0), 0);
    ASSERT_EQ(demo->SetPulseSync(0, 0, 0.0), 0);
    auto* sink = new DigitalSinkT;
    ASSERT_EQ(input->ConnectChildModule(sink, VAZDataTypeBit(VAZ_DT_DIGITAL)), 0);
    EXPECT_TRUE(input->IsTriggerActive());

    const int ticks = 25; // a little over three seconds
    for (int i = 0; i < ticks; ++i)
        m.Timer1Timer(m.Timer1);

    const double rate = input->GetSampleRate();
    const auto perFrame = static_cast<unsigned int>(rate / 8);
    ASSERT_FALSE(sink->frames.empty());
    for (unsigned int n : sink->frames)
        EXPECT_EQ(n, perFrame);
    std::vector<std::size_t> marked;
    for (std::size_t i = 0; i < sink->received.size(); ++i) {
        const std::int16_t w = sink->received[i];
        ASSERT_TRUE(w == 0 || w == 1) << i << ": " << w;
        if (w == 1)
            marked.push_back(i);
    }
    // One marked sample per second of signal, a second apart.
    const std::size_t seconds = sink->received.size() / static_cast<std::size_t>(rate);
    ASSERT_GE(seconds, 2u);
    ASSERT_GE(marked.size(), seconds);
    ASSERT_LE(marked.size(), seconds + 1);
    for (std::size_t k = 1; k < marked.size(); ++k) {
        const auto gap = static_cast<double>(marked[k] - marked[k - 1]);
        EXPECT_NEAR(gap, rate, 1.0) << k;
    }

    input->DisconnectAllChildModules();
}

} // namespace
