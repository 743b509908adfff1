// A measurement of the common window on the scripted device: start delay,
// planned duration, display refresh with total value, rating and level
// outputs, the hand-over of the result, stopping by hand, sequences and the
// storage limit.
#include "MultiText.h"
#include "PellamMultiRig.h"
#include "PictureCheck.h"
#include "ReporterLog.h"
#include "TempDir.h"

#include "Dirhelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using pellam_multi_rig::AssignAxisInputs;
using pellam_multi_rig::ReadyToStart;
using pellam_multi_rig::ShellRig;
using pellam_multi_rig::ShellTestWindow;
using pellam_multi_rig::TestMode;

// 10 acquisition cycles and 2 display refreshes per second.
struct ShellRunRig {
    explicit ShellRunRig(int totalKind = 1, unsigned type = 160)
        : rig({.type = type, .sampleRate = 10000.0}), mode(TestMode(totalKind)) {
        rig.form->SetFrameRate(2.0f, 10.0f);
        rig.form->storageFolder = folder.upath() + "/";
        AssignAxisInputs(rig.form, {0, 1, 2});
        ReadyToStart(rig.form, &mode);
    }
    ShellTestWindow* Form() const { return rig.form; }
    void SetAxisValues(double x, double y, double z) {
        const double values[3] = {x, y, z};
        for (int a = 0; a < 3; ++a)
            Form()->channels[a]->ResultValues[0] = values[a];
    }
    TempDirT folder{"shellrun"};
    ShellRig rig;
    MeasurementModeT mode;
};

// An endless run.
void ShellRunEndless(ShellTestWindow* form) {
    form->SpeedButton_InfDuration->SetDown(true);
}

std::string ShellRunCaption(TControl* control) {
    return control->Caption().ToUtf8();
}

// A planned minute with a 2 s start delay at 10 cycles and 2 refreshes per
// second: 20 cycles of delay, then 600 measuring cycles (120 refreshes of
// 0.5 s), after which the result is transferred once and the run stops.
TEST(ShellRunTimed, PlannedMinuteEndsAfterDelayAndSixHundredCyclesWithOneResult) {
    ShellRunRig r;
    ShellTestWindow* form = r.Form();
    form->MaskEdit_Duration->SetText("00:01:00");
    form->VrNumEdit_DelayStart->SetValue(2.0);

    ASSERT_EQ(r.rig.SwitchOn(), 0);
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_EQ(ShellRunCaption(form->Panel_TimeGone), "-00:00:02");
    EXPECT_EQ(ShellRunCaption(form->Panel_TimeRemaining), "00:01:00");
    EXPECT_FALSE(form->TabSheet_Choice->Enabled());

    r.rig.Cycles(19);
    EXPECT_EQ(form->measuringCycles, 0);
    EXPECT_GT(form->startDelayCountdown, 0.0);
    EXPECT_EQ(ShellRunCaption(form->Panel_TimeGone), "-00:00:00");
    r.rig.Cycles(1); // the delay ends on this cycle
    EXPECT_EQ(form->measuringCycles, 0);
    EXPECT_LE(form->startDelayCountdown, 0.0);
    // The channels' values start from 0 when the delay ends.
    r.SetAxisValues(3.0, 0.0, 4.0);

    r.rig.Cycles(5); // one display period
    EXPECT_EQ(form->measuringCycles, 5);
    EXPECT_NEAR(form->measuredTime, 0.5, 1e-9);
    // Vector sum of 3 and 4 on the three checked axes.
    EXPECT_DOUBLE_EQ(form->totalValue, 5.0);
    EXPECT_EQ(ShellRunCaption(form->Label_Value), "5.000");

    r.rig.Cycles(594);
    EXPECT_TRUE(form->SwitchedOn) << "one cycle before the end";
    EXPECT_EQ(form->transferCalls, 0);
    r.rig.Cycles(1);
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_EQ(form->transferCalls, 1);
    ASSERT_EQ(form->measurementStorage.size(), 1u);
    EXPECT_EQ(form->measurementStorage.front()->number, 1);
    EXPECT_DOUBLE_EQ(form->measurementStorage.front()->total, 5.0);
    EXPECT_EQ(form->finishCalls, 1);
    EXPECT_EQ(ShellRunCaption(form->Panel_TimeGone), "00:01:00");
    EXPECT_EQ(ShellRunCaption(form->Panel_TimeRemaining), "00:00:00");
    EXPECT_TRUE(form->TabSheet_Choice->Enabled());
    // Ended by its duration: no message of a stop by hand.
    EXPECT_FALSE(form->Button_EraseMeasurement->Visible());
    EXPECT_EQ(r.rig.manager.Count(InstrumentRequest::OnOffChanged), 2);
}

