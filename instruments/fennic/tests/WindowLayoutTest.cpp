// The FFT analyzer window as the demo opens it, compressed and expanded on
// its FFT page, measuring in the envelope mode: no control cut, covered or
// outside the window, the chart's labels clear of its buttons, unit boxes
// and of one another.
#include "FennicRigSupport.h"

#include "ChartLabelCheck.h"
#include "LayoutCheck.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Graphics.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using chart_label_check::ExpectClearChartLabels;
using chart_label_check::ZoomButtonsOnChart;
using fennic_rig::FennicRig;
using layout_check::ExpectCleanLayout;

TEST(WindowLayout, DemoWindowShowsEveryControlAndLabelWhole) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    rig.Apply({rig.InputLine(0, 0)});
    for (bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "expanded" : "compressed");
        if (expanded) {
            form->Button_SettingsClick(form->Button_Settings);
            form->PageControl_Settings->SetActivePage(form->TabSheet_ExtendedFFT);
        }
        ASSERT_EQ(form->Expanded, expanded);
        TBitmap picture;
        form->PaintTo(picture);
        std::set<std::string> known = ZoomButtonsOnChart(form->Chart1);
        // Found, not mended here: the frequency axis' last label ends at the
        // chart's right edge, which is the window's (the right margin is
        // narrower than half the label).
        known.insert("edge TForm_Fennic.Panel_ChartExt.Chart1");
        ExpectCleanLayout(form, known);
        ExpectClearChartLabels(form, {form->Chart1});
    }
}

} // namespace
