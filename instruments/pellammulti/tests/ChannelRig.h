// A channel of the human and ship vibration windows on the scripted device,
// its chain built for one catalogue mode the way the window's mode choice and
// switch-on build it, and its endpoints fed acquisition cycle by cycle.
//
// The window is a bare common window with three channels of one class (the
// mode windows are not needed for a chain); the rig hands the inputs to it
// directly and runs the chain without the window's run logic:
//
//   channel_rig::ChannelRigT<Pellam2631Channel> rig({161, 8000.0, 10.0});
//   rig.Choose(13, 2);          // mode 13, axis Z: weighting, k, chain built
//   rig.SetSine(0.5, 8.0);      // on the axis' input
//   rig.Run(5.0);               // acquisition cycles of 5 s of signal
//   rig.channel().Value();      // k × weighted RMS
#pragma once

#include "AxisInputsRig.h"
#include "PellamMultiForm.h"
#include "PellamVibrationChannel.h"

#include "Chart.h"
#include "Grids.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "VAZFactories.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace channel_rig {

struct RigOptions {
    int type = 161;
    double sampleRate = 8000.0;
    double frameRate = 10.0;
};

// The common window with three channels of one class.
template <class Channel> class ChannelWindowT : public TForm_PellamMulti {
public:
    ChannelWindowT(TComponent* owner, int type) : TForm_PellamMulti(owner, type) {
        for (PellamMultiChannel*& channel : channels)
            channel = new Channel(this);
        InitAxes();
    }
    int GetCopyrightStartYear() override { return 2010; }
    void PrintReport() override {}
    Channel* Axis(int axis) const { return static_cast<Channel*>(channels[axis]); }
};

template <class Channel> class ChannelRigT : public axis_inputs_rig::AxisInputsT {
public:
    explicit ChannelRigT(RigOptions options = {})
        : AxisInputsT({.sampleRate = options.sampleRate, .frameRate = options.frameRate}),
          options_(options) {
        window = std::make_unique<ChannelWindowT<Channel>>(&manager, options_.type);
        for (auto& input : inputs)
            window->Inputs24.push_back(input.get());
        settings.freqConstraints[0] = &freqRules[0];
        settings.freqConstraints[1] = &freqRules[1];
        settings.amplConstraints[0] = &amplRules[0];
        settings.amplConstraints[1] = &amplRules[1];
        for (int axis = 0; axis < 3; ++axis) {
            Channel* c = window->Axis(axis);
            c->SpectrumSettings = &settings;
            c->GetInput24()->ChangeInput(axis);
            c->RegisterEndpoint();
        }
    }
    ~ChannelRigT() { window.reset(); }
    ChannelRigT(const ChannelRigT&) = delete;
    ChannelRigT& operator=(const ChannelRigT&) = delete;

    // The mode's weighting and k of the axis into the channel with its texts
    // and unit, the axis ticked and the chain built (as the mode choice and
    // switch-on do); returns RebuildChain's result.
    int Choose(int modeId, int axis) {
        mode = std::make_unique<MeasurementModeT>(static_cast<unsigned>(modeId));
        window->currentMode = mode.get();
        axis_ = axis;
        Channel& c = channel();
        c.Weighting = mode->weightType[axis];
        c.k = mode->kFactor[axis];
        c.UpdateWeightingText();
        c.ClearDisplay();
        c.UpdateSensorInfo();
        if (c.CheckBox_Active != nullptr)
            c.CheckBox_Active->SetChecked(true);
        window->ActivateInput(c.GetInput24());
        const int result = c.RebuildChain();
        c.ClearDisplay();
        c.ActivateDisplay();
        return result;
    }
    Channel& channel() { return *window->Axis(axis_); }

    // Charts, series, value axes and peak grids of an axis' spectrum page, as
    // the mode window binds them, frequency axes 0 to fmax; then the
    // channel's display set-up. Call before Choose.
    void BindSpectrumControls(int axis, int chartWidth = 400) {
        Channel* c = window->Axis(axis);
        TChart* charts[2];
        for (int s = 0; s < 2; ++s) {
            auto* chart = new TChart(window.get());
            chart->SetBounds(0, 0, chartWidth, 200);
            chart->BottomAxis()->SetMinMax(0.0, settings.upperFrequency);
            chart->CustomAxes()->Add();
            auto* series = new TFastLineSeries(window.get());
            chart->AddSeries(series);
            auto* grid = new TStringGrid(window.get());
            auto* noData = new TLabel(window.get());
            charts[s] = chart;
            (s == 0 ? c->Series_f1 : c->Series_f2) = series;
            (s == 0 ? c->PeakTable1 : c->PeakTable2) = grid;
            (s == 0 ? c->Label_NoChannelData1 : c->Label_NoChannelData2) = noData;
        }
        c->Chart1_Frequenz = charts[0];
        c->Chart2_Frequenz = charts[1];
        c->SetupDisplay();
    }

    // Signals on the chosen axis' input, in m/s².
    void SetSignal(std::function<double(double t)> signal) {
        SetInputSignal(axis_, std::move(signal));
    }
    void SetSine(double amplitude, double frequency) {
        SetSignal([amplitude, frequency](double t) {
            return amplitude * std::sin(2.0 * M_PI * frequency * t);
        });
    }

    // One acquisition cycle: the inputs' pass down to the endpoints.
    void Cycle() {
        AcquisitionPass();
        ++cycles_;
        settings.secondsSinceStart = cycles_ / options_.frameRate;
    }
    void Run(double seconds) {
        for (int i = CyclesIn(seconds); i > 0; --i)
            Cycle();
    }
    int Cycles() const { return cycles_; }
    const RigOptions& Options() const { return options_; }

    std::unique_ptr<ChannelWindowT<Channel>> window;
    std::unique_ptr<MeasurementModeT> mode;
    PellamSpectrumSettingsT settings;
    AxisConstraintsT freqRules[2];
    AxisConstraintsT amplRules[2];

private:
    RigOptions options_;
    int cycles_ = 0;
    int axis_ = 0;
};

} // namespace channel_rig
