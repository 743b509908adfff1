// Opening and removal of real front ends: models of the USB front end plugged
// into the kernel stand-in's bus, served by the driver, found, opened and
// taken apart by the channel manager through its device notifications.
#include "DaqDevicesFixture.h"

#include "Clock.h"
#include "Gettext.h"
#include "KernelSystem.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "UsbFrontEndModel.h"
#include "ZDQ7.h"

#include <memory>
#include <string>
#include <vector>

// Runs the manager against the real driver code: a model is plugged into a port of the simulated
// bus, the driver loaded through this entry point serves it, and ZDUSB lists its path. Front ends
// reach the manager either by the search in StartDevices or, once it is started, by notifications.
// These arrive only when the pending kernel work and then the message queue are run, which Plug
// and Unplug do in that order. Each test then compares the manager's maps, the host's records, the
// dialogs and the list on disk.
extern "C" std::int32_t DriverEntry(_DRIVER_OBJECT* driver, _UNICODE_STRING* registryPath);

namespace {

class DaqDevicesUsbTest : public DaqDevicesTest {
protected:
    void SetUp() override {
        DaqDevicesTest::SetUp();
        // In Step mode the tests drive the pending kernel work themselves through RunPending, so
        // each plug has run its course before the next check.
        system = std::make_unique<KernelSystemT>(KernelRunModeT::Step);
        // Product 4 reaches the driver too, so that an unknown type is found.
        ASSERT_EQ(system->LoadDriver("zondarq7", &DriverEntry,
                                     {"USB\\VID_FD51&PID_0003", "USB\\VID_FD51&PID_0004",
                                      "USB\\VID_FD51&PID_0005", "USB\\VID_FD51&PID_0006",
                                      "USB\\VID_FD51&PID_0007"}),
                  0);
    }
    void TearDown() override {
        // The base class destroys the manager first, while the driver is still there to close its
        // devices. The callbacks and the notification go next, and the kernel system they depend
        // on goes last.
        DaqDevicesTest::TearDown();
        ZDUSB::ClearDeviceChangeCallbacks();
        ZDUSB::UnregisterDeviceNotification();
        system.reset();
    }

    // The serial number becomes part of the list section, as in "ZDQ7 #41001", and the product
    // decides the type. The two dates have fractions that are exact in binary, so they survive the
    // way through the list's text unchanged.
    std::shared_ptr<UsbFrontEndModelT> Model(std::uint16_t product, std::uint32_t serial) {
        auto model = std::make_shared<UsbFrontEndModelT>(product);
        UsbFrontEndModelT::IdentityT identity;
        identity.serialNumber = serial;
        model->SetIdentity(identity);
        UsbFrontEndModelT::ChannelCalibrationT c0, c1;
        c0.date = 45000.5;
        c1.date = 45100.25;
        model->SetCalibration(0, c0);
        model->SetCalibration(1, c1);
        return model;
    }
    // Plugs a model into a port and lets the notifications arrive.
    void Plug(std::size_t port, const std::shared_ptr<UsbFrontEndModelT>& model) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(system->Port(port).Plug(model), 0);
        // The driver has to deal with the arrival first, since only then is there a notification
        // for ProcessMessages to deliver.
        system->RunPending();
        ProcessMessages();
    }
    void Unplug(std::size_t port) {
        system->Port(port).Unplug();
        system->RunPending();
        ProcessMessages();
    }
    // Asks ZDUSB and not the manager, so front ends that the manager refused or failed to open are
    // listed too.
    std::vector<UnicodeString> Paths() const {
        TStringList list;
        ZDUSB::FindDevices(list);
        std::vector<UnicodeString> paths;
        for (int i = 0; i < list.Count(); ++i)
            paths.push_back(list[i]);
        return paths;
    }

    ScopedManualClock clock;
    std::unique_ptr<KernelSystemT> system;
};

