// Replay edition: the channel manager's device tables come from the
// recording. Every recorded channel gets a replay device for its front end
// (one per type number and serial number) and an engine input on its device
// channel, which the reader maps the channel to; a change pass drops the
// inputs and devices whose recorded channels went away.
#include "daqmanager.h"

#include "HVKRecords.h"
#include "HVKInStreamer.h"
#include "ReplayDeviceFactory.h"
#include "ReplayTimeline.h"
#include "SRXReplay.h"
#include "VAZInput.h"
#include "ZDReplay.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Seconds of samples a replay device buffers (its own resize does nothing).
constexpr double kReplayBufferSeconds = 10.0;
constexpr auto kDeviceMutexWait = std::chrono::milliseconds(2000);
constexpr std::uint32_t kSrxLine = 8;

// Looked up at each use rather than kept, so callers see the streamer the timeline has now. Null
// while there is no timeline, which callers test for.
HVKInStreamerT* TimelineReader() {
    ReplayTimelineT* timeline = GetReplayTimeline();
    return timeline ? timeline->GetStreamer() : nullptr;
}

// An input about to be freed: the reader must not keep a channel mapped to it.
void ForgetInReader(VAZInput* input) {
    if (HVKInStreamerT* reader = TimelineReader())
        std::erase_if(reader->inputMap,
                      [input](const auto& entry) { return entry.second == input; });
}

} // namespace

// Type 8 with serial number 1234 gives "8-1234". The type has to be folded by
// ReplayDeviceTypeNumber first, or the same front end would be looked up under two keys.
UnicodeString MakeDeviceKey(std::uint32_t deviceType, std::uint32_t serialNumber) {
    return UnicodeString(std::to_string(deviceType) + "-" + std::to_string(serialNumber));
}

// Just the low 16 bits count, and 16 to 31 all fold to 8: 0x20011 has the low word 17 and gives 8,
// while 5 stays 5.
std::uint32_t ReplayDeviceTypeNumber(std::uint32_t typeCode) {
    const std::uint32_t type = typeCode & 0xFFFFu;
    return type >= 16 && type <= 31 ? kSrxLine : type;
}

// A channel's device is marked even when attaching made none; ApplyDeviceChanges skips keys that
// are not in DeviceMap.
void TForm_DAQManager::CreateDevicesFromStream() {
    HVKInStreamerT* reader = TimelineReader();
    if (!reader)
        return;
    for (const auto& channel : reader->GetChannels()) {
        if (!channel)
            continue;
        AttachRecordedChannel(channel.get());
        MarkDeviceChanged(ReplayDeviceTypeNumber(channel->GetDeviceWord()),
                          channel->GetSerialNumber());
    }
}

// Just notes the pair; the work waits for ApplyDeviceChanges, which builds the map key from the
// type as given here.
void TForm_DAQManager::MarkDeviceChanged(std::uint32_t deviceType, std::uint32_t serialNumber) {
    changedDevices_.emplace(deviceType, serialNumber);
}

// The caller takes ownership and must also enter the input in inputList_. Raising
// replayInputsChanged_ makes the next ApplyDeviceChanges report the input to the host even if
// nothing was released.
std::unique_ptr<VAZInput> TForm_DAQManager::MakeReplayInput(ZDDevice* device,
                                                            unsigned char channel,
                                                            double sampleRate) {
    auto input = std::make_unique<VAZInput>();
    input->SetManagerHandle(Handle());
    input->SetNodes(nullptr, nullptr);
    input->SetDevice(device);
    input->SetChannel(channel);
    input->SetFrameRate(static_cast<double>(LoopDisplayRate()));
    input->SetSampleRate(sampleRate);
    input->SetOBMultiplier(1);
    replayInputsChanged_ = true;
    return input;
}

// Returns 0 on every path, also when nothing was attached. An unknown front end is built with its
// first input; a known one gets a further input, or has its existing input mapped to the channel
// again.
int TForm_DAQManager::AttachRecordedChannel(HVKChannelT* channel) {
    HVKInStreamerT* reader = TimelineReader();
    if (!channel)
        return 0;
    const std::uint32_t code = channel->GetDeviceWord();
    const std::uint32_t type = ReplayDeviceTypeNumber(code);
    const std::uint32_t serial = channel->GetSerialNumber();
    const unsigned char k = channel->GetChannelIndex();
    const UnicodeString key = MakeDeviceKey(type, serial);
    const double rate = static_cast<double>(channel->GetSampleRate());

    auto it = DeviceMap.find(key);
    if (it == DeviceMap.end()) {
        CloseDialogWhenDisabled();
        // The factory gets the whole device word, because the folded number no longer tells 16 to
        // 31 apart.
        std::unique_ptr<ZDReplay> device = ReplayDeviceFactory(code);
        if (!device)
            return 0;
        // A channel number the device does not have makes no device of its
        // own: nothing may index the device's channel tables with it.
        if (device->SetChannelInput(k, channel) != 0)
            return 0;
        device->OpenDevice(AnsiString(key));
        device->SetSN(serial);
        device->SetBufferSize(kReplayBufferSeconds);

        DeviceInfo info;
        info.name = device->GetDeviceDescr();
        auto input = MakeReplayInput(device.get(), k, rate);
        if (reader)
            reader->SetInputForChannel(channel, input.get());
        // Taken before the move, which leaves the unique_ptr empty; the object itself stays where
        // it is.
        VAZInput* added = input.get();
        info.inputs.push_back(std::move(input));
        info.device = std::move(device);

        // A type without a row is still added to the map, but is not counted and gets no node in
        // the tree.
        const int row = TypeRow(static_cast<int>(type));
        {
            std::unique_lock<std::timed_mutex> lock(deviceMutex_, kDeviceMutexWait);
            DeviceMap[key] = std::move(info);
            if (row >= 0)
                ++typeTable_[row].OpenCount;
            inputList_.push_back(added);
        }

        // Also true when the map had run empty and fills again. The first front end sets the
        // family and starts the loop timer: a display rate of 25 gives 40 ms. ReplayTick returns
        // at once while loopBusy_ is set, so it is cleared here.
        if (DeviceMap.size() == 1) {
            familyRow_ = row;
            familyType_ = static_cast<int>(type);
            Timer1->SetInterval(static_cast<unsigned>(1000 / LoopDisplayRate()));
            loopBusy_ = false;
            Timer1->SetEnabled(true);
        }
        if (host_)
            host_->ShowInfo("DAQManager: Device successfully added.", 1);
        return 0;
    }

    DeviceInfo& info = it->second;
    auto* device = dynamic_cast<ZDReplay*>(info.device.get());
    if (!device)
        return 0;
    if (device->SetChannelInput(k, channel) != 0)
        return 0;
    // A device channel keeps a single input: when one exists, the reader is pointed at it and no
    // second one is made.
    for (auto& input : info.inputs)
        if (input && input->GetChannel() == k) {
            if (reader)
                reader->SetInputForChannel(channel, input.get());
            return 0;
        }
    auto input = MakeReplayInput(device, k, rate);
    if (reader)
        reader->SetInputForChannel(channel, input.get());
    inputList_.push_back(input.get());
    info.inputs.push_back(std::move(input));
    return 0;
}

