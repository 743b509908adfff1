// The device and front-end type properties dialogs: the rows of the device
// grid for connected, outdated and offline front ends, and the type values
// with the online and offline counts.
#include "DaqDialogsFixture.h"

#include "IniFiles.h"
#include "ZDUSB.h"

namespace {

using namespace daqdialogs_test;

using Rows = std::vector<std::string>;

// Nothing but a short description, for the online counts.
class NamedDevice : public ZDDevice {
public:
    explicit NamedDevice(const char* shortDescr) { this->shortDescr = shortDescr; }
};

class DaqDialogsDeviceTest : public DaqDialogsFixture {
protected:
    Rows DeviceRows(TTreeNode* node) {
        auto* dialog = Open<TForm_DAQDevProps>(node);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        EXPECT_TRUE(dialog->Visible());
        EXPECT_FALSE(manager->Enabled());
        Rows rows = GridRows(dialog->StringGrid_DevProp);
        dialog->Button_OK->Click();
        EXPECT_TRUE(Closed());
        return rows;
    }
    // An open front end with that short description, counted online.
    void AddNamed(const char* path, const char* shortDescr) {
        Access::DeviceMap(*manager)[path].device = std::make_unique<NamedDevice>(shortDescr);
    }
    // A type node with children of its own (no device records).
    TTreeNode* TypeNode(const char* text, int children) {
        TTreeNode* node = manager->TreeView_Devs->Items()->Add(nullptr, text);
        for (int i = 0; i < children; ++i)
            manager->TreeView_Devs->Items()->AddChild(node, "D" + IntToStr(i));
        return node;
    }
    Rows GroupRows(TTreeNode* node) {
        auto* dialog = Open<TForm_DAQGroupProps>(node);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        EXPECT_EQ(dialog->Caption(), "Zondar Typ-Eigenschaften");
        Rows rows = GridRows(dialog->StringGrid_GroupProp);
        dialog->Button_OK->Click();
        EXPECT_TRUE(Closed());
        return rows;
    }
};

TEST_F(DaqDialogsDeviceTest, DeviceRowsFollowTheKindAndStateOfTheFrontEnd) {
    DeviceInfo& usb = AddPresent<ZDQ7>("Q7 #100", 3, 100);
    static_cast<ScriptedDeviceT<ZDQ7>&>(*usb.device).SetFirmware(2, 0, 411);
    DeviceInfo& outdated = AddPresent<ZDQ7>("Q7 #101", 3, 101, -1);
    DeviceInfo& plain = AddPresent<ZDDevice>("R5 #5", 2, 5);
    AddOffline("ZDQ7 #7", 3, 7, 2);
    AddOffline("ZDQ7 #8", 3, 8, 2);
    manager->GetDeviceList()->DeleteKey("ZDQ7 #8", "SN");
    Press(manager->SpeedButton_AllOn);

    auto usbRows = [](const DeviceInfo& info) {
        auto* zd = dynamic_cast<ZDUSBDevice*>(info.device.get());
        EXPECT_NE(zd, nullptr);
        if (!zd)
            return Rows{};
        auto text = [](const AnsiString& s) { return UnicodeString(s).ToUtf8(); };
        return Rows{"Seriennummer=" + std::to_string(zd->GetSN()),
                    "Herstellungsjahr=" + std::to_string(2000 + zd->GetYear()),
                    "Firmwareversion=" + text(zd->GetFWVersion()),
                    "Firmwaredatum=" + text(zd->GetFWDate()),
                    "Status=online",
                    "Treiberversion=" + text(zd->GetDriverVersion()),
                    "Treiberdatum=" + text(zd->GetDriverDate())};
    };
    const Rows rows = DeviceRows(usb.treeNode);
    EXPECT_EQ(rows, usbRows(usb));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[2], "Firmwareversion=2.0.411");