TEST_F(DaqDevicesUsbTest, PresentFrontEndIsOpenedThenUnpluggedAndPluggedAgain) {
    // Plugged in before the manager exists, so the search in StartDevices has to find it, not a
    // notification.
    Plug(1, Model(3, 41001));
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 1u);
    const UnicodeString path = paths[0];

    TForm_DAQManager& m = Make();
    ASSERT_EQ(m.StartDevices(), 0);
    EXPECT_TRUE(m.IsStarted());
    ASSERT_EQ(m.GetDeviceCount(), 1);
    // A reference into the device map: it ends with the entry when the cable is pulled, so the
    // checks after that look the device up again.
    const DeviceInfo& info = m.GetDevices().at(path);
    EXPECT_EQ(info.name, UnicodeString("ZDQ7 #41001"));
    ASSERT_NE(dynamic_cast<ZDQ7*>(info.device.get()), nullptr);
    EXPECT_EQ(info.syncGroup, 0);
    ASSERT_EQ(info.inputs.size(), 2u);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(info.inputs[ch]->GetDevice(), info.device.get());
        EXPECT_EQ(info.inputs[ch]->GetChannel(), ch);
        // Mode 2 for the real ZDQ7; the simulated front ends of the training edition have mode 0.
        EXPECT_EQ(info.inputs[ch]->SyncMode, 2);
    }
    EXPECT_EQ(m.GetTypeTable()[1].OpenCount, 1);
    EXPECT_EQ(m.GetFamilyType(), 3);
    EXPECT_TRUE(m.Timer1->Enabled());
    // The text stops before the driver's version, so the check holds for any version.
    EXPECT_EQ(LogCount("ZDQ7 #41001 added (driver "), 1);
    EXPECT_EQ(InfoCount("DAQManager: Device successfully added."), 1);
    auto list = ListOnDisk();
    EXPECT_EQ(list->ReadInteger("ZDQ7 #41001", "SN", 0), 41001);
    EXPECT_EQ(list->ReadInteger("ZDQ7 #41001", "Type", 0), 3);
    EXPECT_EQ(list->ReadInteger("ZDQ7 #41001", "NumCh", 0), 2);
    EXPECT_DOUBLE_EQ(list->ReadFloat("ZDQ7 #41001", "Ch1_LastCal", 0.0), 45000.5);
    EXPECT_DOUBLE_EQ(list->ReadFloat("ZDQ7 #41001", "Ch2_LastCal", 0.0), 45100.25);

    // The cable is pulled: the notification removes it.
    host.ClearRecords();
    Unplug(1);
    EXPECT_EQ(m.GetDeviceCount(), 0);
    EXPECT_TRUE(m.GetInputList().empty());
    // Both inputs go in one call, not one call for each channel.
    ASSERT_EQ(host.InputsChanged.size(), 1u);
    EXPECT_EQ(host.InputsChanged[0].Removed.size(), 2u);
    EXPECT_FALSE(m.Timer1->Enabled());
    EXPECT_FALSE(m.Timer2->Enabled());
    EXPECT_EQ(host.ResetLoadCount, 1);
    EXPECT_EQ(m.GetKnownDevices().count("ZDQ7 #41001"), 1u);
    EXPECT_EQ(m.GetTypeTable()[1].ListedCount, 1);

    // A workspace gave channel 2 a description meanwhile.
    m.GetDeviceList()->WriteString("ZDQ7 #41001", "Ch2_Descr", "Welle");
    Plug(1, Model(3, 41001));
    ASSERT_EQ(m.GetDeviceCount(), 1);
    // The description was put only into the list in memory, so the opening must take it from there
    // and not from the file. The listed count falls back from 1 to 0 at the same time.
    EXPECT_EQ(m.GetDevices().begin()->second.inputs[1]->GetChannelDescr(), UnicodeString("Welle"));
    EXPECT_EQ(m.GetTypeTable()[1].ListedCount, 0);
    EXPECT_TRUE(m.Timer1->Enabled());
}

