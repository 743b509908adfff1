// A measurement clock that stands still, for tests of what prints the
// measuring date and time.
#pragma once

#include "WallClockMemory.h"

class FixedClock : public WallClockT {
public:
    explicit FixedClock(TDateTime at) : at_(at) {}
    TDateTime now() override { return at_; }

private:
    TDateTime at_;
};