// The start delay lasts its whole cycles exactly, whatever rest the summed
// cycle times leave.
TEST(ShellRunTimed, StartDelayEndsOnItsLastCycle) {
    for (double delay : {2.0, 3.0, 5.0, 7.0, 10.0, 47.0, 300.0}) {
        ShellRunRig r;
        ShellTestWindow* form = r.Form();
        ShellRunEndless(form);
        form->VrNumEdit_DelayStart->SetValue(delay);
        ASSERT_EQ(r.rig.SwitchOn(), 0);
        const int delayCycles = static_cast<int>(std::lround(delay * 10.0));
        r.rig.Cycles(delayCycles - 1);
        EXPECT_GT(form->startDelayCountdown, 0.0) << delay;
        r.rig.Cycles(1);
        EXPECT_EQ(form->startDelayCountdown, 0.0) << delay;
        EXPECT_EQ(ShellRunCaption(form->Panel_TimeGone), "00:00:00") << delay;
        r.rig.Cycles(1);
        EXPECT_EQ(form->measuringCycles, 1) << delay;
    }
}

// The total of the active axes by total kind.
TEST(ShellRunTotal, KindsOfTotalOverTheActiveAxes) {
    struct Case {
        int kind;
        double values[3];
        bool active[3];
        double expected;
    } cases[] = {
        {1, {3, 7, 4}, {true, false, true}, 5.0},
        {1, {1, 2, 2}, {true, true, true}, 3.0},
        {0, {0.2, 0.9, 0.4}, {true, true, true}, 0.9},
        {0, {0.2, 0.9, 0.4}, {true, false, true}, 0.4},
        {0, {-1, -2, -3}, {true, true, true}, 0.0},
        {0, {5, 5, 5}, {false, false, false}, 0.0},
        {2, {1, 2, 3}, {true, true, true}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TForm_PellamMulti::TotalOfAxes(c.kind, c.values, c.active), c.expected)
            << "kind " << c.kind;
}

// Each display refresh hands the shown total and the state of its rating to
// every used level output; start and stop switch them on and off.
TEST(ShellRunOutputs, LevelOutputGetsTotalTextAndRatingState) {
    ReporterLog level(1, "Level"); // outlives the window
    ShellRunRig r(0);
    ShellTestWindow* form = r.Form();
    form->usedLevelOutputs.push_back({&level, nullptr});
    ShellRunEndless(form);
    form->VrNumEdit_DelayStart->SetValue(2.0);
    form->rating = ratingAcceptable;

    ASSERT_EQ(r.rig.SwitchOn(), 0);
    r.rig.Cycles(20);
    r.SetAxisValues(0.25, 0.5, 0.125);
    r.rig.Cycles(5);
    EXPECT_EQ(form->Panel_TotalValue->Color(), clYellow);
    form->rating = ratingBad;
    r.rig.Cycles(5);
    EXPECT_EQ(form->Panel_TotalValue->Color(), clRed);
    r.rig.SwitchOff();

    const std::string unit = form->Label_Unit->Caption().ToUtf8();
    const std::vector<std::string> expected = {
        "on",      "state 0", "value --", "value 0.500 " + unit, "state 1", "value 0.500 " + unit,
        "state 2", "off",     "off"};
    EXPECT_EQ(level.events, expected);
}

// A stop by hand: a run of less than a second is not transferred; a longer
// one is, and only a stored result offers to be erased again.
TEST(ShellRunStop, ByHandTransfersOnlyRunsOfASecondThatStoredSomething) {
    struct Case {
        int measuringCycles;
        bool stores;
        int transfers;
        std::size_t stored;
        bool eraseShown;
        const char* command;
    } cases[] = {
        {5, true, 0, 0, false, "Die Messwerte wurden in den Messwertspeicher uebertragen."},
        {10, true, 1, 1, true, "Sie haben die Messung abgebrochen."},
        {10, false, 1, 0, false, ""},
    };
    for (const Case& c : cases) {
        ShellRunRig r;
        ShellTestWindow* form = r.Form();
        ShellRunEndless(form);
        form->VrNumEdit_DelayStart->SetValue(2.0);
        form->transferStores = c.stores;
        form->Label_Command->SetCaption("");
        ASSERT_EQ(r.rig.SwitchOn(), 0);
        r.rig.Cycles(20 + c.measuringCycles);
        form->Label_Command->SetCaption("");
        r.rig.SwitchOff();
        EXPECT_FALSE(form->SwitchedOn);
        EXPECT_EQ(form->transferCalls, c.transfers) << c.measuringCycles;
        EXPECT_EQ(form->measurementStorage.size(), c.stored) << c.measuringCycles;
        EXPECT_EQ(form->Button_EraseMeasurement->Visible(), c.eraseShown) << c.measuringCycles;
        EXPECT_EQ(ShellRunCaption(form->Label_Command).rfind(c.command, 0), 0u)
            << ShellRunCaption(form->Label_Command);
        EXPECT_EQ(form->finishCalls, 1);
    }
}

// Closing the window while measuring stops without a transfer or a message.
TEST(ShellRunStop, ClosingWhileMeasuringTransfersNothing) {
    ShellRunRig r;
    ShellTestWindow* form = r.Form();
    ShellRunEndless(form);
    ASSERT_EQ(r.rig.SwitchOn(), 0);
    r.rig.Cycles(60);
    form->Label_Command->SetCaption("");
    TCloseAction action = caHide;
    form->FormClose(&r.rig.manager, action);
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_EQ(form->transferCalls, 0);
    EXPECT_EQ(ShellRunCaption(form->Label_Command), "");
    EXPECT_FALSE(form->finishedByDuration);
}

// With sequential measurements a run that ends by its duration starts the
// next at once; when the mode keeps its chains the next delay is 2 s,
// whatever the delay edit says.
TEST(ShellRunSequence, NextRunStartsWithTwoSecondDelayWhenChainsAreKept) {
    for (int kept : {0, 1}) {
        ShellRunRig r;
        ShellTestWindow* form = r.Form();
        form->MaskEdit_Duration->SetText("00:00:01");
        form->VrNumEdit_DelayStart->SetValue(5.0);
        form->CheckBox_SequentialMeasurements->SetChecked(true);
        form->advanceAnswer = kept;
        ASSERT_EQ(r.rig.SwitchOn(), 0);
        // 5 s of delay and 1 s of measuring, then the restart.
        int cycles = 0;
        while (form->transferCalls == 0 && cycles < 100) {
            r.rig.Cycle();
            ++cycles;
        }
        EXPECT_EQ(cycles, 60);
        EXPECT_TRUE(form->SwitchedOn);
        EXPECT_EQ(form->transferCalls, 1);
        EXPECT_EQ(form->advanceCalls, 1);
        EXPECT_DOUBLE_EQ(form->startDelayCountdown, kept > 0 ? 2.0 : 5.0);
        EXPECT_EQ(form->measurementStorage.size(), 1u);
    }
}

// A full storage takes no further result, at the end of the duration and
// when stopped by hand.
TEST(ShellRunStorage, FullStorageTransfersNothingAndSaysSo) {
    ShellRunRig r;
    ShellTestWindow* form = r.Form();
    for (std::size_t i = 0; i < MultiStorageCapacity; ++i)
        form->measurementStorage.push_back(std::make_unique<ResultT>());
    const std::string full =
        "Messwertspeicher ist voll. Die Messwerte koennen nicht uebertragen werden.";

    form->MaskEdit_Duration->SetText("00:00:01");
    ASSERT_EQ(r.rig.SwitchOn(), 0);
    r.rig.Cycles(20 + 10);
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_EQ(form->transferCalls, 0);
    EXPECT_EQ(ShellRunCaption(form->Label_Command), full);

    ShellRunEndless(form);
    ASSERT_EQ(r.rig.SwitchOn(), 0);
    r.rig.Cycles(20 + 30);
    form->Label_Command->SetCaption("");
    r.rig.SwitchOff();
    EXPECT_EQ(form->transferCalls, 0);
    EXPECT_EQ(ShellRunCaption(form->Label_Command), full);
    EXPECT_EQ(form->measurementStorage.size(), MultiStorageCapacity);
}

// A building-vibration window names no storage file at the start, tells
// when the recording begins, and a stop by hand transfers nothing whatever
// the measured time.
TEST(ShellRunStop, BuildingWindowTellsTheDelayAndTransfersNothingByHand) {
    ShellRunRig r(1, 131);
    ShellTestWindow* form = r.Form();
    ShellRunEndless(form);
    form->VrNumEdit_DelayStart->SetValue(3.0);
    form->Edit_CurrentFile->SetText("unchanged");
    ASSERT_EQ(r.rig.SwitchOn(), 0);
    EXPECT_EQ(form->currentStorageFile, UnicodeString());
    EXPECT_EQ(ShellRunCaption(form->Edit_CurrentFile), "unchanged");
    EXPECT_EQ(form->Label_Command->Caption(), MultiTr("Messung laeuft.") +
                                                  MultiTr(" Messwertaufnahme beginnt nach ") + "3" +
                                                  MultiTr(" Sekunden Messdauer."));
    r.rig.Cycles(30 + 50);
    EXPECT_GT(form->measuredTime, 4.0);
    r.rig.SwitchOff();
    EXPECT_EQ(form->transferCalls, 0);
    EXPECT_FALSE(form->Button_EraseMeasurement->Visible());
    EXPECT_EQ(form->Label_Command->Caption(),
              MultiTr("Die Messwerte wurden in den Messwertspeicher uebertragen."));
}

// The start is refused while the power button is disabled, and when the
// mode's preparation fails, with its answer.
TEST(ShellRunStart, RefusedStartsLeaveTheWindowOff) {
    ShellRunRig r;
    ShellTestWindow* form = r.Form();
    form->VrPowerButton1->SetEnabled(false);
    EXPECT_EQ(r.rig.SwitchOn(), -105);
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_EQ(form->prepareCalls, 0);

    form->VrPowerButton1->SetEnabled(true);
    form->prepareAnswer = -42;
    EXPECT_EQ(form->SwitchOn(), -42);
    EXPECT_FALSE(form->SwitchedOn);

    // Without a data folder and a folder given no storage folder is named.
    form->prepareAnswer = 0;
    ASSERT_TRUE(GetDefaultDataDir().IsEmpty());
    form->storageFolder = UnicodeString();
    EXPECT_EQ(form->SwitchOn(), -102);
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_EQ(form->prepareCalls, 1);
    EXPECT_EQ(r.rig.manager.Count(InstrumentRequest::OnOffChanged), 0);
}

} // namespace

