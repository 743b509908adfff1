// The window's own controls: the channel count buttons, the status bars'
// colours, the channel tabs' menu, the speed source, factor and range, the
// speed-jump box and the storage-clock edit.
#include "FennicSpeedRigSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <string>

namespace {

using fennicspeed_rig::FennicSpeedRig;

using fennicspeed_rig::Utf8;

class ControlsTest : public ::testing::Test {
protected:
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
};

// "+" and "-" keep the count between 1 and 4, each channel taking its
// input along; the caption and the buttons follow.
TEST_F(ControlsTest, ChannelCountButtons) {
    const struct {
        bool add;
        int count;
        const char* caption;
        bool canRemove, canAdd;
    } steps[] = {{true, 2, "2 Kanäle", true, true},   {true, 3, "3 Kanäle", true, true},
                 {true, 4, "4 Kanäle", true, false},  {true, 4, "4 Kanäle", true, false},
                 {false, 3, "3 Kanäle", true, true},  {false, 2, "2 Kanäle", true, true},
                 {false, 1, "1 Kanal", false, true},  {false, 1, "1 Kanal", false, true},
                 {true, 2, "2 Kanäle", true, true}};
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(++n);
        if (s.add)
            rig.AddChannel();
        else
            rig.RemoveChannel();
        EXPECT_EQ(form->NumChannels, s.count);
        EXPECT_EQ(Utf8(form->Panel_NumChannels->Caption()), s.caption);
        EXPECT_EQ(form->Button_RemoveChannel->Enabled(), s.canRemove);
        EXPECT_EQ(form->Button_AddChannel->Enabled(), s.canAdd);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rig.Channel(i)->GetInput24()->IsActive(), i < s.count) << i;
            EXPECT_EQ(rig.Channel(i)->Shown, i < s.count) << i;
        }
    }
}

// A channel taken into use by the stored settings (no sender) keeps its own
// settings; one added by the button takes over the channel before it.
TEST_F(ControlsTest, AddedChannelCopiesOnlyFromTheButton) {
    rig.Channel(0)->PhaseRange = 2;
    rig.Channel(1)->PhaseRange = 1;
    form->Button_AddChannelClick(nullptr);
    EXPECT_EQ(form->NumChannels, 2);
    EXPECT_EQ(rig.Channel(1)->PhaseRange, 1);
    rig.Channel(2)->PhaseRange = 0;
    rig.AddChannel();
    EXPECT_EQ(rig.Channel(2)->PhaseRange, 1);
    // The added channel keeps its own colour.
    EXPECT_NE(rig.Channel(2)->Color, rig.Channel(1)->Color);
}

// The copy command of a tab reaches every other channel in use and only for
// a tab of a channel in use.
TEST_F(ControlsTest, CopySettingsFromATab) {
    rig.AddChannel();
    rig.AddChannel();
    const int ranges[4] = {0, 1, 2, 0};
    for (int i = 0; i < 4; ++i)
        rig.Channel(i)->PhaseRange = ranges[i];
    for (int index : {3, 4, -1}) {
        form->PageControl_SignalCopySettings(index);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rig.Channel(i)->PhaseRange, ranges[i]) << index << " " << i;
    }
    form->PageControl_SignalCopySettings(1);
    EXPECT_EQ(rig.Channel(0)->PhaseRange, 1);
    EXPECT_EQ(rig.Channel(1)->PhaseRange, 1);
    EXPECT_EQ(rig.Channel(2)->PhaseRange, 1);
    EXPECT_EQ(rig.Channel(3)->PhaseRange, 0);
}

// ---- status bars ----

struct PanelState {
    bool running = false;
    bool underload = false;
    bool overload = false;
    bool sensor = true;
    bool flash = false;
    bool valid = true;
};

// One panel drawn in one state and the colours it must get.
struct ColourCase {
    PanelState state;
    int panel;
    TColor back, text;
};

