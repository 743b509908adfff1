// The leaky integrator and the fixed differentiator: values against the
// closed form and scipy, the value-only mode of the integrator, and what a
// change of sample rate does to each.
#include "../../core/tests/EngineTestSupport.h"
#include "IIRTestSupport.h"
#include "VAZIIR.h"
#include "VAZIntDiff.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vaz_test::kDouble;
using vaz_test::kFloat;

// dt · Σ leak^(n-i) over n values of 1.0, with the float rounding of dt.
double ConstantIntegral(double fs, unsigned int n) {
    // The leak belongs to a time constant of 200 s, or fs · 200 samples: at 1000 Hz that is 200000
    // samples and a factor of 1 - 1/200000.
    const double leak = 1.0 - 1.0 / (fs * 200.0);
    // The value-only test compares with EXPECT_EQ, without a tolerance, so the rounding of 1/fs to
    // float has to happen here as well; 0.001 has no exact float.
    const double dt = static_cast<float>(1.0 / fs);
    double acc = 0.0;
    // The newest value enters unweighted, after the leak has been applied to the older sum: two
    // values give leak + 1, so a single value gives exactly dt.
    for (unsigned int i = 0; i < n; ++i)
        acc = acc * leak + 1.0;
    return acc * dt;
}

} // namespace

TEST(Integrator, ConstantInputOverOneSecond) {
    iirtest::Source src(1000.0, 10.0);
    VAZInt integ;
    ASSERT_EQ(src.ConnectChildModule(&integ, kFloat), 0);
    iirtest::Sink sink(VAZ_DT_DOUBLE);
    ASSERT_EQ(integ.ConnectChildModule(&sink, kDouble), 0);
    // A stream child makes the integrator keep floats, converted to doubles.
    EXPECT_EQ(integ.GetOBConfiguration() & (kFloat | kDouble), kFloat | kDouble);
    EXPECT_EQ(integ.GetType(), 200u);
    EXPECT_DOUBLE_EQ(integ.GetLeakFactor(), 1.0 - 1.0 / 200000.0);

    src.DeliverInFrames(std::vector<double>(1000, 1.0), {100});
    ASSERT_EQ(sink.values.size(), 1000u);
    // n counts values from 1, so the integral after n values sits at index n - 1. The tolerance
    // grows with n because the sink's doubles come from floats, whose error grows with the
    // integral.
    for (unsigned int n : {1u, 10u, 500u, 1000u})
        EXPECT_NEAR(sink.values[n - 1], ConstantIntegral(1000.0, n), 1e-6 * n / 1000.0 + 1e-9) << n;
    // Without the leak the result would be 1.0. Over 1 s with a time constant of 200 s the loss is
    // about 1/400, which leaves 0.9975 and needs the margin of 0.003.
    EXPECT_NEAR(sink.values.back(), 1.0, 0.003);
    // The count is that of the last frame, not of the 1000 values delivered so far.
    EXPECT_EQ(integ.GetOBNumValuesAvailable(), 100u);
}

TEST(Integrator, LeakLimitsTheIntegralOfAConstant) {
    // Time constant 200 s: after 200 s the integral of 1.0 reaches
    // 200 · (1 - 1/e), never more than 200.
    iirtest::Source src(10.0, 0.1);
    VAZInt integ;
    ASSERT_EQ(src.ConnectChildModule(&integ, kFloat), 0);
    iirtest::Sink sink(VAZ_DT_FLOAT);
    sink.Attach(integ);
    // 2000 values at 10 Hz are 200 s, exactly one time constant, so the integral should stand near
    // 126.4.
    src.DeliverInFrames(std::vector<double>(2000, 1.0), {100});
    EXPECT_NEAR(sink.values.back(), 200.0 * (1.0 - std::exp(-1.0)), 0.1);
    // Another 2000 s follow without a restart. After 2200 s, eleven time constants, the integral
    // is 200 · (1 - e^-11), about 199.997, so both bounds below can hold.
    src.DeliverInFrames(std::vector<double>(20000, 1.0), {100});
    EXPECT_LT(sink.values.back(), 200.0);
    EXPECT_GT(sink.values.back(), 199.0);
}