TEST_F(DaqDevicesUsbTest, SameSerialNumberOnlyRefusedForTheSameType) {
    TForm_DAQManager& m = Make();
    // Started with nothing plugged in, so the openings below come from notifications.
    m.StartDevices();
    Plug(1, Model(3, 500));
    Plug(2, Model(5, 500)); // another type with the same serial number
    EXPECT_EQ(m.GetDeviceCount(), 2);
    EXPECT_EQ(m.GetTypeTable()[1].OpenCount, 1);
    EXPECT_EQ(m.GetTypeTable()[3].OpenCount, 1);
    // The family stays with the type opened first: type 3, row 1, although a type 5 came later.
    EXPECT_EQ(m.GetFamilyRow(), 1);

    // A second Q7 with the same serial number is the same front end.
    host.ClearRecords();
    Plug(3, Model(3, 500));
    EXPECT_EQ(m.GetDeviceCount(), 2);
    EXPECT_TRUE(host.InputsChanged.empty());
    // The refused front end is the one path on the bus that is not in the map. Opening it directly
    // yields the result code, which the notification does not hand to the test.
    for (const UnicodeString& path : Paths()) {
        if (!m.GetDevices().count(path)) {
            EXPECT_EQ(m.OpenDevice(path, nullptr), -100);
        }
    }

    // The family moves to the front end left when its own type goes.
    Unplug(1);
    // Only the type 5 front end is left, so the family becomes type 5 in row 3, and the loop keeps
    // running because a device is still open.
    EXPECT_EQ(m.GetFamilyType(), 5);
    EXPECT_EQ(m.GetFamilyRow(), 3);
    EXPECT_TRUE(m.Timer1->Enabled());
}

TEST_F(DaqDevicesUsbTest, UnknownTypeIsRefusedWithAMessage) {
    TForm_DAQManager& m = Make();
    m.StartDevices();
    // Types 3 and 5 on either side of it open in the test above, so being close to known types is
    // not enough.
    Plug(1, Model(4, 77));
    EXPECT_EQ(m.GetDeviceCount(), 0);
    ASSERT_FALSE(DialogService().Asked().empty());
    EXPECT_EQ(DialogService().Asked().back().Caption, UnicodeString("Info"));
    EXPECT_EQ(DialogService().Asked().back().Text, UnicodeString("Unbekannter Gerätetyp"));
    EXPECT_FALSE(ListOnDisk()->SectionExists("ZDQ7 #77"));
    // Refused by the manager, the front end is still on the bus, so its path can be found and
    // opened once more for the code.
    EXPECT_EQ(m.OpenDevice(Paths().at(0), nullptr), -105);
}

TEST_F(DaqDevicesUsbTest, FailedOpenChangesNothing) {
    TForm_DAQManager& m = Make();
    m.StartDevices();
    auto model = Model(3, 88);
    // The firmware never tells its version.
    model->FailRequest(0xDF, -1, -1);
    // The fault is set before plugging in, because the manager opens the device while Plug is
    // still running.
    Plug(1, model);
    EXPECT_EQ(m.GetDeviceCount(), 0);
    EXPECT_TRUE(m.GetInputList().empty());
    EXPECT_TRUE(host.InputsChanged.empty());
    EXPECT_FALSE(m.Timer1->Enabled());
    ASSERT_FALSE(DialogService().Asked().empty());
    EXPECT_EQ(DialogService().Asked().back().Caption, UnicodeString("Problem"));
    EXPECT_EQ(DialogService().Asked().back().Text,
              UnicodeString("Fehler -123 beim Öffnen des Geräts."));
    // The direct call fails in the same way and returns the code that the dialog showed, -123.
    EXPECT_EQ(m.OpenDevice(Paths().at(0), nullptr), -123);
    EXPECT_FALSE(ListOnDisk()->SectionExists("ZDQ7 #88"));
}

TEST_F(DaqDevicesUsbTest, PathThatCannotBeOpenedIsReported) {
    TForm_DAQManager& m = Make();
    // The path has the usual form but no front end behind it. Only a result other than 0 is asked
    // for, as the exact code is not part of the check.
    EXPECT_NE(m.OpenDevice("\\\\?\\usb#vid_fd51&pid_0003#none", nullptr), 0);
    ASSERT_EQ(host.Infos.size(), 1u);
    EXPECT_EQ(host.Infos[0].Text, UnicodeString("DAQManager: Failed to open ZDUSB."));
    EXPECT_EQ(host.Infos[0].Level, 1);
    EXPECT_EQ(m.GetDeviceCount(), 0);
}

