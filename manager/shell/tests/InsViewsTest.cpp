// The instrument tree's events, named views and the instrument and view
// sections of a workspace, on the test plug-in's instruments.
#include "Dialogs.h"
#include "Gettext.h"
#include "Graphics.h"
#include "IniFiles.h"
#include "InsManagerFixture.h"
#include "LayoutCheck.h"

#include <fstream>
#include <sstream>

namespace insmanager_test {
namespace {

// The main window's view box as the instrument manager sees it.
class ViewBoxHost : public FakeHost {
public:
    // Names stand in the order AddViewName delivered them, so comparing the whole list checks
    // their order in the box as well.
    std::vector<UnicodeString> names;
    int index = -1;
    // One entry per SelectViewIndex call. This tells a single selection from a repeated one or
    // from none, which the last index alone would not show.
    std::vector<int> selected;

    void AddViewName(const UnicodeString& name) override { names.push_back(name); }
    int GetViewIndex() override { return index; }
    void SelectViewIndex(int i) override {
        index = i;
        selected.push_back(i);
    }
    // The call goes to FakeHost as well as to the local list. Equal names are all erased, and an
    // unknown name leaves the list as it was.
    void RemoveViewName(const UnicodeString& name) override {
        FakeHost::RemoveViewName(name);
        names.erase(std::remove(names.begin(), names.end(), name), names.end());
    }
    // Empties the names but leaves index and selected alone, so a test that wants a fresh index
    // has to set it itself.
    void ClearViewNames() override {
        FakeHost::ClearViewNames();
        names.clear();
    }
};

class InsViewsTest : public InsManagerTest {
protected:
    // A manager left by the base SetUp is destroyed before the replacement is built. The new one
    // gets views as its host, and views takes over the fixture's inputs beforehand so that they
    // are there from the constructor on.
    void SetUp() override {
        InsManagerTest::SetUp();
        manager.reset();
        views.inputs = host.inputs;
        manager = std::make_unique<TForm_InsManager>(nullptr, &views);
        DialogService().Reset();
        // A dialog without a queued answer ends in this empty handler. Tests judge the dialogs by
        // what Asked() has recorded.
        DialogService().OnUnanswered = [](const UnicodeString&) {};
    }
    // The dialog service and the language outlive the fixture. Both are put back here, since one
    // test switches to English and later tests expect German texts such as "Ansicht 1".
    void TearDown() override {
        DialogService().Reset();
        DialogService().OnUnanswered = nullptr;
        UseLanguage("de");
        InsManagerTest::TearDown();
    }

    std::string File(const std::string& name) const { return (plugins.Path() / name).string(); }
    // A TMemIniFile reads the file when it is constructed and writes only on UpdateFile. Each call
    // therefore gives a fresh reading of what is on disk at that moment.
    std::unique_ptr<TMemIniFile> Ini(const std::string& name) const {
        return std::make_unique<TMemIniFile>(UnicodeString::FromUtf8(File(name)));
    }
    // A workspace file from ini text (lines joined with CR LF).
    std::unique_ptr<TMemIniFile> IniFromText(const std::string& text) {
        // Binary mode keeps the CR LF pairs as given. The temporary stream is closed at the end of
        // this statement, so the text is complete on disk before Ini reads it.
        std::ofstream(File("given.pws"), std::ios::binary) << text;
        return Ini("given.pws");
    }
    // Binary mode again, so that the line ends in the result can be compared as "\r\n".
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opens an instrument of the given type on one input and moves it without changing its size.
    // The result is null when Create fails, so callers assert on it before use.
    TComInstrument* CreateOn(std::uint32_t number, VAZInput* input, int left, int top) {
        TStringList settings;
        settings.Add("Input 0=" + input->GetChannelID());
        TComInstrument* window = Create(number, &settings);
        if (window)
            window->SetBounds(left, top, window->Width(), window->Height());
        return window;
    }
    std::vector<TComInstrument*> All() { return manager->GetInstrumentForms(); }
    static std::string Id(VAZInput* input) { return input->GetChannelID().ToUtf8(); }
    // The pass-2 reader's "Input 0" each instrument received.
    std::vector<std::string> SecondPassInputs(TComInstrument* window) const {
        // An instrument restored once gives a list of exactly one element. Comparing with a
        // one-element list therefore catches a repeated second pass as well as a wrong input.
        std::vector<std::string> inputs;
        for (const TestPluginEventT* e : Passes(window))
            if (e->Values.at("pass") == "2")
                inputs.push_back(e->Values.at("Input 0"));
        return inputs;
    }

