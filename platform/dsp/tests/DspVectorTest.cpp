/*
 * Checks the element-wise vector functions, the reductions, the conversions and the up- and
 * down-samplers on small inputs whose results can be worked out by hand. Most comparisons are
 * exact, because the values are chosen to be exact in binary; phases and one mean get a float
 * tolerance. Steps within a test are often chained: an in-place call leaves its result in the
 * buffer that the next call reads, so their order decides the expected values. Only the test of
 * down-sampling across blocks reads reference records; the others carry their own data.
 */
#include "Dsp.h"
#include "DspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(DspVector, RealArithmeticInPlaceAndIntoAThird) {
    const std::vector<float> a{1.0f, -2.0f, 3.5f, 0.0f};
    const std::vector<float> b{0.5f, 4.0f, -1.5f, 2.0f};
    std::vector<float> dst(4);
    dspsSub(a.data(), b.data(), dst.data(), 4); // first minus second
    EXPECT_EQ(dst, (std::vector<float>{0.5f, -6.0f, 5.0f, -2.0f}));
    dspsMul(a.data(), b.data(), dst.data(), 4);
    EXPECT_EQ(dst, (std::vector<float>{0.5f, -8.0f, -5.25f, 0.0f}));
    std::vector<float> acc = a;
    // The two-array form swaps the roles of the three-array one: here the first argument is
    // subtracted from the second, which also takes the result.
    dspsSub(b.data(), acc.data(), 4); // acc -= b
    EXPECT_EQ(acc, (std::vector<float>{0.5f, -6.0f, 5.0f, -2.0f}));
    dspsAdd(b.data(), acc.data(), 4); // back to a
    EXPECT_EQ(acc, a);

    std::vector<double> d{1.0, -4.0, 9.0};
    std::vector<double> e{2.0, 2.0, 2.0};
    dspdSub(e.data(), d.data(), 3);
    EXPECT_EQ(d, (std::vector<double>{-1.0, -6.0, 7.0}));
    // Each step works on the result before it: {-1, -6, 7} times 2 is {-2, -12, 14}, less 1 is
    // {-3, -13, 13}, and half of that is the expected vector. The constant is subtracted from the
    // elements, not the other way round.
    dspdMul(e.data(), d.data(), 3);
    dspdSubC(1.0, d.data(), 3);
    dspdMpy1(0.5, d.data(), 3);
    EXPECT_EQ(d, (std::vector<double>{-1.5, -6.5, 6.5}));
}

TEST(DspVector, ComplexProductConjugatesOnlyInTheCrossForm) {
    const std::vector<DspCplxF> a{{1, 2}, {0, -1}};
    const std::vector<DspCplxF> b{{3, -1}, {2, 5}};
    std::vector<DspCplxF> plain(2), cross(2);
    dspcMul(a.data(), b.data(), plain.data(), 2);
    dspcMulConj(a.data(), b.data(), cross.data(), 2);
    EXPECT_EQ(plain[0], DspCplxF(5, 5));  // (1+2i)(3-i)
    EXPECT_EQ(plain[1], DspCplxF(5, -2)); // (-i)(2+5i)
    EXPECT_EQ(cross[0], DspCplxF(1, -7)); // (1-2i)(3-i)
    EXPECT_EQ(cross[1], DspCplxF(-5, 2)); // (i)(2+5i)
    // In place: the second vector is overwritten, the first is conjugated.
    std::vector<DspCplxF> inPlace = b;
    dspcMulConj(a.data(), inPlace.data(), 2);
    EXPECT_EQ(inPlace, cross);

    // The averaged cross spectrum of x with itself delayed is real-positive
    // only with the conjugate; a phase lag of y behind x shows as a negative phase.
    std::vector<DspCplxD> x{{1, 0}}, y{{0, -1}}, z(1);
    dspzMulConj(x.data(), y.data(), z.data(), 1);
    EXPECT_EQ(z[0], DspCplxD(0, -1));
    // The plain product equals the conjugated one here, because x is the real number 1 and its own
    // conjugate; the products further up are what tells the two forms apart.
    dspzMul(x.data(), y.data(), z.data(), 1);
    EXPECT_EQ(z[0], DspCplxD(0, -1));
    // The factor is complex: -i times 2i is 2.
    dspzMpy1({0.0, 2.0}, z.data(), 1);
    EXPECT_EQ(z[0], DspCplxD(2, 0));
}

