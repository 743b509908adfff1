/*
 * Shows the sensor database as a two-level tree, groups at the root and sensors below, and carries
 * out the edits chosen from its context menu. Tree nodes carry raw pointers to the SensorGroup and
 * Sensor objects, and these point back to their nodes, so both sides must be kept in step whenever
 * either changes. FillSensorTree rebuilds the whole tree under the current filter, while
 * UpdateSensorNode touches a single node when that is enough. A mouse press records where it
 * landed, and the expand, double-click, drag and popup handlers judge their events by that record.
 * The properties dialogs are modeless: OpenDialog holds the current one, and a disabled window
 * means that it is showing.
 */
#include "sensormanager.h"
#include "MasterText.h"
#include "dialogbuild.h"

#include "Buttons.h"
#include "Dialogs.h"
#include "Gettext.h"
#include "ImgList.h"
#include "Menus.h"
#include "Quantity.h"
#include "Sensor.h"
#include "Translate.h"
#include "VAZInput.h"
#include "VrExtra.h"
#include "daqmanager.h"
#include "sensordialogs.h"

#include <cstdlib>

TForm_SManager* Form_SManager = nullptr;
// Hooks into the host program. Each function hook is tested before it is called, so one left empty
// skips its action or gives a default. NodeImages is read once, in the constructor, and so has to
// be set before the window is created.
SManagerHostT SManagerHost;

namespace {

// Checked only for sensors added through the menu; AddSensorToGroup does not apply it.
constexpr int MaxSensorsPerGroup = 100;
// Sensor nodes use their state, 0 to 2, as image index, so the group picture comes after those in
// the same image list.
constexpr int GroupImage = 3;

using master::Tr;

bool IsSensorNode(const TTreeNode* node) {
    return node && node->Level() == 1;
}

bool IsGroupNode(const TTreeNode* node) {
    return node && node->Level() == 0;
}

// A TEDS sensor that is attached to an input. The context menu offers no deletion for such a
// sensor, nor for a group that holds one.
bool ConnectedTEDS(const Sensor& sensor) {
    return sensor.IsTEDS() && sensor.GetInput() != nullptr;
}

} // namespace

