// The replay build's channel tree: the replayed Q7 units show a trigger node
// on every channel, the replayed eight-channel units one per trigger input
// (at its first shown channel, named after the input), and the channel
// resources follow the devices rather than the opening order.
#include "daqmanager.h"

#include "SRXReplay.h"
#include "SysUtils.h"
#include "VAZInput.h"
#include "ZDQ7Replay.h"

#include <algorithm>
#include <tuple>

namespace {

// Product id of the eight-channel units.
constexpr int kSrxProductId = 8;
// Trigger inputs beyond this number are not shown.
constexpr unsigned kMaxTriggerInput = 31;

int ChannelState(bool active) {
    return active ? 2 : 1;
}

const SRXReplay* AsSrx(const VAZInput* input) {
    return input ? dynamic_cast<const SRXReplay*>(input->GetDevice()) : nullptr;
}

} // namespace

bool TForm_DAQManager::ReplayHasTriggerNodes(const ZDDevice* device) {
    return dynamic_cast<const ZDQ7Replay*>(device) != nullptr ||
           dynamic_cast<const SRXReplay*>(device) != nullptr;
}

bool TForm_DAQManager::ReplayTriggerNodeShown(const VAZInput* input) const {
    if (!input)
        return false;
    const ZDDevice* device = input->GetDevice();
    if (dynamic_cast<const ZDQ7Replay*>(device))
        return true;
    const SRXReplay* srx = dynamic_cast<const SRXReplay*>(device);
    if (!srx)
        return false;
    const unsigned number = srx->GetTriggerAssignment(input->GetChannel());
    if (number > kMaxTriggerInput)
        return false;
    // Each trigger input shows once per device: at the first channel, in
    // list order, that is shown with its trigger.
    for (const auto& [key, info] : DeviceMap) {
        if (info.device.get() != device)
            continue;
        for (const auto& other : info.inputs) {
            if (!other)
                continue;
            if (other.get() == input)
                return true;
            if (PassesStateFilter(ChannelState(other->IsActive())) &&
                PassesStateFilter(ChannelState(other->IsTriggerActive())) &&
                srx->GetTriggerAssignment(other->GetChannel()) == number)
                return false;
        }
    }
    return true;
}

UnicodeString TForm_DAQManager::ReplayTriggerCaption(const VAZInput* input) const {
    const SRXReplay* srx = AsSrx(input);
    if (srx && srx->GetCachedProductID() == kSrxProductId)
        return UnicodeString(srx->TriggerChannelName(input->GetChannel()));
    return "Sys" + IntToStr(input->GetChannel() + 1);
}

int TForm_DAQManager::ReplayChannelOrder(const ChannelNodeT& a, const ChannelNodeT& b) const {
    const SRXReplay* srxA = AsSrx(a.Input);
    const SRXReplay* srxB = AsSrx(b.Input);
    if (!srxA || !srxB)
        return 0;
    return srxA->GetTriggerAssignment(a.Input->GetChannel()) <
                   srxB->GetTriggerAssignment(b.Input->GetChannel())
               ? -1
               : 1;
}

void TForm_DAQManager::FillChannelResources(ChannelRessourceListT& list) {
    // Every input of every device is in the input list; the sort, not the
    // walk, gives the order.
    GetChannelResources(list);
    list.sort([](const ChannelRessourceT& x, const ChannelRessourceT& y) {
        return std::tie(x.DevType, x.Serial, x.Channel, x.InputType) <
               std::tie(y.DevType, y.Serial, y.Channel, y.InputType);
    });
}
