// The device health monitor: at the start of every pass of the acquisition
// loop each open front end reads its sample stream; the results and the
// synchronisation roles of the USB front ends give the processing state of
// the whole system (0 runs, 1 some fail, 2 all fail, 3 synchronisation
// failure). With "restart after an interruption" ticked, the running
// instruments are restarted once per change of that state (also when it
// returns to 0) and a front end whose driver handle was lost is reopened.
#include "daqmanager.h"

#include "Dirhelper.h"
#include "Logger.h"
#include "SysUtils.h"
#include "ZDQ7.h"
#include "ZDUSB.h"

namespace {

constexpr int kSourceDevice = 0;
constexpr int kSourceMaster = 3;
constexpr int kLevelInfo = 0;
constexpr int kLevelErr = 2;

// Families of synchronised front ends, in the order they are judged.
constexpr int kFamilies = 2;
const char* const kFamilyNames[kFamilies] = {"ZDQ", "ZDK"};

enum SyncRole { RoleMaster = 0, RoleUnsynced = 1, RoleAsyncSlave = 2, RoleSyncSlave = 3 };

// Stream read failures with a line of their own; every other negative
// status is a communication failure.
struct FailureT {
    int status;
    const char* prefix;
};
constexpr FailureT kFailures[] = {
    {-202, "Data jump in "},
    {-201, "Buffer overflow in "},
    {-138, "Acquire data failed for "},
    {-135, "Acquire data failed for "},
    {-100, "Acquire data failed for "},
    {-104, "Mutex blocked for "},
    {-102, "Ringbuffer blocked for "},
};
constexpr const char* kCommunicationFailed = "Communication failed with ";

// Null for a communication failure.
const FailureT* FindFailure(int status) {
    for (const FailureT& failure : kFailures)
        if (failure.status == status)
            return &failure;
    return nullptr;
}

} // namespace

void TForm_DAQManager::CheckHealth() {
    const bool systemRestart = host_ && host_->IsSystemRestart();
    bool anyFailed = false;
    bool allFailed = true;
    int counts[kFamilies][4] = {};
    int participants[kFamilies] = {};
    bool changed[kFamilies] = {};

    for (auto& [path, info] : DeviceMap) {
        ZDDevice* device = info.device.get();
        if (!device)
            continue;
        const int status = device->AcquireData();
        bool ok = status >= 0;
        if (status < 0 && healthState_ != 2) {
            const FailureT* failure = FindFailure(status);
            LogLine(kSourceDevice, kLevelErr,
                    UnicodeString(failure ? failure->prefix : kCommunicationFailed) +
                        device->GetDeviceDescr() + " (error code: " + IntToStr(status) + ")");
            if (status == -104)
                ok = true;
            auto* usb = dynamic_cast<ZDUSBDevice*>(device);
            if (!failure && systemRestart && usb && !usb->IsDriverOpen()) {
                const int r = usb->ReOpenDevice();
                LogLine(kSourceDevice, r < 0 ? kLevelErr : kLevelInfo,
                        "Driver reconnect for " + device->GetDeviceDescr() + " returned with " +
                            IntToStr(r));
            }
        }
        if (auto* q7 = dynamic_cast<ZDQ7*>(device)) {
            const std::uint32_t s = q7->GetSyncStatus();
            const int type = device->GetCachedProductID();
            const int family = type == 5 || type == 7 ? 1 : 0;
            ++counts[family][s & 3u];
            if (s & 8u)
                ++participants[family];
            if (s & 4u)
                changed[family] = true;
        }
        if (ok)
            allFailed = false;
        else
            anyFailed = true;
    }
    if (!anyFailed)
        allFailed = false;

    bool syncFailure = false;
    if (healthState_ != 2) {
        for (int f = 0; f < kFamilies; ++f) {
            if (participants[f] == 0)
                continue;
            const int* c = counts[f];
            if (c[RoleMaster] == 1 && c[RoleUnsynced] == 0 && c[RoleAsyncSlave] == 0 && !changed[f])
                continue;
            syncFailure = true;
            UnicodeString text =
                UnicodeString("Synchronization failure (") + kFamilyNames[f] + "): ";
            if (c[RoleMaster] > 0)
                text += IntToStr(c[RoleMaster]) + " master, ";
            if (c[RoleSyncSlave] > 0)
                text += IntToStr(c[RoleSyncSlave]) + " sync slaves, ";
            if (c[RoleAsyncSlave] > 0)
                text += IntToStr(c[RoleAsyncSlave]) + " async slaves, ";
            if (c[RoleUnsynced] != 0)
                text += IntToStr(c[RoleUnsynced]) + " unsynced, ";
            if (changed[f]) {
                text += "sync structure changed";
                syncFailureReported_ = false;
            }
            if (!syncFailureReported_) {
                LogLine(kSourceMaster, kLevelErr, text);
                syncFailureReported_ = true;
            }
        }
    }
    if (participants[0] == 0 && participants[1] == 0)
        syncFailureReported_ = false;

    const int newState = syncFailure ? 3 : allFailed ? 2 : anyFailed ? 1 : 0;
    const bool stateChanged = newState != healthState_;
    if (stateChanged) {
        if (newState == 0) {
            LogLine(kSourceMaster, kLevelInfo, "Processing recovered or instruments stopped.");
            syncFailureReported_ = false;
        } else if (newState == 1 || newState == 2) {
            LogFreeDiskSize(GetDefaultDataDir());
            LogProcessStatistics();
            if (healthState_ == 0)
                LogLine(kSourceMaster, kLevelErr, "Processing stopped.");
        }
        // The instruments are restarted once per change, not on every pass
        // of a disturbed state, and once more when processing recovers.
        if (systemRestart) {
            host_->StopRunningInstruments();
            host_->RestartStoppedInstruments();
            LogLine(kSourceMaster, kLevelInfo, "All instruments restarted.");
        }
    }
    healthState_ = newState;
}