TEST(DspVector, ComplexToRealFunctions) {
    const std::vector<DspCplxF> z{{3, 4}, {0, 0}, {-1, 0}, {0, -2}};
    std::vector<float> mag(4), ph(4), pw(4);
    dspcMag(z.data(), mag.data(), 4);
    dspcPhase(z.data(), ph.data(), 4);
    dspcPower(z.data(), pw.data(), 4);
    EXPECT_EQ(mag, (std::vector<float>{5, 0, 1, 2}));
    // Power is the squared magnitude without a root: 3 + 4i gives 9 + 16 = 25.
    EXPECT_EQ(pw, (std::vector<float>{25, 0, 1, 4}));
    EXPECT_FLOAT_EQ(ph[0], std::atan2(4.0f, 3.0f));
    // The phase of a zero value is defined as 0, so silent bins do not turn into NaN.
    EXPECT_EQ(ph[1], 0.0f);
    // The imaginary part is +0, which puts the negative real axis at +pi; with -0 atan2 would give
    // -pi.
    EXPECT_FLOAT_EQ(ph[2], std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(ph[3], -std::numbers::pi_v<float> / 2);

    const std::vector<DspCplxD> zd{{1, 2}, {-3, 0.5}};
    EXPECT_EQ(dspzSum(zd.data(), 2), DspCplxD(-2, 2.5));
    EXPECT_EQ(dspcSum(z.data(), 4), DspCplxF(2, 2));
    EXPECT_EQ(dspzAdd(dspzCplx(1, 2), dspzCplx(3, 4)), DspCplxD(4, 6));
}

TEST(DspVector, ElementFunctionsWorkInPlace) {
    std::vector<float> v{-4.0f, 16.0f, -0.25f, 9.0f};
    // Taking absolute values first keeps the roots below real; squaring those roots then brings
    // the same four values back.
    dspsAbs(v.data(), v.data(), 4);
    EXPECT_EQ(v, (std::vector<float>{4.0f, 16.0f, 0.25f, 9.0f}));
    dspsSqrt(v.data(), v.data(), 4);
    EXPECT_EQ(v, (std::vector<float>{2.0f, 4.0f, 0.5f, 3.0f}));
    dspsSqr(v.data(), v.data(), 4);
    EXPECT_EQ(v, (std::vector<float>{4.0f, 16.0f, 0.25f, 9.0f}));

    // Lower threshold at 0 removes the negative residue of a running sum
    // before the square root.
    std::vector<double> s{-1e-12, 4.0, 0.0, -3.0};
    std::vector<double> r(4);
    // Values below the threshold are replaced by 0.0. Without this step the roots of -1e-12 and
    // -3.0 would be NaN and the comparison would fail.
    dspdThreshLT(s.data(), r.data(), 4, 0.0);
    dspdSqrt(r.data(), r.data(), 4);
    EXPECT_EQ(r, (std::vector<double>{0.0, 2.0, 0.0, 0.0}));
    EXPECT_EQ(s[0], -1e-12); // source untouched

    std::vector<double> sq(3);
    const std::vector<double> x{-3.0, 0.5, 2.0};
    dspdSqr(x.data(), sq.data(), 3);
    dspdSqr(sq.data(), sq.data(), 3); // fourth powers
    EXPECT_EQ(sq, (std::vector<double>{81.0, 0.0625, 16.0}));
    dspdAbs(x.data(), sq.data(), 3);
    EXPECT_EQ(sq, (std::vector<double>{3.0, 0.5, 2.0}));
}

TEST(DspVector, ReductionsAndExtremesWithPositions) {
    struct Case {
        std::vector<float> v;
        float max;
        int maxAt;
        float min;
        int minAt;
    };
    // A vector without any number reports value 0 at position 0, which a caller cannot tell from a
    // real zero there. The single -3 would catch a maximum that starts its search from 0.
    const Case cases[] = {
        {{1, 5, 3, 5}, 5, 1, 1, 0},         // the first of equal maxima
        {{kNaN, -2, 7, kNaN}, 7, 2, -2, 1}, // NaN skipped
        {{kNaN, kNaN}, 0, 0, 0, 0},         // no number at all
        {{-3}, -3, 0, -3, 0},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.v.size());
        // Starts at -1, which no case expects, so a first search that leaves the position
        // unwritten is noticed.
        int at = -1;
        EXPECT_EQ(dspsMaxIdx(c.v.data(), n, at), c.max);
        EXPECT_EQ(at, c.maxAt);
        EXPECT_EQ(dspsMinIdx(c.v.data(), n, at), c.min);
        EXPECT_EQ(at, c.minAt);
        EXPECT_EQ(dspsMax(c.v.data(), n), c.max);
        EXPECT_EQ(dspsMin(c.v.data(), n), c.min);
    }
    const std::vector<double> d{2.0, -8.0, 6.0};
    int at = -1;
    EXPECT_EQ(dspdMinIdx(d.data(), 3, at), -8.0);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(dspdMaxIdx(d.data(), 3, at), 6.0);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(dspdSum(d.data(), 3), 0.0);

    // Float sums accumulate in double: 1e8 + many ones keeps the ones.
    std::vector<float> big(1001, 1.0f);
    // Neighbouring floats at 1e8 are 8 apart, so a float accumulator would drop each added 1. The
    // true sum, 100001000, is a multiple of 8 and therefore exact as a float.
    big[0] = 1e8f;
    EXPECT_EQ(dspsSum(big.data(), 1001), 1e8f + 1000.0f);
    // Starts behind the 1e8 at index 0, so only the thousand ones are averaged.
    EXPECT_FLOAT_EQ(dspsMean(big.data() + 1, 1000), 1.0f);
    // An empty mean is 0 rather than 0 / 0, and so is the mean of a null pointer, whatever its
    // count.
    EXPECT_EQ(dspsMean(big.data(), 0), 0.0f);
    EXPECT_EQ(dspdMean(nullptr, 5), 0.0);
}

