// The band analyzer window's controls as the user works them: modes and
// what they fix, the band width, the channel count, the Y scaling buttons,
// the frequency arrows, the label spacing of the frequency axis, the peak
// marking sliders and the band lists' mouse.
#include "FennicBandRigSupport.h"

#include "FennicBandFrameAcoustic.h"
#include "FennicBandFrameCursor.h"
#include "FennicBandFrameSignal.h"
#include "ReporterLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;
using fennicband_rig::RigOptions;

RigOptions AcousticCapable() {
    RigOptions options;
    options.sampleRate = 48000.0;
    return options;
}

// What each mode fixes in the controls. With acceleration sensors every
// mode shows the band values on logarithmic axes.
TEST(ControlsTest, ModesFixBandWidthAndAxisControls) {
    FennicBandRig rig(AcousticCapable());
    TForm_FennicBand* form = rig.form;
    const struct {
        int mode;
        bool bandWidthFree;
        bool frequencyControls;
    } cases[] = {{ModeFree, true, true},   {ModeISO, false, false},     {ModeVC, false, false},
                 {ModeNano, false, false}, {ModeAcoustic, true, false}, {ModeFree, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        rig.ChooseMode(c.mode);
        EXPECT_EQ(form->Mode, c.mode);
        EXPECT_FALSE(form->ModeChanging);
        EXPECT_EQ(form->Label_Mode->Caption(), form->ModeTexts[static_cast<std::size_t>(c.mode)]);
        EXPECT_EQ(form->ComboBox_BW->Enabled(), c.bandWidthFree);
        if (!c.bandWidthFree) {
            EXPECT_EQ(form->ComboBox_BW->GetValue(), 3);
        }
        EXPECT_EQ(form->VrSpinner_f->Enabled(), c.frequencyControls);
        EXPECT_EQ(form->SpeedButton_fScale->Enabled(), c.frequencyControls);
        EXPECT_EQ(form->ComboBox_fDiff->Enabled(), c.frequencyControls);
        EXPECT_FALSE(form->CheckBox_yLogAxis->Visible());
        EXPECT_FALSE(form->CheckBox_yLogAxis->Enabled());
        EXPECT_TRUE(form->CheckBox_yLogAxis->Checked());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rig.Channel(i)->Navigator->constraints, form->LogYConstraints.get());
    }
    // The frequency axis cannot be zoomed in the vibration-criterion modes.
    rig.ChooseMode(ModeNano);
    EXPECT_FALSE(form->BitBtn_fZoomIn->Enabled());
    EXPECT_FALSE(form->BitBtn_fZoomOut->Enabled());
}

// In the acoustic mode with microphones the levels stand on linear axes.
TEST(ControlsTest, AcousticModeUsesLinearAxes) {
    RigOptions options = AcousticCapable();
    options.microphones = true;
    FennicBandRig rig(options);
    TForm_FennicBand* form = rig.form;
    rig.ChooseMode(ModeAcoustic);
    EXPECT_FALSE(form->CheckBox_yLogAxis->Checked());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rig.Channel(i)->Navigator->constraints, form->LinearYConstraints.get());
    EXPECT_TRUE(form->VrPowerButton1->Enabled());
}

// Leaving the acoustic mode for mode 2 shows the vibration settings again,
// ticks "Log Amplitude", fixes third-octave bands.
TEST(ControlsTest, FromAcousticToVCShowsSignalFramesAgain) {
    FennicBandRig rig(AcousticCapable());
    TForm_FennicBand* form = rig.form;
    rig.ChooseMode(ModeAcoustic);
    rig.ChooseBandWidth(1);
    ASSERT_EQ(form->ComboBox_BW->GetValue(), 1);
    EXPECT_TRUE(rig.Channel(0)->AcousticsFrame->Visible());
    rig.ChooseMode(ModeVC);
    EXPECT_TRUE(rig.Channel(0)->SignalFrame->Visible());
    EXPECT_FALSE(rig.Channel(0)->AcousticsFrame->Visible());
    EXPECT_TRUE(form->CheckBox_yLogAxis->Checked());
    EXPECT_EQ(form->ComboBox_BW->GetValue(), 3);
    EXPECT_EQ(form->MidFrequencies.size(), 21u);
}

