// The window's own handlers: each control's parameter as a table, the plane
// mode (with the manager refusing plane B's input), the balancing aim, the
// deletion of runs, and the rotor data sets of the rotor list saved, opened
// and deleted in a rotor directory of the test's own.
#include "Buttons.h"
#include "CategoryPanels.h"
#include "Chart.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "FileCtrl.h"
#include "InstrumentRig.h"
#include "LayoutCheck.h"
#include "EquonTestWindow.h"
#include "ListCtrls.h"
#include "Menus.h"
#include "NonRegularFiles.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_CorrectionSum.h"
#include "TFrame_Journey.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TFrame_Rotor.h"
#include "TFrame_Speed.h"
#include "TreeList.h"
#include "TempDir.h"
#include "Vr.h"
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mainhandlers_test {

struct Window {
    Window() {
        form.SetMajorVersion(1);
        form.SetMinorVersion(9);
    }
    TForm_Equon form;
};

void Type(VrNumEdit* e, const char* text) {
    e->UserEnter();
    e->UserTypes(text);
    e->UserExit();
}

// Every file below the directory, with its bytes.
std::set<std::string> Tree(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        out.insert(entry.path().string());
    return out;
}

// A window whose rotor list shows dir.
struct RotorList {
    explicit RotorList(const TempDirT& dir) {
        w.form.FileListBox_RotorData->SetDirectory(dir.upath());
        DialogService().Reset();
    }
    void Name(const char* text) { w.form.Edit_RotorFile->SetText(text); }
    bool OpenEnabled() const { return w.form.BitBtn_Open->Enabled(); }
    bool SaveEnabled() const { return w.form.BitBtn_Save->Enabled(); }
    bool DeleteEnabled() const { return w.form.BitBtn_Delete->Enabled(); }
    Window w;
};

// The unit of that name in the row.
void ChooseUnit(TForm_Equon& f, int row, const char* unit) {
    for (int i = 0; i < 16; ++i) {
        f.Frame_Unit.SetDisplayUnit(row, i);
        if (f.Frame_Unit.GetUnitName(row) == unit)
            return;
    }
    ADD_FAILURE() << "no unit " << unit << " in row " << row;
}

// A test run after the job's initial run, with its mass-change panel.
TFrame_MainPanelTestSetup* AddTestRun(TForm_Equon& f, int index) {
    return equontest::AppendRun<TestBalanceRunT>(f, index, false)->TestSetupPanel();
}

using Rig = equontest::RigT<2, 64>;

} // namespace mainhandlers_test

