// Reference data of the human-vibration weightings and of the flat-top
// spectrum peak, computed apart from the C++ code by the scripts beside the
// data (tests/data/make_weighting_oracle.py, make_flattop_oracle.py), and a
// stand-in for a channel input that feeds a chain with samples.
#pragma once

#include "VAZModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace oracle_support {

inline constexpr double kPi = 3.141592653589793;

// One one-third-octave band: |W| at the nominal and at the exact centre
// frequency and the class tolerance (factors on |W|; lower 0: none).
struct BandT {
    int x = 0;
    double nominal = 0.0, atNominal = 0.0, exact = 0.0, atExact = 0.0;
    double upper = 0.0, lower = 0.0;
};

// A value as a standard prints it, at the frequency its table uses, with one
// unit of its last printed digit.
struct TabledT {
    double f = 0.0, value = 0.0, unit = 0.0;
    std::string source;
};

struct WeightingT {
    std::string name;
    unsigned char type = 0;
    double f1 = 0.0, f2 = 0.0;
    std::vector<BandT> bands;
    std::vector<TabledT> tabled;
};

inline std::vector<std::string> DataLines(const char* file) {
    std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/" + file);
    EXPECT_TRUE(in.good()) << file << " missing";
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

inline const std::vector<WeightingT>& Weightings() {
    static const std::vector<WeightingT> all = [] {
        std::vector<WeightingT> out;
        for (const std::string& line : DataLines("weighting_oracle.txt")) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            if (tag == "weighting") {
                WeightingT w;
                int type = 0;
                in >> w.name >> type >> w.f1 >> w.f2;
                w.type = static_cast<unsigned char>(type);
                out.push_back(w);
            } else if (tag == "band" && !out.empty()) {
                BandT b;
                in >> b.x >> b.nominal >> b.atNominal >> b.exact >> b.atExact >> b.upper >> b.lower;
                out.back().bands.push_back(b);
            } else if (tag == "tabled" && !out.empty()) {
                TabledT t;
                in >> t.f >> t.value >> t.unit >> t.source;
                out.back().tabled.push_back(t);
            }
        }
        return out;
    }();
    return all;
}

// The spectrum branch of a channel: input rate, upper chart frequency and
// averaging time, and the FFT rate, length and line spacing they give.
struct GeometryT {
    std::string name;
    double rate = 0.0, fmax = 0.0, averaging = 0.0, fftRate = 0.0;
    int length = 0;
    double spacing = 0.0;
};

// A sine and the peak of its spectrum: line, frequency, value (RMS scale)
// and the values of the nine lines around the peak.
struct PeakT {
    std::string geometry;
    double frequency = 0.0, amplitude = 0.0, offset = 0.0;
    int line = 0;
    double peakFrequency = 0.0, value = 0.0;
    std::vector<double> lobe;
};

struct FlatTopT {
    std::vector<GeometryT> geometries;
    std::vector<PeakT> peaks;

    const GeometryT* Geometry(const std::string& name) const {
        for (const GeometryT& g : geometries)
            if (g.name == name)
                return &g;
        return nullptr;
    }
};

inline const FlatTopT& FlatTop() {
    static const FlatTopT all = [] {
        FlatTopT out;
        for (const std::string& line : DataLines("flattop_oracle.txt")) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            if (tag == "geometry") {
                GeometryT g;
                in >> g.name >> g.rate >> g.fmax >> g.averaging >> g.fftRate >> g.length >>
                    g.spacing;
                out.geometries.push_back(g);
            } else if (tag == "sine") {
                PeakT p;
                in >> p.geometry >> p.frequency >> p.amplitude >> p.offset >> p.line >>
                    p.peakFrequency >> p.value;
                double v = 0.0;
                while (in >> v)
                    p.lobe.push_back(v);
                out.peaks.push_back(p);
            }
        }
        return out;
    }();
    return all;
}

// A channel-input stand-in: publishes the samples it is given as doubles
// (children asking for floats get them converted) and runs its children.
class OracleSourceT : public VAZModule {
public:
    // Samples per frame: each frame runs the whole chain once.
    explicit OracleSourceT(double rate, unsigned int frame = 4096) : frame_(frame) {
        SetType(VAZModuleType::VAZInput);
        SetNativeInput(VAZ_DT_DOUBLE);
        SetNativeOutput(VAZ_DT_DOUBLE);
        SetRBUsage(RB_NONE);
        SetSampleRate(rate);
        SetFrameRate(rate / frame);
        AddOutBuffer(VAZ_DT_DOUBLE);
    }
    ~OracleSourceT() override { DisconnectAllChildModules(); }
    OracleSourceT(const OracleSourceT&) = delete;
    OracleSourceT& operator=(const OracleSourceT&) = delete;

    // The test owns the source: the disconnect cascade never deletes it.
    int DisconnectMe(VAZModule* child) override {
        const int result = VAZModule::DisconnectMe(child);
        return result == 1 ? 0 : result;
    }

    void Deliver(const double* values, unsigned int n) {
        auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
        ASSERT_NE(out, nullptr);
        ASSERT_LE(n, GetOBSize());
        std::copy(values, values + n, out);
        SetOBNumValuesAvailable(n);
        CopyFromOutBuffer(VAZ_DT_DOUBLE);
        Synchronize();
        VAZModule::SignalProcessing();
        TriggerConnectedModules();
    }

    // amplitude sin(2 pi f t + phase), continuing from the samples already
    // sent, frame by frame; after each frame the callback may look at the
    // chain.
    template <class AfterFrame>
    void SendSine(double f, double amplitude, double phase, long long count, AfterFrame after) {
        std::vector<double> frame(frame_);
        const double rate = GetSampleRate();
        for (long long done = 0; done < count;) {
            const auto n = static_cast<unsigned int>(std::min<long long>(frame_, count - done));
            for (unsigned int i = 0; i < n; ++i) {
                // The phase is reduced in whole samples, so long runs keep
                // full precision.
                const long long k = sent_ + static_cast<long long>(i);
                const double cycles = std::fmod(f * static_cast<double>(k), rate) / rate;
                frame[i] = amplitude * std::sin(2.0 * kPi * cycles + phase);
            }
            Deliver(frame.data(), n);
            sent_ += n;
            done += n;
            after();
        }
    }
    void SendSine(double f, double amplitude, double phase, long long count) {
        SendSine(f, amplitude, phase, count, [] {});
    }

private:
    unsigned int frame_;
    long long sent_ = 0;
};

} // namespace oracle_support
