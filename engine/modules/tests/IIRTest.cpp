// Butterworth high- and low-passes and the DC remover: designs against the
// known second-order values and scipy's butter, processing across frames, responses, and
// the rules for setters, reconfiguration and pass-through.
#include "../../core/tests/EngineTestSupport.h"
#include "IIRTestSupport.h"
#include "VAZIIR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using vaz_test::kDouble;
// The sizes add up to 300 samples, with an empty frame and a one-sample frame among them, so state
// must survive uneven boundaries. Longer inputs go round the list again: 3000 samples take ten
// rounds.
const std::vector<unsigned int> kFrameSizes = {37, 100, 0, 1, 63, 99};

// Any type other than TVRHPIIR yields the low-pass, so a mistyped constant does not fail here. The
// caller owns the result.
std::unique_ptr<TVRIIR> MakeFilter(unsigned int type) {
    if (type == VAZModuleType::TVRHPIIR)
        return std::make_unique<TVRHPIIR>();
    return std::make_unique<TVRTPIIR>();
}

// Source -> filter -> sink, parameterised in the factories' order.
struct FilterChain {
    // The constructor works in a fixed order: connect, then configure, then attach the sink. The
    // cut-off is checked against the parent's sample rate, so the filter needs its parent before
    // SetCutOffFrequency1 can be expected to return 0.
    FilterChain(unsigned int type, unsigned char order, unsigned char integ, double fc, double fs,
                double frameRate = 10.0)
        : src(fs, frameRate), filter(MakeFilter(type)) {
        EXPECT_EQ(src.ConnectChildModule(filter.get(), kDouble), 0);
        EXPECT_EQ(filter->SetCutOffFrequency1(fc), 0);
        EXPECT_EQ(filter->SetFilterOrder(order), 0);
        // The low-pass answers -107 to every integration order tried here, 0 included, so the call
        // is made for the high-pass alone and integ has no effect on a low-pass chain.
        if (type == VAZModuleType::TVRHPIIR) {
            EXPECT_EQ(filter->SetIntegrationOrder(integ), 0);
        }
        sink.Attach(*filter);
    }
    // Members are destroyed in reverse order: the sink first, then the filter it was attached to,
    // then the source at the head of the chain.
    iirtest::Source src;
    std::unique_ptr<TVRIIR> filter;
    iirtest::Sink sink{VAZ_DT_DOUBLE};
};

// Copies n values starting at from; Slice(x, 50, 50) gives elements 50 to 99. There is no bounds
// check, so from + n must not exceed v.size().
std::vector<double> Slice(const std::vector<double>& v, std::size_t from, std::size_t n) {
    return {v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n)};
}

} // namespace

TEST(IIRDesign, SecondOrderExampleAtOneKilohertz) {
    // Second order, fc = 1000 Hz at 48000 Hz: known coefficients and gains.
    FilterChain lp(VAZModuleType::TVRTPIIR, 2, 0, 1000.0, 48000.0);
    FilterChain hp(VAZModuleType::TVRHPIIR, 2, 0, 1000.0, 48000.0);
    for (TVRIIR* f : {lp.filter.get(), hp.filter.get()}) {
        // A second-order section is stored as b0 b1 b2 a0 a1 a2, scaled so that a0 is 1. Both
        // filters share the denominator at the same cut-off and differ in numerator and gain.
        const double* t = f->GetTaps();
        EXPECT_DOUBLE_EQ(t[3], 1.0);
        EXPECT_NEAR(t[4], -1.8153411, 1e-7);
        EXPECT_NEAR(t[5], 0.8310056, 1e-7);
        EXPECT_NEAR(f->GetAmplitudeResponse(1000.0), 1.0 / std::sqrt(2.0), 1e-12);
    }
    // The gain makes the pass band unity. For the low-pass at 0 Hz the numerator sums to 4 and the
    // denominator to 1 - 1.8153411 + 0.8310056 = 0.0156645, hence 0.0156645 / 4 = 0.0039161. For
    // the high-pass at fs/2, where z = -1, the denominator is 3.6463467, and a quarter of that is
    // 0.9115867.
    EXPECT_NEAR(lp.filter->GetGain(), 0.0039161, 1e-7);
    EXPECT_NEAR(hp.filter->GetGain(), 0.9115867, 1e-7);
    const double* tl = lp.filter->GetTaps();
    const double* th = hp.filter->GetTaps();
    EXPECT_EQ((std::vector<double>{tl[0], tl[1], tl[2]}), (std::vector<double>{1, 2, 1}));
    EXPECT_EQ((std::vector<double>{th[0], th[1], th[2]}), (std::vector<double>{1, -2, 1}));
    EXPECT_NEAR(lp.filter->GetAmplitudeResponse(0.0), 1.0, 1e-12);
    EXPECT_NEAR(hp.filter->GetAmplitudeResponse(24000.0), 1.0, 1e-12);
}

