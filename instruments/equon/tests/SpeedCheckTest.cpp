// The speed check: ramp advice, bin placement of speeds, the per-cycle
// collection, and the evaluation of a synthetic run-up into rated and ranked
// speed ranges.
#include "Chart.h"
#include "Controls.h"
#include "Formathelper.h"
#include "Grids.h"
#include "SpeedCheck.h"
#include "StdCtrls.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace speed_check {

constexpr double Pi = 3.14159265358979323846;

// The measurement panel's view of its run: the collection's planes, a fixed
// range and deviation, speeds shown in Hz.
class Source : public SpeedCheckSourceT {
public:
    // The collection and the unit are kept as plain pointers and are not owned, so both must
    // outlive the source. With the unit left at null the tests expect speeds and headings in Hz.
    Source(SpeedCheckCollectionT* collection, int planes, double deviation,
           const BalanceQuantityT* unit = nullptr)
        : collection_(collection), planes_(planes), deviation_(deviation), unit_(unit) {}
    SpeedRangeT GetSpeedRange() const override { return collection_->Range(); }
    // The planes are fetched from the collection on each call rather than stored here, with the
    // plane count fixed at construction.
    SpeedCheckPlanesT GetPlanes() const override { return collection_->Planes(planes_); }
    double GetSpeedDeviation() const override { return deviation_; }
    const BalanceQuantityT* GetSpeedUnit() const override { return unit_; }

private:
    SpeedCheckCollectionT* collection_;
    int planes_;
    double deviation_;
    const BalanceQuantityT* unit_;
};

// Builds the byte stream AddSpeedRecords takes: one record of 16 bytes per speed, the speed as a
// double in the first 8 bytes and zeros in the rest. The second speed therefore starts at byte 16.
// The copy goes through memcpy because the buffer is a plain byte array.
std::vector<unsigned char> SpeedRecords(const std::vector<double>& speeds) {
    std::vector<unsigned char> bytes(speeds.size() * 16, 0);
    for (std::size_t i = 0; i < speeds.size(); ++i)
        std::memcpy(bytes.data() + i * 16, &speeds[i], sizeof(double));
    return bytes;
}

// The amplitude must not be negative, as std::polar is not defined for that. Degrees may exceed
// 360, since only the resulting direction counts.
std::complex<double> Polar(double amplitude, double degrees) {
    return std::polar(amplitude, degrees * Pi / 180.0);
}

// A run-up from 5 to 45 Hz in bins of 0.2 Hz, twelve revolutions per bin,
// six per display cycle, a steady overall level of 2 on both planes.
// Plane A: phase 10° with amplitude 0.1 below 20 Hz; from 20 to 24 Hz the
// phase turns by 40° per bin (a resonance); above, amplitude 1 and a phase
// drifting by 1.05° per Hz from 190°. Plane B (amplitude a tenth of A's)
// sits at 350° below 12 Hz and at 10° above: 20° apart across 0°.
struct RunUp {
    static constexpr double Level = 2.0;
    static constexpr int Bins = 200;
    static constexpr int PerBin = 12;
    // Must divide PerBin without remainder: the constructor feeds PerBin / PerCycle cycles per
    // bin, here two, while ShareOf weights each bin with the full PerBin.
    static constexpr int PerCycle = 6;

    // Bin 0 starts at 5.0 Hz and bin 199 at 44.8 Hz, so the last bin ends at 45.0 Hz, the upper
    // limit given to Start.
    static double BinStart(int b) { return 5.0 + 0.2 * b; }
    static std::complex<double> PlaneA(int b) {
        const double s = BinStart(b);
        // The bin start is a rounded sum and may land a hair beside 20.0. The margin of 1e-9 puts
        // bin 75 firmly on the upper side, and the limits at 24 and 12 Hz are guarded in the same
        // way.
        if (s < 20.0 - 1e-9)
            return Polar(0.1, 10.0);
        if (s < 24.0 - 1e-9)
            return Polar(1.0, 10.0 + 40.0 * (b - 74));
        // The phase has moved by 4.83° at 28.6 Hz, by 14.91° at 38.2 Hz and by 21.84° at 44.8 Hz.
        // The expected range limits of the evaluation test follow from these values.
        return Polar(1.0, 190.0 + 1.05 * (s - 24.0));
    }
    static std::complex<double> PlaneB(int b) {
        // The amplitude is taken from plane A's vector, so it follows that plane's change at 20
        // Hz: 0.01 below and 0.1 above.
        return BinStart(b) < 12.0 - 1e-9 ? 0.1 * Polar(std::abs(PlaneA(b)), 350.0)
                                         : 0.1 * Polar(std::abs(PlaneA(b)), 10.0);
    }

    RunUp() {
        // Start has to come before the first cycle, because it sets the speed range and the number
        // of planes the data is sorted into.
        collection.Start(SpeedCheckRange(5.0, 45.0), 2);
        for (int b = 0; b < Bins; ++b)
            for (int c = 0; c < PerBin / PerCycle; ++c) {
                std::vector<double> speeds;
                std::vector<std::complex<double>> a, bb;
                for (int k = 0; k < PerCycle; ++k) {
                    // Numbers the revolutions of a bin through both cycles: 0 to 5 in the first, 6
                    // to 11 in the second.
                    const int n = c * PerCycle + k;
                    // Half a step of offset keeps the speeds off the bin edges. In bin 0 they run
                    // from 5.0083 to 5.1917 Hz, so rounding cannot push one into a neighbouring
                    // bin.
                    speeds.push_back(BinStart(b) + 0.2 * (n + 0.5) / PerBin);
                    a.push_back(PlaneA(b));
                    bb.push_back(PlaneB(b));
                }
                const auto bytes = SpeedRecords(speeds);
                // The speeds must be in place before ProcessVibration, which pairs vector k with
                // speed k and leaves the speed list empty for the next cycle.
                collection.AddSpeedRecords(bytes.data(), bytes.size());
                std::vector<SpeedCheckChannelCycleT> channels(2);
                // The fields in order: the vectors, their scale factor, whether a level is
                // present, the level, and the scale factor of the level.
                channels[0] = {&a, 1.0, true, Level, 1.0};
                channels[1] = {&bb, 1.0, true, Level, 1.0};
                collection.ProcessVibration(true, channels, 0);
            }
    }