namespace {

// The level panels of an axis while measuring: underload yellow, overload
// red, otherwise the window colour with grey text; an unchecked axis shows
// no level even when its input reports one.
TEST(ShellRunStatus, LevelPanelsFollowTheInputWhileMeasuring) {
    ShellRunRig r;
    ShellTestWindow* form = r.Form();
    ShellRunEndless(form);
    AssignAxisInputs(form, {0, 1, -1});
    form->CheckInputs();
    ASSERT_EQ(r.rig.SwitchOn(), 0);
    r.rig.inputs[0]->SetOverload(true);
    r.rig.inputs[0]->SetUnderload(true);
    r.rig.inputs[2]->SetOverload(true);
    struct Case {
        TStatusBar* bar;
        int panel;
        TColor back;
        TColor text;
    } cases[] = {
        {form->StatusBar_Settings_X, 3, clYellow, clBlack},
        {form->StatusBar_Settings_X, 4, clRed, clWhite},
        {form->StatusBar_Settings_Y, 3, clWindow, clGrayText},
        {form->StatusBar_Settings_Y, 4, clWindow, clGrayText},
        {form->StatusBar_Settings_Z, 4, clWindow, clGrayText},
        {form->StatusBar_Settings_X, 0, clBtnFace, form->StatusBar_Settings_X->Font().Color},
    };
    for (const Case& c : cases) {
        TStatusPanel* panel = c.bar->Panels()->Items(c.panel);
        const TRect rect{0, 0, 30, 18};
        form->StatusBar_DrawPanel(c.bar, panel, rect);
        EXPECT_EQ(c.bar->Canvas().Brush.Color, c.back) << c.bar->Name().ToUtf8() << c.panel;
        EXPECT_EQ(c.bar->Canvas().Font.Color, c.text) << c.bar->Name().ToUtf8() << c.panel;
    }
}

// The first start of an empty storage names a new file in the storage
// folder; a start with results stored keeps that file.
TEST(ShellRunStorage, FirstStartNamesTheFileLaterStartsKeepIt) {
    ShellRunRig r;
    ShellTestWindow* form = r.Form();
    form->MaskEdit_Duration->SetText("00:00:01");
    ASSERT_EQ(r.rig.SwitchOn(), 0);
    const UnicodeString file = form->currentStorageFile;
    EXPECT_FALSE(form->storageHadResults);
    EXPECT_EQ(ExtractFilePath(file), form->storageFolder);
    EXPECT_EQ(ExtractFileExt(file).ToUtf8(), ".csv");
    EXPECT_EQ(form->Edit_CurrentFile->Text(), file);
    r.rig.Cycles(30);
    ASSERT_EQ(form->measurementStorage.size(), 1u);
    ASSERT_EQ(r.rig.SwitchOn(), 0);
    EXPECT_TRUE(form->storageHadResults);
    EXPECT_EQ(form->currentStorageFile, file);
}

} // namespace

