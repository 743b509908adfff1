// Front ends of the second family (type 2): made by the family's own library
// when one is linked, refused as unknown otherwise, their inputs synchronised
// by the manager, and a synchronisation group only for new enough firmware.
#include "DaqDevicesFixture.h"

#include "R5TestDeviceT.h"
#include "UsbTopology.h"
#include "ZDUSB.h"

#include <cstring>
#include <memory>

namespace {

const AnsiString kPath = "\\\\?\\usb#vid_fd51&pid_0002#second-family";

// Answers only the device descriptor: product 2.
class Type2LinkT : public ZDUSBDriverLinkT {
public:
    bool DeviceIoControl(DWORD code, const void*, DWORD, void* out, DWORD outLength,
                         DWORD& returned) override {
        if (code != IOCTL_ZDUSB_GET_DEVICE_DESCRIPTOR || outLength < 18)
            return false;
        const std::uint8_t d[18] = {18,   1, 0, 2, 0xFF, 0, 0, 64, 0x51,
                                    0xFD, 2, 0, 0, 1,    1, 2, 3,  1};
        std::memcpy(out, d, sizeof d);
        returned = sizeof d;
        return true;
    }
};

// A device of the family that opens without hardware, with a firmware of
// our choosing.
class OpenedR5T : public R5TestDeviceT {
public:
    OpenedR5T(std::uint32_t sn, unsigned major, unsigned minor, unsigned build) {
        serialNumber = sn;
        cachedProductID = 2;
        shortDescr = "ZDR5";
        fwMajor = static_cast<std::uint8_t>(major);
        fwMinor = static_cast<std::uint8_t>(minor);
        fwBuild = build;
    }
    int DoOpenDevice(const AnsiString&) override { return 0; }
};

// Type 2 by its identifier, but not of the family's class.
class PlainType2T : public ZDDevice {
public:
    PlainType2T() {
        cachedProductID = 2;
        shortDescr = "ZDR5";
        serialNumber = 9;
    }
};

class DaqDevicesSecondFamilyTest : public DaqDevicesTest {
protected:
    void SetUp() override {
        DaqDevicesTest::SetUp();
        ZDUSB::AttachDriverLink(kPath, link);
    }
    void TearDown() override {
        Access::SecondFamilyMaker() = nullptr;
        DaqDevicesTest::TearDown();
        ZDUSB::AttachDriverLink(kPath, nullptr);
    }

    std::shared_ptr<Type2LinkT> link = std::make_shared<Type2LinkT>();
};

TEST_F(DaqDevicesSecondFamilyTest, WithoutTheFamilysLibraryTheTypeIsUnknown) {
    TForm_DAQManager& m = Make();
    EXPECT_EQ(m.OpenDevice(UnicodeString(kPath), nullptr), -105);
    EXPECT_EQ(m.GetDeviceCount(), 0);
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(DialogService().Asked()[0].Text, UnicodeString("Unbekannter Gerätetyp"));
}

TEST_F(DaqDevicesSecondFamilyTest, InputsAskTheManagerForTheirPartner) {
    Access::SecondFamilyMaker() = [] { return std::make_unique<OpenedR5T>(7, 1, 49, 492); };
    TForm_DAQManager& m = Make();
    ASSERT_EQ(m.OpenDevice(UnicodeString(kPath), nullptr), 0);
    const DeviceInfo& info = m.GetDevices().at(UnicodeString(kPath));
    EXPECT_EQ(info.name, UnicodeString("ZDR5 #7"));
    ASSERT_EQ(info.inputs.size(), 2u);
    for (const auto& input : info.inputs)
        EXPECT_EQ(input->SyncMode, 1);
    EXPECT_EQ(m.GetTypeTable()[0].OpenCount, 1);
    EXPECT_EQ(m.GetFamilyType(), 2);
    EXPECT_EQ(m.GetFamilyRow(), 0);
    EXPECT_EQ(ListOnDisk()->ReadInteger("ZDR5 #7", "Type", 0), 2);
    // Without a topology snapshot no group is looked for.
    EXPECT_EQ(info.syncGroup, 0);
}

TEST_F(DaqDevicesSecondFamilyTest, OnlyNewEnoughFirmwareMayJoinAGroup) {
    struct Case {
        const char* name;
        unsigned major, minor, build;
        int group;
    };
    const Case cases[] = {
        {"older build", 1, 49, 491, -1},
        {"older minor", 1, 48, 999, -1},
        {"oldest that joins", 1, 49, 492, 0},
        {"newer major", 2, 0, 0, 0},
    };
    const USBTopologyT topology;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Access::SecondFamilyMaker() = [&c] {
            return std::make_unique<OpenedR5T>(7, c.major, c.minor, c.build);
        };
        TForm_DAQManager& m = Make();
        ASSERT_EQ(m.OpenDevice(UnicodeString(kPath), &topology), 0);
        // No host controller serves the path, so no partner is found.
        EXPECT_EQ(m.GetDevices().at(UnicodeString(kPath)).syncGroup, c.group);
        EXPECT_EQ(m.GetSyncGroupCounter(), 0);
        manager.reset();
    }
}

TEST_F(DaqDevicesSecondFamilyTest, TypeTwoOfAnotherClassCannotJoinAGroup) {
    Access::SecondFamilyMaker() = [] { return std::make_unique<PlainType2T>(); };
    const USBTopologyT topology;
    TForm_DAQManager& m = Make();
    ASSERT_EQ(m.OpenDevice(UnicodeString(kPath), &topology), 0);
    EXPECT_EQ(m.GetDevices().at(UnicodeString(kPath)).syncGroup, -1);
}

} // namespace