    // The share the rule gives over the bins [start, end): the mean vector
    // of a plane's revolutions there as RMS, halved once more, against the
    // largest combined level sqrt(2) x Level.
    static double ShareOf(std::complex<double> (*plane)(int), double start, double end) {
        std::complex<double> sum;
        int n = 0;
        for (int b = 0; b < Bins; ++b)
            if (BinStart(b) > start - 1e-6 && BinStart(b) < end - 1e-6) {
                // Vectors are added, not amplitudes, so a phase drift within the band makes the
                // mean shorter and lowers the share a little.
                sum += static_cast<double>(PerBin) * plane(b);
                n += PerBin;
            }
        const double a = std::abs(sum / static_cast<double>(n)) / 2.0;
        // A steady vector of amplitude 1 gives 0.5 / 2.828 = 17.7 %, one of 0.1 gives 1.77 %. The
        // rating separates these two at 10 %.
        return std::min(100.0, a / (std::sqrt(2.0) * Level) * 100.0);
    }
    static double ShareA(double start, double end) { return ShareOf(PlaneA, start, end); }

    SpeedCheckCollectionT collection;
};

using Ranges = std::vector<std::pair<double, double>>;

// Keeps the order of the areas and includes those that are not complete, so a comparison also
// notices a range too many.
Ranges RangesOf(const EvaluationT& e) {
    Ranges r;
    for (const AreaT& a : e.Areas)
        r.emplace_back(a.Start, a.End);
    return r;
}

// A failed ASSERT leaves this helper but not the test that called it. The size is asserted first
// so that the loop cannot index past the end of a shorter list.
void ExpectRanges(const Ranges& actual, const Ranges& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << what << " range " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << what << " range " << i;
    }
}

} // namespace speed_check

TEST(SpeedCheckAdvice, RampDurationsAndWidthsFollowTheRange) {
    struct Case {
        double fmin, fmax, a;
        double width, duration;
        const char* text;
    };
    // The width is the speed span over the third number: (50 - 1) / 20 = 2.45 and (50 - 1) / 200 =
    // 0.245. The text is the duration rounded to whole seconds, so 321.29 s reads as 5 min, 21 s.
    const Case cases[] = {
        {1.0, 50.0, 20.0, 2.45, 11.59, "12 s"},
        {1.0, 50.0, 200.0, 0.245, 321.29, "5 min, 21 s"},
        // The width is raised from 0.0095 to 0.01 Hz.
        {0.1, 2.0, 200.0, 0.01, 143.0 * 60 + 56, "143 min, 56 s"},
        // c is limited from 20 to 10.
        {10.0, 50.0, 20.0, 2.0, 17.0, "17 s"},
        {10.0, 50.0, 200.0, 0.2, 196.0, "3 min, 16 s"},
    };
    for (const Case& c : cases) {
        const RampAdviceT advice = SpeedCheckRampAdvice(c.fmin, c.fmax, c.a);
        EXPECT_NEAR(advice.Width, c.width, 1e-12) << c.fmin << ".." << c.fmax << " a " << c.a;
        // Three of the five durations are known here to whole seconds, hence the margin of 0.5 s.
        // The two with decimals are checked more closely after the loop.
        EXPECT_NEAR(advice.Duration, c.duration, 0.5) << c.fmin << ".." << c.fmax << " a " << c.a;
        EXPECT_EQ(advice.Text, UnicodeString(c.text)) << c.fmin << ".." << c.fmax << " a " << c.a;
    }
    EXPECT_NEAR(SpeedCheckRampAdvice(1.0, 50.0, 20.0).Duration, 11.59, 0.005);
    EXPECT_NEAR(SpeedCheckRampAdvice(1.0, 50.0, 200.0).Duration, 321.29, 0.005);

    const SpeedRangeT range = SpeedCheckRange(1.0, 50.0);
    // The fast width is a twentieth of the span and the exact width a two-hundredth, the same
    // widths as in the first two cases above.
    EXPECT_DOUBLE_EQ(range.wFast, 2.45);
    EXPECT_DOUBLE_EQ(range.wExact, 0.245);
}

TEST(SpeedCheckAdvice, SpeedsNearABinEdgeStayOnTheirSide) {
    const double w = 0.245;
    // The margin kept from the lower bin edge, a millionth of the bin width. Without it k * w / w
    // could round to just under k and the speed would fall into the bin below.
    const double lo = 1e-6 * w;
    for (int k : {1, 7, 40, 203}) {
        const double edge = k * w;
        const double onEdge = SpeedCheckBinSpeed(edge, w);
        // Half a margin under the upper edge is the closest approach tested from that side.
        // Lifting this speed as well would carry it into bin k + 1.
        const double below = SpeedCheckBinSpeed((k + 1) * w - lo / 2.0, w);
        EXPECT_EQ(static_cast<int>(std::floor(onEdge / w)), k) << k;
        // The allowed error grows with k because the rounding error of k * w does.
        EXPECT_NEAR(onEdge, edge + lo, 1e-15 * k + 1e-15) << k;
        EXPECT_EQ(static_cast<int>(std::floor(below / w)), k) << k;
        // Away from the edges a speed is kept as it is.
        EXPECT_EQ(SpeedCheckBinSpeed(edge + w / 2.0, w), edge + w / 2.0) << k;
    }
}

TEST(SpeedCheckRating, RatingsFromToleranceShareAndWidth) {
    struct Case {
        int tolerance;
        double share, start, end;
        int worst;
        double mean;
    };
    // q0 = 0.02: q = relative width / 0.02.
    const Case cases[] = {
        {0, 50.0, 10.0, 12.0, 0, 0.0},        // q 9.1
        {0, 5.0, 10.0, 12.0, 1, 1.0 / 3.0},   // share below 10 %
        {1, 0.5, 10.0, 12.0, 2, 1.0},         // share below 1 %
        {2, 0.05, 10.0, 12.0, 3, 5.0 / 3.0},  // share below 0.1 %
        {0, 50.0, 10.0, 10.3, 1, 1.0 / 3.0},  // q 1.48
        {0, 50.0, 10.0, 10.15, 2, 2.0 / 3.0}, // q 0.74
        {0, 50.0, 10.0, 10.05, 3, 1.0},       // q 0.25
        {0, 0.0, 10.0, 12.0, 3, 1.0},         // no share
    };
    for (const Case& c : cases) {
        AreaT area;
        area.ToleranceClass = c.tolerance;
        area.Share = c.share;
        area.Start = c.start;
        area.End = c.end;
        // Rate writes its result into the area it is given, so class, share and both limits must
        // be set beforehand.
        AreaT::Rate(area, 0.02);
        EXPECT_EQ(area.WorstRating, c.worst) << c.share << " " << c.end;
        EXPECT_NEAR(area.MeanRating, c.mean, 1e-12) << c.share << " " << c.end;
    }
}

