// Driver entry, device creation, open and close, and the Plug and Play
// sequences a system sends.
#include "DriverTestSupport.h"

namespace {

class LifecycleT : public DriverFixtureT {};

TEST_F(LifecycleT, DriverEntryNeedsWdm10AndItsPool) {
    system->SetWdmVersion(0, 0x90);
    EXPECT_EQ(LoadDriver(), STATUS_UNSUCCESSFUL);
    system->SetWdmVersion(1, 0);
    system->FailPoolAllocations(0, 1);
    EXPECT_EQ(LoadDriver(), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(LoadDriver(), STATUS_SUCCESS);
}

TEST_F(LifecycleT, RegistersWmiForThePhysicalDeviceAndTheInterfaceAtStart) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    const auto registration = system->WmiRegistration(Port().TopDevice());
    ASSERT_TRUE(registration.has_value());
    ASSERT_EQ(registration->guids.size(), 1u);
    EXPECT_EQ(registration->guids[0], kPowerDeviceEnable);
    EXPECT_EQ(registration->instanceCounts[0], 1u);
    EXPECT_EQ(registration->regFlags, WMIREG_FLAG_INSTANCE_PDO);
    EXPECT_EQ(registration->pdo, Port().Pdo());
    EXPECT_EQ(registration->mofResourceName, u"MofResource");
    // The copy outlives DriverEntry's argument.
    EXPECT_EQ(registration->registryPath,
              u"\\REGISTRY\\MACHINE\\SYSTEM\\CurrentControlSet\\Services\\zondarq7");

    const auto list = Interfaces();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].instanceId, InstanceId());
    // Configured with the first interface; the start set the timeout.
    EXPECT_EQ(Port().Configuration(), 1);
    EXPECT_EQ(ZdGetTimeoutMs(Ext()), 1000);
}

