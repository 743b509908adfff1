// The preferred correction of a plane, from which a job's first check run
// takes its correction set-up.
#pragma once

#include "ExtCtrls.h"
#include "TFrame_CorrectionSetup.h"

class EquonChannel;

class TFrame_CorrectionPreset : public TFrame {
public:
    explicit TFrame_CorrectionPreset(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_CorrectionPreset"; }

    // Header for the channel's plane and the embedded set-up bound to the
    // channel.
    void ShowPreferredPlane(EquonChannel* channel);

    TPanel* Panel_Border = nullptr;
    TPanel* Panel_Header = nullptr;
    TFrame_CorrectionSetup* Frame_CorrectionSetup = nullptr;
};
