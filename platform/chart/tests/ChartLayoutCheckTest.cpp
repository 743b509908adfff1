// The layout check over a chart with controls on it: the chart is a drawing
// surface, so what floats over it is no overlap, even where the chart holds
// controls of its own.
#include "Chart.h"
#include "LayoutCheck.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ChartLayoutCheck, ButtonsOverAnAlignedChartAreNoOverlapWhateverItHolds) {
    for (bool holdsTitle : {false, true}) {
        SCOPED_TRACE(holdsTitle ? "chart holding a title label" : "bare chart");
        TForm form(nullptr);
        form.SetName("Form_Chart");
        form.SetBounds(0, 0, 400, 300);
        auto* chart = PlaceControl<TChart>(&form, &form, "Chart1", 0, 0, 400, 300);
        chart->SetAlign(alClient);
        if (holdsTitle)
            PlaceControl<TLabel>(&form, chart, "Label_Title", 4, 4, 60, 15, "m/s²");
        PlaceControl<TButton>(&form, &form, "Button_Zoom", 10, 270, 20, 20, "+");
        std::set<std::string> keys;
        for (const auto& finding : layout_check::LayoutFindings(&form))
            keys.insert(finding.key);
        EXPECT_EQ(keys, std::set<std::string>{});
    }
}
