// The spectrum charts of the human and ship windows with the spectra of
// known sines on their lines: the peak tables and their sort by a heading or
// an arrow click on any axis page, the two track bars, the middle click on a
// row, the highlighted rows, the navigation of the chart axes inside their
// constraints, the double click on an axis and the peak labels drawn above
// the peaks.
#include "ModeWindowRig.h"
#include "PellamModeWindowImpl.h"
#include "TempDir.h"

#include "Formathelper.h"
#include "Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace human_charts {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

struct ToneT {
    double frequency;
    double amplitude;
};

// Spectra of 0.5 Hz lines up to 400 Hz, as a stored measurement gives them.
constexpr double kSpacing = 0.5;
constexpr int kLines = 801;
// The weighted spectrum holds the same sines at this part of the amplitude.
constexpr double kWeighted = 0.5;

const std::vector<ToneT> kTones[3] = {
    {{12.0, 3.0}, {30.0, 5.0}, {47.5, 1.0}, {71.0, 4.0}, {88.5, 2.0}, {150.0, 0.2}},
    {{15.0, 2.0}, {40.0, 6.0}, {62.5, 1.5}},
    {{20.0, 1.0}, {55.0, 2.5}, {80.0, 3.5}, {95.5, 0.8}},
};

std::string Engineering(double v) {
    UnicodeString text;
    DoubleToEngineering(v, text);
    return text.ToUtf8();
}

// The table's expectation: the sines at or above the carpet limit (percent
// of the largest), in the sort given, as frequency (column 1) or amplitude
// texts (column 2).
std::vector<std::string> Expected(const std::vector<ToneT>& tones, double scale, int lowLimit,
                                  bool byFrequency, bool ascending, int column) {
    double largest = 0;
    for (const ToneT& t : tones)
        largest = std::max(largest, t.amplitude);
    std::vector<ToneT> kept;
    for (const ToneT& t : tones)
        if (t.amplitude >= largest * lowLimit / 100.0)
            kept.push_back(t);
    std::sort(kept.begin(), kept.end(), [&](const ToneT& a, const ToneT& b) {
        const double ka = byFrequency ? a.frequency : a.amplitude;
        const double kb = byFrequency ? b.frequency : b.amplitude;
        return ascending ? ka < kb : ka > kb;
    });
    std::vector<std::string> texts;
    for (const ToneT& t : kept)
        texts.push_back(Engineering(column == 1 ? t.frequency : t.amplitude * scale));
    return texts;
}

std::vector<std::string> Column(TStringGrid* grid, int column) {
    std::vector<std::string> texts;
    for (int row = 1; row <= 20; ++row)
        if (!grid->Cells[column][row].IsEmpty())
            texts.push_back(grid->Cells[column][row].ToUtf8());
    return texts;
}

// A whole-body or ship window of the spectrum type with three ticked axes,
// a mode, and the sines' spectra shown over [fmin, fmax].
template <class Window> class ChartsRigT {
public:
    explicit ChartsRigT(unsigned type, int modeId) : rig(ModeRigOptions(type)), mode(modeId) {
        mode_rig::AssignAll(rig);
        w().currentMode = &mode;
    }
    ~ChartsRigT() { w().currentMode = nullptr; }
    ChartsRigT(const ChartsRigT&) = delete;
    ChartsRigT& operator=(const ChartsRigT&) = delete;

    Window& w() { return *rig.form; }

    // Tolerance 0 % lists every local maximum, so each sine is a peak of
    // its own.
    void Show(double fmin, double fmax) {
        w().SpectrumWaitCount = static_cast<int>(w().SpectrumWaitSeconds) + 1;
        w().SpectrumSettings.secondsSinceStart = w().SpectrumWaitCount;
        w().TrackBar_PeakCutProz->SetPosition(10);
        w().TrackBar_PeakCutProzChange(w().TrackBar_PeakCutProz);
        w().SetSpectrumFrequencyLimits();
        for (int a = 0; a < 3; ++a) {
            auto* ch = w().AxisChannels[a];
            Fill(ch->Spectrum1, ch->SpectrumLines1, ch->LineSpacing1, ch->SpectrumScale1, kTones[a],
                 1.0);
            Fill(ch->Spectrum2, ch->SpectrumLines2, ch->LineSpacing2, ch->SpectrumScale2, kTones[a],
                 kWeighted);
            ch->FreqAxis1->SetMinMax(fmin, fmax);
            ch->FreqAxis2->SetMinMax(fmin, fmax);
            ch->SetupTimeChart(0);
            ch->SetupCharts(0);
        }
        w().RefreshChart1Spectra();
        w().RefreshChart2Spectra();
    }

    ModeRig<Window> rig;
    MeasurementModeT mode;

private:
    static void Fill(std::unique_ptr<float[]>& data, int& lines, double& spacing, double& scale,
                     const std::vector<ToneT>& tones, double factor) {
        data = std::make_unique<float[]>(kLines);
        std::fill(data.get(), data.get() + kLines, 1e-35f);
        for (const ToneT& t : tones)
            data[static_cast<std::size_t>(std::lround(t.frequency / kSpacing))] =
                static_cast<float>(t.amplitude * factor);
        lines = kLines;
        spacing = kSpacing;
        scale = 1.0;
    }
};