TEST(SpeedCheckCollection, VectorsAreIntegratedAndScaledAndLevelsCombined) {
    SpeedCheckCollectionT collection;
    collection.Start(SpeedCheckRange(5.0, 45.0), 1);
    const std::vector<double> speeds = {10.05, 10.1, 50.0};
    auto bytes = speed_check::SpeedRecords(speeds);
    // A shorter remainder at the end is no speed.
    bytes.resize(bytes.size() + 7, 0xFF);
    collection.AddSpeedRecords(bytes.data(), bytes.size());
    // 50 Hz is still counted here although it lies above fmax. The range is applied later, when
    // the vectors are sorted into bins.
    ASSERT_EQ(collection.Speeds().size(), 3U);

    std::vector<std::complex<double>> vectors = {{3.0, 4.0}, {3.0, 4.0}, {1.0, 0.0}};
    std::vector<SpeedCheckChannelCycleT> channels(1);
    channels[0] = {&vectors, 2.0, true, 0.5, 4.0};
    // The last argument is the number of integrations: 1 turns acceleration into velocity, 0
    // leaves the vectors as they are. The result tells whether the display should be redrawn.
    EXPECT_TRUE(collection.ProcessVibration(true, channels, 1));
    // The caller's buffer is emptied through the pointer in the channel, so it has to be filled
    // again before each further cycle.
    EXPECT_TRUE(vectors.empty());
    EXPECT_TRUE(collection.Speeds().empty());

    SpeedCheckPlanesT planes = collection.Planes(1);
    // Both records in range fall into the bin 10.0 .. 10.2; 50 Hz lies beyond
    // fmax. Velocity from acceleration: v x i / (2 pi f), x SI / sqrt 2.
    ASSERT_TRUE(planes[0].Vector->SelectRange(10.0, 0.2));
    EXPECT_EQ(planes[0].Vector->GetCount(), 2);
    // Each vector is integrated with its own speed before the mean is taken. Integrating the mean
    // with one common speed would miss the margin of 1e-12.
    const std::complex<double> expected =
        0.5 *
        (std::complex<double>(3.0, 4.0) *
             std::complex<double>(0, 1.0 / (2 * speed_check::Pi * 10.05)) +
         std::complex<double>(3.0, 4.0) *
             std::complex<double>(0, 1.0 / (2 * speed_check::Pi * 10.1))) *
        2.0 / std::sqrt(2.0);
    EXPECT_NEAR(planes[0].Vector->GetAmplitude(), std::abs(expected), 1e-12);
    // Passing true yields the phase in degrees. Here it is 53.13° from the vector 3 + 4i plus 90°
    // from the factor i, so 143.13°.
    EXPECT_NEAR(planes[0].Vector->GetPhase(true), std::arg(expected) * 180 / speed_check::Pi, 1e-9);
    // First record: no previous level, 0.5 x 4; second: sqrt(2) x 0.5 x 4.
    ASSERT_TRUE(planes[0].Rms->SelectRange(10.0, 0.2));
    EXPECT_EQ(planes[0].Rms->GetCount(), 2);
    // The set reports the largest level and not the mean: the records give 2.0 and 2.83, and a
    // mean would be 2.41.
    EXPECT_NEAR(planes[0].Rms->GetAmplitude(), std::sqrt(2.0) * 2.0, 1e-12);

    // A cycle the instrument could not synchronise adds nothing and starts
    // the level combination again.
    const auto more = speed_check::SpeedRecords({20.05});
    collection.AddSpeedRecords(more.data(), more.size());
    vectors = {{1.0, 0.0}};
    // The level of 7 is there to be noticed. If it were carried over, the next cycle would give
    // sqrt(49 + 9) = 7.62 instead of 3.
    channels[0] = {&vectors, 1.0, true, 7.0, 1.0};
    collection.ProcessVibration(false, channels, 0);
    EXPECT_TRUE(vectors.empty());
    EXPECT_FALSE(planes[0].Vector->SelectRange(20.0, 0.2));
    // The speeds are handed in again because the dropped cycle has discarded them together with
    // its vectors.
    collection.AddSpeedRecords(more.data(), more.size());
    vectors = {{1.0, 0.0}};
    channels[0] = {&vectors, 1.0, true, 3.0, 1.0};
    collection.ProcessVibration(true, channels, 0);
    // The planes fetched before these cycles show the new data, so they refer to the collection's
    // own sets and are no snapshot.
    ASSERT_TRUE(planes[0].Rms->SelectRange(20.0, 0.2));
    // Exactly 3 means that nothing was combined. With the level of 2 from the first cycle it would
    // be sqrt(4 + 9) = 3.61.
    EXPECT_NEAR(planes[0].Rms->GetAmplitude(), 3.0, 1e-12);
}

