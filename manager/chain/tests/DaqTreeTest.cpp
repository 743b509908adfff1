/*
 * Checks the device tree of the channel manager: which nodes it shows, their captions, order and
 * images, and how it reacts to the mouse, the context menu and dragged sensors. Most tests change
 * the front ends, inputs or buttons, have the tree rebuilt by a button click or FillDeviceTree,
 * and compare the text dump from Lines() with the expected rows. Changing a button's state alone
 * does not redraw anything, so the rebuild has to come after it. A rebuild replaces the nodes, and
 * inputs and device entries must then point at the new node or at null; tests therefore fetch
 * nodes again afterwards. The mouse tests build on the same three front ends, while the training
 * edition tests start with none.
 */
#include "DaqTreeFixture.h"
#include "LayoutCheck.h"

#include "Buttons.h"
#include "ComCtrls.h"
#include "Graphics.h"
#include "Menus.h"
#include "daqdialogs.h"
#include "sensormanager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace daqtree_test;

namespace {

using TextsT = std::vector<std::string>;

// One Q7 with its first channel active, a second-family front end and a
// listed K6 that is not present.
class DaqTreeTest : public DaqTreeFixture {
protected:
    // The order matters: the first front end added sets the family row, so the Q7 (type 3, row 1)
    // must come before the R5. The base SetUp has to run first because it creates the manager they
    // are added to.
    void SetUp() override {
        DaqTreeFixture::SetUp();
        q7 = &AddPresent<ZDQ7>("ZDQ7 #11", 3, 11);
        r5 = &AddPresent<ZDDevice>("ZDR5 #21", 2, 21);
        // Three channels, so that the placeholder rows differ in number from the two inputs of the
        // present front ends.
        AddOffline("ZDK6 #31", 5, 31, 3);
        SetActive(Input(*q7, 0));
    }
    DeviceInfo* q7 = nullptr;
    DeviceInfo* r5 = nullptr;
};

// The number in brackets is the image: 3 for the family's type and front end, 4 for the others, 2
// for an active channel, 1 for an idle one and 0 for a channel of an offline front end. Type nodes
// stay under all three filters, even with nothing below them.
TEST_F(DaqTreeTest, FilterButtonsChooseWhatIsShown) {
    struct Case {
        const char* name;
        std::function<TSpeedButton*(TForm_DAQManager&)> button;
        TextsT lines;
    };
    const Case cases[] = {
        {"all",
         [](TForm_DAQManager& m) { return m.SpeedButton_AllOn; },
         {"Zondar R5 [4]", "  ZDR5 #21 [4]", "    K1 () [1]", "    K2 () [1]", "Zondar Q7 [3]",
          "  ZDQ7 #11 [3]", "    K1 () [2]", "    K2 () [1]", "Zondar K6 [4]", "  ZDK6 #31 [4]",
          "    K1 () [0]", "    K2 () [0]", "    K3 () [0]"}},
        {"online",
         [](TForm_DAQManager& m) { return m.SpeedButton_OnlineOnly; },
         {"Zondar R5 [4]", "  ZDR5 #21 [4]", "    K1 () [1]", "    K2 () [1]", "Zondar Q7 [3]",
          "  ZDQ7 #11 [3]", "    K1 () [2]", "    K2 () [1]", "Zondar K6 [4]"}},
        // A front end without an active channel goes; its type stays.
        {"active",
         [](TForm_DAQManager& m) { return m.SpeedButton_ActiveOnly; },
         {"Zondar R5 [4]", "Zondar Q7 [3]", "  ZDQ7 #11 [3]", "    K1 () [2]", "Zondar K6 [4]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Press(c.button(*manager));
        EXPECT_EQ(Lines(), c.lines);
        // Each input holds exactly its shown node.
        for (DeviceInfo* info : {q7, r5})
            for (auto& input : info->inputs) {
                // A filtered-out input has no node, so the parent is checked only where there is
                // one. Digital nodes are absent throughout because their button is not down.
                TTreeNode* node = AnalogNode(input.get());
                if (node) {
                    EXPECT_EQ(node->Parent(), info->treeNode);
                }
                EXPECT_EQ(DigitalNode(input.get()), nullptr);
            }
    }
    // The last case was "active only", which hides the R5 and the K6. Their pointers must be null
    // now, not left on nodes of the earlier trees.
    EXPECT_EQ(AnalogNode(Input(*r5, 0)), nullptr);
    EXPECT_EQ(r5->treeNode, nullptr);
    EXPECT_EQ(manager->GetKnownDevices().at("ZDK6 #31").treeNode, nullptr);
}

// Before the start the call gives -105 and leaves the tree empty; the same call succeeds once the
// flag is set.
TEST_F(DaqTreeTest, NoTreeBeforeTheFrontEndsAreStarted) {
    Access::Started(*manager) = false;
    EXPECT_EQ(manager->FillDeviceTree(), -105);
    EXPECT_TRUE(Lines().empty());
    Access::Started(*manager) = true;
    EXPECT_EQ(manager->FillDeviceTree(), 0);
    // The family's type node is selected.
    ASSERT_NE(manager->TreeView_Devs->Selected(), nullptr);
    EXPECT_EQ(manager->TreeView_Devs->Selected()->Text(), UnicodeString("Zondar Q7"));
}

TEST_F(DaqTreeTest, DigitalNodesOnlyForTheUSBFrontEndAndBeforeItsAnalogNodes) {
    // Channel 0 delivers analog samples only, channel 1 its trigger line too.
    VAZInput* in = Input(*q7, 1);
    SetActive(in, true);
    ASSERT_FALSE(Input(*q7, 0)->IsTriggerActive());
    ASSERT_TRUE(in->IsTriggerActive());
    // This only sets the button's state; pressing the filter button next rebuilds the tree with
    // both settings.
    manager->SpeedButton_DigChannel->SetDown(true);
    Press(manager->SpeedButton_OnlineOnly);
    EXPECT_EQ(Lines(), (TextsT{"Zondar R5 [4]", "  ZDR5 #21 [4]", "    K1 () [1]", "    K2 () [1]",
                              "Zondar Q7 [3]", "  ZDQ7 #11 [3]", "    Sys1 [1]", "    Sys2 [2]",
                              "    K1 () [2]", "    K2 () [2]", "Zondar K6 [4]"}));
    // The second family's analog node is the last of its input.
    ASSERT_NE(AnalogNode(Input(*r5, 0)), nullptr);
    // A channel node's Data points to its ChannelNodeT record, which ties the node back to its
    // input.
    auto* r5Record = static_cast<TForm_DAQManager::ChannelNodeT*>(AnalogNode(Input(*r5, 0))->Data());
    EXPECT_TRUE(r5Record->LastNode);

    // The digital node is filtered by the trigger line, not by the channel as a whole: channel 0
    // is active and keeps K1, but its Sys1 goes.
    Press(manager->SpeedButton_ActiveOnly);
    EXPECT_EQ(Lines(), (TextsT{"Zondar R5 [4]", "Zondar Q7 [3]", "  ZDQ7 #11 [3]", "    Sys2 [2]",
                              "    K1 () [2]", "    K2 () [2]", "Zondar K6 [4]"}));
    EXPECT_EQ(DigitalNode(Input(*q7, 0)), nullptr);
    ASSERT_NE(DigitalNode(in), nullptr);
    auto* digital = static_cast<TForm_DAQManager::ChannelNodeT*>(DigitalNode(in)->Data());
    auto* analog = static_cast<TForm_DAQManager::ChannelNodeT*>(AnalogNode(in)->Data());
    // LastNode sits on the digital node when an input has both, although that node stands above
    // the analog one in the tree. With an analog node alone, as on the R5, the analog node carries
    // it.
    EXPECT_TRUE(digital->LastNode);
    EXPECT_FALSE(digital->Analog);
    EXPECT_FALSE(analog->LastNode);
    EXPECT_TRUE(analog->Analog);
    EXPECT_EQ(analog->Node, AnalogNode(in));

    manager->SpeedButton_DigChannel->SetDown(false);
    // Clicking the released button rebuilds the tree, and the input's digital pointer must be
    // cleared along with the node.
    manager->SpeedButton_Click(manager->SpeedButton_DigChannel);
    EXPECT_EQ(FindNode("Sys1"), nullptr);
    EXPECT_EQ(DigitalNode(in), nullptr);
}

// An analog caption is the channel description, or K and the one-based channel number if that is
// empty, followed by sensor type and serial number in brackets. A digital caption ignores both
// description and sensor. A null record or one without an input gives an empty caption.
TEST_F(DaqTreeTest, ChannelCaptions) {
    VAZInput* in = Input(*q7, 1);
    UnicodeString descr = "Lager links";
    in->SetChannelDescr(descr);
    Sensor& s = NewSensor("KS80", "4711");
    in->ConnectSensor(&s);
    // The records are built by hand with a null node, since the caption depends only on the input
    // and the Analog flag.
    TForm_DAQManager::ChannelNodeT analog{nullptr, in, false, true};
    TForm_DAQManager::ChannelNodeT digital{nullptr, in, true, false};
    TForm_DAQManager::ChannelNodeT empty{};
    EXPECT_EQ(manager->ChannelCaption(&analog), UnicodeString("Lager links (KS80 4711)"));
    EXPECT_EQ(manager->ChannelCaption(&digital), UnicodeString("Sys2"));
    EXPECT_EQ(manager->ChannelCaption(&empty), UnicodeString());
    EXPECT_EQ(manager->ChannelCaption(nullptr), UnicodeString());
    UnicodeString none;
    in->SetChannelDescr(none);
    EXPECT_EQ(manager->ChannelCaption(&analog), UnicodeString("K2 (KS80 4711)"));
}

// Present front ends with a group come first, by group and then serial number: 7 and 9 in group 1,
// then 5 in group 2. Ungrouped present ones follow, then the offline ones. Serial numbers compare
// as numbers, so 3 comes before 11, which a text comparison would reverse.
TEST_F(DaqTreeTest, FrontEndsSortBySyncGroupThenSerialNumber) {
    AddPresent<ZDQ7>("ZDQ7 #5", 3, 5, 2);
    AddPresent<ZDQ7>("ZDQ7 #9", 3, 9, 1);
    AddPresent<ZDQ7>("ZDQ7 #7", 3, 7, 1);
    AddPresent<ZDQ7>("ZDQ7 #3", 3, 3);
    // The last argument here is the channel count, not a sync group as in AddPresent, so the
    // offline front ends have no group.
    AddOffline("ZDQ7 #40", 3, 40, 2);
    AddOffline("ZDQ7 #2", 3, 2, 2);
    // The groups above were written straight into the device entries, so the counter is set to
    // match them.
    Access::SyncGroupCounter(*manager) = 2;
    Press(manager->SpeedButton_AllOn);
    TTreeNode* type = FindNode("Zondar Q7");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> order;
    for (TTreeNode* n = type->getFirstChild(); n; n = n->getNextSibling())
        order.push_back(n->Text().ToUtf8());
    EXPECT_EQ(order, (TextsT{"ZDQ7 #7 (Sync 1)", "ZDQ7 #9 (Sync 1)", "ZDQ7 #5 (Sync 2)", "ZDQ7 #3",
                            "ZDQ7 #11", "ZDQ7 #2", "ZDQ7 #40"}));
}

// Rows 1 and 4 light up together, whichever of them is the family row, and so do rows 3 and 5; row
// 6 stands alone. With family row -1 no row gets image 3 and the selection falls on the first row.
TEST_F(DaqTreeTest, FamilyRowsShareTheirImage) {
    struct Case {
        int familyRow;
        std::vector<int> images; // per row 0 to 6
        const char* selected;
    };
    const Case cases[] = {
        {1, {4, 3, 4, 4, 3, 4, 4}, "Zondar Q7"},
        {4, {4, 3, 4, 4, 3, 4, 4}, "Zondar P3"},
        {5, {4, 4, 4, 3, 4, 3, 4}, "Zondar W8"},
        {6, {4, 4, 4, 4, 4, 4, 3}, "Sontrel X"},
        {-1, {4, 4, 4, 4, 4, 4, 4}, "Zondar R5"},
    };
    auto& table = Access::TypeTable(*manager);
    // A row needs at least one front end to get a node, so every count is raised to 1; a higher
    // count is kept.
    for (auto& row : table)
        row.ListedCount = std::max(row.ListedCount, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.familyRow);
        Access::FamilyRow(*manager) = c.familyRow;
        ASSERT_EQ(manager->FillDeviceTree(), 0);
        for (int row = 0; row < TForm_DAQManager::TypeRows; ++row) {
            ASSERT_NE(table[row].Node, nullptr);
            EXPECT_EQ(table[row].Node->ImageIndex(), c.images[row]) << row;
            // Both indices are checked because the tree draws a selected node with SelectedIndex;
            // if they differed, the image would change on selection.
            EXPECT_EQ(table[row].Node->SelectedIndex(), c.images[row]) << row;
        }
        ASSERT_NE(manager->TreeView_Devs->Selected(), nullptr);
        EXPECT_EQ(manager->TreeView_Devs->Selected()->Text().ToUtf8(), c.selected);
    }
    // A row without front ends has no node.
    table[2].ListedCount = 0;
    // Row 2 has no present front end either, so with a listed count of 0 its node goes and the
    // table entry must become null.
    manager->FillDeviceTree();
    EXPECT_EQ(table[2].Node, nullptr);
    EXPECT_EQ(FindNode("Zondar R7"), nullptr);
}

// As long as the same nodes remain visible, the update changes caption and image on the existing
// node, which the unchanged pointer proves. Only when the filter would now hide the node is the
// tree rebuilt.
TEST_F(DaqTreeTest, UpdateInputNodesChangesTheNodeInPlaceOrRebuilds) {
    Press(manager->SpeedButton_OnlineOnly);
    VAZInput* in = Input(*q7, 1);
    TTreeNode* node = AnalogNode(in);
    ASSERT_NE(node, nullptr);
    Sensor& s = NewSensor("KS80", "1");
    in->ConnectSensor(&s);
    SetActive(in);
    EXPECT_EQ(manager->UpdateInputNodes(in), 0);
    EXPECT_EQ(AnalogNode(in), node);
    EXPECT_EQ(node->Text(), UnicodeString("K2 (KS80 1)"));
    EXPECT_EQ(node->ImageIndex(), 2);
    EXPECT_EQ(node->SelectedIndex(), 2);

    // Under "active only" an input that goes idle loses its node: rebuilt.
    Press(manager->SpeedButton_ActiveOnly);
    ASSERT_NE(AnalogNode(in), nullptr);
    // The sink is detached before it is destroyed, and its entry is removed so that TearDown does
    // not detach it a second time.
    sinks.back().first->DisconnectMe(sinks.back().second.get());
    sinks.pop_back();
    ASSERT_FALSE(in->IsActive());
    EXPECT_EQ(manager->UpdateInputNodes(in), 0);
    EXPECT_EQ(AnalogNode(in), nullptr);
    EXPECT_EQ(Lines(), (TextsT{"Zondar R5 [4]", "Zondar Q7 [3]", "  ZDQ7 #11 [3]", "    K1 () [2]",
                              "Zondar K6 [4]"}));
    // A null input is accepted and changes nothing.
    EXPECT_EQ(manager->UpdateInputNodes(nullptr), 0);
}

TEST_F(DaqTreeTest, BadTypeCodesAndChannelCountsShowNothingStale) {
    Press(manager->SpeedButton_AllOn);
    VAZInput* in = Input(*q7, 0);
    ASSERT_NE(AnalogNode(in), nullptr);
    // A front end whose type has no row is left out; its inputs keep no
    // node of the old tree.
    static_cast<TypedDevice<ZDQ7>*>(q7->device.get())->cachedProductID = 9;
    // The row is the type code minus 2, so code 9 would be row 7, one past the last row, 6.
    manager->FillDeviceTree();
    EXPECT_EQ(FindNode("ZDQ7 #11"), nullptr);
    EXPECT_EQ(q7->treeNode, nullptr);
    EXPECT_EQ(AnalogNode(in), nullptr);
    EXPECT_EQ(DigitalNode(in), nullptr);
    // Updating an input whose front end has no place in the tree still returns 0.
    EXPECT_EQ(manager->UpdateInputNodes(in), 0);

    // A listed channel count out of range counts as 2.
    for (int channels : {100000, 0, -3}) {
        SCOPED_TRACE(channels);
        manager->GetDeviceList()->WriteInteger("ZDK6 #31", "NumCh", channels);
        ASSERT_EQ(manager->ReadDeviceEntry("ZDK6 #31"), 0);
        manager->FillDeviceTree();
        TTreeNode* offline = FindNode("ZDK6 #31");
        ASSERT_NE(offline, nullptr);
        EXPECT_EQ(offline->Count(), 2);
    }
}

// ---- mouse and menu

class DaqTreeMouseTest : public DaqTreeTest {
protected:
    // "All" is pressed so that the offline K6 and its placeholder channels can be clicked too.
    void SetUp() override {
        DaqTreeTest::SetUp();
        Press(manager->SpeedButton_AllOn);
    }
    void RightClick(TPoint p) {
        manager->TreeView_Devs->MouseDown(mbRight, TShiftState(), p.X, p.Y);
        manager->TreeView_Devs->MouseUp(mbRight, TShiftState(), p.X, p.Y);
    }
    // Inside the 192 by 600 tree, but right of the labels and below the last row.
    TPoint Beside() const { return TPoint{180, 590}; }
    // Returns the captions of the visible items in menu order; hidden items remain in the menu and
    // are skipped.
    TextsT ShownItems() const {
        TextsT shown;
        TMenuItem* items = manager->PopupMenu_DevTree->Items();
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Visible)
                shown.push_back(items->Items(i)->Caption().ToUtf8());
        return shown;
    }
    // The n-th node of that caption.
    TTreeNode* Nth(const std::string& text, int n) const {
        // Captions such as "K1 ()" occur under several front ends, so the index, counted from 0 in
        // tree order, picks one. The && lets n count down only on a caption match; with too few
        // matches the result is null.
        for (TTreeNode* node = manager->TreeView_Devs->Items()->GetFirstNode(); node;
             node = node->GetNext())
            if (node->Text().ToUtf8() == text && n-- == 0)
                return node;
        return nullptr;
    }
};

// Deleting is offered only for an offline front end, and detaching only for a channel with a
// sensor that is not TEDS. A placeholder channel still opens the menu, but with no visible item.
TEST_F(DaqTreeMouseTest, ContextMenuOffersWhatTheNodeAllows) {
    Sensor& plain = NewSensor("KS80", "1");
    Sensor& teds = NewSensor("T333", "2", true);
    Input(*q7, 0)->ConnectSensor(&plain);
    Input(*q7, 1)->ConnectSensor(&teds);
    // The cases find nodes by caption, so the captions must show the new sensors first. After
    // that, "K1 ()" number 0 is on the R5 and number 1 on the K6.
    manager->UpdateInputNodes(Input(*q7, 0));
    manager->UpdateInputNodes(Input(*q7, 1));
    struct Case {
        const char* node;
        int index;
        TextsT shown;
    };
    const Case cases[] = {
        {"Zondar Q7", 0, {"Eigenschaften"}},
        {"ZDQ7 #11", 0, {"Eigenschaften"}},
        {"ZDK6 #31", 0, {"Löschen", "Eigenschaften"}},
        {"K1 (KS80 1)", 0, {"Eigenschaften", "Sensor lösen"}},
        {"K2 (T333 2)", 0, {"Eigenschaften"}},
        {"K1 ()", 0, {"Eigenschaften"}}, // second family, no sensor
        {"K1 ()", 1, {}},                // offline placeholder
    };
    int popups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.index));
        TTreeNode* node = Nth(c.node, c.index);
        ASSERT_NE(node, nullptr);
        RightClick(OnLabel(node));
        EXPECT_EQ(manager->PopupMenu_DevTree->PopupCount(), ++popups);
        // The right click also selects the node, and the menu commands act on the selection.
        EXPECT_EQ(manager->TreeView_Devs->Selected(), node);
        EXPECT_EQ(ShownItems(), c.shown);
    }

    // Beside the items: no menu.
    RightClick(Beside());
    EXPECT_EQ(manager->PopupMenu_DevTree->PopupCount(), popups);

    // "Sensor lösen" detaches the sensor of the selected channel.
    RightClick(OnLabel(FindNode("K1 (KS80 1)")));
    manager->MenuItem_RemoveSensor->Click();
    EXPECT_NE(Input(*q7, 0)->GetSensor(), &plain);
    EXPECT_EQ(plain.GetInput(), nullptr);
}

