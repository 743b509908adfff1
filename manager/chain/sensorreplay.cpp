// The replay build's sensor window: the sensors of a replay are the sensors
// of the recording, gathered in one group of their own, and the window only
// shows them.
#include "sensormanager.h"
#include "MasterText.h"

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
