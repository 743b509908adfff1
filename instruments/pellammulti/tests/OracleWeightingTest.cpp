// The engine's human-vibration weightings against the weighting functions of
// the standards at the one-third-octave frequencies: the chain a channel
// builds (Butterworth low-pass and high-pass of order 2 at the band limits,
// then the weighting module) at the rates of the front ends, and the
// weighting applied to magnitude spectra.
#include "OracleSupport.h"

#include "PellamMultiTypes.h"

#include "VAZIIR.h"
#include "VAZSpecWeight.h"
#include "VAZVibWeighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using oracle_support::BandT;
using oracle_support::OracleSourceT;
using oracle_support::WeightingT;

// The rates the front ends run at.
constexpr double kOwtRates[] = {8000.0, 10000.0, 96000.0};

// The weighting chain of one axis: low-pass at f2, high-pass at f1, both of
// order 2, then the weighting.
struct OwtChainT {
    OwtChainT(const WeightingT& w, double rate) : source(rate) {
        ok = VAZAutoConnect(lowPass, &source, w.f2, 2) == 1 &&
             VAZAutoConnect(highPass, lowPass, w.f1, 2) == 1 &&
             VAZAutoConnect(weight, highPass, w.type) == 1 && weight->HasDesign();
    }
    OracleSourceT source;
    TVRTPIIR* lowPass = nullptr;
    TVRHPIIR* highPass = nullptr;
    TVRIIR8041* weight = nullptr;
    bool ok = false;
};

// Records what the weighting published; the source's disconnect cascade
// deletes it.
struct OwtTapT : VAZModule {
    OwtTapT() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetNativeInput(VAZ_DT_DOUBLE);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
        const unsigned int n = GetParentsOBNumValuesAvailable();
        if (in != nullptr)
            values.insert(values.end(), in, in + n);
        return 0;
    }
    std::vector<double> values;
};

// |W| within the class tolerance of the expected value: the factors of the
// band, with a little room for the rounding of the printed tolerance.
::testing::AssertionResult OwtWithinClass(double got, double expected, const BandT& band) {
    if (got <= band.upper * expected * 1.0001 && got >= band.lower * expected * 0.9999)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got << " outside " << band.lower * expected << " .. " << band.upper * expected;
}

} // namespace

TEST(OracleWeighting, DataCoversEveryWeightingOfTheMeter) {
    const auto& all = oracle_support::Weightings();
    std::string names;
    for (const WeightingT& w : all) {
        names += w.name + " ";
        EXPECT_GE(w.bands.size(), 24u) << w.name;
        EXPECT_NE(FindVibWeighting(w.type), nullptr) << w.name;
    }
    EXPECT_EQ(names, "Wb Wc Wd We Wf Wh Wj Wk Wm ");
}

// The engine's own table of corner frequencies, quality factors and gains:
// the band limits it names are the ones the channels put in front.
TEST(OracleWeighting, EngineTableNamesTheBandLimitsOfTheStandards) {
    for (const WeightingT& w : oracle_support::Weightings()) {
        const VibWeightingParamsT* p = FindVibWeighting(w.type);
        ASSERT_NE(p, nullptr) << w.name;
        EXPECT_EQ(std::string(p->name), w.name);
        EXPECT_NEAR(p->f1, w.f1, 1e-9 * w.f1) << w.name;
        EXPECT_NEAR(p->f2, w.f2, 1e-9 * w.f2) << w.name;
    }
}

// The catalogue's weighting indexes 1 (Wb) to 9 (Wm) name the engine filter
// types and the band limits the channels build their chains from.
TEST(OracleWeighting, CatalogueIndexesGiveTheBandLimitsAndFilterTypes) {
    const auto& all = oracle_support::Weightings();
    ASSERT_EQ(all.size(), 9u);
    for (int index = fwWb; index <= fwWm; ++index) {
        const WeightingT& w = all[static_cast<std::size_t>(index - fwWb)];
        const auto weighting = static_cast<fWeightType>(index);
        EXPECT_EQ(WeightingFilterType(weighting), w.type) << w.name;
        EXPECT_EQ(SpectrumWeightingFilterType(weighting), w.type) << w.name;
        EXPECT_NEAR(WeightingLowerFrequency(weighting), w.f1, 1e-9 * w.f1) << w.name;
        EXPECT_NEAR(WeightingUpperFrequency(weighting), w.f2, 1e-9 * w.f2) << w.name;
    }
}

