// Channel of the whole-body windows.
#pragma once

#include "PellamVibrationChannel.h"

class Pellam2631Channel : public PellamVibrationChannel {
public:
    explicit Pellam2631Channel(TForm_PellamMulti* owner);
    static const PellamChannelFamilyT& FamilyDescription();
};
