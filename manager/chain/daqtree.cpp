// The channel tree of the channel manager: front-end types, the present and
// the listed front ends and their channels, with the state filter buttons,
// the context menu, the properties dialogs and sensor drops.
#include "daqmanager.h"

#include "Graphics.h"
#include "IniFiles.h"
#include "MasterText.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "VAZInput.h"
#include "ZDQ7.h"
#include "daqdialogs.h"
#include "sensormanager.h"

#include <memory>

namespace {

// Indexes into the main window's node pictures.
constexpr int kImageOffline = 0;
// Pictures 1 and 2 need no names here: a channel's state, 1 or 2, is passed directly as its
// picture index.
constexpr int kImageFamilyType = 3;
constexpr int kImageOtherType = 4;

// The level decides what a node's Data holds: nothing on a type node, a DeviceInfo on a front end,
// a ChannelNodeT on a channel. The channel placeholders of offline front ends have no data.
constexpr int kTypeNodeLevel = 0;
constexpr int kDeviceNodeLevel = 1;
constexpr int kChannelNodeLevel = 2;

using ChannelNodeT = TForm_DAQManager::ChannelNodeT;

bool IsQ7(const ZDDevice* device) {
    return dynamic_cast<const ZDQ7*>(device) != nullptr;
}

// 2 active, 1 online.
int ChannelState(bool active) {
    return active ? 2 : 1;
}

// The level is tested before the cast because front-end nodes keep another type in the same
// pointer. Null also for an offline placeholder, so callers must test the result.
ChannelNodeT* RecordOf(const TTreeNode* node) {
    if (!node || node->Level() != kChannelNodeLevel)
        return nullptr;
    return static_cast<ChannelNodeT*>(node->Data());
}

// The result points into an entry of DeviceMap or knownDevices_, not to a copy. An entry without a
// device object is an offline front end.
DeviceInfo* DeviceOf(const TTreeNode* node) {
    if (!node || node->Level() != kDeviceNodeLevel)
        return nullptr;
    return static_cast<DeviceInfo*>(node->Data());
}

void SetImages(TTreeNode* node, int image) {
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
}

// Rows 1 and 4, and rows 3 and 5, are two models of one family.
int PairedRow(int row) {
    switch (row) {
    case 1:
        return 4;
    case 4:
        return 1;
    case 3:
        return 5;
    case 5:
        return 3;
    default:
        return -1;
    }
}

// DisplayRect(true) covers the text alone, so the expand button and the picture count as left of
// it.
bool LeftOfText(const TTreeNode* node, int x) {
    return node && x < node->DisplayRect(true).Left;
}

} // namespace

// ---- filters

bool TForm_DAQManager::PassesStateFilter(int state) const {
    // State 1 (online) passes with either of the two buttons down; with neither, the threshold
    // stays 2 and just active channels pass. State 0 would need the all button.
    int threshold = 2;
    if (SpeedButton_AllOn->Down())
        threshold = 0;
    else if (SpeedButton_OnlineOnly->Down())
        threshold = 1;
    return state >= threshold;
}

bool TForm_DAQManager::MatchesFamilyRow(int row) const {
    // With familyRow_ 4, rows 4 and 1 match, since PairedRow(1) is 4. The test for a negative
    // familyRow_ is needed because PairedRow gives -1 for a row without a partner, which would
    // otherwise match an unset family.
    return familyRow_ >= 0 && (row == familyRow_ || PairedRow(row) == familyRow_);
}

bool TForm_DAQManager::ShowsDigitalChannels() const {
    return !IsTrainingEdition();
}

void TForm_DAQManager::SpeedButton_Click(TObject*) {
    FillDeviceTree();
}

// ---- building

UnicodeString TForm_DAQManager::ChannelCaption(const ChannelNodeT* record) const {
    // Channel numbers count from 0 inside and from 1 on screen: channel 2 reads "Sys3" as a
    // trigger and, with no description and no sensor text, "K3 ()" as an analog channel (K being
    // translated).
    if (!record || !record->Input)
        return {};
    VAZInput* input = record->Input;
    const UnicodeString number = IntToStr(input->GetChannel() + 1);
    if (!record->Analog)
        return IsReplayEdition() ? ReplayTriggerCaption(input) : "Sys" + number;
    const UnicodeString description = input->GetChannelDescr();
    const UnicodeString name = description.IsEmpty() ? master::Tr("K") + number : description;
    return name + " (" + input->GetSensorDescr() + ")";
}

