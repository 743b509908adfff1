// A display refresh fills the bins, searches the peaks and checks the limits
// in sweeps that reuse their buffers and skip work (bins written once, block
// maxima for the peak search). What they leave must equal what the plain
// order leaves: every bin emptied and each line added to its bin in turn, and
// the peak search scanning every remaining line for each next maximum. The
// plain order is computed here and compared with the refresh's results.
#include "FennicKernels.h"
#include "FennicPeaks.h"

#include "DataSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Bins = DataBinSetT<MinMaxValueT<float>, double>;

// A noise floor with resonances, some of them a block of lines apart, and a
// plateau of equal lines so that the first of equal maxima matters.
void Fill(DataSetT<float>& data, std::uint32_t seed) {
    std::uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;
    };
    const auto points = data.Points();
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i)
        points[i] = {static_cast<float>(1e-3 * (1.0 + next())), static_cast<float>(1e-3 * next())};
    for (int k = 0; k < 30; ++k) {
        const auto c = static_cast<std::size_t>(next() * static_cast<double>(n - 40)) + 20;
        const double h = 0.1 + next();
        const double w = 0.5 + 8.0 * next();
        for (std::size_t i = c - 20; i < c + 20; ++i) {
            const double x = (static_cast<double>(i) - static_cast<double>(c)) / w;
            points[i] += std::complex<float>(static_cast<float>(h / (1 + x * x)),
                                             static_cast<float>(-h * x / (1 + x * x)));
        }
    }
    for (std::size_t i = 255; i < 260; ++i)
        points[i] = {1.5f, 0.0f};
    points[1024] = {1.5f, 0.0f};
}

// The plain order over a bin set that went through the same fills.
void PlainFill(Bins& bins, const DataSetT<float>& data, double lo, double hi) {
    bins.Reset();
    const double d = data.Spacing();
    const double first = std::max(0.0, std::floor(lo / d));
    const double last = std::min(static_cast<double>(data.Count() - 1), std::ceil(hi / d));
    const double nudge = 1e-6 * bins.Width();
    for (double i = first; i <= last; ++i)
        if (auto* bin = bins.BinFor(i * d + nudge))
            bin->Add(data.Points()[static_cast<std::size_t>(i)]);
}

void ExpectSameBins(const Bins& a, const Bins& b) {
    ASSERT_EQ(a.Origin(), b.Origin());
    ASSERT_EQ(a.Bins().size(), b.Bins().size());
    for (std::size_t i = 0; i < a.Bins().size(); ++i) {
        const auto& x = a.Bins()[i];
        const auto& y = b.Bins()[i];
        ASSERT_EQ(x.Count, y.Count) << "bin " << i;
        ASSERT_EQ(x.Maximum, y.Maximum) << "bin " << i;
        ASSERT_EQ(x.Minimum, y.Minimum) << "bin " << i;
        ASSERT_EQ(x.Sum, y.Sum) << "bin " << i;
    }
}

TEST(RefreshOrder, BinsEqualThoseOfEmptyingAndAddingLineByLine) {
    // Bin widths in lines (one line, many lines, less than a line: bins no
    // line falls into) and fills in turn: the whole range, one inside the
    // bins held, one beyond them on both sides (new bins), the whole again.
    struct Case {
        double widthInLines;
    };
    const double spacing = 0.078125;
    const unsigned count = 4096;
    for (const Case c : {Case{1.0}, Case{40.0}, Case{3.7}, Case{0.3}}) {
        SCOPED_TRACE(c.widthInLines);
        DataSetT<float> data(spacing, count);
        Fill(data, 7);
        data.SetBinWidth(c.widthInLines * spacing);
        Bins plain(c.widthInLines * spacing);
        const double top = count * spacing;
        const double fills[][2] = {{0.3 * top, 0.6 * top},  {0.4 * top, 0.5 * top},
                                   {0.0, top},              {0.1 * top, 0.9 * top},
                                   {0.45 * top, 0.46 * top}, {0.0, top}};
        for (const auto& f : fills) {
            ASSERT_EQ(data.FillBins(f[0], f[1]), 0);
            PlainFill(plain, data, f[0], f[1]);
            ExpectSameBins(*std::as_const(data).BinSet(), plain);
        }
    }
}


