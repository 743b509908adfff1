// The period the rig hands tones out from: the fewest samples after which
// every tone is back at its phase, or none where no whole number of samples
// brings them all back.
#include "InstrumentRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using instrument_rig::ToneT;
using instrument_rig::TonesPeriod;

// Whole cycles of every tone in n samples.
bool AllWhole(const std::vector<ToneT>& tones, double rate, std::int64_t n) {
    for (const ToneT& tone : tones) {
        const double cycles = tone.frequency * static_cast<double>(n) / rate;
        if (std::fabs(cycles - std::round(cycles)) > 1e-9)
            return false;
    }
    return true;
}

} // namespace

TEST(RigTones, PeriodIsTheFewestSamplesThatBringEveryToneBack) {
    struct Case {
        std::vector<ToneT> tones;
        double rate;
        std::int64_t period;
    };
    const Case cases[] = {
        {{{1.0, 37.0, 0.0}, {0.1, 2500.0, 0.5}}, 51200.0, 51200},
        {{{1.0, 31.5, 0.0}, {0.2, 2000.0, 0.0}}, 96000.0, 192000},
        {{{1.0, 120.0, 0.0}, {0.3, 1234.5, 0.4}, {0.05, 17500.0, 1.1}}, 51200.0, 102400},
        {{{1.0, 1000.0, 0.0}, {1.0, 3000.0, 0.0}}, 96000.0, 96},
        {{{2.0, 0.0, 0.3}}, 8000.0, 1},
        {{}, 8000.0, 1},
        // No whole number of millihertz: computed per sample.
        {{{1.0, 100.0 / 3.0, 0.0}}, 96000.0, 0},
        {{{1.0, 50.0, 0.0}}, 1.0e5 / 3.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::int64_t n = TonesPeriod(c.tones, c.rate);
        EXPECT_EQ(n, c.period);
        if (n <= 0)
            continue;
        EXPECT_TRUE(AllWhole(c.tones, c.rate, n));
        for (std::int64_t p = 2; p <= n; ++p)
            if (n % p == 0 && AllWhole(c.tones, c.rate, n / p)) {
                ADD_FAILURE() << n / p << " samples already bring every tone back";
                break;
            }
    }
}
