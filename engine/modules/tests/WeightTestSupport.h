// Shared pieces of the weighting tests: the reference data computed with
// scipy and the standards' formulas (engine/tests/data/weight/reference.txt),
// a spectrum source, and a logger hook that collects what was logged.
#pragma once

#include "Logger.h"
#include "VAZModule.h"

#include <gtest/gtest.h>

#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace weighttest {

// Uneven frames, empty and one-value ones among them, to deliver a signal in.
inline const std::vector<unsigned int> kFrameSizes = {37, 0, 1, 50, 40};

// One case: its kind and header fields, and its data rows by tag.
struct Case {
    std::string kind;
    std::vector<std::string> header;
    std::map<std::string, std::vector<std::vector<double>>> rows;

    double Num(std::size_t i) const { return std::stod(header.at(i)); }
    const std::vector<std::vector<double>>& Rows(const std::string& tag) const {
        static const std::vector<std::vector<double>> none;
        auto it = rows.find(tag);
        return it == rows.end() ? none : it->second;
    }
    const std::vector<double>& Row(const std::string& tag) const {
        static const std::vector<double> none;
        const auto& r = Rows(tag);
        return r.empty() ? none : r.front();
    }
};

struct Reference {
    std::vector<double> input;
    std::vector<Case> cases;

    std::vector<const Case*> Of(const std::string& kind) const {
        std::vector<const Case*> out;
        for (const Case& c : cases)
            if (c.kind == kind)
                out.push_back(&c);
        return out;
    }
};

inline const Reference& LoadReference() {
    static const Reference ref = [] {
        Reference r;
        std::ifstream file(std::string(PX_TEST_DATA_DIR) + "/weight/reference.txt");
        EXPECT_TRUE(file.good()) << "reference data missing";
        static const char* const kKinds[] = {"weight", "vib", "cancel", "spec8041", "specf"};
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            bool isCase = false;
            for (const char* k : kKinds)
                isCase = isCase || tag == k;
            std::vector<std::string> fields;
            std::string field;
            while (in >> field)
                fields.push_back(field);
            if (isCase) {
                r.cases.push_back({tag, fields, {}});
                continue;
            }
            std::vector<double> values;
            for (const std::string& f : fields)
                values.push_back(std::stod(f));
            if (tag == "input")
                r.input = values;
            else if (!r.cases.empty())
                r.cases.back().rows[tag].push_back(values);
        }
        return r;
    }();
    return ref;
}

// A spectral module stand-in handing out given spectra of one data type
// (2: float, 4: complex float).
class SpectrumSource : public VAZModule {
public:
    SpectrumSource(unsigned int lines, double df, VAZDataTypeT output) : lines_(lines) {
        SetType(VAZModuleType::TVRFFT);
        SetNativeOutput(output);
        SetRBUsage(RB_NONE);
        SetSampleRate(2.0 * df * lines);
        SetFreqAccuracy(df);
        ResizeOutBuffers();
    }
    unsigned int CalcOutBufferSize() override { return lines_; }
    int PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) override {
        if (requiredOutputs != 0)
            requiredOutputs |= VAZDataTypeBit(GetNativeOutput());
        return 1;
    }
    // The test owns the source: the disconnect cascade never deletes it.
    int DisconnectMe(VAZModule* child) override {
        const int result = VAZModule::DisconnectMe(child);
        return result == 1 ? 0 : result;
    }
    template <class T> void Deliver(const std::vector<T>& values) {
        DistributeSynchronize();
        auto* out = static_cast<T*>(GetOutBuffer(GetNativeOutput()));
        ASSERT_NE(out, nullptr);
        ASSERT_LE(values.size(), GetOBSize());
        for (std::size_t i = 0; i < values.size(); ++i)
            out[i] = values[i];
        SetOBNumValuesAvailable(static_cast<unsigned int>(values.size()));
        TriggerConnectedModules();
    }

private:
    unsigned int lines_;
};

// Collects the logged texts while it lives.
class LogCapture {
public:
    LogCapture() {
        Messages().clear();
        InitLogger(reinterpret_cast<void*>(&Collect));
    }
    ~LogCapture() { InitLogger(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Entry {
        int source;
        int level;
        std::wstring text;
    };
    static std::vector<Entry>& Messages() {
        static std::vector<Entry> messages;
        return messages;
    }
    std::size_t Errors() const {
        std::size_t n = 0;
        for (const Entry& e : Messages())
            n += e.level == 2 ? 1 : 0;
        return n;
    }

private:
    static void Collect(int source, int level, wchar_t* text) {
        Messages().push_back({source, level, text});
    }
};

// The magnitude of a cascade of biquads (b0 b1 b2 a0 a1 a2 each) at the
// normalised angular frequency w.
inline double CascadeMagnitude(const double* taps, unsigned int sections, double w) {
    const std::complex<double> e1 = std::polar(1.0, -w), e2 = std::polar(1.0, -2.0 * w);
    double q = 1.0;
    for (unsigned int i = 0; i < sections; ++i) {
        const double* s = taps + 6 * i;
        q *= std::abs(s[0] + s[1] * e1 + s[2] * e2) / std::abs(s[3] + s[4] * e1 + s[5] * e2);
    }
    return q;
}

} // namespace weighttest
