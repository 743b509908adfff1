// A spectrum endpoint fed by hand: a frequency-domain module whose complex
// output the test writes, with the spectrum endpoint (complex floats, kind
// 999) under it, for tests that fill a spectrum history entry by entry.
#pragma once

#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <memory>
#include <vector>

namespace spectrum_feed {

// A frequency-domain module whose complex output the test writes; the
// endpoint under it frees it when the endpoint goes.
class SpectrumSource : public VAZModule {
public:
    explicit SpectrumSource(unsigned int n) : n_(n) {
        SetType(VAZModuleType::VAZMag);
        SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
        SetNativeOutput(VAZ_DT_COMPLEX_FLOAT);
    }
    unsigned int CalcOutBufferSize() override { return n_; }
    int GetModuleDomain() override { return VAZ_DOMAIN_FREQUENCY; }

    // Writes the values and hands them to the children (an endpoint copies
    // them and calls its window).
    void Deliver(const std::vector<std::complex<float>>& values) {
        Write(values);
        for (const ModuleInfo& child : GetConnectedModuleList())
            child.module->SignalProcessing();
    }

    // Writes the values into the output buffer without running the children.
    void Write(const std::vector<std::complex<float>>& values) {
        auto* out = static_cast<std::complex<float>*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
        ASSERT_NE(nullptr, out);
        std::copy(values.begin(), values.end(), out);
        SetOBNumValuesAvailable(static_cast<unsigned int>(values.size()));
    }

private:
    unsigned int n_;
};

// A spectrum endpoint (complex floats, kind 999) without a window; the
// output buffer a window's binding would add is added here.
class SpectrumEndpoint : public VAZEndpoint {
public:
    SpectrumEndpoint() {
        SetType(999);
        SetDataType(VAZ_DT_COMPLEX_FLOAT);
        AddOutBuffer(VAZ_DT_COMPLEX_FLOAT);
    }
};

// A spectrum endpoint with a source above it.
struct SpectrumFeed {
    explicit SpectrumFeed(unsigned int n) : endpoint(std::make_unique<SpectrumEndpoint>()) {
        source = new SpectrumSource(n);
        source->ConnectChildModule(endpoint.get(), VAZDataTypeBit(endpoint->GetNativeInput()));
        // The output buffer takes n values, as a running chain sizes it.
        source->ResizeOutBuffers();
    }
    // A spectrum whose every line holds value.
    void Deliver(float value, unsigned int n) {
        source->Deliver(std::vector<std::complex<float>>(n, {value, -value}));
    }
    std::unique_ptr<SpectrumEndpoint> endpoint;
    SpectrumSource* source = nullptr;
};

} // namespace spectrum_feed