TEST(SpeedCheckRunUp, PhaseRangesPerToleranceRatedAndRanked) {
    // The order of declaration matters: the panel comes last and is destroyed first, while the
    // source, the owner and the collection it refers to still exist.
    speed_check::RunUp run;
    TComponent owner(nullptr);
    speed_check::Source source(&run.collection, 2, 2.0);
    SpeedCheckMeasurementT panel(&owner, &source);
    // Prepares the panel for the speed range of the source and empties its display, so it has to
    // precede UpdateDisplay, which evaluates the collected data.
    panel.MeasurementStarted();
    panel.UpdateDisplay();

    // Every bin holds twelve values, so every bin is a group of its own.
    ASSERT_EQ(panel.GroupStarts.size(), static_cast<std::size_t>(speed_check::RunUp::Bins));
    EXPECT_NEAR(panel.GroupStarts.front(), 5.0, 1e-9);
    EXPECT_NEAR(panel.GroupWidths.front(), 0.2, 1e-9);

    // Plane B's step from 350° to 10° (20°) at 12 Hz cuts the ±5° and ±15°
    // ranges; the drift of 1.05°/Hz above 24 Hz cuts the tighter ones.
    speed_check::ExpectRanges(speed_check::RangesOf(*panel.Evaluations[0]),
                              {{5.0, 11.8},
                               {12.0, 19.8},
                               {24.0, 28.6},
                               {28.8, 33.4},
                               {33.6, 38.2},
                               {38.4, 43.0},
                               {43.2, 44.8}},
                              "5°");
    // The same count for 15°: 14.2 Hz x 1.05 = 14.91° still fits, and 15.12° at 38.4 Hz does not.
    speed_check::ExpectRanges(speed_check::RangesOf(*panel.Evaluations[1]),
                              {{5.0, 11.8}, {12.0, 19.8}, {24.0, 38.2}, {38.4, 44.8}}, "15°");
    // Plane B's step fits into 30° if it is measured across 0° as 20° and not as 340°. The drift
    // of 21.84° up to 44.8 Hz fits too, so the resonance is the one remaining cut.
    speed_check::ExpectRanges(speed_check::RangesOf(*panel.Evaluations[2]),
                              {{5.0, 19.8}, {24.0, 44.8}}, "30°");
    for (const auto& e : panel.Evaluations)
        for (const AreaT& a : e->Areas) {
            // This includes the ranges that are still running when the data ends: they are closed
            // at 44.8 Hz, the start of the last bin.
            EXPECT_TRUE(a.Complete);
            EXPECT_EQ(a.ToleranceClass, e->Index);
            // The expected share is that of plane A, whose vectors are ten times as long as plane
            // B's. The bin that starts at End is not part of the mean, since ShareOf excludes it.
            EXPECT_NEAR(a.Share, speed_check::RunUp::ShareA(a.Start, a.End), 1e-9)
                << a.Start << ".." << a.End;
        }

    // Ranked: the four wide ±5° ranges of full share first (worst 0), then
    // at worst 1 and mean 1/3 by width, then the rest.
    ASSERT_EQ(panel.Ranked.size(), 13U);
    std::vector<AreaT> ranked(panel.Ranked.begin(), panel.Ranked.end());
    // These four ranges have equal ratings and the same width of 4.6 Hz, so rounding may decide
    // their order. A set in tenths of a hertz compares them without relying on it.
    std::set<int> firstFour;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ranked[i].WorstRating, 0);
        EXPECT_EQ(ranked[i].ToleranceClass, 0);
        firstFour.insert(static_cast<int>(std::lround(ranked[i].Start * 10)));
    }
    EXPECT_EQ(firstFour, (std::set<int>{240, 288, 336, 384}));
    // Sorted by worst rating, then mean rating, then width in Hz, the widest first. 24.0 to 38.2
    // Hz leads with 14.2 Hz although 12.0 to 19.8 Hz is wider relative to its centre. 43.2 to 44.8
    // Hz has full share but a width quotient of 1.82, which costs it a grade.
    const struct {
        int tolerance;
        double start, end;
        int worst;
    } rest[] = {{1, 24.0, 38.2, 1}, {0, 12.0, 19.8, 1}, {0, 5.0, 11.8, 1},
                {1, 38.4, 44.8, 1}, {0, 43.2, 44.8, 1}, {1, 12.0, 19.8, 1},
                {1, 5.0, 11.8, 1},  {2, 24.0, 44.8, 2}, {2, 5.0, 19.8, 2}};
    for (int i = 0; i < 9; ++i) {
        const AreaT& a = ranked[static_cast<std::size_t>(4 + i)];
        EXPECT_EQ(a.ToleranceClass, rest[i].tolerance) << "rank " << 4 + i;
        EXPECT_NEAR(a.Start, rest[i].start, 1e-9) << "rank " << 4 + i;
        EXPECT_NEAR(a.End, rest[i].end, 1e-9) << "rank " << 4 + i;
        EXPECT_EQ(a.WorstRating, rest[i].worst) << "rank " << 4 + i;
    }

    // The grid: the unit, then one column per range; the line at the best
    // range's centre, and at another one's when its column is chosen.
    EXPECT_EQ(panel.StringGrid->ColCount(), 14);
    EXPECT_EQ(panel.StringGrid->GetCell(0, 0), UnicodeString("Hz"));
    EXPECT_TRUE(panel.ChartTool_Line->Active());
    EXPECT_NEAR(panel.ChartTool_Line->Value, (ranked[0].Start + ranked[0].End) / 2.0, 1e-9);
    panel.StringGridSelectCell(13);
    // Column 13 holds the last ranked range, 5.0 to 19.8 Hz, because column 0 is taken by the
    // unit.
    EXPECT_NEAR(panel.ChartTool_Line->Value, 12.4, 1e-9);

    // Each complete range is a rectangle over its band.
    const EvaluationT& wide = *panel.Evaluations[2];
    // Four corners for each of the two ranges, in the order bottom left, top left, top right,
    // bottom right. Points 4 to 7 are the second range.
    ASSERT_EQ(wide.Series->Count(), 8);
    EXPECT_NEAR(wide.Series->XValue(4), 24.0, 1e-9);
    EXPECT_EQ(wide.Series->YValue(4), 0.0);
    EXPECT_EQ(wide.Series->YValue(5), 1.0);
    EXPECT_NEAR(wide.Series->XValue(6), 44.8, 1e-9);
    EXPECT_EQ(wide.Series->YValue(7), 0.0);

    // One share record per group, drawn as one closed outline (the groups
    // adjoin); with two planes the curve shows the last plane's share.
    ASSERT_EQ(panel.Shares.size(), static_cast<std::size_t>(speed_check::RunUp::Bins));
    // The last group is the single bin from 44.8 Hz, where plane B gives 1.77 %. Plane A would
    // give 17.7 %, so a mix-up of the planes cannot pass.
    EXPECT_NEAR(panel.Shares.back().Share,
                speed_check::RunUp::ShareOf(speed_check::RunUp::PlaneB, 44.8, 45.0), 1e-9);
    // One point at the start of each group, then one at the end of the last group and one that
    // drops to 0 there.
    EXPECT_EQ(panel.ShareSeries->Count(), speed_check::RunUp::Bins + 2);
    EXPECT_TRUE(run.collection.Planes(2)[0].Vector != nullptr);
}

