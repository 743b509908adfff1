// The analyzer window with 3D views as the demo opens it, in the 3D view:
// compressed and expanded no control of the hidden 2D chart shows (its zoom
// buttons went below the waterfall and the status bar), and at any size of
// the window the waterfall's box fills the chart's plot in width or height
// until the user zooms or moves the view himself. Every settings page of
// both views lays out whole and apart, and the 2D chart's unit box keeps
// clear of the axis labels wherever the frequency window lies.
#include "Fennic3DRigSupport.h"

#include "ChartLabelCheck.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameChartView.h"
#include "LayoutCheck.h"

#include "Chart.h"
#include "Chart3D.h"
#include "Graphics.h"
#include "ImageComboBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using chart_label_check::ExpectClearChartLabels;
using chart_label_check::ShownOnScreen;
using fennic3d_rig::Fennic3DRig;
using layout_check::ExpectCleanLayout;

const std::vector<std::string> kDemo = {
    "Input 0=K1 - ZDQ7D #2", "3D=1", "Mode=0", "fMin=10", "fMax=100", "3DYAutoScale=1"};

fennic3d_rig::RigOptions Type450() {
    fennic3d_rig::RigOptions options;
    options.type = 450;
    return options;
}

// How much of the plot the waterfall's box (front and back corners with
// the labels' room) takes in width and in height, and whether it lies in
// the plot (2 pixels for the rounding of the offsets).
struct BoxShare {
    double width = 0, height = 0;
    bool inside = true;
};

BoxShare ShareOfPlot(TForm_Fennic3D* form) {
    TChart* chart = form->chartFrame->Chart;
    chart->Changed();
    chart->EnsureLayout();
    const TRect plot = chart->ChartRect();
    int minX = 1000000, maxX = -1000000, minY = 1000000, maxY = -1000000;
    BoxShare share;
    for (int z : {0, chart->Width3D()})
        for (const TPoint& p : form->chartViewFrame->CornerPoints(z)) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
            share.inside = share.inside && p.X >= plot.Left - 2 && p.X <= plot.Right + 2 &&
                           p.Y >= plot.Top - 2 && p.Y <= plot.Bottom + 2;
        }
    share.width = double(maxX - minX) / plot.Width();
    share.height = double(maxY - minY) / plot.Height();
    return share;
}

TEST(WindowLayout, ThreeDViewShowsNoControlOfTheHiddenChart) {
    Fennic3DRig rig(Type450(), kDemo);
    TForm_Fennic3D* form = rig.form;
    ASSERT_TRUE(form->view3D);
    for (bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "expanded" : "compressed");
        if (expanded)
            form->Button_SettingsClick(form->Button_Settings);
        ASSERT_EQ(form->Expanded, expanded);
        TBitmap picture;
        form->PaintTo(picture);
        ExpectCleanLayout(form);
        ExpectClearChartLabels(form, {form->chartFrame->Chart});
        for (TControl* c : {static_cast<TControl*>(form->VrBButton_fZoomIn),
                            static_cast<TControl*>(form->VrBButton_fZoomOut),
                            static_cast<TControl*>(form->VrBButton_YZoomIn_1),
                            static_cast<TControl*>(form->VrBButton_YZoomOut_1)})
            EXPECT_FALSE(ShownOnScreen(c)) << c->Name().ToUtf8();
    }
    // Back in the 2D view the chart shows its zoom buttons again.
    form->Button_3DClick(form->Button_3D);
    ASSERT_FALSE(form->view3D);
    TBitmap picture;
    form->PaintTo(picture);
    ExpectCleanLayout(form);
    ExpectClearChartLabels(form, {form->Chart1});
    EXPECT_TRUE(ShownOnScreen(form->VrBButton_YZoomOut_1));
    EXPECT_TRUE(ShownOnScreen(form->VrBButton_fZoomIn) || ShownOnScreen(form->VrBButton_fZoomOut));
}

// Every settings page a user can bring to the front, compressed and
// expanded, in both views and each analysis mode: every control whole,
// inside its page (or in a frame that scrolls to it) and apart from the
// others, every text in its box.
TEST(WindowLayout, EveryPageOfBothViewsAndModesShowsItsControlsWholeAndApart) {
    for (int mode : {0, 1, 2})
        for (bool view3D : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << mode << (view3D ? ", 3D view" : ", 2D view"));
            fennic3d_rig::RigOptions options = Type450();
            // Acoustics wants microphones and an audio rate.
            if (mode == 2) {
                options.microphones = true;
                options.sampleRate = 51200.0;
            }
            Fennic3DRig rig(options, kDemo);
            TForm_Fennic3D* form = rig.form;
            fennic3d_rig::ChooseMode(form, mode);
            ASSERT_EQ(form->mode, mode);
            if (!view3D)
                form->Button_3DClick(form->Button_3D);
            ASSERT_EQ(form->view3D, view3D);
            for (const auto& [key, detail] : layout_check::AllViewsFindings(form))
                ADD_FAILURE() << key << ": " << detail;
            // The walk put the view back.
            EXPECT_FALSE(form->Expanded);
        }
}

