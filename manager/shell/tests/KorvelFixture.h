// The main window under test: a program directory of its own in a temp
// directory whose "Pexaro.ini" puts the base directory below it, a manual
// clock and an empty dialog script.
#pragma once

#include "Clock.h"
#include "Dialogs.h"
#include "Gettext.h"
#include "IniFiles.h"
#include "Logger.h"
#include "ScreenWatch.h"
#include "ShellFolders.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "ZDDevice.h"
#include "daqmanager.h"
#include "DAQManagerTestAccess.h"
#include "formedit.h"
#include "outputmanager.h"
#include "sensormanager.h"
#include "korvelmain.h"
#include "plugin/testinstruments.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace korvel_test {

namespace fs = std::filesystem;

inline fs::path TestPluginFile() {
    return fs::path(GetExecutableFileName().ToUtf8()).parent_path() / "test-plugins" /
           "PxTestInstruments.pxi";
}

// A front end without hardware: its inputs only need their texts.
class TestDevice : public ZDDevice {
public:
    explicit TestDevice(std::uint32_t serial, unsigned char brand = 0) {
        shortDescr = "Q7";
        serialNumber = serial;
        channelCount = 2;
        company = brand;
    }
};

class KorvelTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(ProgramDir());
        // The run-time folder (lock, remote control) goes below it.
        fs::create_directories(tmp.file("home"));
        tmp.write("prog/Pexaro.ini", "[General]\r\nBaseDir=base\r\n");
        DialogService().Reset();
        PendingLogEntries().clear();
    }
    void TearDown() override {
        Close();
        InitLogger(nullptr);
        PendingLogEntries().clear();
        DialogService().Reset();
        // A language switch reaches every text domain of the process.
        UseLanguage("de");
        _FundelLanguageID = UnicodeString();
    }

    std::string ProgramDir() const { return tmp.file("prog"); }
    std::string Base() const { return tmp.file("prog/base"); }
    std::string ConfigDir() const { return Base() + "/1.9.0/ConfigRT"; }
    std::string DataDir() const { return Base() + "/Data"; }

    TForm_Korvel_RT* Start(std::vector<UnicodeString> args = {}) {
        KorvelStartT start;
        start.Args = std::move(args);
        start.ProgramDir = UnicodeString(ProgramDir());
        window = new TForm_Korvel_RT(nullptr, start);
        return window;
    }
    // The start timer's sequence, as the message loop runs it.
    void RunStartTimer() {
        window->BeginStart();
        clock->AdvanceMs(10);
        ProcessMessages();
    }
    void Close() {
        if (window) {
            window->Free();
            window = nullptr;
        }
    }
    void WriteSettings(const std::string& body) {
        fs::create_directories(ConfigDir());
        tmp.write("prog/base/1.9.0/ConfigRT/Pexaro.ini", body);
    }
    // The grid's entries, oldest first.
    std::vector<std::string> GridTexts() const {
        std::vector<std::string> texts;
        const auto& messages = window->LogGrid->Messages();
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            texts.push_back(it->Text.ToUtf8());
        return texts;
    }
    bool GridHas(int level, const std::string& part) const {
        for (const auto& m : window->LogGrid->Messages())
            if (m.Level == level && m.Text.ToUtf8().find(part) != std::string::npos)
                return true;
        return false;
    }
    // Copies the test plug-in into the program directory.
    void InstallTestPlugin() {
        fs::copy_file(TestPluginFile(), fs::path(ProgramDir()) / "PxTestInstruments.pxi",
                      fs::copy_options::overwrite_existing);
    }
    // One front end with one channel input in the channel manager's map and
    // input list (once per test: the entry's key is fixed).
    VAZInput* AddFrontEnd(unsigned char brand = 0) {
        DeviceInfo& info = DAQManagerTestAccess::DeviceMap(*Form_DAQManager)["dev"];
        info.device = std::make_unique<TestDevice>(4711, brand);
        info.inputs.push_back(std::make_unique<VAZInput>());
        info.inputs.back()->SetDevice(info.device.get());
        info.inputs.back()->SetChannel(0);
        DAQManagerTestAccess::InputList(*Form_DAQManager).push_back(info.inputs.back().get());
        return info.inputs.back().get();
    }
    // Scans the test plug-in and creates one instrument of its first type
    // on a new front end's input.
    TComInstrument* CreateTestInstrument() {
        auto* type = Form_InsManager->FindType(TestPluginTypes[0]);
        if (!type)
            return nullptr;
        if (type->AnalogInputs.empty())
            type->AnalogInputs = {AddFrontEnd()};
        return Form_InsManager->CreateInstrumentOfType(TestPluginTypes[0]);
    }
    // Codes of the commands instruments received since the last call.
    std::vector<std::pair<int, std::string>> TakeCommands() {
        std::vector<std::pair<int, std::string>> codes;
        if (TestPluginControlT* control = PluginControl()) {
            for (const auto& e : control->Events)
                codes.emplace_back(e.Code, e.Detail);
            control->Events.clear();
        }
        return codes;
    }
    static bool HasCommand(const std::vector<std::pair<int, std::string>>& codes, int code,
                           const std::string& detail = "*") {
        for (const auto& [c, d] : codes)
            if (c == code && (detail == "*" || d == detail))
                return true;
        return false;
    }
    TestPluginControlT* PluginControl() {
        auto* type = Form_InsManager ? Form_InsManager->FindType(TestPluginTypes[0]) : nullptr;
        if (!type || !type->DLL || !type->DLL->Module)
            return nullptr;
        auto f = reinterpret_cast<TestPluginControlFuncT>(
            dlsym(type->DLL->Module, TestPluginControlExport));
        return f ? f() : nullptr;
    }

    ScopedManualClock clock;
    TempDirT tmp{"korvel"};
    ScopedEnvT home{"HOME", tmp.file("home").c_str()};
    TForm_Korvel_RT* window = nullptr;
};

} // namespace korvel_test
