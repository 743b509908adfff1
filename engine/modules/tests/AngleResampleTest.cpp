// Angle resampling: K samples per pulse interval at equal fractions of the
// interval. A ramp signal shows the positions taken directly (its value is
// the sample index); a tone locked to a shaft that speeds up becomes a fixed
// bin of each revolution's samples. Then short intervals, quiet frames,
// restarts, the settings, the digital parent and the factory.
#include "IIRTestSupport.h"
#include "SpeedTestSupport.h"
#include "VAZAngleResample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr unsigned char kDoubleBit = VAZDataTypeBit(VAZ_DT_DOUBLE);

// The value of every sample is its index: an output value is the position
// at which it was taken.
std::vector<double> Ramp(unsigned int n) {
    std::vector<double> v(n);
    for (unsigned int i = 0; i < n; ++i)
        v[i] = i;
    return v;
}

struct ResampleChain {
    ResampleChain(double fs, double frameRate, double minSpeed, int k) : src(fs, frameRate) {
        EXPECT_EQ(src.ConnectChildModule(&resample, kDoubleBit), 0);
        EXPECT_EQ(resample.SetMinimalSpeedCutoff(minSpeed), 0);
        EXPECT_EQ(resample.SetNumSamplesPerTrigger(k), 0);
        sink.Attach(resample);
    }
    // Feeds the stretch in frames of the given sizes, cycling; returns the
    // number of values published per frame.
    std::vector<unsigned int> Feed(const std::vector<std::int16_t>& pulses,
                                   const std::vector<double>& signal,
                                   const std::vector<std::size_t>& sizes) {
        std::vector<unsigned int> counts;
        std::size_t at = 0;
        for (std::size_t k = 0; at < signal.size(); ++k) {
            const std::size_t end = std::min(signal.size(), at + sizes[k % sizes.size()]);
            src.Deliver(TachoSource::Slice(TachoFrame{pulses, signal}, at, end));
            counts.push_back(resample.GetOBNumValuesAvailable());
            at = end;
        }
        return counts;
    }
    TachoSource src;
    VAZAngleResample resample;
    iirtest::Sink sink{VAZ_DT_DOUBLE};
};

} // namespace

TEST(AngleResample, ConstantSpeedTakesEquallySpacedPositions) {
    // A pulse every 1000 samples from 137 on, frames of 700, 1000 and 300
    // samples: each interval is resampled at the pulse that closes it, at
    // the previous pulse plus k * 1000 / K.
    struct Case {
        int k;
        std::vector<std::size_t> frames;
    };
    const Case cases[] = {
        {250, {700, 1000, 300}}, // 0, 4, 8, ..., 996
        {1, {1000}},             // the sample at the previous pulse
        {3, {700, 1000, 300}},   // between samples: interpolated
        {1000, {1000}},          // every sample of the interval
    };
    const unsigned int n = 10000;
    const std::vector<std::int16_t> pulses = PeriodicPulses(n, 1000, 137, 5);
    for (const Case& c : cases) {
        ResampleChain chain(10000.0, 10.0, 1.0, c.k);
        chain.Feed(pulses, Ramp(n), c.frames);
        // Ten pulses close nine intervals.
        ASSERT_EQ(chain.sink.values.size(), 9u * c.k) << c.k;
        for (std::size_t j = 0; j < 9; ++j)
            for (int s = 0; s < c.k; ++s)
                ASSERT_NEAR(chain.sink.values[j * c.k + s], 137.0 + 1000.0 * j + 1000.0 * s / c.k,
                            1e-9)
                    << "K " << c.k << " interval " << j << " sample " << s;
    }
}

