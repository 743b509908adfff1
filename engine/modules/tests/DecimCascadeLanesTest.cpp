// The FIR cascade's stages run on split inputs in vector lanes; its outputs
// equal, bit for bit, the plain per-output loops applied stage after stage to
// the same values (each stage's history of zeros in front), over uneven
// frames, at every input position a synchronisation may hand over, for
// cascades with half-band and full-tap stages.
#include "DecimTestSupport.h"
#include "VAZDecimCascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The plain loop of one stage over its whole input (fill values of history
// in front): output c from x[c * factor, + length).
std::vector<double> PlainStage(const FirTpStageT& s, int fill, const std::vector<double>& input) {
    const bool halfBand = s.downFactor == 2 && s.numTaps > 3;
    const int length = halfBand ? 2 * s.numTaps - 3 : s.numTaps;
    std::vector<double> x(static_cast<std::size_t>(fill), 0.0);
    x.insert(x.end(), input.begin(), input.end());
    const int a = static_cast<int>(x.size());
    const int count = a >= length ? (a - length) / s.downFactor + 1 : 0;
    std::vector<double> y(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        const double* w = x.data() + static_cast<std::ptrdiff_t>(c) * s.downFactor;
        double sum;
        if (halfBand) {
            const int half = (s.numTaps - 1) / 2;
            sum = 0.5 * w[(length - 1) / 2];
            for (int i = 0; i < half; ++i)
                sum += s.taps[i] * (w[2 * i] + w[length - 1 - 2 * i]);
        } else {
            sum = 0.0;
            for (int i = 0; i < length; ++i)
                sum += s.taps[i] * w[i];
        }
        y[static_cast<std::size_t>(c)] = sum;
    }
    return y;
}

std::vector<double> LanesSignal(std::size_t n) {
    std::vector<double> v(n);
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        v[i] = std::sin(0.0137 * static_cast<double>(i)) +
               (static_cast<double>(seed >> 11) * 0x1.0p-53 - 0.5) * 0.25;
    }
    v[5] = -0.0;
    v[40] = 1e-310;
    return v;
}

void ExpectSameBits(const std::vector<double>& a, const std::vector<double>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0) << "output " << i;
}

TEST(TVRTPFIRdLanes, EqualsThePlainLoopsAtEveryPhaseAndFraming) {
    struct Case {
        double fs, fc;
    };
    const std::vector<std::vector<unsigned int>> framings = {
        {480}, {1}, {7, 1, 33, 64, 5}, {2, 3, 17, 255, 4}};
    // Half-band stages only (factor 16), a full-tap first stage (factor 256),
    // factor 4.
    for (const Case& k : {Case{48000, 1000}, Case{48000, 50}, Case{51200, 5000}}) {
        for (std::size_t f = 0; f < framings.size(); ++f) {
            const std::vector<unsigned int>& frames = framings[f];
            decimtest::ScopedSyncManager registry;
            decimtest::Source probe(k.fs, 100);
            auto* probeModule = new TVRTPFIRd();
            ASSERT_EQ(probe.ConnectChildModule(probeModule, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
            ASSERT_EQ(probeModule->SetCutOffFrequency1(k.fc), 0);
            const int factor = probeModule->GetDownFactor();
            ASSERT_GE(factor, 4);
            // About 40 outputs plus an odd rest.
            const std::vector<double> input =
                LanesSignal(static_cast<std::size_t>(factor) * 40 + 1001);
            // Every phase: a module that has run p values hands its phase
            // over to a fresh one; at a factor above 16 each framing takes
            // every fourth phase.
            for (int p = 0; p < factor; ++p) {
                if (factor > 16 && static_cast<std::size_t>(p) % framings.size() != f)
                    continue;
                SCOPED_TRACE(testing::Message() << k.fs << " Hz, cut-off " << k.fc << ", phase of "
                                                << p << " values, first frame " << frames[0]);
                decimtest::Source other(k.fs, 100), source(k.fs, 100);
                auto* ahead = new TVRTPFIRd();
                auto* module = new TVRTPFIRd();
                ASSERT_EQ(other.ConnectChildModule(ahead, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
                ASSERT_EQ(source.ConnectChildModule(module, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
                ASSERT_EQ(ahead->SetCutOffFrequency1(k.fc), 0);
                ASSERT_EQ(module->SetCutOffFrequency1(k.fc), 0);
                decimtest::Sink* sink = decimtest::Sink::Under(*module, VAZ_DT_DOUBLE);
                if (p > 0)
                    other.PassCount(static_cast<unsigned int>(p));
                ASSERT_EQ(module->UpdateSyncTo(ahead), 0);
                const std::vector<int> fills = module->GetFillCounts();
                source.PassInFrames(input, frames);

                std::vector<double> expected = input;
                const std::vector<int> stages = module->GetStageIndices();
                ASSERT_EQ(stages.size(), fills.size());
                for (std::size_t j = 0; j < stages.size(); ++j)
                    expected = PlainStage(TVRTPFIRd::fir_tp[stages[j]], fills[j], expected);
                ASSERT_GT(expected.size(), 30u);
                ExpectSameBits(sink->values, expected);
            }
        }
    }
}

} // namespace
