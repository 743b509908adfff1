// The output manager's reporters, tree, filters, start and stop, context
// menu and the ADAM channel-use map.
#include "OutManagerFixture.h"

#include "Buttons.h"
#include "FormADAM4000.h"
#include "FormEmailGlobal.h"
#include "FormFHZ1000PC.h"
#include "FormEmail.h"
#include "FormLight.h"
#include "OutputADAM_D.h"
#include "OutputEmail.h"
#include "OutputLight.h"

#include <algorithm>

namespace {

bool Holds(const std::vector<OutputGenericT*>& list, OutputGenericT* output) {
    return std::find(list.begin(), list.end(), output) != list.end();
}

TEST_F(OutManagerTest, ConstructionStartsTheReportersAndShowsTheFourKinds) {
    EXPECT_TRUE(manager->AreOutputsRunning());
    EXPECT_EQ(host.Count(318), 1);
    EXPECT_TRUE(host.buttonActive);
    EXPECT_EQ(host.buttonCaption, "Alle Melder stoppen");
    EXPECT_EQ(manager->Width(), 200);
    EXPECT_EQ(manager->Caption(), "Ereignismelder");
    const char* names[] = {"", "E-Mail", "Großanzeige", "Funk-Schaltsteckdose", "Digitalausgang"};
    const int icons[] = {0, 6, 7, 8, 10};
    ASSERT_EQ(manager->TreeView_Outputs->Items()->Count(), 4);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(KindNode(k), nullptr);
        EXPECT_EQ(KindNode(k)->Text(), names[k]);
        EXPECT_EQ(KindNode(k)->ImageIndex(), icons[k]);
        EXPECT_EQ(KindNode(k)->Index(), k - 1);
        EXPECT_EQ(manager->KindOfNode(KindNode(k)), k);
    }
    for (std::uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(manager->AdamMap()[i], 0u);
}

TEST_F(OutManagerTest, ReportersOfEachKindAreNumberedInListOrderAndRenumberedOnDelete) {
    ASSERT_EQ(Create(1), 0);
    ASSERT_EQ(Create(1), 0);
    ASSERT_EQ(Create(4, {"Address=3", "Channel=5", "AdamType=4068"}), 0);
    ASSERT_EQ(Create(2), 0);
    ASSERT_EQ(Create(3), 0);
    manager->RefreshTree();
    const int kinds[] = {1, 1, 4, 2, 3};
    const int numbers[] = {1, 2, 1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(i)->GetType(), kinds[i]);
        EXPECT_EQ(At(i)->GetEnumIndex(), numbers[i]);
        EXPECT_EQ(At(i)->GetInitStatus(), 0);
        // Created while the reporters run: globally on at once.
        EXPECT_TRUE(At(i)->IsGloballyOn());
    }
    EXPECT_EQ(Shown(2), std::vector<std::string>{"Großanzeige 1"});
    EXPECT_EQ(Shown(4), std::vector<std::string>{"ADAM-4068:3:5"});
    EXPECT_EQ(NodeOf(1)->Data(), At(1));

    OutputGenericT* second = At(1);
    ASSERT_EQ(manager->DeleteOutput(NodeOf(0)), 0);
    ASSERT_EQ(manager->Outputs().size(), 4u);
    EXPECT_EQ(At(0), second);
    EXPECT_EQ(second->GetEnumIndex(), 1);
    EXPECT_EQ(Shown(1), std::vector<std::string>{second->GetFullName().ToUtf8()});
    EXPECT_EQ(NodeOf(0)->Text(), second->GetFullName());
    // The list the instruments got last holds what is left.
    EXPECT_EQ(host.Last(107)->list.size(), 4u);
}

TEST_F(OutManagerTest, UnknownKindsCreateNothing) {
    for (int kind : {0, 5, -1}) {
        SCOPED_TRACE(kind);
        const std::size_t sent = host.sent.size();
        EXPECT_EQ(Create(kind), -100);
        EXPECT_TRUE(manager->Outputs().empty());
        EXPECT_EQ(host.sent.size(), sent);
    }
    // A kind node holds no reporter to delete.
    EXPECT_EQ(manager->DeleteOutput(KindNode(1)), -100);
    EXPECT_EQ(manager->DeleteOutput(nullptr), -100);
}

