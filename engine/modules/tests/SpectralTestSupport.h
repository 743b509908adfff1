// Small modules and a reference-file reader for the spectral module tests.
#pragma once

#include "VAZModule.h"

#include <algorithm>
#include <complex>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace spectral_test {

using Cplx = std::complex<float>;

// A channel-input stand-in that hands out float frames.
class FloatSource : public VAZModule {
public:
    FloatSource(double rate, double frameRate) {
        SetType(VAZModuleType::VAZInput);
        SetNativeOutput(VAZ_DT_FLOAT);
        SetRBUsage(RB_NONE);
        SetSampleRate(rate);
        SetFrameRate(frameRate);
        ResizeOutBuffers();
    }
    // One pass with n samples (at most the frame size).
    void Deliver(const float* values, unsigned int n) {
        DistributeSynchronize();
        auto* out = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
        n = std::min(n, GetOBSize());
        if (out != nullptr && n > 0)
            std::memcpy(out, values, n * sizeof(float));
        SetOBNumValuesAvailable(n);
        TriggerConnectedModules();
    }
    void Deliver(const std::vector<float>& values) {
        Deliver(values.data(), static_cast<unsigned int>(values.size()));
    }
};

// A spectral module stand-in that hands out given spectra (complex or real).
class SpectrumSource : public VAZModule {
public:
    SpectrumSource(unsigned int bins, double rate, double df,
                   VAZDataTypeT output = VAZ_DT_COMPLEX_FLOAT,
                   unsigned int type = VAZModuleType::VAZEndpointFreq)
        : bins_(bins) {
        SetType(type);
        SetNativeOutput(output);
        SetRBUsage(RB_NONE);
        SetSampleRate(rate);
        SetFreqAccuracy(df);
        ResizeOutBuffers();
    }
    unsigned int CalcOutBufferSize() override { return bins_; }
    int PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) override {
        if (requiredOutputs != 0)
            requiredOutputs |= VAZDataTypeBit(GetNativeOutput());
        return 1;
    }
    // A root, owned by the test: the disconnect cascade never deletes it.
    int DisconnectMe(VAZModule* child) override {
        const int result = VAZModule::DisconnectMe(child);
        return result == 1 ? 0 : result;
    }

    void Deliver(const std::vector<Cplx>& bins) {
        DistributeSynchronize();
        auto* out = static_cast<Cplx*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
        const auto n = static_cast<unsigned int>(std::min<std::size_t>(bins.size(), GetOBSize()));
        for (unsigned int i = 0; out != nullptr && i < n; ++i)
            out[i] = bins[i];
        SetOBNumValuesAvailable(n);
        TriggerConnectedModules();
    }
    void DeliverReal(const std::vector<float>& values) {
        DistributeSynchronize();
        auto* out = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
        const auto n = static_cast<unsigned int>(std::min<std::size_t>(values.size(), GetOBSize()));
        for (unsigned int i = 0; out != nullptr && i < n; ++i)
            out[i] = values[i];
        SetOBNumValuesAvailable(n);
        TriggerConnectedModules();
    }

private:
    unsigned int bins_;
};

// An endpoint that asks its parent for one data type and counts its passes.
class Sink : public VAZModule {
public:
    explicit Sink(VAZDataTypeT reads) {
        SetType(VAZModuleType::VAZEndpointFreq);
        SetNativeInput(reads);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        ++passes;
        return 0;
    }
    int passes = 0;
};

// Connects a sink asking for the data type; the graph owns it.
inline Sink* AttachSink(VAZModule* parent, VAZDataTypeT type) {
    auto* sink = new Sink(type);
    parent->ConnectChildModule(sink, VAZDataTypeBit(type));
    return sink;
}

// Tears the graph below the roots down when the test ends.
struct GraphOwner {
    std::vector<std::unique_ptr<VAZModule>> roots;
    template <class T, class... Args> T* Root(Args&&... args) {
        auto module = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = module.get();
        roots.push_back(std::move(module));
        return raw;
    }
    ~GraphOwner() {
        for (auto& root : roots)
            root->DisconnectAllChildModules();
    }
};

// Complex spectra of one bin (plus a second one that stays 0) under a source
// with SI multiplier 2.
struct OneBin {
    GraphOwner graph;
    SpectrumSource* source;
    explicit OneBin(VAZDataTypeT type = VAZ_DT_COMPLEX_FLOAT) {
        source = graph.Root<SpectrumSource>(2, 1000.0, 1.0, type);
        source->SetSIMultiplier(2.0);
    }
};

template <class T> const T* Out(VAZModule* module, VAZDataTypeT type) {
    return static_cast<const T*>(module->GetOutBuffer(type));
}

// Reference file: "#" lines are comments; a section starts with a header
// line ("window 1 64") and its numbers follow on the next lines.
class ReferenceFile {
public:
    explicit ReferenceFile(const std::string& name) {
        std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/fft/" + name);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#')
                lines_.push_back(line);
    }
    bool Loaded() const { return !lines_.empty(); }
    // count numbers after the header line; empty when the header is missing.
    std::vector<double> Values(const std::string& header, std::size_t count) const {
        std::vector<double> out;
        auto it = std::find(lines_.begin(), lines_.end(), header);
        if (it == lines_.end())
            return out;
        for (++it; it != lines_.end() && out.size() < count; ++it) {
            std::istringstream words(*it);
            double v;
            while (out.size() < count && words >> v)
                out.push_back(v);
        }
        return out;
    }
    std::vector<std::complex<double>> Complex(const std::string& header, std::size_t count) const {
        const std::vector<double> flat = Values(header, 2 * count);
        std::vector<std::complex<double>> out;
        for (std::size_t i = 0; i + 1 < flat.size(); i += 2)
            out.emplace_back(flat[i], flat[i + 1]);
        return out;
    }
    std::vector<float> Floats(const std::string& header, std::size_t count) const {
        const std::vector<double> v = Values(header, count);
        return std::vector<float>(v.begin(), v.end());
    }

private:
    std::vector<std::string> lines_;
};

} // namespace spectral_test
