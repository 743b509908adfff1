// A sine at the one-third-octave frequencies of each weighting through the
// chain a channel builds for a catalogue mode: the weighted RMS, times the
// axis factor k, against amplitude / sqrt 2 × |W(f)| × k of the reference
// data (tests/data/weighting_oracle.txt).
#include "ChannelRig.h"
#include "OracleSupport.h"
#include "Pellam2631Channel.h"
#include "Pellam5349Channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using oracle_support::BandT;
using oracle_support::WeightingT;

const WeightingT& OchWeighting(const std::string& name) {
    for (const WeightingT& w : oracle_support::Weightings())
        if (w.name == name)
            return w;
    static const WeightingT none;
    ADD_FAILURE() << name << " missing";
    return none;
}

// The measuring time holds whole periods of the bands measured, so the RMS
// needs no window; the nominal frequencies without that property (1.6, 3.15,
// 6.3 Hz ...) are left to the engine-level checks.
bool OchWholePeriods(double f, double seconds) {
    const double periods = f * seconds;
    return std::fabs(periods - std::round(periods)) < 1e-9 && periods >= 1.0;
}

// The settling time before the intervals restart: eight time constants of
// the slowest pole pair (about 0.55 × 2 pi f at the lower band limit or the
// frequency itself), four a decade above the band limit, where a change of
// frequency hardly stirs the high-pass; at least one second.
double OchSettle(const WeightingT& w, double f) {
    const double slowest = std::min(w.f1, f);
    const double constants = f < 10.0 * w.f1 ? 8.0 : 4.0;
    return std::max(1.0, std::ceil(constants / (0.55 * 2.0 * oracle_support::kPi * slowest)));
}

// Sines at the measured bands of one weighting on one axis of a mode, the
// chain built once; returns how many bands it checked.
template <class Channel>
int OchSweep(const WeightingT& w, int type, double rate, int mode, int axis, double k,
             double amplitude, double measure) {
    channel_rig::ChannelRigT<Channel> rig({type, rate, 10.0});
    EXPECT_EQ(rig.Choose(mode, axis), 0);
    EXPECT_DOUBLE_EQ(rig.channel().k, k);
    int checked = 0;
    for (const BandT& b : w.bands) {
        if (b.nominal < w.f1 || b.nominal > w.f2 || !OchWholePeriods(b.nominal, measure))
            continue;
        rig.SetSine(amplitude, b.nominal);
        rig.Run(OchSettle(w, b.nominal));
        EXPECT_EQ(rig.channel().ResetValues(), 0);
        rig.Run(measure);
        // Within 0.5 % below a twentieth of the rate; above, where the
        // bilinear design bends the response, within the class tolerance.
        const double expected = amplitude / std::sqrt(2.0) * b.atNominal * k;
        const double got = rig.channel().Value();
        if (b.nominal < rate / 20.0) {
            EXPECT_NEAR(got, expected, 0.005 * expected)
                << w.name << " at " << b.nominal << " Hz, rate " << rate;
        } else {
            EXPECT_LE(got, b.upper * expected) << w.name << " at " << b.nominal << " Hz";
            EXPECT_GE(got, b.lower * expected) << w.name << " at " << b.nominal << " Hz";
        }
        ++checked;
    }
    return checked;
}

} // namespace

namespace {

struct OchCaseT {
    const char* weighting;
    int mode, axis;
    double k;
    // Measuring time and bands it checks at least.
    double measure;
    int bands;
};

void OchWholeBody(std::initializer_list<OchCaseT> cases) {
    for (const OchCaseT& c : cases) {
        const WeightingT& w = OchWeighting(c.weighting);
        const int checked =
            OchSweep<Pellam2631Channel>(w, 160, 8000.0, c.mode, c.axis, c.k, 0.7, c.measure);
        EXPECT_GE(checked, c.bands) << c.weighting;
    }
}

} // namespace

// Whole-body channel: every weighting of the whole-body modes, on the axis
// and with the k the catalogue gives it; first those with a transition.
TEST(OracleChannel, WholeBodySinesGiveTheWeightedRmsTimesK) {
    OchWholeBody({{"Wc", 14, 0, 0.8, 2.0, 10},
                  {"Wd", 13, 0, 1.4, 2.0, 10},
                  {"We", 23, 0, 0.63, 2.0, 10},
                  {"Wk", 13, 2, 1.0, 2.0, 10}});
}

