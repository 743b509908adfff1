// An analyzer window on a scripted device, driven the way the manager drives
// it: created through the plug-in's constructor, then the creation commands
// (410, 112, 114, 110, 102, 107, 106, 109, 111, the settings passes 0 to 2 of
// command 101, 100, 104, 105), 400 to switch on, per acquisition cycle the
// inputs' acquisition pass followed by 407, and 401 to switch off.
//
// Up to four analog inputs of one device share the device's sample clock, so
// channels started together see the same sample indexes. The signals are
// functions of the sample index in physical units of the connected sensor;
// the synthetic ones below are exact in double precision and are rebuilt
// sample for sample by tests/data/fennic_reference.py.
#pragma once

#include "CommandOutput.h"
#include "FennicChannel.h"
#include "FennicData.h"
#include "FennicForm.h"
#include "Inihelper.h"
#include "QuantityDB.h"
#include "RecordingManager.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "VAZSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace fennic_rig {

// ---- Synthetic signals (the reference script builds the same values) ----

// Pseudo-random integers of the Park-Miller generator (multiplier 48271,
// modulus 2^31 - 1): easy to repeat in any language, unlike a library RNG.
class MinStd {
public:
    explicit MinStd(std::uint32_t seed) : state_(seed % kModulus == 0 ? 1 : seed % kModulus) {}
    std::uint32_t Next() {
        state_ = static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * 48271u) % kModulus);
        return state_;
    }
    // A value uniform in [-1, 1).
    double NextSymmetric() { return static_cast<double>(Next()) / 1073741823.5 - 1.0; }

    static constexpr std::uint64_t kModulus = 2147483647u;

private:
    std::uint32_t state_;
};

// A noise record of `period` values that repeats: every block of `period`
// samples holds the same values in rotated order, so a spectrum of a block of
// that length is the same wherever the block starts.
inline std::vector<double> PeriodicNoise(std::uint32_t seed, std::size_t period) {
    MinStd rng(seed);
    std::vector<double> v(period);
    for (double& x : v)
        x = rng.NextSymmetric();
    return v;
}

// The record filtered circularly by an FIR filter (b[0] + b[1] z^-1 + ...):
// the steady state of the filter driven by the repeating record.
inline std::vector<double> CircularFir(const std::vector<double>& x, const std::vector<double>& b) {
    const std::size_t n = x.size();
    std::vector<double> y(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < b.size(); ++k)
            y[i] += b[k] * x[(i + n * b.size() - k) % n];
    return y;
}

