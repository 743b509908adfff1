// The window's own handlers: each control's parameter as a table, the plane
// mode (with the manager refusing plane B's input), the balancing aim, the
// deletion of runs, and the rotor data sets of the rotor list saved, opened
// and deleted in a rotor directory of the test's own.
#include "Buttons.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "FileCtrl.h"
#include "EquonTestWindow.h"
#include "ListCtrls.h"
#include "Menus.h"
#include "NonRegularFiles.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_Rotor.h"
#include "TempDir.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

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
         [](const TForm_Equon& f) { EXPECT_DOUBLE_EQ(f.MainParams.SpeedDeviation, 3.0); }},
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

// A new window lists the configuration directory, made when missing.
TEST(RotorDataSets, TheListShowsTheConfigurationDirectory) {
    TempDirT dir("rdsbase");
    const DefaultDirsT saved = GetDefaultDirs();
    SetDefaultBaseDir(dir.upath());
    const UnicodeString config = GetDefaultConfigDir();
    std::filesystem::remove_all(config.ToUtf8());
    {
        mainhandlers_test::Window w;
        EXPECT_EQ(w.form.FileListBox_RotorData->Directory(), config);
        EXPECT_TRUE(std::filesystem::is_directory(config.ToUtf8()));
        EXPECT_EQ(w.form.Edit_RotorFile->Text(), "*.rds");
        EXPECT_FALSE(w.form.BitBtn_Save->Enabled());
    }
    RestoreDefaultDirs(saved);
}