// Reference case: a tone locked to a shaft that runs up from 10 to 30
// revolutions per second is, after resampling with four pulses per
// revolution and 16 samples per pulse, one bin of every revolution's 64
// samples, with the tone's phase.
TEST(AngleResample, ALockedToneIsAFixedBinPerRevolutionDuringARunUp) {
    const double fs = 20000.0;
    const int k = 16, pulsesPerRevolution = 4, perRevolution = k * pulsesPerRevolution;
    const double order = 3.0, phase = 0.7;
    TachoGenerator gen(fs, pulsesPerRevolution);
    gen.AddOrder(order, 1.0, phase);
    const TachoFrame run = gen.Next(40000, [](double t) { return 10.0 + 10.0 * t; });
    ResampleChain chain(fs, 10.0, 5.0, k);
    chain.Feed(run.pulses, run.signal, {2000});

    const std::size_t revolutions = chain.sink.values.size() / perRevolution;
    ASSERT_GE(revolutions, 39u);
    double worstLeak = 0.0, worstGain = 0.0, worstPhase = 0.0;
    // The first revolution holds the linearly fitted first interval.
    for (std::size_t r = 1; r < revolutions; ++r) {
        const double* x = chain.sink.values.data() + r * perRevolution;
        for (int bin = 1; bin < perRevolution / 2; ++bin) {
            std::complex<double> sum = 0.0;
            for (int s = 0; s < perRevolution; ++s)
                sum += x[s] * std::polar(1.0, -2.0 * std::numbers::pi * bin * s / perRevolution);
            const std::complex<double> amplitude = sum / (perRevolution / 2.0);
            if (bin == static_cast<int>(order)) {
                worstGain = std::max(worstGain, std::fabs(std::abs(amplitude) - 1.0));
                worstPhase = std::max(worstPhase, std::fabs(std::arg(amplitude) - phase));
            } else {
                worstLeak = std::max(worstLeak, std::abs(amplitude));
            }
        }
    }
    // A pulse lands up to one sample after its angle: at 30 revolutions per
    // second that is 0.0015 revolutions, 0.028 radians of order 3, and the
    // four intervals of a revolution no longer join exactly.
    EXPECT_LT(worstGain, 2e-3);
    EXPECT_LT(worstPhase, 0.04);
    EXPECT_LT(worstLeak, 0.015);
}

