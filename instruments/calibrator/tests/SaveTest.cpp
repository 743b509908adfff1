// "Speichern" on the road the manager takes: the calibrator loaded from its
// module by the instrument manager, its requests handled by the shell, the
// sensor database written by the sensor manager into a configuration folder
// of its own and read back from the file.
#include "CalibratorForm.h"
#include "Clock.h"
#include "DateUtils.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "IniFiles.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "VAZSync.h"
#include "WallClockMemory.h"
#include "insmanager.h"
#include "sensormanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace calibrator_save_test {

namespace fs = std::filesystem;

// Ends each line with CRLF, the last one too, so the backup check can search for
// "Sensitivity=10\r\n" and not also match a longer number such as 10.25.
std::string Crlf(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines)
        out += std::string(line) + "\r\n";
    return out;
}

// The main window as far as the instrument manager asks it: the sensor
// database is the sensor manager's.
class ShellHost : public InsManagerHostT {
public:
    // Both pointers are borrowed and filled in by the fixture's SetUp. GetAllSensors and
    // SaveSensorDatabase use sensors without a null check, so it must be set before the instrument
    // manager can call them.
    TForm_SManager* sensors = nullptr;
    VAZInput* input = nullptr;
    int edition = 0;
    // Lets a test tell a refused save, which never gets here, from one that reached the database.
    int saves = 0;
    WallClockT wallClock;

    VAZInput* FindInputByChannelID(const UnicodeString& id) override {
        return input && input->GetChannelID() == id ? input : nullptr;
    }
    void SetLoopLock(bool) override {}
    WallClockT* GetWallClock() override { return &wallClock; }
    // Appends to the list without clearing it. The loops go by reference because the list keeps
    // addresses: they point into the sensor manager's own groups and hold only as long as those
    // do.
    void GetAllSensors(std::vector<Sensor*>& list) override {
        for (SensorGroup& group : sensors->Groups)
            for (Sensor& sensor : group.Sensors)
                list.push_back(&sensor);
    }
    // Counts the call before passing it on, so an attempt that fails in the sensor manager is
    // counted as well.
    int SaveSensorDatabase() override {
        ++saves;
        return sensors->SaveSensorDatabase();
    }
    void GetOutputList(std::vector<OutputGenericT*>&) override {}
    void OutputStateChanged(OutputGenericT*) override {}
    int GetEdition() override { return edition; }
    bool IsLimitFilter() override { return true; }
    bool IsMagneticFunction() override { return false; }
    std::uint8_t GetFilterOrder() override { return 4; }
    float GetNumericRate() override { return 8.0f; }
    float GetGraphicRate() override { return 8.0f; }
    void* GetRemoteControlMemory() override { return nullptr; }
    void SetStartStopButton(bool, const UnicodeString&) override {}
    void UpdateRawRecording() override {}
    void GetUserFileVars(TStringList*) override {}
    void SetManagerPassword(const AnsiString&) override {}
    void InstrumentWindowClosed() override {}
    void RemoveViewName(const UnicodeString&) override {}
    void ClearViewNames() override {}
    void ManagerWindowMoved(TForm*) override {}
};

