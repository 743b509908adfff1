// Writes the seeds of frontend_r5 into a folder: EEPROM images the family's
// device class wrote into its model (an intact one, and one with a damaged
// second half) with calls on the model, and the model's replies to an open,
// a start and acquisition passes, recorded as the target's driver link reads
// them back (run the program on fuzz/corpus/frontend_r5 after a change of
// the device class, its model or the calls).
//   fuzz_seeds_frontend_r5 FOLDER
#include "../FrontendR5Calls.h"
#include "../ScriptedLink.h"
#include "Clock.h"
#include "Dialogs.h"
#include "SeedFolder.h"
#include "TempDir.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// The calls' choices and arguments, written into the seed as they are taken.
class ChoicesT {
public:
    ChoicesT(const std::vector<std::uint8_t>& bytes, std::string& seed)
        : bytes_(bytes.begin(), bytes.end()), seed_(seed) {}
    std::uint8_t Byte() {
        std::uint8_t b = 0;
        if (!bytes_.empty()) {
            b = bytes_.front();
            bytes_.pop_front();
        }
        seed_ += static_cast<char>(b);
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
    std::string& seed_;
};

bool failed = false;
int paths = 0;

std::string NewPath() {
    return "\\\\?\\usb#vid_1234&pid_5252#fuzz-seed-" + std::to_string(++paths);
}

// The image the device class writes: sealed empty, then channel data
// written through the device into the model.
std::vector<std::uint8_t> WrittenImage() {
    auto model = std::make_shared<R5DeviceModelT>();
    std::vector<std::uint8_t> blank(R5TestDeviceT::Length, 0);
    R5DeviceModelT::SealImage(blank);
    model->SetEEProm(blank);
    const std::string path = NewPath();
    ZDUSB::AttachDriverLink(path.c_str(), model);
    {
        R5TestDeviceT device;
        if (device.OpenDevice(path.c_str()) != 0) {
            std::fprintf(stderr, "the model's device did not open\n");
            failed = true;
        }
        device.SetMemLayoutVersion(2);
        device.SetChOffset(0, 0, 12);
        device.SetChOffset(1, 3, -7);
        device.SetChMultiplier(0, 1, 1.25f);
        device.SetChCalDate(1, 45000.5);
        device.SetChDCCoupling(1, true);
        device.SetChf_HP(0, 0, 1.5f);
        device.SetChf_LP(1, 0, 20000.0f);
    }
    ZDUSB::AttachDriverLink(path.c_str(), nullptr);
    return model->EEProm();
}

// Start both channels, let frames come, take them apart and read them.
const std::vector<std::uint8_t> kStream = {0, 0, 0,  1, 12, 20, 1, 0, 2, 40,
                                           0, 3, 40, 1, 7,  0,  4, 0, 4, 1};

// A seed on the model holding image: head 0 (bit 1: port expanders) and the
// image, then the calls.
void ModelSeed(const std::string& folder, const std::string& name,
               const std::vector<std::uint8_t>& image, bool expanders,
               const std::vector<std::uint8_t>& calls) {
    std::string seed(1, static_cast<char>(expanders ? 2 : 0));
    seed.append(image.begin(), image.end());
    auto model = std::make_shared<R5DeviceModelT>();
    model->SetEEProm(image);
    if (expanders) {
        model->AddI2CDevice(64);
        model->AddI2CDevice(65);
    }
    const std::string path = NewPath();
    ZDUSB::AttachDriverLink(path.c_str(), model);
    {
        R5TestDeviceT device;
        device.OpenDevice(path.c_str());
        ChoicesT choices(calls, seed);
        while (!choices.Empty())
            frontend_r5::Call(device, choices, [&](std::uint32_t n) { model->Produce(n); });
    }
    ZDUSB::AttachDriverLink(path.c_str(), nullptr);
    WriteFileBytes(folder + "/" + name, seed);
}

// A seed of replies: head 1, then the model's answers to the open and to
// the calls, interleaved with the calls' choices as the target reads them.
void ReplySeed(const std::string& folder, const std::string& name,
               const std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& calls) {
    std::string seed(1, static_cast<char>(1));
    auto model = std::make_shared<R5DeviceModelT>();
    model->SetEEProm(image);
    const std::string path = NewPath();
    // The registry keeps no link alive.
    const auto link = std::make_shared<fuzz::RecordingLinkT>(model, seed);
    ZDUSB::AttachDriverLink(path.c_str(), link);
    {
        R5TestDeviceT device;
        if (device.OpenDevice(path.c_str()) != 0) {
            std::fprintf(stderr, "%s: the model's device did not open\n", name.c_str());
            failed = true;
        }
        ChoicesT choices(calls, seed);
        while (!choices.Empty())
            frontend_r5::Call(device, choices, [&](std::uint32_t n) { model->Produce(n); });
        // The close's requests are no part of the seed.
        const std::size_t end = seed.size();
        device.StopDAQ(0);
        device.StopDAQ(1);
        seed.resize(end);
    }
    ZDUSB::AttachDriverLink(path.c_str(), nullptr);
    WriteFileBytes(folder + "/" + name, seed);
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> made = seeds::SeedFolder(argc, argv);
    if (!made)
        return 2;
    ManualClockT clock;
    SetClock(&clock);
    DialogService().OnUnanswered = [](const UnicodeString&) {};

    const std::vector<std::uint8_t> image = WrittenImage();
    std::vector<std::uint8_t> damaged = image;
    damaged[R5TestDeviceT::Length / 2 + R5TestDeviceT::OffsetsAt] ^= 0x5A;
    ModelSeed(*made, "image_stream", image, true, kStream);
    ModelSeed(*made, "image_damaged_half", damaged, false, {7, 0, 5, 16, 0, 0, 0, 6, 2, 64, 0});
    ModelSeed(*made, "image_channel_data", image, true,
              {9, 1 << 2 | 0, 20, 0, 10, 2 << 2 | 1, 0xE8, 0x03, 8, 3, 64, 0, 11, 1 << 2 | 0});
    ReplySeed(*made, "replies_open_stream", image, kStream);
    SetClock(nullptr);
    return failed ? 1 : 0;
}