// Deletion has to reach the device list, the known devices, the type table and the file on disk.
// The K6 was the only one of its type (5, so row 3), so the count drops to 0 and the type node
// goes as well.
TEST_F(DaqTreeMouseTest, DeletingAnOfflineFrontEndForgetsIt) {
    RightClick(OnLabel(FindNode("ZDK6 #31")));
    manager->MenuItem_DeleteDevice->Click();
    EXPECT_FALSE(manager->GetDeviceList()->SectionExists("ZDK6 #31"));
    EXPECT_EQ(manager->GetKnownDevices().count("ZDK6 #31"), 0u);
    EXPECT_EQ(manager->GetTypeTable()[3].ListedCount, 0);
    EXPECT_EQ(FindNode("Zondar K6"), nullptr);
    EXPECT_EQ(FindNode("ZDK6 #31"), nullptr);
    // The list file was written without it.
    std::ifstream file(tmp.file("Devices.ini"));
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(text.find("ZDK6 #31"), std::string::npos);

    // A present front end is not deleted.
    RightClick(OnLabel(FindNode("ZDQ7 #11")));
    // The command is hidden for this node, but Click() runs it anyway, so this checks the handler
    // itself.
    manager->MenuItem_DeleteDevice->Click();
    EXPECT_NE(FindNode("ZDQ7 #11"), nullptr);
    EXPECT_EQ(manager->GetDevices().size(), 2u);
}

