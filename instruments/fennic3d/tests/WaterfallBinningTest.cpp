// The waterfall's binning over redraws: a stored spectrum is binned when it
// arrives and again only when the shown range or step changes or the 2D
// spectrum binned it at its own step; rows drawn from kept bins equal rows
// drawn after binning every spectrum anew, and their points are the lines'
// magnitudes to the bit; the hidden waterfall is not drawn and shows the
// history as it is once it is shown.
#include "Fennic3DRigSupport.h"
#include "SpectrumFeed.h"

#include "Chart3D.h"
#include "Fennic3DFrameChart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;
using spectrum_feed::SpectrumFeed;

using Spectrum = std::vector<std::complex<float>>;

struct Point {
    double x, y, z;
    bool operator==(const Point&) const = default;
};

std::vector<Point> PointsOf(const TWaterFallSeries* series) {
    std::vector<Point> points;
    for (int i = 0; i < series->Count(); ++i)
        points.push_back({series->XValue(i), series->YValue(i), series->ZValue(i)});
    return points;
}

int FilledEntries(const SpectrumHistoryT& history) {
    int filled = 0;
    for (int i = 0; i < history.Capacity(); ++i)
        filled += history.Entry(i)->filled ? 1 : 0;
    return filled;
}

// The series after every spectrum of the history is binned anew (a new
// width empties each bin set), with the number of rows that took.
std::pair<std::vector<Point>, int> FreshlyBinned(TFrame_Chart* frame, SpectrumHistoryT& history) {
    for (int i = 0; i < history.Capacity(); ++i)
        history.Entry(i)->SetBinWidth(frame->frequencyStep);
    frame->Redraw();
    return {PointsOf(frame->Series), frame->binnedRows};
}

class WaterfallBinningTest : public ::testing::Test {
protected:
    static constexpr int kLines = 80;
    static constexpr int kCapacity = 8;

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
        feed = std::make_unique<SpectrumFeed>(static_cast<unsigned>(kLines));
        channel->History.Rebuild(kCapacity, channel, feed->endpoint.get());
        channel->History.Allocate(1.0, kLines);
        form->lineSpacing = 1.0;
        form->spectraKept = kCapacity;
        form->hopTime = 0.25;
    }

    // Spectrum number k: every one differs from the others in most lines,
    // so a row drawn from an earlier spectrum's bins shows.
    void Offer(int count) {
        for (int j = 0; j < count; ++j, ++offered) {
            Spectrum s(kLines);
            for (int i = 0; i < kLines; ++i)
                s[static_cast<std::size_t>(i)] =
                    std::complex<float>(1.0f + static_cast<float>((i * 7 + offered * 3) % 11),
                                        0.5f * static_cast<float>(offered % 4));
            feed->source->Deliver(s);
            double si = 0.0;
            ASSERT_EQ(0, channel->History.Offer(feed->endpoint.get(), 0.25 * (offered + 1), si));
        }
        form->spectrumTime = 0.25 * offered;
    }

    Fennic3DRig rig;
    TForm_Fennic3D* form = nullptr;
    Fennic3DChannel* channel = nullptr;
    TFrame_Chart* frame = nullptr;
    std::unique_ptr<SpectrumFeed> feed;
    int offered = 0;
};