TForm_SManager::TForm_SManager(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form_SManager");
    SetCaption("Sensoren");
    BorderStyle = bsToolWindow;
    SetClientWidth(192);
    SetClientHeight(238);

    TreeView_Sens = new TTreeView(this);
    TreeView_Sens->SetName("TreeView_Sens");
    TreeView_Sens->SetParent(this);
    TreeView_Sens->SetBounds(0, 0, 192, 217);
    TreeView_Sens->ReadOnly = true;
    TreeView_Sens->HideSelection = false;
    TreeView_Sens->Indent = 21;
    TreeView_Sens->Images = SManagerHost.NodeImages;
    TreeView_Sens->OnContextPopup = [this](TObject* s, TPoint p, bool& h) {
        TreeView_SensContextPopup(s, p, h);
    };
    TreeView_Sens->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        TreeView_SensMouseDown(s, b, sh, x, y);
    };
    TreeView_Sens->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        TreeView_SensMouseMove(s, sh, x, y);
    };
    TreeView_Sens->OnDblClick = [this](TObject* s) { TreeView_SensDblClick(s); };
    TreeView_Sens->OnExpanding = [this](TObject* s, TTreeNode* n, bool& a) {
        TreeView_SensExpanding(s, n, a);
    };
    TreeView_Sens->OnCollapsing = [this](TObject* s, TTreeNode* n, bool& a) {
        TreeView_SensCollapsing(s, n, a);
    };
    TreeView_Sens->OnCustomDrawItem = [this](TTreeView* s, TTreeNode* n, TCustomDrawState st,
                                             bool& d) { TreeView_SensCustomDrawItem(s, n, st, d); };
    // Re-arms the start of a drag: TreeView_SensMouseMove raises OnStartDrag only while
    // DragStarted is false.
    TreeView_Sens->OnEndDrag = [this](TObject*, TObject*, int, int) { DragStarted = false; };

    struct FilterButton {
        TSpeedButton** button;
        const char* name;
        const char* hint;
        dialogbuild::FilterGlyphT glyph;
    };
    // Each row names the member that receives the button, so the loop below can create all the
    // buttons alike, side by side at x = 0, 36 and 72.
    const FilterButton filters[] = {
        {&SpeedButton_AllOn, "SpeedButton_AllOn", "Offline / online und aktive Sensoren anzeigen.",
         dialogbuild::fgAllStates},
        {&SpeedButton_OnlineOnly, "SpeedButton_OnlineOnly",
         "Nur online / aktive Sensoren anzeigen.", dialogbuild::fgOnlineAndActive},
        {&SpeedButton_ActiveOnly, "SpeedButton_ActiveOnly", "Nur aktive Sensoren anzeigen.",
         dialogbuild::fgActiveOnly},
    };
    int left = 0;
    for (const FilterButton& f : filters) {
        auto* b = new TSpeedButton(this);
        b->SetName(f.name);
        b->SetParent(this);
        b->SetBounds(left, 219, 36, 17);
        // A shared non-zero group index makes the buttons exclusive: pressing one releases the
        // others, which PassesFilter relies on.
        b->SetGroupIndex(1);
        b->Hint = f.hint;
        b->ShowHint = true;
        b->OnClick = [this](TObject* s) { SpeedButton_Click(s); };
        dialogbuild::SetFilterGlyph(b, f.glyph);
        *f.button = b;
        left += 36;
    }

    PopupMenu_SensorTree = new TPopupMenu(this);
    PopupMenu_SensorTree->SetName("PopupMenu_SensorTree");
    // Creates a menu item and binds a member function to it. A null handler, as for the separator,
    // leaves OnClick unset.
    auto addItem = [this](const char* name, const char* caption,
                          void (TForm_SManager::*handler)(TObject*)) {
        TMenuItem* item = dialogbuild::AddPopupItem(this, PopupMenu_SensorTree, name, caption);
        if (handler)
            item->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
        return item;
    };
    MenuItem_NewGroup =
        addItem("MenuItem_NewGroup", "Neue Gruppe", &TForm_SManager::MenuItem_NewGroupClick);
    MenuItem_NewSensor =
        addItem("MenuItem_NewSensor", "Neuer Sensor", &TForm_SManager::MenuItem_NewSensorClick);
    MenuItem_Separator = addItem("MenuItem_Separator", "-", nullptr);
    MenuItem_DeleteGroup = addItem("MenuItem_DeleteGroup", "Gruppe löschen",
                                   &TForm_SManager::MenuItem_DeleteGroupClick);
    MenuItem_DeleteSensor = addItem("MenuItem_DeleteSensor", "Sensor löschen",
                                    &TForm_SManager::MenuItem_DeleteSensorClick);
    MenuItem_PropsGroup =
        addItem("MenuItem_PropsGroup", "Eigenschaften", &TForm_SManager::MenuItem_PropsGroupClick);
    MenuItem_PropsSensor = addItem("MenuItem_PropsSensor", "Eigenschaften",
                                   &TForm_SManager::MenuItem_PropsSensorClick);

    VrCopyFile1 = new TVrCopyFile(this);
    VrCopyFile1->SetName("VrCopyFile1");

    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    // Runs after all controls and menu items exist, so that their German captions and hints are
    // there to be translated.
    TranslateForm();
    SetWidth(200);
    // In milliseconds, and set on the Application object, so it applies to hints in every window
    // of the program.
    Application->HintHidePause = 4000;

    ClickOffItem = false;
    ExpandingByProgram = false;
    DragArmed = false;
    DragStarted = false;
    Quantities = std::make_unique<QuantityDBT>();
    // Must be down before the tree is first filled: with no button down, PassesFilter lets only
    // active sensors through.
    SpeedButton_AllOn->SetDown(true);
    DraggedSensor = nullptr;
    // From here on FillSensorTree does its work; before this, and again once destruction begins,
    // it returns -105.
    Alive = true;

    LoadSensorDatabase();
}

TForm_SManager::~TForm_SManager() {
    Alive = false;
    // The tree's nodes point into the groups; drop them first.
    TreeView_Sens->Items()->Clear();
    Groups.clear();
    // Goes after the groups, because sensors are given a raw pointer to this object.
    Quantities.reset();
    if (Form_SManager == this)
        Form_SManager = nullptr;
}

