// Peak search and labelling of the 2D spectrum: the search's cases on the
// channel's peak records (the half-value example of five lines among them),
// and the series fill: points per display step, labels, hold and closing
// points, parked surplus points, amplitude scales and phase ranges.
#include "Fennic3DChannel.h"
#include "Fennic3DRigSupport.h"

#include "Chart.h"
#include "FennicPeaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace {

DataSetT<float> Lines(double spacing, const std::vector<std::complex<float>>& values) {
    DataSetT<float> data(spacing, static_cast<unsigned>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        data.Points()[i] = values[i];
    data.SetBinWidth(spacing);
    return data;
}

DataSetT<float> Magnitudes(double spacing, const std::vector<float>& values) {
    std::vector<std::complex<float>> lines;
    for (float v : values)
        lines.emplace_back(v, 0.0f);
    return Lines(spacing, lines);
}

// ---------------------------------------------------------------- search

struct SearchCase {
    const char* name;
    std::vector<float> lines;
    double from, to, valley, sea;
    int mode;
    bool interpolate;
    // frequency, amplitude, lower edge, upper edge per peak, strongest first
    std::vector<std::vector<float>> peaks;
};

TEST(Fennic3DPeakSearch, CasesOfTheSearch) {
    const float tiny = std::numeric_limits<float>::min();
    const std::vector<SearchCase> cases = {
        // Level 0.75: the crossings lie half a line either side of the top.
        {"five lines, interpolated", {0, 0.5f, 1, 0.5f, 0}, 0, 4, 25, 0, 2, true,
         {{1.0f, 1, 0.75f, 1.25f}}},
        {"five lines, not interpolated", {0, 0.5f, 1, 0.5f, 0}, 0, 4, 25, 0, 2, false,
         {{1.0f, 1, 1.0f, 1.5f}}},
        {"inverted range", {0, 1, 0}, 2, 0, 50, 0, 1, false, {}},
        {"nothing above the smallest normal float", {0, 0, 0, 0}, 0.5, 2, 50, 0, 1, false,
         {{0.5f, tiny, 0, 0}}},
        {"flat", {3, 3, 3, 3, 3}, 1, 2, 50, 0, 1, false, {{1.0f, 3, 0, 0}}},
        // The dip to 8 stays above the width level 5 of the 10.
        {"shallow dip", {0, 9, 8, 10, 0}, 0, 2.5, 50, 0, 1, false, {{1.5f, 10, 0, 0}}},
        // The 2 rises less than 2.5 above the sea level: the search ends
        // there and never reaches the 4.
        {"a failing candidate ends the search", {0, 10, 0, 2, 0, 0, 4, 0, 4.5f, 0}, 0, 4.5, 25, 0, 1,
         false, {{0.5f, 10, 0, 0}, {4.0f, 4.5f, 0, 0}, {3.0f, 4, 0, 0}}},
        // Lines 1 .. 4 reach the level 5: the width is four lines.
        {"width counts the lines at or above the level", {0, 6, 9, 10, 7, 1}, 0, 3, 50, 0, 2,
         false, {{1.5f, 10, 0.5f, 2.5f}}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DataSetT<float> data = Magnitudes(0.5, c.lines);
        std::vector<PeakDataT> peaks(3);
        FindPeaks(data, c.from, c.to, c.valley, c.sea, peaks, c.mode, c.interpolate, 20);
        ASSERT_EQ(peaks.size(), c.peaks.size());
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            EXPECT_FLOAT_EQ(peaks[k].frequency, c.peaks[k][0]) << k;
            EXPECT_FLOAT_EQ(peaks[k].amplitude, c.peaks[k][1]) << k;
            EXPECT_FLOAT_EQ(peaks[k].lowerEdge, c.peaks[k][2]) << k;
            EXPECT_FLOAT_EQ(peaks[k].upperEdge, c.peaks[k][3]) << k;
            EXPECT_EQ(peaks[k].labelPoint, 0) << k;
        }
    }
}

TEST(Fennic3DPeakSearch, TwentyOfManyMaximaStrongestFirst) {
    std::vector<float> comb;
    for (int k = 0; k < 30; ++k) {
        comb.push_back(0.0f);
        comb.push_back(10.0f + static_cast<float>(k));
    }
    const DataSetT<float> data = Magnitudes(1.0, comb);
    std::vector<PeakDataT> peaks;
    FindPeaks(data, 0, 60, 25, 0, peaks, 1, false, 20);
    ASSERT_EQ(peaks.size(), 20u);
    EXPECT_EQ(peaks.front().amplitude, 39.0f);
    for (std::size_t k = 1; k < peaks.size(); ++k)
        EXPECT_GT(peaks[k - 1].amplitude, peaks[k].amplitude) << k;
}

// The channel's search on a live spectrum: the list stays empty while the
// peak list is off; found peaks come in display units (frequency × hzToUnit,
// amplitude scaled or in dB), the edges in Hz.
TEST(Fennic3DPeakSearch, TheChannelsPeaksAreInDisplayUnits) {
    fennic3d_rig::Fennic3DRig rig;
    rig.SetTones(0, {{1.0, 200.0, 0.0}, {0.4, 500.0, 0.0}});
    ASSERT_EQ(0, rig.SwitchOn());
    rig.Run(2.5);
    Fennic3DChannel* channel = rig.Channel();
    TForm_Fennic3D* form = rig.form;
    ASSERT_TRUE(channel->HasLastEntry());
    const FFTDataT* entry = channel->GetShownEntry();
    ASSERT_TRUE(entry != nullptr && entry->data);

    form->peakListActive = false;
    form->peakListMode = kPeakSearchOff;
    channel->Peaks.resize(2);
    EXPECT_FALSE(channel->SearchPeaks(entry));
    EXPECT_TRUE(channel->Peaks.empty());

    form->peakListActive = true;
    form->peakListMode = kPeakSearchHalfValue;
    form->valleyPercent = 100.0 / std::sqrt(2.0);
    form->seaLevelPercent = 10;
    form->interpolateWidth = true;
    std::vector<PeakDataT> raw;
    FindPeaks(*entry->data, channel->FMin, channel->FMax, form->valleyPercent,
              form->seaLevelPercent, raw, kPeakSearchHalfValue, true, 20);
    ASSERT_FALSE(raw.empty());
    EXPECT_NEAR(raw[0].frequency, 200.0, 2 * entry->data->Spacing());

    struct Case {
        double hzToUnit;
        bool dB;
    };
    for (const Case c : {Case{1.0, false}, Case{60.0, false}, Case{60.0, true}}) {
        SCOPED_TRACE(std::to_string(c.hzToUnit) + (c.dB ? " dB" : ""));
        form->hzToUnit = c.hzToUnit;
        channel->DBDisplay = c.dB;
        const double k = channel->AmplitudeScale();
        ASSERT_TRUE(channel->SearchPeaks(entry));
        ASSERT_EQ(channel->Peaks.size(), raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const PeakDataT& p = channel->Peaks[i];
            EXPECT_FLOAT_EQ(p.frequency, static_cast<float>(raw[i].frequency * c.hzToUnit)) << i;
            const double a = raw[i].amplitude * k;
            EXPECT_NEAR(p.amplitude, c.dB ? 20 * std::log10(a) : a, 1e-5 * std::abs(a) + 1e-4)
                << i;
            EXPECT_EQ(p.lowerEdge, raw[i].lowerEdge) << i;
            EXPECT_EQ(p.upperEdge, raw[i].upperEdge) << i;
        }
    }
}

// ------------------------------------------------------------------ fill

struct Point {
    double x, y, phase;
    std::string label;
};

class SeriesFill : public ::testing::Test {
protected:
    // Fills with the member for dB / unwrap and reads every point back.
    std::vector<Point> Fill(DataSetT<float>& data, double fmin, double fmax, double step,
                            bool dB, int phaseRange, bool showF = true, bool showA = true,
                            double hzToUnit = 1.0, double k = 1.0) {
        data.FillBins(fmin, fmax + step);
        double state = 0.0;
        const bool wrap = phaseRange != 0;
        auto member = dB ? (phaseRange == 2 ? &Fennic3DChannel::FillSpectrumSeriesDbUnwrapped
                                            : &Fennic3DChannel::FillSpectrumSeriesDb)
                         : (phaseRange == 2 ? &Fennic3DChannel::FillSpectrumSeriesLinUnwrapped
                                            : &Fennic3DChannel::FillSpectrumSeriesLin);
        member(fmin, fmax, step, &amplitude, &phase, data, wrap, peaks, showF, showA, "f", "A",
               &hzToUnit, &k, &state);
        std::vector<Point> points;
        for (int i = 0; i < amplitude.Count(); ++i) {
            EXPECT_EQ((*amplitude.XValues())[i], (*phase.XValues())[i]) << i;
            points.push_back({(*amplitude.XValues())[i], (*amplitude.YValues())[i],
                              (*phase.YValues())[i],
                              amplitude.Marks()->Item(i).Text.ToUtf8()});
        }
        EXPECT_EQ(phase.Count(), amplitude.Count());
        return points;
    }

    static std::string Label(float f, float a, bool showF = true, bool showA = true) {
        PeakDataT p;
        p.frequency = f;
        p.amplitude = a;
        return PeakLabelText(p, showF, showA, "f", "A").ToUtf8();
    }

    TFastLineSeries amplitude{nullptr};
    TFastLineSeries phase{nullptr};
    std::vector<PeakDataT> peaks;
};

TEST_F(SeriesFill, StepsOfSeveralLinesShowMaximumThenMinimumAndTheLabel) {
    DataSetT<float> data = Magnitudes(1.0, {1, 4, 2, 6, 3, 3, 1, 2});
    peaks = {{3, 6}, {1, 4}};
    const auto points = Fill(data, 0, 6, 2, false, 0);
    // Leading point: no bin before 0. Closing point at fmax + step from the
    // first bin at or after fmax.
    const std::vector<Point> expected = {
        {0, 4, 0, Label(1, 4)}, {0, 1, 0, ""}, {2, 6, 0, Label(3, 6)}, {2, 2, 0, ""},
        {4, 3, 0, ""},          {4, 3, 0, ""}, {6, 2, 0, ""},          {6, 1, 0, ""},
        {8, 1, 0, ""},
    };
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(points[i].y, expected[i].y) << i;
        EXPECT_EQ(points[i].label, expected[i].label) << i;
    }
    // Sorted by frequency, each with its mark point.
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].frequency, 1.0f);
    EXPECT_EQ(peaks[0].labelPoint, 0);
    EXPECT_EQ(peaks[1].labelPoint, 2);
}

