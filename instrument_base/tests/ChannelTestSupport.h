// Fixtures for the channel, input, endpoint, reporter and brand tests: an
// instrument that records what the base calls of it, a manager window that
// records the requests, and front ends whose inputs the instrument chooses.
#pragma once

#include "InstrumentChannel.h"
#include "RecordingManager.h"
#include "ScriptedDeviceT.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "VAZInstrument.h"

#include <memory>
#include <string>
#include <vector>

namespace fundel_channel_test {

using DeviceT = ScriptedDeviceT<ZDDevice>;

// A front end with a brand code, as the device's company field gives it.
class BrandedDevice : public DeviceT {
public:
    BrandedDevice(unsigned char brand, std::uint32_t serial) : DeviceT(2, serial) {
        company = brand;
    }
};

// Records the calls of the base in order ("SwitchOff", "Gain K1 - SCR #1"
// ...) and every frame an endpoint hands over.
class ProbeInstrument : public TForm_VAZInstrument {
public:
    explicit ProbeInstrument(TComponent* owner, int channels = 0) : TForm_VAZInstrument(owner) {
        for (int i = 0; i < channels; ++i)
            AddChannel(new InstrumentChannelT(this));
    }
    ~ProbeInstrument() override {
        for (InstrumentChannelT* channel : std::vector<InstrumentChannelT*>(Channels)) {
            RemoveChannel(channel);
            delete channel;
        }
    }
    UnicodeString ClassName() const override { return "ProbeInstrument"; }

    int NotifySensorChangeCh(VAZInput* input, int channel) override {
        Note("SensorCh", input, std::to_string(channel));
        return 0;
    }
    int NotifyInputDescriptionChange(VAZInput*) override { return 0; }
    int NotifyOverload(VAZInput* input) override { return Note("Overload", input); }
    int NotifyUnderload(VAZInput* input) override { return Note("Underload", input); }
    int NotifyGainChange(VAZInput* input) override { return Note("Gain", input); }
    int NotifyAutoRangeChange(VAZInput* input) override { return Note("AutoRange", input); }
    int ReconfigureInput(VAZInput*) override { return 0; }
    int SwitchOn() override {
        SwitchedOn = true;
        log.push_back("SwitchOn");
        return 0;
    }
    int SwitchOff() override {
        SwitchedOn = false;
        log.push_back("SwitchOff");
        return 0;
    }
    int ApplyTypeNumber(unsigned typeNumber) override {
        TypeNumber = static_cast<int>(typeNumber);
        return 0;
    }
    // Keeps a copy of the endpoint's values of its data type (floats).
    int ProcessEndpointData(VAZEndpoint* endpoint) override {
        ++frames;
        lastEndpoint = endpoint;
        unsigned int n = 0;
        void* values = endpoint->GetOutBuffer(endpoint->GetNativeInput(), n);
        lastFloats.clear();
        if (values != nullptr && endpoint->GetNativeInput() == VAZ_DT_FLOAT) {
            const auto* f = static_cast<const float*>(values);
            lastFloats.assign(f, f + n);
        }
        lastCount = n;
        return frameResult;
    }
    int ApplyCompany(int brand) override {
        appliedBrands.push_back(brand);
        return 0;
    }

    std::vector<std::string> log;
    std::vector<int> appliedBrands;
    int frames = 0;
    int frameResult = 0;
    unsigned int lastCount = 0;
    std::vector<float> lastFloats;
    VAZEndpoint* lastEndpoint = nullptr;

private:
    int Note(const char* what, VAZInput* input, const std::string& extra = "") {
        std::string entry = what;
        if (input != nullptr)
            entry += " " + input->GetChannelID().ToUtf8();
        if (!extra.empty())
            entry += " " + extra;
        log.push_back(entry);
        return 0;
    }
};

// One input per channel of a device, bound at 10 kHz and 10 frames per
// second.
inline std::unique_ptr<VAZInput> MakeInput(ZDDevice& device, unsigned char channel) {
    auto input = std::make_unique<VAZInput>();
    input->SetDevice(&device);
    input->SetChannel(channel);
    input->SetFrameRate(10.0);
    input->SetSampleRate(10000.0);
    return input;
}

} // namespace fundel_channel_test