TEST_F(DaqTreeMouseTest, PropertiesOpenTheDialogOfTheNode) {
    // Digital nodes are needed for the Sys1 case, the only one that opens the channel dialog in
    // trigger mode.
    manager->SpeedButton_DigChannel->SetDown(true);
    manager->FillDeviceTree();
    struct Case {
        const char* node;
        int index;
        const char* dialog; // empty: none
        bool triggerMode;
    };
    const Case cases[] = {
        {"Zondar Q7", 0, "TForm_DAQGroupProps", false},
        {"ZDQ7 #11", 0, "TForm_DAQDevProps", false},
        {"Sys1", 0, "TForm_DAQChProps", true},
        {"K1 ()", 0, "TForm_DAQChProps", false},
        {"K1 ()", 2, "", false}, // offline placeholder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.index));
        TTreeNode* node = Nth(c.node, c.index);
        ASSERT_NE(node, nullptr);
        // The node is selected beforehand, so the double click beside it can only be ignored
        // because of the mouse position.
        manager->TreeView_Devs->SetSelected(node);
        // A double click beside the items opens nothing.
        const TPoint beside = Beside();
        // DblClick carries no coordinates; the position comes from the mouse press before it.
        manager->TreeView_Devs->MouseDown(mbLeft, TShiftState(), beside.X, beside.Y);
        manager->TreeView_Devs->DblClick();
        EXPECT_EQ(manager->OpenDialog, nullptr);

        const TPoint on = OnLabel(node);
        manager->TreeView_Devs->MouseDown(mbLeft, TShiftState(), on.X, on.Y);
        manager->TreeView_Devs->DblClick();
        TForm* dialog = manager->OpenDialog;
        if (!*c.dialog) {
            EXPECT_EQ(dialog, nullptr);
            continue;
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ClassName().ToUtf8(), c.dialog);
        EXPECT_EQ(dialog->Owner(), manager);
        // Only the channel dialog has a trigger mode, so that column is not checked for the group
        // and device dialogs.
        if (auto* ch = dynamic_cast<TForm_DAQChProps*>(dialog)) {
            EXPECT_EQ(ch->TriggerMode(), c.triggerMode);
        }
        // Deleting the dialog must clear OpenDialog. The window is then enabled again so that the
        // next case can start.
        delete dialog;
        ASSERT_EQ(manager->OpenDialog, nullptr);
        manager->SetEnabled(true);
    }
}

