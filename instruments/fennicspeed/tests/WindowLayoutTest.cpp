// The order analyzer window as the demo opens it, compressed and expanded:
// no control cut, covered or outside the window (the button row whole above
// the footer), the charts' labels clear of their buttons and of one another;
// every settings page in both units and every channel mode with each setting
// whole and in reach; the chart area's buttons clear of the splitter for one
// to four channels; the value axes' unit boxes clear of every label.
#include "FennicSpeedFrameSignal.h"
#include "FennicSpeedRigSupport.h"

#include "ChartLabelCheck.h"
#include "LayoutCheck.h"
#include "ReachCheck.h"

#include "Chart.h"
#include "Graphics.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using chart_label_check::ExpectClearChartLabels;
using chart_label_check::InForm;
using fennicspeed_rig::FennicSpeedRig;
using layout_check::ControlPath;
using layout_check::ExpectCleanLayout;
using layout_check::RectText;

// The demo's order analyzer: channel 1 on input 1 in 1/min.
void ApplyDemo(FennicSpeedRig& rig) {
    rig.Apply(
        {rig.InputLine(0, 0), "Rounds=1000", "fUnit=1", "fMin=1450", "fMax=1550", "YAutoScale=1"});
}

TEST(WindowLayout, DemoWindowShowsEveryControlAndLabelWhole) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    ApplyDemo(rig);
    for (bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "expanded" : "compressed");
        if (expanded)
            form->Button_SettingsClick(form->Button_Settings);
        ASSERT_EQ(form->Expanded, expanded);
        TBitmap picture;
        form->PaintTo(picture);
        ExpectCleanLayout(form);
        // Without a run: the amplitude axis' top label and the phase axis'
        // bottom label stand at the splitter, the time labels a step apart.
        ExpectClearChartLabels(form, {form->Chart1, form->Chart_Time});
        // Only the labels at the splitter and between others are left out.
        const FennicSpeedChannel& channel = *form->Channels[0];
        EXPECT_GE(channel.AmpAxis->DrawnLabels().size(), 5u);
        EXPECT_GE(channel.PhaseAxis->DrawnLabels().size(), 3u);
        EXPECT_GE(form->TimeAxis->DrawnLabels().size(), 2u);
        // The button row ends where the footer begins.
        EXPECT_LE(InForm(form, form->Panel_Buttons).Bottom,
                  InForm(form, form->Panel_Copyright).Top);
    }
}

// Expanded, with each page in front: the ramp suggestion's tab and results
// in either unit, the display and data transfer pages, and the signal frame's
// pages in each mode (the filter page scrolls to what lies below).
TEST(WindowLayout, EverySettingsPageShowsItsSettingsWholeAndInReach) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    ApplyDemo(rig);
    form->Button_SettingsClick(form->Button_Settings);
    ASSERT_TRUE(form->Expanded);
    TFrame_SignalFyxS* frame = rig.Channel(0)->Frame;
    ASSERT_NE(frame, nullptr);
    for (int unit : {1, 0}) {
        form->ComboBox_fUnit->SetItemIndex(unit);
        form->ComboBox_fUnitChange(nullptr);
        for (TRadioButton* mode : {frame->RadioButton_Order, frame->RadioButton_PrefilteredOrder,
                                   frame->RadioButton_Sum, frame->RadioButton_Acoustic}) {
            SCOPED_TRACE((unit == 0 ? "Hz, " : "1/min, ") + mode->Caption().ToUtf8());
            mode->SetChecked(true);
            // The settings pages only.
            for (const auto& [key, detail] : layout_check::AllViewsFindings(form))
                if (key.find("Form_FennicSpeed.Panel_Controls.") != std::string::npos)
                    ADD_FAILURE() << key << ": " << detail;
            reach_check::ExpectEverySettingInReach(form->PageControl_Settings);
        }
    }
    // The filter page's lowest mode is scrolled to.
    frame->PageControl1->SetActivePage(frame->TabSheet2);
    frame->ScrollBox_Filter->ScrollInView(frame->RadioButton_Acoustic);
    EXPECT_TRUE(layout_check::Contains(frame->ScrollBox_Filter->ClientRect(),
                                       frame->RadioButton_Acoustic->BoundsRect()));
}

