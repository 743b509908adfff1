#include "ZDUSBPipeStream.h"

namespace {

constexpr int kBadArgument = -100;
constexpr int kNotRunning = -105;
constexpr int kDriverNotOpen = -200;
constexpr std::uint32_t kTransfersInFlight = 2;

} // namespace

int ZDUSB_PipeStream::Start() {
    if (!owner || !owner->IsDriverOpen())
        return kDriverNotOpen;
    if (running)
        return kNotRunning;
    const std::uint32_t params[4] = {static_cast<std::uint32_t>(pipe), transferSize,
                                     kTransfersInFlight, ringSize};
    int r = owner->SendUSBCommand(IOCTL_ZDUSB_START_STREAM, params, sizeof params, nullptr, 0,
                                  nullptr, "StartStreaming failed.");
    if (r == 0)
        running = true;
    return r;
}

int ZDUSB_PipeStream::Stop(bool force) {
    if (!owner || !owner->IsDriverOpen())
        return kDriverNotOpen;
    if (!running && !force)
        return kNotRunning;
    const std::uint32_t index = static_cast<std::uint32_t>(pipe);
    int r = owner->SendUSBCommand(IOCTL_ZDUSB_STOP_STREAM, &index, sizeof index, nullptr, 0,
                                  nullptr, nullptr);
    if (r == 0)
        running = false;
    return r;
}

int ZDUSB_PipeStream::BufferOverflow() {
    if (!owner || !owner->IsDriverOpen())
        return kDriverNotOpen;
    if (!running)
        return kNotRunning;
    const std::uint32_t index = static_cast<std::uint32_t>(pipe);
    std::uint32_t flag = 0;
    int r = owner->SendUSBCommand(IOCTL_ZDUSB_STREAM_OVERFLOW, &index, sizeof index, &flag,
                                  sizeof flag, nullptr, "StreamBufferOverflow failed.");
    return r != 0 ? r : static_cast<int>(flag != 0);
}

int ZDUSB_PipeStream::CurrentDataCount() {
    if (!owner || !owner->IsDriverOpen())
        return kDriverNotOpen;
    if (!running)
        return kNotRunning;
    const std::uint32_t index = static_cast<std::uint32_t>(pipe);
    std::uint32_t count = 0;
    int r = owner->SendUSBCommand(IOCTL_ZDUSB_STREAM_DATA_COUNT, &index, sizeof index, &count,
                                  sizeof count, nullptr, nullptr);
    if (r != 0)
        return r;
    // A count beyond the int range cannot be a ring's content.
    return count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(count);
}

int ZDUSB_PipeStream::Read(void* buffer, std::uint32_t length, std::uint32_t* bytesRead) {
    if (!owner || !owner->IsDriverOpen())
        return kDriverNotOpen;
    if (!running)
        return kNotRunning;
    if (!buffer || length == 0)
        return kBadArgument;
    const std::uint32_t index = static_cast<std::uint32_t>(pipe);
    DWORD n = 0;
    int r = owner->SendUSBCommand(IOCTL_ZDUSB_READ_STREAM, &index, sizeof index, buffer, length, &n,
                                  "StreamRead failed.");
    if (r == 0 && bytesRead)
        *bytesRead = n > length ? length : n;
    return r;
}