// Values times amplitude rounded to even integers, halves up: converter
// counts that the 16-bit transfer (bit 0 carries the trigger line) hands over
// unchanged.
inline std::vector<double> EvenCounts(const std::vector<double>& v, double amplitude) {
    std::vector<double> counts(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        counts[i] = 2.0 * std::floor(v[i] * amplitude / 2.0 + 0.5);
    return counts;
}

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

// Amplitude-modulated carrier: a (1 + m cos(2 pi fm t)) sin(2 pi fc t).
inline double AmSignal(double a, double m, double fm, double fc, double t) {
    return a * (1.0 + m * std::cos(2.0 * std::numbers::pi * fm * t)) *
           std::sin(2.0 * std::numbers::pi * fc * t);
}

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

struct RigOptions {
    unsigned type = 410;
    int inputs = 4;
    double sampleRate = 2048.0;
    // Acquisition frames per second (both rates of command 105).
    double frameRate = 8.0;
    std::uint8_t filterOrder = 4;
    // Microphones in place of accelerometers (the acoustic modes need them).
    bool microphones = false;
    // Size of the manager's export area for command 109 (0: none sent).
    std::size_t exportArea = 0;
};

// ---- The rig ----

class FennicRig {
public:
    // The window after the creation sequence; `saved` goes in as settings
    // passes 1 and 2 (pass 2 switches on when it holds "SwitchedOn=1").
    explicit FennicRig(RigOptions options = {}, const std::vector<std::string>& saved = {})
        : options_(options) {
        SyncManagerT::StartUp();
        for (int ch = 0; ch < options_.inputs; ++ch) {
            // The anti-aliasing corner follows the rate, as on the real front
            // ends: the analysis range may reach up to it.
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

        form = new TForm_Fennic(&manager);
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
    ~FennicRig() {
        if (form->SwitchedOn)
            form->VirtF(401, nullptr);
        delete form;
        for (auto& input : inputs) {
            input->DisconnectAllChildModules();
            input->DisconnectSensor();
        }
        SyncManagerT::ShutDown();
    }
    FennicRig(const FennicRig&) = delete;
    FennicRig& operator=(const FennicRig&) = delete;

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
    UnicodeString InputID(int i) const { return inputs.at(static_cast<std::size_t>(i))->GetChannelID(); }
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
        SetSignal(input, [tones = std::move(tones)](std::int64_t i, double rate) {
            return Tones(tones, static_cast<double>(i) / rate);
        });
    }
    void SetSine(int input, double amplitude, double frequency) {
        SetTones(input, {{amplitude, frequency, 0.0}});
    }
    // A repeating record of counts (value i mod its length at sample i).
    void SetCounts(int input, std::vector<double> counts) {
        device.SetSignal(static_cast<unsigned char>(input),
                         [counts = std::move(counts)](std::int64_t i, double) {
                             return counts[static_cast<std::size_t>(i) % counts.size()];
                         });
    }
    // A repeating record (value i mod its length at sample i), scaled.
    void SetRecord(int input, std::vector<double> record, double scale = 1.0) {
        SetSignal(input, [record = std::move(record), scale](std::int64_t i, double) {
            return scale * record[static_cast<std::size_t>(i) % record.size()];
        });
    }
    void SetAm(int input, double a, double m, double fm, double fc) {
        SetSignal(input, [=](std::int64_t i, double rate) {
            return AmSignal(a, m, fm, fc, static_cast<double>(i) / rate);
        });
    }

    // ---- Running ----
    int SwitchOn() { return form->VirtF(400, nullptr); }
    int SwitchOff() { return form->VirtF(401, nullptr); }
    // One acquisition pass of every input and the cycle command 407.
    int Cycle() {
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
        return form->VirtF(407, nullptr);
    }
    void Cycles(int n) {
        for (int i = 0; i < n; ++i)
            Cycle();
    }
    // Cycles covering the given seconds of signal.
    void Run(double seconds) { Cycles(static_cast<int>(std::ceil(seconds * options_.frameRate))); }

    // ---- Results ----
    FennicChannel* Channel(int index) const {
        return form->Channels.at(static_cast<std::size_t>(index)).get();
    }
    FFTDataT* Result(int channel, int set) const { return Channel(channel)->ResultSet(set); }
    // Line k of a result set in physical units (the endpoint's multiplier
    // applied); 0 without data.
    std::complex<double> Line(int channel, int set, unsigned k) const {
        const FFTDataT* r = Result(channel, set);
        if (!r || !r->Data || k >= r->Data->Count())
            return {};
        const std::complex<float> v = r->Data->Points()[k];
        return std::complex<double>(v.real(), v.imag()) * r->SIMultiplier;
    }
    double Magnitude(int channel, int set, unsigned k) const { return std::abs(Line(channel, set, k)); }

    const RigOptions& Options() const { return options_; }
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
    TForm_Fennic* form = nullptr;

private:
    RigOptions options_;
    std::int64_t clock_ = 0;
};

// What a shell command prints on its standard output (the Python and PDF
// readers of the result tests).
using ::CommandOutput;

// Chooses an analysis mode as the user does, through the mode list.
inline void ChooseMode(TForm_Fennic* form, int mode) {
    const int index = form->cxComboBox_Mode->Items()->IndexOfValue(mode);
    ASSERT_GE(index, 0) << "mode " << mode << " not offered";
    form->cxComboBox_Mode->UserSelect(index);
}

// Settings lines without the font lines of report variables: a variable read
// back always gets a font, so the example report's chart variable (written
// without one) gains four font lines after the first reload.
inline std::vector<std::string> WithoutReportFonts(std::vector<std::string> text) {
    std::erase_if(text, [](const std::string& line) {
        return line.rfind("Report", 0) == 0 && line.find("_Font") != std::string::npos;
    });
    return text;
}

} // namespace fennic_rig
