#include "HVKInStreamer.h"

std::vector<HVKChannelT*>& HVKInStreamerT::GetUnmappedChannels() {
    newChannels.clear();
    return newChannels;
}

void HVKInStreamerT::ApplyRecordedSettings(bool) {}

void HVKInStreamerT::RegisterRecordedSensors() {}