// A mode change while stopped puts the bars on the new bands at once.
TEST(ControlsTest, StoppedModeChangeRebuildsTheBars) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    for (int mode : {ModeVC, ModeFree, ModeNano}) {
        SCOPED_TRACE(mode);
        rig.ChooseMode(mode);
        ASSERT_FALSE(form->SwitchedOn);
        const int bands = static_cast<int>(form->MidFrequencies.size());
        EXPECT_EQ(rig.Channel(0)->RMSSeries->Count(), bands);
        EXPECT_EQ(rig.Channel(0)->PeakSeries->Count(), bands);
        if (bands > 0) {
            EXPECT_DOUBLE_EQ(rig.Channel(0)->RMSSeries->XValue(bands - 1), form->MidFrequencies.back());
        }
    }
}

// A mode change or a band-width change while measuring restarts the
// measurement with the new bands when the sensors fit.
TEST(ControlsTest, ModeAndBandWidthChangesRestartARunningWindow) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.ChooseMode(ModeFree);
    rig.SwitchOn();
    ASSERT_TRUE(form->SwitchedOn);
    int notifications = rig.OnOffNotifications();

    rig.ChooseMode(ModeVC);
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_EQ(rig.OnOffNotifications(), notifications + 2);
    notifications = rig.OnOffNotifications();

    rig.ChooseMode(ModeFree);
    const std::size_t thirds = form->MidFrequencies.size();
    notifications = rig.OnOffNotifications();
    rig.ChooseBandWidth(1);
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_EQ(rig.OnOffNotifications(), notifications + 2);
    EXPECT_LT(form->MidFrequencies.size(), thirds);
    EXPECT_EQ(rig.Channel(0)->RMSSeries->Count(), static_cast<int>(form->MidFrequencies.size()));
    rig.Cycles(2);
    EXPECT_EQ(rig.Channel(0)->RMSValues.size(), form->MidFrequencies.size());

    // Picking the band width or the mode already chosen changes nothing:
    // no restart while running, no cleared bands once stopped.
    notifications = rig.OnOffNotifications();
    rig.ChooseBandWidth(1);
    EXPECT_EQ(rig.OnOffNotifications(), notifications);
    TImageComboBox* modes = form->cxComboBox_Mode;
    ASSERT_TRUE(rig.Channel(0)->RMSFresh);
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        if (!running)
            form->SwitchOff();
        notifications = rig.OnOffNotifications();
        modes->UserSelect(modes->ItemIndex());
        EXPECT_EQ(form->Mode, ModeFree);
        EXPECT_EQ(form->SwitchedOn, running);
        EXPECT_EQ(rig.OnOffNotifications(), notifications);
        EXPECT_TRUE(rig.Channel(0)->RMSFresh);
    }
}

// The view a mode had when the user left it comes back with the mode.
TEST(ControlsTest, AModeKeepsItsLastView) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.ChooseMode(ModeFree);
    form->VrBButton_fZoomInClick(form->VrBButton_fZoomIn);
    form->VrBButton_fZoomInClick(form->VrBButton_fZoomIn);
    const double lo = form->FrequencyAxis->Minimum();
    const double hi = form->FrequencyAxis->Maximum();
    ASSERT_LT(hi / lo, form->BandEdges.back() / form->BandEdges.front());

    // Modes 1 to 3 always show all bands.
    rig.ChooseMode(ModeISO);
    EXPECT_NEAR(form->FrequencyAxis->Minimum(), form->BandEdges.front(), 1e-3);
    EXPECT_NEAR(form->FrequencyAxis->Maximum(), form->BandEdges.back(), 1e-3);
    rig.ChooseMode(ModeFree);
    EXPECT_NEAR(form->FrequencyAxis->Minimum(), lo, lo * 1e-3);
    EXPECT_NEAR(form->FrequencyAxis->Maximum(), hi, hi * 1e-3);
}

TEST(ControlsTest, ChannelCountButtons) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    const char* captions[] = {"1 Kanal", "2 Kanäle", "3 Kanäle", "4 Kanäle"};
    for (int n = 2; n <= 4; ++n) {
        rig.AddChannel();
        EXPECT_EQ(form->NumChannels, n);
        EXPECT_EQ(form->Panel_NumChannels->Caption(), captions[n - 1]);
        EXPECT_TRUE(form->Button_RemoveChannel->Enabled());
        EXPECT_EQ(form->Button_AddChannel->Enabled(), n < 4);
        EXPECT_TRUE(rig.Channel(n - 1)->Active);
    }
    rig.AddChannel();
    EXPECT_EQ(form->NumChannels, 4);
    for (int n = 3; n >= 1; --n) {
        rig.RemoveChannel();
        EXPECT_EQ(form->NumChannels, n);
        EXPECT_EQ(form->Panel_NumChannels->Caption(), captions[n - 1]);
        EXPECT_TRUE(form->Button_AddChannel->Enabled());
        EXPECT_EQ(form->Button_RemoveChannel->Enabled(), n > 1);
        EXPECT_FALSE(rig.Channel(n)->Active);
    }
    rig.RemoveChannel();
    EXPECT_EQ(form->NumChannels, 1);
    EXPECT_EQ(form->LinearYConstraints->num_grid_fields, 10);
}

