// The wind-turbine channel's band chains: their make-up for the band limits,
// editions and sensors, and sines through them against the Butterworth band
// limits (and the sensor front ends) computed by scipy in
// data/make_wind3834_oracle.py.
#include "Wind3834ChannelRig.h"

#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace wind3834_chain_test {

constexpr double kPi = 3.141592653589793;

// One module of a chain as text: kind, corner(s), orders and what it cancels.
std::string Describe(VAZModule* m) {
    std::ostringstream out;
    // Six significant digits set the form the expected strings use: a corner computed as 3.56689 x
    // 10 Hz prints as 35.6689, and 0.1 prints without rounding noise.
    out.precision(6);
    // The special types are asked for before the plain ones, so a module that matches both casts
    // gets the more specific text. Swapping the branches could hide the decimation or the
    // cancelled filters.
    if (auto* d = dynamic_cast<TVRTPIIRd*>(m))
        out << "decimating low-pass " << d->GetCutOffFrequency1() << " order "
            << int(d->GetFilterOrder());
    else if (auto* c = dynamic_cast<TVRHPCancelIIR*>(m)) {
        out << "cancelling high-pass " << c->GetCutOffFrequency1() << " order "
            << int(c->GetFilterOrder()) << " integrations " << int(c->GetIntegrationOrder());
        int count = 0;
        const int* orders = nullptr;
        const double* values = nullptr;
        c->GetFiltersToCancel(count, orders, values);
        for (int i = 0; i < count; ++i)
            out << " cancels " << orders[i] << "@" << values[i];
    } else if (auto* h = dynamic_cast<TVRHPIIR*>(m))
        out << "high-pass " << h->GetCutOffFrequency1() << " order " << int(h->GetFilterOrder())
            << " integrations " << int(h->GetIntegrationOrder());
    else if (auto* l = dynamic_cast<TVRTPIIR*>(m))
        out << "low-pass " << l->GetCutOffFrequency1() << " order " << int(l->GetFilterOrder());
    else
        out << "type " << m->GetType();
    return out.str();
}

// The chain from the input (excluded) down to the band output.
std::vector<std::string> ChainOf(VAZModule* output, const VAZModule* input) {
    std::vector<std::string> chain;
    // The walk goes up the parents, so each module is put in front and the list ends up in signal
    // order, the one nearest the input first. A null output gives an empty list; if the input is
    // not an ancestor, the walk goes on to the root.
    for (VAZModule* m = output; m != nullptr && m != input; m = m->GetParent())
        chain.insert(chain.begin(), Describe(m));
    return chain;
}

// The reference values by line kind: coefficients {b0, b1, a0, a1} under the filter's name, the
// shaped samples in file order, and the gain of a band under (lower limit, upper limit, order,
// integrations, frequency).
struct OracleT {
    std::map<std::string, std::vector<double>> highpasses;
    std::vector<double> shaped;
    std::map<std::tuple<double, double, int, int, double>, double> bands;
};

const OracleT& Oracle() {
    // The file is parsed once, on the first call, and shared by the tests afterwards. If it can't
    // be opened, the loop reads nothing and the tables stay empty; Band then reports a failure for
    // its key, and a filter looked up with at() throws.
    static const OracleT oracle = [] {
        OracleT o;
        std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/wind3834_oracle.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind;
            // The first word decides how the rest of the line is read; a line of another kind is
            // skipped.
            s >> kind;
            if (kind == "highpass") {
                std::string name;
                double fs = 0, fc = 0, b0 = 0, b1 = 0, a0 = 0, a1 = 0;
                s >> name >> fs >> fc >> b0 >> b1 >> a0 >> a1;
                // The sampling rate and corner are read only to get past them. The order stored
                // here is the one Shaped indexes, with a0 at 2 and a1 at 3.
                o.highpasses[name] = {b0, b1, a0, a1};
            } else if (kind == "shaped") {
                double fs = 0, f = 0;
                int n = 0;
                s >> fs >> f >> n;
                o.shaped.resize(static_cast<std::size_t>(n));
                for (double& v : o.shaped)
                    s >> v;
            } else if (kind == "band") {
                double f1 = 0, f2 = 0, f = 0, h = 0;
                int order = 0, integrations = 0;
                s >> f1 >> f2 >> order >> integrations >> f >> h;
                o.bands[{f1, f2, order, integrations, f}] = h;
            }
        }
        return o;
    }();
    return oracle;
}

