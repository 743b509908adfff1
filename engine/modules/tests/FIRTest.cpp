// FIR filter modules: the built-in tap sets against their stated responses,
// the window designs against scipy (engine/tests/data/fir/reference.txt),
// the choice of built-in sets, the weighting table lookup, the setter and
// rebuild rules and the factories.
#include "../../core/tests/EngineTestSupport.h"
#include "IIRTestSupport.h"
#include "Logger.h"
#include "VAZFIR.h"
#include "VAZFIRTaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vaz_test::kDouble;

// Converts decibels to an amplitude factor, 20 dB for a factor of ten: Db(-3.8) is about 0.646 and
// Db(-58) about 0.00126.
double Db(double x) {
    return std::pow(10.0, x / 20.0);
}

// Zero-phase amplitude of a symmetric set at the relative frequency r.
double Amplitude(const double* h, int n, double r) {
    // Adds up h[k] * cos(2 pi r (k - (n - 1) / 2)). The phasor w starts at the phase of tap 0 and
    // turns by one step per tap, which avoids a cosine call for each. For n = 5 it starts two
    // steps below zero and has phase 0 at the middle tap. The sine parts cancel only for symmetric
    // taps, so symmetry must hold; the result keeps its sign.
    const std::complex<double> step = std::polar(1.0, 2.0 * vaz_test::kPi * r);
    std::complex<double> w = std::polar(1.0, -2.0 * vaz_test::kPi * r * 0.5 * (n - 1));
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        sum += h[k] * w.real();
        w *= step;
    }
    return sum;
}

double Amplitude(const VAZFIRTapSet& set, double r) {
    return Amplitude(set.taps, set.numTaps, r);
}

// Largest |A(r) - target| over count points from lo to hi.
double MaxDeviation(const VAZFIRTapSet& set, double lo, double hi, int count, double target) {
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        // Both ends are sampled, which requires a count of at least 2, since the interval is
        // divided by count - 1.
        const double r = lo + (hi - lo) * i / (count - 1);
        worst = std::max(worst, std::fabs(Amplitude(set, r) - target));
    }
    return worst;
}

// |H| on the grid k / 2^order, k = 0 .. 2^(order - 1), by one real FFT of the
// zero-padded taps (float precision is plenty for percent tolerances).
std::vector<float> MagnitudeGrid(const VAZFIRTapSet& set, int order) {
    // The transform must be at least as long as the tap set, because the taps are copied without a
    // length check. Order 17 gives 131072 points, far above the 6105 taps of the longest set used
    // here.
    const DspRealFFT* fft = DspRealFFT::ForOrder(order);
    std::vector<float> in(static_cast<std::size_t>(fft->Size()), 0.0f);
    for (int i = 0; i < set.numTaps; ++i)
        in[static_cast<std::size_t>(i)] = static_cast<float>(set.taps[i]);
    std::vector<DspCplxF> bins(in.size() / 2 + 1);
    fft->Forward(in.data(), bins.data());
    std::vector<float> mag(bins.size());
    dspcMag(bins.data(), mag.data(), static_cast<int>(bins.size()));
    return mag;
}

// Compares bit for bit, without tolerance; with an odd n the middle tap has no partner and is
// skipped. A failing assertion leaves just this helper, so the calling test goes on with its next
// check.
void ExpectSymmetric(const double* h, int n, const std::string& what) {
    for (int i = 0; i < n / 2; ++i)
        ASSERT_EQ(h[i], h[n - 1 - i]) << what << " at " << i;
}

// Source -> filter -> sink at the given rate, frames of up to rate / 10.
template <class F> struct Chain {
    // The body uses EXPECT because the ASSERT macros contain a return statement that a constructor
    // cannot compile. The filter and the sink already exist here, as their member initialisers run
    // before the body.
    explicit Chain(double fs, double frameRate = 10.0) : src(fs, frameRate) {
        EXPECT_EQ(src.ConnectChildModule(filter.get(), kDouble), 0);
        sink.Attach(*filter);
    }
    // Feeds values in frames of at most the buffer size, cycling the sizes.
    std::vector<double> Run(const std::vector<double>& x, std::vector<unsigned int> sizes = {}) {
        if (sizes.empty())
            sizes = {src.GetOBSize()};
        // Clears the collected output but not the filter. A second Run therefore returns its own
        // values only, while the delay line still holds the end of the first, which the restart
        // and failed design tests rely on.
        sink.values.clear();
        src.DeliverInFrames(x, sizes);
        return sink.values;
    }
    // Declaration order matters: members are destroyed in reverse, so the sink goes first, then
    // the filter, and the source they hang on goes last.
    iirtest::Source src;
    std::unique_ptr<F> filter = std::make_unique<F>();
    iirtest::Sink sink{VAZ_DT_DOUBLE};
};

