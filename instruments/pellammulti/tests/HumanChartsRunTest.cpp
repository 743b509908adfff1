// The peak tables of a running hand-arm measurement fed with sines: after
// the one-second wait the tables list the sines' frequencies and RMS values
// in the sort of the channels; a sort chosen while the run goes on turns
// the arrows at once and the tables at their next rebuild.
#include "ModeWindowRig.h"
#include "PellamModeWindowImpl.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace human_charts_run {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

struct SineT {
    double amplitude;
    double frequency;
};

// The table's rows as numbers, column 1 or 2.
std::vector<double> Numbers(TStringGrid* grid, int column) {
    std::vector<double> values;
    for (int row = 1; row <= 20; ++row) {
        double v = 0;
        if (!grid->Cells[column][row].IsEmpty() && TryStrToFloat(grid->Cells[column][row], v))
            values.push_back(v);
    }
    return values;
}

void HeadingClick(TForm_Pellam5349& w, TStringGrid* grid, int col) {
    const TRect r = grid->CellRect(col, 0);
    w.PeakTableMouseUp(grid, mbLeft, TShiftState(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

TEST(HumanChartsRun, TablesOfARunListTheSinesInTheChosenSort) {
    MeasurementModeT mode(79);
    TempDirT folder("humanchartsrun");
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
    auto& w = *rig.form;
    mode_rig::ReadyTimedRun(rig, folder.upath(), mode, "00:01:00");
    // On lines of the 8192-point spectra at 8000 samples/s.
    const double df = 8000.0 / 8192.0;
    const std::vector<SineT> sines = {{2.0, 82 * df}, {5.0, 164 * df}, {3.0, 256 * df}};
    for (int a = 0; a < 3; ++a)
        rig.SetTones(a, {{sines[0].amplitude, sines[0].frequency, 0.0},
                         {sines[1].amplitude, sines[1].frequency, 0.0},
                         {sines[2].amplitude, sines[2].frequency, 0.0}});
    // Tolerance 0 %: each sine a peak of its own, however close.
    w.TrackBar_PeakCutProz->SetPosition(10);
    w.TrackBar_PeakCutProzChange(w.TrackBar_PeakCutProz);
    ASSERT_EQ(rig.SwitchOn(), 0);
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    // 2 s start delay, 1 s wait, the switch to averages and a second of them.
    rig.Run(5.0);
    ASSERT_TRUE(w.SwitchedOn);
    ASSERT_GT(w.SpectrumWaitCount, w.SpectrumWaitSeconds);

    auto* x = w.AxisChannels[0];
    // Largest first, each at its RMS value (engineering text: 2 decimals
    // from 100 Hz on).
    const auto expectFrequencies = [&](TStringGrid* grid, std::vector<int> order) {
        const std::vector<double> shown = Numbers(grid, 1);
        ASSERT_EQ(shown.size(), order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_NEAR(shown[i], sines[static_cast<std::size_t>(order[i])].frequency, 0.006) << i;
    };
    expectFrequencies(x->PeakTable1, {1, 2, 0});
    const std::vector<double> rms = Numbers(x->PeakTable1, 2);
    ASSERT_EQ(rms.size(), 3u);
    EXPECT_NEAR(rms[0], 5.0 / std::sqrt(2.0), 0.02 * 5.0 / std::sqrt(2.0));
    EXPECT_NEAR(rms[1], 3.0 / std::sqrt(2.0), 0.02 * 3.0 / std::sqrt(2.0));
    EXPECT_NEAR(rms[2], 2.0 / std::sqrt(2.0), 0.02 * 2.0 / std::sqrt(2.0));

    // Sorting while the run goes on: the arrows turn at once ...
    HeadingClick(w, w.AxisChannels[2]->PeakTable1, 1);
    EXPECT_TRUE(w.FindComponent("Panel1_fUpK1") &&
                dynamic_cast<TPanel*>(w.FindComponent("Panel1_fUpK1"))->Visible());
    EXPECT_FALSE(dynamic_cast<TPanel*>(w.FindComponent("Panel1_ADownK1"))->Visible());
    expectFrequencies(x->PeakTable1, {1, 2, 0});
    // ... the tables follow with the next display interval.
    rig.Run(1.5);
    ASSERT_TRUE(w.SwitchedOn);
    for (auto* ch : w.AxisChannels)
        expectFrequencies(ch->PeakTable1, {0, 1, 2});
    rig.SwitchOff();
}

} // namespace human_charts_run
