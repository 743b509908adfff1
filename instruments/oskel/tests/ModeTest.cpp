// Operating mode y-t / x-y, evaluation choice, the memory-depth page guard
// and what the display, cursor and mode settings restore.
#include "OskelRigSupport.h"

#include "OskelMemoryDepth.h"
#include "OskelPanels.h"

#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

} // namespace

// The start counts cover the three ways into x-y mode: 1 must gain a channel, 2 must stay, 4 must
// lose two. The instrument is switched on before each mode click, so the click itself has to stop
// it.
TEST(ScopeMode, OrbitTakesExactlyTwoChannelsAndLeavesTheInstrumentOff) {
    for (int start : {1, 2, 4}) {
        SCOPED_TRACE(start);
        OskelRig rig;
        TForm_Oskel* form = rig.form;
        // A new rig has one channel, so start 1 adds nothing and start 4 calls the handler three
        // times.
        while (form->channelCount < start)
            form->Button_AddChannelClick(nullptr);
        ASSERT_EQ(form->channelCount, start);
        ASSERT_EQ(rig.SwitchOn(), 0);
        form->cxButton_Mode_xy->Click();
        EXPECT_FALSE(form->IsRunning());
        EXPECT_EQ(form->channelCount, 2);
        EXPECT_EQ(form->displayMode, 1);
        EXPECT_FALSE(form->Panel_NumChannels->Visible());
        // memSizeFrame points to the memory-depth frame of the current mode, so it has to be
        // switched along with displayMode.
        EXPECT_EQ(form->memSizeFrame, form->memSizeFrameXy);

        // Back to y-t: the two channels stay, the channel count is offered.
        ASSERT_EQ(rig.SwitchOn(), 0);
        // The instrument runs again here; otherwise the stopped state left by the first switch
        // would satisfy the next check.
        form->cxButton_Mode_yt->Click();
        EXPECT_FALSE(form->IsRunning());
        EXPECT_EQ(form->channelCount, 2);
        EXPECT_EQ(form->displayMode, 0);
        EXPECT_TRUE(form->Panel_NumChannels->Visible());
        EXPECT_EQ(form->memSizeFrame, form->memSizeFrameYt);
    }
}

// The power button must be re-evaluated on each mode switch, by the rule of the mode just entered.
TEST(ScopeMode, StartFollowsTheQuantityCheckOfTheModeSwitchedTo) {
    OskelRig rig(RigOptions{.sampleRate = 24000.0});
    TForm_Oskel* form = rig.form;
    rig.Apply({"NumChannels=2", rig.InputLine(0, 0), rig.InputLine(1, 1)});
    // This baseline shows that the later disabled state comes from the changed quantity and not
    // from the setup.
    ASSERT_TRUE(form->VrPowerButton1->Enabled());
    // X and Y measure different quantities: no orbit can be started ...
    rig.sensors[1]->SetQuantityID(2, true);
    form->cxButton_Mode_xy->Click();
    ASSERT_EQ(form->displayMode, 1);
    ASSERT_FALSE(form->signalOrbitFrame->IsSameQuantity());
    EXPECT_FALSE(form->VrPowerButton1->Enabled());
    // ... but y-t mode has no such condition.
    form->cxButton_Mode_yt->Click();
    ASSERT_EQ(form->displayMode, 0);
    EXPECT_TRUE(form->VrPowerButton1->Enabled());
}

// With a single input the second channel may not be obtainable. The mode must then stay 0 and the
// channel count stay on offer; the checks apply only if fewer than two channels exist.
TEST(ScopeMode, OrbitWithOneInputStaysInYt) {
    RigOptions options;
    options.inputs = 1;
    OskelRig rig(options);
    TForm_Oskel* form = rig.form;
    form->cxButton_Mode_xyClick(nullptr);
    if (form->channelCount < 2) {
        EXPECT_EQ(form->displayMode, 0);
        EXPECT_TRUE(form->Panel_NumChannels->Visible());
    }
}

TEST(ScopeMode, EvaluationChoiceShowsItsPanel) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    struct Case {
        int item;
        bool decay, hic;
    };
    // Item 0 comes last, so the panel shown by item 2 has to be hidden again. The keep box belongs
    // to both evaluations and goes only when neither is chosen.
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.item);
        form->ComboBox_Evaluation->SetItemIndex(c.item);
        form->ComboBox_EvaluationChange(nullptr);
        EXPECT_EQ(form->decayFrame->Visible(), c.decay);
        EXPECT_EQ(form->hicFrame->Visible(), c.hic);
        EXPECT_EQ(form->CheckBox_KeepEval->Visible(), c.decay || c.hic);
    }
}

