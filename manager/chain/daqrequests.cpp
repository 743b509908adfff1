// Requests of the channel inputs to the channel manager (WM_USER+1, sent
// synchronously, also from inside an acquisition tick): activity changes,
// start requests that need a synchronisation partner, sensor changes and the
// level, gain and high-pass notifications that the instruments of the
// channel are told about.
#include "daqmanager.h"

#include "OutStreamer.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "sensormanager.h"

namespace {

constexpr LRESULT kUnknownRequest = -107;
constexpr int kBadArgument = -100;
constexpr int kNotOpen = -100;

// Sync method of an input that asks its manager for a partner.
constexpr int kSyncByManager = 1;

void UpdateSensorNodeOf(Sensor* sensor) {
    if (Form_SManager && sensor)
        Form_SManager->UpdateSensorNode(sensor);
}

} // namespace

LRESULT TForm_DAQManager::HandleRequest(WPARAM code, LPARAM arg) {
    namespace N = VAZInputNotify;
    const int request = static_cast<int>(code);
    switch (request) {
    case N::Connection:
    case N::ChooseSyncInput:
    case N::SensorChanged:
    case N::OverloadChanged:
    case N::UnderloadChanged:
    case N::GainChanged:
    case N::AutoRangeOn:
    case N::HighPassChanged:
        break;
    case N::ValidityChanged:
        // The replay build forwards it like a filter change.
        if (IsReplayEdition())
            break;
        return kUnknownRequest;
    default:
        return kUnknownRequest;
    }
    if (arg == 0)
        return kBadArgument;

    // The training build has no raw-data writer to tell.
    const bool report = !IsTrainingEdition() && !IsReplayEdition();
    VAZInput* input = nullptr;
    LRESULT result = 0;
    switch (request) {
    case N::Connection:
    case N::ChooseSyncInput: {
        const auto* record = reinterpret_cast<const VAZInputDevicePairT*>(arg);
        input = record->first;
        if (!input)
            return kBadArgument;
        const UnicodeString name = record->second ? *record->second : UnicodeString();
        if (request == N::Connection)
            result = OnInputActivityChanged(input, name);
        else if (IsTrainingEdition() || IsReplayEdition())
            return ClearSyncInput(input);
        else
            return ChooseSyncInput(input, name);
        break;
    }
    case N::SensorChanged: {
        const auto* record = reinterpret_cast<const VAZInputSensorPairT*>(arg);
        input = record->first;
        if (!input)
            return kBadArgument;
        result = OnSensorConnected(input, record->second);
        break;
    }
    default:
        input = reinterpret_cast<VAZInput*>(arg);
        result = host_ ? host_->SendToInstrumentsOfInput(request, input, input) : 0;
        break;
    }

    if (report && (request == N::Connection || request == N::GainChanged ||
                   request == N::SensorChanged || request == N::HighPassChanged))
        GetOutStreamer()->ChannelEvent(input, request);
    return result;
}

int TForm_DAQManager::ChooseSyncInput(VAZInput* input, const UnicodeString& deviceName) {
    const auto own = DeviceMap.find(deviceName);
    if (own == DeviceMap.end()) {
        input->SetSyncInput(nullptr, false);
        return kNotOpen;
    }

    // Another running channel of the same front end.
    for (const auto& other : own->second.inputs)
        if (other && other.get() != input && other->IsActive())
            return input->SetSyncInput(other.get(), false);

    auto firstActiveInput = [](const DeviceInfo& info) -> VAZInput* {
        for (const auto& other : info.inputs)
            if (other && other->IsActive())
                return other.get();
        return nullptr;
    };
    auto isRunningOther = [&](const auto& entry) {
        return entry.first != deviceName && entry.second.device &&
               entry.second.device->IsDeviceActive();
    };

    // A front end of the same host-controller group shares the USB frames.
    const int group = own->second.syncGroup;
    if (group > 0)
        for (const auto& entry : DeviceMap)
            if (isRunningOther(entry) && entry.second.syncGroup == group)
                if (VAZInput* partner = firstActiveInput(entry.second))
                    return input->SetSyncInput(partner, true);

    for (const auto& entry : DeviceMap)
        if (isRunningOther(entry))
            if (VAZInput* partner = firstActiveInput(entry.second))
                return input->SetSyncInput(partner, false);

    // The first input to start: it runs on its own and the clock starts anew.
    input->SetSyncInput(nullptr, false);
    sampleClock_ = 0;
    return 0;
}

int TForm_DAQManager::OnInputActivityChanged(VAZInput* input, const UnicodeString& deviceName) {
    if (DeviceMap.find(deviceName) == DeviceMap.end()) {
        input->SetSyncInput(nullptr, false);
        return kNotOpen;
    }
    if (!input->IsActive() && input->SyncMode == kSyncByManager) {
        // The inputs that followed it look for a new partner. A copy: the
        // requests may run engine code that changes the list.
        const std::vector<VAZInput*> inputs = inputList_;
        for (VAZInput* follower : inputs) {
            if (!follower->IsActive() || follower->IsSynced() || follower->GetSyncInput() != input)
                continue;
            ZDDevice* device = follower->GetDevice();
            if (!device)
                continue;
            ChooseSyncInput(follower, UnicodeString(device->GetInternalName()));
        }
    }
    UpdateInputNodes(input);
    UpdateSensorNodeOf(input->GetSensor());
    return 0;
}

int TForm_DAQManager::OnSensorConnected(VAZInput* input, Sensor* sensor) {
    UpdateInputNodes(input);
    UpdateSensorNodeOf(sensor);
    // A drop first releases the old sensor, which the instruments need not
    // hear about; the new one that follows is reported.
    const bool releasedByDrop = input == droppingInput_ && sensor && !sensor->GetInput();
    if (!releasedByDrop && host_)
        host_->SendToInstrumentsOfInput(VAZInputNotify::SensorChanged, input, input);
    return 0;
}

int TForm_DAQManager::ClearSyncInput(VAZInput* input) {
    input->SetSyncInput(nullptr, false);
    return 0;
}
