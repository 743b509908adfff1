// The wind-turbine channels on the scripted device: a bare common window of
// type 170..173 with three VDI 3834 channels sharing one window state, the
// chain built for a catalogue entry (single band or combined, its band
// entries linked as the mode tree links them) as the switch-on builds it,
// and the endpoints fed acquisition cycle by cycle:
//
//   wind3834_channel_rig::Rig rig({171, 2000.0, 10.0});
//   rig.Choose(137, 0);            // gearbox band 14 on axis X
//   rig.SetSine(0.5, 2.0);         // m/s² on the axis' input
//   rig.Run(20.0);                 // 20 s of signal
//   rig.channel().ResultValues[0]; // interval RMS of band 14
#pragma once

#include "AxisInputsRig.h"
#include "Pellam3834Channel.h"
#include "Pellam3834WindowState.h"
#include "PellamMultiForm.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "VAZFactories.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wind3834_channel_rig {

struct RigOptions {
    int type = 170;
    double sampleRate = 2000.0;
    double frameRate = 10.0;
    // Type text of the sensors.
    const char* sensorType = "KS80";
};

class WindowT : public TForm_PellamMulti {
public:
    WindowT(TComponent* owner, int type, Pellam3834WindowStateT* state)
        : TForm_PellamMulti(owner, type) {
        for (PellamMultiChannel*& channel : channels)
            channel = new Pellam3834Channel(this, state);
        InitAxes();
    }
    int GetCopyrightStartYear() override { return 2012; }
    void PrintReport() override {}
    Pellam3834Channel* Axis(int axis) const {
        return static_cast<Pellam3834Channel*>(channels[axis]);
    }
};

class Rig : public axis_inputs_rig::AxisInputsT {
public:
    explicit Rig(RigOptions options = {})
        : AxisInputsT({.sampleRate = options.sampleRate,
                       .frameRate = options.frameRate,
                       .sensorType = options.sensorType,
                       .firstSerial = 3001}),
          options_(options) {
        window = std::make_unique<WindowT>(&manager, options_.type, &state);
        for (auto& input : inputs)
            window->Inputs24.push_back(input.get());
        state.freqConstraints = &freqRules;
        state.spectrumValueConstraints = &spectrumValueRules;
        state.timeConstraints = &timeRules;
        state.timeValueConstraints = &timeValueRules;
        for (int axis = 0; axis < 3; ++axis) {
            Pellam3834Channel* c = window->Axis(axis);
            c->GetInput24()->ChangeInput(axis);
            c->RegisterEndpoint();
        }
    }
    ~Rig() { window.reset(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // The entry (its band entries when combined), the band numbers into the
    // window state as the window keeps them, the axis ticked and its chain
    // built; returns RebuildChain's result. edition2015 turns the entries
    // into the 2015 edition's (standard 16).
    int Choose(int modeId, int axis, bool edition2015 = false) {
        mode = std::make_unique<MeasurementModeT>(static_cast<unsigned>(modeId));
        bandModes.clear();
        if (mode->standard == 14)
            for (int id = modeId - 3; id < modeId; ++id) {
                auto band = std::make_unique<MeasurementModeT>(static_cast<unsigned>(id));
                if ((band->standard == 13 || band->standard == 16) &&
                    band->assessment == mode->assessment)
                    bandModes.push_back(std::move(band));
            }
        for (std::size_t i = 0; i < bandModes.size(); ++i)
            mode->bandEntry[i] = bandModes[i].get();
        if (edition2015) {
            if (mode->standard == 13)
                mode->standard = 16;
            for (auto& band : bandModes)
                band->standard = 16;
        }
        for (Pellam3834BandStateT& b : state.bands)
            b = Pellam3834BandStateT{};
        state.largestMinimumDuration = 0;
        auto keep = [&](const MeasurementModeT& e) {
            const int i = WindBandIndex(e.place);
            if (i < 0)
                return;
            Pellam3834BandStateT& b = state.bands[i];
            b.lowerFrequency = static_cast<double>(e.GetLowerBandLimit(e.place));
            b.upperFrequency = static_cast<double>(e.GetUpperBandLimit(e.place));
            b.spectrumSeconds = std::max(1, static_cast<int>(std::trunc(2.0 / b.lowerFrequency)));
            b.minimumDuration = e.duration;
            state.largestMinimumDuration = std::max(state.largestMinimumDuration, e.duration);
        };
        if (bandModes.empty())
            keep(*mode);
        for (auto& band : bandModes)
            keep(*band);
        if (mode->standard == 14 && !bandModes.empty())
            state.shownBandKey = bandModes.front()->place;
        window->currentMode = mode.get();
        axis_ = axis;
        Pellam3834Channel& c = channel();
        if (c.CheckBox_Active != nullptr)
            c.CheckBox_Active->SetChecked(true);
        window->ActivateInput(c.GetInput24());
        c.UpdateSensorText(inputs.at(static_cast<std::size_t>(axis)).get());
        return c.RebuildChain();
    }
    Pellam3834Channel& channel() { return *window->Axis(axis_); }
    VAZInput& input() { return *inputs.at(static_cast<std::size_t>(axis_)); }

    // Charts, series, peak grid and labels of the axis' page as the window
    // binds them (chart width in pixels), then the channel's display set-up.
    void BindDisplay(int axis, int chartWidth = 400) {
        Pellam3834Channel* c = window->Axis(axis);
        c->Chart_Frequenz = new TChart(window.get());
        c->Chart_Time = new TChart(window.get());
        for (TChart* chart : {c->Chart_Frequenz, c->Chart_Time}) {
            chart->SetBounds(0, 0, chartWidth, 200);
            chart->CustomAxes()->Add();
        }
        c->Series_f = new TFastLineSeries(window.get());
        c->Chart_Frequenz->AddSeries(c->Series_f);
        c->Series_t = new TFastLineSeries(window.get());
        c->Chart_Time->AddSeries(c->Series_t);
        c->PeakTable = new TStringGrid(window.get());
        c->Label_NoData = new TLabel(window.get());
        c->Label_NoFFTData = new TLabel(window.get());
        c->Label_NoFFTData->SetVisible(false);
        c->Label_WaitComment1 = new TLabel(window.get());
        c->SetupDisplay();
    }

    // Signals on the chosen axis' input, in m/s²; by sample index.
    void SetSamples(std::function<double(std::int64_t i, double rate)> signal) {
        SetInputSamples(axis_, std::move(signal));
    }
    void SetSine(double amplitude, double frequency) {
        SetSamples([amplitude, frequency](std::int64_t i, double rate) {
            return amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
        });
    }

    // One acquisition cycle; the window clears the per-cycle flags first.
    void Cycle() {
        for (int axis = 0; axis < 3; ++axis)
            for (Pellam3834Channel::BandT& b : window->Axis(axis)->Bands)
                b.rawReady = b.spectrumTaken = false;
        AcquisitionPass();
        ++cycles_;
        window->measuredTime = cycles_ / options_.frameRate;
    }
    void Run(double seconds) {
        for (int i = CyclesIn(seconds); i > 0; --i)
            Cycle();
    }
    const RigOptions& Options() const { return options_; }

    Pellam3834WindowStateT state;
    AxisConstraintsT freqRules, spectrumValueRules, timeRules, timeValueRules;
    std::unique_ptr<WindowT> window;
    std::unique_ptr<MeasurementModeT> mode;
    std::vector<std::unique_ptr<MeasurementModeT>> bandModes;

private:
    RigOptions options_;
    int cycles_ = 0;
    int axis_ = 0;
};

} // namespace wind3834_channel_rig
