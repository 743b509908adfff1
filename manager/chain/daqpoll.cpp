// The sensor plug poll: every 200 ms each USB front end is asked which
// channels saw a sensor come or go; a TEDS sensor is attached from its memory
// or detached, and the channel's gain is put back after the change.
#include "daqmanager.h"

#include "Sensor.h"
#include "VAZInput.h"
#include "ZDQ7.h"
#include "sensormanager.h"

namespace {

// What the poll reads of a channel's sensor connection state.
enum class PlugT { None, TEDS, InBetween };

PlugT PlugOf(int state) {
    switch (state) {
    case 0:
    case 1:
    case 2:
    case 6:
        return PlugT::None;
    case 7:
        return PlugT::TEDS;
    default:
        return PlugT::InBetween;
    }
}

} // namespace

void TForm_DAQManager::Timer2Timer(TObject*) {
    // The simulated front ends of the training edition have no sensor plugs.
    if (IsTrainingEdition())
        return;
    for (auto& [path, info] : DeviceMap) {
        auto* q7 = dynamic_cast<ZDQ7*>(info.device.get());
        if (!q7)
            continue;
        const int mask = q7->CheckSensorState();
        if (mask <= 0)
            continue;
        for (const auto& input : info.inputs) {
            const unsigned char channel = input->GetChannel();
            if (channel >= 31 || !(mask & (1 << channel)))
                continue;
            const PlugT plug = PlugOf(q7->GetSensorConnectionState(channel));
            if (plug == PlugT::InBetween)
                continue;
            if (plug == PlugT::None) {
                const Sensor* sensor = input->GetSensor();
                if (sensor && sensor->IsTEDS())
                    input->DisconnectSensor();
            } else if (Form_SManager) {
                if (Sensor* sensor = Form_SManager->ImportTEDSSensor(input.get()))
                    input->ConnectSensor(sensor);
            }
            // Reading the sensor may have switched the channel's gain.
            unsigned char gain = 0;
            if (q7->GetGain(channel, gain) == 0 && gain != input->GetGain())
                q7->SetGain(channel, input->GetGain(), false);
        }
    }
}