// Each control's handler puts its state into its main parameter (and
// enables the editors that belong to it).
TEST(MainHandlers, ControlsSetTheirParameters) {
    using mainhandlers_test::Window;
    const struct {
        const char* what;
        std::function<void(TForm_Equon&)> act;
        std::function<void(const TForm_Equon&)> check;
    } cases[] = {
        {"pause", [](TForm_Equon& f) { f.CheckBox_Pause->SetChecked(true); },
         [](const TForm_Equon& f) { EXPECT_TRUE(f.MainParams.AllowPause); }},
        {"use correction",
         [](TForm_Equon& f) { f.CheckBox_UseCorrectionForOpt->SetChecked(false); },
         [](const TForm_Equon& f) { EXPECT_FALSE(f.MainParams.UseCorrectionForOpt); }},
        {"switch panels", [](TForm_Equon& f) { f.CheckBox_SwitchPanels->SetChecked(true); },
         [](const TForm_Equon& f) { EXPECT_TRUE(f.MainParams.SwitchPanels); }},
        {"clear interrupted", [](TForm_Equon& f) { f.CheckBox_ClearInterrupted->SetChecked(true); },
         [](const TForm_Equon& f) { EXPECT_TRUE(f.MainParams.ClearInterrupted); }},
        {"vibrating mass", [](TForm_Equon& f) { f.CheckBox_VibMassKnown->SetChecked(true); },
         [](const TForm_Equon& f) {
             EXPECT_TRUE(f.MainParams.VibMassKnown);
             EXPECT_TRUE(f.VrNumEdit_mVib->Enabled());
             EXPECT_TRUE(f.Label_mVib_Unit->Enabled());
         }},
        {"rotor mass", [](TForm_Equon& f) { f.CheckBox_RotorMassKnown->SetChecked(true); },
         [](const TForm_Equon& f) {
             EXPECT_TRUE(f.MainParams.RotorMassKnown);
             EXPECT_TRUE(f.VrNumEdit_mRot->Enabled());
             EXPECT_FALSE(f.VrNumEdit_OpSpeed->Enabled());
         }},
        {"operating speed",
         [](TForm_Equon& f) { f.CheckBox_OperationSpeedKnown->SetChecked(true); },
         [](const TForm_Equon& f) {
             EXPECT_TRUE(f.MainParams.OperationSpeedKnown);
             EXPECT_TRUE(f.VrNumEdit_OpSpeed->Enabled());
             EXPECT_TRUE(f.Label_OpSpeedUnit->Enabled());
         }},
        {"peak-to-peak", [](TForm_Equon& f) { f.ComboBox_VibParameter->UserSelect(2); },
         [](const TForm_Equon& f) { EXPECT_EQ(f.MainParams.VibMagParameter, 2); }},
        {"soft supports", [](TForm_Equon& f) { f.SpeedButton_soft->Click(); },
         [](const TForm_Equon& f) { EXPECT_EQ(f.MainParams.SupportFlexibility, 1); }},
        {"rigid again",
         [](TForm_Equon& f) {
             f.SpeedButton_soft->Click();
             f.SpeedButton_rigid->Click();
         },
         [](const TForm_Equon& f) { EXPECT_EQ(f.MainParams.SupportFlexibility, 0); }},
        {"clockwise", [](TForm_Equon& f) { f.Image_AngleClockwise->Click(); },
         [](const TForm_Equon& f) {
             EXPECT_FALSE(f.MainParams.AngleDirMath);
             EXPECT_TRUE(f.RadioButton_AngleNeg->Checked());
         }},
        {"counter-clockwise again",
         [](TForm_Equon& f) {
             f.RadioButton_AngleNeg->SetChecked(true);
             f.Image_AngleMath->Click();
         },
         [](const TForm_Equon& f) { EXPECT_TRUE(f.MainParams.AngleDirMath); }},
        {"first fixed position", [](TForm_Equon& f) { f.ComboBox_FixPosStartIndex->UserSelect(3); },
         [](const TForm_Equon& f) { EXPECT_EQ(f.MainParams.FixPosStartIndex, 3); }},
        {"speed deviation",
         [](TForm_Equon& f) { mainhandlers_test::Type(f.VrNumEdit_SpeedDeviation, "3"); },
         [](const TForm_Equon& f) {
             EXPECT_DOUBLE_EQ(f.MainParams.SpeedDeviation, 3.0);
             // The speed view's bar: 1.5 times the band, markers at the band.
             const TVrPowerMeter& bar = *f.Frame_Speed->VrBar_Diff;
             EXPECT_DOUBLE_EQ(bar.MinValue(), -4.5);
             EXPECT_DOUBLE_EQ(bar.MaxValue(), 4.5);
             EXPECT_DOUBLE_EQ(bar.Marker1.Position, -3.0);
             EXPECT_DOUBLE_EQ(bar.Marker2.Position, 3.0);
         }},
        {"force inputs off", [](TForm_Equon& f) { f.CheckBox_ForceInputs->SetChecked(false); },
         [](const TForm_Equon& f) { EXPECT_FALSE(f.MainParams.ForceInputs); }},
        {"own vector separation",
         [](TForm_Equon& f) {
             f.CheckBox_OwnVectorSeparation->SetChecked(true);
             mainhandlers_test::Type(f.VrNumEdit_VectorSeparation, "7.5");
         },
         [](const TForm_Equon& f) {
             EXPECT_TRUE(f.MainParams.OwnVectorSeparation);
             EXPECT_TRUE(f.VrNumEdit_VectorSeparation->Enabled());
             EXPECT_DOUBLE_EQ(f.MainParams.VectorSeparation, 7.5);
             EXPECT_DOUBLE_EQ(f.Frame_RunManager->VectorSeparation, 7.5);
         }},
        {"vector separation given back",
         [](TForm_Equon& f) {
             f.CheckBox_OwnVectorSeparation->SetChecked(true);
             mainhandlers_test::Type(f.VrNumEdit_VectorSeparation, "7.5");
             f.CheckBox_OwnVectorSeparation->SetChecked(false);
         },
         [](const TForm_Equon& f) {
             EXPECT_FALSE(f.MainParams.OwnVectorSeparation);
             EXPECT_FALSE(f.VrNumEdit_VectorSeparation->Enabled());
             EXPECT_DOUBLE_EQ(f.VrNumEdit_VectorSeparation->Value(), 5.0);
             EXPECT_DOUBLE_EQ(f.MainParams.VectorSeparation, 5.0);
             EXPECT_DOUBLE_EQ(f.Frame_RunManager->VectorSeparation, 5.0);
         }},
        {"settings shown",
         [](TForm_Equon& f) {
             f.MainParams.OwnVectorSeparation = false;
             f.MainParams.VectorSeparation = 7.3;
             f.MainParams.MinSpeed = 4.0;
             f.MainParams.ShowInControls();
         },
         [](const TForm_Equon& f) {
             // Kept for the file, but the runs are told apart by 5.
             EXPECT_DOUBLE_EQ(f.MainParams.VectorSeparation, 7.3);
             EXPECT_DOUBLE_EQ(f.Frame_RunManager->VectorSeparation, 5.0);
             EXPECT_DOUBLE_EQ(f.MainParams.MinSpeed, 4.0);
             EXPECT_DOUBLE_EQ(f.MainParams.SpeedTimeout, 0.5);
         }},
        {"revolutions", [](TForm_Equon& f) { mainhandlers_test::Type(f.VrNumEdit_Rounds, "250"); },
         [](const TForm_Equon& f) { EXPECT_DOUBLE_EQ(f.MainParams.Rounds, 250.0); }},
        // The editor takes whole revolutions from 1 to 60000.
        {"revolutions rounded",
         [](TForm_Equon& f) { mainhandlers_test::Type(f.VrNumEdit_Rounds, "250.6"); },
         [](const TForm_Equon& f) { EXPECT_DOUBLE_EQ(f.MainParams.Rounds, 251.0); }},
        {"revolutions above the limit",
         [](TForm_Equon& f) { mainhandlers_test::Type(f.VrNumEdit_Rounds, "70000"); },
         [](const TForm_Equon& f) { EXPECT_DOUBLE_EQ(f.MainParams.Rounds, 60000.0); }},
        {"revolutions below the limit",
         [](TForm_Equon& f) { mainhandlers_test::Type(f.VrNumEdit_Rounds, "0"); },
         [](const TForm_Equon& f) { EXPECT_DOUBLE_EQ(f.MainParams.Rounds, 1.0); }},
        // Called by code the stored value stays.
        {"revolutions exit by code",
         [](TForm_Equon& f) {
             f.VrNumEdit_Rounds->SetValue(250.0);
             f.VrNumEdit_RoundsExit(nullptr);
         },
         [](const TForm_Equon& f) { EXPECT_DOUBLE_EQ(f.MainParams.Rounds, 100.0); }},
        {"edit finished", [](TForm_Equon& f) { f.cxButton_EditFinished->Click(); },
         [](const TForm_Equon& f) { EXPECT_TRUE(f.SetupFinished); }},
        {"edit again",
         [](TForm_Equon& f) {
             f.cxButton_EditFinished->Click();
             f.cxButton_EditFinished->Click();
         },
         [](const TForm_Equon& f) { EXPECT_FALSE(f.SetupFinished); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        c.act(w.form);
        c.check(w.form);
    }
}

// The aim, the journey measurand's button and the vibration quantity move
// together, and every run of the job goes.
TEST(MainHandlers, TheAimSetsTheJourneyButtonAndLocksTheQuantity) {
    const struct {
        TRadioButton* TForm_Equon::*aim;
        int value;
        TSpeedButton* TForm_Equon::*journey;
        int quantity; // -1: the box stays free
    } cases[] = {
        {&TForm_Equon::RadioButton_AimMass, 2, &TForm_Equon::SpeedButton_m, -1},
        {&TForm_Equon::RadioButton_AimDisp, 3, &TForm_Equon::SpeedButton_x, 2},
        {&TForm_Equon::RadioButton_AimVel, 4, &TForm_Equon::SpeedButton_v, 1},
        {&TForm_Equon::RadioButton_AimAcc, 5, &TForm_Equon::SpeedButton_a, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        mainhandlers_test::Window w;
        TForm_Equon& f = w.form;
        // From the unbalance aim, so that every case changes the aim.
        f.RadioButton_AimUnbalance->SetChecked(true);
        f.Frame_RunManager->ResetRuns();
        f.Frame_RunManager->Runs[0]->MaxRounds = 7;
        (f.*c.aim)->SetChecked(true);
        EXPECT_EQ(f.MainParams.BalanceAim, c.value);
        EXPECT_TRUE((f.*c.journey)->Down());
        EXPECT_FALSE(f.SpeedButton_U->Down());
        if (c.quantity >= 0) {
            EXPECT_EQ(f.ComboBox_VibQuantity->ItemIndex(), c.quantity);
            EXPECT_FALSE(f.ComboBox_VibQuantity->Enabled());
        } else {
            EXPECT_TRUE(f.ComboBox_VibQuantity->Enabled());
        }
        ASSERT_EQ(f.Frame_RunManager->Runs.size(), 1u);
        EXPECT_NE(f.Frame_RunManager->Runs[0]->MaxRounds, 7);
        // Back to the unbalance: the quantity is free again.
        f.RadioButton_AimUnbalance->SetChecked(true);
        EXPECT_EQ(f.MainParams.BalanceAim, 1);
        EXPECT_TRUE(f.ComboBox_VibQuantity->Enabled());
    }
}

// Two planes activate the input of the plane not balanced so far (plane A
// of a job balancing plane B) and show its frames, with plane A first
// again; one plane switches plane B's input off and hides its frames.
TEST(MainHandlers, PlaneModeActivatesAndHidesThePlaneB) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.Frame_RunManager->ResetRuns();
    std::swap(f.Channels[0], f.Channels[1]);
    f.Image_TwoPlanes->Click();
    EXPECT_TRUE(f.RadioButton_TwoPlanes->Checked());
    EXPECT_EQ(f.BalanceMethod, 1);
    EXPECT_EQ(f.GetVibChannelCount(), 2);
    EXPECT_EQ(f.GetVibChannel(0)->GetPlane(), 0);
    EXPECT_EQ(f.GetVibChannel(1)->GetPlane(), 1);
    EXPECT_TRUE(f.ChannelOfPlane(0)->GetInput24()->IsActive());
    EXPECT_TRUE(f.Frame_Rotor_1->Visible());
    EXPECT_TRUE(f.Frame_Rotor_2->Visible());

    f.Image_OnePlane->Click();
    EXPECT_EQ(f.BalanceMethod, 0);
    EXPECT_EQ(f.GetVibChannelCount(), 1);
    EXPECT_FALSE(f.ChannelOfPlane(1)->GetInput24()->IsActive());
    EXPECT_FALSE(f.Frame_Rotor_2->Visible());
    EXPECT_TRUE(f.Frame_Rotor_1->Visible());
}

// The manager refusing plane B's input keeps the one-plane job.
TEST(MainHandlers, ARefusedPlaneBInputKeepsOnePlane) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.Frame_RunManager->ResetRuns();
    int asked = 0;
    f.ActivatePlaneInput = [&](InstrumentInputT* input) {
        EXPECT_EQ(input, f.ChannelOfPlane(1)->GetInput24());
        ++asked;
        return -105;
    };
    f.RadioButton_TwoPlanes->SetChecked(true);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.RadioButton_OnePlane->Checked());
    EXPECT_FALSE(f.RadioButton_TwoPlanes->Checked());
    EXPECT_EQ(f.BalanceMethod, 0);
    EXPECT_EQ(f.GetVibChannelCount(), 1);
    EXPECT_FALSE(f.ChannelOfPlane(1)->GetInput24()->IsActive());
    EXPECT_FALSE(f.Frame_Rotor_2->Visible());
}

