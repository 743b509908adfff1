// The overview of a running measurement labels its value axis with numbers
// (the time labels are texts of a series on both axes), and the bar of a
// steady sine stands at its peak velocity.
#include "Chart.h"
#include "Din4150Rig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace din4150_overview_axis {

TEST(Din4150OverviewAxis, TheValueAxisIsLabelledAndTheBarStandsAtThePeak) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    mode_rig::AssignAll(rig);
    mode_rig::Choose(rig, 62);
    rig.Apply({"DurationInfinite=1"});
    // 2 m/s² at 8 Hz: a peak velocity of 2 / (2π · 8) m/s.
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, 2.0, 8.0);
    auto& w = *rig.form;
    rig.Command(400);
    rig.Run(20.0);
    w.PageControl1->SetActivePage(w.TabSheet_Graphics);
    TBitmap first;
    w.PaintTo(first);
    rig.Run(2.0);
    TBitmap picture;
    w.PaintTo(picture);
    TChartAxis* value = w.Chart_Overview->LeftAxis();
    EXPECT_GT(value->MaxLabelsWidth(), 0);
    const double peak = 2.0 / (2.0 * M_PI * 8.0) * 1000.0;
    double highest = 0;
    for (TAreaSeries* s : {w.Series1, w.Series2, w.Series4})
        for (int i = 0; i < s->Count(); ++i)
            highest = std::max(highest, s->YValue(i));
    EXPECT_NEAR(highest, peak, 0.02 * peak);
    EXPECT_LE(value->Minimum(), 0.0);
    EXPECT_GE(value->Maximum(), highest);
    rig.Command(401);
}

} // namespace din4150_overview_axis