// Each panel is drawn on a canvas that starts lime on navy, so that "left as
// they are" shows.
class StatusBarColours : public ControlsTest {
protected:
    void Check(std::initializer_list<ColourCase> cases) {
        int n = 0;
        for (const ColourCase& c : cases) {
            SCOPED_TRACE(++n);
            FennicSpeedChannel* channel = rig.Channel(0);
            InstrumentInputT* input = channel->GetInput24();
            form->SwitchedOn = c.state.running;
            input->SetUnderload(c.state.underload);
            input->SetOverload(c.state.overload);
            input->SetSensorConnected(c.state.sensor);
            channel->FlashPhase = c.state.flash;
            channel->SetValid(c.state.valid);
            TStatusBar* bar = form->StatusBars[0];
            TCanvas& canvas = bar->Canvas();
            canvas.Brush.Color = clLime;
            canvas.Font.Color = clNavy;
            form->StatusBar_DrawPanel(bar, bar->Panels()->Items(c.panel), TRect(0, 0, 40, 16));
            form->SwitchedOn = false;
            EXPECT_EQ(canvas.Brush.Color, c.back);
            EXPECT_EQ(canvas.Font.Color, c.text);
        }
    }
    TColor BarText() { return form->StatusBars[0]->Font().Color; }
};

TEST_F(StatusBarColours, LoadPanelsLightOnlyWhileRunning) {
    Check({
        {{.running = true, .underload = true}, 5, clYellow, clBlack},
        {{.running = false, .underload = true}, 5, clWindow, clGrayText},
        {{.running = true}, 5, clWindow, clGrayText},
        {{.running = true, .overload = true}, 6, clRed, clWhite},
        {{.running = false, .overload = true}, 6, clWindow, clGrayText},
        {{.running = true, .underload = true}, 6, clWindow, clGrayText},
    });
}

TEST_F(StatusBarColours, SensorAndDevicePanels) {
    const TColor bar = BarText();
    Check({
        {{.running = true, .sensor = true}, 0, clWindow, bar},
        {{.running = true, .sensor = false}, 0, clRed, clWhite},
        // Stopped: the canvas keeps its colours.
        {{.running = false, .sensor = false}, 0, clLime, clNavy},
        {{.running = true, .flash = true, .valid = false}, 1, clYellow, bar},
        {{.running = false, .flash = true}, 1, clYellow, bar},
        {{.running = true, .valid = true}, 1, clWindow, bar},
        {{.running = true, .valid = false}, 1, clRed, clWhite},
        {{.running = false, .valid = false}, 1, clLime, clNavy},
    });
    // The plain panels ignore every state.
    const PanelState alarming{.running = true, .underload = true, .sensor = false};
    for (int panel : {2, 3, 4, 7, 8})
        Check({{alarming, panel, clBtnFace, bar}});
}

// Each status bar paints the state of its own channel.
TEST_F(StatusBarColours, EachBarDrawsItsOwnChannel) {
    rig.Channel(2)->FlashPhase = true;
    for (int i = 0; i < 4; ++i) {
        TStatusBar* bar = form->StatusBars[static_cast<std::size_t>(i)];
        TCanvas& canvas = bar->Canvas();
        canvas.Brush.Color = clLime;
        form->StatusBar_DrawPanel(bar, bar->Panels()->Items(1), TRect(0, 0, 40, 16));
        EXPECT_EQ(canvas.Brush.Color, i == 2 ? clYellow : clLime) << i;
    }
}

// ---- speed ----

TEST_F(ControlsTest, SpeedSourceFactorAndJumpBox) {
    ASSERT_GE(form->ComboBox_Trigger->Items()->Count(), 3);
    form->ComboBox_Trigger->SetItemIndex(2);
    form->ComboBox_TriggerChange(form->ComboBox_Trigger);
    EXPECT_EQ(rig.Channel(0)->GetInput1()->GetCurrentIndex(), 2);

    form->VrNumEdit_SpeedNom->SetValue(3.0);
    form->VrNumEdit_SpeedDenom->SetValue(4.0);
    form->VrNumEdit_SpeedDenom->OnExit(form->VrNumEdit_SpeedDenom);
    EXPECT_EQ(form->SpeedFactor, 0.75);

    for (bool on : {true, false}) {
        form->CheckBox_IgnoreSpeedArtefacts->SetChecked(on);
        form->CheckBox_IgnoreSpeedArtefactsClick(form->CheckBox_IgnoreSpeedArtefacts);
        EXPECT_EQ(form->Panel_MaxSpeedChange->Visible(), on);
    }
}