// Fed to a filter at rest, this returns its taps one after another, so an output can be compared
// directly with a tap set. n must be at least 1, as the first value is written unconditionally.
std::vector<double> Impulse(std::size_t n) {
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    return x;
}

// The first n taps of a set; n must not exceed numTaps, because nothing here limits it.
std::vector<double> Head(const VAZFIRTapSet& set, std::size_t n) {
    return {set.taps, set.taps + n};
}

// Logged errors of the signal source, collected while a test runs.
std::vector<std::wstring> gLogged;
void CollectLog(int source, int level, wchar_t* text) {
    if (source == 1 && level == 2)
        gLogged.emplace_back(text);
}

// Installs the collector for the lifetime of the object and removes it at the end of the scope,
// even when an assertion leaves the test early. The messages go to one global list, so two
// captures must not overlap.
struct LogCapture {
    LogCapture() {
        gLogged.clear();
        // The cast hides the signature from the compiler. If the parameters of CollectLog change,
        // they have to be matched by hand with what the logger calls.
        InitLogger(reinterpret_cast<void*>(&CollectLog));
    }
    ~LogCapture() { InitLogger(nullptr); }
};

} // namespace

// ---------------------------------------------------------------------------
// Built-in sets

TEST(FIRBuiltInSets, LowpassesMeetTheirStatedResponse) {
    // Frequencies are relative to the sample rate, so 0.5 is Nyquist. passTol and the two
    // transition tolerances are linear amounts, while stopDb is in decibels and is converted at
    // the check.
    struct Case {
        const VAZFIRTapSet& set;
        int taps;
        double passEdge, passTol, stopEdge, stopDb;
        double f1, gain1, tol1; // transition values and their tolerances (factor)
        double f2, gain2, tol2;
    };
    const Case cases[] = {
        {VAZFIRLowpass64, 64, 0.14, 0.0013, 0.21, -58, 0.161, Db(-3.8), 0.006, 0.175, Db(-15),
         0.01},
        {VAZFIRLowpass101, 101, 0.095, 0.004, 0.12, -48, 0.1, 0.90, 0.005, 0.105, Db(-3.6), 0.006},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.taps) + " taps";
        ASSERT_EQ(c.set.numTaps, c.taps);
        ExpectSymmetric(c.set.taps, c.set.numTaps, what);
        EXPECT_LE(MaxDeviation(c.set, 0.0, c.passEdge, 400, 1.0), c.passTol) << what;
        EXPECT_LE(MaxDeviation(c.set, c.stopEdge, 0.5, 800, 0.0), Db(c.stopDb)) << what;
        // Two points on the slope fix where the transition lies, which the band limits alone would
        // leave open. The 64-tap set must read 0.646 within 0.006 at 0.161.
        EXPECT_NEAR(Amplitude(c.set, c.f1), c.gain1, c.tol1) << what;
        EXPECT_NEAR(Amplitude(c.set, c.f2), c.gain2, c.tol2) << what;
    }
}

TEST(FIRBuiltInSets, HighpassesMeetTheirStatedResponse) {
    // r is the relative pass edge, and at75 and at50 are the gains at 0.75 r and 0.5 r. For the
    // first set at 1000 Hz that means 0.62 at 1.05 Hz and 0.10 at 0.7 Hz.
    struct Case {
        const VAZFIRTapSet& set;
        int taps;
        double r, passTol, at75, at50, stopDb;
    };
    const Case cases[] = {
        {VAZFIRHighpassA, 2553, 0.0014, 0.01, 0.62, 0.10, -35},
        {VAZFIRHighpassB, 1887, 0.0014, 0.02, 0.63, 0.14, -29},
        {VAZFIRHighpassC, 6105, 0.00042, 0.02, 0.63, 0.14, -29},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.taps) + " taps";
        ASSERT_EQ(c.set.numTaps, c.taps);
        ExpectSymmetric(c.set.taps, c.set.numTaps, what);
        // The sum of the taps is the gain at zero frequency, so it must vanish if a constant input
        // is to be removed completely. The integrated high-pass further down depends on the same
        // property to come to an end.
        double sum = 0.0;
        for (int i = 0; i < c.set.numTaps; ++i)
            sum += c.set.taps[i];
        EXPECT_NEAR(sum, 0.0, 1e-12) << what;
        // Dense near the edge, where the ripple is largest, then up to Nyquist.
        EXPECT_LE(MaxDeviation(c.set, c.r, 20.0 * c.r, 400, 1.0), c.passTol) << what;
        const std::vector<float> mag = MagnitudeGrid(c.set, 17);
        // Must match the order 17 passed to MagnitudeGrid, since 2^17 = 131072. For r = 0.0014 the
        // loop then begins at k = 3671, the first grid point at or above 20 r, where the dense
        // check has stopped.
        const double spacing = 1.0 / 131072.0;
        double worst = 0.0;
        for (std::size_t k = 0; k < mag.size(); ++k)
            if (k * spacing >= 20.0 * c.r)
                worst = std::max(worst, std::fabs(mag[k] - 1.0));
        EXPECT_LE(worst, c.passTol) << what;
        EXPECT_LE(MaxDeviation(c.set, 0.0, 0.4 * c.r, 60, 0.0), Db(c.stopDb)) << what;
        EXPECT_NEAR(Amplitude(c.set, 0.75 * c.r), c.at75, 0.005) << what;
        EXPECT_NEAR(Amplitude(c.set, 0.5 * c.r), c.at50, 0.005) << what;
    }
}

