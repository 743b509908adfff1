// Single biquad sections of several cascades side by side, both ways (two-
// and four-lane vectors), against the plain loop of each cascade followed by
// its scale, bit for bit.
#include "DspCascade.h"
#include "DspSectionLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// Named, as the test files of a library are compiled together.
namespace sectionlanes {

// The sizes add up to 1408, which is kSamples, so one pass through the table covers the input,
// with the empty frame near its start and the 1000 samples last.
const int kFrames[] = {1, 0, 7, 64, 3, 200, 2, 131, 1000};
constexpr int kSamples = 1408;

// Index l is the lane in each member: five coefficients, two delay values, kSamples inputs and
// outputs, and one scale.
struct Sections {
    std::vector<std::vector<double>> coef, delay, in, out;
    std::vector<double> scale;
};

// count sections with poles, zeros and scales that differ per lane, inputs
// of widely spread magnitudes with signed zeros, subnormals, infinities and
// a NaN among them (a lane that meets them keeps them to its end).
Sections Make(int count) {
    Sections s;
    // The seed depends on count alone, so Reference and Side, called with the same count, filter
    // identical data without passing it around.
    std::uint64_t seed = 0x2545F4914F6CDD1Dull * static_cast<std::uint64_t>(count + 3);
    // The top 53 bits fill a double's mantissa exactly, which gives values from -0.5 up to but not
    // including 0.5.
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) * 0x1.0p-53 - 0.5;
    };
    for (int l = 0; l < count; ++l) {
        // The pole radius r runs from 0.6 to 0.87 over four lanes; it must stay below 1 or the
        // recursion grows without limit.
        const double r = 0.6 + 0.09 * l, th = 0.02 + 0.3 * l;
        s.coef.push_back({0.25 + 0.01 * l, l % 2 == 0 ? -0.5 : 0.41, 0.25, -2.0 * r * std::cos(th),
                          r * r});
        s.delay.push_back({0.0, 0.0});
        std::vector<double> in(kSamples);
        for (int i = 0; i < kSamples; ++i)
            in[i] = next() * std::ldexp(1.0, (i * 7 + l * 13) % 80 - 40);
        // For up to four lanes 5 + l ends at 8, so the negative zero is overwritten neither by the
        // plain zero at 9 nor by the subnormals from 11 on.
        in[5 + l] = -0.0;
        in[9] = 0.0;
        in[11 + l] = std::numeric_limits<double>::denorm_min() * (l + 1);
        // The infinity and the NaN sit near the end because the recursion never gets rid of them:
        // what comes before still compares finite values. They need a count of at least 2 and 3.
        if (l == 1)
            in[kSamples - 40] = std::numeric_limits<double>::infinity();
        if (l == 2)
            in[kSamples - 30] = std::numeric_limits<double>::quiet_NaN();
        s.in.push_back(in);
        s.out.emplace_back(kSamples, 0.0);
        s.scale.push_back(l == 3 ? 1.0 : 0.7 + 0.13 * l);
    }
    return s;
}

// The plain loop, frame after frame, each output times its scale.
Sections Reference(int count, bool scaled) {
    Sections s = Make(count);
    for (int l = 0; l < count; ++l) {
        int at = 0;
        for (int k = 0; at < kSamples; ++k) {
            const int n = std::min(kFrames[k % std::size(kFrames)], kSamples - at);
            // The delay values stay in s.delay between the calls, so the frames join up as if the
            // input had been filtered in one go.
            DspBiquadCascade(s.coef[l].data(), s.delay[l].data(), 1, s.in[l].data() + at,
                             s.out[l].data() + at, n);
            // The scale is applied after filtering and to the output only; the delays stay
            // unscaled, as they feed the next frame.
            for (int i = 0; scaled && i < n; ++i)
                s.out[l][at + i] *= s.scale[l];
            at += n;
        }
    }
    return s;
}

// Runs the lanes function under test over the same frames as Reference and returns the final
// outputs and delays for comparison.
template <class Lanes> Sections Side(int count, bool scaled, bool inPlace, Lanes lanes) {
    Sections s = Make(count);
    // In place, the outputs start as copies of the inputs and the input pointers below point into
    // them, so each lane reads the array that it overwrites.
    if (inPlace)
        s.out = s.in;
    std::vector<const double*> coef, in;
    std::vector<double*> delay, out;
    int at = 0;
    for (int k = 0; at < kSamples; ++k) {
        const int n = std::min(kFrames[k % std::size(kFrames)], kSamples - at);
        // The pointers are collected anew for each frame, as the input and output ones move on by
        // at; the delay pointers stay on the same state.
        coef.clear();
        in.clear();
        delay.clear();
        out.clear();
        for (int l = 0; l < count; ++l) {
            coef.push_back(s.coef[l].data());
            delay.push_back(s.delay[l].data());
            in.push_back((inPlace ? s.out[l].data() : s.in[l].data()) + at);
            out.push_back(s.out[l].data() + at);
        }
        lanes(count, coef.data(), delay.data(), in.data(), out.data(), n,
              scaled ? s.scale.data() : nullptr);
        at += n;
    }
    return s;
}

// Comparing bytes tells -0.0 from 0.0 and lets a NaN equal an identical NaN; the == of doubles
// does neither.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace sectionlanes

TEST(DspSectionLanes, BothWaysAsThePlainLoopOfEachSection) {
    using namespace sectionlanes;
    for (int count = 1; count <= 4; ++count)
        for (bool scaled : {false, true})
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(testing::Message() << count << " lanes, scaled " << scaled
                                                << ", in place " << inPlace);
                const Sections ref = Reference(count, scaled);
                const Sections best = Side(count, scaled, inPlace, DspSectionLanes);
                const Sections sse = Side(count, scaled, inPlace, DspSectionLanesSse);
                for (int l = 0; l < count; ++l) {
                    EXPECT_TRUE(SameBits(ref.out[l], best.out[l])) << "lane " << l;
                    EXPECT_TRUE(SameBits(ref.out[l], sse.out[l])) << "lane " << l;
                    // The delays are compared as well, since a wrong final state would show in the
                    // outputs only with another frame.
                    EXPECT_TRUE(SameBits(ref.delay[l], best.delay[l])) << "lane " << l;
                    EXPECT_TRUE(SameBits(ref.delay[l], sse.delay[l])) << "lane " << l;
                }
            }
}

TEST(DspSectionLanes, SharedInputAsSeparateOnes) {
    // Sections under one parent read one array.
    using namespace sectionlanes;
    Sections s = Make(4);
    const double* coef[4];
    double* delay[4];
    const double* in[4];
    double* out[4];
    for (int l = 0; l < 4; ++l) {
        coef[l] = s.coef[l].data();
        delay[l] = s.delay[l].data();
        // Lane 0's input has no infinity or NaN, so those put into lanes 1 and 2 play no part
        // here.
        in[l] = s.in[0].data();
        out[l] = s.out[l].data();
    }
    DspSectionLanes(4, coef, delay, in, out, kSamples, s.scale.data());
    std::vector<double> expected(kSamples), z;
    for (int l = 0; l < 4; ++l) {
        // The call above has already moved s.delay on, so the plain loop needs its own zeroed
        // state for each lane.
        z = {0.0, 0.0};
        DspBiquadCascade(s.coef[l].data(), z.data(), 1, s.in[0].data(), expected.data(), kSamples);
        // Scaling expected in place does not carry over to the next lane, as the next cascade call
        // rewrites the whole array.
        for (double& v : expected)
            v *= s.scale[l];
        EXPECT_TRUE(SameBits(expected, s.out[l])) << "lane " << l;
    }
}
