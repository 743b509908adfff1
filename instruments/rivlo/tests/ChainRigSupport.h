// A Pro recorder on a scripted test device for the measuring chains: channel
// 1 (and 2 where sharing matters) take channel 0 of the device as signal and
// its trigger line as speed input. The chains are built and fed directly, and
// values are read at the channel's value endpoint, so only the chain itself
// stands between the signal and the value.
#pragma once

#include "InstrumentChannel.h"
#include "RecordingManager.h"
#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloSignalFrame.h"
#include "ScriptedDeviceT.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "VAZSync.h"
#include "Vr.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace rivlo_chain_rig {

inline constexpr double kPi = std::numbers::pi;

class ChainRig {
public:
    static constexpr double kFrameRate = 10.0;
    static constexpr double kSampleRate = 10000.0;

    ChainRig() {
        SyncManagerT::StartUp();
        input.SetDevice(&device);
        input.SetChannel(0);
        input.SetFrameRate(kFrameRate);
        input.SetSampleRate(kSampleRate);
        inputs.push_back(&input);
        form = new TForm_Rivlo(&manager);
        form->ApplyTypeNumber(610);
        form->SetFrameRate(static_cast<float>(kFrameRate), static_cast<float>(kFrameRate));
        form->SetInputList24(inputs);
        form->SetInputList1(inputs);
        for (int n = 1; n <= 2; ++n) {
            RivloChannelT* c = form->GetChannel(n);
            c->GetInput24()->ChangeInput(0);
            form->ActivateInput(c->GetInput24());
            c->GetInput1()->ChangeInput(0);
            form->ActivateInput(c->GetInput1());
        }
    }
    ~ChainRig() {
        for (int n = 1; n <= 2; ++n) {
            RivloChannelT* c = form->GetChannel(n);
            for (VAZEndpoint* e : {c->ValueEndpoint, c->SpectralEndpoint})
                if (e != nullptr)
                    e->DisconnectFromParent();
        }
        delete form;
        input.DisconnectAllChildModules();
        SyncManagerT::ShutDown();
    }
    ChainRig(const ChainRig&) = delete;
    ChainRig& operator=(const ChainRig&) = delete;

    RivloChannelT* Channel(int n = 1) const { return form->GetChannel(n); }
    TSignalFrame_Rvl* Frame(int n = 1) const { return Channel(n)->SignalFrame; }

    // Wideband settings of a channel.
    void Wideband(int parameter, double fMin = 10.0, double fMax = 1000.0, double t = 1.0,
                  int n = 1) {
        TSignalFrame_Rvl* f = Frame(n);
        f->SetMode(0);
        f->VrNumEdit_fmin->SetValue(fMin);
        f->VrNumEdit_fmax->SetValue(fMax);
        f->VrNumEdit_TimeWindow->SetValue(t);
        f->ComboBox_Parameter->SetItemIndexOf(parameter);
        f->ApplyParameter();
    }
    // Order settings: numerator, denominator, parameter (0 peak, 1 RMS,
    // 2 phase), bandwidth choice (3 off).
    void Order(int numerator, int denominator, int parameter, int bandwidth,
               double minSpeed = 30.0, int n = 1) {
        TSignalFrame_Rvl* f = Frame(n);
        f->SetMode(1);
        f->VrNumEdit_OrderNom->SetValue(numerator);
        f->VrNumEdit_OrderDenom->SetValue(denominator);
        f->VrNumEdit_MinSpeed->SetValue(minSpeed);
        f->ComboBox_fsParameter->SetItemIndex(parameter);
        f->ApplyOrderParameter();
        f->ComboBox_BW->SetItemIndex(bandwidth);
        f->ApplyBandwidth();
    }

    double Multiplier() const { return input.GetSIMultiplier(); }
    // The physical value of 1000 counts.
    double Unit() const { return 1000.0 * Multiplier(); }

    void SetSignal(std::function<double(double t)> physical) {
        const double m = Multiplier();
        device.SetSignal(0, [physical, m](std::int64_t i, double rate) {
            return physical(static_cast<double>(i) / rate) / m;
        });
    }
    void SetSine(double amplitude, double frequency, double phase = 0.0) {
        SetSignal([amplitude, frequency, phase](double t) {
            return amplitude * std::sin(2.0 * std::numbers::pi * frequency * t + phase);
        });
    }

    // A shaft turning at rate (Hz) with one pulse per revolution on the
    // trigger line, and a vibration of the order locked to it: amplitude
    // times cos(2 pi order turns + phase).
    void Shaft(double rate, double order, double amplitude, double phase) {
        const double m = Multiplier();
        device.SetSignal(0, [=](std::int64_t i, double fs) {
            const double turns = rate * static_cast<double>(i) / fs;
            return amplitude * std::cos(2.0 * std::numbers::pi * order * turns + phase) / m;
        });
        device.SetTrigger(0, [rate](std::int64_t i) {
            const double turns = rate * static_cast<double>(i) / kSampleRate;
            return turns - std::floor(turns) < 0.5;
        });
    }

    // Acquisition passes of the input alone.
    void Cycles(int count) {
        for (int i = 0; i < count; ++i) {
            device.Produce(static_cast<std::int64_t>(kSampleRate / kFrameRate));
            input.DistributeSynchronize();
            input.AcquireData(clock_);
            if (input.IsReady()) {
                clock_ += static_cast<std::int64_t>(10000.0 / kFrameRate + 0.2);
                input.SignalProcessing();
            }
        }
    }

    // The newest value at the channel's value endpoint in SI units; NaN when
    // the endpoint holds none.
    double Value(int n = 1) const {
        VAZEndpoint* e = Channel(n)->ValueEndpoint;
        unsigned int count = 0;
        const auto* values = static_cast<const double*>(e->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, count));
        if (values == nullptr || count == 0)
            return std::nan("");
        return values[0] * e->GetSIMultiplier();
    }

    RecordingManager manager;
    ScriptedDeviceT<ZDDevice> device{2};
    VAZInput input;
    std::vector<VAZInput*> inputs;
    TForm_Rivlo* form = nullptr;

private:
    std::int64_t clock_ = 0;
};

} // namespace rivlo_chain_rig
