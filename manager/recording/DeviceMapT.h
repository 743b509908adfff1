// What the stream file writer reads of the channel manager: the open-device
// map, one entry per open front end with its channel inputs. The channel
// manager owns the map and registers it here for its lifetime; it adds its
// own members (tree node, sync group, driver key) to DeviceInfo.
#pragma once

#include "UnicodeString.h"
#include "VAZInput.h"
#include "ZDDevice.h"

#include <map>
#include <memory>
#include <vector>

class TTreeNode;

// One open front end (or, in the channel manager's known-device map, one
// listed front end that is not open: no device, one empty input slot per
// listed channel).
struct DeviceInfo {
    // The device description; also its section name in the device list.
    UnicodeString name;
    // The front end's node in the channel tree, or none.
    TTreeNode* treeNode = nullptr;
    // 0 none, -1 cannot join a group, 1 and up a synchronisation group.
    int syncGroup = 0;
    // The USB driver key; empty when unknown.
    UnicodeString driverKey;
    std::unique_ptr<ZDDevice> device;
    // One per channel, channel 0 first. Declared after the device so that
    // the inputs go before the device they are bound to.
    std::vector<std::unique_ptr<VAZInput>> inputs;
};

// Keyed by the driver's device interface path, compared as text.
using DeviceMapT = std::map<UnicodeString, DeviceInfo>;

// The channel manager's open-device map, or null while there is none. The
// map is not owned here.
const DeviceMapT* GetOpenDeviceMap();
void SetOpenDeviceMap(const DeviceMapT* map);