TEST(SpeedCheckRunUp, NoSteadyPhaseGivesNoRecommendation) {
    SpeedCheckCollectionT collection;
    collection.Start(SpeedCheckRange(5.0, 45.0), 1);
    for (int b = 0; b < 30; ++b) {
        std::vector<double> speeds;
        std::vector<std::complex<double>> v;
        for (int k = 0; k < 10; ++k) {
            // The ten speeds stay between 0.01 and 0.145 Hz above the bin start, clear of both
            // edges. Ten values are enough for a bin to form a group.
            speeds.push_back(10.0 + 0.2 * b + 0.01 + 0.015 * k);
            // A turn of 45° per bin exceeds even the 30° tolerance, so no two neighbouring groups
            // can share a range.
            v.push_back(speed_check::Polar(1.0, 45.0 * b));
        }
        const auto bytes = speed_check::SpeedRecords(speeds);
        collection.AddSpeedRecords(bytes.data(), bytes.size());
        std::vector<SpeedCheckChannelCycleT> channels(1);
        channels[0] = {&v, 1.0, true, 1.0, 1.0};
        collection.ProcessVibration(true, channels, 0);
    }
    TComponent owner(nullptr);
    speed_check::Source source(&collection, 1, 2.0);
    SpeedCheckMeasurementT panel(&owner, &source);
    panel.MeasurementStarted();
    panel.UpdateDisplay();
    EXPECT_EQ(panel.GroupStarts.size(), 30U);
    EXPECT_FALSE(panel.HasRecommendations());
    // Without ranges the grid keeps five columns, and the sign in the first value column
    // distinguishes an evaluation without result from an empty display.
    EXPECT_EQ(panel.StringGrid->ColCount(), 5);
    EXPECT_EQ(panel.StringGrid->GetCell(1, 0), UnicodeString("-/-"));
    EXPECT_FALSE(panel.ChartTool_Line->Active());
}

TEST(SpeedCheckGroups, SparseBinsAreGatheredIntoGroupsNoWiderThanTheFastWidth) {
    // Three values per bin of 0.2 Hz: a group needs four bins (12 values).
    equon::AmplitudePhaseDataSetT<speedsets::MeanValueT<double>> set(0.2);
    for (int b = 0; b < 12; ++b)
        for (int k = 0; k < 3; ++k)
            set.Add(10.0 + 0.2 * b + 0.05 * (k + 1), 1.0, 0.0);
    // A lone value far above cannot complete a group within 2 Hz.
    set.Add(20.05, 1.0, 0.0);
    std::vector<double> starts, widths;
    BuildEvaluationPoints(set, 0.2, 2.0, starts, widths);
    // Three bins hold nine values, one short of a group, and the fourth brings twelve. The 36
    // values of the twelve bins thus give three groups 0.8 Hz wide, and the lone value adds none.
    ASSERT_EQ(starts.size(), 3U);
    for (int g = 0; g < 3; ++g) {
        EXPECT_NEAR(starts[g], 10.0 + 0.8 * g, 1e-9);
        EXPECT_NEAR(widths[g], 0.8, 1e-9);
    }
}

TEST(SpeedCheckChart, BandLabelsOnTheLeftAxis) {
    SpeedCheckCollectionT collection;
    TComponent owner(nullptr);
    speed_check::Source source(&collection, 1, 2.0);
    SpeedCheckMeasurementT panel(&owner, &source);
    // The labels belong to the whole numbers at the upper edges of the three bands, with ±5° as
    // the topmost. Other ticks on this axis are blanked.
    const std::pair<const char*, const char*> labels[] = {
        {"0", ""}, {"1", "\r±30°"}, {"2", "\r±15°"}, {"3", "\r±5°"}, {"0.5", ""}};
    for (const auto& [in, out] : labels) {
        UnicodeString text = in;
        // The handler rewrites the text it is given in place. On the bottom axis it must leave the
        // text alone, or speeds such as 1 would turn into tolerances.
        panel.ChartGetAxisLabel(panel.Chart->LeftAxis(), text);
        EXPECT_EQ(text, UnicodeString(out)) << in;
    }
    UnicodeString other = "1";
    panel.ChartGetAxisLabel(panel.Chart->BottomAxis(), other);
    EXPECT_EQ(other, UnicodeString("1"));
}

TEST(SpeedCheckCollection, DataSetsAreWrittenAndReadBackPerPlane) {
    speed_check::RunUp run;
    TStringList lines;
    run.collection.Save(&lines, 2);
    // Two planes with two sets each, four lines per set. The positions 0, 4 and 8 checked below
    // are the first lines of sets.
    ASSERT_EQ(lines.Count(), 16);
    // Pos counts from 1, so 1 means that the line begins with this key.
    EXPECT_TRUE(lines[0].Pos("VectorSet_Ch0_StateValues=") == 1);
    EXPECT_TRUE(lines[4].Pos("RmsSet_Ch0_StateValues=") == 1);
    EXPECT_TRUE(lines[8].Pos("VectorSet_Ch1_StateValues=") == 1);

    SpeedCheckCollectionT back;
    ConfigIOT config(&lines);
    back.Load(config, 2);
    const SpeedCheckPlanesT a = run.collection.Planes(2);
    const SpeedCheckPlanesT b = back.Planes(2);
    for (int p = 0; p < 2; ++p)
        for (double x : {5.0, 12.0, 22.2, 44.8}) {
            ASSERT_TRUE(b[p].Vector->SelectRange(x, 0.2)) << p << " " << x;
            // Each set has a selection of its own, so the original must be set to the same band
            // before the two can be compared.
            a[p].Vector->SelectRange(x, 0.2);
            EXPECT_NEAR(b[p].Vector->GetAmplitude(), a[p].Vector->GetAmplitude(), 1e-9);
            EXPECT_NEAR(b[p].Vector->GetPhase(true), a[p].Vector->GetPhase(true), 1e-6);
            ASSERT_TRUE(b[p].Rms->SelectRange(x, 0.2));
            a[p].Rms->SelectRange(x, 0.2);
            EXPECT_NEAR(b[p].Rms->GetAmplitude(), a[p].Rms->GetAmplitude(), 1e-9);
        }
}