// lastNode says that no further node of the same input follows: true for a trigger node, and for
// an analog node when its front end has no trigger nodes. UpdateInputNodes and the sort order rely
// on it.
TTreeNode* TForm_DAQManager::AddChannelNode(TTreeNode* deviceNode, VAZInput* input, bool lastNode,
                                            bool analog, int state) {
    auto record = std::make_unique<ChannelNodeT>();
    record->Input = input;
    record->LastNode = lastNode;
    record->Analog = analog;
    TTreeNode* node =
        TreeView_Devs->Items()->AddChildObject(deviceNode, ChannelCaption(record.get()),
                                               record.get());
    record->Node = node;
    // From here on the node owns the record, and TreeView_DevsDeletion frees it.
    record.release();
    SetImages(node, state);
    return node;
}

// Needs the type nodes FillDeviceTree has just made. A listed front end with no readable type, or
// whose type has no node, is left out.
void TForm_DAQManager::AddOfflineDevices() {
    TTreeNodes* items = TreeView_Devs->Items();
    for (auto& [section, info] : knownDevices_) {
        const int row = TypeRow(deviceList_ ? deviceList_->ReadInteger(section, "Type", -1) : -1);
        TTreeNode* typeNode = row >= 0 ? typeTable_[row].Node : nullptr;
        if (!typeNode)
            continue;
        // The node's text must stay the bare section name: MenuItem_DeleteDeviceClick finds the
        // entry by it.
        TTreeNode* node = items->AddChildObject(typeNode, section, &info);
        SetImages(node, typeNode->ImageIndex());
        info.treeNode = node;
        // One placeholder per channel the device list reader took.
        const int channels = static_cast<int>(info.inputs.size());
        for (int n = 1; n <= channels; ++n)
            SetImages(items->AddChild(node, master::Tr("K") + IntToStr(n) + " ()"), kImageOffline);
    }
}

// Rebuilds the whole tree, so every node pointer taken before the call is stale afterwards. Gives
// -105 and changes nothing before the manager has started.
int TForm_DAQManager::FillDeviceTree() {
    if (!started_)
        return -105;
    TTreeNodes* items = TreeView_Devs->Items();
    // Clearing runs the deletion handler, which frees the channel records.
    items->Clear();
    for (auto& [section, info] : knownDevices_)
        info.treeNode = nullptr;

    for (int row = 0; row < TypeRows; ++row) {
        ZDTypeT& type = typeTable_[row];
        type.Node = nullptr;
        // A type counts as present with either an open or a listed front end. Without a node here,
        // the front ends of that type are skipped further down.
        if (type.OpenCount == 0 && type.ListedCount == 0)
            continue;
        type.Node = items->Add(nullptr, type.Name);
        SetImages(type.Node, MatchesFamilyRow(row) ? kImageFamilyType : kImageOtherType);
    }
    // Row 0 stands in while no family is set; nothing is selected if that row has no node.
    const int selectRow = familyRow_ >= 0 && familyRow_ < TypeRows ? familyRow_ : 0;
    if (TTreeNode* node = typeTable_[selectRow].Node)
        TreeView_Devs->SetSelected(node);

    items->BeginUpdate();
    const bool allOn = SpeedButton_AllOn->Down();
    const bool digital = ShowsDigitalChannels() && SpeedButton_DigChannel->Down();
    for (auto& [path, info] : DeviceMap) {
        // Unless everything is shown, one input that passes the filter is enough to show the front
        // end; one without inputs then stays hidden.
        bool shown = allOn;
        if (!allOn)
            for (const auto& input : info.inputs)
                if (input && PassesStateFilter(ChannelState(input->IsActive())))
                    shown = true;
        const int row = TypeRow(info.device ? info.device->GetCachedProductID() : -1);
        TTreeNode* typeNode = row >= 0 ? typeTable_[row].Node : nullptr;
        if (!shown || !typeNode) {
            info.treeNode = nullptr;
            // The old tree is gone: no input may keep a node of it.
            for (const auto& input : info.inputs)
                if (input)
                    input->SetNodes(nullptr, nullptr);
            continue;
        }
        UnicodeString caption = info.name;
        if (info.syncGroup > 0)
            caption += " (Sync " + IntToStr(info.syncGroup) + ")";
        // The entry's address becomes the node's data, so the entry must not be erased while the
        // node can still be used.
        TTreeNode* deviceNode = items->AddChildObject(typeNode, caption, &info);
        SetImages(deviceNode, typeNode->ImageIndex());
        info.treeNode = deviceNode;

        const bool replay = IsReplayEdition();
        // Asks whether this kind of front end has trigger nodes at all, which decides the analog
        // nodes' lastNode flag. Whether a given input shows one is decided per input below, since
        // replayed units may share a trigger input between channels.
        const bool q7 = replay ? ReplayHasTriggerNodes(info.device.get()) : IsQ7(info.device.get());
        for (const auto& input : info.inputs) {
            if (!input)
                continue;
            TTreeNode* analogNode = nullptr;
            TTreeNode* digitalNode = nullptr;
            if (PassesStateFilter(ChannelState(input->IsActive()))) {
                const int digitalState = ChannelState(input->IsTriggerActive());
                const bool trigger = replay ? ReplayTriggerNodeShown(input.get()) : q7;
                if (digital && trigger && PassesStateFilter(digitalState))
                    digitalNode = AddChannelNode(deviceNode, input.get(), true, false, digitalState);
                const int analogState = ChannelState(input->IsAnalogActive());
                if (PassesStateFilter(analogState))
                    analogNode = AddChannelNode(deviceNode, input.get(), !q7, true, analogState);
            }
            // Index 0 is the analog node and 1 the trigger node, the order UpdateInputNodes reads
            // them in. A hidden one is stored as null, which also drops the pointer into the old
            // tree.
            input->SetNodes(analogNode, digitalNode);
        }
    }
    if (allOn)
        AddOfflineDevices();
    items->EndUpdate();

    // TreeView_DevsExpanding refuses any expansion that does not follow a press left of the text;
    // the flag lets FullExpand through.
    rebuildExpanding_ = true;
    TreeView_Devs->FullExpand();
    rebuildExpanding_ = false;
    ShowNoDeviceHint();
    return 0;
}