// One to four channels, added and removed by the buttons, and each split
// between phase and amplitude: the charts lie aligned one above the other,
// and no zoom button of a channel lies on the splitter or on another's, or
// outside the chart area.
TEST(WindowLayout, ChartButtonsStandClearOfTheSplitterAndOfOneAnother) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    ApplyDemo(rig);
    for (int n : {1, 2, 3, 4, 3, 2}) {
        if (n > form->NumChannels)
            rig.AddChannel();
        else if (n < form->NumChannels)
            rig.RemoveChannel();
        ASSERT_EQ(form->NumChannels, n);
        for (int split = 0; split < 4; ++split) {
            SCOPED_TRACE("channels " + std::to_string(n) + ", split " + std::to_string(split));
            form->ComboBox_PhaseSize->SetItemIndex(split);
            form->ComboBox_PhaseSizeChange(nullptr);
            EXPECT_EQ(form->Chart1->Align(), alClient);
            EXPECT_EQ(form->Chart_Time->Align(), alBottom);
            EXPECT_EQ(form->Chart1->BoundsRect().Bottom, form->Chart_Time->Top());
            // Placed whether or not the zoom state shows them now: the
            // buttons of each section shown.
            std::vector<const TControl*> buttons;
            for (int i = 0; i < n; ++i) {
                const FennicSpeedChannel& ch = *form->Channels[static_cast<std::size_t>(i)];
                if (split < 3) {
                    buttons.push_back(ch.YZoomIn);
                    buttons.push_back(ch.YZoomOut);
                }
                if (split > 0) {
                    buttons.push_back(ch.PZoomIn);
                    buttons.push_back(ch.PZoomOut);
                }
            }
            for (const TControl* b : buttons)
                EXPECT_TRUE(
                    layout_check::Contains(form->Panel_Charts->ClientRect(), b->BoundsRect()))
                    << ControlPath(b) << " " << RectText(b->BoundsRect());
            if (form->Panel_PhaseSplitter->Visible())
                buttons.push_back(form->Panel_PhaseSplitter);
            for (std::size_t a = 0; a < buttons.size(); ++a)
                for (std::size_t b = a + 1; b < buttons.size(); ++b)
                    EXPECT_FALSE(layout_check::Overlapping(buttons[a]->BoundsRect(),
                                                           buttons[b]->BoundsRect()))
                        << ControlPath(buttons[a]) << " " << RectText(buttons[a]->BoundsRect())
                        << " / " << ControlPath(buttons[b]) << " "
                        << RectText(buttons[b]->BoundsRect());
        }
    }
}

// In either unit and for one to four channels, each channel's unit box lies
// whole on the chart and covers no label of any axis as the drawing put them
// (the frequency axis' first label shares the row below the plot), also after
// the frequency range changed without a resize.
TEST(WindowLayout, UnitBoxesCoverNoAxisLabel) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    ApplyDemo(rig);
    TChart* chart = form->Chart1;
    auto expectClear = [&](int n) {
        TBitmap picture;
        form->PaintTo(picture);
        const TRect whole{0, 0, chart->Width(), chart->Height()};
        for (int i = 0; i < n; ++i) {
            const TAnnotationTool* box = form->Channels[static_cast<std::size_t>(i)]->UnitLabel;
            ASSERT_NE(box, nullptr);
            ASSERT_FALSE(box->Text().IsEmpty());
            const TRect b = box->Bounds();
            EXPECT_TRUE(layout_check::Contains(whole, b)) << i << " " << RectText(b);
            for (TChartAxis* axis : chart_label_check::ChartAxes(chart))
                chart_label_check::ExpectNoLabelUnder(
                    b, axis, "unit box " + std::to_string(i) + " \"" + box->Text().ToUtf8() + "\"");
        }
    };
    for (int n : {1, 2, 3, 4}) {
        while (form->NumChannels < n)
            rig.AddChannel();
        ASSERT_EQ(form->NumChannels, n);
        for (int unit : {0, 1}) {
            SCOPED_TRACE("channels " + std::to_string(n) + (unit == 0 ? ", Hz" : ", 1/min"));
            form->ComboBox_fUnit->SetItemIndex(unit);
            form->ComboBox_fUnitChange(nullptr);
            expectClear(n);
            // Every label clear of every box and button, as the window
            // scales the axes itself.
            ExpectClearChartLabels(form, {chart});
            // Wider first label further left.
            chart->BottomAxis()->SetMinMax(unit == 0 ? 10.25 : 1012.5, unit == 0 ? 90.0 : 5400.0);
            expectClear(n);
        }
    }
}

} // namespace
