// Replay edition: the trigger settings of the replayed channels that a saved
// workspace carries. The replay build only writes the channel sections; the
// settings of a replay come from the recording, never from a workspace.
#include "daqmanager.h"

#include "SRXReplay.h"
#include "ZDQ7Replay.h"

int ReplayTriggerSettings(ZDDevice* device, unsigned char channel, bool& analog, bool& falling,
                          double& threshold, double& hysteresis) {
    analog = false;
    falling = false;
    threshold = 2.0;
    hysteresis = 1.0;
    if (auto* srx = dynamic_cast<SRXReplay*>(device)) {
        // The other device line has edge triggers only.
        unsigned char edge = 0;
        const int answer = srx->GetTriggerEdge(channel, edge);
        falling = edge != 0;
        return answer;
    }
    if (auto* q7 = dynamic_cast<ZDQ7Replay*>(device))
        return q7->GetTriggerSettings(channel, analog, falling, threshold, hysteresis);
    return -107;
}