TEST(OracleChannel, WholeBodySinesOfTheOtherWeightings) {
    OchWholeBody({{"Wb", 37, 2, 1.0, 2.0, 10},
                  {"Wf", 28, 2, 1.0, 8.0, 3},
                  {"Wj", 26, 0, 1.0, 2.0, 10},
                  {"Wm", 31, 1, 1.0, 2.0, 10}});
}

// Hand-arm channel: Wh over its band at each front-end rate.
TEST(OracleChannel, HandArmSinesGiveTheWeightedRms) {
    const WeightingT& wh = OchWeighting("Wh");
    for (double rate : {8000.0, 10000.0, 96000.0}) {
        const int checked = OchSweep<Pellam5349Channel>(wh, 140, rate, 50, 1, 1.0, 20.0, 2.0);
        EXPECT_GE(checked, 10) << rate;
    }
}

namespace {

// The spectrum branch of a spectrum type on its front-end rate: the line
// spacing, line count and FFT rate the channel takes over, and the peak
// table of a sine, against the reference spectrum. The averages start once
// the averaging time has passed and the FFT's first block is full (its
// length can exceed the averaging time: a block only partly filled reads a
// line off its value). The first sine of each geometry lies on a line, the
// last one between lines; at 96000/s, where the decimator makes a run slow,
// only the first.
template <class Channel>
void OchSpectrumPeaks(const std::string& geometry, int type, int mode, int axis) {
    SCOPED_TRACE(geometry);
    const auto& data = oracle_support::FlatTop();
    const oracle_support::GeometryT* g = data.Geometry(geometry);
    ASSERT_NE(g, nullptr);
    std::vector<const oracle_support::PeakT*> sines;
    for (const oracle_support::PeakT& p : data.peaks)
        if (p.geometry == geometry)
            sines.push_back(&p);
    ASSERT_GE(sines.size(), 2u);
    if (g->rate > 10000.0)
        sines.resize(1);
    else
        sines = {sines.front(), sines.back()};
    for (const oracle_support::PeakT* sine : sines) {
        const oracle_support::PeakT& p = *sine;
        SCOPED_TRACE(p.frequency);
        channel_rig::ChannelRigT<Channel> rig({type, g->rate, 10.0});
        rig.settings.upperFrequency = g->fmax;
        rig.settings.waitSeconds = g->averaging;
        rig.BindSpectrumControls(axis);
        ASSERT_EQ(rig.Choose(mode, axis), 0);
        Channel& ch = rig.channel();
        EXPECT_DOUBLE_EQ(ch.LineSpacing1, g->spacing);
        EXPECT_EQ(ch.LineCount1, g->length / 2);
        EXPECT_DOUBLE_EQ(ch.SpectrumRate1, g->fftRate);

        // The window's part: averages from then on, the spectra shown a
        // second later, taken once after the flags were cleared.
        rig.SetSine(p.amplitude, p.frequency);
        rig.Run(std::max(g->averaging, std::ceil(g->length / g->fftRate)));
        ch.ConnectWeightedAverage();
        rig.Run(1.5);
        ch.SpectrumReady1 = ch.SpectrumReady2 = false;
        rig.Cycle();
        ch.UpdateSpectrum(1);
        EXPECT_EQ(ch.PeakBins1[0], p.line);
        EXPECT_NEAR(ch.PeakFrequencies1[0], p.peakFrequency, 1e-6 * p.peakFrequency);
        EXPECT_NEAR(ch.PeakAmplitudes1[0], p.value, 2e-4 * p.value);
        EXPECT_EQ(ch.PeakBins1[1], -1) << "one peak only";
    }
}

} // namespace

TEST(OracleChannel, SpectrumPeakTablesOfASine) {
    // Axes with k = 1: the spectra carry no axis factor either way.
    OchSpectrumPeaks<Pellam2631Channel>("wholebody10000", 161, 13, 2);
    OchSpectrumPeaks<Pellam2631Channel>("wholebody96000", 161, 13, 2);
    OchSpectrumPeaks<Pellam5349Channel>("handarm96000", 141, 50, 0);
}
