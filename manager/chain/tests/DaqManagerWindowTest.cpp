// The channel manager window: what construction builds, where messages go,
// the small operations and what destruction leaves behind.
#include "DaqDevicesFixture.h"

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "Sensor.h"
#include "SysUtils.h"

#include <string>

namespace {

class DaqManagerWindowTest : public DaqDevicesTest {};

TEST_F(DaqManagerWindowTest, ConstructionBuildsWindowTypeTableAndState) {
    Application->HintHidePause = 2500;
    TForm_DAQManager& m = Make();

    EXPECT_EQ(m.Caption(), UnicodeString("Messkanäle"));
    EXPECT_EQ(m.Width(), 200);
    EXPECT_EQ(Application->HintHidePause, 4000);
    EXPECT_EQ(Form_DAQManager, &m);
    EXPECT_EQ(GetOpenDeviceMap(), &m.GetDevices());

    struct ButtonCase {
        TSpeedButton* button;
        const char* name;
        int group;
        const char* hint;
        bool down;
    };
    const ButtonCase buttons[] = {
        {m.SpeedButton_AllOn, "SpeedButton_AllOn", 1, "Offline / online / aktive Kanäle anzeigen.",
         false},
        {m.SpeedButton_OnlineOnly, "SpeedButton_OnlineOnly", 1,
         "Nur online / aktive Kanäle anzeigen.", true},
        {m.SpeedButton_ActiveOnly, "SpeedButton_ActiveOnly", 1, "Nur aktive Kanäle anzeigen.",
         false},
        {m.SpeedButton_DigChannel, "SpeedButton_DigChannel", 2, "Digitalkanäle anzeigen", false},
    };
    for (const auto& c : buttons) {
        ASSERT_NE(c.button, nullptr) << c.name;
        EXPECT_EQ(c.button->Name(), UnicodeString(c.name));
        EXPECT_EQ(c.button->GroupIndex(), c.group) << c.name;
        EXPECT_EQ(c.button->Hint, UnicodeString(c.hint)) << c.name;
        EXPECT_EQ(c.button->Down(), c.down) << c.name;
        EXPECT_TRUE(c.button->Visible()) << c.name;
    }
    // The digital channel button may be released again.
    m.SpeedButton_DigChannel->SetDown(true);
    m.SpeedButton_DigChannel->SetDown(false);
    EXPECT_FALSE(m.SpeedButton_DigChannel->Down());

    ASSERT_NE(m.TreeView_Devs, nullptr);
    EXPECT_TRUE(m.TreeView_Devs->ReadOnly);
    EXPECT_EQ(m.TreeView_Devs->SortType(), stBoth);
    ASSERT_NE(m.PopupMenu_DevTree, nullptr);
    ASSERT_EQ(m.PopupMenu_DevTree->Items()->Count(), 3);
    EXPECT_EQ(m.MenuItem_DeleteDevice->Caption(), UnicodeString("Löschen"));
    EXPECT_EQ(m.MenuItem_Props->Caption(), UnicodeString("Eigenschaften"));
    EXPECT_EQ(m.MenuItem_RemoveSensor->Caption(), UnicodeString("Sensor lösen"));

    EXPECT_FALSE(m.Timer1->Enabled());
    EXPECT_FALSE(m.Timer2->Enabled());
    EXPECT_EQ(m.Timer2->Interval(), 200u);
    EXPECT_TRUE(m.Timer1->OnTimer);
    EXPECT_TRUE(m.Timer2->OnTimer);

    const char* names[] = {"Zondar R5", "Zondar Q7", "Zondar R7", "Zondar K6",
                           "Zondar P3", "Zondar W8", "Sontrel X"};
    ASSERT_EQ(m.GetTypeTable().size(), 7u);
    for (int row = 0; row < 7; ++row) {
        const auto& t = m.GetTypeTable()[row];
        EXPECT_EQ(t.Name, UnicodeString(names[row]));
        EXPECT_EQ(t.Node, nullptr);
        EXPECT_EQ(t.OpenCount, 0);
        EXPECT_EQ(t.ListedCount, 0);
    }
    EXPECT_EQ(m.GetFamilyType(), -1);
    EXPECT_EQ(m.GetFamilyRow(), -1);
    EXPECT_EQ(m.GetSyncGroupCounter(), 0);
    EXPECT_FALSE(m.IsStarted());
    EXPECT_FALSE(m.LoopBusy());
    EXPECT_FALSE(m.LoopLocked());
    EXPECT_TRUE(m.IsThrottleEnabled());
    EXPECT_FALSE(m.IsThrottled());
    EXPECT_EQ(m.OpenDialog, nullptr);
    EXPECT_EQ(m.GetDroppingInput(), nullptr);
    EXPECT_DOUBLE_EQ(Access::CounterPeriod(m), 1e-6);
    EXPECT_EQ(m.GetDeviceCount(), 0);
    EXPECT_NE(m.GetDeviceList(), nullptr);

    manager.reset();
    EXPECT_EQ(Form_DAQManager, nullptr);
    EXPECT_EQ(GetOpenDeviceMap(), nullptr);
}

TEST_F(DaqManagerWindowTest, TrainingEditionHidesTheDigitalChannelButton) {
    TForm_DAQManager& m = MakeTraining();
    EXPECT_FALSE(m.SpeedButton_DigChannel->Visible());
    EXPECT_TRUE(m.SpeedButton_OnlineOnly->Down());
}

TEST_F(DaqManagerWindowTest, StartWithoutFrontEndsOpensNothing) {
    TForm_DAQManager& m = Make();
    EXPECT_EQ(m.StartDevices(), 0);
    EXPECT_TRUE(m.IsStarted());
    EXPECT_EQ(m.GetDeviceCount(), 0);
    EXPECT_FALSE(m.Timer1->Enabled());
    EXPECT_TRUE(host.InputsChanged.empty());
    EXPECT_EQ(m.OnDeviceRemoved("\\\\?\\usb#none"), -100);
}

TEST_F(DaqManagerWindowTest, MessagesGoToTheirHandlers) {
    TForm_DAQManager& m = Make();

    // WM_MOVE moves the main window along and stops there.
    EXPECT_EQ(m.Perform(WM_MOVE, 0, 0), 0);
    ASSERT_EQ(host.MovedWindows.size(), 1u);
    EXPECT_EQ(host.MovedWindows[0], &m);

    // WM_USER+1 is a request; an unknown code is refused.
    EXPECT_EQ(m.Perform(WM_USER + 1, 999, 0), -107);

    // WM_DEVICECHANGE goes to the front-end library, which ignores an empty
    // record.
    EXPECT_EQ(m.Perform(WM_DEVICECHANGE, 0x8000, 0), 0);

    m.FormShow(&m);
    ASSERT_EQ(host.PlacedWindows.size(), 1u);
    EXPECT_EQ(host.PlacedWindows[0].first, &m);
    EXPECT_FALSE(host.PlacedWindows[0].second);
    TCloseAction action = caHide;
    m.FormClose(&m, action);
    EXPECT_EQ(host.ChannelsClosedCount, 1);
}

TEST_F(DaqManagerWindowTest, CountDevicesOfModelMatchesTheModelCode) {
    TForm_DAQManager& m = MakeTraining();
    EXPECT_EQ(m.CountDevicesOfModel("Q7"), 0);
    m.StartDevices();
    EXPECT_EQ(m.CountDevicesOfModel("Q7"), 4);
    EXPECT_EQ(m.CountDevicesOfModel("Q7D"), 4);
    EXPECT_EQ(m.CountDevicesOfModel("K6"), 0);
    EXPECT_EQ(m.GetState(), 4);
}

TEST_F(DaqManagerWindowTest, DialogFollowsStayOnTopAndClosesOnlyWhileDisabled) {
    TForm_DAQManager& m = Make();
    auto* dialog = new TForm(&m);
    dialog->Show();
    m.OpenDialog = dialog;

    m.SetStayOnTop(fsStayOnTop);
    EXPECT_EQ(m.FormStyle, fsStayOnTop);
    EXPECT_EQ(dialog->FormStyle, fsNormal);
    m.CloseDialogWhenDisabled();
    EXPECT_TRUE(dialog->Visible());

    m.SetEnabled(false);
    m.SetStayOnTop(fsNormal);
    m.SetStayOnTop(fsStayOnTop);
    EXPECT_EQ(dialog->FormStyle, fsStayOnTop);
    m.CloseDialogWhenDisabled();
    EXPECT_FALSE(dialog->Visible());
    m.OpenDialog = nullptr;
    m.SetEnabled(true);
}

TEST_F(DaqManagerWindowTest, DisconnectAllSensorsReleasesEverySensor) {
    TForm_DAQManager& m = MakeTraining();
    m.StartDevices();
    Sensor a, b;
    a.SetType("A");
    b.SetType("B");
    VAZInput* first = m.GetInputList()[0];
    VAZInput* last = m.GetInputList().back();
    ASSERT_EQ(first->ConnectSensor(&a), 0);
    ASSERT_EQ(last->ConnectSensor(&b), 0);
    m.DisconnectAllSensors();
    EXPECT_EQ(a.GetInput(), nullptr);
    EXPECT_EQ(b.GetInput(), nullptr);
    EXPECT_NE(first->GetSensor(), &a);
}

TEST_F(DaqManagerWindowTest, DestructionRemovesEveryFrontEndAndKeepsTheList) {
    TForm_DAQManager& m = MakeTraining();
    m.StartDevices();
    ASSERT_EQ(m.GetDeviceCount(), 4);
    m.Timer1->SetEnabled(true);
    host.ClearRecords();

    manager.reset();

    ASSERT_EQ(host.ReadyCalls.size(), 1u);
    EXPECT_FALSE(host.ReadyCalls[0]);
    // One change per front end, the last leaving no input.
    ASSERT_EQ(host.InputsChanged.size(), 4u);
    EXPECT_TRUE(host.InputsChanged.back().Inputs.empty());
    for (const auto& call : host.InputsChanged)
        EXPECT_EQ(call.Removed.size(), 2u);
    EXPECT_EQ(host.ResetLoadCount, 1);
    // The list on disk names all four as offline front ends.
    auto list = ListOnDisk();
    for (int sn = 1; sn <= 4; ++sn)
        EXPECT_TRUE(list->SectionExists("ZDQ7D #" + IntToStr(sn))) << sn;
    EXPECT_EQ(list->ReadInteger("General", "MajorVersion", 0), 1);
}

TEST_F(DaqManagerWindowTest, DestructionInsideATickDoesNotWait) {
    TForm_DAQManager& m = Make();
    Access::LoopBusy(m) = true;
    manager.reset(); // returns although the busy flag never clears
    EXPECT_EQ(Form_DAQManager, nullptr);
}

TEST_F(DaqManagerWindowTest, TransientNumFormatPutsBothSeparatorsBack) {
    const TFormatSettings before = UserFormatSettings();
    {
        TransientNumFormatT guard;
        TFormatSettings changed = before;
        changed.DecimalSeparator = u'#';
        changed.ThousandSeparator = u'~';
        SetUserFormatSettings(changed);
    }
    EXPECT_EQ(UserFormatSettings().DecimalSeparator, before.DecimalSeparator);
    EXPECT_EQ(UserFormatSettings().ThousandSeparator, before.ThousandSeparator);
}

} // namespace