using ShipRig = ChartsRigT<TForm_Pellam20283>;
constexpr unsigned kShipType = 154;
constexpr int kShipMode = 258;

TPoint CellCentre(TStringGrid* grid, int col, int row) {
    const TRect r = grid->CellRect(col, row);
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

template <class Window>
void Click(Window& w, TStringGrid* grid, int col, int row, TMouseButton button = mbLeft) {
    const TPoint p = CellCentre(grid, col, row);
    w.PeakTableMouseUp(grid, button, TShiftState(), p.X, p.Y);
}

// The sort arrows shown over the tables of an axis page.
template <class Window> std::string ShownArrows(Window& w, int axis) {
    std::string shown;
    for (const char* table : {"Panel1", "Panel2"})
        for (const char* arrow : {"_fUp", "_fDown", "_AUp", "_ADown"}) {
            const std::string name = std::string(table) + arrow + "K" + std::to_string(axis + 1);
            auto* panel = dynamic_cast<TPanel*>(w.FindComponent(name.c_str()));
            if (panel != nullptr && panel->Visible())
                shown += (shown.empty() ? "" : " ") + name;
        }
    return shown;
}

// Every table of every axis page in the given sort.
template <class Window> void ExpectSorted(Window& w, bool byFrequency, bool ascending) {
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        auto* ch = w.AxisChannels[a];
        EXPECT_EQ(ch->PeakSortColumn, byFrequency ? 1 : 0);
        EXPECT_EQ(ch->PeakSortDirection, ascending ? -1 : 1);
        for (int c = 1; c <= 2; ++c) {
            SCOPED_TRACE(c);
            TStringGrid* grid = c == 1 ? ch->PeakTable1 : ch->PeakTable2;
            const double scale = c == 1 ? 1.0 : kWeighted;
            EXPECT_EQ(Column(grid, 1), Expected(kTones[a], scale, 10, byFrequency, ascending, 1));
            EXPECT_EQ(Column(grid, 2), Expected(kTones[a], scale, 10, byFrequency, ascending, 2));
        }
        const std::string k = "K" + std::to_string(a + 1);
        const char* arrow =
            byFrequency ? (ascending ? "_fUp" : "_fDown") : (ascending ? "_AUp" : "_ADown");
        EXPECT_EQ(ShownArrows(w, a), std::string("Panel1") + arrow + k + " Panel2" + arrow + k);
    }
}

// ------------------------------------------------------------ peak tables

TEST(HumanChartsTables, HeadingAndArrowClicksSortEveryTableOfEveryAxis) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    r.Show(0.7, 200);
    w.ShowSortArrows();
    ExpectSorted(w, false, false);

    // Frequency heading on X: ascending, then descending.
    Click(w, w.AxisChannels[0]->PeakTable1, 1, 0);
    ExpectSorted(w, true, true);
    Click(w, w.AxisChannels[0]->PeakTable1, 1, 0);
    ExpectSorted(w, true, false);
    // The amplitude heading of the lower table on Z: a new column starts
    // ascending.
    Click(w, w.AxisChannels[2]->PeakTable2, 2, 0);
    ExpectSorted(w, false, true);
    // A right click on a heading, or a left one on column 0, changes nothing.
    Click(w, w.AxisChannels[1]->PeakTable1, 1, 0, mbRight);
    Click(w, w.AxisChannels[1]->PeakTable1, 0, 0);
    ExpectSorted(w, false, true);

    // The arrows: "_f" frequency, "_A" amplitude, left button only.
    w.PeakTableArrows_MouseUp(w.FindComponent("Image1_fDownK2"), mbLeft, TShiftState(), 0, 0);
    ExpectSorted(w, true, true);
    w.PeakTableArrows_MouseUp(w.FindComponent("Image2_fUpK3"), mbLeft, TShiftState(), 0, 0);
    ExpectSorted(w, true, false);
    w.PeakTableArrows_MouseUp(w.FindComponent("Image2_AUpK1"), mbRight, TShiftState(), 0, 0);
    ExpectSorted(w, true, false);
    w.PeakTableArrows_MouseUp(w.FindComponent("Image2_AUpK1"), mbLeft, TShiftState(), 0, 0);
    ExpectSorted(w, false, true);

    // Controls without an axis in their name are ignored.
    TStringGrid stray(nullptr);
    stray.SetName("PeakTable1");
    stray.SetColCount(3);
    stray.SetRowCount(21);
    Click(w, &stray, 1, 0);
    TImage image(nullptr);
    image.SetName("Image1_fUp");
    w.PeakTableArrows_MouseUp(&image, mbLeft, TShiftState(), 0, 0);
    ExpectSorted(w, false, true);
}