void TForm_SManager::TranslateForm() {
    if (SManagerHost.LanguageChosen && SManagerHost.LanguageChosen())
        RetranslateComponent(this, "Master");
    else
        TranslateComponent(this, "Master");
}

void TForm_SManager::SetStayOnTop(TFormStyle style) {
    // While a dialog is shown, it gets the same style as its disabled owner, so that the two stay
    // on the same level.
    FormStyle = style;
    if (!Enabled() && OpenDialog)
        OpenDialog->FormStyle = style;
}

void TForm_SManager::CloseDialogWhenDisabled() {
    if (!Enabled() && OpenDialog)
        OpenDialog->Close();
}

UnicodeString TForm_SManager::ConfigDir() const {
    return SManagerHost.ConfigDir ? SManagerHost.ConfigDir() : UnicodeString();
}

void TForm_SManager::NotifyMoved() {
    if (SManagerHost.SyncManagerButtons)
        SManagerHost.SyncManagerButtons(this);
}

void TForm_SManager::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_MOVE) {
        // Lets the host follow the window as it moves. The message ends here and is not passed on
        // to TForm.
        NotifyMoved();
        result = 0;
        return;
    }
    TForm::Dispatch(msg, wParam, lParam, result);
}

void TForm_SManager::FormShow(TObject*) {
    if (SManagerHost.PlaceManagerWindow)
        SManagerHost.PlaceManagerWindow(this);
}

void TForm_SManager::FormClose(TObject*, TCloseAction& Action) {
    if (SManagerHost.ManagerWindowClosed)
        SManagerHost.ManagerWindowClosed(this);
    // Hides the window instead of destroying it, so the groups, the tree and the chosen filter
    // survive until it is shown again.
    Action = caHide;
}

// ---- tree

int TForm_SManager::SensorState(const Sensor* sensor) const {
    if (!sensor)
        return 0;
    VAZInput* input = sensor->GetInput();
    if (!input)
        return 0;
    // 0 is not connected, 1 connected but inactive, 2 active. The number serves both as a rank for
    // PassesFilter and as the node's image index.
    return input->IsActive() ? 2 : 1;
}

// Compares the state with the lowest one the pressed button admits. State 1, for example, passes
// with AllOn and OnlineOnly but not with the last case.
bool TForm_SManager::PassesFilter(int state) const {
    if (SpeedButton_AllOn->Down())
        return state >= 0;
    if (SpeedButton_OnlineOnly->Down())
        return state >= 1;
    return state >= 2;
}

// Destroys and recreates every node, so a TTreeNode pointer held across this call is invalid
// afterwards; fetch it again from the group or sensor. The selection is lost too.
int TForm_SManager::FillSensorTree() {
    if (!Alive)
        return -105;
    TTreeNodes* items = TreeView_Sens->Items();
    items->Clear();
    items->BeginUpdate();
    for (SensorGroup& group : Groups) {
        // With AllOn even an empty group appears. Under the other filters a group needs at least
        // one sensor that passes.
        bool shown = SpeedButton_AllOn->Down();
        for (const Sensor& s : group.Sensors)
            if (!shown && PassesFilter(SensorState(&s)))
                shown = true;
        if (!shown) {
            // The old nodes are gone since Clear, so hidden groups and sensors must not keep
            // pointers to them.
            group.Node = nullptr;
            for (Sensor& s : group.Sensors)
                s.SetNode(nullptr);
            continue;
        }
        TTreeNode* groupNode = AddGroupNode(group);
        for (Sensor& s : group.Sensors) {
            const int state = SensorState(&s);
            if (!PassesFilter(state)) {
                s.SetNode(nullptr);
                continue;
            }
            TTreeNode* node = items->AddChildObject(groupNode, s.GetDescription(), &s);
            node->SetImageIndex(state);
            node->SetSelectedIndex(state);
            s.SetNode(node);
        }
    }
    items->EndUpdate();
    // FullExpand raises OnExpanding for the nodes, and that handler refuses anything but a click
    // left of the text unless this flag is set.
    ExpandingByProgram = true;
    TreeView_Sens->FullExpand();
    ExpandingByProgram = false;
    return 0;
}

// Appends a root node without asking the filter. FindOrCreateGroup uses it directly, so a group
// created there shows at once, even when empty.
TTreeNode* TForm_SManager::AddGroupNode(SensorGroup& group) {
    group.Node = TreeView_Sens->Items()->AddObject(nullptr, group.Name, &group);
    group.Node->SetImageIndex(GroupImage);
    group.Node->SetSelectedIndex(GroupImage);
    return group.Node;
}

