// The waterfall chart as data: the rows it builds from the channel's spectrum
// history (slot order, grid rows in time order, the step over frequency, the
// gap rule and the collapsed surplus, against tests/data/waterfall_oracle.py),
// its frequency scrolling at the ends of the analysed range, the wheel zoom at
// its limits, its configuration keys and the window drawn in the 3D view.
#include "Fennic3DRigSupport.h"
#include "SpectrumFeed.h"

#include "Chart3D.h"
#include "DataTable.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameChartView.h"
#include "FennicSignalFrames.h"
#include "Graphics.h"
#include "Inihelper.h"
#include "PictureCheck.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;
using spectrum_feed::SpectrumFeed;

using Spectrum = std::vector<std::complex<float>>;

// The rig's window with its channel's history replaced by spectra fed by
// hand, and the display factors made plain: frequency in Hz, amplitude
// factor kA = amplitude kind × SI multiplier.
class WaterfallTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = rig.form;
        channel = rig.Channel();
        frame = form->chartFrame;
        ASSERT_NE(nullptr, frame);
        channel->UnitFactor = 1.0;
        channel->AmplitudeFactor = 1.0;
        channel->SIMultiplier = 1.0;
        channel->DBDisplay = false;
        form->rectifierFactor = 1.0;
    }

    // A history of capacity slots at spacing Hz with `lines` lines; each
    // spectrum is offered in turn at its time.
    void Fill(int capacity, double spacing, int lines, const std::vector<Spectrum>& spectra,
              const std::vector<double>& times) {
        feed = std::make_unique<SpectrumFeed>(static_cast<unsigned>(lines));
        channel->History.Rebuild(capacity, channel, feed->endpoint.get());
        channel->History.Allocate(spacing, lines);
        form->lineSpacing = spacing;
        for (std::size_t i = 0; i < spectra.size(); ++i) {
            feed->source->Deliver(spectra[i]);
            double si = 0.0;
            ASSERT_EQ(0, channel->History.Offer(feed->endpoint.get(), times[i], si));
        }
    }

    // One redraw over [fmin, fmax] Hz with the given step.
    void Draw(double fmin, double fmax, double step) {
        frame->frequencyAxis->SetMinMax(fmin, fmax);
        frame->frequencyStep = step;
        for (int i = 0; i < channel->History.Capacity(); ++i)
            channel->History.Entry(i)->SetBinWidth(step);
        frame->Redraw();
    }

    Fennic3DRig rig;
    TForm_Fennic3D* form = nullptr;
    Fennic3DChannel* channel = nullptr;
    TFrame_Chart* frame = nullptr;
    std::unique_ptr<SpectrumFeed> feed;
};

TEST_F(WaterfallTest, FiveOfTwentySlotsGiveTheLastRowsInTimeOrder) {
    const int lines = 17;
    std::vector<Spectrum> spectra;
    std::vector<double> times;
    for (int k = 0; k < 5; ++k) {
        spectra.emplace_back(lines, std::complex<float>(1.0f + static_cast<float>(k), 0.0f));
        times.push_back(0.25 * (k + 1));
    }
    Fill(20, 1.0, lines, spectra, times);
    ASSERT_EQ(5u, channel->History.WriteIndex());
    form->spectrumTime = 3.0;
    form->spectraKept = 20;
    form->hopTime = 0.1;
    Draw(0.0, 15.0, 1.0);

    TWaterFallSeries* series = frame->Series;
    const int g = series->NumXValues;
    ASSERT_GT(g, 0);
    EXPECT_EQ(20, series->NumZValues);
    EXPECT_EQ(5 * g, series->Count());
    // Unfilled slots add no points: grid rows 1 to 15 stay empty.
    for (int r = 0; r < 15; ++r)
        EXPECT_EQ(-1, series->GridIndex(1, r + 1)) << "row " << r;
    for (int r = 15; r < 20; ++r) {
        SCOPED_TRACE(r);
        const int k = r - 15;
        for (int x = 0; x < g; ++x) {
            const int index = series->GridIndex(x + 1, r + 1);
            ASSERT_EQ(k * g + x, index);
            EXPECT_DOUBLE_EQ(times[k], series->ZValue(index));
        }
        // Every line of slot k is 1 + k: the row is flat at that value.
        EXPECT_DOUBLE_EQ(1.0 + k, series->YValue(k * g + 1));
    }
    EXPECT_DOUBLE_EQ(3.0 - 20 * 0.1, frame->depthAxis->Minimum());
    EXPECT_DOUBLE_EQ(3.0, frame->depthAxis->Maximum());
}

