/*
 * Pins the edge cases of the vector helpers: rounding, saturation, NaN, empty input and refused
 * arguments.
 */
#include "Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// Rounding takes ties away from zero (2.5 gives 3, -1.5 gives -2), truncation goes towards zero.
// Values out of range stop at the limits and NaN becomes 0.
TEST(Dsp, FloatToInt16RoundsOrTruncatesAndSaturates) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in;
        std::int16_t rounded, truncated;
    };
    const Case cases[] = {
        {0.0f, 0, 0},
        {1.4f, 1, 1},
        {1.5f, 2, 1},
        {2.5f, 3, 2},
        {-1.5f, -2, -1},
        {-0.6f, -1, 0},
        {32766.7f, 32767, 32766},
        {40000.0f, 32767, 32767},
        {-40000.0f, -32768, -32768},
        {inf, 32767, 32767},
        {-inf, -32768, -32768},
        {nan, 0, 0},
    };
    for (const Case& c : cases) {
        std::int16_t r = 99, t = 99;
        // Only the last argument differs between the two calls; it selects rounding or truncation.
        ASSERT_TRUE(dspsFloatToInt(&c.in, &r, 1, 16, 0x1080));
        ASSERT_TRUE(dspsFloatToInt(&c.in, &t, 1, 16, 0x1100));
        EXPECT_EQ(r, c.rounded) << c.in;
        EXPECT_EQ(t, c.truncated) << c.in;
    }
    std::int16_t out = 5;
    const float one = 1.0f;
    EXPECT_FALSE(dspsFloatToInt(&one, &out, 1, 12, 0x1080));
    EXPECT_FALSE(dspsFloatToInt(nullptr, &out, 1, 16, 0x1080));
    // Still 5: a refused call writes nothing.
    EXPECT_EQ(out, 5);
}

// The extremes skip NaN, and an empty vector gives 0.
TEST(Dsp, VectorExtremesCopyAndScale) {
    std::vector<float> v = {2.0f, std::nanf(""), -3.0f, 1.0f};
    EXPECT_EQ(dspsMax(v.data(), 4), 2.0f);
    EXPECT_EQ(dspsMin(v.data(), 4), -3.0f);
    EXPECT_EQ(dspsMax(v.data(), 0), 0.0f);
    std::vector<float> w(4);
    dspsCopy(v.data(), w.data(), 4);
    EXPECT_EQ(w[0], 2.0f);
    EXPECT_TRUE(std::isnan(w[1]));
    w[1] = 0.0f;
    dspsMpy1(-0.5, w.data(), 3); // the last element stays as it is
    EXPECT_EQ(w, (std::vector<float>{-1.0f, -0.0f, 1.5f, 1.0f}));
    // A factor beyond float range, as for the reciprocal of a tiny peak.
    const float tiny = 1e-44f;
    float t = tiny;
    // 1 / 1e-44 is about 1e44, which would turn infinite if the factor were narrowed to float.
    dspsMpy1(1.0 / tiny, &t, 1);
    EXPECT_FLOAT_EQ(t, 1.0f);
}