namespace speed_check {

// Speeds stored in Hz, shown in 1/min without decimals.
BalanceQuantityT RpmRow() {
    BalanceQuantityT row;
    row.Units = {"Hz", "1/min"};
    // The multipliers run parallel to the units and convert from the base unit at index 0: 1 Hz is
    // 60 1/min.
    row.Multipliers = {1.0, 60.0};
    row.BaseUnitIndex = 0;
    row.DisplayUnitIndex = 1;
    row.Decimals = 0;
    row.RowIndex = 5;
    return row;
}

// Plays a complete entry by the user: entering the editor, typing and leaving it. The checks that
// follow see the state after the editor has been left.
void Enter(VAzNumEdit* edit, const char* text) {
    edit->UserEnter();
    edit->UserTypes(text);
    edit->UserExit();
}

} // namespace speed_check

TEST(SpeedCheckSetup, DefaultsAdviceAndTheEditorsKeepTheirGap) {
    TComponent owner(nullptr);
    SpeedCheckSetupT setup(&owner, nullptr);
    EXPECT_EQ(setup.Label_FastValue->Caption(), UnicodeString("12 s"));
    EXPECT_EQ(setup.Label_ExactValue->Caption(), UnicodeString("5 min, 21 s"));
    SpeedRangeT range = setup.GetSpeedRange();
    EXPECT_EQ(range.fMin, 1.0);
    EXPECT_EQ(range.fMax, 50.0);
    EXPECT_DOUBLE_EQ(range.wExact, 0.245);
    EXPECT_DOUBLE_EQ(range.wFast, 2.45);

    speed_check::Enter(setup.VrNumEdit_max, "30");
    EXPECT_EQ(setup.SpeedUp_fMaxHz.Value, 30.0);
    // The editors keep 1 Hz between them: a maximum of 30 limits the minimum to 29, and a minimum
    // of 5 limits the maximum to at least 6.
    EXPECT_EQ(setup.SpeedUp_fMinHz.Upper, 29.0);
    EXPECT_EQ(setup.VrNumEdit_min->MaxValue(), 29.0);
    speed_check::Enter(setup.VrNumEdit_min, "5");
    EXPECT_EQ(setup.SpeedUp_fMinHz.Value, 5.0);
    EXPECT_EQ(setup.SpeedUp_fMaxHz.Lower, 6.0);
    EXPECT_EQ(setup.VrNumEdit_max->MinValue(), 6.0);
    // The advice follows the range: 5 .. 30 Hz, c = 17 limited to 10.
    const RampAdviceT exact = SpeedCheckRampAdvice(5.0, 30.0, 200.0);
    EXPECT_EQ(setup.Label_ExactValue->Caption(), exact.Text);
    // (30 - 5) / 200 = 0.125, so the range handed out follows the edited values and not the
    // defaults.
    EXPECT_DOUBLE_EQ(setup.GetSpeedRange().wExact, 0.125);

    // An entry beyond the other editor's value is held at the gap.
    speed_check::Enter(setup.VrNumEdit_min, "40");
    EXPECT_EQ(setup.SpeedUp_fMinHz.Value, 29.0);
}

TEST(SpeedCheckSetup, SpeedsShownInTheSpeedUnitAndStoredInHz) {
    BalanceQuantityT rpm = speed_check::RpmRow();
    TComponent owner(nullptr);
    SpeedCheckSetupT setup(&owner, &rpm);
    EXPECT_EQ(setup.Label_minUnit->Caption(), UnicodeString("1/min"));
    EXPECT_EQ(setup.VrNumEdit_min->Value(), 60.0);
    EXPECT_EQ(setup.VrNumEdit_min->MinValue(), 6.0);
    // The limits are converted like the values: 49 Hz, the maximum of 50 less the gap of 1 Hz,
    // times 60.
    EXPECT_EQ(setup.VrNumEdit_min->MaxValue(), 2940.0);
    EXPECT_EQ(setup.VrNumEdit_max->Value(), 3000.0);
    speed_check::Enter(setup.VrNumEdit_max, "1800");
    // The entry is divided by 60 before it is stored. Keeping 1800 as Hz would also spoil the
    // limit of the other editor, which is checked next.
    EXPECT_DOUBLE_EQ(setup.SpeedUp_fMaxHz.Value, 30.0);
    EXPECT_EQ(setup.VrNumEdit_min->MaxValue(), 1740.0);

    TStringList lines;
    setup.GetConfiguration(&lines, "RS0_");
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], UnicodeString("RS0_SpeedUp_fMinHz=1"));
    // The file holds 30 and not 1800, so a stored setup does not depend on the unit shown when it
    // was written.
    EXPECT_EQ(lines[1], UnicodeString("RS0_SpeedUp_fMaxHz=30"));

    // Read back with either decimal separator; a missing key keeps its value.
    TStringList stored;
    stored.Add("RS0_SpeedUp_fMinHz=2,5");
    TComponent otherOwner(nullptr);
    SpeedCheckSetupT back(&otherOwner, &rpm);
    ConfigIOT config(&stored);
    back.SetConfiguration(config, "RS0_");
    EXPECT_DOUBLE_EQ(back.SpeedUp_fMinHz.Value, 2.5);
    EXPECT_EQ(back.SpeedUp_fMaxHz.Value, 50.0);
    EXPECT_EQ(back.VrNumEdit_min->Value(), 150.0);
    EXPECT_EQ(back.Label_ExactValue->Caption(), SpeedCheckRampAdvice(2.5, 50.0, 200.0).Text);
}

