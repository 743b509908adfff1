// The channel's spectrum display in the window the manager drives: the
// points a spectrum becomes (min/max per chart position, gaps, surplus
// points), phase ranges and dB, peak labels and the overlap of their marks,
// cursor readouts, the peak tables with the half-value oracle, auto scaling,
// and a running window that draws its spectrum with peak marks.
#include "FennicDisplay.h"
#include "FennicFrameFFT.h"
#include "FennicKernels.h"
#include "FennicRigSupport.h"
#include "FennicSignalFrames.h"

#include "DataTable.h"
#include "Formathelper.h"
#include "PxDataGrid.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using fennic_rig::FennicRig;
using Points = std::vector<std::pair<double, double>>;

using fennic_rig::Utf8;

class DisplayTest : public ::testing::Test {
protected:
    explicit DisplayTest(std::vector<std::string> extra = {}) {
        std::vector<std::string> settings{"NumChannels=1", rig.InputLine(0, 0), "Mode=1"};
        settings.insert(settings.end(), extra.begin(), extra.end());
        rig.Apply(settings);
        channel = rig.Channel(0);
        channel->UnitFactor = 1.0;
        channel->ParameterFactor = 1.0;
        channel->DBDisplay = false;
    }

    // The spectrum the channel shows, as a result set that has data.
    void Inject(double spacing, const std::vector<std::complex<float>>& lines) {
        FFTDataT* set = channel->CurrentResult;
        set->Allocate(spacing, static_cast<int>(lines.size()));
        std::copy(lines.begin(), lines.end(), set->Data->Points().begin());
        set->HasData = true;
        set->SIMultiplier = 1.0;
    }
    void Inject(double spacing, const std::vector<float>& magnitudes) {
        std::vector<std::complex<float>> lines;
        for (float m : magnitudes)
            lines.emplace_back(m, 0.0f);
        Inject(spacing, lines);
    }

    // The frequency axis (Hz) and the display step, then the transfer.
    void Show(double lo, double hi, double step) {
        rig.form->Chart1->BottomAxis()->SetMinMax(lo, hi);
        rig.form->DisplayResolution = step;
        channel->UpdateSpectrumSeries();
    }

    Points Amplitudes() const {
        Points p;
        for (int i = 0; i < channel->SpectrumSeries->Count(); ++i)
            p.emplace_back(channel->SpectrumSeries->XValue(i), channel->SpectrumSeries->YValue(i));
        return p;
    }
    std::vector<double> Phases() const {
        std::vector<double> p;
        for (int i = 0; i < channel->PhaseSeries->Count(); ++i)
            p.push_back(channel->PhaseSeries->YValue(i));
        return p;
    }
    std::string Mark(int point) const {
        return Utf8(channel->SpectrumSeries->Marks()->ItemOf(point).Text);
    }
    // Indexes of the points whose mark has a text.
    std::vector<int> MarkedPoints() const {
        std::vector<int> marked;
        for (int i = 0; i < channel->SpectrumSeries->Count(); ++i)
            if (!Mark(i).empty())
                marked.push_back(i);
        return marked;
    }

    FennicRig rig;
    FennicChannel* channel = nullptr;
};

// Two peaks (lines 3 and 7) over a low floor, 1 Hz apart.
const std::vector<float> kTwoPeaks{0, 1, 2, 9, 2, 1, 0.5f, 6, 0.5f, 0.2f};

class PeakDisplayTest : public DisplayTest {
protected:
    PeakDisplayTest()
        : DisplayTest({"PeakMode=1", "PeakXValue=1", "PeakYValue=1", "PeakSeaLevel=0"}) {
        channel->ShowChannel();
        channel->LowerFrequency = 0.0;
        channel->UpperFrequency = 9.0;
        rig.form->ValleyTolerance = 50.0;
        rig.form->SeaLevel = 0.0;
    }
};

} // namespace