// The waterfall and the 2D spectrum bin the same entries at different steps:
// neither may leave the other its bins. A 2D fill over bins four lines wide
// at a step of one line would give a hold point or nothing for most lines.
TEST_F(WaterfallTest, TwoDimensionalSpectrumAndWaterfallKeepTheirOwnBinning) {
    const int lines = 64;
    Spectrum spectrum(lines);
    for (int k = 0; k < lines; ++k)
        spectrum[static_cast<std::size_t>(k)] = std::complex<float>(1.0f + static_cast<float>(k % 5), 0.0f);
    Fill(4, 1.0, lines, {spectrum, spectrum}, {0.25, 0.5});
    form->spectrumTime = 0.5;
    form->spectraKept = 4;
    form->hopTime = 0.25;
    Draw(0.0, 40.0, 4.0);
    const int waterfallPoints = frame->Series->Count();
    std::vector<double> firstRow;
    for (int i = 0; i < waterfallPoints; ++i)
        firstRow.push_back(frame->Series->YValue(i));

    form->frequencyAxis->SetMinMax(0.0, 40.0);
    form->displayResolution = 1.0;
    channel->UpdateSpectrumSeries();
    TChartSeries* series = channel->SpectrumSeries;
    ASSERT_GE(series->Count(), 41);
    const double unit = series->YValue(5); // line 5 holds 1
    ASSERT_GT(unit, 0.0);
    for (int k = 1; k <= 40; ++k) {
        EXPECT_DOUBLE_EQ(static_cast<double>(k), series->XValue(k)) << k;
        EXPECT_NEAR(unit * (1 + k % 5), series->YValue(k), 1e-6 * unit) << k;
    }

    // The next waterfall redraw bins at its own step again.
    frame->Redraw();
    ASSERT_EQ(waterfallPoints, frame->Series->Count());
    for (int i = 0; i < waterfallPoints; ++i)
        EXPECT_DOUBLE_EQ(firstRow[static_cast<std::size_t>(i)], frame->Series->YValue(i)) << i;
}

TEST_F(WaterfallTest, AnEmptyHistoryGivesNoPointsAndKeepsTheDepthRange) {
    channel->History.Rebuild(0, channel, nullptr);
    frame->depthAxis->SetMinMax(1.0, 4.0);
    frame->Redraw();
    EXPECT_EQ(0, frame->Series->Count());
    EXPECT_DOUBLE_EQ(1.0, frame->depthAxis->Minimum());
    EXPECT_DOUBLE_EQ(4.0, frame->depthAxis->Maximum());
    // Slots without a data set yet: the same.
    channel->History.Rebuild(4, channel, nullptr);
    frame->Redraw();
    EXPECT_EQ(0, frame->Series->Count());
}

TEST_F(WaterfallTest, ResetEmptiesTheSeriesWithAFreshGridAndDepthRange) {
    Fill(4, 1.0, 9, {Spectrum(9, {1.0f, 0.0f})}, {0.5});
    Draw(0.0, 8.0, 1.0);
    ASSERT_GT(frame->Series->Count(), 0);
    form->spectraKept = 40;
    form->hopTime = 0.25;
    frame->ResetWaterfall();
    EXPECT_EQ(0, frame->Series->Count());
    EXPECT_EQ(456, frame->Series->NumXValues);
    EXPECT_EQ(32, frame->Series->NumZValues);
    EXPECT_EQ(456, frame->Series->GridColumns());
    EXPECT_EQ(32, frame->Series->GridRows());
    EXPECT_DOUBLE_EQ(0.0, frame->depthAxis->Minimum());
    EXPECT_DOUBLE_EQ(10.0, frame->depthAxis->Maximum());
}

