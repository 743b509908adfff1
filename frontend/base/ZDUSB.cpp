#include "ZDUSB.h"

#include "DateUtils.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace {

constexpr int kBadArgument = -100;
constexpr int kRequestFailed = -106;
constexpr int kDriverNotOpen = -200;

constexpr DWORD kVersionBlockSize = 332;
constexpr std::uint8_t kFirmwareRequest = 0xDF;

std::string Lower(const AnsiString& path) {
    std::string s = path.bytes();
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return s;
}

// Device paths and the links that answer them; the stand-in for finding and
// opening a device interface.
struct LinkRegistry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<ZDUSBDriverLinkT>> links;
};
LinkRegistry& Links() {
    static LinkRegistry registry;
    return registry;
}

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// The text up to the first zero byte, at most max characters.
AnsiString Text(const std::uint8_t* p, std::size_t size, std::size_t max) {
    std::size_t n = 0;
    while (n < size && n < max && p[n] != 0)
        ++n;
    return AnsiString(reinterpret_cast<const char*>(p), static_cast<int>(n));
}

} // namespace

std::function<void(const UnicodeString&, const UnicodeString&)> DebugLogger::MessageSink;

void DebugLogger::ShowMessage(const UnicodeString& text, int level) const {
    if (level >= verbosity && MessageSink)
        MessageSink(UnicodeString("Info ") + name, text);
}

ZDUSB::ZDUSB() {
    ShowMessage("New created.", 0);
}

ZDUSB::~ZDUSB() {
    if (IsDriverOpen()) {
        DoCloseDriver();
        ShowMessage("Destroyed active.", 0);
    } else {
        ShowMessage("Destroyed inactive.", 0);
    }
}

void ZDUSB::AttachDriverLink(const AnsiString& path,
                             const std::shared_ptr<ZDUSBDriverLinkT>& link) {
    LinkRegistry& r = Links();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (link)
        r.links[Lower(path)] = link;
    else
        r.links.erase(Lower(path));
}

int ZDUSB::DoOpenDriver(const AnsiString& path) {
    if (path.Length() < 8)
        return kBadArgument;
    if (IsDriverOpen())
        DoCloseDriver();
    devicePath = path;
    name = UnicodeString("ZDUSB ") + UnicodeString(path);

    std::shared_ptr<ZDUSBDriverLinkT> link;
    {
        LinkRegistry& r = Links();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.links.find(Lower(path));
        if (it != r.links.end())
            link = it->second.lock();
    }
    // The driver allows one handle per device.
    bool expected = false;
    if (link && !link->opened.compare_exchange_strong(expected, true))
        link.reset();
    Sleep(10);
    if (!link) {
        ShowMessage("Failed to open driver.", 3);
        return kRequestFailed;
    }
    driverHandle = std::move(link);
    return 0;
}

int ZDUSB::DoCloseDriver() {
    if (!driverHandle)
        return kDriverNotOpen;
    driverHandle->opened.store(false);
    driverHandle.reset();
    Sleep(10);
    return 0;
}

int ZDUSB::SendUSBCommand(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                          DWORD* returned, const char* failureText) {
    std::shared_ptr<ZDUSBDriverLinkT> link = driverHandle;
    if (!link)
        return kDriverNotOpen;
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD n = 0;
        if (link->DeviceIoControl(code, in, inLength, out, outLength, n)) {
            if (returned)
                *returned = n;
            return 0;
        }
    }
    // The failure text only decides whether the handle is closed; what is
    // shown is the system's reason.
    if (failureText) {
        if (verbosity <= 3 && MessageSink)
            MessageSink("GetLastError", "A device attached to the system is not functioning.");
        DoCloseDriver();
    }
    return kRequestFailed;
}

int ZDUSB::DoOpenDevice(const AnsiString& path) {
    if (DoOpenDriver(path) != 0)
        return -120;
    if (ReadProductID(&productID, &deviceRelease) != 0)
        return -132;
    std::uint8_t block[kVersionBlockSize] = {};
    // A failure closes the handle, so the firmware request below fails too.
    if (DoVersionRequest(block) == 0) {
        driverMajor = U16(block + 328);
        driverMinor = U16(block + 330);
        driverBuild = static_cast<int>(U32(block + 4));
        driverDate = Text(block + 264, 64, 63);
        driverVersionText = Text(block + 8, 256, 255);
    }
    if (GetVersionFirmware() != 0)
        return -123;
    return 0;
}