int TForm_SManager::UpdateSensorNode(Sensor* sensor) {
    // The placeholder sensor of an input without a database sensor has no
    // type and never a node.
    if (!sensor || sensor->GetType().IsEmpty())
        return 0;
    auto* node = static_cast<TTreeNode*>(sensor->GetNode());
    const int state = SensorState(sensor);
    // True when the sensor should have a node but has none, or the reverse. Under OnlineOnly, a
    // sensor going from state 0 to 1 passes but has no node, so the tree is rebuilt; under AllOn
    // the existing node is updated in place.
    if (PassesFilter(state) != (node != nullptr))
        return FillSensorTree();
    if (node) {
        node->SetImageIndex(state);
        node->SetSelectedIndex(state);
        node->SetText(sensor->GetDescription());
        TreeView_Sens->Invalidate();
    }
    return 0;
}

void TForm_SManager::RefreshOpenSensorDialog() {
    if (Enabled() || !OpenDialog || !IsSensorNode(TreeView_Sens->Selected()))
        return;
    // OpenDialog may also be the group dialog, which has no sensitivity to refresh; the cast then
    // gives null.
    if (auto* dialog = dynamic_cast<TForm_SensorProps*>(OpenDialog))
        dialog->ShowSensitivity();
}

void TForm_SManager::SpeedButton_Click(TObject*) {
    FillSensorTree();
}

// ---- mouse

bool TForm_SManager::LeftOfText(TTreeNode* node, int x) const {
    // The rectangle covers the text alone, so the icon and the expand button count as left of it.
    // A null node gives false.
    return node && x < node->DisplayRect(true).Left;
}

void TForm_SManager::TreeView_SensMouseDown(TObject*, TMouseButton Button, TShiftState, int X,
                                            int Y) {
    mouseX_ = X;
    mouseY_ = Y;
    const THitTests hit = TreeView_Sens->GetHitTestInfoAt(X, Y);
    // Remembered for the double-click and popup handlers, which act on a node only if the press
    // hit its icon or label.
    ClickOffItem = !(hit.Contains(htOnIcon) || hit.Contains(htOnLabel));
    TTreeNode* node = TreeView_Sens->GetNodeAt(X, Y);
    // Only sensors can be dragged. A press with another button, on a group or on empty space
    // disarms the drag.
    if (Button == mbLeft && IsSensorNode(node)) {
        DragArmed = true;
        DragStartX = X;
        DragStartY = Y;
        DraggedSensor = static_cast<Sensor*>(node->Data());
    } else {
        DragArmed = false;
    }
}

void TForm_SManager::TreeView_SensMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    mouseX_ = X;
    mouseY_ = Y;
    if (!DragArmed || !Shift.Contains(ssLeft))
        return;
    // Small jitters are not a drag: from x = 100, moving to 103 is ignored, while 104 starts one.
    // Either axis is enough.
    if (std::abs(X - DragStartX) <= 3 && std::abs(Y - DragStartY) <= 3)
        return;
    if (!DragStarted) {
        DragStarted = true;
        if (TreeView_Sens->OnStartDrag)
            TreeView_Sens->OnStartDrag(TreeView_Sens);
    }
}

void TForm_SManager::TreeView_SensExpanding(TObject*, TTreeNode* Node, bool& AllowExpansion) {
    // The event carries no position, so the last mouse position is used. This keeps a double-click
    // on a label, which opens the properties, from also toggling the node.
    AllowExpansion = ExpandingByProgram || LeftOfText(Node, mouseX_);
}

void TForm_SManager::TreeView_SensCollapsing(TObject*, TTreeNode* Node, bool& AllowCollapse) {
    // Needs no exception for the program, since FillSensorTree only expands.
    AllowCollapse = LeftOfText(Node, mouseX_);
}

TColor TForm_SManager::NodeBackground(TTreeNode* node) const {
    // The selected node stays marked when the tree loses the focus, only in the inactive colour.
    if (node && TreeView_Sens->Selected() == node)
        return TreeView_Sens->Focused() ? clActiveCaption : clInactiveCaption;
    return clWindow;
}