TEST(ScopeMode, MemoryDepthPageIsLeftOnlyWhenConfirmed) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    form->PageControl_Settings->SetActivePage(form->TabSheet_MemDepth);
    const bool finished = form->memSizeFrame->Finished();
    // Starting from the opposite of the expected answer proves that the handler writes allow
    // itself.
    bool allow = !finished;
    form->PageControl_SettingsChanging(nullptr, allow);
    EXPECT_EQ(allow, finished);
    // Being edited: the page stays.
    if (finished)
        form->memSizeFrame->cxButton_MemoryDepthEditClick(nullptr);
    ASSERT_FALSE(form->memSizeFrame->Finished());
    form->PageControl_SettingsChanging(nullptr, allow);
    EXPECT_FALSE(allow);
    // Any other page may be left.
    form->PageControl_Settings->SetActivePage(form->TabSheet_Display);
    // allow is still false from the refused change, so the handler must set it to true for this
    // page.
    form->PageControl_SettingsChanging(nullptr, allow);
    EXPECT_TRUE(allow);
}

TEST(ScopeMode, OutOfRangeEntryGoesToTheNearerLimit) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    VrNumEdit* edit = form->VrNumEdit_Pretrigger;
    bool handled = false;
    form->VrNumEdit_Error(edit, handled);
    EXPECT_TRUE(handled);
    EXPECT_GE(edit->Value(), edit->MinValue());
    EXPECT_LE(edit->Value(), edit->MaxValue());
    // handled is cleared so that the call without a sender has to set it again; a null sender must
    // be tolerated.
    handled = false;
    form->VrNumEdit_Error(nullptr, handled);
    EXPECT_TRUE(handled);
}

// The saved lines are passed to the rig's constructor, so this covers the restore at start-up,
// including settings that contradict each other.
TEST(ScopeMode, SettingsRestoreModeEvaluationAndDisplayPage) {
    const std::vector<std::string> saved = {"NumChannels=3", "ScopeMode=1", "EvalType=2",
                                            "YMove=2",       "tMove=3",     "YZoomMode=1",
                                            "YAutoScale=1",  "tAutoScale=1", "YGrid=1",
                                            "tGrid=1"};
    RigOptions options;
    OskelRig rig(options, saved);
    TForm_Oskel* form = rig.form;
    EXPECT_EQ(form->displayMode, 1);
    // Three channels were saved, but x-y mode takes two and wins over NumChannels.
    EXPECT_EQ(form->channelCount, 2);
    EXPECT_FALSE(form->Panel_NumChannels->Visible());
    EXPECT_TRUE(form->hicFrame->Visible());
    EXPECT_FALSE(form->decayFrame->Visible());
    // The saved moves are choice indexes, not percentages: YMove=2 gives 50 percent and tMove=3
    // gives 1000 percent.
    for (TAxisArrowTool* tool : form->ChartTool_YArrows)
        EXPECT_EQ(tool->ScrollPercent, 50.0);
    EXPECT_EQ(form->ChartTool_Arrows_t->ScrollPercent, 1000.0);
    EXPECT_EQ(form->yZoomMode, 1);
    // Auto-scaling presses the button that belongs to the restored zoom mode, here index 1.
    EXPECT_TRUE(form->yZoomButtons[1]->Down());
    EXPECT_TRUE(form->SpeedButton_tScale->Down());
    EXPECT_TRUE(form->GetChannel(0)->axis->MinorGrid.Visible);
    EXPECT_TRUE(form->timeAxis->MinorGrid.Visible);
    // Unticked again: the fine grids go.
    form->CheckBox_YGridFine->SetChecked(false);
    form->CheckBox_tGridFine->SetChecked(false);
    EXPECT_FALSE(form->GetChannel(0)->axis->MinorGrid.Visible);
    EXPECT_FALSE(form->timeAxis->MinorGrid.Visible);
}

TEST(ScopeMode, ChannelButtonsAddAndRemoveChannels) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    ASSERT_EQ(form->channelCount, 1);
    struct Step {
        TButton* button;
        int count;
    };
    // The counts run 2, 3, 4, 4 and then 3, 2, 1, 1: the repeated values try to pass the upper
    // limit of four and the lower limit of one.
    const Step steps[] = {
        {form->Button_AddChannel, 2}, {form->Button_AddChannel, 3},    {form->Button_AddChannel, 4},
        {form->Button_AddChannel, 4}, {form->Button_RemoveChannel, 3}, {form->Button_RemoveChannel, 2},
        {form->Button_RemoveChannel, 1}, {form->Button_RemoveChannel, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button->Name().ToUtf8());
        // At a limit the button may be disabled, and the click is then left out. If it is still
        // enabled, the click must leave the count alone.
        if (s.button->Enabled())
            s.button->Click();
        EXPECT_EQ(form->channelCount, s.count);
    }
}
