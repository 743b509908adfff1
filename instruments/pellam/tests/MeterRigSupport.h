// A meter on a scripted test device: the shared manager window that answers
// every request with 0, one channel input that serves as signal and (through its
// trigger line) as tacho input, and the acquisition pass the manager runs
// before each cycle step of the meter.
#pragma once

#include "InstrumentChannel.h"
#include "PellamForm.h"
#include "QuantityDB.h"
#include "RecordingManager.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "VAZEndpoint.h"
#include "VAZSync.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>

namespace pellam_rig {

inline constexpr double kPi = std::numbers::pi;

// A full-type meter whose signal input is channel 0 of a scripted device at
// the given sample rate and 10 frames per second, one display update per
// frame.
class MeterRig {
public:
    static constexpr double kFrameRate = 10.0;

    explicit MeterRig(double sampleRate = 10000.0) : sampleRate_(sampleRate) {
        SyncManagerT::StartUp();
        input.SetDevice(&device);
        input.SetChannel(0);
        input.SetFrameRate(kFrameRate);
        input.SetSampleRate(sampleRate);
        form = new TForm_Pellam(&manager);
        form->ApplyTypeNumber(120);
        form->SetFrameRate(static_cast<float>(kFrameRate), static_cast<float>(kFrameRate));
        inputs.push_back(&input);
        form->SetInputList24(inputs);
        form->SetInputList1(inputs);
        form->ChangeInput(InputKind::In24, 0, 0);
        form->ActivateInput(form->channel->GetInput24());
    }
    ~MeterRig() {
        if (form->SwitchedOn)
            form->SwitchOff();
        delete form;
        input.DisconnectAllChildModules();
        input.DisconnectSensor();
        SyncManagerT::ShutDown();
    }
    MeterRig(const MeterRig&) = delete;
    MeterRig& operator=(const MeterRig&) = delete;

    // The trigger line of the same input becomes the tacho input.
    void UseTacho() {
        form->ChangeInput(InputKind::In1, 0, 0);
        form->ActivateInput(form->channel->GetInput1());
    }

    // A microphone (sound pressure) on the signal input.
    void ConnectMicrophone() {
        microphone.SetQuantityDB(&catalogue);
        microphone.SetQuantityID(6, true);
        // 2 V/Pa in the catalogue's mV: 10 Pa stay well inside the
        // converter's range.
        microphone.SetSensitivity(2000.0, true);
        input.ConnectSensor(&microphone);
    }

    // Physical value (SI units) of one count at gain index 0.
    double Multiplier() const { return input.GetSIMultiplier(); }
    // The physical value of 1000 counts: signals of a few units use the
    // converter's range without clipping.
    double Unit() const { return 1000.0 * Multiplier(); }
    // Counts for a physical value.
    double Counts(double physical) const { return physical / Multiplier(); }

    void SetSignal(std::function<double(double t)> physical) {
        const double m = Multiplier();
        device.SetSignal(0, [physical, m](std::int64_t i, double rate) {
            return physical(static_cast<double>(i) / rate) / m;
        });
    }
    void SetSine(double amplitude, double frequency) {
        SetSignal([amplitude, frequency](double t) {
            return amplitude * std::sin(2.0 * std::numbers::pi * frequency * t);
        });
    }

    // One acquisition pass of the input and the meter's cycle step; the
    // result of the step.
    int Cycle() {
        device.Produce(static_cast<std::int64_t>(sampleRate_ / kFrameRate));
        input.DistributeSynchronize();
        input.AcquireData(clock_);
        if (input.IsReady()) {
            clock_ += static_cast<std::int64_t>(10000.0 / kFrameRate + 0.2);
            input.SignalProcessing();
        }
        return form->SynchronizeStep();
    }
    void Cycles(int n) {
        for (int i = 0; i < n; ++i)
            Cycle();
    }

    double Latest(int slot) const { return form->slots[slot].latest; }

    RecordingManager manager;
    ScriptedDeviceT<ZDDevice> device{2};
    VAZInput input;
    std::vector<VAZInput*> inputs;
    QuantityDBT catalogue;
    Sensor microphone;
    TForm_Pellam* form = nullptr;

private:
    double sampleRate_;
    std::int64_t clock_ = 0;
};

} // namespace pellam_rig