    // A point on the item of a row (its image or label).
    int ItemX(int row) {
        TTreeView* tree = manager->TreeView_Ins;
        // The middle of the row: with an item height of 16, row 2 gives y = 2 * 16 + 8 = 40. The
        // scan then goes right from x = 0 to the first point that hits the item.
        const int y = row * tree->ItemHeight + tree->ItemHeight / 2;
        for (int x = 0; x < tree->Width(); ++x)
            if (tree->GetHitTestInfoAt(x, y).Contains(htOnItem))
                return x;
        // Marks the test as failed but lets it run on with x = 0, because a fatal assertion cannot
        // be used in a function that returns a value.
        ADD_FAILURE() << "no item on row " << row;
        return 0;
    }

    ViewBoxHost views;
};

using Entry = TForm_InsManager::InsFormAppearance;

// The state goes out to a file, the text is checked, the manager is emptied and the same file is
// read back. Both directions are thus tested against fixed text as well as against each other.
TEST_F(InsViewsTest, AWorkspaceRoundTripRestoresInstrumentsAndViews) {
    ScanTestPlugin();
    // Created out of type order: the workspace numbers them types ascending.
    TComInstrument* c = CreateOn(450, A2(), 300, 310);
    // In the file a becomes number 1, b number 2 and c number 3: type 410 comes before 450, and
    // within 410 the order of creation counts. The expected indexes below rest on this.
    TComInstrument* a = CreateOn(410, A1(), 100, 110);
    TComInstrument* b = CreateOn(410, A2(), 200, 210);
    ASSERT_TRUE(a && b && c);
    // Set before both SaveView calls, so "Messung" and "Alpha" both hold b with state 2 and
    // expanded 1. The position expected for it stays 200, 210 although the window is maximized.
    Vaz(b)->Expanded = true;
    b->SetWindowState(wsMaximized);
    ASSERT_EQ(manager->SaveView("Messung"), 0);
    // Moving a between the two saves gives it a different place in each view: 100, 110 in
    // "Messung" and 500, 510 in "Alpha". A view must keep its own copy of the position.
    a->SetBounds(500, 510, a->Width(), a->Height());
    ASSERT_EQ(manager->SaveView("Alpha"), 0);
    // A view that lost an instrument keeps the others' numbers.
    manager->Views["Beta"] = {{c, 1, 7, 8, 0}};
    // The box index counts from 0 while the sections count from 1, so index 1 means "Beta", stored
    // as [View 2].
    views.index = 1;

    {
        // UpdateFile has to run before Read, since the sections exist only in memory until then.
        auto ini = Ini("work.pws");
        EXPECT_EQ(manager->SaveInstruments(ini.get()), 0);
        EXPECT_EQ(manager->SaveViews(ini.get()), 0);
        ini->UpdateFile();
    }
    const std::string text = Read("work.pws");
    // The parts span line ends, so they fix the order of the keys too. Views are numbered by name,
    // which puts "Messung" last though it was saved first. "Instrument1_Left=100" can come from
    // "Messung" alone, as the other two views hold 500 and 7.
    for (const char* part :
         {"[General]\r\nOpenInstruments=3\r\nViews=3\r\nViewIndex=1\r\n",
          "[Instrument 1]\r\nIDNr=410\r\n", "[Instrument 3]\r\nIDNr=450\r\n",
          "[View 1]\r\nName=Alpha\r\nInstrument1_Index=1\r\n"
          "Instrument1_State=0\r\nInstrument1_Left=500\r\n",
          "Instrument2_State=2\r\nInstrument2_Left=200\r\nInstrument2_Top=210\r\n"
          "Instrument2_Expanded=1\r\n",
          "[View 2]\r\nName=Beta\r\nInstrument1_Index=3\r\nInstrument1_State=1\r\n"
          "Instrument1_Left=7\r\nInstrument1_Top=8\r\nInstrument1_Expanded=0\r\n"
          "Instruments=1\r\n",
          "[View 3]\r\nName=Messung\r\n", "Instrument1_Left=100\r\n"}) {
        SCOPED_TRACE(part);
        EXPECT_NE(text.find(part), std::string::npos);
    }
    EXPECT_NE(text.find("Input 0=" + Id(A2())), std::string::npos);

    // The old windows are gone after this call, so the checks on the restored state go through
    // All() and no longer through a, b and c.
    manager->DeleteAllInstruments();
    ASSERT_TRUE(All().empty());
    // Without this the second-pass events of the first creation could mix with those of the
    // restore.
    control->Events.clear();
    // Puts the box back to no selection, so that the index 1 expected later must come from
    // ViewIndex in the file.
    views.index = -1;

    auto ini = Ini("work.pws");
    EXPECT_EQ(manager->LoadInstruments(ini.get()), 0);
    const auto restored = All();
    ASSERT_EQ(restored.size(), 3u);
    EXPECT_EQ(Instances(410).size(), 2u);
    EXPECT_EQ(Instances(450).size(), 1u);
    // Each instrument got its own section again, also in the second pass.
    const std::vector<std::pair<int, int>> places = {{500, 510}, {200, 210}, {300, 310}};
    const std::vector<std::string> inputs = {Id(A1()), Id(A2()), Id(A2())};
    // The restored order is the section order. The first instrument returns to 500, 510, its place
    // when SaveInstruments ran, and not to the 100, 110 that view "Messung" holds for it.
    for (std::size_t k = 0; k < restored.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(restored[k]->Left(), places[k].first);
        EXPECT_EQ(restored[k]->Top(), places[k].second);
        EXPECT_EQ(SecondPassInputs(restored[k]), (std::vector<std::string>{inputs[k]}));
    }
    EXPECT_TRUE(DialogService().Asked().empty());

    // View names enter the box in section order; the index is selected.
    EXPECT_EQ(views.names, (std::vector<UnicodeString>{"Alpha", "Beta", "Messung"}));
    EXPECT_EQ(views.selected, (std::vector<int>{1}));
    ASSERT_EQ(manager->Views.size(), 3u);
    const auto& measured = manager->Views.at("Messung");
    ASSERT_EQ(measured.size(), 3u);
    // The entries follow the instrument numbers, and their Window pointers must lead to the new
    // windows, found again through the stored index.
    auto it = measured.begin();
    EXPECT_EQ(it->Window, restored[0]);
    EXPECT_EQ(it->Left, 100);
    ++it;
    EXPECT_EQ(it->Window, restored[1]);
    EXPECT_EQ(it->State, 2);
    EXPECT_EQ(it->Expanded, 1);
    const auto& beta = manager->Views.at("Beta");
    ASSERT_EQ(beta.size(), 1u);
    EXPECT_EQ(beta.front().Window, restored[2]);
    EXPECT_EQ(beta.front().State, 1);

    // Closing instruments removes their entries, and an emptied view goes
    // from the box too.
    manager->RemoveInstrument(restored[2]);
    EXPECT_EQ(manager->Views.count("Beta"), 0u);
    EXPECT_EQ(views.names, (std::vector<UnicodeString>{"Alpha", "Messung"}));
    // "Alpha" and "Messung" each still hold two entries here. They become empty, and leave the
    // box, only with the second of these two calls.
    manager->RemoveInstrument(restored[0]);
    manager->RemoveInstrument(restored[1]);
    EXPECT_TRUE(manager->Views.empty());
    EXPECT_TRUE(views.names.empty());
}

// Slots 2 and 4 of four refer to a front end that the manager does not know. The other two must
// still open, and the views must keep pointing to the right windows despite the gap.
TEST_F(InsViewsTest, AFailedInstrumentLeavesItsSlotEmptyAndIsReportedOnce) {
    ScanTestPlugin();
    // This device is used just to form a channel ID in the proper format. It is not added to the
    // host's inputs, so the ID finds no match on loading.
    TestDevice missing(9999);
    VAZInput gone;
    gone.SetDevice(&missing);
    gone.SetChannel(0);
    std::ostringstream file;
    file << "[General]\r\nOpenInstruments=4\r\nViews=2\r\nViewIndex=5\r\n"
         << "[Instrument 1]\r\nIDNr=410\r\nInput 0=" << Id(A1()) << "\r\nLeft=11\r\n"
         << "[Instrument 2]\r\nIDNr=450\r\nInput 0=" << Id(&gone) << "\r\n"
         << "[Instrument 3]\r\nIDNr=450\r\nInput 0=" << Id(A2()) << "\r\nLeft=33\r\n"
         << "[Instrument 4]\r\nIDNr=410\r\nInput 0=" << Id(&gone) << "\r\n"
         << "[View 1]\r\nName=Nur zwei\r\nInstruments=1\r\nInstrument1_Index=2\r\n"
         << "[View 2]\r\nName=Drei\r\nInstruments=3\r\nInstrument1_Index=3\r\n"
         << "Instrument2_Index=2\r\nInstrument3_Index=1\r\n";
    auto ini = IniFromText(file.str());
    DialogService().PushAnswer(IDOK);
    // Instruments that could not be opened do not change the result, which stays 0. They show in
    // OpenErrors and in the message box instead.
    EXPECT_EQ(manager->LoadInstruments(ini.get()), 0);

    const auto restored = All();
    // restored has no gaps: element 0 is slot 1 (type 410) and element 1 is slot 3 (type 450).
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(SecondPassInputs(restored[0]), (std::vector<std::string>{Id(A1())}));
    EXPECT_EQ(SecondPassInputs(restored[1]), (std::vector<std::string>{Id(A2())}));

    // Entries of the empty slot are dropped; a view left without entries
    // is not restored, and an index past the views selects nothing.
    EXPECT_EQ(manager->Views.count("Nur zwei"), 0u);
    ASSERT_EQ(manager->Views.count("Drei"), 1u);
    const auto& three = manager->Views.at("Drei");
    // View "Drei" lists the slots 3, 2, 1. Slot 2 is empty, which leaves 3 and then 1, that is
    // restored[1] followed by restored[0]. The order within the view is kept.
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three.front().Window, restored[1]);
    EXPECT_EQ(three.back().Window, restored[0]);
    EXPECT_EQ(views.names, (std::vector<UnicodeString>{"Drei"}));
    EXPECT_TRUE(views.selected.empty());

