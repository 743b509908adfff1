// The peak search: order and prominence of the found peaks in the normal
// mode, the half-value edges against tests/data/make_peak_reference.py
// (numpy.interp of the -3 dB crossings of synthetic resonances), and the
// clipping of the range and the edges at the borders of the search region.
#include "FennicPeaks.h"

#include "FennicKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <cstddef>
#include <fstream>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Valley percentage at which the half-value level is 1/√2 of a peak above a
// sea level of 0 (the -3 dB crossing).
const double kHalfPowerValley = 100.0 - 100.0 / std::numbers::sqrt2;

// Puts each magnitude into the real part with an imaginary part of 0, so the search sees exactly
// the given number. With a spacing of 1 the line number is also the frequency.
DataSetT<float> Spectrum(double spacing, const std::vector<float>& magnitudes) {
    DataSetT<float> data(spacing, static_cast<unsigned>(magnitudes.size()));
    for (std::size_t i = 0; i < magnitudes.size(); ++i)
        data.Points()[i] = {magnitudes[i], 0.0f};
    return data;
}

// Floats like the fields of the found peaks, so that the tests can compare for equality.
struct Expected {
    float frequency;
    float amplitude;
};

// The one entry put in beforehand shows in every test that the search clears its output, even when
// it finds nothing or refuses its arguments.
std::vector<FoundPeakT> Find(const DataSetT<float>& data, double from, double to, double valley,
                             double sea, int mode, bool interpolate = false,
                             unsigned maxPeaks = 20) {
    std::vector<FoundPeakT> peaks{FoundPeakT{1, 1, 1, 1}}; // must be replaced
    FindPeaks(data, from, to, valley, sea, peaks, mode, interpolate, maxPeaks);
    return peaks;
}

const std::vector<float> kThreePeaks = {0, 1, 5, 1, 0, 2, 8, 2, 0, 1, 3, 1, 0};

// valley is a percentage of the strongest peak's height above the sea level, sea a percentage of
// that peak itself.
struct NormalCase {
    const char* name;
    std::vector<float> lines;
    double from, to, valley, sea;
    std::vector<Expected> peaks;
};

TEST(PeakSearch, NormalModeFindsProminentPeaksStrongestFirst) {
    // A range of zeros still gives one peak, at the range's first line. Its amplitude is the
    // smallest normal float, not 0.
    const float kMin = std::numeric_limits<float>::min();
    // The strongest peak is kept even if it fails the test itself: at a sea level of 100 percent
    // the floor equals the 8, nothing rises above it, and the 8 is still reported. Peaks of equal
    // height come in line order.
    const std::vector<NormalCase> cases = {
        // Tolerance 4 of the strongest: the 3 at line 10 does not rise enough.
        {"valley 50", kThreePeaks, 0, 12, 50, 0, {{6, 8}, {2, 5}}},
        {"valley 25", kThreePeaks, 0, 12, 25, 0, {{6, 8}, {2, 5}, {10, 3}}},
        // Floor 4, tolerance 2: the 5 no longer rises 2 above the floor.
        {"sea level 50", kThreePeaks, 0, 12, 50, 50, {{6, 8}}},
        {"sea level 100", kThreePeaks, 0, 12, 5, 100, {{6, 8}}},
        {"equal maxima: lower line first", {0, 3, 0, 3, 0}, 0, 4, 50, 0, {{1, 3}, {3, 3}}},
        {"all zero: the range's first line", {0, 0, 0, 0, 0, 0}, 2, 5, 50, 0, {{2, kMin}}},
        // Lines 3 .. 8 only: frequencies count from line 0 of the spectrum.
        {"band inside the spectrum", kThreePeaks, 3, 8.5, 25, 0, {{6, 8}}},
        {"band ends between lines", kThreePeaks, 1, 9.2, 25, 0, {{6, 8}, {2, 5}}},
        // A range reaching past both ends is clipped to the lines.
        {"range past both ends", kThreePeaks, -40, 1e12, 25, 0, {{6, 8}, {2, 5}, {10, 3}}},
        {"inverted range", kThreePeaks, 8, 2, 25, 0, {}},
        {"range after the last line", kThreePeaks, 20, 30, 25, 0, {}},
        {"range before the first line", kThreePeaks, -9, -2, 25, 0, {}},
        {"range of no line", kThreePeaks, 4, 4, 25, 0, {}},
    };
    for (const NormalCase& c : cases) {
        // Interpolation must make no difference in this mode: frequency and amplitude are those of
        // a line, and both edges stay 0.
        for (bool interpolate : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (interpolate ? ", interpolated" : ""));
            const auto peaks =
                Find(Spectrum(1.0, c.lines), c.from, c.to, c.valley, c.sea, 1, interpolate);
            // Also guards the indexing of the expected peaks in the loop.
            ASSERT_EQ(peaks.size(), c.peaks.size());
            for (std::size_t k = 0; k < peaks.size(); ++k) {
                EXPECT_EQ(peaks[k].frequency, c.peaks[k].frequency) << k;
                EXPECT_EQ(peaks[k].amplitude, c.peaks[k].amplitude) << k;
                EXPECT_EQ(peaks[k].lowerEdge, 0.0f) << k;
                EXPECT_EQ(peaks[k].upperEdge, 0.0f) << k;
            }
        }
    }
}

