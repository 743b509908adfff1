// The sensor manager window: the tree and its filters, node updates, the
// context menu, new and deleted groups and sensors, dragging and expanding.
#include "SensorManagerFixture.h"

#include "Buttons.h"
#include "Menus.h"
#include "sensordialogs.h"

namespace {

using Lines = std::vector<std::string>;

class SensorManagerTest : public SensorManagerFixture {
protected:
    // Group A: an offline, an online and an active sensor; group B: one
    // offline sensor; group C: empty.
    void BuildMixed() {
        SensorGroup& a = AddGroup("A");
        AddSensor(a, "off");
        Connect(AddSensor(a, "on"), 1);
        Connect(AddSensor(a, "act"), 2);
        SensorGroup& b = AddGroup("B");
        AddSensor(b, "B-off");
        AddGroup("C");
    }
};

TEST_F(SensorManagerTest, TreeFollowsTheFilterButtons) {
    BuildMixed();
    struct Case {
        TSpeedButton* TForm_SManager::*button;
        Lines tree;
    } cases[] = {
        {&TForm_SManager::SpeedButton_AllOn,
         {"A", "  off [0]", "  on [1]", "  act [2]", "B", "  B-off [0]", "C"}},
        {&TForm_SManager::SpeedButton_OnlineOnly, {"A", "  on [1]", "  act [2]"}},
        {&TForm_SManager::SpeedButton_ActiveOnly, {"A", "  act [2]"}},
    };
    for (const Case& c : cases) {
        (manager->*c.button)->Click();
        EXPECT_EQ(TreeLines(), c.tree) << (manager->*c.button)->Name().ToUtf8();
        // Every node reference matches what the tree shows.
        for (SensorGroup& g : manager->Groups) {
            if (g.Node) {
                EXPECT_EQ(g.Node->Data(), &g);
                EXPECT_EQ(g.Node->ImageIndex(), 3);
            }
            for (Sensor& s : g.Sensors)
                if (TTreeNode* n = NodeOf(s)) {
                    EXPECT_EQ(n->Data(), &s);
                    EXPECT_EQ(n->Parent(), g.Node);
                } else {
                    EXPECT_FALSE(manager->PassesFilter(manager->SensorState(&s)));
                }
        }
    }
    // Hidden groups have no node.
    EXPECT_EQ(manager->Groups.back().Node, nullptr);
}

TEST_F(SensorManagerTest, UpdateSensorNodeRebuildsOnlyWhenVisibilityChanges) {
    SensorGroup& g = AddGroup("G");
    Sensor& s = AddSensor(g, "S");
    AddSensor(g, "T");
    TestChannel& channel = Connect(s, 1);
    manager->SpeedButton_ActiveOnly->Click();
    EXPECT_EQ(TreeLines(), Lines{});

    channel.SetActive(true);
    EXPECT_EQ(manager->UpdateSensorNode(&s), 0);
    EXPECT_EQ(TreeLines(), Lines({"G", "  S [2]"}));

    // Under "all" a state change only redraws the node it has.
    manager->SpeedButton_AllOn->Click();
    TTreeNode* node = NodeOf(s);
    channel.SetActive(false);
    EXPECT_EQ(manager->UpdateSensorNode(&s), 0);
    EXPECT_EQ(NodeOf(s), node);
    EXPECT_EQ(node->ImageIndex(), 1);
    EXPECT_EQ(node->SelectedIndex(), 1);

    // The placeholder sensor of an input and no sensor at all change nothing.
    EXPECT_EQ(manager->UpdateSensorNode(nullptr), 0);
    EXPECT_EQ(manager->UpdateSensorNode(channel.in.GetSensor()), 0);
    channel.in.DisconnectSensor();
    EXPECT_EQ(manager->UpdateSensorNode(channel.in.GetSensor()), 0);
    EXPECT_EQ(NodeOf(s), node);
}

TEST_F(SensorManagerTest, ContextMenuOffersWhatFitsTheNode) {
    SensorGroup& plain = AddGroup("Plain");
    Sensor& s = AddSensor(plain, "S");
    SensorGroup& teds = AddGroup("TEDS");
    Sensor& t = AddSensor(teds, "T");
    t.SetTEDS(true);
    Connect(t, 1);
    manager->FillSensorTree();

    struct Case {
        const char* what;
        TTreeNode* node;
        Lines shown;
    } cases[] = {
        {"empty space", nullptr, {"Neue Gruppe"}},
        {"group", plain.Node, {"Neuer Sensor", "Gruppe löschen", "Eigenschaften"}},
        {"sensor", NodeOf(s), {"Sensor löschen", "Eigenschaften"}},
        {"group with connected TEDS sensor", teds.Node, {"Neuer Sensor", "Eigenschaften"}},
        {"connected TEDS sensor", NodeOf(t), {"Eigenschaften"}},
    };
    for (const Case& c : cases) {
        RightClick(c.node);
        EXPECT_EQ(ShownItems(), c.shown) << c.what;
        if (c.node) {
            EXPECT_EQ(manager->TreeView_Sens->Selected(), c.node) << c.what;
        }
    }
    EXPECT_EQ(manager->PopupMenu_SensorTree->PopupCount(), 5);

    // A press beside a node's label counts as a press on empty space.
    TRect r = NodeOf(s)->DisplayRect(true);
    manager->TreeView_Sens->MouseDown(mbRight, TShiftState(), r.Right + 5, r.Top + 2);
    manager->TreeView_Sens->MouseUp(mbRight, TShiftState(), r.Right + 5, r.Top + 2);
    EXPECT_TRUE(manager->ClickOffItem);
    EXPECT_EQ(ShownItems(), Lines({"Neue Gruppe"}));
}

TEST_F(SensorManagerTest, NewGroupTakesTheNextFreeNameAndOpensItsDialog) {
    AddGroup("Neue Gruppe");
    AddGroup("Neue Gruppe 1");
    manager->SpeedButton_OnlineOnly->Click();
    manager->MenuItem_NewGroup->Click();

    ASSERT_EQ(manager->Groups.size(), 3u);
    SensorGroup& g = manager->Groups.back();
    EXPECT_EQ(g.Name, "Neue Gruppe 2");
    EXPECT_TRUE(manager->SpeedButton_AllOn->Down());
    EXPECT_EQ(manager->TreeView_Sens->Selected(), g.Node);
    auto* dialog = dynamic_cast<TForm_SensorGroupProps*>(manager->OpenDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->EditedGroup(), &g);
    EXPECT_FALSE(manager->Enabled());
    dialog->Button_ESC->Click();
    ProcessMessages();
    EXPECT_TRUE(manager->Enabled());
    EXPECT_EQ(manager->OpenDialog, nullptr);
}

TEST_F(SensorManagerTest, NewSensorIsNumberedOverTheWholeDatabase) {
    SensorGroup& a = AddGroup("A");
    AddSensor(a, "Sensor");
    SensorGroup& b = AddGroup("B");
    AddSensor(b, "Sensor 1");
    manager->FillSensorTree();
    manager->TreeView_Sens->SetSelected(b.Node);
    const int sendsBefore = sensorListSends;
    manager->MenuItem_NewSensor->Click();

    ASSERT_EQ(b.Count, 2);
    Sensor& s = b.Sensors.back();
    EXPECT_EQ(s.GetDescription(), "Sensor 2");
    EXPECT_EQ(s.GetSerial(), "");
    EXPECT_EQ(s.GetQuantityID(), 1);
    // Saved at once: the instruments got the new list.
    EXPECT_EQ(sensorListSends, sendsBefore + 1);
    EXPECT_EQ(manager->TreeView_Sens->Selected(), NodeOf(s));
    auto* dialog = dynamic_cast<TForm_SensorProps*>(manager->OpenDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->EditedSensor(), &s);
    manager->CloseDialogWhenDisabled();
    ProcessMessages();
    EXPECT_TRUE(manager->Enabled());
}

TEST_F(SensorManagerTest, LimitsOfGroupsAndSensorsAreRefusedWithAMessage) {
    for (int i = 0; i < 100; ++i)
        AddGroup("G" + IntToStr(i));
    for (int i = 0; i < 100; ++i)
        AddSensor(manager->Groups.front(), "S", IntToStr(i));
    manager->FillSensorTree();

    manager->MenuItem_NewGroup->Click();
    EXPECT_EQ(manager->Groups.size(), 100u);
    EXPECT_EQ(LastQuestion(), "Mehr als 100 Gruppen werden nicht unterstützt.");

    manager->TreeView_Sens->SetSelected(manager->Groups.front().Node);
    manager->MenuItem_NewSensor->Click();
    EXPECT_EQ(manager->Groups.front().Count, 100);
    EXPECT_EQ(LastQuestion(), "Mehr als 100 Sensoren pro Gruppe werden nicht unterstützt.");
    EXPECT_TRUE(manager->Enabled());
}

TEST_F(SensorManagerTest, DeleteGroupTakesTheGroupBehindTheNode) {
    SensorGroup& first = AddGroup("Twin");
    AddSensor(first, "keep");
    SensorGroup& second = AddGroup("Twin");
    Sensor& gone = AddSensor(second, "gone");
    TestChannel& channel = Connect(gone, 2);
    manager->FillSensorTree();

    // Cancel changes nothing.
    manager->TreeView_Sens->SetSelected(second.Node);
    DialogService().PushAnswer(IDCANCEL);
    manager->MenuItem_DeleteGroup->Click();
    EXPECT_EQ(manager->Groups.size(), 2u);
    EXPECT_EQ(channel.in.GetSensor(), &gone);

    const int sendsBefore = sensorListSends;
    DialogService().PushAnswer(IDOK);
    manager->MenuItem_DeleteGroup->Click();
    EXPECT_EQ(LastQuestion(), "Wirklich löschen?");
    ASSERT_EQ(manager->Groups.size(), 1u);
    EXPECT_EQ(manager->Groups.front().Sensors.front().GetDescription(), "keep");
    // The input let go of the sensor first and shows its placeholder.
    EXPECT_NE(channel.in.GetSensor(), &gone);
    EXPECT_EQ(channel.in.GetSensorDescr(), "");
    EXPECT_EQ(TreeLines(), Lines({"Twin", "  keep [0]"}));
    EXPECT_EQ(sensorListSends, sendsBefore + 1);
}

TEST_F(SensorManagerTest, DeleteSensorTakesTheSensorBehindTheNode) {
    SensorGroup& g = AddGroup("G");
    Sensor& first = AddSensor(g, "Twin");
    Sensor& second = AddSensor(g, "Twin");
    TestChannel& channel = Connect(second, 1);
    manager->FillSensorTree();
    EXPECT_EQ(NodeOf(first)->ImageIndex(), 0);

    manager->TreeView_Sens->SetSelected(NodeOf(second));
    DialogService().PushAnswer(IDOK);
    manager->MenuItem_DeleteSensor->Click();
    ASSERT_EQ(g.Count, 1);
    ASSERT_EQ(g.Sensors.size(), 1u);
    EXPECT_EQ(&g.Sensors.front(), &first);
    EXPECT_EQ(channel.in.GetSensorDescr(), "");
    EXPECT_EQ(TreeLines(), Lines({"G", "  Twin [0]"}));
}

TEST_F(SensorManagerTest, DragStartsBeyondThreePixelsFromAPressOnASensor) {
    SensorGroup& g = AddGroup("G");
    Sensor& s = AddSensor(g, "S");
    manager->FillSensorTree();
    TTreeView* tree = manager->TreeView_Sens;
    const TPoint p = Where(NodeOf(s));
    const TShiftState left{ssLeft};

    struct Case {
        int dx, dy;
        bool drags;
    } cases[] = {{3, 3, false}, {-3, 0, false}, {4, 0, true}, {0, -4, true}, {3, 4, true}};
    for (const Case& c : cases) {
        manager->DragStarted = false;
        tree->MouseDown(mbLeft, left, p.X, p.Y);
        EXPECT_TRUE(manager->DragArmed);
        EXPECT_EQ(manager->DraggedSensor, &s);
        tree->MouseMove(left, p.X + c.dx, p.Y + c.dy);
        EXPECT_EQ(manager->DragStarted, c.drags) << c.dx << "," << c.dy;
    }
    // Without the held button nothing starts.
    manager->DragStarted = false;
    tree->MouseDown(mbLeft, left, p.X, p.Y);
    tree->MouseMove(TShiftState(), p.X + 10, p.Y);
    EXPECT_FALSE(manager->DragStarted);

    // A press on a group never arms one.
    Press(mbLeft, g.Node);
    EXPECT_FALSE(manager->DragArmed);
    tree->MouseMove(left, p.X + 20, p.Y + 20);
    EXPECT_FALSE(manager->DragStarted);
}

TEST_F(SensorManagerTest, DoubleClickOnAGroupLabelOpensItsPropertiesWithoutFolding) {
    SensorGroup& g = AddGroup("G");
    AddSensor(g, "S");
    manager->FillSensorTree();
    TTreeView* tree = manager->TreeView_Sens;
    ASSERT_TRUE(g.Node->Expanded());

    tree->SetSelected(g.Node);
    Press(mbLeft, g.Node);
    g.Node->Collapse(false);
    EXPECT_TRUE(g.Node->Expanded());
    tree->DblClick();
    EXPECT_NE(dynamic_cast<TForm_SensorGroupProps*>(manager->OpenDialog), nullptr);
    manager->OpenDialog->Close();
    ProcessMessages();

    // On the expand button it folds and unfolds.
    const TRect r = g.Node->DisplayRect(true);
    tree->MouseDown(mbLeft, TShiftState(), r.Left - 10, r.Top + 2);
    g.Node->Collapse(false);
    EXPECT_FALSE(g.Node->Expanded());
    g.Node->Expand(false);
    EXPECT_TRUE(g.Node->Expanded());

    // A double click with nothing selected does nothing.
    tree->SetSelected(nullptr);
    tree->DblClick();
    EXPECT_EQ(manager->OpenDialog, nullptr);
    EXPECT_TRUE(manager->Enabled());
}

TEST_F(SensorManagerTest, NodeBackgroundFollowsSelectionAndFocus) {
    SensorGroup& g = AddGroup("G");
    Sensor& s = AddSensor(g, "S");
    manager->FillSensorTree();
    manager->TreeView_Sens->SetSelected(g.Node);
    EXPECT_EQ(manager->NodeBackground(NodeOf(s)), clWindow);
    EXPECT_EQ(manager->NodeBackground(g.Node), clInactiveCaption);
    manager->TreeView_Sens->SetFocus();
    EXPECT_EQ(manager->NodeBackground(g.Node), clActiveCaption);
}

TEST_F(SensorManagerTest, TreeIsLeftAloneOnceTheWindowDies) {
    manager->Alive = false;
    EXPECT_EQ(manager->FillSensorTree(), -105);
    manager->Alive = true;
    EXPECT_EQ(manager->FillSensorTree(), 0);
}

} // namespace