TEST(HumanChartsTables, TrackBarsSetToleranceAndCarpetForAllTables) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    // The rig's settings carry no peak keys: both bars stand at 1.
    EXPECT_EQ(w.PeakCutProz, 90);
    EXPECT_EQ(w.PeakLowLimit, 10);
    EXPECT_EQ(w.SpectrumSettings.peakCutPercent, 90);
    EXPECT_EQ(w.SpectrumSettings.peakLowLimitPercent, 10);
    r.Show(0.7, 200);
    for (int position = 10; position >= 0; --position) {
        SCOPED_TRACE(position);
        w.TrackBar_PeakCutProz->SetPosition(position);
        w.TrackBar_PeakCutProzChange(w.TrackBar_PeakCutProz);
        EXPECT_EQ(w.PeakCutProz, 100 - 10 * position);
        EXPECT_EQ(w.SpectrumSettings.peakCutPercent, w.PeakCutProz);
        w.TrackBar_PeakLowLimit->SetPosition(position);
        w.TrackBar_PeakLowLimitChange(w.TrackBar_PeakLowLimit);
        EXPECT_EQ(w.PeakLowLimit, 10 * position);
        EXPECT_EQ(w.SpectrumSettings.peakLowLimitPercent, w.PeakLowLimit);
    }
    // Tolerance 100 %: one peak per table, the largest; carpet 0 %: even
    // the smallest sine of X (4 % of the largest) is listed.
    for (int a = 0; a < 3; ++a) {
        auto* ch = w.AxisChannels[a];
        EXPECT_EQ(Column(ch->PeakTable1, 1),
                  std::vector<std::string>{Expected(kTones[a], 1.0, 10, false, false, 1)[0]});
    }
    w.TrackBar_PeakCutProz->SetPosition(9);
    w.TrackBar_PeakCutProzChange(w.TrackBar_PeakCutProz);
    EXPECT_EQ(Column(w.AxisChannels[0]->PeakTable2, 1),
              Expected(kTones[0], kWeighted, 0, false, false, 1));
    EXPECT_EQ(Column(w.AxisChannels[0]->PeakTable1, 1).size(), kTones[0].size());
    // Carpet 100 %: only peaks as large as the largest.
    w.TrackBar_PeakLowLimit->SetPosition(10);
    w.TrackBar_PeakLowLimitChange(w.TrackBar_PeakLowLimit);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(Column(w.AxisChannels[a]->PeakTable2, 2),
                  Expected(kTones[a], kWeighted, 100, false, false, 2));

    // A change event at the position applied last does nothing.
    w.PeakCutProz = 77;
    w.PeakLowLimit = 66;
    w.TrackBar_PeakCutProzChange(w.TrackBar_PeakCutProz);
    w.TrackBar_PeakLowLimitChange(w.TrackBar_PeakLowLimit);
    EXPECT_EQ(w.PeakCutProz, 77);
    EXPECT_EQ(w.PeakLowLimit, 66);
}