TEST(PeakSearch, FrequenciesAreLineNumbersTimesSpacing) {
    const auto peaks = Find(Spectrum(0.3, kThreePeaks), 0.7, 3.7, 25, 0, 1);
    ASSERT_EQ(peaks.size(), 3u);
    // The product is formed in double and narrowed once. Multiplying in float could differ in the
    // last bit and fail the exact comparison.
    EXPECT_EQ(peaks[0].frequency, static_cast<float>(6 * 0.3));
    EXPECT_EQ(peaks[1].frequency, static_cast<float>(2 * 0.3));
    EXPECT_EQ(peaks[2].frequency, static_cast<float>(10 * 0.3));
}

// Squares of these parts overflow or underflow a float; the magnitude must not.
TEST(PeakSearch, MagnitudeOfComplexLinesIsScaled) {
    // The square of 2e38 is 4e76, far above the largest float of about 3.4e38, while the magnitude
    // of about 2.83e38 still fits.
    DataSetT<float> big(1.0, 5);
    big.Points()[1] = {2e38f, -2e38f};
    const auto large = Find(big, 0, 4, 50, 0, 2);
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].frequency, 1.0f);
    EXPECT_FLOAT_EQ(large[0].amplitude, 2e38f * std::numbers::sqrt2_v<float>);

    DataSetT<float> small(1.0, 5);
    // A 3-4-5 triangle: the magnitude is 5e-30, but the squares near 1e-59 would become 0 in float
    // and the peak would vanish.
    small.Points()[3] = {3e-30f, 4e-30f};
    const auto tiny = Find(small, 0, 4, 50, 0, 2);
    ASSERT_EQ(tiny.size(), 1u);
    EXPECT_EQ(tiny[0].frequency, 3.0f);
    EXPECT_FLOAT_EQ(tiny[0].amplitude, 5e-30f);
}

TEST(PeakSearch, NeverMoreThanMaxPeaks) {
    // Thirty peaks on the odd lines with heights from 10 to 16 and a 0 before each. Half of the
    // strongest is 8, so every one of them counts and only the limit can shorten the list.
    std::vector<float> comb;
    for (int k = 0; k < 30; ++k) {
        comb.push_back(0.0f);
        comb.push_back(10.0f + static_cast<float>(k % 7));
    }
    for (int mode : {1, 2}) {
        EXPECT_EQ(Find(Spectrum(1.0, comb), 0, 60, 50, 0, mode).size(), 20u) << mode;
        EXPECT_EQ(Find(Spectrum(1.0, comb), 0, 60, 50, 0, mode, false, 3).size(), 3u) << mode;
        // A limit of 0 gives an empty list, not the strongest peak.
        EXPECT_TRUE(Find(Spectrum(1.0, comb), 0, 60, 50, 0, mode, false, 0).empty()) << mode;
    }
    // With the limit above the number of peaks all thirty are returned. Heights repeat every seven
    // peaks, so the order below is checked with "not smaller".
    const auto all = Find(Spectrum(1.0, comb), 0, 60, 50, 0, 1, false, 100);
    EXPECT_EQ(all.size(), 30u);
    for (std::size_t k = 1; k < all.size(); ++k)
        EXPECT_GE(all[k - 1].amplitude, all[k].amplitude) << k;
}