TEST_F(OutManagerTest, ReportersInUseAreLeftOutOfTheListForTheInstruments) {
    Create(2);
    Create(2);
    manager->RefreshTree();
    OutputGenericT* taken = At(0);
    OutputGenericT* free = At(1);
    EXPECT_TRUE(Holds(host.Last(107)->list, taken));

    taken->SetInUse(true);
    EXPECT_EQ(manager->OutputStateChanged(taken), 0);
    EXPECT_FALSE(Holds(host.Last(107)->list, taken));
    EXPECT_TRUE(Holds(host.Last(107)->list, free));
    std::vector<OutputGenericT*> list;
    manager->GetOutputList(list);
    EXPECT_EQ(list, std::vector<OutputGenericT*>{free});
    // In use, not running: icon 3; running: icon 4.
    EXPECT_EQ(NodeOf(0)->ImageIndex(), 3);
    ASSERT_EQ(taken->Activate(), 0);
    manager->OutputStateChanged(taken);
    EXPECT_EQ(NodeOf(0)->ImageIndex(), 4);
    EXPECT_EQ(NodeOf(0)->SelectedIndex(), 4);
    EXPECT_EQ(NodeOf(1)->ImageIndex(), 2);

    // "Melder löschen" is offered but disabled for the reporter in use.
    RightClick(NodeOf(0));
    EXPECT_TRUE(manager->MenuItem_DeleteOutput->Visible);
    EXPECT_FALSE(manager->MenuItem_DeleteOutput->Enabled);
    RightClick(NodeOf(1));
    EXPECT_TRUE(manager->MenuItem_DeleteOutput->Enabled);
}

TEST_F(OutManagerTest, FilterLevelsShowReportersByState) {
    // free (valid, not in use), in use, running, invalid (no radio transmitter).
    Create(2);
    Create(2);
    Create(2);
    Create(3);
    At(1)->SetInUse(true);
    At(2)->SetInUse(true);
    ASSERT_EQ(At(2)->Activate(), 0);
    ASSERT_FALSE(At(3)->IsValid());
    struct Case {
        TSpeedButton* TForm_OutManager::*button;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {&TForm_OutManager::SpeedButton_AllOn, {true, true, true, true}},
        {&TForm_OutManager::SpeedButton_OnlineOnly, {false, true, true, true}},
        {&TForm_OutManager::SpeedButton_ActiveOnly, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        Filter((*manager).*c.button);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(NodeOf(i) != nullptr, c.shown[i]);
        }
    }
    // Invalid reporters carry icon 5.
    EXPECT_EQ(NodeOf(3)->ImageIndex(), 5);

    // A reporter that starts running under "active only" appears.
    At(1)->Activate();
    EXPECT_EQ(manager->UpdateOutputNode(At(1)), 0);
    EXPECT_NE(NodeOf(1), nullptr);
    EXPECT_EQ(Shown(2).size(), 2u);
}

TEST_F(OutManagerTest, StopAndStartSwitchEveryReporterGlobally) {
    Create(2);
    At(0)->SetInUse(true);
    ASSERT_EQ(At(0)->Activate(), 0);
    ASSERT_TRUE(At(0)->IsRunning());
    const int started = host.Count(318);

    EXPECT_EQ(manager->StopAllOutputs(), 0);
    EXPECT_FALSE(manager->AreOutputsRunning());
    EXPECT_FALSE(At(0)->IsRunning());
    EXPECT_TRUE(At(0)->IsActive());
    EXPECT_FALSE(host.buttonActive);
    EXPECT_EQ(host.buttonCaption, "Alle Melder starten");
    EXPECT_EQ(host.Count(318), started);
    EXPECT_EQ(NodeOf(0)->ImageIndex(), 3);

    // A reporter made while stopped stays off until the start.
    Create(2);
    EXPECT_FALSE(At(1)->IsGloballyOn());

    EXPECT_EQ(manager->StartAllOutputs(), 0);
    EXPECT_TRUE(At(0)->IsRunning());
    EXPECT_TRUE(At(1)->IsGloballyOn());
    EXPECT_EQ(host.Count(318), started + 1);
    EXPECT_TRUE(host.buttonActive);
    EXPECT_EQ(NodeOf(0)->ImageIndex(), 4);
}