// The trigger page shows the analog source's channel list or, for the
// digital source, the speed input list in its place, whole and apart.
TEST(WindowLayout, TriggerPageShowsTheDigitalInputInTheChannelListsPlace) {
    Fennic3DRig rig(Type450(), kDemo);
    TForm_Fennic3D* form = rig.form;
    form->Button_SettingsClick(form->Button_Settings);
    layout_check::ShowPage(form->PageControl_Settings, form->TabSheet_Trigger);
    form->CheckBox_TriggerOn->Click();
    for (TRadioButton* source : {form->RadioButton_digital, form->RadioButton_analog}) {
        SCOPED_TRACE(source->Name().ToUtf8());
        source->Click();
        const bool digital = source == form->RadioButton_digital;
        TControl* shown = digital ? static_cast<TControl*>(form->ComboBox_SpeedInputs)
                                  : static_cast<TControl*>(form->ComboBoxWithIndex_Trigger);
        EXPECT_TRUE(shown->Showing());
        EXPECT_TRUE(layout_check::Within(shown, form->TabSheet_Trigger));
        EXPECT_EQ(form->ComboBox_SpeedInputs->Parent(), form->ComboBoxWithIndex_Trigger->Parent());
        EXPECT_EQ(form->ComboBox_SpeedInputs->BoundsRect(),
                  form->ComboBoxWithIndex_Trigger->BoundsRect());
        TBitmap picture;
        form->PaintTo(picture);
        ExpectCleanLayout(form);
    }
}

// The unit box below the plot's left corner ends before the first frequency
// label and lies below the lowest value label, wherever the frequency
// window lies and whatever the box says; a box too wide for the room before
// that label goes below the labels' row, still inside the chart.
TEST(WindowLayout, UnitBoxKeepsClearOfTheAxisLabels) {
    Fennic3DRig rig(Type450(), kDemo);
    TForm_Fennic3D* form = rig.form;
    form->Button_3DClick(form->Button_3D);
    ASSERT_FALSE(form->view3D);
    const struct {
        double min, max;
        const char* unit;
    } cases[] = {{10, 100, "m/s²"}, {0, 100, "m/s²"},  {12.5, 40, "m/s²"},
                 {37, 61, "dB"},    {10, 100, "mm/s"}, {0, 1000, "dB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " to " << c.max << " " << c.unit);
        form->Channel()->SetAnnotationText(c.unit);
        form->SetFrequencyWindow(c.min, c.max);
        TBitmap picture;
        form->PaintTo(picture);
        ExpectCleanLayout(form);
        ExpectClearChartLabels(form, {form->Chart1});
        const TRect box = form->Channel()->Annotation->DrawnBounds();
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_TRUE(layout_check::Contains(
            TRect{0, 0, form->Chart1->Width(), form->Chart1->Height()}, box))
            << layout_check::RectText(box);
    }
}

// The mode list shows a picture place only for a picture its list holds:
// none, so no empty square stands before the mode's text.
TEST(WindowLayout, ModeListShowsNoEmptyPicturePlace) {
    Fennic3DRig rig(Type450(), kDemo);
    layout_check::ExpectNoEmptyPicturePlace(rig.form->cxComboBox_Mode);
}

TEST(WindowLayout, WaterfallFillsThePlotAtTheWindowsSize) {
    Fennic3DRig rig(Type450(), kDemo);
    TForm_Fennic3D* form = rig.form;
    ASSERT_TRUE(form->view3D);
    // As the demo opens it, and taller and wider as a desktop may show it.
    const int width = form->ClientWidth();
    const int height = form->ClientHeight();
    for (auto [w, h] : {std::pair{width, height}, std::pair{width, height + 200},
                        std::pair{width + 300, height + 100}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        form->SetClientWidth(w);
        form->SetClientHeight(h);
        TBitmap picture;
        form->PaintTo(picture);
        const BoxShare share = ShareOfPlot(form);
        EXPECT_TRUE(share.inside);
        EXPECT_GE(std::max(share.width, share.height), 0.95);
        ExpectClearChartLabels(form, {form->chartFrame->Chart});
    }
    // A view the user zoomed keeps its zoom over a change of size.
    form->chartViewFrame->BitBtn_ZoomInClick(nullptr);
    const int zoom = form->chartFrame->Chart->View3DOptions.Zoom;
    form->SetClientHeight(height);
    TBitmap picture;
    form->PaintTo(picture);
    EXPECT_EQ(form->chartFrame->Chart->View3DOptions.Zoom, zoom);
}

} // namespace