int ZDUSB::DoVersionRequest(std::uint8_t* block) {
    return SendUSBCommand(IOCTL_ZDUSB_GET_DRIVER_VERSION, nullptr, 0, block, kVersionBlockSize,
                          nullptr, "DoVersionRequest failed.");
}

int ZDUSB::GetCurrentFrameNumber(unsigned int& frame) {
    std::uint8_t b[4] = {};
    int r = SendUSBCommand(IOCTL_ZDUSB_GET_FRAME_NUMBER, nullptr, 0, b, 4, nullptr,
                           "GetCurrentFrameNumber failed.");
    if (r == 0)
        frame = U32(b);
    return r;
}

int ZDUSB::GetDeviceDescriptor(std::uint8_t* descriptor) {
    return SendUSBCommand(IOCTL_ZDUSB_GET_DEVICE_DESCRIPTOR, nullptr, 0, descriptor, 18, nullptr,
                          "GetDeviceDescriptor failed.");
}

int ZDUSB::ReadProductID(int* product, int* release) {
    std::uint8_t d[18] = {};
    int r = GetDeviceDescriptor(d);
    if (r != 0)
        return r;
    if (product)
        *product = U16(d + 10);
    if (release)
        *release = U16(d + 12);
    return 0;
}

int ZDUSB::SetUsbInterface(unsigned char interfaceNumber, unsigned char alternateSetting) {
    const std::uint8_t in[2] = {interfaceNumber, alternateSetting};
    return SendUSBCommand(IOCTL_ZDUSB_SELECT_INTERFACE, in, 2, nullptr, 0, nullptr,
                          "SetUsbInterface failed.");
}

int ZDUSB::DoVendorRequest(const _VENDOR_OR_CLASS_REQUEST_CONTROL& control, void* data,
                           DWORD length, DWORD* transferred) {
    return SendUSBCommand(IOCTL_ZDUSB_VENDOR_REQUEST, &control, sizeof control, data,
                          data ? length : 0, transferred, "DoVendorRequest failed.");
}

int ZDUSB::InVendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                           void* data, DWORD length, DWORD* transferred) {
    _VENDOR_OR_CLASS_REQUEST_CONTROL c;
    c.direction = 1;
    c.request = request;
    c.value = value;
    c.index = index;
    return DoVendorRequest(c, data, length, transferred);
}

int ZDUSB::OutVendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                            const void* data, DWORD length, DWORD* transferred) {
    _VENDOR_OR_CLASS_REQUEST_CONTROL c;
    c.direction = 0;
    c.request = request;
    c.value = value;
    c.index = index;
    // The data stage of an out request is only read.
    return DoVendorRequest(c, const_cast<void*>(data), length, transferred);
}

int ZDUSB::InVendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index) {
    return InVendorRequest(request, value, index, nullptr, 0, nullptr);
}

int ZDUSB::OutVendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index) {
    return OutVendorRequest(request, value, index, nullptr, 0, nullptr);
}

int ZDUSB::GetVersionFirmware() {
    std::uint8_t version[6] = {};
    int r = InVendorRequest(kFirmwareRequest, 1, 0, version, sizeof version, nullptr);
    if (r != 0)
        return r;
    fwBuild = U32(version);
    fwMajor = version[4];
    fwMinor = version[5];
    std::uint8_t date[32] = {};
    DWORD n = 0;
    r = InVendorRequest(kFirmwareRequest, 3, 0, date, sizeof date, &n);
    if (r != 0)
        return r;
    fwDate = Text(date, std::min<DWORD>(n, sizeof date), 31);
    std::uint8_t info[64] = {};
    r = InVendorRequest(kFirmwareRequest, 4, 0, info, sizeof info, &n);
    if (r != 0)
        return r;
    fwInfo = Text(info, std::min<DWORD>(n, sizeof info), 63);
    return 0;
}

bool ZDUSB::FW_IsAtLeast(unsigned int major, unsigned int minor, unsigned int build) const {
    return std::tie(fwMajor, fwMinor, fwBuild) >= std::tie(major, minor, build);
}

AnsiString ZDUSB::GetDriverVersion() const {
    return AnsiString(std::to_string(driverMajor) + "." + std::to_string(driverMinor) + "." +
                      std::to_string(driverBuild));
}

ZDUSBDevice::ZDUSBDevice() = default;
ZDUSBDevice::~ZDUSBDevice() = default;

int ZDUSBDevice::OpenDevice(const AnsiString& path) {
    ZDDevice::OpenDevice(path);
    return DoOpenDevice(path);
}
