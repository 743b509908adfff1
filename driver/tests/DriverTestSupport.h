// Test fixtures of the driver: a small USB device whose every answer a test
// controls, and a kernel stand-in with the driver loaded and the calls a
// user-mode caller makes.
#pragma once

#include "Clock.h"
#include "KernelSystem.h"
#include "KernelUser.h"
#include "ZondarQ7.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// A device with one configuration: interface 0, alternate setting 0 with a
// bulk-in (0x81) and a bulk-out (0x02) pipe; alternate setting 1 adds an
// interrupt-in (0x83) and an isochronous-out (0x04) pipe. Bulk-in data is
// queued by the test, one block per transfer; an empty queue naks.
class TestDeviceT : public UsbDeviceModelT {
public:
    static constexpr std::uint16_t kVendor = 0x1234;
    static constexpr std::uint16_t kProduct = 0x0007;

    bool remoteWakeup = true;
    std::uint16_t bcdDevice = 0x0123;

    std::vector<std::uint8_t> DeviceDescriptor() const override {
        return {18,
                1,
                0x00,
                0x02,
                0,
                0,
                0,
                64,
                kVendor & 0xFF,
                kVendor >> 8,
                kProduct & 0xFF,
                kProduct >> 8,
                static_cast<std::uint8_t>(bcdDevice & 0xFF),
                static_cast<std::uint8_t>(bcdDevice >> 8),
                1,
                2,
                0,
                1};
    }

    std::vector<std::uint8_t> ConfigurationDescriptor() const override {
        std::vector<std::uint8_t> d = {
            9, 2, 0, 0, 1, 1, 0, static_cast<std::uint8_t>(0x80 | (remoteWakeup ? 0x20 : 0)), 50};
        auto iface = [&](std::uint8_t alt, std::uint8_t endpoints) {
            d.insert(d.end(), {9, 4, 0, alt, endpoints, 0xFF, 0, 0, 0});
        };
        auto endpoint = [&](std::uint8_t address, std::uint8_t type, std::uint16_t size) {
            d.insert(d.end(), {7, 5, address, type, static_cast<std::uint8_t>(size & 0xFF),
                               static_cast<std::uint8_t>(size >> 8), 1});
        };
        iface(0, 2);
        endpoint(0x81, 2, 512);
        endpoint(0x02, 2, 512);
        iface(1, 4);
        endpoint(0x81, 2, 512);
        endpoint(0x02, 2, 512);
        endpoint(0x83, 3, 64);
        endpoint(0x04, 1, 1024);
        d[2] = static_cast<std::uint8_t>(d.size() & 0xFF);
        d[3] = static_cast<std::uint8_t>(d.size() >> 8);
        return d;
    }

    std::vector<std::uint8_t> StringDescriptor(std::uint8_t index,
                                               std::uint16_t language) const override {
        (void)language;
        if (index == 0)
            return {4, 3, 0x09, 0x04};
        if (index == 1)
            return {10, 3, 'Z', 0, 'T', 0, 'e', 0, 's', 0};
        return {};
    }

