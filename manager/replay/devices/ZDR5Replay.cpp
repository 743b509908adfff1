#include "ZDR5Replay.h"

#include "HVKRecords.h"

#include <algorithm>

ZDR5Replay::ZDR5Replay(std::uint32_t code) : ZDReplay(code, Channels) {
    switch (code & 0xFFFFu) {
    case 0:
        shortDescr = "ZDR5m";
        descr = "Zondar R5m";
        aaCutOffFrequency = 1000.0;
        break;
    case 2:
        shortDescr = "ZDR5";
        descr = "Zondar R5";
        aaCutOffFrequency = 2000.0;
        break;
    default:
        SetPlaceholderNames();
        aaCutOffFrequency = 0.0;
        break;
    }
    gainCount = 4;
    maxSampleRate = 10240.0;
    adcSampleRate = 10000.0;
    ZDDevice::Init();
    for (unsigned char i = 0; i < Channels; ++i) {
        ChannelRecordT& c = channelRecords[i];
        channels[i] = &c;
        c.gainMultipliers.assign(4, 0.30517578125f);
        c.maxInput = 10000.0f;
        c.underloadFraction = 0.01f;
        c.fullScaleDigits = 32768;
        c.calibrationDate = -1.0;
        c.dcCoupling = false;
    }
    version = 1;
    serialNumber = 1;
    year = 4;
}

ZDR5Replay::~ZDR5Replay() = default;

int ZDR5Replay::GetData(unsigned char ch, short* dst, unsigned int& count) {
    return ReadShortFrame(ch, dst, count);
}

int ZDR5Replay::ReadPass(unsigned char ch, short* out, unsigned int wanted, unsigned int& got,
                         bool& hasData) {
    HVKChannelT* recorded = replayChannels[ch].recordedChannel;
    // A recorded channel of wider samples never writes past the room asked for.
    const std::uint32_t width = std::max<std::uint32_t>(recorded->GetSampleWidth(), 1);
    int n = static_cast<int>(std::min<std::uint64_t>(wanted, 2ull * wanted / width));
    recorded->ReadSamples(out, n, hasData);
    got = static_cast<unsigned int>(std::max(n, 0));
    return 0;
}
