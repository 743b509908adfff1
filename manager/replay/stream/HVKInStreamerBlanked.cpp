// The blanked ranges of the reader: kept as entered, merged for the devices.
#include "HVKInStreamer.h"

#include "HVKRecords.h"

void HVKInStreamerT::AddBlankedInterval(double begin, double end) {
    using CounterT = FixedRateCounterT<FineTicksPerSecond>;
    blankedRanges.insert({CounterT::FromSeconds(begin), CounterT::FromSeconds(end)});
    RebuildIntervals();
}

void HVKInStreamerT::ClearBlankedRanges() { blankedRanges.clear(); }

void HVKInStreamerT::RebuildIntervals() {
    // The devices hold a reference to blankedIntervals itself, so the merged
    // list is built aside and swapped in.
    BlankedIntervalSetT merged;
    for (const auto& range : blankedRanges) {
        merged.Add(range);
    }
    blankedIntervals.Swap(merged);
    for (const auto& [channel, input] : inputMap) {
        if (ReplayDeviceLinkT* device = ReplayDeviceOf(input)) {
            device->SetBlankedIntervals(channel->GetChannelIndex(), blankedIntervals);
        }
    }
}