TEST(FIRBuiltInSets, WeightingTableMatchesTheAmplitudeTable) {
    const double freqs[] = {0, 4, 8, 10, 12.5, 16, 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 200};
    // One row per weighting type, 1 to 3, with one column per frequency in freqs. The values serve
    // as divisors below, so the tolerances are relative.
    const double mean[3][16] = {
        {1.025, 1.017, 0.994, 0.975, 0.945, 0.890, 0.815, 0.723, 0.635, 0.576, 0.511, 0.464, 0.433,
         0.410, 0.408, 0.392},
        {1.016, 1.023, 1.009, 0.976, 0.906, 0.779, 0.653, 0.569, 0.491, 0.392, 0.339, 0.314, 0.284,
         0.255, 0.245, 0.253},
        {1.024, 1.024, 1.004, 0.976, 0.920, 0.816, 0.697, 0.604, 0.540, 0.436, 0.384, 0.349, 0.319,
         0.295, 0.305, 0.300},
    };
    const double rates[] = {500, 625, 750, 2000, 2500, 3000};
    const int taps[3][6] = {
        {37, 45, 55, 141, 177, 211}, {59, 73, 87, 227, 283, 339}, {53, 65, 79, 205, 255, 307}};
    for (int i = 0; i < VAZFIRWeightTableSize; ++i) {
        const VAZFIRWeightEntry& e = VAZFIRWeightTable[i];
        // The table is ordered by type and then by rate, six rates to a type. Entry 9 is thus type
        // 2 at rates[3] = 2000 Hz with 227 taps, the entry that the lookup test picks by its
        // index.
        const int type = i / 6 + 1;
        const std::string what =
            "type " + std::to_string(type) + " at " + std::to_string(rates[i % 6]);
        ASSERT_EQ(e.weightingType, type) << what;
        ASSERT_EQ(e.sampleRate, rates[i % 6]) << what;
        ASSERT_EQ(e.numTaps, taps[type - 1][i % 6]) << what;
        ExpectSymmetric(e.taps, e.numTaps, what);
        for (int k = 0; k < 16; ++k) {
            const double a = Amplitude(e.taps, e.numTaps, freqs[k] / e.sampleRate);
            // Allows 2 percent up to 125 Hz and 4 percent for the single column above that, 200
            // Hz.
            const double tol = freqs[k] <= 125.0 ? 0.02 : 0.04;
            EXPECT_NEAR(a / mean[type - 1][k], 1.0, tol) << what << " at " << freqs[k] << " Hz";
        }
    }
}

// ---------------------------------------------------------------------------
// Window designs against scipy (firwin, spectral inversion, running sums,
// lfilter), fed in frames of changing size.