TEST_F(OutManagerTest, ContextMenuOffersWhatTheNodeAllows) {
    Create(2);
    manager->RefreshTree();
    struct Case {
        TTreeNode* node;
        bool props, create, from, remove;
    };
    const Case cases[] = {
        {KindNode(1), true, true, false, false}, {KindNode(2), false, true, false, false},
        {KindNode(3), true, true, false, false}, {KindNode(4), true, true, false, false},
        {NodeOf(0), true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node->Text().ToUtf8());
        const int popups = manager->PopupMenu_Outputs->PopupCount();
        RightClick(c.node);
        EXPECT_EQ(manager->PopupMenu_Outputs->PopupCount(), popups + 1);
        EXPECT_EQ(manager->TreeView_Outputs->Selected(), c.node);
        EXPECT_EQ(manager->MenuItem_Props->Visible, c.props);
        EXPECT_EQ(manager->MenuItem_NewOutput->Visible, c.create);
        EXPECT_EQ(manager->MenuItem_NewOutputFrom->Visible, c.from);
        EXPECT_EQ(manager->MenuItem_DeleteOutput->Visible, c.remove);
    }
    // A press beside the text opens nothing.
    const int popups = manager->PopupMenu_Outputs->PopupCount();
    const TRect r = KindNode(1)->DisplayRect(true);
    manager->TreeView_Outputs->MouseDown(mbRight, {}, r.Right + 20, r.Top + 2);
    manager->TreeView_Outputs->ContextPopup(TPoint{r.Right + 20, r.Top + 2});
    EXPECT_EQ(manager->PopupMenu_Outputs->PopupCount(), popups);
}

TEST_F(OutManagerTest, FreeAdamChannelsAreOfferedPerModule) {
    ASSERT_EQ(bus->AddDeviceToMap(3, "4068"), 0);
    ASSERT_EQ(bus->AddDeviceToMap(5, "4068"), 0);
    ASSERT_EQ(bus->AddDeviceToMap(7, "4060"), 0);
    std::uint32_t* map = manager->AdamMap();
    map[3] = 0b101;
    map[5] = 0xFF;
    map[7] = 0b0001;
    RightClick(KindNode(4));
    ASSERT_TRUE(manager->MenuItem_NewOutputFrom->Visible);
    EXPECT_EQ(Captions(manager->MenuItem_NewOutputFrom),
              (std::vector<std::string>{"ADAM-4068 auf Adresse 3", "ADAM-4060 auf Adresse 7"}));
    TMenuItem* module3 = manager->MenuItem_NewOutputFrom->Items(0);
    EXPECT_EQ(Captions(module3), (std::vector<std::string>{"Kanal 1", "Kanal 3", "Kanal 4",
                                                           "Kanal 5", "Kanal 6", "Kanal 7"}));
    EXPECT_EQ(Captions(manager->MenuItem_NewOutputFrom->Items(1)),
              (std::vector<std::string>{"Kanal 1", "Kanal 2", "Kanal 3"}));
    ASSERT_EQ(manager->AdamOffers().size(), 9u);

    // Choosing "Kanal 4" of address 3 makes a reporter there and opens it.
    TMenuItem* channel4 = module3->Items(2);
    const auto& offer = manager->AdamOffers()[static_cast<std::size_t>(channel4->Tag)];
    EXPECT_EQ(offer.Address, 3);
    EXPECT_EQ(offer.Channel, 4);
    channel4->Click();
    ASSERT_EQ(manager->Outputs().size(), 1u);
    auto* adam = dynamic_cast<OutputADAM_DT*>(At(0));
    ASSERT_NE(adam, nullptr);
    EXPECT_EQ(adam->GetAdamForm()->GetAddress(), 3);
    EXPECT_EQ(adam->GetAdamForm()->GetChannel(), 4);
    EXPECT_EQ(adam->GetAdamForm()->GetModuleType(), "4068");
    EXPECT_EQ(map[3], 0b10101u);
    // The module is on the bus map: valid, shown, and its settings open.
    EXPECT_TRUE(adam->IsValid());
    EXPECT_EQ(manager->TreeView_Outputs->Selected(), NodeOf(0));
    EXPECT_TRUE(adam->GetAdamForm()->Visible());

    // Full modules only: the submenu stays hidden.
    map[3] = map[7] = 0xFF;
    RightClick(KindNode(4));
    EXPECT_FALSE(manager->MenuItem_NewOutputFrom->Visible);
    EXPECT_TRUE(manager->AdamOffers().empty());
}

