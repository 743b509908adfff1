// A signal source and a recording endpoint for the detector tests.
#pragma once

#include "VAZModule.h"

#include <algorithm>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

// A root module (a channel input as far as the graph is concerned) that
// keeps its double and complex buffers and hands out frames on demand.
class SignalSource : public VAZModule {
public:
    SignalSource(double sampleRate, double frameRate) {
        SetType(VAZModuleType::VAZInput);
        SetNativeOutput(VAZ_DT_DOUBLE);
        SetRBUsage(RB_NONE);
        SetSampleRate(sampleRate);
        SetFrameRate(frameRate);
        AddOutBuffer(VAZ_DT_DOUBLE);
        AddOutBuffer(VAZ_DT_COMPLEX_DOUBLE);
    }

    // One frame of real values (at most the buffer size); an empty frame is
    // a pass without values.
    void Deliver(const std::vector<double>& values) {
        auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
        const auto n = static_cast<unsigned int>(std::min<std::size_t>(values.size(), OBSize));
        std::copy_n(values.begin(), n, out);
        SetOBNumValuesAvailable(n);
        CopyFromOutBuffer(VAZ_DT_DOUBLE);
        Pass();
    }

    void DeliverComplex(const std::vector<std::complex<double>>& values) {
        auto* out = static_cast<std::complex<double>*>(GetOutBuffer(VAZ_DT_COMPLEX_DOUBLE));
        const auto n = static_cast<unsigned int>(std::min<std::size_t>(values.size(), OBSize));
        std::copy_n(values.begin(), n, out);
        SetOBNumValuesAvailable(n);
        CopyFromOutBuffer(VAZ_DT_COMPLEX_DOUBLE);
        Pass();
    }

    // A long signal, cut into frames of the buffer size.
    void Feed(const std::vector<double>& samples) {
        for (std::size_t at = 0; at < samples.size(); at += OBSize) {
            const std::size_t end = std::min(samples.size(), at + OBSize);
            Deliver(std::vector<double>(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                        samples.begin() + static_cast<std::ptrdiff_t>(end)));
        }
    }

private:
    void Pass() {
        DistributeSynchronize();
        VAZModule::SignalProcessing();
        TriggerConnectedModules();
    }
};

// An endpoint that records, per pass, the parent's count of values and the
// values of the type it reads (per-frame types: element 0 only).
class RecordingSink : public VAZModule {
public:
    explicit RecordingSink(VAZDataTypeT reads) : reads_(reads) {
        SetType(VAZModuleType::VAZEndpointTime);
        SetNativeInput(reads);
        SetRBUsage(RB_NONE);
    }

    int SignalProcessing() override {
        VAZModule::SignalProcessing();
        const unsigned int n = GetParentsOBNumValuesAvailable();
        counts.push_back(n);
        std::vector<double> frame;
        const void* in = GetParentsOutBuffer(reads_);
        if (in != nullptr) {
            switch (reads_) {
            case VAZ_DT_FLOAT:
                for (unsigned int i = 0; i < n; ++i)
                    frame.push_back(static_cast<const float*>(in)[i]);
                break;
            case VAZ_DT_DOUBLE:
                for (unsigned int i = 0; i < n; ++i)
                    frame.push_back(static_cast<const double*>(in)[i]);
                break;
            case VAZ_DT_INT16:
                for (unsigned int i = 0; i < n; ++i)
                    frame.push_back(static_cast<const std::int16_t*>(in)[i]);
                break;
            case VAZ_DT_FRAME_DOUBLE:
                frame.push_back(static_cast<const double*>(in)[0]);
                break;
            case VAZ_DT_FRAME_COMPLEX:
                complexValues.push_back(static_cast<const std::complex<double>*>(in)[0]);
                frame.push_back(complexValues.back().real());
                break;
            default:
                break;
            }
        }
        frames.push_back(frame);
        return 0;
    }

    // Every value recorded, in order.
    std::vector<double> All() const {
        std::vector<double> all;
        for (const auto& frame : frames)
            all.insert(all.end(), frame.begin(), frame.end());
        return all;
    }
    double Last() const { return frames.back().back(); }

    std::vector<unsigned int> counts;
    std::vector<std::vector<double>> frames;
    std::vector<std::complex<double>> complexValues;

private:
    VAZDataTypeT reads_;
};

// Reproducible noise in [-amplitude, amplitude].
inline std::vector<double> Noise(std::size_t n, double amplitude, unsigned int seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    std::vector<double> v(n);
    for (double& x : v)
        x = uniform(generator);
    return v;
}