TEST(HumanChartsTables, MiddleClickCentresTheChartOnThePeakOfTheRow) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    w.ResetAnalyseCharts();
    r.Show(20, 120);
    auto* ch = w.AxisChannels[0];
    TChartAxis* axis = ch->FreqAxis2;
    // Sorted by frequency, row 4 is 71 Hz (the 4th lowest of X).
    Click(w, ch->PeakTable2, 1, 0);
    ASSERT_EQ(ch->PeakTable2->Cells[1][4].ToUtf8(), Engineering(71.0));
    // Clicks that do nothing: left or right on a value, middle on the
    // header, on column 0 or on an empty row.
    for (TMouseButton b : {mbLeft, mbRight})
        Click(w, ch->PeakTable2, 2, 4, b);
    Click(w, ch->PeakTable2, 1, 0, mbMiddle);
    Click(w, ch->PeakTable2, 0, 4, mbMiddle);
    Click(w, ch->PeakTable2, 1, 19, mbMiddle);
    EXPECT_DOUBLE_EQ(axis->Minimum(), 20);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 120);

    // Span 100 Hz kept, centred on 71 Hz; the upper chart stays.
    Click(w, ch->PeakTable2, 2, 4, mbMiddle);
    EXPECT_NEAR(axis->Minimum(), 21, 1e-9);
    EXPECT_NEAR(axis->Maximum(), 121, 1e-9);
    EXPECT_DOUBLE_EQ(ch->FreqAxis1->Minimum(), 20);
    // The table was rebuilt for the new range: its rows are the sines again.
    EXPECT_EQ(Column(ch->PeakTable2, 1), Expected(kTones[0], kWeighted, 10, true, true, 1));
    // 12 Hz: the constraint's lowest value (0.7 Hz) stops the axis, the span
    // stays.
    Click(w, ch->PeakTable2, 1, 1, mbMiddle);
    EXPECT_NEAR(axis->Minimum(), w.FreqAxisConstraints2.min, 1e-9);
    EXPECT_NEAR(axis->Maximum(), w.FreqAxisConstraints2.min + 100, 1e-9);
}

TEST(HumanChartsTables, RowsOfPeaksInViewAreDrawnInTheChartsColour) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    r.Show(0.7, 200);
    auto* ch = w.AxisChannels[1];
    TStringGrid* grid = ch->PeakTable1;
    TChart* chart = ch->Chart1_Frequenz;
    chart->SetColor(15138815);
    // Y sorted by frequency: 15, 40, 62.5 Hz; the view 15 .. 40 Hz holds
    // the first two, its borders included.
    Click(w, grid, 1, 0);
    ch->FreqAxis1->SetMinMax(15, 40);
    TCanvas& canvas = grid->Canvas();
    struct CaseT {
        int col, row;
        TColor brush;
        TColor font;
        bool bold;
    };
    const CaseT cases[] = {
        {0, 0, clBtnFace, clBlack, true},
        {1, 0, clBtnFace, ch->AxisColour, true},
        {2, 0, clBtnFace, ch->AxisColour, true},
        {0, 1, clBtnFace, clBlack, true},
        {1, 1, 15138815, ch->AxisColour, false},
        {2, 2, 15138815, ch->AxisColour, false},
        {1, 3, grid->Color(), ch->AxisColour, false},
        {2, 3, grid->Color(), ch->AxisColour, false},
        {1, 4, grid->Color(), clBlack, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.col * 100 + c.row);
        w.PeakTableDrawCell(grid, c.col, c.row, grid->CellRect(c.col, c.row), TGridDrawState());
        EXPECT_EQ(canvas.Brush.Color, c.brush);
        EXPECT_EQ(canvas.Font.Color, c.font);
        EXPECT_EQ(canvas.Font.Style.Contains(fsBold), c.bold);
    }
    // After a zoom the highlight follows the new range.
    ch->FreqAxis1->SetMinMax(41, 100);
    w.PeakTableDrawCell(grid, 1, 1, grid->CellRect(1, 1), TGridDrawState());
    EXPECT_EQ(canvas.Brush.Color, grid->Color());
    w.PeakTableDrawCell(grid, 2, 3, grid->CellRect(2, 3), TGridDrawState());
    EXPECT_EQ(canvas.Brush.Color, 15138815);
}

TEST(HumanChartsTables, ClearingEmptiesTablesListsAndMarks) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    r.Show(0.7, 200);
    ASSERT_GE(w.AxisChannels[2]->ChartPoints2[0], 0);
    w.ClearPeakTables();
    for (auto* ch : w.AxisChannels) {
        EXPECT_TRUE(Column(ch->PeakTable1, 1).empty());
        EXPECT_TRUE(Column(ch->PeakTable2, 2).empty());
        EXPECT_EQ(ch->PeakTable1->Cells[0][20].ToUtf8(), "20");
        for (int p = 0; p < PeakSlots; ++p) {
            EXPECT_EQ(ch->PeakBins1[p], -1);
            EXPECT_EQ(ch->PeakFrequencies2[p], -1.0f);
            EXPECT_EQ(ch->ChartPoints1[p], -1);
            EXPECT_EQ(ch->ChartPoints2[p], -1);
        }
    }
}

// ------------------------------------------------------------ navigation

// The span the grid 1, 2, 4, 5, 8 x 10^n gives a range of 0 .. top in the
// given number of fields: the smallest step whose fields hold it.
double GridSpan(double top, int fields) {
    for (int decade = -3; decade <= 5; ++decade)
        for (double step : {1.0, 2.0, 4.0, 5.0, 8.0}) {
            const double s = step * std::pow(10.0, decade);
            if (s * fields >= top - 1e-12)
                return s * fields;
        }
    return 0;
}