TEST_F(WaterfallTest, LeftDragTranslatesTheViewUntilTheRelease) {
    TView3DOptions& view = frame->Chart->View3DOptions;
    view.HorizOffset = 5;
    view.VertOffset = -50;
    frame->ChartMouseDown(frame->Chart, mbLeft, TShiftState(), 100, 100);
    EXPECT_TRUE(frame->translating);
    frame->ChartMouseMove(frame->Chart, TShiftState(), 130, 90);
    EXPECT_EQ(35, view.HorizOffset);
    EXPECT_EQ(-60, view.VertOffset);
    frame->ChartMouseUp(frame->Chart, mbLeft, TShiftState(), 130, 90);
    EXPECT_FALSE(frame->translating);
    // Moves after the release leave the view alone.
    frame->ChartMouseMove(frame->Chart, TShiftState(), 200, 200);
    EXPECT_EQ(35, view.HorizOffset);
    EXPECT_EQ(-60, view.VertOffset);
}

TEST_F(WaterfallTest, StepFollowsThePlotWidthButNeverFallsBelowOneLine) {
    form->lineSpacing = 0.5;
    frame->Chart->View3DOptions.Zoom = 100;
    frame->Chart->View3DOptions.Rotation = 360;
    const int w = frame->Chart->ChartWidth();
    ASSERT_GT(w, 0);
    struct Case {
        double min, max;
        double step;
    } cases[] = {
        {0.0, 1000.0, 1000.0 / w},
        // Narrower than one line per pixel: the line spacing.
        {100.0, 100.3, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        frame->frequencyAxis->SetMinMax(c.min, c.max);
        frame->UpdateFrequencyStep();
        EXPECT_NEAR(c.step, frame->frequencyStep, 1e-9);
    }
    // A turned view projects the axis shorter: cos(60°) halves the pixels.
    frame->frequencyAxis->SetMinMax(0.0, 1000.0);
    frame->Chart->View3DOptions.Rotation = 60;
    frame->UpdateFrequencyStep();
    EXPECT_NEAR(2000.0 / w, frame->frequencyStep, 1e-9);
    // Edge-on (90°) the axis projects to nothing: as with a plot of width
    // 0, the step stays.
    const double before = frame->frequencyStep;
    frame->Chart->View3DOptions.Rotation = 90;
    frame->UpdateFrequencyStep();
    EXPECT_DOUBLE_EQ(before, frame->frequencyStep);
}

// ---- Rows against numpy ----

struct Oracle {
    std::map<std::string, std::vector<std::string>> params;
    std::vector<Spectrum> spectra;
    struct Case {
        double fmin = 0, fmax = 0, step = 0;
        bool dB = false;
        int before = 0;
        std::vector<std::vector<double>> points; // x, y, z
        std::vector<std::vector<int>> rows;      // grid row, first point, count
    };
    std::map<std::string, Case> cases;
    std::vector<std::string> order;
};

const Oracle& WaterfallRef() {
    static const Oracle ref = [] {
        Oracle o;
        const bool read = testdata::ForEachRow(
            PX_TEST_DATA_DIR "/waterfall_oracle.txt", [&o](const std::string& kind, std::istream& in) {
                std::vector<std::string> w;
                testdata::AppendFields(in, w);
                if (w.empty())
                    return;
                if (kind == "param") {
                    o.params[w[0]] = std::vector<std::string>(w.begin() + 1, w.end());
                } else if (kind == "spectrum") {
                    Spectrum s;
                    for (std::size_t i = 1; i + 1 < w.size(); i += 2)
                        s.emplace_back(std::stof(w[i]), std::stof(w[i + 1]));
                    o.spectra.push_back(std::move(s));
                } else if (kind == "case") {
                    Oracle::Case& c = o.cases[w[0]];
                    c.fmin = std::stod(w[1]);
                    c.fmax = std::stod(w[2]);
                    c.step = std::stod(w[3]);
                    c.dB = w[4] == "1";
                    c.before = std::stoi(w[5]);
                    o.order.push_back(w[0]);
                } else if (kind == "point") {
                    o.cases[w[0]].points.push_back(
                        {std::stod(w[2]), std::stod(w[3]), std::stod(w[4])});
                } else if (kind == "row") {
                    o.cases[w[0]].rows.push_back({std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3])});
                }
            });
        EXPECT_TRUE(read);
        return o;
    }();
    return ref;
}

