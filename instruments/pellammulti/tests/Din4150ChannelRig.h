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
#include "AxisInputsRig.h"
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
class Rig : private din4150_rig::RigDataDirT, public axis_inputs_rig::AxisInputsT {
public:
    explicit Rig(RigOptions options = {})
        : AxisInputsT({.sampleRate = options.sampleRate,
                       .frameRate = options.frameRate,
                       .quantity = options.quantity,
                       .sensorType = "SM6",
                       .firstSerial = 2001}),
          options_(options) {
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
    ~Rig() { window.reset(); }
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
        SetInputSignal(axis_, std::move(signal));
    }
    void SetSine(double amplitude, double frequency) {
        SetSignal([amplitude, frequency](double t) {
            return amplitude * std::sin(2.0 * M_PI * frequency * t);
        });
    }

    void Cycle() {
        AcquisitionPass();
        ++cycles_;
    }
    void Run(double seconds) {
        for (int i = CyclesIn(seconds); i > 0; --i)
            Cycle();
    }
    const RigOptions& Options() const { return options_; }

    std::unique_ptr<TForm_Pellam4150> window;
    std::unique_ptr<MeasurementModeT> mode;

private:
    RigOptions options_;
    int cycles_ = 0;
    int axis_ = 0;
};

} // namespace din4150_channel_rig