// Works through the marked devices in a fixed order: trigger names, then inputs without a recorded
// channel, then the message to the host, then the tree. With nothing marked, inputs added since
// the last pass are still reported.
void TForm_DAQManager::ApplyDeviceChanges() {
    const bool anyChanged = !changedDevices_.empty();
    bool srxSeen = false;
    std::vector<std::unique_ptr<VAZInput>> released;

    for (const auto& [type, serial] : changedDevices_) {
        const UnicodeString key = MakeDeviceKey(type, serial);
        auto it = DeviceMap.find(key);
        if (it == DeviceMap.end())
            continue;
        DeviceInfo& info = it->second;

        std::vector<VAZInput*> snapshot;
        for (auto& input : info.inputs)
            snapshot.push_back(input.get());
        for (VAZInput* input : snapshot) {
            if (!input)
                continue;
            auto* srx = dynamic_cast<SRXReplay*>(input->GetDevice());
            if (!srx)
                continue;
            srxSeen = true;
            const unsigned char k = input->GetChannel();
            if (!srx->IsChannelBound(k))
                continue;
            UnicodeString name;
            if (srx->GetTriggerAssignment(k) != SRXReplay::NoTrigger)
                name = UnicodeString(srx->TriggerChannelName(k));
            // An empty name reads back as the input's default digital name.
            const UnicodeString before = input->GetDChannelID();
            input->SetDChannelID(name);
            // Compared with what the getter returned before, not with name: an empty name reads
            // back as the default and would otherwise count as a change on every pass.
            if (input->GetDChannelID() != before)
                replayInputsChanged_ = true;
        }

        auto* device = dynamic_cast<ZDReplay*>(info.device.get());
        if (!device)
            continue;
        if (device->HasChannels()) {
            // The iterator moves on by itself just for a kept input; otherwise erase returns the
            // next slot. Empty slots are dropped along the way.
            for (auto slot = info.inputs.begin(); slot != info.inputs.end();) {
                VAZInput* input = slot->get();
                if (input && device->IsChannelBound(input->GetChannel())) {
                    ++slot;
                    continue;
                }
                if (input) {
                    // The reader and inputList_ hold plain pointers, so both let go first. Moving
                    // the input to released keeps it alive when its slot is erased below.
                    ForgetInReader(input);
                    std::erase(inputList_, input);
                    released.push_back(std::move(*slot));
                }
                slot = info.inputs.erase(slot);
            }
        } else {
            // Done before the removal, while the inputs can still be walked; info is not used
            // after it.
            for (auto& input : info.inputs)
                ForgetInReader(input.get());
            OnDeviceRemoved(key);
        }
    }

    // Must come before FillDeviceTree, which takes its captions from the type name and info.name.
    if (anyChanged && srxSeen) {
        auto first = DeviceMap.begin();
        if (first != DeviceMap.end() && first->second.device &&
            first->second.device->GetCachedProductID() == static_cast<int>(kSrxLine))
            typeTable_[TypeRow(kSrxLine)].Name = UnicodeString(first->second.device->GetDescr());
        for (auto& [key, info] : DeviceMap)
            if (info.device)
                info.name = info.device->GetDeviceDescr();
    }

    // The instruments let go of released inputs before they are freed, and
    // learn of new ones.
    if (replayInputsChanged_ || !released.empty()) {
        // Cleared before the call, so a change raised while the host is being told is kept for the
        // next pass.
        replayInputsChanged_ = false;
        if (host_) {
            std::vector<VAZInput*> removed;
            for (auto& input : released)
                removed.push_back(input.get());
            host_->ChannelInputsChanged(inputList_, removed);
        }
    }
    // Tree nodes may still point to the freed inputs until FillDeviceTree clears them; the
    // deletion handler therefore never looks at a record's input.
    released.clear();

    if (anyChanged)
        FillDeviceTree();
    changedDevices_.clear();
}
