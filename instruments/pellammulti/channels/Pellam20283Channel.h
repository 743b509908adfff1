// Channel of the ISO 20283-5 ship windows.
#pragma once

#include "PellamVibrationChannel.h"

class Pellam20283Channel : public PellamVibrationChannel {
public:
    explicit Pellam20283Channel(TForm_PellamMulti* owner);
    static const PellamChannelFamilyT& FamilyDescription();
};