// Each chart position shows the largest and the smallest line it holds; a
// run of empty positions gives one point with the last value; points of an
// earlier, longer transfer move behind the range with the last value.
TEST_F(DisplayTest, SpectrumPointsPerChartPosition) {
    Inject(1.0, std::vector<float>{0, 1, 5, 3, 2, 8, 4, 7, 6, 9});
    struct Case {
        const char* what;
        double lo, hi, step;
        Points expected;
    };
    const Case cases[] = {
        {"two lines per position, then one; the trailing point", 2, 6, 2,
         {{2, 5}, {2, 3}, {4, 8}, {4, 2}, {6, 4}, {8, 4}}},
        {"one line per position; surplus points at hi + step", 2, 4, 1,
         {{2, 5}, {3, 3}, {4, 2}, {5, 2}, {5, 2}, {5, 2}}},
        {"positions finer than the lines: one point per gap", 2, 4, 0.25,
         {{2.75, 5}, {3, 5}, {3.75, 3}, {4, 3}, {4.25, 2}, {4.25, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.lo, c.hi, c.step);
        EXPECT_EQ(Amplitudes(), c.expected);
        EXPECT_TRUE(MarkedPoints().empty());
    }
    // A display step of 0 falls back to one line per position.
    Show(2, 4, 0);
    EXPECT_EQ(Amplitudes(), (Points{{2, 5}, {3, 3}, {4, 2}, {5, 2}, {5, 2}, {5, 2}}));
}

// The phase of a position is the angle of its lines' sum, in the three phase
// ranges; dB shows 20·log10 and a zero line at −1e6.
TEST_F(DisplayTest, PhaseRangesAndDecibels) {
    Inject(1.0, std::vector<std::complex<float>>{{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0, 0}});
    channel->DBDisplay = true;
    struct Case {
        int range;
        std::vector<double> phases;
    };
    const Case cases[] = {
        {0, {0, 90, 180, -90, 0, 0}},
        {1, {0, 90, 180, 270, 0, 0}},
        {2, {0, 90, 180, 270, 360, 360}}, // continuous: steps of at most 180°
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        channel->PhaseRange = c.range;
        Show(0, 4, 1);
        const std::vector<double> phases = Phases();
        ASSERT_EQ(phases.size(), c.phases.size());
        for (std::size_t i = 0; i < phases.size(); ++i)
            EXPECT_NEAR(phases[i], c.phases[i], 1e-3) << i;
        const Points amplitudes = Amplitudes();
        ASSERT_EQ(amplitudes.size(), 6u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(amplitudes[static_cast<std::size_t>(i)].second, 0.0, 1e-6);
        EXPECT_EQ(amplitudes[4].second, -1e6);
    }
    // Cycling goes 0, 1, 2, 0 and redraws.
    channel->PhaseRange = 2;
    channel->CyclePhaseRange();
    EXPECT_EQ(channel->PhaseRange, 0);
    EXPECT_NEAR(Phases()[3], -90, 1e-3);
}

// The view arrays hold the lines of the visible range: 10.5 .. 20.2 Hz at
// 1 Hz are lines 10 to 20, x from 10 Hz; a zero line in dB is -1e6.
TEST_F(DisplayTest, ViewArraysCoverTheVisibleLines) {
    std::vector<std::complex<float>> lines(30);
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = std::polar(static_cast<float>(i), 0.5f);
    lines[12] = {0, 0};
    Inject(1.0, lines);
    channel->DBDisplay = true;
    rig.form->Chart1->BottomAxis()->SetMinMax(10.5, 20.2);
    ASSERT_EQ(CountLinesInRange(*channel->CurrentResult->Data, 10.5, 20.2), 11);
    std::vector<float> x(11), y(11), phase(11);
    channel->ComputeViewArrays(x.data(), y.data(), phase.data());
    for (std::size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(x[i], 10.0f + static_cast<float>(i));
        if (i == 2) {
            EXPECT_EQ(y[i], -1e6f);
            EXPECT_EQ(phase[i], 0.0f);
        } else {
            EXPECT_NEAR(y[i], 20 * std::log10(10.0 + static_cast<double>(i)), 1e-4);
            EXPECT_NEAR(phase[i], 0.5 * 180 / std::numbers::pi, 1e-3);
        }
    }
    // Without data nothing is written.
    channel->CurrentResult->HasData = false;
    std::vector<float> untouched(11, 7.0f);
    channel->ComputeViewArrays(untouched.data(), nullptr, nullptr);
    EXPECT_EQ(untouched, std::vector<float>(11, 7.0f));
}

// The found peaks are labelled at their maximum's point with the switched
// lines and the frequency of their line; a peak at or below 0 dB gets no
// label.
TEST_F(PeakDisplayTest, PeakLabelsFollowTheSwitches) {
    const std::string f3 = "f: " + Utf8(DoubleToHz(3));
    const std::string f7 = "f: " + Utf8(DoubleToHz(7));
    struct Case {
        bool frequency, amplitude, dB;
        float scale;
        std::string mark3, mark7;
    };
    const Case cases[] = {
        {true, true, false, 1, f3 + "\rA: 9.000", f7 + "\rA: 6.000"},
        {true, false, false, 1, f3, f7},
        {false, true, false, 1, "A: 9.000", "A: 6.000"},
        {false, false, false, 1, "", ""},
        {false, true, true, 1, "A: 19.085", "A: 15.563"},
        {false, true, true, 0.01f, "", ""}, // -0.9 dB and -4.4 dB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << c.amplitude << " dB " << c.dB << " x"
                                        << c.scale);
        std::vector<float> lines = kTwoPeaks;
        for (float& v : lines)
            v *= c.scale;
        Inject(1.0, lines);
        channel->DBDisplay = c.dB;
        rig.form->CheckBox_DrawPeak_f->SetChecked(c.frequency);
        rig.form->CheckBox_DrawPeak_A->SetChecked(c.amplitude);
        Show(0, 9, 1);
        ASSERT_EQ(channel->Peaks.size(), 2u);
        // One point per line from 0 Hz, then the trailing point.
        ASSERT_EQ(channel->SpectrumSeries->Count(), 11);
        EXPECT_EQ(Mark(3), c.mark3);
        EXPECT_EQ(Mark(7), c.mark7);
        std::vector<int> expected;
        if (!c.mark3.empty())
            expected = {3, 7};
        EXPECT_EQ(MarkedPoints(), expected);
    }
}

// Peaks labelled at positions a few pixels apart: drawing the chart keeps the
// stronger mark, bold, and hides the other; zoomed in, both show again.
TEST_F(PeakDisplayTest, OverlappingMarksAreResolvedWhenTheChartIsDrawn) {
    // Two peaks of nearly one height, so their marks stand side by side.
    std::vector<float> lines = kTwoPeaks;
    lines[7] = 8.8f;
    Inject(1.0, lines);
    TChart* chart = rig.form->Chart1;
    auto draw = [&] {
        channel->ValueAxis->SetMinMax(0, 10);
        chart->TeeCreateBitmap(clWhite, TRect{});
    };
    auto item = [&](std::size_t peak) {
        return channel->SpectrumSeries->Marks()->ItemOf(channel->Peaks.at(peak).labelPoint);
    };
    // Sorted by frequency after the transfer: 0 is the 9 at 3 Hz, 1 the 8.8 at 7 Hz.
    Show(0, 9, 1);
    draw();
    ASSERT_TRUE(channel->Peaks.at(0).labelled && channel->Peaks.at(1).labelled);
    EXPECT_TRUE(item(0).Visible && item(1).Visible);
    EXPECT_FALSE(item(0).Bold || item(1).Bold);

    Show(0, 1000, 2);
    draw();
    ASSERT_TRUE(channel->Peaks.at(0).labelled && channel->Peaks.at(1).labelled);
    EXPECT_TRUE(item(0).Visible);
    EXPECT_TRUE(item(0).Bold);
    EXPECT_FALSE(item(1).Visible);

    // A peak outside the axis range shows no mark.
    Show(5, 9, 1);
    draw();
    EXPECT_FALSE(channel->Peaks.at(0).labelled);
    EXPECT_TRUE(item(1).Visible);
}

// Readouts: the point at or below the cursor (the larger of a min/max pair),
// the first and last point as none, the difference, and the parts shown by
// the split.
TEST_F(DisplayTest, CursorReadoutTexts) {
    const float angle = static_cast<float>(100.0 * std::numbers::pi / 180.0);
    std::vector<std::complex<float>> lines(10, {0.5f, 0.0f});
    lines[3] = std::polar(9.0f, angle);
    lines[7] = {6.0f, 0.0f};
    Inject(1.0, lines);
    channel->ShowChannel();
    Show(0, 9, 1);
    TForm_Fennic* form = rig.form;
    ASSERT_TRUE(form->Cursors[0].Tool && form->Cursors[1].Tool);
    const std::string unit = Utf8(channel->SignalFrame->GetUnitTextSingleLine());
    const std::string k = Utf8(fennic::T("K")) + "1: ";
    auto value = [&](double v) { return Utf8(form->FormatAxisValue(v)) + " " + unit; };
    auto text = [&](int index) { return Utf8(channel->CursorLabels[static_cast<std::size_t>(index)]->Caption()); };

    struct Case {
        double x1, x2, split;
        std::string t1, t2, diff;
    };
    const Case cases[] = {
        {3.2, 7, 5, k + value(9), k + value(6), k + value(-3)},
        {3.2, 7, 95, k + "100°", k + "0°", k + "-100°"},
        {3.2, 7, 50, k + value(9) + "   100°", k + value(6) + "   0°", k + value(-3) + "   -100°"},
        {-1, 3, 5, k + value(0), k + value(9), k + value(9)},   // before the first point
        {0.5, 20, 5, k + value(0), k + value(0), k + value(0)}, // first and last point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << " " << c.x2 << " split " << c.split);
        channel->ValueAxis->SetStartPosition(c.split);
        form->Cursors[0].Tool->SetXValue(c.x1);
        form->Cursors[1].Tool->SetXValue(c.x2);
        for (int i = 0; i < 3; ++i)
            channel->UpdateCursorLabel(i);
        EXPECT_EQ(text(0), c.t1);
        EXPECT_EQ(text(1), c.t2);
        EXPECT_EQ(text(2), c.diff);
    }
    // Two points at one x: the larger one is read.
    Show(0, 9, 2);
    channel->ValueAxis->SetStartPosition(5);
    form->Cursors[0].Tool->SetXValue(2.5);
    channel->UpdateCursorLabel(0);
    EXPECT_EQ(text(0), k + value(9));

    channel->ClearCursorLabel(0);
    EXPECT_EQ(text(0), k + "--");
    EXPECT_EQ(channel->CursorLabels[0]->Font().Color, clGray);
    EXPECT_EQ(channel->CursorValues[0], 0.0);
}

// Value and phase axes scale to the series with a 2.5 % margin and, with
// peak marks, a 15 % zone above. A linear magnitude scale starts at zero:
// its margin goes above only, and the axis never reaches below zero.
TEST_F(PeakDisplayTest, AutoScaleRanges) {
    Inject(1.0, kTwoPeaks);
    struct Case {
        bool marks;
        double lo, hi;
    };
    // Data 0 .. 9: margin 0.225 above; the zone adds 15 % of that span.
    const Case cases[] = {{false, 0.0, 9.225}, {true, 0.0, 9.225 + 0.15 * 9.225}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marks);
        rig.form->CheckBox_DrawPeak_f->SetChecked(c.marks);
        rig.form->CheckBox_DrawPeak_A->SetChecked(c.marks);
        Show(0, 9, 1);
        channel->AutoScaleY();
        EXPECT_NEAR(channel->ValueRange.min, c.lo, 1e-9);
        EXPECT_NEAR(channel->ValueRange.max, c.hi, 1e-9);
        EXPECT_EQ(channel->ValueAxis->Minimum(), 0.0);
        EXPECT_GE(channel->ValueAxis->Maximum(), c.hi);
    }
    // On a logarithmic axis the range starts at 1e-6 at the lowest; with
    // marks the data stay 2500 / height percent below the top.
    rig.form->CheckBox_yLogAxis->SetChecked(true);
    rig.form->CheckBox_yLogAxisClick(nullptr);
    ASSERT_TRUE(channel->ValueAxisLogarithmic());
    Show(0, 9, 1);
    channel->AutoScaleY();
    EXPECT_EQ(channel->ValueRange.min, 1e-6);
    TChartAxis* axis = channel->ValueAxis;
    rig.form->Chart1->EnsureLayout();
    EXPECT_GE(axis->Maximum(), channel->ValueRange.max);
    EXPECT_GE(axis->CalcPosValue(channel->ValueRange.max) - axis->IStartPos(), 25);

    Inject(1.0, std::vector<std::complex<float>>{{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}});
    Show(0, 4, 1);
    channel->AutoScalePhase();
    EXPECT_NEAR(channel->PhaseDataRange.min, -90 - 6.75, 1e-6);
    EXPECT_NEAR(channel->PhaseDataRange.max, 180 + 6.75, 1e-6);
    EXPECT_LE(channel->PhaseAxis->Minimum(), -96.75);
    EXPECT_GE(channel->PhaseAxis->Maximum(), 186.75);
}

namespace {

// The "single" resonance of the peak reference and its expected width.
struct Resonance {
    double spacing = 0;
    std::vector<std::complex<float>> lines;
    double width = 0, omega = 0, decay = 0;
};

Resonance LoadResonance() {
    Resonance r;
    bool inside = false;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/../../common/tests/data/peak_reference.txt",
                         [&r, &inside](const std::string& kind, std::istream& words) {
                             if (kind == "spectrum") {
                                 std::string name;
                                 double spacing = 0;
                                 words >> name >> spacing;
                                 inside = name == "single";
                                 if (inside)
                                     r.spacing = spacing;
                             } else if (inside && kind == "line") {
                                 float re = 0, im = 0;
                                 words >> re >> im;
                                 r.lines.emplace_back(re, im);
                             } else if (inside && kind == "peak") {
                                 double f, a, lower, upper;
                                 words >> f >> a >> lower >> upper >> r.width >> r.omega >> r.decay;
                             }
                         });
    return r;
}

double Number(const UnicodeString& text) {
    return std::stod(Utf8(text));
}

} // namespace

