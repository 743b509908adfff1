// The USB front end: float frames, switchable IEPE supply and TEDS detection.
#pragma once

#include "ZDUSB.h"

#include <memory>
#include <vector>

class ZDQ7 : public ZDUSBDevice {
public:
    ZDQ7();
    ~ZDQ7() override;

    // 1: float frames that still carry the gain (firmware before 2.0.411);
    // 2: float frames scaled to gain 1.
    int GetTransferMethod() override;

    // Switches the channel's IEPE supply; the state is stored only when the
    // device accepted it. -100 for a channel out of range.
    int SetIEPEActive(unsigned char ch, bool on);
    bool GetIEPEActive(unsigned char ch) const;
    int SetTEDSDetectionActive(unsigned char ch, bool on);
    bool GetTEDSDetectionActive(unsigned char ch) const;

protected:
    // The device request that switches the IEPE supply.
    virtual int SetChannelICP(int ch, unsigned char value);

private:
    std::vector<std::unique_ptr<AnalogChannelBaseT>> records;
    std::vector<bool> iepeOn;
    std::vector<bool> tedsDetection;
};
