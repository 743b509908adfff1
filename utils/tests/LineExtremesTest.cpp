// The vector forms that find the extremes of a run of spectrum lines (their
// largest and smallest squared magnitude and the first line of each) must
// find what comparing line after line finds: the earlier of equal
// magnitudes, values that are not numbers passed over, and extremes that
// stay at the empty record's values. Each form the CPU has is held against
// the plain rule over runs of every length up to several vectors.
#include "DataSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
namespace line_extremes_test {

using Lines = DataSetT<float>;
using Bin = MinMaxValueT<float>;

struct Extremes {
    std::size_t done = 0;
    double top = 0, bottom = 0;
    std::size_t topAt = 0, bottomAt = 0;
};

// Line after line over the first n, as Combine compares.
Extremes Plain(const std::vector<std::complex<float>>& p, std::size_t n) {
    Extremes e;
    e.done = n;
    e.top = Bin::Norm(Bin{}.Maximum);
    e.bottom = Bin::Norm(Bin{}.Minimum);
    for (std::size_t i = 0; i < n; ++i) {
        const double norm = Bin::Norm(p[i]);
        if (e.top < norm) {
            e.top = norm;
            e.topAt = i;
        }
        if (e.bottom > norm) {
            e.bottom = norm;
            e.bottomAt = i;
        }
    }
    return e;
}

template <class Form> Extremes RunForm(Form form, const std::vector<std::complex<float>>& p) {
    Extremes e;
    e.top = Bin::Norm(Bin{}.Maximum);
    e.bottom = Bin::Norm(Bin{}.Minimum);
    form(reinterpret_cast<const float*>(p.data()), p.size(), e.done, e.top, e.topAt, e.bottom,
         e.bottomAt);
    return e;
}

void ExpectSame(const Extremes& form, const std::vector<std::complex<float>>& p) {
    const Extremes plain = Plain(p, form.done);
    EXPECT_EQ(form.top, plain.top);
    EXPECT_EQ(form.bottom, plain.bottom);
    // A line is only told for an extreme that left its start.
    if (plain.top > Bin::Norm(Bin{}.Maximum)) {
        EXPECT_EQ(form.topAt, plain.topAt);
    }
    if (plain.bottom < Bin::Norm(Bin{}.Minimum)) {
        EXPECT_EQ(form.bottomAt, plain.bottomAt);
    }
}

// Runs of lines with ties in other lanes, zeros of both signs, a value that
// is not a number, infinities and magnitudes too large for the empty minimum.
std::vector<std::vector<std::complex<float>>> Runs() {
    std::vector<std::vector<std::complex<float>>> runs;
    std::uint32_t state = 3;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t n = 0; n <= 41; ++n)
        for (int kind = 0; kind < 6; ++kind) {
            std::vector<std::complex<float>> p(n);
            for (auto& v : p)
                v = {next() - 0.5f, next() - 0.5f};
            for (std::size_t i = 0; i < n; ++i) {
                switch (kind) {
                case 1: // one magnitude, other signs: every line ties
                    p[i] = {(i % 2 != 0U) ? -0.6f : 0.6f, (i % 3 != 0U) ? 0.8f : -0.8f};
                    break;
                case 2: // ties of the extremes some lanes apart
                    if (i % 5 == 2)
                        p[i] = {2.0f, 0.0f};
                    if (i % 7 == 3)
                        p[i] = {0.0f, -1e-3f};
                    break;
                case 3: // zeros of both signs
                    p[i] = {(i % 2 != 0U) ? -0.0f : 0.0f, (i % 3 != 0U) ? 0.0f : -0.0f};
                    break;
                case 4: // not a number, infinities
                    if (i % 4 == 1)
                        p[i] = {nan, 1.0f};
                    if (i % 9 == 5)
                        p[i] = {inf, 0.0f};
                    break;
                case 5: // beyond the empty minimum's magnitude
                    p[i] = {(i % 2 != 0U) ? 3e38f : -3e38f, 3e38f};
                    break;
                default:
                    break;
                }
            }
            runs.push_back(p);
        }
    return runs;
}

TEST(LineExtremes, FourLaneFormFindsWhatComparingLineAfterLineFinds) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the CPU has no AVX2";
    for (const auto& p : Runs()) {
        SCOPED_TRACE(p.size());
        const Extremes e = RunForm(Lines::ExtremesAvx2, p);
        EXPECT_EQ(e.done, p.size() - p.size() % 4);
        ExpectSame(e, p);
    }
}