    // Two instruments on the one missing front end name it once.
    EXPECT_EQ(manager->OpenErrors.Count(), 1u);
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    const TDialogQuestion& box = DialogService().Asked()[0];
    EXPECT_EQ(box.Caption, "Info");
    EXPECT_EQ(box.Text, manager->OpenErrors.GetText());
    EXPECT_NE(box.Text.ToUtf8().find("folgendes USB-Gerät an: Q7 Nr.9999. "), std::string::npos);

    // The next restore starts with an empty log and shows nothing.
    manager->DeleteAllInstruments();
    auto clean = IniFromText("[General]\r\nOpenInstruments=1\r\n[Instrument 1]\r\nIDNr=410\r\n"
                             "Input 0=" +
                             Id(A1()) + "\r\n");
    EXPECT_EQ(manager->LoadInstruments(clean.get()), 0);
    EXPECT_EQ(manager->OpenErrors.Count(), 0u);
    // This is still the box of the first restore, as Asked() was not reset in between.
    EXPECT_EQ(DialogService().Asked().size(), 1u);
}

// The value in "General" overrides the instrument's own line in both directions, and a missing
// value in "General" counts as 0. Read-only shows as a disabled window.
TEST_F(InsViewsTest, TheWorkspaceLockDecidesEveryInstrumentsReadOnlyState) {
    ScanTestPlugin();
    struct Case {
        const char* general; // line in "General", or empty
        const char* own;     // the instrument's own line
        bool enabled;
    };
    const Case cases[] = {
        {"SettingsReadOnly=1\r\n", "SettingsReadOnly=0\r\n", false},
        {"SettingsReadOnly=1\r\n", "", false},
        {"SettingsReadOnly=0\r\n", "SettingsReadOnly=1\r\n", true},
        {"", "SettingsReadOnly=1\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.general) + "|" + c.own);
        // Closes the instrument of the previous case, otherwise the check for exactly one restored
        // window would fail from the second case on.
        manager->DeleteAllInstruments();
        auto ini =
            IniFromText(std::string("[General]\r\nOpenInstruments=1\r\n") + c.general +
                        "[Instrument 1]\r\nIDNr=450\r\nInput 0=" + Id(A2()) + "\r\n" + c.own);
        manager->LoadInstruments(ini.get());
        const auto restored = All();
        ASSERT_EQ(restored.size(), 1u);
        EXPECT_EQ(restored[0]->Enabled(), c.enabled);
    }
}

TEST_F(InsViewsTest, DamagedViewAndCountEntriesAreSkippedOrDefaulted) {
    ScanTestPlugin();
    // A count far beyond the sections, a view without name, indexes out of
    // range or not numbers, a count beyond the section's keys.
    auto ini = IniFromText("[General]\r\nOpenInstruments=2147483647\r\nViews=99999999\r\n"
                           "ViewIndex=0\r\n"
                           "[Instrument 1]\r\nIDNr=410\r\nInput 0=" +
                           Id(A1()) + "\r\n[Instrument 01]\r\nIDNr=450\r\nInput 0=" + Id(A2()) +
                           "\r\n[Instrument 2]\r\nIDNr=-1\r\n"
                           "[View 1]\r\nInstruments=3\r\nInstrument1_Index=0\r\n"
                           "Instrument2_Index=2\r\nInstrument3_Index=x\r\n"
                           "Instrument3_Left=12\r\nInstrument3_State=300\r\n"
                           "[View 2]\r\nName=Leer\r\nInstruments=-4\r\nInstrument1_Index=1\r\n"
                           "[View 3]\r\nName=Viele\r\nInstruments=2147483647\r\n"
                           "Instrument1_Index=1\r\n");
    // Damaged entries are no error for the caller: the result is 0, and the huge counts must not
    // keep the loader busy for sections that do not exist.
    EXPECT_EQ(manager->LoadInstruments(ini.get()), 0);
    const auto restored = All();
    // Section "Instrument 1" gives the one window. "Instrument 01" is not taken for an instrument
    // number, and "Instrument 2" has the type number -1, for which nothing can be opened.
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(Instances(410).size(), 1u);

    // Only the third entry of view 1 survives: its index reads the default 1.
    ASSERT_EQ(manager->Views.size(), 2u);
    // The map is sorted, so its first element is "Ansicht 1", the default name made from the
    // section number. Of its entries, index 0 is below the range and index 2 names a slot without
    // a window.
    const auto& [name, entries] = *manager->Views.begin();
    EXPECT_EQ(name, "Ansicht 1");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().Window, restored[0]);
    EXPECT_EQ(entries.front().Left, 12);
    // The state is cut to one byte: 300 becomes 300 - 256 = 44.
    EXPECT_EQ(entries.front().State, 300 % 256);
    // A count beyond what the section holds ends at its number of keys
    // (three here); the entries past the stored ones take the defaults.
    EXPECT_EQ(manager->Views.at("Viele").size(), 3u);
    // "Leer" is missing because its count of -4 yields no entries. The announced views after the
    // third have no section and add nothing to the box.
    EXPECT_EQ(views.names, (std::vector<UnicodeString>{"Ansicht 1", "Viele"}));
    EXPECT_EQ(views.selected, (std::vector<int>{0}));

    // The default name follows the language set at load time.
    UseLanguage("en");
    manager->DeleteAllInstruments();
    auto again = IniFromText("[General]\r\nOpenInstruments=1\r\nViews=1\r\n"
                             "[Instrument 1]\r\nIDNr=410\r\nInput 0=" +
                             Id(A1()) + "\r\n[View 1]\r\nInstruments=1\r\nInstrument1_Index=1\r\n");
    manager->LoadInstruments(again.get());
    // The list holds just the new name, so the names from the earlier load have left the box by
    // now.
    EXPECT_EQ(views.names, (std::vector<UnicodeString>{"View 1"}));
}

// Follows the result codes first without instruments, then with two. The values used are -105 when
// there is nothing to save or no name, -100 for an unknown name and 0 on success.
TEST_F(InsViewsTest, ViewsAreSavedShownAndDeletedByName) {
    ScanTestPlugin();
    EXPECT_EQ(manager->SaveView(""), -105);
    EXPECT_EQ(manager->SaveView("Leer"), -105);
    // With no instrument open, SaveView returns -105 and still leaves an empty view under the
    // name. That is why DeleteView finds it below and returns 0.
    EXPECT_EQ(manager->Views.count("Leer"), 1u);
    EXPECT_EQ(manager->ShowView("Nichts"), -100);
    EXPECT_EQ(manager->DeleteView("Nichts"), -100);
    EXPECT_EQ(manager->DeleteView("Leer"), 0);

    TComInstrument* a = CreateOn(410, A1(), 10, 20);
    TComInstrument* b = CreateOn(450, A2(), 30, 40);
    a->Show();
    b->Show();
    Vaz(b)->Expanded = true;
    b->SetWindowState(wsMinimized);
    ASSERT_EQ(manager->SaveView("V"), 0);
    ASSERT_EQ(manager->Views.at("V").size(), 2u);

    // Both windows are changed away from the saved view, so that each property checked afterwards
    // must have been put back by ShowView.
    a->SetBounds(400, 410, a->Width(), a->Height());
    a->SetWindowState(wsMaximized);
    b->SetWindowState(wsNormal);
    b->Show();
    // From here Codes lists only what ShowView sends.
    control->Events.clear();
    EXPECT_EQ(manager->ShowView("V"), 0);
    EXPECT_EQ(a->Left(), 10);
    EXPECT_EQ(a->Top(), 20);
    EXPECT_EQ(a->WindowState(), wsNormal);
    EXPECT_EQ(b->WindowState(), wsMinimized);
    // The last window brought up that is not minimized is the active one.
    EXPECT_EQ(Screen->ActiveForm(), a);
    // Each instrument gets a single command. b was saved expanded and minimized and gets 402,
    // while a, for which the test set neither, gets 403.
    EXPECT_EQ(Codes(a), (std::vector<int>{403}));
    EXPECT_EQ(Codes(b), (std::vector<int>{402}));

    EXPECT_EQ(manager->DeleteView("V"), 0);
    EXPECT_TRUE(manager->Views.empty());
}

// Removing b also takes its entry out of the view that ShowView is working through, so this checks
// that the walk survives a change to its own list.
TEST_F(InsViewsTest, ShowingAViewSkipsAnInstrumentClosedOnTheWay) {
    ScanTestPlugin();
    TComInstrument* a = CreateOn(410, A1(), 10, 20);
    TComInstrument* b = CreateOn(450, A2(), 30, 40);
    ASSERT_EQ(manager->SaveView("V"), 0);
    // The handler runs inside ShowView, at the moment a is told its appearance. It captures local
    // variables by reference, so it has to be taken out again before the test returns.
    control->OnCommand = [&](TComInstrument* instrument, int code) {
        if (instrument == a && (code == 402 || code == 403))
            manager->RemoveInstrument(b);
    };
    b->SetBounds(1, 2, b->Width(), b->Height());
    EXPECT_EQ(manager->ShowView("V"), 0);
    control->OnCommand = nullptr;
    EXPECT_EQ(Codes(a).back(), 403);
    // The entry of b went with its window, and b itself must not be used any more at this point.
    ASSERT_EQ(manager->Views.at("V").size(), 1u);
}

TEST_F(InsViewsTest, ThePopUpMenuOffersTheTypesChannelsOnlyOnAnItem) {
    ScanTestPlugin();
    Type(450).AnalogInputs.clear();
    manager->SpeedButton_AllOn->SetDown(true);
    manager->SpeedButton_AllOn->Click();
    TTreeView* tree = manager->TreeView_Ins;
    TTreeNodes* items = tree->Items();
    // Both types must be listed, although 450 has no inputs left, because the menu is tried on a
    // row of each kind.
    ASSERT_EQ(items->Count(), 2);
    // Rows in name order; find the row of each type.
    const int row410 = items->Item(0)->Data() == &Type(410) ? 0 : 1;
    const int row450 = 1 - row410;
    const int labelX = ItemX(row410);
    auto rowY = [&](int row) { return row * tree->ItemHeight + tree->ItemHeight / 2; };
    // A1 gets a description and A2 has none. The sub-item captions below thus show both cases: the
    // description, or the channel ID in its place.
    UnicodeString description = "Links";
    A1()->SetChannelDescr(description);

    // On the type with inputs: both items, one sub-item per input.
    tree->MouseDown(mbRight, TShiftState(), labelX, rowY(row410));
    EXPECT_FALSE(manager->LastPressOffItem);
    tree->ContextPopup(TPoint{labelX, rowY(row410)});
    EXPECT_EQ(tree->Selected(), items->Item(row410));
    EXPECT_TRUE(manager->MenuItem_New->Visible);
    ASSERT_EQ(manager->MenuItem_NewAtChannel->Count(), 2);
    EXPECT_EQ(manager->MenuItem_NewAtChannel->Items(0)->Caption(), "Links");
    EXPECT_EQ(manager->MenuItem_NewAtChannel->Items(1)->Caption(), A2()->GetChannelID());
    EXPECT_EQ(manager->PopupMenu_InsTree->PopupCount(), 1);
    // The popup event brings client coordinates while the menu needs screen coordinates, so the
    // expected point is converted.
    const TPoint screen = tree->ClientToScreen(TPoint{labelX, rowY(row410)});
    EXPECT_EQ(manager->PopupMenu_InsTree->PopupPoint().X, screen.X);
    EXPECT_EQ(manager->PopupMenu_InsTree->PopupPoint().Y, screen.Y);

    // A sub-item creates an instrument on its channel.
    manager->MenuItem_NewAtChannel->Items(1)->Click();
    const auto created = Instances(410);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(Passes(created[0]).front()->Values.at("Input 0"), Id(A2()));

    // Built again, the sub-items are not doubled.
    tree->ContextPopup(TPoint{labelX, rowY(row410)});
    EXPECT_EQ(manager->MenuItem_NewAtChannel->Count(), 2);

    // A type without inputs shows no menu at all.
    tree->MouseDown(mbRight, TShiftState(), labelX, rowY(row450));
    tree->ContextPopup(TPoint{labelX, rowY(row450)});
    EXPECT_EQ(tree->Selected(), items->Item(row450));
    EXPECT_FALSE(manager->MenuItem_New->Visible);
    // The count stays at the 2 reached on the other row. The row gets selected, but the menu is
    // not popped up here.
    EXPECT_EQ(manager->PopupMenu_InsTree->PopupCount(), 2);

    // Off the items: the menu without its items.
    tree->MouseDown(mbRight, TShiftState(), labelX, rowY(5));
    EXPECT_TRUE(manager->LastPressOffItem);
    // The popup point lies on an item, yet the menu items stay hidden: the preceding press on the
    // empty row 5 decides, not this position. The menu itself does pop up, which brings the count
    // to 3.
    tree->ContextPopup(TPoint{labelX, rowY(row410)});
    EXPECT_FALSE(manager->MenuItem_New->Visible);
    EXPECT_FALSE(manager->MenuItem_NewAtChannel->Visible);
    EXPECT_EQ(manager->PopupMenu_InsTree->PopupCount(), 3);
}

TEST_F(InsViewsTest, ADoubleClickCreatesOnlyAfterAPressOnAnItem) {
    ScanTestPlugin();
    ASSERT_EQ(manager->FillInstrumentTree(), 0);
    TTreeView* tree = manager->TreeView_Ins;
    ASSERT_GE(tree->Items()->Count(), 1);
    auto* type = static_cast<InstrumentDataT*>(tree->Items()->Item(0)->Data());
    // The item is selected beforehand, so a double click off the items has a selected type it
    // could wrongly create. Selection alone must not be enough.
    tree->SetSelected(tree->Items()->Item(0));
    const int y = tree->ItemHeight / 2;

    // A double click carries no position, so the manager has to go by the press before it. This
    // one lies in row 5 at the right edge, beyond the items.
    tree->MouseDown(mbLeft, TShiftState(), tree->Width() - 2, y + 5 * tree->ItemHeight);
    tree->DblClick();
    EXPECT_TRUE(type->Instances.empty());
    tree->MouseDown(mbLeft, TShiftState(), ItemX(0), y);
    tree->DblClick();
    EXPECT_EQ(type->Instances.size(), 1u);
}

TEST_F(InsViewsTest, TheSelectedItemShowsWhetherTheTreeHasTheFocus) {
    ScanTestPlugin();
    ASSERT_EQ(manager->FillInstrumentTree(), 0);
    TTreeView* tree = manager->TreeView_Ins;
    ASSERT_EQ(tree->Items()->Count(), 2);
    manager->Show();
    // The label's top line carries the item's background.
    auto background = [&](int row) {
        // The tree is painted into a bitmap of its own size. The pixel is taken one column into
        // the item, on the first line of the row, where no text covers the background.
        TBitmap bitmap(tree->Width(), tree->Height());
        tree->Paint(bitmap.Canvas());
        return bitmap.Pixel(ItemX(row) + 1, row * tree->ItemHeight);
    };
    struct Case {
        bool focused;
        TColor selected;
    };
    for (const Case c : {Case{true, clActiveCaption}, Case{false, clInactiveCaption}}) {
        SCOPED_TRACE(c.focused);
        manager->SetActiveControl(c.focused ? tree : nullptr);
        ASSERT_EQ(tree->Focused(), c.focused);
        // Row 1 is selected and row 0 serves as the comparison, which must keep the plain window
        // colour with and without the focus.
        tree->SetSelected(tree->Items()->Item(1));
        // The colours are system colour constants, while the bitmap holds real colour values, so
        // the expected side is converted first.
        EXPECT_EQ(background(1), ColorToRGB(c.selected));
        EXPECT_EQ(background(0), ColorToRGB(clWindow));
    }
}

TEST_F(InsViewsTest, EveryTypeOfALongListCanBeScrolledIntoView) {
    ScanTestPlugin();
    // As many online types as a full installation offers, some with names
    // wider than the window.
    for (std::uint32_t n = 0; n < 16; ++n) {
        // The types are put straight into the manager's map under 9000 to 9015, apart from the
        // plug-in's two, so that the clean-up can find them by number. Together they make the 18
        // items expected below.
        InstrumentDataT& type = manager->Types[9000 + n];
        type.SoftwareNumber = 9000 + n;
        type.Name =
            "Analysator " + IntToStr(static_cast<int>(n)) + (n % 2 ? " Drehzahl Pro 1.9" : " 1.9");
        type.AnalogInputs = {A1()};
    }
    ASSERT_EQ(manager->FillInstrumentTree(), 0);
    TTreeView* tree = manager->TreeView_Ins;
    ASSERT_EQ(tree->Items()->Count(), 18);
    EXPECT_TRUE(tree->VertScrollBarShown());
    EXPECT_TRUE(tree->HorzScrollBarShown());
    layout_check::ExpectCleanLayout(manager.get());

    const TRect view = tree->ItemsRect();
    for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNext()) {
        SCOPED_TRACE(n->Text().ToUtf8());
        n->MakeVisible();
        const TRect row = n->DisplayRect(false);
        EXPECT_GE(row.Top, 0);
        EXPECT_LE(row.Bottom, view.Bottom);
        // The way back from the drawn position to the node must agree with DisplayRect after
        // scrolling.
        EXPECT_EQ(tree->GetNodeAt(2, row.Top + 2), n);
    }
    // erase returns the iterator to the next element, so the loop advances in one way or the other
    // and never uses an erased one. The plug-in's own types stay.
    for (auto it = manager->Types.begin(); it != manager->Types.end();)
        it = it->first >= 9000 ? manager->Types.erase(it) : std::next(it);
    // The items keep pointers to the type records in Data(), and those of the added types have
    // just been erased.
    tree->Items()->Clear();
}

} // namespace
} // namespace insmanager_test
