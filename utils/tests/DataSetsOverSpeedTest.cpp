#include "DataSets.h"
#include "UtilsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

namespace {
// A named scope keeps these names out of the test files compiled after this one.
namespace over_speed {

// The global DataSetT is another template; these names hide it here.
using speedsets::DataSetComplexT;
using speedsets::DataSetMaxT;
using speedsets::DataSetRmsT;
using speedsets::DataSetT;
using speedsets::DegreesPerRadian;
using speedsets::EmptyMaximum;
using enum speedsets::SpeedMethod;
using Cplx = std::complex<double>;

constexpr double kInf = std::numeric_limits<double>::infinity();
using utils_test::kNaN;
// A sample rate so high that the monotone tolerance x²/fs is negligible.
constexpr double kSharp = 1e12;

// Amplitude and count of the range [x, x + dx) of one method; count 0 when
// nothing was selected.
struct Pick {
    double amplitude;
    double count;
};
Pick Range(DataSetT& set, double x, double dx, int method) {
    set.SelectRange(x, dx, method);
    return {set.GetAmplitude(), set.GetCount()};
}

// ---------------------------------------------------------------- placing

TEST(SpeedDataSet, FirstValuePutsTheOriginOnTheWidthGridBelowIt) {
    DataSetRmsT set(0.1);
    EXPECT_TRUE(set.IsEmpty(FreeAnalysis));
    set.AddAmplitude(12.345, kSharp, 1.0, 0);
    EXPECT_DOUBLE_EQ(set.GetStart(FreeAnalysis), 123 * 0.1);
    EXPECT_DOUBLE_EQ(set.GetEnd(FreeAnalysis), 123 * 0.1 + 0.1);
    EXPECT_FALSE(set.IsEmpty(FreeAnalysis));
}

TEST(SpeedDataSet, LowerSpeedPrependsBinsAndStoredBinsKeepTheirSpeeds) {
    DataSetRmsT set(0.5);
    set.AddAmplitude(10.2, kSharp, 3.0, 0);
    set.AddAmplitude(8.7, kSharp, 4.0, 0);
    EXPECT_DOUBLE_EQ(set.GetStart(FreeAnalysis), 8.5);
    EXPECT_DOUBLE_EQ(set.GetEnd(FreeAnalysis), 10.5);
    ASSERT_TRUE(set.SelectFirstFrom(10.0, FreeAnalysis));
    EXPECT_DOUBLE_EQ(set.GetAmplitude(), 3.0);
    ASSERT_TRUE(set.SelectLastBefore(10.0, FreeAnalysis));
    EXPECT_DOUBLE_EQ(set.GetAmplitude(), 4.0);
    // The two bins between them stay empty.
    EXPECT_EQ(Range(set, 9.0, 1.0, FreeAnalysis).count, 0.0);
}

TEST(SpeedDataSet, ValuesThatCannotBePlacedAreDroppedWithoutMovingTheMonotoneSpeeds) {
    DataSetRmsT set(0.1);
    set.AddAmplitude(kNaN, kSharp, 1.0, 1);
    set.AddAmplitude(kInf, kSharp, 1.0, 1);
    set.AddAmplitude(5.0, kSharp, kNaN, 1);
    set.AddAmplitude(5.0, kSharp, -kInf, 1);
    EXPECT_TRUE(set.IsEmpty(FreeAnalysis));
    EXPECT_EQ(set.LastRisingSpeed, -1.0);

    set.AddAmplitude(5.0, kSharp, 2.0, 1);
    // Bin index far beyond 32 bits from the origin.
    set.AddAmplitude(1e12, kSharp, 7.0, 1);
    EXPECT_DOUBLE_EQ(set.GetEnd(FreeAnalysis), 5.1);
    EXPECT_EQ(set.LastRisingSpeed, 5.0);

    DataSetComplexT complex(0.1);
    complex.AddAmplitudePhase(5.0, 0.0, Cplx(kNaN, 0.0), 0);
    complex.AddAmplitudePhase(5.0, 0.0, Cplx(0.0, kInf), 0);
    EXPECT_TRUE(complex.IsEmpty(FreeAnalysis));
}

// A glitched speed far from the others would stretch a bin set over billions
// of bins; beyond the span limit it is not placed, at either end, and the
// monotone speeds stay where they were.
TEST(SpeedDataSet, SpeedsThatWouldStretchTheBinsTooFarAreDropped) {
    DataSetRmsT set(0.01);
    set.AddAmplitude(20.005, kSharp, 2.0, 0);
    set.AddAmplitude(2e7, kSharp, 7.0, 1);
    set.AddAmplitude(-2e7, kSharp, 7.0, -1);
    for (int method = 0; method < 5; ++method) {
        SCOPED_TRACE(method);
        EXPECT_DOUBLE_EQ(set.GetStart(method), 20.0);
        EXPECT_DOUBLE_EQ(set.GetEnd(method), 20.01);
    }
    EXPECT_EQ(set.LastRisingSpeed, 20.005);
    EXPECT_EQ(set.LastFallingSpeed, 20.005);

    // One bin past the limit above the origin and below the end: dropped.
    DataSetComplexT complex(1.0);
    complex.AddAmplitudePhase(0.5, 0.0, Cplx(1, 0), 0);
    const auto limit = static_cast<double>(speedsets::MaxSpanBins);
    complex.AddAmplitudePhase(limit + 0.5, 0.0, Cplx(1, 0), 1);
    complex.AddAmplitudePhase(-limit + 0.5, 0.0, Cplx(1, 0), -1);
    EXPECT_DOUBLE_EQ(complex.GetEnd(FreeAnalysis), 1.0);
    EXPECT_DOUBLE_EQ(complex.GetStart(FreeAnalysis), 0.0);
    EXPECT_EQ(complex.LastRisingSpeed, 0.5);
    EXPECT_EQ(complex.LastFallingSpeed, 0.5);

    // A real run-up far from its first speed still grows the bins.
    complex.AddAmplitudePhase(1000.5, 0.0, Cplx(1, 0), 1);
    EXPECT_DOUBLE_EQ(complex.GetEnd(RunUp), 1001.0);
    EXPECT_EQ(complex.LastRisingSpeed, 1000.5);
}

// ---------------------------------------------------------------- lookups

// Width 1: bins at 10 (value 1), 12 (value 2) and 14 (value 3); 11 and 13
// empty. The values are RMS amplitudes of single entries.
struct LookupCase {
    const char* what;
    int kind; // 0 last before, 1 first from, 2 range
    double x;
    double dx;
    double amplitude; // 0 = nothing selected
};

class SpeedLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(SpeedLookup, FindsTheBinOrRange) {
    const LookupCase& c = GetParam();
    SCOPED_TRACE(c.what);
    DataSetRmsT set(1.0);
    set.AddAmplitude(10.5, kSharp, 1.0, 0);
    set.AddAmplitude(12.5, kSharp, 2.0, 0);
    set.AddAmplitude(14.5, kSharp, 3.0, 0);
    bool found = false;
    switch (c.kind) {
    case 0: found = set.SelectLastBefore(c.x, FreeAnalysis); break;
    case 1: found = set.SelectFirstFrom(c.x, FreeAnalysis); break;
    default: found = set.SelectRange(c.x, c.dx, FreeAnalysis); break;
    }
    EXPECT_EQ(found, c.amplitude != 0.0);
    EXPECT_DOUBLE_EQ(set.GetAmplitude(), c.amplitude);
}

// Just below the edge between bin 12 and the empty bin 13.
const double kBelowEdgeInTolerance = 13.0 - 0.5e-6;
const double kBelowEdgeOutOfTolerance = 13.0 - 2e-6;

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedLookup,
    ::testing::Values(
        LookupCase{"last before, on the edge of bin 2: bin 0", 0, 12.0, 0, 1.0},
        LookupCase{"last before, inside bin 2 skips its own bin", 0, 12.9, 0, 1.0},
        LookupCase{"last before, inside bin 0: nothing", 0, 10.5, 0, 0.0},
        LookupCase{"last before, below the origin: nothing", 0, 3.0, 0, 0.0},
        LookupCase{"last before, beyond the end: last bin", 0, 99.0, 0, 3.0},
        LookupCase{"last before, half a millionth below an edge counts as on it", 0,
                   kBelowEdgeInTolerance, 0, 2.0},
        LookupCase{"last before, two millionths below an edge stay below it", 0,
                   kBelowEdgeOutOfTolerance, 0, 1.0},
        LookupCase{"first from, below the origin: bin 0", 1, 2.0, 0, 1.0},
        LookupCase{"first from, empty bin 1: bin 2", 1, 11.2, 0, 2.0},
        LookupCase{"first from, beyond the last bin: nothing", 1, 15.0, 0, 0.0},
        LookupCase{"first from, within tolerance below an edge: upper bin on", 1,
                   kBelowEdgeInTolerance, 0, 3.0},
        LookupCase{"first from, beyond tolerance below an edge: own bin", 1,
                   kBelowEdgeOutOfTolerance, 0, 2.0},
        LookupCase{"range of bins 0 and 1", 2, 10.0, 2.0, 1.0},
        LookupCase{"range x and x + dx in one bin: nothing", 2, 12.1, 0.5, 0.0},
        LookupCase{"range past the end stops at the last bin", 2, 14.0, 50.0, 3.0},
        LookupCase{"range below the origin up to bin 0 only: nothing", 2, 5.0, 5.0, 0.0},
        LookupCase{"range of the empty bin 13 alone: nothing", 2, 13.0, 1.0, 0.0}),
    [](const ::testing::TestParamInfo<LookupCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST(SpeedDataSet, RangeCombinesEachRecordTypeByItsRule) {
    DataSetRmsT rms(1.0);
    rms.AddAmplitude(10.2, kSharp, 3.0, 0);
    rms.AddAmplitude(11.7, kSharp, 4.0, 0);
    const Pick r = Range(rms, 10.0, 2.0, FreeAnalysis);
    EXPECT_DOUBLE_EQ(r.amplitude, std::sqrt(12.5));
    EXPECT_EQ(r.count, 2.0);

    DataSetMaxT max(1.0);
    max.AddAmplitude(10.2, kSharp, 3.0, 0);
    max.AddAmplitude(10.4, kSharp, 1.0, 0);
    max.AddAmplitude(12.5, kSharp, 5.0, 0);
    const Pick m = Range(max, 10.0, 3.0, FreeAnalysis);
    EXPECT_DOUBLE_EQ(m.amplitude, 5.0);
    EXPECT_EQ(m.count, 3.0);

    DataSetComplexT mean(1.0);
    mean.AddAmplitudePhase(10.2, 0.0, Cplx(1.0, 1.0), 0);
    mean.AddAmplitudePhase(12.2, 0.0, Cplx(3.0, -1.0), 0);
    ASSERT_TRUE(mean.SelectRange(10.0, 3.0, FreeAnalysis));
    EXPECT_DOUBLE_EQ(mean.GetAmplitude(), 2.0);
    EXPECT_DOUBLE_EQ(mean.GetPhase(false), 0.0);
    EXPECT_EQ(mean.GetCount(), 2.0);
}

// --------------------------------------------------------- value accessors

TEST(SpeedDataSet, MeanPhaseAndAmplitude) {
    struct Case {
        std::vector<Cplx> values;
        double amplitude;
        double phase;         // positive false
        double positivePhase; // positive true
    };
    const double big = 1e300;
    const std::vector<Case> cases = {
        {{1.0, -1.0}, 0.0, 0.0, 0.0},
        {{Cplx(0, -1)}, 1.0, -90.0, 270.0},
        {{Cplx(-1, 0)}, 1.0, 180.0, 180.0},
        {{Cplx(1, 1)}, std::sqrt(2.0), 45.0, 45.0},
        // Neither overflows nor underflows.
        {{Cplx(big, big)}, std::sqrt(2.0) * big, 45.0, 45.0},
        {{Cplx(3e-300, 4e-300)}, 5e-300, std::atan2(4.0, 3.0) * DegreesPerRadian,
         std::atan2(4.0, 3.0) * DegreesPerRadian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.front());
        DataSetComplexT set(1.0);
        for (const Cplx& v : c.values)
            set.AddAmplitudePhase(20.5, 0.0, v, 0);
        ASSERT_TRUE(set.SelectFirstFrom(20.0, FreeAnalysis));
        EXPECT_NEAR(set.GetAmplitude(), c.amplitude, 1e-12 * c.amplitude);
        EXPECT_NEAR(set.GetPhase(false), c.phase, 1e-9);
        EXPECT_NEAR(set.GetPhase(true), c.positivePhase, 1e-9);
    }
}

TEST(SpeedDataSet, EmptySelectionsGiveTheEmptyValues) {
    DataSetRmsT rms(1.0);
    DataSetMaxT max(1.0);
    DataSetComplexT mean(1.0);
    rms.AddAmplitude(3.5, kSharp, 2.0, 0);
    max.AddAmplitude(3.5, kSharp, 2.0, 0);
    mean.AddAmplitudePhase(3.5, 0.0, Cplx(0, 2), 0);
    for (DataSetT* set : std::vector<DataSetT*>{&rms, &max, &mean}) {
        ASSERT_TRUE(set->SelectFirstFrom(0.0, FreeAnalysis));
        EXPECT_EQ(set->GetCount(), 1.0);
        set->ClearSelection();
        EXPECT_EQ(set->GetCount(), 0.0);
        EXPECT_EQ(set->GetPhase(true), 0.0);
        EXPECT_FALSE(set->SelectLastBefore(3.5, FreeAnalysis));
    }
    EXPECT_EQ(rms.GetAmplitude(), 0.0);
    EXPECT_EQ(mean.GetAmplitude(), 0.0);
    EXPECT_EQ(max.GetAmplitude(), EmptyMaximum);
}

// Bins of negative peaks keep their values: the first value of a bin is its
// maximum, a range starts from the first bin with a count.
TEST(SpeedDataSet, NegativeMaximaReportMagnitudeAnd180Degrees) {
    DataSetMaxT set(1.0);
    set.AddAmplitude(10.5, kSharp, -4.0, 0);
    set.AddAmplitude(10.6, kSharp, -6.0, 0);
    set.AddAmplitude(13.5, kSharp, -2.5, 0);
    ASSERT_TRUE(set.SelectFirstFrom(10.0, FreeAnalysis));
    EXPECT_DOUBLE_EQ(set.GetAmplitude(), 4.0);
    EXPECT_DOUBLE_EQ(set.GetPhase(false), 180.0);

    ASSERT_TRUE(set.SelectRange(10.0, 4.0, FreeAnalysis));
    EXPECT_DOUBLE_EQ(set.GetAmplitude(), 2.5);
    EXPECT_DOUBLE_EQ(set.GetPhase(true), 180.0);
    EXPECT_EQ(set.GetCount(), 3.0);

    set.AddAmplitude(13.2, kSharp, 1.5, 0);
    ASSERT_TRUE(set.SelectRange(13.0, 1.0, FreeAnalysis));
    EXPECT_DOUBLE_EQ(set.GetAmplitude(), 1.5);
    EXPECT_DOUBLE_EQ(set.GetPhase(false), 0.0);
}

// ----------------------------------------------------------------- methods

// Which of the five methods hold a value at the last speed of a run, as
// counts of the bin of that speed in the order of the method numbers.
struct MethodCase {
    const char* what;
    std::vector<double> speeds;
    std::vector<int> directions;
    double sampleRate;
    std::vector<double> countsAtLast; // methods 0 to 4
};

class SpeedMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(SpeedMethods, AmplitudeSetsSortEachValueIntoTheMethods) {
    const MethodCase& c = GetParam();
    SCOPED_TRACE(c.what);
    DataSetRmsT set(0.1);
    for (std::size_t i = 0; i < c.speeds.size(); ++i)
        set.AddAmplitude(c.speeds[i], c.sampleRate, 1.0, c.directions[i]);
    // The speeds lie at bin centres: the bin of the last one.
    const double binStart = c.speeds.back() - 0.05;
    for (int method = 0; method < 5; ++method) {
        SCOPED_TRACE(method);
        set.SelectRange(binStart, 0.1, method);
        EXPECT_EQ(set.GetCount(), c.countsAtLast[static_cast<std::size_t>(method)]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedMethods,
    ::testing::Values(
        // The first value counts as rising and falling; direction 0 goes to
        // both sides of the direction pair.
        MethodCase{"first value, no trend", {20.05}, {0}, kSharp, {1, 1, 1, 1, 1}},
        MethodCase{"rising", {20.05, 21.05}, {0, 1}, kSharp, {1, 0, 1, 1, 0}},
        MethodCase{"falling", {21.05, 20.05}, {0, -1}, kSharp, {0, 1, 1, 0, 1}},
        // t = 20²/4000 = 0.1: a fall of 0.15 < 2t stays monotone rising.
        MethodCase{"small fall within twice the tolerance", {20.25, 20.05}, {0, -1}, 4000.0,
                   {1, 1, 1, 0, 1}},
        // A fall of 0.35 > 2t leaves the monotone run-up ...
        MethodCase{"fall beyond twice the tolerance", {20.45, 20.05}, {0, -1}, 4000.0,
                   {0, 1, 1, 0, 1}},
        // ... until the speed comes back within 2t of the last accepted one.
        MethodCase{"back within the tolerance", {20.45, 20.05, 20.35}, {0, -1, 1}, 4000.0,
                   {1, 0, 1, 1, 0}}),
    [](const ::testing::TestParamInfo<MethodCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST(SpeedDataSet, PhaseSetsTakeNoToleranceAndOtherMethodNumbersServeAsFree) {
    DataSetComplexT set(0.1);
    set.AddAmplitudePhase(20.25, 1.0, Cplx(1, 0), 1);
    // Any fall leaves the monotone run-up, whatever the sample rate.
    set.AddAmplitudePhase(20.2499, 1.0, Cplx(1, 0), -1);
    ASSERT_TRUE(set.SelectRange(20.2, 0.1, MonotoneRunUp));
    EXPECT_EQ(set.GetCount(), 1.0);
    ASSERT_TRUE(set.SelectRange(20.2, 0.1, MonotoneCoastDown));
    EXPECT_EQ(set.GetCount(), 2.0);
    for (int method : {2, -1, 5, 99}) {
        ASSERT_TRUE(set.SelectRange(20.2, 0.1, method));
        EXPECT_EQ(set.GetCount(), 2.0) << method;
    }
    EXPECT_EQ(set.LastRisingSpeed, 20.25);
    EXPECT_EQ(set.LastFallingSpeed, 20.2499);
}

TEST(SpeedDataSet, DeletedThroughTheBase) {
    std::unique_ptr<DataSetT> set = std::make_unique<DataSetMaxT>(0.01);
    for (int i = 0; i < 1000; ++i)
        set->AddAmplitude(1.0 + 0.37 * i, 1e6, i, 1);
    EXPECT_FALSE(set->IsEmpty(RunUp));
    EXPECT_TRUE(set->IsEmpty(CoastDown));
    set.reset();
}

} // namespace over_speed
} // namespace