TEST(RefreshOrder, WideBinsFindTheirLinesAsADivisionPerLineWould) {
    // Bins of many lines, as a refresh bins at its display step: the lines
    // of each bin are found from an estimate of its end and combined in the
    // vector lanes. Spacings and widths that do not divide evenly put lines
    // next to bin edges; runs of zero lines, of lines of one magnitude with
    // other signs and bins shorter than the vector loop test the extremes.
    struct Case {
        double spacing;
        double widthInLines;
        unsigned count;
    };
    const Case cases[] = {
        {40000.0 / 524288.0, 524.288, 65536}, // 2^19 lines over 40 kHz in 1000 pixels
        {0.1, 13.1, 20000},
        {1.0 / 3.0, 4.0, 9000},
        {0.25, 7.999999, 9000},
        {0.0762939453125, 1000.0 / 3.0, 65536},
        {1.7, 5.0, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " width " << c.widthInLines);
        DataSetT<float> data(c.spacing, c.count);
        Fill(data, 11);
        const auto points = data.Points();
        for (std::size_t i = 3000; i < 3040; ++i)
            points[i] = {0.0f, 0.0f};
        for (std::size_t i = 4000; i < 4060; ++i)
            points[i] = {(i % 2 != 0U) ? -0.6f : 0.6f, (i % 3 != 0U) ? 0.8f : -0.8f};
        const double width = c.widthInLines * c.spacing;
        data.SetBinWidth(width);
        Bins plain(width);
        const double top = c.count * c.spacing;
        const double fills[][2] = {{0.0, top},
                                   {0.2 * top, 0.7 * top},
                                   {0.25 * top, 0.25 * top + 2.5 * width},
                                   {0.0, top}};
        for (const auto& f : fills) {
            ASSERT_EQ(data.FillBins(f[0], f[1]), 0);
            PlainFill(plain, data, f[0], f[1]);
            ExpectSameBins(*std::as_const(data).BinSet(), plain);
        }
    }
}

// Bitwise equality of two doubles (NaN equal to the same NaN, -0 not to 0).
bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void ExpectSameTransfer(const SpectrumTransferT& a, const SpectrumTransferT& b) {
    ASSERT_EQ(a.Points.size(), b.Points.size());
    for (std::size_t k = 0; k < a.Points.size(); ++k) {
        ASSERT_TRUE(SameBits(a.Points[k].X, b.Points[k].X)) << "point " << k;
        ASSERT_TRUE(SameBits(a.Points[k].Y, b.Points[k].Y)) << "point " << k;
        ASSERT_TRUE(SameBits(a.Points[k].Phase, b.Points[k].Phase)) << "point " << k;
        ASSERT_EQ(a.Points[k].Peak, b.Points[k].Peak) << "point " << k;
    }
    EXPECT_TRUE(SameBits(a.FillX, b.FillX));
    EXPECT_TRUE(SameBits(a.FillY, b.FillY));
    EXPECT_TRUE(SameBits(a.FillPhase, b.FillPhase));
}