// SetUp builds the sensor database and an input with its one sensor connected; Start then adds the
// instrument manager and the window. A test has to call Start before SaveShowing, because window,
// value and save are null until then.
class CalibratorSaveTest : public ::testing::Test {
protected:
    // Every part is ready before the next one needs it: the sync manager and the file come before
    // the sensor manager, and the sensor before the input it is connected to.
    void SetUp() override {
        SetUserFormatSettings(TFormatSettings::English());
        DialogService().Reset();
        DialogService().OnUnanswered = [](const UnicodeString&) {};
        SyncManagerT::StartUp();
        // One group with one sensor. Sensitivity 10 and LastCalTime 40000 are the values that the
        // refusal tests expect to find unchanged. The file has to exist before the sensor manager
        // is constructed, since the groups are checked right afterwards.
        config.write("Sensors.ini",
                     Crlf({"[General]", "MajorVersion=2", "GroupCount=1", "[G0]", "Name=Lager",
                           "Count=1", "[G0_S0]", "Type=KS80", "Serial=1001", "Sensitivity=10",
                           "Offset=0", "LastCalTime=40000", "CalInterval=12", "QuantityID=1"}));
        SManagerHost = SManagerHostT{};
        SManagerHost.ConfigDir = [this] { return config.upath(); };
        // The sensor manager is alive before the instrument manager and after it, so the call
        // answers 0 while there is none.
        SManagerHost.SendToAllInstruments = [this](int code, void* arg) {
            return instruments ? instruments->SendToAllInstruments(code, arg) : 0;
        };
        sensorManager = std::make_unique<TForm_SManager>(nullptr);
        ASSERT_EQ(sensorManager->Groups.size(), 1u);
        // Points into the sensor manager's group, so it must not be used once sensorManager is
        // reset.
        sensor = &sensorManager->Groups.front().Sensors.front();

        input.SetDevice(&device);
        input.SetChannel(0);
        input.SetFrameRate(8.0);
        input.SetSampleRate(4000.0);
        input.ConnectSensor(sensor);
        host.sensors = sensorManager.get();
        host.input = &input;
    }
    // Takes things down from user to used: the instruments go first, messages still posted are
    // run, and the input lets go of its sensor before the sensor manager that holds it is
    // destroyed. The host functions capture this fixture and are replaced so that none outlives
    // it.
    void TearDown() override {
        instruments.reset();
        Application->ProcessMessages();
        input.DisconnectAllChildModules();
        input.DisconnectSensor();
        sensorManager.reset();
        SManagerHost = SManagerHostT{};
        SyncManagerT::ShutDown();
        DialogService().OnUnanswered = nullptr;
        DialogService().Reset();
    }

    // The instrument manager of the edition with the calibrator from its
    // module, switched on on the input.
    void Start(int edition) {
        // Set before the manager is constructed, so that GetEdition answers with the test's
        // edition from the first call on.
        host.edition = edition;
        instruments = std::make_unique<TForm_InsManager>(nullptr, &host);
        // The module is copied into a folder of the test's own, which keeps the scan away from
        // whatever else lies beside the built module.
        fs::copy_file(CALIBRATOR_MODULE_PATH, fs::path(plugins.path()) / "Calibrator.pxi");
        instruments->SetPluginDirectory(plugins.upath());
        ASSERT_EQ(instruments->ScanPlugins(), 0);
        InstrumentDataT* type = instruments->FindType(CalibratorType);
        ASSERT_NE(type, nullptr);
        type->AnalogInputs = {&input};
        ASSERT_EQ(instruments->CreateInstrument(CalibratorType, nullptr, window, false), 0);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->VirtF(400, nullptr), 0);
        // The window comes from a loaded module, so its controls are looked up by name. The cast
        // gives null for a missing name as well as for a control of another class, and the
        // assertions below catch both.
        value = dynamic_cast<TLabel*>(window->FindComponent("Label_Messwert"));
        save = dynamic_cast<TButton*>(window->FindComponent("Button_Save"));
        ASSERT_NE(value, nullptr);
        ASSERT_NE(save, nullptr);
    }
    // The display shows the text and the user presses "Speichern"; then the
    // posted requests run.
    void SaveShowing(const char* text) {
        // Writing the caption directly stands in for a measurement: the value saved is the text on
        // display.
        value->SetCaption(text);
        ASSERT_TRUE(save->Enabled());
        save->Click();
        // The save request is posted, not carried out inside the click. Without this call the
        // expectations would be checked before anything was saved.
        Application->ProcessMessages();
    }
    // The stored record of the sensor, read from the file.
    UnicodeString Stored(const char* key) const {
        // Opened anew on each call, so the answer comes from the disk and not from the sensor
        // manager's memory. A missing key reads as an empty text.
        TMemIniFile file(config.ufile("Sensors.ini"));
        return file.ReadString("G0_S0", key, "");
    }

    // First member, so it is constructed before the others and destroyed after them. Time stands
    // still under it, which lets a test compare the stored calibration time with its own Now().
    ScopedManualClock clock;
    TempDirT config{"calcfg"};
    TempDirT plugins{"calplug"};
    ScriptedDeviceT<ZDDevice> device{2};
    VAZInput input;
    ShellHost host;
    std::unique_ptr<TForm_SManager> sensorManager;
    std::unique_ptr<TForm_InsManager> instruments;
    // This pointer and the three below own nothing; SetUp fills in the sensor, Start the rest.
    Sensor* sensor = nullptr;
    TComInstrument* window = nullptr;
    TLabel* value = nullptr;
    TButton* save = nullptr;
};

