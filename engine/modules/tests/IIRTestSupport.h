// Shared pieces of the filter module tests: a source that hands out frames of
// doubles, a sink that records what its parent published, the reference data
// computed with scipy (engine/tests/data/iir/reference.txt) and a sine fit.
#pragma once

#include "../../core/tests/EngineTestSupport.h"
#include "VAZModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace iirtest {

using vaz_test::kPi;

// The root of a chain: publishes the values it is given as doubles (and, by
// conversion, in every other type a child asked for) and runs its children.
class Source : public VAZModule {
public:
    Source(double sampleRate, double frameRate) {
        SetType(VAZModuleType::VAZInput);
        SetNativeInput(VAZ_DT_DOUBLE);
        SetNativeOutput(VAZ_DT_DOUBLE);
        SetRBUsage(RB_NONE);
        SetSampleRate(sampleRate);
        SetFrameRate(frameRate);
        // Kept whatever the children ask for: Deliver writes it first.
        AddOutBuffer(VAZ_DT_DOUBLE);
    }
    void Deliver(const double* values, unsigned int n) {
        auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
        ASSERT_NE(out, nullptr);
        ASSERT_LE(n, GetOBSize());
        for (unsigned int i = 0; i < n; ++i)
            out[i] = values[i];
        SetOBNumValuesAvailable(n);
        CopyFromOutBuffer(VAZ_DT_DOUBLE);
        Synchronize();
        VAZModule::SignalProcessing();
        TriggerConnectedModules();
    }
    void Deliver(const std::vector<double>& values) {
        Deliver(values.data(), static_cast<unsigned int>(values.size()));
    }
    // Feeds values in frames of the given sizes, cycling through them.
    void DeliverInFrames(const std::vector<double>& values,
                         const std::vector<unsigned int>& sizes) {
        std::size_t pos = 0, k = 0;
        while (pos < values.size()) {
            const unsigned int n = static_cast<unsigned int>(
                std::min<std::size_t>(sizes[k++ % sizes.size()], values.size() - pos));
            Deliver(values.data() + pos, n);
            pos += n;
        }
    }
};

// Records every frame its parent published in one data type.
class Sink : public VAZModule {
public:
    explicit Sink(VAZDataTypeT reads) : reads_(reads) {
        SetType(VAZModuleType::VAZEndpointTime);
        SetNativeInput(reads);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        const int r = VAZModule::SignalProcessing();
        if (r < 0)
            return r;
        ++frames;
        const unsigned int n = GetParentsOBNumValuesAvailable();
        const void* in = GetParentsOutBuffer(reads_);
        for (unsigned int i = 0; in != nullptr && i < n; ++i) {
            switch (reads_) {
            case VAZ_DT_FLOAT:
                values.push_back(static_cast<const float*>(in)[i]);
                break;
            case VAZ_DT_DOUBLE:
                values.push_back(static_cast<const double*>(in)[i]);
                break;
            case VAZ_DT_COMPLEX_DOUBLE:
                complexValues.push_back(static_cast<const std::complex<double>*>(in)[i]);
                break;
            default:
                break;
            }
        }
        return 0;
    }
    // Connects the sink under a module, asking for its data type.
    void Attach(VAZModule& parent) {
        ASSERT_EQ(parent.ConnectChildModule(this, VAZDataTypeBit(reads_)), 0);
    }

    int frames = 0;
    std::vector<double> values;
    std::vector<std::complex<double>> complexValues;

private:
    VAZDataTypeT reads_;
};

// One case of reference.txt: its header fields, output and response rows.
struct RefCase {
    std::string kind;                // butter, diff, resonance, hilbert
    std::vector<std::string> header; // the fields after the kind
    std::vector<double> output;      // real output
    std::vector<std::complex<double>> coutput;
    std::vector<std::vector<double>> resp; // resp / hresp rows
    std::vector<double> edges;
    double Num(std::size_t i) const { return std::stod(header.at(i)); }
};

struct Reference {
    std::vector<double> input;
    std::vector<RefCase> cases;

    std::vector<const RefCase*> Of(const std::string& kind) const {
        std::vector<const RefCase*> out;
        for (const RefCase& c : cases)
            if (c.kind == kind)
                out.push_back(&c);
        return out;
    }
};

inline std::vector<double> ParseNumbers(std::istringstream& in) {
    std::vector<double> v;
    std::string token;
    while (in >> token)
        v.push_back(std::stod(token));
    return v;
}

// Loaded once per test binary.
inline const Reference& LoadReference() {
    static const Reference ref = [] {
        Reference r;
        std::ifstream file(std::string(PX_TEST_DATA_DIR) + "/iir/reference.txt");
        EXPECT_TRUE(file.good()) << "reference data missing";
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            if (tag == "input") {
                r.input = ParseNumbers(in);
            } else if (tag == "output") {
                r.cases.back().output = ParseNumbers(in);
            } else if (tag == "coutput") {
                const std::vector<double> v = ParseNumbers(in);
                for (std::size_t i = 0; i + 1 < v.size(); i += 2)
                    r.cases.back().coutput.emplace_back(v[i], v[i + 1]);
            } else if (tag == "resp" || tag == "hresp") {
                r.cases.back().resp.push_back(ParseNumbers(in));
            } else if (tag == "edges") {
                r.cases.back().edges = ParseNumbers(in);
            } else {
                RefCase c;
                c.kind = tag;
                std::string field;
                while (in >> field)
                    c.header.push_back(field);
                r.cases.push_back(std::move(c));
            }
        }
        return r;
    }();
    return ref;
}

inline double MaxAbs(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

// Every value within tol times the largest reference magnitude.
inline void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected,
                        double tol, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    const double scale = std::max(MaxAbs(expected), 1e-300);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], tol * scale) << what << " at " << i;
}

inline std::vector<double> Sine(double f, double fs, unsigned int n, double amplitude = 1.0,
                                double phase = 0.0) {
    std::vector<double> v(n);
    for (unsigned int i = 0; i < n; ++i)
        v[i] = amplitude * std::sin(2.0 * kPi * f * i / fs + phase);
    return v;
}

// Least-squares fit of a·cos + b·sin at frequency f over values[from..]:
// the complex amplitude a - j·b relative to sin, so its magnitude is the
// amplitude and its argument the phase relative to a sine starting at
// sample 0.
inline std::complex<double> FitSine(const std::vector<double>& values, double f, double fs,
                                    std::size_t from) {
    double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
    for (std::size_t i = from; i < values.size(); ++i) {
        const double w = 2.0 * kPi * f * static_cast<double>(i) / fs;
        const double c = std::cos(w), s = std::sin(w);
        cc += c * c;
        ss += s * s;
        cs += c * s;
        yc += values[i] * c;
        ys += values[i] * s;
    }
    const double det = cc * ss - cs * cs;
    const double a = (yc * ss - ys * cs) / det; // cos weight
    const double b = (ys * cc - yc * cs) / det; // sin weight
    // a cos + b sin = |A| sin(w + phi) with A = b + j a
    return {b, a};
}

} // namespace iirtest
