/*
 * Runs the recursive filters, the FIR filter and its low-pass design and the tone generator
 * through their public calls, and checks the results against named reference data, plain loops or
 * the closed formula. The filter states are fed in uneven blocks, so that a result is right only
 * if the delays are carried from call to call. Comparisons with reference data allow a small
 * absolute error, while the biquad cascade tests ask for exact equality with the plain arithmetic,
 * which ties down the order and rounding of the operations. Other tests fix what refused
 * parameters return and that they leave the earlier filter or output as it was.
 */
#include "Dsp.h"
#include "DspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Frame sizes that cut the 300 test samples unevenly, an empty one included.
const int kBlocks[] = {1, 0, 37, 100, 2, 160};

// Out is named by the caller and selects the real or complex output of Filter. The blocks are
// taken without regard to the size of x, so x must hold exactly the 300 samples they add up to.
template <class Out, class State>
std::vector<Out> FilterInBlocks(State& st, const std::vector<double>& x) {
    std::vector<Out> y(x.size());
    std::size_t at = 0;
    for (int b : kBlocks) {
        // Input and output move on together, and nothing but st links one block to the next. The
        // block of 0 must leave its delays as they are.
        st.Filter(x.data() + at, y.data() + at, b);
        at += static_cast<std::size_t>(b);
    }
    // EXPECT and not ASSERT, as a fatal assertion can stand only in a function that returns void.
    EXPECT_EQ(at, x.size());
    return y;
}

// The tolerance is absolute, so it suits outputs of about the size of one; what names the output
// in the failure message.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& ref, double tol,
                const char* what) {
    ASSERT_EQ(got.size(), ref.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_NEAR(got[i], ref[i], tol) << what << " at " << i;
    }
}

} // namespace

TEST(DspIIR, RealFormsMatchReferenceAcrossFrames) {
    const std::vector<double>& x = Ref("iir_in");
    struct Case {
        const char* taps;
        const char* out;
        bool biquads;
        // For the direct form the order n means n + 1 b values followed by n + 1 a values; for
        // biquads it is the number of sections, with six values each.
        int size; // order or sections
    };
    const Case cases[] = {
        {"iir_direct_ba", "iir_direct_out", false, 4},
        {"iir_direct1_ba", "iir_direct1_out", false, 1}, // a0 = 2.5
        {"iir_sos", "iir_sos_out", true, 3},             // odd order, a0 = 3 in section 0
    };
    for (const Case& c : cases) {
        DspIIRState st;
        EXPECT_FALSE(st.IsInitialized());
        const std::vector<double>& taps = Ref(c.taps);
        ASSERT_EQ(c.biquads ? st.InitBiquads(taps.data(), c.size)
                            : st.InitDirect(taps.data(), c.size),
                  DSP_OK);
        EXPECT_TRUE(st.IsInitialized());
        EXPECT_FALSE(st.IsComplex());
        ExpectNear(FilterInBlocks<double>(st, x), Ref(c.out), 1e-12, c.out);

        // Reset restarts from a zero delay line; in-place filtering is allowed.
        st.Reset();
        // This run takes all samples in one call, so together with the blocks above it shows that
        // the result depends neither on how the input is cut nor on a separate output buffer.
        std::vector<double> y = x;
        st.Filter(y.data(), y.data(), static_cast<int>(y.size()));
        ExpectNear(y, Ref(c.out), 1e-12, c.out);
    }
}

