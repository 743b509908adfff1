// Input notifications the window hands to every channel's signal frame
// (a channel gets its frame when it is bound to the window).
#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"
#include "FennicSpeedFrameSignal.h"

int TForm_FennicSpeed::NotifyGainChange(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel->Frame)
            channel->Frame->OnGainChange(input);
    return 0;
}

int TForm_FennicSpeed::NotifyAutoRangeChange(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel->Frame)
            channel->Frame->OnAutoRangeChange(input);
    return 0;
}

int TForm_FennicSpeed::ReconfigureInput(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel->Frame)
            channel->Frame->OnSensorChange(input);
    return 0;
}

int TForm_FennicSpeed::NotifydBChange(int kind) {
    for (auto& channel : Channels)
        if (channel->Frame)
            channel->Frame->OnDecibelChange(kind);
    return 0;
}