void TForm_DAQManager::ShowNoDeviceHint() {
    // The training build always has its simulated front ends; the replay
    // build's come from the recording, not from a cable.
    const bool shown = started_ && DeviceMap.empty() && !IsTrainingEdition() && !IsReplayEdition();
    // The tree ends where the hint begins, so listed front ends stay visible.
    const int bottom =
        shown ? Label_NoDevice->Top() : Label_NoDevice->Top() + Label_NoDevice->Height();
    // With the hint at 300 and 40 high and the tree's top at 10, the tree is 290 high while the
    // hint shows and 330 otherwise.
    TreeView_Devs->SetBounds(TreeView_Devs->Left(), TreeView_Devs->Top(), TreeView_Devs->Width(),
                             bottom - TreeView_Devs->Top());
    Label_NoDevice->SetVisible(shown);
}

// Brings the nodes of one input up to date after a change: picture and caption in place when the
// same nodes remain, a full rebuild when one has to appear or go.
int TForm_DAQManager::UpdateInputNodes(VAZInput* input) {
    if (!input)
        return 0;
    void** nodes = input->GetNodes();
    const bool digitalShown =
        ShowsDigitalChannels() && SpeedButton_DigChannel->Down() &&
        (IsReplayEdition() ? ReplayTriggerNodeShown(input) : IsQ7(input->GetDevice()));
    for (int k = 0; k < 2; ++k) {
        auto* node = static_cast<TTreeNode*>(nodes[k]);
        // A node on its way out must be neither written to nor taken as a reason to rebuild.
        if (node && node->Deleting())
            continue;
        const bool analog = k == 0;
        const int state = ChannelState(analog ? input->IsAnalogActive() : input->IsTriggerActive());
        const bool shouldExist = PassesStateFilter(state) && (analog || digitalShown);
        // With just active channels shown, an analog channel that stops has state 1 against
        // threshold 2 but still has a node, so the tree is rebuilt. The rebuild gives the input
        // new nodes, hence the return instead of going on with the old ones.
        if (shouldExist != (node != nullptr)) {
            FillDeviceTree();
            return 0;
        }
        if (!node)
            continue;
        SetImages(node, state);
        const ChannelNodeT* record = RecordOf(node);
        node->SetText(ChannelCaption(record));
        // An analog node flagged as last has no trigger node after it, so index 1 is not examined.
        if (record && record->LastNode)
            break;
    }
    return 0;
}

// ---- tree events

