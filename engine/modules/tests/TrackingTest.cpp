// Tracking low-pass and band-pass: at a constant speed they settle to the
// fixed designs (scipy's Butterworth low-pass and peak resonators,
// engine/tests/data/tracking/), along a speed ramp they pass the tracked
// order and block a far tone, and between pulses the frequency coefficient
// glides sample by sample. Then the settings, the inputs and the factories.
#include "../../core/tests/EngineTestSupport.h"
#include "IIRTestSupport.h"
#include "SpeedTestSupport.h"
#include "VAZTracking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kDoubleBit = VAZDataTypeBit(VAZ_DT_DOUBLE);

// The input of the reference data: five tones, as make_reference.py builds it.
std::vector<double> ReferenceInput(unsigned int n) {
    static constexpr double kTones[][2] = {
        {0.3, 0.0}, {0.47, 0.2}, {0.8, 0.5}, {1.3, 0.9}, {2.9, 1.1}};
    std::vector<double> x(n, 0.0);
    for (unsigned int i = 0; i < n; ++i)
        for (const auto& t : kTones)
            x[i] += std::sin(t[0] * i + t[1]);
    return x;
}

struct ReferenceCase {
    std::string kind; // lowpass or bandpass
    std::vector<double> fields;
    std::vector<double> output; // the settled tail
};

struct ReferenceData {
    unsigned int tail = 0, length = 0;
    std::vector<ReferenceCase> cases;
};

const ReferenceData& LoadTrackingReference() {
    static const ReferenceData ref = [] {
        ReferenceData r;
        std::ifstream file(std::string(PX_TEST_DATA_DIR) + "/tracking/reference.txt");
        EXPECT_TRUE(file.good()) << "reference data missing";
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            std::vector<double> values;
            for (double v; in >> v;)
                values.push_back(v);
            if (tag == "tail") {
                r.tail = static_cast<unsigned int>(values.at(0));
                r.length = static_cast<unsigned int>(values.at(1));
            } else if (tag == "output") {
                r.cases.back().output = values;
            } else {
                r.cases.push_back(ReferenceCase{tag, values, {}});
            }
        }
        return r;
    }();
    return ref;
}

// A tracking filter under one source that carries signal and pulse train.
template <class Filter> struct Chain {
    Chain(double fs, double frameRate, double minSpeed, double factor, unsigned char order)
        : src(fs, frameRate) {
        EXPECT_EQ(src.ConnectChildModule(&filter, kDoubleBit), 0);
        EXPECT_EQ(filter.SetMinimalSpeedCutoff(minSpeed), 0);
        EXPECT_EQ(filter.SetFrequencyFactor(factor), 0);
        EXPECT_EQ(filter.SetFilterOrder(order), 0);
        sink.Attach(filter);
    }
    // Feeds the whole stretch in frames of the given sizes, cycling.
    void Feed(const std::vector<std::int16_t>& pulses, const std::vector<double>& signal,
              const std::vector<std::size_t>& sizes) {
        std::size_t at = 0;
        for (std::size_t k = 0; at < signal.size(); ++k) {
            const std::size_t end = std::min(signal.size(), at + sizes[k % sizes.size()]);
            src.Deliver(TachoSource::Slice(TachoFrame{pulses, signal}, at, end));
            at = end;
        }
    }
    TachoSource src;
    Filter filter;
    iirtest::Sink sink{VAZ_DT_DOUBLE};
};

