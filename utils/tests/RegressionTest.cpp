#include "Regression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace {
using C = std::complex<double>;
const double Pi = 3.141592653589793;
} // namespace

TEST(LinearPhaseFit, RecoversGainOffsetAndSlope) {
    const struct {
        const char* name;
        double gain, phi0, slope;
        int first, last;
    } cases[] = {
        {"plain", 1.0, 0.0, 0.5, 1, 4},
        // The raw phase wraps several times; unwrapping keeps the line straight.
        {"wrapping", 2.0, 0.3, 2.0, 0, 9},
        {"falling", 0.25, -1.0, -2.5, -3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinearPhaseFitT fit;
        for (int x = c.first; x <= c.last; ++x)
            fit.insert(x, c.gain * std::exp(C(0, -(c.phi0 + c.slope * x))));
        C a;
        double slope = 0;
        ASSERT_TRUE(fit.fit(a, slope));
        EXPECT_NEAR(slope, c.slope, 1e-12);
        EXPECT_NEAR(std::abs(a), 1 / c.gain, 1e-12);
        EXPECT_NEAR(std::arg(a), c.phi0, 1e-12);
    }
}

// Steps of exactly -pi are corrected, steps of exactly +pi are not; the first
// sample is unwrapped against 0.
TEST(LinearPhaseFit, UnwrapsAtTheBoundaries) {
    LinearPhaseFitT fit;
    fit.insert(0, C(-1, -0.0)); // raw phase -pi: step -pi from 0
    EXPECT_DOUBLE_EQ(fit.lastPhase, Pi);
    fit.insert(1, C(1, 0)); // 0 + 2 pi: step +pi
    EXPECT_DOUBLE_EQ(fit.lastPhase, 2 * Pi);
    fit.insert(2, C(-1, 0)); // -pi + 2 pi: step -pi
    EXPECT_DOUBLE_EQ(fit.lastPhase, 3 * Pi);
    EXPECT_DOUBLE_EQ(fit.phaseOffset, 4 * Pi);
    EXPECT_EQ(fit.count, 3);
    EXPECT_DOUBLE_EQ(fit.sumPhase, 6 * Pi);
}

TEST(LinearPhaseFit, RefusesTooFewOrDegenerateSamples) {
    const C keepA(7, 7);
    const double keepSlope = 7;
    C a = keepA;
    double slope = keepSlope;

    LinearPhaseFitT fit;
    for (int x = 0; x < 3; ++x)
        fit.insert(x, std::exp(C(0, -0.5 * x)));
    EXPECT_FALSE(fit.fit(a, slope));
    EXPECT_EQ(a, keepA);
    EXPECT_EQ(slope, keepSlope);

    // Unusable samples are skipped rather than spoiling the sums.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fit.insert(3, C(0, 0));
    fit.insert(nan, C(1, 0));
    fit.insert(3, C(nan, 1));
    EXPECT_EQ(fit.count, 3);
    EXPECT_FALSE(fit.fit(a, slope));

    // More samples after a fit: the sums carry on.
    fit.insert(3, std::exp(C(0, -1.5)));
    ASSERT_TRUE(fit.fit(a, slope));
    EXPECT_NEAR(slope, 0.5, 1e-12);

    const double xs[] = {2.5, 0.0};
    for (double x : xs) {
        SCOPED_TRACE(x);
        LinearPhaseFitT same;
        for (int k = 0; k < 5; ++k)
            same.insert(x, C(1, k));
        C b = keepA;
        double s = keepSlope;
        EXPECT_FALSE(same.fit(b, s));
        EXPECT_EQ(b, keepA);
        EXPECT_EQ(s, keepSlope);
    }
}