void TForm_DAQManager::TreeView_DevsCompare(TObject*, TTreeNode* Node1, TTreeNode* Node2, int,
                                            int& Compare) {
    Compare = 0;
    if (!Node1 || !Node2 || Node1->Level() != Node2->Level())
        return;
    if (Node1->Level() == kDeviceNodeLevel) {
        const DeviceInfo* a = DeviceOf(Node1);
        const DeviceInfo* b = DeviceOf(Node2);
        if (!a || !b)
            return;
        // Groups in their order, then the ungrouped present front ends, then
        // the offline ones.
        auto key = [this](const DeviceInfo& d) {
            // With syncGroupCounter_ at 3, group 2 sorts as 2, an ungrouped present front end as 4
            // and an offline one as 5.
            if (!d.device)
                return syncGroupCounter_ + 2;
            return d.syncGroup == 0 ? syncGroupCounter_ + 1 : d.syncGroup;
        };
        // Within one group the serial number decides. An offline front end has no device to ask,
        // so its number comes from the device list, or is 0 when there is none.
        auto serial = [this](const DeviceInfo& d) -> long long {
            if (d.device)
                return d.device->GetSN();
            return deviceList_ ? deviceList_->ReadInteger(d.name, "SN", 0) : 0;
        };
        const int ka = key(*a);
        const int kb = key(*b);
        if (ka != kb) {
            Compare = ka < kb ? -1 : 1;
            return;
        }
        const long long sa = serial(*a);
        const long long sb = serial(*b);
        Compare = sa < sb ? -1 : (sa > sb ? 1 : 0);
    } else if (Node1->Level() == kChannelNodeLevel) {
        const ChannelNodeT* a = RecordOf(Node1);
        const ChannelNodeT* b = RecordOf(Node2);
        // On front ends with trigger nodes this puts those above the analog nodes. In the replay
        // edition, nodes that both carry the flag are then ordered by trigger input. Placeholders
        // have no record and compare as equal.
        if (a && b && a->LastNode != b->LastNode)
            Compare = a->LastNode ? -1 : 1;
        else if (a && b && a->LastNode && IsReplayEdition())
            Compare = ReplayChannelOrder(*a, *b);
    }
}

void TForm_DAQManager::TreeView_DevsDeletion(TObject*, TTreeNode* Node) {
    // Only the record: its input may already be gone with its front end.
    delete RecordOf(Node);
}

// The expand, collapse, double-click and context menu handlers get no usable position of their own
// or need the pressed spot, so it is noted here for them.
void TForm_DAQManager::TreeView_DevsMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    treeMouseX_ = X;
    clickBesideItem_ = !TreeView_Devs->GetHitTestInfoAt(X, Y).Contains(htOnItem);
}

void TForm_DAQManager::TreeView_DevsExpanding(TObject*, TTreeNode* Node, bool& AllowExpansion) {
    // A double click on the text can thus open the properties without also unfolding the node.
    AllowExpansion = rebuildExpanding_ || LeftOfText(Node, treeMouseX_);
}

void TForm_DAQManager::TreeView_DevsCollapsing(TObject*, TTreeNode* Node, bool& AllowCollapse) {
    AllowCollapse = LeftOfText(Node, treeMouseX_);
}

void TForm_DAQManager::TreeView_DevsCustomDrawItem(TTreeView* Sender, TTreeNode* Node,
                                                   TCustomDrawState, bool& DefaultDraw) {
    TColor colour = clWindow;
    if (Node && Sender->Selected() == Node)
        colour = Sender->Focused() ? clActiveCaption : clInactiveCaption;
    Sender->Canvas().Brush.Color = colour;
    DefaultDraw = true;
}

void TForm_DAQManager::TreeView_DevsDblClick(TObject*) {
    // The selection outlives a click into empty space, so the noted hit is tested as well.
    if (!TreeView_Devs->Selected() || clickBesideItem_)
        return;
    MenuItem_PropsClick(nullptr);
}

// ---- context menu

void TForm_DAQManager::TreeView_DevsContextPopup(TObject*, TPoint MousePos, bool& Handled) {
    // Stops the default menu handling; the menu is opened by hand at the end, once its items are
    // set.
    Handled = true;
    if (clickBesideItem_)
        return;
    TTreeNode* node = TreeView_Devs->GetNodeAt(MousePos.X, MousePos.Y);
    // The menu commands work on the selected node, so the one under the mouse has to become it
    // first.
    if (node)
        TreeView_Devs->SetSelected(node);
    // The items keep their visibility from the last popup, so each is reset before the node's kind
    // is looked at.
    MenuItem_DeleteDevice->Visible = false;
    MenuItem_RemoveSensor->Visible = false;
    MenuItem_Props->Visible = true;
    if (const DeviceInfo* info = DeviceOf(node)) {
        // A front end that is present cannot be deleted, just a listed one that is offline.
        MenuItem_DeleteDevice->Visible = !info->device;
    } else if (node && node->Level() == kChannelNodeLevel) {
        const ChannelNodeT* record = RecordOf(node);
        if (!record)
            MenuItem_Props->Visible = false;
        else if (VAZInput* input = record->Input) {
            const Sensor* sensor = input->GetSensor();
            // A TEDS sensor is attached and detached by the plug poll, so it is not offered for
            // removal by hand.
            MenuItem_RemoveSensor->Visible =
                !input->GetSensorDescr().IsEmpty() && !(sensor && sensor->IsTEDS());
        }
    }
    const TPoint screen = TreeView_Devs->ClientToScreen(MousePos);
    PopupMenu_DevTree->Popup(screen.X, screen.Y);
}

