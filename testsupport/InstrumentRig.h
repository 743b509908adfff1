// An instrument window on a scripted device, driven the way the manager
// drives it: created through the plug-in's constructor, then the creation
// commands (410, 112, 114, 110, 102, 107, 106, 109, 111, the settings passes
// 0 to 2 of command 101, 100, 104, 105), 400 to switch on, per acquisition
// cycle the inputs' acquisition pass followed by 407, 401 to switch off and
// 200 for the settings the window writes.
//
// Up to four analog inputs of one device share the device's sample clock.
// The signals are functions of the sample index in physical units of the
// connected sensor. Options: an aggregate with type, inputs, sampleRate,
// frameRate, filterOrder, microphones, exportArea and optionally cutOff.
#pragma once

#include "Inihelper.h"
#include "OutputGeneric.h"
#include "QuantityDB.h"
#include "RecordingManager.h"
#include "ReporterLog.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "VAZSync.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace instrument_rig {

// ---- Signals ----

// Sum of sines sum(a_k sin(2 pi f_k t + p_k)).
struct ToneT {
    double amplitude = 1.0;
    double frequency = 0.0;
    double phase = 0.0;
};
inline double Tones(const std::vector<ToneT>& tones, double t) {
    double v = 0.0;
    for (const ToneT& tone : tones)
        v += tone.amplitude * std::sin(2.0 * std::numbers::pi * tone.frequency * t + tone.phase);
    return v;
}

// The fewest samples after which every tone is back at its phase at the
// given sample rate: rate / gcd(rate, f_1, f_2, ...) counted in millihertz;
// 0 when a frequency or the rate is no whole number of millihertz.
inline std::int64_t TonesPeriod(const std::vector<ToneT>& tones, double rate) {
    const auto millihertz = [](double hz, std::int64_t& out) {
        const double scaled = hz * 1000.0;
        if (!(std::fabs(scaled) < 9.0e15))
            return false;
        out = std::llround(scaled);
        // Within a nanohertz of a whole millihertz: a wider, relative margin
        // would take a third of a millihertz at high rates for a whole one.
        return std::fabs(scaled - static_cast<double>(out)) <= 1e-6;
    };
    std::int64_t r = 0;
    if (!millihertz(rate, r) || r <= 0)
        return 0;
    std::int64_t g = r;
    for (const ToneT& tone : tones) {
        std::int64_t f = 0;
        if (!millihertz(tone.frequency, f))
            return 0;
        g = std::gcd(g, f < 0 ? -f : f);
    }
    return r / g;
}

// ---- A reporter ----

using ::ReporterLog;

// ---- The device ----

// Four channels; the highest sample rate the system's front ends offer.
class RigDevice : public ScriptedDeviceT<ZDDevice> {
public:
    static constexpr double kHighestRate = 96000.0;
    RigDevice() : ScriptedDeviceT<ZDDevice>(4) {
        maxSampleRate = kHighestRate;
        aaCutOffFrequency = 40000.0;
    }
    // The anti-aliasing cut-off the inputs report.
    void SetCutOff(double hz) { aaCutOffFrequency = hz; }
};

// ---- The rig ----

