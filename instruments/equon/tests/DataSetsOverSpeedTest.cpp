/*
 * Exercises the sets that sort measured values into speed bins of fixed width, one kind keeping
 * each bin's largest value and the other its vector sum. Values enter through Add or through Load
 * from text lines, and the Select calls choose bins for which GetCount, GetAmplitude and GetPhase
 * then answer. A getter therefore reflects the latest selection, and a failed selection resets it
 * to the empty record. GetNextFrom instead hands its result back through its arguments. Saved text
 * follows the user number format, a shared setting that the tests change only through a scoped
 * guard.
 */
#include "DataSetsOverSpeed.h"

#include "Classes.h"
#include "Inihelper.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace speed_sets {

using MaxSet = equon::AmplitudeDataSetT<speedsets::MaxValueT<double>>;
using MeanSet = equon::AmplitudePhaseDataSetT<speedsets::MeanValueT<double>>;
using Cplx = std::complex<double>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The user's number format for one test, restored afterwards.
class UserFormat {
public:
    // The old settings are copied in the initializer, before the body replaces them. Reading them
    // after the set call would save the new format and leave it in force for later tests.
    explicit UserFormat(const TFormatSettings& fs) : saved_(UserFormatSettings()) {
        SetUserFormatSettings(fs);
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so a
    // failing test does not pass its format on to the next one.
    ~UserFormat() { SetUserFormatSettings(saved_); }
    // A copy would restore the saved settings a second time, possibly while another format is
    // meant to be active.
    UserFormat(const UserFormat&) = delete;
    UserFormat& operator=(const UserFormat&) = delete;

private:
    TFormatSettings saved_;
};

// Plain UTF-8 strings let a whole list be compared with one EXPECT_EQ and printed readably when it
// differs.
inline std::vector<std::string> Lines(const TStringList& lines) {
    std::vector<std::string> out;
    for (const UnicodeString& l : lines)
        out.push_back(l.ToUtf8());
    return out;
}

// The caller owns the list. A ConfigIOT receives only the raw pointer, so keep the returned
// pointer alive for as long as the config is used.
inline std::unique_ptr<TStringList> ListOf(const std::vector<std::string>& lines) {
    auto list = std::make_unique<TStringList>();
    for (const std::string& l : lines)
        list->Add(UnicodeString(l));
    return list;
}

// Loads a set from the given lines under the prefix "P".
template <class Set> void LoadFrom(Set& set, const std::vector<std::string>& lines) {
    // Declared before the config so that it is destroyed after it.
    auto list = ListOf(lines);
    ConfigIOT config(list.get());
    set.Load(config, "P");
}

} // namespace speed_sets

// The first value puts the origin on the multiple of the width at or below
// it; a value below the origin inserts empty bins in front and moves it.
TEST(EquonDataSets, FirstValueSetsTheOriginAndLowerValuesGrowTheFront) {
    // With this width 10.37 falls in bin 42 (10.37 / 0.245 = 42.3), which starts at 10.29. The
    // later 10.0 falls in bin 40 (40.8), which starts at 9.80, so bins 40 to 42 make three.
    const double w = 0.245;
    speed_sets::MaxSet rms(w);
    speed_sets::MeanSet vec(w);
    for (equon::DataSetT* s : std::initializer_list<equon::DataSetT*>{&rms, &vec}) {
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->GetBinCount(), 0);
        EXPECT_EQ(s->GetOrigin(), 0.0);
        // Without bins the set has no extent, so a scan from origin to end has nothing to visit.
        EXPECT_EQ(s->GetEnd(), s->GetOrigin());
    }
    rms.Add(10.37, 2.0);
    vec.Add(10.37, 1.0, 2.0);
    for (equon::DataSetT* s : std::initializer_list<equon::DataSetT*>{&rms, &vec}) {
        EXPECT_NEAR(s->GetOrigin(), 10.29, 1e-12);
        EXPECT_EQ(s->GetBinCount(), 1);
    }
    rms.Add(10.0, 3.0);
    vec.Add(10.0, -1.0, 0.5);
    for (equon::DataSetT* s : std::initializer_list<equon::DataSetT*>{&rms, &vec}) {
        SCOPED_TRACE(s == &rms ? "rms" : "vector");
        EXPECT_NEAR(s->GetOrigin(), 9.80, 1e-12);
        ASSERT_EQ(s->GetBinCount(), 3);
        EXPECT_NEAR(s->GetEnd(), 9.80 + 3 * w, 1e-12);
        // The new value in bin 0 (9.80 .. 10.045), the first one in bin 2.
        ASSERT_TRUE(s->SelectRange(9.80, w));
        EXPECT_EQ(s->GetCount(), 1);
        // Bin 1 exists but holds no value. A selection reports whether it found values, not
        // whether the range lies inside the set.
        EXPECT_FALSE(s->SelectRange(9.80 + w, w));
        ASSERT_TRUE(s->SelectRange(9.80 + 2 * w, w));
        EXPECT_EQ(s->GetCount(), 1);
    }
    // Exact comparison is right here: each bin received one value, which growing the front must
    // move without altering.
    EXPECT_EQ(rms.Bins().Bins()[0].Maximum, 3.0);
    EXPECT_EQ(rms.Bins().Bins()[2].Maximum, 2.0);
    EXPECT_EQ(vec.Bins().Bins()[0].Sum, speed_sets::Cplx(-1.0, 0.5));
    EXPECT_EQ(vec.Bins().Bins()[2].Sum, speed_sets::Cplx(1.0, 2.0));
}