TEST(RefreshOrder, TransferFromTheLinesEqualsTransferFromFilledBins) {
    // A refresh transfers from the lines when every bin holds at most one of
    // them (bins of a line, or narrower: bins no line falls into); otherwise
    // it fills the bins. Either way the points must be those of filling the
    // bins and transferring from them: for ranges inside the bins held,
    // beyond them (new bins) and the whole, steps of a fraction of a line to
    // a pixel of many lines, every display option, and lines of zero, minus
    // zero, infinite, not-a-number and too large a magnitude for the empty
    // minimum.
    struct Case {
        double spacing;
        double widthInLines;
        bool fromLines; // once the bins are held
    };
    const Case cases[] = {
        {0.078125, 1.0, true},
        {40000.0 / 524288.0, 1.0, true}, // the bins of 2^19 lines over 40 kHz
        {0.1, 1.0, true},
        {0.078125, 0.3, true},
        {1.0 / 3.0, 0.7, true},
        {0.078125, 3.7, false},
        {0.078125, 40.0, false},
    };
    const unsigned count = 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " width " << c.widthInLines);
        DataSetT<float> lines(c.spacing, count), plain(c.spacing, count);
        for (DataSetT<float>* data : {&lines, &plain}) {
            Fill(*data, 5);
            const auto points = data->Points();
            const float inf = std::numeric_limits<float>::infinity();
            const float nan = std::numeric_limits<float>::quiet_NaN();
            points[700] = {0.0f, 0.0f};
            points[701] = {-0.0f, 0.0f};
            points[702] = {-0.0f, -0.0f};
            points[703] = {-0.0f, -0.0f};
            points[900] = {nan, 0.5f};
            points[1300] = {inf, 1.0f};
            points[1301] = {-3e38f, 3e38f};
            points[1302] = {3e38f, -3e38f};
            for (std::size_t i = 2000; i < 2010; ++i)
                points[i] = {(i % 2 != 0U) ? -0.6f : 0.6f, (i % 3 != 0U) ? 0.8f : -0.8f};
            data->SetBinWidth(c.widthInLines * c.spacing);
        }
        const double top = count * c.spacing;
        const double fills[][2] = {{0.3 * top, 0.6 * top},   {0.4 * top, 0.5 * top},
                                   {0.0, top},               {0.1 * top, 0.93 * top},
                                   {0.17 * top, 0.171 * top}, {0.0, top}};
        // The peaks the channel labels: the search's, at display scale.
        std::vector<FoundPeakT> found;
        FindPeaks(std::as_const(plain), 0.0, top, 10, 5, found, kPeakSearchNormal, false, 20);
        ASSERT_FALSE(found.empty());
        bool usedLines = false;
        for (const auto& f : fills) {
            const double width = f[1] - f[0];
            for (const double step :
                 {0.5 * c.spacing, c.spacing, 13.3 * c.spacing, width / 1000.0, width / 37.0}) {
                for (int variant = 0; variant < 6; ++variant) {
                    SpectrumTransferOptionsT options;
                    options.XScale = variant % 2 == 0 ? 1.0 : 0.001;
                    options.AmpScale = variant < 3 ? 1.0 : 2.5;
                    options.dB = variant % 3 == 1;
                    options.PhaseRange = variant % 3;
                    options.LabelPeaks = variant != 5;
                    options.LabelInCoveredBins = variant == 2 || variant == 3;
                    std::vector<SpectrumPeakT> peaks;
                    for (const FoundPeakT& p : found)
                        peaks.push_back(
                            {static_cast<float>(p.frequency * options.XScale),
                             static_cast<float>(
                                 DisplayAmplitude(p.amplitude, options.AmpScale, options.dB))});
                    std::sort(peaks.begin(), peaks.end(),
                              [](const SpectrumPeakT& a, const SpectrumPeakT& b) {
                                  return a.Frequency < b.Frequency;
                              });
                    // A range beyond the bins held fills them first.
                    usedLines = usedLines || lines.LinesAsBins(f[0], f[1]).has_value();
                    SpectrumTransferT a, b;
                    std::vector<bool> labelledA, labelledB;
                    TransferSpectrumLines(lines, f[0], f[1], step, options, peaks, a, labelledA);
                    ASSERT_EQ(plain.FillBins(f[0], f[1]), 0);
                    TransferSpectrumPoints(std::as_const(plain), f[0], f[1], step, options, peaks,
                                           b, labelledB);
                    SCOPED_TRACE(testing::Message() << "range " << f[0] << ".." << f[1] << " step "
                                                    << step << " variant " << variant);
                    ExpectSameTransfer(a, b);
                    EXPECT_EQ(labelledA, labelledB);
                }
            }
        }
        EXPECT_EQ(usedLines, c.fromLines);
    }
}

