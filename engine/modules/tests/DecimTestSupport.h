// Shared pieces of the decimator tests: a channel source that runs one
// acquisition pass per frame (synchronisation first, as the acquisition loop
// does), a sink that records what its parent published, a scoped sync
// registry and the scipy reference data (engine/tests/data/decim/).
#pragma once

#include "VAZModule.h"
#include "VAZSync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace decimtest {

// The registry lives as long as the fixture member (declare it first so that
// it outlives the modules).
struct ScopedSyncManager {
    ScopedSyncManager() { SyncManagerT::StartUp(); }
    ~ScopedSyncManager() { SyncManagerT::ShutDown(); }
    ScopedSyncManager(const ScopedSyncManager&) = delete;
    ScopedSyncManager& operator=(const ScopedSyncManager&) = delete;
};

// A channel input: publishes doubles (converted into floats for children
// that ask) or digital words. Owns its subtree: the destructor tears it down.
class Source : public VAZModule {
public:
    Source(double sampleRate, double frameRate, VAZDataTypeT native = VAZ_DT_DOUBLE)
        : native_(native) {
        SetType(VAZModuleType::VAZInput);
        SetNativeInput(native);
        SetNativeOutput(native);
        SetRBUsage(RB_NONE);
        SetSampleRate(sampleRate);
        SetFrameRate(frameRate);
        AddOutBuffer(native);
    }
    ~Source() override { DisconnectAllChildModules(); }

    // One pass: synchronisation of the whole graph, then the frame.
    void Pass(const double* values, unsigned int n) {
        DistributeSynchronize();
        ASSERT_LE(n, GetOBSize());
        if (native_ == VAZ_DT_DIGITAL) {
            auto* out = static_cast<std::int16_t*>(GetOutBuffer(VAZ_DT_DIGITAL));
            for (unsigned int i = 0; i < n; ++i)
                out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(values[i]));
        } else {
            auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
            for (unsigned int i = 0; i < n; ++i)
                out[i] = values[i];
        }
        SetOBNumValuesAvailable(n);
        if (native_ != VAZ_DT_DIGITAL)
            CopyFromOutBuffer(VAZ_DT_DOUBLE);
        VAZModule::SignalProcessing();
        TriggerConnectedModules();
    }
    void Pass(const std::vector<double>& values) {
        Pass(values.data(), static_cast<unsigned int>(values.size()));
    }
    // Consecutive sample numbers, continuing from the last pass.
    void PassCount(unsigned int n) {
        std::vector<double> v(n);
        for (double& x : v)
            x = next_++;
        Pass(v);
    }
    // Feeds values in frames of the given sizes, cycling through them.
    void PassInFrames(const std::vector<double>& values, const std::vector<unsigned int>& sizes) {
        std::size_t pos = 0, k = 0;
        while (pos < values.size()) {
            const unsigned int n = static_cast<unsigned int>(
                std::min<std::size_t>(sizes[k++ % sizes.size()], values.size() - pos));
            Pass(values.data() + pos, n);
            pos += n;
        }
    }

private:
    VAZDataTypeT native_;
    double next_ = 0.0;
};

// Records every frame its parent published in one data type. Heap-allocate
// it: the source deletes its subtree.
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
        ++runs;
        const unsigned int n = GetParentsOBNumValuesAvailable();
        last.clear();
        const void* in = GetParentsOutBuffer(reads_);
        for (unsigned int i = 0; in != nullptr && i < n; ++i) {
            double v = 0.0;
            if (reads_ == VAZ_DT_FLOAT)
                v = static_cast<const float*>(in)[i];
            else if (reads_ == VAZ_DT_DOUBLE)
                v = static_cast<const double*>(in)[i];
            else if (reads_ == VAZ_DT_DIGITAL)
                v = static_cast<std::uint16_t>(static_cast<const std::int16_t*>(in)[i]);
            last.push_back(v);
        }
        values.insert(values.end(), last.begin(), last.end());
        return 0;
    }
    static Sink* Under(VAZModule& parent, VAZDataTypeT reads) {
        auto* sink = new Sink(reads);
        EXPECT_EQ(parent.ConnectChildModule(sink, VAZDataTypeBit(reads)), 0);
        return sink;
    }

    int runs = 0;
    std::vector<double> last;
    std::vector<double> values;

private:
    VAZDataTypeT reads_;
};

// One case of reference.txt: its kind, header fields, output and response.
struct RefCase {
    std::string kind; // fird, iird
    std::vector<double> header;
    std::vector<double> output;
    std::vector<std::pair<double, double>> resp;
};

struct Reference {
    std::vector<double> input;
    std::vector<RefCase> cases;
};

inline const Reference& LoadReference() {
    static const Reference ref = [] {
        Reference r;
        std::ifstream file(std::string(PX_TEST_DATA_DIR) + "/decim/reference.txt");
        EXPECT_TRUE(file.good()) << "reference data missing";
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            std::vector<double> v;
            std::string token;
            while (in >> token)
                v.push_back(std::stod(token));
            if (tag == "input") {
                r.input = v;
            } else if (tag == "output") {
                r.cases.back().output = v;
            } else if (tag == "resp") {
                r.cases.back().resp.emplace_back(v.at(0), v.at(1));
            } else {
                r.cases.push_back(RefCase{tag, v, {}, {}});
            }
        }
        return r;
    }();
    return ref;
}

} // namespace decimtest