// The cascade runs its sections side by side with ramps at both ends of every
// call; whatever the section count and the frame sizes, it must give exactly
// what the plain loop over samples and sections gives, carried state included.
TEST(DspIIR, BiquadCascadeIsThePlainLoopToTheBit) {
    const std::vector<double>& x = Ref("iir_in");
    // The sizes add up to 300 and lie around 8 and 16. Some are shorter than the longer cascades,
    // so a call may end before it has as many samples as there are sections.
    const int frames[] = {1, 0, 5, 8, 9, 16, 17, 2, 100, 3, 64, 75};
    for (int sections = 1; sections <= 19; ++sections) {
        SCOPED_TRACE(sections);
        // Stable sections of differing poles; a0 != 1 in every other one.
        std::vector<double> taps;
        for (int s = 0; s < sections; ++s) {
            // The poles lie at radius r and angle th. As s / sections stays below 1, r stays below
            // 0.95, inside the unit circle. For the second of two sections r is 0.725.
            const double r = 0.5 + 0.45 * s / sections, a0 = s % 2 == 0 ? 1.0 : 2.0;
            const double th = 0.2 + 0.13 * s;
            // All six values carry the factor a0, so dividing by it restores the same section.
            // With a0 = 2 both steps are exact and add no rounding of their own.
            taps.insert(taps.end(), {0.3 * a0, (0.1 * s - 0.6) * a0, 0.25 * a0, a0,
                                     -2.0 * r * std::cos(th) * a0, r * r * a0});
        }
        std::vector<double> coef, delay(static_cast<std::size_t>(2 * sections), 0.0);
        for (int s = 0; s < sections; ++s) {
            const double* t = &taps[static_cast<std::size_t>(6 * s)];
            // The normalised a0 is dropped, which leaves b0 b1 b2 a1 a2: in the loop below c[3] is
            // a1 and c[4] is a2.
            coef.insert(coef.end(),
                        {t[0] / t[3], t[1] / t[3], t[2] / t[3], t[4] / t[3], t[5] / t[3]});
        }
        std::vector<double> expected(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            double y = x[i];
            for (int s = 0; s < sections; ++s) {
                const double* c = &coef[static_cast<std::size_t>(5 * s)];
                double* z = &delay[static_cast<std::size_t>(2 * s)];
                // The order matters: the output takes the old z[0], and z[0] takes the old z[1]
                // before z[1] is replaced. The output then becomes the input of the next section
                // for the same sample.
                const double out = c[0] * y + z[0];
                z[0] = c[1] * y - c[3] * out + z[1];
                z[1] = c[2] * y - c[4] * out;
                y = out;
            }
            expected[i] = y;
        }

        DspIIRState st;
        ASSERT_EQ(st.InitBiquads(taps.data(), sections), DSP_OK);
        std::vector<double> got(x.size()), inPlace = x;
        // The in-place run needs a state of its own, since filtering the same samples through st
        // would continue from delays that have already moved on.
        DspIIRState st2;
        ASSERT_EQ(st2.InitBiquads(taps.data(), sections), DSP_OK);
        std::size_t at = 0;
        for (std::size_t k = 0; at < x.size(); ++k) {
            // The frame list starts over when it runs out, and the last frame is cut to the
            // samples left, so the loop ends exactly at x.size() for any input length.
            const int n = static_cast<int>(std::min<std::size_t>(
                static_cast<std::size_t>(frames[k % std::size(frames)]), x.size() - at));
            st.Filter(x.data() + at, got.data() + at, n);
            st2.Filter(inPlace.data() + at, inPlace.data() + at, n);
            at += static_cast<std::size_t>(n);
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Exact equality without a tolerance; a different grouping of the additions in a
            // section would be enough to fail. Only +0 and -0 pass as equal.
            ASSERT_EQ(got[i], expected[i]) << "at " << i;
            ASSERT_EQ(inPlace[i], expected[i]) << "in place at " << i;
        }
    }
}