    // Too old to synchronise: two more rows, the first of them empty.
    Rows outdatedRows = usbRows(outdated);
    outdatedRows.push_back("=");
    outdatedRows.push_back("Veraltete Firmware-Version:=Update empfohlen.");
    EXPECT_EQ(DeviceRows(outdated.treeNode), outdatedRows);

    EXPECT_EQ(DeviceRows(plain.treeNode), (Rows{"Seriennummer=5", "Status=online"}));
    EXPECT_EQ(DeviceRows(FindNode("ZDQ7 #7")), (Rows{"Seriennummer=7", "Status=offline"}));
    EXPECT_EQ(DeviceRows(FindNode("ZDQ7 #8")), (Rows{"Seriennummer=0", "Status=offline"}));
}

TEST_F(DaqDialogsDeviceTest, DeviceDialogTakesTheManagersStyleAndCaption) {
    DeviceInfo& info = AddPresent<ZDQ7>("Q7 #100", 3, 100);
    manager->FillDeviceTree();
    manager->FormStyle = fsStayOnTop;
    auto* dialog = Open<TForm_DAQDevProps>(info.treeNode);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption(), "Zondar Geräte-Eigenschaften");
    EXPECT_EQ(dialog->FormStyle, fsStayOnTop);
    EXPECT_EQ(dialog->StringGrid_DevProp->ColCount(), 2);
    EXPECT_EQ(dialog->StringGrid_DevProp->FixedRows(), 0);
    EXPECT_EQ(dialog->StringGrid_DevProp->FixedCols(), 0);
    dialog->Close();
    EXPECT_TRUE(Closed());
    // One left open goes with the manager.
    ASSERT_NE(Open<TForm_DAQGroupProps>(info.treeNode->Parent()), nullptr);
    ASSERT_NE(Open<TForm_DAQChProps>(AnalogNode(Input(info, 0))), nullptr);
}

TEST_F(DaqDialogsDeviceTest, TypeValuesAndCounts) {
    AddNamed("a", "ZDQ7");
    AddNamed("b", "ZDQ7");
    AddNamed("c", "ZDR5");
    AddNamed("d", "ZDK6");
    AddNamed("e", "XYZ");
    // Two of three devices online.
    EXPECT_EQ(GroupRows(TypeNode("Zondar Q7", 3)),
              (Rows{"Kanalzahl=2", "IEPE Erkennung=Ja", "TEDS Erkennung=Ja",
                    "Max. Signalfrequenz=40.0 kHz", "Maximale Abtastfrequenz=96.0 kHz",
                    "Anzahl Geräte online=2", "Anzahl Geräte offline=1"}));
    EXPECT_EQ(GroupRows(TypeNode("Zondar K6", 1)),
              (Rows{"Kanalzahl=2", "IEPE Erkennung=Ja", "TEDS Erkennung=Ja",
                    "Max. Signalfrequenz=3.2 kHz", "Maximale Abtastfrequenz=8.0 kHz",
                    "Anzahl Geräte online=1", "Anzahl Geräte offline=0"}));
    // The R5 family's variants all count the family's front ends.
    for (const char* variant : {"Zondar R5", "Zondar R5m", "Zondar R5 Demo"}) {
        const Rows rows = GroupRows(TypeNode(variant, 2));
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[1], "IEPE Erkennung=Nein") << variant;
        EXPECT_EQ(rows[5], "Anzahl Geräte online=1") << variant;
        EXPECT_EQ(rows[6], "Anzahl Geräte offline=1") << variant;
    }
    EXPECT_EQ(GroupRows(TypeNode("Zondar R9m", 1))[0], "Kanalzahl=16");
    // An unknown type shows no values and counts every front end of the
    // family name; never a negative offline count.
    EXPECT_EQ(
        GroupRows(TypeNode("Zondar Q7X", 1)),
        (Rows{"Kanalzahl=", "IEPE Erkennung=", "TEDS Erkennung=", "Max. Signalfrequenz=",
              "Maximale Abtastfrequenz=", "Anzahl Geräte online=4", "Anzahl Geräte offline=0"}));
}

} // namespace