TEST(DspVector, BadArgumentsDoNothing) {
    std::vector<float> v{1.0f, 2.0f};
    dspsSet(7.0f, v.data(), 0);
    dspsSet(7.0f, v.data(), -3);
    dspsSet(7.0f, nullptr, 2);
    dspsAdd(nullptr, v.data(), 2);
    dspsCopy(nullptr, v.data(), 2);
    dspsWinHann(v.data(), -1);
    // One check covers the calls above: zero or negative counts and null pointers must leave the
    // destination alone, also where only the source is null.
    EXPECT_EQ(v, (std::vector<float>{1.0f, 2.0f}));
    dspsSet(7.0f, v.data(), 2);
    EXPECT_EQ(v, (std::vector<float>{7.0f, 7.0f}));
    // A count of 1 clears the first element only; the 7 behind it shows that the count is
    // respected.
    dspsZero(v.data(), 1);
    EXPECT_EQ(v, (std::vector<float>{0.0f, 7.0f}));
    std::vector<DspCplxD> z(2, {1, 1});
    dspzZero(z.data(), 2);
    EXPECT_EQ(z[1], DspCplxD());
}

TEST(DspVector, Conversions) {
    const std::vector<std::int16_t> w{-32768, 0, 32767};
    std::vector<float> f(3);
    std::vector<double> d(3);
    dspwToS(w.data(), f.data(), 3);
    dspwToD(w.data(), d.data(), 3);
    // The conversion keeps integer units: full scale stays 32767 and is not mapped to 1.0.
    EXPECT_EQ(f, (std::vector<float>{-32768.0f, 0.0f, 32767.0f}));
    EXPECT_EQ(d, (std::vector<double>{-32768.0, 0.0, 32767.0}));

    const std::vector<double> big{1e6, -1e6, 2.5, -2.5, std::nan("")};
    std::vector<std::int16_t> back(5);
    // Three rules show in the result: values out of range are clamped to the 16-bit limits, halves
    // are rounded away from zero (2.5 to 3, where rounding to even would give 2), and NaN becomes
    // 0.
    dspdToW(big.data(), back.data(), 5);
    EXPECT_EQ(back, (std::vector<std::int16_t>{32767, -32768, 3, -3, 0}));

    // float -> double in place in a buffer that holds the doubles.
    std::vector<double> buf(3);
    auto* fl = reinterpret_cast<float*>(buf.data());
    fl[0] = 1.5f;
    fl[1] = -2.0f;
    fl[2] = 0.25f;
    // The three floats fill the first 12 of the buffer's 24 bytes. Writing the first double covers
    // fl[0] and fl[1], so a simple loop from the front would destroy fl[1] before reading it; the
    // conversion has to cope with that overlap.
    dspsToD(fl, buf.data(), 3);
    EXPECT_EQ(buf, (std::vector<double>{1.5, -2.0, 0.25}));
    std::vector<float> f2(3);
    dspdToS(buf.data(), f2.data(), 3);
    EXPECT_EQ(f2, (std::vector<float>{1.5f, -2.0f, 0.25f}));

    std::vector<DspCplxF> c(3);
    dspsToC(f2.data(), c.data(), 3);
    EXPECT_EQ(c[1], DspCplxF(-2.0f, 0.0f));
    std::vector<DspCplxD> z(3);
    dspdToZ(buf.data(), z.data(), 3);
    EXPECT_EQ(z[2], DspCplxD(0.25, 0.0));
}

