// User-mode access to one USB front end through the driver, and the join of
// USB access and the device interface from which the USB device classes derive.
#pragma once

#include "ZDDevice.h"

class ZDUSB {
public:
    ZDUSB();
    virtual ~ZDUSB();
    ZDUSB(const ZDUSB&) = delete;
    ZDUSB& operator=(const ZDUSB&) = delete;

    // The current USB frame number (1 ms frames) of the device's bus; 0, or
    // the negative result of the failed request. Virtual so that a device
    // model can answer without a driver.
    virtual int GetCurrentFrameNumber(unsigned int& frame);

    // Whether the firmware version is at least major.minor.build.
    bool FW_IsAtLeast(unsigned int major, unsigned int minor, unsigned int build) const;

protected:
    unsigned int fwMajor = 0;
    unsigned int fwMinor = 0;
    unsigned int fwBuild = 0;
};

class ZDUSBDevice : public ZDUSB, public ZDDevice {
public:
    ZDUSBDevice();
    ~ZDUSBDevice() override;
};
