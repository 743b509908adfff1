#include "ZDUSB.h"

#include <tuple>

namespace {
// What a driver request answers while no driver handle is open.
constexpr int kDriverNotOpen = -200;
} // namespace

ZDUSB::ZDUSB() = default;
ZDUSB::~ZDUSB() = default;

int ZDUSB::GetCurrentFrameNumber(unsigned int&) {
    // No driver is opened yet, so the request fails as it does on a closed
    // handle; the frame number is left untouched.
    return kDriverNotOpen;
}

bool ZDUSB::FW_IsAtLeast(unsigned int major, unsigned int minor, unsigned int build) const {
    return std::tie(fwMajor, fwMinor, fwBuild) >= std::tie(major, minor, build);
}

ZDUSBDevice::ZDUSBDevice() = default;
ZDUSBDevice::~ZDUSBDevice() = default;
