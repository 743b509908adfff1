// URBs through the bus driver to a device model, in step mode and on the
// worker thread.
#include "KernelTestSupport.h"

#include "Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> gOrder{0};

// A transfer the test owns, as a driver's stream would: allocated request,
// completion routine that keeps it.
struct AsyncTransfer {
    URB urb{};
    PIRP irp = nullptr;
    std::atomic<bool> done{false};
    NTSTATUS status = STATUS_PENDING;
    KIRQL irql = 0xFF;
    std::thread::id thread;
    int order = -1;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(512);

    ~AsyncTransfer() {
        if (irp) {
            IoFreeIrp(irp);
        }
    }
    static NTSTATUS Done(PDEVICE_OBJECT, PIRP irp, PVOID context) {
        auto* t = static_cast<AsyncTransfer*>(context);
        t->status = irp->IoStatus.Status;
        t->irql = KeGetCurrentIrql();
        t->thread = std::this_thread::get_id();
        t->order = gOrder++;
        t->done = true;
        return STATUS_MORE_PROCESSING_REQUIRED;
    }
    void Start(PDEVICE_OBJECT device) {
        irp = IoAllocateIrp(device->StackSize, FALSE);
        PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
        next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
        next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
        next->Parameters.Others.Argument1 = &urb;
        IoSetCompletionRoutine(irp, Done, this, TRUE, TRUE, TRUE);
        IoCallDriver(device, irp);
    }
    void StartBulk(PDEVICE_OBJECT device, USBD_PIPE_HANDLE pipe) {
        UsbBuildInterruptOrBulkTransferRequest(
            &urb, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER), pipe, buffer.data(), nullptr,
            static_cast<ULONG>(buffer.size()), USBD_SHORT_TRANSFER_OK | USBD_TRANSFER_DIRECTION_IN,
            nullptr);
        Start(device);
    }
    ULONG Length() const { return urb.UrbBulkOrInterruptTransfer.TransferBufferLength; }
};

const USBD_PIPE_INFORMATION& PipeAt(const std::vector<std::uint8_t>& information, int index) {
    const auto* info = reinterpret_cast<const USBD_INTERFACE_INFORMATION*>(information.data());
    const USBD_PIPE_INFORMATION* pipes = info->Pipes;
    return pipes[index];
}

class BusTest : public ::testing::Test {
protected:
    ScopedManualClock clock;
    KernelSystemT system;
    std::shared_ptr<TinyModelT> model = std::make_shared<TinyModelT>();
    PDEVICE_OBJECT pdo = nullptr;
    std::vector<std::uint8_t> information;

    void SetUp() override {
        ASSERT_EQ(system.Port(1).Plug(model), STATUS_SUCCESS);
        pdo = system.Port(1).Pdo();
        ASSERT_NE(pdo, nullptr);
        ASSERT_EQ(system.Port(1).TopDevice(), pdo); // no driver serves the device
    }
    void Configure() { ASSERT_EQ(SelectFirstConfiguration(pdo, information), STATUS_SUCCESS); }
    USBD_PIPE_HANDLE BulkIn() { return PipeAt(information, 0).PipeHandle; }

    NTSTATUS Vendor(USHORT function, UCHAR request, bool in, std::vector<std::uint8_t>& data,
                    URB& urb, int timeoutMs = -1) {
        UsbBuildVendorRequest(&urb, function, sizeof(_URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                              (in ? USBD_TRANSFER_DIRECTION_IN : 0) | USBD_SHORT_TRANSFER_OK, 0,
                              request, 0x1234, 0x0002, data.empty() ? nullptr : data.data(),
                              nullptr, static_cast<ULONG>(data.size()), nullptr);
        return SubmitUrb(pdo, urb, timeoutMs);
    }
    NTSTATUS PipeRequest(USHORT function, USBD_PIPE_HANDLE pipe) {
        URB urb{};
        urb.UrbHeader.Function = function;
        urb.UrbHeader.Length = sizeof(_URB_PIPE_REQUEST);
        urb.UrbPipeRequest.PipeHandle = pipe;
        return SubmitUrb(pdo, urb);
    }
    NTSTATUS Internal(ULONG code, PVOID argument = nullptr) {
        KEVENT event;
        KeInitializeEvent(&event, NotificationEvent, FALSE);
        IO_STATUS_BLOCK iosb{};
        PIRP irp =
            IoBuildDeviceIoControlRequest(code, pdo, nullptr, 0, nullptr, 0, TRUE, &event, &iosb);
        IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = argument;
        if (IoCallDriver(pdo, irp) == STATUS_PENDING) {
            KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr);
        }
        return iosb.Status;
    }
};

