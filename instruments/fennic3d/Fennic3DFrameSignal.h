// The signal pages of the 3D analyzer: the analyzers' shared signal frames
// with this build's differences — one channel, no transfer-function roles,
// no density units, one weighting list, acoustics in analysis mode 2, texts
// in the window's own domain and a microphone shown in "dB" in every mode.
#pragma once

#include "FennicSignalFrames.h"

// The profile of the frames in this build.
SignalFramesProfileT Fennic3DSignalProfile();

class TFrame_SignalsFyx3D : public TFrame_SignalsFyx {
public:
    explicit TFrame_SignalsFyx3D(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_SignalsFyx3D"; }

    // The window entered the acoustics mode: input group with the weighting.
    void ShowAcousticPages() { ShowAcousticsPages(); }
    // In the acoustics mode every shown channel has a microphone; true in
    // the other modes.
    bool AllMicrophonesOk() const { return SignalsValid(); }
};