// A valid change of either range edit moves the range in Hz; a value the
// range input refuses comes back and changes nothing.
TEST_F(ControlsTest, SpeedRangeEdits) {
    const double scale = form->UnitScale;
    const double lo = form->VrNumEdit_RotFmin->Value();
    const double hi = form->VrNumEdit_RotFmax->Value();
    ASSERT_GT(hi - lo, 2.0);

    form->VrNumEdit_RotFmin->SetValue(lo + 1.0);
    form->VrNumEdit_RotFmin->OnExit(form->VrNumEdit_RotFmin);
    EXPECT_DOUBLE_EQ(form->MinSpeedHz, (lo + 1.0) * scale);
    form->VrNumEdit_RotFmax->SetValue(hi + 10.0);
    form->VrNumEdit_RotFmax->OnExit(form->VrNumEdit_RotFmax);
    EXPECT_DOUBLE_EQ(form->MaxSpeedHz, (hi + 10.0) * scale);

    // Beyond the upper value: the lower one stays a gap below it.
    form->VrNumEdit_RotFmin->SetValue(hi + 20.0);
    form->VrNumEdit_RotFmin->OnExit(form->VrNumEdit_RotFmin);
    EXPECT_LT(form->MinSpeedHz, form->MaxSpeedHz);
    EXPECT_DOUBLE_EQ(form->MaxSpeedHz, (hi + 10.0) * scale);
    // Leaving an edit unchanged changes nothing.
    const double before = form->MinSpeedHz;
    form->VrNumEdit_RotFmin->OnExit(form->VrNumEdit_RotFmin);
    EXPECT_DOUBLE_EQ(form->MinSpeedHz, before);
}

// ---- the restart rule ----

