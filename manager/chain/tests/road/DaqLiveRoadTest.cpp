// The road of one sample, live: a model of the USB front end on the kernel
// stand-in's bus, served by the driver, is found and opened by the channel
// manager; its channels become inputs with sensors; an instrument of the test
// plug-in takes their frames through endpoints of its own while the manager's
// timer loop runs on the manual clock; then the cable is pulled, the health
// monitor reports it, and the front end comes back.
#include "Clock.h"
#include "FakeDAQHost.h"
#include "KernelSystem.h"
#include "LogCapture.h"
#include "PluginExports.h"
#include "Sensor.h"
#include "ShellFolders.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "UsbFrontEndModel.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "VAZInstrument.h"
#include "Windows.h"
#include "ZDQ7.h"
#include "daqmanager.h"

#include "../../../shell/tests/plugin/testinstruments.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" std::int32_t DriverEntry(_DRIVER_OBJECT* driver, _UNICODE_STRING* registryPath);

namespace {

constexpr int kCycleComplete = 407;

// The instrument manager's window as far as an instrument asks it: every
// request is answered with 0.
class InstrumentOwnerT : public TForm {
public:
    InstrumentOwnerT() : TForm(nullptr) {}
    UnicodeString ClassName() const override { return "InstrumentOwnerT"; }
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (msg == WM_INSTRUMENT_REQUEST) {
            result = 0;
            return;
        }
        TForm::Dispatch(msg, wParam, lParam, result);
    }
};

// The test plug-in, loaded as the instrument manager loads plug-ins.
class TestPluginT {
public:
    TestPluginT() {
        const auto file = std::filesystem::path(GetExecutableFileName().ToUtf8()).parent_path() /
                          "test-plugins" / "PxTestInstruments.pxi";
        handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            return;
        create_ = reinterpret_cast<CreateT>(dlsym(handle_, "_CreateInstrument"));
        auto control =
            reinterpret_cast<TestPluginControlFuncT>(dlsym(handle_, TestPluginControlExport));
        control_ = control ? control() : nullptr;
    }
    ~TestPluginT() {
        if (handle_)
            dlclose(handle_);
    }
    bool Loaded() const { return create_ && control_; }
    TComInstrument* Create(TComponent* owner) { return create_(owner, TestPluginTypes[0]); }
    TestPluginControlT& Control() { return *control_; }

private:
    using CreateT = CreateInstrumentFuncT;
    void* handle_ = nullptr;
    CreateT create_ = nullptr;
    TestPluginControlT* control_ = nullptr;
};

class DaqLiveRoadTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        system = std::make_unique<KernelSystemT>(KernelRunModeT::Step);
        ASSERT_EQ(system->LoadDriver("zondarq7", &DriverEntry,
                                     {"USB\\VID_FD51&PID_0003", "USB\\VID_FD51&PID_0005",
                                      "USB\\VID_FD51&PID_0006", "USB\\VID_FD51&PID_0007"}),
                  0);
        ASSERT_TRUE(plugin.Loaded()) << "the test plug-in is built beside the tests";
        host.ConfigDir = dir.upath();
        host.DisplayRate = GetParam();
        host.SystemRestart = true;
        for (Sensor* sensor : {&sensor0, &sensor1}) {
            sensor->SetType("KS80");
            sensor->SetSensitivity(10.0, true);
        }
        sensor0.SetSerial("1");
        sensor1.SetSerial("2");

        firstEvent = plugin.Control().Events.size();
        owner = new InstrumentOwnerT;
        instrument = plugin.Create(owner);
        ASSERT_NE(instrument, nullptr);
        // The instrument manager's part: every command goes to the instrument.
        host.OnSendToAll = [this](int code, void* arg) { return instrument->VirtF(code, arg); };
        plugin.Control().OnCommand = [this](TComInstrument*, int code) {
            if (code == kCycleComplete)
                SeeCycle();
        };
        for (auto& endpoint : endpoints) {
            endpoint = std::make_unique<VAZEndpoint>();
            endpoint->SetInstrument(dynamic_cast<TForm_VAZInstrument*>(instrument), VAZ_DT_FLOAT);
        }
    }
    void TearDown() override {
        plugin.Control().OnCommand = nullptr;
        host.OnSendToAll = nullptr;
        if (manager)
            manager->Free();
        manager = nullptr;
        for (auto& endpoint : endpoints)
            endpoint.reset();
        if (owner)
            owner->Free();
        ZDUSB::ClearDeviceChangeCallbacks();
        ZDUSB::UnregisterDeviceNotification();
        system.reset();
        ProcessMessages();
    }

    std::shared_ptr<UsbFrontEndModelT> Model() {
        auto model = std::make_shared<UsbFrontEndModelT>(3);
        model->SetSignal(0, {2.0, 100.0, 0.0, 0.0});
        model->SetSignal(1, {1.0, 250.0, 0.0, 0.0});
        return model;
    }
    void Plug() {
        ASSERT_EQ(system->Port(1).Plug(Model()), 0);
        system->RunPending();
        ProcessMessages();
    }
    // The opened front end's inputs get their sensors and the instrument's
    // endpoints.
    void ConnectChain() {
        const auto& inputs = manager->GetInputList();
        ASSERT_EQ(inputs.size(), 2u);
        Sensor* sensors[2] = {&sensor0, &sensor1};
        for (std::size_t ch = 0; ch < 2; ++ch) {
            // The input tells its manager window, which tells the
            // instruments of the channel.
            const std::size_t told = host.SentToInput.size();
            ASSERT_EQ(inputs[ch]->ConnectSensor(sensors[ch]), 0);
            ASSERT_EQ(host.SentToInput.size(), told + 1);
            EXPECT_EQ(host.SentToInput.back().Code, 304);
            EXPECT_EQ(host.SentToInput.back().Input, inputs[ch]);
            ASSERT_EQ(
                inputs[ch]->ConnectChildModule(endpoints[ch].get(), VAZDataTypeBit(VAZ_DT_FLOAT)),
                0);
            EXPECT_TRUE(inputs[ch]->IsActive());
        }
    }
    // Bus time and the manager's clock run together, one timer interval at
    // a time; the loop's timer does the rest.
    void Run(std::uint32_t ms) {
        while (ms > 0) {
            const std::uint32_t step = std::min<std::uint32_t>(ms, manager->Timer1->Interval());
            system->AdvanceFrames(step);
            clock->AdvanceMs(step);
            ProcessMessages();
            ms -= step;
        }
    }
    // At every cycle command: the clock stepped by one frame since the last
    // one (or still stands at 0), and a channel that took a frame in this
    // pass has it complete at the instrument's endpoint.
    void SeeCycle() {
        ++cycles;
        const std::int64_t sampleClock = manager->GetSampleClock();
        const std::int64_t delta = sampleClock - lastClock;
        if (delta != Step() && !(delta == 0 && sampleClock == 0))
            ++badSteps;
        lastClock = sampleClock;
        const auto& inputs = manager->GetInputList();
        for (std::size_t ch = 0; ch < inputs.size() && ch < 2; ++ch) {
            if (!inputs[ch]->IsReady())
                continue;
            if (ch == 0)
                ++frames;
            const VAZEndpoint& endpoint = *endpoints[ch];
            const unsigned n = endpoint.GetOBNumValuesAvailable();
            const auto* values = static_cast<const float*>(
                const_cast<VAZEndpoint&>(endpoint).GetOutBuffer(VAZ_DT_FLOAT));
            bool full = n == frameSize && values != nullptr;
            float peak = 0.0f;
            for (unsigned i = 0; full && i < n; ++i) {
                full = std::isfinite(values[i]);
                peak = std::max(peak, std::fabs(values[i]));
            }
            if (!full || peak <= 0.0f)
                ++badFrames;
        }
    }
    int InstrumentCycles() {
        const auto& events = plugin.Control().Events;
        return static_cast<int>(
            std::count_if(events.begin() + static_cast<std::ptrdiff_t>(firstEvent), events.end(),
                          [](const TestPluginEventT& e) { return e.Code == kCycleComplete; }));
    }
    // One tick of the timer, bus time standing still.
    void Tick() {
        clock->AdvanceMs(manager->Timer1->Interval());
        manager->Timer1Timer(manager->Timer1);
    }
    std::int64_t Step() const { return static_cast<std::int64_t>(10000.0 / GetParam() + 0.2); }

    ScopedManualClock clock;
    LogCaptureT log;
    std::unique_ptr<KernelSystemT> system;
    TempDirT dir{"daqroad"};
    FakeDAQHostT host;
    Sensor sensor0, sensor1;
    TestPluginT plugin;
    InstrumentOwnerT* owner = nullptr;
    TComInstrument* instrument = nullptr;
    std::unique_ptr<VAZEndpoint> endpoints[2];
    TForm_DAQManager* manager = nullptr;

    unsigned frameSize = 0;
    int cycles = 0;
    int frames = 0;
    int badFrames = 0;
    int badSteps = 0;
    std::int64_t lastClock = 0;
    std::size_t firstEvent = 0;
};

