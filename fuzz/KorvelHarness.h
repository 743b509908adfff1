// The manager's main window for the fuzz targets that need it, set up once
// per process as a user would have it: a program folder of its own, the test
// instrument plug-in, one front end with two channel inputs, two sensors in
// the database, a manual clock and no questions answered.
#pragma once

#include "FuzzFiles.h"

#include "Clock.h"
#include "DAQManagerTestAccess.h"
#include "Dialogs.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "Windows.h"
#include "ZDDevice.h"
#include "daqmanager.h"
#include "insmanager.h"
#include "korvelmain.h"
#include "sensormanager.h"
#include "plugin/testinstruments.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

// A front end without hardware: its inputs only need their texts.
class FrontEnd : public ZDDevice {
public:
    FrontEnd() {
        shortDescr = "Q7";
        serialNumber = 1234;
        channelCount = 2;
    }
};

class KorvelHarness {
public:
    // The window; args as on the command line. Built on the first call.
    static KorvelHarness& Get(std::vector<UnicodeString> args = {}) {
        static KorvelHarness* harness = new KorvelHarness(std::move(args));
        return *harness;
    }

    TForm_Korvel_RT* Window() const { return window_; }

    // After each input: questions and log lines gone, the test plug-in's
    // record of commands emptied, the timers run once.
    void Settle() {
        ProcessMessages();
        PendingLogEntries().clear();
        auto* type = Form_InsManager->FindType(TestPluginTypes[0]);
        if (type && type->DLL && type->DLL->Module) {
            auto control = reinterpret_cast<TestPluginControlFuncT>(
                dlsym(type->DLL->Module, TestPluginControlExport));
            if (control) {
                control()->Events.clear();
            }
        }
    }

    // Exactly one instrument of the plug-in's first type on the first
    // channel, as remote commands expect to find one; those that earlier
    // inputs created go.
    void EnsureInstrument() {
        if (Form_InsManager->GetInstrumentForms().size() > 1) {
            Form_InsManager->DeleteAllInstruments();
        }
        if (Form_InsManager->GetInstrumentForms().empty()) {
            Form_InsManager->CreateInstrumentOfType(TestPluginTypes[0]);
        }
    }

private:
    explicit KorvelHarness(std::vector<UnicodeString> args) {
        namespace fs = std::filesystem;
        const std::string program = Folder().file("prog");
        fs::create_directories(program);
        fs::create_directories(Folder().file("home"));
        fs::create_directories(Folder().file("run"));
        ::chmod(Folder().file("run").c_str(), 0700);
        Folder().write("prog/Pexaro.ini", "[General]\r\nBaseDir=base\r\n");
        fs::copy_file(PX_FUZZ_TEST_PLUGIN, fs::path(program) / "PxTestInstruments.pxi",
                      fs::copy_options::overwrite_existing);
        setenv("HOME", Folder().file("home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", Folder().file("run").c_str(), 1);
        SetClock(&clock_);
        DialogService().Reset();
        DialogService().OnUnanswered = [](const UnicodeString&) {};

        KorvelStartT start;
        start.Args = std::move(args);
        start.ProgramDir = UnicodeString::FromUtf8(program);
        window_ = new TForm_Korvel_RT(nullptr, start);
        window_->BeginStart();
        clock_.AdvanceMs(10);
        ProcessMessages();
        if (!Form_InsManager || !Form_DAQManager || !Form_SManager ||
            !Form_InsManager->FindType(TestPluginTypes[0])) {
            __builtin_trap();
        }

        DeviceInfo& info = DAQManagerTestAccess::DeviceMap(*Form_DAQManager)["dev"];
        info.device = std::make_unique<FrontEnd>();
        auto& inputs = DAQManagerTestAccess::InputList(*Form_DAQManager);
        for (int ch = 0; ch < 2; ++ch) {
            info.inputs.push_back(std::make_unique<VAZInput>());
            info.inputs.back()->SetDevice(info.device.get());
            info.inputs.back()->SetChannel(static_cast<unsigned char>(ch));
            inputs.push_back(info.inputs.back().get());
        }
        window_->ChannelInputsChanged(inputs, {});

        SensorGroup* group = Form_SManager->FindOrCreateGroup("Fuzz");
        for (const char* serial : {"1", "2"}) {
            Sensor& sensor = group->Sensors.emplace_back();
            ++group->Count;
            sensor.SetQuantityDB(Form_SManager->Quantities.get());
            sensor.SetQuantityID(1, true);
            sensor.SetType("KS80");
            sensor.SetSerial(serial);
            sensor.SetSensitivity(0.01, true);
        }
        Settle();
    }

    ManualClockT clock_{1767225600000000LL};
    TForm_Korvel_RT* window_ = nullptr;
};

} // namespace fuzz