// The chain's response at every band and rate: within the class tolerance of
// the weighting function, and within 0.5 % inside the band limits below a
// twentieth of the rate, where the bilinear design bends it hardly at all.
TEST(OracleWeighting, ChainFollowsTheWeightingAtEveryBandAndRate) {
    int checked = 0;
    for (const WeightingT& w : oracle_support::Weightings()) {
        for (double rate : kOwtRates) {
            OwtChainT chain(w, rate);
            ASSERT_TRUE(chain.ok) << w.name << " at " << rate;
            for (const BandT& b : w.bands) {
                const double got = chain.weight->GetAmplitudeResponse(b.nominal);
                EXPECT_TRUE(OwtWithinClass(got, b.atNominal, b))
                    << w.name << " at " << b.nominal << " Hz, rate " << rate;
                if (b.nominal <= w.f2 && b.nominal < rate / 20.0) {
                    EXPECT_NEAR(got, b.atNominal, 0.005 * b.atNominal)
                        << w.name << " at " << b.nominal << " Hz, rate " << rate;
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 900);
}

// Against the values the standards print, at the frequencies their tables
// use: within one unit of the last printed digit and the design's 0.5 %, at
// the rate that leaves the highest bands unbent.
TEST(OracleWeighting, ChainMatchesThePrintedTables) {
    int checked = 0;
    for (const WeightingT& w : oracle_support::Weightings()) {
        OwtChainT chain(w, 96000.0);
        ASSERT_TRUE(chain.ok) << w.name;
        for (const oracle_support::TabledT& t : w.tabled) {
            EXPECT_NEAR(chain.weight->GetAmplitudeResponse(t.f), t.value, t.unit + 0.005 * t.value)
                << t.source;
            ++checked;
        }
    }
    EXPECT_GT(checked, 150);
}

// The spectral weighting evaluates the whole function (band limits
// included) at each line: a line at the band frequency carries |W|.
TEST(OracleWeighting, SpectralWeightingCarriesTheFunctionAtEachLine) {
    for (const WeightingT& w : oracle_support::Weightings()) {
        VAZWeight8041 weight;
        weight.SetFilterType(w.type);
        ASSERT_EQ(weight.SetSampleRate(10000.0), 0);
        for (const BandT& b : w.bands) {
            for (int line : {1, 7}) {
                ASSERT_EQ(weight.SetFreqAccuracy(b.nominal / line), 0);
                ASSERT_EQ(weight.CalcFrequencyVector(static_cast<unsigned int>(line + 1)), 0);
                const double got = weight.GetWeights()[line];
                // Float weights: six digits.
                EXPECT_NEAR(got, b.atNominal, 2e-6 * b.atNominal + 1e-30)
                    << w.name << " at " << b.nominal << " Hz, line " << line;
            }
        }
    }
}

// A sine through the chain settles to amplitude |W(f)|: the filtering
// itself, not only the designed response, at each rate. The amplitude is
// fitted over whole periods after the slowest corner has settled.
TEST(OracleWeighting, SineThroughTheChainSettlesToTheWeighting) {
    struct OwtSineCaseT {
        const char* name;
        double f;
        // Also at 10000/s and 96000/s; the others settle slowly and run at
        // 8000/s only, the filtering being the same at every rate.
        bool allRates;
    };
    // A low, a middle and a high band of each weighting.
    const OwtSineCaseT cases[] = {
        {"Wb", 1.0, false},   {"Wb", 6.3, false},   {"Wb", 80.0, false}, {"Wc", 1.0, false},
        {"Wc", 8.0, false},   {"Wc", 80.0, false},  {"Wd", 0.5, false},  {"Wd", 2.0, false},
        {"Wd", 63.0, false},  {"We", 0.5, false},   {"We", 1.0, false},  {"We", 50.0, false},
        {"Wf", 0.1, false},   {"Wf", 0.25, false},  {"Wf", 0.63, false}, {"Wh", 8.0, true},
        {"Wh", 100.0, true},  {"Wh", 1000.0, true}, {"Wj", 1.0, false},  {"Wj", 10.0, false},
        {"Wj", 100.0, false}, {"Wk", 0.5, false},   {"Wk", 5.0, true},   {"Wk", 100.0, false},
        {"Wm", 1.0, false},   {"Wm", 8.0, false},   {"Wm", 80.0, false},
    };
    for (const OwtSineCaseT& c : cases) {
        const WeightingT* w = nullptr;
        for (const WeightingT& cand : oracle_support::Weightings())
            w = cand.name == c.name ? &cand : w;
        ASSERT_NE(w, nullptr) << c.name;
        const BandT* band = nullptr;
        for (const BandT& b : w->bands)
            band = b.nominal == c.f ? &b : band;
        ASSERT_NE(band, nullptr) << c.name << " " << c.f;
        for (double rate : kOwtRates) {
            if (rate > 8000.0 && !c.allRates)
                continue;
            OwtChainT chain(*w, rate);
            ASSERT_TRUE(chain.ok);
            auto* tap = new OwtTapT;
            ASSERT_EQ(chain.weight->ConnectChildModule(tap, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
            // The slowest decay among the poles is about 0.55 * 2 pi f_low;
            // twelve of its time constants leave 1e-5 of the start.
            const double slowest = std::min(w->f1, c.f);
            const double settle = 12.0 / (0.55 * 2.0 * oracle_support::kPi * slowest);
            const double periods = std::ceil(std::max(1.0, 0.5 * c.f));
            const auto settleCount = static_cast<long long>(settle * rate);
            const auto measured = static_cast<long long>(std::llround(periods * rate / c.f));
            chain.source.SendSine(c.f, 1.0, 0.3, settleCount + measured);
            ASSERT_GE(tap->values.size(), static_cast<std::size_t>(measured));
            // Least squares against sin and cos over the last samples.
            double ss = 0.0, sc = 0.0;
            const std::size_t first = tap->values.size() - static_cast<std::size_t>(measured);
            for (std::size_t i = first; i < tap->values.size(); ++i) {
                const double a = 2.0 * oracle_support::kPi * c.f * static_cast<double>(i) / rate;
                ss += tap->values[i] * std::sin(a);
                sc += tap->values[i] * std::cos(a);
            }
            const double amplitude = 2.0 * std::hypot(ss, sc) / static_cast<double>(measured);
            const double expected = band->atNominal;
            const double tolerance = c.f < rate / 20.0 ? 0.005 : 0.05;
            EXPECT_NEAR(amplitude, expected, tolerance * expected)
                << c.name << " at " << c.f << " Hz, rate " << rate;
        }
    }
}