double Rms(const std::vector<double>& v, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += v[i] * v[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

} // namespace

TEST(TrackingFilters, SettleToTheFixedDesignsAtAConstantSpeed) {
    const ReferenceData& ref = LoadTrackingReference();
    ASSERT_EQ(ref.cases.size(), 6u);
    const double fs = 8000.0;
    // A pulse every 80 samples: 100 pulses per second; the factor puts the
    // corner or centre on the reference frequency.
    const std::vector<double> x = ReferenceInput(ref.length);
    const std::vector<std::int16_t> pulses = PeriodicPulses(ref.length, 80, 1);
    // Frames that cut the pulse intervals anywhere, one of a single sample.
    const std::vector<std::size_t> frames = {333, 1, 250, 700};
    for (const ReferenceCase& c : ref.cases) {
        std::vector<double> got;
        if (c.kind == "lowpass") {
            ASSERT_EQ(c.fields[2], fs);
            Chain<VAZTrackingTP> chain(fs, 10.0, 1.0, c.fields[1] / 100.0,
                                       static_cast<unsigned char>(c.fields[0]));
            chain.Feed(pulses, x, frames);
            got = chain.sink.values;
        } else {
            ASSERT_EQ(c.fields[3], fs);
            Chain<VAZTrackingBP> chain(fs, 10.0, 1.0, c.fields[1] / 100.0,
                                       static_cast<unsigned char>(c.fields[0]));
            EXPECT_EQ(chain.filter.SetBandwidth(c.fields[2]), 0);
            chain.Feed(pulses, x, frames);
            got = chain.sink.values;
        }
        ASSERT_EQ(got.size(), ref.length);
        const std::vector<double> tail(got.begin() + ref.tail, got.end());
        iirtest::ExpectClose(tail, c.output, 1e-9, c.kind + " " + std::to_string(c.fields[0]));
    }
}

// Reference case: along a run-up the band-pass keeps the tracked order at
// its amplitude and the low-pass passes it, while a tone far from it is
// blocked. The filters are linear in the signal, so each is run twice.
TEST(TrackingFilters, FollowASpeedRamp) {
    const double fs = 8000.0;
    const unsigned int n = 16000;
    // 20 to 40 revolutions per second over two seconds, one pulse each.
    TachoGenerator gen(fs, 1);
    gen.AddOrder(1.0, 1.0, 0.3);
    const TachoFrame run = gen.Next(n, [](double t) { return 20.0 + 10.0 * t; });
    const std::vector<double> far = iirtest::Sine(1000.0, fs, n);

    struct Case {
        const char* what;
        bool bandPass;
        double factor;
        unsigned char order;
        double orderGainTolerance; // |gain - 1| for the order
        double farGainLimit;
    };
    const Case cases[] = {
        {"band-pass 10 Hz order 4", true, 1.0, 4, 0.02, 5e-4},
        {"low-pass at twice the order, order 8", false, 2.0, 8, 0.01, 1e-4},
    };
    for (const Case& c : cases) {
        std::vector<double> outs[2];
        for (int which = 0; which < 2; ++which) {
            const std::vector<double>& signal = which == 0 ? run.signal : far;
            if (c.bandPass) {
                Chain<VAZTrackingBP> chain(fs, 10.0, 5.0, c.factor, c.order);
                EXPECT_EQ(chain.filter.SetBandwidth(10.0), 0);
                chain.Feed(run.pulses, signal, {800});
                outs[which] = chain.sink.values;
            } else {
                Chain<VAZTrackingTP> chain(fs, 10.0, 5.0, c.factor, c.order);
                chain.Feed(run.pulses, signal, {800});
                outs[which] = chain.sink.values;
            }
            ASSERT_EQ(outs[which].size(), n) << c.what;
        }
        // The second half of the run-up, 30 to 40 revolutions per second.
        const double orderGain = Rms(outs[0], n / 2, n) / Rms(run.signal, n / 2, n);
        const double farGain = Rms(outs[1], n / 2, n) / Rms(far, n / 2, n);
        EXPECT_NEAR(orderGain, 1.0, c.orderGainTolerance) << c.what;
        EXPECT_LT(farGain, c.farGainLimit) << c.what;
    }
}

// Pulses at 1, 101, 201, 451 and 701 in frames of 200 samples: the speed is
// 0 until the second pulse, then 80 pulses per second (interval 100), and
// from pulse 451 on 32 (interval 250, a jump that replaces the estimate).
// Each segment ends at a pulse or a frame end; the coefficient of its first
// sample is the previous value, each further sample one step nearer the
// target for the speed known at the segment's end.
TEST(TrackingFilters, CoefficientGlidesLinearlyOverEachSegment) {
    const double fs = 8000.0, factor = 10.0, minSpeed = 1.0;
    const unsigned int n = 800;
    const std::vector<std::int16_t> pulses = PulsesAt({1, 101, 201, 451, 701}, n, 3);
    const std::vector<double> x = ReferenceInput(n);
    struct Segment {
        unsigned int end;
        double speed;
    };
    const Segment segments[] = {{1, 0.0},    {101, 80.0}, {200, 80.0}, {201, 80.0}, {400, 80.0},
                                {451, 32.0}, {600, 32.0}, {701, 32.0}, {800, 32.0}};
    const double corner0 = std::tan(minSpeed * factor * vaz_test::kPi / fs);

    // Low-pass of order 4: two sections of the bilinear Butterworth biquad,
    // written in direct form with the coefficient of each sample.
    {
        Chain<VAZTrackingTP> chain(fs, 40.0, minSpeed, factor, 4);
        ASSERT_EQ(chain.src.GetOBSize(), 200u);
        chain.Feed(pulses, x, {200});
        std::vector<double> coefficient;
        double c = corner0;
        unsigned int start = 0;
        for (const Segment& s : segments) {
            const bool open = s.speed >= minSpeed;
            const double target =
                open ? std::tan(std::max(s.speed, minSpeed) * factor * vaz_test::kPi / fs) : 0.0;
            const double first = open && c <= 0.0 ? target : c;
            const double step = (target - first) / (s.end - start);
            for (unsigned int m = 0; m < s.end - start; ++m)
                coefficient.push_back(first + m * step);
            c = target;
            start = s.end;
        }
        std::vector<double> y = x;
        for (double damping :
             {std::sin(vaz_test::kPi / 8.0), std::sin(3.0 * vaz_test::kPi / 8.0)}) {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (unsigned int i = 0; i < n; ++i) {
                const double cc = coefficient[i], d = 1.0 + 2.0 * damping * cc + cc * cc;
                const double b0 = cc * cc / d, a1 = 2.0 * (cc * cc - 1.0) / d,
                             a2 = (1.0 - 2.0 * damping * cc + cc * cc) / d;
                const double in = y[i];
                const double out = b0 * (in + 2.0 * x1 + x2) - a1 * y1 - a2 * y2;
                x2 = x1, x1 = in, y2 = y1, y1 = out;
                y[i] = out;
            }
        }
        iirtest::ExpectClose(chain.sink.values, y, 1e-12, "low-pass");
        EXPECT_EQ(chain.filter.GetCoefficient(), std::tan(32.0 * factor * vaz_test::kPi / fs));
    }
    // Band-pass of order 2: the gain opens with the segment that ends at the
    // second pulse, the centre glides from the minimal speed's.
    {
        Chain<VAZTrackingBP> chain(fs, 40.0, minSpeed, factor, 2);
        ASSERT_EQ(chain.filter.SetBandwidth(200.0), 0);
        chain.Feed(pulses, x, {200});
        const double b = std::tan(vaz_test::kPi / 4.0 - vaz_test::kPi * 200.0 / fs);
        EXPECT_NEAR(chain.filter.GetPoleTerm(), b, 1e-15);
        double k = std::cos(minSpeed * factor * 2.0 * vaz_test::kPi / fs) * (1.0 + b);
        double y1 = 0, y2 = 0, x1 = 0, x2 = 0;
        std::vector<double> y;
        unsigned int start = 0;
        for (const Segment& s : segments) {
            const double target =
                std::cos(std::max(s.speed, minSpeed) * factor * 2.0 * vaz_test::kPi / fs) *
                (1.0 + b);
            const double gain = s.speed >= minSpeed ? (1.0 - b) / 2.0 : 0.0;
            const double step = (target - k) / (s.end - start);
            for (unsigned int m = 0; m < s.end - start; ++m) {
                const unsigned int i = start + m;
                const double out = gain * (x[i] - x2) + (k + m * step) * y1 - b * y2;
                x2 = x1, x1 = x[i], y2 = y1, y1 = out;
                y.push_back(out);
            }
            k = target;
            start = s.end;
        }
        iirtest::ExpectClose(chain.sink.values, y, 1e-12, "band-pass");
    }
}

TEST(TrackingFilters, CloseBelowTheMinimalSpeed) {
    const double fs = 8000.0;
    const unsigned int n = 8000;
    const std::vector<double> x = ReferenceInput(n);
    // Without pulses the band-pass never lets the input in, and the low-pass
    // coefficient reaches 0 at the end of the first frame.
    {
        Chain<VAZTrackingBP> bp(fs, 10.0, 20.0, 10.0, 4);
        bp.Feed(std::vector<std::int16_t>(n, 0), x, {800});
        ASSERT_EQ(bp.sink.values.size(), n);
        EXPECT_EQ(iirtest::MaxAbs(bp.sink.values), 0.0);
        EXPECT_EQ(bp.filter.GetPresentGain(), 0.0);
        Chain<VAZTrackingTP> tp(fs, 10.0, 20.0, 10.0, 4);
        EXPECT_GT(tp.filter.GetCoefficient(), 0.0);
        tp.Feed(std::vector<std::int16_t>(800, 0), std::vector<double>(800, 0.0), {800});
        EXPECT_EQ(tp.filter.GetCoefficient(), 0.0);
    }
    // Pulses at 100 per second for half a second, then none: once the gap
    // exceeds a period at the minimal speed (400 samples at 20 per second)
    // the estimate is gone, the band-pass closes and rings down.
    std::vector<std::int16_t> pulses = PeriodicPulses(4000, 80, 1);
    pulses.resize(n, 0);
    Chain<VAZTrackingBP> bp(fs, 10.0, 20.0, 10.0, 4);
    bp.Feed(pulses, x, {800});
    EXPECT_GT(iirtest::MaxAbs(std::vector<double>(bp.sink.values.begin() + 3000,
                                                  bp.sink.values.begin() + 4000)),
              0.5);
    EXPECT_EQ(bp.filter.GetPresentGain(), 0.0);
    EXPECT_EQ(bp.filter.current_interval_estimation(), 0.0);
    EXPECT_LT(
        iirtest::MaxAbs(std::vector<double>(bp.sink.values.end() - 800, bp.sink.values.end())),
        1e-6);
    Chain<VAZTrackingTP> tp(fs, 10.0, 20.0, 10.0, 4);
    tp.Feed(pulses, x, {800});
    EXPECT_EQ(tp.filter.GetCoefficient(), 0.0);
    // Closed, the low-pass holds its last output: no drift however long the
    // machine stands still.
    const double held = tp.sink.values.back();
    tp.Feed(std::vector<std::int16_t>(16000, 0), ReferenceInput(16000), {800});
    const std::vector<double> still(tp.sink.values.end() - 16000, tp.sink.values.end());
    EXPECT_EQ(iirtest::MaxAbs(still), std::fabs(held));
    for (double v : still)
        ASSERT_EQ(v, held);
}

TEST(TrackingFilters, SettingsAndDesign) {
    TachoSource src(1000.0, 10.0);
    VAZTrackingTP tp;
    VAZTrackingBP bp;
    EXPECT_EQ(tp.GetType(), 424u);
    EXPECT_EQ(bp.GetType(), 423u);
    ASSERT_EQ(src.ConnectChildModule(&tp, kDoubleBit), 0);
    ASSERT_EQ(src.ConnectChildModule(&bp, kDoubleBit), 0);

    // Defaults.
    for (auto* m : {static_cast<VAZModule*>(&tp), static_cast<VAZModule*>(&bp)}) {
        EXPECT_EQ(m->GetNativeInput(), VAZ_DT_DOUBLE);
        EXPECT_EQ(m->GetNativeOutput(), VAZ_DT_DOUBLE);
    }
    EXPECT_EQ(tp.GetFrequencyFactor(), 1.0);
    EXPECT_EQ(tp.GetMinimalSpeedCutoff(), 1.0);
    EXPECT_EQ(tp.GetFilterOrder(), 2);
    EXPECT_EQ(bp.GetBandwidth(), 100.0);
    EXPECT_EQ(bp.GetFilterOrder(), 2);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Range {
        const char* what;
        int (*set)(VAZTrackingTP&, VAZTrackingBP&, double);
        std::vector<double> refused, accepted;
    };
    const Range ranges[] = {
        {"factor",
         [](VAZTrackingTP& t, VAZTrackingBP& b, double v) {
             const int r = t.SetFrequencyFactor(v);
             EXPECT_EQ(b.SetFrequencyFactor(v), r);
             return r;
         },
         {0.0001, 0.0, -1.0, 10000.5, nan},
         {0.00011, 10000.0, 3.0}},
        {"minimal speed",
         [](VAZTrackingTP& t, VAZTrackingBP& b, double v) {
             const int r = t.SetMinimalSpeedCutoff(v);
             EXPECT_EQ(b.SetMinimalSpeedCutoff(v), r);
             return r;
         },
         {0.09, 10000.1, nan},
         {0.1, 10000.0, 2.0}},
        {"bandwidth",
         [](VAZTrackingTP&, VAZTrackingBP& b, double v) { return b.SetBandwidth(v); },
         {0.0001, -3.0, 10001.0, nan},
         {0.00011, 10000.0, 50.0}},
    };
    for (const Range& r : ranges) {
        for (double v : r.refused)
            EXPECT_EQ(r.set(tp, bp, v), -100) << r.what << " " << v;
        for (double v : r.accepted)
            EXPECT_EQ(r.set(tp, bp, v), 0) << r.what << " " << v;
    }
    EXPECT_EQ(tp.GetFrequencyFactor(), 3.0);
    EXPECT_EQ(bp.GetMinimalSpeedCutoff(), 2.0);
    EXPECT_EQ(bp.GetBandwidth(), 50.0);
    // The minimal speed sets the longest accepted interval: one period.
    EXPECT_EQ(tp.get_maximal_interval(), 500);

    for (unsigned char order : {0, 1, 3, 18, 255})
        EXPECT_EQ(tp.SetFilterOrder(order), -100) << int(order);
    EXPECT_EQ(tp.SetFilterOrder(16), 0);
    EXPECT_EQ(bp.SetFilterOrder(16), 0);
    EXPECT_EQ(bp.SetFilterOrder(64), 0);
    for (unsigned char order : {0, 63, 66})
        EXPECT_EQ(bp.SetFilterOrder(order), -100) << int(order);
    EXPECT_EQ(bp.GetFilterOrder(), 64);

    // Section damping: order 4 sin(pi/8), sin(3pi/8); order 2 sin(pi/4).
    ASSERT_EQ(tp.SetFilterOrder(4), 0);
    EXPECT_NEAR(tp.GetSectionDamping(0), std::sin(vaz_test::kPi / 8.0), 1e-15);
    EXPECT_NEAR(tp.GetSectionDamping(1), std::sin(3.0 * vaz_test::kPi / 8.0), 1e-15);
    ASSERT_EQ(tp.SetFilterOrder(2), 0);
    EXPECT_NEAR(tp.GetSectionDamping(0), std::sin(vaz_test::kPi / 4.0), 1e-15);
    // The design starts at the minimal speed's corner, bounded by 0.49 pi.
    EXPECT_NEAR(tp.GetCoefficient(), std::tan(2.0 * 3.0 * vaz_test::kPi / 1000.0), 1e-15);
    ASSERT_EQ(tp.SetMinimalSpeedCutoff(200.0), 0);
    ASSERT_EQ(tp.SetFilterOrder(4), 0);
    EXPECT_NEAR(tp.GetCoefficient(), std::tan(0.49 * vaz_test::kPi), 1e-9);

    // Band-pass pole term and gains; from a quarter of the rate on b = 0,
    // also where the tangent's angle would pass -pi/2 and wrap.
    const double b = std::tan(vaz_test::kPi / 4.0 - vaz_test::kPi * 50.0 / 1000.0);
    EXPECT_NEAR(bp.GetPoleTerm(), b, 1e-15);
    EXPECT_NEAR(bp.GetInputGain(), (1.0 - b) / 2.0, 1e-15);
    EXPECT_EQ(bp.GetPresentGain(), 0.0);
    EXPECT_NEAR(bp.GetCentreCoefficient(),
                std::cos(2.0 * 3.0 * 2.0 * vaz_test::kPi / 1000.0) * (1.0 + b), 1e-15);
    for (double bw : {250.0, 600.0, 800.0, 10000.0}) {
        ASSERT_EQ(bp.SetBandwidth(bw), 0) << bw;
        EXPECT_EQ(bp.GetPoleTerm(), 0.0) << bw;
        EXPECT_EQ(bp.GetInputGain(), 0.5) << bw;
    }
}

TEST(TrackingFilters, OnlyRealChangesRestartTheFilter) {
    // A running band-pass with state; each step either keeps or clears it.
    struct Step {
        const char* what;
        int (*change)(VAZTrackingBP&);
        bool clears;
    };
    const Step steps[] = {
        {"same order", [](VAZTrackingBP& f) { return f.SetFilterOrder(4); }, false},
        {"same bandwidth", [](VAZTrackingBP& f) { return f.SetBandwidth(100.0); }, false},
        {"factor", [](VAZTrackingBP& f) { return f.SetFrequencyFactor(3.0); }, false},
        {"minimal speed", [](VAZTrackingBP& f) { return f.SetMinimalSpeedCutoff(3.0); }, false},
        {"order", [](VAZTrackingBP& f) { return f.SetFilterOrder(6); }, true},
        {"bandwidth", [](VAZTrackingBP& f) { return f.SetBandwidth(90.0); }, true},
        {"same sample rate", [](VAZTrackingBP& f) { return f.SetSampleRate(8000.0); }, true},
        {"same frame rate", [](VAZTrackingBP& f) { return f.SetFrameRate(10.0); }, true},
    };
    const std::vector<double> x = ReferenceInput(800);
    for (const Step& s : steps) {
        Chain<VAZTrackingBP> chain(8000.0, 10.0, 1.0, 10.0, 4);
        chain.src.Deliver(PeriodicPulses(800, 80, 1), x);
        ASSERT_NE(chain.filter.GetStateValue(0, 0), 0.0);
        EXPECT_EQ(s.change(chain.filter), 0) << s.what;
        EXPECT_EQ(chain.filter.GetStateValue(0, 0) == 0.0, s.clears) << s.what;
        EXPECT_EQ(chain.filter.GetStateValue(0, 1) == 0.0, s.clears) << s.what;
    }
    // The minimal speed restarts the speed estimation but not the filter.
    Chain<VAZTrackingTP> chain(8000.0, 10.0, 1.0, 10.0, 4);
    chain.src.Deliver(PeriodicPulses(800, 80, 1), x);
    EXPECT_EQ(chain.filter.current_interval_estimation(), 80.0);
    EXPECT_EQ(chain.filter.SetMinimalSpeedCutoff(1.0), 0);
    EXPECT_EQ(chain.filter.current_interval_estimation(), 80.0);
    EXPECT_EQ(chain.filter.SetMinimalSpeedCutoff(2.0), 0);
    EXPECT_EQ(chain.filter.current_interval_estimation(), 0.0);
    EXPECT_NE(chain.filter.GetStateValue(0, 0), 0.0);
}

TEST(TrackingFilters, InputsAndTheDigitalParent) {
    const std::vector<double> x = ReferenceInput(800);
    const std::vector<std::int16_t> pulses = PeriodicPulses(800, 80, 1);

    // The pulse train from a digital parent gives the output of the pulse
    // train from the signal's own source.
    Chain<VAZTrackingBP> single(8000.0, 10.0, 1.0, 10.0, 4);
    single.src.Deliver(pulses, x);
    TachoSource sig(8000.0, 10.0, false, true), dig(8000.0, 10.0, true, false);
    VAZTrackingBP bp;
    ASSERT_EQ(sig.ConnectChildModule(&bp, kDoubleBit), 0);
    ASSERT_EQ(bp.SetFilterOrder(4), 0);
    ASSERT_EQ(bp.SetFrequencyFactor(10.0), 0);
    iirtest::Sink sink(VAZ_DT_DOUBLE);
    sink.Attach(bp);
    EXPECT_EQ(bp.SetDigitalParent(nullptr), -100);
    EXPECT_EQ(bp.SetDigitalParent(&sig), 0);
    EXPECT_EQ(bp.GetDigitalParent(), nullptr);
    EXPECT_EQ(bp.SetDigitalParent(&dig), 0);
    EXPECT_EQ(bp.GetDigitalParent(), &dig);
    EXPECT_EQ(bp.SetDigitalParent(&dig), -105);
    sig.Load({}, x);
    dig.Load(pulses, {});
    RunPass({&sig, &dig});
    EXPECT_EQ(sink.frames, 1);
    EXPECT_EQ(sink.values, single.sink.values);
    // Counts that differ: -105 and nothing published.
    sig.Load({}, x);
    dig.Load(std::vector<std::int16_t>(799, 0), {});
    sig.DistributeSynchronize();
    dig.DistributeSynchronize();
    EXPECT_EQ(bp.SignalProcessing(), -2);
    EXPECT_EQ(bp.SignalProcessing(), -105);
    EXPECT_EQ(sink.frames, 1);

    // A digital parent at another rate: the filter stays idle (0) and a
    // rate change that makes them agree again designs it.
    TachoSource slow(4000.0, 10.0, true, false);
    VAZTrackingTP tp;
    ASSERT_EQ(sig.ConnectChildModule(&tp, kDoubleBit), 0);
    iirtest::Sink tpSink(VAZ_DT_DOUBLE);
    tpSink.Attach(tp);
    ASSERT_EQ(tp.SetDigitalParent(&slow), 0);
    EXPECT_TRUE(tp.IsParentsInconsistent());
    sig.Load({}, x);
    slow.Load(std::vector<std::int16_t>(400, 0), {});
    sig.DistributeSynchronize();
    slow.DistributeSynchronize();
    EXPECT_EQ(tp.SignalProcessing(), -2);
    EXPECT_EQ(tp.SignalProcessing(), 0);
    EXPECT_EQ(tpSink.frames, 0);
    ASSERT_EQ(slow.SetSampleRate(8000.0), 0);
    ASSERT_EQ(tp.SetSampleRate(8000.0), 0);
    EXPECT_FALSE(tp.IsParentsInconsistent());

    // Missing buffers, an empty frame, the SI multiplier and the children's
    // requests.
    TachoSource noPulses(8000.0, 10.0, false, true), noSignal(8000.0, 10.0, true, false);
    VAZTrackingTP a, b;
    ASSERT_EQ(noPulses.ConnectChildModule(&a, kDoubleBit), 0);
    ASSERT_EQ(noSignal.ConnectChildModule(&b, 0), 0);
    noPulses.Load({}, x);
    EXPECT_EQ(a.SignalProcessing(), -105);
    EXPECT_EQ(b.SignalProcessing(), -105);
    Chain<VAZTrackingTP> empty(8000.0, 10.0, 1.0, 1.0, 2);
    empty.src.Deliver(std::vector<std::int16_t>{}, std::vector<double>{});
    EXPECT_EQ(empty.sink.frames, 0);

    ASSERT_EQ(empty.src.SetSIMultiplier(4.0), 0);
    empty.filter.DistributeSIMultiplier();
    EXPECT_EQ(empty.filter.GetSIMultiplier(), 4.0);
    EXPECT_EQ(empty.filter.SetSIMultiplier(9.0), 0);
    EXPECT_EQ(empty.filter.GetSIMultiplier(), 4.0);
    // A child asking for floats gets the doubles kept as well; one asking
    // only for a per-frame value does not, and the filter still runs.
    iirtest::Sink floats(VAZ_DT_FLOAT);
    floats.Attach(empty.filter);
    EXPECT_EQ(empty.filter.GetRequiredCount(VAZ_DT_DOUBLE), 2u);
    VAZTrackingTP lonely;
    ASSERT_EQ(empty.src.ConnectChildModule(&lonely, kDoubleBit), 0);
    iirtest::Sink perFrame(VAZ_DT_FRAME_DOUBLE);
    perFrame.Attach(lonely);
    EXPECT_EQ(lonely.GetRequiredCount(VAZ_DT_DOUBLE), 0u);
    empty.src.Deliver(pulses, x);
    EXPECT_EQ(perFrame.frames, 1);
    EXPECT_EQ(lonely.current_interval_estimation(), 80.0);
}

TEST(TrackingFactories, ReuseCreateAndRefuse) {
    TachoSource src(8000.0, 10.0), dig(8000.0, 10.0, true, false);
    VAZTrackingBP* bp = nullptr;
    ASSERT_EQ(VAZAutoConnect(bp, &src, &dig, 2.0, 3.0, 50.0, 6), 1);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->GetParent(), &src);
    EXPECT_EQ(bp->GetDigitalParent(), &dig);
    EXPECT_EQ(bp->GetMinimalSpeedCutoff(), 2.0);
    EXPECT_EQ(bp->GetFrequencyFactor(), 3.0);
    EXPECT_EQ(bp->GetBandwidth(), 50.0);
    EXPECT_EQ(bp->GetFilterOrder(), 6);
    // Connected asking for doubles only, under the signal's source.
    EXPECT_EQ(src.GetConnectedModuleList().back().requiredOutputs, kDoubleBit);

    struct Request {
        const char* what;
        VAZModule* digital;
        double minSpeed, factor, bandwidth;
        int order;
        bool reuses;
    };
    const Request requests[] = {
        {"same", &dig, 2.0, 3.0, 50.0, 6, true},
        {"within 1 %", &dig, 2.019, 2.971, 50.49, 6, true},
        {"speed off", &dig, 2.03, 3.0, 50.0, 6, false},
        {"factor off", &dig, 2.0, 3.1, 50.0, 6, false},
        {"bandwidth off", &dig, 2.0, 3.0, 51.0, 6, false},
        {"order", &dig, 2.0, 3.0, 50.0, 4, false},
        {"order beyond a byte", &dig, 2.0, 3.0, 50.0, 262, false},
        {"no digital parent", nullptr, 2.0, 3.0, 50.0, 6, false},
    };
    for (const Request& r : requests) {
        VAZTrackingBP* got = nullptr;
        EXPECT_EQ(VAZAutoConnect(got, &src, r.digital, r.minSpeed, r.factor, r.bandwidth, r.order),
                  r.reuses ? 0 : 1)
            << r.what;
        EXPECT_EQ(got == bp, r.reuses) << r.what;
    }
    // An order that does not fit a byte is refused, not wrapped onto 6.
    std::vector<VAZModule*> all;
    src.GetConnectedModules(VAZModuleType::VAZTrackingBP, all);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(static_cast<VAZTrackingBP*>(all[5])->GetFilterOrder(), 2);
    // The parent itself as digital parent counts as none: it matches the
    // module created without one.
    VAZTrackingBP* self = nullptr;
    EXPECT_EQ(VAZAutoConnect(self, &src, &src, 2.0, 3.0, 50.0, 6), 0);
    EXPECT_EQ(self, all[6]);
    EXPECT_EQ(self->GetDigitalParent(), nullptr);

    VAZTrackingTP* tp = nullptr;
    VAZTrackingTP* again = nullptr;
    ASSERT_EQ(VAZAutoConnect(tp, &src, &dig, 1.0, 2.0, 8), 1);
    EXPECT_EQ(tp->GetFilterOrder(), 8);
    EXPECT_EQ(tp->GetDigitalParent(), &dig);
    EXPECT_EQ(VAZAutoConnect(again, &src, &dig, 1.005, 2.01, 8), 0);
    EXPECT_EQ(again, tp);
    EXPECT_EQ(VAZAutoConnect(again, &src, &dig, 1.0, 2.0, 2), 1);
    EXPECT_NE(again, tp);
    // A requested value of 0 never matches.
    EXPECT_EQ(VAZAutoConnect(again, &src, &dig, 0.0, 2.0, 8), 1);

    // A parent that refuses the child (the speed module takes no sample
    // children): no module, -100.
    auto* speed = new VAZSpeed;
    ASSERT_EQ(src.ConnectChildModule(speed, VAZDataTypeBit(VAZ_DT_DIGITAL)), 0);
    VAZTrackingTP* refusedTP = tp;
    VAZTrackingBP* refusedBP = bp;
    EXPECT_EQ(VAZAutoConnect(refusedTP, speed, &dig, 1.0, 2.0, 8), -100);
    EXPECT_EQ(VAZAutoConnect(refusedBP, speed, &dig, 1.0, 2.0, 50.0, 8), -100);
    EXPECT_EQ(refusedTP, nullptr);
    EXPECT_EQ(refusedBP, nullptr);

    src.DisconnectAllChildModules();
    dig.DisconnectAllChildModules();
}