// Random speeds (kept off the bin edges) against bins aggregated here by
// their integer bin number floor(x / w): counts, largest values and mean
// vectors of every bin, the empty bins between them included.
TEST(EquonDataSets, EveryValueLandsInItsBinAndBinsKeepMaximumAndMean) {
    // A power of two, so j * w and the bin edges are exact and the bin number computed here cannot
    // differ by rounding.
    const double w = 0.5;
    // The fixed seed repeats the same draws on each run, so a failure can be reproduced.
    std::mt19937 rng(62);
    std::uniform_int_distribution<int> binOf(20, 60);
    std::uniform_real_distribution<double> frac(0.1, 0.9), amp(0.0, 5.0);
    struct Expected {
        int n = 0;
        double max = 0.0;
        speed_sets::Cplx sum;
    };
    std::map<int, Expected> expected;
    speed_sets::MaxSet rms(w);
    speed_sets::MeanSet vec(w);
    for (int i = 0; i < 400; ++i) {
        const int j = binOf(rng);
        const double x = (j + frac(rng)) * w;
        const double a = amp(rng);
        // Shifting by 2.5 gives components of both signs, so the vectors point into all quadrants
        // and partly cancel. Both the set and the expectation use this one v.
        const speed_sets::Cplx v(amp(rng) - 2.5, amp(rng) - 2.5);
        rms.Add(x, a);
        vec.Add(x, v.real(), v.imag());
        Expected& e = expected[j];
        // The count must still be the old one here, since n == 0 marks the first value of a bin.
        // That is why it is incremented last.
        e.max = e.n == 0 ? a : std::max(e.max, a);
        e.sum += v;
        ++e.n;
    }
    // The map is ordered by bin number, so its ends are the lowest and highest filled bins. The
    // set must span exactly these and hold no spare bins outside.
    const int first = expected.begin()->first, last = expected.rbegin()->first;
    ASSERT_EQ(rms.GetBinCount(), last - first + 1);
    ASSERT_EQ(vec.GetBinCount(), last - first + 1);
    EXPECT_NEAR(rms.GetOrigin(), first * w, 1e-12);
    EXPECT_NEAR(vec.GetEnd(), (last + 1) * w, 1e-12);
    for (int j = first; j <= last; ++j) {
        SCOPED_TRACE(::testing::Message() << "bin " << j);
        const auto it = expected.find(j);
        const double x = j * w;
        const bool filled = it != expected.end();
        EXPECT_EQ(rms.SelectRange(x, w), filled);
        EXPECT_EQ(vec.SelectRange(x, w), filled);
        if (!filled) {
            EXPECT_EQ(rms.GetAmplitude(), speedsets::EmptyMaximum);
            // There is no expected entry for an empty bin, so the iterator must not be
            // dereferenced below.
            continue;
        }
        const Expected& e = it->second;
        EXPECT_EQ(rms.GetCount(), e.n);
        EXPECT_EQ(rms.GetAmplitude(), e.max);
        EXPECT_EQ(vec.GetCount(), e.n);
        const speed_sets::Cplx mean = e.sum / static_cast<double>(e.n);
        EXPECT_NEAR(vec.GetAmplitude(), std::abs(mean), 1e-12);
        // The angle gets a wider tolerance than the amplitude because the shorter the mean vector
        // is, the more a rounding error in its components turns it.
        EXPECT_NEAR(vec.GetPhase(false), std::arg(mean) * 180.0 / std::numbers::pi, 1e-9);
    }
    // A range over several bins: the largest value, the mean of all vectors.
    double max = 0.0;
    // Sums and counts are added up separately and divided once, so each value weighs the same.
    // Averaging the bin means would be wrong: one value of 4 and three values adding to 0 give 4 /
    // 4 = 1, not (4 + 0) / 2 = 2.
    speed_sets::Cplx sum;
    int n = 0;
    for (const auto& [j, e] : expected)
        if (j >= 30 && j < 40) {
            max = std::max(max, e.max);
            sum += e.sum;
            n += e.n;
        }
    // Covers 15.0 up to but not including 20.0, that is bins 30 to 39, matching the half-open
    // condition in the loop above.
    ASSERT_TRUE(rms.SelectRange(30 * w, 10 * w));
    EXPECT_EQ(rms.GetAmplitude(), max);
    EXPECT_EQ(rms.GetCount(), n);
    ASSERT_TRUE(vec.SelectRange(30 * w, 10 * w));
    EXPECT_EQ(vec.GetCount(), n);
    EXPECT_NEAR(vec.GetAmplitude(), std::abs(sum / static_cast<double>(n)), 1e-12);
}