using Index = std::ptrdiff_t;

// Products and quotients are formed wider than the stored floats.
using Wide = long double;

float Narrow(Wide v) {
    return static_cast<float>(v);
}

// Where the line between x0 (value y0) and x0 + 1 (value y1) reaches level,
// as a line number; x0 itself when the two values are equal.
Wide Crossing(Index x0, float y0, float y1, float level) {
    const Wide f = y1 == y0 ? Wide{0} : (Wide{level} - y0) / (Wide{y1} - y0);
    return static_cast<Wide>(x0) + f;
}


// The peak search as it scans every remaining line for each next maximum.
float PlainMaxInRange(const std::vector<float>& values, unsigned start, unsigned n, unsigned& at) {
    return MaxInRange(values, start, n, at);
}

void LinearFindPeaks(const DataSetT<float>& data, double fromHz, double toHz, double valleyPercent,
               double seaLevelPercent, std::vector<FoundPeakT>& peaks, int mode, bool interpolate,
               unsigned maxPeaks) {
    peaks.clear();
    const double df = data.Spacing();
    if (mode != kPeakSearchNormal && mode != kPeakSearchHalfValue)
        return;
    if (maxPeaks == 0 || !std::isfinite(fromHz) || !std::isfinite(toHz) ||
        !std::isfinite(valleyPercent) || !std::isfinite(seaLevelPercent) || !std::isfinite(df) ||
        !(df > 0) || fromHz > toHz)
        return;

    // The band's lines, clipped to the spectrum.
    const double lo = std::max(0.0, std::floor(fromHz / df));
    const double hi = std::min(static_cast<double>(data.Count()), std::ceil(toHz / df));
    if (!(hi - lo >= 1))
        return;
    const auto first = static_cast<Index>(lo);
    const auto n = static_cast<Index>(hi - lo);
    const auto lines = data.Points();
    std::vector<float> a(static_cast<std::size_t>(n));
    for (Index k = 0; k < n; ++k) {
        // Float parts squared cannot overflow a double: no hypot needed.
        const std::complex<float> v = lines[static_cast<std::size_t>(first + k)];
        const double re = v.real(), im = v.imag();
        a[static_cast<std::size_t>(k)] = static_cast<float>(std::sqrt(re * re + im * im));
    }
    auto at = [&a](Index k) -> float& { return a[static_cast<std::size_t>(k)]; };
    auto lineHz = [first, df](Wide line) { return Narrow((static_cast<Wide>(first) + line) * df); };

    const bool halfValue = mode == kPeakSearchHalfValue;
    Index s = 0, e = n, last = n - 1;
    unsigned found = 0;
    float v = PlainMaxInRange(a, 0, static_cast<unsigned>(n), found);
    Index p = found;

    const float seaLevel = Narrow(Wide{v} * seaLevelPercent * Wide{0.01});
    float tolerance = Narrow((Wide{v} - seaLevel) * valleyPercent * Wide{0.01});
    float eps = Narrow(Wide{v} * Wide{1e-6});

    for (;;) {
        FoundPeakT peak;
        peak.frequency = static_cast<float>(static_cast<double>(first + p) * df);
        peak.amplitude = v;
        peaks.push_back(peak);
        if (halfValue) {
            tolerance = Narrow((Wide{v} - seaLevel) * valleyPercent * Wide{0.01});
            eps = Narrow(Wide{v} * Wide{1e-6});
        }
        // Not prominent enough: the strongest peak stays, any other goes.
        if (Wide{v} - seaLevel - eps < tolerance) {
            if (peaks.size() > 1)
                peaks.pop_back();
            break;
        }
        const float level = Narrow(Wide{v} - tolerance);

        Index i = p - 1;
        while (i >= s && at(i) >= level)
            --i;
        // A flank that runs into the region's border has no line below the
        // level to interpolate towards: the border line is the edge then.
        if (halfValue)
            peaks.back().lowerEdge = interpolate && i >= s
                                         ? lineHz(Crossing(i, at(i), at(i + 1), level))
                                         : lineHz(static_cast<Wide>(i + 1));
        while (i >= s && ((at(i) < seaLevel && !halfValue) || Wide{at(i)} <= Wide{at(i + 1)} + eps))
            --i;
        if (i < s)
            s = p;
        else
            std::fill(a.begin() + (i + 1), a.begin() + p, seaLevel);

        Index j = p + 1;
        while (j <= last && at(j) >= level)
            ++j;
        if (halfValue)
            peaks.back().upperEdge = interpolate && j <= last
                                         ? lineHz(Crossing(j - 1, at(j - 1), at(j), level))
                                         : lineHz(static_cast<Wide>(j));
        while (j <= last &&
               ((at(j) < seaLevel && !halfValue) || Wide{at(j)} <= Wide{at(j - 1)} + eps))
            ++j;
        if (j > last) {
            e = p;
            last = p;
        } else {
            std::fill(a.begin() + p, a.begin() + j, seaLevel);
        }

        if (e - s < 1 || peaks.size() >= maxPeaks)
            break;
        v = PlainMaxInRange(a, static_cast<unsigned>(s), static_cast<unsigned>(e - s), found);
        p = found;
        // What remains is flattened or below the sea level: no further peak.
        // Otherwise the half-value mode, which measures a candidate only
        // against its own height, lists the search's start value as peaks.
        if (!(at(p) > seaLevel))
            break;
    }
}