// "Mehr ..." offers what applies: in a two-plane job continuing with one
// plane; continuing with plane B makes it the plane balanced and switches
// plane A off; then both planes again, and giving up plane B's fixed
// positions once it uses them.
TEST(MainHandlers, MoreActionsContinueWithOnePlaneAndGiveUpFixedPositions) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.Frame_RunManager->ResetRuns();
    f.RadioButton_TwoPlanes->SetChecked(true);
    ASSERT_EQ(f.GetVibChannelCount(), 2);
    const auto shown = [&f] {
        std::string s;
        for (TMenuItem* item : {f.MenuItem_ContinueA, f.MenuItem_ContinueB, f.MenuItem_ContinueAB,
                                f.MenuItem_WholeCircA, f.MenuItem_WholeCircB})
            s += item->Visible ? '1' : '0';
        return s;
    };
    f.BitBtn_MoreActionsClick(f.BitBtn_MoreActions);
    EXPECT_EQ(shown(), "11000");
    EXPECT_EQ(f.PopupMenu_MoreActions->PopupCount(), 1);
    EXPECT_EQ(f.PopupMenu_MoreActions->PopupPoint(),
              f.BitBtn_MoreActions->ClientToScreen(TPoint{0, f.BitBtn_MoreActions->Height()}));

    // Called by code the entry does nothing.
    f.MenuItem_ContinueOnePlaneClick(nullptr);
    EXPECT_EQ(f.GetVibChannelCount(), 2);
    f.MenuItem_ContinueB->Click();
    ASSERT_EQ(f.GetVibChannelCount(), 1);
    EXPECT_EQ(f.GetVibChannel(0)->GetPlane(), 1);
    EXPECT_TRUE(f.RadioButton_OnePlane->Checked());
    EXPECT_FALSE(f.ChannelOfPlane(0)->GetInput24()->IsActive());
    EXPECT_FALSE(f.Frame_Rotor_1->Visible());
    EXPECT_TRUE(f.Frame_Rotor_2->Visible());

    equontest::UseFixedPositions(*f.ChannelOfPlane(1), "4", "0");
    ASSERT_TRUE(f.ChannelOfPlane(1)->FixedPositions);
    f.BitBtn_MoreActionsClick(f.BitBtn_MoreActions);
    EXPECT_EQ(shown(), "00101");
    f.MenuItem_WholeCircB->Click();
    EXPECT_FALSE(f.ChannelOfPlane(1)->FixedPositions);

    f.MenuItem_ContinueAB->Click();
    ASSERT_EQ(f.GetVibChannelCount(), 2);
    EXPECT_EQ(f.GetVibChannel(0)->GetPlane(), 0);
    EXPECT_TRUE(f.ChannelOfPlane(0)->GetInput24()->IsActive());
}

