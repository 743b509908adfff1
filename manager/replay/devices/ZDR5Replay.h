// The replay device of the 16-bit front ends (models R5 and R5m): the
// recorded samples are delivered unchanged as 16-bit frames.
#pragma once

#include "RingBuffer.h"
#include "ZDReplay.h"

#include <cstdint>

class ZDR5Replay : public ZDReplay {
public:
    using ChannelRecordT = AnalogChannelWithRB_T<short, 4, RingBufferWithMutexT<short>>;

    static constexpr unsigned char Channels = 2;

    explicit ZDR5Replay(std::uint32_t code);
    ~ZDR5Replay() override;

    using ZDDevice::GetData;
    // The recorded 16-bit samples as they are.
    int GetData(unsigned char ch, short* dst, unsigned int& count) override;

protected:
    using ZDReplay::ReadPass;
    int ReadPass(unsigned char ch, short* out, unsigned int wanted, unsigned int& got,
                 bool& hasData) override;

    ChannelRecordT channelRecords[Channels];
};
