// Power: suspend and resume, system sleep, wait-wake and the WMI setting
// that lets an idle device suspend.
#include "DriverTestSupport.h"

namespace {

constexpr int kD0 = PowerDeviceD0;
constexpr int kD2 = PowerDeviceD2;
constexpr int kD3 = PowerDeviceD3;

class PowerT : public DriverFixtureT {
protected:
    // A fresh system reporting WDM 1.minor.
    void UseWdm(std::uint8_t minor) {
        system.reset();
        system = std::make_unique<KernelSystemT>(KernelRunModeT::Step);
        system->SetWdmVersion(1, minor);
        device = std::make_shared<TestDeviceT>();
    }
    std::uint8_t PowerState(const HandleT& h) {
        std::uint8_t low = 0xFF;
        EXPECT_EQ(h.Control(IOCTL_ZDUSB_GET_POWER_STATE, nullptr, 0, &low, 1).status,
                  STATUS_SUCCESS);
        return low;
    }
    std::vector<std::uint8_t> Registry(const char* name) {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        if (!system->GetRegistryValue(InstanceId(), name, &type, &data))
            return {};
        EXPECT_EQ(type, REG_DWORD);
        return data;
    }
};

TEST_F(PowerT, IdleEnabledDeviceWithoutWakeSuspendsAfterStartAndLastClose) {
    // 1.20 suspends with an idle notification, older systems with a D3 request.
    for (std::uint8_t minor : {0x20, 0x10}) {
        SCOPED_TRACE(minor);
        UseWdm(minor);
        system->SetRegistryDword(InstanceId(), "DeviceEnable", 1);
        system->SetRegistryDword(InstanceId(), "DeviceWakeEnable", 0);
        ASSERT_EQ(Start(), STATUS_SUCCESS);
        EXPECT_EQ(DevicePower(), kD3);
        EXPECT_FALSE(Port().WaitWakePending());

        const std::uint32_t present = system->UserPresentCount();
        {
            HandleT h = OpenOrFail();
            EXPECT_EQ(DevicePower(), kD0);
            EXPECT_EQ(PowerState(h), 0);
            EXPECT_FALSE(Port().IdleNotificationPending());
            EXPECT_GT(system->UserPresentCount(), present);
        }
        system->RunPending();
        EXPECT_EQ(DevicePower(), kD3);
        EXPECT_EQ(Port().IdleNotificationPending(), minor >= 0x20);

        HandleT again = OpenOrFail();
        EXPECT_EQ(DevicePower(), kD0);
    }
}

TEST_F(PowerT, SuspendAndResumeCodes) {
    struct CaseT {
        std::uint8_t minor;
        int suspended; // the state a suspend reaches with wake enabled
    };
    for (const CaseT c : {CaseT{0x20, kD2}, CaseT{0x10, kD3}}) {
        SCOPED_TRACE(c.minor);
        UseWdm(c.minor);
        ASSERT_EQ(Start(), STATUS_SUCCESS);
        HandleT h = OpenOrFail();
        // A second suspend while the first is under way sends nothing more.
        EXPECT_EQ(h.Control(IOCTL_ZDUSB_SUSPEND, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
        EXPECT_EQ(h.Control(IOCTL_ZDUSB_SUSPEND, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
        system->RunPending();
        EXPECT_EQ(DevicePower(), c.suspended);
        EXPECT_EQ(PowerState(h), 1);

        EXPECT_EQ(h.Control(IOCTL_ZDUSB_RESUME, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
        EXPECT_EQ(DevicePower(), kD0);
        EXPECT_EQ(PowerState(h), 0);
        EXPECT_FALSE(Port().IdleNotificationPending());
        // A resume in D0 changes nothing.
        EXPECT_EQ(h.Control(IOCTL_ZDUSB_RESUME, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
        EXPECT_EQ(DevicePower(), kD0);
    }
}

TEST_F(PowerT, AnIdleNotificationRefusedForTheLowPowerStateLeavesItAlone) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    HandleT h = OpenOrFail();
    ASSERT_EQ(system->Sleep(PowerSystemSleeping3), STATUS_SUCCESS);
    ASSERT_EQ(DevicePower(), kD2);
    // The bus refuses a notification outside D0 with STATUS_POWER_STATE_INVALID:
    // that failure alone brings nothing back to D0.
    EXPECT_EQ(h.Control(IOCTL_ZDUSB_SUSPEND, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
    system->RunPending();
    EXPECT_EQ(DevicePower(), kD2);
    EXPECT_EQ(Ext()->IdleRequest, nullptr);
    ASSERT_EQ(system->Wake(), STATUS_SUCCESS);
    EXPECT_EQ(DevicePower(), kD0);
}

TEST_F(PowerT, WmiIdleEnableSuspendsResumesAndIsStored) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    std::vector<std::uint8_t> data;
    ASSERT_EQ(system->WmiQueryDataBlock(Port(), kPowerDeviceEnable, 0, 4, data), STATUS_SUCCESS);
    EXPECT_EQ(data, std::vector<std::uint8_t>{0});

    // On while no handle is open: the device suspends (D2, it may wake).
    ASSERT_EQ(system->WmiSetDataItem(Port(), kPowerDeviceEnable, 0, 1, {1}), STATUS_SUCCESS);
    system->RunPending();
    EXPECT_EQ(DevicePower(), kD2);
    EXPECT_EQ(Registry("DeviceEnable"), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    ASSERT_EQ(system->WmiQueryDataBlock(Port(), kPowerDeviceEnable, 0, 1, data), STATUS_SUCCESS);
    EXPECT_EQ(data, std::vector<std::uint8_t>{1});

    // Off while suspended: back to D0 at once.
    ASSERT_EQ(system->WmiSetDataBlock(Port(), kPowerDeviceEnable, 0, {0}), STATUS_SUCCESS);
    EXPECT_EQ(DevicePower(), kD0);
    EXPECT_EQ(Registry("DeviceEnable"), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    // On with a handle open: stays in D0 until the close.
    HandleT h = OpenOrFail();
    ASSERT_EQ(system->WmiSetDataItem(Port(), kPowerDeviceEnable, 0, 1, {1}), STATUS_SUCCESS);
    system->RunPending();
    EXPECT_EQ(DevicePower(), kD0);
    h.Close();
    system->RunPending();
    EXPECT_EQ(DevicePower(), kD2);
}

TEST_F(PowerT, WmiRequestsWithBadArguments) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    const GUID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> method;
    struct CaseT {
        const char* name;
        std::int32_t status;
        std::int32_t expected;
    };
    const CaseT cases[] = {
        {"query instance 1", system->WmiQueryDataBlock(Port(), kPowerDeviceEnable, 1, 4, data),
         STATUS_WMI_INSTANCE_NOT_FOUND},
        {"query without buffer", system->WmiQueryDataBlock(Port(), kPowerDeviceEnable, 0, 0, data),
         STATUS_BUFFER_TOO_SMALL},
        {"query unknown block", system->WmiQueryDataBlock(Port(), other, 0, 4, data),
         STATUS_WMI_GUID_NOT_FOUND},
        {"set block of 2 bytes", system->WmiSetDataBlock(Port(), kPowerDeviceEnable, 0, {1, 0}),
         STATUS_INFO_LENGTH_MISMATCH},
        {"set block of 0 bytes", system->WmiSetDataBlock(Port(), kPowerDeviceEnable, 0, {}),
         STATUS_INFO_LENGTH_MISMATCH},
        {"set item 2", system->WmiSetDataItem(Port(), kPowerDeviceEnable, 0, 2, {1}),
         STATUS_WMI_ITEMID_NOT_FOUND},
        {"set item of 2 bytes", system->WmiSetDataItem(Port(), kPowerDeviceEnable, 0, 1, {1, 0}),
         STATUS_INFO_LENGTH_MISMATCH},
        {"method", system->WmiExecuteMethod(Port(), kPowerDeviceEnable, 0, 1, method, 4),
         STATUS_INVALID_DEVICE_REQUEST},
        {"events", system->WmiFunctionControl(Port(), kPowerDeviceEnable, true, true),
         STATUS_INVALID_DEVICE_REQUEST},
        {"collection", system->WmiFunctionControl(Port(), kPowerDeviceEnable, false, true),
         STATUS_INVALID_DEVICE_REQUEST},
    };
    for (const CaseT& c : cases)
        EXPECT_EQ(c.status, c.expected) << c.name;
    // None of them changed the setting.
    EXPECT_EQ(Ext()->IdleEnable, 0);
    EXPECT_EQ(DevicePower(), kD0);

    // A request for another device passes down to it.
    EXPECT_EQ(system->WmiQueryDataBlock(Port(), kPowerDeviceEnable, 0, 4, data, Port().Pdo()),
              STATUS_NOT_SUPPORTED);
}

TEST_F(PowerT, SystemSleepChoosesTheDeviceStateAndWakeRestoresD0) {
    struct CaseT {
        bool remoteWakeup;
        int system;
        int device;
    };
    const CaseT cases[] = {
        {true, PowerSystemSleeping1, kD2}, // armed, within the wake state: device wake D2
        {true, PowerSystemSleeping3, kD2},
        {true, PowerSystemHibernate, kD3},  // deeper than the system wake state
        {false, PowerSystemSleeping3, kD3}, // no wait-wake
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << c.remoteWakeup << " S" << c.system - 1);
        UseWdm(0x20);
        device->remoteWakeup = c.remoteWakeup;
        ASSERT_EQ(Start(), STATUS_SUCCESS);
        EXPECT_EQ(Port().WaitWakePending(), c.remoteWakeup);
        ASSERT_EQ(system->Sleep(c.system), STATUS_SUCCESS);
        EXPECT_EQ(DevicePower(), c.device);
        EXPECT_EQ(system->ReportedDevicePowerState(Port().TopDevice()), c.device);
        const std::uint32_t present = system->UserPresentCount();
        ASSERT_EQ(system->Wake(), STATUS_SUCCESS);
        EXPECT_EQ(DevicePower(), kD0);
        EXPECT_EQ(system->ReportedDevicePowerState(Port().TopDevice()), kD0);
        EXPECT_EQ(system->UserPresentCount(), present + 1);
    }
}

TEST_F(PowerT, SleepEndsTheStreamsBeforeTheDeviceLeavesD0) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    HandleT h = OpenOrFail();
    SelectFourPipes(h);
    const LONG references = Ext()->RemoveLock.IoCount;
    for (std::uint32_t index : {0u, 2u}) {
        const auto start = StreamStart(index, 64, 3, 512);
        ASSERT_EQ(h.Control(IOCTL_ZDUSB_START_STREAM, &start, sizeof(start), nullptr, 0).status,
                  STATUS_SUCCESS);
    }
    PDEVICE_EXTENSION ext = Ext();
    int streamsAtSuspend = -1;
    device->onSuspend = [&](bool suspended) {
        if (suspended)
            streamsAtSuspend = ext->Gate.Streams;
    };
    ASSERT_EQ(system->Sleep(PowerSystemSleeping3), STATUS_SUCCESS);
    EXPECT_EQ(streamsAtSuspend, 0);
    EXPECT_EQ(DevicePower(), kD2);
    // The gate gave its remove-lock reference back.
    EXPECT_EQ(ext->RemoveLock.IoCount, references);
    EXPECT_EQ(h.Query(IOCTL_ZDUSB_STREAM_STOP_PENDING, 0).second, 0u);
    ASSERT_EQ(system->Wake(), STATUS_SUCCESS);
    const auto start = StreamStart(0, 64, 3, 512);
    EXPECT_EQ(h.Control(IOCTL_ZDUSB_START_STREAM, &start, sizeof(start), nullptr, 0).status,
              STATUS_SUCCESS);
}

TEST_F(PowerT, RemoteWakeupBringsTheDeviceBackToD0) {
    // Before WDM 1.10 the request for D0, made at raised IRQL, goes down
    // from a work item.
    for (std::uint8_t minor : {0x20, 0x00}) {
        SCOPED_TRACE(minor);
        UseWdm(minor);
        ASSERT_EQ(Start(), STATUS_SUCCESS);
        ASSERT_EQ(system->Sleep(PowerSystemSleeping3), STATUS_SUCCESS);
        ASSERT_EQ(DevicePower(), kD2);
        ASSERT_TRUE(Port().WaitWakePending());
        device->RemoteWakeup();
        system->RunPending();
        EXPECT_EQ(DevicePower(), kD0);
        EXPECT_FALSE(Port().WaitWakePending());
    }
}

TEST_F(PowerT, APowerRequestWithoutPoolIsRefused) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    system->FailPoolAllocations(0, 1);
    EXPECT_EQ(system->Sleep(PowerSystemSleeping3), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(DevicePower(), kD0);
}

} // namespace