void TForm_DAQManager::MenuItem_DeleteDeviceClick(TObject*) {
    TTreeNode* node = TreeView_Devs->Selected();
    const DeviceInfo* info = DeviceOf(node);
    if (!info || info->device || !deviceList_)
        return;
    const auto known = knownDevices_.find(node->Text());
    if (known == knownDevices_.end())
        return;
    const UnicodeString section = known->first;
    const int type = deviceList_->ReadInteger(section, "Type", -1);
    // No type could be read for the section, so the list and the tree are left as they are.
    if (type == -1)
        return;
    deviceList_->EraseSection(section);
    WriteDeviceList();
    // The node goes before its entry, because its data points into that entry.
    node->Delete();
    knownDevices_.erase(known);
    // The count decides whether the type keeps its node: at 0, with no open front end of the type,
    // the rebuild below leaves it out.
    const int row = TypeRow(type);
    if (row >= 0 && typeTable_[row].ListedCount > 0)
        --typeTable_[row].ListedCount;
    FillDeviceTree();
}

void TForm_DAQManager::MenuItem_PropsClick(TObject*) {
    TTreeNode* node = TreeView_Devs->Selected();
    if (!node)
        return;
    switch (node->Level()) {
    case kTypeNodeLevel: {
        auto* dialog = new TForm_DAQGroupProps(this);
        OpenDialog = dialog;
        dialog->FillProperties();
        break;
    }
    case kDeviceNodeLevel: {
        if (!DeviceOf(node))
            return;
        auto* dialog = new TForm_DAQDevProps(this);
        OpenDialog = dialog;
        dialog->FillProperties();
        break;
    }
    case kChannelNodeLevel: {
        const ChannelNodeT* record = RecordOf(node);
        if (!record)
            return;
        // Both flags are tested because an analog node is also a last node on front ends without
        // trigger nodes; the argument is true for a trigger node alone.
        auto* dialog = new TForm_DAQChProps(this, record->LastNode && !record->Analog);
        OpenDialog = dialog;
        dialog->ShowChannel();
        break;
    }
    default:
        break;
    }
}

void TForm_DAQManager::MenuItem_RemoveSensorClick(TObject*) {
    const ChannelNodeT* record = RecordOf(TreeView_Devs->Selected());
    if (record && record->Input)
        record->Input->DisconnectSensor();
}

// ---- sensors dragged from the sensor manager

void TForm_DAQManager::TreeView_DevsDragOver(TObject*, TObject* Source, int X, int Y, TDragState,
                                             bool& Accept) {
    if (Screen->ActiveForm() != this)
        BringToFront();
    Accept = false;
    // Checks merely that a tree view is the source; which sensor is dropped is read from the
    // sensor manager in TreeView_DevsDragDrop.
    if (!Source || Source->ClassName() != "TTreeView")
        return;
    TTreeNode* node = TreeView_Devs->GetNodeAt(X, Y);
    const ChannelNodeT* record = RecordOf(node);
    // A sensor can go to an analog channel of a present front end. Trigger nodes, placeholders and
    // the upper levels refuse it.
    if (!record || !record->Input || !record->Analog || node->ImageIndex() <= kImageOffline)
        return;
    // A channel with a TEDS sensor takes no other by hand, in line with the context menu.
    const Sensor* sensor = record->Input->GetSensor();
    if (sensor && sensor->IsTEDS())
        return;
    Accept = true;
    TreeView_Devs->SetSelected(node);
    TreeView_Devs->Invalidate();
}

void TForm_DAQManager::TreeView_DevsDragDrop(TObject*, TObject*, int X, int Y) {
    const ChannelNodeT* record = RecordOf(TreeView_Devs->GetNodeAt(X, Y));
    // Set around ConnectSensor so that OnSensorConnected can recognise the release of the old
    // sensor and keep it from the instruments. It must be reset afterwards, or later releases on
    // this channel would go unreported too.
    droppingInput_ = record ? record->Input : nullptr;
    Sensor* sensor = Form_SManager ? Form_SManager->DraggedSensor : nullptr;
    if (droppingInput_ && sensor)
        droppingInput_->ConnectSensor(sensor);
    droppingInput_ = nullptr;
}