// Several cascades filtered at once share the vector lanes; each must come
// out exactly as when filtered alone and then scaled, whatever the count
// (more than the lanes included), the sections and the frame sizes, with one
// input for all or one each.
TEST(DspIIR, GroupOfCascadesIsEachFilteredAlone) {
    const std::vector<double>& x = Ref("iir_in");
    // Cascades with odd numbers read the reversed input and those with even numbers share x, so a
    // group of three or more has both shared and separate inputs.
    std::vector<double> x2(x.rbegin(), x.rend());
    const int frames[] = {7, 0, 1, 64, 9, 100, 3, 116};
    // Butterworth numerators (1, +-2, 1) take a shorter way through the steps.
    for (int sections : {1, 2, 3, 8, 11})
        for (bool butterworth : {false, true})
            for (int count = 1; count <= 7; ++count) {
                SCOPED_TRACE(std::to_string(sections) + " sections, " + std::to_string(count) +
                             (butterworth ? ", Butterworth numerators" : ""));
                // Both sets get the same coefficients and run through the same frames. They are
                // separate because each state carries its own delays from frame to frame.
                std::vector<DspIIRState> alone(static_cast<std::size_t>(count)),
                    group(static_cast<std::size_t>(count));
                for (int c = 0; c < count; ++c) {
                    std::vector<double> taps;
                    for (int s = 0; s < sections; ++s) {
                        // Radius and angle depend on the cascade as well as the section, so
                        // cascades differ at every section and a mix-up of lanes changes the
                        // outputs.
                        const double r = 0.6 + 0.03 * s + 0.02 * c, th = 0.3 + 0.1 * s + 0.05 * c;
                        // The sign of b1 follows s + c: in section 0 cascade 0 has +2 and cascade
                        // 1 has -2, so one step has to handle both signs side by side.
                        if (butterworth)
                            taps.insert(taps.end(), {1.0, (s + c) % 2 == 0 ? 2.0 : -2.0, 1.0, 1.0,
                                                     -2.0 * r * std::cos(th), r * r});
                        else
                            taps.insert(taps.end(), {0.2 + 0.01 * c, -0.1, 0.3, 1.0,
                                                     -2.0 * r * std::cos(th), r * r});
                    }
                    ASSERT_EQ(alone[static_cast<std::size_t>(c)].InitBiquads(taps.data(), sections),
                              DSP_OK);
                    ASSERT_EQ(group[static_cast<std::size_t>(c)].InitBiquads(taps.data(), sections),
                              DSP_OK);
                }
                const std::size_t total = x.size();
                std::vector<std::vector<double>> expected(static_cast<std::size_t>(count),
                                                          std::vector<double>(total)),
                    got = expected;
                std::size_t at = 0;
                for (std::size_t k = 0; at < total; ++k) {
                    const int n = static_cast<int>(std::min<std::size_t>(
                        static_cast<std::size_t>(frames[k % std::size(frames)]), total - at));
                    // Entry c of these four lists belongs to cascade c. They are built anew for
                    // each frame because the input and output pointers move on with at.
                    std::vector<DspIIRState*> states;
                    std::vector<const double*> in;
                    std::vector<double*> out;
                    std::vector<double> scale;
                    for (int c = 0; c < count; ++c) {
                        const auto i = static_cast<std::size_t>(c);
                        const double* src = (c % 2 == 0 ? x.data() : x2.data()) + at;
                        scale.push_back(0.3 + 0.7 * c);
                        // The scale is applied after filtering and so never enters the delays. If
                        // the group scaled inside its feedback, the outputs would differ from the
                        // next samples on.
                        alone[i].Filter(src, expected[i].data() + at, n);
                        for (int j = 0; j < n; ++j)
                            expected[i][at + static_cast<std::size_t>(j)] *= scale.back();
                        states.push_back(&group[i]);
                        in.push_back(src);
                        out.push_back(got[i].data() + at);
                    }
                    // The call must report success for the frame of 0 samples as well.
                    ASSERT_TRUE(DspIIRState::FilterGroup(states.data(), in.data(), out.data(),
                                                         count, n, scale.data()));
                    at += static_cast<std::size_t>(n);
                }
                for (int c = 0; c < count; ++c)
                    for (std::size_t i = 0; i < total; ++i)
                        ASSERT_EQ(got[static_cast<std::size_t>(c)][i],
                                  expected[static_cast<std::size_t>(c)][i])
                            << "cascade " << c << " at " << i;
            }

    // Only real cascades of one section count go together.
    const double two[12] = {1, 0, 0, 1, 0.1, 0.2, 1, 0, 0, 1, 0.1, 0.2};
    // Order 1 in the direct form: b0 = 1, b1 = 0.5, a0 = 1, a1 = -0.5.
    const double direct[4] = {1, 0.5, 1, -0.5};
    DspIIRState a, b, d, empty;
    ASSERT_EQ(a.InitBiquads(two, 2), DSP_OK);
    ASSERT_EQ(b.InitBiquads(two, 1), DSP_OK);
    ASSERT_EQ(d.InitDirect(direct, 1), DSP_OK);
    double buf[4] = {1, 2, 3, 4}, res[2][4] = {};
    const double* in[2] = {buf, buf};
    double* out[2] = {res[0], res[1]};
    // Cascade a is acceptable each time, so the refusal comes from its partner: one section
    // instead of two, a direct form, or a state never initialised.
    for (DspIIRState* other : {&b, &d, &empty}) {
        DspIIRState* states[2] = {&a, other};
        EXPECT_FALSE(DspIIRState::FilterGroup(states, in, out, 2, 4));
    }
    // Filtering 1, 2, 3, 4 through both sections of a would leave about 2.776 here, so the zero
    // shows that a refused group does not write the output of its acceptable member either.
    EXPECT_EQ(res[0][3], 0.0);
}