void ExpectInside(TChartAxis* axis, const AxisConstraintsT& c) {
    const double span = axis->Maximum() - axis->Minimum();
    EXPECT_GE(axis->Minimum(), c.min - 1e-9);
    EXPECT_LE(axis->Maximum(), c.max + 1e-9);
    EXPECT_GE(span, c.min_range - 1e-9);
    EXPECT_LE(span, c.max_range + 1e-9);
}

void DoubleClick(TChart* chart, int x, int y) {
    chart->MouseDown(mbLeft, TShiftState{ssLeft}, x, y);
    chart->MouseUp(mbLeft, TShiftState{ssLeft}, x, y);
    chart->MouseDown(mbLeft, TShiftState{ssLeft, ssDouble}, x, y);
    chart->MouseUp(mbLeft, TShiftState{ssLeft}, x, y);
}

TEST(HumanChartsNavigation, DragZoomButtonsAndArrowsStayInsideTheConstraints) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    w.ResetAnalyseCharts();
    r.Show(10, 60);
    auto* ch = w.AxisChannels[0];
    TChart* chart = ch->Chart1_Frequenz;
    TChartAxis* f = ch->FreqAxis1;
    const AxisConstraintsT& c = w.FreqAxisConstraints1;
    ASSERT_DOUBLE_EQ(c.min, 0.7);
    ASSERT_DOUBLE_EQ(c.max, 400);

    // Dragged towards lower frequencies the axis stops at 0.7 Hz with its
    // span; from there a further drag down is refused.
    for (int i = 0; i < 10; ++i)
        chart->PanBy(120, 0);
    EXPECT_NEAR(f->Minimum(), 0.7, 1e-9);
    EXPECT_NEAR(f->Maximum() - f->Minimum(), 50, 1e-9);
    EXPECT_FALSE(chart->RequestScroll(f, 0.2, 50.2));
    EXPECT_NEAR(f->Minimum(), 0.7, 1e-9);
    // Upwards it moves, and stops at 400 Hz.
    for (int i = 0; i < 40; ++i)
        chart->PanBy(-120, 0);
    EXPECT_NEAR(f->Maximum(), 400, 1e-9);
    EXPECT_NEAR(f->Maximum() - f->Minimum(), 50, 1e-9);

    // Zoom buttons, each step checked.
    for (int i = 0; i < 12; ++i) {
        w.VrBButton_ZoomOut_Click(ch->VrBButton_f1ZoomOut);
        ExpectInside(f, c);
    }
    EXPECT_GT(f->Maximum() - f->Minimum(), 50);
    for (int i = 0; i < 20; ++i) {
        w.VrBButton_ZoomIn_Click(ch->VrBButton_f1ZoomIn);
        ExpectInside(f, c);
    }
    EXPECT_LT(f->Maximum() - f->Minimum(), 50);
    // The axis arrows scroll half a span and are bounded too.
    for (bool atStart : {true, false})
        for (int i = 0; i < 30; ++i) {
            ch->ChartTool_f1Arrows->Click(atStart);
            ExpectInside(f, c);
        }
    // The amplitude axis of chart 2 under its own constraint.
    TChartAxis* y = ch->AmplAxis2;
    for (int i = 0; i < 30; ++i) {
        w.VrBButton_ZoomIn_Click(ch->VrBButton_Y2ZoomIn);
        ExpectInside(y, w.AmplAxisConstraints2);
    }
    EXPECT_NEAR(y->Maximum() - y->Minimum(), w.AmplAxisConstraints2.min_range, 1e-9);
    for (int i = 0; i < 30; ++i) {
        w.VrBButton_ZoomOut_Click(ch->VrBButton_Y2ZoomOut);
        ExpectInside(y, w.AmplAxisConstraints2);
    }
    EXPECT_NEAR(y->Maximum(), 1000, 1e-9);
    // A zoom button of the amplitude axis leaves the frequency axis alone,
    // and buttons of another axis page leave this one alone.
    const double fmin = f->Minimum(), fmax = f->Maximum();
    w.VrBButton_ZoomIn_Click(ch->VrBButton_Y1ZoomIn);
    w.VrBButton_ZoomIn_Click(w.AxisChannels[1]->VrBButton_f1ZoomIn);
    EXPECT_DOUBLE_EQ(f->Minimum(), fmin);
    EXPECT_DOUBLE_EQ(f->Maximum(), fmax);
}