TEST_F(OutManagerTest, NewDigitalOutputTakesTheFirstFreeChannelOfAnEightChannelModule) {
    std::uint32_t* map = manager->AdamMap();
    map[0] = 0xFF;
    map[1] = 0x7F;
    int address = -1, channel = -1;
    EXPECT_EQ(manager->FindFreeAdamChannel(8, address, channel), 0);
    EXPECT_EQ(address, 1);
    EXPECT_EQ(channel, 7);
    EXPECT_EQ(manager->FindFreeAdamChannel(32, address, channel), -100);

    RightClick(KindNode(4));
    manager->MenuItem_NewOutput->Click();
    ASSERT_EQ(manager->Outputs().size(), 1u);
    auto* adam = dynamic_cast<OutputADAM_DT*>(At(0));
    ASSERT_NE(adam, nullptr);
    EXPECT_EQ(adam->GetAdamForm()->GetAddress(), 1);
    EXPECT_EQ(adam->GetAdamForm()->GetChannel(), 7);
    EXPECT_EQ(adam->GetAdamForm()->GetModuleType(), "4068");

    // Every channel of every address taken: nothing is created.
    std::fill_n(map, 100, 0xFFu);
    EXPECT_EQ(manager->FindFreeAdamChannel(8, address, channel), -105);
    RightClick(KindNode(4));
    manager->MenuItem_NewOutput->Click();
    EXPECT_EQ(manager->Outputs().size(), 1u);
}

TEST_F(OutManagerTest, NewReporterOpensItsSettingsOnlyWhenTheTreeShowsIt) {
    RightClick(KindNode(2));
    manager->MenuItem_NewOutput->Click();
    ASSERT_EQ(manager->Outputs().size(), 1u);
    ASSERT_NE(NodeOf(0), nullptr);
    EXPECT_EQ(manager->TreeView_Outputs->Selected(), NodeOf(0));
    auto* light = dynamic_cast<OutputLightT*>(At(0));
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->GetPanel()->Visible());

    Filter(manager->SpeedButton_OnlineOnly);
    RightClick(KindNode(1));
    manager->MenuItem_NewOutput->Click();
    ASSERT_EQ(manager->Outputs().size(), 2u);
    EXPECT_EQ(NodeOf(1), nullptr);
    EXPECT_EQ(manager->TreeView_Outputs->Selected(), nullptr);
    auto* email = dynamic_cast<OutputEmailT*>(At(1));
    ASSERT_NE(email, nullptr);
    EXPECT_FALSE(email->GetPanel()->Visible());
}

