// The replay build's sensor window: the sensors of a replay are the sensors
// of the recording, gathered in one group of their own, and the window only
// shows them. Also the windows' side of the stream reader's host, through
// which recorded settings reach the sensors and the other windows.
#include "sensormanager.h"
#include "MasterText.h"
#include "daqmanager.h"

#include "ComCtrls.h"
#include "Menus.h"

namespace {

// The stream's name stays untranslated; only the word after it is.
constexpr const char* RecordedGroupPrefix = "BrannokDataStream ";

} // namespace

UnicodeString TForm_SManager::RecordedSensorGroupName() {
    return UnicodeString(RecordedGroupPrefix) + master::Tr("Sensoren");
}

Sensor* TForm_SManager::AddRecordedSensor(int kind, const UnicodeString& type,
                                          const UnicodeString& serial) {
    if (kind != 1)
        return nullptr;
    return AddSensorToGroup(RecordedSensorGroupName(), type, serial);
}

void TForm_SManager::ReplaySensContextPopup(TPoint MousePos) {
    TTreeNode* node = ClickOffItem ? nullptr : TreeView_Sens->GetNodeAt(MousePos.X, MousePos.Y);
    if (node)
        TreeView_Sens->SetSelected(node);
    // Nothing may be made, deleted or renamed: a sensor's properties are
    // the only entry.
    MenuItem_NewGroup->Visible = false;
    MenuItem_NewSensor->Visible = false;
    MenuItem_DeleteGroup->Visible = false;
    MenuItem_DeleteSensor->Visible = false;
    MenuItem_PropsGroup->Visible = false;
    MenuItem_PropsSensor->Visible = node && node->Level() == 1;

    const TPoint screen = TreeView_Sens->ClientToScreen(MousePos);
    PopupMenu_SensorTree->Popup(screen.X, screen.Y);
}

// ---- the windows as the reader's host

void ReplayWindowsHostT::MarkDeviceChanged(std::uint32_t deviceType, std::uint32_t serialNumber) {
    if (Form_DAQManager)
        Form_DAQManager->MarkDeviceChanged(deviceType, serialNumber);
}

void ReplayWindowsHostT::UpdateInputNodes(VAZInput* input) {
    if (Form_DAQManager)
        Form_DAQManager->UpdateInputNodes(input);
}

void ReplayWindowsHostT::SendToInstrumentsOfInput(int code, VAZInput* input) {
    if (DAQManagerHostT* host = Form_DAQManager ? Form_DAQManager->GetHost() : nullptr)
        host->SendToInstrumentsOfInput(code, input, input);
}

void ReplayWindowsHostT::UpdateChannelLabel(VAZInput* input) {
    if (ChannelLabelChanged)
        ChannelLabelChanged(input);
}

Sensor* ReplayWindowsHostT::FindSensor(const UnicodeString& description) {
    return Form_SManager ? Form_SManager->FindSensor(description) : nullptr;
}

Sensor* ReplayWindowsHostT::AddRecordedSensor(int group, const UnicodeString& type,
                                              const UnicodeString& serial) {
    return Form_SManager ? Form_SManager->AddRecordedSensor(group, type, serial) : nullptr;
}