// The user's answer decides: cancel keeps the job, "yes to all" starts a
// new one; called by code the job goes without a question.
TEST(MainHandlers, DeletingRunsFollowsTheAnswer) {
    const struct {
        int answer; // 0: called by code
        bool kept;
        int questions;
    } cases[] = {{mrCancel, true, 1}, {mrYesToAll, false, 1}, {0, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        mainhandlers_test::Window w;
        TForm_Equon& f = w.form;
        // From the unbalance aim, so that every case changes the aim.
        f.RadioButton_AimUnbalance->SetChecked(true);
        f.Frame_RunManager->ResetRuns();
        f.Frame_RunManager->Runs[0]->MaxRounds = 7;
        DialogService().Reset();
        if (c.answer != 0) {
            DialogService().PushAnswer(c.answer);
            f.Button_Reset->Click();
        } else {
            f.Button_ResetClick(nullptr);
        }
        EXPECT_EQ(MessagesShown(), c.questions);
        ASSERT_EQ(f.Frame_RunManager->Runs.size(), 1u);
        EXPECT_EQ(f.Frame_RunManager->Runs[0]->MaxRounds == 7, c.kept);
    }
}

// The unit-bound editors take the typed number in the row's display unit
// back to the base unit (Hz, kg); the minimum speed also gives the speed
// view two revolutions of time.
TEST(MainHandlers, TypedEditorsReachTheirParametersInBaseUnits) {
    const struct {
        VAzNumEdit* TForm_Equon::*edit;
        double MainParamValuesT::*member;
        int row;
    } cases[] = {
        {&TForm_Equon::VrNumEdit_MinSpeed, &MainParamValuesT::MinSpeed, 5},
        {&TForm_Equon::VrNumEdit_OpSpeed, &MainParamValuesT::OpSpeed, 5},
        {&TForm_Equon::VrNumEdit_mRot, &MainParamValuesT::mRot, 1},
        {&TForm_Equon::VrNumEdit_mVib, &MainParamValuesT::mVib, 1},
    };
    // Speeds in 1/min and masses in g, so that the conversion shows.
    const struct {
        int row;
        const char* unit;
        double perBase;
    } units[] = {{5, "1/min", 60.0}, {1, "g", 1000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        mainhandlers_test::Window w;
        TForm_Equon& f = w.form;
        double perBase = 0.0;
        for (const auto& u : units)
            if (u.row == c.row) {
                mainhandlers_test::ChooseUnit(f, u.row, u.unit);
                perBase = u.perBase;
            }
        ASSERT_GT(perBase, 0.0);
        f.MainParams.ShowUnitEdits();
        (f.*c.edit)->SetEnabled(true);
        mainhandlers_test::Type(f.*c.edit, "1200");
        EXPECT_NEAR(f.MainParams.*c.member, 1200.0 / perBase, 1e-12 * 1200.0);
        if (c.member == &MainParamValuesT::MinSpeed) {
            EXPECT_NEAR(f.MainParams.SpeedTimeout, 2.0 / 20.0, 1e-12);
        }
    }
}

// A stored minimum speed of 0 would give the speed view no time at all:
// showing the parameters settles it to the editor's lowest speed, 6 1/min.
TEST(MainHandlers, AZeroMinimumSpeedIsSettledWhenShown) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.MainParams.MinSpeed = 0.0;
    f.MainParams.ShowInControls();
    EXPECT_NEAR(f.MainParams.MinSpeed, 0.1, 1e-12);
    EXPECT_NEAR(f.MainParams.SpeedTimeout, 2.0 / 0.1, 1e-9);
}

// Item 0, 1 and 2 of the quantity box are the unit rows of acceleration,
// velocity and displacement.
TEST(MainHandlers, TheVibrationQuantityIsItsUnitRow) {
    const struct {
        int item;
        int row;
    } cases[] = {{0, 8}, {1, 7}, {2, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        mainhandlers_test::Window w;
        TForm_Equon& f = w.form;
        // Start from another row, so that every case changes it.
        f.MainParams.VibQuantity = c.row == 6 ? 8 : 6;
        if (f.ComboBox_VibQuantity->ItemIndex() == c.item)
            f.ComboBox_VibQuantity->UserSelect(c.item == 0 ? 1 : 0);
        f.ComboBox_VibQuantity->UserSelect(c.item);
        EXPECT_EQ(f.MainParams.VibQuantity, c.row);
    }
}

// The zero-angle buttons stand at 0, 45, ... 315 degrees; each puts its
// angle into "AngleRotation" and the planes' polar charts.
TEST(MainHandlers, EachZeroAngleButtonSetsItsAngle) {
    const struct {
        TRadioButton* TForm_Equon::*button;
        int angle;
    } cases[] = {
        {&TForm_Equon::RadioButton_Zero45, 45},   {&TForm_Equon::RadioButton_Zero90, 90},
        {&TForm_Equon::RadioButton_Zero135, 135}, {&TForm_Equon::RadioButton_Zero180, 180},
        {&TForm_Equon::RadioButton_Zero225, 225}, {&TForm_Equon::RadioButton_Zero270, 270},
        {&TForm_Equon::RadioButton_Zero315, 315}, {&TForm_Equon::RadioButton_Zero0, 0},
    };
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        (f.*c.button)->SetChecked(true);
        EXPECT_EQ(f.MainParams.AngleRotation, c.angle);
        for (const auto& channel : f.Channels) {
            EXPECT_EQ(channel->ZeroAngleRotation, c.angle);
            EXPECT_EQ(channel->ZeroAngle, c.angle);
        }
    }
    // None checked leaves the angle.
    f.RadioButton_Zero90->SetChecked(true);
    f.RadioButton_Zero90->SetChecked(false);
    f.RadioButton_AngleScalingClick(nullptr);
    EXPECT_EQ(f.MainParams.AngleRotation, 90);
}

// The journey buttons Q, U, m, x, v, a are the measurands 0 to 5; the
// vibration column of each plane in use names the measurand's symbol and
// unit.
TEST(MainHandlers, TheJourneyButtonsChooseTheMeasurandAndItsCaption) {
    const struct {
        TSpeedButton* TForm_Equon::*button;
        int measurand;
        int row;
    } cases[] = {
        {&TForm_Equon::SpeedButton_Q, 0, 9}, {&TForm_Equon::SpeedButton_U, 1, 2},
        {&TForm_Equon::SpeedButton_x, 3, 6}, {&TForm_Equon::SpeedButton_v, 4, 7},
        {&TForm_Equon::SpeedButton_a, 5, 8}, {&TForm_Equon::SpeedButton_m, 2, 0},
    };
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.Frame_RunManager->ResetRuns();
    f.RadioButton_TwoPlanes->SetChecked(true);
    ASSERT_EQ(f.GetVibChannelCount(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measurand);
        (f.*c.button)->SetEnabled(true);
        (f.*c.button)->Click();
        EXPECT_EQ(f.MainParams.HistoryMeasurand, c.measurand);
        const UnicodeString caption =
            f.Frame_Unit.GetSymbol(c.row) + " in " + f.Frame_Unit.GetUnitName(c.row);
        EXPECT_FALSE(f.Frame_Unit.GetUnitName(c.row).IsEmpty());
        EXPECT_EQ(f.cxCol_Vib_1->Caption, caption);
        EXPECT_EQ(f.cxCol_Vib_2->Caption, caption);
    }
}

// The speed input follows the box; a user's change while measuring
// switches on again on the new input, a change by code does not.
TEST(MainHandlers, TheTriggerBoxChoosesTheSpeedInput) {
    mainhandlers_test::Rig rig;
    TForm_Equon& f = *rig.form;
    ASSERT_EQ(f.ComboBox_Trigger->Items()->Count(), 2);
    f.ComboBox_Trigger->UserSelect(1);
    EXPECT_EQ(f.TriggerInput->GetCurrentIndex(), 1);
    EXPECT_FALSE(f.SwitchedOn);

    f.CreateWorkAreas();
    f.SetupFinished = true;
    ASSERT_EQ(f.SwitchOn(), 0);
    f.FrameCounter = 7;
    f.ComboBox_Trigger->UserSelect(0);
    EXPECT_EQ(f.TriggerInput->GetCurrentIndex(), 0);
    EXPECT_TRUE(f.SwitchedOn);
    EXPECT_EQ(f.FrameCounter, 0) << "switched on again";

    f.FrameCounter = 7;
    f.ComboBox_Trigger->SetItemIndex(1);
    f.ComboBox_TriggerChange(nullptr);
    EXPECT_EQ(f.TriggerInput->GetCurrentIndex(), 1);
    EXPECT_EQ(f.FrameCounter, 7);
    f.SwitchOff();
}

// The data behind a test run's advice (vibrating mass, supports, and for
// the quality aim rotor mass and operating speed) make every test run offer
// its advice anew; the initial run has none.
TEST(MainHandlers, AdviceDataRefreshTheTestRuns) {
    const struct {
        const char* what;
        int aim;
        std::function<void(TForm_Equon&)> act;
        bool refreshed;
    } cases[] = {
        {"vibrating mass box", 4, [](TForm_Equon& f) { f.CheckBox_VibMassKnown->SetChecked(true); },
         true},
        {"vibrating mass editor", 4,
         [](TForm_Equon& f) {
             f.VrNumEdit_mVib->SetEnabled(true);
             mainhandlers_test::Type(f.VrNumEdit_mVib, "3");
         },
         true},
        {"soft supports", 4, [](TForm_Equon& f) { f.SpeedButton_soft->Click(); }, true},
        {"rotor mass for the quality", 0,
         [](TForm_Equon& f) {
             f.VrNumEdit_mRot->SetEnabled(true);
             mainhandlers_test::Type(f.VrNumEdit_mRot, "3");
         },
         true},
        {"operating speed for the quality", 0,
         [](TForm_Equon& f) {
             f.VrNumEdit_OpSpeed->SetEnabled(true);
             mainhandlers_test::Type(f.VrNumEdit_OpSpeed, "3000");
         },
         true},
        {"rotor mass for a vibration aim", 4,
         [](TForm_Equon& f) {
             f.VrNumEdit_mRot->SetEnabled(true);
             mainhandlers_test::Type(f.VrNumEdit_mRot, "3");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mainhandlers_test::Window w;
        TForm_Equon& f = w.form;
        f.Frame_RunManager->ResetRuns();
        f.MainParams.BalanceAim = c.aim;
        TFrame_MainPanelTestSetup* panel = mainhandlers_test::AddTestRun(f, 1);
        ASSERT_NE(panel, nullptr);
        // The advice is possible now (the vibrating mass known), but the
        // panel still shows the state it was made in.
        f.MainParams.VibMassKnown = true;
        panel->AdviceAvailable = false;
        c.act(f);
        EXPECT_EQ(panel->AdviceAvailable, c.refreshed);
        EXPECT_EQ(panel->Panel_Advice->Visible(), c.refreshed);
    }
}

// Switching to two planes applies plane A's input choice again as the
// user's: with forced inputs plane B takes the partner input. Only two
// planes offer the step to the other plane's corrections.
TEST(MainHandlers, TwoPlanesGivePlaneBItsPartnerAndTheNextPlaneButton) {
    mainhandlers_test::Rig rig;
    TForm_Equon& f = *rig.form;
    f.Frame_RunManager->ResetRuns();
    ASSERT_TRUE(f.MainParams.ForceInputs);
    // Plane B sits on plane A's input until the mode changes.
    f.ChannelOfPlane(1)->GetInput24()->ChangeInput(0);
    f.RadioButton_TwoPlanes->SetChecked(true);
    ASSERT_EQ(f.GetVibChannelCount(), 2);
    EXPECT_EQ(f.ChannelOfPlane(0)->GetInput24()->GetCurrentIndex(), 0);
    EXPECT_EQ(f.ChannelOfPlane(1)->GetInput24()->GetCurrentIndex(), 1);
    for (int plane : {0, 1})
        EXPECT_TRUE(f.ChannelOfPlane(plane)->Frame_CorrectionSum->cxButton_NextPlane->Visible());
    // The button hands over to the other plane's summary.
    TFrame_CorrectionSum* sumA = f.ChannelOfPlane(0)->Frame_CorrectionSum;
    TFrame_CorrectionSum* sumB = f.ChannelOfPlane(1)->Frame_CorrectionSum;
    sumA->SetVisible(true);
    sumB->SetVisible(false);
    sumA->cxButton_NextPlane->Click();
    EXPECT_FALSE(sumA->Visible());
    EXPECT_TRUE(sumB->Visible());
    sumB->cxButton_NextPlane->Click();
    EXPECT_TRUE(sumA->Visible());
    EXPECT_FALSE(sumB->Visible());
    f.RadioButton_OnePlane->SetChecked(true);
    EXPECT_FALSE(f.ChannelOfPlane(0)->Frame_CorrectionSum->cxButton_NextPlane->Visible());
}

// A target unbalance belongs to the unbalance aims only; the journey's
// vibration caption follows the aim.
TEST(MainHandlers, TheTargetAreaIsShownForTheUnbalanceAimsOnly) {
    const struct {
        TRadioButton* TForm_Equon::*aim;
        bool target;
        int row;
    } cases[] = {
        {&TForm_Equon::RadioButton_AimDisp, false, 6},
        {&TForm_Equon::RadioButton_AimUnbalance, true, 2},
        {&TForm_Equon::RadioButton_AimAcc, false, 8},
        {&TForm_Equon::RadioButton_AimMass, true, 0},
        {&TForm_Equon::RadioButton_AimVel, false, 7},
    };
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.CreateWorkAreas();
    f.Frame_RunManager->ResetRuns();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        (f.*c.aim)->SetChecked(true);
        EXPECT_EQ(f.CategoryPanel_Target->Visible(), c.target);
        EXPECT_EQ(f.cxCol_Vib_1->Caption,
                  f.Frame_Unit.GetSymbol(c.row) + " in " + f.Frame_Unit.GetUnitName(c.row));
    }
}

// "Immer nur einen Eingabebereich öffnen": checking it leaves only the last
// area open and shows the rotor area; then opening an area closes the
// others and brings it into view. Unchecked, areas open side by side.
TEST(MainHandlers, OneSettingsAreaOpenAtATime) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.CreateWorkAreas();
    TCategoryPanelGroup& group = *f.CategoryPanelGroup_Setup;
    group.SetAlign(alNone);
    group.SetBounds(0, 0, 400, 100);
    for (int i = 0; i < group.PanelCount(); ++i)
        group.Panels(i)->SetHeight(120);
    const auto open = [&group] {
        std::vector<UnicodeString> names;
        for (int i = 0; i < group.PanelCount(); ++i)
            if (!group.Panels(i)->Collapsed())
                names.push_back(group.Panels(i)->Name());
        return names;
    };
    const auto inView = [&group](const TControl* panel) {
        return panel->Top() >= 0 && panel->Top() + panel->Height() <= group.ClientHeight();
    };

    f.CategoryPanel_Aim->Collapse();
    f.CategoryPanel_Aim->Expand();
    EXPECT_GT(open().size(), 1u) << "unchecked: nothing closes";

    group.SetVertScrollPosition(group.ContentHeight());
    ASSERT_FALSE(inView(f.CategoryPanel_Rotor));
    f.CheckBox_SingleCatPanel->SetChecked(true);
    EXPECT_EQ(open(), std::vector<UnicodeString>{"CategoryPanel_Misc"});
    EXPECT_TRUE(inView(f.CategoryPanel_Rotor));

    f.CategoryPanel_PolarSetup->Expand();
    EXPECT_EQ(open(), std::vector<UnicodeString>{"CategoryPanel_PolarSetup"});
    // Higher than the group: its top at the group's top.
    EXPECT_EQ(f.CategoryPanel_PolarSetup->Top(), 0);

    f.CheckBox_SingleCatPanel->SetChecked(false);
    f.CategoryPanel_Units->Expand();
    EXPECT_EQ(open().size(), 2u);
}

// ---------------------------------------------------------------------------
// Rotor data sets

// The name gets ".rds" unless it ends so in any case; the file starts with
// the version block, has no byte-order mark and ends its lines in CR LF;
// the list shows it and the label names it.
TEST(RotorDataSets, SavedUnderTheEditsNameInTheRotorDirectory) {
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"Rotor", "Rotor.rds"}, {"ROTOR.RDS", "ROTOR.RDS"}, {"Rotor.txt", "Rotor.txt.rds"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TempDirT dir("rds");
        mainhandlers_test::RotorList list(dir);
        list.Name(c.typed);
        EXPECT_TRUE(list.SaveEnabled());
        EXPECT_FALSE(list.OpenEnabled());
        list.w.form.BitBtn_Save->Click();
        EXPECT_EQ(MessagesShown(), 0);
        EXPECT_EQ(dir.read(c.written).rfind("[General]\r\nVersion=1.9\r\n[Data]\r\n", 0), 0u);
        EXPECT_EQ(list.w.form.Label_LastRDS->Caption(), c.written);
        const TFileListBox& box = *list.w.form.FileListBox_RotorData;
        ASSERT_EQ(box.Items()->Count(), 1);
        EXPECT_EQ((*box.Items())[0], c.written);
    }
}