// Every multiply and add of a section rounds on its own. In one section the
// product b0 * x = 1 - 2^-54 rounds to 1 and the add of -1 then gives 0,
// where a fused multiply-add keeps the product exact and gives -2^-54. The
// other sections pass the samples on unchanged (exactly, fused or not), so
// the sensitive one runs in every position of the skewed passes, alone and in
// groups of cascades (one to more than the lanes), with and without a scale.
TEST(DspIIR, CascadesRoundEveryMultiplyAndAddApart) {
    // (1 + e) * (1 - e) = 1 - 2^-54 needs 54 bits. It lies halfway between 1 - 2^-53 and 1, and
    // rounding to even picks 1.
    const double e = std::ldexp(1.0, -27);
    // Sample 1 meets b0 * (1 - e) + b1 * 1 with b0 = 1 + e, b1 = -1.
    const double sensitive[6] = {1.0 + e, -1.0, 0.0, 1.0, 0.0, 0.0};
    const double identity[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    const int n = 64;
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    x[1] = 1.0 - e;
    for (int sections : {2, 3, 5, 8, 11})
        for (int at = 0; at < sections; ++at)
            for (int count = 1; count <= 5; ++count)
                for (double scale : {1.0, 0.5}) {
                    SCOPED_TRACE(std::to_string(sections) + " sections, the rounding one at " +
                                 std::to_string(at) + ", " + std::to_string(count) +
                                 " cascades, scale " + std::to_string(scale));
                    std::vector<double> taps;
                    for (int s = 0; s < sections; ++s) {
                        // With sections = 3 and at = 1 the order is identity, sensitive, identity,
                        // so the samples reach the sensitive section unchanged and its output
                        // leaves unchanged.
                        const double* t = s == at ? sensitive : identity;
                        taps.insert(taps.end(), t, t + 6);
                    }
                    std::vector<DspIIRState> states(static_cast<std::size_t>(count));
                    // The outputs start at 1.0, so a sample that should be 0 passes only if it was
                    // really written.
                    std::vector<std::vector<double>> got(static_cast<std::size_t>(count),
                                                         std::vector<double>(n, 1.0));
                    std::vector<DspIIRState*> list;
                    std::vector<const double*> in;
                    std::vector<double*> out;
                    // Both scales are powers of two, so the multiplication is exact and the
                    // expected values below need no rounding allowance.
                    const std::vector<double> scales(static_cast<std::size_t>(count), scale);
                    for (int c = 0; c < count; ++c) {
                        const auto i = static_cast<std::size_t>(c);
                        ASSERT_EQ(states[i].InitBiquads(taps.data(), sections), DSP_OK);
                        list.push_back(&states[i]);
                        in.push_back(x.data());
                        out.push_back(got[i].data());
                    }
                    // One unscaled cascade takes the plain Filter call; a single cascade with
                    // scale 0.5 and all larger counts go through FilterGroup.
                    if (count == 1 && scale == 1.0)
                        states[0].Filter(x.data(), got[0].data(), n);
                    else
                        ASSERT_TRUE(DspIIRState::FilterGroup(list.data(), in.data(), out.data(),
                                                             count, n, scales.data()));
                    for (int c = 0; c < count; ++c) {
                        const std::vector<double>& y = got[static_cast<std::size_t>(c)];
                        // Sample 0 gives b0 * 1 and leaves b1 * 1 = -1 in the delay. Sample 1 adds
                        // that to the rounded product 1 and gives 0. Sample 2 has no input and
                        // puts out the delayed b1 * (1 - e). As b2 and the feedback are zero,
                        // nothing follows.
                        EXPECT_EQ(y[0], (1.0 + e) * scale) << "cascade " << c;
                        EXPECT_EQ(y[1], 0.0) << "cascade " << c << ": a fused multiply-add";
                        EXPECT_EQ(y[2], -(1.0 - e) * scale) << "cascade " << c;
                        for (int k = 3; k < n; ++k)
                            ASSERT_EQ(y[static_cast<std::size_t>(k)], 0.0)
                                << "cascade " << c << " at " << k;
                    }
                }
}

TEST(DspIIR, ComplexBiquadsMatchReference) {
    const std::vector<double>& x = Ref("iir_in");
    const std::vector<DspCplxD> taps = RefComplex("iir_csos");
    DspIIRState st;
    ASSERT_EQ(st.InitComplexBiquads(taps.data(), 2), DSP_OK);
    EXPECT_TRUE(st.IsComplex());
    // Real samples go in and complex ones come out; the explicit type picks that form of Filter,
    // with the delays again carried over the uneven blocks.
    const std::vector<DspCplxD> y = FilterInBlocks<DspCplxD>(st, x);
    const std::vector<DspCplxD> ref = RefComplex("iir_csos_out");
    ASSERT_EQ(y.size(), ref.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
        // The distance in the complex plane bounds the errors of the real and imaginary parts
        // together.
        ASSERT_NEAR(std::abs(y[i] - ref[i]), 0.0, 1e-11) << i;
    }
}

TEST(DspIIR, RealStateIntoComplexOutputAndEmptyState) {
    const std::vector<double>& x = Ref("iir_in");
    DspIIRState st;
    std::vector<DspCplxD> z(x.size());
    st.Filter(x.data(), z.data(), static_cast<int>(x.size())); // empty: (x, 0)
    EXPECT_EQ(z[5], DspCplxD(x[5], 0.0));
    std::vector<double> copy(x.size());
    st.Filter(x.data(), copy.data(), static_cast<int>(x.size()));
    // Without coefficients the samples pass through unchanged, so exact equality is right here.
    EXPECT_EQ(copy, x);

    ASSERT_EQ(st.InitDirect(Ref("iir_direct_ba").data(), 4), DSP_OK);
    st.Filter(x.data(), z.data(), static_cast<int>(x.size()));
    const std::vector<double>& ref = Ref("iir_direct_out");
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_NEAR(z[i].real(), ref[i], 1e-12);
        // A real filter must give an imaginary part of exactly zero, not just a small one.
        ASSERT_EQ(z[i].imag(), 0.0);
    }
    st.Release();
    EXPECT_FALSE(st.IsInitialized());
}

