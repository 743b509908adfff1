// The spectrum kernels: line counts, maxima and extents of a range, the
// conversion of lines into display values, phase unwrapping, the min/max
// display transfer, the limit-segment check and the axis number text.
#include "FennicKernels.h"
#include "FennicRemote.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

using C = std::complex<float>;

// A spectrum of the given lines at spacing d, with display bins of width d.
SpectrumDataSetT MakeSpectrum(double d, const std::vector<C>& lines) {
    SpectrumDataSetT data(d, static_cast<unsigned>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i)
        data.Points()[i] = lines[i];
    data.SetBinWidth(d);
    return data;
}

std::vector<C> Real(const std::vector<float>& v) {
    std::vector<C> out;
    for (float x : v)
        out.emplace_back(x, 0.0f);
    return out;
}

TEST(KernelTest, CountLinesInRangeTable) {
    struct Case {
        double spacing, f1, f2;
        int expected;
    } cases[] = {
        {3, 10, 20, 4},     // 7 − 3
        {1, 10.5, 20.2, 11}, // lines 10 .. 20 of a 10.5 .. 20.2 Hz view
        {1, 0, 0, 0},
        {0, 10, 20, 0},     // no spacing, no lines
        {-1, 10, 20, 0},
        {1, 20, 10, 0},     // reversed range counts nothing
        {1, 0, std::numeric_limits<double>::quiet_NaN(), 0},
        {1e-300, 0, 1e300, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountLinesInRange(c.spacing, c.f1, c.f2), c.expected)
            << c.spacing << " " << c.f1 << " " << c.f2;
    const auto data = MakeSpectrum(3, Real({1, 1, 1}));
    EXPECT_EQ(CountLinesInRange(data, 10, 20), 4);
}

TEST(KernelTest, MaxInRangeTable) {
    const std::vector<float> v{0, 2, 5, 1, 5, 0, 0};
    const float tiny = std::numeric_limits<float>::min();
    struct Case {
        unsigned start, n;
        float max;
        unsigned at;
    } cases[] = {
        {0, 7, 5, 2},      // the first of equal maxima
        {3, 4, 5, 4},
        {5, 2, tiny, 5},   // zeros: the smallest normal at the start
        {2, 0, tiny, 2},   // empty window
        {4, 100, 5, 4},    // clipped to the values
        {50, 3, tiny, 50}, // wholly beyond them
    };
    for (const auto& c : cases) {
        unsigned at = 999;
        EXPECT_EQ(MaxInRange(v, c.start, c.n, at), c.max) << c.start << "+" << c.n;
        EXPECT_EQ(at, c.at) << c.start << "+" << c.n;
    }
}

TEST(KernelTest, FindSpectrumExtentFindsOuterLinesAboveTheFraction) {
    // Lines at 2 Hz spacing; largest 10 at line 5.
    const auto data = MakeSpectrum(2, Real({9, 0.1f, 0.6f, 0.4f, 3, 10, 0.2f, 0.7f, 0.1f, 8}));
    struct Case {
        double lo, hi;
        bool found;
        double lo2, hi2;
    } cases[] = {
        // Lines 1 .. 8 (ceil(18/2) − 1 = 8): max 10, threshold 0.5.
        {2, 18, true, 4, 14},
        // Lines 0 .. 9: line 0 and line 9 exceed 0.05 · 10.
        {0, 20, true, 0, 18},
        // Beyond the spectrum on both sides: clipped.
        {-100, 1000, true, 0, 18},
        // Lines 6 .. 6 only: the line itself is the extent.
        {12, 14, true, 12, 12},
        // Nothing of the spectrum in the range: both stay.
        {100, 200, false, 100, 200},
    };
    for (const auto& c : cases) {
        double lo = c.lo, hi = c.hi;
        EXPECT_EQ(FindSpectrumExtent(data, 0.05, lo, hi), c.found) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(lo, c.lo2) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(hi, c.hi2) << c.lo << ".." << c.hi;
    }
    // All lines zero: no line exceeds 0 · fraction, lo and hi stay.
    const auto zeros = MakeSpectrum(1, Real({0, 0, 0}));
    double lo = 0, hi = 3;
    EXPECT_FALSE(FindSpectrumExtent(zeros, 0.05, lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 3);
    // An empty spectrum or one without spacing reads nothing.
    const SpectrumDataSetT empty(1, 0);
    EXPECT_FALSE(FindSpectrumExtent(empty, 0.05, lo, hi));
    const SpectrumDataSetT noSpacing(0, 4);
    EXPECT_FALSE(FindSpectrumExtent(noSpacing, 0.05, lo, hi));
}

TEST(KernelTest, UnwrapPhaseTable) {
    struct Case {
        double reference, phase, result;
    } cases[] = {
        {0, 190, -170}, {170, -170, 190}, {0, 180, 180},   {0, -180, 180},
        {0, 540, 180},  {0, -540, 180},   {360, 10, 370},  {-350, 170, -190},
        {0, 1e9 + 90, 1e9 + 90 - std::round((1e9 + 90) / 360) * 360},
    };
    for (const auto& c : cases) {
        double reference = c.reference;
        EXPECT_NEAR(UnwrapPhase(reference, c.phase), c.result, 1e-6) << c.reference << " " << c.phase;
        EXPECT_NEAR(reference, c.result, 1e-6);
    }
    // A value that is not a number leaves the reference alone.
    double reference = 30;
    EXPECT_EQ(UnwrapPhase(reference, std::numeric_limits<double>::quiet_NaN()), 30);
    EXPECT_EQ(UnwrapPhase(reference, std::numeric_limits<double>::infinity()), 30);
}

TEST(KernelTest, UnwrapPhaseKeepsStepsOfARotatingPhaseBelow180) {
    // A phase turning by 100° per line, given in −180 .. 180.
    double reference = 0, previous = 0;
    for (int i = 0; i < 40; ++i) {
        const double wrapped = std::remainder(100.0 * i, 360.0);
        const double u = UnwrapPhase(reference, wrapped);
        EXPECT_NEAR(u, 100.0 * i, 1e-9);
        if (i > 0) {
            EXPECT_LE(std::abs(u - previous), 180.0);
        }
        previous = u;
    }
}

TEST(KernelTest, ConvertSpectrumLinesLinearAndDb) {
    const auto data = MakeSpectrum(0.5, {C(3, 4), C(0, 0), C(0, -2), C(-1, 0), C(1e-3f, 0)});
    struct Case {
        const char* name;
        bool dB;
        double scale;
        std::vector<float> amplitude;
    } cases[] = {
        {"linear", false, 2, {10, 0, 4, 2, 2e-3f}},
        // dB of a zero line is −1e6, never a logarithm of 0.
        {"dB", true, 2, {20, -1e6f, 12.0412f, 6.0206f, -53.9794f}},
        // A scale of 0 turns every line into −1e6 in dB.
        {"dB scale 0", true, 0, {-1e6f, -1e6f, -1e6f, -1e6f, -1e6f}},
    };
    for (const auto& c : cases) {
        float x[5], a[5], p[5];
        EXPECT_EQ(ConvertSpectrumLines(data, 0, 5, x, a, p, 60, c.scale, c.dB), 5u) << c.name;
        for (int i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(x[i], i * 0.5f * 60) << c.name << " " << i;
            EXPECT_NEAR(a[i], c.amplitude[i], 1e-3) << c.name << " " << i;
        }
        EXPECT_NEAR(p[0], 53.1301f, 1e-3);
        EXPECT_EQ(p[1], 0);
        EXPECT_FLOAT_EQ(p[2], -90);
        EXPECT_FLOAT_EQ(p[3], 180);
    }
}

TEST(KernelTest, ConvertSpectrumLinesClipsToTheSpectrum) {
    const auto data = MakeSpectrum(1, Real({1, 2, 3}));
    struct Case {
        long long first;
        unsigned count, converted;
        std::vector<float> amplitude;
    } cases[] = {
        {-2, 4, 2, {0, 0, 1, 2}},   // rows before line 0 hold 0
        {1, 5, 2, {2, 3, 0, 0, 0}}, // rows past the last line hold 0
        {10, 2, 0, {0, 0}},
        {0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<float> x(c.count, -7), a(c.count, -7), p(c.count, -7);
        EXPECT_EQ(ConvertSpectrumLines(data, c.first, c.count, x.data(), a.data(), p.data(), 1, 1,
                                       false),
                  c.converted)
            << c.first;
        EXPECT_EQ(a, c.amplitude) << c.first;
        for (unsigned i = 0; i < c.count; ++i) {
            const long long line = c.first + i;
            EXPECT_EQ(x[i], line >= 0 && line < 3 ? static_cast<float>(line) : 0.0f);
            EXPECT_EQ(p[i], 0);
        }
    }
    // Null arrays are skipped.
    EXPECT_EQ(ConvertSpectrumLines(data, 0, 3, nullptr, nullptr, nullptr, 1, 1, true), 3u);
    // An empty spectrum converts nothing and fills the rows with 0.
    const SpectrumDataSetT empty(1, 0);
    float a[2] = {5, 5};
    EXPECT_EQ(ConvertSpectrumLines(empty, 0, 2, nullptr, a, nullptr, 1, 1, true), 0u);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0);
}

TEST(KernelTest, ConvertSpectrumLinesMagnitudeNearTheFloatLimitStaysFinite) {
    const float big = 3e38f;
    const auto data = MakeSpectrum(1, {C(big, big)});
    float a = 0;
    ConvertSpectrumLines(data, 0, 1, nullptr, &a, nullptr, 1, 1e-3, false);
    EXPECT_NEAR(a, big * std::sqrt(2.0) * 1e-3, 1e33);
    ConvertSpectrumLines(data, 0, 1, nullptr, &a, nullptr, 1, 1, true);
    EXPECT_NEAR(a, 20 * std::log10(big * std::sqrt(2.0)), 1e-3);
}

TEST(KernelTest, BinPhaseTable) {
    auto bin = [](std::vector<C> lines) {
        MinMaxValueT<float> r;
        for (auto v : lines)
            r.Add(v);
        return r;
    };
    struct Case {
        MinMaxValueT<float> bin;
        bool to360;
        float phase;
    } cases[] = {
        {bin({}), false, 0},
        {bin({C(0, 0)}), false, 0},
        {bin({C(0, 1), C(0, 3)}), false, 90},
        {bin({C(0, -1)}), false, -90},
        {bin({C(0, -1)}), true, 270},
        {bin({C(-1, 0)}), true, 180},
        {bin({C(1, 1), C(1, -1)}), true, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BinPhase(c.bin, c.to360), c.phase, 1e-4);
}

// The transfer over a spectrum filled for lo .. hi.
SpectrumTransferT Transfer(SpectrumDataSetT& data, double lo, double hi, double step,
                           SpectrumTransferOptionsT options = {},
                           std::vector<SpectrumPeakT> peaks = {}) {
    data.FillBins(lo, hi);
    return TransferSpectrumPoints(data, lo, hi, step, options, peaks);
}

TEST(KernelTest, TransferShowsMaximumAndMinimumOfEachPosition) {
    // 1 Hz lines, 4 Hz positions: lines 0..3, 4..7, 8..9.
    auto data = MakeSpectrum(1, Real({1, 5, 2, 3, 7, 6, 0.5f, 4, 9, 8}));
    const auto t = Transfer(data, 0, 9, 4);
    struct P {
        double x, y;
    } expected[] = {{0, 5}, {0, 1}, {4, 7}, {4, 0.5}, {8, 9}, {8, 8}, {13, 8}};
    ASSERT_EQ(t.Points.size(), std::size(expected));
    for (std::size_t i = 0; i < t.Points.size(); ++i) {
        EXPECT_DOUBLE_EQ(t.Points[i].X, expected[i].x) << i;
        EXPECT_FLOAT_EQ(static_cast<float>(t.Points[i].Y), static_cast<float>(expected[i].y)) << i;
    }
    // The trailing point holds the first bin from hi on (line 9).
    EXPECT_DOUBLE_EQ(t.FillX, 13);
    EXPECT_FLOAT_EQ(static_cast<float>(t.FillY), 8);
}

TEST(KernelTest, TransferPositionWithOneLineGivesOnePointAndGapsOnePoint) {
    // 2 Hz lines, 1 Hz positions: every other position is empty and repeats
    // the last value once; the run of empty positions after the last line
    // yields one such point and nothing after it.
    auto data = MakeSpectrum(2, Real({3, 4, 5}));
    SpectrumTransferOptionsT options;
    options.XScale = 10;
    const auto t = Transfer(data, 0, 8, 1, options);
    struct P {
        double x, y;
    } expected[] = {{10, 3}, {20, 3}, {30, 4}, {40, 4}, {50, 5}, {60, 5}};
    ASSERT_EQ(t.Points.size(), std::size(expected));
    for (std::size_t i = 0; i < t.Points.size(); ++i) {
        EXPECT_DOUBLE_EQ(t.Points[i].X, expected[i].x) << i;
        EXPECT_FLOAT_EQ(static_cast<float>(t.Points[i].Y), static_cast<float>(expected[i].y)) << i;
    }
    // Ended in a gap: surplus points fall to 0.
    EXPECT_DOUBLE_EQ(t.FillX, 90);
    EXPECT_EQ(t.FillY, 0);
    EXPECT_EQ(t.FillPhase, 0);
}

TEST(KernelTest, TransferAddsLeadingAndTrailingPointsFromOutsideTheView) {
    auto data = MakeSpectrum(1, Real({1, 2, 3, 4, 5, 6, 7, 8}));
    data.FillBins(0, 7);
    // View 3 .. 4: the bins outside still hold lines 0..7.
    const auto t = TransferSpectrumPoints(data, 3, 4, 1, {}, {});
    ASSERT_EQ(t.Points.size(), 4u);
    EXPECT_DOUBLE_EQ(t.Points.front().X, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(t.Points.front().Y), 3); // last bin before 3 Hz
    EXPECT_DOUBLE_EQ(t.Points.back().X, 5);
    EXPECT_FLOAT_EQ(static_cast<float>(t.Points.back().Y), 5); // first bin from 4 Hz
    EXPECT_FLOAT_EQ(static_cast<float>(t.FillY), 5);
}

TEST(KernelTest, TransferWithoutPositiveStepOrBinsDrawsNothing) {
    auto data = MakeSpectrum(1, Real({1, 2, 3}));
    for (double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_TRUE(Transfer(data, 0, 2, step).Points.empty()) << step;
    SpectrumDataSetT noBins(1, 3);
    EXPECT_TRUE(TransferSpectrumPoints(noBins, 0, 2, 1, {}, {}).Points.empty());
    // A step too small for the range is bounded, not endless.
    const auto t = Transfer(data, 0, 2, 1e-300);
    EXPECT_LE(t.Points.size(), (1u << 21) + 2);
}

TEST(KernelTest, TransferDbAndPhaseRanges) {
    auto data = MakeSpectrum(1, {C(10, 0), C(0, -1), C(-1, 0.001f), C(0, 0)});
    SpectrumTransferOptionsT options;
    options.dB = true;
    options.AmpScale = 10;
    options.PhaseRange = 1;
    auto t = Transfer(data, 0, 3, 1, options);
    ASSERT_EQ(t.Points.size(), 5u); // four positions and the trailing point
    EXPECT_NEAR(t.Points[0].Y, 40, 1e-5);
    EXPECT_NEAR(t.Points[1].Y, 20, 1e-5);
    EXPECT_NEAR(t.Points[1].Phase, 270, 1e-4); // −90 raised into 0 .. 360
    // Line 3 is the zero line: −1e6 in dB.
    EXPECT_EQ(t.Points[3].Y, -1e6);

    // Continuous phase: consecutive phases differ by at most 180°.
    std::vector<C> rotating;
    for (int i = 0; i < 50; ++i)
        rotating.push_back(std::polar(1.0f, static_cast<float>(i * 2.5)));
    auto turning = MakeSpectrum(1, rotating);
    options.PhaseRange = 2;
    t = Transfer(turning, 0, 49, 1, options);
    ASSERT_EQ(t.Points.size(), 51u);
    for (std::size_t i = 1; i < t.Points.size(); ++i)
        EXPECT_LE(std::abs(t.Points[i].Phase - t.Points[i - 1].Phase), 180.0) << i;
    EXPECT_GT(t.Points.back().Phase, 3000); // 49 · 143°, unwrapped
    EXPECT_NEAR(t.FillPhase, t.Points.back().Phase, 180);
}

TEST(KernelTest, TransferLabelsEachPeakOnceWhereItsMaximumMatches) {
    auto data = MakeSpectrum(1, Real({0, 1, 8, 1, 0, 0, 3, 0, 0, 0}));
    SpectrumTransferOptionsT options;
    options.LabelPeaks = true;
    options.XScale = 2;
    struct Case {
        const char* name;
        std::vector<SpectrumPeakT> peaks;
        std::vector<int> labelledAt; // point index per peak, −1 for none
    } cases[] = {
        // Peaks in chart units (x · 2): both labelled at their own line.
        {"match", {{4, 8}, {12, 3}}, {2, 6}},
        // Amplitude off by 0.2 %: no label.
        {"mismatch", {{4, 8.016f}}, {-1}},
        // Within 0.1 %: labelled.
        {"close", {{4, 8.004f}}, {2}},
        // Two candidates within one step: only the larger, once.
        {"candidates", {{3.9f, 2}, {4, 8}}, {-1, 2}},
    };
    for (const auto& c : cases) {
        const auto t = Transfer(data, 0, 9, 1, options, c.peaks);
        std::vector<int> at(c.peaks.size(), -1);
        for (std::size_t i = 0; i < t.Points.size(); ++i)
            if (t.Points[i].Peak >= 0) {
                EXPECT_EQ(at[static_cast<std::size_t>(t.Points[i].Peak)], -1) << c.name;
                at[static_cast<std::size_t>(t.Points[i].Peak)] = static_cast<int>(i);
            }
        EXPECT_EQ(at, c.labelledAt) << c.name;
    }
    // In dB a peak displayed at 0 dB or below is never labelled.
    options.dB = true;
    auto quiet = MakeSpectrum(1, Real({0, 0.5f, 0}));
    const auto t = Transfer(quiet, 0, 2, 1, options, {{2, -6.0206f}});
    for (const auto& p : t.Points)
        EXPECT_EQ(p.Peak, -1);
    // Without labelling asked for, nothing is labelled.
    options.dB = false;
    options.LabelPeaks = false;
    for (const auto& p : Transfer(data, 0, 9, 1, options, {{4, 8}}).Points)
        EXPECT_EQ(p.Peak, -1);
}

TEST(KernelTest, TransferLabelsTheLargestPeakWithinTheCoveredBins) {
    // 1 Hz lines, 2 Hz positions, chart x = 2 · Hz: position k covers the
    // chart range [4k, 4k + 4) and puts its maximum at point 2k.
    auto data = MakeSpectrum(1, Real({0, 1, 8, 1, 0, 0, 3, 0, 0, 0}));
    SpectrumTransferOptionsT options;
    options.LabelPeaks = true;
    options.LabelInCoveredBins = true;
    options.XScale = 2;
    struct Case {
        const char* name;
        std::vector<SpectrumPeakT> peaks;
        std::vector<int> labelledAt;
    } cases[] = {
        // No amplitude match is asked for.
        {"inside the bins", {{5, 2}}, {2}},
        {"two in one position: the larger", {{4.5f, 2}, {6, 8}}, {-1, 2}},
        {"two equal: the first", {{4.5f, 3}, {6, 3}}, {2, -1}},
        // The upper end belongs to the next position.
        {"at a position's end", {{8, 1}}, {4}},
        {"one per position", {{1, 1}, {13, 3}}, {0, 6}},
    };
    for (const auto& c : cases) {
        const auto t = Transfer(data, 0, 9, 2, options, c.peaks);
        std::vector<int> at(c.peaks.size(), -1);
        for (std::size_t i = 0; i < t.Points.size(); ++i)
            if (t.Points[i].Peak >= 0)
                at[static_cast<std::size_t>(t.Points[i].Peak)] = static_cast<int>(i);
        EXPECT_EQ(at, c.labelledAt) << c.name;
    }
}

TEST(KernelTest, CheckLimitSegmentsTable) {
    // 10 Hz lines 0 .. 30 (0 .. 300 Hz), all at 0.5 except the ones set below.
    auto spectrum = [](std::vector<std::pair<int, float>> set) {
        std::vector<C> lines(31, C(0.5f, 0));
        for (auto [i, v] : set)
            lines[static_cast<std::size_t>(i)] = C(0, v);
        return MakeSpectrum(10, lines);
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> lines;
        std::vector<LimitSegmentT> segments;
        bool logarithmic, exceeded;
    } cases[] = {
        {"level below", {{15, 0.9f}}, {{100, 1, 200, 1}}, false, false},
        {"level above", {{15, 1.1f}}, {{100, 1, 200, 1}}, false, true},
        {"level, first line", {{10, 1.1f}}, {{100, 1, 200, 1}}, false, true},
        {"level, last line", {{20, 1.1f}}, {{100, 1, 200, 1}}, false, true},
        {"level, beside it", {{21, 9.0f}, {9, 9.0f}}, {{100, 1, 200, 1}}, false, false},
        // Lines ceil(95/10) = 10 .. floor(205/10) = 20.
        {"level, between lines", {{9, 9.0f}, {21, 9.0f}}, {{95, 1, 205, 1}}, false, false},
        {"vertical", {{10, 1.9f}}, {{100, 1, 100, 2}}, false, false},
        {"vertical above", {{10, 2.1f}}, {{100, 1, 100, 2}}, false, true},
        // Linear from (0, 1) to (100, 3): at 50 Hz the limit is 2.
        {"linear below", {{5, 1.9f}}, {{0, 1, 100, 3}}, false, false},
        {"linear above", {{5, 2.1f}}, {{0, 1, 100, 3}}, false, true},
        // Exponential from 10 to 100 (20 dB to 40 dB): at the middle √1000 ≈ 31.6.
        {"log below", {{15, 31.0f}}, {{100, 10, 200, 100}}, true, false},
        {"log above", {{15, 32.0f}}, {{100, 10, 200, 100}}, true, true},
        // The same value lies below the straight line (55) when linear.
        {"linear where log exceeds", {{15, 32.0f}}, {{100, 10, 200, 100}}, false, false},
        // A logarithmic segment ending at 0: inner lines above 0 exceed.
        {"log to zero", {}, {{100, 1, 200, 0}}, true, true},
        {"log to zero, ends only", {{10, 1.0f}, {11, 0.0f}}, {{100, 1, 110, 0}}, true, false},
        // A segment starting beyond the last line (300 Hz) is skipped; no line
        // past the spectrum is read, whatever the kind of segment.
        {"beyond the spectrum", {}, {{400, 0.1f, 500, 0.1f}}, false, false},
        {"vertical beyond", {}, {{400, 0.1f, 400, 0.2f}}, false, false},
        {"log to zero beyond", {}, {{400, 1, 500, 0}}, true, false},
        {"sloped beyond", {}, {{400, 0.1f, 500, 0.2f}}, true, false},
        // An end beyond the spectrum, or negative, ends at the last line.
        {"end beyond", {{30, 2.0f}}, {{250, 1, 900, 1}}, false, true},
        {"negative end", {{30, 2.0f}}, {{250, 1, -5, 1}}, false, true},
        {"start below 0", {{0, 2.0f}}, {{-50, 1, 50, 1}}, false, true},
        // Segments in order: the second one is exceeded.
        {"second segment", {{25, 2.0f}}, {{0, 1, 200, 1}, {200, 1, 300, 1}}, false, true},
        {"no segments", {{25, 2.0f}}, {}, false, false},
        // Not a number as an abscissa compares nothing.
        {"nan start", {{25, 2.0f}}, {{std::numeric_limits<float>::quiet_NaN(), 1, 300, 1}}, false, false},
    };
    for (const auto& c : cases) {
        const auto data = spectrum(c.lines);
        EXPECT_EQ(CheckLimitSegments(data, c.segments, c.logarithmic), c.exceeded) << c.name;
    }
    // An empty spectrum and one without spacing exceed nothing.
    const std::vector<LimitSegmentT> any{{0, 0, 100, 0}};
    EXPECT_FALSE(CheckLimitSegments(SpectrumDataSetT(10, 0), any, false));
    EXPECT_FALSE(CheckLimitSegments(SpectrumDataSetT(0, 5), any, false));
}

TEST(KernelTest, FormatAxisValueByMagnitude) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {999.5, "999.500"},     {12345.678, "12345.7"}, {12345678, ">9999999"},
        {-12345678, ">9999999"}, {0, "0.000"},          {-1.5, "-1.500"},
        {1234.567, "1234.57"},  {123456.7, "123457"},   {9999999.4, "9999999"},
        {std::numeric_limits<double>::quiet_NaN(), ">9999999"},
        {std::numeric_limits<double>::infinity(), ">9999999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAxisValue(c.value), UnicodeString(c.text)) << c.value;

    // The user's decimal separator.
    const auto saved = TFormatSettings::Create();
    SetUserFormatSettings(TFormatSettings::German());
    EXPECT_EQ(FormatAxisValue(12345.678), UnicodeString("12345,7"));
    SetUserFormatSettings(saved);
}

// Host and analyzer share these records; the object pointer is the fifth
// field and every field is pointer-sized.
TEST(KernelTest, RemoteRecordLayout) {
    static_assert(offsetof(FennicChannelRecordT, HostChannel) == 0);
    static_assert(offsetof(FennicChannelRecordT, Argument) == sizeof(void*));
    static_assert(offsetof(FennicChannelRecordT, Object) == 4 * sizeof(void*));
    static_assert(sizeof(FennicChannelRecordT) == 6 * sizeof(void*));
    static_assert(offsetof(FennicSampleRateRecordT, LowPass) == sizeof(void*));
    static_assert(sizeof(FennicHostLayoutRecordT) == sizeof(void*));
    static_assert(sizeof(FennicFrequencyRecordT) == sizeof(double));
    SUCCEED();
}

} // namespace