TEST(FIRDesign, MatchesScipyAcrossFrames) {
    std::ifstream file(std::string(PX_TEST_DATA_DIR) + "/fir/reference.txt");
    ASSERT_TRUE(file.good()) << "reference data missing";
    // Declared outside the loop because one input line serves the cases that follow it, until
    // another input line replaces it.
    std::vector<double> input;
    std::string line;
    int cases = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "input") {
            input = iirtest::ParseNumbers(in);
            continue;
        }
        if (tag != "tp" && tag != "hp")
            continue;
        // A case takes three lines: this header with tap count, cut-off, rate, window and
        // integration order, then the taps, then the filter output.
        unsigned int n = 0;
        double fc = 0, fs = 0;
        int window = 0, integ = 0;
        in >> n >> fc >> fs >> window >> integ;
        std::string tapsLine, outLine, word;
        // The taps line is read to move on to the output line; its numbers are not compared. The
        // output line starts with a word of its own, which must be taken off before the numbers
        // are parsed.
        ASSERT_TRUE(std::getline(file, tapsLine) && std::getline(file, outLine));
        std::istringstream outStream(outLine);
        outStream >> word;
        const std::vector<double> expected = iirtest::ParseNumbers(outStream);
        const std::string what = line;

        std::vector<double> actual;
        if (tag == "tp") {
            Chain<TVRTPFIR> c(fs);
            c.filter->SetCutOffFrequency1(fc);
            c.filter->SetNumTaps(n);
            c.filter->SetWindowType(static_cast<NSP_WindowType>(window));
            // The sizes are cycled over the input and include a single value and an empty frame,
            // so the delay line has to carry over correctly whatever the split.
            actual = c.Run(input, {37, 1, 0, 45, 23});
        } else {
            Chain<TVRHPFIR> c(fs);
            c.filter->SetCutOffFrequency1(fc);
            c.filter->SetWindowType(static_cast<NSP_WindowType>(window));
            c.filter->SetIntegrationOrder(integ);
            // The tap count is set last here but before the window in the low-pass branch, so both
            // orders of the setters have to end in the right design.
            c.filter->SetNumTaps(n);
            actual = c.Run(input, {37, 1, 0, 45, 23});
        }
        iirtest::ExpectClose(actual, expected, 1e-12, what);
        ++cases;
    }
    // Guards against a data file that opens but yields too few cases, which would otherwise pass
    // without comparing much.
    EXPECT_EQ(cases, 7);
}

// ---------------------------------------------------------------------------
// Built-in sets replacing the design

TEST(FIRBuiltIn, LowpassSetsReplaceTheDesignWithinATenth) {
    // At 1000 Hz the 64-tap set belongs to 140 Hz, and a tenth either way is 126 to 154 Hz: 126.1
    // takes the set and 125.9 does not. The 101-tap set covers 90 to 110 Hz. The length must fit
    // exactly, so 63 taps at 140 Hz are designed.
    struct Case {
        unsigned int taps;
        double fc;
        const VAZFIRTapSet* set; // null: the window design
    };
    const Case cases[] = {
        {64, 126.1, &VAZFIRLowpass64},
        {64, 153.9, &VAZFIRLowpass64},
        {64, 140.0, &VAZFIRLowpass64},
        {64, 125.9, nullptr},
        {64, 154.1, nullptr},
        {101, 90.5, &VAZFIRLowpass101},
        {101, 109.5, &VAZFIRLowpass101},
        {101, 89.5, nullptr},
        {63, 140.0, nullptr},
    };
    for (const Case& c : cases) {
        Chain<TVRTPFIR> chain(1000.0);
        chain.filter->SetCutOffFrequency1(c.fc);
        chain.filter->SetNumTaps(c.taps);
        // As many values as there are taps, so the output is the complete tap set. A unit impulse
        // picks out one tap at a time without rounding, which permits the exact comparison below.
        const std::vector<double> h = chain.Run(Impulse(c.taps));
        std::vector<double> expected(c.taps);
        if (c.set != nullptr)
            expected = Head(*c.set, c.taps);
        else
            ASSERT_EQ(DspFIRDesignLowpass(c.fc / 1000.0, static_cast<int>(c.taps), DSP_FIR_WIN_HANN,
                                          expected.data()),
                      DSP_OK);
        EXPECT_EQ(h, expected) << c.taps << " taps at " << c.fc << " Hz";
    }
}

TEST(FIRBuiltIn, HighpassSetsAreChosenByLengthAndCutOff) {
    struct Case {
        unsigned int taps;
        double fc; // at 1000 Hz
        const VAZFIRTapSet* set;
    };
    // 1.45 Hz still selects a built-in set, whereas 1.6 Hz is about 14 percent above 1.4 Hz and
    // falls back to the design, although 1887 taps fit a set.
    const Case cases[] = {
        {2553, 1.4, &VAZFIRHighpassA},
        {1887, 1.45, &VAZFIRHighpassB},
        {6105, 0.42, &VAZFIRHighpassC},
        {1887, 1.6, nullptr},
    };
    for (const Case& c : cases) {
        Chain<TVRHPFIR> chain(1000.0);
        chain.filter->SetCutOffFrequency1(c.fc);
        chain.filter->SetNumTaps(c.taps);
        // The first taps are enough to tell the sets apart.
        const std::vector<double> h = chain.Run(Impulse(50));
        if (c.set != nullptr) {
            EXPECT_EQ(h, Head(*c.set, 50)) << c.taps;
        } else {
            // The designed high-pass is the inverted low-pass: the signs are flipped and 1 is
            // added at the middle tap. Tap 0 is far from the middle, index 943 of 1887, so it must
            // be exactly the negated low-pass tap.
            std::vector<double> lp(c.taps);
            DspFIRDesignLowpass(c.fc / 1000.0, static_cast<int>(c.taps), DSP_FIR_WIN_HANN,
                                lp.data());
            EXPECT_DOUBLE_EQ(h[0], -lp[0]);
        }
    }
}