// Half-value list of a 1-DOF resonance with interpolation: Δf against
// numpy.interp of the same samples, Δω = 2πΔf, δ = πΔf; the bands span the
// crossings.
TEST_F(PeakDisplayTest, HalfValueRowsMatchTheResonanceOracle) {
    const Resonance r = LoadResonance();
    ASSERT_EQ(r.lines.size(), 400u);
    ASSERT_GT(r.width, 0.0);
    TForm_Fennic* form = rig.form;
    form->ComboBox_PeakListMode->UserSelect(2);
    form->CheckBox_HWInterpolation->SetChecked(true);
    form->HWInterpolation = true;
    form->CheckBox_DrawHW->SetChecked(true);
    ASSERT_EQ(form->PeakListMode, 2);
    ASSERT_NEAR(form->ValleyTolerance, 100 - 100 / std::sqrt(2.0), 1e-9);
    Inject(r.spacing, r.lines);
    channel->LowerFrequency = 0;
    channel->UpperFrequency = 199.5;
    Show(0, 199.5, 0.5);
    channel->UpdatePeakList();

    const TPxDataGrid::ChannelT* block = form->PxDataGrid_HW->Channels(0);
    ASSERT_NE(block, nullptr);
    ASSERT_FALSE(block->Rows.empty());
    // The strongest peak is the resonance; its row holds the widths.
    const TPxDataGrid::RowT* row = nullptr;
    for (const auto& candidate : block->Rows)
        if (std::fabs(Number(candidate[0]) - 100.0) < 1.0)
            row = &candidate;
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(Number((*row)[1]), r.width, 2e-3);
    EXPECT_NEAR(Number((*row)[2]), r.omega, 2e-3 * 2 * std::numbers::pi);
    EXPECT_NEAR(Number((*row)[3]), r.decay, 2e-3 * std::numbers::pi);
    // The rows are the channel's peaks; the first band spans its crossings.
    EXPECT_EQ(block->Rows.size(), channel->Peaks.size());
    const PeakDataT* resonance = nullptr;
    for (const PeakDataT& p : channel->Peaks)
        if (std::fabs(p.frequency - 100.0) < 1.0)
            resonance = &p;
    ASSERT_NE(resonance, nullptr);
    EXPECT_NEAR(resonance->upperEdge - resonance->lowerEdge, r.width, 2e-3);
    const TColorBandTool* band = channel->Bands.at(
        static_cast<std::size_t>(resonance - channel->Peaks.data()));
    EXPECT_TRUE(band->Active());
    EXPECT_NEAR(band->EndValue - band->StartValue, r.width, 2e-3);
    for (std::size_t k = channel->Peaks.size(); k < channel->Bands.size(); ++k)
        EXPECT_FALSE(channel->Bands[k]->Active()) << k;

    // Back to mode 1: the peak list gets the rows, the bands go.
    form->ComboBox_PeakListMode->UserSelect(1);
    Show(0, 199.5, 0.5);
    channel->UpdatePeakList();
    EXPECT_EQ(form->PxDataGrid_PeakList->Channels(0)->Rows.size(), channel->Peaks.size());
    for (const TColorBandTool* b : channel->Bands)
        EXPECT_FALSE(b->Active());
}