TEST(DspIIR, RefusedCoefficientsKeepTheRunningFilter) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the order b0 b1 a0 a1 the third value is the zero a0. In the biquad arrays below it is
    // the fourth, after b0 b1 b2.
    const double zeroA0[] = {1, 1, 0, 0.5};
    const double nanTap[] = {1, nan, 1, 0.5};
    const double sosZeroA0[] = {1, 0, 0, 0, 1, 0};
    const DspCplxD csosZeroA0[] = {1, 0, 0, 0, 1, 0};

    DspIIRState st;
    const double gain[] = {2.0, 1.0}; // order 0: y = 2x
    ASSERT_EQ(st.InitDirect(gain, 0), DSP_OK);
    // From here to the Filter call no Init may succeed or touch the state. The gain of 2 has to
    // survive all seven refusals, which the outputs 3.0 and -2.0 prove at the end.
    EXPECT_EQ(st.InitDirect(zeroA0, 1), DSP_ERR_COEFF);
    EXPECT_EQ(st.InitDirect(nanTap, 1), DSP_ERR_COEFF);
    EXPECT_EQ(st.InitDirect(gain, -1), DSP_ERR_SIZE);
    EXPECT_EQ(st.InitBiquads(sosZeroA0, 1), DSP_ERR_COEFF);
    // The size is judged before the coefficients: these have a zero a0, yet zero sections report
    // the size error.
    EXPECT_EQ(st.InitBiquads(sosZeroA0, 0), DSP_ERR_SIZE);
    EXPECT_EQ(st.InitBiquads(nullptr, 1), DSP_ERR_SIZE);
    EXPECT_EQ(st.InitComplexBiquads(csosZeroA0, 1), DSP_ERR_COEFF);
    const double in[] = {1.5, -1.0};
    double out[2];
    st.Filter(in, out, 2);
    EXPECT_EQ(out[0], 3.0);
    EXPECT_EQ(out[1], -2.0);
}

