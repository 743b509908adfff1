// Channel of the hand-arm windows.
#pragma once

#include "PellamVibrationChannel.h"

class Pellam5349Channel : public PellamVibrationChannel {
public:
    explicit Pellam5349Channel(TForm_PellamMulti* owner);
    static const PellamChannelFamilyT& FamilyDescription();
};