// The four-lane form over a run cut into pieces finds the run's extremes as
// the plain rule does and each piece's largest square, wherever the cuts
// fall against the lanes' eights.
// The four-lane form over p cut every `every` lines finds the plain rule's
// extremes and each piece's largest square from 0.
void ExpectCutsAsPlain(const std::vector<std::complex<float>>& p, std::size_t every) {
    const std::size_t n = p.size();
    if (n == 0 || every == 0)
        return;
    SCOPED_TRACE(std::to_string(n) + " lines cut every " + std::to_string(every));
    std::vector<std::size_t> cuts;
    for (std::size_t c = every; c < n; c += every)
        cuts.push_back(c);
    cuts.push_back(n);
    Extremes e;
    e.top = Bin::Norm(Bin{}.Maximum);
    e.bottom = Bin::Norm(Bin{}.Minimum);
    std::vector<double> largest(cuts.size());
    Lines::ExtremesCutAvx2(reinterpret_cast<const float*>(p.data()), cuts.data(), cuts.size(),
                           largest.data(), e.top, e.topAt, e.bottom, e.bottomAt);
    e.done = n;
    ExpectSame(e, p);
    std::size_t from = 0;
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        double m = 0.0;
        for (std::size_t i = from; i < cuts[k]; ++i) {
            const double x = Bin::Norm(p[i]);
            m = x > m ? x : m;
        }
        EXPECT_EQ(largest[k], m) << k;
        from = cuts[k];
    }
}

TEST(LineExtremes, FourLaneFormOverCutsFindsWhatComparingLineAfterLineFinds) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the CPU has no AVX2";
    for (const auto& p : Runs()) {
        const std::size_t n = p.size();
        for (const std::size_t every : {n, std::size_t{3}, std::size_t{5}, std::size_t{9}})
            ExpectCutsAsPlain(p, every);
    }
}

// Long runs whose extremes are ties and near ties that squares in float
// could not tell apart (lines on one circle at other angles, parts swapped,
// a part one ulp off), at scales where float squares would be subnormal or
// vanish or near overflow, and with values that are not numbers or infinite:
// the form must keep to the squares in double and the earlier of equals.
TEST(LineExtremes, FourLaneFormOverCutsTellsNearTiesApartAsInDouble) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the CPU has no AVX2";
    struct Kind {
        const char* name;
        float scale;     // of every part
        int peaks;       // lines near the largest magnitude
        int dips;        // lines near the smallest magnitude
        bool oneCircle;  // every line on one circle
        float odd;       // a part put into some lines, 0 for none
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Kind kinds[] = {
        {"few near ties", 1.0f, 3, 3, false, 0.0f},
        {"many near ties", 1.0f, 40, 40, false, 0.0f},
        {"one circle", 1.0f, 0, 0, true, 0.0f},
        {"subnormal squares", 0x1p-70f, 3, 3, false, 0.0f},
        {"vanishing squares", 0x1p-76f, 3, 3, false, 0.0f},
        {"near float overflow", 0x1p61f, 3, 3, false, 0.0f},
        {"past float overflow", 1.0f, 3, 3, false, 0x1.8p62f},
        {"not a number", 1.0f, 3, 3, false, nan},
        {"infinity", 1.0f, 3, 3, false, inf},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> part(-0.5f, 0.5f);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (int round = 0; round < 12; ++round) {
            const std::size_t n = 8 + random() % 600;
            std::vector<std::complex<float>> p(n);
            auto onCircle = [&](double radius) {
                const double a = angle(random);
                return std::complex<float>{static_cast<float>(radius * std::cos(a)),
                                           static_cast<float>(radius * std::sin(a))};
            };
            for (auto& v : p)
                v = kind.oneCircle ? onCircle(0.7) : std::complex<float>{part(random), part(random)};
            for (int k = 0; k < kind.peaks + kind.dips; ++k) {
                const bool peak = k < kind.peaks;
                std::complex<float> v = onCircle(peak ? 0.9 : 0.01);
                switch (random() % 4) {
                case 0: // the same square: parts swapped
                    v = {v.imag(), v.real()};
                    break;
                case 1: // one ulp off
                    v = {std::nextafter(v.real(), 1.0f), v.imag()};
                    break;
                default:
                    break;
                }
                p[random() % n] = v;
            }
            for (auto& v : p)
                v *= kind.scale;
            if (kind.odd != 0.0f) // true for not a number too
                for (int k = 0; k < 3; ++k)
                    p[random() % n] = {kind.odd, 0.25f};
            for (const std::size_t every : {n, std::size_t{17}, std::size_t{64}, std::size_t{100}})
                ExpectCutsAsPlain(p, every);
        }
    }
}

TEST(LineExtremes, EightLaneFormFindsWhatComparingLineAfterLineFinds) {
    if (!__builtin_cpu_supports("avx512f"))
        GTEST_SKIP() << "the CPU has no AVX-512";
    for (const auto& p : Runs()) {
        SCOPED_TRACE(p.size());
        const Extremes e = RunForm(Lines::ExtremesAvx512, p);
        EXPECT_EQ(e.done, p.size() - p.size() % 8);
        ExpectSame(e, p);
    }
}

