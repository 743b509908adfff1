// A sine through the spectrum branch of the human-vibration channels (the
// decimating low-pass where the rate calls for it, the FFT with the flat-top
// window, the magnitude) and the peak table taken from it, against the
// spectrum computed apart with numpy.
#include "OracleSupport.h"

#include "SpectrumPeaks.h"
#include "VAZDecimCascade.h"
#include "VAZFFT.h"
#include "VAZSpectra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using oracle_support::GeometryT;
using oracle_support::OracleSourceT;
using oracle_support::PeakT;

// The branch as a channel builds it: the FFT straight under the input when
// half the rate is below 2 fmax, else under a low-pass at 2 fmax of order 14
// that decimates.
struct OftBranchT {
    // Long frames: the FFT transforms a whole block at every frame.
    explicit OftBranchT(const GeometryT& g) : source(g.rate, 32768) {
        VAZModule* parent = &source;
        if (!(g.rate / 2.0 < 2.0 * g.fmax)) {
            ok = VAZAutoConnect(decimator, &source, 2.0 * g.fmax, 14) == 1;
            parent = decimator;
        }
        ok = ok && VAZAutoConnect(fft, parent, 1.0 / g.averaging, VAZ_WIN_FLATTOP) == 1 &&
             VAZAutoConnect(magnitude, fft) == 1;
        // Something must ask for the magnitudes; the source's disconnect
        // cascade deletes it with the rest.
        if (ok)
            ok = magnitude->ConnectChildModule(new ReaderT, VAZDataTypeBit(VAZ_DT_FLOAT)) == 0;
    }

    struct ReaderT : VAZModule {
        ReaderT() {
            SetType(VAZModuleType::VAZEndpointFreq);
            SetNativeInput(VAZ_DT_FLOAT);
            SetRBUsage(RB_NONE);
        }
    };

    // The spectrum in the channel's scale: the values times the endpoint's
    // multiplier, raised to at least 1e-35.
    std::vector<float> Scaled() const {
        const auto* in = static_cast<const float*>(magnitude->GetOutBuffer(VAZ_DT_FLOAT));
        const unsigned int n = magnitude->GetOBNumValuesAvailable();
        std::vector<float> out;
        if (in == nullptr)
            return out;
        const double m = magnitude->GetSIMultiplier();
        for (unsigned int i = 0; i < n; ++i)
            out.push_back(std::max(static_cast<float>(in[i] * m), 1e-35f));
        return out;
    }

    OracleSourceT source;
    TVRTPIIRd* decimator = nullptr;
    TVRFFT* fft = nullptr;
    VAZMag* magnitude = nullptr;
    bool ok = true;
};

} // namespace

// The line spacing and line count the channel reads from the FFT follow from
// the rate, the decimation and the averaging time.
TEST(OracleFlatTop, BranchGeometryAtTheFrontEndRates) {
    const auto& data = oracle_support::FlatTop();
    ASSERT_EQ(data.geometries.size(), 5u);
    for (const GeometryT& g : data.geometries) {
        OftBranchT branch(g);
        ASSERT_TRUE(branch.ok) << g.name;
        EXPECT_DOUBLE_EQ(branch.fft->GetSampleRate(), g.fftRate) << g.name;
        EXPECT_EQ(1 << branch.fft->GetOrder(), g.length) << g.name;
        EXPECT_DOUBLE_EQ(branch.fft->GetFreqAccuracy(), g.spacing) << g.name;
        // At most 1/T, as the channel promises.
        EXPECT_LE(branch.fft->GetFreqAccuracy(), 1.0 / g.averaging) << g.name;
    }
}

// One peak in the table, on the sine's line, reading its RMS value; the
// flat top spreads it over the nine lines the script computed, and reads
// the amplitude also off the line.
TEST(OracleFlatTop, PeakTableOfASineMatchesTheReferenceSpectrum) {
    const auto& data = oracle_support::FlatTop();
    ASSERT_EQ(data.peaks.size(), 15u);
    for (const PeakT& p : data.peaks) {
        SCOPED_TRACE(p.geometry + " " + std::to_string(p.frequency) + " Hz");
        const GeometryT* g = data.Geometry(p.geometry);
        ASSERT_NE(g, nullptr);
        OftBranchT branch(*g);
        ASSERT_TRUE(branch.ok);
        // A whole block after the decimator has settled.
        const double down = g->rate / g->fftRate;
        const auto count = static_cast<long long>(std::ceil((g->length + 512) * down));
        branch.source.SendSine(p.frequency, p.amplitude, 0.7, count);

        std::vector<float> spectrum = branch.Scaled();
        ASSERT_EQ(spectrum.size(), static_cast<std::size_t>(g->length / 2 + 1));
        for (int k = -4; k <= 4; ++k) {
            EXPECT_NEAR(spectrum[p.line + k], p.lobe[k + 4], 2e-5 * p.value) << "line " << k;
        }

        // The fine table as the channel builds it, with the windows' default
        // marking tolerance of 50 % and carpet limit of 10 %.
        PeakFloatsT value, frequency;
        PeakIntsT bin;
        const int last =
            std::min(static_cast<int>(g->fmax / g->spacing), static_cast<int>(spectrum.size()) - 1);
        SpectrumPeaksT::FindPeaks(spectrum.data(), 0, last, 50, value, bin);
        SpectrumPeaksT::BinsToFrequencies(g->spacing, bin, frequency);
        SpectrumPeaksT::DropLowPeaks(10.0f, bin, value, frequency);
        int peaks = 0;
        for (int b : bin)
            peaks += b >= 0 ? 1 : 0;
        EXPECT_EQ(peaks, 1);
        EXPECT_EQ(bin[0], p.line);
        EXPECT_NEAR(frequency[0], p.peakFrequency, 1e-6 * p.peakFrequency);
        EXPECT_NEAR(value[0], p.value, 2e-5 * p.value);
        // The flat top reads the amplitude within 0.01 dB anywhere.
        EXPECT_NEAR(value[0], p.amplitude / std::sqrt(2.0), 0.0012 * p.amplitude);
    }
}