TEST(HumanChartsNavigation, DoubleClickFitsTheAxisUnderTheMouse) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    r.Show(0.7, 200);
    auto* ch = w.AxisChannels[0];
    TChart* chart = ch->Chart1_Frequenz;
    TChartAxis* f = ch->FreqAxis1;
    TChartAxis* y = ch->AmplAxis1;
    y->SetMinMax(0, 1000);
    chart->EnsureLayout();

    // On the plot nothing changes.
    DoubleClick(chart, chart->ChartXCenter(), chart->ChartYCenter());
    EXPECT_DOUBLE_EQ(f->Minimum(), 0.7);
    EXPECT_DOUBLE_EQ(f->Maximum(), 200);
    EXPECT_DOUBLE_EQ(y->Maximum(), 1000);

    // On the frequency axis: 0.8 x the lowest to 1.2 x the highest listed
    // peak (the 150 Hz sine lies below the carpet).
    DoubleClick(chart, chart->ChartXCenter(), f->PosLabels() + 3);
    EXPECT_NEAR(f->Minimum(), 0.8 * 12.0, 1e-6);
    EXPECT_NEAR(f->Maximum(), 1.2 * 88.5, 1e-6);
    EXPECT_DOUBLE_EQ(y->Maximum(), 1000);

    // On the amplitude axis: 0 .. the largest shown value + 15 %, fitted to
    // the grid.
    chart->EnsureLayout();
    DoubleClick(chart, y->PosLabels() - 3, (y->IStartPos() + y->IEndPos()) / 2);
    EXPECT_DOUBLE_EQ(y->Minimum(), 0);
    EXPECT_NEAR(y->Maximum(), GridSpan(5.0 * 1.15, 5), 1e-9);

    // Without peaks the frequency axis keeps its span and centre.
    w.ClearPeakTables();
    const double lo = f->Minimum(), hi = f->Maximum();
    w.AxisChannels[0]->AutoScaleSpectrum(1);
    EXPECT_NEAR(f->Minimum(), lo, 1e-9);
    EXPECT_NEAR(f->Maximum(), hi, 1e-9);
}

TEST(HumanChartsNavigation, EmptyChartsScaleToTheDefaultRange) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    r.Show(0.7, 200);
    w.ResetAnalyseCharts();
    for (auto* ch : w.AxisChannels) {
        EXPECT_EQ(ch->Series_f1->Count(), 0);
        EXPECT_EQ(ch->Series_f2->Count(), 0);
        for (TChartAxis* y : {ch->AmplAxis1, ch->AmplAxis2}) {
            EXPECT_DOUBLE_EQ(y->Minimum(), 0);
            EXPECT_NEAR(y->Maximum(), GridSpan(115, 5), 1e-9);
        }
    }
}

TEST(HumanChartsNavigation, HandArmResetTakesItsOwnFrequencyRange) {
    ChartsRigT<TForm_Pellam5349> r(141, 50);
    auto& w = r.w();
    w.ResetAnalyseCharts();
    for (const AxisConstraintsT* c : {&w.FreqAxisConstraints1, &w.FreqAxisConstraints2}) {
        EXPECT_DOUBLE_EQ(c->min, 0.5);
        EXPECT_DOUBLE_EQ(c->max, 1250);
    }
    for (const AxisConstraintsT* c : {&w.AmplAxisConstraints1, &w.AmplAxisConstraints2}) {
        EXPECT_DOUBLE_EQ(c->min, 0.1);
        EXPECT_DOUBLE_EQ(c->max, 1000);
    }
}

TEST(HumanChartsNavigation, MouseZoomRebuildsThatChartsTablesOnEveryAxisPage) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    w.ResetAnalyseCharts();
    r.Show(0.7, 200);
    auto* x = w.AxisChannels[0];
    auto* yAxis = w.AxisChannels[1];
    yAxis->PeakTable1->Cells[1][1] = "stale";
    yAxis->PeakTable2->Cells[1][1] = "stale";
    TChart* chart = x->Chart2_Frequenz;
    chart->Zoom.Direction = tzdHorizontal;
    chart->EnsureLayout();
    const TRect plot = chart->ChartRect();
    chart->ZoomRect(TRect{plot.Left + 20, plot.Top, plot.Left + 120, plot.Bottom});
    EXPECT_GT(x->FreqAxis2->Minimum(), 0.7);
    EXPECT_LT(x->FreqAxis2->Maximum(), 200);
    ExpectInside(x->FreqAxis2, w.FreqAxisConstraints2);
    EXPECT_EQ(yAxis->PeakTable2->Cells[1][1].ToUtf8(),
              Expected(kTones[1], kWeighted, 10, false, false, 1)[0]);
    EXPECT_EQ(yAxis->PeakTable1->Cells[1][1].ToUtf8(), "stale");
}

