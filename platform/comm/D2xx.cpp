/*
 * Turns the FT_ calls into operations on a SerialPortT and keeps a table of open devices, keyed by
 * the device object's own address, which is the handle the caller gets. FT_OpenEx looks the
 * adapter up in the sysfs listing, opens its node and enters it in the table; the setters and
 * FT_Write find it there, and FT_Close takes it out. One lock guards the table and the two root
 * settings, and it is held for the lookup or change, not during serial I/O.
 */
#include "D2xx.h"

#include "SerialPort.h"
#include "SysfsTty.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

struct D2xxDeviceT {
    SerialPortT port;
    // The settings the port last accepted. The setters change a copy and store it here only after
    // SetLine succeeds, so baud rate and framing can be set in separate calls without undoing each
    // other.
    SerialLineT line;
};

struct D2xxStateT {
    std::mutex lock;
    std::string sysfsRoot = "/sys";
    std::string devDir = "/dev";
    std::map<FT_HANDLE, std::unique_ptr<D2xxDeviceT>> open;
};

// Never destroyed: device objects living in other static objects close
// their handles at exit.
D2xxStateT& State() {
    static D2xxStateT& state = *new D2xxStateT;
    return state;
}

// The device behind a handle, or null. The handle's device stays alive while
// the caller uses it: one handle is used by one thread at a time, and only
// FT_Close removes it.
D2xxDeviceT* Find(FT_HANDLE handle) {
    auto& s = State();
    std::lock_guard lock(s.lock);
    const auto it = s.open.find(handle);
    return it == s.open.end() ? nullptr : it->second.get();
}

} // namespace

void D2xxSetRoots(const std::string& sysfsRoot, const std::string& devDir) {
    auto& s = State();
    std::lock_guard lock(s.lock);
    s.sysfsRoot = sysfsRoot;
    s.devDir = devDir;
}

std::string D2xxSysfsRoot() {
    auto& s = State();
    std::lock_guard lock(s.lock);
    return s.sysfsRoot;
}

std::string D2xxDevDir() {
    auto& s = State();
    std::lock_guard lock(s.lock);
    return s.devDir;
}

FT_STATUS FT_OpenEx(void* arg, std::uint32_t flags, FT_HANDLE* handle) {
    if (handle == nullptr || arg == nullptr || flags != FT_OPEN_BY_DESCRIPTION)
        return FT_INVALID_PARAMETER;
    *handle = nullptr;
    const std::string description(static_cast<const char*>(arg));
    bool found = false;
    for (const SysfsTtyT& tty : ListSysfsTtys(D2xxSysfsRoot())) {
        if (tty.product != description)
            continue;
        found = true;
        // A failed try destroys the device, whose port then closes itself, and the loop goes on,
        // so a second adapter with the same product text still gets its turn.
        auto device = std::make_unique<D2xxDeviceT>();
        if (!device->port.Open(D2xxDevDir() + "/" + tty.name) ||
            !device->port.SetLine(device->line))
            continue;
        FT_HANDLE h = device.get();
        // The mutex is not recursive and the two root getters lock it too, so it is taken only now
        // that both have returned.
        auto& s = State();
        std::lock_guard lock(s.lock);
        s.open.emplace(h, std::move(device));
        *handle = h;
        return FT_OK;
    }
    return found ? FT_DEVICE_NOT_OPENED : FT_DEVICE_NOT_FOUND;
}

FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    D2xxDeviceT* d = Find(handle);
    if (d == nullptr)
        return FT_INVALID_HANDLE;
    SerialLineT line = d->line;
    line.baud = static_cast<int>(baudRate);
    if (baudRate > 1000000 || !d->port.SetLine(line))
        return FT_INVALID_BAUD_RATE;
    d->line = line;
    return FT_OK;
}

FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, unsigned char wordLength,
                                    unsigned char stopBits, unsigned char parity) {
    D2xxDeviceT* d = Find(handle);
    if (d == nullptr)
        return FT_INVALID_HANDLE;
    // Indexed by the FT_PARITY_ values, so the order must follow them: FT_PARITY_EVEN is 2 and
    // gives 'e'. The bound on parity below keeps the index within the five entries.
    static const char parities[] = {'n', 'o', 'e', 'm', 's'};
    if ((wordLength != FT_BITS_7 && wordLength != FT_BITS_8) ||
        (stopBits != FT_STOP_BITS_1 && stopBits != FT_STOP_BITS_2) || parity > FT_PARITY_SPACE)
        return FT_INVALID_PARAMETER;
    SerialLineT line = d->line;
    line.dataBits = wordLength;
    line.stopBits = stopBits == FT_STOP_BITS_2 ? 2 : 1;
    line.parity = parities[parity];
    if (!d->port.SetLine(line))
        return FT_IO_ERROR;
    d->line = line;
    return FT_OK;
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeout, std::uint32_t writeTimeout) {
    D2xxDeviceT* d = Find(handle);
    if (d == nullptr)
        return FT_INVALID_HANDLE;
    // 2147483647 is the largest int; a bigger value would turn negative in the casts below.
    if (readTimeout > 0x7FFFFFFF || writeTimeout > 0x7FFFFFFF)
        return FT_INVALID_PARAMETER;
    return d->port.SetTimeouts(static_cast<int>(readTimeout), static_cast<int>(writeTimeout))
               ? FT_OK
               : FT_IO_ERROR;
}

FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t bytesToWrite,
                   std::uint32_t* bytesWritten) {
    // Set before the checks, so the count is also defined when the handle or buffer is refused.
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    D2xxDeviceT* d = Find(handle);
    if (d == nullptr)
        return FT_INVALID_HANDLE;
    if (buffer == nullptr && bytesToWrite > 0)
        return FT_INVALID_PARAMETER;
    std::size_t written = 0;
    const bool ok = d->port.Write(buffer, bytesToWrite, written);
    if (bytesWritten != nullptr)
        *bytesWritten = static_cast<std::uint32_t>(written);
    return ok ? FT_OK : FT_IO_ERROR;
}

FT_STATUS FT_Close(FT_HANDLE handle) {
    // Taken out of the table under the lock but closed after its release, so a slow close holds up
    // no other handle.
    std::unique_ptr<D2xxDeviceT> device;
    {
        auto& s = State();
        std::lock_guard lock(s.lock);
        const auto it = s.open.find(handle);
        if (it == s.open.end())
            return FT_INVALID_HANDLE;
        device = std::move(it->second);
        s.open.erase(it);
    }
    device->port.Close();
    return FT_OK;
}