TEST(DspFIR, WindowDesignsMatchReference) {
    struct Design {
        int taps;
        double r;
        const char* key;
    };
    // The key repeats length and cutoff as text, as the reference names contain it;
    // std::to_string(0.1) would give 0.100000 and miss the name.
    const Design designs[] = {{31, 0.1, "31_0.1"}, {64, 0.14, "64_0.14"}, {5, 0.45, "5_0.45"}};
    // Counting from the first window to the last relies on their constants being consecutive
    // integers; the number itself is part of the reference name.
    for (int type = DSP_FIR_WIN_RECT; type <= DSP_FIR_WIN_HANN; ++type) {
        for (const Design& d : designs) {
            std::vector<double> h;
            ASSERT_EQ(DspFIRDesignLowpass(d.r, d.taps, type, h), DSP_OK);
            const std::string name = "fir_" + std::to_string(type) + "_" + d.key;
            ExpectNear(h, Ref(name), 1e-12, name.c_str());
            // The taps add up to the gain at frequency zero, so a sum of 1 means a constant input
            // passes at its own level.
            double sum = 0.0;
            for (double t : h) {
                sum += t;
            }
            EXPECT_NEAR(sum, 1.0, 1e-12) << name;
        }
    }
}

TEST(DspFIR, DesignErrorsWriteNothing) {
    struct Case {
        double r;
        int taps, type, result;
    };
    // The cutoff must lie strictly between 0 and 0.5, as both ends are refused, and so is NaN, for
    // which every ordered comparison is false.
    const Case cases[] = {
        {0.0, 31, 4, DSP_ERR_RANGE},
        {0.5, 31, 4, DSP_ERR_RANGE},
        {-0.1, 31, 4, DSP_ERR_RANGE},
        {std::nan(""), 31, 4, DSP_ERR_RANGE},
        {0.1, 0, 4, DSP_ERR_SIZE},
        {0.1, 31, 5, DSP_ERR_WINDOW},
        {0.1, 31, -1, DSP_ERR_WINDOW},
        {0.1, 2, DSP_FIR_WIN_BARTLETT, DSP_ERR_SIZE}, // all-zero window
    };
    for (const Case& c : cases) {
        // The marker value shows both an overwritten and a resized vector after a refused design.
        std::vector<double> h{42.0};
        EXPECT_EQ(DspFIRDesignLowpass(c.r, c.taps, c.type, h), c.result)
            << c.r << " " << c.taps << " " << c.type;
        EXPECT_EQ(h, std::vector<double>{42.0});
    }
    std::vector<double> one;
    // A single tap is valid, unlike the two-tap window above whose weights are both zero; with the
    // sum brought to 1 it can only be 1.0.
    ASSERT_EQ(DspFIRDesignLowpass(0.2, 1, DSP_FIR_WIN_HANN, one), DSP_OK);
    EXPECT_EQ(one, std::vector<double>{1.0});
}