TEST(HumanChartsNavigation, EventsOfForeignSendersAreIgnored) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    r.Show(10, 60);
    TChartAxis* f = w.AxisChannels[0]->FreqAxis1;
    // A chart without a known name or with a negative Tag, a button outside
    // a chart, no sender at all.
    TChart stray(nullptr);
    stray.SetName("Chart_Other");
    TChart negative(nullptr);
    negative.SetName("Chart1_Frequenz_K1");
    negative.Tag = -1;
    VrBButton loose(nullptr);
    loose.SetName("VrBButton_f1ZoomIn_K1");
    for (TObject* sender : {static_cast<TObject*>(&stray), static_cast<TObject*>(&negative),
                            static_cast<TObject*>(&loose), static_cast<TObject*>(nullptr)}) {
        w.Chart_Scroll(sender);
        w.Chart_Zoom(sender);
        w.Chart_DblClick(sender);
        w.VrBButton_ZoomIn_Click(sender);
        w.VrBButton_ZoomOut_Click(sender);
    }
    w.ChartTool_Arrows_Click(nullptr, true);
    double lo = 1, hi = 2;
    bool allow = true;
    w.Chart_AllowScroll(nullptr, lo, hi, allow);
    EXPECT_TRUE(allow);
    EXPECT_DOUBLE_EQ(f->Minimum(), 10);
    EXPECT_DOUBLE_EQ(f->Maximum(), 60);
}

TEST(HumanChartsNavigation, DisplayLimitIsTheInputsLowPassCornerElse400Hz) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    w.AxisChannels[1]->GetInput24()->ClearInput();
    ASSERT_EQ(w.AxisChannels[1]->EngineInput(), nullptr);
    w.SetSpectrumFrequencyLimits();
    for (int a : {0, 2}) {
        float corner = 0;
        ASSERT_EQ(r.rig.inputs[static_cast<std::size_t>(a)]->GetChf_LP(0, corner), 0);
        ASSERT_GT(corner, 0);
        EXPECT_DOUBLE_EQ(w.AxisChannels[a]->UpperDisplayFrequency, corner);
    }
    EXPECT_DOUBLE_EQ(w.AxisChannels[1]->UpperDisplayFrequency, 400);
}

// --------------------------------------------------------- series drawing

// Pixels of the series' colour (blue on X) in a box of the picture.
int BluePixels(const TBitmap& bitmap, const TRect& box) {
    int count = 0;
    for (int y = box.Top; y <= box.Bottom; ++y)
        for (int x = box.Left; x <= box.Right; ++x) {
            const TColor c = bitmap.Pixel(x, y);
            if (c == clNone)
                continue;
            const int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
            if (blue - std::max(red, green) > 80)
                ++count;
        }
    return count;
}