    UsbResultT ControlTransfer(const UsbSetupPacketT& setup, std::uint8_t* data,
                               std::uint32_t& transferred) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (setup.Type() == 0) {
            if (nakStandard)
                return UsbResultT::Nak;
            if (setup.bRequest == 6 && (setup.wValue >> 8) == 2 && failConfigurationRead)
                return UsbResultT::Stall;
            return UsbResultT::Unhandled;
        }
        ControlRecordT record{setup, {}};
        if (!setup.IsIn() && data)
            record.out.assign(data, data + setup.wLength);
        controls.push_back(record);
        if (nakControl)
            return UsbResultT::Nak;
        if (stallRequests.count(setup.bRequest))
            return UsbResultT::Stall;
        if (setup.IsIn()) {
            const auto& reply = replies[setup.bRequest];
            transferred = static_cast<std::uint32_t>(reply.size() < setup.wLength ? reply.size()
                                                                                  : setup.wLength);
            if (transferred)
                std::memcpy(data, reply.data(), transferred);
        } else {
            transferred = setup.wLength;
        }
        return UsbResultT::Ack;
    }

    UsbResultT BulkIn(std::uint8_t endpoint, std::uint8_t* data, std::uint32_t length,
                      std::uint32_t& transferred) override {
        if (beforeBulkIn)
            beforeBulkIn(endpoint);
        std::lock_guard<std::mutex> lock(mutex_);
        ++inOffers[endpoint];
        if (stalled.count(endpoint))
            return UsbResultT::Stall;
        auto& queue = inQueue[endpoint];
        if (queue.empty())
            return UsbResultT::Nak;
        std::vector<std::uint8_t>& block = queue.front();
        transferred = static_cast<std::uint32_t>(block.size() < length ? block.size() : length);
        std::memcpy(data, block.data(), transferred);
        block.erase(block.begin(), block.begin() + transferred);
        if (block.empty())
            queue.pop_front();
        return UsbResultT::Ack;
    }

    UsbResultT BulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::uint32_t length,
                       std::uint32_t& accepted) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stalled.count(endpoint))
            return UsbResultT::Stall;
        auto& sink = outData[endpoint];
        sink.insert(sink.end(), data, data + length);
        accepted = length;
        return UsbResultT::Ack;
    }

    void OnAttach(UsbDeviceLinkT& link) override {
        std::lock_guard<std::mutex> lock(mutex_);
        link_ = &link;
    }
    void OnDetach() override {
        std::lock_guard<std::mutex> lock(mutex_);
        link_ = nullptr;
    }
    void OnTransfersCancelled(std::uint8_t endpoint) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++cancels[endpoint];
    }
    void OnEndpointReset(std::uint8_t endpoint) override {
        std::lock_guard<std::mutex> lock(mutex_);
        stalled.erase(endpoint);
        ++resets[endpoint];
    }
    void OnSuspend(bool suspended) override {
        if (onSuspend)
            onSuspend(suspended);
    }
    void OnSetInterface(std::uint8_t interfaceNumber, std::uint8_t alternate) override {
        std::lock_guard<std::mutex> lock(mutex_);
        (void)interfaceNumber;
        alternateSetting = alternate;
    }

    // Queues blocks for endpoint (each one transfer's data) and offers the
    // pending transfers again.
    void Queue(std::uint8_t endpoint, const std::vector<std::vector<std::uint8_t>>& blocks) {
        UsbDeviceLinkT* link;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& b : blocks)
                inQueue[endpoint].push_back(b);
            link = link_;
        }
        if (link)
            link->Kick();
    }
    std::size_t Waiting(std::uint8_t endpoint) {
        std::lock_guard<std::mutex> lock(mutex_);
        return inQueue[endpoint].size();
    }
    void Stall(std::uint8_t endpoint) {
        std::lock_guard<std::mutex> lock(mutex_);
        stalled.insert(endpoint);
    }
    void Unplug() {
        UsbDeviceLinkT* link;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            link = link_;
        }
        if (link)
            link->Disconnect();
    }
    void RemoteWakeup() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (link_)
            link_->RemoteWakeup();
    }
    template <class F> auto With(F f) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f();
    }

    struct ControlRecordT {
        UsbSetupPacketT setup;
        std::vector<std::uint8_t> out;
    };
    // Guarded by the model's lock (read through With while the bus may run).
    std::vector<ControlRecordT> controls;
    std::map<std::uint8_t, std::vector<std::uint8_t>> replies;
    std::set<std::uint8_t> stallRequests;
    bool nakControl = false;
    bool nakStandard = false;
    bool failConfigurationRead = false;
    std::map<std::uint8_t, std::deque<std::vector<std::uint8_t>>> inQueue;
    std::map<std::uint8_t, std::vector<std::uint8_t>> outData;
    std::set<std::uint8_t> stalled;
    std::map<std::uint8_t, int> inOffers;
    std::map<std::uint8_t, int> cancels;
    std::map<std::uint8_t, int> resets;
    int alternateSetting = -1;
    // Called when the bus device leaves D0 (true) or returns to it (false).
    std::function<void(bool)> onSuspend;
    // Called as a bulk-in transfer reaches the device (set before plugging).
    std::function<void(std::uint8_t)> beforeBulkIn;

private:
    mutable std::mutex mutex_;
    UsbDeviceLinkT* link_ = nullptr;
};

// The WMI data block that lets an idle device suspend.
inline const GUID kPowerDeviceEnable = {
    0x827C0A6F, 0xFEB0, 0x11D0, {0xBD, 0x26, 0x00, 0xAA, 0x00, 0xB7, 0xB3, 0x2A}};

// Bytes 0, 1, 2, ... from start, n of them.
inline std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t start = 0) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(start + i);
    return v;
}

// An open handle of the device, closed at the end of its scope.
class HandleT {
public:
    HandleT() = default;
    explicit HandleT(KernelFileT* file) : file_(file) {}
    HandleT(HandleT&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
    HandleT& operator=(HandleT&& other) noexcept {
        Close();
        file_ = other.file_;
        other.file_ = nullptr;
        return *this;
    }
    ~HandleT() { Close(); }
    std::int32_t Close() {
        std::int32_t status = 0;
        if (file_)
            status = KernelClose(file_);
        file_ = nullptr;
        return status;
    }
    KernelFileT* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }

    struct ResultT {
        std::int32_t status;
        std::uint32_t returned;
    };
    ResultT Control(std::uint32_t code, const void* in, std::uint32_t inLength, void* out,
                    std::uint32_t outLength) const {
        std::uint32_t returned = 0xFFFFFFFFu;
        std::int32_t status =
            KernelDeviceControl(file_, code, in, inLength, out, outLength, &returned);
        return {status, returned};
    }
    // A request whose input is one uint32.
    ResultT Control(std::uint32_t code, std::uint32_t value, void* out = nullptr,
                    std::uint32_t outLength = 0) const {
        return Control(code, &value, sizeof(value), out, outLength);
    }
    // A request whose answer is one uint32; status and value.
    std::pair<std::int32_t, std::uint32_t> Query(std::uint32_t code, std::uint32_t index) const {
        std::uint32_t value = 0xDEADBEEF;
        const ResultT r = Control(code, &index, sizeof(index), &value, sizeof(value));
        return {r.status, value};
    }

private:
    KernelFileT* file_ = nullptr;
};

// The driver loaded into a kernel stand-in in step mode, a manual clock, and
// one test device on root port 1. Pool allocations are checked at the end.
class DriverFixtureT : public ::testing::Test {
protected:
    static std::string HardwareId() { return "USB\\VID_1234&PID_0007"; }

    void SetUp() override {
        poolBefore_ = KernelSystemT::PoolAllocationsOutstanding();
        system = std::make_unique<KernelSystemT>(Mode());
        device = std::make_shared<TestDeviceT>();
    }

    void TearDown() override {
        system.reset();
        EXPECT_EQ(KernelSystemT::PoolAllocationsOutstanding(), poolBefore_) << "pool leak";
    }

    virtual KernelRunModeT Mode() const { return KernelRunModeT::Step; }

    std::int32_t LoadDriver() {
        return system->LoadDriver("zondarq7", &DriverEntry, {HardwareId()});
    }
    // Loads the driver and plugs the device; the status of the plug.
    std::int32_t Start() {
        if (!system->Driver("zondarq7")) {
            const std::int32_t loaded = LoadDriver();
            if (loaded != STATUS_SUCCESS)
                return loaded;
        }
        const std::int32_t status = Port().Plug(device);
        system->RunPending();
        return status;
    }
    UsbPortT& Port() { return system->Port(1); }
    std::string InstanceId() {
        return Port().InstanceIdFor(TestDeviceT::kVendor, TestDeviceT::kProduct);
    }
    // The driver's device extension (white box), null without a started driver.
    PDEVICE_EXTENSION Ext() {
        PDEVICE_OBJECT top = Port().TopDevice();
        if (!top || top == Port().Pdo())
            return nullptr;
        return Extension(top);
    }
    std::vector<KernelInterfaceT> Interfaces() {
        return KernelEnumerateInterfaces(GUID_CLASS_ZDUSB);
    }
    std::int32_t Open(HandleT& handle) {
        const auto list = Interfaces();
        if (list.empty())
            return STATUS_OBJECT_NAME_NOT_FOUND;
        KernelFileT* file = nullptr;
        const std::int32_t status = KernelOpen(list[0].path, &file);
        if (status == STATUS_SUCCESS)
            handle = HandleT(file);
        return status;
    }
    HandleT OpenOrFail() {
        HandleT h;
        EXPECT_EQ(Open(h), STATUS_SUCCESS);
        return h;
    }
    // Selects alternate setting 1 (four pipes).
    void SelectFourPipes(const HandleT& h) {
        const std::uint8_t select[2] = {0, 1};
        ASSERT_EQ(h.Control(IOCTL_ZDUSB_SELECT_INTERFACE, select, 2, nullptr, 0).status,
                  STATUS_SUCCESS);
    }
    int DevicePower() { return Port().DevicePowerState(); }

    // A Plug and Play request of minor to the top of the device's stack, as
    // the Plug and Play manager sends it; its status.
    std::int32_t SendPnp(UCHAR minor) {
        PDEVICE_OBJECT top = Port().TopDevice();
        PIRP irp = IoAllocateIrp(static_cast<CCHAR>(top->StackSize + 1), FALSE);
        IoSetNextIrpStackLocation(irp);
        irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
        PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
        next->MajorFunction = IRP_MJ_PNP;
        next->MinorFunction = minor;
        KEVENT done;
        KeInitializeEvent(&done, NotificationEvent, FALSE);
        IoSetCompletionRoutine(irp, SignalDone, &done, TRUE, TRUE, TRUE);
        IoCallDriver(top, irp);
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
        const NTSTATUS status = irp->IoStatus.Status;
        IoFreeIrp(irp);
        return status;
    }

    ScopedManualClock clock;
    std::unique_ptr<KernelSystemT> system;
    std::shared_ptr<TestDeviceT> device;

private:
    static NTSTATUS SignalDone(PDEVICE_OBJECT, PIRP, PVOID context) {
        KeSetEvent(static_cast<PKEVENT>(context), IO_NO_INCREMENT, FALSE);
        return STATUS_MORE_PROCESSING_REQUIRED;
    }
    std::int64_t poolBefore_ = 0;
};

// Stream start parameters.
inline ZDUSB_STREAM_START StreamStart(std::uint32_t index, std::uint32_t bytes,
                                      std::uint32_t transfers, std::uint32_t ring) {
    return ZDUSB_STREAM_START{index, bytes, transfers, ring};
}