void ExpectSamePeaks(const std::vector<FoundPeakT>& a, const std::vector<FoundPeakT>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].frequency, b[k].frequency) << "peak " << k;
        EXPECT_EQ(a[k].amplitude, b[k].amplitude) << "peak " << k;
        EXPECT_EQ(a[k].lowerEdge, b[k].lowerEdge) << "peak " << k;
        EXPECT_EQ(a[k].upperEdge, b[k].upperEdge) << "peak " << k;
    }
}

TEST(RefreshOrder, PeaksEqualThoseOfScanningEveryLine) {
    // Modes, tolerances and bands that start and end inside blocks or on
    // their edges; one set of buffers for every search, as a channel keeps.
    struct Case {
        int mode;
        double valley, sea, from, to;
        bool interpolate;
        unsigned maxPeaks;
    };
    const double spacing = 0.5;
    const Case cases[] = {
        {kPeakSearchNormal, 10, 5, 0, 8192, false, 20},
        {kPeakSearchNormal, 1, 0, 100.25, 3000, false, 50},
        {kPeakSearchNormal, 30, 20, 128, 256, false, 20},
        {kPeakSearchHalfValue, 50, 5, 0, 8192, true, 20},
        {kPeakSearchHalfValue, 50, 1, 77, 6001, false, 100},
        {kPeakSearchHalfValue, 3, 0, 127.5, 129, true, 20},
    };
    PeakSearchScratchT scratch;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        DataSetT<float> data(spacing, 16384);
        Fill(data, seed);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " band " << c.from << ".." << c.to
                                            << " mode " << c.mode);
            std::vector<FoundPeakT> plain, kept;
            LinearFindPeaks(data, c.from, c.to, c.valley, c.sea, plain, c.mode, c.interpolate,
                            c.maxPeaks);
            ASSERT_FALSE(plain.empty());
            FindPeaks(data, c.from, c.to, c.valley, c.sea, kept, c.mode, c.interpolate, c.maxPeaks,
                      scratch);
            ExpectSamePeaks(kept, plain);
        }
    }
}