TEST(Integrator, ValueChildOnlyGetsTheLatestIntegral) {
    iirtest::Source src(1000.0, 10.0);
    VAZInt integ;
    ASSERT_EQ(src.ConnectChildModule(&integ, kFloat), 0);
    iirtest::Sink valueChild(VAZ_DT_FRAME_DOUBLE);
    valueChild.Attach(integ);
    // A child that asks for one value per frame adds no stream type, so the float buffer seen with
    // a stream child is absent here.
    EXPECT_EQ(integ.GetOBConfiguration(), VAZDataTypeBit(VAZ_DT_FRAME_DOUBLE));

    src.DeliverInFrames(std::vector<double>(300, 1.0), {100});
    const auto* value = static_cast<const double*>(integ.GetOutBuffer(VAZ_DT_FRAME_DOUBLE));
    ASSERT_NE(value, nullptr);
    // The slot holds a double, but the integral goes through float on its way there, hence the
    // cast of the expected value before an exact comparison.
    EXPECT_EQ(value[0], static_cast<float>(ConstantIntegral(1000.0, 300)));
    EXPECT_EQ(integ.GetOutBuffer(VAZ_DT_FLOAT), nullptr);
    EXPECT_EQ(integ.GetOBNumValuesAvailable(), 0u);
    // The children still run once per frame.
    EXPECT_EQ(valueChild.frames, 3);
}

TEST(Integrator, RejectedRateStillReportsSuccess) {
    iirtest::Source src(1000.0, 10.0);
    VAZInt integ;
    ASSERT_EQ(src.ConnectChildModule(&integ, kFloat), 0);
    // The return value does not tell whether the rate was taken, so the test reads back the rate
    // and the leak factor, which both stay at their values for 1000 Hz.
    EXPECT_EQ(integ.SetSampleRate(0.0), 0);
    EXPECT_EQ(integ.GetSampleRate(), 1000.0);
    EXPECT_DOUBLE_EQ(integ.GetLeakFactor(), 1.0 - 1.0 / 200000.0);
    EXPECT_EQ(integ.SetSampleRate(50.0), 0);
    EXPECT_DOUBLE_EQ(integ.GetLeakFactor(), 1.0 - 1.0 / 10000.0);
    // No response of its own, and the parent's multiplier.
    EXPECT_EQ(integ.GetAmplitudeResponse(10.0), 1.0);
    EXPECT_EQ(integ.GetPhaseDelay(10.0), 0.0);
}

TEST(Differentiator, MatchesScipyAcrossFrames) {
    const iirtest::Reference& ref = iirtest::LoadReference();
    const auto cases = ref.Of("diff");
    ASSERT_EQ(cases.size(), 2u);
    for (const iirtest::RefCase* c : cases) {
        const double fs = c->Num(0);
        iirtest::Source src(fs, fs >= 10000 ? 100.0 : 10.0);
        VAZDiff diff;
        ASSERT_EQ(src.ConnectChildModule(&diff, kDouble), 0);
        iirtest::Sink sink(VAZ_DT_DOUBLE);
        sink.Attach(diff);
        EXPECT_DOUBLE_EQ(diff.GetGain(), vaz_test::kPi * fs);
        // The sizes repeat every 200 values and include a frame of one value, so the filter has to
        // carry its memory over frame borders at changing positions.
        src.DeliverInFrames(ref.input, {37, 100, 1, 62});
        iirtest::ExpectClose(sink.values, c->output, 1e-12, "diff");
    }
}