TEST_F(OutManagerTest, PropertiesOfAKindOpenItsDeviceDialogModeless) {
    struct Case {
        int kind;
        const char* dialogClass;
    };
    const Case cases[] = {{1, "TForm_EmailGlobal"}, {3, "TForm_FHZ1000PC"}, {4, "TForm_ADAM4000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RightClick(KindNode(c.kind));
        manager->MenuItem_Props->Click();
        ASSERT_NE(manager->OpenDialog, nullptr);
        EXPECT_EQ(manager->OpenDialog->ClassName(), c.dialogClass);
        EXPECT_FALSE(manager->Enabled());
        EXPECT_TRUE(manager->OpenDialog->Visible());
        manager->OpenDialog->Close();
        // The dialog's request 2 made the manager forget it.
        EXPECT_EQ(manager->OpenDialog, nullptr);
        EXPECT_TRUE(manager->Enabled());
        ProcessMessages();
    }
    // The large display has no device dialog.
    RightClick(KindNode(2));
    manager->MenuItem_PropsClick(nullptr);
    EXPECT_EQ(manager->OpenDialog, nullptr);
}

TEST_F(OutManagerTest, StartAndStopTellTheTransmitterDialogWhetherTeachingIsAllowed) {
    RightClick(KindNode(3));
    manager->MenuItem_Props->Click();
    auto* dialog = dynamic_cast<TForm_FHZ1000PC*>(manager->OpenDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsTeachAllowed());
    manager->StopAllOutputs();
    EXPECT_TRUE(dialog->IsTeachAllowed());
    manager->StartAllOutputs();
    EXPECT_FALSE(dialog->IsTeachAllowed());
    // The always-on-top style reaches the dialog while it is open.
    manager->SetStayOnTop(fsStayOnTop);
    EXPECT_EQ(dialog->FormStyle, fsStayOnTop);
    manager->CloseDialogWhenDisabled();
    EXPECT_EQ(manager->OpenDialog, nullptr);
    EXPECT_TRUE(manager->Enabled());
}

TEST_F(OutManagerTest, OnlyTheExpandButtonCollapsesAndADoubleClickOnTheTextOpensSettings) {
    Create(2);
    manager->RefreshTree();
    TTreeView* tree = manager->TreeView_Outputs;
    TTreeNode* kind = KindNode(2);
    const TRect text = kind->DisplayRect(true);
    tree->MouseDown(mbLeft, {}, text.Left + 2, text.Top + 2);
    kind->Collapse(false);
    EXPECT_TRUE(kind->Expanded());
    tree->MouseDown(mbLeft, {}, text.Left - 8, text.Top + 2);
    kind->Collapse(false);
    EXPECT_FALSE(kind->Expanded());
    // The program's own refresh expands everything again.
    tree->MouseDown(mbLeft, {}, text.Right + 30, text.Top + 2);
    manager->RefreshTree();
    EXPECT_TRUE(kind->Expanded());

    auto* light = dynamic_cast<OutputLightT*>(At(0));
    ASSERT_NE(light, nullptr);
    const TRect r = NodeOf(0)->DisplayRect(true);
    tree->SetSelected(NodeOf(0));
    tree->MouseDown(mbLeft, {}, r.Right + 30, r.Top + 2);
    manager->TreeView_OutputsDblClick(tree);
    EXPECT_FALSE(light->GetPanel()->Visible());
    tree->MouseDown(mbLeft, {}, r.Left + 2, r.Top + 2);
    manager->TreeView_OutputsDblClick(tree);
    EXPECT_TRUE(light->GetPanel()->Visible());
}

TEST_F(OutManagerTest, WindowEventsReachTheMainWindow) {
    manager->Show();
    EXPECT_EQ(host.placed, 1);
    manager->Perform(WM_MOVE, 0, 0);
    EXPECT_EQ(host.moved, 1);
    manager->Close();
    EXPECT_EQ(host.closed, 1);
}

TEST_F(OutManagerTest, DestroyingTheWindowClosesAnOpenDialog) {
    Create(1);
    Create(4, {"Address=2", "Channel=1", "AdamType=4068"});
    RightClick(KindNode(4));
    manager->MenuItem_Props->Click();
    ASSERT_NE(manager->OpenDialog, nullptr);
    manager.reset();
    ProcessMessages();
}

} // namespace