template <class Form, class Options> class InstrumentRigT {
public:
    // The window after the creation sequence; `saved` goes in as settings
    // passes 1 and 2 (pass 2 switches on when it holds "SwitchedOn=1").
    explicit InstrumentRigT(Options options = {}, const std::vector<std::string>& saved = {})
        : options_(options) {
        SyncManagerT::StartUp();
        // Options without a cut-off keep the device's own.
        if constexpr (requires { options_.cutOff; })
            device.SetCutOff(options_.cutOff);
        for (int ch = 0; ch < options_.inputs; ++ch) {
            // The anti-aliasing corner follows the rate, as on the real front
            // ends.
            for (float& corner : device.Record(static_cast<unsigned char>(ch))->lpCorners)
                corner = static_cast<float>(0.45 * options_.sampleRate);
            auto input = std::make_unique<VAZInput>();
            input->SetDevice(&device);
            input->SetChannel(static_cast<unsigned char>(ch));
            input->SetFrameRate(options_.frameRate);
            input->SetSampleRate(options_.sampleRate);
            auto sensor = std::make_unique<Sensor>();
            sensor->SetQuantityDB(&catalogue);
            if (options_.microphones) {
                sensor->SetQuantityID(6, true);
                sensor->SetType("MK250");
                // 50 mV/Pa: a few pascals stay well inside the converter.
                sensor->SetSensitivity(50.0, true);
            } else {
                sensor->SetQuantityID(1, true);
                sensor->SetType("KS80");
            }
            sensor->SetSerial(UnicodeString::FromUtf8(std::to_string(1001 + ch)));
            input->ConnectSensor(sensor.get());
            sensors.push_back(std::move(sensor));
            inputs.push_back(std::move(input));
        }
        area.resize(options_.exportArea);

        form = new Form(&manager);
        form->SetMajorVersion(1);
        form->SetMinorVersion(9);
        form->VirtF(410, nullptr);
        std::vector<VAZInput*> analog = Inputs();
        form->VirtF(112, &analog);
        std::vector<VAZInput*> digital = Inputs();
        form->VirtF(114, &digital);
        std::vector<Sensor*> sensorList;
        for (auto& s : sensors)
            sensorList.push_back(s.get());
        form->VirtF(110, &sensorList);
        unsigned type = options_.type;
        form->VirtF(102, &type);
        std::vector<OutputGenericT*> outputs;
        form->VirtF(107, &outputs);
        int instance = 1;
        form->VirtF(106, &instance);
        if (!area.empty())
            form->VirtF(109, area.data());
        unsigned limitMode = 0, cornerKind = 0;
        CornerModeArgT corner{&limitMode, &cornerKind};
        form->VirtF(111, &corner);

        TStringList first;
        first.Add("Input 0=" + inputs.front()->GetChannelID());
        first.Add("DInput 0=" + inputs.front()->GetDChannelID());
        Apply(first, 0);
        if (!saved.empty()) {
            TStringList lines = Lines(saved);
            Apply(lines, 1);
            Apply(lines, 2);
        }
        bool magnetic = false;
        form->VirtF(100, &magnetic);
        std::uint8_t order = options_.filterOrder;
        form->VirtF(104, &order);
        float rates[2] = {static_cast<float>(options_.frameRate),
                          static_cast<float>(options_.frameRate)};
        form->VirtF(105, rates);
    }
    ~InstrumentRigT() {
        if (form->SwitchedOn)
            form->VirtF(401, nullptr);
        delete form;
        for (auto& input : inputs) {
            input->DisconnectAllChildModules();
            input->DisconnectSensor();
        }
        SyncManagerT::ShutDown();
    }
    InstrumentRigT(const InstrumentRigT&) = delete;
    InstrumentRigT& operator=(const InstrumentRigT&) = delete;

    // ---- Settings ----
    static TStringList Lines(const std::vector<std::string>& text) {
        TStringList lines;
        for (const std::string& line : text)
            lines.Add(UnicodeString::FromUtf8(line));
        return lines;
    }
    // A settings pass (command 101).
    void Apply(TStringList& lines, unsigned pass) {
        ConfigIOT config(&lines);
        ConfigPassArgT arg{&config, &pass};
        form->VirtF(101, &arg);
    }
    void Apply(const std::vector<std::string>& text, unsigned pass = 1) {
        TStringList lines = Lines(text);
        Apply(lines, pass);
    }
    // The settings the window writes (command 200).
    TStringList Written() {
        TStringList lines;
        form->VirtF(200, &lines);
        return lines;
    }
    // The channel identifier of input i ("Input <channel>=" takes it).
    UnicodeString InputID(int i) const {
        return inputs.at(static_cast<std::size_t>(i))->GetChannelID();
    }
    std::string InputLine(int channel, int input) const {
        return "Input " + std::to_string(channel) + "=" + InputID(input).ToUtf8();
    }

    // ---- Signals in physical units of the sensor ----
    void SetSignal(int input, std::function<double(std::int64_t index, double rate)> physical) {
        const VAZInput* in = inputs.at(static_cast<std::size_t>(input)).get();
        device.SetSignal(static_cast<unsigned char>(input),
                         [physical = std::move(physical), in](std::int64_t i, double rate) {
                             return physical(i, rate) / in->GetSIMultiplier();
                         });
    }
    void SetTones(int input, std::vector<ToneT> tones) {
        auto signal = [tones](std::int64_t i, double rate) {
            return Tones(tones, static_cast<double>(i) / rate);
        };
        if (!periodic_) {
            SetSignal(input, std::move(signal));
            return;
        }
        const VAZInput* in = inputs.at(static_cast<std::size_t>(input)).get();
        device.SetPeriodicSignal(
            static_cast<unsigned char>(input),
            [signal = std::move(signal), in](std::int64_t i, double rate) {
                return signal(i, rate) / in->GetSIMultiplier();
            },
            [tones = std::move(tones)](double rate) { return TonesPeriod(tones, rate); });
    }
    // Tones set from now on are computed for one period and handed out from
    // it (for benches, which time the engine and the instrument, not the
    // signal): sample i is the formula at i mod the period, so samples differ
    // from the formula's in the last bits. Tests keep the formula.
    void PrecomputeTones() { periodic_ = true; }
    void SetSine(int input, double amplitude, double frequency) {
        SetTones(input, {{amplitude, frequency, 0.0}});
    }

    // ---- Running ----
    int SwitchOn() { return form->VirtF(400, nullptr); }
    int SwitchOff() { return form->VirtF(401, nullptr); }
    // One acquisition pass of every input and the cycle command 407.
    int Cycle() {
        AcquisitionPass();
        return form->VirtF(407, nullptr);
    }
    // The inputs' acquisition pass alone: the chains run down to the
    // endpoints, the window gets no cycle command.
    void AcquisitionPass() {
        const auto perFrame = static_cast<std::int64_t>(options_.sampleRate / options_.frameRate);
        device.Produce(perFrame);
        for (auto& input : inputs) {
            input->DistributeSynchronize();
            if (input->IsActive())
                input->AcquireData(clock_);
        }
        clock_ += static_cast<std::int64_t>(10000.0 / options_.frameRate + 0.2);
        VAZInput::ProcessPass(Inputs());
    }
    void Cycles(int n) {
        for (int i = 0; i < n; ++i)
            Cycle();
    }
    // Cycles covering the given seconds of signal.
    void Run(double seconds) { Cycles(static_cast<int>(std::ceil(seconds * options_.frameRate))); }

    const Options& GetOptions() const { return options_; }
    std::vector<VAZInput*> Inputs() const {
        std::vector<VAZInput*> list;
        for (const auto& input : inputs)
            list.push_back(input.get());
        return list;
    }

    RecordingManager manager;
    RigDevice device;
    QuantityDBT catalogue;
    std::vector<std::unique_ptr<Sensor>> sensors;
    std::vector<std::unique_ptr<VAZInput>> inputs;
    std::vector<char> area;
    Form* form = nullptr;

private:
    Options options_;
    std::int64_t clock_ = 0;
    bool periodic_ = false;
};

} // namespace instrument_rig