// Status panel 7 counts the data of the first time window up to 100 %.
TEST(DisplayRunning, DataProgressRunsUpToOneHundredPercent) {
    FennicRig rig;
    rig.Apply({"NumChannels=1", rig.InputLine(0, 0), "Mode=1", "TimeWindow=3"});
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    TStatusBar* bar = rig.Channel(0)->StatusBar;
    const std::string data = Utf8(fennic::T("Daten")) + ": ";
    auto text = [&] { return Utf8(bar->Panels()->Items(7)->Text()); };
    EXPECT_EQ(text(), data + "0 %");
    rig.Cycle();
    const std::string early = text();
    EXPECT_EQ(early.rfind(data, 0), 0u) << early;
    EXPECT_NE(early, data + "100 %");
    EXPECT_NE(early, data + "0 %");
    rig.Run(3.0);
    EXPECT_EQ(text(), data + "100 %");
    EXPECT_TRUE(rig.Channel(0)->DataComplete);
}

// Every shown channel has its column groups in both tables, in its colour
// and with its captions; removing the last channel removes its groups, and a
// new colour reaches groups and bands.
TEST(DisplayTables, ChannelsKeepTheirColumnGroups) {
    FennicRig rig;
    rig.Apply({"NumChannels=2", rig.InputLine(0, 0), rig.InputLine(1, 1), "Mode=1"});
    TForm_Fennic* form = rig.form;
    TPxDataGrid* peaks = form->PxDataGrid_PeakList;
    TPxDataGrid* widths = form->PxDataGrid_HW;
    ASSERT_EQ(peaks->ChannelCount(), 2);
    ASSERT_EQ(widths->ChannelCount(), 2);
    FennicChannel* second = rig.Channel(1);
    const TPxDataGrid::ChannelT* block = peaks->Channels(1);
    EXPECT_EQ(block->ColumnCount, 2u);
    EXPECT_EQ(block->Color, second->Color);
    EXPECT_EQ(Utf8(block->ColumnCaptions.at(0)), Utf8(form->GetAxisUnit()));
    EXPECT_EQ(Utf8(block->ColumnCaptions.at(1)),
              Utf8(second->SignalFrame->GetUnitTextSingleLine()));
    const TPxDataGrid::ChannelT* hw = widths->Channels(1);
    ASSERT_EQ(hw->ColumnCount, 4u);
    EXPECT_EQ(Utf8(hw->ColumnCaptions.at(1)), "Δf");
    EXPECT_EQ(Utf8(hw->ColumnCaptions.at(2)), "Δω");
    EXPECT_EQ(Utf8(hw->ColumnCaptions.at(3)), "δ");
    // The first channel's peaks sort by amplitude, largest first.
    EXPECT_EQ(peaks->GetSortColumn(), 1u);
    EXPECT_FALSE(peaks->GetSortDirAscending());

    second->Color = clFuchsia;
    second->ApplyColor();
    EXPECT_EQ(peaks->Channels(1)->Color, clFuchsia);
    EXPECT_EQ(widths->Channels(1)->Color, clFuchsia);
    ASSERT_EQ(second->Bands.size(), 20u);
    for (const TColorBandTool* band : second->Bands)
        EXPECT_EQ(band->Color, clFuchsia);
    EXPECT_EQ(second->SpectrumSeries->SeriesColor(), clFuchsia);
    EXPECT_EQ(second->ValueAxis->LabelsFont().Color, clFuchsia);

    form->Button_RemoveChannelClick(nullptr);
    EXPECT_FALSE(second->IsShown());
    EXPECT_EQ(peaks->ChannelCount(), 1);
    EXPECT_EQ(widths->ChannelCount(), 1);
    EXPECT_EQ(peaks->Channels(0)->Color, rig.Channel(0)->Color);
    // Hiding again removes nothing more.
    second->Hide();
    EXPECT_EQ(peaks->ChannelCount(), 1);
}