TEST_F(LifecycleT, RegistryValuesAndTheirDefaults) {
    struct CaseT {
        const char* name;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> values;
        UCHAR wake;
        UCHAR idle;
    };
    const CaseT cases[] = {
        {"missing", {}, 1, 0},
        {"both set", {{"DeviceWakeEnable", {0, 0, 0, 0}}, {"DeviceEnable", {1, 0, 0, 0}}}, 0, 1},
        {"first byte only", {{"DeviceWakeEnable", {0, 1, 0, 0}}, {"DeviceEnable", {2}}}, 0, 2},
        {"empty data", {{"DeviceWakeEnable", {}}, {"DeviceEnable", {}}}, 1, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        device = std::make_shared<TestDeviceT>();
        for (const auto& [name, data] : c.values)
            system->SetRegistryValue(InstanceId(), name, REG_DWORD, data);
        ASSERT_EQ(Start(), STATUS_SUCCESS);
        ASSERT_NE(Ext(), nullptr);
        EXPECT_EQ(Ext()->WakeEnable, c.wake);
        EXPECT_EQ(Ext()->IdleEnable, c.idle);
        Port().Unplug();
        system->RunPending();
        for (const auto& [name, data] : c.values)
            system->DeleteRegistryValue(InstanceId(), name);
    }
}

TEST_F(LifecycleT, AddDeviceAndStartFailuresLeaveNoDriverBehind) {
    ASSERT_EQ(LoadDriver(), STATUS_SUCCESS);
    system->FailDeviceKeyOpen(STATUS_ACCESS_DENIED);
    EXPECT_EQ(Port().Plug(device), STATUS_ACCESS_DENIED);
    EXPECT_EQ(Port().TopDevice(), Port().Pdo());
    EXPECT_TRUE(Interfaces().empty());
    system->FailDeviceKeyOpen(0);

    // A start that cannot read the configuration fails with that status.
    device->failConfigurationRead = true;
    EXPECT_EQ(system->Enable(Port()), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(Port().TopDevice(), Port().Pdo());
    EXPECT_TRUE(Interfaces().empty());

    device->failConfigurationRead = false;
    EXPECT_EQ(system->Enable(Port()), STATUS_SUCCESS);
    EXPECT_EQ(Interfaces().size(), 1u);
}

TEST_F(LifecycleT, CreationAndStartRunOutOfPoolAtEveryStep) {
    ASSERT_EQ(LoadDriver(), STATUS_SUCCESS);
    // Each allocation of the creation and the start in turn fails; whatever
    // was taken so far is given back, and the device works once the pool does.
    for (std::uint32_t after = 0;; ++after) {
        SCOPED_TRACE(after);
        ASSERT_LT(after, 200u);
        system->FailPoolAllocations(after, 1);
        const std::int32_t status = after == 0 ? Port().Plug(device) : system->Enable(Port());
        system->FailPoolAllocations(0, 0);
        system->RunPending();
        if (status == STATUS_SUCCESS) {
            HandleT h = OpenOrFail();
            EXPECT_EQ(h.Control(IOCTL_ZDUSB_NOP_806, nullptr, 0, nullptr, 0).status,
                      STATUS_SUCCESS);
            break;
        }
        EXPECT_EQ(Port().TopDevice(), Port().Pdo());
        EXPECT_TRUE(Interfaces().empty());
    }
}

TEST_F(LifecycleT, InternalRequestsPassDownToTheBus) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb{};
    PDEVICE_OBJECT top = Port().TopDevice();
    PIRP irp = IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_USB_GET_PORT_STATUS, top, nullptr, 0,
                                             nullptr, 0, TRUE, &done, &iosb);
    ASSERT_NE(irp, nullptr);
    ULONG portStatus = 0;
    IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = &portStatus;
    if (IoCallDriver(top, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    EXPECT_EQ(iosb.Status, STATUS_SUCCESS);
    EXPECT_EQ(portStatus, USB_PORT_STATUS_CONNECT | USB_PORT_STATUS_ENABLE);
}

TEST_F(LifecycleT, OneHandleAtATime) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    HandleT first = OpenOrFail();
    HandleT second;
    EXPECT_EQ(Open(second), STATUS_ACCESS_DENIED);
    first.Close();
    EXPECT_EQ(Open(second), STATUS_SUCCESS);
}

TEST_F(LifecycleT, QueryAndCancelLeaveTheDeviceWorking) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    ASSERT_TRUE(Port().WaitWakePending());
    EXPECT_EQ(system->QueryStopThenCancel(Port()), STATUS_SUCCESS);
    EXPECT_EQ(Ext()->Power->PnpState, PnpWorking);
    EXPECT_EQ(system->QueryRemoveThenCancel(Port()), STATUS_SUCCESS);
    EXPECT_EQ(Ext()->Power->PnpState, PnpWorking);
    HandleT h = OpenOrFail();
    EXPECT_EQ(h.Control(IOCTL_ZDUSB_NOP_80B, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
}

TEST_F(LifecycleT, QueryRemoveKeepsWaitWakeWantedForTheCancel) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    ASSERT_TRUE(Port().WaitWakePending());
    EXPECT_EQ(system->QueryRemoveThenCancel(Port()), STATUS_SUCCESS);
    EXPECT_TRUE(Port().WaitWakePending());
}

TEST_F(LifecycleT, QueryRemoveWithOpenHandleIsRefusedOnlyBeforeWdm110) {
    struct CaseT {
        std::uint8_t minor;
        std::int32_t query;
    };
    for (const CaseT c : {CaseT{0x00, STATUS_DEVICE_BUSY}, CaseT{0x10, STATUS_SUCCESS},
                          CaseT{0x20, STATUS_SUCCESS}}) {
        SCOPED_TRACE(c.minor);
        system.reset();
        system = std::make_unique<KernelSystemT>(KernelRunModeT::Step);
        system->SetWdmVersion(1, c.minor);
        device = std::make_shared<TestDeviceT>();
        ASSERT_EQ(Start(), STATUS_SUCCESS);
        HandleT h = OpenOrFail();
        EXPECT_EQ(system->QueryRemoveThenCancel(Port()), c.query);
        EXPECT_EQ(Ext()->Power->PnpState, PnpWorking);
        EXPECT_EQ(h.Control(IOCTL_ZDUSB_NOP_806, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
    }
}

TEST_F(LifecycleT, DisableAndEnable) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    EXPECT_EQ(system->Disable(Port()), STATUS_SUCCESS);
    EXPECT_TRUE(Interfaces().empty());
    EXPECT_EQ(Port().TopDevice(), Port().Pdo());
    EXPECT_FALSE(Port().WaitWakePending());
    EXPECT_FALSE(system->WmiRegistration(Port().Pdo()).has_value());
    ASSERT_EQ(system->Enable(Port()), STATUS_SUCCESS);
    HandleT h = OpenOrFail();
    EXPECT_EQ(h.Control(IOCTL_ZDUSB_NOP_806, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
}

TEST_F(LifecycleT, RestartSelectsTheFirstInterfaceAndResetsTheTimeout) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    HandleT h = OpenOrFail();
    SelectFourPipes(h);
    const std::int32_t timeout = 250;
    ASSERT_EQ(h.Control(IOCTL_ZDUSB_SET_TIMEOUT, &timeout, 4, nullptr, 0).status, STATUS_SUCCESS);

    ASSERT_EQ(system->Restart(Port()), STATUS_SUCCESS);
    std::int32_t ms = 0;
    EXPECT_EQ(h.Control(IOCTL_ZDUSB_GET_TIMEOUT, nullptr, 0, &ms, 4).status, STATUS_SUCCESS);
    EXPECT_EQ(ms, 1000);
    std::uint8_t info[256] = {};
    ASSERT_EQ(h.Control(IOCTL_ZDUSB_GET_PIPE_INFO, nullptr, 0, info, sizeof(info)).status,
              STATUS_SUCCESS);
    EXPECT_EQ(reinterpret_cast<USBD_INTERFACE_INFORMATION*>(info)->NumberOfPipes, 2u);
}

TEST_F(LifecycleT, AStoppedDeviceKeepsItsInterfaceInformationButCannotSelect) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    HandleT h = OpenOrFail();
    SelectFourPipes(h);
    ASSERT_EQ(SendPnp(IRP_MN_QUERY_STOP_DEVICE), STATUS_SUCCESS);
    ASSERT_EQ(SendPnp(IRP_MN_STOP_DEVICE), STATUS_SUCCESS);
    EXPECT_EQ(Ext()->Power->PnpState, PnpStopped);
    EXPECT_EQ(Port().Configuration(), 0);

    const std::uint8_t select[2] = {0, 1};
    EXPECT_EQ(h.Control(IOCTL_ZDUSB_SELECT_INTERFACE, select, 2, nullptr, 0).status,
              STATUS_UNSUCCESSFUL);
    _DRIVER_VERSION version{};
    EXPECT_EQ(
        h.Control(IOCTL_ZDUSB_GET_DRIVER_VERSION, nullptr, 0, &version, sizeof(version)).status,
        STATUS_SUCCESS);
    std::int32_t ms = 0;
    EXPECT_EQ(h.Control(IOCTL_ZDUSB_GET_TIMEOUT, nullptr, 0, &ms, 4).status, STATUS_SUCCESS);
    std::uint8_t info[256] = {};
    const auto r = h.Control(IOCTL_ZDUSB_GET_PIPE_INFO, nullptr, 0, info, sizeof(info));
    EXPECT_EQ(r.status, STATUS_SUCCESS);
    EXPECT_EQ(reinterpret_cast<USBD_INTERFACE_INFORMATION*>(info)->NumberOfPipes, 4u);

    // A new start configures the device again.
    ASSERT_EQ(SendPnp(IRP_MN_START_DEVICE), STATUS_SUCCESS);
    EXPECT_EQ(Port().Configuration(), 1);
    EXPECT_EQ(h.Control(IOCTL_ZDUSB_SELECT_INTERFACE, select, 2, nullptr, 0).status,
              STATUS_SUCCESS);
}

TEST_F(LifecycleT, UsageNotificationsForSystemFilesAreRefused) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(system->DeviceUsageNotification(Port(), type, true), STATUS_UNSUCCESSFUL);
    }
}

