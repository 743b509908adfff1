// Writes the seeds of frontend_services into a folder: service calls made on
// the USB front end's model, each seed the call choices and arguments and,
// where the device class asked for them, the model's replies as the target's
// driver link reads them (run the program on fuzz/corpus/frontend_services
// after a change of the calls or the model).
//   fuzz_seeds_frontend_services FOLDER
#include "../FrontendServiceCalls.h"
#include "../ScriptedLink.h"
#include "Clock.h"
#include "Dialogs.h"
#include "SeedFolder.h"
#include "TedsImage.h"
#include "TempDir.h"
#include "UsbFrontEndModel.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutCount(Bytes& out, std::uint32_t n) {
    if (n < fuzz::ScriptedLinkT::kWide) {
        out.push_back(static_cast<std::uint8_t>(n));
        return;
    }
    out.push_back(fuzz::ScriptedLinkT::kWide);
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
}

// Hands vendor requests and bulk transfers to the model and writes down each
// answer in the seed, as the target's link reads it back.
class RecordingLinkT : public ZDUSBDriverLinkT {
public:
    RecordingLinkT(UsbFrontEndModelT& model, Bytes& seed) : model_(model), seed_(seed) {
        model_.OnSetConfiguration(1);
        model_.OnSetInterface(0, 1);
    }

    bool DeviceIoControl(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                         DWORD& returned) override {
        const bool done = Answer(code, static_cast<const std::uint8_t*>(in), inLength,
                                 static_cast<std::uint8_t*>(out), outLength, returned);
        if (!done) {
            seed_.push_back(fuzz::ScriptedLinkT::kFailed);
            return false;
        }
        PutCount(seed_, returned);
        if (out)
            seed_.insert(seed_.end(), static_cast<std::uint8_t*>(out),
                         static_cast<std::uint8_t*>(out) + std::min(returned, outLength));
        return true;
    }

private:
    bool Answer(DWORD code, const std::uint8_t* input, DWORD inLength, std::uint8_t* data,
                DWORD outLength, DWORD& returned) {
        returned = 0;
        if (code == IOCTL_ZDUSB_VENDOR_REQUEST) {
            if (inLength != 10)
                return false;
            UsbSetupPacketT setup;
            setup.bmRequestType =
                static_cast<std::uint8_t>((input[0] == 1 ? 0x80 : 0) | input[1] << 5 | input[2]);
            setup.bRequest = input[4];
            setup.wValue = static_cast<std::uint16_t>(input[6] | input[7] << 8);
            setup.wIndex = static_cast<std::uint16_t>(input[8] | input[9] << 8);
            setup.wLength = static_cast<std::uint16_t>(outLength);
            std::uint32_t transferred = 0;
            if (model_.ControlTransfer(setup, data, transferred) != UsbResultT::Ack)
                return false;
            // An out request's data is not the device's reply.
            returned = setup.IsIn() ? transferred : 0;
            return true;
        }
        if (inLength < 4)
            return false;
        const std::uint8_t endpoint =
            UsbFrontEndModelT::EndpointOfPipe(static_cast<int>(Le32(input)));
        std::uint32_t n = 0;
        if (code == IOCTL_ZDUSB_BULK_READ || code == IOCTL_ZDUSB_READ_STREAM) {
            if (model_.BulkIn(endpoint, data, outLength, n) != UsbResultT::Ack)
                return false;
            returned = n;
            return true;
        }
        // The driver's stream of the pipe: started, empty, without overflow.
        if (code == IOCTL_ZDUSB_STREAM_DATA_COUNT || code == IOCTL_ZDUSB_STREAM_OVERFLOW ||
            code == IOCTL_ZDUSB_STREAM_STOP_PENDING) {
            if (!data || outLength < 4)
                return false;
            std::memset(data, 0, 4);
            returned = 4;
            return true;
        }
        if (code == IOCTL_ZDUSB_BULK_WRITE) {
            if (model_.BulkOut(endpoint, data, outLength, n) != UsbResultT::Ack)
                return false;
            return true;
        }
        return code == IOCTL_ZDUSB_START_STREAM || code == IOCTL_ZDUSB_STOP_STREAM ||
               code == IOCTL_ZDUSB_ABORT_PIPE || code == IOCTL_ZDUSB_RESET_PIPE;
    }