// A saved file is opened by name or from the list; a missing one, a folder
// and files that are no regular files are named and change nothing.
TEST(RotorDataSets, OpenedByNameAndRefusedWhenUnreadable) {
    TempDirT dir("rds");
    dir.write("Pump.rds", "[General]\r\nVersion=1.9\r\n[Data]\r\n");
    std::filesystem::create_directory(dir.file("Folder.rds"));
    mainhandlers_test::RotorList list(dir);
    TForm_Equon& f = list.w.form;
    f.FileListBox_RotorData->UserSelect(0);
    EXPECT_EQ(f.Edit_RotorFile->Text(), "Pump.rds");
    EXPECT_TRUE(list.OpenEnabled());
    EXPECT_TRUE(list.DeleteEnabled());
    f.FileListBox_RotorData->DblClick();
    EXPECT_EQ(MessagesShown(), 0);
    EXPECT_EQ(f.Label_LastRDS->Caption(), "Pump.rds");
    // The selection stays while the edit is typed over with a path.
    list.Name("../Pump.rds");
    ASSERT_GE(f.FileListBox_RotorData->ItemIndex(), 0);
    EXPECT_FALSE(list.OpenEnabled());
    EXPECT_FALSE(list.DeleteEnabled());
    list.Name("Pump.rds");

    for (const NonRegularFileT& n : NonRegularFiles(dir, "Fifo.rds"))
        (void)n;
    // Reading the folder again forgets the choice.
    f.FileListBox_RotorData->Update();
    for (const char* name : {"Missing.rds", "Folder.rds", "Fifo.rds"}) {
        SCOPED_TRACE(name);
        DialogService().Reset();
        list.Name(name);
        EXPECT_FALSE(list.OpenEnabled()) << "no regular file of that name";
        f.BitBtn_Open->Click();
        ASSERT_EQ(MessagesShown(), 1);
        EXPECT_NE(DialogService().Asked().front().Text.ToUtf8().find(dir.file(name)),
                  std::string::npos);
        EXPECT_EQ(f.Label_LastRDS->Caption(), "Pump.rds");
    }
}