// Each reference case carries its own design in the header: name, type, order, integration order,
// cut-off and sample rate. The same input is filtered by a fresh chain per case, so no memory
// leaks from one case to the next.
TEST(IIRDesign, MatchesScipyButterAcrossFrames) {
    const iirtest::Reference& ref = iirtest::LoadReference();
    const auto cases = ref.Of("butter");
    // Without this check an empty case list would let the loop run zero times and the test pass
    // without comparing anything.
    ASSERT_FALSE(cases.empty());
    for (const iirtest::RefCase* c : cases) {
        const std::string name = c->header[0];
        const auto type = static_cast<unsigned int>(c->Num(1));
        const auto order = static_cast<unsigned char>(c->Num(2));
        const auto integ = static_cast<unsigned char>(c->Num(3));
        const double fc = c->Num(4), fs = c->Num(5);
        FilterChain chain(type, order, integ, fc, fs);
        chain.src.DeliverInFrames(ref.input, kFrameSizes);
        iirtest::ExpectClose(chain.sink.values, c->output, 1e-9, name);

        // A response row holds frequency, amplitude, phase delay and group delay. The tolerances
        // are relative with a floor of 1e-12, so a reference value at or near zero does not demand
        // exact equality.
        for (const std::vector<double>& r : c->resp) {
            const double f = r[0];
            EXPECT_NEAR(chain.filter->GetAmplitudeResponse(f), r[1], 1e-9 * r[1] + 1e-12)
                << name << " amplitude at " << f;
            EXPECT_NEAR(chain.filter->GetPhaseDelay(f), r[2], 1e-9 * std::fabs(r[2]) + 1e-12)
                << name << " phase delay at " << f;
            EXPECT_NEAR(chain.filter->GetGroupDelay(f), r[3], 1e-7 * std::fabs(r[3]) + 1e-12)
                << name << " group delay at " << f;
        }
    }
}