    UsbFrontEndModelT& model_;
    Bytes& seed_;
};

// The calls' choices and arguments, written into the seed as they are taken.
class ChoicesT {
public:
    ChoicesT(std::vector<std::uint8_t> bytes, Bytes& seed)
        : bytes_(bytes.begin(), bytes.end()), seed_(seed) {}
    std::uint8_t Byte() {
        std::uint8_t b = 0;
        if (!bytes_.empty()) {
            b = bytes_.front();
            bytes_.pop_front();
        }
        seed_.push_back(b);
        return b;
    }
    // Low byte first (the operands of | are not sequenced).
    std::uint16_t U16() {
        const std::uint8_t low = Byte();
        return static_cast<std::uint16_t>(low | Byte() << 8);
    }
    bool Empty() const { return bytes_.empty(); }

private:
    std::deque<std::uint8_t> bytes_;
    Bytes& seed_;
};

bool failed = false;

// One seed: the handle opened on firmware 2.0.430, then the calls.
void Seed(const std::string& folder, const std::string& name, UsbFrontEndModelT& model,
          const std::vector<std::uint8_t>& calls) {
    model.SetFirmware(2, 0, 430);
    Bytes seed = {0x00, 2, 0, 430 & 0xFF, 430 >> 8};
    const std::string path = "\\\\?\\usb#fuzzseeds#" + name;
    auto link = std::make_shared<RecordingLinkT>(model, seed);
    ZDUSB::AttachDriverLink(path.c_str(), link);
    {
        frontend_services::ServicesQ7 q(3);
        if (q.DoOpenDriver(path.c_str()) != 0) {
            std::fprintf(stderr, "%s: the model's handle did not open\n", name.c_str());
            failed = true;
        }
        q.SetFirmware(2, 0, 430);
        ChoicesT choices(calls, seed);
        while (!choices.Empty())
            frontend_services::Call(q, choices);
        // The close's requests are no part of the seed.
        const std::size_t end = seed.size();
        q.DoCloseDriver();
        seed.resize(end);
    }
    ZDUSB::AttachDriverLink(path.c_str(), nullptr);
    WriteFileBytes(folder + "/" + name, std::string(seed.begin(), seed.end()));
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> made = seeds::SeedFolder(argc, argv);
    if (!made)
        return 2;
    ManualClockT clock;
    SetClock(&clock);
    DialogService().OnUnanswered = [](const UnicodeString&) {};

    // Calls: choice, argument byte, then what the call takes besides.
    {
        UsbFrontEndModelT model;
        Seed(*made, "properties", model,
             {0, 1 << 2 | 0, 1, 0, 2, 1 << 2 | 1, 3, 2 << 2 | 0, 3, 0 << 2 | 1, 4, 4 | 0, 4, 1});
    }
    {
        // A sensor on channel 0 whose TEDS chip answers: the check finds it,
        // reads the chip and reports the contents.
        UsbFrontEndModelT model;
        model.SetSensorValue(0, 300);
        model.SetTedsMemory(0, teds_image::DS2431(teds_image::Template25({})));
        std::vector<std::uint8_t> calls = {4, 4 | 0, 5, 4 | 0};
        for (int i = 0; i < 30; ++i) {
            calls.push_back(6);
            calls.push_back(0);
        }
        calls.insert(calls.end(), {7, 0, 7, 1, 8, 152});
        Seed(*made, "sensor_check", model, calls);
    }
    {
        UsbFrontEndModelT model;
        Seed(*made, "clock", model, {9, 0, 10, 0});
    }
    {
        UsbFrontEndModelT model;
        Bytes page(512);
        for (std::size_t i = 0; i < page.size(); ++i)
            page[i] = static_cast<std::uint8_t>(i * 7);
        model.SetSdPage(3, page);
        Seed(*made, "lines_and_sd", model, {11, 5,   0x07, 0x00, 12, 0,  0x00, 0x02, 3, 0,  12,
                                            0,  100, 0,    3,    0,  13, 16,   4,    0, 14, 0});
    }
    {
        UsbFrontEndModelT model;
        Seed(*made, "pipe_stream", model, {15, 0, 15, 3, 15, 2, 15, 4, 64, 15, 1});
    }
    SetClock(nullptr);
    return failed ? 1 : 0;
}
