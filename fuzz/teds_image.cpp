// TEDS as the front ends deliver them: a 1-Wire chip's memory image (ROM and
// memory pages) or raw TEDS bits, decoded as the sensor import decodes them,
// then changed and written back as the calibration dialog does.
//
// Input: byte 0 bit 0 picks the form (0 chip image, 1 raw TEDS); bit 1 also
// writes changed calibration values back; the rest are the bytes.
#include "TEDS.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Decoded(BasicTEDSDataT& teds) {
    teds.get_manufacturer_string();
    teds.get_model_string();
    teds.get_pretty_model_string();
    teds.get_serial_number_string();
    teds.get_sensitivity();
    teds.get_calibration_date();
    teds.get_calibration_interval();
    teds.get_quantity_ID();
}

void Change(BasicTEDSDataT& teds) {
    teds.set_sensitivity(teds.get_sensitivity() * 1.01);
    teds.set_calibration_date(teds.get_calibration_date() + 30);
    teds.set_calibration_period(365);
    teds.set_calibration_initials("XYZ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool raw = (data[0] & 1) != 0;
    const bool write = (data[0] & 2) != 0;
    // An exact-size copy: a read past the bytes is a sanitizer error.
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    bytes.shrink_to_fit();
    const auto count = static_cast<std::uint32_t>(bytes.size());
    BasicTEDSDataT teds;
    if (raw) {
        if (!teds.assign(bytes.data(), count)) {
            return 0;
        }
        Decoded(teds);
        if (write) {
            Change(teds);
            if (teds.apply_changes(bytes.data(), count)) {
                BasicTEDSDataT again;
                again.assign(bytes.data(), count);
                Decoded(again);
            }
        }
        return 0;
    }
    std::unique_ptr<TEDS_MaximHardwareT> chip = TEDS_MaximHardwareT::create(bytes.data(), count);
    if (!chip) {
        return 0;
    }
    chip->data_is_ok();
    chip->serial_number();
    if (!teds.assign(chip.get())) {
        return 0;
    }
    Decoded(teds);
    if (write) {
        Change(teds);
        if (teds.apply_changes(chip.get())) {
            const std::vector<std::uint8_t> image = chip->hardware_buffer();
            auto again =
                TEDS_MaximHardwareT::create(image.data(), static_cast<std::uint32_t>(image.size()));
            BasicTEDSDataT decoded;
            if (again && decoded.assign(again.get())) {
                Decoded(decoded);
            }
        }
    }
    return 0;
}