// A sweep asked for block norms hands back each block's largest squared
// magnitude as comparing line after line from 0 finds it, for blocks that
// cover the view, reach past it, sit inside it off its runs' edges, run past
// the spectrum or outlast the walk's positions, and leaves the records it
// forms as they are without the blocks (stood-in and filled bins alike).
TEST(LineExtremes, SweepHandsBackEachBlocksLargestSquareAndKeepsItsRecords) {
    constexpr std::size_t kCount = 300;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::complex<float>> lines(kCount);
    std::uint32_t state = 11;
    for (std::size_t i = 0; i < kCount; ++i) {
        state = state * 1664525u + 1013904223u;
        lines[i] = {static_cast<float>(state >> 8) / 16777216.0f - 0.5f,
                    static_cast<float>(state >> 12) / 1048576.0f - 0.5f};
        if (i % 17 == 3)
            lines[i] = {nan, 0.5f};
        if (i >= 40 && i < 60) // a block of one magnitude in other signs, then zeros
            lines[i] = i < 50 ? std::complex<float>{(i % 2 != 0U) ? -0.6f : 0.6f, 0.8f}
                              : std::complex<float>{(i % 2 != 0U) ? -0.0f : 0.0f, -0.0f};
        if (i >= 64 && i < 80)
            lines[i] = {nan, nan};
    }
    lines[123] = {inf, 0.0f};
    lines[124] = {0.0f, -inf};

    struct Case {
        const char* name;
        double binWidth; // 1: the lines stand in for the bins
        double lo, hi, step;
        unsigned limit; // positions planned (stood-in bins)
        std::size_t first, count, size;
    };
    const Case cases[] = {
        {"blocks over the view", 1, 0, 299, 7, 1000, 0, 300, 16},
        {"blocks past the view", 1, 50, 200, 5, 1000, 10, 280, 16},
        {"blocks inside, off the runs", 1, 0, 299, 7, 1000, 37, 101, 13},
        {"one line a block", 1, 0, 299, 3, 1000, 0, 300, 1},
        {"one block", 1, 0, 299, 7, 1000, 5, 200, 1000},
        {"past the spectrum", 1, 0, 299, 7, 1000, 290, 50, 4},
        {"more lines than positions", 1, 0, 299, 7, 5, 0, 300, 16},
        {"filled bins", 4, 0, 299, 0, 0, 0, 300, 16},
        {"filled bins, blocks past", 4, 100, 250, 0, 0, 30, 260, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines data(1.0, static_cast<unsigned>(kCount));
        std::copy(lines.begin(), lines.end(), data.Points().begin());
        data.SetBinWidth(c.binWidth);
        data.FillBins(c.lo, c.hi); // the bins now held
        LineBlockNormsT blocks;
        blocks.First = c.first;
        blocks.Count = c.count;
        blocks.Size = c.size;

        std::vector<Bin> plain, swept;
        if (c.binWidth == 1) {
            const auto view = data.LinesAsBins(c.lo, c.hi);
            ASSERT_TRUE(view.has_value());
            for (LineBlockNormsT* asked : {static_cast<LineBlockNormsT*>(nullptr), &blocks}) {
                std::vector<Bin>& out = asked == nullptr ? plain : swept;
                view->Plan(c.lo, c.step, c.hi, c.limit, asked);
                double x = c.lo, start = 0, end = 0;
                for (unsigned k = 0; k < c.limit && x <= c.hi; ++k, x += c.step)
                    out.push_back(view->GetRange(x, c.step, start, end));
            }
        } else {
            data.FillBins(c.lo, c.hi);
            plain.assign(data.BinSet()->Bins().begin(), data.BinSet()->Bins().end());
            data.FillBins(c.lo, c.hi, &blocks);
            swept.assign(data.BinSet()->Bins().begin(), data.BinSet()->Bins().end());
        }
        ASSERT_TRUE(blocks.Filled);
        ASSERT_EQ(swept.size(), plain.size());
        for (std::size_t k = 0; k < plain.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(std::memcmp(&swept[k], &plain[k], sizeof(Bin)), 0);
        }

        const std::size_t end = std::min(kCount, c.first + c.count);
        ASSERT_EQ(blocks.Maxima.size(), (end - c.first + c.size - 1) / c.size);
        for (std::size_t b = 0; b < blocks.Maxima.size(); ++b) {
            double m = 0.0;
            for (std::size_t i = c.first + b * c.size;
                 i < std::min(end, c.first + (b + 1) * c.size); ++i) {
                const double x = Bin::Norm(lines[i]);
                m = x > m ? x : m;
            }
            EXPECT_EQ(blocks.Maxima[b], m) << b;
        }
    }
}

} // namespace line_extremes_test
#endif