// A channel added while measuring measures from the restart on; the linear
// Y axes get 5 grid fields from three channels on.
TEST(ControlsTest, AddingWhileRunningRestartsWithTheNewChannel) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.SwitchOn();
    rig.AddChannel();
    rig.AddChannel();
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_EQ(form->LinearYConstraints->num_grid_fields, 5);
    rig.SetSine(2, 1.0, 10.0);
    rig.Cycles(2);
    EXPECT_EQ(rig.Channel(2)->RMSValues.size(), form->MidFrequencies.size());
}

TEST(ControlsTest, PeakMarkingSliders) {
    const struct {
        int position;
        int valley;
    } cases[] = {{0, 99}, {-1, 99}, {1, 85}, {4, 55}, {9, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(TForm_FennicBand::ValleyLevelOf(c.position), c.valley) << c.position;

    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    form->TrackBar_Valley->UserSetPosition(1);
    EXPECT_EQ(form->ValleyLevel, 85);
    // The same position again is not handled.
    form->ValleyLevel = 12;
    form->TrackBar_Valley->UserSetPosition(1);
    EXPECT_EQ(form->ValleyLevel, 12);
    form->TrackBar_Valley->UserSetPosition(0);
    EXPECT_EQ(form->ValleyLevel, 99);
    form->TrackBar_SeaLevel->UserSetPosition(3);
    EXPECT_EQ(form->SeaLevel, 30);
}

// With "Autoskalierung" ticked and "Gleiche Skalierung" pressed every
// redraw keeps the channels on one common scale.
TEST(ControlsTest, LockedSameScaleKeepsAllChannelsOnOneScale) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.ChooseMode(ModeFree);
    form->CheckBox_yLogAxis->SetChecked(false);
    rig.AddChannel();
    rig.Channel(1)->GetInput24()->ChangeInput(1);
    rig.SetSine(0, 1.0, 10.0);
    rig.SetSine(1, 20.0, 10.0);
    form->SpeedButton_SplitZoomOneScale->Click();
    EXPECT_EQ(form->YZoomMode, 3);
    form->CheckBox_YLockAutoscale->SetChecked(true);
    EXPECT_TRUE(form->SpeedButton_SplitZoomOneScale->Down());
    EXPECT_FALSE(form->SpeedButton_SplitZoomMax->Down());
    rig.SwitchOn();
    rig.Cycles(10);
    TChartAxis* a = rig.Channel(0)->Axis;
    TChartAxis* b = rig.Channel(1)->Axis;
    EXPECT_DOUBLE_EQ(a->Minimum(), b->Minimum());
    EXPECT_DOUBLE_EQ(a->Maximum(), b->Maximum());
    EXPECT_GT(a->Maximum(), 10.0);

    // Each curve maximised: the quiet channel gets its own smaller scale.
    form->SpeedButton_SplitZoomMax->Click();
    EXPECT_EQ(form->YZoomMode, 2);
    rig.Cycles(2);
    EXPECT_LT(a->Maximum(), b->Maximum());

    form->CheckBox_YLockAutoscale->SetChecked(false);
    EXPECT_FALSE(form->SpeedButton_SplitZoomMax->Down());
    EXPECT_FALSE(form->SpeedButton_SplitZoomOneScale->Down());
}

// The frequency arrows move the view by a share of its frequency ratio, in
// the direction of the arrow, whatever the view's width.
TEST(ControlsTest, FrequencyArrowsStepOnTheLogarithmicAxis) {
    const struct {
        double a, b, percent, factor;
    } cases[] = {{1.0, 10.0, 100.0, 10.0},
                 {1.0, 10.0, 50.0, std::sqrt(10.0)},
                 {2.0, 4.0, 10.0, std::pow(2.0, 0.1)},
                 {100.0, 40000.0, 20.0, std::pow(400.0, 0.2)},
                 {0.0, 10.0, 50.0, 1.0},
                 {10.0, 10.0, 50.0, 1.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(TForm_FennicBand::FrequencyStepFactor(c.a, c.b, c.percent), c.factor, 1e-9)
            << c.a << " " << c.b << " " << c.percent;

    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.ChooseMode(ModeFree);
    for (int i = 0; i < 4; ++i)
        form->VrBButton_fZoomInClick(form->VrBButton_fZoomIn);
    const double lo = form->FrequencyAxis->Minimum();
    form->VrSpinner_fUpClick(form->VrSpinner_f);
    EXPECT_GT(form->FrequencyAxis->Minimum(), lo * 1.5);
    form->VrSpinner_fDownClick(form->VrSpinner_f);
    EXPECT_NEAR(form->FrequencyAxis->Minimum(), lo, lo * 1e-3);

    form->ComboBox_fDiff->SetItemIndex(0);
    form->ComboBox_fDiffChange(form->ComboBox_fDiff);
    EXPECT_EQ(form->ChartTool_Arrows_f->ScrollPercent, 10.0);
}

// Labels of the frequency axis closer than 5 pixels to the last drawn one
// are skipped; the axis title starts a new pass; other axes are untouched.
TEST(ControlsTest, FrequencyAxisLabelsKeepTheirDistance) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    TChartAxis* axis = form->FrequencyAxis;
    const int w = form->Chart1->Canvas()->TextWidth("100");
    auto label = [&](TChartAxis* a, int x, UnicodeString text) {
        int y = 0, z = 0;
        bool draw = true;
        form->OnFrequencyAxisLabel(a, x, y, z, text, draw);
        return draw;
    };
    EXPECT_TRUE(label(axis, 0, axis->Title().Caption));
    EXPECT_EQ(form->LastLabelRight, 0);
    EXPECT_TRUE(label(axis, 1000, "100"));
    EXPECT_EQ(form->LastLabelRight, 1000 + w / 2);
    // Left end 4 pixels past the last right end: skipped.
    EXPECT_FALSE(label(axis, 1000 + w + 4, "100"));
    EXPECT_EQ(form->LastLabelRight, 1000 + w / 2);
    EXPECT_TRUE(label(axis, 1000 + w + 6, "100"));
    EXPECT_FALSE(label(axis, 1000, "100"));
    EXPECT_TRUE(label(form->ChannelAxes[0], 1000, "100"));
    EXPECT_TRUE(label(axis, 0, axis->Title().Caption));
    EXPECT_TRUE(label(axis, 1000, "100"));
}

// A frequency cell of a band list: the right button moves cursor 2 (only
// when it is on), any other cursor 1; a frequency outside the view centres
// the axis on it either way.
TEST(ControlsTest, BandListCellsMoveCursorsAndCentreTheAxis) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.ChooseMode(ModeFree);
    for (int i = 0; i < 5; ++i)
        form->VrBButton_fZoomInClick(form->VrBButton_fZoomIn);
    TPxDataGrid* grid = form->PxDataGrid_AllBands;
    TPxDataGrid::ChannelT* column = grid->AddChannel(clBlue, 1);
    column->Rows.push_back({"1000"});
    column->Rows.push_back({"31.5"});
    column->Rows.push_back({""});
    // Cursors snap to bars that hold values.
    rig.SetTones(0, {{1.0, 31.6228, 0.0}, {1.0, 1000.0, 0.0}});
    rig.SwitchOn();
    rig.Cycles(10);
    auto press = [&](int row, TMouseButton button) {
        const TRect cell = grid->CellRect(column->FirstCol, row + 2);
        form->PxDataGrid_PeakListMouseDown(grid, button, {}, cell.Left + 2, cell.Top + 2);
    };
    ASSERT_LT(form->FrequencyAxis->Maximum(), 1000.0);

    TCursorTool* cursor2 = form->ChartTool_Cursor2;
    form->Frame_Cursor2->CheckBox_Active->SetChecked(false);
    const double before = cursor2->XValue();
    press(0, mbRight);
    EXPECT_LT(form->FrequencyAxis->Minimum(), 1000.0);
    EXPECT_GT(form->FrequencyAxis->Maximum(), 1000.0);
    EXPECT_EQ(cursor2->XValue(), before);

    form->Frame_Cursor2->CheckBox_Active->SetChecked(true);
    press(0, mbRight);
    EXPECT_NEAR(cursor2->XValue(), 1000.0, 1.0);
    EXPECT_NEAR(form->GetMidFrequency(static_cast<unsigned>(form->Cursors[1].BandIndex)), 1000.0,
                1.0);

    TCursorTool* cursor1 = form->ChartTool_Cursor1;
    form->Frame_Cursor1->CheckBox_Active->SetChecked(true);
    press(1, mbLeft);
    EXPECT_NEAR(cursor1->XValue(), 31.6, 0.1);

    // An empty cell moves nothing.
    const double axisMin = form->FrequencyAxis->Minimum();
    press(2, mbLeft);
    EXPECT_EQ(form->FrequencyAxis->Minimum(), axisMin);
    EXPECT_NEAR(cursor1->XValue(), 31.6, 0.1);
}

// The reporter tree: the user takes reporters into use from the context
// menu of their node and releases them; the manager may refuse one.
class ReporterTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<OutputGenericT*> outputs{&display, &mail, &other};
        ASSERT_EQ(form->VirtF(107, &outputs), 0);
        form->Button_SettingsClick(form->Button_Settings);
        form->PageControl_Settings->SetActivePage(form->TabSheet_Output);
        ASSERT_GT(form->TreeView_Outputs->ClientHeight(), 40);
    }
    // A right click at (x, y) of the tree; whether the menu opened.
    bool RightClick(int x, int y) {
        const int before = form->PopupMenu_Tree->PopupCount();
        form->TreeView_OutputsMouseDown(form->TreeView_Outputs, mbRight, {}, x, y);
        bool handled = false;
        form->TreeView_OutputsContextPopup(form->TreeView_Outputs, TPoint{x, y}, handled);
        return form->PopupMenu_Tree->PopupCount() == before + 1;
    }
    void Use(OutputGenericT* output) {
        TTreeNode* node = ReporterNode(form->AvailableRoot, output);
        ASSERT_NE(node, nullptr);
        const TRect r = node->DisplayRect(true);
        ASSERT_TRUE(RightClick((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        ASSERT_TRUE(form->MenuItem_Use->Visible);
        ASSERT_FALSE(form->MenuItem_Release->Visible);
        form->MenuItem_Use->Click();
    }

    ReporterLog display{2, "Anzeige"};
    ReporterLog mail{1, "Post"};
    // A kind the band analyzer does not offer.
    ReporterLog other{7, "Fremd"};
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
};

TEST_F(ReporterTreeTest, OnlyTheFourReporterKindsAreOffered) {
    EXPECT_NE(ReporterNode(form->AvailableRoot, &display), nullptr);
    EXPECT_NE(ReporterNode(form->AvailableRoot, &mail), nullptr);
    EXPECT_EQ(ReporterNode(form->AvailableRoot, &other), nullptr);
    EXPECT_EQ(form->AvailableOutputs.size(), 2u);
}

TEST_F(ReporterTreeTest, UsedReporterFollowsTheRunningStateUntilReleased) {
    Use(&display);
    EXPECT_TRUE(display.IsInUse());
    EXPECT_NE(ReporterNode(form->UsedRoot, &display), nullptr);
    EXPECT_EQ(form->UsedOutputs.size(), 1u);
    EXPECT_EQ(display.events, (std::vector<std::string>{"off"}));
    EXPECT_EQ(rig.manager.Count(17), 1);
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(display.events.back(), "on");
    ASSERT_EQ(rig.SwitchOff(), 0);
    EXPECT_EQ(display.events.back(), "off");

    form->TreeView_Outputs->SetSelected(ReporterNode(form->UsedRoot, &display));
    form->MenuItem_ReleaseClick(form->MenuItem_Release);
    EXPECT_FALSE(display.IsInUse());
    EXPECT_TRUE(form->UsedOutputs.empty());
    EXPECT_EQ(ReporterNode(form->UsedRoot, &display), nullptr);
    EXPECT_NE(ReporterNode(form->AvailableRoot, &display), nullptr);
    const std::size_t events = display.events.size();
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(display.events.size(), events);
}

TEST_F(ReporterTreeTest, RefusedReporterIsNotUsed) {
    rig.manager.answer = [](WPARAM code, LPARAM) -> LRESULT { return code == 17 ? 1 : 0; };
    Use(&mail);
    EXPECT_FALSE(mail.IsInUse());
    EXPECT_TRUE(form->UsedOutputs.empty());
    EXPECT_EQ(form->UsedRoot->getFirstChild(), nullptr);
    EXPECT_TRUE(mail.events.empty());
}

TEST_F(ReporterTreeTest, ContextMenuOnlyOnReporterTexts) {
    const TRect root = form->AvailableRoot->DisplayRect(true);
    EXPECT_FALSE(RightClick((root.Left + root.Right) / 2, (root.Top + root.Bottom) / 2));
    const TRect t = ReporterNode(form->AvailableRoot, &mail)->DisplayRect(true);
    EXPECT_FALSE(RightClick(t.Right + 5, (t.Top + t.Bottom) / 2));
    EXPECT_TRUE(RightClick(t.Left + 2, (t.Top + t.Bottom) / 2));
}

} // namespace