TEST_F(SeriesFill, OneHoldPointAfterDataThenNothingAndParkedZeros) {
    DataSetT<float> data = Magnitudes(1.0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9});
    // A longer earlier fill leaves points to park.
    for (int i = 0; i < 14; ++i) {
        amplitude.AddXY(i, 1);
        phase.AddXY(i, 1);
        amplitude.Marks()->Item(i).Text = "old";
    }
    data.FillBins(0, 3);
    double state = 0, k = 1, f = 60;
    Fennic3DChannel::FillSpectrumSeriesLin(0, 6, 1, &amplitude, &phase, data, false, peaks, true,
                                           true, "n", "A", &f, &k, &state);
    ASSERT_EQ(amplitude.Count(), 14);
    // Lines 0 .. 3 binned: four points, one hold point at 4 with the 4.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((*amplitude.XValues())[i], 60.0 * i) << i;
        EXPECT_EQ((*amplitude.YValues())[i], i + 1.0) << i;
    }
    EXPECT_EQ((*amplitude.XValues())[4], 240.0);
    EXPECT_EQ((*amplitude.YValues())[4], 4.0);
    // No closing bin: the rest parks at (fmax + step)·F with 0 and 0.
    for (int i = 5; i < 14; ++i) {
        EXPECT_EQ((*amplitude.XValues())[i], 420.0) << i;
        EXPECT_EQ((*amplitude.YValues())[i], 0.0) << i;
        EXPECT_EQ((*phase.YValues())[i], 0.0) << i;
        EXPECT_TRUE(amplitude.Marks()->Item(i).Text.IsEmpty()) << i;
    }
}