// A drag is accepted only from a tree and only over an analog channel of a present front end that
// holds no TEDS sensor. "K1 ()" occurs three times: 0 on the R5, 1 on the Q7 and 2 on the offline
// K6.
TEST_F(DaqTreeMouseTest, SensorsDropOnlyOnUsableAnalogChannels) {
    Sensor& teds = NewSensor("T333", "2", true);
    Input(*r5, 1)->ConnectSensor(&teds);
    manager->SpeedButton_DigChannel->SetDown(true);
    manager->FillDeviceTree();
    auto sensorTree = std::make_unique<TTreeView>(nullptr);
    struct Case {
        const char* node;
        int index;
        bool fromSensorTree;
        bool accept;
    };
    const Case cases[] = {
        {"K1 ()", 1, true, true},        // Q7 channel 0 (after its digital nodes)
        {"Sys1", 0, true, false},        // digital
        {"K2 (T333 2)", 0, true, false}, // TEDS sensor
        {"K1 ()", 2, true, false},       // offline
        {"ZDQ7 #11", 0, true, false},    // not a channel
        {"K1 ()", 1, false, false},      // not from the sensor tree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.index));
        TTreeNode* node = Nth(c.node, c.index);
        ASSERT_NE(node, nullptr);
        // Cleared so that the last check can tell whether the drag itself selected the node, which
        // happens only when it is accepted.
        manager->TreeView_Devs->SetSelected(nullptr);
        const TPoint p = OnLabel(node);
        TObject* source = c.fromSensorTree ? static_cast<TObject*>(sensorTree.get())
                                           : static_cast<TObject*>(manager->SpeedButton_AllOn);
        // Starts as the opposite of the expected answer, so the handler has to set it either way.
        bool accept = !c.accept;
        manager->TreeView_DevsDragOver(manager->TreeView_Devs, source, p.X, p.Y, dsDragMove,
                                       accept);
        EXPECT_EQ(accept, c.accept);
        EXPECT_EQ(manager->TreeView_Devs->Selected() == node, c.accept);
    }

    // The drop connects the sensor manager's dragged sensor.
    auto* sensorManager = new TForm_SManager(nullptr);
    // The drop handler takes the dragged sensor from this global form, so it must be set before
    // the drop.
    Form_SManager = sensorManager;
    Sensor& dragged = NewSensor("KS80", "9");
    sensorManager->DraggedSensor = &dragged;
    VAZInput* target = Input(*r5, 0);
    const TPoint p = OnLabel(AnalogNode(target));
    manager->TreeView_DevsDragDrop(manager->TreeView_Devs, sensorTree.get(), p.X, p.Y);
    EXPECT_EQ(target->GetSensor(), &dragged);
    // The mark that the input is a drop target must not outlive the drop, or later sensor changes
    // would be treated as part of it.
    EXPECT_EQ(manager->GetDroppingInput(), nullptr);
    sensorManager->DraggedSensor = nullptr;
    // The input lets go of the sensor, then the form is deleted and its global pointer cleared, so
    // that nothing keeps pointing at them after this test.
    target->DisconnectSensor();
    delete sensorManager;
    Form_SManager = nullptr;
}