TEST(DspSampling, UpSample2WritesRealValuesAsComplexPairs) {
    const std::vector<double> src{1.0, 2.0, 3.0};
    std::vector<DspCplxD> out(3, {9, 9});
    // The destination needs room for 2 * n doubles. The 9s show that the zero imaginary parts are
    // really written and not assumed to be there.
    dspdUpSample2(src.data(), 3, reinterpret_cast<double*>(out.data()));
    EXPECT_EQ(out, (std::vector<DspCplxD>{{1, 0}, {2, 0}, {3, 0}}));
    // Source in the first half of the destination.
    std::vector<float> buf{4.0f, 5.0f, 0.0f, 0.0f};
    // The overlap matters here too: the zero written after 4 lands on the slot that held 5, so 5
    // must have been read or moved by then.
    dspsUpSample2(buf.data(), 2, buf.data());
    EXPECT_EQ(buf, (std::vector<float>{4.0f, 0.0f, 5.0f, 0.0f}));
}

TEST(DspSampling, DownSamplingKeepsItsPhaseAcrossBlocks) {
    // Blocks of the stream 0, 1, 2, ... must give every third value of the
    // whole stream, whatever the block sizes (empty and short ones included).
    const std::vector<double>& blocks = Ref("down_blocks");
    const std::vector<double>& expected = Ref("down_out");
    std::vector<float> got;
    std::vector<double> gotD;
    // phase is the position in the next block of the first sample to take. The calls update it by
    // reference, and the float and double versions each keep their own.
    int phase = 0, phaseD = 0, start = 0;
    for (double b : blocks) {
        const int n = static_cast<int>(b);
        std::vector<float> in(static_cast<std::size_t>(n));
        std::vector<double> inD(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Each sample's value is its position in the whole stream, so a wrong output names the
            // position it came from.
            in[static_cast<std::size_t>(i)] = static_cast<float>(start + i);
            inD[static_cast<std::size_t>(i)] = start + i;
        }
        // Enough for any phase: a block of 7 gives at most positions 0, 3 and 6, which is 7 / 3 +
        // 1 = 3 outputs. An empty block still gets one element.
        std::vector<float> out(static_cast<std::size_t>(n / 3 + 1));
        std::vector<double> outD(out.size());
        const int count = dspsDownSample(in.data(), n, 3, phase, out.data());
        const int countD = dspdDownSample(inD.data(), n, 3, phaseD, outD.data());
        ASSERT_EQ(count, countD);
        ASSERT_GE(phase, 0);
        ASSERT_LT(phase, 3);
        EXPECT_EQ(phase, phaseD);
        got.insert(got.end(), out.begin(), out.begin() + count);
        gotD.insert(gotD.end(), outD.begin(), outD.begin() + countD);
        start += n;
    }
    // The block results were joined in order, so a sample lost or taken twice at a block border
    // changes the size or shifts the values.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], static_cast<float>(expected[i]));
        EXPECT_EQ(gotD[i], expected[i]);
    }
}

TEST(DspSampling, DownSamplingEdgeCases) {
    const std::vector<float> in{0, 1, 2, 3, 4, 5, 6};
    std::vector<float> out(8, -1.0f);
    // With p as the phase reduced to 0 .. factor - 1, the samples p, p + factor and so on below 7
    // are taken, and the next phase is p + count * factor - 7. For factor 10 and phase 0 that is
    // one sample and 10 - 7 = 3.
    struct Case {
        int factor, phaseIn, count, phaseOut;
        float first;
    };
    const Case cases[] = {
        {1, 0, 7, 0, 0.0f}, // factor 1 copies
        {2, 1, 3, 0, 1.0f}, // positions 1, 3, 5; the next, 7, is 0 of the next block
        {4, 6, 2, 3,
         2.0f}, // phase reduced to 2: positions 2, 6; the next, 10, is 3 of the next block
        {3, -1, 2, 1, 2.0f}, // negative phase reduced: -1 -> 2
        {10, 0, 1, 3, 0.0f}, // factor larger than the block
    };
    for (const Case& c : cases) {
        int phase = c.phaseIn;
        const int count = dspsDownSample(in.data(), 7, c.factor, phase, out.data());
        EXPECT_EQ(count, c.count) << c.factor;
        EXPECT_EQ(out[0], c.first) << c.factor;
        EXPECT_EQ(phase, c.phaseOut) << c.factor;
    }
    int phase = 1;
    // A factor of 0 takes nothing and leaves the phase as it was, so no division by the factor may
    // happen before that check.
    EXPECT_EQ(dspsDownSample(in.data(), 7, 0, phase, out.data()), 0);
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(dspsDownSample(in.data(), 0, 3, phase, out.data()), 0);
    EXPECT_EQ(phase, 1); // an empty block moves nothing
}