TEST(SpeedCheckAdvice, ARangeFromADamagedFileGivesNoAdviceAndNoFault) {
    // An upper limit of zero, an empty range and a reversed one. The span over 200 is zero or
    // negative each time, so the width is raised to its minimum of 0.01 Hz and the text stays
    // empty.
    for (auto [fmin, fmax] : {std::pair{10.0, 0.0}, {0.0, 0.0}, {30.0, 10.0}}) {
        const RampAdviceT advice = SpeedCheckRampAdvice(fmin, fmax, 200.0);
        EXPECT_EQ(advice.Width, 0.01) << fmin << " " << fmax;
        EXPECT_TRUE(advice.Text.IsEmpty()) << fmin << " " << fmax;
    }
}

TEST(SpeedCheckRunUp, RecommendationGridDrawsItsCellsCentred) {
    speed_check::RunUp run;
    TComponent owner(nullptr);
    speed_check::Source source(&run.collection, 2, 2.0);
    SpeedCheckMeasurementT panel(&owner, &source);
    panel.MeasurementStarted();
    panel.UpdateDisplay();
    TStringGrid* grid = panel.StringGrid;
    grid->SetBounds(0, 0, 700, 40);
    TBitmap bitmap;
    // The bitmap has the size of the grid, so pixel positions and cell rectangles use the same
    // coordinates.
    bitmap.SetSize(700, 40);
    grid->Paint(bitmap.Canvas());

    const TRect fixed = grid->CellRect(0, 0);
    const TRect selected = grid->CellRect(1, 0);
    const TRect other = grid->CellRect(2, 0);
    // One pixel inside the corner shows the cell's background, clear of its centred text. Column 0
    // is fixed, column 1 is the selected best range and column 2 an ordinary cell.
    EXPECT_EQ(bitmap.Pixel(fixed.Left + 1, fixed.Top + 1), ColorToRGB(grid->FixedColor));
    EXPECT_EQ(bitmap.Pixel(selected.Left + 1, selected.Top + 1), ColorToRGB(clHighlight));
    EXPECT_EQ(bitmap.Pixel(other.Left + 1, other.Top + 1), ColorToRGB(grid->Color()));

    // The text of a cell leaves as much room to its left as to its right.
    const TColor background = ColorToRGB(grid->Color());
    int first = -1, last = -1;
    for (int x = other.Left; x < other.Right; ++x)
        for (int y = other.Top; y < other.Bottom; ++y)
            if (bitmap.Pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
            }
    // If nothing was drawn, first stays at -1 and the margins compared below would mean nothing.
    ASSERT_GE(first, 0);
    // Right lies one past the last pixel column, hence the - 1. Three pixels of difference are
    // allowed.
    EXPECT_NEAR(first - other.Left, other.Right - 1 - last, 3);
}

TEST(SpeedCheckGroups, ABinWiderThanAGroupStillMakesAGroupOfItsOwn) {
    struct Case {
        double width, fast, first;
    };
    // Equal widths (a range narrower than 0.2 Hz gives 0.01 for both), and
    // a width read from a file above the group width.
    const Case cases[] = {{0.245, 0.245, 10.37}, {0.01, 0.01, 1.234}, {0.5, 0.2, 7.1}};
    for (const Case& c : cases) {
        equon::AmplitudePhaseDataSetT<speedsets::MeanValueT<double>> set(c.width);
        for (int b = 0; b < 5; ++b)
            for (int k = 0; k < 10; ++k)
                set.Add(c.first + c.width * b, 1.0, 0.0);
        std::vector<double> starts, widths;
        BuildEvaluationPoints(set, c.width, c.fast, starts, widths);
        ASSERT_EQ(starts.size(), 5U) << c.width;
        for (int b = 0; b < 5; ++b) {
            // Bins are counted from the origin of the set, which need not equal the first speed
            // added.
            EXPECT_NEAR(starts[b], set.GetOrigin() + c.width * b, 1e-9) << c.width;
            EXPECT_NEAR(widths[b], c.width, 1e-9) << c.width;
        }
    }
}

TEST(SpeedCheckChart, ShareOutlineAndBandsAreRedrawnInPlace) {
    SpeedCheckCollectionT collection;
    TComponent owner(nullptr);
    speed_check::Source source(&collection, 1, 2.0);
    SpeedCheckMeasurementT panel(&owner, &source);
    // Set by hand because no measurement is started here. DrawShares compares the gap between two
    // records with this width to decide whether they adjoin.
    panel.Range.wExact = 0.5;
    auto record = [](double a, double b, double share) {
        AreaT r;
        r.Start = a;
        r.End = b;
        r.Share = share;
        return r;
    };
    // Two adjoining groups, then one after a gap wider than a bin.
    panel.Shares = {record(1, 2, 10), record(2, 3, 20), record(5, 6, 30)};
    panel.DrawShares();
    // Where groups adjoin, the start of the next one also serves as the end of the one before. The
    // gap from 3 to 5 exceeds 0.5, so the outline drops to 0 at 3 and rises again at 5.
    const std::vector<std::pair<double, double>> outline = {{1, 10}, {2, 20}, {3, 20}, {3, 0},
                                                            {5, 0},  {5, 30}, {6, 30}, {6, 0}};
    ASSERT_EQ(panel.ShareSeries->Count(), 8);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(panel.ShareSeries->XValue(k), outline[static_cast<std::size_t>(k)].first) << k;
        EXPECT_EQ(panel.ShareSeries->YValue(k), outline[static_cast<std::size_t>(k)].second) << k;
    }
    // Fewer records: the points are reused, the rest lie on 0.
    panel.Shares = {record(1, 2, 40)};
    panel.DrawShares();
    // The series does not shrink. Points without a record are laid on 0, where they add no visible
    // area.
    ASSERT_EQ(panel.ShareSeries->Count(), 8);
    EXPECT_EQ(panel.ShareSeries->YValue(0), 40.0);
    EXPECT_EQ(panel.ShareSeries->XValue(2), 2.0);
    EXPECT_EQ(panel.ShareSeries->YValue(2), 0.0);
    for (int k = 4; k < 8; ++k)
        EXPECT_EQ(panel.ShareSeries->YValue(k), 0.0) << k;

    // A band: complete ranges as rectangles between bottom and top; an open
    // range ends the drawing; left-over points drop to the bottom.
    EvaluationT& band = *panel.Evaluations[1];
    EXPECT_EQ(band.Top, 2);
    EXPECT_EQ(band.Bottom, 1);
    EXPECT_TRUE(band.Series->UseYOrigin);
    // The origin equals the bottom of the band, so its area is filled from 1 upwards and does not
    // cover the band below.
    EXPECT_EQ(band.Series->YOrigin, 1.0);
    AreaT a = record(10, 12, 0), b = record(20, 21, 0), open = record(30, 31, 0);
    a.Complete = b.Complete = true;
    band.Areas = {a, b, open};
    band.Draw(nullptr);
    ASSERT_EQ(band.Series->Count(), 8);
    // Point 5 is the top left corner of the second rectangle, at the start of b and the top of the
    // band.
    EXPECT_EQ(band.Series->XValue(5), 20.0);
    EXPECT_EQ(band.Series->YValue(5), 2.0);
    // With the open range in front the drawing ends before a, although a is complete, so all eight
    // points from the previous drawing fall to the bottom value of 1.
    band.Areas = {open, a};
    band.Draw(nullptr);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(band.Series->YValue(k), 1.0) << k;
}

