// The replay build's instrument manager: its answers to the instruments'
// requests and the digital input lists that follow the replayed devices.
#include "insmanager.h"

#include "SRXReplay.h"
#include "Sensor.h"
#include "VAZInput.h"

#include <algorithm>
#include <cstdint>

namespace {

// Trigger numbers beyond this (and the "none" mark) are not inputs.
constexpr unsigned TriggerInputs = 32;

} // namespace

bool TForm_InsManager::HandleReplayRequest(TMessage& message) {
    const LPARAM arg = message.LParam;
    switch (message.WParam) {
    case 0: {
        // No raw-data writer here to tell; the save stores nothing but
        // hands the sensor list to the instruments.
        host_->SaveSensorDatabase();
        if (auto* sensor = reinterpret_cast<Sensor*>(arg)) {
            if (VAZInput* input = sensor->GetInput()) {
                input->ConnectSensor(sensor);
                SendToInstrumentsOfInput(304, input, input);
            }
        }
        message.Result = 0;
        return true;
    }
    case 2:
        message.Result = RemoveInstrument(reinterpret_cast<TComInstrument*>(arg));
        return true;
    case 6:
        message.Result = TypeListsValue(reinterpret_cast<const TypeListsRequestT*>(arg));
        return true;
    case 15:
        // A calibration is never taken from replayed data.
        message.Result = 1;
        return true;
    case 17:
        message.Result = -107;
        return true;
    case 1011:
        if (const auto* text = reinterpret_cast<const char*>(arg))
            host_->SetManagerPassword(AnsiString(text));
        message.Result = 0;
        return true;
    default:
        return false;
    }
}

LRESULT TForm_InsManager::TypeListsValue(const TypeListsRequestT* request) {
    if (!request || !request->first || !request->second)
        return 0;
    const InstrumentDataT* type = FindType(*request->second);
    if (!type)
        return 0;
    const auto& inputs = type->AnalogInputs;
    return std::find(inputs.begin(), inputs.end(), request->first) != inputs.end() ? 1 : 0;
}

void TForm_InsManager::BuildDigitalInputList(InstrumentDataT& type) {
    std::vector<VAZInput*>& digital = type.DigitalInputs;
    digital.clear();
    std::uint32_t taken = 0;
    for (VAZInput* input : type.AnalogInputs) {
        if (!input)
            continue;
        auto* unit = dynamic_cast<SRXReplay*>(input->GetDevice());
        if (!unit) {
            digital.push_back(input);
            continue;
        }
        const unsigned trigger = unit->GetTriggerAssignment(input->GetChannel());
        if (trigger >= TriggerInputs || (taken & (1u << trigger)))
            continue;
        taken |= 1u << trigger;
        // Each entry's trigger number comes from its own unit, so that
        // inputs of several units sort by their real numbers; entries of
        // other devices have none and keep their place.
        auto place = std::find_if(digital.begin(), digital.end(), [&](VAZInput* entry) {
            const auto* owner = dynamic_cast<const SRXReplay*>(entry->GetDevice());
            return owner && owner->GetTriggerAssignment(entry->GetChannel()) > trigger;
        });
        digital.insert(place, input);
    }
    if (!type.AnalogInputs.empty() && digital.empty()) {
        VAZInput* first = type.AnalogInputs.front();
        if (!first)
            return;
        digital.push_back(first);
        UnicodeString none = "Kein";
        first->SetDChannelID(none);
    }
}

int TForm_InsManager::RefreshDigitalInputs() {
    for (auto& [number, type] : Types) {
        BuildDigitalInputList(type);
        SendToType(type, 114, &type.DigitalInputs);
    }
    return 0;
}
