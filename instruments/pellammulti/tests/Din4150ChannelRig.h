// A DIN 4150 channel in the building-vibration window on the scripted device,
// its chain built for one catalogue entry as the mode choice and switch-on
// build it, and its endpoints fed acquisition cycle by cycle without the
// window's run logic:
//
//   din4150_channel_rig::Rig rig({131, 8000.0, 10.0});
//   rig.Choose(71, 2);             // entry 71, axis Z: weighting, k, chain built
//   rig.SetSine(0.005, 10.0);      // velocity on the axis' input, m/s
//   rig.Run(5.0);                  // acquisition cycles of 5 s of signal
//   rig.channel().peakValues;      // one peak per cycle, mm/s
#pragma once

#include "Din4150Rig.h"
#include "InstrumentRig.h"
#include "Pellam4150Form.h"

#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"

#include "Chart.h"
#include "StdCtrls.h"
#include "VAZFactories.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace din4150_channel_rig {

struct RigOptions {
    int type = 131;
    double sampleRate = 8000.0;
    double frameRate = 10.0;
    // Sensor quantity: 1 acceleration, 2 velocity.
    int quantity = 2;
};

// The program's folders lie in a folder of the rig's own (see Din4150Rig.h).
class Rig : private din4150_rig::RigDataDirT {
public:
    explicit Rig(RigOptions options = {}) : options_(options) {
        SyncManagerT::StartUp();
        device.SetTransferMethod(1);
        for (int ch = 0; ch < 3; ++ch) {
            for (float& corner : device.Record(static_cast<unsigned char>(ch))->lpCorners)
                corner = static_cast<float>(0.45 * options_.sampleRate);
            auto input = std::make_unique<VAZInput>();
            input->SetDevice(&device);
            input->SetChannel(static_cast<unsigned char>(ch));
            input->SetFrameRate(options_.frameRate);
            input->SetSampleRate(options_.sampleRate);
            auto sensor = std::make_unique<Sensor>();
            sensor->SetQuantityDB(&catalogue);
            sensor->SetQuantityID(options_.quantity, true);
            sensor->SetType("SM6");
            sensor->SetSerial(UnicodeString::FromUtf8(std::to_string(2001 + ch)));
            input->ConnectSensor(sensor.get());
            sensors.push_back(std::move(sensor));
            inputs.push_back(std::move(input));
        }
        window = std::make_unique<TForm_Pellam4150>(&manager, options_.type);
        window->FrameRate = static_cast<float>(options_.frameRate);
        for (auto& input : inputs)
            window->Inputs24.push_back(input.get());
        for (int axis = 0; axis < 3; ++axis) {
            Pellam4150Channel* c = window->axis_channels[axis];
            c->GetInput24()->ChangeInput(axis);
            c->RegisterEndpoint();
        }
    }
    ~Rig() {
        window.reset();
        for (auto& input : inputs) {
            input->DisconnectAllChildModules();
            input->DisconnectSensor();
        }
        SyncManagerT::ShutDown();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Time-signal recording: item 0 "nie", 1 and 2 record.
    void SetRecording(int item) {
        TComboBox* box = window->Frame_Config_MeasurementStorage->ComboBox_AnalyseData;
        if (box->Items()->Count() < 3) {
            box->Items()->Clear();
            for (const char* text : {"nie", "bei Grenzwertueberschreitungen",
                                     "bei Warnungen und Grenzwertueberschreitungen"})
                box->Items()->Add(text);
        }
        box->SetItemIndex(item);
    }

    // The entry's weighting and k of the axis into the channel, the axis
    // ticked and the chain built; returns RebuildChain's result.
    int Choose(int modeId, int axis) {
        mode = std::make_unique<MeasurementModeT>(static_cast<unsigned>(modeId));
        window->currentMode = mode.get();
        axis_ = axis;
        Pellam4150Channel& c = channel();
        c.Weighting = mode->weightType[axis];
        c.k = mode->kFactor[axis];
        c.UpdateWeightingText();
        c.ClearDisplay();
        c.UpdateSensorInfo();
        if (c.CheckBox_Active != nullptr)
            c.CheckBox_Active->SetChecked(true);
        window->ActivateInput(c.GetInput24());
        return c.RebuildChain();
    }
    Pellam4150Channel& channel() { return *window->axis_channels[axis_]; }
    int Axis() const { return axis_; }

    // Signals on the chosen axis' input, in the sensor's SI unit.
    void SetSignal(std::function<double(double t)> signal) {
        const VAZInput* in = inputs.at(static_cast<std::size_t>(axis_)).get();
        device.SetSignal(static_cast<unsigned char>(axis_),
                         [signal = std::move(signal), in](std::int64_t i, double rate) {
                             return signal(static_cast<double>(i) / rate) / in->GetSIMultiplier();
                         });
    }
    void SetSine(double amplitude, double frequency) {
        SetSignal([amplitude, frequency](double t) {
            return amplitude * std::sin(2.0 * M_PI * frequency * t);
        });
    }

    void Cycle() {
        const auto perFrame = static_cast<std::int64_t>(options_.sampleRate / options_.frameRate);
        device.Produce(perFrame);
        for (auto& input : inputs) {
            input->DistributeSynchronize();
            if (input->IsActive())
                input->AcquireData(clock_);
        }
        clock_ += static_cast<std::int64_t>(10000.0 / options_.frameRate + 0.2);
        for (auto& input : inputs)
            if (input->IsActive() && input->IsReady())
                input->SignalProcessing();
        ++cycles_;
    }
    void Run(double seconds) {
        const int n = static_cast<int>(std::lround(seconds * options_.frameRate));
        for (int i = 0; i < n; ++i)
            Cycle();
    }
    const RigOptions& Options() const { return options_; }

    RecordingManager manager;
    instrument_rig::RigDevice device;
    QuantityDBT catalogue;
    std::vector<std::unique_ptr<Sensor>> sensors;
    std::vector<std::unique_ptr<VAZInput>> inputs;
    std::unique_ptr<TForm_Pellam4150> window;
    std::unique_ptr<MeasurementModeT> mode;

private:
    RigOptions options_;
    std::int64_t clock_ = 0;
    int cycles_ = 0;
    int axis_ = 0;
};

} // namespace din4150_channel_rig