double Band(double f1, double f2, int order, int integrations, double f) {
    const auto& bands = Oracle().bands;
    // The key is compared exactly, doubles included, so a test can only ask for limits and
    // frequencies that the data file holds as the same values. A new case needs a matching line
    // there.
    auto it = bands.find({f1, f2, order, integrations, f});
    EXPECT_NE(it, bands.end()) << f1 << "-" << f2 << " at " << f;
    // A missing entry has already failed the test above; the 0.0 only avoids dereferencing the end
    // iterator and lets the test go on.
    return it != bands.end() ? it->second : 0.0;
}

// A sine through first-order digital high-passes of the oracle (in order).
std::vector<double> Shaped(double frequency, double fs, std::size_t n,
                           const std::vector<std::string>& highpasses) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = std::sin(2 * kPi * frequency * static_cast<double>(i) / fs);
    for (const std::string& name : highpasses) {
        const std::vector<double>& c = Oracle().highpasses.at(name);
        // Each filter starts from rest, so the result begins with a transient that the callers
        // must let settle before they measure.
        double xPrev = 0, yPrev = 0;
        for (double& v : x) {
            // The difference equation of a first-order filter: y = (b0 x + b1 x' - a1 y') / a0,
            // where the primes mark the previous sample.
            const double y = (c[0] * v + c[1] * xPrev - c[3] * yPrev) / c[2];
            // The filter works in place, so the unfiltered input has to be kept before v is
            // overwritten; the next filter then takes this one's output.
            xPrev = v;
            yPrev = y;
            v = y;
        }
    }
    return x;
}

// Interval RMS of the band after settling, over a whole number of periods.
double BandRms(wind3834_channel_rig::Rig& rig, int key, double settle, double measure) {
    rig.Run(settle);
    // This drops what was gathered while the filters settled, so that only the measuring time
    // counts towards the RMS.
    rig.channel().ResetValues();
    rig.Run(measure);
    // Band keys run from 14 to 16 and the index table from 0 to 2, hence the offset.
    return rig.channel().ResultValues[Pellam3834Channel::RmsValueIndex[key - 14]];
}

} // namespace wind3834_chain_test

