// The instrument manager under test: a copy of the test plug-in in a private
// plug-in folder, a host standing in for the main window and the other
// managers, and one front end with two channel inputs.
#pragma once

#include "Classes.h"
#include "Clock.h"
#include "LogCapture.h"
#include "Logger.h"
#include "ShellFolders.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "VAZInstrument.h"
#include "WallClockMemory.h"
#include "ZDDevice.h"
#include "insmanager.h"
#include "plugin/testinstruments.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace insmanager_test {

namespace fs = std::filesystem;

inline fs::path BinDir() {
    return fs::path(GetExecutableFileName().ToUtf8()).parent_path();
}
inline fs::path TestPluginFile() {
    return BinDir() / "test-plugins" / "PxTestInstruments.pxi";
}
inline fs::path VariantFile(int variant) {
    return BinDir() / "test-plugins" / "variants" /
           ("PxTestPluginVariant" + std::to_string(variant) + ".pxi");
}

// A private folder under /tmp, removed with everything in it; plug-in files
// are copied in with the permissions a case needs.
class TempDir : public TempDirT {
public:
    TempDir() : TempDirT("insmgr") {}
    ~TempDir() {
        // Cases change the folder's own permissions too.
        std::error_code ignored;
        fs::permissions(path(), fs::perms::owner_all, fs::perm_options::replace, ignored);
    }

    fs::path Path() const { return path(); }
    UnicodeString Text() const { return upath(); }
    // Copies a file in under the name, with exactly these permissions.
    fs::path Put(const fs::path& source, const std::string& name,
                 fs::perms perms = fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::owner_exec) {
        const fs::path target = Path() / name;
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        fs::permissions(target, perms, fs::perm_options::replace);
        return target;
    }
};

// A front end without hardware: its inputs only need their texts.
class TestDevice : public ZDDevice {
public:
    explicit TestDevice(std::uint32_t serial) {
        shortDescr = "Q7";
        serialNumber = serial;
        channelCount = 2;
    }
};

class FakeHost : public InsManagerHostT {
public:
    std::vector<VAZInput*> inputs;
    bool loopLocked = false;
    WallClockT wallClock;
    int saveResult = 0;
    int saves = 0;
    std::vector<OutputGenericT*> outputs;
    std::vector<OutputGenericT*> stateChanged;
    int edition = 0;
    bool limitFilter = true;
    bool magnetic = true;
    std::uint8_t filterOrder = 16;
    float numericRate = 8.0f;
    float graphicRate = 16.0f;
    void* remoteMemory = nullptr;
    bool buttonActive = false;
    UnicodeString buttonCaption;
    int rawRecordingUpdates = 0;
    std::vector<UnicodeString> fileVars;
    AnsiString password;
    int windowClosed = 0;
    std::vector<UnicodeString> removedViews;
    int viewsCleared = 0;
    int moves = 0;

    VAZInput* FindInputByChannelID(const UnicodeString& id) override {
        for (VAZInput* input : inputs)
            if (input->GetChannelID() == id)
                return input;
        return nullptr;
    }
    void SetLoopLock(bool locked) override { loopLocked = locked; }
    WallClockT* GetWallClock() override { return &wallClock; }
    void GetAllSensors(std::vector<Sensor*>&) override {}
    int SaveSensorDatabase() override {
        ++saves;
        return saveResult;
    }
    void GetOutputList(std::vector<OutputGenericT*>& list) override {
        list.insert(list.end(), outputs.begin(), outputs.end());
    }
    void OutputStateChanged(OutputGenericT* output) override { stateChanged.push_back(output); }
    int GetEdition() override { return edition; }
    bool IsLimitFilter() override { return limitFilter; }
    bool IsMagneticFunction() override { return magnetic; }
    std::uint8_t GetFilterOrder() override { return filterOrder; }
    float GetNumericRate() override { return numericRate; }
    float GetGraphicRate() override { return graphicRate; }
    void* GetRemoteControlMemory() override { return remoteMemory; }
    void SetStartStopButton(bool active, const UnicodeString& caption) override {
        buttonActive = active;
        buttonCaption = caption;
    }
    void UpdateRawRecording() override { ++rawRecordingUpdates; }
    void GetUserFileVars(TStringList* list) override {
        for (const UnicodeString& v : fileVars)
            list->Add(v);
    }
    void SetManagerPassword(const AnsiString& text) override { password = text; }
    void InstrumentWindowClosed() override { ++windowClosed; }
    void RemoveViewName(const UnicodeString& name) override { removedViews.push_back(name); }
    void ClearViewNames() override { ++viewsCleared; }
    void ManagerWindowMoved(TForm*) override { ++moves; }
};

class InsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (unsigned char ch = 0; ch < 2; ++ch) {
            auto input = std::make_unique<VAZInput>();
            input->SetDevice(&device);
            input->SetChannel(ch);
            host.inputs.push_back(input.get());
            inputs.push_back(std::move(input));
        }
        manager = std::make_unique<TForm_InsManager>(nullptr, &host);
    }
    void TearDown() override {
        manager.reset();
        Application->ProcessMessages();
    }

    // Scans a folder holding only the test plug-in and gives type 410 both
    // inputs and type 450 the second one; the first input is also the
    // digital one of both.
    void ScanTestPlugin() {
        plugins.Put(TestPluginFile(), "instruments.pxi");
        Scan();
        ASSERT_NE(manager->FindType(410), nullptr);
        ASSERT_NE(manager->FindType(450), nullptr);
        control = ControlOf(*manager->FindType(410)->DLL);
        ASSERT_NE(control, nullptr);
        Type(410).AnalogInputs = {A1(), A2()};
        Type(410).DigitalInputs = {A1()};
        Type(450).AnalogInputs = {A2()};
        Type(450).DigitalInputs = {A1()};
    }
    void Scan() {
        manager->SetPluginDirectory(plugins.Text());
        ASSERT_EQ(manager->ScanPlugins(), 0);
    }

    static TestPluginControlT* ControlOf(const InstrumentDLLDataT& dll) {
        auto get =
            reinterpret_cast<TestPluginControlFuncT>(dlsym(dll.Module, TestPluginControlExport));
        return get ? get() : nullptr;
    }

    InstrumentDataT& Type(std::uint32_t number) { return *manager->FindType(number); }
    VAZInput* A1() { return inputs[0].get(); }
    VAZInput* A2() { return inputs[1].get(); }

    TComInstrument* Create(std::uint32_t number, TStringList* settings = nullptr,
                           bool secondPass = false) {
        TComInstrument* out = nullptr;
        EXPECT_EQ(manager->CreateInstrument(number, settings, out, secondPass), 0);
        return out;
    }
    static TForm_VAZInstrument* Vaz(TComInstrument* instrument) {
        return dynamic_cast<TForm_VAZInstrument*>(instrument);
    }
    LRESULT Request(WPARAM code, LPARAM arg) {
        return SendMessage(manager->Handle(), WM_INSTRUMENT_REQUEST, code, arg);
    }
    template <class T> static LPARAM P(T* pointer) { return reinterpret_cast<LPARAM>(pointer); }

    // The commands (codes >= 0) an instrument received, in order.
    std::vector<int> Codes(TComInstrument* instrument) const {
        std::vector<int> codes;
        for (const TestPluginEventT& e : control->Events)
            if (e.Instrument == instrument && e.Code >= 0)
                codes.push_back(e.Code);
        return codes;
    }
    std::vector<std::string> Details(TComInstrument* instrument, int code) const {
        std::vector<std::string> details;
        for (const TestPluginEventT& e : control->Events)
            if (e.Instrument == instrument && e.Code == code)
                details.push_back(e.Detail);
        return details;
    }
    std::vector<const TestPluginEventT*> Passes(TComInstrument* instrument) const {
        std::vector<const TestPluginEventT*> passes;
        for (const TestPluginEventT& e : control->Events)
            if (e.Instrument == instrument && e.Code == 101)
                passes.push_back(&e);
        return passes;
    }
    int CountCode(int code) const {
        int n = 0;
        for (const TestPluginEventT& e : control->Events)
            n += e.Code == code ? 1 : 0;
        return n;
    }
    std::vector<TComInstrument*> Instances(std::uint32_t number) {
        std::vector<TComInstrument*> list;
        manager->GetInstancesOfType(number, list);
        return list;
    }
    bool Logged(int level, const std::string& part) const {
        for (const LoggedLineT& line : LogCaptureT::Lines())
            if (line.level == level && line.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    // What the log received since the test began.
    LogCaptureT logCapture;
    ScopedManualClock clock;
    TempDir plugins;
    FakeHost host;
    TestDevice device{1234};
    std::vector<std::unique_ptr<VAZInput>> inputs;
    std::unique_ptr<TForm_InsManager> manager;
    TestPluginControlT* control = nullptr;
};

} // namespace insmanager_test