TEST(PeakSearch, BadArgumentsGiveAnEmptyList) {
    // Good data throughout the first checks, so that each call has exactly one bad argument.
    const auto data = Spectrum(1.0, kThreePeaks);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(Find(data, nan, 12, 50, 0, 1).empty());
    // An infinite limit is refused, whereas a finite one far past the end, like the 1e12 in the
    // normal cases, is clipped to the lines.
    EXPECT_TRUE(Find(data, 0, inf, 50, 0, 1).empty());
    EXPECT_TRUE(Find(data, 0, 12, nan, 0, 1).empty());
    EXPECT_TRUE(Find(data, 0, 12, 50, nan, 1).empty());
    // Only modes 1 and 2 exist; a number on either side of them finds nothing.
    EXPECT_TRUE(Find(data, 0, 12, 50, 0, 0).empty());
    EXPECT_TRUE(Find(data, 0, 12, 50, 0, 7).empty());
    // Frequencies are divided by the spacing to get lines, so 0 and negative spacings are turned
    // away, as is a spectrum without lines below.
    EXPECT_TRUE(Find(Spectrum(0.0, kThreePeaks), 0, 12, 50, 0, 1).empty());
    EXPECT_TRUE(Find(Spectrum(-1.0, kThreePeaks), 0, 12, 50, 0, 1).empty());
    EXPECT_TRUE(Find(Spectrum(1.0, {}), 0, 12, 50, 0, 1).empty());
}

TEST(PeakSearch, NoisyLinesDoNotCrash) {
    // Every fifth line, the first included, is not a number and the others run from 0 to 10.
    // Comparisons with such a line are false, so the walks must still come to an end.
    std::vector<float> lines(257);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = i % 5 == 0 ? nan : static_cast<float>((i * 37) % 11);
    for (int mode : {1, 2})
        for (bool interpolate : {false, true}) {
            const auto peaks = Find(Spectrum(1.0, lines), 0, 300, 30, 10, mode, interpolate);
            // Which peaks come out is left open; there must be some, and no more than the limit.
            EXPECT_LE(peaks.size(), 20u);
            EXPECT_FALSE(peaks.empty());
        }
}

// The lines are used with a spacing of 1, a valley of 50 percent and no sea level, so the edges
// lie where the flanks cross half the peak's height.
struct EdgeCase {
    const char* name;
    std::vector<float> lines;
    double from, to;
    bool interpolate;
    // frequency, amplitude, lower edge, upper edge per peak
    std::vector<std::vector<float>> peaks;
};

TEST(PeakSearch, HalfValueEdgesAtTheRegionBorders) {
    const std::vector<EdgeCase> cases = {
        // Level 5: the left flank runs out at the first line of the array.
        {"falling from the first line", {10, 8, 2, 1}, 0, 4, true, {{0, 10, 0, 1.5f}}},
        {"falling, no interpolation", {10, 8, 2, 1}, 0, 4, false, {{0, 10, 0, 2}}},
        // The right flank runs out after the last line: the line past it.
        {"rising to the last line", {1, 2, 8, 10}, 0, 4, true, {{3, 10, 1.5f, 4}}},
        {"rising, no interpolation", {1, 2, 8, 10}, 0, 4, false, {{3, 10, 2, 4}}},
        // A band that starts inside the spectrum: the border is the band's
        // first line, no line before it is read.
        {"band starts on a flank", {0, 20, 10, 8, 2, 1}, 2, 6, true, {{2, 10, 2, 3.5f}}},
        // The 10 uses up its right side (region ends before it); the 4 is
        // searched in what remains, and nothing after it is a peak.
        {"second peak inside a shrunk region",
         {0, 4, 3.5f, 10, 9, 8},
         0,
         6,
         true,
         {{3, 10, 2 + 1.5f / 6.5f, 6}, {1, 4, 0.5f, 1.5f}}},
        {"same without interpolation",
         {0, 4, 3.5f, 10, 9, 8},
         0,
         6,
         false,
         {{3, 10, 3, 6}, {1, 4, 1, 2}}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto peaks = Find(Spectrum(1.0, c.lines), c.from, c.to, 50, 0, 2, c.interpolate);
        ASSERT_EQ(peaks.size(), c.peaks.size());
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            // Frequency and amplitude are taken from a line and compared exactly; the edges are
            // computed and may differ by rounding.
            EXPECT_EQ(peaks[k].frequency, c.peaks[k][0]) << k;
            EXPECT_EQ(peaks[k].amplitude, c.peaks[k][1]) << k;
            EXPECT_FLOAT_EQ(peaks[k].lowerEdge, c.peaks[k][2]) << k;
            EXPECT_FLOAT_EQ(peaks[k].upperEdge, c.peaks[k][3]) << k;
        }
    }
}