// The manager allows or refuses expanding by where the mouse was last pressed. Collapse and Expand
// are called directly here, in place of the tree's own reaction to a click.
TEST_F(DaqTreeMouseTest, ClickingTheTextNeitherExpandsNorCollapses) {
    TTreeNode* device = FindNode("ZDQ7 #11");
    ASSERT_TRUE(device->Expanded());
    const TPoint text = OnLabel(device);
    manager->TreeView_Devs->MouseDown(mbLeft, TShiftState(), text.X, text.Y);
    device->Collapse(false);
    EXPECT_TRUE(device->Expanded());

    // Ten pixels left of the label is the expand button; from there the collapse goes through.
    const TPoint button{device->DisplayRect(true).Left - 10, text.Y};
    manager->TreeView_Devs->MouseDown(mbLeft, TShiftState(), button.X, button.Y);
    device->Collapse(false);
    EXPECT_FALSE(device->Expanded());

    manager->TreeView_Devs->MouseDown(mbLeft, TShiftState(), text.X, text.Y);
    device->Expand(false);
    EXPECT_FALSE(device->Expanded());
    // A rebuild expands everything wherever the mouse is.
    manager->FillDeviceTree();
    // The node is looked up again because the rebuild has replaced the one held in device.
    EXPECT_TRUE(FindNode("ZDQ7 #11")->Expanded());
}