TEST(DspFIR, FilteringMatchesReferenceAcrossFrames) {
    const std::vector<double>& x = Ref("iir_in");
    std::vector<double> h;
    ASSERT_EQ(DspFIRDesignLowpass(0.1, 31, DSP_FIR_WIN_HAMMING, h), DSP_OK);
    DspFIRState st;
    ASSERT_EQ(st.Init(h.data(), 31), DSP_OK);
    h.assign(h.size(), 0.0); // the state keeps its own copy
    EXPECT_EQ(st.NumTaps(), 31);
    ExpectNear(FilterInBlocks<double>(st, x), Ref("fir_filter_out"), 1e-12, "fir");

    // In place and longer than the internal block.
    std::vector<double> long_(2500);
    // 2500 samples are the 300 input samples eight times over and 100 more.
    for (std::size_t i = 0; i < long_.size(); ++i) {
        long_[i] = x[i % x.size()];
    }
    std::vector<double> expected(long_.size());
    DspFIRState ref;
    // The taps are designed again because h was zeroed above.
    std::vector<double> taps;
    DspFIRDesignLowpass(0.1, 31, DSP_FIR_WIN_HAMMING, taps);
    ref.Init(taps.data(), 31);
    for (std::size_t i = 0; i < long_.size(); ++i) {
        // The expected values come from the same class, fed one sample per call, so this compares
        // 2500 short calls with a single long one that overwrites its input.
        ref.Filter(&long_[i], &expected[i], 1);
    }
    // Needed because st still holds the last inputs of the previous run, while ref began with
    // zeros. With 31 taps the first 30 outputs would otherwise depend on those old samples.
    st.Reset();
    st.Filter(long_.data(), long_.data(), static_cast<int>(long_.size()));
    ExpectNear(long_, expected, 1e-12, "in place");
}

TEST(DspFIR, ImpulseGivesTheTapsAndEmptyStateCopies) {
    const double taps[] = {0.5, 0.25, -1.0};
    DspFIRState st;
    const double in[] = {3.0, -2.0};
    double out[2];
    st.Filter(in, out, 2); // not initialised: copy
    EXPECT_EQ(out[0], 3.0);
    EXPECT_EQ(out[1], -2.0);
    // A refused size must leave the state uninitialised.
    EXPECT_EQ(st.Init(taps, 0), DSP_ERR_SIZE);
    EXPECT_FALSE(st.IsInitialized());
    ASSERT_EQ(st.Init(taps, 3), DSP_OK);
    const double impulse[] = {1.0, 0.0, 0.0, 0.0};
    double y[4];
    // Each output meets the impulse one tap later, so y repeats the taps in order; by the fourth
    // sample it has left the three-tap window and the output is 0.
    st.Filter(impulse, y, 4); // h[0] weighs the newest input
    EXPECT_EQ(y[0], 0.5);
    EXPECT_EQ(y[1], 0.25);
    EXPECT_EQ(y[2], -1.0);
    EXPECT_EQ(y[3], 0.0);
    st.Release();
    EXPECT_FALSE(st.IsInitialized());
}

TEST(DspTone, FollowsTheFormulaAcrossCalls) {
    struct Case {
        double f, phase, mag;
    };
    // Besides two ordinary tones there is a negative frequency, which turns the other way, and
    // frequency 0 with a quarter-turn phase, which stays at 3i throughout.
    const Case cases[] = {
        {0.1, 0.0, 1.0}, {0.37, 1.2, 2.5}, {-0.2, -0.5, 1.0}, {0.0, std::numbers::pi / 2, 3.0}};
    for (const Case& c : cases) {
        DspTone tone(c.f, c.phase, c.mag);
        std::vector<DspCplxD> z(1000);
        // The split into 1 and 999 samples checks that the second call goes on from sample 1
        // instead of starting again at the initial phase.
        tone.Next(z.data(), 1);
        tone.Next(z.data() + 1, 999);
        for (int i = 0; i < 1000; ++i) {
            // The phase is computed from i directly, so the expected values gather no error along
            // the run, and drift in the generator would show towards the end.
            const DspCplxD expected = std::polar(c.mag, 2.0 * std::numbers::pi * c.f * i + c.phase);
            ASSERT_NEAR(std::abs(z[static_cast<std::size_t>(i)] - expected), 0.0, 1e-9)
                << c.f << " i=" << i;
        }
    }
    DspTone tone;
    EXPECT_EQ(tone.Init(0.5, 0.0, 1.0), DSP_ERR_RANGE);
    EXPECT_EQ(tone.Init(std::nan(""), 0.0, 1.0), DSP_ERR_RANGE);
    // A frequency of 0.25 turns by a quarter per sample, so sample 1 is i. The refusals just
    // before must not hinder this Init; 0.5 itself is already out of range.
    ASSERT_EQ(tone.Init(0.25, 0.0, 1.0), DSP_OK);
    DspCplxD z[2];
    tone.Next(z, 2);
    EXPECT_NEAR(std::abs(z[1] - DspCplxD(0, 1)), 0.0, 1e-15);
}