// Changes that shape the chains restart a running measurement once (one
// switch-off and one switch-on reach the manager); the others leave it
// running as it is.
TEST_F(ControlsTest, RunningMeasurementRestartsOnlyForChainChanges) {
    rig.UseInputs();
    rig.SetConstantSpeed(0, 20.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Cycles(2);
    auto leave = [](VrNumEdit* edit, double value) {
        edit->SetValue(value);
        edit->OnExit(edit);
    };
    // The user's way: into the edit, a text, out again.
    auto type = [](VrNumEdit* edit, const char* text) {
        edit->UserEnter();
        edit->UserTypes(text);
        edit->UserExit();
    };
    const struct {
        const char* what;
        std::function<void()> act;
        int restarts;
    } cases[] = {
        {"+", [&] { rig.AddChannel(); }, 1},
        {"+ by the settings", [&] { form->Button_AddChannelClick(nullptr); }, 0},
        {"-", [&] { rig.RemoveChannel(); }, 0},
        {"speed factor", [&] { leave(form->VrNumEdit_SpeedNom, 2.0); }, 1},
        {"speed factor typed", [&] { type(form->VrNumEdit_SpeedDenom, "3"); }, 1},
        {"speed factor left as it was",
         [&] {
             form->VrNumEdit_SpeedNom->UserEnter();
             form->VrNumEdit_SpeedNom->UserExit();
         },
         0},
        {"speed factor typed as it was", [&] { type(form->VrNumEdit_SpeedDenom, "3"); }, 0},
        {"speed source",
         [&] {
             form->ComboBox_Trigger->SetItemIndex(1);
             form->ComboBox_TriggerChange(form->ComboBox_Trigger);
         },
         1},
        {"speed source by the settings",
         [&] {
             form->ComboBox_Trigger->SetItemIndex(0);
             form->ComboBox_TriggerChange(nullptr);
         },
         0},
        {"speed source picked again",
         [&] { form->ComboBox_Trigger->UserSelect(form->ComboBox_Trigger->ItemIndex()); },
         0},
        {"speed resolution", [&] { form->ComboBox_DeltaFMin->UserSelect(3); }, 1},
        {"speed resolution picked again", [&] { form->ComboBox_DeltaFMin->UserSelect(3); }, 0},
        {"speed range", [&] { leave(form->VrNumEdit_RotFmax, form->VrNumEdit_RotFmax->Value() + 5.0); }, 1},
        {"unchanged speed range", [&] { leave(form->VrNumEdit_RotFmax, form->VrNumEdit_RotFmax->Value()); }, 0},
        {"copied settings", [&] { form->PageControl_SignalCopySettings(0); }, 1},
        {"copy from a tab out of use", [&] { form->PageControl_SignalCopySettings(3); }, 0},
        {"jump box",
         [&] { form->CheckBox_IgnoreSpeedArtefactsClick(form->CheckBox_IgnoreSpeedArtefacts); },
         0},
        {"tab colour", [&] { form->PageControl_SignalUpdateTabColor(0); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = rig.OnOffNotifications();
        c.act();
        EXPECT_EQ(rig.OnOffNotifications() - before, 2 * c.restarts);
        EXPECT_TRUE(form->SwitchedOn);
        rig.Cycle();
    }
}

// "-" while running releases only the removed channel's chain.
TEST_F(ControlsTest, RemovingWhileRunningReleasesOnlyThatChannel) {
    rig.UseInputs();
    rig.SetConstantSpeed(0, 20.0);
    rig.AddChannel();
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_NE(rig.Channel(1)->OrderEndpoint->GetParent(), nullptr);
    rig.RemoveChannel();
    EXPECT_EQ(rig.Channel(1)->OrderEndpoint->GetParent(), nullptr);
    EXPECT_NE(rig.Channel(0)->OrderEndpoint->GetParent(), nullptr);
    EXPECT_FALSE(rig.Channel(1)->GetInput24()->IsActive());
    rig.Cycles(2);
    EXPECT_TRUE(form->SwitchedOn);
}

// The start button toggles; closing the window stops a running measurement.
TEST_F(ControlsTest, StartButtonAndClosing) {
    rig.UseInputs();
    rig.SetConstantSpeed(0, 20.0);
    form->VrPowerButton1->OnClick(form->VrPowerButton1);
    EXPECT_TRUE(form->SwitchedOn);
    form->VrPowerButton1->OnClick(form->VrPowerButton1);
    EXPECT_FALSE(form->SwitchedOn);
    form->VrPowerButton1->OnClick(form->VrPowerButton1);
    ASSERT_TRUE(form->SwitchedOn);
    TCloseAction action = caHide;
    form->FormClose(form, action);
    EXPECT_FALSE(form->SwitchedOn);
}

// A new method redraws the stored curves at once when stopped; while
// running the next cycle draws them.
TEST_F(ControlsTest, MethodChangeRedrawsStoredCurvesWhenStopped) {
    rig.UseInputs();
    constexpr double f0 = 10.0, slope = 4.0;
    rig.SetRamp(0, f0, slope);
    rig.SetSignal(0, [](std::int64_t i, double rate) {
        const double t = static_cast<double>(i) / rate;
        return std::cos(2.0 * std::numbers::pi * (f0 * t + 0.5 * slope * t * t));
    });
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    TFastLineSeries* curve = rig.Channel(0)->AmpSeries[2];
    // Points of the complete curve that show a measured amplitude.
    auto measured = [curve] {
        int n = 0;
        for (int i = 0; i < curve->Count(); ++i)
            n += !curve->IsNull(i) && curve->YValue(i) > 0.0 ? 1 : 0;
        return n;
    };
    auto choose = [&](int method) {
        form->ComboBox_Mode->SetItemIndexOf(method);
        form->ComboBox_ModeChange(form->ComboBox_Mode);
        EXPECT_EQ(form->Method, method);
    };
    // Running: the curve waits for the next cycle.
    const int running = measured();
    ASSERT_GT(running, 0);
    choose(1);
    EXPECT_EQ(measured(), running);
    rig.SwitchOff();
    // A run-up fills the monotone run-up curve; the monotone coast-down one
    // keeps little more than the first speed.
    choose(0);
    const int rising = measured();
    EXPECT_GT(rising, 10);
    choose(1);
    EXPECT_LT(measured(), rising / 4);
    choose(2);
    EXPECT_GE(measured(), rising);
}

// ---- storage clock ----

TEST_F(ControlsTest, StorageClockEditPutsTheLastValidTimeBack) {
    TMaskEdit* edit = form->MaskEdit_StorageClock;
    // The storage timer's own change handling is not under test here.
    edit->OnChange = nullptr;
    edit->SetText("00:01:30");
    form->MaskEdit_Enter(edit);
    const struct {
        const char* typed;
        bool enterKey;
        const char* kept;
    } cases[] = {{"12:3", true, "00:01:30"},
                 {"1", false, "00:01:30"},
                 {"02:45:10", true, "02:45:10"},
                 {"", true, "02:45:10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->SetText(UnicodeString::FromUtf8(c.typed));
        if (c.enterKey) {
            std::uint16_t key = 13;
            form->MaskEdit_KeyDown(edit, key, TShiftState());
        } else {
            form->MaskEdit_Exit(edit);
        }
        EXPECT_EQ(Utf8(edit->Text()), c.kept);
        form->MaskEdit_Enter(edit);
    }
    // Other keys leave the text alone.
    edit->SetText("3");
    std::uint16_t key = 'A';
    form->MaskEdit_KeyDown(edit, key, TShiftState());
    EXPECT_NE(Utf8(edit->Text()), "02:45:10");
}

} // namespace