// The phase comes from the summed vector, not from averaged angles: (1, 1) and (1, -1) add to (2,
// 0), giving amplitude 1 and phase 0. The wrapped form adds 360 to negative angles, so -135
// becomes 225, while 180 stays as it is. Vectors that cancel completely have amplitude 0 and phase
// 0.
TEST(EquonDataSets, MeanVectorPhaseInDegreesAndWrapped) {
    const struct {
        std::vector<speed_sets::Cplx> values;
        double amplitude, phase, wrapped;
    } cases[] = {
        {{{1, 1}, {1, -1}}, 1.0, 0.0, 0.0},  {{{0, -1}}, 1.0, -90.0, 270.0},
        {{{-1, 0}}, 1.0, 180.0, 180.0},      {{{-2, -2}}, std::sqrt(8.0), -135.0, 225.0},
        {{{1, 2}, {-1, -2}}, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first " << c.values[0]);
        speed_sets::MeanSet s(1.0);
        for (const auto& v : c.values)
            s.Add(5.5, v.real(), v.imag());
        ASSERT_TRUE(s.SelectFirstFrom(5.0));
        EXPECT_EQ(s.GetCount(), static_cast<int>(c.values.size()));
        EXPECT_NEAR(s.GetAmplitude(), c.amplitude, 1e-12);
        EXPECT_NEAR(s.GetPhase(false), c.phase, 1e-12);
        EXPECT_NEAR(s.GetPhase(true), c.wrapped, 1e-12);
    }
}

// An empty bin's maximum is a tiny positive number, not 0, so the first value has to replace it
// outright. Merely taking the larger of the two would leave a bin of zeros looking empty.
TEST(EquonDataSets, MaximumBinsOfZerosHoldZeroAndEmptySelectionsAreTheEmptyRecord) {
    speed_sets::MaxSet s(1.0);
    s.Add(3.2, 0.0);
    s.Add(3.7, 0.0);
    s.Add(5.5, 4.0);
    // Comes after the 4.0 and is smaller, so it must raise the count without touching the maximum.
    s.Add(5.1, 1.5);
    ASSERT_TRUE(s.SelectFirstFrom(3.0));
    EXPECT_EQ(s.GetCount(), 2);
    EXPECT_EQ(s.GetAmplitude(), 0.0);
    // A set of maxima has no direction and answers 0 for the phase.
    EXPECT_EQ(s.GetPhase(true), 0.0);
    ASSERT_TRUE(s.SelectLastBefore(6.0));
    EXPECT_EQ(s.GetAmplitude(), 4.0);
    // Bin 1 is empty: the last filled bin before bin 2 is bin 0.
    ASSERT_TRUE(s.SelectLastBefore(5.0));
    EXPECT_EQ(s.GetCount(), 2);

    EXPECT_FALSE(s.SelectFirstFrom(6.0));
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(s.GetAmplitude(), speedsets::EmptyMaximum);
    // Bin 0 runs from 3 to 4 and so does not end before 3.5. A bin counts as lying before a speed
    // only as a whole.
    EXPECT_FALSE(s.SelectLastBefore(3.5));
    // The range may reach past both ends of the set; only the bins that exist contribute, here 2 +
    // 2 values.
    EXPECT_TRUE(s.SelectRange(0.0, 10.0));
    EXPECT_EQ(s.GetCount(), 4);
    // Clears only the selected record. The bins stay, and a new selection would find them again.
    s.ClearSelection();
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(s.GetAmplitude(), speedsets::EmptyMaximum);
}

// Speeds that give no bin, values that are no numbers and speeds that would
// stretch the set past its limit leave it as it was; a kind ignores the
// other kind's values.
TEST(EquonDataSets, UnplaceableValuesLeaveTheSetAsItWas) {
    speed_sets::MaxSet rms(1e-3);
    speed_sets::MeanSet vec(1e-3);
    // Calls go through the base class so that both forms of Add, with one value and with two, can
    // be called on either kind.
    equon::DataSetT& r = rms;
    equon::DataSetT& v = vec;
    r.Add(10.0, 1.0);
    v.Add(10.0, 1.0, 1.0);
    // The bin at 10.0 is already held, so a speed this far above it would need one bin more than
    // the limit. On the low side the extra 1.0 goes a further 1000 bins beyond.
    const double span = static_cast<double>(speedsets::MaxSpanBins) * 1e-3;
    for (const double x : {speed_sets::kNaN, speed_sets::kInf, -speed_sets::kInf, 1e300,
                           10.0 + span, 10.0 - span - 1.0}) {
        SCOPED_TRACE(::testing::Message() << "x " << x);
        r.Add(x, 1.0);
        v.Add(x, 1.0, 1.0);
        EXPECT_EQ(r.GetBinCount(), 1);
        EXPECT_EQ(v.GetBinCount(), 1);
    }
    // The speed is good from here on and the value is not, so the existing bin would be hit. The
    // counts of 1 below show that nothing was added to it.
    r.Add(10.0, speed_sets::kNaN);
    r.Add(10.0, speed_sets::kInf);
    v.Add(10.0, speed_sets::kNaN, 0.0);
    v.Add(10.0, 0.0, -speed_sets::kInf);
    // The forms are swapped on purpose: two components for the set of maxima, a single amplitude
    // for the set of vectors.
    r.Add(10.0, 1.0, 1.0);
    v.Add(10.0, 1.0);
    ASSERT_TRUE(r.SelectFirstFrom(0.0));
    EXPECT_EQ(r.GetCount(), 1);
    EXPECT_EQ(r.GetAmplitude(), 1.0);
    ASSERT_TRUE(v.SelectFirstFrom(0.0));
    EXPECT_EQ(v.GetCount(), 1);
    EXPECT_NEAR(v.GetAmplitude(), std::sqrt(2.0), 1e-15);
}

// The speed check groups its bins by scanning from the origin and going on
// at the end of each bin found.
TEST(EquonDataSets, NextFromFindsTheBinStartingAtXAndAScanMeetsEachFilledBinOnce) {
    // 0.1 has no exact binary form, so repeated sums of the width can land slightly beside a bin
    // edge. The lookup has to tolerate that.
    const double w = 0.1;
    speed_sets::MeanSet s(w);
    const std::vector<int> filled = {0, 1, 4, 5, 6, 12};
    // Even bins get one value and odd bins two, so the count returned also tells whether the right
    // bin was found. The added 0.5 puts each value in the middle of its bin.
    for (const int k : filled)
        for (int i = 0; i <= k % 2; ++i)
            s.Add((50 + k + 0.5) * w, 1.0, 0.0);
    ASSERT_NEAR(s.GetOrigin(), 50 * w, 1e-12);
    // Starts at a value no lookup returns, so an output left unwritten would show up.
    int count = -1;
    double start = 0.0;
    ASSERT_TRUE(s.GetNextFrom(s.GetOrigin(), count, start));
    EXPECT_EQ(start, s.GetOrigin());
    EXPECT_EQ(count, 1);
    // At the start of bin 4 (computed as a sum of widths): bin 4, not 5.
    ASSERT_TRUE(s.GetNextFrom(s.GetOrigin() + w + w + w + w, count, start));
    EXPECT_NEAR(start, s.GetOrigin() + 4 * w, 1e-12);
    EXPECT_FALSE(s.GetNextFrom(s.GetEnd(), count, start));
    EXPECT_EQ(count, 0);

    std::vector<int> seen;
    double pos = s.GetOrigin();
    // The size condition ends the loop after one bin too many if the scan ever stops advancing.
    // The comparison below then fails instead of the test hanging.
    while (s.GetNextFrom(pos, count, start) && seen.size() <= filled.size()) {
        // Rounds rather than truncates, since the quotient for bin 4 may come out just under 4.
        seen.push_back(static_cast<int>(std::lround((start - s.GetOrigin()) / w)));
        EXPECT_EQ(count, seen.back() % 2 + 1);
        pos = start + w;
    }
    EXPECT_EQ(seen, filled);
}

// The four lines of a set, as the run files keep them, in both decimal
// separators; empty bins are written like the others.
TEST(EquonDataSets, SaveWritesValuesCountsOriginAndWidthInTheUserFormat) {
    // Vectors are stored as sums, not means: (1, -1.5) and (-0.25, -0.5) give 0.75;-2. The
    // semicolon between the parts stays unambiguous when the decimal separator is a comma. In the
    // first list the middle bin shows the empty maximum, while the last one shows 0 because a real
    // 0 was added.
    const struct {
        TFormatSettings format;
        std::vector<std::string> rms, vec;
    } cases[] = {
        {TFormatSettings::English(),
         {"RmsSet_Ch1_StateValues= 1.5 2.2250738585072E-308 0", "RmsSet_Ch1_DataCounts= 2 0 1",
          "RmsSet_Ch1_MA=10", "RmsSet_Ch1_BW=0.5"},
         {"VectorSet_Ch0_StateValues= 0.75;-2 0;0 1E-5;3", "VectorSet_Ch0_DataCounts= 2 0 1",
          "VectorSet_Ch0_MA=10", "VectorSet_Ch0_BW=0.5"}},
        {TFormatSettings::German(),
         {"RmsSet_Ch1_StateValues= 1,5 2,2250738585072E-308 0", "RmsSet_Ch1_DataCounts= 2 0 1",
          "RmsSet_Ch1_MA=10", "RmsSet_Ch1_BW=0,5"},
         {"VectorSet_Ch0_StateValues= 0,75;-2 0;0 1E-5;3", "VectorSet_Ch0_DataCounts= 2 0 1",
          "VectorSet_Ch0_MA=10", "VectorSet_Ch0_BW=0,5"}},
    };
    for (const auto& c : cases) {
        speed_sets::UserFormat format(c.format);
        speed_sets::MaxSet rms(0.5);
        rms.Add(10.2, 1.5);
        rms.Add(10.4, 0.25);
        rms.Add(11.3, 0.0);
        speed_sets::MeanSet vec(0.5);
        vec.Add(10.2, 1.0, -1.5);
        vec.Add(10.4, -0.25, -0.5);
        vec.Add(11.3, 1e-5, 3.0);
        TStringList lines;
        rms.Save(&lines, "RmsSet_Ch1");
        EXPECT_EQ(speed_sets::Lines(lines), c.rms);
        // Save adds to whatever the list holds, so the first set's lines have to go before the
        // second is compared.
        lines.Clear();
        vec.Save(&lines, "VectorSet_Ch0");
        EXPECT_EQ(speed_sets::Lines(lines), c.vec);
    }
}

TEST(EquonDataSets, SetWithoutBinsWritesEmptyListsAndReadsBackWithoutBins) {
    speed_sets::MeanSet s(0.25);
    TStringList lines;
    s.Save(&lines, "P");
    EXPECT_EQ(speed_sets::Lines(lines),
              (std::vector<std::string>{"P_StateValues=", "P_DataCounts=", "P_MA=0", "P_BW=0.25"}));
    // Starts with a different width, so the 0.25 checked below can only come from the lines.
    speed_sets::MeanSet back(1.0);
    ConfigIOT config(&lines);
    back.Load(config, "P");
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_EQ(back.Bins().Width(), 0.25);
    EXPECT_EQ(back.GetEnd(), back.GetOrigin());
}

// Written under one separator and read under either, a set gives back its
// bins (to the 15 digits written), its width and its origin.
TEST(EquonDataSets, SavedSetsReadBackUnderEitherSeparator) {
    const TFormatSettings formats[] = {TFormatSettings::English(), TFormatSettings::German()};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> speed(12.0, 40.0), amp(-3.0, 3.0);
    speed_sets::MaxSet rms(0.245);
    speed_sets::MeanSet vec(0.245);
    for (int i = 0; i < 200; ++i) {
        const double x = speed(rng);
        // Small maxima make an absolute tolerance meaningless, which is why they are compared
        // relative to their size below.
        rms.Add(x, std::abs(amp(rng)) * 1e-3);
        vec.Add(x, amp(rng), amp(rng));
    }
    for (const auto& written : formats)
        for (const auto& read : formats) {
            SCOPED_TRACE(::testing::Message()
                         << "written with '" << static_cast<char>(written.DecimalSeparator)
                         << "', read with '" << static_cast<char>(read.DecimalSeparator) << "'");
            TStringList lines;
            {
                // Lives only within this block, so the writing format is undone before the reading
                // one is installed.
                speed_sets::UserFormat f(written);
                rms.Save(&lines, "RmsSet_Ch0");
                vec.Save(&lines, "VectorSet_Ch0");
            }
            speed_sets::UserFormat f(read);
            ConfigIOT config(&lines);
            speed_sets::MaxSet rms2(1.0);
            speed_sets::MeanSet vec2(1.0);
            rms2.Load(config, "RmsSet_Ch0");
            vec2.Load(config, "VectorSet_Ch0");
            EXPECT_EQ(rms2.Bins().Width(), 0.245);
            EXPECT_NEAR(rms2.GetOrigin(), rms.GetOrigin(), 1e-13);
            EXPECT_NEAR(vec2.GetOrigin(), vec.GetOrigin(), 1e-13);
            ASSERT_EQ(rms2.GetBinCount(), rms.GetBinCount());
            ASSERT_EQ(vec2.GetBinCount(), vec.GetBinCount());
            for (int i = 0; i < rms.GetBinCount(); ++i) {
                const auto& a = rms.Bins().Bins()[i];
                const auto& b = rms2.Bins().Bins()[i];
                EXPECT_EQ(b.Count, a.Count);
                // Fifteen significant digits leave a relative error of at most 5e-15, within this
                // bound.
                EXPECT_NEAR(b.Maximum, a.Maximum, 1e-14 * std::abs(a.Maximum));
                const auto& p = vec.Bins().Bins()[i];
                const auto& q = vec2.Bins().Bins()[i];
                EXPECT_EQ(q.Count, p.Count);
                EXPECT_NEAR(q.Sum.real(), p.Sum.real(), 1e-12);
                EXPECT_NEAR(q.Sum.imag(), p.Sum.imag(), 1e-12);
            }
            // A scan of the read set meets the same bins.
            int n1 = 0, n2 = 0;
            double s1 = 0, s2 = 0;
            // Both sets are asked with the same position, although their origins may differ by a
            // rounding error. The lookup must still settle on the same bin in each.
            for (double pos = vec.GetOrigin(); vec.GetNextFrom(pos, n1, s1); pos = s1 + 0.245) {
                ASSERT_TRUE(vec2.GetNextFrom(pos, n2, s2));
                EXPECT_EQ(n2, n1);
                EXPECT_NEAR(s2, s1, 1e-12);
            }
        }
}

// Damaged lines: no bins when values and counts differ in number, an
// unreadable item takes its default, width and origin only when usable.
TEST(EquonDataSets, LoadOfDamagedLinesKeepsWhatCannotBeRead) {
    // A key missing from the lines leaves the set's starting width of 1 or origin of 0. The two
    // are read independently of the bins, so they are taken even when the lists are rejected.
    // Either decimal separator is accepted, even mixed within one set, as in 7,5 and 0.5. An
    // origin may be negative, but a width has to be finite and above 0.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<double> values; // maxima of the bins read
        std::vector<int> counts;
        double width, origin;
    } cases[] = {
        {"complete",
         {"P_StateValues= 1 2 3", "P_DataCounts= 1 0 4", "P_MA=7,5", "P_BW=0.5"},
         {1, 2, 3},
         {1, 0, 4},
         0.5,
         7.5},
        {"lengths differ",
         {"P_StateValues= 1 2 3", "P_DataCounts= 1 4", "P_MA=7", "P_BW=2"},
         {},
         {},
         2.0,
         7.0},
        {"no values", {"P_StateValues=", "P_DataCounts= 1", "P_MA=3"}, {}, {}, 1.0, 3.0},
        {"blanks", {"P_StateValues=   1    2 ", "P_DataCounts=2  3"}, {1, 2}, {2, 3}, 1.0, 0.0},
        {"bad values take the one before",
         {"P_StateValues= x 4 y z 0,5", "P_DataCounts= 1 1 1 1 1"},
         {speedsets::EmptyMaximum, 4, 4, 4, 0.5},
         {1, 1, 1, 1, 1},
         1.0,
         0.0},
        {"counts truncated, unreadable ones 0",
         {"P_StateValues= 1 1 1 1", "P_DataCounts= 2.7 abc 1e3 -0.5"},
         {1, 1, 1, 1},
         {2, 0, 1000, 0},
         1.0,
         0.0},
        {"negative counts and counts beyond 32 bits are no counts",
         {"P_StateValues= 1 1 1", "P_DataCounts= -3 5e9 6"},
         {1, 1, 1},
         {0, 0, 6},
         1.0,
         0.0},
        {"width not above 0", {"P_MA=abc", "P_BW=0"}, {}, {}, 1.0, 0.0},
        {"negative width", {"P_BW=-2", "P_MA=-4"}, {}, {}, 1.0, -4.0},
        {"width no number", {"P_BW=1e999"}, {}, {}, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        speed_sets::MaxSet s(1.0);
        speed_sets::LoadFrom(s, c.lines);
        // Has to stop the test on a mismatch, because the loop indexes the bins by the expected
        // number.
        ASSERT_EQ(s.GetBinCount(), static_cast<int>(c.values.size()));
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(s.Bins().Bins()[i].Maximum, c.values[i]) << "bin " << i;
            EXPECT_EQ(s.Bins().Bins()[i].Count, c.counts[i]) << "bin " << i;
        }
        EXPECT_EQ(s.Bins().Width(), c.width);
        EXPECT_EQ(s.GetOrigin(), c.origin);
    }
}

