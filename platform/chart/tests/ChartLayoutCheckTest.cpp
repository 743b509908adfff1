// The layout check over a chart with controls on it: the chart is a drawing
// surface, so what floats over it is no overlap, even where the chart holds
// controls of its own. The chart label check over what the chart drew.
#include "Chart.h"
#include "ChartLabelCheck.h"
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

// The chart label check holds the axes' drawn labels against the annotation
// boxes the chart itself drew over them, as they were drawn.
TEST(ChartLabelCheck, FindsALabelUnderAnAnnotationBoxTheChartDrew) {
    enum Place { OverALabel, InThePlot };
    const struct {
        const char* what;
        Place place;
        bool active;
        bool view3D;
        const char* name;
        // What the finding names the box by; none expected when empty.
        const char* found;
    } cases[] = {
        {"over a value label", OverALabel, true, false, "", "annotation \"m/s²\""},
        {"named, over a value label", OverALabel, true, false, "Annotation_Unit",
         "Annotation_Unit"},
        {"beside the labels, in the plot", InThePlot, true, false, "", ""},
        // Drawn there once, then switched off: the last drawing left it out.
        {"inactive, over a value label", OverALabel, false, false, "", ""},
        // The 3D view draws only the active boxes.
        {"3D view, over a value label", OverALabel, true, true, "", "annotation \"m/s²\""},
        {"3D view, inactive, over a value label", OverALabel, false, true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TForm form(nullptr);
        form.SetName("Form_Chart");
        form.SetBounds(0, 0, 400, 300);
        auto* chart = PlaceControl<TChart>(&form, &form, "Chart1", 0, 0, 400, 300);
        chart->SetAlign(alClient);
        chart->LeftAxis()->SetMinMax(0, 10);
        chart->BottomAxis()->SetMinMax(0, 100);
        chart->View3D = c.view3D;
        form.Show();
        TAnnotationTool note(nullptr);
        note.SetName(c.name);
        note.SetParentChart(chart);
        note.SetText("m/s²");
        TBitmap picture;
        form.PaintTo(picture);
        // A label halfway up the value axis, away from the other axis.
        const auto& labels = chart->LeftAxis()->DrawnLabels();
        ASSERT_GE(labels.size(), 3u);
        const TAxisDrawnLabel label = labels[labels.size() / 2];
        if (c.place == OverALabel) {
            note.SetLeft(label.Bounds.Left);
            note.SetTop(label.Bounds.Top);
        } else {
            note.SetLeft(chart->ChartRect().Left + 20);
            note.SetTop(label.Bounds.Top);
        }
        form.PaintTo(picture);
        note.SetActive(c.active);
        form.PaintTo(picture);
        // What lies under the box; the 3D view's own layout is not asked.
        std::set<std::string> keys;
        for (const auto& finding : chart_label_check::ChartLabelFindings(&form, chart))
            if (finding.key.rfind("label under ", 0) == 0)
                keys.insert(finding.key);
        std::set<std::string> expected;
        if (*c.found)
            expected.insert(std::string("label under Form_Chart.Chart1 ") + c.found + " \"" +
                            label.Text.ToUtf8() + "\"");
        EXPECT_EQ(keys, expected);
    }
}