TEST_F(SeriesFill, SurplusPointsParkAtTheClosingValues) {
    DataSetT<float> data = Magnitudes(1.0, {1, 2, 3, 4, 5, 6});
    for (int i = 0; i < 10; ++i) {
        amplitude.AddXY(i, 1);
        phase.AddXY(i, 1);
    }
    const auto points = Fill(data, 0, 2, 1, true, 0, true, true, 1.0, 10.0);
    ASSERT_EQ(points.size(), 10u);
    // Steps 0, 1, 2 and the closing point at 3 from line 2; the rest at 3
    // with the closing magnitude in dB of a·k.
    EXPECT_EQ(points[3].x, 3.0);
    for (std::size_t i = 3; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, 3.0) << i;
        EXPECT_NEAR(points[i].y, 20 * std::log10(3.0 * 10.0), 1e-5) << i;
    }
}

TEST_F(SeriesFill, TheLargestPeakOfAStepIsLabelledTheLowerOfEqualOnes) {
    struct Case {
        const char* name;
        std::vector<PeakDataT> peaks;
        int labelled;
    };
    const std::vector<Case> cases = {
        {"larger one", {{0.2f, 5}, {1.1f, 7}}, 1},
        {"equal: lower frequency", {{1.1f, 5}, {0.2f, 5}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataSetT<float> data = Magnitudes(0.5, {5, 1, 7, 1, 1, 1});
        peaks = c.peaks;
        amplitude.Clear();
        phase.Clear();
        const auto points = Fill(data, 0, 2, 2, false, 0);
        ASSERT_EQ(peaks.size(), 2u);
        const PeakDataT& p = peaks[static_cast<std::size_t>(c.labelled)];
        EXPECT_TRUE(p.labelled);
        EXPECT_FALSE(peaks[static_cast<std::size_t>(1 - c.labelled)].labelled);
        EXPECT_EQ(points.at(static_cast<std::size_t>(p.labelPoint)).label,
                  Label(p.frequency, p.amplitude));
    }
}

TEST_F(SeriesFill, LabelLinesFollowTheSwitches) {
    struct Case {
        bool f, a;
        std::string text;
    };
    const std::vector<Case> cases = {
        {true, true, Label(1, 4)},
        {false, true, Label(1, 4, false, true)},
        {true, false, Label(1, 4, true, false)},
        {false, false, ""},
    };
    EXPECT_EQ(Label(1, 4).find('\r'), Label(1, 4, true, false).size());
    EXPECT_EQ(Label(1, 4, false, true).rfind("A: ", 0), 0u);
    for (const Case& c : cases) {
        DataSetT<float> data = Magnitudes(1.0, {1, 4, 1});
        peaks = {{1, 4}};
        amplitude.Clear();
        phase.Clear();
        const auto points = Fill(data, 0, 2, 1, false, 0, c.f, c.a);
        for (const Point& p : points)
            EXPECT_EQ(p.label, p.x == 1.0 && p.y == 4.0 ? c.text : "") << c.f << c.a;
    }
}

TEST_F(SeriesFill, PhaseRanges) {
    // Phases −90°, 170°, −170°, 100° on lines 0 .. 3.
    auto polar = [](double deg) {
        const double r = deg * std::acos(-1.0) / 180.0;
        return std::complex<float>(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)));
    };
    const std::vector<double> degrees = {-90, 170, -170, 100};
    std::vector<std::complex<float>> lines;
    for (double d : degrees)
        lines.push_back(polar(d));
    struct Case {
        int range;
        std::vector<double> phases;
    };
    const std::vector<Case> cases = {
        {0, {-90, 170, -170, 100}},
        {1, {270, 170, 190, 100}},
        // Continuous: the first within (−180, 180], then steps below 180.
        {2, {-90, -190, -170, -260}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        DataSetT<float> data = Lines(1.0, lines);
        amplitude.Clear();
        phase.Clear();
        const auto points = Fill(data, 0, 3, 1, false, c.range);
        ASSERT_GE(points.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(points[i].phase, c.phases[i], 1e-3) << i;
    }
}

TEST_F(SeriesFill, DecibelsOfTheScaledMagnitude) {
    DataSetT<float> data = Magnitudes(1.0, {0, 0.5f, 2});
    const auto points = Fill(data, 0, 2, 1, true, 0, false, false, 1.0, 10.0);
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points[0].y, -1000000.0);
    EXPECT_NEAR(points[1].y, 20 * std::log10(5.0), 1e-5);
    EXPECT_NEAR(points[2].y, 20 * std::log10(20.0), 1e-5);
}

TEST_F(SeriesFill, ARangeEndingBeforeItsFirstStepKeepsLeadingAndClosingPoints) {
    DataSetT<float> data = Magnitudes(1.0, {1, 2, 3, 4, 5, 6, 7});
    data.FillBins(0, 6);
    double state = 0, k = 1, f = 1;
    Fennic3DChannel::FillSpectrumSeriesLin(5, 4.5, 1, &amplitude, &phase, data, false, peaks, true,
                                           true, "f", "A", &f, &k, &state);
    ASSERT_EQ(amplitude.Count(), 2);
    // Leading point from the bin before 5, closing point from the bin of 4.5.
    EXPECT_EQ((*amplitude.XValues())[0], 5.0);
    EXPECT_EQ((*amplitude.YValues())[0], 5.0);
    EXPECT_EQ((*amplitude.XValues())[1], 5.5);
    EXPECT_EQ((*amplitude.YValues())[1], 5.0);
}

} // namespace