INSTANTIATE_TEST_SUITE_P(DisplayRates, DaqLiveRoadTest, ::testing::Values(1, 8, 16),
                         [](const auto& info) { return "Rate" + std::to_string(info.param); });

TEST_P(DaqLiveRoadTest, FramesReachTheInstrumentUnplugAndPlugAgain) {
    const int rate = GetParam();
    ASSERT_NO_FATAL_FAILURE(Plug());
    manager = new TForm_DAQManager(nullptr, &host);
    ASSERT_EQ(manager->StartDevices(), 0);
    ASSERT_EQ(manager->GetDeviceCount(), 1);
    EXPECT_TRUE(manager->Timer1->Enabled());
    EXPECT_EQ(manager->Timer1->Interval(), static_cast<unsigned>(1000 / rate));
    ASSERT_NO_FATAL_FAILURE(ConnectChain());
    ZDDevice* device = manager->GetInputList()[0]->GetDevice();
    frameSize = static_cast<unsigned>(device->GetADCSampleRate() / rate + 0.2);

    // Two seconds of streaming: a frame per display period reaches the
    // instrument, every cycle steps the clock by one frame.
    Run(2000);
    EXPECT_EQ(badFrames, 0);
    EXPECT_EQ(badSteps, 0);
    EXPECT_GE(frames, std::max(1, 2 * rate - 2));
    EXPECT_LE(frames, 2 * rate);
    EXPECT_EQ(cycles, InstrumentCycles());
    for (int passes : host.FpsPasses)
        EXPECT_LE(passes, rate + 1);
    EXPECT_EQ(manager->GetHealthState(), 0);

    // A late tick catches up with several passes, at most rate + 1.
    const int before = frames;
    system->AdvanceFrames(3 * 1000 / rate);
    Run(manager->Timer1->Interval());
    ASSERT_FALSE(host.FpsPasses.empty());
    EXPECT_EQ(host.FpsPasses.back(), std::min(4, rate + 1));
    EXPECT_EQ(frames - before, host.FpsPasses.back());
    EXPECT_EQ(badFrames, 0);
    EXPECT_EQ(badSteps, 0);

    // What the front end holds is used up (a tick without a frame), then
    // the cable is pulled: the next stream read fails, the health monitor
    // reports it and restarts the instruments; then the removal takes the
    // inputs.
    for (int tick = 0, seen = -1; tick < 10 && frames != seen; ++tick) {
        seen = frames;
        Tick();
    }
    LogCaptureT::Lines().clear();
    system->Port(1).Unplug();
    Tick();
    EXPECT_NE(manager->GetHealthState(), 0);
    EXPECT_EQ(LogCaptureT::Count("Communication failed with ZDQ7 #41001 (error code: "), 1);
    // The driver handle went with the failure: it is tried again at once.
    EXPECT_EQ(LogCaptureT::Count("Driver reconnect for ZDQ7 #41001 returned with -"), 1);
    EXPECT_EQ(LogCaptureT::Count("Processing stopped."), 1);
    EXPECT_EQ(LogCaptureT::Count("All instruments restarted."), 1);
    system->RunPending();
    ProcessMessages();
    EXPECT_EQ(manager->GetDeviceCount(), 0);
    EXPECT_FALSE(manager->Timer1->Enabled());

    // Plugged in again: opened, chained, and frames flow once more.
    ASSERT_NO_FATAL_FAILURE(Plug());
    ASSERT_EQ(manager->GetDeviceCount(), 1);
    EXPECT_EQ(manager->GetHealthState(), 0);
    ASSERT_NO_FATAL_FAILURE(ConnectChain());
    const int replugged = frames;
    Run(2000);
    EXPECT_GE(frames - replugged, std::max(1, 2 * rate - 2));
    EXPECT_EQ(badFrames, 0);
    EXPECT_EQ(manager->GetHealthState(), 0);
}

} // namespace