namespace {

TRect ShellRunInForm(TForm* form, TControl* control) {
    const TPoint a = form->ScreenToClient(control->ClientToScreen(TPoint{0, 0}));
    return TRect{a.X, a.Y, a.X + control->Width(), a.Y + control->Height()};
}

// The measurement page drawn while measuring: a bad rating fills the total
// panel red, an overloaded input the X axis' ">95%" panel.
TEST(ShellRunPicture, RatingAndOverloadColoursAreDrawn) {
    ShellRunRig r;
    ShellTestWindow* form = r.Form();
    ShellRunEndless(form);
    form->rating = ratingBad;
    ASSERT_EQ(r.rig.SwitchOn(), 0);
    r.rig.Cycles(25);
    r.rig.inputs[0]->SetOverload(true);

    TBitmap picture;
    form->PaintTo(picture);
    ASSERT_EQ(picture.Width(), form->Width());
    const TRect total = ShellRunInForm(form, form->Panel_TotalValue);
    const int area = total.Width() * total.Height();
    EXPECT_GT(CountPixelsOfColour(picture, clRed, total), area / 2);

    const TRect settings = ShellRunInForm(form, form->StatusBar_Settings_X);
    EXPECT_GT(CountPixelsOfColour(picture, clRed, settings), 100);
    const TRect settingsZ = ShellRunInForm(form, form->StatusBar_Settings_Z);
    EXPECT_EQ(CountPixelsOfColour(picture, clRed, settingsZ), 0);
}

} // namespace