// The window as the manager runs it: a tone drawn with its peak mark, the
// peak table filled, and a cleared display after a reset.
TEST(DisplayRunning, ARunningWindowDrawsItsSpectrumWithPeakMarks) {
    FennicRig rig;
    rig.Apply({"NumChannels=1", rig.InputLine(0, 0), "Mode=1", "PeakMode=1", "PeakXValue=1",
               "PeakYValue=1"});
    const double tone = 200.0;
    rig.SetSine(0, 5.0, tone);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    FennicChannel* channel = rig.Channel(0);
    ASSERT_TRUE(channel->CurrentResult->HasData);
    ASSERT_FALSE(channel->Peaks.empty());
    // The strongest peak is the tone, labelled at a point that shows it.
    const PeakDataT* strongest = &channel->Peaks.front();
    for (const PeakDataT& p : channel->Peaks)
        if (p.amplitude > strongest->amplitude)
            strongest = &p;
    EXPECT_NEAR(strongest->frequency * rig.form->GetFrequencyUnitFactor(), tone,
                2 * rig.form->GetResolution());
    ASSERT_TRUE(strongest->labelled);
    const UnicodeString mark =
        channel->SpectrumSeries->Marks()->ItemOf(strongest->labelPoint).Text;
    EXPECT_EQ(mark.Pos("f: "), 1);
    EXPECT_GT(mark.Pos("\rA: "), 1);
    EXPECT_NEAR(channel->SpectrumSeries->YValue(strongest->labelPoint), strongest->amplitude,
                1e-3 * strongest->amplitude);
    EXPECT_TRUE(channel->SpectrumSeries->Marks()->Visible);
    EXPECT_FALSE(rig.form->PxDataGrid_PeakList->Channels(0)->Rows.empty());
    // At most two points per pixel column plus the leading and trailing one,
    // whatever the line count.
    EXPECT_LE(channel->SpectrumSeries->Count(), 2 * rig.form->Chart1->ChartWidth() + 4);

    rig.SwitchOff();
    channel->ResetResults();
    EXPECT_TRUE(channel->Peaks.empty());
    EXPECT_TRUE(rig.form->PxDataGrid_PeakList->Channels(0)->Rows.empty());
    ASSERT_EQ(channel->SpectrumSeries->Count(), 2);
    EXPECT_EQ(channel->SpectrumSeries->XValue(1), 100000.0);
    EXPECT_EQ(channel->SpectrumSeries->YValue(1), 0.0);
}

