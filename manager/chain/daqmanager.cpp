#include "daqmanager.h"

#include "Classes.h"
#include "Devicenames.h"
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