TEST_F(BusTest, DescriptorRequestsAnswerFromTheModel) {
    struct Case {
        UCHAR type, index;
        USHORT language;
        ULONG length;
        NTSTATUS status;
        std::vector<std::uint8_t> start;
    };
    const Case cases[] = {
        {USB_DEVICE_DESCRIPTOR_TYPE, 0, 0, 18, STATUS_SUCCESS, {18, 1, 0, 2, 0xFF}},
        {USB_DEVICE_DESCRIPTOR_TYPE, 0, 0, 8, STATUS_SUCCESS, {18, 1}},
        {USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, 9, STATUS_SUCCESS, {9, 2, 55, 0, 1, 1}},
        {USB_STRING_DESCRIPTOR_TYPE, 1, 0x0409, 64, STATUS_SUCCESS, {8, 3, 'T', 0}},
        {USB_STRING_DESCRIPTOR_TYPE, 5, 0x0409, 64, STATUS_UNSUCCESSFUL, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> buffer(c.length);
        URB urb{};
        UsbBuildGetDescriptorRequest(&urb, sizeof(_URB_CONTROL_DESCRIPTOR_REQUEST), c.type, c.index,
                                     c.language, buffer.data(), nullptr, c.length, nullptr);
        EXPECT_EQ(SubmitUrb(pdo, urb), c.status);
        if (c.status == STATUS_SUCCESS) {
            EXPECT_EQ(urb.UrbHeader.Status, USBD_STATUS_SUCCESS);
            const ULONG length = urb.UrbControlDescriptorRequest.TransferBufferLength;
            EXPECT_EQ(length, std::min<ULONG>(c.length, buffer[0] == 9 ? 9 : buffer[0]));
            EXPECT_TRUE(std::equal(c.start.begin(), c.start.end(), buffer.begin()));
        } else {
            EXPECT_EQ(urb.UrbHeader.Status, USBD_STATUS_STALL_PID);
            EXPECT_EQ(urb.UrbControlDescriptorRequest.TransferBufferLength, 0u);
        }
    }
}

TEST_F(BusTest, SelectingTheConfigurationAndAnInterfaceDescribesThePipes) {
    USBD_CONFIGURATION_HANDLE configuration = 0;
    ASSERT_EQ(SelectFirstConfiguration(pdo, information, &configuration), STATUS_SUCCESS);
    const auto* info = reinterpret_cast<const USBD_INTERFACE_INFORMATION*>(information.data());
    EXPECT_EQ(info->Length, 56);
    EXPECT_EQ(info->Class, 0xFF);
    EXPECT_EQ(info->NumberOfPipes, 2u);
    EXPECT_NE(info->InterfaceHandle, 0u);
    const USBD_PIPE_INFORMATION& in = PipeAt(information, 0);
    const USBD_PIPE_INFORMATION& out = PipeAt(information, 1);
    EXPECT_EQ(in.EndpointAddress, 0x81);
    EXPECT_EQ(in.PipeType, UsbdPipeTypeBulk);
    EXPECT_EQ(in.MaximumPacketSize, 512);
    EXPECT_EQ(out.EndpointAddress, 0x02);
    EXPECT_NE(in.PipeHandle, 0u);
    EXPECT_NE(in.PipeHandle, out.PipeHandle);
    EXPECT_EQ(system.Port(1).Configuration(), 1);
    const USBD_PIPE_HANDLE oldIn = in.PipeHandle;

    // Alternate setting 1: other endpoints, new handles; the old ones are gone.
    std::vector<std::uint8_t> select(GET_SELECT_INTERFACE_REQUEST_SIZE(2));
    auto* urb = reinterpret_cast<PURB>(select.data());
    UsbBuildSelectInterfaceRequest(urb, static_cast<USHORT>(select.size()), configuration, 0, 1);
    ASSERT_EQ(SubmitUrb(pdo, *urb), STATUS_SUCCESS);
    const USBD_PIPE_INFORMATION* pipes = urb->UrbSelectInterface.Interface.Pipes;
    EXPECT_EQ(urb->UrbSelectInterface.Interface.Length, 56);
    EXPECT_EQ(pipes[0].EndpointAddress, 0x83);
    EXPECT_EQ(pipes[0].MaximumPacketSize, 64);
    EXPECT_EQ(pipes[1].PipeType, UsbdPipeTypeInterrupt);
    AsyncTransfer stale;
    stale.StartBulk(pdo, oldIn);
    system.RunPending();
    ASSERT_TRUE(stale.done);
    EXPECT_EQ(stale.status, STATUS_INVALID_PARAMETER);
    EXPECT_EQ(stale.urb.UrbHeader.Status, USBD_STATUS_INVALID_PIPE_HANDLE);

    // An alternate setting the device lacks leaves everything as it was.
    UsbBuildSelectInterfaceRequest(urb, static_cast<USHORT>(select.size()), configuration, 0, 7);
    EXPECT_EQ(SubmitUrb(pdo, *urb), STATUS_INVALID_PARAMETER);

    // The null configuration unconfigures the device.
    URB none{};
    UsbBuildSelectConfigurationRequest(&none, sizeof(_URB_SELECT_CONFIGURATION), nullptr);
    EXPECT_EQ(SubmitUrb(pdo, none), STATUS_SUCCESS);
    EXPECT_EQ(system.Port(1).Configuration(), 0);
    const std::vector<std::string> expected = {"attach", "configuration:1", "interface:0:1",
                                               "configuration:0"};
    EXPECT_EQ(model->Events(), expected);
}

TEST_F(BusTest, VendorAndClassRequestsCarryTheirSetupPacketAndDataStage) {
    struct Case {
        USHORT function;
        UCHAR request;
        bool in;
        std::size_t length;
        NTSTATUS status;
        USBD_STATUS usbd;
        ULONG transferred;
        const char* event;
    };
    const Case cases[] = {
        {URB_FUNCTION_VENDOR_DEVICE, 1, true, 64, STATUS_SUCCESS, 0, 5, "control:192:1:4660:2:64"},
        {URB_FUNCTION_VENDOR_DEVICE, 1, true, 3, STATUS_SUCCESS, 0, 3, "control:192:1:4660:2:3"},
        {URB_FUNCTION_VENDOR_INTERFACE, 2, false, 4, STATUS_SUCCESS, 0, 4, "control:65:2:4660:2:4"},
        {URB_FUNCTION_CLASS_ENDPOINT, 3, false, 0, STATUS_UNSUCCESSFUL, USBD_STATUS_STALL_PID, 0,
         "control:34:3:4660:2:0"},
        {URB_FUNCTION_VENDOR_OTHER, 9, true, 8, STATUS_UNSUCCESSFUL, USBD_STATUS_STALL_PID, 0,
         "control:195:9:4660:2:8"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data(c.length, 0x5A);
        URB urb{};
        EXPECT_EQ(Vendor(c.function, c.request, c.in, data, urb), c.status) << c.event;
        EXPECT_EQ(urb.UrbHeader.Status, c.usbd) << c.event;
        EXPECT_EQ(urb.UrbControlVendorClassRequest.TransferBufferLength, c.transferred) << c.event;
        EXPECT_EQ(model->Events().back(), c.event);
    }
    EXPECT_EQ(model->LastOut(), std::vector<std::uint8_t>(4, 0x5A));
}

TEST_F(BusTest, ARequestTheDeviceNeverAnswersTimesOutAtOnceUnderTheManualClock) {
    std::vector<std::uint8_t> data(8);
    URB urb{};
    // The wait times out (nothing can happen), the request is cancelled.
    EXPECT_EQ(Vendor(URB_FUNCTION_VENDOR_DEVICE, 4, true, data, urb, 1000), STATUS_CANCELLED);
    EXPECT_EQ(urb.UrbHeader.Status, USBD_STATUS_CANCELED);
    EXPECT_EQ(clock->MonotonicMicroseconds(), 0);
}

TEST_F(BusTest, BulkInTransfersWaitForDataAndCompleteInOrderAtDispatchLevel) {
    Configure();
    const std::uint32_t frame = system.Usb().Frame();
    model->QueueAtFrame(frame + 1, 0x81, {1, 2, 3});
    model->QueueAtFrame(frame + 2, 0x81, std::vector<std::uint8_t>(600, 7));
    AsyncTransfer first, second;
    first.StartBulk(pdo, BulkIn());
    second.StartBulk(pdo, BulkIn());
    system.RunPending();
    EXPECT_FALSE(first.done);
    EXPECT_FALSE(second.done);

    system.AdvanceFrames(1);
    ASSERT_TRUE(first.done);
    EXPECT_FALSE(second.done);
    EXPECT_EQ(first.status, STATUS_SUCCESS);
    EXPECT_EQ(first.Length(), 3u); // a short transfer
    EXPECT_EQ(first.buffer[2], 3);
    EXPECT_EQ(first.irql, DISPATCH_LEVEL);

    system.AdvanceFrames(1);
    ASSERT_TRUE(second.done);
    EXPECT_EQ(second.Length(), 512u); // cut to the transfer
    EXPECT_GT(second.order, first.order);
    EXPECT_EQ(system.Usb().Frame(), frame + 2);
}

TEST_F(BusTest, AStallHaltsTheEndpointUntilItsPipeIsReset) {
    Configure();
    model->StallNext(0x81);
    AsyncTransfer stalled, halted, after;
    stalled.StartBulk(pdo, BulkIn());
    system.RunPending();
    ASSERT_TRUE(stalled.done);
    EXPECT_EQ(stalled.status, STATUS_UNSUCCESSFUL);
    EXPECT_EQ(stalled.urb.UrbHeader.Status, USBD_STATUS_STALL_PID);

    model->Queue(0x81, {9});
    halted.StartBulk(pdo, BulkIn());
    system.RunPending();
    ASSERT_TRUE(halted.done);
    EXPECT_EQ(halted.urb.UrbHeader.Status, USBD_STATUS_ENDPOINT_HALTED);

    EXPECT_EQ(PipeRequest(URB_FUNCTION_RESET_PIPE, BulkIn()), STATUS_SUCCESS);
    EXPECT_EQ(model->Events().back(), "reset:129");
    after.StartBulk(pdo, BulkIn());
    system.RunPending();
    ASSERT_TRUE(after.done);
    EXPECT_EQ(after.status, STATUS_SUCCESS);
    EXPECT_EQ(after.buffer[0], 9);
}

TEST_F(BusTest, AbortAndCancelEndPendingTransfers) {
    Configure();
    AsyncTransfer a, b, c;
    a.StartBulk(pdo, BulkIn());
    b.StartBulk(pdo, BulkIn());
    c.StartBulk(pdo, BulkIn());
    system.RunPending();
    EXPECT_TRUE(IoCancelIrp(c.irp));
    ASSERT_TRUE(c.done);
    EXPECT_EQ(c.status, STATUS_CANCELLED);
    EXPECT_EQ(c.urb.UrbHeader.Status, USBD_STATUS_CANCELED);

    EXPECT_EQ(PipeRequest(URB_FUNCTION_ABORT_PIPE, BulkIn()), STATUS_SUCCESS);
    for (AsyncTransfer* t : {&a, &b}) {
        ASSERT_TRUE(t->done);
        EXPECT_EQ(t->status, STATUS_CANCELLED);
        EXPECT_EQ(t->Length(), 0u);
    }
    EXPECT_EQ(model->Events().back(), "cancelled:129");
    EXPECT_EQ(PipeRequest(URB_FUNCTION_ABORT_PIPE, 0xDEAD), STATUS_INVALID_PARAMETER);
}

TEST_F(BusTest, FrameNumberAndPortStatusAnswerAtOnce) {
    URB urb{};
    urb.UrbHeader.Function = URB_FUNCTION_GET_CURRENT_FRAME_NUMBER;
    urb.UrbHeader.Length = sizeof(_URB_GET_CURRENT_FRAME_NUMBER);
    system.AdvanceFrames(4);
    ASSERT_EQ(SubmitUrb(pdo, urb), STATUS_SUCCESS);
    EXPECT_EQ(urb.UrbGetCurrentFrameNumber.FrameNumber, 5u);
    ULONG status = 0;
    EXPECT_EQ(Internal(IOCTL_INTERNAL_USB_GET_PORT_STATUS, &status), STATUS_SUCCESS);
    EXPECT_EQ(status, USB_PORT_STATUS_CONNECT | USB_PORT_STATUS_ENABLE);
    // Unknown functions and short URBs are refused.
    urb.UrbHeader.Function = 0x7F;
    EXPECT_EQ(SubmitUrb(pdo, urb), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(urb.UrbHeader.Status, USBD_STATUS_INVALID_URB_FUNCTION);
    urb.UrbHeader.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    urb.UrbHeader.Length = 8;
    EXPECT_EQ(SubmitUrb(pdo, urb), STATUS_INVALID_PARAMETER);
}

TEST_F(BusTest, UnpluggingFailsPendingTransfersAndRemovesTheDevice) {
    Configure();
    AsyncTransfer pending;
    pending.StartBulk(pdo, BulkIn());
    system.RunPending();
    system.Port(1).Unplug();
    ASSERT_TRUE(pending.done);
    EXPECT_EQ(pending.status, STATUS_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(pending.urb.UrbHeader.Status, USBD_STATUS_DEVICE_GONE);
    EXPECT_EQ(model->Events().back(), "detach");
    EXPECT_FALSE(system.Port(1).IsConnected());
    EXPECT_EQ(system.Port(1).Pdo(), nullptr); // no driver held it: removed at once
}

TEST_F(BusTest, DisconnectFromTheModelRunsLater) {
    model->Link()->Disconnect();
    EXPECT_FALSE(system.Port(1).IsConnected()); // the device is off the bus at once
    EXPECT_NE(system.Port(1).Pdo(), nullptr);   // Plug and Play follows from the queue
    system.RunPending();
    EXPECT_EQ(system.Port(1).Pdo(), nullptr);
    EXPECT_EQ(model->Events().back(), "detach");
}

PIRP gIdleIrp = nullptr;
int gIdleCalls = 0;
KIRQL gIdleIrql = 0xFF;
NTSTATUS gIdleStatus = STATUS_PENDING;

VOID IdleCallback(PVOID) {
    ++gIdleCalls;
    gIdleIrql = KeGetCurrentIrql();
}

NTSTATUS IdleDone(PDEVICE_OBJECT, PIRP irp, PVOID) {
    gIdleStatus = irp->IoStatus.Status;
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS SubmitIdle(PDEVICE_OBJECT pdo, USB_IDLE_CALLBACK_INFO* info) {
    gIdleStatus = STATUS_PENDING;
    gIdleIrp = IoAllocateIrp(pdo->StackSize, FALSE);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(gIdleIrp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_IDLE_NOTIFICATION;
    next->Parameters.DeviceIoControl.Type3InputBuffer = info;
    IoSetCompletionRoutine(gIdleIrp, IdleDone, nullptr, TRUE, TRUE, TRUE);
    return IoCallDriver(pdo, gIdleIrp);
}

struct PowerResult {
    bool done = false;
    NTSTATUS status = STATUS_PENDING;
};

VOID PowerDone(PDEVICE_OBJECT, UCHAR, POWER_STATE, PVOID context, PIO_STATUS_BLOCK iosb) {
    auto* result = static_cast<PowerResult*>(context);
    result->done = true;
    result->status = iosb->Status;
}

TEST_F(BusTest, IdleNotificationCallsBackOnceAndEndsByCancel) {
    USB_IDLE_CALLBACK_INFO info{IdleCallback, nullptr};
    gIdleCalls = 0;
    EXPECT_EQ(SubmitIdle(pdo, &info), STATUS_PENDING);
    PIRP first = gIdleIrp;
    EXPECT_TRUE(system.Port(1).IdleNotificationPending());
    EXPECT_EQ(gIdleCalls, 0);
    system.RunPending();
    EXPECT_EQ(gIdleCalls, 1);
    EXPECT_EQ(gIdleIrql, PASSIVE_LEVEL);

    EXPECT_EQ(SubmitIdle(pdo, &info), STATUS_DEVICE_BUSY); // one at a time
    IoFreeIrp(gIdleIrp);
    EXPECT_TRUE(IoCancelIrp(first));
    EXPECT_EQ(gIdleStatus, STATUS_CANCELLED);
    IoFreeIrp(first);
    EXPECT_EQ(gIdleCalls, 1);

    // A device not in D0 refuses it.
    PowerResult result;
    POWER_STATE d2;
    d2.DeviceState = PowerDeviceD2;
    EXPECT_EQ(PoRequestPowerIrp(pdo, IRP_MN_SET_POWER, d2, PowerDone, &result, nullptr),
              STATUS_PENDING);
    EXPECT_TRUE(result.done);
    EXPECT_EQ(system.Port(1).DevicePowerState(), PowerDeviceD2);
    EXPECT_EQ(SubmitIdle(pdo, &info), STATUS_POWER_STATE_INVALID);
    IoFreeIrp(gIdleIrp);
}

TEST_F(BusTest, WaitWakeWaitsForRemoteWakeupAndDevicePowerReachesTheModel) {
    PowerResult wake;
    POWER_STATE s3;
    s3.SystemState = PowerSystemSleeping3;
    PIRP irp = nullptr;
    EXPECT_EQ(PoRequestPowerIrp(pdo, IRP_MN_WAIT_WAKE, s3, PowerDone, &wake, &irp), STATUS_PENDING);
    EXPECT_NE(irp, nullptr);
    EXPECT_TRUE(system.Port(1).WaitWakePending());
    EXPECT_FALSE(wake.done);

    POWER_STATE d2;
    d2.DeviceState = PowerDeviceD2;
    PowerResult set;
    PoRequestPowerIrp(pdo, IRP_MN_SET_POWER, d2, PowerDone, &set, nullptr);
    model->Link()->RemoteWakeup();
    EXPECT_FALSE(wake.done); // from the queue
    system.RunPending();
    EXPECT_TRUE(wake.done);
    EXPECT_EQ(wake.status, STATUS_SUCCESS);
    EXPECT_FALSE(system.Port(1).WaitWakePending());
    EXPECT_EQ(model->Events().back(), "suspend");

    // A device without remote wakeup refuses it.
    auto sleepy = std::make_shared<TinyModelT>(0x1234, 3, false);
    ASSERT_EQ(system.Port(2).Plug(sleepy), STATUS_SUCCESS);
    PowerResult refused;
    PoRequestPowerIrp(system.Port(2).Pdo(), IRP_MN_WAIT_WAKE, s3, PowerDone, &refused, nullptr);
    EXPECT_TRUE(refused.done);
    EXPECT_EQ(refused.status, STATUS_NOT_SUPPORTED);
}

TEST_F(BusTest, PortResetRestoresTheConfiguration) {
    Configure();
    EXPECT_EQ(Internal(IOCTL_INTERNAL_USB_RESET_PORT), STATUS_SUCCESS);
    const auto events = model->Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "port-reset");
    EXPECT_EQ(events.back(), "configuration:1");
    EXPECT_EQ(system.Port(1).PortResetCount(), 1);
    EXPECT_EQ(system.Port(1).Configuration(), 1);
}

TEST(BusPlugTest, PortsRefuseASecondDeviceAndAnUnrecognisedOne) {
    ScopedManualClock clock;
    KernelSystemT system(KernelRunModeT::Step, 3);
    auto model = std::make_shared<TinyModelT>();
    ASSERT_EQ(system.Port(1).Plug(model), STATUS_SUCCESS);
    EXPECT_EQ(system.Port(1).Plug(std::make_shared<TinyModelT>()), STATUS_DEVICE_BUSY);

    auto broken = std::make_shared<TinyModelT>();
    broken->failDeviceDescriptor = true;
    EXPECT_EQ(system.Port(2).Plug(broken), STATUS_UNSUCCESSFUL);
    EXPECT_FALSE(system.Port(2).IsConnected());
    EXPECT_EQ(broken->Events(), std::vector<std::string>({"attach", "detach"}));

    UsbHubT& hub = system.Usb().RootHub().AddHub(3, 4);
    EXPECT_EQ(system.Port(3).Plug(std::make_shared<TinyModelT>()), STATUS_DEVICE_BUSY);
    ASSERT_EQ(hub.Port(2).Plug(std::make_shared<TinyModelT>(0xABCD, 7)), STATUS_SUCCESS);
    EXPECT_EQ(hub.Port(2).InstanceId(), "USB\\VID_ABCD&PID_0007\\3.2");
    EXPECT_THROW(hub.Port(5), std::out_of_range);
}

TEST(BusWorkerTest, TransfersCompleteOnTheWorkerAndFramesFollowTheClock) {
    ScopedManualClock clock;
    KernelSystemT system(KernelRunModeT::Worker);
    auto model = std::make_shared<TinyModelT>();
    ASSERT_EQ(system.Port(1).Plug(model), STATUS_SUCCESS);
    PDEVICE_OBJECT pdo = system.Port(1).Pdo();
    std::vector<std::uint8_t> information;
    ASSERT_EQ(SelectFirstConfiguration(pdo, information), STATUS_SUCCESS);

    model->QueueAtFrame(11, 0x81, {4, 5});
    AsyncTransfer transfer;
    transfer.StartBulk(pdo, PipeAt(information, 0).PipeHandle);
    ASSERT_TRUE(system.WaitIdle());
    EXPECT_FALSE(transfer.done);
    EXPECT_EQ(system.Usb().Frame(), 1u);

    clock->AdvanceMs(10);
    ASSERT_TRUE(system.WaitIdle());
    EXPECT_EQ(system.Usb().Frame(), 11u);
    ASSERT_TRUE(transfer.done);
    EXPECT_EQ(transfer.Length(), 2u);
    EXPECT_NE(transfer.thread, std::this_thread::get_id());
    EXPECT_EQ(transfer.irql, DISPATCH_LEVEL);
}

// A device that takes one packet a frame (the frame's number, 4 bytes) once
// told to stream, and keeps at most four for the host, as a front end keeps
// a few blocks: a packet that finds no room is lost.
class FramePacketModelT : public TinyModelT {
public:
    static constexpr std::size_t kRoom = 4;

    void Stream() { streaming_ = true; }
    void OnFrame(std::uint32_t frame) override {
        TinyModelT::OnFrame(frame);
        if (!streaming_)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        if (waiting_.size() >= kRoom)
            ++lost_;
        else
            waiting_.push_back(frame);
    }
    UsbResultT BulkIn(std::uint8_t endpoint, std::uint8_t* data, std::uint32_t length,
                      std::uint32_t& transferred) override {
        if (endpoint != 0x81)
            return TinyModelT::BulkIn(endpoint, data, length, transferred);
        std::lock_guard<std::mutex> lock(mutex_);
        if (waiting_.empty())
            return UsbResultT::Nak;
        std::memcpy(data, &waiting_.front(), 4);
        waiting_.pop_front();
        transferred = 4;
        return UsbResultT::Ack;
    }
    std::uint64_t Lost() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lost_;
    }

private:
    std::atomic<bool> streaming_{false};
    std::mutex mutex_;
    std::deque<std::uint32_t> waiting_;
    std::uint64_t lost_ = 0;
};

// One bulk-in transfer that its completion routine sends again at once, as
// a driver's stream keeps its transfers with the bus; it collects the frame
// numbers that arrive.
class RepeatingTransferT {
public:
    RepeatingTransferT(PDEVICE_OBJECT device, USBD_PIPE_HANDLE pipe)
        : device_(device), pipe_(pipe), irp_(IoAllocateIrp(device->StackSize, FALSE)) {
        KeInitializeEvent(&ended_, NotificationEvent, FALSE);
        Send();
    }
    ~RepeatingTransferT() {
        stopping_ = true;
        IoCancelIrp(irp_);
        KeWaitForSingleObject(&ended_, Executive, KernelMode, FALSE, nullptr);
        IoFreeIrp(irp_);
    }
    RepeatingTransferT(const RepeatingTransferT&) = delete;
    RepeatingTransferT& operator=(const RepeatingTransferT&) = delete;

    std::vector<std::uint32_t> Frames() {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }

private:
    void Send() {
        UsbBuildInterruptOrBulkTransferRequest(
            &urb_, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER), pipe_, buffer_, nullptr, sizeof buffer_,
            USBD_SHORT_TRANSFER_OK | USBD_TRANSFER_DIRECTION_IN, nullptr);
        IoReuseIrp(irp_, STATUS_SUCCESS);
        PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp_);
        next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
        next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
        next->Parameters.Others.Argument1 = &urb_;
        IoSetCompletionRoutine(irp_, Done, this, TRUE, TRUE, TRUE);
        IoCallDriver(device_, irp_);
    }
    static NTSTATUS Done(PDEVICE_OBJECT, PIRP irp, PVOID context) {
        auto* t = static_cast<RepeatingTransferT*>(context);
        if (NT_SUCCESS(irp->IoStatus.Status) &&
            t->urb_.UrbBulkOrInterruptTransfer.TransferBufferLength == 4) {
            std::uint32_t frame;
            std::memcpy(&frame, t->buffer_, 4);
            std::lock_guard<std::mutex> lock(t->mutex_);
            t->frames_.push_back(frame);
        }
        if (NT_SUCCESS(irp->IoStatus.Status) && !t->stopping_)
            t->Send();
        else
            KeSetEvent(&t->ended_, IO_NO_INCREMENT, FALSE);
        return STATUS_MORE_PROCESSING_REQUIRED;
    }

    PDEVICE_OBJECT device_;
    USBD_PIPE_HANDLE pipe_;
    PIRP irp_;
    URB urb_{};
    std::uint8_t buffer_[512] = {};
    KEVENT ended_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::uint32_t> frames_;
};

// The real clock as a bus worker sees it that got no processor for a while:
// between two of its looks the time jumps.
class LateWorkerClockT : public RealClockT {
public:
    std::int64_t MonotonicMicroseconds() const override {
        return RealClockT::MonotonicMicroseconds() + ahead_.load();
    }
    void Jump(std::int64_t ms) { ahead_ += ms * 1000; }

private:
    std::atomic<std::int64_t> ahead_{0};
};

// A worker that comes late still delivers every frame it missed, offering
// the pending transfers after each as a host controller polls every frame:
// a device with room for a few packets loses none of them. Only a jump of a
// hand-driven clock delivers just its last second of frames.
TEST(BusWorkerTest, ALateWorkerDeliversTheFramesItMissedAndTheDeviceLosesNothing) {
    struct Case {
        const char* what;
        bool manual;
        std::int64_t jumpMs;
        std::uint32_t delivered; // frames of the jump that happen
    };
    const Case cases[] = {
        {"hand-driven clock, 300 ms at once", true, 300, 300},
        {"hand-driven clock, 5 s at once: its last second", true, 5000, 1001},
        {"real clock, the worker 3 s late", false, 3000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClockT manual;
        LateWorkerClockT late;
        SetClock(c.manual ? static_cast<ClockT*>(&manual) : &late);
        struct ClockBackT {
            ~ClockBackT() { SetClock(nullptr); }
        } clockBack;
        KernelSystemT system(KernelRunModeT::Worker);
        auto model = std::make_shared<FramePacketModelT>();
        ASSERT_EQ(system.Port(1).Plug(model), STATUS_SUCCESS);
        PDEVICE_OBJECT pdo = system.Port(1).Pdo();
        std::vector<std::uint8_t> information;
        ASSERT_EQ(SelectFirstConfiguration(pdo, information), STATUS_SUCCESS);
        RepeatingTransferT transfer(pdo, PipeAt(information, 0).PipeHandle);
        ASSERT_TRUE(system.WaitIdle());
        model->Stream();
        const std::uint32_t before = system.Usb().Frame();

        if (c.manual)
            manual.AdvanceMs(c.jumpMs);
        else
            late.Jump(c.jumpMs);
        const std::uint32_t jumpedTo = before + static_cast<std::uint32_t>(c.jumpMs);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && system.Usb().Frame() < jumpedTo)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GE(system.Usb().Frame(), jumpedTo);
        system.WaitIdle();

        // The frames of the jump came one after the other, each packet of
        // them to the host; under the real clock the frames after the jump
        // follow on.
        const std::vector<std::uint32_t> frames = transfer.Frames();
        ASSERT_FALSE(frames.empty());
        ASSERT_GE(frames.back(), jumpedTo) << model->Lost() << " packets lost in the device";
        const std::uint32_t first = jumpedTo - c.delivered + 1;
        std::size_t at = 0;
        while (at < frames.size() && frames[at] < first)
            ++at;
        ASSERT_EQ(frames.size() - at, frames.back() - first + 1u) << "frames missing";
        for (std::size_t i = at; i < frames.size(); ++i)
            ASSERT_EQ(frames[i], first + (i - at)) << "at " << i;
        EXPECT_EQ(model->Lost(), 0u);
        if (c.manual) {
            EXPECT_EQ(frames.front(), first);
        }
    }
}

} // namespace