// Unlike maxima, an unreadable vector part becomes 0 instead of repeating the item before. The
// lone 3 has no semicolon and gives (0, 0), not a real part of 3. Items are split at blanks, so "3
// ;4" is two items.
TEST(EquonDataSets, LoadOfVectorBinsReadsBothSumsAndZeroForUnreadableOnes) {
    speed_sets::MeanSet s(1.0);
    speed_sets::LoadFrom(s,
                         {"P_StateValues= 1,5;-2 a;b 3 ;4 0.25;1e-3", "P_DataCounts= 1 1 1 1 2"});
    ASSERT_EQ(s.GetBinCount(), 5);
    // ";4" has an empty real part: 0 by default, the imaginary part read.
    const speed_sets::Cplx expected[] = {{1.5, -2}, {0, 0}, {0, 0}, {0, 4}, {0.25, 1e-3}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.Bins().Bins()[i].Sum, expected[i]) << "bin " << i;
    // The bins read start at origin 0 with width 1, so speed 4.0 picks the last one. Its sum
    // (0.25, 1e-3) is divided by its count of 2.
    ASSERT_TRUE(s.SelectFirstFrom(4.0));
    EXPECT_NEAR(s.GetAmplitude(), std::abs(speed_sets::Cplx(0.125, 5e-4)), 1e-15);
}