// Integration turns each output tap into the sum of the taps up to that point, divided by the 1000
// Hz rate, that is, multiplied by the time step. The loop forms this sum on its own and compares
// all 2553 values.
TEST(FIRBuiltIn, IntegratedHighpassARunsOnTheRunningSums) {
    Chain<TVRHPFIR> chain(1000.0, 1.0);
    chain.filter->SetCutOffFrequency1(1.4);
    chain.filter->SetNumTaps(2553);
    chain.filter->SetIntegrationOrder(1);
    const std::vector<double> h = chain.Run(Impulse(2600));
    double sum = 0.0;
    for (int i = 0; i < 2553; ++i) {
        sum += VAZFIRHighpassA.taps[i];
        ASSERT_NEAR(h[i], sum / 1000.0, 1e-15) << i;
    }
    // The taps sum to 0, so the integrated response ends.
    for (std::size_t i = 2553; i < h.size(); ++i)
        ASSERT_NEAR(h[i], 0.0, 1e-15) << i;
}

// ---------------------------------------------------------------------------
// Weighting lookup

TEST(FIRWeight, TakesTheSetWithinATenthOfAPercent) {
    // Declared before the chain so that it also catches messages logged while the chain is built
    // and outlives the chain at the end of the test.
    LogCapture log;
    // 2001 Hz is 0.05 percent away from the 2000 Hz of the table, close enough to use that set
    // unchanged.
    Chain<TVRFIRWeight> chain(2001.0);
    EXPECT_EQ(chain.filter->GetFilterType(), 0);
    EXPECT_EQ(chain.filter->SetFilterType(2), 0);
    EXPECT_TRUE(chain.filter->HasFilter());
    const VAZFIRWeightEntry& set = VAZFIRWeightTable[9]; // type 2 at 2000 Hz
    ASSERT_EQ(set.numTaps, 227);
    // 200 of the 227 taps are compared; that is one full frame at this rate and enough to identify
    // the entry.
    const std::vector<double> h = chain.Run(Impulse(200));
    EXPECT_EQ(h, std::vector<double>(set.taps, set.taps + 200));
    EXPECT_TRUE(gLogged.empty());
}

TEST(FIRWeight, WithoutASetPublishesNothingButRunsChildren) {
    LogCapture log;
    // 1000 Hz is not among the rates of the table, so no weighting type can find a set until the
    // rate changes.
    Chain<TVRFIRWeight> chain(1000.0);
    const std::vector<double> x = iirtest::Sine(10.0, 1000.0, 100);
    // No type chosen yet: its code, nothing logged, nothing published.
    EXPECT_EQ(chain.filter->SetFilterType(0), 0);
    EXPECT_TRUE(chain.Run(x).empty());
    EXPECT_EQ(chain.sink.frames, 1);
    EXPECT_TRUE(gLogged.empty());
    // A type without a set at this rate: refused once, logged once.
    EXPECT_EQ(chain.filter->SetFilterType(2), -100);
    EXPECT_EQ(chain.filter->GetFilterType(), 2);
    EXPECT_EQ(gLogged.size(), 1u);
    EXPECT_FALSE(chain.filter->HasFilter());
    // Running without a set must not log again; the count of one is checked once more at the end.
    // The sink still receives its pass, but with no values in it.
    EXPECT_TRUE(chain.Run(x).empty());
    EXPECT_EQ(chain.sink.frames, 2);
    EXPECT_EQ(chain.filter->GetOBNumValuesAvailable(), 0u);
    // A rate with a set brings the filter back; a type above 3 selects none.
    EXPECT_EQ(chain.filter->SetSampleRate(500.0), 0);
    EXPECT_TRUE(chain.filter->HasFilter());
    // Unlike type 2 at 1000 Hz, type 4 is answered with 0 and logs nothing, yet it leaves the
    // module without a filter.
    EXPECT_EQ(chain.filter->SetFilterType(4), 0);
    EXPECT_FALSE(chain.filter->HasFilter());
    EXPECT_EQ(gLogged.size(), 1u);
}