// Each step changes one thing before a redraw; the rows binned are those the
// change touched, and the rows drawn equal those of a full re-binning.
TEST_F(WaterfallBinningTest, RedrawBinsOnlyTheSpectraWhoseBinsNoLongerHold) {
    const struct Step {
        const char* what;
        int arrive;          // spectra offered before the redraw
        double fmin, fmax;   // frequency axis, Hz
        double step;         // waterfall step, Hz
        bool twoD;           // the 2D spectrum drawn before the redraw
        int binned;          // rows binned by the redraw
    } steps[] = {
        {"first spectra", 5, 0.0, 60.0, 4.0, false, 5},
        {"nothing new", 0, 0.0, 60.0, 4.0, false, 0},
        {"one new spectrum", 1, 0.0, 60.0, 4.0, false, 1},
        {"the ring wraps over its oldest", 4, 0.0, 60.0, 4.0, false, 4},
        {"a new range", 0, 10.0, 70.0, 4.0, false, kCapacity},
        {"the same range again", 0, 10.0, 70.0, 4.0, false, 0},
        {"a new step", 0, 10.0, 70.0, 3.0, false, kCapacity},
        {"the 2D spectrum binned the newest", 0, 10.0, 70.0, 3.0, true, 1},
        {"a spectrum and the 2D spectrum", 2, 10.0, 70.0, 3.0, true, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Offer(s.arrive);
        frame->frequencyAxis->SetMinMax(s.fmin, s.fmax);
        frame->frequencyStep = s.step;
        if (s.twoD) {
            form->frequencyAxis->SetMinMax(0.0, 40.0);
            form->displayResolution = 1.0;
            channel->UpdateSpectrumSeries();
        }
        frame->Redraw();
        EXPECT_EQ(s.binned, frame->binnedRows);
        const std::vector<Point> drawn = PointsOf(frame->Series);
        ASSERT_FALSE(drawn.empty());
        const auto [fresh, all] = FreshlyBinned(frame, channel->History);
        EXPECT_EQ(FilledEntries(channel->History), all);
        EXPECT_TRUE(drawn == fresh);
    }
}

// A spectrum's bins hold only what FillBins left: writing access to its
// lines (as the history's copy of a new spectrum takes) re-bins the row.
TEST_F(WaterfallBinningTest, WritingAccessToALineReBinsItsRow) {
    Offer(3);
    frame->frequencyAxis->SetMinMax(0.0, 60.0);
    frame->frequencyStep = 4.0;
    frame->Redraw();
    ASSERT_EQ(3, frame->binnedRows);
    FFTDataT* old = channel->History.Entry(0);
    old->data->Points()[20] = std::complex<float>(500.0f, 0.0f);
    frame->Redraw();
    EXPECT_EQ(1, frame->binnedRows);
    const std::vector<Point> drawn = PointsOf(frame->Series);
    bool shown = false;
    for (const Point& p : drawn)
        shown = shown || p.y == 500.0;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(drawn == FreshlyBinned(frame, channel->History).first);
}

// With one line to a step every point is its line's magnitude exactly as
// std::abs gives it, over magnitudes of many sizes, infinite parts and a
// magnitude beyond the largest float.
TEST_F(WaterfallBinningTest, PointsAreTheMagnitudesOfTheirLinesExactly) {
    std::mt19937 random(68);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-40, 40);
    Spectrum s(kLines);
    for (auto& line : s)
        line = {std::ldexp(mantissa(random), exponent(random)),
                std::ldexp(mantissa(random), exponent(random))};
    s[7] = {std::numeric_limits<float>::infinity(), 2.0f};
    s[9] = {-3.0f, -std::numeric_limits<float>::infinity()};
    s[10] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    s[11] = {3.0f, 4.0f};
    feed->source->Deliver(s);
    double si = 0.0;
    ASSERT_EQ(0, channel->History.Offer(feed->endpoint.get(), 0.25, si));
    form->spectrumTime = 0.25;
    frame->frequencyAxis->SetMinMax(0.0, kLines - 1.0);
    frame->frequencyStep = 1.0;
    frame->Redraw();
    const double kA = channel->AmplitudeScale();
    int checked = 0;
    for (int i = 0; i < frame->Series->Count(); ++i) {
        const double x = frame->Series->XValue(i);
        const int line = static_cast<int>(std::lround(x));
        // Line 0 holds the smallest float the history puts there.
        if (line < 1 || line >= kLines || x != line)
            continue;
        SCOPED_TRACE(line);
        EXPECT_EQ(static_cast<double>(std::abs(s[static_cast<std::size_t>(line)])) * kA,
                  frame->Series->YValue(i));
        ++checked;
    }
    EXPECT_GE(checked, kLines - 1);
}

// In the 2D view the cycles leave the waterfall alone; shown, it draws every
// stored spectrum, and then each cycle bins only the spectra that arrived.
TEST(WaterfallHidden, CyclesInTheTwoDimensionalViewDoNotDrawIt) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    rig.Apply({rig.InputLine(0, 0), "3D=0", "Mode=0"});
    ASSERT_FALSE(form->view3D);
    rig.SetSine(0, 1.0, 400.0);
    ASSERT_EQ(0, rig.SwitchOn());
    TFrame_Chart* frame = form->chartFrame;
    ASSERT_NE(nullptr, frame);
    SpectrumHistoryT& history = rig.Channel()->History;
    rig.Run(form->blockTime * 4 + 1.0);
    ASSERT_GT(history.Received(), 2);
    EXPECT_EQ(0, frame->Series->Count());
    EXPECT_EQ(0, frame->binnedRows);

    form->Show3D();
    const int filled = FilledEntries(history);
    ASSERT_GT(filled, 1);
    EXPECT_EQ(filled, frame->binnedRows);
    ASSERT_GT(frame->Series->Count(), 0);
    // The rows reach the newest spectrum.
    double newest = 0.0;
    for (int i = 0; i < history.Capacity(); ++i)
        if (history.Entry(i)->filled)
            newest = std::max(newest, history.Entry(i)->time);
    double deepest = 0.0;
    for (int i = 0; i < frame->Series->Count(); ++i)
        deepest = std::max(deepest, frame->Series->ZValue(i));
    EXPECT_DOUBLE_EQ(newest, deepest);

    int arrivedInAll = 0;
    for (int cycle = 0; cycle < 200 && arrivedInAll < 3; ++cycle) {
        const int before = history.Received();
        rig.Cycle();
        const int arrived = history.Received() - before;
        if (arrived == 0)
            continue;
        arrivedInAll += arrived;
        EXPECT_EQ(std::min(arrived, history.Capacity()), frame->binnedRows) << "cycle " << cycle;
    }
    EXPECT_GE(arrivedInAll, 3);
}

} // namespace