// The handler only sets the canvas brush and leaves the drawing to the tree, so it must turn
// defaultDraw on; it starts as false to show that. The selected row's colour depends on whether
// the tree has the focus.
TEST_F(DaqTreeMouseTest, SelectedItemsAreDrawnInTheCaptionColours) {
    TTreeView* tree = manager->TreeView_Devs;
    TTreeNode* selected = FindNode("ZDQ7 #11");
    TTreeNode* other = FindNode("ZDR5 #21");
    tree->SetSelected(selected);
    auto colour = [&](TTreeNode* node) {
        bool defaultDraw = false;
        manager->TreeView_DevsCustomDrawItem(tree, node, TCustomDrawState(), defaultDraw);
        EXPECT_TRUE(defaultDraw);
        return tree->Canvas().Brush.Color;
    };
    EXPECT_EQ(colour(selected), clInactiveCaption);
    EXPECT_EQ(colour(other), clWindow);
    // A control can take the focus only while its window is visible.
    manager->Show();
    tree->SetFocus();
    ASSERT_TRUE(tree->Focused());
    EXPECT_EQ(colour(selected), clActiveCaption);
    EXPECT_EQ(colour(other), clWindow);
}

// ---- training edition

class DaqTreeTrainingTest : public DaqTreeFixture {
protected:
    // The fixture's SetUp reads this before it creates the manager, so the manager is built in the
    // training edition.
    int Edition() const override { return 1; }
};