TEST(SpeedCheckRunUp, ANewMeasurementStartsFromAnEmptyDisplayInTheSpeedUnit) {
    speed_check::RunUp run;
    BalanceQuantityT rpm = speed_check::RpmRow();
    TComponent owner(nullptr);
    speed_check::Source source(&run.collection, 2, 2.0, &rpm);
    SpeedCheckMeasurementT panel(&owner, &source);
    panel.MeasurementStarted();
    // 5 and 45 Hz times 60: the axis is scaled by MeasurementStarted, before anything has been
    // evaluated.
    EXPECT_EQ(panel.BottomAxis->Minimum(), 300.0);
    EXPECT_EQ(panel.BottomAxis->Maximum(), 2700.0);
    panel.UpdateDisplay();
    ASSERT_TRUE(panel.HasRecommendations());
    // Taken as a copy, because the second MeasurementStarted empties the ranked list.
    const AreaT best = panel.Ranked.front();
    // Grid and colour line in 1/min.
    EXPECT_EQ(panel.StringGrid->GetCell(0, 0), UnicodeString("1/min"));
    // The cell shows start, centre and end. The factor 30 is the halving for the centre combined
    // with the 60 of the unit.
    EXPECT_EQ(panel.StringGrid->GetCell(1, 0), DoubleToRpm(best.Start * 60) + ".." +
                                                   DoubleToRpm((best.Start + best.End) * 30) +
                                                   ".." + DoubleToRpm(best.End * 60));
    EXPECT_NEAR(panel.ChartTool_Line->Value, (best.Start + best.End) * 30, 1e-9);
    panel.UnitsChanged();
    EXPECT_EQ(panel.BottomAxis->Title().Caption, UnicodeString("1/min"));

    // The collection still holds the whole run-up, so the empty display comes from the panel's own
    // reset and not from missing data.
    panel.MeasurementStarted();
    EXPECT_FALSE(panel.HasRecommendations());
    EXPECT_EQ(panel.StringGrid->ColCount(), 5);
    EXPECT_TRUE(panel.StringGrid->GetCell(1, 0).IsEmpty());
    EXPECT_FALSE(panel.ChartTool_Line->Active());
    for (int s = 0; s < panel.Chart->SeriesCount(); ++s)
        EXPECT_EQ(panel.Chart->Series(s)->Count(), 0) << s;
    for (const auto& e : panel.Evaluations)
        EXPECT_TRUE(e->Areas.empty());
}

TEST(SpeedCheckCollection, AVectorWithoutASpeedOfItsIndexIsNotUsed) {
    SpeedCheckCollectionT collection;
    collection.Start(SpeedCheckRange(5.0, 45.0), 1);
    const auto bytes = speed_check::SpeedRecords({10.05});
    collection.AddSpeedRecords(bytes.data(), bytes.size());
    std::vector<std::complex<double>> vectors = {{1.0, 0.0}, {5.0, 0.0}};
    std::vector<SpeedCheckChannelCycleT> channels(1);
    // With the flag false the level fields are unused, and the vectors are still collected.
    channels[0] = {&vectors, 1.0, false, 0.0, 1.0};
    collection.ProcessVibration(true, channels, 0);
    SpeedCheckPlanesT planes = collection.Planes(1);
    // The selection covers the whole range of 5 to 45 Hz, so the second vector would be found in
    // whichever bin it had landed. Counted in, it would raise the amplitude from 0.71 to 2.12.
    ASSERT_TRUE(planes[0].Vector->SelectRange(5.0, 40.0));
    EXPECT_EQ(planes[0].Vector->GetCount(), 1);
    EXPECT_NEAR(planes[0].Vector->GetAmplitude(), 1.0 / std::sqrt(2.0), 1e-12);
    // Without a level buffer the RMS set stays empty.
    EXPECT_TRUE(planes[0].Rms->IsEmpty());
}

TEST(SpeedCheckCollection, ADroppedCycleAsksForNoRedraw) {
    SpeedCheckCollectionT collection;
    collection.Start(SpeedCheckRange(5.0, 45.0), 1);
    std::vector<SpeedCheckChannelCycleT> channels(1);
    std::vector<std::complex<double>> vectors;
    // Plane A holds data after the first cycle; each later cycle is either
    // taken (redraw) or dropped by the synchronisation test (no redraw).
    const struct {
        bool synchronized;
        bool redraw;
    } cycles[] = {{true, true}, {false, false}, {true, true}, {false, false}};
    for (const auto& c : cycles) {
        const auto bytes = speed_check::SpeedRecords({10.05});
        collection.AddSpeedRecords(bytes.data(), bytes.size());
        vectors = {{1.0, 0.0}};
        channels[0] = {&vectors, 1.0, true, 1.0, 1.0};
        // From the second cycle on plane A already holds data, so a result derived from that alone
        // would be true for the dropped cycles as well.
        EXPECT_EQ(collection.ProcessVibration(c.synchronized, channels, 0), c.redraw);
        EXPECT_TRUE(collection.Speeds().empty());
    }
    ASSERT_TRUE(collection.Planes(1)[0].Vector->SelectRange(10.0, 0.2));
    // Four cycles with one vector each, of which the two synchronised ones are kept.
    EXPECT_EQ(collection.Planes(1)[0].Vector->GetCount(), 2);
}