TEST_F(DaqDevicesUsbTest, DestructionClosesEveryFrontEnd) {
    Plug(1, Model(3, 1));
    Plug(2, Model(6, 2));
    TForm_DAQManager& m = Make();
    m.StartDevices();
    ASSERT_EQ(m.GetDeviceCount(), 2);
    EXPECT_EQ(m.GetTypeTable()[4].OpenCount, 1);
    host.ClearRecords();
    manager.reset();
    // One record for each of the two devices: destruction goes through the host as well, so the
    // host must outlive the manager.
    EXPECT_EQ(host.InputsChanged.size(), 2u);
    // Nothing answers a later plug any more.
    Plug(3, Model(3, 3));
    auto list = ListOnDisk();
    EXPECT_TRUE(list->SectionExists("ZDQ7 #1"));
    // Product 6 is entered as a ZDP3. Both sections outlive the manager, while the front end
    // plugged in afterwards leaves no trace in the file.
    EXPECT_TRUE(list->SectionExists("ZDP3 #2"));
    EXPECT_FALSE(list->SectionExists("ZDQ7 #3"));
}

// The tree ends where the hint begins while the hint shows, and reaches
// down to the hint's bottom edge once it is gone.
void ExpectHint(const TForm_DAQManager& m, bool shown) {
    const TLabel* hint = m.Label_NoDevice;
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Visible(), shown);
    const int treeBottom = m.TreeView_Devs->Top() + m.TreeView_Devs->Height();
    // With the hint at top 300 and 40 high, the tree must end at 300 while the hint shows and at
    // 340 once it is hidden, so the two neither overlap nor leave a gap.
    EXPECT_EQ(treeBottom, shown ? hint->Top() : hint->Top() + hint->Height());
}

TEST_F(DaqDevicesUsbTest, WithoutFrontEndTheWindowSaysHowOneIsConnected) {
    TForm_DAQManager& m = Make();
    // No search has run yet.
    ExpectHint(m, false);
    // Finding nothing is no error: the start still returns 0, and only this finished search brings
    // up the hint.
    ASSERT_EQ(m.StartDevices(), 0);
    EXPECT_EQ(m.GetDeviceCount(), 0);
    EXPECT_EQ(m.TreeView_Devs->Items()->Count(), 0);
    ExpectHint(m, true);
    EXPECT_EQ(m.Label_NoDevice->Caption(),
              UnicodeString("Es wurde kein Messgerät gefunden. Bitte schließen Sie ein Messgerät "
                            "über sein USB-Kabel an, die Gerätesuche findet es dann selbst."));
    EXPECT_TRUE(m.Label_NoDevice->WordWrap);

    UseLanguage("en");
    host.LanguageChosen = true;
    m.TranslateForm();
    const UnicodeString english = m.Label_NoDevice->Caption();
    // The other tests compare German texts, so German is set again before the caption is checked.
    UseLanguage("de");
    EXPECT_EQ(english, UnicodeString("No measurement front end was found. Please connect a front "
                                     "end by its USB cable; the device search then finds it by "
                                     "itself."));

    // Refilling the tree with the filters keeps the hint.
    m.SpeedButton_AllOn->Click();
    ExpectHint(m, true);
}

TEST_F(DaqDevicesUsbTest, HintGoesWhenAFrontEndIsFoundAndComesBackWhenTheLastGoes) {
    Plug(1, Model(3, 42001));
    TForm_DAQManager& m = Make();
    ASSERT_EQ(m.StartDevices(), 0);
    ASSERT_EQ(m.GetDeviceCount(), 1);
    EXPECT_GT(m.TreeView_Devs->Items()->Count(), 0);
    ExpectHint(m, false);

    Unplug(1);
    EXPECT_EQ(m.GetDeviceCount(), 0);
    ExpectHint(m, true);
    // The front end left in the device list shows above the hint.
    m.SpeedButton_AllOn->Click();
    // The tree is not empty and the hint still shows: it depends on whether a front end is open,
    // not on whether the tree has entries.
    EXPECT_GT(m.TreeView_Devs->Items()->Count(), 0);
    ExpectHint(m, true);

    Plug(1, Model(3, 42001));
    // The test stops here if the front end did not open again, since the hint could not have gone
    // then.
    ASSERT_EQ(m.GetDeviceCount(), 1);
    ExpectHint(m, false);
}

} // namespace