// Bit for bit the same records (edges that are not numbers included).
void ExpectSamePeakBits(const std::vector<FoundPeakT>& a, const std::vector<FoundPeakT>& b) {
    ASSERT_EQ(a.size(), b.size());
    auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(bits(a[k].frequency), bits(b[k].frequency)) << "peak " << k;
        EXPECT_EQ(bits(a[k].amplitude), bits(b[k].amplitude)) << "peak " << k;
        EXPECT_EQ(bits(a[k].lowerEdge), bits(b[k].lowerEdge)) << "peak " << k;
        EXPECT_EQ(bits(a[k].upperEdge), bits(b[k].upperEdge)) << "peak " << k;
    }
}

// The search takes each block's largest magnitude from its largest squared
// magnitude and forms a block's magnitudes only when it reads them. Lines
// whose squares differ but whose roots round to the same float must still
// leave the first of the equal maxima as the peak (a comparison of squares
// would take the later, larger square); lines that are not numbers,
// infinities, zeros and values below the smallest normal float must give
// the block maxima of the magnitudes themselves.
TEST(RefreshOrder, PeaksFromSquaredBlockMaximaEqualThoseOfScanningEveryLine) {
    // 1 + 2^-26 and 1 + 2^-25 as squares: their roots round to 1.
    const std::complex<float> one{1.0f, 0.0f};
    const std::complex<float> oneWider{1.0f, std::ldexp(1.0f, -13)};
    const std::complex<float> oneWidest{1.0f, std::ldexp(1.0f, -12.5f) * 0.99f};
    ASSERT_EQ(static_cast<float>(std::sqrt(1.0 + std::ldexp(1.0, -26))), 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        int mode;
        double valley, sea, from, to;
        bool interpolate;
        unsigned maxPeaks;
    };
    const double spacing = 0.5;
    const Case cases[] = {
        {kPeakSearchNormal, 10, 5, 0, 8192, false, 20},
        {kPeakSearchNormal, 1, 0, 100.25, 3000, false, 50},
        {kPeakSearchNormal, 0, 0, 0, 8192, false, 200},
        {kPeakSearchHalfValue, 50, 5, 0, 8192, true, 20},
        {kPeakSearchHalfValue, 3, 0, 127.5, 4000, true, 40},
    };
    PeakSearchScratchT scratch;
    for (std::uint32_t seed : {4u, 5u}) {
        for (int variant = 0; variant < 4; ++variant) {
            DataSetT<float> data(spacing, 16384);
            Fill(data, seed);
            const auto points = data.Points();
            // Equal roots of different squares: within one block, in the
            // block after (the larger square later), and across a band's
            // first line.
            points[3000] = variant == 1 ? oneWidest : one;
            points[3001] = oneWider;
            points[3300] = oneWidest;
            points[3600] = one;
            points[199] = oneWider;
            points[201] = one;
            if (variant >= 2) {
                // A block of lines that are not numbers, one with an
                // infinity beside them, a block of zeros and one below the
                // smallest normal float.
                for (std::size_t i = 4096; i < 4352; ++i)
                    points[i] = {nan, 0.0f};
                for (std::size_t i = 4352; i < 4608; ++i)
                    points[i] = {0.0f, -0.0f};
                for (std::size_t i = 4608; i < 4864; ++i)
                    points[i] = {tiny, tiny};
                points[5000] = {0.0f, nan};
            }
            if (variant == 3)
                points[6000] = {-inf, 1.0f};
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " variant " << variant
                                                << " band " << c.from << ".." << c.to << " mode "
                                                << c.mode);
                std::vector<FoundPeakT> plain, kept;
                LinearFindPeaks(data, c.from, c.to, c.valley, c.sea, plain, c.mode,
                                c.interpolate, c.maxPeaks);
                ASSERT_FALSE(plain.empty());
                FindPeaks(data, c.from, c.to, c.valley, c.sea, kept, c.mode, c.interpolate,
                          c.maxPeaks, scratch);
                ExpectSamePeakBits(kept, plain);
            }
        }
    }
}

} // namespace
