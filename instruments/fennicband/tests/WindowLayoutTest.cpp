// The band analyzer window as the demo opens it, compressed and expanded,
// measuring: no control cut, covered or outside the window, the chart's
// labels clear of its buttons and of one another, and the status bar of the
// shown channel right above the button row; with one to four channels the
// strips' axis titles and zoom buttons clear of one another.
#include "FennicBandRigSupport.h"

#include "ChartLabelCheck.h"
#include "FennicBandFrameCursor.h"
#include "LayoutCheck.h"
#include "ReachCheck.h"
#include "ReportCheck.h"

#include "Chart.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "ComCtrls.h"
#include "Graphics.h"
#include "ImageComboBox.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using chart_label_check::ExpectClearChartLabels;
using chart_label_check::InForm;
using fennicband_rig::AccelerationFor;
using fennicband_rig::FennicBandRig;
using layout_check::ExpectCleanLayout;

// The mode box draws a picture place only for pictures its list holds.
TEST(WindowLayout, ModeListShowsNoEmptyPicturePlace) {
    FennicBandRig rig;
    layout_check::ExpectNoEmptyPicturePlace(rig.form->cxComboBox_Mode);
}

TEST(WindowLayout, DemoWindowShowsEveryControlAndLabelWhole) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    // The demo's settings: one channel, mode 0, third octaves, peaks marked.
    rig.Apply({rig.InputLine(0, 0), "NumChannels=1", "Mode=0", "fBw=3", "PeakFinderOn=1",
               "YAutoScale=1", "YZoomMode=2"});
    rig.SetSine(0, AccelerationFor(5e-3, 25.0), 25.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.RunUntilSettled();
    rig.Run(1.0);
    for (bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "expanded" : "compressed");
        if (expanded)
            form->Button_SettingsClick(form->Button_Settings);
        ASSERT_EQ(form->Expanded, expanded);
        TBitmap picture;
        form->PaintTo(picture);
        ExpectCleanLayout(form);
        ExpectClearChartLabels(form, {form->Chart1});
        // No empty band between the channel's status bar and the buttons.
        const TRect status = InForm(form, form->StatusBars[0]);
        EXPECT_EQ(status.Bottom, InForm(form, form->Panel_Buttons).Top);
    }
}

// Every setting of every settings page lies within its page, or in a frame
// that scrolls to it, at the narrowest width the window takes: in each mode (each
// has its own limit and signal frames), with the band marking on (its panel
// and the list of maximum bands show), both cursors and their difference on,
// and a printer, so that the report page shows.
TEST(WindowLayout, EverySettingIsWithinReachOnEveryPageAtTheOpeningWidth) {
    PrinterListScope printers({"PDF"}, 0);
    fennicband_rig::RigOptions options;
    // Fast enough for the acoustic mode to be offered.
    options.sampleRate = 48000.0;
    FennicBandRig rig(options);
    TForm_FennicBand* form = rig.form;
    rig.Apply({rig.InputLine(0, 0), "NumChannels=1", "PeakFinderOn=1"});
    form->Button_SettingsClick(form->Button_Settings);
    ASSERT_TRUE(form->Expanded);
    // As narrow as the window goes: its opening width (512) held to its
    // minimum.
    form->SetWidth(512);
    ASSERT_LE(form->Width(), 520);
    ASSERT_TRUE(form->TabSheet_Report->TabVisible());
    for (TFrame_CursorFyxB* cursor : {form->Frame_Cursor1, form->Frame_Cursor2})
        cursor->GroupBoxClick(cursor->GroupBox);
    ASSERT_TRUE(form->Frame_CursorDiff->Visible());
    for (int mode = 0; mode < FennicBandModeCount; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        rig.ChooseMode(mode);
        ASSERT_TRUE(form->Panel_PeakSettings->Visible());
        reach_check::ExpectEverySettingInReach(form->PageControl_Settings);
    }
}