TEST(AngleResample, ASpeedStepIsResampledAlongTheCubic) {
    // Intervals of 1000 and then 800 samples (a jump that replaces the
    // estimate): the second interval starts with the slope of the first
    // estimate, 1000, ends with 800 and reaches 800 - k = 801 at its end:
    // index(phi) = 1000 phi - 397 phi^2 + 198 phi^3.
    const unsigned int n = 3000;
    ResampleChain chain(10000.0, 10.0, 1.0, 4);
    chain.Feed(PulsesAt({100, 1100, 1900}, n, 3), Ramp(n), {1000});
    const std::vector<double> expected = {
        100.0, 350.0, 600.0, 850.0, 1100.0, 1100.0 + 228.28125, 1525.5, 1100.0 + 610.21875};
    ASSERT_EQ(chain.sink.values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(chain.sink.values[i], expected[i], 1e-9) << i;
}

TEST(AngleResample, ShortIntervalsQuietFramesAndRestarts) {
    // Pulses at 100, 150 (an interval of 50 < K: nothing), 300 (150: K
    // samples from 150 on), then none for longer than a period at the minimal
    // speed (10 per second: 1000 samples), then again at 4100 and 4600.
    const unsigned int n = 5000;
    const std::vector<std::int16_t> pulses = PulsesAt({100, 150, 300, 4100, 4600}, n, 2);
    ResampleChain chain(10000.0, 20.0, 10.0, 64);
    ASSERT_EQ(chain.resample.get_maximal_interval(), 1000);
    const std::vector<unsigned int> counts = chain.Feed(pulses, Ramp(n), {500});
    // Frames of 500: intervals close in frames 0 and 9 only; every frame
    // reaches the children, also those without samples.
    EXPECT_EQ(counts, (std::vector<unsigned int>{64, 0, 0, 0, 0, 0, 0, 0, 0, 64}));
    EXPECT_EQ(chain.sink.frames, 10);
    ASSERT_EQ(chain.sink.values.size(), 128u);
    // 150 to 300, with the cubic joining the estimates: starts at the pulse,
    // rises, stays inside the interval.
    EXPECT_EQ(chain.sink.values[0], 150.0);
    for (int s = 1; s < 64; ++s) {
        EXPECT_GT(chain.sink.values[s], chain.sink.values[s - 1]);
        EXPECT_LT(chain.sink.values[s], 300.0);
    }
    // After the stop the first pulse (4100) opens, the second closes an
    // interval that is resampled with the linear model.
    for (int s = 0; s < 64; ++s)
        EXPECT_NEAR(chain.sink.values[64 + s], 4100.0 + 500.0 * s / 64.0, 1e-9) << s;
}

TEST(AngleResample, SettingsRatesAndBuffers) {
    TachoSource src(10000.0, 10.0);
    ASSERT_EQ(src.SetSIMultiplier(2.5), 0);
    VAZAngleResample r;
    EXPECT_EQ(r.GetType(), 422u);
    EXPECT_EQ(r.GetNativeInput(), VAZ_DT_DOUBLE);
    EXPECT_EQ(r.GetNativeOutput(), VAZ_DT_DOUBLE);
    EXPECT_EQ(r.GetRBUsage(), RB_DOUBLE);
    EXPECT_EQ(r.GetMinimalSpeedCutoff(), 1.0);
    EXPECT_EQ(r.GetNumSamplesPerTrigger(), 1);
    ASSERT_EQ(src.ConnectChildModule(&r, kDoubleBit), 0);
    EXPECT_EQ(r.GetSIMultiplier(), 2.5);
    EXPECT_EQ(r.SetSIMultiplier(7.0), 0);
    EXPECT_EQ(r.GetSIMultiplier(), 2.5);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : {0.09, 10000.5, -1.0, nan})
        EXPECT_EQ(r.SetMinimalSpeedCutoff(v), -100) << v;
    for (int v : {0, -1, 32769})
        EXPECT_EQ(r.SetNumSamplesPerTrigger(v), -100) << v;
    EXPECT_EQ(r.SetNumSamplesPerTrigger(32768), 0);
    EXPECT_EQ(r.SetNumSamplesPerTrigger(128), 0);
    EXPECT_EQ(r.SetMinimalSpeedCutoff(4.0), 0);
    EXPECT_EQ(r.GetMinimalSpeedCutoff(), 4.0);
    EXPECT_EQ(r.GetNumSamplesPerTrigger(), 128);

    // K per interval and the angle domain, whatever the input rate.
    EXPECT_EQ(r.GetAngleRate(), 128.0);
    EXPECT_EQ(r.GetModuleDomain(), VAZ_DOMAIN_ANGLE);
    // A frame of input plus one interval's output; the history holds one
    // period at the minimal speed beside it.
    EXPECT_EQ(r.GetOBSize(), 1000u + 128u);
    EXPECT_EQ(r.get_maximal_interval(), 2500);
    EXPECT_DOUBLE_EQ(r.GetRBProcessTime(), 0.25);
    EXPECT_EQ(r.GetRBSize(), 1128u + 2500u);
    ASSERT_EQ(r.SetOBMultiplier(3), 0);
    EXPECT_EQ(r.GetOBSize(), 1128u);
    ASSERT_EQ(r.SetSampleRate(20000.0), 0);
    EXPECT_EQ(r.GetOBSize(), 2128u);
    EXPECT_EQ(r.GetAngleRate(), 128.0);
    EXPECT_EQ(r.get_maximal_interval(), 5000);

    // Above 1000 per second the base refuses 1 / speed as ring time; the
    // previous time stays.
    EXPECT_EQ(r.SetMinimalSpeedCutoff(2000.0), 0);
    EXPECT_EQ(r.get_maximal_interval(), 10);
    EXPECT_DOUBLE_EQ(r.GetRBProcessTime(), 0.25);

    // Children asking for any sample type get the doubles kept.
    iirtest::Sink floats(VAZ_DT_FLOAT);
    floats.Attach(r);
    EXPECT_EQ(r.GetRequiredCount(VAZ_DT_DOUBLE), 1u);
}

