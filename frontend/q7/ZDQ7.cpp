#include "ZDQ7.h"

namespace {
constexpr unsigned char kChannels = 2;
constexpr unsigned char kGains = 4;
} // namespace

ZDQ7::ZDQ7() : iepeOn(kChannels, false), tedsDetection(kChannels, false) {
    channelCount = kChannels;
    gainCount = kGains;
    Init();
    for (unsigned char ch = 0; ch < kChannels; ++ch) {
        records.push_back(std::make_unique<AnalogChannelBaseT>(kGains));
        channels[ch] = records.back().get();
    }
}

ZDQ7::~ZDQ7() = default;

int ZDQ7::GetTransferMethod() {
    return FW_IsAtLeast(2, 0, 411) ? 2 : 1;
}

int ZDQ7::SetChannelICP(int, unsigned char) {
    // No vendor requests yet: the switch is accepted.
    return 0;
}

int ZDQ7::SetIEPEActive(unsigned char ch, bool on) {
    if (ch >= channelCount)
        return -100;
    int r = SetChannelICP(ch, on ? 1 : 0);
    if (r == 0)
        iepeOn[ch] = on;
    return r;
}

bool ZDQ7::GetIEPEActive(unsigned char ch) const {
    return ch < channelCount && iepeOn[ch];
}

int ZDQ7::SetTEDSDetectionActive(unsigned char ch, bool on) {
    if (ch >= channelCount)
        return -100;
    tedsDetection[ch] = on;
    return 0;
}

bool ZDQ7::GetTEDSDetectionActive(unsigned char ch) const {
    return ch < channelCount && tedsDetection[ch];
}
