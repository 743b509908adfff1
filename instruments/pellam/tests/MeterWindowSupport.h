// A meter window of any type on a scripted device, driven the way the manager
// creates it: input lists (112, 114), type (102), frame rates (105), then the
// settings passes (101). The manager window records every request.
#pragma once

#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "PellamForm.h"
#include "QuantityDB.h"
#include "RecordingManager.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "VAZSync.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace pellam_window {

// A device whose anti-aliasing cut-off the test chooses.
class TestDevice : public ScriptedDeviceT<ZDDevice> {
public:
    TestDevice() : ScriptedDeviceT<ZDDevice>(2) {}
    void SetCutOff(double hz) { aaCutOffFrequency = hz; }
};

// Two analog inputs of one device at 10 kHz and 10 frames per second; an
// accelerometer on the first. The trigger line of the first input serves as
// tacho input when a test hands it over.
class MeterWindow {
public:
    static constexpr double kFrameRate = 10.0;

    explicit MeterWindow(unsigned type = 120) {
        SyncManagerT::StartUp();
        for (int ch = 0; ch < 2; ++ch) {
            auto input = std::make_unique<VAZInput>();
            input->SetDevice(&device);
            input->SetChannel(static_cast<unsigned char>(ch));
            input->SetFrameRate(kFrameRate);
            input->SetSampleRate(10000.0);
            inputs.push_back(std::move(input));
        }
        accelerometer.SetQuantityDB(&catalogue);
        accelerometer.SetQuantityID(1, true);
        accelerometer.SetType("KS80");
        accelerometer.SetSerial("1001");
        microphone.SetQuantityDB(&catalogue);
        microphone.SetQuantityID(6, true);
        microphone.SetType("MK250");
        microphone.SetSerial("7");
        microphone.SetSensitivity(2000.0, true);
        inputs[0]->ConnectSensor(&accelerometer);

        // As the plug-in's creation export does.
        form = new TForm_Pellam(&manager);
        form->SetMajorVersion(1);
        form->SetMinorVersion(9);
        std::vector<VAZInput*> list = Analog();
        form->VirtF(112, &list);
        unsigned t = type;
        form->VirtF(102, &t);
        float rates[2] = {static_cast<float>(kFrameRate), static_cast<float>(kFrameRate)};
        form->VirtF(105, rates);
        TStringList lines;
        lines.Add("Input 0=" + inputs[0]->GetChannelID());
        Apply(lines, 0);
    }
    ~MeterWindow() {
        if (form->SwitchedOn)
            form->SwitchOff();
        delete form;
        for (auto& input : inputs) {
            input->DisconnectAllChildModules();
            input->DisconnectSensor();
        }
        SyncManagerT::ShutDown();
    }
    MeterWindow(const MeterWindow&) = delete;
    MeterWindow& operator=(const MeterWindow&) = delete;

    std::vector<VAZInput*> Analog() const {
        std::vector<VAZInput*> list;
        for (const auto& input : inputs)
            list.push_back(input.get());
        return list;
    }
    VAZInput* Signal() const { return inputs[0].get(); }

    // A settings pass (command 101).
    void Apply(TStringList& lines, unsigned kind) {
        ConfigIOT config(&lines);
        ConfigPassArgT arg{&config, &kind};
        form->VirtF(101, &arg);
    }

    // The first input's trigger line as the tacho input.
    void UseTacho() {
        std::vector<VAZInput*> digital{inputs[0].get()};
        form->VirtF(114, &digital);
        form->ComboBox_SpeedInputs->SetItemIndex(0);
        form->ComboBox_SpeedInputsChange(nullptr);
        form->ActivateInput(form->channel->GetInput1());
        form->ComboBox_SpeedInputsChange(nullptr);
    }

    void UseMicrophone() {
        inputs[0]->DisconnectSensor();
        inputs[0]->ConnectSensor(&microphone);
        form->ReconfigureInput(inputs[0].get());
    }

    // A signal in SI units of the first input's sensor; the counts follow
    // the input's multiplier as it is when the samples are produced.
    void SetSine(double amplitude, double frequency) {
        const VAZInput* input = inputs[0].get();
        device.SetSignal(0, [=](std::int64_t i, double rate) {
            return amplitude *
                   std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate) /
                   input->GetSIMultiplier();
        });
    }

    // One acquisition pass and the cycle step (command 407's work).
    int Cycle() {
        device.Produce(static_cast<std::int64_t>(10000.0 / kFrameRate));
        for (auto& input : inputs) {
            input->DistributeSynchronize();
            if (input->IsActive())
                input->AcquireData(clock);
        }
        clock += static_cast<std::int64_t>(10000.0 / kFrameRate + 0.2);
        for (auto& input : inputs)
            if (input->IsActive() && input->IsReady())
                input->SignalProcessing();
        return form->SynchronizeStep();
    }
    void Cycles(int n) {
        for (int i = 0; i < n; ++i)
            Cycle();
    }

    RecordingManager manager;
    TestDevice device;
    std::vector<std::unique_ptr<VAZInput>> inputs;
    QuantityDBT catalogue;
    Sensor accelerometer;
    Sensor microphone;
    TForm_Pellam* form = nullptr;
    std::int64_t clock = 0;
};

} // namespace pellam_window
