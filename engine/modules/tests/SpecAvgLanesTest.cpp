// The moving mean's running sum, stepped in vector lanes, equals the plain
// per-value step (sum - oldest) + newest bit for bit: spectra of odd lengths
// around the vector widths, frames shorter than the spectrum, the history
// wrapping several times, values of spread magnitudes and signed zeros.
#include "VAZSpecAvg.h"

#include "SpectralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

float Value(std::uint64_t& seed) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const double u = static_cast<double>(seed >> 11) * 0x1.0p-53 - 0.5;
    return static_cast<float>(std::ldexp(u, static_cast<int>(seed % 41) - 20));
}

template <class Module, class T> void Check(unsigned int bins, int number, VAZDataTypeT type) {
    SCOPED_TRACE(testing::Message() << bins << " bins, number " << number);
    spectral_test::GraphOwner graph;
    auto* source = graph.Root<spectral_test::SpectrumSource>(bins, 1000.0, 1.0, type);
    Module* avg = nullptr;
    ASSERT_EQ(VAZAutoConnect(avg, source, number), 1);
    spectral_test::AttachSink(avg, type);
    constexpr int kParts = static_cast<int>(sizeof(T) / sizeof(float));
    const std::size_t floats = static_cast<std::size_t>(bins) * kParts;
    // The plain step over the floats of each spectrum, history of number.
    std::vector<float> sum(floats, 0.0f);
    std::vector<std::vector<float>> history(static_cast<std::size_t>(number),
                                            std::vector<float>(floats, 0.0f));
    std::uint64_t seed = bins * 977u + static_cast<unsigned int>(number);
    for (int frame = 0; frame < 3 * number + 2; ++frame) {
        // Every third frame delivers a part of the spectrum only.
        const std::size_t n = frame % 3 == 2 ? floats / kParts / 2 : floats / kParts;
        std::vector<float> in(n * kParts);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = i % 17 == 3 ? -0.0f : Value(seed);
        if constexpr (kParts == 2) {
            std::vector<spectral_test::Cplx> bins(n);
            for (std::size_t i = 0; i < n; ++i)
                bins[i] = {in[2 * i], in[2 * i + 1]};
            source->Deliver(bins);
        } else {
            source->DeliverReal(in);
        }
        std::vector<float>& oldest = history[static_cast<std::size_t>(frame % number)];
        for (std::size_t i = 0; i < in.size(); ++i) {
            sum[i] = (sum[i] - oldest[i]) + in[i];
            oldest[i] = in[i];
        }
        const float* y = reinterpret_cast<const float*>(spectral_test::Out<T>(avg, type));
        ASSERT_EQ(std::memcmp(y, sum.data(), sizeof(float) * floats), 0) << "frame " << frame;
    }
}

TEST(SpectralAverageLanes, RunningSumEqualsThePlainStep) {
    for (unsigned int bins : {1u, 3u, 7u, 8u, 9u, 15u, 17u, 33u, 1025u})
        for (int number : {1, 3})
            Check<VAZAvgF, spectral_test::Cplx>(bins, number, VAZ_DT_COMPLEX_FLOAT);
    for (unsigned int bins : {1u, 5u, 15u, 16u, 31u, 33u, 1027u})
        for (int number : {1, 4})
            Check<VAZAvgMag, float>(bins, number, VAZ_DT_FLOAT);
}

} // namespace
