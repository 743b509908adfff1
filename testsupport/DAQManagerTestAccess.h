// Test access to the channel manager's private state.
#pragma once

#include "VAZInput.h"
#include "daqmanager.h"

#include <functional>
#include <memory>
#include <utility>

class DAQManagerTestAccess {
public:
    using M = TForm_DAQManager;
    static DeviceMapT& DeviceMap(M& m) { return m.DeviceMap; }
    static std::map<UnicodeString, DeviceInfo>& KnownDevices(M& m) { return m.knownDevices_; }
    static std::vector<VAZInput*>& InputList(M& m) { return m.inputList_; }
    static std::array<M::ZDTypeT, M::TypeRows>& TypeTable(M& m) { return m.typeTable_; }
    static int& FamilyType(M& m) { return m.familyType_; }
    static int& FamilyRow(M& m) { return m.familyRow_; }
    static std::timed_mutex& DeviceMutex(M& m) { return m.deviceMutex_; }
    static int& SyncGroupCounter(M& m) { return m.syncGroupCounter_; }
    static VAZInput*& DroppingInput(M& m) { return m.droppingInput_; }
    static bool& Started(M& m) { return m.started_; }
    static bool& ClickBesideItem(M& m) { return m.clickBesideItem_; }
    static bool& RebuildExpanding(M& m) { return m.rebuildExpanding_; }
    static bool& ThrottleEnabled(M& m) { return m.throttleEnabled_; }
    static bool& Throttled(M& m) { return m.throttled_; }
    static std::int64_t& SampleClock(M& m) { return m.sampleClock_; }
    static double& CounterPeriod(M& m) { return m.counterPeriod_; }
    static std::int64_t& LastCounter(M& m) { return m.lastCounter_; }
    static std::uint64_t& LastKernelTime(M& m) { return m.lastKernelTime_; }
    static std::uint64_t& LastUserTime(M& m) { return m.lastUserTime_; }
    static int& HealthState(M& m) { return m.healthState_; }
    static double& LoadScale(M& m) { return m.loadScale_; }
    static double& BusySeconds(M& m) { return m.busySeconds_; }
    static std::unique_ptr<TMemIniFile>& DeviceList(M& m) { return m.deviceList_; }
    static bool& LoopBusy(M& m) { return m.loopBusy_; }
    static bool& LoopPaused(M& m) { return m.loopPaused_; }
    static int& DemoCompany(M& m) { return m.demoCompany_; }
    static WallClockT& WallClock(M& m) { return m.WallClock; }
    static std::function<std::unique_ptr<ZDDevice>()>& SecondFamilyMaker() {
        return M::makeSecondFamilyDevice_;
    }

    // Puts a front end straight into the open-device map under key, with one
    // input per channel also in the input list; no device list, type counts
    // or tree.
    static DeviceInfo& PlaceDevice(M& m, const UnicodeString& key,
                                   std::unique_ptr<ZDDevice> device) {
        DeviceInfo& info = m.DeviceMap[key];
        info.device = std::move(device);
        for (unsigned char ch = 0; ch < info.device->GetNumCh(); ++ch) {
            auto input = std::make_unique<VAZInput>();
            input->SetDevice(info.device.get());
            input->SetChannel(ch);
            m.inputList_.push_back(input.get());
            info.inputs.push_back(std::move(input));
        }
        return info;
    }
};