TEST(FIRWeight, FiltersOnAcrossFrames) {
    Chain<TVRFIRWeight> chain(500.0);
    chain.filter->SetFilterType(1);
    const std::vector<double> x = iirtest::Sine(50.0, 500.0, 500);
    const std::vector<double> y = chain.Run(x, {17, 50, 0, 33});
    ASSERT_EQ(y.size(), x.size());
    // A delay of (taps - 1) / 2 samples and the set's gain at 50 Hz.
    const VAZFIRWeightEntry& set = VAZFIRWeightTable[0];
    const double gain = Amplitude(set.taps, set.numTaps, 50.0 / 500.0);
    // Starts at 100, well after the first 36 values, during which the 37 taps still reach back
    // before the signal. The delay is (37 - 1) / 2 = 18 samples, hence x[i - 18].
    for (std::size_t i = 100; i < y.size(); ++i)
        ASSERT_NEAR(y[i], gain * x[i - 18], 1e-9) << i;
}

// ---------------------------------------------------------------------------
// Setters, rebuilds and processing rules

TEST(FIRModule, DefaultsAndConstruction) {
    TVRTPFIR tp;
    TVRHPFIR hp;
    TVRFIRWeight w;
    EXPECT_EQ(tp.GetType(), 300u);
    EXPECT_EQ(hp.GetType(), 310u);
    EXPECT_EQ(w.GetType(), 333u);
    // The casts give the list one element type; three different pointer types would not let the
    // loop deduce it. The checks show that the three modules share the base defaults and have no
    // filter after construction.
    for (TVRFIR* f :
         {static_cast<TVRFIR*>(&tp), static_cast<TVRFIR*>(&hp), static_cast<TVRFIR*>(&w)}) {
        EXPECT_EQ(f->GetCutOffFrequency1(), 10.0);
        EXPECT_EQ(f->GetCutOffFrequency2(), 20.0);
        EXPECT_EQ(f->GetNumTaps(), 5);
        EXPECT_EQ(f->GetWindowType(), NSP_WIN_HANN);
        EXPECT_EQ(f->GetNativeInput(), VAZ_DT_DOUBLE);
        EXPECT_EQ(f->GetNativeOutput(), VAZ_DT_DOUBLE);
        EXPECT_EQ(f->GetRBUsage(), RB_NONE);
        EXPECT_FALSE(f->HasFilter());
    }
    EXPECT_EQ(hp.GetIntegrationOrder(), 0);
    EXPECT_EQ(w.GetFilterType(), 0);
}

TEST(FIRModule, SettersRefuseOutOfRangeValues) {
    Chain<TVRHPFIR> c(1000.0);
    TVRHPFIR& f = *c.filter;
    // Tap counts from 5 to 65535 are accepted, both ends included, and a refused count leaves the
    // old one in place.
    EXPECT_EQ(f.SetNumTaps(4), -100);
    EXPECT_EQ(f.SetNumTaps(65536), -100);
    EXPECT_EQ(f.GetNumTaps(), 5);
    EXPECT_EQ(f.SetNumTaps(65535), 0);
    EXPECT_EQ(f.SetNumTaps(5), 0);
    EXPECT_EQ(f.SetWindowType(static_cast<NSP_WindowType>(5)), -100);
    EXPECT_EQ(f.SetWindowType(static_cast<NSP_WindowType>(-1)), -100);
    EXPECT_EQ(f.SetWindowType(NSP_WIN_RECT), 0);
    EXPECT_EQ(f.GetWindowType(), NSP_WIN_RECT);
    // At 1000 Hz a cut-off must lie from 0 up to but not including 500 Hz. NaN is refused too,
    // although every ordered comparison with it is false, so the range test has to be written with
    // that in mind.
    for (double bad : {-1.0, 500.0, 600.0, std::nan("")}) {
        EXPECT_EQ(f.SetCutOffFrequency1(bad), -100) << bad;
        EXPECT_EQ(f.SetCutOffFrequency2(bad), -100) << bad;
    }
    EXPECT_EQ(f.GetCutOffFrequency1(), 10.0);
    EXPECT_EQ(f.SetCutOffFrequency1(499.9), 0);
    EXPECT_EQ(f.SetCutOffFrequency2(100.0), 0);
    EXPECT_EQ(f.GetCutOffFrequency2(), 100.0);
    EXPECT_EQ(f.SetIntegrationOrder(3), -100);
    EXPECT_EQ(f.SetIntegrationOrder(-1), -100);
    EXPECT_EQ(f.SetIntegrationOrder(2), 0);
    EXPECT_EQ(f.GetIntegrationOrder(), 2);
}