void TForm_SManager::TreeView_SensCustomDrawItem(TTreeView* Sender, TTreeNode* Node,
                                                 TCustomDrawState, bool& DefaultDraw) {
    Sender->Canvas().Brush.Color = NodeBackground(Node);
    DefaultDraw = true;
}

void TForm_SManager::TreeView_SensDblClick(TObject*) {
    TTreeNode* node = TreeView_Sens->Selected();
    // A double-click beside an item leaves the earlier selection in place, and without this test
    // that item's dialog would open.
    if (!node || ClickOffItem)
        return;
    if (IsGroupNode(node))
        MenuItem_PropsGroupClick(nullptr);
    else if (IsSensorNode(node))
        MenuItem_PropsSensorClick(nullptr);
}

// ---- context menu

void TForm_SManager::TreeView_SensContextPopup(TObject*, TPoint MousePos, bool& Handled) {
    Handled = true;
    if (IsReplayEdition()) {
        ReplaySensContextPopup(MousePos);
        return;
    }
    // A press beside the icon and label counts as empty space even when it is level with a node,
    // and so offers "Neue Gruppe".
    TTreeNode* node = ClickOffItem ? nullptr : TreeView_Sens->GetNodeAt(MousePos.X, MousePos.Y);
    // The menu handlers work on the selected node, so the right-clicked one has to be selected
    // first.
    if (node)
        TreeView_Sens->SetSelected(node);
    const bool group = IsGroupNode(node);
    const bool sensor = IsSensorNode(node);

    bool groupHasConnectedTEDS = false;
    if (group)
        for (const Sensor& s : static_cast<SensorGroup*>(node->Data())->Sensors)
            if (ConnectedTEDS(s))
                groupHasConnectedTEDS = true;
    const bool sensorIsConnectedTEDS = sensor && ConnectedTEDS(*static_cast<Sensor*>(node->Data()));

    MenuItem_NewGroup->Visible = !node;
    MenuItem_NewSensor->Visible = group;
    MenuItem_DeleteGroup->Visible = group && !groupHasConnectedTEDS;
    MenuItem_DeleteSensor->Visible = sensor && !sensorIsConnectedTEDS;
    MenuItem_PropsGroup->Visible = group;
    MenuItem_PropsSensor->Visible = sensor;

    const TPoint screen = TreeView_Sens->ClientToScreen(MousePos);
    PopupMenu_SensorTree->Popup(screen.X, screen.Y);
}

void TForm_SManager::MenuItem_NewGroupClick(TObject*) {
    if (static_cast<int>(Groups.size()) >= MaxGroups) {
        MessageBox(Handle(),
                   Tr("Mehr als ") + IntToStr(MaxGroups) + Tr(" Gruppen werden nicht unterstützt."),
                   "Info", MB_OK);
        return;
    }
    // Tries "Neue Gruppe", then "Neue Gruppe 1", "Neue Gruppe 2" and so on until no group has that
    // name.
    UnicodeString name = Tr("Neue Gruppe");
    for (int n = 1; FindGroup(name); ++n)
        name = Tr("Neue Gruppe") + " " + IntToStr(n);
    SensorGroup& group = Groups.emplace_back();
    group.Name = name;

    // The new group is empty, and only AllOn shows empty groups; under another filter it would get
    // no node to select.
    SpeedButton_AllOn->SetDown(true);
    FillSensorTree();
    if (group.Node) {
        TreeView_Sens->SetSelected(group.Node);
        MenuItem_PropsGroupClick(nullptr);
    }
}

