// The main window with front ends of our choosing, sensors in the sensor
// database and the test plug-in's instruments on given channels.
#pragma once

#include "DAQManagerTestAccess.h"
#include "KorvelFixture.h"
#include "Sensor.h"
#include "TextFile.h"
#include "korveltemplate.h"
#include "workspacedialog.h"

namespace korvel_test {

// A front end of a chosen type without hardware.
class TypedDevice : public ZDDevice {
public:
    TypedDevice(std::uint32_t serial, const char* type) {
        shortDescr = type;
        serialNumber = serial;
        channelCount = 8;
    }
};

class WorkspaceTest : public KorvelTest {
protected:
    // Starts the window with the test plug-in scanned.
    void StartWithPlugin() {
        InstallTestPlugin();
        Start();
        RunStartTimer();
        ASSERT_NE(Form_InsManager->FindType(TestPluginTypes[0]), nullptr);
    }
    // A front end of the serial with channels inputs, entered as the channel
    // manager enters an opened one; the instrument types get the inputs
    // through the main window as after an opening.
    std::vector<VAZInput*> AddDevice(const std::string& key, std::uint32_t serial, int channels = 2,
                                     const char* type = "Q7") {
        DeviceInfo& info = DAQManagerTestAccess::DeviceMap(*Form_DAQManager)[UnicodeString(key)];
        info.device = std::make_unique<TypedDevice>(serial, type);
        std::vector<VAZInput*> added;
        for (int ch = 0; ch < channels; ++ch) {
            info.inputs.push_back(std::make_unique<VAZInput>());
            info.inputs.back()->SetDevice(info.device.get());
            info.inputs.back()->SetChannel(static_cast<unsigned char>(ch));
            added.push_back(info.inputs.back().get());
        }
        auto& inputList = DAQManagerTestAccess::InputList(*Form_DAQManager);
        inputList.insert(inputList.end(), added.begin(), added.end());
        window->ChannelInputsChanged(inputList, {});
        return added;
    }
    // Every front end goes away as a removal takes it: the types let go of
    // the inputs while they still exist.
    void RemoveAllDevices() {
        Form_InsManager->DeleteAllInstruments();
        auto& inputList = DAQManagerTestAccess::InputList(*Form_DAQManager);
        const std::vector<VAZInput*> removed = inputList;
        inputList.clear();
        window->ChannelInputsChanged(inputList, removed);
        DAQManagerTestAccess::DeviceMap(*Form_DAQManager).clear();
    }
    TComInstrument* CreateOn(VAZInput* input) {
        TStringList settings;
        settings.Add("Input 0=" + input->GetChannelID());
        TComInstrument* created = nullptr;
        EXPECT_EQ(Form_InsManager->CreateInstrument(TestPluginTypes[0], &settings, created, false),
                  0);
        return created;
    }
    Sensor* AddSensor(const char* type, const char* serial, int quantityID = 1,
                      double sensitivity = 0.01) {
        SensorGroup* group = Form_SManager->FindOrCreateGroup("Test");
        group->Sensors.emplace_back();
        Sensor& sensor = group->Sensors.back();
        ++group->Count;
        sensor.SetQuantityDB(Form_SManager->Quantities.get());
        sensor.SetQuantityID(quantityID, true);
        sensor.SetType(type);
        sensor.SetSerial(serial);
        sensor.SetSensitivity(sensitivity, true);
        return &sensor;
    }
    // The channel IDs that the live instruments were created on.
    std::vector<std::string> InstrumentInputs() {
        std::vector<std::string> inputs;
        for (TComInstrument* form : Form_InsManager->GetInstrumentForms()) {
            TStringList lines;
            form->VirtF(200, &lines);
            inputs.push_back(lines.Values("Input 0").ToUtf8());
        }
        return inputs;
    }
    UnicodeString File(const std::string& name) const {
        return UnicodeString::FromUtf8(tmp.file(name));
    }
    std::string Read(const std::string& name) const { return tmp.read(name); }
    static std::string Utf8(const UnicodeString& s) { return s.ToUtf8(); }
};

} // namespace korvel_test