TEST_F(WaterfallTest, RowsEqualTheNumpyBinning) {
    const Oracle& o = WaterfallRef();
    ASSERT_EQ(3u, o.order.size());
    const double spacing = std::stod(o.params.at("spacing").at(0));
    const int lines = std::stoi(o.params.at("lines").at(0));
    const int capacity = std::stoi(o.params.at("capacity").at(0));
    std::vector<double> times;
    for (const std::string& t : o.params.at("times"))
        times.push_back(std::stod(t));
    // kA = √2 (amplitude kind) × 2 (SI multiplier).
    channel->AmplitudeFactor = std::sqrt(2.0);
    channel->SIMultiplier = 2.0;
    ASSERT_NEAR(std::stod(o.params.at("kA").at(0)), channel->AmplitudeScale(), 1e-12);

    for (const std::string& name : o.order) {
        SCOPED_TRACE(name);
        const Oracle::Case& c = o.cases.at(name);
        // "ring" cases: a ring with free slots; "full" cases: every slot
        // filled, drawn over an earlier series of c.before points.
        const bool full = name.rfind("full", 0) == 0;
        Fill(full ? static_cast<int>(o.spectra.size()) : capacity, spacing, lines, o.spectra,
             times);
        frame->ClearWaterfall();
        if (c.before > 0) {
            // The earlier redraw: the widest window of the script.
            Draw(0.0, 25.5, 0.5);
            ASSERT_EQ(c.before, frame->Series->Count());
        }
        channel->DBDisplay = c.dB;
        Draw(c.fmin, c.fmax, c.step);
        channel->DBDisplay = false;

        TWaterFallSeries* series = frame->Series;
        ASSERT_EQ(static_cast<int>(c.points.size()), series->Count());
        for (int i = 0; i < series->Count(); ++i) {
            SCOPED_TRACE(i);
            const auto& p = c.points[static_cast<std::size_t>(i)];
            EXPECT_NEAR(p[0], series->XValue(i), 1e-9);
            EXPECT_NEAR(p[1], series->YValue(i), 1e-5 * std::max(1.0, std::abs(p[1])));
            EXPECT_DOUBLE_EQ(p[2], series->ZValue(i));
        }
        for (const auto& row : c.rows) {
            SCOPED_TRACE(row[0]);
            EXPECT_EQ(row[2], series->NumXValues);
            for (int x = 0; x < row[2]; ++x)
                EXPECT_EQ(row[1] + x, series->GridIndex(x + 1, row[0] + 1));
        }
    }
}

// The dB form of a silent band and the gap at the end, read straight off the
// oracle's data so that the cases the script promises are really there.
TEST(WaterfallOracleData, HoldsTheEdgeCases) {
    const Oracle& o = WaterfallRef();
    const auto& db = o.cases.at("full_db").points;
    bool silent = false;
    for (const auto& p : db)
        silent = silent || p[1] == -1e6;
    EXPECT_TRUE(silent);
    const auto& gap = o.cases.at("full_gap");
    EXPECT_GT(gap.before, static_cast<int>(gap.rows.back()[1] + gap.rows.back()[2]));
    EXPECT_EQ(0.0, gap.points.back()[1]);
    EXPECT_DOUBLE_EQ(26.5, gap.points.back()[0]);
}

// ---- Axis operations ----

TEST_F(WaterfallTest, FrequencyScrollStopsAtTheEndsOfTheAnalysedRange) {
    form->analysedMin = 0.0;
    form->analysedMax = 1000.0;
    frame->ApplyAnalysedRange();
    struct Case {
        double min, max;
        bool up;
        double newMin, newMax;
    } cases[] = {
        {200.0, 400.0, true, 300.0, 500.0},
        {800.0, 1000.0, true, 800.0, 1000.0},
        {700.0, 900.0, true, 800.0, 1000.0},
        {400.0, 600.0, false, 300.0, 500.0},
        {50.0, 250.0, false, 0.0, 200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max << (c.up ? " up" : " down"));
        frame->frequencyNavigator.auto_scale(c.min, c.max);
        ASSERT_DOUBLE_EQ(c.min, frame->frequencyAxis->Minimum());
        ASSERT_DOUBLE_EQ(c.max, frame->frequencyAxis->Maximum());
        if (c.up)
            frame->ScrollFrequencyUp();
        else
            frame->ScrollFrequencyDown();
        EXPECT_DOUBLE_EQ(c.newMin, frame->frequencyAxis->Minimum());
        EXPECT_DOUBLE_EQ(c.newMax, frame->frequencyAxis->Maximum());
    }
}