TEST_F(CalibratorSaveTest, TheShownSensitivityAndTheTimeGoIntoTheDatabase) {
    Start(0);
    // Read before the click; the exact comparison with the sensor's time works because the clock
    // does not advance in between.
    const double now = Now();
    SaveShowing("10.250");
    EXPECT_EQ(host.saves, 1);
    EXPECT_DOUBLE_EQ(sensor->GetSensitivity(), 10.25);
    EXPECT_DOUBLE_EQ(sensor->GetLastCalTime(), now);
    EXPECT_EQ(StrToFloat(Stored("Sensitivity")), 10.25);
    // The time has gone through text, so a small difference is allowed: 1e-6 of a day is about
    // 0.09 seconds.
    EXPECT_NEAR(StrToFloat(Stored("LastCalTime")), now, 1e-6);
    // The old file is kept as the backup.
    EXPECT_NE(config.read("Sensors.Backup.ini").find("Sensitivity=10\r\n"), std::string::npos);
    EXPECT_EQ(MessagesShown(), 0);
    // The sensor is on its input again and the calibrator, told with 304,
    // runs on with it.
    EXPECT_EQ(input.GetSensor(), sensor);
    EXPECT_TRUE(static_cast<TForm_VAZInstrument*>(window)->SwitchedOn);
    EXPECT_TRUE(input.IsActive());
}

TEST_F(CalibratorSaveTest, ReplayAnswersThatTheSensorMustNotChange) {
    Start(2);
    // The button is enabled and takes the click, but the request ends before the host's save, and
    // without a message.
    SaveShowing("10.250");
    EXPECT_EQ(host.saves, 0);
    EXPECT_DOUBLE_EQ(sensor->GetSensitivity(), 10.0);
    EXPECT_DOUBLE_EQ(sensor->GetLastCalTime(), 40000.0);
    EXPECT_EQ(Stored("Sensitivity"), "10");
    EXPECT_EQ(MessagesShown(), 0);
}

TEST_F(CalibratorSaveTest, RefusedValuesShowAMessageAndChangeNothing) {
    // The first three texts are refused for what they show: zero, a text that is no plain number,
    // and zero with decimals. The last shows a good number and is refused because of the sensor's
    // TEDS flag alone.
    const struct {
        const char* shown;
        bool teds;
    } cases[] = {{"0", false}, {">99999", false}, {"0.000", false}, {"12.000", true}};
    Start(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Clears the messages of the round before, so that the count of 1 belongs to this case.
        DialogService().Reset();
        sensor->SetTEDS(c.teds);
        SaveShowing(c.shown);
        EXPECT_EQ(MessagesShown(), 1);
        EXPECT_EQ(host.saves, 0);
        EXPECT_DOUBLE_EQ(sensor->GetSensitivity(), 10.0);
        EXPECT_DOUBLE_EQ(sensor->GetLastCalTime(), 40000.0);
        EXPECT_EQ(Stored("Sensitivity"), "10");
    }
    // A good value afterwards still goes through.
    sensor->SetTEDS(false);
    DialogService().Reset();
    SaveShowing("9.5");
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(StrToFloat(Stored("Sensitivity")), 9.5);
}

TEST_F(CalibratorSaveTest, ADecimalCommaIsReadInTheUsersFormat) {
    TFormatSettings german = TFormatSettings::English();
    // Only the decimal separator differs from the English format, so the test depends on nothing
    // else in the format.
    german.DecimalSeparator = u',';
    SetUserFormatSettings(german);
    Start(0);
    SaveShowing("11,125");
    // Put back before the expectations. A failed assertion inside Start or SaveShowing leaves only
    // that helper, so this line is still reached.
    SetUserFormatSettings(TFormatSettings::English());
    EXPECT_DOUBLE_EQ(sensor->GetSensitivity(), 11.125);
    EXPECT_EQ(host.saves, 1);
}

} // namespace calibrator_save_test