TEST(IIRDesign, CoefficientLayoutByOrder) {
    // Order 1: the four-value direct form b0 b1 a0 a1.
    FilterChain o1(VAZModuleType::TVRTPIIR, 1, 0, 1000.0, 48000.0);
    // With a single first-order section the values are packed without b2 and a2, so a0 sits at
    // index 2 here and not at index 3 as in a biquad. The gain is kept apart from the taps, which
    // is why b0 and b1 are exactly 1.
    const double* t1 = o1.filter->GetTaps();
    EXPECT_EQ(t1[0], 1.0);
    EXPECT_EQ(t1[1], 1.0);
    EXPECT_EQ(t1[2], 1.0);
    // The pole lies at z = -a1, so a negative a1 puts it on the positive real axis, as expected
    // for a cut-off far below fs/4.
    EXPECT_LT(t1[3], 0.0);

    // Order 3: one biquad, then the first-order section with b2 = a2 = 0.
    FilterChain o3(VAZModuleType::TVRHPIIR, 3, 0, 1000.0, 48000.0);
    const double* t3 = o3.filter->GetTaps();
    // Sections are six values apart: the biquad takes indices 0 to 5 and the first-order section 6
    // to 11. A non-zero a2 at index 5 shows that the first one really is second order. Index 10 is
    // left out of the exact comparison below because that a1 depends on the cut-off.
    EXPECT_NE(t3[5], 0.0);
    EXPECT_EQ((std::vector<double>{t3[6], t3[7], t3[8], t3[9], t3[11]}),
              (std::vector<double>{1, -1, 0, 1, 0}));

    // Order 100: fifty biquads, still the Butterworth corner.
    FilterChain o100(VAZModuleType::TVRTPIIR, 100, 0, 10000.0, 48000.0);
    const double* t100 = o100.filter->GetTaps();
    // Section 49 is the fiftieth and last biquad, with a0 at index 297 and a2 at 299. Index 303
    // would be the a0 of a fifty-first section; it must be readable and zero.
    EXPECT_EQ(t100[6 * 49 + 3], 1.0);
    EXPECT_NE(t100[6 * 49 + 5], 0.0);
    EXPECT_EQ(t100[6 * 50 + 3], 0.0);
    EXPECT_NEAR(o100.filter->GetAmplitudeResponse(10000.0), 1.0 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(o100.filter->GetAmplitudeResponse(0.0), 1.0, 1e-9);
    // A stable design: a long sine well inside the pass band passes.
    o100.src.DeliverInFrames(iirtest::Sine(1000.0, 48000.0, 9600), {4800});
    EXPECT_NEAR(std::abs(iirtest::FitSine(o100.sink.values, 1000.0, 48000.0, 4800)), 1.0, 1e-6);
}

// The second-order high-pass has the numerator (1 - z^-1)^2, that is 1, -2, 1. Each integration
// order cancels one of these factors, leaving 1, -1, 0 and then 1, 0, 0, and multiplies the gain
// by the sample interval 1/fs.
TEST(IIRDesign, IntegrationRemovesZerosAndScalesByTheSampleInterval) {
    const double fs = 1000.0;
    FilterChain plain(VAZModuleType::TVRHPIIR, 2, 0, 10.0, fs);
    FilterChain once(VAZModuleType::TVRHPIIR, 2, 1, 10.0, fs);
    FilterChain twice(VAZModuleType::TVRHPIIR, 2, 2, 10.0, fs);
    const double* t1 = once.filter->GetTaps();
    const double* t2 = twice.filter->GetTaps();
    EXPECT_EQ((std::vector<double>{t1[0], t1[1], t1[2]}), (std::vector<double>{1, -1, 0}));
    EXPECT_EQ((std::vector<double>{t2[0], t2[1], t2[2]}), (std::vector<double>{1, 0, 0}));
    // The plain gain is about 0.957, so the integrated ones are near 9.6e-4 and 9.6e-7. The
    // tolerances shrink along with them to keep the comparison meaningful.
    EXPECT_NEAR(once.filter->GetGain(), plain.filter->GetGain() / fs, 1e-15);
    EXPECT_NEAR(twice.filter->GetGain(), plain.filter->GetGain() / (fs * fs), 1e-18);
    // The amplitude response reported is the plain high-pass's.
    for (double f : {1.0, 10.0, 200.0}) {
        EXPECT_NEAR(once.filter->GetAmplitudeResponse(f), plain.filter->GetAmplitudeResponse(f),
                    1e-12);
        EXPECT_NEAR(twice.filter->GetAmplitudeResponse(f), plain.filter->GetAmplitudeResponse(f),
                    1e-12);
    }
}

TEST(IIRSetters, OrdersAndCodes) {
    FilterChain hp(VAZModuleType::TVRHPIIR, 2, 0, 100.0, 48000.0);
    FilterChain lp(VAZModuleType::TVRTPIIR, 2, 0, 100.0, 48000.0);
    TVRIIR& h = *hp.filter;
    // Orders 0 and 101 lie just outside the accepted range, which reaches 100 in the layout test.
    // A refused call returns -100 and must leave the earlier value in place, which the getters
    // confirm.
    EXPECT_EQ(h.SetFilterOrder(0), -100);
    EXPECT_EQ(h.SetFilterOrder(101), -100);
    EXPECT_EQ(h.GetFilterOrder(), 2);
    EXPECT_EQ(h.SetIntegrationOrder(3), -100);
    EXPECT_EQ(h.GetIntegrationOrder(), 0);
    EXPECT_EQ(h.SetIntegrationOrder(2), 0);
    EXPECT_EQ(h.GetIntegrationOrder(), 2);
    // The value 5 would be out of range even for a high-pass, yet the answer is still -107 and not
    // -100: on a low-pass the missing feature is reported ahead of the range.
    for (unsigned char n : {0, 1, 5})
        EXPECT_EQ(lp.filter->SetIntegrationOrder(n), -107);
    EXPECT_EQ(lp.filter->GetIntegrationOrder(), 0);

    // The second frequency is ignored by both.
    EXPECT_EQ(h.SetCutOffFrequency2(500.0), 0);
    EXPECT_EQ(lp.filter->SetCutOffFrequency2(500.0), 0);
    // The call above reports success, but nothing is stored: the getter reads 0.0, not 500.0.
    EXPECT_EQ(h.GetCutOffFrequency2(), 0.0);
    EXPECT_EQ(lp.filter->GetCutOffFrequency2(), 0.0);

    // Sample rate outside 1 to 200000 Hz.
    EXPECT_EQ(h.SetSampleRate(0.5), -100);
    EXPECT_EQ(h.SetSampleRate(200001.0), -100);
    EXPECT_EQ(h.GetSampleRate(), 48000.0);
}

TEST(IIRSetters, CutOffRangeIsCheckedAgainstTheParentsRate) {
    struct Case {
        double fc;
        int result;
    };
    // The upper limit is exclusive: 24000 is exactly half of 48000 and is refused, 23999 is
    // accepted. NaN has its own row because it compares false with everything, so a test written
    // as "below 0 or at least fs/2" would let it through.
    const Case cases[] = {{24000.0, -100},
                          {23999.0, 0},
                          {-1.0, -100},
                          {30000.0, -100},
                          {std::numeric_limits<double>::quiet_NaN(), -100},
                          {std::numeric_limits<double>::infinity(), -100}};
    for (unsigned int type : {VAZModuleType::TVRHPIIR, VAZModuleType::TVRTPIIR}) {
        for (const Case& c : cases) {
            // A new chain per row keeps an accepted value from becoming the starting point of the
            // next one, so a refused cut-off must read back as the initial 100.
            FilterChain chain(type, 2, 0, 100.0, 48000.0);
            EXPECT_EQ(chain.filter->SetCutOffFrequency1(c.fc), c.result) << type << " " << c.fc;
            EXPECT_EQ(chain.filter->GetCutOffFrequency1(), c.result == 0 ? c.fc : 100.0);
        }
    }
    // A rate change that puts the stored cut-off at or above fs/2 is refused
    // by the check.
    iirtest::Source src(1000.0, 10.0);
    TVRTPIIR lp;
    ASSERT_EQ(src.ConnectChildModule(&lp, kDouble), 0);
    EXPECT_EQ(lp.SetCutOffFrequency1(400.0), 0);
    // The source is changed first because the check looks at the parent's rate. At 1000 Hz the
    // limit was 500 and 400 fitted; at 600 Hz the limit is 300, so the stored 400 no longer does.
    src.SetSampleRate(600.0);
    EXPECT_EQ(lp.SetSampleRate(600.0), -100);
}

TEST(IIRState, MemoryCarriesOverUnlessTheDesignChanges) {
    const iirtest::Reference& ref = iirtest::LoadReference();
    const std::vector<double>& x = ref.input;
    // The reference for a restarted filter: it has never seen the samples before from, so its
    // memory starts out empty.
    auto fresh = [&](double fc, std::size_t from, std::size_t n) {
        FilterChain c(VAZModuleType::TVRTPIIR, 4, 0, fc, 1000.0);
        c.src.Deliver(Slice(x, from, n));
        return c.sink.values;
    };
    // The reference for an undisturbed filter: it takes the first n samples as one frame, then the
    // next n, and the second half of the output is returned. The input must hold at least 2n
    // samples.
    auto continuous = [&](double fc, std::size_t n) {
        FilterChain c(VAZModuleType::TVRTPIIR, 4, 0, fc, 1000.0);
        c.src.Deliver(Slice(x, 0, n));
        c.src.Deliver(Slice(x, n, n));
        return Slice(c.sink.values, n, n);
    };

    // A step pairs one setter call, made between two frames, with the expected effect on the
    // memory. fcAfter is the cut-off the reference chain is built with, so it must match what the
    // change leaves in force.
    struct Step {
        const char* what;
        int (*change)(TVRIIR&);
        bool restarts;
        double fcAfter;
    };
    const Step steps[] = {
        {"same cut-off", [](TVRIIR& f) { return f.SetCutOffFrequency1(50.0); }, false, 50.0},
        {"same order", [](TVRIIR& f) { return f.SetFilterOrder(4); }, false, 50.0},
        {"new cut-off", [](TVRIIR& f) { return f.SetCutOffFrequency1(80.0); }, true, 80.0},
        {"same sample rate", [](TVRIIR& f) { return f.SetSampleRate(1000.0); }, true, 50.0},
        {"frame rate", [](TVRIIR& f) { return f.SetFrameRate(20.0); }, false, 50.0},
    };
    // Setting an unchanged cut-off or order must not disturb a running signal, whereas setting the
    // sample rate restarts the filter even when the value is the same.
    for (const Step& s : steps) {
        FilterChain c(VAZModuleType::TVRTPIIR, 4, 0, 50.0, 1000.0);
        c.src.Deliver(Slice(x, 0, 50));
        EXPECT_EQ(s.change(*c.filter), 0) << s.what;
        c.src.Deliver(Slice(x, 50, 50));
        // Both references cover the same samples, 50 to 99, with the same design and differ just
        // in what the memory held at sample 50, so a mismatch points to the state and not to the
        // coefficients.
        const std::vector<double> expected =
            s.restarts ? fresh(s.fcAfter, 50, 50) : continuous(s.fcAfter, 50);
        iirtest::ExpectClose(Slice(c.sink.values, 50, 50), expected, 1e-12, s.what);
    }
}

TEST(IIRState, CutOffZeroPassesTheInputThrough) {
    const iirtest::Reference& ref = iirtest::LoadReference();
    for (unsigned int type : {VAZModuleType::TVRHPIIR, VAZModuleType::TVRTPIIR}) {
        FilterChain c(type, 3, 0, 100.0, 1000.0);
        iirtest::Sink under(VAZ_DT_DOUBLE);
        // Here -105 does not mean refusal: the 0 is stored, as the getter shows, and the filter is
        // switched off. Callers must not treat every non-zero result as an unchanged setting.
        EXPECT_EQ(c.filter->SetCutOffFrequency1(0.0), -105) << type;
        EXPECT_EQ(c.filter->GetCutOffFrequency1(), 0.0);
        EXPECT_FALSE(c.filter->IsFilterActive());
        // A redesign while switched off keeps the setting and reports -105.
        EXPECT_EQ(c.filter->SetFilterOrder(4), -105);
        EXPECT_EQ(c.filter->GetFilterOrder(), 4);
        EXPECT_EQ(c.filter->SetSampleRate(1000.0), -105);

        c.src.DeliverInFrames(Slice(ref.input, 0, 200), {100});
        // Exact equality, since pass-through must not put the samples through any arithmetic that
        // could round them. The neutral responses that follow, amplitude 1 and delays 0, match
        // this.
        EXPECT_EQ(c.sink.values, Slice(ref.input, 0, 200));
        EXPECT_EQ(c.filter->GetAmplitudeResponse(100.0), 1.0);
        EXPECT_EQ(c.filter->GetPhaseDelay(100.0), 0.0);
        EXPECT_EQ(c.filter->GetGroupDelay(100.0), 0.0);

        // A later non-zero cut-off switches it on with the stored order.
        EXPECT_EQ(c.filter->SetCutOffFrequency1(100.0), 0);
        EXPECT_TRUE(c.filter->IsFilterActive());
        // A Butterworth filter of any order is at 1/√2 on its cut-off, so this confirms that the
        // design is active at 100 Hz but not which order it has.
        EXPECT_NEAR(c.filter->GetAmplitudeResponse(100.0), 1.0 / std::sqrt(2.0), 1e-12);
        c.src.Deliver(Slice(ref.input, 0, 100));
        for (double v : c.sink.values)
            EXPECT_TRUE(std::isfinite(v));
        // The sink keeps collecting across deliveries, so the first 200 values are the
        // passed-through ones and the filtered frame starts at index 200.
        EXPECT_NE(Slice(c.sink.values, 200, 100), Slice(ref.input, 0, 100));
    }
}

TEST(IIRResponse, ChainAddsDelaysAndMultipliesAmplitudes) {
    iirtest::Source src(48000.0, 10.0);
    TVRHPIIR hp;
    TVRTPIIR lp;
    TVRHPIIR hpAlone;
    TVRTPIIR lpAlone;
    iirtest::Source other(48000.0, 10.0);
    // Two layouts are compared: hp feeding lp in series, and equal copies side by side under a
    // second source. In the second, each filter has just the source above it and so reports its
    // own response.
    ASSERT_EQ(src.ConnectChildModule(&hp, kDouble), 0);
    ASSERT_EQ(hp.ConnectChildModule(&lp, kDouble), 0);
    ASSERT_EQ(other.ConnectChildModule(&hpAlone, kDouble), 0);
    ASSERT_EQ(other.ConnectChildModule(&lpAlone, kDouble), 0);
    for (TVRIIR* f : {static_cast<TVRIIR*>(&hp), static_cast<TVRIIR*>(&hpAlone)}) {
        EXPECT_EQ(f->SetCutOffFrequency1(200.0), 0);
        EXPECT_EQ(f->SetFilterOrder(3), 0);
    }
    for (TVRIIR* f : {static_cast<TVRIIR*>(&lp), static_cast<TVRIIR*>(&lpAlone)}) {
        EXPECT_EQ(f->SetCutOffFrequency1(5000.0), 0);
        EXPECT_EQ(f->SetFilterOrder(4), 0);
    }
    // A query to lp includes the modules above it. In a cascade the complex responses multiply, so
    // amplitudes multiply and phases, and with them both delays, add up.
    for (double f : {50.0, 1000.0, 8000.0}) {
        EXPECT_NEAR(lp.GetPhaseDelay(f), hpAlone.GetPhaseDelay(f) + lpAlone.GetPhaseDelay(f),
                    1e-15);
        EXPECT_NEAR(lp.GetGroupDelay(f), hpAlone.GetGroupDelay(f) + lpAlone.GetGroupDelay(f),
                    1e-15);
        EXPECT_NEAR(lp.GetAmplitudeResponse(f),
                    hpAlone.GetAmplitudeResponse(f) * lpAlone.GetAmplitudeResponse(f), 1e-15);
    }
}

TEST(IIRProcessing, NoValuesNoTrigger) {
    FilterChain c(VAZModuleType::TVRHPIIR, 2, 0, 10.0, 1000.0);
    c.src.Deliver(std::vector<double>{});
    EXPECT_EQ(c.sink.frames, 0);
    // Running the filter directly after an empty frame is not an error and must not trigger the
    // children either: the sink count is 1 after the next real frame, not 2.
    EXPECT_EQ(c.filter->SignalProcessing(), 0);
    c.src.Deliver(std::vector<double>(10, 1.0));
    EXPECT_EQ(c.sink.frames, 1);
    EXPECT_EQ(c.sink.values.size(), 10u);
}

TEST(IIRProcessing, ChildrenAskingForFloatsGetTheDoubleStreamConverted) {
    FilterChain c(VAZModuleType::TVRTPIIR, 2, 0, 100.0, 1000.0);
    iirtest::Sink floats(VAZ_DT_FLOAT);
    ASSERT_EQ(c.filter->ConnectChildModule(&floats, VAZDataTypeBit(VAZ_DT_FLOAT)), 0);
    // The filter keeps its double buffer for every child.
    EXPECT_EQ(c.filter->GetOBConfiguration() & kDouble, kDouble);
    c.src.Deliver(iirtest::LoadReference().input.data(), 100);
    ASSERT_EQ(floats.values.size(), 100u);
    // The float values must equal the double results rounded once at the end. Filtering in float
    // would round inside the recursion and drift away from them.
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(floats.values[i], static_cast<float>(c.sink.values[i]));
}

// ---------------------------------------------------------------------------
// DC remover

TEST(DCRemover, DesignAndStepResponse) {
    iirtest::Source src(48000.0, 10.0);
    TVRDCRemover dc;
    ASSERT_EQ(src.ConnectChildModule(&dc, kDouble), 0);
    iirtest::Sink sink(VAZ_DT_DOUBLE);
    sink.Attach(dc);
    EXPECT_EQ(dc.GetType(), 316u);
    // The pole for the default cut-off of 1 Hz, about 0.999869 at 48000 Hz. It is just inside the
    // unit circle, so a constant dies away slowly.
    const double x = 1.0 - 2.0 * std::sin(vaz_test::kPi / 48000.0);
    const double* t = dc.GetTaps();
    EXPECT_EQ((std::vector<double>{t[0], t[1], t[2], t[3]}), (std::vector<double>{1, -1, 1, -x}));
    // This gain gives unity at fs/2: with z = -1 the numerator is 2 and the denominator 1 + x.
    EXPECT_DOUBLE_EQ(dc.GetGain(), (1.0 + x) / 2.0);

    // A step: g·x^n, decaying to 0.
    src.DeliverInFrames(std::vector<double>(48000, 1.0), {4800});
    ASSERT_EQ(sink.values.size(), 48000u);
    // The recursion is y[n] = x·y[n-1] + g·(u[n] - u[n-1]). The step contributes g at sample 0 and
    // nothing afterwards, which leaves g·x^n. Index 47999 lies in the tenth frame, so the memory
    // has to carry across all of them.
    for (std::size_t n : {0u, 1u, 1000u, 47999u})
        EXPECT_NEAR(sink.values[n], dc.GetGain() * std::pow(x, static_cast<double>(n)), 1e-12);
    // One second at 1 Hz is a decay of about e^(-2π), or 0.0019, well below the limit.
    EXPECT_LT(std::fabs(sink.values.back()), 0.01);
}

TEST(DCRemover, SettersAndResponses) {
    iirtest::Source src(1000.0, 10.0);
    TVRTPIIR lp;
    ASSERT_EQ(src.ConnectChildModule(&lp, kDouble), 0);
    ASSERT_EQ(lp.SetCutOffFrequency1(100.0), 0);
    TVRDCRemover dc;
    ASSERT_EQ(lp.ConnectChildModule(&dc, kDouble), 0);
    iirtest::Sink sink(VAZ_DT_DOUBLE);
    sink.Attach(dc);

    // The order is fixed at 1: setting 1 again is accepted, anything else tried here is refused.
    EXPECT_EQ(dc.SetFilterOrder(2), -100);
    EXPECT_EQ(dc.SetFilterOrder(1), 0);
    EXPECT_EQ(dc.GetFilterOrder(), 1);
    EXPECT_EQ(dc.SetCutOffFrequency2(3.0), 0);
    EXPECT_EQ(dc.GetCutOffFrequency2(), 0.0);
    // 500 is exactly half the sample rate, so it is refused just as in the Butterworth filters,
    // and the default of 1 Hz stays in force.
    EXPECT_EQ(dc.SetCutOffFrequency1(500.0), -100);
    EXPECT_EQ(dc.SetCutOffFrequency1(-1.0), -100);
    EXPECT_EQ(dc.GetCutOffFrequency1(), 1.0);
    EXPECT_EQ(dc.SetSampleRate(0.0), -100);
    // The DC remover leaves itself out of the reported responses and hands on those of its parent,
    // even at 0 Hz, where its own output dies away to nothing.
    for (double f : {0.0, 3.0, 100.0, 400.0}) {
        EXPECT_EQ(dc.GetAmplitudeResponse(f), lp.GetAmplitudeResponse(f));
        EXPECT_EQ(dc.GetPhaseDelay(f), lp.GetPhaseDelay(f));
        EXPECT_EQ(dc.GetGroupDelay(f), lp.GetGroupDelay(f));
    }

    // Cut-off 0 switches it to pass-through (the value stays stored).
    EXPECT_EQ(dc.SetCutOffFrequency1(0.0), -105);
    EXPECT_EQ(dc.GetCutOffFrequency1(), 0.0);
    src.Deliver(std::vector<double>(100, 2.0));
    lp.GetOutBuffer(VAZ_DT_DOUBLE);
    const auto* lpOut = static_cast<const double*>(lp.GetOutBuffer(VAZ_DT_DOUBLE));
    ASSERT_EQ(sink.values.size(), 100u);
    // The comparison is with the low-pass output and not with the constant 2.0, because the
    // low-pass above has a start-up transient of its own.
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(sink.values[i], lpOut[i]);
    EXPECT_EQ(dc.SetCutOffFrequency1(5.0), 0);
    EXPECT_TRUE(dc.IsFilterActive());
}

// Band filters under one parent, and those under them, are filtered together
// when the first of them runs; each must publish exactly what it publishes
// alone, frame by frame, with other kinds of children in between.
TEST(IIRProcessing, FiltersUnderOneParentGiveWhatEachGivesAlone) {
    struct Spec {
        unsigned int type;
        unsigned char order;
        double fc;
        int parent; // index into the specs, -1 for the source
    };
    // Filters 0, 1, 2 and 6 hang from the source, 3 under 0, 4 under 2 and 5 under 3, so the
    // longest chain is 0, 3, 5. A parent must come earlier in the list than its children, because
    // build creates the filters in index order and looks the parent up in made.
    const Spec specs[] = {
        {VAZModuleType::TVRTPIIR, 16, 1000.0, -1}, {VAZModuleType::TVRHPIIR, 4, 100.0, -1},
        {VAZModuleType::TVRTPIIR, 16, 2000.0, -1}, {VAZModuleType::TVRHPIIR, 16, 800.0, 0},
        {VAZModuleType::TVRHPIIR, 16, 1600.0, 2},  {VAZModuleType::TVRTPIIR, 6, 700.0, 3},
        {VAZModuleType::TVRHPIIR, 16, 300.0, -1},
    };
    const double fs = 8000.0;
    std::vector<double> x(3000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.05 * i) + 0.5 * std::sin(1.3 * i + 0.2) + 0.25 * std::cos(2.9 * i);

    auto build = [&](iirtest::Source& src, std::size_t upTo, bool all,
                     std::vector<iirtest::Sink*>& sinks) {
        // The chain from the source to spec upTo (all: every spec).
        std::vector<TVRIIR*> made(std::size(specs), nullptr);
        for (std::size_t k = 0; k < std::size(specs); ++k) {
            bool needed = all || k == upTo;
            // Walks from upTo towards the source and marks k as needed if it is met on the way.
            // For upTo = 5 the parents visited are 3 and then 0, so filters 0, 3 and 5 are built.
            // The walk is skipped when every spec is wanted.
            for (std::size_t j = upTo; !all && specs[j].parent >= 0;
                 j = static_cast<std::size_t>(specs[j].parent))
                needed = needed || static_cast<std::size_t>(specs[j].parent) == k;
            // The entry in made stays null for a skipped filter. It is not used, since every
            // ancestor of a filter that gets built is needed too.
            if (!needed)
                continue;
            TVRIIR* f = MakeFilter(specs[k].type).release();
            VAZModule* parent =
                specs[k].parent < 0 ? static_cast<VAZModule*>(&src) : made[specs[k].parent];
            // A sink before the first filter: children of other kinds in between.
            if (k == 0 && all) {
                // This extra sink receives the raw source signal and takes index 0, which shifts
                // the sink of filter k to index k + 1 in the full build.
                sinks.push_back(new iirtest::Sink(VAZ_DT_DOUBLE));
                sinks.back()->Attach(src);
            }
            EXPECT_EQ(parent->ConnectChildModule(f, kDouble), 0);
            EXPECT_EQ(f->SetCutOffFrequency1(specs[k].fc), 0);
            EXPECT_EQ(f->SetFilterOrder(specs[k].order), 0);
            made[k] = f;
            // When built alone, just the target filter gets a sink, so the list holds one entry
            // however many ancestors were created.
            if (all || k == upTo) {
                sinks.push_back(new iirtest::Sink(VAZ_DT_DOUBLE));
                sinks.back()->Attach(*f);
            }
        }
    };

    iirtest::Source together(fs, 10.0);
    std::vector<iirtest::Sink*> sinks;
    // With all set, the index 0 passed as upTo has no influence.
    build(together, 0, true, sinks);
    together.DeliverInFrames(x, kFrameSizes);
    ASSERT_EQ(sinks.size(), std::size(specs) + 1);
    EXPECT_EQ(sinks[0]->values, x);
    for (std::size_t k = 0; k < std::size(specs); ++k) {
        SCOPED_TRACE(k);
        iirtest::Source alone(fs, 10.0);
        std::vector<iirtest::Sink*> own;
        build(alone, k, false, own);
        alone.DeliverInFrames(x, kFrameSizes);
        ASSERT_EQ(own.size(), 1u);
        ASSERT_EQ(own[0]->values.size(), x.size());
        // No tolerance is allowed: filtering several filters together must give bit for bit the
        // values of the separate run. The frame counts must agree too, so empty frames may not
        // trigger a child in one layout and not in the other.
        EXPECT_EQ(sinks[k + 1]->values, own[0]->values);
        EXPECT_EQ(sinks[k + 1]->frames, own[0]->frames);
        // The sinks are read before this point, and the children are detached while the source
        // still exists; it is destroyed at the end of the iteration.
        alone.DisconnectAllChildModules();
    }
    together.DisconnectAllChildModules();
}