namespace wind3834_chain_test {

TEST(Wind3834ChannelChain, ChainsFollowTheBandLimitsEditionsAndSensors) {
    // The chains are written from input to output. Where half the sampling rate is above 3.56689
    // times the upper limit, a decimating low-pass comes first: 2000 Hz input gives 1000 > 35.6689
    // for the 10 Hz bands.
    struct Case {
        const char* what;
        int type;
        double fs;
        int modeId;
        bool edition2015;
        const char* sensor;
        int key;
        std::vector<std::string> chain;
    } cases[] = {
        {"0.1-10 Hz acceleration: coupling cancelled",
         170,
         2000.0,
         137,
         false,
         "KS80",
         14,
         {"decimating low-pass 35.6689 order 14", "low-pass 10 order 2",
          "cancelling high-pass 0.1 order 2 integrations 0 cancels 1@0.1"}},
        {"2015 edition: order 3",
         170,
         2000.0,
         137,
         true,
         "KS80",
         14,
         {"decimating low-pass 35.6689 order 14", "low-pass 10 order 3",
          "cancelling high-pass 0.1 order 3 integrations 0 cancels 1@0.1"}},
        {"0.1-10 Hz velocity, recognised sensor",
         170,
         2000.0,
         104,
         false,
         "pva13",
         16,
         {"decimating low-pass 35.6689 order 14", "low-pass 10 order 2",
          "cancelling high-pass 0.1 order 2 integrations 0 cancels 1@0.1",
          "high-pass 0.03 order 4 integrations 1",
          "cancelling high-pass 0.01 order 2 integrations 0 cancels 1@0.13"}},
        {"first sensor type",
         170,
         2000.0,
         137,
         false,
         "pva55",
         14,
         {"decimating low-pass 35.6689 order 14", "low-pass 10 order 2",
          "cancelling high-pass 0.1 order 2 integrations 0 cancels 1@0.1",
          "cancelling high-pass 0.01 order 2 integrations 0 cancels 1@0.055"}},
        {"10 kHz, 2000 Hz: no decimation (5000 < 7133.78)",
         170,
         10000.0,
         138,
         false,
         "pva10",
         15,
         {"low-pass 2000 order 2", "high-pass 10 order 2 integrations 0"}},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case keeps modules of the previous mode and sensor out of the chain
        // compared here.
        wind3834_channel_rig::Rig rig({c.type, c.fs, 10.0, c.sensor});
        ASSERT_EQ(rig.Choose(c.modeId, 1, c.edition2015), 0) << c.what;
        VAZModule* output = rig.channel().Bands[c.key - 14].output;
        ASSERT_NE(output, nullptr) << c.what;
        EXPECT_EQ(ChainOf(output, &rig.input()), c.chain) << c.what;
        EXPECT_EQ(rig.channel().ChainHead, output) << c.what;
    }
}

TEST(Wind3834ChannelChain, AGearboxRunBuildsItsThreeBandsInOrder) {
    wind3834_channel_rig::Rig rig({171, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(140, 0), 0);
    Pellam3834Channel& c = rig.channel();
    for (auto& b : c.Bands)
        EXPECT_NE(b.output, nullptr);
    // The head stays at the band built last, which is key 16 at index 2 when all three are built.
    EXPECT_EQ(c.ChainHead, c.Bands[2].output);
    // Each band's endpoints hang under its own chain.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.Bands[i].rawEndpoint->GetParent(), c.Bands[i].output);
        EXPECT_GT(c.Bands[i].spectrumLength, 0);
    }
    // 8000 Hz input: half of it is above 3.56689 x 10 Hz and x 1000 Hz, not
    // above 3.56689 x 2000 Hz: bands 14 and 16 are decimated, 15 is not.
    EXPECT_EQ(ChainOf(c.Bands[0].output, &rig.input()).front(),
              "decimating low-pass 35.6689 order 14");
    EXPECT_EQ(ChainOf(c.Bands[1].output, &rig.input()).front(), "low-pass 2000 order 2");
    EXPECT_EQ(ChainOf(c.Bands[2].output, &rig.input()).front(),
              "decimating low-pass 3566.89 order 14");
}

TEST(Wind3834ChannelChain, RawRingsHoldFiftyOneSecondsAndThreeTenthsOfAPercent) {
    EXPECT_EQ(Pellam3834Channel::RawRingSize(1000.0), 51153);
    // The fraction is cut off twice: 142.857 x 51 = 7285.7 becomes 7285, and 7285 x 1003 / 1000 =
    // 7306.855 becomes 7306. Rounding down only at the end would give 7307.
    EXPECT_EQ(Pellam3834Channel::RawRingSize(142.857), 7306);
    wind3834_channel_rig::Rig rig({171, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(138, 0), 0);
    const Pellam3834BandStateT& s = rig.state.bands[1];
    EXPECT_EQ(s.rawSampleRate, 8000.0);
    EXPECT_DOUBLE_EQ(s.msPerSample, 0.125);
    // Evaluated from left to right in integers, this is 409224. Dividing 1003 by 1000 first would
    // lose the three tenths of a percent.
    EXPECT_EQ(s.rawRingSize, 8000 * 51 * 1003 / 1000);
    EXPECT_EQ(rig.channel().Bands[1].rawRingSize, s.rawRingSize);
}

TEST(Wind3834ChannelChain, AModeWithoutABandReleasesThatBandsChain) {
    wind3834_channel_rig::Rig rig({171, 2000.0, 10.0});
    ASSERT_EQ(rig.Choose(140, 0), 0);
    // The endpoint must be attached before the change of mode, or the null parents below would
    // prove nothing about the release.
    ASSERT_NE(rig.channel().Bands[0].spectrumEndpoint->GetParent(), nullptr);
    ASSERT_EQ(rig.Choose(138, 0), 0);
    const Pellam3834Channel& c = rig.channel();
    // Mode 138 uses only the band at index 1, so the two others must be without output, endpoints'
    // parents and spectrum length.
    for (int i : {0, 2}) {
        EXPECT_EQ(c.Bands[i].output, nullptr);
        EXPECT_EQ(c.Bands[i].spectrumEndpoint->GetParent(), nullptr);
        EXPECT_EQ(c.Bands[i].rawEndpoint->GetParent(), nullptr);
        EXPECT_EQ(c.Bands[i].rmsEndpoint->GetParent(), nullptr);
        EXPECT_EQ(c.Bands[i].spectrumLength, 0);
    }
    // What is left under the input is the one band's chain.
    EXPECT_NE(c.Bands[1].output, nullptr);
}

TEST(Wind3834ChannelChain, SinesInAndOutOfEachBandGiveTheBandRms) {
    // The settling time follows the lower limit: 30 to 60 s for 0.1 Hz, 1 to 2 s for 10 Hz. The
    // measuring time holds whole periods, for example 3 Hz over 2 s is 6 periods.
    struct Case {
        int modeId;
        double fs;
        double f1, f2;
        int integrations;
        double f;
        double settle, measure;
    } cases[] = {
        {137, 200.0, 0.1, 10, 0, 1.0, 30.0, 20.0},    {137, 200.0, 0.1, 10, 0, 3.0, 30.0, 20.0},
        {137, 200.0, 0.1, 10, 0, 30.0, 30.0, 20.0},   {104, 200.0, 0.1, 10, 1, 1.0, 60.0, 20.0},
        {139, 20000.0, 10, 1000, 1, 100.0, 1.0, 1.0}, {139, 20000.0, 10, 1000, 1, 3.0, 2.0, 2.0},
        {138, 20000.0, 10, 2000, 0, 150.0, 1.0, 1.0}, {138, 20000.0, 10, 2000, 0, 3.0, 2.0, 2.0},
        {147, 20000.0, 10, 5000, 0, 200.0, 1.0, 1.0}, {147, 20000.0, 10, 5000, 0, 3.0, 2.0, 2.0},
    };
    const double a = 0.5; // m/s²
    for (const Case& c : cases) {
        wind3834_channel_rig::Rig rig({170, c.fs, 10.0});
        ASSERT_EQ(rig.Choose(c.modeId, 0), 0);
        const int key = rig.mode->place;
        // The low bands cancel the input's coupling high-pass: the signal
        // carries it, as a real input's does.
        if (c.f1 < 0.9) {
            // One second more than the run is prepared: (30 + 20 + 1) s at 200 Hz are 10200
            // samples. The shared pointer in the callback keeps them alive after this block ends.
            auto x = std::make_shared<std::vector<double>>(
                Shaped(c.f, c.fs, static_cast<std::size_t>((c.settle + c.measure + 1) * c.fs),
                       {"coupling"}));
            rig.SetSamples([x, a](std::int64_t i, double) {
                // An index past the end repeats the last sample instead of reading outside the
                // vector.
                return a * (*x)[std::min(static_cast<std::size_t>(i), x->size() - 1)];
            });
        } else {
            rig.SetSine(a, c.f);
        }
        const double measured = BandRms(rig, key, c.settle, c.measure);
        // Velocity in mm/s.
        const double unit = c.integrations == 1 ? 1000.0 : 1.0;
        // The RMS of the sine times the band's gain. For mode 104 at 1 Hz the integrated sine
        // comes to about 56.3 mm/s, that is 0.5 / (2 pi) / sqrt(2) x 1000.
        const double expected =
            a / std::sqrt(2.0) * unit * Band(c.f1, c.f2, 2, c.integrations, c.f);
        const bool inBand = c.f > c.f1 && c.f < c.f2;
        SCOPED_TRACE(testing::Message() << "mode " << c.modeId << " f " << c.f);
        if (inBand) {
            EXPECT_NEAR(measured, expected, 0.01 * expected);
        } else {
            // Outside the band the digital filters fall at least as fast as
            // the analogue Butterworth, and not much faster so close to it.
            EXPECT_LT(measured, 1.01 * expected);
            EXPECT_GT(measured, 0.5 * expected);
        }
        // The velocity band is a / (2 pi f).
        if (c.integrations == 1 && inBand) {
            // This check does without the oracle, so it would also show a wrong gain or unit that
            // the test and the data file had in common.
            EXPECT_NEAR(measured, a / (2 * kPi * c.f) / std::sqrt(2.0) * 1000.0, 0.01 * measured);
        }
    }
}

TEST(Wind3834ChannelChain, ARecognisedSensorsOwnHighPassIsCancelled) {
    // The oracle's shaping is what the test applies.
    const std::vector<double> head =
        Shaped(0.3, 200.0, Oracle().shaped.size(), {"sensor013", "coupling"});
    // The size check also catches an empty table, with which the loop below would compare nothing
    // and pass.
    ASSERT_EQ(head.size(), 40u);
    for (std::size_t i = 0; i < head.size(); ++i)
        ASSERT_NEAR(head[i], Oracle().shaped[i], 1e-12);

    struct Case {
        const char* sensor;
        const char* highpass;
        double corner;
    } sensors[] = {{"pva55", "sensor0055", 0.055}, {"pva13", "sensor013", 0.13}};
    // The high-pass that takes the place of the sensor's has its corner at 0.01 Hz, a time
    // constant in the order of 1 / (2 pi 0.01) = 16 s, so 150 s are more than nine of them.
    const double a = 0.5, fs = 200.0, settle = 150.0;
    for (const Case& s : sensors)
        for (double f : {0.3, 1.0, 3.0}) {
            // A whole number of periods.
            const double measure = f == 0.3 ? 100.0 : 20.0;
            const auto n = static_cast<std::size_t>((settle + measure + 1) * fs);
            auto x =
                std::make_shared<std::vector<double>>(Shaped(f, fs, n, {s.highpass, "coupling"}));
            // The callback depends on the sample index alone and keeps no position, so both rigs
            // below get the same signal from the start.
            auto feed = [x, a](std::int64_t i, double) {
                return a * (*x)[std::min(static_cast<std::size_t>(i), x->size() - 1)];
            };
            // The sensor's corner has no part in this value: once its high-pass is cancelled, only
            // the gain of the band is left.
            const double flat = a / std::sqrt(2.0) * Band(0.1, 10, 2, 0, f);
            SCOPED_TRACE(testing::Message() << s.sensor << " f " << f);
            {
                wind3834_channel_rig::Rig rig({170, fs, 10.0, s.sensor});
                ASSERT_EQ(rig.Choose(137, 0), 0);
                rig.SetSamples(feed);
                EXPECT_NEAR(BandRms(rig, 14, settle, measure), flat, 0.01 * flat);
            }
            // Only the lowest frequency tells the two apart. At 0.3 Hz the corners 0.055 and 0.13
            // Hz take away about 1.6 and 8.2 percent, more than the 1 percent allowed; at 1 Hz the
            // smaller corner costs only 0.15 percent.
            if (f == 0.3) {
                // Another sensor's description: its high-pass stays in.
                wind3834_channel_rig::Rig rig({170, fs, 10.0, "KS80"});
                ASSERT_EQ(rig.Choose(137, 0), 0);
                rig.SetSamples(feed);
                // The gain of a first-order high-pass, 1 / sqrt(1 + (corner / f)²): for 0.13 Hz at
                // 0.3 Hz it is about 0.918.
                const double sensorGain = 1.0 / std::sqrt(1.0 + std::pow(s.corner / f, 2));
                EXPECT_NEAR(BandRms(rig, 14, settle, measure), flat * sensorGain,
                            0.01 * flat * sensorGain);
            }
        }
}

} // namespace wind3834_chain_test

namespace wind3834_chain_test {

TEST(Wind3834ChannelChain, SpectrumAveragingGoesBehindTheMagnitudeOfBandsWithADuration) {
    wind3834_channel_rig::Rig rig({171, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(138, 0), 0);
    Pellam3834Channel& c = rig.channel();
    // Kept from before the calls below, as the reference for whether something was put between the
    // magnitude and the spectrum endpoint.
    VAZModule* magnitude = c.Bands[1].magnitude;
    ASSERT_NE(magnitude, nullptr);
    ASSERT_EQ(c.Bands[1].spectrumEndpoint->GetParent(), magnitude);
    // No duration: the spectra stay unaveraged; a band without a chain too.
    rig.state.bands[1].minimumDuration = 0;
    c.ConnectSpectrumAverage(15);
    EXPECT_EQ(c.Bands[1].spectrumEndpoint->GetParent(), magnitude);
    c.ConnectSpectrumAverage(14);
    EXPECT_EQ(c.Bands[0].spectrumEndpoint->GetParent(), nullptr);
    // With a duration the same call must give magnitude, average, endpoint, in that order; the
    // parents are checked from the endpoint upwards.
    rig.state.bands[1].minimumDuration = 60;
    c.ConnectSpectrumAverage(15);
    VAZModule* average = c.Bands[1].spectrumEndpoint->GetParent();
    EXPECT_NE(dynamic_cast<VAZIvAvgMag*>(average), nullptr);
    EXPECT_EQ(average->GetParent(), magnitude);
}

TEST(Wind3834ChannelChain, RestartedIntervalsForgetTheEarlierMaximum) {
    wind3834_channel_rig::Rig rig({170, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(138, 0), 0);
    rig.SetSine(1.0, 100.0);
    rig.Run(3.0);
    Pellam3834Channel& c = rig.channel();
    EXPECT_NEAR(c.ResultValues[6], 1.0 / std::sqrt(2.0), 0.05);
    // The level falls to a tenth, so a value kept from the first three seconds would be near 0.707
    // instead of 0.0707, far outside the 5 percent allowed. No cycle runs between this and the
    // restart, so the new interval is fed the quiet sine only.
    rig.SetSine(0.1, 100.0);
    c.RestartIntervals();
    rig.Run(5.0);
    // Running RMS with a 1 s time constant: the old level has gone.
    const double now = 0.1 / std::sqrt(2.0);
    EXPECT_NEAR(c.ResultValues[6], now, 0.05 * now);
    EXPECT_NEAR(c.ResultValues[4], now, 0.05 * now);
}

} // namespace wind3834_chain_test