// A spectrum of tests/data/peak_reference.txt with the peaks expected in it.
struct Reference {
    // The widths follow from the two edges: omegaWidth is 2 pi times the width and decay pi times
    // the width. linesAbove counts the lines from the lower to the upper edge that reach the
    // level.
    std::string name;
    double spacing = 0;
    std::vector<std::complex<float>> lines;
    struct Peak {
        double frequency, amplitude, lower, upper, width, omegaWidth, decay;
        int linesAbove;
    };
    std::vector<Peak> peaks;
};

// Each row starts with a key. A "spectrum" row opens a new entry, and the "line" and "peak" rows
// after it go to that entry, so it has to come first in the file. Rows with another key are
// skipped.
std::vector<Reference> ReadReferences() {
    std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/peak_reference.txt");
    std::vector<Reference> refs;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream row(text);
        std::string key;
        row >> key;
        if (key == "spectrum") {
            refs.emplace_back();
            // Used only to reserve memory; the number of lines really read is what counts later.
            std::size_t count = 0;
            row >> refs.back().name >> refs.back().spacing >> count;
            refs.back().lines.reserve(count);
        } else if (key == "line") {
            float re = 0, im = 0;
            row >> re >> im;
            refs.back().lines.emplace_back(re, im);
        } else if (key == "peak") {
            Reference::Peak p{};
            row >> p.frequency >> p.amplitude >> p.lower >> p.upper >> p.width >> p.omegaWidth >>
                p.decay >> p.linesAbove;
            refs.back().peaks.push_back(p);
        }
    }
    return refs;
}

TEST(PeakSearch, HalfValueWidthOfResonancesMatchesReference) {
    const auto refs = ReadReferences();
    // A file that cannot be opened gives an empty list, which would let the loop below pass
    // unnoticed. This line catches it.
    ASSERT_EQ(refs.size(), 2u);
    for (const Reference& ref : refs) {
        SCOPED_TRACE(ref.name);
        DataSetT<float> data(ref.spacing, static_cast<unsigned>(ref.lines.size()));
        std::copy(ref.lines.begin(), ref.lines.end(), data.Points().begin());
        // One spacing past the last line, so the range takes in the whole spectrum.
        const double top = ref.spacing * static_cast<double>(ref.lines.size());

        std::vector<FoundPeakT> peaks;
        // The valley is about 29.29 percent, which puts the level at 70.71 percent of the peak,
        // the height of 1/√2.
        FindPeaks(data, 0, top, kHalfPowerValley, 0, peaks, 2, true, 20);
        ASSERT_EQ(peaks.size(), ref.peaks.size());
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            const auto& want = ref.peaks[k];
            const FoundPeakT& got = peaks[k];
            EXPECT_EQ(got.frequency, static_cast<float>(want.frequency)) << k;
            EXPECT_EQ(got.amplitude, static_cast<float>(want.amplitude)) << k;
            EXPECT_NEAR(got.lowerEdge, want.lower, 1e-4) << k;
            EXPECT_NEAR(got.upperEdge, want.upper, 1e-4) << k;
            // Subtracted in double, so that the difference of two close floats is not rounded
            // again.
            const double width = double{got.upperEdge} - got.lowerEdge;
            // The tolerances follow from the edges: two errors of 1e-4 add up to 2e-4 in the
            // width, which is about 1.3e-3 after 2 pi and 6.3e-4 after pi, each below the limit
            // used.
            EXPECT_NEAR(width, want.width, 2e-4) << k;
            EXPECT_NEAR(2 * std::numbers::pi * width, want.omegaWidth, 2e-3) << k;
            EXPECT_NEAR(std::numbers::pi * width, want.decay, 1e-3) << k;
        }

        // Without interpolation the edges are whole lines: the first at or
        // above the level and the first below it.
        FindPeaks(data, 0, top, kHalfPowerValley, 0, peaks, 2, false, 20);
        ASSERT_EQ(peaks.size(), ref.peaks.size());
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            const auto& want = ref.peaks[k];
            // The upper edge is the first line below the level, so the difference of the edges is
            // the number of lines at or above it times the spacing.
            EXPECT_NEAR(peaks[k].upperEdge - peaks[k].lowerEdge, want.linesAbove * ref.spacing,
                        1e-4)
                << k;
            // The edges move up to a whole line: the lower one may lie on the crossing itself, the
            // upper one is always past it, and neither is a full line further away than allowed
            // here.
            EXPECT_GE(peaks[k].lowerEdge, want.lower) << k;
            EXPECT_LT(peaks[k].lowerEdge, want.lower + ref.spacing) << k;
            EXPECT_GT(peaks[k].upperEdge, want.upper) << k;
            EXPECT_LE(peaks[k].upperEdge, want.upper + ref.spacing) << k;
        }
    }
}