TEST(Differentiator, FollowsTheDerivativeUpToFifteenPercentOfTheRate) {
    const iirtest::Reference& ref = iirtest::LoadReference();
    const iirtest::RefCase* c = ref.Of("diff").front();
    const double fs = c->Num(0);
    ASSERT_EQ(fs, 1000.0);
    // Each row holds a frequency, scipy's magnitude and scipy's phase, in that order.
    for (const std::vector<double>& r : c->resp) {
        const double f = r[0];
        iirtest::Source src(fs, 10.0);
        VAZDiff diff;
        ASSERT_EQ(src.ConnectChildModule(&diff, kDouble), 0);
        iirtest::Sink sink(VAZ_DT_DOUBLE);
        sink.Attach(diff);
        src.DeliverInFrames(iirtest::Sine(f, fs, 3000), {100});
        // The fit starts at sample 1000, after the start-up transient. The input has amplitude 1
        // and phase 0, so the fitted amplitude is the gain and its argument the phase shift.
        const std::complex<double> a = iirtest::FitSine(sink.values, f, fs, 1000);
        // scipy's response, and within 1 % of the derivative 2πf.
        EXPECT_NEAR(std::abs(a), r[1], 1e-6 * r[1]) << f;
        EXPECT_NEAR(std::arg(a), r[2], 1e-6) << f;
        EXPECT_NEAR(std::abs(a) / (2.0 * vaz_test::kPi * f), 1.0, 0.01) << f;
    }
    // 10 Hz at 1000 Hz: about 2π·10 = 62.83.
    EXPECT_NEAR(c->resp[0][1], 62.83, 0.02);
}

TEST(Differentiator, RateChangeScalesWithoutRestartingTheMemory) {
    const iirtest::Reference& ref = iirtest::LoadReference();
    const std::vector<double>& expected = ref.Of("diff").front()->output; // at 1000 Hz
    iirtest::Source src(1000.0, 10.0);
    VAZDiff diff;
    ASSERT_EQ(src.ConnectChildModule(&diff, kDouble), 0);
    iirtest::Sink sink(VAZ_DT_DOUBLE);
    sink.Attach(diff);
    EXPECT_DOUBLE_EQ(diff.GetGain(), 3141.592653589793);

    src.Deliver(ref.input.data(), 100);
    // A refused rate must leave the gain alone, or the next frame would be scaled wrongly.
    EXPECT_EQ(diff.SetSampleRate(0.5), -100);
    EXPECT_DOUBLE_EQ(diff.GetGain(), 3141.592653589793);
    // The gain is π · fs, so going from 1000 to 2000 Hz doubles it. The filter memory stays, which
    // makes samples 100 to 199 exactly twice the 1000 Hz reference; a cleared memory would show
    // first at sample 100.
    EXPECT_EQ(diff.SetSampleRate(2000.0), 0);
    src.Deliver(ref.input.data() + 100, 100);
    ASSERT_EQ(sink.values.size(), 200u);
    for (std::size_t i = 100; i < 200; ++i)
        EXPECT_NEAR(sink.values[i], 2.0 * expected[i], 1e-9 * iirtest::MaxAbs(expected));
}

TEST(Differentiator, EmptyFrameStillTriggersChildren) {
    iirtest::Source src(1000.0, 10.0);
    // A real filter is the parent here because its responses differ with frequency; under a bare
    // source the forwarding checked at the end would prove little.
    TVRTPIIR lp;
    ASSERT_EQ(src.ConnectChildModule(&lp, kDouble), 0);
    VAZDiff diff;
    ASSERT_EQ(lp.ConnectChildModule(&diff, kDouble), 0);
    iirtest::Sink sink(VAZ_DT_DOUBLE);
    sink.Attach(diff);
    src.Deliver(std::vector<double>(10, 1.0));
    ASSERT_EQ(sink.frames, 1);
    // The low-pass passes nothing on for an empty frame, so call directly.
    lp.SetOBNumValuesAvailable(0);
    EXPECT_EQ(diff.SignalProcessing(), 0);
    EXPECT_EQ(sink.frames, 2);
    EXPECT_EQ(diff.GetOBNumValuesAvailable(), 0u);
    // The responses are the parent's.
    for (double f : {1.0, 10.0, 100.0}) {
        EXPECT_EQ(diff.GetAmplitudeResponse(f), lp.GetAmplitudeResponse(f));
        EXPECT_EQ(diff.GetGroupDelay(f), lp.GetGroupDelay(f));
    }
}
