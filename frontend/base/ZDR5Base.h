// The base of the second front-end family: 16-bit devices that start their
// acquisition on a known USB frame, so inputs of several devices can be aligned.
#pragma once

#include "ZDUSB.h"

class ZDR5Base : public ZDUSBDevice {
public:
    ZDR5Base();
    ~ZDR5Base() override;

    // The USB frame number (1 ms frames) at which the acquisition started.
    unsigned int GetStartFrame() const { return startFrame; }

protected:
    unsigned int startFrame = 0;
};