// The reach check on the window's own pages: a group moved wholly beyond
// its page and a copy button above the list page behind the front one are
// out of reach; in a scroll box a button below its view is in reach, one
// above its origin is not. The front pages stay in front.
TEST(WindowLayout, ReachCheckFindsSettingsMovedOutOfView) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.Apply({rig.InputLine(0, 0), "NumChannels=1", "PeakFinderOn=1"});
    form->Button_SettingsClick(form->Button_Settings);
    ASSERT_TRUE(form->TabSheet_PeakList->TabVisible());
    auto* box =
        PlaceControl<TScrollBox>(form, form->TabSheet_Mode, "ScrollBox_Test", 8, 104, 200, 50);
    PlaceControl<TButton>(form, box, "Button_Below", 8, 120, 80, 24, "unten");
    PlaceControl<TButton>(form, box, "Button_Above", 8, -30, 80, 24, "oben");
    form->GroupBox_fAxis->SetLeft(600);
    form->BitBtn_CopyPeaks->SetTop(-40);
    form->PageControl_Settings->SetActivePage(form->TabSheet_Mode);
    form->PageControl_Peak->SetActivePage(form->TabSheet_Bands);

    std::set<std::string> keys;
    for (const auto& [key, detail] : reach_check::PagesOutOfReach(form->PageControl_Settings))
        keys.insert(key);
    const std::string pages = "unreachable Form_FennicBand.Panel_Controls.PageControl_Settings.";
    EXPECT_EQ(keys, (std::set<std::string>{
                        pages + "TabSheet_Display.GroupBox_fAxis",
                        pages + "TabSheet_Mode.ScrollBox_Test.Button_Above",
                        pages + "TabSheet_Peak.PageControl_Peak.TabSheet_PeakList.BitBtn_CopyPeaks",
                    }));
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Mode);
    EXPECT_EQ(form->PageControl_Peak->ActivePage(), form->TabSheet_Bands);
}

// One to four channels in the compressed and expanded window: the layout check and the
// label check find nothing, and no axis title or zoom button of a strip
// touches one of another strip or leaves the chart.
TEST(WindowLayout, StripTitlesAndZoomButtonsStandApartForOneToFourChannels) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.Apply({rig.InputLine(0, 0), "NumChannels=1", "Mode=0", "fBw=3", "YAutoScale=1"});
    for (int step = 0; step < 8; ++step) {
        const int n = step % 4 + 1;
        if (step == 4)
            form->Button_SettingsClick(form->Button_Settings);
        ASSERT_EQ(form->Expanded, step >= 4);
        while (form->NumChannels > n)
            rig.RemoveChannel();
        while (form->NumChannels < n)
            rig.AddChannel();
        ASSERT_EQ(form->NumChannels, n);
        SCOPED_TRACE((step >= 4 ? "expanded, channels " : "compressed, channels ") +
                     std::to_string(n));
        TBitmap picture;
        form->PaintTo(picture);
        ExpectCleanLayout(form);
        ExpectClearChartLabels(form, {form->Chart1});
        std::vector<const TControl*> parts;
        for (int c = 0; c < n; ++c) {
            const FennicBandChannelT& ch = *form->Channels[static_cast<std::size_t>(c)];
            for (const TControl* part : {static_cast<const TControl*>(ch.AxisTitle),
                                         static_cast<const TControl*>(ch.YZoomIn),
                                         static_cast<const TControl*>(ch.YZoomOut)}) {
                ASSERT_NE(part, nullptr);
                parts.push_back(part);
                EXPECT_TRUE(layout_check::Contains(InForm(form, form->Chart1), InForm(form, part)))
                    << layout_check::ControlPath(part) << " "
                    << layout_check::RectText(InForm(form, part));
            }
        }
        for (std::size_t a = 0; a < parts.size(); ++a)
            for (std::size_t b = a + 1; b < parts.size(); ++b)
                EXPECT_FALSE(
                    layout_check::Overlapping(InForm(form, parts[a]), InForm(form, parts[b])))
                    << layout_check::ControlPath(parts[a]) << " "
                    << layout_check::RectText(InForm(form, parts[a])) << " / "
                    << layout_check::ControlPath(parts[b]) << " "
                    << layout_check::RectText(InForm(form, parts[b]));
    }
}

} // namespace
