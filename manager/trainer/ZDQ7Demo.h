// The simulated front end of the training build with the identity, rates,
// ranges and channel records of a Q7 front end ("ZDQ7D", product ID 3).
#pragma once

#include "RingBuffer.h"
#include "ZDDemo.h"

class ZDQ7Demo : public ZDDemo {
public:
    ZDQ7Demo();
    ~ZDQ7Demo() override;

private:
    AnalogChannelT<int, 4> channels_[2];
};
