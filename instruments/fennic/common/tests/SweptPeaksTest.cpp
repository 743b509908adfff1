// A display transfer whose sweep over the lines also hands the peak search
// its block maxima must give what the search on its own and the transfer
// with the peaks handed in give: the same peaks (frequencies, amplitudes,
// edges, order) and the same points and labels, bit for bit, over spectra
// with peaks at block edges and lines that are not numbers, infinite or
// zeros of both signs, and over bands wider and narrower than the view.
#include "FennicKernels.h"
#include "FennicPeaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using C = std::complex<float>;

constexpr double kSpacing = 0.5;
constexpr unsigned kLines = 4096;
constexpr std::size_t kBlock = kPeakSearchBlock;

enum class Kind { Resonances, Specials, Infinite };

// A noise floor with resonances, some centred on the lines either side of a
// block edge of the search and on the first and last line.
SpectrumDataSetT MakeSpectrum(Kind kind, double binWidth) {
    SpectrumDataSetT data(kSpacing, kLines);
    std::uint32_t state = 7 + static_cast<std::uint32_t>(kind);
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    const double centres[] = {
        0,          kBlock - 1,       kBlock,    2 * kBlock - 1, 3 * kBlock + 17,
        7 * kBlock, 9 * kBlock + 128, kLines - 1};
    const auto points = data.Points();
    for (unsigned i = 0; i < kLines; ++i) {
        double re = 1e-3 * next(), im = 1e-3 * (next() - 0.5);
        for (std::size_t k = 0; k < std::size(centres); ++k) {
            const double x = (i - centres[k]) / (1.0 + static_cast<double>(k % 3));
            const double d = 1.0 + x * x;
            re += (0.5 + 0.25 * static_cast<double>(k)) / d;
            im -= (0.5 + 0.25 * static_cast<double>(k)) * x / d;
        }
        points[i] = {static_cast<float>(re), static_cast<float>(im)};
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    if (kind == Kind::Specials) {
        for (unsigned i = 600; i < 700; ++i)
            points[i] = {(i % 2 != 0U) ? -0.0f : 0.0f, (i % 3 != 0U) ? 0.0f : -0.0f};
        for (const unsigned i : {5u, 255u, 1000u, 2047u, 3000u})
            points[i] = {nan, 1.0f};
        for (unsigned i = 1536; i < 1536 + kBlock; ++i)
            points[i] = {nan, nan}; // a whole block that is not a number
    }
    if (kind == Kind::Infinite)
        points[2 * kBlock + 3] = {-inf, 0.0f};
    data.SetBinWidth(binWidth);
    return data;
}

struct Case {
    const char* name;
    Kind kind;
    double binWidth; // several lines a bin: the bins are filled, not stood in for
    double lo, hi, step;
    double fromHz, toHz;
    int mode;
    bool swept; // the sweep is expected to give the block maxima
};

bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::vector<SpectrumPeakT> Candidates(std::vector<FoundPeakT> peaks) {
    std::stable_sort(peaks.begin(), peaks.end(), [](const FoundPeakT& a, const FoundPeakT& b) {
        return a.frequency < b.frequency;
    });
    std::vector<SpectrumPeakT> out;
    for (const FoundPeakT& p : peaks)
        out.push_back({p.frequency, p.amplitude});
    return out;
}

TEST(SweptPeaks, OneSweepGivesThePeaksAndPointsOfTheSearchAndTransferApart) {
    const double top = (kLines - 1) * kSpacing;
    const Case cases[] = {
        {"band and view alike", Kind::Resonances, kSpacing, 0, top, 3.7, 0, top, 1, true},
        {"band wider than the view", Kind::Resonances, kSpacing, 300, 1200, 2.5, 0, top, 1, true},
        {"band inside the view, off the blocks", Kind::Resonances, kSpacing, 0, top, 1.3, 61.25,
         1500.5, 2, true},
        {"specials", Kind::Specials, kSpacing, 0, top, 3.7, 0, top, 1, true},
        {"specials, half-value mode", Kind::Specials, kSpacing, 0, top, 0.5, 10, 2000, 2, true},
        {"an infinite line", Kind::Infinite, kSpacing, 0, top, 3.7, 0, top, 1, true},
        {"filled bins", Kind::Specials, 4 * kSpacing, 0, top, 8, 0, top, 1, true},
        {"filled bins, band wider", Kind::Resonances, 4 * kSpacing, 500, 1500, 8, 0, top, 2, true},
        {"no step: no sweep", Kind::Resonances, kSpacing, 0, top, 0, 0, top, 1, false},
        {"band beyond the spectrum", Kind::Resonances, kSpacing, 0, top, 3.7, top - 100, top + 500,
         1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpectrumDataSetT data = MakeSpectrum(c.kind, c.binWidth);
        SpectrumTransferOptionsT options;
        options.LabelPeaks = true;
        options.dB = c.mode == 2;

        // Apart: the search reads the lines itself, the transfer is handed its peaks.
        std::vector<FoundPeakT> apart;
        FindPeaks(data, c.fromHz, c.toHz, 10, 5, apart, c.mode, true, 20);
        const std::vector<SpectrumPeakT> candidates = Candidates(apart);
        SpectrumTransferT pointsApart;
        std::vector<bool> labelledApart;
        TransferSpectrumLines(data, c.lo, c.hi, c.step, options, candidates, pointsApart,
                              labelledApart);

        // In one sweep.
        LineBlockNormsT blocks;
        ASSERT_TRUE(PeakSearchBlocks(data, c.fromHz, c.toHz, blocks));
        PeakSearchScratchT scratch;
        std::vector<FoundPeakT> swept;
        std::vector<SpectrumPeakT> sweptCandidates;
        bool filled = false;
        SpectrumTransferT points;
        std::vector<bool> labelled;
        TransferSpectrumLines(
            data, c.lo, c.hi, c.step, options, &blocks,
            [&]() -> std::span<const SpectrumPeakT> {
                filled = blocks.Filled;
                FindPeaks(data, c.fromHz, c.toHz, 10, 5, swept, c.mode, true, 20, scratch, &blocks);
                sweptCandidates = Candidates(swept);
                return sweptCandidates;
            },
            points, labelled);
        EXPECT_EQ(filled, c.swept);

        ASSERT_FALSE(apart.empty());
        ASSERT_EQ(swept.size(), apart.size());
        for (std::size_t k = 0; k < apart.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(SameBits(swept[k].frequency, apart[k].frequency));
            EXPECT_TRUE(SameBits(swept[k].amplitude, apart[k].amplitude));
            EXPECT_TRUE(SameBits(swept[k].lowerEdge, apart[k].lowerEdge));
            EXPECT_TRUE(SameBits(swept[k].upperEdge, apart[k].upperEdge));
        }
        ASSERT_EQ(points.Points.size(), pointsApart.Points.size());
        for (std::size_t k = 0; k < points.Points.size(); ++k) {
            SCOPED_TRACE(k);
            const SpectrumPointT& a = pointsApart.Points[k];
            const SpectrumPointT& b = points.Points[k];
            EXPECT_TRUE(SameBits(b.X, a.X));
            EXPECT_TRUE(SameBits(b.Y, a.Y));
            EXPECT_TRUE(SameBits(b.Phase, a.Phase));
            EXPECT_EQ(b.Peak, a.Peak);
        }
        EXPECT_TRUE(SameBits(points.FillX, pointsApart.FillX));
        EXPECT_TRUE(SameBits(points.FillY, pointsApart.FillY));
        EXPECT_TRUE(SameBits(points.FillPhase, pointsApart.FillPhase));
        EXPECT_EQ(labelled, labelledApart);
    }
}

// Block norms that do not describe the search's band (another band, another
// block size, or not filled) are not taken: the search reads the lines.
TEST(SweptPeaks, BlockNormsOfAnotherBandAreNotTaken) {
    SpectrumDataSetT data = MakeSpectrum(Kind::Resonances, kSpacing);
    const double top = (kLines - 1) * kSpacing;
    std::vector<FoundPeakT> apart;
    FindPeaks(data, 0, top, 10, 5, apart, 1, true, 20);
    ASSERT_FALSE(apart.empty());

    LineBlockNormsT right;
    ASSERT_TRUE(PeakSearchBlocks(data, 0, top, right));
    // Every block claims nothing above 0: taken, the search would go astray.
    right.Maxima.assign((right.Count + right.Size - 1) / right.Size, 0.0);
    right.Filled = true;
    LineBlockNormsT otherBand = right, otherSize = right, unfilled = right;
    otherBand.First = 1;
    otherSize.Size = kBlock / 2;
    unfilled.Filled = false;
    for (const LineBlockNormsT* blocks : {&otherBand, &otherSize, &unfilled}) {
        PeakSearchScratchT scratch;
        std::vector<FoundPeakT> found;
        FindPeaks(data, 0, top, 10, 5, found, 1, true, 20, scratch, blocks);
        ASSERT_EQ(found.size(), apart.size());
        for (std::size_t k = 0; k < found.size(); ++k)
            EXPECT_TRUE(SameBits(found[k].frequency, apart[k].frequency)) << k;
    }
}

} // namespace