TEST_F(WaterfallTest, WheelZoomsByTenPercentWithinItsLimits) {
    TView3DOptions& view = frame->Chart->View3DOptions;
    struct Case {
        int zoom;
        int delta;
        int newZoom;
    } cases[] = {
        {100, 120, 110},
        {100, -120, 90},
        {2000, 120, 2000},
        {50, -120, 50},
        {100, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.delta);
        view.Zoom = c.zoom;
        view.HorizOffset = 40;
        view.VertOffset = -20;
        if (form->chartViewFrame != nullptr)
            form->chartViewFrame->VrNumEdit_Zoom->SetValue(c.zoom);
        bool handled = false;
        frame->ChartMouseWheel(frame->Chart, TShiftState(), c.delta, TPoint{0, 0}, handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(c.newZoom, view.Zoom);
        const double q = static_cast<double>(c.newZoom) / c.zoom;
        EXPECT_EQ(static_cast<int>(std::trunc(40 * q)), view.HorizOffset);
        EXPECT_EQ(static_cast<int>(std::trunc(-20 * q)), view.VertOffset);
    }
}

TEST_F(WaterfallTest, SeriesColourIsTheChannelColourLightened) {
    struct Case {
        TColor channel;
        TColor series;
    } cases[] = {
        {clBlue, RGB(204, 204, 255)}, // lightness 0.5 → 0.9
        {clBlack, clBlack},           // nothing to lighten
        {RGB(0, 128, 0), RGB(0, 230, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        channel->Color = c.channel;
        channel->ApplyColor();
        EXPECT_EQ(c.channel, frame->Series->Pen.Color);
        const TColor got = frame->Series->SeriesColor();
        EXPECT_NEAR(GetRValue(c.series), GetRValue(got), 1);
        EXPECT_NEAR(GetGValue(c.series), GetGValue(got), 1);
        EXPECT_NEAR(GetBValue(c.series), GetBValue(got), 1);
    }
}

TEST_F(WaterfallTest, AmplitudeUnitFollowsTheSignalFrame) {
    TFrame_SignalFyx* signal = channel->SignalFrame;
    ASSERT_NE(nullptr, signal);
    signal->ApplyUnit();
    EXPECT_FALSE(signal->GetUnitTextSingleLine().IsEmpty());
    EXPECT_EQ(signal->GetUnitTextSingleLine(), frame->amplitudeUnit);
}

// ---- Configuration ----

TEST_F(WaterfallTest, ConfigurationWithoutKeysShowsTheAnalysedRange) {
    form->analysedMin = 0.0;
    form->analysedMax = 800.0;
    form->VrNumEdit_fAnalyzedMin->SetValue(0.0);
    form->VrNumEdit_fAnalyzedMax->SetValue(800.0);
    frame->SetAmplitudeRange(0.0, 20.0);
    const double yMin = frame->amplitudeAxis->Minimum();
    const double yMax = frame->amplitudeAxis->Maximum();
    frame->frequencyNavigator.auto_scale(100.0, 300.0);
    TStringList none;
    ConfigIOT empty(&none);
    frame->ReadConfig(empty);
    // From 0, bounded by the analysed range's lower edit (its smallest value).
    EXPECT_NEAR(form->VrNumEdit_fAnalyzedMin->Value(), frame->frequencyAxis->Minimum(), 1e-9);
    EXPECT_LE(frame->frequencyAxis->Minimum(), 0.1 + 1e-9);
    EXPECT_DOUBLE_EQ(800.0 * form->hzToUnit, frame->frequencyAxis->Maximum());
    EXPECT_DOUBLE_EQ(yMin, frame->amplitudeAxis->Minimum());
    EXPECT_DOUBLE_EQ(yMax, frame->amplitudeAxis->Maximum());
}

// A workspace that sets only the window's frequency range ("fMin", "fMax",
// as the demo's 10 to 100 Hz) gives the waterfall that range too; the
// waterfall's own keys win over it.
TEST_F(WaterfallTest, ConfigurationWithTheWindowsRangeOnlyShowsThatRange) {
    form->analysedMin = 0.0;
    form->analysedMax = 1000.0;
    form->VrNumEdit_fAnalyzedMin->SetValue(0.0);
    form->VrNumEdit_fAnalyzedMax->SetValue(1000.0);
    const struct {
        std::vector<const char*> keys;
        double min, max;
    } cases[] = {{{"fMin=10", "fMax=100"}, 10.0, 100.0},
                 {{"fMin=10", "fMax=100", "3DfMin=200", "3DfMax=400"}, 200.0, 400.0},
                 // The missing end is the analysed range's.
                 {{"fMin=50"}, 50.0, 1000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.front());
        frame->frequencyNavigator.auto_scale(300.0, 900.0);
        TStringList lines;
        for (const char* key : c.keys)
            lines.Add(key);
        ConfigIOT reader(&lines);
        frame->ReadConfig(reader);
        EXPECT_NEAR(c.min, frame->frequencyAxis->Minimum(), 1e-9);
        EXPECT_NEAR(c.max, frame->frequencyAxis->Maximum(), 1e-9);
    }
}

TEST_F(WaterfallTest, ConfigurationRoundTrip) {
    form->analysedMax = 1000.0;
    frame->ApplyAnalysedRange();
    frame->frequencyNavigator.auto_scale(200.0, 400.0);
    frame->SetAmplitudeRange(0.0, 5.0);
    TStringList lines;
    frame->WriteConfig(&lines);
    ASSERT_EQ(4, lines.Count());
    EXPECT_EQ("3DfMin=200", lines.Strings(0));
    EXPECT_EQ("3DfMax=400", lines.Strings(1));
    EXPECT_EQ(UnicodeString("3DyMin=") + FloatToStr(frame->amplitudeAxis->Minimum()),
              lines.Strings(2));

    const double yMax = frame->amplitudeAxis->Maximum();
    frame->frequencyNavigator.auto_scale(0.0, 1000.0);
    frame->SetAmplitudeRange(0.0, 50.0);
    ConfigIOT reader(&lines);
    frame->ReadConfig(reader);
    EXPECT_DOUBLE_EQ(200.0, frame->frequencyAxis->Minimum());
    EXPECT_DOUBLE_EQ(400.0, frame->frequencyAxis->Maximum());
    EXPECT_DOUBLE_EQ(yMax, frame->amplitudeAxis->Maximum());
}

// ---- The window in the 3D view ----

TEST(WaterfallPicture, ThreeDimensionalViewDrawsTheLiveWaterfall) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    rig.Apply({rig.InputLine(0, 0), "3D=1", "Mode=0"});
    if (!form->view3D)
        form->Show3D();
    ASSERT_TRUE(form->view3D);
    rig.SetSine(0, 1.0, 400.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(form->blockTime * 4 + 1.0);
    ASSERT_GT(rig.Channel()->History.Received(), 1);

    TFrame_Chart* frame = form->chartFrame;
    ASSERT_TRUE(frame->Visible());
    ASSERT_FALSE(form->Chart1->Visible());
    TWaterFallSeries* series = frame->Series;
    ASSERT_GT(series->Count(), 0);

    TempDirT dir("fennic3d");
    const std::string file = dir.file("fennic3d-3d.png");
    ASSERT_TRUE(form->DrawToPng(UnicodeString(file)));
    EXPECT_EQ(PngFileSize(file), std::make_pair(form->Width(), form->Height()));

    // Rows lie in the projected box of the chart, and the chart is more
    // than its white face.
    const TRect box = frame->Chart->Box3DRect();
    const auto rows = series->RowPolylines();
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows)
        for (const TPoint& p : row) {
            EXPECT_GE(p.X, box.Left - 1);
            EXPECT_LE(p.X, box.Right + 1);
        }
    TBitmap picture;
    form->PaintTo(picture);
    const TPoint origin =
        form->ScreenToClient(frame->Chart->ClientToScreen(TPoint{0, 0}));
    const TRect area{origin.X + box.Left, origin.Y + box.Top, origin.X + box.Right,
                     origin.Y + box.Bottom};
    ASSERT_GT(area.Width(), 50);
    ASSERT_GT(area.Height(), 50);
    const int white = CountPixelsOfColour(picture, clWhite, area);
    EXPECT_LT(white, area.Width() * area.Height() * 98 / 100);
}

} // namespace