TEST(FIRModule, FailedDesignKeepsTheRunningFilter) {
    Chain<TVRTPFIR> c(1000.0);
    c.filter->SetCutOffFrequency1(100.0);
    c.filter->SetNumTaps(31);
    const std::vector<double> x = iirtest::Sine(30.0, 1000.0, 400);
    // The reference chain has the same settings and runs without interruption. Its output can only
    // equal the joined halves of the other chain if the refused design leaves both the taps and
    // the delay line alone.
    Chain<TVRTPFIR> ref(1000.0);
    ref.filter->SetCutOffFrequency1(100.0);
    ref.filter->SetNumTaps(31);
    const std::vector<double> expected = ref.Run(x);

    const std::vector<double> first(x.begin(), x.begin() + 200);
    const std::vector<double> second(x.begin() + 200, x.end());
    std::vector<double> y = c.Run(first);
    // Cut-off 0 is accepted, but the window design refuses it: the filter
    // and its delay line run on.
    EXPECT_EQ(c.filter->SetCutOffFrequency1(0.0), 0);
    EXPECT_EQ(c.filter->GetCutOffFrequency1(), 0.0);
    const std::vector<double> rest = c.Run(second);
    y.insert(y.end(), rest.begin(), rest.end());
    EXPECT_EQ(y, expected);
    // A rate at which the cut-off cannot be designed reports the design's
    // error through SetSampleRate.
    Chain<TVRTPFIR> d(1000.0);
    // The default cut-off of 10 Hz lies above half of 15 Hz, so the design fails. The new rate is
    // stored nevertheless, as the next check shows.
    EXPECT_EQ(d.filter->SetSampleRate(15.0), DSP_ERR_RANGE);
    EXPECT_EQ(d.filter->GetSampleRate(), 15.0);
}

TEST(FIRModule, RebuildsRestartTheDelayLineUnchangedCutOffsDoNot) {
    const std::vector<double> ones(100, 1.0);
    struct Case {
        const char* name;
        // A plain function pointer; the lambdas in the table convert to it because they capture
        // nothing.
        void (*touch)(TVRTPFIR&);
        bool restarts;
    };
    const Case cases[] = {
        {"same cut-off", [](TVRTPFIR& f) { f.SetCutOffFrequency1(100.0); }, false},
        {"same cut-off 2", [](TVRTPFIR& f) { f.SetCutOffFrequency2(20.0); }, false},
        {"same tap count", [](TVRTPFIR& f) { f.SetNumTaps(31); }, true},
        {"same window", [](TVRTPFIR& f) { f.SetWindowType(NSP_WIN_HANN); }, true},
        {"same rate", [](TVRTPFIR& f) { f.SetSampleRate(1000.0); }, true},
    };
    for (const Case& c : cases) {
        Chain<TVRTPFIR> chain(1000.0);
        chain.filter->SetCutOffFrequency1(100.0);
        chain.filter->SetNumTaps(31);
        // 100 ones are more than the 31 taps, so the step response has settled at 1 by the end. A
        // second run that begins with the same ramp proves that the delay line was cleared.
        const std::vector<double> first = chain.Run(ones);
        c.touch(*chain.filter);
        const std::vector<double> second = chain.Run(ones);
        // A restarted filter repeats its step response; a running one has settled.
        if (c.restarts)
            EXPECT_EQ(second, first) << c.name;
        else
            EXPECT_NEAR(second[0], 1.0, 1e-12) << c.name;
    }
}

TEST(FIRModule, EmptyFramesPublishNothingAndStillRunChildren) {
    Chain<TVRHPFIR> c(1000.0);
    // A null pointer is fine with a length of 0. The pass still travels down to the sink, which
    // counts a frame without receiving values.
    c.src.Deliver(nullptr, 0);
    EXPECT_EQ(c.sink.frames, 1);
    EXPECT_EQ(c.filter->GetOBNumValuesAvailable(), 0u);
    EXPECT_TRUE(c.sink.values.empty());
}