// Names that are no bare file names disable the buttons, and the handlers,
// run all the same, touch nothing inside or outside the rotor directory.
TEST(RotorDataSets, NamesOutsideTheDirectoryAreRefused) {
    TempDirT outer("rdsouter");
    const std::string rotorDir = outer.file("rotors");
    std::filesystem::create_directories(rotorDir + "/sub");
    outer.write("victim.rds", "keep");
    outer.write("rotors/sub/inner.rds", "keep");
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.FileListBox_RotorData->SetDirectory(UnicodeString(rotorDir));
    const auto before = mainhandlers_test::Tree(outer.path());
    for (const char* name : {"*.rds", "Rotor?", "../victim.rds", "../victim", "sub/inner.rds",
                             "/tmp/x", "..\\victim", ".", "..", "", "Ro\ttor", "a|b"}) {
        SCOPED_TRACE(name);
        DialogService().Reset();
        f.Edit_RotorFile->SetText(name);
        EXPECT_FALSE(f.BitBtn_Save->Enabled());
        EXPECT_FALSE(f.BitBtn_Open->Enabled());
        EXPECT_FALSE(f.BitBtn_Delete->Enabled());
        f.BitBtn_SaveClick(f.BitBtn_Save);
        f.BitBtn_OpenClick(f.BitBtn_Open);
        f.BitBtn_DeleteClick(f.BitBtn_Delete);
        EXPECT_EQ(MessagesShown(), 0);
        EXPECT_EQ(mainhandlers_test::Tree(outer.path()), before);
        EXPECT_EQ(outer.read("victim.rds"), "keep");
    }
    EXPECT_TRUE(f.Label_LastRDS->Caption().IsEmpty());
}

// Deleting asks nothing; a name that is not there only refreshes the list.
TEST(RotorDataSets, DeletedAtOnceAndAMissingFileOnlyRefreshes) {
    TempDirT dir("rds");
    dir.write("A.rds", "x");
    dir.write("B.rds", "y");
    mainhandlers_test::RotorList list(dir);
    TForm_Equon& f = list.w.form;
    list.Name("A.rds");
    EXPECT_TRUE(list.DeleteEnabled());
    f.BitBtn_Delete->Click();
    EXPECT_FALSE(std::filesystem::exists(dir.file("A.rds")));
    EXPECT_EQ(dir.read("B.rds"), "y");
    ASSERT_EQ(f.FileListBox_RotorData->Items()->Count(), 1);
    EXPECT_EQ((*f.FileListBox_RotorData->Items())[0], "B.rds");
    list.Name("Gone.rds");
    f.BitBtn_DeleteClick(nullptr);
    EXPECT_EQ(MessagesShown(), 0);
    EXPECT_EQ(f.FileListBox_RotorData->Items()->Count(), 1);
}

// A write that fails part way keeps the old file and says so.
TEST(RotorDataSets, AFailedWriteKeepsTheOldFileAndIsShown) {
    TempDirT dir("rds");
    dir.write("Rotor.rds", "old");
    mainhandlers_test::RotorList list(dir);
    list.Name("Rotor");
    {
        ScopedFileSizeLimitT limit(8);
        ASSERT_TRUE(limit.ok());
        list.w.form.BitBtn_Save->Click();
    }
    EXPECT_EQ(MessagesShown(), 1);
    EXPECT_EQ(dir.read("Rotor.rds"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_TRUE(list.w.form.Label_LastRDS->Caption().IsEmpty());
}

// A new window lists the configuration directory; both it and the data
// directory are made when missing.
TEST(RotorDataSets, TheListShowsTheConfigurationDirectory) {
    TempDirT dir("rdsbase");
    const DefaultDirsT saved = GetDefaultDirs();
    SetDefaultBaseDir(dir.upath());
    const UnicodeString config = GetDefaultConfigDir();
    std::filesystem::remove_all(config.ToUtf8());
    std::filesystem::remove_all(GetDefaultDataDir().ToUtf8());
    {
        mainhandlers_test::Window w;
        EXPECT_EQ(w.form.FileListBox_RotorData->Directory(), config);
        EXPECT_TRUE(std::filesystem::is_directory(config.ToUtf8()));
        EXPECT_TRUE(std::filesystem::is_directory(GetDefaultDataDir().ToUtf8()));
        EXPECT_EQ(w.form.Edit_RotorFile->Text(), "*.rds");
        EXPECT_FALSE(w.form.BitBtn_Save->Enabled());
    }
    RestoreDefaultDirs(saved);
}

// ---------------------------------------------------------------------------
// Window handlers

// The journey splitter snaps to the left edge, the right edge or the middle
// of the journey charts.
TEST(MainHandlers, TheJourneySplitterSnaps) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.BuildLayout();
    f.Panel_JourneyPolar->SetAlign(alNone);
    f.Panel_JourneyPolar->SetWidth(601);
    const int half = 601 / 2;
    const int splitter = f.Splitter_Vert->Width();
    const struct {
        int size;
        int snapped;
    } cases[] = {
        {99, 1},
        {100, 100},
        {half - 51, half - 51},
        {half - 50, half},
        {half + 50, half},
        {half + 51, half + 51},
        {501, 501},
        {502, 601 - splitter},
    };
    for (const auto& c : cases) {
        int size = c.size;
        bool accept = true;
        f.Splitter_Vert->OnCanResize(f.Splitter_Vert, size, accept);
        EXPECT_EQ(size, c.snapped) << c.size;
        EXPECT_TRUE(accept) << c.size;
    }
}

// The wheel scrolls the shown page's areas by one step on the settings and
// the balancing page and is left to the controls elsewhere.
TEST(MainHandlers, TheWheelScrollsTheSettingsAndBalancingPages) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.BuildLayout();
    const struct {
        TTabSheet* page;
        TCategoryPanelGroup* group;
    } cases[] = {{f.TabSheet_Setup, f.CategoryPanelGroup_Setup},
                 {&f.TabSheet_Measurement, f.CategoryPanelGroup_Measurement},
                 {f.TabSheet_Tools, nullptr}};
    for (const auto& c : cases) {
        f.PageControl_Main->SetActivePage(c.page);
        TCategoryPanelGroup& g = c.group ? *c.group : *f.CategoryPanelGroup_Setup;
        g.SetAlign(alNone);
        g.SetBounds(0, 0, 400, 50);
        for (int i = 0; i < g.PanelCount(); ++i)
            g.Panels(i)->Expand();
        ASSERT_GT(g.ContentHeight(), 50 + 3 * TForm_Equon::WheelScrollIncrement);
        g.SetVertScrollPosition(20);
        bool handled = false;
        f.OnMouseWheel(&f, TShiftState(), -120, TPoint(0, 0), handled);
        EXPECT_EQ(handled, c.group != nullptr) << c.page->Name();
        const int down = c.group ? 20 + TForm_Equon::WheelScrollIncrement : 20;
        EXPECT_EQ(g.VertScrollPosition(), down) << c.page->Name();
        handled = false;
        f.OnMouseWheel(&f, TShiftState(), 120, TPoint(0, 0), handled);
        EXPECT_EQ(handled, c.group != nullptr) << c.page->Name();
        EXPECT_EQ(g.VertScrollPosition(), 20) << c.page->Name();
    }
}

// Folding a tolerance area gives the aim area the height of the areas left.
TEST(MainHandlers, FoldingAToleranceAreaFitsTheAimArea) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.BuildLayout();
    const auto sum = [&f] {
        int total = 0;
        for (TCategoryPanel* p :
             {f.CategoryPanel_Tolerance, f.CategoryPanel_Assessment, f.CategoryPanel_Target})
            if (p->Visible())
                total += p->Height() + 2;
        return total;
    };
    const int open = f.CategoryPanelGroup_Tolerance->Height();
    EXPECT_EQ(open, sum());
    f.CategoryPanel_Assessment->Collapse();
    EXPECT_LT(f.CategoryPanelGroup_Tolerance->Height(), open);
    EXPECT_EQ(f.CategoryPanelGroup_Tolerance->Height(), sum());
    EXPECT_EQ(f.CategoryPanel_Aim->Height(), sum() + f.CategoryPanelGroup_Setup->HeaderHeight());
    f.CategoryPanel_Assessment->Expand();
    EXPECT_EQ(f.CategoryPanelGroup_Tolerance->Height(), sum());
}