namespace {

// The number after "f: " in a peak mark.
double MarkFrequency(const UnicodeString& mark) {
    const std::string text = Utf8(mark);
    const std::size_t at = text.find("f: ");
    if (at == std::string::npos)
        return NAN;
    return std::stod(text.substr(at + 3));
}

} // namespace

// A tone on a line and one between two lines, in every window function and
// both peak-list modes: each is listed and labelled at the line that holds
// it, where the curve shows it, not half a line above.
TEST(DisplayRunning, PeaksAreListedAndLabelledAtTheirLine) {
    FennicRig rig;
    rig.Apply({"NumChannels=1", rig.InputLine(0, 0), "Mode=1", "TimeWindow=3", "PeakMode=1",
               "PeakXValue=1", "PeakYValue=1"});
    TForm_Fennic* form = rig.form;
    FennicChannel* channel = rig.Channel(0);
    TFrame_FFT* fft = form->FftFrame;
    const double tones[] = {125.0, 180.3};
    rig.SetTones(0, {{4.0, tones[0], 0.0}, {3.0, tones[1], 0.0}});
    const int windows = fft->ComboBox_Win->Items()->Count();
    ASSERT_EQ(windows, 6);
    for (const int mode : {1, 2}) {
        for (int w = 0; w < windows; ++w) {
            SCOPED_TRACE(Utf8(fft->ComboBox_Win->Items()->Strings(w)) + " in peak mode " +
                         std::to_string(mode));
            rig.SwitchOff();
            form->ComboBox_PeakListMode->UserSelect(mode);
            // The half-value mode interpolates its edges, not the peak.
            form->CheckBox_HWInterpolation->SetChecked(mode == 2);
            form->CheckBox_HWInterpolationClick(form->CheckBox_HWInterpolation);
            fft->ComboBox_Win->SetItemIndex(w);
            fft->ComboBox_WinChange(nullptr);
            ASSERT_EQ(rig.SwitchOn(), 0);
            // Zoomed in to one line per chart position.
            form->FreqNavigator->auto_scale(100.0, 250.0);
            form->ApplyDisplayResolution();
            rig.Run(1.5);
            const FFTDataT* set = channel->CurrentResult;
            ASSERT_TRUE(set && set->HasData && set->Data);
            // 2048 samples per second in a 1 s window: 1 Hz lines.
            const double df = set->Data->Spacing();
            ASSERT_DOUBLE_EQ(df, 1.0);
            channel->UpdatePeakList();
            TPxDataGrid* grid = mode == 1 ? form->PxDataGrid_PeakList : form->PxDataGrid_HW;
            const TPxDataGrid::ChannelT* block = grid->Channels(0);
            ASSERT_NE(block, nullptr);
            for (const double tone : tones) {
                SCOPED_TRACE(tone);
                // The line nearest the tone holds it; its neighbours less.
                const double line = std::round(tone / df) * df;
                const auto k = static_cast<unsigned>(line / df);
                for (unsigned n : {k - 2, k - 1, k + 1, k + 2})
                    ASSERT_GT(rig.Magnitude(0, FennicChannel::kSpectrum, k),
                              rig.Magnitude(0, FennicChannel::kSpectrum, n));
                // The strongest peak near the tone (side lobes may be
                // listed too).
                const PeakDataT* peak = nullptr;
                for (const PeakDataT& p : channel->Peaks)
                    if (std::fabs(p.frequency - tone) < 3 * df &&
                        (!peak || p.amplitude > peak->amplitude))
                        peak = &p;
                ASSERT_NE(peak, nullptr);
                EXPECT_DOUBLE_EQ(peak->frequency, line);
                ASSERT_TRUE(peak->labelled);
                EXPECT_DOUBLE_EQ(
                    MarkFrequency(channel->SpectrumSeries->Marks()->ItemOf(peak->labelPoint).Text),
                    line);
                // Its row lists the line; nothing is listed half a line off.
                bool listed = false;
                std::vector<double> offLines;
                for (const auto& candidate : block->Rows) {
                    const double f = Number(candidate[0]);
                    listed = listed || f == line;
                    if (std::fmod(f, df) != 0.0)
                        offLines.push_back(f);
                }
                EXPECT_TRUE(listed);
                EXPECT_TRUE(offLines.empty()) << offLines.front();
            }
        }
    }
}