// Records of another shape are filled field by field; stale ones go.
struct OtherPeak {
    // The search fills the four fields it knows by name. The other two have no initialisers, so
    // their 0 and false below show that the records are created zeroed.
    float frequency, amplitude, lowerEdge, upperEdge;
    int labelPoint;
    bool labelled;
};

TEST(PeakSearch, FillsOtherRecordsAsNew) {
    // Four old records against three peaks to find: a leftover would show in the count as well as
    // in the two extra fields.
    std::vector<OtherPeak> peaks(4, OtherPeak{1, 1, 1, 1, 7, true});
    FindPeaks(Spectrum(1.0, kThreePeaks), 0, 12, 50, 0, peaks, 2, false, 20);
    // In this mode each candidate is measured against its own height, so
    // the 3 at line 10 counts too.
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_EQ(peaks[0].frequency, 6.0f);
    EXPECT_EQ(peaks[0].lowerEdge, 6.0f);
    EXPECT_EQ(peaks[0].upperEdge, 7.0f);
    EXPECT_EQ(peaks[1].frequency, 2.0f);
    EXPECT_EQ(peaks[2].frequency, 10.0f);
    for (const OtherPeak& p : peaks) {
        EXPECT_EQ(p.labelPoint, 0);
        EXPECT_FALSE(p.labelled);
    }
}

