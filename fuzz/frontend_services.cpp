// The USB front end's service replies as its device class takes them apart:
// channel properties and gain switches, IEPE, the TEDS read state machine of
// the sensor check, the clock, the one-byte device lines, SD pages, the
// stream reset and the bulk-in pipe's stream requests. Every control request
// is answered from the input (see ScriptedLink.h).
//
// Input: byte 0 bit 0 opens the device whole (descriptor, versions,
// configuration block, all answered from the input), else only its handle,
// with the firmware version of bytes 1 to 4 (major, minor, build); bits 1-2
// the product type. Then up to 64 calls, each one byte choosing the service
// and a byte of arguments, followed by the replies it asks for.
// Whatever the replies, nothing crashes or hangs, no call writes past the
// buffer it was given, and the counts the calls return stay within the
// buffers; sensor states stay among those the check knows and TEDS contents
// within the chip's 152 bytes.
#include "FrontendServiceCalls.h"
#include "ScriptedLink.h"

#include "Clock.h"
#include "Dialogs.h"

#include <cstddef>
#include <cstdint>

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
    static const std::uint32_t products[4] = {3, 5, 6, 7};
    fuzz::AttachedLinkT link("\\\\?\\usb#fuzzservices#1", in);
    {
        frontend_services::ServicesQ7 q(products[(head >> 1) & 3]);
        if (head & 1) {
            q.DoOpenDevice(link.Path().c_str());
        } else if (q.DoOpenDriver(link.Path().c_str()) == 0) {
            const std::uint8_t major = in.Byte();
            const std::uint8_t minor = in.Byte();
            q.SetFirmware(major, minor, in.U16());
        }
        for (int call = 0; call < frontend_services::kCalls && !in.Empty(); ++call)
            frontend_services::Call(q, in);
        frontend_services::SensorStates(q);
    }
    DialogService().Reset();
    SetClock(nullptr);
    return 0;
}
