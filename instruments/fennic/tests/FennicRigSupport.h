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
#include "InstrumentRig.h"

#include "Classes.h"
#include "UnicodeString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

using instrument_rig::ToneT;
using instrument_rig::Tones;

// Amplitude-modulated carrier: a (1 + m cos(2 pi fm t)) sin(2 pi fc t).
inline double AmSignal(double a, double m, double fm, double fc, double t) {
    return a * (1.0 + m * std::cos(2.0 * std::numbers::pi * fm * t)) *
           std::sin(2.0 * std::numbers::pi * fc * t);
}

// ---- The device ----

using instrument_rig::RigDevice;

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

class FennicRig : public instrument_rig::InstrumentRigT<TForm_Fennic, RigOptions> {
public:
    using InstrumentRigT::InstrumentRigT;

    // ---- Signals ----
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

    const RigOptions& Options() const { return GetOptions(); }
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

// A text as UTF-8, for comparisons with string literals.
inline std::string Utf8(const UnicodeString& s) {
    return s.ToUtf8();
}

// The lines of a string list as UTF-8.
inline std::vector<std::string> Text(const TStringList& lines) {
    std::vector<std::string> text;
    for (int i = 0; i < lines.Count(); ++i)
        text.push_back(lines[i].ToUtf8());
    return text;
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
