#include "ZDQ7Demo.h"

ZDQ7Demo::ZDQ7Demo() {
    maxSampleRate = 96000.0;
    aaCutOffFrequency = 40000.0;
    adcSampleRate = 96000.0;
    shortDescr = "ZDQ7D";
    descr = "Zondar Q7 Demo";
    cachedProductID = 3;
    for (unsigned char ch = 0; ch < 2; ++ch) {
        AnalogChannelT<int, 4>& c = channels_[ch];
        channels[ch] = &c;
        c.maxInput = 8000.0f;
        c.fullScaleDigits = 32768;
        c.underloadFraction = 0.01f;
        c.scale = 1.0f;
        // 10000 mV over 32768 counts at every gain step.
        c.gainMultipliers.assign(4, 10000.0f / 32768.0f);
        c.hpSettingCount = 2;
        c.hpSetting = 0;
        c.hpCorners[0][0] = 0.1f;
        c.hpCorners[0][1] = 1.0f;
        c.hpCorners[1][0] = c.hpCorners[1][1] = 0.6f;
        c.hpCorners[2][0] = c.hpCorners[2][1] = 0.9f;
        for (float& f : c.lpCorners)
            f = 40000.0f;
        c.valid = true;
    }
    InitChannels();
}

// The channel records go first, then the generators and the device base.
ZDQ7Demo::~ZDQ7Demo() = default;