// The link on the balancing page leads to the settings page.
TEST(MainHandlers, TheLinkToTheInputsShowsTheSettingsPage) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    f.BuildLayout();
    f.PageControl_Main->SetActivePage(&f.TabSheet_Measurement);
    f.Label_LinkToInputClick(nullptr);
    EXPECT_EQ(f.PageControl_Main->ActivePage(), f.TabSheet_Setup);
}

TEST(MainHandlers, TheRevolutionsEditorSitsInTheMeasurementSetupArea) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    const VrNumEdit* rounds = f.VrNumEdit_Rounds;
    ASSERT_NE(rounds, nullptr);
    EXPECT_EQ(rounds->Parent(), f.CategoryPanel_MeasurementSetup);
    EXPECT_TRUE(rounds->Visible());
    EXPECT_GE(rounds->Top(), 0);
    EXPECT_LE(rounds->Top() + rounds->Height(), f.CategoryPanel_MeasurementSetup->Height());
    // Beside the other editors, not on top of one.
    const VrNumEdit* separation = f.VrNumEdit_VectorSeparation;
    const bool apart = rounds->Top() >= separation->Top() + separation->Height() ||
                       rounds->Left() >= separation->Left() + separation->Width();
    EXPECT_TRUE(apart);
    EXPECT_EQ(rounds->Decimals(), 0);
    EXPECT_DOUBLE_EQ(rounds->MinValue(), 1.0);
    EXPECT_DOUBLE_EQ(rounds->MaxValue(), 60000.0);
    EXPECT_DOUBLE_EQ(rounds->Value(), 100.0);
}

namespace mainhandlers_test {

// Whether any pixel in the box differs from the background colour.
bool Drawn(const TBitmap& b, int left, int top, int right, int bottom, TColor background) {
    for (int y = std::max(top, 0); y < std::min(bottom, b.Height()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, b.Width()); ++x)
            if (b.Pixel(x, y) != background)
                return true;
    return false;
}

} // namespace mainhandlers_test

// The balancing page holds its areas only while the settings are
// confirmed; before, the hint and the link to the settings stand there,
// whichever way the page comes up or the confirmation changes.
TEST(MainHandlers, TheBalancingPageWaitsForTheConfirmedSettings) {
    mainhandlers_test::Rig rig;
    TForm_Equon& f = *rig.form;
    TTabSheet* page = &f.TabSheet_Measurement;
    const auto areasShown = [&] {
        EXPECT_EQ(f.Label_SetupNotFinished->Showing(),
                  !f.CategoryPanelGroup_Measurement->Showing());
        EXPECT_EQ(f.Label_LinkToInput->Showing(), f.Label_SetupNotFinished->Showing());
        return f.CategoryPanelGroup_Measurement->Showing();
    };
    EXPECT_EQ(f.Label_SetupNotFinished->Caption(),
              UnicodeString("Eine Messung kann noch nicht stattfinden, weil die Eingaben noch "
                            "nicht bestätigt wurden."));
    EXPECT_EQ(f.Label_LinkToInput->Caption(), UnicodeString("Zu den Eingaben springen."));

    // The user's tab before the confirmation: the hint; its link goes back.
    ASSERT_EQ(f.PageControl_Main->ActivePage(), f.TabSheet_Setup);
    f.PageControl_Main->UserSelectTab(page->TabIndex());
    ASSERT_EQ(f.PageControl_Main->ActivePage(), page);
    EXPECT_FALSE(areasShown());
    f.Label_LinkToInput->Click();
    EXPECT_EQ(f.PageControl_Main->ActivePage(), f.TabSheet_Setup);

    // Confirmed on the settings page, the page shows its areas.
    f.MainParams.SwitchPanels = false;
    f.cxButton_EditFinished->Click();
    ASSERT_TRUE(f.SetupFinished);
    EXPECT_EQ(f.PageControl_Main->ActivePage(), f.TabSheet_Setup);
    f.PageControl_Main->UserSelectTab(page->TabIndex());
    EXPECT_TRUE(areasShown());

    // Opened again for editing while the page is shown (as the measurement
    // problem's button does): the hint at once.
    f.cxButton_EditFinished->Click();
    ASSERT_FALSE(f.SetupFinished);
    EXPECT_FALSE(areasShown());

    // Confirming with "SwitchPanels" brings the page up with its areas.
    f.Label_LinkToInput->Click();
    f.MainParams.SwitchPanels = true;
    f.cxButton_EditFinished->Click();
    EXPECT_EQ(f.PageControl_Main->ActivePage(), page);
    EXPECT_TRUE(areasShown());
}

// The hint stands whole on the balancing page of the window's own size:
// both texts inside the page and drawn to their last characters.
TEST(MainHandlers, TheHintOnTheBalancingPageFitsThePage) {
    mainhandlers_test::Rig rig;
    TForm_Equon& f = *rig.form;
    f.PageControl_Main->SetActivePage(&f.TabSheet_Measurement);
    ASSERT_EQ(f.ClientWidth(), 650);
    TTabSheet& page = f.TabSheet_Measurement;
    TBitmap picture;
    page.PaintTo(picture);
    const TempDirT dir;
    const std::string png = dir.file("balancing-page.png");
    ASSERT_TRUE(SaveBitmapToPng(picture, UnicodeString(png.c_str())));
    if (const char* keep = std::getenv("MAIN_HANDLERS_PNG_DIR"))
        SaveBitmapToPng(picture,
                        UnicodeString((std::string(keep) + "/balancing-page.png").c_str()));
    for (TLabel* label : {f.Label_SetupNotFinished, f.Label_LinkToInput}) {
        SCOPED_TRACE(label->Name().ToUtf8());
        const TColor background = label->Color();
        ASSERT_TRUE(label->Showing());
        const TSize text = TextMeasurer::Instance().TextExtent(label->Font(), label->Caption());
        EXPECT_GE(label->Width(), text.cx);
        EXPECT_GE(label->Height(), text.cy);
        const TPoint at = equontest::OriginInForm(label);
        const TPoint sheet = equontest::OriginInForm(&page);
        const int left = at.X - sheet.X;
        const int top = at.Y - sheet.Y;
        EXPECT_LE(left + label->Width(), page.ClientWidth());
        EXPECT_LE(top + label->Height(), page.ClientHeight());
        // The first and the last few pixels of the text are drawn.
        EXPECT_TRUE(
            mainhandlers_test::Drawn(picture, left, top, left + 6, top + text.cy, background));
        EXPECT_TRUE(mainhandlers_test::Drawn(picture, left + text.cx - 6, top, left + text.cx,
                                             top + text.cy, background));
    }
    // The link below the hint, not over it.
    EXPECT_GE(f.Label_LinkToInput->Top(),
              f.Label_SetupNotFinished->Top() + f.Label_SetupNotFinished->Height());
}

// Showing the window runs the base's show handling (a plane without an
// input takes input 0) and brings the settings page to its top.
TEST(MainHandlers, ShowingTheWindowScrollsTheSettingsToTheTop) {
    mainhandlers_test::Rig rig;
    TForm_Equon& f = *rig.form;
    InstrumentInputT* input = f.Channels[0]->GetInput24();
    input->ClearInput();
    ASSERT_LT(input->GetCurrentIndex(), 0);
    TCategoryPanelGroup& g = *f.CategoryPanelGroup_Setup;
    g.SetAlign(alNone);
    g.SetBounds(0, 0, 400, 50);
    ASSERT_GT(g.ContentHeight(), 90);
    g.SetVertScrollPosition(40);
    ASSERT_EQ(g.VertScrollPosition(), 40);
    f.Hide();
    f.Show();
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(g.VertScrollPosition(), 0);
    EXPECT_EQ(input->GetCurrentIndex(), 0);
    // By code on a hidden window: it is shown, with the same handling.
    f.Hide();
    g.SetVertScrollPosition(40);
    f.FormShow(nullptr);
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(g.VertScrollPosition(), 0);
}

