// Channel of the DIN ISO 6954 ship windows.
#pragma once

#include "PellamVibrationChannel.h"

class Pellam6954Channel : public PellamVibrationChannel {
public:
    explicit Pellam6954Channel(TForm_PellamMulti* owner);
    static const PellamChannelFamilyT& FamilyDescription();
};