TEST(HumanChartsSeries, PeaksAreLabelledAboveTheirSinesPoints) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    r.Show(5, 100);
    w.AutoScaleChart1Amplitude(0);
    auto* ch = w.AxisChannels[0];
    TFastLineSeries* series = ch->Series_f1;
    TChart* chart = ch->Chart1_Frequenz;
    // The marks stand at the points of the sines in view, largest first.
    std::vector<ToneT> inView;
    for (const ToneT& t : kTones[0])
        if (t.frequency >= 5 && t.frequency <= 100)
            inView.push_back(t);
    std::sort(inView.begin(), inView.end(),
              [](const ToneT& a, const ToneT& b) { return a.amplitude > b.amplitude; });
    std::vector<peak_labels::PeakMarkPixelT> marks;
    for (std::size_t k = 0; k < inView.size(); ++k) {
        SCOPED_TRACE(k);
        const int p = ch->ChartPoints1[k];
        ASSERT_GE(p, 0);
        EXPECT_DOUBLE_EQ(series->XValue(p), inView[k].frequency);
        EXPECT_EQ(series->CalcXPos(p), series->CalcXPosValue(inView[k].frequency));
        EXPECT_EQ(series->CalcYPos(p), series->CalcYPosValue(inView[k].amplitude));
        peak_labels::PeakMarkPixelT m;
        m.point = p;
        m.frequency = inView[k].frequency;
        m.x = series->CalcXPosValue(inView[k].frequency);
        m.y = series->CalcYPosValue(inView[k].amplitude);
        marks.push_back(m);
    }
    EXPECT_EQ(ch->ChartPoints1[inView.size()], -1);

    // Drawn: text of the series' colour in every shown label's box, above
    // the line of the spectrum: the frequency line at the label's place,
    // the amplitude line 10 pixels higher.
    const auto labels =
        peak_labels::PlacePeakLabels(marks, chart->ChartWidth(), chart->ChartHeight());
    std::unique_ptr<TBitmap> picture =
        chart->TeeCreateBitmap(clWhite, TRect{0, 0, chart->Width(), chart->Height()});
    ASSERT_TRUE(picture);
    int shown = 0;
    for (const peak_labels::PeakLabelT& l : labels) {
        if (!l.drawn)
            continue;
        ++shown;
        const TRect frequencyLine{l.x, l.y + 1, l.box.Right, l.y + 5};
        const TRect amplitudeLine{l.x, l.y - 9, l.box.Right, l.y - 5};
        EXPECT_GT(BluePixels(*picture, frequencyLine), 5) << l.index;
        EXPECT_GT(BluePixels(*picture, amplitudeLine), 5) << l.index;
    }
    EXPECT_GE(shown, 3);

    // A series whose name is not exactly one of the chart's draws no labels.
    series->SetName("Series_f1_K1_copy");
    picture = chart->TeeCreateBitmap(clWhite, TRect{0, 0, chart->Width(), chart->Height()});
    for (const peak_labels::PeakLabelT& l : labels) {
        const TRect text{l.box.Left, l.box.Top, l.box.Right, l.box.Bottom - 1};
        EXPECT_EQ(BluePixels(*picture, text), 0) << l.index;
    }
    series->SetName("Series_f1_K1");

    // After the tables are cleared the same boxes stay free of text.
    w.ClearPeakTables();
    picture = chart->TeeCreateBitmap(clWhite, TRect{0, 0, chart->Width(), chart->Height()});
    for (const peak_labels::PeakLabelT& l : labels) {
        const TRect text{l.box.Left, l.box.Top, l.box.Right, l.box.Bottom - 1};
        EXPECT_EQ(BluePixels(*picture, text), 0) << l.index;
    }
}

TEST(HumanChartsSeries, WindowWithLabelledSpectraDrawsToPng) {
    ShipRig r(kShipType, kShipMode);
    auto& w = r.w();
    r.Show(5, 100);
    w.ArrangeAnalysePage();
    w.ShowSortArrows();
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    TempDirT dir("humancharts");
    for (TTabSheet* page : {w.TabSheet_Signal_1, w.TabSheet_Signal_3}) {
        w.PageControl_Analyze->SetActivePage(page);
        const std::string png = dir.file("charts.png");
        ASSERT_TRUE(w.DrawToPng(UnicodeString(png.c_str())));
        if (const char* keep = std::getenv("MODE_WINDOW_PNG_DIR"))
            w.DrawToPng(UnicodeString(
                (std::string(keep) + "/charts-" + page->Name().ToUtf8() + ".png").c_str()));
    }
}

TEST(HumanChartsTables, ArrangedArrowsSitOverTheRightEndOfTheHeadingCells) {
    ShipRig ship(kShipType, kShipMode);
    ChartsRigT<TForm_Pellam2631> body(161, 97);
    auto check = [](auto& w, int shift) {
        w.ArrangeAnalysePage();
        for (int a = 0; a < 3; ++a) {
            auto* ch = w.AxisChannels[a];
            const std::string k = "K" + std::to_string(a + 1);
            TStringGrid* t1 = ch->PeakTable1;
            EXPECT_EQ(t1->Top(), 1);
            EXPECT_EQ(t1->Height(), 239);
            EXPECT_EQ(ch->PeakTable2->Top(), 246);
            EXPECT_EQ(ch->Chart2_Frequenz->Top(), 247);
            EXPECT_EQ(ch->Chart1_Frequenz->Width(), 374);
            auto* fUp = dynamic_cast<TPanel*>(w.FindComponent(("Panel1_fUp" + k).c_str()));
            auto* aDown = dynamic_cast<TPanel*>(w.FindComponent(("Panel2_ADown" + k).c_str()));
            ASSERT_TRUE(fUp && aDown);
            // Right end of heading cell 1 (left edge + widths + grid line)
            // less the arrow's width.
            const int x = t1->Left() + 19 + 59 + t1->GridLineWidth - 13 - shift;
            EXPECT_EQ(fUp->Left(), x);
            EXPECT_EQ(fUp->Top(), 1 + 6);
            EXPECT_EQ(aDown->Left(), x + 59);
            EXPECT_EQ(aDown->Top(), 246 + 6);
        }
    };
    check(ship.w(), 0);
    check(body.w(), 2);
}

} // namespace human_charts