TEST_F(LifecycleT, CapabilitiesAreNormalisedAndAllowSurpriseRemoval) {
    system->SetCapabilitiesHook([](DEVICE_CAPABILITIES& caps) {
        caps.DeviceState[PowerSystemWorking] = PowerDeviceD1;
        caps.DeviceState[PowerSystemSleeping1] = PowerDeviceD1;
        caps.DeviceD1 = 0;
        caps.DeviceWake = PowerDeviceD1;
        caps.WakeFromD1 = 0;
        caps.SurpriseRemovalOK = 0;
    });
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    DEVICE_CAPABILITIES caps{};
    caps.Size = sizeof(caps);
    caps.Version = 1;
    ASSERT_EQ(system->QueryCapabilities(Port(), &caps), STATUS_SUCCESS);
    EXPECT_EQ(caps.SurpriseRemovalOK, 1u);
    EXPECT_EQ(caps.DeviceState[PowerSystemWorking], PowerDeviceD0);
    EXPECT_EQ(caps.DeviceD1, 1u);
    EXPECT_EQ(caps.WakeFromD1, 1u);
    EXPECT_TRUE(Ext()->Power->CapabilitiesCached);
    EXPECT_EQ(Ext()->Power->Capabilities.DeviceWake, PowerDeviceD1);
}

TEST_F(LifecycleT, SurpriseRemovalWithOpenHandleAndRunningStreams) {
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    std::vector<std::u16string> removed;
    const std::uint32_t id = KernelRegisterInterfaceNotification(
        [&](const GUID& guid, const std::u16string& path, bool arrival) {
            if (guid == GUID_CLASS_ZDUSB && !arrival)
                removed.push_back(path);
        });
    HandleT h = OpenOrFail();
    SelectFourPipes(h);
    for (std::uint32_t index : {0u, 2u}) {
        const auto start = StreamStart(index, 64, 2, 1024);
        ASSERT_EQ(h.Control(IOCTL_ZDUSB_START_STREAM, &start, sizeof(start), nullptr, 0).status,
                  STATUS_SUCCESS);
    }
    PDEVICE_EXTENSION ext = Ext();
    ASSERT_EQ(ext->Gate.Streams, 2);

    Port().Unplug();
    system->RunPending();
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_TRUE(Interfaces().empty());
    // The streams ended; the device object waits for the handle.
    EXPECT_EQ(ext->Gate.Streams, 0);
    EXPECT_EQ(ext->Power->PnpState, PnpSurpriseRemoved);
    EXPECT_EQ(h.Query(IOCTL_ZDUSB_STREAM_STOP_PENDING, 0).first, STATUS_DELETE_PENDING);
    EXPECT_EQ(h.Control(IOCTL_ZDUSB_NOP_806, nullptr, 0, nullptr, 0).status, STATUS_DELETE_PENDING);

    EXPECT_EQ(h.Close(), STATUS_SUCCESS);
    system->RunPending();
    EXPECT_EQ(Port().TopDevice(), nullptr);
    KernelUnregisterInterfaceNotification(id);
}

} // namespace