TEST(FIRModule, ChildrenReadDoublesAndResponsesAreTheParents) {
    Chain<TVRTPFIR> c(1000.0);
    // A second child that wants floats beside the one that takes doubles. The filter must keep its
    // double output, and both children must see the same last value up to float precision.
    iirtest::Sink floats(VAZ_DT_FLOAT);
    ASSERT_EQ(c.filter->ConnectChildModule(&floats, VAZDataTypeBit(VAZ_DT_FLOAT)), 0);
    EXPECT_EQ(c.filter->GetOBConfiguration() & kDouble, kDouble);
    c.Run(std::vector<double>(50, 2.0));
    EXPECT_EQ(floats.values.size(), 50u);
    EXPECT_FLOAT_EQ(static_cast<float>(floats.values.back()),
                    static_cast<float>(c.sink.values.back()));
    // The filter reports the responses of its parent unchanged and does not add its own gain or
    // delay to them.
    EXPECT_EQ(c.filter->GetAmplitudeResponse(100.0), c.src.GetAmplitudeResponse(100.0));
    EXPECT_EQ(c.filter->GetGroupDelay(100.0), c.src.GetGroupDelay(100.0));
    // The float sink is declared after the chain and is destroyed before it, so it has to be
    // detached while both still exist.
    c.filter->DisconnectMe(&floats);
}

// ---------------------------------------------------------------------------
// Factories

TEST(FIRFactory, ReusesMatchingChildrenAndSetsUpNewOnes) {
    iirtest::Source src(1000.0, 10.0);
    TVRHPFIR* hp = nullptr;
    ASSERT_EQ(VAZAutoConnect(hp, &src, 100.0, 31, NSP_WIN_HAMMING, 1), 1);
    EXPECT_EQ(hp->GetCutOffFrequency1(), 100.0);
    EXPECT_EQ(hp->GetNumTaps(), 31);
    EXPECT_EQ(hp->GetWindowType(), NSP_WIN_HAMMING);
    EXPECT_EQ(hp->GetIntegrationOrder(), 1);
    EXPECT_EQ(hp->GetSampleRate(), 1000.0);
    TVRHPFIR* again = nullptr;
    // Cut-offs match within about one percent: 100.9 Hz is 0.9 percent off and reuses the module,
    // while 102 Hz is 2 percent off and gets a new one. Below, 139 against 140 Hz is 0.7 percent.
    EXPECT_EQ(VAZAutoConnect(again, &src, 100.9, 31, NSP_WIN_HAMMING, 1), 0);
    EXPECT_EQ(again, hp);
    EXPECT_EQ(VAZAutoConnect(again, &src, 102.0, 31, NSP_WIN_HAMMING, 1), 1);
    EXPECT_NE(again, hp);
    TVRHPFIR* other = nullptr;
    // The integration order is part of the match, so order 0 does not reuse the module with order
    // 1 even though its other settings agree.
    EXPECT_EQ(VAZAutoConnect(other, &src, 100.0, 31, NSP_WIN_HAMMING, 0), 1);
    EXPECT_EQ(VAZAutoConnect(other, nullptr, 100.0, 31, NSP_WIN_HAMMING, 0), -100);
    EXPECT_EQ(other, nullptr);

    TVRTPFIR* tp = nullptr;
    ASSERT_EQ(VAZAutoConnect(tp, &src, 140.0, 64, NSP_WIN_HANN), 1);
    TVRTPFIR* tp2 = nullptr;
    EXPECT_EQ(VAZAutoConnect(tp2, &src, 139.0, 64, NSP_WIN_HANN), 0);
    EXPECT_EQ(tp2, tp);
    // The window and the tap count must match exactly: another window, or 65 taps in place of 64,
    // each lead to a new module.
    EXPECT_EQ(VAZAutoConnect(tp2, &src, 140.0, 64, NSP_WIN_BLACKMAN), 1);
    EXPECT_EQ(VAZAutoConnect(tp2, &src, 140.0, 65, NSP_WIN_HANN), 1);

    TVRFIRWeight* w = nullptr;
    // The weighting module needs a rate with a set in the table, so a second source at 500 Hz is
    // used in place of the 1000 Hz one.
    iirtest::Source slow(500.0, 10.0);
    ASSERT_EQ(VAZAutoConnect(w, &slow, 3), 1);
    EXPECT_EQ(w->GetFilterType(), 3);
    EXPECT_TRUE(w->HasFilter());
    TVRFIRWeight* w2 = nullptr;
    EXPECT_EQ(VAZAutoConnect(w2, &slow, 3), 0);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(VAZAutoConnect(w2, &slow, 1), 1);
    EXPECT_NE(w2, w);

    // Both sources are local objects, so their children are disconnected before the sources go out
    // of scope.
    src.DisconnectAllChildModules();
    slow.DisconnectAllChildModules();
}