// The search walked line by line over all the band's magnitudes: the rule
// the search's vector walks over its blocks must keep to.
std::vector<FoundPeakT> PlainSearch(const DataSetT<float>& data, double fromHz, double toHz,
                                    double valleyPercent, double seaLevelPercent, int mode,
                                    bool interpolate, unsigned maxPeaks) {
    using Wide = long double;
    using Index = std::ptrdiff_t;
    std::vector<FoundPeakT> peaks;
    // Only the first line and the number of lines are taken from here, so both searches agree on
    // the band and on refused arguments. The magnitudes are computed anew below.
    LineBlockNormsT band;
    if (!PeakSearchBlocks(data, fromHz, toHz, band))
        return peaks;
    const double df = data.Spacing();
    const auto first = static_cast<Index>(band.First);
    const auto n = static_cast<Index>(band.Count);
    // A working copy, because lines used up by a peak are overwritten in it.
    std::vector<float> a(static_cast<std::size_t>(n));
    for (Index k = 0; k < n; ++k) {
        const std::complex<float> v = data.Points()[static_cast<std::size_t>(first + k)];
        // In double the squares of any finite float neither overflow nor vanish, so no scaling is
        // needed.
        const double re = v.real(), im = v.imag();
        a[static_cast<std::size_t>(k)] = static_cast<float>(std::sqrt(re * re + im * im));
    }
    auto at = [&a](Index k) { return a[static_cast<std::size_t>(k)]; };
    // Results are computed wide and rounded to float at fixed places. The test compares bytes, so
    // moving a rounding step can make it fail.
    auto narrow = [](Wide v) { return static_cast<float>(v); };
    auto lineHz = [&](Wide line) { return narrow((static_cast<Wide>(first) + line) * df); };
    // Straight line between two neighbours. With x0 = 1, y0 = 8, y1 = 2 and level 5 it gives 1 +
    // (-3)/(-6) = 1.5; equal heights give x0 and avoid a division by 0.
    auto crossing = [](Index x0, float y0, float y1, float level) {
        const Wide f = y1 == y0 ? Wide{0} : (Wide{level} - y0) / (Wide{y1} - y0);
        return static_cast<Wide>(x0) + f;
    };
    auto fill = [&a](Index from, Index to, float level) {
        if (from < to)
            std::fill(a.begin() + from, a.begin() + to, level);
    };
    const bool halfValue = mode == kPeakSearchHalfValue;
    // Maxima are searched in s up to but not including e, while last is the final line a walk to
    // the right may read. They start as n and n - 1, but both become p once a right flank runs
    // out: that peak can still be read but not found again.
    Index s = 0, e = n, last = n - 1;
    unsigned found = 0;
    float v = MaxInRange(a, 0, static_cast<unsigned>(n), found);
    Index p = found;
    // Fixed by the strongest peak for the whole search. For 8 and 50 percent it is 4, and the
    // tolerance at a valley of 50 percent is then (8 - 4) x 0.5 = 2.
    const float seaLevel = narrow(Wide{v} * seaLevelPercent * Wide{0.01});
    float tolerance = narrow((Wide{v} - seaLevel) * valleyPercent * Wide{0.01});
    // A millionth of the height, so that tiny rises on a flank do not end a walk.
    float eps = narrow(Wide{v} * Wide{1e-6});
    for (;;) {
        FoundPeakT peak;
        peak.frequency = static_cast<float>(static_cast<double>(first + p) * df);
        peak.amplitude = v;
        peaks.push_back(peak);
        // In half-value mode tolerance and eps follow each peak's own height: with a valley of 50
        // percent a peak of 3 needs 1.5 here, but 4 in the normal mode beside an 8.
        if (halfValue) {
            tolerance = narrow((Wide{v} - seaLevel) * valleyPercent * Wide{0.01});
            eps = narrow(Wide{v} * Wide{1e-6});
        }
        // Later maxima are not higher, so the first one that rises too little ends the search. It
        // was already added and is taken out again, unless it is the strongest.
        if (Wide{v} - seaLevel - eps < tolerance) {
            if (peaks.size() > 1)
                peaks.pop_back();
            break;
        }
        const float level = narrow(Wide{v} - tolerance);
        // First part of the walk to the left, down to the level. If it passes the border, i is s -
        // 1 and the edge below becomes line s itself, without reading a line before it.
        Index i = p - 1;
        while (i >= s && at(i) >= level)
            --i;
        if (halfValue)
            peaks.back().lowerEdge = interpolate && i >= s
                                         ? lineHz(crossing(i, at(i), at(i + 1), level))
                                         : lineHz(static_cast<Wide>(i + 1));
        // Second part, on down to the valley: it goes on as long as the next line does not rise by
        // more than eps. In the normal mode lines below the sea level are crossed whatever their
        // shape.
        while (i >= s && ((at(i) < seaLevel && !halfValue) || Wide{at(i)} <= Wide{at(i + 1)} + eps))
            --i;
        // If the flank reached the border, nothing to the left is left to search and the region
        // starts at the peak. Otherwise the flank is levelled, so that none of its lines is taken
        // for a peak later.
        if (i < s)
            s = p;
        else
            fill(i + 1, p, seaLevel);
        // The same two walks to the right. Here a flank that runs out gives the line after the
        // last one as its edge.
        Index j = p + 1;
        while (j <= last && at(j) >= level)
            ++j;
        if (halfValue)
            peaks.back().upperEdge = interpolate && j <= last
                                         ? lineHz(crossing(j - 1, at(j - 1), at(j), level))
                                         : lineHz(static_cast<Wide>(j));
        while (j <= last &&
               ((at(j) < seaLevel && !halfValue) || Wide{at(j)} <= Wide{at(j - 1)} + eps))
            ++j;
        // With the region cut at p the peak is excluded from the next search. In the other branch
        // the levelling starts at p, which removes the peak along with its flank.
        if (j > last) {
            e = p;
            last = p;
        } else {
            fill(p, j, seaLevel);
        }
        // Empty when both flanks ran out. The limit is checked after a peak was added, so it has
        // to be at least 1 here.
        if (e - s < 1 || peaks.size() >= maxPeaks)
            break;
        v = MaxInRange(a, static_cast<unsigned>(s), static_cast<unsigned>(e - s), found);
        p = found;
        // Written as a negation so that a line that is not a number ends the search too.
        if (!(at(p) > seaLevel))
            break;
    }
    return peaks;
}