// The button is hidden, and even when it is set down from code no digital node appears, neither on
// a rebuild nor on an update of the input.
TEST_F(DaqTreeTrainingTest, NoDigitalChannels) {
    EXPECT_FALSE(manager->SpeedButton_DigChannel->Visible());
    EXPECT_FALSE(manager->ShowsDigitalChannels());
    DeviceInfo& q7 = AddPresent<ZDQ7>("ZDQ7 #1", 3, 1);
    manager->SpeedButton_DigChannel->SetDown(true);
    Press(manager->SpeedButton_OnlineOnly);
    EXPECT_EQ(Lines(), (TextsT{"Zondar Q7 [3]", "  ZDQ7 #1 [3]", "    K1 () [1]", "    K2 () [1]"}));
    EXPECT_EQ(DigitalNode(Input(q7, 0)), nullptr);
    EXPECT_EQ(manager->UpdateInputNodes(Input(q7, 0)), 0);
    EXPECT_EQ(FindNode("Sys1"), nullptr);
}

TEST_F(DaqTreeTrainingTest, EveryChannelOfFourFrontEndsCanBeScrolledIntoView) {
    // The demo's four front ends with a sensor on each channel: more rows
    // and wider labels than the window holds.
    const char* places[] = {"Lager A", "Lager B", "Getriebe", "Lager C",
                            "Stoss A", "Stoss B", "Sitz X",   "Sitz Y"};
    int place = 0;
    for (int unit = 1; unit <= 4; ++unit) {
        DeviceInfo& q7 = AddPresent<ZDQ7>("ZDQ7 #" + IntToStr(unit), 3, unit);
        // The place index runs on across the front ends, giving eight different descriptions and
        // the sensor serials 1001 to 1008.
        for (int ch = 0; ch < 2; ++ch, ++place) {
            UnicodeString descr = places[place];
            Input(q7, ch)->SetChannelDescr(descr);
            Input(q7, ch)->ConnectSensor(&NewSensor("DemoAcc", IntToStr(1001 + place)));
        }
    }
    Press(manager->SpeedButton_OnlineOnly);
    TTreeView* tree = manager->TreeView_Devs;
    // One type node, four front ends and eight channels.
    ASSERT_EQ(Lines().size(), 13u);
    EXPECT_TRUE(tree->VertScrollBarShown());
    EXPECT_TRUE(tree->HorzScrollBarShown());
    layout_check::ExpectCleanLayout(manager);

    const TRect view = tree->ItemsRect();
    for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNext()) {
        SCOPED_TRACE(n->Text().ToUtf8());
        n->MakeVisible();
        const TRect row = n->DisplayRect(false);
        EXPECT_GE(row.Top, 0);
        EXPECT_LE(row.Bottom, view.Bottom);
        // Hit testing must agree with the drawn position after scrolling, otherwise clicks would
        // land on another node.
        EXPECT_EQ(tree->GetNodeAt(2, row.Top + 2), n);
        // Scrolled as far right as it goes, the widest label ends at the
        // edge and none beyond it.
        tree->SetScrollLeft(tree->ItemsWidth());
        EXPECT_LE(n->DisplayRect(true).Right, view.Right);
        // Back to the left edge, so that the next node is measured from the same position.
        tree->SetScrollLeft(0);
    }
}

} // namespace
