// User-mode access to one USB front end through the driver, and the join of
// USB access and the device interface from which the USB device classes derive.
//
// Requests reach the driver through a driver link: the device control entry
// of the device path that was opened. A device model registers its link under
// a path, so the whole road from a device class to the (model) hardware runs
// through the same control codes the driver serves.
#pragma once

#include "ZDDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// Control codes of the driver.
constexpr DWORD IOCTL_ZDUSB_GET_DEVICE_DESCRIPTOR = 0x222004;
constexpr DWORD IOCTL_ZDUSB_SELECT_INTERFACE = 0x222040;
constexpr DWORD IOCTL_ZDUSB_GET_FRAME_NUMBER = 0x222054;
constexpr DWORD IOCTL_ZDUSB_VENDOR_REQUEST = 0x222059;
constexpr DWORD IOCTL_ZDUSB_GET_DRIVER_VERSION = 0x222074;
constexpr DWORD IOCTL_ZDUSB_START_STREAM = 0x222084;
constexpr DWORD IOCTL_ZDUSB_STOP_STREAM = 0x222088;
constexpr DWORD IOCTL_ZDUSB_READ_STREAM = 0x22208E;
constexpr DWORD IOCTL_ZDUSB_STREAM_OVERFLOW = 0x222090;
constexpr DWORD IOCTL_ZDUSB_STREAM_DATA_COUNT = 0x222094;

// The input of IOCTL_ZDUSB_VENDOR_REQUEST; the data stage is the request's
// output buffer and its length is wLength.
struct _VENDOR_OR_CLASS_REQUEST_CONTROL {
    std::uint8_t direction = 0;   // 1: device to host, else host to device
    std::uint8_t requestType = 2; // 1 class, 2 vendor
    std::uint8_t recipient = 0;   // 0 device
    std::uint8_t reserved = 0;
    std::uint8_t request = 0;
    std::uint8_t padding = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
};
static_assert(sizeof(_VENDOR_OR_CLASS_REQUEST_CONTROL) == 10);

// The device control entry of one device: answers the driver's control codes.
// One handle at a time may be open on it.
class ZDUSBDriverLinkT {
public:
    virtual ~ZDUSBDriverLinkT() = default;
    // One synchronous control request; true on success with the number of
    // output bytes in returned. May be called from several threads.
    virtual bool DeviceIoControl(DWORD code, const void* in, DWORD inLength, void* out,
                                 DWORD outLength, DWORD& returned) = 0;

    std::atomic<bool> opened{false};
};

// Messages of the device classes, shown only at or above the threshold.
class DebugLogger {
public:
    virtual ~DebugLogger() = default;

    // Shows text (a message box captioned "Info " and the name) when level is
    // at least the verbosity threshold.
    void ShowMessage(const UnicodeString& text, int level) const;
    void SetVerbosity(int v) { verbosity = v; }
    int GetVerbosity() const { return verbosity; }
    const UnicodeString& GetName() const { return name; }

    // Where shown messages go (caption, text); nothing is shown without one.
    static std::function<void(const UnicodeString&, const UnicodeString&)> MessageSink;

protected:
    int verbosity = 5;
    UnicodeString name = "invalid";
};

class ZDUSB : public DebugLogger {
public:
    ZDUSB();
    ~ZDUSB() override;
    ZDUSB(const ZDUSB&) = delete;
    ZDUSB& operator=(const ZDUSB&) = delete;

    // Makes link answer opens of path (compared in lower case); a null link
    // removes the path. The registry keeps no link alive.
    static void AttachDriverLink(const AnsiString& path,
                                 const std::shared_ptr<ZDUSBDriverLinkT>& link);

    // Full open: driver, device descriptor, driver and firmware versions.
    // 0, -120 (driver), -132 (descriptor) or -123 (firmware).
    virtual int DoOpenDevice(const AnsiString& path);
    int ReOpenDevice() { return DoOpenDevice(devicePath); }
    // Opens the handle only: 0, -100 (path shorter than 8 characters) or -106.
    int DoOpenDriver(const AnsiString& path);
    // 0, -200 when not open.
    int DoCloseDriver();
    bool IsDriverOpen() const { return driverHandle != nullptr; }

    // One control request, tried up to three times: 0, -200 (not open) or
    // -106. With a failure text the third failure also closes the handle.
    int SendUSBCommand(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                       DWORD* returned, const char* failureText);

    // The 332-byte version block of the driver.
    int DoVersionRequest(std::uint8_t* block);
    // The current USB frame number (1 ms frames) of the device's bus; 0, or
    // the negative result of the failed request. Virtual so that a device
    // model can answer without a driver.
    virtual int GetCurrentFrameNumber(unsigned int& frame);
    // The 18-byte device descriptor.
    int GetDeviceDescriptor(std::uint8_t* descriptor);
    // idProduct and bcdDevice of the device descriptor; null outs are skipped.
    int ReadProductID(int* productID, int* release = nullptr);
    int SetUsbInterface(unsigned char interfaceNumber, unsigned char alternateSetting);

    int DoVendorRequest(const _VENDOR_OR_CLASS_REQUEST_CONTROL& control, void* data, DWORD length,
                        DWORD* transferred);
    int InVendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* data,
                        DWORD length, DWORD* transferred);
    int OutVendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                         const void* data, DWORD length, DWORD* transferred);
    int InVendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index);
    int OutVendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index);

    // Reads the firmware build, version numbers, date and information texts.
    int GetVersionFirmware();
    // Whether the firmware version is at least major.minor.build.
    bool FW_IsAtLeast(unsigned int major, unsigned int minor, unsigned int build) const;
    AnsiString GetFWDate() const { return fwDate; }
    AnsiString GetFWInfo() const { return fwInfo; }
    // "major.minor.build" of the driver.
    AnsiString GetDriverVersion() const;
    AnsiString GetDriverDate() const { return driverDate; }
    const AnsiString& GetDevicePath() const { return devicePath; }

protected:
    std::shared_ptr<ZDUSBDriverLinkT> driverHandle; // null: not open
    AnsiString devicePath;
    int driverMajor = 0;
    int driverMinor = 0;
    int driverBuild = 0;
    AnsiString driverDate;
    AnsiString driverVersionText;
    unsigned int fwMajor = 0;
    unsigned int fwMinor = 0;
    unsigned int fwBuild = 0;
    AnsiString fwInfo;
    AnsiString fwDate;
    int productID = 0;
    int deviceRelease = 0;
};

class ZDUSBDevice : public ZDUSB, public ZDDevice {
public:
    ZDUSBDevice();
    ~ZDUSBDevice() override;

    // Records the internal name, then opens the driver and configures the
    // device through DoOpenDevice; its result.
    int OpenDevice(const AnsiString& path) override;
};