// Long flanks over many blocks of the search, walked four lines at a time:
// the walks stop where walking line by line stops, at block edges, at the
// band's borders, on plateaus of equal magnitudes (the comparisons' ties),
// at lines that are not numbers or infinite, in both modes.
TEST(PeakSearch, WalksOverBlocksStopWhereWalkingLineByLineStops) {
    // The bounds are lines as well as Hz, since the spacing is 1. Fractions and odd starts put the
    // band's borders inside the blocks.
    struct Case {
        const char* name;
        int levels;      // magnitudes rounded to this many steps (plateaus), 0: not
        float odd;       // put into a few flank lines, 0 for none
        double from, to; // band, in lines
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"smooth flanks, whole spectrum", 0, 0.0f, 0, 4000},
        {"smooth flanks, band off the blocks", 0, 0.0f, 37.3, 3301.6},
        {"plateaus", 40, 0.0f, 0, 4000},
        {"plateaus, band off the blocks", 200, 0.0f, 261, 3999},
        {"lines not a number", 0, nan, 0, 4000},
        {"an infinite line", 0, inf, 5, 3900},
    };
    // A fixed seed repeats the same spectra in each run. The generator carries on from case to
    // case, so inserting or moving a case changes the data of those after it.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 4; ++round) {
            constexpr unsigned kLines = 4000;
            DataSetT<float> data(1.0, kLines);
            std::vector<double> centre, height, width;
            // Twelve resonances at random places, 0.2 to 1.2 high and 2 to 202 lines wide, so that
            // flanks overlap and the wide ones extend over many lines.
            for (int k = 0; k < 12; ++k) {
                centre.push_back(kLines * unit(random));
                height.push_back(0.2 + unit(random));
                width.push_back(2.0 + 200.0 * unit(random));
            }
            // One peak on the first line and one on the last: flanks into the borders.
            centre.push_back(c.from);
            centre.push_back(c.to - 1);
            // Keeps the three lists equally long, since the loop below indexes them together.
            height.insert(height.end(), {0.7, 0.9});
            width.insert(width.end(), {40.0, 60.0});
            for (unsigned i = 0; i < kLines; ++i) {
                double m = 1e-3 * unit(random);
                for (std::size_t k = 0; k < centre.size(); ++k) {
                    const double x = (i - centre[k]) / width[k];
                    // Falls to 1/√2 of its height one width away from the centre. The small noise
                    // added before keeps neighbouring lines from being exactly alike.
                    m += height[k] / std::sqrt(1.0 + x * x);
                }
                // With 40 levels the steps are 0.025: 0.713 becomes 29/40 = 0.725. Neighbouring
                // lines then often hold the same number.
                if (c.levels > 0)
                    m = std::round(m * c.levels) / c.levels;
                data.Points()[i] = {static_cast<float>(m), 0.0f};
            }
            if (c.odd != 0.0f) // true for not a number too
                for (int k = 0; k < 3; ++k)
                    data.Points()[random() % kLines] = {c.odd, 0.0f};
            for (const int mode : {kPeakSearchNormal, kPeakSearchHalfValue})
                for (const double valley : {5.0, 30.0}) {
                    SCOPED_TRACE("mode " + std::to_string(mode) + ", valley " +
                                 std::to_string(valley) + ", round " + std::to_string(round));
                    // Tied to the valley, so that the two valleys also cover both kinds of edges.
                    const bool interpolate = valley > 10.0;
                    std::vector<FoundPeakT> peaks;
                    FindPeaks(data, c.from, c.to, valley, 2.0, peaks, mode, interpolate, 20);
                    const std::vector<FoundPeakT> plain =
                        PlainSearch(data, c.from, c.to, valley, 2.0, mode, interpolate, 20);
                    ASSERT_EQ(peaks.size(), plain.size());
                    // Compared as bytes: an edge that is not a number would never equal itself
                    // with ==, and a difference in the last bit must count.
                    for (std::size_t k = 0; k < plain.size(); ++k)
                        EXPECT_EQ(std::memcmp(&peaks[k], &plain[k], sizeof(FoundPeakT)), 0)
                            << k << ": " << peaks[k].frequency << " " << peaks[k].lowerEdge << " "
                            << peaks[k].upperEdge << " against " << plain[k].frequency << " "
                            << plain[k].lowerEdge << " " << plain[k].upperEdge;
                }
        }
    }
}

} // namespace
