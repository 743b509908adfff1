// The scripted device with three axis inputs as the channel rigs drive it:
// float samples, one sensor per input, and the acquisition pass that feeds
// the chains down to their endpoints without any window's run logic. A rig
// derives from it, builds its window on `manager` and the inputs, and
// destroys the window before this part disconnects the inputs.
#pragma once

#include "InstrumentRig.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace axis_inputs_rig {

struct InputsOptionsT {
    double sampleRate = 8000.0;
    double frameRate = 10.0;
    // Sensor quantity: 1 acceleration, 2 velocity.
    int quantity = 1;
    const char* sensorType = "KS80";
    // Serial of axis X's sensor; Y and Z count on.
    int firstSerial = 1001;
};

class AxisInputsT {
public:
    explicit AxisInputsT(const InputsOptionsT& options)
        : sampleRate_(options.sampleRate), frameRate_(options.frameRate) {
        SyncManagerT::StartUp();
        // Float samples: the weak signals of vibration keep their shape
        // (16-bit words would quantise them).
        device.SetTransferMethod(1);
        for (int ch = 0; ch < 3; ++ch) {
            for (float& corner : device.Record(static_cast<unsigned char>(ch))->lpCorners)
                corner = static_cast<float>(0.45 * sampleRate_);
            auto input = std::make_unique<VAZInput>();
            input->SetDevice(&device);
            input->SetChannel(static_cast<unsigned char>(ch));
            input->SetFrameRate(frameRate_);
            input->SetSampleRate(sampleRate_);
            auto sensor = std::make_unique<Sensor>();
            sensor->SetQuantityDB(&catalogue);
            sensor->SetQuantityID(options.quantity, true);
            sensor->SetType(options.sensorType);
            sensor->SetSerial(UnicodeString::FromUtf8(std::to_string(options.firstSerial + ch)));
            input->ConnectSensor(sensor.get());
            sensors.push_back(std::move(sensor));
            inputs.push_back(std::move(input));
        }
    }
    ~AxisInputsT() {
        for (auto& input : inputs) {
            input->DisconnectAllChildModules();
            input->DisconnectSensor();
        }
        SyncManagerT::ShutDown();
    }
    AxisInputsT(const AxisInputsT&) = delete;
    AxisInputsT& operator=(const AxisInputsT&) = delete;

    // Signals on an input in the sensor's SI unit, by sample index.
    void SetInputSamples(int input, std::function<double(std::int64_t i, double rate)> signal) {
        const VAZInput* in = inputs.at(static_cast<std::size_t>(input)).get();
        device.SetSignal(static_cast<unsigned char>(input),
                         [signal = std::move(signal), in](std::int64_t i, double rate) {
                             return signal(i, rate) / in->GetSIMultiplier();
                         });
    }
    // Signals on an input in the sensor's SI unit, by time in seconds.
    void SetInputSignal(int input, std::function<double(double t)> signal) {
        SetInputSamples(input, [signal = std::move(signal)](std::int64_t i, double rate) {
            return signal(static_cast<double>(i) / rate);
        });
    }

    // One frame of samples through every active input down to the chains'
    // endpoints, the sample clock stepped on by one frame.
    void AcquisitionPass() {
        const auto perFrame = static_cast<std::int64_t>(sampleRate_ / frameRate_);
        device.Produce(perFrame);
        for (auto& input : inputs) {
            input->DistributeSynchronize();
            if (input->IsActive())
                input->AcquireData(clock_);
        }
        clock_ += static_cast<std::int64_t>(10000.0 / frameRate_ + 0.2);
        for (auto& input : inputs)
            if (input->IsActive() && input->IsReady())
                input->SignalProcessing();
    }
    // Acquisition cycles covering the given seconds of signal.
    int CyclesIn(double seconds) const {
        return static_cast<int>(std::lround(seconds * frameRate_));
    }

    std::vector<VAZInput*> Inputs() const {
        std::vector<VAZInput*> list;
        for (const auto& input : inputs)
            list.push_back(input.get());
        return list;
    }

    RecordingManager manager;
    instrument_rig::RigDevice device;
    QuantityDBT catalogue;
    std::vector<std::unique_ptr<Sensor>> sensors;
    std::vector<std::unique_ptr<VAZInput>> inputs;

private:
    double sampleRate_;
    double frameRate_;
    std::int64_t clock_ = 0;
};

} // namespace axis_inputs_rig