void TForm_SManager::MenuItem_NewSensorClick(TObject*) {
    TTreeNode* node = TreeView_Sens->Selected();
    if (!IsGroupNode(node))
        return;
    auto* group = static_cast<SensorGroup*>(node->Data());
    // Exactly: the group "TEDS" may have grown past the limit through the
    // import and still takes new sensors.
    if (group->Count == MaxSensorsPerGroup) {
        MessageBox(Handle(),
                   Tr("Mehr als ") + IntToStr(MaxSensorsPerGroup) +
                       Tr(" Sensoren pro Gruppe werden nicht unterstützt."),
                   "Info", MB_OK);
        return;
    }
    UnicodeString type = "Sensor";
    // IsNameFree compares with the descriptions of the sensors in all groups, so the name is
    // unique across the database, not just within this group.
    for (int n = 1; !IsNameFree(type); ++n)
        type = "Sensor " + IntToStr(n);

    Sensor& sensor = group->Sensors.emplace_back();
    sensor.SetQuantityDB(Quantities.get());
    sensor.SetQuantityID(1, false);
    sensor.SetType(type);
    // Count is kept by hand beside the list: every insertion or removal of a sensor has to adjust
    // it as well.
    ++group->Count;
    SaveSensorDatabase();

    // A new sensor has no input and thus state 0, which the other two filters hide.
    SpeedButton_AllOn->SetDown(true);
    FillSensorTree();
    if (auto* sensorNode = static_cast<TTreeNode*>(sensor.GetNode())) {
        TreeView_Sens->SetSelected(sensorNode);
        MenuItem_PropsSensorClick(nullptr);
    }
}

void TForm_SManager::MenuItem_DeleteGroupClick(TObject*) {
    if (MessageBox(Handle(), Tr("Wirklich löschen?"), Tr("Frage"), MB_ICONQUESTION | MB_OKCANCEL) !=
        IDOK)
        return;
    // Read only after the question is answered: the message box runs its own message loop, and the
    // tree may be rebuilt meanwhile.
    TTreeNode* node = TreeView_Sens->Selected();
    if (!IsGroupNode(node))
        return;
    // The group behind the node, not the first of the same name.
    auto it = Groups.begin();
    while (it != Groups.end() && &*it != node->Data())
        ++it;
    if (it == Groups.end())
        return;
    // Detaching notifies the channel manager, which may rebuild this tree:
    // the group's node is looked up again afterwards.
    for (Sensor& s : it->Sensors)
        if (VAZInput* input = s.GetInput())
            input->DisconnectSensor();
    // Null if the rebuild hid the group: under OnlineOnly, detaching its last connected sensor
    // does that. The node goes before the group because its Data points to it.
    if (it->Node)
        it->Node->Delete();
    Groups.erase(it);
    SaveSensorDatabase();
}

void TForm_SManager::MenuItem_DeleteSensorClick(TObject*) {
    if (MessageBox(Handle(), Tr("Wirklich löschen?"), Tr("Frage"), MB_ICONQUESTION | MB_OKCANCEL) !=
        IDOK)
        return;
    TTreeNode* node = TreeView_Sens->Selected();
    if (!IsSensorNode(node))
        return;
    auto* group = static_cast<SensorGroup*>(node->Parent()->Data());
    bool known = false;
    // Confirms by address that the group is still in the database before its sensors are touched.
    for (const SensorGroup& g : Groups)
        if (&g == group)
            known = true;
    if (!known)
        return;
    auto it = group->Sensors.begin();
    while (it != group->Sensors.end() && &*it != node->Data())
        ++it;
    if (it == group->Sensors.end())
        return;
    if (VAZInput* input = it->GetInput())
        input->DisconnectSensor();
    // Asks the sensor for its node again instead of using the one selected above, which a rebuild
    // during the disconnect would have destroyed.
    if (auto* current = static_cast<TTreeNode*>(it->GetNode()))
        current->Delete();
    group->Sensors.erase(it);
    --group->Count;
    SaveSensorDatabase();
}

void TForm_SManager::MenuItem_PropsGroupClick(TObject*) {
    TTreeNode* node = TreeView_Sens->Selected();
    if (!IsGroupNode(node))
        return;
    auto* dialog = new TForm_SensorGroupProps(this);
    // Set before the dialog is shown, so that SetStayOnTop and CloseDialogWhenDisabled can reach
    // it as soon as this window is disabled.
    OpenDialog = dialog;
    dialog->ShowForGroup(static_cast<SensorGroup*>(node->Data()));
}

void TForm_SManager::MenuItem_PropsSensorClick(TObject*) {
    TTreeNode* node = TreeView_Sens->Selected();
    if (!IsSensorNode(node))
        return;
    auto* dialog = new TForm_SensorProps(this);
    OpenDialog = dialog;
    // Returns while the dialog is still open. The dialog works on the Sensor object itself, not on
    // the node, so a rebuild of the tree does not disturb it.
    dialog->ShowForSensor(static_cast<Sensor*>(node->Data()), Quantities.get());
}
