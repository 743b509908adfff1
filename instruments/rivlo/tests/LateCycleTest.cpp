// The recorder on a loaded machine: the manager's timer ticks come late and
// a late tick hands over every frame it missed, one cycle after the other,
// possibly throttled. The trace, the scrolling time axis and the clock axis
// must all keep to the samples' own time, whatever the ticks do.
#include "RivloRigSupport.h"

#include "Clock.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kSecond = 1.0 / 86400.0;

struct LateCase {
    const char* what;
    // Frames handed over per tick, repeated; the clock advances by their
    // duration before the tick runs, as it would while the tick was late.
    std::vector<int> framesPerTick;
    // Late ticks run throttled from their third frame on, as the manager's
    // real-time loop does.
    bool throttle;
};

class LateCycleTest : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateCycleTest, TraceAndAxesKeepToTheSamplesTime) {
    const LateCase& c = GetParam();
    ScopedManualClock clock;
    rivlo_rig::RivloRig rig;
    TForm_Rivlo* form = rig.form;
    rig.SetSine(0, 1.0, 50.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    form->SpeedButton_AutoScroll->SetDown(true);
    const double rate = rig.Options().frameRate;
    // Settling on time; the cycle that ends it takes the sample at time 0.
    for (int k = 0; k < 100 && !form->Settled; ++k) {
        clock->Advance(std::llround(1e6 / rate));
        rig.Cycle();
    }
    ASSERT_TRUE(form->Settled);
    const TDateTime start = form->StartTime;

    // At least 150 s of samples in whole ticks: more than twice the visible
    // minute, so the axis has scrolled for a long while.
    const int frames = static_cast<int>(150 * rate);
    int delivered = 1;
    for (std::size_t tick = 0; delivered < frames; ++tick) {
        const int n = c.framesPerTick[tick % c.framesPerTick.size()];
        clock->Advance(std::llround(n * 1e6 / rate));
        for (int k = 0; k < n; ++k, ++delivered) {
            bool throttled = c.throttle && k >= 2;
            form->VirtF(115, &throttled);
            rig.Cycle();
        }
    }
    bool off = false;
    form->VirtF(115, &off);

    // The newest sample belongs to the last frame delivered.
    const double newest = (delivered - 1) / rate * kSecond;
    const double bin = form->BinWidthDays;
    ASSERT_GT(bin, 0.0);
    EXPECT_NEAR(form->AxisTimeNow - form->FramePeriodDays, newest, 1e-9 * kSecond);

    // The last tick may have run throttled: the next display step shows it.
    form->UpdateDisplay(false);
    TChartSeries* trace = rig.Channel(1)->Series;
    ASSERT_GT(trace->Count(), 0);
    const double last = trace->XValues()->Value(trace->Count() - 1);
    const double min = form->TimeAxis->Minimum();
    const double max = form->TimeAxis->Maximum();
    const double right = max - form->CursorMargin * (max - min);
    // The trace's last point is the start of the newest sample's bin.
    EXPECT_LE(last, newest);
    EXPECT_GT(last, newest - bin) << "trace ends at " << last / kSecond << " s";
    EXPECT_NEAR(right, newest, bin) << "axis ends at " << right / kSecond << " s";

    // The clock axis names the instant each sample was taken, within the
    // second the wall-clock memory tolerates.
    for (double t : {newest, 0.5 * (min + max), min}) {
        SCOPED_TRACE(t / kSecond);
        const double wall = form->WallClock->axis_to_wall_clock(t).Val;
        EXPECT_NEAR((wall - start.Val) / kSecond, t / kSecond, 1.0);
    }
    // The last tick has caught up: its newest sample was taken just now.
    EXPECT_NEAR((form->WallClock->axis_to_wall_clock(newest).Val - Now().Val) / kSecond, 0.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, LateCycleTest,
    ::testing::Values(LateCase{"on time", {1}, false},
                      LateCase{"every tick a little late", {1, 2, 1, 3}, false},
                      LateCase{"one late tick per second", {8}, true},
                      LateCase{"three-second stalls", {1, 1, 1, 24}, false},
                      LateCase{"three-second stalls, throttled", {1, 1, 1, 24}, true},
                      LateCase{"irregular", {5, 1, 9, 2, 17, 1, 1, 3}, true}),
    [](const ::testing::TestParamInfo<LateCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

} // namespace