// Bins read go behind those held; counts whose sum a range lookup could not
// hold are not taken, so a lookup over the whole set stays exact.
TEST(EquonDataSets, LoadAppendsBehindHeldBinsAndKeepsTheSumOfCountsInRange) {
    speed_sets::MaxSet s(1.0);
    // This one value counts towards the limit too: 1 + 2000000000 fits in 32 bits, a second
    // 2000000000 does not and becomes 0, and 147483646 then brings the total to exactly
    // 2147483647.
    s.Add(2.5, 1.0);
    speed_sets::LoadFrom(s,
                         {"P_StateValues= 7 8 9", "P_DataCounts= 2000000000 2000000000 147483646"});
    ASSERT_EQ(s.GetBinCount(), 4);
    // The lines give no origin, so the held one stays and the three bins read cover the speeds
    // from 3 to 6.
    EXPECT_EQ(s.GetOrigin(), 2.0);
    EXPECT_EQ(s.Bins().Bins()[1].Count, 2000000000);
    EXPECT_EQ(s.Bins().Bins()[2].Count, 0);
    EXPECT_EQ(s.Bins().Bins()[3].Count, 147483646);
    ASSERT_TRUE(s.SelectRange(0.0, 100.0));
    EXPECT_EQ(s.GetCount(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(s.GetAmplitude(), 9.0);
}