TEST(AngleResample, DigitalParentAndMissingInputs) {
    const unsigned int n = 1000;
    const std::vector<std::int16_t> pulses = PeriodicPulses(n, 100, 7);
    TachoSource sig(10000.0, 10.0, false, true), dig(10000.0, 10.0, true, false);
    VAZAngleResample r;
    ASSERT_EQ(sig.ConnectChildModule(&r, kDoubleBit), 0);
    ASSERT_EQ(r.SetNumSamplesPerTrigger(10), 0);
    iirtest::Sink sink(VAZ_DT_DOUBLE);
    sink.Attach(r);
    // No pulse train: the signal's source keeps no digital words.
    sig.Deliver({}, Ramp(n));
    EXPECT_EQ(sink.frames, 0);
    EXPECT_EQ(r.SetDigitalParent(nullptr), -100);
    EXPECT_EQ(r.SetDigitalParent(&sig), 0);
    EXPECT_EQ(r.GetDigitalParent(), nullptr);
    ASSERT_EQ(r.SetDigitalParent(&dig), 0);
    EXPECT_EQ(r.GetDigitalParent(), &dig);
    EXPECT_EQ(r.SetDigitalParent(&dig), -105);

    sig.Load({}, Ramp(n));
    dig.Load(pulses, {});
    RunPass({&sig, &dig});
    ASSERT_EQ(sink.frames, 1);
    ASSERT_EQ(sink.values.size(), 90u);
    EXPECT_EQ(sink.values[0], 7.0);
    EXPECT_EQ(sink.values[89], 807.0 + 90.0);

    // Counts that differ: -105.
    dig.Load(std::vector<std::int16_t>(999, 0), {});
    sig.DistributeSynchronize();
    dig.DistributeSynchronize();
    EXPECT_EQ(r.SignalProcessing(), -2);
    EXPECT_EQ(r.SignalProcessing(), -105);
    EXPECT_EQ(sink.frames, 1);

    // A digital parent at another frame rate: idle.
    TachoSource other(10000.0, 20.0, true, false);
    VAZAngleResample idle;
    ASSERT_EQ(sig.ConnectChildModule(&idle, kDoubleBit), 0);
    ASSERT_EQ(idle.SetDigitalParent(&other), 0);
    EXPECT_TRUE(idle.IsParentsInconsistent());
    idle.Synchronize();
    EXPECT_EQ(idle.SignalProcessing(), -2);
    EXPECT_EQ(idle.SignalProcessing(), 0);
    ASSERT_EQ(other.SetFrameRate(10.0), 0);
    ASSERT_EQ(idle.SetFrameRate(10.0), 0);
    EXPECT_FALSE(idle.IsParentsInconsistent());

    // No signal buffer.
    TachoSource pulsesOnly(10000.0, 10.0, true, false);
    VAZAngleResample blind;
    ASSERT_EQ(pulsesOnly.ConnectChildModule(&blind, 0), 0);
    pulsesOnly.Load(pulses, {});
    EXPECT_EQ(blind.SignalProcessing(), -105);
}

TEST(AngleResampleFactory, ReuseCreateAndRefuse) {
    TachoSource src(10000.0, 10.0), dig(10000.0, 10.0, true, false);
    VAZAngleResample* r = nullptr;
    ASSERT_EQ(VAZAutoConnect(r, &src, &dig, 2.0, 256), 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetParent(), &src);
    EXPECT_EQ(r->GetDigitalParent(), &dig);
    EXPECT_EQ(r->GetMinimalSpeedCutoff(), 2.0);
    EXPECT_EQ(r->GetNumSamplesPerTrigger(), 256);
    EXPECT_EQ(src.GetConnectedModuleList().back().requiredOutputs, kDoubleBit);

    struct Request {
        const char* what;
        VAZModule* digital;
        double minSpeed;
        int k;
        bool reuses;
    };
    const Request requests[] = {
        {"same", &dig, 2.0, 256, true},
        {"speed within 1 %", &dig, 2.019, 256, true},
        {"speed off", &dig, 2.03, 256, false},
        {"samples per trigger", &dig, 2.0, 128, false},
        {"no digital parent", nullptr, 2.0, 256, false},
        {"the parent as digital parent", &src, 2.0, 256, true},
        {"speed 0", &dig, 0.0, 256, false},
    };
    for (const Request& q : requests) {
        VAZAngleResample* got = nullptr;
        const int result = VAZAutoConnect(got, &src, q.digital, q.minSpeed, q.k);
        EXPECT_EQ(result, q.reuses ? 0 : 1) << q.what;
        ASSERT_NE(got, nullptr) << q.what;
        // The last reuse finds the module made without a digital parent.
        if (q.digital != &src)
            EXPECT_EQ(got == r, q.reuses) << q.what;
        else
            EXPECT_EQ(got->GetDigitalParent(), nullptr);
    }

    VAZSpeed* speed = new VAZSpeed;
    ASSERT_EQ(src.ConnectChildModule(speed, VAZDataTypeBit(VAZ_DT_DIGITAL)), 0);
    VAZAngleResample* refused = r;
    EXPECT_EQ(VAZAutoConnect(refused, speed, &dig, 2.0, 256), -100);
    EXPECT_EQ(refused, nullptr);

    src.DisconnectAllChildModules();
    dig.DisconnectAllChildModules();
}