// The window's own sizing takes any size; a size from outside keeps the
// width and is refused below the height the window started with.
TEST(MainHandlers, TheUserMayOnlyMakeTheWindowTaller) {
    mainhandlers_test::Rig rig;
    TForm_Equon& f = *rig.form;
    const int width = f.Width();
    const int start = f.DefaultHeight;
    ASSERT_EQ(start, f.Height());
    ASSERT_GE(start, 535);
    const struct {
        bool program;
        int width, height;
        int wantWidth, wantHeight;
    } cases[] = {
        {false, width + 120, start + 100, width, start + 100},
        {false, width - 50, start, width, start},
        {false, width, start - 1, width, start},
        {false, width + 10, 200, width, start},
        {true, width - 50, start - 100, width - 50, start - 100},
        {true, width, start, width, start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << " " << c.width << "x" << c.height);
        f.ProgramResize = c.program;
        f.SetBounds(f.Left(), f.Top(), c.width, c.height);
        EXPECT_EQ(f.Width(), c.wantWidth);
        EXPECT_EQ(f.Height(), c.wantHeight);
    }
    f.ProgramResize = false;
    // A workspace's lower window height is refused as well.
    f.SetHeight(start - 40);
    EXPECT_EQ(f.Height(), start);
}

// The settings page's own controls carry their texts, and each text fits
// the box it is drawn in with every settings area open.
TEST(MainHandlers, TheSettingsControlsShowTheirTexts) {
    mainhandlers_test::Window w;
    TForm_Equon& f = w.form;
    const auto* currentRotor = dynamic_cast<TControl*>(f.FindComponent("Label_CurrentRotor"));
    ASSERT_NE(currentRotor, nullptr);
    const struct {
        const TControl* control;
        const char* text;
    } cases[] = {
        {f.RadioButton_OnePlane, "Ein-Ebenen- Auswuchten"},
        {f.RadioButton_TwoPlanes, "Zwei-Ebenen- Auswuchten"},
        {f.BitBtn_Open, "Öffnen"},
        {f.BitBtn_Save, "Speichern"},
        {f.BitBtn_Delete, "Löschen"},
        {currentRotor, "Aktueller Rotor:"},
        {f.CheckBox_RotorMassKnown, "Rotormasse bekannt:"},
        {f.CheckBox_OperationSpeedKnown, "Betriebsdrehzahl bekannt:"},
        {f.RadioButton_AimQuality, "Auswuchtgüte"},
        {f.RadioButton_AimUnbalance, "Unwuchtbetrag"},
        {f.RadioButton_AimMass, "Unwuchtmasse"},
        {f.RadioButton_AimDisp, "Schwingweg"},
        {f.RadioButton_AimVel, "Schwinggeschwindigkeit"},
        {f.RadioButton_AimAcc, "Schwingbeschleunigung"},
        {f.CheckBox_Pause, "Pausieren / Fortsetzen"},
        {f.CheckBox_VibMassKnown, "Schwingfähige Gesamtmasse bekannt:"},
        {f.CheckBox_OwnVectorSeparation, "Vektortrennung ändern"},
    };
    f.Show();
    f.PageControl_Main->SetActivePage(f.TabSheet_Setup);
    for (int i = 0; i < f.CategoryPanelGroup_Setup->PanelCount(); ++i)
        f.CategoryPanelGroup_Setup->Panels(i)->Expand();
    const std::vector<layout_check::LayoutFindingT> findings = layout_check::LayoutFindings(&f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.control->Caption(), UnicodeString(c.text));
        EXPECT_TRUE(c.control->Showing());
        const std::string path = layout_check::ControlPath(c.control);
        for (const auto& finding : findings)
            EXPECT_EQ(finding.key.find(path), std::string::npos)
                << finding.key << ": " << finding.detail;
    }
}

// Deleting all runs takes their path off both planes' journey charts,
// whether the user deletes them or an aim change does.
TEST(MainHandlers, DeletingAllRunsClearsTheJourneyCharts) {
    const struct {
        const char* what;
        std::function<void(TForm_Equon&)> act;
    } cases[] = {
        {"by code", [](TForm_Equon& f) { f.Button_ResetClick(nullptr); }},
        {"yes to all",
         [](TForm_Equon& f) {
             DialogService().PushAnswer(mrYesToAll);
             f.Button_Reset->Click();
         }},
        {"aim change", [](TForm_Equon& f) { f.RadioButton_AimVel->SetChecked(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mainhandlers_test::Window w;
        TForm_Equon& f = w.form;
        f.MainParams.SwitchPanels = false;
        f.RadioButton_AimUnbalance->SetChecked(true);
        f.RadioButton_TwoPlanes->SetChecked(true);
        ASSERT_EQ(f.GetVibChannelCount(), 2);
        BalanceRunT* initial = equontest::StartJobsInitialRun(f);
        ASSERT_NE(initial, nullptr);
        const std::complex<double> vib[2] = {{0.02, 0.0}, {0.0, 0.03}};
        equontest::MeasurePlanes(f, initial, vib, 10, 25.0);
        ASSERT_EQ(initial->GetStage(1)->State, ProcedureItemStateT::Done);
        // The velocity: one point per plane for the measured initial run.
        f.MainParams.HistoryMeasurand = 4;
        for (TFrame_Journey* journey : {f.Frame_Journey_1, f.Frame_Journey_2}) {
            journey->Rebuild();
            ASSERT_EQ(journey->ResultSeries->Count(), 1);
        }
        DialogService().Reset();
        c.act(f);
        ASSERT_EQ(f.Frame_RunManager->Runs.size(), 1u);
        EXPECT_NE(f.Frame_RunManager->Runs[0].get(), initial);
        EXPECT_EQ(f.Frame_Journey_1->ResultSeries->Count(), 0);
        EXPECT_EQ(f.Frame_Journey_2->ResultSeries->Count(), 0);
    }
}

// The hidden plane B follows a change of the journey's measurand too, so
// that its column and tolerance circle are right when it is shown again.
TEST(MainHandlers, AHiddenPlaneFollowsTheJourneyMeasurand) {
    const struct {
        const char* what;
        std::function<void(TForm_Equon&)> act;
        int row;
        bool tolerance; // the journey shows the balance aim
    } cases[] = {
        {"journey button x",
         [](TForm_Equon& f) {
             f.SpeedButton_x->SetEnabled(true);
             f.SpeedButton_x->Click();
         },
         6, false},
        {"aim velocity", [](TForm_Equon& f) { f.RadioButton_AimVel->SetChecked(true); }, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mainhandlers_test::Window w;
        TForm_Equon& f = w.form;
        f.RadioButton_AimUnbalance->SetChecked(true);
        f.Frame_RunManager->ResetRuns();
        // Plane B shown once, then hidden again.
        f.RadioButton_TwoPlanes->SetChecked(true);
        f.RadioButton_OnePlane->SetChecked(true);
        ASSERT_EQ(f.GetVibChannelCount(), 1);
        ASSERT_FALSE(f.Channels[1]->IsActive());
        c.act(f);
        const UnicodeString caption =
            f.Frame_Unit.GetSymbol(c.row) + " in " + f.Frame_Unit.GetUnitName(c.row);
        EXPECT_EQ(f.cxCol_Vib_1->Caption, caption);
        EXPECT_EQ(f.cxCol_Vib_2->Caption, caption);
        EXPECT_EQ(f.Frame_Journey_1->ToleranceSeries->Active(), c.tolerance);
        EXPECT_EQ(f.Frame_Journey_2->ToleranceSeries->Active(), c.tolerance);
        f.RadioButton_TwoPlanes->SetChecked(true);
        ASSERT_EQ(f.GetVibChannelCount(), 2);
        EXPECT_EQ(f.cxCol_Vib_2->Caption, caption);
    }
}
