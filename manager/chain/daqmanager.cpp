#include "daqmanager.h"

#include "Buttons.h"
#include "Classes.h"
#include "Devicenames.h"
#include "IniFiles.h"
#include "Sensor.h"
#include "sensormanager.h"
#include "OutStreamer.h"
#include "Translate.h"
#include "VAZInput.h"

#include <cmath>

TForm_DAQManager* Form_DAQManager = nullptr;

TForm_DAQManager::TForm_DAQManager(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form_DAQManager");
    SetCaption("Messkanäle");
    BorderStyle = bsToolWindow;
    SetBounds(0, 0, 200, 300);
    SetOpenDeviceMap(&DeviceMap);
    auto filterButton = [this](const char* name, int left) {
        auto* button = new TSpeedButton(this);
        button->SetName(name);
        button->SetParent(this);
        button->SetBounds(left, 2, 24, 24);
        button->SetGroupIndex(1);
        return button;
    };
    SpeedButton_AllOn = filterButton("SpeedButton_AllOn", 2);
    SpeedButton_OnlineOnly = filterButton("SpeedButton_OnlineOnly", 28);
    SpeedButton_ActiveOnly = filterButton("SpeedButton_ActiveOnly", 54);
    SpeedButton_OnlineOnly->SetDown(true);
    SpeedButton_DigChannel = new TSpeedButton(this);
    SpeedButton_DigChannel->SetName("SpeedButton_DigChannel");
    SpeedButton_DigChannel->SetParent(this);
    SpeedButton_DigChannel->SetBounds(90, 2, 24, 24);
    SpeedButton_DigChannel->SetGroupIndex(2);
    SpeedButton_DigChannel->SetAllowAllUp(true);
}

TForm_DAQManager::~TForm_DAQManager() {
    if (GetOpenDeviceMap() == &DeviceMap)
        SetOpenDeviceMap(nullptr);
    if (Form_DAQManager == this)
        Form_DAQManager = nullptr;
}

void TForm_DAQManager::StartDevices() {
    ++StartCount;
}

void TForm_DAQManager::TranslateForm() {
    TranslateComponent(this, "Master");
}

void TForm_DAQManager::SetStayOnTop(TFormStyle style) {
    FormStyle = style;
    if (!Enabled() && OpenDialog)
        OpenDialog->FormStyle = style;
}

void TForm_DAQManager::CloseDialogWhenDisabled() {
    if (!Enabled() && OpenDialog)
        OpenDialog->Close();
}

void TForm_DAQManager::ApplyDisplayRate() {
    // The rate arrives through the raw-data writer's display rate, which the
    // main window sets before it calls here.
    DisplayRate = GetWriterDisplayRate();
    TimerInterval = DisplayRate > 0 ? static_cast<unsigned>(std::trunc(1000.0 / DisplayRate)) : 0;
}

void TForm_DAQManager::ApplyThrottle() {
    if (!Throttle)
        Throttled = false;
}

void TForm_DAQManager::UpdateInputNodes(VAZInput* /*input*/) {}

VAZInput* TForm_DAQManager::FindInputByChannelID(const UnicodeString& channelID) {
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs)
            if (input && IsChannelDescriptionEqual(input->GetChannelID(), channelID))
                return input.get();
    return nullptr;
}

int TForm_DAQManager::ListChannelIDs(TStringList* list) {
    if (!list)
        return 0;
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs)
            if (input)
                list->Add(input->GetChannelID());
    return 0;
}

// ---- workspace sections ----

void TForm_DAQManager::GetChannelResources(ChannelRessourceListT& list) {
    for (auto& [path, info] : DeviceMap) {
        if (!info.device)
            continue;
        const int devType = GetDevType(UnicodeString(info.device->GetShortDescr()));
        const int serial = static_cast<int>(info.device->GetSN());
        for (auto& input : info.inputs) {
            if (!input)
                continue;
            ChannelRessourceT entry;
            entry.Input = input.get();
            entry.FullName = input->GetChannelID();
            entry.DevType = devType;
            entry.InputType = 0;
            entry.Serial = serial;
            entry.Channel = input->GetChannel();
            list.push_back(entry);
            entry.FullName = input->GetDChannelID();
            entry.InputType = 2;
            list.push_back(entry);
        }
    }
}

namespace {

// Whether the input's analog entry is in the list and marked used.
bool IsUsed(const ChannelRessourceListT* list, const VAZInput* input) {
    if (!list)
        return true;
    for (const ChannelRessourceT& entry : *list)
        if (entry.Input == input && entry.InputType == 0 && entry.FullName == input->GetChannelID())
            return entry.Used;
    return false;
}

} // namespace

void TForm_DAQManager::SaveSensorAssignments(TMemIniFile* ini, const ChannelRessourceListT* list) {
    if (!ini)
        return;
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs)
            if (input && IsUsed(list, input.get()) && !input->GetSensorDescr().IsEmpty())
                ini->WriteString("Sensors", input->GetChannelID(), input->GetSensorDescr());
}

void TForm_DAQManager::SaveChannelSettings(TMemIniFile* ini, const ChannelRessourceListT* list) {
    if (!ini)
        return;
    // Only the channel descriptions are kept so far.
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs)
            if (input && IsUsed(list, input.get()) && !input->GetChannelDescr().IsEmpty())
                ini->WriteString("ChannelDescriptions", input->GetChannelID(),
                                 input->GetChannelDescr());
}

int TForm_DAQManager::LoadSensorAssignments(TMemIniFile* ini) {
    if (!ini)
        return 0;
    std::list<Sensor*> sensors;
    if (Form_SManager)
        Form_SManager->ListAllSensors(sensors);
    TStringList keys;
    ini->ReadSection("Sensors", &keys);
    for (int i = 0; i < keys.Count(); ++i) {
        VAZInput* input = FindInputByChannelID(keys.Strings(i));
        if (!input)
            continue;
        const UnicodeString name = ini->ReadString("Sensors", keys.Strings(i), UnicodeString());
        for (Sensor* sensor : sensors)
            if (sensor && !name.IsEmpty() && sensor->GetDescription() == name) {
                input->ConnectSensor(sensor);
                break;
            }
    }
    return 0;
}

void TForm_DAQManager::LoadChannelSettings(TMemIniFile* ini) {
    if (!ini)
        return;
    TStringList keys;
    ini->ReadSection("ChannelDescriptions", &keys);
    for (int i = 0; i < keys.Count(); ++i)
        if (VAZInput* input = FindInputByChannelID(keys.Strings(i))) {
            UnicodeString descr =
                ini->ReadString("ChannelDescriptions", keys.Strings(i), UnicodeString());
            input->SetChannelDescr(descr);
        }
}

void TForm_DAQManager::DisconnectAllSensors() {
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs)
            if (input)
                input->DisconnectSensor();
}
