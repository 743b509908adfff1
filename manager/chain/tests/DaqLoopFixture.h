// The channel manager with a fake host, a manual clock, a recording raw-data
// writer and a captured log, for the tests of the acquisition loop, the
// health monitor and the requests. Front ends are scripted devices placed
// straight into the open-device map, each channel with its input.
#pragma once

#include "Clock.h"
#include "DAQManagerTestAccess.h"
#include "FakeDAQHost.h"
#include "LogCapture.h"
#include "OutStreamer.h"
#include "ScriptedDeviceT.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "Windows.h"
#include "daqmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace daqloop_test {

using Access = DAQManagerTestAccess;

inline std::vector<LoggedLineT>& Logged() {
    return LogCaptureT::Lines();
}

// Lines that begin with the text.
inline int CountLogged(const std::string& prefix) {
    int n = 0;
    for (const LoggedLineT& line : Logged())
        if (line.text.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

inline const LoggedLineT* FindLogged(const std::string& prefix) {
    for (const LoggedLineT& line : Logged())
        if (line.text.rfind(prefix, 0) == 0)
            return &line;
    return nullptr;
}

// Keeps every cycle and channel event; a hook may act inside WriteCycle.
class RecordingWriterT : public OutStreamerT {
public:
    struct CycleT {
        double wallClock;
        double cycleTime;
    };
    int WriteCycle(double wallClock, double cycleTime) override {
        Cycles.push_back({wallClock, cycleTime});
        if (OnCycle)
            OnCycle();
        return CycleResult;
    }
    void ChannelEvent(VAZInput* input, int code) override { Events.emplace_back(input, code); }
    std::uint64_t AddComment(const char*, int) override { return 0; }
    bool IsRecording() override { return true; }
    bool NeedsNewFile() override { return false; }
    void Close() override { ++Closes; }

    std::vector<CycleT> Cycles;
    std::vector<std::pair<VAZInput*, int>> Events;
    int Closes = 0;
    int CycleResult = 0;
    std::function<void()> OnCycle;
};

// A child that counts the frames pushed to it.
class CountingSinkT : public VAZModule {
public:
    CountingSinkT() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        ++passes;
        TriggerConnectedModules();
        return 0;
    }
    int passes = 0;
};

// A scripted front end whose stream read (the health monitor's call) and
// running state the test sets.
template <class Base = ZDDevice> class LoopDeviceT : public ScriptedDeviceT<Base> {
public:
    using ScriptedDeviceT<Base>::ScriptedDeviceT;
    int AcquireData() override {
        ++AcquireCalls;
        return AcquireResult;
    }
    void SetDeviceActive(bool on) { this->deviceActive = on; }
    int AcquireCalls = 0;
    int AcquireResult = 0;
};

using PlainDevice = LoopDeviceT<ZDDevice>;
using Q7Device = LoopDeviceT<ZDQ7>;

// Samples per second of the scripted front ends: a frame holds 10000 / rate
// values, the clock step in 100 us units.
constexpr double kSampleRate = 10000.0;

constexpr int kThrottleCommand = 115;
constexpr int kCycleCommand = 407;

class DaqManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetOutStreamer(&writer);
        host.ConfigDir = dir.upath();
        host.OnSendToAll = [this](int code, void* arg) {
            if (code == kThrottleCommand)
                throttleFlags.push_back(*static_cast<bool*>(arg));
            if (code == kCycleCommand && onCycleCommand)
                onCycleCommand();
            return 0;
        };
        manager = new TForm_DAQManager(nullptr, &host);
        manager->StartLoopClock();
    }
    void TearDown() override {
        if (window)
            DeallocateHWnd(window);
        if (manager)
            FreeManager();
        host.OnSendToAll = nullptr;
        onCycleCommand = nullptr;
        SetOutStreamer(nullptr);
        SetProgramEdition(0);
    }

    // A front end in the open-device map under its internal name, with one
    // input per channel at the host's display rate.
    template <class D = PlainDevice>
    D* AddDevice(std::uint32_t serial, int syncMode = 0, int syncGroup = 0) {
        auto owned = std::make_unique<D>(2, serial);
        D* device = owned.get();
        DeviceInfo& info = Access::PlaceDevice(*manager, UnicodeString(device->GetInternalName()),
                                               std::move(owned));
        info.name = device->GetDeviceDescr();
        info.syncGroup = syncGroup;
        for (const auto& input : info.inputs) {
            input->SetFrameRate(host.DisplayRate);
            input->SetSampleRate(kSampleRate);
            input->SyncMode = syncMode;
        }
        return device;
    }
    VAZInput* InputOf(ZDDevice* device, unsigned char ch) {
        for (auto& [path, info] : Access::DeviceMap(*manager))
            if (info.device.get() == device)
                return info.inputs.at(ch).get();
        return nullptr;
    }
    // Gives the input a consumer, which makes it active.
    CountingSinkT* Activate(VAZInput* input) {
        auto* sink = new CountingSinkT;
        EXPECT_EQ(input->ConnectChildModule(sink, VAZDataTypeBit(VAZ_DT_FLOAT)), 0);
        return sink;
    }
    void FreeManager() {
        for (VAZInput* input : manager->GetInputList())
            input->SetManagerHandle(0);
        // The devices go first, while nothing else of the manager has gone.
        Access::InputList(*manager).clear();
        Access::DeviceMap(*manager).clear();
        manager->Free();
        manager = nullptr;
    }
    // The inputs' notifications reach the manager's handler, as the
    // manager window's message handler passes them on.
    void RouteRequests() {
        window = AllocateHWnd([this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            return msg == VAZ_WM_NOTIFY ? manager->HandleRequest(w, l) : 0;
        });
        for (VAZInput* input : manager->GetInputList())
            input->SetManagerHandle(window);
    }
    std::int64_t FrameSize() const {
        return static_cast<std::int64_t>(kSampleRate / host.DisplayRate + 0.2);
    }
    void Tick() { manager->Timer1Timer(manager->Timer1); }

    // Declared first: the manager's timers are made on this clock.
    ScopedManualClock clock;
    LogCaptureT log;
    TempDirT dir{"daqloop"};
    FakeDAQHostT host;
    RecordingWriterT writer;
    TForm_DAQManager* manager = nullptr;
    HWND window = 0;
    // The flag of every throttle command, in order.
    std::vector<bool> throttleFlags;
    // Runs inside every cycle command, as an instrument's handling would.
    std::function<void()> onCycleCommand;
};

} // namespace daqloop_test
