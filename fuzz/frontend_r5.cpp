// The second front-end family's device class (frontend/base/ZDR5Base): what
// the device sends, taken apart by it. Byte 0 bit 0 chooses:
// - 0: the device's EEPROM image is the next 512 bytes of the input (the
//   rest zero), bit 1 adds the port expanders at address 64; the device
//   behind the driver is the family's model, which streams its ramp of
//   samples. The open checks both halves of the image, repairs the damaged
//   one and takes the channels' values from the intact one.
// - 1: every control request and pipe read is answered from the input (see
//   ScriptedLink.h), the open's too.
// Then up to 64 calls (see FrontendR5Calls.h): starts and stops, acquisition
// passes, reads of the channels' rings, EEPROM, I2C, port and RAM reads and
// channel data writes. Whatever the device sends, nothing crashes or hangs,
// no call writes past the buffer it was given, the counts the calls return
// stay within the buffers and the EEPROM mirror keeps its length.
#include "FrontendR5Calls.h"
#include "ScriptedLink.h"

#include "Clock.h"
#include "Dialogs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using frontend_r5::Check;

void Calls(R5TestDeviceT& device, fuzz::ByteStreamT& in, R5DeviceModelT* model) {
    for (int call = 0; call < frontend_r5::kCalls && !in.Empty(); ++call)
        frontend_r5::Call(device, in, [&](std::uint32_t frames) {
            if (model)
                model->Produce(frames);
        });
    Check(device.GetMirror().size() == R5TestDeviceT::Length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // Waits and time-outs pass at once.
    static ManualClockT clock;
    SetClock(&clock);
    DialogService().Reset();
    DialogService().OnUnanswered = [](const UnicodeString&) {};

    fuzz::ByteStreamT in(data, size);
    const std::uint8_t head = in.Byte();
    const std::string path = "\\\\?\\usb#vid_1234&pid_5252#fuzz-r5";
    if (head & 1) {
        fuzz::AttachedLinkT link(path, in);
        R5TestDeviceT device;
        device.OpenDevice(path.c_str());
        Calls(device, in, nullptr);
    } else {
        auto model = std::make_shared<R5DeviceModelT>();
        std::vector<std::uint8_t> image(R5TestDeviceT::Length, 0);
        in.Take(image.data(), image.size());
        model->SetEEProm(image);
        if (head & 2) {
            model->AddI2CDevice(64);
            model->AddI2CDevice(65);
        }
        ZDUSB::AttachDriverLink(path.c_str(), model);
        {
            R5TestDeviceT device;
            device.OpenDevice(path.c_str());
            Calls(device, in, model.get());
        }
        ZDUSB::AttachDriverLink(path.c_str(), nullptr);
    }
    DialogService().Reset();
    SetClock(nullptr);
    return 0;
}
